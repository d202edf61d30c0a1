// Rendering a dense series to a 1600x1000 PNG through the public API, in three steps timed apart: building
// (adding the values), drawing (the panel painted into a cairo image) and encoding (the PNG file); and
// interactive frames: repainting the panel of a stored series into the offscreen host's frame image,
// unzoomed and while zoomed into a fifth of the values and panning, and frames in which only the cross-hair
// moves; and the hit search of a hover with selection on.
//
// Workloads: line-1M, line-10M (a line of a random walk, x = 0..N-1) and area-1M (an area series of the same
// walk). The picture is a plain one: header, axis titles, the default ticks, labels and grid, one colour for
// the whole series, no legend, shadow, gradient, footer or value labels. "defaults" keeps the library's
// defaults (values in their own colours, labels on, chart shadow, gradient, legend, footer).
//
// Usage: qv_bench_render [--benchmark_filter=REGEX]; frame times are reported per frame in milliseconds.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "BenchRandom.h"
#include "qv/QVChart.h"

namespace {

using namespace qv;

constexpr int W = 1600, H = 1000;

// A random walk from a counter-based generator (splitmix64), the same numbers on every run.
std::vector<double> Walk(int32_t Count) {
  std::vector<double> y = qvbench::Uniform(1, Count);
  double v = 0;
  for (double& e : y) {
    v += e - 0.5;
    e = v;
  }
  return y;
}

struct TWorkload {
  int32_t Count;
  bool Area;
  bool Defaults;
};

// A form with one panel and one series, without values yet.
struct TScene {
  std::unique_ptr<TForm> Form;
  TQVChartPanel* Panel = nullptr;
  TQVCustomLineChart* Series = nullptr;
  std::unique_ptr<TOffscreenHost> Host;

  explicit TScene(const TWorkload& Work) : Form(std::make_unique<TForm>()) {
    Panel = new TQVChartPanel(Form.get());
    Panel->SetBounds(0, 0, W, H);
    Panel->GetHeader()->SetText("dense series");
    Panel->GetLeftAxis()->GetTitle()->SetText("y");
    Panel->GetBottomAxis()->GetTitle()->SetText("x");
    if (!Work.Defaults) {
      Panel->GetGradient()->SetVisible(false);
      Panel->GetChartShadow()->SetVisible(false);
      Panel->GetFooter()->SetVisible(false);
      Panel->GetLegend()->SetVisible(false);
    }
    Series = Work.Area ? static_cast<TQVCustomLineChart*>(new TQVAreaChart(Form.get()))
                       : static_cast<TQVCustomLineChart*>(new TQVLineChart(Form.get()));
    Series->SetPanel(Panel);
    if (!Work.Defaults) Series->SetOptions(Series->GetOptions() - coValueColors - coValueLabels - coLegend);
  }
  ~TScene() {
    Host.reset();
    Form.reset();
  }

  void Fill(const std::vector<double>& Y) {
    TQV2DChartValues* values = Series->GetValues();
    TCollectionUpdate bracket(*values);
    for (size_t i = 0; i < Y.size(); ++i) values->Add(double(i), Y[i]);
  }
};

// Filled scenes are kept for the whole run: filling ten million values takes seconds.
TScene& FilledScene(const TWorkload& Work) {
  static std::map<std::tuple<int32_t, bool, bool>, std::unique_ptr<TScene>> scenes;
  auto& scene = scenes[{Work.Count, Work.Area, Work.Defaults}];
  if (scene == nullptr) {
    scene = std::make_unique<TScene>(Work);
    scene->Fill(Walk(Work.Count));
    scene->Host = std::make_unique<TOffscreenHost>(scene->Panel);
  }
  return *scene;
}

void Build(benchmark::State& State, TWorkload Work) {
  const std::vector<double> y = Walk(Work.Count);
  for (auto _ : State) {
    State.PauseTiming();
    auto scene = std::make_unique<TScene>(Work);
    State.ResumeTiming();
    scene->Fill(y);
    State.PauseTiming();
    scene.reset();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * Work.Count);
}

// The first render of freshly added values: what a program that writes one picture pays (the axes' ranges
// are computed here, at the first draw).
void Draw(benchmark::State& State, TWorkload Work) {
  const std::vector<double> y = Walk(Work.Count);
  for (auto _ : State) {
    State.PauseTiming();
    auto scene = std::make_unique<TScene>(Work);
    scene->Fill(y);
    TOffscreenHost host(scene->Panel);
    State.ResumeTiming();
    std::unique_ptr<TBitmap> image = host.RenderToBitmap(W, H);
    benchmark::DoNotOptimize(image.get());
    State.PauseTiming();
    host.SetRoot(static_cast<TControl*>(nullptr));
    scene.reset();
    State.ResumeTiming();
  }
}

void Encode(benchmark::State& State, TWorkload Work) {
  TScene& scene = FilledScene(Work);
  const std::unique_ptr<TBitmap> image = scene.Host->RenderToBitmap(W, H);
  const std::string path = "/tmp/qv_bench_render.png";
  for (auto _ : State) image->SaveToFile(path);
  std::remove(path.c_str());
}

// Frames: Zoomed shows the middle fifth of the values and pans by a thousandth of them each frame.
void Frames(benchmark::State& State, TWorkload Work, bool Zoomed) {
  TScene& scene = FilledScene(Work);
  TQVChartAxis* bottom = scene.Panel->GetBottomAxis();
  const double n = Work.Count;
  if (Zoomed) {
    bottom->SetZoomMinimum(0.40 * n);
    bottom->SetZoomMaximum(0.60 * n);
  }
  scene.Host->Repaint();
  scene.Host->ProcessFrame();  // the first frame learns what later ones reuse
  int64_t frame = 0;
  for (auto _ : State) {
    if (Zoomed) bottom->Pan(0.001 * n * ((++frame & 1) ? -1 : 1));
    // A change of the panel: the whole picture is drawn again (a plain host repaint would copy the cached one).
    scene.Panel->Invalidate();
    scene.Host->ProcessFrame();
  }
  if (Zoomed) bottom->Unzoom();
}

// Overlay frames: the cross-hair follows the mouse across the plot; the panel copies its cached picture and
// draws the cross-hair and the coordinate hint over it.
void OverlayFrames(benchmark::State& State, TWorkload Work) {
  TScene& scene = FilledScene(Work);
  scene.Panel->SetUserActions({uaZoom, uaPan, uaTrack});
  scene.Panel->Invalidate();
  scene.Host->ProcessFrame();
  int64_t frame = 0;
  for (auto _ : State) {
    ++frame;
    scene.Host->MouseMove(float(200 + frame % 1000), float(200 + frame % 500));
    scene.Host->ProcessFrame();
  }
  scene.Host->MouseLeave();
}

// Hover with selection on: the mouse moves over the line with Ctrl held, and each move searches the series
// for a value under the pointer (no frame is painted).
void Hover(benchmark::State& State, TWorkload Work) {
  TScene& scene = FilledScene(Work);
  scene.Panel->SetUserActions({uaZoom, uaPan, uaSelect});
  scene.Series->SetOptions(scene.Series->GetOptions() + coSelectable);
  scene.Panel->Invalidate();
  scene.Host->ProcessFrame();
  int64_t move = 0;
  for (auto _ : State) {
    ++move;
    scene.Host->MouseMove(float(200 + move % 1000), float(300 + move % 400), {ssCtrl});
  }
  scene.Host->MouseLeave();
}

constexpr TWorkload Line1M{1000000, false, false}, Line10M{10000000, false, false}, Area1M{1000000, true, false},
    Line1MDefaults{1000000, false, true};

}  // namespace

BENCHMARK_CAPTURE(Build, line_1M, Line1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Build, line_10M, Line10M)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Build, area_1M, Area1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Draw, line_1M, Line1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Draw, line_10M, Line10M)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Draw, area_1M, Area1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Draw, line_1M_defaults, Line1MDefaults)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Encode, line_1M, Line1M)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(Frames, line_1M_unzoomed, Line1M, false)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(Frames, line_1M_zoomed_panning, Line1M, true)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(Frames, line_10M_unzoomed, Line10M, false)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(Frames, line_10M_zoomed_panning, Line10M, true)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(Frames, area_1M_unzoomed, Area1M, false)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(Hover, line_1M_select, Line1M)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_CAPTURE(OverlayFrames, line_1M_cross_hair, Line1M)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK_CAPTURE(OverlayFrames, line_10M_cross_hair, Line10M)->Unit(benchmark::kMillisecond)->Iterations(100);

BENCHMARK_MAIN();
