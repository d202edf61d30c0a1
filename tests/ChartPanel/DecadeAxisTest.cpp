// The decade logarithmic axis: values mapped by their logarithm, ticks and labels at the powers of the base.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "qv/ChartBasics/QVObjects.h"
#include "qv/ChartPanel.h"
#include "qv/rtl.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;

namespace {

std::unique_ptr<TQVChartAxis> DecadeAxis(double Min, double Max) {
  auto axis = std::make_unique<TQVChartAxis>(nullptr);
  axis->SetLocation(calLeft);
  axis->SetMaximum(Max);
  axis->SetMinimum(Min);
  axis->SetOptions(axis->GetOptions() + aoLogarithmic);
  axis->SetLogDecades(true);
  return axis;
}

// The labels a left axis of Length pixels draws, from the top down.
std::vector<std::string> LabelsOver(TQVChartAxis& Axis, float Length) {
  TRecordingCanvas canvas;
  const TRectF r(0, 0, 80, Length);
  Axis.CalculateBounds(canvas, r);
  canvas.Clear();
  Axis.Draw(canvas, r);
  std::vector<std::string> texts;
  for (const TRecordedOp* op : canvas.OpsNamed("FillText")) texts.push_back(op->Text);
  return texts;
}

}  // namespace

TEST(DecadeAxis, MapsByTheLogarithmOfTheValue) {
  auto axis = DecadeAxis(1, 100);
  const TRectF r(0, 0, 80, 300);
  EXPECT_EQ(axis->AxisToPixel(1, r), 300);
  EXPECT_EQ(axis->AxisToPixel(10, r), 150) << "each decade takes the same length";
  EXPECT_EQ(axis->AxisToPixel(100, r), 0);
  EXPECT_NEAR(axis->PixelToAxis(150, r, false), 10, 1e-9);
  EXPECT_NEAR(axis->PixelToAxis(75, r, false), std::sqrt(10.0) * 10, 1e-9);
  for (double gap : {0.0, -5.0, std::nan("")}) EXPECT_TRUE(std::isnan(axis->AxisToPixel(gap, r))) << gap;
  // A window reaching to 0 maps as three decades below its top.
  auto zero = DecadeAxis(0, 1000);
  EXPECT_EQ(zero->AxisToPixel(1, r), 300);
  EXPECT_EQ(zero->AxisToPixel(10, r), 200);
  // Without LogDecades the axis keeps its own logarithmic mapping.
  axis->SetLogDecades(false);
  EXPECT_NE(axis->AxisToPixel(10, r), 150);
}

TEST(DecadeAxis, LabelsThePowersOverSeveralRanges) {
  const struct {
    double Min, Max;
    float Length;
    std::vector<std::string> Labels;
  } cases[] = {
      {1, 500, 300, {"100", "10", "1"}},
      {1, 1e6, 300, {"1,000,000", "100,000", "10,000", "1,000", "100", "10", "1"}},
      {1, 1e6, 100, {"1,000,000", "10,000", "100", "1"}},  // every second power when they crowd
      {0.001, 1, 300, {"1", "0.1", "0.01", "0.001"}},
      {1e-6, 1e-4, 300, {"1E-4", "1E-5", "1E-6"}},
      // Less than two powers: the densest of 1..9, 1-2-3-5-7 and 1-2-5 times them that fits.
      {20, 80, 300, {"80", "70", "60", "50", "40", "30", "20"}},
      {85, 750, 300, {"700", "500", "300", "200", "100"}},
      {20, 80, 40, {"50", "20"}},
      {2, 1e12, 100, {"10,000,000,000", "100,000"}},
  };
  for (const auto& c : cases) {
    auto axis = DecadeAxis(c.Min, c.Max);
    EXPECT_EQ(LabelsOver(*axis, c.Length), c.Labels) << c.Min << ".." << c.Max << " over " << c.Length;
  }
}

TEST(DecadeAxis, MinorTicksAtTwoToNineTimesThePowers) {
  auto axis = DecadeAxis(1, 500);
  LabelsOver(*axis, 300);
  EXPECT_EQ(axis->GetDecadeTickValues(), (std::vector<double>{100, 10, 1}));
  const std::vector<double>& minor = axis->GetDecadeMinorValues();
  ASSERT_EQ(minor.size(), 20u);
  EXPECT_EQ(minor.front(), 2);
  EXPECT_EQ(minor[8], 20);
  EXPECT_EQ(minor.back(), 500);
  // Crowded decades get no minor ticks.
  auto dense = DecadeAxis(1, 1e6);
  LabelsOver(*dense, 100);
  EXPECT_TRUE(dense->GetDecadeMinorValues().empty());
}

TEST(DecadeAxis, TheCleanLookChoosesIt) {
  TQVChartPanel panel(nullptr);
  EXPECT_FALSE(panel.GetLeftAxis()->GetLogDecades());
  panel.SetLook(clClean);
  EXPECT_TRUE(panel.GetLeftAxis()->GetLogDecades());
  EXPECT_FALSE(panel.GetLeftAxis()->MapsByDecades()) << "only on logarithmic axes";
}

// An axis over part of the plot has its title beside that part.
TEST(AxisTitle, IsCentredOnTheAxisOwnBand) {
  const struct {
    TQVChartAxisLocation Location;
    int32_t Start, End;
    float Centre;  // along the axis, in a 400 x 300 rectangle at (0, 0)
  } cases[] = {{calLeft, 0, 100, 150}, {calRight, 80, 100, 270}, {calLeft, 0, 70, 105}, {calBottom, 50, 100, 300}};
  for (const auto& c : cases) {
    TQVChartAxis axis(nullptr);
    axis.SetLocation(c.Location);
    axis.SetMaximum(10);
    axis.GetTitle()->SetText("Volume");
    axis.SetEndPosition(c.End);
    axis.SetStartPosition(c.Start);
    TRecordingCanvas canvas;
    const TRectF r(0, 0, 400, 300);
    axis.CalculateBounds(canvas, r);
    canvas.Clear();
    axis.Draw(canvas, r);
    const TRecordedOp* title = nullptr;
    for (const TRecordedOp* op : canvas.OpsNamed("FillText"))
      if (op->Text == "Volume") title = op;
    ASSERT_NE(title, nullptr);
    const TRectF& t = title->Rect;
    const bool vertical = c.Location == calLeft || c.Location == calRight;
    EXPECT_NEAR(vertical ? (t.Top + t.Bottom) / 2 : (t.Left + t.Right) / 2, c.Centre, 1) << c.Start << ".." << c.End;
  }
}

TEST(AxisLabelScale, ShowsThousandsOrMillionsWithASuffix) {
  TQVChartAxis axis(nullptr);
  EXPECT_EQ(axis.FormatValue(45000000), "45,000,000");
  axis.SetLabelScale(1e6);
  axis.SetLabelSuffix(" M");
  EXPECT_EQ(axis.FormatValue(45000000), "45 M");
  EXPECT_EQ(axis.FormatValue(2500000), "2.5 M");
  axis.SetLabelScale(1000);
  axis.SetLabelSuffix("k");
  EXPECT_EQ(axis.FormatValue(1234), "1.234k");
  for (double bad : {0.0, -5.0, std::nan("")}) {
    axis.SetLabelScale(bad);
    EXPECT_EQ(axis.GetLabelScale(), 1) << bad;
  }
  auto form = ReadForm(R"({"qvchart": 1, "components": [{"class": "TQVChartPanel", "name": "P",
    "properties": {"RightAxis": {"LabelScale": 1000000, "LabelSuffix": " M"}}}]})");
  auto* panel = static_cast<TQVChartPanel*>(form->FindComponent("P"));
  EXPECT_EQ(panel->GetRightAxis()->FormatValue(3e7), "30 M");
}

TEST(DecadeAxis, MapsAWindowOfMoreDecadesThanARatioHolds) {
  // 1e-200 .. 1e200 and a subnormal bottom: the ratio of the ends is beyond a double, their logarithms are not.
  const TRectF r(0, 0, 80, 400);
  auto wide = DecadeAxis(1e-200, 1e200);
  EXPECT_EQ(wide->AxisToPixel(1e-200, r), 400);
  EXPECT_EQ(wide->AxisToPixel(1, r), 200);
  EXPECT_EQ(wide->AxisToPixel(1e200, r), 0);
  EXPECT_NEAR(std::log10(wide->PixelToAxis(200, r, false)), 0, 1e-6);
  EXPECT_NEAR(std::log10(wide->PixelToAxis(100, r, false)), 100, 1e-6);
  auto subnormal = DecadeAxis(1e-320, 1e80);
  EXPECT_EQ(subnormal->AxisToPixel(1, r), 80);
  EXPECT_NEAR(std::log10(subnormal->PixelToAxis(80, r, false)), 0, 1e-6);
  // Its labels are powers of ten, as on any decade axis.
  const std::vector<std::string> labels{"1E200", "1E150", "1E100", "1E50", "1", "1E-50", "1E-100", "1E-150", "1E-200"};
  EXPECT_EQ(LabelsOver(*wide, 400), labels);
}
