/*
 * Builds a shape series in which a value can hold a whole series of its own and paint it inside
 * its shape. A sub-chart given directly, made from a type, cloned by Assign or cleared when its
 * component goes passes through SetSubChart, the one place that changes FSubChart, so ownership,
 * free notifications and change handlers are settled there. Painting runs from DrawShape to
 * DrawSubChart, which switches settings on the sub-chart and the two shared axes and puts them
 * back when it ends. A set shared by the values of all such series records which ownerless series
 * are already taken.
 */
#include "qv/Charts/ChartInChart.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/Painters.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartRegistry.h"
#include "qv/Charts/LineCharts.h"
#include "qv/SeriesPass/SeriesPass.h"
#include "qv/rtl/Exceptions.h"
#include "qv/rtl/Restore.h"
#include "qv/rtl/TypeInfo.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Collection.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVChartInChartValue, TQVShapeChartValue, (MakeInstance<TQVChartInChartValue, TCollection>),
                &TQVChartInChartValue::Published, 0)
QV_DEFINE_CLASS(TQVChartInChartValues, TQVShapeChartValues, nullptr, nullptr,
                QV_CHART_VALUES_CREATOR(TQVChartInChartValues))
QV_DEFINE_CLASS(TQVChartInChart, TQVCustomShapeChart, (MakeInstance<TQVChartInChart, TComponent>),
                &TQVChartInChart::Published, ctChartInChart)

static const TChartRegistration ChartInChartRegistration(TQVChartInChart::StaticClass());

// ---- TQVChartInChartValue

TQVChartInChartValue::TQVChartInChartValue(TCollection* Collection) : TQVShapeChartValue(Collection) {}

// Going through the setter frees an owned sub-chart together with its entry in OwnedSubCharts. On
// a referenced one it removes the change handler, which captures this value and would otherwise
// outlive it.
TQVChartInChartValue::~TQVChartInChartValue() { SetSubChart(nullptr); }

// Null when the value is in no collection, or in one whose owner chart is not of this class.
// Callers must test for it: SetSubChart then skips the nesting check and the free notification.
TQVChartInChart* TQVChartInChartValue::Series() const noexcept {
  TQVChartValues* values = GetCollection();
  return values != nullptr ? dynamic_cast<TQVChartInChart*>(values->GetOwnerChart()) : nullptr;
}

namespace {

// The ownerless series that some value has taken over: each belongs to one value only.
std::unordered_set<const TQVCustomChart*>& OwnedSubCharts() {
  // Entries are bare addresses, so one must leave the set when its series is freed. A later series
  // made at the same address would otherwise be refused as already taken.
  static std::unordered_set<const TQVCustomChart*> owned;
  return owned;
}

// Whether Chart is Series or draws it somewhere among its sub-charts (they form a tree, so this ends).
bool Frames(const TQVCustomChart* Chart, const TQVChartInChart* Series) {
  // Example: a value of A frames B, and a value of B is now given A. Frames(A, B) walks A's
  // values, reaches B and answers true, so the circle is refused.
  if (Chart == Series) return true;
  auto* frames = dynamic_cast<const TQVChartInChart*>(Chart);
  if (frames == nullptr) return false;
  for (const TQVChartInChartValue* value : *frames->GetValues())
    if (value->GetSubChart() != nullptr && Frames(value->GetSubChart(), Series)) return true;
  return false;
}

// Used in error messages, where a series without a name still has to be described: it becomes "a "
// and its class name.
std::string SeriesName(const TQVCustomChart& Chart) {
  return Chart.GetName().empty() ? "a " + Chart.ClassName() : Chart.GetName();
}

}  // namespace

void TQVChartInChartValue::SetSubChart(TQVCustomChart* Value) {
  // Setting the same series again has to end here. An owned one is already in OwnedSubCharts and
  // would be refused below as belonging to another value.
  if (Value == FSubChart) return;
  TQVChartInChart* series = Series();
  // A series drawn inside itself would draw (and copy) itself without end; an ownerless series would be
  // freed by each value that took it.
  if (Value != nullptr && series != nullptr && Frames(Value, series))
    throw EInvalidArgument(GetNamePath() + ": framing " + SeriesName(*Value) + " would draw " + SeriesName(*series) +
                           " inside itself");
  // Both refusals come before anything is changed, so after an exception the value still has its
  // former sub-chart and Value has not been taken over.
  if (Value != nullptr && Value->GetOwner() == nullptr && OwnedSubCharts().count(Value) != 0)
    throw EInvalidArgument(GetNamePath() + ": " + SeriesName(*Value) +
                           " already belongs to another value (give each value a series of its own)");
  // FSubChart is null before the old series is let go, so code that comes back to this value
  // meanwhile finds no sub-chart instead of one on its way out.
  if (TQVCustomChart* old = std::exchange(FSubChart, nullptr)) {
    if (old->GetOwner() != nullptr) {
      if (series != nullptr) old->RemoveFreeNotification(series);
      old->SetOnChange(nullptr);
    } else {
      OwnedSubCharts().erase(old);
      delete old;
    }
  }
  FSubChart = Value;
  // Ownership is not stored in the value: a missing component owner is what marks a series as the
  // value's own, here, at release and in the two getters for the form.
  if (Value != nullptr && Value->GetOwner() == nullptr) OwnedSubCharts().insert(Value);
  // Read from the series itself, so the type also fits one that was handed in and not made by
  // SetSubChartType.
  FSubChartType = qv::GetChartType(Value);
  if (FSubChart != nullptr) {
    // Asks for the series' Notification to be called when the component goes, which then clears
    // this reference. An owned sub-chart needs none, since the value itself frees it.
    if (series != nullptr && FSubChart->GetOwner() != nullptr) FSubChart->FreeNotification(series);
    // A change inside the sub-chart counts as a change of this value, so the outer series hears of
    // it.
    FSubChart->SetOnChange([this](TObject*) { Changed(false); });
  }
  Changed(false);
}

TQVCustomChart* TQVChartInChartValue::GetSubChartReference() const noexcept {
  return FSubChart != nullptr && FSubChart->GetOwner() != nullptr ? FSubChart : nullptr;
}

void TQVChartInChartValue::SetSubChartType(TQVChartType Value) {
  // Naming the present type again keeps the sub-chart with its settings. To get a fresh one of the
  // same type, set ctCustom first.
  if (Value == FSubChartType) return;
  if (Value == ctCustom) {
    SetSubChart(nullptr);
    return;
  }
  TClass cls = GetChartClass(Value);
  // Raised before the present sub-chart is touched. A registered class may also lack a factory and
  // then cannot be made from its type.
  if (cls == nullptr || cls->Factory == nullptr)
    throw EConvertError(GetNamePath() + ": no series class is registered for " + EnumName(Value));
  // Made without an owner, which is what lets SetSubChart take it over as the value's own.
  TObject* made = cls->Factory(nullptr);
  auto* chart = dynamic_cast<TQVCustomChart*>(made);
  if (chart == nullptr) {
    // Nothing else holds the object yet, so it is freed before raising; deleting null does
    // nothing.
    delete made;
    throw EConvertError(GetNamePath() + ": the class for " + EnumName(Value) + " made no series");
  }
  SetSubChart(chart);
}

void TQVChartInChartValue::SetTextBoxAlignment(T2DTextAlignment Value) {
  if (Value == FTextBoxAlignment) return;
  FTextBoxAlignment = Value;
  Changed(false);
}

void TQVChartInChartValue::Assign(const TPersistent* Source) {
  if (auto* source = dynamic_cast<const TQVChartInChartValue*>(Source); source != nullptr && source != this) {
    FTextBoxAlignment = source->FTextBoxAlignment;
    // A referenced sub-chart is cloned as well, so the two values do not share a series. The clone
    // is made before SetSubChart frees the old sub-chart, and a source without one clears it here.
    SetSubChart(source->FSubChart != nullptr ? source->FSubChart->Clone() : nullptr);
  }
  TQVShapeChartValue::Assign(Source);
}

void TQVChartInChartValue::Published(TPropertyList& List) {
  using V = TQVChartInChartValue;
  // New values take the default shape's style, size and alignment, not the streaming defaults: always
  // written.
  List.Find("Style")->NoDefault();
  List.Find("Width")->NoDefault();
  List.Find("Height")->NoDefault();
  List.Find("Alignment")->NoDefault();
  // The default has to equal the initial value of FTextBoxAlignment: a property at its default is
  // left out of the form, and reading then keeps what the constructor set.
  List.Add("TextBoxAlignment", &V::GetTextBoxAlignment, &V::SetTextBoxAlignment).Default(tdaBottomCenter);
  List.Add("SubChartType", &V::GetSubChartType, &V::SetSubChartType);
  // SubChartType is written for a reference too and makes a series of the value's own when read.
  // SetSubChart frees that one when it takes the component.
  List.AddReference("SubChart", &V::GetSubChartReference, &V::SetSubChart).Stored(&V::IsSubChartReferenceStored);
  // After SubChartType, which makes the owned sub-chart that this fills in place.
  List.AddObject("OwnedSubChart", &V::GetOwnedSubChart).Stored(&V::IsOwnedSubChartStored);
}

// The counterpart of GetSubChartReference: at most one of the two is not null, so a form stores
// the sub-chart either as a reference or in place, never both.
TQVCustomChart* TQVChartInChartValue::GetOwnedSubChart() const noexcept {
  return FSubChart != nullptr && FSubChart->GetOwner() == nullptr ? FSubChart : nullptr;
}

void TQVChartInChartValue::Loaded() {
  TQVShapeChartValue::Loaded();
  if (TQVCustomChart* owned = GetOwnedSubChart()) owned->Loaded();
}

// ---- TQVChartInChartValues

TQVChartInChartValues::TQVChartInChartValues(TPersistent* AOwner, TClass ValueClass)
    : TQVShapeChartValues(AOwner, ValueClass) {}

TQVChartInChartValue* TQVChartInChartValues::Add() { return As<TQVChartInChartValue>(TQVChartValues::Add()); }

TQVChartInChartValue* TQVChartInChartValues::Add(TQVCustomChart* Chart, const TRectF& Rect, TQVShapeStyle Style,
                                                 const std::string& Caption, TAlphaColor Color, int32_t ImageIndex) {
  // The bracket spans adding the shape and giving it its sub-chart, and it closes on an exception
  // too.
  TCollectionUpdate bracket(*this);
  auto* value = As<TQVChartInChartValue>(TQVShapeChartValues::Add(Rect, Style, Caption, Color, ImageIndex));
  value->SetSubChart(Chart);
  return value;
}

TQVChartInChartValue* TQVChartInChartValues::Add(TClass ChartClass, const TRectF& Rect, TQVShapeStyle Style,
                                                 const std::string& Caption, TAlphaColor Color, int32_t ImageIndex) {
  TCollectionUpdate bracket(*this);
  auto* value = As<TQVChartInChartValue>(TQVShapeChartValues::Add(Rect, Style, Caption, Color, ImageIndex));
  // The class is turned into its chart type and looked up again, so the sub-chart is of the class
  // registered for that type. A null ChartClass leaves a plain shape.
  if (ChartClass != nullptr) value->SetSubChartType(TQVCustomChart::GetChartType(ChartClass));
  return value;
}

TQVChartInChartValue* TQVChartInChartValues::GetItem(int32_t Index) const {
  return As<TQVChartInChartValue>(TQVChartValues::GetItem(Index));
}

// ---- TQVChartInChart

TQVChartInChart::TQVChartInChart(TComponent* AOwner)
    : TQVCustomShapeChart(AOwner),
      FSubChartVerticalAxis(CreateAxis(calLeft)),
      FSubChartHorizontalAxis(CreateAxis(calBottom)) {
  // While the base constructor runs, virtual calls do not reach this class's overrides. The points
  // info and the values are therefore made again here, and the colour is carried over to the new
  // shape.
  const TAlphaColor color = GetColor();
  FPointsInfo->SetOnChange(nullptr);
  FPointsInfo = CreatePointsInfo();
  FPointsInfo->GetBrush()->SetColor(color);
  // Attached after the colour is set, so that construction reports no change.
  FPointsInfo->SetOnChange([this](TObject* Sender) { SenderChanged(Sender); });
  // Needed before values are used: GetValues and the drawing code cast to the collection and value
  // classes that CreateChartValues of this class makes.
  RecreateChartValues();
}

TQVChartInChart::~TQVChartInChart() {
  // The values free the sub-charts they own while the series is still whole.
  GetValues()->Clear();
  // The handlers capture this series, and the axes are destroyed only after this body has run.
  FSubChartVerticalAxis->SetOnChange(nullptr);
  FSubChartHorizontalAxis->SetOnChange(nullptr);
}

TQVChartInChartValues* TQVChartInChart::GetValues() const { return As<TQVChartInChartValues>(TQVChart::GetValues()); }

std::unique_ptr<TQVChartValues> TQVChartInChart::CreateChartValues() {
  auto values = std::make_unique<TQVChartInChartValues>(this, TQVChartInChartValue::StaticClass());
  values->SetOnNotify([this](TQVChartValue* Value, TCollectionNotification Action) { ValueNotify(Value, Action); });
  return values;
}

std::unique_ptr<TQVCustomChartPointInfo> TQVChartInChart::CreatePointsInfo() {
  auto shape = std::make_unique<TQVDefaultShape>(this);
  shape->SetAlignment(tdaTopCenter);
  shape->SetStyle(ssFramedRectangle);
  return shape;
}

std::unique_ptr<TQVChartAxis> TQVChartInChart::CreateAxis(TQVChartAxisLocation Location) {
  auto axis = std::make_unique<TQVChartAxis>(nullptr);
  if (Location == calLeft) axis->GetTitle()->SetAngle(90);
  if (Location == calRight) axis->GetTitle()->SetAngle(270);
  axis->SetLocation(Location);
  // Outside design time the title text and visibility stay as a new axis has them.
  if (ComponentState().Contains(csDesigning)) {
    axis->GetTitle()->SetText(EnumName(Location));
    axis->SetVisible(Location == calLeft || Location == calBottom);
  }
  // Attached last, so the settings above report nothing to the series.
  axis->SetOnChange([this](TObject* Sender) { SenderChanged(Sender); });
  return axis;
}

void TQVChartInChart::CreatePreviewValues() {
  static constexpr struct {
    const char* Caption;
    TQVChartType Type;
    float X, Y;
  } Samples[] = {{"Research", ctArea, 5, 13},
                 {"Purchases", ctPie, 15, 75},
                 {"Manufacturing", ctArea, 100, 200},
                 {"Marketing", ctPie, 300, 100},
                 {"Development", ctPie, 400, 500}};
  FillPreviewValues([this] {
    for (const auto& s : Samples) {
      // An area where no pie series is registered.
      TClass cls = GetChartClass(s.Type) != nullptr ? GetChartClass(s.Type) : TQVAreaChart::StaticClass();
      // Framed, on white, so that the sub-chart's own colours read.
      TQVChartInChartValue* value =
          GetValues()->Add(cls, TRectF(s.X, s.Y, 100, 100), ssFramedRectangle, s.Caption, TAlphaColors::White, -1);
      TQVCustomChart* sub = value->GetSubChart();
      sub->SetPreview(true);
      // The frames are just 100 by 100 and some overlap: Research covers 5 to 105 across and 13 to
      // 113 down, Purchases starts at 15, 75. Value labels would crowd them.
      sub->SetOptions(sub->GetOptions() - coValueLabels);
    }
  });
}

void TQVChartInChart::SetAxisThreshold(int32_t Value) {
  // A negative size becomes 0, which switches the threshold off: DrawSubChart asks whether the
  // threshold exceeds the width and height, and neither is below 0.
  Value = std::max(Value, 0);
  if (Value == FAxisThreshold) return;
  FAxisThreshold = Value;
  Changed();
}

void TQVChartInChart::SetLabelThreshold(int32_t Value) {
  Value = std::max(Value, 0);
  if (Value == FLabelThreshold) return;
  FLabelThreshold = Value;
  Changed();
}

void TQVChartInChart::SetSubChartHorizontalAxis(const TQVChartAxis* Source) {
  // Copies into the existing axis instead of replacing it, so its change handler and pointers to
  // it stay valid. Null is ignored.
  if (Source != nullptr) FSubChartHorizontalAxis->Assign(Source);
}

void TQVChartInChart::SetSubChartVerticalAxis(const TQVChartAxis* Source) {
  if (Source != nullptr) FSubChartVerticalAxis->Assign(Source);
}

bool TQVChartInChart::UpdateAxis(TQVChartAxis* Axis) {
  bool handled = false;
  // Without a handler the answer stays false, and the sub-chart sets the range itself.
  if (FOnUpdateAxis) FOnUpdateAxis(this, Axis, handled);
  return handled;
}

void TQVChartInChart::Notification(TComponent* AComponent, TOperation Operation) {
  TQVCustomShapeChart::Notification(AComponent, Operation);
  // Also while the series itself is being destroyed (its owner going takes everything down together): a
  // value must never keep a sub-chart that is gone.
  if (Operation != opRemove || AComponent == this) return;
  // The loop does not stop at the first match, since several values may refer to the same
  // component. SetSubChart tells a reference by its owner, so the component must still have one
  // when this notice arrives.
  for (TQVChartInChartValue* value : *GetValues())
    if (value->GetSubChart() == AComponent) value->SetSubChart(nullptr);
}

void TQVChartInChart::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source != this && Source->InheritsFrom(TQVChartInChart::StaticClass())) {
    auto* source = static_cast<const TQVChartInChart*>(Source);
    // The axes are copied by their settings, so each series keeps its own pair. FOnUpdateAxis is
    // not copied here. The thresholds need no clamping, as the source's setters have done it.
    FSubChartHorizontalAxis->Assign(source->FSubChartHorizontalAxis.get());
    FSubChartVerticalAxis->Assign(source->FSubChartVerticalAxis.get());
    FAxisThreshold = source->FAxisThreshold;
    FLabelThreshold = source->FLabelThreshold;
  }
  TQVCustomShapeChart::Assign(Source);
}

bool TQVChartInChart::DrawShape(TSeriesPass& Pass, const TSeriesLayer& Layer, int32_t Index) {
  const TValueStyle style = Pass.Style(Index, TStyleRole::Fill, true);
  // A shape that is not drawn shows no sub-chart either.
  if (!style.Drawn) return false;
  const bool framed = TQVCustomShapeChart::DrawShape(Pass, Layer, Index);
  if (Index > Pass.Last()) return framed;  // taken away by a drawing event
  // Fetched after the frame is drawn, because a drawing event may have removed values and a
  // pointer taken earlier could be stale.
  auto* value = As<TQVChartInChartValue>(GetValues()->GetItem(Index));
  // The shadow layer gets the shape alone; the sub-chart is left to the layer that is not a
  // shadow.
  if (Layer.Shadow || value->GetSubChart() == nullptr) return framed;
  const TRectD d = ShapeRect(Layer, value);
  TRectF r = CanvasRect(d.Left, d.Top, d.Right, d.Bottom);
  // Scaled before the frame is taken off, so the frame width is worked out from the size actually
  // drawn.
  r = ScaledRect(r, style.Scale);
  // Inside the frame when it was drawn, else over the whole shape.
  if (framed) r = ShapeContentRect(r, value->GetStyle(), TQVCustomChartPointInfo::FrameWidthFor(r.Width()));
  DrawSubChart(Pass.Canvas(), r, *value);
  return framed;
}

void TQVChartInChart::DrawSubChart(TCanvas& Canvas, const TRectF& R, TQVChartInChartValue& Value) {
  TQVCustomChart* sub = Value.GetSubChart();
  if (sub == nullptr) return;
  TQVChartAxis& h = *FSubChartHorizontalAxis;
  TQVChartAxis& v = *FSubChartVerticalAxis;
  // What a draw lends and switches, put back in any case. The guards close in the reverse order of their
  // making: the settings first, the change handlers last, so that restoring reports nothing.
  const TRestore handlers(
      [sub, &h, &v, subChange = sub->GetOnChange(), hChange = h.GetOnChange(), vChange = v.GetOnChange()]() mutable {
        // The saved handlers are moved back, which the mutable lambda allows and which is enough
        // because a guard runs once.
        h.SetOnChange(std::move(hChange));
        v.SetOnChange(std::move(vChange));
        sub->SetOnChange(std::move(subChange));
      });
  const TRestore settings([sub, &h, &v, subOptions = sub->GetOptions(), hOptions = h.GetOptions(),
                           vOptions = v.GetOptions(), subOpacity = sub->GetOpacity(), hVisible = h.GetVisible(),
                           vVisible = v.GetVisible()] {
    sub->SetOptions(subOptions);
    sub->SetOpacity(subOpacity);
    h.SetOptions(hOptions);
    v.SetOptions(vOptions);
    h.SetVisible(hVisible);
    v.SetVisible(vVisible);
  });
  // With its handler left on, a switched option or opacity would report a change from the middle
  // of painting. The same goes for the axes, whose range may change in the draw.
  sub->SetOnChange(nullptr);
  h.SetOnChange(nullptr);
  v.SetOnChange(nullptr);
  // R may be mirrored, with its right edge left of its left one, so sizes are compared without
  // sign; FixRect puts the edges in order for the draw.
  const float width = std::fabs(R.Width()), height = std::fabs(R.Height());
  // R is the area left inside a drawn frame, and both sides must be below the threshold. With the
  // defaults of 100 and 150, an area of 120 by 90 keeps its value labels but loses the axes, while
  // one of 80 by 60 loses both.
  if (FLabelThreshold > width && FLabelThreshold > height) {
    sub->SetOptions(sub->GetOptions() - coValueLabels);
    h.SetOptions(h.GetOptions() - aoLabels - aoTitle);
    v.SetOptions(v.GetOptions() - aoLabels - aoTitle);
  }
  if (FAxisThreshold > width && FAxisThreshold > height) {
    h.SetVisible(false);
    v.SetVisible(false);
  }
  // Both calls are made before the answers are combined, so the vertical axis is asked even if the
  // horizontal one was not handled. One handled axis is not enough to keep the ranges. The guards
  // do not restore ranges, so a handler that answers for both should set them on each call, or
  // those of the sub-chart drawn before remain.
  const bool handledH = UpdateAxis(&h), handledV = UpdateAxis(&v);
  // The value's opacity replaces the sub-chart's own for this draw; the two are not multiplied.
  sub->SetOpacity(Value.GetOpacity());
  sub->Draw(Canvas, FixRect(R), &v, &h, !(handledH && handledV), false);
}

void TQVChartInChart::DrawGlyph(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) {
  // A null value, or one of another class, gives null here and falls through to the shape's glyph.
  auto* value = dynamic_cast<const TQVChartInChartValue*>(Value);
  if (value != nullptr && value->GetSubChart() != nullptr) {
    value->GetSubChart()->DrawGlyph(Canvas, ARect);
    return;
  }
  TQVCustomShapeChart::DrawGlyph(Canvas, Value, ARect);
}

void TQVChartInChart::DrawLabel(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) {
  auto* value = dynamic_cast<const TQVChartInChartValue*>(Value);
  TRectF r = ARect;
  if (value != nullptr && value->GetTextBoxAlignment() != tdaMiddleCenter) {
    // The label box beside the shape, on the side the alignment names: columns left, centre, right and
    // rows above, level, below.
    const int a = value->GetTextBoxAlignment() <= tdaBottomRight ? static_cast<int>(value->GetTextBoxAlignment()) : 4;
    const float w = r.Width(), h = r.Height();
    // The box moves by its full width or height and so ends up touching the shape. For bottom
    // centre a is 7: 7 % 3 - 1 = 0 columns and 7 / 3 - 1 = 1 row, one height down.
    r = OffsetQVRect(r, (a % 3 - 1) * w, (a / 3 - 1) * h);
  }
  TQVCustomShapeChart::DrawLabel(Canvas, Value, r);
}

void TQVChartInChart::Published(TPropertyList& List) {
  using C = TQVChartInChart;
  // These defaults must match the initial values of FAxisThreshold and FLabelThreshold, because a
  // threshold left out of the form keeps its initial value on reading.
  List.Add("AxisThreshold", &C::GetAxisThreshold, &C::SetAxisThreshold).Default(150);
  List.Add("LabelThreshold", &C::GetLabelThreshold, &C::SetLabelThreshold).Default(100);
  List.AddObject("SubChartHorizontalAxis", &C::GetSubChartHorizontalAxis);
  List.AddObject("SubChartVerticalAxis", &C::GetSubChartVerticalAxis);
  List.AddObject("DefaultShape", &TQVCustomShapeChart::GetDefaultShape);
}

}  // namespace qv
