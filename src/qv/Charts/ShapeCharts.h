#pragma once
// The shape series: every value is a shape of the drawing services (TQVShapeStyle) fitted into a rectangle
// placed and sized in axis units, X..X + Width and Y..Y + Height, drawn upright whatever the signs of the
// sizes, each with its own brush, pen, font, style and label alignment. New values take their look and size
// from the series' DefaultShape. TQVCustomShapeChart is the base of TQVShapeChart and of the chart-in-chart,
// bubble and graph series.
//
// Drawing: the shape in its value's brush and pen (the fill in the value's colour under coValueColors, in the
// selection colour when selected under coSelectionBrush, the outline 1 pixel thicker under coSelectionPen),
// at the series' opacity times the value's, scaled about its centre by the value's Scale; the label wrapped
// inside the shape at the value's Alignment in the value's font (coValueLabels, on at first). Under the
// panel's chart shadow (unless coNoShadow) each shape is first drawn in the shadow's colours, offset.
// OnCustomDrawValue sees the plot rectangle and may leave a shape and its label out.
//
// Hit tests: a value is hit where its drawn rectangle meets the selection.

#include <cstdint>
#include <memory>

#include "qv/ChartBasics/DrawingTypes.h"
#include "qv/Charts/PointCharts.h"

namespace qv {

class TBrush;
class TFont;
class TStrokeBrush;
class TPropertyList;
class TQVCustomShapeChart;

// ---- values

// A shape: X, Y (the corner with the smaller coordinates), Width (dimension 2) and Height (dimension 3) in
// axis units; Style, Alignment (tdaMiddleCenter), and an owned Brush (white), Pen (black) and Font.
// Published: Alignment, Brush, Pen, Font, Style (ssRectangle), Width, Height, besides X, Y and ImageIndex.
// Radius is the diagonal of width and height; not stored (width and height say it).
class TQVShapeChartValue : public TQVPointChartValue {
  QV_CLASS(TQVShapeChartValue)
 public:
  // In the values of a point-family series the shape starts with the series' marker brush, pen, style and
  // size; in those of a TQVShapeChart also with its default shape's font and alignment.
  explicit TQVShapeChartValue(TCollection* Collection);
  ~TQVShapeChartValue() override;

  double GetWidth() const noexcept { return GetValue(2); }
  void SetWidth(double Value) { SetValue(2, Value); }
  double GetHeight() const noexcept { return GetValue(3); }
  void SetHeight(double Value) { SetValue(3, Value); }
  // sqrt(Width^2 + Height^2). Setting it scales width and height alike (a 0 x 0 shape stays so).
  double GetRadius() const noexcept;
  void SetRadius(double Value);
  TQVShapeStyle GetStyle() const noexcept { return FStyle; }
  void SetStyle(TQVShapeStyle Value);
  T2DTextAlignment GetAlignment() const noexcept { return FAlignment; }
  void SetAlignment(T2DTextAlignment Value);
  // Owned by the value; the setters copy Source's contents.
  TBrush* GetBrush() const noexcept { return FBrush.get(); }
  void SetBrush(const TBrush* Source);
  TStrokeBrush* GetPen() const noexcept { return FPen.get(); }
  void SetPen(const TStrokeBrush* Source);
  TFont* GetFont() const noexcept { return FFont.get(); }
  void SetFont(const TFont* Source);
  // The value's colour, also its brush's.
  void SetColor(TAlphaColor Value) override;
  // The shape's rectangle in axis units: (X, Y, X + Width, Y + Height).
  TRectF GetShapeRect() const noexcept;

  // Alignment, style, brush, pen and font from another shape value, then the value's own assignment.
  void Assign(const TPersistent* Source) override;
  using TQVPointChartValue::Selectable;
  // The shape's rectangle meets SelRect (axis units).
  bool Selectable(const TRectF& SelRect, TQVChartSelectionAction Action) const override;

  static void Published(TPropertyList& List);

 private:
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TStrokeBrush> FPen;
  std::unique_ptr<TFont> FFont;
  TQVShapeStyle FStyle = ssRectangle;
  T2DTextAlignment FAlignment = tdaMiddleCenter;
};

// Shape values: four dimensions; the range of X covers X..X + Width and that of Y covers Y..Y + Height, without
// the marker margin of point values.
class TQVShapeChartValues : public TQVPointChartValues {
  QV_CLASS(TQVShapeChartValues)
 public:
  explicit TQVShapeChartValues(TPersistent* AOwner, TClass ValueClass = TQVShapeChartValue::StaticClass());

  TQVShapeChartValue* Add();
  TQVShapeChartValue* Add(double Value, const std::string& Caption = {}, TAlphaColor Color = 0,
                          int32_t ImageIndex = -1);
  TQVShapeChartValue* Add(double X, double Y, const std::string& Caption = {}, TAlphaColor Color = 0,
                          int32_t ImageIndex = -1);
  // Rect holds X, Y, Width and Height in its Left, Top, Right and Bottom.
  TQVShapeChartValue* Add(const TRectF& Rect, TQVShapeStyle Style, const std::string& Caption = {},
                          TAlphaColor Color = 0, int32_t ImageIndex = -1);
  TQVShapeChartValue* GetItem(int32_t Index) const;
  TQVShapeChartValue* operator[](int32_t Index) const { return GetItem(Index); }
  TQVTypedChartValuesEnumerator<TQVShapeChartValue> begin() const noexcept {
    return TQVTypedChartValuesEnumerator<TQVShapeChartValue>(TCollection::begin());
  }
  TQVTypedChartValuesEnumerator<TQVShapeChartValue> end() const noexcept {
    return TQVTypedChartValuesEnumerator<TQVShapeChartValue>(TCollection::end());
  }

  int32_t GetWidthDim() const noexcept { return FWidthDim; }
  int32_t GetHeightDim() const noexcept { return FHeightDim; }

  // The plain metadata of the numbers, with the shapes' extents for X and Y.
  void CalculateMetaData() const override;

 protected:
  double GetValueDimMaximum(const TQVChartValue* Value, int32_t Index) const override;
  double GetValueDimMinimum(const TQVChartValue* Value, int32_t Index) const override;
  void SetMetaData(TValueMetaData Data, const TQVChartValue* Value, int32_t Index) const override;

 private:
  int32_t FWidthDim = 2;
  int32_t FHeightDim = 3;
};

// ---- the default shape

// The look and size new shapes take: the marker settings with Width and Height 25, a Font and an Alignment
// (tdaMiddleCenter).
class TQVCustomDefaultShape : public TQVCustomChartPointInfo {
  QV_CLASS(TQVCustomDefaultShape)
 public:
  explicit TQVCustomDefaultShape(TQVCustomPointChart* AOwner = nullptr);
  ~TQVCustomDefaultShape() override;

  T2DTextAlignment GetAlignment() const noexcept { return FAlignment; }
  void SetAlignment(T2DTextAlignment Value);
  // Owned; the setter copies Source's contents.
  TFont* GetFont() const noexcept { return FFont.get(); }
  void SetFont(const TFont* Source);

  // From another default shape: alignment and font, then the marker settings. From a shape value: its size
  // (rounded to whole numbers), style, brush, pen, alignment and font.
  void Assign(const TPersistent* Source) override;

 protected:
  // To a shape value: size, style, brush, pen, alignment and font.
  void AssignTo(TPersistent* Dest) const override;

 private:
  std::unique_ptr<TFont> FFont;
  T2DTextAlignment FAlignment = tdaMiddleCenter;
};

// Published: Brush, Pen, DefaultStyle, Style, Height, Width, Alignment (tdaMiddleCenter), Font.
class TQVDefaultShape : public TQVCustomDefaultShape {
  QV_CLASS(TQVDefaultShape)
 public:
  explicit TQVDefaultShape(TQVCustomPointChart* AOwner = nullptr) : TQVCustomDefaultShape(AOwner) {}
  static void Published(TPropertyList& List);
};

// ---- the series

// Options: coReserved2 and coValueLabels on, coZoomFont off.
class TQVCustomShapeChart : public TQVCustomPointChart {
  QV_CLASS(TQVCustomShapeChart)
 public:
  explicit TQVCustomShapeChart(TComponent* AOwner);

  TQVShapeChartValues* GetValues() const;
  // The default shape, owned by the series (its PointsInfo); the setter copies Source's settings.
  TQVCustomDefaultShape* GetDefaultShape() const;
  void SetDefaultShape(const TQVCustomDefaultShape* Source);

  // The pixel rectangle of Value's shape over ChartRect, upright (not rounded: the axes' whole pixels).
  TRectF GetShapeRect(const TRectF& ChartRect, const TQVChartValue* Value) const;

  // Without a value the series' brush, pen and font; with one the value's own and the series colour.
  TValueLook GetValueLook(const TQVChartValue* Value) const override;
  using TQVCustomPointChart::DrawGlyph;
  // The value's shape in ARect.
  void DrawGlyph(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) override;
  using TQVCustomPointChart::DrawLabel;
  // The value's label wrapped in ARect at the value's alignment, in the canvas font and the font fill.
  void DrawLabel(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) override;

 protected:
  // Every visible value's shape, then the labels.
  void InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) override;
  std::unique_ptr<TQVChartValues> CreateChartValues() override;
  std::unique_ptr<TQVCustomChartPointInfo> CreatePointsInfo() override;
  // Five shapes of different styles (Research, Purchases, Manufacturing, Marketing, Development).
  void CreatePreviewValues() override;
  // The drawn rectangle.
  bool HitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const override;
  // A value added takes the default shape's look and size.
  virtual void ValueNotify(TQVChartValue* Value, TCollectionNotification Action);
  // Value's pixel rectangle on Layer, upright, before its Scale.
  TRectD ShapeRect(const TSeriesLayer& Layer, const TQVChartValue* Value) const;
  // One value's shape on Layer (the shadow's, or the value's own look); false when a handler left it out.
  virtual bool DrawShape(TSeriesPass& Pass, const TSeriesLayer& Layer, int32_t Index);
};

// Published: OnCustomDrawValue (not stored), DefaultShape, Values, Options (1815 + value labels).
class TQVShapeChart : public TQVCustomShapeChart {
  QV_CLASS(TQVShapeChart)
 public:
  explicit TQVShapeChart(TComponent* AOwner) : TQVCustomShapeChart(AOwner) {}
  static void Published(TPropertyList& List);
};

}  // namespace qv
