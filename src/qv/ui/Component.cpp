/*
 * Keeps the ownership tree of components, their names and state flags, and the notices sent when
 * one goes away. Ownership is held twice, in the owner's FComponents and the child's FOwner, and a
 * free-notification link stands in the FFreeNotifies of both parties, so each change has to update
 * both sides. Deletion sends the notices first, while the object is whole; the destructor then
 * deletes what the component owns and takes it out of its owner's list last. Notification walks
 * down the ownership tree, which is how a removal told to the owner reaches siblings and their
 * descendants.
 */
#include "qv/ui/Component.h"

#include <algorithm>

#include "qv/rtl/Exceptions.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TComponent, TPersistent, (MakeInstance<TComponent, TComponent>), &TComponent::Published, 0)

void TComponent::Published(TPropertyList& List) {
  // The form writer stores the name beside the properties, not among them.
  List.Add("Name", &TComponent::GetName, &TComponent::SetName).Stored(false);
  List.Add("Tag", &TComponent::GetTag, &TComponent::SetTag).Default(0);
}

bool IsValidIdent(const std::string& Name) noexcept {
  if (Name.empty()) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!letter(Name[0])) return false;
  return std::all_of(Name.begin() + 1, Name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// Takes C out of a list that holds it at most once, looking from the back: components leave their owner
// newest first, so a long list is not scanned for each of them.
static void EraseOnce(std::vector<TComponent*>& List, const TComponent* C) noexcept {
  auto it = std::find(List.rbegin(), List.rend(), C);
  // base() of a reverse iterator points one past the element it refers to, hence the extra step:
  // for B in {A, B, C}, base() gives index 2 and std::next(it).base() gives index 1, B itself.
  if (it != List.rend()) List.erase(std::next(it).base());
}

static bool SameName(const std::string& A, const std::string& B) noexcept {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return A.size() == B.size() &&
         std::equal(A.begin(), A.end(), B.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

TComponent::TComponent(TComponent* AOwner) {
  // Runs before any derived constructor, so whoever hears the opInsert sent from here sees a
  // plain, still unnamed TComponent.
  if (AOwner != nullptr) AOwner->InsertComponent(this);
}

void TComponent::operator delete(TComponent* Component, std::destroying_delete_t) {
  // Notify while the object is still whole, then destroy and free it.
  Component->NotifyDestruction();
  // The cast yields the start of the most derived object, the address to free. It needs the live
  // object's type information, so it comes before the destructor call.
  void* memory = dynamic_cast<void*>(Component);
  Component->~TComponent();
  ::operator delete(memory);
}

void* TComponent::operator new(std::size_t Size) { return ::operator new(Size); }
void TComponent::operator delete(void* Memory) noexcept { ::operator delete(Memory); }

TComponent::~TComponent() {
  // Does nothing after `delete`, which has already sent the notices. Otherwise the derived parts
  // are gone by now and virtual calls on this object end in TComponent.
  NotifyDestruction();
  DestroyComponents();
  // Links made while the component was being destroyed.
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    Unlink(other);
    other->Notification(this, opRemove);
  }
  // RemoveComponent would send opRemove a second time, so the two ownership fields are cleared
  // directly.
  if (FOwner != nullptr) {
    EraseOnce(FOwner->FComponents, this);
    FOwner = nullptr;
  }
}

void TComponent::NotifyDestruction() {
  if (FDestructionNotified) return;
  // Set before any notice goes out, so that a receiver's reaction cannot start a second round.
  FDestructionNotified = true;
  Destroying();
  // Components that hear of it through the owner's broadcast are not told twice.
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    // The link is undone before the call because the receiver may delete itself or change links;
    // the loop then reads the list afresh.
    Unlink(other);
    if (!ReachedThroughOwner(other)) other->Notification(this, opRemove);
  }
  if (FOwner != nullptr) FOwner->Notification(this, opRemove);
}

// Climbs from AComponent towards the top of the ownership tree. With form F owning this and panel
// P, and P owning label L, the climb from L passes P and meets F, so the answer is true.
bool TComponent::ReachedThroughOwner(const TComponent* AComponent) const noexcept {
  if (FOwner == nullptr) return false;
  for (const TComponent* c = AComponent; c != nullptr; c = c->FOwner)
    if (c == FOwner) return true;
  return false;
}

void TComponent::Unlink(TComponent* AComponent) noexcept {
  EraseOnce(FFreeNotifies, AComponent);
  EraseOnce(AComponent->FFreeNotifies, this);
}

// ---- ownership

TComponent* TComponent::GetComponent(int32_t Index) const {
  if (Index < 0 || Index >= ComponentCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FComponents[static_cast<size_t>(Index)];
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  // Unnamed components all have an empty FName, so without this test the first of them would
  // match.
  if (AName.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameName(c->FName, AName)) return c;
  return nullptr;
}

int32_t TComponent::GetComponentIndex() const {
  if (FOwner == nullptr) return -1;
  const auto& list = FOwner->FComponents;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int32_t>(it - list.begin());
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent->FOwner == this) return;
  // A cycle of owners would keep loops that climb through FOwner, such as this one, from ending.
  // Both checks throw before anything changes, so a refused component stays with its former owner.
  for (const TComponent* c = this; c != nullptr; c = c->FOwner)
    if (c == AComponent)
      throw EComponentError("A component cannot own itself or one of its owners (" + AComponent->GetNamePath() + ")");
  if (!AComponent->FName.empty() && FindComponent(AComponent->FName) != nullptr)
    throw EComponentError("A component named " + AComponent->FName + " already exists");
  if (AComponent->FOwner != nullptr) AComponent->FOwner->RemoveComponent(AComponent);
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent->FOwner != this) return;
  // Sent while AComponent is still in the list, so it hears of its own removal too.
  Notification(AComponent, opRemove);
  EraseOnce(FComponents, AComponent);
  AComponent->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    size_t before = FComponents.size();
    delete c;  // takes itself out of the list
    // Keeps the loop from deleting the same pointer again should c still stand at the back.
    if (FComponents.size() == before && !FComponents.empty() && FComponents.back() == c) FComponents.pop_back();
  }
}

// ---- name

void TComponent::SetName(const std::string& Value) {
  if (Value == FName) return;
  if (!Value.empty() && !IsValidIdent(Value)) throw EComponentError("'" + Value + "' is not a valid component name");
  if (FOwner != nullptr && !Value.empty()) {
    TComponent* other = FOwner->FindComponent(Value);
    // Finding itself is allowed, so that a change of case alone, from "edit1" to "Edit1", goes
    // through although FindComponent ignores case.
    if (other != nullptr && other != this) throw EComponentError("A component named " + Value + " already exists");
  }
  FName = Value;
}

std::string TComponent::GetNamePath() const { return FName.empty() ? ClassName() : FName; }

// ---- state

void TComponent::SetDesigning(bool Value, bool Children) {
  SetState(csDesigning, Value);
  if (Children)
    for (TComponent* c : FComponents) c->SetDesigning(Value, true);
}

void TComponent::Destroying() {
  // Also ends the walk early: once an owner has marked its tree, the later call from each owned
  // component's own destruction returns here.
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState.Include(csDestroying);
  for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

// ---- free notification

void TComponent::FreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent == this) return;
  // One link serves both directions, whichever side asked first. Unlink removes a single entry per
  // list, so a duplicate would leave a dangling pointer behind.
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) != FFreeNotifies.end()) return;
  FFreeNotifies.push_back(AComponent);
  AComponent->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (AComponent != nullptr && AComponent != this) Unlink(AComponent);
}

bool TComponent::PassesNotificationOn(const TComponent*, TOperation) const { return true; }

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (!PassesNotificationOn(AComponent, Operation)) return;
  // Downwards, re-clamped each step: a receiver may delete some of its siblings.
  for (size_t i = FComponents.size(); i-- > 0;) {
    // If the receiver at index 4 of five leaves only two components, i comes down to 3, is out of
    // range and becomes 1, the new last one.
    if (i >= FComponents.size()) {
      if (FComponents.empty()) break;
      i = FComponents.size() - 1;
    }
    FComponents[i]->Notification(AComponent, Operation);
  }
}

}  // namespace qv
