/*
 * Keeps one map from class name to class for the whole program; registering fills it, and
 * FindClass looks up through GetClass and turns a missing name into an exception.
 */
#include "qv/ui/ClassRegistry.h"

#include <unordered_map>

namespace qv {

static std::unordered_map<std::string, TClass>& Registry() {
  static std::unordered_map<std::string, TClass> Classes;
  return Classes;
}

void RegisterClass(TClass AClass) {
  if (AClass == nullptr) throw EInvalidArgument("RegisterClass: no class given");
  // emplace keeps an entry that is already there, so the same class falls through quietly, while a
  // different one raises and leaves the first registered.
  auto [it, added] = Registry().emplace(AClass->Name, AClass);
  if (!added && it->second != AClass) throw Exception(std::string("A class named ") + AClass->Name + " already exists");
}

void RegisterClasses(std::initializer_list<TClass> Classes) {
  // Classes listed before one that raises stay registered.
  for (TClass c : Classes) RegisterClass(c);
}

void UnRegisterClass(TClass AClass) {
  if (AClass == nullptr) return;
  auto it = Registry().find(AClass->Name);
  if (it != Registry().end() && it->second == AClass) Registry().erase(it);
}

TClass FindClass(const std::string& Name) {
  TClass c = GetClass(Name);
  if (c == nullptr) throw EClassNotFound("Class " + Name + " not found");
  return c;
}

TClass GetClass(const std::string& Name) noexcept {
  auto it = Registry().find(Name);
  return it == Registry().end() ? nullptr : it->second;
}

std::vector<TClass> RegisteredClasses() {
  std::vector<TClass> out;
  out.reserve(Registry().size());
  for (const auto& entry : Registry()) out.push_back(entry.second);
  return out;
}

}  // namespace qv
