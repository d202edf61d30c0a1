// Form files: reading and saving a form of one line series with 1,000,000 values (a random walk, as a
// hand-made or exported form holds it), time and memory per value.
//
// bytes_per_value is the heap the read form holds per value; peak_rss_mb is the process' high-water mark
// after the benchmark (reading runs first, so its figure is the reader's peak, values included).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "qv/QVChart.h"

namespace {

using namespace qv;

constexpr int32_t Values = 1000000;

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// The form text, written once to a temporary file.
const std::string& FormPath() {
  static const std::string Path = [] {
    std::string path = (std::filesystem::temp_directory_path() / "qv_bench_formfile_1m.json").string();
    std::ofstream out(path, std::ios::binary);
    out << "{\n  \"qvchart\": 1,\n  \"components\": [\n"
           "    {\"class\": \"TQVChartPanel\", \"name\": \"Panel1\", \"properties\": {\"Width\": 1600, \"Height\": "
           "1000}},\n"
           "    {\"class\": \"TQVLineChart\", \"name\": \"Line1\", \"properties\": {\"Panel\": \"Panel1\",\n"
           "      \"Values\": {\"Sorted\": true, \"items\": [\n";
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> step(-1, 1);
    double y = 0;
    char line[96];
    for (int32_t i = 0; i < Values; ++i) {
      y += step(random);
      std::snprintf(line, sizeof line, "        {\"X\": %d, \"Y\": %.6f}%s\n", i, y, i + 1 < Values ? "," : "");
      out << line;
    }
    out << "      ]}}}\n  ]\n}\n";
    return path;
  }();
  return Path;
}

void BM_ReadForm1M(benchmark::State& State) {
  const std::string& path = FormPath();
  double bytesPerValue = 0;
  for (auto _ : State) {
    size_t before = mallinfo2().uordblks;
    auto form = ReadFormFile(path);
    bytesPerValue = double(mallinfo2().uordblks - before) / Values;
    benchmark::DoNotOptimize(form->ComponentCount());
    State.PauseTiming();
    form.reset();
    State.ResumeTiming();
  }
  State.counters["bytes_per_value"] = bytesPerValue;
  State.counters["peak_rss_mb"] = PeakRssMb();
  State.counters["file_mb"] = double(std::filesystem::file_size(path)) / 1e6;
  State.SetItemsProcessed(State.iterations() * Values);
}
BENCHMARK(BM_ReadForm1M)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveForm1M(benchmark::State& State) {
  auto form = ReadFormFile(FormPath());
  const std::string target = FormPath() + ".saved";
  for (auto _ : State) WriteFormFile(*form, target);
  State.counters["saved_mb"] = double(std::filesystem::file_size(target)) / 1e6;
  State.counters["peak_rss_mb"] = PeakRssMb();
  State.SetItemsProcessed(State.iterations() * Values);
  std::filesystem::remove(target);
}
BENCHMARK(BM_SaveForm1M)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
