#pragma once
// Floating-point comparison, rounding, logarithms and statistics.
//
// Routines that turn a double into an integer (Floor, Ceil, Round, Trunc) raise EInvalidArgument for NaN,
// infinities and numbers outside the int64 range instead of leaving the result undefined.

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>

namespace qv {

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double Infinity = std::numeric_limits<double>::infinity();
inline constexpr double NegInfinity = -std::numeric_limits<double>::infinity();

// The tolerance SameValue and IsZero use when Epsilon is 0.
inline constexpr double DefaultResolution = 1E-12;

// |A - B| <= Epsilon. With Epsilon 0 the tolerance is max(min(|A|, |B|) x 1E-12, 1E-12), a relative
// comparison for large numbers and an absolute one near zero. Equal infinities are the same value; NaN is
// never the same as anything.
bool SameValue(double A, double B, double Epsilon = 0);
// |A| <= Epsilon, 1E-12 when Epsilon is 0.
bool IsZero(double A, double Epsilon = 0);
bool IsNan(double A);
bool IsInfinite(double A);

double LogN(double Base, double X);
double Log10(double X);
double Log2(double X);
// Base to the power Exponent; a negative base with an integral exponent gives the signed result, 0^0 is 1.
double Power(double Base, double Exponent);
double IntPower(double Base, int Exponent);

int64_t Floor(double X);
int64_t Ceil(double X);
// Rounds half to even (2.5 -> 2, 3.5 -> 4).
int64_t Round(double X);
int64_t Trunc(double X);
// X minus its integral part, with X's sign.
double Frac(double X);
// -1, 0 or 1; 0 for NaN.
int Sign(double X);

double DegToRad(double Degrees);
double RadToDeg(double Radians);

template <class T>
constexpr T Min(T A, T B) {
  return B < A ? B : A;
}
template <class T>
constexpr T Max(T A, T B) {
  return A < B ? B : A;
}
// Value limited to [AMin, AMax].
template <class T>
constexpr T EnsureRange(T Value, T AMin, T AMax) {
  return Value < AMin ? AMin : (AMax < Value ? AMax : Value);
}
// AMin <= Value <= AMax.
template <class T>
constexpr bool InRange(T Value, T AMin, T AMax) {
  return !(Value < AMin) && !(AMax < Value);
}

// ---- Statistics
//
// Sums are exact before their one rounding, and deviations are computed in two passes around the mean, so a
// large offset (1E9 plus small values) keeps the variance of the small values; deviations are scaled before
// squaring. Empty data give 0 for every routine; a single value
// gives 0 for the sample statistics (StdDev, Variance, MeanAndStdDev) instead of dividing by zero. NaN in the
// data gives NaN.

double Sum(std::span<const double> Data);
double Mean(std::span<const double> Data);
// Sample standard deviation and variance (divided by n - 1).
double StdDev(std::span<const double> Data);
double Variance(std::span<const double> Data);
// Population standard deviation and variance (divided by n).
double PopnStdDev(std::span<const double> Data);
double PopnVariance(std::span<const double> Data);
// Sum of squared deviations from the mean.
double TotalVariance(std::span<const double> Data);
double SumOfSquares(std::span<const double> Data);
// Square root of the sum of squares, without overflow for large values.
double Norm(std::span<const double> Data);
// Mean and sample standard deviation together.
void MeanAndStdDev(std::span<const double> Data, double& AMean, double& AStdDev);
double MinValue(std::span<const double> Data);
double MaxValue(std::span<const double> Data);

double Sum(std::initializer_list<double> Data);
double Mean(std::initializer_list<double> Data);
double StdDev(std::initializer_list<double> Data);
double Variance(std::initializer_list<double> Data);
double PopnStdDev(std::initializer_list<double> Data);
double PopnVariance(std::initializer_list<double> Data);
double TotalVariance(std::initializer_list<double> Data);
double SumOfSquares(std::initializer_list<double> Data);
double Norm(std::initializer_list<double> Data);
void MeanAndStdDev(std::initializer_list<double> Data, double& AMean, double& AStdDev);
double MinValue(std::initializer_list<double> Data);
double MaxValue(std::initializer_list<double> Data);

}  // namespace qv
