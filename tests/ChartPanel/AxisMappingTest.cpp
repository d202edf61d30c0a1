/*
 * Checks TAxisMapping, a snapshot built from a TQVChartAxis and a plot rectangle, against the axis
 * itself: both map the same values, and the pixels must be equal without tolerance. Configure
 * applies one TMappingCase to a fresh axis, the snapshot is taken only afterwards, and its inverse
 * is then tried on the same values. The remaining tests check related geometry by worked numbers:
 * a rectangle in axis units, polar mapping and hit shapes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "qv/ChartPanel.h"
#include "qv/SeriesPass/AxisMapping.h"

using namespace qv;

namespace {

struct TMappingCase {
  const char* Name;
  TQVChartAxisLocation Location;
  bool Inverted, Logarithmic, LogCycles;
  TQVLogarithmicType LogType;
  double Min, Max;
};

void Configure(TQVChartAxis& Axis, const TMappingCase& C) {
  Axis.SetLocation(C.Location);
  TAxisOptions o = Axis.GetOptions() - aoAutoMinimum - aoAutoMaximum;
  if (C.Inverted) o = o + aoInverted;
  if (C.Logarithmic) o = o + aoLogarithmic;
  Axis.SetOptions(o);
  Axis.SetLogarithmicType(C.LogType);
  Axis.SetLogCycles(C.LogCycles);
  // Needs Min <= Max: a Minimum set above the Maximum raises the Maximum with it.
  Axis.SetMaximum(C.Max);
  Axis.SetMinimum(C.Min);
}

// TheRectangleInAxisUnitsKeepsSecondsOnADateTimeAxis takes entries 1 and 9 by index, so new cases
// belong at the end.
const TMappingCase MappingCases[] = {
    {"linear bottom", calBottom, false, false, false, ltNormal, -5, 45},
    {"linear left", calLeft, false, false, false, ltNormal, 0, 10},
    {"inverted bottom", calBottom, true, false, false, ltNormal, 0, 10},
    {"inverted left", calLeft, true, false, false, ltNormal, 2, 3},
    {"logarithmic", calLeft, false, true, false, ltNormal, 1, 1000},
    {"reversed", calBottom, false, true, false, ltReversed, 1, 1000},
    {"split A", calBottom, false, true, false, ltSplitA, 0, 100},
    {"split B", calLeft, false, true, false, ltSplitB, 0, 100},
    {"log cycles", calBottom, false, true, true, ltNormal, 1, 100000},
    {"date-time days", calBottom, false, false, false, ltNormal, 45000, 45000 + 10.0 / 86400},
};

}  // namespace

// A window of no width (Minimum = Maximum) is shown opened around its value, and a window wider than a
// double can span is mapped on halves: the snapshot maps through the same window as the axis.
TEST(TAxisMapping, MapsEmptyAndHugeWindowsAsTheAxisDoes) {
  const TRectF plot(17, 23, 617, 423);
  const struct { double Min, Max; } windows[] = {{5, 5}, {0, 0}, {-1.7e308, 1.7e308}};
  for (const auto& w : windows) {
    TQVChartAxis axis(nullptr);
    Configure(axis, {"window", calBottom, false, false, false, ltNormal, w.Min, w.Max});
    const TAxisMapping m(axis, plot);
    // The last value, 0.9 times the Minimum, lies off an empty window's own value: for 5 it is
    // 4.5, the lower edge of the opened window.
    for (const double v : {w.Min, w.Max, w.Min / 2 + w.Max / 2, w.Min * 0.9})
      EXPECT_EQ(m.ToPixel(v), axis.AxisToPixel(v, plot)) << w.Min << ".." << w.Max << " at " << v;
  }
}

// Drawing through a snapshot must give every axis mapping's own pixels, and the inverse must return the
// value at that pixel.
TEST(TAxisMapping, GivesTheAxisOwnPixelsAndInvertsThem) {
  const TRectF plot(17, 23, 617, 423);
  for (const TMappingCase& c : MappingCases) {
    TQVChartAxis axis(nullptr);
    Configure(axis, c);
    const TAxisMapping m(axis, plot);
    for (int k = 0; k <= 40; ++k) {
      const double v = c.Min + (c.Max - c.Min) * k / 40.0;
      EXPECT_EQ(m.ToPixel(v), axis.AxisToPixel(v, plot)) << c.Name << " at " << v;
      // For the date-time case the tolerance is about 1.2e-13 days, below the 7.3e-12 between
      // neighbouring doubles near 45000, so the value has to come back exactly.
      if (!c.Logarithmic) {
        // Linear mappings invert to within a millionth of the window, whatever the magnitude of the values.
        EXPECT_NEAR(m.ToValue(m.ToExactPixel(v)), v, (c.Max - c.Min) * 1e-9) << c.Name;
      } else {
        const double back = m.ToValue(m.ToPixel(v));
        EXPECT_NEAR(m.ToPixel(back), m.ToPixel(v), 1.0) << c.Name;
      }
    }
    EXPECT_TRUE(std::isnan(m.ToPixel(std::nan(""))) || c.Logarithmic) << c.Name;
  }
}

// The horizontal axis spreads 10 seconds over 100 pixels, so x = 10 and 20 are seconds 1 and 2.
// Doubles are essential: floats near 45000 are 0.0039 days apart, over five minutes. On the
// vertical axis y = 20 is 8 and y = 80 is 2, and Normalised puts the smaller value in Top.
TEST(TAxisMapping, TheRectangleInAxisUnitsKeepsSecondsOnADateTimeAxis) {
  TQVChartAxis horizontal(nullptr), vertical(nullptr);  // mapped over (0, 0, 100, 100)
  Configure(horizontal, MappingCases[9]);
  Configure(vertical, MappingCases[1]);
  const TRectD r = RectToAxesRect(TRectF(10, 20, 20, 80), &horizontal, &vertical).Normalised();
  const double second = 1.0 / 86400;
  EXPECT_NEAR((r.Left - 45000) / second, 1.0, 1e-6);
  EXPECT_NEAR((r.Right - 45000) / second, 2.0, 1e-6);
  EXPECT_NEAR(r.Top, 2, 1e-9);
  EXPECT_NEAR(r.Bottom, 8, 1e-9);
}

TEST(TPolarMapping, MapsAnglesCounterClockwiseAndBack) {
  // The radius is half the shorter side less the margin: 100 / 2 - 10 = 40.
  const TPolarMapping m = TPolarMapping::Fit(TRectF(0, 0, 200, 100), 10);
  EXPECT_EQ(m.Centre, (TPointD{100, 50}));
  EXPECT_EQ(m.Radius, 40);
  const TPointD top = m.ToPixel(90, 40);
  EXPECT_NEAR(top.X, 100, 1e-9);
  EXPECT_NEAR(top.Y, 10, 1e-9);
  double a, r;
  m.ToPolar({100, 90}, a, r);
  EXPECT_NEAR(a, 270, 1e-9);
  EXPECT_NEAR(r, 40, 1e-9);
}

TEST(THitShape, AnswersRectanglesInPixels) {
  const TRectD sel{10, 10, 20, 20};
  // Edges count as hits, for a point on the border as for two rectangles sharing one corner.
  EXPECT_TRUE(THitShape::Point({10, 20}).Hits(sel));
  EXPECT_FALSE(THitShape::Point({9.99, 15}).Hits(sel));
  EXPECT_TRUE(THitShape::Rect({20, 20, 30, 30}).Hits(sel));
  // The ellipse inscribed in (18, 18, 30, 30) misses the selection's corner (20, 20).
  EXPECT_FALSE(THitShape::Ellipse({19, 19, 31, 31}).Hits(sel));
  EXPECT_TRUE(THitShape::Ellipse({15, 15, 31, 31}).Hits(sel));
  const TPointD triangle[] = {{0, 0}, {40, 0}, {0, 40}};
  EXPECT_TRUE(THitShape::Polygon(triangle).Hits(sel));                // the selection lies inside
  EXPECT_FALSE(THitShape::Polygon(triangle).Hits({30, 30, 35, 35}));  // beyond the diagonal
  // The line runs 5 below the selection's edge at y = 20: a tolerance of 2 falls short, one of
  // exactly 5 reaches it.
  const TPointD line[] = {{0, 25}, {40, 25}};
  EXPECT_FALSE(THitShape::Polyline(line, 2).Hits(sel));
  EXPECT_TRUE(THitShape::Polyline(line, 5).Hits(sel));
  const TPointD crossing[] = {{0, 0}, {40, 40}};
  EXPECT_TRUE(THitShape::Polyline(crossing, 0).Hits(sel));
}
