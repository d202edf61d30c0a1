#pragma once
// Chart values from database tables of any size: a database source fills a series with what its plot can
// show of a table, asking the database again whenever the visible X window or the plot's width changes.
//
// For a line or area series it asks, per pixel column of the visible window, for the first, last, lowest and
// highest value (and the nearest row on each side of the window), which draws the same line as all rows; for
// bars the column's highest and lowest value; for high-low-average and candle series one aggregated value per
// column (average of the averages, highest high, lowest low, last close, first open). So a series never holds
// more than about four values per pixel column, whatever the table's size. The axes' range is the table's
// extent (read once, when the source opens): the source sets the series' horizontal and vertical axis ends
// that are automatic.
//
//   { "class": "TQVChartDatabaseSource", "name": "Ticks",
//     "properties": { "Database": "ticks.sqlite", "Table": "ticks", "XColumn": "t", "Columns": "value",
//                     "Chart": "Line1" } }
//
// Engines: SQLite (the default; Database is a file, ":memory:" for an empty in-memory database) and
// PostgreSQL (Database is a libpq connection string, "host=... port=... dbname=... user=..."; what it leaves
// out comes from libpq's environment, PGHOST, PGUSER, ...). An empty Database is taken from the environment
// variable QVCHART_DATABASE. A form names SQLite files relative to its own folder, inside it or below it.
// Password: never written into a form. A password in a connection string given to SetDatabase is kept apart
// (GetPassword) and left out of the saved string; libpq also reads PGPASSWORD and ~/.pgpass. SQLite databases
// are opened read-only and PostgreSQL sessions are read-only: a form's SQL (Query, Filter) cannot change data.
//
// Table or Query (any SELECT, used as a sub-query), XColumn (numeric, indexed for speed), Columns (one per
// value dimension after X, in order, separated by commas) and Filter (an SQL condition on the rows). Rows
// with a NULL in one of the named columns are left out.
//
// Pyramid: BuildPyramid keeps the same aggregates over 2^k consecutive rows per bucket in the database (the
// table TABLE__qvpyramid and two small tables beside it); a source whose table has one (and no Filter) reads
// coarse windows and the extent from it. qvchart pyramid FORM builds it for a form's sources.
//
// Threads: the queries run on a worker thread of the source; the series keeps its values (the last picture)
// until the new ones arrive, which are handed to the user-interface thread (qv/ui/UiThread.h) and replace the
// series' values there. A newer window cancels the request running (the database interrupts it) and any
// waiting one. Without anybody to run posted work (no window host: qvchart render, ops, most tests) the
// source asks synchronously, during the draw (TDatabaseFetch).
//
// A form's source opens when the form is read, once it has a series, a table or query and an X column.
// Errors: opening (a bad connection, a missing table or column) raises EDatabaseError, so a form with such a
// source fails to read with that message. A window that fails empties the series (nothing wrong is drawn),
// keeps the message in GetLastError and fires OnError; when drawing synchronously it raises EDatabaseError
// from the draw.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qv/ChartPanel/ChartSeries.h"
#include "qv/rtl/Exceptions.h"
#include "qv/ui/Component.h"

namespace qv {

QV_EXCEPTION_CLASS(EDatabaseError, Exception)
// A query stopped because a newer request replaced it.
QV_EXCEPTION_CLASS(EDatabaseInterrupted, EDatabaseError)

enum TDatabaseEngine : uint8_t { deSQLite, dePostgreSQL };
QV_ENUM_NAMES(TDatabaseEngine, "deSQLite", "dePostgreSQL")

// dfAuto: asynchronous while a window host runs posted work (HasUiWakeUp), else synchronous.
enum TDatabaseFetch : uint8_t { dfAuto, dfSynchronous, dfAsynchronous };

class TDbConnection;
class TDbFetcher;
class TDbQueries;
class TPropertyList;
struct TDbRowSource;

// One window as the source last asked for it and as its answer filled the series.
struct TDatabaseWindowInfo {
  double Low = 0, High = 0;             // the X window
  int32_t Pixels = 0;                   // its pixel columns
  int32_t Level = -1;                   // the pyramid level that answered (2^Level rows per bucket), -1: the rows
  int32_t Values = 0;                   // values given to the series
  double Seconds = 0;                   // the time its statements took
  std::vector<std::string> Statements;  // the SQL run for it
};

// Connection details: an engine and a database (see above).
struct TDatabaseConnectionInfo {
  TDatabaseEngine Engine = deSQLite;
  std::string Database;
  std::string Password;  // PostgreSQL only; empty: libpq's own (PGPASSWORD, ~/.pgpass)
};

// Builds (or rebuilds) the pyramid of Table over its X column and value columns, through a writable
// connection. Answers the number of levels built.
int32_t BuildDatabasePyramid(const TDatabaseConnectionInfo& Connection, const std::string& Table,
                             const std::string& XColumn, const std::vector<std::string>& Columns);

// Runs SQL statements that answer nothing (several, separated by semicolons) through a writable connection:
// for programs that prepare their tables. Raises EDatabaseError.
void ExecuteDatabaseSql(const TDatabaseConnectionInfo& Connection, const std::string& Sql);

// Fills a series from a database, window by window. Published: Engine (deSQLite), Database, Table, Query,
// XColumn, Columns, Filter, UsePyramid (true), Chart (a series of the same form).
class TQVChartDatabaseSource : public TComponent, private IChartValueFeed {
  QV_CLASS(TQVChartDatabaseSource)
 public:
  explicit TQVChartDatabaseSource(TComponent* AOwner);
  ~TQVChartDatabaseSource() override;

  // ---- connection and query; changing one closes the source
  TDatabaseEngine GetEngine() const noexcept { return FEngine; }
  void SetEngine(TDatabaseEngine Value);
  // Without a password: one given here is kept apart (GetPassword).
  const std::string& GetDatabase() const noexcept { return FDatabase; }
  void SetDatabase(const std::string& Value);
  // Not published: never written into a form.
  const std::string& GetPassword() const noexcept { return FPassword; }
  void SetPassword(const std::string& Value);
  const std::string& GetTable() const noexcept { return FTable; }
  void SetTable(const std::string& Value);
  const std::string& GetQuery() const noexcept { return FQuery; }
  void SetQuery(const std::string& Value);
  const std::string& GetXColumn() const noexcept { return FXColumn; }
  void SetXColumn(const std::string& Value);
  const std::string& GetColumns() const noexcept { return FColumns; }
  void SetColumns(const std::string& Value);
  const std::string& GetFilter() const noexcept { return FFilter; }
  void SetFilter(const std::string& Value);
  bool GetUsePyramid() const noexcept { return FUsePyramid; }
  void SetUsePyramid(bool Value);
  // Not owned; cleared when the series goes away.
  TQVCustomChart* GetChart() const noexcept { return FChart; }
  void SetChart(TQVCustomChart* Value);

  TDatabaseFetch GetFetch() const noexcept { return FFetch; }
  void SetFetch(TDatabaseFetch Value) noexcept { FFetch = Value; }

  // ---- running
  // Connects, checks the table and columns, reads the extent and sets the axes; from then on every draw of
  // the series asks for its window. Folder is the form's folder (SQLite files are then looked for inside
  // it); empty: the application's own names (any path). Raises EDatabaseError; the source stays closed then.
  void Open(const std::string& Folder = {});
  void Close();
  bool IsOpen() const noexcept { return FQueries != nullptr; }
  // The number of rows, the X range and the values' range (over every value column) read by Open.
  double GetRowCount() const noexcept { return FRows; }
  double GetXMinimum() const noexcept { return FXMin; }
  double GetXMaximum() const noexcept { return FXMax; }
  double GetYMinimum() const noexcept { return FYMin; }
  double GetYMaximum() const noexcept { return FYMax; }
  bool HasPyramid() const noexcept;
  // Builds the pyramid of the source's table (through a second, writable connection), then opens again if
  // it was open. Answers the number of levels.
  int32_t BuildPyramid(const std::string& Folder = {});

  // The window whose answer the series shows now.
  const TDatabaseWindowInfo& GetShownWindow() const noexcept { return FShown; }
  // Requests: made, answered into the series, and dropped or cancelled before their answer was shown.
  int64_t GetRequestCount() const noexcept { return FRequests; }
  int64_t GetAnswerCount() const noexcept { return FAnswers; }
  int64_t GetCancelCount() const noexcept { return FCancels; }
  // True while a request is waiting or running.
  bool IsBusy() const noexcept;
  // Waits (on the user-interface thread, running posted work) until no request is waiting or running and
  // its answer was handed over, at most Seconds. Answers whether it became idle.
  bool WaitIdle(double Seconds);
  // Asks for the window of the last draw again (after the table changed, say).
  void Refresh();

  // The message of the last failed window, empty after a window succeeded.
  const std::string& GetLastError() const noexcept { return FLastError; }
  using TErrorEvent = std::function<void(TObject* Sender, const std::string& Message)>;
  void SetOnError(TErrorEvent Value) { FOnError = std::move(Value); }

  static void Published(TPropertyList& List);
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  struct TRequest;
  struct TAnswer;
  class TAlive;

  void ChartDrawing(TQVCustomChart& Chart, TCanvas& Canvas, const TRectF& ARect) override;
  TDbRowSource RowSource() const;
  std::string ResolvedDatabase(const std::string& Folder) const;
  std::unique_ptr<TDbConnection> Connect(const std::string& Folder, bool Writable) const;
  void SetAxes();
  void Request(const TRequest& R);
  void Apply(TAnswer& A);
  void Fail(const std::string& Message);
  void Changed();

  TDatabaseEngine FEngine = deSQLite;
  std::string FDatabase, FPassword, FTable, FQuery, FXColumn, FColumns, FFilter;
  bool FUsePyramid = true;
  TQVCustomChart* FChart = nullptr;
  TDatabaseFetch FFetch = dfAuto;
  std::string FFolder;

  std::unique_ptr<TDbConnection> FConnection;
  std::unique_ptr<TDbQueries> FQueries;
  std::unique_ptr<TDbFetcher> FFetcher;
  std::shared_ptr<TAlive> FAlive;  // answers posted to the user-interface thread check it
  double FRows = 0, FXMin = 0, FXMax = 0, FYMin = 0, FYMax = 0;

  // The last window asked for: a draw with the same one asks nothing.
  double FAskedLow = 0, FAskedHigh = 0, FAskedStart = 0, FAskedSpan = 0;
  bool FAsked = false;
  int64_t FGeneration = 0;
  TDatabaseWindowInfo FShown;
  int64_t FRequests = 0, FAnswers = 0, FCancels = 0;
  std::string FLastError;
  TErrorEvent FOnError;
  bool FApplying = false;
};

}  // namespace qv
