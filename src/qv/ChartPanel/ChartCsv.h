#pragma once
// Chart values from CSV files.
//
// From C++, one call fills a series from named columns, one column per value dimension in order (X, Y, ...):
//
//   qv::LoadCsvValues(*Line, "goog.csv", {"Date", "Close"});
//
// Cells of a column whose first non-empty cell is an ISO 8601 date ("2004-08-19", "2004-08-19T14:30") are
// read as dates (TDateTime, days since 1899-12-30) and the dimension is marked as date-times, so axes label it
// as dates; other columns are read as numbers ("1234.5", "-1e3"; a decimal point, no thousands separators).
// A record with an empty or missing cell in one of the named columns is skipped. A cell that is neither (a
// bad date, a word in a number column) raises ECsvError naming the file, the line and the column; nothing is
// changed then.
//
// In a form, a TQVChartCsvSource component does the same when the form is read:
//
//   { "class": "TQVChartCsvSource", "name": "Prices",
//     "properties": { "FileName": "goog.csv", "Chart": "Line1", "Columns": "Date, Close" } }
//
// A form names files relative to its own folder, and only files inside that folder or below it: absolute
// names, names that leave the folder (through ".." or a symbolic link), names of anything but a regular file
// and files larger than MaxCsvFileSize are refused with an error, as is any file name in a form read from a
// string (which has no folder).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "qv/ui/Component.h"
#include "qv/ui/CsvFile.h"

namespace qv {

class TPropertyList;
class TQVCustomChart;

// Replaces Chart's values by the records of Table (Source names it in messages); returns the number of
// values. Columns names one column per value dimension, at most the collection's dimension count.
int32_t LoadCsvValues(TQVCustomChart& Chart, const TCsvTable& Table, const std::vector<std::string>& Columns,
                      const std::string& Source = "CSV text");
// The same from a file (any path: the application decides what it reads).
int32_t LoadCsvValues(TQVCustomChart& Chart, const std::string& Path, const std::vector<std::string>& Columns);

// Resolves a CSV name given by a form in Folder by the rules above; raises ECsvError when it is refused.
std::string ResolveFormCsvPath(const std::string& Folder, const std::string& FileName);

// Loads a series' values from a CSV file beside the form when the form is read.
// Published: FileName, Chart (a series of the same form), Columns (names separated by commas).
class TQVChartCsvSource : public TComponent {
  QV_CLASS(TQVChartCsvSource)
 public:
  explicit TQVChartCsvSource(TComponent* AOwner);
  ~TQVChartCsvSource() override;

  const std::string& GetFileName() const noexcept { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }
  // Not owned; cleared when the series goes away.
  TQVCustomChart* GetChart() const noexcept { return FChart; }
  void SetChart(TQVCustomChart* Value);
  const std::string& GetColumns() const noexcept { return FColumns; }
  void SetColumns(const std::string& Value) { FColumns = Value; }

  // Loads the file into the series, the file resolved in Folder (ResolveFormCsvPath); nothing without a
  // series or a file name. Returns the number of values.
  int32_t Load(const std::string& Folder);

  static void Published(TPropertyList& List);

  // After a form is read: Load from the form's folder.
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  std::string FFileName;
  TQVCustomChart* FChart = nullptr;
  std::string FColumns;
};

}  // namespace qv
