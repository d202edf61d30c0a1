#pragma once
// TComponent: named objects that own other components and tell each other when one goes away.
//
// Ownership: a component made with an owner is deleted by that owner (newest first); one made without is its
// creator's to delete. A component with an owner must therefore live on the heap.
//
// Free notification: A->FreeNotification(B) links A and B both ways; whichever is destroyed first calls
// Notification(itself, opRemove) on the other, and the link disappears on both sides. A component's owner, and
// through the owner's Notification every component the owner owns (recursively), also hears of its insertion
// (opInsert) and removal (opRemove). A component that keeps a raw pointer to another therefore asks for free
// notification (or shares an owner with it) and clears the pointer in Notification. Overrides of Notification
// must call the inherited one, which passes the message on to the owned components.
//
// Destruction: `delete` runs the notifications while the component is still whole (csDestroying set, its own
// class intact), then the destructors, then deletes the owned components. Receivers may thus still ask the
// dying component for its class or name. (A component destroyed without `delete`, as a member or on the stack,
// sends them from the base destructor instead.) When a class derives from TComponent and another polymorphic
// class, TComponent comes first.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "qv/rtl/Set.h"
#include "qv/rtl/TypeInfo.h"
#include "qv/ui/Persistent.h"

namespace qv {

class TPropertyList;

enum TComponentStateItem : uint8_t { csLoading, csReading, csWriting, csDestroying, csDesigning };
QV_ENUM_NAMES(TComponentStateItem, "csLoading", "csReading", "csWriting", "csDestroying", "csDesigning")
using TComponentState = TSet<TComponentStateItem>;

enum TOperation : uint8_t { opInsert, opRemove };
QV_ENUM_NAMES(TOperation, "opInsert", "opRemove")

// True for a valid component name: a letter or '_', then letters, digits and '_' (ASCII).
bool IsValidIdent(const std::string& Name) noexcept;

class TComponent : public TPersistent {
  QV_CLASS(TComponent)
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  // `delete` notifies first (see the top of this file); new and the plain delete (used when a constructor
  // fails) only forward to the global ones (defined out of line, so that compilers pair them with the
  // destroying delete).
  static void operator delete(TComponent* Component, std::destroying_delete_t);
  static void* operator new(std::size_t Size);
  static void operator delete(void* Memory) noexcept;

  // ---- ownership
  TComponent* GetOwner() const override { return FOwner; }
  int32_t ComponentCount() const noexcept { return static_cast<int32_t>(FComponents.size()); }
  // The owned component at Index (creation order); EListError when out of range.
  TComponent* GetComponent(int32_t Index) const;
  // The owned component of that name (case-insensitive), or null; an empty name finds nothing.
  TComponent* FindComponent(const std::string& AName) const;
  // This component's index in its owner's list, or -1.
  int32_t GetComponentIndex() const;
  // Makes this component the owner of AComponent (taking it from its former owner). Raises EComponentError
  // when AComponent's name is taken here, or when AComponent is this component or one of its owners.
  void InsertComponent(TComponent* AComponent);
  // Gives AComponent up; it is then its holder's to delete. Nothing happens when this does not own it.
  void RemoveComponent(TComponent* AComponent);
  // Deletes every owned component, newest first.
  void DestroyComponents();

  // ---- name and tag
  const std::string& GetName() const { return FName; }
  // Raises EComponentError for an invalid identifier or a name another component of the owner has.
  void SetName(const std::string& Value);
  intptr_t GetTag() const { return FTag; }
  void SetTag(intptr_t Value) { FTag = Value; }
  // The name, or the class name for an unnamed component.
  std::string GetNamePath() const override;

  // ---- state
  TComponentState ComponentState() const noexcept { return FComponentState; }
  // Sets or clears csDesigning, on the owned components too when Children is true. Components inserted into a
  // designing owner become designing.
  void SetDesigning(bool Value, bool Children = true);
  // Sets csDestroying on this component and everything it owns.
  void Destroying();
  // Called once a form reader has set every property and resolved every reference; clears csLoading.
  virtual void Loaded();

  // ---- free notification
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);
  // See the top of this file. The base passes the message on to every owned component.
  virtual void Notification(TComponent* AComponent, TOperation Operation);

  static void Published(TPropertyList& List);

 protected:
  // Whether Notification passes the message about AComponent on to the owned components (true in the base).
  // A component that owns many components with no interest in each other (the rows of a list) answers false
  // for messages about them, so that adding or removing one costs the same however many there are; the
  // owner itself still hears every message, and components linked by free notification are told directly.
  virtual bool PassesNotificationOn(const TComponent* AComponent, TOperation Operation) const;

  void SetLoading(bool Value) { SetState(csLoading, Value); }
  void SetReading(bool Value) { SetState(csReading, Value); }
  void SetWriting(bool Value) { SetState(csWriting, Value); }

 private:
  friend class TFormFiler;  // sets the loading states while a form is read or written

  void SetState(TComponentStateItem Item, bool Value) {
    if (Value)
      FComponentState.Include(Item);
    else
      FComponentState.Exclude(Item);
  }
  // Sends the destruction notices; runs once, from `delete` or else from the destructor.
  void NotifyDestruction();
  bool ReachedThroughOwner(const TComponent* AComponent) const noexcept;
  void Unlink(TComponent* AComponent) noexcept;

  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  std::string FName;
  intptr_t FTag = 0;
  TComponentState FComponentState;
  bool FDestructionNotified = false;
};

}  // namespace qv
