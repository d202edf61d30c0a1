// The period walk: which index ranges and time stamps each period kind hands to the computation.

#include <string>
#include <vector>

#include "FunctionTestSupport.h"

using namespace qv;
using namespace qvtest;

namespace {

// Runs a chart function over known source values and checks which index ranges and time stamps its
// period kinds produce. A recording callback takes the place of a real computation, so a test
// compares the list of periods and not computed values. The table rows go through one
// parameterised test, which fills a source, attaches both charts and calls Run. Run empties the
// record before it performs the function, so calls made while the charts were being attached do
// not count. The single tests below cover the axis fraction, odd period sizes, errors and the
// limits of dates.
TDateTime At(int Year, int Month, int Day, int Hour = 0, int Minute = 0, int Second = 0, int MSec = 0) {
  return EncodeDateTime(Year, Month, Day, Hour, Minute, Second, MSec);
}

// One row of the table. An empty Expected means that the callback must not be called at all. Rows
// whose kind takes no size carry 0.1, the value SetPeriodValue also falls back to.
struct PeriodCase {
  std::string Name;
  TQVChartFunctionPeriod Period;
  double PeriodValue;
  bool Center;
  bool Plain;              // a one-dimensional source (no time dimension) instead of XY values
  std::vector<double> Xs;  // dimension 0 of the source values (Y is the index)
  TPeriods Expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name on a failure, not
// its raw bytes.
void PrintTo(const PeriodCase& C, std::ostream* Out) { *Out << C.Name; }

// Values 10 apart keep values and indexes distinguishable: ValueCount3Over7 expects the stamps 1,
// 4 and 6, which are middle indexes, where the values would have given 10, 40 and 60.
std::vector<double> Counting(int N) {
  std::vector<double> xs;
  for (int i = 0; i < N; ++i) xs.push_back(10 * i);
  return xs;
}

// A date-time counts days, so Jan1 + 0.5 is noon and Jan1 + 3.5 the middle of a week.
const TDateTime Jan1 = At(2024, 1, 1), Jan2 = At(2024, 1, 2), Jan3 = At(2024, 1, 3), Jan5 = At(2024, 1, 5);

// What centring means depends on the kind. Counts, fractions and X intervals take the middle
// between the first and last value of the range: 0 and 10 in a 25 wide interval give 5, not 12.5.
// Calendar kinds take the middle of the calendar period: 10:00 and 23:00 give noon, not 16:30.
// Without centring, the stamp is the start of the period, so 80 and 90 give 75. X intervals are
// laid out from the first value: 1 with size 2 gives [1, 3).
std::vector<PeriodCase> PeriodCases() {
  // A fractional count varies the size of the ranges to keep its average: 2.5 over ten values
  // gives ranges of 3, 2, 2 and 3. Months are centred on half their own length, 14.5 days for
  // February 2024, but years on 182 whole days, whether they have 365 or 366.
  return {
      {"EachValuePlainStampsIndexes", cfpEachValue, 0.1, true, true, {5, 7, 9}, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}},
      {"EachValueXYStampsTimes", cfpEachValue, 0.1, true, false, {3, 8}, {{0, 0, 3}, {1, 1, 8}}},
      {"ValueCount3Over7", cfpValueCount, 3, true, true, Counting(7), {{0, 2, 1}, {3, 5, 4}, {6, 6, 6}}},
      {"ValueCount2.5Over10",
       cfpValueCount,
       2.5,
       true,
       true,
       Counting(10),
       {{0, 2, 1}, {3, 4, 3.5}, {5, 6, 5.5}, {7, 9, 8}}},
      {"ValueCountXYStampsMidTimes", cfpValueCount, 2, true, false, {0, 4, 10, 30}, {{0, 1, 2}, {2, 3, 20}}},
      {"ValueCountBelowOneCutsNothing", cfpValueCount, 0.5, true, true, Counting(4), {}},
      {"ValueFractionHalfOf10", cfpValueFraction, 0.5, true, true, Counting(10), {{0, 4, 2}, {5, 9, 7}}},
      {"ValueFractionAboveOneIsAll", cfpValueFraction, 2, true, true, Counting(10), {{0, 9, 4.5}}},
      {"ValueFractionBelowOneValueTakesOne",
       cfpValueFraction,
       0.01,
       true,
       true,
       Counting(3),
       {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}},
      {"AllValues", cfpAllValues, 0.1, true, false, {2, 4, 12}, {{0, 2, 7}}},
      // Periods [0, 25), [25, 50), [50, 75): a value on a boundary begins the later period, as on calendar
      // boundaries.
      {"XIntervalBoundaries",
       cfpXInterval,
       25,
       false,
       false,
       {0, 10, 25, 40, 50, 60},
       {{0, 1, 0}, {2, 3, 25}, {4, 5, 50}}},
      {"XIntervalCentredOnTimes",
       cfpXInterval,
       25,
       true,
       false,
       {0, 10, 25, 40, 50, 60},
       {{0, 1, 5}, {2, 3, 32.5}, {4, 5, 55}}},
      // The empty periods [25, 50) and [50, 75) make nothing; 80 starts [75, 100).
      {"XIntervalSkipsEmptyPeriods",
       cfpXInterval,
       25,
       false,
       false,
       {0, 10, 80, 90, 130},
       {{0, 1, 0}, {2, 3, 75}, {4, 4, 125}}},
      {"XIntervalPlainReadsTheValues",
       cfpXInterval,
       2,
       false,
       true,
       {1, 2, 3, 4, 5, 6},
       {{0, 1, 1}, {2, 3, 3}, {4, 5, 5}}},
      {"DayCentred",
       cfpDay,
       0.1,
       true,
       false,
       {At(2024, 1, 1, 10), At(2024, 1, 1, 23), At(2024, 1, 2, 0), At(2024, 1, 2, 8)},
       {{0, 1, Jan1 + 0.5}, {2, 3, Jan2 + 0.5}}},
      {"DayAtMidnight",
       cfpDay,
       0.1,
       false,
       false,
       {At(2024, 1, 1, 10), At(2024, 1, 1, 23), At(2024, 1, 2, 0), At(2024, 1, 2, 8)},
       {{0, 1, Jan1}, {2, 3, Jan2}}},
      // Every midnight begins its own day, the first after the start as every later one.
      {"DayMidnightsBeginTheirDays",
       cfpDay,
       0.1,
       false,
       false,
       {At(2024, 1, 1, 12), Jan2, Jan3, At(2024, 1, 3, 1)},
       {{0, 0, Jan1}, {1, 1, Jan2}, {2, 3, Jan3}}},
      // Daily dates: the first of a month begins its month.
      {"MonthFirstDaysBeginTheirMonths",
       cfpMonth,
       0.1,
       false,
       false,
       {At(2024, 1, 30, 0), At(2024, 1, 31, 0), At(2024, 2, 1, 0), At(2024, 2, 29, 0), At(2024, 3, 1, 0)},
       {{0, 1, At(2024, 1, 1, 0)}, {2, 3, At(2024, 2, 1, 0)}, {4, 4, At(2024, 3, 1, 0)}}},
      // Friday, then Monday: the weekend makes nothing and Monday is stamped Monday.
      {"DaySkipsEmptyDays",
       cfpDay,
       0.1,
       true,
       false,
       {At(2024, 1, 5, 9), At(2024, 1, 5, 15), At(2024, 1, 8, 9), At(2024, 1, 8, 15)},
       {{0, 1, Jan5 + 0.5}, {2, 3, At(2024, 1, 8, 12)}}},
      {"Second",
       cfpSecond,
       0.1,
       true,
       false,
       {At(2024, 1, 1, 0, 0, 1, 200), At(2024, 1, 1, 0, 0, 1, 900), At(2024, 1, 1, 0, 0, 2, 100)},
       {{0, 1, At(2024, 1, 1, 0, 0, 1, 500)}, {2, 2, At(2024, 1, 1, 0, 0, 2, 500)}}},
      {"Minute",
       cfpMinute,
       0.1,
       true,
       false,
       {At(2024, 1, 1, 5, 7, 10), At(2024, 1, 1, 5, 9, 10)},
       {{0, 0, At(2024, 1, 1, 5, 7, 30)}, {1, 1, At(2024, 1, 1, 5, 9, 30)}}},
      {"Hour",
       cfpHour,
       0.1,
       true,
       false,
       {At(2024, 1, 1, 5, 10), At(2024, 1, 1, 5, 50), At(2024, 1, 1, 6, 20)},
       {{0, 1, At(2024, 1, 1, 5, 30)}, {2, 2, At(2024, 1, 1, 6, 30)}}},
      // 2024-01-03 is a Wednesday; its week starts on Monday 1 January.
      {"WeekFromMonday",
       cfpWeek,
       0.1,
       true,
       false,
       {Jan3, At(2024, 1, 7, 20), At(2024, 1, 9)},
       {{0, 1, Jan1 + 3.5}, {2, 2, At(2024, 1, 8) + 3.5}}},
      {"MonthCentresOnItsOwnLength",
       cfpMonth,
       0.1,
       true,
       false,
       {At(2024, 1, 20), At(2024, 2, 3), At(2024, 4, 9)},
       {{0, 0, Jan1 + 15.5}, {1, 1, At(2024, 2, 1) + 14.5}, {2, 2, At(2024, 4, 1) + 15}}},
      {"YearCentresOn182Days",
       cfpYear,
       0.1,
       true,
       false,
       {At(2023, 6, 1), At(2023, 12, 31), At(2024, 3, 1)},
       {{0, 1, At(2023, 1, 1) + 182}, {2, 2, Jan1 + 182}}},
      // Before 1899-12-30 a date-time's fraction counts forwards from its day's midnight: 18:00 on 29 December
      // (-1.75) lies after 06:00 (-1.25), and both lie after 28 December 18:00 (-2.75).
      {"DaysBefore1899",
       cfpDay,
       0.1,
       false,
       false,
       {At(1899, 12, 28, 18), At(1899, 12, 29, 6), At(1899, 12, 29, 18), At(1899, 12, 30, 6)},
       {{0, 0, At(1899, 12, 28)}, {1, 2, At(1899, 12, 29)}, {3, 3, At(1899, 12, 30)}}},
      {"MonthCentredBefore1899",
       cfpMonth,
       0.1,
       true,
       false,
       {At(1899, 11, 30, 12), At(1899, 12, 5), At(1899, 12, 20, 6)},
       {{0, 0, At(1899, 11, 16)}, {1, 2, At(1899, 12, 16, 12)}}},
      {"HourCentredBefore1899",
       cfpHour,
       0.1,
       true,
       false,
       {At(1850, 3, 4, 5, 10), At(1850, 3, 5, 6, 20)},
       {{0, 0, At(1850, 3, 4, 5, 30)}, {1, 1, At(1850, 3, 5, 6, 30)}}},
      {"UnknownPeriodCutsNothing", static_cast<TQVChartFunctionPeriod>(13), 0.1, true, false, {1, 2}, {}},
  };
}

// FunctionFixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
struct PeriodWalk : FunctionFixture, testing::WithParamInterface<PeriodCase> {};

TEST_P(PeriodWalk, HandsTheExpectedRangesAndStamps) {
  const PeriodCase& c = GetParam();
  TQVCustomChart* source = c.Plain ? static_cast<TQVCustomChart*>(Plain) : Source;
  for (size_t i = 0; i < c.Xs.size(); ++i) {
    if (c.Plain)
      Plain->GetValues()->Add(c.Xs[i]);
    else
      Source->GetValues()->Add(c.Xs[i], static_cast<double>(i));
  }
  // The function must be a custom one before it runs, or nothing reaches Recorded.
  Record();
  Function->SetPeriod(c.Period);
  Function->SetPeriodValue(c.PeriodValue);
  Function->SetCenterTimePeriod(c.Center);
  Function->SetSourceChart(source);
  Function->SetTargetChart(Target);
  EXPECT_EQ(Run(), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PeriodWalk, testing::ValuesIn(PeriodCases()),
                         [](const testing::TestParamInfo<PeriodCase>& I) {
                           // Test names may hold only letters, digits and underscores, so
                           // ValueCount2.5Over10 becomes ValueCount2_5Over10. Names must also stay
                           // unique after this replacement.
                           std::string name = I.param.Name;
                           for (char& ch : name)
                             if (ch == '.') ch = '_';
                           return name;
                         });

// Stamps lie halfway between the first and last time of a range, such as 2.5 for 0 and 5. The
// value 40 ends the axis but lies on a boundary, so it begins a period of its own.
TEST_F(FunctionFixture, AxisFractionCutsShareOfTheHorizontalRange) {
  // The series' own axis spans 0..40 (automatic): a quarter of it is 10 units.
  AddXY({{0, 1}, {5, 1}, {10, 1}, {15, 1}, {32, 1}, {40, 1}});
  Record();
  Function->SetPeriod(cfpAxisFraction);
  Function->SetPeriodValue(0.25);
  Function->SetSourceChart(Source);
  Function->SetTargetChart(Target);
  // [0, 10), [10, 20), then the empty [20, 30) is skipped for [30, 40) and [40, 50); index mid stamps.
  EXPECT_EQ(Run(), (TPeriods{{0, 1, 2.5}, {2, 3, 12.5}, {4, 4, 32}, {5, 5, 40}}));
}

// One value, or values all at one X, span an empty range: the default period makes one period of them.
TEST_F(FunctionFixture, AxisFractionOfAnEmptyRangeIsOnePeriod) {
  Record();
  Function->SetSourceChart(Source);
  Function->SetTargetChart(Target);
  // The test never sets a period, so this guards its premise that an axis fraction is the initial
  // kind.
  ASSERT_EQ(Function->GetPeriod(), cfpAxisFraction);
  AddXY({{7, 1}});
  EXPECT_EQ(Run(), (TPeriods{{0, 0, 7}}));
  AddXY({{7, 2}, {7, 3}});
  EXPECT_EQ(Run(), (TPeriods{{0, 2, 7}}));
  // Leaving the custom type refills the target at once, without a call of Run: 1 + 2 + 3 is 6. The
  // recording callback appends nothing to the target.
  Function->SetFunctionType(cftSum);
  EXPECT_EQ(Ys(Target), (std::vector<double>{6}));
}

TEST_F(FunctionFixture, PeriodValueKeepsPositiveFiniteSizes) {
  for (double bad : {0.0, -3.0, NaN, Infinity}) {
    // Starting from 7 shows that a bad size resets the value to 0.1; if it were merely ignored, 7
    // would remain.
    Function->SetPeriodValue(7);
    Function->SetPeriodValue(bad);
    EXPECT_DOUBLE_EQ(Function->GetPeriodValue(), 0.1) << bad;
  }
}

// The error comes out of SetTargetChart, because attaching the second chart already performs the
// function. -1E9 lies too far back to be a date.
TEST_F(FunctionFixture, CalendarPeriodsNeedADateFirst) {
  AddXY({{-1E9, 1}, {2, 2}});
  Function->SetPeriod(cfpDay);
  Function->SetSourceChart(Source);
  Function->SetName("Daily");
  try {
    Function->SetTargetChart(Target);
    FAIL() << "no error";
  } catch (const EQVChartException& E) {
    EXPECT_NE(std::string(E.what()).find("Daily"), std::string::npos) << E.what();
    EXPECT_NE(std::string(E.what()).find("cfpDay periods need date-times"), std::string::npos) << E.what();
  }
  // The target's update bracket was closed: it reports changes again.
  int changes = 0;
  // Had the failed run left an update open on the target, this handler would not hear of the value
  // added next.
  Target->SetOnValueChange([&](TObject*, TQVChartValue*) { ++changes; });
  Target->GetValues()->Add(1, 1);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(Function->IsModified());
}

// The year's end would fall in the year 10000, yet both values must still share one period,
// stamped 182 days after 1 January 9999.
TEST_F(FunctionFixture, LastDatesReachToTheEndOfTime) {
  AddXY({{At(9999, 12, 31, 1), 1}, {At(9999, 12, 31, 23), 2}});
  Record();
  Function->SetPeriod(cfpYear);
  Function->SetSourceChart(Source);
  Function->SetTargetChart(Target);
  EXPECT_EQ(Run(), (TPeriods{{0, 1, At(9999, 1, 1) + 182}}));
}

TEST_F(FunctionFixture, NumbersThatAreNoDatesJoinTheCurrentPeriod) {
  AddXY({{Jan1, 1}, {At(2024, 1, 1, 5), 2}});
  // Infinity lies beyond the end of 1 January, so it leaves that period and gets a range of its
  // own, stamped with the following day.
  Source->GetValues()->Add(Infinity, 3);
  Record();
  Function->SetPeriod(cfpDay);
  Function->SetCenterTimePeriod(false);
  Function->SetSourceChart(Source);
  Function->SetTargetChart(Target);
  EXPECT_EQ(Run(), (TPeriods{{0, 1, Jan1}, {2, 2, Jan2}}));
}

}  // namespace
