/*
 * Draws level bars as segments or as one block on a fixed scale, adds a peak mark, and holds the
 * levels and peaks behind them. A value's change hook keeps the peak from lying below the level
 * before it passes the change on. The collection answers for the axis along which the bars extend
 * with the series' Min and Max instead of the range of its data. In painting, PaintValue calls
 * DrawBar, which fills one block itself or leaves the segments to DrawEQBar, and the peak mark
 * follows last. PaintedLevel asks the same segment function as DrawEQBar, so the bar rectangles
 * agree with what is painted.
 */
#include "qv/BarCharts/EQChart.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/Painters.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/SeriesPass/SeriesPass.h"
#include "qv/rtl/Exceptions.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Collection.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVEQChartValue, TQVBarChartValue, (MakeInstance<TQVEQChartValue, TCollection>),
                &TQVEQChartValue::Published, 0)
QV_DEFINE_CLASS(TQVEQChartValues, TQVBarChartValues, nullptr, nullptr, QV_CHART_VALUES_CREATOR(TQVEQChartValues))
QV_DEFINE_CLASS(TQVEQChart, TQVCustomBarChart, (MakeInstance<TQVEQChart, TComponent>), &TQVEQChart::Published, ctEQ)

namespace {

constexpr const char* LabelSample = "W";

// The fraction of the scale Min..Max at which V lies (0 for an empty scale).
double ScaleFraction(double V, double Min, double Max) noexcept { return Max > Min ? (V - Min) / (Max - Min) : 0.0; }

}  // namespace

// ---- TQVEQChartValue

TQVEQChartValue::TQVEQChartValue(TCollection* Collection) : TQVBarChartValue(Collection) {
  // A value on its own has no collection to give it a dimension count, so it makes room for Value
  // and High itself; without this the index HighDim would lie past its numbers.
  if (GetCollection() == nullptr) Dimensions().Resize(2);
}

// Runs once the new number is in place, so Index names the one just set, and that one wins. With
// Value 40 and High 60, setting Value to 80 gives High 80, while setting High to 30 gives Value
// 30. The partner is written straight into the array and not through SetValue, so the correction
// raises no second change. A NaN fails the comparison and moves nothing. The rule applies only to
// values in a collection.
void TQVEQChartValue::ValueChanged(int32_t Index) {
  if (GetCollection() != nullptr && Dimensions().Count() > HighDim) {
    double* numbers = Dimensions().Data();
    if (numbers[HighDim] < numbers[ValueDim]) {
      if (Index == ValueDim) numbers[HighDim] = numbers[ValueDim];
      if (Index == HighDim) numbers[ValueDim] = numbers[HighDim];
    }
  }
  // Called last, so that the base class reports a pair that is already in order.
  TQVBarChartValue::ValueChanged(Index);
}

void TQVEQChartValue::Published(TPropertyList& List) {
  List.Add("Value", &TQVEQChartValue::GetDefValue, &TQVEQChartValue::SetDefValue).Default(0.0);
  List.Add("High", &TQVEQChartValue::GetHigh, &TQVEQChartValue::SetHigh).Default(0.0);
}

// ---- TQVEQChartValues

TQVEQChartValues::TQVEQChartValues(TPersistent* AOwner, TClass ValueClass)
    : TQVTypedValues<TQVEQChartValue, TQVBarChartValues>(AOwner, ValueClass) {
  SetDimensionCount(2);
}

TQVEQChartValue* TQVEQChartValues::Add() { return Add(0.0, 0.0, std::string(), 0); }

TQVEQChartValue* TQVEQChartValues::Add(double Value, const std::string& Caption, TAlphaColor Color) {
  // The peak starts at the level itself, so a later, higher level is what first lifts it.
  return Add(Value, Value, Caption, Color);
}

TQVEQChartValue* TQVEQChartValues::Add(double Value, double High, const std::string& Caption, TAlphaColor Color) {
  return As<TQVEQChartValue>(TQVChartValues::Add({Value, High}, Caption, Color));
}

void TQVEQChartValues::ResetHigh() {
  TCollectionUpdate bracket(*this);
  for (TQVEQChartValue* value : *this) value->ResetHigh();
}

double TQVEQChartValues::GetAxisMaximum(int32_t Dimension) const {
  const auto* owner = dynamic_cast<const TQVEQChart*>(GetOwnerChart());
  // The ordinal of the orientation is compared with the dimension number, so the order of that
  // enumeration decides which axis gets the fixed scale. The other axis, and a collection whose
  // owner is no equalizer series, keep the inherited range. GetAxisMinimum must use the same test,
  // or the two ends would come from different scales.
  if (owner != nullptr && Dimension == static_cast<int32_t>(owner->GetOrientation())) return owner->GetMax();
  return TQVBarChartValues::GetAxisMaximum(Dimension);
}

double TQVEQChartValues::GetAxisMinimum(int32_t Dimension) const {
  const auto* owner = dynamic_cast<const TQVEQChart*>(GetOwnerChart());
  if (owner != nullptr && Dimension == static_cast<int32_t>(owner->GetOrientation())) return owner->GetMin();
  return TQVBarChartValues::GetAxisMinimum(Dimension);
}

// ---- TQVEQChart

TQVEQChart::TQVEQChart(TComponent* AOwner) : TQVCustomBarChart(AOwner) {
  SetBarSizePct(95);
  // Creates the values here because a virtual call made during the base constructor does not reach
  // this class: only from this point on does CreateChartValues resolve to the version that makes
  // two-number values.
  RecreateChartValues();
}

TQVEQChartValues* TQVEQChart::GetValues() const { return As<TQVEQChartValues>(TQVChart::GetValues()); }

std::unique_ptr<TQVChartValues> TQVEQChart::CreateChartValues() {
  return std::make_unique<TQVEQChartValues>(this, TQVEQChartValue::StaticClass());
}

void TQVEQChart::CreatePreviewValues() {
  // While the component is being loaded no random levels are put in, so they cannot mix with what
  // is read.
  if (ComponentState().Contains(csLoading)) return;
  std::mt19937 generator(std::random_device{}());
  std::uniform_int_distribution<int> level(0, 99);
  TQVEQChartValues* values = GetValues();
  FillPreview([&] {
    for (int i = 0; i < 7; ++i) values->Add(static_cast<double>(level(generator)), std::string(), 0);
  });
}

void TQVEQChart::SetStyle(TEQChartStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TQVEQChart::SetSubdivisions(int32_t Value) {
  // Every segment is drawn on its own: a number beyond any bar's pixels would only take time and memory.
  if (Value > MaxSubdivisions)
    throw EInvalidArgument(GetNamePath() + ".Subdivisions: " + std::to_string(Value) + " is more than the " +
                           std::to_string(MaxSubdivisions) + " segments a bar can have");
  // At least one segment must remain, since DrawEQBar divides the scale by this number. Clamping
  // comes before the comparison, so setting 0 where 1 is already in force reports no change.
  Value = std::max(Value, 1);
  if (Value == FSubdivisions) return;
  FSubdivisions = Value;
  Changed();
}

void TQVEQChart::SetSpacing(int32_t Value) {
  // There is no upper limit here; EQSegments returns no segments for 100 or more.
  Value = std::max(Value, 0);
  if (Value == FSpacing) return;
  FSpacing = Value;
  Changed();
}

void TQVEQChart::SetMax(double Value) {
  // A NaN is refused because it compares false with everything, so the order of Min and Max could
  // no longer be kept.
  if (Value == FMax || std::isnan(Value)) return;
  FMax = Value;
  // On the scale 0..100, setting Max to -10 gives -10..-10, which is empty and paints no segments
  // until Min is lowered. Since each end pushes the other, a valid pair of ends can be set in
  // either order and comes out the same.
  if (FMax < FMin) FMin = FMax;
  Changed();
}

void TQVEQChart::SetMin(double Value) {
  if (Value == FMin || std::isnan(Value)) return;
  FMin = Value;
  if (FMin > FMax) FMax = FMin;
  Changed();
}

void TQVEQChart::SetMaxColor(TAlphaColor Value) {
  if (Value == FMaxColor) return;
  FMaxColor = Value;
  Changed();
}

void TQVEQChart::SetMinColor(TAlphaColor Value) {
  if (Value == FMinColor) return;
  FMinColor = Value;
  Changed();
}

void TQVEQChart::SetEQOptions(TEQOptions Value) {
  if (Value == FEQOptions) return;
  FEQOptions = Value;
  Changed();
}

void TQVEQChart::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source != this && Source->InheritsFrom(TQVEQChart::StaticClass())) {
    const auto* source = static_cast<const TQVEQChart*>(Source);
    // The fields are copied directly and not through the setters, so Max and Min cannot push each
    // other on the way; the source already keeps its own limits. A new property has to be added
    // here as well, or copies of the series would lose it.
    FStyle = source->FStyle;
    FSubdivisions = source->FSubdivisions;
    FSpacing = source->FSpacing;
    FMax = source->FMax;
    FMin = source->FMin;
    FMaxColor = source->FMaxColor;
    FMinColor = source->FMinColor;
    FEQOptions = source->FEQOptions;
  }
  TQVCustomBarChart::Assign(Source);
}

// ---- geometry

double TQVEQChart::PaintedLevel(const TQVBarChartValue* Value) const {
  const double level = Value->GetValue(TQVEQChartValue::ValueDim);
  const std::vector<TEQSegment> segments =
      EQSegments(level, FMin, FMax, FSubdivisions, FSpacing, FStyle, FEQOptions.Contains(eqoPartialSegment));
  // On 0..100 with 20 subdivisions and Spacing 10, a segment spans 5 units and paints 4.5 of them.
  // A level of 42 lies in the segment starting at 40, which is painted whole to 44.5, so the bar
  // reaches 44.5; with eqoPartialSegment it stops at 42. A level of 44.7 falls into the empty part
  // behind that segment, and the maximum then keeps 44.7.
  return segments.empty() ? level : std::max(level, segments.back().End);
}

// Gives the whole bar even for eqsTopSegment, unlike GetBarRect: in painting, DrawEQBar replaces
// the two ends for each segment and needs only the extent across the bar from here.
TRectF TQVEQChart::PaintRect(const TAxesMapping& Mapping, const TQVBarChartValue* Value, const TQVCustomChart*,
                             double HalfWidth, double Origin, double Offset) const {
  if (Value == nullptr) return {};
  const TBarExtent e =
      EQBarExtent(CategoryOf(Value), HalfWidth, PaintedLevel(Value), Origin, Offset, GetGroupStyle(), GetOrientation());
  return MapBar(Mapping, e, GetOrientation(), false);
}

TRectF TQVEQChart::GetBarRect(const TAxesMapping& Mapping, const TQVBarChartValue* Value, const TQVCustomChart*,
                              double HalfWidth, double Origin, double Offset, bool Exact) const {
  if (Value == nullptr) return {};
  const TBarExtent e =
      EQBarExtent(CategoryOf(Value), HalfWidth, PaintedLevel(Value), Origin, Offset, GetGroupStyle(), GetOrientation());
  const TRectF bar = MapBar(Mapping, e, GetOrientation(), Exact);
  if (FStyle != eqsTopSegment) return bar;
  const TAxisMapping& axis = GetOrientation() == boHorizontal ? Mapping.X : Mapping.Y;
  // The span can run either way in pixels, as for a vertical axis whose values grow upward, so
  // only its absolute length is used to size a segment.
  const double length = std::fabs(axis.SpanEnd() - axis.SpanStart());
  return EQTopSegmentRect(bar, length, FSubdivisions, FEQOptions.Contains(eqoPartialSegment), GetOrientation());
}

// ---- painting

TValueLook TQVEQChart::GetValueLook(const TQVChartValue* Value) const {
  TValueLook look = TQVCustomBarChart::GetValueLook(Value);
  if (Value != nullptr) look.Color = FMaxColor;
  return look;
}

void TQVEQChart::DrawEQBar(TCanvas& Canvas, TRectF& Rect, const TSeriesLayer& Layer, double Value, TAlphaColor Color,
                           float Opacity) {
  const TAxisMapping& axis = GetOrientation() == boHorizontal ? Layer.Mapping.X : Layer.Mapping.Y;
  const bool gradient = !Layer.Shadow && FEQOptions.Contains(eqoGradient);
  const double d = GetAdjOffsetVertical();
  // The distance from one segment's start to the next, empty part included: 5 for 0..100 in 20
  // subdivisions.
  const double length = (FMax - FMin) / FSubdivisions;
  const bool horizontal = GetOrientation() == boHorizontal;
  const TFMXCanvasHelper helper(Canvas);
  for (const TEQSegment& segment :
       EQSegments(Value, FMin, FMax, FSubdivisions, FSpacing, FStyle, FEQOptions.Contains(eqoPartialSegment))) {
    if (gradient) Canvas.Fill()->SetColor(EQSegmentColor(FMinColor, Color, FSubdivisions, segment.Step));
    const auto from = static_cast<float>(axis.ToPixel(segment.Start + d));
    const auto to = static_cast<float>(axis.ToPixel(segment.End + d));
    // Without spacing the segments would touch: the far end gives up one pixel.
    const auto next = static_cast<float>(axis.ToPixel(segment.Start + length + d));
    // With Spacing 0, the segment from 40 ends at 45, exactly where the next one starts, so it
    // gives up a pixel. With Spacing 10 it ends at 44.5 and keeps its end unless both positions
    // map to the same pixel. Canvas y grows downward, hence plus 1 for the top edge. Only the ends
    // along the bar are replaced.
    if (horizontal) {
      Rect.Left = from;
      Rect.Right = next == to ? to - 1 : to;
    } else {
      Rect.Bottom = from;
      Rect.Top = next == to ? to + 1 : to;
    }
    helper.FillRect(Rect, Opacity);
  }
}

void TQVEQChart::DrawHighMark(TCanvas& Canvas, const TRectF& Rect, double Value, const TSeriesLayer& Layer) {
  const TAxisMapping& axis = GetOrientation() == boHorizontal ? Layer.Mapping.X : Layer.Mapping.Y;
  // The colour found in the canvas fill stands for the top of the scale, so the caller has to set
  // it first. A peak of 50 on 0..100 takes the colour halfway between MinColor and that fill; on
  // an empty scale the fraction is 0 and MinColor is used.
  Canvas.Fill()->SetColor(
      InterpolateColor(FMinColor, Canvas.Fill()->GetColor(), static_cast<float>(ScaleFraction(Value, FMin, FMax))));
  const auto p = static_cast<float>(axis.ToPixel(Value));
  TRectF mark = Rect;
  if (GetOrientation() == boHorizontal) {
    mark.Left = p;
    mark.Right = p + 1;
  } else {
    mark.Bottom = p;
    mark.Top = p + 1;
  }
  TFMXCanvasHelper(Canvas).FillRect(mark, 1);
}

void TQVEQChart::DrawBar(TCanvas& Canvas, TRectF& Rect, const TSeriesLayer& Layer, const TQVEQChartValue* Value) {
  // When CustomDraw returns false the style is not painted at all.
  if (!CustomDraw(Canvas, Rect, Value)) return;
  const float opacity = GetOpacity() * Value->GetOpacity();
  const double level = Value->GetValue(TQVEQChartValue::ValueDim);
  switch (FStyle) {
    case eqsSolid:
      if (!Layer.Shadow && FEQOptions.Contains(eqoGradient)) {
        // The gradient ends in the colour belonging to the level, not in the full top colour: a
        // level of 25 on 0..100 goes only a quarter of the way from MinColor.
        const TAlphaColor reached = InterpolateColor(FMinColor, Canvas.Fill()->GetColor(),
                                                     static_cast<float>(ScaleFraction(level, FMin, FMax)));
        const TQVChartAxis* h = GetHorizontalAxis();
        const TQVChartAxis* v = GetVerticalAxis();
        // Decides whether the low end of the scale is at the left or top of the rectangle, where
        // the first gradient colour belongs. That holds for a horizontal bar on a normal axis and
        // for a vertical bar on an inverted one. Without the axis concerned, MinColor goes last.
        const bool minFirst =
            (GetOrientation() == boHorizontal && h != nullptr && !h->GetOptions().Contains(aoInverted)) ||
            (GetOrientation() == boVertical && v != nullptr && v->GetOptions().Contains(aoInverted));
        if (minFirst)
          LineGradient(Canvas, Rect, {FMinColor, reached}, 1, static_cast<TGradientOrientation>(GetOrientation()),
                       opacity);
        else
          LineGradient(Canvas, Rect, {reached, FMinColor}, 1, static_cast<TGradientOrientation>(GetOrientation()),
                       opacity);
      } else {
        DrawShape(Canvas, Rect, nullptr, ssRectangle, true, TAlphaColors::LightGray, TAlphaColors::Black, 3.0f,
                  opacity);
      }
      break;
    case eqsSegments:
    case eqsTopSegment:
      // Graded up to the value's colour by the one style rule (selection colour, value colour, MaxColor).
      DrawEQBar(Canvas, Rect, Layer, level, TStyleResolver(*this).Color(*Value, FMaxColor, true), opacity);
      break;
  }
}

void TQVEQChart::PaintValue(TCanvas& Canvas, TRectF& Rect, const TQVBarChartValue* Value, const TSeriesLayer& Layer) {
  const auto* value = dynamic_cast<const TQVEQChartValue*>(Value);
  if (value == nullptr) return;
  DrawBar(Canvas, Rect, Layer, value);
  // DrawBar can call the custom draw handler, which may remove values, so this check has to come
  // before value is read again for its peak. The shadow layer gets no mark.
  if (Layer.Shadow || ValuesTakenAway()) return;
  if (FEQOptions.Contains(eqoHighMark)) {
    // The segments may have left their last gradient colour in the fill, and DrawHighMark grades
    // up to whatever it finds there, so the fill is set anew.
    Canvas.Fill()->SetColor(GetOptions().Contains(coValueColors) ? value->GetColor() : GetColor());
    DrawHighMark(Canvas, Rect, value->GetHigh(), Layer);
  }
}

TPointF TQVEQChart::LabelPoint(TCanvas& Canvas, const TRectF& R, const std::string& Text, double Slot) const {
  if (GetOrientation() != boHorizontal) return TQVCustomBarChart::LabelPoint(Canvas, R, Text, Slot);
  const TPointF p = TQVCustomBarChart::LabelPoint(Canvas, R, Text, Slot);
  // The height is taken from a fixed sample letter and not from Text, so the shift is the same for
  // every label in the same font.
  return {p.X, p.Y + Canvas.TextHeight(LabelSample) / 2};
}

void TQVEQChart::DrawGlyph(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) {
  TCanvasStateGuard state(Canvas);
  SetCanvasResources(Canvas, Value, false, false);
  const auto* value = dynamic_cast<const TQVEQChartValue*>(Value);
  // Only the solid style goes through the series' own painting, with ARect as the plot of a layer
  // made for the glyph. The copy is needed because DrawBar takes a rectangle it may change.
  if (FStyle == eqsSolid && value != nullptr) {
    TRectF r = ARect;
    DrawBar(Canvas, r, TSeriesLayer(*this, ARect), value);
    return;
  }
  Canvas.Fill()->SetColor(Value != nullptr && GetOptions().Contains(coValueColors) ? Value->GetColor() : FMaxColor);
  // The segment styles show a plain bar in the glyph, in the colour just set, without segments or
  // peak mark.
  TQVCustomBarChart::DrawBar(Canvas, ARect, value);
}

void TQVEQChart::Published(TPropertyList& List) {
  using C = TQVEQChart;
  PublishBarProperties(List);
  // The inherited property has to be published before it can be found here. Its default must match
  // the size set in the constructor, because a number equal to the declared default is not
  // written.
  List.Find("BarSizePct")->Default(95);
  List.Add("UseOrigin", &C::GetUseOrigin, &C::SetUseOrigin).Default(true);
  List.Add("EQOptions", &C::GetEQOptions, &C::SetEQOptions).Default(DefaultEQOptions);
  List.Add("Style", &C::GetStyle, &C::SetStyle).Default(eqsSegments);
  // Max starts at 100 but declares 0, so it is always written.
  List.Add("Max", &C::GetMax, &C::SetMax).Default(0.0);
  List.AddColor("MaxColor", &C::GetMaxColor, &C::SetMaxColor).Default(0xFF00FF00u);
  List.Add("Min", &C::GetMin, &C::SetMin).Default(0.0);
  List.AddColor("MinColor", &C::GetMinColor, &C::SetMinColor).Default(0xFFFF0000u);
  List.Add("Spacing", &C::GetSpacing, &C::SetSpacing).Default(10);
  List.Add("Subdivisions", &C::GetSubdivisions, &C::SetSubdivisions).Default(20);
}

}  // namespace qv
