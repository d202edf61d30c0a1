#pragma once
// The canvas helper, pixel arithmetic and the geometry routines the chart parts share.
//
// Coordinates are float canvas pixels. Nothing here normalises a rectangle unless it says so: an "inverted"
// rectangle (Left > Right or Top > Bottom) is a legal value, and FixRect gives its ordered copy.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "qv/ChartBasics/DrawingTypes.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Types.h"

namespace qv {

class TBitmap;
class TBrush;
class TStrokeBrush;

// A list of canvas points (polylines, polygons, bend points of links).
using TCanvasPoints = std::vector<TPointF>;

// ---- TFMXCanvasHelper

// The parts of the canvas state that SaveState is asked to keep; they add up to SaveAllParts.
namespace TCanvasStateParts {
constexpr int32_t Fill = 1;
constexpr int32_t Stroke = 2;
constexpr int32_t Font = 4;
constexpr int32_t Matrix = 8;
constexpr int32_t Clip = 16;
constexpr int32_t SaveAllParts = 31;
}  // namespace TCanvasStateParts

// Drawing operations over a canvas that the chart parts use instead of the canvas' own: rectangles fill and
// outline in one call, text is placed by its top-left corner, bitmaps are drawn at a point or stretched.
// Rectangles may be inverted; they are drawn ordered. The helper keeps only a reference to the canvas and is
// cheap to make for a single call: TFMXCanvasHelper(Canvas).Rectangle(R, Opacity).
class TFMXCanvasHelper {
 public:
  explicit TFMXCanvasHelper(TCanvas& ACanvas) noexcept : FCanvas(ACanvas) {}

  TCanvas& Canvas() const noexcept { return FCanvas; }

  // ---- resources
  // Copy Source into the canvas fill; null does nothing.
  void SetBrush(const TBrush* Source) const;
  // Copy Source into the canvas stroke: a TStrokeBrush with thickness, cap, dash and join, a plain brush only
  // its fill part. Null does nothing.
  void SetPen(const TBrush* Source) const;
  // New copies of the canvas fill and stroke; the caller owns them (to put them back later with SetBrush and
  // SetPen).
  std::unique_ptr<TBrush> GetBrush() const;
  std::unique_ptr<TStrokeBrush> GetPen() const;
  float GetPenWidth() const noexcept;
  void SetPenWidth(float Value) const;

  // ---- state
  // Saves the canvas state. Parts names what the caller means to change (see TCanvasStateParts); the whole
  // state is always saved, which keeps every part asked for. Pair it with RestoreState, or use
  // TCanvasStateGuard where an exception may pass.
  void SaveState(int32_t Parts = TCanvasStateParts::SaveAllParts) const;
  void RestoreState() const noexcept;

  // ---- shapes
  // Fill with the canvas fill, then outline with the canvas stroke.
  void Rectangle(const TRectF& R, float Opacity = 1) const;
  // Fill only.
  void FillRect(const TRectF& R, float Opacity = 1) const;
  // A rectangle with elliptic corners of radii XRadius and YRadius (clamped to half the sides), filled and
  // outlined.
  void RoundRect(const TRectF& R, float XRadius, float YRadius, float Opacity = 1) const;
  // A closed polygon, filled and outlined.
  void Polygon(std::span<const TPointF> Points, float Opacity = 1) const;
  // An open polyline, outlined only.
  void Polyline(std::span<const TPointF> Points, float Opacity = 1) const;

  // ---- text, in the canvas font, filled with the canvas fill
  // One block of text (lines break at "\n") with its top-left corner at (X, Y), unwrapped, left-aligned.
  void TextOut(float X, float Y, const std::string& Text, float Opacity = 1) const;
  // The width of the widest line and the height of all lines.
  TSizeF TextExtent(const std::string& Text) const;
  float TextWidth(const std::string& Text) const;
  float TextHeight(const std::string& Text) const;
  // Text laid out in R with the alignments, rotated by AngleDegrees (positive counter-clockwise on screen) about R's
  // centre. The opacity comes before the layout here, in the order the element drawing passes it.
  void FillText(const TRectF& R, const std::string& Text, bool WordWrap, float Opacity, TFillTextFlags Flags,
                float AngleDegrees, TTextAlign HAlign, TTextAlign VAlign) const;

  // ---- bitmaps; a null or empty bitmap draws nothing
  // At its natural size (one bitmap pixel per canvas pixel) with its top-left corner at (X, Y).
  void Draw(float X, float Y, const TBitmap* Bitmap, float Opacity = 1) const;
  // Stretched into R (ordered first).
  void StretchDraw(const TRectF& R, const TBitmap* Bitmap, float Opacity = 1) const;

 private:
  TCanvas& FCanvas;
};

// ---- pixel arithmetic

// Rounds half away from zero (0.5 -> 1, -0.5 -> -1, 2.5 -> 3) to an integer-valued float. NaN and infinities
// come back unchanged, so a degenerate coordinate stays recognisable and draws nothing.
float CanvasRound(double Value) noexcept;
// Drops the fraction towards zero (-1.7 -> -1); NaN and infinities unchanged.
float CanvasTrunc(double Value) noexcept;
// A / B, or 0 when B is 0.
float CanvasDiv(double A, double B) noexcept;
// The smaller and the larger of two values; a NaN operand gives the other one.
float CanvasMin(double A, double B) noexcept;
float CanvasMax(double A, double B) noexcept;
TPointF CanvasPoint(double X, double Y) noexcept;
// Exactly the four edges given, in that order: not rounded, not normalised.
TRectF CanvasRect(double Left, double Top, double Right, double Bottom) noexcept;
// The centre of R: (Left + (Right - Left) / 2, Top + (Bottom - Top) / 2).
TPointF CanvasCenterPoint(const TRectF& R) noexcept;

// ---- geometry

// A rectangle or point from axis or pixel values, kept as given (no rounding, no ordering).
TRectF QVRect(double Left, double Top, double Right, double Bottom) noexcept;
TPointF QVPoint(double X, double Y) noexcept;
// Right - Left and Bottom - Top, negative for an inverted rectangle.
float QVRectWidth(const TRectF& R) noexcept;
float QVRectHeight(const TRectF& R) noexcept;
// The ordered copy: Left <= Right, Top <= Bottom.
TRectF FixRect(const TRectF& R) noexcept;
// R scaled uniformly (up or down) to the largest size that fits into Bounds, centred in Bounds. An R without
// area, or an empty Bounds, gives R unchanged.
TRectF FitRect(const TRectF& R, const TRectF& Bounds) noexcept;
// R grown about its centre by DX in width and DY in height (negative values shrink it). The growth follows
// R's own direction: an inverted rectangle stays inverted and its magnitude grows the same way.
TRectF ScaleRect(const TRectF& R, double DX, double DY) noexcept;
// R moved by (DX, DY).
TRectF OffsetQVRect(const TRectF& R, double DX, double DY) noexcept;
// R with every side moved outward by DX horizontally and DY vertically (inward for negative values).
TRectF QVInflateRect(const TRectF& R, double DX, double DY) noexcept;
// The two rectangles (each ordered first) overlap or touch; a rectangle of zero width or height that crosses
// the other counts.
bool QVIntersectRect(const TRectF& A, const TRectF& B) noexcept;
// P lies in R (ordered first), edges included.
bool PtInQVRect(TPointF P, const TRectF& R) noexcept;
// Edge by edge within Epsilon.
bool EqualsRect(const TRectF& A, const TRectF& B, float Epsilon = 1e-4f) noexcept;
// Coordinate by coordinate within Epsilon; NaN equals nothing.
bool PointsEqual(TPointF A, TPointF B, float Epsilon = 1e-4f) noexcept;
// Scales the points by (SX, SY) about the centre of their bounding box, in place; non-finite points stay.
void ScalePoints(std::span<TPointF> Points, double SX, double SY) noexcept;
// Scales the points by (SX, SY) about Origin, in place.
void ScalePoints(std::span<TPointF> Points, double SX, double SY, TPointF Origin) noexcept;
// A point in axis-free single precision as a canvas point.
TPointF QVPointToCanvasPoint(TPointF P) noexcept;
// The connection point on R (ordered first): the middles of the top, right, bottom and left edges for cpTop,
// cpRight, cpBottom and cpLeft, the corners for the values between them (top-right, bottom-right,
// bottom-left, top-left). Any other value gives the centre.
TPointF GetCanvasPointOnRect(const TRectF& R, TConnectionPoint Point) noexcept;
// The size of the bounding box of Text in the canvas font rotated by AngleDegrees (either sense).
TSizeF GetRotatedTextExtent(TCanvas& Canvas, const std::string& Text, double AngleDegrees);

// ---- matrices (row-vector convention of TMatrix: A * B applies A first)

TMatrix TranslateMatrix(double DX, double DY) noexcept;
TMatrix ScaleMatrix(double SX, double SY) noexcept;
// Rotation by AngleDegrees about the origin, positive clockwise on screen (the y axis points down).
TMatrix RotateMatrix(double AngleDegrees) noexcept;
// A then B.
TMatrix MultiplyMatrix(const TMatrix& A, const TMatrix& B) noexcept;

// Sine and cosine of an angle in degrees, exact at the multiples of 90.
void SinCosDegrees(double AngleDegrees, double& Sin, double& Cos) noexcept;

}  // namespace qv
