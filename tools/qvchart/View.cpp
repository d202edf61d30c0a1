// qvchart view: a form's panel in a GTK 4 window, with all its mouse interaction.
//
// The window opens at the panel's size and the panel follows the window's size. A form with other top-level
// controls beside its panel (a legend list box, a legend box) shows all of them where the form places them
// (FormView.h): the window opens at the size that holds them, the panel takes up any change of size, and the
// controls beside it move and grow with its edges. The mouse wheel zooms both axes about the pointer (a
// quarter per notch; a panel with the modern gestures does this itself), and Ctrl+S saves the view as PNG
// beside the form ("saved PATH" on standard output). With --trace, standard output gets one line per event, each
// flushed at once so that a script can follow it while the window is open:
//   zoom|unzoom|pan|wheel x=[MIN, MAX] y=[MIN, MAX]   the bottom and left axes' zoom windows afterwards
//   select SERIES INDEX selected|unselected           a value's selection changed
//   visible SERIES shown|hidden                       a series was shown or hidden (from a legend list box)
//   resize WIDTHxHEIGHT                               the panel took a new size
//   saved PATH                                        Ctrl+S wrote the view (printed with or without --trace)
// Closing the window ends the program with status 0.

#include <gtk/gtk.h>

#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Commands.h"
#include "FormView.h"
#include "qv/QVChart.h"
#include "qv/gtk/GtkHost.h"

namespace qvchart {

namespace {

std::string Window(const qv::TQVChartAxis& Axis) {
  char text[96];
  std::snprintf(text, sizeof text, "[%.6g, %.6g]", Axis.GetZoomMinimum(), Axis.GetZoomMaximum());
  return text;
}

void TraceLine(const std::string& Line) {
  std::fputs(Line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void TraceWindows(const char* What, const qv::TQVCustomChartPanel& Panel) {
  TraceLine(std::string(What) + " x=" + Window(*Panel.GetBottomAxis()) + " y=" + Window(*Panel.GetLeftAxis()));
}

// The picture Ctrl+S writes: FORM-view.png beside the form, or FORM-view-N.png when that exists.
std::string ViewPicturePath(const std::string& Form) {
  const std::filesystem::path form(Form);
  const std::filesystem::path stem = form.parent_path() / form.stem();
  for (int n = 1;; ++n) {
    const std::string path = stem.string() + (n == 1 ? "-view" : "-view-" + std::to_string(n)) + ".png";
    if (!std::filesystem::exists(path)) return path;
  }
}

// Every frame of the window is a full-size image (1600 x 1000 pixels are 6.4 MB) that the host paints and GTK
// copies out. The C library gives such a frame's freed buffers back to the kernel after each frame, so that
// the next frame faults in and zeroes fresh pages: about 3 to 5 ms of processor time per frame, measured under
// Xvfb. The viewer keeps freed memory for reuse instead.
void KeepFrameMemory() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
#endif
}

std::string NameOf(const qv::TComponent& Component) {
  return Component.GetName().empty() ? Component.ClassName() : Component.GetName();
}

// Traces the panel's series being shown and hidden.
class TVisibilityTrace : public qv::IChartPanelListener {
 public:
  void PanelChange() override {}
  void ChartAdded(qv::TQVCustomChart*) override {}
  void ChartDeleted(qv::TQVCustomChart*) override {}
  void ChartChanged(qv::TQVCustomChart*) override {}
  void ValueChanged(qv::TQVCustomChart*, qv::TQVChartValue*) override {}
  void SelectionChanged(qv::TObject*) override {}
  void VisibleChanged(qv::TObject* Sender) override {
    if (Sender == nullptr || !Sender->Is<qv::TQVCustomChart>()) return;
    const auto* chart = static_cast<const qv::TQVCustomChart*>(Sender);
    TraceLine("visible " + NameOf(*chart) + (chart->GetVisible() ? " shown" : " hidden"));
  }
};

}  // namespace

int View(const Options& O) {
  // Bad input is reported before the display is looked for.
  std::unique_ptr<qv::TForm> form = LoadForm(O);
  qv::TQVCustomChartPanel* panel = nullptr;
  std::unique_ptr<TFormView> formView;
  if (TopLevelControls(*form).size() > 1)
    formView = ViewForm(*form, O, panel);
  else
    panel = FindPanel(*form, O);
  qv::TControl* root = formView != nullptr ? static_cast<qv::TControl*>(formView.get()) : panel;
  KeepFrameMemory();
  // The panel paints with cairo: GTK composes with cairo too and never loads GL, so that the viewer looks and
  // behaves alike whatever GL drivers the machine has (GSK_RENDERER or GDK_DEBUG set by the user still rule).
  g_setenv("GSK_RENDERER", "cairo", FALSE);
  g_setenv("GDK_DEBUG", "gl-disable", FALSE);
  if (!gtk_init_check()) throw qv::Exception("cannot open a window: no display (set DISPLAY or WAYLAND_DISPLAY)");
  const int width = static_cast<int>(std::ceil(root->GetWidth()));
  const int height = static_cast<int>(std::ceil(root->GetHeight()));

  qv::TPointF pointer{panel->GetWidth() / 2, panel->GetHeight() / 2};
  panel->SetOnMouseMove([&pointer](qv::TObject*, qv::TShiftState, float X, float Y) { pointer = {X, Y}; });
  // A panel with the modern gestures handles the wheel itself; for the standard ones the wheel zooms both
  // axes about the pointer.
  panel->SetOnMouseWheel([&](qv::TObject*, qv::TShiftState, int32_t WheelDelta, bool& Handled) {
    const double factor = std::pow(1.25, WheelDelta / 120.0);
    panel->GetBottomAxis()->ZoomAboutPixel(pointer.X, factor);
    panel->GetLeftAxis()->ZoomAboutPixel(pointer.Y, factor);
    Handled = true;
    if (O.Trace) TraceWindows("wheel", *panel);
  });
  panel->SetOnKeyDown([&](qv::TObject*, qv::TKeyCode& Key, char32_t& KeyChar, qv::TShiftState Shift) {
    if (Key != 'S' || (Shift * qv::TShiftState{qv::ssShift, qv::ssAlt, qv::ssCtrl}) != qv::TShiftState{qv::ssCtrl})
      return;
    const std::string path = ViewPicturePath(O.Form);
    qv::SaveChartToFile(*panel, path, panel->GetWidth(), panel->GetHeight());
    TraceLine("saved " + path);
    Key = 0;
    KeyChar = 0;
  });
  if (O.Trace) {
    panel->SetOnZoom([panel](qv::TObject*) { TraceWindows("zoom", *panel); });
    panel->SetOnUnzoom([panel](qv::TObject*) { TraceWindows("unzoom", *panel); });
    panel->SetOnPan([panel](qv::TObject*) { TraceWindows("pan", *panel); });
    panel->SetOnChartValueSelectionChange([](qv::TObject*, qv::TQVCustomChart* Chart, qv::TQVChartValue* Value) {
      TraceLine("select " + NameOf(*Chart) + " " + std::to_string(Value->GetIndex()) + " " +
                (Value->GetSelected() ? "selected" : "unselected"));
    });
    panel->SetOnResize([panel](qv::TObject*) {
      TraceLine("resize " + std::to_string(std::lround(panel->GetWidth())) + "x" +
                std::to_string(std::lround(panel->GetHeight())));
    });
  }

  TVisibilityTrace visibility;
  if (O.Trace) panel->GetListeners()->Add(&visibility);

  bool open = true;
  {
    qv::TGtkHost host(root);
    GtkWidget* window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window), ("qvchart - " + O.Form).c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    gtk_window_set_child(GTK_WINDOW(window), host.Widget());
    g_signal_connect(window, "destroy",
                     G_CALLBACK(+[](GtkWidget*, gpointer Open) { *static_cast<bool*>(Open) = false; }), &open);
    gtk_window_present(GTK_WINDOW(window));
    while (open) g_main_context_iteration(nullptr, TRUE);
  }
  // The events refer to this function's locals.
  panel->SetOnMouseMove(nullptr);
  panel->SetOnMouseWheel(nullptr);
  panel->SetOnKeyDown(nullptr);
  panel->GetListeners()->Remove(&visibility);
  return 0;
}

}  // namespace qvchart
