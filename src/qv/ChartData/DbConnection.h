#pragma once
// The engine-specific part of the database sources: a connection that runs SQL with numeric parameters and
// answers numbers. Everything else (the aggregate queries, the pyramid) is plain SQL built in DbQueries.cpp.
// Each engine lives in one source file (DbSqlite.cpp, DbPostgres.cpp); neither engine's headers reach a
// header of the library.
//
// A connection is used by one thread at a time; Interrupt may be called from any thread while a statement
// runs, which then fails with EDatabaseInterrupted.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qv/ChartData/ChartDatabase.h"

namespace qv {

// Rows of numbers, row after row; SQL NULL (and text that is no number) reads as NaN.
struct TDbRows {
  int32_t Columns = 0;
  std::vector<double> Cells;
  int32_t Count() const noexcept { return Columns > 0 ? static_cast<int32_t>(Cells.size() / Columns) : 0; }
  double At(int32_t Row, int32_t Column) const { return Cells[static_cast<size_t>(Row) * Columns + Column]; }
};

class TDbConnection {
 public:
  virtual ~TDbConnection() = default;
  // Runs one statement; Params are bound to the placeholders Param(1), Param(2), ... Raises EDatabaseError
  // with the engine's message (EDatabaseInterrupted when interrupted).
  virtual TDbRows Query(const std::string& Sql, const std::vector<double>& Params = {}) = 0;
  // Runs statements that answer nothing (several, separated by semicolons).
  virtual void Execute(const std::string& Sql) = 0;
  // Stops the statement running now, if any; safe from any thread.
  virtual void Interrupt() noexcept = 0;

  // ---- the dialect
  // The placeholder of parameter Index (1-based), typed as a double precision number.
  virtual std::string Param(int32_t Index) const = 0;
  // The greatest integer not above the numeric expression Expr, as an integer.
  virtual std::string Floor(const std::string& Expr) const = 0;
  // Whether a table (or view) of that name exists.
  virtual bool HasTable(const std::string& Name) = 0;
  // Whether Column of the relation Source is of an integer type whose index serves only comparisons with
  // integers (PostgreSQL: an index on a bigint is not used against a double precision number).
  virtual bool IsIntegerColumn(const std::string& Source, const std::string& Column) {
    (void)Source;
    (void)Column;
    return false;
  }
  // A column type for numbers stored by the pyramid.
  virtual const char* RealType() const noexcept { return "DOUBLE PRECISION"; }
};

// Opens a connection: SQLite (Database is a file name or ":memory:"; read-only unless Writable) or
// PostgreSQL (Database is a connection string, Password is added to it; a read-only session unless
// Writable). Raises EDatabaseError when the connection fails.
std::unique_ptr<TDbConnection> OpenSqliteConnection(const std::string& FileName, bool Writable);
std::unique_ptr<TDbConnection> OpenPostgresConnection(const std::string& ConnInfo, const std::string& Password,
                                                      bool Writable);

// ConnInfo (key=value pairs or a postgresql:// address) without its password, as key=value pairs; the
// password, if any, goes to Password. Raises EDatabaseError for a string libpq cannot read.
std::string SplitPostgresPassword(const std::string& ConnInfo, std::string& Password);

// "name" with inner quotes doubled; a dotted name (schema.table) is quoted part by part.
std::string QuoteIdentifier(const std::string& Name);

}  // namespace qv
