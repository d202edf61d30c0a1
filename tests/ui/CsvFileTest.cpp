// CSV reading: header, quoted fields, missing cells, line numbers, errors.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "qv/ui/CsvFile.h"

using namespace qv;

TEST(CsvFile, QuotedFieldsAndMissingCells) {
  // The text mixes CRLF and LF and starts with a UTF-8 byte order mark, which must not become part
  // of the first column name.
  const TCsvTable t = ParseCsv(
      "\xEF\xBB\xBF"
      "Date,Name,Close\r\n"
      "2004-08-19,\"Alpha, Inc.\",100.34\n"
      "\n"
      "2004-08-20,\"Say \"\"hi\"\"\",\n"
      "2004-08-23,\"two\nlines\"\n"
      "  2004-08-24 ,Delta,  101.5  \n");
  ASSERT_EQ(t.Columns, (std::vector<std::string>{"Date", "Name", "Close"}));
  ASSERT_EQ(t.Rows.size(), 4u);
  EXPECT_EQ(t.Rows[0], (std::vector<std::string>{"2004-08-19", "Alpha, Inc.", "100.34"}));
  // A doubled quote inside quotes gives one, and the closing comma yields an empty last cell. The
  // next row has no such comma and ends up shorter, so users of Rows have to check the size of a
  // row before indexing it.
  EXPECT_EQ(t.Rows[1], (std::vector<std::string>{"2004-08-20", "Say \"hi\"", ""}));
  EXPECT_EQ(t.Rows[2], (std::vector<std::string>{"2004-08-23", "two\nlines"})) << "a missing cell";
  EXPECT_EQ(t.Rows[3], (std::vector<std::string>{"2004-08-24", "Delta", "101.5"})) << "blanks trimmed";
  // Lines count from the header (1); the empty line and the quoted line break are counted.
  EXPECT_EQ(t.Lines, (std::vector<int64_t>{2, 4, 5, 7}));
  EXPECT_EQ(t.IndexOf("Close"), 2);
  EXPECT_EQ(t.IndexOf("close"), -1);
}

TEST(CsvFile, MalformedTextIsAClearError) {
  try {
    ParseCsv("A,B\n1,2\n3,\"open\n", "broken.csv");
    FAIL();
  } catch (const ECsvError& e) {
    EXPECT_STREQ(e.what(), "broken.csv, line 3: a quoted field is not closed");
  }
  try {
    // Text straight after a closing quote is refused rather than joined to the field.
    ParseCsv("A,B\n1,\"x\"y\n", "strict.csv");
    FAIL();
  } catch (const ECsvError& e) {
    // Finding the prefix at position 0 pins the file name and line but leaves the rest of the
    // wording free.
    EXPECT_EQ(std::string(e.what()).rfind("strict.csv, line 2: ", 0), 0u) << e.what();
  }
  EXPECT_THROW(ParseCsv("", "empty.csv"), ECsvError);
  EXPECT_THROW(ReadCsvFile("/nonexistent/prices.csv"), ECsvError);
}

TEST(CsvFile, ReadsAFile) {
  const auto path = std::filesystem::path(QV_TEST_OUTPUT_DIR) / "small.csv";
  std::ofstream(path) << "X,Y\n1,2\n3,4\n";
  const TCsvTable t = ReadCsvFile(path.string());
  EXPECT_EQ(t.Rows.size(), 2u);
  EXPECT_EQ(t.Rows[1][1], "4");
}
