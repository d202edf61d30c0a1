/*
 * Draws line and area series onto a recording canvas and compares the recorded operations with
 * pixel coordinates worked out by hand. The fixture fixes the axis ranges, so a value maps to a
 * known pixel; a test then sets a style or option, draws, and reads back shapes, colours or label
 * positions. Operations pile up on the shared canvas, so it is cleared between draws that are
 * compared separately. The remaining tests need no canvas: they check defaults, design-time sample
 * values, class registration and writing a form and reading it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "qv/ChartBasics.h"
#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/rtl.h"
#include "qv/ui.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/RecordingCanvas.h"

namespace qv {
// GoogleTest finds this by argument-dependent lookup, so it has to be in the namespace of TPointF.
// It makes failed comparisons of points readable.
void PrintTo(const TPointF& P, std::ostream* Out) { *Out << "(" << P.X << ", " << P.Y << ")"; }
}  // namespace qv

using namespace qv;

namespace {

using TPolyline = std::vector<TPointF>;

// A line that joins its last point back to its first, as the scatter series does.
class TClosedLine : public TQVLineChart {
 public:
  explicit TClosedLine(TComponent* AOwner) : TQVLineChart(AOwner) { FCloseLine = true; }
};

// Fixed axis ranges, so that a 100 x 100 plot maps X 0..10 to x = 10 X and Y 0..10 to y = 100 - 10 Y.
void SetRange(TQVChartAxis* Axis, double Min, double Max) {
  // With the automatic limits off, values added later do not move the range, and the expected
  // pixels in the tests stay valid.
  Axis->SetOptions(Axis->GetOptions() - aoAutoMinimum - aoAutoMaximum);
  Axis->SetMaximum(Max);
  Axis->SetMinimum(Min);
}

// GoogleTest builds a new fixture for each test, so series and recorded operations do not carry
// over from one test to the next. Form is declared first and therefore destroyed last.
struct LineFixture : testing::Test {
  TComponent Form{nullptr};
  TRecordingCanvas Canvas{100, 100};
  const TRectF Plot{0, 0, 100, 100};

  template <class T>
  T* Make(double VMin = 0, double VMax = 10) {
    // Form owns the series, so the tests never delete the pointers they get from here.
    auto* chart = new T(&Form);
    SetRange(chart->GetHorizontalAxis(), 0, 10);
    SetRange(chart->GetVerticalAxis(), VMin, VMax);
    return chart;
  }
  // The three values used by most cases: pixels (0, 100), (20, 50), (60, 70).
  template <class T>
  T* MakeWithValues(double VMin = 0, double VMax = 10) {
    T* chart = Make<T>(VMin, VMax);
    chart->GetValues()->Add(0, 0);
    chart->GetValues()->Add(2, 5);
    chart->GetValues()->Add(6, 3);
    return chart;
  }

  // Gives one point list per recorded operation of that name, in drawing order, so a comparison
  // checks the number and order of pieces as well as their points.
  std::vector<TPolyline> Shapes(const char* Op) const {
    std::vector<TPolyline> out;
    for (const TRecordedOp* op : Canvas.OpsNamed(Op)) out.push_back(op->Points);
    return out;
  }
  std::vector<TAlphaColor> Colors(const char* Op) const {
    std::vector<TAlphaColor> out;
    for (const TRecordedOp* op : Canvas.OpsNamed(Op)) out.push_back(op->Color);
    return out;
  }
  // The centres of the value labels drawn.
  std::vector<TPointF> LabelCentres() const {
    std::vector<TPointF> out;
    for (const TRecordedOp* op : Canvas.OpsNamed("FillText")) out.push_back(op->Rect.CenterPoint());
    return out;
  }
};

// Label centres pass through the label layout: equal within rounding.
testing::AssertionResult NearPoints(const std::vector<TPointF>& Actual, const std::vector<TPointF>& Expected) {
  // Lists of different length fail at once and the loop is not entered, so the index into Expected
  // stays in range.
  bool same = Actual.size() == Expected.size();
  for (size_t i = 0; same && i < Actual.size(); ++i)
    same = std::fabs(Actual[i].X - Expected[i].X) < 1e-3f && std::fabs(Actual[i].Y - Expected[i].Y) < 1e-3f;
  if (same) return testing::AssertionSuccess();
  return testing::AssertionFailure() << testing::PrintToString(Actual) << " is not "
                                     << testing::PrintToString(Expected);
}

// The height by which a label's centre sits above its point: a value at pixel (20, 50) has its
// label centred at (20, 50 - Lift).
float Lift(const TQVCustomChart* Chart) {
  return TRecordingCanvas::MeasureFixed("W", Chart->GetFont()->GetSize()).Height;
}

}  // namespace

// A horizontal step keeps the old Y until it reaches the new X: from (0, 100) to (20, 50) it turns
// at (20, 100). A vertical step changes Y first and turns at (0, 50). Three values make two
// pieces, each starting where the one before it ended.
TEST_F(LineFixture, TheWalkJoinsThePointsInEachStraightAndStepStyle) {
  struct Case {
    TLineChartStyle Style;
    std::vector<TPolyline> Expected;
  } cases[] = {
      {lcsStraight, {{{0, 100}, {20, 50}}, {{20, 50}, {60, 70}}}},
      {lcsStepHorizontal, {{{0, 100}, {20, 100}, {20, 50}}, {{20, 50}, {60, 50}, {60, 70}}}},
      {lcsStepVertical, {{{0, 100}, {0, 50}, {20, 50}}, {{20, 50}, {20, 70}, {60, 70}}}},
  };
  auto* line = MakeWithValues<TQVLineChart>();
  for (const Case& c : cases) {
    Canvas.Clear();
    line->SetLineStyle(c.Style);
    line->Draw(Canvas, Plot);
    // The first value's piece starts and ends at its point: it draws nothing but its label.
    EXPECT_EQ(Shapes("DrawPolyline"), c.Expected) << "style " << int(c.Style);
    EXPECT_EQ(Canvas.CountOf("FillPolygon"), 0);
  }
}

TEST_F(LineFixture, TheSmoothStyleCutsTheCurveIntoOnePiecePerValue) {
  auto* line = MakeWithValues<TQVLineChart>();
  line->SetLineStyle(lcsSmooth);
  line->Draw(Canvas, Plot);
  const std::vector<TPolyline> pieces = Shapes("DrawPolyline");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].front(), TPointF(0, 100));
  EXPECT_EQ(pieces[0].back(), TPointF(20, 50));
  EXPECT_EQ(pieces[1].front(), TPointF(20, 50));
  EXPECT_EQ(pieces[1].back(), TPointF(60, 70));
  // Together the pieces are the sampled curve through the three points.
  TPolyline joined = pieces[0];
  // The point (20, 50) ends the first piece and starts the second, so it is skipped once here;
  // otherwise the joined list would hold it twice and differ from the curve.
  joined.insert(joined.end(), pieces[1].begin() + 1, pieces[1].end());
  const TPolyline points{{0, 100}, {20, 50}, {60, 70}};
  EXPECT_EQ(joined, BezierPolygonPoints(points, false, false, 1));
  // More points than the three values shows that the curve was really sampled and not drawn as two
  // straight segments.
  EXPECT_GT(joined.size(), 3u);

  // The area variant closes every piece down to the base.
  auto* area = MakeWithValues<TQVAreaChart>();
  area->SetLineStyle(lcsSmooth);
  Canvas.Clear();
  area->Draw(Canvas, Plot);
  const std::vector<TPolyline> fills = Shapes("FillPolygon");
  ASSERT_EQ(fills.size(), 2u);
  // A filled piece is the curve between two base points: the first lies below the curve's start,
  // the last below its end. The curve itself therefore runs from index 1 to size - 2, here from
  // (20, 50) to (60, 70).
  EXPECT_EQ(fills[1].front(), TPointF(20, 100));
  EXPECT_EQ(fills[1][1], TPointF(20, 50));
  EXPECT_EQ(fills[1][fills[1].size() - 2], TPointF(60, 70));
  EXPECT_EQ(fills[1].back(), TPointF(60, 100));
}

TEST_F(LineFixture, TheBezierStyleDrawsOneCurveWithThePen) {
  auto* line = MakeWithValues<TQVLineChart>();
  line->SetLineStyle(lcsBezier);
  line->Draw(Canvas, Plot);
  EXPECT_EQ(Canvas.CountOf("DrawPolyline"), 0);
  // This style is not cut into pieces per value: one path runs from the first point to the last
  // and takes the series pen's colour and thickness.
  const std::vector<TPolyline> paths = Shapes("DrawPath");
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].front(), TPointF(0, 100));
  EXPECT_EQ(paths[0].back(), TPointF(60, 70));
  EXPECT_EQ(Canvas.OpsNamed("DrawPath")[0]->Color, line->GetPen()->GetColor());
  EXPECT_EQ(Canvas.OpsNamed("DrawPath")[0]->Thickness, 2);
}

TEST_F(LineFixture, AZoomedBezierLinePutsEachLabelOnItsOwnPoint) {
  auto* line = Make<TQVLineChart>();
  line->SetLineStyle(lcsBezier);
  for (int i = 0; i < 10; ++i) line->GetValues()->Add(i, i % 3 + 1, "v" + std::to_string(i));
  struct Case {
    double ZoomMin, ZoomMax;
    // The window reaches one value beyond the zoom on either side: 2.5 to 4.5 holds the values 3
    // and 4, and the indexes run from 2 to 5. Between 3.2 and 3.8 there is no value at all, and
    // the window is just the two neighbours, 3 and 4.
    int First, Last;  // the index window; the curve also takes a neighbour when it holds fewer than three
  } cases[] = {{2.5, 4.5, 2, 5}, {3.2, 3.8, 3, 4}};
  TQVChartAxis* h = line->GetHorizontalAxis();
  for (const Case& c : cases) {
    h->SetZoomMaximum(c.ZoomMax);
    h->SetZoomMinimum(c.ZoomMin);
    ASSERT_EQ(line->GetFirstIndex(), c.First);
    ASSERT_EQ(line->GetLastIndex(), c.Last);
    Canvas.Clear();
    line->Draw(Canvas, Plot);
    std::vector<TPointF> expected;
    std::vector<std::string> texts;
    for (int i = c.First; i <= c.Last; ++i) {
      const TQVChartValue* v = line->GetValues()->GetItem(i);
      // The expected place comes from the zoomed axis and may lie outside the plot: with a zoom of
      // 2.5 to 4.5 the value at X 2 lands at x = -25, and its label is still expected.
      expected.emplace_back(h->AxisToPixel(v->GetValue(0), Plot),
                            line->GetVerticalAxis()->AxisToPixel(v->GetValue(1), Plot) - Lift(line));
      texts.push_back("v" + std::to_string(i));
    }
    EXPECT_TRUE(NearPoints(LabelCentres(), expected)) << c.ZoomMin;
    std::vector<std::string> drawn;
    for (const TRecordedOp* op : Canvas.OpsNamed("FillText")) drawn.push_back(op->Text);
    // Positions and texts are both compared in order. If the extra neighbour taken for the curve
    // shifted the index, a label would show the right text at the wrong point, or the reverse.
    EXPECT_EQ(drawn, texts);
    // The next case has to start from the full range again, because the same series and axis are
    // used.
    h->Unzoom();
  }
}

TEST_F(LineFixture, AnAreaFillsDownToTheVisibleOriginOrElseToThePlotBottom) {
  struct Case {
    const char* Name;
    double VMin, VMax;
    bool OriginOption;
    std::vector<TPolyline> Expected;
  } cases[] = {
      // Y 0..10: the origin sits on the window's edge, so it is not shown; the base is the plot bottom.
      {"bottom", 0, 10, true, {{{0, 100}, {0, 80}, {40, 40}, {40, 100}}, {{40, 100}, {40, 40}, {100, 60}, {100, 100}}}},
      // Y -10..10: y = 50 - 5 Y and the zero line at 50; the negative value fills up to it.
      {"origin", -10, 10, true, {{{0, 50}, {0, 40}, {40, 70}, {40, 50}}, {{40, 50}, {40, 70}, {100, 45}, {100, 50}}}},
      // The same without adgOrigin: the grid shows no origin, so the base is the plot bottom again.
      {"no origin",
       -10,
       10,
       false,
       {{{0, 100}, {0, 40}, {40, 70}, {40, 100}}, {{40, 100}, {40, 70}, {100, 45}, {100, 100}}}},
  };
  for (const Case& c : cases) {
    // Each case gets a new series, as the ranges and the grid option belong to its axes and would
    // otherwise carry over.
    auto* area = Make<TQVAreaChart>(c.VMin, c.VMax);
    TQVAxisGrid* grid = area->GetVerticalAxis()->GetGrid();
    if (!c.OriginOption) grid->SetDrawOptions(grid->GetDrawOptions() - adgOrigin);
    // Three values give two polygons, each listed as base, previous point, own point, base. In the
    // range 0..10 the values 2, 6 and 4 lie at y 80, 40 and 60; in -10..10 the values 2, -4 and 1
    // lie at 40, 70 and 45.
    if (c.VMin < 0) {
      area->GetValues()->Add(0, 2);
      area->GetValues()->Add(4, -4);
      area->GetValues()->Add(10, 1);
    } else {
      area->GetValues()->Add(0, 2);
      area->GetValues()->Add(4, 6);
      area->GetValues()->Add(10, 4);
    }
    Canvas.Clear();
    area->Draw(Canvas, Plot);
    EXPECT_EQ(Shapes("FillPolygon"), c.Expected) << c.Name;
    EXPECT_EQ(Shapes("DrawPolygon"), c.Expected) << c.Name;  // the polygon carries the outline
    EXPECT_EQ(Canvas.CountOf("DrawPolyline"), 0) << c.Name;
  }
}

TEST_F(LineFixture, PiecesTakeTheValueColourTheSelectionColourOrTheSeriesColour) {
  const TAlphaColor c0 = 0xFF102030, c1 = 0xFF405060, c2 = 0xFF708090;
  const TAlphaColor selection = 0xFFD3D3D3, penColor = 0xFF0000AA, brushColor = 0xFF00AA00;
  struct Case {
    bool ValueColors;
    // There is one entry per piece, not per value: the first value has no piece, so c0 never shows
    // up and the list starts with value 1. Selection wins over c1 even with value colours on. A
    // zero stands for the series colour and is replaced before the comparison, by the pen's colour
    // for a line and the brush's for an area.
    std::vector<TAlphaColor> Pieces;  // value 1 is selected
  } cases[] = {{true, {selection, c2}}, {false, {selection, 0}}};
  for (const Case& c : cases) {
    auto* line = Make<TQVLineChart>();
    auto* area = Make<TQVAreaChart>();
    for (TQVCustomLineChart* chart : {static_cast<TQVCustomLineChart*>(line), static_cast<TQVCustomLineChart*>(area)}) {
      chart->GetValues()->Add(0, 0, "", c0);
      chart->GetValues()->Add(2, 5, "", c1)->SetSelected(true);
      chart->GetValues()->Add(6, 3, "", c2);
      chart->SetOptions(c.ValueColors ? chart->GetOptions() + coValueColors : chart->GetOptions() - coValueColors);
      chart->GetPen()->SetColor(penColor);
    }
    area->GetBrush()->SetColor(brushColor);
    std::vector<TAlphaColor> expected = c.Pieces;

    Canvas.Clear();
    line->Draw(Canvas, Plot);
    if (expected[1] == 0) expected[1] = penColor;
    EXPECT_EQ(Colors("DrawPolyline"), expected) << "line, value colours " << c.ValueColors;

    Canvas.Clear();
    area->Draw(Canvas, Plot);
    // The list is taken afresh from the case, since the check of the line may have put the pen
    // colour into it.
    expected = c.Pieces;
    if (expected[1] == 0) expected[1] = brushColor;
    EXPECT_EQ(Colors("FillPolygon"), expected) << "area, value colours " << c.ValueColors;
    // The outline keeps the series pen for both pieces: neither the selection nor the value
    // colours reach it.
    EXPECT_EQ(Colors("DrawPolygon"), (std::vector<TAlphaColor>{penColor, penColor}));

    // The smooth pieces follow the same rule.
    line->SetLineStyle(lcsSmooth);
    Canvas.Clear();
    line->Draw(Canvas, Plot);
    expected = c.Pieces;
    if (expected[1] == 0) expected[1] = penColor;
    EXPECT_EQ(Colors("DrawPolyline"), expected) << "smooth line, value colours " << c.ValueColors;
  }
}

TEST_F(LineFixture, HiddenOrTransparentValuesLeaveAGapAndScaleAndOpacityApply) {
  auto* line = MakeWithValues<TQVLineChart>();
  line->GetValues()->Add(8, 3);  // pixel (80, 70)
  // Value 1 is hidden and value 2 fully transparent, so neither of their pieces is drawn. Value 2
  // still counts as a point, though, and the piece of value 3 starts at it.
  line->GetValues()->GetItem(1)->SetVisible(false);
  line->GetValues()->GetItem(2)->SetOpacity(0);
  line->GetValues()->GetItem(3)->SetOpacity(0.5f);
  // The piece from x = 60 to x = 80 is 20 long with its centre at 70; doubled, it is 40 long and
  // runs from 50 to 90.
  line->GetValues()->GetItem(3)->SetScale(2);
  line->SetOpacity(0.5f);
  line->Draw(Canvas, Plot);
  // Only the last piece, from the transparent value's position, doubled about its centre (70, 70).
  EXPECT_EQ(Shapes("DrawPolyline"), (std::vector<TPolyline>{{{50, 70}, {90, 70}}}));
  // The opacities of value and series multiply: 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(Canvas.OpsNamed("DrawPolyline")[0]->Opacity, 0.25f);
}

TEST_F(LineFixture, OneValueDrawsNothingAndNoElementsDrawOnlyTheFirstLabel) {
  auto* line = Make<TQVLineChart>();
  line->GetValues()->Add(2, 5, "only");
  line->Draw(Canvas, Plot);
  // A single value gives no operation whatsoever, not even its label, although it has a caption.
  EXPECT_TRUE(Canvas.Ops().empty());

  line->GetValues()->Add(6, 3, "second");
  // Without any element to draw, the second value loses its label along with its piece, while the
  // first value's label still appears. Setting bcLine below brings back both.
  line->SetLineChartElements({});
  Canvas.Clear();
  line->Draw(Canvas, Plot);
  EXPECT_EQ(Canvas.CountOf("DrawPolyline"), 0);
  EXPECT_TRUE(NearPoints(LabelCentres(), {{20, 50 - Lift(line)}}));
  EXPECT_EQ(Canvas.OpsNamed("FillText")[0]->Text, "only");

  line->SetLineChartElements({bcLine});
  Canvas.Clear();
  line->Draw(Canvas, Plot);
  EXPECT_TRUE(NearPoints(LabelCentres(), {{20, 50 - Lift(line)}, {60, 70 - Lift(line)}}));
  line->SetOptions(line->GetOptions() - coValueLabels);
  Canvas.Clear();
  line->Draw(Canvas, Plot);
  EXPECT_EQ(Canvas.CountOf("FillText"), 0);
}

TEST_F(LineFixture, TheClosingSegmentReturnsToTheFirstPoint) {
  // Closing adds a third piece for the three values, from the last point (60, 70) back to (0,
  // 100).
  auto* closed = MakeWithValues<TClosedLine>();
  closed->Draw(Canvas, Plot);
  EXPECT_EQ(Shapes("DrawPolyline"),
            (std::vector<TPolyline>{{{0, 100}, {20, 50}}, {{20, 50}, {60, 70}}, {{60, 70}, {0, 100}}}));

  closed->SetLineStyle(lcsSmooth);
  Canvas.Clear();
  closed->Draw(Canvas, Plot);
  const std::vector<TPolyline> pieces = Shapes("DrawPolyline");
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[2].front(), TPointF(60, 70));
  EXPECT_EQ(pieces[2].back(), TPointF(0, 100));

  // An open line of the same values has no closing piece.
  auto* open = MakeWithValues<TQVLineChart>();
  // Assign carries the line style over but does not turn the target into a closed line: two pieces
  // are drawn below, not three.
  open->Assign(closed);
  EXPECT_EQ(open->GetLineStyle(), lcsSmooth);
  Canvas.Clear();
  open->Draw(Canvas, Plot);
  EXPECT_EQ(Canvas.CountOf("DrawPolyline"), 2);
}

TEST_F(LineFixture, TheChartShadowIsDrawnFirstUnlessTheSeriesOptsOut) {
  auto* panel = new TQVChartPanel(&Form);
  auto* line = MakeWithValues<TQVLineChart>();
  // Without value colours the points share the pen's colour and are drawn as a single run, which
  // is why one polyline per layer is expected below.
  line->SetOptions(line->GetOptions() - coValueColors);
  line->SetPanel(panel);
  // A series on a panel uses the panel's axes, so the ranges set by Make no longer count and have
  // to be set again here.
  SetRange(panel->GetBottomAxis(), 0, 10);
  SetRange(panel->GetLeftAxis(), 0, 10);
  const TAlphaColor penColor = line->GetPen()->GetColor();
  ASSERT_TRUE(panel->GetChartShadow()->GetVisible());
  ASSERT_EQ(panel->GetChartShadow()->GetSize(), 2);

  line->Draw(Canvas, Plot);
  // The same walk in the shadow's pen, moved by its size (2) plus its pen width (1) less 1; values of one
  // colour make one run, so each layer is one polyline.
  EXPECT_EQ(Shapes("DrawPolyline"),
            (std::vector<TPolyline>{{{2, 102}, {22, 52}, {62, 72}}, {{0, 100}, {20, 50}, {60, 70}}}));
  // The order matters: the black shadow is recorded first, so that the series paints over it.
  EXPECT_EQ(Colors("DrawPolyline"), (std::vector<TAlphaColor>{0xFF000000, penColor}));
  EXPECT_EQ(Canvas.OpsNamed("DrawPolyline")[0]->Thickness, 1);
  EXPECT_EQ(Canvas.OpsNamed("DrawPolyline")[1]->Thickness, 2);

  line->SetOptions(line->GetOptions() + coNoShadow);
  Canvas.Clear();
  line->Draw(Canvas, Plot);
  EXPECT_EQ(Colors("DrawPolyline"), (std::vector<TAlphaColor>{penColor}));

  line->SetOptions(line->GetOptions() - coNoShadow);
  // The shadow can be turned off in two places: coNoShadow does it for one series, this for the
  // panel. The option is removed first, so that this switch alone is tested.
  panel->GetChartShadow()->SetVisible(false);
  Canvas.Clear();
  line->Draw(Canvas, Plot);
  EXPECT_EQ(Canvas.CountOf("DrawPolyline"), 1);

  // An area's shadow is filled with the shadow's brush.
  panel->GetChartShadow()->SetVisible(true);
  auto* area = MakeWithValues<TQVAreaChart>();
  area->SetPanel(panel);
  Canvas.Clear();
  area->Draw(Canvas, Plot);
  const std::vector<TAlphaColor> fills = Colors("FillPolygon");
  // Two shadow pieces come first, then the two of the area itself.
  ASSERT_EQ(fills.size(), 4u);
  EXPECT_EQ(fills[0], 0xFF000000);
  // The first value has Y 0 and lies on the base, so its base corner and its own point coincide:
  // both are (0, 100), moved by 2 to (2, 102).
  EXPECT_EQ(Shapes("FillPolygon")[0], (TPolyline{{2, 102}, {2, 102}, {22, 52}, {22, 102}}));
}

TEST_F(LineFixture, NumbersThatAreNoNumbersDrawNothingForTheirPieces) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (TLineChartStyle style : {lcsStraight, lcsStepHorizontal, lcsStepVertical, lcsSmooth, lcsBezier}) {
    auto* line = MakeWithValues<TQVLineChart>();
    // The NaN value has a caption, so a missing label can only be due to its Y. The first three
    // values have no caption and add no text, which leaves "last" as the one label expected in
    // every style.
    line->GetValues()->Add(8, nan, "none");
    line->GetValues()->Add(9, 1, "last");  // pixel (90, 90)
    line->SetLineStyle(style);
    Canvas.Clear();
    EXPECT_NO_THROW(line->Draw(Canvas, Plot)) << int(style);
    // A NaN that got through the axis mapping would show up here as a point that is not finite,
    // whatever operation recorded it.
    for (const TRecordedOp& op : Canvas.Ops())
      for (TPointF p : op.Points) EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y)) << int(style);
    std::vector<std::string> labels;
    for (const TRecordedOp* op : Canvas.OpsNamed("FillText")) labels.push_back(op->Text);
    EXPECT_EQ(labels, (std::vector<std::string>{"last"})) << int(style);
  }
  // The smooth curve skips the point: the next value's piece runs from the point before it.
  auto* smooth = MakeWithValues<TQVLineChart>();
  smooth->GetValues()->Add(8, nan);
  smooth->GetValues()->Add(9, 1);
  smooth->SetLineStyle(lcsSmooth);
  Canvas.Clear();
  smooth->Draw(Canvas, Plot);
  const std::vector<TPolyline> pieces = Shapes("DrawPolyline");
  // Five values with one left out give four points and so three pieces; the last one bridges the
  // gap from (60, 70) to (90, 90).
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[2].front(), TPointF(60, 70));
  EXPECT_EQ(pieces[2].back(), TPointF(90, 90));
}

TEST(TQVLineChart, PreviewValuesAtDesignTime) {
  TComponent designer(nullptr);
  // The series below are created under an owner that is already designing and come up with Preview
  // on and five sample values. The series without an owner further down has neither.
  designer.SetDesigning(true);
  struct Sample {
    const char* Caption;
    double X, Y;
  } samples[] = {{"Research", 5, 13},
                 {"Purchases", 15, 75},
                 {"Manufacturing", 100, 200},
                 {"Marketing", 300, 100},
                 {"Development", 400, 500}};
  for (TQVCustomLineChart* chart : {static_cast<TQVCustomLineChart*>(new TQVLineChart(&designer)),
                                    static_cast<TQVCustomLineChart*>(new TQVAreaChart(&designer))}) {
    EXPECT_TRUE(chart->GetPreview());
    EXPECT_FALSE(chart->IsValuesStored());
    // The samples are listed by rising X, 5 to 400, so sorting keeps their order and they can be
    // compared index by index.
    EXPECT_TRUE(chart->GetValues()->GetSorted());
    ASSERT_EQ(chart->GetValues()->Count(), 5);
    for (int i = 0; i < 5; ++i) {
      const TQV2DChartValue* v = chart->GetValues()->GetItem(i);
      EXPECT_EQ(v->GetCaption(), samples[i].Caption);
      EXPECT_EQ(v->GetX(), samples[i].X);
      EXPECT_EQ(v->GetY(), samples[i].Y);
    }
  }
  EXPECT_EQ(WriteForm(designer).find("\"items\""), std::string::npos);  // preview values are not written

  TQVLineChart runTime(nullptr);
  EXPECT_FALSE(runTime.GetPreview());
  EXPECT_EQ(runTime.GetValues()->Count(), 0);

  // A form that asks for preview values while it is read gets none.
  auto form = ReadForm(R"({"qvchart": 1, "components": [
      {"class": "TQVLineChart", "name": "Line1", "properties": {"Preview": true}}]})");
  auto* read = static_cast<TQVLineChart*>(form->FindComponent("Line1"));
  ASSERT_NE(read, nullptr);
  // The property itself is read back as true; just the sample values are held back, so they cannot
  // mix with values from the form.
  EXPECT_TRUE(read->GetPreview());
  EXPECT_EQ(read->GetValues()->Count(), 0);
}

TEST(TQVLineChart, NewSeriesHaveTheirOptionsPenColourAndChartTypes) {
  TQVLineChart line(nullptr);
  TQVAreaChart area(nullptr);
  // The default sets are compared as numbers, so any option added to or dropped from them is
  // noticed. The two differ in a single bit: 1939 - 1811 = 128.
  EXPECT_EQ(line.GetOptions().ToInt(), 1939u);
  EXPECT_EQ(area.GetOptions().ToInt(), 1811u);
  EXPECT_EQ(line.GetLineChartElements(), TBasicCharts{bcLine});
  EXPECT_EQ(area.GetLineChartElements(), TBasicCharts{bcArea});
  for (TQVCustomLineChart* chart : {static_cast<TQVCustomLineChart*>(&line), static_cast<TQVCustomLineChart*>(&area)}) {
    // This option cannot be switched on: SetOptions drops it, and the set read back does not
    // contain it.
    chart->SetOptions(chart->GetOptions() + coReserved2);
    EXPECT_FALSE(chart->GetOptions().Contains(coReserved2));
    EXPECT_EQ(chart->GetPen()->GetThickness(), 2);
    EXPECT_EQ(chart->GetPen()->GetJoin(), sjRound);
    EXPECT_EQ(chart->GetPen()->GetCap(), scRound);
    EXPECT_EQ(chart->GetValues()->GetSortByDimension(), 0);
    EXPECT_TRUE(chart->GetValues()->GetSorted());
  }

  // A line's colour is its pen's; an area's is its brush's.
  EXPECT_EQ(line.GetColor(), line.GetPen()->GetColor());
  const TAlphaColor brush = line.GetBrush()->GetColor();
  line.SetColor(0xFF123456);
  EXPECT_EQ(line.GetPen()->GetColor(), 0xFF123456u);
  // Setting a line's colour goes to the pen alone and leaves the brush as it was.
  EXPECT_EQ(line.GetBrush()->GetColor(), brush);
  area.SetColor(0xFF654321);
  EXPECT_EQ(area.GetBrush()->GetColor(), 0xFF654321u);

  // The common base class reports ctLine too, but looking up the class for ctLine has to give
  // TQVLineChart.
  EXPECT_EQ(TQVCustomChart::GetChartType(TQVCustomLineChart::StaticClass()), ctLine);
  EXPECT_EQ(GetChartType(&line), ctLine);
  EXPECT_EQ(GetChartType(&area), ctArea);
  EXPECT_EQ(GetChartClass(ctLine), TQVLineChart::StaticClass());
  EXPECT_EQ(GetChartClass(ctArea), TQVAreaChart::StaticClass());
  const std::vector<TClass> registered = GetRegisteredCharts();
  // Gives the position in the registration list, or the list's size if the class is missing. The
  // last of the three checks proves that the area class is registered, and through the chain of
  // comparisons that the other two are as well.
  auto at = [&](TClass C) { return std::find(registered.begin(), registered.end(), C) - registered.begin(); };
  EXPECT_LT(at(TQVChart::StaticClass()), at(TQVLineChart::StaticClass()));
  EXPECT_LT(at(TQVLineChart::StaticClass()), at(TQVAreaChart::StaticClass()));
  EXPECT_LT(at(TQVAreaChart::StaticClass()), static_cast<std::ptrdiff_t>(registered.size()));

  // Values sorted by X as they come.
  line.GetValues()->Add(5, 1);
  line.GetValues()->Add(1, 2);
  line.GetValues()->Add(3, 3);
  // Added as 5, 1, 3 and held as 1, 3, 5: the index follows X, not the order of adding.
  EXPECT_EQ(line.GetValues()->GetItem(0)->GetX(), 1);
  EXPECT_EQ(line.GetValues()->GetItem(2)->GetX(), 5);
}

TEST(TQVLineChart, AFormWithALineSeriesReadsBackTheSame) {
  TForm form;
  auto* panel = new TQVChartPanel(&form);
  panel->SetName("Panel1");
  auto* line = new TQVLineChart(&form);
  line->SetName("Line1");
  line->SetPanel(panel);
  line->SetCaption("2024");
  line->SetLineStyle(lcsStepVertical);
  line->SetColor(0xFF1F77B4);
  line->SetOptions(line->GetOptions() - coValueColors);
  line->GetValues()->Add(1, 10, "Jan");
  line->GetValues()->Add(2, 14.5, "Feb");
  auto* area = new TQVAreaChart(&form);
  area->SetName("Area1");
  area->SetPanel(panel);
  area->GetValues()->Add(1, 3);

  const std::string first = WriteForm(form);
  // Enumerations are written by name, so the stored text does not depend on their numeric values.
  EXPECT_NE(first.find("\"LineStyle\": \"lcsStepVertical\""), std::string::npos);
  EXPECT_NE(first.find("\"X\": 2"), std::string::npos);
  EXPECT_EQ(first.find("\"Value\""), std::string::npos);  // Y says it once

  std::unique_ptr<TForm> again = ReadForm(first);
  const std::string second = WriteForm(*again);
  // Equal texts show that nothing written was lost or changed on reading; the checks below make
  // sure that the properties really hold the values and not just the text.
  EXPECT_EQ(second, first);
  auto* read = static_cast<TQVLineChart*>(again->FindComponent("Line1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetLineStyle(), lcsStepVertical);
  EXPECT_EQ(read->GetColor(), 0xFF1F77B4u);
  // The reference must lead to the panel of the form just read, not to the one in the original
  // form.
  EXPECT_EQ(read->GetPanel(), again->FindComponent("Panel1"));
  ASSERT_EQ(read->GetValues()->Count(), 2);
  EXPECT_EQ(read->GetValues()->GetItem(1)->GetY(), 14.5);
  EXPECT_EQ(read->GetValues()->GetItem(1)->GetCaption(), "Feb");
  // The axis is not set on the series here: it comes from the panel once the reference to it is
  // resolved.
  EXPECT_EQ(read->GetHorizontalAxis(), static_cast<TQVChartPanel*>(again->FindComponent("Panel1"))->GetBottomAxis());
}

// A line moved by its vertical offset (a stacked series) is hit where its points are drawn.
TEST_F(LineFixture, AnOffsetLineIsHitWhereItIsDrawn) {
  auto* line = MakeWithValues<TQVLineChart>();
  // IsSelectable is given no plot rectangle, so the series gets bounds equal to the one passed to
  // Draw; both then use the same pixels.
  line->SetBounds(0, 0, 100, 100);
  line->SetOptions(line->GetOptions() + coSelectable + coOffsetVertical);
  line->SetOffsetVertical(2);
  line->Draw(Canvas, Plot);
  bool drawn = false;  // the value (2, 5) at 5 + 2
  // The offset turns the value (2, 5) into Y 7, so its pixel is (20, 100 - 70) = (20, 30).
  for (const TPolyline& p : Shapes("DrawPolyline"))
    drawn = drawn || std::find(p.begin(), p.end(), TPointF(20, 30)) != p.end();
  EXPECT_TRUE(drawn);
  EXPECT_TRUE(line->IsSelectable(TRectF(19, 29, 21, 31)));
  // Without the offset the point would be at (20, 50). The moved line passes well above that spot,
  // so a hit there would mean that the search ignores the offset.
  EXPECT_FALSE(line->IsSelectable(TRectF(19, 49, 21, 51)));
}
