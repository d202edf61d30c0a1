#pragma once
// The guide series: reference lines across the whole plot, for each value a horizontal line at its Y, a
// vertical line at its X, or both (a cross-hair), dash-dotted and 1 pixel wide at first (the pen follows the
// zoom), with the value's label just right of its point, above the line. A guide is drawn in its value's
// colour under coValueColors (the colour its legend line shows), in the selection colour when selected under
// coSelectionBrush, else in the series pen's; 1 pixel thicker when selected under coSelectionPen. Guides cast
// no shadow. Every guide is drawn whatever the zoom: the window is always every value.
//
// Hit tests: a guide is hit where the selection comes within a few pixels of its line (half the pen and
// 3 pixels; at least 3), anywhere along the plot. Hovering a guide sets the cursor for the way it runs:
// crVSplit over a horizontal guide, crHSplit over a vertical one, crCross over a cross-hair guide.

#include <cstdint>
#include <memory>
#include <string>

#include "qv/ChartBasics/ChartConsts.h"
#include "qv/Charts/ChartBase.h"

namespace qv {

class TPropertyList;
class TSeriesLayer;

// A guide: X, Y and Orientation ({loHorizontal} at first). Published: Orientation, besides X and Y.
class TQVGuideChartValue : public TQV2DChartValue {
  QV_CLASS(TQVGuideChartValue)
 public:
  explicit TQVGuideChartValue(TCollection* Collection) : TQV2DChartValue(Collection) {}

  TLineOrientations GetOrientation() const noexcept { return FOrientation; }
  void SetOrientation(TLineOrientations Value);

  // Which of Orientations a Point in Rect (axis units; a rectangle without width or height is widened by 0.1
  // on both sides) selects: all of them when Point lies in Rect, none otherwise.
  static TLineOrientations SelectGuide(TPointF Point, TLineOrientations Orientations, TRectF Rect);
  // The value's lines through (X, Y) against Rect: the point itself, else the horizontal line at Y, else the
  // vertical line at X.
  TLineOrientations SelectGuide(TPointF Point, const TRectF& Rect) const;
  using TQV2DChartValue::Selectable;
  // Some line of the guide meets SelRect (axis units).
  bool Selectable(const TRectF& SelRect, TQVChartSelectionAction Action) const override;
  // Orientation from another guide, then the value's own assignment.
  void Assign(const TPersistent* Source) override;

  static void Published(TPropertyList& List);

 private:
  TLineOrientations FOrientation = DefaultLineOrientations;
};

class TQVGuideChartValues : public TQV2DChartValues {
  QV_CLASS(TQVGuideChartValues)
 public:
  explicit TQVGuideChartValues(TPersistent* AOwner, TClass ValueClass = TQVGuideChartValue::StaticClass())
      : TQV2DChartValues(AOwner, ValueClass) {}

  TQVGuideChartValue* Add();
  // The two-dimensional forms, then Orientation, reported as one change.
  TQVGuideChartValue* Add(double Value, const std::string& Caption, TAlphaColor Color, TLineOrientations Orientation);
  TQVGuideChartValue* Add(double X, double Y, const std::string& Caption, TAlphaColor Color,
                          TLineOrientations Orientation);
  TQVGuideChartValue* GetItem(int32_t Index) const;
  TQVGuideChartValue* operator[](int32_t Index) const { return GetItem(Index); }

  // The base metadata, with the range of X taken over the vertical guides and that of Y over the horizontal
  // ones when there are such (a guide has no extent along the way it runs); the axes pad what lies outside
  // the other series' data (TQVGuideChart::PadsOutsideData).
  void CalculateMetaData() const override;
  // Whether some value runs a guide at dimension 0 (X, vertical guides) or 1 (Y, horizontal guides).
  bool Uses(int32_t Dimension) const;
};

// The guide series' pen: dash-dotted, 1 pixel, and published with those defaults.
class TQVGuideChartPen : public TStrokeBrush {
  QV_CLASS(TQVGuideChartPen)
 public:
  explicit TQVGuideChartPen(TBrushKind ADefaultKind = bkSolid, TAlphaColor ADefaultColor = TAlphaColors::Black);
  static void Published(TPropertyList& List);
};

// Published: Options (1943: the base's with coZoomPen), Values.
class TQVGuideChart : public TQVChart {
  QV_CLASS(TQVGuideChart)
 public:
  // Every value, whatever the zoom: a guide spans the plot.
  TWindowRule GetWindowRule() const override;
  explicit TQVGuideChart(TComponent* AOwner);

  TQVGuideChartValues* GetValues() const;
  // Over a guide, the cursor for the way it runs (through the cursor service, when there is one).
  void MouseHover(const TRectF& Rect) override;
  // The cursor for a guide of that orientation: crCross for both, crVSplit horizontal, crHSplit vertical.
  static TCursor GuideCursor(TLineOrientations Orientation) noexcept;
  // A guide's caption labels its line, never an axis' ticks.
  bool WantsCaptions(const TQVChartAxis* Axis) const override;
  // True for an axis whose coordinate a guide runs at (Y for horizontal guides, X for vertical ones).
  bool PadsOutsideData(const TQVChartAxis* Axis) const override;

  static void Published(TPropertyList& List);

 protected:
  void InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) override;
  // One line across ChartRect through (X, Y) in the current stroke.
  virtual void DrawGuide(TCanvas& Canvas, const TRectF& ChartRect, float X, float Y, TLineOrientation Orientation,
                         float Opacity);
  std::unique_ptr<TQVChartValues> CreateChartValues() override;
  std::unique_ptr<TStrokeBrush> CreatePen() override;
  // Two horizontal guides at 10 and 75; nothing while loading.
  void CreatePreviewValues() override;
  // The guide's lines across Layer's rectangle, widened by the hit tolerance.
  bool HitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const override;
  // How far from a line a hit still counts, in pixels.
  double HitTolerance() const noexcept;
};

}  // namespace qv
