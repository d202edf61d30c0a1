// Markers by the hundred thousand: 100,000 filled circles of 6 pixels into a 1600 x 1000 image (the marker
// laid out once and stamped), the same drawn shape by shape for comparison, and one million values on a
// coarse grid, where markers repeating one another are left out.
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

}  // namespace

BENCHMARK_MAIN();
