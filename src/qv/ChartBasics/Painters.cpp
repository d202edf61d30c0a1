/*
 * Draws shapes, pie and donut slices, arrows, smooth curves and multi-colour gradients on a
 * canvas. Each group first computes plain geometry (outlines, paths or point lists) and then hands
 * it to the canvas, filling before stroking so that outlines stay on top. Shapes, slices, arrows
 * and curves use the fill and stroke the caller has set on the canvas; colours passed as arguments
 * are set under a state guard and last only for that piece. Input is filtered for non-finite
 * values and reversed rectangles before the geometry is built, and much of the arithmetic runs in
 * double before being narrowed to float points.
 */
#include "qv/ChartBasics/Painters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "qv/ui/Bitmap.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/PathData.h"

namespace qv {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;

TPointF Pt(double X, double Y) noexcept { return {static_cast<float>(X), static_cast<float>(Y)}; }

double Dot(TPointF A, TPointF B) noexcept { return double(A.X) * B.X + double(A.Y) * B.Y; }

// The unit vector of D, or (0, 0) for a zero or non-finite vector.
TPointF Unit(TPointF D) noexcept {
  // Computed in double, so squaring large float coordinates does not overflow.
  const double l = std::hypot(double(D.X), double(D.Y));
  // Written as a negated comparison so that NaN is rejected together with zero.
  if (!(l > 0) || !std::isfinite(l)) return {};
  return Pt(D.X / l, D.Y / l);
}

// Callers pass a rectangle already ordered by FixRect, so reversed corners do not make it look
// empty.
bool RectDrawable(const TRectF& R) noexcept { return R.IsFinite() && !R.IsEmpty(); }

// Sets the canvas fill (and stroke) to solid colours for the lifetime of the object, restoring them after.
class TSolidColors {
 public:
  // FGuard is constructed before the body runs, so the canvas state is taken before the fill
  // changes.
  TSolidColors(TCanvas& ACanvas, TAlphaColor AFill) : FGuard(ACanvas) {
    ACanvas.Fill()->SetKind(bkSolid);
    ACanvas.Fill()->SetColor(AFill);
  }
  TSolidColors(TCanvas& ACanvas, TAlphaColor AFill, TAlphaColor AStroke) : TSolidColors(ACanvas, AFill) {
    ACanvas.Stroke()->SetKind(bkSolid);
    ACanvas.Stroke()->SetColor(AStroke);
  }

 private:
  TCanvasStateGuard FGuard;
};

// ---- shape geometry

enum class TOutlineKind : uint8_t { Rect, RoundRect, Ellipse, Polygon };

// One shape in canvas coordinates. Kind decides which other fields count: Radius matters for
// RoundRect and Points for Polygon, while Rect is filled in for every kind.
struct TShapeOutline {
  TOutlineKind Kind = TOutlineKind::Rect;
  TRectF Rect;
  float Radius = 0;
  std::vector<TPointF> Points;
};

struct TUnitPoint {
  float U, V;
};

// Outlines of the polygon shapes in unit coordinates of their rectangle ((0, 0) top-left, (1, 1)
// bottom-right), with the content box in the same units.
struct TPolygonShape {
  std::vector<TUnitPoint> Points;
  TRectF Content;
};

// A regular pentagon and a five-pointed star with the apex up, scaled to fill the unit square: x spans
// +-cos 18 degrees, y spans from 1 down to -cos 36 degrees.
constexpr float kPentHalfW = 0.9510565f;
constexpr float kPentDepth = 0.8090170f;

// Turns a polar point with y upwards into unit coordinates with y downwards. Radius 1 at 90
// degrees gives x = 0, y = 1 and so (0.5, 0), the apex; at 18 degrees it gives about (1, 0.38),
// the right-hand corner.
TUnitPoint PentagonUnit(double Radius, double AngleDeg) {
  const double x = Radius * std::cos(AngleDeg * kDegToRad), y = Radius * std::sin(AngleDeg * kDegToRad);
  return {static_cast<float>((x + kPentHalfW) / (2 * kPentHalfW)), static_cast<float>((1 - y) / (1 + kPentDepth))};
}

// Returns a pointer to a static table built on the first call, or null for styles that are not
// polygons. Framed styles give null too, so callers reduce them with BaseShapeStyle first.
const TPolygonShape* PolygonShapeOf(TQVShapeStyle Style) {
  // The content box touches the slanted sides: halfway down, at V = 0.5, this triangle spans U
  // from 0.25 to 0.75.
  static const TPolygonShape kTriangleUp{{{0.5f, 0}, {1, 1}, {0, 1}}, {0.25f, 0.5f, 0.75f, 1}};
  static const TPolygonShape kTriangleDown{{{0, 0}, {1, 0}, {0.5f, 1}}, {0.25f, 0, 0.75f, 0.5f}};
  static const TPolygonShape kTriangleLeft{{{0, 0.5f}, {1, 0}, {1, 1}}, {0.5f, 0.25f, 1, 0.75f}};
  static const TPolygonShape kTriangleRight{{{0, 0}, {1, 0.5f}, {0, 1}}, {0, 0.25f, 0.5f, 0.75f}};
  static const TPolygonShape kDiamond{{{0.5f, 0}, {1, 0.5f}, {0.5f, 1}, {0, 0.5f}}, {0.25f, 0.25f, 0.75f, 0.75f}};
  // A quarter of the way down, the left side has moved from 0.25 to 0.125, which is the left edge
  // of the content box.
  static const TPolygonShape kHexagon{{{0.25f, 0}, {0.75f, 0}, {1, 0.5f}, {0.75f, 1}, {0.25f, 1}, {0, 0.5f}},
                                      {0.125f, 0.25f, 0.875f, 0.75f}};
  static const TPolygonShape kCross{{{1 / 3.0f, 0},
                                     {2 / 3.0f, 0},
                                     {2 / 3.0f, 1 / 3.0f},
                                     {1, 1 / 3.0f},
                                     {1, 2 / 3.0f},
                                     {2 / 3.0f, 2 / 3.0f},
                                     {2 / 3.0f, 1},
                                     {1 / 3.0f, 1},
                                     {1 / 3.0f, 2 / 3.0f},
                                     {0, 2 / 3.0f},
                                     {0, 1 / 3.0f},
                                     {1 / 3.0f, 1 / 3.0f}},
                                    {1 / 3.0f, 1 / 3.0f, 2 / 3.0f, 2 / 3.0f}};
  static const TPolygonShape kPentagon = [] {
    TPolygonShape s;
    // The angle falls by 72 degrees per step, so the points run clockwise on screen: apex, right,
    // lower right, lower left, left. The two indices used below depend on this order.
    for (int k = 0; k < 5; ++k) s.Points.push_back(PentagonUnit(1, 90 - 72 * k));
    const TUnitPoint left = s.Points[4], lowLeft = s.Points[3];
    // The box is as wide as the bottom edge and starts at the height of the side corners, about
    // (0.19, 0.38) to (0.81, 1).
    s.Content = {lowLeft.U, left.V, 1 - lowLeft.U, 1};
    return s;
  }();
  static const TPolygonShape kStar = [] {
    // Inner radius of a regular star: the ratio sin 18 / sin 54.
    const double inner = std::sin(18 * kDegToRad) / std::sin(54 * kDegToRad);
    TPolygonShape s;
    // Even steps are the tips at radius 1 and odd steps the notches at the inner radius, about
    // 0.38.
    for (int k = 0; k < 10; ++k) s.Points.push_back(PentagonUnit(k % 2 == 0 ? 1 : inner, 90 - 36 * k));
    // A square inside the circle inscribed in the inner pentagon.
    const double half = inner * std::cos(36 * kDegToRad) / std::sqrt(2.0);
    const TUnitPoint c = PentagonUnit(0, 0);
    // The unit square stretches x and y by different factors, so the half side of about 0.22 is
    // divided separately for each axis. That gives about 0.115 across and 0.121 down.
    const float hu = static_cast<float>(half / (2 * kPentHalfW)), hv = static_cast<float>(half / (1 + kPentDepth));
    s.Content = {c.U - hu, c.V - hv, c.U + hu, c.V + hv};
    return s;
  }();
  switch (Style) {
    case ssTriangleUp:
      return &kTriangleUp;
    case ssTriangleDown:
      return &kTriangleDown;
    case ssTriangleLeft:
      return &kTriangleLeft;
    case ssTriangleRight:
      return &kTriangleRight;
    case ssDiamond:
      return &kDiamond;
    case ssPentagon:
      return &kPentagon;
    case ssHexagon:
      return &kHexagon;
    case ssStar:
      return &kStar;
    case ssCross:
      return &kCross;
    default:
      return nullptr;
  }
}

// Maps (0, 0) to the top-left and (1, 1) to the bottom-right of R, in double until the final
// conversion.
TPointF FromUnit(const TRectF& R, float U, float V) noexcept {
  return Pt(R.Left + double(U) * R.Width(), R.Top + double(V) * R.Height());
}

TRectF FromUnit(const TRectF& R, const TRectF& U) noexcept {
  const TPointF a = FromUnit(R, U.Left, U.Top), b = FromUnit(R, U.Right, U.Bottom);
  return {a, b};
}

// A fifth of the shorter side: a 100 x 40 rectangle gets a radius of 8. The outline and the
// content box both take it from here, so they agree.
float RoundRectRadius(const TRectF& R) noexcept { return std::min(R.Width(), R.Height()) * 0.2f; }

// The outline of a plain style (0 to 11) in R, which is ordered and not empty.
TShapeOutline OutlineOf(const TRectF& R, TQVShapeStyle Style) {
  TShapeOutline o;
  o.Rect = R;
  switch (Style) {
    case ssRectangle:
      o.Kind = TOutlineKind::Rect;
      break;
    case ssEllipse:
      o.Kind = TOutlineKind::Ellipse;
      break;
    case ssRoundRect:
      o.Kind = TOutlineKind::RoundRect;
      o.Radius = RoundRectRadius(R);
      break;
    default:
      o.Kind = TOutlineKind::Polygon;
      // A style without a polygon table leaves Points empty.
      if (const TPolygonShape* s = PolygonShapeOf(Style))
        for (TUnitPoint p : s->Points) o.Points.push_back(FromUnit(R, p.U, p.V));
      break;
  }
  return o;
}

// The content box of a plain style in R (ordered, not empty).
TRectF ContentOf(const TRectF& R, TQVShapeStyle Style) {
  switch (Style) {
    case ssRectangle:
      return R;
    case ssEllipse: {
      const TPointF c = CanvasCenterPoint(R);
      // The largest rectangle inside an ellipse is its size divided by the square root of 2, so a
      // width of 100 gives a half width of about 35.4.
      const float hx = R.Width() / (2 * std::sqrt(2.0f)), hy = R.Height() / (2 * std::sqrt(2.0f));
      return {c.X - hx, c.Y - hy, c.X + hx, c.Y + hy};
    }
    case ssRoundRect: {
      // Moves the box in until its corners touch the rounded corners: a radius of 8 gives an inset
      // of about 2.34.
      const float inset = RoundRectRadius(R) * (1 - 1 / std::sqrt(2.0f));
      return QVInflateRect(R, -inset, -inset);
    }
    default:
      if (const TPolygonShape* s = PolygonShapeOf(Style)) return FromUnit(R, s->Content);
      return R;
  }
}

// Shoelace formula. With y pointing down, the result is positive when the points run clockwise on
// screen, and InsetConvexPolygon reads the winding from that sign. An empty span gives 0.
double SignedArea(std::span<const TPointF> P) noexcept {
  double a = 0;
  for (size_t i = 0; i < P.size(); ++i) {
    const TPointF p = P[i], q = P[(i + 1) % P.size()];
    a += double(p.X) * q.Y - double(q.X) * p.Y;
  }
  return a / 2;
}

// The convex polygon P with every edge moved inward by D; false when it collapses.
bool InsetConvexPolygon(std::span<const TPointF> P, double D, std::vector<TPointF>& Out) {
  const size_t n = P.size();
  const double area = SignedArea(P);
  if (n < 3 || area == 0) return false;
  // Inward normal of an edge: its direction turned towards the inside (depends on the winding).
  const double side = area > 0 ? 1 : -1;
  std::vector<TPointF> origin(n), dir(n);
  for (size_t i = 0; i < n; ++i) {
    const TPointF e = Unit(P[(i + 1) % n] - P[i]);
    const TPointF normal = Pt(-e.Y * side, e.X * side);
    dir[i] = e;
    // Each moved edge is kept as a point and a direction; the new corners come from intersecting
    // neighbouring edges below.
    origin[i] = Pt(P[i].X + normal.X * D, P[i].Y + normal.Y * D);
  }
  Out.assign(n, {});
  for (size_t i = 0; i < n; ++i) {
    // Vertex i joins edge i - 1 and edge i.
    const size_t a = (i + n - 1) % n, b = i;
    const double cross = double(dir[a].X) * dir[b].Y - double(dir[a].Y) * dir[b].X;
    // Parallel neighbouring edges have no single crossing point, and dividing by this value would
    // fail.
    if (std::fabs(cross) < 1e-12) return false;
    const TPointF w = origin[b] - origin[a];
    // Solves for the distance along the moved edge a at which it meets the moved edge b.
    const double t = (double(w.X) * dir[b].Y - double(w.Y) * dir[b].X) / cross;
    Out[i] = Pt(origin[a].X + dir[a].X * t, origin[a].Y + dir[a].Y * t);
  }
  const double inner = SignedArea(Out);
  return std::isfinite(inner) && inner * area > 0 && std::fabs(inner) < std::fabs(area);
}

// The rectangle of the inner shape of a framed style, or false when the frame leaves no room.
bool InnerRectOf(const TRectF& R, TQVShapeStyle Base, float FrameWidth, TRectF& Inner) {
  // Moving the sides of the rectangle in by the frame width is enough for these two. Slanted edges
  // need more: a 100 x 100 diamond with a frame of 10 has its corners moved by about 14.1, which
  // keeps the frame 10 thick measured across the edge.
  if (Base == ssRectangle || Base == ssEllipse) {
    Inner = QVInflateRect(R, -FrameWidth, -FrameWidth);
    return !Inner.IsEmpty();
  }
  const TShapeOutline outer = OutlineOf(R, Base);
  std::vector<TPointF> inset;
  if (!InsetConvexPolygon(outer.Points, FrameWidth, inset)) return false;
  // Starts the bounding box at a real corner and grows it from there; starting from zero would
  // pull the origin into the box.
  Inner = TRectF{inset[0], inset[0]};
  for (TPointF p : inset)
    Inner = {std::min(Inner.Left, p.X), std::min(Inner.Top, p.Y), std::max(Inner.Right, p.X),
             std::max(Inner.Bottom, p.Y)};
  return !Inner.IsEmpty();
}

// Uses whatever fill and stroke the canvas has at the time, so the caller sets the colours first.
void PaintOutline(TCanvas& Canvas, const TShapeOutline& S, bool Outline, float Opacity) {
  switch (S.Kind) {
    case TOutlineKind::Rect:
      Canvas.FillRect(S.Rect, Opacity);
      if (Outline) Canvas.DrawRect(S.Rect, Opacity);
      break;
    case TOutlineKind::RoundRect:
      Canvas.FillRect(S.Rect, S.Radius, S.Radius, Opacity);
      if (Outline) Canvas.DrawRect(S.Rect, S.Radius, S.Radius, Opacity);
      break;
    case TOutlineKind::Ellipse:
      Canvas.FillEllipse(S.Rect, Opacity);
      if (Outline) Canvas.DrawEllipse(S.Rect, Opacity);
      break;
    case TOutlineKind::Polygon:
      Canvas.FillPolygon(S.Points, Opacity);
      if (Outline) Canvas.DrawPolygon(S.Points, Opacity);
      break;
  }
}

// The enumeration's underlying type is unsigned, so only the upper end has to be tested.
bool ValidStyle(TQVShapeStyle Style) noexcept { return static_cast<int>(Style) <= ssFramedDiamond; }

// The content rectangle and, for framed styles, the inner rectangle; false when nothing is drawn.
struct TShapeLayout {
  TRectF Outer;
  TRectF Inner;  // where the plain shape goes
  // Stays false for a framed style whose width is zero, negative or not finite; the shape is then
  // laid out like its plain form over the whole of Outer.
  bool Framed = false;
  // True by default because an unframed shape has no frame that could use up its room.
  bool HasInner = true;
  TRectF Content;
};

// Single source of the geometry for ShapeContentRect and TShapeStamp, so the content rectangle
// reported to a caller matches what gets drawn. Rect may be reversed but must be drawable once
// ordered.
TShapeLayout LayoutShape(const TRectF& Rect, TQVShapeStyle Style, float FrameWidth) {
  TShapeLayout l;
  l.Outer = FixRect(Rect);
  l.Inner = l.Outer;
  const TQVShapeStyle base = BaseShapeStyle(Style);
  l.Framed = IsFramedShapeStyle(Style) && std::isfinite(FrameWidth) && FrameWidth > 0;
  if (l.Framed) l.HasInner = InnerRectOf(l.Outer, base, FrameWidth, l.Inner);
  if (l.HasInner) {
    l.Content = ContentOf(l.Inner, base);
  } else {
    // With no inner shape the content shrinks to the centre point, and DrawShape's test of the
    // content then leaves out the bitmap.
    const TPointF c = CanvasCenterPoint(l.Outer);
    l.Content = {c, c};
  }
  return l;
}

}  // namespace

// Gives the ordered rectangle itself when the style is out of range or the rectangle cannot be
// drawn, so a caller still gets a usable position.
TRectF ShapeContentRect(const TRectF& Rect, TQVShapeStyle Style, float FrameWidth) {
  if (!ValidStyle(Style) || !RectDrawable(FixRect(Rect))) return FixRect(Rect);
  return LayoutShape(Rect, Style, FrameWidth).Content;
}

// Works out all geometry once, so that Draw only has to shift it. The content starts as the whole
// rectangle and keeps that value if the style or rectangle is rejected.
TShapeStamp::TShapeStamp(const TRectF& Rect, TQVShapeStyle Style, bool Outline, TAlphaColor FrameColor,
                         TAlphaColor FrameStrokeColor, float FrameWidth)
    : FRect(FixRect(Rect)),
      FContent(FRect),
      FFrameColor(FrameColor),
      FFrameStrokeColor(FrameStrokeColor),
      FOutline(Outline) {
  if (!ValidStyle(Style) || !RectDrawable(FRect)) return;
  FDrawable = true;
  const TShapeLayout l = LayoutShape(Rect, Style, FrameWidth);
  const TQVShapeStyle base = BaseShapeStyle(Style);
  // TOutlineKind is local to this file, so a piece stores it as a number; Draw and AddOutline cast
  // it back.
  auto piece = [](const TShapeOutline& O) { return TPiece{static_cast<uint8_t>(O.Kind), O.Rect, O.Radius, O.Points}; };
  FFramed = l.Framed;
  FHasInner = l.HasInner;
  // Frame and inner shape have the same base form: the frame fills Outer and the inner shape is
  // painted over it in Inner.
  if (FFramed) FFrame = piece(OutlineOf(l.Outer, base));
  if (FHasInner) FInner = piece(OutlineOf(l.Inner, base));
  FContent = l.Content;
}

// Paints the stored pieces moved by (DX, DY). FScratch is rewritten on the way even though the
// method is const, so one stamp must not be drawn from two threads at once.
void TShapeStamp::Draw(TCanvas& Canvas, float DX, float DY, float Opacity) const {
  if (!FDrawable) return;
  auto paint = [&](const TPiece& P) {
    TShapeOutline o;
    o.Kind = static_cast<TOutlineKind>(P.Kind);
    o.Rect = OffsetQVRect(P.Rect, DX, DY);
    o.Radius = P.Radius;
    if (o.Kind == TOutlineKind::Polygon) {
      FScratch.resize(P.Points.size());
      for (size_t i = 0; i < P.Points.size(); ++i)
        FScratch[i] = Pt(P.Points[i].X + double(DX), P.Points[i].Y + double(DY));
      // Lends the buffer to the outline and takes it back after painting, so that repeated draws
      // reuse one allocation.
      o.Points.swap(FScratch);
      PaintOutline(Canvas, o, FOutline, Opacity);
      o.Points.swap(FScratch);
    } else {
      PaintOutline(Canvas, o, FOutline, Opacity);
    }
  };
  if (FFramed) {
    // The frame colours last only for this block; the inner shape is painted with the caller's
    // fill and stroke.
    TSolidColors frame(Canvas, FFrameColor, FFrameStrokeColor);
    paint(FFrame);
  }
  if (FHasInner) paint(FInner);
}

// Adds the unshifted shape to Path so that a caller can collect several in one path. A framed
// stamp needs two sets of colours and cannot be one path, so it returns false and leaves Path as
// it was.
bool TShapeStamp::AddOutline(TPathData& Path) const {
  if (!FDrawable || FFramed || !FHasInner) return false;
  switch (static_cast<TOutlineKind>(FInner.Kind)) {
    case TOutlineKind::Rect:
      Path.AddRectangle(FInner.Rect);
      break;
    case TOutlineKind::RoundRect:
      Path.AddRectangle(FInner.Rect, FInner.Radius, FInner.Radius);
      break;
    case TOutlineKind::Ellipse:
      Path.AddEllipse(FInner.Rect);
      break;
    case TOutlineKind::Polygon:
      if (FInner.Points.empty()) return false;
      Path.MoveTo(FInner.Points[0]);
      for (size_t i = 1; i < FInner.Points.size(); ++i) Path.LineTo(FInner.Points[i]);
      Path.ClosePath();
      break;
  }
  return true;
}

// Draws a temporary stamp without a shift, then the bitmap on top of it inside the content
// rectangle. The returned rectangle tells the caller where further content may go.
TRectF DrawShape(TCanvas& Canvas, const TRectF& Rect, const TBitmap* Bitmap, TQVShapeStyle Style, bool Outline,
                 TAlphaColor FrameColor, TAlphaColor FrameStrokeColor, float FrameWidth, float Opacity) {
  const TShapeStamp stamp(Rect, Style, Outline, FrameColor, FrameStrokeColor, FrameWidth);
  if (!stamp.Drawable()) return FixRect(Rect);
  stamp.Draw(Canvas, 0, 0, Opacity);
  const TRectF& content = stamp.Content();
  if (Bitmap != nullptr && !Bitmap->IsEmpty() && RectDrawable(content)) {
    const TRectF image{0, 0, float(Bitmap->Width()), float(Bitmap->Height())};
    Canvas.DrawBitmap(*Bitmap, FitRect(image, content), Opacity);
  }
  return content;
}

// ---- slices

void Arc(TPathData& Path, double StartAngle, double EndAngle, double InnerRadius, double OuterRadius, double Offset) {
  if (!std::isfinite(StartAngle) || !std::isfinite(EndAngle) || !std::isfinite(Offset) || !std::isfinite(InnerRadius) ||
      !std::isfinite(OuterRadius))
    return;
  // Negative radii count as zero and swapped radii are put in order, so the code below can rely on
  // 0 <= inner <= outer.
  double inner = std::max(InnerRadius, 0.0), outer = std::max(OuterRadius, 0.0);
  if (inner > outer) std::swap(inner, outer);
  if (!(outer > 0)) return;
  // Reduced to one turn so that large angles keep their precision in the path's float coordinates.
  const double start = std::fmod(StartAngle + Offset, 360.0), sweep = EndAngle - StartAngle;
  if (!std::isfinite(start) || !std::isfinite(sweep)) return;
  const TPointF centre{0, 0};
  const TPointF ro = Pt(outer, outer), ri = Pt(inner, inner);
  // The same arithmetic as AddArc uses for its first point, so that the figure joins without a gap.
  const auto pointAt = [](double Radius, double AngleDeg) {
    // Passing the angle through float first repeats the rounding the arc's own start angle gets.
    const double t = double(static_cast<float>(AngleDeg)) * kPi / 180;
    return Pt(Radius * std::cos(t), Radius * std::sin(t));
  };
  // A full turn has no straight sides, so it becomes one closed circle, or two for a ring. Sweeps
  // beyond 360 are drawn as a single turn.
  if (std::fabs(sweep) >= 360) {
    Path.AddArc(centre, ro, static_cast<float>(start), 360);
    Path.ClosePath();
    if (inner > 0) {
      // Runs the other way round from the outer circle, so the windings cancel and the hole stays
      // open under a nonzero fill as well.
      Path.AddArc(centre, ri, static_cast<float>(start), -360);
      Path.ClosePath();
    }
    return;
  }
  if (sweep == 0) return;
  if (inner > 0) {
    // Goes along the outer arc, straight in at the end angle, and back along the inner arc;
    // closing the figure draws the other straight side.
    Path.AddArc(centre, ro, static_cast<float>(start), static_cast<float>(sweep));
    Path.LineTo(pointAt(inner, start + sweep));
    Path.AddArc(centre, ri, static_cast<float>(start + sweep), static_cast<float>(-sweep));
  } else {
    // Without a hole the two straight sides meet at the centre, so the figure starts there and
    // closes back to it.
    Path.MoveTo(centre);
    Path.LineTo(pointAt(outer, start));
    Path.AddArc(centre, ro, static_cast<float>(start), static_cast<float>(sweep));
  }
  Path.ClosePath();
}

namespace {

// Fills and outlines a slice (counter-clockwise angles) of the ellipse in R and returns the point on its
// middle angle at the middle radius.
TPointF PaintSlice(TCanvas& Canvas, const TRectF& Rect, double StartAngle, double EndAngle, double Offset,
                   double InnerRadius, double OuterRadius, float Opacity) {
  const TRectF r = FixRect(Rect);
  const TPointF c = CanvasCenterPoint(r);
  if (!r.IsFinite() || !std::isfinite(StartAngle) || !std::isfinite(EndAngle) || !std::isfinite(Offset)) return c;
  const double rx = r.Width() / 2.0, ry = r.Height() / 2.0;
  double s = 0, k = 1;
  // Half the sweep is added to the start, so a slice from 0 to 90 has its middle at 45 degrees
  // even when Offset turns it further.
  SinCosDegrees(Offset + StartAngle + (EndAngle - StartAngle) / 2, s, k);
  const double mid = (std::max(InnerRadius, 0.0) + std::max(OuterRadius, 0.0)) / 2;
  // The sine is subtracted because angles run counter-clockwise while y grows downwards. For a 200
  // x 100 rectangle at the origin, a slice from 0 to 90 with radii 0 and 1 gives about (135.4,
  // 32.3).
  const TPointF anchor = Pt(c.X + k * rx * mid, c.Y - s * ry * mid);
  if (r.IsEmpty()) return anchor;
  TPathData path;
  // The negated angles turn this function's counter-clockwise slices into the clockwise sense of
  // y-down coordinates.
  Arc(path, -StartAngle, -EndAngle, InnerRadius, OuterRadius, -Offset);
  // A slice with no sweep draws nothing, yet its anchor is still returned for placing a label.
  if (path.IsEmpty()) return anchor;
  // Scaling has to come before moving, or the centre would be scaled as well. Transforming the
  // path rather than the canvas keeps the pen from being stretched.
  path.Transform(ScaleMatrix(rx, ry) * TranslateMatrix(c.X, c.Y));
  Canvas.FillPath(path, Opacity);
  Canvas.DrawPath(path, Opacity);
  return anchor;
}

}  // namespace

TPointF DrawPieSlice(TCanvas& Canvas, const TRectF& R, double StartAngle, double EndAngle, double OuterRadius,
                     double Offset, float Opacity) {
  // Offset changes place with the radii here. All of them are doubles, so the compiler would not
  // notice a wrong order.
  return PaintSlice(Canvas, R, StartAngle, EndAngle, Offset, 0, OuterRadius, Opacity);
}

TPointF DrawDonutSlice(TCanvas& Canvas, const TRectF& R, double StartAngle, double EndAngle, double Offset,
                       double InnerRadius, double OuterRadius, float Opacity) {
  return PaintSlice(Canvas, R, StartAngle, EndAngle, Offset, InnerRadius, OuterRadius, Opacity);
}

// ---- arrows

namespace {

// The finite points without immediate repeats.
TCanvasPoints CleanPoints(std::span<const TPointF> Points) {
  // Dropping repeats matters to the arrow and curve code, which takes a direction from each pair
  // of neighbours; a segment without length has none.
  TCanvasPoints out;
  out.reserve(Points.size());
  for (TPointF p : Points)
    if (p.IsFinite() && (out.empty() || !(out.back() == p))) out.push_back(p);
  return out;
}

// The point at Distance along the polyline and the direction of the segment there.
void PointAlong(const TCanvasPoints& P, double Distance, TPointF& At, TPointF& Dir) {
  for (size_t i = 0; i + 1 < P.size(); ++i) {
    const double len = P[i].Distance(P[i + 1]);
    // The last segment takes whatever distance is left, and the clamp below stops it at the end
    // point. For (0, 0), (10, 0), (10, 10) and a distance of 12, the first segment uses up 10 and
    // the result is (10, 2), heading down.
    if (Distance <= len || i + 2 == P.size()) {
      const double t = len > 0 ? std::clamp(Distance / len, 0.0, 1.0) : 0;
      At = Pt(P[i].X + (P[i + 1].X - P[i].X) * t, P[i].Y + (P[i + 1].Y - P[i].Y) * t);
      Dir = Unit(P[i + 1] - P[i]);
      return;
    }
    Distance -= len;
  }
  // Reached only with a single point, where no direction exists; an empty list is not allowed
  // because of front().
  At = P.front();
  Dir = {};
}

struct THead {
  TPointF Tip, Base, Normal;  // Normal: unit, across the shaft
};

// Dir is the unit direction towards the tip, so the base lies Length behind it. The normal is Dir
// turned by a quarter: (1, 0) gives (0, 1).
THead MakeHead(TPointF Tip, TPointF Dir, double Length) {
  const TPointF base = Pt(Tip.X - Dir.X * Length, Tip.Y - Dir.Y * Length);
  return {Tip, base, Pt(-Dir.Y, Dir.X)};
}

// P moved by D along the unit vector N.
TPointF Shifted(TPointF P, TPointF N, double D) { return Pt(P.X + N.X * D, P.Y + N.Y * D); }

// The polyline offset sideways by D (positive to the side of the left normal), with mitred joins limited
// to four times D.
TCanvasPoints OffsetPolyline(const TCanvasPoints& P, double D) {
  TCanvasPoints out;
  const size_t n = P.size();
  for (size_t i = 0; i < n; ++i) {
    // The first point has no incoming segment and borrows the outgoing one, which is why P needs
    // at least two points.
    const TPointF dIn = i > 0 ? Unit(P[i] - P[i - 1]) : Unit(P[1] - P[0]);
    const TPointF dOut = i + 1 < n ? Unit(P[i + 1] - P[i]) : dIn;
    const TPointF nIn = Pt(-dIn.Y, dIn.X), nOut = Pt(-dOut.Y, dOut.X);
    // The mitre direction halves the angle between the two normals, and cosHalf tells how much
    // further the corner lies. At a right-angled turn it is about 0.707, so D = 5 moves the corner
    // by about 7.07.
    TPointF m = Unit(nIn + nOut);
    double cosHalf = Dot(m, nIn);
    // A reversal makes the normals cancel to a zero vector, and a very sharp turn would throw the
    // corner out beyond the limit. Both fall back to the outgoing segment's plain normal.
    if (m == TPointF{} || cosHalf < 0.25) {
      m = nOut;
      cosHalf = 1;
    }
    out.push_back(Shifted(P[i], m, D / cosHalf));
  }
  return out;
}

void PaintHead(TCanvas& Canvas, const THead& H, double HalfWidth, bool Filled, float Opacity) {
  const TPointF a = Shifted(H.Base, H.Normal, HalfWidth), b = Shifted(H.Base, H.Normal, -HalfWidth);
  if (Filled) {
    const TPointF tri[3] = {H.Tip, a, b};
    Canvas.FillPolygon(tri, Opacity);
    Canvas.DrawPolygon(tri, Opacity);
  } else {
    // The tip stands in the middle of the list so that the open line bends there and leaves the
    // base undrawn.
    const TPointF chevron[3] = {a, H.Tip, b};
    Canvas.DrawPolyline(chevron, Opacity);
  }
}

void PaintCaption(TCanvas& Canvas, const TCanvasPoints& P, const std::string& Text, int32_t Segment, double HalfShaft,
                  float Opacity, TAlphaColor TextColor) {
  if (Text.empty() || P.size() < 2) return;
  size_t seg = 0;
  // A valid segment index is taken as given. Otherwise the longest segment is chosen, and the
  // first of equally long ones wins because the comparison is strict.
  if (Segment >= 0 && static_cast<size_t>(Segment) + 1 < P.size()) {
    seg = static_cast<size_t>(Segment);
  } else {
    double best = -1;
    for (size_t i = 0; i + 1 < P.size(); ++i)
      if (const double len = P[i].Distance(P[i + 1]); len > best) {
        best = len;
        seg = i;
      }
  }
  const TPointF a = P[seg], b = P[seg + 1];
  double angle = std::atan2(double(b.Y) - a.Y, double(b.X) - a.X) / kDegToRad;
  // Keep the text readable: turned by less than a quarter clockwise or up to a quarter counter-clockwise, so
  // vertical captions read bottom to top like axis titles.
  if (angle >= 90) angle -= 180;
  // After both corrections the angle lies from -90 up to but not including 90: 135 becomes -45,
  // -135 becomes 45, and 90 becomes -90.
  if (angle < -90) angle += 180;
  double s = 0, c = 1;
  SinCosDegrees(angle, s, c);
  const TSizeF e = TFMXCanvasHelper(Canvas).TextExtent(Text);
  // "Up" for a reader of text turned clockwise by angle.
  const TPointF up = Pt(s, -c);
  // Half the shaft, a gap of 2 and half the text height put the near edge of the text just clear
  // of the shaft, whichever way it is turned.
  const TPointF centre = Shifted(CanvasCenterPoint({a, b}), up, HalfShaft + 2 + e.Height / 2.0);
  const TRectF box{centre.X - e.Width / 2, centre.Y - e.Height / 2, centre.X + e.Width / 2, centre.Y + e.Height / 2};
  TSolidColors colors(Canvas, TextColor);
  // angle turns clockwise on screen; text angles turn the other way.
  Canvas.FillText(box, Text, false, Opacity, {}, txCenter, txCenter, static_cast<float>(-angle));
}

}  // namespace

void DrawArrow(TCanvas& Canvas, std::span<const TPointF> Points, float HeadSize, const std::string& Text,
               TArrowOptions Options, float LineWidth, int32_t TextSegment, float Opacity, TAlphaColor TextColor) {
  // Later code works on these cleaned points, so TextSegment counts segments after bad and
  // repeated points have been dropped.
  const TCanvasPoints p = CleanPoints(Points);
  if (p.size() < 2 || !(Opacity > 0)) return;
  // A LineWidth above 1 selects a block arrow, whose shaft is a filled outline. Otherwise the
  // shaft is a line in the canvas's current stroke.
  const bool block = std::isfinite(LineWidth) && LineWidth > 1;
  const double halfShaft = block ? LineWidth / 2.0 : Canvas.Stroke()->GetThickness() / 2.0;
  const bool heads = std::isfinite(HeadSize) && HeadSize > 0;
  const bool startHead = heads && Options.Contains(arwStartHead);
  const bool endHead = heads && Options.Contains(arwEndHead);
  const bool filled = Options.Contains(arwFilledHead) || block;
  // Keeps the head wider than the shaft: HeadSize 8 with LineWidth 10 gives max(4, 7.5) = 7.5.
  const double halfWidth = std::max(HeadSize / 2.0, halfShaft * 1.5);

  // Heads take their length from the end segments; two heads on one segment share it.
  const size_t n = p.size();
  const double firstLen = p[0].Distance(p[1]), lastLen = p[n - 2].Distance(p[n - 1]);
  // On a single segment of length 10, two heads of size 8 would overlap; halving the available
  // length makes each 5 long.
  const double share = (n == 2 && startHead && endHead) ? 0.5 : 1.0;
  // The direction runs from the second point to the first, so the start head points out of the
  // arrow.
  const THead start = MakeHead(p[0], Unit(p[0] - p[1]), std::min<double>(HeadSize, firstLen * share));
  const THead end = MakeHead(p[n - 1], Unit(p[n - 1] - p[n - 2]), std::min<double>(HeadSize, lastLen * share));

  // The shaft runs between the head bases of closed heads, to the tips of open ones.
  TCanvasPoints shaft;
  shaft.push_back(startHead && filled ? start.Base : p[0]);
  shaft.insert(shaft.end(), p.begin() + 1, p.end() - 1);
  shaft.push_back(endHead && filled ? end.Base : p[n - 1]);
  // When the heads use up the whole segment their bases can coincide, and cleaning then leaves a
  // single point. The branches below test for that.
  shaft = CleanPoints(shaft);

  if (block && shaft.size() < 2) {
    // Heads alone fill the whole length.
    if (startHead) PaintHead(Canvas, start, halfWidth, true, Opacity);
    if (endHead) PaintHead(Canvas, end, halfWidth, true, Opacity);
  } else if (block) {
    // The outline is one loop: forward along the left side, round the end head, back along the
    // right side in reverse, then round the start head. Drawing it as one polygon avoids border
    // lines where the heads meet the shaft.
    TCanvasPoints left = OffsetPolyline(shaft, halfShaft), right = OffsetPolyline(shaft, -halfShaft);
    TCanvasPoints outline;
    outline.insert(outline.end(), left.begin(), left.end());
    // Both heads' normals point to the side the outline comes from (the end head's along the shaft's left
    // normal, the start head's, turned round, to its right), so each wing on that side comes first.
    if (endHead) {
      outline.push_back(Shifted(end.Base, end.Normal, halfWidth));
      outline.push_back(end.Tip);
      outline.push_back(Shifted(end.Base, end.Normal, -halfWidth));
    }
    outline.insert(outline.end(), right.rbegin(), right.rend());
    if (startHead) {
      outline.push_back(Shifted(start.Base, start.Normal, halfWidth));
      outline.push_back(start.Tip);
      outline.push_back(Shifted(start.Base, start.Normal, -halfWidth));
    }
    Canvas.FillPolygon(outline, Opacity);
    Canvas.DrawPolygon(outline, Opacity);
  } else {
    // The heads are painted even when no shaft is left between them.
    if (shaft.size() >= 2) Canvas.DrawPolyline(shaft, Opacity);
    if (startHead) PaintHead(Canvas, start, halfWidth, filled, Opacity);
    if (endHead) PaintHead(Canvas, end, halfWidth, filled, Opacity);
  }

  if (heads && Options.Contains(arwMiddleHead)) {
    double total = 0;
    for (size_t i = 0; i + 1 < n; ++i) total += p[i].Distance(p[i + 1]);
    // Limited to a third of the whole length so that the middle head does not cover a short arrow.
    const double len = std::min<double>(HeadSize, total / 3);
    TPointF at, dir;
    // The tip lies half a head past the middle, which centres the head: a length of 90 and a head
    // of 10 put the tip at 50 and the base at 40.
    PointAlong(p, total / 2 + len / 2, at, dir);
    if (len > 0 && !(dir == TPointF{})) PaintHead(Canvas, MakeHead(at, dir, len), halfWidth, filled, Opacity);
  }

  // Drawn last, over the arrow, and placed by the full points rather than the shortened shaft.
  if (Options.Contains(arwCaption)) PaintCaption(Canvas, p, Text, TextSegment, halfShaft, Opacity, TextColor);
}

void DrawArrow(TCanvas& Canvas, float X1, float Y1, float X2, float Y2, float HeadSize, const std::string& Text,
               TArrowOptions Options, float LineWidth, float Opacity, TAlphaColor TextColor) {
  const TPointF pts[2] = {{X1, Y1}, {X2, Y2}};
  DrawArrow(Canvas, pts, HeadSize, Text, Options, LineWidth, 0, Opacity, TextColor);
}

// ---- smooth curves

namespace {

// Catmull-Rom control points of every segment of P: 3 per segment (control, control, end), after P[0].
TCanvasPoints ControlPolygon(const TCanvasPoints& P, bool Closed) {
  const size_t n = P.size();
  // A closed curve has one more segment, from the last point back to the first; the index
  // arithmetic modulo n supplies it.
  const size_t segments = Closed ? n : n - 1;
  // The tangent direction at each point, from its neighbours; the ends of an open curve use their segment.
  std::vector<TPointF> tangent(n);
  for (size_t i = 0; i < n; ++i) {
    const TPointF prev = Closed ? P[(i + n - 1) % n] : P[i == 0 ? 0 : i - 1];
    const TPointF next = Closed ? P[(i + 1) % n] : P[i + 1 < n ? i + 1 : n - 1];
    // The neighbours give only a direction. If both are the same point the tangent is zero, and
    // the control points next to this point fall onto it.
    tangent[i] = Unit(next - prev);
  }
  TCanvasPoints out;
  out.reserve(1 + 3 * segments);
  out.push_back(P[0]);
  for (size_t i = 0; i < segments; ++i) {
    const TPointF a = P[i], b = P[(i + 1) % n];
    // Control points lie a third of the segment's own length from its ends, so a segment of 30 has
    // them 10 away. A long neighbouring segment does not lengthen them.
    const double len = double(a.Distance(b)) / 3;
    out.push_back(Shifted(a, tangent[i], len));
    out.push_back(Shifted(b, tangent[(i + 1) % n], -len));
    // Four input points give 10 entries for an open curve and 13 for a closed one, whose last
    // entry is the first point again.
    out.push_back(b);
  }
  return out;
}

// The curve's points: the finite input without immediate repeats (and without a closing repeat of the first
// point for a closed curve).
TCanvasPoints CurvePoints(std::span<const TPointF> Points, bool Closed) {
  TCanvasPoints p = CleanPoints(Points);
  if (Closed) {
    while (p.size() > 1 && p.back() == p.front()) p.pop_back();
  }
  return p;
}

// Limits the work for huge inputs: at most this many samples in all.
constexpr size_t kSampleBudget = 2'000'000;
constexpr int kMaxSamplesPerSegment = 128;

}  // namespace

TCanvasPoints BezierPolygonPoints(std::span<const TPointF> Points, bool Closed, bool ControlPoints,
                                  int32_t Coarseness) {
  const TCanvasPoints p = CurvePoints(Points, Closed);
  if (p.size() < 3) {
    TCanvasPoints out = p;
    if (p.size() == 2 && ControlPoints) {
      // Two points make a straight line. Control points at one and two thirds express it as a
      // cubic, so the result keeps the layout of three entries per segment.
      out = {p[0], Pt(p[0].X + (p[1].X - p[0].X) / 3.0, p[0].Y + (p[1].Y - p[0].Y) / 3.0),
             Pt(p[0].X + (p[1].X - p[0].X) * 2 / 3.0, p[0].Y + (p[1].Y - p[0].Y) * 2 / 3.0), p[1]};
    } else if (p.size() == 2 && Closed) {
      out.push_back(p[0]);
    }
    return out;
  }
  const TCanvasPoints ctrl = ControlPolygon(p, Closed);
  if (ControlPoints) return ctrl;
  // Samples are aimed at two units per step of Coarseness, and values below 1 count as 1.
  const double step = 2.0 * std::max<int32_t>(Coarseness, 1);
  const size_t segments = (ctrl.size() - 1) / 3;
  // The budget is shared among the segments: up to 15625 of them may use the full 128 samples,
  // while 100000 get at most 20 each.
  const int cap = static_cast<int>(std::clamp<size_t>(kSampleBudget / segments, 1, kMaxSamplesPerSegment));
  TCanvasPoints out;
  out.reserve(segments * 4 + 1);
  out.push_back(ctrl[0]);
  for (size_t s = 0; s < segments; ++s) {
    const TPointF a = ctrl[3 * s], c1 = ctrl[3 * s + 1], c2 = ctrl[3 * s + 2], b = ctrl[3 * s + 3];
    // The path through the control points is at least as long as the curve, so the sample count
    // errs on the fine side. A length of 50 with a step of 6 gives 9 parts.
    const double len = double(a.Distance(c1)) + c1.Distance(c2) + c2.Distance(b);
    const int k = std::isfinite(len) ? static_cast<int>(std::clamp(std::ceil(len / step), 1.0, double(cap))) : 1;
    for (int j = 1; j < k; ++j) {
      const double t = double(j) / k, u = 1 - t;
      // Cubic Bezier weights, which add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and
      // 0.125.
      const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
      const TPointF q = Pt(w0 * a.X + w1 * c1.X + w2 * c2.X + w3 * b.X, w0 * a.Y + w1 * c1.Y + w2 * c2.Y + w3 * b.Y);
      if (q.IsFinite()) out.push_back(q);
    }
    // The end point is copied rather than computed, so the line passes exactly through the input
    // points.
    out.push_back(b);
  }
  return out;
}

void DrawBezierPolygon(TCanvas& Canvas, std::span<const TPointF> Points, bool Stroke, bool Closed, bool Fill,
                       int32_t Coarseness, float Opacity) {
  if (!Stroke && !Fill) return;
  // Asks for control points instead of samples, so the path contains real curves and is not
  // limited to a fixed sampling.
  const TCanvasPoints ctrl = BezierPolygonPoints(Points, Closed, true, Coarseness);
  if (ctrl.size() < 2) return;
  TPathData path;
  path.MoveTo(ctrl[0]);
  if (ctrl.size() == 2 || (ctrl.size() - 1) % 3 != 0) {
    for (size_t i = 1; i < ctrl.size(); ++i) path.LineTo(ctrl[i]);
  } else {
    // Entry 0 was the starting point, so each step of three takes two control points and an end
    // point.
    for (size_t i = 1; i + 2 < ctrl.size(); i += 3) path.CurveTo(ctrl[i], ctrl[i + 1], ctrl[i + 2]);
  }
  if (Closed) path.ClosePath();
  if (Fill) Canvas.FillPath(path, Opacity);
  if (Stroke) Canvas.DrawPath(path, Opacity);
}

// ---- gradients

TAlphaColor GradientColorAt(std::span<const TAlphaColor> Colors, float Fraction) noexcept {
  if (Colors.empty()) return TAlphaColors::Null;
  if (Colors.size() == 1) return Colors[0];
  // NaN is tested first because std::clamp would hand it through.
  const float f = std::isnan(Fraction) ? 0.0f : std::clamp(Fraction, 0.0f, 1.0f);
  const double pos = double(f) * (Colors.size() - 1);
  // Three colours and a fraction of 0.75 give position 1.5, halfway between the second and third.
  // At fraction 1 the limit keeps the index at 1, and the remainder of 1 yields the last colour
  // without reading past the end.
  const size_t i = std::min(static_cast<size_t>(pos), Colors.size() - 2);
  return InterpolateColor(Colors[i], Colors[i + 1], static_cast<float>(pos - double(i)));
}

namespace {

constexpr int kMaxBands = 4096;

// Clips the convex polygon P to the half plane Dot(X - Origin, Dir) >= Limit (with Keep > 0) or <= Limit.
TCanvasPoints ClipHalfPlane(const TCanvasPoints& P, TPointF Origin, TPointF Dir, double Limit, bool KeepAbove) {
  TCanvasPoints out;
  // Signed distance from the limit line, positive on the side to keep whichever side that is.
  const auto value = [&](TPointF X) { return (Dot(X - Origin, Dir) - Limit) * (KeepAbove ? 1 : -1); };
  for (size_t i = 0; i < P.size(); ++i) {
    const TPointF a = P[i], b = P[(i + 1) % P.size()];
    const double va = value(a), vb = value(b);
    if (va >= 0) out.push_back(a);
    if ((va >= 0) != (vb >= 0)) {
      // Reached only when the two values lie on different sides, so the divisor is not zero.
      // Values of 3 and -1 put the crossing at 0.75 of the way.
      const double t = va / (va - vb);
      out.push_back(Pt(a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t));
    }
  }
  return out;
}

// Fills R (ordered, drawable) with the colours from A (first) to B (last).
void FillLinear(TCanvas& Canvas, const TRectF& R, TPointF A, TPointF B, std::span<const TAlphaColor> Colors,
                int32_t Coarseness, float Opacity) {
  if (Colors.empty() || !RectDrawable(R) || !(Opacity > 0)) return;
  TCanvasStateGuard guard(Canvas);
  TBrush* fill = Canvas.Fill();
  const double length = A.Distance(B);
  // One colour, or a gradient line without length, has nothing to blend and becomes a plain fill
  // in the first colour.
  if (Colors.size() == 1 || !(length > 0)) {
    fill->SetKind(bkSolid);
    fill->SetColor(Colors[0]);
    Canvas.FillRect(R, Opacity);
    return;
  }
  if (Coarseness <= 1) {
    std::vector<TGradientPoint> stops;
    // Spreads the colours evenly: three of them stand at 0, 0.5 and 1.
    for (size_t i = 0; i < Colors.size(); ++i) stops.push_back({Colors[i], float(i) / float(Colors.size() - 1)});
    fill->GetGradient()->SetPoints(std::move(stops));
    // The brush takes its start and stop positions as fractions of the filled rectangle, not as
    // canvas coordinates.
    const auto unit = [&](TPointF P) { return Pt((P.X - R.Left) / R.Width(), (P.Y - R.Top) / R.Height()); };
    fill->GetGradient()->SetStartPosition(unit(A));
    fill->GetGradient()->SetStopPosition(unit(B));
    fill->SetKind(bkGradient);
    Canvas.FillRect(R, Opacity);
    return;
  }
  // A length of 100 with Coarseness 8 gives 13 bands of about 7.7 each, so a band is no wider than
  // asked for unless the maximum count applies.
  const int bands = static_cast<int>(std::clamp(std::ceil(length / Coarseness), 1.0, double(kMaxBands)));
  const double bandLength = length / bands;
  const TPointF dir = Unit(B - A);
  const bool axisAligned = A.X == B.X || A.Y == B.Y;
  const TCanvasPoints corners = {R.TopLeft(), {R.Right, R.Top}, R.BottomRight(), {R.Left, R.Bottom}};
  fill->SetKind(bkSolid);
  for (int k = 0; k < bands; ++k) {
    // Dividing by bands - 1 gives the first and last bands exactly the end colours. A single band
    // takes the middle of the range.
    fill->SetColor(GradientColorAt(Colors, bands == 1 ? 0.5f : float(k) / float(bands - 1)));
    // The last band ends at the full length itself, so rounding in the multiplication cannot leave
    // a strip uncovered.
    const double from = k * bandLength, to = k + 1 == bands ? length : (k + 1) * bandLength;
    if (axisAligned) {
      const TPointF p0 = Shifted(A, dir, from), p1 = Shifted(A, dir, to);
      // A gradient running left or up yields its band ends in descending order, which FixRect puts
      // right.
      const TRectF band = A.Y == B.Y ? FixRect({p0.X, R.Top, p1.X, R.Bottom}) : FixRect({R.Left, p0.Y, R.Right, p1.Y});
      Canvas.FillRect(band, Opacity);
    } else {
      // The first and last bands reach to the rectangle's corners beyond the gradient line's ends.
      TCanvasPoints band = corners;
      // Cuts the rectangle down to the strip between two lines at right angles to the gradient
      // line.
      if (k > 0) band = ClipHalfPlane(band, A, dir, from, true);
      if (k + 1 < bands) band = ClipHalfPlane(band, A, dir, to, false);
      if (band.size() >= 3) Canvas.FillPolygon(band, Opacity);
    }
  }
}

}  // namespace

void LineGradient(TCanvas& Canvas, const TRectF& R, std::span<const TAlphaColor> Colors, int32_t Coarseness,
                  TGradientOrientation Orientation, float Opacity) {
  const TRectF r = FixRect(R);
  // The line's ends come from R as given, while the filled area is the ordered r. A rectangle with
  // Left 100 and Right 0 therefore starts with the first colour on the right.
  const TPointF c = CanvasCenterPoint(R);
  if (Orientation == gorHorizontal)
    FillLinear(Canvas, r, {R.Left, c.Y}, {R.Right, c.Y}, Colors, Coarseness, Opacity);
  else if (Orientation == gorVertical)
    FillLinear(Canvas, r, {c.X, R.Top}, {c.X, R.Bottom}, Colors, Coarseness, Opacity);
}

void LineGradient(TCanvas& Canvas, const TRectF& R, std::initializer_list<TAlphaColor> Colors, int32_t Coarseness,
                  TGradientOrientation Orientation, float Opacity) {
  // The span only points into the list, which lives until this call has returned.
  LineGradient(Canvas, R, std::span<const TAlphaColor>(Colors.begin(), Colors.size()), Coarseness, Orientation,
               Opacity);
}

void DirectionGradient(TCanvas& Canvas, const TRectF& R, std::span<const TAlphaColor> Colors,
                       TGradientDirection Direction, int32_t Coarseness, float Opacity) {
  // Here the line's ends come from the ordered rectangle, so Direction holds on screen even when R
  // is reversed, unlike in LineGradient.
  const TRectF r = FixRect(R);
  const TPointF c = CanvasCenterPoint(r);
  const TPointF tl = r.TopLeft(), br = r.BottomRight(), tr{r.Right, r.Top}, bl{r.Left, r.Bottom};
  const TPointF left{r.Left, c.Y}, right{r.Right, c.Y}, top{c.X, r.Top}, bottom{c.X, r.Bottom};
  TPointF a, b;
  switch (Direction) {
    case gdLeftToRight:
      a = left;
      b = right;
      break;
    case gdRightToLeft:
      a = right;
      b = left;
      break;
    case gdTopLeftToBottomRight:
      // Diagonals run from corner to corner, so their angle follows the rectangle's proportions
      // and is 45 degrees only for a square.
      a = tl;
      b = br;
      break;
    case gdBottomRightToTopLeft:
      a = br;
      b = tl;
      break;
    case gdTopToBottom:
      a = top;
      b = bottom;
      break;
    case gdBottomToTop:
      a = bottom;
      b = top;
      break;
    case gdTopRightToBottomLeft:
      a = tr;
      b = bl;
      break;
    case gdBottomLeftToTopRight:
      a = bl;
      b = tr;
      break;
    default:
      // A direction outside the enumeration has no line to follow, and nothing is painted.
      return;
  }
  FillLinear(Canvas, r, a, b, Colors, Coarseness, Opacity);
}

void DirectionGradient(TCanvas& Canvas, const TRectF& R, std::initializer_list<TAlphaColor> Colors,
                       TGradientDirection Direction, int32_t Coarseness, float Opacity) {
  DirectionGradient(Canvas, R, std::span<const TAlphaColor>(Colors.begin(), Colors.size()), Direction, Coarseness,
                    Opacity);
}

}  // namespace qv
