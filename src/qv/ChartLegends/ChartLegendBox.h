#pragma once
// TQVChartLegendBox: a paint box that shows the legend of a panel, or of one series, outside the panel.
//
// The box draws a legend of its own (a TQVChartLegend without owner panel) over its whole area: one column,
// no frame, no shadow, up to 200 lines, the text column as wide as the box. It observes the bound panel
// and series through their listener lists and marks the legend's lines for rebuilding when a notification
// changes what they list; the lines are rebuilt at the next paint.
//
// What it lists: with a panel, the panel's visible legend-listed series (coLegend) from the legend's
// FirstIndex when IsLegendShowingCharts(panel, legend style) holds, else the visible values of the panel's
// active series; without a panel, the visible values of the bound series. At most MaxRows series lines or
// MaxRows - 1 value lines. Series lines read as the legend style says (lsChartsLastValue adds the last value,
// any other style gives the name); value lines as the value in the legend's TextStyle.
//
// Binding. Setting Panel binds the panel's active series too when no series is bound (once the form is read,
// for a box read from a form). A bound panel or series that goes away is forgotten (free notification); the
// box then shows what is left, or nothing. Published: Legend (the contents of the box' legend), Panel, Chart,
// besides the control's own.

#include <memory>

#include "qv/ChartLegends/LegendBinding.h"
#include "qv/ui/StdControls.h"

namespace qv {

class TPropertyList;
class TQVChartLegend;
class TQVCustomChart;
class TQVCustomChartPanel;
class TStrings;

class TQVChartLegendBox : public TPaintBox, public TLegendListener {
  QV_CLASS(TQVChartLegendBox)
 public:
  // 100 x 100, legend lines marked for rebuilding.
  explicit TQVChartLegendBox(TComponent* AOwner);
  // Unbinds first.
  ~TQVChartLegendBox() override;

  // Owned by the box; the setter copies Source's settings and lines (the lines are rebuilt unless Fixed).
  TQVChartLegend* GetLegend() const noexcept { return FLegend.get(); }
  void SetLegend(const TQVChartLegend* Source);
  // Not owned; cleared when they go away.
  TQVCustomChartPanel* GetPanel() const noexcept;
  void SetPanel(TQVCustomChartPanel* Value);
  TQVCustomChart* GetChart() const noexcept;
  void SetChart(TQVCustomChart* Value);
  // The legend's lines must be rebuilt before their next use.
  bool GetNeedsUpdate() const noexcept;

  // Repaints.
  void Invalidate() override;
  // The legend's change callback: Invalidate.
  void LegendChanged(TObject* Sender);
  // The legend's line filler (see the top of this file).
  virtual void GetLegendStrings(TObject* Sender, TStrings* Strings);

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  static void Published(TPropertyList& List);

 protected:
  // A notification of the bound panel or series (IChartPanelListener, through TLegendListener).
  void Notice(TLegendNotice Kind, const TObject* Subject) override;
  // The legend over the local rectangle, then the paint box' OnPaint.
  void Paint() override;

 private:
  void MarkForRebuild();

  std::unique_ptr<TQVChartLegend> FLegend;
  std::unique_ptr<TLegendBinding> FBinding;
};

}  // namespace qv
