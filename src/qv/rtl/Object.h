#pragma once
// TObject and run-time class information.
//
// Every class of the library carries one static TClassInfo: its name, its parent's TClassInfo, a factory that
// makes an instance for an owner, a free class datum (series classes keep their chart type there) and the
// function that declares the class' published properties. A TClass is a pointer to it; class references
// ("class of") are TClass values.

#include <cstdint>
#include <string>

namespace qv {

class TObject;
class TPropertyList;
struct TClassInfo;
using TClass = const TClassInfo*;

struct TClassInfo {
  const char* Name;
  TClass Parent;
  // Makes a new instance; AOwner is the owning component (or null). Null for abstract classes.
  TObject* (*Factory)(TObject* AOwner);
  // Declares the properties this class publishes on top of its parent's. May be null.
  void (*Published)(TPropertyList& List);
  // Class data: series classes store their chart type here.
  intptr_t ClassData;

  bool InheritsFrom(TClass Ancestor) const noexcept {
    for (TClass c = this; c != nullptr; c = c->Parent)
      if (c == Ancestor) return true;
    return false;
  }
};

class TObject {
 public:
  static const TClassInfo ClassInfo_;
  static TClass StaticClass() noexcept { return &ClassInfo_; }

  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  virtual TClass ClassType() const noexcept { return &ClassInfo_; }
  std::string ClassName() const { return ClassType()->Name; }
  bool InheritsFrom(TClass Ancestor) const noexcept { return ClassType()->InheritsFrom(Ancestor); }
  template <class T>
  bool Is() const noexcept {
    return InheritsFrom(T::StaticClass());
  }
};

// Checked down-cast by class information; raises EInvalidCast when Obj is not a T. Null stays null.
template <class T>
T* As(TObject* Obj);
template <class T>
const T* As(const TObject* Obj);

[[noreturn]] void RaiseInvalidCast(const TObject* Obj, TClass Target);

template <class T>
T* As(TObject* Obj) {
  if (Obj == nullptr) return nullptr;
  if (!Obj->InheritsFrom(T::StaticClass())) RaiseInvalidCast(Obj, T::StaticClass());
  return static_cast<T*>(Obj);
}
template <class T>
const T* As(const TObject* Obj) {
  if (Obj == nullptr) return nullptr;
  if (!Obj->InheritsFrom(T::StaticClass())) RaiseInvalidCast(Obj, T::StaticClass());
  return static_cast<const T*>(Obj);
}

// Makes a default factory for a class constructible from an owner pointer of type OwnerT*.
template <class T, class OwnerT>
TObject* MakeInstance(TObject* AOwner) {
  return new T(static_cast<OwnerT*>(AOwner));
}
template <class T>
TObject* MakeInstanceNoOwner(TObject*) {
  return new T();
}

}  // namespace qv

// Declares the run-time class information of a class; put it first in the class body.
#define QV_CLASS(ClassName_)                                               \
 public:                                                                   \
  static const ::qv::TClassInfo ClassInfo_;                                \
  static ::qv::TClass StaticClass() noexcept { return &ClassInfo_; }       \
  ::qv::TClass ClassType() const noexcept override { return &ClassInfo_; } \
                                                                           \
 private:

// Defines it in the class' source file. Factory and Published may be nullptr.
#define QV_DEFINE_CLASS(ClassName_, Parent_, Factory_, Published_, ClassData_) \
  const ::qv::TClassInfo ClassName_::ClassInfo_ = {#ClassName_, &Parent_::ClassInfo_, Factory_, Published_, ClassData_};
