// The checkable legend list box: binding, rebuilding on notifications, check boxes, selection, row looks and
// unbinding, driven through the offscreen host's mouse injection where a user would click.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qv/QVChart.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;

namespace {

using TTexts = std::vector<std::string>;

// A form with a panel at (0, 0, 400, 300) and a legend list box beside it at (400, 0, 160, 300), both children
// of one root that the host shows.
struct LegendListFixture : testing::Test {
  // Form is declared before Host and so is destroyed after it. The controls are owned by Form but
  // shown through Root, which is their parent; ownership decides who frees them, the parent where
  // they appear.
  TComponent Form{nullptr};
  TLayout* Root = new TLayout(&Form);
  TQVChartPanel* Panel = new TQVChartPanel(&Form);
  TQVLegendListBox* List = new TQVLegendListBox(&Form);
  TOffscreenHost Host;

  static constexpr float ListLeft = 400;

  LegendListFixture() {
    Root->SetBounds(0, 0, 560, 300);
    Panel->SetBounds(0, 0, 400, 300);
    List->SetBounds(ListLeft, 0, 160, 300);
    Panel->SetParent(Root);
    List->SetParent(Root);
    Host.SetRoot(Root);
  }
  // This runs before the members are destroyed, so the host lets go of Root while Root still
  // exists.
  ~LegendListFixture() override { Host.SetRoot(static_cast<TControl*>(nullptr)); }

  // The value captions join the series caption and the index, so series "A" holds A0, A1 and A2 at
  // X 0, 1 and 2. A row text thus tells both the series and the value it came from.
  TQVLineChart* NewSeries(const std::string& Caption, std::initializer_list<double> Ys, bool Attach = true) {
    auto* series = new TQVLineChart(&Form);
    series->SetCaption(Caption);
    double x = 0;
    for (double y : Ys) {
      series->GetValues()->Add(x, y, Caption + std::to_string(static_cast<int>(x)));
      ++x;
    }
    if (Attach) series->SetPanel(Panel);
    return series;
  }
  // Nothing is painted or marked here first, so the tests see the rows just as the notifications
  // left them.
  TTexts Rows() const {
    TTexts out;
    for (int32_t i = 0; i < List->Count(); ++i) out.push_back(List->GetListItems(i)->GetText());
    return out;
  }
  std::vector<bool> Checked() const {
    std::vector<bool> out;
    for (int32_t i = 0; i < List->Count(); ++i) out.push_back(List->GetListItems(i)->GetIsChecked());
    return out;
  }
  std::vector<bool> SelectedRows() const {
    std::vector<bool> out;
    for (int32_t i = 0; i < List->Count(); ++i) out.push_back(List->GetListItems(i)->GetIsSelected());
    return out;
  }
  // The list box' rows start below its one-pixel frame and are 20 pixels high; the check box is at the left.
  void ClickCheckBox(int Row) { Host.Click(ListLeft + 10, 1 + 20 * Row + 10); }
  // The click lands right of the check box, halfway down the row: row 1 covers 21 to 41 and is hit
  // at 31. Row counts from the visible top, so in a scrolled list it is not the item index.
  void ClickRow(int Row, TShiftState Shift = {}) { Host.Click(ListLeft + 90, 1 + 20 * Row + 10, Shift); }
  // The class is tested before the cast, and a row without a matching part gives null, so callers
  // that may meet one assert it first.
  TShape* ColorPart(int Row) const {
    TControl* part = List->GetListItems(Row)->FindStyleResource("color");
    return part != nullptr && part->InheritsFrom(TShape::StaticClass()) ? static_cast<TShape*>(part) : nullptr;
  }
};

}  // namespace

// ---- binding

TEST_F(LegendListFixture, APanelWithOneSeriesListsItsValuesWithCheckBoxes) {
  TQVLineChart* a = NewSeries("A", {3, 5, 4});
  // Hidden before the list is bound, so the unchecked row below comes from the first build and not
  // from a later notification.
  a->GetValues()->GetItem(1)->SetVisible(false);
  List->SetPanel(Panel);
  EXPECT_EQ(List->GetChart(), a) << "the panel's active series is bound with the panel";
  EXPECT_FALSE(List->IsListingCharts());
  // Every value, visible or not, its caption as text (ltsCaption), checked when visible, in its colour.
  EXPECT_EQ(Rows(), (TTexts{"A0", "A1", "A2"}));
  EXPECT_EQ(Checked(), (std::vector<bool>{true, false, true}));
  for (int32_t i = 0; i < List->Count(); ++i) {
    // The row's Data leads back to the value it stands for and its Tag carries the colour. Stored
    // is off because rows are derived from the series and have no place in a form file.
    EXPECT_EQ(List->GetListItems(i)->GetData(), a->GetValues()->GetItem(i));
    EXPECT_EQ(static_cast<TAlphaColor>(List->GetListItems(i)->GetTag()), a->GetColor(a->GetValues()->GetItem(i)));
    EXPECT_FALSE(List->GetListItems(i)->GetStored());
    EXPECT_EQ(List->GetListItems(i)->GetStyleLookup(), "colorlistboxitemstyle");
  }
  // The list listens to the panel and to the bound series, as either can change what it must show.
  EXPECT_EQ(Panel->GetListeners()->IndexOf(List), 0);
  EXPECT_EQ(a->GetListeners()->IndexOf(List), 0);
}

TEST_F(LegendListFixture, TwoSeriesAreListedAndUncheckingOneHidesItAndSwitchesToValues) {
  TQVLineChart* a = NewSeries("A", {1, 2});
  TQVLineChart* b = NewSeries("B", {3, 4, 5});
  List->SetPanel(Panel);
  ASSERT_TRUE(List->IsListingCharts());
  EXPECT_EQ(Rows(), (TTexts{"A", "B"}));
  EXPECT_EQ(List->GetListItems(1)->GetData(), b);
  EXPECT_EQ(static_cast<TAlphaColor>(List->GetListItems(1)->GetTag()), b->GetColor());
  // The pending paint is used up first, so that a dirty host after the click can come only from
  // the click.
  Host.ProcessFrame();
  ASSERT_FALSE(Host.IsDirty());

  // Unchecking B hides the series itself. That leaves one visible series, and the automatic style
  // then goes from series to values.
  ClickCheckBox(1);
  EXPECT_FALSE(b->GetVisible());
  EXPECT_TRUE(Host.IsDirty()) << "the chart repaints";
  // One listed series is visible: the list shows the values of the series bound with the panel.
  EXPECT_EQ(Rows(), (TTexts{"A0", "A1"}));

  // The same with the other series bound: its values are listed even while it is hidden.
  b->SetVisible(true);
  EXPECT_EQ(Rows(), (TTexts{"A", "B"}));
  // With B bound and then hidden, three rows appear: the list follows its binding and not the
  // series that is still visible.
  List->SetChart(b);
  ClickCheckBox(1);
  EXPECT_EQ(Rows(), (TTexts{"B0", "B1", "B2"}));
  (void)a;
}

TEST_F(LegendListFixture, SeriesOutsideTheLegendAreNeverListedAndHiddenOnesShowUnchecked) {
  NewSeries("A", {1});
  TQVLineChart* b = NewSeries("B", {2});
  TQVLineChart* c = NewSeries("C", {3});
  // Taking coLegend out of the options keeps C out of the legend, whether it is visible or not.
  c->SetOptions(c->GetOptions() - TChartOptions{coLegend});
  b->SetVisible(false);
  // The style is forced here because just one listed series is visible, and the automatic style
  // would list its values instead.
  List->SetLegendStyle(lsCharts);
  List->SetPanel(Panel);
  EXPECT_EQ(Rows(), (TTexts{"A", "B"}));
  EXPECT_EQ(Checked(), (std::vector<bool>{true, false}));
  // Checking works as the reverse of unchecking: the row of a hidden series stays in the list, so
  // a click can bring the series back.
  ClickCheckBox(1);
  EXPECT_TRUE(b->GetVisible());
  EXPECT_EQ(Checked(), (std::vector<bool>{true, true}));
  // Both changes reach the list as notifications, and the rebuilds they may cause must still skip
  // C.
  c->SetVisible(false);
  c->SetVisible(true);
  EXPECT_EQ(Rows(), (TTexts{"A", "B"}));
}

TEST_F(LegendListFixture, ASeriesAloneWithoutPanelListsItsValues) {
  TQVLineChart* lone = NewSeries("L", {1, 2, 3}, false);
  List->SetLegendStyle(lsCharts);  // series cannot be listed without a panel
  // The style set above asks for series, but the list falls back to values when it has no panel.
  List->SetChart(lone);
  EXPECT_EQ(Rows(), (TTexts{"L0", "L1", "L2"}));
  // A value without caption shows its number rather than an empty row.
  lone->GetValues()->Add(3, 4.5);
  EXPECT_EQ(Rows(), (TTexts{"L0", "L1", "L2", "4.5"}));
  // Under ltsValue the numbers replace the captions, and the value without a caption reads the
  // same in both styles.
  List->SetLegendTextStyle(ltsValue);
  EXPECT_EQ(Rows(), (TTexts{"1", "2", "3", "4.5"}));
}

// ---- rebuilding

TEST_F(LegendListFixture, NotificationsRebuildTheRows) {
  TQVLineChart* a = NewSeries("A", {1, 2});
  List->SetPanel(Panel);
  ASSERT_EQ(Rows(), (TTexts{"A0", "A1"}));
  a->GetValues()->Add(2, 7, "A2");
  EXPECT_EQ(Rows(), (TTexts{"A0", "A1", "A2"})) << "value added";
  a->GetValues()->GetItem(0)->SetCaption("first");
  EXPECT_EQ(Rows(), (TTexts{"first", "A1", "A2"})) << "value changed";
  a->GetValues()->GetItem(2)->SetVisible(false);
  EXPECT_EQ(Checked(), (std::vector<bool>{true, true, false})) << "value hidden elsewhere";
  // A second visible series turns the list from values to series, so the value rows give way to
  // two captions.
  TQVLineChart* b = NewSeries("B", {5});
  EXPECT_EQ(Rows(), (TTexts{"A", "B"})) << "series added";
  b->SetCaption("Bee");
  EXPECT_EQ(Rows(), (TTexts{"A", "Bee"})) << "series changed";
  b->SetPanel(nullptr);
  // The list returns to the values of A with the earlier caption change kept, and the hidden A2
  // still has its row.
  EXPECT_EQ(Rows(), (TTexts{"first", "A1", "A2"})) << "series left the panel";
  a->GetValues()->Clear();
  EXPECT_TRUE(Rows().empty()) << "values cleared";
  // The notifications were worked off as they came, and no rebuild is left waiting.
  EXPECT_FALSE(List->GetNeedsUpdate());
}

TEST_F(LegendListFixture, ARebuildKeepsTheCurrentRowAndTheScrollPosition) {
  // Twenty rows of 20 pixels need 400 pixels in a list 300 high, so there is about a hundred
  // pixels to scroll.
  TQVLineChart* a = NewSeries("A", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
  List->SetPanel(Panel);
  ASSERT_EQ(List->Count(), 20);
  EXPECT_TRUE(Host.MouseWheel(ListLeft + 50, 100, -120));
  const float scrolled = List->GetScrollOffset();
  EXPECT_GT(scrolled, 0);
  ClickRow(4);
  // The list is scrolled, so the click falls on some item further down than 4. The index is read
  // back instead of assumed.
  const int32_t current = List->GetItemIndex();
  a->GetValues()->GetItem(0)->SetCaption("again");
  // Shows that the new caption has arrived; otherwise the kept scroll position and current row
  // would say nothing about a rebuild.
  EXPECT_EQ(List->GetListItems(0)->GetText(), "again");
  EXPECT_EQ(List->GetScrollOffset(), scrolled);
  EXPECT_EQ(List->GetItemIndex(), current);
}

TEST_F(LegendListFixture, SettingsMarkTheRowsOnlyOnARealChange) {
  NewSeries("A", {1});
  NewSeries("B", {2});
  List->SetPanel(Panel);
  TListBoxItem* first = List->GetListItems(0);
  // The automatic style and the empty options are the values already in force, so these two
  // setters have nothing to change.
  List->SetLegendStyle(lsAutomatic);
  List->SetOptions({});
  EXPECT_EQ(List->GetListItems(0), first) << "no-op setters rebuild nothing";
  List->SetLegendStyle(lsChartsLastValue);
  // A row joins the series caption and its last value in the current text style: caption A0 under
  // ltsCaption, then the number 1 under ltsValue.
  EXPECT_EQ(Rows(), (TTexts{"A A0", "B B0"})) << "the last value in the text style";
  List->SetLegendTextStyle(ltsValue);
  EXPECT_EQ(Rows(), (TTexts{"A 1", "B 2"}));
  List->SetLegendStyle(lsValues);
  // lsValues overrides the choice by number of series: two are visible, and the list still shows
  // the values of the bound one.
  EXPECT_EQ(Rows(), (TTexts{"1"}));
}

// ---- check boxes and selection

TEST_F(LegendListFixture, ValueCheckBoxesHideAndShowValues) {
  TQVLineChart* a = NewSeries("A", {1, 2, 3});
  List->SetPanel(Panel);
  // As the host is clean from here on, the later dirty check shows that hiding a value makes it
  // paint again.
  Host.ProcessFrame();
  ClickCheckBox(1);
  EXPECT_FALSE(a->GetValues()->GetItem(1)->GetVisible());
  EXPECT_EQ(Checked(), (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(Host.IsDirty());
  // The row of a hidden value stays in place, so the same click position shows it again.
  ClickCheckBox(1);
  EXPECT_TRUE(a->GetValues()->GetItem(1)->GetVisible());
  // A click beside the check box selects the row and leaves the visibility.
  ClickRow(2);
  EXPECT_TRUE(a->GetValues()->GetItem(2)->GetVisible());
}

TEST_F(LegendListFixture, SelectionDrivesTheValuesOnlyWhenEnabled) {
  TQVLineChart* a = NewSeries("A", {1, 2, 3, 4});
  List->SetPanel(Panel);
  // Reads the selection from the values and not from the rows, so that the two sides can be
  // compared.
  auto selected = [&] {
    std::vector<bool> out;
    for (TQVChartValue* v : *a->GetValues()) out.push_back(v->GetSelected());
    return out;
  };
  // The row may become selected in the list, but the values are left alone while the option is
  // off.
  ClickRow(1);
  EXPECT_EQ(selected(), (std::vector<bool>{false, false, false, false})) << "EnableSelection is off";

  List->SetEnableSelection(true);
  ClickRow(2);
  EXPECT_EQ(selected(), (std::vector<bool>{false, false, true, false}));
  // The range runs from the row clicked before, 2, up to 0 and takes in row 1 between them.
  ClickRow(0, TShiftState{ssShift});
  EXPECT_EQ(selected(), (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(SelectedRows(), selected());
  // Ctrl toggles the current row off: after the rebuild the row shows its value's state.
  ClickRow(1, TShiftState{ssCtrl});
  EXPECT_EQ(selected(), (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(SelectedRows(), selected());
  // Selecting in the chart shows in the list.
  a->GetValues()->GetItem(3)->SetSelected(true);
  EXPECT_TRUE(List->GetListItems(3)->GetIsSelected());
}

TEST_F(LegendListFixture, HandlersThatClearTheRowsDoNotUpsetTheCheckBox) {
  TQVLineChart* a = NewSeries("A", {1, 2});
  List->SetPanel(Panel);
  // The handler empties the list in the middle of the click, so the row being toggled is gone when
  // the handler returns. The list must notice this instead of acting on that row.
  List->SetOnChangeCheck([this](TObject*) { List->Clear(); });
  ClickCheckBox(0);
  // The row it stood for is gone: nothing is hidden, and the next notification brings the rows back.
  EXPECT_TRUE(a->GetValues()->GetItem(0)->GetVisible());
  List->SetOnChangeCheck(nullptr);
  // A caption change is enough to make the list build its rows again from the series.
  a->GetValues()->GetItem(0)->SetCaption("back");
  EXPECT_EQ(Rows(), (TTexts{"back", "A1"}));
}

// ---- row looks

TEST_F(LegendListFixture, ColourPartsFollowBoxSizeAndSquareGlyphs) {
  TQVLineChart* a = NewSeries("A", {1});
  NewSeries("B", {2});
  List->SetPanel(Panel);
  ASSERT_NE(ColorPart(0), nullptr);
  EXPECT_EQ(ColorPart(0)->GetFill()->GetColor(), a->GetColor());
  EXPECT_FLOAT_EQ(ColorPart(0)->GetWidth(), 12);
  EXPECT_FLOAT_EQ(ColorPart(0)->GetHeight(), 12);

  struct TCase {
    int32_t BoxSize;
    TQVLegendOptions Options;
    float Width, Height;
  };
  for (const TCase& c : {TCase{16, {}, 16, 12}, TCase{16, {loSquareGlyphs}, 16, 16},
                         TCase{30, {loSquareGlyphs}, 18, 18}, TCase{30, {}, 30, 12}}) {
    // The size comes from the panel's legend, to which the list has no setter of its own in use
    // here.
    Panel->GetLegend()->SetBoxSize(c.BoxSize);
    List->SetOptions(c.Options);
    // Setting options that are already in force rebuilds nothing, and the third case has the same
    // options as the second. The detour through loChartGlyphs makes a real change, and the plain
    // part must get its proper size back afterwards.
    List->SetOptions(c.Options + TQVLegendOptions{loChartGlyphs});
    List->SetOptions(c.Options);
    EXPECT_FLOAT_EQ(ColorPart(1)->GetWidth(), c.Width) << c.BoxSize;
    EXPECT_FLOAT_EQ(ColorPart(1)->GetHeight(), c.Height) << c.BoxSize;
  }
}

TEST_F(LegendListFixture, ChartGlyphsShowTheSeriesGlyphPathAndTheValueGlyph) {
  TQVLineChart* a = NewSeries("A", {1, 2});
  TQVLineChart* b = NewSeries("B", {3});
  List->SetOptions({loChartGlyphs});
  List->SetPanel(Panel);
  TShape* shape = ColorPart(1);
  // With chart glyphs the part itself is left unfilled and a single child draws in its place: a
  // path for a series, a paint box for a value.
  ASSERT_EQ(shape->ChildrenCount(), 1);
  EXPECT_EQ(shape->GetFill()->GetKind(), bkNone);
  ASSERT_TRUE(shape->GetChild(0)->InheritsFrom(TPath::StaticClass()));
  auto* path = static_cast<TPath*>(shape->GetChild(0));
  // The expected path goes through TPathData as well, so both strings are in the same written form
  // before they are compared.
  EXPECT_EQ(path->GetData()->GetPathString(), TPathData(DefaultChartGlyphPaths[ctLine]).GetPathString());
  EXPECT_EQ(path->GetFill()->GetColor(), b->GetColor());
  EXPECT_EQ(path->GetStroke()->GetKind(), bkNone);
  EXPECT_EQ(path->GetAlign(), alClient);

  // Values: their series draws each glyph into the colour part.
  b->SetVisible(false);
  // The option lets a value show its own colour, which gives the glyph of the second value a green
  // that can be told apart in the recording.
  a->SetOptions(a->GetOptions() + TChartOptions{coValueColors});
  a->GetValues()->GetItem(1)->SetColor(0xFF00AA00);
  ASSERT_EQ(Rows(), (TTexts{"A0", "A1"}));
  TRecordingCanvas canvas(560, 300);
  Host.PaintTo(canvas);
  // The part is fetched again because the rows now stand for values, and the pointer from the
  // series row may no longer be good.
  shape = ColorPart(1);
  ASSERT_EQ(shape->ChildrenCount(), 1);
  EXPECT_TRUE(shape->GetChild(0)->InheritsFrom(TPaintBox::StaticClass()));
  // The absolute rectangle is in the coordinates of the painted root, so it can be held against
  // the recorded operations directly.
  const TRectF box = shape->AbsoluteRect();
  bool found = false;
  // A match needs the green and the left and bottom edges within half a pixel; the top and right
  // edges are not compared.
  for (const TRecordedOp* op : canvas.OpsNamed("FillRect"))
    if (op->Color == 0xFF00AA00 && std::abs(op->Rect.Left - box.Left) < 0.5f &&
        std::abs(op->Rect.Bottom - box.Bottom) < 0.5f)
      found = true;
  EXPECT_TRUE(found) << "the green value glyph fills the colour part";
}

// ---- unbinding

TEST_F(LegendListFixture, FreeingThePanelOrTheSeriesLeavesAWorkingList) {
  TQVLineChart* a = NewSeries("A", {1, 2});
  NewSeries("B", {3});
  List->SetPanel(Panel);
  // The list becomes the root on its own, so the host no longer shows the panel that is about to
  // be freed.
  Host.SetRoot(List);
  delete Panel;
  Panel = nullptr;
  EXPECT_EQ(List->GetPanel(), nullptr);
  // The series bound with the panel stays bound.
  EXPECT_EQ(Rows(), (TTexts{"A0", "A1"}));
  // With panel and series gone the list is bound to nothing, although B still exists.
  delete a;
  EXPECT_EQ(List->GetChart(), nullptr);
  EXPECT_TRUE(Rows().empty());
  TRecordingCanvas canvas(160, 300);
  // Neither the paint nor the click has an expectation: the point is that both get through a list
  // without rows.
  Host.PaintTo(canvas);
  ClickCheckBox(0);
}

TEST_F(LegendListFixture, AListThatGoesFirstLeavesTheListenerLists) {
  TQVLineChart* a = NewSeries("A", {1});
  // The panel may have listeners of its own, so the test compares with the count before binding
  // instead of with zero.
  const int32_t before = Panel->GetListeners()->Count();
  List->SetPanel(Panel);
  EXPECT_EQ(Panel->GetListeners()->Count(), before + 1);
  delete List;
  List = nullptr;
  EXPECT_EQ(Panel->GetListeners()->Count(), before);
  // The entry must be removed and not just set to null, as a null left in the list would be met by
  // the next notification.
  EXPECT_EQ(a->GetListeners()->IndexOf(nullptr), -1);
  EXPECT_EQ(a->GetListeners()->Count(), 0);
  // Adding a value and hiding the series send notifications after the list is gone, which must
  // reach no freed listener.
  a->GetValues()->Add(1.0, 1.0);
  a->SetVisible(false);
}

TEST_F(LegendListFixture, RebindingLeavesTheFormerPanel) {
  NewSeries("A", {1});
  TQVChartPanel* other = new TQVChartPanel(&Form);
  List->SetPanel(Panel);
  // Binding the second panel has to sign the list off from the first, or changes there would go on
  // reaching it.
  List->SetPanel(other);
  EXPECT_EQ(Panel->GetListeners()->IndexOf(List), -1);
  EXPECT_EQ(other->GetListeners()->IndexOf(List), 0);
  delete other;
  // The new binding is a full one: freeing the second panel clears it just as freeing the first
  // would have.
  EXPECT_EQ(List->GetPanel(), nullptr);
}

TEST_F(LegendListFixture, RowsThatStayAreUpdatedInPlaceWithTheirNewLook) {
  NewSeries("A", {1});
  TQVLineChart* b = NewSeries("B", {2});
  List->SetPanel(Panel);
  // The row is remembered so that its identity can be compared after each change; a rebuild that
  // made new rows would fail here.
  TListBoxItem* row = List->GetListItems(1);
  ASSERT_NE(ColorPart(1), nullptr);
  b->SetColor(0xFFCC0000);
  ASSERT_EQ(List->GetListItems(1), row);
  // The row stays, but its colour part must not keep the look it was first given.
  EXPECT_EQ(ColorPart(1)->GetFill()->GetColor(), 0xFFCC0000);
  b->SetCaption("Bee");
  EXPECT_EQ(List->GetListItems(1), row);
  EXPECT_EQ(row->GetText(), "Bee");
}
