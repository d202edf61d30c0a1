// The SQLite engine of the database sources.

#include <sqlite3.h>

#include <cmath>
#include <limits>

#include "qv/ChartData/DbConnection.h"

namespace qv {

namespace {

// Runs SQL through one SQLite handle and hands every result back as doubles, for query code that
// is written without regard to the engine. Each query prepares a statement, steps it to the end
// and finalizes it on scope exit, also when an error is thrown, so no statement outlives its call
// and the handle can be closed. Failures become exceptions, a cancelled query having its own type.
// The handle is opened without SQLite's mutex, so calls must not overlap, except the interrupt,
// which is meant to come from another thread.
class TSqliteConnection : public TDbConnection {
 public:
  TSqliteConnection(const std::string& FileName, bool Writable) {
    const int flags = (Writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) |
                      SQLITE_OPEN_NOMUTEX | (FileName == ":memory:" ? SQLITE_OPEN_MEMORY : 0);
    const int rc = sqlite3_open_v2(FileName.c_str(), &FDb, flags, nullptr);
    if (rc != SQLITE_OK) {
      // A failed open usually still yields a handle that holds the message, so the text is copied
      // before closing. The destructor does not run when the constructor throws.
      const std::string message = FDb != nullptr ? sqlite3_errmsg(FDb) : sqlite3_errstr(rc);
      sqlite3_close(FDb);
      FDb = nullptr;
      throw EDatabaseError("cannot open the SQLite database \"" + FileName + "\": " + message);
    }
    sqlite3_extended_result_codes(FDb, 1);
    // A double-quoted name that is no column is an error, not a string.
    sqlite3_db_config(FDb, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(FDb, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  }
  ~TSqliteConnection() override { sqlite3_close(FDb); }

  // Cells are stored row after row: column c of row r is at r * Columns + c. NULL, text and blobs
  // become NaN, and integers beyond 2^53 may be rounded.
  TDbRows Query(const std::string& Sql, const std::vector<double>& Params) override {
    TStatement st(*this, Sql);
    for (size_t i = 0; i < Params.size(); ++i) sqlite3_bind_double(st.Handle, static_cast<int>(i + 1), Params[i]);
    TDbRows rows;
    rows.Columns = sqlite3_column_count(st.Handle);
    for (;;) {
      const int rc = sqlite3_step(st.Handle);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) Fail(rc, Sql);
      for (int c = 0; c < rows.Columns; ++c) {
        const int type = sqlite3_column_type(st.Handle, c);
        rows.Cells.push_back(type == SQLITE_INTEGER || type == SQLITE_FLOAT ? sqlite3_column_double(st.Handle, c)
                                                                            : std::numeric_limits<double>::quiet_NaN());
      }
    }
    return rows;
  }

  // Unlike Query, this accepts several statements in one string.
  void Execute(const std::string& Sql) override {
    char* error = nullptr;
    const int rc = sqlite3_exec(FDb, Sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
      const std::string message = error != nullptr ? error : sqlite3_errstr(rc);
      sqlite3_free(error);
      Throw(rc, message, Sql);
    }
  }

  void Interrupt() noexcept override { sqlite3_interrupt(FDb); }

  // Numbered from 1, so an expression repeated in the SQL still refers to the same bound value.
  std::string Param(int32_t Index) const override { return "?" + std::to_string(Index); }
  // CAST truncates towards zero; one less for negative numbers with a fraction.
  std::string Floor(const std::string& Expr) const override {
    // For -2.5 the cast gives -2 and the comparison adds 1 to subtract, giving -3; -2.0 stays -2
    // and 2.5 gives 2. Expr appears three times in the result.
    return "(CAST((" + Expr + ") AS INTEGER) - ((" + Expr + ") < CAST((" + Expr + ") AS INTEGER)))";
  }
  bool HasTable(const std::string& Name) override {
    TStatement st(*this, "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1");
    sqlite3_bind_text(st.Handle, 1, Name.c_str(), static_cast<int>(Name.size()), SQLITE_TRANSIENT);
    return sqlite3_step(st.Handle) == SQLITE_ROW;
  }
  const char* RealType() const noexcept override { return "REAL"; }

 private:
  struct TStatement {
    sqlite3_stmt* Handle = nullptr;
    TStatement(TSqliteConnection& C, const std::string& Sql) {
      const char* tail = nullptr;
      const int rc = sqlite3_prepare_v2(C.FDb, Sql.c_str(), static_cast<int>(Sql.size()), &Handle, &tail);
      if (rc != SQLITE_OK) C.Fail(rc, Sql);
      // One statement only: whatever follows the first (a form's filter ending a statement) is refused.
      while (tail != nullptr && (*tail == ' ' || *tail == '\n' || *tail == '\t' || *tail == ';')) ++tail;
      // Handle stays null when the text is empty or only a comment. A trailing semicolon passes,
      // but a comment after it does not.
      if (Handle == nullptr || (tail != nullptr && *tail != '\0')) {
        sqlite3_finalize(Handle);
        throw EDatabaseError("the SQL holds more than one statement: " + Sql);
      }
    }
    ~TStatement() { sqlite3_finalize(Handle); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;
  };

  [[noreturn]] void Fail(int Code, const std::string& Sql) { Throw(Code, sqlite3_errmsg(FDb), Sql); }
  [[noreturn]] static void Throw(int Code, const std::string& Message, const std::string& Sql) {
    // Extended result codes are on, so the primary code is in the low byte.
    if ((Code & 0xFF) == SQLITE_INTERRUPT) throw EDatabaseInterrupted("the query was cancelled");
    throw EDatabaseError("SQLite: " + Message + " (in " + Sql + ")");
  }

  sqlite3* FDb = nullptr;
};

}  // namespace

std::unique_ptr<TDbConnection> OpenSqliteConnection(const std::string& FileName, bool Writable) {
  return std::make_unique<TSqliteConnection>(FileName, Writable);
}

}  // namespace qv
