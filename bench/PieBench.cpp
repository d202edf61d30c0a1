// Pies: drawing twelve labelled slices into a 1600 x 1000 image, and hovering over a pie of many slices
// (each hover tests every slice's outline, and a slice's angles come from one pass over the values).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "qv/Charts.h"
#include "qv/ui/CairoCanvas.h"
#include "qv/ui/Collection.h"

namespace {

using namespace qv;

std::unique_ptr<TQVPieChart> MakePie(int32_t Slices, float Width, float Height) {
  auto pie = std::make_unique<TQVPieChart>(nullptr);
  pie->SetBounds(0, 0, Width, Height);
  TCollectionUpdate bracket(*pie->GetValues());
  for (int32_t i = 0; i < Slices; ++i) pie->GetValues()->Add(1 + (i * 7919 % 13), "slice " + std::to_string(i + 1));
  return pie;
}

void BM_DrawTwelveSlices(benchmark::State& State) {
  const std::unique_ptr<TQVPieChart> pie = MakePie(12, 1600, 1000);
  auto canvas = TCairoCanvas::CreateImage(1600, 1000);
  for (auto _ : State) pie->Draw(*canvas, TRectF(0, 0, 1600, 1000));
}

void BM_HoverManySlices(benchmark::State& State) {
  const auto slices = static_cast<int32_t>(State.range(0));
  const std::unique_ptr<TQVPieChart> pie = MakePie(slices, 800, 800);
  int32_t k = 0;
  for (auto _ : State) {
    const float x = 400 + float(k++ % 300);
    benchmark::DoNotOptimize(pie->IsSelectable(TRectF(x, 300, x, 300)));
  }
  State.SetItemsProcessed(State.iterations() * slices);
}

}  // namespace

BENCHMARK(BM_DrawTwelveSlices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoverManySlices)->Arg(12)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
