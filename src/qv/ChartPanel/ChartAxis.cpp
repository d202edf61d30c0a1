/*
 * Maps values to pixels and back along one direction of a plot, and settles the range, the zoom
 * window, the ticks and the label texts that go with it. UpdateAxisValues collects the range from
 * the bound series into FMinimum and FMaximum and keeps the window FZoomMinimum to FZoomMaximum
 * inside it. GetDisplayWindow hands out that window, widened where needed, to the mapping and to
 * GetTickValues alike, so ticks land where values are drawn. A mapping finds the pixel span,
 * computes as if values grew with the pixels, and leaves the direction to MirrorPixel. Property
 * changes lead to Changed, which informs the bound series, while changes in the series raise
 * FNeedAxisUpdate when an end is automatic. Title, labels and grid keep their visibility in step
 * with the axis options in both directions.
 */
#include "qv/ChartPanel/ChartAxis.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/QVObjects.h"
#include "qv/ChartPanel/ChartList.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/ChartPanel/ChartValues.h"
#include "qv/rtl/DateUtils.h"
#include "qv/rtl/Exceptions.h"
#include "qv/rtl/FormatPatterns.h"
#include "qv/rtl/MathUtils.h"
#include "qv/rtl/SysUtils.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/Properties.h"

namespace qv {

namespace {

// How often the tick spacing may double its step before it settles for the step it has.
constexpr int32_t MaxSpacingDoublings = 64;
// How many labels the spacing measures per step at most.
constexpr int32_t MaxMeasuredLabels = 1000;
// Nesting of split logarithmic types (the table names plain types for the halves; this only bounds a table
// that would not).
constexpr int32_t MaxSplitDepth = 4;

// Stands in for the plot when an axis has no panel or series to ask. At 100 by 100, the start and
// end positions in percent are pixels at the same time.
const TRectF DefaultMappingRect{0, 0, 100, 100};

TObject* MakeAxisGrid(TObject*) { return new TQVAxisGrid(nullptr); }
TObject* MakeAxis(TObject*) { return new TQVChartAxis(nullptr); }
TObject* MakeLocalAxis(TObject*) { return new TQVLocalChartAxis(nullptr); }

bool IsSplit(TQVLogarithmicType T) noexcept { return T == ltSplitA || T == ltSplitB; }

// log_Base(X) for the cycle boundaries, snapped to the nearest integer when it is one within rounding (so
// that 1000 gives exactly 3 in base 10).
double CycleExponent(double X, double Base) {
  // log(1000) / log(10) comes out a hair below 3 in doubles. Without the snap, the floor in
  // CalcLogCycles would put a minimum of 1000 into the cycle that begins at 100.
  const double e = std::log(X) / std::log(Base);
  const double r = std::round(e);
  return std::fabs(e - r) <= 1e-9 * std::max(1.0, std::fabs(r)) ? r : e;
}

}  // namespace

// ---- TQVAxisGrid

namespace {

// The major grid pen starts dashed and is published with that default, so forms store only a change of it.
class TGridPen : public TStrokeBrush {
  QV_CLASS(TGridPen)
 public:
  TGridPen() : TStrokeBrush(bkSolid, TAlphaColors::Black) { SetDash(sdaDash); }
  static void Published(TPropertyList& L) { L.Find("Dash")->Default(sdaDash); }
};

}  // namespace

QV_DEFINE_CLASS(TGridPen, TStrokeBrush, &MakeInstanceNoOwner<TGridPen>, &TGridPen::Published, 0)
QV_DEFINE_CLASS(TQVAxisGrid, TQVChartGraphic, &MakeAxisGrid, &TQVAxisGrid::Published, 0)

void TQVAxisGrid::Published(TPropertyList& L) {
  L.Add("MinorTickCount", &TQVAxisGrid::GetMinorTickCount, &TQVAxisGrid::SetMinorTickCount).Default(3);
  L.Add("DrawOptions", &TQVAxisGrid::GetDrawOptions, &TQVAxisGrid::SetDrawOptions).Default(DefaultAxisDrawGridOptions);
  L.AddObject("GridPen", &TQVAxisGrid::GetGridPen);
  L.AddObject("MinorGridPen", &TQVAxisGrid::GetMinorGridPen);
  L.AddObject("TicksPen", &TQVAxisGrid::GetTicksPen);
  L.Add("TickLength", &TQVAxisGrid::GetTickLength, &TQVAxisGrid::SetTickLength).Default(4);
  L.Add("MinorTickLength", &TQVAxisGrid::GetMinorTickLength, &TQVAxisGrid::SetMinorTickLength).Default(2);
  L.Add("InnerLength", &TQVAxisGrid::GetInnerLength, &TQVAxisGrid::SetInnerLength).Default(0);
  L.Add("Origin", &TQVAxisGrid::GetOrigin, &TQVAxisGrid::SetOrigin).Default(0.0);
  L.AddObject("OriginPen", &TQVAxisGrid::GetOriginPen);
}

TQVAxisGrid::TQVAxisGrid(TQVChartAxis* AOwner) : FAxis(AOwner) {
  FMinorGridPen = std::make_unique<TStrokeBrush>(bkSolid, 0x0000000B);
  FGridPen = std::make_unique<TGridPen>();
  FTicksPen = std::make_unique<TStrokeBrush>(bkSolid, 0xFF808080);
  FOriginPen = std::make_unique<TStrokeBrush>(bkSolid, TAlphaColors::Black);
  for (TStrokeBrush* pen : {FMinorGridPen.get(), FGridPen.get(), FTicksPen.get(), FOriginPen.get()})
    pen->SetOnChanged([this](TObject* S) { SenderChanged(S); });
}

// The callback goes first, so that nothing the pens report while they are destroyed reaches the
// axis.
TQVAxisGrid::~TQVAxisGrid() { FOnChange = nullptr; }

void TQVAxisGrid::SetInnerLength(int32_t Value) {
  // Negative lengths count as 0, and the limit is applied before the comparison: setting -5 on a
  // length of 0 is no change. The three setters that follow keep the same rule.
  Value = std::max(Value, 0);
  if (Value == FInnerLength) return;
  FInnerLength = Value;
  Changed();
}

void TQVAxisGrid::SetMinorTickCount(int32_t Value) {
  Value = std::max(Value, 0);
  if (Value == FMinorTickCount) return;
  FMinorTickCount = Value;
  Changed();
}

void TQVAxisGrid::SetTickLength(int32_t Value) {
  Value = std::max(Value, 0);
  if (Value == FTickLength) return;
  FTickLength = Value;
  Changed();
}

void TQVAxisGrid::SetMinorTickLength(int32_t Value) {
  Value = std::max(Value, 0);
  if (Value == FMinorTickLength) return;
  FMinorTickLength = Value;
  Changed();
}

void TQVAxisGrid::SetOrigin(double Value) {
  // NaN compares unequal to itself, so it would get past the change test each time and make the
  // origin impossible to place.
  if (std::isnan(Value) || Value == FOrigin) return;
  FOrigin = Value;
  Changed();
}

void TQVAxisGrid::SetDrawOptions(TAxisDrawGridOptions Value) {
  if (Value == FDrawOptions) return;
  FDrawOptions = Value;
  Changed();
}

void TQVAxisGrid::SetGridPen(const TStrokeBrush* Source) {
  // The source is copied into the grid's own pen, so the caller keeps its object. The pen's change
  // callback reports the copy, which is why there is no Changed here or in the three setters
  // below.
  if (Source != nullptr) FGridPen->Assign(Source);
}
void TQVAxisGrid::SetMinorGridPen(const TStrokeBrush* Source) {
  if (Source != nullptr) FMinorGridPen->Assign(Source);
}
void TQVAxisGrid::SetTicksPen(const TStrokeBrush* Source) {
  if (Source != nullptr) FTicksPen->Assign(Source);
}
void TQVAxisGrid::SetOriginPen(const TStrokeBrush* Source) {
  if (Source != nullptr) FOriginPen->Assign(Source);
}

bool TQVAxisGrid::IsOriginVisible() const {
  // Both comparisons are strict: an origin exactly on an end of the window is not drawn, nor is
  // one on a grid without an axis.
  return FDrawOptions.Contains(adgOrigin) && FAxis != nullptr && FAxis->GetZoomMinimum() < FOrigin &&
         FOrigin < FAxis->GetZoomMaximum();
}

bool TQVAxisGrid::ShouldDrawMajorTicks() const noexcept {
  // Either length is enough, so a tick may be drawn on one side of the axis line alone.
  return FVisible && (FTickLength > 0 || FInnerLength > 0) && FDrawOptions.Contains(adgTicks);
}

bool TQVAxisGrid::ShouldDrawMinorTicks() const noexcept {
  return FVisible && FMinorTickLength > 0 && FMinorTickCount > 0 && FDrawOptions.Contains(adgTicks);
}

void TQVAxisGrid::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source->InheritsFrom(TQVAxisGrid::StaticClass())) {
    const auto* s = static_cast<const TQVAxisGrid*>(Source);
    FMinorTickCount = s->FMinorTickCount;
    FDrawOptions = s->FDrawOptions;
    FInnerLength = s->FInnerLength;
    FTickLength = s->FTickLength;
    FMinorTickLength = s->FMinorTickLength;
    FMinorGridPen->Assign(s->FMinorGridPen.get());
    FGridPen->Assign(s->FGridPen.get());
    FTicksPen->Assign(s->FTicksPen.get());
  }
  TQVChartGraphic::Assign(Source);
}

void TQVAxisGrid::VisibleChanged() {
  TQVChartGraphic::VisibleChanged();
  if (FAxis == nullptr) return;
  TAxisOptions options = FAxis->GetOptions();
  if (FVisible)
    options.Include(aoGrid);
  else
    options.Exclude(aoGrid);
  // This does not loop. When the change began in SetOptions, the axis has already stored the new
  // set, finds it equal here and returns.
  FAxis->SetOptions(options);
}

// ---- log cycles and tick steps

TLogCycles CalcLogCycles(double Min, double Max, double Base) {
  // Written as negations so that NaN is refused along with zero and negative values, none of which
  // has a logarithm to work with.
  if (!(Min > 0) || !(Max > 0)) throw Exception("Illegal Value entered for log cycles!");
  // The fallback for whatever cannot be split at powers of the base: one cycle that covers Min to
  // Max in full.
  const TLogCycles single{{0, Min}, {1, Max}};
  if (!(Base > 1) || !std::isfinite(Base) || !std::isfinite(Min) || !std::isfinite(Max) || Max < Min) return single;
  const double a = std::floor(CycleExponent(Min, Base));
  // The ends are widened to whole powers. For 50 to 2000 in base 10, a is 1 and r is 10000, which
  // gives three cycles with the boundaries 10, 100, 1000 and 10000.
  const double r = std::round(std::pow(Base, std::ceil(CycleExponent(Max, Base))));
  // The top power is rounded to a whole number, so one below 1 can vanish: a maximum of 0.05 in
  // base 10 gives 0.1, rounded to 0, and the range is kept as a single cycle.
  if (!(r > 0) || !std::isfinite(r)) return single;
  const double b = std::round(CycleExponent(r, Base));
  const double n = b - a;
  // A range that begins and ends on the same power has no cycle to show, and the upper limit
  // bounds the vector allocated below.
  if (!(n >= 1) || n > MaxLogCycles) return single;
  const int32_t count = static_cast<int32_t>(n);
  TLogCycles cycles(static_cast<size_t>(count) + 1);
  for (int32_t i = 0; i <= count; ++i) {
    cycles[i].Value = r / std::pow(Base, count - i);
    cycles[i].Weight = 1;
  }
  if (count == 1) {
    // A single cycle may be cut at both ends, so its weight is the covered share: 20 to 50 within
    // 10 to 100 gives 30 / 90.
    cycles[1].Weight = (Max - Min) / (cycles[1].Value - cycles[0].Value);
  } else {
    // With several cycles, the outer ones are cut at one end each. For 50 to 2000 the last weighs
    // (2000 - 1000) / 9000, about 0.11, the first (100 - 50) / 90, about 0.56, and the middle one
    // 1.
    if (Max != cycles[count].Value)
      cycles[count].Weight = (Max - cycles[count - 1].Value) / (cycles[count].Value - cycles[count - 1].Value);
    if (Min != cycles[0].Value) cycles[1].Weight = (cycles[1].Value - Min) / (cycles[1].Value - cycles[0].Value);
  }
  // Entry 0 is just the lower boundary of the first cycle. Code that adds up weights therefore
  // starts at index 1.
  cycles[0].Weight = 0;
  return cycles;
}

namespace {

// Half the distance from Lo to Hi: finite for any two finite doubles, where the distance itself may not be
// (-1.7E308 to 1.7E308).
double HalfSpan(double Lo, double Hi) noexcept { return std::fabs(Hi / 2 - Lo / 2); }

// The smallest and largest finite numbers of the values in Dimension; Lo and Hi are left as they are when no
// value has a finite one (or Dimension stands for the index, whose range is always finite).
void FiniteExtremes(const TQVChartValues& Values, int32_t Dimension, double& Lo, double& Hi) {
  if (Dimension < 0 || Dimension >= Values.GetDimensionCount()) return;
  bool found = false;
  double lo = 0, hi = 0;
  for (int32_t i = 0; i < Values.Count(); ++i) {
    const double v = Values.GetItem(i)->GetValue(Dimension);
    if (!std::isfinite(v)) continue;
    lo = found ? std::min(lo, v) : v;
    hi = found ? std::max(hi, v) : v;
    found = true;
  }
  // Leaves non-finite extremes as they came in. The caller tests them again and drops the series
  // from the range.
  if (!found) return;
  Lo = lo;
  Hi = hi;
}

// The shortest exponent form that reads back as Value: 1E16, 1.0000000000000002E16, -2.5E-20.
std::string ShortestExponentText(double Value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::scientific);
  std::string text(buffer, result.ptr);
  const size_t e = text.find('e');
  if (e == std::string::npos) return text;
  std::string exponent = text.substr(e + 1);
  const bool negative = !exponent.empty() && exponent[0] == '-';
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) exponent.erase(0, 1);
  // Leading zeros of the exponent go, but one digit stays: 1e+16 becomes 1E16, 2.5e-06 becomes
  // 2.5E-6, and an exponent of 00 becomes 0.
  exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
  return text.substr(0, e) + "E" + (negative ? "-" : "") + exponent;
}

// Value in exponent form with the significant digits it carries (15, fewer for a subnormal, whose precision
// shrinks towards 0), trailing zeros dropped: 6.000000000000001E-6 as 6E-6, 4.99994433591342E-320 as 5E-320.
std::string RoundedExponentText(double Value) {
  // Counts the digits by the distance to the smallest subnormal: 5E-320 is about ten thousand
  // times that number, so four digits are kept. For ordinary small values the quotient overflows
  // to infinity and the clamp settles on 15.
  const double subnormalDigits = std::floor(std::log10(std::fabs(Value) / std::numeric_limits<double>::denorm_min()));
  const int digits = static_cast<int>(std::clamp(subnormalDigits, 1.0, 15.0));
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::scientific, digits - 1);
  std::string text(buffer, result.ptr);
  const size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  if (mantissa.find('.') != std::string::npos) {
    // 6.00000000000000 is cut back to "6." and then to "6"; the point has to go separately, as it
    // is not a zero.
    mantissa.erase(mantissa.find_last_not_of('0') + 1);
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  const std::string rounded = mantissa + text.substr(e);
  // from_chars reads the form to_chars wrote whatever the locale (strtod would stop at a '.' under a decimal
  // comma).
  double value = Value;
  // Reading the rounded text back gives the nearest double, whose shortest form carries no
  // leftover digits. If the reading fails, the unrounded value is used.
  std::from_chars(rounded.data(), rounded.data() + rounded.size(), value);
  return ShortestExponentText(value);
}

// The tick step rounded to the 15 digits a double carries, so that a step built by repeated multiplication
// (4.9999999999999991E307, 2.0000000000000003E-6) ticks at the round multiples it stands for.
double RoundedStep(double Step) {
  // Subnormal steps carry fewer than 15 digits, so rounding to 15 has nothing to repair there and
  // they pass unchanged.
  if (!(Step > 0) || !std::isfinite(Step) || Step < std::numeric_limits<double>::min()) return Step;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, Step, std::chars_format::scientific, 14);
  double rounded = Step;
  std::from_chars(buffer, result.ptr, rounded);
  return std::isfinite(rounded) && rounded > 0 ? rounded : Step;
}

}  // namespace

// Gives the next round step above X: 3 becomes 5, 12 becomes 25 and 70 becomes 100. A value on a
// limit moves on, so 2 gives 5 and 25 gives 50. Below 1 the value is scaled up first: 0.3 is
// treated as 3 and the resulting 5 is scaled back to 0.5. Zero, negative and non-finite input
// gives 0, which callers must take as no step.
double NewSpacing(double X) {
  if (!(X > 0) || !std::isfinite(X)) return 0;
  // x < 1: NewSpacing(10x) / 10; x >= 25: 10 x NewSpacing(x / 10); the loops keep the recursion's rounding.
  int32_t down = 0;
  while (X < 1) {
    X *= 10;
    ++down;
  }
  int32_t up = 0;
  double step = 0;
  for (;;) {
    if (X < 2) {
      step = 2;
    } else if (X < 5) {
      step = 5;
    } else if (X < 10) {
      step = 10;
    } else if (X < 25) {
      step = 25;
    } else {
      X /= 10;
      ++up;
      continue;
    }
    break;
  }
  for (int32_t i = 0; i < up; ++i) step *= 10;
  for (int32_t i = 0; i < down; ++i) step /= 10;
  return step;
}

// ---- TQVChartAxis

QV_DEFINE_CLASS(TQVChartAxis, TQVChartGraphicArea, &MakeAxis, &TQVChartAxis::Published, 0)

void TQVChartAxis::Published(TPropertyList& L) {
  using A = TQVChartAxis;
  L.Add("Format", &A::GetFormat, &A::SetFormat).Default("#,##0.###");
  L.Add("DateTimeFormat", &A::GetDateTimeFormat, &A::SetDateTimeFormat).Default("");
  L.AddObject("Grid", &A::GetGrid);
  L.AddObject("Labels", &A::GetLabels);
  L.Add("LabelIncrement", &A::GetLabelIncrement, &A::SetLabelIncrement).Default(0.0);
  L.Add("LabelStyle", &A::GetLabelStyle, &A::SetLabelStyle).Default(alsAuto);
  L.Add("LogBase", &A::GetLogBase, &A::SetLogBase).Default(10);
  L.Add("LogCycles", &A::GetLogCycles, &A::SetLogCycles).Default(false);
  L.Add("LogarithmicType", &A::GetLogarithmicType, &A::SetLogarithmicType).Default(ltNormal);
  L.Add("Maximum", &A::GetMaximum, &A::SetMaximum).Default(0.0);
  L.Add("Minimum", &A::GetMinimum, &A::SetMinimum).Default(0.0);
  L.Add("ZoomMaximum", &A::GetZoomMaximum, &A::SetZoomMaximum).Default(0.0);
  L.Add("ZoomMinimum", &A::GetZoomMinimum, &A::SetZoomMinimum).Default(0.0);
  L.Add("MinStepIncrement", &A::GetMinStepIncrement, &A::SetMinStepIncrement).Default(0.0);
  L.Add("Options", &A::GetOptions, &A::SetOptions).NoDefault();
  L.Add("StartPosition", &A::GetStartPosition, &A::SetStartPosition).Default(0);
  L.Add("EndPosition", &A::GetEndPosition, &A::SetEndPosition).Default(100);
  L.Add("InwardPosition", &A::GetInwardPosition, &A::SetInwardPosition).Default(0);
  L.Add("MinSeparationPct", &A::GetMinSeparationPct, &A::SetMinSeparationPct).Default(10);
  L.Add("SnapGrid", &A::GetSnapGrid, &A::SetSnapGrid).Default(true);
  L.AddObject("Title", &A::GetTitle);
  L.Add("TitleMargin", &A::GetTitleMargin, &A::SetTitleMargin).Default(3);
  L.Add("CalendarTicks", &A::GetCalendarTicks, &A::SetCalendarTicks).Default(false);
  L.Add("PaddedRange", &A::GetPaddedRange, &A::SetPaddedRange).Default(false);
  L.Add("LogDecades", &A::GetLogDecades, &A::SetLogDecades).Default(false);
  L.Add("LabelScale", &A::GetLabelScale, &A::SetLabelScale).Default(1.0);
  L.Add("LabelSuffix", &A::GetLabelSuffix, &A::SetLabelSuffix).Default("");
  L.AddObject("Brush", &A::GetBrush);
  L.AddObject("Pen", &A::GetPen);
}

TQVChartAxis::TQVChartAxis(TQVCustomChartPanel* AOwner) {
  FCharts = std::make_unique<TQVChartList>(nullptr);
  FTitle = std::make_unique<TQVChartLabel>();
  FLabels = std::make_unique<TQVChartLabelMetaData>();
  FGrid = std::make_unique<TQVAxisGrid>(this);
  FBrush->SetKind(bkNone);

  FCharts->SetOnNotify([this](TObject*, TQVCustomChart* Chart, TListNotification) { ChartListNotify(Chart); });
  FTitle->SetOnChange([this](TObject* S) { Changed(S); });
  FLabels->SetOnChange([this](TObject* S) { Changed(S); });
  FGrid->SetOnChange([this](TObject* S) { SenderChanged(S); });

  FOwner = AOwner;
  if (AOwner != nullptr) {
    for (TQVCustomChartLabel* label :
         {static_cast<TQVCustomChartLabel*>(FTitle.get()), static_cast<TQVCustomChartLabel*>(FLabels.get())}) {
      label->SetFont(AOwner->GetFont());
      label->GetFont()->SetBaseFont(AOwner->GetFont());
    }
  }
}

TQVChartAxis::~TQVChartAxis() {
  // The axis' own callback and the list's are cut before the series are released, so that letting
  // them go sets off no updates on an axis that is going away.
  FOnChange = nullptr;
  FCharts->SetOnNotify(nullptr);
  // The series bound here must not draw through (or later unbind from) a freed axis.
  const std::vector<TQVCustomChart*> bound(FCharts->begin(), FCharts->end());
  // Runs over a copy, because a series that lets go of the axis may take itself out of FCharts
  // while the loop is under way.
  for (TQVCustomChart* chart : bound) chart->AxisDestroyed(this);
  FTitle->SetOnChange(nullptr);
  FLabels->SetOnChange(nullptr);
  FGrid->SetOnChange(nullptr);
}

TPersistent* TQVChartAxis::GetOwner() const { return FOwner; }

// ---- setters

void TQVChartAxis::SetLogBase(int32_t Value) {
  if (Value == FLogBase) return;
  // No limit is set on the base here. CalcLogCycles answers a base of 1 or less with a single
  // cycle.
  FLogBase = Value;
  Changed();
}

void TQVChartAxis::SetFormat(const std::string& Value) {
  if (Value == FFormat) return;
  // The check stands before the assignment, so if it raises, the old format remains in force.
  CheckNumberPattern("Format", Value);
  FFormat = Value;
  Changed();
}

void TQVChartAxis::SetDateTimeFormat(const std::string& Value) {
  if (Value == FDateTimeFormat) return;
  CheckDateTimePattern("DateTimeFormat", Value);
  FDateTimeFormat = Value;
  Changed();
}

void TQVChartAxis::SetOptions(TAxisOptions Value) {
  if (Value == FOptions) return;
  // The set is stored before the parts are shown or hidden. Their callbacks then write back a flag
  // that already has the right value, and the grid's call of SetOptions ends at the comparison
  // above.
  FOptions = Value;
  FTitle->SetVisible(Value.Contains(aoTitle));
  FLabels->SetVisible(Value.Contains(aoLabels));
  FGrid->SetVisible(Value.Contains(aoGrid));
  MarkStaleIfAuto();
  Changed();
}

void TQVChartAxis::SetTitle(const TQVChartLabel* Source) {
  if (Source != nullptr) FTitle->Assign(Source);
}

void TQVChartAxis::SetLabels(const TQVChartLabelMetaData* Source) {
  if (Source != nullptr) FLabels->Assign(Source);
}

void TQVChartAxis::SetGrid(const TQVAxisGrid* Source) {
  if (Source != nullptr) FGrid->Assign(Source);
}

bool TQVChartAxis::IsLoading() const { return FOwner != nullptr && FOwner->ComponentState().Contains(csLoading); }

void TQVChartAxis::Loaded() {
  // While a form loads, the setters store the ends as they come, in whatever order. They are put
  // in order here, which std::clamp below also requires of its bounds.
  if (FMaximum < FMinimum) FMaximum = FMinimum;
  // Without a stored window the axis starts unzoomed, showing its whole range.
  if (!FZoomRead) {
    FZoomMinimum = FMinimum;
    FZoomMaximum = FMaximum;
  } else {
    // Ends computed from the series are known only at the next paint, which keeps the window inside them.
    if (!FOptions.Contains(aoAutoMinimum)) FZoomMinimum = std::clamp(FZoomMinimum, FMinimum, FMaximum);
    if (!FOptions.Contains(aoAutoMaximum)) FZoomMaximum = std::clamp(FZoomMaximum, FMinimum, FMaximum);
    if (FZoomMaximum < FZoomMinimum) FZoomMaximum = FZoomMinimum;
  }
  FZoomRead = false;
  UpdateZooming();
}

void TQVChartAxis::SetMinimum(double Value) {
  if (std::isnan(Value) || Value == FMinimum) return;
  if (IsLoading()) {
    // Just stored during loading: the maximum may not have been read yet, so comparing the two
    // ends could push one to a wrong value.
    FMinimum = Value;
    SetOptions(FOptions - aoAutoMinimum);
    return;
  }
  FMinimum = Value;
  // An end that passes the other takes it along. With 0 to 10, a minimum of 20 gives 20 to 20.
  // FMinimum is already stored at this point, so SetMaximum sees the ends in order and does not
  // call back.
  if (Value > FMaximum) SetMaximum(Value);
  // An unzoomed window follows the new minimum in either direction, whereas a zoomed one is moved
  // just when the new minimum would cut into it.
  if (FMinimum > FZoomMinimum || !FZooming) SetZoomMinimum(FMinimum);
  // A minimum set by hand is no longer automatic; otherwise the next UpdateAxisValues would
  // overwrite it.
  SetOptions(FOptions - aoAutoMinimum);
  Changed();
}

void TQVChartAxis::SetMaximum(double Value) {
  if (std::isnan(Value) || Value == FMaximum) return;
  if (IsLoading()) {
    FMaximum = Value;
    SetOptions(FOptions - aoAutoMaximum);
    return;
  }
  FMaximum = Value;
  if (Value < FMinimum) SetMinimum(Value);
  if (FMaximum < FZoomMaximum || !FZooming) SetZoomMaximum(FMaximum);
  SetOptions(FOptions - aoAutoMaximum);
  Changed();
}

void TQVChartAxis::SetZoomMaximum(double Value) {
  if (std::isnan(Value)) return;
  if (IsLoading()) {
    FZoomMaximum = Value;
    // Lets Loaded tell a window stored in the form from the initial one.
    FZoomRead = true;
    return;
  }
  if (Value == FZoomMaximum) {
    // The window may be the same while the range around it has moved, so whether the axis counts
    // as zoomed is decided again.
    UpdateZooming();
    return;
  }
  // The window stays in order: a maximum below the minimum takes the minimum down with it, as far as the
  // range allows, and the maximum never goes below what the minimum then is.
  FZoomMaximum = std::min(Value, FMaximum);
  // With range 0 to 100 and window 40 to 60, a maximum of 20 takes the minimum down to 20. A
  // maximum of -10 first stops the minimum at 0, and then the maximum is raised to 0 as well, so
  // the window stays in the range.
  if (FZoomMinimum > FZoomMaximum) {
    FZoomMinimum = std::max(FZoomMaximum, FMinimum);
    if (FZoomMinimum > FZoomMaximum) FZoomMaximum = FZoomMinimum;
  }
  UpdateZooming();
  Changed();
}

void TQVChartAxis::SetZoomMinimum(double Value) {
  if (std::isnan(Value)) return;
  if (IsLoading()) {
    FZoomMinimum = Value;
    FZoomRead = true;
    return;
  }
  if (Value == FZoomMinimum) {
    UpdateZooming();
    return;
  }
  // As for the maximum: a minimum above the maximum takes the maximum up with it, as far as the range allows.
  FZoomMinimum = std::max(Value, FMinimum);
  if (FZoomMinimum > FZoomMaximum) {
    // The mirror case: a minimum of 120 on window 40 to 60 in range 0 to 100 ends as 100 to 100.
    FZoomMaximum = std::min(FZoomMinimum, FMaximum);
    if (FZoomMinimum > FZoomMaximum) FZoomMinimum = FZoomMaximum;
  }
  UpdateZooming();
  Changed();
}

void TQVChartAxis::SetStartPosition(int32_t Value) {
  if (Value == FStartPosition) return;
  FStartPosition = Value;
  // Keeps the start from passing the end: a start of 60 on 0 to 50 gives 60 to 60. SetEndPosition
  // does the same the other way round.
  if (FEndPosition < Value) FEndPosition = Value;
  Changed();
}

void TQVChartAxis::SetEndPosition(int32_t Value) {
  if (Value == FEndPosition) return;
  FEndPosition = Value;
  if (Value < FStartPosition) FStartPosition = Value;
  Changed();
}

void TQVChartAxis::SetInwardPosition(int32_t Value) {
  if (Value == FInwardPosition) return;
  FInwardPosition = Value;
  Changed();
}

void TQVChartAxis::SetLocation(TQVChartAxisLocation Value) {
  if (Value == FLocation) return;
  FLocation = Value;
  // Moving the axis also chooses its dimension anew, so a caller that wants a different one has to
  // call SetDimension after SetLocation.
  FDimension = (Value == calLeft || Value == calRight) ? 1 : 0;
  Changed();
}

void TQVChartAxis::SetDimension(int32_t Value) {
  if (Value == FDimension) return;
  FDimension = Value;
  Changed();
}

void TQVChartAxis::SetMinSeparationPct(int32_t Value) {
  Value = std::max(Value, 0);
  if (Value == FMinSeparationPct) return;
  FMinSeparationPct = Value;
  Changed();
}

void TQVChartAxis::SetMinStepIncrement(double Value) {
  // NaN must be caught before the limit below, since std::max(NaN, 0.0) gives NaN back.
  if (std::isnan(Value)) return;
  Value = std::max(Value, 0.0);
  if (Value == FMinStepIncrement) return;
  FMinStepIncrement = Value;
  Changed();
}

void TQVChartAxis::SetLabelIncrement(double Value) {
  if (std::isnan(Value) || Value == FLabelIncrement) return;
  FLabelIncrement = Value;
  Changed();
}

void TQVChartAxis::SetLabelStyle(TAxisLabelStyle Value) {
  if (Value == FLabelStyle) return;
  FLabelStyle = Value;
  Changed();
}

void TQVChartAxis::SetTitleMargin(int32_t Value) {
  if (Value == FTitleMargin) return;
  FTitleMargin = Value;
  Changed();
}

void TQVChartAxis::SetSnapGrid(bool Value) {
  if (Value == FSnapGrid) return;
  FSnapGrid = Value;
  Changed();
}

void TQVChartAxis::SetLogarithmicType(TQVLogarithmicType Value) {
  if (Value == FLogarithmicType) return;
  FLogarithmicType = Value;
  Changed();
}

void TQVChartAxis::SetLogCycles(bool Value) {
  if (Value == FLogCycles) return;
  FLogCycles = Value;
  Changed();
}

void TQVChartAxis::UpdateZooming() {
  // Compared with a tolerance, so that ends which differ by rounding alone do not make the axis
  // count as zoomed.
  FZooming = !(SameValue(FZoomMaximum, FMaximum) && SameValue(FZoomMinimum, FMinimum));
}

void TQVChartAxis::MarkStaleIfAuto() {
  // With both ends fixed, the series cannot move the range, so there is nothing to recalculate.
  if (FOptions.Contains(aoAutoMinimum) || FOptions.Contains(aoAutoMaximum)) FNeedAxisUpdate = true;
}

// ---- notifications

void TQVChartAxis::Changed() {
  TQVChartGraphicArea::Changed();
  UpdateChartAxisInfo();
}

void TQVChartAxis::Changed(TObject* Sender) {
  // The flag is written straight into FOptions, not through SetOptions, which would set the
  // visibility again and report a second change.
  if (Sender == FTitle.get()) {
    if (FTitle->GetVisible())
      FOptions.Include(aoTitle);
    else
      FOptions.Exclude(aoTitle);
  } else if (Sender == FLabels.get()) {
    if (FLabels->GetVisible())
      FOptions.Include(aoLabels);
    else
      FOptions.Exclude(aoLabels);
  }
  Changed();
}

// These three just raise the flag. A long run of value changes thus costs one pass over the data,
// in UpdateAxisValues.
void TQVChartAxis::ChartListNotify(TQVCustomChart* /*Chart*/) { MarkStaleIfAuto(); }
void TQVChartAxis::ValueChanged(TQVCustomChart* /*Chart*/) { MarkStaleIfAuto(); }
void TQVChartAxis::VisibleChanged(TQVCustomChart* /*Chart*/) { MarkStaleIfAuto(); }

void TQVChartAxis::UpdateChartAxisInfo() {
  for (int32_t i = 0; i < FCharts->Count(); ++i) FCharts->GetItem(i)->UpdateAxisInfo(this);
}

void TQVChartAxis::UpdateAxisValues() {
  const bool autoMin = FOptions.Contains(aoAutoMinimum);
  const bool autoMax = FOptions.Contains(aoAutoMaximum);
  // An automatic end starts from 0 and stays there when no visible series supplies a finite value.
  if (autoMin) FMinimum = 0;
  if (autoMax) FMaximum = 0;

  struct TGroupEntry {
    int32_t Group;
    TQVGroupStyle Style;
    TQVCustomChart* Last;
  };
  std::vector<TGroupEntry> groups;
  bool haveMin = false, haveMax = false;
  // The extremes of series that pad outside the data (guides), kept apart from the others'.
  bool haveGuides = false;
  double guideLo = 0, guideHi = 0;
  FPixelMargin = 0;

  for (int32_t i = 0; i < FCharts->Count(); ++i) {
    TQVCustomChart* chart = FCharts->GetItem(i);
    if (!chart->GetVisible()) continue;
    // Grouping matters on the axis that shows the values of the group. On the other axis the
    // series lie side by side in the same range and need no offset.
    const bool valueAxis = chart->GetGroupDimension() == FDimension;
    if (valueAxis) {
      auto entry = std::find_if(groups.begin(), groups.end(),
                                [chart](const TGroupEntry& E) { return E.Group == chart->GetGroup(); });
      if (entry != groups.end()) {
        if (entry->Style == gsStacked || entry->Style == gsStacked100) {
          // Stacks the series on the visible one before it in the list: maxima of 10, 5 and 8 with
          // a first offset of 0 give the offsets 10 and 15 and a top of 23. The result is written
          // into the series itself, and the group's style is that of its first visible member.
          chart->SetOptions(chart->GetOptions() + coOffsetVertical);
          chart->SetOffsetVertical(entry->Last->GetOffsetVertical() +
                                   entry->Last->GetValues()->GetAxisMaximum(FDimension));
        }
        if (entry->Style != gsNone) entry->Last = chart;
      } else {
        groups.push_back({chart->GetGroup(), chart->GetGroupStyle(), chart});
      }
    }
    const double offset =
        valueAxis && chart->GetOptions().Contains(coOffsetVertical) && chart->GetGroupStyle() != gsStacked100
            ? chart->GetOffsetVertical()
            : 0.0;
    // Tested after the stacking, so a series that ignores the axes still takes its place in the
    // group but adds nothing to the range.
    if (chart->GetAxesHints().Contains(ahIgnoreAxes)) continue;
    const float margin = chart->GetAxisPixelMargin(this);
    // The largest margin asked for wins. NaN fails the first comparison and infinity the second.
    if (margin > FPixelMargin && std::isfinite(margin)) FPixelMargin = margin;
    // Values that are not finite numbers are left out of the range: when an extreme is one, the finite
    // extremes are looked for among the values.
    const TQVChartValues* values = chart->GetValues();
    double lo = values->GetAxisMinimum(FDimension);
    double hi = values->GetAxisMaximum(FDimension);
    if (!std::isfinite(lo) || !std::isfinite(hi)) FiniteExtremes(*values, FDimension, lo, hi);
    lo += offset;
    hi += offset;
    if (chart->PadsOutsideData(this)) {
      if (std::isfinite(lo) && std::isfinite(hi)) {
        guideLo = haveGuides ? std::min(guideLo, lo) : lo;
        guideHi = haveGuides ? std::max(guideHi, hi) : hi;
        haveGuides = true;
      }
      continue;
    }
    // haveMin tells a first value from the starting 0. Without it, data from 5 to 9 would give a
    // minimum of 0.
    if (autoMin && std::isfinite(lo)) {
      FMinimum = haveMin ? std::min(FMinimum, lo) : lo;
      haveMin = true;
    }
    if (autoMax && std::isfinite(hi)) {
      FMaximum = haveMax ? std::max(FMaximum, hi) : hi;
      haveMax = true;
    }
  }

  if (haveGuides) {
    // Guides beyond the data (or alone) keep a tenth of the whole range between them and the frame; guides
    // inside the data leave it as it is.
    const double lo = haveMin ? std::min(FMinimum, guideLo) : guideLo;
    const double hi = haveMax ? std::max(FMaximum, guideHi) : guideHi;
    // Example: data from 0 to 100 and a guide at 120 span 120, so pad is 12; the maximum becomes
    // 132 and the minimum stays 0. A single guide with no data has no span and gets no padding.
    const double pad = hi > lo && std::isfinite(hi - lo) ? (hi - lo) / 10 : 0;
    if (autoMin) {
      FMinimum = !haveMin || guideLo < FMinimum ? guideLo - pad : FMinimum;
      haveMin = true;
    }
    if (autoMax) {
      FMaximum = !haveMax || guideHi > FMaximum ? guideHi + pad : FMaximum;
      haveMax = true;
    }
  }
  // Tells an empty range that real data gave, such as a single value, from one that was never
  // filled. ShowsEmptyWindowOpened treats the two differently.
  FRangeFromData = haveMin || haveMax;
  // An end is padded when it is automatic and data supplied it; ends set by hand stay exact.
  if (FPaddedRange) PadRange(autoMin && haveMin, autoMax && haveMax);
  if (!FZooming) {
    FZoomMinimum = FMinimum;
    FZoomMaximum = FMaximum;
  } else {
    // A zoomed window stays where it is and is merely cut to the new range, so incoming data does
    // not undo the user's zoom.
    FZoomMinimum = std::max(FZoomMinimum, FMinimum);
    FZoomMaximum = std::min(FZoomMaximum, FMaximum);
  }
  UpdateZooming();
  FNeedAxisUpdate = false;
  UpdateChartAxisInfo();
}

// ---- label style and text

TAxisLabelStyle TQVChartAxis::GetAxisLabelStyle() const {
  if (FLabelStyle != alsAuto) return FLabelStyle;
  TQVCustomChart* active = FCharts->GetActiveChart();
  // With nothing to take captions from, the automatic style falls back to numbers.
  if (active == nullptr || active->GetAxesHints().Contains(ahIgnoreAxes) || active->GetValues()->Count() == 0)
    return alsValues;
  return active->WantsCaptions(this) ? alsCaptions : alsValues;
}

bool TQVChartAxis::IsDateTime() const {
  if (FLabelStyle == alsDateTime) return true;
  TQVCustomChart* active = FCharts->GetActiveChart();
  // The dimension is checked before the cast to a byte below; 256 would otherwise turn into 0 and
  // be taken for the first dimension.
  if (active == nullptr || FDimension < 0 || FDimension > 7) return false;
  return active->GetValues()->GetDateTimeAxes().Contains(static_cast<uint8_t>(FDimension));
}

std::string TQVChartAxis::FormatValue(double Value) const {
  if (IsDateTime()) {
    // A number that is no date (NaN, far outside the calendar) is shown as a number.
    try {
      return FormatDateTime(FDateTimeFormat, Value);
    } catch (const Exception&) {
    }
  }
  if (FLabelScale == 1) return FormatLabelNumber(FFormat, Value) + FLabelSuffix;
  // With a scale of 1000, a value of 2500 is formatted as 2.5 and the suffix is appended. Texts
  // formatted as dates have returned above and get neither.
  return FormatLabelNumber(FFormat, Value / FLabelScale) + FLabelSuffix;
}

void TQVChartAxis::SetLabelScale(double Value) {
  // Falls back to 1 for zero, negative and non-finite scales, since FormatValue divides by the
  // scale.
  if (!(Value > 0) || !std::isfinite(Value)) Value = 1;
  if (Value == FLabelScale) return;
  FLabelScale = Value;
  Changed();
}

void TQVChartAxis::SetLabelSuffix(const std::string& Value) {
  if (Value == FLabelSuffix) return;
  FLabelSuffix = Value;
  Changed();
}

std::string FormatLabelNumber(const std::string& Format, double Value) {
  // An empty format means four decimals. The pattern's text is kept unless it misleads: 0.00004
  // under "#,##0.###" would read 0, so it is written as 4E-5.
  std::string text = Format.empty() ? qv::Format("%.4f", {Value}) : FormatFloat(Format, Value);
  // Infinity and NaN have no digits to count or round, so their text is returned as it is.
  if (!std::isfinite(Value)) return text;
  // More digits than a double carries (15) are noise or a wall of zeros: such labels are written in exponent
  // form, with as many digits as it takes to tell the value from its neighbours.
  if (std::count_if(text.begin(), text.end(), [](char C) { return C >= '0' && C <= '9'; }) > 15)
    return ShortestExponentText(Value);
  // A small value the decimals round to 0 would label every tick of its range alike.
  if (Value != 0 && text.find_first_of("123456789") == std::string::npos) return RoundedExponentText(Value);
  return text;
}

double TQVChartAxis::GetZoomAmount() const noexcept {
  const double zoomed = GetSizeZoomed();
  // A window without extent reports no zoom instead of dividing by zero.
  return zoomed == 0 ? 1.0 : GetSizeUnzoomed() / zoomed;
}

// ---- zoom and pan

void TQVChartAxis::Zoom(double Center, double ZoomAmount) {
  // An amount of 1 or less asks for the whole range; NaN ends here too, because the test is
  // negated.
  if (!(ZoomAmount > 1)) {
    Unzoom();
    return;
  }
  if (std::isfinite(Center)) {
    // Half the width of the new window: range 0 to 100 zoomed 4 times has 12.5, so a centre of 50
    // shows 37.5 to 62.5. Near an end the window is cut and not shifted: a centre of 5 shows 0 to
    // 17.5.
    const double h = static_cast<float>((FMaximum - FMinimum) / ZoomAmount / 2);
    FZoomMaximum = std::min(Center + h, FMaximum);
    // The maximum was written directly; the setter for the minimum then puts the two in order,
    // updates FZooming and reports the change.
    SetZoomMinimum(std::max(Center - h, FMinimum));
  }
  Changed();
}

void TQVChartAxis::Zoom(const TRectF& ChartRect) {
  const double a = IsVertical() ? ChartRect.Top : ChartRect.Left;
  const double b = IsVertical() ? ChartRect.Bottom : ChartRect.Right;
  if (!std::isnan(a) && !std::isnan(b)) {
    FZoomMaximum = std::max(a, b);
    SetZoomMinimum(std::min(a, b));
  }
  Changed();
}

void TQVChartAxis::ZoomPixelArea(const TRectF& ClientRect) {
  float s, e;
  GetPixelSpan(GetMappingRect(), s, e);
  // Without a pixel extent no pixel stands for a value of its own, so the window is left alone.
  if (!(e > s)) {
    Changed();
    return;
  }
  // Both ends are read before the window changes, because PixelToAxis works through the current
  // window.
  const double a = PixelToAxis(IsVertical() ? ClientRect.Top : ClientRect.Right, false);
  const double b = PixelToAxis(IsVertical() ? ClientRect.Bottom : ClientRect.Left, false);
  if (!std::isnan(a) && !std::isnan(b)) {
    // Which corner holds the larger value depends on the axis being vertical or inverted, so the
    // two are sorted here.
    FZoomMaximum = std::max(a, b);
    SetZoomMinimum(std::min(a, b));
  }
  Changed();
}

void TQVChartAxis::Unzoom() {
  FZoomMaximum = FMaximum;
  SetZoomMinimum(FMinimum);
  UpdateZooming();
  Changed();
}

void TQVChartAxis::Pan(double Amount) {
  if (std::isfinite(Amount)) {
    // The amount is cut so that the window stops at the end of the range: with range 0 to 100 and
    // window 60 to 90, a pan by 20 is reduced to 10.
    if (FZoomMinimum + Amount < FMinimum)
      Amount = FMinimum - FZoomMinimum;
    else if (FZoomMaximum + Amount > FMaximum)
      Amount = FMaximum - FZoomMaximum;
    const double oldMinimum = FZoomMinimum;
    SetZoomMinimum(oldMinimum + Amount);
    SetZoomMaximum(FZoomMaximum + Amount);
  }
  Changed();
}

void TQVChartAxis::Pan(int32_t Amount) {
  const TRectF r = FOwner != nullptr ? FOwner->GetChartRect() : DefaultMappingRect;
  Pan(UnboundPixelToAxis(Amount, r));
}

// ---- mapping

TRectF TQVChartAxis::GetMappingRect() const { return FOwner != nullptr ? FOwner->GetChartRect() : DefaultMappingRect; }

float TQVChartAxis::AxisToPixel(double Value) const { return AxisToPixel(Value, GetMappingRect()); }

double TQVChartAxis::PixelToAxis(float Value, bool IgnoreZoom) const {
  return PixelToAxis(Value, GetMappingRect(), IgnoreZoom);
}

void TQVChartAxis::GetPixelSpan(const TRectF& ChartRect, float& Start, float& End) const {
  const bool vertical = IsVertical();
  const double origin = vertical ? ChartRect.Top : ChartRect.Left;
  const double length = vertical ? QVRectHeight(ChartRect) : QVRectWidth(ChartRect);
  // Positions are percentages of the plot: a width of 200 that begins at pixel 10, with positions
  // 25 and 100, gives a span from 60 to 210.
  Start = static_cast<float>(origin + CanvasRound(FStartPosition / 100.0 * length));
  End = static_cast<float>(origin + CanvasRound(FEndPosition / 100.0 * length));
}

float TQVChartAxis::MirrorPixel(float Pixel, float Start, float End) const {
  // Vertical pixels grow downwards while values grow upwards, hence the first turn. An inverted
  // axis adds a turn, so on a vertical inverted one the two cancel out. The function is its own
  // inverse (on 0 to 100, 30 gives 70 and 70 gives 30), which lets both mapping directions use it.
  if (IsVertical()) Pixel = End - (Pixel - Start);
  if (FOptions.Contains(aoInverted)) Pixel = End - (Pixel - Start);
  return Pixel;
}

void TQVChartAxis::OpenEmptyWindow(double& Lo, double& Hi) noexcept {
  if (Lo != Hi || !std::isfinite(Lo)) return;
  const double v = Lo;
  // Opens a window around a single value so that it has a middle to sit in: 0 gives -1 to 1 and 50
  // gives 45 to 55. Near the largest double the ends stop at the finite limits.
  const double h = v == 0 ? 1.0 : std::fabs(v) / 10;
  Lo = std::isfinite(v - h) ? v - h : -std::numeric_limits<double>::max();
  Hi = std::isfinite(v + h) ? v + h : std::numeric_limits<double>::max();
}

// An automatic range that no series gave (an axis without values) stays empty: it has nothing to show.
bool TQVChartAxis::ShowsEmptyWindowOpened() const noexcept {
  return FRangeFromData || !(FOptions.Contains(aoAutoMinimum) || FOptions.Contains(aoAutoMaximum));
}

void TQVChartAxis::GetDisplayWindow(double& Lo, double& Hi) const noexcept {
  Lo = FZoomMinimum;
  Hi = FZoomMaximum;
  if (ShowsEmptyWindowOpened()) OpenEmptyWindow(Lo, Hi);
}

void TQVChartAxis::GetDisplayWindow(double& Lo, double& Hi, const TRectF& R) const noexcept {
  GetDisplayWindow(Lo, Hi);
  const bool autoMin = FOptions.Contains(aoAutoMinimum), autoMax = FOptions.Contains(aoAutoMaximum);
  // The margin applies to automatic ends of an unzoomed, linear window. A zoomed window has to
  // show the ends that were chosen for it.
  if (!(FPixelMargin > 0) || FZooming || FOptions.Contains(aoLogarithmic) || !(autoMin || autoMax)) return;
  const double span = Hi - Lo;
  if (!(span > 0) || !std::isfinite(span)) return;
  float s, e;
  GetPixelSpan(R, s, e);
  const double pixels = std::fabs(double(e) - s), ends = (autoMin ? 1 : 0) + (autoMax ? 1 : 0);
  // A plot too small for the margins keeps its window.
  if (!(pixels > 4 * ends * FPixelMargin)) return;
  // With a of the window added at an end, the extreme lies FPixelMargin pixels inside: a = m S / (L - n m).
  const double pad = FPixelMargin * span / (pixels - ends * FPixelMargin);
  // Example with both ends automatic, 0 to 100 on 110 pixels and a margin of 5: pad is 5 x 100 /
  // (110 - 10) = 5, so the window runs from -5 to 105. One unit is then one pixel, and the
  // extremes lie 5 pixels inside.
  if (autoMin && std::isfinite(Lo - pad)) Lo -= pad;
  if (autoMax && std::isfinite(Hi + pad)) Hi += pad;
}

float TQVChartAxis::AxisToPixel(double Value, const TRectF& ChartRect) const {
  float s, e;
  GetPixelSpan(ChartRect, s, e);
  double lo, hi;
  GetDisplayWindow(lo, hi, ChartRect);
  return MirrorPixel(RawPixel(Value, lo, hi, s, e), s, e);
}

double TQVChartAxis::PixelToAxis(float Value, const TRectF& ChartRect, bool IgnoreZoom) const {
  float s, e;
  GetPixelSpan(ChartRect, s, e);
  double lo, hi;
  if (IgnoreZoom) {
    // The full range is used as it stands, without the pixel margin that GetDisplayWindow would
    // add.
    lo = FMinimum;
    hi = FMaximum;
    if (ShowsEmptyWindowOpened()) OpenEmptyWindow(lo, hi);
  } else {
    GetDisplayWindow(lo, hi, ChartRect);
  }
  return RawValue(MirrorPixel(Value, s, e), lo, hi, s, e);
}

double TQVChartAxis::UnboundPixelToAxis(double Value, const TRectF& ChartRect) const {
  float s, e;
  GetPixelSpan(ChartRect, s, e);
  const double length = double(e) - s;
  if (length == 0 || !std::isfinite(length)) return 0;
  const double size = GetSizeZoomed();
  // Converts a distance and not a position: 50 of 200 pixels on a window of size 40 is 10. The
  // result is not limited to the window, and a negative distance stays negative.
  if (!FOptions.Contains(aoLogarithmic) || size == 0) return Value / length * size;
  if (MapsByDecades()) {
    // The distance from the window's bottom that the pixel distance covers, by the decade mapping.
    double lo = FZoomMinimum, hi = FZoomMaximum;
    DecadeWindow(lo, hi);
    return std::exp(std::log(lo) + Value / length * (std::log(hi) - std::log(lo))) - lo;
  }
  // The logarithmic inverse of the distance from the start, clamped to the window; the sign is kept so that a
  // pan works both ways.
  const double u = Value / length;
  const double x = std::pow(11.0, std::min(std::fabs(u), 1.0));
  // Half the length gives 11 to the power 0.5, about 3.32, so d is about 0.23 of the window and
  // not 0.5: the scale is stretched near its lower end.
  const double d = (x - 1) / 10 * size;
  return u < 0 ? -d : d;
}

bool TQVChartAxis::TryGetLogCycles(double Min, double Max, TLogCycles& Cycles) const {
  // Tested here because CalcLogCycles raises for ends that are not positive, while a mapping
  // should just go on without cycles.
  if (!(Min > 0) || !(Max > 0) || !std::isfinite(Min) || !std::isfinite(Max)) return false;
  Cycles = CalcLogCycles(Min, Max, FLogBase);
  if (Cycles.size() < 2) return false;
  double total = 0;
  for (size_t k = 1; k < Cycles.size(); ++k) total += Cycles[k].Weight;
  // The callers divide by this sum, so a total of zero or infinity has to rule the cycles out.
  return total > 0 && std::isfinite(total);
}

float TQVChartAxis::RawPixel(double Value, double Lo, double Hi, float Start, float End) const {
  if (MapsByDecades() && Lo != Hi) return DecadePixel(Value, Lo, Hi, Start, End);
  if (!FOptions.Contains(aoLogarithmic) || Lo == Hi) {
    double d = Value - Lo;
    // When Hi - Lo exceeds the largest double, the fraction is computed from halves, which stay
    // finite. In an empty window the plain distance remains, so a value equal to Lo lands on
    // Start.
    if (Hi != Lo) d = std::isfinite(Hi - Lo) ? d / (Hi - Lo) : (Value / 2 - Lo / 2) / (Hi / 2 - Lo / 2);
    return CanvasRound(Start + d * (double(End) - Start));
  }
  TLogCycles cycles;
  if (FLogCycles && TryGetLogCycles(Lo, Hi, cycles)) {
    const size_t n = cycles.size() - 1;
    double total = 0;
    for (size_t k = 1; k <= n; ++k) total += cycles[k].Weight;
    const double length = double(End) - Start;
    double pos = Start;
    for (size_t k = 1; k <= n; ++k) {
      // Each cycle gets its share of the length by weight: weights of 1 and 0.5 on 300 pixels give
      // 200 and 100.
      const double next = pos + cycles[k].Weight / total * length;
      // The last cycle also takes values above its upper boundary, so the loop always ends with a
      // result.
      if (Value <= cycles[k].Value || k == n) {
        // The outer cycles are cut at the window's ends. Their whole powers may lie outside it and
        // would shift the curve.
        const double lo = k == 1 ? Lo : cycles[k - 1].Value;
        const double hi = k == n ? Hi : cycles[k].Value;
        return LogRawPixel(FLogarithmicType, Value, lo, hi, CanvasRound(pos), CanvasRound(next), 0);
      }
      pos = next;
    }
  }
  return LogRawPixel(FLogarithmicType, Value, Lo, Hi, Start, End, 0);
}

double TQVChartAxis::RawValue(float Pixel, double Lo, double Hi, float Start, float End) const {
  if (MapsByDecades() && Lo != Hi) return DecadeValue(Pixel, Lo, Hi, Start, End);
  if (!FOptions.Contains(aoLogarithmic) || Lo == Hi) {
    // Pixels outside the span give the nearest end, whereas RawPixel lets values run past it. The
    // two tests also catch a span of no length before the division below.
    if (Pixel <= Start) return Lo;
    if (Pixel >= End) return Hi;
    const double u = (double(Pixel) - Start) / (double(End) - Start);
    // The second form blends the two ends without computing Hi - Lo, which may overflow.
    return std::isfinite(Hi - Lo) ? Lo + u * (Hi - Lo) : Lo * (1 - u) + Hi * u;
  }
  TLogCycles cycles;
  if (FLogCycles && TryGetLogCycles(Lo, Hi, cycles)) {
    const size_t n = cycles.size() - 1;
    double total = 0;
    for (size_t k = 1; k <= n; ++k) total += cycles[k].Weight;
    const double length = double(End) - Start;
    double pos = Start;
    for (size_t k = 1; k <= n; ++k) {
      const double next = pos + cycles[k].Weight / total * length;
      // Compared with the rounded boundary, as RawPixel draws up to that pixel; a pixel is thus
      // looked up in the cycle that covers it.
      if (CanvasRound(next) >= Pixel || k == n) {
        const double lo = k == 1 ? Lo : cycles[k - 1].Value;
        const double hi = k == n ? Hi : cycles[k].Value;
        return LogRawValue(FLogarithmicType, Pixel, lo, hi, CanvasRound(pos), CanvasRound(next), 0);
      }
      pos = next;
    }
  }
  return LogRawValue(FLogarithmicType, Pixel, Lo, Hi, Start, End, 0);
}

float TQVChartAxis::LogRawPixel(TQVLogarithmicType Type, double Value, double Lo, double Hi, float Start, float End,
                                int32_t Depth) const {
  if (IsSplit(Type)) {
    if (Depth < MaxSplitDepth) {
      const double m = Lo + (Hi - Lo) / 2;
      const float mid = CanvasRound(Start + (double(End) - Start) / 2);
      // A split type maps the two halves of the window by types of their own, which meet at the
      // middle value and the middle pixel. The value m itself belongs to the lower half.
      if (Value > m) return LogRawPixel(LogTypeParts[Type][1], Value, m, Hi, mid, End, Depth + 1);
      return LogRawPixel(LogTypeParts[Type][0], Value, Lo, m, Start, mid, Depth + 1);
    }
    Type = ltNormal;
  }
  // An empty window has no slope, and the division below needs a difference.
  if (Lo == Hi) return End;
  const bool reversed = Type == ltReversed;
  // The reversed curve is the normal one turned by half: the value is mirrored here and the
  // resulting pixel is mirrored back below, so that Lo still lands on Start.
  double v = reversed ? Hi - (Value - Lo) : Value;
  // Values below the window stop at its lower end; further down, the logarithm's argument would
  // fall to zero or less.
  if (v < Lo) v = Lo;
  // log_B(1 + 10u) / log_B(11) does not depend on the base B.
  const double t = std::log(1 + 10 * (v - Lo) / (Hi - Lo)) / std::log(11.0);
  // The middle of the window has t = log 6 / log 11, about 0.75, so the lower half of the values
  // takes three quarters of the pixels.
  float p = CanvasRound(Start + t * (double(End) - Start));
  if (reversed) p = End - (p - Start);
  return p;
}

double TQVChartAxis::LogRawValue(TQVLogarithmicType Type, float Pixel, double Lo, double Hi, float Start, float End,
                                 int32_t Depth) const {
  if (IsSplit(Type)) {
    if (Depth < MaxSplitDepth) {
      const double m = Lo + (Hi - Lo) / 2;
      const float mid = CanvasRound(Start + (double(End) - Start) / 2);
      // Splits at the same rounded pixel as LogRawPixel, so a pixel is read back by the half that
      // drew it.
      if (Pixel > mid) return LogRawValue(LogTypeParts[Type][1], Pixel, m, Hi, mid, End, Depth + 1);
      return LogRawValue(LogTypeParts[Type][0], Pixel, Lo, m, Start, mid, Depth + 1);
    }
    Type = ltNormal;
  }
  const bool reversed = Type == ltReversed;
  // The reverse of the steps in LogRawPixel: the pixel is mirrored first and the value is mirrored
  // back at the end.
  if (reversed) Pixel = End - (Pixel - Start);
  double r;
  if (Pixel <= Start) {
    r = Lo;
  } else if (Pixel >= End) {
    r = Hi;
  } else {
    const double u = (double(Pixel) - Start) / (double(End) - Start);
    // Undoes the logarithm: u of about 0.75 gives 11 to that power, about 6, and (6 - 1) / 10 is
    // the middle of the window again.
    r = Lo + (std::pow(11.0, u) - 1) / 10 * (Hi - Lo);
  }
  if (reversed) r = Hi - (r - Lo);
  return r;
}

// ---- ticks

double TQVChartAxis::GetLabelSpacing(TCanvas& Canvas, const TRectF& R, double Min, double Max) const {
  // An empty window has no span to divide; the logarithm below would also have nothing to work on.
  if (Min == Max) return 1;
  const bool vertical = IsVertical();
  const double start = vertical ? R.Top : R.Left;
  const double end = vertical ? R.Bottom : R.Right;
  TQVLabelMeasure measure;
  if (vertical)
    measure = [&Canvas](const std::string& S) { return Canvas.TextHeight(S); };
  else
    measure = [&Canvas](const std::string& S) { return Canvas.TextWidth(S); };
  const double minSep = (end - start) * FMinSeparationPct / 100.0;
  // Starts from a round step above a tenth of the window: 0 to 60 gives 6 and then 10. Half spans
  // and logarithms are used because the full span may exceed the largest double.
  double step = NewSpacing(std::pow(10.0, std::log10(HalfSpan(Min, Max)) + std::log10(2.0) - 1));
  // Measured at the upper end of the window, since on a logarithmic axis the same step covers
  // different numbers of pixels from place to place.
  const double pixStep = std::fabs(double(AxisToPixel(Max, R)) - AxisToPixel(Max - step, R));
  step = GetMajorGridSpacing(step, pixStep, end, start, minSep, measure);
  if (std::fabs(step) >= 1)
    step = std::max(std::trunc(step), FMinStepIncrement);
  else
    step = std::max(step, FMinStepIncrement);
  // A step that is not a finite number gives no ticks.
  return std::isfinite(step) ? step : 0.0;
}

double TQVChartAxis::GetMajorGridSpacing(double Step, double PixStep, double End, double Start, double MinSep,
                                         const TQVLabelMeasure& Measure) const {
  // An increment set by the user is taken as it is, without measuring a label.
  if (FLabelIncrement != 0) return FLabelIncrement;
  for (int32_t doubling = 0; doubling < MaxSpacingDoublings && std::isfinite(Step); ++doubling) {
    double room = End - PixStep;
    // Labels are tried from the top of the range downwards until the room is used up, and the
    // format decides how wide they are.
    double v = FMaximum - Step;
    bool tooNarrow = false;
    double width = 0;
    for (int32_t label = 0; label < MaxMeasuredLabels; ++label) {
      width = Measure(FormatValue(v));
      // One label that does not fit is enough to reject the step, so the rest need not be
      // measured.
      if (PixStep + MinSep < width) {
        tooNarrow = true;
        break;
      }
      v -= Step;
      room -= PixStep + MinSep;
      if (!(room > Start)) break;
    }
    if (!tooNarrow) return Step;
    Step *= 2;
    PixStep = width;
  }
  return Step;
}

int32_t TQVChartAxis::MaxTicksAlong(const TRectF& R) const {
  float s, e;
  GetPixelSpan(R, s, e);
  const double pixels = std::fabs(double(e) - s);
  if (!std::isfinite(pixels)) return 2;
  // Allows about one tick per pixel: 200 pixels give 201. The clamp stands before the cast so that
  // a huge span cannot overflow the integer.
  return static_cast<int32_t>(std::clamp(std::floor(pixels), 1.0, 1e7)) + 1;
}

double TQVChartAxis::LimitTickStep(double Step, double Lo, double Hi, int32_t MaxTicks) noexcept {
  if (!(Step > 0) || !std::isfinite(Step)) return 0;
  // Neighbouring doubles at the window's ends lie this far apart: a finer step repeats tick values.
  const double largest = std::max(std::fabs(Lo), std::fabs(Hi));
  if (std::isfinite(largest)) {
    const double above = std::nextafter(largest, HUGE_VAL) - largest;  // infinite above the largest double
    // Near 1E16 doubles lie 2 apart, so a step of 0.5 is raised to 2. With the finer step,
    // neighbouring ticks would come out as the same number.
    Step = std::max(Step, std::isfinite(above) ? above : largest - std::nextafter(largest, 0.0));
  }
  // The one place that bounds the tick count: a step giving too many ticks is widened by a whole, round
  // factor (2, 5, 10, 25, ...), so snapped ticks stay multiples of the original step.
  const double count = HalfSpan(Lo, Hi) / Step * 2;
  const double intervals = std::max(1, MaxTicks - 1);
  // Example: a window of 1000 with step 1 and 101 ticks allowed has 1000 intervals for 100.
  // NewSpacing(10) is 25, so the step becomes 25 and about 40 ticks remain.
  if (count > intervals) Step *= NewSpacing(count / intervals);
  return std::isfinite(Step) ? Step : 0.0;
}

double TQVChartAxis::LowerBySteps(double Start, double Step, double Hi) noexcept {
  if (!(Start > Hi) || !(Step > 0)) return Start;
  // Takes whole steps down until Hi is reached: from 100 by 7 with Hi at 80 it takes 3 steps to
  // 79. The small allowance keeps an exact hit: from 100 by 10 it stops at 80 and does not slip on
  // to 70.
  return Start - std::ceil((Start - Hi) / Step - 1e-9) * Step;
}

std::vector<double> TQVChartAxis::GetTickValues(TCanvas& Canvas, const TRectF& R) {
  std::vector<double> ticks;
  double lo, hi;
  GetDisplayWindow(lo, hi, R);
  // Calendar ticks are tried before decade ticks. A pass that returns true has filled the list,
  // and the regular spacing below is skipped.
  if (CalendarTickPass(Canvas, R, ticks)) return ticks;
  if (DecadeTickPass(Canvas, R, ticks)) return ticks;
  if (lo == hi || !std::isfinite(lo) || !std::isfinite(hi)) return ticks;

  double step;
  {
    // The labels' font is needed just for measuring; the guard puts the canvas back before
    // anything else is drawn.
    TCanvasStateGuard guard(Canvas);
    Canvas.SetFont(FLabels->GetFont());
    step = GetLabelSpacing(Canvas, R, lo, hi);
  }
  const int32_t maxTicks = MaxTicksAlong(R);
  step = LimitTickStep(RoundedStep(step), lo, hi, maxTicks);
  // Stored before the test for 0, so the grid does not keep the interval of an earlier pass when
  // there are no ticks.
  FGrid->SetMajorGridInterval(step);
  if (step == 0) return ticks;

  if (FSnapGrid) {
    // Snapped ticks are whole multiples k x step, each rounded once, so they do not drift from their
    // multiples as repeated subtraction would (0.2 rather than 0.20000000000000018). The step is at least
    // the spacing of the doubles at the window's ends, so k stays an exact integer of a double.
    double k = std::trunc(hi / step);
    FGrid->SetMajorGridStart(k * step);
    // trunc rounds towards zero, which for a negative window lies above its top: with hi = -30 and
    // step 25, k is -1 and gives -25. One step is taken off, so the first tick is -50.
    if (k * step > hi) k -= std::ceil((k * step - hi) / step - 1e-9);
    for (int32_t i = 0; i <= maxTicks + 1 && k * step > hi; ++i) k -= 1;
    // Ticks run from the top down: a window of 10 to 110 with step 25 starts at k = 4 and gives
    // 100, 75, 50 and 25. The size test bounds the loop whatever the rounding does.
    for (int32_t i = 0; static_cast<int32_t>(ticks.size()) < maxTicks; ++i) {
      const double v = (k - i) * step;
      if (v < lo || v > hi) break;
      ticks.push_back(v);
    }
    return ticks;
  }
  FGrid->SetMajorGridStart(hi);
  // Ticks that are not snapped count down from the range's maximum and not from the window's, so
  // they keep their values while the window is panned. With a maximum of 103, step 10 and hi = 88,
  // the first one is 83.
  double first = LowerBySteps(FMaximum, step, hi);
  for (int32_t i = 0; i <= maxTicks + 1 && first > hi; ++i) first -= step;
  for (int32_t i = 0; static_cast<int32_t>(ticks.size()) < maxTicks; ++i) {
    // Computed from the first tick each time, so that rounding errors do not add up along the
    // axis.
    const double v = first - i * step;
    if (v < lo || v > hi) break;
    ticks.push_back(v);
  }
  return ticks;
}

// ---- assignment

void TQVChartAxis::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source->InheritsFrom(TQVChartAxis::StaticClass())) {
    const auto* s = static_cast<const TQVChartAxis*>(Source);
    // Sub-objects first: their change callbacks write their visibility into the options, which are then
    // copied over.
    FTitle->Assign(s->FTitle.get());
    FLabels->Assign(s->FLabels.get());
    FGrid->Assign(s->FGrid.get());
    FMinSeparationPct = s->FMinSeparationPct;
    FTitleMargin = s->FTitleMargin;
    FMinStepIncrement = s->FMinStepIncrement;
    FLabelStyle = s->FLabelStyle;
    FLogBase = s->FLogBase;
    FLogCycles = s->FLogCycles;
    FFormat = s->FFormat;
    FDateTimeFormat = s->FDateTimeFormat;
    FOptions = s->FOptions;
    FMinimum = s->FMinimum;
    FMaximum = s->FMaximum;
    FZoomMinimum = s->FZoomMinimum;
    FZoomMaximum = s->FZoomMaximum;
    // Copied along with the range and the window, so the state matches the ends without a call of
    // UpdateZooming.
    FZooming = s->FZooming;
    FEndPosition = s->FEndPosition;
    FStartPosition = s->FStartPosition;
    FInwardPosition = s->FInwardPosition;
    FCalendarTicks = s->FCalendarTicks;
    FPaddedRange = s->FPaddedRange;
    FLogDecades = s->FLogDecades;
    FLabelScale = s->FLabelScale;
    FLabelSuffix = s->FLabelSuffix;
  }
  // The inherited part comes last, so whatever it announces finds the fields above already copied.
  TQVChartGraphicArea::Assign(Source);
}

// ---- TQVLocalChartAxis

QV_DEFINE_CLASS(TQVLocalChartAxis, TQVChartAxis, &MakeLocalAxis, nullptr, 0)

TQVLocalChartAxis::TQVLocalChartAxis(TQVCustomChart* AChart) : TQVChartAxis(nullptr), FChart(AChart) {
  // The base is built without a panel. IsLoading is therefore false for such an axis and its
  // setters take effect at once, even while a form is being read.
  if (AChart != nullptr) {
    FTitle->SetFont(AChart->GetFont());
    FLabels->SetFont(AChart->GetFont());
  }
}

// Maps over the series' own bounds instead of the panel's plot. AxisToPixel, PixelToAxis and
// ZoomPixelArea pick this up wherever they are called without a rectangle of the caller's.
TRectF TQVLocalChartAxis::GetMappingRect() const {
  return FChart != nullptr ? FChart->GetBoundsRect() : DefaultMappingRect;
}

}  // namespace qv
