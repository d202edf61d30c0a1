/*
 * Checks how a series lives with its panel, axes and group: joining and leaving, notifications,
 * copying, saving, colours and deletion in different orders. TTestChart replaces drawing and
 * selecting with recorders of state, so the tests can look at what surrounds those steps. Most
 * tests use a form that owns both panel and series. A series without a panel works through its two
 * local axes, and much of what follows checks that it returns to them whenever a panel or a
 * borrowed axis goes away. The last tests compare the index window of a zoomed axis with a plain
 * scan.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ChartTestSupport.h"
#include "qv/ChartPanel.h"
#include "qv/rtl.h"
#include "qv/ui.h"
#include "qv/ui/ClassRegistry.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;
using qvtest::TRecordingListener;
using qvtest::TTestChart;

namespace qvtest {

// The type ctLine is also what the glyph test for series drawing relies on when it picks the
// expected path.
QV_DEFINE_CLASS(TTestChart, TQVCustomChart, (MakeInstance<TTestChart, TComponent>),
                &TQVCustomChart::PublishChartProperties, ctLine)

static const TClassRegistration TestChartRegistration(TTestChart::StaticClass());

TTestChart::TTestChart(TComponent* AOwner) : TQVCustomChart(AOwner) { RecreateChartValues(); }

// Three values, which is the count the preview test expects.
void TTestChart::CreatePreviewValues() {
  for (double x : {1.0, 2.0, 3.0}) GetValues()->Add(x);
}

// Counts the call and notes the state before it may throw, so both are known after a failed
// drawing too.
void TTestChart::InternalDraw(TCanvas& Canvas, const TRectF& ARect) {
  TQVCustomChart::InternalDraw(Canvas, ARect);
  ++Draws;
  StateInDraw = GetState();
  if (ThrowInDraw) throw Exception("drawing failed");
}

// Selects nothing and just notes the state. A test can therefore tell whether Select came this far
// and under which state.
void TTestChart::InternalSelect(const TRectF&, TQVChartSelectionAction) { StateInSelect = GetState(); }

}  // namespace qvtest

namespace {

// A form that owns a panel and named series.
struct PanelFixture : testing::Test {
  // Declared before Panel, whose initializer needs it. The form owns panel and series, so tests
  // delete by hand just what they want gone early.
  TComponent Form{nullptr};
  TQVCustomChartPanel* Panel = new TQVCustomChartPanel(&Form);

  // The name is set before the panel, so notifications sent on joining can already carry it.
  TTestChart* NewChart(const std::string& Name, TQVCustomChartPanel* APanel = nullptr) {
    auto* chart = new TTestChart(&Form);
    chart->SetName(Name);
    if (APanel != nullptr) chart->SetPanel(APanel);
    return chart;
  }
};

bool Bound(const TQVChartAxis* Axis, const TQVCustomChart* Chart) { return Axis->GetCharts()->IndexOf(Chart) >= 0; }

}  // namespace

TEST_F(PanelFixture, AStandAloneSeriesUsesItsOwnAxesUntilItJoinsAPanel) {
  TTestChart* chart = NewChart("S1");
  EXPECT_EQ(chart->GetWidth(), 100);
  EXPECT_EQ(chart->GetHeight(), 75);
  // Kept from the time before joining, so that the end of the test can see the very same axes come
  // back.
  TQVChartAxis* localH = chart->GetLocalHorizontalAxis();
  TQVChartAxis* localV = chart->GetLocalVerticalAxis();
  EXPECT_EQ(chart->GetHorizontalAxis(), localH);
  EXPECT_EQ(chart->GetVerticalAxis(), localV);
  EXPECT_EQ(localH->GetLocation(), calBottom);
  EXPECT_EQ(localV->GetLocation(), calLeft);
  EXPECT_FALSE(localH->GetVisible());
  EXPECT_TRUE(Bound(localH, chart));
  EXPECT_TRUE(chart->IsVisible());
  EXPECT_EQ(chart->GetOptions(), DefaultChartOptions);
  EXPECT_EQ(chart->GetCursor(), crHandPoint);

  chart->SetPanel(Panel);
  EXPECT_EQ(chart->GetHorizontalAxis(), Panel->GetBottomAxis());
  EXPECT_EQ(chart->GetVerticalAxis(), Panel->GetLeftAxis());
  // A series is listed by the axis it uses now and leaves the list of the previous one; otherwise
  // the old axis would go on taking its range from it.
  EXPECT_TRUE(Bound(Panel->GetBottomAxis(), chart));
  EXPECT_FALSE(Bound(localH, chart));
  EXPECT_EQ(Panel->GetCharts()->IndexOf(chart), 0);
  EXPECT_EQ(chart->GetParent(), Panel->GetChartLayout());
  EXPECT_EQ(chart->GetAlign(), alClient);
  EXPECT_FALSE(chart->GetHitTest());

  chart->SetHorizAxis(haTop);
  EXPECT_EQ(chart->GetHorizontalAxis(), Panel->GetTopAxis());
  EXPECT_FALSE(Bound(Panel->GetBottomAxis(), chart));
  chart->SetVertAxis(vaRight);
  EXPECT_EQ(chart->GetVerticalAxis(), Panel->GetRightAxis());
  // No axis has been given for haOther. In a panel this leaves the series without a horizontal
  // axis, and then it does not count as visible.
  chart->SetHorizAxis(haOther);
  EXPECT_EQ(chart->GetHorizontalAxis(), nullptr);
  EXPECT_FALSE(chart->IsVisible());

  // Leaving the panel brings back the local axes even though the series last stood on haOther.
  chart->SetPanel(nullptr);
  EXPECT_EQ(chart->GetHorizontalAxis(), localH);
  EXPECT_EQ(chart->GetVerticalAxis(), localV);
  EXPECT_EQ(chart->GetParent(), nullptr);
  EXPECT_EQ(chart->GetAlign(), alNone);
  EXPECT_TRUE(chart->GetHitTest());
  EXPECT_EQ(Panel->GetCharts()->Count(), 0);
  EXPECT_EQ(Panel->GetRightAxis()->GetCharts()->Count(), 0);
}

TEST_F(PanelFixture, MovingToAnotherPanelLeavesTheFirst) {
  auto* other = new TQVCustomChartPanel(&Form);
  TTestChart* chart = NewChart("S1", Panel);
  // The list and SetPanel are two ways to the same result: the series leaves the lists and axes of
  // the first panel before it belongs to the second.
  other->GetCharts()->Add(chart);  // adding to a panel's list joins that panel
  EXPECT_EQ(chart->GetPanel(), other);
  EXPECT_EQ(Panel->GetCharts()->Count(), 0);
  EXPECT_EQ(other->GetCharts()->Count(), 1);
  EXPECT_FALSE(Bound(Panel->GetLeftAxis(), chart));
  EXPECT_TRUE(Bound(other->GetLeftAxis(), chart));
  other->GetCharts()->Remove(chart);
  EXPECT_EQ(chart->GetPanel(), nullptr);
  EXPECT_EQ(chart->GetHorizontalAxis(), chart->GetLocalHorizontalAxis());
}

// The group style belongs to the group as a whole: setting it on one member changes the others,
// together with their coOffsetVertical option. Series C has no group set and stays as it was.
TEST_F(PanelFixture, GroupStyleReachesEverySeriesOfTheGroup) {
  TTestChart* a = NewChart("A", Panel);
  TTestChart* b = NewChart("B", Panel);
  TTestChart* c = NewChart("C", Panel);
  a->SetGroup(1);
  b->SetGroup(1);
  a->SetGroupStyle(gsStacked);
  for (TTestChart* s : {a, b}) {
    EXPECT_EQ(s->GetGroupStyle(), gsStacked);
    EXPECT_TRUE(s->GetOptions().Contains(coOffsetVertical));
  }
  EXPECT_EQ(c->GetGroupStyle(), gsNone);
  EXPECT_FALSE(c->GetOptions().Contains(coOffsetVertical));
  EXPECT_TRUE(Panel->GetLeftAxis()->GetNeedAxisUpdate());

  // A series joining the value axis takes its group's stacking.
  TTestChart* d = NewChart("D");
  // The group is set while D is still alone, so joining the panel is the moment at which it meets
  // the stacking of A and B.
  d->SetGroup(1);
  d->SetPanel(Panel);
  EXPECT_EQ(d->GetGroupStyle(), gsStacked);

  // Set through B this time; any member can switch the style for all of them.
  b->SetGroupStyle(gsNone);
  for (TTestChart* s : {a, b, d}) {
    EXPECT_EQ(s->GetGroupStyle(), gsNone);
    EXPECT_FALSE(s->GetOptions().Contains(coOffsetVertical));
  }
  // The offset is stored but counts as 0 as long as the group is not stacked. Once the style is
  // gsStacked100, the stored 5 takes effect.
  a->SetOffsetVertical(5);
  EXPECT_EQ(a->GetAdjOffsetVertical(), 0);
  a->SetGroupStyle(gsStacked100);
  EXPECT_EQ(a->GetAdjOffsetVertical(), 5);
  // A negative group number becomes 0.
  a->SetGroup(-3);
  EXPECT_EQ(a->GetGroup(), 0);
  EXPECT_EQ(a->GetGroupDimension(), 1);
}

TEST_F(PanelFixture, GroupIndexIsThePositionOnTheValueAxis) {
  TTestChart* a = NewChart("A", Panel);
  TTestChart* b = NewChart("B", Panel);
  EXPECT_EQ(a->GetGroupIndex(), 0);
  EXPECT_EQ(b->GetGroupIndex(), 1);
  // Moving B to the front pushes A back by one.
  b->SetGroupIndex(0);
  EXPECT_EQ(b->GetGroupIndex(), 0);
  EXPECT_EQ(a->GetGroupIndex(), 1);
  // Without a value axis there is no list to have a position in, hence -1.
  b->SetVertAxis(vaOther);
  EXPECT_EQ(b->GetGroupIndex(), -1);
}

TEST(TQVCustomChart, PublishedPropertiesSurviveAFormRoundTrip) {
  TForm form;
  auto* panel = new TQVCustomChartPanel(&form);
  panel->SetName("Panel1");
  auto* chart = new TTestChart(&form);
  chart->SetName("Line1");
  // A caption of digits alone, so reading it back also shows that it stays text.
  chart->SetCaption("2024");
  chart->SetGroup(3);
  chart->SetGroupStyle(gsStacked);
  chart->SetVertAxis(vaRight);
  chart->SetValueLabelStyle(ltsValueCaption);
  chart->SetPanel(panel);
  chart->GetValues()->SetSorted(true);
  // One value with caption and colour given and one with defaults, so both ways of storing a value
  // are passed through.
  chart->GetValues()->Add(1, "a", 0xFF336699);
  chart->GetValues()->Add(2);
  std::string json = WriteForm(form);
  std::unique_ptr<TForm> read = ReadForm(json);
  auto* panel2 = As<TQVCustomChartPanel>(read->FindComponent("Panel1"));
  auto* chart2 = As<TTestChart>(read->FindComponent("Line1"));
  // Fatal, because the lines below use the pointer.
  ASSERT_NE(chart2, nullptr);
  EXPECT_EQ(chart2->GetPanel(), panel2);
  EXPECT_EQ(chart2->GetVerticalAxis(), panel2->GetRightAxis());
  EXPECT_EQ(chart2->GetCaption(), "2024");
  EXPECT_EQ(chart2->GetGroup(), 3);
  EXPECT_EQ(chart2->GetGroupStyle(), gsStacked);
  EXPECT_EQ(chart2->GetOptions(), chart->GetOptions());
  EXPECT_EQ(chart2->GetValueLabelStyle(), ltsValueCaption);
  ASSERT_EQ(chart2->GetValues()->Count(), 2);
  EXPECT_TRUE(chart2->GetValues()->GetSorted());
  EXPECT_EQ(chart2->GetValues()->GetItem(0)->GetCaption(), "a");
  EXPECT_EQ(chart2->GetValues()->GetItem(0)->GetColor(), 0xFF336699u);
  // Writing the form that was read must give the same text. This catches losses in properties that
  // the checks above do not name.
  EXPECT_EQ(WriteForm(*read), json);
  // Without a panel the series' own axes are written; preview values are not.
  chart->SetPanel(nullptr);
  chart->GetHorizontalAxis()->SetFormat("0.0");
  std::string alone = WriteProperties(*chart);
  EXPECT_NE(alone.find("HorizontalAxis"), std::string::npos) << alone;
  TTestChart preview(nullptr);
  preview.SetPreview(true);
  EXPECT_EQ(WriteProperties(preview).find("\"Values\""), std::string::npos);
}

TEST(TQVCustomChart, NewSeriesAndValuesTakeColoursFromTheSharedRotation) {
  // The rotation is shared by the whole process, so it has to start from a known place whatever
  // ran before.
  SetChartColorRotation(0);
  TTestChart a(nullptr), b(nullptr);
  EXPECT_EQ(a.GetColor(), DefaultColorList[0]);
  EXPECT_EQ(b.GetColor(), DefaultColorList[1]);
  // The two series took colours 0 and 1, so the values of B go on with 2 and 3.
  b.GetValues()->Add(1);
  b.GetValues()->Add(2);
  EXPECT_EQ(b.GetValues()->GetItem(0)->GetColor(), DefaultColorList[2]);
  EXPECT_EQ(b.GetValues()->GetItem(1)->GetColor(), DefaultColorList[3]);
  // Asked about a series, the function gives the colour of that series. The rotation stands at 4
  // by now, so the next rotation colour would be another one.
  EXPECT_EQ(GetChartColor(&a), DefaultColorList[0]);

  // A new scheme recolours the existing values by their position and sets the shared rotation back
  // to 0.
  b.SetColorScheme(csReds);
  EXPECT_EQ(GetChartColorRotation(), 0);
  EXPECT_FALSE(b.GetPanelColorScheme());
  EXPECT_EQ(b.GetValues()->GetItem(1)->GetColor(), RedsColorList[1]);
  TTestChart c(nullptr);
  EXPECT_EQ(c.GetColor(), DefaultColorList[0]);  // the rotation restarted
  // Series C has just used up position 0 of the restarted rotation, so this value takes position
  // 1, but from the red list of its own series.
  b.GetValues()->Add(3);
  EXPECT_EQ(b.GetValues()->GetItem(2)->GetColor(), RedsColorList[1]);

  TColorList own{};
  own.fill(0xFF010203);
  c.SetColorList(own);
  EXPECT_EQ(c.GetColorScheme(), csCustom);
  // Position 42 is refused in favour of 0. Asking without a series then hands out colour 0 and
  // moves the rotation on to 1.
  SetChartColorRotation(42);  // out of range: restarts at 0
  EXPECT_EQ(GetChartColor(), DefaultColorList[0]);
  EXPECT_EQ(GetChartColorRotation(), 1);
}

// Listeners and events all write to one log, so the order across series and panel can be compared.
// In the rounds checked here the listeners of the series come first, then those of the panel with
// its events, and the event of the series last.
TEST_F(PanelFixture, ChangesTravelUpTheChainInOrder) {
  TTestChart* chart = NewChart("S1", Panel);
  chart->GetValues()->Add(1);
  chart->GetValues()->Add(2);
  std::vector<std::string> log;
  // The prefix tells the two listeners apart in the shared log.
  TRecordingListener seriesListener("series.", &log), panelListener("panel.", &log);
  chart->GetListeners()->Add(&seriesListener);
  Panel->GetListeners()->Add(&panelListener);
  Panel->SetOnChartValueChange(
      [&](TObject*, TQVCustomChart*, TQVChartValue*) { log.push_back("panel.OnChartValueChange"); });
  Panel->SetOnChartChange([&](TObject*, TQVCustomChart*) { log.push_back("panel.OnChartChange"); });
  Panel->SetOnChange([&](TObject*) { log.push_back("panel.OnChange"); });
  Panel->SetOnChartValueSelectionChange(
      [&](TObject*, TQVCustomChart*, TQVChartValue*) { log.push_back("panel.OnChartValueSelectionChange"); });
  chart->SetOnValueChange([&](TObject*, TQVChartValue*) { log.push_back("series.OnValueChange"); });
  chart->SetOnChange([&](TObject*) { log.push_back("series.OnChange"); });
  chart->SetOnVisibleChange([&](TObject*) { log.push_back("series.OnVisibleChange"); });
  chart->SetOnValueSelectionChange([&](TObject*, TQVChartValue*) { log.push_back("series.OnValueSelectionChange"); });
  // Cleared first, so that finding it set later is the work of the value change below.
  Panel->GetLeftAxis()->SetNeedAxisUpdate(false);

  TQVChartValue* value = chart->GetValues()->GetItem(0);
  value->SetValue(0, 5);
  const std::vector<std::string> valueRound{"series.ValueChanged(S1,value)", "panel.ValueChanged(S1,value)",
                                            "panel.OnChartValueChange",      "panel.ChartChanged(S1)",
                                            "panel.OnChartChange",           "panel.OnChange",
                                            "series.OnValueChange"};
  EXPECT_EQ(log, valueRound);
  EXPECT_TRUE(Panel->GetLeftAxis()->GetNeedAxisUpdate());

  log.clear();
  value->SetValue(0, 5);  // no change, no notification
  EXPECT_TRUE(log.empty());

  {
    // Two changes inside the bracket give one round when it closes. As it stands for several
    // values, the round names none, and it has the same seven entries as a single change.
    TCollectionUpdate bracket(*chart->GetValues());
    value->SetValue(0, 6);
    chart->GetValues()->GetItem(1)->SetValue(0, 7);
  }
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "series.ValueChanged(S1,none)");
  EXPECT_EQ(log.size(), valueRound.size());

  log.clear();
  chart->SetCaption("x");
  EXPECT_EQ(log, (std::vector<std::string>{"series.ChartChanged(S1)", "panel.ChartChanged(S1)", "panel.OnChartChange",
                                           "panel.OnChange", "series.OnChange"}));

  log.clear();
  value->SetSelected(true);
  ASSERT_GE(log.size(), 4u);
  // The comparison stops after the four selection entries, so what follows them is left open.
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 4),
            (std::vector<std::string>{"series.SelectionChanged(value)", "panel.SelectionChanged(value)",
                                      "panel.OnChartValueSelectionChange", "series.OnValueSelectionChange"}));

  log.clear();
  chart->SetVisible(false);
  EXPECT_EQ(log,
            (std::vector<std::string>{"series.VisibleChanged(S1)", "panel.VisibleChanged(S1)", "panel.ChartChanged(S1)",
                                      "panel.OnChartChange", "panel.OnChange", "series.OnVisibleChange"}));
  EXPECT_EQ(Panel->GetCharts()->GetNumVisible(), 0);

  log.clear();
  chart->GetBrush()->SetColor(0xFF00FF00);  // the brush's change callback
  EXPECT_EQ(log.front(), "series.ChartChanged(S1)");
  // The listeners are locals while series and panel belong to the fixture. They must be taken off
  // before they are destroyed, or later notifications would reach dead objects.
  chart->GetListeners()->Remove(&seriesListener);
  Panel->GetListeners()->Remove(&panelListener);
}

TEST(TQVCustomChart, PreviewValuesAtDesignTimeUntilTheFirstChange) {
  TComponent designer(nullptr);
  // Set before the series is created, because the constructor already has to find a designing
  // owner.
  designer.SetDesigning(true);
  auto* chart = new TTestChart(&designer);
  EXPECT_TRUE(chart->GetPreview());
  EXPECT_EQ(chart->GetValues()->Count(), 3);
  EXPECT_FALSE(chart->IsValuesStored());
  chart->SetColorScheme(csBlues);  // recolouring keeps them preview values
  EXPECT_TRUE(chart->GetPreview());
  // Editing one preview value makes all three count as real ones, so from here on they would be
  // written with the form.
  chart->GetValues()->GetItem(0)->SetValue(0, 7);
  EXPECT_FALSE(chart->GetPreview());
  EXPECT_TRUE(chart->IsValuesStored());
  // Preview values are added to an empty series alone, so the count stays at 3 and the user's data
  // is kept.
  chart->SetPreview(true);  // values exist: nothing added
  EXPECT_EQ(chart->GetValues()->Count(), 3);

  TTestChart runTime(nullptr);
  EXPECT_FALSE(runTime.GetPreview());
  EXPECT_EQ(runTime.GetValues()->Count(), 0);
  runTime.SetPreview(true);
  EXPECT_EQ(runTime.GetValues()->Count(), 3);
  EXPECT_TRUE(runTime.GetPreview());
}

// Copies everything a reader would call the content of a series, including values, group and axis
// side, and reports it once. Selection colour and colour scheme are left out, as the checks after
// the copy show.
TEST_F(PanelFixture, AssignCopiesTheSeriesSettingsAsOneChange) {
  TTestChart* a = NewChart("A", Panel);
  a->SetCaption("Sales");
  a->SetOptions(DefaultChartOptions - coLegend);
  a->SetGroup(2);
  a->SetGroupStyle(gsStacked);
  a->SetValueLabelFormat("0.0");
  a->SetValueLabelStyle(ltsPercent);
  a->SetVertAxis(vaRight);
  a->SetSelectionColor(0xFF0000FF);
  a->SetColorScheme(csGreens);
  for (double x : {1.0, 2.0, 3.0}) a->GetValues()->Add(x);

  TTestChart* b = NewChart("B", Panel);
  int changes = 0;
  b->SetOnChange([&](TObject*) { ++changes; });
  // Many settings and three values change here, but the counter must end at 1.
  b->Assign(a);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(b->GetCaption(), "Sales");
  EXPECT_EQ(b->GetOptions(), a->GetOptions());
  EXPECT_EQ(b->GetGroup(), 2);
  EXPECT_EQ(b->GetGroupStyle(), gsStacked);
  EXPECT_EQ(b->GetValueLabelFormat(), "0.0");
  EXPECT_EQ(b->GetValueLabelStyle(), ltsPercent);
  EXPECT_EQ(b->GetVerticalAxis(), Panel->GetRightAxis());
  EXPECT_EQ(b->GetValues()->Count(), 3);
  EXPECT_NE(b->GetSelectionColor(), 0xFF0000FFu);
  EXPECT_EQ(b->GetColorScheme(), csDefault);

  // The clone has the exact class of A and the same owner. It is deleted by hand, which also takes
  // it off the form.
  TQVCustomChart* clone = a->Clone();
  EXPECT_EQ(clone->ClassType(), TTestChart::StaticClass());
  EXPECT_EQ(clone->GetOwner(), &Form);
  EXPECT_EQ(clone->GetCaption(), "Sales");
  EXPECT_EQ(clone->GetValues()->Count(), 3);
  delete clone;

  TFont font;
  // A font is no series, and the refusal is a conversion error rather than a silent no-op.
  EXPECT_THROW(b->Assign(&font), EConvertError);
}

// The arguments are a value index and a dimension. A cumulative value sums the visible series of
// the group up to and including the asked one; the total takes all series of the group.
TEST_F(PanelFixture, CumulativeValuesAddUpTheEarlierVisibleSeriesOfTheGroup) {
  TTestChart* a = NewChart("A", Panel);
  TTestChart* b = NewChart("B", Panel);
  TTestChart* hidden = NewChart("H", Panel);
  TTestChart* c = NewChart("C", Panel);
  TTestChart* other = NewChart("O", Panel);
  for (TTestChart* s : {a, b, hidden, c}) s->SetGroup(1);
  other->SetGroup(2);
  auto fill = [](TTestChart* S, std::initializer_list<double> Xs) {
    for (double x : Xs) S->GetValues()->Add(x);
  };
  fill(a, {1, 2});
  fill(b, {10, 20});
  fill(hidden, {100, 200});
  // Shorter than the others on purpose, so index 1 does not exist here.
  fill(c, {1000});
  fill(other, {5, 6});
  hidden->SetVisible(false);

  EXPECT_EQ(a->GetCumulativeValue(1, 0), 2);
  // Series A and B have 2 and 20 at index 1.
  EXPECT_EQ(b->GetCumulativeValue(1, 0), 22);
  EXPECT_EQ(c->GetCumulativeValue(1, 0), 22);  // has no value 1 itself; the hidden series is skipped
  // At index 0 the sum is 1 + 10 + 1000; the 100 of the hidden series is left out.
  EXPECT_EQ(c->GetCumulativeValue(0, 0), 1011);
  EXPECT_EQ(other->GetCumulativeValue(1, 0), 6);
  // The class argument limits which series take part. No series is a panel, so nothing is added.
  EXPECT_EQ(b->GetCumulativeValue(1, 0, TQVCustomChartPanel::StaticClass()), 0);
  // Here the hidden series counts: 2 + 20 + 200. C adds nothing because it has no value 1.
  EXPECT_EQ(a->GetCumulativeTotal(1, 0), 222);  // every series of the group, visible or not
  // Dimension 5 does not exist in the values and counts as 0.
  EXPECT_EQ(a->GetCumulativeTotal(1, 5), 0);
  EXPECT_EQ(a->GetCumulativeTotal(1, 0, TTestChart::StaticClass()), 222);
  TTestChart alone(nullptr);
  alone.GetValues()->Add(4);
  // Without a panel there is no group to add up: the cumulative value is the series' own 4, while
  // the total is 0.
  EXPECT_EQ(alone.GetCumulativeValue(0, 0), 4);
  EXPECT_EQ(alone.GetCumulativeTotal(0, 0), 0);
}

TEST_F(PanelFixture, DeletingASeriesTakesItOutOfItsPanelAndAxes) {
  TTestChart* chart = NewChart("S1", Panel);
  TRecordingListener listener;
  Panel->GetListeners()->Add(&listener);
  int deletes = 0;
  // Called from within the deletion. The name is checked here because the panel must hear of it
  // before the parts of the series are torn down.
  Panel->SetOnDeleteChart([&](TObject*, TQVCustomChart* C) {
    ++deletes;
    EXPECT_EQ(C->GetName(), "S1");  // still whole while the panel hears of it
  });
  delete chart;
  EXPECT_EQ(deletes, 1);
  EXPECT_EQ(Panel->GetCharts()->Count(), 0);
  EXPECT_EQ(Panel->GetCharts()->GetNumVisible(), 0);
  EXPECT_EQ(Panel->GetBottomAxis()->GetCharts()->Count(), 0);
  EXPECT_EQ(Panel->GetLeftAxis()->GetCharts()->Count(), 0);
  // The deletion is the sole entry, so leaving the lists and axes sends no further notification to
  // the panel's listeners.
  EXPECT_EQ(listener.Log, (std::vector<std::string>{"ChartDeleted(S1)"}));
  Panel->GetListeners()->Remove(&listener);
}

TEST_F(PanelFixture, DeletingThePanelLeavesItsSeriesAliveAndAlone) {
  TTestChart* chart = NewChart("S1", Panel);
  // It goes down together with the panel, while the series owned by the form has to survive.
  TTestChart* owned = new TTestChart(Panel);  // owned by the panel itself
  owned->SetPanel(Panel);
  int panelChanges = 0;
  Panel->SetOnChange([&](TObject*) { ++panelChanges; });
  delete Panel;
  // The form no longer holds the panel, and a null pointer keeps later lines from using the dead
  // one.
  Panel = nullptr;
  EXPECT_EQ(panelChanges, 0);  // a dying panel fires no events
  EXPECT_EQ(chart->GetPanel(), nullptr);
  EXPECT_EQ(chart->GetParent(), nullptr);
  EXPECT_EQ(chart->GetHorizontalAxis(), chart->GetLocalHorizontalAxis());
  // A series that still pointed at the old panel would notify freed memory here.
  chart->GetValues()->Add(3);
  auto* next = new TQVCustomChartPanel(&Form);
  chart->SetPanel(next);
  EXPECT_EQ(next->GetCharts()->Count(), 1);
}

TEST_F(PanelFixture, AnAxisThatGoesAwayLetsGoOfItsSeries) {
  // A series on this panel drawn through another panel's axes, and one without panel through an axis of its
  // own making: deleting the axes' owners unbinds them (the sanitizer build sees any read of a freed axis).
  TTestChart* borrowing = NewChart("S1", Panel);
  borrowing->GetValues()->Add(1);
  auto* other = new TQVCustomChartPanel(&Form);
  // The series stays in its own panel and just uses axes of the other one, so these are the only
  // ties that deleting the other panel has to cut.
  borrowing->SetHorizontalAxis(other->GetBottomAxis());
  borrowing->SetVerticalAxis(other->GetLeftAxis());
  delete other;
  EXPECT_EQ(borrowing->GetHorizontalAxis(), nullptr);  // in a panel: no axis, drawn nowhere
  EXPECT_EQ(borrowing->GetVerticalAxis(), nullptr);
  EXPECT_EQ(borrowing->GetHorizAxis(), haOther);
  TRecordingCanvas canvas(200, 200);
  Panel->SetBounds(0, 0, 200, 200);
  // Drawing walks over all series of the panel, including the one that has just lost its axes.
  Panel->Draw(canvas, Panel->LocalRect());

  TTestChart* alone = NewChart("S2");
  auto axis = std::make_unique<TQVChartAxis>(nullptr);
  alone->SetHorizontalAxis(axis.get());
  // Frees the axis while the series still uses it. With no panel to belong to, the series falls
  // back to its local axis instead of to none.
  axis.reset();
  EXPECT_EQ(alone->GetHorizontalAxis(), alone->GetLocalHorizontalAxis());  // without a panel: its own
  delete alone;

  // The panel's own axes go before its series leave: the series keep which axes they stand on.
  TTestChart* onPanel = NewChart("S3", Panel);
  delete Panel;
  Panel = nullptr;
  EXPECT_EQ(onPanel->GetHorizontalAxis(), onPanel->GetLocalHorizontalAxis());
  // Losing the panel must not turn the choice into haOther, or the series would have no axis when
  // it joins the next panel.
  EXPECT_EQ(onPanel->GetHorizAxis(), haBottom);
}

TEST(TQVChartAxis, CopyingAnAxisCopiesItsSettingsNotItsSeries) {
  TQVCustomChartPanel a(nullptr), b(nullptr);
  auto* chart = new TTestChart(nullptr);
  chart->SetPanel(&a);
  // The setter takes over the settings of the given axis, while each panel keeps its own axis
  // object.
  b.SetBottomAxis(a.GetBottomAxis());
  EXPECT_EQ(b.GetBottomAxis()->GetCharts()->Count(), 0);
  // The series has no owner, so it is deleted here, before the two panels on the stack go.
  delete chart;  // a copied list would keep the freed series
  EXPECT_EQ(a.GetBottomAxis()->GetCharts()->Count(), 0);
}

TEST(TQVCustomChart, AFormDeletesPanelsAndSeriesInEitherOrder) {
  for (bool seriesFirst : {true, false}) {
    auto form = std::make_unique<TComponent>(nullptr);
    TQVCustomChartPanel* panel = nullptr;
    TTestChart* chart = nullptr;
    // Children are destroyed newest first. With the series created first the panel dies before it;
    // in the other round the series goes first, while its panel is still there.
    if (seriesFirst) {
      chart = new TTestChart(form.get());
      panel = new TQVCustomChartPanel(form.get());
    } else {
      panel = new TQVCustomChartPanel(form.get());
      chart = new TTestChart(form.get());
    }
    chart->SetPanel(panel);
    chart->GetValues()->Add(1);
    form.reset();  // newest first; ASan checks that nothing dangles
  }
}

TEST(TQVCustomChart, SelectActsOnlyOnSelectableSeriesAndRestoresTheState) {
  TTestChart chart(nullptr);
  chart.Select(TRectF(0, 0, 10, 10), csaToggle);
  EXPECT_EQ(chart.StateInSelect, cstToggling);
  EXPECT_EQ(chart.GetState(), cstIdle);
  // Reset by hand, so that an idle state after the next call means InternalSelect was not reached.
  chart.StateInSelect = cstIdle;
  chart.SetOptions(chart.GetOptions() - coSelectable);
  chart.Select(TRectF(0, 0, 10, 10), csaSelect);
  EXPECT_EQ(chart.StateInSelect, cstIdle);
}

TEST(TQVCustomChart, DrawingIsVetoedForEmptyRectanglesAndByOnDrawing) {
  TTestChart chart(nullptr);
  TRecordingCanvas canvas(200, 200);
  int drawnEvents = 0;
  chart.SetOnDraw([&](TObject*, TCanvas&, const TRectF&) { ++drawnEvents; });
  chart.Draw(canvas, TRectF(0, 0, 50, 50));
  EXPECT_EQ(chart.Draws, 1);
  EXPECT_EQ(chart.StateInDraw, cstDrawing);
  EXPECT_EQ(chart.GetState(), cstIdle);
  EXPECT_EQ(drawnEvents, 1);

  // Left equals right, so the rectangle has no width.
  chart.Draw(canvas, TRectF(10, 0, 10, 50));
  // Comparisons such as Right <= Left are false when one side is NaN, so a plain test for
  // emptiness would let this rectangle through.
  chart.Draw(canvas, TRectF(0, 0, std::numeric_limits<float>::quiet_NaN(), 50));
  EXPECT_EQ(chart.Draws, 1);
  // The handler can stop the drawing through its last argument, and then OnDraw stays silent as
  // well.
  chart.SetOnDrawing([](TObject*, TCanvas&, const TRectF&, bool& DoDraw) { DoDraw = false; });
  chart.Draw(canvas, TRectF(0, 0, 50, 50));
  EXPECT_EQ(chart.Draws, 1);
  EXPECT_EQ(drawnEvents, 1);

  // The veto has to be lifted first, or the drawing would not get as far as the exception.
  chart.SetOnDrawing(nullptr);
  chart.ThrowInDraw = true;
  EXPECT_THROW(chart.Draw(canvas, TRectF(0, 0, 50, 50)), Exception);
  EXPECT_EQ(chart.GetState(), cstIdle);
}

TEST(TQVCustomChart, DrawingWithOtherAxesPutsTheOwnOnesBack) {
  TTestChart chart(nullptr);
  chart.GetValues()->Add(1);
  TQVChartAxis vertical(nullptr), horizontal(nullptr);
  vertical.SetLocation(calLeft);
  horizontal.SetLocation(calBottom);
  // One axis is invisible and the other visible, so the checks below can tell restoring from
  // simply setting both alike.
  horizontal.SetVisible(false);
  int changes = 0;
  chart.SetOnChange([&](TObject*) { ++changes; });
  TQVChartAxis* seenV = nullptr;
  // Notes the axis in use during the drawing; afterwards the swap can no longer be seen from
  // outside.
  chart.SetOnDraw([&](TObject*, TCanvas&, const TRectF&) { seenV = chart.GetVerticalAxis(); });
  TRecordingCanvas canvas(200, 200);
  for (bool fail : {false, true}) {
    chart.ThrowInDraw = fail;
    if (fail)
      EXPECT_THROW(chart.Draw(canvas, TRectF(0, 0, 100, 100), &vertical, &horizontal, true, true), Exception);
    else
      chart.Draw(canvas, TRectF(0, 0, 100, 100), &vertical, &horizontal, true, true);
    EXPECT_EQ(chart.GetVerticalAxis(), chart.GetLocalVerticalAxis());
    EXPECT_EQ(chart.GetHorizontalAxis(), chart.GetLocalHorizontalAxis());
    EXPECT_EQ(vertical.GetCharts()->Count(), 0);
    EXPECT_FALSE(horizontal.GetVisible());
    EXPECT_TRUE(vertical.GetVisible());
  }
  EXPECT_EQ(seenV, &vertical);
  EXPECT_EQ(changes, 0);  // suppressed while the axes were swapped
  chart.SetCaption("after");
  EXPECT_EQ(changes, 1);  // OnChange is back
}

// One captioned value is enough to ask for captions, and then just on the horizontal axis. A null
// axis is answered with false.
TEST(TQVCustomChart, WantsCaptionsWhenSortedByTheAxisDimensionAndCaptioned) {
  TTestChart chart(nullptr);
  chart.GetValues()->Add(1);
  EXPECT_FALSE(chart.WantsCaptions(chart.GetHorizontalAxis()));
  chart.GetValues()->GetItem(0)->SetCaption("one");
  EXPECT_TRUE(chart.WantsCaptions(chart.GetHorizontalAxis()));
  EXPECT_FALSE(chart.WantsCaptions(chart.GetVerticalAxis()));
  EXPECT_FALSE(chart.WantsCaptions(nullptr));
}

// ---- the index window of a zoomed axis

namespace {

// A zoom window, with both limits belonging to it.
struct TWindowCase {
  double Lo, Hi;
};

// The window as the plain scan defines it.
void ReferenceWindow(const std::vector<double>& Xs, double Lo, double Hi, int32_t& First, int32_t& Last) {
  // First is one before the first value from Lo up, and Last is the first value above Hi, so lines
  // can be drawn on beyond the edges. For -3, 0, 1, 1, 2, 3, 3, 3, 5 and the window 1..3 that
  // gives 1 and 8. A limit that no value meets falls back to the start or the end of the list. NaN
  // fails both comparisons and is passed over.
  int32_t f = -1, l = -1;
  for (int32_t i = 0; i < static_cast<int32_t>(Xs.size()); ++i) {
    if (f < 0 && Xs[static_cast<size_t>(i)] >= Lo) f = std::max(0, i - 1);
    if (l < 0 && Xs[static_cast<size_t>(i)] > Hi) l = i;
  }
  First = f < 0 ? 0 : f;
  Last = l < 0 ? static_cast<int32_t>(Xs.size()) - 1 : l;
}

void Zoom(TQVChartAxis* Axis, double Lo, double Hi) {
  // A fixed range wider than every window in the test table, whose widest is -99..99, so each of
  // them really is a zoom.
  Axis->SetMinimum(-100);
  Axis->SetMaximum(100);
  Axis->SetZoomMaximum(Hi);
  Axis->SetZoomMinimum(Lo);
}

}  // namespace

TEST(TQVCustomChart, IndexWindowOfAZoomedAxis) {
  TTestChart chart(nullptr);
  TQVChartValues* values = chart.GetValues();
  values->SetSorted(true);
  for (int i = 0; i < 10; ++i) values->Add(i);
  EXPECT_EQ(chart.GetFirstIndex(), 0);
  EXPECT_EQ(chart.GetLastIndex(), 9);
  EXPECT_EQ(chart.GetVisibleCount(), 10);
  TQVChartAxis* axis = chart.GetHorizontalAxis();
  axis->SetMinimum(0);
  axis->SetMaximum(9);
  // The range 9 divided by the amount 4.5 gives a width of 2 around 3.5.
  axis->Zoom(3.5, 4.5);  // 2.5 .. 4.5
  EXPECT_EQ(chart.GetFirstIndex(), 2);
  EXPECT_EQ(chart.GetLastIndex(), 5);
  EXPECT_EQ(chart.GetVisibleCount(), 4);
  axis->Unzoom();
  EXPECT_EQ(chart.GetVisibleCount(), 10);
  // An empty series must give a count of 0, not 1, although the first index of a full one is 0
  // too.
  values->Clear();
  EXPECT_EQ(chart.GetVisibleCount(), 0);
}

TEST(TQVCustomChart, IndexWindowSearchAgreesWithTheScan) {
  // Duplicates, gaps and NaN at the end are the places where a binary search could stop at another
  // index than the scan.
  const std::vector<double> ascending{-3, 0, 1, 1, 2, 3, 3, 3, 5, 8, 8, 13, NaN, NaN};
  // The windows include one before all values, one behind them, one in the gap between 3 and 5,
  // and several of no width that lie right on a value.
  const TWindowCase windows[] = {{0.5, 2.5}, {1, 3}, {-50, -10}, {8, 50},   {13, 13},
                                 {-3, -3},   {3, 3}, {4, 4.5},   {-99, 99}, {20, 30}};
  for (TSortOrder order : {soAscending, soDescending}) {
    std::vector<double> xs = ascending;
    // Turns the order of the numbers around but leaves the two NaN at the end.
    if (order == soDescending) std::reverse(xs.begin(), xs.end() - 2);  // a scan, not a search
    TTestChart chart(nullptr);
    chart.GetValues()->SetSortOrder(order);
    chart.GetValues()->SetSorted(true);
    for (double x : xs) chart.GetValues()->Add(x);
    std::vector<double> stored;
    // Read back from the series because a sorted collection may order the values differently from
    // how they were added. The reference has to scan the order that the series really holds.
    for (TQVChartValue* v : *chart.GetValues()) stored.push_back(v->GetValue(0));
    for (const TWindowCase& w : windows) {
      Zoom(chart.GetHorizontalAxis(), w.Lo, w.Hi);
      ASSERT_TRUE(chart.GetHorizontalAxis()->GetZooming());
      int32_t first, last;
      ReferenceWindow(stored, w.Lo, w.Hi, first, last);
      EXPECT_EQ(chart.GetFirstIndex(), first) << w.Lo << ".." << w.Hi << " order " << order;
      EXPECT_EQ(chart.GetLastIndex(), last) << w.Lo << ".." << w.Hi << " order " << order;
      // Both ends belong to the window, hence the plus one.
      EXPECT_EQ(chart.GetVisibleCount(), last - first + 1);
    }
  }
}
