/*
 * Checks the texts a chart derives from its data: value and percent strings, labels drawn on a
 * canvas, captions at axis ticks and legend entries. Each test fills a series and compares the
 * returned strings or, for drawing, the operations a recording canvas kept. Number formatting
 * comes from the chart's vertical axis, so tests set that format before they ask for a text.
 * Charts created with new are handed a form as owner, which frees them; the others live on the
 * stack without an owner.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChartTestSupport.h"
#include "qv/ChartPanel.h"
#include "qv/ChartPanel/ChartLegend.h"
#include "qv/rtl.h"
#include "qv/ui.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;
using qvtest::TMarkerChart;
using qvtest::TTestChart;

// ---- value text

namespace {

// Pairs a style with the text it must give. The style is the enum type itself, so the table can
// also hold a number that no named style has.
struct TTextCase {
  TQVLegendTextStyle Style;
  const char* Text;
};

}  // namespace

// A percentage is the value's share of the sum of absolute values, with its sign kept: 3 / (3 + 1
// + 2) is 50.00 % and -1 / 6 is -16.67 %. Its two decimals do not follow the axis format "0.0",
// which shapes only the plain number.
TEST(ValueText, EveryTextStyleOfAValue) {
  TTestChart chart(nullptr);
  chart.GetVerticalAxis()->SetFormat("0.0");
  // This pointer is used after two more Add calls, so growing the list must not move existing
  // values.
  TQVChartValue* north = chart.GetValues()->Add(3, "North");
  chart.GetValues()->Add(-1);
  chart.GetValues()->Add(2);  // absolute sum 6
  const TTextCase cases[] = {
      {ltsCaption, "North"},
      {ltsValue, "3.0"},
      {ltsValueCaption, "3.0 North"},
      {ltsCaptionValue, "North 3.0"},
      {ltsPercent, "50.00 %"},
      {ltsPercentCaption, "50.00 % North"},
      {ltsCaptionPercent, "North 50.00 %"},
      {static_cast<TQVLegendTextStyle>(7), ""},
  };
  for (const TTextCase& c : cases) EXPECT_EQ(chart.FormatValue(north, c.Style), c.Text) << int(c.Style);
  EXPECT_EQ(chart.FormatValue(chart.GetValues()->GetItem(1), ltsPercent), "-16.67 %");
  // No value gives an empty text, just as the unknown style 7 does.
  EXPECT_EQ(chart.FormatValue(nullptr, ltsValue), "");
}

// Numbers at the ends of the double range are written as axis labels write them: short exponent forms, not
// 300 digits, and not "0" for a small value other than 0.
TEST(ValueText, ExtremeNumbersAreWrittenShort) {
  TTestChart chart(nullptr);
  struct Case {
    double Value;
    const char* Text;
  };
  // 1E308 and -1.7E308 lie near the limits of a double, about 1.8E308 either way. 5E-320 is below
  // the smallest normal double, about 2.2E-308, so it has few significant bits left and must still
  // not turn into 0.
  const Case cases[] = {{1E308, "1E308"}, {-1.7E308, "-1.7E308"}, {2E-7, "2E-7"}, {5E-320, "5E-320"}};
  // The short form must win both over a pattern with grouping and over an empty format.
  for (const std::string& format : {std::string("#,##0.###"), std::string()}) {
    chart.GetVerticalAxis()->SetFormat(format);
    for (const Case& c : cases) {
      chart.GetValues()->Clear();
      EXPECT_EQ(chart.FormatValue(chart.GetValues()->Add(c.Value), ltsValue), c.Text) << format << " " << c.Value;
    }
  }
}

TEST(ValueText, TheNumberFollowsTheVerticalAxisFormat) {
  TComponent form(nullptr);
  auto* chart = new TTestChart(&form);
  TQVChartValue* value = chart->GetValues()->Add(1234.56789);
  EXPECT_EQ(chart->FormatValue(value, ltsValue), "1,234.568");  // the axis' initial "#,##0.###"
  chart->GetVerticalAxis()->SetFormat("");
  EXPECT_EQ(chart->FormatValue(value, ltsValue), "1234.5679");
  // In a panel without a vertical axis.
  auto* panel = new TQVCustomChartPanel(&form);
  chart->SetPanel(panel);
  chart->SetVertAxis(vaOther);
  EXPECT_EQ(chart->FormatValue(value, ltsValue), "1234.5679");
  // For NaN only the absence of an exception is required; the resulting text is left open.
  value->SetValue(0, NaN);
  EXPECT_NO_THROW(chart->FormatValue(value, ltsCaptionPercent));
}

TEST(ValueText, PercentagesOfTheAbsoluteSum) {
  TTestChart chart(nullptr);
  for (double v : {1.0, 1.0, 2.0}) chart.GetValues()->Add(v);
  EXPECT_EQ(chart.FormatValue(chart.GetValues()->GetItem(2), ltsPercent), "50.00 %");
  // Nothing to share out: 0 % rather than a division by zero.
  TTestChart zeros(nullptr);
  // Two zeros make the sum 0 while item 1 still exists, which is the case where the share has no
  // divisor.
  for (double v : {0.0, 0.0}) zeros.GetValues()->Add(v);
  EXPECT_EQ(zeros.FormatValue(zeros.GetValues()->GetItem(1), ltsPercent), "0.00 %");
}

// ---- labels

namespace {

// A series and a canvas with a 10-pixel font: a character is 6 pixels wide, a line 12 pixels high.
struct LabelFixture : testing::Test {
  TTestChart Chart{nullptr};
  TRecordingCanvas Canvas{400, 300};
  // The font fill and the canvas fill get different colours, so a test can tell which one painted
  // the text and whether the canvas got its own colour back.
  LabelFixture() {
    Chart.GetFontFill()->SetColor(0xFF205080);
    Canvas.Font()->SetSize(10);
    Canvas.Fill()->SetColor(0xFF999999);
  }
  // Answers null for no text as well as for several, so callers must assert the result before
  // reading it. Read it before the canvas is cleared, as the pointer refers to a recorded
  // operation.
  const TRecordedOp* OnlyText() const {
    std::vector<const TRecordedOp*> texts = Canvas.OpsNamed("FillText");
    return texts.size() == 1 ? texts[0] : nullptr;
  }
};

}  // namespace

TEST_F(LabelFixture, ALabelAtAPointIsCentredOnIt) {
  // Five characters of 6 pixels are 30 wide and a line is 12 high, so the rectangle runs from 100
  // - 15 to 100 + 15 and from 50 - 6 to 50 + 6.
  Chart.DrawLabel(Canvas, "ABCDE", 100, 50, 0.75f);
  const TRecordedOp* text = OnlyText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Rect, TRectF(85, 44, 115, 56));  // 30 wide, half a "W" line up
  EXPECT_EQ(text->Text, "ABCDE");
  EXPECT_FALSE(text->WordWrap);
  EXPECT_EQ(text->HAlign, txCenter);
  EXPECT_EQ(text->VAlign, txCenter);
  EXPECT_EQ(text->Color, 0xFF205080u);  // the font fill
  EXPECT_EQ(text->Opacity, 0.75f);
  EXPECT_EQ(text->FontSize, 10);  // the font the caller set
  // The text was painted in another colour, so the caller's fill must be put back and each saved
  // state popped.
  EXPECT_EQ(Canvas.Fill()->GetColor(), 0xFF999999u);
  EXPECT_EQ(Canvas.StateDepth(), 0);

  Canvas.Clear();
  Chart.DrawLabel(Canvas, "", 100, 50, 1);
  Chart.DrawLabel(Canvas, "", TRectF(0, 0, 50, 50), 1);
  EXPECT_EQ(Canvas.Ops().size(), 0u);
}

TEST_F(LabelFixture, ALabelInARectangleIsWrappedAndCentred) {
  // The rectangle is 40 wide, which holds six characters. "one two" needs 7 x 6 = 42, so each word
  // gets its own line.
  Chart.DrawLabel(Canvas, "one two three", TRectF(10, 10, 50, 100), 1);
  const TRecordedOp* text = OnlyText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Rect, TRectF(10, 10, 50, 100));
  EXPECT_TRUE(text->WordWrap);
  EXPECT_EQ(text->Lines.size(), 3u);
  EXPECT_EQ(text->HAlign, txCenter);
  EXPECT_EQ(text->VAlign, txCenter);
  EXPECT_EQ(text->Color, 0xFF205080u);
}

TEST_F(LabelFixture, AValueLabelShowsTheValueLabelStyleInTheValuesOpacity) {
  TQVChartValue* value = Chart.GetValues()->Add(3, "North");
  value->SetOpacity(0.5f);
  Chart.GetVerticalAxis()->SetFormat("0.0");
  Chart.SetValueLabelStyle(ltsCaptionValue);
  Chart.DrawLabel(Canvas, value, 100, 50);
  Chart.DrawLabel(Canvas, value, TRectF(0, 0, 100, 40));
  // The cast selects the overload that takes a value. A null value draws nothing, hence two texts
  // from three calls.
  Chart.DrawLabel(Canvas, static_cast<const TQVChartValue*>(nullptr), 100, 50);
  std::vector<const TRecordedOp*> texts = Canvas.OpsNamed("FillText");
  ASSERT_EQ(texts.size(), 2u);
  for (const TRecordedOp* text : texts) {
    EXPECT_EQ(text->Text, "North 3.0");
    EXPECT_EQ(text->Opacity, 0.5f);
  }
  // "North 3.0" has nine characters, 54 pixels, so it reaches 27 to either side of 100.
  EXPECT_EQ(texts[0]->Rect, TRectF(73, 44, 127, 56));
  EXPECT_TRUE(texts[1]->WordWrap);
}

// ---- captions of axis ticks

TEST(AxisCaptions, ATickShowsTheCaptionOfTheNearestValueAtOrBelowIt) {
  // One-dimensional values are placed by their index; two-dimensional ones by the axis' dimension.
  TTestChart byIndex(nullptr);
  for (const char* caption : {"A", "B", "C"}) byIndex.GetValues()->Add(0, caption);
  TMarkerChart byX(nullptr);
  // The y numbers are equal, so only the x numbers can tell these values apart.
  byX.AddXY(0, 5, "A");
  byX.AddXY(10, 5, "B");
  byX.AddXY(20, 5, "C");
  struct TWalk {
    const TQVCustomChart* Chart;
    double Scale;
  } walks[] = {{&byIndex, 1}, {&byX, 10}};
  // The scale brings both series to the same ticks: index 1 in the first matches x = 10 in the
  // second.
  for (const TWalk& w : walks) {
    SCOPED_TRACE(w.Chart->ClassName());
    for (int32_t start : {2, 7}) {  // an index beyond the values walks down too
      int32_t index = start;
      std::vector<std::string> shown;
      // One index variable serves the whole run, and the ticks fall because the search walks
      // towards lower indexes. From index 2, tick 1.5 lies below "C" and steps to "B"; tick -1
      // lies below every value and stays at the first, "A".
      for (double tick : {2.0, 1.5, 1.0, 0.5, 0.0, -1.0})
        shown.push_back(w.Chart->GetAxisCaption(w.Chart->GetHorizontalAxis(), index, tick * w.Scale));
      EXPECT_EQ(shown, (std::vector<std::string>{"C", "B", "B", "A", "A", "A"}));
    }
    int32_t index = 1;
    // NaN is not below any position, so no step is taken and index 1 keeps its caption.
    EXPECT_EQ(w.Chart->GetAxisCaption(w.Chart->GetHorizontalAxis(), index, NaN), "B");
    index = -1;
    EXPECT_EQ(w.Chart->GetAxisCaption(w.Chart->GetHorizontalAxis(), index, 0), "");
  }
  TTestChart empty(nullptr);
  int32_t index = 0;
  EXPECT_EQ(empty.GetAxisCaption(empty.GetHorizontalAxis(), index, 0), "");
}

// ---- legend text

TEST(LegendText, SeriesNamesValuesAndTheAutomaticChoice) {
  TComponent form(nullptr);
  auto* chart = new TTestChart(&form);
  // A series is named by its caption, else its name, else its class name; the next lines fill
  // these in from the weakest to the strongest.
  EXPECT_EQ(GetLegendText(chart, nullptr, lsCharts, ltsValue), "TTestChart");
  EXPECT_EQ(GetLegendText(chart, nullptr, lsChartsLastValue, ltsValue), "TTestChart");  // no values
  chart->SetName("Line1");
  EXPECT_EQ(GetLegendText(chart, nullptr, lsCharts, ltsValue), "Line1");
  chart->SetCaption("Sales");
  EXPECT_EQ(GetLegendText(chart, nullptr, lsCharts, ltsValue), "Sales");
  chart->GetValues()->Add(1, "Jan");
  TQVChartValue* feb = chart->GetValues()->Add(3, "Feb");
  // No value is passed here: the series finds its last one itself and appends that value's text to
  // its own name.
  EXPECT_EQ(GetLegendText(chart, nullptr, lsChartsLastValue, ltsCaptionValue), "Sales Feb 3");
  EXPECT_EQ(GetLegendText(chart, feb, lsValues, ltsValueCaption), "3 Feb");
  EXPECT_EQ(GetLegendText(chart, feb, static_cast<TQVLegendStyle>(9), ltsValue), "");
  EXPECT_EQ(GetLegendText(nullptr, feb, lsCharts, ltsValue), "");

  // Automatic: values for a series alone, series once the panel's legend lists more than one.
  EXPECT_EQ(GetLegendText(chart, feb, lsAutomatic, ltsCaption), "Feb");
  auto* panel = new TQVCustomChartPanel(&form);
  chart->SetPanel(panel);
  EXPECT_EQ(GetLegendText(chart, feb, lsAutomatic, ltsCaption), "Feb");
  auto* other = new TTestChart(&form);
  other->SetPanel(panel);
  EXPECT_EQ(GetLegendText(chart, feb, lsAutomatic, ltsCaption), "Sales");
  // Without coLegend the second series stays in the panel but is no longer counted, so the choice
  // falls back to values.
  other->SetOptions(other->GetOptions() - coLegend);
  EXPECT_EQ(GetLegendText(chart, feb, lsAutomatic, ltsCaption), "Feb");
}
