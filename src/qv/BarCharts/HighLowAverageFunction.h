#pragma once
// The high-low-average chart function: a chart function that condenses each period of a source series into
// one value of a high-low-average or candlestick series, for example weekly candles from daily prices.
//
// Periods, listening, events and the rebuild are those of every chart function (ChartFunction.h); what
// differs is the computation per period, chosen by FunctionType, over the period's numbers in the read
// dimension:
//
//   hlfHighLow                  High = maximum, Low = minimum; Average halfway between them
//   hlfHighLowAverage           High, Low, Average = mean
//   hlfHighLowMedian            High, Low, Average = the middle number in collection order (or the mean of the
//                               two middle ones), as the median of the catalogue
//   hlfMeanStdDev               High = mean + s, Low = mean - s, Average = mean, s the sample standard deviation
//                               (0 for a period of one value)
//   hlfHighLowAverageOpenClose  High, Low, Average = mean, Close = the period's last number, Open = its first
//   hlfCustom (and ordinals beyond the last type)  OnCustomFunction
//
// A candlestick target takes Close = High and Open = Low from the types that compute no open and close. The
// period's time stamp becomes the X of the value. A NaN among a period's numbers makes its High, Low and
// Average NaN (its Open and Close stay the first and last numbers).
//
// The built-in types depend on nothing but the numbers of their period, so with IncrementalAppend a value
// appended to the source recomputes only the last period, with the same values and notifications as a
// rebuild.

#include <cstdint>
#include <initializer_list>
#include <span>

#include "qv/ChartFunction/ChartFunction.h"

namespace qv {

class TPropertyList;
class TQVHighLowAverageChart;

// Published: Enabled (True), PeriodValue (0; a new function has 0.1, so it is always stored), Period
// (cfpAxisFraction), SourceChart, TargetChart (a high-low-average or candlestick series), IncrementalAppend
// (False), FunctionType (declared default hlfHighLowAverageOpenClose; a new function has hlfHighLowAverage,
// so the type is always stored and a form read back has the type it was written with).
class TQVFMXHighLowAverageChartFunction : public TQVFMXCustomChartFunction {
  QV_CLASS(TQVFMXHighLowAverageChartFunction)
 public:
  explicit TQVFMXHighLowAverageChartFunction(TComponent* AOwner) : TQVFMXCustomChartFunction(AOwner) {}

  TQVHiLoAvgChartFunctionType GetFunctionType() const noexcept {
    return static_cast<TQVHiLoAvgChartFunctionType>(GetFunctionOrdinal());
  }
  void SetFunctionType(TQVHiLoAvgChartFunctionType Value) { SetFunctionOrdinal(static_cast<uint8_t>(Value)); }

  // The series whose values are replaced, a high-low-average or candlestick series (null while the target
  // set through the base class is another kind of series, which a run then refuses). Not owned.
  TQVHighLowAverageChart* GetTargetChart() const noexcept;
  void SetTargetChart(TQVHighLowAverageChart* Value);

  using TQVFMXCustomChartFunction::AddValue;
  // Appends one value to Chart's values (their add without arguments) from Values = X, High, Low [, Average
  // [, Close [, Open]]]: without an Average it lies halfway between High and Low; a candlestick value
  // without Close takes High, without Open Low. The numbers are stored as given, without the setters'
  // Low <= Average <= High corrections; numbers beyond the sixth are not used. Raises EQVChartException for
  // fewer than three numbers and for a Chart whose values are not high-low-average values (nothing is added
  // then). Nothing for a null Chart.
  virtual void AddValue(TQVCustomChart* Chart, std::span<const double> Values);
  void AddValue(TQVCustomChart* Chart, std::initializer_list<double> Values) {
    AddValue(Chart, std::span<const double>(Values.begin(), Values.size()));
  }

  static void Published(TPropertyList& List);

 protected:
  // The computation of the current FunctionType, or OnCustomFunction for hlfCustom and unknown ordinals.
  void SetFunction() override;
  // The built-in types.
  bool CanUpdateIncrementally() const override;

 private:
  // The computations of the types, with the arguments of every chart function computation.
  void HighLow(TQVCustomChart* SourceChart, TQVCustomChart* TargetChart, int32_t IndexLow, int32_t IndexHigh,
               TDateTime TimeStamp, int32_t SourceDim, int32_t TargetDim);
  void HighLowAverage(TQVCustomChart* SourceChart, TQVCustomChart* TargetChart, int32_t IndexLow, int32_t IndexHigh,
                      TDateTime TimeStamp, int32_t SourceDim, int32_t TargetDim);
  void HighLowMedian(TQVCustomChart* SourceChart, TQVCustomChart* TargetChart, int32_t IndexLow, int32_t IndexHigh,
                     TDateTime TimeStamp, int32_t SourceDim, int32_t TargetDim);
  void MeanStdDev(TQVCustomChart* SourceChart, TQVCustomChart* TargetChart, int32_t IndexLow, int32_t IndexHigh,
                  TDateTime TimeStamp, int32_t SourceDim, int32_t TargetDim);
  void HighLowAverageOpenClose(TQVCustomChart* SourceChart, TQVCustomChart* TargetChart, int32_t IndexLow,
                               int32_t IndexHigh, TDateTime TimeStamp, int32_t SourceDim, int32_t TargetDim);
};

}  // namespace qv
