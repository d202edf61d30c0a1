// The computations, listening to the source, errors, references, design time and form files.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "FunctionTestSupport.h"
#include "qv/ui/FormFile.h"

using namespace qv;
using namespace qvtest;

namespace {

using TGroup = std::vector<double>;
using TReference = std::function<std::vector<double>(const TGroup&)>;

// ---- references computed here from the numbers themselves

double RefSum(const TGroup& G) { return std::accumulate(G.begin(), G.end(), 0.0); }
// The group must not be empty, or this would be 0 / 0.
double RefMean(const TGroup& G) { return RefSum(G) / G.size(); }
// For 4 1 3 2 the mean is 2.5 and the squares are 2.25, 2.25, 0.25 and 0.25, so the result is 5.
double RefSquaredDeviations(const TGroup& G) {
  double m = RefMean(G), s = 0;
  for (double x : G) s += (x - m) * (x - m);
  return s;
}
// Divides by one less than the count, 5 / 3 for 4 1 3 2. A single value would mean 0 / 0 and is
// defined as 0.
double RefSampleVariance(const TGroup& G) { return G.size() < 2 ? 0 : RefSquaredDeviations(G) / (G.size() - 1); }
double RefSumOfSquares(const TGroup& G) {
  double s = 0;
  for (double x : G) s += x * x;
  return s;
}
// Middle positions in collection order, not sorted.
double RefMedian(const TGroup& G) {
  size_t n = G.size();
  // For 4 1 3 2 the middle positions hold 1 and 3, which gives 2; sorting first would give 2.5.
  return n % 2 ? G[n / 2] : (G[n / 2 - 1] + G[n / 2]) / 2;
}
// Starts at 0 because gcd(0, x) is x. nearbyint rounds halves to the even number by default, so 12
// 18 30.6 5.5 becomes 12 18 31 6 with the result 1. std::gcd is never negative, so this reference
// suits only groups without negative numbers.
double RefGcd(const TGroup& G) {
  long long g = 0;
  for (double x : G) g = std::gcd(g, static_cast<long long>(std::nearbyint(x)));
  return static_cast<double>(g);
}

// References return a list because Copy gives as many results as it has values; the others wrap
// their single result here.
std::vector<double> One(double V) { return {V}; }

struct ComputationCase {
  const char* Name;
  TQVChartFunctionType Type;
  TReference Reference;
};

// GoogleTest finds this function by the argument's type and prints the case by its name in failure
// messages.
void PrintTo(const ComputationCase& C, std::ostream* Out) { *Out << C.Name; }

// The Popn entries divide by the count, StdDev and Variance by the count less one, and
// TotalVariance does not divide at all. A new entry here is run by every Computations test.
std::vector<ComputationCase> ComputationCases() {
  return {
      {"Copy", cftCopy, [](const TGroup& G) { return G; }},
      {"Sum", cftSum, [](const TGroup& G) { return One(RefSum(G)); }},
      {"Median", cftMedian, [](const TGroup& G) { return One(RefMedian(G)); }},
      {"Average", cftAverage, [](const TGroup& G) { return One(RefMean(G)); }},
      {"Minimum", cftMinimum, [](const TGroup& G) { return One(*std::min_element(G.begin(), G.end())); }},
      {"Maximum", cftMaximum, [](const TGroup& G) { return One(*std::max_element(G.begin(), G.end())); }},
      {"StdDev", cftStdDev, [](const TGroup& G) { return One(std::sqrt(RefSampleVariance(G))); }},
      {"PopnStdDev", cftPopnStdDev, [](const TGroup& G) { return One(std::sqrt(RefSquaredDeviations(G) / G.size())); }},
      {"Variance", cftVariance, [](const TGroup& G) { return One(RefSampleVariance(G)); }},
      {"PopnVariance", cftPopnVariance, [](const TGroup& G) { return One(RefSquaredDeviations(G) / G.size()); }},
      {"TotalVariance", cftTotalVariance, [](const TGroup& G) { return One(RefSquaredDeviations(G)); }},
      {"SumOfSquares", cftSumOfSquares, [](const TGroup& G) { return One(RefSumOfSquares(G)); }},
      {"Norm", cftNorm, [](const TGroup& G) { return One(std::sqrt(RefSumOfSquares(G))); }},
      {"GCD", cftGCD, [](const TGroup& G) { return One(RefGcd(G)); }},
  };
}

// Three days of prices: four values on 1 March, one on 2 March, four on 4 March (3 March has none).
const std::vector<std::vector<double>> DayGroups = {{4, 1, 3, 2}, {7}, {12, 18, 30.6, 5.5}};

// Each test runs once per entry of ComputationCases. The same reference serves all of them; only
// the way the values are split into groups differs.
struct Computations : FunctionFixture, testing::WithParamInterface<ComputationCase> {
  // The source values of Groups, one group per day from 1 March 2024, at 9:00, 10:00, ...
  void FillDays(const std::vector<std::vector<double>>& Groups) {
    // The day is looked up by group number, so the third group falls on 4 March and at most three
    // groups fit.
    const int days[] = {1, 2, 4};
    for (size_t g = 0; g < Groups.size(); ++g)
      for (size_t i = 0; i < Groups[g].size(); ++i)
        Source->GetValues()->Add(EncodeDateTime(2024, 3, days[g], 9 + static_cast<int>(i), 0, 0, 0), Groups[g][i]);
  }
  // Joins the results in group order. For DayGroups that is nine numbers with Copy and three with
  // the other types.
  std::vector<double> Expected(const std::vector<std::vector<double>>& Groups) const {
    std::vector<double> out;
    for (const TGroup& g : Groups) {
      std::vector<double> r = GetParam().Reference(g);
      out.insert(out.end(), r.begin(), r.end());
    }
    return out;
  }
  // The target is set last, when type, period and source are known. Setting it starts the
  // computation, so the tests read the results without calling PerformFunction.
  void Use(TQVChartFunctionPeriod Period, double PeriodValue) {
    Function->SetFunctionType(GetParam().Type);
    Function->SetPeriod(Period);
    Function->SetPeriodValue(PeriodValue);
    Function->SetSourceChart(Source);
    Function->SetTargetChart(Target);
  }
};

// The sizes are asserted first because the loop indexes both lists by the length of Actual.
void ExpectNear(const std::vector<double>& Actual, const std::vector<double>& Expected) {
  ASSERT_EQ(Actual.size(), Expected.size());
  for (size_t i = 0; i < Actual.size(); ++i) EXPECT_NEAR(Actual[i], Expected[i], 1E-9) << "value " << i;
}

// Three groups must give exactly the results of three groups: the empty 3 March adds no value of
// its own.
TEST_P(Computations, PerCalendarDay) {
  FillDays(DayGroups);
  Use(cfpDay, 0.1);
  ExpectNear(Ys(Target), Expected(DayGroups));
}

TEST_P(Computations, PerFixedCountOfValues) {
  FillDays(DayGroups);
  // The same nine numbers in blocks of four: 4 1 3 2 | 7 12 18 30.6 | 5.5.
  Use(cfpValueCount, 4);
  // The blocks ignore the change of day, and the incomplete last block is still computed, by its
  // own size of one.
  ExpectNear(Ys(Target), Expected({{4, 1, 3, 2}, {7, 12, 18, 30.6}, {5.5}}));
}

// Five values in blocks of three give 6 9 15 and 2 8; Average, for example, becomes 10 and 5.
TEST_P(Computations, OverAOneDimensionalSource) {
  for (double v : {6.0, 9.0, 15.0, 2.0, 8.0}) Plain->GetValues()->Add(v);
  Function->SetFunctionType(GetParam().Type);
  Function->SetPeriod(cfpValueCount);
  Function->SetPeriodValue(3);
  Function->SetSourceChart(Plain);
  Function->SetTargetChart(Target);
  ExpectNear(Ys(Target), Expected({{6, 9, 15}, {2, 8}}));
}

// The entry's name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Catalogue, Computations, testing::ValuesIn(ComputationCases()),
                         [](const testing::TestParamInfo<ComputationCase>& I) { return std::string(I.param.Name); });

// ---- the catalogue's own examples

struct Catalogue : FunctionFixture {
  // Computes one result over all values of Plain and can be called repeatedly in a test, since the
  // source is cleared first. PerformFunction is called explicitly, so the result does not depend
  // on whether a setter changed anything. With an empty target the count check fails and NaN is
  // returned, which avoids reading a missing item.
  double Single(TQVChartFunctionType Type, std::initializer_list<double> Values) {
    Plain->GetValues()->Clear();
    for (double v : Values) Plain->GetValues()->Add(v);
    Function->SetPeriod(cfpAllValues);
    Function->SetSourceChart(Plain);
    Function->SetTargetChart(Target);
    Function->SetFunctionType(Type);
    Function->PerformFunction();
    EXPECT_EQ(Target->GetValues()->Count(), 1);
    return Target->GetValues()->Count() > 0 ? Target->GetValues()->GetItem(0)->GetValue(1) : NaN;
  }
};

// The squared deviations from the mean 2.5 add up to 5, hence 5, 5 / 4 and 5 / 3 for the three
// variances. The median 2 confirms the collection order.
TEST_F(Catalogue, FourOneThreeTwo) {
  struct {
    TQVChartFunctionType Type;
    double Expected;
  } cases[] = {{cftSum, 10},
               {cftAverage, 2.5},
               {cftMedian, 2},
               {cftMinimum, 1},
               {cftMaximum, 4},
               {cftSumOfSquares, 30},
               {cftNorm, std::sqrt(30.0)},
               {cftTotalVariance, 5},
               {cftPopnVariance, 1.25},
               {cftVariance, 5.0 / 3}};
  for (auto c : cases) EXPECT_DOUBLE_EQ(Single(c.Type, {4, 1, 3, 2}), c.Expected) << EnumName(c.Type);
}

TEST_F(Catalogue, SumsAreExactHoweverTheTermsCancel) {
  // Adding from left to right in doubles would lose the 1 in 1E100 and end at -1E50. The exact sum
  // is 1, and its mean over five values is 0.2.
  EXPECT_EQ(Single(cftSum, {1E100, 1, 1E50, -1E100, -1E50}), 1);
  EXPECT_EQ(Single(cftAverage, {1E100, 1, 1E50, -1E100, -1E50}), 0.2);
  // Each value lies 5E197 from the mean, and the square of that is beyond the range of a double.
  // The result itself fits: for two values the sample deviation is their distance times the root
  // of one half.
  EXPECT_DOUBLE_EQ(Single(cftStdDev, {7E199, 7.1E199}), (7.1E199 - 7E199) * std::sqrt(0.5));
}

TEST_F(Catalogue, GreatestCommonDivisorRoundsHalfToEven) {
  EXPECT_EQ(Single(cftGCD, {12.4, 18, 30.6}), 1);
  EXPECT_EQ(Single(cftGCD, {12, 18, 30}), 6);
  EXPECT_EQ(Single(cftGCD, {2.5, 5}), 1);
  EXPECT_EQ(Single(cftGCD, {7.6}), 8);
  EXPECT_EQ(Single(cftGCD, {0, 0}), 0);
  // Folded from the right with the truncating remainder: gcd(-4, gcd(6, 8)) = gcd(-4, 2) = 2, while
  // gcd(4, -6) = gcd(-6, 4) = gcd(4, -2) = gcd(-2, 0) = -2.
  EXPECT_EQ(Single(cftGCD, {-4, 6, 8}), 2);
  // The order and signs of the values decide the sign of the result, unlike std::gcd in RefGcd,
  // which would give 2 here.
  EXPECT_EQ(Single(cftGCD, {4, -6}), -2);
  // Neither infinity nor 1E300 fits an integer type, so the result has to be NaN instead of a
  // converted number.
  EXPECT_TRUE(std::isnan(Single(cftGCD, {4, Infinity})));
  EXPECT_TRUE(std::isnan(Single(cftGCD, {4, 1E300})));
}

// The sample forms would divide by a count of zero here; they must give 0 like the population
// forms.
TEST_F(Catalogue, DeviationsOfASingleValueAreZero) {
  for (TQVChartFunctionType type : {cftStdDev, cftVariance, cftPopnStdDev, cftPopnVariance, cftTotalVariance})
    EXPECT_EQ(Single(type, {42}), 0) << EnumName(type);
}

// Comparisons with NaN are false, so the outcome depends on how each comparison is written. Pinned
// here is a NaN that follows a number: it becomes the minimum but leaves the maximum at 3.
TEST_F(Catalogue, MinimumTakesANaNMaximumDoesNot) {
  EXPECT_TRUE(std::isnan(Single(cftMinimum, {3, NaN})));
  EXPECT_EQ(Single(cftMaximum, {3, NaN}), 3);
}

TEST_F(FunctionFixture, CopyGivesEveryValueThePeriodStamp) {
  AddPlain({1, 2, 3, 4, 5});
  Function->SetFunctionType(cftCopy);
  Function->SetPeriod(cfpValueCount);
  Function->SetPeriodValue(2);
  Function->SetSourceChart(Plain);
  Function->SetTargetChart(Target);
  EXPECT_EQ(Ys(Target), (std::vector<double>{1, 2, 3, 4, 5}));
  // A one-dimensional source has no X, so the index serves as time. The blocks cover 0 to 1, 2 to
  // 3 and 4 alone, with the middles 0.5, 2.5 and 4, and both values of a block share its stamp.
  EXPECT_EQ(Xs(Target), (std::vector<double>{0.5, 0.5, 2.5, 2.5, 4}));
}

// Dimension 0 is X, so the minimum is taken from 5, 2 and 9; the Y values would have given 50.
TEST_F(FunctionFixture, SourceDimReadsXValues) {
  AddXY({{5, 100}, {2, 300}, {9, 50}});
  Function->SetFunctionType(cftMinimum);
  Function->SetPeriod(cfpAllValues);
  Function->SetSourceDim(0);
  Function->SetSourceChart(Source);
  Function->SetTargetChart(Target);
  EXPECT_EQ(Ys(Target), (std::vector<double>{2}));
}

TEST_F(FunctionFixture, TargetDimAndDimensionLimits) {
  AddXY({{1, 10}, {2, 20}});
  // Values below -1 are raised to -1.
  Function->SetSourceDim(-7);
  EXPECT_EQ(Function->GetSourceDim(), -1);
  // While no source is set the 5 has nothing to be checked against. It is lowered when the chart
  // with dimensions 0 and 1 arrives, and the target dimension 9 below likewise drops to 0.
  Function->SetSourceDim(5);
  Function->SetSourceChart(Source);
  EXPECT_EQ(Function->GetSourceDim(), 1);  // lowered to the source's last dimension
  Function->SetTargetDim(9);
  Function->SetTargetChart(Plain);
  EXPECT_EQ(Function->GetTargetDim(), 0);
  // Both charts are already connected, so changing the type and the period also recomputes the
  // target: 10 + 20 = 30.
  Function->SetFunctionType(cftSum);
  Function->SetPeriod(cfpAllValues);
  // A one-dimensional target has no time dimension: only the sum is written.
  ASSERT_EQ(Plain->GetValues()->Count(), 1);
  EXPECT_EQ(Plain->GetValues()->GetItem(0)->GetValue(0), 30);
}

TEST_F(FunctionFixture, MedianOfDateTimesStandsAtTheMiddleValues) {
  AddXY({{10, 4}, {20, 1}, {30, 3}, {40, 2}});
  Source->GetValues()->SetDateTimeAxes({xyX});
  Function->SetFunctionType(cftMedian);
  Function->SetPeriod(cfpAllValues);
  Function->SetSourceChart(Source);
  Function->SetTargetChart(Target);
  EXPECT_EQ(Ys(Target), (std::vector<double>{2}));
  // The middle positions hold Y 1 and 3 at X 20 and 30, so the median 2 stands at 25.
  EXPECT_EQ(Xs(Target), (std::vector<double>{25}));
}

// With dimension -1 the value goes to Y and the stamp to X. With dimension 0 both go to X, where
// 45001.5 replaces the 8. A null target is ignored, so the count stays at two.
TEST_F(FunctionFixture, AddValueWritesValueAndTimeStamp) {
  Function->AddValue(Target, 7, 45000.5, -1);
  Function->AddValue(Target, 8, 45001.5, 0);  // the stamp is written after the value, into the same dimension
  Function->AddValue(nullptr, 1, 2, -1);
  ASSERT_EQ(Target->GetValues()->Count(), 2);
  EXPECT_EQ(Xs(Target), (std::vector<double>{45000.5, 45001.5}));
  EXPECT_EQ(Ys(Target)[0], 7);
}

// ---- listening to the source

struct Listening : FunctionFixture {
  int TargetChanges = 0, Executing = 0, Executed = 0;
  // Four values in blocks of two give the starting results 1 + 2 = 3 and 3 + 4 = 7.
  void SetUp() override {
    AddXY({{0, 1}, {1, 2}, {2, 3}, {3, 4}});
    Function->SetFunctionType(cftSum);
    Function->SetPeriod(cfpValueCount);
    Function->SetPeriodValue(2);
    Function->SetSourceChart(Source);
    Function->SetTargetChart(Target);
    // The handlers are attached after the first computation, so the counters start at zero in each
    // test.
    Target->SetOnValueChange([this](TObject*, TQVChartValue*) { ++TargetChanges; });
    Function->SetOnExecutingFunction([this](TObject*) { ++Executing; });
    Function->SetOnExecutedFunction([this](TObject*) { ++Executed; });
  }
};

TEST_F(Listening, EveryChangeRebuildsOnceWithOneTargetNotification) {
  EXPECT_EQ(Ys(Target), (std::vector<double>{3, 7}));
  EXPECT_FALSE(Function->IsModified());
  // The fifth value opens a third block with the sum 10.
  Source->GetValues()->Add(4, 10);
  EXPECT_EQ(Ys(Target), (std::vector<double>{3, 7, 10}));
  // The first block is now 5 + 2 = 7.
  Source->GetValues()->GetItem(0)->SetValue(1, 5);
  EXPECT_EQ(Ys(Target), (std::vector<double>{7, 7, 10}));
  // Deleting moves the later values forward across the block borders: 5 3 | 4 10 gives 8 and 14.
  Source->GetValues()->Delete(1);
  EXPECT_EQ(Ys(Target), (std::vector<double>{8, 14}));
  // A rebuild writes several target values, yet the target reports it as a single change; three
  // source changes therefore give three notifications.
  EXPECT_EQ(TargetChanges, 3);
  EXPECT_EQ(Executing, 3);
  EXPECT_EQ(Executed, 3);
}

TEST_F(Listening, DisabledOnlyMarksModified) {
  Function->SetEnabled(false);
  Source->GetValues()->Add(4, 10);
  EXPECT_TRUE(Function->IsModified());
  EXPECT_EQ(Ys(Target), (std::vector<double>{3, 7}));
  // An explicit call computes even while the function is disabled, and it clears the modified
  // mark.
  Function->PerformFunction();
  EXPECT_FALSE(Function->IsModified());
  EXPECT_EQ(Ys(Target), (std::vector<double>{3, 7, 10}));
}

// Old results must not outlive their source, but clearing them does not count as a run, so
// OnExecutingFunction stays silent.
TEST_F(Listening, AnEmptySourceClearsTheTargetWithoutEvents) {
  Source->GetValues()->Clear();
  EXPECT_EQ(Target->GetValues()->Count(), 0);
  EXPECT_EQ(Executing, 0);
}

// Changing the type discards the sums 3 and 7 even though nothing replaces them.
TEST_F(Listening, CustomWithoutHandlerLeavesTheTargetEmpty) {
  Function->SetFunctionType(cftCustom);
  EXPECT_EQ(Target->GetValues()->Count(), 0);
  Function->SetFunctionType(static_cast<TQVChartFunctionType>(20));
  EXPECT_EQ(Target->GetValues()->Count(), 0);
}

// Inside the bracket the target keeps its old results. At the end both additions are seen
// together, so the third block is 10 + 20 = 30 at once.
TEST_F(Listening, BatchedListenerNotificationsRebuildAtTheEnd) {
  Source->GetListeners()->BeginUpdate();
  Source->GetValues()->Add(4, 10);
  Source->GetValues()->Add(5, 20);
  EXPECT_EQ(Ys(Target), (std::vector<double>{3, 7}));
  Source->GetListeners()->EndUpdate();
  EXPECT_EQ(Ys(Target), (std::vector<double>{3, 7, 30}));
}

TEST_F(Listening, AnErrorInAComputationClosesTheTargetBracket) {
  Function->SetFunctionType(cftCustom);
  Function->SetOnCustomFunction([](TQVCustomChart*, TQVCustomChart*, int32_t, int32_t, TDateTime, int32_t, int32_t) {
    throw EQVChartException("boom");
  });
  EXPECT_THROW(Function->PerformFunction(), EQVChartException);
  // The run did not finish, so the target still counts as out of date.
  EXPECT_TRUE(Function->IsModified());
  // Earlier runs have raised the counter, so it restarts here. If the failed run had left the
  // target's update bracket open, the following Add would not be reported.
  TargetChanges = 0;
  Target->GetValues()->Add(9, 9);
  EXPECT_EQ(TargetChanges, 1);
}

// ---- errors

TEST_F(FunctionFixture, SourceAndTargetCannotBeOneSeries) {
  // The names are set so that the message can be checked for the function and the chart it is
  // about.
  Source->SetName("Prices");
  Function->SetName("Sums");
  Function->SetSourceChart(Source);
  try {
    Function->SetTargetChart(Source);
    FAIL() << "no error";
  } catch (const EQVChartException& E) {
    std::string message = E.what();
    EXPECT_NE(message.find(_SSourceTargetChartEqual), std::string::npos) << message;
    EXPECT_NE(message.find("Sums"), std::string::npos) << message;
    EXPECT_NE(message.find("Prices"), std::string::npos) << message;
  }
  // A refused setter leaves the reference as it was: null here, and the old source below. Null
  // itself is accepted on both sides.
  EXPECT_EQ(Function->GetTargetChart(), nullptr);
  Function->SetTargetChart(Target);
  EXPECT_THROW(Function->SetSourceChart(Target), EQVChartException);
  EXPECT_EQ(Function->GetSourceChart(), Source);
  EXPECT_NO_THROW(Function->SetSourceChart(nullptr));
  EXPECT_NO_THROW(Function->SetTargetChart(nullptr));
}

// The functions are treated as links from source to target, and a link that would lead back to its
// own start is refused. Without that rule one change would go round the loop without end.
TEST_F(FunctionFixture, ALoopOfFunctionsIsRefused) {
  auto* third = new TQVLineChart(&Form);
  third->SetName("Third");
  Source->SetName("First");
  Target->SetName("Second");
  auto* second = new TQVFMXChartFunction(&Form);
  auto* closing = new TQVFMXChartFunction(&Form);
  Function->SetSourceChart(Source);
  Function->SetTargetChart(Target);  // First -> Second
  second->SetSourceChart(Target);
  second->SetTargetChart(third);  // Second -> Third
  closing->SetTargetChart(Source);
  try {
    closing->SetSourceChart(third);  // Third -> First would close the loop
    FAIL() << "no error";
  } catch (const EQVChartException& E) {
    EXPECT_NE(std::string(E.what()).find("loop"), std::string::npos) << E.what();
  }
  EXPECT_EQ(closing->GetSourceChart(), nullptr);
  // Now the source is the last chart of the chain and the target is set second, so the check has
  // to work from both setters.
  closing->SetSourceChart(Plain);  // not part of the chain
  closing->SetTargetChart(nullptr);
  closing->SetSourceChart(third);
  EXPECT_THROW(closing->SetTargetChart(Source), EQVChartException);
  // A second function along an existing link is no loop.
  auto* parallel = new TQVFMXChartFunction(&Form);
  // First already reaches Third through Second; this adds a shortcut in the same direction.
  parallel->SetSourceChart(Source);
  EXPECT_NO_THROW(parallel->SetTargetChart(third));
}

// The handler adds a value to the source in the middle of a run, and that change asks for another
// run. The function has to detect this and throw instead of repeating itself.
TEST_F(FunctionFixture, AComputationThatFeedsItsSourceIsStopped) {
  AddXY({{0, 1}});
  Function->SetPeriod(cfpAllValues);
  Function->SetFunctionType(cftCustom);
  Function->SetOnCustomFunction([this](TQVCustomChart*, TQVCustomChart*, int32_t, int32_t, TDateTime, int32_t,
                                       int32_t) { Source->GetValues()->Add(5, 5); });
  Function->SetSourceChart(Source);
  try {
    // Setting the target completes the pair and starts the first run, so the error comes out of
    // this setter.
    Function->SetTargetChart(Target);
    FAIL() << "no error";
  } catch (const EQVChartException& E) {
    EXPECT_NE(std::string(E.what()).find("feeds the target back into the source"), std::string::npos) << E.what();
  }
  EXPECT_TRUE(Function->IsModified());
}

// ---- references

TEST_F(FunctionFixture, ADeletedSourceIsLetGo) {
  AddXY({{0, 1}, {1, 2}});
  Function->SetPeriod(cfpAllValues);
  Function->SetSourceChart(Source);
  Function->SetTargetChart(Target);
  // Deleting the source clears the function's reference, but the results already in the target
  // remain.
  delete Source;
  EXPECT_EQ(Function->GetSourceChart(), nullptr);
  EXPECT_EQ(Ys(Target), (std::vector<double>{3}));
  Function->PerformFunction();  // nothing without a source
  EXPECT_EQ(Ys(Target), (std::vector<double>{3}));
}

TEST_F(FunctionFixture, ADeletedTargetIsLetGo) {
  AddXY({{0, 1}});
  Function->SetSourceChart(Source);
  Function->SetTargetChart(Target);
  delete Target;
  EXPECT_EQ(Function->GetTargetChart(), nullptr);
  // The function still listens to the source and must find that it has no target to write to.
  EXPECT_NO_THROW(Source->GetValues()->Add(2, 2));
}

// Event handlers may delete a chart the running function is using. Each case checks that the run
// ends, that the other chart stays connected and usable, and that the function can be run again.
TEST_F(FunctionFixture, ASourceOrTargetDeletedDuringARunEndsTheRun) {
  struct Case {
    bool DeleteSource;     // else the target
    bool FromComputation;  // else from OnExecutingFunction
    bool Incremental;      // the run of an append with IncrementalAppend
  } cases[] = {
      {true, false, false}, {false, false, false}, {true, true, false}, {false, true, false}, {false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "source " << c.DeleteSource << " computation " << c.FromComputation
                                    << " incremental " << c.Incremental);
    // Each case gets its own owner and components, because one of the charts does not survive it.
    TComponent form(nullptr);
    auto* source = new TQVLineChart(&form);
    auto* target = new TQVLineChart(&form);
    auto* function = new TQVFMXChartFunction(&form);
    for (int i = 0; i < 6; ++i) source->GetValues()->Add(i, i);
    function->SetPeriod(cfpValueCount);
    function->SetPeriodValue(2);
    function->SetIncrementalAppend(c.Incremental);
    function->SetSourceChart(source);
    function->SetTargetChart(target);
    TQVLineChart* doomed = c.DeleteSource ? source : target;
    TQVLineChart* kept = c.DeleteSource ? target : source;
    // Six values in blocks of two would call the computation three times, so a count of at most
    // one shows that the run stopped early.
    int runs = 0;
    auto deleteOnce = [&] {
      if (doomed == nullptr) return;
      // The pointer is cleared before the destructor runs, so a nested call finds null and cannot
      // delete the chart twice.
      delete std::exchange(doomed, nullptr);
    };
    if (c.FromComputation) {
      function->SetFunctionType(cftCustom);
      function->SetOnCustomFunction([&](TQVCustomChart*, TQVCustomChart*, int32_t, int32_t, TDateTime, int32_t,
                                        int32_t) { ++runs, deleteOnce(); });
    } else {
      function->SetOnExecutingFunction([&](TObject*) { deleteOnce(); });
    }
    // With IncrementalAppend the run to be tested is the one an added value starts; the other
    // cases start it directly.
    if (c.Incremental)
      source->GetValues()->Add(6, 6);
    else
      function->PerformFunction();
    EXPECT_EQ(doomed, nullptr);
    EXPECT_EQ(c.DeleteSource ? function->GetSourceChart() : function->GetTargetChart(), nullptr);
    EXPECT_EQ(c.DeleteSource ? function->GetTargetChart() : function->GetSourceChart(), kept);
    EXPECT_LE(runs, 1);                              // the run stopped at the deletion
    // An open bracket would hold back the notifications of the surviving chart.
    EXPECT_EQ(kept->GetValues()->UpdateCount(), 0);  // the target's bracket is closed
    EXPECT_NO_THROW(function->PerformFunction());
    EXPECT_NO_THROW(kept->GetValues()->Add(9, 9));
  }
}

// Setting a source registers exactly one listener. It must go with the function, or the next
// change would notify a deleted object.
TEST_F(FunctionFixture, ADeletedFunctionLeavesTheSourceListeners) {
  int32_t before = Source->GetListeners()->Count();
  Function->SetSourceChart(Source);
  EXPECT_EQ(Source->GetListeners()->Count(), before + 1);
  delete Function;
  EXPECT_EQ(Source->GetListeners()->Count(), before);
  EXPECT_NO_THROW(Source->GetValues()->Add(2, 2));
}

// Removing a component from its owner does not delete it, so the function has to let go of a chart
// that still exists.
TEST_F(FunctionFixture, ASourceLeavingTheOwnerIsLetGo) {
  Function->SetSourceChart(Source);
  Form.RemoveComponent(Source);
  EXPECT_EQ(Function->GetSourceChart(), nullptr);
  delete Function;
  EXPECT_NO_THROW(Source->GetValues()->Add(2, 2));
  // The form no longer owns this chart, so the test deletes it.
  delete Source;
}

TEST(ChartFunctionDesign, TheTargetShowsPreviewValuesAtDesignTime) {
  TComponent form(nullptr);
  // Set before the components are made, so that they are created in the design state.
  form.SetDesigning(true);
  auto* source = new TQVLineChart(&form);
  auto* target = new TQVLineChart(&form);
  auto* function = new TQVFMXChartFunction(&form);
  function->SetPeriod(cfpValueCount);
  function->SetPeriodValue(2);
  function->SetSourceChart(source);
  function->SetTargetChart(target);
  ASSERT_GT(source->GetValues()->Count(), 0);  // the source's own preview values
  EXPECT_TRUE(target->GetPreview());
  EXPECT_FALSE(target->IsValuesStored());
  // The preview is computed from the source's preview in blocks of two, rounded up: five source
  // values would give three. The values are marked as not stored because they are no data of the
  // form.
  EXPECT_EQ(target->GetValues()->Count(), (source->GetValues()->Count() + 1) / 2);
}

// ---- form files

TEST(ChartFunctionForm, RoundTripKeepsTheSettingsAndRecomputes) {
  // The function stands before the charts it names, so the references can only be resolved once
  // the later components are read. 10 and 20 average to 15 at X 1.5, and 60 remains alone at X 3.
  const std::string json = R"({
  "qvchart": 1,
  "components": [
    { "class": "TQVFMXChartFunction", "name": "Blocks",
      "properties": { "FunctionType": "cftAverage", "PeriodValue": 2, "Period": "cfpValueCount",
                      "SourceChart": "Prices", "TargetChart": "Averages", "IncrementalAppend": true } },
    { "class": "TQVLineChart", "name": "Prices",
      "properties": { "Values": { "items": [ { "X": 1, "Y": 10 }, { "X": 2, "Y": 20 }, { "X": 3, "Y": 60 } ] } } },
    { "class": "TQVLineChart", "name": "Averages" }
  ]
})";
  std::unique_ptr<TForm> form = ReadForm(json);
  auto* function = As<TQVFMXChartFunction>(form->FindComponent("Blocks"));
  auto* target = As<TQVLineChart>(form->FindComponent("Averages"));
  EXPECT_EQ(function->GetSourceChart(), form->FindComponent("Prices"));
  EXPECT_EQ(function->GetTargetChart(), target);
  EXPECT_EQ(function->GetFunctionType(), cftAverage);
  EXPECT_TRUE(function->GetIncrementalAppend());
  EXPECT_EQ(FunctionFixture::Ys(target), (std::vector<double>{15, 60}));
  EXPECT_EQ(FunctionFixture::Xs(target), (std::vector<double>{1.5, 3}));

  // Written and read again: the same settings, references and results (the target's values get new colours
  // from the colour rotation whenever they are recomputed).
  std::unique_ptr<TForm> again = ReadForm(WriteForm(*form));
  auto* function2 = As<TQVFMXChartFunction>(again->FindComponent("Blocks"));
  EXPECT_EQ(WriteProperties(*function2), WriteProperties(*function));
  EXPECT_EQ(function2->GetSourceChart(), again->FindComponent("Prices"));
  EXPECT_EQ(function2->GetTargetChart(), again->FindComponent("Averages"));
  EXPECT_EQ(FunctionFixture::Ys(function2->GetTargetChart()), FunctionFixture::Ys(target));
  EXPECT_EQ(FunctionFixture::Xs(function2->GetTargetChart()), FunctionFixture::Xs(target));
}

TEST(ChartFunctionForm, ANewFunctionStoresItsPeriodValue) {
  TComponent form(nullptr);
  auto* function = new TQVFMXChartFunction(&form);
  function->SetName("F");
  std::string written = WriteForm(form);
  // The period value is written even on an untouched function, while the type and
  // IncrementalAppend are left out.
  EXPECT_NE(written.find("\"PeriodValue\": 0.1"), std::string::npos) << written;
  EXPECT_EQ(written.find("FunctionType"), std::string::npos) << written;
  EXPECT_EQ(written.find("IncrementalAppend"), std::string::npos) << written;
}

TEST(ChartFunctionForm, ALoopInAFormIsAReadError) {
  // F1 leads from A to B and F2 back from B to A. Each is valid alone; only reading both closes
  // the loop.
  const std::string json = R"({
  "qvchart": 1,
  "components": [
    { "class": "TQVLineChart", "name": "A" },
    { "class": "TQVLineChart", "name": "B" },
    { "class": "TQVFMXChartFunction", "name": "F1", "properties": { "SourceChart": "A", "TargetChart": "B" } },
    { "class": "TQVFMXChartFunction", "name": "F2", "properties": { "SourceChart": "B", "TargetChart": "A" } }
  ]
})";
  EXPECT_THROW(ReadForm(json), Exception);
}

}  // namespace

// Selecting source values is no change of their data: the target keeps its values (their identity, colours
// and selection); a change of a number still rebuilds it.
TEST_F(FunctionFixture, SelectingSourceValuesKeepsTheTarget) {
  AddXY({{1, 10}, {2, 20}, {3, 30}});
  Function->SetFunctionType(cftCopy);
  Function->SetPeriod(cfpEachValue);
  Function->SetSourceChart(Source);
  Function->SetTargetChart(Target);
  ASSERT_EQ(Target->GetValues()->Count(), 3);
  // The pointer and its selection serve as marks: a rebuild would replace the value and lose both.
  TQVChartValue* kept = Target->GetValues()->GetItem(1);
  kept->SetSelected(true);
  Source->GetValues()->GetItem(0)->SetSelected(true);
  {
    // A batch of selections, as a selection rectangle makes.
    TChartPanelListenersUpdate batch(*Source->GetListeners());
    // The first value was selected and is switched off, the other two are switched on, which
    // leaves two selected.
    for (TQVChartValue* v : *Source->GetValues()) v->SetSelected(!v->GetSelected());
  }
  EXPECT_EQ(Source->GetValues()->GetSelCount(), 2);
  ASSERT_EQ(Target->GetValues()->Count(), 3);
  EXPECT_EQ(Target->GetValues()->GetItem(1), kept);
  EXPECT_TRUE(kept->GetSelected());
  // A changed number is a change of data, so the target is rebuilt and its new values start
  // unselected.
  Source->GetValues()->GetItem(2)->SetValue(1, 35);
  EXPECT_EQ(Ys(Target), (std::vector<double>{10, 20, 35}));
  EXPECT_FALSE(Target->GetValues()->GetItem(1)->GetSelected());
}
