#pragma once
// ISO 8601 dates and date-times as TDateTime.

#include <string_view>

#include "qv/rtl/DateUtils.h"

namespace qv {

// "2004-08-19", "2004-08-19T14:30", "2004-08-19 14:30:05", "2004-08-19T14:30:05.250" and the same with a
// trailing "Z": true and Value set for a valid calendar date and time; false for anything else (other
// shapes, a month 13, a 30 February, a time offset other than Z).
bool TryISO8601ToDateTime(std::string_view Text, TDateTime& Value);

}  // namespace qv
