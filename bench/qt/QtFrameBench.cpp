// One frame of a panel with a stored line of 1,000,000 values at 1000 x 600 pixels: painted by the
// offscreen host into its frame image, and painted and shown by the Qt widget (Qt's offscreen platform:
// the paint into the frame image, then the blit into the window's backing store). "Expose" is a paint of
// the widget without a repaint request: the blit of the last frame alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <thread>

#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/qt/QtHost.h"
#include "qv/ui.h"

namespace {

constexpr int kValues = 1'000'000;
constexpr int kWidth = 1000, kHeight = 600;

QApplication& App() {
  static int argc = 1;
  static char name[] = "qv_bench_qt";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// A panel with one sorted line of kValues values (a random walk).
qv::TQVChartPanel* MakePanel(qv::TComponent& Owner) {
  auto* panel = new qv::TQVChartPanel(&Owner);
  auto* line = new qv::TQVLineChart(&Owner);
  line->SetOptions({qv::coZoomPen});
  line->GetValues()->SetSorted(true);
  std::mt19937 random(1);
  std::normal_distribution<double> step(0, 1);
  double y = 0;
  line->GetValues()->BeginUpdate();
  for (int i = 0; i < kValues; ++i) line->GetValues()->Add(double(i), y += step(random));
  line->GetValues()->EndUpdate();
  line->SetPanel(panel);
  panel->SetBounds(0, 0, kWidth, kHeight);
  return panel;
}

void OffscreenFrame(benchmark::State& State) {
  qv::TComponent owner{nullptr};
  qv::TQVChartPanel* panel = MakePanel(owner);
  qv::TOffscreenHost host(panel);
  host.SetScale(float(State.range(0)));
  host.ProcessFrame();
  for (auto _ : State) {
    panel->Invalidate();
    benchmark::DoNotOptimize(host.ProcessFrame());
  }
}

void WidgetFrame(benchmark::State& State, bool Request) {
  App();
  qv::TComponent owner{nullptr};
  qv::TQtHost host(MakePanel(owner));
  host.resize(kWidth, kHeight);
  host.show();
  for (int i = 0; i < 400 && host.FrameCount() == 0; ++i) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (host.FrameCount() == 0) State.SkipWithError("the widget never painted");
  for (auto _ : State) {
    if (Request) host.Root()->Repaint();
    host.repaint();  // paints at once, without waiting for the event loop
  }
  State.counters["frames"] = double(host.FrameCount());
}

}  // namespace

BENCHMARK(OffscreenFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->ArgName("scale");
BENCHMARK_CAPTURE(WidgetFrame, paint, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WidgetFrame, expose, false)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
