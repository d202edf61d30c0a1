/*
 * Drives a list box through an offscreen host and checks row contents, selection, check marks,
 * scrolling, painting and the notices it sends. The ListBox fixture builds four rows in a 120 by
 * 100 box and makes it the host's root, so clicks and wheel turns given to the host reach rows by
 * position. TProbeListBox writes changes to Log, which a test clears when it needs a fresh
 * sequence. The last test works without fixture or host and counts component notifications between
 * rows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "qv/ui.h"

using namespace qv;

namespace {

// A list box that records its hooks and styles its items the way a legend does: the colour box takes the
// item's tag as its colour.
class TProbeListBox : public TListBox {
  QV_CLASS(TProbeListBox)
 public:
  using TListBox::TListBox;
  std::vector<std::string> Log;
  bool ColorItems = false;

 protected:
  void DoChange() override {
    Log.push_back("change " + std::to_string(GetItemIndex()));
    TListBox::DoChange();
  }
  // Item is read before the inherited call because an OnChangeCheck handler may free it, as the
  // rebuild test does. Its text could not be read afterwards.
  void DoChangeCheck(TListBoxItem* Item) override {
    Log.push_back("check " + Item->GetText() + (Item->GetIsChecked() ? " on" : " off"));
    TListBox::DoChangeCheck(Item);
  }
  // Rows get the colour style only if ColorItems is already true when they are added, so a test
  // must set the flag before AddItem. Rows from SetUp keep their default look.
  void DoAddObject(TControl* AObject) override {
    TListBox::DoAddObject(AObject);
    auto* item = dynamic_cast<TListBoxItem*>(AObject);
    if (item == nullptr || !ColorItems) return;
    item->SetStyleLookup("colorlistboxitemstyle");
    // The tag is read when the style is applied, not here. That lets a caller set the tag on the
    // item AddItem returns, after this method has finished.
    item->SetOnApplyStyleLookup([](TObject* Sender) {
      auto* i = static_cast<TListBoxItem*>(Sender);
      if (auto* shape = dynamic_cast<TShape*>(i->FindStyleResource("color")))
        shape->GetFill()->SetColor(static_cast<TAlphaColor>(i->GetTag()));
    });
  }
};
QV_DEFINE_CLASS(TProbeListBox, TListBox, nullptr, nullptr, 0)

class ListBox : public ::testing::Test {
 protected:
  void SetUp() override {
    List = std::make_unique<TProbeListBox>(nullptr);
    List->SetBounds(0, 0, 120, 100);
    for (const char* text : {"one", "two", "three", "four"}) List->AddItem(text);
    Host.SetRoot(List.get());
  }
  // Clicks the middle of row I (the rows start below the one-pixel frame); CheckBox clicks its box.
  void ClickRow(int I, TShiftState Shift = {}, bool CheckBox = false) {
    Host.Click(CheckBox ? 10 : 80, 1 + 20 * I + 10, Shift);
  }
  std::vector<bool> SelectedRows() const {
    std::vector<bool> out;
    for (int i = 0; i < List->Count(); ++i) out.push_back(List->GetListItems(i)->GetIsSelected());
    return out;
  }
  // Members are destroyed in reverse order, so the host goes first, while the list it points at
  // still exists. Keep List above Host.
  std::unique_ptr<TProbeListBox> List;
  TOffscreenHost Host;
};

TEST_F(ListBox, ItemsAreChildrenAndLines) {
  EXPECT_EQ(List->Count(), 4);
  EXPECT_EQ(List->GetListItems(2)->GetText(), "three");
  EXPECT_EQ(List->GetListItems(2)->GetIndex(), 2);
  EXPECT_THROW(List->GetListItems(4), EListError);
  TStrings& lines = *List->GetItems();
  TComponent data(nullptr);
  // The new line lands at index 4; the insert at 0 then moves it to 5, where the lookups below
  // expect it.
  lines.AddObject("five", &data);
  lines.Insert(0, "zero");
  EXPECT_EQ(lines.Count(), 6);
  EXPECT_EQ(lines.GetText(), "zero\none\ntwo\nthree\nfour\nfive\n");
  EXPECT_EQ(List->GetListItems(5)->GetData(), &data);
  EXPECT_EQ(lines.IndexOfObject(&data), 5);
  // Removes "one", so "two" moves up and five rows remain. Index 9 below is therefore past the
  // end.
  lines.Delete(1);
  EXPECT_EQ(List->GetListItems(1)->GetText(), "two");
  EXPECT_THROW(lines.Insert(9, "x"), EListError);

  // An item made elsewhere joins by being parented; deleting it takes it out again.
  auto* extra = new TListBoxItem(nullptr);
  extra->SetText("extra");
  extra->SetParent(List.get());
  EXPECT_EQ(List->Count(), 6);
  delete extra;
  EXPECT_EQ(List->Count(), 5);
  List->Clear();
  EXPECT_EQ(List->Count(), 0);
  EXPECT_EQ(List->ChildrenCount(), 0);
}

TEST_F(ListBox, ClicksSelectOneItemOrToggleAndExtendInMultiSelect) {
  ClickRow(1);
  EXPECT_EQ(SelectedRows(), (std::vector<bool>{false, true, false, false}));
  ClickRow(2, {ssCtrl});  // Ctrl means nothing in single-select mode
  EXPECT_EQ(SelectedRows(), (std::vector<bool>{false, false, true, false}));
  ClickRow(2);  // no change, no notice
  EXPECT_EQ(List->Log, (std::vector<std::string>{"change 1", "change 2"}));

  List->SetMultiSelect(true);
  ClickRow(0, {ssCtrl});
  EXPECT_EQ(SelectedRows(), (std::vector<bool>{true, false, true, false}));
  // Ctrl on a selected row deselects it but still makes it the current item, which is where the
  // Shift click below starts its range.
  ClickRow(2, {ssCtrl});
  EXPECT_EQ(SelectedRows(), (std::vector<bool>{true, false, false, false}));
  ClickRow(0, {ssShift});  // from the current item (2) to 0
  EXPECT_EQ(SelectedRows(), (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(List->SelectedCount(), 3);
  EXPECT_EQ(List->GetItemIndex(), 0);
  List->SetMultiSelect(false);  // only the current item stays selected
  EXPECT_EQ(SelectedRows(), (std::vector<bool>{true, false, false, false}));

  Host.Click(80, 95);  // below the rows
  EXPECT_EQ(List->GetItemIndex(), 0);
  // An index past the end is no error here, unlike in GetListItems: it clears the selection and
  // the index becomes -1.
  List->SetItemIndex(7);
  EXPECT_EQ(List->GetItemIndex(), -1);
  EXPECT_EQ(List->SelectedCount(), 0);
  List->GetListItems(1)->SetIsSelected(true);
  EXPECT_EQ(List->Selected(), List->GetListItems(1));
  delete List->GetListItems(1);  // the current item goes away
  EXPECT_EQ(List->GetItemIndex(), -1);
}

TEST_F(ListBox, CheckBoxClicksToggleTheItemAndCallDoChangeCheck) {
  ClickRow(1, {}, true);  // no check boxes shown: the click selects
  EXPECT_FALSE(List->GetListItems(1)->GetIsChecked());
  EXPECT_TRUE(List->GetListItems(1)->GetIsSelected());

  List->SetShowCheckBoxes(true);
  std::vector<TObject*> senders;
  List->SetOnChangeCheck([&](TObject* Sender) { senders.push_back(Sender); });
  List->Log.clear();
  ClickRow(2, {}, true);
  ClickRow(2, {}, true);
  ClickRow(3);  // beside the box: selects, does not check
  // Both clicks on the box are reported and neither selects row 2, so there is no "change 2"
  // entry.
  EXPECT_EQ(List->Log, (std::vector<std::string>{"check three on", "check three off", "change 3"}));
  EXPECT_EQ(senders, (std::vector<TObject*>{List->GetListItems(2), List->GetListItems(2)}));
  EXPECT_FALSE(List->GetListItems(3)->GetIsChecked());

  // Inside an update bracket nothing is reported.
  List->Log.clear();
  List->BeginUpdate();
  List->GetListItems(0)->SetIsChecked(true);
  List->SetItemIndex(0);
  List->EndUpdate();
  // This runs after EndUpdate, so it shows that the notices are dropped and not just held back,
  // while the new states remain.
  EXPECT_TRUE(List->Log.empty());
  EXPECT_TRUE(List->GetListItems(0)->GetIsChecked());
}

TEST_F(ListBox, HandlersMayRebuildTheListWhileItsItemIsInUse) {
  List->SetShowCheckBoxes(true);
  List->SetOnChangeCheck([&](TObject*) {
    // Frees the row whose click is still being handled, so the list cannot rely on that item once
    // the handler returns.
    List->Clear();
    List->AddItem("rebuilt");
  });
  ClickRow(1, {}, true);
  ASSERT_EQ(List->Count(), 1);
  EXPECT_EQ(List->GetListItems(0)->GetText(), "rebuilt");
  // The click on the check box did not select the rebuilt row, so the next click is a real change
  // and runs this handler, which empties the list in the middle of the selection.
  List->SetOnChange([&](TObject*) { List->Clear(); });
  ClickRow(0);
  EXPECT_EQ(List->Count(), 0);
}

TEST_F(ListBox, PaintsRowsWithCheckBoxesColourBoxesAndText) {
  List->Clear();
  List->ColorItems = true;
  List->SetShowCheckBoxes(true);
  List->AddItem("red")->SetTag(static_cast<intptr_t>(TAlphaColors::Red));
  TListBoxItem* blue = List->AddItem("blue");
  blue->SetTag(static_cast<intptr_t>(TAlphaColors::Blue));
  blue->SetIsChecked(true);
  blue->SetIsSelected(true);

  TRecordingCanvas canvas(120, 100);
  Host.PaintTo(canvas);
  std::vector<std::string> texts;
  for (const TRecordedOp* op : canvas.OpsNamed("FillText")) texts.push_back(op->Text);
  EXPECT_EQ(texts, (std::vector<std::string>{"red", "blue"}));
  // Row 1 is selected, its box checked; the colour boxes come after the check boxes.
  auto text = canvas.OpsNamed("FillText");
  EXPECT_GE(text[1]->Rect.Top, 21);
  EXPECT_LE(text[1]->Rect.Bottom, 41);
  // The sum is what lies left of the text: frame 1, gap 4, check box 13, gap 4, colour box 12. It
  // comes to 34, the right edge of the colour boxes tested below.
  EXPECT_GT(text[1]->Rect.Left, 1 + 4 + 13 + 4 + 12);
  bool selectedRow = false, checkedBox = false, redBox = false, blueBox = false;
  for (const TRecordedOp* op : canvas.OpsNamed("FillRect")) {
    // The colour is tested too, because a white fill of the same rectangle would not show a
    // selection.
    selectedRow |= op->Rect == TRectF{1, 21, 119, 41} && op->Color != TAlphaColors::White;
    checkedBox |= op->Rect == TRectF{5, 25, 18, 38} && op->Color != TAlphaColors::White;
    redBox |= op->Color == TAlphaColors::Red && op->Rect == TRectF{22, 5, 34, 17};
    blueBox |= op->Color == TAlphaColors::Blue && op->Rect == TRectF{22, 25, 34, 37};
  }
  EXPECT_TRUE(selectedRow);
  EXPECT_TRUE(checkedBox);
  EXPECT_TRUE(redBox);
  EXPECT_TRUE(blueBox);
  ASSERT_NE(blue->FindStyleResource("text"), nullptr);
  EXPECT_EQ(blue->FindStyleResource("shadow"), nullptr);
  EXPECT_EQ(canvas.OpsNamed("DrawPolyline").size(), 1u);  // one check mark
  Host.RenderToFile(std::string(QV_TEST_OUTPUT_DIR) + "/listbox.png", 120, 100, 2);

  // An item without a colour style has text only.
  blue->SetStyleLookup("");
  EXPECT_EQ(blue->FindStyleResource("color"), nullptr);
  EXPECT_NE(blue->FindStyleResource("text"), nullptr);
}

TEST_F(ListBox, TheWheelScrollsRowsThatDoNotFit) {
  for (int i = 0; i < 16; ++i) List->AddItem("more " + std::to_string(i));
  EXPECT_FLOAT_EQ(List->ContentHeight(), 400);
  EXPECT_TRUE(Host.MouseWheel(50, 50, -120));  // one notch down: three rows
  EXPECT_FLOAT_EQ(List->GetScrollOffset(), 60);
  // y 11 is 10 below the frame; adding the offset of 60 gives 70 in the content, and 70 / 20 falls
  // in row 3.
  EXPECT_EQ(List->ItemAtPoint({50, 11}), List->GetListItems(3));
  ClickRow(0);
  EXPECT_EQ(List->GetItemIndex(), 3);
  List->SetScrollOffset(1e9f);
  // The offset stops at 302, where the last row meets the bottom of the 98-pixel view.
  EXPECT_FLOAT_EQ(List->GetScrollOffset(), 400 - 98);
  List->SetScrollOffset(-5);
  EXPECT_FLOAT_EQ(List->GetScrollOffset(), 0);
  List->SetItemHeight(std::nanf(""));
  EXPECT_FLOAT_EQ(List->GetItemHeight(), 20);
  List->Clear();
  EXPECT_FALSE(Host.MouseWheel(50, 50, -120));  // nothing to scroll
}

TEST_F(ListBox, OnlyTheRowsInViewArePainted) {
  for (int i = 0; i < 16; ++i) List->AddItem("more " + std::to_string(i));
  auto painted = [this] {
    TRecordingCanvas canvas(120, 100);
    Host.PaintTo(canvas);
    std::vector<std::string> texts;
    for (const TRecordedOp* op : canvas.OpsNamed("FillText")) texts.push_back(op->Text);
    return texts;
  };
  // Rows 0..4 reach into the 98 pixels inside the frame; row 4 in part.
  EXPECT_EQ(painted(), (std::vector<std::string>{"one", "two", "three", "four", "more 0"}));
  List->SetScrollOffset(30);
  // The view now covers 30 to 128 of the content: row 1 (20 to 40) shows its lower half and row 6
  // (120 to 140) its top 8 pixels.
  EXPECT_EQ(painted(), (std::vector<std::string>{"two", "three", "four", "more 0", "more 1", "more 2"}));
}

}  // namespace

namespace {

// A row that counts the messages it hears about other components.
class TCountingItem : public TListBoxItem {
 public:
  using TListBoxItem::TListBoxItem;
  int Heard = 0;
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (AComponent != this) ++Heard;
    TListBoxItem::Notification(AComponent, Operation);
  }
};

// Watches one component through free notification.
class TWatcher : public TComponent {
 public:
  using TComponent::TComponent;
  TComponent* Watched = nullptr;
  void Notification(TComponent* AComponent, TOperation Operation) override {
    // A null Watched afterwards is the proof that the removal message arrived.
    if (Operation == opRemove && AComponent == Watched) Watched = nullptr;
    TComponent::Notification(AComponent, Operation);
  }
};

}  // namespace

TEST(ListBoxRows, RowsDoNotHearOfEachOtherButWatchersAndTheListDo) {
  TComponent form(nullptr);
  auto* list = new TListBox(&form);
  std::vector<TCountingItem*> rows;
  for (int i = 0; i < 5; ++i) {
    auto* row = new TCountingItem(list);
    row->SetParent(list);
    rows.push_back(row);
  }
  TWatcher watcher(nullptr);
  watcher.Watched = rows[2];
  watcher.FreeNotification(rows[2]);
  // Building and parenting the rows may already have sent messages, so counting starts here.
  for (TCountingItem* row : rows) row->Heard = 0;
  delete rows[2];
  EXPECT_EQ(watcher.Watched, nullptr);
  EXPECT_EQ(list->Count(), 4);
  EXPECT_EQ(list->GetListItems(2), rows[3]);
  // rows[2] now dangles, so its index is left out.
  for (int i : {0, 1, 3, 4}) EXPECT_EQ(rows[static_cast<size_t>(i)]->Heard, 0) << i;
  list->AddItem("new");
  for (int i : {0, 1, 3, 4}) EXPECT_EQ(rows[static_cast<size_t>(i)]->Heard, 0) << i;
  // Freeing the list frees its rows.
  delete list;
  EXPECT_EQ(form.ComponentCount(), 0);
}
