/*
 * Implements a series whose values are arrows from a start point to an end point, stored as four
 * dimensions per value. The collection widens its extents to take in both ends, and the series
 * maps them to pixels in ArrowEnds, which drawing and hit-testing share. The caption flag is kept
 * both in the arrow options and in the chart options, and the two setters keep them in step.
 */
#include "qv/Charts/ArrowCharts.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/Painters.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartRegistry.h"
#include "qv/SeriesPass/SeriesPass.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Collection.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVArrowChartValue, TQV2DChartValue, (MakeInstance<TQVArrowChartValue, TCollection>),
                &TQVArrowChartValue::Published, 0)
QV_DEFINE_CLASS(TQVArrowChartValues, TQV2DChartValues, nullptr, nullptr, QV_CHART_VALUES_CREATOR(TQVArrowChartValues))
QV_DEFINE_CLASS(TQVArrowChart, TQVChart, (MakeInstance<TQVArrowChart, TComponent>), &TQVArrowChart::Published, ctArrow)

static const TChartRegistration ArrowChartRegistration({TQVChart::StaticClass(), TQVArrowChart::StaticClass()});

// ---- values

TQVArrowChartValue::TQVArrowChartValue(TCollection* Collection) : TQV2DChartValue(Collection) {
  // A value without a collection has nothing to size it, so it makes its own room for start X,
  // start Y, end X and end Y.
  if (GetCollection() == nullptr) Dimensions().Resize(4);
}

void TQVArrowChartValue::Published(TPropertyList& List) {
  List.Add("EndX", &TQVArrowChartValue::GetEndX, &TQVArrowChartValue::SetEndX).Default(0.0);
  List.Add("EndY", &TQVArrowChartValue::GetEndY, &TQVArrowChartValue::SetEndY).Default(0.0);
}

TQVArrowChartValues::TQVArrowChartValues(TPersistent* AOwner, TClass ValueClass)
    : TQV2DChartValues(AOwner, ValueClass) {
  SetDimensionCount(4);
}

TQVArrowChartValue* TQVArrowChartValues::Add() { return As<TQVArrowChartValue>(TQVChartValues::Add()); }

TQVArrowChartValue* TQVArrowChartValues::Add(double Value, const std::string& Caption, TAlphaColor Color) {
  return As<TQVArrowChartValue>(TQV2DChartValues::Add(Value, Caption, Color));
}

TQVArrowChartValue* TQVArrowChartValues::Add(double X, double Y, const std::string& Caption, TAlphaColor Color) {
  return As<TQVArrowChartValue>(Add2D(X, Y, Caption, Color));
}

TQVArrowChartValue* TQVArrowChartValues::Add(double StartX, double StartY, double EndX, double EndY,
                                             const std::string& Caption, TAlphaColor Color) {
  // This order is the storage order: ArrowEnds reads the start from dimensions 0 and 1 and the end
  // from 2 and 3.
  return As<TQVArrowChartValue>(TQVChartValues::Add({StartX, StartY, EndX, EndY}, Caption, Color));
}

TQVArrowChartValue* TQVArrowChartValues::GetItem(int32_t Index) const {
  return As<TQVArrowChartValue>(TQVChartValues::GetItem(Index));
}

// For the start dimensions the matching end is taken into account too, so the head counts as well
// as the tail. Arrows may run backwards, as the preview's first one does from 55 to -20, so either
// end can be the largest. The end dimensions answer with their plain value.
double TQVArrowChartValues::GetValueDimMaximum(const TQVChartValue* Value, int32_t Index) const {
  if (Index == FXDim) return ExtentMaximum(Value, Index, FEndXDim, false);
  if (Index == FYDim) return ExtentMaximum(Value, Index, FEndYDim, false);
  return Value->GetValue(Index);
}

double TQVArrowChartValues::GetValueDimMinimum(const TQVChartValue* Value, int32_t Index) const {
  if (Index == FXDim) return ExtentMinimum(Value, Index, FEndXDim, false);
  if (Index == FYDim) return ExtentMinimum(Value, Index, FEndYDim, false);
  return Value->GetValue(Index);
}

void TQVArrowChartValues::SetMetaData(TValueMetaData Data, const TQVChartValue* Value, int32_t Index) const {
  // The base is kept from storing minimum and maximum, since it would not go through both ends;
  // StoreExtent does that part with the arrow's own extents.
  TQVChartValues::SetMetaData(Data - vmdMinimum - vmdMaximum, Value, Index);
  StoreExtent(Data, Index, GetValueDimMinimum(Value, Index), GetValueDimMaximum(Value, Index), MinValues(),
              MaxValues());
}

// ---- TQVArrowChart

TQVArrowChart::TQVArrowChart(TComponent* AOwner) : TQVChart(AOwner) {
  // coNoShadow makes the shadow lookup of the drawing pass return null, so a new arrow series has
  // no shadow until the option is removed.
  SetOptions(GetOptions() + coNoShadow + coZoomPen);
  GetPen()->SetJoin(sjRound);
  GetPen()->SetCap(scRound);
  // While the base constructor runs, this class's CreateChartValues is not yet in effect, so the
  // collection is built again here with arrow values.
  RecreateChartValues();
}

TQVArrowChartValues* TQVArrowChart::GetValues() const { return As<TQVArrowChartValues>(TQVChart::GetValues()); }

std::unique_ptr<TQVChartValues> TQVArrowChart::CreateChartValues() {
  return std::make_unique<TQVArrowChartValues>(this, TQVArrowChartValue::StaticClass());
}

void TQVArrowChart::CreatePreviewValues() {
  static constexpr struct {
    const char* Caption;
    double X, Y, EndX, EndY;
  } Samples[] = {
      {"Research", 55, 5, -20, -20},  {"Manufacturing", 10, 10, 20, 30}, {"Purchases", 15, 20, 20, 15},
      {"Marketing", 30, -10, 35, 20}, {"Development", 40, 40, 60, 20},   {"Testing", 50, 50, 70, 60},
  };
  FillPreviewValues([&] {
    TQVArrowChartValues* values = GetValues();
    for (const auto& s : Samples) values->Add(s.X, s.Y, s.EndX, s.EndY, s.Caption, 0);
  });
}

void TQVArrowChart::SetArrowOptions(TArrowOptions Value) {
  if (Value == FArrowOptions) return;
  FArrowOptions = Value;
  const TChartOptions options = GetOptions();
  // arwCaption and coValueLabels mean the same thing, so the chart options follow. The base setter
  // is called directly, as the arrow options are already up to date; if the chart options stay as
  // they are, Changed reports the new arrow options instead.
  const TChartOptions wanted = Value.Contains(arwCaption) ? options + coValueLabels : options - coValueLabels;
  if (wanted != options)
    TQVChart::SetOptions(wanted);
  else
    Changed();
}

void TQVArrowChart::SetOptions(TChartOptions Value) {
  if (Value == GetOptions()) return;
  // The arrow options are brought in line before the base setter runs, so anything it triggers
  // sees both sets agree.
  if (Value.Contains(coValueLabels))
    FArrowOptions.Include(arwCaption);
  else
    FArrowOptions.Exclude(arwCaption);
  TQVChart::SetOptions(Value);
}

void TQVArrowChart::SetArrowHeadSize(float Value) {
  // NaN compares unequal to everything, so the first test alone would let it through.
  if (Value == FArrowHeadSize || !std::isfinite(Value)) return;
  FArrowHeadSize = Value;
  Changed();
}

void TQVArrowChart::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source != this && Source->InheritsFrom(TQVArrowChart::StaticClass())) {
    auto* source = static_cast<const TQVArrowChart*>(Source);
    // Copied straight into the fields, without a Changed for each. A null or other kind of source
    // skips this and goes to the base alone.
    FArrowOptions = source->FArrowOptions;
    FArrowHeadSize = source->FArrowHeadSize;
  }
  TQVChart::Assign(Source);
}

bool TQVArrowChart::WantsCaptions(const TQVChartAxis* Axis) const {
  return TQVChart::GetValues()->GetSorted() && TQVChart::WantsCaptions(Axis);
}

// An arrow that starts outside the visible range can still reach into it, so a window of indices
// could lose it.
TWindowRule TQVArrowChart::GetWindowRule() const { return TWindowRule::All; }

// Enlarges the head while an axis is zooming. An axis contributes its full range divided by its
// zoom window: factors 3 and 4 combine to 5, so a head of 10 is drawn at 50. A missing axis, an
// empty window or a result that is not finite counts as 1.
float TQVArrowChart::GetDrawnHeadSize() const {
  const TQVChartAxis* h = GetHorizontalAxis();
  const TQVChartAxis* v = GetVerticalAxis();
  const bool zoomed = (h != nullptr && h->GetZooming()) || (v != nullptr && v->GetZooming());
  if (!zoomed) return FArrowHeadSize;
  auto factor = [](const TQVChartAxis* Axis) {
    if (Axis == nullptr) return 1.0;
    const double window = Axis->GetZoomMaximum() - Axis->GetZoomMinimum();
    const double f = window != 0 ? (Axis->GetMaximum() - Axis->GetMinimum()) / window : 1.0;
    return std::isfinite(f) ? std::fabs(f) : 1.0;
  };
  const double zh = factor(h), zv = factor(v);
  return CanvasRound(std::sqrt(zh * zh + zv * zv) * FArrowHeadSize);
}

void TQVArrowChart::SetCanvasResources(TCanvas& Canvas, const TQVChartValue* Value, bool FontFlag, bool PenFlag) {
  // Must come first, because the stroke colour set below is taken from the fill it prepares.
  TQVChart::SetCanvasResources(Canvas, Value, FontFlag, PenFlag);
  // Head and shaft in one colour.
  if (Value != nullptr) Canvas.Stroke()->SetColor(Canvas.Fill()->GetColor());
}

void TQVArrowChart::ArrowEnds(const TSeriesLayer& Layer, int32_t Index, TPointD& Start, TPointD& End) const {
  const TQVChartValue* value = TQVChart::GetValues()->GetItem(Index);
  const double v = GetAdjOffsetVertical();
  const double scale = value->GetScale();
  // The value's scale is applied to the rectangle and not to the arrow's length, so both ends move
  // together.
  const TAxesMapping grown =
      scale == 1 ? Layer.Mapping : TAxesMapping(GetHorizontalAxis(), GetVerticalAxis(), ScaledRect(Layer.Rect, scale));
  Start = grown.ToPixel(value->GetValue(0), value->GetValue(1) + v);
  End = grown.ToPixel(value->GetValue(2), value->GetValue(3) + v);
}

bool TQVArrowChart::HitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const {
  TPointD ends[2];
  ArrowEnds(Layer, Index, ends[0], ends[1]);
  // Half the head, or half the pen plus 2 if that is more. A head of 10 with a pen of 1 gives 5;
  // with no head it is 2.5.
  const double tolerance = std::max(GetDrawnHeadSize() / 2.0, GetPen()->GetThickness() / 2.0 + 2);
  Shape = THitShape::Polyline(ends, tolerance);
  return true;
}

// Draws each visible arrow once per layer. The head size is worked out once, so it is the same in
// all layers.
void TQVArrowChart::InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) {
  TSeriesPass pass(*this, Canvas, ChartRect);
  if (pass.Empty()) return;
  const float head = GetDrawnHeadSize();
  std::string text;
  pass.DrawLayers([&](const TSeriesLayer& Layer) {
    for (int32_t i = pass.First(); i <= pass.Last(); ++i) {
      // Only visibility and opacity are used from the style; the colours come from
      // SetCanvasResources.
      const TValueStyle style = pass.Style(i, TStyleRole::Stroke, true);
      if (!style.Drawn) continue;
      TPointD a, b;
      ArrowEnds(Layer, i, a, b);
      if (!a.IsFinite() || !b.IsFinite()) continue;
      const TQVChartValue* value = &pass.Value(i);
      TAlphaColor textColor = TAlphaColors::Black;
      // The shadow layer keeps the pen and brush already on the canvas, which the value's own
      // would overwrite.
      if (!Layer.Shadow) {
        SetCanvasResources(Canvas, value, true, true);
        textColor = GetFontFill()->GetColor();
      }
      // The string is reused between values, so without the clear an arrow with no label could
      // show the previous one's.
      if (!pass.LabelText(i, text)) text.clear();
      DrawArrow(Canvas, static_cast<float>(a.X), static_cast<float>(a.Y), static_cast<float>(b.X),
                static_cast<float>(b.Y), head, text, FArrowOptions, 1, style.Opacity, textColor);
    }
  });
}

void TQVArrowChart::Published(TPropertyList& List) {
  using C = TQVArrowChart;
  List.Add("ArrowOptions", &C::GetArrowOptions, &C::SetArrowOptions).Default(DefaultArrowOptions);
  List.Add("ArrowHeadSize", &C::GetArrowHeadSize, &C::SetArrowHeadSize).Default(0.0f);
  // Lists Options with this class's own default, because the constructor adds to the options it
  // inherits.
  List.Add("Options", &TQVCustomChart::GetOptions, &TQVCustomChart::SetOptions).Default(DefaultArrowChartOptions);
}

}  // namespace qv
