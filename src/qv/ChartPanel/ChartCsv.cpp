/*
 * Fills a chart's values from named columns of a CSV file or of a table already parsed, and
 * publishes a component that does this for a form. A reader object checks the column list first,
 * then takes the header, then the records, and hands its numbers to the chart in one last step, so
 * a bad cell stops the load while the chart still has its old values. Dimension names come from
 * probing the value class. A form's file name is resolved against the form's folder before
 * reading, and the path loaded is remembered so that the name can be rewritten when that folder
 * changes.
 */
#include "qv/ChartPanel/ChartCsv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

#include "qv/ChartPanel/ChartSeries.h"
#include "qv/ChartPanel/ChartValues.h"
#include "qv/rtl/DateISO.h"
#include "qv/rtl/SysUtils.h"
#include "qv/ui/ClassRegistry.h"
#include "qv/ui/Collection.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/Properties.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

// Names and cells in messages: quoted, control characters escaped, cut to 80 bytes.
std::string Quoted(std::string_view S) { return QuotedForMessage(S, 80); }
// The escaping and the cut to 80 bytes are kept and the surrounding quotes dropped, for names that
// stand in a list or at the head of a message.
std::string Unquoted(std::string_view S) {
  const std::string q = QuotedForMessage(S, 80);
  return q.substr(1, q.size() - 2);
}

std::string Trimmed(const std::string& S) {
  const size_t b = S.find_first_not_of(" \t");
  // A string of blanks alone has no first character to cut from, and substr would throw on npos.
  if (b == std::string::npos) return {};
  return S.substr(b, S.find_last_not_of(" \t") - b + 1);
}

// Empty entries are dropped: "Date, Close,,Low" gives Date, Close and Low. A column whose own name
// contains a comma cannot be given this way.
TCsvColumns SplitColumns(const std::string& List) {
  TCsvColumns names;
  size_t pos = 0;
  while (pos <= List.size()) {
    size_t end = List.find(',', pos);
    if (end == std::string::npos) end = List.size();
    std::string name = Trimmed(List.substr(pos, end - pos));
    if (!name.empty()) names.emplace_back(std::move(name));
    pos = end + 1;
  }
  return names;
}

std::string JoinNames(const std::vector<std::string>& Names) {
  std::string out;
  for (size_t i = 0; i < Names.size(); ++i) {
    // Thirty names are listed in full; with 31 the list stops after the thirtieth and ends in ",
    // ... (31 in all)".
    if (i == 30) return out + ", ... (" + std::to_string(Names.size()) + " in all)";
    out += (i == 0 ? "" : ", ") + Unquoted(Names[i]);
  }
  return out;
}

// A date column is recognised by the shape of its first cell: four digits and a dash.
bool LooksLikeIsoDate(std::string_view Cell) {
  // Ten characters is the length of yyyy-mm-dd, and the check also guards the index and the range
  // below. What follows the dash is not looked at, so "2024-xx-yy" makes a date column and then
  // fails with a message about dates.
  return Cell.size() >= 10 && Cell[4] == '-' &&
         std::all_of(Cell.begin(), Cell.begin() + 4, [](char C) { return C >= '0' && C <= '9'; });
}

// The pattern is tried first and ISO 8601 second, so a column read by DateFormat may still hold
// ISO dates.
bool ReadsAsDate(std::string_view Cell, const TCsvOptions& Options, double& Value) {
  if (!Options.DateFormat.empty() && TryScanDateTime(Options.DateFormat, Cell, Value, Options.TwoDigitYearStart))
    return true;
  return TryISO8601ToDateTime(Cell, Value);
}

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// A number with Options' separators: thousands separators only between digits before the decimal
// separator, in groups of three.
bool ParseNumber(std::string_view Cell, const TCsvOptions& Options, double& Value) {
  // Cell is pointed at this buffer further down, so it must live until the end of the function and
  // not just inside the if.
  std::string buffer;
  if (Options.DecimalSeparator != '.' || !Options.ThousandsSeparators.empty()) {
    size_t i = 0;
    if (i < Cell.size() && (Cell[i] == '+' || Cell[i] == '-')) buffer += Cell[i++];
    int group = 0;  // digits since the last separator
    bool grouped = false, fraction = false;
    for (; i < Cell.size(); ++i) {
      const char c = Cell[i];
      if (IsDigit(c)) {
        buffer += c;
        ++group;
      } else if (!fraction && c == Options.DecimalSeparator) {
        // The last group before the decimal separator must be full: with ',' for thousands,
        // "1,234.5" passes and "1,23.5" does not.
        if (grouped && group != 3) return false;
        buffer += '.';
        fraction = true;
      } else if (!fraction && Options.ThousandsSeparators.find(c) != std::string::npos) {
        // The first group has one to three digits and each later one exactly three. "1,234,567"
        // passes; "1234,567" fails with a group of 4, and ",5" and "1,,234" fail with a group of
        // 0.
        if (group == 0 || (grouped ? group != 3 : group > 3)) return false;
        grouped = true;
        group = 0;
      } else if (c == 'e' || c == 'E' || fraction) {
        if (!fraction && grouped && group != 3) return false;
        // From an exponent on, or from an unexpected character in the fraction, the rest is copied
        // as it stands; from_chars stops at whatever does not belong to a number and the test of
        // end rejects the cell.
        buffer.append(Cell.substr(i));
        grouped = false;
        break;
      } else {
        return false;
      }
    }
    // A whole number has no decimal separator to trigger the check of its last group, so "1,23" is
    // caught here.
    if (grouped && !fraction && group != 3) return false;
    Cell = buffer;
  }
  const char* first = Cell.data();
  const char* last = first + Cell.size();
  // from_chars accepts a leading minus but no plus.
  if (first != last && *first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, last, Value);
  // The whole cell must be used up, so "12abc" fails. from_chars also reads "inf" and "nan", which
  // isfinite turns away.
  return ec == std::errc() && end == last && std::isfinite(Value);
}

// The separators are named when they differ from the defaults, since they may be the reason that
// an ordinary-looking number was refused.
std::string NumberFault(std::string_view Cell, const TCsvOptions& Options) {
  std::string text = Quoted(Cell) + " is not a number";
  if (Options.DecimalSeparator != '.' || !Options.ThousandsSeparators.empty())
    text += std::string(" (decimal separator \"") + Options.DecimalSeparator + "\", thousands separators " +
            Quoted(Options.ThousandsSeparators) + ")";
  // The dash or slash must come after the first character, so that "-5x" is not taken for a date
  // while "3-Jan-24" is.
  const bool dateLike = std::any_of(Cell.begin(), Cell.end(), IsDigit) &&
                        Cell.find_first_of("-/") != std::string_view::npos && Cell.find_first_of("-/") > 0;
  if (dateLike)
    text += Options.DateFormat.empty()
                ? "; for a column of dates give their pattern as DateFormat, such as \"d-mmm-yy\", \"dd/mm/yyyy\" "
                  "or \"m/d/yyyy\""
                : "; it does not read as a date by DateFormat " + Quoted(Options.DateFormat) + " either";
  return text;
}

std::string DateFault(std::string_view Cell, const TCsvOptions& Options) {
  if (Options.DateFormat.empty())
    return Quoted(Cell) +
           " is not an ISO 8601 date (yyyy-mm-dd); for dates of another form give their pattern as DateFormat, "
           "such as \"d-mmm-yy\", \"dd/mm/yyyy\" or \"m/d/yyyy\"";
  return Quoted(Cell) + " is not a date by DateFormat " + Quoted(Options.DateFormat) +
         " (nor an ISO 8601 date); give the pattern of the file's dates as DateFormat";
}

bool SameName(std::string_view A, std::string_view B) { return SameText(A, B); }

// The dimension each named column fills, in the order of Columns.
std::vector<int32_t> DimensionsOf(const TQVCustomChart& Chart, const TCsvColumns& Columns, const std::string& Source) {
  // Resolved before any record is read. Columns either all name their dimension or all rely on
  // their order; the first column decides which, and a later one that differs is an error.
  const std::vector<std::string> names = ValueDimensionNames(*Chart.GetValues());
  const auto count = static_cast<int32_t>(names.size());
  const std::string listed = " (" + JoinNames(names) + ")";
  if (Columns.empty()) throw ECsvError(Source + ": no columns named for " + Chart.GetName());
  const bool byName = !Columns.front().Dimension.empty();
  std::vector<int32_t> dims;
  for (size_t c = 0; c < Columns.size(); ++c) {
    if (Columns[c].Dimension.empty() == byName)
      throw ECsvError(Source + ": name the dimension of every column or of none (the values of " + Chart.ClassName() +
                      " have " + std::to_string(count) + " dimensions" + listed + ")");
    if (!byName) {
      // Column c fills dimension c. The index may be past the last dimension here; the count is
      // checked after the loop, before the result is returned.
      dims.push_back(static_cast<int32_t>(c));
      continue;
    }
    int32_t d = -1;
    for (int32_t k = 0; k < count && d < 0; ++k)
      if (SameName(names[static_cast<size_t>(k)], Columns[c].Dimension)) d = k;
    // "Value" stands for the default dimension when no dimension carries that name itself.
    if (d < 0 && SameName(Columns[c].Dimension, "Value")) d = Chart.GetValues()->GetDefaultDimension();
    if (d < 0)
      throw ECsvError(Source + ": the values of " + Chart.ClassName() + " have no dimension " +
                      Quoted(Columns[c].Dimension) + "; their dimensions are" + listed);
    // A record has one number per dimension, so a second column would overwrite the first. This
    // also catches "Value" given beside the default dimension's own name.
    if (std::find(dims.begin(), dims.end(), d) != dims.end())
      throw ECsvError(Source + ": two columns for the dimension " + names[static_cast<size_t>(d)]);
    dims.push_back(d);
  }
  // Without names there is no telling which dimension was left out, so two columns for three
  // dimensions are refused; by name, fewer are accepted.
  if (!byName && static_cast<int32_t>(Columns.size()) != count)
    throw ECsvError(Source + ": " + std::to_string(Columns.size()) + " columns named in order, but the values of " +
                    Chart.ClassName() + " have " + std::to_string(count) + " dimensions, in this order:" + listed +
                    "; to fill fewer, name each column's dimension");
  return dims;
}

// Reads the named columns of each record into numbers, kept in blocks until the series takes them.
class TValueReader : public ICsvRecordSink {
 public:
  // Columns, Options and Source are kept as references and must outlive the reader. DimensionsOf
  // throws from here when the columns do not fit the chart's values.
  TValueReader(TQVCustomChart& Chart, const TCsvColumns& Columns, const TCsvOptions& Options, const std::string& Source)
      : FChart(Chart),
        FColumns(Columns),
        FOptions(Options),
        FSource(Source),
        FDims(DimensionsOf(Chart, Columns, Source)),
        FDates(Columns.size(), -1) {}

  // Must run once, before the first Record, as it appends to the index that Record uses. Names
  // must match exactly; of two equal header names the first is taken.
  void Header(std::span<const std::string> Names) override {
    for (const TCsvColumn& column : FColumns) {
      const auto it = std::find(Names.begin(), Names.end(), column.Column);
      if (it == Names.end())
        throw ECsvError(FSource + ": no column " + Quoted(column.Column) + " (the columns are " +
                        JoinNames({Names.begin(), Names.end()}) + ")");
      FIndex.push_back(static_cast<size_t>(it - Names.begin()));
    }
  }

  // Works in two passes: the first looks for empty cells and settles the kind of each column, the
  // second parses. A record with an empty or missing cell in a named column is dropped whole, yet
  // its filled cells still count for the kind of their columns.
  void Record(std::span<const std::string> Fields, int64_t Line) override {
    const size_t n = FIndex.size();
    bool complete = true;
    for (size_t c = 0; c < n; ++c) {
      const std::string* cell = FIndex[c] < Fields.size() ? &Fields[FIndex[c]] : nullptr;
      if (cell == nullptr || cell->empty()) {
        complete = false;
        continue;
      }
      if (FDates[c] < 0) {
        // Which columns hold dates: decided by their first non-empty cell.
        double v = 0;
        // The decision stands for the rest of the file: after "12.5" the column is numeric, and a
        // date further down is reported as a bad number.
        FDates[c] =
            LooksLikeIsoDate(*cell) || (!FOptions.DateFormat.empty() && ReadsAsDate(*cell, FOptions, v)) ? 1 : 0;
      }
    }
    if (!complete) return;
    // A record is not split over two blocks, because Store walks each block in steps of n. With 3
    // columns a block takes 21845 records (65535 numbers) and the next record opens a new one.
    if (FBlocks.empty() || FBlocks.back().size() + n > BlockNumbers) {
      FBlocks.emplace_back();
      FBlocks.back().reserve(BlockNumbers);
    }
    std::vector<double>& block = FBlocks.back();
    for (size_t c = 0; c < n; ++c) {
      const std::string& cell = Fields[FIndex[c]];
      double v = 0;
      const bool ok = FDates[c] == 1 ? ReadsAsDate(cell, FOptions, v) : ParseNumber(cell, FOptions, v);
      if (!ok) {
        // Takes back the c numbers of this record already added, so the block holds whole records
        // when the exception leaves.
        block.resize(block.size() - c);
        throw ECsvError(FSource + ", line " + std::to_string(Line) + ", column " + Unquoted(FColumns[c].Column) + ": " +
                        (FDates[c] == 1 ? DateFault(cell, FOptions) : NumberFault(cell, FOptions)));
      }
      block.push_back(v);
    }
  }

  // Replaces the series' values by the records read; each block is freed once its values are added.
  int32_t Store() {
    TQVChartValues* values = FChart.GetValues();
    // Lives until the function returns, so the clearing, the date flags and all additions fall
    // inside one update.
    TCollectionUpdate bracket(*values);
    values->Clear();
    const size_t n = FIndex.size();
    // Date columns mark their dimensions as date-times, through the collection's published set (the one a
    // form writes), which each kind of collection declares over its own dimensions.
    if (const TPropInfo* axes = PublishedProperties(values->ClassType()).Find("DateTimeAxes");
        axes != nullptr && axes->SetOrdinal) {
      int64_t bits = axes->GetOrdinal(*values);
      for (size_t c = 0; c < n; ++c) {
        // Bit d belongs to dimension d. Dimensions without a column keep their bit: with dates for
        // dimension 0 and numbers for dimension 3, a set of 10 (bits 1 and 3) becomes 3 (bits 0
        // and 1).
        const int64_t bit = int64_t(1) << FDims[c];
        bits = FDates[c] == 1 ? bits | bit : bits & ~bit;
      }
      axes->SetOrdinal(*values, bits);
    }
    // A left-out Average of range values takes the middle of High and Low.
    const std::vector<std::string> names = ValueDimensionNames(*values);
    const auto find = [&](const char* Name) -> int32_t {
      for (size_t k = 0; k < names.size(); ++k)
        if (names[k] == Name) return static_cast<int32_t>(k);
      return -1;
    };
    const auto given = [&](int32_t D) { return D >= 0 && std::find(FDims.begin(), FDims.end(), D) != FDims.end(); };
    const int32_t average = find("Average"), high = find("High"), low = find("Low");
    const bool fillAverage = average >= 0 && !given(average) && given(high) && given(low);
    // One buffer serves all records. A dimension without a column stays 0 in every value, apart
    // from an Average that is filled in below.
    std::vector<double> one(names.size(), 0.0);
    for (std::vector<double>& block : FBlocks) {
      for (size_t k = 0; k + n <= block.size(); k += n) {
        for (size_t c = 0; c < n; ++c) one[static_cast<size_t>(FDims[c])] = block[k + c];
        if (fillAverage)
          one[static_cast<size_t>(average)] = (one[static_cast<size_t>(high)] + one[static_cast<size_t>(low)]) / 2;
        values->Add(std::span<const double>(one));
      }
      // Swapping with an empty vector gives the memory back, where clear would keep the capacity;
      // the blocks shrink away while the series grows.
      std::vector<double>().swap(block);
    }
    return values->Count();
  }

 private:
  // Counted in numbers, not in records.
  static constexpr size_t BlockNumbers = size_t(1) << 16;
  TQVCustomChart& FChart;
  const TCsvColumns& FColumns;
  const TCsvOptions& FOptions;
  const std::string& FSource;
  // Per column, in the order of FColumns: the dimension it fills.
  std::vector<int32_t> FDims;
  // Per column: its position in a record, set by Header.
  std::vector<size_t> FIndex;
  std::vector<int8_t> FDates;  // per column: -1 not known yet, 0 numbers, 1 dates
  // Complete records one after another, one number per column.
  std::vector<std::vector<double>> FBlocks;
};

int32_t LoadCsvFile(TQVCustomChart& Chart, const std::string& Path, const TCsvColumns& Columns,
                    const TCsvOptions& Options, const std::string& Source) {
  // The order matters: the constructor refuses unfit columns before the file is opened, and the
  // chart's values are replaced after the last record has parsed.
  TValueReader reader(Chart, Columns, Options, Source);
  ReadCsvFileRecords(Path, Options, reader);
  return reader.Store();
}

}  // namespace

std::vector<std::string> ValueDimensionNames(const TQVChartValues& Values) {
  const auto count = static_cast<size_t>(std::max(Values.GetDimensionCount(), 0));
  std::vector<std::string> names(count);
  // A value of a collection of the same class holds the numbers 1000.25, 1001.25, ... in its dimensions; the
  // published number that reads back k's is the name of dimension k ("Value" only when nothing else is).
  auto creator = reinterpret_cast<TQVChartValuesCreator>(Values.ClassType()->ClassData);
  // Without a creator there is nothing to probe, and the names become Dimension0, Dimension1 and
  // so on.
  if (creator != nullptr) {
    std::unique_ptr<TQVChartValues> probe(creator(nullptr, Values.ItemClass()));
    std::vector<double> numbers(count);
    // Quarters at this size are exact in binary floating point, so the comparison with == below is
    // reliable.
    for (size_t k = 0; k < count; ++k) numbers[k] = 1000.25 + static_cast<double>(k);
    const TQVChartValue* value = probe->Add(std::span<const double>(numbers));
    for (const TPropInfo& p : PublishedProperties(Values.ItemClass())) {
      // Properties ending in AsDateTime are passed over so that they cannot give their name to a
      // dimension.
      if (p.Kind != TPropKind::Float || !p.GetFloat || p.Name.ends_with("AsDateTime")) continue;
      const double v = p.GetFloat(*value);
      // The first name found stays, except that "Value" gives way: if Value and Close both read
      // back 1001.25, dimension 1 is called Close whichever comes first.
      for (size_t k = 0; k < count; ++k)
        if (v == numbers[k] && (names[k].empty() || names[k] == "Value")) names[k] = p.Name;
    }
  }
  for (size_t k = 0; k < count; ++k)
    if (names[k].empty()) names[k] = "Dimension" + std::to_string(k);
  return names;
}

// Runs a parsed table through the same reader as a file, so both follow the same rules. Lines must
// run parallel to Rows, as it supplies the line numbers in messages.
int32_t LoadCsvValues(TQVCustomChart& Chart, const TCsvTable& Table, const TCsvColumns& Columns,
                      const std::string& Source, const TCsvOptions& Options) {
  TValueReader reader(Chart, Columns, Options, Source);
  reader.Header(Table.Columns);
  for (size_t r = 0; r < Table.Rows.size(); ++r) reader.Record(Table.Rows[r], Table.Lines[r]);
  return reader.Store();
}

int32_t LoadCsvValues(TQVCustomChart& Chart, const std::string& Path, const TCsvColumns& Columns,
                      const TCsvOptions& Options) {
  return LoadCsvFile(Chart, Path, Columns, Options, fs::path(Path).filename().string());
}

std::string ResolveFormFilePath(const std::string& Folder, const std::string& FileName, const std::string& Kind) {
  if (FileName.empty()) throw Exception("no " + Kind + " file name given");
  const std::string quoted = Quoted(FileName);
  if (Folder.empty())
    throw Exception(quoted + ": a form read from a string has no folder to find " + Kind + " files in");
  const fs::path name(FileName);
  // Joining an absolute name to the folder would discard the folder, so such names, and those with
  // just a drive or a leading separator, are refused first.
  if (name.is_absolute() || name.has_root_name() || name.has_root_directory())
    throw Exception(quoted + ": a form names " + Kind + " files relative to its own folder");
  std::error_code ec;
  const fs::path folder = fs::canonical(Folder, ec);
  if (ec) throw Exception(Quoted(Folder) + ": the form's folder cannot be found (" + ec.message() + ")");
  // Symbolic links are followed to the end; what counts is where the name finally leads.
  const fs::path target = fs::weakly_canonical(folder / name, ec);
  if (ec) throw Exception(quoted + ": " + ec.message());
  // Inside the folder: the canonical target starts with every element of the canonical folder.
  const auto mismatch = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
  if (mismatch.first != folder.end())
    throw Exception(quoted +
                    (target.lexically_normal() == (folder / name).lexically_normal()
                         ? std::string()
                         : " resolves to " + Quoted(target.string()) + ", which is") +
                    " outside the form's folder " + Quoted(folder.string()) +
                    ": a form may only name files in its own folder or below it");
  if (!fs::is_regular_file(target, ec)) throw Exception(quoted + ": no such file beside the form");
  return target.string();
}

// Turns the general exception into the CSV one with its text unchanged, so callers meet a single
// type for CSV trouble.
std::string ResolveFormCsvPath(const std::string& Folder, const std::string& FileName) {
  try {
    return ResolveFormFilePath(Folder, FileName, "CSV");
  } catch (const Exception& E) {
    throw ECsvError(E.Message());
  }
}

// ---- TQVChartCsvSource

QV_DEFINE_CLASS(TQVChartCsvSource, TComponent, (MakeInstance<TQVChartCsvSource, TComponent>),
                &TQVChartCsvSource::Published, 0)

static const TClassRegistration ChartCsvSourceRegistration(TQVChartCsvSource::StaticClass());

void TQVChartCsvSource::Published(TPropertyList& L) {
  using S = TQVChartCsvSource;
  // Written through GetFileNameInForm and not as the stored name, so the form gets a name that
  // fits the folder it is in now.
  L.AddFn<S>("FileName", &S::GetFileNameInForm, &S::SetFileName).Default("");
  L.AddReference("Chart", &S::GetChart, &S::SetChart);
  L.Add("Columns", &S::GetColumns, &S::SetColumns).Default("");
  L.AddObject("DimensionColumns", &S::GetDimensionColumns);
  L.Add("Delimiter", &S::GetDelimiter, &S::SetDelimiter).Default("");
  L.Add("CommentPrefix", &S::GetCommentPrefix, &S::SetCommentPrefix).Default("#");
  L.Add("DecimalSeparator", &S::GetDecimalSeparator, &S::SetDecimalSeparator).Default(".");
  L.Add("ThousandsSeparators", &S::GetThousandsSeparators, &S::SetThousandsSeparators).Default("");
  L.Add("DateFormat", &S::GetDateFormat, &S::SetDateFormat).Default("");
  L.Add("TwoDigitYearStart", &S::GetTwoDigitYearStart, &S::SetTwoDigitYearStart).Default(DefaultTwoDigitYearStart);
}

TQVChartCsvSource::TQVChartCsvSource(TComponent* AOwner)
    : TComponent(AOwner), FDimensionColumns(std::make_unique<TQVCsvDimensionColumns>()) {}

// The inverse of SetDelimiter: 0 reads as "" (detect it) and a tab as the word "tab".
std::string TQVChartCsvSource::GetDelimiter() const {
  if (FOptions.Delimiter == 0) return {};
  if (FOptions.Delimiter == '\t') return "tab";
  return std::string(1, FOptions.Delimiter);
}

void TQVChartCsvSource::SetDelimiter(const std::string& Value) {
  if (Value.empty())
    FOptions.Delimiter = 0;
  else if (SameText(Value, "tab"))
    FOptions.Delimiter = '\t';
  else if (Value.size() == 1 && Value[0] != '"' && Value[0] != '\n' && Value[0] != '\r')
    FOptions.Delimiter = Value[0];
  else
    throw EConvertError("Delimiter " + Quoted(Value) +
                        " is not one character (\",\", \";\", \"tab\"; \"\" detects it)");
}

void TQVChartCsvSource::SetDecimalSeparator(const std::string& Value) {
  // ParseNumber tests for digits first, so a digit could not act as a separator. The length is in
  // bytes, which excludes any character that UTF-8 writes with more than one.
  if (Value.size() != 1 || (Value[0] >= '0' && Value[0] <= '9'))
    throw EConvertError("DecimalSeparator " + Quoted(Value) + " is not one character other than a digit");
  FOptions.DecimalSeparator = Value[0];
}

void TQVChartCsvSource::SetDateFormat(const std::string& Value) {
  // Checked before it is stored; if the check throws, the earlier pattern stays.
  CheckDateTimePattern("DateFormat", Value);
  FOptions.DateFormat = Value;
}

void TQVChartCsvSource::SetTwoDigitYearStart(int32_t Value) {
  if (Value < 0 || Value > 9900)
    throw EConvertError("TwoDigitYearStart " + std::to_string(Value) + " is outside 0..9900");
  FOptions.TwoDigitYearStart = Value;
}

// ---- TQVCsvDimensionColumns

const char* const DimensionColumnNames[TQVCsvDimensionColumns::Count] = {
    "X",     "Y",      "Z",    "Value", "Average", "High",    "Low",         "Close",       "Open",       "Size",
    "Width", "Height", "EndX", "EndY",  "Radius",  "Explode", "InnerRadius", "OuterRadius", "StartAngle", "SweepAngle"};

QV_DEFINE_CLASS(TQVCsvDimensionColumns, TPersistent, nullptr, &TQVCsvDimensionColumns::Published, 0)

TCsvColumns TQVCsvDimensionColumns::Columns() const {
  // The columns come out in the order of DimensionColumnNames, whatever order they were set in.
  // Each carries its dimension's name, so DimensionsOf matches them by name.
  TCsvColumns columns;
  for (int32_t k = 0; k < Count; ++k)
    if (!FColumns[k].empty()) columns.emplace_back(DimensionColumnNames[k], FColumns[k]);
  return columns;
}

bool TQVCsvDimensionColumns::Empty() const noexcept {
  return std::all_of(std::begin(FColumns), std::end(FColumns), [](const std::string& C) { return C.empty(); });
}

void TQVCsvDimensionColumns::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source->InheritsFrom(StaticClass())) {
    std::copy(std::begin(static_cast<const TQVCsvDimensionColumns*>(Source)->FColumns),
              std::end(static_cast<const TQVCsvDimensionColumns*>(Source)->FColumns), std::begin(FColumns));
    return;
  }
  TPersistent::Assign(Source);
}

void TQVCsvDimensionColumns::Published(TPropertyList& L) {
  // k is the shared index of the name table and FColumns. The lambdas capture it by value, because
  // they are called after this loop has ended.
  for (int32_t k = 0; k < Count; ++k)
    L.AddFn<TQVCsvDimensionColumns>(
         DimensionColumnNames[k], [k](const TQVCsvDimensionColumns& C) { return C.GetColumn(k); },
         [k](TQVCsvDimensionColumns& C, const std::string& V) { C.SetColumn(k, V); })
        .Default("");
}

// Withdraws the free notification, so that the chart does not call a component that is gone.
TQVChartCsvSource::~TQVChartCsvSource() { SetChart(nullptr); }

void TQVChartCsvSource::SetChart(TQVCustomChart* Value) {
  // Returning early keeps a chart from being registered with twice.
  if (Value == FChart) return;
  if (FChart != nullptr) FChart->RemoveFreeNotification(this);
  FChart = Value;
  if (FChart != nullptr) FChart->FreeNotification(this);
}

void TQVChartCsvSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The chart is not owned here; when it is removed the pointer is dropped, so that neither Load
  // nor the destructor touches it.
  if (Operation == opRemove && AComponent == FChart) FChart = nullptr;
}

int32_t TQVChartCsvSource::Load(const std::string& Folder) {
  if (FChart == nullptr || FFileName.empty()) return 0;
  const std::string path = ResolveFormCsvPath(Folder, FFileName);
  // Columns is tested after splitting, so a list of blanks and commas counts as not given.
  if (!FDimensionColumns->Empty() && !SplitColumns(FColumns).empty())
    throw ECsvError(Quoted(FFileName) +
                    ": give the columns either in order (Columns) or by dimension "
                    "(DimensionColumns), not both");
  const TCsvColumns columns = FDimensionColumns->Empty() ? SplitColumns(FColumns) : FDimensionColumns->Columns();
  const int32_t count = LoadCsvFile(*FChart, path, columns, FOptions, Unquoted(FFileName));
  std::error_code ec;
  // Reached after a successful load; when one fails, the path and folder of the last good load
  // remain.
  FLoadedPath = path;
  FLoadedFolder = fs::canonical(Folder, ec).string();
  return count;
}

namespace {
// The folder of the form that owns Source, or "".
std::string FormFolderOf(const TComponent& Source) {
  // Looks at the direct owner alone; a source owned by some other component has no folder.
  const TComponent* owner = Source.GetOwner();
  const auto* form =
      owner != nullptr && owner->InheritsFrom(TForm::StaticClass()) ? static_cast<const TForm*>(owner) : nullptr;
  return form != nullptr ? form->GetFolder() : std::string();
}
}  // namespace

// While the form stays in the folder it was loaded from, the name is returned as written.
// Otherwise it is made relative to the new folder: /a/data/x.csv becomes "x.csv" for a form now in
// /a/data and "" for one in /b.
std::string TQVChartCsvSource::GetFileNameInForm() const {
  const std::string folder = FormFolderOf(*this);
  if (FLoadedPath.empty() || folder.empty()) return FFileName;
  std::error_code ec;
  const fs::path now = fs::weakly_canonical(folder, ec);
  if (ec || now.string() == FLoadedFolder) return FFileName;
  const fs::path relative = fs::path(FLoadedPath).lexically_relative(now);
  // A name that leads out of the folder would be refused by ResolveFormFilePath on the next load,
  // so none is given.
  if (relative.empty() || *relative.begin() == "..") return {};
  return relative.generic_string();
}

void TQVChartCsvSource::Loaded() {
  TComponent::Loaded();
  // With a chart and a file name set, a form without a folder ends in an exception here; with
  // either missing, Load does nothing.
  Load(FormFolderOf(*this));
}

}  // namespace qv
