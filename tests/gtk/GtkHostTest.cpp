// The GTK host in this process on a virtual X display: frames, sizes, mouse and keys, cursors.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "WindowSupport.h"
#include "qv/ChartPanel.h"
#include "qv/gtk/GtkHost.h"

using namespace qv;
using namespace qvtest;

namespace {

// One display and one GTK for the whole program: GTK cannot survive its display going away, so the server
// lives until the program ends (and ends with it).
TVirtualDisplay* SharedDisplay(std::string& Why) {
  static TVirtualDisplay* display = nullptr;
  static std::string error;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (MissingWindowTools().empty()) {
      display = new TVirtualDisplay;
      if (!display->Ok()) {
        error = "no display server: " + display->Error();
      } else {
        ApplyEnvironment(WindowEnvironment(*display));
        if (!gtk_init_check()) error = "GTK cannot open " + display->Name();
      }
    } else {
      error = "missing Xvfb or xdotool";
    }
  }
  Why = error;
  return error.empty() ? display : nullptr;
}

// Runs GTK's main loop until Done answers true or TimeoutMs pass; answers Done().
template <class F>
bool IterateUntil(F&& Done, int TimeoutMs = 5000) {
  // The loop never blocks for an event, so the deadline is noticed even when nothing happens. The
  // clock is steady, so changes to the system time do not stretch or cut the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  while (!Done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, FALSE);
  return Done();
}

// Lets GTK handle what is pending for a while.
void IterateFor(int Ms) {
  // The condition is never true, so the whole time passes.
  IterateUntil([] { return false; }, Ms);
}

// Shows a panel in a real window on the shared display. Each test gets its own panel, host and
// window, while the display and GTK's initialisation outlast them all.
struct GtkHostFixture : testing::Test {
  TVirtualDisplay* X = nullptr;
  TComponent Form{nullptr};
  TQVCustomChartPanel* Panel = nullptr;
  std::unique_ptr<TGtkHost> Host;
  GtkWidget* Window = nullptr;

  void SetUp() override {
    std::string why;
    X = SharedDisplay(why);
    if (X == nullptr) {
      // Skips only when the tools are not installed and the run is not under CI. A server that
      // fails to start is a failure everywhere. The test relies on the reason starting with
      // "missing", as SharedDisplay words it.
      if (std::getenv("CI") != nullptr || why.rfind("missing", 0) != 0) FAIL() << why;
      GTEST_SKIP() << "GTK host test skipped: " << why << " (run scripts/install-deps.sh)";
    }
    Panel = new TQVCustomChartPanel(&Form);
    Host = std::make_unique<TGtkHost>(Panel);
    Window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(Window), 500, 320);
    gtk_window_set_child(GTK_WINDOW(Window), Host->Widget());
    gtk_window_present(GTK_WINDOW(Window));
    // Waits for the first frame, as presenting a window only asks for it to be shown.
    ASSERT_TRUE(IterateUntil([&] { return Host->FrameCount() > 0; })) << "the window never painted";
    // Lets late size and paint events pass, so that a test that counts frames starts from a quiet
    // window.
    IterateFor(200);
  }
  void TearDown() override {
    // TearDown also runs after a skipped or failed SetUp, when there may be no window. The window
    // goes first while the host is still alive, and the last iterations let GTK finish the
    // closing.
    if (Window != nullptr) gtk_window_destroy(GTK_WINDOW(Window));
    Host.reset();
    IterateFor(50);
  }

  // Runs a command (xdotool) on the display while GTK handles the events it causes.
  void RunWhileIterating(const std::vector<std::string>& Argv) {
    TChildProcess child(Argv, {"DISPLAY=" + X->Name()});
    // The command and GTK have to run at the same time, so the child is polled without waiting
    // while events are handled. The pause after it takes in events that arrive once the command
    // has ended.
    EXPECT_TRUE(IterateUntil([&] { return child.Wait(0) >= 0; }, 10000)) << Argv[1];
    IterateFor(150);
  }
  // Finds the window by its title, so the test must set that title and let GTK pass it to the
  // server first. Gives 0 when the search fails.
  unsigned long WindowId() const {
    bool failed = false;
    const std::string id = X->Run("xdotool search --onlyvisible --name '^qvchart-gtk-test$'", failed);
    return failed ? 0 : std::stoul(id);
  }
};

}  // namespace

TEST_F(GtkHostFixture, TheRootTakesTheWidgetsSizeAndManyRequestsPaintOnce) {
  EXPECT_EQ(Panel->GetWidth(), 500);
  EXPECT_EQ(Panel->GetHeight(), 320);
  EXPECT_FALSE(Host->IsDirty());
  const int32_t frames = Host->FrameCount();
  // Requests only mark the host dirty; the painting happens later in the main loop. Twenty-five
  // requests made without returning to the loop must therefore cost exactly one frame.
  for (int i = 0; i < 25; ++i) Panel->Invalidate();
  EXPECT_TRUE(Host->IsDirty());
  IterateFor(300);
  EXPECT_EQ(Host->FrameCount(), frames + 1);
  EXPECT_FALSE(Host->IsDirty());

  gtk_window_set_default_size(GTK_WINDOW(Window), 640, 400);
  bool failed = false;
  // The title has to reach the server before xdotool can search for it, hence the short wait.
  gtk_window_set_title(GTK_WINDOW(Window), "qvchart-gtk-test");
  IterateFor(100);
  X->Run("xdotool search --onlyvisible --name '^qvchart-gtk-test$' windowsize 640 400", failed);
  EXPECT_FALSE(failed);
  // The new size arrives as an event some time after the command, and the repaint later still, so
  // each is awaited separately.
  EXPECT_TRUE(IterateUntil([&] { return Panel->GetWidth() == 640 && Panel->GetHeight() == 400; }));
  EXPECT_TRUE(IterateUntil([&] { return Host->FrameCount() > frames + 1; }));
}

TEST_F(GtkHostFixture, ButtonsAndKeysBecomeTheShiftState) {
  gtk_window_set_title(GTK_WINDOW(Window), "qvchart-gtk-test");
  IterateFor(100);
  const unsigned long id = WindowId();
  ASSERT_NE(id, 0u);
  std::vector<TShiftState> downs;
  TMouseButton button = mbLeft;
  Panel->SetOnMouseDown([&](TObject*, TMouseButton B, TShiftState S, float, float) {
    downs.push_back(S);
    button = B;
  });
  struct Case {
    const char* Key;
    const char* Button;
    TMouseButton Expected;
    TShiftState Shift;
  };
  const Case cases[] = {
      {nullptr, "1", mbLeft, {ssLeft}},      {"shift", "1", mbLeft, {ssShift, ssLeft}},
      {"alt", "1", mbLeft, {ssAlt, ssLeft}}, {"ctrl", "1", mbLeft, {ssCtrl, ssLeft}},
      {nullptr, "3", mbRight, {ssRight}},    {nullptr, "2", mbMiddle, {ssMiddle}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Key ? c.Key : "no key") + ", button " + c.Button);
    downs.clear();
    std::vector<std::string> argv{"xdotool", "mousemove", "--window", std::to_string(id), "250", "160"};
    if (c.Key != nullptr) argv.insert(argv.end(), {"keydown", c.Key});
    argv.insert(argv.end(), {"mousedown", c.Button, "mouseup", c.Button});
    if (c.Key != nullptr) argv.insert(argv.end(), {"keyup", c.Key});
    RunWhileIterating(argv);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], c.Shift);
    EXPECT_EQ(button, c.Expected);
  }
  // The pointer over the widget made the host the cursor service; the panel's cursor reaches GTK.
  EXPECT_EQ(CursorService(), Host.get());
  Host->SetCursor(crHandPoint);
  ASSERT_NE(gtk_widget_get_cursor(Host->Widget()), nullptr);
  EXPECT_STREQ(gdk_cursor_get_name(gtk_widget_get_cursor(Host->Widget())), "pointer");
  Host->SetCursor(crDefault);
  EXPECT_EQ(gtk_widget_get_cursor(Host->Widget()), nullptr);
}

// These functions are static and need neither window nor display, so the test runs even where the
// fixture's tests are skipped.
TEST(TGtkHost, MapsModifiersAndCursors) {
  EXPECT_EQ(TGtkHost::ShiftStateOf(GDK_SHIFT_MASK | GDK_CONTROL_MASK), (TShiftState{ssShift, ssCtrl}));
  EXPECT_EQ(TGtkHost::ShiftStateOf(GDK_ALT_MASK | GDK_BUTTON1_MASK), (TShiftState{ssAlt, ssLeft}));
  EXPECT_EQ(TGtkHost::ShiftStateOf(GDK_BUTTON2_MASK | GDK_BUTTON3_MASK), (TShiftState{ssMiddle, ssRight}));
  // Super and Caps Lock have no counterpart in the shift state and are dropped.
  EXPECT_EQ(TGtkHost::ShiftStateOf(GDK_SUPER_MASK | GDK_LOCK_MASK), TShiftState{});
  EXPECT_EQ(TGtkHost::CursorName(crDefault), nullptr);
  EXPECT_STREQ(TGtkHost::CursorName(crHandPoint), "pointer");
  EXPECT_STREQ(TGtkHost::CursorName(crCross), "crosshair");
  EXPECT_STREQ(TGtkHost::CursorName(crArrow), "default");
  // An unknown number falls back to the ordinary arrow, unlike crDefault, which gives null.
  EXPECT_STREQ(TGtkHost::CursorName(TCursor(-99)), "default");
}

// The modern gestures through real X input: the wheel, the sideways wheel, keys and a double click reach the
// panel, and the drag threshold is GTK's.
TEST_F(GtkHostFixture, WheelKeysAndDoubleClicksReachTheModernGestures) {
  gtk_window_set_title(GTK_WINDOW(Window), "qvchart-gtk-test");
  int threshold = 0;
  g_object_get(gtk_settings_get_default(), "gtk-dnd-drag-threshold", &threshold, nullptr);
  EXPECT_EQ(DragThreshold(), float(threshold));
  Panel->SetInteraction(ciModern);
  for (TQVChartAxis* axis : {Panel->GetBottomAxis(), Panel->GetLeftAxis()}) {
    axis->SetOptions(axis->GetOptions() - aoAutoMinimum - aoAutoMaximum);
    axis->SetMaximum(100);
    axis->SetMinimum(0);
  }
  Panel->Invalidate();
  IterateFor(200);
  const unsigned long id = WindowId();
  ASSERT_NE(id, 0u);
  const TRectF plot = Panel->GetChartRect();
  const int x = int(plot.Left + (plot.Right - plot.Left) / 4), y = int((plot.Top + plot.Bottom) / 2);
  const std::string wid = std::to_string(id), sx = std::to_string(x), sy = std::to_string(y);
  TQVChartAxis* bottom = Panel->GetBottomAxis();
  // Click once (the widget takes the focus; a click zooms nothing), then one notch of the wheel.
  RunWhileIterating({"xdotool", "mousemove", "--window", wid, sx, sy, "click", "1"});
  EXPECT_FALSE(bottom->GetZooming());
  const double under = bottom->GestureValue(x);
  RunWhileIterating({"xdotool", "mousemove", "--window", wid, sx, sy, "click", "4"});
  ASSERT_TRUE(bottom->GetZooming());
  // About the value under the pointer (the repaint may move the plot's edge after that).
  EXPECT_NEAR(bottom->GetSizeZoomed(), 80, 1e-6);
  EXPECT_NEAR(bottom->GetZoomMinimum(), under * 0.2, 1e-6);
  // The sideways wheel pans to the right.
  const double low = bottom->GetZoomMinimum();
  RunWhileIterating({"xdotool", "mousemove", "--window", wid, sx, sy, "click", "7"});
  EXPECT_GT(bottom->GetZoomMinimum(), low);
  // Backspace goes back one zoom step; + zooms again; a double click unzooms.
  RunWhileIterating({"xdotool", "key", "--window", wid, "BackSpace"});
  EXPECT_FALSE(bottom->GetZooming());
  RunWhileIterating({"xdotool", "key", "--window", wid, "plus"});
  EXPECT_TRUE(bottom->GetZooming());
  RunWhileIterating({"xdotool", "mousemove", "--window", wid, sx, sy, "click", "--repeat", "2", "--delay", "60", "1"});
  EXPECT_FALSE(bottom->GetZooming());
}
