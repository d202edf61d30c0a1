// Value collections: appending (sorted, unsorted, rolling window), changing a value of a large sorted
// collection and reading its metadata, and the memory a stored two-dimensional value takes.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <memory>

#include "qv/ChartPanel/ChartValues.h"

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

// Heap bytes per stored two-dimensional value (the value object, its share of the collection's storage and
// the allocator's overhead).
void BM_BytesPerValue(benchmark::State& State) {
  double bytesPerValue = 0;
  for (auto _ : State) {
    size_t before = mallinfo2().uordblks;
    auto values = Filled(Million, false);
    size_t after = mallinfo2().uordblks;
    bytesPerValue = double(after - before) / Million;
    benchmark::DoNotOptimize(values->Count());
  }
  State.counters["bytes_per_value"] = bytesPerValue;
  State.counters["sizeof_value"] = double(sizeof(TQVChartValue));
}
BENCHMARK(BM_BytesPerValue)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
