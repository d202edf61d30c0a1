#pragma once
// The period walk of the chart functions: consecutive, never empty index ranges of a value collection.
//
// x(i) is dimension 0 of value i (X of two-dimensional values, the value itself of one-dimensional ones), T
// the collection's time dimension. A period's "index mid" stamp is lo + (hi - lo) / 2 without a time
// dimension, else the time of value lo plus half the time from value lo to value hi.
//
//   cfpEachValue      one period per value, stamped with its index (no time dimension) or its time
//   cfpValueCount     PeriodValue values per period (at least 1, fractions allowed: a period ends at the
//                     rounded running end, round half to even); index mid stamps
//   cfpValueFraction  Count x PeriodValue values per period (all values above 1; at least one per period)
//   cfpXInterval      periods of PeriodValue units of x, from x(0); stamped with the start of the period, or
//                     with the centre of the times of its values when CenterTimePeriod is set and there is a
//                     time dimension
//   cfpAxisFraction   as cfpXInterval with PeriodValue times the horizontal axis' range (the range itself
//                     for PeriodValue above 1; an empty range, of one value or values at one X, is one
//                     period); index mid stamps
//   cfpAllValues      one period; index mid stamp
//   cfpSecond..Year   calendar periods of x read as a date-time, from the start of the unit holding x(0)
//                     (weeks start on Monday); stamped with the start of the period, plus half the period
//                     with CenterTimePeriod (500 ms, 30 s, 30 min, 12 h, 3.5 days, half the days of the
//                     month, and for years the 182 days that six months from the zero date make)
//
// Interval boundaries: every X interval and every calendar period ends one millisecond before the next one
// begins, so a value on a boundary (a date at midnight) belongs to the period that begins there: its own day,
// week, month and year. Calendar periods read date-times on the continuous time line, so dates before
// 1899-12-30 (whose fraction counts forwards from midnight) group and stamp by their moments. A value beyond the end of
// the current period starts the period that holds it: periods without values make nothing, so every period is stamped
// with its own time. Values whose x is not a number (NaN, infinities, or for calendar periods no date) never move the
// walk to a later period, and values lying before the current period (unsorted x) are taken into it.
//
// Rolling windows (Rolling set; cfpValueCount and cfpXInterval only, other kinds walk as above): one period per
// value i, the window that ends at it, stamped with value i's time (its index without a time dimension):
//   cfpValueCount     the last PeriodValue values (rounded, at least 1), i - N + 1 .. i, from the first value
//                     that has N values up to it (i = N - 1)
//   cfpXInterval      the values j <= i with x(j) > x(i) - PeriodValue, from the first value whose window lies
//                     within the data (x(i) - PeriodValue >= x(0)); values whose x is not a number get none
//
// A walk is a small copyable state: copying it before a period and resuming the copy over a collection that
// grew at its end walks the same periods from there on (what incremental updates rely on).

#include <cstdint>

#include "qv/ChartBasics/ChartConsts.h"
#include "qv/rtl/DateUtils.h"

namespace qv {

class TQVChartValues;

struct TQVFunctionPeriod {
  int32_t IndexLow = 0;
  int32_t IndexHigh = 0;
  TDateTime TimeStamp = 0;
};

class TQVFunctionPeriods {
 public:
  // AxisRange is the horizontal axis' Maximum - Minimum (used by cfpAxisFraction only).
  TQVFunctionPeriods(TQVChartFunctionPeriod Period, double PeriodValue, bool CenterTimePeriod, double AxisRange,
                     const TQVChartValues* Values, bool Rolling = false);

  // False when these settings cut no periods (an unknown period kind, a period size the kind cannot use).
  bool Accepted() const noexcept { return FAccepted; }
  // The walk of this period kind does not depend on the number of values or on the axis: a copy taken
  // before a period can resume over more values.
  static bool Resumable(TQVChartFunctionPeriod Period) noexcept;

  // The next period over the collection's values as they are now; false when the walk is done. Raises
  // EQVChartException when calendar periods meet a first x that is no date.
  bool Next(TQVFunctionPeriod& Period);
  // Continues over Values (the same collection, grown at its end).
  void Rebind(const TQVChartValues* Values) noexcept { FValues = Values; }

 private:
  double X(int32_t Index) const;
  TDateTime Time(int32_t Index) const;
  TDateTime IndexMidStamp(int32_t Low, int32_t High) const;
  // The last index from Low on whose x does not exceed Stop (x that are NaN pass), never below Low.
  int32_t PeriodEnd(int32_t Low, double Stop) const;
  bool NextByCount(TQVFunctionPeriod& Period);
  bool NextByInterval(TQVFunctionPeriod& Period);
  bool NextByCalendar(TQVFunctionPeriod& Period);
  bool NextRolling(TQVFunctionPeriod& Period);
  // Calendar arithmetic on the continuous time line (DateTimeToTimeLine), on which X reads calendar values:
  // the start of the unit holding X, and Start moved by Count units (+/- infinity beyond the date range);
  // the Date forms work on date-times.
  double UnitStart(double X) const;
  double UnitAdd(double Start, int64_t Count) const;
  TDateTime UnitStartDate(TDateTime X) const;
  TDateTime UnitAddDate(TDateTime Start, int64_t Count) const;
  double CentreOffset(double Start) const;

  const TQVChartValues* FValues = nullptr;
  TQVChartFunctionPeriod FPeriod;
  bool FCenter = true;
  bool FAccepted = true;
  bool FFirst = true;
  int32_t FIndex = 0;  // the first index of the next period
  double FWidth = 0;   // values per period (counts), X units per period (intervals)
  double FEnd = 0;     // counts: the running end, not yet limited to the last index
  double FStart = 0;   // intervals and calendar (on the time line): the start of the current period
  bool FRolling = false;
  int32_t FLow = 0;  // rolling X windows: the first index of the last window
};

}  // namespace qv
