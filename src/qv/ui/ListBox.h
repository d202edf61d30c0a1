#pragma once
// TListBox and TListBoxItem: a vertical list of rows with optional check boxes and selection.
//
// Items are the list box's children of class TListBoxItem, in the order they joined (AddItem, Items, or
// Item->SetParent(ListBox)). The list box lays them out as rows of ItemHeight, top to bottom, shifted up by
// the scroll offset, before each paint and before it looks up an item under the mouse; hidden items take no
// row. A row shows, from the left: a check box (when the list box' ShowCheckBoxes is set), the colour box of
// the item style "colorlistboxitemstyle" and the text.
//
// Item styles. An item builds the parts of its style (StyleLookup) the first time they are needed (before its
// first paint, or on FindStyleResource) and then fires OnApplyStyleLookup, which may change the parts. Every
// style has a "text" part (a TText); "colorlistboxitemstyle" adds a "color" part (a TRectangle, 12 x 12, no
// outline) before it. The parts are owned by the item and not hit-testable; changing StyleLookup rebuilds
// them.
//
// Mouse. The list box takes the mouse for its whole area. A left click on a row's check box toggles the
// item's IsChecked; a click elsewhere on a row selects the item alone, with Ctrl (multi-select) toggles it,
// with Shift (multi-select) selects the rows from the current item to it. The wheel scrolls three rows per
// notch.
//
// Notifications. A change of the selection or of the current item fires OnChange (through DoChange); a change
// of an item's IsChecked calls DoChangeCheck(Item), which fires OnChangeCheck with the item as sender. Neither
// is called inside an update bracket of the list box (BeginUpdate/EndUpdate): the changes made there are not
// reported. Removing items is not reported either. Handlers may change or clear the list.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qv/rtl/Classes.h"
#include "qv/ui/Controls.h"

namespace qv {

class TListBox;
class TRectangle;
class TText;

class TListBoxItem : public TControl {
  QV_CLASS(TListBoxItem)
 public:
  explicit TListBoxItem(TComponent* AOwner);
  ~TListBoxItem() override;

  const std::string& GetText() const noexcept { return FText; }
  void SetText(const std::string& Value);
  // Any object the item stands for; not owned.
  TObject* GetData() const noexcept { return FData; }
  void SetData(TObject* Value) noexcept { FData = Value; }
  bool GetIsChecked() const noexcept { return FIsChecked; }
  // After a change the list box' DoChangeCheck runs, as the last thing this call does.
  void SetIsChecked(bool Value);
  bool GetIsSelected() const noexcept { return FIsSelected; }
  // In a single-select list box, selecting an item deselects the others and makes it the current item.
  void SetIsSelected(bool Value);

  // The parent when it is a list box, else null.
  TListBox* ListBox() const noexcept;
  // The position among the list box' items, or -1.
  int32_t GetIndex() const noexcept;

  const std::string& GetStyleLookup() const noexcept { return FStyleLookup; }
  void SetStyleLookup(const std::string& Value);
  // Builds the style's parts unless they are built, then fires OnApplyStyleLookup.
  void ApplyStyleLookup();
  bool IsStyleApplied() const noexcept { return FStyleApplied; }
  // The named part of the item's style ("text", "color"), applying the style first; null for other names.
  TControl* FindStyleResource(const std::string& Name);
  const TNotifyEvent& GetOnApplyStyleLookup() const noexcept { return FOnApplyStyleLookup; }
  void SetOnApplyStyleLookup(TNotifyEvent Value) { FOnApplyStyleLookup = std::move(Value); }

  // The check box in local coordinates (shown only when the list box shows check boxes).
  TRectF CheckBoxRect() const noexcept;
  // Places the style's parts in the row.
  void LayoutParts();

  void Notification(TComponent* AComponent, TOperation Operation) override;
  static void Published(TPropertyList& List);

 protected:
  void Paint() override;
  void Resize() override;

 private:
  friend class TListBox;
  void FreeStyle();

  std::string FText;
  TObject* FData = nullptr;
  bool FIsChecked = false;
  bool FIsSelected = false;
  bool FStyleApplied = false;
  std::string FStyleLookup;
  TRectangle* FColorPart = nullptr;  // owned as components; cleared when destroyed
  TText* FTextPart = nullptr;
  TNotifyEvent FOnApplyStyleLookup;
};

class TListBox : public TControl {
  QV_CLASS(TListBox)
 public:
  explicit TListBox(TComponent* AOwner);
  ~TListBox() override;

  int32_t Count() const noexcept { return static_cast<int32_t>(FItems.size()); }
  // The item at Index; EListError outside 0..Count()-1.
  TListBoxItem* GetListItems(int32_t Index) const;
  TListBoxItem* ItemByIndex(int32_t Index) const { return GetListItems(Index); }
  // The items as lines: the text of each item with its Data as the line's object. Adding or inserting a line
  // adds an item owned by the list box; deleting one deletes the item. Owned by the list box.
  TStrings* GetItems() const noexcept { return FStrings.get(); }
  void SetItems(const TStrings* Source);
  // A new item at the end, owned by the list box.
  TListBoxItem* AddItem(const std::string& Text, TObject* Data = nullptr);
  // Deletes every item.
  void Clear();

  // The current item's index, or -1. Setting it makes that item current and selected (in single-select mode
  // the only selected one); -1 or an index out of range leaves no current item and clears the selection.
  int32_t GetItemIndex() const noexcept;
  void SetItemIndex(int32_t Value);
  // The current item, or null.
  TListBoxItem* Selected() const noexcept { return FCurrent; }
  void ClearSelection();
  int32_t SelectedCount() const noexcept;

  bool GetMultiSelect() const noexcept { return FMultiSelect; }
  // Switching it off keeps only the current item selected.
  void SetMultiSelect(bool Value);
  bool GetShowCheckBoxes() const noexcept { return FShowCheckBoxes; }
  void SetShowCheckBoxes(bool Value);
  bool GetShowScrollBars() const noexcept { return FShowScrollBars; }
  void SetShowScrollBars(bool Value);
  // Row height in pixels, at least 1 (default 20).
  float GetItemHeight() const noexcept { return FItemHeight; }
  void SetItemHeight(float Value);
  // How far the rows are scrolled up, clamped to 0..max(0, ContentHeight() - visible height).
  float GetScrollOffset() const noexcept { return FScrollOffset; }
  void SetScrollOffset(float Value);
  // The height of all rows.
  float ContentHeight() const noexcept;
  // The item whose row is under a point in local coordinates, or null.
  TListBoxItem* ItemAtPoint(TPointF LocalPoint);

  const TNotifyEvent& GetOnChange() const noexcept { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  // Sender is the item.
  const TNotifyEvent& GetOnChangeCheck() const noexcept { return FOnChangeCheck; }
  void SetOnChangeCheck(TNotifyEvent Value) { FOnChangeCheck = std::move(Value); }

  void EndUpdate() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
  void MouseWheel(TShiftState Shift, int32_t WheelDelta, bool& Handled) override;
  static void Published(TPropertyList& List);

 protected:
  // The selection or the current item changed; fires OnChange.
  virtual void DoChange();
  // Item's IsChecked changed; fires OnChangeCheck(Item).
  virtual void DoChangeCheck(TListBoxItem* Item);
  // Items join and leave the list here; overrides call the inherited one first.
  void DoAddObject(TControl* AObject) override;
  void DoRemoveObject(TControl* AObject) override;
  // Messages about the list box' own items (and the arrival of any component it owns) are not passed on to
  // the other items, which have no interest in them: adding and freeing rows stays linear in their number.
  bool PassesNotificationOn(const TComponent* AComponent, TOperation Operation) const override;
  void DoPrepareForPaint(TCanvas& ACanvas) override;
  // Children that lie wholly outside the clipped area (rows scrolled out of view) are not painted.
  bool PaintsChild(const TControl& Child) const override;
  void Paint() override;
  void AfterPaint() override;
  void Resize() override;
  TControl* ChildAtPoint(TPointF LocalPoint) override;

 private:
  friend class TListBoxItem;
  class TItemStrings;

  TListBoxItem* InsertItem(int32_t Index, const std::string& Text);
  void ClickItem(TListBoxItem* Item, TShiftState Shift);
  // Sets an item's selection without reporting; answers whether it changed.
  bool Select(TListBoxItem* Item, bool Value);
  bool DeselectAllBut(const TListBoxItem* Keep);
  void Changed();
  void CheckChanged(TListBoxItem* Item);
  void LayoutItems();
  void NeedLayout();
  bool ScrollBarShown() const noexcept;
  float ViewHeight() const noexcept;

  std::vector<TListBoxItem*> FItems;
  std::unique_ptr<TStrings> FStrings;
  TListBoxItem* FCurrent = nullptr;
  float FItemHeight = 20;
  float FScrollOffset = 0;
  bool FMultiSelect = false;
  bool FShowCheckBoxes = false;
  bool FShowScrollBars = true;
  bool FLayoutNeeded = false;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnChangeCheck;
};

}  // namespace qv
