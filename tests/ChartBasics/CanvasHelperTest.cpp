/*
 * Pins down the small geometry functions and the canvas helper that the charts draw with. The
 * first half passes plain numbers, rectangles, points and matrices through free functions, with
 * inverted rectangles, NaN and division by zero among the inputs. The second half gives a helper a
 * recording canvas and checks which operations arrive, in which order and with which colours. The
 * expected text sizes rest on the recording canvas measuring 6 by 12 pixels per character at font
 * size 10.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "qv/ChartBasics.h"

using namespace qv;

namespace {

// Stands for a missing coordinate in the tests below; it compares unequal to everything, itself
// included.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, where rounding to even would give
// 2 and -2. Truncation drops the fraction towards zero: -1.7 becomes -1.
TEST(PixelArithmetic, RoundAndTruncTable) {
  struct TCase {
    double Value;
    float Round, Trunc;
  };
  const TCase cases[] = {
      {0.0, 0, 0},    {0.5, 1, 0},    {-0.5, -1, 0}, {1.4999, 1, 1},  {2.5, 3, 2},
      {-2.5, -3, -2}, {-1.7, -2, -1}, {1.7, 2, 1},   {99.5, 100, 99}, {-0.49, 0, 0},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(CanvasRound(c.Value), c.Round) << c.Value;
    EXPECT_EQ(CanvasTrunc(c.Value), c.Trunc) << c.Value;
  }
  // NaN and infinity pass through instead of turning into some finite pixel.
  EXPECT_TRUE(std::isnan(CanvasRound(kNaN)));
  EXPECT_TRUE(std::isnan(CanvasTrunc(kNaN)));
  EXPECT_TRUE(std::isinf(CanvasRound(std::numeric_limits<double>::infinity())));
}

// Division by zero yields 0 and not infinity. For minimum and maximum a NaN on either side loses
// against the number, so one bad value cannot spoil a running limit.
TEST(PixelArithmetic, DivMinMax) {
  EXPECT_EQ(CanvasDiv(7, 2), 3.5f);
  EXPECT_EQ(CanvasDiv(7, 0), 0.0f);
  EXPECT_EQ(CanvasDiv(-3, 4), -0.75f);
  EXPECT_EQ(CanvasMin(3, -2), -2.0f);
  EXPECT_EQ(CanvasMax(3, -2), 3.0f);
  EXPECT_EQ(CanvasMax(kNaN, 0), 0.0f);
  EXPECT_EQ(CanvasMin(5, kNaN), 5.0f);
}

// A rectangle may have its left edge beyond its right one, and its width is then negative. Only
// FixRect puts the edges in order; the others carry the direction along.
TEST(Geometry, RectanglesKeepTheirEdgesUntilFixed) {
  const TRectF r = CanvasRect(10, 40, 5, 20);
  EXPECT_EQ(r, TRectF(10, 40, 5, 20));
  EXPECT_EQ(QVRect(1.25, 2, 3, 4), TRectF(1.25f, 2, 3, 4));
  EXPECT_EQ(QVRectWidth(r), -5.0f);
  EXPECT_EQ(QVRectHeight(r), -20.0f);
  EXPECT_EQ(FixRect(r), TRectF(5, 20, 10, 40));
  // The centre is the mean of opposite edges, (10 + 5) / 2 = 7.5, so it is the same for an
  // inverted rectangle.
  EXPECT_EQ(CanvasCenterPoint(r), TPointF(7.5f, 30));
  EXPECT_EQ(OffsetQVRect(r, 1, -1), TRectF(11, 39, 6, 19));
  // A negative amount shrinks: Y runs from 11 to 19 while X grows to 8..22.
  EXPECT_EQ(QVInflateRect(TRectF(10, 10, 20, 20), 2, -1), TRectF(8, 11, 22, 19));
}

// The amounts are totals split over both sides: 20 more in width moves 10 to 0 and 30 to 40.
TEST(Geometry, ScaleRectGrowsAboutTheCentreInTheRectanglesOwnDirection) {
  EXPECT_EQ(ScaleRect(TRectF(10, 10, 30, 20), 20, 10), TRectF(0, 5, 40, 25));
  // Shrinking the height of 10 by 10 leaves a flat rectangle at the centre line y = 15.
  EXPECT_EQ(ScaleRect(TRectF(10, 10, 30, 20), -10, -10), TRectF(15, 15, 25, 15));
  // A bar rectangle with its top below its bottom grows the same way and stays inverted.
  const TRectF inverted = ScaleRect(TRectF(10, 50, 30, 10), 20, 40);
  // Top lies below Bottom, so growing moves Top down by 20 to 70 and Bottom up by 20 to -10.
  EXPECT_EQ(inverted, TRectF(0, 70, 40, -10));
}

// The smaller of the two ratios wins. For 100 x 50 in 40 x 40 that is 0.4, giving 40 x 20 with 10
// pixels free above and below. The second case enlarges by 5 to 50 x 100.
TEST(Geometry, FitRectKeepsTheAspectAndCentres) {
  EXPECT_EQ(FitRect(TRectF(0, 0, 100, 50), TRectF(0, 0, 40, 40)), TRectF(0, 10, 40, 30));
  EXPECT_EQ(FitRect(TRectF(5, 5, 15, 25), TRectF(0, 0, 200, 100)), TRectF(75, 0, 125, 100));
  // Without area there is nothing to fit.
  EXPECT_EQ(FitRect(TRectF(3, 3, 3, 9), TRectF(0, 0, 10, 10)), TRectF(3, 3, 3, 9));
}

// Edges belong to the rectangle, so a shared edge or a line of no width counts as an overlap.
// Inverted rectangles are treated as if ordered, and a NaN coordinate is never inside.
TEST(Geometry, IntersectionAndContainmentIncludeEdges) {
  const TRectF a(0, 0, 10, 10);
  EXPECT_TRUE(QVIntersectRect(a, TRectF(5, 5, 15, 15)));
  EXPECT_TRUE(QVIntersectRect(a, TRectF(10, 0, 20, 10)));  // touching
  EXPECT_TRUE(QVIntersectRect(a, TRectF(5, -5, 5, 20)));   // a line across it
  EXPECT_TRUE(QVIntersectRect(TRectF(10, 10, 0, 0), TRectF(9, 9, 12, 12)));
  EXPECT_FALSE(QVIntersectRect(a, TRectF(11, 0, 20, 10)));
  EXPECT_TRUE(PtInQVRect({10, 0}, a));
  EXPECT_TRUE(PtInQVRect({5, 5}, TRectF(10, 10, 0, 0)));
  EXPECT_FALSE(PtInQVRect({10.01f, 5}, a));
  EXPECT_FALSE(PtInQVRect({kNaN, 5}, a));
}

// A difference of 0.00001 is taken as equal and one of 0.01 is not. Two NaN points are not equal
// to each other.
TEST(Geometry, EqualityWithinTolerance) {
  EXPECT_TRUE(PointsEqual({1, 2}, {1.00001f, 2}));
  EXPECT_FALSE(PointsEqual({1, 2}, {1.01f, 2}));
  EXPECT_FALSE(PointsEqual({kNaN, 2}, {kNaN, 2}));
  EXPECT_TRUE(EqualsRect(TRectF(0, 0, 1, 1), TRectF(0, 0, 1, 1.00001f)));
  EXPECT_FALSE(EqualsRect(TRectF(0, 0, 1, 1), TRectF(0, 0, 1, 2)));
}

// The centre is the middle of the bounds, here (5, 10), not the mean of the points. So (0, 0) goes
// to 5 - 5 * 2 = -5 and 10 - 10 * 0.5 = 5. The point with NaN does not disturb the others.
TEST(Geometry, ScalePointsAboutTheirCentre) {
  std::vector<TPointF> pts = {{0, 0}, {10, 0}, {10, 20}, {kNaN, 1}};
  ScalePoints(pts, 2, 0.5);
  EXPECT_EQ(pts[0], TPointF(-5, 5));
  EXPECT_EQ(pts[1], TPointF(15, 5));
  EXPECT_EQ(pts[2], TPointF(15, 15));
  EXPECT_TRUE(std::isnan(pts[3].X));
  std::vector<TPointF> around = {{2, 2}};
  // With a given centre the distance from it is scaled: 1 + (2 - 1) * 3 = 4.
  ScalePoints(around, 3, 3, {1, 1});
  EXPECT_EQ(around[0], TPointF(4, 4));
}

// Each point is looked up on the rectangle and on its inverted twin, so top means the smaller Y
// whatever the edge order. An ordinal outside the enumeration gives the centre.
TEST(Geometry, ConnectionPointsTable) {
  const TRectF r(10, 20, 50, 100);
  const struct {
    TConnectionPoint Point;
    TPointF Expected;
  } cases[] = {
      {cpTop, {30, 20}},     {cpTopRight, {50, 20}},    {cpRight, {50, 60}}, {cpBottomRight, {50, 100}},
      {cpBottom, {30, 100}}, {cpBottomLeft, {10, 100}}, {cpLeft, {10, 60}},  {cpTopLeft, {10, 20}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetCanvasPointOnRect(r, c.Point), c.Expected) << EnumName(c.Point);
    EXPECT_EQ(GetCanvasPointOnRect(TRectF(50, 100, 10, 20), c.Point), c.Expected) << EnumName(c.Point);
  }
  EXPECT_EQ(GetCanvasPointOnRect(r, static_cast<TConnectionPoint>(8)), TPointF(30, 60));
}

// Quarter turns swap width and height, and 450 degrees behaves as 90. At 45 degrees both sides
// become (30 + 12) / sqrt(2), about 29.7.
TEST(Geometry, RotatedTextExtentIsTheBoundingBox) {
  TRecordingCanvas canvas(200, 200);
  canvas.Font()->SetSize(10);  // "Hello": 5 x 6 = 30 wide, 12 high
  const struct {
    double Angle;
    float Width, Height;
  } cases[] = {{0, 30, 12}, {90, 12, 30}, {-90, 12, 30}, {180, 30, 12}, {450, 12, 30}};
  for (const auto& c : cases) {
    const TSizeF e = GetRotatedTextExtent(canvas, "Hello", c.Angle);
    EXPECT_EQ(e.Width, c.Width) << c.Angle;
    EXPECT_EQ(e.Height, c.Height) << c.Angle;
  }
  const TSizeF d = GetRotatedTextExtent(canvas, "Hello", 45);
  EXPECT_NEAR(d.Width, 42 / std::sqrt(2.0), 1e-4);
  EXPECT_NEAR(d.Height, 42 / std::sqrt(2.0), 1e-4);
  EXPECT_EQ(GetRotatedTextExtent(canvas, "", 30), TSizeF());
}

// The left matrix acts first: (1, 1) is scaled to (2, 3) and then moved to (12, 23). Swapped, it
// is moved to (11, 21) and then scaled to (22, 63).
TEST(Geometry, MatricesComposeFirstToLast) {
  EXPECT_EQ(RotateMatrix(90).Transform({1, 0}), TPointF(0, 1));  // clockwise on screen
  const TMatrix m = MultiplyMatrix(ScaleMatrix(2, 3), TranslateMatrix(10, 20));
  EXPECT_EQ(m.Transform({1, 1}), TPointF(12, 23));
  EXPECT_EQ(MultiplyMatrix(TranslateMatrix(10, 20), ScaleMatrix(2, 3)).Transform({1, 1}), TPointF(22, 63));
}

// ---- the canvas helper

class CanvasHelperTest : public ::testing::Test {
 protected:
  CanvasHelperTest() : Canvas(300, 200), Helper(Canvas) {
    // Fill and stroke get different colours so that a recorded colour tells which of the two was
    // used.
    Canvas.Fill()->SetColor(0xFF112233);
    Canvas.Stroke()->SetColor(0xFF445566);
    Canvas.Font()->SetSize(10);
  }
  // Declared before Helper because members are built in this order and the helper is constructed
  // from the canvas.
  TRecordingCanvas Canvas;
  TFMXCanvasHelper Helper;
};

// The filling is recorded before the outline; the other way round it would cover the inner half of
// the line. The inverted input arrives ordered.
TEST_F(CanvasHelperTest, RectanglesFillThenOutlineOrdered) {
  Helper.Rectangle(TRectF(50, 40, 10, 20), 0.5f);
  ASSERT_EQ(Canvas.Ops().size(), 2u);
  EXPECT_EQ(Canvas.Ops()[0].Op, "FillRect");
  EXPECT_EQ(Canvas.Ops()[0].Rect, TRectF(10, 20, 50, 40));
  EXPECT_EQ(Canvas.Ops()[0].Color, 0xFF112233u);
  EXPECT_EQ(Canvas.Ops()[0].Opacity, 0.5f);
  EXPECT_EQ(Canvas.Ops()[1].Op, "DrawRect");
  EXPECT_EQ(Canvas.Ops()[1].Color, 0xFF445566u);

  Canvas.Clear();
  Helper.FillRect(TRectF(0, 0, 10, 10));
  Helper.RoundRect(TRectF(0, 0, 20, 10), 4, 2);
  // FillRect records one operation, RoundRect a filling and an outline.
  ASSERT_EQ(Canvas.Ops().size(), 3u);
  EXPECT_EQ(Canvas.Ops()[1].XRadius, 4.0f);
  EXPECT_EQ(Canvas.Ops()[2].Op, "DrawRect");
  EXPECT_EQ(Canvas.Ops()[2].YRadius, 2.0f);
}

TEST_F(CanvasHelperTest, PolygonFillsAndOutlinesPolylineOnlyOutlines) {
  const TPointF pts[] = {{0, 0}, {10, 0}, {10, 10}};
  Helper.Polygon(pts);
  Helper.Polyline(pts, 0.25f);
  ASSERT_EQ(Canvas.Ops().size(), 3u);
  EXPECT_EQ(Canvas.Ops()[0].Op, "FillPolygon");
  EXPECT_EQ(Canvas.Ops()[1].Op, "DrawPolygon");
  EXPECT_EQ(Canvas.Ops()[2].Op, "DrawPolyline");
  EXPECT_EQ(Canvas.Ops()[2].Opacity, 0.25f);
}

// Three characters are 18 wide and 12 high, so the box ends at (38, 42). For several lines the
// longest counts: 6 characters give 36, two lines give 24.
TEST_F(CanvasHelperTest, TextOutPlacesTheTopLeftCorner) {
  Helper.TextOut(20, 30, "abc", 0.75f);
  ASSERT_EQ(Canvas.CountOf("FillText"), 1);
  const TRecordedOp& op = Canvas.Ops()[0];
  EXPECT_EQ(op.Text, "abc");
  EXPECT_EQ(op.TextRect, TRectF(20, 30, 38, 42));
  EXPECT_FALSE(op.WordWrap);
  EXPECT_EQ(op.Opacity, 0.75f);
  EXPECT_EQ(Helper.TextExtent("abc\nlonger"), TSizeF(36, 24));
  EXPECT_EQ(Helper.TextExtent(""), TSizeF());
}

TEST_F(CanvasHelperTest, FillTextPassesLayoutAndAngle) {
  Helper.FillText(TRectF(0, 0, 100, 40), "Title", true, 0.5f, {}, 90, txTrailing, txLeading);
  ASSERT_EQ(Canvas.CountOf("FillText"), 1);
  const TRecordedOp& op = Canvas.Ops()[0];
  EXPECT_EQ(op.Angle, 90.0f);
  EXPECT_EQ(op.HAlign, txTrailing);
  EXPECT_EQ(op.VAlign, txLeading);
  EXPECT_TRUE(op.WordWrap);
  EXPECT_EQ(op.Opacity, 0.5f);
}

// An 8 x 4 bitmap at (10, 20) ends at (18, 24). A null bitmap and one without pixels are skipped,
// so two operations remain.
TEST_F(CanvasHelperTest, BitmapsAtNaturalSizeOrStretched) {
  TBitmap bmp(8, 4);
  Helper.Draw(10, 20, &bmp, 0.5f);
  Helper.StretchDraw(TRectF(100, 100, 50, 60), &bmp);
  Helper.Draw(0, 0, nullptr);
  TBitmap empty;
  Helper.StretchDraw(TRectF(0, 0, 10, 10), &empty);
  ASSERT_EQ(Canvas.CountOf("DrawBitmap"), 2);
  EXPECT_EQ(Canvas.Ops()[0].Rect, TRectF(10, 20, 18, 24));
  EXPECT_EQ(Canvas.Ops()[0].Opacity, 0.5f);
  EXPECT_EQ(Canvas.Ops()[1].Rect, TRectF(50, 60, 100, 100));
}

// Setting copies the brush into the canvas and getting returns a copy that the caller owns. A
// later change on either side therefore leaves the other alone: the pen keeps 3 while the canvas
// goes to 5. Null leaves the current brush in place.
TEST_F(CanvasHelperTest, ResourcesAreCopiesBothWays) {
  TStrokeBrush pen(bkSolid, 0xFF00FF00);
  pen.SetThickness(3);
  pen.SetDash(sdaDot);
  Helper.SetPen(&pen);
  EXPECT_EQ(Helper.GetPenWidth(), 3.0f);
  EXPECT_EQ(Canvas.Stroke()->GetDash(), sdaDot);
  Helper.SetPenWidth(5);
  EXPECT_EQ(pen.GetThickness(), 3.0f);

  TBrush brush(bkSolid, 0xFFABCDEF);
  Helper.SetBrush(&brush);
  std::unique_ptr<TBrush> saved = Helper.GetBrush();
  std::unique_ptr<TStrokeBrush> savedPen = Helper.GetPen();
  Canvas.Fill()->SetColor(0xFF000000);
  EXPECT_EQ(saved->GetColor(), 0xFFABCDEFu);
  EXPECT_EQ(savedPen->GetThickness(), 5.0f);
  Helper.SetBrush(saved.get());
  EXPECT_EQ(Canvas.Fill()->GetColor(), 0xFFABCDEFu);
  Helper.SetBrush(nullptr);
  Helper.SetPen(nullptr);
  EXPECT_EQ(Canvas.Fill()->GetColor(), 0xFFABCDEFu);
}

// Restoring brings back the fill and the font together, and one restore too many leaves the depth
// at 0 and not below.
TEST_F(CanvasHelperTest, SaveAndRestoreState) {
  Helper.SaveState(TCanvasStateParts::SaveAllParts);
  Canvas.Fill()->SetColor(0xFFFF0000);
  Canvas.Font()->SetSize(30);
  Helper.RestoreState();
  EXPECT_EQ(Canvas.Fill()->GetColor(), 0xFF112233u);
  EXPECT_EQ(Canvas.Font()->GetSize(), 10.0f);
  Helper.RestoreState();  // unmatched: nothing happens
  EXPECT_EQ(Canvas.StateDepth(), 0);
}

}  // namespace
