/*
 * A list control whose rows are child controls: it keeps them in order, lays them out, scrolls,
 * selects and paints them. A row joins FItems through DoAddObject and leaves it through
 * DoRemoveObject, so parenting decides membership. Changes to rows, sizes or the scroll offset
 * mostly just mark the layout as stale, and LayoutItems places the rows before painting or hit
 * testing. The list takes mouse presses itself and maps them to a row. Each row holds its own
 * selected flag while FCurrent marks the row that ItemIndex reports, and the two can differ.
 */
#include "qv/ui/ListBox.h"

#include <algorithm>
#include <cmath>

#include "qv/rtl/Exceptions.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/ClassRegistry.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/Properties.h"
#include "qv/ui/StdControls.h"

namespace qv {

namespace {

// The one StyleLookup value that gives a row a colour box before its text; with others a row has
// just the text.
constexpr const char* ColorItemStyle = "colorlistboxitemstyle";
constexpr float Gap = 4;  // between the parts of a row
constexpr float CheckBoxSize = 13;
constexpr float ColorBoxSize = 12;
constexpr float Frame = 1;  // the list box' frame
constexpr float ScrollBarWidth = 6;
constexpr float WheelRows = 3;  // rows per wheel notch

constexpr TAlphaColor BackgroundColor = TAlphaColors::White;
constexpr TAlphaColor FrameColor = 0xFFB4B4B4;
constexpr TAlphaColor SelectionColor = 0xFFCDE6F7;
constexpr TAlphaColor CheckFrameColor = 0xFF707070;
constexpr TAlphaColor CheckedColor = 0xFF2A7AE2;
constexpr TAlphaColor ScrollTrackColor = 0xFFF0F0F0;
constexpr TAlphaColor ScrollThumbColor = 0xFFA0A0A0;

void SetSolidFill(TCanvas& C, TAlphaColor Color) {
  C.Fill()->SetKind(bkSolid);
  C.Fill()->SetColor(Color);
}

// Cap and join are left as they are, so a caller that needs particular ones sets them afterwards,
// as the check mark does.
void SetSolidStroke(TCanvas& C, TAlphaColor Color, float Thickness) {
  C.Stroke()->SetKind(bkSolid);
  C.Stroke()->SetColor(Color);
  C.Stroke()->SetThickness(Thickness);
  C.Stroke()->SetDash(sdaSolid);
}

TListBoxItem* AsItem(TControl* C) {
  return C != nullptr && C->InheritsFrom(TListBoxItem::StaticClass()) ? static_cast<TListBoxItem*>(C) : nullptr;
}

}  // namespace

// ---- the items as string lines

class TListBox::TItemStrings : public TStrings {
 public:
  // Holds no text of its own: each line is a row, so reads and writes go straight to the row
  // controls.
  explicit TItemStrings(TListBox& AListBox) : FListBox(AListBox) {}

  int32_t Count() const noexcept override { return FListBox.Count(); }
  std::string Get(int32_t Index) const override { return Item(Index)->GetText(); }
  void Put(int32_t Index, const std::string& S) override { Item(Index)->SetText(S); }
  TObject* GetObject(int32_t Index) const override { return Item(Index)->GetData(); }
  void PutObject(int32_t Index, TObject* AObject) override { Item(Index)->SetData(AObject); }
  void Insert(int32_t Index, const std::string& S) override {
    // Index equal to Count is allowed and appends. The check is needed because InsertItem would
    // quietly clamp a bad index.
    if (Index < 0 || Index > Count()) ListIndexError(Index);
    FListBox.InsertItem(Index, S);
  }
  // The row's destructor unparents it, and that takes it out of FItems.
  void Delete(int32_t Index) override { delete Item(Index); }
  void Clear() override { FListBox.Clear(); }

 private:
  TListBoxItem* Item(int32_t Index) const {
    // The lookup below depends on ListIndexError not returning.
    if (Index < 0 || Index >= Count()) ListIndexError(Index);
    return FListBox.FItems[static_cast<size_t>(Index)];
  }
  TListBox& FListBox;
};

// ---- TListBoxItem

QV_DEFINE_CLASS(TListBoxItem, TControl, (MakeInstance<TListBoxItem, TComponent>), &TListBoxItem::Published, 0)

void TListBoxItem::Published(TPropertyList& L) {
  L.Add("Text", &TListBoxItem::GetText, &TListBoxItem::SetText).Default("");
  L.Add("IsChecked", &TListBoxItem::GetIsChecked, &TListBoxItem::SetIsChecked).Default(false);
  L.Add("IsSelected", &TListBoxItem::GetIsSelected, &TListBoxItem::SetIsSelected).Default(false);
  L.Add("StyleLookup", &TListBoxItem::GetStyleLookup, &TListBoxItem::SetStyleLookup).Default("");
}

TListBoxItem::TListBoxItem(TComponent* AOwner) : TControl(AOwner) { SetHeight(20); }

TListBoxItem::~TListBoxItem() {
  // Leaves the list while still a whole item, for controls destroyed without `delete`.
  SetParent(nullptr);
}

TListBox* TListBoxItem::ListBox() const noexcept {
  // A row may have no parent or sit in some other control, so callers must be ready for null.
  TControl* p = GetParent();
  return p != nullptr && p->InheritsFrom(TListBox::StaticClass()) ? static_cast<TListBox*>(p) : nullptr;
}

int32_t TListBoxItem::GetIndex() const noexcept {
  const TListBox* lb = ListBox();
  if (lb == nullptr) return -1;
  // A linear search, so asking every row for its index costs quadratic time.
  auto it = std::find(lb->FItems.begin(), lb->FItems.end(), this);
  return it == lb->FItems.end() ? -1 : static_cast<int32_t>(it - lb->FItems.begin());
}

void TListBoxItem::SetText(const std::string& Value) {
  if (Value == FText) return;
  FText = Value;
  // The text part does not exist until the style is applied; ApplyStyleLookup hands it FText then.
  if (FTextPart != nullptr) FTextPart->SetText(Value);
  Repaint();
}

void TListBoxItem::SetIsChecked(bool Value) {
  if (Value == FIsChecked) return;
  FIsChecked = Value;
  Repaint();
  if (TListBox* lb = ListBox()) lb->CheckChanged(this);  // may delete this item
}

void TListBoxItem::SetIsSelected(bool Value) {
  if (Value == FIsSelected) return;
  TListBox* lb = ListBox();
  // Without a list only the flag is kept. DoAddObject settles it against the other rows once the
  // row gets a parent.
  if (lb == nullptr) {
    FIsSelected = Value;
    Repaint();
    return;
  }
  lb->Select(this, Value);
  // In single selection the newly selected row pushes out the others and becomes current.
  // Deselecting a row, or selecting one in multi selection, leaves FCurrent where it was.
  if (Value && !lb->FMultiSelect) {
    lb->DeselectAllBut(this);
    lb->FCurrent = this;
  }
  lb->Changed();
}

void TListBoxItem::SetStyleLookup(const std::string& Value) {
  if (Value == FStyleLookup) return;
  FStyleLookup = Value;
  // The parts go at once and are rebuilt at the next ApplyStyleLookup, so pointers obtained from
  // FindStyleResource are dead after this.
  FreeStyle();
  FStyleApplied = false;
  Repaint();
}

void TListBoxItem::FreeStyle() {
  // Deleting a part clears its pointer through Notification.
  delete FColorPart;
  delete FTextPart;
}

void TListBoxItem::ApplyStyleLookup() {
  if (FStyleApplied) return;
  FreeStyle();
  // Parts are made again from StyleLookup, so they are marked as not stored and kept out of hit
  // testing.
  auto makePart = [this](TControl* Part) {
    Part->SetHitTest(false);
    Part->SetStored(false);
    Part->SetLocked(true);
    Part->SetParent(this);
  };
  if (FStyleLookup == ColorItemStyle) {
    FColorPart = new TRectangle(this);
    FColorPart->GetStroke()->SetKind(bkNone);
    FColorPart->SetBounds(0, 0, ColorBoxSize, ColorBoxSize);
    makePart(FColorPart);
  }
  FTextPart = new TText(this);
  FTextPart->SetHorzTextAlign(txLeading);
  FTextPart->SetText(FText);
  makePart(FTextPart);
  // Set before the handler runs: a handler that calls FindStyleResource comes back into this
  // method and must return at once instead of rebuilding the parts.
  FStyleApplied = true;
  // Done twice so that the handler sees parts already in place, and any size it gives the colour
  // box is then taken into account.
  LayoutParts();
  if (FOnApplyStyleLookup) FOnApplyStyleLookup(this);
  LayoutParts();
}

TControl* TListBoxItem::FindStyleResource(const std::string& Name) {
  // Builds the parts on demand, so this works before the first paint. "color" still gives null
  // unless the row uses the colour style.
  ApplyStyleLookup();
  if (Name == "color") return FColorPart;
  if (Name == "text") return FTextPart;
  return nullptr;
}

TRectF TListBoxItem::CheckBoxRect() const noexcept {
  // In the row's own coordinates and rounded to whole pixels: a row 20 high gives (20 - 13) / 2 =
  // 3.5, rounded to 4, so the box spans 4 to 17 both ways.
  const float top = std::round((GetHeight() - CheckBoxSize) / 2);
  return {Gap, top, Gap + CheckBoxSize, top + CheckBoxSize};
}

void TListBoxItem::LayoutParts() {
  const TListBox* lb = ListBox();
  // x moves right past each part present. With check boxes and a colour box it goes 4, then 4 + 13
  // + 4 = 21 for the colour box, then 21 + 12 + 4 = 37 for the text, which gets the rest of the
  // width less 2, but not below 0.
  float x = Gap;
  if (lb != nullptr && lb->FShowCheckBoxes) x += CheckBoxSize + Gap;
  if (FColorPart != nullptr) {
    const float h = FColorPart->GetHeight();
    FColorPart->SetPosition(TPointF{x, std::round((GetHeight() - h) / 2)});
    x += FColorPart->GetWidth() + Gap;
  }
  if (FTextPart != nullptr) FTextPart->SetBounds(x, 0, std::max(0.0f, GetWidth() - x - 2), GetHeight());
}

void TListBoxItem::Resize() {
  TControl::Resize();
  LayoutParts();
}

void TListBoxItem::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove) {
    // Covers parts deleted by FreeStyle as well as by other code; the null checks in LayoutParts
    // and SetText depend on these pointers being cleared.
    if (AComponent == FColorPart) FColorPart = nullptr;
    if (AComponent == FTextPart) FTextPart = nullptr;
  }
  TControl::Notification(AComponent, Operation);
}

void TListBoxItem::Paint() {
  TCanvas& c = *Canvas();
  const float opacity = PaintOpacity();
  // An unselected row fills nothing and lets the list's background show.
  if (FIsSelected) {
    SetSolidFill(c, SelectionColor);
    c.FillRect(LocalRect(), opacity);
  }
  const TListBox* lb = ListBox();
  if (lb == nullptr || !lb->FShowCheckBoxes) return;
  const TRectF box = CheckBoxRect();
  SetSolidFill(c, FIsChecked ? CheckedColor : BackgroundColor);
  c.FillRect(box, 2, 2, opacity);
  SetSolidStroke(c, FIsChecked ? CheckedColor : CheckFrameColor, 1);
  TRectF frame = box;
  // A stroke is centred on its path, so a 1 pixel line moved in by half a pixel covers whole
  // pixels: the edge at 4 becomes 4.5 and paints 4 to 5.
  frame.Inflate(-0.5f, -0.5f);
  c.DrawRect(frame, 2, 2, opacity);
  if (FIsChecked) {
    const TPointF tick[] = {
        {box.Left + 3, box.Top + 6.5f}, {box.Left + 5.5f, box.Top + 9.5f}, {box.Left + 10, box.Top + 3.5f}};
    SetSolidStroke(c, TAlphaColors::White, 2);
    c.Stroke()->SetCap(scRound);
    c.Stroke()->SetJoin(sjRound);
    c.DrawPolyline(tick, opacity);
  }
}

// ---- TListBox

QV_DEFINE_CLASS(TListBox, TControl, (MakeInstance<TListBox, TComponent>), &TListBox::Published, 0)

void TListBox::Published(TPropertyList& L) {
  L.Add("MultiSelect", &TListBox::GetMultiSelect, &TListBox::SetMultiSelect).Default(false);
  L.Add("ShowCheckBoxes", &TListBox::GetShowCheckBoxes, &TListBox::SetShowCheckBoxes).Default(false);
  L.Add("ShowScrollBars", &TListBox::GetShowScrollBars, &TListBox::SetShowScrollBars).Default(true);
  L.Add("ItemHeight", &TListBox::GetItemHeight, &TListBox::SetItemHeight).Default(20.0);
}

// The adapter only stores the reference, so passing a list that is still under construction is
// fine.
TListBox::TListBox(TComponent* AOwner) : TControl(AOwner), FStrings(std::make_unique<TItemStrings>(*this)) {
  SetClipChildren(true);
  SetBounds(0, 0, 200, 200);
}

TListBox::~TListBox() {
  // The rows go while this is still a list box, which does not pass the news of each to all the others (the
  // base destructor would, one row at a time).
  DestroyComponents();
}

TListBoxItem* TListBox::GetListItems(int32_t Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[static_cast<size_t>(Index)];
}

void TListBox::SetItems(const TStrings* Source) {
  if (Source != nullptr) FStrings->Assign(*Source);
}

TListBoxItem* TListBox::AddItem(const std::string& Text, TObject* Data) {
  auto* item = new TListBoxItem(this);
  item->SetText(Text);
  item->SetData(Data);
  // Parenting comes last because it triggers DoAddObject, which should meet a row that already has
  // its text and data.
  item->SetParent(this);
  return item;
}

TListBoxItem* TListBox::InsertItem(int32_t Index, const std::string& Text) {
  // AddItem puts the row at the end and the code below moves it to its place.
  TListBoxItem* item = AddItem(Text);
  auto it = std::find(FItems.begin(), FItems.end(), item);
  if (it != FItems.end()) {
    FItems.erase(it);
    // Clamped after the erase, when Count no longer includes the row. Inserting at 3 into three
    // rows thus lands at the end, and a negative index becomes 0.
    FItems.insert(FItems.begin() + std::clamp<int32_t>(Index, 0, Count()), item);
  }
  NeedLayout();
  return item;
}

void TListBox::Clear() {
  while (!FItems.empty()) {
    TListBoxItem* item = FItems.back();
    delete item;  // leaves FItems through DoRemoveObject
    // Compares the pointer without reading through it. If the row were still listed, the next
    // round would delete it a second time.
    if (!FItems.empty() && FItems.back() == item) FItems.pop_back();
  }
  FCurrent = nullptr;
  FScrollOffset = 0;
}

bool TListBox::PassesNotificationOn(const TComponent* AComponent, TOperation Operation) const {
  // An insertion is announced while the new component is being constructed (its class is not known yet); the
  // components a list box owns are its rows, and none of them has an interest in another arriving.
  if (AComponent != nullptr && AComponent->GetOwner() == this &&
      (Operation == opInsert || AComponent->InheritsFrom(TListBoxItem::StaticClass())))
    return false;
  return TControl::PassesNotificationOn(AComponent, Operation);
}

void TListBox::DoAddObject(TControl* AObject) {
  TControl::DoAddObject(AObject);
  TListBoxItem* item = AsItem(AObject);
  // Other child controls are accepted but do not become rows.
  if (item == nullptr) return;
  FItems.push_back(item);
  // A row that arrives selected takes over the selection in single selection mode. No change event
  // is fired for it.
  if (item->FIsSelected && !FMultiSelect) {
    DeselectAllBut(item);
    FCurrent = item;
  }
  NeedLayout();
}

void TListBox::DoRemoveObject(TControl* AObject) {
  TControl::DoRemoveObject(AObject);
  // By pointer only: a control destroyed without `delete` may no longer know its class.
  auto it = std::find(FItems.rbegin(), FItems.rend(), AObject);
  if (it == FItems.rend()) return;
  // A reverse iterator's base lies one element further on, so stepping once before taking it
  // yields the element found. For the last row that is end() - 1.
  FItems.erase(std::next(it).base());
  // Prevents a dangling current row. The selection does not move to a neighbour, and no change
  // event is fired.
  if (FCurrent == AObject) FCurrent = nullptr;
  NeedLayout();
}

// ---- selection

int32_t TListBox::GetItemIndex() const noexcept { return FCurrent != nullptr ? FCurrent->GetIndex() : -1; }

void TListBox::SetItemIndex(int32_t Value) {
  // An index out of range means no row, which clears the selection.
  TListBoxItem* item = Value >= 0 && Value < Count() ? FItems[static_cast<size_t>(Value)] : nullptr;
  bool changed = item != FCurrent;
  FCurrent = item;
  if (item == nullptr) {
    // The call stands to the left of || on purpose, here and below: the other way round, an
    // already true changed would skip the work.
    changed = DeselectAllBut(nullptr) || changed;
  } else {
    changed = Select(item, true) || changed;
    // In multi selection, rows selected earlier stay selected.
    if (!FMultiSelect) changed = DeselectAllBut(item) || changed;
  }
  if (changed) Changed();
}

void TListBox::ClearSelection() {
  // FCurrent stays, so ItemIndex still reports the row that was current.
  if (DeselectAllBut(nullptr)) Changed();
}

int32_t TListBox::SelectedCount() const noexcept {
  return static_cast<int32_t>(
      std::count_if(FItems.begin(), FItems.end(), [](const TListBoxItem* I) { return I->FIsSelected; }));
}

bool TListBox::Select(TListBoxItem* Item, bool Value) {
  // Returns whether the flag flipped and fires nothing, so callers can gather many flips into a
  // single change event.
  if (Item->FIsSelected == Value) return false;
  Item->FIsSelected = Value;
  Item->Repaint();
  return true;
}

bool TListBox::DeselectAllBut(const TListBoxItem* Keep) {
  bool changed = false;
  // With a null Keep every row is deselected.
  for (TListBoxItem* item : FItems)
    if (item != Keep) changed = Select(item, false) || changed;
  return changed;
}

void TListBox::SetMultiSelect(bool Value) {
  if (Value == FMultiSelect) return;
  FMultiSelect = Value;
  // Going back to single selection keeps only the current row. If that row was not selected
  // itself, nothing stays selected.
  if (!FMultiSelect && DeselectAllBut(FCurrent)) Changed();
}

void TListBox::ClickItem(TListBoxItem* Item, TShiftState Shift) {
  bool changed = Item != FCurrent;
  // The range runs from the current row to the clicked one, and rows outside it are deselected.
  // Shift wins when Ctrl is held too.
  if (FMultiSelect && Shift.Contains(ssShift) && FCurrent != nullptr) {
    size_t a = static_cast<size_t>(std::find(FItems.begin(), FItems.end(), FCurrent) - FItems.begin());
    size_t b = static_cast<size_t>(std::find(FItems.begin(), FItems.end(), Item) - FItems.begin());
    // Puts the ends in order for clicks above the current row: current 5 and clicked 2 select rows
    // 2 to 5.
    if (a > b) std::swap(a, b);
    for (size_t i = 0; i < FItems.size(); ++i) changed = Select(FItems[i], i >= a && i <= b) || changed;
  } else if (FMultiSelect && Shift.Contains(ssCtrl)) {
    changed = Select(Item, !Item->FIsSelected) || changed;
  } else {
    changed = Select(Item, true) || changed;
    changed = DeselectAllBut(Item) || changed;
  }
  // The clicked row is the start of the next range: after a Shift click on 5, another on 7 selects
  // 5 to 7.
  FCurrent = Item;
  if (changed) Changed();
}

void TListBox::Changed() {
  // A change during an update is dropped, not queued: EndUpdate redoes the layout but fires no
  // event.
  if (!IsUpdating()) DoChange();
}

void TListBox::CheckChanged(TListBoxItem* Item) {
  if (!IsUpdating()) DoChangeCheck(Item);
}

void TListBox::DoChange() {
  if (FOnChange) FOnChange(this);
}

void TListBox::DoChangeCheck(TListBoxItem* Item) {
  if (FOnChangeCheck) FOnChangeCheck(Item);
}

void TListBox::EndUpdate() {
  TControl::EndUpdate();
  // Tested after the base call, so with nested updates only the outermost one lays out the rows.
  if (!IsUpdating()) LayoutItems();
}

// ---- look and layout

void TListBox::SetShowCheckBoxes(bool Value) {
  if (Value == FShowCheckBoxes) return;
  FShowCheckBoxes = Value;
  NeedLayout();
}

void TListBox::SetShowScrollBars(bool Value) {
  if (Value == FShowScrollBars) return;
  FShowScrollBars = Value;
  NeedLayout();
}

void TListBox::SetItemHeight(float Value) {
  if (!std::isfinite(Value)) return;
  // The floor of 1 keeps rows from collapsing to nothing or stacking upwards.
  Value = std::max(1.0f, Value);
  if (Value == FItemHeight) return;
  FItemHeight = Value;
  NeedLayout();
}

float TListBox::ViewHeight() const noexcept { return std::max(0.0f, GetHeight() - 2 * Frame); }

void TListBox::SetScrollOffset(float Value) {
  if (std::isnan(Value)) return;
  // Twenty rows of 20 make 400; in a list 200 high the view is 198, so the offset stops at 202.
  // When everything fits the upper bound is 0. Infinities end up at either end, but NaN would pass
  // through clamp, hence the check above.
  Value = std::clamp(Value, 0.0f, std::max(0.0f, ContentHeight() - ViewHeight()));
  if (Value == FScrollOffset) return;
  FScrollOffset = Value;
  NeedLayout();
}

float TListBox::ContentHeight() const noexcept {
  // Hidden rows take up no room, matching LayoutItems, which skips them.
  const auto rows = std::count_if(FItems.begin(), FItems.end(), [](const TListBoxItem* I) { return I->GetVisible(); });
  return static_cast<float>(rows) * FItemHeight;
}

bool TListBox::ScrollBarShown() const noexcept { return FShowScrollBars && ContentHeight() > ViewHeight(); }

void TListBox::NeedLayout() {
  // Only marks the layout as stale, so a run of additions or setting changes costs a single pass
  // later.
  FLayoutNeeded = true;
  Repaint();
}

void TListBox::LayoutItems() {
  FLayoutNeeded = false;
  // Clamped again because rows may have gone or the list may have grown since the offset was set.
  FScrollOffset = std::clamp(FScrollOffset, 0.0f, std::max(0.0f, ContentHeight() - ViewHeight()));
  // For a list 200 wide this gives 198, or 192 when the scroll bar takes its 6.
  const float width = std::max(0.0f, GetWidth() - 2 * Frame - (ScrollBarShown() ? ScrollBarWidth : 0));
  // Scrolling moves the rows themselves: an offset of 50 puts the first one at -49.
  float y = Frame - FScrollOffset;
  for (size_t i = 0; i < FItems.size(); ++i) {
    TListBoxItem* item = FItems[i];
    if (!item->GetVisible()) continue;
    item->SetBounds(Frame, y, width, FItemHeight);
    // Needed besides SetBounds, since switching ShowCheckBoxes shifts the parts without changing
    // the row's size.
    item->LayoutParts();
    y += FItemHeight;
  }
}

void TListBox::Resize() {
  TControl::Resize();
  FLayoutNeeded = true;
}

void TListBox::DoPrepareForPaint(TCanvas& ACanvas) {
  TControl::DoPrepareForPaint(ACanvas);
  // Goes by index and rereads the size each time, because the OnApplyStyleLookup handlers run in
  // here and may add rows, which can reallocate FItems. Styles come before LayoutItems so that
  // there are parts to place.
  for (size_t i = 0; i < FItems.size(); ++i) FItems[i]->ApplyStyleLookup();
  LayoutItems();
}

bool TListBox::PaintsChild(const TControl& Child) const {
  if (!TControl::PaintsChild(Child)) return false;
  // Rows outside the list can be skipped only when children are clipped; otherwise they would be
  // visible there.
  if (!GetClipChildren()) return true;
  const TRectF r = Child.GetBoundsRect();
  return r.Bottom > 0 && r.Top < GetHeight() && r.Right > 0 && r.Left < GetWidth();
}

TListBoxItem* TListBox::ItemAtPoint(TPointF LocalPoint) {
  // A click can arrive after a scroll or an insertion but before the next paint, when the rows'
  // bounds are still the old ones.
  if (FLayoutNeeded) LayoutItems();
  // Rows partly scrolled out reach beyond the list, so the point must lie inside the list first.
  if (!IsPointInside(LocalPoint)) return nullptr;
  for (TListBoxItem* item : FItems)
    if (item->GetVisible() && item->GetBoundsRect().Contains(LocalPoint) &&
        item->IsPointInside(LocalPoint - item->GetBoundsRect().TopLeft()))
      return item;
  return nullptr;
}

// Gives no child for any point, which leaves the mouse to the list itself; MouseDown looks up the
// row with ItemAtPoint.
TControl* TListBox::ChildAtPoint(TPointF) { return nullptr; }

void TListBox::Paint() {
  TCanvas& c = *Canvas();
  SetSolidFill(c, BackgroundColor);
  c.FillRect(LocalRect(), PaintOpacity());
}

void TListBox::AfterPaint() {
  TCanvas& c = *Canvas();
  const float opacity = PaintOpacity();
  if (ScrollBarShown()) {
    const float view = ViewHeight();
    const TRectF track{GetWidth() - Frame - ScrollBarWidth, Frame, GetWidth() - Frame, Frame + view};
    SetSolidFill(c, ScrollTrackColor);
    c.FillRect(track, opacity);
    const float content = ContentHeight();
    // The thumb's share of the track equals the visible share of the content: 198 * 198 / 400 is
    // about 98. The minimum of 10 keeps it visible in long lists. The content is taller than the
    // view here, so the divisor is above 0.
    const float thumbHeight = std::max(10.0f, view * view / content);
    // Maps the offset onto the track left free by the thumb: at the largest offset, 202 of 202,
    // the thumb ends at the track's bottom.
    const float top = track.Top + (view - thumbHeight) * FScrollOffset / std::max(1.0f, content - view);
    SetSolidFill(c, ScrollThumbColor);
    c.FillRect({track.Left + 1, top, track.Right - 1, top + thumbHeight}, 2, 2, opacity);
  }
  SetSolidStroke(c, FrameColor, Frame);
  TRectF frame = LocalRect();
  frame.Inflate(-Frame / 2, -Frame / 2);
  c.DrawRect(frame, opacity);
}

// ---- mouse

void TListBox::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
  TControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  TListBoxItem* item = ItemAtPoint({X, Y});
  if (item == nullptr) return;
  // CheckBoxRect is in row coordinates, so the point has to be converted as well.
  const TPointF p = TPointF{X, Y} - item->GetBoundsRect().TopLeft();
  TRectF box = item->CheckBoxRect();
  // A margin of 2 makes the box easier to hit: 4 to 17 becomes 2 to 19.
  box.Inflate(2, 2);
  if (FShowCheckBoxes && box.Contains(p)) {
    item->SetIsChecked(!item->FIsChecked);  // the handlers may delete the item
    // A click on the check box leaves the selection and the current row alone.
    return;
  }
  ClickItem(item, Shift);
}

void TListBox::MouseWheel(TShiftState Shift, int32_t WheelDelta, bool& Handled) {
  TControl::MouseWheel(Shift, WheelDelta, Handled);
  // When all rows fit, the event stays unhandled.
  if (Handled || ContentHeight() <= ViewHeight()) return;
  // A notch is 120 units, so a delta of 120 scrolls up by 3 rows, 60 pixels at the default height,
  // and smaller deltas scroll proportionally less.
  SetScrollOffset(FScrollOffset - static_cast<float>(WheelDelta) / 120.0f * WheelRows * FItemHeight);
  // Also set when the list is already at its end and did not move.
  Handled = true;
}

// The array is there for what its constructors do during static initialisation; nothing below
// reads it.
static const TClassRegistration ListBoxRegistration[] = {TClassRegistration(TListBox::StaticClass()),
                                                         TClassRegistration(TListBoxItem::StaticClass())};

}  // namespace qv
