#pragma once
// TCollection and TCollectionItem: an owned, ordered list of items of one class.
//
// The collection owns its items; deleting an item takes it out of its collection first. Every item leaving a
// collection (Delete, Clear, `delete` of the item, moving it to another collection) is announced with
// Notify(Item, cnExtracting) exactly once, and an item that is freed then gets Notify(Item, cnDeleting); a new
// item gets Notify(Item, cnAdded). Notify sees the whole item, also for `delete Item` (the one exception is
// an item made with `new`, see the TCollectionItem constructor).
//
// Changes: an item's Changed(false) reaches the collection's Update(Item), Changed(true) and the collection's
// Changed() reach Update(nullptr) ("everything changed"). Between BeginUpdate and EndUpdate nothing reaches
// Update; the outermost EndUpdate calls Changed() once. Insertions and removals outside a bracket call
// Changed() too.
//
// Costs: items sit in a double-ended queue and each knows its position, so GetIndex, GetItem, appending and
// removing the first or the last item are O(1); inserting or removing in the middle moves the shorter side,
// O(min(i, Count - i)); FindItemID is a linear search. The base adds 32 bytes to every item (the vtable
// pointer, the collection, the position and the ID).
//
// Memory: the items that Add and Insert make come from a pool that the collection owns, in blocks of many
// items without a per-item allocator header; a deleted item's place is reused by the next one, and the blocks
// go back to the system when the last pooled item is freed or the collection is destroyed. An item stays where
// it was made whatever happens to it (its address is stable): one moved to another collection, or out of any,
// keeps its pool alive until it is freed. Items made with `new` use the global heap.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <new>
#include <string>

#include "qv/rtl/TypeInfo.h"
#include "qv/rtl/Unwinding.h"
#include "qv/ui/Persistent.h"

namespace qv {

class TCollectionItem;
class TItemPool;

enum TCollectionNotification : uint8_t { cnAdded, cnExtracting, cnDeleting };
QV_ENUM_NAMES(TCollectionNotification, "cnAdded", "cnExtracting", "cnDeleting")

class TCollection : public TPersistent {
  QV_CLASS(TCollection)
 public:
  using TItems = std::deque<TCollectionItem*>;

  // ItemClass must be a TCollectionItem class (EInvalidArgument otherwise); Add and Insert need its factory.
  // AOwner is the object whose property the collection is (GetOwner, GetNamePath); it is not owned.
  explicit TCollection(TClass ItemClass, TPersistent* AOwner = nullptr);
  // Frees the items without notification: a descendant that wants cnExtracting and cnDeleting for them calls
  // Clear() in its own destructor.
  ~TCollection() override;

  TClass ItemClass() const noexcept { return FItemClass; }
  TPersistent* GetOwner() const override { return FOwner; }
  // The owner's name path and the name of the owner's property that holds this collection ("Line1.Values"),
  // or the class name without an owner.
  std::string GetNamePath() const override;

  int32_t Count() const noexcept { return static_cast<int32_t>(FItems.size()); }
  // A new item at the end, made by the item class' factory; the collection owns it.
  TCollectionItem* Add();
  // A new item at Index (0..Count); EListError outside.
  TCollectionItem* Insert(int32_t Index);
  // Frees the item at Index; EListError outside 0..Count-1.
  void Delete(int32_t Index);
  // Frees every item (last first), in one update bracket.
  void Clear();
  TCollectionItem* GetItem(int32_t Index) const;
  // Assigns Source to the item at Index.
  void SetItem(int32_t Index, const TCollectionItem* Source);
  TCollectionItem* operator[](int32_t Index) const { return GetItem(Index); }
  TCollectionItem* FindItemID(int32_t ID) const noexcept;
  void Exchange(int32_t Index1, int32_t Index2);
  // Sorts the items with Less (stable), then Changed().
  void Sort(const std::function<bool(const TCollectionItem*, const TCollectionItem*)>& Less);

  void BeginUpdate() noexcept { ++FUpdateCount; }
  // Closes a bracket; the outermost calls Changed(). An EndUpdate without a BeginUpdate does nothing.
  void EndUpdate();
  int32_t UpdateCount() const noexcept { return FUpdateCount; }
  // Update(nullptr), unless a bracket is open.
  void Changed();

  // From another collection, in one bracket: Clear, then one new item per source item assigned from it (items
  // of another class included). Other sources go to the source's AssignTo.
  void Assign(const TPersistent* Source) override;

  TItems::const_iterator begin() const noexcept { return FItems.begin(); }
  TItems::const_iterator end() const noexcept { return FItems.end(); }

 protected:
  virtual void Notify(TCollectionItem* Item, TCollectionNotification Action);
  // The item at Index, unchecked: Index must lie in 0..Count-1.
  TCollectionItem* ItemAt(int32_t Index) const noexcept { return FItems[static_cast<size_t>(Index)]; }
  // Item changed (null: the whole collection); called outside update brackets only.
  virtual void Update(TCollectionItem* Item);
  // The positions First..Last (Last -1: to the end) may hold other items than before: called after every
  // insertion, removal, move, exchange and sort, inside update brackets too, for descendants that keep data
  // by position.
  virtual void ItemsMoved(int32_t First, int32_t Last) noexcept;

 private:
  friend class TCollectionItem;
  TCollectionItem* CreateItem();
  // Places Item at the end. Announced now unless it is the item Add is making (announced once it is whole).
  void InsertItem(TCollectionItem* Item);
  // Takes Item out, sending cnExtracting when it was announced.
  void RemoveItem(TCollectionItem* Item);
  void MoveItem(int32_t From, int32_t To);
  void EraseAt(size_t Index);
  void InsertAt(size_t Index, TCollectionItem* Item);
  void Renumber(size_t First, size_t Last) noexcept;
  void CheckIndex(int32_t Index) const;

  // Frees Item (out of its collection, or leaving it in BeforeDestruction) to Pool, or to the heap.
  static void DestroyItem(TCollectionItem* Item, TItemPool* Pool) noexcept;

  TClass FItemClass;
  TPersistent* FOwner;
  TItemPool* FPool = nullptr;  // made with the first item; shared with the items that moved out
  TItems FItems;
  int64_t FFront = 0;  // position of the item at index 0
  int32_t FNextID = 0;
  int32_t FUpdateCount = 0;
  bool FMakingItem = false;  // Add is running the factory
};

class TCollectionItem : public TPersistent {
  QV_CLASS(TCollectionItem)
 public:
  // Adds the item to Collection (when given). Collections make their items through the item class' factory,
  // which receives the collection: Factory(Collection); Add and Insert announce the item (cnAdded) once it is
  // whole. An item made directly with `new TItem(Collection)` is announced from this constructor, before its own
  // constructor has run: make items with Add or Insert.
  explicit TCollectionItem(TCollection* Collection);
  ~TCollectionItem() override;
  // `delete` takes the item out of its collection first, while it is whole; new and the plain delete (used
  // when a constructor fails) only forward to the global ones (defined out of line, so that compilers pair
  // them with the destroying delete).
  static void operator delete(TCollectionItem* Item, std::destroying_delete_t);
  static void* operator new(std::size_t Size);
  static void operator delete(void* Memory) noexcept;

  TCollection* GetCollection() const noexcept { return FCollection; }
  // Moves the item to Value (or out of any collection, for null); it gets a new ID there.
  void SetCollection(TCollection* Value);
  TCollection* GetOwner() const override { return FCollection; }
  // Unique within the collection and increasing in the order items arrived there.
  int32_t GetID() const noexcept { return FID; }
  // The position in the collection, or -1 outside one.
  int32_t GetIndex() const noexcept;
  // Moves the item to position Value (clamped to the collection's range), then Changed(true).
  void SetIndex(int32_t Value);
  virtual std::string GetDisplayName() const;
  // Items keep no name of their own: the base only reports a change; descendants that show one override both.
  virtual void SetDisplayName(const std::string& Value);
  // The collection's name path and the index: "Line1.Values[3]".
  std::string GetNamePath() const override;
  // Reports a change: to the collection's Update(this), or Update(nullptr) when AllItems; nothing inside an
  // update bracket.
  void Changed(bool AllItems);

 protected:
  // Runs before the destructors when the item is deleted with `delete`: the base takes the item out of its
  // collection. Overrides call the inherited one last.
  virtual void BeforeDestruction();

 private:
  friend class TCollection;
  // Takes the item, which is being freed, out of its collection: cnExtracting, then cnDeleting and a change
  // when it was announced.
  void LeaveCollectionFreed();
  // The pool the item's memory came from, with a reference for the caller, or null for the heap. Home is
  // the pool of the collection the item is in (or was in, just before it was taken out to be freed).
  TItemPool* TakeHomePool(TItemPool* Home) noexcept;
  int64_t FPosition = 0;  // index = FPosition - the collection's front position
  TCollection* FCollection = nullptr;
  int32_t FID = 0;
  bool FAnnounced = false;  // cnAdded was sent
  bool FPooled = false;     // made in a collection's pool
  bool FEmigrant = false;   // pooled, and not (or not only) in the collection that made it: see the registry
};

// Keeps a collection in an update bracket for a scope. When the scope is left by an exception, an error
// raised by the closing Update is dropped so that the first one goes on.
class TCollectionUpdate {
 public:
  explicit TCollectionUpdate(TCollection& Collection) noexcept : FCollection(Collection) { Collection.BeginUpdate(); }
  ~TCollectionUpdate() noexcept(false) {
    FUnwinding.Close([this] { FCollection.EndUpdate(); });
  }
  TCollectionUpdate(const TCollectionUpdate&) = delete;
  TCollectionUpdate& operator=(const TCollectionUpdate&) = delete;

 private:
  TCollection& FCollection;
  TUnwindingCheck FUnwinding;
};

}  // namespace qv
