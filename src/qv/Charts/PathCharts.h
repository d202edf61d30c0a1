#pragma once
// The path series: every value is a vector path (path mark-up) fitted into a box in axis units, X..X + Width
// and Y..Y + Height, with or without keeping the path's aspect ratio (poPreserveAspectRatio): pictograms, maps
// of outlines. Each value keeps its path as entered (Data) and a copy fitted to the last pixel box, fitted
// again only when the box, the path or the plot changed.
//
// A path is filled with its value's brush (in the value's colour under coValueColors, the selection colour
// when selected under coSelectionBrush) and outlined with its value's pen, at the series' opacity times the
// value's; its label is wrapped in the box at the value's Alignment (coValueLabels). A path whose bounds have
// no width (or no height) keeps that extent and is centred in its box.
//
// Hit tests: a value is hit where the selection meets the fitted path as drawn (inside by the even-odd rule,
// or on its outline).

#include <cstdint>
#include <memory>
#include <string>

#include "qv/ChartBasics/ChartConsts.h"
#include "qv/ChartBasics/DrawingTypes.h"
#include "qv/ChartBasics/QVObjects.h"
#include "qv/Charts/ChartBase.h"

namespace qv {

class TBrush;
class TFont;
class TStrokeBrush;
class TPropertyList;
class TSeriesLayer;
class TSeriesPass;

// A path in a box: X, Y (the corner with the smaller coordinates), Width (dimension 2) and Height
// (dimension 3); Data, the path as entered, and an owned Brush (white), Pen (black), Font and Alignment
// (tdaMiddleCenter). Published: Alignment, Brush, Pen, Font, Data, Width, Height, besides X and Y.
class TQVPathChartValue : public TQV2DChartValue {
  QV_CLASS(TQVPathChartValue)
 public:
  explicit TQVPathChartValue(TCollection* Collection);
  ~TQVPathChartValue() override;

  double GetWidth() const noexcept { return GetValue(2); }
  void SetWidth(double Value) { SetValue(2, Value); }
  double GetHeight() const noexcept { return GetValue(3); }
  void SetHeight(double Value) { SetValue(3, Value); }
  // The box in axis units (X, Y, X + Width, Y + Height); setting it writes X, Y and the sizes.
  TRectF GetShapeRect() const noexcept;
  void SetShapeRect(const TRectF& Value);
  T2DTextAlignment GetAlignment() const noexcept { return FAlignment; }
  void SetAlignment(T2DTextAlignment Value);
  // Owned by the value; the setters copy Source's contents.
  TBrush* GetBrush() const noexcept { return FBrush.get(); }
  void SetBrush(const TBrush* Source);
  TStrokeBrush* GetPen() const noexcept { return FPen.get(); }
  void SetPen(const TStrokeBrush* Source);
  TFont* GetFont() const noexcept { return FFont.get(); }
  void SetFont(const TFont* Source);
  // The path as entered.
  TQVPathData* GetData() const noexcept { return FData.get(); }
  void SetData(const TQVPathData* Source);
  // The path fitted to the last box (see UpdatePath).
  const TQVPathData* GetCurrent() const noexcept { return FCurrent.get(); }
  // The fitted copy is stale: set after any change of the value or its path.
  bool GetNeedPathUpdate() const noexcept { return FNeedPathUpdate; }
  // Fits a copy of Data to ARect (pixels), uniformly and centred with PreserveAspectRatio, else stretched.
  void UpdatePath(const TRectF& ARect, bool PreserveAspectRatio);
  // Data fitted to ARect as UpdatePath fits it, without keeping it.
  TQVPathData FittedPath(const TRectF& ARect, bool PreserveAspectRatio) const;
  // The value's colour, also its brush's.
  void SetColor(TAlphaColor Value) override;

  // Alignment, brush, pen, font and path from another path value, then the value's own assignment.
  void Assign(const TPersistent* Source) override;
  using TQV2DChartValue::Selectable;
  // In axis units: a selection with width or height meets the box; a click hits inside the path in the path's
  // own coordinates. (The series' own hit tests use the path as drawn.)
  bool Selectable(const TRectF& SelRect, TQVChartSelectionAction Action) const override;

  static void Published(TPropertyList& List);

 protected:
  void ValueChanged(int32_t Index) override;

 private:
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TStrokeBrush> FPen;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TQVPathData> FCurrent;
  std::unique_ptr<TQVPathData> FData;
  T2DTextAlignment FAlignment = tdaMiddleCenter;
  bool FNeedPathUpdate = true;
};

// Path values: four dimensions; the range of X covers the boxes' X..X + Width, that of Y their Y..Y + Height.
class TQVPathChartValues : public TQV2DChartValues {
  QV_CLASS(TQVPathChartValues)
 public:
  explicit TQVPathChartValues(TPersistent* AOwner, TClass ValueClass = TQVPathChartValue::StaticClass());

  TQVPathChartValue* Add();
  // A value whose box is the path's bounds. Bad mark-up raises EPathError and adds nothing.
  TQVPathChartValue* Add(const std::string& Path, const std::string& Caption = {}, TAlphaColor Color = 0);
  // A value with the box Rect (Left, Top as X, Y; its width and height as the sizes).
  TQVPathChartValue* Add(const TRectF& Rect, const std::string& Path, const std::string& Caption = {},
                         TAlphaColor Color = 0);
  TQVPathChartValue* GetItem(int32_t Index) const;
  TQVPathChartValue* operator[](int32_t Index) const { return GetItem(Index); }

 protected:
  double GetValueDimMaximum(const TQVChartValue* Value, int32_t Index) const override;
  double GetValueDimMinimum(const TQVChartValue* Value, int32_t Index) const override;
  void SetMetaData(TValueMetaData Data, const TQVChartValue* Value, int32_t Index) const override;

 private:
  int32_t FWidthDim = 2;
  int32_t FHeightDim = 3;
};

// Published: Options (1815 + value labels), PathOptions (empty), Values.
class TQVPathChart : public TQVChart {
  QV_CLASS(TQVPathChart)
 public:
  // Every value, whatever the zoom (paths are not ordered by X).
  TWindowRule GetWindowRule() const override;
  explicit TQVPathChart(TComponent* AOwner);

  TQVPathChartValues* GetValues() const;
  TPathOptions GetPathOptions() const noexcept { return FPathOptions; }
  void SetPathOptions(TPathOptions Value);
  // Every path is fitted again at the next draw.
  bool GetUpdatePaths() const noexcept { return FUpdatePaths; }
  void SetUpdatePaths(bool Value) noexcept { FUpdatePaths = Value; }
  // The pixel box of Value over ChartRect, upright, not rounded to whole pixels.
  TRectF GetShapeRect(const TRectF& ChartRect, const TQVChartValue* Value) const;

  // Without a value the series' look; with one the value's own brush, pen and font and the series colour.
  TValueLook GetValueLook(const TQVChartValue* Value) const override;
  using TQVChart::DrawGlyph;
  // The value's path fitted to ARect; the chart's paths are fitted again at the next draw.
  void DrawGlyph(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) override;
  using TQVChart::DrawLabel;
  // The value's label wrapped in ARect at the value's alignment, in the canvas font and the font fill.
  void DrawLabel(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) override;
  void Resize() override;

  static void Published(TPropertyList& List);

 protected:
  void InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) override;
  // One value's fitted path on Layer (the shadow's colours or the value's own look).
  virtual void DrawPath(TSeriesPass& Pass, const TSeriesLayer& Layer, int32_t Index);
  // Every path is fitted again.
  void DoUpdateAxisInfo(TQVChartAxis* Axis) override;
  std::unique_ptr<TQVChartValues> CreateChartValues() override;
  // A star, a hexagon and a cross.
  void CreatePreviewValues() override;
  bool HitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const override;
  // A path's box is no axis caption.
  bool WantsCaptions(const TQVChartAxis* Axis) const override;

 private:
  TRectD BoxOf(const TSeriesLayer& Layer, const TQVChartValue* Value) const;
  TRectF FDrawnRect;
  TPathOptions FPathOptions;
  bool FUpdatePaths = true;
};

}  // namespace qv
