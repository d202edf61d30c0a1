// Drawing events that take values away while their series is being drawn: the draw goes on over the values
// that are left (the next paint shows the change), it neither fails nor reads a freed value.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "qv/BarCharts.h"
#include "qv/BubbleCharts.h"
#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/ui.h"
#include "qv/ui/OffscreenHost.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;

namespace {

// What the handler takes away at its first call: the values after the one being drawn, or every value.
enum class TTaken { Rest, All };

void TakeAway(TQVChartValues& Values, const TQVChartValue* Current, TTaken Taken) {
  if (Taken == TTaken::All) {
    Values.Clear();
    return;
  }
  while (Values.Count() > 0 && Values.GetItem(Values.Count() - 1) != Current) Values.Delete(Values.Count() - 1);
}

template <class TChart, class THandlerSetter>
void PaintWhileTakingAway(const char* Kind, TTaken Taken, THandlerSetter SetHandler) {
  SCOPED_TRACE(std::string(Kind) + (Taken == TTaken::All ? ", all" : ", the rest"));
  TComponent form(nullptr);
  auto* panel = new TQVChartPanel(&form);
  panel->SetBounds(0, 0, 300, 200);
  auto* chart = new TChart(&form);
  chart->SetPanel(panel);
  for (int i = 0; i < 8; ++i) {
    TQVChartValue* v = chart->GetValues()->TQVChartValues::Add();
    for (int32_t d = 0; d < chart->GetValues()->GetDimensionCount(); ++d) v->SetValue(d, i + 1);
    v->SetCaption("v" + std::to_string(i));
  }
  int calls = 0;
  SetHandler(*chart, [&, chart](const TQVChartValue* Value) {
    if (calls++ == 0) TakeAway(*chart->GetValues(), Value, Taken);
  });
  TRecordingCanvas canvas(300, 200);
  TOffscreenHost host(panel);
  EXPECT_NO_THROW(host.PaintTo(canvas));
  EXPECT_GE(calls, 1);
  EXPECT_NO_THROW(host.PaintTo(canvas));  // and the next paint shows what is left
  host.SetRoot(static_cast<TControl*>(nullptr));
}

using TTakeHandler = std::function<void(const TQVChartValue*)>;

TEST(MidDrawChanges, ACustomDrawHandlerTakingValuesAwayEndsTheDrawCleanly) {
  for (TTaken taken : {TTaken::Rest, TTaken::All}) {
    auto markers = [](auto& Chart, TTakeHandler Take) {
      Chart.SetOnCustomDrawValue(
          [Take](TObject*, TCanvas&, const TRectF&, TQVChartValue* Value, bool&) { Take(Value); });
    };
    auto bars = [](auto& Chart, TTakeHandler Take) {
      Chart.SetOnCustomDrawValue(
          [Take](TObject*, TCanvas&, TRectF, const TQVBarChartValue* Value, bool&) { Take(Value); });
    };
    PaintWhileTakingAway<TQVPointChart>("point", taken, markers);
    PaintWhileTakingAway<TQVShapeChart>("shape", taken, markers);
    PaintWhileTakingAway<TQVBubbleChart>("bubble", taken, markers);
    PaintWhileTakingAway<TQVChartInChart>("chart-in-chart", taken, markers);
    PaintWhileTakingAway<TQVBarChart>("bar", taken, bars);
    PaintWhileTakingAway<TQVEQChart>("equalizer", taken, bars);
  }
}

}  // namespace
