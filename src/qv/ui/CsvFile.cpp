/*
 * Turns CSV text into a table by feeding it to libcsv, whose callbacks gather the fields of one
 * record in a shared sink and move each finished record into the table. The first record becomes
 * the column names, later ones the rows. ReadCsvFile loads a whole file and hands it to ParseCsv;
 * failures surface as ECsvError.
 */
#include "qv/ui/CsvFile.h"

#include <csv.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace qv {

namespace {

// The parser's state between libcsv's callbacks: the record being filled and the line it started on.
struct TCsvSink {
  TCsvTable* Table;
  std::vector<std::string> Record;
  int64_t Line = 1;
  int64_t RecordLine = 0;
  bool HaveHeader = false;
};

// Copies the field by its length, as libcsv reuses its buffer; null data gives an empty field.
void OnField(void* Data, size_t Length, void* Sink) {
  auto* sink = static_cast<TCsvSink*>(Sink);
  if (sink->Record.empty()) sink->RecordLine = sink->Line;
  sink->Record.emplace_back(Data != nullptr ? static_cast<const char*>(Data) : "", Data != nullptr ? Length : 0);
}

void OnRecord(int /*Terminator*/, void* Sink) {
  auto* sink = static_cast<TCsvSink*>(Sink);
  if (sink->Record.empty()) return;
  if (!sink->HaveHeader) {
    sink->Table->Columns = std::move(sink->Record);
    sink->HaveHeader = true;
  } else {
    sink->Table->Rows.push_back(std::move(sink->Record));
    sink->Table->Lines.push_back(sink->RecordLine);
  }
  // A moved-from vector has unspecified contents; OnField needs it empty to recognise a record's
  // first field.
  sink->Record.clear();
}

// Owns a libcsv parser for a scope.
class TCsvParser {
 public:
  TCsvParser() {
    // The strict flags turn a stray quote inside a quoted field, and a quote still open at the
    // end, into errors.
    if (csv_init(&FParser, CSV_STRICT | CSV_STRICT_FINI) != 0) throw ECsvError("CSV parser: out of memory");
  }
  ~TCsvParser() { csv_free(&FParser); }
  TCsvParser(const TCsvParser&) = delete;
  TCsvParser& operator=(const TCsvParser&) = delete;
  csv_parser* operator->() noexcept { return &FParser; }
  csv_parser* get() noexcept { return &FParser; }

 private:
  csv_parser FParser{};
};

}  // namespace

// Exact, case-sensitive match; the first of duplicate names wins.
int32_t TCsvTable::IndexOf(const std::string& Name) const noexcept {
  for (size_t i = 0; i < Columns.size(); ++i)
    if (Columns[i] == Name) return static_cast<int32_t>(i);
  return -1;
}

TCsvTable ParseCsv(const std::string& Text, const std::string& Source) {
  TCsvTable table;
  TCsvSink sink{&table, {}, 1, 0, false};
  TCsvParser parser;
  size_t pos = Text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  // Fed line by line, so that every record knows the line it starts on (quoted fields may span lines).
  while (pos < Text.size()) {
    size_t end = Text.find('\n', pos);
    // The chunk keeps its line break: "a,b\n1,2" is fed as bytes 0 to 3, then 4 to 6.
    end = end == std::string::npos ? Text.size() : end + 1;
    const size_t length = end - pos;
    // A short count means a parse error. The parser keeps its state between calls, so a quoted
    // field can continue in the next chunk.
    if (csv_parse(parser.get(), Text.data() + pos, length, OnField, OnRecord, &sink) != length)
      throw ECsvError(Source + ", line " + std::to_string(sink.Line) + ": " + csv_strerror(csv_error(parser.get())));
    pos = end;
    ++sink.Line;
  }
  // Delivers a last record that has no line break, so it must precede the header check: the text
  // "a,b" gets its columns only here.
  if (csv_fini(parser.get(), OnField, OnRecord, &sink) != 0)
    throw ECsvError(Source + ", line " + std::to_string(sink.RecordLine > 0 ? sink.RecordLine : sink.Line - 1) +
                    ": a quoted field is not closed");
  if (!sink.HaveHeader) throw ECsvError(Source + ": no header line naming the columns");
  return table;
}

TCsvTable ReadCsvFile(const std::string& Path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(Path, ec);
  if (ec) throw ECsvError(Path + ": cannot read the file (" + ec.message() + ")");
  // Checked before reading, so an oversized file is never loaded into memory.
  if (size > static_cast<uintmax_t>(MaxCsvFileSize))
    throw ECsvError(Path + ": the file is larger than " + std::to_string(MaxCsvFileSize >> 20) + " MiB");
  std::ifstream in(Path, std::ios::binary);
  if (!in) throw ECsvError(Path + ": cannot open the file");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw ECsvError(Path + ": cannot read the file");
  return ParseCsv(text.str(), std::filesystem::path(Path).filename().string());
}

}  // namespace qv
