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
  double ex = 0, ey = 0;
  if (!gdk_event_get_position(Event, &ex, &ey)) return false;
  GtkNative* native = gtk_widget_get_native(Widget);
  if (native == nullptr) return false;
  double nx = 0, ny = 0;
  gtk_native_get_surface_transform(native, &nx, &ny);
  return gtk_widget_translate_coordinates(GTK_WIDGET(native), Widget, ex - nx, ey - ny, &X, &Y);
}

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
  return TGtkHost::ShiftStateOf(State) * TShiftState{ssShift, ssAlt, ssCtrl};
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

  static gboolean Event(GtkEventControllerLegacy*, GdkEvent* Event, gpointer Data) {
    auto* host = static_cast<TGtkHost*>(Data);
    const GdkEventType type = gdk_event_get_event_type(Event);
    if (type != GDK_BUTTON_PRESS && type != GDK_BUTTON_RELEASE && type != GDK_SCROLL) return false;
    // Scroll events carry no position of their own on every backend: they happen where the pointer is.
    double x = host->FPointer.X, y = host->FPointer.Y;
    if (type != GDK_SCROLL && !WidgetPoint(host->FWidget, Event, x, y)) return false;
    const TShiftState keys = KeysOf(gdk_event_get_modifier_state(Event));
    bool handled = false;
    Guarded("mouse handling", [&] {
      if (type == GDK_SCROLL) {
        double delta = 0;
        switch (gdk_scroll_event_get_direction(Event)) {
          case GDK_SCROLL_UP:
            delta = 120;
            break;
          case GDK_SCROLL_DOWN:
            delta = -120;
            break;
          case GDK_SCROLL_SMOOTH: {
            double dx = 0, dy = 0;
            gdk_scroll_event_get_deltas(Event, &dx, &dy);
            delta = -dy * 120;
            break;
          }
          default:
            break;
        }
        if (delta != 0 && std::isfinite(delta))
          handled = host->MouseWheel(float(x), float(y), int32_t(std::lround(delta)), keys);
        return;
      }
      TMouseButton button;
      if (!ButtonOf(gdk_button_event_get_button(Event), button)) return;
      if (type == GDK_BUTTON_PRESS) {
        gtk_widget_grab_focus(host->FWidget);
        host->MouseDown(float(x), float(y), button, keys);
      } else {
        host->MouseUp(float(x), float(y), button, keys);
      }
      handled = true;
    });
    return handled;
  }

  static void Motion(GtkEventControllerMotion* Controller, double X, double Y, gpointer Data) {
    auto* host = static_cast<TGtkHost*>(Data);
    const TShiftState keys = KeysOf(gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(Controller)));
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
std::function<void()> FormerWakeUp;

gboolean RunPostedTasksOnce(gpointer) {
  try {
    RunPostedTasks();
  } catch (const std::exception& E) {
    std::fprintf(stderr, "qvchart-gtk: a posted task failed: %s\n", E.what());
  }
  return G_SOURCE_REMOVE;
}

void AddGtkWakeUp() {
  if (GtkHostCount++ == 0) FormerWakeUp = SetUiWakeUp([] { g_idle_add(&RunPostedTasksOnce, nullptr); });
}

void RemoveGtkWakeUp() {
  if (--GtkHostCount == 0) SetUiWakeUp(std::move(FormerWakeUp));
}

}  // namespace

TGtkHost::TGtkHost() {
  AddGtkWakeUp();
  FWidget = gtk_drawing_area_new();
  g_object_ref_sink(FWidget);
  gtk_widget_set_focusable(FWidget, true);
  gtk_widget_set_hexpand(FWidget, true);
  gtk_widget_set_vexpand(FWidget, true);
  Connect();
}

TGtkHost::TGtkHost(TControl* ARoot) : TGtkHost() { SetRoot(ARoot); }

TGtkHost::TGtkHost(std::unique_ptr<TControl> ARoot) : TGtkHost() { SetRoot(std::move(ARoot)); }

TGtkHost::~TGtkHost() {
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(FWidget), nullptr, nullptr, nullptr);
  g_signal_handlers_disconnect_by_data(FWidget, this);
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
  RemoveGtkWakeUp();
}

void TGtkHost::Connect() {
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(FWidget), &TSignals::Draw, this, nullptr);
  g_signal_connect(FWidget, "resize", G_CALLBACK(&TSignals::Resize), this);

  GtkEventController* legacy = gtk_event_controller_legacy_new();
  g_signal_connect(legacy, "event", G_CALLBACK(&TSignals::Event), this);
  gtk_widget_add_controller(FWidget, legacy);

  GtkEventController* motion = gtk_event_controller_motion_new();
  g_signal_connect(motion, "motion", G_CALLBACK(&TSignals::Motion), this);
  g_signal_connect(motion, "enter", G_CALLBACK(&TSignals::Enter), this);
  g_signal_connect(motion, "leave", G_CALLBACK(&TSignals::Leave), this);
  gtk_widget_add_controller(FWidget, motion);
}

void TGtkHost::ScheduleFrame() { gtk_widget_queue_draw(FWidget); }

void TGtkHost::SetCursor(TCursor ACursor) {
  if (ACursor == FCursor) return;
  FCursor = ACursor;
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
  if (GdkModifiers & GDK_BUTTON1_MASK) s.Include(ssLeft);
  if (GdkModifiers & GDK_BUTTON2_MASK) s.Include(ssMiddle);
  if (GdkModifiers & GDK_BUTTON3_MASK) s.Include(ssRight);
  return s;
}

}  // namespace qv
