#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qv/rtl/Classes.h"
#include "qv/rtl/Restore.h"
#include "qv/ui/Bitmap.h"
#include "qv/ui/Collection.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/Properties.h"

// The form writer: see FormFile.h.

namespace qv {
namespace {

using TJson = nlohmann::ordered_json;

constexpr const char* ItemsKey = "items";
constexpr int WriteDepth = 64;  // objects nested inside one component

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

const TPropertyList& PropertiesOf(const TObject& O) { return PublishedProperties(O.ClassType()); }

std::string FormatColor(uint32_t Color) {
  char buf[12];
  std::snprintf(buf, sizeof buf, "#%08X", static_cast<unsigned>(Color));
  return buf;
}

// The float nearest to V, as the double with the fewest digits that reads back as that float.
double ShortestSingle(double V) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(V));
  double d = V;
  std::from_chars(buf, r.ptr, d);
  return d;
}

// Pretty-prints JSON as it is written, two spaces per level, in exactly the layout of a dumped document.
// Objects and arrays may be opened lazily: their key and bracket are written only once something goes inside,
// or when they are closed with Force, so that an empty sub-object can be left out after the fact.
class TJsonOut {
 public:
  explicit TJsonOut(std::ostream& Out) : FOut(Out) {}

  void Open(std::string_view Key, bool Object) { FLevels.push_back({std::string(Key), Object, false, 0}); }
  // Closes the innermost container; returns whether it was written.
  bool Close(bool Force) {
    TLevel& l = FLevels.back();
    if (!l.Written && Force) Materialize(FLevels.size() - 1);
    bool written = l.Written;
    if (written) {
      if (l.Count == 0) {
        FOut << (l.Object ? "{}" : "[]");
      } else {
        FOut << '\n';
        Indent(FLevels.size() - 1);
        FOut << (l.Object ? '}' : ']');
      }
    }
    FLevels.pop_back();
    return written;
  }
  // Members written so far into the innermost container.
  int64_t Count() const { return FLevels.back().Count; }

  void Value(std::string_view Key, const TJson& V) {
    Member(Key);
    FOut << V.dump(-1, ' ', false, TJson::error_handler_t::replace);
  }
  void Raw(std::string_view Key, std::string_view Text) {
    Member(Key);
    FOut << Text;
  }

 private:
  struct TLevel {
    std::string Key;
    bool Object;
    bool Written;   // its key and opening bracket are out (the bracket is written with the first member)
    int64_t Count;  // members written into it
  };

  void Indent(size_t Level) {
    static const std::string Spaces(256, ' ');
    size_t n = 2 * Level;
    while (n > 0) {
      size_t k = std::min(n, Spaces.size());
      FOut.write(Spaces.data(), static_cast<std::streamsize>(k));
      n -= k;
    }
  }
  // Writes what goes before a new member of the container at Level: its opening bracket or a comma, the
  // indentation and, in an object, the key.
  void Prefix(size_t Level, std::string_view Key) {
    TLevel& l = FLevels[Level];
    if (l.Count++ == 0)
      FOut << (l.Object ? "{\n" : "[\n");
    else
      FOut << ",\n";
    Indent(Level + 1);
    if (l.Object) WriteKey(Key);
  }
  void WriteKey(std::string_view Key) {
    bool plain = std::all_of(Key.begin(), Key.end(), [](char c) {
      auto u = static_cast<unsigned char>(c);
      return u >= 0x20 && u < 0x7F && c != '"' && c != '\\';
    });
    if (plain)
      FOut << '"' << Key << "\": ";
    else
      FOut << TJson(std::string(Key)).dump(-1, ' ', false, TJson::error_handler_t::replace) << ": ";
  }
  void Materialize(size_t Level) {
    TLevel& l = FLevels[Level];
    if (l.Written) return;
    if (Level > 0) {
      Materialize(Level - 1);
      Prefix(Level - 1, l.Key);
    }
    l.Written = true;
  }
  void Member(std::string_view Key) {
    Materialize(FLevels.size() - 1);
    Prefix(FLevels.size() - 1, Key);
  }

  std::ostream& FOut;
  std::vector<TLevel> FLevels;
};

// New objects to compare with: a property without a stored-ness test is written when it differs from its
// default or from the value the same property of a new object of the same kind starts with, so that a
// setting equal to its default but not to that starting value is kept. A reference component is made as a
// reader makes one from an entry without properties (owned by a form of its own, Loaded called); a reference
// item is a new item of the reference collection. Making them leaves the process-wide state (the colour
// rotation) as it was.
class TReferences {
 public:
  // References for the components of Root, made at design time when Root is (previews differ).
  explicit TReferences(const TComponent& Root) : FDesigning(Root.ComponentState().Contains(csDesigning)) {}

  // A new component of C's class, or null when the class makes none.
  const TObject* Component(const TComponent& C) {
    const TClass cls = C.ClassType();
    auto it = FComponents.find(cls);
    if (it != FComponents.end()) return it->second;
    TComponent* made = nullptr;
    if (cls->Factory != nullptr) {
      TFormProcessStateGuard::RestartAll();  // the same reference whatever was made before
      try {
        TObject* o = cls->Factory(&Owner());
        if (o != nullptr && o->InheritsFrom(TComponent::StaticClass())) {
          made = static_cast<TComponent*>(o);
          if (made->GetOwner() != &Owner()) Owner().InsertComponent(made);
          TFormFiler::SetState(*made, csLoading, true);
          made->Loaded();
          TFormFiler::SetState(*made, csLoading, false);
        } else {
          delete o;
        }
      } catch (const std::exception&) {
        made = nullptr;  // compared with the defaults alone
      }
    }
    return FComponents.emplace(cls, made).first->second;
  }

  // The reference of Item, an item of the collection whose reference is Collection: a new item of Collection.
  const TObject* Item(const TCollectionItem& Item, const TObject* Collection) {
    if (Collection == nullptr) return nullptr;
    const auto* c = static_cast<const TCollection*>(Collection);
    auto it = FItems.find(c);
    if (it == FItems.end()) {
      TCollectionItem* made = nullptr;
      try {
        made = const_cast<TCollection*>(c)->Add();
      } catch (const std::exception&) {
        made = nullptr;
      }
      it = FItems.emplace(c, made).first;
    }
    return Same(it->second, Item);
  }

  // Reference when it is of O's class, else null.
  static const TObject* Same(const TObject* Reference, const TObject& O) {
    return Reference != nullptr && Reference->ClassType() == O.ClassType() ? Reference : nullptr;
  }

 private:
  TForm& Owner() {
    if (FOwner == nullptr) {
      FOwner = std::make_unique<TForm>();
      if (FDesigning) FOwner->SetDesigning(true);
    }
    return *FOwner;
  }

  bool FDesigning;
  TFormProcessStateGuard FKeep;  // restored last, after the references are gone
  std::unique_ptr<TForm> FOwner;
  std::unordered_map<TClass, const TComponent*> FComponents;
  std::unordered_map<const TCollection*, const TCollectionItem*> FItems;
};

class TWriter {
 public:
  TWriter(const TComponent* Root, TJsonOut& Out, TReferences* References, bool Everything = false)
      : FRoot(Root), FOut(Out), FReferences(References), FEverything(Everything) {}

  // The reference of a component written at the top of a form.
  const TObject* ReferenceOf(const TComponent& C) {
    return FReferences != nullptr ? FReferences->Component(C) : nullptr;
  }

  // The stored properties of O (and, for a collection, its items) into the innermost open object; Ref is the
  // object of O's class to compare with, or null.
  void Object(const TObject& O, const TObject* Ref, const TPath& Path, int Depth) {
    if (Depth > WriteDepth) throw EWriteError(Path.ToString() + ": objects nested too deeply");
    for (const TPropInfo& p : PropertiesOf(O)) Value(O, Ref, p, Path.Child(p.Name), Depth);
    if (O.InheritsFrom(TCollection::StaticClass())) {
      const auto& c = static_cast<const TCollection&>(O);
      bool any = FOut.Count() > 0 || c.Count() > 0;
      FOut.Open(ItemsKey, false);
      TPath itemsPath = Path.Child(ItemsKey);
      int64_t i = 0;
      for (const TCollectionItem* item : c) {
        FOut.Open({}, true);
        const TObject* ref = FReferences != nullptr ? FReferences->Item(*item, Ref) : nullptr;
        Object(*item, ref, itemsPath.Element(i++), Depth + 1);
        FOut.Close(true);
      }
      FOut.Close(any);
    }
  }

 private:
  void Value(const TObject& O, const TObject* Ref, const TPropInfo& P, const TPath& Path, int Depth) {
    if (P.Kind != TPropKind::Object && P.ReadOnly()) return;  // could not be read back
    // The whole state leaves out only what a stored-ness test keeps out of every form.
    if (FEverything ? !StoredByTest(O, P) : !P.IsStored(O, Ref)) return;
    switch (P.Kind) {
      case TPropKind::Integer:
        FOut.Value(P.Name, TJson(P.GetOrdinal(O)));
        return;
      case TPropKind::Bool:
        FOut.Raw(P.Name, P.GetOrdinal(O) != 0 ? "true" : "false");
        return;
      case TPropKind::String:
        FOut.Value(P.Name, TJson(P.GetString(O)));
        return;
      case TPropKind::Color:
        FOut.Raw(P.Name, "\"" + FormatColor(static_cast<uint32_t>(P.GetOrdinal(O))) + "\"");
        return;
      case TPropKind::Float: {
        double d = P.GetFloat(O);
        if (std::isnan(d))
          FOut.Raw(P.Name, "\"NaN\"");
        else if (std::isinf(d))
          FOut.Raw(P.Name, d > 0 ? "\"Inf\"" : "\"-Inf\"");
        else
          FOut.Value(P.Name, TJson(P.Single ? ShortestSingle(d) : d));
        return;
      }
      case TPropKind::Enum: {
        int64_t n = P.GetOrdinal(O);
        if (n >= 0 && static_cast<size_t>(n) < P.EnumType->Members.size())
          FOut.Value(P.Name, TJson(P.EnumType->Members[static_cast<size_t>(n)]));
        else
          FOut.Value(P.Name, TJson(n));  // an ordinal without a name
        return;
      }
      case TPropKind::Set: {
        auto bits = static_cast<uint64_t>(P.GetOrdinal(O));
        FOut.Open(P.Name, false);
        for (unsigned b = 0; b < 64; ++b)
          if ((bits >> b) & 1u) {
            if (b < P.EnumType->Members.size())
              FOut.Value({}, TJson(P.EnumType->Members[b]));
            else
              FOut.Value({}, TJson(b));
          }
        FOut.Close(true);
        return;
      }
      case TPropKind::Component: {
        const TObject* target = P.GetObject(O);
        if (target == nullptr || !target->InheritsFrom(TComponent::StaticClass())) return;
        const auto* c = static_cast<const TComponent*>(target);
        if (c->GetName().empty() || (FRoot != nullptr && c->GetOwner() != FRoot)) return;
        FOut.Value(P.Name, TJson(c->GetName()));
        return;
      }
      case TPropKind::Object: {
        const TObject* sub = P.GetObject(O);
        const TObject* ref = sub != nullptr && Ref != nullptr ? TReferences::Same(P.GetObject(*Ref), *sub) : nullptr;
        // A component held as a sub-object (a sub-chart of its own) compares with a new one of its class.
        if (sub != nullptr && ref == nullptr && FReferences != nullptr && sub->InheritsFrom(TComponent::StaticClass()))
          ref = FReferences->Component(static_cast<const TComponent&>(*sub));
        SubObject(P, sub, ref, Path, Depth);
        return;
      }
    }
  }

  static bool StoredByTest(const TObject& O, const TPropInfo& P) {
    return (!P.StoredCondition || P.StoredCondition(O)) && (!P.StoredTest || P.TestedAgainstStart || P.StoredTest(O));
  }

  void SubObject(const TPropInfo& P, const TObject* Sub, const TObject* Ref, const TPath& Path, int Depth) {
    if (Sub == nullptr) return;
    bool always = static_cast<bool>(P.StoredTest);  // an explicit stored-ness test writes even empty content
    if (Sub->InheritsFrom(TStrings::StaticClass())) {
      const auto& lines = static_cast<const TStrings&>(*Sub);
      FOut.Open(P.Name, false);
      for (int32_t i = 0; i < lines.Count(); ++i) FOut.Value({}, TJson(lines.Get(i)));
      FOut.Close(always);
      return;
    }
    if (Sub->InheritsFrom(TPersistent::StaticClass())) {
      const auto& persistent = static_cast<const TPersistent&>(*Sub);
      if (persistent.IsStreamedAsString()) {
        std::string s = persistent.GetStreamString();
        if (always || !s.empty()) FOut.Value(P.Name, TJson(std::move(s)));
        return;
      }
    }
    FOut.Open(P.Name, true);
    Object(*Sub, Ref, Path, Depth + 1);
    // A collection written at all is written whole ("items" included), so that reading it replaces the items;
    // its items array is forced when the collection is stored explicitly.
    if (always && Sub->InheritsFrom(TCollection::StaticClass()) && FOut.Count() == 0) {
      FOut.Open(ItemsKey, false);
      FOut.Close(true);
    }
    FOut.Close(always);
  }

  const TComponent* FRoot;
  TJsonOut& FOut;
  TReferences* FReferences;
  bool FEverything;
};

void CheckStream(std::ostream& Out) {
  if (!Out) throw EWriteError("cannot write the form (the output failed)");
}

void WriteComponents(const TComponent& Root, std::ostream& Out, bool Everything) {
  TJsonOut out(Out);
  // The whole state compares with nothing: no references are made for it.
  std::unique_ptr<TReferences> references = Everything ? nullptr : std::make_unique<TReferences>(Root);
  TWriter writer(&Root, out, references.get(), Everything);
  out.Open({}, true);
  out.Raw("qvchart", "1");
  out.Open("components", false);
  for (int32_t i = 0; i < Root.ComponentCount(); ++i) {
    const TComponent& c = *Root.GetComponent(i);
    TFormFiler::TStateGuard writing(c, csWriting);
    out.Open({}, true);
    out.Value("class", TJson(c.ClassName()));
    out.Value("name", TJson(c.GetName()));
    out.Open("properties", true);
    writer.Object(c, writer.ReferenceOf(c), TPath{nullptr, c.GetNamePath(), -1}, 0);
    out.Close(true);
    out.Close(true);
    CheckStream(Out);
  }
  out.Close(true);
  out.Close(true);
  Out << '\n';
  Out.flush();
  CheckStream(Out);
}

}  // namespace

void WriteForm(const TComponent& Root, std::ostream& Out) { WriteComponents(Root, Out, false); }

std::string WritePublishedState(const TComponent& Root) {
  std::ostringstream out;
  WriteComponents(Root, out, true);
  return std::move(out).str();
}

std::string WriteForm(const TComponent& Root) {
  std::ostringstream out;
  WriteForm(Root, out);
  return std::move(out).str();
}

void WriteFormFile(const TComponent& Root, const std::string& Path) {
  // The form is written as one in the file's folder: the files it names are named from there.
  auto* form = Root.InheritsFrom(TForm::StaticClass()) ? const_cast<TForm*>(static_cast<const TForm*>(&Root)) : nullptr;
  const TRestore folder([form, saved = form != nullptr ? form->GetFolder() : std::string()] {
    if (form != nullptr) form->SetFolder(saved);
  });
  if (form != nullptr) form->SetFolder(FormFolderOfFile(Path));
  std::unique_ptr<TAtomicFileWriter> file;
  try {
    file = std::make_unique<TAtomicFileWriter>(Path);
  } catch (const Exception& e) {
    throw EWriteError(e.Message());  // "cannot write 'PATH': reason"
  }
  try {
    WriteForm(Root, file->Stream());
  } catch (const EWriteError&) {
    // When the file failed: its name and the system's reason.
    try {
      file->CheckStream();
    } catch (const Exception& e) {
      throw EWriteError(e.Message());
    }
    throw;
  }
  try {
    file->Commit();
  } catch (const Exception& e) {
    throw EWriteError(e.Message());
  }
}

std::string WriteProperties(const TObject& Object) {
  std::ostringstream text;
  TJsonOut out(text);
  TWriter writer(nullptr, out, nullptr);
  std::string label = Object.InheritsFrom(TPersistent::StaticClass())
                          ? static_cast<const TPersistent&>(Object).GetNamePath()
                          : std::string(Object.ClassName());
  out.Open({}, true);
  writer.Object(Object, nullptr, TPath{nullptr, label, -1}, 0);
  out.Close(true);
  text << '\n';
  return std::move(text).str();
}

}  // namespace qv
