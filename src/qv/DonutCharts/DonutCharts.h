#pragma once
// Donut series: ring-shaped pies.
//
// TQVDonutChart is a pie with a hole: every slice lies between the series' InnerRadius (0.6 at first) and
// OuterRadius and is sized by its value's share exactly as in the pie.
//
// TQVDonutChartEx gives every value its own ring segment: StartAngle and SweepAngle in degrees (from the
// series' Offset, counter-clockwise from 3 o'clock) and InnerRadius and OuterRadius as fractions of the
// series' OuterRadius, so that values can form concentric rings, overlap or leave gaps. The angles are the
// values' own whatever their sum (a series of zeros still draws); a value with InnerRadius 0 is a full wedge.
// Add(SweepAngle, ...) lays the segments out ring by ring: each one follows the previous, and one that would
// run past the end of the current turn starts a new ring at 0 degrees, 0.2 further in.
//
//   values->Add(200, "A");   // 0..200 on the ring 0.8..1
//   values->Add(100, "B");   // 200..300 on the same ring
//   values->Add(100, "C");   // would end at 400 > 360: 0..100 on the ring 0.6..0.8
//
// Both keep the pie's drawing, labels, explode, scaling, shadow and pixel-exact hit tests.

#include <cstdint>
#include <memory>
#include <string>

#include "qv/Charts/PieCharts.h"

namespace qv {

class TPropertyList;

// ---- TQVDonutChart

// Published: InnerRadius (always written: 0.6 at first) besides the pie's properties.
class TQVDonutChart : public TQVPieChart {
  QV_CLASS(TQVDonutChart)
 public:
  explicit TQVDonutChart(TComponent* AOwner);

  static void Published(TPropertyList& List);
};

// ---- the per-value ring variant

// One ring segment; its four numbers are its dimensions 0..3. Published: StartAngle and SweepAngle (default
// 0), InnerRadius (written when not 0.8) and OuterRadius (written when not 1), besides the pie value's.
class TQVDonutChartExValue : public TQVPieChartValue {
  QV_CLASS(TQVDonutChartExValue)
 public:
  // Without a chart-values collection the value still has room for its four numbers; the radii start at
  // 0.8 and 1.
  explicit TQVDonutChartExValue(TCollection* Collection);

  double GetStartAngle() const noexcept { return GetValue(0); }
  // Unchecked.
  void SetStartAngle(double Value) { SetValue(0, Value); }
  double GetSweepAngle() const noexcept { return GetValue(1); }
  // 0..360.
  void SetSweepAngle(double Value);
  double GetInnerRadius() const noexcept { return GetValue(2); }
  // 0..OuterRadius.
  void SetInnerRadius(double Value);
  double GetOuterRadius() const noexcept { return GetValue(3); }
  // InnerRadius..1.
  void SetOuterRadius(double Value);
  // While the owning series is read from a form the radii are stored as given, so that they may come in
  // any order; Loaded then keeps both in 0..1 and, when they came the wrong way round, swaps them (the ring
  // spans the two numbers given).
  void Loaded() override;
  bool IsInnerRadiusStored() const noexcept { return GetInnerRadius() != 0.8; }
  bool IsOuterRadiusStored() const noexcept { return GetOuterRadius() != 1; }

  // StartAngle and StartAngle + SweepAngle.
  void GetDegrees(double& Start, double& End) const override;

  static void Published(TPropertyList& List);

 private:
  bool Loading() const noexcept;
};

// The ring segments of a TQVDonutChartEx: four dimensions; a segment's Value (what labels, legend lines and
// percentages show) is its SweepAngle. The collection owns the values it hands out.
class TQVDonutChartExValues : public TQVPieChartValues {
  QV_CLASS(TQVDonutChartExValues)
 public:
  explicit TQVDonutChartExValues(TPersistent* AOwner, TClass ValueClass = TQVDonutChartExValue::StaticClass());

  TQVDonutChartExValue* Add();
  // After the last segment on its ring, or from 0 degrees on a ring 0.2 further in (never below 0) when it
  // would run past the end of the current turn.
  TQVDonutChartExValue* Add(double SweepAngle, const std::string& Caption = {}, TAlphaColor Color = 0);
  // All four numbers as given (not clamped).
  TQVDonutChartExValue* Add(double StartAngle, double SweepAngle, double InnerRadius, double OuterRadius,
                            const std::string& Caption = {}, TAlphaColor Color = 0);
  TQVDonutChartExValue* Insert(int32_t Index);
  TQVDonutChartExValue* FindItemID(int32_t ID) const;
  TQVDonutChartExValue* GetItem(int32_t Index) const;
  void SetItem(int32_t Index, const TQVDonutChartExValue* Source) { TQVChartValues::SetItem(Index, Source); }
  TQVDonutChartExValue* operator[](int32_t Index) const { return GetItem(Index); }
  TQVTypedChartValuesEnumerator<TQVDonutChartExValue> begin() const noexcept {
    return TQVTypedChartValuesEnumerator<TQVDonutChartExValue>(TCollection::begin());
  }
  TQVTypedChartValuesEnumerator<TQVDonutChartExValue> end() const noexcept {
    return TQVTypedChartValuesEnumerator<TQVDonutChartExValue>(TCollection::end());
  }
};

// Published: Values (TQVDonutChartExValues) besides the donut's properties; InnerRadius is kept but unused.
class TQVDonutChartEx : public TQVDonutChart {
  QV_CLASS(TQVDonutChartEx)
 public:
  explicit TQVDonutChartEx(TComponent* AOwner);

  TQVDonutChartExValues* GetValues() const;

  // The value's own radii times the series' OuterRadius; a value of another class raises EInvalidCast.
  void GetRadius(const TQVChartValue* Value, double& InnerRadius, double& OuterRadius) const override;

 protected:
  // Always: the angles are the values' own.
  bool HasSlices() const override { return true; }
  // The series' InnerRadius is not used, so it bounds nothing: any OuterRadius scales the rings.
  float MinOuterRadius() const override { return 0; }
  std::unique_ptr<TQVChartValues> CreateChartValues() override;
  // Seven segments on several rings (Lorem, ipsum, dolor, sit, consectetur, amet, adipiscing).
  void CreatePreviewValues() override;
};

}  // namespace qv
