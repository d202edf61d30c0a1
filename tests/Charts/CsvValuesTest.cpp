// Series values from CSV files: in one call from C++, and from a form through a CSV source component.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "qv/BarCharts.h"
#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/rtl.h"
#include "qv/ui/FormFile.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

// Empties and recreates a directory of the given name below the test output, so files from an
// earlier run cannot affect the result. Each test must pass a name of its own, because a second
// call with the same name deletes what the first test wrote there.
fs::path Folder(const std::string& Name) {
  const fs::path p = fs::path(QV_TEST_OUTPUT_DIR) / "csv" / Name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// Binary mode writes the text byte for byte, so "\n" stays one byte on each platform and the line
// ends are those the test spells out. The stream is a temporary that closes at the end of the
// statement, so the file is complete before the next line reads it. The folder has to exist
// already.
void Write(const fs::path& Path, const std::string& Text) { std::ofstream(Path, std::ios::binary) << Text; }

}  // namespace

// Only the cells of the named columns count. Of the four data rows, the second has an empty Close
// and the fourth ends before Close, so both are skipped. The third has no Note, which does not
// matter because Note is not asked for.
TEST(CsvValues, DatesAndNumbersInOneCall) {
  const TCsvTable table = ParseCsv(
      "Date,Close,Note\n"
      "2004-08-19,100.34,first\n"
      "2004-08-20,,no close\n"
      "2004-08-23T16:00,\"1e2\"\n"
      "2004-08-24\n",
      "prices.csv");
  TQVLineChart line(nullptr);
  EXPECT_EQ(LoadCsvValues(line, table, {"Date", "Close"}, "prices.csv"), 2) << "rows with an empty cell are skipped";
  EXPECT_EQ(line.GetValues()->GetItem(0)->GetX(), EncodeDate(2004, 8, 19));
  EXPECT_EQ(line.GetValues()->GetItem(0)->GetY(), 100.34);
  // Skipped rows leave no gap: item 1 comes from the third data row, whose time 16:00 is kept as
  // part of X.
  EXPECT_EQ(line.GetValues()->GetItem(1)->GetX(), EncodeDateTime(2004, 8, 23, 16, 0, 0, 0));
  // The quotes around "1e2" are removed and the exponent is read, giving 100.
  EXPECT_EQ(line.GetValues()->GetItem(1)->GetY(), 100);
  // The ISO dates in the first column mark X as a date-time axis without any option being set,
  // while Y stays a plain number axis.
  EXPECT_TRUE(line.GetValues()->GetDateTimeAxes().Contains(xyX));
  EXPECT_FALSE(line.GetValues()->GetDateTimeAxes().Contains(xyY));
}

TEST(CsvValues, BadCellsNameTheLineAndLeaveTheSeriesAlone) {
  TQVLineChart line(nullptr);
  // This value is the witness: after each failed load the series must still hold just it. The
  // first two cases have a valid row before the bad one, so a loader that cleared the series or
  // added rows as it went would change the count or the Y of 2 checked below.
  line.GetValues()->Add(1, 2);
  const struct {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"Date,Close\n2004-08-19,1\n2004-13-01,2\n",
       "prices.csv, line 3, column Date: \"2004-13-01\" is not an ISO 8601 date (yyyy-mm-dd); for dates of another "
       "form give their pattern as DateFormat, such as \"d-mmm-yy\", \"dd/mm/yyyy\" or \"m/d/yyyy\""},
      {"Date,Close\n2004-08-19,1\n\n2004-08-20,n/a\n", "prices.csv, line 4, column Close: \"n/a\" is not a number"},
      {"Date,Price\n2004-08-19,1\n", "prices.csv: no column \"Close\" (the columns are Date, Price)"},
  };
  for (const auto& c : cases) {
    try {
      // Parsing only needs the text, while the choice of columns and the conversion of cells
      // belong to the load. The file name is passed to both calls, so that an error from either
      // can name the file.
      LoadCsvValues(line, ParseCsv(c.Text, "prices.csv"), {"Date", "Close"}, "prices.csv");
      ADD_FAILURE() << c.Text;
    } catch (const ECsvError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
    ASSERT_EQ(line.GetValues()->Count(), 1);
    EXPECT_EQ(line.GetValues()->GetItem(0)->GetY(), 2);
  }
  // A line's values have two dimensions, X and Y, so three columns given in order cannot be
  // matched to them.
  EXPECT_THROW(LoadCsvValues(line, ParseCsv("A,B,C\n1,2,3\n"), {"A", "B", "C"}), ECsvError) << "three dimensions";
}

// Files as they come: each case is a file, its options and the values read (X and Y of the first and the last
// value), or the error it gives.
TEST(CsvValues, FilesAsTheyCome) {
  // Starts from default options and lets the given function change them, so that a row of the
  // table below can state its options in one expression and name only the fields that differ.
  const auto opts = [](auto Set) {
    TCsvOptions o;
    Set(o);
    return o;
  };
  const struct {
    const char* Name;
    std::string Text;
    // ThousandsSeparators is a set of characters: with ", " both "1,234,567.5" and "-12 345" are
    // read. The separators must also split the digits into groups of three, which is why "1,23,4"
    // is refused.
    TCsvOptions Options;
    // Expected values for a case that loads. A case that expects an error fills them with zeros,
    // which are never compared.
    double FirstX, FirstY, LastX, LastY;
    const char* Error;
  } cases[] = {
      {"short dates", "Date,Close\n2-jan-87,2\n19-Sep-03,1.5\n",
       opts([](TCsvOptions& o) { o.DateFormat = "d-mmm-yy"; }), EncodeDate(1987, 1, 2), 2, EncodeDate(2003, 9, 19), 1.5,
       nullptr},
      {"two-digit year start", "Date,Close\n19-Sep-03,1\n", opts([](TCsvOptions& o) {
         o.DateFormat = "d-mmm-yy";
         // With the two-digit years starting at 1900, 03 becomes 1903. The case above leaves the
         // start at its default and reads the same cell as 2003.
         o.TwoDigitYearStart = 1900;
       }),
       EncodeDate(1903, 9, 19), 1, EncodeDate(1903, 9, 19), 1, nullptr},
      {"day first", "Date,Close\n31/12/2008,3\n01/02/2009,4\n",
       opts([](TCsvOptions& o) { o.DateFormat = "dd/mm/yyyy"; }), EncodeDate(2008, 12, 31), 3, EncodeDate(2009, 2, 1),
       4, nullptr},
      {"month first", "Date,Close\n12/31/2008,3\n2/1/2009,4\n", opts([](TCsvOptions& o) { o.DateFormat = "m/d/yyyy"; }),
       EncodeDate(2008, 12, 31), 3, EncodeDate(2009, 2, 1), 4, nullptr},
      {"comments and header after them",
       "# Data source: somewhere\n# Date,Close\nDate,Close\n2004-08-19,1\n#x\n2004-08-20,2\n",
       {},
       EncodeDate(2004, 8, 19),
       1,
       EncodeDate(2004, 8, 20),
       2,
       nullptr},
      {"another comment prefix", "// notes\nDate,Close\n2004-08-19,1\n",
       opts([](TCsvOptions& o) { o.CommentPrefix = "//"; }), EncodeDate(2004, 8, 19), 1, EncodeDate(2004, 8, 19), 1,
       nullptr},
      {"semicolons found", "Date;Close\n2004-08-19;1,5\n2004-08-20;1.234,25\n", opts([](TCsvOptions& o) {
         o.DecimalSeparator = ',';
         // The point is dropped as a thousands separator and the comma taken as the decimal one,
         // so "1.234,25" gives 1234.25. The delimiter is not given: the semicolon has to be found,
         // and the comma in "1,5" must not split the cell.
         o.ThousandsSeparators = ".";
       }),
       EncodeDate(2004, 8, 19), 1.5, EncodeDate(2004, 8, 20), 1234.25, nullptr},
      {"tabs found",
       "Date\tClose\n2004-08-19\t1\n",
       {},
       EncodeDate(2004, 8, 19),
       1,
       EncodeDate(2004, 8, 19),
       1,
       nullptr},
      {"a given delimiter", "Date|Close\n2004-08-19|7\n", opts([](TCsvOptions& o) { o.Delimiter = '|'; }),
       EncodeDate(2004, 8, 19), 7, EncodeDate(2004, 8, 19), 7, nullptr},
      {"thousands", "Date,Close\n2004-08-19,\"1,234,567.5\"\n2004-08-20,-12 345\n",
       opts([](TCsvOptions& o) { o.ThousandsSeparators = ", "; }), EncodeDate(2004, 8, 19), 1234567.5,
       EncodeDate(2004, 8, 20), -12345, nullptr},
      {"thousands in wrong groups", "Date,Close\n2004-08-19,\"1,23,4\"\n",
       opts([](TCsvOptions& o) { o.ThousandsSeparators = ","; }), 0, 0, 0, 0,
       "line 2, column Close: \"1,23,4\" is not a number (decimal separator \".\", thousands separators \",\")"},
      {"a date without its pattern",
       "Date,Close\n19-Sep-03,1\n",
       {},
       0,
       0,
       0,
       0,
       "line 2, column Date: \"19-Sep-03\" is not a number; for a column of dates give their pattern as DateFormat, "
       "such as \"d-mmm-yy\""},
      {"a date that does not read", "Date,Close\n19-Sep-03,1\n19-Sept-03,2\n",
       opts([](TCsvOptions& o) { o.DateFormat = "d-mmm-yy"; }), 0, 0, 0, 0,
       "line 3, column Date: \"19-Sept-03\" is not a date by DateFormat \"d-mmm-yy\" (nor an ISO 8601 date); give the "
       "pattern of the file's dates as DateFormat"},
      {"a 30 February", "Date,Close\n28/02/2004,1\n30/02/2004,1\n",
       opts([](TCsvOptions& o) { o.DateFormat = "dd/mm/yyyy"; }), 0, 0, 0, 0,
       "line 3, column Date: \"30/02/2004\" is not a date"},
      {"only comments", "# one\n# two\n", {}, 0, 0, 0, 0, "prices.csv: no header line naming the columns"},
      {"a long cell is cut",
       "Date,Close\n2004-08-19," + std::string(100000, '7') + "x\n",
       {},
       0,
       0,
       0,
       0,
       "line 2, column Close: \"77777777777777777777777777777777777777777777777777777777777777777777777777777777...\" "
       "is "
       "not a number"},
  };
  for (const auto& c : cases) {
    // A new series for each case, so no values or date-time marks carry over from the one before.
    TQVLineChart line(nullptr);
    try {
      // The same options go to both calls, since splitting the text into cells and converting the
      // cells are separate steps.
      LoadCsvValues(line, ParseCsv(c.Text, "prices.csv", c.Options), {"Date", "Close"}, "prices.csv", c.Options);
      if (c.Error != nullptr) {
        ADD_FAILURE() << c.Name << ": no error";
        // The expected error did not come, and the numbers of such a case are only zeros, so the
        // value checks are left out.
        continue;
      }
    } catch (const ECsvError& e) {
      if (c.Error == nullptr)
        ADD_FAILURE() << c.Name << ": " << e.what();
      else
        EXPECT_NE(std::string(e.what()).find(c.Error), std::string::npos) << c.Name << ": " << e.what();
      // Guards against messages that quote a whole cell: the last case has one of 100,001
      // characters, which must appear cut.
      EXPECT_LT(std::string(e.what()).size(), 400u) << c.Name;
      continue;
    }
    TQV2DChartValues* v = line.GetValues();
    // Must hold before items 0 and Count() - 1 are read below. In a file with one data row both
    // are the same item.
    ASSERT_GT(v->Count(), 0) << c.Name;
    EXPECT_EQ(v->GetItem(0)->GetX(), c.FirstX) << c.Name;
    EXPECT_EQ(v->GetItem(0)->GetY(), c.FirstY) << c.Name;
    EXPECT_EQ(v->GetItem(v->Count() - 1)->GetX(), c.LastX) << c.Name;
    EXPECT_EQ(v->GetItem(v->Count() - 1)->GetY(), c.LastY) << c.Name;
    // Holds for each case that loads, because all of them have dates in the first column, whether
    // ISO or read by DateFormat.
    EXPECT_TRUE(v->GetDateTimeAxes().Contains(xyX)) << c.Name;
  }
}

TEST(CsvValues, ColumnsByDimensionName) {
  const TCsvTable table = ParseCsv("Date,Open,High,Low,Close\n2004-08-19,100,104,95,101\n2004-08-20,101,109,100,99\n");
  TQVCandleStickChart candles(nullptr);
  // This order is the one used when columns are given without dimension names. It differs from the
  // file's Open, High, Low, Close, so the load below pairs each column with its dimension.
  EXPECT_EQ(ValueDimensionNames(*candles.GetValues()),
            (std::vector<std::string>{"X", "Average", "High", "Low", "Close", "Open"}));
  // Five of the six dimensions are filled. The pair with "low" shows that dimension names match
  // without regard to case, and Average is left out on purpose.
  ASSERT_EQ(LoadCsvValues(candles, table,
                          {{"X", "Date"}, {"Open", "Open"}, {"High", "High"}, {"low", "Low"}, {"Close", "Close"}}),
            2);
  const TQVCandleStickChartValue* first = candles.GetValues()->GetItem(0);
  EXPECT_EQ(first->GetX(), EncodeDate(2004, 8, 19));
  EXPECT_EQ(first->GetOpen(), 100);
  EXPECT_EQ(first->GetHigh(), 104);
  EXPECT_EQ(first->GetLow(), 95);
  EXPECT_EQ(first->GetClose(), 101);
  // (104 + 95) / 2 = 99.5 for the first row.
  EXPECT_EQ(first->GetAverage(), 99.5) << "a left-out average is the middle of high and low";

  const struct {
    // An entry is either a bare column name or a pair of dimension and column. The cases are too
    // few bare names, an unknown dimension, a mix of both forms, and one dimension given twice,
    // where "X" and "x" count as the same.
    TCsvColumns Columns;
    const char* Error;
  } refused[] = {
      {{"Date", "Open", "High", "Low", "Close"},
       "5 columns named in order, but the values of TQVCandleStickChart have 6 dimensions, in this order: (X, Average, "
       "High, Low, Close, Open); to fill fewer, name each column's dimension"},
      {{{"X", "Date"}, {"Volume", "Open"}},
       "the values of TQVCandleStickChart have no dimension \"Volume\"; their dimensions are (X, Average, High, Low, "
       "Close, Open)"},
      {{{"X", "Date"}, "Open"}, "name the dimension of every column or of none"},
      {{{"X", "Date"}, {"x", "Open"}}, "two columns for the dimension X"},
  };
  for (const auto& c : refused) {
    try {
      LoadCsvValues(candles, table, c.Columns);
      ADD_FAILURE() << c.Error;
    } catch (const ECsvError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Error), std::string::npos) << e.what();
    }
    // The two rows loaded before the loop must survive each refusal.
    EXPECT_EQ(candles.GetValues()->Count(), 2);
  }
}

// Every kind's values load by the names of their dimensions, and a form can name each of them.
TEST(CsvValues, EveryValueClassLoadsByDimensionNames) {
  for (TClass cls : GetRegisteredCharts()) {
    // Made without an owner, so the unique_ptr alone deletes the chart at the end of each round.
    std::unique_ptr<TObject> object(cls->Factory(nullptr));
    auto* chart = static_cast<TQVCustomChart*>(object.get());
    const std::vector<std::string> names = ValueDimensionNames(*chart->GetValues());
    // Checked first because the names are used below as indexes into the value's dimensions.
    ASSERT_EQ(static_cast<int32_t>(names.size()), chart->GetValues()->GetDimensionCount()) << cls->Name;
    std::string header, row;
    TCsvColumns columns;
    for (size_t k = 0; k < names.size(); ++k) {
      // A dimension without a published name (a graph's inner bookkeeping) is named by its index.
      if (names[k] != "Dimension" + std::to_string(k)) {
        EXPECT_NE(std::find(std::begin(DimensionColumnNames), std::end(DimensionColumnNames), names[k]),
                  std::end(DimensionColumnNames))
            << cls->Name << " dimension " << names[k];
      }
      header += (k ? "," : "") + ("c" + std::to_string(k));
      // Each dimension gets a number of its own: for two dimensions the file is "c0,c1" over
      // "10,20". If two columns were swapped or shared, the comparison at the end would show it.
      row += (k ? "," : "") + std::to_string(10 * (k + 1));
      columns.emplace_back(names[k], "c" + std::to_string(k));
    }
    ASSERT_EQ(LoadCsvValues(*chart, ParseCsv(header + "\n" + row + "\n"), columns), 1) << cls->Name;
    for (size_t k = 0; k < names.size(); ++k)
      EXPECT_EQ(chart->GetValues()->GetItem(0)->GetValue(static_cast<int32_t>(k)), 10.0 * (k + 1))
          << cls->Name << " " << names[k];
  }
}

TEST(CsvValues, AFormGivesOptionsAndColumnsByDimension) {
  const fs::path dir = Folder("options");
  // The file combines a comment line, semicolons, short dates and decimal commas. The form sets
  // DateFormat and DecimalSeparator but no delimiter, so the semicolon has to be recognised from
  // the file.
  Write(dir / "p.csv",
        "# Ten tickers, daily\nDate;Open;High;Low;Close\n19-Sep-03;1,5;2;1;1,75\n22-Sep-03;1,75;3;1,5;2,5\n");
  Write(dir / "chart.json", R"({"qvchart": 1, "components": [
    {"class": "TQVCandleStickChart", "name": "C"},
    {"class": "TQVChartCsvSource", "name": "S",
     "properties": {"FileName": "p.csv", "Chart": "C", "DateFormat": "d-mmm-yy", "DecimalSeparator": ",",
                    "DimensionColumns": {"X": "Date", "Open": "Open", "High": "High", "Low": "Low", "Close": "Close"}}}]})");
  // Reading the form also loads the CSV file: the values are there afterwards without a further
  // call.
  auto form = ReadFormFile((dir / "chart.json").string());
  auto* candles = static_cast<TQVCandleStickChart*>(form->FindComponent("C"));
  ASSERT_EQ(candles->GetValues()->Count(), 2);
  EXPECT_EQ(candles->GetValues()->GetItem(1)->GetX(), EncodeDate(2003, 9, 22));
  EXPECT_EQ(candles->GetValues()->GetItem(1)->GetClose(), 2.5);
  EXPECT_EQ(candles->GetValues()->GetItem(0)->GetOpen(), 1.5);

  const struct {
    // A piece of JSON that is spliced in after the "Chart" property, so it starts with a key and
    // has no comma at either end.
    const char* Properties;
    const char* Error;
  } refused[] = {
      {R"("DateFormat": "%d-%b-%y")",
       "DateFormat \"%d-%b-%y\" uses strftime directives; this library's pattern for it is "
       "\"dd-mmm-yy\""},
      {R"("Delimiter": ";;")", "Delimiter \";;\" is not one character"},
      {R"("Columns": "Date, Close", "DimensionColumns": {"X": "Date"})", "either in order (Columns) or by dimension"},
  };
  for (const auto& c : refused) {
    // The file p.csv written above is still there, so the refusal comes from the property under
    // test and not from a missing file.
    Write(dir / "bad.json", std::string(R"({"qvchart": 1, "components": [{"class": "TQVLineChart", "name": "L"},
      {"class": "TQVChartCsvSource", "name": "S", "properties": {"FileName": "p.csv", "Chart": "L", )") +
                                c.Properties + "}}]}");
    try {
      ReadFormFile((dir / "bad.json").string());
      ADD_FAILURE() << c.Properties;
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.Error), std::string::npos) << e.what();
    }
  }
}

// A file of millions of rows is read piece by piece: only the named columns are kept, as numbers.
TEST(CsvValues, AFileIsReadInPieces) {
  const fs::path dir = Folder("pieces");
  {
    // The stream lives in a block of its own so that it is flushed and closed before the file is
    // loaded.
    std::ofstream out(dir / "big.csv", std::ios::binary);
    // The unwanted Note column lies between the two wanted ones, and its quoted text contains a
    // comma. Splitting at each comma would take part of the note for Y. The lines end in CR LF,
    // and the CR must not become part of the last cell.
    out << "# comment\r\nX,Note,Y\r\n";
    for (int i = 0; i < 300000; ++i) out << i << ",\"a note, with a comma\"," << (i % 7) << "\r\n";
  }
  TQVLineChart line(nullptr);
  // This overload takes a path instead of a parsed table.
  ASSERT_EQ(LoadCsvValues(line, (dir / "big.csv").string(), {"X", "Y"}), 300000);
  EXPECT_EQ(line.GetValues()->GetItem(299999)->GetX(), 299999);
  // 299999 is 7 * 42857, so the last Y is 0.
  EXPECT_EQ(line.GetValues()->GetItem(299999)->GetY(), 299999 % 7);
  try {
    // The cell in column X is 2 << 20 = 2,097,152 characters long, which tests a single cell of 2
    // MiB and not just many short rows.
    std::ofstream(dir / "bad.csv", std::ios::binary) << "X,Y\n" << std::string(2 << 20, 'a') << ",1\n";
    LoadCsvValues(line, (dir / "bad.csv").string(), {"X", "Y"});
    FAIL();
  } catch (const ECsvError& e) {
    EXPECT_LT(std::string(e.what()).size(), 200u) << "the cell is cut in the message";
    // The match begins at the file name, so a folder in front of it in the message makes no
    // difference.
    EXPECT_NE(std::string(e.what()).find("bad.csv, line 2, column X: \"aaaa"), std::string::npos) << e.what();
  }
}

TEST(CsvValues, AFormReadsAFileBesideIt) {
  const fs::path dir = Folder("form");
  fs::create_directories(dir / "data");
  // The dates are in ISO form, so the source component needs no DateFormat for X to become a
  // date-time axis.
  Write(dir / "data" / "p.csv", "Day,Value\n2024-01-01,3\n2024-01-02,5\n");
  Write(dir / "chart.json", R"({"qvchart": 1, "components": [
    {"class": "TQVChartPanel", "name": "P", "properties": {"Look": "clClean"}},
    {"class": "TQVLineChart", "name": "L", "properties": {"Panel": "P"}},
    {"class": "TQVChartCsvSource", "name": "S",
     "properties": {"FileName": "data/p.csv", "Chart": "L", "Columns": "Day, Value"}}]})");
  // "data/p.csv" is found from the folder of chart.json, not from the current directory of the
  // process. The Columns text "Day, Value" is split at the comma and the space after it is not
  // part of the name.
  auto form = ReadFormFile((dir / "chart.json").string());
  auto* line = static_cast<TQVLineChart*>(form->FindComponent("L"));
  ASSERT_EQ(line->GetValues()->Count(), 2);
  EXPECT_EQ(line->GetValues()->GetItem(1)->GetY(), 5);
  EXPECT_TRUE(line->GetValues()->GetDateTimeAxes().Contains(xyX));
}

// A form saved into another folder reads back: its file named from the new folder when it lies inside it,
// else the values kept without the file.
TEST(CsvValues, AFormSavedIntoAnotherFolderReadsBack) {
  const fs::path dir = Folder("moved");
  fs::create_directories(dir / "a" / "data");
  fs::create_directories(dir / "elsewhere");
  Write(dir / "a" / "data" / "p.csv", "Day,Value\n2024-01-01,3\n2024-01-02,5\n");
  Write(dir / "a" / "chart.json", R"({"qvchart": 1, "components": [
    {"class": "TQVChartPanel", "name": "P", "properties": {}},
    {"class": "TQVLineChart", "name": "L", "properties": {"Panel": "P"}},
    {"class": "TQVChartCsvSource", "name": "S",
     "properties": {"FileName": "data/p.csv", "Chart": "L", "Columns": "Day, Value"}}]})");
  // Seen from the folder a, the form is saved beside the original, one level up, and into a
  // sibling folder. From the sibling the CSV file could only be reached through "..", which a form
  // may not use to leave its folder, so the expected name is empty.
  const struct {
    fs::path Saved;
    const char* FileName;
  } cases[] = {{dir / "a" / "same.json", "data/p.csv"},
               {dir / "up.json", "a/data/p.csv"},
               {dir / "elsewhere" / "chart.json", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Saved.string());
    // Read anew for each case, so that a save cannot influence the next one.
    auto form = ReadFormFile((dir / "a" / "chart.json").string());
    WriteFormFile(*form, c.Saved.string());
    EXPECT_EQ(form->GetFolder(), (dir / "a").string());  // the form read stays where it was
    auto again = ReadFormFile(c.Saved.string());
    const auto* source = static_cast<TQVChartCsvSource*>(again->FindComponent("S"));
    EXPECT_EQ(source->GetFileName(), c.FileName);
    const auto* line = static_cast<TQVLineChart*>(again->FindComponent("L"));
    // Two values are expected in each case: in the first two the named file can supply them, in
    // the third they can only come from the saved form itself.
    ASSERT_EQ(line->GetValues()->Count(), 2);
    EXPECT_EQ(line->GetValues()->GetItem(1)->GetY(), 5);
    // Reading the same saved file twice must give the same published state.
    EXPECT_EQ(WritePublishedState(*again), WritePublishedState(*ReadFormFile(c.Saved.string())));
  }
}

TEST(CsvValues, FormsMayOnlyNameFilesInTheirFolder) {
  const fs::path dir = Folder("policy");
  fs::create_directories(dir / "form" / "sub");
  Write(dir / "outside.csv", "X,Y\n1,2\n");
  Write(dir / "form" / "sub" / "in.csv", "X,Y\n1,2\n");
  // The link itself lies in the form's folder but its target does not, so a check of the path's
  // text alone would accept it.
  fs::create_symlink(dir / "outside.csv", dir / "form" / "link.csv");
  const std::string form = (dir / "form").string();

  // The result is the canonical path, with links resolved. The expected side goes through
  // fs::canonical too, so the comparison also holds when the output directory is itself reached
  // through a link.
  EXPECT_EQ(ResolveFormCsvPath(form, "sub/in.csv"), fs::canonical(dir / "form" / "sub" / "in.csv").string());
  // A ".." is accepted as long as the path ends inside the form's folder.
  EXPECT_EQ(ResolveFormCsvPath(form, "sub/../sub/in.csv"), fs::canonical(dir / "form" / "sub" / "in.csv").string());
  // An existing directory such as "sub" is refused with the same message as a missing file, and an
  // absolute path is refused for being absolute.
  const struct {
    const char* Name;
    const char* Message;
  } refused[] = {
      {"../outside.csv", "a form may only name files in its own folder or below it"},
      {"link.csv", "resolves to"},
      {"/etc/passwd", "a form names CSV files relative to its own folder"},
      {"sub", "no such file beside the form"},
      {"missing.csv", "no such file beside the form"},
      {"", "no CSV file name given"},
  };
  for (const auto& c : refused) {
    try {
      ResolveFormCsvPath(form, c.Name);
      ADD_FAILURE() << c.Name;
    } catch (const ECsvError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << c.Name << ": " << e.what();
    }
  }
  EXPECT_THROW(ResolveFormCsvPath("", "in.csv"), ECsvError) << "a form read from a string has no folder";
  // The loop above already requires an error for this link. Here the whole wording is checked,
  // which must give both the name in the form and the place it leads to.
  try {
    ResolveFormCsvPath(form, "link.csv");
  } catch (const ECsvError& e) {
    EXPECT_NE(std::string(e.what()).find("\"link.csv\" resolves to \"" + fs::canonical(dir / "outside.csv").string() +
                                         "\", which is outside the form's folder"),
              std::string::npos)
        << e.what();
  }
  // A link whose target stays inside the folder is followed, also a relative one.
  fs::create_symlink("sub/in.csv", dir / "form" / "inside.csv");
  // The relative target "sub/in.csv" is resolved from the folder that holds the link.
  EXPECT_EQ(ResolveFormCsvPath(form, "inside.csv"), fs::canonical(dir / "form" / "sub" / "in.csv").string());

  // Through the reader: the error names the component, and nothing is left behind.
  try {
    // A form read from a string has no folder, so even a plain "p.csv" cannot be located.
    ReadForm(R"({"qvchart": 1, "components": [{"class": "TQVLineChart", "name": "L"},
      {"class": "TQVChartCsvSource", "name": "S", "properties": {"FileName": "p.csv", "Chart": "L", "Columns": "X,Y"}}]})");
    FAIL();
  } catch (const EReadError& e) {
    // The reader reports the problem as an EReadError and puts the component's name S in front,
    // while a direct call of ResolveFormCsvPath throws ECsvError.
    EXPECT_NE(std::string(e.what()).find("S: \"p.csv\": a form read from a string has no folder"), std::string::npos)
        << e.what();
  }
}
