/*
 * Implements two donut series on top of the pie: one gives the whole series a common hole, the
 * other lets every value carry its own start angle, sweep and pair of radii. Those four numbers
 * live in the value's dimension array, so the setters, the collection's Add overloads and the
 * property list all work on the same storage. The setters keep the radii in order, except while a
 * form is loading, when Loaded settles them afterwards. For drawing, GetDegrees supplies the
 * angles and GetRadius turns the stored fractions into radii of the series.
 */
#include "qv/DonutCharts/DonutCharts.h"

#include <algorithm>
#include <cmath>

#include "qv/ChartPanel/ChartRegistry.h"
#include "qv/ui/Collection.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVDonutChart, TQVPieChart, (MakeInstance<TQVDonutChart, TComponent>), &TQVDonutChart::Published,
                ctDonut)
QV_DEFINE_CLASS(TQVDonutChartExValue, TQVPieChartValue, (MakeInstance<TQVDonutChartExValue, TCollection>),
                &TQVDonutChartExValue::Published, 0)
QV_DEFINE_CLASS(TQVDonutChartExValues, TQVPieChartValues, nullptr, nullptr,
                QV_CHART_VALUES_CREATOR(TQVDonutChartExValues))
QV_DEFINE_CLASS(TQVDonutChartEx, TQVDonutChart, (MakeInstance<TQVDonutChartEx, TComponent>), nullptr, ctDonutEx)

static const TChartRegistration DonutChartRegistration({TQVDonutChart::StaticClass(), TQVDonutChartEx::StaticClass()});

namespace {

constexpr int32_t SweepDim = 1, InnerDim = 2, OuterDim = 3;  // StartAngle is dimension 0
// IsInnerRadiusStored and IsOuterRadiusStored compare with the literals 0.8 and 1, so a change
// here needs the same change there; otherwise a skipped property would come back as a different
// radius.
constexpr double RingInner = 0.8, RingOuter = 1, RingStep = 0.2;

}  // namespace

// ---- TQVDonutChart

TQVDonutChart::TQVDonutChart(TComponent* AOwner) : TQVPieChart(AOwner) { SetInnerRadius(0.6f); }

void TQVDonutChart::Published(TPropertyList& List) {
  List.Add("InnerRadius", &TQVDonutChart::GetInnerRadius, &TQVDonutChart::SetInnerRadius).Default(0.0);
}

// ---- TQVDonutChartExValue

TQVDonutChartExValue::TQVDonutChartExValue(TCollection* Collection) : TQVPieChartValue(Collection) {
  if (Dimensions().Count() < 4) Dimensions().Resize(4);
  // Written straight into the array, so the limits the two radius setters impose on each other
  // play no part.
  Dimensions().Data()[InnerDim] = RingInner;
  Dimensions().Data()[OuterDim] = RingOuter;
}

// False for a value without a collection or chart, whose setters therefore apply their limits at
// once.
bool TQVDonutChartExValue::Loading() const noexcept {
  const TQVChartValues* values = GetCollection();
  const TQVCustomChart* chart = values != nullptr ? values->GetOwnerChart() : nullptr;
  return chart != nullptr && chart->ComponentState().Contains(csLoading);
}

void TQVDonutChartExValue::SetSweepAngle(double Value) {
  // NaN would pass through std::clamp unchanged, since its comparisons are all false.
  if (std::isnan(Value)) return;
  SetValue(SweepDim, std::clamp(Value, 0.0, 360.0));
}

void TQVDonutChartExValue::SetInnerRadius(double Value) {
  if (std::isnan(Value)) return;
  // With an outer radius of 0.5, a value of 0.7 becomes 0.5. To move a ring inwards set the inner
  // radius first, to move it outwards the outer one.
  if (!Loading()) Value = std::min(Value, GetOuterRadius());
  SetValue(InnerDim, std::max(Value, 0.0));
}

void TQVDonutChartExValue::SetOuterRadius(double Value) {
  if (std::isnan(Value)) return;
  // Without the exception for loading, an OuterRadius of 0.5 read before its InnerRadius of 0.3
  // would be raised to the initial 0.8.
  if (!Loading()) Value = std::max(Value, GetInnerRadius());
  SetValue(OuterDim, std::min(Value, 1.0));
}

void TQVDonutChartExValue::Loaded() {
  // Both are read before either is written, so 0.9 and 0.4 end up as the ring 0.4..0.9.
  const double inner = std::clamp(GetInnerRadius(), 0.0, 1.0), outer = std::clamp(GetOuterRadius(), 0.0, 1.0);
  SetValue(InnerDim, std::min(inner, outer));
  SetValue(OuterDim, std::max(inner, outer));
}

// End is not wrapped: a start of 300 with a sweep of 100 gives 400.
void TQVDonutChartExValue::GetDegrees(double& Start, double& End) const {
  Start = GetStartAngle();
  End = Start + GetSweepAngle();
}

void TQVDonutChartExValue::Published(TPropertyList& List) {
  using V = TQVDonutChartExValue;
  // SweepAngle is Value; writing both would say it twice.
  List.Add("Value", &V::GetDefValue, &V::SetDefValue).Stored(false);
  List.Add("StartAngle", &V::GetStartAngle, &V::SetStartAngle).Default(0.0);
  List.Add("SweepAngle", &V::GetSweepAngle, &V::SetSweepAngle).Default(0.0);
  List.Add("InnerRadius", &V::GetInnerRadius, &V::SetInnerRadius).Stored(&V::IsInnerRadiusStored);
  List.Add("OuterRadius", &V::GetOuterRadius, &V::SetOuterRadius).Stored(&V::IsOuterRadiusStored);
}

// ---- TQVDonutChartExValues

TQVDonutChartExValues::TQVDonutChartExValues(TPersistent* AOwner, TClass ValueClass)
    : TQVPieChartValues(AOwner, ValueClass) {
  SetDimensionCount(4);
  // A segment's size is its sweep: labels, legend lines and percentages show it.
  SetDefaultDimension(SweepDim);
}

TQVDonutChartExValue* TQVDonutChartExValues::Add() { return As<TQVDonutChartExValue>(TQVChartValues::Add()); }

TQVDonutChartExValue* TQVDonutChartExValues::Add(double SweepAngle, const std::string& Caption, TAlphaColor Color) {
  if (Count() == 0) return Add(0, SweepAngle, RingInner, RingOuter, Caption, Color);
  // The last value by index, wherever its angles lie.
  const TQVDonutChartExValue* previous = GetItem(Count() - 1);
  double after = previous->GetStartAngle() + previous->GetSweepAngle();
  // Start angles are stored unchecked, so the sum can be NaN or infinite; the next segment is then
  // placed from 0 degrees.
  if (!std::isfinite(after)) after = 0;
  // The end of the turn the previous segment ends in: a segment ending exactly at 360 degrees fills its turn.
  const double turnEnd = after > 0 ? std::ceil(after / 360) * 360 : 360;
  // A previous end of 400 gives a turn end of 720, so a sweep of 300 stays on the ring (700) and
  // one of 350 (750) moves inwards. After an end of exactly 360, any positive sweep moves inwards.
  if (after + SweepAngle > turnEnd)
    return Add(0, SweepAngle, std::max(previous->GetInnerRadius() - RingStep, 0.0),
               std::max(previous->GetOuterRadius() - RingStep, 0.0), Caption, Color);
  return Add(after, SweepAngle, previous->GetInnerRadius(), previous->GetOuterRadius(), Caption, Color);
}

TQVDonutChartExValue* TQVDonutChartExValues::Add(double StartAngle, double SweepAngle, double InnerRadius,
                                                 double OuterRadius, const std::string& Caption, TAlphaColor Color) {
  // The list order must match the dimension numbers 0..3.
  return As<TQVDonutChartExValue>(
      TQVChartValues::Add({StartAngle, SweepAngle, InnerRadius, OuterRadius}, Caption, Color));
}

TQVDonutChartExValue* TQVDonutChartExValues::Insert(int32_t Index) {
  return As<TQVDonutChartExValue>(TQVChartValues::Insert(Index));
}

TQVDonutChartExValue* TQVDonutChartExValues::FindItemID(int32_t ID) const {
  return As<TQVDonutChartExValue>(TQVChartValues::FindItemID(ID));
}

TQVDonutChartExValue* TQVDonutChartExValues::GetItem(int32_t Index) const {
  return As<TQVDonutChartExValue>(TQVChartValues::GetItem(Index));
}

// ---- TQVDonutChartEx

TQVDonutChartEx::TQVDonutChartEx(TComponent* AOwner) : TQVDonutChart(AOwner) { RecreateChartValues(); }

TQVDonutChartExValues* TQVDonutChartEx::GetValues() const { return As<TQVDonutChartExValues>(TQVChart::GetValues()); }

// Virtual calls made while a base constructor runs don't reach this override, which is why the
// constructor calls RecreateChartValues itself.
std::unique_ptr<TQVChartValues> TQVDonutChartEx::CreateChartValues() {
  return std::make_unique<TQVDonutChartExValues>(this, TQVDonutChartExValue::StaticClass());
}

void TQVDonutChartEx::GetRadius(const TQVChartValue* Value, double& InnerRadius, double& OuterRadius) const {
  const auto* ring = As<TQVDonutChartExValue>(Value);
  // With a series OuterRadius of 0.9, a ring of 0.6..0.8 becomes 0.54..0.72.
  InnerRadius = ring->GetInnerRadius() * GetOuterRadius();
  OuterRadius = ring->GetOuterRadius() * GetOuterRadius();
}

void TQVDonutChartEx::CreatePreviewValues() {
  FillPreviewValues([this] {
    static constexpr struct {
      const char* Caption;
      double Start, Sweep, Inner, Outer;
    } Segments[] = {
        {"Lorem", 0, 100, 0.8, 1},        {"ipsum", 100, 30, 0.6, 0.8},       {"dolor", 150, 70, 0, 0.6},
        {"sit", 200, 30, 0.6, 0.8},       {"consectetur", 290, 60, 0.1, 0.9}, {"amet", 230, 80, 0.2, 0.4},
        {"adipiscing", 10, 80, 0.4, 0.6},
    };
    TQVDonutChartExValues* values = GetValues();
    // Uses the overload with all four numbers, because the ring-by-ring placement could not
    // produce the gaps or the overlap of "amet" (230..310) with "consectetur" (290..350).
    for (const auto& s : Segments) values->Add(s.Start, s.Sweep, s.Inner, s.Outer, s.Caption);
  });
}

}  // namespace qv
