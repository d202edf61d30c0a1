#pragma once
// TFlagScope: sets a flag for a scope and puts its former value back when the scope ends, also through an
// exception (a "busy" or "quiet" state that must not stay behind).

namespace qv {

class TFlagScope {
 public:
  explicit TFlagScope(bool& Flag) noexcept : FFlag(Flag), FOld(Flag) { Flag = true; }
  ~TFlagScope() { FFlag = FOld; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& FFlag;
  bool FOld;
};

}  // namespace qv
