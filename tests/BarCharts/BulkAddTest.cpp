/*
 * Checks that adding whole columns in one call leaves a series with the same rows as adding its
 * values one by one. Two tests fill one series through the column overload and a twin through a
 * loop of single adds, then compare the rows the two hold. A third compares a size-limited series
 * with rows written out by hand. Each series is cleared before it is filled, so values it may
 * start with do not count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qv/BarCharts.h"
#include "qv/ChartPanel.h"
#include "qv/Charts.h"

using namespace qv;

namespace {

// Copies the numbers out of a series, so that two series compare with a plain ==. A NaN would make
// equal rows unequal.
std::vector<std::vector<double>> Rows(const TQVChartValues& Values) {
  std::vector<std::vector<double>> rows;
  for (const TQVChartValue* v : Values) rows.emplace_back(v->GetValueArray().begin(), v->GetValueArray().end());
  return rows;
}

// Xs out of order (with a NaN) and Ys with an infinity.
const std::vector<double> Xs{3, 1, 4, 1.5, 5, NAN, 2, 6}, Ys{10, 20, -5, 7, INFINITY, 0, 2, 1};

}  // namespace

TEST(BulkAdd, ColumnsGiveWhatValueByValueAddsGive) {
  for (const bool sorted : {false, true}) {
    TComponent form(nullptr);
    auto* bulk = new TQVLineChart(&form);
    auto* single = new TQVLineChart(&form);
    for (TQVLineChart* line : {bulk, single}) {
      line->GetValues()->Clear();
      line->GetValues()->SetSorted(sorted);
    }
    for (size_t i = 0; i < Xs.size(); ++i) single->GetValues()->Add(Xs[i], Ys[i]);
    int changes = 0, announced = 0;
    // The column add must raise one change event for all eight values, yet still announce each
    // value as added.
    bulk->SetOnValueChange([&](TObject*, TQVChartValue*) { ++changes; });
    bulk->GetValues()->SetOnNotify([&](TQVChartValue*, TCollectionNotification A) { announced += A == cnAdded; });
    bulk->GetValues()->Add(Xs, Ys);
    EXPECT_EQ(changes, 1) << "sorted " << sorted;
    EXPECT_EQ(announced, int(Xs.size()));
    const auto got = Rows(*bulk->GetValues()), want = Rows(*single->GetValues());
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
      for (size_t d = 0; d < 2; ++d)
        EXPECT_TRUE(got[i][d] == want[i][d] || (std::isnan(got[i][d]) && std::isnan(want[i][d])))
            << "sorted " << sorted << " row " << i << " dimension " << d;
  }
}

TEST(BulkAdd, CandlesAndHighLowAverageValuesAreNormalisedLikeOneAtATime) {
  TComponent form(nullptr);
  // The third row has High 29 below Low 31, and the averages 30 and 15 lie outside their ranges,
  // so normalising has work to do.
  const std::vector<double> x{1, 2, 3}, open{10, 20, 30}, close{12, 18, 30}, high{11, 25, 29}, low{9, 19, 31};
  auto* bulk = new TQVCandleStickChart(&form);
  auto* single = new TQVCandleStickChart(&form);
  bulk->GetValues()->Clear();
  single->GetValues()->Clear();
  bulk->GetValues()->Add(x, open, close, high, low);
  for (size_t i = 0; i < x.size(); ++i) single->GetValues()->Add(x[i], open[i], close[i], high[i], low[i]);
  EXPECT_EQ(Rows(*bulk->GetValues()), Rows(*single->GetValues()));

  const std::vector<double> average{10, 30, 15};
  auto* hlaBulk = new TQVHighLowAverageChart(&form);
  auto* hlaSingle = new TQVHighLowAverageChart(&form);
  hlaBulk->GetValues()->Clear();
  hlaSingle->GetValues()->Clear();
  hlaBulk->GetValues()->Add(x, average, high, low);
  for (size_t i = 0; i < x.size(); ++i) hlaSingle->GetValues()->Add(x[i], average[i], high[i], low[i]);
  EXPECT_EQ(Rows(*hlaBulk->GetValues()), Rows(*hlaSingle->GetValues()));

  // Columns of different lengths add nothing.
  const std::vector<double> two{1, 2};
  // The count of 3 afterwards shows that the refused call stored no partial rows.
  EXPECT_THROW(bulk->GetValues()->Add(x, open, close, high, two), EInvalidArgument);
  EXPECT_THROW(hlaBulk->GetValues()->Add(two, average, high, low), EInvalidArgument);
  EXPECT_EQ(bulk->GetValues()->Count(), 3);
}

TEST(BulkAdd, ARollingWindowKeepsTheNewestValues) {
  TComponent form(nullptr);
  auto* line = new TQVLineChart(&form);
  line->GetValues()->Clear();
  line->GetValues()->SetLimit(3);
  const std::vector<double> x{0, 1, 2, 3, 4}, y{0, 10, 20, 30, 40};
  line->GetValues()->Add(x, y);
  EXPECT_EQ(Rows(*line->GetValues()), (std::vector<std::vector<double>>{{2, 20}, {3, 30}, {4, 40}}));
  // Empty columns have equal lengths, so they are accepted and leave the window alone.
  line->GetValues()->Add(std::span<const double>(), std::span<const double>());
  EXPECT_EQ(line->GetValues()->Count(), 3);
}
