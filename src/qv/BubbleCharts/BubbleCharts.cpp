/*
 * Draws values as shapes whose extent follows a third number. The collection keeps the size range
 * and widens the X and Y ranges, and Sizing combines that range with the axes and the size limits
 * into a TBubbleSizing. Drawing, hit testing and selection all take their radius from it, in axis
 * units, and BubbleRect turns it into pixels for the first two. DrawnSize and SizeContribution
 * apply the same rule for negative sizes, one to the drawing and one to the metadata, so they have
 * to change together.
 */
#include "qv/BubbleCharts/BubbleCharts.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/Painters.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartRegistry.h"
#include "qv/Charts/PointCharts.h"
#include "qv/SeriesPass/SeriesPass.h"
#include "qv/rtl/Exceptions.h"
#include "qv/rtl/SysUtils.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Collection.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVBubbleChartValue, TQV2DImageChartValue, (MakeInstance<TQVBubbleChartValue, TCollection>),
                &TQVBubbleChartValue::Published, 0)
QV_DEFINE_CLASS(TQVBubbleChartValues, TQV2DImageChartValues, nullptr, &TQVBubbleChartValues::Published,
                QV_CHART_VALUES_CREATOR(TQVBubbleChartValues))
QV_DEFINE_CLASS(TQVBubbleChart, TQVChart, (MakeInstance<TQVBubbleChart, TComponent>), &TQVBubbleChart::Published,
                ctBubble)

static const TChartRegistration BubbleChartRegistration(TQVBubbleChart::StaticClass());

namespace {

constexpr float SmallestBubbleSize = 0.01f;
constexpr float LargestBubbleSize = 10;
// The largest bubble of values without an owning bubble series, for their axis range.
constexpr double DefaultMaxBubbleSize = 0.25;

}  // namespace

// Solves area = pi * r * r for r, so an area of 78.54 gives about 5. A negative area gives NaN,
// which callers have to test for.
double Radius(double Area) noexcept { return std::sqrt(Area / std::numbers::pi); }

// ---- TBubbleSizing

double TBubbleSizing::Factor(double Size) const noexcept {
  // Places Size within the size range, from 0 for the smallest to 1 for the largest. For szArea
  // the square root makes the area, not the width, grow in step with the number: in a range of 0
  // to 80, size 20 gives 0.25 and then 0.5. A size that is not finite yields NaN, which passes
  // through Radius to the callers' tests.
  if (!std::isfinite(Size)) return std::nan("");
  const double range = SizeMax - SizeMin;
  // All drawn sizes equal (one bubble, say): every bubble is the largest.
  double f = range == 0 || !std::isfinite(range) ? 1.0 : std::fabs((Size - SizeMin) / range);
  if (SizeOption == szArea) f = std::sqrt(f);
  return f;
}

double TBubbleSizing::Radius(double Size) const noexcept {
  // Interpolates between the two limits, then divides by 4. With AxisRange 100 and limits 0.05 and
  // 0.25 the ends are 5 and 25; a factor of 0.5 gives 15 and so a radius of 3.75.
  const double smallest = AxisRange * MinBubbleSize, largest = AxisRange * MaxBubbleSize;
  return (smallest + (largest - smallest) * Factor(Size)) / 4;
}

// ---- TQVBubbleChartValue

TQVBubbleChartValue::TQVBubbleChartValue(TCollection* Collection) : TQV2DImageChartValue(Collection) {
  // Without a collection to set the dimension count, the value makes its own room for X, Y and
  // Size.
  if (GetCollection() == nullptr) Dimensions().Resize(3);
}

// The radius that the stored number itself describes, not the drawn one, which depends on the
// axes. Size is an area for szArea and a diameter otherwise, also when there is no bubble
// collection: a diameter of 10 gives 5.
double TQVBubbleChartValue::GetRadius() const noexcept {
  auto* values = dynamic_cast<const TQVBubbleChartValues*>(GetCollection());
  if (values != nullptr && values->GetSizeOption() == szArea) return qv::Radius(GetSize());
  return GetSize() / 2;
}

// With an owning series the radius is the one used for drawing, so selection follows what is on
// screen. The absolute value is passed because the sizing works on drawn sizes, which are not
// negative.
bool TQVBubbleChartValue::Selectable(const TRectF& SelRect, TQVChartSelectionAction Action) const {
  auto* values = dynamic_cast<const TQVBubbleChartValues*>(GetCollection());
  const TQVBubbleChart* chart = values != nullptr ? values->GetOwnerBubbleChart() : nullptr;
  double r;
  if (chart != nullptr)
    r = chart->Sizing().Radius(std::fabs(GetSize()));
  else if (values != nullptr && values->GetSizeOption() == szArea)
    r = qv::Radius(GetSize()) / 2;
  else
    r = GetSize() / 2;
  if (!std::isfinite(r)) return SelectionResult(false, GetSelected(), Action);
  const double x = GetX(), y = GetY();
  // The square around the bubble is tested, not its outline, so a selection touching just a corner
  // of the square is judged by that corner.
  return TQVChartValue::Selectable(SelRect, FixRect(QVRect(x - r, y - r, x + r, y + r)), Action);
}

void TQVBubbleChartValue::Published(TPropertyList& List) {
  using V = TQVBubbleChartValue;
  // Size is Value; writing both would say it twice.
  List.Add("Value", &V::GetDefValue, &V::SetDefValue).Stored(false);
  List.Add("Size", &V::GetSize, &V::SetSize).Default(0.0);
}

// ---- TQVBubbleChartValues

TQVBubbleChartValues::TQVBubbleChartValues(TPersistent* AOwner, TClass ValueClass)
    : TQV2DImageChartValues(AOwner, ValueClass) {
  SetDimensionCount(3);
  // Makes Value an alias of Size, which is why a value publishes Value without storing it.
  SetDefaultDimension(FSizeDim);
}

TQVBubbleChartValue* TQVBubbleChartValues::Add() { return As<TQVBubbleChartValue>(TQVChartValues::Add()); }

TQVBubbleChartValue* TQVBubbleChartValues::Add(double X, double Y, const std::string& Caption, TAlphaColor Color,
                                               int32_t ImageIndex) {
  return As<TQVBubbleChartValue>(AddImage(X, Y, Caption, Color, ImageIndex));
}

TQVBubbleChartValue* TQVBubbleChartValues::Add(double X, double Y, double Size, const std::string& Caption,
                                               TAlphaColor Color, int32_t ImageIndex) {
  // Adding the value and setting its image index are two changes; the bracket joins them into one
  // update. The image is set through the returned pointer because a sorted collection may place
  // the new value at any index.
  TCollectionUpdate bracket(*this);
  auto* value = As<TQVBubbleChartValue>(TQVChartValues::Add({X, Y, Size}, Caption, Color));
  value->SetImageIndex(ImageIndex);
  return value;
}

TQVBubbleChartValue* TQVBubbleChartValues::Insert(int32_t Index) {
  return As<TQVBubbleChartValue>(TQVChartValues::Insert(Index));
}

TQVBubbleChartValue* TQVBubbleChartValues::FindItemID(int32_t ID) const {
  return As<TQVBubbleChartValue>(TQVChartValues::FindItemID(ID));
}

TQVBubbleChartValue* TQVBubbleChartValues::GetItem(int32_t Index) const {
  return As<TQVBubbleChartValue>(TQVChartValues::GetItem(Index));
}

void TQVBubbleChartValues::SetSizeOption(TSizeOption Value) {
  // The size option does not enter the metadata; Factor applies it each time a radius is computed,
  // so no recalculation is requested here.
  if (Value == FSizeOption) return;
  FSizeOption = Value;
  Changed();
}

TQVBubbleChart* TQVBubbleChartValues::GetOwnerBubbleChart() const noexcept {
  return dynamic_cast<TQVBubbleChart*>(GetOwnerChart());
}

// The number a size adds to the size range. With negative sizes shown, -60 counts as 60; when they
// are hidden, or no bubble series owns the collection, it counts as 0. A NaN fails the first test
// too and takes the same path.
double TQVBubbleChartValues::SizeContribution(const TQVChartValue* Value) const {
  const double size = Value->GetValue(FSizeDim);
  if (size >= 0) return size;
  const TQVBubbleChart* chart = GetOwnerBubbleChart();
  return chart != nullptr && chart->GetNegativeSizeVisible() ? std::fabs(size) : 0.0;
}

void TQVBubbleChartValues::Assign(const TPersistent* Source) {
  // Copies the field and not through the setter, which would report a change of its own ahead of
  // the base assignment.
  if (Source != nullptr && Source != this && Source->InheritsFrom(TQVBubbleChartValues::StaticClass()))
    FSizeOption = static_cast<const TQVBubbleChartValues*>(Source)->FSizeOption;
  TQV2DImageChartValues::Assign(Source);
}

// The maximum and the minimum use the same contribution, so the range handed to Sizing is measured
// in drawn sizes.
double TQVBubbleChartValues::GetValueDimMaximum(const TQVChartValue* Value, int32_t Index) const {
  return Index == FSizeDim ? SizeContribution(Value) : TQV2DImageChartValues::GetValueDimMaximum(Value, Index);
}

double TQVBubbleChartValues::GetValueDimMinimum(const TQVChartValue* Value, int32_t Index) const {
  return Index == FSizeDim ? SizeContribution(Value) : TQV2DImageChartValues::GetValueDimMinimum(Value, Index);
}

void TQVBubbleChartValues::SetMetaData(TValueMetaData Data, const TQVChartValue* Value, int32_t Index) const {
  // An index outside the arrays goes to the base as well, which keeps the writes below within
  // bounds.
  if (Index != FSizeDim || static_cast<size_t>(Index) >= MinValues().size()) {
    TQV2DImageChartValues::SetMetaData(Data, Value, Index);
    return;
  }
  const auto i = static_cast<size_t>(Index);
  const double size = SizeContribution(Value);
  // Minimum and maximum are assigned without a comparison, so the caller must already have found
  // this value to be the new extreme. The sums accumulate. A hidden -60 adds 0 to the sum but 60
  // to the absolute sum, which reads the stored number.
  if (Data.Contains(vmdMinimum)) MinValues()[i] = size;
  if (Data.Contains(vmdMaximum)) MaxValues()[i] = size;
  if (Data.Contains(vmdSum)) Sums()[i] += size;
  if (Data.Contains(vmdAbsSum)) AbsSums()[i] += std::fabs(Value->GetValue(FSizeDim));
}

void TQVBubbleChartValues::CalculateMetaData() const {
  // The base has to run first: it sets the plain extremes afresh, and widening old ones again
  // would let the range grow with each recalculation.
  TQV2DImageChartValues::CalculateMetaData();
  TQVChartValueTypeArray& minimum = MinValues();
  TQVChartValueTypeArray& maximum = MaxValues();
  if (minimum.size() < 2 || maximum.size() < 2) return;
  const TQVBubbleChart* chart = GetOwnerBubbleChart();
  const double largest = chart != nullptr ? chart->GetMaxBubbleSize() : DefaultMaxBubbleSize;
  // Both axes get the same margin, taken from the shorter range. For X from 7 to 97 and Y from 23
  // to 99 with a largest size of 0.25 it is 76 * 0.25 / 2 = 9.5, so X runs from -2.5 to 106.5 and
  // Y from 13.5 to 108.5. If all values share one X or one Y, the shorter range and the margin are
  // 0.
  const double w = std::min(maximum[1] - minimum[1], maximum[0] - minimum[0]) * largest / 2;
  // A margin that is not finite would spoil all four limits, so the plain extremes stay.
  if (!std::isfinite(w)) return;
  minimum[0] -= w;
  maximum[0] += w;
  minimum[1] -= w;
  maximum[1] += w;
}

void TQVBubbleChartValues::Published(TPropertyList& List) {
  using V = TQVBubbleChartValues;
  List.Add("SizeOption", &V::GetSizeOption, &V::SetSizeOption).Default(szArea);
}

// ---- TQVBubbleChart

TQVBubbleChart::TQVBubbleChart(TComponent* AOwner) : TQVChart(AOwner) {
  // The values come sorted by descending size, the preview values too.
  RecreateChartValues();
}

TQVBubbleChartValues* TQVBubbleChart::GetValues() const { return As<TQVBubbleChartValues>(TQVChart::GetValues()); }

std::unique_ptr<TQVChartValues> TQVBubbleChart::CreateChartValues() {
  auto values = std::make_unique<TQVBubbleChartValues>(this, TQVBubbleChartValue::StaticClass());
  // Descending size puts large bubbles first, so the smaller ones are painted over them and stay
  // visible. Sorting is switched on last, once its order and dimension are set.
  values->SetSortOrder(soDescending);
  values->SetSortByDimension(values->GetSizeDim());
  values->SetSorted(true);
  return values;
}

void TQVBubbleChart::CreatePreviewValues() {
  static constexpr struct {
    double X, Y, Size;
  } Samples[] = {{97, 36, 79}, {94, 74, 60}, {68, 76, 58}, {64, 87, 56}, {68, 27, 73},
                 {74, 99, 42}, {7, 93, 87},  {51, 69, 40}, {38, 23, 33}, {57, 86, 31}};
  FillPreviewValues([this] {
    for (const auto& s : Samples) GetValues()->Add(s.X, s.Y, s.Size, {}, 0, -1);
  });
}

void TQVBubbleChart::SetAlignment(T2DTextAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Changed();
}

void TQVBubbleChart::SetStyle(TQVShapeStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TQVBubbleChart::SetNegativeSizeColor(TAlphaColor Value) {
  if (Value == FNegativeSizeColor) return;
  FNegativeSizeColor = Value;
  Changed();
}

void TQVBubbleChart::SetNegativeSizeVisible(bool Value) {
  if (Value == FNegativeSizeVisible) return;
  FNegativeSizeVisible = Value;
  // The size range counts negative sizes differently now.
  GetValues()->SetNeedMetaUpdate();
  Changed();
}

void TQVBubbleChart::SetMinBubbleSize(float Value) {
  if (Value == FMinBubbleSize) return;
  const bool loading = ComponentState().Contains(csLoading);
  // Written as a negated comparison so that NaN also becomes the smallest size.
  if (!(Value > SmallestBubbleSize)) Value = SmallestBubbleSize;
  // The upper bound is normally the current maximum: with 0.25 there, a request for 0.5 gives
  // 0.25. While loading, the stored maximum may not have been read yet, so only the fixed bound
  // applies and Loaded settles the pair.
  if (Value > (loading ? LargestBubbleSize : FMaxBubbleSize)) Value = loading ? LargestBubbleSize : FMaxBubbleSize;
  // Tested again because clamping can lead back to the current value, which is no change.
  if (Value == FMinBubbleSize) return;
  FMinBubbleSize = Value;
  Changed();
}

void TQVBubbleChart::SetMaxBubbleSize(float Value) {
  if (Value == FMaxBubbleSize) return;
  // Mirrors the minimum's setter: the current minimum is the lower bound, except while loading,
  // when the order in which the two are read must not matter.
  const float smallest = ComponentState().Contains(csLoading) ? SmallestBubbleSize : FMinBubbleSize;
  if (!(Value > smallest)) Value = smallest;
  if (Value > LargestBubbleSize) Value = LargestBubbleSize;
  if (Value == FMaxBubbleSize) return;
  FMaxBubbleSize = Value;
  // The axis range leaves room for the largest bubble.
  GetValues()->SetNeedMetaUpdate();
  Changed();
}

TSizeOption TQVBubbleChart::GetSizeOption() const noexcept { return GetValues()->GetSizeOption(); }

void TQVBubbleChart::SetSizeOption(TSizeOption Value) { GetValues()->SetSizeOption(Value); }

void TQVBubbleChart::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source != this && Source->InheritsFrom(TQVBubbleChart::StaticClass())) {
    // The series' assignment reports the whole assignment as one change.
    auto* source = static_cast<const TQVBubbleChart*>(Source);
    // The fields are copied directly because the setters would clamp each size against the other's
    // old value: over a maximum of 0.25, a source pair of 0.3 and 0.5 would arrive with a minimum
    // of 0.25.
    FNegativeSizeColor = source->FNegativeSizeColor;
    FNegativeSizeVisible = source->FNegativeSizeVisible;
    FAlignment = source->FAlignment;
    FMinBubbleSize = source->FMinBubbleSize;
    FMaxBubbleSize = source->FMaxBubbleSize;
    FStyle = source->FStyle;
  }
  TQVChart::Assign(Source);
}

void TQVBubbleChart::Loaded() {
  TQVChart::Loaded();
  // Restores minimum <= maximum, which the setters do not enforce during loading. A form with 0.5
  // and 0.25 ends with both at 0.25.
  if (FMinBubbleSize > FMaxBubbleSize) SetMinBubbleSize(FMaxBubbleSize);
}

// Takes a snapshot of everything a radius depends on. It goes stale when the values, the limits or
// the axis ranges change, so it is built for each use and not kept.
TBubbleSizing TQVBubbleChart::Sizing() const {
  TBubbleSizing s;
  const TQVBubbleChartValues* values = GetValues();
  s.SizeMin = values->GetMinValue(values->GetSizeDim());
  s.SizeMax = values->GetMaxValue(values->GetSizeDim());
  s.MinBubbleSize = FMinBubbleSize;
  s.MaxBubbleSize = FMaxBubbleSize;
  s.SizeOption = values->GetSizeOption();
  const TQVChartAxis* h = GetHorizontalAxis();
  const TQVChartAxis* v = GetVerticalAxis();
  if (h != nullptr && v != nullptr)
    s.AxisRange = std::min(v->GetMaximum() - v->GetMinimum(), h->GetMaximum() - h->GetMinimum());
  return s;
}

// The values are ordered by size, so the X positions in view do not form one run of indexes, and a
// bubble centred outside the view can still reach into it.
TWindowRule TQVBubbleChart::GetWindowRule() const { return TWindowRule::All; }

// Decides whether a value has a bubble and gives its size without sign. Size is written even when
// the result is false, so callers must look at the result first. A size of 0 counts as drawn.
bool TQVBubbleChart::DrawnSize(const TQVChartValue& Value, double& Size) const {
  Size = Value.GetValue(2);
  if (!std::isfinite(Size)) return false;
  if (Size < 0) {
    if (!FNegativeSizeVisible) return false;
    Size = -Size;
  }
  return true;
}

TRectD TQVBubbleChart::BubbleRect(const TSeriesLayer& Layer, const TQVChartValue& Value, double Radius,
                                  bool Exact) const {
  // The radius is applied in axis units on both axes, so a bubble becomes an ellipse in pixels
  // when the axes have different scales.
  const double x = Value.GetValue(0), y = Value.GetValue(1) + GetAdjOffsetVertical();
  const TPointD a =
      Exact ? Layer.Mapping.ToExactPixel(x - Radius, y - Radius) : Layer.Mapping.ToPixel(x - Radius, y - Radius);
  const TPointD b =
      Exact ? Layer.Mapping.ToExactPixel(x + Radius, y + Radius) : Layer.Mapping.ToPixel(x + Radius, y + Radius);
  // Pixel Y usually falls as the number rises, which swaps the corners; normalising puts them in
  // order again.
  return TRectD{a.X, a.Y, b.X, b.Y}.Normalised();
}

void TQVBubbleChart::InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) {
  TSeriesPass pass(*this, Canvas, ChartRect);
  if (pass.Empty()) return;
  const TBubbleSizing sizing = Sizing();
  // A largest size of 0 means that the sizes are all 0 or hidden negatives, and nothing is drawn
  // then.
  if (sizing.SizeMax == 0 || !std::isfinite(sizing.SizeMax)) return;

  // The draw order: the drawn bubbles by descending drawn size (the collection's own order unless negative
  // sizes are shown or the values were left unsorted).
  std::vector<TBubble> order;
  for (int32_t i = pass.First(); i <= pass.Last(); ++i) {
    double size;
    if (!DrawnSize(pass.Value(i), size) || !pass.Style(i, TStyleRole::Fill, true).Drawn) continue;
    const double r = sizing.Radius(size);
    if (std::isfinite(r)) order.push_back({i, size, r, {}, true});
  }
  // With negative sizes shown, -60 comes last in the collection but is drawn before a 42. The
  // stable sort keeps bubbles of equal size in collection order, so their overlap does not change
  // between paints.
  std::stable_sort(order.begin(), order.end(), [](const TBubble& A, const TBubble& B) { return A.Size > B.Size; });

  pass.DrawLayers([&](const TSeriesLayer& Layer) {
    for (TBubble& b : order) {
      if (b.Index > pass.Last()) {  // taken away by a drawing event meanwhile
        b.Labelled = false;
        continue;
      }
      const TQVChartValue& value = pass.Value(b.Index);
      const TValueStyle s = pass.Style(b.Index, TStyleRole::Fill, true);
      const TRectD r = BubbleRect(Layer, value, b.Radius, false).Scaled(s.Scale);
      const TRectF rect = r.ToRectF();
      // The shadow layer needs the shape alone. Colours, the event and the rectangle kept for the
      // label belong to the real layer, so the handler is not called a second time for the shadow.
      if (!Layer.Shadow) {
        b.Rect = r;
        Canvas.Stroke()->SetThickness(s.Thickness);
        // The negative colour once one was set; at its default (which is what a form without it reads)
        // negative bubbles keep the series' colours.
        const bool negative =
            value.GetValue(2) < 0 && !value.GetSelected() && FNegativeSizeColor != DefaultNegativeSizeColor;
        Canvas.Fill()->SetColor(negative ? FNegativeSizeColor : s.Fill);
        if (FOnCustomDrawValue) {
          bool defaultDraw = true;
          FOnCustomDrawValue(this, Canvas, rect, const_cast<TQVChartValue*>(&value), defaultDraw);
          // A handler that draws the bubble itself also takes over its label.
          b.Labelled = defaultDraw;
          if (!defaultDraw) continue;
        }
      }
      DrawShape(Canvas, rect, nullptr, FStyle, true, TAlphaColors::LightGray, TAlphaColors::Black,
                TQVCustomChartPointInfo::FrameWidthFor(std::fabs(rect.Width())), s.Opacity);
    }
  });
  // Labels after all bubbles, so that no later bubble covers a label.
  if (!pass.LabelsOn()) return;
  for (const TBubble& b : order)
    if (b.Labelled && b.Index <= pass.Last()) pass.DrawLabel(b.Index, b.Rect, FAlignment, true);
}

bool TQVBubbleChart::HitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const {
  const TQVChartValue& value = *GetValues()->GetItem(Index);
  double size;
  if (!DrawnSize(value, size)) {
    Shape = THitShape();
    return true;
  }
  const double r = Sizing().Radius(size);
  if (!std::isfinite(r)) {
    Shape = THitShape();
    return true;
  }
  // Uses the same size rule, radius and scale as InternalDraw, so that the hit area matches the
  // picture; a change to one has to be made in the other. The rectangle around the shape counts as
  // hit, including its corners.
  Shape = THitShape::Rect(BubbleRect(Layer, value, r, true).Scaled(value.GetScale()));
  return true;
}

void TQVBubbleChart::DrawGlyph(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) {
  if (Value == nullptr) return;
  // SetCanvasResources changes the canvas, and the guard restores its state on leaving. The glyph
  // fills ARect whatever the value's size is.
  TCanvasStateGuard state(Canvas);
  SetCanvasResources(Canvas, Value, false, false);
  DrawShape(Canvas, ARect, nullptr, FStyle, true, TAlphaColors::LightGray, TAlphaColors::Black,
            TQVCustomChartPointInfo::FrameWidthFor(std::fabs(ARect.Width())), GetOpacity() * Value->GetOpacity());
}

void TQVBubbleChart::Published(TPropertyList& List) {
  using C = TQVBubbleChart;
  List.Add("Alignment", &C::GetAlignment, &C::SetAlignment).Default(tdaMiddleCenter);
  // The option lives in the value collection, which writes it; storing it here too would put it in
  // the form twice.
  List.Add("SizeOption", &C::GetSizeOption, &C::SetSizeOption).Stored(false);
  List.AddColor("NegativeSizeColor", &C::GetNegativeSizeColor, &C::SetNegativeSizeColor)
      .Default(DefaultNegativeSizeColor);
  List.Add("NegativeSizeVisible", &C::GetNegativeSizeVisible, &C::SetNegativeSizeVisible).Default(false);
  // Neither limit declares a default, so both are written with the form.
  List.Add("MinBubbleSize", &C::GetMinBubbleSize, &C::SetMinBubbleSize);
  List.Add("MaxBubbleSize", &C::GetMaxBubbleSize, &C::SetMaxBubbleSize);
  List.Add("Style", &C::GetStyle, &C::SetStyle).Default(ssEllipse);
}

// ---- data hint

std::string TQVBubbleChart::GetHintText(int32_t Index) const {
  const TQVBubbleChartValues* values = GetValues();
  if (Index < 0 || Index >= values->Count()) return {};
  // Shows the stored size with its sign, so a bubble drawn for -60 reads -60 here.
  return TQVChart::GetHintText(Index) + "\nSize " + FormatFloat("#,##0.###", values->GetItem(Index)->GetSize());
}

}  // namespace qv
