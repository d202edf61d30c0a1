#include "qv/ChartPanel/ChartLook.h"

#include "qv/ChartBasics/QVObjects.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartGraphics.h"
#include "qv/ChartPanel/ChartLayer.h"
#include "qv/ChartPanel/ChartLegend.h"
#include "qv/ChartPanel/ChartList.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/Properties.h"

namespace qv {

namespace {

constexpr TAlphaColor White = 0xFFFFFFFF;
constexpr TAlphaColor LegendFrameColor = 0xFFBFBFBF;
constexpr TAlphaColor TitleColor = 0xFF202020;
constexpr float TitleSize = 15;

void CleanAxis(TQVChartAxis& Axis) {
  Axis.SetCalendarTicks(true);
  Axis.SetPaddedRange(true);
  Axis.SetLogDecades(true);
  TStrokeBrush* grid = Axis.GetGrid()->GetGridPen();
  grid->SetColor(CleanGridColor);
  grid->SetDash(sdaSolid);
}

}  // namespace

void ApplyCleanLook(TQVCustomChartPanel& Panel) {
  Panel.GetBackground()->GetBrush()->SetColor(White);
  Panel.GetBackground()->GetPen()->SetKind(bkNone);
  Panel.GetStroke()->SetKind(bkNone);
  Panel.GetGradient()->SetVisible(false);
  if (Panel.GetHeader()->GetText() == "Chart") Panel.GetHeader()->SetText("");
  if (Panel.GetFooter()->GetText() == "Footer") Panel.GetFooter()->SetText("");
  Panel.GetHeader()->GetFontFill()->SetColor(TitleColor);
  Panel.GetHeader()->GetFont()->SetSize(TitleSize);
  Panel.GetFooter()->GetFontFill()->SetColor(TitleColor);
  // An empty footer would still keep its band; it shows again with SetVisible(true).
  if (Panel.GetFooter()->GetText().empty()) Panel.GetFooter()->SetVisible(false);
  Panel.GetChartShadow()->SetVisible(false);
  TQVChartLegend* legend = Panel.GetLegend();
  legend->GetShadow()->SetVisible(false);
  legend->SetLegendStyle(lsCharts);
  legend->GetPen()->SetColor(LegendFrameColor);
  for (TQVChartAxis* axis : {Panel.GetBottomAxis(), Panel.GetLeftAxis(), Panel.GetTopAxis(), Panel.GetRightAxis()})
    CleanAxis(*axis);
  // Only the left and bottom axes show; a series drawn against the right or top axis shows that one again.
  Panel.GetRightAxis()->SetVisible(false);
  Panel.GetTopAxis()->SetVisible(false);
  Panel.SetInteraction(ciModern);
  for (int32_t i = 0; i < Panel.GetCharts()->Count(); ++i) ApplyCleanSeriesLook(Panel, *Panel.GetCharts()->GetItem(i));
}

void ApplyCleanSeriesLook(TQVCustomChartPanel& Panel, TQVCustomChart& Chart) {
  const int32_t index = Panel.GetCharts()->IndexOf(&Chart);
  if (index < 0) return;
  if (Chart.GetVertAxis() == vaRight) Panel.GetRightAxis()->SetVisible(true);
  if (Chart.GetHorizAxis() == haTop) Panel.GetTopAxis()->SetVisible(true);
  const TPropInfo* options = PublishedProperties(Chart.ClassType()).Find("Options");
  // A series whose Options were chosen (by code or by a form) keeps its settings.
  if (options != nullptr && options->IsStored(Chart)) return;
  Chart.SetColor(Panel.GetChartColorList()[static_cast<size_t>(index % 10)]);
  // Lines keep their thickness when zoomed.
  Chart.SetOptions(Chart.GetOptions() - TChartOptions{coValueColors, coValueLabels, coZoomPen});
}

}  // namespace qv
