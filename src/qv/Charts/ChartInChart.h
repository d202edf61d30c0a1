#pragma once
// The chart-in-chart series: a shape series whose values each frame a series of their own, the sub-chart,
// drawn inside the value's shape through a pair of axes that the series owns and lends to every sub-chart for
// the length of its draw.
//
// For each value with a sub-chart: the frame shape (ssFramedRectangle at first) is drawn, then the sub-chart
// inside the frame's content rectangle with SubChartHorizontalAxis and SubChartVerticalAxis, which take their
// range from that sub-chart's values unless OnUpdateAxis handled both. A shape smaller than LabelThreshold
// pixels both ways draws the sub-chart without value labels and the axes without labels and titles; one
// smaller than AxisThreshold both ways draws no axes. Everything lent or switched for a draw (the axes'
// options, visibility and change handlers, the sub-chart's options, opacity and change handler) is put back
// afterwards, also when drawing raises. The value's label sits outside the shape on the side TextBoxAlignment
// names (below at first), or inside for tdaMiddleCenter.
//
// Ownership: a sub-chart made by the value (SubChartType, or a series made without owner) belongs to the
// value; a sub-chart with a component owner is only referred to, and leaving it clears the value's reference.
//
// A value never frames the series it belongs to, directly or through other chart-in-chart series, and an
// ownerless series is taken over by one value only: SetSubChart refuses both with EInvalidArgument.
//
// Form files: SubChartType is written always; a sub-chart that is a component of the form is written as the
// reference SubChart, one the value owns as OwnedSubChart, its published properties and values inside the
// value (read into the sub-chart that SubChartType made).

#include <cstdint>
#include <functional>
#include <memory>

#include "qv/Charts/ShapeCharts.h"

namespace qv {

class TPropertyList;
class TQVChartAxis;
class TQVChartInChart;

// Called for each shared axis before a sub-chart draws; Handled true (for both axes) keeps the range set here.
using TQVChartAxisUpdateEvent = std::function<void(TObject* Sender, TQVChartAxis* Axis, bool& Handled)>;

// A shape holding a sub-chart. Published: TextBoxAlignment (tdaBottomCenter), SubChartType (always written),
// SubChart (a component of the form, by name), OwnedSubChart (a sub-chart of its own, written in place),
// besides the shape's properties.
class TQVChartInChartValue : public TQVShapeChartValue {
  QV_CLASS(TQVChartInChartValue)
 public:
  explicit TQVChartInChartValue(TCollection* Collection);
  ~TQVChartInChartValue() override;

  TQVCustomChart* GetSubChart() const noexcept { return FSubChart; }
  // Replaces the sub-chart: the former one is freed when the value owned it (it had no component owner),
  // else only its change handler is cleared. A series without owner becomes the value's.
  void SetSubChart(TQVCustomChart* Value);
  // The sub-chart as a form reference: only one with a component owner.
  TQVCustomChart* GetSubChartReference() const noexcept;
  bool IsSubChartReferenceStored() const noexcept { return GetSubChartReference() != nullptr; }
  // The sub-chart the value owns (none when it refers to a component of the form).
  TQVCustomChart* GetOwnedSubChart() const noexcept;
  bool IsOwnedSubChartStored() const noexcept { return GetOwnedSubChart() != nullptr; }
  // A value read from a form passes Loaded on to the sub-chart it owns.
  void Loaded() override;
  TQVChartType GetSubChartType() const noexcept { return FSubChartType; }
  // A new sub-chart of the class registered for Value, owned by the value; ctCustom removes it. A chart
  // type without a registered class raises EConvertError.
  void SetSubChartType(TQVChartType Value);
  T2DTextAlignment GetTextBoxAlignment() const noexcept { return FTextBoxAlignment; }
  void SetTextBoxAlignment(T2DTextAlignment Value);

  // TextBoxAlignment and an independent copy of the source's sub-chart (or none), then the shape's.
  void Assign(const TPersistent* Source) override;

  static void Published(TPropertyList& List);

 private:
  TQVChartInChart* Series() const noexcept;
  TQVCustomChart* FSubChart = nullptr;
  TQVChartType FSubChartType = ctCustom;
  T2DTextAlignment FTextBoxAlignment = tdaBottomCenter;
};

class TQVChartInChartValues : public TQVShapeChartValues {
  QV_CLASS(TQVChartInChartValues)
 public:
  explicit TQVChartInChartValues(TPersistent* AOwner, TClass ValueClass = TQVChartInChartValue::StaticClass());

  TQVChartInChartValue* Add();
  // A shape at Rect (X, Y, Width, Height) framing Chart (taken over when it has no owner) or a new series of
  // ChartClass, owned by the value.
  TQVChartInChartValue* Add(TQVCustomChart* Chart, const TRectF& Rect, TQVShapeStyle Style,
                            const std::string& Caption = {}, TAlphaColor Color = 0, int32_t ImageIndex = -1);
  TQVChartInChartValue* Add(TClass ChartClass, const TRectF& Rect, TQVShapeStyle Style, const std::string& Caption = {},
                            TAlphaColor Color = 0, int32_t ImageIndex = -1);
  TQVChartInChartValue* GetItem(int32_t Index) const;
  TQVChartInChartValue* operator[](int32_t Index) const { return GetItem(Index); }
  TQVTypedChartValuesEnumerator<TQVChartInChartValue> begin() const noexcept {
    return TQVTypedChartValuesEnumerator<TQVChartInChartValue>(TCollection::begin());
  }
  TQVTypedChartValuesEnumerator<TQVChartInChartValue> end() const noexcept {
    return TQVTypedChartValuesEnumerator<TQVChartInChartValue>(TCollection::end());
  }
};

// Published: AxisThreshold (150), LabelThreshold (100), SubChartHorizontalAxis, SubChartVerticalAxis, Values,
// DefaultShape; OnUpdateAxis and OnCustomDrawValue are events (never stored).
class TQVChartInChart : public TQVCustomShapeChart {
  QV_CLASS(TQVChartInChart)
 public:
  explicit TQVChartInChart(TComponent* AOwner);
  ~TQVChartInChart() override;

  TQVChartInChartValues* GetValues() const;
  // Pixel sizes, never negative.
  int32_t GetAxisThreshold() const noexcept { return FAxisThreshold; }
  void SetAxisThreshold(int32_t Value);
  int32_t GetLabelThreshold() const noexcept { return FLabelThreshold; }
  void SetLabelThreshold(int32_t Value);
  // Owned by the series; the setters copy Source's settings.
  TQVChartAxis* GetSubChartHorizontalAxis() const noexcept { return FSubChartHorizontalAxis.get(); }
  void SetSubChartHorizontalAxis(const TQVChartAxis* Source);
  TQVChartAxis* GetSubChartVerticalAxis() const noexcept { return FSubChartVerticalAxis.get(); }
  void SetSubChartVerticalAxis(const TQVChartAxis* Source);
  const TQVChartAxisUpdateEvent& GetOnUpdateAxis() const noexcept { return FOnUpdateAxis; }
  void SetOnUpdateAxis(TQVChartAxisUpdateEvent Value) { FOnUpdateAxis = std::move(Value); }

  // A new axis at Location (the caller owns it): titled at 90 degrees on the left, 270 on the right; at
  // design time named after its location and visible only on the left and at the bottom.
  std::unique_ptr<TQVChartAxis> CreateAxis(TQVChartAxisLocation Location);
  // Draws Value's sub-chart into R with the lent axes (see the top of this file).
  void DrawSubChart(TCanvas& Canvas, const TRectF& R, TQVChartInChartValue& Value);

  using TQVCustomShapeChart::DrawGlyph;
  // The sub-chart's own glyph, or the shape's.
  void DrawGlyph(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) override;
  using TQVCustomShapeChart::DrawLabel;
  // The label box moved beside the shape by TextBoxAlignment.
  void DrawLabel(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // From another chart-in-chart series: both axes' settings and both thresholds, then the shape series'.
  void Assign(const TPersistent* Source) override;

  static void Published(TPropertyList& List);

 protected:
  std::unique_ptr<TQVChartValues> CreateChartValues() override;
  // A default shape at the top centre, ssFramedRectangle.
  std::unique_ptr<TQVCustomChartPointInfo> CreatePointsInfo() override;
  // Two areas and three pies in frames.
  void CreatePreviewValues() override;
  // The frame, then the sub-chart inside it.
  bool DrawShape(TSeriesPass& Pass, const TSeriesLayer& Layer, int32_t Index) override;
  // OnUpdateAxis' answer for Axis.
  virtual bool UpdateAxis(TQVChartAxis* Axis);

 private:
  std::unique_ptr<TQVChartAxis> FSubChartVerticalAxis;
  std::unique_ptr<TQVChartAxis> FSubChartHorizontalAxis;
  TQVChartAxisUpdateEvent FOnUpdateAxis;
  int32_t FLabelThreshold = 100;
  int32_t FAxisThreshold = 150;
};

}  // namespace qv
