// Rolling windows: each target value is the computation over the last N source values, or over the source
// values of the last span of X, up to one source value.

#include <filesystem>
#include <fstream>

#include "FunctionTestSupport.h"
#include "qv/ui/FormFile.h"

using namespace qv;
using namespace qvtest;

namespace {

// Checks rolling periods, where the window moves on by one source value at a time. The first two
// tests set up a function in code and compare moving averages and recorded windows with results
// worked out by hand or by a plain loop. The last one writes a CSV file and a form file, loads the
// form and checks the averages it filled. This function supplies repeatable prices to the tests
// that need them.
double PriceOf(int I) { return 100 + ((I * 37) % 23) - 0.5 * (I % 3); }

}  // namespace

TEST_F(FunctionFixture, RollingCountsGiveMovingAverages) {
  for (int i = 0; i < 30; ++i) Source->GetValues()->Add(1000 + i, PriceOf(i));
  Function->SetSourceChart(Source);
  Function->SetTargetChart(Target);
  Function->SetFunctionType(cftAverage);
  Function->SetPeriod(cfpValueCount);
  Function->SetPeriodValue(5);
  EXPECT_EQ(Target->GetValues()->Count(), 6) << "without Rolling: consecutive blocks of five";
  Function->SetRolling(true);
  // Setting Rolling recomputes the target at once. Thirty values with a window of five give 30 - 5
  // + 1 = 26 results, so the window ending at i is item i - 4.
  ASSERT_EQ(Target->GetValues()->Count(), 26) << "one average per value from the fifth on";
  for (int i = 4; i < 30; ++i) {
    double sum = 0;
    for (int k = i - 4; k <= i; ++k) sum += PriceOf(k);
    const TQV2DChartValue* v = Target->GetValues()->GetItem(i - 4);
    EXPECT_EQ(v->GetX(), 1000 + i) << "stamped with the window's last value";
    EXPECT_NEAR(v->GetY(), sum / 5, 1e-12) << i;
  }
  Function->SetFunctionType(cftMaximum);
  // Forty exceeds the thirty source values, and incomplete windows give no result.
  Function->SetPeriodValue(40);
  EXPECT_EQ(Target->GetValues()->Count(), 0) << "no value has forty before it";
}

TEST_F(FunctionFixture, RollingSpansTakeTheValuesOfTheLastSpanOfX) {
  // X 0, 1, 2, 4, 7, 8, 9, 12: a span of 3 holds the values with x in (x - 3, x].
  const double xs[] = {0, 1, 2, 4, 7, 8, 9, 12};
  for (double x : xs) Source->GetValues()->Add(x, x * 10);
  Record();
  Function->SetPeriod(cfpXInterval);
  Function->SetPeriodValue(3);
  Function->SetRolling(true);
  Function->SetSourceChart(Source);
  Function->SetTargetChart(Target);
  // The window's lower end is open: for x = 7 it is (4, 7], so the value at 4 stays out and index
  // 4 stands alone. For x = 4 it is (1, 4], indexes 2 to 3.
  EXPECT_EQ(Run(), (TPeriods{{2, 3, 4}, {4, 4, 7}, {4, 5, 8}, {4, 6, 9}, {7, 7, 12}}))
      << "from the first value whose window lies within the data (x - 3 >= 0)";
}

TEST(RollingWindows, AFormComputesTwentyAndFiftyDayAverages) {
  const std::filesystem::path dir = std::filesystem::path(QV_TEST_OUTPUT_DIR) / "rolling";
  std::filesystem::create_directories(dir);
  {
    std::ofstream csv(dir / "prices.csv");
    csv << "Date,Close\n";
    for (int i = 0; i < 120; ++i)
      csv << FormatDateTime("yyyy-mm-dd", EncodeDate(2008, 1, 1) + i) << "," << PriceOf(i) << "\n";
  }
  // The temporary stream closes at the end of this statement, and the block above closes the CSV
  // file, so both are complete on disk before the form is read.
  std::ofstream(dir / "form.json") << R"({"qvchart": 1, "components": [
    {"class": "TQVLineChart", "name": "Close"},
    {"class": "TQVLineChart", "name": "Avg20"},
    {"class": "TQVLineChart", "name": "Avg50"},
    {"class": "TQVFMXChartFunction", "name": "F20", "properties": {"FunctionType": "cftAverage",
      "Period": "cfpValueCount", "PeriodValue": 20, "Rolling": true, "SourceChart": "Close", "TargetChart": "Avg20"}},
    {"class": "TQVFMXChartFunction", "name": "F50", "properties": {"FunctionType": "cftAverage",
      "Period": "cfpValueCount", "PeriodValue": 50, "Rolling": true, "IncrementalAppend": true,
      "SourceChart": "Close", "TargetChart": "Avg50"}},
    {"class": "TQVChartCsvSource", "name": "S", "properties": {"FileName": "prices.csv", "Chart": "Close",
      "Columns": "Date, Close"}}]})";
  auto form = ReadFormFile((dir / "form.json").string());
  auto* avg20 = static_cast<TQVLineChart*>(form->FindComponent("Avg20"));
  auto* avg50 = static_cast<TQVLineChart*>(form->FindComponent("Avg50"));
  // 120 - 20 + 1 = 101 windows, and 120 - 50 + 1 = 71 for the longer average.
  ASSERT_EQ(avg20->GetValues()->Count(), 101);
  ASSERT_EQ(avg50->GetValues()->Count(), 71);
  double sum = 0;
  // The last window covers prices 70 to 119, which makes it item 70, dated 119 days after the
  // first.
  for (int k = 70; k < 120; ++k) sum += PriceOf(k);
  EXPECT_NEAR(avg50->GetValues()->GetItem(70)->GetY(), sum / 50, 1e-9);
  EXPECT_EQ(avg50->GetValues()->GetItem(70)->GetX(), EncodeDate(2008, 1, 1) + 119);
}
