// Markers by the hundred thousand: 100,000 filled circles of 6 pixels into a 1600 x 1000 image (the marker
// laid out once and stamped), the same drawn shape by shape for comparison, and one million values on a
// coarse grid, where markers repeating one another are left out. Then the scatter's closed area through
// 10,000 and 100,000 points in random order.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "BenchRandom.h"
#include "qv/QVChart.h"
#include "qv/ui/CairoCanvas.h"

namespace {

using qvbench::Uniform;

struct TScatter {
  qv::TComponent Form{nullptr};
  qv::TQVPointChart* Chart = new qv::TQVPointChart(&Form);

  TScatter(int N, double Grid) {
    Chart->SetBounds(0, 0, 1600, 1000);
    Chart->SetOptions(Chart->GetOptions() - qv::coValueColors - qv::coValueLabels);
    Chart->SetFixedSizePoints(true);
    qv::TQVCustomChartPointInfo* info = Chart->GetPointsInfo();
    info->SetStyle(qv::ssEllipse);
    info->SetWidth(6);
    info->SetHeight(6);
    info->GetPen()->SetKind(qv::bkNone);
    const std::vector<double> x = Uniform(2, N), y = Uniform(3, N);
    qv::TQVPointChartValues* values = Chart->GetValues();
    qv::TCollectionUpdate bracket(*values);
    for (size_t i = 0; i < x.size(); ++i) {
      // On a grid, many values share a pixel.
      const double gx = Grid > 0 ? std::floor(x[i] * Grid) / Grid : x[i];
      const double gy = Grid > 0 ? std::floor(y[i] * Grid) / Grid : y[i];
      values->Add(gx, gy);
    }
  }
};

void Draw(benchmark::State& State, TScatter& S) {
  auto canvas = qv::TCairoCanvas::CreateImage(1600, 1000);
  for (auto _ : State) {
    canvas->Clear(qv::TAlphaColors::White);
    S.Chart->Draw(*canvas, qv::TRectF(0, 0, 1600, 1000));
  }
  State.SetItemsProcessed(State.iterations() * S.Chart->GetValues()->Count());
}

void BM_Scatter100kStamped(benchmark::State& State) {
  TScatter s(100000, 0);
  Draw(State, s);
}
BENCHMARK(BM_Scatter100kStamped)->Unit(benchmark::kMillisecond);

void BM_Scatter100kShapeByShape(benchmark::State& State) {
  TScatter s(100000, 0);
  // A drawing event takes the marker out of the stamping: every marker is laid out and drawn on its own.
  s.Chart->SetOnCustomDrawValue(
      [](qv::TObject*, qv::TCanvas& Canvas, const qv::TRectF& R, qv::TQVChartValue*, bool& DefaultDraw) {
        qv::DrawShape(Canvas, R, nullptr, qv::ssEllipse);
        DefaultDraw = false;
      });
  Draw(State, s);
}
BENCHMARK(BM_Scatter100kShapeByShape)->Unit(benchmark::kMillisecond);

void BM_Scatter1MOnAGrid(benchmark::State& State) {
  TScatter s(1000000, 200);
  Draw(State, s);
}
BENCHMARK(BM_Scatter1MOnAGrid)->Unit(benchmark::kMillisecond);

// The default scatter on a panel: one closed smooth area through all points in their order (here in random
// order, so that the outline crosses itself everywhere, about n^2 / 10 times), markers over it; the area alone
// smooth and straight (a polygon, outlined with the series pen).
struct TScatterArea {
  qv::TComponent Form{nullptr};
  qv::TQVChartPanel* Panel = new qv::TQVChartPanel(&Form);
  qv::TQVScatterChart* Chart = new qv::TQVScatterChart(&Form);

  TScatterArea(int N, qv::TLineChartStyle Style, bool Markers) {
    Panel->SetBounds(0, 0, 1600, 1000);
    Chart->SetPanel(Panel);
    Chart->SetLineStyle(Style);
    if (!Markers) Chart->GetPointsInfo()->SetVisible(false);
    const std::vector<double> x = Uniform(4, N), y = Uniform(5, N);
    qv::TQVPointChartValues* values = Chart->GetValues();
    qv::TCollectionUpdate bracket(*values);
    for (size_t i = 0; i < x.size(); ++i) values->Add(x[i] * 1000, y[i] * 1000);
  }
};

void BM_ScatterArea(benchmark::State& State, qv::TLineChartStyle Style, bool Markers) {
  TScatterArea s(static_cast<int>(State.range(0)), Style, Markers);
  auto canvas = qv::TCairoCanvas::CreateImage(1600, 1000);
  for (auto _ : State) {
    canvas->Clear(qv::TAlphaColors::White);
    s.Panel->Draw(*canvas, qv::TRectF(0, 0, 1600, 1000));
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK_CAPTURE(BM_ScatterArea, Default, qv::lcsSmooth, true)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScatterArea, SmoothAreaOnly, qv::lcsSmooth, false)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
// Straight, the outline is also stroked, which cairo's stroker does crossing by crossing: 10,000 points only.
BENCHMARK_CAPTURE(BM_ScatterArea, StraightAreaOnly, qv::lcsStraight, false)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
