#pragma once
// CSV files: a header line naming the columns, then one record per line (RFC 4180: fields separated by
// commas, quoted with double quotes where they hold commas, quotes or line breaks, "" for a quote inside a
// quoted field). Unquoted fields lose surrounding blanks; empty lines are skipped; a UTF-8 byte order mark
// is ignored. Parsing is done by libcsv.

#include <cstdint>
#include <string>
#include <vector>

#include "qv/rtl/Exceptions.h"

namespace qv {

// A CSV file that cannot be read or parsed; the message names the file (or "CSV text") and the line.
QV_EXCEPTION_CLASS(ECsvError, Exception)

struct TCsvTable {
  // The header's names, in order.
  std::vector<std::string> Columns;
  // The records; a record may have fewer or more fields than there are columns.
  std::vector<std::vector<std::string>> Rows;
  // The line of the file on which each record starts (1 is the header line).
  std::vector<int64_t> Lines;
  // The column named Name, or -1.
  int32_t IndexOf(const std::string& Name) const noexcept;
};

// Source names the text in messages ("prices.csv, line 3: ..."). Raises ECsvError for a text without header
// line or with a malformed quoted field.
TCsvTable ParseCsv(const std::string& Text, const std::string& Source = "CSV text");
// Raises ECsvError when the file cannot be read, is larger than MaxCsvFileSize, or does not parse.
TCsvTable ReadCsvFile(const std::string& Path);
inline constexpr int64_t MaxCsvFileSize = int64_t(256) << 20;

}  // namespace qv
