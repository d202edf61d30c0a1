/*
 * Turns each value of a series into a bar, hit-tests it and paints it, alone or stacked and
 * clustered with other series of the panel. Geometry runs one way: category, origin, offset and
 * group context give an extent in axis units, which the axis mapping turns into a pixel rectangle.
 * Painting and hit testing share that path, so a bar is found where it is seen. A paint first
 * settles what all bars have in common, then draws the layers, then the labels. The orientation
 * decides which axis carries values, and the limits, captions and index window all depend on it.
 */
#include "qv/BarCharts/BarChart.h"

#include <algorithm>
#include <cmath>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/Painters.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartList.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/SeriesPass/SeriesPass.h"
#include "qv/rtl/Exceptions.h"
#include "qv/rtl/Restore.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Collection.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVBarChartValue, TQVChartValue, (MakeInstance<TQVBarChartValue, TCollection>),
                &TQVBarChartValue::Published, 0)
QV_DEFINE_CLASS(TQVBarChartValues, TQVChartValues, nullptr, nullptr, QV_CHART_VALUES_CREATOR(TQVBarChartValues))
QV_DEFINE_CLASS(TQVCustomBarChart, TQVChart, nullptr, nullptr, ctBar)
QV_DEFINE_CLASS(TQVBarChart, TQVCustomBarChart, (MakeInstance<TQVBarChart, TComponent>), &TQVBarChart::Published, ctBar)

namespace {

// Its measured width or height is the distance by which LabelPoint moves a label away from its
// bar.
constexpr const char* LabelSample = "W";

// Keeps a series' preview flag across a change that is not a change of its values.
auto KeepPreview(TQVCustomChart& Chart) {
  // The flag is read now and put back when the returned guard goes out of scope, so a caller must
  // hold the guard in a named variable until its last Changed call is done.
  return TRestore([&Chart, preview = Chart.GetPreview()] {
    if (Chart.GetPreview() == preview) return;
    // Only the flag: the values are there already.
    if (preview && Chart.GetValues()->Count() == 0) return;
    Chart.SetPreview(preview);
  });
}

}  // namespace

// ---- TQVBarChartValue

void TQVBarChartValue::SetImageIndex(int32_t Value) {
  // Everything below -1 becomes -1, the published default, so two different negative inputs count
  // as the same value.
  if (Value < -1) Value = -1;
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  Changed(false);
}

void TQVBarChartValue::SetParentStyle(bool Value) {
  if (Value == FParentStyle) return;
  FParentStyle = Value;
  Changed(false);
}

void TQVBarChartValue::SetStyle(TBarChartStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  // GetBarStyle ignores a value's own style while this flag is set, so the new style would not
  // show without clearing it.
  FParentStyle = false;
  Changed(false);
}

// Null when the value is in no collection or its collection belongs to something other than a bar
// series; callers must test for it.
TQVCustomBarChart* TQVBarChartValue::GetBarChart() const noexcept {
  const TQVChartValues* values = GetCollection();
  return values != nullptr ? dynamic_cast<TQVCustomBarChart*>(values->GetOwnerChart()) : nullptr;
}

void TQVBarChartValue::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source->InheritsFrom(TQVBarChartValue::StaticClass())) {
    // The fields are copied directly because SetStyle would clear the parent flag, and a source
    // with both a style and ParentStyle on would not be reproduced.
    const auto* source = static_cast<const TQVBarChartValue*>(Source);
    FImageIndex = source->FImageIndex;
    FParentStyle = source->FParentStyle;
    FStyle = source->FStyle;
  }
  TQVChartValue::Assign(Source);
}

// Selects by the bar's outline instead of the value's point. Without a chart, panel or either axis
// there is no outline to work out, so the base class decides.
bool TQVBarChartValue::Selectable(const TRectF& SelRect, TQVChartSelectionAction Action) const {
  const TQVCustomBarChart* chart = GetBarChart();
  const TQVChartAxis* h = chart != nullptr ? chart->GetHorizontalAxis() : nullptr;
  const TQVChartAxis* v = chart != nullptr ? chart->GetVerticalAxis() : nullptr;
  if (chart == nullptr || chart->GetPanel() == nullptr || h == nullptr || v == nullptr)
    return TQVChartValue::Selectable(SelRect, Action);
  // The series' own hit shape, with the rectangle (axis units) mapped to pixels as the hit tests map it.
  const TSeriesLayer layer(*chart, h->GetMappingRect());
  // An axis may run against the pixel direction, as a vertical one does when larger values lie
  // higher up. Top and bottom then swap in the mapping, and Normalised puts the edges back in
  // order before the overlap test.
  const TRectD pixels =
      TRectD{layer.Mapping.X.ToExactPixel(SelRect.Left), layer.Mapping.Y.ToExactPixel(SelRect.Top),
             layer.Mapping.X.ToExactPixel(SelRect.Right), layer.Mapping.Y.ToExactPixel(SelRect.Bottom)}
          .Normalised();
  THitShape shape;
  if (!chart->HitBar(layer, this, shape)) return false;
  // Toggling accepts a bar only while it is not selected yet; a plain select accepts it either
  // way.
  return shape.Hits(pixels) && (Action == csaSelect || (Action == csaToggle && !GetSelected()));
}

void TQVBarChartValue::Published(TPropertyList& List) {
  using V = TQVBarChartValue;
  List.Add("ImageIndex", &V::GetImageIndex, &V::SetImageIndex).Default(-1);
  List.Add("ParentStyle", &V::GetParentStyle, &V::SetParentStyle).Default(true);
  List.Add("Style", &V::GetStyle, &V::SetStyle).Default(bcsRectangle);
}

// ---- TQVBarChartValues

TQVBarChartValue* TQVBarChartValues::AddBar(double Value, const std::string& Caption, TAlphaColor Color,
                                            int32_t ImageIndex) {
  // Holds the update open over both steps, so that adding the value and giving it its image belong
  // to one change of the collection.
  TCollectionUpdate bracket(*this);
  auto* value = As<TQVBarChartValue>(TQVChartValues::Add({Value}, Caption, Color));
  value->SetImageIndex(ImageIndex);
  return value;
}

TQVBarChartValue* TQVBarChartValues::Add() { return As<TQVBarChartValue>(TQVChartValues::Add()); }

TQVBarChartValue* TQVBarChartValues::Add(double Value, const std::string& Caption, TAlphaColor Color,
                                         int32_t ImageIndex) {
  return AddBar(Value, Caption, Color, ImageIndex);
}

TQVCustomBarChart* TQVBarChartValues::GetOwnerBarChart() const noexcept {
  return dynamic_cast<TQVCustomBarChart*>(GetOwnerChart());
}

// Gives one end of the range that an axis must show. The category axis gets half a slot of room on
// each side, and the value axis is stretched to include the origin the bars stand on.
double TQVBarChartValues::AxisLimit(int32_t Dimension, bool Maximum) const {
  auto base = [this, Maximum](int32_t D) {
    return Maximum ? TQVChartValues::GetAxisMaximum(D) : TQVChartValues::GetAxisMinimum(D);
  };
  const TQVCustomBarChart* owner = GetOwnerBarChart();
  if (owner == nullptr) return base(Dimension);
  // The orientation's ordinal is used directly as the number of the value dimension, so the order
  // of the enumeration's members matters here.
  const int32_t valueDim = static_cast<int32_t>(owner->GetOrientation());
  const int32_t categoryDim = valueDim == 0 ? 1 : 0;
  // The category limit comes from the dimension after the last one: base limits of 0 and 4 become
  // -0.5 and 4.5, which leaves the outer bars whole. The value limit reads dimension 0 whichever
  // axis shows it, and scans again when NaN or infinity has spoilt the base result.
  double r;
  if (Dimension == categoryDim)
    r = base(GetDimensionCount()) + (Maximum ? 0.5 : -0.5);
  else if (Dimension == valueDim)
    r = std::isfinite(base(0)) ? base(0) : FiniteExtreme(Maximum);
  else
    r = base(Dimension);
  // Percent stacks keep the limit as it is, and so do the other dimensions. Elsewhere the origin
  // joins in: with origin 0 and values from 20 to 50 the minimum becomes 0 and the maximum stays
  // 50.
  if (owner->GetGroupStyle() == gsStacked100 || Dimension != valueDim) return r;
  const double origin = owner->GetAdjOrigin();
  return Maximum ? std::max(origin, r) : std::min(origin, r);
}

double TQVBarChartValues::FiniteExtreme(bool Maximum) const {
  // Starts at the infinity that any finite value beats. If there is no finite value it is returned
  // unchanged, and the comparison with the origin in AxisLimit then yields the origin itself,
  // except for percent stacks.
  double r = Maximum ? -HUGE_VAL : HUGE_VAL;
  for (int32_t i = 0; i < Count(); ++i) {
    const double v = GetItem(i)->GetValue(0);
    if (std::isfinite(v)) r = Maximum ? std::max(r, v) : std::min(r, v);
  }
  return r;
}

double TQVBarChartValues::GetAxisMaximum(int32_t Dimension) const { return AxisLimit(Dimension, true); }

double TQVBarChartValues::GetAxisMinimum(int32_t Dimension) const { return AxisLimit(Dimension, false); }

// ---- TQVCustomBarChart

TQVCustomBarChart::TQVCustomBarChart(TComponent* AOwner) : TQVChart(AOwner) {
  SetAxesHints({ahReserved1});
  // While the base constructor runs, virtual calls do not reach this class. The list is therefore
  // made again here, so that it holds the bar values which GetValues casts to.
  RecreateChartValues();
}

TQVBarChartValues* TQVCustomBarChart::GetValues() const { return As<TQVBarChartValues>(TQVChart::GetValues()); }

std::unique_ptr<TQVChartValues> TQVCustomBarChart::CreateChartValues() {
  return std::make_unique<TQVBarChartValues>(this, TQVBarChartValue::StaticClass());
}

void TQVCustomBarChart::CreatePreviewValues() {
  static constexpr struct {
    const char* Caption;
    double Value;
  } Samples[] = {
      {"Manufacturing", 1000}, {"Marketing", 3000}, {"Research", 500}, {"Development", 4000}, {"Purchases", 1500},
  };
  TQVBarChartValues* values = GetValues();
  FillPreview([&] {
    for (const auto& sample : Samples) values->Add(sample.Value, sample.Caption, 0, -1);
  });
}

// Runs Fill through the base class's preview filling. For dated samples the date switch comes
// after the values, and the preview flag is then set once more because that switch is a change to
// the list.
void TQVCustomBarChart::FillPreview(const std::function<void()>& Fill, bool DateTime) {
  FillPreviewValues(Fill);
  if (!DateTime) return;
  TQVChart::GetValues()->SetIsDateTime(true);
  SetPreview(true);
}

void TQVCustomBarChart::SetBarSizePct(int32_t Value) {
  // Clamped before the comparison, so an out-of-range input that ends up at the current size
  // causes no change notice.
  Value = ClampBarSizePct(Value);
  if (Value == FBarSizePct) return;
  FBarSizePct = Value;
  Changed();
}

void TQVCustomBarChart::SetBarStyle(TBarChartStyle Value) {
  if (Value == FBarStyle) return;
  FBarStyle = Value;
  Changed();
}

// Series of one group on a panel must lie the same way, so a change is passed on to the other bar
// series of the group.
void TQVCustomBarChart::SetOrientation(TBarOrientation Value) {
  if (Value == FOrientation) return;
  // Declared before the changes so that it is released after the final Changed, which could
  // otherwise cost the series its preview state.
  const auto keep = KeepPreview(*this);
  // Must be stored before the loop. Each member told to turn goes through the group in its turn
  // and calls back here, and the equality test above ends that recursion.
  FOrientation = Value;
  if (GetPanel() != nullptr && GetGroupStyle() != gsNone) {
    for (TQVCustomChart* chart : *GetPanel()->GetCharts()) {
      auto* bar = dynamic_cast<TQVCustomBarChart*>(chart);
      if (bar != nullptr && bar != this && bar->GetGroup() == GetGroup()) bar->SetOrientation(Value);
    }
  }
  // The list's limits swap their dimensions with the orientation (see AxisLimit), so what was
  // worked out before no longer holds.
  GetValues()->SetNeedMetaUpdate();
  Changed(nullptr);
}

void TQVCustomBarChart::SetUseOrigin(bool Value) {
  if (Value == FUseOrigin) return;
  const auto keep = KeepPreview(*this);
  FUseOrigin = Value;
  // The origin takes part in the value limits, so they have to be worked out again.
  GetValues()->SetNeedMetaUpdate();
  Changed(nullptr);
}

void TQVCustomBarChart::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source != this && Source->InheritsFrom(TQVCustomBarChart::StaticClass())) {
    // Copied without the setters, so assigning does not turn the other series of the group. The
    // base class call at the end runs for any source.
    const auto* source = static_cast<const TQVCustomBarChart*>(Source);
    FUseOrigin = source->FUseOrigin;
    FBarSizePct = source->FBarSizePct;
    FBarStyle = source->FBarStyle;
    FOrientation = source->FOrientation;
  }
  TQVChart::Assign(Source);
}

// ---- groups, origin and offset

TQVCustomChart* TQVCustomBarChart::GetGroupPrevious() const {
  if (GetGroupStyle() == gsNone || GetPanel() == nullptr) return nullptr;
  return GetPanel()->GetCharts()->FindGroupPrevious(this);
}

// Asks back through the group until a series has no bar series before it, and that one's setting
// counts for all. Bars of one group thus start from the same origin even when their own UseOrigin
// differs.
double TQVCustomBarChart::GetAdjOrigin() const {
  if (const auto* previous = dynamic_cast<const TQVCustomBarChart*>(GetGroupPrevious()))
    return previous->GetAdjOrigin();
  if (!FUseOrigin) return 0;
  const TQVChartAxis* vertical = GetVerticalAxis();
  const TQVAxisGrid* grid = vertical != nullptr ? vertical->GetGrid() : nullptr;
  return grid != nullptr ? grid->GetOrigin() : 0;
}

// Follows the group back in the same way as GetAdjOrigin, so grouped bars move together.
double TQVCustomBarChart::GetAdjOffsetVertical() const {
  if (const auto* previous = dynamic_cast<const TQVCustomBarChart*>(GetGroupPrevious()))
    return previous->GetAdjOffsetVertical();
  return TQVChart::GetAdjOffsetVertical();
}

TBarGroupContext TQVCustomBarChart::GroupContext(const TQVBarChartValue* Value, const TQVCustomChart* Previous,
                                                 int32_t Dimension) const {
  // Collects what BarExtent needs to know about the other series; fields that do not concern the
  // group style keep their defaults.
  TBarGroupContext context;
  const int32_t index = Value->GetIndex();
  const TQVCustomChartPanel* panel = GetPanel();
  // The sum of the earlier series at the same index, which is where a stacked bar begins. Previous
  // is null for an ungrouped series and for the first of a group.
  if (Previous != nullptr) context.Cumulative = Previous->GetCumulativeValue(index, Dimension, ClassType());
  switch (GetGroupStyle()) {
    case gsStacked100: {
      // Alone (without a panel) a series is its whole group.
      context.Total = panel != nullptr ? GetCumulativeTotal(index, Dimension, ClassType()) : Value->GetValue(Dimension);
      if (const TQVChartAxis* axis = ValueAxis()) {
        context.AxisMinimum = axis->GetMinimum();
        context.AxisMaximum = axis->GetMaximum();
      }
      break;
    }
    case gsClustered:
      if (panel != nullptr) {
        int32_t count = 0;
        for (const TQVCustomChart* chart : *panel->GetCharts()) {
          // Taken before the count goes up, so it is this series' place from zero. With three
          // visible clustered series of one class and group, the second gets index 1 and count 3.
          // The series counts itself even when hidden, while others must be visible, clustered, in
          // the same group and of this class or derived from it.
          if (chart == this) context.ClusterIndex = count;
          if (chart == this || (chart->GetVisible() && chart->GetGroup() == GetGroup() &&
                                chart->GetGroupStyle() == gsClustered && chart->InheritsFrom(ClassType())))
            ++count;
        }
        // At least 1, so the slot can be divided by it even if the loop counted nothing.
        context.ClusterCount = std::max(count, 1);
      }
      break;
    default:
      break;
  }
  return context;
}

// ---- geometry

TRectF MapBar(const TAxesMapping& Mapping, const TBarExtent& Extent, TBarOrientation Orientation, bool Exact) {
  // Horizontal bars have their categories on Y and their values on X, so the two mappings trade
  // places here and the extent itself stays free of orientation.
  const bool horizontal = Orientation == boHorizontal;
  const TAxisMapping& category = horizontal ? Mapping.Y : Mapping.X;
  const TAxisMapping& value = horizontal ? Mapping.X : Mapping.Y;
  // Hit tests ask for exact pixels; painting uses the ordinary pixel mapping.
  auto map = [Exact](const TAxisMapping& M, double V) { return Exact ? M.ToExactPixel(V) : M.ToPixel(V); };
  return BarPixelRect(map(category, Extent.CategoryLow), map(category, Extent.CategoryHigh),
                      map(value, Extent.ValueBase), map(value, Extent.ValueEnd), Orientation);
}

TQVChartAxis* TQVCustomBarChart::CategoryAxis() const {
  return FOrientation == boHorizontal ? GetVerticalAxis() : GetHorizontalAxis();
}

TQVChartAxis* TQVCustomBarChart::ValueAxis() const {
  return FOrientation == boHorizontal ? GetHorizontalAxis() : GetVerticalAxis();
}

// The index is the position, so bar 3 is centred on 3 and its slot runs from 2.5 to 3.5, matching
// the half slot added in AxisLimit.
double TQVCustomBarChart::CategoryOf(const TQVChartValue* Value) const { return Value->GetIndex(); }

double TQVCustomBarChart::HalfWidth() const { return BarHalfWidth(FBarSizePct); }

// The distance in pixels between categories 0 and 1. It carries a sign and is negative when the
// axis runs against the pixel direction, so size comparisons need its absolute value.
double TQVCustomBarChart::SlotPixels(const TAxesMapping& Mapping) const {
  const TAxisMapping& category = FOrientation == boHorizontal ? Mapping.Y : Mapping.X;
  return category.ToPixel(1.0) - category.ToPixel(0.0);
}

TRectF TQVCustomBarChart::GetBarRect(const TAxesMapping& Mapping, const TQVBarChartValue* Value,
                                     const TQVCustomChart* Previous, double HalfWidth, double Origin, double Offset,
                                     bool Exact) const {
  if (Value == nullptr) return {};
  // A value outside a collection has no default dimension to ask for and uses the first.
  const int32_t dimension = Value->GetCollection() != nullptr ? Value->GetCollection()->GetDefaultDimension() : 0;
  // Everything up to this point is in axis units; pixels come in with MapBar, so grouping and
  // origin do not depend on the size of the chart.
  const TBarExtent e = BarExtent(CategoryOf(Value), HalfWidth, Value->GetDefValue(), Origin, Offset, GetGroupStyle(),
                                 FOrientation, GroupContext(Value, Previous, dimension));
  return MapBar(Mapping, e, FOrientation, Exact);
}

TRectF TQVCustomBarChart::GetBarRect(const TRectF& ChartRect, const TQVBarChartValue* Value,
                                     const TQVCustomChart* Previous, double HalfWidth, double Origin,
                                     double Offset) const {
  return GetBarRect(TAxesMapping(GetHorizontalAxis(), GetVerticalAxis(), ChartRect), Value, Previous, HalfWidth, Origin,
                    Offset);
}

TRectF TQVCustomBarChart::GetBarRect(const TRectF& ChartRect, const TQVBarChartValue* Value) const {
  // Fills in the group, width, origin and offset from the series' present state, the same sources
  // InternalDraw uses for a paint.
  return GetBarRect(ChartRect, Value, GetGroupPrevious(), HalfWidth(), GetAdjOrigin(), GetAdjOffsetVertical());
}

// On false the shape is left untouched, so a caller must test the result before using it.
bool TQVCustomBarChart::HitBar(const TSeriesLayer& Layer, const TQVBarChartValue* Value, THitShape& Shape) const {
  if (Value == nullptr || CategoryAxis() == nullptr || ValueAxis() == nullptr) return false;
  const TRectF r =
      GetBarRect(Layer.Mapping, Value, GetGroupPrevious(), HalfWidth(), GetAdjOrigin(), GetAdjOffsetVertical(), true);
  Shape = THitShape::Rect(TRectD::From(r));
  return true;
}

bool TQVCustomBarChart::HitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const {
  const TQVChartValues* values = TQVChart::GetValues();
  if (Index < 0 || Index >= values->Count()) return false;
  return HitBar(Layer, dynamic_cast<const TQVBarChartValue*>(values->GetItem(Index)), Shape);
}

TBarChartStyle TQVCustomBarChart::GetBarStyle(const TQVBarChartValue* Value) const {
  // A null value takes the series' style, which lets DrawBar paint a bar that stands for no value.
  return Value == nullptr || Value->GetParentStyle() ? FBarStyle : Value->GetStyle();
}

// ---- painting one bar

bool TQVCustomBarChart::CustomDraw(TCanvas& Canvas, const TRectF& Rect, const TQVBarChartValue* Value) {
  bool defaultDraw = true;
  FValuesTakenAway = false;
  if (!FOnCustomDrawValue) return true;
  // The handler may delete values, so the count is taken first. If fewer remain afterwards, Value
  // may no longer exist, and the result is false whatever the handler answered, because DrawBar
  // would go on to read its opacity.
  const int32_t count = GetValues()->Count();
  FOnCustomDrawValue(this, Canvas, Rect, Value, defaultDraw);
  FValuesTakenAway = GetValues()->Count() < count;
  return defaultDraw && !FValuesTakenAway;
}

void TQVCustomBarChart::PaintBarStyle(TCanvas& Canvas, const TRectF& Rect, TBarChartStyle Style, float A) const {
  TQVShapeStyle shape = ssRectangle;
  // Styles with a matching shape are drawn as that shape; gradient and arrow have drawing code of
  // their own, and any other style paints nothing.
  if (BarShapeStyle(Style, shape)) {
    DrawShape(Canvas, Rect, nullptr, shape, true, TAlphaColors::LightGray, TAlphaColors::Black, 3.0f, A);
  } else if (Style == bcsGradient) {
    // The gradient ends in the canvas's current fill colour, so the value's resources must be set
    // beforehand. The cast relies on both orientation enumerations having the same ordinals.
    LineGradient(Canvas, Rect, {0x0000000Fu, Canvas.Fill()->GetColor()}, 1,
                 static_cast<TGradientOrientation>(FOrientation), A);
  } else if (Style == bcsArrow) {
    const TBarArrow arrow = BarArrowGeometry(Rect, FOrientation, FBarSizePct);
    DrawArrow(Canvas, arrow.Start.X, arrow.Start.Y, arrow.End.X, arrow.End.Y, arrow.Width, std::string(),
              {arwEndHead, arwFilledHead}, CanvasDiv(arrow.Width, 2), A, TAlphaColors::Black);
  }
}

void TQVCustomBarChart::DrawBar(TCanvas& Canvas, const TRectF& Rect, const TQVBarChartValue* Value) {
  if (!CustomDraw(Canvas, Rect, Value)) return;
  // The two opacities multiply: a value at 0.5 in a series at 0.8 is painted at 0.4.
  const float opacity = (Value != nullptr ? Value->GetOpacity() : 1.0f) * GetOpacity();
  PaintBarStyle(Canvas, Rect, GetBarStyle(Value), opacity);
}

TRectF TQVCustomBarChart::PaintRect(const TAxesMapping& Mapping, const TQVBarChartValue* Value,
                                    const TQVCustomChart* Previous, double HalfWidth, double Origin,
                                    double Offset) const {
  // Bars and their labels both take their rectangle from here, so a change to it moves the two
  // together.
  return GetBarRect(Mapping, Value, Previous, HalfWidth, Origin, Offset);
}

void TQVCustomBarChart::PaintValue(TCanvas& Canvas, TRectF& Rect, const TQVBarChartValue* Value, const TSeriesLayer&) {
  DrawBar(Canvas, Rect, Value);
}

TPointF TQVCustomBarChart::LabelPoint(TCanvas& Canvas, const TRectF& R, const std::string& Text, double Slot) const {
  // Shrinks the bar to a strip one text line high at its top, then shifts that strip up for
  // vertical bars or to the right for horizontal ones. With a bar top at 100 and a text height of
  // 14, the strip goes from 100..114 to 86..100 and the label is centred at about 93.
  TRectF r = FixRect(R);
  r.Bottom = r.Top + Canvas.TextHeight(Text);
  r = QVInflateRect(r, CanvasTrunc(Slot / 2 - 2), 0);
  if (FOrientation == boHorizontal)
    r = OffsetQVRect(r, Canvas.TextWidth(LabelSample), 0);
  else
    r = OffsetQVRect(r, 0, -Canvas.TextHeight(LabelSample));
  return CanvasCenterPoint(r);
}

void TQVCustomBarChart::DrawGlyph(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) {
  // Puts the canvas back as it was on return, since the next call changes its brush and pen.
  TCanvasStateGuard state(Canvas);
  SetCanvasResources(Canvas, Value, false, false);
  TRectF r = ARect;
  // The given rectangle is used as the bar itself, with no axis mapping, so the symbol fills it
  // whatever the value's size.
  PaintValue(Canvas, r, dynamic_cast<const TQVBarChartValue*>(Value), TSeriesLayer(*this, ARect));
}

// ---- axes

bool TQVCustomBarChart::WantsCaptions(const TQVChartAxis* Axis) const {
  // Bars without any caption keep the numbers on their category axis.
  if (Axis == nullptr || !TQVChart::GetValues()->GetHasCaptions()) return false;
  // Captions name categories, so they go on the sides where the categories run: left and right for
  // horizontal bars, bottom and top for vertical ones.
  const TQVChartAxisLocation location = Axis->GetLocation();
  if (FOrientation == boHorizontal) return location == calLeft || location == calRight;
  return location == calBottom || location == calTop;
}

std::string TQVCustomBarChart::GetAxisCaption(const TQVChartAxis* Axis, int32_t& Index, double Value) const {
  if (Axis == nullptr) return {};
  if (!WantsCaptions(Axis)) return Axis->FormatValue(Value);
  // Index is both input and result. It is walked down until it no longer exceeds Value: from 5
  // with Value 2.5 it stops at 2. It is not walked up, and the loop does not take it below 0.
  const TQVChartValues* values = TQVChart::GetValues();
  while (Index > 0 && Index > Value) --Index;
  // Axis positions beyond the last bar get an empty caption.
  if (Index < 0 || Index >= values->Count()) return {};
  return values->GetItem(Index)->GetCaption();
}

void TQVCustomBarChart::UpdateAxisInfo(TQVChartAxis* Axis) {
  // The window follows the category axis, whichever of the two axes reports.
  if (Axis != nullptr && (Axis == GetHorizontalAxis() || Axis == GetVerticalAxis())) DoUpdateAxisInfo(CategoryAxis());
  // Without a panel the series has to ask for its own repaint.
  if (GetPanel() == nullptr) Invalidate();
}

void TQVCustomBarChart::DoUpdateAxisInfo(TQVChartAxis* Axis) {
  const TQVChartValues* values = TQVChart::GetValues();
  if (Axis == nullptr) {
    TQVChart::DoUpdateAxisInfo(Axis);
    return;
  }
  int32_t first = 0, last = 0;
  // Turns the zoomed part of the category axis into the first and last index, so that bars outside
  // it need no work.
  BarIndexWindow(Axis->GetZooming(), values->GetSorted(), Axis->GetZoomMinimum(), Axis->GetZoomMaximum(),
                 values->Count(), first, last);
  SetIndexWindow(first, last);
}

// ---- drawing

struct TQVCustomBarChart::TDrawContext {
  // Worked out once per paint and the same for each bar. Slot is in pixels, while Half is in
  // category units, where a whole slot is 1.
  double Slot = 0, Half = 0, Origin = 0, Offset = 0;
  const TQVCustomChart* Previous = nullptr;
  // Bars narrower than a pixel, nothing asked of each bar and no label printed: one bar per pixel column.
  bool Merge = false;
};

// Tells whether a bar can join a batch of rectangles, and with which look. A custom draw handler,
// a scaled value or a style other than the two tested needs a paint of its own.
bool TQVCustomBarChart::RunStyle(const TQVBarChartValue* Value, const TValueStyle& Style, const TSeriesLayer& Layer,
                                 const TRectRunStyle& Shadow, TRectRunStyle& Look) const {
  if (FOnCustomDrawValue || Style.Scale != 1) return false;
  const TBarChartStyle style = GetBarStyle(Value);
  if (style != bcsRectangle && style != bcsTriangleUp) return false;
  // All bars of a shadow layer share the shadow's look. Elsewhere the series' brush and pen serve
  // as the base, and the value's own colours and thickness go on top.
  if (Layer.Shadow) {
    Look = Shadow;
  } else {
    Look.Brush = GetBrush();
    Look.Pen = GetPen();
    Look.Fill = Style.Fill;
    Look.Stroke = Style.Stroke;
    Look.Thickness = Style.Thickness;
  }
  // Set after the branches because copying the shadow's look would overwrite it; a value's opacity
  // applies to its shadow too.
  Look.Opacity = Style.Opacity;
  return true;
}

void TQVCustomBarChart::AddRun(TRectRunPainter& Runs, const TRectF& Rect, const TQVBarChartValue*,
                               const TRectRunStyle& Look) const {
  Runs.AddRect(Rect, Look);
}

// Paints one layer in index order. Plain bars are gathered into runs, others are painted singly,
// and the flushes in between keep later bars on top of earlier ones.
void TQVCustomBarChart::DrawLayer(TSeriesPass& Pass, const TSeriesLayer& Layer, const TDrawContext& Context) {
  TCanvas& canvas = Pass.Canvas();
  const TQVChartValues* values = TQVChart::GetValues();
  // The layer's own resources (the shadow's brush and pen, or the series' without value), kept as copies:
  // the canvas changes while the layer is drawn.
  std::unique_ptr<TBrush> layerBrush;
  std::unique_ptr<TFont> layerFont;
  std::unique_ptr<TStrokeBrush> layerPen;
  SaveCanvasResources(canvas, layerBrush, layerFont, layerPen);
  TRectRunStyle layerLook;
  layerLook.Brush = layerBrush.get();
  layerLook.Pen = layerPen.get();
  layerLook.Fill = layerBrush->GetColor();
  layerLook.Stroke = layerPen->GetColor();
  layerLook.Thickness = layerPen->GetThickness();

  TRectRunPainter runs(canvas, Context.Merge);
  // Joins bars that fall on the same pixel column, or row for horizontal bars; it is fed only
  // while Context.Merge is on.
  TColumnMerger merger(FOrientation);
  auto emit = [&runs](const TRectF& R, const TRectRunStyle& Look) { runs.AddRect(R, Look, false); };
  for (int32_t i = Pass.First(); i <= Pass.Last(); ++i) {
    const TValueStyle style = Pass.Style(i, TStyleRole::Fill, true);
    if (!style.Drawn) continue;
    const auto* value = static_cast<const TQVBarChartValue*>(values->GetItem(i));
    TRectF r = PaintRect(Layer.Mapping, value, Context.Previous, Context.Half, Context.Origin, Context.Offset);
    r = ScaledRect(r, style.Scale);
    TRectRunStyle look;
    if (RunStyle(value, style, Layer, layerLook, look)) {
      if (Context.Merge)
        merger.Push(r, look, emit);
      else
        AddRun(runs, r, value, look);
      continue;
    }
    // Painted on its own: what came before goes first, and the canvas takes this value's resources.
    merger.Flush(emit);
    // The merger must be flushed first because it hands its last bar to the runs. In the opposite
    // order that bar would wait there and be drawn after the one painted next.
    runs.Flush();
    // Set again for each single bar, since the runs and earlier bars may have left other resources
    // on the canvas.
    if (Layer.Shadow) {
      canvas.SetFill(layerBrush.get());
      canvas.SetStroke(layerPen.get());
    } else {
      SetCanvasResources(canvas, value, true, true);
    }
    PaintValue(canvas, r, value, Layer);
  }
  // Hands over what is still waiting after the last value; without these two flushes the final
  // bars would be missing.
  merger.Flush(emit);
  runs.Flush();
}

void TQVCustomBarChart::InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) {
  if (CategoryAxis() == nullptr || ValueAxis() == nullptr) return;
  TSeriesPass pass(*this, Canvas, ChartRect);
  if (TQVChart::GetValues()->Count() == 0) return;
  TDrawContext context;
  // Measured before the test for an empty window, so the bar size is up to date even when zooming
  // leaves no bar in view.
  context.Slot = SlotPixels(pass.Main().Mapping);
  // The one result a paint leaves on the series: BarSize is the last paint's bar width, by definition.
  FBarSize = BarSizePixels(FBarSizePct, context.Slot);
  if (pass.Empty()) return;
  context.Half = HalfWidth();
  context.Origin = GetAdjOrigin();
  context.Offset = GetAdjOffsetVertical();
  context.Previous = GetGroupPrevious();
  // Labels switched on keep the bars apart only when a value of the window prints one.
  const auto printsLabel = [&pass] {
    std::string text;
    for (int32_t i = pass.First(); i <= pass.Last(); ++i)
      if (pass.LabelText(i, text)) return true;
    return false;
  };
  // With 70 percent bars, a slot of 1.2 pixels gives 0.84 and merges, while 1.5 gives 1.05 and
  // does not. The label scan comes last in the condition, so it runs only for bars this thin with
  // labels on.
  context.Merge =
      !FOnCustomDrawValue && std::fabs(context.Slot * FBarSizePct / 100.0) < 1 && !(pass.LabelsOn() && printsLabel());
  // All layers are finished before the first label, so no bar of this series covers one.
  pass.DrawLayers([&](const TSeriesLayer& Layer) { DrawLayer(pass, Layer, context); });
  if (!pass.LabelsOn()) return;
  std::string text;
  for (int32_t i = pass.First(); i <= pass.Last(); ++i) {
    // Uses the same test as DrawLayer, so a value without a bar gets no label either.
    if (!pass.Style(i, TStyleRole::Fill, true).Drawn || !pass.LabelText(i, text)) continue;
    const auto* value = static_cast<const TQVBarChartValue*>(&pass.Value(i));
    const TRectF r =
        PaintRect(pass.Main().Mapping, value, context.Previous, context.Half, context.Origin, context.Offset);
    const TPointF p = LabelPoint(Canvas, r, text, context.Slot);
    pass.DrawLabel(i, TLabelAnchor::Centre, {p.X, p.Y});
  }
}

// ---- published

void TQVCustomBarChart::PublishBarProperties(TPropertyList& List) {
  using C = TQVCustomBarChart;
  // Published in two groups so that a series class can take either one; TQVBarChart takes both.
  List.Add("BarSizePct", &C::GetBarSizePct, &C::SetBarSizePct).Default(70);
  List.Add("Orientation", &C::GetOrientation, &C::SetOrientation).Default(boVertical);
}

void TQVCustomBarChart::PublishOriginAndStyle(TPropertyList& List) {
  using C = TQVCustomBarChart;
  List.Add("UseOrigin", &C::GetUseOrigin, &C::SetUseOrigin).Default(true);
  // GetBarStyle is overloaded, and the cast picks the form without arguments, which reads the
  // series' own setting.
  List.Add("BarStyle", static_cast<TBarChartStyle (C::*)() const noexcept>(&C::GetBarStyle), &C::SetBarStyle)
      .Default(bcsRectangle);
}

void TQVBarChart::Published(TPropertyList& List) {
  PublishBarProperties(List);
  PublishOriginAndStyle(List);
}

// ---- data hint

int32_t TQVCustomBarChart::NearestValue(TPointF P, float, double& Distance) const {
  // Only the shapes count: MaxDistance 0 leaves the point search nothing to find.
  return TQVChart::NearestValue(P, 0, Distance);
}

std::string TQVCustomBarChart::GetHintText(int32_t Index) const {
  const TQVBarChartValues* values = GetValues();
  if (Index < 0 || Index >= values->Count()) return {};
  // With two or more dimensions a single number does not describe the value, so the base class
  // writes the text.
  if (values->GetDimensionCount() >= 2) return TQVChart::GetHintText(Index);
  const TQVChartValue* value = values->GetItem(Index);
  // A value without a caption is named by its place counted from one, so index 0 reads "#1".
  const std::string category = value->GetCaption().empty() ? "#" + std::to_string(Index + 1) : value->GetCaption();
  return HintCaption() + "\n" + category + ": " + HintValueText(ValueAxis(), value->GetValue(0));
}

}  // namespace qv
