#pragma once
// The bar series and its base.
//
// A bar series draws one bar per value. Bars stand on a category axis (a value's index is its category; a
// sparse bar's category is its own X) and extend along the value axis from a base to the value. The base is
// the origin (the vertical axis grid's Origin with UseOrigin, else 0) plus the offset, or, for series of one
// Group with a GroupStyle, the top of the bars of the earlier series of the group:
//
//   gsNone        every series on its own, at the same slots (horizontal bars start at the offset alone)
//   gsStacked     on top of the earlier visible series of the group at the same index
//   gsStacked100  stacked and scaled so that the group fills the value axis (0..100)
//   gsClustered   the series of the group side by side within each slot, each from the origin
//
// TQVCustomBarChart is the base of the sparse bar, high-low-average, candlestick and equalizer series: they
// share its slot geometry, grouping, origin, index window, hit test and custom drawing event, and override
// the bar rectangle (GetBarRect) and the painting of one bar (DrawBar). The geometry itself is in
// BarGeometry.h.
//
// Construction: the series' own settings are made in the constructors (see TQVCustomChart).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "qv/BarCharts/BarGeometry.h"
#include "qv/Charts/ChartBase.h"
#include "qv/SeriesPass/AxisMapping.h"
#include "qv/SeriesPass/ShapeRuns.h"
#include "qv/ui/Collection.h"

namespace qv {

class TCanvas;
class THitShape;
class TPropertyList;
class TQVBarChartValue;
class TSeriesLayer;
class TSeriesPass;
struct TValueStyle;
class TQVCustomBarChart;

// Before a bar is painted: the handler may paint it itself and clear DefaultDraw. ARect is a copy.
using TQVBarChartValueDrawEvent = std::function<void(TObject* Sender, TCanvas& Canvas, TRectF ARect,
                                                     const TQVBarChartValue* Value, bool& DefaultDraw)>;

// The pixel rectangle (ordered) of a bar extent mapped through the category and the value axis of Mapping:
// whole pixels as the axes give them, or Exact ones.
TRectF MapBar(const TAxesMapping& Mapping, const TBarExtent& Extent, TBarOrientation Orientation, bool Exact);

// ---- TQVBarChartValue

// One bar: its number is Value (dimension 0). Published: Value, ImageIndex (-1; kept, never drawn),
// ParentStyle (true: the bar is painted in the series' BarStyle), Style (the value's own bar style).
class TQVBarChartValue : public TQVChartValue {
  QV_CLASS(TQVBarChartValue)
 public:
  explicit TQVBarChartValue(TCollection* Collection) : TQVChartValue(Collection) {}

  int32_t GetImageIndex() const noexcept { return FImageIndex; }
  // Values below -1 are stored as -1.
  void SetImageIndex(int32_t Value);
  bool GetParentStyle() const noexcept { return FParentStyle; }
  void SetParentStyle(bool Value);
  TBarChartStyle GetStyle() const noexcept { return FStyle; }
  // Also clears ParentStyle.
  void SetStyle(TBarChartStyle Value);

  // The series that owns the value's collection as a bar series, or null.
  TQVCustomBarChart* GetBarChart() const noexcept;

  // ImageIndex, ParentStyle and Style from another bar value, then the value's own assignment.
  void Assign(const TPersistent* Source) override;

  using TQVChartValue::Selectable;
  // Inside a bar series in a panel: the selection rectangle (axis units) mapped to pixels meets the bar's
  // pixel rectangle; a rectangle of no size (a click) must lie inside it. Otherwise the value's own test.
  bool Selectable(const TRectF& SelRect, TQVChartSelectionAction Action) const override;

  static void Published(TPropertyList& List);

 private:
  int32_t FImageIndex = -1;
  bool FParentStyle = true;
  TBarChartStyle FStyle = bcsRectangle;
};

// ---- typed access

// The typed access every collection of the family gives to its values of class TValue: Insert,
// FindItemID, GetItem / SetItem / operator[] and begin / end, forwarding to the base collection TBase
// (which owns the values).
template <class TValue, class TBase>
class TQVTypedValues : public TBase {
 public:
  using TBase::TBase;
  TValue* Insert(int32_t Index) { return As<TValue>(TQVChartValues::Insert(Index)); }
  TValue* FindItemID(int32_t ID) const { return As<TValue>(TQVChartValues::FindItemID(ID)); }
  TValue* GetItem(int32_t Index) const { return As<TValue>(TQVChartValues::GetItem(Index)); }
  void SetItem(int32_t Index, const TValue* Source) { TQVChartValues::SetItem(Index, Source); }
  TValue* operator[](int32_t Index) const { return GetItem(Index); }
  TQVTypedChartValuesEnumerator<TValue> begin() const noexcept {
    return TQVTypedChartValuesEnumerator<TValue>(TCollection::begin());
  }
  TQVTypedChartValuesEnumerator<TValue> end() const noexcept {
    return TQVTypedChartValuesEnumerator<TValue>(TCollection::end());
  }
};

// ---- TQVBarChartValues

// Bar values. Their axis range: the category axis spans -0.5 .. Count - 0.5, the value axis the values
// widened to include the origin (0..100 for gsStacked100).
class TQVBarChartValues : public TQVTypedValues<TQVBarChartValue, TQVChartValues> {
  QV_CLASS(TQVBarChartValues)
 public:
  explicit TQVBarChartValues(TPersistent* AOwner, TClass ValueClass = TQVBarChartValue::StaticClass())
      : TQVTypedValues<TQVBarChartValue, TQVChartValues>(AOwner, ValueClass) {}

  TQVBarChartValue* Add();
  // One bar; colour 0 keeps the colour the value got when it was added.
  TQVBarChartValue* Add(double Value, const std::string& Caption = {}, TAlphaColor Color = 0, int32_t ImageIndex = -1);

  // The owning series as a bar series, or null.
  TQVCustomBarChart* GetOwnerBarChart() const noexcept;

  double GetAxisMaximum(int32_t Dimension) const override;
  double GetAxisMinimum(int32_t Dimension) const override;

 protected:
  TQVBarChartValue* AddBar(double Value, const std::string& Caption, TAlphaColor Color, int32_t ImageIndex);

 private:
  double AxisLimit(int32_t Dimension, bool Maximum) const;
  // The largest (smallest) finite value of dimension 0 (-/+ infinity without any), for a range an infinite
  // value would make infinite.
  double FiniteExtreme(bool Maximum) const;
};

// ---- TQVCustomBarChart

class TQVCustomBarChart : public TQVChart {
  QV_CLASS(TQVCustomBarChart)
 public:
  explicit TQVCustomBarChart(TComponent* AOwner);

  // The values, owned by the series.
  TQVBarChartValues* GetValues() const;

  // The width of a bar in percent of its category slot, 1..100 (70).
  int32_t GetBarSizePct() const noexcept { return FBarSizePct; }
  void SetBarSizePct(int32_t Value);
  // The style of values with ParentStyle.
  TBarChartStyle GetBarStyle() const noexcept { return FBarStyle; }
  void SetBarStyle(TBarChartStyle Value);
  // boVertical (categories along the horizontal axis) or boHorizontal. Grouped bar series of the panel in the
  // same group turn with this one.
  TBarOrientation GetOrientation() const noexcept { return FOrientation; }
  void SetOrientation(TBarOrientation Value);
  // Bars start at the vertical axis grid's Origin instead of 0.
  bool GetUseOrigin() const noexcept { return FUseOrigin; }
  void SetUseOrigin(bool Value);
  // The slot width in pixels times BarSizePct / 100, rounded, of the last paint.
  float GetBarSize() const noexcept { return FBarSize; }

  const TQVBarChartValueDrawEvent& GetOnCustomDrawValue() const noexcept { return FOnCustomDrawValue; }
  void SetOnCustomDrawValue(TQVBarChartValueDrawEvent Value) { FOnCustomDrawValue = std::move(Value); }

  // The style Value is painted in: the series' BarStyle under ParentStyle, else the value's own.
  virtual TBarChartStyle GetBarStyle(const TQVBarChartValue* Value) const;
  // The origin bars start at: the first bar series of a group decides for the whole group.
  double GetAdjOrigin() const;
  double GetAdjOffsetVertical() const override;
  // The series under this one in its group (when grouped and in a panel), or null.
  TQVCustomChart* GetGroupPrevious() const;

  // The pixel rectangle (ordered) of Value's bar over Mapping (the series' axes as one draw or hit test
  // maps them): the bar of its category, HalfWidth category units to each side, from its base to its end
  // (see BarExtent), with Previous the series under this one in its group. Exact gives the unrounded
  // pixels hit tests use; drawing uses the whole pixels the axes give.
  virtual TRectF GetBarRect(const TAxesMapping& Mapping, const TQVBarChartValue* Value, const TQVCustomChart* Previous,
                            double HalfWidth, double Origin, double Offset, bool Exact = false) const;
  // The same over the series' axes on ChartRect.
  TRectF GetBarRect(const TRectF& ChartRect, const TQVBarChartValue* Value, const TQVCustomChart* Previous,
                    double HalfWidth, double Origin, double Offset) const;
  // The same with the series' own group predecessor, half width, origin and offset.
  TRectF GetBarRect(const TRectF& ChartRect, const TQVBarChartValue* Value) const;
  // The shape hit tests take for Value on Layer: its exact bar rectangle. False without axes.
  virtual bool HitBar(const TSeriesLayer& Layer, const TQVBarChartValue* Value, THitShape& Shape) const;

  using TQVChart::DrawGlyph;
  // The bar of Value painted into ARect with Value's resources; the canvas resources are put back.
  void DrawGlyph(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) override;
  // Captions label the category axis (the left or right axis for boHorizontal, the bottom or top one for
  // boVertical) once some value has a caption.
  bool WantsCaptions(const TQVChartAxis* Axis) const override;
  // On the value axis the axis' own text; on the category axis the caption of the nearest value at or below
  // Value, searched downwards from Index.
  std::string GetAxisCaption(const TQVChartAxis* Axis, int32_t& Index, double Value) const override;
  // Only the category axis decides the index window.
  void UpdateAxisInfo(TQVChartAxis* Axis) override;
  // UseOrigin, BarSizePct, BarStyle and Orientation from another bar series, then the series' own
  // assignment.
  void Assign(const TPersistent* Source) override;
  // The dimension that stacking adds up: the ordinal of Orientation.
  int32_t GetGroupDimension() const override { return static_cast<int32_t>(FOrientation); }

  // The bar under the point (its shape); a bar's point is not where it is drawn.
  int32_t NearestValue(TPointF P, float MaxDistance, double& Distance) const override;
  // Bars of one number: the category (the value's caption, else its place from 1) and the number as the
  // value axis writes it; bars with X and Y as every series.
  std::string GetHintText(int32_t Index) const override;
  // Published by every bar-family series: BarSizePct and Orientation.
  static void PublishBarProperties(TPropertyList& List);
  // UseOrigin and BarStyle, published where they take effect.
  static void PublishOriginAndStyle(TPropertyList& List);

 protected:
  // Paints one bar into Rect: OnCustomDrawValue first (it may take over), then the bar style.
  virtual void DrawBar(TCanvas& Canvas, const TRectF& Rect, const TQVBarChartValue* Value);
  // Paints Rect in Style with opacity A (the shapes, the gradient, the arrow; nothing above bcsArrow).
  void PaintBarStyle(TCanvas& Canvas, const TRectF& Rect, TBarChartStyle Style, float A) const;
  // Whether OnCustomDrawValue let the bar be painted. A handler that took values away (Value may be gone)
  // leaves the bar unpainted and ValuesTakenAway true until the next call.
  bool CustomDraw(TCanvas& Canvas, const TRectF& Rect, const TQVBarChartValue* Value);
  bool ValuesTakenAway() const noexcept { return FValuesTakenAway; }

  void InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) override;
  void DoUpdateAxisInfo(TQVChartAxis* Axis) override;
  std::unique_ptr<TQVChartValues> CreateChartValues() override;
  // Manufacturing 1000, Marketing 3000, Research 500, Development 4000, Purchases 1500.
  void CreatePreviewValues() override;

  // ---- one bar, for the series pass
  // The category (axis units) of Value: its index.
  virtual double CategoryOf(const TQVChartValue* Value) const;
  // The half width of a bar in category units.
  virtual double HalfWidth() const;
  // The slot width in pixels along the category axis of Mapping.
  virtual double SlotPixels(const TAxesMapping& Mapping) const;
  // The rectangle a value is painted into: GetBarRect in the base.
  virtual TRectF PaintRect(const TAxesMapping& Mapping, const TQVBarChartValue* Value, const TQVCustomChart* Previous,
                           double HalfWidth, double Origin, double Offset) const;
  // The whole of one value in Rect (from PaintRect) on Layer (the shadow layer or the series'): DrawBar in
  // the base. The canvas holds the value's resources (the shadow's in the shadow layer).
  virtual void PaintValue(TCanvas& Canvas, TRectF& Rect, const TQVBarChartValue* Value, const TSeriesLayer& Layer);
  // Whether value Index can be drawn with others of its look (a plain rectangle, nothing to ask of each
  // bar), and that look: the series' brush and pen in Style's colours (the pass' rule), or the shadow's
  // in the shadow layer (Shadow: the canvas resources the layer started with).
  virtual bool RunStyle(const TQVBarChartValue* Value, const TValueStyle& Style, const TSeriesLayer& Layer,
                        const TRectRunStyle& Shadow, TRectRunStyle& Look) const;
  // Adds the run shapes of Value painted into Rect (the bar rectangle in the base).
  virtual void AddRun(TRectRunPainter& Runs, const TRectF& Rect, const TQVBarChartValue* Value,
                      const TRectRunStyle& Look) const;
  // Where Value's label is centred, above (boVertical) or right of (boHorizontal) its bar rectangle R.
  virtual TPointF LabelPoint(TCanvas& Canvas, const TRectF& R, const std::string& Text, double Slot) const;
  // The bar's pixel rectangle, exact, on the hit-test layer.
  bool HitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const override;

  // The category and the value axis.
  TQVChartAxis* CategoryAxis() const;
  TQVChartAxis* ValueAxis() const;
  // The group context of Value's bar: the cumulative value of the series under it at its index and the
  // group total over Dimension, the value axis' range, and its place among the group's clustered bars.
  TBarGroupContext GroupContext(const TQVBarChartValue* Value, const TQVCustomChart* Previous, int32_t Dimension) const;

  void SetBarSize(float Value) noexcept { FBarSize = Value; }

  // FillPreviewValues, then DateTime marks the positions as date-times (still preview values).
  void FillPreview(const std::function<void()>& Fill, bool DateTime = false);

 private:
  // What one draw shares between its layers.
  struct TDrawContext;
  void DrawLayer(TSeriesPass& Pass, const TSeriesLayer& Layer, const TDrawContext& Context);
  int32_t FBarSizePct = 70;
  TBarChartStyle FBarStyle = bcsRectangle;
  TBarOrientation FOrientation = boVertical;
  float FBarSize = 0;
  bool FValuesTakenAway = false;
  TQVBarChartValueDrawEvent FOnCustomDrawValue;
  bool FUseOrigin = true;
};

// ---- TQVBarChart

// Published: BarSizePct (70), BarStyle (bcsRectangle), UseOrigin (true), Orientation (boVertical), Values.
class TQVBarChart : public TQVCustomBarChart {
  QV_CLASS(TQVBarChart)
 public:
  explicit TQVBarChart(TComponent* AOwner) : TQVCustomBarChart(AOwner) {}

  static void Published(TPropertyList& List);
};

}  // namespace qv
