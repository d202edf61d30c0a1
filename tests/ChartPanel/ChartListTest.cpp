/*
 * Checks how a panel's chart list and its listener list keep their books. Charts join or leave the
 * list, and the tests then read back the chart's panel, the list's visible count and its active
 * chart, which must stay in step whether the change comes through the list or through the chart
 * itself. The listener tests send notifications by hand and read what recording listeners logged.
 * There BeginUpdate and EndUpdate work in pairs: calls made between them are dropped, and the
 * outermost EndUpdate sends a single PanelChange instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ChartTestSupport.h"
#include "qv/ChartPanel.h"
#include "qv/ui.h"

using namespace qv;
using qvtest::TRecordingListener;
using qvtest::TTestChart;

namespace {

// Form is the owner passed to the panel and to the charts made by NewChart, so the fixture's tests
// delete none of them by hand. Taking a chart off the list leaves the object usable, which several
// tests rely on.
struct ChartListFixture : testing::Test {
  TComponent Form{nullptr};
  TQVCustomChartPanel* Panel = new TQVCustomChartPanel(&Form);

  TTestChart* NewChart(const std::string& Name, bool Visible = true, int32_t Group = 0) {
    auto* chart = new TTestChart(&Form);
    chart->SetName(Name);
    chart->SetVisible(Visible);
    chart->SetGroup(Group);
    return chart;
  }
};

}  // namespace

TEST_F(ChartListFixture, AddOneKeepsOneEntry) {
  TQVChartList* list = Panel->GetCharts();
  TTestChart* a = NewChart("A");
  TTestChart* b = NewChart("B");
  EXPECT_EQ(list->AddOne(a), 0);
  EXPECT_EQ(list->AddOne(b), 1);
  EXPECT_EQ(list->AddOne(a), 0);
  EXPECT_EQ(list->Count(), 2);
  // A null chart is refused with -1 and leaves no entry, as Last() still giving b shows.
  EXPECT_EQ(list->Add(nullptr), -1);
  EXPECT_EQ(list->First(), a);
  EXPECT_EQ(list->Last(), b);
  EXPECT_THROW(list->GetItem(2), EListError);
  std::vector<TQVCustomChart*> seen(list->begin(), list->end());
  EXPECT_EQ(seen, (std::vector<TQVCustomChart*>{a, b}));
}

TEST_F(ChartListFixture, VisibleCountAndActiveChartFollowTheMembers) {
  TQVChartList* list = Panel->GetCharts();
  TTestChart* hidden = NewChart("H", false);
  // An invisible chart gets its panel like a visible one but adds nothing to the count and does
  // not become the active chart.
  list->Add(hidden);
  EXPECT_EQ(hidden->GetPanel(), Panel);
  EXPECT_EQ(list->GetNumVisible(), 0);
  EXPECT_EQ(list->GetActiveChart(), nullptr);
  hidden->SetVisible(true);  // reported through the panel
  EXPECT_EQ(list->GetNumVisible(), 1);
  EXPECT_EQ(list->GetActiveChart(), hidden);

  TTestChart* second = NewChart("S");
  list->Add(second);
  EXPECT_EQ(list->GetNumVisible(), 2);
  EXPECT_EQ(list->GetActiveChart(), hidden);
  // Hiding the active chart passes the role to the other visible one; adding a second chart above
  // did not.
  hidden->SetVisible(false);
  EXPECT_EQ(list->GetNumVisible(), 1);
  EXPECT_EQ(list->GetActiveChart(), second);
  EXPECT_EQ(list->GetNumLegendVisible(), 1);
  second->SetOptions(second->GetOptions() - coLegend);
  EXPECT_EQ(list->GetNumLegendVisible(), 0);

  list->Delete(1);
  EXPECT_EQ(second->GetPanel(), nullptr);
  EXPECT_EQ(list->GetNumVisible(), 0);
  EXPECT_EQ(list->GetActiveChart(), nullptr);

  // Without an owner the numbers are counted on demand.
  TQVChartList standalone;
  // hidden is still in the panel's list at this point. Joining an ownerless list gives second no
  // panel, as the last check shows.
  standalone.Add(hidden);
  standalone.Add(second);
  EXPECT_EQ(standalone.GetNumVisible(), 1);
  EXPECT_EQ(standalone.GetActiveChart(), second);
  EXPECT_EQ(second->GetPanel(), nullptr);
}

TEST_F(ChartListFixture, ExtractKeepsThePanelAndTheCount) {
  TQVChartList* list = Panel->GetCharts();
  TTestChart* a = NewChart("A");
  TTestChart* b = NewChart("B");
  list->Add(a);
  list->Add(b);
  std::vector<TListNotification> actions;
  list->SetOnNotify([&](TObject* Sender, TQVCustomChart*, TListNotification A) {
    EXPECT_EQ(Sender, list);
    actions.push_back(A);
  });
  // Extract gives back the chart and keeps its link to the panel, unlike Delete. The visible count
  // therefore stays at 2 with just b listed. A second call finds nothing, returns null and reports
  // nothing.
  EXPECT_EQ(list->Extract(a), a);
  EXPECT_EQ(list->Extract(a), nullptr);
  EXPECT_EQ(a->GetPanel(), Panel);
  EXPECT_EQ(list->GetNumVisible(), 2);
  EXPECT_EQ(list->GetActiveChart(), b);  // never a series outside the list
  EXPECT_EQ(actions, (std::vector<TListNotification>{lnExtracted}));
  // The handler writes to the local vector, which is gone before the fixture tears down the panel
  // and its list.
  list->SetOnNotify(nullptr);
}

TEST_F(ChartListFixture, FindGroupPreviousSkipsInvisibleSeriesAndOtherGroups) {
  TQVChartList* list = Panel->GetCharts();
  TTestChart* a = NewChart("A", true, 1);
  TTestChart* b = NewChart("B", true, 2);
  TTestChart* c = NewChart("C", false, 1);
  TTestChart* d = NewChart("D", true, 1);
  for (TTestChart* s : {a, b, c, d}) list->Add(s);
  TTestChart* outside = NewChart("X", true, 1);
  // The search runs backwards from the chart's own place: c is invisible itself but still finds a,
  // and d passes over c and b to reach a. For a chart outside the list the search starts at the
  // end, so outside gets d.
  struct {
    TTestChart* Chart;
    TTestChart* Expected;
  } cases[] = {{a, nullptr}, {b, nullptr}, {c, a}, {d, a}, {outside, d}};
  for (const auto& c2 : cases) EXPECT_EQ(list->FindGroupPrevious(c2.Chart), c2.Expected) << c2.Chart->GetName();
  EXPECT_EQ(list->FindGroupPrevious(nullptr), nullptr);
}

TEST_F(ChartListFixture, MoveAndReplaceItems) {
  TQVChartList* list = Panel->GetCharts();
  TTestChart* a = NewChart("A");
  TTestChart* b = NewChart("B");
  TTestChart* c = NewChart("C");
  list->Add(a);
  list->Add(b);
  list->Move(0, 5);  // clamped
  EXPECT_EQ(list->IndexOf(a), 1);
  list->SetItem(0, c);  // b leaves, c joins
  EXPECT_EQ(b->GetPanel(), nullptr);
  EXPECT_EQ(c->GetPanel(), Panel);
  EXPECT_EQ(list->GetNumVisible(), 2);
  list->Insert(0, b);
  EXPECT_EQ(list->IndexOf(b), 0);
  // Three entries are present, so 9 is past the end; Insert throws where Move clamps.
  EXPECT_THROW(list->Insert(9, a), EListError);
  list->Clear();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(list->GetNumVisible(), 0);
  for (TTestChart* s : {a, b, c}) EXPECT_EQ(s->GetPanel(), nullptr);
}

TEST(TQVChartList, ADeletedSeriesLeavesAFreeStandingList) {
  TQVChartList list;
  auto* chart = new TTestChart(nullptr);
  // Add accepts the same chart twice, unlike AddOne. Deleting the chart must clear both entries
  // and report each one.
  list.Add(chart);
  list.Add(chart);
  std::vector<TListNotification> actions;
  list.SetOnNotify([&](TObject*, TQVCustomChart*, TListNotification A) { actions.push_back(A); });
  delete chart;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(actions, (std::vector<TListNotification>{lnDeleted, lnDeleted}));
}

// ---- listeners

TEST(TChartPanelListeners, AListenerIsAddedOnce) {
  TChartPanelListeners listeners;
  TRecordingListener a, b;
  EXPECT_EQ(listeners.Add(&a), 0);
  EXPECT_EQ(listeners.Add(&b), 1);
  EXPECT_EQ(listeners.Add(&a), 0);
  EXPECT_EQ(listeners.Count(), 2);
  EXPECT_EQ(listeners.Add(nullptr), -1);
  listeners.ChartAdded(nullptr);
  EXPECT_EQ(a.Log, (std::vector<std::string>{"ChartAdded(none)"}));
  TChartPanelListeners copy;
  copy.Add(&b);
  // copy already holds b. Merging would leave b first and still count 2, so the check on copy[0]
  // is what proves that Assign replaces the contents.
  copy.Assign(listeners);
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy[0], &a);
}

TEST(TChartPanelListeners, BracketsDropNotificationsAndEndWithOnePanelChange) {
  TChartPanelListeners listeners;
  TRecordingListener l;
  listeners.Add(&l);
  listeners.BeginUpdate();
  listeners.BeginUpdate();
  listeners.ChartChanged(nullptr);
  listeners.ValueChanged(nullptr, nullptr);
  listeners.SelectionChanged(nullptr);
  listeners.VisibleChanged(nullptr);
  listeners.Change();
  listeners.EndUpdate();
  EXPECT_TRUE(l.Log.empty());
  listeners.EndUpdate();
  EXPECT_EQ(l.Log, (std::vector<std::string>{"PanelChange"}));
  listeners.EndUpdate();  // unbalanced: nothing
  EXPECT_EQ(l.Log.size(), 1u);
  {
    TChartPanelListenersUpdate bracket(listeners);
    listeners.ChartDeleted(nullptr);
  }
  EXPECT_EQ(l.Log, (std::vector<std::string>{"PanelChange", "PanelChange"}));
}

namespace {
// Raises when a batch of changes ends.
class TFailingListener : public TRecordingListener {
 public:
  void PanelChange() override { throw Exception("listener failed"); }
};
}  // namespace

// A bracket closes and notifies even when an exception leaves its scope: the listener's own error is then
// dropped and the first exception arrives (a second one would end the program); closing normally, the
// listener's error comes through.
TEST(TChartPanelListeners, ABracketClosedByAnExceptionKeepsThatException) {
  // Failing tells whether the guarded scope itself throws; the listener throws in both rows.
  struct Case {
    bool Failing;
    std::string Expected;
  };
  for (const Case& c : {Case{true, "drawing failed"}, Case{false, "listener failed"}}) {
    TChartPanelListeners listeners;
    TFailingListener l;
    listeners.Add(&l);
    std::string caught;
    try {
      TChartPanelListenersUpdate bracket(listeners);
      if (c.Failing) throw Exception("drawing failed");
    } catch (const Exception& E) {
      caught = E.what();
    }
    EXPECT_EQ(caught, c.Expected);
    EXPECT_EQ(listeners.UpdateCount(), 0);
  }
}

namespace {
// Runs an action when it hears anything, then records.
class TActingListener : public TRecordingListener {
 public:
  std::function<void()> Action;
  void ChartChanged(TQVCustomChart* Chart) override {
    // The action runs first, so the listener logs this call even after taking itself off the list.
    if (Action) Action();
    TRecordingListener::ChartChanged(Chart);
  }
};
}  // namespace

TEST(TChartPanelListeners, ListenersMayChangeTheListWhileBeingNotified) {
  TChartPanelListeners listeners;
  TActingListener first;
  TRecordingListener removed, added, last;
  listeners.Add(&first);
  listeners.Add(&removed);
  listeners.Add(&last);
  first.Action = [&] {
    listeners.Remove(&removed);
    listeners.Add(&added);
    listeners.Remove(&first);
  };
  listeners.ChartChanged(nullptr);
  EXPECT_EQ(first.Log.size(), 1u);
  EXPECT_TRUE(removed.Log.empty());  // removed before its turn
  EXPECT_TRUE(added.Log.empty());    // joined during this notification
  EXPECT_EQ(last.Log.size(), 1u);
  listeners.ChartChanged(nullptr);
  EXPECT_EQ(added.Log.size(), 1u);
  EXPECT_EQ(first.Log.size(), 1u);
  EXPECT_EQ(last.Log.size(), 2u);
}
