#pragma once
// The high-low-average and candlestick series.
//
// A high-low-average series shows at each X the range from Low to High with a mark at Average: the range as
// a bar, a line or a line with caps, the average as ticks or a line across the slot whose length outside the
// range is AverageLinePct of half a slot. A candlestick series adds Open and Close: a value is up when Close
// is greater than Open (equal counts as down) and takes its brush, pen and bar style from UpShape or
// DownShape; its styles paint a body between Open and Close with or without wicks and caps, or open/close
// ticks, each optionally with the average line.
//
// Both are sparse bar series (positions by X, width by the smallest X gap). Their value API is the one chart
// functions fill: Add(X, Open, Close, High, Low) and its siblings.

#include <cstdint>
#include <memory>
#include <string>

#include "qv/BarCharts/SparseBarChart.h"
#include "qv/ChartPanel/ChartGraphics.h"

namespace qv {

class TPropertyList;

// ---- TQVHighLowAverageChartValue

// X (0), Average (1, the default dimension: Value is the average), High (2), Low (3). The setters keep
// Low <= Average <= High by moving the others. Published: Average, High, Low (0), X.
class TQVHighLowAverageChartValue : public TQVSparseBarChartValue {
  QV_CLASS(TQVHighLowAverageChartValue)
 public:
  static constexpr int32_t AverageDim = 1, HighDim = 2, LowDim = 3;

  // Without a value collection the value still has room for its four numbers.
  explicit TQVHighLowAverageChartValue(TCollection* Collection);

  double GetAverage() const noexcept { return GetValue(AverageDim); }
  void SetAverage(double Value);
  double GetHigh() const noexcept { return GetValue(HighDim); }
  void SetHigh(double Value);
  double GetLow() const noexcept { return GetValue(LowDim); }
  void SetLow(double Value);
  // Value is the average, set through SetAverage.
  void SetDefValue(double Value) override { SetAverage(Value); }
  // A value read from a form: its numbers put in order as the setters would, setting them one by one in the
  // order a form writes them (see PutInOrder).
  void Loaded() override;

  static void Published(TPropertyList& List);

 protected:
  // Sets dimension Index through the setters' rule (KeepInOrder), reporting one change. While a form is read
  // the number is stored as written, whatever the order of the keys, and Loaded puts the numbers in order.
  void SetNumber(int32_t Index, double Number);
  // After dimension Index took its new number: Average above High raises High and below Low lowers Low;
  // High below Average or Low lowers them; Low above Average or High raises them.
  virtual void KeepInOrder(int32_t Index) noexcept;
  // The numbers as written, set again from zero one by one through KeepInOrder in the order a form writes
  // them (Average, High, Low, then a descendant's own): a number a form leaves out (0) moves the others as it
  // would have through the setters, and a value already in order stays as it is.
  virtual void PutInOrder() noexcept;
  // Stores Number in dimension Index and applies KeepInOrder to it, as a setter does on a value whose numbers
  // start at 0 (so 0 changes nothing).
  void StoreInOrder(int32_t Index, double Number) noexcept;
  // Writes a number without reporting (part of a larger change).
  void Store(int32_t Index, double Number) noexcept;
};

// High-low-average values, sorted by X. Dimension 1's minimum and maximum span the lows and highs.
class TQVHighLowAverageChartValues : public TQVTypedValues<TQVHighLowAverageChartValue, TQVSparseBarChartValues> {
  QV_CLASS(TQVHighLowAverageChartValues)
 public:
  explicit TQVHighLowAverageChartValues(TPersistent* AOwner,
                                        TClass ValueClass = TQVHighLowAverageChartValue::StaticClass());

  TQVHighLowAverageChartValue* Add();
  // X is the largest X so far + 1; High = Low = Average.
  TQVHighLowAverageChartValue* Add(double Average, const std::string& Caption = {}, TAlphaColor Color = 0);
  // Average halfway between High and Low.
  TQVHighLowAverageChartValue* Add(double X, double High, double Low, const std::string& Caption = {},
                                   TAlphaColor Color = 0);
  // High and Low widened to include Average.
  TQVHighLowAverageChartValue* Add(double X, double Average, double High, double Low, const std::string& Caption = {},
                                   TAlphaColor Color = 0);
  // A value (Xs[i], Averages[i], Highs[i], Lows[i]) for each i, each as the form above makes it, in one
  // update bracket (see TQVChartValues::AddRows). The columns must be of equal length, else EInvalidArgument.
  void Add(std::span<const double> Xs, std::span<const double> Averages, std::span<const double> Highs,
           std::span<const double> Lows);

  // The sparse bar metadata, then dimension 1's minimum and maximum over every Low and High (and Average).
  void CalculateMetaData() const override;

 protected:
  bool RangeIncludesOrigin() const override { return false; }
  TQVHighLowAverageChartValue* AddNumbers(std::initializer_list<double> Numbers, const std::string& Caption,
                                          TAlphaColor Color);
};

// ---- TQVHighLowAverageChart

// Published: AverageLinePct (30), Style (hlaBar), BarSizePct (70), Orientation (boVertical), Values.
class TQVHighLowAverageChart : public TQVCustomSparseBarChart {
  QV_CLASS(TQVHighLowAverageChart)
 public:
  explicit TQVHighLowAverageChart(TComponent* AOwner);

  TQVHighLowAverageChartValues* GetValues() const;

  THighLowAverageStyle GetStyle() const noexcept { return FStyle; }
  void SetStyle(THighLowAverageStyle Value);
  // The length of the average mark outside the range in percent of half a slot; not limited, and taken at
  // the next paint.
  int32_t GetAverageLinePct() const noexcept { return FAverageLinePct; }
  void SetAverageLinePct(int32_t Value) noexcept { FAverageLinePct = Value; }

  // The range rectangle: X -+ the half width across, High to Low along the value axis; groups, origin and
  // offset take no part.
  TRectF GetBarRect(const TAxesMapping& Mapping, const TQVBarChartValue* Value, const TQVCustomChart* Previous,
                    double HalfWidth, double Origin, double Offset, bool Exact = false) const override;
  using TQVCustomBarChart::GetBarRect;
  // The position axis shows numbers.
  bool WantsCaptions(const TQVChartAxis*) const override { return false; }
  // AverageLinePct and Style from another high-low-average series, then the bar series' assignment.
  void Assign(const TPersistent* Source) override;
  // X, then high, low and average as the value axis writes them.
  std::string GetHintText(int32_t Index) const override;

  static void Published(TPropertyList& List);

 protected:
  // Paints one value into its range rectangle: the range in the style, then the average mark. IsShadow is
  // true for the shadow pass.
  virtual void DrawHLABar(TCanvas& Canvas, const TRectF& Rect, const TQVHighLowAverageChartValue* Value, bool IsShadow);
  // The average mark of Value in Style, drawn with the canvas stroke in the fill colour.
  virtual void DrawAverageLine(TCanvas& Canvas, const TRectF& R, const TQVHighLowAverageChartValue* Value,
                               THighLowAverageStyle Style, bool IsShadow);
  // Lines in the canvas stroke at the series' opacity times the value's.
  void DrawLines(TCanvas& Canvas, const TBarLines& Lines, const TQVChartValue* Value) const;

  void PaintValue(TCanvas& Canvas, TRectF& Rect, const TQVBarChartValue* Value, const TSeriesLayer& Layer) override;
  // The ranges are painted value by value.
  bool RunStyle(const TQVBarChartValue*, const TValueStyle&, const TSeriesLayer&, const TRectRunStyle&,
                TRectRunStyle&) const override {
    return false;
  }
  std::unique_ptr<TQVChartValues> CreateChartValues() override;
  // Two weeks of daily ranges from 1 Oct 2014, Fridays and Saturdays left out.
  void CreatePreviewValues() override;

  // The style field the candlestick series shares (its own enumeration over the same byte).
  uint8_t FStyle8() const noexcept { return static_cast<uint8_t>(FStyle); }
  void SetStyleOrdinal(uint8_t Value);

 private:
  THighLowAverageStyle FStyle = hlaBar;
  int32_t FAverageLinePct = 30;
};

// ---- candlesticks

// X, Average, High, Low, Close (4), Open (5). Setting Close or Open beyond High or Low moves them.
// Published: Close, Open (0) besides the high-low-average numbers.
class TQVCandleStickChartValue : public TQVHighLowAverageChartValue {
  QV_CLASS(TQVCandleStickChartValue)
 public:
  static constexpr int32_t CloseDim = 4, OpenDim = 5;

  explicit TQVCandleStickChartValue(TCollection* Collection);

  double GetClose() const noexcept { return GetValue(CloseDim); }
  void SetClose(double Value);
  double GetOpen() const noexcept { return GetValue(OpenDim); }
  void SetOpen(double Value);
  // Close above Open.
  bool IsUp() const noexcept { return IsCandleUp(GetOpen(), GetClose()); }

  static void Published(TPropertyList& List);

 protected:
  // Besides the high-low-average order, Low <= Open, Close <= High: Close or Open outside the range widens
  // it; High or Low moved past Close or Open takes them along.
  void KeepInOrder(int32_t Index) noexcept override;
  void PutInOrder() noexcept override;
};

class TQVCandleStickChartValues : public TQVTypedValues<TQVCandleStickChartValue, TQVHighLowAverageChartValues> {
  QV_CLASS(TQVCandleStickChartValues)
 public:
  explicit TQVCandleStickChartValues(TPersistent* AOwner, TClass ValueClass = TQVCandleStickChartValue::StaticClass());

  TQVCandleStickChartValue* Add();
  // X is the largest X so far + 1 and every number Close; later values start their Average at the previous
  // last value's Close.
  TQVCandleStickChartValue* Add(double Close, const std::string& Caption = {}, TAlphaColor Color = 0);
  // Open is the previous last value's Close (Close for the first value); Average halfway between High and
  // Low; High and Low widened to include Open and Close.
  TQVCandleStickChartValue* Add(double X, double Close, double High, double Low, const std::string& Caption = {},
                                TAlphaColor Color = 0);
  TQVCandleStickChartValue* Add(double X, double Open, double Close, double High, double Low,
                                const std::string& Caption = {}, TAlphaColor Color = 0);
  TQVCandleStickChartValue* Add(double X, double Open, double Close, double High, double Low, double Average,
                                const std::string& Caption = {}, TAlphaColor Color = 0);
  // A candle (Xs[i], Opens[i], Closes[i], Highs[i], Lows[i]) for each i, each as the form above without an
  // average makes it, in one update bracket (see TQVChartValues::AddRows). The columns must be of equal
  // length, else EInvalidArgument.
  void Add(std::span<const double> Xs, std::span<const double> Opens, std::span<const double> Closes,
           std::span<const double> Highs, std::span<const double> Lows);

 private:
  TQVCandleStickChartValue* AddCandle(double X, double Open, double Close, double High, double Low, double Average,
                                      const std::string& Caption, TAlphaColor Color);
};

// The brush, pen and bar style of up or down candles. Published: Brush, Pen, Style (bcsRectangle).
class TQVCandleStickGraphic : public TQVChartGraphicArea {
  QV_CLASS(TQVCandleStickGraphic)
 public:
  TQVCandleStickGraphic() = default;

  TBarChartStyle GetStyle() const noexcept { return FStyle; }
  void SetStyle(TBarChartStyle Value);
  // Style, then the area's settings.
  void Assign(const TPersistent* Source) override;

  static void Published(TPropertyList& List);

 private:
  TBarChartStyle FStyle = bcsRectangle;
};

// Published: Style (cssCandle), BarSizePct (70), Orientation (boVertical), Options (declared default with
// coValueColors, which a new series does not have, so they are written), UpShape, DownShape, Values.
class TQVCandleStickChart : public TQVHighLowAverageChart {
  QV_CLASS(TQVCandleStickChart)
 public:
  explicit TQVCandleStickChart(TComponent* AOwner);
  ~TQVCandleStickChart() override;

  TQVCandleStickChartValues* GetValues() const;

  TCandleStickStyle GetStyle() const noexcept { return static_cast<TCandleStickStyle>(FStyle8()); }
  void SetStyle(TCandleStickStyle Value);
  // Owned; the setters copy Source's settings.
  TQVCandleStickGraphic* GetUpShape() const noexcept { return FUpShape.get(); }
  void SetUpShape(const TQVCandleStickGraphic* Source);
  TQVCandleStickGraphic* GetDownShape() const noexcept { return FDownShape.get(); }
  void SetDownShape(const TQVCandleStickGraphic* Source);

  // The value's own Style without ParentStyle, else the up or down shape's.
  TBarChartStyle GetBarStyle(const TQVBarChartValue* Value) const override;
  using TQVCustomBarChart::GetBarStyle;
  using TQVHighLowAverageChart::GetColor;
  // With coValueColors the value's colour, else the up or down shape's brush colour.
  TAlphaColor GetColor(const TQVChartValue* Value) const override;
  // With a value: the up or down shape's brush, pen and colour and the series font.
  TValueLook GetValueLook(const TQVChartValue* Value) const override;
  // The rising and the falling candles' colours.
  std::vector<TAlphaColor> GetLegendColors() const override;
  using TQVHighLowAverageChart::DrawGlyph;
  // A value: a rectangle in its candle's colour; the series (no value): its left half in the rising candles'
  // colour, its right half in the falling ones'.
  void DrawGlyph(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) override;
  // UpShape and DownShape, then the high-low-average assignment.
  void Assign(const TPersistent* Source) override;
  // X, then open, high, low and close as the value axis writes them.
  std::string GetHintText(int32_t Index) const override;

  static void Published(TPropertyList& List);

 protected:
  void DrawHLABar(TCanvas& Canvas, const TRectF& Rect, const TQVHighLowAverageChartValue* Value,
                  bool IsShadow) override;
  // Candles without the average line, in a plain rectangle body, go with the others of their look.
  bool RunStyle(const TQVBarChartValue* Value, const TValueStyle& Style, const TSeriesLayer& Layer,
                const TRectRunStyle& Shadow, TRectRunStyle& Look) const override;
  // The body and the lines of the candle.
  void AddRun(TRectRunPainter& Runs, const TRectF& Rect, const TQVBarChartValue* Value,
              const TRectRunStyle& Look) const override;
  std::unique_ptr<TQVChartValues> CreateChartValues() override;
  // A month of daily candles from 1 Oct 2014, Fridays and Saturdays left out.
  void CreatePreviewValues() override;

 private:
  const TQVCandleStickGraphic* ShapeOf(const TQVChartValue* Value) const;
  // The look of a value: its up or down shape's brush and pen, the fill colour (selection, value colour or
  // the shape's) and the pen thickness (zoom-scaled, one more when selected).
  TRectRunStyle CandleLook(const TQVChartValue* Value) const;
  std::unique_ptr<TQVCandleStickGraphic> FUpShape;
  std::unique_ptr<TQVCandleStickGraphic> FDownShape;
};

}  // namespace qv
