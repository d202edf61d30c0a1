/*
 * Implements the guide series, in which a value draws a horizontal line at its Y, a vertical line
 * at its X, or both, depending on its set of orientations. That set also decides which values
 * count toward an axis range, what shape is hit-tested and which cursor hovering shows. Selection
 * by rectangle works on the value in axis units, while hit testing and drawing work in pixels
 * taken from a series layer. Drawing makes one pass for the lines and a second for the labels, so
 * a label lies over the lines of its own series.
 */
#include "qv/Charts/GuideCharts.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartRegistry.h"
#include "qv/SeriesPass/SeriesPass.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Collection.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/Platform.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVGuideChartValue, TQV2DChartValue, (MakeInstance<TQVGuideChartValue, TCollection>),
                &TQVGuideChartValue::Published, 0)
QV_DEFINE_CLASS(TQVGuideChartValues, TQV2DChartValues, nullptr, nullptr, QV_CHART_VALUES_CREATOR(TQVGuideChartValues))
QV_DEFINE_CLASS(TQVGuideChartPen, TStrokeBrush, &MakeInstanceNoOwner<TQVGuideChartPen>, &TQVGuideChartPen::Published, 0)
QV_DEFINE_CLASS(TQVGuideChart, TQVChart, (MakeInstance<TQVGuideChart, TComponent>), &TQVGuideChart::Published, ctGuide)

static const TChartRegistration GuideChartRegistration({TQVChart::StaticClass(), TQVGuideChart::StaticClass()});

// ---- values

void TQVGuideChartValue::SetOrientation(TLineOrientations Value) {
  if (Value == FOrientation) return;
  FOrientation = Value;
  Changed(false);
}

// The tests for zero extent run after FixRect and treat each direction separately. A rectangle
// from X 5 to 5 becomes 4.9 to 5.1, so a bare click can still contain a point. An empty
// Orientations gives an empty result even when Point lies inside.
TLineOrientations TQVGuideChartValue::SelectGuide(TPointF Point, TLineOrientations Orientations, TRectF Rect) {
  Rect = FixRect(Rect);
  if (Rect.Width() == 0) {
    Rect.Left -= 0.1f;
    Rect.Right += 0.1f;
  }
  if (Rect.Height() == 0) {
    Rect.Top -= 0.1f;
    Rect.Bottom += 0.1f;
  }
  if (!PtInQVRect(Point, Rect)) return {};
  const TLineOrientations both{loHorizontal, loVertical};
  if (Orientations.Contains(loHorizontal) && Orientations.Contains(loVertical)) return both;
  if (Orientations.Contains(loHorizontal)) return {loHorizontal};
  if (Orientations.Contains(loVertical)) return {loVertical};
  return {};
}

TLineOrientations TQVGuideChartValue::SelectGuide(TPointF Point, const TRectF& Rect) const {
  TLineOrientations hit = SelectGuide(Point, FOrientation, Rect);
  const TRectF r = FixRect(Rect);
  // Moving the point to the rectangle's left edge leaves Y alone to decide, which tests the whole
  // horizontal line. With a guide at (50, 10) and a rectangle spanning X 0 to 5 and Y 8 to 12, the
  // point itself misses but (0, 10) hits. FOrientation is passed whole, so a cross-hair hit on one
  // line returns both orientations.
  if (hit.Empty() && FOrientation.Contains(loHorizontal)) hit = SelectGuide({r.Left, Point.Y}, FOrientation, Rect);
  if (hit.Empty() && FOrientation.Contains(loVertical)) hit = SelectGuide({Point.X, r.Top}, FOrientation, Rect);
  return hit;
}

bool TQVGuideChartValue::Selectable(const TRectF& SelRect, TQVChartSelectionAction Action) const {
  const TPointF point(static_cast<float>(GetX()), static_cast<float>(GetY()));
  return SelectionResult(!SelectGuide(point, SelRect).Empty(), GetSelected(), Action);
}

void TQVGuideChartValue::Assign(const TPersistent* Source) {
  // The field is written directly, so copying the orientation reports no change of its own. A null
  // source or one of another class leaves it as it was and still goes on to the base assignment.
  if (Source != nullptr && Source->InheritsFrom(TQVGuideChartValue::StaticClass()))
    FOrientation = static_cast<const TQVGuideChartValue*>(Source)->FOrientation;
  TQV2DChartValue::Assign(Source);
}

void TQVGuideChartValue::Published(TPropertyList& List) {
  List.Add("Orientation", &TQVGuideChartValue::GetOrientation, &TQVGuideChartValue::SetOrientation)
      .Default(DefaultLineOrientations);
}

TQVGuideChartValue* TQVGuideChartValues::Add() { return As<TQVGuideChartValue>(TQVChartValues::Add()); }

TQVGuideChartValue* TQVGuideChartValues::Add(double Value, const std::string& Caption, TAlphaColor Color,
                                             TLineOrientations Orientation) {
  // Must stay in scope until after SetOrientation, which reports a change of its own whenever the
  // orientation differs from the new value's default.
  TCollectionUpdate bracket(*this);
  auto* value = As<TQVGuideChartValue>(TQV2DChartValues::Add(Value, Caption, Color));
  value->SetOrientation(Orientation);
  return value;
}

TQVGuideChartValue* TQVGuideChartValues::Add(double X, double Y, const std::string& Caption, TAlphaColor Color,
                                             TLineOrientations Orientation) {
  TCollectionUpdate bracket(*this);
  auto* value = As<TQVGuideChartValue>(Add2D(X, Y, Caption, Color));
  value->SetOrientation(Orientation);
  return value;
}

TQVGuideChartValue* TQVGuideChartValues::GetItem(int32_t Index) const {
  return As<TQVGuideChartValue>(TQVChartValues::GetItem(Index));
}

namespace {
// The orientation that draws a guide at dimension D: vertical lines at an X, horizontal ones at a Y.
TLineOrientation GuideAt(int32_t Dimension) { return Dimension == 0 ? loVertical : loHorizontal; }
}  // namespace

bool TQVGuideChartValues::Uses(int32_t Dimension) const {
  if (Dimension < 0 || Dimension > 1) return false;
  // Stops at the first match. Visibility is not looked at, so a hidden guide counts too, and an
  // empty collection gives false.
  for (int32_t i = 0; i < Count(); ++i)
    if (GetItem(i)->GetOrientation().Contains(GuideAt(Dimension))) return true;
  return false;
}

void TQVGuideChartValues::CalculateMetaData() const {
  // Has to come first: a dimension in which no guide runs keeps the range computed here. For
  // horizontal guides at (50, 10) and (50, 75), Y becomes 10 to 75 while X stays as the base left
  // it.
  TQV2DChartValues::CalculateMetaData();
  TQVChartValueTypeArray& minimum = MinValues();
  TQVChartValueTypeArray& maximum = MaxValues();
  for (int32_t d = 0; d < 2 && static_cast<size_t>(d) < minimum.size() && static_cast<size_t>(d) < maximum.size();
       ++d) {
    bool found = false;
    double lo = 0, hi = 0;
    for (int32_t i = 0; i < Count(); ++i) {
      const TQVGuideChartValue* value = GetItem(i);
      const double v = value->GetValue(d);
      // A NaN taken as the first value would stay in lo and hi, since comparisons with it are
      // false, so it is skipped before it can seed the range.
      if (!value->GetOrientation().Contains(GuideAt(d)) || std::isnan(v)) continue;
      lo = found ? std::min(lo, v) : v;
      hi = found ? std::max(hi, v) : v;
      found = true;
    }
    if (!found) continue;
    minimum[static_cast<size_t>(d)] = lo;
    maximum[static_cast<size_t>(d)] = hi;
  }
}

// ---- the pen

TQVGuideChartPen::TQVGuideChartPen(TBrushKind ADefaultKind, TAlphaColor ADefaultColor)
    : TStrokeBrush(ADefaultKind, ADefaultColor) {
  SetDash(sdaDashDot);
  SetThickness(1);
}

void TQVGuideChartPen::Published(TPropertyList& List) {
  // These defaults have to match what the constructor sets. The entries are looked up and not
  // added, so they must already be in List.
  List.Find("Dash")->Default(sdaDashDot);
  List.Find("Thickness")->Default(1.0);
}

// ---- TQVGuideChart

TQVGuideChart::TQVGuideChart(TComponent* AOwner) : TQVChart(AOwner) {
  // Virtual calls made while the base constructor runs do not reach this class's overrides, so the
  // pen and the values are created again here.
  RecreatePen();
  SetOptions(GetOptions() + coZoomPen);
  GetBrush()->SetKind(bkSolid);
  RecreateChartValues();
}

TQVGuideChartValues* TQVGuideChart::GetValues() const { return As<TQVGuideChartValues>(TQVChart::GetValues()); }

std::unique_ptr<TQVChartValues> TQVGuideChart::CreateChartValues() {
  return std::make_unique<TQVGuideChartValues>(this, TQVGuideChartValue::StaticClass());
}

std::unique_ptr<TStrokeBrush> TQVGuideChart::CreatePen() {
  return std::make_unique<TQVGuideChartPen>(bkSolid, TAlphaColors::Black);
}

void TQVGuideChart::CreatePreviewValues() {
  FillPreviewValues([&] {
    TQVGuideChartValues* values = GetValues();
    // The X of 50 does not move a horizontal line; it places the label along it.
    values->Add(50, 10, "10", 0, {loHorizontal});
    values->Add(50, 75, "75", 0, {loHorizontal});
  });
}

bool TQVGuideChart::WantsCaptions(const TQVChartAxis*) const { return false; }

bool TQVGuideChart::PadsOutsideData(const TQVChartAxis* Axis) const {
  return Axis != nullptr && GetValues()->Uses(Axis->GetDimension());
}

TWindowRule TQVGuideChart::GetWindowRule() const { return TWindowRule::All; }

// A pen 1 pixel thick gives 3.5 pixels, one 8 pixels thick gives 7.
double TQVGuideChart::HitTolerance() const noexcept { return std::max(3.0, GetPen()->GetThickness() / 2.0 + 3); }

bool TQVGuideChart::HitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const {
  const TQVGuideChartValue* value = GetValues()->GetItem(Index);
  const TLineOrientations o = value->GetOrientation();
  const TPointD p = Layer.Pixel(Index);
  const double t = HitTolerance();
  const TRectD r = TRectD::From(Layer.Rect).Normalised();
  const bool h = o.Contains(loHorizontal), v = o.Contains(loVertical);
  if (h && v) {
    // One polyline along both lines: across, back to the crossing, up and down.
    const TPointD cross[] = {{r.Left, p.Y}, {r.Right, p.Y}, {p.X, p.Y}, {p.X, r.Top}, {p.X, r.Bottom}};
    Shape = THitShape::Polyline(cross, t);
  } else if (h) {
    Shape = THitShape::Rect({r.Left, p.Y - t, r.Right, p.Y + t});
  } else if (v) {
    Shape = THitShape::Rect({p.X - t, r.Top, p.X + t, r.Bottom});
  } else {
    Shape = THitShape();
  }
  // Both coordinates must be finite, even for a guide that uses just one of them; otherwise the
  // shape built above is dropped.
  if ((h || v) && !p.IsFinite()) Shape = THitShape();
  return true;
}

// The split cursor follows the movement across the line, hence the vertical one for a horizontal
// guide. Both orientations are tested first, or a cross-hair would be taken for a horizontal
// guide.
TCursor TQVGuideChart::GuideCursor(TLineOrientations Orientation) noexcept {
  if (Orientation.Contains(loHorizontal) && Orientation.Contains(loVertical)) return crCross;
  if (Orientation.Contains(loHorizontal)) return crVSplit;
  if (Orientation.Contains(loVertical)) return crHSplit;
  return crDefault;
}

void TQVGuideChart::MouseHover(const TRectF& Rect) {
  const int32_t i = FindHit(Rect, true);
  // Without a hit the cursor is left untouched, not reset.
  if (i < 0) return;
  if (ICursorService* service = CursorService())
    service->SetCursor(GuideCursor(GetValues()->GetItem(i)->GetOrientation()));
}

void TQVGuideChart::DrawGuide(TCanvas& Canvas, const TRectF& ChartRect, float X, float Y, TLineOrientation Orientation,
                              float Opacity) {
  // Only one coordinate matters for each orientation: Y for a horizontal line, X for a vertical
  // one. The caller sets the stroke's colour and thickness beforehand.
  if (Orientation == loHorizontal)
    Canvas.DrawLine({ChartRect.Left, Y}, {ChartRect.Right, Y}, Opacity);
  else
    Canvas.DrawLine({X, ChartRect.Top}, {X, ChartRect.Bottom}, Opacity);
}

void TQVGuideChart::InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) {
  TSeriesPass pass(*this, Canvas, ChartRect);
  if (pass.Empty()) return;
  const TQVGuideChartValues* values = GetValues();
  pass.DrawLayers([&](const TSeriesLayer& Layer) {
    if (Layer.Shadow) return;
    for (int32_t i = pass.First(); i <= pass.Last(); ++i) {
      const TValueStyle style = pass.Style(i, TStyleRole::Stroke, true);
      if (!style.Drawn) continue;
      const TPointF p = Layer.PixelF(i);
      Canvas.Stroke()->SetColor(style.Stroke);
      Canvas.Stroke()->SetThickness(style.Thickness);
      const TLineOrientations o = values->GetItem(i)->GetOrientation();
      if (o.Contains(loHorizontal)) DrawGuide(Canvas, Layer.Rect, p.X, p.Y, loHorizontal, style.Opacity);
      if (o.Contains(loVertical)) DrawGuide(Canvas, Layer.Rect, p.X, p.Y, loVertical, style.Opacity);
    }
  });
  std::string text;
  for (int32_t i = pass.First(); i <= pass.Last(); ++i) {
    const TQVGuideChartValue* value = values->GetItem(i);
    // Values that show no line get no label either.
    if (!value->GetVisible() || value->GetOpacity() <= 0 || value->GetOrientation().Empty()) continue;
    if (!pass.LabelText(i, text)) continue;
    // Just right of the point, above the horizontal line.
    const TPointD p = pass.Main().Pixel(i);
    // Adding half the text width turns a centred position into a left-aligned one. At X 200 with
    // text 30 pixels wide the centre goes to 220, so the text starts 5 pixels right of the point.
    pass.DrawLabel(i, TLabelAnchor::Above, {p.X + Canvas.TextWidth(text) / 2 + 5, p.Y});
  }
}

void TQVGuideChart::Published(TPropertyList& List) {
  // The default has to equal the options the constructor leaves set, coZoomPen included.
  List.Add("Options", &TQVCustomChart::GetOptions, &TQVCustomChart::SetOptions).Default(DefaultGuideChartOptions);
}

}  // namespace qv
