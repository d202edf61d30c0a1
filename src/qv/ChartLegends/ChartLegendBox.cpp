/*
 * Draws a legend of its own in a paint box and fills it from a bound panel or series. The binding
 * decides what is listed and whether a notification changes it; the box then marks the legend's
 * lines as outdated and asks for a repaint. Drawing the legend brings control back through
 * GetLegendStrings, which writes the lines and reports to the binding what it listed, the basis
 * for judging the next notification.
 */
#include "qv/ChartLegends/ChartLegendBox.h"

#include "qv/ChartLegends/LegendBinding.h"
#include "qv/ChartPanel/ChartGraphics.h"
#include "qv/ChartPanel/ChartLegend.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/ChartPanel/ChartValues.h"
#include "qv/rtl/Classes.h"
#include "qv/ui/ClassRegistry.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVChartLegendBox, TPaintBox, (MakeInstance<TQVChartLegendBox, TComponent>),
                &TQVChartLegendBox::Published, 0)

static const TClassRegistration ChartLegendBoxRegistration(TQVChartLegendBox::StaticClass());

void TQVChartLegendBox::Published(TPropertyList& L) {
  using C = TQVChartLegendBox;
  L.AddObject("Legend", &C::GetLegend);
  L.AddReference("Panel", &C::GetPanel, &C::SetPanel);
  L.AddReference("Chart", &C::GetChart, &C::SetChart);
}

TQVChartLegendBox::TQVChartLegendBox(TComponent* AOwner)
    : TPaintBox(AOwner),
      FLegend(std::make_unique<TQVChartLegend>(nullptr)),
      FBinding(std::make_unique<TLegendBinding>(*this, *this, false)) {
  // One column filling the box, without frame or shadow.
  FLegend->SetMaxColumns(1);
  FLegend->SetMaxWidthPct(100);
  FLegend->GetShadow()->SetVisible(false);
  FLegend->SetRectStyle(lrNone);
  FLegend->SetMaxRows(200);
  FLegend->SetResizeBounds(false);
  // The callbacks are set after the layout settings, so those setters do not call back into a box
  // still being built.
  FLegend->SetOnGetLegendStrings([this](TObject* Sender, TStrings* Strings) { GetLegendStrings(Sender, Strings); });
  FLegend->SetOnChange([this](TObject* Sender) { LegendChanged(Sender); });
  FLegend->SetNeedsUpdate(true);
  SetBounds(0, 0, 100, 100);
}

TQVChartLegendBox::~TQVChartLegendBox() {
  // Leaving the listener lists comes first, so no notification reaches a box whose members are
  // going away.
  FBinding->Unbind();
  // Both callbacks capture this and must not outlast the box.
  FLegend->SetOnChange(nullptr);
  FLegend->SetOnGetLegendStrings(nullptr);
}

void TQVChartLegendBox::SetLegend(const TQVChartLegend* Source) {
  if (Source == nullptr || Source == FLegend.get()) return;
  FLegend->Assign(Source);
  // The source's lines name what its own panel listed.
  if (!FLegend->GetFixed()) FLegend->SetNeedsUpdate(true);
  Invalidate();
}

TQVCustomChartPanel* TQVChartLegendBox::GetPanel() const noexcept { return FBinding->Panel(); }

void TQVChartLegendBox::SetPanel(TQVCustomChartPanel* Value) {
  // Binding a panel can also bind its active series, so Chart may change along with Panel. Setting
  // the same panel again costs no rebuild.
  if (FBinding->SetPanel(Value)) MarkForRebuild();
}

TQVCustomChart* TQVChartLegendBox::GetChart() const noexcept { return FBinding->Chart(); }

void TQVChartLegendBox::SetChart(TQVCustomChart* Value) {
  if (FBinding->SetChart(Value)) MarkForRebuild();
}

bool TQVChartLegendBox::GetNeedsUpdate() const noexcept { return FLegend->GetNeedsUpdate(); }

void TQVChartLegendBox::Invalidate() { Repaint(); }

void TQVChartLegendBox::LegendChanged(TObject*) { Invalidate(); }

void TQVChartLegendBox::MarkForRebuild() {
  FLegend->SetNeedsUpdate(true);
  Invalidate();
}

void TQVChartLegendBox::GetLegendStrings(TObject*, TStrings* Strings) {
  if (Strings == nullptr) return;
  const TQVLegendStyle style = FLegend->GetLegendStyle();
  const TQVLegendTextStyle textStyle = FLegend->GetTextStyle();
  const int32_t maxRows = FLegend->GetMaxRows();
  const bool charts = FBinding->ListsCharts(style);
  TQVCustomChart* valuesOf = charts ? nullptr : FBinding->ValuesChart();
  // Reported even when there is nothing to list, since Affects compares later notifications with
  // this record.
  FBinding->Built(charts, valuesOf);
  if (charts) {
    // Panel() is not null here, because ListsCharts holds only with a bound panel.
    const TQVChartList* list = FBinding->Panel()->GetCharts();
    // FirstIndex counts positions in the list, hidden series included, while the row limit counts
    // lines written. With FirstIndex 1 and series 2 of 0 to 3 hidden, series 1 and 3 are listed.
    for (int32_t i = FLegend->GetFirstIndex(); Strings->Count() < maxRows && i < list->Count(); ++i) {
      TQVCustomChart* chart = list->GetItem(i);
      if (chart->GetVisible() && chart->GetOptions().Contains(coLegend))
        Strings->AddObject(TLegendBinding::SeriesText(*chart, style, textStyle), chart);
    }
  } else if (valuesOf != nullptr) {
    const TQVChartValues* values = valuesOf->GetValues();
    // One row fewer than for series, so a MaxRows of 1 lists no values at all.
    for (int32_t i = FLegend->GetFirstIndex(); Strings->Count() < maxRows - 1 && i < values->Count(); ++i) {
      TQVChartValue* value = values->GetItem(i);
      if (value->GetVisible()) Strings->AddObject(TLegendBinding::ValueText(*valuesOf, *value, textStyle), value);
    }
  }
}

void TQVChartLegendBox::Paint() {
  // The legend goes first, so whatever an OnPaint handler draws lies on top of it.
  FLegend->Draw(*Canvas(), LocalRect());
  TPaintBox::Paint();
}

// ---- listening

void TQVChartLegendBox::Notice(TLegendNotice Kind, const TObject* Subject) {
  // Lines already marked are rebuilt at the next paint anyway, so a burst of notifications leads
  // to a single rebuild.
  if (GetNeedsUpdate()) return;
  if (FBinding->Affects(Kind, Subject, FLegend->GetLegendStyle(), false)) MarkForRebuild();
}

void TQVChartLegendBox::Notification(TComponent* AComponent, TOperation Operation) {
  TPaintBox::Notification(AComponent, Operation);
  if (Operation != opRemove || FBinding == nullptr) return;
  // The lines may name the departing panel or series, so they must not be drawn again as they are.
  if (FBinding->Forget(AComponent)) FLegend->SetNeedsUpdate(true);
  // Repaints for any removed component, bound or not, but not while the box itself is being
  // destroyed.
  if (!ComponentState().Contains(csDestroying)) Invalidate();
}

void TQVChartLegendBox::Loaded() {
  TPaintBox::Loaded();
  // While the form was being read, SetPanel left the active series unbound; this makes up for it.
  FBinding->BindActiveChart();
  MarkForRebuild();
}

}  // namespace qv
