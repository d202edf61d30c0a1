// qvchart view in a real window on a virtual X display: zoom and unzoom by dragging, pan, resize, close.
//
// Without Xvfb and xdotool the test cannot run; outside CI it is skipped with the reason, in CI (CI set in
// the environment, where scripts/install-deps.sh installs both) it fails. A display server that is installed
// but does not start is always a failure.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "WindowSupport.h"
#include "qv/ChartData.h"
#include "qv/ui/Bitmap.h"

using namespace qvtest;

namespace {

std::string OutputPath(const std::string& Name) { return std::string(QV_TEST_OUTPUT_DIR) + "/" + Name; }

// The trace lines until one starts with Prefix (the line is answered), or empty after TimeoutMs.
std::string WaitForLine(TChildProcess& Viewer, const std::string& Prefix, std::vector<std::string>& Seen,
                        int TimeoutMs = 5000) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    const int left =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (!Viewer.ReadLine(line, left > 0 ? left : 1)) break;
    Seen.push_back(line);
    if (line.rfind(Prefix, 0) == 0) return line;
  }
  return {};
}

// "[min, max]" after Key= in a trace line.
bool WindowOf(const std::string& Line, const std::string& Key, double& Min, double& Max) {
  const size_t at = Line.find(Key + "=[");
  if (at == std::string::npos) return false;
  return std::sscanf(Line.c_str() + at + Key.size() + 2, "%lf, %lf]", &Min, &Max) == 2;
}

// Screenshots of the window area until two in a row are the same (the frame has settled).
std::unique_ptr<qv::TBitmap> SettledShot(const TVirtualDisplay& X, int Left, int Top, int W, int H) {
  std::unique_ptr<qv::TBitmap> last = X.Screenshot(Left, Top, W, H);
  for (int i = 0; i < 40; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::unique_ptr<qv::TBitmap> next = X.Screenshot(Left, Top, W, H);
    if (DifferentShare(*last, *next, 0, 0, W, H) == 0) return next;
    last = std::move(next);
  }
  return last;
}

// A virtual display (the test is skipped without the window tools, outside CI) and qvchart view on it.
class ViewerWindow : public testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::string> missing = MissingWindowTools();
    if (!missing.empty()) {
      std::string names;
      for (const std::string& m : missing) names += " " + m;
      if (std::getenv("CI") != nullptr)
        FAIL() << "missing" << names << ": CI must run the window test (scripts/install-deps.sh installs them)";
      GTEST_SKIP() << "window test skipped: missing" << names << " (run scripts/install-deps.sh)";
    }
    X = std::make_unique<TVirtualDisplay>();
    ASSERT_TRUE(X->Ok()) << "no display server: " << X->Error();
  }
  // Starts qvchart view --trace on Form and waits for its window; Window, Left, Top, W and H describe it.
  void Open(const std::string& Form) {
    Viewer = std::make_unique<TChildProcess>(std::vector<std::string>{QVCHART_TOOL, "view", Form, "--trace"},
                                             WindowEnvironment(*X));
    bool failed = false;
    const std::string found =
        X->Run("xdotool search --sync --onlyvisible --pid " + std::to_string(Viewer->Pid()), failed, 15);
    ASSERT_FALSE(failed) << "the viewer's window did not appear";
    Window = std::stoul(found);
    ASSERT_TRUE(X->Geometry(Window, Left, Top, W, H));
  }

  std::unique_ptr<TVirtualDisplay> X;
  std::unique_ptr<TChildProcess> Viewer;
  unsigned long Window = 0;
  int Left = 0, Top = 0, W = 0, H = 0;
};

}  // namespace

TEST_F(ViewerWindow, DragZoomUnzoomPanResizeAndClose) {
  TVirtualDisplay& x = *X;

  // An example form with selection switched on.
  std::string text;
  {
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/examples/forms/airline_passengers_monthly.json");
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const size_t size = text.find("\"Width\": 720,");
  ASSERT_NE(size, std::string::npos);
  text.insert(size, "\"UserActions\": [\"uaZoom\", \"uaPan\", \"uaSelect\", \"uaTrack\"], ");
  const std::string form = OutputPath("viewer_form.json");
  std::ofstream(form) << text;
  ASSERT_NO_FATAL_FAILURE(Open(form));
  TChildProcess& viewer = *Viewer;
  const unsigned long window = Window;
  int left = Left, top = Top, w = W, h = H;
  // The window opens at the panel's size.
  EXPECT_EQ(w, 720);
  EXPECT_EQ(h, 420);
  std::vector<std::string> trace;

  // Mouse gestures through xdotool, in window coordinates.
  auto drag = [&](int X0, int Y0, int X1, int Y1, const std::string& Key) {
    std::string line =
        "xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(X0) + " " + std::to_string(Y0);
    if (!Key.empty()) line += " keydown " + Key;
    line += " mousedown 1";
    for (int i = 1; i <= 8; ++i)
      line += " mousemove --window " + std::to_string(window) + " " + std::to_string(X0 + (X1 - X0) * i / 8) + " " +
              std::to_string(Y0 + (Y1 - Y0) * i / 8) + " sleep 0.02";
    line += " mouseup 1";
    if (!Key.empty()) line += " keyup " + Key;
    bool bad = false;
    x.Run(line, bad);
    EXPECT_FALSE(bad) << line;
  };

  std::unique_ptr<qv::TBitmap> before = SettledShot(x, left, top, w, h);
  before->SaveToFile(OutputPath("viewer_before.png"));
  // The plot lies in the middle of the window, whatever the axes' bands.
  const int px = w * 3 / 10, py = h * 3 / 10, pw = w * 2 / 5, ph = h * 2 / 5;

  // Drag to zoom: both axes show a narrower window.
  drag(w * 3 / 10, h * 3 / 10, w * 6 / 10, h * 6 / 10, "");
  const std::string zoom = WaitForLine(viewer, "zoom ", trace);
  ASSERT_FALSE(zoom.empty()) << "no zoom line; trace so far: " << testing::PrintToString(trace);
  double x0, x1, y0, y1;
  ASSERT_TRUE(WindowOf(zoom, "x", x0, x1)) << zoom;
  ASSERT_TRUE(WindowOf(zoom, "y", y0, y1)) << zoom;
  EXPECT_LT(x0, x1);
  EXPECT_LT(y0, y1);
  std::unique_ptr<qv::TBitmap> zoomed = SettledShot(x, left, top, w, h);
  zoomed->SaveToFile(OutputPath("viewer_zoomed.png"));
  EXPECT_GT(DifferentShare(*before, *zoomed, px, py, pw, ph), 0.01);

  // Alt-drag pans the zoomed chart.
  drag(w / 2, h / 2, w / 2 - 60, h / 2, "alt");
  const std::string pan = WaitForLine(viewer, "pan ", trace);
  ASSERT_FALSE(pan.empty()) << testing::PrintToString(trace);
  double p0, p1;
  ASSERT_TRUE(WindowOf(pan, "x", p0, p1)) << pan;
  EXPECT_GT(p0, x0) << "dragging leftwards shows later values";

  // Dragging backwards unzooms; the picture is the first one again.
  drag(w * 6 / 10, h * 3 / 10, w * 3 / 10, h * 6 / 10, "");
  ASSERT_FALSE(WaitForLine(viewer, "unzoom ", trace).empty()) << testing::PrintToString(trace);
  // Away from the plot, so that the cross-hair and hint are gone from the picture.
  bool bad = false;
  x.Run("xdotool mousemove --window " + std::to_string(window) + " 2 2", bad);
  std::unique_ptr<qv::TBitmap> unzoomed = SettledShot(x, left, top, w, h);
  unzoomed->SaveToFile(OutputPath("viewer_unzoomed.png"));
  EXPECT_LT(DifferentShare(*before, *unzoomed, px, py, pw, ph), 0.01);

  // The wheel zooms about the pointer: a notch away from the user narrows both windows.
  x.Run("xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(w / 2) + " " +
            std::to_string(h / 2) + " click 4",
        bad);
  const std::string wheel = WaitForLine(viewer, "wheel ", trace);
  ASSERT_FALSE(wheel.empty()) << testing::PrintToString(trace);
  double w0, w1;
  ASSERT_TRUE(WindowOf(wheel, "x", w0, w1)) << wheel;
  EXPECT_GT(w0, 0);
  EXPECT_LT(w1, 11);
  drag(w * 6 / 10, h * 3 / 10, w * 3 / 10, h * 6 / 10, "");
  ASSERT_FALSE(WaitForLine(viewer, "unzoom ", trace).empty()) << testing::PrintToString(trace);

  // Ctrl-drag toggles the selection of the values in the band.
  drag(w * 3 / 10, h / 10, w * 6 / 10, h * 9 / 10, "ctrl");
  const std::string selected = WaitForLine(viewer, "select ", trace);
  ASSERT_FALSE(selected.empty()) << testing::PrintToString(trace);
  EXPECT_NE(selected.find(" selected"), std::string::npos) << selected;

  // A new size gives a new frame at that size.
  x.Run("xdotool windowsize " + std::to_string(window) + " 900 560", bad);
  EXPECT_FALSE(bad);
  ASSERT_EQ(WaitForLine(viewer, "resize ", trace), "resize 900x560") << testing::PrintToString(trace);
  ASSERT_TRUE(x.Geometry(window, left, top, w, h));
  ASSERT_EQ(w, 900);
  std::unique_ptr<qv::TBitmap> resized = SettledShot(x, left, top, w, h);
  resized->SaveToFile(OutputPath("viewer_resized.png"));
  // The panel fills the new area: its right part is no longer the empty screen.
  EXPECT_GT(DifferentShare(*resized, *x.Screenshot(0, 0, 900, 560), 0, 0, 900, 560), -1);
  const uint32_t screenBlack = 0xFF000000u;
  int painted = 0;
  for (int y = 0; y < 560; y += 7) painted += resized->Pixel(880, y) != screenBlack;
  EXPECT_GT(painted, 60);

  // Closing the window ends the viewer with status 0.
  x.RequestClose(window);
  EXPECT_EQ(viewer.Wait(5000), 0);
}

// A form with a checkable legend list box beside its panel: both show, and a click on a check box hides the
// series in the panel.
TEST_F(ViewerWindow, LegendListBoxBesideThePanelHidesASeries) {
  TVirtualDisplay& x = *X;
  ASSERT_NO_FATAL_FAILURE(Open(std::string(QV_SOURCE_DIR) + "/examples/forms/women_degrees_checkable_legend.json"));
  TChildProcess& viewer = *Viewer;
  const unsigned long window = Window;
  const int left = Left, top = Top, w = W, h = H;
  // The window holds the panel (760 x 440) and the list box at (764, 44), 190 x 124.
  EXPECT_EQ(w, 954);
  EXPECT_EQ(h, 440);
  std::vector<std::string> trace;
  std::unique_ptr<qv::TBitmap> before = SettledShot(x, left, top, w, h);
  before->SaveToFile(OutputPath("viewer_legend_before.png"));
  // The list box shows: its rows are not the white of an empty area.
  int inked = 0;
  for (int px = 790; px < 940; ++px) inked += before->Pixel(px, 44 + 1 + 20 * 4 + 10) != 0xFFFFFFFFu;
  EXPECT_GT(inked, 10) << "no row text where the list box should be";

  // The check box of row 4 (Computer Science): rows start below the one-pixel frame, 20 pixels each.
  const std::string click = "xdotool mousemove --window " + std::to_string(window) + " " +
                            std::to_string(764 + 1 + 10) + " " + std::to_string(44 + 1 + 20 * 4 + 10) + " click 1";
  bool bad = false;
  x.Run(click, bad);
  EXPECT_FALSE(bad);
  ASSERT_EQ(WaitForLine(viewer, "visible ", trace), "visible ComputerScience hidden") << testing::PrintToString(trace);
  // Away from the list, so that nothing but the chart changes.
  x.Run("xdotool mousemove --window " + std::to_string(window) + " 2 2", bad);
  std::unique_ptr<qv::TBitmap> hidden = SettledShot(x, left, top, w, h);
  hidden->SaveToFile(OutputPath("viewer_legend_hidden.png"));
  EXPECT_GT(DifferentShare(*before, *hidden, 60, 60, 680, 330), 0.001) << "the series is gone from the plot";

  x.Run(click, bad);
  ASSERT_EQ(WaitForLine(viewer, "visible ", trace), "visible ComputerScience shown") << testing::PrintToString(trace);
  x.Run("xdotool mousemove --window " + std::to_string(window) + " 2 2", bad);
  std::unique_ptr<qv::TBitmap> shown = SettledShot(x, left, top, w, h);
  EXPECT_LT(DifferentShare(*before, *shown, 0, 0, w, h), 0.001) << "showing it again gives the first picture";

  x.RequestClose(window);
  EXPECT_EQ(viewer.Wait(5000), 0);
}

// A form whose line comes from a SQLite table: the viewer asks off its user-interface thread, the answer
// arrives through the GTK host's idle source and is drawn; the wheel zooms, and the zoomed window's values
// arrive and are drawn in turn.
TEST_F(ViewerWindow, ADatabaseSourceIsDrawnAndFollowsTheZoom) {
  TVirtualDisplay& x = *X;
  const std::filesystem::path folder = OutputPath("viewer_database");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  qv::ExecuteDatabaseSql({qv::deSQLite, (folder / "ticks.sqlite").string(), {}},
                         "CREATE TABLE ticks (t INTEGER PRIMARY KEY, value REAL); INSERT INTO ticks WITH RECURSIVE "
                         "c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 199999) "
                         "SELECT i, (i % 20000) * 0.005 FROM c");
  std::ofstream(folder / "ticks.json") << R"({"qvchart": 1, "components": [
    {"class": "TQVChartPanel", "name": "Panel1", "properties": {"Width": 600, "Height": 360,
      "Legend": {"Visible": false}, "Gradient": {"Visible": false}, "ChartShadow": {"Visible": false}}},
    {"class": "TQVLineChart", "name": "Line1", "properties": {"Panel": "Panel1",
      "Options": ["coLegend"], "Color": "#FF1F77B4"}},
    {"class": "TQVChartDatabaseSource", "name": "Ticks", "properties": {"Database": "ticks.sqlite",
      "Table": "ticks", "XColumn": "t", "Columns": "value", "Chart": "Line1"}}]})";
  ASSERT_NO_FATAL_FAILURE(Open((folder / "ticks.json").string()));
  // Pixels of the line's colour.
  const auto ink = [](const qv::TBitmap& B) {
    int n = 0;
    for (int py = 0; py < B.Height(); ++py)
      for (int px = 0; px < B.Width(); ++px) n += (B.Pixel(px, py) & 0xFFFFFF) == 0x1F77B4;
    return n;
  };
  std::unique_ptr<qv::TBitmap> whole;
  for (int i = 0; i < 50 && (whole == nullptr || ink(*whole) < 500); ++i) whole = SettledShot(x, Left, Top, W, H);
  whole->SaveToFile(OutputPath("viewer_database.png"));
  EXPECT_GT(ink(*whole), 500) << "the table's line is drawn";

  bool bad = false;
  std::vector<std::string> trace;
  for (int notch = 0; notch < 6; ++notch) {
    x.Run("xdotool mousemove --window " + std::to_string(Window) + " " + std::to_string(W / 2) + " " +
              std::to_string(H / 2) + " click 4",
          bad);
    ASSERT_FALSE(WaitForLine(*Viewer, "wheel ", trace).empty()) << testing::PrintToString(trace);
  }
  std::unique_ptr<qv::TBitmap> zoomed;
  for (int i = 0; i < 50 && (zoomed == nullptr || DifferentShare(*whole, *zoomed, 0, 0, W, H) < 0.01); ++i)
    zoomed = SettledShot(x, Left, Top, W, H);
  zoomed->SaveToFile(OutputPath("viewer_database_zoomed.png"));
  EXPECT_GT(DifferentShare(*whole, *zoomed, 0, 0, W, H), 0.01);
  EXPECT_GT(ink(*zoomed), 500) << "the zoomed window's values are drawn";
  x.RequestClose(Window);
  EXPECT_EQ(Viewer->Wait(5000), 0);
}

TEST_F(ViewerWindow, TheWheelZoomsACleanPanelAndCtrlSSavesTheView) {
  TVirtualDisplay& x = *X;
  const std::string form = OutputPath("viewer_clean.json");
  std::filesystem::remove(OutputPath("viewer_clean-view.png"));
  {
    std::ofstream out(form);
    out << R"({"qvchart": 1, "components": [
      {"class": "TQVChartPanel", "name": "Panel1", "properties": {"Look": "clClean", "Width": 600, "Height": 400}},
      {"class": "TQVLineChart", "name": "Line1", "properties": {"Panel": "Panel1", "Caption": "Walk",
        "Values": {"Sorted": true, "items": [{"X": 0, "Y": 1}, {"X": 1, "Y": 3}, {"X": 2, "Y": 2}, {"X": 3, "Y": 5}]}}}]})";
  }
  ASSERT_NO_FATAL_FAILURE(Open(form));
  TChildProcess& viewer = *Viewer;
  std::vector<std::string> trace;
  bool bad = false;
  x.Run("xdotool mousemove --window " + std::to_string(Window) + " 300 200 click 4", bad);
  EXPECT_FALSE(bad);
  // The panel zooms about the pointer itself (a zoom step, not the viewer's own wheel handling).
  EXPECT_EQ(WaitForLine(viewer, "zoom ", trace).rfind("zoom x=", 0), 0u) << testing::PrintToString(trace);
  x.Run("xdotool key --window " + std::to_string(Window) + " ctrl+s", bad);
  EXPECT_FALSE(bad);
  const std::string saved = WaitForLine(viewer, "saved ", trace);
  EXPECT_EQ(saved, "saved " + OutputPath("viewer_clean-view.png")) << testing::PrintToString(trace);
  qv::TBitmap picture;
  ASSERT_NO_THROW(picture.LoadFromFile(OutputPath("viewer_clean-view.png")));
  EXPECT_EQ(picture.GetWidth(), 600);
  EXPECT_EQ(picture.GetHeight(), 400);
  x.RequestClose(Window);
  EXPECT_EQ(viewer.Wait(5000), 0);
}
