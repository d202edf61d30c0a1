/*
 * Feeds a chart from a database with only the rows its visible X window needs, reduced to a few
 * values per pixel column. Open connects, checks the source, reads its extent, fits the axes and
 * becomes the chart's value feed. Each drawing then reaches ChartDrawing, which passes a changed
 * window to Request. The query runs at once or on the fetcher's thread, and Apply puts the answer
 * into the chart unless a newer request has replaced it. The fetcher, the queries and the
 * connection depend on each other in that order, so Close takes them down in the same order.
 */
#include "qv/ChartData/ChartDatabase.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <thread>

#include "qv/BarCharts/BarChart.h"
#include "qv/BarCharts/HighLowAverageChart.h"
#include "qv/BarCharts/SparseBarChart.h"
#include "qv/ChartData/DbConnection.h"
#include "qv/ChartData/DbFetcher.h"
#include "qv/ChartData/DbQueries.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartCsv.h"
#include "qv/ChartPanel/ChartValues.h"
#include "qv/SeriesPass/AxisMapping.h"
#include "qv/rtl/Restore.h"
#include "qv/ui/ClassRegistry.h"
#include "qv/ui/Collection.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/Properties.h"
#include "qv/ui/UiThread.h"

namespace qv {

namespace fs = std::filesystem;

// One window to read. Request gives it a Generation, by which Apply recognises an answer that has
// been overtaken.
struct TQVChartDatabaseSource::TRequest {
  int64_t Generation = 0;
  TDbWindow Window;
};

// The result of one request. A non-empty Error means that the query failed and Answer holds
// nothing to show.
struct TQVChartDatabaseSource::TAnswer {
  int64_t Generation = 0;
  TDbWindow Window;
  TDbWindowAnswer Answer;
  std::string Error;
};

// Lives as long as the source; answers posted to the user-interface thread hold it weakly.
class TQVChartDatabaseSource::TAlive {
 public:
  explicit TAlive(TQVChartDatabaseSource& S) : Source(S) {}
  TQVChartDatabaseSource& Source;
};

namespace {

// Splits at commas, trims spaces and tabs and drops empty names: "a, ,b " gives "a" and "b". When
// no comma is left, end becomes the length, so the last name is still taken and pos then passes
// the end. An empty list gives no names.
std::vector<std::string> SplitNames(const std::string& List) {
  std::vector<std::string> names;
  size_t pos = 0;
  while (pos <= List.size()) {
    size_t end = List.find(',', pos);
    if (end == std::string::npos) end = List.size();
    std::string name = List.substr(pos, end - pos);
    const size_t b = name.find_first_not_of(" \t"), e = name.find_last_not_of(" \t");
    if (b != std::string::npos) names.push_back(name.substr(b, e - b + 1));
    pos = end + 1;
  }
  return names;
}

// How a kind of series takes one bucket.
enum TShape : uint8_t {
  shLine,      // first, lowest, highest, last: the same line as all rows
  shExtremes,  // bars: the highest and the lowest bar of the column
  shSummary,   // high-low-average and candles: one value per column, each dimension its own aggregate
};

TShape ShapeOf(const TQVCustomChart& Chart) {
  if (Chart.InheritsFrom(TQVHighLowAverageChart::StaticClass())) return shSummary;
  if (Chart.InheritsFrom(TQVCustomSparseBarChart::StaticClass())) return shExtremes;
  return shLine;
}

// The summary's aggregate of dimension Dim (1 Average, 2 High, 3 Low, 4 Close, 5 Open).
double Summary(int32_t Dim, const TDbColumnAggregate& A, double Count) {
  switch (Dim) {
    case TQVHighLowAverageChartValue::HighDim:
      return A.Max;
    case TQVHighLowAverageChartValue::LowDim:
      return A.Min;
    case TQVCandleStickChartValue::CloseDim:
      return A.Last;
    case TQVCandleStickChartValue::OpenDim:
      return A.First;
    default:
      // The average is made from sum and count; an empty count falls back to the first value
      // instead of dividing by zero.
      return Count > 0 ? A.Sum / Count : A.First;
  }
}

// Replaces Chart's values by the answer, shaped for its kind. Answers the number of values.
int32_t FillValues(TQVCustomChart& Chart, const TDbWindowAnswer& A) {
  TQVChartValues* values = Chart.GetValues();
  const TShape shape = ShapeOf(Chart);
  const int32_t dims = values->GetDimensionCount();
  // One buffer serves every value added. Dimensions past the second stay 0 for lines and bars;
  // only the summary shape writes them.
  std::vector<double> one(static_cast<size_t>(dims), 0.0);
  // Held until the function returns, so that the Clear and all the Adds fall inside one collection
  // update.
  TCollectionUpdate bracket(*values);
  values->Clear();
  const auto add = [&](double X, double Y) {
    one[0] = X;
    if (dims > 1) one[1] = Y;
    values->Add(std::span<const double>(one));
  };
  const auto addRow = [&](const TDbRow& Row) {
    if (Row.Present && !Row.Values.empty()) add(Row.X, Row.Values[0]);
  };
  // Only a line takes the rows on either side of the window: they let it run on to both edges
  // instead of stopping at the first and last bucket.
  if (shape == shLine) addRow(A.Before);
  for (const TDbBucket& b : A.Buckets) {
    if (b.Columns.empty()) continue;
    const TDbColumnAggregate& c = b.Columns[0];
    switch (shape) {
      case shLine: {
        // Every X of the bucket maps to its pixel column: the extremes sit between the first and the last.
        const double mid = b.XFirst + (b.XLast - b.XFirst) / 2;
        add(b.XFirst, c.First);
        // A bucket of one row is complete with its first point. Otherwise up to three more follow:
        // X from 10 to 12 with first 3, lowest 1, highest 9 and last 5 gives (10,3), (11,1),
        // (11,9), (12,5). An extreme equal to the first or last value is left out, as it would add
        // nothing to the column.
        if (b.Count > 1) {
          const bool minFirst = true;
          const double inner[2] = {minFirst ? c.Min : c.Max, minFirst ? c.Max : c.Min};
          for (double y : inner)
            if (y != c.First && y != c.Last) add(mid, y);
          add(b.XLast, c.Last);
        }
        break;
      }
      case shExtremes:
        // Both bars stand at the same X; the second is left out when all values of the bucket are
        // equal.
        add(b.XFirst, c.Max);
        if (c.Min != c.Max) add(b.XFirst, c.Min);
        break;
      case shSummary:
        one[0] = b.XFirst;
        // Dimension 0 is X, so dimension d reads column d - 1: dimension 2 takes its aggregate
        // from Columns[1]. A dimension without a column gets 0.
        for (int32_t d = 1; d < dims; ++d)
          one[static_cast<size_t>(d)] =
              static_cast<size_t>(d - 1) < b.Columns.size() ? Summary(d, b.Columns[d - 1], b.Count) : 0.0;
        values->Add(std::span<const double>(one));
        break;
    }
  }
  if (shape == shLine) addRow(A.After);
  return values->Count();
}

std::string Named(const TComponent& C) { return C.GetName().empty() ? C.ClassName() : C.GetName(); }

}  // namespace

// ---- the pyramid

namespace {

// Opens the database by the name given. The lookup in a form's folder and in the environment
// belongs to the component and is not done here.
std::unique_ptr<TDbConnection> WritableConnection(const TDatabaseConnectionInfo& Connection) {
  return Connection.Engine == dePostgreSQL ? OpenPostgresConnection(Connection.Database, Connection.Password, true)
                                           : OpenSqliteConnection(Connection.Database, true);
}

}  // namespace

void ExecuteDatabaseSql(const TDatabaseConnectionInfo& Connection, const std::string& Sql) {
  WritableConnection(Connection)->Execute(Sql);
}

int32_t BuildDatabasePyramid(const TDatabaseConnectionInfo& Connection, const std::string& Table,
                             const std::string& XColumn, const std::vector<std::string>& Columns) {
  std::unique_ptr<TDbConnection> conn = WritableConnection(Connection);
  TDbRowSource rowSource;
  rowSource.Table = Table;
  rowSource.XColumn = XColumn;
  rowSource.Columns = Columns;
  const TDbPyramid p = BuildPyramid(*conn, rowSource);
  // Both end levels count: base level 4 and top level 9 make 6 levels. Without a pyramid the
  // answer is 0.
  return p.Present ? p.TopLevel - p.BaseLevel + 1 : 0;
}

// ---- TQVChartDatabaseSource

QV_DEFINE_CLASS(TQVChartDatabaseSource, TComponent, (MakeInstance<TQVChartDatabaseSource, TComponent>),
                &TQVChartDatabaseSource::Published, 0)

static const TClassRegistration ChartDatabaseSourceRegistration(TQVChartDatabaseSource::StaticClass());

// The password has no entry here, so a form does not save it through this list.
void TQVChartDatabaseSource::Published(TPropertyList& L) {
  using S = TQVChartDatabaseSource;
  L.Add("Engine", &S::GetEngine, &S::SetEngine).Default(deSQLite);
  L.Add("Database", &S::GetDatabase, &S::SetDatabase).Default("");
  L.Add("Table", &S::GetTable, &S::SetTable).Default("");
  L.Add("Query", &S::GetQuery, &S::SetQuery).Default("");
  L.Add("XColumn", &S::GetXColumn, &S::SetXColumn).Default("");
  L.Add("Columns", &S::GetColumns, &S::SetColumns).Default("");
  L.Add("Filter", &S::GetFilter, &S::SetFilter).Default("");
  L.Add("UsePyramid", &S::GetUsePyramid, &S::SetUsePyramid).Default(true);
  L.AddReference("Chart", &S::GetChart, &S::SetChart);
}

TQVChartDatabaseSource::TQVChartDatabaseSource(TComponent* AOwner) : TComponent(AOwner) {}

// Close comes first, so the fetcher has stopped before anything it uses goes. SetChart then
// withdraws the free notification, without which the chart would keep a pointer to this source.
TQVChartDatabaseSource::~TQVChartDatabaseSource() {
  Close();
  SetChart(nullptr);
}

// The open queries were built from a copy of the old settings, so a change closes the source. It
// stays closed until Open is called again.
void TQVChartDatabaseSource::Changed() {
  if (IsOpen()) Close();
}

void TQVChartDatabaseSource::SetEngine(TDatabaseEngine Value) {
  if (Value == FEngine) return;
  FEngine = Value;
  Changed();
  // A connection string named before the engine gives up its password now (one libpq cannot read stays as it
  // is: connecting names the fault).
  if (FEngine != dePostgreSQL) return;
  try {
    // Passes a copy because the setter overwrites FDatabase, the very string its reference would
    // otherwise name.
    SetDatabase(std::string(FDatabase));
  } catch (const EDatabaseError&) {
  }
}

void TQVChartDatabaseSource::SetDatabase(const std::string& Value) {
  std::string database = Value, password;
  // A password never stays in the string a form saves.
  if (FEngine == dePostgreSQL && (Value.find("password") != std::string::npos || Value.find('@') != std::string::npos))
    database = SplitPostgresPassword(Value, password);
  // A string without a password leaves the one set earlier in place.
  if (!password.empty()) FPassword = password;
  if (database == FDatabase) return;
  FDatabase = database;
  Changed();
}

void TQVChartDatabaseSource::SetPassword(const std::string& Value) {
  if (Value == FPassword) return;
  FPassword = Value;
  Changed();
}

// An equal value returns early, so that writing a setting back unchanged does not close an open
// source.
#define QV_DB_SETTER(Name, Field)                                \
  void TQVChartDatabaseSource::Set##Name(const std::string& V) { \
    if (V == Field) return;                                      \
    Field = V;                                                   \
    Changed();                                                   \
  }
QV_DB_SETTER(Table, FTable)
QV_DB_SETTER(Query, FQuery)
QV_DB_SETTER(XColumn, FXColumn)
QV_DB_SETTER(Columns, FColumns)
QV_DB_SETTER(Filter, FFilter)
#undef QV_DB_SETTER

void TQVChartDatabaseSource::SetUsePyramid(bool Value) {
  if (Value == FUsePyramid) return;
  FUsePyramid = Value;
  Changed();
}

// The old chart's feed is withdrawn only if it is still this source, as another feed may have
// taken its place. The new chart gets the feed at once only while the source is open; otherwise
// Open sets it. Clearing FAsked makes the next drawing ask even when the new chart shows the same
// window.
void TQVChartDatabaseSource::SetChart(TQVCustomChart* Value) {
  if (Value == FChart) return;
  if (FChart != nullptr) {
    if (FChart->GetValueFeed() == this) FChart->SetValueFeed(nullptr);
    FChart->RemoveFreeNotification(this);
  }
  FChart = Value;
  if (FChart != nullptr) {
    FChart->FreeNotification(this);
    if (IsOpen()) FChart->SetValueFeed(this);
  }
  FAsked = false;
}

void TQVChartDatabaseSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The chart is going away: the pointer is dropped here, before Close or a late answer could use
  // it.
  if (Operation == opRemove && AComponent == FChart) {
    if (FChart->GetValueFeed() == this) FChart->SetValueFeed(nullptr);
    FChart = nullptr;
  }
}

TDbRowSource TQVChartDatabaseSource::RowSource() const {
  TDbRowSource s;
  s.Table = FTable;
  s.Query = FQuery;
  s.XColumn = FXColumn;
  s.Columns = SplitNames(FColumns);
  s.Filter = FFilter;
  return s;
}

// Chooses the database in steps: an empty name is replaced by the environment variable, PostgreSQL
// takes the result as it stands, and SQLite insists on a name. Only a file name set on the
// component is looked up in Folder; ":memory:", a name from the environment, or any name when
// Folder is empty is used unchanged.
std::string TQVChartDatabaseSource::ResolvedDatabase(const std::string& Folder) const {
  std::string database = FDatabase;
  bool fromEnvironment = false;
  if (database.empty()) {
    if (const char* env = std::getenv("QVCHART_DATABASE")) database = env;
    fromEnvironment = true;
  }
  if (FEngine == dePostgreSQL) return database;
  if (database.empty()) throw EDatabaseError("no SQLite database named (set Database or QVCHART_DATABASE)");
  if (database == ":memory:" || Folder.empty() || fromEnvironment) return database;
  // A form names its database as it names CSV files: inside its own folder.
  try {
    return ResolveFormFilePath(Folder, database, "SQLite");
  } catch (const EDatabaseError&) {
    throw;
  } catch (const Exception& E) {
    // Callers such as BuildPyramid catch EDatabaseError only, so other failures of the lookup are
    // turned into one with the same message.
    throw EDatabaseError(E.Message());
  }
}

std::unique_ptr<TDbConnection> TQVChartDatabaseSource::Connect(const std::string& Folder, bool Writable) const {
  const std::string database = ResolvedDatabase(Folder);
  return FEngine == dePostgreSQL ? OpenPostgresConnection(database, FPassword, Writable)
                                 : OpenSqliteConnection(database, Writable);
}

bool TQVChartDatabaseSource::HasPyramid() const noexcept { return FQueries != nullptr && FQueries->Pyramid().Present; }

void TQVChartDatabaseSource::Open(const std::string& Folder) {
  Close();
  try {
    FConnection = Connect(Folder, false);
    if (FChart != nullptr && FChart->GetValues()->GetDimensionCount() < 2)
      throw EDatabaseError("a " + std::string(FChart->ClassName()) +
                           " places its values by index; a database source fills series with X values");
    // Kept in a local until every check has passed, so a failed Open leaves FQueries null. On an
    // exception the local is destroyed before the handler frees the connection it refers to.
    auto queries = std::make_unique<TDbQueries>(*FConnection, RowSource());
    queries->Check();
    queries->FindPyramid(FUsePyramid);
    const TDbExtent e = queries->Extent();
    FRows = e.Rows;
    FXMin = e.XMin;
    FXMax = e.XMax;
    // NaN means that no finite value was seen yet. The loop merges all columns into one Y range:
    // minimums 3 and -2 give -2. If none is finite the NaN stays, and SetAxes leaves the vertical
    // axis alone.
    FYMin = std::numeric_limits<double>::quiet_NaN();
    FYMax = FYMin;
    for (size_t c = 0; c < e.Min.size(); ++c) {
      if (std::isfinite(e.Min[c])) FYMin = std::isnan(FYMin) ? e.Min[c] : std::min(FYMin, e.Min[c]);
      if (std::isfinite(e.Max[c])) FYMax = std::isnan(FYMax) ? e.Max[c] : std::max(FYMax, e.Max[c]);
    }
    FQueries = std::move(queries);
  } catch (...) {
    // The message names the source when a form is read (the reader names the component).
    FConnection.reset();
    throw;
  }
  FFolder = Folder;
  // Made anew by each Open, so an answer still posted from an earlier opening finds its own token
  // gone and is dropped.
  FAlive = std::make_shared<TAlive>(*this);
  FAsked = false;
  if (FChart != nullptr) {
    // The feed is set before the repaint, because the drawing it causes is what asks for the first
    // window.
    FChart->SetValueFeed(this);
    SetAxes();
    FChart->Repaint();
  }
}

void TQVChartDatabaseSource::Close() {
  // The fetcher's count is taken over before it is destroyed, or its interrupted queries would be
  // lost from the total.
  if (FFetcher != nullptr) FCancels += FFetcher->InterruptedCount();
  FFetcher.reset();  // interrupts and joins before the connection goes
  FAlive.reset();
  FQueries.reset();
  FConnection.reset();
  FAsked = false;
  if (FChart != nullptr && FChart->GetValueFeed() == this) FChart->SetValueFeed(nullptr);
}

void TQVChartDatabaseSource::SetAxes() {
  if (FChart == nullptr || !(FRows > 0)) return;
  // Sets only the ends that are still automatic. With an axis at 0 to 10 and a new range of 20 to
  // 30, the maximum goes to 30 first, then the minimum to 20. With a new range below the old one,
  // the minimum goes first.
  const auto fit = [](TQVChartAxis* Axis, double Lo, double Hi) {
    if (Axis == nullptr || !std::isfinite(Lo) || !std::isfinite(Hi)) return;
    // Read before the setters run, since setting an end can clear its automatic bit and the later
    // tests need the original state.
    const TAxisOptions o = Axis->GetOptions();
    // The maximum first when the new range lies above the old one, so that neither end pulls the other.
    if (o.Contains(aoAutoMaximum) && Lo > Axis->GetMaximum()) Axis->SetMaximum(Hi);
    if (o.Contains(aoAutoMinimum)) Axis->SetMinimum(Lo);
    if (o.Contains(aoAutoMaximum)) Axis->SetMaximum(Hi);
    // An end equal to the one set leaves its automatic bit: the values must not move it.
    Axis->SetOptions(Axis->GetOptions() - aoAutoMinimum - aoAutoMaximum);
  };
  fit(FChart->GetHorizontalAxis(), FXMin, FXMax);
  fit(FChart->GetVerticalAxis(), FYMin, FYMax);
}

void TQVChartDatabaseSource::ChartDrawing(TQVCustomChart& Chart, TCanvas&, const TRectF& ARect) {
  // While Apply or Fail changes the values, a drawing must not ask for a window again.
  if (&Chart != FChart || !IsOpen() || FApplying) return;
  const TQVChartAxis* axis = Chart.GetHorizontalAxis();
  if (axis == nullptr) return;
  const TAxisMapping mapping(*axis, ARect);
  double lo = 0, hi = 0;
  axis->GetDisplayWindow(lo, hi);
  TRequest r;
  r.Window.Low = lo;
  r.Window.High = hi;
  r.Window.Start = mapping.SpanStart();
  r.Window.Span = mapping.SpanEnd() - mapping.SpanStart();
  // A repaint with the same window and pixel span ends here. This also stops the cycle in which an
  // answer changes the chart, the chart repaints and the repaint asks again. Any difference, such
  // as a resize, counts as a new window.
  if (FAsked && lo == FAskedLow && hi == FAskedHigh && r.Window.Start == FAskedStart && r.Window.Span == FAskedSpan)
    return;
  // Recorded before the request is made, so a window that fails is not tried again on every
  // repaint. Refresh, Open or a new chart clears the mark.
  FAsked = true;
  FAskedLow = lo;
  FAskedHigh = hi;
  FAskedStart = r.Window.Start;
  FAskedSpan = r.Window.Span;
  if (!mapping.IsLinear()) {
    Fail(Named(*this) + ": a database source draws on linear X axes only");
    return;
  }
  Request(r);
}

void TQVChartDatabaseSource::Refresh() {
  FAsked = false;
  if (FChart != nullptr) FChart->Repaint();
}

// Numbers the request and runs it in one of two ways. The synchronous way applies the answer
// before returning and throws on a database error. The asynchronous way returns at once, and
// errors reach the user through Fail. The automatic mode goes asynchronous only if HasUiWakeUp
// says so.
void TQVChartDatabaseSource::Request(const TRequest& R) {
  ++FRequests;
  TRequest request = R;
  request.Generation = ++FGeneration;
  const bool async = FFetch == dfAsynchronous || (FFetch == dfAuto && HasUiWakeUp());
  if (!async) {
    TAnswer a;
    a.Generation = request.Generation;
    a.Window = request.Window;
    const auto run = [&] {
      try {
        a.Answer = FQueries->Window(request.Window);
      } catch (const EDatabaseError& E) {
        a.Error = E.Message();
      }
    };
    // A fetcher left from earlier asynchronous requests may be using the same connection, so the
    // query then has to run under its lock.
    if (FFetcher != nullptr)
      FFetcher->Locked(run);
    else
      run();
    Apply(a);
    // Apply has passed the error to Fail, which stored it in FLastError with the component's name
    // in front.
    if (!a.Error.empty()) throw EDatabaseError(FLastError);
    return;
  }
  if (FFetcher == nullptr) FFetcher = std::make_unique<TDbFetcher>(*FConnection);
  std::weak_ptr<TAlive> alive = FAlive;
  // A plain pointer is enough for the worker: Close joins the fetcher before it frees the queries.
  // The posted answer can outlive the source, so it holds the weak token instead.
  TDbQueries* queries = FQueries.get();
  const bool dropped = FFetcher->Submit([alive, queries, request](bool& Interrupted) {
    auto answer = std::make_shared<TAnswer>();
    answer->Generation = request.Generation;
    answer->Window = request.Window;
    try {
      answer->Answer = queries->Window(request.Window);
    } catch (const EDatabaseInterrupted&) {
      // An interrupted query posts no answer at all; the fetcher is told through the flag and
      // counts it.
      Interrupted = true;
      return;
    } catch (const EDatabaseError& E) {
      answer->Error = E.Message();
    } catch (const std::exception& E) {
      answer->Error = E.what();
    }
    // The chart is touched only by the posted task, not by the worker. If the source was closed
    // meanwhile, the lock fails and the answer is discarded.
    PostToUiThread([alive, answer] {
      if (const std::shared_ptr<TAlive> a = alive.lock()) a->Source.Apply(*answer);
    });
  });
  if (dropped) ++FCancels;
}

void TQVChartDatabaseSource::Apply(TAnswer& A) {
  // With FGeneration at 8, an answer numbered 7 is discarded even if it failed, so an outdated
  // error does not empty the chart.
  if (A.Generation != FGeneration) {
    // A newer window was asked for meanwhile: its answer comes.
    ++FCancels;
    return;
  }
  if (!A.Error.empty()) {
    Fail(Named(*this) + ": " + A.Error);
    return;
  }
  if (FChart == nullptr) return;
  // Resets the flag on every way out, including an exception from FillValues; a flag left set
  // would keep ChartDrawing from asking ever again.
  const TRestore applying([this] { FApplying = false; });
  FApplying = true;
  FShown.Low = A.Window.Low;
  FShown.High = A.Window.High;
  FShown.Pixels = A.Window.Pixels();
  FShown.Level = A.Answer.Level;
  FShown.Statements = std::move(A.Answer.Statements);
  FShown.Seconds = A.Answer.Seconds;
  FShown.Values = FillValues(*FChart, A.Answer);
  ++FAnswers;
  FLastError.clear();
}

// Records the message, empties the series and resets the figures of the shown window. The handler
// is called last, so it finds this state complete and FApplying already reset.
void TQVChartDatabaseSource::Fail(const std::string& Message) {
  FLastError = Message;
  // Nothing wrong is drawn: the series is empty until a window succeeds.
  if (FChart != nullptr && FChart->GetValues()->Count() > 0) {
    const TRestore applying([this] { FApplying = false; });
    FApplying = true;
    FChart->GetValues()->Clear();
  }
  FShown = {};
  if (FOnError) FOnError(this, Message);
}

bool TQVChartDatabaseSource::IsBusy() const noexcept { return FFetcher != nullptr && FFetcher->Busy(); }

bool TQVChartDatabaseSource::WaitIdle(double Seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
  for (;;) {
    // Read before the posted tasks run. In the other order a worker could finish in between, and
    // the wait would end with its answer posted but not yet applied.
    const bool busy = IsBusy();
    RunPostedTasks();
    if (!busy) return true;
    // The time is checked after the tasks have run, so even a wait of 0 seconds handles what is
    // already posted.
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Closes the reading connection before writing and reopens the source only if it was open, so that
// Open looks for the pyramid again. If building fails, the exception leaves before that and the
// source stays closed.
int32_t TQVChartDatabaseSource::BuildPyramid(const std::string& Folder) {
  const bool wasOpen = IsOpen();
  Close();
  int32_t levels = 0;
  try {
    std::unique_ptr<TDbConnection> conn = Connect(Folder, true);
    // The qualifier is needed because the member of the same name hides the free function.
    const TDbPyramid p = qv::BuildPyramid(*conn, RowSource());
    levels = p.Present ? p.TopLevel - p.BaseLevel + 1 : 0;
  } catch (const EDatabaseError& E) {
    throw EDatabaseError(Named(*this) + ": " + E.Message());
  }
  if (wasOpen) Open(Folder);
  return levels;
}

void TQVChartDatabaseSource::Loaded() {
  TComponent::Loaded();
  // Like a CSV source without a file: nothing to read without a series, a table or query and an X column.
  if (FChart == nullptr || (FTable.empty() && FQuery.empty()) || FXColumn.empty()) return;
  const TComponent* owner = GetOwner();
  const auto* form =
      owner != nullptr && owner->InheritsFrom(TForm::StaticClass()) ? static_cast<const TForm*>(owner) : nullptr;
  const std::string folder = form != nullptr ? form->GetFolder() : std::string();
  // With an empty folder ResolvedDatabase would take the file name as it stands, relative to the
  // working directory, so it is refused here. An empty name may pass, as the environment variable
  // can still supply one.
  if (form != nullptr && folder.empty() && FEngine == deSQLite && FDatabase != ":memory:" && !FDatabase.empty())
    throw EDatabaseError("\"" + FDatabase + "\": a form read from a string has no folder to find SQLite files in");
  Open(folder);
}

}  // namespace qv
