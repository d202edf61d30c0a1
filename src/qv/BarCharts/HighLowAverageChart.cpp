/*
 * Implements range bars with an average mark and, built on them, candles with an opening and a
 * closing number. Values keep their numbers consistent themselves: a setter stores one number,
 * moves the others out of its way and then reports a single change, while during loading the
 * ordering waits for Loaded. The collections fill in numbers the caller leaves out and widen the
 * reported range to cover highs and lows. Both series map Low..High to a rectangle and paint it
 * through DrawHLABar, which the candle series replaces; candles can also be gathered into runs,
 * built from the same geometry. The two series share one stored style byte, which each reads as
 * its own enumeration.
 */
#include "qv/BarCharts/HighLowAverageChart.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/SeriesPass/SeriesPass.h"
#include "qv/rtl/DateUtils.h"
#include "qv/rtl/Restore.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Collection.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVHighLowAverageChartValue, TQVSparseBarChartValue,
                (MakeInstance<TQVHighLowAverageChartValue, TCollection>), &TQVHighLowAverageChartValue::Published, 0)
QV_DEFINE_CLASS(TQVHighLowAverageChartValues, TQVSparseBarChartValues, nullptr, nullptr,
                QV_CHART_VALUES_CREATOR(TQVHighLowAverageChartValues))
QV_DEFINE_CLASS(TQVHighLowAverageChart, TQVCustomSparseBarChart, (MakeInstance<TQVHighLowAverageChart, TComponent>),
                &TQVHighLowAverageChart::Published, ctHighLowAverage)
QV_DEFINE_CLASS(TQVCandleStickChartValue, TQVHighLowAverageChartValue,
                (MakeInstance<TQVCandleStickChartValue, TCollection>), &TQVCandleStickChartValue::Published, 0)
QV_DEFINE_CLASS(TQVCandleStickChartValues, TQVHighLowAverageChartValues, nullptr, nullptr,
                QV_CHART_VALUES_CREATOR(TQVCandleStickChartValues))
QV_DEFINE_CLASS(TQVCandleStickGraphic, TQVChartGraphicArea, &MakeInstanceNoOwner<TQVCandleStickGraphic>,
                &TQVCandleStickGraphic::Published, 0)
QV_DEFINE_CLASS(TQVCandleStickChart, TQVHighLowAverageChart, (MakeInstance<TQVCandleStickChart, TComponent>),
                &TQVCandleStickChart::Published, ctCandleStick)

namespace {

// Puts the canvas' stroke colour back when the scope ends.
auto KeepStrokeColor(TCanvas& Canvas) {
  // The colour is read at the call. The result has to be held in a named local, since a discarded
  // one would put the colour back at once.
  return TRestore([&Canvas, c = Canvas.Stroke()->GetColor()] { Canvas.Stroke()->SetColor(c); });
}

// Turns degrees into the radians std::sin and std::cos expect; 30 * Degrees has the sine 0.5.
constexpr double Degrees = 3.14159265358979323846 / 180;

}  // namespace

// ---- TQVHighLowAverageChartValue

TQVHighLowAverageChartValue::TQVHighLowAverageChartValue(TCollection* Collection) : TQVSparseBarChartValue(Collection) {
  // Room for X, Average, High and Low when no collection supplies the dimension count.
  if (GetCollection() == nullptr) Dimensions().Resize(4);
}

// The raw write beneath the ordering rules: it neither moves other numbers nor reports a change,
// and an index outside the value's numbers is dropped.
void TQVHighLowAverageChartValue::Store(int32_t Index, double Number) noexcept {
  if (Index >= 0 && Index < Dimensions().Count()) Dimensions().Data()[Index] = Number;
}

// The common path of the setters. The number is stored first, because KeepInOrder reads it back
// from its place, and the change is reported last and once, even if other numbers moved along.
void TQVHighLowAverageChartValue::SetNumber(int32_t Index, double Number) {
  if (Index >= GetValueCount()) return;
  const double old = GetValue(Index);
  // NaN differs from itself, so without the second test setting NaN over NaN would count as a
  // change.
  if (old == Number || (std::isnan(old) && std::isnan(Number))) return;
  Store(Index, Number);
  const TQVChartValues* values = GetCollection();
  const TQVCustomChart* chart = values != nullptr ? values->GetOwnerChart() : nullptr;
  // During loading the numbers are stored just as they arrive; Loaded puts the complete set in
  // order afterwards.
  if (chart == nullptr || !chart->ComponentState().Contains(csLoading)) KeepInOrder(Index);
  ValueChanged(Index);
}

void TQVHighLowAverageChartValue::StoreInOrder(int32_t Index, double Number) noexcept {
  if (Number == 0) return;  // what the value starts with: setting it changes nothing
  Store(Index, Number);
  KeepInOrder(Index);
}

// Replays the numbers as if they were set one after the other on a fresh value, so the result does
// not depend on the order in which they arrived. A later number wins over an earlier one: with
// Average 50, High 40 and Low 10, the average first lifts High to 50, then High 40 pulls the
// average down to 40, and Low 10 fits, leaving 40, 40 and 10.
void TQVHighLowAverageChartValue::PutInOrder() noexcept {
  // Read before the loop below sets their places to 0.
  const double average = GetAverage(), high = GetHigh(), low = GetLow();
  for (int32_t d : {AverageDim, HighDim, LowDim}) Store(d, 0);
  StoreInOrder(AverageDim, average);
  StoreInOrder(HighDim, high);
  StoreInOrder(LowDim, low);
}

void TQVHighLowAverageChartValue::Loaded() {
  // The copy lets the loop find out whether ordering moved anything. A value that was already in
  // order reports nothing, and one that was not reports a single change however many numbers
  // moved.
  const std::vector<double> before(Dimensions().Data(), Dimensions().Data() + Dimensions().Count());
  PutInOrder();
  for (size_t d = 0; d < before.size(); ++d) {
    const double now = Dimensions().Data()[d];
    if (now != before[d] && !(std::isnan(now) && std::isnan(before[d]))) {
      ValueChanged(HighDim);
      return;
    }
  }
}

// Keeps Low <= Average <= High by letting the number at Index win and pushing the others. From Low
// 10, Average 20 and High 30, setting Low to 25 moves the average to 25 and leaves High; setting
// Low to 35 moves both to 35. Comparisons with NaN are false, so a NaN pushes nothing.
void TQVHighLowAverageChartValue::KeepInOrder(int32_t Index) noexcept {
  const double x = GetValue(Index);
  switch (Index) {
    case AverageDim:
      if (x > GetHigh()) Store(HighDim, x);
      if (x < GetLow()) Store(LowDim, x);
      break;
    case HighDim:
      if (x < GetAverage()) Store(AverageDim, x);
      if (x < GetLow()) Store(LowDim, x);
      break;
    case LowDim:
      if (x > GetAverage()) Store(AverageDim, x);
      if (x > GetHigh()) Store(HighDim, x);
      break;
    default:
      break;
  }
}

void TQVHighLowAverageChartValue::SetAverage(double Value) { SetNumber(AverageDim, Value); }

void TQVHighLowAverageChartValue::SetHigh(double Value) { SetNumber(HighDim, Value); }

void TQVHighLowAverageChartValue::SetLow(double Value) { SetNumber(LowDim, Value); }

void TQVHighLowAverageChartValue::Published(TPropertyList& List) {
  using V = TQVHighLowAverageChartValue;
  // Value is the average, written as Average; YAsDateTime sets it through the same rule.
  List.Find("Value")->Stored(false);
  List.AddFn<V>(
          "YAsDateTime", [](const V& Value) { return Value.GetAverage(); },
          [](V& Value, double D) { Value.SetAverage(D); })
      .Stored(false);
  List.Add("Average", &V::GetAverage, &V::SetAverage).Default(0.0);
  List.Add("High", &V::GetHigh, &V::SetHigh).Default(0.0);
  List.Add("Low", &V::GetLow, &V::SetLow).Default(0.0);
}

// ---- TQVHighLowAverageChartValues

TQVHighLowAverageChartValues::TQVHighLowAverageChartValues(TPersistent* AOwner, TClass ValueClass)
    : TQVTypedValues<TQVHighLowAverageChartValue, TQVSparseBarChartValues>(AOwner, ValueClass) {
  SetDimensionCount(4);
}

TQVHighLowAverageChartValue* TQVHighLowAverageChartValues::AddNumbers(std::initializer_list<double> Numbers,
                                                                      const std::string& Caption, TAlphaColor Color) {
  return As<TQVHighLowAverageChartValue>(TQVChartValues::Add(Numbers, Caption, Color));
}

TQVHighLowAverageChartValue* TQVHighLowAverageChartValues::Add() { return Add(0.0, std::string(), 0); }

TQVHighLowAverageChartValue* TQVHighLowAverageChartValues::Add(double Average, const std::string& Caption,
                                                               TAlphaColor Color) {
  // One number serves as average, high and low, so the range has no length and is drawn as a line
  // across the slot.
  return AddNumbers({NextX(), Average, Average, Average}, Caption, Color);
}

TQVHighLowAverageChartValue* TQVHighLowAverageChartValues::Add(double X, double High, double Low,
                                                               const std::string& Caption, TAlphaColor Color) {
  // Without a given average the middle of the range is used: 20 for High 30 and Low 10.
  return AddNumbers({X, Low + (High - Low) / 2, High, Low}, Caption, Color);
}

TQVHighLowAverageChartValue* TQVHighLowAverageChartValues::Add(double X, double Average, double High, double Low,
                                                               const std::string& Caption, TAlphaColor Color) {
  // The average wins over the range: Average 50 with High 40 and Low 45 is stored with High 50 and
  // Low 45.
  return AddNumbers({X, Average, std::max(High, Average), std::min(Average, Low)}, Caption, Color);
}

void TQVHighLowAverageChartValues::Add(std::span<const double> Xs, std::span<const double> Averages,
                                       std::span<const double> Highs, std::span<const double> Lows) {
  // Checked before any row is added, because the rows below index all four columns by the length
  // of the first.
  CheckColumns({Xs.size(), Averages.size(), Highs.size(), Lows.size()}, "X, Average, High and Low");
  using V = TQVHighLowAverageChartValue;
  // Each row follows the rule of the single Add with a given average, so both ways store the same
  // numbers.
  AddRows(Xs.size(), [&](size_t Row, double* Numbers) {
    const double average = Averages[Row];
    Numbers[0] = Xs[Row];
    Numbers[V::AverageDim] = average;
    Numbers[V::HighDim] = std::max(Highs[Row], average);
    Numbers[V::LowDim] = std::min(average, Lows[Row]);
  });
}

void TQVHighLowAverageChartValues::CalculateMetaData() const {
  TQVSparseBarChartValues::CalculateMetaData();
  TQVChartValueTypeArray& minimum = MinValues();
  TQVChartValueTypeArray& maximum = MaxValues();
  // Without a place for the average there is nothing to widen.
  if (minimum.size() <= TQVHighLowAverageChartValue::AverageDim) return;
  // The first real number starts both ends, so a collection of positive numbers does not have its
  // range stretched to 0. If there is no number at all, both ends stay 0.
  bool seen = false;
  double lo = 0, hi = 0;
  for (const TQVChartValue* value : static_cast<const TQVChartValues&>(*this)) {
    // NaNs are no numbers: min and max pass them over.
    for (int32_t d : {TQVHighLowAverageChartValue::AverageDim, TQVHighLowAverageChartValue::HighDim,
                      TQVHighLowAverageChartValue::LowDim}) {
      const double v = value->GetValue(d);
      if (std::isnan(v)) continue;
      lo = seen ? std::min(lo, v) : v;
      hi = seen ? std::max(hi, v) : v;
      seen = true;
    }
  }
  // The average's place receives the range over averages, highs and lows together. Two values with
  // averages 20 and 25 and ranges 10..30 and 15..40 give 10..40 here instead of 20..25, so that
  // whole bars fit. Close and Open need no look of their own, since they are kept within
  // Low..High.
  minimum[TQVHighLowAverageChartValue::AverageDim] = lo;
  maximum[TQVHighLowAverageChartValue::AverageDim] = hi;
}

// ---- TQVHighLowAverageChart

TQVHighLowAverageChart::TQVHighLowAverageChart(TComponent* AOwner) : TQVCustomSparseBarChart(AOwner) {
  // Has to happen in this constructor, because the base constructor cannot yet reach this class's
  // CreateChartValues. The candle constructor repeats it for the same reason.
  RecreateChartValues();
}

TQVHighLowAverageChartValues* TQVHighLowAverageChart::GetValues() const {
  return As<TQVHighLowAverageChartValues>(TQVChart::GetValues());
}

std::unique_ptr<TQVChartValues> TQVHighLowAverageChart::CreateChartValues() {
  return std::make_unique<TQVHighLowAverageChartValues>(this, TQVHighLowAverageChartValue::StaticClass());
}

void TQVHighLowAverageChart::CreatePreviewValues() {
  TQVHighLowAverageChartValues* values = GetValues();
  FillPreview(
      [values] {
        TDateTime d = EncodeDate(2014, 10, 1);
        // The sine of 30 degrees gives 350 for the first average, with High 360 and Low 330.
        const double first = 100 * std::sin(30 * Degrees) + 300;
        values->Add(d, first, first + 10, first - 20);
        for (int i = 2; i <= 14; ++i) {
          const double b = 100 * std::sin(i * 30 * Degrees) + 300;
          // The date moves on before the test below, so skipped days stay visible as gaps along X.
          // The range widens with i as well, to 29 above and 17 below the average at i = 14.
          d = IncDay(d);
          const int day = DayOfWeek(d);
          if (day == 6 || day == 7) continue;
          values->Add(d, b, b + 1 + 2 * i, b - 10 - i / 2.0);
        }
      },
      true);
}

// Takes the style as a plain number because the candle series keeps its own enumeration in the
// same field.
void TQVHighLowAverageChart::SetStyleOrdinal(uint8_t Value) {
  if (Value == FStyle8()) return;
  FStyle = static_cast<THighLowAverageStyle>(Value);
  Changed();
}

void TQVHighLowAverageChart::SetStyle(THighLowAverageStyle Value) { SetStyleOrdinal(static_cast<uint8_t>(Value)); }

void TQVHighLowAverageChart::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source != this && Source->InheritsFrom(TQVHighLowAverageChart::StaticClass())) {
    const auto* source = static_cast<const TQVHighLowAverageChart*>(Source);
    FAverageLinePct = source->FAverageLinePct;
    FStyle = source->FStyle;
  }
  TQVCustomSparseBarChart::Assign(Source);
}

TRectF TQVHighLowAverageChart::GetBarRect(const TAxesMapping& Mapping, const TQVBarChartValue* Value,
                                          const TQVCustomChart*, double HalfWidth, double, double, bool Exact) const {
  const auto* v = dynamic_cast<const TQVHighLowAverageChartValue*>(Value);
  if (v == nullptr) return {};
  const double x = v->GetX();
  // The bar runs from Low to High whatever the origin, offset or preceding series, which is why
  // those parameters have no names. X 10 with a half width of 0.4 covers 9.6..10.4.
  return MapBar(Mapping, TBarExtent{x - HalfWidth, x + HalfWidth, v->GetLow(), v->GetHigh()}, GetOrientation(), Exact);
}

void TQVHighLowAverageChart::DrawLines(TCanvas& Canvas, const TBarLines& Lines, const TQVChartValue* Value) const {
  // Series and value opacity multiply, so 0.5 and 0.5 draw at 0.25; without a value only the
  // series' opacity counts.
  const float opacity = GetOpacity() * (Value != nullptr ? Value->GetOpacity() : 1.0f);
  for (int32_t i = 0; i < Lines.Count; ++i) Canvas.DrawLine(Lines.From[i], Lines.To[i], opacity);
}

void TQVHighLowAverageChart::PaintValue(TCanvas& Canvas, TRectF& Rect, const TQVBarChartValue* Value,
                                        const TSeriesLayer& Layer) {
  DrawHLABar(Canvas, Rect, dynamic_cast<const TQVHighLowAverageChartValue*>(Value), Layer.Shadow);
}

void TQVHighLowAverageChart::DrawHLABar(TCanvas& Canvas, const TRectF& Rect, const TQVHighLowAverageChartValue* Value,
                                        bool IsShadow) {
  // Ordinals past the last style of this enumeration draw nothing.
  if (Value == nullptr || FStyle > hlaCappedLine) return;
  // The line geometry expects an ordered rectangle, while a mapped one may run backwards, for
  // instance on an inverted axis.
  const TRectF r = FixRect(Rect);
  const auto restore = KeepStrokeColor(Canvas);
  // No lines: an hlaBar range of some length, painted as a bar; a flat one is a line in every style.
  const TBarLines lines = HighLowLines(r, FStyle, GetOrientation());
  if (lines.Count == 0) {
    DrawBar(Canvas, r, Value);
    // DrawBar may run a custom draw handler that removes values, so Value must not be read for the
    // average after that.
    if (ValuesTakenAway()) return;
  } else {
    // Range lines take the colour the bar would have been filled with, not the pen colour; the
    // guard above puts the pen colour back.
    Canvas.Stroke()->SetColor(Canvas.Fill()->GetColor());
    DrawLines(Canvas, lines, Value);
  }
  DrawAverageLine(Canvas, r, Value, FStyle, IsShadow);
}

void TQVHighLowAverageChart::DrawAverageLine(TCanvas& Canvas, const TRectF& R, const TQVHighLowAverageChartValue* Value,
                                             THighLowAverageStyle Style, bool) {
  if (Value == nullptr) return;
  // Has its own guard because the candle series calls this before it draws outlines and wicks,
  // which need the pen colour again.
  const auto restore = KeepStrokeColor(Canvas);
  Canvas.Stroke()->SetColor(Canvas.Fill()->GetColor());
  DrawLines(Canvas,
            AverageMarkLines(R, Value->GetAverage(), Value->GetHigh(), Value->GetLow(), Style, GetOrientation(),
                             FAverageLinePct, GetBarSizePct()),
            Value);
}

void TQVHighLowAverageChart::Published(TPropertyList& List) {
  using C = TQVHighLowAverageChart;
  PublishBarProperties(List);
  List.Add("AverageLinePct", &C::GetAverageLinePct, &C::SetAverageLinePct).Default(30);
  List.Add("Style", &C::GetStyle, &C::SetStyle).Default(hlaBar);
}

// ---- TQVCandleStickChartValue

TQVCandleStickChartValue::TQVCandleStickChartValue(TCollection* Collection) : TQVHighLowAverageChartValue(Collection) {
  // Two more places than the base value has, for Close and Open.
  if (GetCollection() == nullptr) Dimensions().Resize(6);
}

void TQVCandleStickChartValue::SetClose(double Value) { SetNumber(CloseDim, Value); }

void TQVCandleStickChartValue::SetOpen(double Value) { SetNumber(OpenDim, Value); }

// Close and Open are read first, because ordering High and Low can clamp them. Put back last, they
// win over the range: Close 120 with High 110 ends with High 120.
void TQVCandleStickChartValue::PutInOrder() noexcept {
  const double close = GetClose(), open = GetOpen();
  TQVHighLowAverageChartValue::PutInOrder();
  StoreInOrder(CloseDim, close);
  StoreInOrder(OpenDim, open);
}

// Works in both directions after the base class has ordered Low, Average and High. A new Close or
// Open widens the range: in 90..110, Close 120 lifts High to 120. A new High or Low clamps the
// other two: High 100 pulls a Close of 105 down to 100. The average needs no care when Close or
// Open is set, since the range only grows then.
void TQVCandleStickChartValue::KeepInOrder(int32_t Index) noexcept {
  TQVHighLowAverageChartValue::KeepInOrder(Index);
  const double x = GetValue(Index);
  switch (Index) {
    case CloseDim:
    case OpenDim:
      if (x > GetHigh()) Store(HighDim, x);
      if (x < GetLow()) Store(LowDim, x);
      break;
    case HighDim:
    case LowDim:
      // The high-low-average order has moved Low or High along already.
      for (int32_t d : {CloseDim, OpenDim}) {
        if (GetValue(d) > GetHigh()) Store(d, GetHigh());
        if (GetValue(d) < GetLow()) Store(d, GetLow());
      }
      break;
    default:
      break;
  }
}

void TQVCandleStickChartValue::Published(TPropertyList& List) {
  using V = TQVCandleStickChartValue;
  List.Add("Close", &V::GetClose, &V::SetClose).Default(0.0);
  List.Add("Open", &V::GetOpen, &V::SetOpen).Default(0.0);
}

// ---- TQVCandleStickChartValues

TQVCandleStickChartValues::TQVCandleStickChartValues(TPersistent* AOwner, TClass ValueClass)
    : TQVTypedValues<TQVCandleStickChartValue, TQVHighLowAverageChartValues>(AOwner, ValueClass) {
  SetDimensionCount(6);
}

TQVCandleStickChartValue* TQVCandleStickChartValues::AddCandle(double X, double Open, double Close, double High,
                                                               double Low, double Average, const std::string& Caption,
                                                               TAlphaColor Color) {
  // The range is widened to hold the body: Open 100, Close 120, High 110 and Low 95 are stored
  // with High 120. The average is stored as given.
  High = std::max({High, Close, Open});
  Low = std::min({Low, Close, Open});
  // The numbers go in by dimension, with Close before Open, although the parameters name Open
  // first. Swapping them would turn rising candles into falling ones.
  return As<TQVCandleStickChartValue>(TQVChartValues::Add({X, Average, High, Low, Close, Open}, Caption, Color));
}

TQVCandleStickChartValue* TQVCandleStickChartValues::Add() { return Add(0.0, std::string(), 0); }

void TQVCandleStickChartValues::Add(std::span<const double> Xs, std::span<const double> Opens,
                                    std::span<const double> Closes, std::span<const double> Highs,
                                    std::span<const double> Lows) {
  CheckColumns({Xs.size(), Opens.size(), Closes.size(), Highs.size(), Lows.size()}, "X, Open, Close, High and Low");
  using V = TQVCandleStickChartValue;
  AddRows(Xs.size(), [&](size_t Row, double* Numbers) {
    const double open = Opens[Row], close = Closes[Row];
    const double high = std::max({Highs[Row], close, open}), low = std::min({Lows[Row], close, open});
    Numbers[0] = Xs[Row];
    // The middle is taken from High and Low as given, before they are widened, just as in the
    // single Add; High 110 and Low 95 give 102.5 even if Close lifts High to 120.
    Numbers[V::AverageDim] = Lows[Row] + (Highs[Row] - Lows[Row]) / 2;
    Numbers[V::HighDim] = high;
    Numbers[V::LowDim] = low;
    Numbers[V::CloseDim] = close;
    Numbers[V::OpenDim] = open;
  });
}

TQVCandleStickChartValue* TQVCandleStickChartValues::Add(double Close, const std::string& Caption, TAlphaColor Color) {
  const double average = Count() == 0 ? Close : GetItem(Count() - 1)->GetClose();
  return As<TQVCandleStickChartValue>(
      TQVChartValues::Add({NextX(), average, Close, Close, Close, Close}, Caption, Color));
}

TQVCandleStickChartValue* TQVCandleStickChartValues::Add(double X, double Close, double High, double Low,
                                                         const std::string& Caption, TAlphaColor Color) {
  // A candle without an opening number opens where the previous one closed, which has to be read
  // before the new value is added. The first candle opens at its own Close, so its body has no
  // length and it counts as down.
  const double open = Count() == 0 ? Close : GetItem(Count() - 1)->GetClose();
  return AddCandle(X, open, Close, High, Low, Low + (High - Low) / 2, Caption, Color);
}

TQVCandleStickChartValue* TQVCandleStickChartValues::Add(double X, double Open, double Close, double High, double Low,
                                                         const std::string& Caption, TAlphaColor Color) {
  return AddCandle(X, Open, Close, High, Low, Low + (High - Low) / 2, Caption, Color);
}

TQVCandleStickChartValue* TQVCandleStickChartValues::Add(double X, double Open, double Close, double High, double Low,
                                                         double Average, const std::string& Caption,
                                                         TAlphaColor Color) {
  return AddCandle(X, Open, Close, High, Low, Average, Caption, Color);
}

// ---- TQVCandleStickGraphic

void TQVCandleStickGraphic::SetStyle(TBarChartStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TQVCandleStickGraphic::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source->InheritsFrom(TQVCandleStickGraphic::StaticClass()))
    FStyle = static_cast<const TQVCandleStickGraphic*>(Source)->FStyle;
  TQVChartGraphicArea::Assign(Source);
}

void TQVCandleStickGraphic::Published(TPropertyList& List) {
  using G = TQVCandleStickGraphic;
  List.AddObject("Brush", &G::GetBrush);
  List.AddObject("Pen", &G::GetPen);
  List.Add("Style", &G::GetStyle, &G::SetStyle).Default(bcsRectangle);
}

// ---- TQVCandleStickChart

TQVCandleStickChart::TQVCandleStickChart(TComponent* AOwner)
    : TQVHighLowAverageChart(AOwner),
      FUpShape(std::make_unique<TQVCandleStickGraphic>()),
      FDownShape(std::make_unique<TQVCandleStickGraphic>()) {
  FDownShape->GetBrush()->SetColor(0xFFFF0000);
  FUpShape->GetBrush()->SetColor(0xFF008000);
  // Connected after the colours above are set, so those two assignments do not report changes of a
  // series still under construction.
  FUpShape->SetOnChange([this](TObject*) { Changed(); });
  FDownShape->SetOnChange([this](TObject*) { Changed(); });
  SetStyleOrdinal(cssCandle);
  // Without this option GetColor takes the colours from the up and down shapes, so direction
  // decides the colour.
  SetOptions(GetOptions() - coValueColors);
  RecreateChartValues();
}

TQVCandleStickChart::~TQVCandleStickChart() {
  // The handlers capture this and the shapes are destroyed only after this body has run, so they
  // are cut off first; otherwise a late notification would reach a series that is partly gone.
  FUpShape->SetOnChange(nullptr);
  FDownShape->SetOnChange(nullptr);
}

TQVCandleStickChartValues* TQVCandleStickChart::GetValues() const {
  return As<TQVCandleStickChartValues>(TQVChart::GetValues());
}

std::unique_ptr<TQVChartValues> TQVCandleStickChart::CreateChartValues() {
  return std::make_unique<TQVCandleStickChartValues>(this, TQVCandleStickChartValue::StaticClass());
}

void TQVCandleStickChart::CreatePreviewValues() {
  TQVCandleStickChartValues* values = GetValues();
  FillPreview(
      [values] {
        TDateTime d = EncodeDate(2014, 10, 1);
        // About 217.4, the first Close; the candle opens 5 lower.
        const double c = 100 * std::sin(10 * Degrees) + 200;
        values->Add(d, c - 5, c, 10 * std::sin(10 * Degrees) + c + 30, 10 * std::cos(10 * Degrees) + c - 30);
        for (int i = 2; i <= 31; ++i) {
          const double angle = 10 * i * Degrees;
          const double f = 100 * std::sin(angle) + 200;
          const double low = 10 * std::cos(angle) + f - 30, high = 10 * std::sin(angle) + f + 30;
          d = IncDay(d);
          const int day = DayOfWeek(d);
          if (day == 6 || day == 7) continue;
          // Taken from the last candle added and not from the last date, so the chain of Close to
          // Open holds across skipped days.
          const double open = values->GetItem(values->Count() - 1)->GetClose();
          // The factor day / 6 moves the average through the range: day 1 puts it a sixth above
          // Low, day 5 a sixth below High.
          values->Add(d, open, f, high, low, low + day * (high - low) / 6);
        }
      },
      true);
}

void TQVCandleStickChart::SetStyle(TCandleStickStyle Value) {
  if (static_cast<uint8_t>(Value) == FStyle8()) return;
  SetStyleOrdinal(static_cast<uint8_t>(Value));
  Changed();
}

void TQVCandleStickChart::SetUpShape(const TQVCandleStickGraphic* Source) {
  // The settings are copied into the series' own shape, so the object and its change handler stay
  // in place and the caller keeps Source. Null leaves the shape as it is.
  if (Source != nullptr) FUpShape->Assign(Source);
}

void TQVCandleStickChart::SetDownShape(const TQVCandleStickGraphic* Source) {
  if (Source != nullptr) FDownShape->Assign(Source);
}

void TQVCandleStickChart::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source != this && Source->InheritsFrom(TQVCandleStickChart::StaticClass())) {
    const auto* source = static_cast<const TQVCandleStickChart*>(Source);
    FUpShape->Assign(source->FUpShape.get());
    FDownShape->Assign(source->FDownShape.get());
  }
  // The candle style comes over here, as it lives in the base class's style field.
  TQVHighLowAverageChart::Assign(Source);
}

const TQVCandleStickGraphic* TQVCandleStickChart::ShapeOf(const TQVChartValue* Value) const {
  const auto* candle = dynamic_cast<const TQVCandleStickChartValue*>(Value);
  // Never returns null: a missing value, a value of another class and a candle with Close equal to
  // Open all get the down shape, so callers use the result without a test.
  return candle != nullptr && candle->IsUp() ? FUpShape.get() : FDownShape.get();
}

TBarChartStyle TQVCandleStickChart::GetBarStyle(const TQVBarChartValue* Value) const {
  // A value that does not follow its parent's style uses its own; otherwise its direction picks
  // the shape.
  if (Value != nullptr && !Value->GetParentStyle()) return Value->GetStyle();
  return ShapeOf(Value)->GetStyle();
}

TAlphaColor TQVCandleStickChart::GetColor(const TQVChartValue* Value) const {
  if (GetOptions().Contains(coValueColors)) return TQVHighLowAverageChart::GetColor(Value);
  return ShapeOf(Value)->GetBrush()->GetColor();
}

TValueLook TQVCandleStickChart::GetValueLook(const TQVChartValue* Value) const {
  // Without a value there is no direction to choose a shape by, so the series' general look is
  // used.
  if (Value == nullptr) return TQVHighLowAverageChart::GetValueLook(Value);
  const TQVCandleStickGraphic* shape = ShapeOf(Value);
  return {shape->GetBrush(), shape->GetPen(), GetFont(), shape->GetBrush()->GetColor()};
}

std::vector<TAlphaColor> TQVCandleStickChart::GetLegendColors() const {
  // Rising colour first, the same order as the two halves of the series' glyph.
  return {FUpShape->GetBrush()->GetColor(), FDownShape->GetBrush()->GetColor()};
}

void TQVCandleStickChart::DrawGlyph(TCanvas& Canvas, const TQVChartValue* Value, const TRectF& ARect) {
  // Only the fill colour is changed below, so it alone is saved and put back at the end.
  const TAlphaColor saved = Canvas.Fill()->GetColor();
  TFMXCanvasHelper helper(Canvas);
  if (Value != nullptr) {
    // A value's glyph takes the colour of its candle.
    Canvas.Fill()->SetColor(ShapeOf(Value)->GetBrush()->GetColor());
    helper.Rectangle(ARect, GetOpacity());
  } else {
    // The series' glyph shows both kinds of candle: the rising colour on the left, the falling one on the right.
    const TRectF r = FixRect(ARect);
    const float middle = r.Left + (r.Right - r.Left) / 2;
    Canvas.Fill()->SetColor(FUpShape->GetBrush()->GetColor());
    helper.Rectangle(TRectF(r.Left, r.Top, middle, r.Bottom), GetOpacity());
    Canvas.Fill()->SetColor(FDownShape->GetBrush()->GetColor());
    helper.Rectangle(TRectF(middle, r.Top, r.Right, r.Bottom), GetOpacity());
  }
  Canvas.Fill()->SetColor(saved);
}

void TQVCandleStickChart::DrawHLABar(TCanvas& Canvas, const TRectF& Rect, const TQVHighLowAverageChartValue* Value,
                                     bool IsShadow) {
  const auto* candle = dynamic_cast<const TQVCandleStickChartValue*>(Value);
  const TCandleStickStyle style = GetStyle();
  if (candle == nullptr || style > cssTicksAverage) return;
  const auto restore = KeepStrokeColor(Canvas);
  const bool ticks = style == cssTicks || style == cssTicksAverage;
  // Ticks have no body to carry the candle's colour, so their lines take the fill colour; the
  // other styles keep the pen colour for wicks and outlines.
  if (ticks) Canvas.Stroke()->SetColor(Canvas.Fill()->GetColor());
  const TRectF r = FixRect(Rect);
  // The styles with an average are the last ones of the enumeration, hence the comparison. The
  // average is drawn before the candle, so the body lies on top of it.
  if (style >= cssBodyAverage) DrawAverageLine(Canvas, r, Value, hlaLine, IsShadow);
  const TCandleGeometry g = CandleGeometry(r, candle->GetOpen(), candle->GetClose(), candle->GetHigh(),
                                           candle->GetLow(), style, GetOrientation());
  if (g.HasBody) DrawBar(Canvas, g.Body, Value);
  // The geometry is already computed, but DrawLines still reads the value's opacity, so it must
  // not run if the handler called in DrawBar has removed the values.
  if (!ValuesTakenAway()) DrawLines(Canvas, g.Lines, Value);
}

TRectRunStyle TQVCandleStickChart::CandleLook(const TQVChartValue* Value) const {
  const TQVCandleStickGraphic* shape = ShapeOf(Value);
  const TStyleResolver style(*this);
  TRectRunStyle look;
  look.Brush = shape->GetBrush();
  look.Pen = shape->GetPen();
  // The shape's brush colour is the fallback of the style rule, so selection and value colours can
  // still take precedence; without a value the brush colour is used directly.
  look.Fill =
      Value != nullptr ? style.Color(*Value, shape->GetBrush()->GetColor(), true) : shape->GetBrush()->GetColor();
  look.Stroke = shape->GetPen()->GetColor();
  look.Thickness = style.Thickness(*shape->GetPen(), true, Value != nullptr && Value->GetSelected());
  return look;
}

bool TQVCandleStickChart::RunStyle(const TQVBarChartValue* Value, const TValueStyle& Style, const TSeriesLayer& Layer,
                                   const TRectRunStyle& Shadow, TRectRunStyle& Look) const {
  const TCandleStickStyle style = GetStyle();
  // Returning false sends the value to painting one by one. That is needed for a custom draw
  // handler, for a scaled value, and for the styles with an average line, which AddRun does not
  // produce.
  if (GetOnCustomDrawValue() || Style.Scale != 1 || style > cssTicks) return false;
  const TBarChartStyle body = GetBarStyle(Value);
  // AddRun enters bodies as plain rectangles, so other body styles cannot go into a run. Ticks
  // have no body, and their body style does not matter.
  if (style != cssTicks && body != bcsRectangle && body != bcsTriangleUp) return false;
  Look = Layer.Shadow ? Shadow : CandleLook(Value);
  // Ticks are lines in the fill colour.
  if (style == cssTicks) Look.Stroke = Look.Fill;
  Look.Opacity = Style.Opacity;
  return true;
}

void TQVCandleStickChart::AddRun(TRectRunPainter& Runs, const TRectF& Rect, const TQVBarChartValue* Value,
                                 const TRectRunStyle& Look) const {
  const auto* candle = dynamic_cast<const TQVCandleStickChartValue*>(Value);
  if (candle == nullptr) return;
  const TCandleGeometry g = CandleGeometry(FixRect(Rect), candle->GetOpen(), candle->GetClose(), candle->GetHigh(),
                                           candle->GetLow(), GetStyle(), GetOrientation());
  // Body first, then the lines, the same order as in DrawHLABar, so a candle looks the same
  // whichever way it is painted.
  if (g.HasBody) Runs.AddRect(g.Body, Look);
  for (int32_t i = 0; i < g.Lines.Count; ++i) Runs.AddLine(g.Lines.From[i], g.Lines.To[i], Look);
}

void TQVCandleStickChart::Published(TPropertyList& List) {
  using C = TQVCandleStickChart;
  List.Add("Style", &C::GetStyle, &C::SetStyle).Default(cssCandle);
  List.AddObject("UpShape", &C::GetUpShape);
  List.AddObject("DownShape", &C::GetDownShape);
}

// ---- data hint

namespace {

// The hint's line of named numbers of a value, written as the value axis writes them.
std::string NamedValues(const TQVChartAxis* Axis, std::initializer_list<std::pair<const char*, double>> Values) {
  std::string text;
  for (const auto& [name, number] : Values) {
    // The separator goes only between entries, giving for example "High 30  Low 10  Average 20".
    if (!text.empty()) text += "  ";
    text += std::string(name) + " " + TQVCustomChart::HintValueText(Axis, number);
  }
  return text;
}

}  // namespace

std::string TQVHighLowAverageChart::GetHintText(int32_t Index) const {
  const TQVHighLowAverageChartValues* values = GetValues();
  // An index outside the values gives an empty text instead of reaching into the collection.
  if (Index < 0 || Index >= values->Count()) return {};
  const TQVHighLowAverageChartValue* v = values->GetItem(Index);
  return HintCaption() + "\n" + HintValueText(GetHorizontalAxis(), v->GetX()) + "\n" +
         NamedValues(GetVerticalAxis(), {{"High", v->GetHigh()}, {"Low", v->GetLow()}, {"Average", v->GetAverage()}});
}

std::string TQVCandleStickChart::GetHintText(int32_t Index) const {
  const TQVCandleStickChartValues* values = GetValues();
  if (Index < 0 || Index >= values->Count()) return {};
  const TQVCandleStickChartValue* v = values->GetItem(Index);
  // Four lines: the caption, X, then Open with High and Low with Close. The average, which the
  // base series shows, is left out.
  return HintCaption() + "\n" + HintValueText(GetHorizontalAxis(), v->GetX()) + "\n" +
         NamedValues(GetVerticalAxis(), {{"Open", v->GetOpen()}, {"High", v->GetHigh()}}) + "\n" +
         NamedValues(GetVerticalAxis(), {{"Low", v->GetLow()}, {"Close", v->GetClose()}});
}

}  // namespace qv
