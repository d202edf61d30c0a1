#pragma once
// TLegendBinding: what the two legend controls share: the panel or series a control observes, and which
// notifications change what it lists.
//
// A control owns one binding and implements IChartPanelListener; the binding puts that listener into the
// listener list of the bound panel and of the bound series and links the control to both by free
// notification, so that a panel or series that goes away is forgotten (Forget) before it is gone. The
// control unbinds in its destructor (listener lists do not keep their listeners alive).
//
// What a control lists: the series of its panel when a panel is bound and IsLegendShowingCharts(panel, style)
// holds; otherwise the values of one series (ValuesChart). After each rebuild the control tells the binding
// what it listed (Built); Affects then answers whether a notification changes that: besides the direct cases
// (the bound series, the listed series or values), any change of what the control would list now against
// what it listed last (series or values, values of which series) counts, so that lines never outlive the
// series or values they name.

#include <cstdint>
#include <string>

#include "qv/ChartBasics/ChartConsts.h"
#include "qv/ChartPanel/ChartList.h"

namespace qv {

class TComponent;
class TObject;
class TQVChartValue;
class TQVCustomChart;
class TQVCustomChartPanel;

enum TLegendNotice : uint8_t {
  lnoPanelChange,
  lnoChartAdded,
  lnoChartDeleted,
  lnoChartChanged,
  lnoValueChanged,
  lnoSelectionChanged,
  lnoVisibleChanged
};

// The seven notifications of IChartPanelListener as one call: a legend control implements Notice. The
// subject is the series for the series notifications (ValueChanged included), the sender for selection and
// visibility changes, and null for PanelChange.
class TLegendListener : public IChartPanelListener {
 public:
  void PanelChange() override { Notice(lnoPanelChange, nullptr); }
  void ChartAdded(TQVCustomChart* Chart) override { Notice(lnoChartAdded, AsObject(Chart)); }
  void ChartDeleted(TQVCustomChart* Chart) override { Notice(lnoChartDeleted, AsObject(Chart)); }
  void ChartChanged(TQVCustomChart* Chart) override { Notice(lnoChartChanged, AsObject(Chart)); }
  void ValueChanged(TQVCustomChart* Chart, TQVChartValue*) override { Notice(lnoValueChanged, AsObject(Chart)); }
  void SelectionChanged(TObject* Sender) override { Notice(lnoSelectionChanged, Sender); }
  void VisibleChanged(TObject* Sender) override { Notice(lnoVisibleChanged, Sender); }

 protected:
  virtual void Notice(TLegendNotice Kind, const TObject* Subject) = 0;

 private:
  static const TObject* AsObject(const TQVCustomChart* Chart) noexcept;
};

class TLegendBinding {
 public:
  // PreferBound: the control lists the values of its bound series before those of the panel's active series
  // (the list box); otherwise a panel's active series comes first (the legend box).
  TLegendBinding(TComponent& AControl, IChartPanelListener& AListener, bool PreferBound) noexcept
      : FControl(AControl), FListener(AListener), FPreferBound(PreferBound) {}
  TLegendBinding(const TLegendBinding&) = delete;
  TLegendBinding& operator=(const TLegendBinding&) = delete;

  TQVCustomChartPanel* Panel() const noexcept { return FPanel; }
  TQVCustomChart* Chart() const noexcept { return FChart; }
  // Each answers whether the binding changed. A new panel binds its active series when no series is bound,
  // unless the control is loading (BindActiveChart then runs from the control's Loaded).
  bool SetPanel(TQVCustomChartPanel* Value);
  bool SetChart(TQVCustomChart* Value);
  // Binds the panel's active series when a panel but no series is bound; answers whether it did.
  bool BindActiveChart();
  // Leaves panel and series.
  void Unbind() noexcept;
  // AComponent is going away (or leaving the form): forgets it when it is the bound panel or series and
  // answers whether it was.
  bool Forget(const TComponent* AComponent) noexcept;

  // The control lists the panel's series (a panel is bound and IsLegendShowingCharts for Style).
  bool ListsCharts(TQVLegendStyle Style) const;
  // The series whose values the control lists when it does not list series, or null.
  TQVCustomChart* ValuesChart() const;
  // The text of a series line: its name, with lsChartsLastValue and its last value.
  static std::string SeriesText(const TQVCustomChart& Chart, TQVLegendStyle Style, TQVLegendTextStyle TextStyle);
  // The text of a value line: the value in TextStyle; a value without caption shows its number instead of an
  // empty line.
  static std::string ValueText(const TQVCustomChart& Chart, const TQVChartValue& Value, TQVLegendTextStyle TextStyle);

  // What the last rebuild listed: series, or the values of ValuesOf.
  void Built(bool ListedCharts, const TQVCustomChart* ValuesOf) noexcept;
  // Whether a notification about Subject (a series, a value or null) changes what the control lists.
  // AnyValueChange: a value change of any listed series counts (the list box shows every value with its state).
  bool Affects(TLegendNotice Notice, const TObject* Subject, TQVLegendStyle Style, bool AnyValueChange) const;

 private:
  void Listen(TComponent& Source, TChartPanelListeners& Listeners);
  void StopListening(TComponent& Source, TChartPanelListeners* Listeners) noexcept;
  void LeavePanel() noexcept;
  void LeaveChart() noexcept;

  TComponent& FControl;
  IChartPanelListener& FListener;
  bool FPreferBound;
  TQVCustomChartPanel* FPanel = nullptr;
  TQVCustomChart* FChart = nullptr;
  bool FBuiltCharts = false;
  const TQVCustomChart* FBuiltValuesOf = nullptr;  // compared only, never used
};

}  // namespace qv
