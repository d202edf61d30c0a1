#pragma once
// TList (a list of untyped pointers) and TStrings/TStringList (lines with an object per line).

#include <functional>
#include <string>
#include <vector>

#include "qv/rtl/Object.h"

namespace qv {

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A list of pointers it does not own. Out-of-range indexes raise EListError.
class TList : public TObject {
  QV_CLASS(TList)
 public:
  int32_t Count() const noexcept { return static_cast<int32_t>(FItems.size()); }
  void* GetItem(int32_t Index) const;
  void SetItem(int32_t Index, void* Item);
  void* operator[](int32_t Index) const { return GetItem(Index); }

  int32_t Add(void* Item);
  void Insert(int32_t Index, void* Item);
  void Delete(int32_t Index);
  int32_t Remove(void* Item);  // index it had, or -1
  void* Extract(void* Item);   // removes and returns it, or null
  int32_t IndexOf(const void* Item) const noexcept;
  void Move(int32_t CurIndex, int32_t NewIndex);
  void Exchange(int32_t Index1, int32_t Index2);
  void Clear() noexcept { FItems.clear(); }
  void* First() const { return GetItem(0); }
  void* Last() const { return GetItem(Count() - 1); }

  const std::vector<void*>& List() const noexcept { return FItems; }

 private:
  void Check(int32_t Index) const;
  std::vector<void*> FItems;
};

// Lines of text, each with an optional object that the list does not own.
class TStrings : public TObject {
  QV_CLASS(TStrings)
 public:
  virtual int32_t Count() const noexcept = 0;
  virtual std::string Get(int32_t Index) const = 0;
  virtual void Put(int32_t Index, const std::string& S) = 0;
  virtual TObject* GetObject(int32_t Index) const = 0;
  virtual void PutObject(int32_t Index, TObject* AObject) = 0;
  virtual void Insert(int32_t Index, const std::string& S) = 0;
  virtual void Delete(int32_t Index) = 0;
  virtual void Clear() = 0;

  std::string operator[](int32_t Index) const { return Get(Index); }
  std::string GetString(int32_t Index) const { return Get(Index); }
  int32_t Add(const std::string& S);
  int32_t AddObject(const std::string& S, TObject* AObject);
  void InsertObject(int32_t Index, const std::string& S, TObject* AObject);
  void AddStrings(const TStrings& Source);
  virtual int32_t IndexOf(const std::string& S) const;
  int32_t IndexOfObject(const TObject* AObject) const;
  // Replaces every line (and object) by those of Source.
  virtual void Assign(const TStrings& Source);

  // Lines joined with "\n" after each; setting splits at "\n", "\r\n" or "\r".
  std::string GetText() const;
  void SetText(const std::string& Value);
  std::string Text() const { return GetText(); }

  // Change notification is held back while UpdateCount > 0 and sent once at the outermost EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  int32_t UpdateCount() const noexcept { return FUpdateCount; }

  const TNotifyEvent& GetOnChange() const noexcept { return FOnChange; }
  void SetOnChange(TNotifyEvent F) { FOnChange = std::move(F); }

 protected:
  void Changed();
  [[noreturn]] void ListIndexError(int32_t Index) const;

 private:
  int32_t FUpdateCount = 0;
  bool FChangedInUpdate = false;
  TNotifyEvent FOnChange;
};

class TStringList : public TStrings {
  QV_CLASS(TStringList)
 public:
  TStringList() = default;
  int32_t Count() const noexcept override { return static_cast<int32_t>(FLines.size()); }
  std::string Get(int32_t Index) const override;
  void Put(int32_t Index, const std::string& S) override;
  TObject* GetObject(int32_t Index) const override;
  void PutObject(int32_t Index, TObject* AObject) override;
  void Insert(int32_t Index, const std::string& S) override;
  void Delete(int32_t Index) override;
  void Clear() override;
  using TStrings::Assign;

 private:
  struct TLine {
    std::string S;
    TObject* Object = nullptr;
  };
  void Check(int32_t Index) const;
  std::vector<TLine> FLines;
};

}  // namespace qv
