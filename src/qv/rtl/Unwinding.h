#pragma once
// Closing brackets from destructors. A guard that notifies when it closes (an update bracket, a restored
// setting that reports its change) may be left because an exception is on its way; a second exception from
// the closing call would end the program. TUnwindingCheck remembers how many exceptions were in flight when
// the guard opened: closing normally lets an error of the closing call through, closing during unwinding
// drops it so that the first error goes on.
//
//   struct TBracket {
//     TUnwindingCheck Check;
//     ~TBracket() noexcept(false) { Check.Close([&] { List.EndUpdate(); }); }
//   };

#include <exception>

namespace qv {

class TUnwindingCheck {
 public:
  TUnwindingCheck() noexcept : FExceptions(std::uncaught_exceptions()) {}

  template <class F>
  void Close(F&& Closing) const {
    if (std::uncaught_exceptions() == FExceptions) {
      Closing();
      return;
    }
    try {
      Closing();
    } catch (...) {  // the exception already on its way is the one the caller hears of
    }
  }

 private:
  int FExceptions;
};

}  // namespace qv
