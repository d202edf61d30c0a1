/*
 * Maps ordinals to member names and back by position in Members, so the list must follow the
 * ordinals from zero without gaps.
 */
#include "qv/rtl/TypeInfo.h"

namespace qv {

std::string TEnumTypeInfo::NameOf(int Ordinal) const {
  if (Ordinal >= 0 && static_cast<size_t>(Ordinal) < Members.size()) return Members[Ordinal];
  return std::to_string(Ordinal);
}

int TEnumTypeInfo::OrdinalOf(std::string_view MemberName) const {
  for (size_t i = 0; i < Members.size(); ++i)
    if (MemberName == Members[i]) return static_cast<int>(i);
  return -1;
}

}  // namespace qv
