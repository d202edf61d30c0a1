// The PostgreSQL engine of the database sources, through libpq.

#include <libpq-fe.h>

#include <cstdlib>
#include <limits>
#include <mutex>

#include "qv/ChartData/DbConnection.h"

namespace qv {

namespace {

// libpq quotes a connection string value in single quotes, backslashes escaping.
std::string QuotedValue(const std::string& Value) {
  // The quotes allow blanks and empty values; an inner quote or backslash gets a backslash before
  // it, so pa'ss becomes 'pa\'ss'.
  std::string out = "'";
  for (char c : Value) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

// libpq's messages end in a line break.
void TrimEnd(std::string& Message) {
  while (!Message.empty() && (Message.back() == '\n' || Message.back() == ' ')) Message.pop_back();
}

// ConnInfo as an error message may show it: without its password.
std::string WithoutPassword(const std::string& ConnInfo) {
  std::string password;
  try {
    return SplitPostgresPassword(ConnInfo, password);
  } catch (const EDatabaseError&) {
    // The string may still hold a password that could not be split off, so none of it is shown.
    return "(a connection string libpq cannot read)";
  }
}

// Owns the libpq connection and its cancel handle. Each result goes into a TResult, which frees it
// even when Check throws, and Check lets only the expected status through, so the code after it
// reads complete results.
class TPostgresConnection : public TDbConnection {
 public:
  TPostgresConnection(const std::string& ConnInfo, const std::string& Password, bool Writable) {
    std::string info = ConnInfo;
    // The pair fits the key=value form that SplitPostgresPassword answers. Without a password
    // nothing is added, which leaves libpq to look for one itself.
    if (!Password.empty()) info += " password=" + QuotedValue(Password);
    FConn = PQconnectdb(info.c_str());
    if (FConn == nullptr || PQstatus(FConn) != CONNECTION_OK) {
      // The message belongs to the connection, so it is copied before PQfinish. A constructor that
      // throws runs no destructor, hence the closing here.
      std::string message = FConn != nullptr ? PQerrorMessage(FConn) : "out of memory";
      PQfinish(FConn);
      FConn = nullptr;
      TrimEnd(message);
      throw EDatabaseError("cannot connect to the PostgreSQL database \"" + WithoutPassword(ConnInfo) +
                           "\": " + message);
    }
    // The server's notices (a table dropped that did not exist, say) are no business of a chart.
    PQsetNoticeProcessor(
        FConn, [](void*, const char*) {}, nullptr);
    // The handle holds what a cancel needs apart from FConn, so Interrupt can act while another
    // thread waits in a query.
    FCancel = PQgetCancel(FConn);
    // A chart only reads, whatever SQL a form holds.
    if (!Writable) Execute("SET default_transaction_read_only = on");
  }
  ~TPostgresConnection() override {
    PQfreeCancel(FCancel);
    PQfinish(FConn);
  }

  TDbRows Query(const std::string& Sql, const std::vector<double>& Params) override {
    std::vector<std::string> text;
    std::vector<const char*> values;
    text.reserve(Params.size());
    for (double p : Params) {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g", p);
      text.emplace_back(buf);
    }
    // Pointers are taken only once text is complete, because a string that moves in a growing
    // vector can change the address of its characters.
    for (const std::string& t : text) values.push_back(t.c_str());
    TResult r(
        PQexecParams(FConn, Sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    Check(r.Handle, PGRES_TUPLES_OK, Sql);
    TDbRows rows;
    rows.Columns = PQnfields(r.Handle);
    const int n = PQntuples(r.Handle);
    rows.Cells.reserve(static_cast<size_t>(n) * rows.Columns);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < rows.Columns; ++c) {
        double v = std::numeric_limits<double>::quiet_NaN();
        if (!PQgetisnull(r.Handle, i, c)) {
          const char* cell = PQgetvalue(r.Handle, i, c);
          char* end = nullptr;
          const double parsed = std::strtod(cell, &end);
          // Only a cell read to its end counts: 3.5 gives 3.5, while 12abc, an empty text or a
          // boolean's t stay NaN.
          if (end != cell && *end == '\0') v = parsed;
        }
        rows.Cells.push_back(v);
      }
    return rows;
  }

  void Execute(const std::string& Sql) override {
    // PQexec answers the last statement's result, or the error that stopped the run, so a text
    // ending in a SELECT fails the check.
    TResult r(PQexec(FConn, Sql.c_str()));
    Check(r.Handle, PGRES_COMMAND_OK, Sql);
  }

  void Interrupt() noexcept override {
    std::lock_guard<std::mutex> lock(FCancelLock);
    char error[256];
    if (FCancel != nullptr) PQcancel(FCancel, error, sizeof error);
  }

  std::string Param(int32_t Index) const override { return "$" + std::to_string(Index) + "::float8"; }
  std::string Floor(const std::string& Expr) const override { return "CAST(floor(" + Expr + ") AS bigint)"; }
  bool IsIntegerColumn(const std::string& Source, const std::string& Column) override {
    // The type's name of the first row, if any: smallint, integer, bigint.
    TResult r(PQexec(FConn, ("SELECT pg_typeof(" + Column + ")::text FROM " + Source + " LIMIT 1").c_str()));
    Check(r.Handle, PGRES_TUPLES_OK, "pg_typeof");
    // An empty relation shows no type; X is then compared as double precision.
    if (PQntuples(r.Handle) != 1) return false;
    const std::string type = PQgetvalue(r.Handle, 0, 0);
    return type == "smallint" || type == "integer" || type == "bigint";
  }
  bool HasTable(const std::string& Name) override {
    const std::string quoted = QuoteIdentifier(Name);
    // to_regclass folds an unquoted name to lower case, so it gets the quoted form. It answers
    // NULL for a name that does not exist.
    const char* name = quoted.c_str();
    TResult r(PQexecParams(FConn, "SELECT to_regclass($1) IS NOT NULL", 1, nullptr, &name, nullptr, nullptr, 0));
    Check(r.Handle, PGRES_TUPLES_OK, "to_regclass");
    return PQntuples(r.Handle) == 1 && PQgetvalue(r.Handle, 0, 0)[0] == 't';
  }

 private:
  struct TResult {
    PGresult* Handle;
    explicit TResult(PGresult* R) : Handle(R) {}
    ~TResult() { PQclear(Handle); }
    TResult(const TResult&) = delete;
    TResult& operator=(const TResult&) = delete;
  };

  void Check(PGresult* R, ExecStatusType Expected, const std::string& Sql) {
    if (R != nullptr && PQresultStatus(R) == Expected) return;
    // SQLSTATE 57014: canceled on request.
    const char* state = R != nullptr ? PQresultErrorField(R, PG_DIAG_SQLSTATE) : nullptr;
    if (state != nullptr && std::string(state) == "57014") throw EDatabaseInterrupted("the query was cancelled");
    // Without a result libpq could not send the statement or had no memory, and the connection
    // holds the message.
    std::string message = R != nullptr ? PQresultErrorMessage(R) : PQerrorMessage(FConn);
    TrimEnd(message);
    if (message.empty()) message = "the server did not answer";
    throw EDatabaseError("PostgreSQL: " + message + " (in " + Sql + ")");
  }

  PGconn* FConn = nullptr;
  PGcancel* FCancel = nullptr;
  std::mutex FCancelLock;
};

}  // namespace

// Lets libpq parse the string and writes back the options set in it except the password: host=db
// password=x port=5432 gives host='db' port='5432' and Password x. Password keeps its value when
// the string has none.
std::string SplitPostgresPassword(const std::string& ConnInfo, std::string& Password) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(ConnInfo.c_str(), &error);
  if (options == nullptr) {
    std::string message = error != nullptr ? error : "out of memory";
    PQfreemem(error);
    TrimEnd(message);
    throw EDatabaseError("the PostgreSQL connection string cannot be read: " + message);
  }
  std::string rest;
  for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
    // PQconninfoParse fills in no defaults, so an option the string leaves out has no value here.
    if (o->val == nullptr) continue;
    if (std::string(o->keyword) == "password") {
      Password = o->val;
      continue;
    }
    rest += (rest.empty() ? "" : " ") + std::string(o->keyword) + "=" + QuotedValue(o->val);
  }
  PQconninfoFree(options);
  return rest;
}

std::unique_ptr<TDbConnection> OpenPostgresConnection(const std::string& ConnInfo, const std::string& Password,
                                                      bool Writable) {
  return std::make_unique<TPostgresConnection>(ConnInfo, Password, Writable);
}

}  // namespace qv
