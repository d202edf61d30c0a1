#pragma once
// Painters: shapes, pie and donut slices, arrows, smooth curves through points and gradients, drawn with the
// canvas' current fill (insides) and stroke (outlines) unless a routine says otherwise.
//
// Angles of slices are degrees counter-clockwise from three o'clock on screen (90 is straight up); radii are
// fractions of the half width and half height of the rectangle, so an outer radius of 1 touches its edges.
// Degenerate input (empty or inverted rectangles, NaN, too few points, zero opacity) draws nothing and never
// raises.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/DrawingTypes.h"
#include "qv/rtl/TypeInfo.h"
#include "qv/ui/Types.h"

namespace qv {

class TBitmap;
class TCanvas;
class TPathData;

// ---- shapes

// Draws Style into Rect (ordered first) and returns the content rectangle: the largest simple box inside the
// shape, where a caption or an image goes.
//   Bitmap      drawn into the content rectangle, scaled to fit with its aspect kept and centred; may be null.
//   Style       0 to 11 are plain shapes filled with the canvas fill; 12 to 18 are the shapes 0 to 6 framed:
//               the outer shape is filled with FrameColor and outlined in FrameStrokeColor, then the shape is
//               drawn again inset by FrameWidth with the canvas fill and stroke, and the content rectangle is
//               that of the inner shape. Other values draw nothing and return the rectangle.
//   Outline     outline each filled shape (with the canvas stroke; the frame with FrameStrokeColor).
//   FrameWidth  the width of the frame band in pixels; 0 or less draws the framed styles as plain shapes.
// A frame too wide for the shape leaves only the frame; the content rectangle is then the empty rectangle at
// the centre.
TRectF DrawShape(TCanvas& Canvas, const TRectF& Rect, const TBitmap* Bitmap, TQVShapeStyle Style, bool Outline = true,
                 TAlphaColor FrameColor = TAlphaColors::LightGray, TAlphaColor FrameStrokeColor = TAlphaColors::Black,
                 float FrameWidth = 3, float Opacity = 1);

// One shape of a style and size laid out once and drawn at many places (markers): Draw(Canvas, DX, DY)
// draws what DrawShape(Canvas, Rect moved by (DX, DY), null, Style, ...) draws, without laying it out again.
// The canvas fill and stroke at the time of Draw are used, as by DrawShape.
class TShapeStamp {
 public:
  TShapeStamp() = default;
  TShapeStamp(const TRectF& Rect, TQVShapeStyle Style, bool Outline = true,
              TAlphaColor FrameColor = TAlphaColors::LightGray, TAlphaColor FrameStrokeColor = TAlphaColors::Black,
              float FrameWidth = 3);
  // Whether anything is drawn (a valid style in a rectangle with area).
  bool Drawable() const noexcept { return FDrawable; }
  // The shape's rectangle (ordered) and content rectangle, at the place it was laid out.
  const TRectF& Rect() const noexcept { return FRect; }
  const TRectF& Content() const noexcept { return FContent; }
  void Draw(TCanvas& Canvas, float DX, float DY, float Opacity = 1) const;
  // Adds the outline of the plain shape (not framed) to Path; false for framed styles, which draw two.
  bool AddOutline(TPathData& Path) const;

  struct TPiece {
    uint8_t Kind = 0;  // rectangle, rounded rectangle, ellipse, polygon
    TRectF Rect;
    float Radius = 0;
    std::vector<TPointF> Points;
  };

 private:
  TPiece FFrame, FInner;
  TRectF FRect, FContent;
  TAlphaColor FFrameColor = 0, FFrameStrokeColor = 0;
  bool FDrawable = false, FFramed = false, FHasInner = false, FOutline = true;
  mutable std::vector<TPointF> FScratch;  // polygon points moved into place, reused
};

// The content rectangle DrawShape would return, without drawing.
TRectF ShapeContentRect(const TRectF& Rect, TQVShapeStyle Style, float FrameWidth = 3);

// ---- slices

// A wedge of the ellipse inscribed in R from the centre, from Offset + StartAngle to Offset + EndAngle
// (degrees counter-clockwise from three o'clock; a negative sweep runs clockwise), out to OuterRadius. A sweep
// of 360 degrees or more draws the whole ellipse. Filled, then outlined. Returns the label anchor: the point
// on the middle angle at half the radius.
TPointF DrawPieSlice(TCanvas& Canvas, const TRectF& R, double StartAngle, double EndAngle, double OuterRadius,
                     double Offset, float Opacity = 1);
// A ring segment between InnerRadius and OuterRadius (the larger counts as outer); an inner radius of 0
// gives the pie wedge. A sweep of 360 degrees or more draws the whole ring. Returns the label anchor: the
// point on the middle angle halfway between the radii.
TPointF DrawDonutSlice(TCanvas& Canvas, const TRectF& R, double StartAngle, double EndAngle, double Offset,
                       double InnerRadius, double OuterRadius, float Opacity = 1);
// Adds the outline of a slice around (0, 0) to Path, in path units: radii are absolute and angles run from
// Offset + StartAngle to Offset + EndAngle in degrees clockwise from three o'clock as the path's y axis
// points down (so callers with counter-clockwise angles negate them). InnerRadius 0 gives a wedge closed at
// the centre; otherwise a ring segment. A sweep of 360 or more gives the whole disc or, with an inner radius,
// the ring as two figures of opposite direction (the hole stays empty under the non-zero rule).
void Arc(TPathData& Path, double StartAngle, double EndAngle, double InnerRadius, double OuterRadius,
         double Offset = 0);

// ---- arrows

// An arrow from (X1, Y1) to (X2, Y2).
//   HeadSize   the length of a head along the shaft and its width across, in pixels (a head never gets
//              narrower than one and a half times the shaft); 0 or less draws no heads.
//   Text       the caption, drawn with arwCaption in the canvas font and TextColor, centred along the shaft,
//              turned with it and kept readable (never upside down; vertical captions read bottom to top),
//              on the side that is up for the reader.
//   Options    arwStartHead, arwEndHead: heads at the ends; arwFilledHead: closed heads filled with the canvas
//              fill and outlined (otherwise two open strokes); arwMiddleHead: a head halfway along pointing
//              to the end; arwCaption: the caption.
//   LineWidth  1 or less: the shaft is a line in the canvas stroke. Above 1: a block arrow, the shaft a band
//              of that width and the heads joined to it in one outline, filled and outlined.
void DrawArrow(TCanvas& Canvas, float X1, float Y1, float X2, float Y2, float HeadSize, const std::string& Text,
               TArrowOptions Options, float LineWidth, float Opacity, TAlphaColor TextColor = TAlphaColors::Black);
// The same along a polyline; the heads sit on the first and last segments. TextSegment is the segment
// (0-based, counted after non-finite and repeated points are skipped) that carries the caption; -1 or an
// index out of range picks the longest segment.
void DrawArrow(TCanvas& Canvas, std::span<const TPointF> Points, float HeadSize, const std::string& Text,
               TArrowOptions Options, float LineWidth, int32_t TextSegment, float Opacity,
               TAlphaColor TextColor = TAlphaColors::Black);

// ---- smooth curves through points

// A smooth curve through every point (Catmull-Rom tangents, each segment a cubic Bezier curve), sampled.
// The result starts with the first point and contains every input point exactly (copied, not recomputed),
// in order, with samples about 2 x Coarseness pixels apart between them; a closed curve also returns to the
// first point at the end. With ControlPoints the result is instead the Bezier control polygon: the first
// point, then two control points and the next point per segment. Non-finite points and immediate repeats
// are skipped; 0, 1 or 2 points give the points themselves (a straight segment). Coarseness <= 0 counts as 1.
TCanvasPoints BezierPolygonPoints(std::span<const TPointF> Points, bool Closed, bool ControlPoints = false,
                                  int32_t Coarseness = 1);
// Draws that curve: filled with Fill (a closed figure in any case), outlined with Stroke. Coarseness only
// matters to the sampling routine; the curve is drawn as exact cubic segments.
void DrawBezierPolygon(TCanvas& Canvas, std::span<const TPointF> Points, bool Stroke, bool Closed, bool Fill,
                       int32_t Coarseness, float Opacity = 1);

// ---- gradients

// The axis of a LineGradient: the ordinals match TBarOrientation (0 horizontal, 1 vertical).
enum TGradientOrientation : uint8_t { gorHorizontal, gorVertical };
QV_ENUM_NAMES(TGradientOrientation, "gorHorizontal", "gorVertical")

// Fills R with the colours spread evenly along it: gorHorizontal from R.Left (first colour) to R.Right,
// gorVertical from R.Top to R.Bottom, following R's own edge order (so an inverted rectangle reverses the
// gradient). Coarseness is the width in pixels of the bands of a stepped gradient; 1 or less is smooth. One
// colour fills plainly; no colours draw nothing.
void LineGradient(TCanvas& Canvas, const TRectF& R, std::span<const TAlphaColor> Colors, int32_t Coarseness,
                  TGradientOrientation Orientation, float Opacity = 1);
void LineGradient(TCanvas& Canvas, const TRectF& R, std::initializer_list<TAlphaColor> Colors, int32_t Coarseness,
                  TGradientOrientation Orientation, float Opacity = 1);
// Fills R (ordered first) with the colours spread evenly from one side or corner to the opposite one, the
// first colour where Direction starts. Coarseness as for LineGradient (bands across the gradient line).
void DirectionGradient(TCanvas& Canvas, const TRectF& R, std::span<const TAlphaColor> Colors,
                       TGradientDirection Direction, int32_t Coarseness, float Opacity = 1);
void DirectionGradient(TCanvas& Canvas, const TRectF& R, std::initializer_list<TAlphaColor> Colors,
                       TGradientDirection Direction, int32_t Coarseness, float Opacity = 1);
// The colour at Fraction (0..1, clamped) along colours spread evenly; Null without colours.
TAlphaColor GradientColorAt(std::span<const TAlphaColor> Colors, float Fraction) noexcept;

}  // namespace qv
