// The database source over a large table: the time to the first picture and per zoom or pan step, without and
// with the pyramid, and the process' memory. The table (ticks: t INTEGER PRIMARY KEY, value; a random walk)
// is made once and kept in the data folder for later runs.
//
// Usage: qv_bench_database [--rows N] [--data DIR] [--engine sqlite|postgresql] [--database CONNINFO]
//   --rows      rows of the table (default 100,000,000; `make bench` runs 1,000,000 through QV_BENCH_ROWS)
//   --data      folder of the SQLite files (default: bench-data in the working folder)
//   --database  for PostgreSQL, the connection string (the table is made there when missing)
//   --without-pyramid no   skips the steps without the pyramid (a full scan per step on a large table)
// Steps are drawn synchronously into a 1200 x 600 panel, as `qvchart render` draws them; each step is one
// window of the source (its queries and the draw of its values).

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "qv/QVChart.h"

namespace {

using namespace qv;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point Since) { return std::chrono::duration<double>(Clock::now() - Since).count(); }

double ResidentMB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

double PeakMB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

std::string TicksSql(long long Rows, bool Postgres) {
  // A random walk with steps of -1 .. 1, the same on every engine.
  const std::string step = "((((i * 1103515245 + 12345) % 2147483648) % 2001) - 1000) / 1000.0";
  if (Postgres)
    return "CREATE TABLE ticks (t BIGINT PRIMARY KEY, value DOUBLE PRECISION NOT NULL);"
           "INSERT INTO ticks SELECT i, sum(" +
           step + ") OVER (ORDER BY i) FROM generate_series(0::bigint, " + std::to_string(Rows - 1) +
           ") AS i; ANALYZE ticks";
  return "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN;"
         "CREATE TABLE ticks (t INTEGER PRIMARY KEY, value REAL NOT NULL);"
         "INSERT INTO ticks WITH RECURSIVE c(i, v) AS (SELECT 0, 0.0 UNION ALL SELECT i + 1, v + " +
         step + " FROM c WHERE i < " + std::to_string(Rows - 1) + ") SELECT i, v FROM c; COMMIT";
}

struct TRun {
  std::unique_ptr<TComponent> Owner = std::make_unique<TComponent>(nullptr);
  TQVChartPanel* Panel = nullptr;
  TQVChartDatabaseSource* Source = nullptr;
};

TRun MakeRun(const TDatabaseConnectionInfo& Info, bool UsePyramid) {
  TRun r;
  r.Panel = new TQVChartPanel(r.Owner.get());
  r.Panel->SetBounds(0, 0, 1200, 600);
  r.Panel->GetLegend()->SetVisible(false);
  auto* line = new TQVLineChart(r.Owner.get());
  line->SetOptions(line->GetOptions() - coValueColors);
  line->SetPanel(r.Panel);
  r.Source = new TQVChartDatabaseSource(r.Owner.get());
  r.Source->SetEngine(Info.Engine);
  r.Source->SetDatabase(Info.Database);
  r.Source->SetTable("ticks");
  r.Source->SetXColumn("t");
  r.Source->SetColumns("value");
  r.Source->SetUsePyramid(UsePyramid);
  r.Source->SetFetch(dfSynchronous);
  r.Source->SetChart(line);
  return r;
}

double Draw(TRun& R) {
  const auto start = Clock::now();
  TOffscreenHost host(R.Panel);
  host.RenderToBitmap();
  host.SetRoot(static_cast<TControl*>(nullptr));
  return Seconds(start);
}

void Window(TRun& R, double Low, double High) {
  TQVChartAxis* axis = R.Panel->GetBottomAxis();
  axis->SetZoomMinimum(Low);
  axis->SetZoomMaximum(High);
  axis->SetZoomMinimum(Low);
}

// First picture, then zooms in by 10 down to a thousandth, each with a pan by half a window.
void Steps(const char* Name, const TDatabaseConnectionInfo& Info, bool UsePyramid, long long Rows) {
  TRun r = MakeRun(Info, UsePyramid);
  const auto start = Clock::now();
  r.Source->Open();
  const double open = Seconds(start);
  const double first = Draw(r);
  std::printf("%s: open (extent) %.3f s, first picture %.3f s (queries %.3f s, level %d), together %.3f s\n", Name,
              open, first, r.Source->GetShownWindow().Seconds, r.Source->GetShownWindow().Level, open + first);
  double worst = 0;
  const double n = static_cast<double>(Rows);
  for (double share : {0.5, 0.1, 0.01, 0.001}) {
    const double low = n * (0.5 - share / 2), high = n * (0.5 + share / 2);
    Window(r, low, high);
    const double zoom = Draw(r);
    const TDatabaseWindowInfo zoomed = r.Source->GetShownWindow();
    Window(r, low + n * share / 2, high + n * share / 2);
    const double pan = Draw(r);
    const TDatabaseWindowInfo& panned = r.Source->GetShownWindow();
    worst = std::max({worst, zoom, pan});
    std::printf(
        "%s:   window %-6g of the rows: zoom %.3f s (queries %.3f s, level %d), pan %.3f s (queries %.3f s, "
        "level %d), %d values\n",
        Name, share, zoom, zoomed.Seconds, zoomed.Level, pan, panned.Seconds, panned.Level, panned.Values);
  }
  std::printf("%s: slowest zoom or pan %.3f s; resident memory %.1f MB\n", Name, worst, ResidentMB());
}

}  // namespace

int main(int argc, char** argv) {
  long long rows = 100000000;
  if (const char* env = std::getenv("QV_BENCH_ROWS")) rows = std::atoll(env);
  std::string data = "bench-data", engine = "sqlite", database;
  bool withoutPyramid = true;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--rows") rows = std::atoll(v.c_str());
    if (a == "--data") data = v;
    if (a == "--engine") engine = v;
    if (a == "--database") database = v;
    if (a == "--without-pyramid") withoutPyramid = v != "no";
  }
  if (rows < 1000) rows = 1000;
  try {
    TDatabaseConnectionInfo info;
    if (engine == "postgresql") {
      info.Engine = dePostgreSQL;
      info.Database = database;
    } else {
      fs::create_directories(data);
      info.Database = (fs::path(data) / ("ticks-" + std::to_string(rows) + ".sqlite")).string();
    }
    std::printf("database source, %lld rows, %s\n", rows, engine.c_str());
    TRun probe = MakeRun(info, false);
    bool present = true;
    try {
      if (info.Engine == deSQLite && !fs::exists(info.Database))
        present = false;
      else {
        probe.Source->SetTable("ticks");
        probe.Source->SetQuery("");
        probe.Source->SetFilter("t < 0");  // checks the table without reading it
        probe.Source->Open();
      }
    } catch (const EDatabaseError&) {
      present = false;
    }
    probe = {};
    if (!present) {
      const auto start = Clock::now();
      ExecuteDatabaseSql(info, TicksSql(rows, info.Engine == dePostgreSQL));
      std::printf("table made in %.1f s\n", Seconds(start));
    }
    // Each run starts without a pyramid.
    ExecuteDatabaseSql(info,
                       "DROP TABLE IF EXISTS ticks__qvpyramid; DROP TABLE IF EXISTS ticks__qvpyramid_info; "
                       "DROP TABLE IF EXISTS ticks__qvpyramid_columns");
    if (withoutPyramid) Steps("without pyramid", info, true, rows);
    const auto start = Clock::now();
    const int levels = BuildDatabasePyramid(info, "ticks", "t", {"value"});
    std::printf("pyramid: %d levels built in %.1f s\n", levels, Seconds(start));
    Steps("with pyramid", info, true, rows);
    std::printf("peak resident memory of the process: %.1f MB\n", PeakMB());
  } catch (const std::exception& E) {
    std::fprintf(stderr, "qv_bench_database: %s\n", E.what());
    return 1;
  }
  return 0;
}
