#pragma once
// The series list of a panel or an axis, and the observer protocol of panels and series.
//
// TQVChartList refers to series it does not own, in insertion order (a panel's drawing and legend order). A
// list with an owning panel makes its members join the panel when they are added and leave it when they are
// removed, and keeps the number of visible members and the first visible one. A series that is deleted
// disappears from every list it is in (as a removal, so its panel hears of it).
//
// IChartPanelListener is implemented by objects that watch a panel or a single series. TChartPanelListeners
// refers to them without owning them: a listener removes itself before it goes away. Notifications are sent
// to the listeners present when the notification starts, in order; a listener removed meanwhile (by another
// listener) is skipped, one added meanwhile hears only the next notification.

#include <cstdint>
#include <memory>
#include <vector>

#include "qv/ChartBasics/Structures.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/rtl/Unwinding.h"

namespace qv {

class TQVCustomChartPanel;

// ---- TQVChartList

class TQVChartList : public TObject {
  QV_CLASS(TQVChartList)
 public:
  using const_iterator = std::vector<TQVCustomChart*>::const_iterator;

  // AOwner is the panel whose series these are, or null for a free-standing list (an axis' series).
  explicit TQVChartList(TQVCustomChartPanel* AOwner = nullptr);
  ~TQVChartList() override;

  TQVCustomChartPanel* GetOwner() const noexcept { return FOwner; }

  int32_t Count() const noexcept { return static_cast<int32_t>(FItems.size()); }
  // EListError outside 0..Count-1.
  TQVCustomChart* GetItem(int32_t Index) const;
  // Replaces the item at Index (the old one is deleted from the list, the new one added).
  void SetItem(int32_t Index, TQVCustomChart* Item);
  TQVCustomChart* operator[](int32_t Index) const { return GetItem(Index); }
  const_iterator begin() const noexcept { return FItems.begin(); }
  const_iterator end() const noexcept { return FItems.end(); }

  // Null items are ignored (Add answers -1).
  int32_t Add(TQVCustomChart* Item);
  // Index 0..Count; EListError outside.
  void Insert(int32_t Index, TQVCustomChart* Item);
  // The first occurrence; answers the index it had, or -1.
  int32_t Remove(TQVCustomChart* Item);
  // EListError outside 0..Count-1.
  void Delete(int32_t Index);
  // Takes the first occurrence out without the removal bookkeeping of a deletion: the series keeps its
  // panel. Answers it, or null when absent.
  TQVCustomChart* Extract(TQVCustomChart* Item);
  // Deletes every item, last first.
  void Clear();
  // Moves an item to another position (both clamped to the list); no notification.
  void Move(int32_t CurIndex, int32_t NewIndex);
  int32_t IndexOf(const TQVCustomChart* Item) const noexcept;
  // EListError on an empty list.
  TQVCustomChart* First() const;
  TQVCustomChart* Last() const;

  // The index of Item, adding it when absent.
  int32_t AddOne(TQVCustomChart* Item);
  // The first visible item, or null.
  TQVCustomChart* FindVisible() const;
  // With an owner the maintained values, without one counted now.
  TQVCustomChart* GetActiveChart() const;
  int32_t GetNumVisible() const;
  // Visible items with coLegend.
  int32_t GetNumLegendVisible() const;
  // The last visible item before AChart with AChart's group (the whole list when AChart is not in it), or
  // null.
  TQVCustomChart* FindGroupPrevious(const TQVCustomChart* AChart) const;
  // The owning panel reports that Chart's visibility changed.
  void VisibleChanged(TQVCustomChart* Chart);

  // Called after every notification with the list as sender.
  const TChartListNotifyEvent& GetOnNotify() const noexcept { return FOnNotify; }
  void SetOnNotify(TChartListNotifyEvent Value) { FOnNotify = std::move(Value); }

 protected:
  // Membership bookkeeping (joining and leaving the owner, visible count), then OnNotify.
  virtual void Notify(TQVCustomChart* Item, TListNotification Action);

 private:
  class TNexus;
  friend class TNexus;
  void Watch(TQVCustomChart* Item);
  void Unwatch(TQVCustomChart* Item);
  void CheckIndex(int32_t Index) const;

  std::vector<TQVCustomChart*> FItems;
  TQVCustomChartPanel* FOwner = nullptr;
  int32_t FNumVisible = 0;
  TQVCustomChart* FActiveChart = nullptr;
  TChartListNotifyEvent FOnNotify;
  // Hears of the deletion of the series in the list.
  std::unique_ptr<TNexus> FNexus;
};

// ---- IChartPanelListener

class IChartPanelListener {
 public:
  virtual ~IChartPanelListener() = default;
  // A batch of changes ended (EndUpdate brought the update count to 0).
  virtual void PanelChange() = 0;
  virtual void ChartAdded(TQVCustomChart* Chart) = 0;
  virtual void ChartDeleted(TQVCustomChart* Chart) = 0;
  // A series' settings changed.
  virtual void ChartChanged(TQVCustomChart* Chart) = 0;
  // A value of Chart changed; Value is null for a change of the whole collection.
  virtual void ValueChanged(TQVCustomChart* Chart, TQVChartValue* Value) = 0;
  // A value's selection changed; Sender is the value.
  virtual void SelectionChanged(TObject* Sender) = 0;
  // A series' (Sender is the series) or a value's (Sender is the value) visibility changed.
  virtual void VisibleChanged(TObject* Sender) = 0;
};

// ---- TChartPanelListeners

class TChartPanelListeners : public TQVAssignList<IChartPanelListener*> {
 public:
  // The index of Listener, adding it when absent; null is ignored (-1).
  int32_t Add(IChartPanelListener* Listener);

  // While the update count is above 0 notifications are dropped; the outermost EndUpdate sends Change.
  void BeginUpdate() noexcept { ++FUpdateCount; }
  void EndUpdate();
  int32_t UpdateCount() const noexcept { return FUpdateCount; }

  // Each calls the listeners' operation of the same meaning (Change calls PanelChange).
  void Change();
  void ChartAdded(TQVCustomChart* Chart);
  void ChartDeleted(TQVCustomChart* Chart);
  void ChartChanged(TQVCustomChart* Chart);
  void ValueChanged(TQVCustomChart* Chart, TQVChartValue* Value);
  void SelectionChanged(TObject* Sender);
  void VisibleChanged(TObject* Sender);

  // True while the notice being sent concerns selection alone: a value's change report that follows its
  // selection notice, or the end of a batch whose dropped notices were only such (a selection change is no
  // change of the data, so a listener that derives data from the values may let it pass).
  bool SelectionOnly() const noexcept { return FSelectionOnly; }

 private:
  // Selection tells a value's selection notice and its change report from other notices.
  enum class TNotice : uint8_t { Other, Selection, ValueChange };
  template <class F>
  void Broadcast(F&& Call, TNotice Notice = TNotice::Other, const TObject* Subject = nullptr);
  int32_t FUpdateCount = 0;
  const TObject* FSelectedValue = nullptr;  // the value whose selection notice came last, until the next notice
  bool FDroppedOther = false;               // the open batch dropped a notice other than selection
  bool FSelectionOnly = false;
};

// Keeps a listener list in an update bracket for a scope; closing during unwinding drops a listener's error.
class TChartPanelListenersUpdate {
 public:
  explicit TChartPanelListenersUpdate(TChartPanelListeners& Listeners) noexcept : FListeners(Listeners) {
    Listeners.BeginUpdate();
  }
  ~TChartPanelListenersUpdate() noexcept(false) {
    FUnwinding.Close([this] { FListeners.EndUpdate(); });
  }
  TChartPanelListenersUpdate(const TChartPanelListenersUpdate&) = delete;
  TChartPanelListenersUpdate& operator=(const TChartPanelListenersUpdate&) = delete;

 private:
  TChartPanelListeners& FListeners;
  TUnwindingCheck FUnwinding;
};

}  // namespace qv
