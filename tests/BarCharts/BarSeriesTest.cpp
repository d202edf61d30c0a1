#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "qv/BarCharts.h"
#include "qv/ChartBasics.h"
#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/rtl.h"
#include "qv/ui.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/RecordingCanvas.h"

// PrintTo for TRectF comes with the geometry tests of this program.
namespace qv {
void PrintTo(const TRectF& R, std::ostream* Out);
}  // namespace qv

using namespace qv;

namespace {

void SetRange(TQVChartAxis* Axis, double Min, double Max) {
  Axis->SetOptions(Axis->GetOptions() - aoAutoMinimum - aoAutoMaximum);
  Axis->SetMaximum(Max);
  Axis->SetMinimum(Min);
}

bool Near(const TRectF& A, const TRectF& B) { return EqualsRect(A, B, 1e-3f); }

// A panel whose axes map a 100 x 100 plot: X 0..10 to x = 10 X, Y 0..100 to y = 100 - Y.
struct BarFixture : testing::Test {
  TForm Form;
  TQVChartPanel* Panel = new TQVChartPanel(&Form);
  TRecordingCanvas Canvas{100, 100};
  const TRectF Plot{0, 0, 100, 100};

  BarFixture() {
    Panel->GetChartShadow()->SetVisible(false);
    SetRange(Panel->GetBottomAxis(), 0, 10);
    SetRange(Panel->GetLeftAxis(), 0, 100);
    Panel->GetLeftAxis()->GetGrid()->SetOrigin(0);
  }

  template <class T>
  T* Make(std::initializer_list<double> Values) {
    auto* chart = new T(&Form);
    chart->SetPanel(Panel);
    chart->SetOptions(chart->GetOptions() - coValueLabels);
    chart->GetPen()->SetKind(bkNone);
    // Bars 0.6 wide: their edges fall on whole pixels.
    chart->SetBarSizePct(60);
    for (double v : Values) chart->GetValues()->Add(v);
    return chart;
  }
  // The rectangles a series filled, in order: rectangles of their own, and the figures of paths that fill
  // many at once.
  std::vector<TRectF> Fills(TQVCustomChart* Chart) {
    Canvas.Clear();
    Chart->Draw(Canvas, Plot);
    return FilledRects(Canvas);
  }
  static std::vector<TRectF> FilledRects(const TRecordingCanvas& C) {
    std::vector<TRectF> out;
    for (const TRecordedOp& op : C.Ops()) {
      if (op.Op == "FillRect") out.push_back(op.Rect);
      if (op.Op != "FillPath") continue;
      std::vector<int32_t> starts = op.Figures;
      if (starts.empty()) starts.push_back(0);
      for (size_t f = 0; f < starts.size(); ++f) {
        const size_t from = static_cast<size_t>(starts[f]);
        const size_t to = f + 1 < starts.size() ? static_cast<size_t>(starts[f + 1]) : op.Points.size();
        TRectF r(op.Points[from], op.Points[from]);
        for (size_t k = from; k < to; ++k) {
          r.Left = std::min(r.Left, op.Points[k].X);
          r.Right = std::max(r.Right, op.Points[k].X);
          r.Top = std::min(r.Top, op.Points[k].Y);
          r.Bottom = std::max(r.Bottom, op.Points[k].Y);
        }
        out.push_back(r);
      }
    }
    return out;
  }
  // The fill colours of the filling operations, one per operation.
  std::vector<TAlphaColor> FillColors() const {
    std::vector<TAlphaColor> out;
    for (const TRecordedOp& op : Canvas.Ops())
      if (op.Op == "FillRect" || op.Op == "FillPath") out.push_back(op.Color);
    return out;
  }
};

// ---- bar rectangles

TEST_F(BarFixture, BarRectanglesPerOrientationAndGroupStyle) {
  struct Case {
    const char* Name;
    TBarOrientation Orientation;
    TQVGroupStyle Style;
    // The third series' bar at index 1 (values 10, 20, 30 at index 1 in the three series; the middle one
    // hidden).
    TRectF Expected;
  } cases[] = {
      // Vertical, bars 0.6 wide: index 1 at x 7..13; value 30 from the origin 0.
      {"vertical none", boVertical, gsNone, {7, 70, 13, 100}},
      // Stacked on the visible first series (10): 10..40; the hidden middle one is skipped.
      {"vertical stacked", boVertical, gsStacked, {7, 60, 13, 90}},
      // 100 %: the total counts the hidden series (10 + 20 + 30 = 60): 10/60 .. 40/60 of 0..100, in whole
      // pixels.
      {"vertical stacked 100", boVertical, gsStacked100, {7, 33, 13, 83}},
      // Clustered: the slot 0.7..1.3 shared by the two visible series; the third takes the right half.
      {"vertical clustered", boVertical, gsClustered, {10, 70, 13, 100}},
      // Horizontal: the category runs down the vertical axis (0..10: index 1 at y 87..93), the value along
      // the horizontal one (0..100).
      {"horizontal none", boHorizontal, gsNone, {0, 87, 30, 93}},
      {"horizontal stacked", boHorizontal, gsStacked, {10, 87, 40, 93}},
  };
  for (const Case& c : cases) {
    TForm form;
    auto* panel = new TQVChartPanel(&form);
    panel->GetChartShadow()->SetVisible(false);
    SetRange(panel->GetBottomAxis(), 0, 10);
    SetRange(panel->GetLeftAxis(), 0, 100);
    TQVBarChart* charts[3];
    for (int s = 0; s < 3; ++s) {
      charts[s] = new TQVBarChart(&form);
      charts[s]->SetPanel(panel);
      charts[s]->SetGroup(1);
      charts[s]->SetBarSizePct(60);
      charts[s]->GetValues()->Add(5);
      charts[s]->GetValues()->Add(10.0 * (s + 1));
    }
    charts[0]->SetGroupStyle(c.Style);
    charts[0]->SetOrientation(c.Orientation);
    // The value axis 0..100, the category axis 0..10.
    const bool vertical = c.Orientation == boVertical;
    SetRange(panel->GetBottomAxis(), 0, vertical ? 10 : 100);
    SetRange(panel->GetLeftAxis(), 0, vertical ? 100 : 10);
    charts[1]->SetVisible(false);
    EXPECT_EQ(charts[2]->GetGroupStyle(), c.Style) << c.Name;
    EXPECT_EQ(charts[2]->GetOrientation(), c.Style == gsNone ? boVertical : c.Orientation) << c.Name;
    if (c.Style == gsNone) charts[2]->SetOrientation(c.Orientation);
    const TRectF r = charts[2]->GetBarRect(Plot, charts[2]->GetValues()->GetItem(1));
    EXPECT_TRUE(Near(r, c.Expected)) << c.Name << ": " << testing::PrintToString(r);
    // What is drawn is that rectangle.
    TRecordingCanvas canvas(100, 100);
    charts[2]->Draw(canvas, Plot);
    const std::vector<TRectF> drawn = FilledRects(canvas);
    ASSERT_EQ(drawn.size(), 2u) << c.Name;
    EXPECT_TRUE(Near(drawn[1], c.Expected)) << c.Name << ": " << testing::PrintToString(drawn[1]);
  }
}

// A stack sums the series that have a value at an index: a NaN in a lower series leaves the bars above it
// standing on the others, and a 100 % stack shares out the values there are.
TEST_F(BarFixture, StacksSumOnlyTheValuesThereAre) {
  struct Case {
    TQVGroupStyle Style;
    TRectF Expected;  // the third series' bar at index 1 (values 10, NaN, 30)
  } cases[] = {{gsStacked, {7, 60, 13, 90}}, {gsStacked100, {7, 0, 13, 75}}};
  for (const Case& c : cases) {
    TForm form;
    auto* panel = new TQVChartPanel(&form);
    panel->GetChartShadow()->SetVisible(false);
    SetRange(panel->GetBottomAxis(), 0, 10);
    SetRange(panel->GetLeftAxis(), 0, 100);
    TQVBarChart* charts[3];
    for (int s = 0; s < 3; ++s) {
      charts[s] = new TQVBarChart(&form);
      charts[s]->SetPanel(panel);
      charts[s]->SetGroup(1);
      charts[s]->SetBarSizePct(60);
      charts[s]->GetValues()->Add(5);
      charts[s]->GetValues()->Add(s == 1 ? NaN : 10.0 * (s + 1));
    }
    charts[0]->SetGroupStyle(c.Style);
    const TRectF r = charts[2]->GetBarRect(Plot, charts[2]->GetValues()->GetItem(1));
    EXPECT_TRUE(Near(r, c.Expected)) << int(c.Style) << ": " << testing::PrintToString(r);
    // The first series' bar there stands too.
    const TRectF first = charts[0]->GetBarRect(Plot, charts[0]->GetValues()->GetItem(1));
    EXPECT_TRUE(std::isfinite(first.Top) && first.Bottom > first.Top) << testing::PrintToString(first);
  }
}

TEST_F(BarFixture, BarsDrawTheirRectanglesInTheirColours) {
  auto* bars = Make<TQVBarChart>({40, 70});
  const std::vector<TRectF> fills = Fills(bars);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_TRUE(Near(fills[0], TRectF(-3, 60, 3, 100)));
  EXPECT_TRUE(Near(fills[1], TRectF(7, 30, 13, 100)));
  // Two colours (coValueColors): two runs.
  ASSERT_EQ(FillColors().size(), 2u);
  EXPECT_EQ(FillColors()[1], bars->GetValues()->GetItem(1)->GetColor());
  // One colour: one path for both.
  bars->SetOptions(bars->GetOptions() - coValueColors);
  EXPECT_EQ(Fills(bars).size(), 2u);
  EXPECT_EQ(FillColors(), std::vector<TAlphaColor>{bars->GetColor()});
  EXPECT_EQ(bars->GetBarSize(), 6);
  // Hidden and transparent values leave their slot empty.
  bars->GetValues()->GetItem(0)->SetVisible(false);
  EXPECT_EQ(Fills(bars).size(), 1u);
}

TEST_F(BarFixture, AnEmptySeriesPaintsNothingAndKeepsItsBarSize) {
  auto* bars = Make<TQVBarChart>({});
  EXPECT_TRUE(Fills(bars).empty());
  EXPECT_EQ(bars->GetBarSize(), 0);
}

TEST_F(BarFixture, OddNumbersDrawNothingAndNeverFail) {
  auto* bars = Make<TQVBarChart>({NAN, INFINITY, -INFINITY, 1e308});
  bars->SetGroupStyle(gsStacked100);
  EXPECT_NO_THROW(Fills(bars));
}

TEST_F(BarFixture, BarStylesGradientAndArrow) {
  auto* bars = Make<TQVBarChart>({40});
  bars->SetBarStyle(bcsGradient);
  Canvas.Clear();
  bars->Draw(Canvas, Plot);
  ASSERT_EQ(Canvas.CountOf("FillRect"), 1);
  EXPECT_EQ(Canvas.OpsNamed("FillRect")[0]->Kind, bkGradient);
  // A value's own style wins over the series' until ParentStyle is set again.
  TQVBarChartValue* value = bars->GetValues()->GetItem(0);
  value->SetStyle(bcsEllipse);
  EXPECT_FALSE(value->GetParentStyle());
  Fills(bars);
  EXPECT_EQ(Canvas.CountOf("FillEllipse") + Canvas.CountOf("FillPath"), 1);
  value->SetParentStyle(true);
  EXPECT_EQ(bars->GetBarStyle(value), bcsGradient);
  // Styles above the arrow paint nothing but stay selectable.
  value->SetStyle(static_cast<TBarChartStyle>(12));
  Canvas.Clear();
  bars->Draw(Canvas, Plot);
  EXPECT_TRUE(Canvas.Ops().empty() || Canvas.CountOf("FillRect") == 0);
}

TEST_F(BarFixture, TheCustomDrawEventMayTakeOverABar) {
  auto* bars = Make<TQVBarChart>({40, 70});
  std::vector<TRectF> seen;
  bars->SetOnCustomDrawValue([&](TObject*, TCanvas&, TRectF R, const TQVBarChartValue* V, bool& DefaultDraw) {
    seen.push_back(R);
    DefaultDraw = V->GetIndex() != 0;
  });
  EXPECT_EQ(Fills(bars).size(), 1u);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(Near(seen[1], TRectF(7, 30, 13, 100)));
}

TEST_F(BarFixture, ZoomWindowAndHitTests) {
  auto* bars = Make<TQVBarChart>({});
  for (int i = 0; i < 10; ++i) bars->GetValues()->Add(10 + i);
  bars->GetValues()->SetSorted(true);
  TQVChartAxis* h = Panel->GetBottomAxis();
  h->SetZoomMaximum(4.5);
  h->SetZoomMinimum(2.5);
  EXPECT_EQ(bars->GetFirstIndex(), 2);
  EXPECT_EQ(bars->GetLastIndex(), 5);
  EXPECT_EQ(bars->GetVisibleCount(), 4);
  h->Unzoom();

  // A click inside bar 1 selects it; the plot rectangle is the last paint's.
  Panel->SetBounds(0, 0, 300, 200);
  {
    TRecordingCanvas canvas(300, 200);
    TOffscreenHost host(Panel);
    host.PaintTo(canvas);
    host.SetRoot(static_cast<TControl*>(nullptr));
  }
  const TRectF plot = Panel->GetChartRect();
  ASSERT_GT(plot.Width(), 0);
  const TRectF bar = bars->GetBarRect(plot, bars->GetValues()->GetItem(1));
  const TRectF click(CanvasCenterPoint(bar), CanvasCenterPoint(bar));
  EXPECT_TRUE(bars->IsSelectable(click));
  bars->Select(click, csaSelect);
  EXPECT_TRUE(bars->GetValues()->GetItem(1)->GetSelected());
  EXPECT_FALSE(bars->GetValues()->GetItem(2)->GetSelected());
  // Toggling a selected bar unselects it; a click beside every bar selects nothing.
  bars->Select(click, csaToggle);
  EXPECT_FALSE(bars->GetValues()->GetItem(1)->GetSelected());
  const TRectF beside(bar.Right + 1, bar.Top - 3, bar.Right + 1, bar.Top - 3);
  EXPECT_FALSE(bars->IsSelectable(beside));
  // A selection rectangle over bars 1 and 2 selects both.
  const TRectF across(bar.Left, bar.Bottom - 2, bars->GetBarRect(plot, bars->GetValues()->GetItem(2)).Right,
                      bar.Bottom - 1);
  bars->Select(across, csaSelect);
  EXPECT_TRUE(bars->GetValues()->GetItem(1)->GetSelected());
  EXPECT_TRUE(bars->GetValues()->GetItem(2)->GetSelected());
  EXPECT_FALSE(bars->GetValues()->GetItem(3)->GetSelected());
}

TEST_F(BarFixture, ManyBarsGoInOnePathAndThinOnesMergePerColumn) {
  auto* bars = Make<TQVBarChart>({});
  bars->SetOptions(bars->GetOptions() - coValueColors);
  SetRange(Panel->GetBottomAxis(), -0.5, 1999.5);
  for (int i = 0; i < 2000; ++i) bars->GetValues()->Add(1 + i % 97);
  // 2,000 bars over 100 pixels: one bar per pixel column, all in one path.
  const std::vector<TRectF> merged = Fills(bars);
  EXPECT_EQ(Canvas.CountOf("FillPath"), 1);
  EXPECT_GE(merged.size(), 99u);
  EXPECT_LE(merged.size(), 101u);
  for (const TRectF& r : merged) EXPECT_EQ(r.Width(), 1) << testing::PrintToString(r);

  // A drawing event is asked for every bar, so nothing is merged.
  int asked = 0;
  bars->SetOnCustomDrawValue([&](TObject*, TCanvas&, TRectF, const TQVBarChartValue*, bool&) { ++asked; });
  Fills(bars);
  EXPECT_EQ(asked, 2000);
  bars->SetOnCustomDrawValue(nullptr);

  // Wider bars (a fixed range is no zoom: every bar is drawn, the plot clips): each its own rectangle,
  // still one path.
  SetRange(Panel->GetBottomAxis(), -0.5, 19.5);
  const std::vector<TRectF> wide = Fills(bars);
  EXPECT_EQ(Canvas.CountOf("FillPath"), 1);
  EXPECT_EQ(Canvas.CountOf("FillRect"), 0);
  ASSERT_EQ(wide.size(), 2000u);
  // Bar 1 (value 2) at 0.7..1.3 of the range -0.5..19.5 over 100 px.
  EXPECT_TRUE(Near(wide[1], TRectF(6, 98, 9, 100))) << testing::PrintToString(wide[1]);
}

// Dense bars and candles look the same with value labels switched on when no value prints one: merged per
// pixel column. A value that prints a label draws the bars one by one again.
TEST_F(BarFixture, DenseBarsWithoutPrintedLabelsMergeAsWithoutLabels) {
  auto* bars = Make<TQVBarChart>({});
  auto* candles = new TQVCandleStickChart(&Form);
  candles->SetPanel(Panel);
  SetRange(Panel->GetBottomAxis(), -0.5, 1999.5);
  for (int i = 0; i < 2000; ++i) {
    bars->GetValues()->Add(1 + i % 97);
    candles->GetValues()->Add(i, 40, 60, 70, 30);
  }
  for (TQVCustomChart* chart : std::initializer_list<TQVCustomChart*>{bars, candles}) {
    chart->SetOptions(chart->GetOptions() - coValueLabels);
    const std::string without = (Fills(chart), Canvas.ToJson());
    chart->SetOptions(chart->GetOptions() + coValueLabels);
    EXPECT_EQ((Fills(chart), Canvas.ToJson()), without) << chart->ClassName();
  }
  bars->GetValues()->GetItem(5)->SetCaption("five");
  Fills(bars);
  EXPECT_EQ(Canvas.CountOf("FillText"), 1);
}

TEST_F(BarFixture, TheChartShadowIsTheSameBarsOffset) {
  auto* bars = Make<TQVBarChart>({40});
  bars->SetOptions(bars->GetOptions() - coValueColors);
  TQVChartShadow* shadow = Panel->GetChartShadow();
  shadow->SetVisible(true);
  shadow->SetSize(3);
  const std::vector<TRectF> fills = Fills(bars);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(FillColors()[0], shadow->GetBrush()->GetColor());
  EXPECT_TRUE(Near(fills[1], TRectF(-3, 60, 3, 100)));
  EXPECT_TRUE(Near(fills[0], TRectF(0, 63, 6, 103)));
  bars->SetOptions(bars->GetOptions() + coNoShadow);
  EXPECT_EQ(Fills(bars).size(), 1u);
}

TEST_F(BarFixture, HighLowAverageRangesAndMarks) {
  auto* hla = new TQVHighLowAverageChart(&Form);
  hla->SetPanel(Panel);
  hla->SetOptions(hla->GetOptions() - coValueLabels);
  hla->GetValues()->Add(2, 50, 80, 20);
  hla->GetValues()->Add(4, 30, 60, 10);
  // The range bars (x 13..27 and 33..47), each with two average ticks.
  const std::vector<TRectF> ranges = Fills(hla);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_TRUE(Near(ranges[0], TRectF(13, 20, 27, 80)));
  const auto ticks = Canvas.OpsNamed("DrawLine");
  ASSERT_EQ(ticks.size(), 4u);
  // 14 px wide of a 20 px slot, AverageLinePct 30: 3 px ticks at the average 50 (y 50).
  EXPECT_EQ(ticks[0]->Points[0], TPointF(10, 50));
  EXPECT_EQ(ticks[0]->Points[1], TPointF(13, 50));
  EXPECT_EQ(ticks[0]->Color, hla->GetValues()->GetItem(0)->GetColor());
  // The capped line style: caps, stick and a line across the slot, no fill.
  hla->SetStyle(hlaCappedLine);
  Fills(hla);
  EXPECT_EQ(Canvas.CountOf("FillRect") + Canvas.CountOf("FillPath"), 0);
  EXPECT_EQ(Canvas.CountOf("DrawLine"), 10);
  // Styles beyond the enumeration paint nothing.
  hla->SetStyle(static_cast<THighLowAverageStyle>(5));
  Fills(hla);
  EXPECT_TRUE(Canvas.Ops().empty() || Canvas.CountOf("DrawLine") == 0);
}

TEST_F(BarFixture, CandleGlyphsAndArrowBodies) {
  auto* candles = new TQVCandleStickChart(&Form);
  candles->SetPanel(Panel);
  candles->SetOptions(candles->GetOptions() - coValueLabels);
  TQVCandleStickChartValue* up = candles->GetValues()->Add(2, 40, 60, 80, 20);
  TQVCandleStickChartValue* down = candles->GetValues()->Add(4, 60, 40, 70, 30);
  Canvas.Clear();
  candles->DrawGlyph(Canvas, down, TRectF(0, 0, 10, 10));
  ASSERT_EQ(Canvas.CountOf("FillRect"), 1);
  EXPECT_EQ(Canvas.OpsNamed("FillRect")[0]->Color, 0xFFFF0000u);
  // The series' glyph (in the legend) shows the rising colour on the left and the falling one on the right.
  Canvas.Clear();
  candles->DrawGlyph(Canvas, nullptr, TRectF(0, 0, 10, 10));
  ASSERT_EQ(Canvas.CountOf("FillRect"), 2);
  EXPECT_EQ(Canvas.OpsNamed("FillRect")[0]->Color, 0xFF008000u);
  EXPECT_EQ(Canvas.OpsNamed("FillRect")[0]->Rect, TRectF(0, 0, 5, 10));
  EXPECT_EQ(Canvas.OpsNamed("FillRect")[1]->Color, 0xFFFF0000u);
  EXPECT_EQ(Canvas.OpsNamed("FillRect")[1]->Rect, TRectF(5, 0, 10, 10));
  // The panel's legend box of the series shows both colours too, side by side (a second series makes the
  // legend list series rather than values).
  (new TQVLineChart(&Form))->SetPanel(Panel);
  Panel->SetBounds(0, 0, 400, 200);
  Panel->GetLegend()->SetVisible(true);
  {
    TRecordingCanvas canvas(400, 200);
    TOffscreenHost host(Panel);
    host.PaintTo(canvas);
    host.SetRoot(static_cast<TControl*>(nullptr));
    const TRecordedOp* green = nullptr;
    const TRecordedOp* red = nullptr;
    for (const TRecordedOp* op : canvas.OpsNamed("FillRect")) {
      if (op->Color == 0xFF008000u && op->Rect.Right - op->Rect.Left < 10) green = op;
      if (op->Color == 0xFFFF0000u && op->Rect.Right - op->Rect.Left < 10) red = op;
    }
    ASSERT_NE(green, nullptr);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(green->Rect.Right, red->Rect.Left);
  }
  // Arrow bodies point the way the price went.
  candles->GetUpShape()->SetStyle(bcsArrow);
  candles->GetDownShape()->SetStyle(bcsArrow);
  EXPECT_EQ(candles->GetBarStyle(up), bcsArrow);
  Canvas.Clear();
  candles->Draw(Canvas, Plot);
  std::vector<const TRecordedOp*> arrows;
  for (const TRecordedOp& op : Canvas.Ops())
    if (op.Op == "FillPolygon" || op.Op == "FillPath") arrows.push_back(&op);
  ASSERT_EQ(arrows.size(), 2u);
  // The up arrow's tip is its highest point (y 40), the down arrow's its lowest (y 60).
  auto tip = [](const TRecordedOp* Op, bool Up) {
    float y = Op->Points[0].Y;
    for (TPointF p : Op->Points) y = Up ? std::min(y, p.Y) : std::max(y, p.Y);
    return y;
  };
  EXPECT_EQ(tip(arrows[0], true), 40);
  EXPECT_EQ(tip(arrows[1], false), 60);
}

// ---- values, settings and ranges

TEST(BarValues, SettersClampAndReport) {
  TForm form;
  auto* bars = new TQVBarChart(&form);
  int changes = 0;
  bars->SetOnChange([&](TObject*) { ++changes; });
  bars->SetBarSizePct(0);
  EXPECT_EQ(bars->GetBarSizePct(), 1);
  bars->SetBarSizePct(-5);
  EXPECT_EQ(bars->GetBarSizePct(), 1);
  bars->SetBarSizePct(250);
  EXPECT_EQ(bars->GetBarSizePct(), 100);
  const int before = changes;
  bars->SetBarSizePct(100);
  EXPECT_EQ(changes, before);
  TQVBarChartValue* value = bars->GetValues()->Add(5, "a", 0, -7);
  EXPECT_EQ(value->GetImageIndex(), -1);
  EXPECT_EQ(bars->GetAxesHints(), TAxisHints{ahReserved1});
  EXPECT_EQ(bars->GetChartType(), ctBar);
  EXPECT_EQ(bars->GetGroupDimension(), 1);
}

TEST(BarValues, AxisRangesPerKind) {
  TForm form;
  auto* bars = new TQVBarChart(&form);
  for (double v : {10, 20, 30, 40, 25}) bars->GetValues()->Add(v);
  EXPECT_DOUBLE_EQ(bars->GetValues()->GetAxisMinimum(0), -0.5);
  EXPECT_DOUBLE_EQ(bars->GetValues()->GetAxisMaximum(0), 4.5);
  EXPECT_DOUBLE_EQ(bars->GetValues()->GetAxisMinimum(1), 0);  // the origin
  EXPECT_DOUBLE_EQ(bars->GetValues()->GetAxisMaximum(1), 40);
  bars->SetOrientation(boHorizontal);
  EXPECT_DOUBLE_EQ(bars->GetValues()->GetAxisMaximum(1), 4.5);
  EXPECT_DOUBLE_EQ(bars->GetValues()->GetAxisMaximum(0), 40);
  bars->SetGroupStyle(gsStacked100);
  EXPECT_DOUBLE_EQ(bars->GetValues()->GetAxisMaximum(0), 100);

  auto* sparse = new TQVSparseBarChart(&form);
  sparse->SetPreview(true);
  EXPECT_DOUBLE_EQ(sparse->GetValues()->GetDiff(0), 1);
  EXPECT_NEAR(sparse->GetValues()->GetAxisMinimum(0), -0.7, 1e-12);
  EXPECT_NEAR(sparse->GetValues()->GetAxisMaximum(0), 9.7, 1e-12);
  EXPECT_DOUBLE_EQ(sparse->GetValues()->GetAxisMaximum(1), 4000);

  auto* hla = new TQVHighLowAverageChart(&form);
  hla->GetValues()->Add(1, 50, 60, 40);
  hla->GetValues()->Add(2, 55, 70, 45);
  // Lows to highs, without the origin.
  EXPECT_DOUBLE_EQ(hla->GetValues()->GetAxisMinimum(1), 40);
  EXPECT_DOUBLE_EQ(hla->GetValues()->GetAxisMaximum(1), 70);

  auto* eq = new TQVEQChart(&form);
  eq->GetValues()->Add(500);
  EXPECT_DOUBLE_EQ(eq->GetValues()->GetAxisMaximum(1), 100);
  EXPECT_DOUBLE_EQ(eq->GetValues()->GetAxisMinimum(1), 0);
}

// An infinite value leaves the value axis of a bar to the finite values (and the origin), in either
// orientation.
TEST(BarValues, AnInfiniteValueLeavesTheValueAxisFinite) {
  for (TBarOrientation orientation : {boVertical, boHorizontal}) {
    TForm form;
    auto* panel = new TQVChartPanel(&form);
    auto* bars = new TQVBarChart(&form);
    bars->SetPanel(panel);
    bars->SetOrientation(orientation);
    for (double v : {10.0, Infinity, 30.0}) bars->GetValues()->Add(v);
    TQVChartAxis* valueAxis = orientation == boVertical ? panel->GetLeftAxis() : panel->GetBottomAxis();
    valueAxis->UpdateAxisValues();
    EXPECT_DOUBLE_EQ(valueAxis->GetMinimum(), 0) << int(orientation);
    EXPECT_DOUBLE_EQ(valueAxis->GetMaximum(), 30) << int(orientation);
  }
}

TEST(BarValues, SparseAddsGapsAndSharedPositions) {
  TForm form;
  auto* sparse = new TQVSparseBarChart(&form);
  TQVSparseBarChartValues* values = sparse->GetValues();
  EXPECT_EQ(values->Add(5.0)->GetX(), 1);
  EXPECT_EQ(values->Add(6.0)->GetX(), 2);
  values->Clear();
  values->Add(4, 1);
  values->Add(4, 2);
  values->Add(6, 3);
  EXPECT_DOUBLE_EQ(values->GetDiff(0), 2);
  values->Clear();
  values->Add(4, 1);
  EXPECT_TRUE(std::isinf(values->GetDiff(0)));  // one value is sized as values at one X
  values->Add(4, 2);
  EXPECT_TRUE(std::isinf(values->GetDiff(0)));
  // All at one X: bars of half width 0.35 and a margin of twice that, as for gaps.
  EXPECT_NEAR(values->GetAxisMinimum(0), 3.3, 1e-12);
  EXPECT_NEAR(values->GetAxisMaximum(0), 4.7, 1e-12);
  TQVSparseBarChartValue loose(nullptr);
  EXPECT_EQ(loose.GetValueCount(), 2);
  loose.SetDefValue(3);
  EXPECT_EQ(loose.GetY(), 3);
}

TEST(BarValues, HighLowAverageKeepsItsOrder) {
  TForm form;
  auto* hla = new TQVHighLowAverageChart(&form);
  TQVHighLowAverageChartValue* v = hla->GetValues()->Add(1, 10, 12, 8);
  v->SetHigh(9);
  EXPECT_EQ(v->GetAverage(), 9);
  EXPECT_EQ(v->GetHigh(), 9);
  EXPECT_EQ(v->GetLow(), 8);
  v->SetLow(11);
  EXPECT_EQ(v->GetAverage(), 11);
  EXPECT_EQ(v->GetHigh(), 11);
  EXPECT_EQ(v->GetLow(), 11);
  EXPECT_EQ(hla->GetValues()->Add(2, 20, 10)->GetAverage(), 15);
  TQVHighLowAverageChartValue* w = hla->GetValues()->Add(3, 25, 20, 30);
  EXPECT_EQ(w->GetHigh(), 25);
  EXPECT_EQ(w->GetLow(), 25);
  EXPECT_FALSE(hla->WantsCaptions(hla->GetHorizontalAxis()));
}

TEST(BarValues, CandlesNormaliseAndTellUpFromDown) {
  TForm form;
  auto* candles = new TQVCandleStickChart(&form);
  TQVCandleStickChartValues* values = candles->GetValues();
  TQVCandleStickChartValue* a = values->Add(1, 10, 14, 16, 8);
  EXPECT_EQ(a->GetAverage(), 12);
  EXPECT_TRUE(a->IsUp());
  TQVCandleStickChartValue* b = values->Add(2, 10, 18, 16, 8);
  EXPECT_EQ(b->GetHigh(), 18);
  TQVCandleStickChartValue* c = values->Add(3, 12, 12, 15, 5);
  EXPECT_FALSE(c->IsUp());
  c->SetClose(20);
  EXPECT_EQ(c->GetHigh(), 20);
  c->SetOpen(1);
  EXPECT_EQ(c->GetLow(), 1);
  // The four-number form opens at the previous close.
  EXPECT_EQ(values->Add(4, 30, 31, 29)->GetOpen(), 20);
  EXPECT_EQ(candles->GetColor(c), candles->GetUpShape()->GetBrush()->GetColor());
  EXPECT_EQ(candles->GetColor(values->Add(5, 30, 20, 31, 19)), 0xFFFF0000u);
  EXPECT_FALSE(candles->GetOptions().Contains(coValueColors));
  EXPECT_EQ(candles->GetStyle(), cssCandle);
  candles->GetDownShape()->SetStyle(bcsArrow);
  EXPECT_EQ(candles->GetBarStyle(values->GetItem(4)), bcsArrow);
}

TEST(BarValues, EqualizerPeakHoldAndSettings) {
  TForm form;
  auto* eq = new TQVEQChart(&form);
  TQVEQChartValue* v = eq->GetValues()->Add(20, 50);
  v->SetValue(0, 80);
  EXPECT_EQ(v->GetHigh(), 80);
  v->SetHigh(30);
  EXPECT_EQ(v->GetValue(0), 30);
  eq->SetSubdivisions(0);
  EXPECT_EQ(eq->GetSubdivisions(), 1);
  eq->SetSpacing(-5);
  EXPECT_EQ(eq->GetSpacing(), 0);
  eq->SetMax(-10);
  EXPECT_EQ(eq->GetMin(), -10);
  EXPECT_EQ(eq->GetMax(), -10);
  EXPECT_EQ(eq->GetBarSizePct(), 95);
  EXPECT_EQ(eq->GetEQOptions(), DefaultEQOptions);
}

TEST(BarValues, EqualizerSubdivisionsHaveALimit) {
  TForm form;
  auto* eq = new TQVEQChart(&form);
  eq->SetName("EQ");
  eq->SetSubdivisions(TQVEQChart::MaxSubdivisions);
  EXPECT_EQ(eq->GetSubdivisions(), TQVEQChart::MaxSubdivisions);
  for (int32_t tooMany : {TQVEQChart::MaxSubdivisions + 1, 2000000000}) {
    try {
      eq->SetSubdivisions(tooMany);
      ADD_FAILURE() << "no error for " << tooMany;
    } catch (const EInvalidArgument& E) {
      EXPECT_NE(std::string(E.what()).find("EQ.Subdivisions"), std::string::npos) << E.what();
      EXPECT_NE(std::string(E.what()).find(std::to_string(TQVEQChart::MaxSubdivisions)), std::string::npos);
    }
    EXPECT_EQ(eq->GetSubdivisions(), TQVEQChart::MaxSubdivisions);
  }
  // A form asking for more is a read error, before anything is drawn.
  std::string json = WriteForm(form);
  const std::string written = "\"Subdivisions\": " + std::to_string(TQVEQChart::MaxSubdivisions);
  ASSERT_NE(json.find(written), std::string::npos);
  json.replace(json.find(written), written.size(), "\"Subdivisions\": 2000000000");
  EXPECT_THROW(ReadForm(json), Exception);
}

// ---- candles, sparse bars and equalizer through the canvas

TEST_F(BarFixture, CandleBodiesAndWicksInTheirShapesColours) {
  auto* candles = new TQVCandleStickChart(&Form);
  candles->SetPanel(Panel);
  candles->SetOptions(candles->GetOptions() - coValueLabels);
  candles->GetUpShape()->GetPen()->SetColor(0xFF0000FF);
  candles->GetValues()->Add(2, 40, 60, 80, 20);  // up
  candles->GetValues()->Add(4, 60, 40, 70, 30);  // down
  // Half width 0.7 of the gap 2: x 13..27; the up body 40..60, the down one 40..60 too.
  const std::vector<TRectF> bodies = Fills(candles);
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_TRUE(Near(bodies[0], TRectF(13, 40, 27, 60)));
  EXPECT_TRUE(Near(bodies[1], TRectF(33, 40, 47, 60)));
  EXPECT_EQ(FillColors(), (std::vector<TAlphaColor>{0xFF008000u, 0xFFFF0000u}));
  // Outlines and wicks go in one stroke per look, in the shape's pen.
  ASSERT_EQ(Canvas.CountOf("DrawPath"), 2);
  EXPECT_EQ(Canvas.OpsNamed("DrawPath")[0]->Color, 0xFF0000FFu);

  // With the average line each candle is painted on its own: the line across the slot, the body, the wicks.
  candles->SetStyle(cssCandleAverage);
  Canvas.Clear();
  candles->Draw(Canvas, Plot);
  std::vector<std::pair<TPointF, TPointF>> lines;
  for (const TRecordedOp* op : Canvas.OpsNamed("DrawLine")) lines.emplace_back(op->Points[0], op->Points[1]);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[2], std::make_pair(TPointF(20, 20), TPointF(20, 40)));  // upper wick
  EXPECT_EQ(lines[3], std::make_pair(TPointF(20, 80), TPointF(20, 60)));  // lower wick
  EXPECT_EQ(Canvas.OpsNamed("DrawLine")[2]->Color, 0xFF0000FFu);
  EXPECT_EQ(Canvas.OpsNamed("DrawLine")[0]->Color, 0xFF008000u);  // the average line in the fill colour
}

TEST_F(BarFixture, SparseBarsTakeTheirWidthFromTheSmallestGap) {
  auto* sparse = Make<TQVSparseBarChart>({});
  sparse->GetValues()->Add(1, 50);
  sparse->GetValues()->Add(5, 20);
  sparse->GetValues()->Add(7, 30);
  const std::vector<TRectF> fills = Fills(sparse);
  ASSERT_EQ(fills.size(), 3u);
  // Gap 2, 60 %: 1.2 wide.
  EXPECT_TRUE(Near(fills[0], TRectF(4, 50, 16, 100)));
  EXPECT_TRUE(Near(fills[2], TRectF(64, 70, 76, 100)));
  EXPECT_EQ(sparse->GetBarSize(), 12);
}

// One value of a sparse bar or candle series gets the margin of values all at one X: a bar as wide as the
// bar size says, inside the plot, whatever its X.
TEST(BarValues, ASparseSeriesOfOneValueHasTheMarginOfValuesAtOneX) {
  for (double x : {0.01, 5.0, 45000.0}) {
    SCOPED_TRACE(x);
    TForm form;
    auto* panel = new TQVChartPanel(&form);
    panel->SetBounds(0, 0, 400, 300);
    panel->GetChartShadow()->SetVisible(false);
    auto* one = new TQVSparseBarChart(&form);
    one->SetPanel(panel);
    one->SetOptions(one->GetOptions() - coValueLabels);
    one->GetValues()->Add(x, 20);
    auto* same = new TQVSparseBarChart(&form);
    same->GetValues()->Add(x, 20);
    same->GetValues()->Add(x, 30);
    EXPECT_DOUBLE_EQ(one->GetValues()->GetAxisMinimum(0), same->GetValues()->GetAxisMinimum(0));
    EXPECT_DOUBLE_EQ(one->GetValues()->GetAxisMaximum(0), same->GetValues()->GetAxisMaximum(0));
    auto* candle = new TQVCandleStickChart(&form);
    candle->GetValues()->Add(x, 40, 60, 70, 30);
    EXPECT_NEAR(candle->GetValues()->GetAxisMaximum(0) - candle->GetValues()->GetAxisMinimum(0),
                2 * SparseMargin(Infinity, candle->GetBarSizePct()), 1E-9);
    // Drawn, the bar lies inside the plot and is more than a column of pixels wide.
    TOffscreenHost host(panel);
    TRecordingCanvas canvas(400, 300);
    host.PaintTo(canvas);
    const TRectF plot = panel->GetChartRect();
    const TRectF bar = one->GetBarRect(plot, one->GetValues()->GetItem(0));
    EXPECT_GE(bar.Left, plot.Left - 0.5f);
    EXPECT_LE(bar.Right, plot.Right + 0.5f);
    EXPECT_GT(bar.Width(), 50);
    host.SetRoot(static_cast<TControl*>(nullptr));
  }
}

TEST_F(BarFixture, EqualizerSegmentsStepTheirColours) {
  auto* eq = new TQVEQChart(&Form);
  eq->SetPanel(Panel);
  eq->SetOptions(eq->GetOptions() - coValueLabels - coValueColors);
  eq->SetEQOptions({eqoGradient});
  eq->GetValues()->Add(37);
  const std::vector<TRectF> fills = Fills(eq);
  ASSERT_EQ(fills.size(), 8u);
  const auto ops = Canvas.OpsNamed("FillRect");
  EXPECT_EQ(ops[0]->Color, 0xFFFF0000u);
  EXPECT_EQ(ops[1]->Color, 0xFFF30C00u);
  // Segment 0..4.5 of a 0..100 axis over 100 px, x -4.75..4.75, in whole pixels.
  EXPECT_TRUE(Near(fills[0], TRectF(-5, 96, 5, 100)));
  eq->SetStyle(eqsTopSegment);
  ASSERT_EQ(Fills(eq).size(), 1u);
  EXPECT_TRUE(Near(Fills(eq)[0], TRectF(-5, 61, 5, 65)));
  eq->SetSpacing(150);
  EXPECT_TRUE(Fills(eq).empty());
  // The peak mark: one pixel across the bar at High.
  eq->SetSpacing(10);
  eq->SetStyle(eqsSegments);
  eq->SetEQOptions({eqoHighMark});
  eq->GetValues()->GetItem(0)->SetHigh(60);
  const std::vector<TRectF> marked = Fills(eq);
  ASSERT_EQ(marked.size(), 9u);
  EXPECT_TRUE(Near(marked.back(), TRectF(-5, 40, 5, 41)));
}

// A segment is painted whole beyond the value it holds: the label sits above the last painted segment, and
// a click on that segment above the value hits the bar.
TEST_F(BarFixture, EqualizerLabelsAndHitsFollowThePaintedSegments) {
  auto* eq = new TQVEQChart(&Form);
  eq->SetPanel(Panel);
  eq->SetOptions(eq->GetOptions() - coValueColors);
  eq->GetValues()->Add(37, "eq");  // segments of 5 at 20 subdivisions: the last one painted 35..39.5 (y 61..65)
  for (TEQChartStyle style : {eqsSegments, eqsTopSegment}) {
    eq->SetStyle(style);
    Fills(eq);
    const auto texts = Canvas.OpsNamed("FillText");
    ASSERT_EQ(texts.size(), 1u) << style;
    EXPECT_LE(texts[0]->Rect.Bottom, 61.5f) << style;
  }
  // Hits go through the panel's plot rectangle of the last paint.
  Panel->SetBounds(0, 0, 300, 200);
  TRecordingCanvas canvas(300, 200);
  TOffscreenHost host(Panel);
  for (TEQChartStyle style : {eqsSegments, eqsTopSegment}) {
    eq->SetStyle(style);
    host.PaintTo(canvas);
    const float x = Panel->GetBottomAxis()->AxisToPixel(0);
    const auto at = [&](double V) {
      const float y = Panel->GetLeftAxis()->AxisToPixel(V);
      return TRectF(x - 1, y, x + 1, y);
    };
    EXPECT_TRUE(eq->IsSelectable(at(38.5))) << style;  // painted, above the value
    EXPECT_FALSE(eq->IsSelectable(at(45))) << style;   // above the painted end
  }
  host.SetRoot(static_cast<TControl*>(nullptr));
}

// ---- form files

TEST(BarForms, EveryKindReadsBackTheSameAndDrawsTheSame) {
  for (TClass kind : {TQVBarChart::StaticClass(), TQVSparseBarChart::StaticClass(), TQVEQChart::StaticClass(),
                      TQVHighLowAverageChart::StaticClass(), TQVCandleStickChart::StaticClass()}) {
    TForm form;
    auto* panel = new TQVChartPanel(&form);
    panel->SetName("Panel1");
    panel->SetBounds(0, 0, 320, 200);
    auto* chart = static_cast<TQVCustomBarChart*>(kind->Factory(&form));
    chart->SetName("Series1");
    chart->SetPanel(panel);
    chart->SetPreview(true);
    // Preview values are not stored: make them real values.
    std::unique_ptr<TQVChartValues> copy = chart->GetValues()->Clone();
    chart->SetPreview(false);
    chart->SetValues(copy.get());
    chart->SetBarSizePct(60);
    const std::string first = WriteForm(form);
    // A candlestick series starts without coValueColors, which its declared default has: it is written.
    if (kind == TQVCandleStickChart::StaticClass()) {
      EXPECT_NE(first.find("\"Options\""), std::string::npos);
    }
    // Max starts at 100 and declares 0: always written.
    if (kind == TQVEQChart::StaticClass()) {
      EXPECT_NE(first.find("\"Max\": 100"), std::string::npos);
    }
    std::unique_ptr<TForm> again = ReadForm(first);
    EXPECT_EQ(WriteForm(*again), first) << kind->Name;

    auto ops = [](TComponent& F) {
      auto* p = static_cast<TQVChartPanel*>(F.FindComponent("Panel1"));
      TRecordingCanvas canvas(320, 200);
      TOffscreenHost host(p);
      host.PaintTo(canvas);
      host.SetRoot(static_cast<TControl*>(nullptr));
      return canvas.ToJson();
    };
    EXPECT_EQ(ops(*again), ops(form)) << kind->Name;
  }
}

TEST(BarForms, AGroupStyleOrdinalBeyondItsMembersIsRefused) {
  const std::string form = R"({"qvchart": 1, "components": [
    {"class": "TQVBarChart", "name": "Bars", "properties": {"GroupStyle": 7}}]})";
  try {
    ReadForm(form);
    FAIL() << "read";
  } catch (const EReadError& e) {
    EXPECT_NE(std::string(e.what()).find("GroupStyle"), std::string::npos) << e.what();
  }
  EXPECT_NO_THROW(ReadForm(R"({"qvchart": 1, "components": [
    {"class": "TQVBarChart", "name": "Bars", "properties": {"GroupStyle": "gsClustered"}}]})"));
}

}  // namespace

TEST(BarForms, CandleAndRangeNumbersReadFromAFormKeepWhatWasWrittenAndStayThatWay) {
  // Forms seldom write a candle's Average: it must not pull Low down to 0. Whatever the order of the keys, the
  // numbers end as the setters would leave them, and saving what was read is a fixed point.
  struct TCase {
    const char* Class;
    const char* Value;
    std::vector<double> Expected;  // X, Average, High, Low (, Close, Open)
  };
  const TCase cases[] = {
      {"TQVCandleStickChart", R"({"X": 1, "Open": 40, "High": 50, "Low": 35, "Close": 45})", {1, 35, 50, 35, 45, 40}},
      {"TQVCandleStickChart", R"({"X": 1, "Low": 35, "Close": 45, "High": 50, "Open": 40})", {1, 35, 50, 35, 45, 40}},
      {"TQVCandleStickChart",
       R"({"X": 1, "Open": 100, "High": 90, "Low": 80, "Close": 95})",
       {1, 80, 100, 80, 95, 100}},
      {"TQVHighLowAverageChart", R"({"X": 1, "Average": 10})", {1, 10, 10, 0}},
      {"TQVHighLowAverageChart", R"({"X": 1, "Low": 8, "High": 12, "Average": 10})", {1, 10, 12, 8}},
  };
  for (const TCase& c : cases) {
    const std::string form = std::string(R"({"qvchart": 1, "components": [{"class": ")") + c.Class +
                             R"(", "name": "S", "properties": {"Values": {"items": [)" + c.Value + "]}}}]}";
    std::unique_ptr<TForm> read = ReadForm(form);
    auto* series = static_cast<TQVCustomChart*>(read->FindComponent("S"));
    ASSERT_EQ(series->GetValues()->Count(), 1) << c.Value;
    std::vector<double> numbers;
    for (size_t d = 0; d < c.Expected.size(); ++d)
      numbers.push_back(series->GetValues()->GetItem(0)->GetValue(static_cast<int32_t>(d)));
    EXPECT_EQ(numbers, c.Expected) << c.Value;
    const std::string saved = WriteForm(*read);
    EXPECT_EQ(WriteForm(*ReadForm(saved)), saved) << c.Value;
  }
}
