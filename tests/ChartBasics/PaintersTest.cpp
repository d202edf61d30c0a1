/*
 * Exercises the painters for slices, arcs, shapes, arrows, smooth curves, gradients and colour
 * lists. Most tests draw on a recording canvas and examine the recorded outlines through the
 * helpers at the top: bounding boxes, containment and areas. This checks geometry without
 * comparing pixels. Invalid input is expected to leave the record empty. The last test draws
 * everything onto one real image, which is written to a file for viewing. Screen coordinates have
 * Y growing downwards, which explains the minus signs before sines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "qv/ChartBasics.h"

using namespace qv;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Starts from the first point and widens from there, so the list must not be empty; at(0) throws
// if it is.
TRectF BoundsOf(const std::vector<TPointF>& Points) {
  TRectF b{Points.at(0), Points.at(0)};
  for (TPointF p : Points)
    b = {std::min(b.Left, p.X), std::min(b.Top, p.Y), std::max(b.Right, p.X), std::max(b.Bottom, p.Y)};
  return b;
}

// Compares each edge separately, which makes the tolerance a distance in pixels per edge.
bool Near(const TRectF& A, const TRectF& B, float Tolerance) {
  return std::fabs(A.Left - B.Left) <= Tolerance && std::fabs(A.Top - B.Top) <= Tolerance &&
         std::fabs(A.Right - B.Right) <= Tolerance && std::fabs(A.Bottom - B.Bottom) <= Tolerance;
}

// P lies inside the closed polygon (non-zero winding).
bool InPolygon(const std::vector<TPointF>& Points, TPointF P) {
  TPathData p;
  p.MoveTo(Points.at(0));
  // Starts at 1 because the first point was already used to begin the path.
  for (size_t i = 1; i < Points.size(); ++i) p.LineTo(Points[i]);
  p.ClosePath();
  return p.PointInPath(P);
}

// Chooses the test by the kind of operation: a rectangle by its edges, with rounded corners
// ignored, an ellipse by its equation and anything else by its outline.
bool InsideFill(const TRecordedOp& Op, TPointF P) {
  if (Op.Op == "FillRect") return FixRect(Op.Rect).Contains(P);
  if (Op.Op == "FillEllipse") {
    const TPointF c = CanvasCenterPoint(Op.Rect);
    const double dx = (P.X - c.X) / (Op.Rect.Width() / 2), dy = (P.Y - c.Y) / (Op.Rect.Height() / 2);
    // The small allowance is for corners of a content box that lie exactly on the ellipse.
    return dx * dx + dy * dy <= 1 + 1e-6;
  }
  return InPolygon(Op.Points, P);
}

class PaintersTest : public ::testing::Test {
 protected:
  PaintersTest() : Canvas(400, 300) {
    // Known colours let the tests tell the canvas's own fill from frame and caption colours passed
    // as arguments.
    Canvas.Fill()->SetColor(0xFF3366CC);
    Canvas.Stroke()->SetColor(0xFF000000);
    Canvas.Font()->SetSize(10);
  }
  TRecordingCanvas Canvas;
};

// ---- slices

TEST_F(PaintersTest, PieAnglesRunCounterClockwiseFromThreeOClock) {
  const TRectF r(0, 0, 100, 100);
  // The offset is added to both angles: 0..90 with an offset of 270 becomes 270..360, the lower
  // right quarter.
  const struct {
    double Start, End, Offset;
    TRectF Quadrant;
  } cases[] = {
      {0, 90, 0, {50, 0, 100, 50}},      // upper right
      {90, 180, 0, {0, 0, 50, 50}},      // upper left
      {180, 270, 0, {0, 50, 50, 100}},   // lower left
      {0, 90, 270, {50, 50, 100, 100}},  // offset: lower right
      {90, 0, 0, {50, 0, 100, 50}},      // a backward sweep covers the same wedge
  };
  for (const auto& c : cases) {
    Canvas.Clear();
    DrawPieSlice(Canvas, r, c.Start, c.End, 1, c.Offset);
    ASSERT_EQ(Canvas.CountOf("FillPath"), 1);
    ASSERT_EQ(Canvas.CountOf("DrawPath"), 1);
    // A quarter slice runs from the centre along two axis directions, so its bounding box is
    // exactly one quadrant and shows which one was drawn.
    EXPECT_TRUE(Near(BoundsOf(Canvas.Ops()[0].Points), c.Quadrant, 0.01f)) << c.Start << ".." << c.End;
  }
}

TEST_F(PaintersTest, PieRadiusAndFullCircle) {
  // The radius is a fraction of each half axis. Half of 100 and half of 50 give 50 and 25 around
  // the centre (100, 50).
  DrawPieSlice(Canvas, TRectF(0, 0, 200, 100), 0, 360, 0.5, 0);
  ASSERT_EQ(Canvas.CountOf("FillPath"), 1);
  EXPECT_TRUE(Near(BoundsOf(Canvas.Ops()[0].Points), TRectF(50, 25, 150, 75), 0.01f));
  // The anchor sits on the middle angle at half the radius.
  const TPointF a = DrawPieSlice(Canvas, TRectF(0, 0, 100, 100), 0, 90, 1, 0);
  EXPECT_NEAR(a.X, 50 + 25 * std::cos(std::numbers::pi / 4), 1e-4);
  // The sine is subtracted because a positive angle goes up while Y grows downwards.
  EXPECT_NEAR(a.Y, 50 - 25 * std::sin(std::numbers::pi / 4), 1e-4);
  Canvas.Clear();
  // A NaN angle, a rectangle without width and a sweep of zero each draw nothing. In particular,
  // equal angles do not mean a full circle.
  DrawPieSlice(Canvas, TRectF(0, 0, 100, 100), kNaN, 90, 1, 0);
  DrawPieSlice(Canvas, TRectF(0, 0, 0, 100), 0, 90, 1, 0);
  DrawPieSlice(Canvas, TRectF(0, 0, 100, 100), 10, 10, 1, 0);
  EXPECT_TRUE(Canvas.Ops().empty());
}

TEST_F(PaintersTest, DonutKeepsItsInnerRadiusFree) {
  // The argument order differs from that of a pie: here the offset comes right after the angles,
  // followed by the inner and outer radius.
  DrawDonutSlice(Canvas, TRectF(0, 0, 100, 100), 0, 180, 0, 0.5, 1);
  ASSERT_EQ(Canvas.CountOf("FillPath"), 1);
  double nearest = 1e9, farthest = 0;
  // Measures each outline point from the centre; the nearest shows the hole, the farthest the
  // outer edge.
  for (TPointF p : Canvas.Ops()[0].Points) {
    const double d = std::hypot(p.X - 50.0, p.Y - 50.0);
    nearest = std::min(nearest, d);
    farthest = std::max(farthest, d);
    EXPECT_LE(p.Y, 50.01f);  // the upper half
  }
  EXPECT_NEAR(nearest, 25, 0.3);
  EXPECT_NEAR(farthest, 50, 0.3);
  const TPointF anchor = DrawDonutSlice(Canvas, TRectF(0, 0, 100, 100), 0, 180, 0, 0.5, 1);
  EXPECT_NEAR(anchor.X, 50, 1e-4);
  // The anchor lies midway between the radii 25 and 50, and the middle angle of 0..180 points
  // straight up.
  EXPECT_NEAR(anchor.Y, 50 - 37.5, 1e-4);
}

TEST(Arc, RingsAndWedgesInPathUnits) {
  // Arc builds around the origin with radii in path units, not as fractions of a rectangle.
  TPathData ring;
  // A full turn must still leave the hole open: the origin is outside, while points at distance 75
  // are inside.
  Arc(ring, 0, 360, 50, 100);
  EXPECT_FALSE(ring.PointInPath({0, 0}));
  EXPECT_TRUE(ring.PointInPath({75, 0}));
  EXPECT_TRUE(ring.PointInPath({0, -75}));
  TPathData wedge;  // angles clockwise on screen: 0..90 is the lower right quadrant
  Arc(wedge, 0, 90, 0, 100);
  EXPECT_TRUE(wedge.PointInPath({30, 30}));
  EXPECT_FALSE(wedge.PointInPath({30, -30}));
  // An offset of -90 turns the same sweep into the upper right quadrant.
  TPathData offset;
  Arc(offset, 0, 90, 0, 100, -90);
  EXPECT_TRUE(offset.PointInPath({30, -30}));
  TPathData segment;
  Arc(segment, 0, 90, 100, 50);  // radii in either order
  // (53, 53) is about 75 from the origin and lies within the ring of 50 to 100; (20, 20) is about
  // 28 away and falls in the hole.
  EXPECT_TRUE(segment.PointInPath({53, 53}));
  EXPECT_FALSE(segment.PointInPath({20, 20}));
  TPathData none;
  // Two radii of zero or a NaN angle must add nothing to the path, not even a starting point.
  Arc(none, 0, 90, 0, 0);
  Arc(none, 0, kNaN, 0, 10);
  EXPECT_TRUE(none.IsEmpty());
}

// ---- shapes

TEST_F(PaintersTest, EveryShapeHoldsItsContentRectangle) {
  const TRectF r(10, 20, 130, 100);
  // Walks all styles by ordinal, which works only while ssFramedDiamond stays the last one.
  for (int s = 0; s <= ssFramedDiamond; ++s) {
    const auto style = static_cast<TQVShapeStyle>(s);
    Canvas.Clear();
    const TRectF content = DrawShape(Canvas, r, nullptr, style, true, 0xFFD3D3D3, 0xFF000000, 6, 1);
    // The rectangle returned by drawing has to agree with the one computed without drawing, so
    // that callers may lay out text beforehand.
    EXPECT_EQ(content, ShapeContentRect(r, style, 6)) << EnumName(style);
    EXPECT_FALSE(content.IsEmpty()) << EnumName(style);
    std::vector<const TRecordedOp*> fills;
    for (const TRecordedOp& op : Canvas.Ops())
      if (op.Op.rfind("Fill", 0) == 0) fills.push_back(&op);
    // A framed style fills the frame first and the inner shape over it; a plain one fills once.
    // The last filling is therefore the shape itself in either case.
    ASSERT_EQ(fills.size(), IsFramedShapeStyle(style) ? 2u : 1u) << EnumName(style);
    const TRecordedOp& shape = *fills.back();
    EXPECT_EQ(shape.Color, 0xFF3366CCu) << EnumName(style);
    // The content box lies inside the (inner) shape, and for framed styles inside the frame's inner edge.
    const TRectF c = QVInflateRect(content, -0.01, -0.01);
    for (TPointF corner : {c.TopLeft(), c.BottomRight(), TPointF(c.Right, c.Top), TPointF(c.Left, c.Bottom)})
      EXPECT_TRUE(InsideFill(shape, corner)) << EnumName(style);
    if (IsFramedShapeStyle(style)) {
      EXPECT_EQ(fills.front()->Color, 0xFFD3D3D3u);
      EXPECT_TRUE(QVInflateRect(r, -6, -6).Contains(content)) << EnumName(style);
      const TRectF inner = BoundsOf(shape.Points);
      EXPECT_TRUE(FixRect(r).Contains(inner)) << EnumName(style);
      // A frame of 6 on both sides takes about 12 from the width of 120; asking for more than 11
      // leaves room for rounding.
      EXPECT_LT(inner.Width(), r.Width() - 11) << EnumName(style);
    }
  }
}

TEST_F(PaintersTest, PlainShapesAreDistinctOutlines) {
  const TRectF r(0, 0, 100, 100);
  // The number of points identifies the outline: a star has five tips and five notches, a cross
  // twelve corners. Rectangles and ellipses are recorded with four.
  const struct {
    TQVShapeStyle Style;
    const char* Op;
    size_t Points;
  } cases[] = {{ssRectangle, "FillRect", 4},     {ssEllipse, "FillEllipse", 4}, {ssRoundRect, "FillRect", 4},
               {ssTriangleUp, "FillPolygon", 3}, {ssDiamond, "FillPolygon", 4}, {ssPentagon, "FillPolygon", 5},
               {ssHexagon, "FillPolygon", 6},    {ssStar, "FillPolygon", 10},   {ssCross, "FillPolygon", 12}};
  for (const auto& c : cases) {
    Canvas.Clear();
    DrawShape(Canvas, r, nullptr, c.Style, false, 0, 0, 3, 1);
    ASSERT_EQ(Canvas.Ops().size(), 1u) << EnumName(c.Style);  // no outline asked for
    EXPECT_EQ(Canvas.Ops()[0].Op, c.Op) << EnumName(c.Style);
    EXPECT_EQ(Canvas.Ops()[0].Points.size(), c.Points) << EnumName(c.Style);
    // Each shape must reach all four sides of its rectangle, not merely fit inside it.
    EXPECT_TRUE(Near(BoundsOf(Canvas.Ops()[0].Points), r, 0.01f)) << EnumName(c.Style);
  }
  Canvas.Clear();
  DrawShape(Canvas, r, nullptr, ssRoundRect, true, 0, 0, 3, 1);
  // The rounded rectangle shares its operation with the plain one and differs only by its corner
  // radius.
  EXPECT_GT(Canvas.Ops()[0].XRadius, 0);
  EXPECT_EQ(Canvas.Ops()[1].Op, "DrawRect");
  // Triangles point where their names say.
  Canvas.Clear();
  DrawShape(Canvas, r, nullptr, ssTriangleLeft, false, 0, 0, 3, 1);
  // The first point is the tip, halfway up the left side.
  EXPECT_EQ(Canvas.Ops()[0].Points[0], TPointF(0, 50));
}

TEST_F(PaintersTest, ShapeOddCases) {
  // The bitmap of 20 x 10 is enlarged by 5 to 100 x 50, which leaves 25 pixels above and below in
  // the content box.
  TBitmap bmp(20, 10);
  // An inverted rectangle is drawn ordered; the bitmap fits the content box keeping its aspect.
  const TRectF content = DrawShape(Canvas, TRectF(100, 100, 0, 0), &bmp, ssRectangle, true, 0, 0, 3, 0.5f);
  EXPECT_EQ(content, TRectF(0, 0, 100, 100));
  ASSERT_EQ(Canvas.CountOf("DrawBitmap"), 1);
  EXPECT_EQ(Canvas.OpsNamed("DrawBitmap")[0]->Rect, TRectF(0, 25, 100, 75));
  EXPECT_EQ(Canvas.Ops()[0].Opacity, 0.5f);
  Canvas.Clear();
  // Out of range, empty or NaN rectangles draw nothing.
  EXPECT_EQ(DrawShape(Canvas, TRectF(0, 0, 10, 10), nullptr, static_cast<TQVShapeStyle>(19)), TRectF(0, 0, 10, 10));
  DrawShape(Canvas, TRectF(0, 0, 0, 10), nullptr, ssEllipse);
  DrawShape(Canvas, TRectF(0, 0, kNaN, 10), nullptr, ssStar);
  EXPECT_TRUE(Canvas.Ops().empty());
  // A frame wider than the shape leaves only the frame and an empty content box at the centre.
  const TRectF rest =
      DrawShape(Canvas, TRectF(0, 0, 20, 20), nullptr, ssFramedTriangleUp, true, 0xFFD3D3D3, 0xFF000000, 15, 1);
  // Taking 15 from both sides of 20 leaves less than nothing, so the content collapses to the
  // centre point and keeps no negative size.
  EXPECT_EQ(rest, TRectF(10, 10, 10, 10));
  EXPECT_EQ(Canvas.CountOf("FillPolygon"), 1);
  // Without a frame width a framed style is the plain shape.
  EXPECT_EQ(ShapeContentRect(TRectF(0, 0, 40, 40), ssFramedRectangle, 0), TRectF(0, 0, 40, 40));
}

// ---- arrows

TEST_F(PaintersTest, LineArrowWithFilledHead) {
  // After the two ends come the head size, the caption, the options, the shaft width, the opacity
  // and the caption colour. A head of 10 is 10 long and 10 wide, so the shaft stops at 90; running
  // it to the tip would let the line show beside the point.
  DrawArrow(Canvas, 0, 50, 100, 50, 10, "", {arwEndHead, arwFilledHead}, 1, 1, 0xFF000000);
  ASSERT_EQ(Canvas.CountOf("DrawPolyline"), 1);
  ASSERT_EQ(Canvas.CountOf("FillPolygon"), 1);
  EXPECT_EQ(Canvas.OpsNamed("DrawPolyline")[0]->Points.back(), TPointF(90, 50));  // ends at the head's base
  const TRectF head = BoundsOf(Canvas.OpsNamed("FillPolygon")[0]->Points);
  EXPECT_TRUE(Near(head, TRectF(90, 45, 100, 55), 1e-4f));
  Canvas.Clear();
  // Open heads at both ends: the shaft runs tip to tip, each head a two-stroke chevron.
  DrawArrow(Canvas, 0, 50, 100, 50, 10, "", {arwStartHead, arwEndHead}, 1, 1, 0xFF000000);
  EXPECT_EQ(Canvas.CountOf("FillPolygon"), 0);
  ASSERT_EQ(Canvas.CountOf("DrawPolyline"), 3);
  EXPECT_EQ(Canvas.Ops()[0].Points.front(), TPointF(0, 50));
  EXPECT_EQ(Canvas.Ops()[0].Points.back(), TPointF(100, 50));
  Canvas.Clear();
  DrawArrow(Canvas, 0, 50, 100, 50, 10, "", {arwMiddleHead, arwFilledHead}, 1, 1, 0xFF000000);
  ASSERT_EQ(Canvas.CountOf("FillPolygon"), 1);
  // The middle head is centred on the midpoint, covering 45 to 55.
  EXPECT_TRUE(Near(BoundsOf(Canvas.OpsNamed("FillPolygon")[0]->Points), TRectF(45, 45, 55, 55), 1e-4f));
}

TEST_F(PaintersTest, BlockArrowIsOneOutline) {
  // With a wide shaft the arrow becomes a single polygon that is filled and outlined once, so no
  // line crosses it where the head meets the shaft.
  DrawArrow(Canvas, 50, 100, 50, 0, 20, "", {arwEndHead, arwFilledHead}, 10, 1, 0xFF000000);
  ASSERT_EQ(Canvas.CountOf("FillPolygon"), 1);
  ASSERT_EQ(Canvas.CountOf("DrawPolygon"), 1);
  EXPECT_EQ(Canvas.CountOf("DrawPolyline"), 0);
  const std::vector<TPointF>& pts = Canvas.OpsNamed("FillPolygon")[0]->Points;
  // Two corners at the tail, two where the shaft meets the head, the two barbs and the tip.
  EXPECT_EQ(pts.size(), 7u);
  EXPECT_TRUE(Near(BoundsOf(pts), TRectF(40, 0, 60, 100), 1e-4f));
  EXPECT_TRUE(InPolygon(pts, {50, 50}));
  // X = 43 is 7 pixels from the middle, outside the half width of 5 of the shaft but inside the
  // head near its base.
  EXPECT_FALSE(InPolygon(pts, {43, 50}));  // the shaft is 10 wide
  EXPECT_TRUE(InPolygon(pts, {43, 19}));   // the head is 20 wide
}

TEST_F(PaintersTest, CaptionFollowsTheShaftAndStaysReadable) {
  // Every direction is paired with its reverse except the last. Both members of a pair expect the
  // same angle, since text must not stand on its head when the arrow is turned round. Positive
  // angles turn counter-clockwise, so a line falling to the right gives -45.
  const struct {
    TPointF From, To;
    float Angle;
  } cases[] = {{{0, 100}, {200, 100}, 0},  {{200, 100}, {0, 100}, 0}, {{100, 0}, {100, 200}, 90},
               {{100, 200}, {100, 0}, 90}, {{0, 0}, {100, 100}, -45}, {{100, 100}, {0, 0}, -45},
               {{0, 100}, {100, 0}, 45}};
  for (const auto& c : cases) {
    Canvas.Clear();
    DrawArrow(Canvas, c.From.X, c.From.Y, c.To.X, c.To.Y, 8, "label", {arwEndHead, arwCaption}, 1, 0.5f, 0xFFFF0000);
    ASSERT_EQ(Canvas.CountOf("FillText"), 1);
    const TRecordedOp& t = *Canvas.OpsNamed("FillText")[0];
    EXPECT_NEAR(t.Angle, c.Angle, 1e-4) << c.From.X << "," << c.From.Y;
    // The caption takes its colour from the argument and not from the canvas fill.
    EXPECT_EQ(t.Color, 0xFFFF0000u);
    EXPECT_EQ(t.Opacity, 0.5f);
  }
  // Horizontal: the text sits above the line, centred along it.
  Canvas.Clear();
  DrawArrow(Canvas, 200, 100, 0, 100, 8, "label", {arwCaption}, 1, 1, 0xFF000000);
  const TRecordedOp& t = *Canvas.OpsNamed("FillText")[0];
  EXPECT_NEAR(CanvasCenterPoint(t.TextRect).X, 100, 1e-4);
  EXPECT_LT(t.TextRect.Bottom, 100);
  // Without the option there is no caption; the canvas fill is left as it was.
  Canvas.Clear();
  DrawArrow(Canvas, 0, 0, 100, 0, 8, "label", {arwEndHead}, 1, 1, 0xFF000000);
  EXPECT_EQ(Canvas.CountOf("FillText"), 0);
  EXPECT_EQ(Canvas.Fill()->GetColor(), 0xFF3366CCu);
}

TEST_F(PaintersTest, PolylineArrowPutsHeadsAndCaptionOnTheirSegments) {
  // The repeated point and the one with NaN are dropped, which leaves four points and three
  // segments. The end head of size 6 shortens the last segment from 30 to 24.
  const TPointF pts[] = {{0, 0}, {0, 0}, {10, 0}, {kNaN, 3}, {10, 100}, {30, 100}};
  // The -1 leaves the choice of segment to the painter, which takes the longest.
  DrawArrow(Canvas, pts, 6, "flow", {arwEndHead, arwFilledHead, arwCaption}, 1, -1, 1, 0xFF000000);
  ASSERT_EQ(Canvas.CountOf("DrawPolyline"), 1);
  const std::vector<TPointF>& shaft = Canvas.OpsNamed("DrawPolyline")[0]->Points;
  ASSERT_EQ(shaft.size(), 4u);
  EXPECT_EQ(shaft.back(), TPointF(24, 100));
  const TRecordedOp& text = *Canvas.OpsNamed("FillText")[0];
  EXPECT_NEAR(text.Angle, 90, 1e-4);  // on the longest, vertical segment, reading bottom to top
  Canvas.Clear();
  // An explicit segment overrides that choice: the angle of 0 shows that the caption has left the
  // long vertical part.
  DrawArrow(Canvas, pts, 6, "flow", {arwCaption}, 1, 2, 1, 0xFF000000);
  EXPECT_NEAR(Canvas.OpsNamed("FillText")[0]->Angle, 0, 1e-4);
  Canvas.Clear();
  const TPointF same[] = {{5, 5}, {5, 5}};
  // An arrow of no length has no direction for its head or caption. A NaN end and an opacity of
  // zero draw nothing either.
  DrawArrow(Canvas, same, 6, "x", {arwEndHead, arwCaption}, 1, -1, 1, 0xFF000000);
  DrawArrow(Canvas, 0, 0, kNaN, 0, 6, "x", {arwEndHead}, 1, 1, 0xFF000000);
  DrawArrow(Canvas, 0, 0, 10, 0, 6, "x", {arwEndHead}, 1, 0, 0xFF000000);
  EXPECT_TRUE(Canvas.Ops().empty());
}

// ---- smooth curves

TEST(Bezier, SamplesPassThroughEveryPoint) {
  const std::vector<TPointF> pts = {{0, 100}, {40, 20}, {90, 80}, {140, 10}, {200, 60}};
  // The same points are run open and closed, as only the end of the curve may differ.
  for (bool closed : {false, true}) {
    const TCanvasPoints curve = BezierPolygonPoints(pts, closed, false, 1);
    ASSERT_GT(curve.size(), pts.size() * 3);
    size_t from = 0;
    for (TPointF p : pts) {
      // Searches onwards from the previous match, so the points must appear in their order as well
      // as be present. The comparison is exact: given points have to come out unchanged.
      const auto it = std::find(curve.begin() + static_cast<std::ptrdiff_t>(from), curve.end(), p);
      ASSERT_NE(it, curve.end()) << p.X;
      from = static_cast<size_t>(it - curve.begin()) + 1;
    }
    EXPECT_EQ(curve.front(), pts.front());
    EXPECT_EQ(curve.back(), closed ? pts.front() : pts.back());
    // Samples are no farther apart than a few pixels and never leave the neighbourhood of the data.
    for (size_t i = 1; i < curve.size(); ++i) {
      // Together with the box below this rules out jumps and loops far away from the data.
      EXPECT_LT(curve[i].Distance(curve[i - 1]), 4.0f);
      EXPECT_TRUE(TRectF(-30, -30, 230, 130).Contains(curve[i]));
    }
  }
  // The last argument is the spacing of the samples, so a larger one gives fewer points. Zero is
  // treated as 1 and does not loop endlessly.
  EXPECT_LT(BezierPolygonPoints(pts, false, false, 10).size(), BezierPolygonPoints(pts, false, false, 1).size());
  EXPECT_EQ(BezierPolygonPoints(pts, false, false, 0), BezierPolygonPoints(pts, false, false, 1));
  // With the last flag set the control points are returned instead of samples: four segments of
  // three points each and the starting point make 13, with a given point at every third place.
  const TCanvasPoints ctrl = BezierPolygonPoints(pts, false, true);
  ASSERT_EQ(ctrl.size(), 13u);
  for (size_t i = 0; i < pts.size(); ++i) EXPECT_EQ(ctrl[3 * i], pts[i]);
}

TEST(Bezier, DegenerateInput) {
  EXPECT_TRUE(BezierPolygonPoints({}, false).empty());
  const std::vector<TPointF> one = {{1, 2}};
  // One or two points have no curvature to work out and come back as they are.
  EXPECT_EQ(BezierPolygonPoints(one, true), one);
  const std::vector<TPointF> two = {{0, 0}, {10, 0}};
  EXPECT_EQ(BezierPolygonPoints(two, false), two);
  // Holds repeated neighbours, a NaN and a last point equal to the first, which together could
  // cause divisions by a zero distance.
  const std::vector<TPointF> noisy = {{0, 0}, {0, 0}, {kNaN, 1}, {10, 10}, {10, 10}, {20, 0}, {0, 0}};
  const TCanvasPoints open = BezierPolygonPoints(noisy, false);
  for (TPointF p : open) EXPECT_TRUE(p.IsFinite());
  EXPECT_NE(std::find(open.begin(), open.end(), TPointF(10, 10)), open.end());
  // A closed curve given with its first point repeated at the end closes once.
  const TCanvasPoints closed = BezierPolygonPoints(noisy, true);
  // Once at the start and once at the closing end; a third would mean that the repeated last point
  // was kept.
  EXPECT_EQ(std::count(closed.begin(), closed.end(), TPointF(0, 0)), 2);
  // Close to the largest float, so that the difference of two coordinates, up to 6e38, no longer
  // fits into one.
  const float big = 3e38f;
  const std::vector<TPointF> huge = {{-big, 0}, {big, big}, {0, -big}, {big, 0}};
  for (TPointF p : BezierPolygonPoints(huge, false)) EXPECT_TRUE(p.IsFinite());
  std::vector<TPointF> many;
  // The number of samples is limited, so a very long series cannot exhaust memory: two million and
  // one for each given point at most.
  for (int i = 0; i < 200000; ++i) many.push_back({float(i), float(i % 7)});
  EXPECT_LE(BezierPolygonPoints(many, false).size(), 2'000'000u + many.size());
}

TEST_F(PaintersTest, DrawBezierPolygonFillsAndStrokes) {
  const std::vector<TPointF> pts = {{0, 50}, {50, 0}, {100, 50}, {50, 100}};
  DrawBezierPolygon(Canvas, pts, true, true, true, 1, 0.5f);
  ASSERT_EQ(Canvas.CountOf("FillPath"), 1);
  ASSERT_EQ(Canvas.CountOf("DrawPath"), 1);
  EXPECT_EQ(Canvas.Ops()[0].Opacity, 0.5f);
  EXPECT_EQ(Canvas.Ops()[0].Points.front(), TPointF(0, 50));
  Canvas.Clear();
  // The first flag alone strokes an open curve. With all three off nothing is drawn, which is why
  // only one operation is recorded for the two calls.
  DrawBezierPolygon(Canvas, pts, true, false, false, 1, 1);
  DrawBezierPolygon(Canvas, pts, false, false, false, 1, 1);
  ASSERT_EQ(Canvas.Ops().size(), 1u);
  EXPECT_EQ(Canvas.Ops()[0].Op, "DrawPath");
  // Ends at the last given point and not back at the first, so the curve was left open.
  EXPECT_EQ(Canvas.Ops()[0].Points.back(), TPointF(50, 100));
}

// ---- gradients

TEST_F(PaintersTest, SmoothGradientIsOneGradientFill) {
  // A step of 1 gives a single rectangle with a gradient brush; the negative step below is handled
  // the same way.
  DirectionGradient(Canvas, TRectF(0, 0, 100, 50), {0xFFFFFF00, 0xFFFFFFFF}, gdTopToBottom, 1, 0.5f);
  ASSERT_EQ(Canvas.Ops().size(), 1u);
  EXPECT_EQ(Canvas.Ops()[0].Op, "FillRect");
  EXPECT_EQ(Canvas.Ops()[0].Kind, bkGradient);
  EXPECT_EQ(Canvas.Ops()[0].Opacity, 0.5f);
  EXPECT_EQ(Canvas.Fill()->GetKind(), bkSolid);  // the canvas fill comes back
  Canvas.Clear();
  DirectionGradient(Canvas, TRectF(0, 0, 100, 50), {0xFFFF0000, 0xFF0000FF}, gdLeftToRight, -3, 1);
  EXPECT_EQ(Canvas.Ops()[0].Kind, bkGradient);
  Canvas.Clear();
  // One colour leaves nothing to blend, so even a larger step gives one filling in that colour.
  DirectionGradient(Canvas, TRectF(0, 0, 100, 50), {0xFF00FF00}, gdLeftToRight, 5, 1);
  ASSERT_EQ(Canvas.Ops().size(), 1u);
  EXPECT_EQ(Canvas.Ops()[0].Color, 0xFF00FF00u);
  Canvas.Clear();
  // Neither an empty list of colours nor a direction outside the enumeration draws anything.
  DirectionGradient(Canvas, TRectF(0, 0, 100, 50), std::span<const TAlphaColor>(), gdLeftToRight, 1, 1);
  DirectionGradient(Canvas, TRectF(0, 0, 100, 50), {0xFF00FF00, 0}, static_cast<TGradientDirection>(8), 1, 1);
  EXPECT_TRUE(Canvas.Ops().empty());
}

// Keeps the gradient of the fill in use when a rectangle is filled.
class TGradientSpy : public TRecordingCanvas {
 public:
  TGradientSpy() : TRecordingCanvas(200, 200) {}
  // Holds the gradient of the latest filling only; each further rectangle replaces it.
  std::vector<TGradientPoint> Stops;
  TPointF Start, Stop;

 protected:
  void DoFillRect(const TRectF& R, float XRadius, float YRadius, float Opacity) override {
    // Has to be read during the filling, because the painter puts the earlier brush back before it
    // returns.
    Stops = Fill()->GetGradient()->GetPoints();
    Start = Fill()->GetGradient()->GetStartPosition();
    Stop = Fill()->GetGradient()->GetStopPosition();
    // Passes the call on, so that the operation is still recorded as usual.
    TRecordingCanvas::DoFillRect(R, XRadius, YRadius, Opacity);
  }
};

TEST(Gradients, SmoothStopsAndLineFollowTheDirection) {
  // The positions are fractions of the rectangle, (0, 0) at its top left and (1, 1) at its bottom
  // right. A horizontal direction therefore runs at half height, 0.5.
  const struct {
    TGradientDirection Direction;
    TPointF Start, Stop;
  } cases[] = {{gdLeftToRight, {0, 0.5f}, {1, 0.5f}},    {gdRightToLeft, {1, 0.5f}, {0, 0.5f}},
               {gdTopLeftToBottomRight, {0, 0}, {1, 1}}, {gdBottomRightToTopLeft, {1, 1}, {0, 0}},
               {gdTopToBottom, {0.5f, 0}, {0.5f, 1}},    {gdBottomToTop, {0.5f, 1}, {0.5f, 0}},
               {gdTopRightToBottomLeft, {1, 0}, {0, 1}}, {gdBottomLeftToTopRight, {0, 1}, {1, 0}}};
  for (const auto& c : cases) {
    TGradientSpy spy;
    DirectionGradient(spy, TRectF(10, 10, 110, 60), {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, c.Direction, 1, 1);
    ASSERT_EQ(spy.Stops.size(), 3u) << EnumName(c.Direction);
    EXPECT_EQ(spy.Stops[0], (TGradientPoint{0xFFFF0000, 0}));
    // Colours are spread evenly: the second of three sits at 0.5 whatever the direction, since
    // only the line is turned and not the order of the stops.
    EXPECT_EQ(spy.Stops[1], (TGradientPoint{0xFF00FF00, 0.5f}));
    EXPECT_EQ(spy.Stops[2], (TGradientPoint{0xFF0000FF, 1}));
    EXPECT_EQ(spy.Start, c.Start) << EnumName(c.Direction);
    EXPECT_EQ(spy.Stop, c.Stop) << EnumName(c.Direction);
  }
  TGradientSpy spy;
  // Top is 80 and Bottom is 0, as for an inverted bar. The first colour belongs to the Top edge,
  // so the line starts at the lower end of the ordered rectangle.
  LineGradient(spy, TRectF(0, 80, 20, 0), {0x0000000F, 0xFF1F77B4}, 1, gorVertical, 1);
  EXPECT_EQ(spy.Start, TPointF(0.5f, 1));  // the rectangle's Top edge lies at the bottom
  EXPECT_EQ(spy.Stop, TPointF(0.5f, 0));
  EXPECT_EQ(spy.Stops.front().Color, 0x0000000Fu);
}

TEST_F(PaintersTest, SteppedGradientBandsRunFromFirstToLastColour) {
  // A height of 95 with a step of 10 needs ten bands, and they share the height evenly at 9.5 each
  // instead of leaving a narrow one at the end.
  const struct {
    TGradientDirection Direction;
    bool Reversed;
  } cases[] = {{gdTopToBottom, false}, {gdBottomToTop, true}};
  for (const auto& c : cases) {
    Canvas.Clear();
    DirectionGradient(Canvas, TRectF(0, 0, 100, 95), {0xFF000000, 0xFFFFFFFF}, c.Direction, 10, 1);
    std::vector<const TRecordedOp*> bands = Canvas.OpsNamed("FillRect");
    ASSERT_EQ(bands.size(), 10u);
    // Ten bands of 9.5 pixels cover the rectangle top to bottom, from the first colour where the direction
    // starts to the last where it ends.
    std::sort(bands.begin(), bands.end(),
              [](const TRecordedOp* A, const TRecordedOp* B) { return A->Rect.Top < B->Rect.Top; });
    // Running from bottom to top, the uppermost band is the last one and has the last colour. The
    // end bands show the pure colours and not blends.
    EXPECT_EQ(bands.front()->Color, c.Reversed ? 0xFFFFFFFFu : 0xFF000000u);
    EXPECT_EQ(bands.back()->Color, c.Reversed ? 0xFF000000u : 0xFFFFFFFFu);
    float top = 0;
    for (const TRecordedOp* b : bands) {
      // Each band must begin where the one above it ended, so there is no gap and no overlap.
      EXPECT_NEAR(b->Rect.Top, top, 1e-3);
      EXPECT_EQ(b->Rect.Left, 0);
      EXPECT_EQ(b->Rect.Right, 100);
      top = b->Rect.Bottom;
    }
    EXPECT_NEAR(top, 95, 1e-3);
  }
}

TEST_F(PaintersTest, DiagonalBandsTileTheRectangle) {
  // The bands lie across the diagonal: sqrt(80 * 80 + 60 * 60) = 100, and 100 / 20 gives five of
  // them.
  DirectionGradient(Canvas, TRectF(0, 0, 80, 60), {0xFF000000, 0xFF808080, 0xFFFFFFFF}, gdBottomLeftToTopRight, 20, 1);
  const auto bands = Canvas.OpsNamed("FillPolygon");
  ASSERT_EQ(bands.size(), 5u);  // the diagonal is 100 long
  double area = 0;
  for (const TRecordedOp* b : bands) {
    // The bands are clipped to the rectangle, apart from a hundredth of a pixel for rounding.
    EXPECT_TRUE(TRectF(-0.01f, -0.01f, 80.01f, 60.01f).Contains(BoundsOf(b->Points)));
    std::vector<TPointF> q = b->Points;
    double a = 0;
    // Sums the cross products of neighbouring corners to get twice the area; the remainder leads
    // from the last corner back to the first. The sign depends on the direction of the outline and
    // is removed below.
    for (size_t i = 0; i < q.size(); ++i)
      a += double(q[i].X) * q[(i + 1) % q.size()].Y - double(q[(i + 1) % q.size()].X) * q[i].Y;
    area += std::fabs(a) / 2;
  }
  // As each band lies inside the rectangle, a total of 4800 says that together they cover it.
  EXPECT_NEAR(area, 80 * 60, 0.5);
  // Of five bands the third is in the middle and gets the second of three colours unblended.
  EXPECT_EQ(bands[2]->Color, 0xFF808080u);
  EXPECT_TRUE(InPolygon(bands.front()->Points, {2, 58}));  // starts at the bottom-left corner
}

TEST_F(PaintersTest, LineGradientFollowsTheRectanglesEdgeOrder) {
  // A height of 40 with a step of 20 gives two bands, and the first of them covers 20..40.
  LineGradient(Canvas, TRectF(0, 40, 10, 0), {0xFF000000, 0xFFFFFFFF}, 20, gorVertical, 1);
  auto bands = Canvas.OpsNamed("FillRect");
  ASSERT_EQ(bands.size(), 2u);
  EXPECT_EQ(bands[0]->Rect, TRectF(0, 20, 10, 40));  // the first colour at the rectangle's Top edge (y = 40)
  EXPECT_EQ(bands[0]->Color, 0xFF000000u);
  Canvas.Clear();
  LineGradient(Canvas, TRectF(0, 0, 30, 10), {0xFF000000, 0xFF0000FF, 0xFFFFFFFF}, 10, gorHorizontal, 1);
  bands = Canvas.OpsNamed("FillRect");
  ASSERT_EQ(bands.size(), 3u);
  EXPECT_EQ(bands[0]->Rect, TRectF(0, 0, 10, 10));
  EXPECT_EQ(bands[1]->Color, 0xFF0000FFu);
  // Halfway between 0 and 255 is 127.5, which is rounded up to 0x80 in each channel. An empty list
  // gives the null colour.
  EXPECT_EQ(GradientColorAt(std::vector<TAlphaColor>{0xFF000000, 0xFFFFFFFF}, 0.5f), 0xFF808080u);
  EXPECT_EQ(GradientColorAt({}, 0.5f), TAlphaColors::Null);
}

// ---- colour lists

TEST(ColorLists, ElevenOpaqueListsOfDistinctColours) {
  EXPECT_EQ(DefaultColorList[0], 0xFF1F77B4u);
  // Compares addresses: the function hands out the shared lists themselves. A custom scheme and an
  // ordinal outside the enumeration both fall back to the default list.
  EXPECT_EQ(&ColorListOfScheme(csDefault), &DefaultColorList);
  EXPECT_EQ(&ColorListOfScheme(csAntique), &AntiqueColorList);
  EXPECT_EQ(&ColorListOfScheme(csCustom), &DefaultColorList);
  EXPECT_EQ(&ColorListOfScheme(static_cast<TQVColorScheme>(12)), &DefaultColorList);
  // The bounds take in the schemes with lists of their own and leave out csCustom.
  for (int s = csDefault; s <= csAntique; ++s) {
    const TColorList& list = ColorListOfScheme(static_cast<TQVColorScheme>(s));
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(AlphaOf(list[i]), 0xFF) << s;
      // Comparing only with earlier entries covers each pair once.
      for (size_t j = 0; j < i; ++j) EXPECT_NE(list[i], list[j]) << s;
    }
    // Compares the contents, so two schemes may not share one palette even as separate lists.
    for (int t = csDefault; t < s; ++t) EXPECT_NE(list, ColorListOfScheme(static_cast<TQVColorScheme>(t)));
  }
}

// ---- one sheet of everything, rendered for a person to look at

TEST(PaintersSheet, RendersAllPaintersToPng) {
  // Needs the real canvas because the result is to be looked at. The sections below use fixed
  // coordinates within 1000 x 760 and set the brushes they need, since the previous section leaves
  // its own behind.
  std::unique_ptr<TCairoCanvas> c = TCairoCanvas::CreateImage(1000, 760);
  TCanvas& canvas = *c;
  canvas.Clear(TAlphaColors::White);
  canvas.Font()->SetSize(11);
  canvas.Stroke()->SetThickness(1);
  const TColorList& colors = DefaultColorList;
  TFMXCanvasHelper h(canvas);

  // Row 1 and 2: the 19 shapes with their content boxes and names.
  for (int s = 0; s <= ssFramedDiamond; ++s) {
    // Ten shapes to a row: style 12 goes to column 2 of the second row, at (206, 120).
    const float x = 10 + float(s % 10) * 98, y = 10 + float(s / 10) * 110;
    canvas.Fill()->SetColor(colors[size_t(s) % 10]);
    canvas.Stroke()->SetColor(0xFF202020);
    const TRectF content = DrawShape(canvas, TRectF(x, y, x + 80, y + 70), nullptr, static_cast<TQVShapeStyle>(s), true,
                                     0xFFD3D3D3, 0xFF000000, 5, 1);
    // A half transparent red box shows where content would go, without hiding the shape below it.
    canvas.Stroke()->SetColor(0x80FF0000);
    canvas.DrawRect(content);
    canvas.Fill()->SetColor(0xFF000000);
    // Drops the two letters of the prefix, and the longer framed names are broken after "Framed"
    // to fit their column.
    std::string name = EnumName(static_cast<TQVShapeStyle>(s)).substr(2);
    if (name.rfind("Framed", 0) == 0) name.insert(6, "\n");
    canvas.FillText(TRectF(x - 8, y + 73, x + 88, y + 100), name, false, 1, {}, txCenter, txLeading);
  }

  // Row 3: a pie of five slices, an exploded-looking donut and arcs at offsets.
  const double shares[] = {0.1, 0.3, 0.05, 0.4, 0.15};
  double start = 0;
  canvas.Stroke()->SetColor(0xFFFFFFFF);
  canvas.Stroke()->SetThickness(1.5f);
  for (size_t i = 0; i < 5; ++i) {
    canvas.Fill()->SetColor(colors[i]);
    const double end = start + shares[i] * 360;
    // The offset of 90 makes the first slice start at the top. The returned anchor is used to
    // centre the number on its slice.
    const TPointF label = DrawPieSlice(canvas, TRectF(20, 240, 200, 420), start, end, 1, 90);
    canvas.Fill()->SetColor(0xFFFFFFFF);
    canvas.FillText(TRectF(label.X - 20, label.Y - 8, label.X + 20, label.Y + 8), std::to_string(i), false);
    start = end;
  }
  start = 0;
  for (size_t i = 0; i < 5; ++i) {
    canvas.Fill()->SetColor(PastelsColorList[i]);
    const double end = start + shares[i] * 360;
    // The slice at index 3 reaches the full radius and the others 0.9 of it, so it stands out from
    // the ring.
    DrawDonutSlice(canvas, TRectF(230, 240, 450, 420), start, end, 0, 0.55, i == 3 ? 1.0 : 0.9);
    start = end;
  }
  canvas.Fill()->SetColor(BluesColorList[2]);
  DrawDonutSlice(canvas, TRectF(470, 250, 630, 410), 0, 360, 0, 0.7, 1);
  canvas.Fill()->SetColor(RedsColorList[1]);
  DrawPieSlice(canvas, TRectF(650, 250, 810, 410), 30, 60, 1, 0);
  canvas.Fill()->SetColor(GreensColorList[2]);
  DrawPieSlice(canvas, TRectF(650, 250, 810, 410), 100, 300, 0.8, 0);

  // Row 4: arrows in every direction with captions, a block arrow and a bent link.
  canvas.Stroke()->SetThickness(1.5f);
  // Each arrow runs from 20 to 95 pixels away from the centre (110, 560). At k = 2, which is 90
  // degrees, it goes up from (110, 540) to (110, 465).
  for (int k = 0; k < 8; ++k) {
    const double a = k * 45 * std::numbers::pi / 180;
    const float cx = 110, cy = 560;
    canvas.Fill()->SetColor(colors[size_t(k)]);
    canvas.Stroke()->SetColor(colors[size_t(k)]);
    DrawArrow(canvas, cx + 20 * float(std::cos(a)), cy - 20 * float(std::sin(a)), cx + 95 * float(std::cos(a)),
              cy - 95 * float(std::sin(a)), 9, std::to_string(k * 45), {arwEndHead, arwFilledHead, arwCaption}, 1, 1,
              0xFF000000);
  }
  canvas.Fill()->SetColor(colors[0]);
  canvas.Stroke()->SetColor(0xFF202020);
  // Shaft widths of 20 here and 14 in the next call give block arrows, unlike the thin ones around
  // them.
  DrawArrow(canvas, 260, 700, 260, 470, 40, "", {arwEndHead, arwFilledHead}, 20, 1, 0xFF000000);
  DrawArrow(canvas, 310, 470, 310, 700, 30, "down", {arwStartHead, arwEndHead, arwCaption}, 14, 1, 0xFF000000);
  canvas.Stroke()->SetColor(colors[3]);
  canvas.Fill()->SetColor(colors[3]);
  const TPointF link[] = {{360, 480}, {360, 560}, {520, 560}, {520, 700}};
  // The segments are 80, 160 and 140 long, so the caption goes to the horizontal one in the
  // middle.
  DrawArrow(canvas, link, 10, "bent link", {arwEndHead, arwMiddleHead, arwCaption}, 1, -1, 1, 0xFF000000);
  canvas.Stroke()->SetColor(colors[4]);
  DrawArrow(canvas, 380, 700, 480, 610, 10, "open", {arwStartHead, arwEndHead, arwCaption}, 1, 1, 0xFF000000);

  // Row 4, right: bezier curves through marked points, open stroked and closed filled.
  const std::vector<TPointF> pts = {{560, 700}, {600, 500}, {650, 640}, {700, 480}, {760, 690}};
  canvas.Stroke()->SetColor(colors[1]);
  canvas.Stroke()->SetThickness(2);
  DrawBezierPolygon(canvas, pts, true, false, false, 1, 1);
  canvas.Fill()->SetColor(0xFF000000);
  // Dots of radius 3 mark the given points, so one can see that the curve passes through them.
  for (TPointF p : pts) canvas.FillEllipse(TRectF(p.X - 3, p.Y - 3, p.X + 3, p.Y + 3));
  const std::vector<TPointF> loop = {{800, 500}, {880, 470}, {960, 520}, {930, 620}, {850, 600}};
  // Half transparent, with an opaque outline of the same green.
  canvas.Fill()->SetColor(0x802CA02C);
  canvas.Stroke()->SetColor(0xFF2CA02C);
  DrawBezierPolygon(canvas, loop, true, true, true, 1, 1);
  canvas.Fill()->SetColor(0xFF000000);
  for (TPointF p : loop) canvas.FillEllipse(TRectF(p.X - 3, p.Y - 3, p.X + 3, p.Y + 3));

  // Right column, rows 3: gradients, smooth and stepped, in four directions.
  const TGradientDirection dirs[] = {gdTopToBottom, gdLeftToRight, gdTopLeftToBottomRight, gdBottomLeftToTopRight};
  // Four cells in two columns, each with a smooth gradient above a stepped one in the same
  // direction. The fourth cell starts at (912, 302).
  for (int k = 0; k < 4; ++k) {
    const float x = 830 + float(k % 2) * 82, y = 240 + float(k / 2) * 62;
    DirectionGradient(canvas, TRectF(x, y, x + 75, y + 26), {0xFFFFFF00, 0xFF1F77B4}, dirs[k], 1, 1);
    DirectionGradient(canvas, TRectF(x, y + 28, x + 75, y + 54), {0xFFFFFF00, 0xFFD62728, 0xFF1F77B4}, dirs[k], 8, 1);
  }
  // Starts fully transparent, so the alpha channel is blended along with the colour.
  LineGradient(canvas, TRectF(830, 370, 990, 400), {0x00FFFFFF, 0xFF9467BD}, 1, gorHorizontal, 1);
  LineGradient(canvas, TRectF(830, 405, 990, 420), {0xFF17BECF, 0xFFFFFFFF}, 16, gorHorizontal, 1);

  // Bottom strip: the eleven colour lists.
  for (int s = csDefault; s <= csAntique; ++s)
    for (size_t i = 0; i < 10; ++i) {
      canvas.Fill()->SetColor(ColorListOfScheme(static_cast<TQVColorScheme>(s))[i]);
      // Rows are 4.2 pixels apart and 4 high, which leaves a thin gap between lists. The eleventh
      // starts at 754 and still ends inside the image.
      const float x = 560 + float(i) * 14, y = 712 + float(s - 1) * 4.2f;
      h.FillRect(TRectF(x, y, x + 13, y + 4));
    }

  const std::string dir = QV_TEST_OUTPUT_DIR;
  // Creates missing parent directories too and accepts one that already exists.
  std::filesystem::create_directories(dir);
  const std::string file = dir + "/outside-painters.png";
  c->SaveToPng(file);
  // Only the presence of the file is tested; how the picture looks is left to the viewer.
  EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
