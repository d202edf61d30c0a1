/*
 * Checks the arithmetic behind bars, candles, average marks and equalizer segments as plain
 * function calls, without a panel or a canvas. Most tests walk a table of inputs with results
 * worked out by hand, and stream the row's name or input into the failure message. The numbers
 * follow the drawing path: extents in axis units first, then pixel rectangles, then the lines,
 * arrows and segments derived from them. Lines are compared in order, so a change of drawing order
 * fails here too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "qv/BarCharts/BarGeometry.h"

namespace qv {
// Has external linkage because BarSeriesTest.cpp declares this function and links to this
// definition. It stays in namespace qv so that googletest finds it through the argument's type.
void PrintTo(const TRectF& R, std::ostream* Out) {
  *Out << "(" << R.Left << ", " << R.Top << ", " << R.Right << ", " << R.Bottom << ")";
}
void PrintTo(const TPointF& P, std::ostream* Out) { *Out << "(" << P.X << ", " << P.Y << ")"; }
}  // namespace qv

using namespace qv;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// ---- bar extents per orientation and group style

struct ExtentCase {
  const char* Name;
  TQVGroupStyle Style;
  TBarOrientation Orientation;
  // Cumulative is the sum already stacked below the bar and Total the sum of the whole stack. The
  // clustered row with Cumulative 99 shows that clusters ignore it.
  double V, Origin, Offset, Cumulative, Total;
  int32_t ClusterIndex, ClusterCount;
  TBarExtent Expected;
};

// Without stacking the value is measured from zero, not from the origin: origin 5, offset 1 and
// value 10 give 6..11. A stacked base is the larger of Cumulative and origin, plus the offset:
// max(30, 35) + 2 = 37, while the end stays 30 + 10 + 2 = 42. For 100 % stacks, 30 of 50 is 60 and
// 40 of 50 is 80. Clusters split the slot 1.65..2.35, so the second of two starts at 2.0, and
// index 5 of 2 is clamped to that same place.
TEST(BarGeometry, BarExtentTable) {
  // Category 2, half width 0.35, value axis range 0..100 for the percentage cases.
  const ExtentCase cases[] = {
      {"vertical none stands on origin+offset", gsNone, boVertical, 10, 5, 1, 0, 1, 0, 1, {1.65, 2.35, 6, 11}},
      {"horizontal none ignores the origin", gsNone, boHorizontal, 10, 5, 1, 0, 1, 0, 1, {1.65, 2.35, 1, 11}},
      {"vertical stacked on the predecessors", gsStacked, boVertical, 10, 0, 0, 30, 1, 0, 1, {1.65, 2.35, 30, 40}},
      {"stacked base never below the origin", gsStacked, boVertical, 10, 35, 2, 30, 1, 0, 1, {1.65, 2.35, 37, 42}},
      {"horizontal stacked", gsStacked, boHorizontal, 10, 0, 0, 30, 1, 0, 1, {1.65, 2.35, 30, 40}},
      {"stacked 100 share", gsStacked100, boVertical, 10, 0, 0, 30, 50, 0, 1, {1.65, 2.35, 60, 80}},
      {"stacked 100 zero total: no length", gsStacked100, boVertical, 0, 0, 0, 0, 0, 0, 1, {1.65, 2.35, 0, 0}},
      {"stacked 100 NaN total: no length", gsStacked100, boHorizontal, 3, 0, 0, 1, NaN, 0, 1, {1.65, 2.35, 0, 0}},
      {"clustered second of two", gsClustered, boVertical, 10, 0, 1, 99, 1, 1, 2, {2.0, 2.35, 1, 11}},
      {"clustered first of three", gsClustered, boHorizontal, 10, 2, 0, 0, 1, 0, 3, {1.65, 1.65 + 0.7 / 3, 2, 10}},
      {"clustered index clamped", gsClustered, boVertical, 10, 0, 0, 0, 1, 5, 2, {2.0, 2.35, 0, 10}},
      {"unknown style drawn as none",
       static_cast<TQVGroupStyle>(9),
       boVertical,
       10,
       5,
       0,
       0,
       1,
       0,
       1,
       {1.65, 2.35, 5, 10}},
  };
  for (const auto& c : cases) {
    TBarGroupContext g;
    g.Cumulative = c.Cumulative;
    g.Total = c.Total;
    g.AxisMinimum = 0;
    g.AxisMaximum = 100;
    g.ClusterIndex = c.ClusterIndex;
    g.ClusterCount = c.ClusterCount;
    const TBarExtent e = BarExtent(2, 0.35, c.V, c.Origin, c.Offset, c.Style, c.Orientation, g);
    EXPECT_NEAR(e.CategoryLow, c.Expected.CategoryLow, 1e-9) << c.Name;
    EXPECT_NEAR(e.CategoryHigh, c.Expected.CategoryHigh, 1e-9) << c.Name;
    EXPECT_NEAR(e.ValueBase, c.Expected.ValueBase, 1e-9) << c.Name;
    EXPECT_NEAR(e.ValueEnd, c.Expected.ValueEnd, 1e-9) << c.Name;
  }
}

// Value 10, origin 5, offset 2. Ungrouped bars end at 10 + 2 = 12 and only the vertical one starts
// at the origin, 5 + 2 = 7. Both stacked styles move the end by the origin as well, 7 + 10 = 17,
// and gsStacked100 does not turn the value into a percentage here.
TEST(BarGeometry, EQExtentShiftsGroupedBarsByTheOrigin) {
  struct {
    TQVGroupStyle Style;
    TBarOrientation Orientation;
    double Base, End;
  } cases[] = {
      {gsNone, boVertical, 7, 12},
      {gsNone, boHorizontal, 2, 12},
      {gsStacked, boVertical, 7, 17},
      {gsStacked100, boHorizontal, 7, 17},
  };
  for (const auto& c : cases) {
    const TBarExtent e = EQBarExtent(0, 0.5, 10, 5, 2, c.Style, c.Orientation);
    EXPECT_DOUBLE_EQ(e.ValueBase, c.Base);
    EXPECT_DOUBLE_EQ(e.ValueEnd, c.End);
  }
}

TEST(BarGeometry, PixelRectIsOrderedAndFollowsOrientation) {
  // The first two arguments are the category edges, the next two the base and the end. The
  // category pair becomes left and right for a vertical bar, top and bottom for a horizontal one.
  EXPECT_EQ(BarPixelRect(10, 20, 90, 40, boVertical), TRectF(10, 40, 20, 90));
  EXPECT_EQ(BarPixelRect(10, 20, 90, 40, boHorizontal), TRectF(40, 10, 90, 20));
  // Negative bars (end below base) are ordered too.
  EXPECT_EQ(BarPixelRect(20, 10, 40, 90, boVertical), TRectF(10, 40, 20, 90));
}

TEST(BarGeometry, SizeAndWindow) {
  EXPECT_EQ(ClampBarSizePct(0), 1);
  EXPECT_EQ(ClampBarSizePct(-5), 1);
  EXPECT_EQ(ClampBarSizePct(250), 100);
  EXPECT_DOUBLE_EQ(BarHalfWidth(70), 0.35);
  EXPECT_EQ(BarSizePixels(70, 50), 35);
  // The sign of the slot is kept; only its length is scaled by the percentage.
  EXPECT_EQ(BarSizePixels(70, -50), -35);

  // The window narrows only when the axis is zoomed and the values are sorted. It then runs from
  // the floor of Min to the ceiling of Max, so 2.5..4.5 gives 2..5 and bars cut by the edge are
  // kept. A NaN limit falls back to all bars. A range beside the bars gives First above Last,
  // which a loop takes as empty. 1e300 does not fit an int32_t, so the conversion has to saturate.
  struct {
    bool Zooming, Sorted;
    double Min, Max;
    int32_t Count, First, Last;
  } cases[] = {
      {false, true, 2.5, 4.5, 10, 0, 9},
      {true, false, 2.5, 4.5, 10, 0, 9},
      {true, true, 2.5, 4.5, 10, 2, 5},
      {true, true, -3, 20, 10, 0, 9},
      {true, true, -5, -2.5, 10, 0, -1},
      {true, true, NaN, 4, 10, 0, 9},
      {true, true, 1e300, 2e300, 10, std::numeric_limits<int32_t>::max(), 9},
  };
  for (const auto& c : cases) {
    // -7 is no expected result, so an output left unwritten fails the test.
    int32_t first = -7, last = -7;
    BarIndexWindow(c.Zooming, c.Sorted, c.Min, c.Max, c.Count, first, last);
    EXPECT_EQ(first, c.First) << c.Min << ".." << c.Max;
    EXPECT_EQ(last, c.Last) << c.Min << ".." << c.Max;
  }
}

// ---- sparse bars

TEST(BarGeometry, SparseGapsWidthsAndMargins) {
  const std::vector<double> preview{0, 3, 5, 6, 8, 9};
  EXPECT_DOUBLE_EQ(SmallestGap(preview.data(), 6, 1), 1);
  // Equal neighbours are skipped rather than counted as a gap of 0, which would give bars no
  // width.
  const std::vector<double> twins{4, 4, 6};
  EXPECT_DOUBLE_EQ(SmallestGap(twins.data(), 3, 1), 2);
  const std::vector<double> same{4, 4, 4};
  // Infinity means that there are several values but no gap between them, while a single value
  // answers 0. The sizing functions below give the two cases different margins.
  EXPECT_EQ(SmallestGap(same.data(), 3, 1), Inf);
  const std::vector<double> one{4};
  EXPECT_EQ(SmallestGap(one.data(), 1, 1), 0);
  const std::vector<double> holes{0, NaN, 5, 7};
  EXPECT_DOUBLE_EQ(SmallestGap(holes.data(), 4, 1), 2);
  // Interleaved numbers: every second one.
  const std::vector<double> pairs{0, 100, 3, 100, 4, 100};
  // The count is in positions, not array elements: three positions with stride 2 read 0, 3 and 4,
  // and the smallest gap is 1.
  EXPECT_DOUBLE_EQ(SmallestGap(pairs.data(), 3, 2), 1);

  // The half width is gap * 70 / 200 and the margin twice that, so gap 2 gives 0.7 and 1.4. Gaps
  // of 0 and infinity are both sized like a gap of 1, but gap 0 has no margin.
  struct {
    double Gap, Half, Margin;
  } cases[] = {
      {1, 0.35, 0.7},    // the preview: bars 0.7 wide, the axis -0.7 .. 9.7
      {2, 0.7, 1.4},     //
      {0, 0.35, 0},      // one value: the bar is BarSizePct / 100 wide, no margin
      {Inf, 0.35, 0.7},  // every value at one X (and one value): twice the half width, as for gaps
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(SparseHalfWidth(c.Gap, 70), c.Half) << c.Gap;
    EXPECT_DOUBLE_EQ(SparseMargin(c.Gap, 70), c.Margin) << c.Gap;
  }
  EXPECT_DOUBLE_EQ(SparseSlot(Inf), 1);
  EXPECT_DOUBLE_EQ(SparseSlot(2), 2);
}

// ---- bar styles

TEST(BarGeometry, StylesAndArrow) {
  // ssStar is neither of the expected answers, so the first checks show that the output is really
  // written. A false result means that the style has no plain shape, as for the gradient, the
  // arrow and an unknown ordinal.
  TQVShapeStyle shape = ssStar;
  ASSERT_TRUE(BarShapeStyle(bcsTriangleUp, shape));
  EXPECT_EQ(shape, ssRectangle);
  ASSERT_TRUE(BarShapeStyle(bcsDiamond, shape));
  EXPECT_EQ(shape, ssDiamond);
  EXPECT_FALSE(BarShapeStyle(bcsGradient, shape));
  EXPECT_FALSE(BarShapeStyle(bcsArrow, shape));
  EXPECT_FALSE(BarShapeStyle(static_cast<TBarChartStyle>(11), shape));

  // The arrow runs along the middle of the rectangle from Bottom to Top, or from Left to Right.
  // Its width is the percentage of the size across: 50 % of 20 is 10, and 70 % of 20 is 14 below.
  const TBarArrow up = BarArrowGeometry(TRectF(10, 20, 30, 80), boVertical, 50);
  EXPECT_EQ(up.Start, TPointF(20, 80));
  EXPECT_EQ(up.End, TPointF(20, 20));
  EXPECT_EQ(up.Width, 10);
  // A down candle's body comes with top and bottom exchanged: the arrow points down.
  const TBarArrow down = BarArrowGeometry(TRectF(10, 80, 30, 20), boVertical, 50);
  EXPECT_EQ(down.Start, TPointF(20, 20));
  EXPECT_EQ(down.End, TPointF(20, 80));
  const TBarArrow right = BarArrowGeometry(TRectF(10, 20, 70, 40), boHorizontal, 70);
  EXPECT_EQ(right.Start, TPointF(10, 30));
  EXPECT_EQ(right.End, TPointF(70, 30));
  EXPECT_EQ(right.Width, 14);
}

// ---- high-low-average

std::vector<std::pair<TPointF, TPointF>> Segments(const TBarLines& L) {
  // Entries of From and To at Count and beyond are not read, so the tests make no demand on them.
  std::vector<std::pair<TPointF, TPointF>> out;
  for (int32_t i = 0; i < L.Count; ++i) out.emplace_back(L.From[i], L.To[i]);
  return out;
}

using Seg = std::pair<TPointF, TPointF>;

TEST(BarGeometry, AverageMarks) {
  // A 35 px wide range at 70 % of a 50 px slot: e = 30 % of 25 = 7.5 px.
  const TRectF r(100, 0, 135, 100);
  // After the rectangle come average, high and low. Average 15 lies halfway between 20 (y 0) and
  // 10 (y 100), hence y 50, and the marks run outwards from the bar's edges: 100 - 7.5 and 135 +
  // 7.5. Average 12 lies 8 of 10 units below High, hence y 80.
  EXPECT_EQ(Segments(AverageMarkLines(r, 15, 20, 10, hlaBar, boVertical, 30, 70)),
            (std::vector<Seg>{{{92.5f, 50}, {100, 50}}, {{135, 50}, {142.5f, 50}}}));
  // AverageLinePct 0: the marks stay 2 px long.
  EXPECT_EQ(Segments(AverageMarkLines(r, 15, 20, 10, hlaBar, boVertical, 0, 70)),
            (std::vector<Seg>{{{98, 50}, {100, 50}}, {{135, 50}, {137, 50}}}));
  // The line styles cross the slot in two pieces through the middle.
  EXPECT_EQ(Segments(AverageMarkLines(r, 12, 20, 10, hlaLine, boVertical, 30, 70)),
            (std::vector<Seg>{{{92.5f, 80}, {117.5f, 80}}, {{117.5f, 80}, {142.5f, 80}}}));
  // High = Low: the mark lies on the range's line.
  EXPECT_EQ(Segments(AverageMarkLines(TRectF(100, 40, 135, 40), 5, 5, 5, hlaBar, boVertical, 30, 70))[0].first.Y, 40);
  // Horizontal: from the right (High) end; the line styles draw one short line.
  const TRectF h(0, 100, 100, 135);
  EXPECT_EQ(Segments(AverageMarkLines(h, 15, 20, 10, hlaBar, boHorizontal, 30, 70)),
            (std::vector<Seg>{{{50, 92.5f}, {50, 100}}, {{50, 135}, {50, 142.5f}}}));
  // Average 18 is 2 of 10 units left of the High end: x 80. The short line reaches 7.5 px to
  // either side of the middle 117.5, so it spans 110..125.
  EXPECT_EQ(Segments(AverageMarkLines(h, 18, 20, 10, hlaCappedLine, boHorizontal, 30, 70)),
            (std::vector<Seg>{{{80, 110}, {80, 125}}}));
  EXPECT_EQ(AverageMarkLines(r, 15, 20, 10, static_cast<THighLowAverageStyle>(3), boVertical, 30, 70).Count, 0);
}

TEST(BarGeometry, HighLowLines) {
  const TRectF r(10, 20, 30, 80);
  EXPECT_EQ(Segments(HighLowLines(r, hlaLine, boVertical)), (std::vector<Seg>{{{20, 20}, {20, 80}}}));
  EXPECT_EQ(Segments(HighLowLines(r, hlaCappedLine, boVertical)),
            (std::vector<Seg>{{{10, 20}, {30, 20}}, {{20, 20}, {20, 80}}, {{10, 80}, {30, 80}}}));
  // The cap at the High end comes first, which is the right one here and the top one in the
  // vertical case; then the stick and the Low cap.
  EXPECT_EQ(Segments(HighLowLines(r, hlaCappedLine, boHorizontal)),
            (std::vector<Seg>{{{30, 20}, {30, 80}}, {{10, 50}, {30, 50}}, {{10, 20}, {10, 80}}}));
  // hlaBar has no lines of its own unless the range has no length, the case checked next.
  EXPECT_EQ(HighLowLines(r, hlaBar, boVertical).Count, 0);
  // High = Low: the range of no length is a line across the slot, in every style.
  const TRectF flat(10, 50, 30, 50);
  for (THighLowAverageStyle style : {hlaLine, hlaCappedLine, hlaBar})
    EXPECT_EQ(Segments(HighLowLines(flat, style, boVertical)), (std::vector<Seg>{{{10, 50}, {30, 50}}})) << style;
  EXPECT_EQ(Segments(HighLowLines(TRectF(40, 10, 40, 30), hlaLine, boHorizontal)),
            (std::vector<Seg>{{{40, 10}, {40, 30}}}));
}

// ---- candles

TEST(BarGeometry, CandleBodiesAndWicks) {
  // High 20 at y 0, Low 10 at y 100: 10 px per unit.
  const TRectF r(0, 0, 20, 100);
  // A price p lies at y = (20 - p) * 10, so 12 is at 80 and 16 at 40. Wicks start at the High and
  // Low ends and stop at the nearer edge of the body, whichever of Open and Close that is. The
  // capped style puts each cap before its wick.
  struct {
    const char* Name;
    double Open, Close;
    TCandleStickStyle Style;
    bool HasBody;
    // Top holds the pixel of Close and Bottom that of Open, so a falling candle has Top below
    // Bottom on screen. BarArrowGeometry relies on this to point from Open to Close; sorting the
    // edges would lose the direction.
    TRectF Body;
    std::vector<Seg> Lines;
  } cases[] = {
      {"up body", 12, 16, cssBody, true, {0, 40, 20, 80}, {}},
      {"down body is exchanged", 16, 12, cssBody, true, {0, 80, 20, 40}, {}},
      // A doji: the body of no height is a line across the slot.
      {"equal is a line across", 12, 12, cssBody, false, {}, {{{0, 80}, {20, 80}}}},
      {"doji candle", 12, 12, cssCandle, false, {}, {{{10, 0}, {10, 80}}, {{10, 100}, {10, 80}}, {{0, 80}, {20, 80}}}},
      {"up candle", 12, 16, cssCandle, true, {0, 40, 20, 80}, {{{10, 0}, {10, 40}}, {{10, 100}, {10, 80}}}},
      {"down candle wicks from the ordered body",
       16,
       12,
       cssCandleAverage,
       true,
       {0, 80, 20, 40},
       {{{10, 0}, {10, 40}}, {{10, 100}, {10, 80}}}},
      {"capped candle",
       12,
       16,
       cssCappedCandle,
       true,
       {0, 40, 20, 80},
       {{{0, 0}, {20, 0}}, {{10, 0}, {10, 40}}, {{0, 100}, {20, 100}}, {{10, 100}, {10, 80}}}},
      {"ticks up: left at Close",
       10,
       14,
       cssTicks,
       false,
       {},
       {{{10, 0}, {10, 100}}, {{0, 60}, {10, 60}}, {{10, 100}, {20, 100}}}},
      {"ticks down: left at Open",
       14,
       10,
       cssTicksAverage,
       false,
       {},
       {{{10, 0}, {10, 100}}, {{0, 60}, {10, 60}}, {{10, 100}, {20, 100}}}},
      {"styles above 7 draw nothing", 12, 16, static_cast<TCandleStickStyle>(8), false, {}, {}},
  };
  for (const auto& c : cases) {
    const TCandleGeometry g = CandleGeometry(r, c.Open, c.Close, 20, 10, c.Style, boVertical);
    EXPECT_EQ(g.HasBody, c.HasBody) << c.Name;
    // A row without a body leaves Body as {}, and the rectangle returned is not compared.
    if (c.HasBody) {
      EXPECT_EQ(g.Body, c.Body) << c.Name;
    }
    EXPECT_EQ(Segments(g.Lines), c.Lines) << c.Name;
  }
}

TEST(BarGeometry, HorizontalCandlesMirror) {
  // High 20 at x 100, Low 10 at x 0.
  const TRectF r(0, 0, 100, 20);
  // Here a price p lies at x = (p - 10) * 10. Left is at Open and Right at Close, so the falling
  // body further down runs from 60 back to 20.
  const TCandleGeometry up = CandleGeometry(r, 12, 16, 20, 10, cssCappedCandle, boHorizontal);
  EXPECT_EQ(up.Body, TRectF(20, 0, 60, 20));
  EXPECT_EQ(Segments(up.Lines),
            (std::vector<Seg>{{{100, 0}, {100, 20}}, {{100, 10}, {60, 10}}, {{0, 0}, {0, 20}}, {{0, 10}, {20, 10}}}));
  EXPECT_EQ(CandleGeometry(r, 16, 12, 20, 10, cssBody, boHorizontal).Body, TRectF(60, 0, 20, 20));
  EXPECT_EQ(Segments(CandleGeometry(r, 10, 14, 20, 10, cssTicks, boHorizontal).Lines),
            (std::vector<Seg>{{{0, 10}, {100, 10}}, {{40, 0}, {40, 10}}, {{0, 10}, {0, 20}}}));
  // High = Low: everything on the high end, the body a line across the slot.
  const TCandleGeometry flat = CandleGeometry(r, 5, 5, 5, 5, cssBody, boHorizontal);
  EXPECT_FALSE(flat.HasBody);
  EXPECT_EQ(Segments(flat.Lines), (std::vector<Seg>{{{100, 0}, {100, 20}}}));
}

// ---- equalizer

std::vector<double> Starts(const std::vector<TEQSegment>& S) {
  std::vector<double> out;
  for (const auto& s : S) out.push_back(s.Start);
  return out;
}

// A scale of 0..100 in 20 parts has steps of 5, and spacing 10 leaves 4.5 of each painted. The
// segment containing the value is lit as well: 37 reaches number 7, counted from 0, so eight are
// painted and the last spans 35..39.5. Exactly 40 already lights the segment starting at 40, and
// 500 stops at the last one, 95..99.5.
TEST(BarGeometry, EQSegmentCounts) {
  struct {
    const char* Name;
    double Value;
    TEQChartStyle Style;
    bool Partial;
    int32_t Spacing;
    size_t Count;
    double FirstStart, LastStart, LastEnd;
  } cases[] = {
      {"37 paints eight", 37, eqsSegments, false, 10, 8, 0, 35, 39.5},
      {"37 partial ends at the value", 37, eqsSegments, true, 10, 8, 0, 35, 37},
      {"top segment only", 37, eqsTopSegment, false, 10, 1, 35, 35, 39.5},
      {"40 paints nine", 40, eqsSegments, false, 10, 9, 0, 40, 44.5},
      {"spacing 0 segments touch", 37, eqsSegments, false, 0, 8, 0, 35, 40},
      {"full scale stops at twenty", 500, eqsSegments, false, 10, 20, 0, 95, 99.5},
      {"zero lights the first", 0, eqsSegments, false, 10, 1, 0, 0, 4.5},
  };
  for (const auto& c : cases) {
    const auto s = EQSegments(c.Value, 0, 100, 20, c.Spacing, c.Style, c.Partial);
    // Must be an ASSERT: front() and back() below are undefined on an empty vector.
    ASSERT_EQ(s.size(), c.Count) << c.Name;
    EXPECT_DOUBLE_EQ(s.front().Start, c.FirstStart) << c.Name;
    EXPECT_DOUBLE_EQ(s.back().Start, c.LastStart) << c.Name;
    EXPECT_DOUBLE_EQ(s.back().End, c.LastEnd) << c.Name;
  }
  EXPECT_EQ(Starts(EQSegments(12, 0, 100, 20, 10, eqsSegments, false)), (std::vector<double>{0, 5, 10}));
  // Step is the segment's number on the scale, not its position in the returned vector, which
  // holds one entry here.
  EXPECT_EQ(EQSegments(37, 0, 100, 20, 10, eqsTopSegment, false).front().Step, 7);
  // Nothing to paint: solid style, spacing above 100, empty scale, no number.
  EXPECT_TRUE(EQSegments(37, 0, 100, 20, 10, eqsSolid, false).empty());
  // Spacing above 100 would leave a segment a negative length.
  EXPECT_TRUE(EQSegments(37, 0, 100, 20, 150, eqsSegments, false).empty());
  EXPECT_TRUE(EQSegments(37, 5, 5, 20, 10, eqsSegments, false).empty());
  EXPECT_TRUE(EQSegments(NaN, 0, 100, 20, 10, eqsSegments, false).empty());
  // A segment count of 0 gives one segment rather than a division by zero.
  EXPECT_EQ(EQSegments(37, 0, 100, 0, 10, eqsSegments, false).size(), 1u);
}

TEST(BarGeometry, EQColourStepping) {
  // -255 div 20 = -12: red steps down and green up by 12 per segment.
  EXPECT_EQ(EQSegmentColor(0xFFFF0000, 0xFF00FF00, 20, 0), 0xFFFF0000u);
  // The division truncates towards zero, so red becomes 255 - 12 = 243 (F3) and green 12 (0C); ten
  // steps give 135 (87) and 120 (78). In the wrapping case 255 div 2 is 127, three steps make 381,
  // and 381 - 256 = 125 (7D).
  EXPECT_EQ(EQSegmentColor(0xFFFF0000, 0xFF00FF00, 20, 1), 0xFFF30C00u);
  EXPECT_EQ(EQSegmentColor(0xFFFF0000, 0xFF00FF00, 20, 10), 0xFF877800u);
  // Channels wrap modulo 256.
  EXPECT_EQ(EQSegmentColor(0xFF000000, 0xFFFF0000, 2, 3) & 0x00FF0000u, 0x007D0000u);
}

TEST(BarGeometry, EQTopSegmentHitRect) {
  // A 100 px plot in 20 segments: 5 px each; a bar 37 px long keeps 37 mod 5 = 2 px, grown to a segment.
  EXPECT_EQ(EQTopSegmentRect(TRectF(0, 63, 10, 100), 100, 20, false, boVertical), TRectF(0, 60, 10, 65));
  // With partial segments the 2 px remainder is kept as it is, so the rectangle ends at the bar's
  // own edge, y 63.
  EXPECT_EQ(EQTopSegmentRect(TRectF(0, 63, 10, 100), 100, 20, true, boVertical), TRectF(0, 63, 10, 65));
  // A horizontal bar grows to the right: seven whole segments end at 35, and the eighth is widened
  // from 37 to 40. In the last check 10 px over 20 segments is 0 whole pixels each, which cannot
  // serve as a divisor, so the bar comes back unchanged.
  EXPECT_EQ(EQTopSegmentRect(TRectF(0, 0, 37, 10), 100, 20, false, boHorizontal), TRectF(35, 0, 40, 10));
  // Shorter than one pixel per segment: the whole bar.
  EXPECT_EQ(EQTopSegmentRect(TRectF(0, 3, 10, 10), 10, 20, false, boVertical), TRectF(0, 3, 10, 10));
}

}  // namespace
