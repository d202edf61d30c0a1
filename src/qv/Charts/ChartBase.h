#pragma once
// The published series base TQVChart and the value classes with two or three coordinates per data point.
//
// TQVChart only publishes what TQVCustomChart has; every concrete series derives from it. The value classes
// name the dimensions (0 = X, 1 = Y, 2 = Z), view them as date-times, and answer the hit tests of point-like
// series; storage, metadata, sorting and notifications are those of TQVChartValue / TQVChartValues.
//
//   class                  collection               dimensions  adds
//   TQV2DChartValue        TQV2DChartValues         2           X, Y; Value is Y
//   TQV3DChartValue        TQV3DChartValues         3           Z
//   TQV2DImageChartValue   TQV2DImageChartValues    2           ImageIndex (-1 = no image)
//   TQVPointChartValue     TQVPointChartValues      2           hit test and axis range cover the marker
//
// Every collection here gives its values typed: Add, Insert, FindItemID, GetItem / operator[], begin / end.
// The collection owns the values it hands out.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>

#include "qv/ChartBasics/ChartConsts.h"
#include "qv/ChartBasics/DrawingTypes.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/ChartPanel/ChartValues.h"
#include "qv/rtl/Object.h"

namespace qv {

class TPropertyList;
class TQVCustomPointChart;

// ---- TQVChart

// The published series base. Published: Caption, Brush, Pen, Font, FontFill, ParentFont, Color (always
// written), ColorScheme, PanelColorScheme, Group, GroupStyle, ValueLabelFormat ("#,##0.###", its initial
// value, so that an empty format is written too), ValueLabelStyle, HorizAxis, VertAxis, HorizontalAxis and
// VerticalAxis (only without a panel), Options, OffsetVertical, Panel, Values (not while they are preview
// values), Preview (true), SelectionColor (written unless taken from the panel), ParentSelectionColor,
// Cursor (hand point), and the control's Align, Visible, Enabled, Opacity, HitTest, ClipChildren,
// ClipParent, Locked, Position, Width, Height, Margins, Padding, RotationAngle, RotationCenter, Scale, Touch,
// ShowHint and PopupMenu.
class TQVChart : public TQVCustomChart {
  QV_CLASS(TQVChart)
 public:
  explicit TQVChart(TComponent* AOwner) : TQVCustomChart(AOwner) {}

  static void Published(TPropertyList& List);

 protected:
  // For CreatePreviewValues: runs Fill (which adds sample values) inside one update bracket of the values
  // and keeps them preview values, also when Fill raises; nothing while the series is being loaded.
  void FillPreviewValues(const std::function<void()>& Fill);
  // Text wrapped in ARect at one of the nine label alignments, filled with the series' font fill.
  void DrawAlignedLabel(TCanvas& Canvas, const std::string& Text, const TRectF& ARect, T2DTextAlignment Alignment,
                        float Opacity);
};

// The extent of values that cover a box or a span: dimension Index ranges from its own number to that number
// plus the number in dimension SizeDim (either way round), or over its number and the one in dimension
// EndDim.
double ExtentMinimum(const TQVChartValue* Value, int32_t Index, int32_t OtherDim, bool IsSize) noexcept;
double ExtentMaximum(const TQVChartValue* Value, int32_t Index, int32_t OtherDim, bool IsSize) noexcept;
// Stores a value's extent as the minimum and/or maximum of dimension Index, as Data asks.
void StoreExtent(TValueMetaData Data, int32_t Index, double Minimum, double Maximum, TQVChartValueTypeArray& Minima,
                 TQVChartValueTypeArray& Maxima) noexcept;

// ---- typed iteration

// Iterates a collection's values in index order as T; a value of another class raises EInvalidCast.
template <class T>
class TQVTypedChartValuesEnumerator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = T*;
  using difference_type = std::ptrdiff_t;
  using pointer = T**;
  using reference = T*;

  TQVTypedChartValuesEnumerator() = default;
  explicit TQVTypedChartValuesEnumerator(TCollection::TItems::const_iterator It) : FIt(It) {}
  T* operator*() const { return As<T>(static_cast<TObject*>(*FIt)); }
  TQVTypedChartValuesEnumerator& operator++() noexcept {
    ++FIt;
    return *this;
  }
  TQVTypedChartValuesEnumerator operator++(int) noexcept {
    TQVTypedChartValuesEnumerator old = *this;
    ++FIt;
    return old;
  }
  bool operator==(const TQVTypedChartValuesEnumerator& Other) const noexcept { return FIt == Other.FIt; }

 private:
  TCollection::TItems::const_iterator FIt;
};

// ---- two coordinates

// A value with X (dimension 0) and Y (dimension 1). Value is Y, inside a collection (its default dimension)
// or outside one. Published: X, Y (default 0); XAsDateTime, YAsDateTime (not stored); Value is not stored
// either, Y carries it.
class TQV2DChartValue : public TQVChartValue {
  QV_CLASS(TQV2DChartValue)
 public:
  // Without a TQVChartValues collection the value still has room for X and Y.
  explicit TQV2DChartValue(TCollection* Collection);

  double GetX() const noexcept { return GetValue(0); }
  void SetX(double Value) { SetValue(0, Value); }
  double GetY() const noexcept { return GetValue(1); }
  void SetY(double Value) { SetValue(1, Value); }
  TDateTime GetXAsDateTime() const noexcept { return GetAsDateTime(0); }
  void SetXAsDateTime(TDateTime Value) { SetAsDateTime(0, Value); }
  TDateTime GetYAsDateTime() const noexcept { return GetAsDateTime(1); }
  void SetYAsDateTime(TDateTime Value) { SetAsDateTime(1, Value); }

  double GetDefValue() const override;
  void SetDefValue(double Value) override;

  using TQVChartValue::Selectable;
  // The point (X, Y) lies in SelRect (axis units, edges included).
  bool Selectable(const TRectF& SelRect, TQVChartSelectionAction Action) const override;

  static void Published(TPropertyList& List);

 protected:
  // The dimension behind Value: the collection's default dimension, or Y without a collection.
  int32_t DefDimension() const noexcept;
};

// Two-dimensional values, sorted and searched by SortByDimension (0 = X at first). Value is Y, dimension 0
// holds time stamps. Published: Limit, Sorted, SortOrder, SortByDimension (0), DateTimeAxes (always
// written: the coordinates that hold date-times).
class TQV2DChartValues : public TQVChartValues {
  QV_CLASS(TQV2DChartValues)
 public:
  explicit TQV2DChartValues(TPersistent* AOwner, TClass ValueClass = TQV2DChartValue::StaticClass());

  TQV2DChartValue* Add();
  // X is the largest X so far (0 in an empty collection), Y is Value. Colour 0 keeps the colour the value
  // got when it was added.
  TQV2DChartValue* Add(double Value, const std::string& Caption = {}, TAlphaColor Color = 0);
  TQV2DChartValue* Add(double X, double Y, const std::string& Caption = {}, TAlphaColor Color = 0);
  // A value (Xs[i], Ys[i]) for each i, in one update bracket (see TQVChartValues::AddRows): the series hears
  // of them once. The two columns must be of equal length, else EInvalidArgument.
  void Add(std::span<const double> Xs, std::span<const double> Ys);
  TQV2DChartValue* Insert(int32_t Index);
  TQV2DChartValue* FindItemID(int32_t ID) const;
  TQV2DChartValue* GetItem(int32_t Index) const;
  void SetItem(int32_t Index, const TQV2DChartValue* Source) { TQVChartValues::SetItem(Index, Source); }
  TQV2DChartValue* operator[](int32_t Index) const { return GetItem(Index); }
  TQVTypedChartValuesEnumerator<TQV2DChartValue> begin() const noexcept {
    return TQVTypedChartValuesEnumerator<TQV2DChartValue>(TCollection::begin());
  }
  TQVTypedChartValuesEnumerator<TQV2DChartValue> end() const noexcept {
    return TQVTypedChartValuesEnumerator<TQV2DChartValue>(TCollection::end());
  }

  // The coordinates whose numbers are date-times (the collection's date-time dimensions 0 and 1).
  TXYSet GetDateTimeAxes() const noexcept;
  void SetDateTimeAxes(TXYSet Value);

  int32_t GetXDim() const noexcept { return FXDim; }
  int32_t GetYDim() const noexcept { return FYDim; }

  static void Published(TPropertyList& List);

 protected:
  TQV2DChartValue* Add2D(double X, double Y, const std::string& Caption, TAlphaColor Color);

  int32_t FYDim = 1;
  int32_t FXDim = 0;
};

// ---- three coordinates

// Adds Z (dimension 2, default 0).
class TQV3DChartValue : public TQV2DChartValue {
  QV_CLASS(TQV3DChartValue)
 public:
  // Without a TQVChartValues collection the value still has room for X, Y and Z.
  explicit TQV3DChartValue(TCollection* Collection);

  double GetZ() const noexcept { return GetValue(2); }
  void SetZ(double Value) { SetValue(2, Value); }

  static void Published(TPropertyList& List);
};

// Three-dimensional values. DateTimeAxes covers X, Y and Z.
class TQV3DChartValues : public TQV2DChartValues {
  QV_CLASS(TQV3DChartValues)
 public:
  explicit TQV3DChartValues(TPersistent* AOwner, TClass ValueClass = TQV3DChartValue::StaticClass());

  TQV3DChartValue* Add();
  // As the two-dimensional forms; Z stays 0.
  TQV3DChartValue* Add(double Value, const std::string& Caption = {}, TAlphaColor Color = 0);
  TQV3DChartValue* Add(double X, double Y, const std::string& Caption = {}, TAlphaColor Color = 0);
  TQV3DChartValue* Add(double X, double Y, double Z, const std::string& Caption = {}, TAlphaColor Color = 0);
  TQV3DChartValue* Insert(int32_t Index);
  TQV3DChartValue* FindItemID(int32_t ID) const;
  TQV3DChartValue* GetItem(int32_t Index) const;
  void SetItem(int32_t Index, const TQV3DChartValue* Source) { TQVChartValues::SetItem(Index, Source); }
  TQV3DChartValue* operator[](int32_t Index) const { return GetItem(Index); }
  TQVTypedChartValuesEnumerator<TQV3DChartValue> begin() const noexcept {
    return TQVTypedChartValuesEnumerator<TQV3DChartValue>(TCollection::begin());
  }
  TQVTypedChartValuesEnumerator<TQV3DChartValue> end() const noexcept {
    return TQVTypedChartValuesEnumerator<TQV3DChartValue>(TCollection::end());
  }

  TXYZSet GetDateTimeAxes() const noexcept;
  void SetDateTimeAxes(TXYZSet Value);

  int32_t GetZDim() const noexcept { return FZDim; }

  static void Published(TPropertyList& List);

 protected:
  int32_t FZDim = 2;
};

// ---- two coordinates and an image

// Adds ImageIndex: an index into an image list, -1 for no image. Published: ImageIndex (always written).
class TQV2DImageChartValue : public TQV2DChartValue {
  QV_CLASS(TQV2DImageChartValue)
 public:
  explicit TQV2DImageChartValue(TCollection* Collection) : TQV2DChartValue(Collection) {}

  int32_t GetImageIndex() const noexcept { return FImageIndex; }
  // Values below -1 are stored as -1; an unchanged index reports nothing.
  void SetImageIndex(int32_t Value);

  // ImageIndex from another image value, then the value's own assignment.
  void Assign(const TPersistent* Source) override;

  static void Published(TPropertyList& List);

 private:
  int32_t FImageIndex = -1;
};

class TQV2DImageChartValues : public TQV2DChartValues {
  QV_CLASS(TQV2DImageChartValues)
 public:
  explicit TQV2DImageChartValues(TPersistent* AOwner, TClass ValueClass = TQV2DImageChartValue::StaticClass())
      : TQV2DChartValues(AOwner, ValueClass) {}

  TQV2DImageChartValue* Add();
  // The two-dimensional forms, then ImageIndex, reported as one change.
  TQV2DImageChartValue* Add(double Value, const std::string& Caption = {}, TAlphaColor Color = 0,
                            int32_t ImageIndex = -1);
  TQV2DImageChartValue* Add(double X, double Y, const std::string& Caption = {}, TAlphaColor Color = 0,
                            int32_t ImageIndex = -1);
  TQV2DImageChartValue* Insert(int32_t Index);
  TQV2DImageChartValue* FindItemID(int32_t ID) const;
  TQV2DImageChartValue* GetItem(int32_t Index) const;
  void SetItem(int32_t Index, const TQV2DImageChartValue* Source) { TQVChartValues::SetItem(Index, Source); }
  TQV2DImageChartValue* operator[](int32_t Index) const { return GetItem(Index); }
  TQVTypedChartValuesEnumerator<TQV2DImageChartValue> begin() const noexcept {
    return TQVTypedChartValuesEnumerator<TQV2DImageChartValue>(TCollection::begin());
  }
  TQVTypedChartValuesEnumerator<TQV2DImageChartValue> end() const noexcept {
    return TQVTypedChartValuesEnumerator<TQV2DImageChartValue>(TCollection::end());
  }

 protected:
  TQV2DImageChartValue* AddImage(double X, double Y, const std::string& Caption, TAlphaColor Color, int32_t ImageIndex);
};

// ---- point values

// What point values ask of the series that owns them: the marker size (PointsInfo's Width and Height) and
// whether it is in pixels (FixedSizePoints) or in axis units. The point series implement it; point values
// owned by a series of another kind raise EInvalidCast where they need it.
class IQVPointChartOwner {
 public:
  virtual float GetPointWidth() const = 0;
  virtual float GetPointHeight() const = 0;
  virtual bool GetFixedSizePoints() const = 0;

 protected:
  ~IQVPointChartOwner() = default;
};

// A value drawn as a marker: hit wherever its marker is.
class TQVPointChartValue : public TQV2DImageChartValue {
  QV_CLASS(TQVPointChartValue)
 public:
  explicit TQVPointChartValue(TCollection* Collection) : TQV2DImageChartValue(Collection) {}

  using TQV2DChartValue::Selectable;
  // Without an owning series the point test. Otherwise the marker rectangle (X, Y) +- (w, h) meets SelRect:
  // with FixedSizePoints the marker's pixel size mapped through the series' axes (so it is hit the same at
  // every zoom), else half the marker size in axis units.
  bool Selectable(const TRectF& SelRect, TQVChartSelectionAction Action) const override;
};

// Point values. Their metadata range is widened by half a marker on every side (10 axis units without an
// owning series), so that axes scaled to the data leave room for whole markers. ImageIndex is always -1:
// the Add forms ignore the one given.
class TQVPointChartValues : public TQV2DImageChartValues {
  QV_CLASS(TQVPointChartValues)
 public:
  explicit TQVPointChartValues(TPersistent* AOwner, TClass ValueClass = TQVPointChartValue::StaticClass())
      : TQV2DImageChartValues(AOwner, ValueClass) {}

  TQVPointChartValue* Add();
  TQVPointChartValue* Add(double Value, const std::string& Caption = {}, TAlphaColor Color = 0,
                          int32_t ImageIndex = -1);
  TQVPointChartValue* Add(double X, double Y, const std::string& Caption = {}, TAlphaColor Color = 0,
                          int32_t ImageIndex = -1);
  TQVPointChartValue* Insert(int32_t Index);
  TQVPointChartValue* FindItemID(int32_t ID) const;
  TQVPointChartValue* GetItem(int32_t Index) const;
  void SetItem(int32_t Index, const TQVPointChartValue* Source) { TQVChartValues::SetItem(Index, Source); }
  TQVPointChartValue* operator[](int32_t Index) const { return GetItem(Index); }
  TQVTypedChartValuesEnumerator<TQVPointChartValue> begin() const noexcept {
    return TQVTypedChartValuesEnumerator<TQVPointChartValue>(TCollection::begin());
  }
  TQVTypedChartValuesEnumerator<TQVPointChartValue> end() const noexcept {
    return TQVTypedChartValuesEnumerator<TQVPointChartValue>(TCollection::end());
  }

  // The owning series as a point series: null without an owning series, EInvalidCast for a series of
  // another kind. Usable where the point series' class is declared (its header included).
  template <class TPointChart = TQVCustomPointChart>
  TPointChart* GetOwnerPointChart() const {
    return As<TPointChart>(static_cast<TObject*>(GetOwnerChart()));
  }
  // The owning series' marker geometry: null without an owning series, EInvalidCast for a series that is
  // not a point series.
  const IQVPointChartOwner* GetPointOwner() const;

  // The base metadata, then X widened by half the marker width and Y by half its height (sizes in axis
  // units; fixed-size points in pixels widen nothing), or both by 10 without an owning series.
  void CalculateMetaData() const override;
};

}  // namespace qv
