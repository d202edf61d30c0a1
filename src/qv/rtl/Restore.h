#pragma once
// TRestore: the one guard that puts a temporary state back when a scope ends, also when an exception passes
// (a substituted setting, a saved colour, a busy flag, a drawing state).
//
// It holds the closing action, a callable that undoes what the scope changed, and runs it under
// TUnwindingCheck: an error the action raises while another exception is already on its way is dropped, so
// that the first one goes on. Two helpers make the common cases one line:
//
//   const auto kind = Substitute(FBrushKind, bkSolid);        // bkSolid now, the former kind afterwards
//   const auto saved = RestoreLater(FValue);                   // FValue back to what it is now
//   const TRestore fill([&, c = Brush.GetColor()] { Brush.SetColor(c); });   // through a setter
//   const auto bracket = UpdateBracket(Lines);                  // BeginUpdate now, EndUpdate afterwards

#include <utility>

#include "qv/rtl/Unwinding.h"

namespace qv {

template <class F>
class [[nodiscard]] TRestore {
 public:
  explicit TRestore(F Closing) : FClosing(std::move(Closing)) {}
  ~TRestore() noexcept(false) { FCheck.Close(FClosing); }
  TRestore(const TRestore&) = delete;
  TRestore& operator=(const TRestore&) = delete;

 private:
  F FClosing;
  TUnwindingCheck FCheck;
};

// Puts Variable back to the value it has now when the scope ends.
template <class T>
[[nodiscard]] auto RestoreLater(T& Variable) {
  return TRestore([&Variable, Saved = Variable]() mutable { Variable = std::move(Saved); });
}

// Gives Variable Value for the scope and its former value back when the scope ends.
template <class T, class V>
[[nodiscard]] auto Substitute(T& Variable, V&& Value) {
  T saved = std::exchange(Variable, std::forward<V>(Value));
  return TRestore([&Variable, Saved = std::move(saved)]() mutable { Variable = std::move(Saved); });
}

// Opens Object's update bracket (BeginUpdate) and closes it (EndUpdate) when the scope ends.
template <class T>
[[nodiscard]] auto UpdateBracket(T& Object) {
  Object.BeginUpdate();
  return TRestore([&Object] { Object.EndUpdate(); });
}

}  // namespace qv
