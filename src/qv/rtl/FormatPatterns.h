#pragma once
// Reading dates by the library's own date-time pattern (the one FormatDateTime writes), and the checks that
// keep strftime and printf notation out of the library's patterns.

#include <string>
#include <string_view>

#include "qv/rtl/DateUtils.h"

namespace qv {

// Two-digit years ("yy") fall in the hundred years from this one: with 1950, "00".."49" are 2000..2049 and
// "50".."99" are 1950..1999.
inline constexpr int DefaultTwoDigitYearStart = 1950;

// Reads Text by Pattern, the specifiers of FormatDateTime (letters in any case):
//   d dd  day (one or two digits)       ddd dddd  a short or long day name (read and ignored)
//   m mm  month (one or two digits); minutes after h or hh, as when formatting
//   mmm mmmm  a short or long month name of Settings, in any letter case
//   yy    two digits, placed by TwoDigitYearStart     yyyy  four digits
//   h hh  hour     n nn  minutes     s ss  seconds     z zzz  milliseconds
//   am/pm a/p ampm  the half of the day (the hour then counts 1..12)
//   /  Settings.DateSeparator     :  Settings.TimeSeparator     '...' "..."  literal text
// Any other character must be in Text as it is. Blanks around Text are ignored. True and Value set for a
// valid date and time; false for anything else. Time zones are not read.
bool TryScanDateTime(std::string_view Pattern, std::string_view Text, TDateTime& Value,
                     int TwoDigitYearStart = DefaultTwoDigitYearStart);
bool TryScanDateTime(std::string_view Pattern, std::string_view Text, TDateTime& Value, int TwoDigitYearStart,
                     const TFormatSettings& Settings);

// When Pattern holds strftime directives ("%Y-%m-%d"), the library's pattern meaning the same ("yyyy-mm-dd");
// otherwise an empty string.
std::string DateTimePatternForStrftime(std::string_view Pattern);
// When Pattern holds printf conversions ("%.2f", "%d"), a number pattern of FormatFloat meaning about the same
// ("0.00", "0"); otherwise an empty string.
std::string NumberPatternForPrintf(std::string_view Pattern);

// Raise EConvertError naming Property when Pattern is written in strftime (date-time) or printf (number)
// notation, with the library's pattern for it in the message.
void CheckDateTimePattern(std::string_view Property, std::string_view Pattern);
void CheckNumberPattern(std::string_view Property, std::string_view Pattern);

}  // namespace qv
