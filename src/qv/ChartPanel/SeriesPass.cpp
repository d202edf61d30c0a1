/*
 * Supplies what series share when they draw and hit-test their values. TSeriesPass fixes the range
 * of indices and the rectangles of the main and shadow layers, then gives styles and labels per
 * value, while TSeriesLayer turns values into pixels. TRunPainter collects points into polylines,
 * and THitShape tests a value's outline against a selection rectangle. Styles and label sizes are
 * read from the canvas, so its pen and font must be set beforehand.
 */
#include "qv/ChartPanel/SeriesPass.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartGraphics.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/ChartPanel/ChartValues.h"
#include "qv/ui/Canvas.h"

namespace qv {

namespace {

// One sample letter stands for the height of every label, so labels line up whatever their text.
constexpr const char* LabelHeightSample = "W";

// Null means no shadow is to be drawn: the series opts out, has no panel, or the panel's shadow is
// absent or hidden.
TQVChartShadow* VisibleShadow(const TQVCustomChart& Series) {
  if (Series.GetOptions().Contains(coNoShadow) || Series.GetPanel() == nullptr) return nullptr;
  TQVChartShadow* shadow = Series.GetPanel()->GetChartShadow();
  return shadow != nullptr && shadow->GetVisible() ? shadow : nullptr;
}

}  // namespace

// ---- TSeriesLayer

TSeriesLayer::TSeriesLayer(const TQVCustomChart& Series, const TRectF& ARect)
    : Rect(ARect),
      Mapping(Series.GetHorizontalAxis(), Series.GetVerticalAxis(), ARect),
      Polar(TPolarMapping::Inscribed(ARect)),
      FValues(Series.GetValues()),
      FOffset(Series.GetAdjOffsetVertical()) {}

TPointD TSeriesLayer::Pixel(int32_t Index) const {
  const TQVChartValue* v = FValues->GetItem(Index);
  // The offset is in axis units, so it is added before the mapping and not to the pixel.
  return Mapping.ToPixel(v->GetValue(0), v->GetValue(1) + FOffset);
}

TPointF TSeriesLayer::PixelF(int32_t Index) const {
  const TPointD p = Pixel(Index);
  return {static_cast<float>(p.X), static_cast<float>(p.Y)};
}

// ---- TSeriesPass

TRectF TSeriesPass::SeriesRect(const TQVCustomChart& Series, const TRectF& ChartRect, TShadowFit Fit) {
  // With Offset the series keeps the full chart rectangle; otherwise it gives up the room that a
  // visible shadow takes.
  if (Fit == TShadowFit::Offset) return ChartRect;
  const TQVChartShadow* shadow = VisibleShadow(Series);
  return shadow != nullptr ? shadow->NonShadowRect(ChartRect, true) : ChartRect;
}

TSeriesPass::TSeriesPass(TQVCustomChart& Series, TCanvas& Canvas, const TRectF& ChartRect, TWindowRule Rule,
                         TShadowFit Fit)
    : FSeries(Series),
      FCanvas(Canvas),
      FValues(Series.GetValues()),
      FChartRect(ChartRect),
      FFit(Fit),
      FMain(Series, SeriesRect(Series, ChartRect, Fit)),
      FShadow(Series, ChartRect),
      FLabelsOn(Series.GetOptions().Contains(coValueLabels)) {
  FShadow.Shadow = true;
  const int32_t n = FValues->Count();
  // Without both axes or any values the range keeps its initial state, and no index may be used.
  if (Series.GetHorizontalAxis() == nullptr || Series.GetVerticalAxis() == nullptr || n == 0) return;
  if (Rule == TWindowRule::All) {
    FFirst = 0;
    FLast = n - 1;
  } else {
    // The window may be stale by a value or two while values are being taken away.
    FFirst = std::max(Series.GetFirstIndex(), 0);
    // With 8 values left and a stored window of 3 to 9, the pass runs from 3 to 7.
    FLast = std::min(Series.GetLastIndex(), n - 1);
  }
}

const TQVChartValue& TSeriesPass::Value(int32_t Index) const { return *FValues->GetItem(Index); }

TValueStyle TSeriesPass::Style(int32_t Index, TStyleRole Role, bool SelectionUnderBrush) const {
  const TQVChartValue& v = Value(Index);
  const TChartOptions options = FSeries.GetOptions();
  const bool selected = v.GetSelected();
  TValueStyle s;
  s.Opacity = FSeries.GetOpacity() * v.GetOpacity();
  s.Scale = v.GetScale();
  s.Drawn = v.GetVisible() && v.GetOpacity() > 0;
  s.Thickness = FCanvas.Stroke()->GetThickness() + (selected && options.Contains(coSelectionPen) ? 1.0f : 0.0f);
  // With SelectionUnderBrush a selected value changes colour only if coSelectionBrush is set;
  // without it, selection alone is enough.
  const bool selection = selected && (!SelectionUnderBrush || options.Contains(coSelectionBrush));
  // Selection wins over the value's own colour, which wins over the series colour.
  auto pick = [&](TAlphaColor Series) {
    if (selection) return FSeries.GetSelectionColor();
    return options.Contains(coValueColors) ? v.GetColor() : Series;
  };
  if (Role == TStyleRole::Stroke) {
    s.Stroke = s.Fill = pick(FSeries.GetPen()->GetColor());
  } else {
    s.Stroke = FSeries.GetPen()->GetColor();
    s.Fill = pick(FSeries.GetColor());
  }
  return s;
}

bool TSeriesPass::BeginShadow() {
  TQVChartShadow* shadow = VisibleShadow(FSeries);
  if (shadow == nullptr) return false;
  FSeries.SetCanvasResources(FCanvas, shadow->GetBrush(), shadow->GetPen(), nullptr, true, true);
  FShadow = FFit == TShadowFit::Inside ? TSeriesLayer(FSeries, shadow->ShadowRect(FChartRect, true))
                                       : TSeriesLayer(FSeries, shadow->ShadowRect(FMain.Rect, false, &FCanvas));
  // The assignment above replaced the whole layer, including the flag set in the constructor.
  FShadow.Shadow = true;
  return true;
}

// Puts the series' own pen and brush back, which BeginShadow had replaced with the shadow's.
void TSeriesPass::BeginMain() { FSeries.SetCanvasResources(FCanvas, nullptr, true, true); }

// Text is valid only on true: some false results leave it untouched, still holding an earlier
// label.
bool TSeriesPass::LabelText(int32_t Index, std::string& Text) const {
  if (!FLabelsOn) return false;
  const TQVChartValue& v = Value(Index);
  if (FSeries.GetValueLabelStyle() == ltsCaption) {
    // The common case, without formatting the value.
    if (v.GetCaption().empty()) return false;
    Text = v.GetCaption();
    return true;
  }
  Text = FSeries.FormatValue(&v, FSeries.GetValueLabelStyle());
  return !Text.empty();
}

float TSeriesPass::LabelHeight() {
  // A negative height means not yet measured. The first call measures with the font then on the
  // canvas, and the result serves the rest of the pass.
  if (FLabelHeight < 0) FLabelHeight = FCanvas.TextHeight(LabelHeightSample);
  return FLabelHeight;
}

// InRect places the text by Rect and ignores At; the other anchors use At and skip the label when
// it is not finite.
void TSeriesPass::DrawLabel(int32_t Index, TLabelAnchor Anchor, TPointD At, const TRectD& Rect, double Angle) {
  if (!LabelText(Index, FText)) return;
  const float opacity = Value(Index).GetOpacity();
  switch (Anchor) {
    case TLabelAnchor::Above:
      if (!At.IsFinite()) return;
      FSeries.DrawLabel(FCanvas, FText, static_cast<float>(At.X), static_cast<float>(At.Y) - LabelHeight(), opacity);
      return;
    case TLabelAnchor::Centre:
      if (!At.IsFinite()) return;
      FSeries.DrawLabel(FCanvas, FText, static_cast<float>(At.X), static_cast<float>(At.Y), opacity);
      return;
    case TLabelAnchor::InRect:
      FSeries.DrawLabel(FCanvas, FText,
                        TRectF(static_cast<float>(Rect.Left), static_cast<float>(Rect.Top),
                               static_cast<float>(Rect.Right), static_cast<float>(Rect.Bottom)),
                        opacity);
      return;
    case TLabelAnchor::OutsideAngle: {
      if (!At.IsFinite()) return;
      // Half the text's extent further out along the ray, so the text clears the slice whatever its angle.
      const double a = Angle * std::numbers::pi / 180;
      const double w = FCanvas.TextWidth(FText) / 2, h = LabelHeight() / 2;
      // The angle is in degrees and pixel Y grows downwards, hence the minus. A text 40 wide and
      // 14 high moves 20 right at 0 degrees and 7 up at 90.
      const double x = At.X + std::cos(a) * w, y = At.Y - std::sin(a) * h;
      FSeries.DrawLabel(FCanvas, FText, static_cast<float>(x), static_cast<float>(y), opacity);
      return;
    }
  }
}

// ---- TRunPainter

TRunPainter::TRunPainter(TCanvas& Canvas, size_t Reserve) : FCanvas(Canvas) {
  FPoints.reserve(std::min(Reserve, ChunkSize) + 1);
  FScratch.reserve(8);
}

void TRunPainter::Begin(const TValueStyle& Style, bool SetColor) {
  // Points still waiting belong to the previous style and must be drawn before its colour and
  // opacity are replaced.
  Flush();
  if (SetColor) FCanvas.Stroke()->SetColor(Style.Stroke);
  FOpacity = Style.Opacity;
}

void TRunPainter::Add(TPointF P) {
  // Repeated points add nothing to the line and would only fill the chunk.
  if (!FPoints.empty() && FPoints.back() == P) return;
  FPoints.push_back(P);
  if (FPoints.size() >= ChunkSize) {
    FCanvas.DrawPolyline(FPoints, FOpacity);
    // The last point stays as the start of the next chunk, so the line has no gap.
    FPoints.erase(FPoints.begin(), FPoints.end() - 1);
  }
}

void TRunPainter::Flush() {
  // A single point draws nothing: it is either a run of one point or the end of a chunk already
  // drawn.
  if (FPoints.size() >= 2) FCanvas.DrawPolyline(FPoints, FOpacity);
  FPoints.clear();
}

// ---- THitShape

THitShape THitShape::Point(TPointD P) {
  THitShape s;
  s.FKind = hsPoint;
  s.FRect = {P.X, P.Y, P.X, P.Y};
  return s;
}

THitShape THitShape::Rect(const TRectD& R) {
  THitShape s;
  s.FKind = hsRect;
  // Hits relies on ordered edges for its centre and radii.
  s.FRect = R.Normalised();
  return s;
}

THitShape THitShape::Ellipse(const TRectD& R) {
  THitShape s = Rect(R);
  s.FKind = hsEllipse;
  return s;
}

THitShape THitShape::Polygon(std::span<const TPointD> Points) {
  THitShape s;
  s.FKind = hsPolygon;
  s.FPoints.assign(Points.begin(), Points.end());
  return s;
}

THitShape THitShape::Polyline(std::span<const TPointD> Points, double Tolerance) {
  THitShape s = Polygon(Points);
  s.FKind = hsPolyline;
  s.FTolerance = std::fabs(Tolerance);
  return s;
}

namespace {

// The distance of P from the segment AB.
double SegmentDistance(TPointD P, TPointD A, TPointD B) {
  // len is the squared length, and zero means A and B coincide, so the distance to A is taken. For
  // A (0,0), B (10,0) and P (13,4), t is 1.3, clamped to 1, and the distance is 5.
  const double dx = B.X - A.X, dy = B.Y - A.Y, len = dx * dx + dy * dy;
  double t = len > 0 ? ((P.X - A.X) * dx + (P.Y - A.Y) * dy) / len : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(P.X - (A.X + t * dx), P.Y - (A.Y + t * dy));
}

// Whether segments AB and CD cross or touch.
bool SegmentsMeet(TPointD A, TPointD B, TPointD C, TPointD D) {
  auto cross = [](TPointD O, TPointD P, TPointD Q) { return (P.X - O.X) * (Q.Y - O.Y) - (P.Y - O.Y) * (Q.X - O.X); };
  const double d1 = cross(C, D, A), d2 = cross(C, D, B), d3 = cross(A, B, C), d4 = cross(A, B, D);
  // Each segment's ends lie strictly on opposite sides of the other. Touching ends and overlaps on
  // one line give zero products and are left to the distance tests below.
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  return SegmentDistance(A, C, D) == 0 || SegmentDistance(B, C, D) == 0 || SegmentDistance(C, A, B) == 0 ||
         SegmentDistance(D, A, B) == 0;
}

// Even-odd point in polygon.
bool InPolygon(TPointD P, const std::vector<TPointD>& Poly) {
  bool in = false;
  for (size_t i = 0, j = Poly.size() - 1; i < Poly.size(); j = i++) {
    const TPointD a = Poly[i], b = Poly[j];
    // An edge counts only if its ends lie on different sides of P's height, which also keeps a
    // horizontal edge from dividing by zero.
    if ((a.Y > P.Y) != (b.Y > P.Y) && P.X < (b.X - a.X) * (P.Y - a.Y) / (b.Y - a.Y) + a.X) in = !in;
  }
  return in;
}

}  // namespace

bool THitShape::Hits(const TRectD& PixelRect) const {
  const TRectD r = PixelRect.Normalised();
  switch (FKind) {
    case hsNone:
      return false;
    case hsPoint:
      return r.Contains({FRect.Left, FRect.Top});
    case hsRect:
      return r.Intersects(FRect);
    case hsEllipse: {
      if (!r.Intersects(FRect)) return false;
      // The nearest point of the selection to the ellipse's centre, in the ellipse's unit circle.
      const double cx = (FRect.Left + FRect.Right) / 2, cy = (FRect.Top + FRect.Bottom) / 2;
      const double rx = (FRect.Right - FRect.Left) / 2, ry = (FRect.Bottom - FRect.Top) / 2;
      // A flat ellipse has no unit circle to scale to, so meeting its bounds is enough.
      if (rx <= 0 || ry <= 0) return true;
      const double nx = (std::clamp(cx, r.Left, r.Right) - cx) / rx, ny = (std::clamp(cy, r.Top, r.Bottom) - cy) / ry;
      // With radii 10 and 5 and a nearest point 8 and 4 from the centre, the sum is 0.64 + 0.64 =
      // 1.28: a miss, although the bounds meet.
      return nx * nx + ny * ny <= 1;
    }
    case hsPolygon:
    case hsPolyline: {
      if (FPoints.empty()) return false;
      const TRectD g{r.Left - FTolerance, r.Top - FTolerance, r.Right + FTolerance, r.Bottom + FTolerance};
      for (const TPointD& p : FPoints)
        if (g.Contains(p)) return true;
      const TPointD corners[4] = {{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
      // One corner is enough: a selection that crosses no edge lies wholly inside or wholly
      // outside.
      if (FKind == hsPolygon && FPoints.size() >= 3 && InPolygon(corners[0], FPoints)) return true;
      // A polygon closes from its last point to its first; a polyline does not, and one of a
      // single point has no segments.
      const size_t segments = FKind == hsPolygon ? FPoints.size() : FPoints.size() - 1;
      for (size_t i = 0; i < segments; ++i) {
        const TPointD a = FPoints[i], b = FPoints[(i + 1) % FPoints.size()];
        for (int e = 0; e < 4; ++e) {
          const TPointD c = corners[e], d = corners[(e + 1) % 4];
          if (SegmentsMeet(a, b, c, d)) return true;
          // Segments that do not cross are closest at an end of one of them. Corner d needs no
          // test here, as it is c on the next turn.
          if (FTolerance > 0 && (SegmentDistance(c, a, b) <= FTolerance || SegmentDistance(a, c, d) <= FTolerance ||
                                 SegmentDistance(b, c, d) <= FTolerance))
            return true;
        }
      }
      return false;
    }
  }
  return false;
}

}  // namespace qv
