/*
 * Checks bubble charts from the arithmetic of a single radius up to a whole panel. The sizing
 * tests call the calculator directly. The fixture tests draw one chart on a recording canvas and
 * read back the recorded ellipses and texts, so positions, colours and drawing order are compared
 * as numbers. The remaining tests cover clamped properties, writing and reading a form, preview
 * values and the hint text. In the fixture, ranges and bounds are set before any drawing, and each
 * draw clears the earlier record.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "qv/BubbleCharts.h"
#include "qv/ChartBasics.h"
#include "qv/ChartPanel.h"
#include "qv/ui.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;

namespace {

// Switches both automatic limits off before setting numbers, so that the mapping rests on the
// given range and not on the values a test adds.
void SetRange(TQVChartAxis* Axis, double Min, double Max) {
  Axis->SetOptions(Axis->GetOptions() - aoAutoMinimum - aoAutoMaximum);
  Axis->SetMaximum(Max);
  Axis->SetMinimum(Min);
}

// Both axes 0..100 over a 100 x 100 plot: x = X, y = 100 - Y, and bubble radii in axis units are pixels.
struct BubbleFixture : testing::Test {
  // Owner of the chart made in SetUp; the fixture itself never deletes the chart.
  TComponent Form{nullptr};
  TRecordingCanvas Canvas{100, 100};
  // Has to equal the bounds given to the chart in SetUp: drawing maps over this rectangle, hit
  // testing over the chart's bounds.
  const TRectF Plot{0, 0, 100, 100};
  TQVBubbleChart* Chart = nullptr;

  void SetUp() override {
    Chart = new TQVBubbleChart(&Form);
    Chart->SetBounds(0, 0, 100, 100);  // the plot the series' own axes map over in hit tests
    SetRange(Chart->GetHorizontalAxis(), 0, 100);
    SetRange(Chart->GetVerticalAxis(), 0, 100);
  }
  // Clearing first means that the helpers below see the latest drawing only, even when a test
  // draws twice.
  void Draw() {
    Canvas.Clear();
    Chart->Draw(Canvas, Plot);
  }
  // Rectangles come in recorded order, which is drawing order, so index 0 is the bubble that lies
  // undermost.
  std::vector<TRectF> Ellipses() const {
    std::vector<TRectF> out;
    for (const TRecordedOp* op : Canvas.OpsNamed("FillEllipse")) out.push_back(op->Rect);
    return out;
  }
  // Runs parallel to Ellipses(): the colour at an index belongs to the rectangle at the same
  // index.
  std::vector<TAlphaColor> Fills() const {
    std::vector<TAlphaColor> out;
    for (const TRecordedOp* op : Canvas.OpsNamed("FillEllipse")) out.push_back(op->Color);
    return out;
  }
};

// Size 30 is halfway between 10 and 50. By diameter that gives 5 + 20 * 0.5 = 15 and a radius of
// 3.75; by area the half goes through a square root first, giving about 19.14 and a radius of
// about 4.79. The two ends agree in both modes.
TEST(TBubbleSizing, RadiiByDiameterAndByArea) {
  struct Case {
    TSizeOption Option;
    double Size, Radius;
  } cases[] = {
      // Sizes 10..50 on a shorter axis range of 100: bubbles 5 .. 25 axis units, radius a quarter of that.
      {szDiameter, 10, 1.25}, {szDiameter, 50, 6.25}, {szDiameter, 30, 3.75},
      {szArea, 10, 1.25},     {szArea, 50, 6.25},     {szArea, 30, (5 + 20 * std::sqrt(0.5)) / 4},
  };
  for (const Case& c : cases) {
    TBubbleSizing s;
    s.SizeMin = 10;
    s.SizeMax = 50;
    s.AxisRange = 100;
    s.SizeOption = c.Option;
    EXPECT_NEAR(s.Radius(c.Size), c.Radius, 1e-9) << c.Option << " " << c.Size;
  }
}

// With equal limits the usual fraction would be 0 / 0, so the factor is fixed at 1 and the radius
// is 25 / 4 = 6.25. A NaN or infinite size yields a NaN radius.
TEST(TBubbleSizing, EqualSizesGiveTheLargestBubbleAndNoNumberGivesNone) {
  TBubbleSizing s;
  s.SizeMin = s.SizeMax = 7;
  s.AxisRange = 100;
  EXPECT_EQ(s.Factor(7), 1);
  EXPECT_DOUBLE_EQ(s.Radius(7), 6.25);
  EXPECT_TRUE(std::isnan(s.Radius(std::nan(""))));
  EXPECT_TRUE(std::isnan(s.Radius(INFINITY)));
}

// The sizes are added as 10, 50, 30, an order that is neither rising nor falling, so only real
// sorting can pass. Y is flipped by the axis: the value at 20 is drawn around pixel 80.
TEST_F(BubbleFixture, DrawsLargestFirstWithTheRadiiOfEitherMode) {
  Chart->GetValues()->Add(50, 50, 10);
  Chart->GetValues()->Add(20, 20, 50);
  Chart->GetValues()->Add(80, 80, 30);
  struct Case {
    TSizeOption Option;
    double Middle;  // the radius of size 30
  } cases[] = {{szDiameter, 3.75}, {szArea, (5 + 20 * std::sqrt(0.5)) / 4}};
  for (const Case& c : cases) {
    Chart->SetSizeOption(c.Option);
    Draw();
    const std::vector<TRectF> e = Ellipses();
    // Stops the test here when a bubble is missing, since the lines below index three elements.
    ASSERT_EQ(e.size(), 3u);
    // Size 50 at (20, 20), then 30 at (80, 80), then 10 at (50, 50): whole pixels, as the axes map.
    EXPECT_EQ(e[0], TRectF(std::round(20 - 6.25), std::round(80 - 6.25), std::round(20 + 6.25), std::round(80 + 6.25)));
    EXPECT_EQ(e[1], TRectF(std::round(80 - c.Middle), std::round(20 - c.Middle), std::round(80 + c.Middle),
                           std::round(20 + c.Middle)));
    EXPECT_EQ(e[2], TRectF(std::round(50 - 1.25), std::round(50 - 1.25), std::round(50 + 1.25), std::round(50 + 1.25)));
  }
}

TEST_F(BubbleFixture, OneBubbleIsTheLargest) {
  Chart->GetValues()->Add(50, 50, 3);
  Draw();
  ASSERT_EQ(Ellipses().size(), 1u);
  EXPECT_EQ(Ellipses()[0], TRectF(44, 44, 56, 56));  // 50 -+ 6.25, rounded by the axes
}

// Equal sizes normally give the largest bubble; zero is the exception and draws nothing.
TEST_F(BubbleFixture, NothingForSizesOfZero) {
  Chart->GetValues()->Add(50, 50, 0);
  Chart->GetValues()->Add(20, 50, 0);
  Draw();
  EXPECT_TRUE(Ellipses().empty());
}

TEST_F(BubbleFixture, NegativeSizesAreHiddenOrShownInTheNegativeColourInOrderOfTheirDrawnSize) {
  // Without this option the bubbles take the series colour, which the comparison of fills below
  // depends on.
  Chart->SetOptions(Chart->GetOptions() - coValueColors);
  Chart->SetColor(0xFF112233);
  Chart->GetValues()->Add(20, 20, 20);
  Chart->GetValues()->Add(50, 50, -40);
  Chart->GetValues()->Add(80, 80, 10);
  Draw();
  // Hidden, the negative size counts as 0: the range is 0..20.
  EXPECT_EQ(Ellipses().size(), 2u);
  // Dimension 2 is the size, after X and Y.
  EXPECT_DOUBLE_EQ(Chart->GetValues()->GetMinValue(2), 0);

  Chart->SetNegativeSizeVisible(true);
  Chart->SetNegativeSizeColor(0xFFEEEEEE);
  Draw();
  ASSERT_EQ(Ellipses().size(), 3u);
  // Sizes 10..40: the bubble of -40 is the largest and is drawn first, in the negative colour.
  EXPECT_EQ(Ellipses()[0], TRectF(44, 44, 56, 56));
  // The order is -40, 20, 10 by magnitude, and only the first bubble was negative.
  EXPECT_EQ(Fills(), (std::vector<TAlphaColor>{0xFFEEEEEE, 0xFF112233, 0xFF112233}));
}

// Shown negative bubbles keep the series' colours unless a negative colour was set.
TEST_F(BubbleFixture, NegativeBubblesKeepTheirColoursByDefault) {
  Chart->SetOptions(Chart->GetOptions() - coValueColors);
  Chart->SetColor(0xFF112233);
  Chart->SetNegativeSizeVisible(true);
  Chart->GetValues()->Add(20, 20, 20);
  Chart->GetValues()->Add(50, 50, -40);
  Draw();
  EXPECT_EQ(Fills(), (std::vector<TAlphaColor>{0xFF112233, 0xFF112233}));
}

// The bubble of size 10 is the smallest of the two, with a radius of 1.25, so its label cannot fit
// inside 2.5 pixels and has to be widened. It must stay centred on the bubble even though the
// alignment asks for the top left.
TEST_F(BubbleFixture, ALongLabelIsWidenedOverItsBubbleAndAligned) {
  Chart->GetValues()->Add(50, 50, 10, "A long caption");
  Chart->GetValues()->Add(20, 20, 20, "B");
  Chart->SetAlignment(tdaTopLeft);
  Draw();
  const auto texts = Canvas.OpsNamed("FillText");
  ASSERT_EQ(texts.size(), 2u);
  // Labels come after all bubbles.
  EXPECT_EQ(Canvas.Ops().back().Op, "FillText");
  // Finds the label by its text, so the test does not depend on the order in which labels are
  // drawn.
  const TRecordedOp* label = texts[0]->Text == "A long caption" ? texts[0] : texts[1];
  const float width = Canvas.TextWidth("A long caption");
  EXPECT_GE(label->Rect.Width(), width - 0.01f);
  // A pixel to spare, so that a real font's rounding does not wrap the last word.
  EXPECT_GE(label->Rect.Width(), width + 1);
  EXPECT_NEAR(label->Rect.CenterPoint().X, 50, 0.5);
  EXPECT_EQ(label->Lines.size(), 1u);
}

// The first case touches only the corner of the square: (55, 55) is about 7.07 from the centre,
// outside the circle of 6.25, and still counts as a hit.
TEST_F(BubbleFixture, SelectionHitsTheBubbleSquare) {
  Chart->GetValues()->Add(50, 50, 10);
  Draw();
  // Radius 6.25 around (50, 50): the square reaches 43.75 .. 56.25.
  struct Case {
    TRectF Rect;
    bool Hit;
  } cases[] = {
      {{55, 55, 57, 57}, true}, {{56.5, 40, 60, 45}, false}, {{44, 44, 45, 45}, true}, {{0, 0, 40, 40}, false}};
  for (const Case& c : cases) {
    // The misses follow hits, so they also show that this action drops the earlier selection when
    // nothing is hit.
    Chart->Select(c.Rect, csaSelect);
    EXPECT_EQ(Chart->GetValues()->GetItem(0)->GetSelected(), c.Hit) << c.Rect.Left;
  }
}

// The smallest size is held at 0.01 or more and the largest at 10 or less. A maximum below the
// current minimum is raised to it, so 0.001 becomes 0.05.
TEST(TQVBubbleChart, BubbleSizesAreClamped) {
  TComponent form(nullptr);
  auto* chart = new TQVBubbleChart(&form);
  chart->SetMinBubbleSize(0);
  EXPECT_FLOAT_EQ(chart->GetMinBubbleSize(), 0.01f);
  chart->SetMaxBubbleSize(20);
  EXPECT_FLOAT_EQ(chart->GetMaxBubbleSize(), 10);
  chart->SetMinBubbleSize(0.05f);
  chart->SetMaxBubbleSize(0.001f);
  EXPECT_FLOAT_EQ(chart->GetMaxBubbleSize(), 0.05f);
}

// A value without an owning list has no range to scale against, so its radius is simply half its
// size.
TEST(TQVBubbleChart, RadiusOfAValueAlone) {
  TQVBubbleChartValue alone(nullptr);
  alone.SetSize(8);
  EXPECT_DOUBLE_EQ(alone.GetRadius(), 4);
  EXPECT_DOUBLE_EQ(alone.GetDefValue(), 8);
}

// Because one limit is clamped by the other, reading them back could change a pair such as 0.3 and
// 0.5 depending on which is applied first.
TEST(TQVBubbleChart, AFormReadsBackTheSameAndTakesBubbleSizesInEitherOrder) {
  TForm form;
  auto* panel = new TQVChartPanel(&form);
  panel->SetName("Panel1");
  auto* chart = new TQVBubbleChart(&form);
  chart->SetName("Bubbles1");
  chart->SetPanel(panel);
  chart->SetMaxBubbleSize(0.5f);
  chart->SetMinBubbleSize(0.3f);
  chart->SetNegativeSizeVisible(true);
  chart->SetAlignment(tdaBottomCenter);
  chart->SetSizeOption(szDiameter);
  chart->GetValues()->Add(1, 2, 30, "a");
  chart->GetValues()->Add(3, 4, -5, "b");
  const std::string first = WriteForm(form);
  std::unique_ptr<TForm> again = ReadForm(first);
  // Equal texts alone would not reveal a property left out of both, which is why single properties
  // are compared afterwards.
  EXPECT_EQ(WriteForm(*again), first);
  auto* read = static_cast<TQVBubbleChart*>(again->FindComponent("Bubbles1"));
  ASSERT_NE(read, nullptr);
  EXPECT_FLOAT_EQ(read->GetMinBubbleSize(), 0.3f);
  EXPECT_FLOAT_EQ(read->GetMaxBubbleSize(), 0.5f);
  EXPECT_EQ(read->GetSizeOption(), szDiameter);
  ASSERT_EQ(read->GetValues()->Count(), 2);
  EXPECT_DOUBLE_EQ(read->GetValues()->GetItem(1)->GetSize(), -5);
}

// The ten preview sizes may repeat but must never rise from one item to the next.
TEST(TQVBubbleChart, PreviewValuesComeSortedBySize) {
  TComponent form(nullptr);
  auto* chart = new TQVBubbleChart(&form);
  chart->SetPreview(true);
  ASSERT_EQ(chart->GetValues()->Count(), 10);
  for (int32_t i = 1; i < 10; ++i)
    EXPECT_GE(chart->GetValues()->GetItem(i - 1)->GetSize(), chart->GetValues()->GetItem(i)->GetSize());
}

}  // namespace

// The modern gesture set's hint over a bubble names its size.
TEST(BubbleHint, ABubbleShowsItsSize) {
  qv::TComponent form(nullptr);
  auto* panel = new qv::TQVChartPanel(&form);
  panel->SetBounds(0, 0, 600, 400);
  panel->SetInteraction(qv::ciModern);
  auto* bubbles = new qv::TQVBubbleChart(&form);
  bubbles->SetCaption("Quarters");
  bubbles->GetValues()->Add(1, 10, 4);
  bubbles->GetValues()->Add(2, 20, 9);
  bubbles->SetPanel(panel);
  qv::TOffscreenHost host(panel);
  // The axes are asked for pixels only after a frame has been processed with the panel's layout
  // and ranges.
  host.ProcessFrame();
  // Points a little off the centre of the second bubble, so the hint must come from hitting the
  // bubble and not from an exact match.
  const qv::TPointF at(panel->GetBottomAxis()->AxisToPixel(2) + 2, panel->GetLeftAxis()->AxisToPixel(20) + 1);
  EXPECT_EQ(panel->DataHintText(at), "Quarters\n2: 20\nSize 9");
}
