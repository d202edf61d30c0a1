#include "qv/ui/CsvFile.h"

#include <csv.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace qv {

namespace {

// libcsv's parser state between records (its ROW_NOT_BEGUN).
constexpr int CsvRowNotBegun = 0;

// Owns a libcsv parser for a scope.
class TCsvParser {
 public:
  TCsvParser() {
    if (csv_init(&FParser, CSV_STRICT | CSV_STRICT_FINI) != 0) throw ECsvError("CSV parser: out of memory");
  }
  ~TCsvParser() { csv_free(&FParser); }
  TCsvParser(const TCsvParser&) = delete;
  TCsvParser& operator=(const TCsvParser&) = delete;
  csv_parser* get() noexcept { return &FParser; }

 private:
  csv_parser FParser{};
};

// The delimiter of Options, or the one of ',', ';' and tab that Line holds most often outside quotes.
char ChooseDelimiter(std::string_view Line, const TCsvOptions& Options) {
  if (Options.Delimiter != 0) return Options.Delimiter;
  size_t counts[3] = {0, 0, 0};
  const char candidates[3] = {',', ';', '\t'};
  bool quoted = false;
  for (char c : Line) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    for (int k = 0; k < 3; ++k) counts[k] += c == candidates[k] ? 1 : 0;
  }
  int best = 0;
  for (int k = 1; k < 3; ++k)
    if (counts[k] > counts[best]) best = k;
  return candidates[best];
}

bool IsBlank(std::string_view Line) { return Line.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Feeds text piece by piece to libcsv, a line at a time, so that every record knows the line it starts on
// (quoted fields may span lines), comment lines are skipped and the delimiter is chosen on the header line. A
// line ends with "\n", "\r\n" or a "\r" alone, as records do.
class TCsvStream {
 public:
  TCsvStream(const std::string& Source, const TCsvOptions& Options, ICsvRecordSink& Sink)
      : FSource(Source), FOptions(Options), FSink(Sink) {}

  void Feed(std::string_view Piece) {
    size_t pos = 0;
    if (!FPending.empty() && FPending.back() == '\r') {
      // A "\r" ended the last piece: the line ends here, with the "\n" that may follow.
      if (!Piece.empty() && Piece.front() == '\n') {
        FPending += '\n';
        pos = 1;
      }
      FlushPending();
    }
    while (pos < Piece.size()) {
      size_t end = Piece.find_first_of("\r\n", pos);
      if (end != std::string_view::npos && Piece[end] == '\r') {
        if (end + 1 == Piece.size())
          end = std::string_view::npos;  // wait for what follows the "\r"
        else if (Piece[end + 1] == '\n')
          ++end;
      }
      if (end == std::string_view::npos) {
        FPending.append(Piece.substr(pos));
        return;
      }
      const std::string_view line = Piece.substr(pos, end + 1 - pos);
      if (FPending.empty()) {
        Line(line);
      } else {
        FPending.append(line);
        FlushPending();
      }
      pos = end + 1;
    }
  }

  void Finish() {
    FlushPending();
    if (csv_fini(FParser.get(), OnField, OnRecord, this) != 0)
      throw ECsvError(FSource + ", line " + std::to_string(FRecordLine > 0 ? FRecordLine : FLine - 1) +
                      ": a quoted field is not closed");
    RethrowSinkError();
    if (!FHaveHeader) throw ECsvError(FSource + ": no header line naming the columns");
  }

 private:
  void FlushPending() {
    if (FPending.empty()) return;
    Line(FPending);
    FPending.clear();
  }

  void Line(std::string_view Text) {
    if (FLine == 1 && Text.substr(0, 3) == "\xEF\xBB\xBF") Text.remove_prefix(3);
    const bool recordStart = FParser.get()->pstate == CsvRowNotBegun && FCount == 0;
    if (recordStart && !FOptions.CommentPrefix.empty() &&
        Text.substr(0, FOptions.CommentPrefix.size()) == FOptions.CommentPrefix) {
      ++FLine;
      return;
    }
    if (!FHaveHeader && recordStart && !FDelimiterChosen) {
      if (IsBlank(Text)) {
        ++FLine;
        return;
      }
      csv_set_delim(FParser.get(), static_cast<unsigned char>(ChooseDelimiter(Text, FOptions)));
      FDelimiterChosen = true;
    }
    if (csv_parse(FParser.get(), Text.data(), Text.size(), OnField, OnRecord, this) != Text.size())
      throw ECsvError(FSource + ", line " + std::to_string(FLine) + ": " + csv_strerror(csv_error(FParser.get())));
    RethrowSinkError();
    ++FLine;
  }

  static void OnField(void* Data, size_t Length, void* Self) {
    auto* self = static_cast<TCsvStream*>(Self);
    if (self->FCount == 0) self->FRecordLine = self->FLine;
    const char* text = Data != nullptr ? static_cast<const char*>(Data) : "";
    const size_t length = Data != nullptr ? Length : 0;
    // The strings of the last record are reused, so that a record costs no allocation once they are large
    // enough.
    if (self->FCount < self->FRecord.size())
      self->FRecord[self->FCount].assign(text, length);
    else
      self->FRecord.emplace_back(text, length);
    ++self->FCount;
  }

  static void OnRecord(int /*Terminator*/, void* Self) {
    auto* self = static_cast<TCsvStream*>(Self);
    const size_t count = self->FCount;
    self->FCount = 0;
    if (count == 0 || self->FSinkError) return;
    // No exception may pass through libcsv's C frames: it is kept and raised once the parser has returned.
    try {
      const std::span<const std::string> fields(self->FRecord.data(), count);
      if (!self->FHaveHeader) {
        self->FHaveHeader = true;
        self->FSink.Header(fields);
      } else {
        self->FSink.Record(fields, self->FRecordLine);
      }
    } catch (...) {
      self->FSinkError = std::current_exception();
    }
    self->FRecordLine = 0;
  }

  void RethrowSinkError() {
    if (FSinkError) std::rethrow_exception(FSinkError);
  }

  const std::string& FSource;
  const TCsvOptions& FOptions;
  ICsvRecordSink& FSink;
  TCsvParser FParser;
  std::string FPending;
  std::vector<std::string> FRecord;
  size_t FCount = 0;
  int64_t FLine = 1;
  int64_t FRecordLine = 0;
  bool FHaveHeader = false;
  bool FDelimiterChosen = false;
  std::exception_ptr FSinkError;
};

// Collects the records into a table.
class TTableSink : public ICsvRecordSink {
 public:
  explicit TTableSink(TCsvTable& Table) : FTable(Table) {}
  void Header(std::span<const std::string> Names) override { FTable.Columns.assign(Names.begin(), Names.end()); }
  void Record(std::span<const std::string> Fields, int64_t Line) override {
    FTable.Rows.emplace_back(Fields.begin(), Fields.end());
    FTable.Lines.push_back(Line);
  }

 private:
  TCsvTable& FTable;
};

}  // namespace

// Exact, case-sensitive match; the first of duplicate names wins.
int32_t TCsvTable::IndexOf(const std::string& Name) const noexcept {
  for (size_t i = 0; i < Columns.size(); ++i)
    if (Columns[i] == Name) return static_cast<int32_t>(i);
  return -1;
}

void ParseCsvRecords(const std::string& Text, const std::string& Source, const TCsvOptions& Options,
                     ICsvRecordSink& Sink) {
  TCsvStream stream(Source, Options, Sink);
  stream.Feed(Text);
  stream.Finish();
}

void ReadCsvFileRecords(const std::string& Path, const TCsvOptions& Options, ICsvRecordSink& Sink) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(Path, ec);
  if (ec) throw ECsvError(Path + ": cannot read the file (" + ec.message() + ")");
  if (size > static_cast<uintmax_t>(MaxCsvFileSize))
    throw ECsvError(Path + ": the file is larger than " + std::to_string(MaxCsvFileSize >> 20) + " MiB");
  std::ifstream in(Path, std::ios::binary);
  if (!in) throw ECsvError(Path + ": cannot open the file");
  const std::string source = std::filesystem::path(Path).filename().string();
  TCsvStream stream(source, Options, Sink);
  // Read in pieces: the text is never held whole.
  std::string piece(size_t(1) << 20, '\0');
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    const auto got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    stream.Feed(std::string_view(piece.data(), got));
  }
  if (in.bad()) throw ECsvError(Path + ": cannot read the file");
  stream.Finish();
}

TCsvTable ParseCsv(const std::string& Text, const std::string& Source, const TCsvOptions& Options) {
  TCsvTable table;
  TTableSink sink(table);
  ParseCsvRecords(Text, Source, Options, sink);
  return table;
}

TCsvTable ReadCsvFile(const std::string& Path, const TCsvOptions& Options) {
  TCsvTable table;
  TTableSink sink(table);
  ReadCsvFileRecords(Path, Options, sink);
  return table;
}

}  // namespace qv
