/*
 * Keeps the current cursor service and drag threshold in function-local statics, set up on first
 * use, so callers running during static initialisation already get the offscreen service and the
 * default threshold.
 */
#include "qv/ui/Platform.h"

namespace qv {

namespace {

ICursorService*& CurrentCursorService() noexcept {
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

namespace {
float& CurrentDragThreshold() noexcept {
  static float Threshold = DefaultDragThreshold;
  return Threshold;
}
}  // namespace

float DragThreshold() noexcept { return CurrentDragThreshold(); }

// NaN fails both comparisons, so it becomes 0, as do values of 1e6 and above.
void SetDragThreshold(float Pixels) noexcept { CurrentDragThreshold() = Pixels >= 0 && Pixels < 1e6f ? Pixels : 0; }

}  // namespace qv
