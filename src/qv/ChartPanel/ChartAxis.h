#pragma once
// Axes: the range of one value dimension (set by hand or computed from the bound series), a zoom window inside
// it, the mapping between values and pixels of a plot rectangle (linear, inverted, logarithmic in four shapes,
// logarithmic by cycles) and the choice of tick steps; how an axis measures and draws its title, labels, axis
// line and grid (ChartAxisDraw.cpp); the grid settings every axis owns; and the invisible axes a stand-alone
// series draws through.
//
// Pixel positions grow downwards and to the right; on vertical axes (left, right) larger values are drawn
// higher. Odd numbers never hang or crash the axis: NaN and infinite series extremes are left out of the
// automatic range, a NaN value maps to a NaN pixel (which draws nothing), and every tick computation is bounded.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qv/ChartBasics/ChartConsts.h"
#include "qv/ChartPanel/ChartGraphics.h"

namespace qv {

class TCanvas;
class TPropertyList;
class TQVChartAxis;
class TQVChartList;
class TQVCustomChart;
class TQVCustomChartPanel;
class TStrokeBrush;

// ---- TQVAxisGrid

// One stretch of the grid that is drawn with one tick step: the whole axis, or one cycle of a logarithmic axis
// divided into cycles.
struct TQVAxisGridSegment {
  // The part of the grid rectangle the stretch covers (its edges across the axis are the grid rectangle's).
  TRectF Rect;
  // The stretch's window: major values outside it are not drawn.
  double Minimum = 0;
  double Maximum = 0;
  // The first major value; the walk goes downwards from it by Interval.
  double Start = 0;
  double Interval = 0;
  // Distance of the axis line from the band edge of Rect.
  float AxisLine = 0;
  // Major values walked at most (the ticks the stretch can hold, one above its window and a margin).
  int32_t MaxValues = 0;
};

// Grid lines, ticks and the origin line of an axis. Lines run from the axis line into the plot area, ticks
// outwards from it (and InnerLength into the plot). Lengths and counts are never negative.
// Published: MinorTickCount (3), DrawOptions ({adgMajorGrid, adgTicks, adgOrigin}), GridPen, MinorGridPen,
// TicksPen, TickLength (4), MinorTickLength (2), InnerLength (0), Origin (0), OriginPen, Opacity, Visible.
class TQVAxisGrid : public TQVChartGraphic {
  QV_CLASS(TQVAxisGrid)
 public:
  // AOwner is the axis the grid belongs to (may be null for a free-standing grid).
  explicit TQVAxisGrid(TQVChartAxis* AOwner);
  ~TQVAxisGrid() override;

  TQVChartAxis* GetAxis() const noexcept { return FAxis; }

  int32_t GetInnerLength() const noexcept { return FInnerLength; }
  void SetInnerLength(int32_t Value);
  int32_t GetMinorTickCount() const noexcept { return FMinorTickCount; }
  void SetMinorTickCount(int32_t Value);
  int32_t GetTickLength() const noexcept { return FTickLength; }
  void SetTickLength(int32_t Value);
  int32_t GetMinorTickLength() const noexcept { return FMinorTickLength; }
  void SetMinorTickLength(int32_t Value);
  double GetOrigin() const noexcept { return FOrigin; }
  void SetOrigin(double Value);
  TAxisDrawGridOptions GetDrawOptions() const noexcept { return FDrawOptions; }
  void SetDrawOptions(TAxisDrawGridOptions Value);

  // Owned pens; the setters copy Source's contents. The minor grid pen starts with an alpha of 0 (invisible).
  TStrokeBrush* GetGridPen() const noexcept { return FGridPen.get(); }
  void SetGridPen(const TStrokeBrush* Source);
  TStrokeBrush* GetMinorGridPen() const noexcept { return FMinorGridPen.get(); }
  void SetMinorGridPen(const TStrokeBrush* Source);
  TStrokeBrush* GetTicksPen() const noexcept { return FTicksPen.get(); }
  void SetTicksPen(const TStrokeBrush* Source);
  TStrokeBrush* GetOriginPen() const noexcept { return FOriginPen.get(); }
  void SetOriginPen(const TStrokeBrush* Source);

  // Written by the axis' tick computation: the current step and the first (snapped) tick value.
  double GetMajorGridInterval() const noexcept { return FMajorGridInterval; }
  void SetMajorGridInterval(double Value) noexcept { FMajorGridInterval = Value; }
  double GetMajorGridStart() const noexcept { return FMajorGridStart; }
  void SetMajorGridStart(double Value) noexcept { FMajorGridStart = Value; }
  // Distance of the axis line from the plot-side edge of the axis band.
  int32_t GetAxisLine() const noexcept { return FAxisLine; }
  void SetAxisLine(int32_t Value) noexcept { FAxisLine = Value; }

  // adgOrigin is set, there is an axis, and the origin lies strictly inside its zoom window.
  virtual bool IsOriginVisible() const;
  // Visible, a tick length or an inner length above 0, and adgTicks.
  bool ShouldDrawMajorTicks() const noexcept;
  // Visible, a minor tick length and count above 0, and adgTicks.
  bool ShouldDrawMinorTicks() const noexcept;

  // Minor tick count, draw options, the three lengths and the minor grid, grid and ticks pens, then the
  // element's settings.
  void Assign(const TPersistent* Source) override;

  static void Published(TPropertyList& List);

 protected:
  // Grid lines, ticks and the origin line over ARect, the axis' band after its labels extended over the plot
  // area, with the step and start the axis' label pass wrote. Nothing for an empty window, no step, no draw
  // options, or when neither major nor minor ticks can be drawn. A logarithmic axis divided into cycles is
  // drawn cycle by cycle, each with a step of its own.
  void InternalDraw(TCanvas& Canvas, const TRectF& ARect) override;
  // The major values of one stretch, from its start downwards while they stay at or above its minimum: a grid
  // line and a major tick for each value inside its window, and the minor grid lines and ticks below each one
  // that fall inside the stretch's rectangle. G is the rectangle positions are mapped over.
  virtual void DrawSegment(TCanvas& Canvas, const TRectF& G, const TQVAxisGridSegment& Segment);
  // Grid lines and ticks at the axis' calendar ticks, minor ticks evenly between them (ChartAxisCalendar.cpp).
  void DrawCalendarGrid(TCanvas& Canvas, const TRectF& G);
  // The grid of a decade axis: its decade ticks and the minor values between them (ChartAxisDraw.cpp).
  void DrawDecadeGrid(TCanvas& Canvas, const TRectF& G);
  // The element's handling, then the axis' aoGrid follows Visible.
  void VisibleChanged() override;

 private:
  int32_t FInnerLength = 0;
  std::unique_ptr<TStrokeBrush> FMinorGridPen;
  std::unique_ptr<TStrokeBrush> FGridPen;
  int32_t FMinorTickCount = 3;
  TQVChartAxis* FAxis = nullptr;
  int32_t FTickLength = 4;
  int32_t FMinorTickLength = 2;
  double FMajorGridInterval = 0;
  int32_t FAxisLine = 0;
  TAxisDrawGridOptions FDrawOptions = DefaultAxisDrawGridOptions;
  std::unique_ptr<TStrokeBrush> FTicksPen;
  double FMajorGridStart = 0;
  double FOrigin = 0;
  std::unique_ptr<TStrokeBrush> FOriginPen;
};

// ---- log cycles

// The decades (cycles) of a logarithmic axis from Min to Max in base Base: element 0 holds the lower boundary
// with weight 0, element i (1..n) the upper boundary of cycle i and the fraction of a full cycle it shows.
// Min 10, Max 1000 in base 10 give 10, 100, 1000 with weights 0, 1, 1. Raises Exception "Illegal Value
// entered for log cycles!" when Min or Max is 0 or below (or NaN). A range it cannot divide (a base of 1 or
// less, infinite bounds, Max below Min, boundaries that round to 0, more than MaxLogCycles cycles) gives the
// single cycle {(0, Min), (1, Max)}, under which the cycle mapping equals the plain logarithmic mapping.
TLogCycles CalcLogCycles(double Min, double Max, double Base);
inline constexpr int32_t MaxLogCycles = 128;

// The tick step a length calls for: 2, 5, 10, 25, 50, 100, 250, ... and 0.2, 0.5, 1, 2.5, ...; the first of
// them above X (1 gives 2, 12 gives 25, 0.3 gives 0.5). 0 for an X of 0 or below, NaN or infinite.
double NewSpacing(double X);

// A number as axis labels and value labels write it: with Format (FormatFloat), or with four decimals when
// Format is empty. Text with more digits than a double carries (values near 1E308) is written in the shortest
// exponent form that reads back as the value; a value other than 0 that four decimals show as 0 (1E-6, a
// subnormal 5E-320) in exponent form with the digits its magnitude carries.
std::string FormatLabelNumber(const std::string& Format, double Value);

// The text extent used by the tick spacing: the width (horizontal axes) or height (vertical axes) of a label.
using TQVLabelMeasure = std::function<float(const std::string& Text)>;

// ---- TQVChartAxis

// One axis of a panel (left, right, bottom or top) or of a stand-alone series.
// Published: Format ("#,##0.###"), DateTimeFormat, Grid, Labels, LabelIncrement (0), LabelStyle (alsAuto),
// LogBase (10), LogCycles (false), LogarithmicType (ltNormal), Maximum (0), Minimum (0), ZoomMaximum (0),
// ZoomMinimum (0), MinStepIncrement (0), Options (always written), StartPosition (0), EndPosition (100),
// InwardPosition (0), MinSeparationPct (10), SnapGrid (true), Title, TitleMargin (3), Brush, Pen, Opacity,
// Visible, CalendarTicks (false), PaddedRange (false), LogDecades (false), LabelScale (1), LabelSuffix ("").
//
// StartPosition and EndPosition are percentages of the plot's length along the axis, counted from its left
// edge on horizontal axes and from its top edge on vertical ones (as pixels grow): a vertical axis with
// StartPosition 0 and EndPosition 70 takes the upper 70 % of the plot, one with 75 and 100 the bottom quarter
// (prices above, volume below). Values still grow upwards within the span.
class TQVChartAxis : public TQVChartGraphicArea {
  QV_CLASS(TQVChartAxis)
 public:
  // AOwner is the panel the axis belongs to, or null. With a panel, title and labels take its font as the
  // base of their fonts.
  explicit TQVChartAxis(TQVCustomChartPanel* AOwner);
  // Every series still bound to the axis lets go of it first (TQVCustomChart::AxisDestroyed).
  ~TQVChartAxis() override;

  // The owning panel (also answered by GetOwner as a persistent object), or null.
  TQVCustomChartPanel* GetOwnerPanel() const noexcept { return FOwner; }
  TPersistent* GetOwner() const override;

  // ---- settings
  int32_t GetLogBase() const noexcept { return FLogBase; }
  void SetLogBase(int32_t Value);
  // The label patterns of FormatFloat and FormatDateTime ("#,##0.###", "yyyy-mm-dd"); a pattern written with
  // printf conversions ("%.2f") or strftime directives ("%Y-%m-%d") raises EConvertError naming the
  // library's pattern for it.
  const std::string& GetFormat() const noexcept { return FFormat; }
  void SetFormat(const std::string& Value);
  const std::string& GetDateTimeFormat() const noexcept { return FDateTimeFormat; }
  void SetDateTimeFormat(const std::string& Value);
  TAxisOptions GetOptions() const noexcept { return FOptions; }
  // Title, labels and grid visibility follow aoTitle, aoLabels and aoGrid; an automatic end left set marks
  // the range for update.
  void SetOptions(TAxisOptions Value);
  // Owned; the setters copy Source's contents.
  TQVChartLabel* GetTitle() const noexcept { return FTitle.get(); }
  void SetTitle(const TQVChartLabel* Source);
  TQVChartLabelMetaData* GetLabels() const noexcept { return FLabels.get(); }
  void SetLabels(const TQVChartLabelMetaData* Source);
  TQVAxisGrid* GetGrid() const noexcept { return FGrid.get(); }
  void SetGrid(const TQVAxisGrid* Source);

  // The full range. Setting an end by hand removes its automatic bit, keeps Minimum <= Maximum and pulls the
  // zoom window in (or along when not zoomed).
  double GetMinimum() const noexcept { return FMinimum; }
  void SetMinimum(double Value);
  double GetMaximum() const noexcept { return FMaximum; }
  void SetMaximum(double Value);
  // The zoom window, kept inside the range; Zooming tells whether it differs from the range.
  double GetZoomMinimum() const noexcept { return FZoomMinimum; }
  void SetZoomMinimum(double Value);
  double GetZoomMaximum() const noexcept { return FZoomMaximum; }
  void SetZoomMaximum(double Value);
  bool GetZooming() const noexcept { return FZooming; }

  // The part of the plot rectangle the axis spans, in percent of its length (Start <= End is kept).
  int32_t GetStartPosition() const noexcept { return FStartPosition; }
  void SetStartPosition(int32_t Value);
  int32_t GetEndPosition() const noexcept { return FEndPosition; }
  void SetEndPosition(int32_t Value);
  int32_t GetInwardPosition() const noexcept { return FInwardPosition; }
  void SetInwardPosition(int32_t Value);

  TQVChartAxisLocation GetLocation() const noexcept { return FLocation; }
  // Also sets Dimension: 1 for left and right, 0 for bottom and top.
  void SetLocation(TQVChartAxisLocation Value);
  int32_t GetDimension() const noexcept { return FDimension; }
  void SetDimension(int32_t Value);
  // Left and right axes.
  bool IsVertical() const noexcept { return FLocation == calLeft || FLocation == calRight; }

  // Negative values count as 0.
  int32_t GetMinSeparationPct() const noexcept { return FMinSeparationPct; }
  void SetMinSeparationPct(int32_t Value);
  double GetMinStepIncrement() const noexcept { return FMinStepIncrement; }
  void SetMinStepIncrement(double Value);
  // A fixed tick step; 0 chooses one.
  double GetLabelIncrement() const noexcept { return FLabelIncrement; }
  void SetLabelIncrement(double Value);
  TAxisLabelStyle GetLabelStyle() const noexcept { return FLabelStyle; }
  void SetLabelStyle(TAxisLabelStyle Value);
  int32_t GetTitleMargin() const noexcept { return FTitleMargin; }
  void SetTitleMargin(int32_t Value);
  bool GetSnapGrid() const noexcept { return FSnapGrid; }
  void SetSnapGrid(bool Value);
  TQVLogarithmicType GetLogarithmicType() const noexcept { return FLogarithmicType; }
  void SetLogarithmicType(TQVLogarithmicType Value);
  bool GetLogCycles() const noexcept { return FLogCycles; }
  void SetLogCycles(bool Value);

  // The room the axis needs beside the plot area, as the measuring pass left it (a drawing pass sets both to
  // its rectangle's size), and the widest label of the last pass.
  float GetHeight() const noexcept { return FHeight; }
  float GetWidth() const noexcept { return FWidth; }
  float GetMaxLabelWidth() const noexcept { return FMaxLabelWidth; }
  // True during a drawing pass, false during a measuring pass.
  bool GetIsDrawing() const noexcept { return FIsDrawing; }

  // ---- drawing
  // The measuring pass: lays the axis out in ARect without drawing anything. Afterwards Width (vertical axes)
  // or Height (horizontal axes) is the room title, labels and axis line need beside the plot area. The
  // canvas state is left as it was.
  virtual void CalculateBounds(TCanvas& Canvas, const TRectF& ARect);
  // One pass over R, measuring or drawing (IsDrawing): brings a stale range up to date, moves the band in by
  // InwardPosition, then lays out title, labels and axis line from the outer edge towards the plot and draws
  // the grid over what is left.
  virtual void DrawAxis(TCanvas& Canvas, const TRectF& R);
  // The axis line, TickLength inside the band left by the labels when major ticks are drawn, else on its
  // edge; returns R without that distance.
  virtual TRectF DrawAxisLine(TCanvas& Canvas, const TRectF& R);
  // The grid over G (the band after the labels, extended over the plot area); the drawing pass only.
  virtual void DrawGrid(TCanvas& Canvas, const TRectF& G);
  // The title at the outer edge of R; returns R without the title band (text extent plus TitleMargin, on the
  // bottom axis plus twice TitleMargin). Along the axis the title is centred on the part of the plot the axis
  // spans (StartPosition..EndPosition).
  virtual TRectF DrawTitle(TCanvas& Canvas, const TRectF& R);
  // The tick labels from the top of the zoom window downwards, a label that would overlap the last one drawn
  // left out; returns R without the label band (the widest label on vertical axes, the height of a line of
  // text on horizontal ones).
  virtual TRectF DrawLabels(TCanvas& Canvas, const TRectF& R);

  // ---- series link
  // The series bound to this axis; owned by the axis, the series are not.
  TQVChartList* GetCharts() const noexcept { return FCharts.get(); }
  // The range must be recomputed from the series before its next use.
  bool GetNeedAxisUpdate() const noexcept { return FNeedAxisUpdate; }
  void SetNeedAxisUpdate(bool Value) noexcept { FNeedAxisUpdate = Value; }
  // A bound series' values or visibility changed: the range goes stale when an end is automatic.
  virtual void ValueChanged(TQVCustomChart* Chart);
  virtual void VisibleChanged(TQVCustomChart* Chart);
  // Recomputes the automatic ends from the visible bound series (stacking groups included), fits the zoom
  // window and tells the series (UpdateChartAxisInfo).
  virtual void UpdateAxisValues();
  // Every bound series' UpdateAxisInfo(this).
  virtual void UpdateChartAxisInfo();
  // The style the labels use: LabelStyle, or for alsAuto captions when the active series wants them.
  TAxisLabelStyle GetAxisLabelStyle() const;
  // LabelStyle alsDateTime, or Dimension holds date-times in the active series' values.
  bool IsDateTime() const;
  // Label text: date-times with DateTimeFormat, numbers with Format ("%.4f" when Format is empty).
  std::string FormatValue(double Value) const;

  // ---- sizes of the range and the window
  double GetSizeUnzoomed() const noexcept { return FMaximum - FMinimum; }
  double GetSizeZoomed() const noexcept { return FZoomMaximum - FZoomMinimum; }
  // Range over window; 1 for an empty window.
  double GetZoomAmount() const noexcept;

  // ---- zoom and pan; each ends with Changed
  // A window of the range's size / ZoomAmount around Center; a ZoomAmount of 1 or less unzooms.
  void Zoom(double Center, double ZoomAmount);
  // The window from a rectangle in axis units (left/right for horizontal axes, top/bottom for vertical ones).
  void Zoom(const TRectF& ChartRect);
  // The window from a pixel rectangle, mapped through the current window. Before the first paint (a plot
  // rectangle without length along the axis) the window stays as it is.
  void ZoomPixelArea(const TRectF& ClientRect);
  void Unzoom();
  // Moves the window by Amount axis units, limited so that it stays inside the range.
  void Pan(double Amount);
  // Moves the window by Amount pixels of the plot rectangle. Note: an integer argument picks this overload.
  void Pan(int32_t Amount);

  // ---- gestures in double precision, over the plot rectangle of the one-argument mappings
  // (ChartAxisGestures.cpp)
  // The value at Pixel through the zoom window; beyond the window's ends on linear and plain logarithmic axes
  // (other mappings stop at the ends).
  double GestureValue(double Pixel) const;
  // The distance in axis units to move the window by so that Value lies at Pixel afterwards (for every
  // mapping, logarithmic cycles too); 0 when the window or the plot rectangle is empty.
  double PanAmountFor(double Value, double Pixel) const;
  // Narrows the window by Factor (widens it for a Factor below 1) so that the value at Pixel stays at Pixel,
  // kept inside the range (on an axis divided into decades, by Factor in decades); a window that would reach the whole
  // range unzooms. Factors that are not positive and finite, an empty plot rectangle and windows narrower than the
  // doubles can tell apart change nothing. Ends with Changed.
  void ZoomAboutPixel(double Pixel, double Factor);

  // ---- mapping
  // Over the owning panel's plot rectangle, or over (0, 0, 100, 100) without a panel.
  virtual float AxisToPixel(double Value) const;
  virtual double PixelToAxis(float Value, bool IgnoreZoom = false) const;
  // Over ChartRect. PixelToAxis uses the zoom window, or the full range with IgnoreZoom; its result lies in
  // that window.
  float AxisToPixel(double Value, const TRectF& ChartRect) const;
  double PixelToAxis(float Value, const TRectF& ChartRect, bool IgnoreZoom) const;
  // A pixel distance as an axis distance over the zoom window (negative distances give negative results).
  double UnboundPixelToAxis(double Value, const TRectF& ChartRect) const;
  // The pixel positions of the window's ends along the axis for ChartRect, before any mirroring.
  void GetPixelSpan(const TRectF& ChartRect, float& Start, float& End) const;
  // The plot rectangle the one-argument mappings use.
  virtual TRectF GetMappingRect() const;

  // ---- ticks
  // The tick step for the window Min..Max over R: the first fitting NewSpacing step at which labels, measured
  // with the canvas' current font, keep MinSeparationPct apart; LabelIncrement when set; never below
  // MinStepIncrement. 1 for an empty window.
  double GetLabelSpacing(TCanvas& Canvas, const TRectF& R, double Min, double Max) const;
  // Doubles Step while labels measured by Measure do not fit; LabelIncrement when set.
  double GetMajorGridSpacing(double Step, double PixStep, double End, double Start, double MinSep,
                             const TQVLabelMeasure& Measure) const;
  // The tick values of the zoom window over R, from the top of the window downwards, with the labels' font:
  // writes the grid's MajorGridInterval and (with SnapGrid) MajorGridStart. Empty for an empty window or a
  // step of 0. At most MaxTicksAlong(R) values: a step that would give more is widened by a round whole
  // factor (2, 5, 10, 25, ...).
  std::vector<double> GetTickValues(TCanvas& Canvas, const TRectF& R);
  // The window the axis shows: the zoom window, or, when that has no width (Minimum = Maximum, or series
  // whose values are all equal), a window a tenth of the value wide on either side of it (1 around 0), so
  // that the value is drawn and labelled in the middle. Mapping, ticks, labels and grid use it; the stored
  // range and zoom window stay as they are. An automatic range that no series gave stays empty.
  void GetDisplayWindow(double& Lo, double& Hi) const noexcept;
  // The display window over R: widened at each automatic end of an unzoomed linear window by the margin in
  // pixels the bound series asked for (fixed-size markers, GetAxisPixelMargin), measured along R, so that
  // marks at the range's ends are drawn whole. Every mapping over a rectangle and the ticks use this form.
  void GetDisplayWindow(double& Lo, double& Hi, const TRectF& R) const noexcept;
  static void OpenEmptyWindow(double& Lo, double& Hi) noexcept;
  bool ShowsEmptyWindowOpened() const noexcept;
  // The ticks an axis over R can hold: one per pixel along the axis (at least 2).
  int32_t MaxTicksAlong(const TRectF& R) const;
  // Calendar ticks one pass places at most (their steps are chosen by the room for their labels).
  static constexpr int32_t MaxTickCount = 500;
  // Step widened by a round whole factor when it would give more than MaxTicks ticks from Lo to Hi (an
  // explicit step that fits is kept as it is), and raised to the spacing of the doubles at the window's
  // ends, so that every tick value differs from the next; 0 for a step that is not a positive finite number.
  static double LimitTickStep(double Step, double Lo, double Hi, int32_t MaxTicks) noexcept;
  // Start lowered by whole steps of Step (> 0) until it is at most Hi, a value that misses Hi by rounding
  // only counting as on it.
  static double LowerBySteps(double Start, double Step, double Hi) noexcept;

  // The cycles of Min..Max in LogBase, or false when the range cannot be divided (then the plain logarithmic
  // mapping applies).
  bool TryGetLogCycles(double Min, double Max, TLogCycles& Cycles) const;

  // ---- calendar ticks, padded ranges, labels kept inside (ChartAxisCalendar.cpp)
  // Off by default. When on and the axis shows date-times, ticks fall on calendar boundaries (whole seconds,
  // minutes, hours, days, Mondays, months, quarters, years and their multiples), the step is the smallest
  // whose labels fit, and labels take a format that fits the step ("2004", "Mar 2004", "12 Mar", "14:30",
  // ISO 8601 "2004-03-12" where a full date is shown). An explicit DateTimeFormat still decides the text.
  bool GetCalendarTicks() const noexcept { return FCalendarTicks; }
  void SetCalendarTicks(bool Value);
  // Off by default. When on, automatic ends are widened so that no value touches the plot's edge: numbers to
  // the next round step (or by 4 % of the span when that step is far), date-times by 2 % of the span, a
  // logarithmic range by 4 % of its decades; a range of one value gets a span around it (10 % of the value,
  // 1 for 0, one day on date-time axes, a factor 2 on logarithmic axes). A positive range is not widened
  // below 0, nor a negative one above 0.
  bool GetPaddedRange() const noexcept { return FPaddedRange; }
  void SetPaddedRange(bool Value);
  // Off by default; the clean look turns it on. With aoLogarithmic, values map by their logarithm in LogBase
  // over the window, so that every power of the base (1, 10, 100, ...) lies as far from the next: major ticks
  // and labels at the powers (every second, fifth, tenth ... power when they would crowd; at 1, 2 and 5 times
  // the powers when the window spans less than two of them), minor ticks at 2..9 times the powers while a
  // decade has room for them. Values of 0 or below are not drawn (their pixel is NaN, a gap); a window that
  // reaches down to 0 or below maps as if it began three decades below its top. LogarithmicType and
  // LogCycles do not apply then.
  // Numbers on the labels in another unit: each label shows the value divided by LabelScale (1; 1000 for
  // thousands, 1E6 for millions) followed by LabelSuffix ("": " k", " M"), so a volume axis reads "45 M"
  // rather than "45,000,000". Date-time labels are not scaled. A scale that is not a positive finite number
  // becomes 1.
  double GetLabelScale() const noexcept { return FLabelScale; }
  void SetLabelScale(double Value);
  const std::string& GetLabelSuffix() const noexcept { return FLabelSuffix; }
  void SetLabelSuffix(const std::string& Value);
  bool GetLogDecades() const noexcept { return FLogDecades; }
  void SetLogDecades(bool Value);
  // LogDecades and aoLogarithmic are both set.
  bool MapsByDecades() const noexcept { return FLogDecades && FOptions.Contains(aoLogarithmic); }
  // The decade ticks of the last pass (from the top downwards) and the minor values between them; empty when
  // the last pass placed other ticks.
  const std::vector<double>& GetDecadeTickValues() const noexcept { return FDecadeTickValues; }
  const std::vector<double>& GetDecadeMinorValues() const noexcept { return FDecadeMinorValues; }
  // The positive window the decade mapping uses for Lo..Hi (see GetLogDecades).
  static void DecadeWindow(double& Lo, double& Hi) noexcept;
  // True when the last tick pass placed calendar ticks (the grid then draws those values).
  bool UsesCalendarTicks() const noexcept { return !FCalendarTickValues.empty(); }
  // The calendar ticks of the last pass, from the top of the window downwards.
  const std::vector<double>& GetCalendarTickValues() const noexcept { return FCalendarTickValues; }
  // The text of a tick label: the calendar format of the last pass when it placed calendar ticks, else
  // FormatValue.
  std::string TickLabel(double Value) const;

  // From another axis: minimum separation, title margin, minimum step, label style, log base, log cycles, both
  // formats, options, range, zoom window and zoom state, the three positions, title, labels and grid; then the
  // area's settings. Location, dimension, snap grid, label increment, logarithmic type and the bound series
  // stay (a series is bound to one axis per direction, which alone it leaves when it goes).
  void Assign(const TPersistent* Source) override;
  // Called by the owner panel once a form has been read: the range and window as written, put in order
  // (minimum at most maximum; a window read is kept inside the fixed ends, a range read without a window
  // is the window).
  void Loaded();

  // The element's Changed, then UpdateChartAxisInfo.
  void Changed() override;
  // From title and labels: their Visible goes into aoTitle / aoLabels, then Changed.
  using TQVChartGraphicArea::Changed;
  virtual void Changed(TObject* Sender);

  static void Published(TPropertyList& List);

 protected:
  // The drawing pass (through Draw): the area's preparation of the canvas, then DrawAxis with IsDrawing set.
  // The canvas state is restored afterwards, and IsDrawing cleared also when drawing raises.
  void InternalDraw(TCanvas& Canvas, const TRectF& ARect) override;

  using TQVChartGraphicArea::VisibleChanged;
  // A series was added to or removed from Charts.
  virtual void ChartListNotify(TQVCustomChart* Chart);
  // The zoom state after a change of the range or the window.
  void UpdateZooming();
  // While the owner panel is read from a form, range and window are stored as written (the file may name
  // them in any order); Loaded then puts them in order.
  bool IsLoading() const;
  void MarkStaleIfAuto();

  // Mapping pieces, in unmirrored pixel space from Start to End along the axis.
  float RawPixel(double Value, double Lo, double Hi, float Start, float End) const;
  double RawValue(float Pixel, double Lo, double Hi, float Start, float End) const;
  float MirrorPixel(float Pixel, float Start, float End) const;
  // GestureValue over the window Lo..Hi.
  double GestureValueIn(double Pixel, double Lo, double Hi) const;
  // ZoomAboutPixel's window on an axis divided into decades (ChartAxisGestures.cpp).
  bool ZoomByDecades(double Pixel, double Value, double Factor, double& Lo, double& Hi) const;

  TQVCustomChartPanel* FOwner = nullptr;
  int32_t FLogBase = 10;
  std::string FFormat = "#,##0.###";
  std::string FDateTimeFormat;
  TAxisOptions FOptions = DefaultAxisOptions;
  std::unique_ptr<TQVChartLabel> FTitle;
  std::unique_ptr<TQVChartLabelMetaData> FLabels;
  double FMinimum = 0;
  double FMaximum = 0;
  int32_t FEndPosition = 100;
  int32_t FStartPosition = 0;
  int32_t FInwardPosition = 0;
  std::unique_ptr<TQVChartList> FCharts;
  TQVChartAxisLocation FLocation = calLeft;
  int32_t FMinSeparationPct = 10;
  float FHeight = 0;
  float FWidth = 0;
  double FMinStepIncrement = 0;
  int32_t FDimension = 1;
  TAxisLabelStyle FLabelStyle = alsAuto;
  int32_t FTitleMargin = 3;
  bool FNeedAxisUpdate = false;
  bool FZooming = false;
  bool FZoomRead = false;       // a zoom end was read while loading
  bool FRangeFromData = false;  // the last automatic range came from values
  float FPixelMargin = 0;       // the largest margin in pixels the bound series asked for (GetAxisPixelMargin)
  double FZoomMaximum = 0;
  double FZoomMinimum = 0;
  std::unique_ptr<TQVAxisGrid> FGrid;
  bool FIsDrawing = false;
  bool FSnapGrid = true;
  double FLabelIncrement = 0;
  TQVLogarithmicType FLogarithmicType = ltNormal;
  float FMaxLabelWidth = 0;
  bool FLogCycles = false;

 private:
  // Calendar ticks for the window over R when they apply (Ticks from the top downwards); false otherwise.
  bool CalendarTickPass(TCanvas& Canvas, const TRectF& R, std::vector<double>& Ticks);
  // Widens the automatic ends found (AutoMin, AutoMax) as GetPaddedRange describes.
  void PadRange(bool AutoMin, bool AutoMax);
  // How far a label's rectangle must move along the axis to stay inside the panel's content rectangle.
  TPointF LabelShiftInside(const TRectF& Box) const;

  // Decade ticks for the window over R when they apply (ChartAxisDecades.cpp); false otherwise.
  bool DecadeTickPass(TCanvas& Canvas, const TRectF& R, std::vector<double>& Ticks);
  float DecadePixel(double Value, double Lo, double Hi, float Start, float End) const;
  double DecadeValue(float Pixel, double Lo, double Hi, float Start, float End) const;

  bool FCalendarTicks = false;
  bool FPaddedRange = false;
  bool FLogDecades = false;
  double FLabelScale = 1;
  std::string FLabelSuffix;
  std::vector<double> FDecadeTickValues;
  std::vector<double> FDecadeMinorValues;
  std::vector<double> FCalendarTickValues;
  std::string FCalendarFormat;
  bool FCalendarMidnightDates = false;
  std::string FCalendarMidnightFormat;

  float LogRawPixel(TQVLogarithmicType Type, double Value, double Lo, double Hi, float Start, float End,
                    int32_t Depth) const;
  double LogRawValue(TQVLogarithmicType Type, float Pixel, double Lo, double Hi, float Start, float End,
                     int32_t Depth) const;
};

// ---- TQVLocalChartAxis

// An invisible axis a series owns for drawing without a panel; it maps over the series' own bounds.
class TQVLocalChartAxis : public TQVChartAxis {
  QV_CLASS(TQVLocalChartAxis)
 public:
  // Title and labels take the series' font. AChart may be null (then the axis maps like a panel-less axis).
  explicit TQVLocalChartAxis(TQVCustomChart* AChart);

  TQVCustomChart* GetChart() const noexcept { return FChart; }

  // The series' bounds rectangle, or (0, 0, 100, 100) without a series.
  TRectF GetMappingRect() const override;

 private:
  TQVCustomChart* FChart = nullptr;
};

}  // namespace qv
