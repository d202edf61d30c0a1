#include "qv/ui/Collection.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QV_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_POOL_ASAN 1
#endif
#endif
#ifdef QV_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

#include "qv/rtl/Exceptions.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TCollectionItem, TPersistent, (MakeInstance<TCollectionItem, TCollection>), nullptr, 0)
QV_DEFINE_CLASS(TCollection, TPersistent, nullptr, nullptr, 0)

// ---- the item pool

// Places of one size in blocks that grow from a few dozen places to a few thousand; freed places are reused
// last in, first out. Places are the item's size rounded to 8 bytes in blocks aligned like the heap's: a size
// that is a multiple of 16 keeps every place 16-byte aligned, any other size belongs to a type that needs 8
// at most. Reference counted: by its collection and by every item of it registered as an emigrant.
class TItemPool {
 public:
  void AddRef() noexcept { FRefs.fetch_add(1, std::memory_order_relaxed); }
  void Release() noexcept {
    if (FRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

  // A place for Size bytes, or null when Size is not this pool's size (the first request fixes it).
  void* Allocate(std::size_t Size) {
    Size = (Size + 7) & ~std::size_t(7);
    if (FSize == 0) FSize = Size;
    if (Size != FSize) return nullptr;
    void* place;
    if (!FFree.empty()) {
      place = FFree.back();
      FFree.pop_back();
    } else {
      if (FNext == FEnd) Grow();
      place = FNext;
      FNext += FSize;
    }
    ++FLive;
#ifdef QV_POOL_ASAN
    ASAN_UNPOISON_MEMORY_REGION(place, FSize);
#endif
    return place;
  }

  void Free(void* Place) noexcept {
#ifdef QV_POOL_ASAN
    ASAN_POISON_MEMORY_REGION(Place, FSize);
#endif
    if (--FLive == 0) {
      Shrink();
      return;
    }
    try {
      FFree.push_back(Place);
    } catch (...) {
      // Without room to list it the place stays unused until the pool goes.
    }
  }

 private:
  static constexpr std::size_t FirstPlaces = 32, MostPlaces = 16384;
  ~TItemPool() {
    for (std::byte* block : FBlocks) ::operator delete(block);
  }
  void Grow() {
    const std::size_t places = std::min(FirstPlaces << std::min<std::size_t>(FBlocks.size(), 16), MostPlaces);
    FBlocks.reserve(FBlocks.size() + 1);
    auto* block = static_cast<std::byte*>(::operator new(places* FSize));
    FBlocks.push_back(block);
    FNext = block;
    FEnd = block + places * FSize;
  }
  // Every place is free: all blocks but the first go back, and the first is used from its start again.
  void Shrink() noexcept {
    for (std::size_t k = 1; k < FBlocks.size(); ++k) ::operator delete(FBlocks[k]);
    FBlocks.resize(std::min<std::size_t>(FBlocks.size(), 1));
    std::vector<void*>().swap(FFree);
    FNext = FBlocks.empty() ? nullptr : FBlocks[0];
    FEnd = FBlocks.empty() ? nullptr : FBlocks[0] + FirstPlaces * FSize;
  }

  std::atomic<int32_t> FRefs{1};
  std::size_t FSize = 0;
  std::size_t FLive = 0;
  std::vector<std::byte*> FBlocks;
  std::vector<void*> FFree;
  std::byte* FNext = nullptr;
  std::byte* FEnd = nullptr;
};

namespace {

// The pool a collection's CreateItem offers to the item it is making, on this thread. The first collection
// item allocated while it is open takes a place (Place), and the item constructed there claims it (Claimed).
struct TPoolRequest {
  TItemPool* Pool;
  TCollection* Collection;
  void* Place = nullptr;
  std::size_t Size = 0;
  bool Claimed = false;
};
thread_local TPoolRequest* PoolRequest = nullptr;

// Pooled items that left the collection that made them, with their pool (whose reference the entry holds).
// Rarely used, so one lock for all threads.
struct TEmigrants {
  std::mutex Lock;
  std::unordered_map<const TCollectionItem*, TItemPool*> Pools;
};
TEmigrants& Emigrants() {
  // Never destroyed: items may be freed while the program ends.
  static auto* emigrants = new TEmigrants;
  return *emigrants;
}

void RegisterEmigrant(const TCollectionItem* Item, TItemPool* Pool) {
  TEmigrants& e = Emigrants();
  std::lock_guard<std::mutex> lock(e.Lock);
  e.Pools.emplace(Item, Pool);
  Pool->AddRef();
}

TItemPool* TakeEmigrant(const TCollectionItem* Item) noexcept {
  TEmigrants& e = Emigrants();
  std::lock_guard<std::mutex> lock(e.Lock);
  auto it = e.Pools.find(Item);
  if (it == e.Pools.end()) return nullptr;
  TItemPool* pool = it->second;
  e.Pools.erase(it);
  return pool;
}

}  // namespace

// ---- TCollectionItem

TCollectionItem::TCollectionItem(TCollection* Collection) {
  if (TPoolRequest* r = PoolRequest; r != nullptr && !r->Claimed && r->Place != nullptr) {
    auto* at = reinterpret_cast<std::byte*>(this);
    auto* place = static_cast<std::byte*>(r->Place);
    if (at >= place && at < place + r->Size) {
      r->Claimed = true;
      // An item made in the pool for another collection (or none) is away from home from the start.
      if (Collection != r->Collection) RegisterEmigrant(this, r->Pool);
      FEmigrant = Collection != r->Collection;
      FPooled = true;
    }
  }
  if (Collection != nullptr) Collection->InsertItem(this);
}

TItemPool* TCollectionItem::TakeHomePool(TItemPool* Home) noexcept {
  if (!FPooled) return nullptr;
  if (FEmigrant) return TakeEmigrant(this);
  if (Home != nullptr) Home->AddRef();
  return Home;
}

void TCollectionItem::operator delete(TCollectionItem* Item, std::destroying_delete_t) {
  TCollection* home = Item->FCollection;
  TCollection::DestroyItem(Item, Item->TakeHomePool(home != nullptr ? home->FPool : nullptr));
}

void* TCollectionItem::operator new(std::size_t Size) {
  if (TPoolRequest* r = PoolRequest; r != nullptr && r->Place == nullptr) {
    if (void* place = r->Pool->Allocate(Size)) {
      r->Place = place;
      r->Size = Size;
      return place;
    }
  }
  return ::operator new(Size);
}

void TCollectionItem::operator delete(void* Memory) noexcept {
  // A constructor failed: memory of the place offered goes back to its pool.
  if (TPoolRequest* r = PoolRequest; r != nullptr && r->Place == Memory && Memory != nullptr) {
    r->Pool->Free(Memory);
    r->Place = nullptr;
    r->Claimed = false;
    return;
  }
  ::operator delete(Memory);
}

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
  if (FPooled && !FEmigrant && FCollection != nullptr) {
    // Leaving home: the pool is found through the registry from now on.
    RegisterEmigrant(this, FCollection->FPool);
    FEmigrant = true;
  }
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
    if (item->FPooled && !item->FEmigrant) {
      // Made here: its place goes with the pool below, all at once.
      item->BeforeDestruction();
      item->~TCollectionItem();
    } else {
      DestroyItem(item, item->TakeHomePool(nullptr));
    }
  }
  if (FPool != nullptr) FPool->Release();
}

void TCollection::DestroyItem(TCollectionItem* Item, TItemPool* Pool) noexcept {
  // Leave the collection while the item is still whole, then destroy and free it.
  Item->BeforeDestruction();
  void* memory = dynamic_cast<void*>(Item);
  Item->~TCollectionItem();
  if (Pool == nullptr) {
    ::operator delete(memory);
    return;
  }
  Pool->Free(memory);
  Pool->Release();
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
  if (FPool == nullptr) FPool = new TItemPool;
  TPoolRequest request{FPool, this};
  TPoolRequest*& current = PoolRequest;  // this thread's, looked up once
  TPoolRequest* const outer = std::exchange(current, &request);
  FMakingItem = true;
  TObject* made;
  try {
    made = FItemClass->Factory(this);
  } catch (...) {
    current = outer;
    FMakingItem = false;
    throw;
  }
  current = outer;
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
  // Out of the collection: freed after cnDeleting, also when a handler of it raises.
  struct TFree {
    TCollectionItem* Item;
    TItemPool* Pool;
    void Now() noexcept {
      if (Item != nullptr) DestroyItem(std::exchange(Item, nullptr), Pool);
    }
    ~TFree() { Now(); }
  } free{item, item->TakeHomePool(FPool)};
  if (announced) Notify(item, cnDeleting);
  free.Now();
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
