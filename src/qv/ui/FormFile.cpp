#include "qv/ui/FormFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>
#include <vector>

#include "qv/rtl/Classes.h"
#include "qv/ui/ClassRegistry.h"
#include "qv/ui/Collection.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TForm, TComponent, (MakeInstance<TForm, TComponent>), nullptr, 0)
static const TClassRegistration FormRegistration(TForm::StaticClass());

// Sets the loading states of components while a form is read or written.
class TFormFiler {
 public:
  static void SetState(const TComponent& Component, TComponentStateItem Item, bool Value) {
    const_cast<TComponent&>(Component).SetState(Item, Value);
  }
};

namespace {

using TJson = nlohmann::ordered_json;

constexpr int MaxDepth = 64;
constexpr const char* ItemsKey = "items";

// A property path, built on the stack and spelt out only for a message: "Line1.Values.items[3].X".
struct TPath {
  const TPath* Parent = nullptr;
  std::string_view Name;
  int64_t Index = -1;  // an array element of Parent when >= 0

  TPath Child(std::string_view AName) const { return TPath{this, AName, -1}; }
  TPath Element(int64_t AIndex) const { return TPath{this, {}, AIndex}; }
  std::string ToString() const {
    std::string s = Parent != nullptr ? Parent->ToString() : std::string();
    if (Index >= 0) return s + "[" + std::to_string(Index) + "]";
    if (!s.empty() && !Name.empty()) s += '.';
    return s + std::string(Name);
  }
};

[[noreturn]] void Fail(const TPath& Path, const std::string& Message) {
  std::string where = Path.ToString();
  throw EReadError(where.empty() ? Message : where + ": " + Message);
}

const char* KindOf(const TJson& V) {
  switch (V.type()) {
    case TJson::value_t::null: return "null";
    case TJson::value_t::boolean: return "a boolean";
    case TJson::value_t::number_integer:
    case TJson::value_t::number_unsigned: return "an integer";
    case TJson::value_t::number_float: return "a number";
    case TJson::value_t::string: return "a string";
    case TJson::value_t::array: return "an array";
    case TJson::value_t::object: return "an object";
    default: return "an unsupported value";
  }
}

[[noreturn]] void WrongKind(const TPath& Path, const char* Expected, const TJson& V) {
  Fail(Path, std::string("expected ") + Expected + ", got " + KindOf(V));
}

std::string FormatColor(uint32_t Color) {
  char buf[12];
  std::snprintf(buf, sizeof buf, "#%08X", static_cast<unsigned>(Color));
  return buf;
}

bool ParseColor(const std::string& S, uint32_t& Color) {
  if ((S.size() != 9 && S.size() != 7) || S[0] != '#') return false;
  uint32_t v = 0;
  auto [end, ec] = std::from_chars(S.data() + 1, S.data() + S.size(), v, 16);
  if (ec != std::errc() || end != S.data() + S.size()) return false;
  Color = S.size() == 7 ? (0xFF000000u | v) : v;
  return true;
}

// The float nearest to V, as the double with the fewest digits that reads back as that float.
double ShortestSingle(double V) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(V));
  double d = V;
  std::from_chars(buf, r.ptr, d);
  return d;
}

const TPropertyList& PropertiesOf(const TObject& O) { return PublishedProperties(O.ClassType()); }

// ---- writing

class TWriter {
 public:
  explicit TWriter(const TComponent* Root) : FRoot(Root) {}

  // The stored properties of O (and, for a collection, its items).
  TJson Object(const TObject& O, const TPath& Path, int Depth) const {
    if (Depth > MaxDepth) throw EWriteError(Path.ToString() + ": objects nested too deeply");
    TJson out = TJson::object();
    for (const TPropInfo& p : PropertiesOf(O)) {
      TJson v;
      if (Value(O, p, v, Path.Child(p.Name), Depth)) out[p.Name] = std::move(v);
    }
    if (O.InheritsFrom(TCollection::StaticClass())) {
      const auto& c = static_cast<const TCollection&>(O);
      TJson items = TJson::array();
      TPath itemsPath = Path.Child(ItemsKey);
      int64_t i = 0;
      for (const TCollectionItem* item : c) items.push_back(Object(*item, itemsPath.Element(i++), Depth + 1));
      if (!items.empty() || !out.empty()) out[ItemsKey] = std::move(items);
    }
    return out;
  }

 private:
  // Puts the value of P into Out; false when nothing is to be written.
  bool Value(const TObject& O, const TPropInfo& P, TJson& Out, const TPath& Path, int Depth) const {
    if (P.Kind != TPropKind::Object && P.ReadOnly()) return false;  // could not be read back
    if (!P.IsStored(O)) return false;
    switch (P.Kind) {
      case TPropKind::Integer: Out = P.GetOrdinal(O); return true;
      case TPropKind::Bool: Out = P.GetOrdinal(O) != 0; return true;
      case TPropKind::String: Out = P.GetString(O); return true;
      case TPropKind::Color: Out = FormatColor(static_cast<uint32_t>(P.GetOrdinal(O))); return true;
      case TPropKind::Float: {
        double d = P.GetFloat(O);
        if (std::isnan(d))
          Out = "NaN";
        else if (std::isinf(d))
          Out = d > 0 ? "Inf" : "-Inf";
        else
          Out = P.Single ? ShortestSingle(d) : d;
        return true;
      }
      case TPropKind::Enum: {
        int64_t n = P.GetOrdinal(O);
        if (n >= 0 && static_cast<size_t>(n) < P.EnumType->Members.size())
          Out = P.EnumType->Members[static_cast<size_t>(n)];
        else
          Out = n;  // an ordinal without a name
        return true;
      }
      case TPropKind::Set: {
        auto bits = static_cast<uint64_t>(P.GetOrdinal(O));
        Out = TJson::array();
        for (unsigned b = 0; b < 64; ++b)
          if ((bits >> b) & 1u) {
            if (b < P.EnumType->Members.size())
              Out.push_back(P.EnumType->Members[b]);
            else
              Out.push_back(b);
          }
        return true;
      }
      case TPropKind::Component: {
        const TObject* target = P.GetObject(O);
        if (target == nullptr || !target->InheritsFrom(TComponent::StaticClass())) return false;
        const auto* c = static_cast<const TComponent*>(target);
        if (c->GetName().empty() || (FRoot != nullptr && c->GetOwner() != FRoot)) return false;
        Out = c->GetName();
        return true;
      }
      case TPropKind::Object: return SubObject(P, P.GetObject(O), Out, Path, Depth);
    }
    return false;
  }

  bool SubObject(const TPropInfo& P, const TObject* Sub, TJson& Out, const TPath& Path, int Depth) const {
    if (Sub == nullptr) return false;
    bool always = static_cast<bool>(P.StoredTest);  // an explicit stored-ness test writes even empty content
    if (Sub->InheritsFrom(TStrings::StaticClass())) {
      const auto& lines = static_cast<const TStrings&>(*Sub);
      Out = TJson::array();
      for (int32_t i = 0; i < lines.Count(); ++i) Out.push_back(lines.Get(i));
      return always || !Out.empty();
    }
    if (Sub->InheritsFrom(TPersistent::StaticClass())) {
      const auto& persistent = static_cast<const TPersistent&>(*Sub);
      if (persistent.IsStreamedAsString()) {
        std::string s = persistent.GetStreamString();
        Out = s;
        return always || !s.empty();
      }
    }
    Out = Object(*Sub, Path, Depth + 1);
    // A collection written at all is written whole, so that reading it replaces the items.
    if (always && Sub->InheritsFrom(TCollection::StaticClass()) && !Out.contains(ItemsKey))
      Out[ItemsKey] = TJson::array();
    return always || !Out.empty();
  }

  const TComponent* FRoot;
};

std::string Dump(const TJson& J) { return J.dump(2, ' ', false, TJson::error_handler_t::replace) + "\n"; }

// ---- reading

class TReader {
 public:
  explicit TReader(TComponent* Root) : FRoot(Root) {}

  // Reads the properties in J (a JSON object) into O, in file order.
  void Object(TObject& O, const TJson& J, const TPath& Path, int Depth) {
    if (!J.is_object()) WrongKind(Path, "an object", J);
    if (Depth > MaxDepth) Fail(Path, "objects nested too deeply");
    const TPropertyList& list = PropertiesOf(O);
    bool collection = O.InheritsFrom(TCollection::StaticClass());
    for (const auto& [key, value] : J.items()) {
      TPath path = Path.Child(key);
      const TPropInfo* p = nullptr;
      bool items = collection && key == ItemsKey;
      if (!items && (p = list.Find(key)) == nullptr) Fail(path, "unknown property of " + O.ClassName());
      try {
        if (items)
          Items(static_cast<TCollection&>(O), value, path, Depth);
        else
          Property(O, *p, value, path, Depth);
      } catch (const EReadError&) {
        throw;
      } catch (const std::exception& e) {
        Fail(path, e.what());
      }
    }
  }

  // Sets every reference read, once all components exist.
  void ResolveReferences() {
    for (const TReference& r : FReferences) {
      TPath path{nullptr, r.Path, -1};
      if (FRoot == nullptr) Fail(path, "cannot resolve the reference to " + r.Name + " outside a form");
      if (!Exists(r.Anchors)) continue;  // the item holding the reference was deleted meanwhile
      TComponent* target = FRoot->FindComponent(r.Name);
      if (target == nullptr) Fail(path, "unresolved reference to " + r.Name);
      if (r.Prop->ReferenceClass != nullptr && !target->InheritsFrom(r.Prop->ReferenceClass))
        Fail(path, r.Name + " is a " + target->ClassName() + ", not a " + r.Prop->ReferenceClass->Name);
      try {
        r.Prop->SetObject(*r.Instance, target);
      } catch (const std::exception& e) {
        Fail(path, e.what());
      }
    }
    FReferences.clear();
  }

 private:
  // A collection item being read, by collection and ID: a collection may delete items while it is read (a
  // limit), so references read inside items are checked for their item before they are set.
  struct TAnchor {
    TCollection* Collection;
    int32_t ID;
  };
  struct TReference {
    TObject* Instance;
    const TPropInfo* Prop;
    std::string Name;
    std::string Path;
    std::vector<TAnchor> Anchors;  // the items around Instance, outermost first
  };

  // Whether every item of the chain still exists (each collection lives in the item before it).
  static bool Exists(const std::vector<TAnchor>& Anchors) {
    for (const TAnchor& a : Anchors)
      if (a.Collection->FindItemID(a.ID) == nullptr) return false;
    return true;
  }

  void Items(TCollection& C, const TJson& J, const TPath& Path, int Depth) {
    if (!J.is_array()) WrongKind(Path, "an array of items", J);
    TCollectionUpdate bracket(C);
    C.Clear();
    int64_t i = 0;
    for (const TJson& element : J) {
      TPath path = Path.Element(i++);
      TCollectionItem* item;
      try {
        item = C.Add();
      } catch (const std::exception& e) {
        Fail(path, e.what());
      }
      FAnchors.push_back({&C, item->GetID()});
      Object(*item, element, path, Depth + 1);
      FAnchors.pop_back();
    }
  }

  void Property(TObject& O, const TPropInfo& P, const TJson& V, const TPath& Path, int Depth) {
    if (P.ReadOnly()) Fail(Path, "read-only property");
    switch (P.Kind) {
      case TPropKind::Integer: P.SetOrdinal(O, Integer(P, V, Path)); return;
      case TPropKind::Float: P.SetFloat(O, Float(V, Path)); return;
      case TPropKind::Bool:
        if (!V.is_boolean()) WrongKind(Path, "a boolean", V);
        P.SetOrdinal(O, V.get<bool>() ? 1 : 0);
        return;
      case TPropKind::String:
        if (!V.is_string()) WrongKind(Path, "a string", V);
        P.SetString(O, V.get_ref<const std::string&>());
        return;
      case TPropKind::Color: {
        if (!V.is_string()) WrongKind(Path, "a colour string", V);
        uint32_t color = 0;
        const auto& s = V.get_ref<const std::string&>();
        if (!ParseColor(s, color)) Fail(Path, "bad colour \"" + s + "\" (expected #AARRGGBB or #RRGGBB)");
        P.SetOrdinal(O, color);
        return;
      }
      case TPropKind::Enum: P.SetOrdinal(O, Member(P, V, Path, P.MinOrdinal, P.MaxOrdinal)); return;
      case TPropKind::Set: {
        if (!V.is_array()) WrongKind(Path, "an array of set members", V);
        uint64_t bits = 0;
        for (const TJson& m : V) bits |= uint64_t{1} << Member(P, m, Path, 0, 63);
        P.SetOrdinal(O, static_cast<int64_t>(bits));
        return;
      }
      case TPropKind::Component:
        if (V.is_null()) {
          P.SetObject(O, nullptr);
        } else {
          if (!V.is_string()) WrongKind(Path, "a component name", V);
          FReferences.push_back({&O, &P, V.get<std::string>(), Path.ToString(), FAnchors});
        }
        return;
      case TPropKind::Object: SubObject(P.GetObject(O), V, Path, Depth); return;
    }
  }

  void SubObject(TObject* Sub, const TJson& V, const TPath& Path, int Depth) {
    if (Sub == nullptr) Fail(Path, "there is no object to read into");
    if (Sub->InheritsFrom(TStrings::StaticClass())) {
      if (!V.is_array()) WrongKind(Path, "an array of strings", V);
      auto& lines = static_cast<TStrings&>(*Sub);
      std::vector<std::string> read;
      for (const TJson& line : V) {
        if (!line.is_string()) WrongKind(Path.Element(static_cast<int64_t>(read.size())), "a string", line);
        read.push_back(line.get<std::string>());
      }
      lines.BeginUpdate();
      struct TEnd {
        TStrings& L;
        ~TEnd() { L.EndUpdate(); }
      } end{lines};
      lines.Clear();
      for (const std::string& s : read) lines.Add(s);
      return;
    }
    if (Sub->InheritsFrom(TPersistent::StaticClass()) && static_cast<TPersistent*>(Sub)->IsStreamedAsString()) {
      if (!V.is_string()) WrongKind(Path, "a string", V);
      static_cast<TPersistent*>(Sub)->SetStreamString(V.get_ref<const std::string&>());
      return;
    }
    Object(*Sub, V, Path, Depth + 1);
  }

  static int64_t Integer(const TPropInfo& P, const TJson& V, const TPath& Path) {
    int64_t n = 0;
    if (V.is_number_unsigned()) {
      if (V.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) OutOfRange(P, V, Path);
      n = static_cast<int64_t>(V.get<uint64_t>());
    } else if (V.is_number_integer()) {
      n = V.get<int64_t>();
    } else if (V.is_number_float()) {
      double d = V.get<double>();
      // Integral numbers written with a fraction part (1.0, 2e3) are accepted.
      if (!(std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)) WrongKind(Path, "an integer", V);
      n = static_cast<int64_t>(d);
    } else {
      WrongKind(Path, "an integer", V);
    }
    if (n < P.MinOrdinal || n > P.MaxOrdinal) OutOfRange(P, V, Path);
    return n;
  }

  [[noreturn]] static void OutOfRange(const TPropInfo& P, const TJson& V, const TPath& Path) {
    Fail(Path, V.dump() + " is out of range (" + std::to_string(P.MinOrdinal) + " to " +
                   std::to_string(P.MaxOrdinal) + ")");
  }

  static double Float(const TJson& V, const TPath& Path) {
    if (V.is_number()) return V.get<double>();
    if (V.is_string()) {
      const auto& s = V.get_ref<const std::string&>();
      if (s == "NaN") return std::nan("");
      if (s == "Inf" || s == "+Inf") return HUGE_VAL;
      if (s == "-Inf") return -HUGE_VAL;
      Fail(Path, "expected a number, got the string \"" + s + "\"");
    }
    WrongKind(Path, "a number", V);
  }

  // An enumeration member by name, or by ordinal in Lo..Hi.
  static int64_t Member(const TPropInfo& P, const TJson& V, const TPath& Path, int64_t Lo, int64_t Hi) {
    if (V.is_string()) {
      const auto& s = V.get_ref<const std::string&>();
      int n = P.EnumType->OrdinalOf(s);
      if (n < 0) Fail(Path, "unknown member " + s + " of " + P.EnumType->Name);
      return n;
    }
    if (V.is_number_integer()) {
      bool ok = V.is_number_unsigned() ? V.get<uint64_t>() <= static_cast<uint64_t>(Hi)
                                       : V.get<int64_t>() >= Lo && V.get<int64_t>() <= Hi;
      if (!ok) Fail(Path, "ordinal " + V.dump() + " is out of range for " + P.EnumType->Name);
      return V.get<int64_t>();
    }
    WrongKind(Path, "a member name", V);
  }

  TComponent* FRoot;
  std::vector<TReference> FReferences;
  std::vector<TAnchor> FAnchors;
};

TJson Parse(const std::string& Text) {
  try {
    return TJson::parse(Text);
  } catch (const TJson::parse_error& e) {
    // The line and column of the byte where parsing stopped; columns count characters, not bytes.
    size_t end = std::min(e.byte == 0 ? size_t{0} : e.byte - 1, Text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < end; ++i) {
      if (Text[i] == '\n') {
        ++line;
        column = 1;
      } else if ((static_cast<unsigned char>(Text[i]) & 0xC0) != 0x80) {
        ++column;
      }
    }
    std::string what = e.what();
    size_t colon = what.find(": ", what.find("parse error"));
    std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
    throw EReadError("Form file: JSON syntax error at line " + std::to_string(line) + ", column " +
                     std::to_string(column) + ": " + reason);
  }
}

void CheckKeys(const TJson& Object, std::initializer_list<const char*> Known, const TPath& Path) {
  for (auto it = Object.begin(); it != Object.end(); ++it) {
    const std::string& key = it.key();
    if (std::none_of(Known.begin(), Known.end(), [&](const char* k) { return key == k; }))
      Fail(Path, "unknown key \"" + key + "\"");
  }
}

// Sets a component state for a scope.
class TStateGuard {
 public:
  TStateGuard(TComponent& C, TComponentStateItem Item) : FC(C), FItem(Item) { TFormFiler::SetState(C, Item, true); }
  ~TStateGuard() { TFormFiler::SetState(FC, FItem, false); }
  TStateGuard(const TStateGuard&) = delete;
  TStateGuard& operator=(const TStateGuard&) = delete;

 private:
  TComponent& FC;
  TComponentStateItem FItem;
};

bool Owns(const TComponent& Owner, const TComponent* C) {
  for (int32_t i = 0; i < Owner.ComponentCount(); ++i)
    if (Owner.GetComponent(i) == C) return true;
  return false;
}

}  // namespace

// ---- forms

namespace {
std::unique_ptr<TForm> ReadFormIn(const std::string& Json, const TFormReadOptions& Options, const std::string& Folder);
}  // namespace

std::unique_ptr<TForm> ReadForm(const std::string& Json, const TFormReadOptions& Options) {
  return ReadFormIn(Json, Options, {});
}

namespace {
// Folder is the form file's folder (empty for a form read from a string).
std::unique_ptr<TForm> ReadFormIn(const std::string& Json, const TFormReadOptions& Options, const std::string& Folder) {
  TJson doc = Parse(Json);
  const TPath top{nullptr, "Form file", -1};
  if (!doc.is_object()) WrongKind(top, "a JSON object", doc);
  CheckKeys(doc, {"qvchart", "components"}, top);
  if (doc.contains("qvchart") && doc["qvchart"] != 1)
    Fail(top, "unsupported version " + doc["qvchart"].dump() + " (expected 1)");
  if (!doc.contains("components")) Fail(top, "missing \"components\"");
  const TJson& components = doc["components"];
  if (!components.is_array())
    Fail(top, std::string("\"components\" must be an array, got ") + KindOf(components));

  auto form = std::make_unique<TForm>();
  if (Options.Designing) form->SetDesigning(true);
  form->SetFolder(Folder);
  TFormFiler::SetState(*form, csLoading, true);
  TReader reader(form.get());
  std::vector<std::pair<TComponent*, std::string>> read;  // with the label for messages

  int64_t index = 0;
  for (const TJson& entry : components) {
    std::string label = "components[" + std::to_string(index++) + "]";
    if (entry.is_object() && entry.contains("name") && entry["name"].is_string() &&
        !entry["name"].get_ref<const std::string&>().empty())
      label = entry["name"].get<std::string>();
    const TPath path{nullptr, label, -1};
    if (!entry.is_object()) WrongKind(path, "an object", entry);
    CheckKeys(entry, {"class", "name", "properties"}, path);
    if (!entry.contains("class") || !entry["class"].is_string()) Fail(path, "missing \"class\"");
    const auto& className = entry["class"].get_ref<const std::string&>();
    std::string name;
    if (entry.contains("name")) {
      if (!entry["name"].is_string()) WrongKind(path.Child("name"), "a string", entry["name"]);
      name = entry["name"].get<std::string>();
    }

    TClass cls = GetClass(className);
    if (cls == nullptr) Fail(path, "Class " + className + " not found");
    if (!cls->InheritsFrom(TComponent::StaticClass())) Fail(path, className + " is not a component class");
    if (cls->Factory == nullptr) Fail(path, "cannot create an instance of the abstract class " + className);
    TComponent* component = nullptr;
    try {
      TObject* made = cls->Factory(form.get());
      if (made == nullptr || !made->InheritsFrom(TComponent::StaticClass())) {
        delete made;
        Fail(path, "the factory of " + className + " did not make a component");
      }
      component = static_cast<TComponent*>(made);
      if (component->GetOwner() != form.get()) {
        std::unique_ptr<TComponent> hold(component);
        form->InsertComponent(component);
        hold.release();
      }
      TFormFiler::SetState(*component, csLoading, true);
      component->SetName(name);
    } catch (const EReadError&) {
      throw;
    } catch (const std::exception& e) {
      Fail(path, e.what());
    }
    read.emplace_back(component, label);
    if (entry.contains("properties")) {
      TStateGuard reading(*component, csReading);
      reader.Object(*component, entry["properties"], path, 0);
    }
  }

  reader.ResolveReferences();
  for (const auto& [component, label] : read) {
    if (!Owns(*form, component)) continue;  // deleted by another component meanwhile
    try {
      component->Loaded();
    } catch (const std::exception& e) {
      Fail(TPath{nullptr, label, -1}, e.what());
    }
    TFormFiler::SetState(*component, csLoading, false);
  }
  form->Loaded();
  return form;
}
}  // namespace

std::unique_ptr<TForm> ReadFormFile(const std::string& Path, const TFormReadOptions& Options) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) throw EReadError(Path + ": cannot open the form file (" + std::strerror(errno) + ")");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw EReadError(Path + ": cannot read the form file");
  const std::filesystem::path folder = std::filesystem::path(Path).parent_path();
  try {
    return ReadFormIn(text.str(), Options, folder.empty() ? std::string(".") : folder.string());
  } catch (const EReadError& e) {
    throw EReadError(Path + ": " + e.Message());
  }
}

std::string WriteForm(const TComponent& Root) {
  TWriter writer(&Root);
  TJson components = TJson::array();
  for (int32_t i = 0; i < Root.ComponentCount(); ++i) {
    const TComponent& c = *Root.GetComponent(i);
    TStateGuard writing(const_cast<TComponent&>(c), csWriting);
    TJson entry = TJson::object();
    entry["class"] = c.ClassName();
    entry["name"] = c.GetName();
    entry["properties"] = writer.Object(c, TPath{nullptr, c.GetNamePath(), -1}, 0);
    components.push_back(std::move(entry));
  }
  TJson doc = TJson::object();
  doc["qvchart"] = 1;
  doc["components"] = std::move(components);
  return Dump(doc);
}

void WriteFormFile(const TComponent& Root, const std::string& Path) {
  std::string text = WriteForm(Root);
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  if (!out) throw EWriteError(Path + ": cannot create the form file (" + std::strerror(errno) + ")");
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw EWriteError(Path + ": cannot write the form file");
}

// ---- single objects

static std::string LabelOf(const TObject& O) {
  if (O.InheritsFrom(TPersistent::StaticClass())) return static_cast<const TPersistent&>(O).GetNamePath();
  return O.ClassName();
}

std::string WriteProperties(const TObject& Object) {
  TWriter writer(nullptr);
  std::string label = LabelOf(Object);
  return Dump(writer.Object(Object, TPath{nullptr, label, -1}, 0));
}

void ReadProperties(TObject& Object, const std::string& Json, TComponent* Root) {
  TJson doc = Parse(Json);
  std::string label = LabelOf(Object);
  TReader reader(Root);
  reader.Object(Object, doc, TPath{nullptr, label, -1}, 0);
  reader.ResolveReferences();
}

}  // namespace qv
