/*
 * Shows a control tree in a Qt widget by painting it into a cached cairo image and drawing that
 * image in paintEvent. The event overrides turn Qt's buttons, keys, wheel and zoom gestures into
 * calls of the inherited host methods; input that is not used goes to QWidget, and so on to the
 * parent. Setup must run before a root is set. A count shared by the hosts decides when posted
 * tasks are woken through Qt's event loop.
 */
#include "qv/qt/QtHost.h"

#include <cairo.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QStyleHints>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "qv/ui/CairoCanvas.h"
#include "qv/ui/UiThread.h"

namespace qv {

namespace {

// Button is left unset when the result is false, so callers hand the event to QWidget without
// reading it.
bool ButtonOf(Qt::MouseButton QtButton, TMouseButton& Button) {
  switch (QtButton) {
    case Qt::LeftButton:
      Button = mbLeft;
      return true;
    case Qt::MiddleButton:
      Button = mbMiddle;
      return true;
    case Qt::RightButton:
      Button = mbRight;
      return true;
    default:
      return false;
  }
}

// The keys only: the host's router adds the buttons it has seen pressed.
TShiftState KeysOf(const QInputEvent& Event) { return TQtHost::ShiftStateOf(Event.modifiers()); }

// Qt's key as the control tree's key code; 0 for keys the tree knows only by what they type.
TKeyCode KeyCodeOf(int QtKey) {
  switch (QtKey) {
    case Qt::Key_Backspace:
      return vkBack;
    case Qt::Key_Tab:
      return vkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return vkReturn;
    case Qt::Key_Escape:
      return vkEscape;
    case Qt::Key_Left:
      return vkLeft;
    case Qt::Key_Up:
      return vkUp;
    case Qt::Key_Right:
      return vkRight;
    case Qt::Key_Down:
      return vkDown;
    case Qt::Key_Delete:
      return vkDelete;
    default:
      // Qt reports a letter key by its capital whatever Shift is, so no case folding is needed:
      // Key_C gives 'A' + 2 = 67.
      return QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z ? static_cast<TKeyCode>('A' + (QtKey - Qt::Key_A)) : 0;
  }
}

// An exception must not unwind through Qt's event delivery: it is reported and the event is dropped.
template <class F>
void Guarded(const char* What, F&& Body) {
  try {
    Body();
  } catch (const std::exception& E) {
    std::fprintf(stderr, "qvchart-qt: %s failed: %s\n", What, E.what());
  } catch (...) {
    std::fprintf(stderr, "qvchart-qt: %s failed\n", What);
  }
}

}  // namespace

namespace {

// While any Qt host exists, work posted to the user-interface thread runs as a queued call on the application
// object (QMetaObject::invokeMethod with a queued connection may be called from any thread).
int QtHostCount = 0;
std::function<void()> FormerWakeUp;

// Only the first host swaps the wake-up function; a second swap would overwrite FormerWakeUp with
// the Qt function and lose the original.
void AddQtWakeUp() {
  if (QtHostCount++ > 0) return;
  FormerWakeUp = SetUiWakeUp([] {
    // The application object is the context of the call, so the tasks run in its thread. Without
    // an application nothing is queued.
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(
          app,
          [] {
            try {
              RunPostedTasks();
            } catch (const std::exception& E) {
              std::fprintf(stderr, "qvchart-qt: a posted task failed: %s\n", E.what());
            }
          },
          Qt::QueuedConnection);
  });
}

void RemoveQtWakeUp() {
  if (--QtHostCount == 0) SetUiWakeUp(std::move(FormerWakeUp));
}

}  // namespace

TQtHost::TQtHost(QWidget* Parent) : QWidget(Parent) { Setup(); }

TQtHost::TQtHost(TControl* ARoot, QWidget* Parent) : QWidget(Parent) {
  Setup();
  SetRoot(ARoot);
}

TQtHost::TQtHost(std::unique_ptr<TControl> ARoot, QWidget* Parent) : QWidget(Parent) {
  Setup();
  SetRoot(std::move(ARoot));
}

TQtHost::~TQtHost() {
  // The root goes while this host still exists as its repaint handler and cursor service.
  SetRoot(static_cast<TControl*>(nullptr));
  // After the root is gone, so that work it posts on its way out can still be woken through Qt.
  RemoveQtWakeUp();
}

void TQtHost::Setup() {
  AddQtWakeUp();
  // Without tracking Qt sends moves only while a button is held, and the tree would see no
  // hovering.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  SetDragThreshold(float(QGuiApplication::styleHints()->startDragDistance()));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize TQtHost::sizeHint() const {
  TControl* root = Root();
  // The negated comparisons also catch NaN, which would pass a plain "less than 1" test. Sizes are
  // capped before the conversion to int and rounded up, so 300.2 asks for 301.
  if (root == nullptr || !(root->GetWidth() >= 1) || !(root->GetHeight() >= 1)) return QWidget::sizeHint();
  return QSize(int(std::ceil(std::min(root->GetWidth(), 32767.0f))),
               int(std::ceil(std::min(root->GetHeight(), 32767.0f))));
}

void TQtHost::ScheduleFrame() { update(); }

// Leaves in FFrame an image that matches the widget and the tree, or null when there is nothing to
// show. MarkClean is called here in that case because PaintFrame is not reached.
void TQtHost::UpdateFrame() {
  TControl* root = Root();
  const int w = width(), h = height();
  if (root == nullptr || w < 1 || h < 1) {
    FFrame.reset();
    MarkClean();
    return;
  }
  const double ratio = devicePixelRatioF();
  // The scale is compared as well as the size: a 400 by 300 widget moved from a screen with ratio
  // 1 to one with ratio 2 keeps its size but needs a new image.
  const bool fits = FFrame != nullptr && FFrame->GetWidth() == float(w) && FFrame->GetHeight() == float(h) &&
                    FFrame->Scale() == float(ratio);
  // A repaint that Qt asks for by itself, such as after the widget was covered, reuses the pixels
  // without running the tree.
  if (fits && !IsDirty()) return;
  if (root->GetWidth() != float(w) || root->GetHeight() != float(h)) SetRootSize(float(w), float(h));
  if (!fits) FFrame = TCairoCanvas::CreateImage(w, h, float(ratio));
  // A reused image still holds the last frame, which would show through wherever the tree paints
  // nothing or paints translucently.
  FFrame->Clear(TAlphaColors::Null);
  PaintFrame(*FFrame);
}

void TQtHost::paintEvent(QPaintEvent*) {
  Guarded("painting", [&] {
    UpdateFrame();
    if (FFrame == nullptr) return;
    cairo_surface_t* surface = cairo_get_target(FFrame->Context());
    // Cairo may hold back drawing; it must be flushed before the pixels are read directly. The
    // QImage below neither copies nor owns them, so FFrame must stay unchanged until the painter
    // is done.
    cairo_surface_flush(surface);
    // Cairo's ARGB32 is Qt's premultiplied ARGB32: the image shares the frame's pixels.
    QImage image(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                 cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface),
                 QImage::Format_ARGB32_Premultiplied);
    // Makes the image count in widget units: 800 pixels at ratio 2 are drawn 400 units wide, one
    // image pixel to one screen pixel.
    image.setDevicePixelRatio(FFrame->Scale());
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), image);
  });
}

void TQtHost::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  Guarded("resizing", [&] { SetRootSize(float(width()), float(height())); });
}

void TQtHost::mousePressEvent(QMouseEvent* Event) {
  TMouseButton button;
  if (!ButtonOf(Event->button(), button)) return QWidget::mousePressEvent(Event);
  const QPointF p = Event->position();
  Guarded("mouse handling", [&] { MouseDown(float(p.x()), float(p.y()), button, KeysOf(*Event)); });
  Event->accept();
}

void TQtHost::mouseMoveEvent(QMouseEvent* Event) {
  const QPointF p = Event->position();
  Guarded("mouse handling", [&] { MouseMove(float(p.x()), float(p.y()), KeysOf(*Event)); });
  Event->accept();
}

void TQtHost::mouseReleaseEvent(QMouseEvent* Event) {
  TMouseButton button;
  if (!ButtonOf(Event->button(), button)) return QWidget::mouseReleaseEvent(Event);
  const QPointF p = Event->position();
  Guarded("mouse handling", [&] { MouseUp(float(p.x()), float(p.y()), button, KeysOf(*Event)); });
  Event->accept();
}

void TQtHost::wheelEvent(QWheelEvent* Event) {
  // Qt's angle delta is already 120 for a usual wheel notch, so it is passed on unscaled. A null
  // delta counts as unhandled.
  const QPoint delta = Event->angleDelta();
  const QPointF p = Event->position();
  bool handled = false;
  if (!delta.isNull())
    Guarded("mouse handling",
            [&] { handled = MouseScroll(float(p.x()), float(p.y()), delta.x(), delta.y(), KeysOf(*Event)); });
  // An unhandled wheel goes on to the parent (a scroll area around the chart, for instance).
  Event->setAccepted(handled);
}

// Qt sends this event in place of the second press, so it must deliver a MouseDown itself, or the
// release that follows would have no press before it.
void TQtHost::mouseDoubleClickEvent(QMouseEvent* Event) {
  TMouseButton button;
  if (!ButtonOf(Event->button(), button)) return QWidget::mouseDoubleClickEvent(Event);
  const QPointF p = Event->position();
  Guarded("mouse handling",
          [&] { MouseDown(float(p.x()), float(p.y()), button, KeysOf(*Event) + TShiftState{ssDouble}); });
  Event->accept();
}

void TQtHost::keyPressEvent(QKeyEvent* Event) {
  const QString text = Event->text();
  // Takes only a single printable UTF-16 unit. Control characters, such as the one Backspace
  // types, give 0 and leave the key code to speak; a character that needs two units gives 0 as
  // well.
  const char32_t typed = text.size() == 1 && text[0].isPrint() ? char32_t(text[0].unicode()) : 0;
  const TKeyCode key = KeyCodeOf(Event->key());
  bool handled = false;
  if (key != 0 || typed != 0) Guarded("key handling", [&] { handled = KeyDown(key, typed, KeysOf(*Event)); });
  if (!handled) QWidget::keyPressEvent(Event);
}

bool TQtHost::event(QEvent* Event) {
  if (Event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(Event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      const QPointF p = gesture->position();
      // Qt reports the change since the last event, so a value of 0.05 means a scale of 1.05 and
      // no running total is kept.
      const double scale = 1 + gesture->value();
      bool handled = false;
      Guarded("gesture handling",
              [&] { handled = MouseScroll(float(p.x()), float(p.y()), 0, 0, KeysOf(*gesture), scale); });
      if (handled) return true;
    }
  }
  return QWidget::event(Event);
}

void TQtHost::enterEvent(QEnterEvent* Event) {
  QWidget::enterEvent(Event);
  Guarded("mouse handling", [&] { PointerEnter(); });
}

void TQtHost::leaveEvent(QEvent* Event) {
  QWidget::leaveEvent(Event);
  Guarded("mouse handling", [&] { PointerLeave(); });
}

void TQtHost::SetCursor(TCursor ACursor) {
  if (ACursor == FCursor) return;
  FCursor = ACursor;
  // Unsetting lets the widget show its parent's cursor again, while setting an arrow would
  // override it.
  if (ACursor == crDefault)
    unsetCursor();
  else
    setCursor(QCursor(CursorShapeOf(ACursor)));
}

Qt::CursorShape TQtHost::CursorShapeOf(TCursor ACursor) noexcept {
  switch (ACursor) {
    case crNone:
      return Qt::BlankCursor;
    case crCross:
      return Qt::CrossCursor;
    case crIBeam:
      return Qt::IBeamCursor;
    case crSizeNESW:
      return Qt::SizeBDiagCursor;
    case crSizeNS:
      return Qt::SizeVerCursor;
    case crSizeNWSE:
      return Qt::SizeFDiagCursor;
    case crSizeWE:
      return Qt::SizeHorCursor;
    case crUpArrow:
      return Qt::UpArrowCursor;
    case crHourGlass:
      return Qt::WaitCursor;
    case crDrag:
      return Qt::ClosedHandCursor;
    // Qt has one shape for both, so the two cursors look the same here.
    case crNoDrop:
    case crNo:
      return Qt::ForbiddenCursor;
    case crHSplit:
      return Qt::SplitHCursor;
    case crVSplit:
      return Qt::SplitVCursor;
    case crMultiDrag:
      return Qt::DragCopyCursor;
    case crAppStart:
      return Qt::BusyCursor;
    case crHelp:
      return Qt::WhatsThisCursor;
    case crHandPoint:
      return Qt::PointingHandCursor;
    case crSizeAll:
      return Qt::SizeAllCursor;
    default:  // crDefault, crArrow and cursors without a shape of their own
      return Qt::ArrowCursor;
  }
}

TShiftState TQtHost::ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) noexcept {
  TShiftState s;
  if (Modifiers & Qt::ShiftModifier) s.Include(ssShift);
  if (Modifiers & Qt::AltModifier) s.Include(ssAlt);
  // On macOS Qt by default reports the Command key as ControlModifier, so ssCtrl stands for
  // Command there.
  if (Modifiers & Qt::ControlModifier) s.Include(ssCtrl);
  if (Buttons & Qt::LeftButton) s.Include(ssLeft);
  if (Buttons & Qt::MiddleButton) s.Include(ssMiddle);
  if (Buttons & Qt::RightButton) s.Include(ssRight);
  return s;
}

}  // namespace qv
