/*
 * Builds text about classes from the library's run-time type information. DescribeClass resolves a
 * name to a class, makes a temporary instance to learn the actual classes of its sub-objects,
 * turns each published property into a row of cells and lines the cells up in columns. A name that
 * is not registered is searched for among the sub-objects of instances made from the registered
 * classes. ListClasses needs only the registered classes and their parents.
 */
#include "Props.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "qv/QVChart.h"

namespace qvchart {
namespace {

std::string Members(const qv::TEnumTypeInfo& Type) {
  std::string out;
  for (const char* m : Type.Members) out += (out.empty() ? "" : ", ") + std::string(m);
  return out;
}

// Instance may be null, for a class without a factory; an object property is then just "object",
// because its actual class is known only from a live sub-object.
std::string TypeOf(const qv::TPropInfo& P, const qv::TObject* Instance) {
  switch (P.Kind) {
    case qv::TPropKind::Enum:
      return P.EnumType->Name;
    case qv::TPropKind::Set:
      return std::string("set of ") + P.EnumType->Name;
    case qv::TPropKind::Component:
      return std::string("reference to ") + (P.ReferenceClass != nullptr ? P.ReferenceClass->Name : "a component");
    case qv::TPropKind::Object:
      if (Instance != nullptr && P.GetObject)
        if (const qv::TObject* o = P.GetObject(*Instance)) return std::string("object ") + o->ClassType()->Name;
      return "object";
    case qv::TPropKind::Float:
      return P.Single ? "number (single)" : "number";
    default:
      return qv::PropKindName(P.Kind);
  }
}

std::string DefaultOf(const qv::TPropInfo& P) {
  if (!P.HasDefault()) return P.Kind == qv::TPropKind::Object ? "" : "(always written)";
  if (const auto* s = std::get_if<std::string>(&P.DefaultValue)) return qv::QuotedForMessage(*s, 200);
  if (const auto* d = std::get_if<double>(&P.DefaultValue)) return qv::FloatToStr(*d);
  // Strings and doubles have returned by now, so the value is read as an integer, and the
  // property's kind decides how it is shown.
  const int64_t v = std::get<int64_t>(P.DefaultValue);
  switch (P.Kind) {
    case qv::TPropKind::Bool:
      return v != 0 ? "true" : "false";
    case qv::TPropKind::Color: {
      char buf[16];
      // Always eight hexadecimal digits: the value 255 gives "#000000FF".
      std::snprintf(buf, sizeof buf, "#%08X", static_cast<unsigned>(v));
      return buf;
    }
    case qv::TPropKind::Enum:
      return P.EnumType->NameOf(static_cast<int>(v));
    case qv::TPropKind::Set: {
      std::string out;
      // Bit k stands for member k, so the value 5 lists members 0 and 2. The limit of 64 keeps the
      // shift within the width of the integer.
      for (size_t k = 0; k < P.EnumType->Members.size() && k < 64; ++k)
        if ((static_cast<uint64_t>(v) >> k) & 1u)
          out += (out.empty() ? "" : ", ") + std::string(P.EnumType->Members[k]);
      return "[" + out + "]";
    }
    default:
      return std::to_string(v);
  }
}

// Records the classes of Object's sub-objects (and of the items of its collections), depth first.
void CollectSubObjects(const qv::TObject& Object, std::vector<qv::TClass>& Found, int Depth) {
  // A second guard beside the test of Found, which already stops a class that contains itself from
  // being entered again.
  if (Depth > 8) return;
  for (const qv::TPropInfo& p : qv::PublishedProperties(Object.ClassType())) {
    if (p.Kind != qv::TPropKind::Object || !p.GetObject) continue;
    const qv::TObject* sub = p.GetObject(Object);
    if (sub == nullptr) continue;
    if (sub->InheritsFrom(qv::TCollection::StaticClass())) {
      // The item class is asked of the collection, so it is recorded even when the collection is
      // empty. Nothing is descended into here, as there is no item object at hand.
      const qv::TClass item = static_cast<const qv::TCollection*>(sub)->ItemClass();
      if (std::find(Found.begin(), Found.end(), item) == Found.end()) Found.push_back(item);
    }
    if (std::find(Found.begin(), Found.end(), sub->ClassType()) != Found.end()) continue;
    Found.push_back(sub->ClassType());
    CollectSubObjects(*sub, Found, Depth + 1);
  }
}

// The class named Name: a registered one, or the class of a sub-object of one (an axis, a font, a value).
qv::TClass FindDescribedClass(const std::string& Name) {
  // The cheap lookup comes first; the search below has to create an object of one registered class
  // after another.
  if (qv::TClass registered = qv::GetClass(Name)) return registered;
  // Shared by all rounds of the loop, so a sub-object class met under one registered class is not
  // explored again under the next.
  std::vector<qv::TClass> found;
  for (qv::TClass c : qv::RegisteredClasses()) {
    if (c->Factory == nullptr) continue;
    std::unique_ptr<qv::TObject> instance(c->Factory(nullptr));
    CollectSubObjects(*instance, found, 0);
    for (qv::TClass f : found)
      if (Name == f->Name) return f;
  }
  return qv::FindClass(Name);  // raises, with the nearest registered name
}

}  // namespace

std::string ListClasses() {
  std::vector<qv::TClass> classes = qv::RegisteredClasses();
  // Making the left side a std::string compares the text of the names; two plain char pointers
  // would be compared by address.
  std::sort(classes.begin(), classes.end(), [](qv::TClass A, qv::TClass B) { return std::string(A->Name) < B->Name; });
  std::string out;
  for (qv::TClass c : classes)
    out += std::string(c->Name) + (c->Parent != nullptr ? std::string(" (") + c->Parent->Name + ")" : "") + "\n";
  return out;
}

std::string DescribeClass(const std::string& Name) {
  const qv::TClass cls = FindDescribedClass(Name);
  // An instance tells the classes of sub-objects; made without owner and freed at once.
  std::unique_ptr<qv::TObject> instance(cls->Factory != nullptr ? cls->Factory(nullptr) : nullptr);
  std::string out = std::string(cls->Name);
  // Appends the ancestors from the nearest up, giving a first line like "TQVLineChart <
  // TQVCustomLineChart".
  for (qv::TClass p = cls->Parent; p != nullptr; p = p->Parent) out += std::string(" < ") + p->Name;
  out += "\n";
  std::vector<std::vector<std::string>> rows;
  for (const qv::TPropInfo& p : qv::PublishedProperties(cls)) {
    // Every row has these three cells, which the width loop relies on; only enumerations and sets
    // add a fourth.
    std::vector<std::string> row{p.Name, TypeOf(p, instance.get()), DefaultOf(p)};
    if (p.Kind == qv::TPropKind::Enum || p.Kind == qv::TPropKind::Set)
      row.push_back("members: " + Members(*p.EnumType));
    rows.push_back(std::move(row));
  }
  size_t widths[3] = {0, 0, 0};
  for (const auto& row : rows)
    for (size_t k = 0; k < 3; ++k) widths[k] = std::max(widths[k], row[k].size());
  for (const auto& row : rows) {
    std::string line = "  ";
    for (size_t k = 0; k < row.size(); ++k) {
      line += row[k];
      // Pads to the column's width plus two: a cell of 5 characters in a column of 12 gets 9
      // spaces. The last cell gets none, so widths is never read past its third entry. An empty
      // default still leaves the padding before it, which the next loop strips.
      if (k + 1 < row.size()) line += std::string(widths[k] - row[k].size() + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

}  // namespace qvchart
