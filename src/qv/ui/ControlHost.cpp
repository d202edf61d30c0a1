/*
 * Connects a control tree to whatever displays it, passing input on to the router and turning
 * repaint requests into at most one pending frame. The router holds the current root and
 * FOwnedRoot only adds ownership, so a root is detached from the router before it is replaced or
 * deleted. FButtonsHeld and FPointerInside together decide when a visit of the pointer ends and
 * the former cursor service comes back.
 */
#include "qv/ui/ControlHost.h"

#include <cmath>

namespace qv {

TControlHost::TControlHost() = default;

TControlHost::~TControlHost() {
  // Works from the stored pointer, since a call to HostCursorService would reach only the base
  // version by now.
  UninstallCursorService();
  Detach();
}

void TControlHost::Attach(TControl* Value) {
  FRouter.SetRoot(Value);
  if (Value != nullptr) Value->SetRepaintHandler([this](TObject*) { Repaint(); });
  // FDirty starts out true and may still be set for the former root; Repaint would then return
  // without scheduling a frame for the new one.
  FDirty = false;
  Repaint();
}

void TControlHost::Detach() {
  // The handler captures this host, and a root that is only watched can outlive it.
  if (TControl* root = FRouter.GetRoot()) root->SetRepaintHandler(nullptr);
  FRouter.SetRoot(nullptr);
}

void TControlHost::SetRoot(TControl* Value) {
  if (Value == Root() && FOwnedRoot == nullptr) return;
  Detach();
  // When Value is the root already owned, ownership stays; a reset would delete the control about
  // to be attached.
  if (FOwnedRoot.get() != Value) FOwnedRoot.reset();
  Attach(Value);
}

void TControlHost::SetRoot(std::unique_ptr<TControl> Value) {
  // Comes first because the assignment below deletes the former owned root.
  Detach();
  FOwnedRoot = std::move(Value);
  Attach(FOwnedRoot.get());
}

void TControlHost::SetRootSize(float AWidth, float AHeight) {
  TControl* root = Root();
  if (root == nullptr) return;
  auto side = [](float V) { return std::isfinite(V) && V > 0 ? V : 0.0f; };
  root->SetBounds(root->GetPosition()->GetX(), root->GetPosition()->GetY(), side(AWidth), side(AHeight));
}

void TControlHost::Repaint() {
  if (FDirty) return;
  FDirty = true;
  ScheduleFrame();
}

void TControlHost::PaintFrame(TCanvas& Canvas) {
  // Requests made while the tree paints (a layout pass moving controls) are part of this frame: the host is
  // clean only afterwards, so that the next request after the frame schedules a new one.
  struct TClean {
    bool& Dirty;
    ~TClean() { Dirty = false; }
  } clean{FDirty};
  TControl* root = Root();
  if (root == nullptr) return;
  root->PaintTree(Canvas, false);
  ++FFrameCount;
}

void TControlHost::MouseDown(float X, float Y, TMouseButton Button, TShiftState Shift) {
  ++FButtonsHeld;
  InstallCursorService();
  FRouter.MouseDown({X, Y}, Button, Shift);
}

void TControlHost::MouseMove(float X, float Y, TShiftState Shift) { FRouter.MouseMove({X, Y}, Shift); }

void TControlHost::MouseUp(float X, float Y, TMouseButton Button, TShiftState Shift) {
  // A release whose press the host never saw must not take the count below zero.
  if (FButtonsHeld > 0) --FButtonsHeld;
  FRouter.MouseUp({X, Y}, Button, Shift);
  // The end of a drag that left the area is the end of the visit.
  if (FButtonsHeld == 0 && !FPointerInside && FInstalledCursorService != nullptr) {
    MouseLeave();
    UninstallCursorService();
  }
}

void TControlHost::Click(float X, float Y, TShiftState Shift) {
  MouseDown(X, Y, mbLeft, Shift);
  MouseUp(X, Y, mbLeft, Shift);
}

bool TControlHost::MouseWheel(float X, float Y, int32_t WheelDelta, TShiftState Shift) {
  return FRouter.MouseWheel({X, Y}, Shift, WheelDelta);
}

bool TControlHost::MouseScroll(float X, float Y, int32_t DeltaX, int32_t DeltaY, TShiftState Shift, double Pinch) {
  TMouseScroll scroll;
  scroll.Shift = Shift;
  scroll.DeltaX = DeltaX;
  scroll.DeltaY = DeltaY;
  scroll.Pinch = Pinch;
  return FRouter.MouseScroll({X, Y}, scroll);
}

bool TControlHost::KeyDown(TKeyCode Key, char32_t KeyChar, TShiftState Shift) {
  return FRouter.KeyDown(Key, KeyChar, Shift);
}

void TControlHost::MouseLeave() { FRouter.MouseLeave(); }

void TControlHost::PointerEnter() {
  FPointerInside = true;
  InstallCursorService();
}

void TControlHost::PointerLeave() {
  FPointerInside = false;
  if (FButtonsHeld > 0) return;
  MouseLeave();
  UninstallCursorService();
}

void TControlHost::InstallCursorService() {
  ICursorService* service = HostCursorService();
  // Installing the same service twice would record it as its own predecessor and lose the one to
  // put back.
  if (service == nullptr || FInstalledCursorService == service) return;
  UninstallCursorService();
  FFormerCursorService = SetCursorService(service);
  FInstalledCursorService = service;
}

void TControlHost::UninstallCursorService() noexcept {
  if (FInstalledCursorService == nullptr) return;
  // Another host may have taken over meanwhile; then its service stays.
  if (CursorService() == FInstalledCursorService) SetCursorService(FFormerCursorService);
  FInstalledCursorService = nullptr;
}

}  // namespace qv
