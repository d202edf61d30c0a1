#pragma once
// Chart values from CSV files.
//
// From C++, one call fills a series from columns of a file, named one per value dimension in order, or each
// with the dimension it fills:
//
//   qv::LoadCsvValues(*Line, "goog.csv", {"Date", "Close"});                          // X, Y
//   qv::LoadCsvValues(*Candles, "goog.csv", {{"X", "Date"}, {"Open", "Open"}, {"High", "High"},
//                                            {"Low", "Low"}, {"Close", "Close"}});
//
// A list in order must name a column for every dimension of the series' values (ValueDimensionNames: X, Y
// for line values; X, Average, High, Low, Close, Open for candles); a list by dimension name may leave
// dimensions out (they stay 0, and High/Low/Average of bar-range values follow what is given). Dimension
// names are those a form writes for a value ("X", "Y", "Open", ...), in any letter case.
//
// Cells of a column whose first non-empty cell is an ISO 8601 date ("2004-08-19", "2004-08-19T14:30"), or
// reads by TCsvOptions::DateFormat ("d-mmm-yy": "19-Sep-03"), are read as dates (TDateTime, days since
// 1899-12-30) and the dimension is marked as date-times, so axes label it as dates; other columns are read as
// numbers ("1234.5", "-1e3"; the separators of TCsvOptions). A record with an empty or missing cell in one of
// the named columns is skipped. A cell that is neither (a bad date, a word in a number column) raises ECsvError
// naming the file, the line, the column and the format in use; nothing is changed then. Cells and names are
// quoted in messages cut to 80 bytes.
//
// The file is read piece by piece and only the named columns are kept, as numbers, until the series takes
// them: a load needs about 8 bytes per number beyond the values themselves.
//
// In a form, a TQVChartCsvSource component does the same when the form is read:
//
//   { "class": "TQVChartCsvSource", "name": "Prices",
//     "properties": { "FileName": "goog.csv", "Chart": "Line1", "Columns": "Date, Close" } }
//
// or with "DimensionColumns": { "X": "Date", "Open": "Open", ... } instead of "Columns", and the options
// "Delimiter" (",", ";", "tab"; empty detects it), "CommentPrefix" ("#"), "DecimalSeparator" ("."),
// "ThousandsSeparators" (""), "DateFormat" ("") and "TwoDigitYearStart" (1950).
//
// A form names files relative to its own folder, and only files inside that folder or below it: absolute
// names, names that leave the folder (through ".." or a symbolic link whose target lies outside; a link whose
// target stays inside is followed), names of anything but a regular file and files larger than MaxCsvFileSize
// are refused with an error, as is any file name in a form read from a string (which has no folder).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qv/ui/Component.h"
#include "qv/ui/CsvFile.h"
#include "qv/ui/Persistent.h"

namespace qv {

class TPropertyList;
class TQVChartValues;
class TQVCustomChart;

// One column of a load: Column's cells fill the dimension named Dimension, or, with no dimension named, the
// next dimension in order.
struct TCsvColumn {
  TCsvColumn(const char* AColumn) : Column(AColumn) {}             // NOLINT: a list of names reads as columns in order
  TCsvColumn(std::string AColumn) : Column(std::move(AColumn)) {}  // NOLINT
  TCsvColumn(std::string ADimension, std::string AColumn)
      : Dimension(std::move(ADimension)), Column(std::move(AColumn)) {}
  std::string Dimension;
  std::string Column;
};
using TCsvColumns = std::vector<TCsvColumn>;

// The names of the dimensions of Values' values, in order ("X", "Y"; for candles "X", "Average", "High",
// "Low", "Close", "Open"): the names a form writes for them.
std::vector<std::string> ValueDimensionNames(const TQVChartValues& Values);

// Replaces Chart's values by the records of Table (Source names it in messages); returns the number of
// values. Table is read with Options' number and date settings.
int32_t LoadCsvValues(TQVCustomChart& Chart, const TCsvTable& Table, const TCsvColumns& Columns,
                      const std::string& Source = "CSV text", const TCsvOptions& Options = {});
// The same from a file (any path: the application decides what it reads), streamed.
int32_t LoadCsvValues(TQVCustomChart& Chart, const std::string& Path, const TCsvColumns& Columns,
                      const TCsvOptions& Options = {});

// Resolves a CSV name given by a form in Folder by the rules above; raises ECsvError when it is refused.
std::string ResolveFormCsvPath(const std::string& Folder, const std::string& FileName);
// The same rules for any kind of file a form names (Kind names it in messages: "CSV", "SQLite"); raises
// Exception.
std::string ResolveFormFilePath(const std::string& Folder, const std::string& FileName, const std::string& Kind);

// The column of each dimension, by the dimension's name, for a TQVChartCsvSource in a form. Every dimension
// name of the library's value classes is a property; an empty one names no column.
// Published: the names of DimensionColumnNames (strings, default "").
// The dimension names TQVCsvDimensionColumns publishes, in its order.
extern const char* const DimensionColumnNames[20];

class TQVCsvDimensionColumns : public TPersistent {
  QV_CLASS(TQVCsvDimensionColumns)
 public:
  TQVCsvDimensionColumns() = default;
  // The columns given, by dimension name, in the order above.
  TCsvColumns Columns() const;
  // True when no column is given.
  bool Empty() const noexcept;
  const std::string& GetColumn(int32_t Index) const noexcept { return FColumns[static_cast<size_t>(Index)]; }
  void SetColumn(int32_t Index, const std::string& Value) { FColumns[static_cast<size_t>(Index)] = Value; }
  static constexpr int32_t Count = 20;
  void Assign(const TPersistent* Source) override;
  static void Published(TPropertyList& List);

 private:
  std::string FColumns[Count];
};

class TQVChartCsvSource : public TComponent {
  QV_CLASS(TQVChartCsvSource)
 public:
  explicit TQVChartCsvSource(TComponent* AOwner);
  ~TQVChartCsvSource() override;

  const std::string& GetFileName() const noexcept { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }
  // The name a form in the owner form's folder gives the file last loaded: FileName while the form stays in
  // the folder it was loaded from; in another folder (a form about to be saved there) the file's name relative
  // to it, or "" when the file lies outside it (the form then keeps the values it holds without the file).
  std::string GetFileNameInForm() const;
  // Not owned; cleared when the series goes away.
  TQVCustomChart* GetChart() const noexcept { return FChart; }
  void SetChart(TQVCustomChart* Value);
  const std::string& GetColumns() const noexcept { return FColumns; }
  void SetColumns(const std::string& Value) { FColumns = Value; }
  // The columns by dimension name; when any is given, Columns must be empty.
  TQVCsvDimensionColumns* GetDimensionColumns() const noexcept { return FDimensionColumns.get(); }

  // How the file is written (TCsvOptions). Delimiter is "," ";" "tab" (or a tab character) or any one
  // character, "" to detect it; DecimalSeparator one character; DateFormat a pattern of TryScanDateTime
  // (strftime notation is refused); TwoDigitYearStart 0..9900. Other values raise EConvertError.
  const TCsvOptions& GetOptions() const noexcept { return FOptions; }
  std::string GetDelimiter() const;
  void SetDelimiter(const std::string& Value);
  const std::string& GetCommentPrefix() const noexcept { return FOptions.CommentPrefix; }
  void SetCommentPrefix(const std::string& Value) { FOptions.CommentPrefix = Value; }
  std::string GetDecimalSeparator() const { return std::string(1, FOptions.DecimalSeparator); }
  void SetDecimalSeparator(const std::string& Value);
  const std::string& GetThousandsSeparators() const noexcept { return FOptions.ThousandsSeparators; }
  void SetThousandsSeparators(const std::string& Value) { FOptions.ThousandsSeparators = Value; }
  const std::string& GetDateFormat() const noexcept { return FOptions.DateFormat; }
  void SetDateFormat(const std::string& Value);
  int32_t GetTwoDigitYearStart() const noexcept { return FOptions.TwoDigitYearStart; }
  void SetTwoDigitYearStart(int32_t Value);

  // Loads the file into the series, the file resolved in Folder (ResolveFormCsvPath); nothing without a
  // series or a file name. Returns the number of values.
  int32_t Load(const std::string& Folder);

  static void Published(TPropertyList& List);

  // After a form is read: Load from the form's folder.
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  std::string FFileName;
  std::string FLoadedPath, FLoadedFolder;  // the file last loaded and the form's folder then (both canonical)
  TQVCustomChart* FChart = nullptr;
  std::string FColumns;
  std::unique_ptr<TQVCsvDimensionColumns> FDimensionColumns;
  TCsvOptions FOptions;
};

}  // namespace qv
