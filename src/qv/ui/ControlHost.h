#pragma once
// TControlHost: what every host of a control tree does, and what a window host adds.
//
// A host puts one root control (a chart panel, or any control tree) somewhere: into images and files (the
// offscreen host), or into a window of a UI toolkit (the GTK widget, a Qt widget). The base class keeps the
// parts that do not depend on where the tree goes, so that every host behaves the same:
//
//   Root      the control shown. Owned (given as a unique_ptr) or watched (a root destroyed elsewhere leaves
//             the host empty). The host installs itself as the root's repaint handler.
//   Painting  PaintFrame(Canvas) paints the whole tree onto a canvas whose matrix maps root coordinates to the
//             device (a window host hands in a TCairoCanvas on its own cairo context, scaled by its device
//             scale factor, so text and lines are crisp on high-DPI screens). The overlays of a control (a
//             chart panel's value hint, rubber band and cross-hair) are its children and paint last, on top.
//   Size      SetRootSize(W, H) gives the root the size of the host's area (a window host calls it when it
//             is resized); the root lays itself out again at the next paint.
//   Frames    Any Repaint() in the tree marks the host dirty; only the first request after a painted frame
//             calls ScheduleFrame(), where a window host queues one redraw with its toolkit. However many
//             requests come during one frame, the tree paints once.
//   Mouse     MouseDown/Move/Up/Wheel/Scroll/Leave in root coordinates, with the keys held (ssShift, ssAlt, ssCtrl)
//             as TShiftState; the host adds the mouse buttons it has seen pressed (ssLeft, ssRight, ssMiddle),
//             captures the mouse for the control under a press until every button is released, and sets the
//             cursor service's cursor to the target's cursor.
//             A press that the toolkit reports as the second of a double click carries ssDouble. A window
//             host sets the process' drag threshold (SetDragThreshold) from its toolkit's setting.
//   Keys      KeyDown while the host has the keyboard focus, to the captured or hovered control.
//   Pointer   A window host reports its crossing events with PointerEnter/PointerLeave. Leaving sends the
//             controls their mouse-leave notice, except during a drag (a button pressed in the area is still
//             held), when it comes with the last release instead.
//   Cursor    A window host implements ICursorService (qv/ui/Platform.h) by setting its toolkit's cursor and
//             answers it from HostCursorService(); the base makes it the process' service while the pointer is
//             over the area or a drag started there goes on, so that controls and series that set the platform
//             cursor reach the window under the pointer, and puts the former service back afterwards.
//
// User-interface thread only.

#include <cstdint>
#include <memory>

#include "qv/ui/Controls.h"
#include "qv/ui/Platform.h"

namespace qv {

class TCanvas;

class TControlHost {
 public:
  TControlHost();
  virtual ~TControlHost();
  TControlHost(const TControlHost&) = delete;
  TControlHost& operator=(const TControlHost&) = delete;

  TControl* Root() const noexcept { return FRouter.GetRoot(); }
  // Hosts Value without owning it (an owned former root is deleted); null leaves the host empty.
  void SetRoot(TControl* Value);
  // Hosts and owns Value.
  void SetRoot(std::unique_ptr<TControl> Value);
  // Gives the root the size of the host's area (non-finite or negative sizes count as 0).
  void SetRootSize(float AWidth, float AHeight);

  // ---- frames
  // Marks the host dirty; the first request after a frame schedules one.
  void Repaint();
  bool IsDirty() const noexcept { return FDirty; }
  int32_t FrameCount() const noexcept { return FFrameCount; }
  // Paints the tree onto Canvas at its current matrix (a screen paint: controls do not see
  // IsPaintingToBitmap), and counts the frame. The host is clean afterwards, also of requests made during
  // the paint. Nothing without a root.
  void PaintFrame(TCanvas& Canvas);

  // ---- mouse, in root coordinates
  void MouseDown(float X, float Y, TMouseButton Button = mbLeft, TShiftState Shift = {});
  void MouseMove(float X, float Y, TShiftState Shift = {});
  void MouseUp(float X, float Y, TMouseButton Button = mbLeft, TShiftState Shift = {});
  // A left press and release at one point.
  void Click(float X, float Y, TShiftState Shift = {});
  // WheelDelta 120 per notch, positive away from the user; answers whether a control handled it.
  bool MouseWheel(float X, float Y, int32_t WheelDelta, TShiftState Shift = {});
  // A scroll (both directions, 120 per notch) or a pinch (Pinch above 1 spreads) at (X, Y).
  bool MouseScroll(float X, float Y, int32_t DeltaX, int32_t DeltaY, TShiftState Shift = {}, double Pinch = 1);
  // A key pressed while the host has the keyboard focus (see TMouseRouter::KeyDown).
  bool KeyDown(TKeyCode Key, char32_t KeyChar, TShiftState Shift = {});
  // The controls hear that the mouse left them (whatever the pointer does).
  void MouseLeave();
  // The pointer entered or left the host's area (see Pointer above).
  void PointerEnter();
  void PointerLeave();
  TControl* Hovered() const noexcept { return FRouter.Hovered(); }
  TControl* Captured() const noexcept { return FRouter.Captured(); }

 protected:
  // The first repaint request after a frame (and a new root): a window host queues a redraw here. The base
  // does nothing; an offscreen host paints when asked.
  virtual void ScheduleFrame() {}
  // The host's own cursor service, installed while the pointer is over the area; none in the base.
  virtual ICursorService* HostCursorService() noexcept { return nullptr; }
  // Marks the host clean without painting (a host that cannot paint now, for instance with an empty root).
  void MarkClean() noexcept { FDirty = false; }

 private:
  void Attach(TControl* Value);
  void Detach();
  void InstallCursorService();
  void UninstallCursorService() noexcept;

  TMouseRouter FRouter;                  // watches the root
  std::unique_ptr<TControl> FOwnedRoot;  // when owned
  bool FDirty = true;
  int32_t FFrameCount = 0;
  int32_t FButtonsHeld = 0;
  bool FPointerInside = false;
  ICursorService* FInstalledCursorService = nullptr;  // while installed
  ICursorService* FFormerCursorService = nullptr;
};

}  // namespace qv
