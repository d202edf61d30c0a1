// The legend list box over one series of N values: binding (the first rows), freeing the bound list, one
// value changing (the rows brought up to date in place) and a paint of the list with its rows.

#include <benchmark/benchmark.h>

#include <memory>

#include "qv/QVChart.h"
#include "qv/ui/RecordingCanvas.h"

namespace {

struct TListSetup {
  qv::TComponent Form{nullptr};
  qv::TQVChartPanel* Panel = new qv::TQVChartPanel(&Form);
  qv::TQVLineChart* Series = new qv::TQVLineChart(&Form);
  qv::TQVLegendListBox* List = new qv::TQVLegendListBox(&Form);

  explicit TListSetup(int64_t Count) {
    for (int64_t i = 0; i < Count; ++i) Series->GetValues()->Add(double(i), 0.5 * double(i));
    Series->SetPanel(Panel);
    List->SetBounds(0, 0, 200, 400);
  }
};

void BM_Bind(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    auto setup = std::make_unique<TListSetup>(State.range(0));
    State.ResumeTiming();
    setup->List->SetPanel(setup->Panel);
    benchmark::DoNotOptimize(setup->List->Count());
    State.PauseTiming();
    setup.reset();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_Bind)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Freeing a bound list box with its rows.
void BM_Free(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    auto setup = std::make_unique<TListSetup>(State.range(0));
    setup->List->SetPanel(setup->Panel);
    State.ResumeTiming();
    delete setup->List;
    State.PauseTiming();
    setup.reset();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_Free)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ValueChange(benchmark::State& State) {
  TListSetup setup(State.range(0));
  setup.List->SetPanel(setup.Panel);
  double y = 0;
  for (auto _ : State) setup.Series->GetValues()->GetItem(0)->SetY(y += 1);
}
BENCHMARK(BM_ValueChange)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_Paint(benchmark::State& State) {
  TListSetup setup(State.range(0));
  setup.List->SetPanel(setup.Panel);
  qv::TOffscreenHost host(setup.List);
  for (auto _ : State) {
    qv::TRecordingCanvas canvas(200, 400);
    host.PaintTo(canvas);
    benchmark::DoNotOptimize(canvas.Ops().size());
  }
  host.SetRoot(static_cast<qv::TControl*>(nullptr));
}
BENCHMARK(BM_Paint)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
