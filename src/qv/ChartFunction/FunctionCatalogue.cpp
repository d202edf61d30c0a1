// The built-in computations of the chart functions, one per TQVChartFunctionType: each turns the source
// values of one period (in the read dimension) into the values it appends to the target.

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "qv/ChartFunction/ChartFunction.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/ChartPanel/ChartValues.h"
#include "qv/rtl/MathUtils.h"

namespace qv {

namespace {

// The number a computation reads from a value: dimension SourceDim, or the default value for -1.
double ReadValue(const TQVChartValues* Values, int32_t Index, int32_t SourceDim) {
  const TQVChartValue* value = Values->GetItem(Index);
  return SourceDim < 0 ? value->GetDefValue() : value->GetValue(SourceDim);
}

// The computing forms: the numbers of one period to one result; a form may change the time stamp.
namespace computations {

// The period's numbers in a buffer the computations reuse.
std::span<const double> Numbers(const TQVChartValues* V, int32_t Low, int32_t High, int32_t Dim) {
  static thread_local std::vector<double> numbers;
  numbers.clear();
  for (int32_t i = Low; i <= High; ++i) numbers.push_back(ReadValue(V, i, Dim));
  return numbers;
}

// The runtime library's sum and mean: exact before their one rounding, however the terms cancel.
double Sum(const TQVChartValues* V, int32_t Low, int32_t High, TDateTime&, int32_t Dim) {
  return qv::Sum(Numbers(V, Low, High, Dim));
}

double Average(const TQVChartValues* V, int32_t Low, int32_t High, TDateTime&, int32_t Dim) {
  return qv::Mean(Numbers(V, Low, High, Dim));
}

double Minimum(const TQVChartValues* V, int32_t Low, int32_t High, TDateTime&, int32_t Dim) {
  double result = ReadValue(V, Low, Dim);
  for (int32_t i = Low + 1; i <= High; ++i) {
    double x = ReadValue(V, i, Dim);
    // Not "x < result": a NaN replaces the running minimum.
    if (!(x >= result)) result = x;
  }
  return result;
}

double Maximum(const TQVChartValues* V, int32_t Low, int32_t High, TDateTime&, int32_t Dim) {
  double result = ReadValue(V, Low, Dim);
  for (int32_t i = Low + 1; i <= High; ++i) {
    double x = ReadValue(V, i, Dim);
    if (x > result) result = x;
  }
  return result;
}

// The greatest common divisor of the numbers rounded to integers (half to even), folded from the right with
// the truncating remainder, so negative inputs can give a negative result. Numbers beyond the range where
// doubles hold every integer (2^53), NaN and infinities have no such divisor: NaN.
double GreatestCommonDivisor(const TQVChartValues* V, int32_t Low, int32_t High, TDateTime&, int32_t Dim) {
  constexpr double Exact = 9007199254740992.0;
  auto rounded = [&](int32_t i, int64_t& Out) {
    double x = ReadValue(V, i, Dim);
    if (!(std::fabs(x) <= Exact)) return false;
    Out = Round(x);
    return true;
  };
  int64_t result;
  if (!rounded(High, result)) return NaN;
  for (int32_t i = High - 1; i >= Low; --i) {
    int64_t a;
    if (!rounded(i, a)) return NaN;
    int64_t b = result;
    while (b != 0) {
      int64_t r = a % b;
      a = b;
      b = r;
    }
    result = a;
  }
  return static_cast<double>(result);
}

}  // namespace computations

using TComputation = double (*)(const TQVChartValues*, int32_t, int32_t, TDateTime&, int32_t);
using TStatistic = double (*)(std::span<const double>);

}  // namespace

// ---- the helpers descendants share

TQVChartValueTypeArray TQVFMXCustomChartFunction::ToArray(const TQVCustomChart* Chart, int32_t IndexLow,
                                                          int32_t IndexHigh, int32_t SourceDim) {
  TQVChartValueTypeArray data;
  if (Chart == nullptr || IndexHigh < IndexLow) return data;
  data.reserve(static_cast<size_t>(IndexHigh - IndexLow + 1));
  const TQVChartValues* values = Chart->GetValues();
  for (int32_t i = IndexLow; i <= IndexHigh; ++i) data.push_back(ReadValue(values, i, SourceDim));
  return data;
}

double TQVFMXCustomChartFunction::MedianOf(const TQVCustomChart* Chart, int32_t IndexLow, int32_t IndexHigh,
                                           int32_t SourceDim, int32_t& Middle) {
  const TQVChartValues* values = Chart->GetValues();
  const int32_t span = IndexHigh - IndexLow;
  Middle = IndexLow + span / 2;
  if (span % 2 == 0) return ReadValue(values, Middle, SourceDim);
  return (ReadValue(values, Middle, SourceDim) + ReadValue(values, Middle + 1, SourceDim)) / 2;
}

// ---- choosing the computation

bool TQVFMXCustomChartFunction::CanUpdateIncrementally() const {
  return FFunctionType >= cftCopy && FFunctionType <= cftGCD;
}

void TQVFMXCustomChartFunction::SetFunction() {
  TQVChartFunctionEvent function = BuiltInFunction(FFunctionType);
  SetChartFunction(function ? std::move(function) : FOnCustomFunction);
}

TQVChartFunctionEvent TQVFMXCustomChartFunction::BuiltInFunction(uint8_t FunctionType) {
  // The appending forms: run a computing form, then AddValue with its result.
  auto appending = [this](TComputation Compute) -> TQVChartFunctionEvent {
    return [this, Compute](TQVCustomChart* Source, TQVCustomChart* Target, int32_t Low, int32_t High, TDateTime Stamp,
                           int32_t SourceDim, int32_t TargetDim) {
      double result = Compute(Source->GetValues(), Low, High, Stamp, SourceDim);
      AddValue(Target, result, Stamp, TargetDim);
    };
  };
  // The statistics of the runtime library over the period's numbers.
  auto statistic = [this](TStatistic Compute) -> TQVChartFunctionEvent {
    return [this, Compute](TQVCustomChart* Source, TQVCustomChart* Target, int32_t Low, int32_t High, TDateTime Stamp,
                           int32_t SourceDim, int32_t TargetDim) {
      AddValue(Target, Compute(ToArray(Source, Low, High, SourceDim)), Stamp, TargetDim);
    };
  };
  switch (FunctionType) {
    case cftCopy:
      // Every value of the period, all with the period's time stamp.
      return [this](TQVCustomChart* Source, TQVCustomChart* Target, int32_t Low, int32_t High, TDateTime Stamp,
                    int32_t SourceDim, int32_t TargetDim) {
        const TQVChartValues* values = Source->GetValues();
        for (int32_t i = Low; i <= High; ++i) AddValue(Target, ReadValue(values, i, SourceDim), Stamp, TargetDim);
      };
    case cftSum:
      return appending(&computations::Sum);
    case cftMedian:
      // With date-time X the result is stamped with the X of the middle value (the mean X of the two middle
      // values for an even count), so that it stands where the values it came from stand.
      return [this](TQVCustomChart* Source, TQVCustomChart* Target, int32_t Low, int32_t High, TDateTime Stamp,
                    int32_t SourceDim, int32_t TargetDim) {
        int32_t middle = Low;
        double result = MedianOf(Source, Low, High, SourceDim, middle);
        if (Source->GetValues()->GetDateTimeAxes().Contains(0)) Stamp = MedianOf(Source, Low, High, 0, middle);
        AddValue(Target, result, Stamp, TargetDim);
      };
    case cftAverage:
      return appending(&computations::Average);
    case cftMinimum:
      return appending(&computations::Minimum);
    case cftMaximum:
      return appending(&computations::Maximum);
    case cftStdDev:
      return statistic(&qv::StdDev);
    case cftPopnStdDev:
      return statistic(&qv::PopnStdDev);
    case cftVariance:
      return statistic(&qv::Variance);
    case cftPopnVariance:
      return statistic(&qv::PopnVariance);
    case cftTotalVariance:
      return statistic(&qv::TotalVariance);
    case cftSumOfSquares:
      return statistic(&qv::SumOfSquares);
    case cftNorm:
      return statistic(&qv::Norm);
    case cftGCD:
      return appending(&computations::GreatestCommonDivisor);
    default:
      return nullptr;
  }
}

}  // namespace qv
