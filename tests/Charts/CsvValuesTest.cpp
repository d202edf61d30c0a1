// Series values from CSV files: in one call from C++, and from a form through a CSV source component.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/rtl.h"
#include "qv/ui/FormFile.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

// Gives a test an empty folder of its own. It deletes what an earlier run left, so two tests must
// not use the same name.
fs::path Folder(const std::string& Name) {
  const fs::path p = fs::path(QV_TEST_OUTPUT_DIR) / "csv" / Name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// Binary mode keeps the line ends as given, and the temporary stream closes the file before the
// next statement can read it.
void Write(const fs::path& Path, const std::string& Text) { std::ofstream(Path, std::ios::binary) << Text; }

}  // namespace

TEST(CsvValues, DatesAndNumbersInOneCall) {
  // Two of the four rows load. The second has no close and the last stops after the date; the
  // third lacks the Note cell, which is not asked for, and its quoted 1e2 reads as 100.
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
  EXPECT_EQ(line.GetValues()->GetItem(1)->GetX(), EncodeDateTime(2004, 8, 23, 16, 0, 0, 0));
  EXPECT_EQ(line.GetValues()->GetItem(1)->GetY(), 100);
  EXPECT_TRUE(line.GetValues()->GetDateTimeAxes().Contains(xyX));
  EXPECT_FALSE(line.GetValues()->GetDateTimeAxes().Contains(xyY));
}

TEST(CsvValues, BadCellsNameTheLineAndLeaveTheSeriesAlone) {
  TQVLineChart line(nullptr);
  // A value put in beforehand shows that a failing load changes nothing, even when the rows before
  // the bad one were good.
  line.GetValues()->Add(1, 2);
  const struct {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"Date,Close\n2004-08-19,1\n2004-13-01,2\n",
       "prices.csv, line 3, column Date: \"2004-13-01\" is not an ISO 8601 date (yyyy-mm-dd)"},
      {"Date,Close\n2004-08-19,1\n\n2004-08-20,n/a\n", "prices.csv, line 4, column Close: \"n/a\" is not a number"},
      {"Date,Price\n2004-08-19,1\n", "prices.csv: no column \"Close\" (the columns are Date, Price)"},
  };
  for (const auto& c : cases) {
    try {
      LoadCsvValues(line, ParseCsv(c.Text, "prices.csv"), {"Date", "Close"}, "prices.csv");
      ADD_FAILURE() << c.Text;
    } catch (const ECsvError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
    ASSERT_EQ(line.GetValues()->Count(), 1);
    EXPECT_EQ(line.GetValues()->GetItem(0)->GetY(), 2);
  }
  EXPECT_THROW(LoadCsvValues(line, ParseCsv("A,B,C\n1,2,3\n"), {"A", "B", "C"}), ECsvError) << "three dimensions";
}

// The file name is taken relative to the folder of the form file, not the working directory, and
// the source fills the chart it names while the form is read.
TEST(CsvValues, AFormReadsAFileBesideIt) {
  const fs::path dir = Folder("form");
  fs::create_directories(dir / "data");
  Write(dir / "data" / "p.csv", "Day,Value\n2024-01-01,3\n2024-01-02,5\n");
  Write(dir / "chart.json", R"({"qvchart": 1, "components": [
    {"class": "TQVChartPanel", "name": "P", "properties": {"Look": "clClean"}},
    {"class": "TQVLineChart", "name": "L", "properties": {"Panel": "P"}},
    {"class": "TQVChartCsvSource", "name": "S",
     "properties": {"FileName": "data/p.csv", "Chart": "L", "Columns": "Day, Value"}}]})");
  auto form = ReadFormFile((dir / "chart.json").string());
  auto* line = static_cast<TQVLineChart*>(form->FindComponent("L"));
  ASSERT_EQ(line->GetValues()->Count(), 2);
  EXPECT_EQ(line->GetValues()->GetItem(1)->GetY(), 5);
  EXPECT_TRUE(line->GetValues()->GetDateTimeAxes().Contains(xyX));
}

TEST(CsvValues, FormsMayOnlyNameFilesInTheirFolder) {
  const fs::path dir = Folder("policy");
  fs::create_directories(dir / "form" / "sub");
  Write(dir / "outside.csv", "X,Y\n1,2\n");
  Write(dir / "form" / "sub" / "in.csv", "X,Y\n1,2\n");
  // The link's own path lies within the folder but its target does not, so the check has to go by
  // the resolved path.
  fs::create_symlink(dir / "outside.csv", dir / "form" / "link.csv");
  const std::string form = (dir / "form").string();

  EXPECT_EQ(ResolveFormCsvPath(form, "sub/in.csv"), fs::canonical(dir / "form" / "sub" / "in.csv").string());
  // A name may go through \"..\" as long as the resolved path ends inside the folder.
  EXPECT_EQ(ResolveFormCsvPath(form, "sub/../sub/in.csv"), fs::canonical(dir / "form" / "sub" / "in.csv").string());
  const struct {
    const char* Name;
    const char* Message;
  } refused[] = {
      {"../outside.csv", "a form may only name files in its own folder or below it"},
      {"link.csv", "a form may only name files in its own folder or below it"},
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

  // Through the reader: the error names the component, and nothing is left behind.
  try {
    // The CSV error comes out as an EReadError with the component's name in front. A form read
    // from a string fails here whatever relative name it gives, for want of a folder.
    ReadForm(R"({"qvchart": 1, "components": [{"class": "TQVLineChart", "name": "L"},
      {"class": "TQVChartCsvSource", "name": "S", "properties": {"FileName": "p.csv", "Chart": "L", "Columns": "X,Y"}}]})");
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_NE(std::string(e.what()).find("S: \"p.csv\": a form read from a string has no folder"), std::string::npos)
        << e.what();
  }
}
