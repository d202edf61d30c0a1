#pragma once
// TGtkHost: a GTK 4 widget that hosts a control tree, a chart panel in particular.
//
// The widget is a GtkDrawingArea made by the host, which keeps a reference to it for as long as the host
// lives; put it into any container (gtk_window_set_child, gtk_box_append). The host fills the widget's area
// with the root control and follows the host contract (qv/ui/ControlHost.h):
//   - drawing: the cairo canvas on the widget's own cairo context, at the widget's scale factor, so lines
//     and text are crisp on high-DPI screens; overlays (the value hint, the rubber band, the cross-hair) are
//     children of the control and paint on top;
//   - resizing the widget gives the root the widget's size, and the panel lays itself out again;
//   - repaint requests queue one redraw with GTK; many requests before the next frame paint once;
//   - mouse buttons (left, middle, right) and the Shift, Alt and Ctrl keys become TShiftState; the wheel gives
//     120 per notch, positive away from the user, sideways positive to the right (smooth scrolling in
//     proportion); a touchpad pinch gives its scale; a press within GTK's double-click time and distance of
//     the last one carries ssDouble; the drag threshold is GTK's;
//   - keys pressed while the widget has the focus (it takes it on a press) go to the control tree;
//   - the cursor service sets GTK cursors by name on the widget; it is the process' service while the pointer
//     is over the widget (or a button pressed on it is held).
// Every frame is a full-size image painted by cairo; on a display without a GPU, GTK's GL renderer copies
// it out through software GL at several milliseconds per frame more than the cairo renderer
// (GSK_RENDERER=cairo before GTK starts; qvchart view chooses it unless told otherwise).
// Destroying the host leaves the widget empty (it draws nothing and ignores input) and gives up its
// reference; GTK frees the widget when its container lets it go. Main thread only.

#include <cstdint>
#include <memory>

#include "qv/ui/ControlHost.h"
#include "qv/ui/Platform.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkEvent GdkEvent;

namespace qv {

class TGtkHost : public TControlHost, public ICursorService {
 public:
  // GTK must be initialised (gtk_init, or a running GtkApplication).
  TGtkHost();
  // Hosts ARoot without owning it, or hosts and owns it.
  explicit TGtkHost(TControl* ARoot);
  explicit TGtkHost(std::unique_ptr<TControl> ARoot);
  ~TGtkHost() override;

  GtkWidget* Widget() const noexcept { return FWidget; }

  // ---- ICursorService: named GTK cursors on the widget (crDefault gives the widget's default).
  void SetCursor(TCursor ACursor) override;
  TCursor GetCursor() const override { return FCursor; }

  // The CSS cursor name GTK uses for ACursor; null for crDefault.
  static const char* CursorName(TCursor ACursor) noexcept;
  // GDK modifier and button masks as TShiftState (ssShift, ssAlt, ssCtrl, ssLeft, ssMiddle, ssRight).
  static TShiftState ShiftStateOf(unsigned GdkModifiers) noexcept;

 protected:
  void ScheduleFrame() override;
  ICursorService* HostCursorService() noexcept override { return this; }

 private:
  struct TSignals;
  friend struct TSignals;

  void Connect();
  // ssDouble for the second press of a double click (the same button and keys as the first), else nothing.
  TShiftState PressKind(GdkEvent* Event, TMouseButton Button, TShiftState Keys, double X, double Y);

  GtkWidget* FWidget = nullptr;
  TCursor FCursor = crDefault;
  TPointF FPointer;  // the last pointer position over the widget
  // The last press, for double clicks: its time (ms), place, button and keys, and whether it ended a double
  // click.
  uint32_t FPressTime = 0;
  TPointF FPressPoint;
  int32_t FPressButton = -1;
  TShiftState FPressKeys;
  bool FPressWasDouble = false;
  double FPinchScale = 1;  // the scale a touchpad pinch reported last
};

}  // namespace qv
