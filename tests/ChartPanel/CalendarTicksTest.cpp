// Calendar ticks of date-time windows: the step that fits, the first tick, the label formats.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "qv/ChartPanel/ChartAxisCalendar.h"
#include "qv/rtl/DateUtils.h"

using namespace qv;

namespace {

// The recording canvas' metrics for the default 12-pixel font: 7.2 pixels per character.
float Width(const std::string& S) { return 7.2f * static_cast<float>(S.size()); }

// Fields left out are 0, so a call with just a year, month and day means midnight.
TDateTime At(int Y, int M, int D, int H = 0, int N = 0, int S = 0) { return EncodeDateTime(Y, M, D, H, N, S, 0); }

// Input window and expected outcome for one row: Lo, Hi and Pixels go into CalendarTicks, the rest
// is compared with what comes out. Step holds the unit and how many of it lie between ticks, so
// {cuWeek, 2} means a tick every second week.
struct TCase {
  const char* Name;
  TDateTime Lo, Hi;
  double Pixels;
  TQVCalendarStep Step;
  TDateTime First;
  const char* FirstLabel;
};

}  // namespace

TEST(CalendarTicks, StepAndFirstTickFitTheSpan) {
  // First ticks follow a calendar grid, not the window's start. For the five weeks, the window
  // opens on Tuesday 12 March and the first Monday is the 18th, yet the two-week step begins on
  // the 25th. For the whole calendar, 2000-year steps pass over year 1 and begin at 2000, the
  // first multiple.
  const TCase cases[] = {
      {"a minute",
       At(2024, 3, 12, 14, 30),
       At(2024, 3, 12, 14, 31),
       600,
       {cuSecond, 15},
       At(2024, 3, 12, 14, 30),
       "14:30:00"},
      {"three seconds",
       At(2024, 3, 12, 14, 30, 1),
       At(2024, 3, 12, 14, 30, 4),
       600,
       {cuSecond, 1},
       At(2024, 3, 12, 14, 30, 1),
       "14:30:01"},
      {"an hour", At(2024, 3, 12, 14, 0), At(2024, 3, 12, 15, 0), 600, {cuMinute, 10}, At(2024, 3, 12, 14, 0), "14:00"},
      {"a day from midnight", At(2024, 3, 12), At(2024, 3, 13), 600, {cuHour, 6}, At(2024, 3, 12), "12 Mar"},
      {"five weeks", At(2024, 3, 12, 13, 47), At(2024, 4, 21), 340, {cuWeek, 2}, At(2024, 3, 25), "25 Mar"},
      {"an afternoon",
       At(2024, 3, 12, 12, 10),
       At(2024, 3, 12, 18, 0),
       300,
       {cuHour, 2},
       At(2024, 3, 12, 14, 0),
       "14:00"},
      {"a month", At(2024, 3, 1), At(2024, 3, 31), 600, {cuWeek, 1}, At(2024, 3, 4), "4 Mar"},
      {"ten days across a new year", At(2023, 12, 27), At(2024, 1, 6), 800, {cuDay, 2}, At(2023, 12, 28), "2023-12-28"},
      {"a year", At(2023, 1, 1), At(2024, 1, 1), 600, {cuMonth, 3}, At(2023, 1, 1), "Jan 2023"},
      {"seven months", At(2023, 2, 15), At(2023, 9, 15), 900, {cuMonth, 1}, At(2023, 3, 1), "Mar 2023"},
      {"four years of prices", At(2004, 8, 19), At(2008, 10, 14), 800, {cuYear, 1}, At(2005, 1, 1), "2005"},
      {"a century", At(1900, 1, 1), At(2000, 1, 1), 600, {cuYear, 10}, At(1900, 1, 1), "1900"},
      {"two millennia", At(1000, 1, 1), At(3000, 1, 1), 600, {cuYear, 200}, At(1000, 1, 1), "1000"},
      {"the whole calendar", At(1, 1, 1), At(9999, 12, 31), 500, {cuYear, 2000}, At(2000, 1, 1), "2000"},
  };
  for (const TCase& c : cases) {
    TQVCalendarTicks t;
    ASSERT_TRUE(CalendarTicks(c.Lo, c.Hi, c.Pixels, Width, t)) << c.Name;
    EXPECT_EQ(t.Step.Unit, c.Step.Unit) << c.Name;
    EXPECT_EQ(t.Step.Count, c.Step.Count) << c.Name;
    // Needed before front() is called below, which is undefined on an empty vector.
    ASSERT_FALSE(t.Values.empty()) << c.Name;
    // Date-times count in days, so 1e-7 allows about 9 milliseconds of rounding.
    EXPECT_NEAR(t.Values.front(), c.First, 1e-7) << c.Name;
    EXPECT_EQ(CalendarLabel(t, t.Values.front()), c.FirstLabel) << c.Name;
    for (size_t i = 0; i < t.Values.size(); ++i) {
      EXPECT_GE(t.Values[i], c.Lo - 1e-9) << c.Name;
      EXPECT_LE(t.Values[i], c.Hi + 1e-9) << c.Name;
      // Strict growth also rules out the same instant appearing twice.
      if (i > 0) {
        EXPECT_GT(t.Values[i], t.Values[i - 1]) << c.Name;
      }
    }
  }
}

TEST(CalendarTicks, TicksLieOnCalendarBoundaries) {
  TQVCalendarTicks t;
  ASSERT_TRUE(CalendarTicks(At(2001, 5, 17), At(2009, 2, 3), 2000, Width, t));
  ASSERT_EQ(t.Step.Unit, cuMonth);
  for (double v : t.Values) {
    EXPECT_EQ(DayOf(v), 1);
    // Months count from 1, so the distance is taken from January: a three-month step would admit
    // months 1, 4, 7 and 10 and no others.
    EXPECT_EQ((MonthOf(v) - 1) % t.Step.Count, 0);
    EXPECT_EQ(TimeOf(v), 0);
  }
  // Mondays for week steps.
  ASSERT_TRUE(CalendarTicks(At(2024, 1, 1), At(2024, 2, 29), 1000, Width, t));
  ASSERT_EQ(t.Step.Unit, cuWeek);
  // DayOfWeek counts Sunday as 1, which makes Monday 2.
  for (double v : t.Values) EXPECT_EQ(DayOfWeek(v), 2) << FormatDateTime("yyyy-mm-dd", v);
}

TEST(CalendarTicks, LabelsFitTheStep) {
  TQVCalendarTicks t;
  // Hours across midnight: the midnight tick shows its date, in full when the window spans two years.
  ASSERT_TRUE(CalendarTicks(At(2024, 3, 12, 18), At(2024, 3, 13, 6), 600, Width, t));
  std::vector<std::string> labels;
  for (double v : t.Values) labels.push_back(CalendarLabel(t, v));
  EXPECT_EQ(labels.front(), "18:00");
  EXPECT_NE(std::find(labels.begin(), labels.end(), "13 Mar"), labels.end());

  ASSERT_TRUE(CalendarTicks(At(2023, 12, 31, 18), At(2024, 1, 1, 6), 600, Width, t));
  // Three hours of this half-day window take 150 of the 600 pixels. The longest label, 2024-01-01,
  // has 10 characters and is 72 pixels wide, and the spacing check below asks for twice that, 144;
  // a two-hour step would leave only 100.
  EXPECT_EQ(t.Step, (TQVCalendarStep{cuHour, 3}));
  // The vector still holds the first window's labels, and the comparison below wants exactly these
  // five.
  labels.clear();
  for (double v : t.Values) labels.push_back(CalendarLabel(t, v));
  EXPECT_EQ(labels, (std::vector<std::string>{"18:00", "21:00", "2024-01-01", "03:00", "06:00"}));
  // Neighbouring labels keep at least a label's width apart.
  for (size_t i = 1; i < t.Values.size(); ++i)
    EXPECT_GE((t.Values[i] - t.Values[i - 1]) / 0.5 * 600, 2 * Width("2024-01-01") - 1e-3);
}

TEST(CalendarTicks, OddWindowsGiveNoCalendarTicks) {
  TQVCalendarTicks t;
  EXPECT_FALSE(CalendarTicks(10, 10, 500, Width, t));
  EXPECT_FALSE(CalendarTicks(10, 9, 500, Width, t));
  // Half a second, since a day is 1 and has 86400 seconds.
  EXPECT_FALSE(CalendarTicks(10, 10 + 0.5 / 86400, 500, Width, t)) << "shorter than a second";
  EXPECT_FALSE(CalendarTicks(NAN, 10, 500, Width, t));
  EXPECT_FALSE(CalendarTicks(0, INFINITY, 500, Width, t));
  EXPECT_FALSE(CalendarTicks(0, 1e9, 500, Width, t)) << "beyond the year 9999";
  EXPECT_FALSE(CalendarTicks(0, 10, 0, Width, t));
  // A long window on few pixels still gets at most a bounded number of ticks.
  ASSERT_TRUE(CalendarTicks(At(1, 1, 1), At(9999, 1, 1), 20000, Width, t));
  EXPECT_LE(t.Values.size(), 500u);
}
