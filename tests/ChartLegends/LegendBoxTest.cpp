// The legend box: what it lists for a panel or a series, when it rebuilds, how it draws, and how both legend
// controls go through form files.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qv/QVChart.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;

namespace {

using TTexts = std::vector<std::string>;

// Form owns the panel, the box and the series, so a test frees an object itself only to watch the
// box react. The box starts bound to nothing.
struct LegendBoxFixture : testing::Test {
  TComponent Form{nullptr};
  TQVChartPanel* Panel = new TQVChartPanel(&Form);
  TQVChartLegendBox* Box = new TQVChartLegendBox(&Form);

  // The values carry no caption and run 10, 11, 12 and so on, which is the text the legend shows
  // for them. The series is filled before it joins the panel, so attaching it presents finished
  // data.
  TQVLineChart* NewSeries(const std::string& Caption, int Count, bool Attach = true) {
    auto* series = new TQVLineChart(&Form);
    series->SetCaption(Caption);
    for (int i = 0; i < Count; ++i) series->GetValues()->Add(i, 10.0 + i);
    if (Attach) series->SetPanel(Panel);
    return series;
  }
  // Reading the lines also brings them up to date: tests find NeedsUpdate set just before this
  // call and current texts in its result.
  TTexts Lines() {
    TTexts out;
    TStrings* lines = Box->GetLegend()->GetLines();
    for (int32_t i = 0; i < lines->Count(); ++i) out.push_back(lines->Get(i));
    return out;
  }
  // The texts of one paint of the box alone.
  TTexts Painted() {
    TRecordingCanvas canvas(Box->GetWidth(), Box->GetHeight());
    TOffscreenHost host(Box);
    host.PaintTo(canvas);
    // The box is taken out of the host before the host goes out of scope, since the box lives on
    // and may be painted again with a new one.
    host.SetRoot(static_cast<TControl*>(nullptr));
    TTexts out;
    for (const TRecordedOp* op : canvas.OpsNamed("FillText")) out.push_back(op->Text);
    return out;
  }
};

}  // namespace

TEST_F(LegendBoxFixture, StartsAsAFrameLessOneColumnLegend) {
  EXPECT_FLOAT_EQ(Box->GetWidth(), 100);
  EXPECT_FLOAT_EQ(Box->GetHeight(), 100);
  EXPECT_TRUE(Box->GetNeedsUpdate());
  const TQVChartLegend* legend = Box->GetLegend();
  EXPECT_EQ(legend->GetMaxColumns(), 1);
  EXPECT_EQ(legend->GetMaxRows(), 200);
  EXPECT_EQ(legend->GetMaxWidthPct(), 100);
  EXPECT_EQ(legend->GetRectStyle(), lrNone);
  EXPECT_FALSE(legend->GetShadow()->GetVisible());
  EXPECT_FALSE(legend->GetResizeBounds());
  EXPECT_EQ(legend->GetOwnerPanel(), nullptr);
  EXPECT_TRUE(Painted().empty());
}

// A single visible series is listed by its values, two or more by their captions. The steps build
// on each other, so their order matters.
TEST_F(LegendBoxFixture, ListsThePanelsSeriesOrTheActiveSeriesValues) {
  TQVLineChart* a = NewSeries("Alpha", 3);
  Box->SetPanel(Panel);
  EXPECT_EQ(Box->GetChart(), a);
  EXPECT_EQ(Lines(), (TTexts{"10", "11", "12"}));
  TQVLineChart* b = NewSeries("Beta", 2);
  // The box learns of the second series through the panel and is only marked; the lines are
  // rebuilt when they are next read.
  EXPECT_TRUE(Box->GetNeedsUpdate());
  EXPECT_EQ(Lines(), (TTexts{"Alpha", "Beta"}));
  EXPECT_EQ(Painted(), (TTexts{"Alpha", "Beta"}));
  // Hiding the bound series lists the values of the panel's (new) active series.
  a->SetVisible(false);
  // Two lines rather than Alpha's three show that the values now come from Beta, although the box
  // was bound to Alpha.
  EXPECT_EQ(Lines(), (TTexts{"10", "11"}));
  b->GetValues()->GetItem(0)->SetVisible(false);
  // The box leaves hidden values out, so hiding the first one drops "10".
  EXPECT_EQ(Lines(), (TTexts{"11"}));
  b->GetValues()->Clear();
  EXPECT_TRUE(Lines().empty());
}

// The values run from 10 to 259 and the first is hidden, so the list starts at "11" and stops
// after 199 lines, before the series ends.
TEST_F(LegendBoxFixture, ASeriesWithoutPanelListsAtMost199VisibleValues) {
  TQVLineChart* lone = NewSeries("Lone", 250, false);
  lone->GetValues()->GetItem(0)->SetVisible(false);
  Box->SetChart(lone);
  const TTexts lines = Lines();
  ASSERT_EQ(lines.size(), 199u);
  EXPECT_EQ(lines.front(), "11");
  Box->GetLegend()->SetFirstIndex(240);
  Box->GetLegend()->SetNeedsUpdate(true);
  // Indexes 240 to 249 make ten lines. FirstIndex therefore counts the hidden value too: among the
  // 249 visible values, just nine would be left from there.
  EXPECT_EQ(Lines().size(), 10u);
}

TEST_F(LegendBoxFixture, ChangesOfTheListedSeriesMarkTheLines) {
  TQVLineChart* a = NewSeries("Alpha", 2);
  TQVLineChart* b = NewSeries("Beta", 2);
  Box->SetPanel(Panel);
  // Reading the lines here clears the mark, without which the check after the paint would prove
  // nothing.
  ASSERT_EQ(Lines(), (TTexts{"Alpha", "Beta"}));
  // Painting does not mark them again.
  Painted();
  EXPECT_FALSE(Box->GetNeedsUpdate());
  b->SetCaption("Gamma");
  EXPECT_TRUE(Box->GetNeedsUpdate());
  EXPECT_EQ(Lines(), (TTexts{"Alpha", "Gamma"}));
  // With the last value in the names, it does.
  Box->GetLegend()->SetLegendStyle(lsChartsLastValue);
  // The number behind the name is the Y of the series' last value, 10 + 1 = 11, so a new last
  // value changes the text of a line that lists a series.
  ASSERT_EQ(Lines(), (TTexts{"Alpha 11", "Gamma 11"}));
  b->GetValues()->Add(2, 42);
  EXPECT_EQ(Lines(), (TTexts{"Alpha 11", "Gamma 42"}));
  (void)a;
}

TEST_F(LegendBoxFixture, FreeingWhatItShowsLeavesItEmptyButWorking) {
  TQVLineChart* a = NewSeries("Alpha", 2);
  NewSeries("Beta", 2);
  Box->SetPanel(Panel);
  ASSERT_EQ(Lines().size(), 2u);
  // The series belong to Form and outlive the panel. The box drops the panel but keeps Alpha,
  // which it took over when the panel was set, and without a panel it lists that series' values.
  delete Panel;
  EXPECT_EQ(Box->GetPanel(), nullptr);
  EXPECT_EQ(Lines(), (TTexts{"10", "11"})) << "the series bound with the panel";
  delete a;
  // Beta still exists, but the box does not move on to it.
  EXPECT_EQ(Box->GetChart(), nullptr);
  EXPECT_TRUE(Painted().empty());
}

TEST_F(LegendBoxFixture, SettingTheLegendCopiesItsSettingsAndRebuilds) {
  NewSeries("Alpha", 2);
  NewSeries("Beta", 2);
  Box->SetPanel(Panel);
  ASSERT_EQ(Lines().size(), 2u);
  TQVChartLegend source;
  source.SetTextStyle(ltsCaption);
  source.SetMaxRows(1);
  // The settings are copied into the box' own legend, so the local source may go at the end of the
  // test. One row at most then cuts the two series down to "Alpha".
  Box->SetLegend(&source);
  EXPECT_EQ(Box->GetLegend()->GetMaxRows(), 1);
  EXPECT_FALSE(Box->GetLegend()->GetResizeBounds()) << "the box' legend keeps filling the box";
  EXPECT_EQ(Lines(), (TTexts{"Alpha"}));
}

// ---- form files

TEST(LegendControlsForm, BothControlsGoThroughAFormAndBack) {
  // The list box names Panel1 before that component appears in the text, so the reference can be
  // resolved only after later components are read.
  const std::string json = R"({
  "qvchart": 1,
  "components": [
    { "class": "TQVLegendListBox", "name": "List1",
      "properties": { "Panel": "Panel1", "Options": ["loSquareGlyphs"], "EnableSelection": true,
                      "LegendStyle": "lsCharts", "LegendTextStyle": "ltsValue", "Width": 150, "Height": 200 } },
    { "class": "TQVChartPanel", "name": "Panel1", "properties": { "Width": 400, "Height": 300 } },
    { "class": "TQVLineChart", "name": "A", "properties": { "Panel": "Panel1", "Caption": "A",
      "Values": { "items": [ { "X": 0, "Y": 1 }, { "X": 1, "Y": 2 } ] } } },
    { "class": "TQVLineChart", "name": "B", "properties": { "Panel": "Panel1", "Caption": "B" } },
    { "class": "TQVChartLegendBox", "name": "Box1",
      "properties": { "Chart": "A", "Legend": { "TextStyle": "ltsCaption", "BoxSize": 14 } } }
  ]
})";
  std::unique_ptr<TForm> form = ReadForm(json);
  auto* list = static_cast<TQVLegendListBox*>(form->FindComponent("List1"));
  auto* box = static_cast<TQVChartLegendBox*>(form->FindComponent("Box1"));
  auto* panel = static_cast<TQVCustomChartPanel*>(form->FindComponent("Panel1"));
  auto* a = static_cast<TQVCustomChart*>(form->FindComponent("A"));
  // The casts above do not check the class, and a name that was not found stays null through them,
  // so the test stops here before using one.
  ASSERT_TRUE(list && box && panel && a);
  EXPECT_EQ(list->GetPanel(), panel);
  // Bound once the whole form is read, whatever the order of the components.
  EXPECT_EQ(list->GetChart(), a);
  EXPECT_EQ(list->GetOptions(), TQVLegendOptions{loSquareGlyphs});
  EXPECT_TRUE(list->GetEnableSelection());
  // This and the next two values are not in the text above: they are the list box' own defaults
  // and must survive reading.
  EXPECT_TRUE(list->GetMultiSelect());
  EXPECT_TRUE(list->GetShowCheckBoxes());
  EXPECT_FALSE(list->GetShowScrollBars());
  // B has no values and still gets its row, because lsCharts lists series whatever they hold.
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->GetListItems(1)->GetText(), "B");
  EXPECT_EQ(box->GetChart(), a);
  // Binding a series alone does not bind the panel that the series sits on.
  EXPECT_EQ(box->GetPanel(), nullptr);
  EXPECT_EQ(box->GetLegend()->GetBoxSize(), 14);

  const std::string written = WriteForm(*form);
  // The rows are not part of the form, and the list box' own defaults are left out.
  EXPECT_EQ(written.find("TListBoxItem"), std::string::npos);
  EXPECT_EQ(written.find("MultiSelect"), std::string::npos);
  EXPECT_EQ(written.find("ShowCheckBoxes"), std::string::npos);
  std::unique_ptr<TForm> again = ReadForm(written);
  // The comparison is between two written forms and not with the text above, which may differ in
  // layout and in the defaults it spells out.
  EXPECT_EQ(WriteForm(*again), written);
  auto* list2 = static_cast<TQVLegendListBox*>(again->FindComponent("List1"));
  EXPECT_EQ(list2->GetLegendStyle(), lsCharts);
  EXPECT_EQ(list2->GetLegendTextStyle(), ltsValue);
  EXPECT_EQ(list2->Count(), 2);
}

TEST(LegendControlsForm, AFreshListBoxWritesNoDefaults) {
  TComponent root(nullptr);
  auto* list = new TQVLegendListBox(&root);
  list->SetName("List1");
  const std::string written = WriteProperties(*list);
  // The names are searched as plain substrings, so a written property that merely contains one of
  // them fails the test too.
  for (const char* name : {"MultiSelect", "ShowCheckBoxes", "ShowScrollBars", "EnableSelection", "LegendStyle",
                           "LegendTextStyle", "Options", "Panel", "Chart"})
    EXPECT_EQ(written.find(name), std::string::npos) << name << " in " << written;
}
