#pragma once
// TQVLegendListBox: a list box that shows a panel's series, or one series' values, as checkable rows.
//
// Rows. Listing series (a panel is bound and IsLegendShowingCharts(panel, LegendStyle) holds): one row per
// series of the panel with coLegend, in the panel's order, visible or not; its check box shows and sets the
// series' Visible. Otherwise one row per value of the bound series (without one, of the panel's active
// series), all of them from index 0: its check box shows and sets the value's visibility, its selection
// the value's selection (with EnableSelection). Series rows read as LegendStyle says (lsChartsLastValue adds
// the last value, any other style gives the name), value rows as the value in LegendTextStyle (a value
// without caption shows its number under ltsCaption rather than an empty row).
//
// Every row uses the item style "colorlistboxitemstyle": a "color" part (a rectangle) before the "text" part.
// The colour part is a box in the row's colour (the series' colour, or the value's colour under coValueColors);
// with a panel it is at least the panel legend's BoxSize wide, with loSquareGlyphs as high too (never higher
// than the row). With loChartGlyphs a series row shows the glyph path of its chart type in the series' fill
// and colour, and a value row the glyph its series draws for it.
//
// Rebuilding. The rows are rebuilt whenever a notification of the bound panel or series changes what they
// show; Invalidate rebuilds pending rows at once, so that the rows are current right after a change. A
// rebuild keeps the current row and the scroll position, and updates the rows that stay in place. The rows' own changes
// (a check box, a selection) rebuild once after they have been applied.
//
// Binding as for the legend box (qv/ChartLegends/ChartLegendBox.h): setting Panel binds the panel's active
// series too when none is bound; a bound panel or series that goes away is forgotten and the rows show what is
// left. Published: Options ([]), EnableSelection (false), LegendStyle (lsAutomatic), LegendTextStyle
// (ltsCaption), Panel, Chart, and the list box' own with MultiSelect (true), ShowCheckBoxes (true) and
// ShowScrollBars (false) as their defaults.

#include <memory>

#include "qv/ChartBasics/ChartConsts.h"
#include "qv/ChartLegends/LegendBinding.h"
#include "qv/ui/ListBox.h"

namespace qv {

class TCanvas;
class TPropertyList;
class TQVChartValue;
class TQVCustomChart;
class TQVCustomChartPanel;

class TQVLegendListBox : public TListBox, public TLegendListener {
  QV_CLASS(TQVLegendListBox)
 public:
  // Multi-select, with check boxes, without scroll bar.
  explicit TQVLegendListBox(TComponent* AOwner);
  // Unbinds first.
  ~TQVLegendListBox() override;

  // Not owned; cleared when they go away.
  TQVCustomChartPanel* GetPanel() const noexcept;
  void SetPanel(TQVCustomChartPanel* Value);
  TQVCustomChart* GetChart() const noexcept;
  void SetChart(TQVCustomChart* Value);

  TQVLegendStyle GetLegendStyle() const noexcept { return FLegendStyle; }
  void SetLegendStyle(TQVLegendStyle Value);
  TQVLegendTextStyle GetLegendTextStyle() const noexcept { return FLegendTextStyle; }
  void SetLegendTextStyle(TQVLegendTextStyle Value);
  // The list's selection drives the values' selection (when values are listed).
  bool GetEnableSelection() const noexcept { return FEnableSelection; }
  void SetEnableSelection(bool Value);
  // loSquareGlyphs, loChartGlyphs; a change restyles the rows.
  TQVLegendOptions GetOptions() const noexcept { return FOptions; }
  void SetOptions(TQVLegendOptions Value);

  // The rows must be rebuilt.
  bool GetNeedsUpdate() const noexcept { return FNeedsUpdate; }
  // The rows now, when they are pending (not while the list box loads or is destroyed).
  virtual void RebuildLegend();
  // Rebuilds pending rows, then repaints.
  void Invalidate() override;
  // Whether the rows list series (else values).
  bool IsListingCharts() const;
  // The series or value row Index stands for, while it still does (null once the row is stale).
  TQVCustomChart* ChartOfItem(int32_t Index) const;
  TQVChartValue* ValueOfItem(int32_t Index) const;

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  static void Published(TPropertyList& List);

 protected:
  // A notification of the bound panel or series (IChartPanelListener, through TLegendListener).
  void Notice(TLegendNotice Kind, const TObject* Subject) override;
  // The glyph of a value row under loChartGlyphs: Sender is the paint box in the colour part, its TagObject
  // the value; the value's series draws it.
  virtual void DoPaintChartValue(TObject* Sender, TCanvas& Canvas, const TRectF& ARect);
  // Styles a row's colour part (see the top of this file).
  virtual void DoApplyItemStyleLookup(TObject* Sender);
  // Rows join with the colour item style.
  void DoAddObject(TControl* AObject) override;
  // A row's check box: the series' or value's visibility.
  void DoChangeCheck(TListBoxItem* Item) override;
  // The selection: OnChange, then with EnableSelection the values' selection.
  void DoChange() override;
  // Pending rows are rebuilt before a paint.
  void DoPrepareForPaint(TCanvas& ACanvas) override;

 private:
  void MarkForRebuild();
  void BuildItems();
  template <class F>
  void ApplyOwnChange(F&& Change);
  void RestoreCurrent(int32_t Index);
  bool Settled() const noexcept;

  std::unique_ptr<TLegendBinding> FBinding;
  TQVLegendTextStyle FLegendTextStyle = ltsCaption;
  TQVLegendStyle FLegendStyle = lsAutomatic;
  bool FNeedsUpdate = false;
  bool FEnableSelection = false;
  TQVLegendOptions FOptions;
  bool FRestyle = false;  // every row takes its look again at the next rebuild
  // What the rows list: series or values.
  bool FListingCharts = false;
  const TQVCustomChart* FListedValuesOf = nullptr;  // the series of the listed values
};

}  // namespace qv
