// The panel's parts, its layout pass and drawing order, partial drawing, change propagation, destruction and
// the published panel class. Layouts are checked through the recording canvas, whose fixed text metrics
// (0.6 x font size per code point, 1.2 x font size per line) make every band exact.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ChartTestSupport.h"
#include "qv/ChartBasics/HintWindow.h"
#include "qv/ChartBasics/QVObjects.h"
#include "qv/ChartPanel.h"
#include "qv/rtl.h"
#include "qv/ui.h"
#include "qv/ui/Bitmap.h"
#include "qv/ui/ClassRegistry.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/OffscreenHost.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;
using qvtest::TTestChart;

namespace qvtest {

// Values with an X (dimension 0) and a Y (dimension 1).
class TXYTestValues : public TQVChartValues {
  QV_CLASS(TXYTestValues)
 public:
  // The dimension count is fixed at construction, before any value exists, so Add({x, y}) and
  // GetValue(1) can be used from the first value on.
  TXYTestValues(TPersistent* AOwner, TClass ValueClass) : TQVChartValues(AOwner, ValueClass) { SetDimensionCount(2); }
};

QV_DEFINE_CLASS(TXYTestValues, TQVChartValues, nullptr, nullptr, QV_CHART_VALUES_CREATOR(TXYTestValues))

// A series that joins its (X, Y) values with a line in its colour and marks each with a dot; it remembers the
// rectangle it was last drawn into.
class TPolylineTestChart : public TQVCustomChart {
  QV_CLASS(TPolylineTestChart)
 public:
  // A virtual call from a base constructor cannot reach an override in this class, so the values
  // are built again here, where CreateChartValues already resolves to the one below.
  explicit TPolylineTestChart(TComponent* AOwner) : TQVCustomChart(AOwner) { RecreateChartValues(); }

  int Draws = 0;
  TRectF LastRect;

 protected:
  std::unique_ptr<TQVChartValues> CreateChartValues() override {
    return std::make_unique<TXYTestValues>(this, TQVChartValue::StaticClass());
  }

  // Points are computed in the local rectangle passed in, through whichever axes the series
  // currently uses, so the same code works inside a panel and alone. The base class draws first,
  // which puts this line and its dots on top.
  void InternalDraw(TCanvas& Canvas, const TRectF& ARect) override {
    TQVCustomChart::InternalDraw(Canvas, ARect);
    ++Draws;
    // Recorded after the base call, so Draws and LastRect describe passes in which the base
    // drawing did not raise.
    LastRect = ARect;
    std::vector<TPointF> points;
    for (int32_t i = 0; i < GetValues()->Count(); ++i) {
      const TQVChartValue* v = GetValues()->GetItem(i);
      points.push_back({GetHorizontalAxis()->AxisToPixel(v->GetValue(0), ARect),
                        GetVerticalAxis()->AxisToPixel(v->GetValue(1), ARect)});
    }
    // Pen and dot are locals handed over by address, so the drawing that uses them is done before
    // this function ends.
    TStrokeBrush pen(bkSolid, GetColor());
    pen.SetThickness(2);
    pen.SetJoin(sjRound);
    Canvas.SetStroke(&pen);
    Canvas.DrawPolyline(points);
    TBrush dot(bkSolid, GetColor());
    Canvas.SetFill(&dot);
    // Each dot is 5 pixels across and centred on its point, which leaves pixels in its middle with
    // the pure series colour; the render test at the end looks for that colour.
    for (const TPointF& p : points) Canvas.FillEllipse(TRectF(p.X - 2.5f, p.Y - 2.5f, p.X + 2.5f, p.Y + 2.5f));
  }
};

QV_DEFINE_CLASS(TPolylineTestChart, TQVCustomChart, (MakeInstance<TPolylineTestChart, TComponent>), nullptr, 0)

}  // namespace qvtest

using qvtest::TPolylineTestChart;

namespace {

// Band sizes are sums of float values such as 17.4, so edges are compared within a thousandth of a
// pixel. Context goes into the trace and names the case in a failure message.
void ExpectRect(const TRectF& Actual, const TRectF& Expected, const std::string& Context = {}) {
  SCOPED_TRACE(Context);
  EXPECT_NEAR(Actual.Left, Expected.Left, 1e-3);
  EXPECT_NEAR(Actual.Top, Expected.Top, 1e-3);
  EXPECT_NEAR(Actual.Right, Expected.Right, 1e-3);
  EXPECT_NEAR(Actual.Bottom, Expected.Bottom, 1e-3);
}

// The canvas has the panel's default size of 400 x 300, so pixel positions in the expectations can
// be read straight as panel coordinates.
struct PanelLayoutFixture : testing::Test {
  TComponent Form{nullptr};
  TQVChartPanel* Panel = new TQVChartPanel(&Form);
  TRecordingCanvas Canvas{400, 300};

  // Every side keeps the 10-pixel band of a hidden axis.
  void HideAxes() {
    for (TQVChartAxis* axis : Axes()) axis->SetVisible(false);
  }
  // The order left, top, right, bottom matters: the axis band test pairs this list by index with
  // its own list of titles.
  std::vector<TQVChartAxis*> Axes() const {
    return {Panel->GetLeftAxis(), Panel->GetTopAxis(), Panel->GetRightAxis(), Panel->GetBottomAxis()};
  }
  void Paint() {
    // Earlier operations are dropped first, so after Paint the canvas holds exactly one pass.
    Canvas.Clear();
    Panel->Draw(Canvas, Panel->LocalRect());
  }
  // Values are added while the series is still on its own, so the panel sees one complete series
  // join instead of a change for each point.
  TPolylineTestChart* NewSeries(const std::string& Name, std::initializer_list<std::pair<double, double>> Points) {
    auto* chart = new TPolylineTestChart(&Form);
    chart->SetName(Name);
    for (const auto& [x, y] : Points) chart->GetValues()->Add({x, y});
    chart->SetPanel(Panel);
    return chart;
  }
  // The rectangle each part was last drawn into, by the part's own OnDraw.
  std::map<std::string, TRectF> Drawn;
  // The handlers run after a part has been drawn, so a missing key means that the part was
  // skipped. Entries stay in the map between passes, which is why tests clear it before painting
  // again.
  void RecordDrawnRects() {
    Panel->SetOnDrawBackground([this](TObject*, TCanvas&, const TRectF& R) { Drawn["Background"] = R; });
    Panel->SetOnDrawGradient([this](TObject*, TCanvas&, const TRectF& R) { Drawn["Gradient"] = R; });
    Panel->SetOnDrawHeader([this](TObject*, TCanvas&, const TRectF& R) { Drawn["Header"] = R; });
    Panel->SetOnDrawFooter([this](TObject*, TCanvas&, const TRectF& R) { Drawn["Footer"] = R; });
    Panel->SetOnDrawLegend([this](TObject*, TCanvas&, const TRectF& R) { Drawn["Legend"] = R; });
    Panel->SetOnDrawForeground([this](TObject*, TCanvas&, const TRectF& R) { Drawn["Foreground"] = R; });
    Panel->SetOnDrawChartBackground([this](TObject*, TCanvas&, const TRectF& R) { Drawn["ChartBackground"] = R; });
    Panel->SetOnDrawBottomAxis([this](TObject*, TCanvas&, const TRectF& R) { Drawn["BottomAxis"] = R; });
    Panel->SetOnDrawTopAxis([this](TObject*, TCanvas&, const TRectF& R) { Drawn["TopAxis"] = R; });
    Panel->SetOnDrawLeftAxis([this](TObject*, TCanvas&, const TRectF& R) { Drawn["LeftAxis"] = R; });
    Panel->SetOnDrawRightAxis([this](TObject*, TCanvas&, const TRectF& R) { Drawn["RightAxis"] = R; });
    Panel->SetOnDrawCharts([this](TObject*, TCanvas&, const TRectF& R) { Drawn["Charts"] = R; });
  }
};

}  // namespace

// ---- construction

TEST_F(PanelLayoutFixture, ConstructionMakesEveryPartWithItsInitialSettings) {
  TQVChartLayer* background = Panel->GetBackground();
  TQVChartLayer* chartBackground = Panel->GetChartBackground();
  TQVChartLayer* foreground = Panel->GetForeground();
  // The three layers differ at the start: the background is visible and opaque, while the chart
  // background and the foreground are hidden. Tests that need those two have to switch them on.
  EXPECT_FALSE(background->GetTransparent());
  EXPECT_TRUE(background->GetVisible());
  EXPECT_TRUE(chartBackground->GetTransparent());
  EXPECT_FALSE(chartBackground->GetVisible());
  EXPECT_TRUE(foreground->GetTransparent());
  EXPECT_FALSE(foreground->GetVisible());

  EXPECT_EQ(Panel->GetHeader()->GetText(), "Chart");
  EXPECT_TRUE(Panel->GetHeader()->GetIsHeader());
  EXPECT_EQ(Panel->GetHeader()->GetFontFill()->GetColor(), TAlphaColors::Blue);
  EXPECT_EQ(Panel->GetFooter()->GetText(), "Footer");
  EXPECT_FALSE(Panel->GetFooter()->GetIsHeader());
  EXPECT_EQ(Panel->GetFooter()->GetFontFill()->GetColor(), TAlphaColors::Red);
  // The text parts hold the panel's font as their base font; through this link a later change of
  // the panel font reaches them.
  EXPECT_EQ(Panel->GetHeader()->GetFont()->GetBaseFont(), Panel->GetFont());

  ExpectRect(Panel->GetMargins()->GetRect(), TRectF(3, 4, 3, 4));
  ExpectRect(DefaultMarginsRect(), TRectF(3, 4, 3, 4));
  // Margins equal to the default rectangle are not written to a form file.
  EXPECT_FALSE(Panel->IsMarginsStored());
  EXPECT_EQ(Panel->GetLegend()->GetOwnerPanel(), Panel);
  EXPECT_EQ(Panel->GetLegend()->GetFont()->GetBaseFont(), Panel->GetFont());
  EXPECT_EQ(Panel->GetChartShadow()->GetSize(), 2);
  EXPECT_TRUE(Panel->GetGradient()->GetVisible());
  EXPECT_EQ(Panel->GetGradient()->GetStartColor(), 0xFFFFFF00u);
  EXPECT_EQ(Panel->GetGradient()->GetEndColor(), 0xFFFFFFFFu);
}

TEST(TQVChartPanel, TheMouseOverlaysExistOnlyAtRunTime) {
  TComponent form(nullptr);
  auto* panel = new TQVChartPanel(&form);
  TQVHintWindow* hint = panel->GetHintWindow();
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->GetParent(), panel);
  EXPECT_EQ(hint->GetOwner(), panel);
  EXPECT_FALSE(hint->GetVisible());
  EXPECT_FALSE(hint->GetStored());
  EXPECT_EQ(hint->GetCorner(), hcBottomRight);
  EXPECT_EQ(hint->GetInterval(), 0);

  // The table treats the three overlays alike as shapes and keeps the line type apart, since the
  // selection rectangle has none.
  struct {
    TShape* Shape;
    int LineType;  // -1 for the rectangle
  } overlays[] = {
      {panel->GetSelectionRectangle(), -1}, {panel->GetMouseHorizLine(), ltTop}, {panel->GetMouseVertLine(), ltLeft}};
  for (const auto& o : overlays) {
    ASSERT_NE(o.Shape, nullptr);
    EXPECT_EQ(o.Shape->GetParent(), panel);
    EXPECT_EQ(o.Shape->GetFill()->GetKind(), bkNone);
    EXPECT_EQ(o.Shape->GetStroke()->GetDash(), sdaDot);
    // An overlay that took part in hit testing would lie under the pointer and take the mouse from
    // the panel.
    EXPECT_FALSE(o.Shape->GetHitTest());
    EXPECT_FALSE(o.Shape->GetStored());
    EXPECT_TRUE(o.Shape->GetLocked());
    EXPECT_FALSE(o.Shape->GetVisible());
    // The cast to TLine is valid for the two lines only, so the entry marked -1 must skip it.
    if (o.LineType >= 0) {
      EXPECT_EQ(static_cast<TLine*>(o.Shape)->GetLineType(), o.LineType);
    }
  }
  // The series' host leaves the mouse to the panel.
  EXPECT_FALSE(panel->GetChartLayout()->GetHitTest());

  TComponent designer(nullptr);
  designer.SetDesigning(true);
  auto* designed = new TQVChartPanel(&designer);
  EXPECT_EQ(designed->GetHintWindow(), nullptr);
  EXPECT_EQ(designed->GetSelectionRectangle(), nullptr);
  EXPECT_EQ(designed->GetMouseHorizLine(), nullptr);
  EXPECT_EQ(designed->GetMouseVertLine(), nullptr);
  // The host for the series is made in both modes, unlike the hint window and the overlays.
  EXPECT_NE(designed->GetChartLayout(), nullptr);
}

TEST(TQVChartPanel, ModifyRectByMarginsInPixelsAndInPercent) {
  // In percent, for a 205 x 110 rectangle: 10% of 205 is 20.5 and becomes 21, 5% of 110 is 5.5 and
  // becomes 6, 20% of 205 is 41 and leaves 164, and 25% of 110 is 27.5, becomes 28 and leaves 82.
  TQVObjectQVRect margins(TRectF(10, 5, 20, 25));
  ExpectRect(ModifyRectByMargins(TRectF(0, 0, 200, 100), &margins, true), TRectF(10, 5, 180, 75));
  // Percent of the width (left, right) and height (top, bottom), rounded half away from zero.
  ExpectRect(ModifyRectByMargins(TRectF(0, 0, 205, 110), &margins, false), TRectF(21, 6, 164, 82));
  // Null margins mean no margins: the rectangle comes back unchanged.
  ExpectRect(ModifyRectByMargins(TRectF(1, 2, 3, 4), nullptr, true), TRectF(1, 2, 3, 4));
}

// ---- layout

TEST_F(PanelLayoutFixture, MarginsHeaderAndFooterFrameThePlotRectangle) {
  HideAxes();
  RecordDrawnRects();
  // A plot edge is margin, plus band, plus the 10 pixels of the hidden axis. With the defaults the
  // left edge is 3 + 10 = 13, the top 4 + 36 + 10 = 50, the right 400 - 3 - 10 = 387 and the
  // bottom 300 - 4 - 36 - 10 = 250. Without the header the top falls to 4 + 10 = 14.
  struct {
    const char* Name;
    TRectF Margins;
    bool Header, Footer;
    float HeaderHeight;
    TChartPanelAreas Areas;
    TRectF Plot;
  } cases[] = {
      {"defaults", {3, 4, 3, 4}, true, true, 36, AllChartPanelAreas, {13, 50, 387, 250}},
      {"wide margins", {10, 20, 30, 40}, true, true, 36, AllChartPanelAreas, {20, 66, 360, 214}},
      {"no header", {3, 4, 3, 4}, false, true, 36, AllChartPanelAreas, {13, 14, 387, 250}},
      {"no footer", {3, 4, 3, 4}, true, false, 36, AllChartPanelAreas, {13, 50, 387, 286}},
      {"taller header", {3, 4, 3, 4}, true, true, 50, AllChartPanelAreas, {13, 64, 387, 250}},
      // A visible header or footer keeps its band when its area is not drawn.
      {"header and footer areas off",
       {3, 4, 3, 4},
       true,
       true,
       36,
       AllChartPanelAreas - TChartPanelAreas{cpaHeader, cpaFooter},
       {13, 50, 387, 250}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The panel is reused from case to case, so the old rectangles are cleared and every setting
    // in the table is applied again, including those at their defaults.
    Drawn.clear();
    Panel->GetMargins()->SetRect(c.Margins);
    Panel->GetHeader()->SetVisible(c.Header);
    Panel->GetHeader()->SetHeight(c.HeaderHeight);
    Panel->GetFooter()->SetVisible(c.Footer);
    Panel->SetDrawAreas(c.Areas);
    Paint();
    ExpectRect(Panel->GetChartRect(), c.Plot, "plot");
    ExpectRect(Drawn.at("Charts"), c.Plot, "charts");
    // Background and gradient fill the whole area inside the margins, under the header and footer
    // as well.
    const TRectF outer(c.Margins.Left, c.Margins.Top, 400 - c.Margins.Right, 300 - c.Margins.Bottom);
    ExpectRect(Drawn.at("Background"), outer, "background");
    ExpectRect(Drawn.at("Gradient"), outer, "gradient");
    // Drawing needs both the part's own visibility and its area flag, whereas the band in the
    // layout depends on visibility alone.
    EXPECT_EQ(Drawn.count("Header"), c.Header && c.Areas.Contains(cpaHeader) ? 1u : 0u);
    EXPECT_EQ(Drawn.count("Footer"), c.Footer && c.Areas.Contains(cpaFooter) ? 1u : 0u);
    if (Drawn.count("Header") != 0u)
      ExpectRect(Drawn["Header"], TRectF(outer.Left, outer.Top, outer.Right, outer.Top + c.HeaderHeight), "header");
    if (Drawn.count("Footer") != 0u)
      ExpectRect(Drawn["Footer"], TRectF(outer.Left, outer.Bottom - 36, outer.Right, outer.Bottom), "footer");
    EXPECT_EQ(Panel->IsMarginsStored(), c.Margins.Left != 3 || c.Margins.Top != 4);
  }
}

TEST_F(PanelLayoutFixture, ARectSmallerThanTheMarginsDrawsNothing) {
  int draws = 0, drawings = 0;
  Panel->SetOnDrawing([&](TObject*, TCanvas&, const TRectF&, bool&) { ++drawings; });
  Panel->SetOnDraw([&](TObject*, TCanvas&, const TRectF&) { ++draws; });
  // The margins use up the full width of 6 pixels, so nothing is left to lay out. The panel's own
  // pair of events still fires once, although no part draws.
  Panel->SetWidth(6);  // margins 3 + 3
  Paint();
  EXPECT_TRUE(Canvas.Ops().empty());
  EXPECT_EQ(drawings, 1);
  EXPECT_EQ(draws, 1);
  // A rectangle without area is not even offered to the parts, unless OnDrawing insists.
  Panel->Draw(Canvas, TRectF(0, 0, 0, 300));
  EXPECT_EQ(draws, 1);
  // DoDraw arrives as false for an empty rectangle, and a handler can turn it on. OnDraw then
  // runs, but the canvas still receives no operation.
  Panel->SetOnDrawing([](TObject*, TCanvas&, const TRectF&, bool& DoDraw) { DoDraw = true; });
  Panel->Draw(Canvas, TRectF(0, 0, 0, 300));
  EXPECT_EQ(draws, 2);
  EXPECT_TRUE(Canvas.Ops().empty());
}

TEST_F(PanelLayoutFixture, TheLegendTakesItsSideUnlessItIsAnOverlay) {
  HideAxes();
  RecordDrawnRects();
  // Two lines of five characters: a text column of 36 pixels, a box 71 x 48 with the margins around it on
  // the left and right, 401 x 33 (one row of seven columns) on the top and bottom.
  Panel->SetOnGetLegendStrings([](TObject*, TStrings* Lines) {
    Lines->Add("North");
    Lines->Add("South");
  });
  // This is what margins, header and footer leave: 4 + 36 = 40 at the top and 300 - 4 - 36 = 260
  // at the bottom.
  const TRectF area(3, 40, 397, 260);
  // The legend's size comes off its side before the axis band. On the left the plot starts at 3 +
  // 71 + 10 = 84, on the right it ends at 397 - 71 - 10 = 316, at the bottom at 260 - 33 - 10 =
  // 217, and on top it starts at 40 + 33 + 10 = 83. An overlay takes nothing, so the plot is as
  // wide as without a legend.
  struct {
    TQVLegendAlignment Align;
    bool Overlay;
    TRectF Plot;
  } cases[] = {
      {laLeft, false, {84, 50, 387, 250}}, {laRight, false, {13, 50, 316, 250}}, {laBottom, false, {13, 50, 387, 217}},
      {laTop, false, {13, 83, 387, 250}},  {laRight, true, {13, 50, 387, 250}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(EnumName(c.Align)) + (c.Overlay ? " overlay" : ""));
    Panel->GetLegend()->SetAlign(c.Align);
    Panel->GetLegend()->SetOverlay(c.Overlay);
    Drawn.clear();
    Paint();
    EXPECT_EQ(Panel->GetLegend()->GetLines()->Count(), 2);
    ExpectRect(Panel->GetChartRect(), c.Plot, "plot");
    // The legend places itself inside the area left after header and footer.
    ASSERT_EQ(Drawn.count("Legend"), 1u);
    // The event reports the whole area offered to the legend, not the smaller box it places in
    // there, so the expectation is the same for each alignment.
    ExpectRect(Drawn["Legend"], area, "legend area");
  }
  // Without lines the legend neither takes room nor draws.
  Panel->SetOnGetLegendStrings(nullptr);
  // The last case left the overlay on, and an overlay takes no room anyway; it is switched off so
  // that the full plot below is due to the missing lines.
  Panel->GetLegend()->SetOverlay(false);
  // The lines collected earlier are still held by the legend, so the flag is set to have them
  // gathered again without the handler.
  Panel->GetLegend()->SetNeedsUpdate(true);
  Drawn.clear();
  Paint();
  ExpectRect(Panel->GetChartRect(), TRectF(13, 50, 387, 250));
  EXPECT_EQ(Drawn.count("Legend"), 0u);
}

TEST_F(PanelLayoutFixture, EachAxisTakesItsBandAndDrawsToTheOuterEdgeOfItsSide) {
  RecordDrawnRects();
  // Titles only: a title across the axis is its text height (14.4) plus the title margin (3) wide, and a
  // bottom title keeps the margin on both sides.
  const char* titles[] = {"Units", "Top", "Right", "Year"};
  std::vector<TQVChartAxis*> axes = Axes();  // left, top, right, bottom
  for (size_t i = 0; i < axes.size(); ++i) {
    // With titles as the only option, labels and ticks add nothing to the band, and its width
    // follows from the title text alone.
    axes[i]->SetOptions(TAxisOptions{aoTitle});
    axes[i]->GetTitle()->SetText(titles[i]);
  }
  Paint();
  // The base font is 12 high, which gives a line of 1.2 x 12 = 14.4 pixels. Adding the 3 pixel
  // margin once gives 17.4, and twice, for the bottom axis, 20.4.
  const TRectF plot(3 + 17.4f, 40 + 17.4f, 397 - 17.4f, 260 - 20.4f);
  ExpectRect(Panel->GetChartRect(), plot, "plot");
  // An axis gets the plot rectangle stretched to the outer edge of its own side, not just the
  // band. The bottom axis starts at the top of the plot and ends at 260.
  ExpectRect(Drawn.at("BottomAxis"), TRectF(plot.Left, plot.Top, plot.Right, 260), "bottom");
  ExpectRect(Drawn.at("TopAxis"), TRectF(plot.Left, 40, plot.Right, plot.Bottom), "top");
  ExpectRect(Drawn.at("LeftAxis"), TRectF(3, plot.Top, plot.Right, plot.Bottom), "left");
  ExpectRect(Drawn.at("RightAxis"), TRectF(plot.Left, plot.Top, 397, plot.Bottom), "right");
  ExpectRect(Drawn.at("Charts"), plot, "charts");

  // A hidden axis, and a visible one moved into the plot, keep the 10-pixel band.
  Panel->GetLeftAxis()->SetVisible(false);
  Panel->GetBottomAxis()->SetInwardPosition(50);
  Drawn.clear();
  Paint();
  // The left edge returns to 3 + 10 = 13 and the bottom to 260 - 10 = 250, while the top and right
  // edges keep their title bands.
  ExpectRect(Panel->GetChartRect(), TRectF(13, plot.Top, plot.Right, 250), "hidden and inward");
  EXPECT_EQ(Drawn.count("LeftAxis"), 0u);
  // Moving an axis inwards changes where it is drawn, not whether: it still draws, unlike the
  // hidden one.
  EXPECT_EQ(Drawn.count("BottomAxis"), 1u);
  // An axis whose area is off is measured as usual but not drawn.
  Panel->GetLeftAxis()->SetVisible(true);
  Drawn.clear();
  // The areas are passed for this one call and the panel's own setting stays as it is. The left
  // edge must be back at 20.4 although the axis is not drawn.
  Panel->Draw(Canvas, Panel->LocalRect(), AllChartPanelAreas - TChartPanelAreas{cpaLeftAxis});
  EXPECT_NEAR(Panel->GetChartRect().Left, plot.Left, 1e-3);
  EXPECT_EQ(Drawn.count("LeftAxis"), 0u);
}

TEST_F(PanelLayoutFixture, AHiddenAxisIsStillBroughtUpToDate) {
  HideAxes();
  NewSeries("S1", {{1, 5}, {2, 15}, {3, 10}});
  TQVChartAxis* left = Panel->GetLeftAxis();
  // Joining the panel marked the axis as out of date; without this the check after the paint would
  // prove nothing.
  ASSERT_TRUE(left->GetNeedAxisUpdate());
  Paint();
  EXPECT_FALSE(left->GetNeedAxisUpdate());
  // The Y values run from 5 to 15 and the axis may round outwards, so the range has to cover them
  // but need not match them.
  EXPECT_LE(left->GetMinimum(), 5);
  EXPECT_GE(left->GetMaximum(), 15);
}

// ---- drawing order, events and partial drawing

TEST_F(PanelLayoutFixture, PartsAreDrawnInOrderEachBetweenItsEventsAndAVetoSkipsOnlyThatPart) {
  // Both layers are hidden by default and would leave no trace in the log, so they are shown to
  // get all twelve parts into it.
  Panel->GetChartBackground()->SetVisible(true);
  Panel->GetForeground()->SetVisible(true);
  Panel->SetOnGetLegendStrings([](TObject*, TStrings* Lines) { Lines->Add("Line"); });
  TPolylineTestChart* series = NewSeries("S1", {{1, 1}, {2, 3}});
  // The handler for the lines was set without a change to the legend itself; the flag makes the
  // next paint ask for them.
  Panel->GetLegend()->SetNeedsUpdate(true);

  std::vector<std::string> log;
  std::string veto;
  // Builds a handler that logs the part and refuses it when it is the one named in veto. The log
  // and veto are captured by reference, so changing veto later affects handlers already installed;
  // Name is copied because the argument is a temporary.
  const auto before = [&](const std::string& Name) {
    return [&log, &veto, Name](TObject*, TCanvas&, const TRectF&, bool& DoDraw) {
      log.push_back("+" + Name);
      if (Name == veto) DoDraw = false;
    };
  };
  const auto after = [&](const std::string& Name) {
    return [&log, Name](TObject*, TCanvas&, const TRectF&) { log.push_back("-" + Name); };
  };
  Panel->SetOnDrawing(before("Panel"));
  Panel->SetOnDraw(after("Panel"));
  Panel->SetOnDrawingBackground(before("Background"));
  Panel->SetOnDrawBackground(after("Background"));
  Panel->SetOnDrawingGradient(before("Gradient"));
  Panel->SetOnDrawGradient(after("Gradient"));
  Panel->SetOnDrawingHeader(before("Header"));
  Panel->SetOnDrawHeader(after("Header"));
  Panel->SetOnDrawingFooter(before("Footer"));
  Panel->SetOnDrawFooter(after("Footer"));
  Panel->SetOnDrawingChartBackground(before("ChartBackground"));
  Panel->SetOnDrawChartBackground(after("ChartBackground"));
  Panel->SetOnDrawingBottomAxis(before("BottomAxis"));
  Panel->SetOnDrawBottomAxis(after("BottomAxis"));
  Panel->SetOnDrawingTopAxis(before("TopAxis"));
  Panel->SetOnDrawTopAxis(after("TopAxis"));
  Panel->SetOnDrawingLeftAxis(before("LeftAxis"));
  Panel->SetOnDrawLeftAxis(after("LeftAxis"));
  Panel->SetOnDrawingRightAxis(before("RightAxis"));
  Panel->SetOnDrawRightAxis(after("RightAxis"));
  Panel->SetOnDrawingCharts(before("Charts"));
  Panel->SetOnDrawCharts(after("Charts"));
  series->SetOnDraw(after("S1"));
  Panel->SetOnDrawingLegend(before("Legend"));
  Panel->SetOnDrawLegend(after("Legend"));
  Panel->SetOnDrawingForeground(before("Foreground"));
  Panel->SetOnDrawForeground(after("Foreground"));

  const std::vector<std::string> parts = {"Background",      "Gradient",   "Header",  "Footer",
                                          "ChartBackground", "BottomAxis", "TopAxis", "LeftAxis",
                                          "RightAxis",       "Charts",     "Legend",  "Foreground"};
  std::vector<std::string> full = {"+Panel"};
  for (const std::string& part : parts) {
    full.push_back("+" + part);
    // The series report from inside the drawing of the charts, so their entry falls between the
    // two events of that part.
    if (part == "Charts") full.push_back("-S1");
    full.push_back("-" + part);
  }
  full.push_back("-Panel");
  Paint();
  EXPECT_EQ(log, full);

  for (const std::string& part : parts) {
    SCOPED_TRACE("veto " + part);
    veto = part;
    log.clear();
    const int seriesDraws = series->Draws;
    Paint();
    std::vector<std::string> expected;
    for (const std::string& entry : full) {
      // The refused part keeps its "+" entry, since the veto is given in that very call, and loses
      // its "-" entry. Refusing the charts also silences the series drawn within them.
      const bool vetoed = entry == "-" + part || (part == "Charts" && entry == "-S1");
      if (!vetoed) expected.push_back(entry);
    }
    EXPECT_EQ(log, expected);
    EXPECT_EQ(series->Draws, seriesDraws + (part == "Charts" ? 0 : 1));
  }
  // A veto for the panel itself stops everything: no part is asked and the closing event does not
  // come either.
  veto = "Panel";
  log.clear();
  Paint();
  EXPECT_EQ(log, std::vector<std::string>{"+Panel"});
  EXPECT_TRUE(Canvas.Ops().empty());
}

TEST_F(PanelLayoutFixture, TheShadowPairIsTheShadowsOwn) {
  // The chart shadow is drawn by the series under themselves; its pair is reachable through the panel.
  Panel->SetOnDrawingChartShadow([](TObject*, TCanvas&, const TRectF&, bool&) {});
  Panel->SetOnDrawChartShadow([](TObject*, TCanvas&, const TRectF&) {});
  // A handler set through the panel is stored in the shadow, so both ways of reading it give the
  // same one. The header shows the same for clearing: null given to the panel empties the part's
  // event.
  EXPECT_TRUE(static_cast<bool>(Panel->GetChartShadow()->GetOnDrawing()));
  EXPECT_TRUE(static_cast<bool>(Panel->GetOnDrawChartShadow()));
  Panel->SetOnDrawingHeader(nullptr);
  EXPECT_FALSE(static_cast<bool>(Panel->GetHeader()->GetOnDrawing()));
}

TEST_F(PanelLayoutFixture, SeriesArePaintedInListOrderClippedToThePlotRectangle) {
  HideAxes();
  TPolylineTestChart* a = NewSeries("A", {{0, 0}, {10, 10}});
  // The hidden series is placed between the two visible ones, so skipping it must not disturb the
  // order of the others.
  TPolylineTestChart* hidden = NewSeries("Hidden", {{0, 10}, {10, 0}});
  TPolylineTestChart* b = NewSeries("B", {{0, 5}, {10, 5}});
  a->SetColor(0xFF112233);
  b->SetColor(0xFF445566);
  hidden->SetVisible(false);
  // Without a legend the plot keeps its full width, which makes the expected rectangle the plain
  // one from 13 to 387.
  Panel->GetLegend()->SetVisible(false);
  Paint();
  const TRectF plot(13, 50, 387, 250);
  ExpectRect(Panel->GetChartRect(), plot);
  std::vector<TAlphaColor> colours;
  for (const TRecordedOp* op : Canvas.OpsNamed("DrawPolyline")) {
    colours.push_back(op->Color);
    // Clip and points are recorded in panel coordinates although a series draws in local ones:
    // local X 0 arrives as 13. Both visible series start at X = 0, the left end of the axis.
    ASSERT_TRUE(op->HasClip);
    ExpectRect(op->Clip, plot, "clip");
    // The series' own rectangle lies on the plot rectangle: (0, 0) maps to its bottom-left corner.
    EXPECT_NEAR(op->Points.front().X, plot.Left, 1e-3);
  }
  EXPECT_EQ(colours, (std::vector<TAlphaColor>{0xFF112233, 0xFF445566}));
  // A hidden series is not called at all, as opposed to being drawn and clipped away.
  EXPECT_EQ(hidden->Draws, 0);
  // Each series has the plot rectangle's size and draws over its own local rectangle.
  ExpectRect(a->LastRect, TRectF(0, 0, plot.Width(), plot.Height()));
  EXPECT_EQ(b->GetWidth(), plot.Width());
  EXPECT_EQ(b->GetHeight(), plot.Height());
  ExpectRect(Panel->GetChartLayout()->GetBoundsRect(), plot);
  // The caller gets its canvas back as it was.
  EXPECT_EQ(Canvas.StateDepth(), 0);
  EXPECT_FALSE(Canvas.HasClip());
}

TEST(TQVChartPanel, AtDesignTimeASeriesOnThePanelIsGivenThePlotRectangle) {
  TComponent designer(nullptr);
  designer.SetDesigning(true);
  auto* panel = new TQVChartPanel(&designer);
  auto* chart = new TPolylineTestChart(&designer);
  chart->GetValues()->Add({0, 0});
  chart->GetValues()->Add({1, 1});
  chart->SetPanel(panel);
  ASSERT_EQ(chart->GetParent(), panel);
  TRecordingCanvas canvas(400, 300);
  panel->Draw(canvas, panel->LocalRect());
  ExpectRect(chart->GetBoundsRect(), panel->GetChartRect());
  // The series is a child of the panel and also a member of its chart list, yet one paint must
  // draw it once, not once for each role.
  EXPECT_EQ(chart->Draws, 1);
}

TEST_F(PanelLayoutFixture, DrawWithAreasDrawsOnlyThoseAreasLaidOutAsInAFullPaint) {
  TPolylineTestChart* series = NewSeries("S1", {{1, 2}, {3, 4}, {5, 3}});
  Paint();
  const TRectF fullPlot = Panel->GetChartRect();
  const std::vector<TRecordedOp> fullOps = Canvas.Ops();
  const TRecordedOp* fullLine = Canvas.OpsNamed("DrawPolyline").front();
  // The points are copied because the pointer above refers to an operation held by the canvas,
  // which the next Clear throws away.
  const std::vector<TPointF> fullPoints = fullLine->Points;

  Canvas.Clear();
  Panel->Draw(Canvas, Panel->LocalRect(), TChartPanelAreas{cpaCharts});
  ExpectRect(Panel->GetChartRect(), fullPlot);
  // The areas given to Draw hold for that call; the panel's own setting is unchanged afterwards.
  EXPECT_EQ(Panel->GetDrawAreas(), AllChartPanelAreas);
  ASSERT_EQ(Canvas.CountOf("DrawPolyline"), 1);
  EXPECT_EQ(Canvas.OpsNamed("DrawPolyline").front()->Points, fullPoints);
  // These three operations are what a series and its clip produce, so anything else in the list
  // would come from a part that was not asked for.
  for (const TRecordedOp& op : Canvas.Ops())
    EXPECT_TRUE(op.Op == "DrawPolyline" || op.Op == "FillEllipse" || op.Op == "IntersectClipRect") << op.Op;
  EXPECT_LT(Canvas.Ops().size(), fullOps.size());

  // The areas and the canvas state come back also when a part raises.
  auto* failing = new TTestChart(&Form);
  failing->SetPanel(Panel);
  failing->ThrowInDraw = true;
  // The second series raises in the middle of the pass, at a point where the areas are replaced
  // and canvas states are still saved; both have to be undone on the way out.
  EXPECT_THROW(Panel->Draw(Canvas, Panel->LocalRect(), TChartPanelAreas{cpaCharts}), Exception);
  EXPECT_EQ(Panel->GetDrawAreas(), AllChartPanelAreas);
  EXPECT_EQ(Canvas.StateDepth(), 0);
  // One draw each came from the full paint, the partial one and the failed one: the good series
  // stands before the failing one in the list and was finished by then.
  EXPECT_EQ(series->Draws, 3);

  // Nothing but the background.
  failing->SetVisible(false);
  Canvas.Clear();
  Panel->Draw(Canvas, Panel->LocalRect(), TChartPanelAreas{cpaBackground});
  // A single fill over the area inside the margins: the header, footer, axes and series add
  // nothing, and no clip is left in the list.
  ASSERT_EQ(Canvas.Ops().size(), 1u);
  EXPECT_EQ(Canvas.Ops()[0].Op, "FillRect");
  ExpectRect(Canvas.Ops()[0].Rect, TRectF(3, 4, 397, 296));
}

// ---- change propagation

TEST_F(PanelLayoutFixture, EveryChangeOfAPartRepaintsOnceAndFiresOnChangeOnce) {
  TPolylineTestChart* Series = NewSeries("S1", {{1, 2}, {2, 3}});
  int repaints = 0, changes = 0;
  // Two counters are kept because repainting and OnChange are separate outputs of the same change;
  // a part that reached only one of them would be noticed.
  Panel->SetRepaintHandler([&](TObject*) { ++repaints; });
  Panel->SetOnChange([&](TObject* Sender) {
    EXPECT_EQ(Sender, Panel);
    ++changes;
  });
  // Each entry makes one change, directly on a part or deeper down in its font, brush or margins,
  // so the path from nested objects up to the panel is covered as well. The entries run in order
  // on one panel and leave their settings behind.
  struct {
    const char* Name;
    std::function<void()> Change;
  } cases[] = {
      {"header text", [&] { Panel->GetHeader()->SetText("Sales"); }},
      {"footer visibility", [&] { Panel->GetFooter()->SetVisible(false); }},
      {"header font", [&] { Panel->GetHeader()->GetFont()->SetSize(18); }},
      {"legend alignment", [&] { Panel->GetLegend()->SetAlign(laLeft); }},
      {"legend margins", [&] { Panel->GetLegend()->GetMargins()->SetLeft(6); }},
      {"background brush", [&] { Panel->GetBackground()->GetBrush()->SetColor(0xFFEEEEEE); }},
      {"chart background visibility", [&] { Panel->GetChartBackground()->SetVisible(true); }},
      {"foreground transparency", [&] { Panel->GetForeground()->SetTransparent(false); }},
      {"gradient colour", [&] { Panel->GetGradient()->SetStartColor(0xFF0000FF); }},
      {"shadow size", [&] { Panel->GetChartShadow()->SetSize(4); }},
      {"margins", [&] { Panel->GetMargins()->SetLeft(8); }},
      {"margins object",
       [&] {
         TQVObjectQVRect m(TRectF(1, 1, 1, 1));
         // Four sides change in this call and are still reported as one change. The source object
         // is a local, so the panel must not hold on to it after the call.
         Panel->SetMargins(&m);
       }},
      {"axis inward position", [&] { Panel->GetLeftAxis()->SetInwardPosition(5); }},
      {"axis title", [&] { Panel->GetBottomAxis()->GetTitle()->SetText("Year"); }},
      {"series caption", [&] { Series->SetCaption("North"); }},
      {"series value", [&] { Series->GetValues()->GetItem(0)->SetValue(1, 7); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Both counters restart for each case, so that a change reported twice cannot be hidden by one
    // that was not reported.
    repaints = changes = 0;
    c.Change();
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(changes, 1);
  }
  // Hiding a series is one change too; the control layer asks for a frame of its own when a control's
  // visibility changes, which the host folds into the same frame.
  repaints = changes = 0;
  Series->SetVisible(false);
  EXPECT_GE(repaints, 1);
  EXPECT_EQ(changes, 1);
  // Setting what is already there is no change.
  repaints = changes = 0;
  Series->SetVisible(false);
  Panel->GetHeader()->SetText("Sales");
  // The table left these values behind: the margins object set all sides to 1, the header text is
  // "Sales" and the legend is on the left.
  Panel->GetMargins()->SetLeft(1);
  Panel->GetLegend()->SetAlign(laLeft);
  EXPECT_EQ(repaints, 0);
  EXPECT_EQ(changes, 0);
}

TEST_F(PanelLayoutFixture, TheBaseFontReachesEveryTextPartWithOneRepaint) {
  int repaints = 0, changes = 0;
  Panel->SetRepaintHandler([&](TObject*) { ++repaints; });
  Panel->SetOnChange([&](TObject*) { ++changes; });
  Panel->GetFooter()->GetFont()->SetSize(10);  // an offset of its own: 2 below the base
  // Setting the footer font was a change of its own and has been counted, so the counters restart
  // before the one under test.
  repaints = changes = 0;
  TFont font;
  font.SetSize(20);
  Panel->SetFont(&font);
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Panel->GetHeader()->GetFont()->GetSize(), 20);
  // The footer follows the base at its own distance: it was 10 against a base of 12, so with a
  // base of 20 it becomes 20 - 2 = 18. Parts without an offset take 20.
  EXPECT_EQ(Panel->GetFooter()->GetFont()->GetSize(), 18);
  EXPECT_EQ(Panel->GetLegend()->GetFont()->GetSize(), 20);
  for (TQVChartAxis* axis : Axes()) {
    EXPECT_EQ(axis->GetTitle()->GetFont()->GetSize(), 20);
    EXPECT_EQ(axis->GetLabels()->GetFont()->GetSize(), 20);
  }
}

TEST_F(PanelLayoutFixture, SeriesChangesMarkTheLegendWhenTheyShowInIt) {
  HideAxes();
  TPolylineTestChart* a = NewSeries("A", {{1, 1}, {2, 2}});
  TPolylineTestChart* hidden = NewSeries("Hidden", {{1, 3}});
  // With one visible series the legend lists the values of that series; once a second is shown it
  // lists the series instead. The two halves of this test depend on that switch.
  hidden->SetVisible(false);
  TQVChartLegend* legend = Panel->GetLegend();
  EXPECT_TRUE(legend->GetNeedsUpdate());  // series were added
  Paint();
  ASSERT_FALSE(legend->GetNeedsUpdate());
  ASSERT_FALSE(legend->IsShowingCharts());
  EXPECT_EQ(legend->GetLines()->Count(), 2);  // the values of the active series

  // Listing values: a change of the active series shows, whether of a value or of the series; a change of
  // another series does not.
  TQVChartValue* value = a->GetValues()->GetItem(0);
  // A null value stands for a change of the series as a whole. The hidden series is not the one
  // listed, so a change of its value must leave the legend alone.
  struct {
    TQVCustomChart* Chart;
    TQVChartValue* Value;
    bool Marks;
  } valueMode[] = {{a, value, true}, {a, nullptr, true}, {hidden, hidden->GetValues()->GetItem(0), false}};
  for (const auto& c : valueMode) {
    // UpdateLegend raises the flag, so it is lowered before each case; otherwise an earlier mark
    // would be taken for a new one.
    legend->SetNeedsUpdate(false);
    Panel->UpdateLegend(c.Chart, c.Value);
    EXPECT_EQ(legend->GetNeedsUpdate(), c.Marks) << c.Chart->GetName() << (c.Value != nullptr ? " value" : "");
  }
  // Through the change chain: a value's selection reaches the legend.
  legend->SetNeedsUpdate(false);
  value->SetSelected(true);
  EXPECT_TRUE(legend->GetNeedsUpdate());

  // Listing series: only series-level changes show.
  hidden->SetVisible(true);
  Paint();
  ASSERT_TRUE(legend->IsShowingCharts());
  EXPECT_EQ(legend->GetLines()->Count(), 2);
  legend->SetNeedsUpdate(false);
  Panel->UpdateLegend(a, value);
  // While series are listed, their values do not appear in the legend, so a change of one value
  // gives no reason to rebuild it.
  EXPECT_FALSE(legend->GetNeedsUpdate());
  Panel->UpdateLegend(hidden, nullptr);
  EXPECT_TRUE(legend->GetNeedsUpdate());
  // Painting rebuilds the lines and lowers the flag, so the mark seen after the next change can
  // come only from that change.
  Paint();
  hidden->SetCaption("Second");
  EXPECT_TRUE(legend->GetNeedsUpdate());
  Paint();
  hidden->SetPanel(nullptr);
  // A series that leaves takes its line with it, so removal must mark the legend just as adding
  // does.
  EXPECT_TRUE(legend->GetNeedsUpdate());
}

// ---- destruction

TEST(TQVChartPanel, DestroyingThePanelLeavesItsSeriesAliveAndDetached) {
  TComponent form(nullptr);
  auto* panel = new TQVChartPanel(&form);
  auto* a = new TPolylineTestChart(&form);
  auto* b = new TPolylineTestChart(&form);
  a->SetPanel(panel);
  b->SetPanel(panel);
  int changes = 0;
  panel->SetOnChange([&](TObject*) { ++changes; });
  panel->SetOnDrawHeader([](TObject*, TCanvas&, const TRectF&) {});
  // Changes and removals are added up in one counter that has to stay at 0: the handlers may
  // belong to objects that know nothing of a half-destroyed panel.
  panel->SetOnDeleteChart([&](TObject*, TQVCustomChart*) { ++changes; });
  delete panel;
  EXPECT_EQ(changes, 0);
  for (TPolylineTestChart* chart : {a, b}) {
    EXPECT_EQ(chart->GetPanel(), nullptr);
    EXPECT_EQ(chart->GetParent(), nullptr);
    // The axes used until now belonged to the panel and are gone with it, so each series has to
    // fall back to its local pair; a pointer left behind would be used at the next draw.
    EXPECT_EQ(chart->GetHorizontalAxis(), chart->GetLocalHorizontalAxis());
    EXPECT_EQ(chart->GetVerticalAxis(), chart->GetLocalVerticalAxis());
    chart->GetValues()->Add({1, 2});  // still a working series
    EXPECT_EQ(chart->GetValues()->Count(), 1);
  }
}

// ---- the published class

TEST(TQVChartPanel, IsRegisteredAndWritesWhatDiffersFromItsDefaults) {
  EXPECT_EQ(GetClass("TQVChartPanel"), TQVChartPanel::StaticClass());
  TComponent form(nullptr);
  auto* panel = new TQVChartPanel(&form);
  panel->SetName("Panel1");
  const std::string plain = WriteProperties(*panel);
  // The light grey selection colour differs from the declared default; margins, user actions and the
  // colour scheme are at theirs.
  EXPECT_NE(plain.find("\"SelectionColor\""), std::string::npos) << plain;
  // The names are searched together with their quotation marks, so that a match means the key
  // itself and not a longer name containing it.
  for (const char* absent : {"\"Margins\"", "\"UserActions\"", "\"UserZoom\"", "\"UserPan\"", "\"UserSelect\"",
                             "\"UserProportional\"", "\"ChartColorScheme\""})
    EXPECT_EQ(plain.find(absent), std::string::npos) << absent;

  panel->GetMargins()->SetRect(TRectF(5, 6, 7, 8));
  panel->SetUserActions({uaZoom, uaSelect});
  panel->SetUserPan({ssShift, ssLeft});
  panel->SetChartColorScheme(csPastels);
  panel->GetHeader()->SetText("Monthly sales");
  panel->GetLegend()->SetAlign(laBottom);
  panel->GetLeftAxis()->GetTitle()->SetText("Units");
  panel->SetSelectionColor(0xFF00FF00);
  const std::string json = WriteForm(form);
  EXPECT_NE(json.find("\"Margins\""), std::string::npos);

  std::unique_ptr<TForm> read = ReadForm(json);
  // The count is checked with ASSERT because the next line takes component 0 and would have
  // nothing to read from an empty form.
  ASSERT_EQ(read->ComponentCount(), 1);
  auto* copy = static_cast<TQVChartPanel*>(read->GetComponent(0));
  // The cast above is unchecked, so the class is confirmed before any member of the panel type is
  // used.
  ASSERT_EQ(copy->ClassType(), TQVChartPanel::StaticClass());
  ExpectRect(copy->GetMargins()->GetRect(), TRectF(5, 6, 7, 8));
  EXPECT_EQ(copy->GetUserActions(), (TChartUserActions{uaZoom, uaSelect}));
  EXPECT_EQ(copy->GetUserPan(), (TShiftState{ssShift, ssLeft}));
  EXPECT_EQ(copy->GetChartColorScheme(), csPastels);
  EXPECT_EQ(copy->GetHeader()->GetText(), "Monthly sales");
  EXPECT_EQ(copy->GetLegend()->GetAlign(), laBottom);
  EXPECT_EQ(copy->GetLeftAxis()->GetTitle()->GetText(), "Units");
  EXPECT_EQ(copy->GetSelectionColor(), 0xFF00FF00u);
  // The width was never changed, so the copy must arrive at the same 400 that a new panel has.
  EXPECT_EQ(copy->GetWidth(), 400);
  // Writing the copy must give the same text again, which also covers properties that are not
  // compared one by one above.
  EXPECT_EQ(WriteForm(*read), json);
}

namespace {

// A panel class with a part of its own.
class TWideShadowPanel : public TQVChartPanel {
 public:
  // The base constructor cannot reach the override of CreateShadow below, so the parts are built a
  // second time here, once the object is of this class.
  explicit TWideShadowPanel(TComponent* AOwner) : TQVChartPanel(AOwner) { RecreateElements(); }

 protected:
  // The shadow comes from the base class and is then adjusted, so it keeps whatever the base sets
  // up; ownership passes to the caller.
  std::unique_ptr<TQVChartShadow> CreateShadow() override {
    std::unique_ptr<TQVChartShadow> shadow = TQVChartPanel::CreateShadow();
    shadow->SetSize(5);
    return shadow;
  }
};

}  // namespace

TEST(TQVChartPanel, APanelClassCanBringPartsOfItsOwn) {
  TComponent form(nullptr);
  auto* panel = new TWideShadowPanel(&form);
  EXPECT_EQ(panel->GetChartShadow()->GetSize(), 5);
  EXPECT_EQ(panel->GetHeader()->GetText(), "Chart");
  int changes = 0;
  panel->SetOnChange([&](TObject*) { ++changes; });
  panel->GetChartShadow()->SetSize(6);
  // The parts made by the second build must be connected to the panel like the first ones: one
  // change of the new shadow gives one OnChange.
  EXPECT_EQ(changes, 1);
}

// ---- a real render

TEST(TQVChartPanel, RendersAReadableChartThroughTheOffscreenHost) {
  TComponent form(nullptr);
  auto* panel = new TQVChartPanel(&form);
  panel->SetWidth(640);
  panel->SetHeight(400);
  panel->GetHeader()->SetText("Bachelor's degrees earned by women in the USA");
  panel->GetFooter()->SetText("Percent of all degrees in the field, 1970-2011");
  // The hidden axes keep narrow bands, which leaves the width to the plot and the legend.
  panel->GetTopAxis()->SetVisible(false);
  panel->GetRightAxis()->SetVisible(false);
  panel->GetLeftAxis()->GetTitle()->SetText("Percent");
  panel->GetBottomAxis()->GetTitle()->SetText("Year");
  // The horizontal values are years stored as floating-point numbers, so the labels are limited to
  // whole numbers.
  panel->GetBottomAxis()->SetFormat("0");
  // Percentage of bachelor's degrees earned by women in the USA (public statistics, 1970-2011).
  const double computerScience[] = {13.6, 13.6, 14.9, 16.4, 18.9, 19.8, 23.9, 25.7, 28.1, 30.2, 32.5, 34.8, 36.3, 37.1,
                                    36.8, 35.7, 34.7, 32.4, 30.8, 29.9, 29.4, 28.7, 28.2, 28.5, 28.5, 27.5, 27.1, 26.8,
                                    27.0, 28.1, 27.7, 27.6, 27.0, 25.1, 22.2, 20.6, 18.6, 17.6, 17.8, 18.1, 17.6, 18.2};
  const double engineering[] = {0.8,  1.0,  1.2,  1.6,  2.2,  3.2,  4.5,  6.8,  8.4,  9.4,  10.3, 11.6, 12.4, 13.1,
                                13.5, 13.5, 13.9, 14.0, 13.9, 14.1, 14.1, 14.0, 14.5, 14.9, 15.7, 16.2, 16.7, 17.0,
                                17.8, 18.6, 18.4, 19.0, 18.7, 18.8, 18.2, 17.9, 16.8, 16.8, 16.5, 16.8, 17.2, 17.5};
  const double biology[] = {29.1, 29.4, 29.8, 31.1, 33.0, 34.4, 36.1, 38.3, 40.1, 42.1, 44.0, 45.2, 46.0, 46.7,
                            47.7, 47.9, 48.3, 50.2, 50.1, 50.8, 50.8, 51.5, 51.3, 51.1, 52.2, 52.6, 53.8, 55.0,
                            56.4, 58.2, 59.4, 60.7, 61.9, 62.2, 61.9, 61.5, 60.2, 59.4, 59.3, 58.5, 59.0, 58.7};
  struct {
    const char* Caption;
    const double* Values;
  } fields[] = {{"Biology", biology}, {"Computer Science", computerScience}, {"Engineering", engineering}};
  for (const auto& f : fields) {
    auto* chart = new TPolylineTestChart(&form);
    chart->SetCaption(f.Caption);
    // The loop relies on each array holding 42 numbers, one a year: 1970 + 41 = 2011 is the last.
    for (int i = 0; i < 42; ++i) chart->GetValues()->Add({1970.0 + i, f.Values[i]});
    chart->SetPanel(panel);
  }

  // The host is declared after the form and is therefore destroyed before the panel it shows.
  TOffscreenHost host(panel);
  const std::string path = std::string(QV_TEST_OUTPUT_DIR) + "/panel_layout.png";
  host.RenderToFile(path);
  ASSERT_TRUE(std::filesystem::exists(path));
  std::unique_ptr<TBitmap> image = host.RenderToBitmap();
  ASSERT_EQ(image->GetWidth(), 640);
  // The plot lies inside the panel, the legend lists the three fields, and every series left its colour on
  // the image.
  const TRectF plot = panel->GetChartRect();
  // A hidden axis would put the left edge at 3 + 10 = 13, so a value above 20 shows that the title
  // and labels were given room.
  EXPECT_GT(plot.Left, 20);
  EXPECT_LT(plot.Right, 640);
  EXPECT_EQ(panel->GetLegend()->GetLines()->Count(), 3);
  for (int32_t i = 0; i < panel->GetCharts()->Count(); ++i) {
    const TAlphaColor colour = panel->GetCharts()->GetItem(i)->GetColor();
    // The comparison is exact, so edge pixels blended with the background do not count; the inside
    // of a dot supplies the pure colour. The search ends at the first match.
    bool found = false;
    for (int32_t y = 0; y < image->GetHeight() && !found; ++y)
      for (int32_t x = 0; x < image->GetWidth() && !found; ++x) found = image->Pixel(x, y) == colour;
    EXPECT_TRUE(found) << "series " << i;
  }
}
