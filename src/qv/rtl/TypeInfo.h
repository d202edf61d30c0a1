#pragma once
// Member names of enumerations, for form files and diagnostics.
//
// QV_ENUM_NAMES(TChartOption, "coValueColors", "coLegend", ...) next to an enumeration makes
// EnumTypeInfo<TChartOption>() answer its name and the names of its members by ordinal.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv {

struct TEnumTypeInfo {
  const char* Name;
  std::span<const char* const> Members;

  // The member name of an ordinal, or the ordinal in digits when it has none.
  std::string NameOf(int Ordinal) const;
  // The ordinal of a member name, or -1.
  int OrdinalOf(std::string_view MemberName) const;
};

template <class E>
struct TEnumTraits;  // specialised by QV_ENUM_NAMES

template <class E>
const TEnumTypeInfo& EnumTypeInfo() {
  return TEnumTraits<E>::Info();
}

template <class E>
std::string EnumName(E Value) {
  return EnumTypeInfo<E>().NameOf(static_cast<int>(Value));
}

}  // namespace qv

// Use at namespace qv scope, after the enumeration.
#define QV_ENUM_NAMES(EnumType, ...)                                                \
  template <>                                                                       \
  struct TEnumTraits<EnumType> {                                                    \
    static const TEnumTypeInfo& Info() {                                            \
      static constexpr const char* const Names[] = {__VA_ARGS__};                   \
      static const TEnumTypeInfo I{#EnumType, std::span<const char* const>(Names)}; \
      return I;                                                                     \
    }                                                                               \
  };
