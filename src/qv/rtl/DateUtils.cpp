/*
 * Converts between TDateTime values and calendar fields, does date arithmetic and writes dates as
 * text. A value is first turned by ToStamp into a whole day and the milliseconds since its
 * midnight; the work is done on these integers, and FromStamp makes the result a TDateTime again.
 * Both conversions enforce the range 0001-01-01 to 9999-12-31 and raise EConvertError outside it.
 * Split adds the calendar fields to a stamp, and the decoding, period and formatting functions
 * read them from there.
 */
#include "qv/rtl/DateUtils.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "qv/rtl/Exceptions.h"
#include "qv/rtl/SysUtils.h"

namespace qv {

namespace {

// Day numbers count from day 0, which is 1899-12-30, so earlier dates have negative numbers.
constexpr int64_t MinDay = -693593;      // 0001-01-01
constexpr int64_t MaxDay = 2958465;      // 9999-12-31
constexpr int64_t UnixEpochDay = 25569;  // 1970-01-01

// Rounds towards minus infinity, where C++ division rounds towards zero: FloorDiv(-1, 7) is -1 and
// FloorMod(-1, 7) is 6. Days before day 0 depend on this to get a remainder from 0 to B - 1.
int64_t FloorDiv(int64_t A, int64_t B) { return A / B - ((A % B != 0 && (A < 0) != (B < 0)) ? 1 : 0); }
int64_t FloorMod(int64_t A, int64_t B) { return A - FloorDiv(A, B) * B; }

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t Y, int M, int D) {
  // Years are counted from March, so that a leap day is the last day of its year and shifts no
  // later month. 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097
  // + 135080 - 719468 is 0.
  Y -= M <= 2 ? 1 : 0;
  const int64_t era = FloorDiv(Y, 400);
  const int64_t yoe = Y - era * 400;
  // Gives the days before the month, counted from March: 0 for March, 31 for April, 61 for May.
  // The integer division produces the pattern of 30 and 31 day months.
  const int64_t doy = (153 * (M > 2 ? M - 3 : M + 9) + 2) / 5 + D - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, using the same March-based years within 400-year eras of 146097
// days.
void CivilFromDays(int64_t Z, int& Y, int& M, int& D) {
  Z += 719468;
  const int64_t era = FloorDiv(Z, 146097);
  const int64_t doe = Z - era * 146097;
  // The three corrections take out the leap days, so that dividing by 365 gives the year of the
  // era. On the last day, doe 146096, the sum is 146096 - 100 + 4 - 1 = 145999, which gives 399;
  // without the last term it would give 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  D = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March, so 0 to 9 are March to December and 10 and 11 are January and
  // February, which belong to the next calendar year.
  M = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  Y = static_cast<int>(yoe + era * 400 + (M <= 2 ? 1 : 0));
}

[[noreturn]] void RaiseInvalidValue(double V) { throw EConvertError("Invalid date and time value " + FloatToStr(V)); }

[[noreturn]] void RaiseOutOfRange() {
  throw EConvertError("Date and time arithmetic left the range 0001-01-01 to 9999-12-31");
}

// A moment as a day number and the milliseconds since that day's midnight.
struct TStamp {
  int64_t Day = 0;
  // Counts forward from midnight for negative days too, unlike the fraction of a TDateTime before
  // day 0.
  int64_t MSec = 0;

  // Milliseconds on one continuous time line (day 0 at 0).
  int64_t Linear() const noexcept { return Day * MSecsPerDay + MSec; }
  // Floor division keeps MSec non-negative before day 0: -1 becomes day -1 at its last
  // millisecond.
  static TStamp FromLinear(int64_t L) noexcept { return {FloorDiv(L, MSecsPerDay), FloorMod(L, MSecsPerDay)}; }
};

TStamp ToStamp(TDateTime V) {
  // Runs before the cast, which would be undefined for NaN or huge values. The margin of one day
  // is needed because the fraction moves a negative value away from zero: noon on 0001-01-01 is
  // -693593.5. The exact limit is tested on the day below.
  if (!std::isfinite(V) || V < MinDateTime - 1 || V > MaxDateTime + 1) RaiseInvalidValue(V);
  const double ip = std::trunc(V);
  // The whole part is the day and the size of the fraction is the time, whatever the sign: -1.25
  // is day -1 at 06:00, not day -2 at 18:00.
  TStamp s{static_cast<int64_t>(ip), std::llround(std::fabs(V - ip) * MSecsPerDay)};
  if (s.MSec >= MSecsPerDay) {  // rounded up to the next midnight, which is one day later on either side of 0
    s.MSec -= MSecsPerDay;
    ++s.Day;
  }
  // Tested after rounding, since a time just before midnight on the last day can round up to a day
  // past the range.
  if (s.Day < MinDay || s.Day > MaxDay) RaiseInvalidValue(V);
  return s;
}

TDateTime FromStamp(const TStamp& S) {
  if (S.Day < MinDay || S.Day > MaxDay) RaiseOutOfRange();
  const double t = static_cast<double>(S.MSec) / MSecsPerDay;
  // Before day 0 the time is subtracted, to match ToStamp: day -1 at 06:00 becomes -1.25.
  return S.Day >= 0 ? static_cast<double>(S.Day) + t : static_cast<double>(S.Day) - t;
}

bool ValidDate(int Y, int M, int D) {
  // The order matters: DaysInAMonth raises for a bad year or month, so those are ruled out first.
  return Y >= 1 && Y <= 9999 && M >= 1 && M <= 12 && D >= 1 && D <= DaysInAMonth(Y, M);
}

int64_t DayNumber(int Y, int M, int D) { return DaysFromCivil(Y, M, D) + UnixEpochDay; }

// Adds Count units of UnitMSec milliseconds.
TDateTime AddLinear(TDateTime V, int64_t Count, int64_t UnitMSec) {
  const TStamp s = ToStamp(V);
  constexpr int64_t Span = (MaxDay - MinDay + 2) * int64_t{MSecsPerDay};
  // Count is bounded before it is multiplied, so the product cannot overflow. The span is slightly
  // wider than the date range, and FromStamp makes the exact test.
  if (Count > Span / UnitMSec || Count < -Span / UnitMSec) RaiseOutOfRange();
  // Adding on the continuous line keeps time running forward before day 0: -1.25 plus one hour is
  // 07:00 on day -1, whereas adding 1/24 to the value itself would give 05:00.
  return FromStamp(TStamp::FromLinear(s.Linear() + Count * UnitMSec));
}

struct TParts {
  int Year, Month, Day, Hour, Min, Sec, MSec, WeekDay;
  bool HasTime;
};

TParts Split(TDateTime V) {
  const TStamp s = ToStamp(V);
  TParts p{};
  CivilFromDays(s.Day - UnixEpochDay, p.Year, p.Month, p.Day);
  const int64_t ms = s.MSec;
  p.Hour = static_cast<int>(ms / 3600000);
  p.Min = static_cast<int>(ms / 60000 % 60);
  p.Sec = static_cast<int>(ms / 1000 % 60);
  p.MSec = static_cast<int>(ms % 1000);
  // 1 is Sunday and 7 is Saturday: day 1, 1899-12-31, was a Sunday and gives FloorMod(0, 7) + 1 =
  // 1.
  p.WeekDay = static_cast<int>(FloorMod(s.Day - 1, 7)) + 1;
  p.HasTime = ms != 0;
  return p;
}

// ---- FormatDateTime

char Up(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }

bool MatchesAt(std::string_view F, size_t I, std::string_view Word) {
  if (F.size() - I < Word.size()) return false;
  for (size_t k = 0; k < Word.size(); ++k)
    if (Up(F[I + k]) != Word[k]) return false;
  return true;
}

// Whether an am/pm marker (outside quotes) puts the hours of F on the 12-hour clock.
bool UsesTwelveHours(std::string_view F) {
  for (size_t i = 0; i < F.size(); ++i) {
    const char c = F[i];
    if (c == '"' || c == '\'') {
      const size_t j = F.find(c, i + 1);
      // An unclosed quote makes the rest literal, so no marker can follow it.
      if (j == std::string_view::npos) return false;
      i = j;
    } else if (Up(c) == 'A' && (MatchesAt(F, i, "AM/PM") || MatchesAt(F, i, "A/P") || MatchesAt(F, i, "AMPM"))) {
      return true;
    }
  }
  return false;
}

std::string TwoDigits(int V) {
  std::string s = std::to_string(V);
  return s.size() < 2 ? "0" + s : s;
}

std::string Padded(int V, size_t Digits) {
  std::string s = std::to_string(V);
  if (s.size() < Digits) s.insert(0, Digits - s.size(), '0');
  return s;
}

// Formats with F into Out. Depth bounds the nesting of formats that name other formats (c, t, ddddd...), so
// that settings whose short date format contains "c" cannot recurse for ever.
void AppendDateTime(std::string& Out, std::string_view F, const TParts& P, const TFormatSettings& S, int Depth) {
  constexpr int MaxDepth = 3;
  auto nested = [&](const std::string& Inner) {
    // At the depth limit a nested format writes nothing, which ends a cycle between settings.
    if (Depth < MaxDepth) AppendDateTime(Out, Inner, P, S, Depth + 1);
  };
  // Decided for the whole format in advance, because the marker usually follows the hours it
  // affects, as in "h:nn am/pm". A nested format decides for itself.
  const bool twelve = UsesTwelveHours(F);
  bool afterHour = false;
  size_t i = 0;
  while (i < F.size()) {
    const char c = F[i];
    const char u = Up(c);
    // Length of the run of the same letter in either case; each field takes as much of it as it
    // knows and leaves the rest to the next round.
    size_t run = 1;
    while (i + run < F.size() && Up(F[i + run]) == u) ++run;
    size_t used = 1;
    bool field = true;
    switch (u) {
      case '"':
      case '\'': {
        const size_t j = F.find(c, i + 1);
        // Without a closing quote the text runs to the end of F, and used then carries i past the
        // end, which stops the loop.
        const size_t end = j == std::string_view::npos ? F.size() : j;
        Out.append(F.substr(i + 1, end - i - 1));
        used = end + 1 - i;
        field = false;
        break;
      }
      case 'C':
        nested(S.ShortDateFormat);
        // Exactly midnight is written as a date alone.
        if (P.HasTime) {
          Out += ' ';
          nested(S.LongTimeFormat);
        }
        break;
      case 'D':
        // A longer run is split: seven d's give the long date and then the day number.
        used = run < 6 ? run : 6;
        switch (used) {
          case 1:
            Out += std::to_string(P.Day);
            break;
          case 2:
            Out += TwoDigits(P.Day);
            break;
          case 3:
            Out += S.ShortDayNames[static_cast<size_t>(P.WeekDay - 1)];
            break;
          case 4:
            Out += S.LongDayNames[static_cast<size_t>(P.WeekDay - 1)];
            break;
          case 5:
            nested(S.ShortDateFormat);
            break;
          default:
            nested(S.LongDateFormat);
            break;
        }
        break;
      case 'M':
        used = run < 4 ? run : 4;
        // One or two m's mean minutes when the last field was an hour. In "hh:mm mm" the colon
        // does not count as a field, so the first mm is minutes; that field then ends the state,
        // and the second mm is the month.
        if (afterHour && used <= 2) {
          Out += used == 1 ? std::to_string(P.Min) : TwoDigits(P.Min);
        } else {
          switch (used) {
            case 1:
              Out += std::to_string(P.Month);
              break;
            case 2:
              Out += TwoDigits(P.Month);
              break;
            case 3:
              Out += S.ShortMonthNames[static_cast<size_t>(P.Month - 1)];
              break;
            default:
              Out += S.LongMonthNames[static_cast<size_t>(P.Month - 1)];
              break;
          }
        }
        break;
      case 'Y':
        used = run < 4 ? run : 4;
        // Year 2004 gives "04" for one or two y's and "2004" for three or four.
        Out += used <= 2 ? TwoDigits(P.Year % 100) : Padded(P.Year, 4);
        break;
      case 'H': {
        used = run < 2 ? run : 2;
        int h = P.Hour;
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        if (twelve) h = h % 12 == 0 ? 12 : h % 12;
        Out += used == 1 ? std::to_string(h) : TwoDigits(h);
        break;
      }
      case 'N':
        used = run < 2 ? run : 2;
        Out += used == 1 ? std::to_string(P.Min) : TwoDigits(P.Min);
        break;
      case 'S':
        used = run < 2 ? run : 2;
        Out += used == 1 ? std::to_string(P.Sec) : TwoDigits(P.Sec);
        break;
      case 'Z':
        used = run < 3 ? run : 3;
        // Only zzz pads: 7 milliseconds are "007" with it and "7" with z or zz.
        Out += used == 3 ? Padded(P.MSec, 3) : std::to_string(P.MSec);
        break;
      case 'T':
        used = run < 2 ? run : 2;
        nested(used == 1 ? S.ShortTimeFormat : S.LongTimeFormat);
        break;
      case 'A':
        if (MatchesAt(F, i, "AM/PM")) {
          // The letters come from the format itself, so their case is kept: "am/pm" at 15:00
          // writes "pm". AMPM below takes the strings of the settings instead.
          Out.append(F.substr(P.Hour < 12 ? i : i + 3, 2));
          used = 5;
        } else if (MatchesAt(F, i, "A/P")) {
          Out += F[P.Hour < 12 ? i : i + 2];
          used = 3;
        } else if (MatchesAt(F, i, "AMPM")) {
          Out += P.Hour < 12 ? S.TimeAMString : S.TimePMString;
          used = 4;
        } else {
          Out += c;
          field = false;
        }
        break;
      case '/':
        Out += S.DateSeparator;
        field = false;
        break;
      case ':':
        Out += S.TimeSeparator;
        field = false;
        break;
      default:
        Out += c;
        // Copied byte by byte, so UTF-8 text passes through unchanged. As a literal it leaves the
        // hour state alone, which lets separators stand between hours and minutes.
        field = false;
        break;
    }
    if (field) afterHour = u == 'H';
    i += used;
  }
}

}  // namespace

// ---- Calendar

bool IsLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

int DaysInAMonth(int Year, int Month) {
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (Month < 1 || Month > 12 || Year < 1 || Year > 9999)
    throw EConvertError("DaysInAMonth: year " + std::to_string(Year) + ", month " + std::to_string(Month) +
                        " is not a valid month");
  return Days[Month - 1] + (Month == 2 && IsLeapYear(Year) ? 1 : 0);
}

int DaysInMonth(TDateTime DateTime) {
  const TParts p = Split(DateTime);
  return DaysInAMonth(p.Year, p.Month);
}

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date) {
  // On failure Date keeps its old value; the other Try functions here do the same.
  if (!ValidDate(Year, Month, Day)) return false;
  Date = static_cast<double>(DayNumber(Year, Month, Day));
  return true;
}

bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time) {
  // 24:00 and second 60 are rejected, so the result stays below one day.
  if (Hour < 0 || Hour >= HoursPerDay || Min < 0 || Min >= MinsPerHour || Sec < 0 || Sec >= SecsPerMin || MSec < 0 ||
      MSec >= MSecsPerSec)
    return false;
  Time = static_cast<double>(((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec) / MSecsPerDay;
  return true;
}

bool TryEncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec, TDateTime& Value) {
  TDateTime d = 0, t = 0;
  if (!TryEncodeDate(Year, Month, Day, d) || !TryEncodeTime(Hour, Min, Sec, MSec, t)) return false;
  // The parts go through a stamp because a plain d + t is wrong before day 0: 1899-12-29 06:00 has
  // d = -1 and t = 0.25, and must become -1.25 rather than -0.75.
  Value = FromStamp({static_cast<int64_t>(d), std::llround(t * MSecsPerDay)});
  return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
  TDateTime d = 0;
  if (!TryEncodeDate(Year, Month, Day, d))
    throw EConvertError("EncodeDate: year " + std::to_string(Year) + ", month " + std::to_string(Month) + ", day " +
                        std::to_string(Day) + " is not a valid date");
  return d;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
  TDateTime t = 0;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, t))
    throw EConvertError("EncodeTime: " + std::to_string(Hour) + ":" + std::to_string(Min) + ":" + std::to_string(Sec) +
                        "." + std::to_string(MSec) + " is not a valid time");
  return t;
}

TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec) {
  const TDateTime d = EncodeDate(Year, Month, Day);
  const TDateTime t = EncodeTime(Hour, Min, Sec, MSec);
  return FromStamp({static_cast<int64_t>(d), std::llround(t * MSecsPerDay)});
}

void DecodeDate(TDateTime Date, int& Year, int& Month, int& Day) {
  const TParts p = Split(Date);
  Year = p.Year;
  Month = p.Month;
  Day = p.Day;
}

void DecodeTime(TDateTime Time, int& Hour, int& Min, int& Sec, int& MSec) {
  const TParts p = Split(Time);
  Hour = p.Hour;
  Min = p.Min;
  Sec = p.Sec;
  MSec = p.MSec;
}

void DecodeDateTime(TDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Min, int& Sec, int& MSec) {
  const TParts p = Split(Value);
  Year = p.Year;
  Month = p.Month;
  Day = p.Day;
  Hour = p.Hour;
  Min = p.Min;
  Sec = p.Sec;
  MSec = p.MSec;
}

int DayOfWeek(TDateTime DateTime) { return Split(DateTime).WeekDay; }
int YearOf(TDateTime DateTime) { return Split(DateTime).Year; }
int MonthOf(TDateTime DateTime) { return Split(DateTime).Month; }
int DayOf(TDateTime DateTime) { return Split(DateTime).Day; }

// Uses the rounded stamp rather than cutting off the fraction, so a value within half a
// millisecond of the next midnight belongs to the next day, in agreement with TimeOf.
TDateTime DateOf(TDateTime DateTime) { return FromStamp({ToStamp(DateTime).Day, 0}); }
TDateTime TimeOf(TDateTime DateTime) { return static_cast<double>(ToStamp(DateTime).MSec) / MSecsPerDay; }

// Maps a value to a number that grows steadily with time, which TDateTime does not do before day
// 0: -1.25, day -1 at 06:00, becomes -0.75. Values from 0 up, NaN and infinities come back
// unchanged, without a range check.
double DateTimeToTimeLine(TDateTime DateTime) noexcept {
  if (!(DateTime < 0) || !std::isfinite(DateTime)) return DateTime;
  const double day = std::trunc(DateTime);
  return day + (day - DateTime);
}

TDateTime TimeLineToDateTime(double Line) noexcept {
  if (!(Line < 0) || !std::isfinite(Line)) return Line;
  // The floor finds the day again: -0.75 lies in day -1 with 0.25 elapsed, which gives -1.25.
  const double day = std::floor(Line);
  return day - (Line - day);
}

// ---- Arithmetic

TDateTime IncMonth(TDateTime DateTime, int64_t NumberOfMonths) {
  const TStamp s = ToStamp(DateTime);
  // Limits the count before the addition below, which therefore cannot overflow.
  if (NumberOfMonths > 12 * 10000 || NumberOfMonths < -12 * 10000) RaiseOutOfRange();
  int y = 0, m = 0, d = 0;
  CivilFromDays(s.Day - UnixEpochDay, y, m, d);
  // Months are numbered continuously from year 0 so that the year carries by itself: January 2004
  // less one month is 24047, which is year 2003 and remainder 11, December.
  const int64_t total = int64_t{y} * 12 + (m - 1) + NumberOfMonths;
  const int64_t ny = FloorDiv(total, 12);
  if (ny < 1 || ny > 9999) RaiseOutOfRange();
  const int nm = static_cast<int>(FloorMod(total, 12)) + 1;
  const int dim = DaysInAMonth(static_cast<int>(ny), nm);
  // A day the target month lacks becomes its last day, and the time is kept: 2004-01-31 plus one
  // month is 2004-02-29. Going back one month then gives 2004-01-29, so the step is not always
  // reversible.
  return FromStamp({DayNumber(static_cast<int>(ny), nm, d < dim ? d : dim), s.MSec});
}

TDateTime IncYear(TDateTime DateTime, int64_t NumberOfYears) {
  if (NumberOfYears > 10000 || NumberOfYears < -10000) RaiseOutOfRange();
  // A leap day moved to a common year becomes 28 February through the clamping in IncMonth.
  return IncMonth(DateTime, NumberOfYears * 12);
}

TDateTime IncWeek(TDateTime DateTime, int64_t NumberOfWeeks) {
  return AddLinear(DateTime, NumberOfWeeks, int64_t{MSecsPerDay} * 7);
}
TDateTime IncDay(TDateTime DateTime, int64_t NumberOfDays) { return AddLinear(DateTime, NumberOfDays, MSecsPerDay); }
TDateTime IncHour(TDateTime DateTime, int64_t NumberOfHours) { return AddLinear(DateTime, NumberOfHours, 3600000); }
TDateTime IncMinute(TDateTime DateTime, int64_t NumberOfMinutes) { return AddLinear(DateTime, NumberOfMinutes, 60000); }
TDateTime IncSecond(TDateTime DateTime, int64_t NumberOfSeconds) { return AddLinear(DateTime, NumberOfSeconds, 1000); }
TDateTime IncMilliSecond(TDateTime DateTime, int64_t NumberOfMilliSeconds) {
  return AddLinear(DateTime, NumberOfMilliSeconds, 1);
}

// ---- Period boundaries

TDateTime StartOfTheDay(TDateTime DateTime) { return FromStamp({ToStamp(DateTime).Day, 0}); }
// The last moment of a period is its final millisecond, the finest step a stamp holds.
TDateTime EndOfTheDay(TDateTime DateTime) { return FromStamp({ToStamp(DateTime).Day, MSecsPerDay - 1}); }

TDateTime StartOfTheWeek(TDateTime DateTime) {
  const int64_t day = ToStamp(DateTime).Day;
  // For Sunday, day 1, FloorMod(-1, 7) is 6, which leads back to Monday, day -5.
  return FromStamp({day - FloorMod(day - 2, 7), 0});  // day 2 (1900-01-01) was a Monday
}
TDateTime EndOfTheWeek(TDateTime DateTime) {
  const int64_t day = ToStamp(DateTime).Day;
  // The Sunday may fall past 9999-12-31, as in the last week of that year, and FromStamp then
  // raises.
  return FromStamp({day - FloorMod(day - 2, 7) + 6, MSecsPerDay - 1});
}

TDateTime StartOfTheMonth(TDateTime DateTime) {
  const TParts p = Split(DateTime);
  return FromStamp({DayNumber(p.Year, p.Month, 1), 0});
}
TDateTime EndOfTheMonth(TDateTime DateTime) {
  const TParts p = Split(DateTime);
  return FromStamp({DayNumber(p.Year, p.Month, DaysInAMonth(p.Year, p.Month)), MSecsPerDay - 1});
}

TDateTime StartOfTheYear(TDateTime DateTime) { return FromStamp({DayNumber(Split(DateTime).Year, 1, 1), 0}); }
TDateTime EndOfTheYear(TDateTime DateTime) {
  return FromStamp({DayNumber(Split(DateTime).Year, 12, 31), MSecsPerDay - 1});
}

// ---- Clock

TDateTime Now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&secs, &local);
  // std::tm has no fraction of a second, so the milliseconds are taken from the clock reading
  // itself.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const int64_t day = DayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  // A leap second, tm_sec 60, counts as 59, so that the time stays within the day.
  const int64_t msec =
      ((int64_t{local.tm_hour} * 60 + local.tm_min) * 60 + (local.tm_sec < 60 ? local.tm_sec : 59)) * 1000 +
      (ms < 0 ? 0 : ms);
  return FromStamp({day, msec});
}

// Date and Time each read the clock, so a pair of calls can straddle midnight; split one Now()
// when both parts must match.
TDateTime Date() { return DateOf(Now()); }
TDateTime Time() { return TimeOf(Now()); }

// ---- Formatting

std::string FormatDateTime(std::string_view Format, TDateTime DateTime) {
  return FormatDateTime(Format, DateTime, FormatSettings());
}

std::string FormatDateTime(std::string_view Format, TDateTime DateTime, const TFormatSettings& Settings) {
  const TParts p = Split(DateTime);
  std::string out;
  // An empty format acts as "c": the short date, then the long time unless it is midnight.
  AppendDateTime(out, Format.empty() ? std::string_view("c") : Format, p, Settings, 0);
  return out;
}

// In these wrappers ddddd stands for the short date format of the settings and tt for the long
// time format.
std::string DateToStr(TDateTime Date) { return FormatDateTime("ddddd", Date); }
std::string DateToStr(TDateTime Date, const TFormatSettings& Settings) {
  return FormatDateTime("ddddd", Date, Settings);
}
std::string TimeToStr(TDateTime Time) { return FormatDateTime("tt", Time); }
std::string TimeToStr(TDateTime Time, const TFormatSettings& Settings) { return FormatDateTime("tt", Time, Settings); }
std::string DateTimeToStr(TDateTime DateTime) { return FormatDateTime("c", DateTime); }
std::string DateTimeToStr(TDateTime DateTime, const TFormatSettings& Settings) {
  return FormatDateTime("c", DateTime, Settings);
}

}  // namespace qv
