/*
 * Fills the values of a chart series from CSV records, either called from C++ or run by a
 * component once its form is read. Both ways end in the LoadCsvValues that takes a table: it finds
 * the named columns, decides which of them hold dates, parses the cells into one flat array and
 * then replaces the contents of the series. The component first turns its file name into a path
 * inside the form's folder and splits its column list. The ECsvError checks in this code all come
 * before the collection is touched.
 */
#include "qv/ChartPanel/ChartCsv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "qv/ChartPanel/ChartSeries.h"
#include "qv/ChartPanel/ChartValues.h"
#include "qv/rtl/DateISO.h"
#include "qv/ui/ClassRegistry.h"
#include "qv/ui/Collection.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/Properties.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

// Strips spaces and tabs; text made of nothing else comes back empty, which lets SplitColumns drop
// it.
std::string Trimmed(const std::string& S) {
  const size_t b = S.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return S.substr(b, S.find_last_not_of(" \t") - b + 1);
}

// Cuts at commas and leaves out empty names, so "Date, Close," gives "Date" and "Close". After the
// last piece pos is List.size() + 1, which ends the loop.
std::vector<std::string> SplitColumns(const std::string& List) {
  std::vector<std::string> names;
  size_t pos = 0;
  while (pos <= List.size()) {
    size_t end = List.find(',', pos);
    if (end == std::string::npos) end = List.size();
    std::string name = Trimmed(List.substr(pos, end - pos));
    if (!name.empty()) names.push_back(std::move(name));
    pos = end + 1;
  }
  return names;
}

// A date column is recognised by the shape of its first cell: four digits and a dash.
bool LooksLikeDate(const std::string& Cell) {
  // Ten is the length of yyyy-mm-dd. The size test comes first because the indexing after it needs
  // those characters.
  return Cell.size() >= 10 && Cell[4] == '-' &&
         std::all_of(Cell.begin(), Cell.begin() + 4, [](char C) { return C >= '0' && C <= '9'; });
}

bool ParseNumber(const std::string& Cell, double& Value) {
  const char* first = Cell.data();
  const char* last = first + Cell.size();
  // std::from_chars takes a minus sign but no plus, so a leading plus is stepped over.
  if (first != last && *first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, last, Value);
  // The whole cell has to be used up, so "12 kg" fails; "inf" and "nan", which from_chars accepts,
  // fail the finite test.
  return ec == std::errc() && end == last && std::isfinite(Value);
}

// Null stands for a record too short for the column as well as for an empty cell. The pointer
// leads into Row and lasts no longer than that record.
const std::string* CellOf(const std::vector<std::string>& Row, int32_t Column) {
  if (Column < 0 || static_cast<size_t>(Column) >= Row.size()) return nullptr;
  const std::string& cell = Row[static_cast<size_t>(Column)];
  return cell.empty() ? nullptr : &cell;
}

}  // namespace

int32_t LoadCsvValues(TQVCustomChart& Chart, const TCsvTable& Table, const std::vector<std::string>& Columns,
                      const std::string& Source) {
  TQVChartValues* values = Chart.GetValues();
  if (Columns.empty()) throw ECsvError(Source + ": no columns named for " + Chart.GetName());
  // The copy into the fixed-size buffer near the end relies on this limit: more columns than
  // dimensions would write past it.
  if (static_cast<int32_t>(Columns.size()) > values->GetDimensionCount())
    throw ECsvError(Source + ": " + std::to_string(Columns.size()) + " columns named, but the values of " +
                    Chart.ClassName() + " have " + std::to_string(values->GetDimensionCount()) + " dimensions");
  std::vector<int32_t> index;
  for (const std::string& name : Columns) {
    const int32_t i = Table.IndexOf(name);
    if (i < 0) {
      std::string known;
      for (const std::string& c : Table.Columns) known += (known.empty() ? "" : ", ") + c;
      throw ECsvError(Source + ": no column \"" + name + "\" (the columns are " + known + ")");
    }
    index.push_back(i);
  }

  // Which columns hold dates: decided by their first non-empty cell.
  std::vector<bool> dates(index.size(), false);
  for (size_t c = 0; c < index.size(); ++c)
    for (const auto& row : Table.Rows)
      if (const std::string* cell = CellOf(row, index[c])) {
        // One cell decides for the column. A column without any filled cell stays a number column,
        // and every record is then skipped as incomplete.
        dates[c] = LooksLikeDate(*cell);
        break;
      }

  // Everything is parsed before the series changes, so a bad cell leaves it as it was.
  const size_t n = index.size();
  std::vector<double> parsed;
  parsed.reserve(Table.Rows.size() * n);
  for (size_t r = 0; r < Table.Rows.size(); ++r) {
    const auto& row = Table.Rows[r];
    bool complete = true;
    // Checked for the whole record before anything is parsed: parsed must grow by exactly n
    // numbers per kept record, and the dereference below needs each cell to exist.
    for (size_t c = 0; c < n && complete; ++c) complete = CellOf(row, index[c]) != nullptr;
    if (!complete) continue;
    for (size_t c = 0; c < n; ++c) {
      const std::string& cell = *CellOf(row, index[c]);
      double v = 0;
      const bool ok = dates[c] ? TryISO8601ToDateTime(cell, v) : ParseNumber(cell, v);
      if (!ok)
        throw ECsvError(Source + ", line " + std::to_string(Table.Lines[r]) + ", column " + Columns[c] + ": \"" + cell +
                        "\" is not " + (dates[c] ? "an ISO 8601 date (yyyy-mm-dd)" : "a number"));
      parsed.push_back(v);
    }
  }

  // Lives until the function returns, so the clearing, the axis marks and the added values fall
  // within one update.
  TCollectionUpdate bracket(*values);
  values->Clear();
  // Date columns mark their dimensions as date-times, through the collection's published set (the one a
  // form writes), which each kind of collection declares over its own dimensions.
  if (const TPropInfo* axes = PublishedProperties(values->ClassType()).Find("DateTimeAxes");
      axes != nullptr && axes->SetOrdinal) {
    int64_t bits = axes->GetOrdinal(*values);
    // Bit c belongs to dimension c. With columns {date, number}, bit 0 is set and bit 1 cleared,
    // while the bits of dimensions without a column keep their state.
    for (size_t c = 0; c < n; ++c) bits = dates[c] ? bits | (int64_t(1) << c) : bits & ~(int64_t(1) << c);
    axes->SetOrdinal(*values, bits);
  }
  // Dimensions beyond the named columns keep this 0.0 in each added value.
  std::vector<double> one(static_cast<size_t>(values->GetDimensionCount()), 0.0);
  // Steps record by record; n is at least 1 because an empty column list was refused above,
  // otherwise k would never advance.
  for (size_t k = 0; k + n <= parsed.size(); k += n) {
    std::copy(parsed.begin() + static_cast<std::ptrdiff_t>(k), parsed.begin() + static_cast<std::ptrdiff_t>(k + n),
              one.begin());
    values->Add(std::span<const double>(one));
  }
  return values->Count();
}

int32_t LoadCsvValues(TQVCustomChart& Chart, const std::string& Path, const std::vector<std::string>& Columns) {
  // Messages name the file without its folder.
  return LoadCsvValues(Chart, ReadCsvFile(Path), Columns, fs::path(Path).filename().string());
}

std::string ResolveFormCsvPath(const std::string& Folder, const std::string& FileName) {
  if (FileName.empty()) throw ECsvError("no CSV file name given");
  if (Folder.empty())
    throw ECsvError("\"" + FileName + "\": a form read from a string has no folder to find CSV files in");
  const fs::path name(FileName);
  // On Windows "C:data.csv" and "\data.csv" are not absolute, yet joining them to the folder would
  // drop part or all of it, hence the two extra tests.
  if (name.is_absolute() || name.has_root_name() || name.has_root_directory())
    throw ECsvError("\"" + FileName + "\": a form names CSV files relative to its own folder");
  std::error_code ec;
  const fs::path folder = fs::canonical(Folder, ec);
  if (ec) throw ECsvError("\"" + Folder + "\": the form's folder cannot be found (" + ec.message() + ")");
  // Resolves ".." and symbolic links but tolerates a missing file, which the regular file test
  // below then reports.
  const fs::path target = fs::weakly_canonical(folder / name, ec);
  if (ec) throw ECsvError("\"" + FileName + "\": " + ec.message());
  // Inside the folder: the canonical target starts with every element of the canonical folder.
  const auto mismatch = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
  // The comparison goes by path element, not by character: /forms/ab/x.csv does not count as
  // inside /forms/a.
  if (mismatch.first != folder.end())
    throw ECsvError("\"" + FileName + "\": a form may only name files in its own folder or below it");
  if (!fs::is_regular_file(target, ec)) throw ECsvError("\"" + FileName + "\": no such file beside the form");
  return target.string();
}

// ---- TQVChartCsvSource

QV_DEFINE_CLASS(TQVChartCsvSource, TComponent, (MakeInstance<TQVChartCsvSource, TComponent>),
                &TQVChartCsvSource::Published, 0)

static const TClassRegistration ChartCsvSourceRegistration(TQVChartCsvSource::StaticClass());

void TQVChartCsvSource::Published(TPropertyList& L) {
  using S = TQVChartCsvSource;
  L.Add("FileName", &S::GetFileName, &S::SetFileName).Default("");
  L.AddReference("Chart", &S::GetChart, &S::SetChart);
  L.Add("Columns", &S::GetColumns, &S::SetColumns).Default("");
}

TQVChartCsvSource::TQVChartCsvSource(TComponent* AOwner) : TComponent(AOwner) {}

// Takes this object off the series' notification list, so that the series does not later notify a
// destroyed component.
TQVChartCsvSource::~TQVChartCsvSource() { SetChart(nullptr); }

void TQVChartCsvSource::SetChart(TQVCustomChart* Value) {
  if (Value == FChart) return;
  if (FChart != nullptr) FChart->RemoveFreeNotification(this);
  FChart = Value;
  if (FChart != nullptr) FChart->FreeNotification(this);
}

void TQVChartCsvSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The series is already going away, so the field is cleared directly instead of through
  // SetChart, which would call back into it.
  if (Operation == opRemove && AComponent == FChart) FChart = nullptr;
}

int32_t TQVChartCsvSource::Load(const std::string& Folder) {
  // An incomplete source is not an error. This test also precedes the folder check, so such a
  // source loads quietly in a form without a folder.
  if (FChart == nullptr || FFileName.empty()) return 0;
  const std::string path = ResolveFormCsvPath(Folder, FFileName);
  return LoadCsvValues(*FChart, ReadCsvFile(path), SplitColumns(FColumns), FFileName);
}

void TQVChartCsvSource::Loaded() {
  TComponent::Loaded();
  const TComponent* owner = GetOwner();
  const auto* form =
      owner != nullptr && owner->InheritsFrom(TForm::StaticClass()) ? static_cast<const TForm*>(owner) : nullptr;
  // Without an owning form the folder is empty, which ResolveFormCsvPath refuses once both a
  // series and a file name are set.
  Load(form != nullptr ? form->GetFolder() : std::string());
}

}  // namespace qv
