#pragma once
// The point family: TQVCustomPointChart draws a marker at every value and can join the markers with the line
// or area of the line family; TQVPointChart shows plain markers, TQVScatterChart fills a closed smooth outline
// through all points under its markers. The shape, chart-in-chart, bubble and graph series build on
// TQVCustomPointChart.
//
// Markers. PointsInfo holds the marker settings: Style (a shape of the drawing services), Width and Height,
// Brush and Pen. With FixedSizePoints the size is in pixels, otherwise in axis units, mapped at each value
// (on logarithmic axes the marker covers X - Width/2 .. X + Width/2 mapped, and so on). A marker is drawn in
// PointsInfo's brush, in the value's colour under coValueColors, in the selection colour when the value is
// selected under coSelectionBrush (its outline 1 pixel thicker under coSelectionPen); at the series' opacity
// times the value's; scaled about its centre by the value's Scale; with the value's label one text line above
// its centre (coValueLabels). Under the panel's chart shadow (unless coNoShadow) every marker is first drawn in
// the shadow's colours, offset.
//
// OnCustomDrawValue is called for every drawn marker with the value's resources on the canvas and the
// marker's rectangle; clearing DefaultDraw leaves out the marker and its label (not its shadow).
//
// Speed: the marker is laid out once per draw and stamped at every centre (see TMarkerStamp); a marker that
// would land exactly on the same marker drawn last at that place is left out where that changes no pixel's
// final colour (no OnCustomDrawValue handler, no label, opacity 1).
//
// Hit tests: a value is hit where its marker's rectangle meets the selection, the same rectangle as drawn.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "qv/ChartPanel/ChartGraphics.h"
#include "qv/Charts/LineCharts.h"

namespace qv {

class TCanvas;
class TPropertyList;
class TQVCustomPointChart;

// Called for each marker before it is drawn; DefaultDraw false leaves out the marker and its label.
using TQVPointChartValueDrawEvent =
    std::function<void(TObject* Sender, TCanvas& Canvas, const TRectF& ARect, TQVChartValue* Value, bool& DefaultDraw)>;

// ---- marker settings

// Marker size (Width, Height: 10 at first; pixels or axis units, see FixedSizePoints; a negative size is
// stored as 0), Style, DefaultStyle (stored and copied only; the triangle-up style is refused), Brush (the
// series colour) and Pen.
class TQVCustomChartPointInfo : public TQVChartGraphicArea {
  QV_CLASS(TQVCustomChartPointInfo)
 public:
  explicit TQVCustomChartPointInfo(TQVCustomPointChart* AOwner = nullptr);

  // The series the settings belong to (not owned; null for settings on their own).
  TQVCustomPointChart* GetOwnerChart() const noexcept { return FOwner; }
  float GetHeight() const noexcept { return FHeight; }
  void SetHeight(float Value);
  float GetWidth() const noexcept { return FWidth; }
  void SetWidth(float Value);
  TQVShapeStyle GetStyle() const noexcept { return FStyle; }
  void SetStyle(TQVShapeStyle Value);
  TQVShapeStyle GetDefaultStyle() const noexcept { return FDefaultStyle; }
  void SetDefaultStyle(TQVShapeStyle Value);

  // Height, width, style and default style from other marker settings, then brush, pen and the element's.
  void Assign(const TPersistent* Source) override;

  // The marker in ARect with the canvas fill and stroke (the frame of framed styles light grey outlined in
  // black, max(width / 20, 1) wide); nothing at opacity 0.
  virtual void DrawPoint(TCanvas& Canvas, const TRectF& ARect, float Opacity);
  // The width of the frame band of framed styles for a marker of that width.
  static float FrameWidthFor(float MarkerWidth) noexcept;

 protected:
  // The marker drawn as an element on its own: the area preparation, then DrawPoint at opacity 1.
  void InternalDraw(TCanvas& Canvas, const TRectF& ARect) override;

 private:
  void SetSize(float& Field, float Value);
  TQVCustomPointChart* FOwner = nullptr;
  float FHeight = 10;
  float FWidth = 10;
  TQVShapeStyle FStyle = ssRectangle;
  TQVShapeStyle FDefaultStyle = ssRectangle;
};

// Published: Brush, Pen, DefaultStyle (ssRectangle), Style (ssRectangle), Height, Width (0 is the streaming
// default, so a form always says the size), Visible, Opacity.
class TQVChartPointInfo : public TQVCustomChartPointInfo {
  QV_CLASS(TQVChartPointInfo)
 public:
  explicit TQVChartPointInfo(TQVCustomPointChart* AOwner = nullptr) : TQVCustomChartPointInfo(AOwner) {}
  static void Published(TPropertyList& List);
};

// ---- TQVCustomPointChart

// Values: TQVPointChartValues of TQVPointChartValue, unsorted. No line or area at first (LineChartElements
// empty). Options: those of the series base with coReserved2 kept (1815). The series colour is the marker
// brush's colour.
class TQVCustomPointChart : public TQVCustomLineChart, public IQVPointChartOwner {
  QV_CLASS(TQVCustomPointChart)
 public:
  explicit TQVCustomPointChart(TComponent* AOwner);
  ~TQVCustomPointChart() override;

  // The values, owned by the series.
  TQVPointChartValues* GetValues() const;
  // The marker settings, owned by the series; the setter copies Source's settings.
  TQVCustomChartPointInfo* GetPointsInfo() const noexcept { return FPointsInfo.get(); }
  void SetPointsInfo(const TQVCustomChartPointInfo* Source);
  bool GetFixedSizePoints() const override { return FFixedSizePoints; }
  void SetFixedSizePoints(bool Value);
  const TQVPointChartValueDrawEvent& GetOnCustomDrawValue() const noexcept { return FOnCustomDrawValue; }
  void SetOnCustomDrawValue(TQVPointChartValueDrawEvent Value) { FOnCustomDrawValue = std::move(Value); }

  // IQVPointChartOwner: the marker size.
  float GetPointWidth() const override;
  float GetPointHeight() const override;
  // With FixedSizePoints, half the marker along Axis and a pixel for its outline: markers at the ends of the
  // range are drawn whole (sizes in axis units widen the range itself instead).
  float GetAxisPixelMargin(const TQVChartAxis* Axis) const override;

  using TQVCustomLineChart::GetColor;
  // The marker brush's colour.
  TAlphaColor GetColor() const override;
  void SetColor(TAlphaColor Value) override;

  // The marker brush and pen, the series font and colour (the line family's look for the line or area
  // joining the markers, drawn without value).
  TValueLook GetValueLook(const TQVChartValue* Value) const override;
  // The markers' brush and pen with the series font and colour.
  TValueLook MarkerLook() const;
  using TQVCustomLineChart::DrawGlyph;
  // The value's marker in ARect.
  void DrawGlyph(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) override;
  // From another point series: FixedSizePoints and the marker settings, then the line family's assignment.
  void Assign(const TPersistent* Source) override;

  // Captions label an axis' ticks only for values sorted along it: markers are often in no order, and the
  // caption search assumes one.
  bool WantsCaptions(const TQVChartAxis* Axis) const override;

  // The pixel rectangle of value Index's marker on Layer (before its Scale), as drawn and hit-tested.
  TRectD MarkerRect(const TSeriesLayer& Layer, int32_t Index) const;

 protected:
  // The line or area (when LineChartElements say so and there are two values or more), then the markers
  // (when PointsInfo is visible) and their labels.
  void InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) override;
  std::unique_ptr<TQVChartValues> CreateChartValues() override;
  virtual std::unique_ptr<TQVCustomChartPointInfo> CreatePointsInfo();
  // Ten markers scattered over 0..100; nothing while loading.
  void CreatePreviewValues() override;
  // Without visible markers the line's labels; with them the markers carry the labels.
  void DrawLabels(TSeriesPass& Pass) override;
  // The marker's rectangle.
  bool HitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const override;
  // Not known: markers may be scaled value by value (and kinds built on points hit other shapes).
  bool HitReach(const TSeriesLayer& Layer, double& Pixels) const override;
  // One layer of markers (shadow or series); Suppressed collects the values whose handler cleared DefaultDraw.
  virtual void DrawMarkers(TSeriesPass& Pass, const TSeriesLayer& Layer, std::vector<uint8_t>* Suppressed);

  // Whether the marker's pixel size is the same for every value on Layer (fixed sizes, or axis units on
  // linear axes), and its half sizes then.
  bool ConstantMarkerSize(const TSeriesLayer& Layer, double& HalfWidth, double& HalfHeight) const;

  std::unique_ptr<TQVCustomChartPointInfo> FPointsInfo;

 private:
  TQVPointChartValueDrawEvent FOnCustomDrawValue;
  bool FFixedSizePoints = false;
};

// ---- TQVPointChart

// Markers only at first. Published: FixedSizePoints (false), LineChartElements, LineStyle (lcsStraight),
// OnCustomDrawValue (not stored), PointsInfo, Options (1815), Values.
class TQVPointChart : public TQVCustomPointChart {
  QV_CLASS(TQVPointChart)
 public:
  explicit TQVPointChart(TComponent* AOwner) : TQVCustomPointChart(AOwner) {}
  static void Published(TPropertyList& List);
};

// ---- TQVScatterChart

// Markers over one closed smooth area through all points in their order (LineChartElements [bcArea], LineStyle
// lcsSmooth); a bcLine outline is drawn closed, and the step styles draw it straight. Published as the point
// series, with LineChartElements default [bcArea] and LineStyle default lcsSmooth.
class TQVScatterChart : public TQVCustomPointChart {
  QV_CLASS(TQVScatterChart)
 public:
  explicit TQVScatterChart(TComponent* AOwner);
  static void Published(TPropertyList& List);

 protected:
  // The ten corners of a star, captioned; nothing while loading.
  void CreatePreviewValues() override;
  // The closed area (one polygon or smooth figure through all points in the series colour), then the
  // outline (bcLine) closed and straight for the step styles.
  void DrawSeries(TSeriesPass& Pass, const TSeriesLayer& Layer) override;
  virtual void DrawArea(TSeriesPass& Pass, const TSeriesLayer& Layer);
};

}  // namespace qv
