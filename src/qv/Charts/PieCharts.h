#pragma once
// The pie series TQVPieChart, its values and the slice geometry the pie and the donut series share.
//
// A pie draws one value per slice of the ellipse inscribed in its plot rectangle (a circle in a square
// rectangle). Each slice is sized by its value's share of the sum of the absolute values, one after the other
// counter-clockwise from the 3 o'clock direction turned by Offset degrees:
//
//   End(i) = End(i - 1) + Value(i) / AbsSum x 360,  Start(i) = End(i - 1),  End(-1) = 0
//
// so a negative value turns its slice backwards over the slice before it. A value that is no finite number
// (NaN, an infinity) takes no angle and leaves the others as if it were not there; a pie whose absolute sum
// is 0 draws nothing. Slices narrower than about a degree (both ends round to the same whole degree) and
// hidden or fully transparent values are not drawn, but still take their angle.
//
// Per value: Explode pulls the slice out along its middle by that many pixels, Scale grows or shrinks its
// ellipse about its centre, Opacity fades it (times the series' Opacity). The series' Origin shifts the centre
// by a fraction of the plot width and height; OuterRadius and InnerRadius are fractions of the half width and
// half height (an inner radius above 0 makes ring segments: the donut series publish it). Slices are filled
// with their values' colours (the series always keeps coValueColors), selected ones with the selection colour,
// and outlined with the series pen. Under the panel's chart shadow (unless coNoShadow) the pie and its shadow
// share the plot rectangle: the pie is drawn shrunk by the shadow's size and the shadow slices, in the
// shadow's colours, in the corner the shadow points to. Value labels (coValueLabels) sit on the middle angle
// halfway between the radii and are drawn after every slice, so no slice covers a label.
//
// Hit tests are in pixels: a value is hit where its slice is drawn (its outline, exploded and scaled as drawn),
// so a click in a donut's hole or between exploded slices hits nothing.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "qv/ChartBasics/ChartConsts.h"
#include "qv/Charts/ChartBase.h"
#include "qv/ui/Graphics.h"

namespace qv {

class TCanvas;
class TPathData;
class TPosition;
class TPropertyList;
class TQVPieChart;
class TSeriesLayer;
class TSeriesPass;
class THitShape;

// ---- slice geometry

// Where one slice goes, from the rectangle of its layer. Angles are degrees counter-clockwise from 3 o'clock;
// Start and End count from Offset; radii are fractions of Rect's half width and half height.
struct TPieSliceGeometry {
  TRectF Rect;  // the slice's ellipse box: shifted by the origin, moved by the explode, scaled
  double Start = 0, End = 0, Offset = 0;
  double Inner = 0, Outer = 1;
  double MidAngle = 0;  // Offset + the middle of Start..End
  TPointF Label;        // the label point: on the middle angle halfway between the radii, before the explode
};

// The geometry of a slice in R (the layer's rectangle):
//   1. R moves by (round(width x Origin.X), round(height x Origin.Y));
//   2. the label point is (cx + round(cos(mid) rx), cy - round(sin(mid) ry)) with rx, ry the half width and
//      half height times the middle radius (Inner + Outer) / 2;
//   3. Explode > 0 moves R by (trunc(cos(mid) Explode), trunc(-sin(mid) Explode)): outward along the middle;
//   4. a Scale other than 1 grows R about its centre by width x (Scale - 1) and height x (Scale - 1).
TPieSliceGeometry PieSliceGeometry(const TRectF& R, double Start, double End, double Offset, double Inner, double Outer,
                                   TPointF Origin, double Explode, double Scale);

// The outline of a slice as a path in pixels, exactly as the drawing services fill it: a wedge from the
// centre, or a ring segment when Inner > 0 (a full turn of a ring is two figures around the hole).
TPathData PieSlicePath(const TPieSliceGeometry& Slice);

// The running shares of Numbers: Ends[i] is the end angle of value i in degrees (its start is Ends[i - 1], 0
// for the first). Numbers that are not finite take no angle. False, with Ends all 0, when the finite absolute
// sum is 0 (nothing to draw).
bool PieShareAngles(std::span<const double> Numbers, std::vector<double>& Ends);

// ---- values

// One slice. Published: Explode (pixels, default 0) besides the value's own properties.
class TQVPieChartValue : public TQVChartValue {
  QV_CLASS(TQVPieChartValue)
 public:
  explicit TQVPieChartValue(TCollection* Collection) : TQVChartValue(Collection) {}

  float GetExplode() const noexcept { return FExplode; }
  // Negative (and NaN) values are stored as 0; an unchanged value reports nothing.
  void SetExplode(float Value);

  // The slice's start and end angle in degrees from the series' Offset: the running shares of the values of
  // its collection up to this one (both 0 outside a collection, or while the absolute sum is 0).
  virtual void GetDegrees(double& Start, double& End) const;
  double GetStartDegrees() const;
  double GetEndDegrees() const;

  using TQVChartValue::Selectable;
  // SelRect in pixels: hit where the slice is drawn in its series' plot rectangle (for a drag rectangle:
  // anywhere it meets the slice). Without an owning pie series the value's own test.
  bool Selectable(const TRectF& SelRect, TQVChartSelectionAction Action) const override;

  // Explode from another pie value, then the value's own assignment.
  void Assign(const TPersistent* Source) override;

  static void Published(TPropertyList& List);

 private:
  float FExplode = 0;
};

// The values of a pie: one dimension. Their sums count only finite numbers, so an infinity does not swallow
// the other slices (and percentage labels stay meaningful). The collection owns the values it hands out.
class TQVPieChartValues : public TQVChartValues {
  QV_CLASS(TQVPieChartValues)
 public:
  explicit TQVPieChartValues(TPersistent* AOwner, TClass ValueClass = TQVPieChartValue::StaticClass());

  TQVPieChartValue* Add();
  TQVPieChartValue* Add(double Value, const std::string& Caption = {}, TAlphaColor Color = 0);
  TQVPieChartValue* Insert(int32_t Index);
  TQVPieChartValue* FindItemID(int32_t ID) const;
  TQVPieChartValue* GetItem(int32_t Index) const;
  void SetItem(int32_t Index, const TQVPieChartValue* Source) { TQVChartValues::SetItem(Index, Source); }
  TQVPieChartValue* operator[](int32_t Index) const { return GetItem(Index); }
  TQVTypedChartValuesEnumerator<TQVPieChartValue> begin() const noexcept {
    return TQVTypedChartValuesEnumerator<TQVPieChartValue>(TCollection::begin());
  }
  TQVTypedChartValuesEnumerator<TQVPieChartValue> end() const noexcept {
    return TQVTypedChartValuesEnumerator<TQVPieChartValue>(TCollection::end());
  }

  // The owning pie series, or null when the owner is something else.
  TQVPieChart* GetOwnerPieChart() const noexcept;

  // Value Index's running-share angles (see TQVPieChartValue::GetDegrees), kept from one change to the next
  // so that hit-testing every slice costs one pass over the values.
  void ShareDegrees(int32_t Index, double& Start, double& End) const;

  void CalculateMetaData() const override;
  void Sort() override;
  void Assign(const TPersistent* Source) override;

 protected:
  // Sums leave out numbers that are not finite.
  void SetMetaData(TValueMetaData Data, const TQVChartValue* Value, int32_t Index) const override;
  void Update(TCollectionItem* Item) override;

 private:
  mutable std::vector<double> FEnds;  // running-share end angles, rebuilt with the metadata
};

// ---- TQVPieChart

// Published: Options (the series defaults; coValueColors is always kept), Origin (X, Y: fractions of the
// plot width and height, always written), OuterRadius (always written: 1 at first), Offset (degrees, default
// 0), Values.
class TQVPieChart : public TQVChart {
  QV_CLASS(TQVPieChart)
 public:
  // Every slice, whatever the zoom (a pie does not zoom).
  TWindowRule GetWindowRule() const override;
  explicit TQVPieChart(TComponent* AOwner);
  ~TQVPieChart() override;

  TQVPieChartValues* GetValues() const;

  // The start angle of the first slice: degrees counter-clockwise from 3 o'clock, kept in (-360, 360) as the
  // remainder with the sign of the value given (370 is stored as 10, -370 as -10).
  int32_t GetOffset() const noexcept { return FOffset; }
  void SetOffset(int32_t Value);
  // 0..1 of the half width and height; below InnerRadius stores InnerRadius (where the kind uses it).
  float GetOuterRadius() const noexcept { return FOuterRadius; }
  void SetOuterRadius(float Value);
  // 0..OuterRadius; 0 is a full pie.
  float GetInnerRadius() const noexcept { return FInnerRadius; }
  void SetInnerRadius(float Value);
  // The shift of the centre as fractions of the plot width and height. Owned; the setter copies X and Y.
  TPosition* GetOrigin() const noexcept { return FOrigin.get(); }
  void SetOrigin(const TPosition* Source);

  // Always adds coValueColors: slices are drawn in their values' colours.
  void SetOptions(TChartOptions Value) override;
  // From another pie: radii, offset and origin, then the series' own assignment.
  void Assign(const TPersistent* Source) override;

  // The radii of Value's slice: the series' InnerRadius and OuterRadius (the donut kinds refine this).
  virtual void GetRadius(const TQVChartValue* Value, double& InnerRadius, double& OuterRadius) const;
  // Value's slice outline in pixels for the series' plot rectangle ARect, placed as it is drawn (origin,
  // shadow room, explode, scale). Empty when the value takes no angle.
  virtual TPathData GetSlicePath(const TRectF& ARect, const TQVChartValue* Value) const;
  // The rectangle the pie fills within R: R itself (an ellipse in a plot that is not square), or in the clean
  // look the largest square centred in R, so that the pie stays round.
  TRectF PieRect(const TRectF& R) const;
  // The geometry of value Index on a layer rectangle R, or false when it has no finite angle.
  bool SliceGeometry(const TRectF& R, int32_t Index, TPieSliceGeometry& Slice) const;
  // Value Index's slice as drawn on Layer (the series' plot rectangle), as a polygon in pixels; no shape for
  // a value that is not drawn (hidden, transparent, narrower than a degree, without a finite angle).
  void SliceHitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const;
  // Puts InnerRadius back within OuterRadius once a form is read (they may come in any order).
  // The slice's caption (its number without one), its value and its share of the pie.
  std::string GetHintText(int32_t Index) const override;

  void Loaded() override;

  static void Published(TPropertyList& List);

 protected:
  // One series pass (shadow inside the plot rectangle): the shadow slices, the slices, then the labels.
  void InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) override;
  // The slices of the pass' values on Layer, as SliceOptions says: psDraw paints them (psValueColors in the
  // values' colours, psSelection selected ones in the selection colour; neither keeps the canvas fill),
  // psLabels draws the value labels (with coValueLabels).
  virtual void DrawSlices(TSeriesPass& Pass, const TSeriesLayer& Layer, TPieSliceOptions SliceOptions);
  // Value Index's slice from Start to End degrees on Layer; returns its label point.
  virtual TPointF DrawPieSlice(TSeriesPass& Pass, const TSeriesLayer& Layer, int32_t Index, double Start, double End,
                               TPieSliceOptions SliceOptions);
  // Whether the slices have angles at all: the pie's values must have a finite absolute sum above 0.
  virtual bool HasSlices() const;
  // The least OuterRadius may be: the series' InnerRadius, where the slices use it.
  virtual float MinOuterRadius() const { return FInnerRadius; }
  // The slice as drawn, as a polygon in pixels (none when the value is not drawn).
  bool HitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const override;
  std::unique_ptr<TQVChartValues> CreateChartValues() override;
  // Manufacturing 1000, Marketing 3000, Research 500, Development 4000, Purchases 1500; nothing while loading.
  void CreatePreviewValues() override;

 private:
  bool RadiiLoading() const noexcept;
  int32_t FOffset = 0;
  float FOuterRadius = 1;
  float FInnerRadius = 0;
  std::unique_ptr<TPosition> FOrigin;
};

}  // namespace qv
