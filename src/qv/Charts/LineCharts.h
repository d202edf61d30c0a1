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
// Construction: the series' own settings are made in the constructors (see TQVCustomChart). The point family
// derives from TQVCustomLineChart and reuses the point building and the line walk; a kind that overrides
// one DrawLine or DrawArea overload adds `using TQVCustomLineChart::DrawLine;` (or DrawArea) to keep the
// others.

#include <cstdint>
#include <memory>

#include "qv/Charts/ChartBase.h"
#include "qv/outside/CanvasHelper.h"
#include "qv/ui/Graphics.h"

namespace qv {

class TCanvas;
class TPropertyList;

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

 protected:
  // Nothing for fewer than two values; else the shadow pass, then the series' pass (DrawLine).
  void InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) override;
  // A TQVLineChartPen, solid opaque black.
  std::unique_ptr<TStrokeBrush> CreatePen() override;
  // A TQV2DChartValues of TQV2DChartValue.
  std::unique_ptr<TQVChartValues> CreateChartValues() override;
  // Five captioned sample values (Research, Purchases, Manufacturing, Marketing, Development); nothing while
  // the series is being loaded.
  void CreatePreviewValues() override;

  // The pixel positions of the values First..Last (the index window, widened by one value on each side when
  // it holds fewer than three), closed with a copy of the first point when the line is closed.
  virtual TCanvasPoints BuildPoints(const TRectF& ChartRect, int32_t& First, int32_t& Last);
  // Draws Value's piece of the area from (LastX, LastY), then moves (LastX, LastY) to Value's position.
  virtual void DrawArea(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ChartRect, float& LastX,
                        float& LastY, bool Shadow);
  // The smooth styles: the whole curve (lcsBezier) or one piece per value (lcsSmooth).
  virtual void DrawSmoothline(TCanvas& Canvas, const TRectF& ChartRect, bool Shadow);
  // The points of one piece from Prev to Current in the line style; for the area they start and end on the
  // base.
  virtual TCanvasPoints GetPoints(TPointF Prev, TPointF Current, const TRectF& ChartRect);
  // The walk over the index window: value by value (or the smooth curve), the closing segment last.
  virtual void DrawLine(TCanvas& Canvas, const TRectF& ChartRect, bool Shadow);
  // Draws Value's piece of the line from (LastX, LastY), then moves (LastX, LastY) to Value's position. A
  // piece that starts where it ends only places the value's label.
  void DrawLine(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ChartRect, float& LastX, float& LastY,
                bool Shadow);
  // Draws one piece of the smooth curve for Value, with its label at LabelPoint.
  void DrawSmoothSegment(TCanvas& Canvas, const TQVChartValue* Value, TPointF LabelPoint, TCanvasPoints Points,
                         bool Shadow);

  // The pixel position of a value: X on the horizontal axis, Y plus the vertical offset on the vertical one.
  TPointF ValueToPixel(const TQVChartValue* Value, const TRectF& ChartRect) const;
  // The pixel line the area is filled down (or up) to.
  float GetAreaBase(const TRectF& ChartRect) const;

  // Join the last point back to the first (the scatter series sets it; not published).
  bool FCloseLine = false;
  // SetOptions removes coReserved2 from every Options written.
  bool EnforceSingleOption = false;

 private:
  // The colours of one piece (a line piece strokes in its value's colour; an area piece fills in it and
  // strokes in the series pen's); then, for a visible value of some opacity, its scaled points (unless the
  // piece has no geometry) and its label above LabelPoint.
  void DrawPiece(TCanvas& Canvas, const TQVChartValue* Value, bool Area, TPointF LabelPoint, TCanvasPoints& Points,
                 bool HasGeometry, bool Shadow);
  // The piece from (LastX, LastY) to Value's pixel as a line or an area piece; moves (LastX, LastY) there.
  void DrawPieceTo(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ChartRect, bool Area, float& LastX,
                   float& LastY, bool Shadow);
  // The colour of a value's piece: the selection colour when selected, the value's colour under
  // coValueColors, else Series.
  TAlphaColor PieceColor(const TQVChartValue* Value, TAlphaColor Series) const;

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
