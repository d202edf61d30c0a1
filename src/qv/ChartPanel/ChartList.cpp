/*
 * Keeps an ordered vector of series pointers and reports each change of membership to the owning
 * panel and to one callback. Adding, replacing, deleting and extracting alter the vector first,
 * then adjust the nexus link and call Notify last, so handlers see the finished list. The listener
 * half sends panel events through a single Broadcast, which drops them while an update batch is
 * open and works out whether a notice concerns selection alone.
 */
#include "qv/ChartPanel/ChartList.h"

#include <algorithm>
#include <string>

#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/rtl/Exceptions.h"
#include "qv/rtl/Restore.h"
#include "qv/ui/Component.h"

namespace qv {

QV_DEFINE_CLASS(TQVChartList, TObject, nullptr, nullptr, 0)

// ---- TQVChartList::TNexus

// A component linked by free notification with every series of the list, so that a series being deleted
// leaves the list (as a deletion: a panel's list detaches it and the panel reports it).
class TQVChartList::TNexus : public TComponent {
 public:
  explicit TNexus(TQVChartList& AList) : TComponent(nullptr), FList(AList) {}

  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    auto& items = FList.FItems;
    // Add accepts duplicates, so the same series may stand in the list more than once and the
    // search runs until no entry is left. It starts afresh each time because Delete erases from
    // the vector and calls handlers, either of which makes the iterator unusable.
    for (;;) {
      auto it = std::find_if(items.begin(), items.end(),
                             [AComponent](TQVCustomChart* c) { return static_cast<TComponent*>(c) == AComponent; });
      if (it == items.end()) break;
      FList.Delete(static_cast<int32_t>(it - items.begin()));
    }
  }

 private:
  TQVChartList& FList;
};

// ---- TQVChartList

TQVChartList::TQVChartList(TQVCustomChartPanel* AOwner) : FOwner(AOwner), FNexus(std::make_unique<TNexus>(*this)) {}

TQVChartList::~TQVChartList() {
  // Members are dropped without Notify and go on naming their panel. An owner that wants them
  // detached has to call Clear first, as the panel's destructor does.
  FOnNotify = nullptr;
  FItems.clear();
  FNexus.reset();
}

void TQVChartList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

void TQVChartList::Watch(TQVCustomChart* Item) { FNexus->FreeNotification(Item); }

void TQVChartList::Unwatch(TQVCustomChart* Item) {
  // Must run after the entry has left FItems: the link is cut only when no duplicate entry still
  // refers to the series.
  if (IndexOf(Item) < 0) FNexus->RemoveFreeNotification(Item);
}

TQVCustomChart* TQVChartList::GetItem(int32_t Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TQVChartList::SetItem(int32_t Index, TQVCustomChart* Item) {
  CheckIndex(Index);
  TQVCustomChart* old = FItems[static_cast<size_t>(Index)];
  if (old == Item) return;
  if (Item == nullptr) {
    Delete(Index);
    return;
  }
  FItems[static_cast<size_t>(Index)] = Item;
  Watch(Item);
  Unwatch(old);
  // The vector already holds the new series here, so FindVisible may choose it during the deletion
  // notice, before the second notice counts it.
  Notify(old, lnDeleted);
  Notify(Item, lnAdded);
}

int32_t TQVChartList::Add(TQVCustomChart* Item) {
  if (Item == nullptr) return -1;
  FItems.push_back(Item);
  // Taken before Notify, because a handler may add or remove items and Count() - 1 would then name
  // another entry.
  auto index = Count() - 1;
  Watch(Item);
  Notify(Item, lnAdded);
  return index;
}

void TQVChartList::Insert(int32_t Index, TQVCustomChart* Item) {
  if (Index < 0 || Index > Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  if (Item == nullptr) return;
  FItems.insert(FItems.begin() + Index, Item);
  Watch(Item);
  Notify(Item, lnAdded);
}

int32_t TQVChartList::Remove(TQVCustomChart* Item) {
  int32_t index = IndexOf(Item);
  if (index >= 0) Delete(index);
  return index;
}

void TQVChartList::Delete(int32_t Index) {
  CheckIndex(Index);
  TQVCustomChart* item = FItems[static_cast<size_t>(Index)];
  // Erasing before Notify lets FindVisible pass over this entry while the series itself still
  // reports that it is visible.
  FItems.erase(FItems.begin() + Index);
  Unwatch(item);
  Notify(item, lnDeleted);
}

TQVCustomChart* TQVChartList::Extract(TQVCustomChart* Item) {
  int32_t index = IndexOf(Item);
  if (index < 0) return nullptr;
  FItems.erase(FItems.begin() + index);
  Unwatch(Item);
  // The visible count stays as it was; the active chart must not name a series that left.
  if (FActiveChart == Item) FActiveChart = FindVisible();
  // Notify does nothing for the owner in this case, so the callback alone hears of it.
  Notify(Item, lnExtracted);
  return Item;
}

// The count is read again on each pass, so a handler that removes further items leaves no stale
// index behind.
void TQVChartList::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
}

void TQVChartList::Move(int32_t CurIndex, int32_t NewIndex) {
  // std::clamp needs an upper bound that is not below the lower one; an empty list would give it 0
  // and -1.
  if (FItems.empty()) return;
  CurIndex = std::clamp(CurIndex, 0, Count() - 1);
  NewIndex = std::clamp(NewIndex, 0, Count() - 1);
  if (CurIndex == NewIndex) return;
  auto first = FItems.begin();
  // The items between the two positions shift by one. With A B C D, moving 0 to 2 gives B C A D,
  // and moving 3 to 1 gives A D B C.
  if (CurIndex < NewIndex)
    std::rotate(first + CurIndex, first + CurIndex + 1, first + NewIndex + 1);
  else
    std::rotate(first + NewIndex, first + CurIndex, first + CurIndex + 1);
}

int32_t TQVChartList::IndexOf(const TQVCustomChart* Item) const noexcept {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : static_cast<int32_t>(it - FItems.begin());
}

TQVCustomChart* TQVChartList::First() const { return GetItem(0); }

TQVCustomChart* TQVChartList::Last() const { return GetItem(Count() - 1); }

int32_t TQVChartList::AddOne(TQVCustomChart* Item) {
  int32_t index = IndexOf(Item);
  return index >= 0 ? index : Add(Item);
}

TQVCustomChart* TQVChartList::FindVisible() const {
  for (TQVCustomChart* chart : FItems)
    if (chart->GetVisible()) return chart;
  return nullptr;
}

// Notify maintains the stored values only for an owner, so a free-standing list has to scan its
// members.
TQVCustomChart* TQVChartList::GetActiveChart() const { return FOwner != nullptr ? FActiveChart : FindVisible(); }

int32_t TQVChartList::GetNumVisible() const {
  if (FOwner != nullptr) return FNumVisible;
  return static_cast<int32_t>(
      std::count_if(FItems.begin(), FItems.end(), [](const TQVCustomChart* c) { return c->GetVisible(); }));
}

int32_t TQVChartList::GetNumLegendVisible() const {
  return static_cast<int32_t>(std::count_if(FItems.begin(), FItems.end(), [](const TQVCustomChart* c) {
    return c->GetVisible() && c->GetOptions().Contains(coLegend);
  }));
}

TQVCustomChart* TQVChartList::FindGroupPrevious(const TQVCustomChart* AChart) const {
  if (AChart == nullptr) return nullptr;
  TQVCustomChart* previous = nullptr;
  for (TQVCustomChart* chart : FItems) {
    if (chart == AChart) break;
    // Later matches overwrite earlier ones. With visible series of groups 1, 2, 1, 1, the fourth
    // gets the third and the second gets null.
    if (chart->GetVisible() && chart->GetGroup() == AChart->GetGroup()) previous = chart;
  }
  return previous;
}

void TQVChartList::VisibleChanged(TQVCustomChart* Chart) {
  if (Chart == nullptr) return;
  // The new state gives the direction, so this must be called once per flip and after it; a
  // repeated call would count the same change twice.
  FNumVisible += Chart->GetVisible() ? 1 : -1;
  FActiveChart = FindVisible();
}

void TQVChartList::Notify(TQVCustomChart* Item, TListNotification Action) {
  if (Item == nullptr) return;
  if (FOwner != nullptr) {
    switch (Action) {
      case lnAdded:
        Item->SetPanel(FOwner);
        if (Item->GetVisible()) {
          ++FNumVisible;
          FActiveChart = FindVisible();
        }
        break;
      case lnDeleted:
        // A series that has meanwhile joined another panel stays there.
        if (Item->GetPanel() == FOwner) Item->SetPanel(nullptr);
        if (Item->GetVisible()) {
          --FNumVisible;
          FActiveChart = FindVisible();
        } else if (FActiveChart == Item) {
          FActiveChart = FindVisible();
        }
        break;
      case lnExtracted:
        break;
    }
  }
  // The owner's bookkeeping is finished by now, so the callback reads the current visible count
  // and active chart.
  if (FOnNotify) FOnNotify(this, Item, Action);
}

// ---- TChartPanelListeners

int32_t TChartPanelListeners::Add(IChartPanelListener* Listener) {
  // Refusing duplicates means that a listener added twice still hears each notice once.
  if (Listener == nullptr) return -1;
  int32_t index = IndexOf(Listener);
  return index >= 0 ? index : TQVAssignList<IChartPanelListener*>::Add(Listener);
}

void TChartPanelListeners::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, so the count cannot fall below 0.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount > 0) return;
  // Also true for a batch that dropped nothing at all.
  const bool selectionOnly = !FDroppedOther;
  // Cleared before the broadcast, since a listener may open and end a batch of its own during it.
  FDroppedOther = false;
  Broadcast([](IChartPanelListener& L) { L.PanelChange(); }, selectionOnly ? TNotice::Selection : TNotice::Other);
}

template <class F>
void TChartPanelListeners::Broadcast(F&& Call, TNotice Notice, const TObject* Subject) {
  // A value's change report right after its selection notice belongs to the selection.
  const bool selection = Notice == TNotice::Selection ||
                         (Notice == TNotice::ValueChange && Subject != nullptr && Subject == FSelectedValue);
  // Overwritten after the test above has used it, and also inside a batch. For
  // SelectionChanged(v), ValueChanged(v), ValueChanged(v) the first two count as selection, while
  // the third does not, because the second cleared the field.
  FSelectedValue = Notice == TNotice::Selection ? Subject : nullptr;
  if (FUpdateCount > 0) {
    // One notice of another kind is enough: the flag stays set until the outermost EndUpdate reads
    // it.
    FDroppedOther = FDroppedOther || !selection;
    return;
  }
  // Restored after the broadcast, as a listener may send notices of its own meanwhile.
  const auto restore = Substitute(FSelectionOnly, selection);
  // The listeners present now, in order; one removed by an earlier one is skipped.
  std::vector<IChartPanelListener*> snapshot(begin(), end());
  for (IChartPanelListener* listener : snapshot)
    if (IndexOf(listener) >= 0) Call(*listener);
}

void TChartPanelListeners::Change() {
  Broadcast([](IChartPanelListener& L) { L.PanelChange(); });
}

void TChartPanelListeners::ChartAdded(TQVCustomChart* Chart) {
  Broadcast([Chart](IChartPanelListener& L) { L.ChartAdded(Chart); });
}

void TChartPanelListeners::ChartDeleted(TQVCustomChart* Chart) {
  Broadcast([Chart](IChartPanelListener& L) { L.ChartDeleted(Chart); });
}

void TChartPanelListeners::ChartChanged(TQVCustomChart* Chart) {
  Broadcast([Chart](IChartPanelListener& L) { L.ChartChanged(Chart); });
}

void TChartPanelListeners::ValueChanged(TQVCustomChart* Chart, TQVChartValue* Value) {
  // A null Value never matches a selected value, so a change of the whole collection counts as a
  // data change.
  Broadcast([Chart, Value](IChartPanelListener& L) { L.ValueChanged(Chart, Value); }, TNotice::ValueChange, Value);
}

void TChartPanelListeners::SelectionChanged(TObject* Sender) {
  Broadcast([Sender](IChartPanelListener& L) { L.SelectionChanged(Sender); }, TNotice::Selection, Sender);
}

void TChartPanelListeners::VisibleChanged(TObject* Sender) {
  Broadcast([Sender](IChartPanelListener& L) { L.VisibleChanged(Sender); });
}

}  // namespace qv
