/*
 * Keeps ordered lists of raw pointers and of text lines with an attached object, and reports
 * changes to the text lines. TStrings builds its shared operations on the virtual calls of a
 * concrete list, here TStringList, whose edits end in Changed. Changed fires the handler at once
 * or, while an update is open, sets a flag that the outermost EndUpdate turns into one
 * notification. Indexes are checked before the vector is touched, and a bad one raises EListError.
 */
#include "qv/rtl/Classes.h"

#include <algorithm>

#include "qv/rtl/Exceptions.h"
#include "qv/rtl/Restore.h"

namespace qv {

// TStrings passes null where the other two pass an instance maker: its line access is pure
// virtual, so it cannot be instantiated.
QV_DEFINE_CLASS(TList, TObject, MakeInstanceNoOwner<TList>, nullptr, 0)
QV_DEFINE_CLASS(TStrings, TObject, nullptr, nullptr, 0)
QV_DEFINE_CLASS(TStringList, TStrings, MakeInstanceNoOwner<TStringList>, nullptr, 0)

[[noreturn]] static void RaiseIndex(int32_t Index) {
  throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// ---- TList

void TList::Check(int32_t Index) const {
  if (Index < 0 || Index >= Count()) RaiseIndex(Index);
}
void* TList::GetItem(int32_t Index) const {
  Check(Index);
  return FItems[Index];
}
void TList::SetItem(int32_t Index, void* Item) {
  Check(Index);
  FItems[Index] = Item;
}
int32_t TList::Add(void* Item) {
  FItems.push_back(Item);
  return Count() - 1;
}
void TList::Insert(int32_t Index, void* Item) {
  // Count() itself is accepted here, unlike in Check, and appends.
  if (Index < 0 || Index > Count()) RaiseIndex(Index);
  FItems.insert(FItems.begin() + Index, Item);
}
void TList::Delete(int32_t Index) {
  Check(Index);
  FItems.erase(FItems.begin() + Index);
}
int32_t TList::Remove(void* Item) {
  int32_t i = IndexOf(Item);
  if (i >= 0) FItems.erase(FItems.begin() + i);
  return i;
}
void* TList::Extract(void* Item) { return Remove(Item) >= 0 ? Item : nullptr; }
int32_t TList::IndexOf(const void* Item) const noexcept {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : static_cast<int32_t>(it - FItems.begin());
}
// NewIndex is the position after the move, because the item is taken out first: with A B C D,
// Move(0, 2) leaves B C D and then inserts A at 2, giving B C A D.
void TList::Move(int32_t CurIndex, int32_t NewIndex) {
  if (CurIndex == NewIndex) return;
  Check(CurIndex);
  Check(NewIndex);
  void* p = FItems[CurIndex];
  FItems.erase(FItems.begin() + CurIndex);
  FItems.insert(FItems.begin() + NewIndex, p);
}
void TList::Exchange(int32_t Index1, int32_t Index2) {
  Check(Index1);
  Check(Index2);
  std::swap(FItems[Index1], FItems[Index2]);
}

// ---- TStrings

void TStrings::ListIndexError(int32_t Index) const { RaiseIndex(Index); }

int32_t TStrings::Add(const std::string& S) {
  int32_t i = Count();
  Insert(i, S);
  return i;
}
int32_t TStrings::AddObject(const std::string& S, TObject* AObject) {
  // Insert and PutObject each call Changed in TStringList, so the bracket has to span both steps.
  const auto bracket = UpdateBracket(*this);
  int32_t i = Add(S);
  PutObject(i, AObject);
  return i;
}
void TStrings::InsertObject(int32_t Index, const std::string& S, TObject* AObject) {
  const auto bracket = UpdateBracket(*this);
  Insert(Index, S);
  PutObject(Index, AObject);
}
void TStrings::AddStrings(const TStrings& Source) {
  const auto bracket = UpdateBracket(*this);
  for (int32_t i = 0; i < Source.Count(); ++i) AddObject(Source.Get(i), Source.GetObject(i));
}
int32_t TStrings::IndexOf(const std::string& S) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (Get(i) == S) return i;
  return -1;
}
int32_t TStrings::IndexOfObject(const TObject* AObject) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}
void TStrings::Assign(const TStrings& Source) {
  // Without this test Clear would empty the source before its lines are copied.
  if (&Source == this) return;
  const auto bracket = UpdateBracket(*this);
  Clear();
  AddStrings(Source);
}
std::string TStrings::GetText() const {
  std::string r;
  for (int32_t i = 0; i < Count(); ++i) {
    r += Get(i);
    r += '\n';
  }
  return r;
}
void TStrings::SetText(const std::string& Value) {
  const auto bracket = UpdateBracket(*this);
  Clear();
  size_t start = 0;
  const size_t n = Value.size();
  // A terminator ends a line and does not start another, so text from GetText comes back with the
  // same line count: "a\n" gives one line and "a\n\n" gives "a" and an empty one. Empty text gives
  // no lines.
  while (start < n) {
    size_t e = start;
    while (e < n && Value[e] != '\n' && Value[e] != '\r') ++e;
    Add(Value.substr(start, e - start));
    // Steps onto the second half of a "\r\n" pair, so that it does not produce an empty line of
    // its own.
    if (e < n && Value[e] == '\r' && e + 1 < n && Value[e + 1] == '\n') ++e;
    start = e + 1;
  }
}
void TStrings::BeginUpdate() { ++FUpdateCount; }
void TStrings::EndUpdate() {
  // An EndUpdate without a BeginUpdate is ignored, which keeps the count from going negative.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && FChangedInUpdate) {
    // Cleared before the call, so that a handler which opens an update of its own starts with no
    // change pending.
    FChangedInUpdate = false;
    if (FOnChange) FOnChange(this);
  }
}
void TStrings::Changed() {
  if (FUpdateCount > 0) {
    FChangedInUpdate = true;
    return;
  }
  if (FOnChange) FOnChange(this);
}

// ---- TStringList

void TStringList::Check(int32_t Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
}
std::string TStringList::Get(int32_t Index) const {
  Check(Index);
  return FLines[Index].S;
}
void TStringList::Put(int32_t Index, const std::string& S) {
  Check(Index);
  // Writing the text a line already has is not a change and sends no notification.
  if (FLines[Index].S == S) return;
  FLines[Index].S = S;
  Changed();
}
TObject* TStringList::GetObject(int32_t Index) const {
  Check(Index);
  return FLines[Index].Object;
}
void TStringList::PutObject(int32_t Index, TObject* AObject) {
  Check(Index);
  if (FLines[Index].Object == AObject) return;
  FLines[Index].Object = AObject;
  Changed();
}
void TStringList::Insert(int32_t Index, const std::string& S) {
  if (Index < 0 || Index > Count()) ListIndexError(Index);
  FLines.insert(FLines.begin() + Index, TLine{S, nullptr});
  Changed();
}
void TStringList::Delete(int32_t Index) {
  Check(Index);
  FLines.erase(FLines.begin() + Index);
  Changed();
}
void TStringList::Clear() {
  if (FLines.empty()) return;
  FLines.clear();
  Changed();
}

}  // namespace qv
