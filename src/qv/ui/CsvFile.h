#pragma once
// CSV files: comment lines, then a header line naming the columns, then one record per line (RFC 4180: fields
// separated by a delimiter, quoted with double quotes where they hold the delimiter, quotes or line breaks,
// "" for a quote inside a quoted field). Unquoted fields lose surrounding blanks; empty lines are skipped; a
// UTF-8 byte order mark is ignored. Parsing is done by libcsv.
//
// TCsvOptions says how a file is written: the delimiter (given, or found in the header line), the prefix of
// comment lines, and for chart values (qv/ChartPanel/ChartCsv.h) the decimal and thousands separators of
// numbers and the pattern of dates.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "qv/rtl/Exceptions.h"
#include "qv/rtl/FormatPatterns.h"

namespace qv {

// A CSV file that cannot be read or parsed; the message names the file (or "CSV text") and the line.
QV_EXCEPTION_CLASS(ECsvError, Exception)

struct TCsvOptions {
  // The field delimiter: ',', ';' or '\t' (any other byte works too); 0 takes the one of ',', ';' and tab
  // that the header line holds most often outside quotes (',' when it holds none).
  char Delimiter = 0;
  // A line that starts with this text outside a quoted field is a comment and skipped, before the header as
  // after it; an empty prefix makes no line a comment.
  std::string CommentPrefix = "#";
  // Numbers: the decimal separator, and the characters that may group the digits before it in threes
  // ("1,234,567.5" with ","; "1.234.567,5" with DecimalSeparator ',' and ".").
  char DecimalSeparator = '.';
  std::string ThousandsSeparators;
  // Dates: a pattern in the syntax of TryScanDateTime ("d-mmm-yy", "dd/mm/yyyy", "m/d/yyyy"). A column whose
  // first non-empty cell reads by it (or is an ISO 8601 date) holds dates. Empty: ISO 8601 dates only.
  std::string DateFormat;
  // Where two-digit years ("yy") fall: the hundred years from this one (1950: "03" is 2003, "87" is 1987).
  int TwoDigitYearStart = DefaultTwoDigitYearStart;
};

struct TCsvTable {
  // The header's names, in order.
  std::vector<std::string> Columns;
  // The records; a record may have fewer or more fields than there are columns.
  std::vector<std::vector<std::string>> Rows;
  // The line of the file on which each record starts (1 is the first line of the file).
  std::vector<int64_t> Lines;
  // The column named Name, or -1.
  int32_t IndexOf(const std::string& Name) const noexcept;
};

// Receives a CSV text record by record: Header once with the header's names, then Record for every record
// with the line it starts on. The fields are valid during the call only.
struct ICsvRecordSink {
  virtual ~ICsvRecordSink() = default;
  virtual void Header(std::span<const std::string> Names) = 0;
  virtual void Record(std::span<const std::string> Fields, int64_t Line) = 0;
};

// Source names the text in messages ("prices.csv, line 3: ..."). Raises ECsvError for a text without header
// line or with a malformed quoted field.
TCsvTable ParseCsv(const std::string& Text, const std::string& Source = "CSV text", const TCsvOptions& Options = {});
// Raises ECsvError when the file cannot be read, is larger than MaxCsvFileSize, or does not parse.
TCsvTable ReadCsvFile(const std::string& Path, const TCsvOptions& Options = {});
inline constexpr int64_t MaxCsvFileSize = int64_t(256) << 20;

// The same readers without a table: the records go to Sink as they are parsed, so the file is never held
// whole. ReadCsvFileRecords names the file by its name without folder in messages.
void ParseCsvRecords(const std::string& Text, const std::string& Source, const TCsvOptions& Options,
                     ICsvRecordSink& Sink);
void ReadCsvFileRecords(const std::string& Path, const TCsvOptions& Options, ICsvRecordSink& Sink);

}  // namespace qv
