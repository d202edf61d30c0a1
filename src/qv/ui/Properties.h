#pragma once
// Published-property registry.
//
// Each class declares, once, the properties it publishes on top of its parent's, in the Published function of
// its TClassInfo. PublishedProperties(Class) answers the whole list, ancestors first; a descendant that adds a
// property with an inherited name replaces that entry in place (to redeclare its default, say).
//
//   static void Published(TPropertyList& L) {
//     L.Add("Caption", &TFoo::GetCaption, &TFoo::SetCaption).Default("");
//     L.Add("Width", &TFoo::GetWidth, &TFoo::SetWidth).Default(100);
//     L.AddColor("Color", &TFoo::GetColor, &TFoo::SetColor).Default(0xFF000000);
//     L.AddObject("Font", &TFoo::GetFont);                      // owned sub-object, filled in place
//     L.AddReference("Panel", &TFoo::GetPanel, &TFoo::SetPanel); // component reference by name
//   }
//
// Scalar kinds follow the getter's type: bool, integers, float/double, std::string, enumerations (member names
// from QV_ENUM_NAMES) and TSet<E>. Sub-objects may be any TPersistent; collections, bitmaps and string lists are
// recognised at run time and written in their own forms.
//
// A property is stored (written to a form) when its stored-ness test says so; without a test, when it differs
// from its default or from the value a new object of its kind starts with; without a default, always.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "qv/rtl/Object.h"
#include "qv/rtl/Set.h"
#include "qv/rtl/TypeInfo.h"

namespace qv {

enum class TPropKind : uint8_t { Integer, Float, Bool, String, Color, Enum, Set, Object, Component };

const char* PropKindName(TPropKind Kind);

struct TPropInfo {
  std::string Name;
  TPropKind Kind = TPropKind::Integer;
  const TEnumTypeInfo* EnumType = nullptr;  // Enum and Set
  TClass ReferenceClass = nullptr;          // Component: the class a referenced component must have
  bool Single = false;                      // Float: the value is a float (compared and written as one)
  bool PixelSize = false;                   // Float: a size in pixels (finite, and at most a form's size limit)
  int64_t MinOrdinal = std::numeric_limits<int64_t>::min();  // Integer, Enum: the range of the property's type
  int64_t MaxOrdinal = std::numeric_limits<int64_t>::max();

  std::function<int64_t(const TObject&)> GetOrdinal;  // Integer, Bool, Color, Enum, Set
  std::function<void(TObject&, int64_t)> SetOrdinal;
  std::function<double(const TObject&)> GetFloat;
  std::function<void(TObject&, double)> SetFloat;
  std::function<std::string(const TObject&)> GetString;
  std::function<void(TObject&, const std::string&)> SetString;
  std::function<TObject*(const TObject&)> GetObject;  // Object, Component
  std::function<void(TObject&, TObject*)> SetObject;  // Component
  std::function<bool(const TObject&)> StoredTest;
  std::function<bool(const TObject&)> StoredCondition;  // when set and false, the property is not stored
  bool TestedAgainstStart = false;  // StoredTest compares with the object's own starting value (see StoredOrChanged)

  std::variant<std::monostate, int64_t, double, std::string> DefaultValue;

  bool ReadOnly() const noexcept;
  bool HasDefault() const noexcept { return !std::holds_alternative<std::monostate>(DefaultValue); }
  // Whether a writer puts this property of Instance into a form: what its stored-ness test says; without one,
  // whether the value differs from the default or, given a Reference of Instance's class as a new object
  // starts, from the reference's value (a setting equal to the default but not to what a new object starts
  // with is kept that way).
  bool IsStored(const TObject& Instance, const TObject* Reference = nullptr) const;
  // Whether a scalar property has another value in Instance than in Reference (an object of the same class).
  bool DiffersFrom(const TObject& Instance, const TObject& Reference) const;

  template <class T>
  TPropInfo& Default(T Value);
  TPropInfo& Default(const char* Value) {
    DefaultValue = std::string(Value);
    return *this;
  }
  TPropInfo& NoDefault() {
    DefaultValue = std::monostate{};
    return *this;
  }
  template <class C>
  TPropInfo& Stored(bool (C::*Test)() const) {
    StoredTest = [Test](const TObject& O) { return (static_cast<const C&>(O).*Test)(); };
    return *this;
  }
  // Marks a Float property as a size in pixels: a form reader refuses NaN, infinities and sizes beyond its
  // limit (negative sizes go to the setter, which clamps them).
  TPropInfo& Size() {
    PixelSize = true;
    return *this;
  }
  // Writes the property only where Condition holds, by the usual rule there (a derived class narrowing an
  // inherited property).
  TPropInfo& StoredOnlyIf(std::function<bool(const TObject&)> Condition) {
    StoredCondition = std::move(Condition);
    return *this;
  }
  // A stored-ness test that tells whether the value differs from the one the object was made with; the
  // property is also written when the value differs from the one a new object of its kind starts with (its
  // owner may have changed the starting value after making it).
  template <class C>
  TPropInfo& StoredOrChanged(bool (C::*Test)() const) {
    Stored(Test);
    TestedAgainstStart = true;
    return *this;
  }
  TPropInfo& Stored(bool Value) {
    StoredTest = [Value](const TObject&) { return Value; };
    return *this;
  }
};

namespace detail {
template <class T>
struct IsSet : std::false_type {};
template <class E>
struct IsSet<TSet<E>> : std::true_type {
  using Enum = E;
};
}  // namespace detail

class TPropertyList {
 public:
  // Scalar property from a getter and a setter (member functions, or callables taking C).
  template <class C, class R, class A>
  TPropInfo& Add(const char* Name, R (C::*Get)() const, void (C::*Set)(A));
  template <class C, class G, class S>
  TPropInfo& AddFn(const char* Name, G Get, S Set);
  // A TAlphaColor (uint32_t ARGB) property, written as "#AARRGGBB".
  template <class C>
  TPropInfo& AddColor(const char* Name, uint32_t (C::*Get)() const, void (C::*Set)(uint32_t));
  // An owned sub-object; the reader fills it in place.
  template <class C, class T>
  TPropInfo& AddObject(const char* Name, T* (C::*Get)() const);
  template <class C, class T>
  TPropInfo& AddObject(const char* Name, T* (C::*Get)());
  // A reference to another component of the form, by name.
  template <class C, class T, class A>
  TPropInfo& AddReference(const char* Name, T* (C::*Get)() const, void (C::*Set)(A*));

  // Adds Info, or replaces the entry of the same name in place.
  TPropInfo& Put(TPropInfo Info);
  const TPropInfo* Find(const std::string& Name) const noexcept;
  TPropInfo* Find(const std::string& Name) noexcept;

  const std::vector<TPropInfo>& Items() const noexcept { return FItems; }
  auto begin() const noexcept { return FItems.begin(); }
  auto end() const noexcept { return FItems.end(); }
  size_t size() const noexcept { return FItems.size(); }

 private:
  template <class T, class C, class G, class S>
  TPropInfo Scalar(const char* Name, G Get, S Set);
  std::vector<TPropInfo> FItems;
};

// The published properties of a class, its ancestors' first. Built once per class and cached.
const TPropertyList& PublishedProperties(TClass Class);

// ---- templates

template <class T>
TPropInfo& TPropInfo::Default(T Value) {
  if constexpr (std::is_same_v<T, bool>) {
    DefaultValue = int64_t(Value ? 1 : 0);
  } else if constexpr (std::is_enum_v<T>) {
    DefaultValue = int64_t(static_cast<int>(Value));
  } else if constexpr (detail::IsSet<T>::value) {
    DefaultValue = int64_t(Value.ToInt());
  } else if constexpr (std::is_integral_v<T>) {
    if (Kind == TPropKind::Float)
      DefaultValue = double(Value);
    else
      DefaultValue = int64_t(Value);
  } else if constexpr (std::is_floating_point_v<T>) {
    DefaultValue = double(Value);
  } else {
    DefaultValue = std::string(Value);
  }
  return *this;
}

template <class T, class C, class G, class S>
TPropInfo TPropertyList::Scalar(const char* Name, G Get, S Set) {
  TPropInfo p;
  p.Name = Name;
  if constexpr (std::is_same_v<T, bool>) {
    p.Kind = TPropKind::Bool;
    p.GetOrdinal = [Get](const TObject& O) -> int64_t { return std::invoke(Get, static_cast<const C&>(O)) ? 1 : 0; };
    if constexpr (!std::is_same_v<S, std::nullptr_t>)
      p.SetOrdinal = [Set](TObject& O, int64_t V) { std::invoke(Set, static_cast<C&>(O), V != 0); };
  } else if constexpr (std::is_enum_v<T>) {
    p.Kind = TPropKind::Enum;
    p.EnumType = &EnumTypeInfo<T>();
    p.MinOrdinal = static_cast<int64_t>(std::numeric_limits<std::underlying_type_t<T>>::min());
    p.MaxOrdinal = static_cast<int64_t>(std::numeric_limits<std::underlying_type_t<T>>::max());
    p.GetOrdinal = [Get](const TObject& O) -> int64_t {
      return static_cast<int64_t>(std::invoke(Get, static_cast<const C&>(O)));
    };
    if constexpr (!std::is_same_v<S, std::nullptr_t>)
      p.SetOrdinal = [Set](TObject& O, int64_t V) { std::invoke(Set, static_cast<C&>(O), static_cast<T>(V)); };
  } else if constexpr (detail::IsSet<T>::value) {
    p.Kind = TPropKind::Set;
    p.EnumType = &EnumTypeInfo<typename detail::IsSet<T>::Enum>();
    p.GetOrdinal = [Get](const TObject& O) -> int64_t {
      return static_cast<int64_t>(std::invoke(Get, static_cast<const C&>(O)).ToInt());
    };
    if constexpr (!std::is_same_v<S, std::nullptr_t>)
      p.SetOrdinal = [Set](TObject& O, int64_t V) {
        std::invoke(Set, static_cast<C&>(O), T::FromInt(static_cast<uint64_t>(V)));
      };
  } else if constexpr (std::is_integral_v<T>) {
    p.Kind = TPropKind::Integer;
    p.MinOrdinal = static_cast<int64_t>(std::numeric_limits<T>::min());
    if constexpr (static_cast<uint64_t>(std::numeric_limits<T>::max()) <=
                  static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      p.MaxOrdinal = static_cast<int64_t>(std::numeric_limits<T>::max());
    p.GetOrdinal = [Get](const TObject& O) -> int64_t {
      return static_cast<int64_t>(std::invoke(Get, static_cast<const C&>(O)));
    };
    if constexpr (!std::is_same_v<S, std::nullptr_t>)
      p.SetOrdinal = [Set](TObject& O, int64_t V) { std::invoke(Set, static_cast<C&>(O), static_cast<T>(V)); };
  } else if constexpr (std::is_floating_point_v<T>) {
    p.Kind = TPropKind::Float;
    p.Single = std::is_same_v<T, float>;
    p.GetFloat = [Get](const TObject& O) -> double {
      return static_cast<double>(std::invoke(Get, static_cast<const C&>(O)));
    };
    if constexpr (!std::is_same_v<S, std::nullptr_t>)
      p.SetFloat = [Set](TObject& O, double V) { std::invoke(Set, static_cast<C&>(O), static_cast<T>(V)); };
  } else {
    static_assert(std::is_same_v<T, std::string>, "unsupported published property type");
    p.Kind = TPropKind::String;
    p.GetString = [Get](const TObject& O) -> std::string { return std::invoke(Get, static_cast<const C&>(O)); };
    if constexpr (!std::is_same_v<S, std::nullptr_t>)
      p.SetString = [Set](TObject& O, const std::string& V) { std::invoke(Set, static_cast<C&>(O), V); };
  }
  return p;
}

template <class C, class R, class A>
TPropInfo& TPropertyList::Add(const char* Name, R (C::*Get)() const, void (C::*Set)(A)) {
  using T = std::remove_cvref_t<R>;
  return Put(Scalar<T, C>(Name, Get, Set));
}

template <class C, class G, class S>
TPropInfo& TPropertyList::AddFn(const char* Name, G Get, S Set) {
  using T = std::remove_cvref_t<std::invoke_result_t<G, const C&>>;
  return Put(Scalar<T, C>(Name, Get, Set));
}

template <class C>
TPropInfo& TPropertyList::AddColor(const char* Name, uint32_t (C::*Get)() const, void (C::*Set)(uint32_t)) {
  TPropInfo p = Scalar<uint32_t, C>(Name, Get, Set);
  p.Kind = TPropKind::Color;
  return Put(std::move(p));
}

template <class C, class T>
TPropInfo& TPropertyList::AddObject(const char* Name, T* (C::*Get)() const) {
  TPropInfo p;
  p.Name = Name;
  p.Kind = TPropKind::Object;
  p.GetObject = [Get](const TObject& O) -> TObject* { return (static_cast<const C&>(O).*Get)(); };
  return Put(std::move(p));
}

template <class C, class T>
TPropInfo& TPropertyList::AddObject(const char* Name, T* (C::*Get)()) {
  TPropInfo p;
  p.Name = Name;
  p.Kind = TPropKind::Object;
  p.GetObject = [Get](const TObject& O) -> TObject* { return (const_cast<C&>(static_cast<const C&>(O)).*Get)(); };
  return Put(std::move(p));
}

template <class C, class T, class A>
TPropInfo& TPropertyList::AddReference(const char* Name, T* (C::*Get)() const, void (C::*Set)(A*)) {
  TPropInfo p;
  p.Name = Name;
  p.Kind = TPropKind::Component;
  p.ReferenceClass = A::StaticClass();
  p.GetObject = [Get](const TObject& O) -> TObject* { return (static_cast<const C&>(O).*Get)(); };
  p.SetObject = [Set](TObject& O, TObject* V) { (static_cast<C&>(O).*Set)(static_cast<A*>(V)); };
  return Put(std::move(p));
}

}  // namespace qv
