#pragma once
// The bubble series: every value is a shape (an ellipse at first) centred on (X, Y) whose size shows a third
// number, Size.
//
// Sizing. Sizes are mapped into a band between MinBubbleSize and MaxBubbleSize, fractions of the shorter of
// the two axis ranges A (so bubbles grow when the axes are zoomed). With [Smin, Smax] the range of the drawn
// sizes and f = |S - Smin| / (Smax - Smin), or its square root when sizing by area (szArea), the bubble's
// radius in axis units is (A x MinBubbleSize + A x (MaxBubbleSize - MinBubbleSize) x f) / 4; when all drawn
// sizes are equal (one bubble, say) f is 1: every bubble is the largest. The bubble is the square
// X - r .. X + r, Y - r .. Y + r in axis units, mapped to pixels (an ellipse on screen when the two axes
// scale differently).
//
// Negative sizes are hidden and count as 0 in the size range, unless NegativeSizeVisible: then they are
// drawn with their absolute size, filled with NegativeSizeColor unless selected; at its default (white) they keep
// the series' colours.
//
// Drawing. The largest bubbles are drawn first so that small ones stay visible on top (the values are kept
// sorted by descending size, and the draw order follows the drawn size also for negative sizes shown). Each
// bubble takes the value's colour (coValueColors), the selection colour when selected, else the series
// colour; the series' opacity times the value's; is scaled about its centre by the value's Scale. Labels are
// written after all bubbles, in the bubble at Alignment, the box widened to hold the text. Under the panel's
// chart shadow (unless coNoShadow) every bubble is first drawn in the shadow's colours, offset.
//
// Hit tests: a value is hit where its square (as drawn) meets the selection.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "qv/ChartBasics/DrawingTypes.h"
#include "qv/Charts/ChartBase.h"

namespace qv {

class TCanvas;
class TPropertyList;
class TQVBubbleChart;

// Called for each bubble before it is drawn, with the value's resources on the canvas and the bubble's pixel
// rectangle; DefaultDraw false leaves out the bubble and its label (not its shadow).
using TQVBubbleChartValueDrawEvent =
    std::function<void(TObject* Sender, TCanvas& Canvas, const TRectF& ARect, TQVChartValue* Value, bool& DefaultDraw)>;

// The radius of a circle of that area.
double Radius(double Area) noexcept;

// ---- sizing, shared by drawing, hit tests and the value's own test

// The bubble band of one draw: the size range of the drawn values and the bubble sizes in axis units.
struct TBubbleSizing {
  double SizeMin = 0, SizeMax = 0;  // the range of the drawn sizes (see TQVBubbleChartValues)
  double AxisRange = 0;             // A: the shorter of the two axis ranges
  double MinBubbleSize = 0.05, MaxBubbleSize = 0.25;
  TSizeOption SizeOption = szArea;

  // f for a size: |S - Smin| / (Smax - Smin), its square root by area; 1 when all sizes are equal; NaN for
  // a size that is no finite number.
  double Factor(double Size) const noexcept;
  // The radius in axis units for a size (see the top of this file).
  double Radius(double Size) const noexcept;
};

// ---- values

// X (dimension 0), Y (1) and Size (2). Value is Size. Published: Size (default 0), besides X, Y, ImageIndex.
class TQVBubbleChartValue : public TQV2DImageChartValue {
  QV_CLASS(TQVBubbleChartValue)
 public:
  // Without a TQVChartValues collection the value still has room for X, Y and Size.
  explicit TQVBubbleChartValue(TCollection* Collection);

  double GetSize() const noexcept { return GetValue(2); }
  void SetSize(double Value) { SetValue(2, Value); }
  double GetDefValue() const override { return GetSize(); }
  void SetDefValue(double Value) override { SetSize(Value); }
  // The radius of the size itself: of a circle of area Size in a collection sizing by area, else Size / 2.
  double GetRadius() const noexcept;

  using TQV2DChartValue::Selectable;
  // The bubble's square (X +- r, Y +- r) meets SelRect (axis units): r as drawn when the collection has an
  // owning bubble series; without one Size / 2, or a quarter of the size's diameter by area.
  bool Selectable(const TRectF& SelRect, TQVChartSelectionAction Action) const override;

  static void Published(TPropertyList& List);
};

// Bubble values: three dimensions, Value is Size. A size counts in the size range (minimum, maximum, sum) as
// |Size| when it is not negative or the owning series shows negative sizes, else as 0; the absolute sum
// always takes |Size|. The X and Y ranges are widened on every side by half the largest bubble
// (min(X range, Y range) x MaxBubbleSize / 2; 0.25 without an owning bubble series), so that bubbles at the
// edge fit. Published: SizeOption (szArea).
class TQVBubbleChartValues : public TQV2DImageChartValues {
  QV_CLASS(TQVBubbleChartValues)
 public:
  explicit TQVBubbleChartValues(TPersistent* AOwner, TClass ValueClass = TQVBubbleChartValue::StaticClass());

  TQVBubbleChartValue* Add();
  // Size stays 0.
  TQVBubbleChartValue* Add(double X, double Y, const std::string& Caption = {}, TAlphaColor Color = 0,
                           int32_t ImageIndex = -1);
  TQVBubbleChartValue* Add(double X, double Y, double Size, const std::string& Caption = {}, TAlphaColor Color = 0,
                           int32_t ImageIndex = -1);
  TQVBubbleChartValue* Insert(int32_t Index);
  TQVBubbleChartValue* FindItemID(int32_t ID) const;
  TQVBubbleChartValue* GetItem(int32_t Index) const;
  TQVBubbleChartValue* operator[](int32_t Index) const { return GetItem(Index); }
  TQVTypedChartValuesEnumerator<TQVBubbleChartValue> begin() const noexcept {
    return TQVTypedChartValuesEnumerator<TQVBubbleChartValue>(TCollection::begin());
  }
  TQVTypedChartValuesEnumerator<TQVBubbleChartValue> end() const noexcept {
    return TQVTypedChartValuesEnumerator<TQVBubbleChartValue>(TCollection::end());
  }

  TSizeOption GetSizeOption() const noexcept { return FSizeOption; }
  void SetSizeOption(TSizeOption Value);
  int32_t GetSizeDim() const noexcept { return FSizeDim; }
  // The owning series as a bubble series, or null.
  TQVBubbleChart* GetOwnerBubbleChart() const noexcept;
  // The number Value contributes to the size range (see the class comment).
  double SizeContribution(const TQVChartValue* Value) const;

  // SizeOption from other bubble values, then the collection's assignment.
  void Assign(const TPersistent* Source) override;
  void CalculateMetaData() const override;

  static void Published(TPropertyList& List);

 protected:
  double GetValueDimMaximum(const TQVChartValue* Value, int32_t Index) const override;
  double GetValueDimMinimum(const TQVChartValue* Value, int32_t Index) const override;
  void SetMetaData(TValueMetaData Data, const TQVChartValue* Value, int32_t Index) const override;

 private:
  int32_t FSizeDim = 2;
  TSizeOption FSizeOption = szArea;
};

// ---- the series

// Published: Alignment (tdaMiddleCenter), SizeOption (not stored: the values carry it), NegativeSizeColor
// ($FFFFFFFF), NegativeSizeVisible (false), MinBubbleSize and MaxBubbleSize (always written), Style
// (ssEllipse), Values; OnCustomDrawValue is an event (never stored).
class TQVBubbleChart : public TQVChart {
  QV_CLASS(TQVBubbleChart)
 public:
  // Every value, whatever the zoom: the values are ordered by size, not by X.
  TWindowRule GetWindowRule() const override;
  explicit TQVBubbleChart(TComponent* AOwner);

  // The values, owned by the series.
  TQVBubbleChartValues* GetValues() const;

  T2DTextAlignment GetAlignment() const noexcept { return FAlignment; }
  void SetAlignment(T2DTextAlignment Value);
  TQVShapeStyle GetStyle() const noexcept { return FStyle; }
  void SetStyle(TQVShapeStyle Value);
  TAlphaColor GetNegativeSizeColor() const noexcept { return FNegativeSizeColor; }
  void SetNegativeSizeColor(TAlphaColor Value);
  bool GetNegativeSizeVisible() const noexcept { return FNegativeSizeVisible; }
  void SetNegativeSizeVisible(bool Value);
  // 0.01 .. MaxBubbleSize (a smaller value stores 0.01, a larger one MaxBubbleSize).
  float GetMinBubbleSize() const noexcept { return FMinBubbleSize; }
  void SetMinBubbleSize(float Value);
  // MinBubbleSize .. 10.
  float GetMaxBubbleSize() const noexcept { return FMaxBubbleSize; }
  void SetMaxBubbleSize(float Value);
  TSizeOption GetSizeOption() const noexcept;
  void SetSizeOption(TSizeOption Value);
  const TQVBubbleChartValueDrawEvent& GetOnCustomDrawValue() const noexcept { return FOnCustomDrawValue; }
  void SetOnCustomDrawValue(TQVBubbleChartValueDrawEvent Value) { FOnCustomDrawValue = std::move(Value); }

  // The sizing of a draw or hit test on the current axes and values.
  TBubbleSizing Sizing() const;

  using TQVChart::DrawGlyph;
  // The value's bubble shape in ARect, in its colours.
  void DrawGlyph(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) override;
  // From another bubble series: negative-size colour and visibility, alignment, both bubble sizes and style,
  // then the series' assignment.
  void Assign(const TPersistent* Source) override;
  // While a form is read the two bubble sizes are only kept within 0.01 .. 10 (a file may give either one
  // first); afterwards a MinBubbleSize above MaxBubbleSize is brought down to it.
  void Loaded() override;
  // X and Y as every series, then the bubble's size.
  std::string GetHintText(int32_t Index) const override;

  static void Published(TPropertyList& List);

 protected:
  // The bubbles largest first (shadow layer, then series layer), then their labels.
  void InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) override;
  // A TQVBubbleChartValues sorted by descending size.
  std::unique_ptr<TQVChartValues> CreateChartValues() override;
  // Ten bubbles over 0..100; nothing while loading.
  void CreatePreviewValues() override;
  // The bubble's pixel square, as drawn.
  bool HitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const override;

 private:
  // One bubble of a draw.
  struct TBubble {
    int32_t Index;
    double Size, Radius;
    TRectD Rect;    // in the series layer, scaled
    bool Labelled;  // not suppressed by OnCustomDrawValue
  };
  // Whether a value is drawn for its size, and its drawn size (|Size| for a negative size shown).
  bool DrawnSize(const TQVChartValue& Value, double& Size) const;
  // The pixel square of a value of that radius on Layer, before its Scale: whole pixels as drawn, or exact
  // ones for hit tests.
  TRectD BubbleRect(const TSeriesLayer& Layer, const TQVChartValue& Value, double Radius, bool Exact) const;

  TQVBubbleChartValueDrawEvent FOnCustomDrawValue;
  static constexpr TAlphaColor DefaultNegativeSizeColor = 0xFFFFFFFF;
  TAlphaColor FNegativeSizeColor = DefaultNegativeSizeColor;
  float FMinBubbleSize = 0.05f;
  float FMaxBubbleSize = 0.25f;
  bool FNegativeSizeVisible = false;
  T2DTextAlignment FAlignment = tdaMiddleCenter;
  TQVShapeStyle FStyle = ssEllipse;
};

}  // namespace qv
