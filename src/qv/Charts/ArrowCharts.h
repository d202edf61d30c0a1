#pragma once
// The arrow series: every value is an arrow from its start (X, Y) to its end (EndX, EndY), both in axis units
// (vector fields, movements, flows), with the formatted value written along the shaft. The drawing services
// draw the arrow (DrawArrow); the series maps the end points, sizes the heads and picks the colours.
//
// An arrow is drawn in the series pen, in its value's colour under coValueColors or in the selection colour
// when selected under coSelectionBrush, shaft and heads alike (its pen 1 pixel thicker under coSelectionPen),
// at the series' opacity times the value's. Its heads are ArrowHeadSize pixels long; while an axis is zoomed
// they grow with the zoom: round(sqrt(zh^2 + zv^2) x ArrowHeadSize), zh and zv being the axes' range over
// their zoom window. A value of Scale s is mapped into the plot rectangle grown by (s - 1) of its width and
// height about its centre. The text follows coValueLabels, which is the arwCaption member of ArrowOptions.
// The series casts no shadow unless coNoShadow is cleared.
//
// Hit tests: a value is hit where the selection comes within half a head (at least 2 pixels beyond half the
// pen) of its shaft.

#include <cstdint>
#include <memory>
#include <string>

#include "qv/ChartBasics/DrawingTypes.h"
#include "qv/Charts/ChartBase.h"

namespace qv {

class TPropertyList;
class TSeriesLayer;

// An arrow: X, Y the start, EndX (dimension 2) and EndY (dimension 3) the end. Published: EndX, EndY (0),
// besides X and Y.
class TQVArrowChartValue : public TQV2DChartValue {
  QV_CLASS(TQVArrowChartValue)
 public:
  explicit TQVArrowChartValue(TCollection* Collection);

  double GetEndX() const noexcept { return GetValue(2); }
  void SetEndX(double Value) { SetValue(2, Value); }
  double GetEndY() const noexcept { return GetValue(3); }
  void SetEndY(double Value) { SetValue(3, Value); }

  static void Published(TPropertyList& List);
};

// Arrow values: four dimensions; the range of X covers X and EndX, that of Y covers Y and EndY.
class TQVArrowChartValues : public TQV2DChartValues {
  QV_CLASS(TQVArrowChartValues)
 public:
  explicit TQVArrowChartValues(TPersistent* AOwner, TClass ValueClass = TQVArrowChartValue::StaticClass());

  TQVArrowChartValue* Add();
  // The two-dimensional forms: the end stays at (0, 0).
  TQVArrowChartValue* Add(double Value, const std::string& Caption = {}, TAlphaColor Color = 0);
  TQVArrowChartValue* Add(double X, double Y, const std::string& Caption = {}, TAlphaColor Color = 0);
  TQVArrowChartValue* Add(double StartX, double StartY, double EndX, double EndY, const std::string& Caption = {},
                          TAlphaColor Color = 0);
  TQVArrowChartValue* GetItem(int32_t Index) const;
  TQVArrowChartValue* operator[](int32_t Index) const { return GetItem(Index); }
  TQVTypedChartValuesEnumerator<TQVArrowChartValue> begin() const noexcept {
    return TQVTypedChartValuesEnumerator<TQVArrowChartValue>(TCollection::begin());
  }
  TQVTypedChartValuesEnumerator<TQVArrowChartValue> end() const noexcept {
    return TQVTypedChartValuesEnumerator<TQVArrowChartValue>(TCollection::end());
  }

  int32_t GetEndXDim() const noexcept { return FEndXDim; }
  int32_t GetEndYDim() const noexcept { return FEndYDim; }

 protected:
  double GetValueDimMaximum(const TQVChartValue* Value, int32_t Index) const override;
  double GetValueDimMinimum(const TQVChartValue* Value, int32_t Index) const override;
  void SetMetaData(TValueMetaData Data, const TQVChartValue* Value, int32_t Index) const override;

 private:
  int32_t FEndXDim = 2;
  int32_t FEndYDim = 3;
};

// Published: ArrowOptions ({arwEndHead, arwFilledHead} is the streaming default; a new series has
// arwCaption too), ArrowHeadSize (5 at first; 0 is the streaming default), Options (1975: the base's with
// coNoShadow and coZoomPen), Values.
class TQVArrowChart : public TQVChart {
  QV_CLASS(TQVArrowChart)
 public:
  // Every value, whatever the zoom (arrows are not ordered by X).
  TWindowRule GetWindowRule() const override;
  explicit TQVArrowChart(TComponent* AOwner);

  TQVArrowChartValues* GetValues() const;
  TArrowOptions GetArrowOptions() const noexcept { return FArrowOptions; }
  // arwCaption also switches coValueLabels.
  virtual void SetArrowOptions(TArrowOptions Value);
  float GetArrowHeadSize() const noexcept { return FArrowHeadSize; }
  void SetArrowHeadSize(float Value);
  // coValueLabels also switches arwCaption.
  void SetOptions(TChartOptions Value) override;
  // The head size drawn now: ArrowHeadSize, grown with the zoom while an axis is zoomed.
  float GetDrawnHeadSize() const;

  using TQVChart::SetCanvasResources;
  // The series resources; with a value the pen colour by the selection and value-colour rules, the brush
  // (the heads) in the same colour, and the selection pen.
  void SetCanvasResources(TCanvas& Canvas, const TQVChartValue* Value, bool FontFlag, bool PenFlag) override;
  // Captions label an axis' ticks only for values sorted along it (arrows are in no order at first).
  bool WantsCaptions(const TQVChartAxis* Axis) const override;
  // From another arrow series: ArrowOptions and ArrowHeadSize, then the series' own assignment.
  void Assign(const TPersistent* Source) override;

  static void Published(TPropertyList& List);

 protected:
  void InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) override;
  std::unique_ptr<TQVChartValues> CreateChartValues() override;
  // Six captioned arrows; nothing while loading.
  void CreatePreviewValues() override;
  bool HitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const override;
  // The pixel ends of value Index's arrow on Layer (through the grown rectangle of a scaled value).
  void ArrowEnds(const TSeriesLayer& Layer, int32_t Index, TPointD& Start, TPointD& End) const;

 private:
  TArrowOptions FArrowOptions{arwEndHead, arwFilledHead, arwCaption};
  float FArrowHeadSize = 5;
};

}  // namespace qv
