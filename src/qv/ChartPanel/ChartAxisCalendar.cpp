// Calendar ticks of date-time axes, padded automatic ranges and tick labels kept inside the panel.
//
// Calendar steps are not all of one length (months and years vary), so the axis keeps the tick values of its
// last pass and the grid draws exactly those; the plain step walk of numeric axes is not used for them.

#include "qv/ChartPanel/ChartAxisCalendar.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/QVObjects.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/rtl/DateUtils.h"
#include "qv/rtl/Exceptions.h"
#include "qv/rtl/SysUtils.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Graphics.h"

namespace qv {

namespace {

constexpr double SecondsPerDay = 86400.0;
// The epoch day 1899-12-30 was a Saturday: Mondays are the days d with d mod 7 = 2.
constexpr double MondayOffsetDays = 2.0;
// Ticks one pass places at most; a window that would need more takes a longer step.
constexpr size_t MaxCalendarTicks = static_cast<size_t>(TQVChartAxis::MaxTickCount);

struct TLadderStep {
  TQVCalendarUnit Unit;
  int32_t Count;
};

constexpr std::array<TLadderStep, 29> Ladder{{
    {cuSecond, 1}, {cuSecond, 2}, {cuSecond, 5}, {cuSecond, 10}, {cuSecond, 15}, {cuSecond, 30},
    {cuMinute, 1}, {cuMinute, 2}, {cuMinute, 5}, {cuMinute, 10}, {cuMinute, 15}, {cuMinute, 30},
    {cuHour, 1},   {cuHour, 2},   {cuHour, 3},   {cuHour, 6},    {cuHour, 12},   {cuDay, 1},
    {cuDay, 2},    {cuWeek, 1},   {cuWeek, 2},   {cuMonth, 1},   {cuMonth, 2},   {cuMonth, 3},
    {cuMonth, 6},  {cuYear, 1},   {cuYear, 2},   {cuYear, 5},    {cuYear, 10},
}};
// A step is long enough when it is this many label extents long (a label's width between labels); when
// that leaves fewer than two ticks in the window, a step of MinimumFit extents will do.
constexpr float ComfortableFit = 2.0f;
constexpr float MinimumFit = 1.25f;

// The nominal length of a step in days (months and years at their average length).
double StepDays(TQVCalendarStep S) {
  switch (S.Unit) {
    case cuSecond:
      return S.Count / SecondsPerDay;
    case cuMinute:
      return S.Count * 60 / SecondsPerDay;
    case cuHour:
      return S.Count / 24.0;
    case cuDay:
      return S.Count;
    case cuWeek:
      return 7.0 * S.Count;
    case cuMonth:
      return 30.436875 * S.Count;
    case cuYear:
      return 365.2425 * S.Count;
  }
  return 1;
}

// Year steps beyond the ladder: 20, 25, 50, 100, 200, 250, 500, 1000, ... (1, 2, 2.5 and 5 times a power of
// ten).
int32_t NextYearCount(int32_t Count) {
  int32_t decade = 10;
  while (Count >= 10 * decade) decade *= 10;
  if (Count == decade) return 2 * decade;
  if (Count == 2 * decade) return decade / 2 * 5;
  if (Count * 2 == decade * 5) return 5 * decade;
  return 10 * decade;
}

bool SingleYear(double Lo, double Hi) {
  try {
    return YearOf(Lo) == YearOf(Hi);
  } catch (const Exception&) {
    return false;
  }
}

std::string FormatOf(TQVCalendarStep S, bool SingleYear) {
  switch (S.Unit) {
    case cuSecond:
      return "hh:nn:ss";
    case cuMinute:
    case cuHour:
      return "hh:nn";
    case cuDay:
    case cuWeek:
      return SingleYear ? "d mmm" : "yyyy-mm-dd";
    case cuMonth:
      return "mmm yyyy";
    case cuYear:
      return "yyyy";
  }
  return "yyyy-mm-dd";
}

// Values of a fixed-length step: multiples of Period seconds from the epoch plus Offset.
void FixedTicks(double Lo, double Hi, double PeriodSeconds, double OffsetSeconds, std::vector<double>& Out) {
  const double lo = Lo * SecondsPerDay - OffsetSeconds, hi = Hi * SecondsPerDay - OffsetSeconds;
  // A tick that misses the window's end by rounding only still counts as inside it.
  const double eps = 1e-6;
  double k = std::ceil(lo / PeriodSeconds - eps);
  for (; Out.size() <= MaxCalendarTicks; k += 1) {
    const double s = k * PeriodSeconds;
    if (s > hi + eps * PeriodSeconds) break;
    Out.push_back((s + OffsetSeconds) / SecondsPerDay);
  }
}

// Values of a month step: the first of every Count-th month counted from January of the year 0.
void MonthTicks(double Lo, double Hi, int64_t Months, std::vector<double>& Out) {
  int y = 0, m = 0, d = 0;
  DecodeDate(Lo, y, m, d);
  int64_t index = int64_t(y) * 12 + (m - 1);
  index = (index + Months - 1) / Months * Months;
  for (; Out.size() <= MaxCalendarTicks; index += Months) {
    const int year = static_cast<int>(index / 12), month = static_cast<int>(index % 12) + 1;
    TDateTime t = 0;
    if (!TryEncodeDate(year, month, 1, t) || t > Hi) break;
    if (t >= Lo) Out.push_back(t);
  }
}

bool InCalendar(double V) { return V >= MinDateTime && V <= MaxDateTime; }

bool Place(double Lo, double Hi, TQVCalendarStep S, std::vector<double>& Out) {
  Out.clear();
  switch (S.Unit) {
    case cuSecond:
      FixedTicks(Lo, Hi, S.Count, 0, Out);
      break;
    case cuMinute:
      FixedTicks(Lo, Hi, 60.0 * S.Count, 0, Out);
      break;
    case cuHour:
      FixedTicks(Lo, Hi, 3600.0 * S.Count, 0, Out);
      break;
    case cuDay:
      FixedTicks(Lo, Hi, SecondsPerDay * S.Count, 0, Out);
      break;
    case cuWeek:
      FixedTicks(Lo, Hi, 7 * SecondsPerDay * S.Count, MondayOffsetDays * SecondsPerDay, Out);
      break;
    case cuMonth:
      MonthTicks(Lo, Hi, S.Count, Out);
      break;
    case cuYear:
      MonthTicks(Lo, Hi, int64_t(12) * S.Count, Out);
      break;
  }
  return !Out.empty() && Out.size() <= MaxCalendarTicks;
}

// A representative label of a step: wide month names and two-digit days, so that real labels are no wider.
float SampleExtent(const TQVCalendarTicks& T, const TQVCalendarMeasure& Measure) {
  const TDateTime sample = EncodeDateTime(2000, 9, 28, 23, 58, 58, 0);
  float e = Measure(FormatDateTime(T.Format, sample));
  if (T.MidnightDates) e = std::max(e, Measure(FormatDateTime(T.MidnightFormat, sample)));
  return e;
}

// The smallest step of the ladder (and the year steps beyond it) whose labels keep Fit label extents apart.
bool FindTicks(double Lo, double Hi, double Length, const TQVCalendarMeasure& Measure, float Fit,
               TQVCalendarTicks& Result) {
  const double span = Hi - Lo;
  const bool singleYear = SingleYear(Lo, Hi);
  TQVCalendarTicks t;
  TQVCalendarStep step{Ladder[0].Unit, Ladder[0].Count};
  size_t rung = 0;
  for (int32_t tries = 0; tries < 64; ++tries) {
    const double pixels = StepDays(step) / span * Length;
    t.Step = step;
    t.Format = FormatOf(step, singleYear);
    // Sub-day steps show the date at midnight, when the window holds one.
    t.MidnightDates = step.Unit <= cuHour && std::ceil(Lo) <= Hi;
    t.MidnightFormat = singleYear ? "d mmm" : "yyyy-mm-dd";
    const bool countOk = span / StepDays(step) <= double(MaxCalendarTicks);
    if (countOk && pixels >= Fit * SampleExtent(t, Measure) && Place(Lo, Hi, step, t.Values)) {
      Result = std::move(t);
      return true;
    }
    if (rung + 1 < Ladder.size()) {
      ++rung;
      step = {Ladder[rung].Unit, Ladder[rung].Count};
    } else {
      step.Count = NextYearCount(step.Count);
      if (step.Count > 10000) break;
    }
  }
  return false;
}

}  // namespace

bool CalendarTicks(double Lo, double Hi, double Length, const TQVCalendarMeasure& Measure, TQVCalendarTicks& Result) {
  if (!(Hi > Lo) || !std::isfinite(Lo) || !std::isfinite(Hi) || !(Length > 0) || !std::isfinite(Length)) return false;
  if (!InCalendar(Lo) || !InCalendar(Hi) || (Hi - Lo) * SecondsPerDay < 1) return false;
  TQVCalendarTicks comfortable;
  if (!FindTicks(Lo, Hi, Length, Measure, ComfortableFit, comfortable)) return false;
  TQVCalendarTicks tight;
  if (comfortable.Values.size() < 2 && FindTicks(Lo, Hi, Length, Measure, MinimumFit, tight) &&
      tight.Values.size() > comfortable.Values.size()) {
    Result = std::move(tight);
  } else {
    Result = std::move(comfortable);
  }
  return true;
}

std::string CalendarLabel(const TQVCalendarTicks& Ticks, double V) {
  try {
    if (Ticks.MidnightDates && std::fabs(V - std::round(V)) * SecondsPerDay < 0.5)
      return FormatDateTime(Ticks.MidnightFormat, std::round(V));
    return FormatDateTime(Ticks.Format, V);
  } catch (const Exception&) {
    return {};
  }
}

// ---- the axis' part

void TQVChartAxis::SetCalendarTicks(bool Value) {
  if (Value == FCalendarTicks) return;
  FCalendarTicks = Value;
  Changed();
}

void TQVChartAxis::SetPaddedRange(bool Value) {
  if (Value == FPaddedRange) return;
  FPaddedRange = Value;
  MarkStaleIfAuto();
  Changed();
}

bool TQVChartAxis::CalendarTickPass(TCanvas& Canvas, const TRectF& R, std::vector<double>& Ticks) {
  FCalendarTickValues.clear();
  if (!FCalendarTicks || !IsDateTime() || FOptions.Contains(aoLogarithmic)) return false;
  const bool vertical = IsVertical();
  const double length = vertical ? R.Bottom - R.Top : R.Right - R.Left;
  TQVCalendarTicks ticks;
  {
    TCanvasStateGuard guard(Canvas);
    Canvas.SetFont(FLabels->GetFont());
    const TQVCalendarMeasure measure = [&Canvas, vertical](const std::string& S) {
      return vertical ? Canvas.TextHeight(S) : Canvas.TextWidth(S);
    };
    if (!CalendarTicks(FZoomMinimum, FZoomMaximum, std::fabs(length), measure, ticks)) return false;
  }
  FCalendarFormat = FDateTimeFormat.empty() ? ticks.Format : FDateTimeFormat;
  FCalendarMidnightDates = FDateTimeFormat.empty() && ticks.MidnightDates;
  FCalendarMidnightFormat = ticks.MidnightFormat;
  FCalendarTickValues.assign(ticks.Values.rbegin(), ticks.Values.rend());
  // The grid's step and start stand for the ticks' average spacing and the top tick.
  const double step = ticks.Values.size() > 1
                          ? (ticks.Values.back() - ticks.Values.front()) / double(ticks.Values.size() - 1)
                          : FZoomMaximum - FZoomMinimum;
  FGrid->SetMajorGridInterval(step);
  FGrid->SetMajorGridStart(FCalendarTickValues.front());
  Ticks = FCalendarTickValues;
  return true;
}

std::string TQVChartAxis::TickLabel(double Value) const {
  if (!FDecadeTickValues.empty()) {
    // Powers below the format's last digit would all read as 0: they are written in full.
    std::string text = FormatValue(Value);
    return Value != 0 && text == FormatValue(0) ? FloatToStr(Value) : text;
  }
  if (!UsesCalendarTicks()) return FormatValue(Value);
  TQVCalendarTicks t;
  t.Format = FCalendarFormat;
  t.MidnightDates = FCalendarMidnightDates;
  t.MidnightFormat = FCalendarMidnightFormat;
  return CalendarLabel(t, Value);
}

void TQVChartAxis::PadRange(bool AutoMin, bool AutoMax) {
  if (!AutoMin && !AutoMax) return;
  double lo = FMinimum, hi = FMaximum;
  if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo) return;
  const bool logarithmic = FOptions.Contains(aoLogarithmic);
  const bool dates = IsDateTime();

  if (lo == hi) {
    if (logarithmic && lo > 0) {
      lo /= 2, hi *= 2;
    } else if (dates) {
      lo -= 1, hi += 1;
    } else {
      const double d = lo == 0 ? 1.0 : std::fabs(lo) * 0.1;
      lo -= d, hi += d;
    }
  } else if (logarithmic && lo > 0) {
    const double f = std::pow(hi / lo, 0.04);
    lo /= f, hi *= f;
  } else {
    const double span = hi - lo;
    const double pad = span * (dates ? 0.02 : 0.04);
    double plo = lo - pad, phi = hi + pad;
    if (!dates) {
      // The next round step outwards, unless it is far from the data.
      const double step = NewSpacing(std::pow(10.0, std::log10(span) - 1));
      if (step > 0 && std::isfinite(step)) {
        const double rlo = std::floor(plo / step) * step, rhi = std::ceil(phi / step) * step;
        if (plo - rlo <= 0.06 * span) plo = rlo;
        if (rhi - phi <= 0.06 * span) phi = rhi;
      }
      if (lo > 0 && plo < 0) plo = 0;
      if (hi < 0 && phi > 0) phi = 0;
    }
    lo = plo, hi = phi;
  }
  if (AutoMin && std::isfinite(lo)) FMinimum = lo;
  if (AutoMax && std::isfinite(hi)) FMaximum = hi;
}

TPointF TQVChartAxis::LabelShiftInside(const TRectF& Box) const {
  if (FOwner == nullptr) return {0, 0};
  // During the panel's layout pass its chart rectangle is the content area left after margins, header,
  // footer and legend: labels stay inside it.
  const TRectF area = FOwner->GetChartRect();
  const auto shift = [](float Lo, float Hi, float AreaLo, float AreaHi) -> float {
    if (Hi - Lo > AreaHi - AreaLo) return 0;
    if (Lo < AreaLo) return AreaLo - Lo;
    if (Hi > AreaHi) return AreaHi - Hi;
    return 0;
  };
  if (IsVertical()) return {0, shift(Box.Top, Box.Bottom, area.Top, area.Bottom)};
  return {shift(Box.Left, Box.Right, area.Left, area.Right), 0};
}

// ---- the grid's part

void TQVAxisGrid::DrawCalendarGrid(TCanvas& Canvas, const TRectF& G) {
  if (FAxis == nullptr) return;
  const std::vector<double>& ticks = FAxis->GetCalendarTickValues();
  // One stretch per tick: its major line, and the minor ticks down to the next tick (the last one below the
  // window takes the spacing above it).
  for (size_t i = 0; i < ticks.size(); ++i) {
    TQVAxisGridSegment segment;
    segment.Rect = G;
    segment.Start = ticks[i];
    segment.Interval = i + 1 < ticks.size() ? ticks[i] - ticks[i + 1] : (i > 0 ? ticks[i - 1] - ticks[i] : 0);
    if (!(segment.Interval > 0)) segment.Interval = FAxis->GetZoomMaximum() - FAxis->GetZoomMinimum();
    segment.Minimum = ticks[i] - segment.Interval / 2;
    segment.Maximum = FAxis->GetZoomMaximum();
    segment.AxisLine = static_cast<float>(FAxisLine);
    DrawSegment(Canvas, G, segment);
  }
}

}  // namespace qv
