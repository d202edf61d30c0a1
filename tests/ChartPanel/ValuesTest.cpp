/*
 * Exercises a chart's value collection and its values through their public calls: limits, sorting,
 * searching, cached totals, block extremes, assignment, notifications and streaming. Expected
 * results are either literal numbers or a plain scan over the values, which the randomised tests
 * compare with the collection's own answers after a run of mixed changes. Small helpers turn one
 * dimension of a collection into a vector, so a comparison checks order and content together.
 * Several tests derive a local class to set a dimension count or to override a metadata hook. The
 * random generators have fixed seeds, so a failing round comes back on the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "ChartTestSupport.h"
#include "qv/ChartPanel.h"
#include "qv/Charts/ChartBase.h"
#include "qv/rtl.h"
#include "qv/ui.h"
#include "qv/ui/FormFile.h"

using namespace qv;

namespace {

// X/Y values: X (0) is the sort dimension, Y (1) is behind Value.
class TXYTestValues : public TQVChartValues {
 public:
  explicit TXYTestValues(TPersistent* AOwner = nullptr) : TQVChartValues(AOwner, TQVChartValue::StaticClass()) {
    SetDimensionCount(2);
    SetDefaultDimension(1);
    SetTimeDimension(0);
  }
};

// Walks the collection in its current order, so a result compared with a literal list also proves
// the position of each value. Dimension 0 is the default; tests that sort by Y or check whole
// pairs pass 1.
std::vector<double> Numbers(const TQVChartValues& Values, int32_t Dimension = 0) {
  std::vector<double> out;
  for (TQVChartValue* v : Values) out.push_back(v->GetValue(Dimension));
  return out;
}

// Equal element by element, NaN equal to NaN.
bool SameNumbers(const std::vector<double>& A, const std::vector<double>& B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](double X, double Y) {
           return X == Y || (std::isnan(X) && std::isnan(Y));
         });
}

void Fill(TQVChartValues& Values, std::initializer_list<double> Xs) {
  for (double x : Xs) Values.Add(x);
}

constexpr double Inf = qv::Infinity;

}  // namespace

// The limit acts on opposite ends depending on when it bites. Adding a fourth value under a limit
// of 3 drops the first, giving 2, 3, 4, while lowering the limit to 2 on five stored values cuts
// the tail and leaves 1, 2. A negative limit is stored as 0.
TEST(TQVChartValues, LimitIsARollingWindowAndLoweringItKeepsTheFirst) {
  TQVChartValues values(nullptr, TQVChartValue::StaticClass());
  values.SetLimit(3);
  Fill(values, {1, 2, 3, 4});
  EXPECT_EQ(Numbers(values), (std::vector<double>{2, 3, 4}));

  TQVChartValues five(nullptr, TQVChartValue::StaticClass());
  Fill(five, {1, 2, 3, 4, 5});
  five.SetLimit(2);
  EXPECT_EQ(Numbers(five), (std::vector<double>{1, 2}));
  five.SetLimit(-4);
  EXPECT_EQ(five.GetLimit(), 0);
}

TEST(TQVChartValues, InsertingAtTheFrontPastTheLimitDropsTheOldestValue) {
  TQVChartValues values(nullptr, TQVChartValue::StaticClass());
  values.SetLimit(2);
  Fill(values, {1, 2});
  // The new value takes index 0, but the one removed to respect the limit is the old first value,
  // 1, and not the newcomer. The returned pointer must therefore stay usable, and setting it to 9
  // gives 9, 2.
  TQVChartValue* inserted = values.Insert(0);
  inserted->SetValue(0, 9);
  EXPECT_EQ(Numbers(values), (std::vector<double>{9, 2}));
}

TEST(TQVChartValues, AddCopiesAsManyNumbersAsThereAreDimensions) {
  TXYTestValues values;
  // Both list lengths differ from the two dimensions on purpose: the surplus 3 is dropped, and the
  // missing Y of the second value reads 0.
  TQVChartValue* extra = values.Add({1, 2, 3});
  TQVChartValue* missing = values.Add({5});
  EXPECT_EQ(extra->GetValueCount(), 2);
  EXPECT_EQ(extra->GetValue(1), 2);
  EXPECT_EQ(missing->GetValue(0), 5);
  EXPECT_EQ(missing->GetValue(1), 0);
  // A dimension beyond the stored ones is the value's index.
  EXPECT_EQ(missing->GetValue(2), 1);

  TAlphaColor given = values.Add({1, 1}, "", 0xFF112233)->GetColor();
  EXPECT_EQ(given, 0xFF112233u);
  // A colour of 0 asks for a default one, and the rotation set here picks its place in the list.
  // The value added next has index 3 while entry 4 is expected, so the two sources cannot be
  // confused.
  SetChartColorRotation(4);
  TQVChartValue* defaulted = values.Add({1, 1}, "", 0);
  EXPECT_EQ(defaulted->GetColor(), DefaultColorList[4]);
  EXPECT_EQ(values.Add()->GetValue(0), 4);  // dimension 0 of a plain Add is the new index
}

// One row of the ordering test: a start list, one addition, then one changed number, with the full
// expected order after each of the two steps.
struct TSortedCase {
  const char* Name;
  TSortOrder Order;
  std::vector<double> Start;
  double Added;
  std::vector<double> AfterAdd;
  // The index counts positions after the addition, not in Start. In the first row the collection
  // is 1, 3, 4, 5 by then, so index 0 is the 1, and turning it into 6 gives 3, 4, 5, 6.
  int32_t Changed;  // index whose X is then set to NewX
  double NewX;
  std::vector<double> AfterChange;
};

class SortedCollection : public testing::TestWithParam<TSortedCase> {};

TEST_P(SortedCollection, InsertionsAndChangesKeepTheOrder) {
  const TSortedCase& c = GetParam();
  TQVChartValues values(nullptr, TQVChartValue::StaticClass());
  values.SetSortOrder(c.Order);
  values.SetSorted(true);
  for (double x : c.Start) values.Add(x);
  values.Add(c.Added);
  // SameNumbers stands in for a plain vector comparison because NaN differs from itself, which
  // would fail the row that expects NaN at the end.
  EXPECT_TRUE(SameNumbers(Numbers(values), c.AfterAdd));
  values.GetItem(c.Changed)->SetValue(0, c.NewX);
  EXPECT_TRUE(SameNumbers(Numbers(values), c.AfterChange));
}

// The Name field becomes part of the test name, and googletest accepts only unique names made of
// letters, digits and underscores there, so a new row needs such a name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortedCollection,
    testing::Values(
        TSortedCase{"AscendingMiddle", soAscending, {1, 3, 5}, 4, {1, 3, 4, 5}, 0, 6, {3, 4, 5, 6}},
        TSortedCase{"AscendingFront", soAscending, {1, 3, 5}, 0, {0, 1, 3, 5}, 3, -1, {-1, 0, 1, 3}},
        TSortedCase{"Descending", soDescending, {5, 3, 1}, 4, {5, 4, 3, 1}, 3, 9, {9, 5, 4, 3}},
        TSortedCase{"TwoValuesSwap", soAscending, {1}, 2, {1, 2}, 0, 3, {2, 3}},
        TSortedCase{"TieStaysWithItsEquals", soAscending, {1, 2, 2, 3}, 2, {1, 2, 2, 2, 3}, 0, 2, {2, 2, 2, 2, 3}},
        TSortedCase{"NaNGoesToTheEnd", soAscending, {1, 2, 3}, NaN, {1, 2, 3, NaN}, 0, NaN, {2, 3, NaN, NaN}},
        TSortedCase{"Infinities", soAscending, {1, 2}, -Inf, {-Inf, 1, 2}, 0, Inf, {1, 2, Inf}}),
    [](const testing::TestParamInfo<TSortedCase>& I) { return std::string(I.param.Name); });

// Beyond follows the sort order. Ascending 1, 3, 5 searched for 4 answers index 2, the 5;
// descending 5, 3, 1 answers index 1, the 3. When nothing lies beyond, the last index is the
// answer, which also covers NaN since it sorts after the numbers. An empty collection gives -1.
TEST(TQVChartValues, FindClosestAnswersAnExactMatchOrTheFirstValueBeyond) {
  struct {
    TSortOrder Order;
    std::vector<double> Xs;
    double Value;
    int32_t Expected;
  } cases[] = {
      {soAscending, {1, 3, 5}, 4, 2},  {soAscending, {1, 3, 5}, 9, 2},   {soAscending, {1, 3, 5}, 0, 0},
      {soAscending, {1, 3, 5}, 3, 1},  {soAscending, {}, 3, -1},         {soDescending, {5, 3, 1}, 4, 1},
      {soDescending, {5, 3, 1}, 0, 2}, {soAscending, {1, 3, 5}, NaN, 2},
  };
  for (const auto& c : cases) {
    TQVChartValues values(nullptr, TQVChartValue::StaticClass());
    values.SetSortOrder(c.Order);
    values.SetSorted(true);
    for (double x : c.Xs) values.Add(x);
    EXPECT_EQ(values.FindClosest(c.Value), c.Expected) << c.Value;
    // On a sorted collection IndexOf gives the same answer as FindClosest, so a result of 0 or
    // more does not prove that the number is present: 4 is not in 1, 3, 5 and still yields 2.
    EXPECT_EQ(values.IndexOf(c.Value, 0), c.Expected);
  }
  TQVChartValues unsorted(nullptr, TQVChartValue::StaticClass());
  Fill(unsorted, {1, 3, 5});
  // The search relies on order, so an unsorted collection answers -1 even though 3 is stored at
  // index 1.
  EXPECT_EQ(unsorted.FindClosest(3), -1);
}

TEST(TQVChartValues, IndexOfInAnUnsortedCollectionUsesSameValue) {
  TQVChartValues values(nullptr, TQVChartValue::StaticClass());
  Fill(values, {0.5, 0.3});
  // In doubles 0.1 + 0.2 is slightly more than 0.3, so an exact comparison would miss the value at
  // index 1. NaN finds nothing here, unlike in the sorted search.
  EXPECT_EQ(values.IndexOf(0.1 + 0.2, 0), 1);
  EXPECT_EQ(values.IndexOf(0.4, 0), -1);
  EXPECT_EQ(values.IndexOf(NaN, 0), -1);
}

// The two numbers passed are indexes, not values. A difference of 0.00005 counts as equal and one
// of 0.001 does not, and a descending order flips the sign of the answer.
TEST(TQVChartValues, CompareChartValuesHasAToleranceAndFollowsTheSortOrder) {
  TQVChartValues values(nullptr, TQVChartValue::StaticClass());
  Fill(values, {1.00005, 1.0, 1.001, NaN});
  EXPECT_EQ(CompareChartValues(&values, 0, 1), 0);
  EXPECT_EQ(CompareChartValues(&values, 2, 1), 1);
  EXPECT_EQ(CompareChartValues(&values, 1, 2), -1);
  EXPECT_EQ(CompareChartValues(&values, 3, 2), 1);  // NaN after every number
  EXPECT_EQ(CompareChartValues(&values, 3, 3), 0);
  values.SetSortOrder(soDescending);
  EXPECT_EQ(CompareChartValues(&values, 2, 1), -1);
}

TEST(TQVChartValues, SortOrdersAnyNumbersAndSetsSorted) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pick(-50, 50);
  for (TSortOrder order : {soAscending, soDescending}) {
    TQVChartValues values(nullptr, TQVChartValue::StaticClass());
    values.SetSortOrder(order);
    std::vector<double> xs;
    // Five hundred draws from only 101 whole numbers guarantee many ties, and the four special
    // values added below bring the count to the 504 checked at the end.
    for (int i = 0; i < 500; ++i) xs.push_back(pick(random));
    for (double x : {NaN, Inf, -Inf, NaN}) xs.push_back(x);
    std::shuffle(xs.begin(), xs.end(), random);
    for (double x : xs) values.Add(x);
    values.Sort();
    EXPECT_TRUE(values.GetSorted());
    std::vector<double> got = Numbers(values);
    // A strict ordering that also places NaN, which the plain operators cannot do because each
    // comparison with NaN is false. NaN ranks above all numbers, so it ends up last when ascending
    // and first when descending.
    auto before = [order](double a, double b) {
      bool less = std::isnan(b) ? !std::isnan(a) : (!std::isnan(a) && a < b);
      bool greater = std::isnan(a) ? !std::isnan(b) : (!std::isnan(b) && a > b);
      return order == soAscending ? less : greater;
    };
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), before));
    EXPECT_EQ(values.Count(), 504);
  }
}

TEST(TQVChartValues, SortDoesNothingWhenSortedAndSortByDimensionResorts) {
  TXYTestValues values;
  values.Add({3, 1});
  values.Add({1, 3});
  values.Add({2, 2});
  values.SetSorted(true);  // puts the values in order, as a form read back would have them
  EXPECT_EQ(Numbers(values), (std::vector<double>{1, 2, 3}));
  // The collection already counts as sorted, so this call has nothing to do and must leave the
  // order alone.
  values.Sort();
  EXPECT_EQ(Numbers(values), (std::vector<double>{1, 2, 3}));
  // Changing the dimension has to move values at once: the pairs stand as (1, 3), (2, 2), (3, 1)
  // and must be reversed to bring Y to 1, 2, 3.
  values.SetSortByDimension(1);
  EXPECT_EQ(Numbers(values, 1), (std::vector<double>{1, 2, 3}));
  // The highest dimension is 1, so 9 becomes 1, which is already in force.
  values.SetSortByDimension(9);
  EXPECT_EQ(values.GetSortByDimension(), 1);  // clamped, unchanged
  values.SetSortByDimension(0);
  EXPECT_EQ(Numbers(values), (std::vector<double>{1, 2, 3}));
}

// A new sort dimension keeps a sorted collection sorted however few values it holds, so that a form that
// says so reads back sorted and later values go to their place.
TEST(TQVChartValues, SortByDimensionKeepsSortedWithFewValues) {
  for (int32_t count : {0, 1, 2}) {
    SCOPED_TRACE(count);
    TXYTestValues values;
    // X rises while Y falls from 10, so with two values the order by X is wrong for Y. Switching
    // the dimension must really sort them, not just keep the flag.
    for (int32_t i = 0; i < count; ++i) values.Add({double(i), double(10 - i)});
    values.SetSorted(true);
    values.SetSortByDimension(1);
    EXPECT_TRUE(values.GetSorted());
    EXPECT_EQ(values.GetSortByDimension(), 1);
    // The 5 is below the Y values already there and the 20 above them, so the additions have to go
    // to opposite ends, which shows that later values are placed by the new dimension.
    values.Add({7, 5});
    values.Add({8, 20});
    std::vector<double> ys = Numbers(values, 1);
    EXPECT_TRUE(std::is_sorted(ys.begin(), ys.end()));
  }

  TQV2DChartValues read(nullptr);
  // The properties arrive while the collection is still empty. The additions that follow are then
  // ordered by Y, so the X values end up as 2, 3, 1.
  ReadProperties(read, R"({"Sorted": true, "SortByDimension": 1})");
  EXPECT_TRUE(read.GetSorted());
  EXPECT_EQ(read.GetSortByDimension(), 1);
  read.Add(1, 3);
  read.Add(2, 1);
  read.Add(3, 2);
  EXPECT_EQ(Numbers(read, 1), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(Numbers(read, 0), (std::vector<double>{2, 3, 1}));
}

TEST(TQVChartValues, VisibleAndSelectedCountsFollowTheValues) {
  TQVChartValues values(nullptr, TQVChartValue::StaticClass());
  Fill(values, {1, 2, 3});
  EXPECT_EQ(values.GetVisibleCount(), 3);
  TQVChartValue* v = values.GetItem(1);
  v->SetVisible(false);
  v->SetSelected(true);
  EXPECT_EQ(values.GetVisibleCount(), 2);
  EXPECT_EQ(values.GetSelCount(), 1);
  // The removed value is both hidden and selected, so the selected count falls to 0 while the
  // visible count stays at 2.
  values.Delete(1);
  EXPECT_EQ(values.GetSelCount(), 0);
  EXPECT_EQ(values.GetVisibleCount(), 2);

  // Assigning a value copies its flags; the counts follow.
  TQVChartValues other(nullptr, TQVChartValue::StaticClass());
  TQVChartValue* hidden = other.Add(5);
  hidden->SetVisible(false);
  hidden->SetSelected(true);
  values.GetItem(0)->Assign(hidden);
  EXPECT_EQ(values.GetVisibleCount(), 1);
  EXPECT_EQ(values.GetSelCount(), 1);
  values.SelectNone();
  EXPECT_EQ(values.GetSelCount(), 0);
  // Selecting all includes the hidden value: both remaining values count as selected although only
  // one is visible.
  values.SelectAll();
  EXPECT_EQ(values.GetSelCount(), 2);
}

TEST(TQVChartValues, MetadataIsRecomputedAfterChanges) {
  struct {
    std::vector<double> Xs;
    double Min, Max, Sum, AbsSum;
  } cases[] = {
      {{5, 2, 9}, 2, 9, 16, 16}, {{-3, 3}, -3, 3, 0, 6},
      {{}, 0, 0, 0, 0},          {{NaN, 5, 2}, 2, 5, 7, 7},  // NaN is no number
      {{NaN}, 0, 0, 0, 0},       {{1, Inf}, 1, Inf, Inf, Inf},
  };
  // Totals skip NaN, and a collection with no numbers at all answers 0 for each of the four. The
  // pair -3, 3 separates the sum, 0, from the sum of absolute values, 6.
  for (const auto& c : cases) {
    TQVChartValues values(nullptr, TQVChartValue::StaticClass());
    for (double x : c.Xs) values.Add(x);
    EXPECT_EQ(values.GetMinValue(), c.Min);
    EXPECT_EQ(values.GetMaxValue(), c.Max);
    EXPECT_EQ(values.GetSum(), c.Sum);
    EXPECT_EQ(values.GetAbsSum(), c.AbsSum);
  }
  TQVChartValues values(nullptr, TQVChartValue::StaticClass());
  Fill(values, {5, 2, 9});
  // Reading before the change matters: it makes the collection work out its maximum, so the
  // following checks show that a changed number and the removal of the largest value both replace
  // an earlier answer.
  EXPECT_EQ(values.GetMaxValue(), 9);
  values.GetItem(0)->SetValue(0, 20);
  EXPECT_EQ(values.GetMaxValue(), 20);
  values.Delete(0);
  EXPECT_EQ(values.GetMaxValue(), 9);
  EXPECT_EQ(values.GetMaxValue(7), 0);  // no such dimension
}

// Reads between any mix of appends, insertions, removals, changes and assignments give what one pass over all
// values gives (sums added in index order, so bit for bit the same).
TEST(TQVChartValues, MetadataFollowsEveryKindOfChange) {
  // Three lambdas share this generator, so the sequence of draws decides the whole run. Adding or
  // removing a draw changes all later rounds.
  std::mt19937 random(11);
  auto number = [&] { return std::uniform_real_distribution<double>(-100, 100)(random); };
  auto percent = [&] { return std::uniform_int_distribution<int32_t>(0, 99)(random); };
  for (bool sorted : {false, true}) {
    SCOPED_TRACE(sorted);
    TXYTestValues values;
    values.SetSorted(sorted);
    double x = 0;
    for (int32_t round = 0; round < 2000; ++round) {
      const int32_t n = values.Count();
      std::uniform_int_distribution<int32_t> index(0, std::max(n - 1, 0));
      const int32_t what = percent();
      // Appends dominate, with X growing by one each time, and are forced while fewer than two
      // values exist, so the branches that pick an index always have something to pick. Draws of
      // 90 and above change nothing.
      if (what < 70 || n < 2) {
        values.Add({x += 1, percent() < 3 ? NaN : number()});
      } else if (what < 75) {
        values.Add({number(), number()});  // lands anywhere in a sorted collection
      } else if (what < 80) {
        values.Delete(index(random));
      } else if (what < 85) {
        values.GetItem(index(random))->SetValue(1, number());
      } else if (what < 88) {
        // Both indexes are drawn independently, so a value may be assigned to itself and must come
        // through intact.
        values.GetItem(index(random))->Assign(values.GetItem(index(random)));
      } else if (what < 90) {
        values.Insert(index(random));
      }
      // Only about a fifth of the rounds read, so several changes of different kinds can pile up
      // before the collection has to answer for all of them.
      if (percent() >= 20) continue;  // reads come now and then
      for (int32_t d : {0, 1}) {
        // Starting at zero matches what the collection answers when a dimension holds no numbers.
        // The seen flag keeps that zero from taking part in the minimum or maximum: for 5 and 7
        // the minimum must be 5.
        double lo = 0, hi = 0, sum = 0, abs = 0;
        bool seen = false;
        for (TQVChartValue* v : values) {
          const double a = v->GetValue(d);
          if (std::isnan(a)) continue;
          lo = seen ? std::min(lo, a) : a;
          hi = seen ? std::max(hi, a) : a;
          seen = true;
          sum += a;
          abs += std::fabs(a);
        }
        ASSERT_EQ(values.GetMinValue(d), lo) << round;
        ASSERT_EQ(values.GetMaxValue(d), hi) << round;
        // The comparison is exact. Floating-point sums depend on the order of addition, so the
        // collection must arrive at the same bits as the index-order loop above.
        ASSERT_EQ(values.GetSum(d), sum) << round;
        ASSERT_EQ(values.GetAbsSum(d), abs) << round;
      }
    }
  }
}

// A collection that widens its range after the pass, as series with an extent do: the widening is applied
// once per recalculation, never twice.
TEST(TQVChartValues, OverridesOfCalculateMetaDataRunOncePerRecalculation) {
  class TWidened : public TQVChartValues {
   public:
    TWidened() : TQVChartValues(nullptr, TQVChartValue::StaticClass()) {}
    // The inherited pass must run first, since it supplies the plain maximum that is then raised
    // by 1. The method is const, which is why the counter is mutable.
    void CalculateMetaData() const override {
      TQVChartValues::CalculateMetaData();
      MaxValues()[0] += 1;
      ++Passes;
    }
    mutable int32_t Passes = 0;
  } values;
  values.SetSorted(true);
  Fill(values, {1, 2, 3});
  EXPECT_EQ(values.GetMaxValue(), 4);
  values.Add(10);
  // Adding 10 must give 10 + 1. Extending the already widened maximum in place would skip the
  // override or apply it twice. The second read comes from the stored result, so the pass count
  // stays at 2.
  EXPECT_EQ(values.GetMaxValue(), 11);
  EXPECT_EQ(values.GetMaxValue(), 11);
  EXPECT_EQ(values.Passes, 2);
  // A forced recalculation starts again from the raw numbers and gives 11 once more; widening the
  // stored 11 would give 12. The sum of 1, 2, 3 and 10 stays at 16, since only the maximum is
  // widened.
  values.SetNeedMetaUpdate();
  EXPECT_EQ(values.GetMaxValue(), 11);
  EXPECT_EQ(values.GetSum(), 16);
}

// A value whose extent widens both ends of the range at once moves both: the minimum and the maximum are
// tested each on its own.
TEST(TQVChartValues, AnExtentWideningBothEndsMovesBoth) {
  class TExtents : public TQVChartValues {
   public:
    TExtents() : TQVChartValues(nullptr, TQVChartValue::StaticClass()) {}
    // The extent on either side of a value: 5 covers 4 to 6, while 10 covers -90 to 110 and so
    // sets both ends of the range by itself.
    static double Half(double V) { return V >= 10 ? 100 : 1; }
    double GetValueDimMinimum(const TQVChartValue* Value, int32_t Index) const override {
      return Value->GetValue(Index) - Half(Value->GetValue(Index));
    }
    double GetValueDimMaximum(const TQVChartValue* Value, int32_t Index) const override {
      return Value->GetValue(Index) + Half(Value->GetValue(Index));
    }
    void SetMetaData(TValueMetaData Data, const TQVChartValue* Value, int32_t Index) const override {
      if (Data.Contains(vmdMinimum)) MinValues()[Index] = GetValueDimMinimum(Value, Index);
      if (Data.Contains(vmdMaximum)) MaxValues()[Index] = GetValueDimMaximum(Value, Index);
      // The two flags handled above are taken out before the inherited call, which would otherwise
      // be asked to set the minimum and maximum again. The sums still go through it and use the
      // bare numbers, giving 15.
      TQVChartValues::SetMetaData(Data - TValueMetaData{vmdMinimum, vmdMaximum}, Value, Index);
    }
  } values;
  Fill(values, {5, 10});
  EXPECT_EQ(values.GetMinValue(), -90);
  EXPECT_EQ(values.GetMaxValue(), 110);
  EXPECT_EQ(values.GetSum(), 15);
}

// The stored numbers run from 4 to 9 * 3 + 4 = 31, and dimension 1 lies beyond them, so it answers
// the indexes 0 to 9. Stacking to 100 percent replaces the range of the numbers with 0 to 100.
TEST(TQVChartValues, AxisRangeOfTheIndexDimensionAndOfPercentageStacking) {
  qvtest::TTestChart chart(nullptr);
  TQVChartValues* values = chart.GetValues();
  for (int i = 0; i < 10; ++i) values->Add(i * 3 + 4);
  EXPECT_EQ(values->GetAxisMaximum(1), 9);
  EXPECT_EQ(values->GetAxisMinimum(1), 0);
  EXPECT_EQ(values->GetAxisMaximum(0), 31);
  EXPECT_EQ(values->GetAxisMinimum(0), 4);
  chart.SetGroupStyle(gsStacked100);
  EXPECT_EQ(values->GetAxisMaximum(0), 100);
  EXPECT_EQ(values->GetAxisMinimum(0), 0);
}

// Opacity is held between 0 and 1, with NaN taken as 0. Scale has a floor of 0 but is not capped
// at 1, so 2.5 is kept.
TEST(TQVChartValue, SettersClampAndCompare) {
  TQVChartValues values(nullptr, TQVChartValue::StaticClass());
  TQVChartValue* v = values.Add(1);
  v->SetOpacity(1.5f);
  EXPECT_EQ(v->GetOpacity(), 1.0f);
  v->SetOpacity(-1);
  EXPECT_EQ(v->GetOpacity(), 0.0f);
  v->SetOpacity(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(v->GetOpacity(), 0.0f);
  v->SetScale(-2);
  EXPECT_EQ(v->GetScale(), 0.0f);
  v->SetScale(2.5f);
  EXPECT_EQ(v->GetScale(), 2.5f);
  EXPECT_FALSE(v->GetOption(8));
  v->SetOption(8, true);  // beyond the flags: ignored
  EXPECT_EQ(v->GetOptions().ToInt(), 1u);
}

TEST(TQVChartValue, DisplayNameAndValuesToString) {
  TXYTestValues values;
  TQVChartValue* v = values.Add({1, 2}, "A");
  EXPECT_EQ(v->GetDisplayName(), "A (1.00, 2.00)");
  EXPECT_EQ(v->ValuesToString("0.0", false), "1.0, 2.0");
  v->SetCaption("");
  EXPECT_EQ(v->GetDisplayName(), "(1.00, 2.00)");
  EXPECT_EQ(v->GetDefValue(), 2);
}

// The answer is the selected state the action would lead to, not whether anything changes:
// toggling gives true while the value is unselected and false once it is selected. A value outside
// the rectangle gives false for a select even though it is selected already.
TEST(TQVChartValue, SelectableTestsTheValueAgainstTheRectangle) {
  TQVChartValues values(nullptr, TQVChartValue::StaticClass());
  TQVChartValue* v = values.Add(5);
  TRectF inside(4, 0, 6, 10), outside(6, 0, 8, 10);
  EXPECT_TRUE(v->Selectable(inside, csaSelect));
  EXPECT_FALSE(v->Selectable(inside, csaDeselect));
  EXPECT_TRUE(v->Selectable(inside, csaToggle));
  v->SetSelected(true);
  EXPECT_FALSE(v->Selectable(inside, csaToggle));
  EXPECT_FALSE(v->Selectable(outside, csaSelect));
  // With a rectangle of its own, the value is tested by overlap instead of by its number: 7 to 9
  // meets 6 to 8, so it qualifies although 5 lies outside. The next one starts at 9 and misses.
  EXPECT_TRUE(v->Selectable(outside, TRectF(7, 1, 9, 2), csaSelect));
  EXPECT_FALSE(v->Selectable(outside, TRectF(9, 1, 10, 2), csaSelect));
}

TEST(TQVChartValues, CaptionsCopiedByAssignOrAppendDoNotMarkTheCollection) {
  TQVChartValues source(nullptr, TQVChartValue::StaticClass());
  source.Add(1, "one");
  EXPECT_TRUE(source.GetHasCaptions());
  TQVChartValues assigned(nullptr, TQVChartValue::StaticClass()), appended(nullptr, TQVChartValue::StaticClass());
  assigned.Assign(&source);
  appended.Append(&source);
  // The copied text is present while the flag stays false; it takes a caption set on a value of
  // the collection itself to raise it.
  for (TQVChartValues* values : {&assigned, &appended}) {
    EXPECT_EQ(values->GetItem(0)->GetCaption(), "one");
    EXPECT_FALSE(values->GetHasCaptions());
    values->GetItem(0)->SetCaption("two");
    EXPECT_TRUE(values->GetHasCaptions());
    values->GetItem(0)->SetCaption("");
    EXPECT_TRUE(values->GetHasCaptions());  // never reset
  }
}

TEST(TQVChartValues, AssignCopiesSettingsAndValuesCloneMakesTheSameClass) {
  TXYTestValues source;
  source.SetLimit(5);
  source.SetSortOrder(soDescending);
  source.SetSorted(true);
  source.Add({3, 30}, "c");
  source.Add({1, 10}, "a");
  TXYTestValues copy;
  copy.Assign(&source);
  EXPECT_EQ(copy.GetLimit(), 5);
  EXPECT_TRUE(copy.GetSorted());
  EXPECT_EQ(copy.GetSortOrder(), soDescending);
  EXPECT_EQ(Numbers(copy, 1), (std::vector<double>{30, 10}));
  EXPECT_EQ(copy.GetMaxValue(1), 30);
  // Appended copies take their places in a sorted collection.
  source.Append(&source);
  EXPECT_EQ(Numbers(source, 1), (std::vector<double>{30, 30, 10, 10}));

  TQVChartValues plain(nullptr, TQVChartValue::StaticClass());
  Fill(plain, {4, 5});
  // The caller owns the clone, and its values are separate objects: setting its first number to 9
  // leaves the 4 in the original.
  std::unique_ptr<TQVChartValues> clone = plain.Clone();
  EXPECT_EQ(clone->ClassType(), plain.ClassType());
  EXPECT_EQ(Numbers(*clone), Numbers(plain));
  clone->GetItem(0)->SetValue(0, 9);
  EXPECT_EQ(plain.GetItem(0)->GetValue(0), 4);

  TStringList lines;
  plain.AssignTo(lines);
  EXPECT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines[1], "(5.00)");
  // Each line carries a pointer to the collection's own value, not to a copy.
  EXPECT_EQ(lines.GetObject(1), plain.GetItem(1));
  TFont notValues;
  EXPECT_THROW(plain.Assign(&notValues), EConvertError);
}

TEST(TQVChartValue, MoreThanSixDimensionsAndBackSurviveAssignment) {
  class TWideValues : public TQVChartValues {
   public:
    TWideValues() : TQVChartValues(nullptr, TQVChartValue::StaticClass()) { SetDimensionCount(8); }
  } wide;
  TQVChartValue* w = wide.Add({1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_EQ(w->GetValueCount(), 8);
  EXPECT_EQ(wide.GetMaxValue(7), 8);
  TQVChartValues holder(nullptr, TQVChartValue::StaticClass());
  // The holder has a single dimension, yet its value takes over all eight numbers on assignment
  // and shrinks back to one afterwards. The number count belongs to the value and follows the
  // source, not the collection.
  TQVChartValue* target = holder.Add(0);
  target->Assign(w);
  ASSERT_EQ(target->GetValueCount(), 8);
  EXPECT_EQ(target->GetValue(7), 8);
  target->SetValue(7, 80);
  EXPECT_EQ(target->GetValue(7), 80);
  EXPECT_EQ(w->GetValue(7), 8);
  target->Assign(holder.Add(3));
  EXPECT_EQ(target->GetValueCount(), 1);
  EXPECT_EQ(target->GetValue(0), 3);
}

// Numbers are kept inside the value up to a small count and on the heap beyond it: every count survives
// assignment in both directions, and a value keeps its own copy.
TEST(TQVChartValue, EveryDimensionCountSurvivesAssignment) {
  class TValues : public TQVChartValues {
   public:
    explicit TValues(int32_t N) : TQVChartValues(nullptr, TQVChartValue::StaticClass()) { SetDimensionCount(N); }
  };
  // The nested loops cover all sixteen pairs, so assignment grows, shrinks and keeps the size of
  // the target's storage.
  for (int32_t from : {1, 2, 3, 6}) {
    for (int32_t to : {1, 2, 3, 6}) {
      SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
      TValues source(from), target(to);
      std::vector<double> numbers;
      for (int32_t i = 0; i < from; ++i) numbers.push_back(i + 0.5);
      TQVChartValue* s = source.Add(numbers);
      // The six nines are cut to the target's own dimension count, so the value starts with as
      // many numbers as that collection stores.
      TQVChartValue* t = target.Add({9, 9, 9, 9, 9, 9});
      t->Assign(s);
      ASSERT_EQ(t->GetValueCount(), from);
      EXPECT_EQ(std::vector<double>(t->GetValueArray().begin(), t->GetValueArray().end()), numbers);
      t->SetValue(from - 1, -1);
      // The source's last number is (from - 1) + 0.5, or 2.5 for three dimensions. It must survive
      // the write of -1 to the copy, which would reach it if the two shared storage.
      EXPECT_EQ(s->GetValue(from - 1), from - 0.5);
      // A fresh value with the target's own count takes the copy back to its first size, so one
      // object goes through both directions.
      t->Assign(target.Add({7, 7, 7, 7, 7, 7}));
      EXPECT_EQ(t->GetValueCount(), to);
      EXPECT_EQ(t->GetValue(to - 1), 7);
    }
  }
}

// Caption and tag are rare fields: a value without them reads them empty, and assignment copies them both
// ways, also clearing them.
TEST(TQVChartValue, CaptionAndTagTravelWithAssignment) {
  TQVChartValues values(nullptr, TQVChartValue::StaticClass());
  TQVChartValue* plain = values.Add(1);
  EXPECT_EQ(plain->GetCaption(), "");
  EXPECT_EQ(plain->GetTag(), 0);
  // Writing the default to a value that has no tag must be harmless and leave it reading as empty.
  plain->SetTag(0);
  TQVChartValue* rich = values.Add(2, "two");
  rich->SetTag(42);
  TQVChartValue* copy = values.Add(3);
  copy->Assign(rich);
  EXPECT_EQ(copy->GetCaption(), "two");
  EXPECT_EQ(copy->GetTag(), 42);
  EXPECT_EQ(copy->GetDisplayName(), "two (2.00)");
  copy->Assign(plain);
  EXPECT_EQ(copy->GetCaption(), "");
  EXPECT_EQ(copy->GetTag(), 0);
  // Clearing one rare field must not take the other with it: the tag of 42 stays.
  rich->SetCaption("");
  EXPECT_EQ(rich->GetCaption(), "");
  EXPECT_EQ(rich->GetTag(), 42);
}

namespace {

// A value that records which item it was told about, so that a test can see a free notification
// arrive.
class TWatchingValue : public TQVChartValue {
  QV_CLASS(TWatchingValue)
 public:
  explicit TWatchingValue(TCollection* Collection) : TQVChartValue(Collection) {}
  // Compared by address only. By the time a test looks at it, the item it points to has been
  // destroyed.
  TGCollectionItem* Gone = nullptr;

 protected:
  void Notification(TGCollectionItem* Item) override { Gone = Item; }
};
QV_DEFINE_CLASS(TWatchingValue, TQVChartValue, (MakeInstance<TWatchingValue, TCollection>), nullptr, 0)

}  // namespace

// Free notification shares the extension with caption and tag: links work beside them, in either order of
// deletion, and leave them intact.
TEST(TQVChartValue, FreeNotificationBesideRareFields) {
  for (bool watchedFirst : {true, false}) {
    TQVChartValues values(nullptr, TWatchingValue::StaticClass());
    auto* watcher = As<TWatchingValue>(values.Add(1, "watcher"));
    TQVChartValue* watched = values.Add(5, "watched");
    watched->SetTag(7);
    watcher->FreeNotification(watched);
    EXPECT_EQ(watched->GetCaption(), "watched");
    EXPECT_EQ(watched->GetTag(), 7);
    if (watchedFirst) {
      // Deleting the item directly, without going through the collection, must still reach the
      // watcher, whose own caption stays in place.
      delete watched;
      EXPECT_EQ(watcher->Gone, watched);
      EXPECT_EQ(watcher->GetCaption(), "watcher");
    } else {
      // The reverse order: the watcher leaves first, taking itself out of the collection, and the
      // watched value lives on with its caption.
      delete watcher;
      EXPECT_EQ(values.Count(), 1);
      EXPECT_EQ(values.GetItem(0)->GetCaption(), "watched");
    }
  }
}

namespace {

// The extremes of dimension D over First..Last, value by value.
TQVValueExtremes ScanExtremes(const TQVChartValues& Values, int32_t D, int32_t First, int32_t Last) {
  // The NaN extremes and indexes of -1 are the answer for a run that holds no numbers, whether it
  // is empty or all NaN.
  TQVValueExtremes e{NaN, NaN, -1, -1, 0, 0};
  for (int32_t i = std::max(First, 0); i <= std::min(Last, Values.Count() - 1); ++i) {
    const TQVChartValue* v = Values.GetItem(i);
    double x = v->GetValue(D);
    // Hidden values are counted but still take part in the extremes. The count comes before the
    // NaN test, so a hidden NaN is included in both counts.
    if (!v->GetVisible()) ++e.HiddenCount;
    if (std::isnan(x)) {
      ++e.NaNCount;
      continue;
    }
    // The index test lets the first number replace the initial NaN, against which a comparison
    // would be false. The strict comparison then keeps the earliest of equal extremes.
    if (e.MinIndex < 0 || x < e.Minimum) e.Minimum = x, e.MinIndex = i;
    if (e.MaxIndex < 0 || x > e.Maximum) e.Maximum = x, e.MaxIndex = i;
  }
  return e;
}

void ExpectSameExtremes(const TQVValueExtremes& A, const TQVValueExtremes& B) {
  EXPECT_TRUE(SameNumbers({A.Minimum, A.Maximum}, {B.Minimum, B.Maximum}))
      << A.Minimum << " " << A.Maximum << " vs " << B.Minimum << " " << B.Maximum;
  EXPECT_EQ(A.MinIndex, B.MinIndex);
  EXPECT_EQ(A.MaxIndex, B.MaxIndex);
  EXPECT_EQ(A.NaNCount, B.NaNCount);
  EXPECT_EQ(A.HiddenCount, B.HiddenCount);
}

}  // namespace

// Block extremes answer what a scan of the values answers, through every kind of change: additions at
// the end and in the middle of a sorted collection, deletions at either end, changed numbers that move a
// value or keep it in place, NaNs, hidden values, assignment and sorting.
TEST(TQVChartValues, BlockExtremesFollowEveryChange) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> number(-100, 100);
  std::uniform_int_distribution<int32_t> percent(0, 99);
  for (bool sorted : {false, true}) {
    SCOPED_TRACE(sorted);
    TXYTestValues values;
    values.SetSorted(sorted);
    for (int32_t i = 0; i < 1000; ++i) values.Add({double(i), number(random)});
    for (int32_t round = 0; round < 300; ++round) {
      const int32_t n = values.Count();
      // Each round removes at most one value, so after 300 rounds at least 700 of the 1000 remain
      // and this range is never empty.
      std::uniform_int_distribution<int32_t> index(0, n - 1);
      switch (percent(random) % 9) {
        case 0:
          values.Add({number(random) * 10, number(random)});
          break;
        case 1:
          values.Delete(0);
          break;
        case 2:
          values.Delete(n - 1);
          break;
        case 3:
          values.GetItem(index(random))->SetValue(1, number(random));
          break;
        case 4:
          // X is drawn from a far wider range than most of its neighbours' spacing, so in a sorted
          // collection this change usually moves the value and shifts the blocks between its old
          // and new place.
          values.GetItem(index(random))->SetValue(0, number(random) * 10);
          break;
        case 5:
          values.GetItem(index(random))->SetValue(1, NaN);
          break;
        case 6:
          values.GetItem(index(random))->SetVisible(percent(random) < 50);
          break;
        case 7:
          values.GetItem(index(random))->Assign(values.GetItem(index(random)));
          break;
        case 8:
          if (percent(random) < 10) {
            // Sorted must be switched off first, because Sort does nothing on a sorted collection.
            // Sort then sets it again, so a run that began unsorted continues as a sorted one from
            // here.
            values.SetSorted(false);
            values.Sort();
          }
          break;
      }
      for (int32_t d : {0, 1}) {
        // The bounds may fall up to five places outside the collection at either end, so the
        // clamping of ranges is tested along with their contents.
        std::uniform_int_distribution<int32_t> at(-5, values.Count() + 5);
        int32_t a = at(random), b = at(random);
        ExpectSameExtremes(values.GetExtremes(d, std::min(a, b), std::max(a, b)),
                           ScanExtremes(values, d, std::min(a, b), std::max(a, b)));
      }
      std::span<const TQVValueExtremes> blocks = values.GetBlockExtremes(1);
      // The block count is rounded up: one full block plus a single value gives two entries, the
      // last covering just that value.
      ASSERT_EQ(blocks.size(), static_cast<size_t>((values.Count() + TQVChartValues::ExtremesBlockSize - 1) /
                                                   TQVChartValues::ExtremesBlockSize));
      const int32_t k = static_cast<int32_t>(blocks.size()) / 2;
      ExpectSameExtremes(blocks[static_cast<size_t>(k)], ScanExtremes(values, 1, k * TQVChartValues::ExtremesBlockSize,
                                                                      (k + 1) * TQVChartValues::ExtremesBlockSize - 1));
      // Stops at the first round that went wrong, since later rounds would build on the same state
      // and repeat the failure.
      if (HasFailure()) return;
    }
  }
}

TEST(TQVChartValues, ExtremesOfEmptyRunsAndOfTheIndexDimension) {
  TXYTestValues values;
  EXPECT_TRUE(values.GetBlockExtremes(0).empty());
  EXPECT_EQ(values.GetExtremes(1, 0, 10).MinIndex, -1);
  for (int32_t i = 0; i < 200; ++i) values.Add({double(i), 5});
  // Dimension 2 is past the two stored ones and stands for the index, so the extremes are the
  // bounds of the range themselves.
  TQVValueExtremes index = values.GetExtremes(2, 10, 150);
  EXPECT_EQ(index.Minimum, 10);
  EXPECT_EQ(index.Maximum, 150);
  TQVValueExtremes ties = values.GetExtremes(1, 3, 199);
  EXPECT_EQ(ties.MinIndex, 3);  // the first of equal extremes
  EXPECT_EQ(ties.MaxIndex, 3);
  // A range whose start lies after its end is treated as empty.
  EXPECT_EQ(values.GetExtremes(1, 150, 10).MinIndex, -1);
  EXPECT_TRUE(values.GetBlockExtremes(-1).empty());
  // The index dimension is answered by GetExtremes but has no blocks, so asking for them gives an
  // empty span, as a negative dimension does.
  EXPECT_TRUE(values.GetBlockExtremes(2).empty());
}

TEST(TQVChartValues, NotifyEventsAndStreaming) {
  TQVChartValues values(nullptr, TQVChartValue::StaticClass());
  std::vector<TCollectionNotification> seen;
  values.SetOnNotify([&](TQVChartValue*, TCollectionNotification A) { seen.push_back(A); });
  values.Add(1);
  values.Delete(0);
  // One deletion is reported twice, first as the value is extracted and then as it is deleted, so
  // a handler that counts removals should react to just one of them.
  EXPECT_EQ(seen, (std::vector<TCollectionNotification>{cnAdded, cnExtracting, cnDeleting}));

  values.SetOnNotify(nullptr);
  values.SetLimit(4);
  values.Add(2, "two", 0xFF102030);
  values.Add(3);
  std::string json = WriteProperties(values);
  EXPECT_NE(json.find("\"Limit\": 4"), std::string::npos) << json;
  EXPECT_NE(json.find("\"Caption\": \"two\""), std::string::npos) << json;
  EXPECT_NE(json.find("#FF102030"), std::string::npos) << json;  // colours are stored without a series
  TQVChartValues read(nullptr, TQVChartValue::StaticClass());
  ReadProperties(read, json);
  EXPECT_EQ(read.GetLimit(), 4);
  EXPECT_EQ(Numbers(read), (std::vector<double>{2, 3}));
  EXPECT_EQ(read.GetItem(0)->GetColor(), 0xFF102030u);
}

TEST(SortedCollectionBracket, ValuesChangedInsideABracketAreOrderedWhenItCloses) {
  TXYTestValues values;
  values.SetSorted(true);
  values.Add({4, 0});
  values.Add({8, 0});
  int changes = 0;
  values.SetOnNotify([&](TQVChartValue*, TCollectionNotification) { ++changes; });
  {
    TCollectionUpdate bracket(values);
    values.Add({5, 1}, "first five");
    values.Add({3, 0});
    values.Add({5, 2}, "second five");
    values.GetItem(0)->SetValue(0, 9);  // the 4 becomes the largest
    values.Add({-1, 0});
    // Inside the bracket the values stay where they were put.
    EXPECT_EQ(Numbers(values), (std::vector<double>{9, 8, 5, 3, 5, -1}));
  }
  EXPECT_EQ(Numbers(values), (std::vector<double>{-1, 3, 5, 5, 8, 9}));
  // Ordering at the close is stable: the two fives keep the order in which they were added.
  EXPECT_EQ(values.GetItem(2)->GetCaption(), "first five");
  EXPECT_EQ(values.FindClosest(8), 4);
  // Neither the changed number nor the reordering at the close is reported, so the handler runs
  // once for each of the four additions.
  EXPECT_EQ(changes, 4);  // the additions only

  // One value out of place moves to it; a value that left before the bracket closed is not looked for.
  {
    TCollectionUpdate bracket(values);
    // The last value, 9, becomes 0 and has to travel from index 5 to index 1 when the bracket
    // closes.
    values.GetItem(5)->SetValue(0, 0);
  }
  EXPECT_EQ(Numbers(values), (std::vector<double>{-1, 0, 3, 5, 5, 8}));
  {
    TCollectionUpdate bracket(values);
    values.GetItem(0)->SetValue(0, 100);
    // The value just changed to 100 is destroyed while the bracket is still open, so closing it
    // must not follow a leftover reference to that value.
    values.Delete(0);
  }
  EXPECT_EQ(Numbers(values), (std::vector<double>{0, 3, 5, 5, 8}));
}

TEST(SortedCollectionBracket, AValueOutOfPlaceWhoseLaterNeighbourIsCountedEndsInOrder) {
  // As a form is read: each value is added at the end and then given its number. The 30 is in order when it is
  // set; only the 20 after it is found out of order, and moving the 20 alone would leave the 30 before the 21.
  TXYTestValues values;
  // The items below set Value, which is dimension 1 in this class, so the collection has to sort
  // by that dimension for their numbers to decide the order.
  values.SetSortByDimension(1);
  ReadProperties(
      values,
      R"({"Sorted": true, "items": [{"Value": 10}, {"Value": 30}, {"Value": 20}, {"Value": 21}, {"Value": 22}]})");
  EXPECT_EQ(Numbers(values, 1), (std::vector<double>{10, 20, 21, 22, 30}));
}
