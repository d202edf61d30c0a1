/*
 * Ties a legend control to the panel and series it observes and decides which notifications change
 * its lines. SetPanel and SetChart put the control's listener into the source's list and ask for
 * free notification; leaving undoes both and clears the pointer. The control reports each rebuild
 * through Built, and Affects compares that record with what would be listed now. Panel and series
 * are held independently and not owned, so either can go while the other stays.
 */
#include "qv/ChartLegends/LegendBinding.h"

#include "qv/ChartPanel/ChartLegend.h"
#include "qv/ChartPanel/ChartList.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/ChartPanel/ChartValues.h"

namespace qv {

namespace {

// Null for anything but a value, and for a value outside a collection.
const TQVCustomChart* OwnerChartOf(const TObject* Subject) {
  if (Subject == nullptr || !Subject->InheritsFrom(TQVChartValue::StaticClass())) return nullptr;
  const TQVChartValues* values = static_cast<const TQVChartValue*>(Subject)->GetCollection();
  return values != nullptr ? values->GetOwnerChart() : nullptr;
}

bool IsSeries(const TObject* Subject) {
  return Subject != nullptr && Subject->InheritsFrom(TQVCustomChart::StaticClass());
}

}  // namespace

// Defined here because the conversion to TObject needs the full class, which the header only
// declares.
const TObject* TLegendListener::AsObject(const TQVCustomChart* Chart) noexcept { return Chart; }

void TLegendBinding::Listen(TComponent& Source, TChartPanelListeners& Listeners) {
  Listeners.Add(&FListener);
  FControl.FreeNotification(&Source);
}

// Also for a component that is going away: it is still whole while it notifies.
void TLegendBinding::StopListening(TComponent& Source, TChartPanelListeners* Listeners) noexcept {
  if (Listeners != nullptr) Listeners->Remove(&FListener);
  FControl.RemoveFreeNotification(&Source);
}

void TLegendBinding::LeavePanel() noexcept {
  if (FPanel == nullptr) return;
  StopListening(*FPanel, FPanel->GetListeners());
  // Cleared last, since the call before still reads the listener list through it.
  FPanel = nullptr;
}

void TLegendBinding::LeaveChart() noexcept {
  if (FChart == nullptr) return;
  StopListening(*FChart, FChart->GetListeners());
  FChart = nullptr;
}

bool TLegendBinding::SetPanel(TQVCustomChartPanel* Value) {
  if (Value == FPanel) return false;
  LeavePanel();
  if (Value != nullptr) {
    Listen(*Value, *Value->GetListeners());
    // Set before BindActiveChart, which reads it. A series already bound stays bound when the
    // panel changes.
    FPanel = Value;
    if (!FControl.ComponentState().Contains(csLoading)) BindActiveChart();
  }
  return true;
}

bool TLegendBinding::SetChart(TQVCustomChart* Value) {
  if (Value == FChart) return false;
  LeaveChart();
  if (Value != nullptr) {
    Listen(*Value, *Value->GetListeners());
    FChart = Value;
  }
  return true;
}

bool TLegendBinding::BindActiveChart() {
  if (FPanel == nullptr || FChart != nullptr || FPanel->GetCharts() == nullptr) return false;
  TQVCustomChart* active = FPanel->GetCharts()->GetActiveChart();
  return active != nullptr && SetChart(active);
}

void TLegendBinding::Unbind() noexcept {
  LeavePanel();
  LeaveChart();
}

bool TLegendBinding::Forget(const TComponent* AComponent) noexcept {
  if (AComponent == nullptr || (AComponent != FPanel && AComponent != FChart)) return false;
  // The listener lists are left too: a component that only left the form stays alive.
  if (AComponent == FPanel) LeavePanel();
  if (AComponent == FChart) LeaveChart();
  // Only its address is compared, and a new series could be created at the same one; null keeps
  // the old record from matching it.
  FBuiltValuesOf = nullptr;
  return true;
}

bool TLegendBinding::ListsCharts(TQVLegendStyle Style) const {
  return FPanel != nullptr && IsLegendShowingCharts(FPanel, Style);
}

TQVCustomChart* TLegendBinding::ValuesChart() const {
  TQVCustomChart* active =
      FPanel != nullptr && FPanel->GetCharts() != nullptr ? FPanel->GetCharts()->GetActiveChart() : nullptr;
  if (FPreferBound) return FChart != nullptr ? FChart : active;
  // With a panel but no active series this is null; the bound series does not step in.
  return FPanel != nullptr ? active : FChart;
}

// A line reads as what the control lists, whatever lsAutomatic would make of the series' own panel.
std::string TLegendBinding::SeriesText(const TQVCustomChart& Chart, TQVLegendStyle Style,
                                       TQVLegendTextStyle TextStyle) {
  return GetLegendText(&Chart, nullptr, Style == lsChartsLastValue ? lsChartsLastValue : lsCharts, TextStyle);
}

std::string TLegendBinding::ValueText(const TQVCustomChart& Chart, const TQVChartValue& Value,
                                      TQVLegendTextStyle TextStyle) {
  std::string text = GetLegendText(&Chart, &Value, lsValues, TextStyle);
  if (text.empty() && TextStyle == ltsCaption) text = GetLegendText(&Chart, &Value, lsValues, ltsValue);
  return text;
}

void TLegendBinding::Built(bool ListedCharts, const TQVCustomChart* ValuesOf) noexcept {
  FBuiltCharts = ListedCharts;
  FBuiltValuesOf = ListedCharts ? nullptr : ValuesOf;
}

bool TLegendBinding::Affects(TLegendNotice Notice, const TObject* Subject, TQVLegendStyle Style,
                             bool AnyValueChange) const {
  if (Notice == lnoPanelChange || Notice == lnoChartAdded) return true;
  const bool charts = ListsCharts(Style);
  // What would be listed now is not what is listed.
  if (charts != FBuiltCharts || (!charts && ValuesChart() != FBuiltValuesOf)) return true;
  const TObject* listed = charts ? nullptr : FBuiltValuesOf;
  switch (Notice) {
    case lnoChartDeleted:
    case lnoChartChanged:
      // While series are listed, the subject may have a line without being bound, so each deletion
      // or change counts; with values, only the bound or the listed series does.
      return Subject == FChart || Subject == listed || charts;
    case lnoValueChanged:
      // Series lines with their last value change with any value.
      if (charts) return Style == lsChartsLastValue || (AnyValueChange && Subject == FChart);
      return Subject == listed || AnyValueChange || Subject == FChart;
    case lnoSelectionChanged:
    case lnoVisibleChanged: {
      // Without the null test, a missing sender would match an unbound FChart.
      if (Subject != nullptr && Subject == FChart) return true;
      if (IsSeries(Subject)) return charts;
      // A value has a line only while values are listed. Hiding a value of the listed series drops
      // its line and counts, while a value of a series neither listed nor bound changes nothing.
      const TQVCustomChart* owner = OwnerChartOf(Subject);
      return !charts && owner != nullptr && (owner == FChart || owner == listed);
    }
    default:
      return false;
  }
}

}  // namespace qv
