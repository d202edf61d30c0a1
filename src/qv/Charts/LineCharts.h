#pragma once
// Line and area series: TQVCustomLineChart and its two published forms, TQVLineChart and TQVAreaChart.
//
// A line-family series joins its two-dimensional values (sorted by X) in one of five styles, as a line, as an
// area filled down to a base, or both (then the area's polygon carries the outline):
//
//   style               line from the previous point P to the current point C   area
//   lcsStraight         P, C                                                   (px, b), P, C, (cx, b)
//   lcsStepHorizontal   P, (cx, py), C                                         (px, b), P, (cx, py), C, (cx, b)
//   lcsStepVertical     P, (px, cy), C                                         (px, b), P, (px, cy), C, (cx, b)
//   lcsSmooth           one smooth curve through all points, cut into one piece per value, each piece closed
//                       down to the base for the area
//   lcsBezier           one smooth curve drawn in one call with the series pen; no area
//
// The base b is the vertical axis' grid origin while the grid shows it inside the axis window, else the
// bottom of the plot rectangle. Each piece is drawn in its value's colour (coValueColors), in the selection
// colour when the value is selected, else in the series' colours; at the series' opacity times the value's;
// scaled about its centre by the value's Scale; with the value's label above its point (coValueLabels).
// Hidden values and values of opacity 0 leave a gap, and the next piece still starts at their position.
// Under the panel's chart shadow (unless coNoShadow) the series first draws the same shapes in the shadow's
// pen and brush, offset by the shadow.
//
// Runs of values of one style are drawn as one polyline; the labels come after all shapes. Dense sorted
// windows (more values than about two per pixel column) are decimated per column without changing the
// picture (see TColumnDecimator).
//
// Construction: the series' own settings are made in the constructors (see TQVCustomChart). The point family
// derives from TQVCustomLineChart and reuses the point building, the line walk and the hit shapes.

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/Charts/ChartBase.h"
#include "qv/ui/Graphics.h"

namespace qv {

class TCanvas;
class TPropertyList;
class TSeriesLayer;
class TSeriesPass;
class THitShape;
class TDenseValuesSummary;

// The pen of every line-family series.
// The pen of line-family series: 2 pixels thick with round caps and joins, and published with those
// defaults, so a form stores only what differs from them.
class TQVLineChartPen : public TStrokeBrush {
  QV_CLASS(TQVLineChartPen)
 public:
  explicit TQVLineChartPen(TBrushKind ADefaultKind = bkSolid, TAlphaColor ADefaultColor = TAlphaColors::Black);
  static void Published(TPropertyList& List);
};

// ---- TQVCustomLineChart

// A new line-family series has a round-joined, round-capped pen 2 pixels thick, values sorted by X, and
// never keeps coReserved2 in its Options.
class TQVCustomLineChart : public TQVChart {
  QV_CLASS(TQVCustomLineChart)
 public:
  explicit TQVCustomLineChart(TComponent* AOwner);
  ~TQVCustomLineChart() override;

  // The values, owned by the series.
  TQV2DChartValues* GetValues() const;

  TLineChartStyle GetLineStyle() const noexcept { return FLineStyle; }
  void SetLineStyle(TLineChartStyle Value);
  // bcLine draws the line, bcArea the area; with both only the area is drawn (its polygon is outlined).
  TBasicCharts GetLineChartElements() const noexcept { return FLineChartElements; }
  void SetLineChartElements(TBasicCharts Value);

  // Leaves coReserved2 out while the series enforces it (the line family does, the point family does not).
  void SetOptions(TChartOptions Value) override;
  // From another line-family series: LineStyle and LineChartElements, then the series' own assignment.
  void Assign(const TPersistent* Source) override;
  // Both forget what dense draws learnt about the values, then report the change as the series does.
  void Changed(TQVChartValue* Value) override;
  void Changed() override;

 protected:
  // Nothing for fewer than two values; else one series pass: the shadow layer, the series layer, the labels.
  void InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) override;
  // A TQVLineChartPen, solid opaque black.
  std::unique_ptr<TStrokeBrush> CreatePen() override;
  // A TQV2DChartValues of TQV2DChartValue.
  std::unique_ptr<TQVChartValues> CreateChartValues() override;
  // Five captioned sample values (Research, Purchases, Manufacturing, Marketing, Development); nothing while
  // the series is being loaded.
  void CreatePreviewValues() override;

  // ---- drawing through the series pass (see SeriesPass.h)
  // The pixel positions (on Layer) of the values First..Last: the pass' window, widened by one value on each
  // side when it holds fewer than three; closed with a copy of the first point when the line is closed.
  TCanvasPoints BuildPoints(const TSeriesPass& Pass, const TSeriesLayer& Layer, int32_t& First, int32_t& Last) const;
  // What one drawing of the line joins its points with: a line style and the elements (line, area). The
  // series' own settings, or another's for a drawing of its own (the scatter outline).
  struct TLineShape {
    TLineChartStyle Style;
    TBasicCharts Elements;
  };
  // The points of one piece from Prev to Current in Shape's style into Points (emptied first); for the area
  // they start and end on Base.
  void GetPoints(const TLineShape& Shape, TPointF Prev, TPointF Current, float Base, TCanvasPoints& Points) const;
  // One layer (shadow or series) of the line or area in the series' own line style and elements.
  virtual void DrawSeries(TSeriesPass& Pass, const TSeriesLayer& Layer);
  // One layer in Shape: runs of values of one style as one polyline each (the line), a polygon per value
  // (the area), or the smooth curve. Dense sorted windows are decimated per pixel column. Shadow layers set no
  // colours.
  void DrawLine(TSeriesPass& Pass, const TSeriesLayer& Layer, const TLineShape& Shape);
  // The smooth styles: the whole curve (lcsBezier) or one piece per value (lcsSmooth).
  void DrawSmoothLine(TSeriesPass& Pass, const TSeriesLayer& Layer, const TLineShape& Shape);
  // The value labels above their points, after the shapes, for the values the drawing placed: every drawn
  // value of the window (lcsBezier: every visible one; with no elements only the first, none when smooth).
  virtual void DrawLabels(TSeriesPass& Pass);
  // A value's hit shape: its point.
  bool HitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const override;
  // The hit shape is the value's point: 0.
  bool HitReach(const TSeriesLayer& Layer, double& Pixels) const override;
  // The pixel line the area is filled down (or up) to on Layer.
  float GetAreaBase(const TSeriesLayer& Layer) const;
  // Join the last point back to the first (the scatter series sets it; not published).
  bool FCloseLine = false;
  // Dense sorted windows are decimated per pixel column (the picture stays the same); off, every value is
  // drawn (for comparisons).
  bool Decimation = true;
  // SetOptions removes coReserved2 from every Options written.
  bool EnforceSingleOption = false;

 private:
  // One piece of the smooth curve for value Index, in its style.
  void DrawSmoothPiece(TSeriesPass& Pass, const TSeriesLayer& Layer, const TLineShape& Shape, int32_t Index,
                       std::span<const TPointF> Points);
  std::unique_ptr<TDenseValuesSummary> FDense;  // what dense draws learnt about the values, made by the first
  TLineChartStyle FLineStyle = lcsStraight;
  TBasicCharts FLineChartElements;
};

// ---- TQVLineChart

// A line: LineChartElements [bcLine]; the series colour is the pen colour. Published: LineStyle (lcsStraight),
// Options (coValueColors, coLegend, coValueLabels, coZoomPen, coSelectable, coSelectionBrush,
// coSelectionPen), Values.
class TQVLineChart : public TQVCustomLineChart {
  QV_CLASS(TQVLineChart)
 public:
  explicit TQVLineChart(TComponent* AOwner);

  using TQVCustomLineChart::GetColor;
  // The pen colour.
  TAlphaColor GetColor() const override;
  void SetColor(TAlphaColor Value) override;

  static void Published(TPropertyList& List);
};

// ---- TQVAreaChart

// An area: LineChartElements [bcArea]; the series colour (the brush colour) fills it and the pen outlines it.
// Published: LineStyle (lcsStraight), Values.
class TQVAreaChart : public TQVCustomLineChart {
  QV_CLASS(TQVAreaChart)
 public:
  explicit TQVAreaChart(TComponent* AOwner);

  static void Published(TPropertyList& List);
};

}  // namespace qv
