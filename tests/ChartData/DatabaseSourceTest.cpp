// The database source over SQLite: what it asks per window, the picture it draws against the picture of all
// rows, the pyramid, cancellation of stale requests, errors, and passwords kept out of saved forms.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "DatabaseTestSupport.h"
#include "qv/BarCharts.h"
#include "qv/ChartData/DbConnection.h"
#include "qv/Charts.h"
#include "qv/ui/OffscreenHost.h"
#include "qv/ui/RecordingCanvas.h"
#include "qv/ui/UiThread.h"

using namespace qv;
using namespace qvtest;
namespace fs = std::filesystem;

namespace {

const std::string TicksSource = R"("Database": "ticks.sqlite", "Table": "ticks", "XColumn": "t", "Columns": "value")";

bool Contains(const std::vector<std::string>& Statements, const std::string& Part) {
  for (const std::string& s : Statements)
    if (s.find(Part) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(DatabaseSource, AsksForThePixelColumnsOfTheVisibleWindowOnlyWhenItChanges) {
  const fs::path folder = DatabaseFolder("window");
  MakeSqliteTicks(folder / "ticks.sqlite", 100000);
  auto form = DatabaseForm(folder, TicksSource);
  TQVChartDatabaseSource& source = SourceOf(*form);
  TQVCustomChartPanel& panel = PanelOf(*form);
  EXPECT_EQ(source.GetRowCount(), 100000);
  EXPECT_EQ(panel.GetBottomAxis()->GetMinimum(), 0);
  EXPECT_EQ(panel.GetBottomAxis()->GetMaximum(), 99999);
  EXPECT_EQ(panel.GetLeftAxis()->GetMinimum(), source.GetYMinimum());

  RenderPanel(panel);
  const TDatabaseWindowInfo& shown = source.GetShownWindow();
  const TQVChartValues* values = source.GetChart()->GetValues();
  EXPECT_EQ(shown.Low, 0);
  EXPECT_EQ(shown.High, 99999);
  const int32_t plotWidth = static_cast<int32_t>(std::lround(panel.GetChartRect().Width()));
  EXPECT_NEAR(shown.Pixels, plotWidth, 1);
  EXPECT_EQ(shown.Level, -1) << "no pyramid: the rows themselves";
  ASSERT_FALSE(shown.Statements.empty());
  EXPECT_TRUE(Contains(shown.Statements, "GROUP BY 1")) << shown.Statements[0];
  EXPECT_GT(values->Count(), shown.Pixels);
  EXPECT_LE(values->Count(), 4 * (shown.Pixels + 1) + 2) << "at most four values per pixel column";
  EXPECT_EQ(source.GetRequestCount(), 1);

  RenderPanel(panel);
  EXPECT_EQ(source.GetRequestCount(), 1) << "the same window is not asked again";

  Zoom(panel, 20000, 30000);
  RenderPanel(panel);
  EXPECT_EQ(source.GetRequestCount(), 2);
  EXPECT_EQ(source.GetShownWindow().Low, 20000);
  EXPECT_EQ(source.GetShownWindow().High, 30000);
  EXPECT_EQ(values->GetItem(0)->GetValue(0), 19999) << "the row before the window";
  EXPECT_EQ(values->GetItem(values->Count() - 1)->GetValue(0), 30001) << "the row after it";
  EXPECT_EQ(panel.GetBottomAxis()->GetMaximum(), 99999) << "the range stays the table's";

  panel.SetBounds(0, 0, 400, 300);
  RenderPanel(panel);
  EXPECT_EQ(source.GetRequestCount(), 3) << "a narrower plot asks again";
  EXPECT_LT(source.GetShownWindow().Pixels, plotWidth);
}

// 10^6 rows: the aggregated picture and the picture of all rows agree as the decimation test demands (a
// channel may differ by up to 48 of 255 where the anti-aliasing of joins falls differently; beyond that at
// most one pixel in 4,000), unzoomed and zoomed; also for an area and for bars.
TEST(DatabaseSource, DrawsThePictureOfAllRows) {
  const fs::path folder = DatabaseFolder("equal");
  MakeSqliteTicks(folder / "ticks.sqlite", 1000000);
  auto form = DatabaseForm(folder, TicksSource);
  TQVCustomChartPanel& panel = PanelOf(*form);
  const struct { double Low, High; } windows[] = {{0, 0}, {250000, 262000}, {500000, 500900}};
  for (const auto& w : windows) {
    if (w.Low < w.High) Zoom(panel, w.Low, w.High);
    const auto aggregated = RenderPanel(panel);
    const auto all =
        RenderAllRows(folder, *OpenSqliteConnection((folder / "ticks.sqlite").string(), false), w.Low, w.High);
    const std::string name = "equal-" + std::to_string(static_cast<int64_t>(w.Low));
    aggregated->SaveToFile((folder / (name + ".png")).string());
    all->SaveToFile((folder / (name + "-all.png")).string());
    const int64_t limit = aggregated->Width() * aggregated->Height() / 4000;
    EXPECT_LE(DifferingPixels(*aggregated, *all, 48), limit) << name;
    EXPECT_LE(SourceOf(*form).GetChart()->GetValues()->Count(), 4 * 600 + 2);
  }
}

TEST(DatabaseSource, ThePyramidAnswersCoarseWindowsAndTheRowsFineOnes) {
  const fs::path folder = DatabaseFolder("pyramid");
  MakeSqliteTicks(folder / "ticks.sqlite", 1000000);
  {
    auto form = DatabaseForm(folder, TicksSource);
    EXPECT_FALSE(SourceOf(*form).HasPyramid());
    EXPECT_GE(SourceOf(*form).BuildPyramid(folder.string()), 4);
  }
  auto form = DatabaseForm(folder, TicksSource);
  TQVChartDatabaseSource& source = SourceOf(*form);
  TQVCustomChartPanel& panel = PanelOf(*form);
  ASSERT_TRUE(source.HasPyramid());
  EXPECT_EQ(source.GetRowCount(), 1000000);
  EXPECT_EQ(source.GetXMinimum(), 0);
  EXPECT_EQ(source.GetXMaximum(), 999999);

  const auto coarse = RenderPanel(panel);
  EXPECT_GE(source.GetShownWindow().Level, 6);
  EXPECT_TRUE(Contains(source.GetShownWindow().Statements, "ticks__qvpyramid"));
  const auto all = RenderAllRows(folder, *OpenSqliteConnection((folder / "ticks.sqlite").string(), false), 0, 0);
  coarse->SaveToFile((folder / "pyramid.png").string());
  // Buckets that reach over a pixel column's edge count for the column of their first row, which moves an
  // extreme by a column now and then: at most one pixel in 50 differs.
  EXPECT_LE(DifferingPixels(*coarse, *all, 48), coarse->Width() * coarse->Height() / 50);

  Zoom(panel, 400000, 401000);
  RenderPanel(panel);
  EXPECT_EQ(source.GetShownWindow().Level, -1) << "a thousand rows come from the table";

  Zoom(panel, 100000, 900000);
  RenderPanel(panel);
  EXPECT_EQ(source.GetShownWindow().Low, 100000);
  EXPECT_GE(source.GetShownWindow().Level, 6);
  const auto* values = source.GetChart()->GetValues();
  EXPECT_EQ(values->GetItem(0)->GetValue(0), 99999) << "the edges come from the rows";
  EXPECT_EQ(values->GetItem(values->Count() - 1)->GetValue(0), 900001);
}

// Three windows in quick succession: the first is interrupted, the second never runs, the third is shown.
TEST(DatabaseSource, ANewerWindowCancelsTheOlderRequests) {
  const fs::path folder = DatabaseFolder("cancel");
  MakeSqliteTicks(folder / "ticks.sqlite", 20000);
  // A filter whose sub-query takes a while, once per statement.
  auto form = DatabaseForm(
      folder,
      TicksSource +
          R"(, "Filter": "(WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 2000000) SELECT count(*) FROM s) > 0")");
  TQVChartDatabaseSource& source = SourceOf(*form);
  TQVCustomChartPanel& panel = PanelOf(*form);
  source.SetFetch(dfAsynchronous);
  RenderPanel(panel);
  ASSERT_TRUE(source.IsBusy());
  Zoom(panel, 1000, 2000);
  RenderPanel(panel);
  Zoom(panel, 5000, 6000);
  RenderPanel(panel);
  EXPECT_EQ(source.GetChart()->GetValues()->Count(), 0) << "nothing arrived yet: the last picture stays";
  ASSERT_TRUE(source.WaitIdle(60));
  EXPECT_EQ(source.GetRequestCount(), 3);
  EXPECT_EQ(source.GetAnswerCount(), 1);
  source.Close();  // counts the interrupted request
  EXPECT_EQ(source.GetCancelCount(), 2);
  EXPECT_EQ(source.GetShownWindow().Low, 5000);
  EXPECT_EQ(source.GetShownWindow().High, 6000);
}

// Results reach the series only on the user-interface thread: an offscreen frame runs them first.
TEST(DatabaseSource, AnswersArriveThroughThePostedTasks) {
  const fs::path folder = DatabaseFolder("posted");
  MakeSqliteTicks(folder / "ticks.sqlite", 5000);
  auto form = DatabaseForm(folder, TicksSource);
  TQVChartDatabaseSource& source = SourceOf(*form);
  source.SetFetch(dfAsynchronous);
  TOffscreenHost host(&PanelOf(*form));
  host.ProcessFrame();
  EXPECT_EQ(source.GetChart()->GetValues()->Count(), 0);
  while (source.IsBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(source.GetChart()->GetValues()->Count(), 0) << "not before the user-interface thread runs it";
  EXPECT_GE(PostedTaskCount(), 1);
  host.ProcessFrame();
  EXPECT_GT(source.GetChart()->GetValues()->Count(), 0);
  EXPECT_EQ(source.GetAnswerCount(), 1);
  host.SetRoot(static_cast<TControl*>(nullptr));
}

TEST(DatabaseSource, ErrorsOnOpeningNameTheProblem) {
  const fs::path folder = DatabaseFolder("errors");
  MakeSqliteTicks(folder / "ticks.sqlite", 100);
  std::ofstream(folder / "junk.sqlite") << "not a database at all, just some text that is long enough to be read";
  const struct {
    std::string Properties, Message;
  } cases[] = {
      {R"("Database": "missing.sqlite", "Table": "ticks", "XColumn": "t", "Columns": "value")",
       "\"missing.sqlite\": no such file beside the form"},
      {R"("Database": "../ticks.sqlite", "Table": "ticks", "XColumn": "t", "Columns": "value")",
       "a form may only name files in its own folder or below it"},
      {R"("Database": "junk.sqlite", "Table": "ticks", "XColumn": "t", "Columns": "value")", "file is not a database"},
      {R"("Database": "ticks.sqlite", "Table": "prices", "XColumn": "t", "Columns": "value")",
       "Source1: SQLite: no such table: prices"},
      {R"("Database": "ticks.sqlite", "Table": "ticks", "XColumn": "t", "Columns": "value, volume")",
       "Source1: SQLite: no such column: volume"},
      {R"("Database": "ticks.sqlite", "Table": "ticks", "XColumn": "t", "Columns": "value", "Filter": "t >")",
       "Source1: SQLite: near \")\": syntax error"},
      {R"("Database": "ticks.sqlite", "Table": "ticks", "XColumn": "t", "Columns": "value", "Filter": "1); DELETE FROM ticks; SELECT (1")",
       "more than one statement"},
      {R"("Database": "ticks.sqlite", "Table": "ticks", "XColumn": "t")", "Source1: no value columns named"},
      {R"("Table": "ticks", "XColumn": "t", "Columns": "value")", "Source1: no SQLite database named"},
      {R"("Database": "ticks.sqlite", "Query": "SELECT t, value FROM ticks", "Table": "ticks", "XColumn": "t", "Columns": "value")",
       "Source1: name either a table or a query"},
  };
  for (const auto& c : cases) ExpectFormFails(folder, c.Properties, c.Message);
  auto conn = OpenSqliteConnection((folder / "ticks.sqlite").string(), false);
  EXPECT_EQ(conn->Query("SELECT count(*) FROM ticks").At(0, 0), 100) << "the form's SQL changed nothing";
  ExpectFormFails(folder, TicksSource, "Source1: a TQVBarChart places its values by index", "TQVBarChart");
}

// A window that fails (here the table went away after opening) empties the series and reports the message:
// raised from a synchronous draw, through OnError and GetLastError when asynchronous.
TEST(DatabaseSource, AFailingWindowDrawsNothingAndSaysWhy) {
  const fs::path folder = DatabaseFolder("failing");
  MakeSqliteTicks(folder / "ticks.sqlite", 1000);
  for (TDatabaseFetch fetch : {dfSynchronous, dfAsynchronous}) {
    auto form = DatabaseForm(folder, TicksSource);
    TQVChartDatabaseSource& source = SourceOf(*form);
    TQVCustomChartPanel& panel = PanelOf(*form);
    source.SetFetch(fetch);
    std::string reported;
    source.SetOnError([&](TObject*, const std::string& Message) { reported = Message; });
    RenderPanel(panel);
    source.WaitIdle(30);
    ASSERT_GT(source.GetChart()->GetValues()->Count(), 0);
    OpenSqliteConnection((folder / "ticks.sqlite").string(), true)->Execute("ALTER TABLE ticks RENAME TO gone");
    Zoom(panel, 100, 200);
    if (fetch == dfSynchronous) {
      EXPECT_THROW(RenderPanel(panel), EDatabaseError);
    } else {
      RenderPanel(panel);
      source.WaitIdle(30);
    }
    EXPECT_NE(source.GetLastError().find("no such table: ticks"), std::string::npos) << source.GetLastError();
    EXPECT_EQ(reported, source.GetLastError());
    EXPECT_EQ(source.GetChart()->GetValues()->Count(), 0);
    EXPECT_EQ(source.GetShownWindow().Values, 0);
    OpenSqliteConnection((folder / "ticks.sqlite").string(), true)->Execute("ALTER TABLE gone RENAME TO ticks");
  }
}

TEST(DatabaseSource, APasswordIsNeverWrittenIntoAForm) {
  for (const char* database : {"host=127.0.0.1 port=1 dbname=ticks user=chart password=s3cret",
                               "postgresql://chart:s3cret@127.0.0.1:1/ticks"}) {
    TComponent owner(nullptr);
    auto* source = new TQVChartDatabaseSource(&owner);
    source->SetName("Source1");
    source->SetEngine(dePostgreSQL);
    source->SetDatabase(database);
    EXPECT_EQ(source->GetPassword(), "s3cret");
    EXPECT_EQ(source->GetDatabase().find("s3cret"), std::string::npos) << source->GetDatabase();
    EXPECT_NE(source->GetDatabase().find("dbname='ticks'"), std::string::npos) << source->GetDatabase();
    const std::string saved = WriteForm(owner);
    EXPECT_EQ(saved.find("s3cret"), std::string::npos) << saved;
    EXPECT_NE(saved.find("TQVChartDatabaseSource"), std::string::npos);
  }
}

// A connection string that still holds its password (from the environment, say) is named without it.
TEST(DatabaseSource, AFailedConnectionDoesNotShowThePassword) {
  for (const char* database : {"host=127.0.0.1 port=1 dbname=ticks user=chart password=s3cret connect_timeout=5",
                               "postgresql://chart:s3cret@127.0.0.1:1/ticks?connect_timeout=5"}) {
    try {
      OpenPostgresConnection(database, "", false);
      ADD_FAILURE() << "no server listens on port 1";
    } catch (const EDatabaseError& E) {
      EXPECT_EQ(E.Message().find("s3cret"), std::string::npos) << E.Message();
      EXPECT_NE(E.Message().find("cannot connect to the PostgreSQL database"), std::string::npos) << E.Message();
    }
  }
}

// The password leaves the connection string whichever of Engine and Database is set first.
TEST(DatabaseSource, APasswordNamedBeforeTheEngineIsKeptOutOfTheForm) {
  TComponent owner(nullptr);
  auto* source = new TQVChartDatabaseSource(&owner);
  source->SetName("Source1");
  source->SetDatabase("host=127.0.0.1 port=1 dbname=ticks user=chart password=s3cret");
  source->SetEngine(dePostgreSQL);
  EXPECT_EQ(source->GetPassword(), "s3cret");
  EXPECT_EQ(source->GetDatabase().find("s3cret"), std::string::npos) << source->GetDatabase();
  const std::string saved = WriteForm(owner);
  EXPECT_EQ(saved.find("s3cret"), std::string::npos) << saved;
}

TEST(DatabaseSource, AnEmptyDatabaseComesFromTheEnvironment) {
  const fs::path folder = DatabaseFolder("environment");
  MakeSqliteTicks(folder / "elsewhere.sqlite", 300);
  setenv("QVCHART_DATABASE", (folder / "elsewhere.sqlite").c_str(), 1);
  auto form = DatabaseForm(folder, R"("Table": "ticks", "XColumn": "t", "Columns": "value")");
  unsetenv("QVCHART_DATABASE");
  EXPECT_EQ(SourceOf(*form).GetRowCount(), 300);
}

// Bars take each pixel column's highest and lowest bar, candles one aggregated candle per column.
TEST(DatabaseSource, BarsAndCandlesTakeTheirColumnsExtremes) {
  const fs::path folder = DatabaseFolder("kinds");
  {
    auto conn = OpenSqliteConnection((folder / "ohlc.sqlite").string(), true);
    conn->Execute(
        "CREATE TABLE ohlc (t INTEGER PRIMARY KEY, average REAL, high REAL, low REAL, close REAL, open REAL);"
        "INSERT INTO ohlc WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 99999) "
        "SELECT i, 50, 60 + i % 7, 40 - i % 5, 50 + i % 3, 50 - i % 3 FROM c");
  }
  auto candles = DatabaseForm(folder,
                              R"("Database": "ohlc.sqlite", "Table": "ohlc", "XColumn": "t",
                                 "Columns": "average, high, low, close, open")",
                              "TQVCandleStickChart");
  RenderPanel(PanelOf(*candles));
  const TQVChartValues* v = SourceOf(*candles).GetChart()->GetValues();
  ASSERT_GT(v->Count(), 100);
  EXPECT_LE(v->Count(), 601);
  const TQVChartValue* first = v->GetItem(0);
  EXPECT_EQ(first->GetValue(TQVHighLowAverageChartValue::HighDim), 66);
  EXPECT_EQ(first->GetValue(TQVHighLowAverageChartValue::LowDim), 36);
  EXPECT_EQ(first->GetValue(TQVCandleStickChartValue::OpenDim), 50) << "the first open of the column";
  EXPECT_EQ(first->GetValue(TQVHighLowAverageChartValue::AverageDim), 50);

  auto bars = DatabaseForm(folder, R"("Database": "ohlc.sqlite", "Table": "ohlc", "XColumn": "t", "Columns": "low")",
                           "TQVSparseBarChart", "bars");
  RenderPanel(PanelOf(*bars));
  const TQVChartValues* b = SourceOf(*bars).GetChart()->GetValues();
  ASSERT_GE(b->Count(), 2);
  EXPECT_EQ(b->GetItem(0)->GetValue(1), 40);
  EXPECT_EQ(b->GetItem(1)->GetValue(1), 36);
  EXPECT_EQ(b->GetItem(0)->GetValue(0), b->GetItem(1)->GetValue(0)) << "both at the column's first X";
}
