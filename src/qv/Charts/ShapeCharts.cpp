/*
 * Draws every value as a shape of its own, with its own style, size, brush, pen, font and label
 * alignment. A value has four dimensions, x, y, width and height, all in axis units, and ShapeRect
 * turns them into the pixel rectangle shared by drawing, hit tests and labels. A new value starts
 * from the series' default shape, which sits in the FPointsInfo inherited from the point series;
 * whoever adds a value must therefore set its own style and size afterwards. InternalDraw paints
 * the layers, remembers which shapes were drawn, and then labels just those.
 */
#include "qv/Charts/ShapeCharts.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/Painters.h"
#include "qv/ChartPanel/ChartRegistry.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/SeriesPass/SeriesPass.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Collection.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVShapeChartValue, TQVPointChartValue, (MakeInstance<TQVShapeChartValue, TCollection>),
                &TQVShapeChartValue::Published, 0)
QV_DEFINE_CLASS(TQVShapeChartValues, TQVPointChartValues, nullptr, nullptr,
                QV_CHART_VALUES_CREATOR(TQVShapeChartValues))
QV_DEFINE_CLASS(TQVCustomDefaultShape, TQVCustomChartPointInfo, &MakeInstanceNoOwner<TQVCustomDefaultShape>, nullptr, 0)
QV_DEFINE_CLASS(TQVDefaultShape, TQVCustomDefaultShape, &MakeInstanceNoOwner<TQVDefaultShape>,
                &TQVDefaultShape::Published, 0)
QV_DEFINE_CLASS(TQVCustomShapeChart, TQVCustomPointChart, nullptr, nullptr, ctShape)
QV_DEFINE_CLASS(TQVShapeChart, TQVCustomShapeChart, (MakeInstance<TQVShapeChart, TComponent>),
                &TQVShapeChart::Published, ctShape)

static const TChartRegistration ShapeChartRegistration({TQVChart::StaticClass(), TQVShapeChart::StaticClass()});

// ---- TQVShapeChartValue

TQVShapeChartValue::TQVShapeChartValue(TCollection* Collection)
    : TQVPointChartValue(Collection),
      FBrush(std::make_unique<TBrush>(bkSolid, TAlphaColors::White)),
      FPen(std::make_unique<TStrokeBrush>(bkSolid, TAlphaColors::Black)),
      FFont(std::make_unique<TFont>()) {
  // A value on its own has no collection to give it four dimensions, so it makes room for width
  // and height itself.
  if (GetCollection() == nullptr) Dimensions().Resize(4);
  if (TQVChartValues* values = GetCollection()) {
    // The owner may be another kind of chart or none, in which case the white brush, black pen and
    // remaining initial settings stand.
    if (auto* points = dynamic_cast<TQVCustomPointChart*>(values->GetOwnerChart())) {
      const TQVCustomChartPointInfo* info = points->GetPointsInfo();
      FBrush->Assign(info->GetBrush());
      FPen->Assign(info->GetPen());
      FStyle = info->GetStyle();
      // Indexes 2 and 3 are width and height, the same order ShapeRect reads. Writing them
      // directly avoids change reports from a value still being built.
      Dimensions().Data()[2] = info->GetWidth();
      Dimensions().Data()[3] = info->GetHeight();
      // Plain marker settings have no font or alignment; these exist on the default shape, hence
      // the second, narrower cast.
      if (auto* shapes = dynamic_cast<TQVShapeChart*>(points)) {
        FFont->Assign(shapes->GetDefaultShape()->GetFont());
        FAlignment = shapes->GetDefaultShape()->GetAlignment();
      }
    }
  }
  // The handlers come last so that the assignments above report nothing. Later edits of brush, pen
  // or font reach the collection through them.
  FBrush->SetOnChanged([this](TObject*) { Changed(false); });
  FPen->SetOnChanged([this](TObject*) { Changed(false); });
  FFont->SetOnChanged([this](TObject*) { Changed(false); });
}

TQVShapeChartValue::~TQVShapeChartValue() {
  // The handlers capture this value and the three objects are destroyed after this body, so they
  // are detached first.
  FBrush->SetOnChanged(nullptr);
  FPen->SetOnChanged(nullptr);
  FFont->SetOnChanged(nullptr);
}

// The length of the rectangle's diagonal: width 30 and height 40 give 50.
double TQVShapeChartValue::GetRadius() const noexcept { return std::hypot(GetWidth(), GetHeight()); }

// Width and height are scaled by one factor, which keeps their ratio: from 30 by 40, radius 50, a
// new radius of 100 gives factor 2 and 60 by 80. A factor that is NaN or infinite leaves the size
// alone.
void TQVShapeChartValue::SetRadius(double Value) {
  const double radius = GetRadius();
  const double f = radius != 0 ? Value / radius : Value;
  if (!std::isfinite(f)) return;
  // One change report, when the value is in a collection.
  std::optional<TCollectionUpdate> bracket;
  if (TQVChartValues* values = GetCollection()) bracket.emplace(*values);
  SetWidth(GetWidth() * f);
  SetHeight(GetHeight() * f);
}

void TQVShapeChartValue::SetStyle(TQVShapeStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed(false);
}

void TQVShapeChartValue::SetAlignment(T2DTextAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Changed(false);
}

// These three need no Changed call, because the handlers set in the constructor report whatever
// the assignment alters.
void TQVShapeChartValue::SetBrush(const TBrush* Source) { FBrush->Assign(Source); }
void TQVShapeChartValue::SetPen(const TStrokeBrush* Source) { FPen->Assign(Source); }
void TQVShapeChartValue::SetFont(const TFont* Source) { FFont->Assign(Source); }

void TQVShapeChartValue::SetColor(TAlphaColor Value) {
  TQVPointChartValue::SetColor(Value);
  // A form read back restores the brush as it was written, whatever the colour.
  const TQVChartValues* values = GetCollection();
  const TQVCustomChart* chart = values != nullptr ? values->GetOwnerChart() : nullptr;
  // A value without a collection or a chart cannot be loading, so its brush follows the colour.
  if (chart == nullptr || !chart->ComponentState().Contains(csLoading)) FBrush->SetColor(Value);
}

// The rectangle is in axis units, not pixels: x 5, y 13, width 75 and height 35 give 5, 13, 80,
// 48. A negative size leaves its sides in reverse order, so Selectable passes the result through
// FixRect.
TRectF TQVShapeChartValue::GetShapeRect() const noexcept {
  return QVRect(GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight());
}

void TQVShapeChartValue::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source != this && Source->InheritsFrom(TQVShapeChartValue::StaticClass())) {
    auto* source = static_cast<const TQVShapeChartValue*>(Source);
    FAlignment = source->FAlignment;
    FStyle = source->FStyle;
    FBrush->Assign(source->FBrush.get());
    FPen->Assign(source->FPen.get());
    FFont->Assign(source->FFont.get());
  }
  // Called for every source, so settings this class does not recognise, such as the default shape
  // in ValueNotify, are left to the base.
  TQVPointChartValue::Assign(Source);
}

bool TQVShapeChartValue::Selectable(const TRectF& SelRect, TQVChartSelectionAction Action) const {
  return TQVChartValue::Selectable(SelRect, FixRect(GetShapeRect()), Action);
}

void TQVShapeChartValue::Published(TPropertyList& List) {
  using V = TQVShapeChartValue;
  List.Add("Alignment", &V::GetAlignment, &V::SetAlignment).Default(tdaMiddleCenter);
  List.AddObject("Brush", &V::GetBrush);
  List.AddObject("Pen", &V::GetPen);
  List.AddObject("Font", &V::GetFont);
  List.Add("Style", &V::GetStyle, &V::SetStyle).Default(ssRectangle);
  // Not stored because it follows from Width and Height, which are.
  List.Add("Radius", &V::GetRadius, &V::SetRadius).Stored(false);
  List.Add("Width", &V::GetWidth, &V::SetWidth).Default(0.0);
  List.Add("Height", &V::GetHeight, &V::SetHeight).Default(0.0);
}

// ---- TQVShapeChartValues

TQVShapeChartValues::TQVShapeChartValues(TPersistent* AOwner, TClass ValueClass)
    : TQVPointChartValues(AOwner, ValueClass) {
  // The dimensions are x, y, width and height; the value's constructor and ShapeRect rely on
  // indexes 2 and 3 existing.
  SetDimensionCount(4);
}

TQVShapeChartValue* TQVShapeChartValues::Add() { return As<TQVShapeChartValue>(TQVChartValues::Add()); }

TQVShapeChartValue* TQVShapeChartValues::Add(double Value, const std::string& Caption, TAlphaColor Color,
                                             int32_t ImageIndex) {
  return As<TQVShapeChartValue>(TQVPointChartValues::Add(Value, Caption, Color, ImageIndex));
}

TQVShapeChartValue* TQVShapeChartValues::Add(double X, double Y, const std::string& Caption, TAlphaColor Color,
                                             int32_t ImageIndex) {
  // The bracket joins adding the value and setting its image index into one update.
  TCollectionUpdate bracket(*this);
  auto* value = As<TQVShapeChartValue>(Add2D(X, Y, Caption, Color));
  value->SetImageIndex(ImageIndex);
  return value;
}

// Right and Bottom of Rect are taken as width and height, not as edges: {10, 20, 30, 40} is a
// shape at 10, 20 that is 30 wide and 40 high and so reaches 40, 60.
TQVShapeChartValue* TQVShapeChartValues::Add(const TRectF& Rect, TQVShapeStyle Style, const std::string& Caption,
                                             TAlphaColor Color, int32_t ImageIndex) {
  TCollectionUpdate bracket(*this);
  auto* value =
      As<TQVShapeChartValue>(TQVChartValues::Add({Rect.Left, Rect.Top, Rect.Right, Rect.Bottom}, Caption, Color));
  // The default shape's size went in when the value was added; the rectangle's is the one asked for.
  value->SetWidth(Rect.Right);
  value->SetHeight(Rect.Bottom);
  value->SetStyle(Style);
  value->SetImageIndex(ImageIndex);
  return value;
}

TQVShapeChartValue* TQVShapeChartValues::GetItem(int32_t Index) const {
  return As<TQVShapeChartValue>(TQVChartValues::GetItem(Index));
}

// Names a more distant ancestor on purpose of skipping the direct base, TQVPointChartValues;
// calling the direct base instead would bring in whatever it does for markers.
void TQVShapeChartValues::CalculateMetaData() const { TQV2DImageChartValues::CalculateMetaData(); }

// X is combined with the width and y with the height, because a shape occupies more than its
// corner: at x 5 with width 75 it spans 5 to 80. Other dimensions stand for themselves.
// GetValueDimMinimum is the counterpart and must pair the same dimensions.
double TQVShapeChartValues::GetValueDimMaximum(const TQVChartValue* Value, int32_t Index) const {
  if (Index == FXDim) return ExtentMaximum(Value, Index, FWidthDim, true);
  if (Index == FYDim) return ExtentMaximum(Value, Index, FHeightDim, true);
  return Value->GetValue(Index);
}

double TQVShapeChartValues::GetValueDimMinimum(const TQVChartValue* Value, int32_t Index) const {
  if (Index == FXDim) return ExtentMinimum(Value, Index, FWidthDim, true);
  if (Index == FYDim) return ExtentMinimum(Value, Index, FHeightDim, true);
  return Value->GetValue(Index);
}

void TQVShapeChartValues::SetMetaData(TValueMetaData Data, const TQVChartValue* Value, int32_t Index) const {
  // The base is kept from handling minimum and maximum, which StoreExtent records from the two
  // extent methods; all other data still goes through the base.
  TQVChartValues::SetMetaData(Data - vmdMinimum - vmdMaximum, Value, Index);
  StoreExtent(Data, Index, GetValueDimMinimum(Value, Index), GetValueDimMaximum(Value, Index), MinValues(),
              MaxValues());
}

// ---- TQVCustomDefaultShape

TQVCustomDefaultShape::TQVCustomDefaultShape(TQVCustomPointChart* AOwner)
    : TQVCustomChartPointInfo(AOwner), FFont(std::make_unique<TFont>()) {
  // Shapes start at 25 by 25 in place of the markers' 10 by 10.
  SetWidth(25);
  SetHeight(25);
  FFont->SetOnChanged([this](TObject* Sender) { SenderChanged(Sender); });
}

// The font's handler captures this object, and the font is destroyed after this body.
TQVCustomDefaultShape::~TQVCustomDefaultShape() { FFont->SetOnChanged(nullptr); }

void TQVCustomDefaultShape::SetAlignment(T2DTextAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Changed();
}

void TQVCustomDefaultShape::SetFont(const TFont* Source) { FFont->Assign(Source); }

void TQVCustomDefaultShape::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source->InheritsFrom(TQVShapeChartValue::StaticClass())) {
    auto* shape = static_cast<const TQVShapeChartValue*>(Source);
    // Sizes are rounded to whole units and then go through SetSize, so 24.6 becomes 25 and a
    // negative height becomes 0.
    SetHeight(static_cast<float>(std::round(shape->GetHeight())));
    SetWidth(static_cast<float>(std::round(shape->GetWidth())));
    SetStyle(shape->GetStyle());
    GetBrush()->Assign(shape->GetBrush());
    GetPen()->Assign(shape->GetPen());
    SetAlignment(shape->GetAlignment());
    FFont->Assign(shape->GetFont());
    // A shape value is not a set of marker settings, and everything it has to offer has been
    // copied, so the base is not asked.
    return;
  }
  if (Source != nullptr && Source->InheritsFrom(TQVCustomDefaultShape::StaticClass())) {
    auto* source = static_cast<const TQVCustomDefaultShape*>(Source);
    // Only what this class adds is copied here; size, styles, brush and pen follow in the base
    // call below.
    FAlignment = source->FAlignment;
    FFont->Assign(source->FFont.get());
  }
  TQVCustomChartPointInfo::Assign(Source);
}

// The reverse direction, from the default shape to a value. Everything but the default style is
// passed on, through the value's setters. Other targets are left to the base.
void TQVCustomDefaultShape::AssignTo(TPersistent* Dest) const {
  if (Dest == nullptr || !Dest->InheritsFrom(TQVShapeChartValue::StaticClass())) {
    TQVCustomChartPointInfo::AssignTo(Dest);
    return;
  }
  auto* shape = static_cast<TQVShapeChartValue*>(Dest);
  // One change report, when the value is in a collection.
  std::optional<TCollectionUpdate> bracket;
  if (TQVChartValues* values = shape->GetCollection()) bracket.emplace(*values);
  shape->SetHeight(GetHeight());
  shape->SetWidth(GetWidth());
  shape->SetStyle(GetStyle());
  shape->SetBrush(GetBrush());
  shape->SetPen(GetPen());
  shape->SetAlignment(FAlignment);
  shape->SetFont(FFont.get());
}

void TQVDefaultShape::Published(TPropertyList& List) {
  // Borrows the list of a sibling class, which works because its entries are all members of the
  // common base TQVCustomChartPointInfo.
  TQVChartPointInfo::Published(List);
  using D = TQVCustomDefaultShape;
  List.Add("Alignment", &D::GetAlignment, &D::SetAlignment).Default(tdaMiddleCenter);
  List.AddObject("Font", &D::GetFont);
}

// ---- TQVCustomShapeChart

TQVCustomShapeChart::TQVCustomShapeChart(TComponent* AOwner) : TQVCustomPointChart(AOwner) {
  // The colour must be read before the settings made by the point series' constructor are
  // replaced, since their brush is where it is kept.
  const TAlphaColor color = GetColor();
  FPointsInfo->SetOnChange(nullptr);
  // The base constructor could not reach this class's CreatePointsInfo and made plain marker
  // settings. GetDefaultShape casts to the default shape's class and depends on this replacement,
  // which also destroys the old object.
  FPointsInfo = CreatePointsInfo();
  FPointsInfo->GetBrush()->SetColor(color);
  FPointsInfo->SetOnChange([this](TObject* Sender) { SenderChanged(Sender); });
  SetOptions((GetOptions() + coReserved2 + coValueLabels) - coZoomFont);
  // Made again for the same reason: the values created so far are point values, while the rest of
  // this class expects shape values.
  RecreateChartValues();
}

std::unique_ptr<TQVCustomChartPointInfo> TQVCustomShapeChart::CreatePointsInfo() {
  return std::make_unique<TQVDefaultShape>(this);
}

std::unique_ptr<TQVChartValues> TQVCustomShapeChart::CreateChartValues() {
  auto values = std::make_unique<TQVShapeChartValues>(this, TQVShapeChartValue::StaticClass());
  // The handler belongs to the collection, so it is attached here, where each new collection is
  // made, and not in the constructor.
  values->SetOnNotify([this](TQVChartValue* Value, TCollectionNotification Action) { ValueNotify(Value, Action); });
  return values;
}

TQVShapeChartValues* TQVCustomShapeChart::GetValues() const { return As<TQVShapeChartValues>(TQVChart::GetValues()); }

TQVCustomDefaultShape* TQVCustomShapeChart::GetDefaultShape() const {
  return As<TQVCustomDefaultShape>(static_cast<TObject*>(FPointsInfo.get()));
}

void TQVCustomShapeChart::SetDefaultShape(const TQVCustomDefaultShape* Source) { FPointsInfo->Assign(Source); }

void TQVCustomShapeChart::ValueNotify(TQVChartValue* Value, TCollectionNotification Action) {
  // Runs when a value enters the collection and overwrites its look and size with the default
  // shape's. Settings meant for one value must therefore be made after it has been added.
  if (Action == cnAdded && Value != nullptr && Value->InheritsFrom(TQVShapeChartValue::StaticClass()))
    Value->Assign(FPointsInfo.get());
}

void TQVCustomShapeChart::CreatePreviewValues() {
  static constexpr struct {
    const char* Caption;
    double X, Y;
    TQVShapeStyle Style;
    double W, H;
  } Samples[] = {
      {"Research", 5, 13, ssEllipse, 75, 35},      {"Purchases", 15, 75, ssFramedTriangleDown, 60, 60},
      {"Manufacturing", 100, 200, ssStar, 50, 50}, {"Marketing", 300, 100, ssFramedDiamond, 100, 50},
      {"Development", 400, 500, ssCross, 40, 40},
  };
  FillPreviewValues([&] {
    TQVShapeChartValues* values = GetValues();
    for (const auto& s : Samples) {
      TQVShapeChartValue* v = values->Add(s.X, s.Y, s.Caption, 0, -1);
      // Set after Add, which has just given the value the default shape's style and size.
      v->SetStyle(s.Style);
      v->SetWidth(s.W);
      v->SetHeight(s.H);
    }
  });
}

TValueLook TQVCustomShapeChart::GetValueLook(const TQVChartValue* Value) const {
  auto* shape = dynamic_cast<const TQVShapeChartValue*>(Value);
  // Without a value the series' own look (not the markers' of the point chart shapes derive from).
  if (shape == nullptr) return {GetBrush(), GetPen(), GetFont(), GetColor()};
  // Brush, pen and font are the value's own, while the colour remains that of the series.
  return {shape->GetBrush(), shape->GetPen(), shape->GetFont(), GetColor()};
}

// The value's x and y are one corner, and adding width and height gives the opposite one: x 5, y
// 13, 75 by 35 spans 5, 13 to 80, 48. The vertical offset is added to y once and so moves both
// corners.
TRectD TQVCustomShapeChart::ShapeRect(const TSeriesLayer& Layer, const TQVChartValue* Value) const {
  const double v = GetAdjOffsetVertical();
  const double x = Value->GetValue(0), y = Value->GetValue(1) + v;
  const TPointD a = Layer.Mapping.ToPixel(x, y),
                b = Layer.Mapping.ToPixel(x + Value->GetValue(2), y + Value->GetValue(3));
  TRectD r{a.X, a.Y, b.X, b.Y};
  // On an axis that rises upwards the corner with the larger y has the smaller pixel row, so a
  // positive height arrives upside down and is turned here.
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  return r;
}

// The value's Scale is not applied; HitShape and the drawing methods do that themselves. Null
// gives an empty rectangle.
TRectF TQVCustomShapeChart::GetShapeRect(const TRectF& ChartRect, const TQVChartValue* Value) const {
  if (Value == nullptr) return {};
  return ShapeRect(TSeriesLayer(*this, ChartRect), Value).ToRectF();
}

bool TQVCustomShapeChart::HitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const {
  const TQVChartValue* value = TQVChart::GetValues()->GetItem(Index);
  TRectF r = ShapeRect(Layer, value).ToRectF();
  // Scaled as DrawShape scales it, so that the hit area matches the painted shape.
  if (value->GetScale() != 1) r = ScaledRect(r, value->GetScale());
  Shape = THitShape::Rect(TRectD::From(r));
  return true;
}

// Returns whether the shape was painted; InternalDraw uses that answer to decide about its label.
bool TQVCustomShapeChart::DrawShape(TSeriesPass& Pass, const TSeriesLayer& Layer, int32_t Index) {
  auto* value = As<TQVShapeChartValue>(TQVChart::GetValues()->GetItem(Index));
  const TValueStyle style = Pass.Style(Index, TStyleRole::Fill, true);
  if (!style.Drawn) return false;
  TRectF r = ShapeRect(Layer, value).ToRectF();
  r = ScaledRect(r, style.Scale);
  TCanvas& canvas = Pass.Canvas();
  // The shadow layer keeps its own colours and does not call the handler, so clearing DefaultDraw
  // leaves the shadow standing.
  if (!Layer.Shadow) {
    SetCanvasResources(canvas, value, true, true);
    if (const TQVPointChartValueDrawEvent& handler = GetOnCustomDrawValue()) {
      bool defaultDraw = true;
      // Taken before the handler runs, because afterwards the value may be gone and its pointer
      // must not be used to find out.
      const int32_t count = TQVChart::GetValues()->Count();
      handler(this, canvas, Layer.Rect, value, defaultDraw);
      // A handler that took values away may have freed this one: the next paint shows what is left.
      if (!defaultDraw || TQVChart::GetValues()->Count() < count) return false;
    }
  }
  // The namespace is spelled out because the member function DrawShape hides the free one.
  qv::DrawShape(canvas, r, nullptr, value->GetStyle(), true, TAlphaColors::LightGray, TAlphaColors::Black,
                TQVCustomChartPointInfo::FrameWidthFor(r.Width()), style.Opacity);
  return true;
}

void TQVCustomShapeChart::InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) {
  TSeriesPass pass(*this, Canvas, ChartRect);
  if (pass.Empty()) return;
  // One flag per value of the pass, indexed from pass.First().
  std::vector<uint8_t> drawn(static_cast<size_t>(pass.Last() - pass.First() + 1), 0);
  pass.DrawLayers([&](const TSeriesLayer& Layer) {
    for (int32_t i = pass.First(); i <= pass.Last(); ++i) {
      const bool done = DrawShape(pass, Layer, i);
      // The shadow's result is not recorded: it would also count shapes that are missing from the
      // series layer.
      if (!Layer.Shadow) drawn[static_cast<size_t>(i - pass.First())] = done;
    }
  });
  if (!pass.LabelsOn()) return;
  std::string text;
  // A second loop, after all shapes, so that no neighbouring shape covers a label.
  for (int32_t i = pass.First(); i <= pass.Last(); ++i) {
    if (!drawn[static_cast<size_t>(i - pass.First())]) continue;
    const TQVChartValue* value = TQVChart::GetValues()->GetItem(i);
    if (!pass.LabelText(i, text)) continue;
    TRectF r = ShapeRect(pass.Main(), value).ToRectF();
    if (value->GetScale() != 1) r = ScaledRect(r, value->GetScale());
    // The canvas still carries the settings of whatever was drawn last, so this value's font and
    // colours are set again.
    SetCanvasResources(Canvas, value, true, true);
    DrawLabel(Canvas, value, r);
  }
}

// A shape's label is aligned inside its rectangle by the value's own alignment, unlike a marker's
// label, which stands above it. Values of other classes keep the inherited placement.
void TQVCustomShapeChart::DrawLabel(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) {
  auto* shape = dynamic_cast<const TQVShapeChartValue*>(Value);
  if (shape == nullptr) {
    TQVCustomPointChart::DrawLabel(Canvas, Value, ARect);
    return;
  }
  DrawAlignedLabel(Canvas, FormatValue(Value, GetValueLabelStyle()), ARect, shape->GetAlignment(),
                   GetOpacity() * Value->GetOpacity());
}

void TQVCustomShapeChart::DrawGlyph(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) {
  auto* shape = dynamic_cast<const TQVShapeChartValue*>(Value);
  if (shape == nullptr) {
    TQVCustomPointChart::DrawGlyph(Canvas, Value, ARect);
    return;
  }
  // Restores the canvas on return, so the glyph's resources do not leak into the caller's drawing.
  TCanvasStateGuard state(Canvas);
  SetCanvasResources(Canvas, Value, false, false);
  qv::DrawShape(Canvas, ARect, nullptr, shape->GetStyle(), true, TAlphaColors::LightGray, TAlphaColors::Black,
                TQVCustomChartPointInfo::FrameWidthFor(ARect.Width()), GetOpacity() * Value->GetOpacity());
}

// ---- TQVShapeChart

void TQVShapeChart::Published(TPropertyList& List) {
  // The default shape is the object in FPointsInfo, published under this name instead of
  // PointsInfo.
  List.AddObject("DefaultShape", &TQVCustomShapeChart::GetDefaultShape);
}

}  // namespace qv
