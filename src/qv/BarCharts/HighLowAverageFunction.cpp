/*
 * Condenses a period of a source series into one high-low-average or candlestick value.
 * SetFunction turns the function ordinal into one of five private computations and hands it to the
 * base class wrapped in a lambda. A computation copies its period's numbers out with ToArray,
 * reduces them and passes a list that starts with the time stamp to AddValue. AddValue checks the
 * target's kind and fills in the numbers a computation left out, so the computations need not know
 * whether the target is a candlestick series.
 */
#include "qv/BarCharts/HighLowAverageFunction.h"

#include <string>

#include "qv/BarCharts/HighLowAverageChart.h"
#include "qv/rtl/MathUtils.h"
#include "qv/ui/ClassRegistry.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVFMXHighLowAverageChartFunction, TQVFMXCustomChartFunction,
                (MakeInstance<TQVFMXHighLowAverageChartFunction, TComponent>),
                &TQVFMXHighLowAverageChartFunction::Published, 0)

static const TClassRegistration HighLowAverageFunctionRegistration(TQVFMXHighLowAverageChartFunction::StaticClass());

namespace {

// What a period's numbers give: extremes and mean (NaN when a number is NaN), and the first and last number.
struct TPeriodSummary {
  double High = 0;
  double Low = 0;
  double Mean = 0;
  double Close = 0;
  double Open = 0;
};

// Periods are never empty.
TPeriodSummary Summarise(std::span<const double> Data) {
  // Open and Close depend on collection order, not size: 5, 9, 2, 4 gives High 9, Low 2, Mean 5,
  // Open 5, Close 4. An empty span would make front() and back() undefined, hence the
  // precondition.
  TPeriodSummary s;
  s.High = MaxValue(Data);
  s.Low = MinValue(Data);
  s.Mean = Mean(Data);
  s.Open = Data.front();
  s.Close = Data.back();
  return s;
}

}  // namespace

// ---- target

TQVHighLowAverageChart* TQVFMXHighLowAverageChartFunction::GetTargetChart() const noexcept {
  // Null means either no target or a target of another kind; callers cannot tell the two apart
  // here. The qualified call reaches the base's getter, which this one hides.
  return dynamic_cast<TQVHighLowAverageChart*>(TQVFMXCustomChartFunction::GetTargetChart());
}

// The parameter type narrows only this setter. The base's setter can still store another kind of
// series, which is why AddValue checks the target again.
void TQVFMXHighLowAverageChartFunction::SetTargetChart(TQVHighLowAverageChart* Value) {
  TQVFMXCustomChartFunction::SetTargetChart(Value);
}

// ---- storing values

void TQVFMXHighLowAverageChartFunction::AddValue(TQVCustomChart* Chart, std::span<const double> Values) {
  const size_t n = Values.size();
  // Tested before the null check, so a list that is too short raises even when there is no chart
  // to add to.
  if (n < 3)
    throw EQVChartException("High-low-average chart function " + GetNamePath() +
                            ": a value needs at least three numbers (X, High and Low), but " + std::to_string(n) +
                            (n == 1 ? " was" : " were") + " given");
  if (Chart == nullptr) return;
  TQVChartValues* values = Chart->GetValues();
  // The item class is examined before NewTargetValue runs, so a refused target does not end up
  // with a half-filled value.
  if (!values->ItemClass()->InheritsFrom(TQVHighLowAverageChartValue::StaticClass()))
    throw EQVChartException("High-low-average chart function " + GetNamePath() + ": " + Chart->GetNamePath() +
                            " is a " + Chart->ClassName() +
                            ", whose values have no High and Low; the target must be a high-low-average or "
                            "candlestick series");
  using V = TQVCandleStickChartValue;
  TQVChartValue* value = NewTargetValue(Chart);
  value->SetValue(0, Values[0]);
  value->SetValue(V::HighDim, Values[1]);
  value->SetValue(V::LowDim, Values[2]);
  // High 12 and Low 8 give 10. Adding half the distance to Low avoids the sum High + Low, which
  // could overflow for two huge numbers of the same sign.
  value->SetValue(V::AverageDim, n >= 4 ? Values[3] : Values[2] + (Values[1] - Values[2]) / 2);
  // Close and Open are written only to candlestick values. The list carries Close before Open, so
  // {t, 12, 8} stores Close 12 and Open 8, and a fifth number alone replaces just the Close.
  if (value->InheritsFrom(V::StaticClass())) {
    value->SetValue(V::CloseDim, n >= 5 ? Values[4] : Values[1]);
    value->SetValue(V::OpenDim, n >= 6 ? Values[5] : Values[2]);
  }
}

// ---- the computations

void TQVFMXHighLowAverageChartFunction::HighLow(TQVCustomChart* SourceChart, TQVCustomChart* TargetChart,
                                                int32_t IndexLow, int32_t IndexHigh, TDateTime TimeStamp,
                                                int32_t SourceDim, int32_t) {
  // The mean is not passed on, so AddValue places the Average halfway: 1, 2, 9 gives 5 here, where
  // HighLowAverage gives 4. The array from ToArray may be a temporary because the summary keeps
  // copies of the numbers.
  TPeriodSummary s = Summarise(ToArray(SourceChart, IndexLow, IndexHigh, SourceDim));
  AddValue(TargetChart, {TimeStamp, s.High, s.Low});
}

void TQVFMXHighLowAverageChartFunction::HighLowAverage(TQVCustomChart* SourceChart, TQVCustomChart* TargetChart,
                                                       int32_t IndexLow, int32_t IndexHigh, TDateTime TimeStamp,
                                                       int32_t SourceDim, int32_t) {
  TPeriodSummary s = Summarise(ToArray(SourceChart, IndexLow, IndexHigh, SourceDim));
  AddValue(TargetChart, {TimeStamp, s.High, s.Low, s.Mean});
}

void TQVFMXHighLowAverageChartFunction::HighLowMedian(TQVCustomChart* SourceChart, TQVCustomChart* TargetChart,
                                                      int32_t IndexLow, int32_t IndexHigh, TDateTime TimeStamp,
                                                      int32_t SourceDim, int32_t) {
  TPeriodSummary s = Summarise(ToArray(SourceChart, IndexLow, IndexHigh, SourceDim));
  int32_t middle = IndexLow;
  // MedianOf works on the chart and the index range rather than on copied numbers. It also takes
  // an index argument, whose value is not read afterwards.
  double median = MedianOf(SourceChart, IndexLow, IndexHigh, SourceDim, middle);
  // Unlike the catalogue's median, the stamp stays the period's.
  AddValue(TargetChart, {TimeStamp, s.High, s.Low, median});
}

void TQVFMXHighLowAverageChartFunction::MeanStdDev(TQVCustomChart* SourceChart, TQVCustomChart* TargetChart,
                                                   int32_t IndexLow, int32_t IndexHigh, TDateTime TimeStamp,
                                                   int32_t SourceDim, int32_t) {
  double mean = 0, deviation = 0;
  // The numbers 2, 4, 6 have mean 4 and sample deviation 2, which gives High 6, Low 2 and Average
  // 4. High and Low form a band around the mean and need not occur in the period.
  MeanAndStdDev(ToArray(SourceChart, IndexLow, IndexHigh, SourceDim), mean, deviation);
  AddValue(TargetChart, {TimeStamp, mean + deviation, mean - deviation, mean});
}

void TQVFMXHighLowAverageChartFunction::HighLowAverageOpenClose(TQVCustomChart* SourceChart,
                                                                TQVCustomChart* TargetChart, int32_t IndexLow,
                                                                int32_t IndexHigh, TDateTime TimeStamp,
                                                                int32_t SourceDim, int32_t) {
  TPeriodSummary s = Summarise(ToArray(SourceChart, IndexLow, IndexHigh, SourceDim));
  AddValue(TargetChart, {TimeStamp, s.High, s.Low, s.Mean, s.Close, s.Open});
}

// ---- choosing the computation

bool TQVFMXHighLowAverageChartFunction::CanUpdateIncrementally() const {
  // The range test relies on the built-in types having consecutive ordinals from the first to the
  // last named here. A type added between them must compute from its own period's numbers alone,
  // or appending to the source would leave earlier periods stale. Custom functions fall outside
  // because their handler may read anything.
  const uint8_t type = GetFunctionOrdinal();
  return type >= hlfHighLow && type <= hlfHighLowAverageOpenClose;
}

void TQVFMXHighLowAverageChartFunction::SetFunction() {
  using TComputation = void (TQVFMXHighLowAverageChartFunction::*)(TQVCustomChart*, TQVCustomChart*, int32_t, int32_t,
                                                                   TDateTime, int32_t, int32_t);
  TComputation computation = nullptr;
  switch (GetFunctionOrdinal()) {
    case hlfHighLow:
      computation = &TQVFMXHighLowAverageChartFunction::HighLow;
      break;
    case hlfHighLowAverage:
      computation = &TQVFMXHighLowAverageChartFunction::HighLowAverage;
      break;
    case hlfHighLowMedian:
      computation = &TQVFMXHighLowAverageChartFunction::HighLowMedian;
      break;
    case hlfMeanStdDev:
      computation = &TQVFMXHighLowAverageChartFunction::MeanStdDev;
      break;
    case hlfHighLowAverageOpenClose:
      computation = &TQVFMXHighLowAverageChartFunction::HighLowAverageOpenClose;
      break;
    default:
      // The handler is installed directly, without the lambda below, so it receives the source,
      // target and indexes from the base itself.
      SetChartFunction(GetOnCustomFunction());
      return;
  }
  // The member pointer is captured by value, so a later change of type takes effect only when
  // SetFunction runs again. The lambda also holds this and must not be called after the object is
  // gone. TargetDim is passed along to keep the common signature, but the computations ignore it.
  SetChartFunction([this, computation](TQVCustomChart* Source, TQVCustomChart* Target, int32_t Low, int32_t High,
                                       TDateTime Stamp, int32_t SourceDim, int32_t TargetDim) {
    (this->*computation)(Source, Target, Low, High, Stamp, SourceDim, TargetDim);
  });
}

// ---- published

void TQVFMXHighLowAverageChartFunction::Published(TPropertyList& List) {
  using C = TQVFMXHighLowAverageChartFunction;
  PublishFunctionProperties(List);
  // In place of the base's reference: only high-low-average (and candlestick) series qualify.
  List.AddReference("TargetChart", &C::GetTargetChart, &C::SetTargetChart);
  // A new function does not have the declared default, so the default cannot stand for an omitted type.
  List.Add("FunctionType", &C::GetFunctionType, &C::SetFunctionType).Default(hlfHighLowAverageOpenClose).Stored(true);
}

}  // namespace qv
