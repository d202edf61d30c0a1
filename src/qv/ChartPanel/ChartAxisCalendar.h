#pragma once
// Calendar ticks for date-time axes: which step (a count of seconds, minutes, hours, days, weeks, months or
// years) fits a window of a given length in pixels, the tick values on calendar boundaries, and the label
// format that fits the step. The axis uses this when its CalendarTicks setting is on; it is public so that
// applications and tests can ask for the ticks of a window without drawing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qv/rtl/TypeInfo.h"

namespace qv {

enum TQVCalendarUnit : uint8_t { cuSecond, cuMinute, cuHour, cuDay, cuWeek, cuMonth, cuYear };
QV_ENUM_NAMES(TQVCalendarUnit, "cuSecond", "cuMinute", "cuHour", "cuDay", "cuWeek", "cuMonth", "cuYear")

struct TQVCalendarStep {
  TQVCalendarUnit Unit = cuDay;
  int32_t Count = 1;
  bool operator==(const TQVCalendarStep&) const = default;
};

struct TQVCalendarTicks {
  TQVCalendarStep Step;
  // The tick values (TDateTime) inside the window, ascending.
  std::vector<double> Values;
  // The FormatDateTime format of the labels ("yyyy", "mmm yyyy", "d mmm", "yyyy-mm-dd", "hh:nn", "hh:nn:ss").
  std::string Format;
  // Sub-day steps: a tick at midnight is labelled with its date instead of "00:00", in MidnightFormat ("d mmm"
  // when the window lies in one year, else the ISO "yyyy-mm-dd").
  bool MidnightDates = false;
  std::string MidnightFormat = "yyyy-mm-dd";
};

// The extent of a label along the axis (its width on horizontal axes, its height on vertical ones).
using TQVCalendarMeasure = std::function<float(const std::string& Text)>;

// The ticks of the date-time window Lo..Hi spread over Length pixels: the smallest step of the ladder
// 1, 2, 5, 10, 15, 30 s; 1, 2, 5, 10, 15, 30 min; 1, 2, 3, 6, 12 h; 1, 2 days; 1, 2 weeks (Mondays); 1, 2, 3, 6
// months; 1, 2, 5, 10, 20, 25, 50, 100, ... years, at which one step is at least twice as long as a label
// (so that labels keep a label's width apart), or 1.25 times when that leaves fewer than two ticks. Ticks lie
// on multiples of the step counted from midnight, the epoch day, a Monday, January or the year 0. Labels
// show the day as "12 Mar" while the window lies in one year, else as the ISO date "2004-03-12". False (and Result
// untouched) when the window is empty, not finite, shorter than a second, outside 0001..9999, or Length is not
// positive.
bool CalendarTicks(double Lo, double Hi, double Length, const TQVCalendarMeasure& Measure, TQVCalendarTicks& Result);

// The label of a tick value V with the format and midnight rule of Ticks.
std::string CalendarLabel(const TQVCalendarTicks& Ticks, double V);

}  // namespace qv
