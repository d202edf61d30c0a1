#include "qv/rtl/MathUtils.h"

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "qv/rtl/Exceptions.h"
#include "qv/rtl/SysUtils.h"

namespace qv {

namespace {

// 2^63: the first double above the int64 range.
constexpr double Int64Limit = 9223372036854775808.0;

int64_t ToInt64(double X, const char* Routine) {
  if (!(X >= -Int64Limit && X < Int64Limit))
    throw EInvalidArgument(std::string(Routine) + ": " + FloatToStr(X) + " has no 64-bit integer value");
  return static_cast<int64_t>(X);
}

// The sum of F(x) over the data, rounded once: the exact sum is kept as non-overlapping partial sums, so terms
// that cancel (1E100, 1, -1E100) leave what they hide. A NaN or an infinite term decides the result; a running
// sum beyond the double range gives an infinity of its sign (Sum rescales the data for that case).
template <class F>
double ExactSum(std::span<const double> Data, F Term) {
  std::vector<double> partials;
  double special = 0, overflow = 0;
  bool anySpecial = false;
  for (double x : Data) {
    double t = Term(x);
    if (!std::isfinite(t)) {
      special += t;
      anySpecial = true;
      continue;
    }
    if (overflow != 0) continue;  // only a NaN or an infinity further on can still change the result
    size_t kept = 0;
    for (double y : partials) {
      if (std::fabs(t) < std::fabs(y)) std::swap(t, y);
      const double hi = t + y;
      if (!std::isfinite(hi)) {
        overflow = hi;
        break;
      }
      const double lo = y - (hi - t);
      if (lo != 0) partials[kept++] = lo;
      t = hi;
    }
    partials.resize(kept);
    partials.push_back(t);
  }
  if (anySpecial) return special;
  if (overflow != 0) return overflow;
  if (partials.empty()) return 0;
  // Add the partials from the largest down, stopping where the rest cannot change the rounding; a half-way
  // case is rounded by the sign of what lies below it.
  size_t n = partials.size();
  double hi = partials[--n], lo = 0;
  while (n > 0) {
    const double x = hi, y = partials[--n];
    hi = x + y;
    lo = y - (hi - x);
    if (lo != 0) break;
  }
  if (n > 0 && ((lo < 0 && partials[n - 1] < 0) || (lo > 0 && partials[n - 1] > 0))) {
    const double y = lo * 2, x = hi + y;
    if (y == x - hi) hi = x;
  }
  return hi;
}

// The power of two at or just below the largest magnitude in the data, for sums that would overflow (or lose their
// small terms) unscaled; dividing by a power of two is exact. 0 when every value is 0, the value itself when a
// NaN or an infinity is found (which then decides the result).
double DataScale(std::span<const double> Data) {
  double largest = 0;
  for (double x : Data) {
    if (!std::isfinite(x)) return x;
    largest = std::fmax(largest, std::fabs(x));
  }
  if (largest == 0) return 0;
  int exponent = 0;
  std::frexp(largest, &exponent);
  return std::ldexp(1.0, exponent - 1);  // 2^exponent itself is beyond the doubles for the largest values
}

// Mean of the data divided by Scale (a power of two).
double ScaledMean(std::span<const double> Data, double Scale) {
  return ExactSum(Data, [Scale](double x) { return x / Scale; }) / static_cast<double>(Data.size());
}

// Sum of squared deviations from the mean, corrected for the rounding of the mean itself, of the data divided
// by their scale (set to that power of two; 0 for all zeros, the NaN or infinity found): values near the largest
// doubles neither overflow the mean nor turn the squares into inf - inf, and spreads whose square leaves the
// double range keep their digits until the caller scales back (a standard deviation before squaring).
double ScaledSquaredDeviations(std::span<const double> Data, double& Scale) {
  Scale = 1;
  if (Data.size() < 2) return Data.empty() ? 0 : Data[0] - Data[0];  // NaN stays NaN
  Scale = DataScale(Data);
  if (Scale == 0) return 0;
  if (!std::isfinite(Scale)) return Scale - Scale;  // NaN for infinities, as their deviations are undefined
  const double n = static_cast<double>(Data.size());
  const double m = ScaledMean(Data, Scale);
  const double scale = Scale;
  const double dev = ExactSum(Data, [m, scale](double x) { return x / scale - m; });
  const double sq = ExactSum(Data, [m, scale](double x) { return (x / scale - m) * (x / scale - m); });
  const double r = sq - dev * dev / n;
  return r < 0 ? 0 : r;
}

// Squared deviations divided by Divisor, scaled back: squared for a variance, as a root for a deviation.
double Spread(std::span<const double> Data, double Divisor, bool Root) {
  double scale = 1;
  const double r = ScaledSquaredDeviations(Data, scale);
  if (Data.size() < 2 || Divisor <= 0) return r;
  return Root ? std::sqrt(r / Divisor) * scale : r / Divisor * scale * scale;
}

double SquaredDeviations(std::span<const double> Data) { return Spread(Data, 1, false); }

double Extreme(std::span<const double> Data, bool Maximum) {
  if (Data.empty()) return 0;
  double r = Data[0];
  for (double x : Data) {
    if (std::isnan(x)) return x;
    if (Maximum ? x > r : x < r) r = x;
  }
  return r;
}

std::span<const double> AsSpan(std::initializer_list<double> Data) { return {Data.begin(), Data.size()}; }

}  // namespace

bool SameValue(double A, double B, double Epsilon) {
  if (A == B) return true;
  if (std::isinf(A) || std::isinf(B)) return false;  // an infinite tolerance would match opposite infinities
  if (Epsilon == 0) {
    const double m = std::fmin(std::fabs(A), std::fabs(B)) * DefaultResolution;
    Epsilon = m > DefaultResolution ? m : DefaultResolution;
  }
  return std::fabs(A - B) <= Epsilon;
}

bool IsZero(double A, double Epsilon) { return std::fabs(A) <= (Epsilon == 0 ? DefaultResolution : Epsilon); }
bool IsNan(double A) { return std::isnan(A); }
bool IsInfinite(double A) { return std::isinf(A); }

double LogN(double Base, double X) { return std::log(X) / std::log(Base); }
double Log10(double X) { return std::log10(X); }
double Log2(double X) { return std::log2(X); }
double Power(double Base, double Exponent) { return std::pow(Base, Exponent); }
double IntPower(double Base, int Exponent) { return std::pow(Base, static_cast<double>(Exponent)); }

int64_t Floor(double X) { return ToInt64(std::floor(X), "Floor"); }
int64_t Ceil(double X) { return ToInt64(std::ceil(X), "Ceil"); }
int64_t Round(double X) { return ToInt64(std::nearbyint(X), "Round"); }
int64_t Trunc(double X) { return ToInt64(std::trunc(X), "Trunc"); }
double Frac(double X) { return X - std::trunc(X); }
int Sign(double X) { return X > 0 ? 1 : (X < 0 ? -1 : 0); }

double DegToRad(double Degrees) { return Degrees * (std::numbers::pi / 180.0); }
double RadToDeg(double Radians) { return Radians * (180.0 / std::numbers::pi); }

// ---- Statistics

double Sum(std::span<const double> Data) {
  const double sum = ExactSum(Data, [](double x) { return x; });
  if (std::isfinite(sum)) return sum;
  // A running sum beyond the double range: add the data divided by their scale, which cannot overflow.
  const double scale = DataScale(Data);
  if (!std::isfinite(scale)) return sum;  // a NaN or an infinity in the data decided the sum
  return ExactSum(Data, [scale](double x) { return x / scale; }) * scale;
}

double Mean(std::span<const double> Data) {
  if (Data.empty()) return 0;
  const double scale = DataScale(Data);
  if (scale == 0) return 0;
  if (!std::isfinite(scale)) return Sum(Data) / static_cast<double>(Data.size());
  return ScaledMean(Data, scale) * scale;
}

double TotalVariance(std::span<const double> Data) { return SquaredDeviations(Data); }

double PopnVariance(std::span<const double> Data) { return Spread(Data, static_cast<double>(Data.size()), false); }
double Variance(std::span<const double> Data) { return Spread(Data, static_cast<double>(Data.size()) - 1, false); }
double PopnStdDev(std::span<const double> Data) { return Spread(Data, static_cast<double>(Data.size()), true); }
double StdDev(std::span<const double> Data) { return Spread(Data, static_cast<double>(Data.size()) - 1, true); }

double SumOfSquares(std::span<const double> Data) {
  return ExactSum(Data, [](double x) { return x * x; });
}

double Norm(std::span<const double> Data) {
  double scale = 0;
  for (double x : Data) {
    if (std::isnan(x)) return x;
    scale = std::fmax(scale, std::fabs(x));
  }
  if (scale == 0) return 0;
  if (std::isinf(scale)) return scale;
  return scale * std::sqrt(ExactSum(Data, [scale](double x) { return (x / scale) * (x / scale); }));
}

void MeanAndStdDev(std::span<const double> Data, double& AMean, double& AStdDev) {
  AMean = Mean(Data);
  AStdDev = StdDev(Data);
}

double MinValue(std::span<const double> Data) { return Extreme(Data, false); }
double MaxValue(std::span<const double> Data) { return Extreme(Data, true); }

double Sum(std::initializer_list<double> Data) { return Sum(AsSpan(Data)); }
double Mean(std::initializer_list<double> Data) { return Mean(AsSpan(Data)); }
double StdDev(std::initializer_list<double> Data) { return StdDev(AsSpan(Data)); }
double Variance(std::initializer_list<double> Data) { return Variance(AsSpan(Data)); }
double PopnStdDev(std::initializer_list<double> Data) { return PopnStdDev(AsSpan(Data)); }
double PopnVariance(std::initializer_list<double> Data) { return PopnVariance(AsSpan(Data)); }
double TotalVariance(std::initializer_list<double> Data) { return TotalVariance(AsSpan(Data)); }
double SumOfSquares(std::initializer_list<double> Data) { return SumOfSquares(AsSpan(Data)); }
double Norm(std::initializer_list<double> Data) { return Norm(AsSpan(Data)); }
void MeanAndStdDev(std::initializer_list<double> Data, double& AMean, double& AStdDev) {
  MeanAndStdDev(AsSpan(Data), AMean, AStdDev);
}
double MinValue(std::initializer_list<double> Data) { return MinValue(AsSpan(Data)); }
double MaxValue(std::initializer_list<double> Data) { return MaxValue(AsSpan(Data)); }

}  // namespace qv
