#pragma once
// The class registry: the classes a form reader can create by name.
//
// Units register their classes at library load time with a static registration object:
//   static const TClassRegistration Registration(TQVLineChart::StaticClass());
// The registry is a function-local static, so registration works in any order of static initialisation.

#include <initializer_list>
#include <string>
#include <vector>

#include "qv/rtl/Exceptions.h"
#include "qv/rtl/Object.h"

namespace qv {

QV_EXCEPTION_CLASS(EClassNotFound, Exception)

// Registers AClass under its name. Registering it again does nothing; another class of the same name raises
// an Exception.
void RegisterClass(TClass AClass);
void RegisterClasses(std::initializer_list<TClass> Classes);
// Forgets AClass (when it is the class registered under its name).
void UnRegisterClass(TClass AClass);
// The class registered under Name (exact spelling); raises EClassNotFound "Class TFoo not found".
TClass FindClass(const std::string& Name);
// The same, or null when unknown.
TClass GetClass(const std::string& Name) noexcept;
// Every registered class, in no particular order (for suggestions in messages).
std::vector<TClass> RegisteredClasses();

struct TClassRegistration {
  explicit TClassRegistration(TClass AClass) { RegisterClass(AClass); }
};

}  // namespace qv
