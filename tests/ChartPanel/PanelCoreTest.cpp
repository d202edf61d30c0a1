/*
 * Exercises the base panel class without painting: its four axes, the series list, colours, fonts
 * and event reporting. The tests drive setters on a panel or series and then read the effect back
 * through getters, counters or a log of event names. A series comes under the panel's rule through
 * SetPanel, and from then on it takes the panel's font, selection colour and palette unless it has
 * settings of its own. The colour rotation is one counter shared between panels, so a test that
 * depends on it sets it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChartTestSupport.h"
#include "qv/ChartBasics/QVObjects.h"
#include "qv/ChartPanel.h"
#include "qv/rtl.h"
#include "qv/ui.h"
#include "qv/ui/ClassRegistry.h"

using namespace qv;
using qvtest::TRecordingListener;
using qvtest::TTestChart;

namespace {

// Panel is created with Form as its owner and Form is a fixture member, so the tests have nothing
// to delete. Objects local to a test body die before Panel does.
struct PanelCoreFixture : testing::Test {
  TComponent Form{nullptr};
  TQVCustomChartPanel* Panel = new TQVCustomChartPanel(&Form);

  // The name is set before the series joins, so handlers that run during SetPanel can already
  // report it.
  TTestChart* NewChart(const std::string& Name) {
    auto* chart = new TTestChart(&Form);
    chart->SetName(Name);
    chart->SetPanel(Panel);
    return chart;
  }
};

}  // namespace

TEST_F(PanelCoreFixture, ConstructionMakesFourAxesAndAHostForTheSeries) {
  // Horizontal axes carry dimension 0 and vertical ones dimension 1. The vertical titles are
  // turned in opposite directions, 90 on the left and 270 on the right.
  struct {
    TQVChartAxis* Axis;
    TQVChartAxisLocation Location;
    int32_t Dimension;
    int32_t TitleAngle;
  } axes[] = {{Panel->GetBottomAxis(), calBottom, 0, 0},
              {Panel->GetLeftAxis(), calLeft, 1, 90},
              {Panel->GetRightAxis(), calRight, 1, 270},
              {Panel->GetTopAxis(), calTop, 0, 0}};
  for (const auto& a : axes) {
    ASSERT_NE(a.Axis, nullptr);
    EXPECT_EQ(a.Axis->GetLocation(), a.Location);
    EXPECT_EQ(a.Axis->GetDimension(), a.Dimension);
    EXPECT_EQ(a.Axis->GetTitle()->GetAngle(), a.TitleAngle);
    EXPECT_EQ(a.Axis->GetOwnerPanel(), Panel);
  }
  EXPECT_EQ(Panel->GetAxis(haBottom), Panel->GetBottomAxis());
  EXPECT_EQ(Panel->GetAxis(haTop), Panel->GetTopAxis());
  // The "other" positions belong to no built-in axis, so callers of GetAxis must be ready for
  // null.
  EXPECT_EQ(Panel->GetAxis(haOther), nullptr);
  EXPECT_EQ(Panel->GetAxis(vaLeft), Panel->GetLeftAxis());
  EXPECT_EQ(Panel->GetAxis(vaRight), Panel->GetRightAxis());
  EXPECT_EQ(Panel->GetAxis(vaOther), nullptr);
  EXPECT_EQ(Panel->GetWidth(), 400);
  EXPECT_EQ(Panel->GetHeight(), 300);
  EXPECT_EQ(Panel->GetSelectionColor(), 0xFFD3D3D3u);
  EXPECT_EQ(Panel->GetChartColorScheme(), csDefault);
  EXPECT_EQ(Panel->GetChartColorList(), DefaultColorList);
  EXPECT_EQ(Panel->GetDrawAreas(), AllChartPanelAreas);
  EXPECT_EQ(Panel->GetUserActions().ToInt(), 11u);
  EXPECT_EQ(Panel->GetUserZoom().ToInt(), 8u);
  EXPECT_EQ(Panel->GetUserPan().ToInt(), 10u);
  EXPECT_EQ(Panel->GetUserSelect().ToInt(), 12u);
  EXPECT_EQ(Panel->GetUserProportional().ToInt(), 1u);
  TLayout* layout = Panel->GetChartLayout();
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->GetParent(), Panel);
  EXPECT_EQ(layout->GetOwner(), Panel);
  // The layout is made by the panel itself, so it is kept out of what gets stored with a form.
  EXPECT_FALSE(layout->GetStored());
  EXPECT_TRUE(layout->GetClipChildren());
  EXPECT_EQ(GetClass("TQVCustomChartPanel"), TQVCustomChartPanel::StaticClass());
  EXPECT_EQ(GetClass("TQVCustomChart"), TQVCustomChart::StaticClass());
}

TEST(TQVCustomChartPanel, AtDesignTimeOnlyLeftAndBottomAxesShowTitlesNamedAfterTheirSide) {
  TComponent designer(nullptr);
  // The flag is set on the owner before the panel is built, because the axis visibility checked
  // below is decided by the time the constructor returns.
  designer.SetDesigning(true);
  auto* panel = new TQVCustomChartPanel(&designer);
  EXPECT_TRUE(panel->GetLeftAxis()->GetVisible());
  EXPECT_TRUE(panel->GetBottomAxis()->GetVisible());
  EXPECT_FALSE(panel->GetRightAxis()->GetVisible());
  EXPECT_FALSE(panel->GetTopAxis()->GetVisible());
  EXPECT_EQ(panel->GetLeftAxis()->GetTitle()->GetText(), "calLeft");
  // At design time a series is a child of the panel itself.
  auto* chart = new TTestChart(&designer);
  chart->SetPanel(panel);
  EXPECT_EQ(chart->GetParent(), panel);
}

// Pins the order of reports: listeners hear of a series first, then the panel's own event, and the
// general OnChange comes last.
TEST_F(PanelCoreFixture, AddingAndRemovingSeriesIsReported) {
  std::vector<std::string> log;
  TRecordingListener listener("listener.", &log);
  Panel->GetListeners()->Add(&listener);
  Panel->SetOnAddChart([&](TObject* Sender, TQVCustomChart* C) {
    EXPECT_EQ(Sender, Panel);
    log.push_back("OnAddChart(" + C->GetName() + ")");
  });
  Panel->SetOnDeleteChart([&](TObject*, TQVCustomChart* C) { log.push_back("OnDeleteChart(" + C->GetName() + ")"); });
  Panel->SetOnChange([&](TObject*) { log.push_back("OnChange"); });
  auto* chart = new TTestChart(&Form);
  chart->SetName("S1");
  chart->SetPanel(Panel);
  ASSERT_GE(log.size(), 3u);
  // The comparison covers the first three entries, so further changes caused by joining may follow
  // them.
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3),
            (std::vector<std::string>{"listener.ChartAdded(S1)", "OnAddChart(S1)", "OnChange"}));
  log.clear();
  chart->SetPanel(Panel);  // already there: nothing
  EXPECT_TRUE(log.empty());
  chart->SetPanel(nullptr);
  // On removal the three reports are the last entries, so whatever leaving triggers earlier does
  // not matter here.
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
            (std::vector<std::string>{"listener.ChartDeleted(S1)", "OnDeleteChart(S1)", "OnChange"}));
  // The listener is a local and Panel outlives it, so it is taken off the list before it goes out
  // of scope.
  Panel->GetListeners()->Remove(&listener);

  TChartPanelListeners others;
  TRecordingListener other;
  others.Add(&other);
  Panel->SetListeners(&others);
  EXPECT_EQ(Panel->GetListeners()->Count(), 1);
  EXPECT_EQ((*Panel->GetListeners())[0], &other);
  // The same lifetime rule applies here: the list is emptied while the other listener still
  // exists.
  Panel->GetListeners()->Clear();
}

TEST_F(PanelCoreFixture, ChartColorSchemeRecoloursTheSeriesByPosition) {
  std::vector<TTestChart*> charts;
  // Eleven series against a palette of ten colours force a wrap: series 10 gets colour 10 % 10 =
  // 0, the same as series 0.
  for (int i = 0; i < 11; ++i) charts.push_back(NewChart("S" + std::to_string(i)));
  // This colour is a marker: were the call with the unchanged scheme to recolour anything, it
  // would be lost.
  charts[0]->SetColor(0xFF123456);
  Panel->SetChartColorScheme(csDefault);  // unchanged: nothing happens
  EXPECT_EQ(charts[0]->GetColor(), 0xFF123456u);

  charts[1]->GetValues()->Add(1);
  // Two values are needed to tell colouring by index from one colour for the whole series; the
  // second value must get palette entry 1.
  charts[1]->GetValues()->Add(2);
  Panel->SetChartColorScheme(csBlues);
  EXPECT_EQ(Panel->GetChartColorList(), BluesColorList);
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(charts[static_cast<size_t>(i)]->GetColor(), BluesColorList[static_cast<size_t>(i % 10)]);
  // Series that follow the panel's scheme recolour their values by index as well.
  EXPECT_EQ(charts[1]->GetValues()->GetItem(1)->GetColor(), BluesColorList[1]);
  // Choosing a scheme also puts the shared rotation back to 0, although adding the values had used
  // colours from it.
  EXPECT_EQ(GetChartColorRotation(), 0);

  TColorList own{};
  own.fill(0xFF0A0B0C);
  Panel->SetChartColorList(own);
  // Giving the panel a list of its own switches the scheme to csCustom without a separate call.
  EXPECT_EQ(Panel->GetChartColorScheme(), csCustom);
  EXPECT_EQ(charts[10]->GetColor(), 0xFF0A0B0Cu);
  Panel->SetChartColorScheme(csCustom);  // already custom
  Panel->SetChartColorScheme(csGreens);
  EXPECT_EQ(charts[2]->GetColor(), GreensColorList[2]);
}

TEST(TQVCustomChartPanel, PanelsShareOneColourRotation) {
  TComponent form(nullptr);
  auto* a = new TQVCustomChartPanel(&form);
  auto* b = new TQVCustomChartPanel(&form);
  // The counter is global and keeps whatever earlier tests left in it, so the expected indices
  // hold only after this reset.
  SetChartColorRotation(0);
  EXPECT_EQ(a->GetChartColor(), DefaultColorList[0]);
  EXPECT_EQ(b->GetChartColor(), DefaultColorList[1]);
  EXPECT_EQ(a->GetChartColor(), DefaultColorList[2]);
  b->SetChartColorScheme(csPastels);
  EXPECT_EQ(b->GetChartColor(), PastelsColorList[0]);
  // Panel b took index 0 from its own palette, so panel a continues with index 1 from the default
  // one: the position is shared, the palettes are not.
  EXPECT_EQ(a->GetChartColor(), DefaultColorList[1]);

  // Values of a series in a panel take the panel's next colour.
  SetChartColorRotation(5);
  auto* chart = new TTestChart(&form);
  chart->SetPanel(b);
  chart->GetValues()->Add(1);
  // The counter was at 5 and one colour is used up before the value is added, so the value gets
  // index 6.
  EXPECT_EQ(chart->GetValues()->GetItem(0)->GetColor(), PastelsColorList[6]);
}

TEST_F(PanelCoreFixture, TheBaseFontReachesTheAxisFontsWithOneChange) {
  int changes = 0;
  Panel->SetOnChange([&](TObject*) { ++changes; });
  TFont bigger;
  bigger.SetSize(20);
  Panel->SetFont(&bigger);
  // Eight axis fonts follow the base font, two on each of four axes, yet the panel reports a
  // single change.
  EXPECT_EQ(changes, 1);
  for (TQVChartAxis* axis :
       {Panel->GetBottomAxis(), Panel->GetTopAxis(), Panel->GetLeftAxis(), Panel->GetRightAxis()}) {
    EXPECT_EQ(axis->GetTitle()->GetFont()->GetSize(), 20);
    EXPECT_EQ(axis->GetLabels()->GetFont()->GetSize(), 20);
  }
  changes = 0;
  Panel->GetLeftAxis()->SetFormat("0.0");  // an axis setting
  EXPECT_GE(changes, 1);
}

TEST_F(PanelCoreFixture, SelectionColourGoesToTheSeriesAndToNewMembers) {
  TTestChart* a = NewChart("A");
  Panel->SetSelectionColor(0xFF00FF00);
  EXPECT_EQ(a->SelectionColorChanges, 1);
  Panel->SetSelectionColor(0xFF00FF00);
  // The count stays at 1 because setting the same colour again does not notify the series.
  EXPECT_EQ(a->SelectionColorChanges, 1);
  TTestChart* b = NewChart("B");
  EXPECT_EQ(b->GetSelectionColor(), 0xFF00FF00u);  // taken while joining
  b->SetSelectionColor(0xFF0000FF);
  // A colour set on the series itself cuts the link to the panel; switching the link back on
  // fetches the panel's colour at once.
  EXPECT_FALSE(b->GetParentSelectionColor());
  b->SetParentSelectionColor(true);
  EXPECT_EQ(b->GetSelectionColor(), 0xFF00FF00u);
}

TEST_F(PanelCoreFixture, ASeriesJoiningTakesThePanelFontWhenItFollowsIt) {
  TFont font;
  font.SetFamily("DejaVu Serif");
  Panel->SetFont(&font);
  TTestChart* follows = NewChart("F");
  EXPECT_EQ(follows->GetFont()->GetFamily(), "DejaVu Serif");
  auto* own = new TTestChart(&Form);
  // The link is cut before joining, since SetPanel is the moment at which a following series takes
  // the panel's font.
  own->SetParentFont(false);
  own->SetPanel(Panel);
  EXPECT_EQ(own->GetFont()->GetFamily(), "DejaVu Sans");
}

TEST_F(PanelCoreFixture, VisibilityInsideTheSeriesUpdateBracketIsNotAChange) {
  TTestChart* chart = NewChart("S1");
  int chartChanges = 0;
  Panel->SetOnChartChange([&](TObject*, TQVCustomChart*) { ++chartChanges; });
  chart->BeginUpdate();
  chart->SetVisible(false);
  EXPECT_EQ(chartChanges, 0);
  // The visible count is current inside the bracket; it is the report to the panel that waits for
  // EndUpdate.
  EXPECT_EQ(Panel->GetCharts()->GetNumVisible(), 0);
  chart->EndUpdate();  // the bracket's end reports the series once
  EXPECT_EQ(chartChanges, 1);
}

TEST_F(PanelCoreFixture, LegendStringsAndValueEvents) {
  TTestChart* chart = NewChart("S1");
  TQVChartValue* value = chart->GetValues()->Add(1);
  TStringList lines;
  Panel->SetOnGetLegendStrings([](TObject*, TStrings* S) { S->Add("extra"); });
  Panel->GetLegendStrings(&lines);
  // The series in the panel adds no line here: the single line comes from the handler.
  EXPECT_EQ(lines.Count(), 1);
  std::vector<std::string> log;
  Panel->SetOnChartValueVisibleChange([&](TObject*, TQVCustomChart* C, TQVChartValue* V) {
    EXPECT_EQ(C, chart);
    EXPECT_EQ(V, value);
    log.push_back("visible");
  });
  Panel->SetOnChartValueChange([&](TObject*, TQVCustomChart*, TQVChartValue*) { log.push_back("value"); });
  value->SetVisible(false);
  // Hiding one value fires two events, the specific one before the general one.
  EXPECT_EQ(log, (std::vector<std::string>{"visible", "value"}));
  EXPECT_EQ(chart->GetValues()->GetVisibleCount(), 0);
}
