#pragma once
// TQtHost: a Qt 6 widget that hosts a control tree, a chart panel in particular.
//
// The widget is the host: put it into any layout or window like another QWidget (a Qt parent deletes it as
// usual). It fills its area with the root control and follows the host contract (qv/ui/ControlHost.h):
//   - drawing: the cairo canvas paints the tree into an image at the widget's device pixel ratio, which
//     paintEvent blits 1:1, so lines and text are crisp on high-DPI screens; an expose without a repaint
//     request blits the last frame again. Overlays (the value hint, the rubber band, the cross-hair) are
//     children of the control and paint on top;
//   - resizing the widget gives the root the widget's size, and the panel lays itself out again;
//   - repaint requests schedule one update(); many requests before the next frame paint once;
//   - mouse buttons (left, middle, right) and the Shift, Alt and Ctrl keys become TShiftState (Qt's Meta key
//     is not passed on); the wheel gives Qt's angle delta, 120 per notch, positive away from the user (a
//     sideways wheel positive to the right); a touchpad pinch (Qt's native zoom gesture) its scale; a double
//     click's second press carries ssDouble; the drag threshold is Qt's start drag distance;
//   - keys pressed while the widget has the focus (it takes it on a click or by Tab) go to the control tree;
//   - the cursor service sets Qt cursor shapes on the widget; it is the process' service while the pointer is
//     over the widget (or a button pressed on it is held).
// The widget tracks the mouse, so that the cross-hair follows it without a button held. Main (GUI) thread
// only; a QApplication must exist.

#include <QWidget>
#include <cstdint>
#include <memory>

#include "qv/ui/ControlHost.h"
#include "qv/ui/Platform.h"

namespace qv {

class TCairoCanvas;

class TQtHost : public QWidget, public TControlHost, public ICursorService {
 public:
  explicit TQtHost(QWidget* Parent = nullptr);
  // Hosts ARoot without owning it, or hosts and owns it.
  explicit TQtHost(TControl* ARoot, QWidget* Parent = nullptr);
  explicit TQtHost(std::unique_ptr<TControl> ARoot, QWidget* Parent = nullptr);
  ~TQtHost() override;

  // The root's own size when it has one (a panel read from a form file asks for its stored size).
  QSize sizeHint() const override;

  // ---- ICursorService: Qt cursor shapes on the widget (crDefault gives the widget's default).
  void SetCursor(TCursor ACursor) override;
  TCursor GetCursor() const override { return FCursor; }

  // The Qt cursor shape for ACursor (a Qt::CursorShape); Qt::ArrowCursor for cursors without a shape.
  static Qt::CursorShape CursorShapeOf(TCursor ACursor) noexcept;
  // Qt keyboard modifiers and mouse buttons as TShiftState (ssShift, ssAlt, ssCtrl, ssLeft, ssMiddle,
  // ssRight).
  static TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons = {}) noexcept;

 protected:
  void ScheduleFrame() override;
  ICursorService* HostCursorService() noexcept override { return this; }

  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool event(QEvent* Event) override;
  void enterEvent(QEnterEvent* Event) override;
  void leaveEvent(QEvent* Event) override;

 private:
  void Setup();
  // Paints a new frame into the image when the host is dirty or the image no longer fits the widget.
  void UpdateFrame();

  std::unique_ptr<TCairoCanvas> FFrame;  // the last frame, at the widget's device pixel ratio
  TCursor FCursor = crDefault;
};

}  // namespace qv
