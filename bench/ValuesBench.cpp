// Value collections: appending (sorted, unsorted, rolling window, through a line series with and without an
// update bracket, or as columns in one call; bubbles of random sizes in a bracket), changing a value of a
// large sorted collection and reading its metadata, and the memory a stored two-dimensional value takes
// (resident bytes per value at 1M and 10M values).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "qv/BubbleCharts/BubbleCharts.h"
#include "qv/ChartPanel/ChartValues.h"
#include "qv/Charts/ChartBase.h"
#include "qv/Charts/LineCharts.h"

namespace {

using namespace qv;

// Two dimensions per value, X (0) sorted, Y (1) behind Value.
class TBenchXYValues : public TQVChartValues {
 public:
  explicit TBenchXYValues(TPersistent* AOwner = nullptr) : TQVChartValues(AOwner, TQVChartValue::StaticClass()) {
    SetDimensionCount(2);
    SetDefaultDimension(1);
    SetTimeDimension(0);
  }
};

constexpr int32_t Million = 1000000;

std::unique_ptr<TBenchXYValues> Filled(int32_t Count, bool Sorted) {
  auto values = std::make_unique<TBenchXYValues>();
  values->SetSorted(Sorted);
  for (int32_t i = 0; i < Count; ++i) values->Add({double(i), double(i % 1000)});
  return values;
}

void AppendValues(benchmark::State& State, bool Sorted, int32_t Limit) {
  for (auto _ : State) {
    TBenchXYValues values;
    values.SetSorted(Sorted);
    values.SetLimit(Limit);
    for (int32_t i = 0; i < Million; ++i) values.Add({double(i), double(i % 1000)});
    benchmark::DoNotOptimize(values.Count());
    State.PauseTiming();
    values.Clear();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * Million);
}

void BM_AppendSortedAscending(benchmark::State& State) { AppendValues(State, true, 0); }
void BM_AppendUnsorted(benchmark::State& State) { AppendValues(State, false, 0); }
void BM_AppendRollingWindow10000(benchmark::State& State) { AppendValues(State, false, 10000); }
void BM_AppendSortedRollingWindow10000(benchmark::State& State) { AppendValues(State, true, 10000); }

BENCHMARK(BM_AppendSortedAscending)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppendUnsorted)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppendRollingWindow10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppendSortedRollingWindow10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1,000,000 values in ascending X added to a sorted line series through its public API, the way an
// application or a form reader fills it: with State.range(0) in one update bracket, without it one
// notification of the series per value. Freeing the series is timed apart (BM_FreeLineSeries1M).
void BM_AddToLineSeries1M(benchmark::State& State) {
  const bool bracket = State.range(0) != 0;
  for (auto _ : State) {
    auto series = std::make_unique<TQVLineChart>(nullptr);
    TQV2DChartValues* values = series->GetValues();
    values->SetSorted(true);
    if (bracket) values->BeginUpdate();
    for (int32_t i = 0; i < Million; ++i) values->Add(double(i), double(i % 1000));
    if (bracket) values->EndUpdate();
    benchmark::DoNotOptimize(values->Count());
    State.PauseTiming();
    series.reset();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * Million);
}
BENCHMARK(BM_AddToLineSeries1M)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same values given as two columns in one call (one notification of the series); State.range(0) values.
void BM_AddColumnsToLineSeries(benchmark::State& State) {
  const auto count = static_cast<int32_t>(State.range(0));
  std::vector<double> x(static_cast<size_t>(count)), y(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    x[static_cast<size_t>(i)] = i;
    y[static_cast<size_t>(i)] = i % 1000;
  }
  for (auto _ : State) {
    auto series = std::make_unique<TQVLineChart>(nullptr);
    TQV2DChartValues* values = series->GetValues();
    values->SetSorted(true);
    values->Add(x, y);
    benchmark::DoNotOptimize(values->Count());
    State.PauseTiming();
    series.reset();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * count);
}
BENCHMARK(BM_AddColumnsToLineSeries)->Arg(Million)->Arg(10 * Million)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FreeLineSeries1M(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    auto series = std::make_unique<TQVLineChart>(nullptr);
    TQV2DChartValues* values = series->GetValues();
    values->BeginUpdate();
    for (int32_t i = 0; i < Million; ++i) values->Add(double(i), double(i % 1000));
    values->EndUpdate();
    State.ResumeTiming();
    series.reset();
  }
  State.SetItemsProcessed(State.iterations() * Million);
}
BENCHMARK(BM_FreeLineSeries1M)->Unit(benchmark::kMillisecond)->Iterations(3);

// State.range(0) bubbles of random sizes added to a bubble series (its values are sorted by descending size)
// inside one update bracket: the order is settled once, when the bracket closes.
void BM_AddBubblesInBracket(benchmark::State& State) {
  const auto count = static_cast<int32_t>(State.range(0));
  for (auto _ : State) {
    auto series = std::make_unique<TQVBubbleChart>(nullptr);
    TQVBubbleChartValues* values = series->GetValues();
    values->Clear();
    uint64_t seed = 12345;
    values->BeginUpdate();
    for (int32_t i = 0; i < count; ++i) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      values->Add(double(i), double(i % 100), double(seed >> 40));
    }
    values->EndUpdate();
    benchmark::DoNotOptimize(values->Count());
    State.PauseTiming();
    series.reset();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * count);
}
BENCHMARK(BM_AddBubblesInBracket)->Arg(10000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Changes the Y of a value in the middle (the value stays where it is), then reads the maximum, which
// recomputes the metadata of all values once.
void BM_ChangeInPlaceThenMaxValue(benchmark::State& State) {
  auto values = Filled(Million, true);
  TQVChartValue* value = values->GetItem(Million / 2);
  double y = 0;
  for (auto _ : State) {
    value->SetValue(1, y += 1);
    benchmark::DoNotOptimize(values->GetMaxValue(1));
  }
}
BENCHMARK(BM_ChangeInPlaceThenMaxValue)->Unit(benchmark::kMillisecond);

// Changes the X of a value in the middle without leaving its place (no move), without reading metadata.
void BM_ChangeSortKeyInPlace(benchmark::State& State) {
  auto values = Filled(Million, true);
  TQVChartValue* value = values->GetItem(Million / 2);
  double x = Million / 2;
  bool up = true;
  for (auto _ : State) {
    x += up ? 0.25 : -0.25;
    up = !up;
    value->SetValue(0, x);
  }
}
BENCHMARK(BM_ChangeSortKeyInPlace);

// The first value's X goes past the last one: one binary search and a move to the end, and back.
void BM_MoveFirstValueToEndAndBack(benchmark::State& State) {
  auto values = Filled(Million, true);
  for (auto _ : State) {
    values->GetItem(0)->SetValue(0, double(Million) + 1);
    values->GetItem(Million - 1)->SetValue(0, -1);
  }
}
BENCHMARK(BM_MoveFirstValueToEndAndBack);

// The extremes of Y per pixel column of a 1600-pixel-wide frame over 10,000,000 values (what an unzoomed
// frame of a dense line reads), with the block extremes already made; and remaking them all after a change
// that shifted every position.
void BM_ColumnExtremes10M(benchmark::State& State) {
  auto values = Filled(10 * Million, true);
  constexpr int32_t Columns = 1600;
  benchmark::DoNotOptimize(values->GetExtremes(1, 0, values->Count() - 1));
  for (auto _ : State) {
    double sum = 0;
    for (int32_t c = 0; c < Columns; ++c) {
      int32_t first = int32_t(int64_t(values->Count()) * c / Columns);
      int32_t last = int32_t(int64_t(values->Count()) * (c + 1) / Columns) - 1;
      TQVValueExtremes e = values->GetExtremes(1, first, last);
      sum += e.Maximum - e.Minimum;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ColumnExtremes10M)->Unit(benchmark::kMillisecond);

void BM_BlockExtremesFirstRequest10M(benchmark::State& State) {
  auto values = Filled(10 * Million, true);
  double x = 10 * Million;
  for (auto _ : State) {
    State.PauseTiming();
    // A rolling window's step: the first value goes, which shifts every position.
    values->Delete(0);
    values->Add({x += 1, 5});
    State.ResumeTiming();
    benchmark::DoNotOptimize(values->GetBlockExtremes(1).size());
  }
}
BENCHMARK(BM_BlockExtremesFirstRequest10M)->Unit(benchmark::kMillisecond)->Iterations(5);

// Heap bytes in use (small blocks and blocks mapped on their own).
size_t HeapBytes() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Heap bytes per stored two-dimensional value (the value object, its share of the collection's storage and
// the allocator's overhead).
void BM_BytesPerValue(benchmark::State& State) {
  double bytesPerValue = 0;
  for (auto _ : State) {
    size_t before = HeapBytes();
    auto values = Filled(Million, false);
    size_t after = HeapBytes();
    bytesPerValue = double(after - before) / Million;
    benchmark::DoNotOptimize(values->Count());
  }
  State.counters["bytes_per_value"] = bytesPerValue;
  State.counters["sizeof_value"] = double(sizeof(TQVChartValue));
}
BENCHMARK(BM_BytesPerValue)->Unit(benchmark::kMillisecond)->Iterations(1);

// Resident memory of the process in bytes (the second field of /proc/self/statm, in pages).
double ResidentBytes() {
  unsigned long size = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%lu %lu", &size, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// Resident bytes per stored two-dimensional value of a sorted line series, everything counted: the value
// objects, the collection's index and pools, the allocator's overhead. Freed memory is handed back to the
// system before the first reading, so that the difference only holds what the values took.
void BM_ResidentBytesPerValue(benchmark::State& State) {
  const auto count = static_cast<int32_t>(State.range(0));
  double perValue = 0;
  for (auto _ : State) {
    malloc_trim(0);
    const double before = ResidentBytes();
    auto series = std::make_unique<TQVLineChart>(nullptr);
    TQV2DChartValues* values = series->GetValues();
    values->SetSorted(true);
    values->BeginUpdate();
    for (int32_t i = 0; i < count; ++i) values->Add(double(i), double(i % 1000));
    values->EndUpdate();
    perValue = (ResidentBytes() - before) / count;
    benchmark::DoNotOptimize(values->Count());
  }
  State.counters["resident_bytes_per_value"] = perValue;
  State.counters["sizeof_value"] = double(sizeof(TQV2DChartValue));
}
BENCHMARK(BM_ResidentBytesPerValue)->Arg(Million)->Arg(10 * Million)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
