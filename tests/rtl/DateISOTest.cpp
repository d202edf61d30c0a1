/*
 * Feeds TryISO8601ToDateTime one table of texts it must accept, with the serial date-time expected
 * for each, and one of texts it must refuse.
 */
#include <gtest/gtest.h>

#include "qv/rtl/DateISO.h"

using namespace qv;

TEST(DateISO, ReadsDatesAndDateTimes) {
  struct {
    const char* Text;
    TDateTime Expected;
  } good[] = {
      {"2004-08-19", EncodeDate(2004, 8, 19)},
      {"1899-12-30", 0},
      {"2004-08-19T14:30", EncodeDateTime(2004, 8, 19, 14, 30, 0, 0)},
      {"2004-08-19 14:30:05", EncodeDateTime(2004, 8, 19, 14, 30, 5, 0)},
      {"2004-08-19T14:30:05.25Z", EncodeDateTime(2004, 8, 19, 14, 30, 5, 250)},
      {"2004-08-19T24:00", EncodeDate(2004, 8, 20)},
      {"2000-02-29", EncodeDate(2000, 2, 29)},
  };
  for (const auto& c : good) {
    TDateTime v = -1;
    EXPECT_TRUE(TryISO8601ToDateTime(c.Text, v)) << c.Text;
    EXPECT_DOUBLE_EQ(v, c.Expected) << c.Text;
  }
  for (const char* bad :
       {"", "2004", "2004-8-19", "2004-13-01", "2003-02-29", "2004-08-19T25:00", "2004-08-19T14",
        "2004-08-19T14:30+02:00", "19.08.2004", "2004-08-19x", "2004-08-19T14:30:05.", "9999-12-31T24:00"}) {
    // The 7 is a marker: a refused text must leave the output as it was, so a half-read date such
    // as the one in "2004-08-19x" cannot leak out.
    TDateTime v = 7;
    EXPECT_FALSE(TryISO8601ToDateTime(bad, v)) << bad;
    EXPECT_EQ(v, 7) << bad;
  }
}
