// The bar family at 1600x1000 PNG: 10,000 vertical bars (bars-10k) and 5,000 candlesticks (candles-5k), with
// the data and the picture of the side-by-side comparison with other chart programs (the same counter-based
// generator): a title, axis titles and labels, bars and candle bodies filled without outline, no background
// gradient, no chart shadow, no footer, no legend and no value labels.
//
// Run as a benchmark (no arguments, or Google Benchmark's own flags), or as the comparison's program:
//   qv_bench_barcharts bars-10k|candles-5k OUT.png
// prints "build_s=<panel + data> render_s=<draw + PNG encode>" plus draw_s and encode_s.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchRandom.h"
#include "qv/QVChart.h"

namespace {

using namespace qv;

constexpr int32_t Width = 1600, Height = 1000;

using qvbench::Uniform;

std::vector<double> Walk(uint64_t Stream, int32_t N, double Scale, double Start) {
  std::vector<double> y = Uniform(Stream, N);
  double v = 0;
  for (double& e : y) {
    v += (e - 0.5) * Scale;
    e = Start + v;
  }
  return y;
}

// The panel of one workload; the form owns it and its series.
TQVChartPanel* BuildPanel(TForm& Form, const std::string& Work) {
  auto* panel = new TQVChartPanel(&Form);
  panel->SetBounds(0, 0, Width, Height);
  panel->GetHeader()->SetText(Work + " (QVChart)");
  panel->GetLeftAxis()->GetTitle()->SetText("y");
  panel->GetBottomAxis()->GetTitle()->SetText("x");
  panel->GetGradient()->SetVisible(false);
  panel->GetChartShadow()->SetVisible(false);
  panel->GetFooter()->SetVisible(false);
  panel->GetLegend()->SetVisible(false);
  const TChartOptions quiet = TChartOptions{coValueColors, coValueLabels, coLegend};
  if (Work == "bars-10k") {
    const int32_t n = 10000;
    const std::vector<double> y = Uniform(4, n);
    auto* bars = new TQVBarChart(&Form);
    bars->SetPanel(panel);
    bars->SetOptions(bars->GetOptions() - quiet);
    bars->GetPen()->SetKind(bkNone);
    TQVBarChartValues* values = bars->GetValues();
    TCollectionUpdate bracket(*values);
    for (int32_t i = 0; i < n; ++i) values->Add(1 + 100 * y[static_cast<size_t>(i)]);
  } else if (Work == "candles-5k") {
    const int32_t n = 5000;
    const std::vector<double> close = Walk(5, n, 4.0, 100.0), u6 = Uniform(6, n), u7 = Uniform(7, n);
    auto* candles = new TQVCandleStickChart(&Form);
    candles->SetPanel(panel);
    candles->SetOptions(candles->GetOptions() - quiet);
    // Bodies without a separate outline: the pen (which also draws the wicks) in the body's colour.
    candles->GetUpShape()->GetPen()->SetColor(candles->GetUpShape()->GetBrush()->GetColor());
    candles->GetDownShape()->GetPen()->SetColor(candles->GetDownShape()->GetBrush()->GetColor());
    TQVCandleStickChartValues* values = candles->GetValues();
    TCollectionUpdate bracket(*values);
    for (int32_t i = 0; i < n; ++i) {
      const size_t k = static_cast<size_t>(i);
      const double open = i == 0 ? 100.0 : close[k - 1];
      const double high = std::max(open, close[k]) + 2 * u6[k];
      const double low = std::min(open, close[k]) - 2 * u7[k];
      values->Add(double(i), open, close[k], high, low);
    }
  } else {
    return nullptr;
  }
  return panel;
}

void RenderWorkload(benchmark::State& State, const char* Work) {
  TForm form;
  TQVChartPanel* panel = BuildPanel(form, Work);
  TOffscreenHost host(panel);
  for (auto _ : State) {
    panel->Repaint();
    std::unique_ptr<TBitmap> image = host.RenderToBitmap(Width, Height);
    benchmark::DoNotOptimize(image.get());
  }
  host.SetRoot(static_cast<TControl*>(nullptr));
}

void Bars10k(benchmark::State& State) { RenderWorkload(State, "bars-10k"); }
void Candles5k(benchmark::State& State) { RenderWorkload(State, "candles-5k"); }
BENCHMARK(Bars10k)->Unit(benchmark::kMillisecond);
BENCHMARK(Candles5k)->Unit(benchmark::kMillisecond);

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point A, Clock::time_point B) { return std::chrono::duration<double>(B - A).count(); }

// One run as the comparison times it: build, draw, write the PNG.
int RunOnce(const std::string& Work, const char* Out) {
  const auto t0 = Clock::now();
  TForm form;
  TQVChartPanel* panel = BuildPanel(form, Work);
  if (panel == nullptr) {
    std::fprintf(stderr, "unknown workload %s\n", Work.c_str());
    return 2;
  }
  const auto t1 = Clock::now();
  TOffscreenHost host(panel);
  std::unique_ptr<TBitmap> image = host.RenderToBitmap(Width, Height);
  const auto t2 = Clock::now();
  image->SaveToFile(Out);
  const auto t3 = Clock::now();
  std::printf("build_s=%.4f render_s=%.4f draw_s=%.4f encode_s=%.4f\n", Seconds(t0, t1), Seconds(t1, t3),
              Seconds(t1, t2), Seconds(t2, t3));
  host.SetRoot(static_cast<TControl*>(nullptr));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && argv[1][0] != '-') return RunOnce(argv[1], argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
