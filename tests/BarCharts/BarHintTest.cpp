// The panel's data hint over the bar family: a bar's category and number, a candle's open, high, low and
// close (modern gesture set, through the offscreen host).
#include <gtest/gtest.h>

#include <string>

#include "qv/BarCharts.h"
#include "qv/ChartPanel.h"
#include "qv/ui.h"

using namespace qv;

namespace {

struct BarHintFixture : testing::Test {
  TComponent Form{nullptr};
  TQVChartPanel* Panel = new TQVChartPanel(&Form);
  TOffscreenHost Host{Panel};

  BarHintFixture() {
    Panel->SetBounds(0, 0, 600, 400);
    Panel->SetInteraction(ciModern);
  }
  void Paint() {
    Host.Repaint();
    Host.ProcessFrame();
  }
  // The hint with the mouse at the pixel of (X, Y) on the bottom and left axes.
  std::string HintAt(double X, double Y) {
    Paint();
    return Panel->DataHintText(TPointF(Panel->GetBottomAxis()->AxisToPixel(X), Panel->GetLeftAxis()->AxisToPixel(Y)));
  }
};

TEST_F(BarHintFixture, ACandleShowsOpenHighLowAndClose) {
  auto* candles = new TQVCandleStickChart(&Form);
  candles->SetCaption("Weekly");
  candles->GetValues()->SetDateTimeAxes({xyX});
  candles->GetValues()->Add(EncodeDate(2008, 4, 14), 451.66, 539.41, 540.5, 446.84);
  candles->GetValues()->Add(EncodeDate(2008, 4, 21), 539.41, 544.06, 555, 530);
  candles->SetPanel(Panel);
  EXPECT_EQ(HintAt(EncodeDate(2008, 4, 14), 500),
            "Weekly\n2008-04-14\nOpen 451.66  High 540.5\nLow 446.84  Close 539.41");
}

TEST_F(BarHintFixture, ABarShowsItsCategoryAndNumber) {
  auto* bars = new TQVBarChart(&Form);
  bars->SetCaption("Sales");
  bars->GetValues()->Add(30, "North");
  bars->GetValues()->Add(12.5, "South");
  bars->SetPanel(Panel);
  Paint();
  // Over the second bar, half way up: its caption, not its index.
  const TRectF plot = Panel->GetChartRect();
  const std::string hint =
      Panel->DataHintText(TPointF(plot.Left + (plot.Right - plot.Left) * 0.75f, Panel->GetLeftAxis()->AxisToPixel(6)));
  EXPECT_EQ(hint, "Sales\nSouth: 12.5");
  // Beside the bars: the coordinates.
  EXPECT_EQ(Panel->DataHintText(TPointF(plot.Left + (plot.Right - plot.Left) * 0.75f, plot.Top + 2)).find("Sales"),
            std::string::npos);
}

}  // namespace
