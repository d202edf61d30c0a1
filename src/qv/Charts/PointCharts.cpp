/*
 * Draws a marker at each value of a series and, for the scatter kind, a closed area beneath the
 * markers. InternalDraw runs the line family's drawing first, then DrawMarkers once per layer, and
 * last the labels. Size, style, brush and pen come from one settings object, FPointsInfo, whose
 * brush also holds the series colour and whose changes are reported to the series.
 * ConstantMarkerSize and MarkerRect supply the geometry for drawing, labels and hit tests, so a
 * change there moves all three together. Canvas colours must be set before DrawPoint, which draws
 * with what it finds there.
 */
#include "qv/Charts/PointCharts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "qv/ChartBasics/ColorLists.h"
#include "qv/ChartBasics/Painters.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartRegistry.h"
#include "qv/SeriesPass/SeriesPass.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Collection.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVCustomChartPointInfo, TQVChartGraphicArea, &MakeInstanceNoOwner<TQVCustomChartPointInfo>, nullptr, 0)
QV_DEFINE_CLASS(TQVChartPointInfo, TQVCustomChartPointInfo, &MakeInstanceNoOwner<TQVChartPointInfo>,
                &TQVChartPointInfo::Published, 0)
QV_DEFINE_CLASS(TQVCustomPointChart, TQVCustomLineChart, nullptr, nullptr, ctPoint)
QV_DEFINE_CLASS(TQVPointChart, TQVCustomPointChart, (MakeInstance<TQVPointChart, TComponent>),
                &TQVPointChart::Published, ctPoint)
QV_DEFINE_CLASS(TQVScatterChart, TQVCustomPointChart, (MakeInstance<TQVScatterChart, TComponent>),
                &TQVScatterChart::Published, ctScatter)

static const TChartRegistration PointChartRegistration({TQVChart::StaticClass(), TQVPointChart::StaticClass(),
                                                        TQVScatterChart::StaticClass()});

namespace {

// Markers of one key in one place are interchangeable: the fill and the outline's thickness (the outline's
// colour is the marker pen's for all of them). Never 0.
uint64_t MarkerKey(const TValueStyle& S) noexcept {
  // The float's bits are copied unchanged, so no rounding merges two thicknesses, though the final
  // "| 1u" makes neighbours that differ in the lowest bit share a key. Thickness 1 has the bits
  // 3F800000, so with fill FF000000 the key is FF0000003F800001. DrawMarkers passes 0 for a marker
  // that must not be left out, which is why a real key may not be 0.
  uint32_t thickness;
  static_assert(sizeof thickness == sizeof S.Thickness);
  std::memcpy(&thickness, &S.Thickness, sizeof thickness);
  return ((uint64_t(S.Fill) << 32) | thickness) | 1u;
}

}  // namespace

// ---- TQVCustomChartPointInfo

TQVCustomChartPointInfo::TQVCustomChartPointInfo(TQVCustomPointChart* AOwner) : FOwner(AOwner) {
  FBrush->SetColor(DefaultColorList[0]);
}

// Both size setters end here. NaN and infinities are ignored, and clamping comes before the
// comparison, so setting -5 on a size that is already 0 reports no change.
void TQVCustomChartPointInfo::SetSize(float& Field, float Value) {
  if (!std::isfinite(Value)) return;
  Value = std::max(Value, 0.0f);
  if (Value == Field) return;
  Field = Value;
  Changed();
}

void TQVCustomChartPointInfo::SetHeight(float Value) { SetSize(FHeight, Value); }
void TQVCustomChartPointInfo::SetWidth(float Value) { SetSize(FWidth, Value); }

void TQVCustomChartPointInfo::SetStyle(TQVShapeStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TQVCustomChartPointInfo::SetDefaultStyle(TQVShapeStyle Value) {
  if (Value == FDefaultStyle || Value == ssTriangleUp) return;
  FDefaultStyle = Value;
  Changed();
}

// The fields are copied past their setters, since the source's sizes have already been through
// SetSize. A null source or one of another class skips the copy but still goes to the base and is
// reported as a change.
void TQVCustomChartPointInfo::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source->InheritsFrom(TQVCustomChartPointInfo::StaticClass())) {
    auto* source = static_cast<const TQVCustomChartPointInfo*>(Source);
    FHeight = source->FHeight;
    FWidth = source->FWidth;
    FStyle = source->FStyle;
    FDefaultStyle = source->FDefaultStyle;
  }
  TQVChartGraphicArea::Assign(Source);
  Changed();
}

// A marker 100 wide gets a frame of 5; one 10 wide would get 0.5 and is raised to 1. The absolute
// value keeps a rectangle with swapped sides from losing its proportion.
float TQVCustomChartPointInfo::FrameWidthFor(float MarkerWidth) noexcept {
  return std::max(std::fabs(MarkerWidth) / 20, 1.0f);
}

void TQVCustomChartPointInfo::DrawPoint(TCanvas& Canvas, const TRectF& ARect, float Opacity) {
  if (Opacity == 0) return;
  DrawShape(Canvas, ARect, nullptr, FStyle, true, TAlphaColors::LightGray, TAlphaColors::Black,
            FrameWidthFor(ARect.Width()), Opacity);
}

// The area preparation comes first because DrawPoint sets no fill or stroke of its own.
void TQVCustomChartPointInfo::InternalDraw(TCanvas& Canvas, const TRectF& ARect) {
  TQVChartGraphicArea::InternalDraw(Canvas, ARect);
  DrawPoint(Canvas, ARect, 1);
}

void TQVChartPointInfo::Published(TPropertyList& List) {
  using P = TQVCustomChartPointInfo;
  List.AddObject("Brush", &P::GetBrush);
  List.AddObject("Pen", &P::GetPen);
  List.Add("DefaultStyle", &P::GetDefaultStyle, &P::SetDefaultStyle).Default(ssRectangle);
  List.Add("Style", &P::GetStyle, &P::SetStyle).Default(ssRectangle);
  List.Add("Height", &P::GetHeight, &P::SetHeight).Default(0.0f);
  List.Add("Width", &P::GetWidth, &P::SetWidth).Default(0.0f);
}

// ---- TQVCustomPointChart

TQVCustomPointChart::TQVCustomPointChart(TComponent* AOwner) : TQVCustomLineChart(AOwner) {
  // The colour the series was given at construction is the brush's; a point series shows it in its markers.
  const TAlphaColor color = TQVCustomChart::GetColor();
  // A virtual call in a constructor reaches this class's version at most, so a derived class that
  // overrides CreatePointsInfo has to replace the object in its own constructor, as the shape
  // series does.
  FPointsInfo = CreatePointsInfo();
  FPointsInfo->GetBrush()->SetColor(color);
  // Attached after the colour is set, so that construction itself reports no change through this
  // handler.
  FPointsInfo->SetOnChange([this](TObject* Sender) { SenderChanged(Sender); });
  EnforceSingleOption = false;
  SetOptions(GetOptions() + coReserved2);
  // Base constructors cannot reach this class's CreateChartValues, so the values are made anew
  // once this level exists.
  RecreateChartValues();
}

TQVCustomPointChart::~TQVCustomPointChart() {
  // The handler captures this series, and the settings outlive the destructor's body as a member,
  // so they are detached before the series is taken apart.
  if (FPointsInfo != nullptr) FPointsInfo->SetOnChange(nullptr);
}

std::unique_ptr<TQVCustomChartPointInfo> TQVCustomPointChart::CreatePointsInfo() {
  return std::make_unique<TQVChartPointInfo>(this);
}

std::unique_ptr<TQVChartValues> TQVCustomPointChart::CreateChartValues() {
  return std::make_unique<TQVPointChartValues>(this, TQVPointChartValue::StaticClass());
}

TQVPointChartValues* TQVCustomPointChart::GetValues() const { return As<TQVPointChartValues>(TQVChart::GetValues()); }

void TQVCustomPointChart::CreatePreviewValues() {
  static constexpr double Samples[][2] = {{97, 36}, {94, 74}, {68, 76}, {64, 87}, {68, 27},
                                          {74, 99}, {7, 93},  {51, 69}, {38, 23}, {57, 86}};
  FillPreviewValues([&] {
    TQVPointChartValues* values = GetValues();
    for (const auto& s : Samples) values->Add(s[0], s[1], {}, 0);
  });
}

void TQVCustomPointChart::SetPointsInfo(const TQVCustomChartPointInfo* Source) { FPointsInfo->Assign(Source); }

void TQVCustomPointChart::SetFixedSizePoints(bool Value) {
  if (Value == FFixedSizePoints) return;
  FFixedSizePoints = Value;
  Changed();
}

float TQVCustomPointChart::GetPointWidth() const { return FPointsInfo->GetWidth(); }
float TQVCustomPointChart::GetPointHeight() const { return FPointsInfo->GetHeight(); }

// The margin is per side: a height of 10 pixels gives 10 / 2 + 1 = 6 on a vertical axis. A size of
// 0 gives no margin, not even the outline's pixel.
float TQVCustomPointChart::GetAxisPixelMargin(const TQVChartAxis* Axis) const {
  if (!FFixedSizePoints || Axis == nullptr) return 0;
  const float size = Axis->IsVertical() ? GetPointHeight() : GetPointWidth();
  return size > 0 ? size / 2 + 1 : 0;
}

TAlphaColor TQVCustomPointChart::GetColor() const {
  // FPointsInfo is null until the constructor has made it; until then the colour is the line
  // family's. SetColor makes the same distinction.
  return FPointsInfo != nullptr ? FPointsInfo->GetBrush()->GetColor() : TQVCustomLineChart::GetColor();
}

void TQVCustomPointChart::SetColor(TAlphaColor Value) {
  if (FPointsInfo == nullptr) {
    TQVCustomLineChart::SetColor(Value);
    return;
  }
  FPointsInfo->GetBrush()->SetColor(Value);
}

void TQVCustomPointChart::Assign(const TPersistent* Source) {
  // A series of another class hands over no marker settings and goes straight to the line family's
  // assignment, which runs in both cases.
  if (Source != nullptr && Source != this && Source->InheritsFrom(TQVCustomPointChart::StaticClass())) {
    auto* source = static_cast<const TQVCustomPointChart*>(Source);
    FFixedSizePoints = source->FFixedSizePoints;
    FPointsInfo->Assign(source->FPointsInfo.get());
  }
  TQVCustomLineChart::Assign(Source);
}

TValueLook TQVCustomPointChart::MarkerLook() const {
  return {FPointsInfo->GetBrush(), FPointsInfo->GetPen(), GetFont(), GetColor()};
}

TValueLook TQVCustomPointChart::GetValueLook(const TQVChartValue* Value) const {
  // The line or area joining the markers, drawn without value, is drawn as the line family draws it.
  return Value == nullptr ? TQVCustomLineChart::GetValueLook(Value) : MarkerLook();
}

// The guard puts the canvas back afterwards, so a glyph leaves no colours behind for the caller.
// Opacities multiply: a series at 0.5 with a value at 0.5 draws at 0.25, and without a value the
// series' opacity stands alone.
void TQVCustomPointChart::DrawGlyph(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) {
  TCanvasStateGuard state(Canvas);
  if (Value != nullptr) {
    SetCanvasResources(Canvas, Value, false, false);
  } else {
    const TValueLook look = MarkerLook();
    SetCanvasResources(Canvas, look.Brush, look.Pen, look.Font, false, false);
  }
  FPointsInfo->DrawPoint(Canvas, ARect, GetOpacity() * (Value != nullptr ? Value->GetOpacity() : 1.0f));
}

bool TQVCustomPointChart::WantsCaptions(const TQVChartAxis* Axis) const {
  return TQVChart::GetValues()->GetSorted() && TQVCustomLineChart::WantsCaptions(Axis);
}

// On false the half sizes are not written, so a caller must test the result before using them.
// Fixed sizes are already pixels and need no mapping: width 10 gives a half width of 5.
bool TQVCustomPointChart::ConstantMarkerSize(const TSeriesLayer& Layer, double& HalfWidth, double& HalfHeight) const {
  const double w = FPointsInfo->GetWidth(), h = FPointsInfo->GetHeight();
  if (FFixedSizePoints) {
    HalfWidth = w / 2;
    HalfHeight = h / 2;
    return true;
  }
  if (!Layer.Mapping.X.IsLinear() || !Layer.Mapping.Y.IsLinear()) return false;
  // A size in axis units is the same number of pixels everywhere on a linear axis.
  HalfWidth = std::fabs(Layer.Mapping.X.ToExactPixel(w) - Layer.Mapping.X.ToExactPixel(0)) / 2;
  // Subtracting the pixel of 0 leaves a pure length, and the absolute value covers an axis whose
  // pixels fall as its values rise: height 10 at -4 pixels per unit gives 40 / 2 = 20.
  HalfHeight = std::fabs(Layer.Mapping.Y.ToExactPixel(h) - Layer.Mapping.Y.ToExactPixel(0)) / 2;
  return true;
}

TRectD TQVCustomPointChart::MarkerRect(const TSeriesLayer& Layer, int32_t Index) const {
  const TPointD c = Layer.Pixel(Index);
  double hw, hh;
  if (ConstantMarkerSize(Layer, hw, hh)) return {c.X - hw, c.Y - hh, c.X + hw, c.Y + hh};
  // On a logarithmic axis the marker covers its size in axis units around the value, mapped.
  const TQVChartValue* value = TQVChart::GetValues()->GetItem(Index);
  // The stored y lacks the series' vertical offset, so it is added before mapping.
  const double x = value->GetValue(0), y = value->GetValue(1) + GetAdjOffsetVertical();
  const double w = FPointsInfo->GetWidth() / 2.0, h = FPointsInfo->GetHeight() / 2.0;
  // Both corners are mapped separately because the two halves differ in pixels. Width 180 at x 100
  // covers 10 to 190, a full decade to the left but about 0.28 of one to the right. Normalising
  // puts the corners in order whichever way the axes run.
  const TPointD a = Layer.Mapping.ToExactPixel(x - w, y - h), b = Layer.Mapping.ToExactPixel(x + w, y + h);
  return TRectD{a.X, a.Y, b.X, b.Y}.Normalised();
}

bool TQVCustomPointChart::HitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const {
  // The scale is applied here because MarkerRect leaves it out; DrawMarkers scales the same
  // rectangle the same way, which keeps the hit area equal to what is painted.
  Shape = THitShape::Rect(MarkerRect(Layer, Index).Scaled(TQVChart::GetValues()->GetItem(Index)->GetScale()));
  return true;
}

bool TQVCustomPointChart::HitReach(const TSeriesLayer&, double&) const { return false; }

void TQVCustomPointChart::DrawLabels(TSeriesPass& Pass) {
  // InternalDraw labels visible markers itself, so letting the line family do it as well would
  // draw each label twice.
  if (!FPointsInfo->GetVisible()) TQVCustomLineChart::DrawLabels(Pass);
}

void TQVCustomPointChart::InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) {
  const TQVChartValues* values = TQVChart::GetValues();
  if (values->Count() == 0) return;
  // This runs before the markers so that they lie on top of the line or area. One value alone has
  // nothing to join.
  if (!GetLineChartElements().Empty() && values->Count() >= 2) TQVCustomLineChart::InternalDraw(Canvas, ChartRect);
  if (!FPointsInfo->GetVisible()) return;
  TSeriesPass pass(*this, Canvas, ChartRect);
  if (pass.Empty()) return;
  pass.SetLook(MarkerLook());
  std::vector<uint8_t> suppressed;
  // One flag per value of the pass, indexed from pass.First(). The vector stays empty without a
  // handler, and its emptiness is what the code below tests.
  if (FOnCustomDrawValue) suppressed.assign(static_cast<size_t>(pass.Last() - pass.First() + 1), 0);
  pass.DrawLayers(
      [&](const TSeriesLayer& Layer) { DrawMarkers(pass, Layer, suppressed.empty() ? nullptr : &suppressed); });
  // Labels wait until all layers are done, so no later marker paints over an earlier value's
  // label.
  if (!pass.LabelsOn()) return;
  const TSeriesLayer& layer = pass.Main();
  for (int32_t i = pass.First(); i <= pass.Last(); ++i) {
    const TQVChartValue* value = values->GetItem(i);
    // The tests mirror DrawMarkers: a value that got no marker there gets no label here.
    if (!value->GetVisible() || value->GetOpacity() <= 0) continue;
    if (!suppressed.empty() && suppressed[static_cast<size_t>(i - pass.First())]) continue;
    const TRectD r = MarkerRect(layer, i);
    // The label is placed from the rectangle's middle, which on a logarithmic axis need not be the
    // value's own pixel. The value's Scale can be ignored, as scaling about the centre does not
    // move the middle.
    pass.DrawLabel(i, TLabelAnchor::Above, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  }
}

void TQVCustomPointChart::DrawMarkers(TSeriesPass& Pass, const TSeriesLayer& Layer, std::vector<uint8_t>* Suppressed) {
  TCanvas& canvas = Pass.Canvas();
  TQVChartValues* values = TQVChart::GetValues();
  // The shadow layer never calls the handler, so each drawn marker is announced once and clearing
  // DefaultDraw leaves its shadow in place.
  const bool handler = FOnCustomDrawValue && !Layer.Shadow;
  // Read before the loop, which changes the stroke's thickness from value to value. With thickness
  // 1 the margin below becomes 0.5 + 0.5 + 1 = 2; without an outline it is 1.
  const float thickness = canvas.Stroke()->GetThickness();
  const bool outlined = canvas.Stroke()->GetKind() != bkNone && thickness > 0;
  double hw = 0, hh = 0;
  const bool constant = ConstantMarkerSize(Layer, hw, hh);
  // What a marker paints beyond its rectangle: half its outline (1 thicker when selected) and a pixel of
  // smoothing.
  const double margin = (outlined ? thickness / 2.0 + 0.5 : 0) + 1;
  // When the size is not constant, hw and hh are still 0, but the stamp is then neither asked for
  // a rectangle nor drawn. With a handler the count is 0, matching the key 0 passed for every
  // marker below.
  TMarkerStamp stamp(FPointsInfo->GetStyle(), hw, hh, TQVCustomChartPointInfo::FrameWidthFor(float(2 * hw)), margin,
                     Layer.Rect, handler ? 0 : Pass.Last() - Pass.First() + 1);
  std::string text;
  for (int32_t i = Pass.First(); i <= Pass.Last(); ++i) {
    const TValueStyle style = Pass.Style(i, TStyleRole::Fill, true);
    if (!style.Drawn || style.Opacity <= 0) continue;
    const TPointD centre = Layer.Pixel(i);
    // A value whose position does not map to a finite pixel is left out without ending the loop.
    if (!centre.IsFinite()) continue;
    if (!Layer.Shadow) {
      // The style's fill and pen (the selection pen is a pixel thicker); the shadow keeps its own.
      canvas.Fill()->SetColor(style.Fill);
      if (style.Thickness != canvas.Stroke()->GetThickness()) canvas.Stroke()->SetThickness(style.Thickness);
    }
    const TRectD rect = (constant ? stamp.RectAt(centre) : MarkerRect(Layer, i)).Scaled(style.Scale);
    if (handler) {
      bool defaultDraw = true;
      FOnCustomDrawValue(this, canvas, rect.ToRectF(), values->GetItem(i), defaultDraw);
      if (!defaultDraw) {
        (*Suppressed)[static_cast<size_t>(i - Pass.First())] = 1;
        continue;
      }
    }
    // The stamp is laid out for one unscaled size, so scaled markers and those on logarithmic axes
    // are drawn singly by DrawPoint.
    if (constant && style.Scale == 1) {
      // A marker gets a key, and with it the chance to be left out as a repeat, when nothing about
      // it can differ from its twin. A translucent one must be painted each time, because
      // overlapping layers add up.
      const bool plain = !handler && style.Opacity >= 1 && !Pass.LabelText(i, text);
      stamp.Stamp(canvas, centre, style.Opacity, plain ? MarkerKey(style) : 0);
    } else {
      FPointsInfo->DrawPoint(canvas, rect.ToRectF(), style.Opacity);
    }
  }
}

// ---- TQVPointChart

void TQVPointChart::Published(TPropertyList& List) {
  using C = TQVCustomPointChart;
  List.Add("FixedSizePoints", &C::GetFixedSizePoints, &C::SetFixedSizePoints).Default(false);
  List.Add("LineChartElements", &TQVCustomLineChart::GetLineChartElements, &TQVCustomLineChart::SetLineChartElements);
  List.Add("LineStyle", &TQVCustomLineChart::GetLineStyle, &TQVCustomLineChart::SetLineStyle).Default(lcsStraight);
  List.AddObject("PointsInfo", &C::GetPointsInfo);
}

// ---- TQVScatterChart

TQVScatterChart::TQVScatterChart(TComponent* AOwner) : TQVCustomPointChart(AOwner) {
  // Style and elements set here must agree with the defaults in Published: a property equal to its
  // default is not written to a form, so after loading it has to come from this constructor.
  FCloseLine = true;
  SetLineStyle(lcsSmooth);
  SetLineChartElements(DefaultScatterLineChartElements);
  RecreateChartValues();
}

void TQVScatterChart::Published(TPropertyList& List) {
  using C = TQVCustomPointChart;
  List.Add("FixedSizePoints", &C::GetFixedSizePoints, &C::SetFixedSizePoints).Default(false);
  List.Add("LineChartElements", &TQVCustomLineChart::GetLineChartElements, &TQVCustomLineChart::SetLineChartElements)
      .Default(DefaultScatterLineChartElements);
  List.Add("LineStyle", &TQVCustomLineChart::GetLineStyle, &TQVCustomLineChart::SetLineStyle).Default(lcsSmooth);
  List.AddObject("PointsInfo", &C::GetPointsInfo);
}

void TQVScatterChart::CreatePreviewValues() {
  static constexpr struct {
    double X, Y;
    const char* Caption;
  } Samples[] = {
      {350, 75, "Research, Domestic"},        {379, 161, "Marketing, Domestic"},
      {469, 161, "Development, Domestic"},    {397, 215, "Purchases, Domestic"},
      {423, 301, "Manufacturing, Domestic"},  {350, 250, "Research, International"},
      {277, 301, "Marketing, International"}, {303, 215, "Development, International"},
      {231, 161, "Purchases, International"}, {321, 161, "Manufacturing, International"},
  };
  FillPreviewValues([&] {
    TQVPointChartValues* values = GetValues();
    for (const auto& s : Samples) values->Add(s.X, s.Y, s.Caption, 0);
  });
}

void TQVScatterChart::DrawArea(TSeriesPass& Pass, const TSeriesLayer& Layer) {
  int32_t first = 0, last = -1;
  const TCanvasPoints points = BuildPoints(Pass, Layer, first, last);
  // Fewer than three points enclose no area.
  if (points.size() < 3) return;
  TCanvas& canvas = Pass.Canvas();
  // The shadow layer keeps the colour already on the canvas.
  if (!Layer.Shadow) canvas.Fill()->SetColor(GetColor());
  const TLineChartStyle style = GetLineStyle();
  if (style == lcsSmooth || style == lcsBezier)
    DrawBezierPolygon(canvas, points, style == lcsBezier, false, true, 1, GetOpacity());
  else
    TFMXCanvasHelper(canvas).Polygon(points, GetOpacity());
}

void TQVScatterChart::DrawSeries(TSeriesPass& Pass, const TSeriesLayer& Layer) {
  const TBasicCharts elements = GetLineChartElements();
  // The area goes first so that the outline stays visible on top of it.
  if (elements.Contains(bcArea)) DrawArea(Pass, Layer);
  if (!elements.Contains(bcLine)) return;
  // The outline alone, closed; the step styles draw it straight.
  TLineChartStyle style = GetLineStyle();
  if (style == lcsStepHorizontal || style == lcsStepVertical) style = lcsStraight;
  // Passing bcLine alone keeps DrawLine from filling the area a second time.
  DrawLine(Pass, Layer, {style, {bcLine}});
}

}  // namespace qv
