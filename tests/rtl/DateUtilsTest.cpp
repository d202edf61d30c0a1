/*
 * Checks the date-time arithmetic, calendar rules, ISO 8601 reading and text formatting on serial
 * values, where the whole part counts days from 1899-12-30 and the fraction is the time of day.
 * Many results are compared as text through one full format, so a fault in FormatDateTime would
 * show up in the arithmetic tests too. Serials before day 0 get special attention throughout,
 * because there a larger number can be an earlier moment. The last test covers the conversion to a
 * continuous line that removes this reversal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "qv/rtl.h"

using namespace qv;

namespace {

const double Nan = std::numeric_limits<double>::quiet_NaN();

// A date-time as "yyyy-mm-dd hh:nn:ss.zzz", the form every expectation below is written in.
std::string Iso(TDateTime V) { return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", V); }

}  // namespace

TEST(DateUtils, EncodeAndDecodeAcrossTheRange) {
  // The whole serials can be counted by hand: 1900-01-01 is 2, and 31 days of January and 28 of
  // February later 1900-03-01 is 61, since 1900 is no leap year.
  struct Case {
    int Y, M, D;
    double Serial;
  };
  const Case cases[] = {
      {1899, 12, 30, 0},    {1899, 12, 31, 1},    {1900, 1, 1, 2},         {1900, 3, 1, 61},
      {2000, 1, 1, 36526},  {2000, 2, 29, 36585}, {2024, 3, 5, 45356},     {1899, 12, 29, -1},
      {1800, 1, 1, -36522}, {1, 1, 1, -693593},   {9999, 12, 31, 2958465},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeDate(c.Y, c.M, c.D), c.Serial) << c.Y << "-" << c.M << "-" << c.D;
    int y = 0, m = 0, d = 0;
    DecodeDate(c.Serial, y, m, d);
    // Folding the three parts into one number compares them at once: 2024-03-05 becomes 20240305.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.Y * 10000 + c.M * 100 + c.D) << c.Serial;
  }
}

TEST(DateUtils, TimeOfDayBeforeTheEpochIsAPositiveFraction) {
  // -1.25 is the day before the epoch at six in the morning, not at six in the evening.
  EXPECT_EQ(Iso(-1.25), "1899-12-29 06:00:00.000");
  // The sign belongs to the day alone: day -1 with a quarter of a day elapsed is written -1.25,
  // and 18:00 on day -36522 is -36522.75.
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
  EXPECT_EQ(EncodeDateTime(1800, 1, 1, 18, 0, 0, 0), -36522.75);
  int h = 0, n = 0, s = 0, ms = 0;
  DecodeTime(-1.25, h, n, s, ms);
  EXPECT_EQ(h, 6);
  // Plain addition would give -1.25 + 1 = -0.25. The result must be 0.25, because the day moves
  // from -1 to 0 and the time stays at six in the morning.
  EXPECT_EQ(IncDay(-1.25, 1), 0.25);
  EXPECT_EQ(IncDay(0.25, -1), -1.25);
  EXPECT_EQ(IncHour(-1.25, 24), 0.25);
  EXPECT_EQ(Iso(IncHour(-1.25, -7)), "1899-12-28 23:00:00.000");
  // The start of the day is the larger number here: -1.0 is midnight and -1.25 is six hours later.
  EXPECT_EQ(StartOfTheDay(-1.25), -1.0);
  EXPECT_EQ(Iso(EndOfTheDay(-1.25)), "1899-12-29 23:59:59.999");
  EXPECT_EQ(Iso(IncMonth(-1.25, 1)), "1900-01-29 06:00:00.000");
  EXPECT_EQ(DateOf(-1.25), -1.0);
  EXPECT_EQ(TimeOf(-1.25), 0.25);
}

TEST(DateUtils, MillisecondsAreExactAndDoNotDrift) {
  const TDateTime t = EncodeTime(23, 59, 59, 999);
  int h = 0, n = 0, s = 0, ms = 0;
  DecodeTime(t, h, n, s, ms);
  // One millisecond short of a full day: 24 * 60 * 60 * 1000 - 1.
  EXPECT_EQ((((h * 60 + n) * 60) + s) * 1000 + ms, 86399999);
  // A fraction a hair below midnight rounds to the next day, on either side of the epoch.
  EXPECT_EQ(Iso(0.9999999999), "1899-12-31 00:00:00.000");
  // This is the very end of day -1, so rounding carries it forward to day 0, not down to -2 as the
  // bare number suggests.
  EXPECT_EQ(Iso(-1.9999999999), "1899-12-30 00:00:00.000");
  // A thousand steps of one millisecond must land exactly on midnight. Adding 1/86400000 to a
  // double again and again would gather rounding errors, so this holds only if the steps stay on
  // whole milliseconds.
  TDateTime v = EncodeDateTime(2024, 12, 31, 23, 59, 59, 0);
  for (int i = 0; i < 1000; ++i) v = IncMilliSecond(v);
  EXPECT_EQ(Iso(v), "2025-01-01 00:00:00.000");
  // 96 quarters of an hour are one day, so the walk goes from day -1 to day 0 and crosses the
  // point where the fraction changes sign. The comparison is exact, without a tolerance.
  TDateTime w = EncodeDate(1899, 12, 29);
  for (int i = 0; i < 96; ++i) w = IncMinute(w, 15);
  EXPECT_EQ(w, EncodeDate(1899, 12, 30));
  EXPECT_EQ(Iso(IncSecond(EncodeDateTime(2023, 6, 30, 23, 59, 59, 500), 1)), "2023-07-01 00:00:00.500");
  EXPECT_EQ(Iso(IncWeek(EncodeDate(2024, 2, 26), 1)), "2024-03-04 00:00:00.000");
}

// The day is cut to the length of the target month, not of the months passed on the way:
// 2023-01-31 plus 13 months is 2024-02-29, while 13 single steps would get stuck on the 28th. The
// last case goes back over the epoch, from serial 1 to -30.
TEST(DateUtils, IncMonthClampsToTheLastDay) {
  struct Case {
    int Y, M, D;
    int64_t Months;
    const char* Expected;
  };
  const Case cases[] = {
      {2023, 1, 31, 1, "2023-02-28"},   {2024, 1, 31, 1, "2024-02-29"},  {2024, 3, 31, -1, "2024-02-29"},
      {2023, 1, 31, 13, "2024-02-29"},  {2023, 12, 15, 1, "2024-01-15"}, {2024, 1, 15, -1, "2023-12-15"},
      {2024, 2, 29, -12, "2023-02-28"}, {2024, 2, 29, 48, "2028-02-29"}, {2023, 5, 31, 1, "2023-06-30"},
      {2023, 5, 31, 0, "2023-05-31"},   {1900, 1, 31, 1, "1900-02-28"},  {2000, 1, 31, 1, "2000-02-29"},
      {1899, 12, 31, -1, "1899-11-30"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", IncMonth(EncodeDate(c.Y, c.M, c.D), c.Months)), c.Expected)
        << c.Y << "-" << c.M << "-" << c.D << " + " << c.Months;
  EXPECT_EQ(Iso(IncMonth(EncodeDateTime(2023, 1, 31, 18, 30, 0, 0), 1)), "2023-02-28 18:30:00.000");
  // A year later there is no 29 February, so the same clamping applies as for months.
  EXPECT_EQ(Iso(IncYear(EncodeDate(2024, 2, 29), 1)), "2025-02-28 00:00:00.000");
}

TEST(DateUtils, CalendarFacts) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
  EXPECT_EQ(DaysInAMonth(1900, 2), 28);
  EXPECT_EQ(DaysInAMonth(2023, 4), 30);
  EXPECT_EQ(DaysInMonth(EncodeDate(2000, 2, 10)), 29);
  // Days are numbered from Sunday as 1 to Saturday as 7.
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 1)), 2);                    // Monday
  EXPECT_EQ(DayOfWeek(0), 7);                                         // 1899-12-30, a Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 24)), 1);                  // Sunday
  // An hour before midnight still counts as the same day: the fraction must be dropped, not
  // rounded.
  EXPECT_EQ(DayOfWeek(EncodeDateTime(2014, 10, 3, 23, 0, 0, 0)), 6);  // Friday
  EXPECT_EQ(YearOf(-1.25), 1899);
  EXPECT_EQ(MonthOf(-1.25), 12);
  EXPECT_EQ(DayOf(-1.25), 29);
}

TEST(DateUtils, PeriodBoundaries) {
  // Weeks run from Monday to Sunday here, unlike the numbering of DayOfWeek, which begins with
  // Sunday. The end of a period is its last millisecond, not the start of the next one.
  const TDateTime wed = EncodeDateTime(2024, 1, 3, 15, 0, 0, 0);
  EXPECT_EQ(Iso(StartOfTheWeek(wed)), "2024-01-01 00:00:00.000");
  EXPECT_EQ(Iso(EndOfTheWeek(wed)), "2024-01-07 23:59:59.999");
  EXPECT_EQ(Iso(StartOfTheWeek(EncodeDate(2024, 1, 7))), "2024-01-01 00:00:00.000");  // Sunday ends the week
  EXPECT_EQ(Iso(StartOfTheWeek(EncodeDate(2024, 1, 8))), "2024-01-08 00:00:00.000");  // Monday starts one
  // Noon on Saturday 1899-12-30 belongs to the week of Monday the 25th, so the search for the
  // start has to pass from a positive serial to a negative one.
  EXPECT_EQ(Iso(StartOfTheWeek(0.5)), "1899-12-25 00:00:00.000");
  const TDateTime feb = EncodeDateTime(2024, 2, 10, 8, 0, 0, 0);
  EXPECT_EQ(Iso(StartOfTheMonth(feb)), "2024-02-01 00:00:00.000");
  EXPECT_EQ(Iso(EndOfTheMonth(feb)), "2024-02-29 23:59:59.999");
  EXPECT_EQ(Iso(StartOfTheYear(feb)), "2024-01-01 00:00:00.000");
  EXPECT_EQ(Iso(EndOfTheYear(feb)), "2024-12-31 23:59:59.999");
  EXPECT_EQ(Iso(StartOfTheYear(-1.25)), "1899-01-01 00:00:00.000");
  EXPECT_EQ(Iso(EndOfTheDay(feb)), "2024-02-10 23:59:59.999");
}

TEST(DateUtils, InvalidInputRaises) {
  // The marker must survive all five refused calls below: a Try function writes its output only on
  // success.
  TDateTime d = 123;
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, d));
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, d));
  EXPECT_FALSE(TryEncodeDate(2023, 13, 1, d));
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, d));
  EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000, d));
  EXPECT_EQ(d, 123);
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(12, 60, 0, 0), EConvertError);
  EXPECT_THROW(EncodeDateTime(2023, 1, 1, -1, 0, 0, 0), EConvertError);
  EXPECT_THROW(DaysInAMonth(2023, 0), EConvertError);
  int y = 0, m = 0, dd = 0;
  // NaN compares false with everything, so a check of the form "below minimum or above maximum"
  // would let it through. The last two values lie one day outside the range on either side.
  for (double bad : {Nan, std::numeric_limits<double>::infinity(), 1E300, MaxDateTime + 1, MinDateTime - 1})
    EXPECT_THROW(DecodeDate(bad, y, m, dd), EConvertError) << bad;
  EXPECT_THROW(FormatDateTime("c", Nan), EConvertError);
  EXPECT_THROW(IncDay(MaxDateTime, 1), EConvertError);
  // The extreme counts would overflow 64-bit arithmetic if they were scaled or added unchecked;
  // they must raise an error and not wrap round to a plausible date.
  EXPECT_THROW(IncMonth(0, std::numeric_limits<int64_t>::max()), EConvertError);
  EXPECT_THROW(IncMilliSecond(0, std::numeric_limits<int64_t>::min()), EConvertError);
  EXPECT_THROW(IncYear(EncodeDate(9999, 1, 1), 1), EConvertError);
  // That this date throws is checked above; here the message has to name the year that was
  // refused.
  try {
    EncodeDate(2023, 2, 29);
  } catch (const EConvertError& e) {
    EXPECT_NE(e.Message().find("2023"), std::string::npos);
  }
}

TEST(DateUtils, ReadsIso8601Dates) {
  // Digits beyond the milliseconds are cut off, not rounded: 23:59:59.9996 stays at .999 and does
  // not slip into the next day. 24:00 is accepted and means midnight of the following day. A final
  // Z leaves the clock time as written, while a numeric offset is refused.
  const struct {
    const char* Text;
    const char* Expected;  // as Iso() writes it, or null when the text is refused
  } cases[] = {
      {"2003-09-19", "2003-09-19 00:00:00.000"},
      {"2003-09-19T14:30", "2003-09-19 14:30:00.000"},
      {"2003-09-19T14:30:05", "2003-09-19 14:30:05.000"},
      {"2003-09-19 14:30:05.25", "2003-09-19 14:30:05.250"},
      {"2003-09-19T23:59:59.9996", "2003-09-19 23:59:59.999"},
      {"2003-09-19T24:00", "2003-09-20 00:00:00.000"},
      {"1899-12-29T06:00", "1899-12-29 06:00:00.000"},
      {"0001-01-01", "0001-01-01 00:00:00.000"},
      {"2024-02-29", "2024-02-29 00:00:00.000"},
      {"2023-02-29", nullptr},
      {"2003-9-19", nullptr},
      {"2003-09-19T", nullptr},
      {"2003-09-19T14", nullptr},
      {"2003-09-19T14:30:00Z", "2003-09-19 14:30:00.000"},
      {"2003-09-19T14:30:00+02:00", nullptr},
      {"2003-09-19T25:00", nullptr},
      {"2003-09-19T14:30:00.", nullptr},
      {" 2003-09-19", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    TDateTime v = 42;
    bool ok = TryISO8601ToDateTime(c.Text, v);
    if (c.Expected == nullptr) {
      EXPECT_FALSE(ok) << c.Text;
      EXPECT_EQ(v, 42) << c.Text;
    } else {
      // Stops the test at a text that should have been read, since v would then hold no result
      // worth comparing.
      ASSERT_TRUE(ok) << c.Text;
      EXPECT_EQ(Iso(v), c.Expected) << c.Text;
    }
  }
  // Starting from 42 shows that the zero was really written, as the epoch itself is serial 0.
  TDateTime epoch = 42;
  EXPECT_TRUE(TryISO8601ToDateTime("1899-12-30", epoch));
  EXPECT_EQ(epoch, 0);
}

TEST(FormatDateTime, Specifiers) {
  const TDateTime v = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);  // a Tuesday afternoon
  struct Case {
    const char* Format;
    const char* Expected;
  };
  // The meaning of m depends on its place: after an hour it gives minutes ("h:mm" is 14:07),
  // elsewhere the month ("mm/dd" is 03/05). An am/pm mark anywhere in the format turns the hour
  // before it to the 12-hour clock, so 14 becomes 2. Quoted text is copied as it is, an unknown
  // letter such as q stands for itself, and an empty format acts like "c".
  const Case cases[] = {
      {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-05 14:07:09.045"},
      {"d/m/yy", "5/3/24"},
      {"dd.mm.yyyy", "05.03.2024"},
      {"dddd, mmmm d, yyyy", "Tuesday, March 5, 2024"},
      {"ddd mmm", "Tue Mar"},
      {"DDD MMM YYYY", "Tue Mar 2024"},
      {"h:mm", "14:07"},
      {"hh:mm:ss", "14:07:09"},
      {"mm/dd", "03/05"},
      {"h:n:s z", "14:7:9 45"},
      {"h:nn am/pm", "2:07 pm"},
      {"h:nn AM/PM", "2:07 PM"},
      {"h a/p", "2 p"},
      {"h A/P", "2 P"},
      {"h:nn ampm", "2:07 PM"},
      {"c", "3/5/2024 2:07:09 PM"},
      {"", "3/5/2024 2:07:09 PM"},
      {"ddddd", "3/5/2024"},
      {"dddddd", "Tuesday, March 5, 2024"},
      {"t", "2:07 PM"},
      {"tt", "2:07:09 PM"},
      {"'Day' d", "Day 5"},
      {"\"at\" h", "at 14"},
      {"'h:nn' h", "h:nn 14"},
      {"yyyy-mm-dd'T'hh:nn:ss", "2024-03-05T14:07:09"},
      {"q", "q"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.Format, v), c.Expected) << c.Format;
  // At exactly midnight "c" leaves the time out.
  EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 5)), "3/5/2024");
  // The 12-hour clock has no hour 0: five past midnight is 12:05 am, and noon is 12:00 pm.
  EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(0, 5, 0, 0)), "12:05 am");
  EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(12, 0, 0, 0)), "12:00 pm");
  EXPECT_EQ(FormatDateTime("yy", EncodeDate(2005, 1, 1)), "05");
  EXPECT_EQ(FormatDateTime("yyyy", EncodeDate(5, 1, 1)), "0005");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.25), "1899-12-29 06:00");
  EXPECT_EQ(DateToStr(v), "3/5/2024");
  EXPECT_EQ(TimeToStr(v), "2:07:09 PM");
  EXPECT_EQ(DateTimeToStr(v), "3/5/2024 2:07:09 PM");
}

TEST(FormatDateTime, UsesTheSettings) {
  TFormatSettings s;
  // The slash and colon in a format are placeholders for these separators, so "dd/mm/yyyy" yields
  // 05.03.2024. The h is chosen because it is also a specifier: it has to appear as plain text in
  // 14h07, not be read as an hour again.
  s.DateSeparator = ".";
  s.TimeSeparator = "h";
  s.ShortDateFormat = "dd/mm/yyyy";
  s.LongTimeFormat = "hh:nn";
  // The month names are indexed from 0, so 2 is March.
  s.LongMonthNames[2] = "Maerz";
  const TDateTime v = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
  EXPECT_EQ(FormatDateTime("c", v, s), "05.03.2024 14h07");
  EXPECT_EQ(FormatDateTime("d mmmm", v, s), "5 Maerz");
  EXPECT_EQ(DateToStr(v, s), "05.03.2024");
  EXPECT_EQ(DateTimeToStr(v, s), "05.03.2024 14h07");
  // Formats that name themselves stop instead of recursing.
  s.ShortDateFormat = "c";
  EXPECT_NO_THROW(FormatDateTime("c", v, s));
}

TEST(DateUtils, ClockIsToday) {
  // The date is read before the clock, so now cannot fall behind today in normal running, even
  // when midnight passes between the two calls.
  const TDateTime today = Date();
  const TDateTime now = Now();
  EXPECT_GT(today, EncodeDate(2020, 1, 1));
  EXPECT_EQ(today, DateOf(today));
  EXPECT_GE(now, today);
  // If midnight passes between the two readings, the difference is slightly more than one day; the
  // slack of 1E-6 days is about 86 milliseconds.
  EXPECT_LT(now - today, 1.0 + 1E-6);
  EXPECT_GE(Time(), 0.0);
  EXPECT_LT(Time(), 1.0);
}

// The continuous time line orders moments before 1899-12-30 as they happen and converts back exactly.
TEST(DateTimeLine, OrdersMomentsAndConvertsBack) {
  // Listed in the order they happen, because the loop compares neighbours. As serials the second
  // and third are -1.25 and -1.75, which would sort the wrong way round.
  const TDateTime moments[] = {EncodeDateTime(1899, 12, 28, 18, 0, 0, 0), EncodeDateTime(1899, 12, 29, 6, 0, 0, 0),
                               EncodeDateTime(1899, 12, 29, 18, 0, 0, 0), EncodeDateTime(1899, 12, 30, 6, 0, 0, 0),
                               EncodeDateTime(2024, 1, 1, 12, 0, 0, 0)};
  // Day -1 plus a quarter of a day: -1 + 0.25 = -0.75.
  EXPECT_EQ(DateTimeToTimeLine(-1.25), -0.75);
  for (size_t i = 0; i < std::size(moments); ++i) {
    EXPECT_EQ(TimeLineToDateTime(DateTimeToTimeLine(moments[i])), moments[i]) << i;
    if (i > 0) {
      EXPECT_LT(DateTimeToTimeLine(moments[i - 1]), DateTimeToTimeLine(moments[i])) << i;
    }
  }
  // Whole days have no fraction to turn round, so they are the same on both scales.
  EXPECT_EQ(DateTimeToTimeLine(-3), -3);
  // NaN and infinity pass through the conversions unchanged in kind, without an exception, unlike
  // in DecodeDate.
  EXPECT_TRUE(std::isnan(DateTimeToTimeLine(std::nan(""))));
  EXPECT_EQ(TimeLineToDateTime(-HUGE_VAL), -HUGE_VAL);
}
