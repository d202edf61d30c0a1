#pragma once
// The base chart series, TQVCustomChart, the chart event types and the shared colour rotation.
//
// A series is a control that owns a value collection, is bound to one horizontal and one vertical axis,
// knows its colours, pen, brush and fonts, and reports every change of itself or its values up one chain:
// its listeners, its panel (which repaints once and fires its events), its axes (whose ranges go stale) and
// its own events. Inside a panel it uses the panel's axes and is hosted by the panel's chart layout; alone it
// paints into its own bounds through two invisible axes of its own.
//
// Construction. The constructor runs InitializeChart and then InitializeChangeEvents. A constructor cannot
// reach a derived class' overrides, so a series kind extends construction in its own constructor, whose body
// runs after both (where an override's code after the inherited call would run). A kind that brings its own
// value collection (CreateChartValues) or its own preview values (CreatePreviewValues) calls
// RecreateChartValues() at the end of its constructor: it replaces the still empty collection with
// CreateChartValues' and, at design time, fills in CreatePreviewValues'.
//
// Overloaded operations (Changed, GetColor, Draw, DrawGlyph, DrawLabel, SetCanvasResources): a kind that
// overrides one overload adds `using TQVCustomChart::Name;` so that the others stay visible.
//
// Drawing. Series kinds draw their values in InternalDraw through the series pass (qv/SeriesPass/SeriesPass.h;
// CONTRIBUTING.md, "Writing a series kind", has a complete small kind): the pass iterates the window their
// window rule chooses (GetWindowRule, GetDrawWindow), maps through a snapshot of their two axes, draws the
// shadow layer, labels values, and gives each value's style by the one style rule (TStyleResolver, with the
// kind's looks from GetValueLook). Hit tests (Select, IsSelectable, MouseHover) walk the same window and test
// the kind's HitShape through the same mapping. A draw changes nothing on the series. The drawing code is in
// ChartSeriesDraw.cpp, the text code in ChartSeriesLabels.cpp.
//
// Lifetime. A series belongs to its component owner (or its creator); a panel only refers to it. Deleting a
// series takes it out of its panel and its axes first; deleting its panel leaves it alive without a panel.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "qv/ChartBasics/ChartConsts.h"
#include "qv/ChartBasics/ColorLists.h"
#include "qv/ChartPanel/ChartGraphics.h"
#include "qv/ChartPanel/ChartValues.h"
#include "qv/SeriesPass/AxisMapping.h"
#include "qv/ui/Controls.h"

namespace qv {

class TBrush;
class TCanvas;
class TFont;
class TPropertyList;
class TStrokeBrush;
class TSeriesLayer;
class THitShape;
class TQVChartAxis;
class TQVChartList;
class TQVCustomChart;
class TQVCustomChartPanel;
class TChartPanelListeners;
// Which values a kind draws and hit-tests (defined with the series pass, qv/SeriesPass/SeriesPass.h).
enum class TWindowRule : uint8_t;
struct TValueLook;

// A run of value indexes, First..Last; empty when Last is below First.
struct TIndexWindow {
  int32_t First = 0;
  int32_t Last = -1;
  bool Empty() const noexcept { return Last < First; }
};

// ---- event types (TQVChartDrawingEvent and TQVChartDrawEvent come with the graphic elements)

// Sender is the panel, Chart the series concerned.
using TQVChartEvent = std::function<void(TObject* Sender, TQVCustomChart* Chart)>;
using TQVChartValueEvent = std::function<void(TObject* Sender, TQVCustomChart* Chart, TQVChartValue* Value)>;
// Sender is the series.
using TQVChartValueEvent2 = std::function<void(TObject* Sender, TQVChartValue* Value)>;

// What happened to an item of a list.
enum TListNotification : uint8_t { lnAdded, lnExtracted, lnDeleted };
QV_ENUM_NAMES(TListNotification, "lnAdded", "lnExtracted", "lnDeleted")
// Sender is the chart list.
using TChartListNotifyEvent = std::function<void(TObject* Sender, TQVCustomChart* Chart, TListNotification Action)>;

// ---- the shared colour rotation

// One process-wide cursor (0..9) hands out the next colour of a ten-colour list to new series, new values
// and panels. Not thread-safe; like everything here it belongs to the user-interface thread.
int32_t GetChartColorRotation() noexcept;
// Restarts the rotation (colour schemes set it to 0); values outside 0..9 restart at 0 on the next use.
void SetChartColorRotation(int32_t Value) noexcept;
// List's colour at the cursor (a cursor above 9 restarts at 0), then the cursor advances modulo 10.
TAlphaColor NextRotationColor(const TColorList& List) noexcept;
// The next colour of DefaultColorList.
TAlphaColor GetChartColor() noexcept;
// Chart's own colour, or the next colour of DefaultColorList without a chart.
TAlphaColor GetChartColor(const TQVCustomChart* Chart);

// ---- coordinate mapping and legend text

// A pixel rectangle in axis units: the top-left corner is the pixel corner (Left, Bottom) mapped through
// XAxis and YAxis (PixelToAxis over their plot rectangle, zoom window applied), the bottom-right corner
// (Right, Top), so a normal pixel rectangle gives Left/Top the smaller values. A null axis leaves its
// coordinates as they are. The panel class' RectToAxesRect forwards here. In double precision, so that a
// date-time axis keeps whole seconds.
TRectD RectToAxesRect(const TRectF& ARect, const TQVChartAxis* XAxis, const TQVChartAxis* YAxis);

// The legend text of Chart or of its Value. lsAutomatic becomes lsCharts when the chart's panel lists more
// than one series in its legend, else lsValues. lsCharts gives the series name N (its Caption, else its
// component name, else its class name), lsChartsLastValue N, a blank and the last value in TextStyle (just N
// without values), lsValues FormatValue(Value, TextStyle); other styles and a null Chart give nothing.
std::string GetLegendText(const TQVCustomChart* Chart, const TQVChartValue* Value, TQVLegendStyle LegendStyle,
                          TQVLegendTextStyle TextStyle);

// ---- value feeds

// A source of a series' values that follows what the series shows (a database source asks for the values of
// the visible window). A series tells its feed before each draw, with the rectangle it draws into; the feed
// may replace the series' values then (it runs on the user-interface thread, before the series looks at
// them). Not owned: a feed detaches itself (SetValueFeed(nullptr)) before it goes away.
class IChartValueFeed {
 public:
  virtual ~IChartValueFeed() = default;
  virtual void ChartDrawing(TQVCustomChart& Chart, TCanvas& Canvas, const TRectF& ARect) = 0;
};

// ---- TQVCustomChart

class TQVCustomChart : public TControl {
  QV_CLASS(TQVCustomChart)
 public:
  explicit TQVCustomChart(TComponent* AOwner);
  ~TQVCustomChart() override;

  // The chart type of a series class (its class data), and of this series' class.
  static TQVChartType GetChartType(TClass AClass) noexcept;
  TQVChartType GetChartType() const noexcept { return GetChartType(ClassType()); }

  // A new series of this class with the same owner, assigned from this one. It belongs to that owner like
  // any component made with it; without an owner the caller deletes it.
  TQVCustomChart* Clone() const;
  // From another series: caption, cursor, axes hints, parent-font flag, brush, font fill, options, offset,
  // HorizAxis and VertAxis, group, group style, font, pen, values, preview flag, value label format and style,
  // reported as one change. Colour scheme and list, selection colours, events and visibility stay.
  void Assign(const TPersistent* Source) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // ---- panel and axes
  TQVCustomChartPanel* GetPanel() const noexcept { return FPanel; }
  // Joins Value (its chart list, its axes, its chart layout) after leaving the current panel; null leaves it
  // and binds the series' own axes.
  void SetPanel(TQVCustomChartPanel* Value);
  // The axes in use: the panel's, the series' own without a panel, or null (haOther / vaOther in a panel).
  // Not owned unless they are the series' own.
  TQVChartAxis* GetHorizontalAxis() const noexcept { return FHorizontalAxis; }
  void SetHorizontalAxis(TQVChartAxis* Value);
  TQVChartAxis* GetVerticalAxis() const noexcept { return FVerticalAxis; }
  void SetVerticalAxis(TQVChartAxis* Value);
  // Called by an axis being destroyed that the series is bound to: the series lets go of it and stands on its
  // own axes without a panel, on none in a panel; HorizAxis and VertAxis stay as they are.
  void AxisDestroyed(const TQVChartAxis* Axis);
  // Which panel axes the series uses.
  THorizontalAxis GetHorizAxis() const noexcept { return FHorizAxis; }
  void SetHorizAxis(THorizontalAxis Value);
  TVerticalAxis GetVertAxis() const noexcept { return FVertAxis; }
  void SetVertAxis(TVerticalAxis Value);
  // The series' own (invisible) axes, owned by the series.
  TQVChartAxis* GetLocalHorizontalAxis() const noexcept { return FLocalHorizontalAxis.get(); }
  TQVChartAxis* GetLocalVerticalAxis() const noexcept { return FLocalVerticalAxis.get(); }
  // Axes are written to forms only for a series without a panel.
  bool IsAxisStored() const noexcept { return FPanel == nullptr; }
  // Hints for the axes: ahIgnoreAxes keeps the series out of their automatic range and label style.
  TAxisHints GetAxesHints() const noexcept { return FAxesHints; }

  // ---- values
  // Owned by the series; the setter assigns Source's values.
  TQVChartValues* GetValues() const noexcept { return FValues.get(); }
  void SetValues(const TQVChartValues* Source);
  // Values are written to forms only when they are not preview values.
  bool IsValuesStored() const noexcept { return !FPreview; }
  bool GetPreview() const noexcept { return FPreview; }
  // True fills an empty collection with sample values (CreatePreviewValues).
  void SetPreview(bool Value);
  // The window of value indexes worth drawing (see DoUpdateAxisInfo).
  int32_t GetFirstIndex() const noexcept { return FFirstIndex; }
  int32_t GetLastIndex() const noexcept { return FLastIndex; }
  int32_t GetVisibleCount() const noexcept { return FVisibleCount; }
  // The kind's window rule: TWindowRule::Zoom (the base) keeps the window of the horizontal zoom,
  // TWindowRule::All every value (kinds whose values are not laid out along X).
  virtual TWindowRule GetWindowRule() const;
  // The values drawn and hit-tested, by the window rule: every value under All, else FirstIndex..LastIndex
  // within the values (the window may be stale by a value or two while values are being taken away). Drawing
  // (TSeriesPass), Select, IsSelectable and MouseHover all iterate this one window.
  TIndexWindow GetDrawWindow() const noexcept;

  // ---- appearance
  const std::string& GetCaption() const noexcept { return FCaption; }
  void SetCaption(const std::string& Value);
  // Owned; the setters copy Source's contents.
  TBrush* GetBrush() const noexcept { return FBrush.get(); }
  void SetBrush(const TBrush* Source);
  TStrokeBrush* GetPen() const noexcept { return FPen.get(); }
  void SetPen(const TStrokeBrush* Source);
  TFont* GetFont() const noexcept { return FFont.get(); }
  void SetFont(const TFont* Source);
  TBrush* GetFontFill() const noexcept { return FFontFill.get(); }
  void SetFontFill(const TBrush* Source);
  // Whether the series takes the panel's font when it joins one; changing the font (other than while a form
  // is read) clears it.
  bool GetParentFont() const noexcept { return FParentFont; }
  void SetParentFont(bool Value) { FParentFont = Value; }
  // The series colour: the brush colour.
  virtual TAlphaColor GetColor() const;
  virtual void SetColor(TAlphaColor Value);
  // Value's own colour with coValueColors, else the series colour.
  virtual TAlphaColor GetColor(const TQVChartValue* Value) const;
  // The colours a legend's box for the whole series shows side by side: the series colour (candles: the
  // rising and the falling colour).
  virtual std::vector<TAlphaColor> GetLegendColors() const { return {GetColor()}; }
  // The colour for a new value: the panel's next chart colour when the series follows the panel's scheme,
  // else the next colour of the series' own list.
  TAlphaColor GetValueColor();
  // The colour of the scheme (the panel's or the series' own list) for the value at Index: entry Index mod 10,
  // as UpdateColorScheme colours the values.
  TAlphaColor SchemeColor(int32_t Index) const;
  TQVColorScheme GetColorScheme() const noexcept { return FColorScheme; }
  void SetColorScheme(TQVColorScheme Value);
  const TColorList& GetColorList() const noexcept { return FColorList; }
  void SetColorList(const TColorList& Value);
  bool GetPanelColorScheme() const noexcept { return FPanelColorScheme; }
  void SetPanelColorScheme(bool Value) { FPanelColorScheme = Value; }
  // Recolours the values from the panel's or the series' list by index.
  virtual void UpdateColorScheme();
  TAlphaColor GetSelectionColor() const noexcept { return FSelectionColor; }
  void SetSelectionColor(TAlphaColor Value);
  bool GetParentSelectionColor() const noexcept { return FParentSelectionColor; }
  void SetParentSelectionColor(bool Value);
  // The panel's selection colour changed; nothing in the base.
  virtual void SelectionColorChanged() {}
  // The cursor shown over selectable values (hand point at first).
  TCursor GetCursor() const noexcept { return FCursor; }
  void SetCursor(TCursor Value) { FCursor = Value; }
  // A FormatFloat pattern; printf conversions ("%.2f") raise EConvertError naming the pattern for them.
  const std::string& GetValueLabelFormat() const noexcept { return FValueLabelFormat; }
  void SetValueLabelFormat(const std::string& Value);
  TQVLegendTextStyle GetValueLabelStyle() const noexcept { return FValueLabelStyle; }
  void SetValueLabelStyle(TQVLegendTextStyle Value);
  TChartOptions GetOptions() const noexcept { return FOptions; }
  virtual void SetOptions(TChartOptions Value);

  // ---- groups and stacking
  int32_t GetGroup() const noexcept { return FGroup; }
  // Never negative.
  void SetGroup(int32_t Value);
  TQVGroupStyle GetGroupStyle() const noexcept { return FGroupStyle; }
  // Also given to every series of the panel in the same group; stacking sets coOffsetVertical, gsNone clears it.
  void SetGroupStyle(TQVGroupStyle Value);
  // The position in the vertical axis' series list (-1 without vertical axis).
  int32_t GetGroupIndex() const;
  void SetGroupIndex(int32_t Value);
  double GetOffsetVertical() const noexcept { return FOffsetVertical; }
  void SetOffsetVertical(double Value);
  // OffsetVertical when coOffsetVertical is set, else 0.
  virtual double GetAdjOffsetVertical() const;
  // The value dimension that stacking adds up: 1 in the base.
  virtual int32_t GetGroupDimension() const { return 1; }
  // Whether the series' extremes along Axis are lines across the plot (guides) that should not lie on its
  // frame: the axis then pads its range by a tenth where they lie outside the other series' data. False in
  // the base.
  virtual bool PadsOutsideData(const TQVChartAxis* /*Axis*/) const { return false; }
  // The room in pixels the series' marks need beyond its extreme values along Axis (half a fixed-size
  // marker): the axis leaves it at the automatic ends of its window. 0 in the base.
  virtual float GetAxisPixelMargin(const TQVChartAxis* /*Axis*/) const { return 0; }
  // Values[Index] dimension ValIndex of this series (when of class ChartClass, or any class for null) plus
  // that of the earlier visible series of the same group in the panel, recursively.
  double GetCumulativeValue(int32_t Index, int32_t ValIndex, TClass ChartClass = nullptr) const;
  // The sum of Values[Index] dimension ValIndex over the panel's series of this group (of class ChartClass);
  // 0 without a panel.
  double GetCumulativeTotal(int32_t Index, int32_t ValIndex, TClass ChartClass = nullptr) const;

  // ---- state
  // Visible and bound to both axes.
  virtual bool IsVisible() const;
  void SetVisible(bool Value) override;
  TQVChartState GetState() const noexcept { return FState; }
  // Observers of this series; owned by the series (the observers are not).
  TChartPanelListeners* GetListeners() const noexcept { return FListeners.get(); }
  void SetListeners(const TChartPanelListeners* Source);
  // The control's EndUpdate, then Changed.
  void EndUpdate() override;

  // ---- the change chain
  // A value changed (null: the whole collection): listeners, panel, axes, index window, OnValueChange.
  virtual void Changed(TQVChartValue* Value);
  // A setting changed: listeners, panel, axes, index window, OnChange.
  virtual void Changed();
  // A value's selection or visibility changed (from the collection).
  virtual void ValueSelectionChanged(TQVChartValue* Value);
  virtual void ValueVisibleChanged(TQVChartValue* Value);
  // The series' own visibility changed.
  virtual void QVVisibleChanged();
  // The change callback of brush, pen, font and font fill: calls Changed.
  virtual void SenderChanged(TObject* Sender);

  // ---- axes link
  // Captions label Axis' ticks: the values are sorted by the axis' dimension and some value has a caption.
  virtual bool WantsCaptions(const TQVChartAxis* Axis) const;
  // For the horizontal axis, recomputes the index window; without a panel also repaints.
  virtual void UpdateAxisInfo(TQVChartAxis* Axis);

  // ---- drawing and selection
  // Draws into ARect: Drawing decides (a rectangle with area; OnDrawing may change that), then InternalDraw
  // and Drawn (OnDraw), with the state cstDrawing meanwhile (idle again also when drawing raises).
  virtual void Draw(TCanvas& Canvas, const TRectF& ARect);
  // The feed told before each draw (see IChartValueFeed), or null.
  IChartValueFeed* GetValueFeed() const noexcept { return FValueFeed; }
  void SetValueFeed(IChartValueFeed* Value) noexcept { FValueFeed = Value; }
  // Draws through other axes, for drawing a series into another context (another series, a legend): binds
  // VertAxis and HorizAxis (a null one leaves that binding as it is; each keeps its own Visible), with
  // UpdateAxis recomputes their ranges, and when one of them is visible draws them (DrawAxes) and the series
  // into the plot rectangle left inside. OnChange is silent meanwhile and SuppressEvents keeps the rebinding
  // from reporting changes. The former axes, OnChange and the index window are put back also on error.
  virtual void Draw(TCanvas& Canvas, const TRectF& ARect, TQVChartAxis* VertAxis, TQVChartAxis* HorizAxis,
                    bool UpdateAxis, bool SuppressEvents);
  // Measures both axes, draws the visible ones and answers the plot rectangle: ARect less, on each side, the
  // room a visible axis there measured for itself (axes moved inwards take none), or 10 pixels.
  virtual TRectF DrawAxes(TCanvas& Canvas, const TRectF& ARect, TQVChartAxis* VertAxis, TQVChartAxis* HorizAxis);
  // The legend glyph of the series: its chart type's glyph path stretched over ARect, filled in the series
  // colour with the series' opacity. The canvas' fill, stroke and font are put back afterwards.
  virtual void DrawGlyph(TCanvas& Canvas, const TRectF& ARect);
  // The legend glyph of a value: ARect filled in GetColor(Value) and outlined with the canvas stroke; the
  // canvas fill colour is put back afterwards.
  virtual void DrawGlyph(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect);
  // Value labels in the canvas font (set it first, normally through SetCanvasResources), filled with
  // FontFill; the canvas state is put back afterwards. An empty caption draws nothing. At a point the text
  // is centred on (X, Y) without wrapping; in a rectangle it is wrapped and centred both ways.
  virtual void DrawLabel(TCanvas& Canvas, const std::string& Caption, float X, float Y, float AOpacity);
  virtual void DrawLabel(TCanvas& Canvas, const std::string& Caption, const TRectF& ARect, float AOpacity);
  // The same with FormatValue(Value, ValueLabelStyle) and the value's opacity; nothing for a null value.
  virtual void DrawLabel(TCanvas& Canvas, const TQVChartValue* Value, float X, float Y);
  virtual void DrawLabel(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect);
  // The text of a value in a text style, from V (the value formatted with the vertical axis' Format, or
  // "%.4f" without axis or format), P (its share of the collection's absolute sum, "25.00 %"; "0.00 %" when
  // that sum is 0) and C (its caption): C, V, "V C", "C V", P, "P C", "C P". Empty for a null value or an
  // unknown style.
  virtual std::string FormatValue(const TQVChartValue* Value, TQVLegendTextStyle TextStyle) const;
  // The caption for a tick of Axis at Value: the caption of the nearest value at or below Value (by index
  // for one-dimensional values, else by the axis' dimension), searched downwards from Index, which the caller
  // carries from tick to tick (ticks come from high to low). Empty when Index ends outside the values.
  virtual std::string GetAxisCaption(const TQVChartAxis* Axis, int32_t& Index, double Value) const;
  // Applies the series' brush, pen and font to Canvas (zoom-scaled, see the protected form). With a value:
  // a selected value gets a pen 1 thicker (PenFlag and coSelectionPen), and the fill colour becomes the
  // selection colour (selected and coSelectionBrush), else the value's colour (coValueColors), else the
  // series colour.
  virtual void SetCanvasResources(TCanvas& Canvas, const TQVChartValue* Value, bool FontFlag, bool PenFlag);
  // What Value (or, for null, the series without value) is drawn with before selection and options: the
  // series' brush, pen and font and its colour in the base. A kind with looks of its own answers them here,
  // and SetCanvasResources and the series pass' style rule take them from here.
  virtual TValueLook GetValueLook(const TQVChartValue* Value) const;
  // With coSelectable: the state becomes cstSelecting + Action for an InternalSelect (idle again also on
  // error).
  virtual void Select(const TRectF& SelectionRect, TQVChartSelectionAction Action);
  // With coSelectable: some visible value of the index window would be selected by the pixel rectangle.
  virtual bool IsSelectable(const TRectF& SelectionRect);
  // Over selectable values the platform cursor (when there is a cursor service) becomes the series' Cursor.
  virtual void MouseHover(const TRectF& Rect);

  // ---- the panel's data hint (ChartSeriesHint.cpp)
  // The visible value of the index window nearest to the pixel point P within MaxDistance pixels, or -1;
  // Distance receives its distance. A value whose hit shape holds P (a bar, a slice, a bubble) is at distance
  // 0; otherwise the distance is to the value's point. Values sorted ascending by X are searched by binary
  // search along X and only the 8,192 nearest in X are measured (a dense series has more within a few
  // pixels); shapes are tested in windows of fewer than 20,000 values, points of values not sorted by X in
  // windows of at most 200,000.
  virtual int32_t NearestValue(TPointF P, float MaxDistance, double& Distance) const;
  // What the hint shows for value Index: the series' caption (its name without one) on the first line, then
  // X and Y as the axes write them (a category's caption where captions label the axis, dates in full).
  virtual std::string GetHintText(int32_t Index) const;
  // A value as the hint writes it for Axis: date-times as ISO 8601 dates with the time of day where there is
  // one (with the axis' DateTimeFormat when it has one), numbers with the axis' Format.
  static std::string HintValueText(const TQVChartAxis* Axis, double Value);
  // The first line of the hint: the caption, else the name, else the class name.
  std::string HintCaption() const;
  void Invalidate() override;

  // ---- events
  const TQVChartDrawingEvent& GetOnDrawing() const noexcept { return FOnDrawing; }
  void SetOnDrawing(TQVChartDrawingEvent Value) { FOnDrawing = std::move(Value); }
  const TQVChartDrawEvent& GetOnDraw() const noexcept { return FOnDraw; }
  void SetOnDraw(TQVChartDrawEvent Value) { FOnDraw = std::move(Value); }
  const TNotifyEvent& GetOnChange() const noexcept { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TNotifyEvent& GetOnVisibleChange() const noexcept { return FOnVisibleChange; }
  void SetOnVisibleChange(TNotifyEvent Value) { FOnVisibleChange = std::move(Value); }
  const TQVChartValueEvent2& GetOnValueChange() const noexcept { return FOnValueChange; }
  void SetOnValueChange(TQVChartValueEvent2 Value) { FOnValueChange = std::move(Value); }
  const TQVChartValueEvent2& GetOnValueSelectionChange() const noexcept { return FOnValueSelectionChange; }
  void SetOnValueSelectionChange(TQVChartValueEvent2 Value) { FOnValueSelectionChange = std::move(Value); }
  const TQVChartValueEvent2& GetOnValueVisibleChange() const noexcept { return FOnValueVisibleChange; }
  void SetOnValueVisibleChange(TQVChartValueEvent2 Value) { FOnValueVisibleChange = std::move(Value); }

  // Declares the series properties that published series classes publish (their Published calls it).
  static void PublishChartProperties(TPropertyList& List);

 protected:
  friend class TQVCustomChartPanel;
  friend class TSeriesPass;

  // ---- construction (see the top of this file)
  virtual void InitializeChart();
  virtual void InitializeChangeEvents();
  virtual std::unique_ptr<TBrush> CreateBrush();
  virtual std::unique_ptr<TFont> CreateFont();
  virtual std::unique_ptr<TStrokeBrush> CreatePen();
  virtual std::unique_ptr<TQVChartValues> CreateChartValues();
  // Sample values for design time; none in the base.
  virtual void CreatePreviewValues() {}
  // Replaces the (empty or preview) collection by CreateChartValues' and refills preview values.
  void RecreateChartValues();
  // Replaces the pen by a fresh one from CreatePen (a kind whose pen class declares other defaults calls it
  // in its constructor), hooked like the first.
  void RecreatePen();
  void SetAxesHints(TAxisHints Value) { FAxesHints = Value; }

  // ---- hooks
  virtual void PanelChanged();
  virtual void AxisChanged(TQVChartAxis* Axis);
  // Computes FirstIndex, LastIndex and VisibleCount for Axis' zoom window.
  // FirstIndex..LastIndex: all values, or for a zoomed Axis over sorted values the values from the one
  // before the zoom window to the first one beyond it (so that lines run to the plot edges). Under the
  // window rule All always every value.
  virtual void DoUpdateAxisInfo(TQVChartAxis* Axis);
  // Sets the index window a kind with its own window rule computed: FirstIndex..LastIndex (Last below First
  // for none), VisibleCount from them (0 without values).
  void SetIndexWindow(int32_t First, int32_t Last) noexcept;
  // A rectangle with area is drawn; OnDrawing may change that.
  virtual bool Drawing(TCanvas& Canvas, const TRectF& ARect);
  // Fires OnDraw.
  virtual void Drawn(TCanvas& Canvas, const TRectF& ARect);
  // Series kinds draw their values; the base applies the canvas resources.
  virtual void InternalDraw(TCanvas& Canvas, const TRectF& ARect);
  // Each visible value of the index window gets the selected state its hit test answers for the pixel
  // rectangle (see HitShape); the listeners hear of it as one batch.
  virtual void InternalSelect(const TRectF& SelRect, TQVChartSelectionAction Action);
  // The pixel shape value Index covers on Layer (the series' axes over their plot rectangle, mapped as for
  // drawing), for Select, IsSelectable and MouseHover, which test it against the pixel rectangle in double
  // precision. Answer false to leave the test to the value's Selectable in axis units (the base does, for
  // values of any dimension count). Shapes are computed at each hit test from the current axes and values,
  // so they are never stale.
  virtual bool HitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const;
  // How far, in pixels along the horizontal axis, the hit shape of any value reaches from the pixel of the
  // value's X (dimension 0): with it, and values sorted by X, hit searches look only at the values whose X
  // maps near the pointer (a binary search) instead of the whole window. Answer false when it is not known
  // (the base does; a kind whose hit shape is the value's point answers 0).
  virtual bool HitReach(const TSeriesLayer& Layer, double& Pixels) const;
  // Whether value Index of the window is hit by the pixel rectangle (normalised), through HitShape or the
  // value's Selectable, as the new selected state for Action.
  bool HitValue(const TSeriesLayer& Layer, int32_t Index, const TRectD& PixelRect, const TRectF& AxesRect,
                TQVChartSelectionAction Action) const;
  // The index of the first visible value of the window (searched from the last one with FromLast) that the
  // pixel rectangle hits, or -1 (also without coSelectable or an axis).
  int32_t FindHit(const TRectF& PixelRect, bool FromLast) const;
  // Visible series with both axes: alone, it brings stale axis ranges up to date and draws into its bounds
  // (less half the pen on each side); in a panel into its bounds (the panel normally draws its series itself).
  void Paint() override;
  // The canvas stroke back to solid and 1 pixel.
  void AfterPaint() override;

  // Notifications are off while the series is being destroyed.
  bool NotificationsOff() const noexcept;

  // ---- canvas resources
  // Applies the given resources (null ones are left out) to Canvas. While an axis is zoomed the factor is
  // sqrt(h^2 + v^2) of the two axes' ZoomAmount (else 1): the font size is scaled by it (rounded) when
  // FontFlag and coZoomFont, the pen thickness when PenFlag and coZoomPen. Cap, dash and join come from Pen.
  // A kind that overrides the public form adds `using TQVCustomChart::SetCanvasResources;` to keep this one.
  void SetCanvasResources(TCanvas& Canvas, const TBrush* Brush, const TStrokeBrush* Pen, const TFont* Font,
                          bool FontFlag, bool PenFlag);
  // The zoom factor of the resources: 1 unless an axis is zoomed (a factor that is not a positive number
  // counts as 1).
  double GetZoomFactor() const noexcept;
  // Copies of the canvas' current fill, font and stroke, made by CreateBrush, CreateFont and CreatePen; the
  // caller owns them (and puts them back with Canvas.SetFill, SetFont and SetStroke).
  void SaveCanvasResources(TCanvas& Canvas, std::unique_ptr<TBrush>& Brush, std::unique_ptr<TFont>& Font,
                           std::unique_ptr<TStrokeBrush>& Pen);

 private:
  void BindLocalAxes();
  void LeavePanel();

  bool FParentFont = true;
  bool FTakingFont = false;  // the font is being copied from the panel or another series
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TStrokeBrush> FPen;
  std::unique_ptr<TQVChartValues> FValues;
  THorizontalAxis FHorizAxis = haBottom;
  TQVChartAxis* FVerticalAxis = nullptr;
  TQVChartAxis* FHorizontalAxis = nullptr;
  TVerticalAxis FVertAxis = vaLeft;
  std::string FCaption;
  TAxisHints FAxesHints;
  int32_t FGroup = 0;
  TQVGroupStyle FGroupStyle = gsNone;
  double FOffsetVertical = 0;
  bool FPreview = false;
  TQVChartDrawEvent FOnDraw;
  TQVChartDrawingEvent FOnDrawing;
  IChartValueFeed* FValueFeed = nullptr;
  TNotifyEvent FOnChange;
  TQVChartValueEvent2 FOnValueChange;
  TQVChartValueEvent2 FOnValueVisibleChange;
  TQVChartValueEvent2 FOnValueSelectionChange;
  TNotifyEvent FOnVisibleChange;
  TQVChartState FState = cstIdle;
  bool FParentSelectionColor = true;
  TAlphaColor FSelectionColor = 0xFFD3D3D3;
  TCursor FCursor = crHandPoint;
  TQVLegendTextStyle FValueLabelStyle = ltsCaption;
  std::string FValueLabelFormat = "#,##0.###";
  TQVCustomChartPanel* FPanel = nullptr;
  std::unique_ptr<TChartPanelListeners> FListeners;
  std::unique_ptr<TQVChartAxis> FLocalVerticalAxis;
  std::unique_ptr<TQVChartAxis> FLocalHorizontalAxis;
  TColorList FColorList{};
  TQVColorScheme FColorScheme = csDefault;
  bool FPanelColorScheme = true;
  std::unique_ptr<TBrush> FFontFill;
  int32_t FLastIndex = 0;
  int32_t FFirstIndex = 0;
  int32_t FVisibleCount = 0;
  int32_t FUpdating = 0;
  bool FSuppressAxesChange = false;
  bool FAssigning = false;
  TChartOptions FOptions = DefaultChartOptions;
};

}  // namespace qv
