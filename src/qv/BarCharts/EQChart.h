#pragma once
// The equalizer series: bars drawn the way a graphic equalizer or level meter shows them. Each bar is a stack
// of equal segments on the fixed scale Min..Max with Spacing percent of each segment left empty, coloured
// from MinColor at the bottom stepping toward the top colour (eqoGradient), with a one-pixel peak-hold mark
// at each value's High (eqoHighMark). eqsSolid paints the bar as one block (a gradient up to the colour its
// value reaches), eqsTopSegment only the segment at the bar's end.

#include <cstdint>
#include <memory>
#include <string>

#include "qv/BarCharts/BarChart.h"

namespace qv {

class TPropertyList;

// A level (Value, dimension 0) and its peak (High, dimension 1). Raising Value above High raises High;
// lowering High below Value lowers Value. Published: Value, High (0).
class TQVEQChartValue : public TQVBarChartValue {
  QV_CLASS(TQVEQChartValue)
 public:
  static constexpr int32_t ValueDim = 0, HighDim = 1;

  explicit TQVEQChartValue(TCollection* Collection);

  double GetHigh() const noexcept { return GetValue(HighDim); }
  void SetHigh(double Value) { SetValue(HighDim, Value); }
  // High := Value.
  void ResetHigh() { SetHigh(GetValue(ValueDim)); }

  static void Published(TPropertyList& List);

 protected:
  // Keeps High >= Value before the change is reported.
  void ValueChanged(int32_t Index) override;
};

// Equalizer values. Axis range: the category axis -0.5 .. Count - 0.5, the value axis the series' Min..Max.
class TQVEQChartValues : public TQVTypedValues<TQVEQChartValue, TQVBarChartValues> {
  QV_CLASS(TQVEQChartValues)
 public:
  explicit TQVEQChartValues(TPersistent* AOwner, TClass ValueClass = TQVEQChartValue::StaticClass());

  TQVEQChartValue* Add();
  // High = Value.
  TQVEQChartValue* Add(double Value, const std::string& Caption = {}, TAlphaColor Color = 0);
  TQVEQChartValue* Add(double Value, double High, const std::string& Caption = {}, TAlphaColor Color = 0);

  // Every value's High := its Value, as one change.
  void ResetHigh();

  int32_t GetHighDim() const noexcept { return TQVEQChartValue::HighDim; }
  int32_t GetValueDim() const noexcept { return TQVEQChartValue::ValueDim; }

  double GetAxisMaximum(int32_t Dimension) const override;
  double GetAxisMinimum(int32_t Dimension) const override;
};

// Published: BarSizePct (95), UseOrigin, Orientation, EQOptions ([eqoGradient, eqoHighMark]), Style
// (eqsSegments), Max (always written), MaxColor ($FF00FF00), Min (0), MinColor ($FFFF0000), Spacing (10),
// Subdivisions (20), Values.
class TQVEQChart : public TQVCustomBarChart {
  QV_CLASS(TQVEQChart)
 public:
  explicit TQVEQChart(TComponent* AOwner);

  TQVEQChartValues* GetValues() const;

  TEQChartStyle GetStyle() const noexcept { return FStyle; }
  void SetStyle(TEQChartStyle Value);
  // Segments per bar: values below 1 become 1; above MaxSubdivisions (far more than a bar has pixels)
  // raise EInvalidArgument and keep the current number.
  static constexpr int32_t MaxSubdivisions = 10000;
  int32_t GetSubdivisions() const noexcept { return FSubdivisions; }
  void SetSubdivisions(int32_t Value);
  // Percent of a segment left empty, at least 0 (100 or more leaves nothing to paint).
  int32_t GetSpacing() const noexcept { return FSpacing; }
  void SetSpacing(int32_t Value);
  // The value scale; setting one end past the other moves the other with it.
  double GetMax() const noexcept { return FMax; }
  void SetMax(double Value);
  double GetMin() const noexcept { return FMin; }
  void SetMin(double Value);
  TAlphaColor GetMaxColor() const noexcept { return FMaxColor; }
  void SetMaxColor(TAlphaColor Value);
  TAlphaColor GetMinColor() const noexcept { return FMinColor; }
  void SetMinColor(TAlphaColor Value);
  TEQOptions GetEQOptions() const noexcept { return FEQOptions; }
  void SetEQOptions(TEQOptions Value);

  // The bar as painted (the origin shifts grouped bars, nothing stacks), to the end of its last painted
  // segment; for eqsTopSegment only its end segment.
  TRectF GetBarRect(const TAxesMapping& Mapping, const TQVBarChartValue* Value, const TQVCustomChart* Previous,
                    double HalfWidth, double Origin, double Offset, bool Exact = false) const override;
  using TQVCustomBarChart::GetBarRect;
  // The series' look; a value falls back on MaxColor.
  TValueLook GetValueLook(const TQVChartValue* Value) const override;
  using TQVCustomBarChart::DrawGlyph;
  void DrawGlyph(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) override;
  // Style, Orientation, Subdivisions, Spacing, Max, Min, MaxColor, MinColor and EQOptions, then the bar
  // series' assignment.
  void Assign(const TPersistent* Source) override;

  static void Published(TPropertyList& List);

 protected:
  // The segments of one bar of Value, graded up to Color under eqoGradient (not in the shadow layer, which is
  // one colour): Rect keeps its extent across the bar and ends as the last segment painted.
  // Layer maps the segment ends (the draw's mapping of the value axis).
  virtual void DrawEQBar(TCanvas& Canvas, TRectF& Rect, const TSeriesLayer& Layer, double Value, TAlphaColor Color,
                         float Opacity);
  // The one-pixel peak mark at Value across Rect.
  virtual void DrawHighMark(TCanvas& Canvas, const TRectF& Rect, double Value, const TSeriesLayer& Layer);
  using TQVCustomBarChart::DrawBar;
  // OnCustomDrawValue, then the style.
  void DrawBar(TCanvas& Canvas, TRectF& Rect, const TSeriesLayer& Layer, const TQVEQChartValue* Value);

  TRectF PaintRect(const TAxesMapping& Mapping, const TQVBarChartValue* Value, const TQVCustomChart* Previous,
                   double HalfWidth, double Origin, double Offset) const override;
  void PaintValue(TCanvas& Canvas, TRectF& Rect, const TQVBarChartValue* Value, const TSeriesLayer& Layer) override;
  // Segments and peaks are painted value by value.
  bool RunStyle(const TQVBarChartValue*, const TValueStyle&, const TSeriesLayer&, const TRectRunStyle&,
                TRectRunStyle&) const override {
    return false;
  }
  TPointF LabelPoint(TCanvas& Canvas, const TRectF& R, const std::string& Text, double Slot) const override;
  std::unique_ptr<TQVChartValues> CreateChartValues() override;
  // Seven levels of random whole numbers 0..99.
  void CreatePreviewValues() override;

 private:
  // The level a bar of Value is painted to: the end of its last segment, which is painted whole beyond the
  // value it holds (without eqoPartialSegment); the value itself for solid bars or when no segment shows.
  double PaintedLevel(const TQVBarChartValue* Value) const;

  TEQChartStyle FStyle = eqsSegments;
  int32_t FSubdivisions = 20;
  int32_t FSpacing = 10;
  double FMax = 100;
  double FMin = 0;
  TAlphaColor FMaxColor = 0xFF00FF00;
  TAlphaColor FMinColor = 0xFFFF0000;
  TEQOptions FEQOptions{eqoGradient, eqoHighMark};
};

}  // namespace qv
