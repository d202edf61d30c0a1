// Incremental appends: a function that recomputes only the last period must leave the same target values and
// send the same target notifications as one that rebuilds everything.

#include <string>
#include <vector>

#include "FunctionTestSupport.h"

using namespace qv;
using namespace qvtest;

namespace {

// Feeds one source to two functions that differ only in IncrementalAppend, and compares their
// targets after each change to the source. Every case configures both functions alike, then
// appends, edits, inserts or deletes source values; ExpectSameTargets checks the values as well as
// the notification counts gathered in the two logs. Added is the one count that may differ, since
// it shows how much work a run did. Two further tests cover a function whose source is another
// function's target, and custom functions, which rebuild in spite of the flag.
struct TTargetLog {
  int Changes = 0;
  int Added = 0;
  int Executed = 0;  // OnExecutedFunction of the function that fills the target
};

struct IncrementalCase {
  TQVChartFunctionType Type;
  TQVChartFunctionPeriod Period;
  double PeriodValue;
  bool Rolling = false;
};

// The suffixes keep the names unique, because cfpValueCount occurs with two sizes and also with
// Rolling. A size other than 3 is named 2_5, so a new one needs its own branch here.
std::string CaseName(const testing::TestParamInfo<IncrementalCase>& I) {
  std::string name = EnumName(I.param.Type) + "_" + EnumName(I.param.Period);
  if (I.param.Period == cfpValueCount) name += I.param.PeriodValue == 3 ? "3" : "2_5";
  if (I.param.Rolling) name += "_rolling";
  return name;
}

// Sum, copy and median run with all eight period settings, the other types only with cfpDay, which
// keeps the catalogue small. The loop covers the enumerators from cftCopy to cftGCD, so a type
// declared outside that range is not tested.
std::vector<IncrementalCase> IncrementalCases() {
  std::vector<IncrementalCase> cases;
  const std::pair<TQVChartFunctionPeriod, double> periods[] = {
      {cfpEachValue, 0.1}, {cfpValueCount, 3}, {cfpValueCount, 2.5}, {cfpXInterval, 0.75},
      {cfpHour, 0.1},      {cfpDay, 0.1},      {cfpWeek, 0.1},       {cfpAllValues, 0.1}};
  for (int type = cftCopy; type <= cftGCD; ++type)
    for (auto [period, value] : periods)
      if (type == cftSum || type == cftCopy || type == cftMedian || period == cfpDay)
        cases.push_back({static_cast<TQVChartFunctionType>(type), period, value});
  // Rolling windows: one window per appended value.
  for (TQVChartFunctionType type : {cftAverage, cftCopy, cftMedian}) {
    // Sizes of X intervals are in days here: 0.75 spans 18 of the hourly prices.
    cases.push_back({type, cfpValueCount, 3, true});
    cases.push_back({type, cfpXInterval, 0.75, true});
  }
  return cases;
}

struct Incremental : testing::TestWithParam<IncrementalCase> {
  TComponent Form{nullptr};
  TQVLineChart* Source = new TQVLineChart(&Form);
  TQVLineChart* Fast = new TQVLineChart(&Form);
  TQVLineChart* Full = new TQVLineChart(&Form);
  TQVFMXChartFunction* Incremental_ = new TQVFMXChartFunction(&Form);
  TQVFMXChartFunction* Rebuilding = new TQVFMXChartFunction(&Form);
  TTargetLog FastLog, FullLog;

  // Changes come from the chart's event and additions from its value list. Deletions reach the
  // list's handler too but are not counted.
  void Watch(TQVLineChart* Chart, TTargetLog& Log) {
    Chart->SetOnValueChange([&Log](TObject*, TQVChartValue*) { ++Log.Changes; });
    Chart->GetValues()->SetOnNotify([&Log](TQVChartValue*, TCollectionNotification Action) {
      if (Action == cnAdded) ++Log.Added;
    });
  }
  void Configure(TQVFMXChartFunction* F, TQVLineChart* Target, bool Fast_, TTargetLog& Log) {
    F->SetOnExecutedFunction([&Log](TObject*) { ++Log.Executed; });
    // Disabled while it is being set up, so the function does not run on a half-finished
    // configuration; enabling it comes last.
    F->SetEnabled(false);
    F->SetFunctionType(GetParam().Type);
    F->SetPeriod(GetParam().Period);
    F->SetPeriodValue(GetParam().PeriodValue);
    F->SetIncrementalAppend(Fast_);
    F->SetRolling(GetParam().Rolling);
    F->SetSourceChart(Source);
    F->SetTargetChart(Target);
    F->SetEnabled(true);
  }
  // The targets are watched only after both functions are configured, so Changes and Added start
  // with the test's own edits.
  void SetUp() override {
    Configure(Incremental_, Fast, true, FastLog);
    Configure(Rebuilding, Full, false, FullLog);
    Watch(Fast, FastLog);
    Watch(Full, FullLog);
  }
  // A failed ASSERT leaves only this helper, not the calling test; it keeps the loop from indexing
  // past the shorter list.
  void ExpectSameTargets(const std::string& When) {
    ASSERT_EQ(Fast->GetValues()->Count(), Full->GetValues()->Count()) << When;
    for (int32_t i = 0; i < Full->GetValues()->Count(); ++i) {
      TQVChartValue* a = Fast->GetValues()->GetItem(i);
      TQVChartValue* b = Full->GetValues()->GetItem(i);
      for (int32_t d = 0; d < 2; ++d) {
        double x = a->GetValue(d), y = b->GetValue(d);
        // Values must match exactly, without a tolerance. NaN is unequal to itself, so a pair of
        // them is accepted separately.
        EXPECT_TRUE(x == y || (std::isnan(x) && std::isnan(y))) << When << ": value " << i << " dimension " << d;
      }
    }
    EXPECT_EQ(FastLog.Changes, FullLog.Changes) << When;
    EXPECT_EQ(FastLog.Executed, FullLog.Executed) << When;
    EXPECT_FALSE(Incremental_->IsModified());
  }
};

// Hourly prices in ascending time, with a gap of a day and a half after every seventh value and one of five
// days after the twentieth (the periods without values are skipped).
double TimeOf(int I) { return 45000 + I / 24.0 + (I / 7) * 1.5 + (I > 20 ? 5 : 0); }
// Prices are multiples of 0.5, which a double holds exactly; PriceOf(1) is 100 + 14 - 0.5 = 113.5.
double PriceOf(int I) { return 100 + ((I * 37) % 23) - 0.5 * (I % 3); }

TEST_P(Incremental, AppendsEqualAFullRebuild) {
  for (int i = 0; i < 40; ++i) {
    Source->GetValues()->Add(TimeOf(i), PriceOf(i));
    ExpectSameTargets("after append " + std::to_string(i));
  }
  // Recomputing only the last period adds the values of one period per append, a rebuild those of all.
  if (GetParam().Period != cfpAllValues) {
    // With cfpAllValues the last period is the whole source, so recomputing it saves nothing and
    // the case is left out.
    EXPECT_LT(FastLog.Added, FullLog.Added);
  }
}

TEST_P(Incremental, OtherChangesRebuild) {
  for (int i = 0; i < 30; ++i) Source->GetValues()->Add(TimeOf(i), PriceOf(i));
  // Value 3 lies far from the end, so recomputing only the last period would leave its old result
  // in the target.
  Source->GetValues()->GetItem(3)->SetValue(1, 500);
  ExpectSameTargets("changed value");
  Source->GetValues()->Add(TimeOf(2) + 0.01, 7);  // sorted into the middle
  ExpectSameTargets("inserted value");
  // The bracket joins a deletion with two appends, which must not pass for a plain append although
  // the source grows.
  Source->GetValues()->BeginUpdate();
  Source->GetValues()->Delete(0);
  Source->GetValues()->Add(TimeOf(40), 1);
  Source->GetValues()->Add(TimeOf(41), 2);
  Source->GetValues()->EndUpdate();
  ExpectSameTargets("first deleted, two appended");
  // The source holds 32 values by now, so the limit is already reached and each append below also
  // drops the first value.
  Source->GetValues()->SetLimit(25);
  for (int i = 42; i < 50; ++i) {
    Source->GetValues()->Add(TimeOf(i), PriceOf(i));  // a rolling window drops the first value
    ExpectSameTargets("rolling append " + std::to_string(i));
  }
  // A target changed by hand is rebuilt too.
  Fast->GetValues()->Add(1, 1);
  // Both targets get the same extra value, so they agree again only if the incremental function
  // also discards it.
  Full->GetValues()->Add(1, 1);
  Source->GetValues()->Add(TimeOf(60), 3);
  ExpectSameTargets("after a change of the target");
}

INSTANTIATE_TEST_SUITE_P(Catalogue, Incremental, testing::ValuesIn(IncrementalCases()), CaseName);

TEST(IncrementalChain, AFunctionOverAnIncrementalTargetFollowsIt) {
  TComponent form(nullptr);
  auto* prices = new TQVLineChart(&form);
  auto* daily = new TQVLineChart(&form);
  auto* weekly = new TQVLineChart(&form);
  auto* reference = new TQVLineChart(&form);
  auto* days = new TQVFMXChartFunction(&form);
  auto* weeks = new TQVFMXChartFunction(&form);
  auto* check = new TQVFMXChartFunction(&form);
  for (TQVFMXChartFunction* f : {days, weeks}) {
    f->SetIncrementalAppend(true);
    f->SetFunctionType(cftAverage);
  }
  days->SetPeriod(cfpDay);
  days->SetSourceChart(prices);
  days->SetTargetChart(daily);
  weeks->SetPeriod(cfpWeek);
  weeks->SetSourceChart(daily);
  weeks->SetTargetChart(weekly);
  // The weekly average of daily averages, computed directly from the same daily values.
  check->SetFunctionType(cftAverage);
  check->SetPeriod(cfpWeek);
  check->SetSourceChart(daily);
  check->SetTargetChart(reference);
  // Steps of five hours put four or five prices into a day, so most appends revise the last daily
  // average and do not add a day. The weekly function must follow such revisions as well.
  for (int i = 0; i < 24 * 30; i += 5) {
    prices->GetValues()->Add(45000 + i / 24.0, 50 + (i % 17));
    ASSERT_EQ(FunctionFixture::Ys(weekly), FunctionFixture::Ys(reference)) << i;
    ASSERT_EQ(FunctionFixture::Xs(weekly), FunctionFixture::Xs(reference)) << i;
  }
}

TEST(IncrementalCustom, CustomFunctionsAlwaysRebuild) {
  TComponent form(nullptr);
  auto* source = new TQVLineChart(&form);
  auto* target = new TQVLineChart(&form);
  auto* function = new TQVFMXChartFunction(&form);
  int calls = 0;
  function->SetFunctionType(cftCustom);
  function->SetOnCustomFunction(
      [&](TQVCustomChart*, TQVCustomChart* T, int32_t, int32_t, TDateTime Stamp, int32_t, int32_t) {
        ++calls;
        T->GetValues()->Add({Stamp, 1.0});
      });
  function->SetPeriod(cfpValueCount);
  function->SetPeriodValue(2);
  // The flag is set but must have no effect: recomputing only the last period would give 6 calls,
  // one per append.
  function->SetIncrementalAppend(true);
  function->SetSourceChart(source);
  function->SetTargetChart(target);
  for (int i = 0; i < 6; ++i) source->GetValues()->Add(i, i);
  // Every append rebuilt every period: 1 + 1 + 2 + 2 + 3 + 3.
  EXPECT_EQ(calls, 12);
}

}  // namespace
