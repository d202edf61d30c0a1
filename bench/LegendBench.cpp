// The legend: one paint of a legend with Fixed lines beside a hidden series of a million values. Fixed lines
// may name objects that are gone; which ones still exist is found once per paint, and lines that name series
// never walk the values.

#include <benchmark/benchmark.h>

#include <memory>

#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/ui/RecordingCanvas.h"

namespace {

using namespace qv;

void FixedLegendBesideAMillionValues(benchmark::State& State) {
  TComponent form(nullptr);
  auto* panel = new TQVChartPanel(&form);
  auto* big = new TQVLineChart(&form);
  {
    TCollectionUpdate bracket(*big->GetValues());
    for (int32_t i = 0; i < 1000000; ++i) big->GetValues()->Add(double(i), double(i % 100));
  }
  big->SetPanel(panel);
  for (const char* caption : {"North", "South", "East"}) {
    auto* series = new TQVLineChart(&form);
    series->SetCaption(caption);
    series->GetValues()->Add(1, 2);
    series->SetPanel(panel);
  }
  TQVChartLegend* legend = panel->GetLegend();
  legend->SetLegendStyle(lsCharts);
  legend->GetLines();
  legend->SetFixed(true);
  big->SetVisible(false);
  TRecordingCanvas canvas(640, 400);
  for (auto _ : State) {
    canvas.Clear();
    legend->Draw(canvas, {0, 0, 640, 400});
  }
}
BENCHMARK(FixedLegendBesideAMillionValues)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
