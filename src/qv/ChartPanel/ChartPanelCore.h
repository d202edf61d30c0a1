#pragma once
// The chart panel: the control series live on.
//
// A panel owns its four axes, its base font, its series list and its listener list, hosts its series in an
// invisible chart layout control, and funnels every change of a part or a series into one repaint and one
// OnChange. Series are not owned: they belong to their own component owner and are attached through their
// Panel property (or by adding them to GetCharts()); deleting the panel leaves them alive and detached.
//
// Change propagation:
//   SenderChanged(Sender)   elements, margins and the base font: (base font: dependent fonts refresh)
//                           Invalidate, Changed
//   Changed                 OnChange
//   Changed(Chart)          listeners ChartChanged, OnChartChange, UpdateLegend, Invalidate, Changed
//   ValueChanged(Chart, V)  listeners ValueChanged, OnChartValueChange, Changed(Chart)
//   QVVisibleChanged(Chart) listeners VisibleChanged, the list's visible count, UpdateLegend, and unless the
//                           series is inside an update bracket Changed(Chart)
//   ValueSelectionChanged / ValueVisibleChanged (Chart, V): listeners, UpdateLegend, the event; no repaint
//   ChartAdded / ChartDeleted (from the list): listeners, OnAddChart / OnDeleteChart, the legend needs an
//                           update, Invalidate, Changed
// While the panel is being destroyed its events are no longer fired (its listeners still hear of the series
// leaving).
//
// Construction runs the factory operations of this class (CreateAxis): a constructor cannot reach a derived
// class' overrides, so a panel class with axes of its own calls RecreateAxes() from its constructor.

#include <cstdint>
#include <functional>
#include <memory>

#include "qv/ChartPanel/ChartList.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/outside/ChartConsts.h"
#include "qv/outside/ColorLists.h"
#include "qv/ui/StdControls.h"

namespace qv {

class TFont;
class TLayout;
class TPropertyList;
class TQVChartAxis;
class TStrings;

class TQVCustomChartPanel : public TPanel {
  QV_CLASS(TQVCustomChartPanel)
 public:
  explicit TQVCustomChartPanel(TComponent* AOwner);
  ~TQVCustomChartPanel() override;

  // ---- parts; all owned by the panel, the setters copy Source's contents
  TQVChartAxis* GetBottomAxis() const noexcept { return FBottomAxis.get(); }
  void SetBottomAxis(const TQVChartAxis* Source);
  TQVChartAxis* GetTopAxis() const noexcept { return FTopAxis.get(); }
  void SetTopAxis(const TQVChartAxis* Source);
  TQVChartAxis* GetLeftAxis() const noexcept { return FLeftAxis.get(); }
  void SetLeftAxis(const TQVChartAxis* Source);
  TQVChartAxis* GetRightAxis() const noexcept { return FRightAxis.get(); }
  void SetRightAxis(const TQVChartAxis* Source);
  // haBottom / haTop and vaLeft / vaRight give the axes; the other kinds none.
  TQVChartAxis* GetAxis(THorizontalAxis Kind) const noexcept;
  TQVChartAxis* GetAxis(TVerticalAxis Kind) const noexcept;
  // The base font of all text elements.
  TFont* GetFont() const noexcept { return FFont.get(); }
  void SetFont(const TFont* Source);
  // The series in drawing and legend order; the list is owned, the series are not.
  TQVChartList* GetCharts() const noexcept { return FCharts.get(); }
  // Observers of the panel; the list is owned, the observers are not. The setter copies the references.
  TChartPanelListeners* GetListeners() const noexcept { return FListeners.get(); }
  void SetListeners(const TChartPanelListeners* Source);
  // The invisible control that hosts the series (owned by the panel).
  TLayout* GetChartLayout() const noexcept { return FGUIChartLayout; }
  // The plot rectangle of the last paint, through which the axes map values and mouse positions.
  TRectF GetChartRect() const noexcept { return FChartRect; }

  // ---- colours
  TAlphaColor GetSelectionColor() const noexcept { return FSelectionColor; }
  void SetSelectionColor(TAlphaColor Value);
  TQVColorScheme GetChartColorScheme() const noexcept { return FChartColorScheme; }
  // A named scheme copies its list; then the shared colour rotation restarts and every series is recoloured.
  void SetChartColorScheme(TQVColorScheme Value);
  const TColorList& GetChartColorList() const noexcept { return FChartColorList; }
  // Copies the colours; the scheme becomes csCustom.
  void SetChartColorList(const TColorList& Value);
  // The next colour of the chart colour list from the shared rotation.
  TAlphaColor GetChartColor() noexcept;
  // Series i takes colour i mod 10 of the list; series that follow the panel's scheme recolour their values.
  virtual void UpdateChartColorScheme();

  // ---- drawing settings and mouse defaults (used by the drawing and interaction code)
  TChartPanelAreas GetDrawAreas() const noexcept { return FDrawAreas; }
  void SetDrawAreas(TChartPanelAreas Value) { FDrawAreas = Value; }
  TChartUserActions GetUserActions() const noexcept { return FUserActions; }
  void SetUserActions(TChartUserActions Value) { FUserActions = Value; }
  TShiftState GetUserZoom() const noexcept { return FUserZoom; }
  void SetUserZoom(TShiftState Value) { FUserZoom = Value; }
  TShiftState GetUserPan() const noexcept { return FUserPan; }
  void SetUserPan(TShiftState Value) { FUserPan = Value; }
  TShiftState GetUserSelect() const noexcept { return FUserSelect; }
  void SetUserSelect(TShiftState Value) { FUserSelect = Value; }
  TShiftState GetUserProportional() const noexcept { return FUserProportional; }
  void SetUserProportional(TShiftState Value) { FUserProportional = Value; }

  // ---- change propagation (see the top of this file); series and parts call these
  virtual void Changed();
  virtual void Changed(TQVCustomChart* Chart);
  virtual void SenderChanged(TObject* Sender);
  virtual void ValueChanged(TQVCustomChart* Chart, TQVChartValue* Value);
  virtual void ValueSelectionChanged(TQVCustomChart* Chart, TQVChartValue* Value);
  virtual void ValueVisibleChanged(TQVCustomChart* Chart, TQVChartValue* Value);
  virtual void QVVisibleChanged(TQVCustomChart* Chart);
  // Marks the legend for rebuilding when Chart's change shows in it.
  virtual void UpdateLegend(TQVCustomChart* Chart, TQVChartValue* Value);
  // Fires OnGetLegendStrings.
  virtual void GetLegendStrings(TStrings* Strings);
  void Invalidate() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // ---- events
  const TNotifyEvent& GetOnChange() const noexcept { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TQVChartEvent& GetOnAddChart() const noexcept { return FOnAddChart; }
  void SetOnAddChart(TQVChartEvent Value) { FOnAddChart = std::move(Value); }
  const TQVChartEvent& GetOnDeleteChart() const noexcept { return FOnDeleteChart; }
  void SetOnDeleteChart(TQVChartEvent Value) { FOnDeleteChart = std::move(Value); }
  const TQVChartEvent& GetOnChartChange() const noexcept { return FOnChartChange; }
  void SetOnChartChange(TQVChartEvent Value) { FOnChartChange = std::move(Value); }
  const TQVChartValueEvent& GetOnChartValueChange() const noexcept { return FOnChartValueChange; }
  void SetOnChartValueChange(TQVChartValueEvent Value) { FOnChartValueChange = std::move(Value); }
  const TQVChartValueEvent& GetOnChartValueSelectionChange() const noexcept { return FOnChartValueSelectionChange; }
  void SetOnChartValueSelectionChange(TQVChartValueEvent Value) { FOnChartValueSelectionChange = std::move(Value); }
  const TQVChartValueEvent& GetOnChartValueVisibleChange() const noexcept { return FOnChartValueVisibleChange; }
  void SetOnChartValueVisibleChange(TQVChartValueEvent Value) { FOnChartValueVisibleChange = std::move(Value); }
  const TGetStringsEvent& GetOnGetLegendStrings() const noexcept { return FOnGetLegendStrings; }
  void SetOnGetLegendStrings(TGetStringsEvent Value) { FOnGetLegendStrings = std::move(Value); }
  const TQVChartDrawingEvent& GetOnDrawing() const noexcept { return FOnDrawing; }
  void SetOnDrawing(TQVChartDrawingEvent Value) { FOnDrawing = std::move(Value); }
  const TQVChartDrawEvent& GetOnDraw() const noexcept { return FOnDraw; }
  void SetOnDraw(TQVChartDrawEvent Value) { FOnDraw = std::move(Value); }
  const TQVChartDrawingEvent& GetOnDrawingCharts() const noexcept { return FOnDrawingCharts; }
  void SetOnDrawingCharts(TQVChartDrawingEvent Value) { FOnDrawingCharts = std::move(Value); }
  const TQVChartDrawEvent& GetOnDrawCharts() const noexcept { return FOnDrawCharts; }
  void SetOnDrawCharts(TQVChartDrawEvent Value) { FOnDrawCharts = std::move(Value); }
  const TNotifyEvent& GetOnPan() const noexcept { return FOnPan; }
  void SetOnPan(TNotifyEvent Value) { FOnPan = std::move(Value); }
  const TNotifyEvent& GetOnZoom() const noexcept { return FOnZoom; }
  void SetOnZoom(TNotifyEvent Value) { FOnZoom = std::move(Value); }
  const TNotifyEvent& GetOnUnzoom() const noexcept { return FOnUnzoom; }
  void SetOnUnzoom(TNotifyEvent Value) { FOnUnzoom = std::move(Value); }

 protected:
  // ---- factories (see the top of this file)
  // A panel axis at Location: title angle 90 on the left, 270 on the right; at design time the title shows the
  // location's name and only the left and bottom axes are visible. Its change callback is SenderChanged.
  virtual std::unique_ptr<TQVChartAxis> CreateAxis(TQVChartAxisLocation Location);
  // Replaces the four axes by CreateAxis' (for panel classes with their own axes; no series may be bound).
  void RecreateAxes();

  // ---- hooks of the change propagation
  virtual void ChartListNotify(TObject* Sender, TQVCustomChart* Chart, TListNotification Action);
  virtual void ChartAdded(TQVCustomChart* Chart);
  virtual void ChartDeleted(TQVCustomChart* Chart);
  virtual void SelectionColorChanged();
  // The legend must be rebuilt at the next paint; nothing until the panel has a legend.
  virtual void InvalidateLegend() {}
  // The base font changed: the fonts that follow it (the axes' title and label fonts here) refresh silently.
  virtual void RefreshDependentFonts();
  // While the panel is being destroyed: no events, no repaint requests.
  bool IsDestroying() const noexcept { return ComponentState().Contains(csDestroying); }

  void Resize() override;
  // The series are painted by the panel into the plot rectangle, not by the tree paint.
  bool PaintsChild(const TControl& Child) const override;

  // Written by the layout pass.
  TRectF FChartRect;

 private:
  void HookAxis(TQVChartAxis* Axis);

  std::unique_ptr<TQVChartList> FCharts;
  std::unique_ptr<TQVChartAxis> FRightAxis, FTopAxis, FLeftAxis, FBottomAxis;
  TGetStringsEvent FOnGetLegendStrings;
  TQVChartEvent FOnAddChart, FOnDeleteChart, FOnChartChange;
  TQVChartValueEvent FOnChartValueChange;
  TNotifyEvent FOnChange;
  TChartUserActions FUserActions = DefaultChartUserActions;
  TShiftState FUserZoom{ssLeft};
  TShiftState FUserPan{ssAlt, ssLeft};
  TShiftState FUserSelect{ssCtrl, ssLeft};
  TQVChartDrawEvent FOnDraw;
  TQVChartDrawingEvent FOnDrawing;
  TNotifyEvent FOnPan, FOnUnzoom, FOnZoom;
  TQVChartValueEvent FOnChartValueSelectionChange, FOnChartValueVisibleChange;
  TAlphaColor FSelectionColor = 0xFFD3D3D3;
  TQVChartDrawEvent FOnDrawCharts;
  TQVChartDrawingEvent FOnDrawingCharts;
  TShiftState FUserProportional{ssShift};
  TQVColorScheme FChartColorScheme = csDefault;
  TColorList FChartColorList{};
  std::unique_ptr<TChartPanelListeners> FListeners;
  TChartPanelAreas FDrawAreas = AllChartPanelAreas;
  std::unique_ptr<TFont> FFont;
  TLayout* FGUIChartLayout = nullptr;  // owned as a component of the panel
};

}  // namespace qv
