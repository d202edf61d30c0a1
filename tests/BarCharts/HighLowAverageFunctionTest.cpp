// The high-low-average chart function: every type against summaries computed here from the same numbers, for
// fixed and calendar periods; recomputation and incremental appends; the error paths; form files; and weekly
// and monthly candles of real daily prices.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "qv/BarCharts.h"
#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/rtl.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;

namespace {

using TGroup = std::vector<double>;

// One target value, every number it holds (Close and Open only for candles).
struct TSummary {
  // The members stand in the order of the value dimensions 0 to 5, which Summaries relies on when
  // it fills them by position.
  double X = 0, Average = 0, High = 0, Low = 0, Close = 0, Open = 0;
};

// Lets the failure trace in ExpectSummaries print both summaries in full.
std::ostream& operator<<(std::ostream& Out, const TSummary& S) {
  return Out << "{X " << S.X << ", A " << S.Average << ", H " << S.High << ", L " << S.Low << ", C " << S.Close
             << ", O " << S.Open << "}";
}

// ---- references computed here from the numbers themselves

double RefMean(const TGroup& G) { return std::accumulate(G.begin(), G.end(), 0.0) / G.size(); }
// Divides by n - 1, so a group of one returns 0 early instead of dividing 0 by 0. For 5, 3, 8, 6
// the mean is 5.5, the squares add up to 13, and the result is the root of 13 / 3, about 2.08.
double RefSampleStdDev(const TGroup& G) {
  if (G.size() < 2) return 0;
  double m = RefMean(G), s = 0;
  for (double x : G) s += (x - m) * (x - m);
  return std::sqrt(s / (G.size() - 1));
}
// The middle positions in collection order, not sorted.
double RefMedian(const TGroup& G) {
  // For 12, 18, 30.5, 5.5, 11 this gives G[2] = 30.5, where a sorted median would give 12.
  size_t n = G.size();
  return n % 2 ? G[n / 2] : (G[n / 2 - 1] + G[n / 2]) / 2;
}

// Works out the expected summary of one period. The group must not be empty, because the extremes
// and the ends are read without a check. For 5, 3, 8, 6 with open and close, the result is average
// 5.5, High 8, Low 3, Close 6 and Open 5.
TSummary Reference(TQVHiLoAvgChartFunctionType Type, const TGroup& G, double X) {
  const double high = *std::max_element(G.begin(), G.end());
  const double low = *std::min_element(G.begin(), G.end());
  // Close starts as the High and Open as the Low. The types without an open or close of their own
  // keep these.
  TSummary s{X, 0, high, low, high, low};
  switch (Type) {
    case hlfHighLow:
      s.Average = (high + low) / 2;
      break;
    case hlfHighLowAverage:
      s.Average = RefMean(G);
      break;
    case hlfHighLowMedian:
      s.Average = RefMedian(G);
      break;
    case hlfMeanStdDev:
      s.Average = RefMean(G);
      // The deviation replaces the extremes as the range, and Close and Open follow the new ends.
      s.High = s.Close = s.Average + RefSampleStdDev(G);
      s.Low = s.Open = s.Average - RefSampleStdDev(G);
      break;
    default:
      s.Average = RefMean(G);
      s.Close = G.back();
      s.Open = G.front();
      break;
  }
  return s;
}

// Reads six numbers whatever the series is. For a series without candles the last two mean nothing
// here, and ExpectSummaries skips them.
std::vector<TSummary> Summaries(const TQVCustomChart* Chart) {
  std::vector<TSummary> out;
  for (TQVChartValue* v : *Chart->GetValues())
    out.push_back({v->GetValue(0), v->GetValue(1), v->GetValue(2), v->GetValue(3), v->GetValue(4), v->GetValue(5)});
  return out;
}

void ExpectSummaries(const std::vector<TSummary>& Actual, const std::vector<TSummary>& Expected, bool Candles,
                     double Tolerance = 1E-9) {
  // A failed ASSERT leaves just this helper, not the calling test. It is needed because the loop
  // indexes Expected by the positions of Actual.
  ASSERT_EQ(Actual.size(), Expected.size());
  for (size_t i = 0; i < Actual.size(); ++i) {
    const TSummary &a = Actual[i], &e = Expected[i];
    SCOPED_TRACE(testing::Message() << "value " << i << ": " << a << ", expected " << e);
    // X keeps its own tolerance even when the caller asks for exact numbers, since stamps are
    // computed as fractions of a day. 1E-7 of a day is about 9 milliseconds.
    EXPECT_NEAR(a.X, e.X, 1E-7);
    EXPECT_NEAR(a.Average, e.Average, Tolerance);
    EXPECT_NEAR(a.High, e.High, Tolerance);
    EXPECT_NEAR(a.Low, e.Low, Tolerance);
    if (Candles) {
      EXPECT_NEAR(a.Close, e.Close, Tolerance);
      EXPECT_NEAR(a.Open, e.Open, Tolerance);
    }
  }
}

// A source of prices, a high-low-average and a candlestick series, and a function.
struct HlaFixture : testing::Test {
  // Must stay the first member: the components below are constructed with its address, in the
  // order of declaration.
  TComponent Form{nullptr};
  TQVLineChart* Source = new TQVLineChart(&Form);
  TQVHighLowAverageChart* Ranges = new TQVHighLowAverageChart(&Form);
  TQVCandleStickChart* Candles = new TQVCandleStickChart(&Form);
  TQVFMXHighLowAverageChartFunction* Function = new TQVFMXHighLowAverageChartFunction(&Form);

  // Sets the target last, so that on a first call there is nothing to fill until type, period and
  // source are in place. A test may call it again with other settings; the target should then hold
  // the results of the last call alone.
  void Use(TQVHighLowAverageChart* Target, TQVHiLoAvgChartFunctionType Type, TQVChartFunctionPeriod Period,
           double PeriodValue = 0.1) {
    Function->SetFunctionType(Type);
    Function->SetPeriod(Period);
    Function->SetPeriodValue(PeriodValue);
    Function->SetSourceChart(Source);
    Function->SetTargetChart(Target);
  }
  void AddNumbers(std::initializer_list<double> Numbers) {
    // X carries on from the number of values already there, so a second call appends. After two
    // values at 0 and 1, the next one gets X = 2.
    double x = Source->GetValues()->Count();
    for (double v : Numbers) Source->GetValues()->Add(x++, v);
  }
};

// ---- every type, fixed and calendar periods

// Three days of prices from Friday 1 March 2024, one value an hour from 9:00: four on Friday, one on
// Saturday, five on Monday 4 March.
struct TDay {
  int Day;
  TGroup Numbers;
};
// PeriodCases spells out its groups and stamps from these numbers, so the two must change
// together. Sunday 3 March has no value, and no period is expected for it.
const std::vector<TDay> Days = {{1, {5, 3, 8, 6}}, {2, {7}}, {4, {12, 18, 30.5, 5.5, 11}}};

// Index counts hours from 9:00, so HourOf(4, 2) is Monday at 11:00.
TDateTime HourOf(int Day, int Index) { return EncodeDateTime(2024, 3, Day, 9 + Index, 0, 0, 0); }

// How a period kind cuts those ten values: the groups, and the stamp of each.
struct TPeriodCase {
  // Groups and Stamps run in parallel: the test reads Stamps at each index of Groups, so they need
  // the same length.
  const char* Name;
  TQVChartFunctionPeriod Period;
  double PeriodValue;
  bool Center;
  std::vector<TGroup> Groups;
  std::vector<double> Stamps;
};

std::vector<TPeriodCase> PeriodCases() {
  // The week of Friday 1 March began on Monday 26 February, so its middle, 3.5 days on, is noon on
  // 29 February. The middle of the 31 days of March is 15.5 days after the first, noon on the
  // 16th.
  const TDateTime friday = EncodeDate(2024, 3, 1), saturday = EncodeDate(2024, 3, 2), monday = EncodeDate(2024, 3, 4),
                  lastMonday = EncodeDate(2024, 2, 26);
  // Halves the difference rather than adding two dates. The second block of four runs from
  // Saturday 9:00 to Monday 11:00, 50 hours, so its stamp is Sunday 10:00.
  auto middle = [](TDateTime A, TDateTime B) { return A + (B - A) / 2; };
  return {
      {"Day",
       cfpDay,
       0.1,
       true,
       {{5, 3, 8, 6}, {7}, {12, 18, 30.5, 5.5, 11}},
       {friday + 0.5, saturday + 0.5, monday + 0.5}},
      {"DayAtMidnight", cfpDay, 0.1, false, {{5, 3, 8, 6}, {7}, {12, 18, 30.5, 5.5, 11}}, {friday, saturday, monday}},
      {"Week", cfpWeek, 0.1, true, {{5, 3, 8, 6, 7}, {12, 18, 30.5, 5.5, 11}}, {lastMonday + 3.5, monday + 3.5}},
      {"Month", cfpMonth, 0.1, true, {{5, 3, 8, 6, 7, 12, 18, 30.5, 5.5, 11}}, {friday + 15.5}},
      // Blocks of four values, stamped in the middle of their first and last times.
      {"FourValues",
       cfpValueCount,
       4,
       true,
       {{5, 3, 8, 6}, {7, 12, 18, 30.5}, {5.5, 11}},
       {middle(HourOf(1, 0), HourOf(1, 3)), middle(HourOf(2, 0), HourOf(4, 2)), middle(HourOf(4, 3), HourOf(4, 4))}},
      {"EachValue",
       cfpEachValue,
       0.1,
       true,
       {{5}, {3}, {8}, {6}, {7}, {12}, {18}, {30.5}, {5.5}, {11}},
       {HourOf(1, 0), HourOf(1, 1), HourOf(1, 2), HourOf(1, 3), HourOf(2, 0), HourOf(4, 0), HourOf(4, 1), HourOf(4, 2),
        HourOf(4, 3), HourOf(4, 4)}},
      {"AllValues",
       cfpAllValues,
       0.1,
       true,
       {{5, 3, 8, 6, 7, 12, 18, 30.5, 5.5, 11}},
       {middle(HourOf(1, 0), HourOf(4, 4))}},
  };
}

// Each function type is run against both kinds of target, as a candlestick series has Close and
// Open to check as well.
struct TypeCase {
  TQVHiLoAvgChartFunctionType Type;
  bool Candles;
};

// The suffix keeps the two cases of one type apart, since GoogleTest needs unique names within a
// suite.
std::string TypeCaseName(const testing::TestParamInfo<TypeCase>& I) {
  return EnumName(I.param.Type) + (I.param.Candles ? "_Candles" : "_Ranges");
}

std::vector<TypeCase> TypeCases() {
  std::vector<TypeCase> cases;
  // Steps through the integer values, so it relies on the types between these two being
  // consecutive and on the custom type lying outside them.
  for (int type = hlfHighLow; type <= hlfHighLowAverageOpenClose; ++type)
    for (bool candles : {false, true}) cases.push_back({static_cast<TQVHiLoAvgChartFunctionType>(type), candles});
  return cases;
}

struct Types : HlaFixture, testing::WithParamInterface<TypeCase> {
  TQVHighLowAverageChart* Target() const { return GetParam().Candles ? Candles : Ranges; }
};

// Source, function and target stay the same through all the period cases. A run that added to the
// earlier results instead of replacing them would therefore fail on the count from the second case
// on.
TEST_P(Types, EveryPeriodKindGivesTheSummariesOfItsGroups) {
  for (const TDay& day : Days)
    for (size_t i = 0; i < day.Numbers.size(); ++i)
      Source->GetValues()->Add(HourOf(day.Day, static_cast<int>(i)), day.Numbers[i]);
  for (const TPeriodCase& c : PeriodCases()) {
    SCOPED_TRACE(c.Name);
    // When centring is off, a day is stamped at its start, which is what the DayAtMidnight case
    // expects.
    Function->SetCenterTimePeriod(c.Center);
    Use(Target(), GetParam().Type, c.Period, c.PeriodValue);
    std::vector<TSummary> expected;
    for (size_t g = 0; g < c.Groups.size(); ++g)
      expected.push_back(Reference(GetParam().Type, c.Groups[g], c.Stamps[g]));
    ExpectSummaries(Summaries(Target()), expected, GetParam().Candles);
  }
}

TEST_P(Types, AnotherSourceDimensionIsRead) {
  // Dimension 0 of the values 10, 20, ... read in periods of three values.
  for (int i = 0; i < 7; ++i) Source->GetValues()->Add(10.0 * (i + 1), 100 - i);
  // The Y numbers run from 100 down to 94, so reading the wrong dimension would give clearly
  // different averages. X serves as both number and time here: 10, 20, 30 has the mean 20 and also
  // the stamp 20.
  Function->SetSourceDim(0);
  Use(Target(), GetParam().Type, cfpValueCount, 3);
  ExpectSummaries(Summaries(Target()),
                  {Reference(GetParam().Type, {10, 20, 30}, 20), Reference(GetParam().Type, {40, 50, 60}, 50),
                   Reference(GetParam().Type, {70}, 70)},
                  GetParam().Candles);
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, Types, testing::ValuesIn(TypeCases()), TypeCaseName);

// ---- the numbers of single periods

TEST_F(HlaFixture, FiveThreeEightSix) {
  // The values get X from 0 to 3, hence the stamp 1.5.
  AddNumbers({5, 3, 8, 6});
  Use(Candles, hlfHighLowAverageOpenClose, cfpAllValues);
  ExpectSummaries(Summaries(Candles), {{1.5, 5.5, 8, 3, 6, 5}}, true);
  // Changing the type is enough to recompute. The average is now (8 + 3) / 2, again 5.5, but Close
  // and Open move from 6 and 5 to the ends of the range, 8 and 3.
  Function->SetFunctionType(hlfHighLow);
  ExpectSummaries(Summaries(Candles), {{1.5, 5.5, 8, 3, 8, 3}}, true);
}

TEST_F(HlaFixture, ASingleValueGivesItsNumberEverywhere) {
  AddNumbers({42});
  for (int type = hlfHighLow; type <= hlfHighLowAverageOpenClose; ++type) {
    SCOPED_TRACE(EnumName(static_cast<TQVHiLoAvgChartFunctionType>(type)));
    Use(Candles, static_cast<TQVHiLoAvgChartFunctionType>(type), cfpAllValues);
    // The standard deviation of one number is 0, so the mean-and-deviation range is the number too.
    ExpectSummaries(Summaries(Candles), {{0, 42, 42, 42, 42, 42}}, true, 0);
  }
}

TEST_F(HlaFixture, ANaNMakesTheRangeNaNWhereverItStands) {
  // Both starts are needed because comparisons with NaN are false: a running maximum that begins
  // with a number can pass over a later NaN, while one that begins with NaN stays there.
  for (double first : {NaN, 4.0}) {
    Source->GetValues()->Clear();
    AddNumbers({first, 9, NaN, 2, 6});
    Use(Candles, hlfHighLowAverageOpenClose, cfpAllValues);
    ASSERT_EQ(Candles->GetValues()->Count(), 1);
    TQVCandleStickChartValue* v = Candles->GetValues()->GetItem(0);
    EXPECT_TRUE(std::isnan(v->GetHigh()));
    EXPECT_TRUE(std::isnan(v->GetLow()));
    EXPECT_TRUE(std::isnan(v->GetAverage()));
    // Close and Open are copies of the last and first numbers, so a NaN elsewhere in the period
    // does not reach them.
    EXPECT_EQ(v->GetClose(), 6);
    EXPECT_TRUE(std::isnan(first) ? std::isnan(v->GetOpen()) : v->GetOpen() == first);
  }
}

TEST_F(HlaFixture, APeriodWithANaNDrawsNothingBroken) {
  // Periods of three give 5, 3, 8, then 6, 7, NaN, then 2, 9, 4, so the broken candle stands
  // between two whole ones.
  AddNumbers({5, 3, 8, 6, 7, NaN, 2, 9, 4});
  Use(Candles, hlfHighLowAverageOpenClose, cfpValueCount, 3);
  ASSERT_EQ(Candles->GetValues()->Count(), 3);
  TRecordingCanvas canvas(200, 100);
  ASSERT_NO_THROW(Candles->Draw(canvas, TRectF(0, 0, 200, 100)));
  int bodies = 0;
  for (const TRecordedOp& op : canvas.Ops()) {
    // A NaN in the middle candle must not reach the canvas as a coordinate, nor spoil the scale on
    // which its neighbours are drawn.
    for (const TPointF& p : op.Points) ASSERT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y)) << op.Op;
    if (op.Op == "FillRect" || op.Op == "FillPath") ++bodies;
  }
  EXPECT_GT(bodies, 0);  // the two whole periods still show
}

// ---- storing values

struct TAddCase {
  // Numbers and Stored use different orders. Numbers is X, High, Low, Average, Close, Open, as
  // AddValue takes them; Stored is X, Average, High, Low, Close, Open. So 7, 10, 4, 6, 8, 5 is
  // stored as 7, 6, 10, 4, 8, 5.
  const char* Name;
  bool Candles;
  std::vector<double> Numbers;
  TSummary Stored;
};

TEST_F(HlaFixture, AddValueStoresWhatItIsGiven) {
  // Numbers left out are filled in from the range: the average becomes (10 + 4) / 2 = 7, Close the
  // High and Open the Low.
  const TAddCase cases[] = {
      {"HighLow", false, {1, 10, 4}, {1, 7, 10, 4}},
      {"WithAverage", false, {2, 10, 4, 9}, {2, 9, 10, 4}},
      {"CloseIsNotARangeNumber", false, {3, 10, 4, 9, 5, 6}, {3, 9, 10, 4}},
      {"CandleFromHighLow", true, {4, 10, 4}, {4, 7, 10, 4, 10, 4}},
      {"CandleWithAverage", true, {5, 10, 4, 6}, {5, 6, 10, 4, 10, 4}},
      {"CandleWithClose", true, {6, 10, 4, 6, 8}, {6, 6, 10, 4, 8, 4}},
      {"CandleWithEverything", true, {7, 10, 4, 6, 8, 5}, {7, 6, 10, 4, 8, 5}},
      {"NumbersBeyondTheSixth", true, {8, 10, 4, 6, 8, 5, 99, 98}, {8, 6, 10, 4, 8, 5}},
      // As given: no Low <= Average <= High correction.
      {"Uncorrected", true, {9, 10, 20, 30, 40, 0}, {9, 30, 10, 20, 40, 0}},
  };
  for (const TAddCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TQVHighLowAverageChart* target = c.Candles ? Candles : Ranges;
    target->GetValues()->Clear();
    // The target is passed in directly, so the function needs no source or target of its own here.
    Function->AddValue(target, std::span<const double>(c.Numbers));
    ExpectSummaries(Summaries(target), {c.Stored}, c.Candles, 0);
  }
}

TEST_F(HlaFixture, AddValueWithTooFewNumbersIsRefused) {
  // One value is there beforehand, so the count of 1 below shows that a refused call neither adds
  // nor clears.
  Candles->GetValues()->Add(1, 2, 3, 1);
  Function->SetName("Weekly");
  const std::vector<std::vector<double>> inputs = {{}, {1}, {1, 2}};
  for (const std::vector<double>& numbers : inputs) {
    SCOPED_TRACE(numbers.size());
    try {
      Function->AddValue(Candles, std::span<const double>(numbers));
      ADD_FAILURE() << "no exception";
    } catch (const EQVChartException& E) {
      const std::string message = E.what();
      // The message must name the function and say how many numbers it got, so that the faulty
      // call can be found from the text alone.
      EXPECT_NE(message.find("Weekly"), std::string::npos) << message;
      EXPECT_NE(message.find("at least three numbers (X, High and Low), but " + std::to_string(numbers.size())),
                std::string::npos)
          << message;
    }
    EXPECT_EQ(Candles->GetValues()->Count(), 1);
  }
}

TEST_F(HlaFixture, AddValueToASeriesWithoutRangesIsRefused) {
  auto* line = new TQVLineChart(&Form);
  line->SetName("Prices");
  try {
    Function->AddValue(line, {1, 2, 3});
    ADD_FAILURE() << "no exception";
  } catch (const EQVChartException& E) {
    EXPECT_NE(std::string(E.what()).find("Prices is a TQVLineChart"), std::string::npos) << E.what();
  }
  EXPECT_EQ(line->GetValues()->Count(), 0);
  // Without a target the call does nothing, while a target of the wrong kind is an error.
  EXPECT_NO_THROW(Function->AddValue(nullptr, {1, 2, 3}));
}

TEST_F(HlaFixture, ATargetWithoutRangesStopsTheRun) {
  auto* line = new TQVLineChart(&Form);
  // This value is gone after the failed run, which shows that the target is emptied before the
  // first summary is stored.
  line->GetValues()->Add(1, 1);
  AddNumbers({1, 2, 3});
  Use(Candles, hlfHighLow, cfpAllValues);
  // The base class takes any series as its target, so the line can be set through this pointer.
  TQVFMXCustomChartFunction* base = Function;
  // The exception comes from the run that setting the target starts, not from the assignment. The
  // line therefore stays the target, and the function stays marked as modified.
  EXPECT_THROW(base->SetTargetChart(line), EQVChartException);
  EXPECT_EQ(base->GetTargetChart(), line);
  EXPECT_EQ(Function->GetTargetChart(), nullptr);  // not a high-low-average series
  EXPECT_EQ(line->GetValues()->Count(), 0);
  EXPECT_TRUE(Function->IsModified());
  // A custom computation may fill any series.
  Function->SetOnCustomFunction([this](TQVCustomChart*, TQVCustomChart* T, int32_t, int32_t High, TDateTime Stamp,
                                       int32_t, int32_t) { Function->AddValue(T, High, Stamp, -1); });
  // Changing the type starts a new run. All values form one period, so the handler adds one value,
  // and the completed run clears the mark.
  Function->SetFunctionType(hlfCustom);
  EXPECT_EQ(line->GetValues()->Count(), 1);
  EXPECT_FALSE(Function->IsModified());
}

TEST_F(HlaFixture, SourceAndTargetCannotBeOneSeries) {
  Function->SetTargetChart(Candles);
  EXPECT_THROW(Function->SetSourceChart(Candles), EQVChartException);
  EXPECT_EQ(Function->GetSourceChart(), nullptr);
  Function->SetSourceChart(Source);
  // The target is released so that the rule can be tested from the other side, with Ranges as the
  // source first. In both orders the refused setter leaves its own property null.
  Function->SetTargetChart(nullptr);
  Function->SetSourceChart(Ranges);
  EXPECT_THROW(Function->SetTargetChart(Ranges), EQVChartException);
  EXPECT_EQ(Function->GetTargetChart(), nullptr);
}

// ---- custom computations

TEST_F(HlaFixture, CustomAndUnknownTypesRunTheCustomFunction) {
  AddNumbers({1, 2, 3, 4});
  int calls = 0;
  Function->SetOnCustomFunction(
      [&](TQVCustomChart*, TQVCustomChart* T, int32_t Low, int32_t High, TDateTime Stamp, int32_t, int32_t) {
        // The handler stores the bounds themselves, which shows that Low and High are the first
        // and last source index, both included. The second period of two values gives 2 and 3,
        // with the average 2.5.
        ++calls;
        Function->AddValue(T, {Stamp, static_cast<double>(High), static_cast<double>(Low)});
      });
  Use(Ranges, hlfCustom, cfpValueCount, 2);
  EXPECT_EQ(calls, 2);
  ExpectSummaries(Summaries(Ranges), {{0.5, 0.5, 1, 0}, {2.5, 2.5, 3, 2}}, false);
  // A number outside the named types is treated like the custom type, so the same two periods run
  // again and bring the calls to 4.
  Function->SetFunctionType(static_cast<TQVHiLoAvgChartFunctionType>(9));
  EXPECT_EQ(calls, 4);
  // With no handler a run still empties the target, so old results do not stay behind.
  Function->SetOnCustomFunction(nullptr);
  Function->PerformFunction();
  EXPECT_EQ(Ranges->GetValues()->Count(), 0);
}

// ---- recomputation

TEST_F(HlaFixture, SourceChangesRecomputeTheTargetOnce) {
  // Counts the change events of the target. A recomputation must raise one, however many values it
  // replaces.
  int changes = 0;
  Candles->SetOnValueChange([&](TObject*, TQVChartValue*) { ++changes; });
  AddNumbers({5, 3, 8, 6, 7});
  Use(Candles, hlfHighLowAverageOpenClose, cfpValueCount, 2);
  const TQVHiLoAvgChartFunctionType t = hlfHighLowAverageOpenClose;
  ExpectSummaries(Summaries(Candles), {Reference(t, {5, 3}, 0.5), Reference(t, {8, 6}, 2.5), Reference(t, {7}, 4)},
                  true);

  // Setting up the function has already raised events, so the count starts afresh here.
  changes = 0;
  Source->GetValues()->GetItem(1)->SetValue(1, 1);
  EXPECT_EQ(changes, 1);
  ExpectSummaries(Summaries(Candles), {Reference(t, {5, 1}, 0.5), Reference(t, {8, 6}, 2.5), Reference(t, {7}, 4)},
                  true);
  // The new value joins 7 in the last period, which was one short, and moves its stamp from 4 to
  // 4.5.
  Source->GetValues()->Add(5, 20);
  EXPECT_EQ(changes, 2);
  ExpectSummaries(Summaries(Candles),
                  {Reference(t, {5, 1}, 0.5), Reference(t, {8, 6}, 2.5), Reference(t, {7, 20}, 4.5)}, true);
  // Periods are counted from the first value, so deleting it shifts all the bounds: 1, 8, 6, 7, 20
  // is now cut into 1, 8 and 6, 7 and 20.
  Source->GetValues()->Delete(0);
  EXPECT_EQ(changes, 3);
  ExpectSummaries(Summaries(Candles), {Reference(t, {1, 8}, 1.5), Reference(t, {6, 7}, 3.5), Reference(t, {20}, 5)},
                  true);

  // Disabled, a change only marks the function; running it catches up.
  Function->SetEnabled(false);
  Source->GetValues()->GetItem(0)->SetValue(1, 100);
  EXPECT_TRUE(Function->IsModified());
  EXPECT_EQ(Candles->GetValues()->GetItem(0)->GetValue(TQVCandleStickChartValue::OpenDim), 1);
  // An explicit run works while the function is disabled; being disabled stops just the automatic
  // one.
  Function->PerformFunction();
  EXPECT_FALSE(Function->IsModified());
  EXPECT_EQ(Candles->GetValues()->GetItem(0)->GetValue(TQVCandleStickChartValue::OpenDim), 100);

  // An emptied source leaves an empty target.
  Function->SetEnabled(true);
  Source->GetValues()->Clear();
  EXPECT_EQ(Candles->GetValues()->Count(), 0);
}

TEST_F(HlaFixture, ADeletedTargetIsLetGo) {
  AddNumbers({1, 2});
  Use(Candles, hlfHighLow, cfpAllValues);
  delete Candles;
  EXPECT_EQ(Function->GetTargetChart(), nullptr);
  // The source still has its function, so this append would reach the deleted series if the
  // function had kept its pointer.
  EXPECT_NO_THROW(AddNumbers({3}));
}

// ---- incremental appends: the same values and notifications as a rebuild

struct TIncrementalCase {
  TQVHiLoAvgChartFunctionType Type;
  TQVChartFunctionPeriod Period;
  double PeriodValue;
};

std::vector<TIncrementalCase> IncrementalCases() {
  std::vector<TIncrementalCase> cases;
  // The times are in days, so an interval of 0.75 is 18 hours. The kinds that cut by count, by X
  // and by calendar are all here, since an append may extend the last period or open a new one in
  // each.
  const std::pair<TQVChartFunctionPeriod, double> periods[] = {{cfpEachValue, 0.1},  {cfpValueCount, 3},
                                                               {cfpXInterval, 0.75}, {cfpDay, 0.1},
                                                               {cfpWeek, 0.1},       {cfpAllValues, 0.1}};
  for (int type = hlfHighLow; type <= hlfHighLowAverageOpenClose; ++type)
    for (auto [period, value] : periods)
      cases.push_back({static_cast<TQVHiLoAvgChartFunctionType>(type), period, value});
  return cases;
}

// Changes has to agree between the two functions. Added may differ, and shows how much work the
// appending one saves.
struct TTargetLog {
  int Changes = 0;
  int Added = 0;
};

// Two functions with equal settings read one source: one extends its target on an append, the
// other rebuilds it. The rebuilt target serves as the reference for the appended one.
struct Incremental : testing::TestWithParam<TIncrementalCase> {
  TComponent Form{nullptr};
  TQVLineChart* Source = new TQVLineChart(&Form);
  TQVCandleStickChart* Fast = new TQVCandleStickChart(&Form);
  TQVCandleStickChart* Full = new TQVCandleStickChart(&Form);
  // Source, targets and logs must be declared before the two functions, because Make uses them
  // while the members are being initialised. The handlers keep references to the logs.
  TTargetLog FastLog, FullLog;
  TQVFMXHighLowAverageChartFunction* Appending = Make(Fast, true, FastLog);
  TQVFMXHighLowAverageChartFunction* Rebuilding = Make(Full, false, FullLog);

  TQVFMXHighLowAverageChartFunction* Make(TQVCandleStickChart* Target, bool Append, TTargetLog& Log) {
    auto* f = new TQVFMXHighLowAverageChartFunction(&Form);
    f->SetFunctionType(GetParam().Type);
    f->SetPeriod(GetParam().Period);
    f->SetPeriodValue(GetParam().PeriodValue);
    f->SetIncrementalAppend(Append);
    f->SetSourceChart(Source);
    f->SetTargetChart(Target);
    // Attached after the target is set, so the run made by the setup itself is not counted.
    Target->SetOnValueChange([&Log](TObject*, TQVChartValue*) { ++Log.Changes; });
    Target->GetValues()->SetOnNotify([&Log](TQVChartValue*, TCollectionNotification Action) {
      if (Action == cnAdded) ++Log.Added;
    });
    return f;
  }
  void ExpectSameTargets(const std::string& When) {
    ASSERT_EQ(Fast->GetValues()->Count(), Full->GetValues()->Count()) << When;
    for (int32_t i = 0; i < Full->GetValues()->Count(); ++i)
      for (int32_t d = 0; d < 6; ++d) {
        // Compared without a tolerance: extending a period must give the very same bits of
        // arithmetic as computing it anew, NaN included.
        double a = Fast->GetValues()->GetItem(i)->GetValue(d), b = Full->GetValues()->GetItem(i)->GetValue(d);
        EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << When << ": value " << i << " dimension " << d;
      }
    EXPECT_EQ(FastLog.Changes, FullLog.Changes) << When;
    EXPECT_FALSE(Appending->IsModified()) << When;
  }
};

// Hourly prices with gaps of a day and a half after every seventh value and of five days after the twentieth.
double TimeOf(int I) { return 45000 + I / 24.0 + (I / 7) * 1.5 + (I > 20 ? 5 : 0); }
// Makes neighbouring prices jump, so that the extremes, the first and the last number of a period
// tend to differ. The first three are 100, 113.5 and 104, and all lie between 99 and 122.
double PriceOf(int I) { return 100 + ((I * 37) % 23) - 0.5 * (I % 3); }

TEST_P(Incremental, AppendsEqualARebuild) {
  for (int i = 0; i < 40; ++i) {
    Source->GetValues()->Add(TimeOf(i), PriceOf(i));
    ExpectSameTargets("after append " + std::to_string(i));
  }
  // With all values in one period, an append changes the one value there is, so both functions
  // replace it and nothing is saved. With a period per value, rebuilding after 40 appends adds 1 +
  // 2 + ... + 40 = 820 values.
  if (GetParam().Period != cfpAllValues) {
    EXPECT_LT(FastLog.Added, FullLog.Added);
  }
  // Changes other than appends rebuild.
  Source->GetValues()->GetItem(3)->SetValue(1, 500);
  ExpectSameTargets("changed value");
  // Lies between the third and fourth times, which are an hour, about 0.042 days, apart. It
  // therefore belongs inside the first periods and not at the end.
  Source->GetValues()->Add(TimeOf(2) + 0.01, 7);
  ExpectSameTargets("inserted value");
  Source->GetValues()->Add(TimeOf(45), NaN);
  ExpectSameTargets("appended NaN");
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, Incremental, testing::ValuesIn(IncrementalCases()),
                         [](const testing::TestParamInfo<TIncrementalCase>& I) {
                           return EnumName(I.param.Type) + "_" + EnumName(I.param.Period);
                         });

TEST_F(HlaFixture, CustomComputationsAlwaysRebuild) {
  int calls = 0;
  Function->SetOnCustomFunction(
      [&](TQVCustomChart*, TQVCustomChart* T, int32_t Low, int32_t High, TDateTime Stamp, int32_t, int32_t) {
        ++calls;
        Function->AddValue(T, {Stamp, static_cast<double>(High), static_cast<double>(Low)});
      });
  Function->SetIncrementalAppend(true);
  // The source is still empty here, so the handler first runs on the first append.
  Use(Ranges, hlfCustom, cfpValueCount, 2);
  for (int i = 0; i < 6; ++i) Source->GetValues()->Add(i, i);
  // Every append ran every period: 1 + 1 + 2 + 2 + 3 + 3.
  EXPECT_EQ(calls, 12);
}

// ---- form files

TEST(HighLowAverageFunctionForm, ANewFunctionHasTheAverageTypeAndStoresIt) {
  TComponent form(nullptr);
  auto* function = new TQVFMXHighLowAverageChartFunction(&form);
  // FindComponent looks the function up by this name after the form is read back.
  function->SetName("F");
  EXPECT_EQ(function->GetFunctionType(), hlfHighLowAverage);
  const std::string written = WriteForm(form);
  EXPECT_NE(written.find("\"FunctionType\": \"hlfHighLowAverage\""), std::string::npos) << written;
  // The declared default is stored too, so that it is read back as written.
  function->SetFunctionType(hlfHighLowAverageOpenClose);
  std::unique_ptr<TForm> again = ReadForm(WriteForm(form));
  EXPECT_EQ(As<TQVFMXHighLowAverageChartFunction>(again->FindComponent("F"))->GetFunctionType(),
            hlfHighLowAverageOpenClose);
}

TEST(HighLowAverageFunctionForm, RoundTripKeepsSettingsReferencesAndResults) {
  // The function comes first: references are resolved once every component exists.
  const std::string json = R"({
  "qvchart": 1,
  "components": [
    { "class": "TQVFMXHighLowAverageChartFunction", "name": "Weekly",
      "properties": { "FunctionType": "hlfHighLowMedian", "Period": "cfpWeek", "PeriodValue": 0.1,
                      "SourceChart": "Prices", "TargetChart": "Weeks", "IncrementalAppend": true } },
    { "class": "TQVLineChart", "name": "Prices",
      "properties": { "Values": { "items": [
        { "X": 45352.4, "Y": 10 }, { "X": 45353.4, "Y": 14 }, { "X": 45355.4, "Y": 9 },
        { "X": 45356.4, "Y": 13 }, { "X": 45357.4, "Y": 11 } ] } } },
    { "class": "TQVCandleStickChart", "name": "Weeks" }
  ]
})";
  std::unique_ptr<TForm> form = ReadForm(json);
  auto* function = As<TQVFMXHighLowAverageChartFunction>(form->FindComponent("Weekly"));
  auto* weeks = As<TQVCandleStickChart>(form->FindComponent("Weeks"));
  // Settings, references and results are checked apart, so a failure shows which of them the
  // reader got wrong.
  EXPECT_EQ(function->GetFunctionType(), hlfHighLowMedian);
  EXPECT_EQ(function->GetPeriod(), cfpWeek);
  EXPECT_TRUE(function->GetIncrementalAppend());
  EXPECT_EQ(function->GetSourceChart(), form->FindComponent("Prices"));
  EXPECT_EQ(function->GetTargetChart(), weeks);
  // 1 and 2 March 2024 (Friday, Saturday) and 4 to 6 March (Monday to Wednesday).
  const double lastMonday = EncodeDate(2024, 2, 26), monday = EncodeDate(2024, 3, 4);
  // The medians are 12 for the first week and 13 for the second, the middle one of 9, 13, 11 as
  // collected.
  ExpectSummaries(
      Summaries(weeks),
      {Reference(hlfHighLowMedian, {10, 14}, lastMonday + 3.5), Reference(hlfHighLowMedian, {9, 13, 11}, monday + 3.5)},
      true);

  // The second form is written from live objects, not from the text above. Its references must
  // lead to its own components, not to those of the first form.
  std::unique_ptr<TForm> again = ReadForm(WriteForm(*form));
  auto* function2 = As<TQVFMXHighLowAverageChartFunction>(again->FindComponent("Weekly"));
  EXPECT_EQ(WriteProperties(*function2), WriteProperties(*function));
  EXPECT_EQ(function2->GetSourceChart(), again->FindComponent("Prices"));
  EXPECT_EQ(function2->GetTargetChart(), again->FindComponent("Weeks"));
  ExpectSummaries(Summaries(function2->GetTargetChart()), Summaries(weeks), true, 0);
}

TEST(HighLowAverageFunctionForm, FormsReadTheTypeAndRefuseOtherTargets) {
  const std::string omitted = R"({ "qvchart": 1, "components": [
    { "class": "TQVFMXHighLowAverageChartFunction", "name": "F" } ] })";
  // With no properties in the text, the type is the one a new function starts with.
  std::unique_ptr<TForm> form = ReadForm(omitted);
  EXPECT_EQ(As<TQVFMXHighLowAverageChartFunction>(form->FindComponent("F"))->GetFunctionType(), hlfHighLowAverage);

  const std::string lineTarget = R"({ "qvchart": 1, "components": [
    { "class": "TQVLineChart", "name": "Line" },
    { "class": "TQVFMXHighLowAverageChartFunction", "name": "F", "properties": { "TargetChart": "Line" } } ] })";
  // The base class setter would accept a line, but reading a form must refuse it and name the
  // property at fault.
  try {
    ReadForm(lineTarget);
    ADD_FAILURE() << "no exception";
  } catch (const EReadError& E) {
    EXPECT_NE(std::string(E.what()).find("TargetChart"), std::string::npos) << E.what();
  }
  const std::string unknownType = R"({ "qvchart": 1, "components": [
    { "class": "TQVFMXHighLowAverageChartFunction", "name": "F", "properties": { "FunctionType": "cftSum" } } ] })";
  EXPECT_THROW(ReadForm(unknownType), EReadError);
}

TEST(HighLowAverageFunctionDesign, TheTargetShowsPreviewValuesAtDesignTime) {
  TComponent form(nullptr);
  // Design mode is set before the components are created, as the source is expected to hold
  // preview values without any being added.
  form.SetDesigning(true);
  auto* source = new TQVLineChart(&form);
  auto* target = new TQVCandleStickChart(&form);
  auto* function = new TQVFMXHighLowAverageChartFunction(&form);
  function->SetPeriod(cfpValueCount);
  function->SetPeriodValue(2);
  function->SetSourceChart(source);
  function->SetTargetChart(target);
  ASSERT_GT(source->GetValues()->Count(), 0);
  EXPECT_TRUE(target->GetPreview());
  // Rounds up, because an odd last value forms a period of its own: 5 source values give 3.
  EXPECT_EQ(target->GetValues()->Count(), (source->GetValues()->Count() + 1) / 2);
}

// ---- real data: weekly and monthly candles of daily closes

struct TDailyClose {
  std::string Date;  // YYYY-MM-DD
  double Close;
};

// Takes the date from the first column and the close from the fifth. Cells are split at plain
// commas, so quoted cells are not supported, and lines with fewer than five cells are skipped. A
// file that cannot be opened gives an empty list.
std::vector<TDailyClose> ReadCloses(const std::string& Path) {
  std::ifstream in(Path);
  std::vector<TDailyClose> out;
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream fields(line);
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
    if (cells.size() >= 5) out.push_back({cells[0], std::stod(cells[4])});
  }
  return out;
}

// Days since 30 December 1899 of a civil date (the proleptic Gregorian calendar).
int DayNumber(int Y, int M, int D) {
  // January and February count as the last months of the year before, which puts the leap day at
  // the end of the year.
  Y -= M <= 2;
  // Division rounds toward zero, so negative years are shifted first to land in the right block of
  // 400.
  const int era = (Y >= 0 ? Y : Y - 399) / 400;
  const int yoe = Y - era * 400;
  // Days since 1 March. The factor 153 / 5 spreads the months of 30 and 31 days: March starts at
  // 0, April at (153 + 2) / 5 = 31.
  const int doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  // For 1 March 2024 the year within the block is 24, which gives 24 * 365 + 6 = 8766. With five
  // whole blocks of 146097 days the result below is 45352.
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + 25569;  // 25569: 1 January 1970
}

int DaysOfMonth(int Y, int M) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0;
  return M == 2 && leap ? 29 : days[M - 1];
}

// The expected candles are grouped from the date text with separate calendar arithmetic, so an
// error in the date functions of the library cannot cancel itself out.
TEST(HighLowAverageFunctionRealData, WeeklyAndMonthlyCandlesOfDailyCloses) {
  const std::string path = std::string(QV_SOURCE_DIR) + "/examples/forms/data/goog_daily_ohlc.csv";
  const std::vector<TDailyClose> days = ReadCloses(path);
  // Also stops the test when the file could not be opened, as the list is then empty.
  ASSERT_EQ(days.size(), 1047u);

  TComponent form(nullptr);
  auto* closes = new TQVLineChart(&form);
  auto* candles = new TQVCandleStickChart(&form);
  auto* function = new TQVFMXHighLowAverageChartFunction(&form);
  ASSERT_EQ(LoadCsvValues(*closes, path, {"Date", "Close"}), 1047);
  function->SetFunctionType(hlfHighLowAverageOpenClose);
  function->SetSourceChart(closes);
  function->SetTargetChart(candles);

  // Groups by the date text: the month "YYYY-MM", or the week from Monday (day 2 of the day count was a
  // Monday), each stamped in its middle.
  struct TCase {
    TQVChartFunctionPeriod Period;
    // Zero means that the number of periods is not checked against a fixed count.
    size_t Count;
  };
  for (TCase c : {TCase{cfpWeek, 0}, TCase{cfpMonth, 51}}) {
    SCOPED_TRACE(EnumName(c.Period));
    // The map sorts by key, so the groups come out in order of time. Within a group the closes
    // keep the order of the file, which decides Open and Close.
    std::map<int, std::pair<TGroup, double>> groups;
    for (const TDailyClose& d : days) {
      const int y = std::stoi(d.Date.substr(0, 4)), m = std::stoi(d.Date.substr(5, 2)),
                day = std::stoi(d.Date.substr(8, 2));
      const int n = DayNumber(y, m, day);
      int key;
      double stamp;
      if (c.Period == cfpMonth) {
        // Rises by one from month to month, also across a new year: December 2023 is 24288 and
        // January 2024 is 24289.
        key = y * 12 + m;
        stamp = DayNumber(y, m, 1) + DaysOfMonth(y, m) / 2.0;
      } else {
        // For 1 March 2024, day 45352, the key is 45350 / 7 = 6478. The week then starts on day 2
        // + 6478 * 7 = 45348, Monday 26 February, and its stamp is 45351.5.
        key = (n - 2) / 7;
        stamp = 2 + key * 7 + 3.5;
      }
      groups[key].first.push_back(d.Close);
      groups[key].second = stamp;
    }
    std::vector<TSummary> expected;
    for (const auto& [key, group] : groups)
      expected.push_back(Reference(hlfHighLowAverageOpenClose, group.first, group.second));
    if (c.Count > 0) {
      EXPECT_EQ(expected.size(), c.Count);
    }
    // Setting the period recomputes the candles, so the second case replaces the weekly ones with
    // monthly ones.
    function->SetPeriod(c.Period);
    ExpectSummaries(Summaries(candles), expected, true, 1E-9);
  }
}

}  // namespace
