// Guide and path series: guide lines across the plot, their hit widths and hover cursors through the panel;
// fitted path boxes with and without the aspect ratio, fitting again only when needed, click tests; forms.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ChartsTestSupport.h"
#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/ui.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;
using qvtest::MakeSeries;
using qvtest::SeriesPlot;

// ---- guides

TEST(TQVGuideChart, GuidesSpanThePlotWhateverTheZoom) {
  // The expected positions below fit axes of 0 to 10 on a 100 x 100 plot: a value X lands at x =
  // 10 X and a value Y at y = 100 - 10 Y.
  TComponent form(nullptr);
  auto* chart = MakeSeries<TQVGuideChart>(form);
  chart->SetOptions(chart->GetOptions() - coValueLabels);
  chart->GetValues()->Add(5, 3, "", 0, {loHorizontal});
  chart->GetValues()->Add(2, 0, "", 0, {loVertical});
  chart->GetValues()->Add(7, 8, "", 0, {loHorizontal, loVertical});
  chart->GetValues()->Add(1, 1, "", 0, {});  // no lines at all
  // The zoom to X 4..6 leaves out the points at 1, 2 and 7. The index window must still hold all
  // four values, because a horizontal guide crosses the plot even when its own point is outside
  // the zoom.
  chart->GetHorizontalAxis()->SetZoomMinimum(4);
  chart->GetHorizontalAxis()->SetZoomMaximum(6);
  EXPECT_EQ(chart->GetFirstIndex(), 0);
  EXPECT_EQ(chart->GetLastIndex(), 3);
  // The full range has to be back before drawing, or the pixel positions expected below would not
  // hold.
  chart->GetHorizontalAxis()->Unzoom();
  TRecordingCanvas canvas(100, 100);
  chart->Draw(canvas, SeriesPlot);
  // Lines are compared in drawing order. Y 3 gives a full-width line at y = 70 and X 2 a
  // full-height line at x = 20. The third guide gives two lines, the horizontal one at y = 20
  // first and then the vertical one at x = 70. The guide with an empty orientation adds nothing.
  std::vector<std::vector<TPointF>> lines;
  for (const TRecordedOp* op : canvas.OpsNamed("DrawLine")) lines.push_back(op->Points);
  const std::vector<std::vector<TPointF>> want = {
      {{0, 70}, {100, 70}}, {{20, 0}, {20, 100}}, {{0, 20}, {100, 20}}, {{70, 0}, {70, 100}}};
  EXPECT_EQ(lines, want);
  for (const TRecordedOp* op : canvas.OpsNamed("DrawLine")) {
    EXPECT_EQ(op->Dash, sdaDashDot);
    EXPECT_EQ(op->Thickness, 1);
  }
}

// A rectangle whose corners coincide stands for a click, a wider one for a selection band. Clicks
// 1 to 3 pixels off a line still hit, those 5 or 6 pixels off miss, and the distance to the
// value's point along the line plays no part.
TEST(TQVGuideChart, HitWidthsInPixels) {
  struct TCase {
    const char* Name;
    TLineOrientations Orientation;
    TRectF Rect;
    bool Hit;
  } cases[] = {
      {"on a horizontal line far from its point", {loHorizontal}, {95, 50, 95, 50}, true},
      {"3 pixels above it", {loHorizontal}, {30, 47, 30, 47}, true},
      {"5 pixels above it", {loHorizontal}, {30, 45, 30, 45}, false},
      {"a band across it", {loHorizontal}, {10, 40, 12, 60}, true},
      {"on a vertical line", {loVertical}, {52, 5, 52, 5}, true},
      {"beside it", {loVertical}, {56, 5, 56, 5}, false},
      {"on a cross-hair's vertical line", {loHorizontal, loVertical}, {50, 95, 50, 95}, true},
      {"on its horizontal line", {loHorizontal, loVertical}, {5, 51, 5, 51}, true},
      {"off both", {loHorizontal, loVertical}, {20, 20, 20, 20}, false},
      {"a guide without lines", {}, {50, 50, 50, 50}, false},
  };
  // Each round builds its own form and series, so exactly one guide can answer the hit test.
  for (const TCase& c : cases) {
    TComponent form(nullptr);
    auto* chart = MakeSeries<TQVGuideChart>(form);
    chart->GetValues()->Add(5, 5, "", 0, c.Orientation);  // lines through (50, 50)
    EXPECT_EQ(chart->IsSelectable(c.Rect), c.Hit) << c.Name;
  }
  // The value's own test in axis units widens a click by 0.1.
  TComponent form(nullptr);
  auto* chart = MakeSeries<TQVGuideChart>(form);
  const TQVGuideChartValue* v = chart->GetValues()->Add(3, 5, "", 0, {loHorizontal});
  // The guide is horizontal at Y 5, so the X of the rectangle does not matter although the point
  // is at X 3. The band over Y 4..6 contains 5. The band that starts at 5.2 stays clear of the
  // line, and would do so even if it were widened by 0.1.
  EXPECT_TRUE(v->Selectable(TRectF(1, 5, 1, 5), csaSelect));
  EXPECT_TRUE(v->Selectable(TRectF(1, 4, 2, 6), csaSelect));
  EXPECT_FALSE(v->Selectable(TRectF(1, 5.2f, 2, 6), csaSelect));
}

TEST(TQVGuideChart, HoveringAGuideShowsTheCursorForTheWayItRuns) {
  TComponent form(nullptr);
  auto* panel = new TQVCustomChartPanel(&form);
  panel->SetBounds(0, 0, 400, 300);
  auto* chart = new TQVGuideChart(&form);
  chart->SetPanel(panel);
  chart->GetValues()->Add(2, 2, "h", 0, {loHorizontal});
  chart->GetValues()->Add(8, 6, "v", 0, {loVertical});
  chart->GetValues()->Add(5, 9, "x", 0, {loHorizontal, loVertical});
  TOffscreenHost host(panel);
  host.Repaint();
  host.ProcessFrame();
  panel->SetUserActions(panel->GetUserActions() + uaSelect);
  struct TCase {
    const char* Name;
    double X, Y;
    TCursor Cursor;
  } cases[] = {
      // The bottom axis spans the vertical guides (X 5..8, padded): the horizontal ones have no X of their own.
      {"horizontal", 6.5, 2, crVSplit},   {"vertical", 8, 4, crHSplit},   {"cross-hair", 5, 9, crCross},
      {"cross-hair line", 7, 9, crCross}, {"nothing", 6.5, 4, crDefault},
  };
  for (const TCase& c : cases) {
    OffscreenCursorService().Reset();
    const float x = panel->GetBottomAxis()->AxisToPixel(c.X), y = panel->GetLeftAxis()->AxisToPixel(c.Y);
    host.MouseMove(x, y, {ssCtrl});
    EXPECT_EQ(OffscreenCursorService().GetCursor(), c.Cursor) << c.Name;
  }
  host.SetRoot(static_cast<TControl*>(nullptr));
}

// A guide pads the range only along its own coordinate and only where it lies outside the other series'
// data: a mean line inside the data leaves their range alone; guides beyond the data, or alone, keep a tenth
// of the range between them and the plot's frame.
TEST(TQVGuideChart, GuidesPadOnlyTheirOwnCoordinateOutsideTheData) {
  struct Case {
    const char* Name;
    double GuideX, GuideY;
    TLineOrientations Orientation;
    bool WithData;
    double Left[2], Bottom[2];  // the ranges of the left and bottom axes
  };
  const Case cases[] = {
      {"a mean line inside the data", 5, 0.002, {loHorizontal}, true, {0.001, 0.003}, {2, 8}},
      {"a line above the data", 5, 0.005, {loHorizontal}, true, {0.001, 0.005 + 0.0004}, {2, 8}},
      {"a vertical line right of the data", 10, 0.002, {loVertical}, true, {0.001, 0.003}, {2, 10.8}},
      {"two guides alone", 0, 0, {}, false, {9, 21}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TComponent form(nullptr);
    auto* panel = new TQVChartPanel(&form);
    if (c.WithData) {
      auto* line = new TQVLineChart(&form);
      line->SetPanel(panel);
      line->GetValues()->Add(2, 0.001);
      line->GetValues()->Add(8, 0.003);
    }
    auto* guide = new TQVGuideChart(&form);
    guide->SetPanel(panel);
    if (c.WithData) {
      guide->GetValues()->Add(c.GuideX, c.GuideY, "", 0, c.Orientation);
    } else {
      guide->GetValues()->Add(0, 10, "", 0, {loHorizontal});
      guide->GetValues()->Add(0, 20, "", 0, {loHorizontal});
    }
    panel->GetLeftAxis()->UpdateAxisValues();
    EXPECT_NEAR(panel->GetLeftAxis()->GetMinimum(), c.Left[0], 1E-12);
    EXPECT_NEAR(panel->GetLeftAxis()->GetMaximum(), c.Left[1], 1E-12);
    if (c.WithData) {
      panel->GetBottomAxis()->UpdateAxisValues();
      EXPECT_NEAR(panel->GetBottomAxis()->GetMinimum(), c.Bottom[0], 1E-12);
      EXPECT_NEAR(panel->GetBottomAxis()->GetMaximum(), c.Bottom[1], 1E-12);
    }
  }
}

TEST(TQVGuideChart, FormsRoundTrip) {
  TForm form;
  auto* chart = new TQVGuideChart(&form);
  chart->SetName("Guides1");
  chart->GetValues()->Add(1, 2, "g", 0, {loVertical});
  chart->GetPen()->SetThickness(3);
  const std::string text = WriteForm(form);
  const std::unique_ptr<TForm> back = ReadForm(text);
  // Writing the form that was read must give the same text, which also covers properties not
  // checked one by one below.
  EXPECT_EQ(WriteForm(*back), text);
  auto* read = dynamic_cast<TQVGuideChart*>(back->FindComponent("Guides1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetValues()->GetItem(0)->GetOrientation(), TLineOrientations{loVertical});
  EXPECT_EQ(read->GetPen()->GetThickness(), 3);
  // The dash style was not set in this test, so the series' own default must survive the trip
  // beside the changed thickness.
  EXPECT_EQ(read->GetPen()->GetDash(), sdaDashDot);
}

// ---- paths

TEST(TQVPathChart, PathsAreFittedIntoTheirBoxes) {
  struct TCase {
    const char* Name;
    const char* Path;
    TRectF Box;  // axis units: X, Y, width, height
    bool Keep;
    TRectF Want;  // pixels
  } cases[] = {
      {"square stretched", "M0,0 L10,0 L10,10 L0,10 Z", {1, 2, 4, 2}, false, {10, 60, 50, 80}},
      {"square kept square", "M0,0 L10,0 L10,10 L0,10 Z", {1, 2, 4, 2}, true, {20, 60, 40, 80}},
      // A path without area is drawn at its own coordinates, unscaled.
      {"a line stays unscaled", "M0,0 L10,0", {1, 2, 4, 2}, false, {0, 0, 10, 0}},
  };
  for (const TCase& c : cases) {
    TComponent form(nullptr);
    auto* chart = MakeSeries<TQVPathChart>(form);
    if (c.Keep) chart->SetPathOptions({poPreserveAspectRatio});
    chart->GetValues()->Add(TRectF(c.Box.Left, c.Box.Top, c.Box.Left + c.Box.Right, c.Box.Top + c.Box.Bottom), c.Path);
    TRecordingCanvas canvas(100, 100);
    chart->Draw(canvas, SeriesPlot);
    ASSERT_EQ(canvas.CountOf("DrawPath"), 1) << c.Name;
    EXPECT_TRUE(EqualsRect(canvas.OpsNamed("DrawPath")[0]->Rect, c.Want, 0.01f)) << c.Name;
  }
}

TEST(TQVPathChart, AddTakesThePathsBoundsAndPathsAreFittedAgainOnlyWhenNeeded) {
  TComponent form(nullptr);
  auto* chart = MakeSeries<TQVPathChart>(form);
  // Without a rectangle the value takes its place and size from the path: x runs from 231 to 469,
  // a width of 238, and y from 75 to 301, a height of 226.
  TQVPathChartValue* star = chart->GetValues()->Add(
      "M350,75 L379,161 L469,161 L397,215 L423,301 L350,250 L277,301 L303,215 L231,161 L321,161 Z", "Star");
  EXPECT_EQ(star->GetX(), 231);
  EXPECT_EQ(star->GetY(), 75);
  EXPECT_EQ(star->GetWidth(), 238);
  EXPECT_EQ(star->GetHeight(), 226);
  // The last command has no coordinates. The failed Add must leave no half-made value behind, so
  // the count stays at 1.
  EXPECT_THROW(chart->GetValues()->Add("M1,1 L"), Exception);
  EXPECT_EQ(chart->GetValues()->Count(), 1);

  chart->GetValues()->Clear();
  // Two values are needed to show that the update flag belongs to the single value: resizing b
  // must not make a be fitted again.
  TQVPathChartValue* a = chart->GetValues()->Add(TRectF(1, 1, 3, 3), "M0,0 L1,0 L1,1 Z");
  TQVPathChartValue* b = chart->GetValues()->Add(TRectF(5, 5, 7, 7), "M0,0 L1,0 L1,1 Z");
  TRecordingCanvas canvas(100, 100);
  chart->Draw(canvas, SeriesPlot);
  EXPECT_FALSE(a->GetNeedPathUpdate());
  EXPECT_FALSE(b->GetNeedPathUpdate());
  b->SetWidth(3);
  EXPECT_FALSE(a->GetNeedPathUpdate());
  EXPECT_TRUE(b->GetNeedPathUpdate());
  // The flag stays set through several edits; the next Draw fits the path once and clears it.
  b->GetData()->SetPathString("M0,0 L2,0 L2,2 Z");
  EXPECT_TRUE(b->GetNeedPathUpdate());
  chart->Draw(canvas, SeriesPlot);
  EXPECT_FALSE(b->GetNeedPathUpdate());
  // A new plot rectangle fits every path again; so does a legend glyph afterwards.
  const TRectF before = a->GetCurrent()->GetBounds();
  // At half the plot size a moves from x 10..30, y 70..90 to x 5..15, y 35..45. The bounds were
  // copied before this call, as the new fit changes the current path.
  chart->Draw(canvas, TRectF(0, 0, 50, 50));
  EXPECT_FALSE(EqualsRect(a->GetCurrent()->GetBounds(), before));
  const TRectF fitted = a->GetCurrent()->GetBounds();
  chart->DrawGlyph(canvas, a, TRectF(0, 0, 8, 8));
  EXPECT_TRUE(EqualsRect(a->GetCurrent()->GetBounds(), fitted));  // the glyph does not take the chart's fit
}

// A path without area (a straight line) is drawn at its own coordinates, neither moved nor stretched.
TEST(TQVPathChart, APathWithoutAreaStaysUnscaled) {
  TComponent form(nullptr);
  auto* chart = MakeSeries<TQVPathChart>(form);
  for (const char* line : {"M3,2 L3,12", "M3,2 L13,2"}) {
    chart->GetValues()->Clear();
    TQVPathChartValue* v = chart->GetValues()->Add(TRectF(1, 4, 5, 8), line);
    for (bool keep : {false, true}) {
      const TQVPathData fitted = v->FittedPath(TRectF(10, 20, 50, 60), keep);
      EXPECT_TRUE(EqualsRect(fitted.GetBounds(), v->GetData()->GetBounds())) << line << " " << keep;
    }
  }
}

TEST(TQVPathChart, ClicksHitThePathWhereItIsDrawn) {
  TComponent form(nullptr);
  auto* chart = MakeSeries<TQVPathChart>(form);
  // A triangle with its right angle at the top right of the box (path y runs down): pixels (10..50, 20..60).
  chart->GetValues()->Add(TRectF(1, 4, 5, 8), "M0,0 L10,0 L10,10 Z");
  // No Draw comes before these tests, so a hit cannot depend on an earlier fit. One path unit is 4
  // pixels here: (45, 25) is (8.75, 1.25) in the path, on the inner side of the diagonal where y
  // is below x, while (15, 55) is (1.25, 8.75), on the outer side.
  EXPECT_TRUE(chart->IsSelectable(TRectF(45, 25, 45, 25)));   // inside, near the right angle
  EXPECT_FALSE(chart->IsSelectable(TRectF(15, 55, 15, 55)));  // in the box, outside the triangle
  EXPECT_FALSE(chart->IsSelectable(TRectF(12, 50, 20, 58)));  // a band in the empty corner
  EXPECT_TRUE(chart->IsSelectable(TRectF(30, 30, 60, 40)));   // a band over part of it
  // The value's own test in axis units: a band meets the box, a click tests the path's own coordinates.
  const TQVPathChartValue* v = chart->GetValues()->GetItem(0);
  // The band shares X 1..2 and Y 4..5 with the box. The click at (8, 2) hits although X 8 is
  // outside the box, because it is compared with the raw path coordinates 0..10.
  EXPECT_TRUE(v->Selectable(TRectF(0, 0, 2, 5), csaSelect));
  EXPECT_TRUE(v->Selectable(TRectF(8, 2, 8, 2), csaSelect));
  EXPECT_FALSE(v->Selectable(TRectF(2, 8, 2, 8), csaSelect));
}

TEST(TQVPathChart, FormsRoundTrip) {
  TForm form;
  auto* chart = new TQVPathChart(&form);
  chart->SetName("Paths1");
  chart->SetPathOptions({poPreserveAspectRatio});
  TQVPathChartValue* v = chart->GetValues()->Add("M0,0 L4,0 L4,2 Z", "t");
  v->SetAlignment(tdaTopRight);
  const std::string text = WriteForm(form);
  const std::unique_ptr<TForm> back = ReadForm(text);
  EXPECT_EQ(WriteForm(*back), text);
  auto* read = dynamic_cast<TQVPathChart*>(back->FindComponent("Paths1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetPathOptions(), TPathOptions{poPreserveAspectRatio});
  const TQVPathChartValue* r = read->GetValues()->GetItem(0);
  // The two stored strings are compared with each other and not with the literal, so a path that
  // is spelled differently once parsed still passes.
  EXPECT_EQ(r->GetData()->GetPathString(), v->GetData()->GetPathString());
  EXPECT_EQ(r->GetAlignment(), tdaTopRight);
  EXPECT_EQ(r->GetWidth(), 4);
}
