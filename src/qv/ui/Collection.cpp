#include "qv/ui/Collection.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "qv/rtl/Exceptions.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TCollectionItem, TPersistent, (MakeInstance<TCollectionItem, TCollection>), nullptr, 0)
QV_DEFINE_CLASS(TCollection, TPersistent, nullptr, nullptr, 0)

// ---- TCollectionItem

TCollectionItem::TCollectionItem(TCollection* Collection) {
  if (Collection != nullptr) Collection->InsertItem(this);
}

void TCollectionItem::operator delete(TCollectionItem* Item, std::destroying_delete_t) {
  // Leave the collection while the item is still whole, then destroy and free it.
  Item->BeforeDestruction();
  void* memory = dynamic_cast<void*>(Item);
  Item->~TCollectionItem();
  ::operator delete(memory);
}

void* TCollectionItem::operator new(std::size_t Size) { return ::operator new(Size); }
void TCollectionItem::operator delete(void* Memory) noexcept { ::operator delete(Memory); }

void TCollectionItem::LeaveCollectionFreed() {
  TCollection* c = FCollection;
  if (c == nullptr) return;
  const bool announced = FAnnounced;
  c->RemoveItem(this);
  if (announced) {
    c->Notify(this, cnDeleting);
    c->Changed();
  }
}

void TCollectionItem::BeforeDestruction() { LeaveCollectionFreed(); }

TCollectionItem::~TCollectionItem() {
  // Only reached with a collection when the item was not deleted with `delete` (or its constructor failed).
  LeaveCollectionFreed();
}

void TCollectionItem::SetCollection(TCollection* Value) {
  if (Value == FCollection) return;
  if (TCollection* old = FCollection) {
    old->RemoveItem(this);
    old->Changed();
  }
  if (Value != nullptr) Value->InsertItem(this);
}

int32_t TCollectionItem::GetIndex() const noexcept {
  return FCollection == nullptr ? -1 : static_cast<int32_t>(FPosition - FCollection->FFront);
}

void TCollectionItem::SetIndex(int32_t Value) {
  if (FCollection == nullptr) return;
  int32_t current = GetIndex();
  Value = std::clamp(Value, 0, FCollection->Count() - 1);
  if (Value == current) return;
  FCollection->MoveItem(current, Value);
  Changed(true);
}

std::string TCollectionItem::GetDisplayName() const { return ClassName(); }

void TCollectionItem::SetDisplayName(const std::string&) { Changed(false); }

std::string TCollectionItem::GetNamePath() const {
  if (FCollection == nullptr) return ClassName();
  return FCollection->GetNamePath() + "[" + std::to_string(GetIndex()) + "]";
}

void TCollectionItem::Changed(bool AllItems) {
  if (FCollection != nullptr && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

// ---- TCollection

TCollection::TCollection(TClass ItemClass, TPersistent* AOwner) : FItemClass(ItemClass), FOwner(AOwner) {
  if (ItemClass == nullptr || !ItemClass->InheritsFrom(TCollectionItem::StaticClass()))
    throw EInvalidArgument(std::string("A collection needs a TCollectionItem class, not ") +
                           (ItemClass != nullptr ? ItemClass->Name : "none"));
}

TCollection::~TCollection() {
  ++FUpdateCount;
  while (!FItems.empty()) {
    TCollectionItem* item = FItems.back();
    FItems.pop_back();
    item->FCollection = nullptr;
    delete item;
  }
}

std::string TCollection::GetNamePath() const {
  if (FOwner == nullptr) return ClassName();
  for (const TPropInfo& p : PublishedProperties(FOwner->ClassType()))
    if (p.Kind == TPropKind::Object && p.GetObject(*FOwner) == this) return FOwner->GetNamePath() + "." + p.Name;
  return FOwner->GetNamePath() + "." + ClassName();
}

void TCollection::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

TCollectionItem* TCollection::CreateItem() {
  if (FItemClass->Factory == nullptr)
    throw EInvalidArgument(std::string("Cannot create an item of the abstract class ") + FItemClass->Name);
  FMakingItem = true;
  TObject* made;
  try {
    made = FItemClass->Factory(this);
  } catch (...) {
    FMakingItem = false;
    throw;
  }
  FMakingItem = false;
  if (made == nullptr || !made->InheritsFrom(TCollectionItem::StaticClass())) {
    std::string what = made != nullptr ? made->ClassName() : std::string("nothing");
    delete made;
    throw EInvalidArgument(std::string("The factory of ") + FItemClass->Name + " made " + what +
                           ", not a collection item");
  }
  auto* item = static_cast<TCollectionItem*>(made);
  if (item->FCollection != this) item->SetCollection(this);
  return item;
}

TCollectionItem* TCollection::Add() {
  TCollectionItem* item = CreateItem();
  if (!item->FAnnounced) {
    item->FAnnounced = true;
    Notify(item, cnAdded);
    Changed();
  }
  return item;
}

TCollectionItem* TCollection::Insert(int32_t Index) {
  if (Index < 0 || Index > Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  TCollectionItem* item = CreateItem();
  MoveItem(item->GetIndex(), std::min(Index, Count() - 1));
  if (!item->FAnnounced) {
    item->FAnnounced = true;
    Notify(item, cnAdded);
    Changed();
  }
  return item;
}

void TCollection::Delete(int32_t Index) {
  CheckIndex(Index);
  TCollectionItem* item = FItems[static_cast<size_t>(Index)];
  bool announced = item->FAnnounced;
  RemoveItem(item);
  std::unique_ptr<TCollectionItem> hold(item);
  if (announced) Notify(item, cnDeleting);
  hold.reset();
  Changed();
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  TCollectionUpdate bracket(*this);
  while (!FItems.empty()) Delete(Count() - 1);
}

TCollectionItem* TCollection::GetItem(int32_t Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TCollection::SetItem(int32_t Index, const TCollectionItem* Source) { GetItem(Index)->Assign(Source); }

TCollectionItem* TCollection::FindItemID(int32_t ID) const noexcept {
  for (TCollectionItem* item : FItems)
    if (item->FID == ID) return item;
  return nullptr;
}

void TCollection::Exchange(int32_t Index1, int32_t Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  if (Index1 == Index2) return;
  TCollectionItem*& a = FItems[static_cast<size_t>(Index1)];
  TCollectionItem*& b = FItems[static_cast<size_t>(Index2)];
  std::swap(a, b);
  std::swap(a->FPosition, b->FPosition);
  ItemsMoved(Index1, Index1);
  ItemsMoved(Index2, Index2);
  Changed();
}

void TCollection::Sort(const std::function<bool(const TCollectionItem*, const TCollectionItem*)>& Less) {
  if (FItems.size() < 2) return;
  std::stable_sort(FItems.begin(), FItems.end(), Less);
  Renumber(0, FItems.size() - 1);
  ItemsMoved(0, -1);
  Changed();
}

void TCollection::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::Assign(const TPersistent* Source) {
  if (Source == nullptr || !Source->InheritsFrom(TCollection::StaticClass())) {
    TPersistent::Assign(Source);
    return;
  }
  auto* source = static_cast<const TCollection*>(Source);
  if (source == this) return;
  TCollectionUpdate bracket(*this);
  Clear();
  for (const TCollectionItem* item : *source) Add()->Assign(item);
}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::Update(TCollectionItem*) {}

void TCollection::ItemsMoved(int32_t, int32_t) noexcept {}

// ---- storage

void TCollection::InsertItem(TCollectionItem* Item) {
  bool announceLater = std::exchange(FMakingItem, false);
  Item->FPosition = FFront + static_cast<int64_t>(FItems.size());
  FItems.push_back(Item);
  ItemsMoved(Count() - 1, Count() - 1);
  Item->FCollection = this;
  Item->FID = FNextID;
  FNextID = static_cast<int32_t>(static_cast<uint32_t>(FNextID) + 1u);
  Item->FAnnounced = false;
  if (!announceLater) {
    Item->FAnnounced = true;
    Notify(Item, cnAdded);
    Changed();
  }
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  if (Item->FAnnounced) {
    Item->FAnnounced = false;
    Notify(Item, cnExtracting);
  }
  if (Item->FCollection != this) return;  // Notify moved it already
  const auto index = static_cast<int32_t>(Item->FPosition - FFront);
  EraseAt(static_cast<size_t>(index));
  Item->FCollection = nullptr;
  ItemsMoved(index, -1);
}

// The deque moves the shorter side on erase and insert; only that side is renumbered.
void TCollection::EraseAt(size_t Index) {
  size_t n = FItems.size();
  FItems.erase(FItems.begin() + static_cast<ptrdiff_t>(Index));
  if (Index < n - 1 - Index) {
    ++FFront;
    for (size_t k = 0; k < Index; ++k) ++FItems[k]->FPosition;
  } else {
    for (size_t k = Index; k < n - 1; ++k) --FItems[k]->FPosition;
  }
}

void TCollection::InsertAt(size_t Index, TCollectionItem* Item) {
  size_t n = FItems.size();
  FItems.insert(FItems.begin() + static_cast<ptrdiff_t>(Index), Item);
  if (Index < n - Index) {
    --FFront;
    for (size_t k = 0; k < Index; ++k) --FItems[k]->FPosition;
  } else {
    for (size_t k = Index + 1; k <= n; ++k) ++FItems[k]->FPosition;
  }
  Item->FPosition = FFront + static_cast<int64_t>(Index);
}

void TCollection::MoveItem(int32_t From, int32_t To) {
  if (From == To) return;
  // Rotating costs the distance; erasing and re-inserting costs the distances to the nearer ends.
  size_t n = FItems.size(), f = static_cast<size_t>(From), t = static_cast<size_t>(To);
  size_t span = f < t ? t - f : f - t;
  if (span > std::min(f, n - 1 - f) + std::min(t, n - 1 - t)) {
    TCollectionItem* item = FItems[f];
    EraseAt(f);
    InsertAt(t, item);
    ItemsMoved(std::min(From, To), std::max(From, To));
    return;
  }
  auto first = FItems.begin();
  if (From < To)
    std::rotate(first + From, first + From + 1, first + To + 1);
  else
    std::rotate(first + To, first + From, first + From + 1);
  Renumber(static_cast<size_t>(std::min(From, To)), static_cast<size_t>(std::max(From, To)));
  ItemsMoved(std::min(From, To), std::max(From, To));
}

void TCollection::Renumber(size_t First, size_t Last) noexcept {
  for (size_t k = First; k <= Last; ++k) FItems[k]->FPosition = FFront + static_cast<int64_t>(k);
}

}  // namespace qv
