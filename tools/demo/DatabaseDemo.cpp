// The database demonstration: a simulated series in a SQLite table and forms that chart it per pixel column.
#include <filesystem>
#include <fstream>
#include <string>

#include "Sheets.h"
#include "qv/ChartData.h"

namespace qvdemo {

namespace {

// 1000000 as "1,000,000".
std::string Grouped(long long N) {
  std::string digits = std::to_string(N), out;
  // A comma goes before a digit when the digits left, itself included, are a multiple of three: in
  // 1000000, before index 1 (6 left) and index 4 (3 left). Index 0 is excluded so that 100000 does
  // not start with a comma.
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Zoom lands inside the BottomAxis object right after its Title, so it must be empty or start with
// a comma. The table and column names must match those WriteDatabaseDemo creates.
std::string TicksForm(long long Rows, const std::string& Zoom) {
  return R"({
  "qvchart": 1,
  "components": [
    {"class": "TQVChartPanel", "name": "Panel1", "properties": {
      "Width": 900, "Height": 420,
      "Header": {"Text": "A simulated series of )" +
         Grouped(Rows) + R"( rows, drawn from SQLite per pixel column", "Font": {"Size": 15}},
      "Footer": {"Visible": false}, "Legend": {"Visible": false}, "Gradient": {"Visible": false},
      "ChartShadow": {"Visible": false},
      "LeftAxis": {"Title": {"Text": "Value"}},
      "BottomAxis": {"Title": {"Text": "Tick"})" +
         Zoom + R"(}}},
    {"class": "TQVLineChart", "name": "Walk", "properties": {
      "Panel": "Panel1", "Options": ["coLegend", "coSelectable"], "Color": "#FF1F77B4"}},
    {"class": "TQVChartDatabaseSource", "name": "Ticks", "properties": {
      "Database": "ticks.sqlite", "Table": "ticks", "XColumn": "t", "Columns": "value", "Chart": "Walk"}}
  ]
}
)";
}

}  // namespace

void WriteDatabaseDemo(const std::string& Folder, long long Rows) {
  namespace fs = std::filesystem;
  fs::create_directories(Folder);
  const fs::path file = fs::path(Folder) / "ticks.sqlite";
  // An older database has to go first, since CREATE TABLE fails when the table exists. The query
  // below counts i from 0 to Rows - 1, which makes Rows rows for a count of at least 1.
  fs::remove(file);
  // Steps of -0.5 .. 0.5 from a linear congruential sequence: the same series on every run.
  qv::ExecuteDatabaseSql({qv::deSQLite, file.string(), {}},
                         "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN;"
                         "CREATE TABLE ticks (t INTEGER PRIMARY KEY, value REAL NOT NULL);"
                         "INSERT INTO ticks WITH RECURSIVE c(i, v) AS (SELECT 0, 100.0 UNION ALL "
                         "SELECT i + 1, v + (((i * 1103515245 + 12345) % 2147483648) % 2001 - 1000) / 2000.0 "
                         "FROM c WHERE i < " +
                             std::to_string(Rows - 1) + ") SELECT i, v FROM c; COMMIT");
  std::ofstream(fs::path(Folder) / "ticks.json", std::ios::binary) << TicksForm(Rows, "");
  // The zoomed form shows a thousandth of the rows, starting at the middle: 1000000 rows give
  // 500000 to 501000.
  const std::string zoom = R"(, "ZoomMinimum": )" + std::to_string(Rows / 2) + R"(, "ZoomMaximum": )" +
                           std::to_string(Rows / 2 + Rows / 1000);
  std::ofstream(fs::path(Folder) / "ticks_zoomed.json", std::ios::binary) << TicksForm(Rows, zoom);
}

}  // namespace qvdemo
