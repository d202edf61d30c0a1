/*
 * Puts a control tree into a GTK drawing area. Static callbacks take the host from their user
 * data, turn GDK events into the tree's buttons, keys and scroll deltas, and call the inherited
 * mouse, key and paint methods. Motion and enter store the pointer position that scrolls and
 * pinches reuse. Construction connects the callbacks before a root is set; destruction cuts them
 * before the root goes, because the widget may live on in its container. A count shared by the
 * hosts decides when posted tasks are woken through GTK's main loop.
 */
#include "qv/gtk/GtkHost.h"

#include <gtk/gtk.h>

#include <cmath>
#include <cstdio>
#include <exception>

#include "qv/ui/CairoCanvas.h"
#include "qv/ui/UiThread.h"

namespace qv {

namespace {

// A press, release, motion or scroll position in the widget's coordinates.
bool WidgetPoint(GtkWidget* Widget, GdkEvent* Event, double& X, double& Y) {
  // GDK gives the position relative to the surface, which may start outside the native widget
  // (window shadows). With ex = 30 and nx = 10 the point is at 20 in the native widget, and the
  // translation then takes off this widget's own offset inside it. X and Y may be used only when
  // the result is true.
  double ex = 0, ey = 0;
  if (!gdk_event_get_position(Event, &ex, &ey)) return false;
  GtkNative* native = gtk_widget_get_native(Widget);
  if (native == nullptr) return false;
  double nx = 0, ny = 0;
  gtk_native_get_surface_transform(native, &nx, &ny);
  return gtk_widget_translate_coordinates(GTK_WIDGET(native), Widget, ex - nx, ey - ny, &X, &Y);
}

// Button is left unset for extra buttons (back, forward), so callers must test the result before
// they read it.
bool ButtonOf(guint GdkButton, TMouseButton& Button) {
  switch (GdkButton) {
    case GDK_BUTTON_PRIMARY:
      Button = mbLeft;
      return true;
    case GDK_BUTTON_MIDDLE:
      Button = mbMiddle;
      return true;
    case GDK_BUTTON_SECONDARY:
      Button = mbRight;
      return true;
    default:
      return false;
  }
}

// The keys only: the host's router adds the buttons it has seen pressed.
TShiftState KeysOf(GdkModifierType State) {
  // ShiftStateOf also reports held buttons; the intersection drops them. Shift with the left
  // button held gives {ssShift, ssLeft} there and {ssShift} here.
  return TGtkHost::ShiftStateOf(State) * TShiftState{ssShift, ssAlt, ssCtrl};
}

// GDK's key as the control tree's key code; 0 for keys the tree knows only by what they type.
TKeyCode KeyCodeOf(guint KeyVal) {
  switch (KeyVal) {
    case GDK_KEY_BackSpace:
      return vkBack;
    case GDK_KEY_Tab:
      return vkTab;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      return vkReturn;
    case GDK_KEY_Escape:
      return vkEscape;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return vkLeft;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      return vkUp;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return vkRight;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      return vkDown;
    case GDK_KEY_Delete:
      return vkDelete;
    default: {
      // Letters are folded to upper case so that a key has one code with or without Shift: both c
      // and C give 'A' + 2 = 67. What was typed, with its case, travels separately as the key
      // character.
      const guint upper = gdk_keyval_to_upper(KeyVal);
      return upper >= GDK_KEY_A && upper <= GDK_KEY_Z ? static_cast<TKeyCode>('A' + (upper - GDK_KEY_A)) : 0;
    }
  }
}

// Name must be an integer setting, because g_object_get writes straight into value. Without a
// default display there are no settings and Fallback stands.
int SettingOf(const char* Name, int Fallback) {
  int value = Fallback;
  if (GtkSettings* settings = gtk_settings_get_default()) g_object_get(settings, Name, &value, nullptr);
  return value;
}

// An exception must not unwind through GTK's C frames: it is reported and the event is dropped.
template <class F>
void Guarded(const char* What, F&& Body) {
  try {
    Body();
  } catch (const std::exception& E) {
    std::fprintf(stderr, "qvchart-gtk: %s failed: %s\n", What, E.what());
  } catch (...) {
    std::fprintf(stderr, "qvchart-gtk: %s failed\n", What);
  }
}

}  // namespace

// The GTK callbacks; each gets the host as its user data.
struct TGtkHost::TSignals {
  static void Draw(GtkDrawingArea*, cairo_t* Context, int Width, int Height, gpointer Data) {
    auto* host = static_cast<TGtkHost*>(Data);
    Guarded("painting", [&] {
      TControl* root = host->Root();
      // The root is matched to the size GTK paints at before the canvas is made, so layout and
      // canvas agree even when no resize signal came first for this root.
      if (root != nullptr && (root->GetWidth() != float(Width) || root->GetHeight() != float(Height)))
        host->SetRootSize(float(Width), float(Height));
      TCairoCanvas canvas(Context, float(Width), float(Height), float(gtk_widget_get_scale_factor(host->FWidget)));
      host->PaintFrame(canvas);
    });
  }

  static void Resize(GtkDrawingArea*, int Width, int Height, gpointer Data) {
    auto* host = static_cast<TGtkHost*>(Data);
    Guarded("resizing", [&] { host->SetRootSize(float(Width), float(Height)); });
  }

  // Returns true to stop GTK from passing the event on, false to let other widgets have it. Motion
  // is not taken here but by the motion controller.
  static gboolean Event(GtkEventControllerLegacy*, GdkEvent* Event, gpointer Data) {
    auto* host = static_cast<TGtkHost*>(Data);
    const GdkEventType type = gdk_event_get_event_type(Event);
    if (type == GDK_TOUCHPAD_PINCH) return Pinch(host, Event);
    if (type != GDK_BUTTON_PRESS && type != GDK_BUTTON_RELEASE && type != GDK_SCROLL) return false;
    // Scroll events carry no position of their own on every backend: they happen where the pointer is.
    double x = host->FPointer.X, y = host->FPointer.Y;
    if (type != GDK_SCROLL && !WidgetPoint(host->FWidget, Event, x, y)) return false;
    const TShiftState keys = KeysOf(gdk_event_get_modifier_state(Event));
    bool handled = false;
    Guarded("mouse handling", [&] {
      if (type == GDK_SCROLL) {
        double deltaX = 0, deltaY = 0;
        switch (gdk_scroll_event_get_direction(Event)) {
          case GDK_SCROLL_UP:
            deltaY = 120;
            break;
          case GDK_SCROLL_DOWN:
            deltaY = -120;
            break;
          case GDK_SCROLL_LEFT:
            deltaX = -120;
            break;
          case GDK_SCROLL_RIGHT:
            deltaX = 120;
            break;
          case GDK_SCROLL_SMOOTH: {
            double dx = 0, dy = 0;
            // Smooth deltas count in notches with down positive, so the vertical one is negated to
            // agree with the fixed steps above: dy = 0.5 becomes -60, half a step of
            // GDK_SCROLL_DOWN.
            gdk_scroll_event_get_deltas(Event, &dx, &dy);
            deltaX = dx * 120;
            deltaY = -dy * 120;
            break;
          }
          default:
            break;
        }
        // The finite test comes before lround, whose result is unspecified for infinity or NaN. A
        // scroll without movement stays unhandled and goes on to the parents.
        if ((deltaX != 0 || deltaY != 0) && std::isfinite(deltaX) && std::isfinite(deltaY))
          handled =
              host->MouseScroll(float(x), float(y), int32_t(std::lround(deltaX)), int32_t(std::lround(deltaY)), keys);
        return;
      }
      TMouseButton button;
      if (!ButtonOf(gdk_button_event_get_button(Event), button)) return;
      if (type == GDK_BUTTON_PRESS) {
        // Focus is taken before the press is delivered, so that keys typed from then on reach this
        // widget. PressKind also records the press, so it must run exactly once for each one.
        gtk_widget_grab_focus(host->FWidget);
        host->MouseDown(float(x), float(y), button, keys + host->PressKind(Event, button, keys, x, y));
      } else {
        host->MouseUp(float(x), float(y), button, keys);
      }
      handled = true;
    });
    return handled;
  }

  // A touchpad pinch: each update zooms by its scale since the last one.
  static gboolean Pinch(TGtkHost* Host, GdkEvent* Event) {
    const GdkTouchpadGesturePhase phase = gdk_touchpad_event_get_gesture_phase(Event);
    // GDK reports the scale relative to the start of the gesture, so every pinch starts again from
    // 1.
    if (phase == GDK_TOUCHPAD_GESTURE_PHASE_BEGIN) Host->FPinchScale = 1;
    if (phase != GDK_TOUCHPAD_GESTURE_PHASE_UPDATE) return true;
    const double scale = gdk_touchpad_event_get_pinch_scale(Event);
    if (!(scale > 0) || !std::isfinite(scale) || !(Host->FPinchScale > 0)) return true;
    // The tree wants the change since the last update, so the total is divided by the previous
    // total: reports of 1.2 and then 1.5 give steps of 1.2 and 1.25, whose product is 1.5 again. A
    // scale rejected above leaves FPinchScale alone, and the next good one is measured from the
    // last good one.
    const double step = scale / Host->FPinchScale;
    Host->FPinchScale = scale;
    const TShiftState keys = KeysOf(gdk_event_get_modifier_state(Event));
    Guarded("gesture handling", [&] { Host->MouseScroll(Host->FPointer.X, Host->FPointer.Y, 0, 0, keys, step); });
    return true;
  }

  static gboolean Key(GtkEventControllerKey*, guint KeyVal, guint, GdkModifierType State, gpointer Data) {
    auto* host = static_cast<TGtkHost*>(Data);
    const gunichar typed = gdk_keyval_to_unicode(KeyVal);
    const TKeyCode key = KeyCodeOf(KeyVal);
    // Control characters and delete (0x7F) are not text; such keys count only by their key code. A
    // key with neither code nor character, such as Shift alone, is left to GTK.
    const char32_t keyChar = typed >= 0x20 && typed != 0x7F ? char32_t(typed) : 0;
    if (key == 0 && keyChar == 0) return false;
    bool handled = false;
    Guarded("key handling", [&] { handled = host->KeyDown(key, keyChar, KeysOf(State)); });
    return handled;
  }

  static void Motion(GtkEventControllerMotion* Controller, double X, double Y, gpointer Data) {
    auto* host = static_cast<TGtkHost*>(Data);
    const TShiftState keys = KeysOf(gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(Controller)));
    // Stored before the tree is called, so a later scroll or pinch has the right place even if
    // handling this move throws.
    host->FPointer = TPointF(float(X), float(Y));
    Guarded("mouse handling", [&] { host->MouseMove(float(X), float(Y), keys); });
  }

  static void Enter(GtkEventControllerMotion*, double X, double Y, gpointer Data) {
    auto* host = static_cast<TGtkHost*>(Data);
    host->FPointer = TPointF(float(X), float(Y));
    host->PointerEnter();
  }

  static void Leave(GtkEventControllerMotion*, gpointer Data) {
    auto* host = static_cast<TGtkHost*>(Data);
    Guarded("mouse handling", [&] { host->PointerLeave(); });
  }
};

namespace {

// While any GTK host exists, work posted to the user-interface thread is run from an idle source of the
// default main context (g_idle_add may be called from any thread).
int GtkHostCount = 0;
// The wake-up function that was set before the first GTK host; it is put back when the last one
// goes.
std::function<void()> FormerWakeUp;

// Removes its source after one run, since each wake-up adds a new one. The exception is caught
// here because the caller is GLib's C code.
gboolean RunPostedTasksOnce(gpointer) {
  try {
    RunPostedTasks();
  } catch (const std::exception& E) {
    std::fprintf(stderr, "qvchart-gtk: a posted task failed: %s\n", E.what());
  }
  return G_SOURCE_REMOVE;
}

void AddGtkWakeUp() {
  // Only the first host swaps the function. A second swap would store the GTK function itself as
  // the former one, and the original would be lost.
  if (GtkHostCount++ == 0) FormerWakeUp = SetUiWakeUp([] { g_idle_add(&RunPostedTasksOnce, nullptr); });
}

void RemoveGtkWakeUp() {
  if (--GtkHostCount == 0) SetUiWakeUp(std::move(FormerWakeUp));
}

}  // namespace

TGtkHost::TGtkHost() {
  AddGtkWakeUp();
  SetDragThreshold(float(SettingOf("gtk-dnd-drag-threshold", int(DefaultDragThreshold))));
  FWidget = gtk_drawing_area_new();
  // A new widget has a floating reference. Sinking it makes it the host's own, so the widget stays
  // valid when a container takes it and later drops it.
  g_object_ref_sink(FWidget);
  gtk_widget_set_focusable(FWidget, true);
  gtk_widget_set_hexpand(FWidget, true);
  gtk_widget_set_vexpand(FWidget, true);
  Connect();
}

// Delegating means the host counts as constructed once TGtkHost() returns: if SetRoot throws, the
// destructor still runs and undoes the connections and the wake-up.
TGtkHost::TGtkHost(TControl* ARoot) : TGtkHost() { SetRoot(ARoot); }

TGtkHost::TGtkHost(std::unique_ptr<TControl> ARoot) : TGtkHost() { SetRoot(std::move(ARoot)); }

TGtkHost::~TGtkHost() {
  // The callbacks hold a bare pointer to this host, so they are cut before anything else is taken
  // down; a container may keep the widget and go on drawing it.
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(FWidget), nullptr, nullptr, nullptr);
  g_signal_handlers_disconnect_by_data(FWidget, this);
  // Handlers on the controllers are not found by disconnecting from the widget, so each controller
  // is visited too. The list and every item taken from it come with a reference that must be given
  // back.
  GListModel* controllers = gtk_widget_observe_controllers(FWidget);
  for (guint i = 0, n = g_list_model_get_n_items(controllers); i < n; ++i) {
    GObject* controller = G_OBJECT(g_list_model_get_item(controllers, i));
    g_signal_handlers_disconnect_by_data(controller, this);
    g_object_unref(controller);
  }
  g_object_unref(controllers);
  // The root goes before the widget reference, while this host still exists as its repaint handler.
  SetRoot(static_cast<TControl*>(nullptr));
  g_object_unref(FWidget);
  // Comes last, so that work the root posts while it goes can still be woken through GTK.
  RemoveGtkWakeUp();
}

// The widget takes ownership of each controller added to it, so no pointer to them is kept. Every
// handler gets this as its data, which is what the destructor disconnects by.
void TGtkHost::Connect() {
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(FWidget), &TSignals::Draw, this, nullptr);
  g_signal_connect(FWidget, "resize", G_CALLBACK(&TSignals::Resize), this);

  GtkEventController* legacy = gtk_event_controller_legacy_new();
  g_signal_connect(legacy, "event", G_CALLBACK(&TSignals::Event), this);
  gtk_widget_add_controller(FWidget, legacy);

  GtkEventController* keys = gtk_event_controller_key_new();
  g_signal_connect(keys, "key-pressed", G_CALLBACK(&TSignals::Key), this);
  gtk_widget_add_controller(FWidget, keys);

  GtkEventController* motion = gtk_event_controller_motion_new();
  g_signal_connect(motion, "motion", G_CALLBACK(&TSignals::Motion), this);
  g_signal_connect(motion, "enter", G_CALLBACK(&TSignals::Enter), this);
  g_signal_connect(motion, "leave", G_CALLBACK(&TSignals::Leave), this);
  gtk_widget_add_controller(FWidget, motion);
}

void TGtkHost::ScheduleFrame() { gtk_widget_queue_draw(FWidget); }

TShiftState TGtkHost::PressKind(GdkEvent* Event, TMouseButton Button, TShiftState Keys, double X, double Y) {
  const uint32_t time = gdk_event_get_time(Event);
  const int distance = SettingOf("gtk-double-click-distance", 5);
  const bool near = std::fabs(X - FPressPoint.X) <= distance && std::fabs(Y - FPressPoint.Y) <= distance;
  // Unsigned subtraction keeps the interval right when the millisecond clock wraps past zero. With
  // a limit of 400, presses at 1000 and 1300 make a double click; a third at 1500 is single again
  // because FPressWasDouble is set, and a fourth may then be double.
  const bool isDouble = !FPressWasDouble && FPressButton == int32_t(Button) && FPressKeys == Keys && near &&
                        time - FPressTime <= uint32_t(SettingOf("gtk-double-click-time", 400));
  FPressTime = time;
  FPressPoint = TPointF(float(X), float(Y));
  FPressButton = int32_t(Button);
  FPressKeys = Keys;
  FPressWasDouble = isDouble;
  return isDouble ? TShiftState{ssDouble} : TShiftState{};
}

void TGtkHost::SetCursor(TCursor ACursor) {
  if (ACursor == FCursor) return;
  FCursor = ACursor;
  // A null name, as for crDefault, removes the widget's own cursor.
  gtk_widget_set_cursor_from_name(FWidget, CursorName(ACursor));
}

const char* TGtkHost::CursorName(TCursor ACursor) noexcept {
  switch (ACursor) {
    case crDefault:
      return nullptr;
    case crNone:
      return "none";
    case crCross:
      return "crosshair";
    case crIBeam:
      return "text";
    case crSizeNESW:
      return "nesw-resize";
    case crSizeNS:
      return "ns-resize";
    case crSizeNWSE:
      return "nwse-resize";
    case crSizeWE:
      return "ew-resize";
    case crHourGlass:
      return "wait";
    case crDrag:
      return "grabbing";
    case crNoDrop:
      return "no-drop";
    case crHSplit:
      return "col-resize";
    case crVSplit:
      return "row-resize";
    case crMultiDrag:
      return "copy";
    case crNo:
      return "not-allowed";
    case crAppStart:
      return "progress";
    case crHelp:
      return "help";
    case crHandPoint:
      return "pointer";
    case crSizeAll:
      return "move";
    default:  // crArrow, crUpArrow and cursors without a name of their own
      return "default";
  }
}

TShiftState TGtkHost::ShiftStateOf(unsigned GdkModifiers) noexcept {
  TShiftState s;
  if (GdkModifiers & GDK_SHIFT_MASK) s.Include(ssShift);
  if (GdkModifiers & GDK_ALT_MASK) s.Include(ssAlt);
  if (GdkModifiers & GDK_CONTROL_MASK) s.Include(ssCtrl);
  // GDK numbers the middle button 2 and the right button 3.
  if (GdkModifiers & GDK_BUTTON1_MASK) s.Include(ssLeft);
  if (GdkModifiers & GDK_BUTTON2_MASK) s.Include(ssMiddle);
  if (GdkModifiers & GDK_BUTTON3_MASK) s.Include(ssRight);
  return s;
}

}  // namespace qv
