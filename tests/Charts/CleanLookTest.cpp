// The clean look, padded ranges, tick labels kept inside the panel, and saving a panel to a file.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/rtl.h"
#include "qv/ui.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

// Holds a panel and the lines added to it. The lines are freed with Panel, so the pointers in
// Lines must not be used after it. Lines keeps the order of adding, which is the order in which
// the clean look hands out colours.
struct TPanelWithLines {
  std::unique_ptr<TQVChartPanel> Panel = std::make_unique<TQVChartPanel>(nullptr);
  std::vector<TQVLineChart*> Lines;  // owned by the panel

  TQVLineChart* Add(std::initializer_list<std::pair<double, double>> Points) {
    auto* line = new TQVLineChart(Panel.get());
    line->SetPanel(Panel.get());
    for (const auto& [x, y] : Points) line->GetValues()->Add(x, y);
    Lines.push_back(line);
    return line;
  }
};

// Draws the whole panel onto a fresh recording canvas. The operations read from it are pointers,
// so the caller has to keep the canvas while using them.
std::unique_ptr<TRecordingCanvas> Paint(TQVCustomChartPanel& Panel) {
  auto canvas = std::make_unique<TRecordingCanvas>();
  Panel.Draw(*canvas, Panel.LocalRect());
  return canvas;
}

}  // namespace

// An automatic range gets 4 % of its span at either end: 2..100 has a span of 98, so the top
// becomes 100 + 3.92 and the bottom, 2 - 3.92, stops at 0. For 104..148 that gives 102.24 and
// 149.76, which then go out to the round 100 and 150. A single value has no span and gets a tenth
// of its size, 5 giving 4.5..5.5, and zero gets 1 either side.
TEST(PaddedRange, AutomaticEndsAreWidened) {
  struct TCase {
    const char* Name;
    std::vector<double> Ys;
    double Min, Max;
  } cases[] = {
      {"to the next round step", {104, 148}, 100, 150},
      {"a positive range stays positive", {2, 100}, 0, 103.92},
      {"a negative range stays negative", {-100, -2}, -103.92, 0},
      {"across zero, the round step far", {-50, 50}, -54, 54},
      {"one value", {5, 5}, 4.5, 5.5},
      {"one zero", {0}, -1, 1},
      {"one negative value", {-20}, -22, -18},
  };
  for (const TCase& c : cases) {
    TPanelWithLines p;
    TQVLineChart* line = p.Add({});
    for (size_t i = 0; i < c.Ys.size(); ++i) line->GetValues()->Add(double(i), c.Ys[i]);
    TQVChartAxis* axis = p.Panel->GetLeftAxis();
    axis->SetPaddedRange(true);
    axis->UpdateAxisValues();
    EXPECT_NEAR(axis->GetMinimum(), c.Min, 1e-9) << c.Name;
    EXPECT_NEAR(axis->GetMaximum(), c.Max, 1e-9) << c.Name;
    EXPECT_EQ(axis->GetZoomMinimum(), axis->GetMinimum()) << c.Name;
  }
}

// Date and logarithmic axes pad by rules of their own. The test goes on with the same line: its
// second value sets both the date span of 100 days and the Y range 1..1000.
TEST(PaddedRange, DatesLogarithmicAndFixedEnds) {
  TPanelWithLines p;
  TQVLineChart* line = p.Add({});
  line->GetValues()->SetDateTimeAxes({xyX});
  const TDateTime d = EncodeDate(2024, 3, 12);
  line->GetValues()->Add(d, 1.0);
  TQVChartAxis* bottom = p.Panel->GetBottomAxis();
  bottom->SetPaddedRange(true);
  bottom->UpdateAxisValues();
  EXPECT_EQ(bottom->GetMinimum(), d - 1) << "one date: a day either side";
  EXPECT_EQ(bottom->GetMaximum(), d + 1);
  line->GetValues()->Add(d + 100, 1000.0);
  bottom->UpdateAxisValues();
  // The two days are taken from the data's end, not from the d - 1 of the first update: the
  // padding is worked out afresh and does not pile up over updates.
  EXPECT_NEAR(bottom->GetMinimum(), d - 2, 1e-9) << "dates: 2 % of the span";
  EXPECT_NEAR(bottom->GetMaximum(), d + 102, 1e-9);

  TQVChartAxis* left = p.Panel->GetLeftAxis();
  left->SetOptions(left->GetOptions() + aoLogarithmic);
  left->SetPaddedRange(true);
  left->UpdateAxisValues();
  // 1..1000 spans three decades; 4 % of them is 0.12, so the bottom is 10^-0.12, about 0.759, and
  // the top about 1318. Padding by a ratio keeps the bottom above zero, which a logarithmic axis
  // needs.
  EXPECT_NEAR(left->GetMinimum(), 1 / std::pow(1000.0, 0.04), 1e-12) << "logarithmic: 4 % of the decades";
  EXPECT_GT(left->GetMinimum(), 0);
  // A hand-set end stays where it was put; only the automatic one moves.
  left->SetMinimum(0.5);
  // Setting the end is enough to take it off automatic; no option is changed here.
  left->UpdateAxisValues();
  EXPECT_EQ(left->GetMinimum(), 0.5);
  EXPECT_GT(left->GetMaximum(), 1000);
}

TEST(TickLabels, FirstAndLastLabelsStayInsideThePanel) {
  // Without a left axis the plot starts 10 pixels from the edge: the first bottom label, centred on its
  // tick, would reach out of the panel.
  for (const bool clean : {false, true}) {
    TPanelWithLines p;
    if (clean) p.Panel->SetLook(clClean);
    p.Panel->GetLeftAxis()->SetVisible(false);
    p.Panel->GetLegend()->SetVisible(false);
    p.Panel->GetBottomAxis()->SetSnapGrid(true);
    p.Add({{1000000, 1}, {2000000, 2}});
    auto canvas = Paint(*p.Panel);
    int labels = 0;
    for (const TRecordedOp* op : canvas->OpsNamed("FillText")) {
      // With the left axis and the legend hidden, a text with a thousands group is a label of the
      // bottom axis.
      if (op->Text.find(",000") == std::string::npos) continue;
      ++labels;
      EXPECT_GE(op->Rect.Left, 3.0f) << op->Text << (clean ? " (clean)" : "");
      EXPECT_LE(op->Rect.Right, p.Panel->GetWidth() - 3.0f) << op->Text;
    }
    EXPECT_GE(labels, 2);
  }
}

TEST(CleanLook, OneCallGivesThePublishedLook) {
  TPanelWithLines p;
  p.Panel->SetLook(clClean);
  EXPECT_FALSE(p.Panel->GetGradient()->GetVisible());
  EXPECT_FALSE(p.Panel->GetChartShadow()->GetVisible());
  EXPECT_FALSE(p.Panel->GetLegend()->GetShadow()->GetVisible());
  // The header is emptied but left visible, unlike the footer, so setting a text later is enough
  // to show it.
  EXPECT_EQ(p.Panel->GetHeader()->GetText(), "");
  EXPECT_EQ(p.Panel->GetFooter()->GetText(), "");
  EXPECT_FALSE(p.Panel->GetFooter()->GetVisible());
  EXPECT_EQ(p.Panel->GetBackground()->GetBrush()->GetColor(), 0xFFFFFFFFu);
  EXPECT_EQ(p.Panel->GetLegend()->GetLegendStyle(), lsCharts);
  for (TQVChartAxis* axis : {p.Panel->GetLeftAxis(), p.Panel->GetBottomAxis()}) {
    EXPECT_TRUE(axis->GetCalendarTicks());
    EXPECT_TRUE(axis->GetPaddedRange());
    EXPECT_EQ(axis->GetGrid()->GetGridPen()->GetDash(), sdaSolid);
    EXPECT_EQ(axis->GetGrid()->GetGridPen()->GetColor(), CleanGridColor);
  }
  // A title set afterwards shows as usual.
  p.Panel->GetHeader()->SetText("Prices");
  auto canvas = Paint(*p.Panel);
  bool title = false;
  for (const TRecordedOp* op : canvas->OpsNamed("FillText")) title = title || op->Text == "Prices";
  EXPECT_TRUE(title);
}

// With one colour per value switched off, the nine values of a line use up a single entry of the
// list, so line s gets entry s.
TEST(CleanLook, SeriesGetDistinctColoursInOrderWhateverTheirValueCounts) {
  TPanelWithLines p;
  p.Panel->SetLook(clClean);
  for (int s = 0; s < 3; ++s) {
    TQVLineChart* line = p.Add({});
    for (int i = 0; i < 9; ++i) line->GetValues()->Add(i, i * (s + 1));
  }
  const TColorList& colours = p.Panel->GetChartColorList();
  for (size_t s = 0; s < 3; ++s) {
    EXPECT_EQ(p.Lines[s]->GetColor(), colours[s]);
    EXPECT_FALSE(p.Lines[s]->GetOptions().Contains(coValueColors));
    EXPECT_FALSE(p.Lines[s]->GetOptions().Contains(coValueLabels));
  }
  // Every segment of a line is drawn in its series' colour.
  auto canvas = Paint(*p.Panel);
  std::set<TAlphaColor> lineColours;
  for (const TRecordedOp* op : canvas->OpsNamed("DrawPolyline")) lineColours.insert(op->Color);
  for (size_t s = 0; s < 3; ++s) EXPECT_TRUE(lineColours.count(colours[s])) << s;
}

TEST(CleanLook, ASavedFormReadsBackToTheSamePicture) {
  TForm form;
  auto* panel = new TQVChartPanel(&form);
  panel->SetName("Panel1");
  panel->SetLook(clClean);
  panel->GetHeader()->SetText("Two lines");
  for (int s = 0; s < 2; ++s) {
    auto* line = new TQVLineChart(&form);
    line->SetName("Line" + std::to_string(s + 1));
    line->SetPanel(panel);
    line->GetValues()->SetDateTimeAxes({xyX});
    for (int i = 0; i < 9; ++i) line->GetValues()->Add(EncodeDate(2020 + i, 1, 1), i * (s + 2));
  }
  // A change made after the look is kept as well.
  auto* first = static_cast<TQVLineChart*>(form.GetComponent(1));
  // Component 1 is Line1, since the panel was created first. Its own colour has to win over the
  // look's when the form is read back.
  first->SetColor(0xFFAA0000);
  const std::string saved = WriteForm(form);
  EXPECT_NE(saved.find("\"Look\": \"clClean\""), std::string::npos);
  auto back = ReadForm(saved);
  EXPECT_EQ(WriteForm(*back), saved);
  auto* panelBack = static_cast<TQVChartPanel*>(back->GetComponent(0));
  EXPECT_EQ(Paint(*panel)->ToJson(), Paint(*panelBack)->ToJson());
}

// The look stands in the form before the lines, yet A and B still get the first two colours. C
// states its options itself, so the coValueColors that the look takes off A stays on for C.
TEST(CleanLook, OneLineOfAFormGivesTheLook) {
  auto form = ReadForm(R"({"qvchart": 1, "components": [
    {"class": "TQVChartPanel", "name": "P", "properties": {"Look": "clClean"}},
    {"class": "TQVLineChart", "name": "A", "properties": {"Panel": "P",
      "Values": {"items": [{"X": 1, "Y": 1}, {"X": 2, "Y": 2}, {"X": 3, "Y": 3}]}}},
    {"class": "TQVLineChart", "name": "B", "properties": {"Panel": "P",
      "Values": {"items": [{"X": 1, "Y": 2}, {"X": 2, "Y": 3}, {"X": 3, "Y": 1}]}}},
    {"class": "TQVLineChart", "name": "C", "properties": {"Panel": "P", "Options": ["coLegend", "coValueColors"]}}
  ]})");
  auto* panel = static_cast<TQVChartPanel*>(form->FindComponent("P"));
  auto* a = static_cast<TQVLineChart*>(form->FindComponent("A"));
  auto* b = static_cast<TQVLineChart*>(form->FindComponent("B"));
  auto* c = static_cast<TQVLineChart*>(form->FindComponent("C"));
  EXPECT_FALSE(panel->GetGradient()->GetVisible());
  EXPECT_EQ(a->GetColor(), panel->GetChartColorList()[0]);
  EXPECT_EQ(b->GetColor(), panel->GetChartColorList()[1]);
  EXPECT_FALSE(a->GetOptions().Contains(coValueColors));
  EXPECT_TRUE(c->GetOptions().Contains(coValueColors)) << "options the form gives are kept";
}

TEST(SaveChartToFile, WritesEachFormatAndKeepsTheRepaintHandler) {
  int repaints = 0;  // outlives the panel, whose handler counts into it
  TQVChartPanel panel(nullptr);
  panel.SetLook(clClean);
  // Declared after the panel, so it is destroyed first, while the panel it is attached to still
  // exists.
  TQVLineChart line(nullptr);
  line.SetPanel(&panel);
  line.GetValues()->Add(1, 1);
  line.GetValues()->Add(2, 3);
  panel.SetRepaintHandler([&repaints](TObject*) { ++repaints; });
  const fs::path out = fs::path(QV_TEST_OUTPUT_DIR) / "save-chart";
  fs::create_directories(out);
  for (const char* name : {"chart.png", "chart.svg", "chart.pdf"}) {
    const fs::path path = out / name;
    fs::remove(path);
    // 300 x 200 at scale 2 gives the 600 x 400 pixels checked below; the size is for the file, and
    // the panel is 400 wide again afterwards.
    SaveChartToFile(panel, path.string(), 300, 200, 2);
    EXPECT_GT(fs::file_size(path), 100u) << name;
  }
  TBitmap png;
  png.LoadFromFile((out / "chart.png").string());
  EXPECT_EQ(png.GetWidth(), 600);
  EXPECT_EQ(png.GetHeight(), 400);
  EXPECT_EQ(panel.GetWidth(), 400) << "the panel gets its size back";
  // Saving and the set-up may have counted already, so the count starts anew for the one direct
  // repaint.
  repaints = 0;
  panel.Repaint();
  EXPECT_EQ(repaints, 1) << "a window showing the panel keeps its repaints";
  // The format follows from the file extension; one that is not supported raises and leaves no
  // file.
  EXPECT_THROW(SaveChartToFile(panel, (out / "chart.gif").string()), Exception);
  EXPECT_FALSE(fs::exists(out / "chart.gif"));
}

TEST(CalendarAxis, LabelsAndGridLinesFallOnCalendarTicks) {
  TPanelWithLines p;
  p.Panel->SetLook(clClean);
  p.Panel->SetWidth(800);
  TQVLineChart* line = p.Add({});
  line->GetValues()->SetDateTimeAxes({xyX});
  line->GetValues()->Add(EncodeDate(2004, 8, 19), 100);
  // The padding of 2 %, about 30 days of 1517, reaches neither 1 January 2004 nor 1 January 2009,
  // so four New Year's days, 2005 to 2008, lie on the axis.
  line->GetValues()->Add(EncodeDate(2008, 10, 14), 700);
  auto canvas = Paint(*p.Panel);
  TQVChartAxis* bottom = p.Panel->GetBottomAxis();
  ASSERT_TRUE(bottom->UsesCalendarTicks());
  std::vector<std::string> years;
  for (const TRecordedOp* op : canvas->OpsNamed("FillText"))
    if (op->Text.size() == 4 && op->Text[0] == '2') years.push_back(op->Text);
  EXPECT_EQ(years, (std::vector<std::string>{"2008", "2007", "2006", "2005"}));
  // One vertical grid line at each 1 January, where the axis maps it.
  std::vector<float> gridX;
  for (const TRecordedOp* op : canvas->OpsNamed("DrawLine"))
    if (op->Color == CleanGridColor && op->Points[0].X == op->Points[1].X) gridX.push_back(op->Points[0].X);
  ASSERT_EQ(gridX.size(), 4u);
  const TRectF plot = p.Panel->GetChartRect();
  // The grid lines come in the same order as the labels, from 2008 down, and are drawn on rounded
  // pixels, so the expected position is rounded too.
  for (size_t i = 0; i < 4; ++i)
    EXPECT_NEAR(gridX[i], CanvasRound(bottom->AxisToPixel(EncodeDate(2008 - int(i), 1, 1), plot)), 0.01) << i;
  // Without calendar ticks the same axis steps by day counts again.
  bottom->SetCalendarTicks(false);
  Paint(*p.Panel);
  EXPECT_FALSE(bottom->UsesCalendarTicks());
}
