/*
 * Links collection items in pairs so that each learns when the other goes, and copies and clones
 * persistent objects. A link stands in the lists of both items; FreeNotification and Unlink change
 * both sides together, so neither keeps a pointer to a destroyed item.
 */
#include "qv/outside/Structures.h"

#include <algorithm>

namespace qv {

QV_DEFINE_CLASS(TGCollectionItem, TCollectionItem, (MakeInstance<TGCollectionItem, TCollection>), nullptr, 0)
QV_DEFINE_CLASS(TGCollection, TCollection, nullptr, nullptr, 0)

// ---- TGCollectionItem

TGCollectionItem::TGCollectionItem(TCollection* Collection) : TCollectionItem(Collection) {}

// Does nothing if BeforeDestruction has already told the links; otherwise they are told here, when
// the derived parts of this item are gone.
TGCollectionItem::~TGCollectionItem() { NotifyLinks(); }

void TGCollectionItem::BeforeDestruction() {
  NotifyLinks();
  TCollectionItem::BeforeDestruction();
}

// The link is cut before the other item is told, and the list is read afresh on each pass, because
// Unlink frees an emptied list and Notification may change it. Notification must not throw here.
void TGCollectionItem::NotifyLinks() noexcept {
  while (FLinks && !FLinks->empty()) {
    TGCollectionItem* other = FLinks->back();
    Unlink(other);
    other->Notification(this);
  }
  FLinks.reset();
}

void TGCollectionItem::FreeNotification(TGCollectionItem* Item) {
  if (Item == nullptr || Item == this) return;
  if (FLinks && std::find(FLinks->begin(), FLinks->end(), Item) != FLinks->end()) return;
  if (!FLinks) FLinks = std::make_unique<std::vector<TGCollectionItem*>>();
  if (!Item->FLinks) Item->FLinks = std::make_unique<std::vector<TGCollectionItem*>>();
  FLinks->push_back(Item);
  Item->FLinks->push_back(this);
}

void TGCollectionItem::RemoveFreeNotification(TGCollectionItem* Item) {
  if (Item != nullptr && Item != this) Unlink(Item);
}

void TGCollectionItem::Unlink(TGCollectionItem* Item) noexcept {
  auto drop = [](std::unique_ptr<std::vector<TGCollectionItem*>>& links, TGCollectionItem* i) {
    if (!links) return;
    links->erase(std::remove(links->begin(), links->end(), i), links->end());
    if (links->empty()) links.reset();
  };
  drop(FLinks, Item);
  drop(Item->FLinks, this);
}

void TGCollectionItem::Notification(TGCollectionItem*) {}

// ---- TGCollection

void TGCollection::AssignTo(TPersistent* Dest) const {
  if (Dest != nullptr && Dest->InheritsFrom(TCollection::StaticClass())) {
    // The qualified call skips any override of Assign in Dest's class.
    static_cast<TCollection*>(Dest)->TCollection::Assign(this);
    return;
  }
  TCollection::AssignTo(Dest);
}

// ---- cloning

std::unique_ptr<TPersistent> ClonePersistentClass(const TPersistent* Object, TClass Class) {
  if (Class == nullptr) throw EInvalidArgument("ClonePersistentClass: no class given");
  if (Class->Factory == nullptr)
    throw EInvalidArgument(std::string("Cannot clone into ") + Class->Name + ": the class has no factory");
  // Held as TObject until the class check passes, so a rejected object is freed.
  std::unique_ptr<TObject> made(Class->Factory(nullptr));
  if (made == nullptr || !made->InheritsFrom(TPersistent::StaticClass()))
    throw EInvalidArgument(std::string("Cannot clone into ") + Class->Name + ": it is not a persistent class");
  std::unique_ptr<TPersistent> clone(static_cast<TPersistent*>(made.release()));
  clone->Assign(Object);
  return clone;
}

}  // namespace qv
