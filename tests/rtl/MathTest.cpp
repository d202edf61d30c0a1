/*
 * Checks the numeric helpers and the statistics functions, with most weight on the edges of double
 * arithmetic. The helpers cover tolerant comparison, conversion to int64_t, logarithms, powers and
 * ranges. The statistics tests start with a small data set that can be worked out by hand, then
 * move to large offsets, values near the limits of a double, cancelling terms, and empty, single
 * or NaN data. Expected values are compared exactly where the result must be exact and with a
 * tolerance elsewhere.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "qv/rtl.h"

using namespace qv;

TEST(MathUtils, SameValueDefaultTolerance) {
  struct Case {
    double A, B, Epsilon;
    bool Same;
  };
  // An Epsilon of 0 selects the default tolerance, which grows with the operands: a difference of
  // 1E-4 is ignored at 1E9, while 1E-11 already counts at 1. Near zero a fixed floor applies, so 0
  // and 1E-13 are the same. Equal infinities need care because their difference is NaN, and NaN
  // matches nothing, however large the tolerance.
  const Case cases[] = {
      {1, 1 + 1E-13, 0, true},     {1, 1 + 1E-11, 0, false},      {1E9, 1E9 + 1E-4, 0, true},
      {1E9, 1E9 + 0.01, 0, false}, {0, 1E-13, 0, true},           {0, 1E-11, 0, false},
      {-1E-13, 1E-13, 0, true},    {Infinity, Infinity, 0, true}, {Infinity, NegInfinity, 0, false},
      {NaN, NaN, 0, false},        {NaN, 1, 1E300, false},        {1, 1.05, 0.1, true},
      {1, 1.2, 0.1, false},
  };
  for (const auto& c : cases) EXPECT_EQ(SameValue(c.A, c.B, c.Epsilon), c.Same) << c.A << " " << c.B;
  EXPECT_TRUE(IsZero(1E-13));
  EXPECT_FALSE(IsZero(1E-11));
  EXPECT_TRUE(IsZero(-0.05, 0.1));
  EXPECT_TRUE(IsNan(NaN));
  EXPECT_TRUE(IsInfinite(NegInfinity));
  EXPECT_FALSE(IsInfinite(NaN));
}

TEST(MathUtils, IntegerConversions) {
  struct Case {
    double X;
    int64_t Floor, Ceil, Round, Trunc;
  };
  // Round takes ties to the even neighbour, so 0.5 gives 0 and both 1.5 and 2.5 give 2.
  // FormatFloat differs: it rounds ties away from zero and prints 2.5 as "3".
  const Case cases[] = {
      {0.5, 0, 1, 0, 0},
      {1.5, 1, 2, 2, 1},
      {2.5, 2, 3, 2, 2},
      {-0.5, -1, 0, 0, 0},
      {-1.5, -2, -1, -2, -1},
      {-2.5, -3, -2, -2, -2},
      {2.4999, 2, 3, 2, 2},
      {-1.7, -2, -1, -2, -1},
      {3, 3, 3, 3, 3},
      {1E18, 1000000000000000000, 1000000000000000000, 1000000000000000000, 1000000000000000000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Floor(c.X), c.Floor) << c.X;
    EXPECT_EQ(Ceil(c.X), c.Ceil) << c.X;
    EXPECT_EQ(Round(c.X), c.Round) << c.X;
    EXPECT_EQ(Trunc(c.X), c.Trunc) << c.X;
  }
  // int64_t ends near 9.22E18, so 1E19 has no result and must throw, since an out-of-range cast is
  // undefined behaviour in C++.
  for (double bad : {NaN, Infinity, NegInfinity, 1E19, -1E19}) {
    EXPECT_THROW(Floor(bad), EInvalidArgument) << bad;
    EXPECT_THROW(Ceil(bad), EInvalidArgument) << bad;
    EXPECT_THROW(Round(bad), EInvalidArgument) << bad;
    EXPECT_THROW(Trunc(bad), EInvalidArgument) << bad;
  }
  // Exactly -2^63 still fits, so the lower limit of the range check is inclusive.
  EXPECT_EQ(Floor(-9223372036854775808.0), INT64_MIN);
  EXPECT_DOUBLE_EQ(Frac(-1.25), -0.25);
  EXPECT_EQ(Sign(-3.0), -1);
  EXPECT_EQ(Sign(0.0), 0);
  // NaN is neither above nor below zero, so it gets the same answer as zero.
  EXPECT_EQ(Sign(NaN), 0);
  EXPECT_EQ(Sign(2.0), 1);
}

TEST(MathUtils, LogarithmsPowersAndRanges) {
  // The base comes first: LogN(2, 8) is the logarithm of 8 to base 2.
  EXPECT_DOUBLE_EQ(LogN(2, 8), 3);
  EXPECT_DOUBLE_EQ(LogN(10, 1000), 3);
  EXPECT_DOUBLE_EQ(Log10(1000), 3);
  EXPECT_DOUBLE_EQ(Log2(1024), 10);
  EXPECT_EQ(Power(-2, 3), -8);
  EXPECT_EQ(Power(0, 0), 1);
  // A negative base has a real result for whole exponents, as with Power(-2, 3), but a fractional
  // exponent gives NaN rather than an exception.
  EXPECT_TRUE(IsNan(Power(-8, 1.0 / 3)));
  EXPECT_EQ(IntPower(2, -2), 0.25);
  EXPECT_EQ(IntPower(10, 3), 1000);
  EXPECT_EQ(EnsureRange(5, 0, 3), 3);
  EXPECT_EQ(EnsureRange(-1.5, 0.0, 3.0), 0.0);
  // Both bounds belong to the range.
  EXPECT_TRUE(InRange(3, 0, 3));
  EXPECT_FALSE(InRange(3.5, 0.0, 3.0));
  EXPECT_EQ(Min(2, 7), 2);
  EXPECT_EQ(Max(2.5, -7.0), 2.5);
  EXPECT_DOUBLE_EQ(DegToRad(180), std::numbers::pi);
  EXPECT_DOUBLE_EQ(RadToDeg(std::numbers::pi / 2), 90);
}

TEST(Statistics, KnownValues) {
  // Four values in one period, as a chart function sees them.
  const std::vector<double> v{4, 1, 3, 2};
  EXPECT_EQ(Sum(v), 10);
  EXPECT_EQ(Mean(v), 2.5);
  EXPECT_EQ(SumOfSquares(v), 30);
  EXPECT_DOUBLE_EQ(Norm(v), std::sqrt(30.0));
  // The deviations from 2.5 are 1.5, -1.5, 0.5 and -0.5, whose squares add up to 5. The population
  // variance divides that by 4 and the sample variance by 3.
  EXPECT_DOUBLE_EQ(TotalVariance(v), 5);
  EXPECT_DOUBLE_EQ(PopnVariance(v), 1.25);
  EXPECT_DOUBLE_EQ(Variance(v), 5.0 / 3);
  EXPECT_DOUBLE_EQ(StdDev(v), std::sqrt(5.0 / 3));
  EXPECT_DOUBLE_EQ(PopnStdDev(v), std::sqrt(1.25));
  EXPECT_EQ(MinValue(v), 1);
  EXPECT_EQ(MaxValue(v), 4);
  double m = 0, s = 0;
  MeanAndStdDev(v, m, s);
  EXPECT_EQ(m, 2.5);
  EXPECT_DOUBLE_EQ(s, std::sqrt(5.0 / 3));
  EXPECT_EQ(Sum({1.5, 2.5}), 4);
  EXPECT_EQ(MaxValue({-3, -1, -2}), -1);
}

TEST(Statistics, LargeOffsetsKeepTheirVariance) {
  // The deviations from the mean are -6, -3, 3 and 6, with squares adding up to 90; 90/3 is 30 and
  // 90/4 is 22.5. Subtracting large sums of squares would lose this, as doubles near 1E18 are 128
  // apart.
  const std::vector<double> v{1E9 + 4, 1E9 + 7, 1E9 + 13, 1E9 + 16};
  EXPECT_NEAR(Variance(v), 30, 1E-9);
  EXPECT_NEAR(PopnVariance(v), 22.5, 1E-9);
  EXPECT_NEAR(StdDev(v), std::sqrt(30.0), 1E-9);
  EXPECT_EQ(Mean(v), 1E9 + 10);
  // Compensated summation keeps a small addend next to large ones.
  EXPECT_EQ(Sum({1E16, 1, -1E16}), 1);
  // The norm scales before squaring instead of overflowing.
  EXPECT_DOUBLE_EQ(Norm({3E200, 4E200}), 5E200);
}

// Values near the ends of the double range: the sums are scaled first, so the mean does not overflow, equal
// values have no spread, and a spread beyond the double range is infinite rather than NaN.
TEST(Statistics, ValuesNearTheDoubleLimits) {
  struct Case {
    std::vector<double> Data;
    double Mean, PopnVariance, Variance;
  };
  // For 3E150 and 5E150 each deviation is 1E150 and its square 1E300, so dividing the sum by 2 or
  // 1 gives 1E300 or 2E300. For 7E199 and 7.1E199 the squared deviation is about 2.5E395, beyond a
  // double, so the variance is infinite. For the 1E-320 pair the square underflows to 0.
  const Case cases[] = {
      {{1E308, 1E308}, 1E308, 0, 0},
      {{-1E308, -1E308, -1E308}, -1E308, 0, 0},
      {{1.7E308, -1.7E308}, 0, Infinity, Infinity},
      {{7E199, 7.1E199}, 7.05E199, Infinity, Infinity},
      {{3E150, 5E150}, 4E150, 1E300, 2E300},
      {{1E-320, 3E-320}, 2E-320, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Data[0]);
    EXPECT_DOUBLE_EQ(Mean(c.Data), c.Mean);
    EXPECT_DOUBLE_EQ(PopnVariance(c.Data), c.PopnVariance);
    EXPECT_DOUBLE_EQ(Variance(c.Data), c.Variance);
    double m = 0, s = 0;
    MeanAndStdDev(c.Data, m, s);
    EXPECT_FALSE(IsNan(m));
    EXPECT_FALSE(IsNan(s));
  }
}

// Sums are exact before the one rounding of the result, however the terms cancel; standard deviations are
// scaled before squaring, so spreads whose square leaves the double range (above or below) keep their digits.
TEST(Statistics, CancellingTermsAndSpreadsBeyondTheSquares) {
  // Added from left to right in plain doubles, the 1 would vanish into 1E100 and the total would
  // be wrong. The exact sum is 1, and a fifth of it is the mean.
  const std::vector<double> cancelling{1E100, 1, 1E50, -1E100, -1E50};
  EXPECT_EQ(Sum(cancelling), 1);
  EXPECT_EQ(Mean(cancelling), 0.2);
  EXPECT_EQ(Sum({1.7E308, 1.7E308, -1.7E308}), 1.7E308);
  EXPECT_EQ(Sum({1E308, -1E308, 1E-300}), 1E-300);
  struct Case {
    std::vector<double> Data;
    double StdDev, PopnStdDev;
  };
  // The first row writes the spread as a difference of the two doubles, since a literal 1E198
  // could be off by more than the comparison allows. In the last row four deviations of 1E307 give
  // sqrt(4/3) times 1E307 for the sample and 1E307 for the population.
  const Case cases[] = {
      {{7E199, 7.1E199}, (7.1E199 - 7E199) * std::sqrt(0.5), (7.1E199 - 7E199) / 2},
      {{1E-160, 3E-160}, 1E-160 * std::sqrt(2.0), 1E-160},
      {{-1E307, 1E307, -1E307, 1E307}, 2E307 / std::sqrt(3.0), 1E307},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Data[0]);
    EXPECT_DOUBLE_EQ(StdDev(c.Data), c.StdDev);
    EXPECT_DOUBLE_EQ(PopnStdDev(c.Data), c.PopnStdDev);
    double m = 0, s = 0;
    MeanAndStdDev(c.Data, m, s);
    EXPECT_DOUBLE_EQ(s, c.StdDev);
  }
}

TEST(Statistics, EmptySingleAndNanData) {
  const std::vector<double> none;
  for (double r : {Sum(none), Mean(none), StdDev(none), PopnStdDev(none), Variance(none), PopnVariance(none),
                   TotalVariance(none), SumOfSquares(none), Norm(none), MinValue(none), MaxValue(none)})
    EXPECT_EQ(r, 0);
  // Starting at 1 shows that the call really writes both zeros for empty data.
  double m = 1, s = 1;
  MeanAndStdDev(none, m, s);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(s, 0);
  // One value: no spread, and the sample statistics do not divide by zero.
  EXPECT_EQ(StdDev({5}), 0);
  EXPECT_EQ(Variance({5}), 0);
  EXPECT_EQ(PopnVariance({5}), 0);
  EXPECT_EQ(TotalVariance({5}), 0);
  MeanAndStdDev({5}, m, s);
  EXPECT_EQ(m, 5);
  EXPECT_EQ(s, 0);
  EXPECT_TRUE(IsNan(Mean({1, NaN})));
  EXPECT_TRUE(IsNan(StdDev({1, NaN, 3})));
  // A maximum found by comparisons alone could pass over NaN, since every ordered comparison with
  // it is false. The NaN comes last here and first in the next check, so position must not matter.
  EXPECT_TRUE(IsNan(MaxValue({1, NaN})));
  EXPECT_TRUE(IsNan(MinValue({NaN, 1})));
  EXPECT_TRUE(IsNan(Norm({1, NaN})));
  EXPECT_EQ(Sum({Infinity, 1}), Infinity);
  // A NaN or an infinity after a running sum has left the double range still decides the result.
  EXPECT_TRUE(IsNan(Sum({1E308, 1E308, NaN})));
  EXPECT_TRUE(IsNan(Mean({1E308, 1E308, NaN})));
  EXPECT_EQ(Sum({1E308, 1E308, NegInfinity}), NegInfinity);
  // Each square is 1E308, so two of them already exceed the largest double before the NaN is
  // reached.
  EXPECT_TRUE(IsNan(SumOfSquares({1E154, 1E154, NaN})));
}
