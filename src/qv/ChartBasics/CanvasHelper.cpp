/*
 * Draws shapes, text and bitmaps on a canvas and does the coordinate, rectangle and angle
 * arithmetic that goes with it. The helper methods forward to one canvas, so a brush or pen set
 * through them also applies to whatever is drawn on that canvas next. Methods that take a
 * rectangle pass it through FixRect first, so callers may give its edges in either order. The free
 * functions keep no state: they mostly calculate in double and narrow to float at the end. Rotated
 * text sizes and rotation matrices share SinCosDegrees, so both are exact at quarter turns.
 */
#include "qv/ChartBasics/CanvasHelper.h"

#include <algorithm>
#include <cmath>

#include "qv/ui/Bitmap.h"
#include "qv/ui/Graphics.h"

namespace qv {

// ---- TFMXCanvasHelper

void TFMXCanvasHelper::SetBrush(const TBrush* Source) const { FCanvas.SetFill(Source); }

// A null Source leaves the current stroke unchanged.
void TFMXCanvasHelper::SetPen(const TBrush* Source) const {
  if (Source != nullptr) FCanvas.Stroke()->Assign(Source);
}

// The caller owns the returned brush; it is a new object, not the canvas's own fill.
std::unique_ptr<TBrush> TFMXCanvasHelper::GetBrush() const {
  auto b = std::make_unique<TBrush>();
  b->Assign(FCanvas.Fill());
  return b;
}

std::unique_ptr<TStrokeBrush> TFMXCanvasHelper::GetPen() const {
  auto p = std::make_unique<TStrokeBrush>();
  p->Assign(FCanvas.Stroke());
  return p;
}

float TFMXCanvasHelper::GetPenWidth() const noexcept { return FCanvas.Stroke()->GetThickness(); }

void TFMXCanvasHelper::SetPenWidth(float Value) const { FCanvas.Stroke()->SetThickness(Value); }

// The argument is ignored: the canvas saves its state in the same way whatever parts are asked
// for.
void TFMXCanvasHelper::SaveState(int32_t /*Parts*/) const { FCanvas.SaveState(); }

void TFMXCanvasHelper::RestoreState() const noexcept { FCanvas.RestoreState(); }

// The fill goes first so that the outline stays visible on top of it; both use the same Opacity.
void TFMXCanvasHelper::Rectangle(const TRectF& R, float Opacity) const {
  const TRectF r = FixRect(R);
  FCanvas.FillRect(r, Opacity);
  FCanvas.DrawRect(r, Opacity);
}

void TFMXCanvasHelper::FillRect(const TRectF& R, float Opacity) const { FCanvas.FillRect(FixRect(R), Opacity); }

void TFMXCanvasHelper::RoundRect(const TRectF& R, float XRadius, float YRadius, float Opacity) const {
  const TRectF r = FixRect(R);
  FCanvas.FillRect(r, XRadius, YRadius, Opacity);
  FCanvas.DrawRect(r, XRadius, YRadius, Opacity);
}

void TFMXCanvasHelper::Polygon(std::span<const TPointF> Points, float Opacity) const {
  FCanvas.FillPolygon(Points, Opacity);
  FCanvas.DrawPolygon(Points, Opacity);
}

void TFMXCanvasHelper::Polyline(std::span<const TPointF> Points, float Opacity) const {
  FCanvas.DrawPolyline(Points, Opacity);
}

// (X, Y) is the top left corner of the text. The box is exactly the measured extent, so leading
// alignment on both axes places the text there without wrapping.
void TFMXCanvasHelper::TextOut(float X, float Y, const std::string& Text, float Opacity) const {
  if (Text.empty()) return;
  const TSizeF e = TextExtent(Text);
  FCanvas.FillText(TRectF::FromSize({X, Y}, e.Width, e.Height), Text, false, Opacity, {}, txLeading, txLeading);
}

// Measured from an empty rectangle with wrapping off, so the result depends on the text and the
// canvas's font, not on a layout width. Empty text gives a zero size.
TSizeF TFMXCanvasHelper::TextExtent(const std::string& Text) const {
  if (Text.empty()) return {};
  const TRectF r = FCanvas.MeasureText({0, 0, 0, 0}, Text, false);
  return {r.Width(), r.Height()};
}

float TFMXCanvasHelper::TextWidth(const std::string& Text) const { return FCanvas.TextWidth(Text); }

float TFMXCanvasHelper::TextHeight(const std::string& Text) const { return FCanvas.TextHeight(Text); }

void TFMXCanvasHelper::FillText(const TRectF& R, const std::string& Text, bool WordWrap, float Opacity,
                                TFillTextFlags Flags, float AngleDegrees, TTextAlign HAlign, TTextAlign VAlign) const {
  FCanvas.FillText(FixRect(R), Text, WordWrap, Opacity, Flags, HAlign, VAlign, AngleDegrees);
}

// One canvas unit per bitmap pixel; a null or empty bitmap draws nothing.
void TFMXCanvasHelper::Draw(float X, float Y, const TBitmap* Bitmap, float Opacity) const {
  if (Bitmap == nullptr || Bitmap->IsEmpty()) return;
  FCanvas.DrawBitmap(*Bitmap, TRectF::FromSize({X, Y}, float(Bitmap->Width()), float(Bitmap->Height())), Opacity);
}

void TFMXCanvasHelper::StretchDraw(const TRectF& R, const TBitmap* Bitmap, float Opacity) const {
  if (Bitmap == nullptr || Bitmap->IsEmpty()) return;
  FCanvas.DrawBitmap(*Bitmap, FixRect(R), Opacity);
}

// ---- pixel arithmetic

float CanvasRound(double Value) noexcept { return static_cast<float>(std::round(Value)); }

// Rounds towards zero, so -1.7 becomes -1, not -2.
float CanvasTrunc(double Value) noexcept { return static_cast<float>(std::trunc(Value)); }

// A zero divisor gives 0 instead of infinity or NaN, so callers can divide by an empty range
// without a check.
float CanvasDiv(double A, double B) noexcept { return B == 0 ? 0.0f : static_cast<float>(A / B); }

// fmin passes over a NaN: if one argument is NaN the other is returned. CanvasMax does the same.
float CanvasMin(double A, double B) noexcept { return static_cast<float>(std::fmin(A, B)); }

float CanvasMax(double A, double B) noexcept { return static_cast<float>(std::fmax(A, B)); }

TPointF CanvasPoint(double X, double Y) noexcept { return {static_cast<float>(X), static_cast<float>(Y)}; }

TRectF CanvasRect(double Left, double Top, double Right, double Bottom) noexcept {
  return {static_cast<float>(Left), static_cast<float>(Top), static_cast<float>(Right), static_cast<float>(Bottom)};
}

// Also right for swapped edges: Left 10 and Right 4 give 10 + (-6 / 2) = 7.
TPointF CanvasCenterPoint(const TRectF& R) noexcept {
  return {R.Left + CanvasDiv(R.Right - R.Left, 2), R.Top + CanvasDiv(R.Bottom - R.Top, 2)};
}

// ---- geometry

TRectF QVRect(double Left, double Top, double Right, double Bottom) noexcept {
  return CanvasRect(Left, Top, Right, Bottom);
}

TPointF QVPoint(double X, double Y) noexcept { return CanvasPoint(X, Y); }

float QVRectWidth(const TRectF& R) noexcept { return R.Right - R.Left; }

float QVRectHeight(const TRectF& R) noexcept { return R.Bottom - R.Top; }

// Because of fmin and fmax, a single NaN edge takes the value of the opposite one: Left NaN and
// Right 5 give a width of 0 at 5.
TRectF FixRect(const TRectF& R) noexcept {
  return {std::fmin(R.Left, R.Right), std::fmin(R.Top, R.Bottom), std::fmax(R.Left, R.Right),
          std::fmax(R.Top, R.Bottom)};
}

// Keeps the proportions of R and centres it in Bounds. A 200 x 100 rectangle in 100 x 100 bounds
// has k = min(0.5, 1) = 0.5, so it becomes 100 x 50, placed 25 below the top.
TRectF FitRect(const TRectF& R, const TRectF& Bounds) noexcept {
  const double w = std::fabs(double(R.Width())), h = std::fabs(double(R.Height()));
  const TRectF b = FixRect(Bounds);
  const double bw = b.Width(), bh = b.Height();
  // The negated comparisons are also true for NaN, so a size that is empty or not finite returns R
  // unchanged and never reaches the divisions.
  if (!(w > 0) || !(h > 0) || !(bw > 0) || !(bh > 0) || !std::isfinite(w * h) || !std::isfinite(bw * bh)) return R;
  const double k = std::min(bw / w, bh / h);
  const double nw = w * k, nh = h * k;
  const double l = b.Left + (bw - nw) / 2, t = b.Top + (bh - nh) / 2;
  return CanvasRect(l, t, l + nw, t + nh);
}

// DX and DY are amounts added to the whole width and height, not factors; half goes to each side.
// The sign follows the edge order, so swapped edges grow too: with DX 4, 10..20 becomes 8..22 and
// 20..10 becomes 22..8.
TRectF ScaleRect(const TRectF& R, double DX, double DY) noexcept {
  const double hx = (R.Right >= R.Left ? DX : -DX) / 2, hy = (R.Bottom >= R.Top ? DY : -DY) / 2;
  return CanvasRect(R.Left - hx, R.Top - hy, R.Right + hx, R.Bottom + hy);
}

TRectF OffsetQVRect(const TRectF& R, double DX, double DY) noexcept {
  return CanvasRect(R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY);
}

// Here DX and DY are added on each side, twice the growth of ScaleRect, and edge order is not
// considered: a rectangle with swapped edges shrinks.
TRectF QVInflateRect(const TRectF& R, double DX, double DY) noexcept {
  return CanvasRect(R.Left - DX, R.Top - DY, R.Right + DX, R.Bottom + DY);
}

// Edges are inclusive, so rectangles that merely touch, or have no width or height, still
// intersect.
bool QVIntersectRect(const TRectF& A, const TRectF& B) noexcept {
  const TRectF a = FixRect(A), b = FixRect(B);
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

bool PtInQVRect(TPointF P, const TRectF& R) noexcept {
  const TRectF r = FixRect(R);
  return P.X >= r.Left && P.X <= r.Right && P.Y >= r.Top && P.Y <= r.Bottom;
}

// Edges are compared as given: the same area with swapped edges is not equal, and a NaN edge makes
// the result false.
bool EqualsRect(const TRectF& A, const TRectF& B, float Epsilon) noexcept {
  return std::fabs(A.Left - B.Left) <= Epsilon && std::fabs(A.Top - B.Top) <= Epsilon &&
         std::fabs(A.Right - B.Right) <= Epsilon && std::fabs(A.Bottom - B.Bottom) <= Epsilon;
}

bool PointsEqual(TPointF A, TPointF B, float Epsilon) noexcept {
  return std::fabs(A.X - B.X) <= Epsilon && std::fabs(A.Y - B.Y) <= Epsilon;
}

void ScalePoints(std::span<TPointF> Points, double SX, double SY, TPointF Origin) noexcept {
  for (TPointF& p : Points) {
    // Points that are not finite keep their place in the span unchanged.
    if (!p.IsFinite()) continue;
    p = CanvasPoint(Origin.X + (p.X - Origin.X) * SX, Origin.Y + (p.Y - Origin.Y) * SY);
  }
}

// Scales about the centre of the points' bounding box: X values 10 and 30 with SX 2 become 0 and
// 40.
void ScalePoints(std::span<TPointF> Points, double SX, double SY) noexcept {
  bool any = false;
  TRectF b;
  for (TPointF p : Points) {
    if (!p.IsFinite()) continue;
    if (!any) {
      // The box starts at the first finite point; starting from the default rectangle would pull
      // its coordinates into the bounds.
      b = {p, p};
      any = true;
    }
    b = {std::min(b.Left, p.X), std::min(b.Top, p.Y), std::max(b.Right, p.X), std::max(b.Bottom, p.Y)};
  }
  if (any) ScalePoints(Points, SX, SY, CanvasCenterPoint(b));
}

TPointF QVPointToCanvasPoint(TPointF P) noexcept { return P; }

TPointF GetCanvasPointOnRect(const TRectF& R, TConnectionPoint Point) noexcept {
  const TRectF r = FixRect(R);
  const TPointF c = CanvasCenterPoint(r);
  switch (Point) {
    case cpTop:
      return {c.X, r.Top};
    case cpTopRight:
      return {r.Right, r.Top};
    case cpRight:
      return {r.Right, c.Y};
    case cpBottomRight:
      return {r.Right, r.Bottom};
    case cpBottom:
      return {c.X, r.Bottom};
    case cpBottomLeft:
      return {r.Left, r.Bottom};
    case cpLeft:
      return {r.Left, c.Y};
    case cpTopLeft:
      return {r.Left, r.Top};
  }
  // Reached only for a value outside the listed connection points, which gets the centre.
  return c;
}

void SinCosDegrees(double AngleDegrees, double& Sin, double& Cos) noexcept {
  if (!std::isfinite(AngleDegrees)) {
    Sin = 0;
    Cos = 1;
    return;
  }
  // fmod keeps the sign of the angle, so negative ones are moved up a turn: -90 becomes 270, index
  // 3, giving sine -1 and cosine 0.
  double a = std::fmod(AngleDegrees, 360.0);
  if (a < 0) a += 360;
  // Quarter turns come from the tables because sin and cos of a rounded radian value leave tiny
  // remainders where 0 is expected.
  if (a == 0 || a == 90 || a == 180 || a == 270) {
    const int q = static_cast<int>(a) / 90;
    static constexpr double kSin[4] = {0, 1, 0, -1};
    static constexpr double kCos[4] = {1, 0, -1, 0};
    Sin = kSin[q];
    Cos = kCos[q];
    return;
  }
  const double r = a * (3.14159265358979323846 / 180.0);
  Sin = std::sin(r);
  Cos = std::cos(r);
}

TSizeF GetRotatedTextExtent(TCanvas& Canvas, const std::string& Text, double AngleDegrees) {
  const TSizeF e = TFMXCanvasHelper(Canvas).TextExtent(Text);
  double s = 0, c = 1;
  SinCosDegrees(AngleDegrees, s, c);
  // The size of the upright box around the turned text needs magnitudes only. A 100 x 20 text at
  // 90 degrees has s = 1 and c = 0, which gives 20 x 100.
  s = std::fabs(s);
  c = std::fabs(c);
  return {static_cast<float>(e.Width * c + e.Height * s), static_cast<float>(e.Width * s + e.Height * c)};
}

// ---- matrices

TMatrix TranslateMatrix(double DX, double DY) noexcept { return TMatrix::CreateTranslation(DX, DY); }

TMatrix ScaleMatrix(double SX, double SY) noexcept { return TMatrix::CreateScaling(SX, SY); }

TMatrix RotateMatrix(double AngleDegrees) noexcept {
  double s = 0, c = 1;
  SinCosDegrees(AngleDegrees, s, c);
  return TMatrix::CreateRotation(s, c);
}

TMatrix MultiplyMatrix(const TMatrix& A, const TMatrix& B) noexcept { return A * B; }

}  // namespace qv
