// Chart functions over a source of 1,000,000 values: a full rebuild with day periods (one value a minute, about
// 694 days; one value every five seconds, about 58 days, so 17,280 values per period), and appending one value
// to the source while a function listens, with and without incremental appends.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "qv/ChartFunction.h"
#include "qv/Charts.h"

namespace {

using namespace qv;

constexpr int32_t Million = 1000000;
constexpr double Start = 45000;  // 2023-03-15

struct TSetup {
  TComponent Form{nullptr};
  TQVLineChart* Source = new TQVLineChart(&Form);
  TQVLineChart* Target = new TQVLineChart(&Form);
  TQVFMXChartFunction* Function = new TQVFMXChartFunction(&Form);
  double Step;
  int32_t Next = Million;

  TSetup(double AStep, TQVChartFunctionType Type, bool Incremental) : Step(AStep) {
    Function->SetEnabled(false);
    Function->SetFunctionType(Type);
    Function->SetPeriod(cfpDay);
    Function->SetIncrementalAppend(Incremental);
    Function->SetSourceChart(Source);
    Function->SetTargetChart(Target);
    TQV2DChartValues* values = Source->GetValues();
    values->BeginUpdate();
    for (int32_t i = 0; i < Million; ++i) values->Add(Start + i * Step, 100.0 + (i % 977) * 0.01);
    values->EndUpdate();
    Function->SetEnabled(true);
  }
  void Append() {
    Source->GetValues()->Add(Start + Next * Step, 100.0 + (Next % 977) * 0.01);
    ++Next;
  }
};

constexpr double Minute = 1.0 / 1440;
constexpr double FiveSeconds = 5.0 / 86400;

void FullRebuild(benchmark::State& State, double Step, TQVChartFunctionType Type) {
  auto setup = std::make_unique<TSetup>(Step, Type, false);
  for (auto _ : State) {
    setup->Function->PerformFunction();
    benchmark::DoNotOptimize(setup->Target->GetValues()->Count());
  }
  State.counters["periods"] = setup->Target->GetValues()->Count();
  State.SetItemsProcessed(State.iterations() * Million);
}

void BM_DayAverageRebuild_MinuteValues(benchmark::State& State) { FullRebuild(State, Minute, cftAverage); }
void BM_DayAverageRebuild_FiveSecondValues(benchmark::State& State) { FullRebuild(State, FiveSeconds, cftAverage); }
void BM_DayStdDevRebuild_MinuteValues(benchmark::State& State) { FullRebuild(State, Minute, cftStdDev); }

BENCHMARK(BM_DayAverageRebuild_MinuteValues)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DayAverageRebuild_FiveSecondValues)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DayStdDevRebuild_MinuteValues)->Unit(benchmark::kMillisecond)->Iterations(5);

// One source value appended per iteration; the function updates its target before Add returns.
void Append(benchmark::State& State, bool Incremental) {
  auto setup = std::make_unique<TSetup>(Minute, cftAverage, Incremental);
  for (auto _ : State) setup->Append();
  State.counters["periods"] = setup->Target->GetValues()->Count();
}

void BM_AppendOneValue_Incremental(benchmark::State& State) { Append(State, true); }
void BM_AppendOneValue_FullRebuild(benchmark::State& State) { Append(State, false); }

BENCHMARK(BM_AppendOneValue_Incremental)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_AppendOneValue_FullRebuild)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
