#pragma once
// Dates and times as TDateTime, date arithmetic and date-time formatting.
//
// A TDateTime counts days since 1899-12-30; its fraction is the time of day. Before 1899-12-30 the integral
// part still names the day and the fraction, taken as a positive amount, the time: -1.25 is 1899-12-29 06:00.
// Times are exact to the millisecond: every routine rounds the fraction to whole milliseconds once and works
// on whole days and milliseconds from there, so repeated arithmetic does not drift.
//
// Valid dates run from 0001-01-01 to 9999-12-31. Invalid arguments, NaN, infinities and results outside that
// range raise EConvertError.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

using TDateTime = double;
struct TFormatSettings;

inline constexpr int32_t HoursPerDay = 24;
inline constexpr int32_t MinsPerHour = 60;
inline constexpr int32_t SecsPerMin = 60;
inline constexpr int32_t MSecsPerSec = 1000;
inline constexpr int32_t MinsPerDay = HoursPerDay * MinsPerHour;
inline constexpr int32_t SecsPerDay = MinsPerDay * SecsPerMin;
inline constexpr int32_t MSecsPerDay = SecsPerDay * MSecsPerSec;
// 0001-01-01 00:00 and 9999-12-31 23:59:59.999.
inline constexpr TDateTime MinDateTime = -693593.0;
inline constexpr TDateTime MaxDateTime = 2958465.0 + 86399999.0 / 86400000.0;

bool IsLeapYear(int Year);
// Days in Month of Year (28 to 31); EConvertError for a month outside 1..12 or a year outside 1..9999.
int DaysInAMonth(int Year, int Month);
int DaysInMonth(TDateTime DateTime);

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date);
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time);
bool TryEncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec, TDateTime& Value);
TDateTime EncodeDate(int Year, int Month, int Day);
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);
TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec);

void DecodeDate(TDateTime Date, int& Year, int& Month, int& Day);
void DecodeTime(TDateTime Time, int& Hour, int& Min, int& Sec, int& MSec);
void DecodeDateTime(TDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Min, int& Sec, int& MSec);

// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime DateTime);
int YearOf(TDateTime DateTime);
int MonthOf(TDateTime DateTime);
int DayOf(TDateTime DateTime);
// The day at midnight, and the time of day alone.
TDateTime DateOf(TDateTime DateTime);
TDateTime TimeOf(TDateTime DateTime);
// The moment as days on one continuous time line, on which later moments are larger: the TDateTime itself from
// 1899-12-30 on, and before it the day plus the time of day (-1.25, 1899-12-29 06:00, is -0.75). NaN and
// infinities pass unchanged; TimeLineToDateTime is the inverse.
double DateTimeToTimeLine(TDateTime DateTime) noexcept;
TDateTime TimeLineToDateTime(double Line) noexcept;

// Calendar arithmetic keeps the time of day. IncMonth and IncYear clamp the day to the last day of the
// target month (Jan 31 + 1 month is Feb 28 or 29); counts may be negative.
TDateTime IncMonth(TDateTime DateTime, int64_t NumberOfMonths = 1);
TDateTime IncYear(TDateTime DateTime, int64_t NumberOfYears = 1);
TDateTime IncWeek(TDateTime DateTime, int64_t NumberOfWeeks = 1);
TDateTime IncDay(TDateTime DateTime, int64_t NumberOfDays = 1);
TDateTime IncHour(TDateTime DateTime, int64_t NumberOfHours = 1);
TDateTime IncMinute(TDateTime DateTime, int64_t NumberOfMinutes = 1);
TDateTime IncSecond(TDateTime DateTime, int64_t NumberOfSeconds = 1);
TDateTime IncMilliSecond(TDateTime DateTime, int64_t NumberOfMilliSeconds = 1);

// Starts are at 00:00:00.000, ends at 23:59:59.999 of the last day. Weeks start on Monday.
TDateTime StartOfTheDay(TDateTime DateTime);
TDateTime EndOfTheDay(TDateTime DateTime);
TDateTime StartOfTheWeek(TDateTime DateTime);
TDateTime EndOfTheWeek(TDateTime DateTime);
TDateTime StartOfTheMonth(TDateTime DateTime);
TDateTime EndOfTheMonth(TDateTime DateTime);
TDateTime StartOfTheYear(TDateTime DateTime);
TDateTime EndOfTheYear(TDateTime DateTime);

// The local date and time of the system clock.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Formats a date-time. Specifiers (letters in any case):
//   c       ShortDateFormat, then a blank and LongTimeFormat unless the time is midnight
//   d dd    day (dd with a leading zero)      ddd dddd  short and long day name
//   ddddd   ShortDateFormat                   dddddd    LongDateFormat
//   m mm    month; minutes when the last date or time field before it was h or hh
//   mmm mmmm  short and long month name       yy yyyy   two- and four-digit year
//   h hh    hour; on the 12-hour clock when the format holds am/pm, a/p or ampm
//   n nn    minutes      s ss  seconds      z zzz  milliseconds (zzz with three digits)
//   t tt    ShortTimeFormat and LongTimeFormat
//   am/pm a/p  "am"/"pm" or "a"/"p" in the letter case written; ampm  TimeAMString/TimePMString
//   /  DateSeparator     :  TimeSeparator     '...' "..."  literal text; other characters are copied.
// An empty format means "c".
std::string FormatDateTime(std::string_view Format, TDateTime DateTime);
std::string FormatDateTime(std::string_view Format, TDateTime DateTime, const TFormatSettings& Settings);
// The formats "ddddd", "tt" and "c".
std::string DateToStr(TDateTime Date);
std::string DateToStr(TDateTime Date, const TFormatSettings& Settings);
std::string TimeToStr(TDateTime Time);
std::string TimeToStr(TDateTime Time, const TFormatSettings& Settings);
std::string DateTimeToStr(TDateTime DateTime);
std::string DateTimeToStr(TDateTime DateTime, const TFormatSettings& Settings);

}  // namespace qv
