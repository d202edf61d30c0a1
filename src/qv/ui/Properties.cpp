/*
 * Builds the property list of a class and decides which property values a form has to store.
 * PublishedProperties copies the parent's list and lets the class add to it, with Put overriding
 * an inherited name in its old position. IsStored then weighs a value against its stored tests,
 * its default and a reference object, leaving the comparisons to SameFloat and DiffersFrom.
 */
#include "qv/ui/Properties.h"

#include <cmath>
#include <unordered_map>

namespace qv {

const char* PropKindName(TPropKind Kind) {
  switch (Kind) {
    case TPropKind::Integer:
      return "integer";
    case TPropKind::Float:
      return "number";
    case TPropKind::Bool:
      return "boolean";
    case TPropKind::String:
      return "string";
    case TPropKind::Color:
      return "colour";
    case TPropKind::Enum:
      return "enumeration";
    case TPropKind::Set:
      return "set";
    case TPropKind::Object:
      return "object";
    case TPropKind::Component:
      return "component reference";
  }
  return "?";
}

bool TPropInfo::ReadOnly() const noexcept {
  switch (Kind) {
    case TPropKind::Float:
      return !SetFloat;
    case TPropKind::String:
      return !SetString;
    case TPropKind::Object:
      return false;  // filled in place
    case TPropKind::Component:
      return !SetObject;
    default:
      return !SetOrdinal;
  }
}

namespace {
// Two NaNs count as equal, so a NaN default is not seen as changed. Single narrows both sides
// first: 0.1f widened to double differs from 0.1, yet matches a default of 0.1 here.
bool SameFloat(double A, double B, bool Single) {
  if (std::isnan(A) || std::isnan(B)) return std::isnan(A) && std::isnan(B);
  return Single ? static_cast<float>(A) == static_cast<float>(B) : A == B;
}
}  // namespace

bool TPropInfo::DiffersFrom(const TObject& Instance, const TObject& Reference) const {
  switch (Kind) {
    case TPropKind::Float:
      return !SameFloat(GetFloat(Instance), GetFloat(Reference), Single);
    case TPropKind::String:
      return GetString(Instance) != GetString(Reference);
    case TPropKind::Object:
    case TPropKind::Component:
      return false;
    default:
      return GetOrdinal(Instance) != GetOrdinal(Reference);
  }
}

bool TPropInfo::IsStored(const TObject& Instance, const TObject* Reference) const {
  if (StoredCondition && !StoredCondition(Instance)) return false;
  if (StoredTest)
    return StoredTest(Instance) || (TestedAgainstStart && Reference != nullptr && DiffersFrom(Instance, *Reference));
  if (!HasDefault()) return true;
  // Stays true when the default's type is not the one Kind reads, so such a property is stored.
  bool differs = true;
  switch (Kind) {
    case TPropKind::Float:
      if (const double* d = std::get_if<double>(&DefaultValue)) differs = !SameFloat(GetFloat(Instance), *d, Single);
      break;
    case TPropKind::String:
      if (const std::string* s = std::get_if<std::string>(&DefaultValue)) differs = GetString(Instance) != *s;
      break;
    case TPropKind::Object:
      return true;
    case TPropKind::Component:
      return GetObject(Instance) != nullptr;
    default:
      if (const int64_t* i = std::get_if<int64_t>(&DefaultValue)) differs = GetOrdinal(Instance) != *i;
      break;
  }
  // With a default of 100 and new objects starting at 120, a value of 100 is still stored; left
  // out, it would come back as 120.
  return differs || (Reference != nullptr && DiffersFrom(Instance, *Reference));
}

TPropInfo& TPropertyList::Put(TPropInfo Info) {
  for (TPropInfo& p : FItems)
    if (p.Name == Info.Name) {
      p = std::move(Info);
      return p;
    }
  // Growing the vector can move its entries, so a returned reference holds only until the next
  // addition.
  FItems.push_back(std::move(Info));
  return FItems.back();
}

const TPropInfo* TPropertyList::Find(const std::string& Name) const noexcept {
  for (const TPropInfo& p : FItems)
    if (p.Name == Name) return &p;
  return nullptr;
}

TPropInfo* TPropertyList::Find(const std::string& Name) noexcept {
  for (TPropInfo& p : FItems)
    if (p.Name == Name) return &p;
  return nullptr;
}

const TPropertyList& PublishedProperties(TClass Class) {
  static std::unordered_map<TClass, std::unique_ptr<TPropertyList>> Cache;
  if (Class == nullptr) {
    static const TPropertyList Empty;
    return Empty;
  }
  auto it = Cache.find(Class);
  if (it != Cache.end()) return *it->second;
  // Filled before it enters the cache; the parent's recursive call may insert into Cache and
  // invalidate the iterator above, which is not used again.
  auto list = std::make_unique<TPropertyList>();
  if (Class->Parent != nullptr) *list = PublishedProperties(Class->Parent);
  if (Class->Published != nullptr) Class->Published(*list);
  return *Cache.emplace(Class, std::move(list)).first->second;
}

}  // namespace qv
