#pragma once
// Platform services: the mouse cursor and the drag threshold.
//
// A host implements ICursorService for its window and installs it with SetCursorService. Until one does, the
// process uses the offscreen service, which only remembers the last cursor set (what the command-line program
// and the tests need). Controls ask CursorService() and do nothing when it answers null (a host may remove
// the service to say the platform has none). Not synchronised: user-interface thread only.

#include <cstdint>

namespace qv {

// Mouse cursors. crDefault on a control means "the parent's cursor".
using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

class ICursorService {
 public:
  virtual ~ICursorService() = default;
  virtual void SetCursor(TCursor ACursor) = 0;
  virtual TCursor GetCursor() const = 0;
};

// Remembers the last cursor set and counts the calls.
class TOffscreenCursorService : public ICursorService {
 public:
  void SetCursor(TCursor ACursor) override {
    FCursor = ACursor;
    ++FSetCount;
  }
  TCursor GetCursor() const override { return FCursor; }
  int32_t SetCount() const noexcept { return FSetCount; }
  void Reset() noexcept {
    FCursor = crDefault;
    FSetCount = 0;
  }

 private:
  TCursor FCursor = crDefault;
  int32_t FSetCount = 0;
};

// The current service, or null when the platform offers none.
ICursorService* CursorService() noexcept;
// Installs Service (not owned; null removes the service) and answers the one it replaces.
ICursorService* SetCursorService(ICursorService* Service) noexcept;
// The process' offscreen service, current until a host installs another.
TOffscreenCursorService& OffscreenCursorService() noexcept;

// How far (in pixels, either way) the mouse must move with a button held before the press becomes a drag;
// a shorter movement is a click. A window host sets its toolkit's setting; 4 until one does. Non-finite or
// negative values count as 0.
float DragThreshold() noexcept;
void SetDragThreshold(float Pixels) noexcept;
inline constexpr float DefaultDragThreshold = 4;

// Installs a service for a scope and puts the former one back at its end.
class TCursorServiceScope {
 public:
  explicit TCursorServiceScope(ICursorService* Service) noexcept : FFormer(SetCursorService(Service)) {}
  ~TCursorServiceScope() { SetCursorService(FFormer); }
  TCursorServiceScope(const TCursorServiceScope&) = delete;
  TCursorServiceScope& operator=(const TCursorServiceScope&) = delete;

 private:
  ICursorService* FFormer;
};

}  // namespace qv
