/*
 * Checks two sides of the pattern code: scanning text into a TDateTime by a pattern, and
 * recognising strftime or printf notation passed where one of the library's own patterns belongs.
 * Scanning cases run from tables of accepted and refused text. For foreign notation, the
 * translators return the equivalent pattern or an empty string, and the Check functions turn a
 * recognised foreign pattern into an EConvertError that quotes the equivalent.
 */
#include <gtest/gtest.h>

#include "qv/rtl/Exceptions.h"
#include "qv/rtl/FormatPatterns.h"

using namespace qv;

TEST(FormatPatterns, ReadsDatesByTheLibrarysPattern) {
  // Month names match in either case, and blanks around the text are skipped. An mm that follows
  // hh means minutes, so "hh:mm" reads 14:30 as a time, and 12:05 AM becomes hour 0.
  const struct {
    const char* Pattern;
    const char* Text;
    TDateTime Expected;
  } good[] = {
      {"d-mmm-yy", "19-Sep-03", EncodeDate(2003, 9, 19)},
      {"d-mmm-yy", "1-JAN-50", EncodeDate(1950, 1, 1)},
      {"d-mmm-yy", "31-dec-49", EncodeDate(2049, 12, 31)},
      {"dd/mm/yyyy", "31/12/2008", EncodeDate(2008, 12, 31)},
      {"dd/mm/yyyy", " 1/2/2009 ", EncodeDate(2009, 2, 1)},
      {"m/d/yyyy", "12/31/2008", EncodeDate(2008, 12, 31)},
      {"d mmmm yyyy", "4 July 1976", EncodeDate(1976, 7, 4)},
      {"ddd, d mmm yyyy", "Sun, 4 Jul 1976", EncodeDate(1976, 7, 4)},
      {"yyyy-mm-dd hh:nn:ss", "2004-08-19 14:30:05", EncodeDateTime(2004, 8, 19, 14, 30, 5, 0)},
      {"yyyy-mm-dd hh:mm", "2004-08-19 14:30", EncodeDateTime(2004, 8, 19, 14, 30, 0, 0)},
      {"m/d/yyyy h:nn am/pm", "8/19/2004 2:30 pm", EncodeDateTime(2004, 8, 19, 14, 30, 0, 0)},
      {"m/d/yyyy h:nn am/pm", "8/19/2004 12:05 AM", EncodeDateTime(2004, 8, 19, 0, 5, 0, 0)},
      {"yyyymmdd'T'hhnn", "20040819T1430", EncodeDateTime(2004, 8, 19, 14, 30, 0, 0)},
      {"yyyy-mm-dd TT hh", "2004-08-19 TT 14", EncodeDateTime(2004, 8, 19, 14, 0, 0, 0)},  // unquoted letters
  };
  for (const auto& c : good) {
    TDateTime v = -1;
    EXPECT_TRUE(TryScanDateTime(c.Pattern, c.Text, v)) << c.Pattern << " " << c.Text;
    EXPECT_DOUBLE_EQ(v, c.Expected) << c.Pattern << " " << c.Text;
  }
  TDateTime v = 0;
  // Passing 1900 starts the two-digit window there, so 03 becomes 1903. The table above uses the
  // default window, where 50 gives 1950 but 49 gives 2049.
  EXPECT_TRUE(TryScanDateTime("d-mmm-yy", "19-Sep-03", v, 1900));
  EXPECT_EQ(v, EncodeDate(1903, 9, 19)) << "the two-digit year window is a parameter";
  // The year must have as many digits as the pattern asks for, the date must exist (30 February
  // does not), an hour with am/pm cannot be 13, and text left over after the pattern is refused.
  const struct {
    const char* Pattern;
    const char* Text;
  } bad[] = {
      {"d-mmm-yy", "19-Sept-03"},        {"d-mmm-yy", "19-Sep-2003"}, {"dd/mm/yyyy", "30/02/2004"},
      {"dd/mm/yyyy", "12/31/2008"},      {"dd/mm/yyyy", "31/12/08"},  {"m/d/yyyy", ""},
      {"yyyy-mm-dd", "2004-08-19x"},     {"h:nn am/pm", "13:00 pm"},  {"d-mmm-yy", "19-Foo-03"},
      {"yyyy-mm-dd TT", "2004-08-19 T"},
  };
  for (const auto& c : bad) {
    TDateTime w = 7;
    EXPECT_FALSE(TryScanDateTime(c.Pattern, c.Text, w)) << c.Pattern << " " << c.Text;
  }
}

TEST(FormatPatterns, StrftimeAndPrintfNotationIsRefusedWithOurPattern) {
  const struct {
    const char* Foreign;
    const char* Ours;
  } dates[] = {
      {"%Y-%m-%d", "yyyy-mm-dd"},       {"%d %b %Y", "dd mmm yyyy"}, {"%H:%M:%S", "hh:nn:ss"},
      {"%F %T", "yyyy-mm-dd hh:nn:ss"}, {"%-d/%-m/%y", "d/m/yy"},
  };
  for (const auto& c : dates) EXPECT_EQ(DateTimePatternForStrftime(c.Foreign), c.Ours) << c.Foreign;
  const struct {
    const char* Foreign;
    const char* Ours;
  } numbers[] = {{"%.2f", "0.00"},      {"%d", "0"},        {"%'.1f km", "#,##0.0 km"},
                 {"%.3e", "0.000E+00"}, {"%g", "0.######"}, {"%'+.1f", "#,##0.0"}};  // a flag after the grouping flag
  for (const auto& c : numbers) EXPECT_EQ(NumberPatternForPrintf(c.Foreign), c.Ours) << c.Foreign;
  // An empty result means "not foreign". A percent sign alone does not make a pattern foreign,
  // since "100%" and "0%;-0%" are valid here.
  for (const char* ours : {"yyyy-mm-dd", "d mmm", "100%", "hh:nn", ""}) EXPECT_EQ(DateTimePatternForStrftime(ours), "");
  for (const char* ours : {"#,##0.###", "0.0%", "0%;-0%", ""}) EXPECT_EQ(NumberPatternForPrintf(ours), "");

  try {
    CheckDateTimePattern("DateTimeFormat", "%Y-%m-%d");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(),
                 "DateTimeFormat \"%Y-%m-%d\" uses strftime directives; this library's pattern for it is "
                 "\"yyyy-mm-dd\"");
  }
  try {
    CheckNumberPattern("Format", "%.2f");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Format \"%.2f\" uses printf conversions; this library's pattern for it is \"0.00\"");
  }
}
