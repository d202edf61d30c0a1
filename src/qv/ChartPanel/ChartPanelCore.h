#pragma once
// The chart panel: the control series live on.
//
// A panel owns its four axes, three layers (background, plot-area background, foreground), header, footer,
// margins, legend, chart shadow, gradient, base font, series list and listener list, hosts its series in an
// invisible chart layout control, lays all of them out and draws them on every paint, and funnels every change
// of a part or a series into one repaint and one OnChange. Series are not owned: they belong to their own
// component owner and are attached through their Panel property (or by adding them to GetCharts()); deleting
// the panel leaves them alive and detached.
//
// Layout and drawing (Draw, in ChartPanelDraw.cpp): the margins give the outer rectangle O (nothing at all is
// drawn when it has no area); background layer and gradient fill O; header and footer take their bands off the
// top and bottom (also when their area is not drawn); the legend, unless it is an overlay, takes its box off
// the side it is aligned to; each axis measures its band (10 pixels for a hidden axis or one moved inward);
// what is left is the plot rectangle P, in which the plot-area layer, the axes (each in P extended to the
// outer edge of its side), the series (clipped to P), then the legend and the foreground layer are drawn.
// Every part is drawn only when visible and when its area is in GetDrawAreas(); every part's Draw fires its
// own OnDrawing/OnDraw pair, whose OnDrawing may veto it.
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
// Construction runs the factory operations of this class (CreateAxis, CreateLayer, CreateHeader, CreateLegend,
// CreateShadow, CreateGradient): a constructor cannot reach a derived class' overrides, so a panel class with
// parts of its own calls RecreateAxes() and RecreateElements() from its constructor.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qv/ChartBasics/ChartConsts.h"
#include "qv/ChartBasics/ColorLists.h"
#include "qv/ChartPanel/ChartList.h"
#include "qv/ChartPanel/ChartLook.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/ui/StdControls.h"

namespace qv {

class TCanvas;
class TFont;
class TLayout;
class TPropertyList;
class TQVChartAxis;
class TQVChartGradient;
class TQVChartHeader;
class TQVChartLayer;
class TQVChartLegend;
class TQVChartShadow;
class TQVHintWindow;
class TQVObjectQVRect;
class TQVPanelLayerCache;
class TStrings;

// The panel margins of a new panel: 3, 4, 3 and 4 pixels (left, top, right, bottom).
TRectF DefaultMarginsRect() noexcept;
// ARect shrunk by Margins (left, top, right, bottom): by that many pixels when AsPixels, else by that many
// percent of ARect's width (left, right) or height (top, bottom), rounded to whole pixels. Null Margins leave
// ARect as it is.
TRectF ModifyRectByMargins(const TRectF& ARect, const TQVObjectQVRect* Margins, bool AsPixels);

// Which gestures a panel answers: ciStandard, the panel's own set (see Interaction below); ciModern, the set
// of today's chart programs (ChartPanelGestures.cpp), which the clean look switches on.
enum TQVChartInteraction : uint8_t { ciStandard, ciModern };
QV_ENUM_NAMES(TQVChartInteraction, "ciStandard", "ciModern")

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
  // The layers: the whole-panel backdrop (opaque, visible), the plot-area backdrop (transparent, hidden; its
  // image follows the zoom of the left and bottom axes) and the foreground drawn over everything (transparent,
  // hidden). Owned; the setters copy Source's contents.
  TQVChartLayer* GetBackground() const noexcept { return FBackground.get(); }
  void SetBackground(const TQVChartLayer* Source);
  TQVChartLayer* GetChartBackground() const noexcept { return FChartBackground.get(); }
  void SetChartBackground(const TQVChartLayer* Source);
  TQVChartLayer* GetForeground() const noexcept { return FForeground.get(); }
  void SetForeground(const TQVChartLayer* Source);
  // The header ("Chart", a band at the top) and the footer ("Footer", a band at the bottom). Owned; the
  // setters copy Source's contents.
  TQVChartHeader* GetHeader() const noexcept { return FHeader.get(); }
  void SetHeader(const TQVChartHeader* Source);
  TQVChartHeader* GetFooter() const noexcept { return FFooter.get(); }
  void SetFooter(const TQVChartHeader* Source);
  // Pixels kept free around the panel's content (left, top, right, bottom). Owned; the setter copies.
  TQVObjectQVRect* GetMargins() const noexcept { return FMargins.get(); }
  void SetMargins(const TQVObjectQVRect* Source);
  // The margins differ from DefaultMarginsRect().
  bool IsMarginsStored() const;
  // The legend of the panel's series or of the active series' values. Owned; the setter copies.
  TQVChartLegend* GetLegend() const noexcept { return FLegend.get(); }
  void SetLegend(const TQVChartLegend* Source);
  // The shadow series draw under themselves (Size 2). Owned; the setter copies.
  TQVChartShadow* GetChartShadow() const noexcept { return FChartShadow.get(); }
  void SetChartShadow(const TQVChartShadow* Source);
  // The panel gradient (yellow to white, top to bottom, visible). Owned; the setter copies.
  TQVChartGradient* GetGradient() const noexcept { return FGradient.get(); }
  void SetGradient(const TQVChartGradient* Source);

  // The invisible control that hosts the series (owned by the panel).
  TLayout* GetChartLayout() const noexcept { return FGUIChartLayout; }

  // ---- overlays and the cached layer
  // On screen the panel paints in two levels: the layer (TPanel's fill, then Draw: background, axes, grid,
  // series, legend, layers) and over it the overlays (PaintOverlay and OnDrawOverlay, then the overlay
  // controls: cross-hair, rubber band, value hint). While nothing below the overlays changes, frames copy the
  // layer from a cached image and draw only the overlays; the first such frame after a change draws the layer
  // into the cache. Every repaint request counts as a change of the layer except those of the overlay
  // controls (and their children) and InvalidateOverlay. Paints into images, documents and other canvases
  // (PaintTo, the offscreen host's renders, Draw itself) always draw everything. The cache is not used while
  // LayerCaching is off, while OnDrawing, OnDraw, OnDrawingCharts or OnDrawCharts is assigned (a handler may
  // draw something that changes on every frame), for a panel painted with an opacity below 1, or on a canvas
  // other than a cairo one moved by whole pixels. Numbers written around the change notification (through
  // TQVChartValue::Dimensions) show once something asks for a repaint.
  bool GetLayerCaching() const noexcept { return FLayerCaching; }
  // On by default; switching it off drops the cached image.
  void SetLayerCaching(bool Value);
  // Asks for a frame in which only overlays changed: the cached layer stays.
  void InvalidateOverlay();
  // Marks the layer as changed without asking for a frame.
  void InvalidateLayer() noexcept;
  // Drawn on screen over the layer and under the overlay controls, in local coordinates over ARect (the
  // local rectangle), on every frame; FChartRect is the plot rectangle of the layer. Draw nothing here that
  // belongs to the layer: it is not part of images or documents. The base fires OnDrawOverlay.
  virtual void PaintOverlay(TCanvas& Canvas, const TRectF& ARect);
  const TQVChartDrawEvent& GetOnDrawOverlay() const noexcept { return FOnDrawOverlay; }
  void SetOnDrawOverlay(TQVChartDrawEvent Value) { FOnDrawOverlay = std::move(Value); }
  // The overlays of the mouse interaction, children of the panel and owned by it; they exist only at run time
  // (null in the form designer): the value hint, the rubber-band rectangle and the two cross-hair lines.
  TQVHintWindow* GetHintWindow() const noexcept { return FHintWindow; }
  TRectangle* GetSelectionRectangle() const noexcept { return FGUISelectionRect; }
  TLine* GetMouseHorizLine() const noexcept { return FGUIMouseHorizLine; }
  TLine* GetMouseVertLine() const noexcept { return FGUIMouseVertLine; }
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

  // ---- drawing (ChartPanelDraw.cpp)
  // The whole panel laid out in ARect (the control's local rectangle when it paints itself), between OnDrawing
  // (which may veto; a rectangle without area is not drawn unless it insists) and OnDraw.
  virtual void Draw(TCanvas& Canvas, const TRectF& ARect);
  // Only the parts in Areas, laid out exactly as in a full paint (to render into a bitmap or a document
  // without some parts); the panel's own areas are put back afterwards, also when drawing raises.
  virtual void Draw(TCanvas& Canvas, const TRectF& ARect, TChartPanelAreas Areas);
  // The parts a paint draws; all twelve at first.
  // The look the panel was given (ChartLook.h): clClean applies its settings once, here and to series
  // attached later; clStandard changes nothing.
  TQVChartLook GetLook() const noexcept { return FLook; }
  void SetLook(TQVChartLook Value);

  TChartPanelAreas GetDrawAreas() const noexcept { return FDrawAreas; }
  void SetDrawAreas(TChartPanelAreas Value) { FDrawAreas = Value; }

  // ---- interaction (ChartPanelInteraction.cpp)
  //
  // Gestures. A press picks the gesture from its shift state S with the keys of UserProportional taken out,
  // compared as whole sets (extra keys or buttons match nothing): UserZoom starts a zoom drag (uaZoom), UserPan
  // a pan drag (uaPan, and only while the bottom or the left axis is zoomed; the cursor becomes the hand
  // point until the release), UserSelect a selection drag (uaSelect). Zoom and selection drags show the dotted band.
  // Releasing a zoom drag zooms both axes to the band (ZoomPixelArea, OnZoom) when it is at least 1 pixel each way, or
  // unzooms both (Unzoom, OnUnzoom) when it went leftwards; releasing a selection drag toggles the values in
  // the band (Select with csaToggle) unless the selection keys were let go first. A pan drag pans the zoomed
  // axes so that the data follows the mouse (Pan in pixels, OnPan, on each move; on inverted axes too).
  // While every key of UserProportional is held, the band keeps the plot rectangle's aspect ratio.
  // Without a gesture a move over the plot rectangle lets the top-most visible series that has a selectable
  // value under the mouse set its hover cursor (uaSelect, with the modifier keys of UserSelect). With uaTrack
  // the cross-hair and the coordinate hint ("bottom value, left value") follow the mouse inside the plot
  // rectangle and hide outside it and when the mouse leaves the panel. In the designer (no overlays) none of this
  // shows.
  //
  // In the operations below the horizontal axis is the bottom axis when UseBottomAxis, else the top axis; the
  // vertical axis the left axis when UseLeftAxis, else the right one. Events fire after both axes changed.

  // Zooms the horizontal axis about Pt.X by ZoomX and the vertical axis about Pt.Y by ZoomY (axis units;
  // factors of the range's size, 1 or less unzooms). No event.
  virtual void Zoom(TPointF Pt, float ZoomX, float ZoomY, bool UseBottomAxis = true, bool UseLeftAxis = true);
  // Zooms both axes to ARect in axis units (left/right horizontally, top/bottom vertically); OnZoom.
  virtual void Zoom(const TRectF& ARect, bool UseBottomAxis = true, bool UseLeftAxis = true);
  // Zooms both axes to ARect in pixels of the plot rectangle; OnZoom.
  virtual void ZoomPixelArea(const TRectF& ARect, bool UseBottomAxis = true, bool UseLeftAxis = true);
  // Both axes show their whole range again; OnUnzoom.
  void Unzoom(bool UseBottomAxis = true, bool UseLeftAxis = true);
  // Moves both zoom windows by MoveX / MoveY pixels of the plot rectangle (positive moves towards larger
  // values); OnPan.
  virtual void Pan(int32_t MoveX, int32_t MoveY, bool UseBottomAxis = true, bool UseLeftAxis = true);
  // The same in axis units; OnPan.
  virtual void Pan(double MoveX, double MoveY, bool UseBottomAxis = true, bool UseLeftAxis = true);
  // Every visible series, in list order, selects with the pixel rectangle (listeners hear one PanelChange).
  virtual void Select(const TRectF& SelectionRect, TQVChartSelectionAction Action);
  // Shows the band over ARect (normalised) in front of everything else.
  void DrawSelectionBox(const TRectF& ARect);
  // Shows the cross-hair through Pt across the plot rectangle (at run time only).
  virtual void DrawMouseTracking(TPointF Pt);
  // A point in the host's root coordinates in the panel's own coordinates.
  TPointF ScreenToChart(TPointF Pt) const noexcept;
  // The gesture in progress, the drag rectangle (the anchor in Left/Top, the current point in Right/Bottom),
  // and whether the cross-hair shows and where it was drawn last.
  TChartUserActionExt GetUserAction() const noexcept { return FUserAction; }
  TRectF GetSelectionBox() const noexcept { return FSelectionBox; }
  bool GetMouseTrackingOn() const noexcept { return FMouseTrackingOn; }
  TPointF GetMouseTrackingPoint() const noexcept { return FMouseTrackingPoint; }

  // ---- the modern gesture set (ciModern; ChartPanelGestures.cpp)
  //
  // With ciModern, UserActions and the four shift states still decide which gestures exist, and:
  //   - a press becomes a drag only once the mouse moved further than the drag threshold (DragThreshold(),
  //     the toolkit's setting in a window); a shorter movement is a click and changes nothing;
  //   - a zoom drag over the plot zooms every axis of both directions to the band; a band narrower than the
  //     threshold across one direction zooms the other direction only; a drag leftwards (or, across a
  //     vertical band, upwards) unzooms; over an axis band (the axis' labels beside the plot) the drag zooms
  //     that axis alone;
  //   - the middle button, or the UserPan keys with the left button, pans (zoomed or not) so that the value
  //     under the mouse stays under it, over an axis band that axis alone;
  //   - the wheel zooms about the pointer (a quarter per notch), Shift+wheel and a sideways wheel pan, a pinch
  //     zooms; over an axis band only that axis;
  //   - a double click or Escape unzooms, Backspace goes back one zoom step, the arrow keys pan by a tenth of
  //     the plot and + / - zoom about its middle (keys reach the panel where the host has the focus);
  //   - every axis of the zoomed direction that has series follows (a right-hand axis too);
  //   - the hint names the value nearest the mouse (DataHintText) and is refreshed with every paint.
  // Zoom steps fire OnZoom, pans OnPan, unzooms OnUnzoom.
  TQVChartInteraction GetInteraction() const noexcept { return FInteraction; }
  void SetInteraction(TQVChartInteraction Value);
  // The axes of one direction that gestures move: the bottom (left) axis, and the top (right) one when series
  // are bound to it.
  std::vector<TQVChartAxis*> GestureAxes(bool Vertical) const;
  // The visible axis whose band (beside the plot rectangle, along its side) holds P, or null.
  TQVChartAxis* AxisBandAt(TPointF P) const;
  // Zooms the gesture axes of the chosen directions (or only Axis) by Factor about P (1.25 narrows the window
  // by a quarter); OnZoom. Also a step of ZoomBack.
  void ZoomAbout(TPointF P, double Factor, bool Horizontal = true, bool Vertical = true, TQVChartAxis* Axis = nullptr);
  // Moves the view by DX, DY pixels (positive: to larger values on the horizontal axes, towards the top on
  // the vertical ones) on the gesture axes (or only Axis); OnPan.
  void PanView(double DX, double DY, TQVChartAxis* Axis = nullptr);
  // Every axis shows its whole range again; the zoom steps are forgotten; OnUnzoom.
  void UnzoomAll();
  // The axes' windows before the last zoom step come back; false when there is none.
  bool ZoomBack();
  // The text of the data hint for the mouse at P: the value of the top-most visible series nearest to P
  // within HintDistance pixels (its series' GetHintText), else the coordinates under P as the axes label
  // them; empty outside the plot rectangle.
  std::string DataHintText(TPointF P) const;
  // The value of Axis under Pixel as the hint writes it, to the precision a pixel has on a date-time axis.
  static std::string PointerValueText(const TQVChartAxis* Axis, double Pixel);
  static constexpr float HintDistance = 8;

  // ---- coordinate mapping between axis units and pixels (class-level: only the axes' own plot rectangle
  // counts). A null axis leaves its coordinate as it is.
  // The pixel point of the axis point Pt.
  static TPointF AxesPointToPoint(TPointF Pt, const TQVChartAxis* XAxis, const TQVChartAxis* YAxis);
  // The axis point (zoom window applied) of the pixel point Pt.
  static TPointF PointToAxesPoint(TPointF Pt, const TQVChartAxis* XAxis, const TQVChartAxis* YAxis);
  // Corner by corner, not reordered: an axis rectangle with the smaller value in Top gives Top below Bottom.
  static TRectF AxesRectToRect(const TRectF& ARect, const TQVChartAxis* XAxis, const TQVChartAxis* YAxis);
  // The pixel corners (Left, Bottom) and (Right, Top) in axis units, so that a normal pixel rectangle gives
  // Left/Top the smaller values. In double precision, so that a date-time axis resolves seconds.
  static TRectD RectToAxesRect(const TRectF& ARect, const TQVChartAxis* XAxis, const TQVChartAxis* YAxis);

  // ---- mouse settings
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
  // After a form was read: the axes put the range and window they read in order.
  void Loaded() override;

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
  // ---- factories (see the top of this file); each new part reports its changes to SenderChanged
  // A panel axis at Location: title angle 90 on the left, 270 on the right; at design time the title shows the
  // location's name and only the left and bottom axes are visible.
  virtual std::unique_ptr<TQVChartAxis> CreateAxis(TQVChartAxisLocation Location);
  // A layer that paints no fill and is hidden when ATransparent, else opaque and visible.
  virtual std::unique_ptr<TQVChartLayer> CreateLayer(bool ATransparent);
  // The header (AIsHeader) or footer with text AText; its font follows the panel's base font.
  virtual std::unique_ptr<TQVChartHeader> CreateHeader(const std::string& AText, bool AIsHeader);
  // The legend of this panel.
  virtual std::unique_ptr<TQVChartLegend> CreateLegend();
  // The chart shadow, Size 2.
  virtual std::unique_ptr<TQVChartShadow> CreateShadow();
  virtual std::unique_ptr<TQVChartGradient> CreateGradient();
  // Replaces the four axes by CreateAxis' (for panel classes with their own axes); bound series move along.
  void RecreateAxes();
  // Replaces layers, footer, header, legend, chart shadow and gradient by the factories' (for panel classes
  // with parts of their own). The parts' settings and event handlers are those of the new parts.
  void RecreateElements();

  // ---- drawing steps (ChartPanelDraw.cpp)
  // True for a rectangle with area; then OnDrawing may change the answer.
  virtual bool Drawing(TCanvas& Canvas, const TRectF& ARect);
  // Fires OnDraw.
  virtual void Drawn(TCanvas& Canvas, const TRectF& ARect);
  // The layout pass and the drawing of every part (see the top of this file). FChartRect ends as the plot
  // rectangle.
  virtual void InternalDraw(TCanvas& Canvas, const TRectF& ARect);
  // Between OnDrawingCharts (which may veto) and OnDrawCharts: gives the series the plot rectangle ARect and
  // paints every visible one in list order, clipped to ARect (the canvas state is restored also on error).
  virtual void DrawCharts(TCanvas& Canvas, const TRectF& ARect);
  // The layer (the control's own painting, then Draw over the local rectangle, from the cached image where it
  // may), then PaintOverlay.
  void Paint() override;
  // Marks the layer changed unless Requester is an overlay control or inside one.
  void RepaintRequested(const TControl& Requester) override;
  // Leaves the canvas stroke solid and 1 pixel thick for whatever paints next.
  void AfterPaint() override;

  // ---- hooks of the change propagation
  virtual void ChartListNotify(TObject* Sender, TQVCustomChart* Chart, TListNotification Action);
  virtual void ChartAdded(TQVCustomChart* Chart);
  virtual void ChartDeleted(TQVCustomChart* Chart);
  virtual void SelectionColorChanged();
  // The legend must be rebuilt at the next paint.
  virtual void InvalidateLegend();
  // The base font changed: the fonts that follow it refresh silently (header, footer, legend, then the
  // tick-label and title fonts of the bottom, top, left and right axes).
  virtual void RefreshDependentFonts();
  // While the panel is being destroyed: no events, no repaint requests.
  bool IsDestroying() const noexcept { return ComponentState().Contains(csDestroying); }

  // ---- the gesture state machine (see Interaction above)
  void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
  void MouseMove(TShiftState Shift, float X, float Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
  void DoMouseLeave() override;
  void MouseScroll(const TMouseScroll& Scroll, bool& Handled) override;
  void KeyDown(TKeyCode& Key, char32_t& KeyChar, TShiftState Shift) override;

  void Resize() override;
  // The series are painted by the panel into the plot rectangle, not by the tree paint.
  bool PaintsChild(const TControl& Child) const override;

  // Written by the layout pass.
  TRectF FChartRect;
  // Mouse interaction state: the gesture in progress, the drag rectangle (anchor in Left/Top), and whether the
  // cross-hair shows and where (a paint switches it off).
  TChartUserActionExt FUserAction = uaxNone;
  TRectF FSelectionBox;
  bool FMouseTrackingOn = false;
  TPointF FMouseTrackingPoint;
  // The values under the mouse when a pan started, which the pan keeps under it.
  struct TPanGrab {
    TQVChartAxis* Axis;
    double Value;
  };
  std::vector<TPanGrab> FPanGrabs;
  // The panel's cursor before a pan showed the hand point; it comes back when the pan ends.
  TCursor FCursorBeforePan = crDefault;

 private:
  // The band's current corner for a mouse point: the point itself, or with every key of UserProportional
  // held in Shift, the point that keeps the plot rectangle's aspect ratio.
  TPointF DragPoint(TShiftState Shift, float X, float Y) const;
  // Ends a gesture without its effect (hides the band, gives the cursor back).
  void CancelGesture();
  void HideMouseTracking();
  void SetPanelCursor(TCursor ACursor);
  // Grabs the value under P on each of Axes for a pan.
  void GrabForPan(TPointF P, const std::vector<TQVChartAxis*>& Axes);
  // Moves each grabbed axis so that its grabbed value lies under (X, Y); OnPan.
  void PanToGrabs(double X, double Y);
  // Without a gesture: the panel's cursor, and the hover of the top-most series with a selectable value
  // under the mouse (uaSelect, with the modifier keys of UserSelect).
  void HoverSeries(TShiftState Shift, float X, float Y);
  // Whether the modifier keys of Shift, without those of UserProportional (which only shape the band), are
  // those of UserSelect: the keys a selection press matched, so that a proportional selection selects.
  bool SelectKeysHeld(TShiftState Shift) const;
  // Cross-hair and hint at P (uaTrack), or hidden outside the plot rectangle.
  void TrackMouse(TPointF P);
  // The modern gesture set's handlers (ChartPanelGestures.cpp).
  void ModernMouseDown(TMouseButton Button, TShiftState Shift, float X, float Y);
  void ModernMouseMove(TShiftState Shift, float X, float Y);
  void ModernMouseUp(TMouseButton Button, TShiftState Shift, float X, float Y);
  // The band a modern zoom drag shows (and zooms to) for its current corner.
  TRectF ModernBand() const;
  // The axes a modern zoom drag zooms with its band.
  std::vector<TQVChartAxis*> ModernBandAxes() const;
  // Remembers every axis' window as the step ZoomBack returns to.
  void PushZoomStep();
  // With ciModern, the cross-hair and hint follow a paint at the mouse's place.
  void RefreshTracking();
  // The state of a modern drag.
  struct TAxisWindow {
    TQVChartAxis* Axis;
    double Minimum, Maximum;
  };
  std::vector<std::vector<TAxisWindow>> FZoomSteps;
  TQVChartAxis* FGestureAxis = nullptr;  // the axis band a modern gesture started on, or null (the plot)
  bool FDragging = false;                // a modern drag went past the threshold
  TPointF FPointer;                      // the last mouse point over the panel
  TQVChartInteraction FInteraction = ciStandard;
  // Whether Paint may keep the layer in the cache for Canvas.
  bool UsesLayerCache(const TCanvas& Canvas) const;
  // TPanel's painting and Draw over the local rectangle, onto Canvas.
  void PaintLayer(TCanvas& Canvas);

  void HookAxis(TQVChartAxis* Axis);
  void HookElement(TQVChartGraphic* Element);
  // The twelve parts' OnDrawing/OnDraw handlers are cleared (destruction).
  void ClearElementEvents() noexcept;

  std::unique_ptr<TQVChartList> FCharts;
  std::unique_ptr<TQVChartAxis> FRightAxis, FTopAxis, FLeftAxis, FBottomAxis;
  std::unique_ptr<TQVChartLayer> FBackground, FForeground;
  std::unique_ptr<TQVChartHeader> FHeader, FFooter;
  std::unique_ptr<TQVObjectQVRect> FMargins;
  std::unique_ptr<TQVChartLegend> FLegend;
  TGetStringsEvent FOnGetLegendStrings;
  TQVChartEvent FOnAddChart, FOnDeleteChart, FOnChartChange;
  TQVChartValueEvent FOnChartValueChange;
  std::unique_ptr<TQVChartShadow> FChartShadow;
  std::unique_ptr<TQVChartGradient> FGradient;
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
  std::unique_ptr<TQVChartLayer> FChartBackground;
  TQVColorScheme FChartColorScheme = csDefault;
  TColorList FChartColorList{};
  std::unique_ptr<TChartPanelListeners> FListeners;
  TChartPanelAreas FDrawAreas = AllChartPanelAreas;
  TQVChartLook FLook = clStandard;
  TQVHintWindow* FHintWindow = nullptr;  // the overlay controls are owned as components of the panel
  std::unique_ptr<TFont> FFont;
  TLayout* FGUIChartLayout = nullptr;
  TRectangle* FGUISelectionRect = nullptr;
  TLine* FGUIMouseHorizLine = nullptr;
  TLine* FGUIMouseVertLine = nullptr;
  TQVChartDrawEvent FOnDrawOverlay;
  std::unique_ptr<TQVPanelLayerCache> FLayerCache;
  bool FLayerCaching = true;
  bool FLayerChanged = true;  // since the last frame that drew the layer
  bool FPaintingLayer = false;
  bool FOverlayRequest = false;
};

}  // namespace qv
