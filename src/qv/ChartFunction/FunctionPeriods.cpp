/*
 * Walks a value collection from front to back and hands out one index range per call of Next. The
 * constructor turns the period size into FWidth and decides whether the settings cut periods at
 * all; Next then picks a walker by period kind. The walkers share FIndex, the first index not yet
 * handed out, and on the first call set up their own running state: FEnd for counts, FStart for
 * intervals and calendar units. Calendar kinds step on the continuous time line and convert to
 * date-times for the unit arithmetic.
 */
#include "qv/ChartFunction/FunctionPeriods.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qv/ChartPanel/ChartValues.h"
#include "qv/rtl/MathUtils.h"
#include "qv/rtl/SysUtils.h"
#include "qv/rtl/TypeInfo.h"

namespace qv {

namespace {

// Taken off every interval end, whatever unit x has, so that a value exactly on the boundary falls
// past Stop in PeriodEnd.
constexpr double OneMilliSecond = 1.0 / MSecsPerDay;

// Relies on the enumeration listing the calendar kinds without a gap from cfpSecond to cfpYear.
bool IsCalendar(TQVChartFunctionPeriod Period) noexcept { return Period >= cfpSecond && Period <= cfpYear; }

// NaN fails both comparisons and so counts as no date.
bool IsDate(double X) noexcept { return X >= MinDateTime && X <= MaxDateTime; }

}  // namespace

TQVFunctionPeriods::TQVFunctionPeriods(TQVChartFunctionPeriod Period, double PeriodValue, bool CenterTimePeriod,
                                       double AxisRange, const TQVChartValues* Values, bool Rolling)
    : FValues(Values), FPeriod(Period), FCenter(CenterTimePeriod) {
  FRolling = Rolling && (Period == cfpValueCount || Period == cfpXInterval);
  // Read once, for cfpValueFraction alone; the walkers ask the collection again on each call, so
  // they see values added later.
  const int32_t count = Values != nullptr ? Values->Count() : 0;
  switch (Period) {
    case cfpEachValue:
    case cfpAllValues:
      break;
    case cfpValueCount:
      FAccepted = PeriodValue >= 1;
      FWidth = PeriodValue;
      break;
    case cfpValueFraction:
      // 50 values at 0.1 give a width of 5; 8 values at 0.05 give 0.4, which is raised to 1.
      FAccepted = PeriodValue > 0;
      // A fraction smaller than one value still takes one value per period.
      FWidth = PeriodValue > 1 ? count : std::max(1.0, count * PeriodValue);
      break;
    case cfpXInterval:
      FAccepted = PeriodValue > 0;
      FWidth = PeriodValue;
      break;
    case cfpAxisFraction:
      FWidth = PeriodValue <= 1 ? AxisRange * PeriodValue : AxisRange;
      // An empty range (one value, or values all at one X) is one period; a range that is no number cuts none.
      if (PeriodValue > 0 && FWidth == 0) FWidth = Infinity;
      // A NaN or negative width fails the second test, so Next returns false from the start.
      FAccepted = PeriodValue > 0 && FWidth > 0;
      break;
    default:
      FAccepted = IsCalendar(Period);
      break;
  }
}

// The two fraction kinds are left out because the constructor fixes their width from the value
// count or the axis range.
bool TQVFunctionPeriods::Resumable(TQVChartFunctionPeriod Period) noexcept {
  return Period == cfpEachValue || Period == cfpValueCount || Period == cfpXInterval || Period == cfpAllValues ||
         IsCalendar(Period);
}

double TQVFunctionPeriods::X(int32_t Index) const {
  const double x = FValues->GetItem(Index)->GetValue(0);
  return IsCalendar(FPeriod) ? DateTimeToTimeLine(x) : x;
}

TDateTime TQVFunctionPeriods::Time(int32_t Index) const {
  return FValues->GetItem(Index)->GetAsDateTime(FValues->GetTimeDimension());
}

TDateTime TQVFunctionPeriods::IndexMidStamp(int32_t Low, int32_t High) const {
  // Dividing by 2.0 keeps the half: indexes 2 to 5 give 3.5.
  if (FValues->GetTimeDimension() < 0) return Low + (High - Low) / 2.0;
  TDateTime low = Time(Low);
  return low + (Time(High) - low) / 2;
}

int32_t TQVFunctionPeriods::PeriodEnd(int32_t Low, double Stop) const {
  const int32_t count = FValues->Count();
  int32_t index = Low;
  while (index < count && !(X(index) > Stop)) ++index;
  // When the value at Low already exceeds Stop, the loop ends at once and index - 1 lies below
  // Low. The maximum still gives the period that one value, so FIndex moves on and the walk cannot
  // stall.
  return std::max(Low, index - 1);
}

bool TQVFunctionPeriods::Next(TQVFunctionPeriod& Period) {
  if (!FAccepted || FValues == nullptr || FIndex >= FValues->Count()) return false;
  if (FRolling) return NextRolling(Period);
  switch (FPeriod) {
    case cfpEachValue:
      Period.IndexLow = Period.IndexHigh = FIndex;
      Period.TimeStamp = FValues->GetTimeDimension() < 0 ? FIndex : Time(FIndex);
      ++FIndex;
      return true;
    case cfpAllValues:
      Period.IndexLow = 0;
      Period.IndexHigh = FValues->Count() - 1;
      Period.TimeStamp = IndexMidStamp(0, Period.IndexHigh);
      // Placing the index at the count makes the next call return false.
      FIndex = FValues->Count();
      return true;
    case cfpValueCount:
    case cfpValueFraction:
      return NextByCount(Period);
    case cfpXInterval:
    case cfpAxisFraction:
      return NextByInterval(Period);
    default:
      return NextByCalendar(Period);
  }
}

// Keeps the running end unrounded so that fractions do not get lost. With a width of 2.5 over ten
// values FEnd runs 1.5, 4, 6.5, 9, which rounds to the ranges 0-2, 3-4, 5-6 and 7-9.
bool TQVFunctionPeriods::NextByCount(TQVFunctionPeriod& Period) {
  const int32_t last = FValues->Count() - 1;
  if (FFirst) {
    FEnd = FWidth - 1;
    FFirst = false;
  } else {
    // The running end moves on by whole periods until it reaches the first index of this one.
    while (FIndex > FEnd) FEnd += FWidth;
  }
  // Limited to the last index before the cast, which keeps a huge width inside the integer range.
  // FEnd itself stays unlimited, so a resumed walk keeps its rhythm.
  auto high = static_cast<int32_t>(Round(std::min(FEnd, static_cast<double>(last))));
  Period.IndexLow = FIndex;
  Period.IndexHigh = std::max(FIndex, high);
  Period.TimeStamp = IndexMidStamp(Period.IndexLow, Period.IndexHigh);
  FIndex = Period.IndexHigh + 1;
  return true;
}

bool TQVFunctionPeriods::NextRolling(TQVFunctionPeriod& Period) {
  const int32_t count = FValues->Count();
  if (FPeriod == cfpValueCount) {
    // The limit comes before the cast because a width beyond the integer range could not be
    // converted.
    const double rounded = Round(std::min(FWidth, static_cast<double>(std::numeric_limits<int32_t>::max())));
    const auto width = std::max<int32_t>(1, static_cast<int32_t>(rounded));
    if (FFirst) {
      // The first full window ends here: a width of 3 gives 0-2, then 1-3. If the data is still
      // too short, FIndex stays put and the window follows once enough values exist.
      FIndex = width - 1;
      FFirst = false;
    }
    if (FIndex >= count) return false;
    Period.IndexLow = FIndex - width + 1;
  } else {
    const double first = X(0);
    // The first value whose window lies within the data, then the window's first value.
    while (FIndex < count && !(X(FIndex) - FWidth >= first)) ++FIndex;
    if (FIndex >= count) return false;
    const double from = X(FIndex) - FWidth;
    // The search goes on from the last window's start instead of from index 0. For x = 0, 1, 2, 3
    // and a width of 2, the windows are 1-2 and 2-3, as a value exactly one width back is left
    // out.
    FLow = std::min(FLow, FIndex);
    while (FLow < FIndex && !(X(FLow) > from)) ++FLow;
    Period.IndexLow = FLow;
  }
  Period.IndexHigh = FIndex;
  Period.TimeStamp = FValues->GetTimeDimension() < 0 ? FIndex : Time(FIndex);
  ++FIndex;
  return true;
}

bool TQVFunctionPeriods::NextByInterval(TQVFunctionPeriod& Period) {
  double stop;
  if (FFirst) {
    FStart = X(0);
    stop = FStart + FWidth - OneMilliSecond;
    FFirst = false;
  } else {
    // Skip the periods without values: move to the period [start, start + width) holding x. Large gaps are
    // crossed in one step, then the start is corrected by single periods.
    double x = X(FIndex);
    // FStart already points at the period after the last one. The finite test keeps NaN and
    // infinities out of the division, which would spoil FStart for the rest of the walk.
    if (std::isfinite(x) && x >= FStart + FWidth) {
      // Stops one period short so that rounding cannot overshoot. With FStart 10, a width of 10
      // and x = 57, the quotient 4.7 gives 3 periods and a start of 40; the loop then adds one
      // more, to 50.
      double periods = std::floor((x - FStart) / FWidth) - 1;
      if (periods > 0) FStart += periods * FWidth;
      while (x >= FStart + FWidth && FStart + FWidth > FStart) FStart += FWidth;
    }
    // As on calendar boundaries, a value on the period's end begins the next period.
    stop = FStart + FWidth - OneMilliSecond;
  }
  Period.IndexLow = FIndex;
  Period.IndexHigh = PeriodEnd(FIndex, stop);
  if (FPeriod == cfpAxisFraction)
    Period.TimeStamp = IndexMidStamp(Period.IndexLow, Period.IndexHigh);
  else if (FCenter && FValues->GetTimeDimension() >= 0)
    Period.TimeStamp = IndexMidStamp(Period.IndexLow, Period.IndexHigh);
  else
    Period.TimeStamp = FStart;
  FStart += FWidth;
  FIndex = Period.IndexHigh + 1;
  return true;
}

bool TQVFunctionPeriods::NextByCalendar(TQVFunctionPeriod& Period) {
  double stop;
  if (FFirst) {
    double x = X(0);
    // FFirst is still set when this throws, so another call fails the same way. The message shows
    // the raw value, not its time line form.
    if (!IsDate(x))
      throw EQVChartException(EnumName(FPeriod) +
                              " periods need date-times in dimension 0 of the source values, but the first value "
                              "holds " +
                              FloatToStr(FValues->GetItem(0)->GetValue(0)));
    // Unlike an X interval, which starts at x(0) itself, the first unit is aligned downwards: 15
    // March with cfpMonth starts on 1 March.
    FStart = UnitStart(x);
    FFirst = false;
  } else {
    // The unit holding x: a value on a boundary (a date at midnight, the first of a month) belongs to the
    // unit that begins there, as in the first period.
    double x = X(FIndex);
    if (IsDate(x) && x >= UnitAdd(FStart, 1)) FStart = UnitStart(x);
  }
  // Past the last date UnitAdd gives infinity, and the period then takes all remaining values.
  stop = UnitAdd(FStart, 1) - OneMilliSecond;
  Period.IndexLow = FIndex;
  Period.IndexHigh = PeriodEnd(FIndex, stop);
  Period.TimeStamp = TimeLineToDateTime(FStart + (FCenter ? CentreOffset(FStart) : 0));
  FStart = UnitAdd(FStart, 1);
  FIndex = Period.IndexHigh + 1;
  return true;
}

double TQVFunctionPeriods::UnitStart(double X) const {
  return DateTimeToTimeLine(UnitStartDate(TimeLineToDateTime(X)));
}

// Cuts off the fields below the unit, so 14:35:20 with cfpHour becomes 14:00:00. Weeks cannot be
// cut that way and start from the weekday instead.
TDateTime TQVFunctionPeriods::UnitStartDate(TDateTime X) const {
  int year, month, day, hour, minute, second, msec;
  DecodeDateTime(X, year, month, day, hour, minute, second, msec);
  switch (FPeriod) {
    case cfpSecond:
      return EncodeDateTime(year, month, day, hour, minute, second, 0);
    case cfpMinute:
      return EncodeDateTime(year, month, day, hour, minute, 0, 0);
    case cfpHour:
      return EncodeDateTime(year, month, day, hour, 0, 0, 0);
    case cfpDay:
      return EncodeDate(year, month, day);
    case cfpWeek:
      return StartOfTheWeek(X);
    case cfpMonth:
      return EncodeDate(year, month, 1);
    default:
      return EncodeDate(year, 1, 1);
  }
}

double TQVFunctionPeriods::UnitAdd(double Start, int64_t Count) const {
  // An infinite start comes back unchanged, so it never reaches the date conversion.
  if (!IsDate(Start)) return Start;
  const double added = UnitAddDate(TimeLineToDateTime(Start), Count);
  return DateTimeToTimeLine(added);
}

// Steps by the calendar and not by a fixed length, so months of 28 to 31 days and leap years end
// where the next unit begins.
TDateTime TQVFunctionPeriods::UnitAddDate(TDateTime Start, int64_t Count) const {
  try {
    switch (FPeriod) {
      case cfpSecond:
        return IncSecond(Start, Count);
      case cfpMinute:
        return IncMinute(Start, Count);
      case cfpHour:
        return IncHour(Start, Count);
      case cfpDay:
        return IncDay(Start, Count);
      case cfpWeek:
        return IncWeek(Start, Count);
      case cfpMonth:
        return IncMonth(Start, Count);
      default:
        return IncYear(Start, Count);
    }
  } catch (const EConvertError&) {
    // Beyond the last (or before the first) date: the period reaches to the end of time.
    return Count > 0 ? Infinity : NegInfinity;
  }
}

double TQVFunctionPeriods::CentreOffset(double Start) const {
  switch (FPeriod) {
    case cfpSecond:
      return 500.0 / MSecsPerDay;
    case cfpMinute:
      return 30.0 / SecsPerDay;
    case cfpHour:
      return 30.0 / MinsPerDay;
    case cfpDay:
      return 0.5;
    case cfpWeek:
      return 3.5;
    case cfpMonth:
      // March has 31 days, so its offset is 15.5 and its stamp is noon on 16 March.
      return DaysInMonth(TimeLineToDateTime(Start)) / 2.0;
    default:
      // The same offset serves all years: the stamp is 2 July in ordinary years and 1 July in leap
      // years.
      return IncMonth(0, 6);
  }
}

}  // namespace qv
