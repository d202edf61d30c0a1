/*
 * Holds one process-wide pointer to the cursor service in use, which callers read or swap.
 */
#include "qv/ui/Platform.h"

namespace qv {

namespace {

ICursorService*& CurrentCursorService() noexcept {
  // Set on the first call, so the offscreen service exists before anyone reads the pointer.
  static ICursorService* Current = &OffscreenCursorService();
  return Current;
}

}  // namespace

TOffscreenCursorService& OffscreenCursorService() noexcept {
  static TOffscreenCursorService Service;
  return Service;
}

ICursorService* CursorService() noexcept { return CurrentCursorService(); }

ICursorService* SetCursorService(ICursorService* Service) noexcept {
  ICursorService* former = CurrentCursorService();
  CurrentCursorService() = Service;
  return former;
}

}  // namespace qv
