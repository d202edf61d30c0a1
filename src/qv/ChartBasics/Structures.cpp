/*
 * Keeps two-way links between collection items so that each learns when the other goes, and copies
 * collections and persistent objects. FreeNotification enters each item in the other's extension.
 * When an item is destroyed, NotifyLinks takes the links apart one by one and tells each partner.
 * AssignTo and ClonePersistentClass both rest on Assign, the first for a collection target, the
 * second for an object fresh from its class factory.
 */
#include "qv/ChartBasics/Structures.h"

#include <algorithm>

namespace qv {

QV_DEFINE_CLASS(TGCollectionItem, TCollectionItem, (MakeInstance<TGCollectionItem, TCollection>), nullptr, 0)
QV_DEFINE_CLASS(TGCollection, TCollection, nullptr, nullptr, 0)

// ---- TGCollectionItem

TGCollectionItem::TGCollectionItem(TCollection* Collection) : TCollectionItem(Collection) {}

// Covers an item destroyed without BeforeDestruction; when that has run, the list is normally
// empty already and nothing is sent twice.
TGCollectionItem::~TGCollectionItem() { NotifyLinks(); }

void TGCollectionItem::BeforeDestruction() {
  NotifyLinks();
  TCollectionItem::BeforeDestruction();
}

std::unique_ptr<TGCollectionItemExtension> TGCollectionItem::CreateExtension() const {
  return std::make_unique<TGCollectionItemExtension>();
}

TGCollectionItemExtension& TGCollectionItem::Extension() {
  if (!FExtension) FExtension = CreateExtension();
  return *FExtension;
}

// The list is read afresh on each pass because Notification may change it. Unlinking first removes
// both entries, so the loop ends and the partner keeps no pointer to this item.
void TGCollectionItem::NotifyLinks() noexcept {
  while (FExtension && !FExtension->Links.empty()) {
    TGCollectionItem* other = FExtension->Links.back();
    Unlink(other);
    other->Notification(this);
  }
}

void TGCollectionItem::FreeNotification(TGCollectionItem* Item) {
  if (Item == nullptr || Item == this) return;
  if (FExtension && std::find(FExtension->Links.begin(), FExtension->Links.end(), Item) != FExtension->Links.end())
    return;
  std::vector<TGCollectionItem*>& mine = Extension().Links;
  std::vector<TGCollectionItem*>& theirs = Item->Extension().Links;
  // Reserving here leaves the push into theirs as the last step that can run out of memory, so a
  // link is entered on both sides or on neither.
  mine.reserve(mine.size() + 1);
  theirs.push_back(this);
  mine.push_back(Item);
}

void TGCollectionItem::RemoveFreeNotification(TGCollectionItem* Item) {
  if (Item != nullptr && Item != this) Unlink(Item);
}

void TGCollectionItem::Unlink(TGCollectionItem* Item) noexcept {
  auto drop = [](TGCollectionItemExtension* extension, TGCollectionItem* i) {
    if (extension == nullptr) return;
    std::vector<TGCollectionItem*>& links = extension->Links;
    links.erase(std::remove(links.begin(), links.end(), i), links.end());
    if (links.empty()) links.shrink_to_fit();
  };
  drop(FExtension.get(), Item);
  drop(Item->FExtension.get(), this);
}

void TGCollectionItem::Notification(TGCollectionItem*) {}

// ---- TGCollection

void TGCollection::AssignTo(TPersistent* Dest) const {
  if (Dest != nullptr && Dest->InheritsFrom(TCollection::StaticClass())) {
    // The qualified call skips an override of Assign in Dest, which could lead back into this
    // fallback.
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
  std::unique_ptr<TObject> made(Class->Factory(nullptr));
  if (made == nullptr || !made->InheritsFrom(TPersistent::StaticClass()))
    throw EInvalidArgument(std::string("Cannot clone into ") + Class->Name + ": it is not a persistent class");
  std::unique_ptr<TPersistent> clone(static_cast<TPersistent*>(made.release()));
  clone->Assign(Object);
  return clone;
}

}  // namespace qv
