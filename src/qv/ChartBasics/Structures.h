#pragma once
// Collection bases of the chart values and graph links, a generic list with Assign, cloning of persistent
// objects, and an integer dictionary.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "qv/rtl/Exceptions.h"
#include "qv/ui/Collection.h"

namespace qv {

class TGCollectionItem;

// The rare data of a collection item, made on first use so that an item without any costs one pointer: here
// the items linked by free notification; descendants of TGCollectionItem keep their own rare fields in a
// descendant of this class (see TGCollectionItem::CreateExtension).
class TGCollectionItemExtension {
 public:
  TGCollectionItemExtension() = default;
  TGCollectionItemExtension(const TGCollectionItemExtension&) = delete;
  TGCollectionItemExtension& operator=(const TGCollectionItemExtension&) = delete;
  virtual ~TGCollectionItemExtension() = default;

  std::vector<TGCollectionItem*> Links;
};

// A collection item that can watch other items. A->FreeNotification(B) links A and B both ways: whichever is
// destroyed first calls Notification(itself) on the other, and the link disappears on both sides, so either
// side may go first. An item costs 8 bytes more than a TCollectionItem (40 in all): one pointer to its
// extension, allocated with the first link or the first rare field of a descendant.
class TGCollectionItem : public TCollectionItem {
  QV_CLASS(TGCollectionItem)
 public:
  explicit TGCollectionItem(TCollection* Collection);
  ~TGCollectionItem() override;

  void FreeNotification(TGCollectionItem* Item);
  void RemoveFreeNotification(TGCollectionItem* Item);

 protected:
  // Item, linked with this one, is being destroyed (it is still whole); clear references to it here.
  virtual void Notification(TGCollectionItem* Item);
  void BeforeDestruction() override;

  // Makes the extension of this class. A class with rare fields of its own returns a descendant of its
  // parent class' extension class. Extensions are made on first use, after construction: a constructor that
  // sets a rare field would make the extension of its own class, not of the class being constructed.
  virtual std::unique_ptr<TGCollectionItemExtension> CreateExtension() const;
  // The extension, or null while the item has none.
  TGCollectionItemExtension* GetExtension() const noexcept { return FExtension.get(); }
  // The extension, made when missing.
  TGCollectionItemExtension& Extension();

 private:
  void NotifyLinks() noexcept;
  void Unlink(TGCollectionItem* Item) noexcept;
  std::unique_ptr<TGCollectionItemExtension> FExtension;
};

// The owned-collection base of the value collections and the graph links.
class TGCollection : public TCollection {
  QV_CLASS(TGCollection)
 public:
  explicit TGCollection(TClass ItemClass, TPersistent* AOwner = nullptr) : TCollection(ItemClass, AOwner) {}

 protected:
  // The fallback when a collection cannot assign itself to Dest: another collection takes the items (its
  // collection assignment); anything else raises EConvertError naming both classes.
  void AssignTo(TPersistent* Dest) const override;
};

// A list of T whose Assign replaces its contents by a copy of another list's, in order.
template <class T>
class TQVAssignList {
 public:
  using const_iterator = typename std::vector<T>::const_iterator;

  int32_t Count() const noexcept { return static_cast<int32_t>(FItems.size()); }
  // Appends Item; returns its index.
  int32_t Add(const T& Item) {
    FItems.push_back(Item);
    return Count() - 1;
  }
  // Removes the first Item; returns the index it had, or -1.
  int32_t Remove(const T& Item) {
    int32_t i = IndexOf(Item);
    if (i >= 0) FItems.erase(FItems.begin() + i);
    return i;
  }
  // EListError when Index is out of range.
  void Delete(int32_t Index) {
    Check(Index);
    FItems.erase(FItems.begin() + Index);
  }
  int32_t IndexOf(const T& Item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i] == Item) return static_cast<int32_t>(i);
    return -1;
  }
  const T& operator[](int32_t Index) const {
    Check(Index);
    return FItems[static_cast<size_t>(Index)];
  }
  T& operator[](int32_t Index) {
    Check(Index);
    return FItems[static_cast<size_t>(Index)];
  }
  void Clear() noexcept { FItems.clear(); }
  void Assign(const TQVAssignList& Source) {
    if (&Source != this) FItems = Source.FItems;
  }
  const_iterator begin() const noexcept { return FItems.begin(); }
  const_iterator end() const noexcept { return FItems.end(); }

 private:
  void Check(int32_t Index) const {
    if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  }
  std::vector<T> FItems;
};

// A new object of Class (made by its factory with no owner) with Object's settings assigned to it; the caller
// owns it. Raises EInvalidArgument when Class has no factory or does not make a persistent object; errors of
// the assignment pass through (the new object is freed).
std::unique_ptr<TPersistent> ClonePersistentClass(const TPersistent* Object, TClass Class);

// A dictionary: Put stores a value under a key (replacing the one there), Get answers the value last put.
template <class K, class V>
class TQVDictionary {
 public:
  void Put(const K& Key, const V& Value) { FItems[Key] = Value; }
  // EListError when Key is missing.
  const V& Get(const K& Key) const {
    auto it = FItems.find(Key);
    if (it == FItems.end()) MissingKey(Key);
    return it->second;
  }
  bool TryGetValue(const K& Key, V& Value) const {
    auto it = FItems.find(Key);
    if (it == FItems.end()) return false;
    Value = it->second;
    return true;
  }
  bool ContainsKey(const K& Key) const { return FItems.find(Key) != FItems.end(); }
  // Whether Key was there.
  bool Remove(const K& Key) { return FItems.erase(Key) != 0; }
  int32_t Count() const noexcept { return static_cast<int32_t>(FItems.size()); }
  void Clear() noexcept { FItems.clear(); }

 private:
  [[noreturn]] static void MissingKey(const K& Key) {
    if constexpr (std::is_arithmetic_v<K>)
      throw EListError("Key " + std::to_string(Key) + " not found");
    else
      throw EListError("Key not found");
  }
  std::unordered_map<K, V> FItems;
};

// The hash-table flavour of the dictionary; the same operations.
template <class K, class V>
class TQVHashTable : public TQVDictionary<K, V> {};

}  // namespace qv
