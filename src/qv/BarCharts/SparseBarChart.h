#pragma once
// The sparse bar series: bars at their own X positions instead of at their indexes, as wide as BarSizePct of
// the smallest gap between neighbouring X positions. Everything else (styles, grouping, origin, labels, hit
// test, custom drawing) is the bar series'. The high-low-average and candlestick series derive from it.

#include <cstdint>
#include <memory>
#include <string>

#include "qv/BarCharts/BarChart.h"

namespace qv {

class TPropertyList;

// ---- TQVSparseBarChartValue

// A bar at X (dimension 0) of height Value (the collection's default dimension, Y). Published: X (0),
// XAsDateTime and YAsDateTime (not stored); Value is not stored under that name, Y carries it.
class TQVSparseBarChartValue : public TQVBarChartValue {
  QV_CLASS(TQVSparseBarChartValue)
 public:
  // Without a value collection the value still has room for X and Y.
  explicit TQVSparseBarChartValue(TCollection* Collection);

  double GetX() const noexcept { return GetValue(0); }
  void SetX(double Value) { SetValue(0, Value); }
  double GetY() const noexcept { return GetValue(1); }
  void SetY(double Value) { SetValue(1, Value); }
  TDateTime GetXAsDateTime() const noexcept { return GetAsDateTime(0); }
  void SetXAsDateTime(TDateTime Value) { SetAsDateTime(0, Value); }
  TDateTime GetYAsDateTime() const noexcept { return GetAsDateTime(1); }
  void SetYAsDateTime(TDateTime Value) { SetAsDateTime(1, Value); }

  // The collection's default dimension, or dimension 1 without a collection.
  double GetDefValue() const override;
  void SetDefValue(double Value) override;

  static void Published(TPropertyList& List);
};

// ---- TQVSparseBarChartValues

// Sparse bar values, sorted by X. Besides the metadata of every collection they keep, per dimension, the
// smallest non-zero distance between neighbours (collection order): GetDiff. Axis range: X widened by a
// margin of BarSizePct of that gap on each side, Y widened to include the origin (0..100 for gsStacked100).
// Published: SortByDimension (0), DateTimeAxes (always written).
class TQVSparseBarChartValues : public TQVTypedValues<TQVSparseBarChartValue, TQVBarChartValues> {
  QV_CLASS(TQVSparseBarChartValues)
 public:
  explicit TQVSparseBarChartValues(TPersistent* AOwner, TClass ValueClass = TQVSparseBarChartValue::StaticClass());

  TQVSparseBarChartValue* Add();
  // X is the largest X so far + 1 (1 in an empty collection), Y is Value.
  TQVSparseBarChartValue* Add(double Value, const std::string& Caption = {}, TAlphaColor Color = 0);
  TQVSparseBarChartValue* Add(double X, double Y, const std::string& Caption = {}, TAlphaColor Color = 0);

  // The smallest non-zero gap between neighbours in Dimension: 0 for fewer than two values, +infinity when
  // all share one number, 0 for a dimension beyond the stored ones.
  double GetDiff(int32_t Dimension) const;

  TXYSet GetDateTimeAxes() const noexcept;
  void SetDateTimeAxes(TXYSet Value);

  // The base metadata, then the gaps.
  void CalculateMetaData() const override;
  double GetAxisMaximum(int32_t Dimension) const override;
  double GetAxisMinimum(int32_t Dimension) const override;

  static void Published(TPropertyList& List);

 protected:
  TQVSparseBarChartValue* AddSparse(std::initializer_list<double> Numbers, const std::string& Caption,
                                    TAlphaColor Color);
  // The largest X so far + 1, or 1 in an empty collection.
  double NextX() const;
  // Whether the value axis range includes the origin (the high-low-average ranges do not).
  virtual bool RangeIncludesOrigin() const { return true; }

 private:
  double AxisLimit(int32_t Dimension, bool Maximum) const;
  mutable TQVChartValueTypeArray FDiff;
};

// ---- TQVCustomSparseBarChart

class TQVCustomSparseBarChart : public TQVCustomBarChart {
  QV_CLASS(TQVCustomSparseBarChart)
 public:
  explicit TQVCustomSparseBarChart(TComponent* AOwner);

  // The values, owned by the series.
  TQVSparseBarChartValues* GetValues() const;

  // The position axis shows the values' captions like the bar series' category axis; searched by X.
  std::string GetAxisCaption(const TQVChartAxis* Axis, int32_t& Index, double Value) const override;

 protected:
  void DoUpdateAxisInfo(TQVChartAxis* Axis) override;
  std::unique_ptr<TQVChartValues> CreateChartValues() override;
  // Six captioned bars at X 0, 3, 5, 6, 8, 9.
  void CreatePreviewValues() override;

  double CategoryOf(const TQVChartValue* Value) const override;
  double HalfWidth() const override;
  // The pixels of the smallest gap (of one unit when every value shares one X).
  double SlotPixels(const TAxesMapping& Mapping) const override;
};

// Published: BarSizePct (70), BarStyle (bcsRectangle), UseOrigin (true), Orientation (boVertical), Values.
class TQVSparseBarChart : public TQVCustomSparseBarChart {
  QV_CLASS(TQVSparseBarChart)
 public:
  explicit TQVSparseBarChart(TComponent* AOwner) : TQVCustomSparseBarChart(AOwner) {}

  static void Published(TPropertyList& List);
};

}  // namespace qv
