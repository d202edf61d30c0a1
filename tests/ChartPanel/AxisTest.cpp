/*
 * Tests TQVChartAxis from its settings to its output: mapping values to pixels and back, choosing
 * tick steps, zooming, formatting labels, deriving an automatic range from bound series, and
 * copying or storing the settings. MakeAxis gives an axis with a fixed range, while TTestSeries
 * feeds axes that compute their own through UpdateAxisValues. Ticks are asked for with a
 * TRecordingCanvas, and the step and start that were found are read back from the axis's grid
 * afterwards. Three windows recur throughout: the range Minimum..Maximum, the zoom window inside
 * it, and the display window, which differs from the zoom window when that has no width.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "qv/ChartBasics/QVObjects.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartList.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/ChartPanel/ChartValues.h"
#include "qv/rtl/DateUtils.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;

namespace {

constexpr double NaNValue = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// An axis over a fixed range, set by hand.
std::unique_ptr<TQVChartAxis> MakeAxis(TQVChartAxisLocation Location, double Min, double Max, TAxisOptions Extra = {}) {
  auto axis = std::make_unique<TQVChartAxis>(nullptr);
  axis->SetLocation(Location);
  // Setting an end by hand also switches off its automatic bit, so the range stays fixed when
  // series are bound later. The Maximum goes first; a Minimum above it would raise it.
  axis->SetMaximum(Max);
  axis->SetMinimum(Min);
  axis->SetOptions(axis->GetOptions() + Extra);
  return axis;
}

// X/Y values, as the series that bind to vertical axes have them.
class TXYTestValues : public TQVChartValues {
 public:
  explicit TXYTestValues(TPersistent* AOwner) : TQVChartValues(AOwner, TQVChartValue::StaticClass()) {
    SetDimensionCount(2);
  }
};

// A minimal series for binding to axes. With IgnoreAxes it still holds values and can be bound,
// but its values must not count in an axis's range.
class TTestSeries : public TQVCustomChart {
 public:
  explicit TTestSeries(bool IgnoreAxes = false) : TQVCustomChart(nullptr) {
    // Has to run in this constructor: while the base constructor runs, a virtual call does not yet
    // reach the CreateChartValues override below.
    RecreateChartValues();
    if (IgnoreAxes) SetAxesHints({ahIgnoreAxes});
  }
  void AddY(std::initializer_list<double> Ys) {
    // X restarts at 0 on each call, so two series filled by one call each share the X values 0, 1,
    // 2, which lets the stacking test add them point by point. A second call on the same series
    // would repeat X values.
    double x = 0;
    for (double y : Ys) GetValues()->Add({x++, y});
  }

 protected:
  std::unique_ptr<TQVChartValues> CreateChartValues() override { return std::make_unique<TXYTestValues>(this); }
};

}  // namespace

// ---- mapping

TEST(ChartAxisMapping, LinearVerticalHorizontalAndPositions) {
  // Start and End are percentages of the rectangle's side, since 0..100 covers the 200-pixel side
  // of the calRight case too. There 2.5 is a quarter of the window and lies a quarter of 200
  // pixels above the bottom: 250 - 50 = 200. Vertical axes grow upwards, horizontal ones to the
  // right, and aoInverted swaps the ends.
  struct Case {
    TQVChartAxisLocation Location;
    TAxisOptions Options;
    int32_t Start, End;
    TRectF Rect;
    double Value;
    float Pixel;
  };
  const TRectF r100{0, 0, 100, 100};
  const Case cases[] = {
      {calLeft, {}, 0, 100, r100, 0, 100},
      {calLeft, {}, 0, 100, r100, 10, 0},
      {calLeft, {}, 0, 100, r100, 5, 50},
      {calLeft, {aoInverted}, 0, 100, r100, 0, 0},
      {calRight, {}, 0, 100, {0, 50, 20, 250}, 2.5, 200},
      {calBottom, {}, 20, 80, r100, 0, 20},
      {calBottom, {}, 20, 80, r100, 10, 80},
      {calBottom, {aoInverted}, 0, 100, {10, 0, 110, 5}, 0, 110},
      {calTop, {}, 0, 100, r100, 15, 150},  // outside the window: no clamping
  };
  for (const Case& c : cases) {
    auto axis = MakeAxis(c.Location, 0, 10, c.Options);
    axis->SetEndPosition(c.End);
    axis->SetStartPosition(c.Start);
    EXPECT_FLOAT_EQ(axis->AxisToPixel(c.Value, c.Rect), c.Pixel) << int(c.Location) << " " << c.Value;
  }
}

TEST(ChartAxisMapping, LogarithmicEdgeAndInverseClamps) {
  // The value 10 is a tenth of the window, and 1 + 10 * 0.1 = 2 gives the log 2 in the expected
  // pixel; the Maximum gives 1 + 10 = 11 and so the full length. Adding 1 keeps a Minimum of 0
  // mappable.
  auto log = MakeAxis(calBottom, 0, 100, {aoLogarithmic});
  EXPECT_FLOAT_EQ(log->AxisToPixel(10, {0, 0, 110, 10}), 32);  // CanvasRound(110 log 2 / log 11)

  auto lin = MakeAxis(calBottom, 0, 50);
  const TRectF r{0, 0, 100, 100};
  // PixelToAxis turns a position into a value and clamps it to the window. UnboundPixelToAxis
  // turns a distance into a difference of values: 10 of 100 pixels over a window of 50 is 5,
  // whatever the Minimum is.
  EXPECT_DOUBLE_EQ(lin->PixelToAxis(-5, r, false), 0);
  EXPECT_DOUBLE_EQ(lin->PixelToAxis(500, r, false), 50);
  EXPECT_DOUBLE_EQ(lin->PixelToAxis(50, r, false), 25);
  EXPECT_DOUBLE_EQ(lin->UnboundPixelToAxis(10, r), 5);
  EXPECT_DOUBLE_EQ(lin->UnboundPixelToAxis(-300, r), -150);  // not clamped
  lin->SetZoomMinimum(10);
  lin->SetZoomMaximum(20);
  // The last argument chooses the window: false maps over the zoom window 10..20, so the middle is
  // 15; true ignores the zoom and maps over 0..50.
  EXPECT_DOUBLE_EQ(lin->PixelToAxis(50, r, false), 15);
  EXPECT_DOUBLE_EQ(lin->PixelToAxis(50, r, true), 25);  // the full range

  // Logarithmic distances are clamped to the window; the sign is kept.
  EXPECT_DOUBLE_EQ(log->UnboundPixelToAxis(110, {0, 0, 110, 10}), 100);
  EXPECT_DOUBLE_EQ(log->UnboundPixelToAxis(-500, {0, 0, 110, 10}), -100);
  EXPECT_DOUBLE_EQ(log->UnboundPixelToAxis(10, {0, 0, 0, 10}), 0);  // no length
}

TEST(ChartAxisMapping, EveryMappingInvertsItsPixels) {
  struct Case {
    TQVChartAxisLocation Location;
    TAxisOptions Options;
    TQVLogarithmicType Type;
    bool Cycles;
    double Min, Max;
  };
  const Case cases[] = {
      {calBottom, {}, ltNormal, false, -50, 150},
      {calLeft, {aoInverted}, ltNormal, false, -50, 150},
      {calBottom, {aoLogarithmic}, ltNormal, false, 0, 100},
      {calLeft, {aoLogarithmic}, ltNormal, false, 0, 100},
      {calBottom, {aoLogarithmic, aoInverted}, ltReversed, false, 0, 100},
      {calLeft, {aoLogarithmic}, ltReversed, false, -10, 10},
      {calBottom, {aoLogarithmic}, ltSplitA, false, 0, 100},
      {calLeft, {aoLogarithmic, aoInverted}, ltSplitB, false, 0, 100},
      {calBottom, {aoLogarithmic}, ltNormal, true, 20, 5000},
      {calLeft, {aoLogarithmic}, ltNormal, true, 10, 1000},
      {calRight, {aoLogarithmic, aoInverted}, ltSplitA, true, 3, 700},
  };
  // The rectangle starts away from 0 on both sides, so a mapping that forgot the origin would
  // fail. Both sides are 400 pixels long, which lets one loop serve horizontal and vertical axes.
  const TRectF r{20, 10, 420, 410};
  for (const Case& c : cases) {
    auto axis = MakeAxis(c.Location, c.Min, c.Max, c.Options);
    axis->SetLogarithmicType(c.Type);
    axis->SetLogCycles(c.Cycles);
    SCOPED_TRACE(std::to_string(int(c.Location)) + " type " + std::to_string(int(c.Type)) + " cycles " +
                 std::to_string(c.Cycles));
    const float lo = axis->IsVertical() ? r.Top : r.Left;
    for (float p = lo; p <= lo + 400; p += 1) {
      const double v = axis->PixelToAxis(p, r, false);
      // ASSERT ends the test at the first bad pixel instead of reporting up to 401 of them. The
      // range is checked before the round trip, because a value outside the window would point to
      // a fault in the inverse alone.
      ASSERT_GE(v, c.Min - 1e-9);
      ASSERT_LE(v, c.Max + 1e-9);
      ASSERT_FLOAT_EQ(axis->AxisToPixel(v, r), p) << v;
    }
    // Values come back within the values of the neighbouring pixels.
    for (double v = c.Min; v <= c.Max; v += (c.Max - c.Min) / 37) {
      const float p = axis->AxisToPixel(v, r);
      // A value is rounded to a pixel on the way out, so it can only be expected back to about
      // that pixel's width. The slope is the value span from the pixel before to the pixel after:
      // 1 for the window -50..150 on 400 pixels, where a pixel is worth 0.5. At the ends
      // PixelToAxis clamps, which narrows the span to one pixel.
      const double slope = std::fabs(axis->PixelToAxis(p + 1, r, false) - axis->PixelToAxis(p - 1, r, false));
      EXPECT_NEAR(axis->PixelToAxis(p, r, false), v, slope + 1e-9);
    }
  }
}

TEST(ChartAxisMapping, OddNumbersNeverCrash) {
  auto axis = MakeAxis(calBottom, 0, 10, {aoLogarithmic});
  axis->SetLogCycles(true);
  const TRectF r{0, 0, 100, 100};
  // A NaN value has to stay recognisable as NaN in the pixel, while minus infinity, for which a
  // logarithm has no ordinary answer, must still give something other than NaN.
  EXPECT_TRUE(std::isnan(axis->AxisToPixel(NaNValue, r)));
  EXPECT_FALSE(std::isnan(axis->AxisToPixel(-Inf, r)));
  // A window reaching 0 cannot be divided into cycles: the plain logarithmic mapping applies.
  auto plain = MakeAxis(calBottom, 0, 10, {aoLogarithmic});
  for (double v : {0.0, 1.0, 5.0, 10.0}) EXPECT_FLOAT_EQ(axis->AxisToPixel(v, r), plain->AxisToPixel(v, r));
  // So does a base of 1 or less.
  auto base1 = MakeAxis(calBottom, 10, 1000, {aoLogarithmic});
  base1->SetLogCycles(true);
  auto plain2 = MakeAxis(calBottom, 10, 1000, {aoLogarithmic});
  for (int32_t b : {1, 0, -3}) {
    base1->SetLogBase(b);
    for (double v : {10.0, 100.0, 700.0}) EXPECT_FLOAT_EQ(base1->AxisToPixel(v, r), plain2->AxisToPixel(v, r));
  }
  // An empty window is shown opened around its value (4.5..5.5 for 5), so the value lies inside, and the
  // mapping still inverts; an empty rectangle maps to its origin.
  auto empty = MakeAxis(calBottom, 5, 5, {aoLogarithmic});
  // The logarithmic mapping does not put the middle of the window in the middle of the rectangle:
  // log 6 / log 11 places 5 near pixel 75. Hence only a position inside is required here, and the
  // linear axis below is the one expected at 50. Pixel 75 maps back to about 5.004, within the
  // 0.01 allowed.
  const float at = empty->AxisToPixel(5, r);
  EXPECT_GT(at, 0);
  EXPECT_LT(at, 100);
  EXPECT_NEAR(empty->PixelToAxis(at, r, false), 5, 0.01);
  EXPECT_FLOAT_EQ(MakeAxis(calBottom, 5, 5)->AxisToPixel(5, r), 50);
  EXPECT_FLOAT_EQ(MakeAxis(calBottom, 0, 10)->AxisToPixel(5, {30, 0, 30, 0}), 30);
}

TEST(ChartAxisMapping, LogCycles) {
  // Each entry holds the upper end of a cycle and a weight, the share of that cycle the range
  // covers. The first entry only marks where the cycles begin and weighs 0, so n cycles give n + 1
  // entries.
  auto cycles = CalcLogCycles(10, 1000, 10);
  ASSERT_EQ(cycles.size(), 3u);
  EXPECT_DOUBLE_EQ(cycles[0].Value, 10);
  EXPECT_DOUBLE_EQ(cycles[1].Value, 100);
  EXPECT_DOUBLE_EQ(cycles[2].Value, 1000);
  EXPECT_DOUBLE_EQ(cycles[0].Weight, 0);
  EXPECT_DOUBLE_EQ(cycles[1].Weight, 1);
  EXPECT_DOUBLE_EQ(cycles[2].Weight, 1);

  // Ends that are not powers of the base give partial cycles. From 20 to 100 is 80 of the 90 units
  // in 10..100, and from 100 to 500 is 400 of the 900 units in 100..1000. The shares are linear
  // within a cycle, not logarithmic.
  cycles = CalcLogCycles(20, 500, 10);
  ASSERT_EQ(cycles.size(), 3u);
  EXPECT_DOUBLE_EQ(cycles[2].Value, 1000);
  EXPECT_DOUBLE_EQ(cycles[1].Weight, 80.0 / 90);
  EXPECT_DOUBLE_EQ(cycles[2].Weight, 400.0 / 900);

  cycles = CalcLogCycles(20, 50, 10);  // one cycle: the share of the range
  ASSERT_EQ(cycles.size(), 2u);
  EXPECT_DOUBLE_EQ(cycles[1].Weight, 30.0 / 90);

  // Base 2 gives four cycles between 4 and 64, ending at 8, 16, 32 and 64, plus the starting
  // entry.
  cycles = CalcLogCycles(4, 64, 2);
  ASSERT_EQ(cycles.size(), 5u);
  EXPECT_DOUBLE_EQ(cycles[4].Value, 64);

  for (double bad : {0.0, -1.0, NaNValue}) {
    // A plain try block is used because EXPECT_THROW does not look at the message. ADD_FAILURE is
    // reached only if nothing was thrown.
    try {
      CalcLogCycles(bad, 10, 10);
      ADD_FAILURE() << bad;
    } catch (const Exception& E) {
      EXPECT_STREQ(E.what(), "Illegal Value entered for log cycles!");
    }
    EXPECT_THROW(CalcLogCycles(10, bad, 10), Exception);
  }

  // Ranges that cannot be divided give one cycle over the whole window.
  struct Fallback {
    double Min, Max, Base;
  };
  // The cases are, in order, two bases of 1 or less, a span of 600 decades, an infinite end, ends
  // in the wrong order, and a range wholly below 1. The two entries with weights 0 and 1 leave the
  // whole axis to a single cycle. Unlike a bound of 0, -1 or NaN, none of these throws.
  for (const Fallback& f : {Fallback{10, 1000, 1}, Fallback{10, 1000, 0.5}, Fallback{1e-300, 1e300, 10},
                            Fallback{10, Inf, 10}, Fallback{500, 20, 10}, Fallback{0.001, 0.05, 10}}) {
    cycles = CalcLogCycles(f.Min, f.Max, f.Base);
    ASSERT_EQ(cycles.size(), 2u) << f.Min << " " << f.Max << " " << f.Base;
    EXPECT_EQ(cycles[0].Weight, 0);
    EXPECT_EQ(cycles[1].Weight, 1);
  }

  // Each decade of 10..1000 gets half of a 400-pixel axis.
  auto axis = MakeAxis(calBottom, 10, 1000, {aoLogarithmic});
  // Both cycles weigh 1, so 100 falls exactly halfway, and the inverse has to find it again from
  // pixel 200.
  axis->SetLogCycles(true);
  const TRectF r{0, 0, 400, 10};
  EXPECT_FLOAT_EQ(axis->AxisToPixel(10, r), 0);
  EXPECT_FLOAT_EQ(axis->AxisToPixel(100, r), 200);
  EXPECT_FLOAT_EQ(axis->AxisToPixel(1000, r), 400);
  EXPECT_DOUBLE_EQ(axis->PixelToAxis(200, r, false), 100);
}

// ---- ticks

TEST(ChartAxisTicks, NewSpacing) {
  struct Case {
    double X, Step;
  };
  // The result lies above the argument even when that is round already: 1 gives 2 and 250 gives
  // 500. The steps are not the same in all magnitudes, as 12 goes to 25 but 0.012 to 0.02. Zero,
  // negative, NaN and infinite arguments give 0, which stands for no usable step.
  for (const Case& c : {Case{0.3, 0.5}, Case{1, 2}, Case{7, 10}, Case{12, 25}, Case{30, 50}, Case{99, 100},
                        Case{250, 500}, Case{0.012, 0.02}, Case{0, 0}, Case{-4, 0}, Case{NaNValue, 0}, Case{Inf, 0}})
    EXPECT_DOUBLE_EQ(NewSpacing(c.X), c.Step) << c.X;
  // The smallest positive double must not underflow to a step of 0, which would mean no step, and
  // a huge argument must not overflow to infinity.
  EXPECT_GT(NewSpacing(5e-324), 0);
  EXPECT_TRUE(std::isfinite(NewSpacing(1e300)));
}

TEST(ChartAxisTicks, LabelSpacing) {
  struct Case {
    double LabelIncrement, MinStepIncrement, Step;
  };
  // With neither setting the step comes out at 25. A LabelIncrement replaces it, a
  // MinStepIncrement raises it to at least that size (25 becomes 30), and a negative
  // LabelIncrement gives 0.
  for (const Case& c : {Case{0, 0, 25}, Case{7, 0, 7}, Case{0, 30, 30}, Case{-5, 0, 0}}) {
    auto axis = MakeAxis(calBottom, 0, 100);
    axis->SetLabelIncrement(c.LabelIncrement);
    axis->SetMinStepIncrement(c.MinStepIncrement);
    TRecordingCanvas canvas(600, 100);
    EXPECT_DOUBLE_EQ(axis->GetLabelSpacing(canvas, {0, 0, 500, 50}, 0, 100), c.Step) << c.LabelIncrement;
  }
  auto axis = MakeAxis(calBottom, 0, 100);
  TRecordingCanvas canvas(600, 100);
  // A window without width still gets a step of 1, so a caller has something to walk with; an
  // infinite one gets 0.
  EXPECT_DOUBLE_EQ(axis->GetLabelSpacing(canvas, {0, 0, 500, 50}, 3, 3), 1);  // empty window
  EXPECT_DOUBLE_EQ(axis->GetLabelSpacing(canvas, {0, 0, 500, 50}, 0, Inf), 0);
}

TEST(ChartAxisTicks, MajorGridSpacingDoublesAndStaysBounded) {
  auto axis = MakeAxis(calBottom, 0, 100);
  // Labels 100 wide never fit a 20-pixel step: the step doubles once, then the label measure is the step.
  EXPECT_DOUBLE_EQ(axis->GetMajorGridSpacing(10, 20, 500, 0, 10, [](const std::string&) { return 100.0f; }), 20);
  EXPECT_DOUBLE_EQ(axis->GetMajorGridSpacing(10, 200, 500, 0, 10, [](const std::string&) { return 100.0f; }), 10);
  // A measure that keeps growing, or no room at all, still ends.
  float grow = 1;
  // The measure doubles at each call, so labels never come to fit. The loop needs its own bound to
  // end here, and the check asks only that it widened the step at all.
  const double s = axis->GetMajorGridSpacing(1, 0, 500, 0, 0, [&](const std::string&) { return grow *= 2; });
  EXPECT_GT(s, 1);
  EXPECT_DOUBLE_EQ(axis->GetMajorGridSpacing(1, 0, 500, 0, 0, [](const std::string&) { return 0.0f; }), 1);
  // An explicit increment wins over the labels, however wide they measure.
  axis->SetLabelIncrement(3);
  EXPECT_DOUBLE_EQ(axis->GetMajorGridSpacing(1, 0, 500, 0, 0, [](const std::string&) { return 1e9f; }), 3);
}

TEST(ChartAxisTicks, TickWalk) {
  struct Case {
    double Max, ZoomMin, ZoomMax;
    bool Snap;
    std::vector<double> Ticks;
    double Start;
  };
  // Ticks run from high to low. With snapping they are multiples of the step: below 88 the first
  // multiple of 10 is 80. Without snapping they are counted down from the Maximum, not from the
  // zoom window: 105 - 20 = 85 is the first one inside, and 15 the last above 12. The reported
  // start is then the zoom maximum itself, 88.
  const Case cases[] = {
      {100, 0, 100, true, {100, 75, 50, 25, 0}, 100},
      {105, 12, 88, true, {80, 70, 60, 50, 40, 30, 20}, 80},
      {105, 12, 88, false, {85, 75, 65, 55, 45, 35, 25, 15}, 88},
  };
  for (const Case& c : cases) {
    auto axis = MakeAxis(calBottom, 0, c.Max);
    axis->SetSnapGrid(c.Snap);
    axis->SetZoomMaximum(c.ZoomMax);
    axis->SetZoomMinimum(c.ZoomMin);
    TRecordingCanvas canvas(600, 100);
    EXPECT_EQ(axis->GetTickValues(canvas, {0, 0, 500, 50}), c.Ticks) << c.ZoomMin << ".." << c.ZoomMax;
    EXPECT_DOUBLE_EQ(axis->GetGrid()->GetMajorGridStart(), c.Start);
    EXPECT_DOUBLE_EQ(axis->GetGrid()->GetMajorGridInterval(), c.Ticks[0] - c.Ticks[1]);
    // Measuring labels may save the canvas state; a depth of 0 shows that each save was restored.
    EXPECT_EQ(canvas.StateDepth(), 0);
  }
}

TEST(ChartAxisTicks, TickWalkIsBounded) {
  TRecordingCanvas canvas(600, 100);
  auto tiny = MakeAxis(calBottom, 0, 1e6);
  // Taken literally, this increment would ask for a billion ticks. Widened to 2500 it needs 401
  // for the whole range, which fits the 500 pixels.
  tiny->SetLabelIncrement(0.001);
  const auto ticks = tiny->GetTickValues(canvas, {0, 0, 500, 50});
  ASSERT_FALSE(ticks.empty());
  EXPECT_LE(ticks.size(), size_t(tiny->MaxTicksAlong({0, 0, 500, 50})));  // one per pixel
  const double step = tiny->GetGrid()->GetMajorGridInterval();
  EXPECT_NEAR(step, 2500, 1e-6);  // 0.001 widened by the round factor 2,500,000
  // The whole window is still covered.
  EXPECT_GT(ticks.front(), 1e6 - step - 1e-6);
  EXPECT_LT(ticks.back(), step + 1e-6);

  auto far = MakeAxis(calBottom, 0, 1e15);  // far above a deep zoom, without snapping
  // Unsnapped ticks are counted from the Maximum, here 1e15 away from a window 10 wide. Walking
  // there step by step would practically never end, so the walk has to jump to the window.
  far->SetSnapGrid(false);
  far->SetZoomMaximum(20);
  far->SetZoomMinimum(10);
  EXPECT_FALSE(far->GetTickValues(canvas, {0, 0, 500, 50}).empty());

  // An infinite end allows no finite step, so the result is an empty list.
  std::unique_ptr<TQVChartAxis> degenerate[] = {MakeAxis(calBottom, 0, Inf), MakeAxis(calLeft, -Inf, 0)};
  for (auto& axis : degenerate) EXPECT_TRUE(axis->GetTickValues(canvas, {0, 0, 500, 500}).empty());
  // An empty window is labelled around its value.
  const std::vector<double> four = MakeAxis(calBottom, 4, 4)->GetTickValues(canvas, {0, 0, 500, 500});
  EXPECT_NE(std::find(four.begin(), four.end(), 4.0), four.end());
}

// Snapped ticks are whole multiples of the step, each rounded once, over every range of a sweep.
TEST(ChartAxisTicks, TicksAreWholeMultiplesOfTheStep) {
  TRecordingCanvas canvas(600, 100);
  // Deviations are counted and reported once, since the sweep covers 4000 axes and a fault would
  // otherwise flood the output.
  int32_t drifting = 0;
  for (int32_t i = 1; i <= 2000; ++i) {
    const double hi = i * 0.0651;
    for (double lo : {0.0, -hi / 3}) {
      auto axis = MakeAxis(calLeft, lo, hi);
      const std::vector<double> ticks = axis->GetTickValues(canvas, {0, 0, 50, 400});
      const double step = axis->GetGrid()->GetMajorGridInterval();
      // The comparison is exact on purpose. Repeated addition collects rounding errors, as 0.1 +
      // 0.1 + 0.1 gives 0.30000000000000004, whereas one multiplication rounds once.
      for (double t : ticks)
        if (t != std::round(t / step) * step) ++drifting;
    }
  }
  EXPECT_EQ(drifting, 0);
  auto axis = MakeAxis(calLeft, 0, 1.303);
  const std::vector<double> ticks = axis->GetTickValues(canvas, {0, 0, 50, 400});
  EXPECT_NE(std::find(ticks.begin(), ticks.end(), 0.2), ticks.end());
}

// Ranges at the ends of the doubles are labelled tick by tick, in short labels.
TEST(ChartAxisTicks, TinyAndHugeRangesGetDistinctShortLabels) {
  struct Case {
    double Min, Max;
  };
  const Case cases[] = {{1E-320, 5E-320}, {0, 1E-5}, {-3E-310, 3E-310}, {1E307, 1.7E308}, {-1.7E308, -1E307}};
  TRecordingCanvas canvas(800, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Max);
    auto axis = MakeAxis(calBottom, c.Min, c.Max);
    const std::vector<double> ticks = axis->GetTickValues(canvas, {0, 0, 800, 50});
    // At least three ticks are required first; with fewer, the comparison of neighbouring labels
    // would prove little. The length limit then rules out plain notation, in which a value near
    // 1E307 takes over 300 digits.
    ASSERT_GE(ticks.size(), 3u);
    std::vector<std::string> labels;
    for (double t : ticks) labels.push_back(axis->FormatValue(t));
    for (size_t i = 1; i < labels.size(); ++i) EXPECT_NE(labels[i], labels[i - 1]) << labels[i];
    for (const std::string& label : labels) EXPECT_LE(label.size(), 10u) << label;
  }
}

// ---- setters, zoom and pan

TEST(ChartAxisSetters, RangeEndsAndAutomaticBits) {
  auto axis = std::make_unique<TQVChartAxis>(nullptr);
  EXPECT_EQ(axis->GetOptions(), DefaultAxisOptions);
  // The end set last wins: a Minimum of 5 above the Maximum of 3 lifts the Maximum to 5, so the
  // range is never left reversed. A NaN is ignored and leaves the Minimum as it was.
  axis->SetMaximum(3);
  axis->SetMinimum(5);
  EXPECT_DOUBLE_EQ(axis->GetMinimum(), 5);
  EXPECT_DOUBLE_EQ(axis->GetMaximum(), 5);
  EXPECT_FALSE(axis->GetOptions().Contains(aoAutoMinimum));
  EXPECT_FALSE(axis->GetOptions().Contains(aoAutoMaximum));
  axis->SetMinimum(NaNValue);
  EXPECT_DOUBLE_EQ(axis->GetMinimum(), 5);

  axis->SetMinSeparationPct(-3);
  EXPECT_EQ(axis->GetMinSeparationPct(), 0);
  axis->SetMinStepIncrement(-1);
  EXPECT_DOUBLE_EQ(axis->GetMinStepIncrement(), 0);
  // The two positions push each other in the same way, and 120 is accepted, so they are not
  // limited to 100.
  axis->SetStartPosition(120);
  EXPECT_EQ(axis->GetEndPosition(), 120);
  axis->SetEndPosition(10);
  EXPECT_EQ(axis->GetStartPosition(), 10);

  // The dimension follows from the location: 1 (Y) for vertical axes, 0 (X) for horizontal ones.
  EXPECT_EQ(axis->GetDimension(), 1);
  axis->SetLocation(calTop);
  EXPECT_EQ(axis->GetDimension(), 0);
  axis->SetLocation(calRight);
  EXPECT_EQ(axis->GetDimension(), 1);

  int changes = 0;
  axis->SetOnChange([&](TObject*) { ++changes; });
  // Setting a value that is already in place must stay silent; the single LogBase change
  // afterwards shows that the handler is connected.
  axis->SetLogBase(axis->GetLogBase());
  axis->SetFormat(axis->GetFormat());
  axis->SetLocation(calRight);
  EXPECT_EQ(changes, 0);
  axis->SetLogBase(2);
  EXPECT_EQ(changes, 1);
}

TEST(ChartAxisSetters, OptionsAndPartVisibilityFollowEachOther) {
  auto axis = std::make_unique<TQVChartAxis>(nullptr);
  // Replacing the options shows or hides the title, labels and grid to match. The three setters
  // below go the other way and write their bits back. Without an automatic bit the axis has
  // nothing to recompute, hence no update is needed.
  axis->SetOptions({aoLabels});
  EXPECT_FALSE(axis->GetTitle()->GetVisible());
  EXPECT_TRUE(axis->GetLabels()->GetVisible());
  EXPECT_FALSE(axis->GetGrid()->GetVisible());
  EXPECT_FALSE(axis->GetNeedAxisUpdate());
  axis->GetTitle()->SetVisible(true);
  axis->GetGrid()->SetVisible(true);
  axis->GetLabels()->SetVisible(false);
  EXPECT_EQ(axis->GetOptions(), (TAxisOptions{aoTitle, aoGrid}));
  axis->SetOptions({aoAutoMaximum});
  EXPECT_TRUE(axis->GetNeedAxisUpdate());

  // Series notifications mark the range stale only while an end is automatic.
  axis->SetNeedAxisUpdate(false);
  axis->ValueChanged(nullptr);
  EXPECT_TRUE(axis->GetNeedAxisUpdate());
  axis->SetOptions({});
  axis->SetNeedAxisUpdate(false);
  axis->ValueChanged(nullptr);
  axis->VisibleChanged(nullptr);
  EXPECT_FALSE(axis->GetNeedAxisUpdate());
}

TEST(ChartAxisZoom, ZoomPanAndUnzoom) {
  auto axis = MakeAxis(calBottom, 0, 100);
  EXPECT_FALSE(axis->GetZooming());
  // Half of the range of 100 is a window of 50, centred on 50: 25..75.
  axis->Zoom(50, 2);
  EXPECT_DOUBLE_EQ(axis->GetZoomMinimum(), 25);
  EXPECT_DOUBLE_EQ(axis->GetZoomMaximum(), 75);
  EXPECT_TRUE(axis->GetZooming());
  EXPECT_DOUBLE_EQ(axis->GetZoomAmount(), 2);
  // Panning keeps the width and stops at the range: 25..75 moved by 40 would be 65..115, so it
  // ends at 50..100.
  axis->Pan(40.0);
  EXPECT_DOUBLE_EQ(axis->GetZoomMinimum(), 50);
  EXPECT_DOUBLE_EQ(axis->GetZoomMaximum(), 100);
  axis->Pan(-80.0);
  EXPECT_DOUBLE_EQ(axis->GetZoomMinimum(), 0);
  EXPECT_DOUBLE_EQ(axis->GetZoomMaximum(), 50);
  // The argument type selects the overload: a double pans in axis units, an int32_t in pixels.
  // Here 10 / 100 * 50 moves the window by 5.
  axis->Pan(int32_t(10));  // 10 of 100 pixels of a 50-wide window
  EXPECT_DOUBLE_EQ(axis->GetZoomMinimum(), 5);
  axis->Unzoom();
  EXPECT_DOUBLE_EQ(axis->GetZoomMinimum(), 0);
  EXPECT_DOUBLE_EQ(axis->GetZoomMaximum(), 100);
  EXPECT_FALSE(axis->GetZooming());
  // An amount below 1 would open the window beyond the range and leaves the axis unzoomed, as does
  // a NaN centre. An unzoomed axis reports an amount of 1.
  axis->Zoom(50, 0.5);
  EXPECT_FALSE(axis->GetZooming());
  axis->Zoom(NaNValue, 4);
  EXPECT_FALSE(axis->GetZooming());
  EXPECT_DOUBLE_EQ(axis->GetZoomAmount(), 1);

  // The rectangle is given from right to left, and its ends are put in order.
  axis->Zoom(TRectF(70, 0, 30, 100));
  EXPECT_DOUBLE_EQ(axis->GetZoomMinimum(), 30);
  EXPECT_DOUBLE_EQ(axis->GetZoomMaximum(), 70);
  axis->Unzoom();
  axis->ZoomPixelArea({20, 0, 60, 100});  // over (0, 0, 100, 100) without a panel
  EXPECT_DOUBLE_EQ(axis->GetZoomMinimum(), 20);
  EXPECT_DOUBLE_EQ(axis->GetZoomMaximum(), 60);

  auto vertical = MakeAxis(calLeft, 0, 100);
  // Pixel 10 from the top is 90 and pixel 30 is 70, so the upper pixel gives the zoom maximum.
  vertical->ZoomPixelArea({0, 10, 100, 30});  // the top of a vertical axis holds the large values
  EXPECT_DOUBLE_EQ(vertical->GetZoomMinimum(), 70);
  EXPECT_DOUBLE_EQ(vertical->GetZoomMaximum(), 90);

  // The zoom window stays inside the range.
  auto bounded = MakeAxis(calBottom, 0, 100);
  bounded->SetZoomMinimum(-50);
  bounded->SetZoomMaximum(500);
  EXPECT_DOUBLE_EQ(bounded->GetZoomMinimum(), 0);
  EXPECT_DOUBLE_EQ(bounded->GetZoomMaximum(), 100);
}

// ---- labels

TEST(ChartAxisLabels, FormatValue) {
  auto axis = MakeAxis(calBottom, 0, 100);
  EXPECT_EQ(axis->FormatValue(1234.5678), "1,234.568");
  EXPECT_EQ(axis->FormatValue(NaNValue), "NAN");
  // An empty format writes the value with the digits it needs, without grouping or rounding to
  // three decimals.
  axis->SetFormat("");
  EXPECT_EQ(axis->FormatValue(1234.5678), "1234.5678");
  axis->SetFormat("#,##0.###");
  axis->SetLabelStyle(alsDateTime);
  axis->SetDateTimeFormat("yyyy-mm-dd");
  EXPECT_TRUE(axis->IsDateTime());
  EXPECT_EQ(axis->FormatValue(EncodeDate(2024, 3, 9)), "2024-03-09");
  EXPECT_EQ(axis->FormatValue(NaNValue), "NAN");  // no date: shown as a number
}

TEST(ChartAxisLabels, LabelStyleFromTheActiveSeries) {
  // Both axes are declared before the series bound to them, so they are destroyed after it.
  auto bottom = MakeAxis(calBottom, 0, 10);
  auto left = MakeAxis(calLeft, 0, 10);
  EXPECT_EQ(bottom->GetAxisLabelStyle(), alsValues);  // no series
  auto series = std::make_unique<TTestSeries>();
  series->SetHorizontalAxis(bottom.get());
  series->SetVerticalAxis(left.get());
  EXPECT_EQ(bottom->GetAxisLabelStyle(), alsValues);  // no values
  series->AddY({1, 2});
  // One caption on one item is enough for the horizontal axis to show captions. The vertical axis
  // keeps values, and a style set explicitly overrides the choice.
  series->GetValues()->GetItem(0)->SetCaption("Jan");
  EXPECT_EQ(bottom->GetAxisLabelStyle(), alsCaptions);  // sorted by X, with captions
  EXPECT_EQ(left->GetAxisLabelStyle(), alsValues);
  bottom->SetLabelStyle(alsValues);
  EXPECT_EQ(bottom->GetAxisLabelStyle(), alsValues);

  EXPECT_FALSE(bottom->IsDateTime());
  series->GetValues()->SetIsDateTime(true);
  // Compares the axis with the values' own list of date-time dimensions, where 0 is X, rather than
  // fixing which dimensions SetIsDateTime marks.
  EXPECT_EQ(bottom->IsDateTime(), series->GetValues()->GetDateTimeAxes().Contains(uint8_t(0)));
}

// ---- automatic range

TEST(ChartAxisRange, StackedGroupsAddUp) {
  auto axis = MakeAxis(calLeft, 0, 0);
  // MakeAxis fixed both ends, so the automatic bits have to be switched on again.
  axis->SetOptions(axis->GetOptions() + TAxisOptions{aoAutoMinimum, aoAutoMaximum});
  auto a = std::make_unique<TTestSeries>();
  auto b = std::make_unique<TTestSeries>();
  for (TTestSeries* s : {a.get(), b.get()}) {
    s->SetVerticalAxis(axis.get());
    s->SetGroup(1);
    s->SetGroupStyle(gsStacked);
  }
  // The highest point of the stack is at X = 1, where 10 + 20 = 30. The second series is drawn 10
  // higher, its offset, while the first stays on the base line.
  a->AddY({0, 10, 5});
  b->AddY({0, 20, 3});
  axis->UpdateAxisValues();
  EXPECT_DOUBLE_EQ(axis->GetMinimum(), 0);
  EXPECT_DOUBLE_EQ(axis->GetMaximum(), 30);
  EXPECT_DOUBLE_EQ(b->GetOffsetVertical(), 10);
  EXPECT_DOUBLE_EQ(a->GetOffsetVertical(), 0);
  EXPECT_DOUBLE_EQ(axis->GetZoomMaximum(), 30);
  EXPECT_FALSE(axis->GetNeedAxisUpdate());

  // A hidden series does not count; a fixed end is never touched.
  b->SetVisible(false);
  // Setting the Maximum makes that end fixed while the Minimum stays automatic. With only the
  // first series visible an automatic Maximum would be 10, so 50 shows that the fixed end was
  // respected.
  axis->SetMaximum(50);
  axis->UpdateAxisValues();
  EXPECT_DOUBLE_EQ(axis->GetMaximum(), 50);
  EXPECT_DOUBLE_EQ(axis->GetMinimum(), 0);
}

TEST(ChartAxisRange, SeriesThatIgnoreAxesAndOddValues) {
  // Both binding orders are tried, because a range search that starts from its first series could
  // take -100..400 from the ignored one and never shrink back to 5..9.
  for (bool ignoredFirst : {true, false}) {
    auto axis = std::make_unique<TQVChartAxis>(nullptr);
    auto pie = std::make_unique<TTestSeries>(true);
    auto line = std::make_unique<TTestSeries>();
    pie->AddY({-100, 400});
    line->AddY({5, 9, 7});
    if (ignoredFirst) {
      pie->SetVerticalAxis(axis.get());
      line->SetVerticalAxis(axis.get());
    } else {
      line->SetVerticalAxis(axis.get());
      pie->SetVerticalAxis(axis.get());
    }
    axis->UpdateAxisValues();
    EXPECT_DOUBLE_EQ(axis->GetMinimum(), 5) << ignoredFirst;
    EXPECT_DOUBLE_EQ(axis->GetMaximum(), 9) << ignoredFirst;
  }

  auto axis = std::make_unique<TQVChartAxis>(nullptr);
  auto odd = std::make_unique<TTestSeries>();
  odd->AddY({Inf, 2, NaNValue, 4});
  odd->SetVerticalAxis(axis.get());
  axis->UpdateAxisValues();
  EXPECT_TRUE(std::isfinite(axis->GetMinimum()));
  EXPECT_TRUE(std::isfinite(axis->GetMaximum()) || axis->GetMaximum() == 0);

  // Without a bound series the update leaves the initial range 0..0 in place.
  auto none = std::make_unique<TQVChartAxis>(nullptr);
  none->UpdateAxisValues();
  EXPECT_DOUBLE_EQ(none->GetMinimum(), 0);
  EXPECT_DOUBLE_EQ(none->GetMaximum(), 0);
}

// ---- local axes, assignment and form files

TEST(ChartAxisLocal, MapsOverTheSeriesBounds) {
  auto series = std::make_unique<TTestSeries>();
  // Set before the local axes are created; the last two checks expect this size in the fonts of
  // their title and labels.
  series->GetFont()->SetSize(20);
  TQVLocalChartAxis horizontal(series.get());
  horizontal.SetLocation(calBottom);
  horizontal.SetMaximum(10);
  // A local axis can map without being given a rectangle, taking the bounds of its series instead.
  // The vertical one therefore has its 0 at the bottom, pixel 75, and its Maximum at pixel 0.
  EXPECT_FLOAT_EQ(horizontal.AxisToPixel(10), 100);  // 100 x 75 at creation
  TQVLocalChartAxis vertical(series.get());
  vertical.SetMaximum(10);
  EXPECT_FLOAT_EQ(vertical.AxisToPixel(0), 75);
  EXPECT_DOUBLE_EQ(vertical.PixelToAxis(0), 10);
  // Without a series the square of 100 is used. The location is the initial calLeft, so the
  // Maximum lies at the top.
  TQVLocalChartAxis alone(nullptr);
  alone.SetMaximum(10);
  EXPECT_FLOAT_EQ(alone.AxisToPixel(10), 0);  // over (0, 0, 100, 100)
  EXPECT_FLOAT_EQ(horizontal.GetTitle()->GetFont()->GetSize(), 20);
  EXPECT_FLOAT_EQ(vertical.GetLabels()->GetFont()->GetSize(), 20);
}

TEST(ChartAxisAssign, CopiesTheListedSettings) {
  auto source = MakeAxis(calBottom, -5, 50, {aoLogarithmic});
  source->SetZoomMinimum(10);
  source->SetFormat("0.0");
  source->SetLogBase(2);
  source->SetLabelIncrement(5);
  source->SetSnapGrid(false);
  source->SetLogarithmicType(ltSplitA);
  source->SetStartPosition(10);
  source->GetTitle()->SetText("Time");
  source->GetGrid()->SetTickLength(9);
  // Removing the bit hides the source's title, and the copy must take over the hidden title
  // together with its text.
  source->SetOptions(source->GetOptions() - aoTitle);
  auto series = std::make_unique<TTestSeries>();
  series->SetHorizontalAxis(source.get());

  auto copy = std::make_unique<TQVChartAxis>(nullptr);
  copy->Assign(source.get());
  EXPECT_DOUBLE_EQ(copy->GetMinimum(), -5);
  EXPECT_DOUBLE_EQ(copy->GetMaximum(), 50);
  EXPECT_DOUBLE_EQ(copy->GetZoomMinimum(), 10);
  EXPECT_TRUE(copy->GetZooming());
  EXPECT_EQ(copy->GetFormat(), "0.0");
  EXPECT_EQ(copy->GetLogBase(), 2);
  EXPECT_EQ(copy->GetStartPosition(), 10);
  EXPECT_EQ(copy->GetOptions(), source->GetOptions());
  EXPECT_FALSE(copy->GetTitle()->GetVisible());
  EXPECT_EQ(copy->GetTitle()->GetText(), "Time");
  EXPECT_EQ(copy->GetGrid()->GetTickLength(), 9);
  // Not copied: the bound series (they are bound to the source only), location, label increment, snap grid,
  // logarithmic type.
  EXPECT_EQ(copy->GetCharts()->Count(), 0);
  EXPECT_EQ(copy->GetLocation(), calLeft);
  EXPECT_DOUBLE_EQ(copy->GetLabelIncrement(), 0);
  EXPECT_TRUE(copy->GetSnapGrid());
  EXPECT_EQ(copy->GetLogarithmicType(), ltNormal);
  // The copy is destroyed while the series is still bound to the source, then the series goes; the
  // source itself lives to the end of the test.
  copy.reset();
  series.reset();
}

TEST(ChartAxisForms, RoundTrip) {
  auto fresh = std::make_unique<TQVChartAxis>(nullptr);
  const std::string defaults = WriteProperties(*fresh);
  EXPECT_NE(defaults.find("\"Options\""), std::string::npos);  // always written
  // Properties still at their defaults are left out of the text, so reading it relies on a fresh
  // axis having the same defaults.
  EXPECT_EQ(defaults.find("\"LogBase\""), std::string::npos);
  EXPECT_EQ(defaults.find("\"Format\""), std::string::npos);

  // The range lies wholly below the 0..0 of a fresh axis, so while reading, neither end may be
  // held back by the one not yet read.
  auto axis = MakeAxis(calBottom, -10, -5);
  axis->SetZoomMaximum(-6);
  axis->SetLogBase(2);
  axis->SetMinSeparationPct(25);
  axis->GetGrid()->SetDrawOptions({adgMinorGrid});
  axis->GetGrid()->GetTicksPen()->SetColor(TAlphaColors::Red);
  axis->GetLabels()->SetAngle(45);
  const std::string json = WriteProperties(*axis);
  auto back = std::make_unique<TQVChartAxis>(nullptr);
  // The location is given by hand before reading, so this test does not depend on the text
  // carrying it.
  back->SetLocation(calBottom);
  ReadProperties(*back, json);
  EXPECT_DOUBLE_EQ(back->GetMinimum(), -10);
  EXPECT_DOUBLE_EQ(back->GetMaximum(), -5);
  EXPECT_DOUBLE_EQ(back->GetZoomMaximum(), -6);
  EXPECT_TRUE(back->GetZooming());
  EXPECT_EQ(back->GetOptions(), axis->GetOptions());
  EXPECT_EQ(back->GetGrid()->GetDrawOptions(), TAxisDrawGridOptions{adgMinorGrid});
  EXPECT_EQ(back->GetGrid()->GetTicksPen()->GetColor(), TAlphaColors::Red);
  EXPECT_EQ(back->GetLabels()->GetAngle(), 45);
  // Writing the restored axis again must give the same text, which also covers written properties
  // that no check above names.
  EXPECT_EQ(WriteProperties(*back), json);
}

TEST(ChartAxisGrid, SettingsAndOrigin) {
  auto axis = MakeAxis(calLeft, -10, 10);
  TQVAxisGrid* grid = axis->GetGrid();
  EXPECT_EQ(grid->GetAxis(), axis.get());
  EXPECT_EQ(grid->GetDrawOptions(), DefaultAxisDrawGridOptions);
  EXPECT_EQ(grid->GetMinorGridPen()->GetColor(), 0x0000000Bu);
  EXPECT_EQ(grid->GetGridPen()->GetDash(), sdaDash);
  // Negative lengths and counts are cut to 0, and with all lengths at 0 there are no ticks to
  // draw.
  for (int32_t bad : {-1, -100}) {
    grid->SetTickLength(bad);
    grid->SetInnerLength(bad);
    grid->SetMinorTickLength(bad);
    grid->SetMinorTickCount(bad);
  }
  EXPECT_EQ(grid->GetTickLength(), 0);
  EXPECT_EQ(grid->GetMinorTickCount(), 0);
  EXPECT_FALSE(grid->ShouldDrawMajorTicks());
  EXPECT_FALSE(grid->ShouldDrawMinorTicks());
  // An inner length alone is enough for major ticks, but only while the draw options allow them;
  // adgMajorGrid by itself does not.
  grid->SetInnerLength(3);
  EXPECT_TRUE(grid->ShouldDrawMajorTicks());
  grid->SetDrawOptions({adgMajorGrid});
  EXPECT_FALSE(grid->ShouldDrawMajorTicks());

  grid->SetDrawOptions({adgOrigin});
  EXPECT_TRUE(grid->IsOriginVisible());  // 0 strictly inside -10..10
  // The origin line needs 0 strictly between the ends; in 0..10 it would coincide with the edge.
  auto positive = MakeAxis(calLeft, 0, 10);
  positive->GetGrid()->SetDrawOptions({adgOrigin});
  EXPECT_FALSE(positive->GetGrid()->IsOriginVisible());

  int changes = 0;
  axis->SetOnChange([&](TObject*) { ++changes; });
  // A change to a pen owned by the grid has to travel through the grid to the axis, and arrive
  // there as one notification.
  grid->GetOriginPen()->SetColor(TAlphaColors::Blue);
  EXPECT_EQ(changes, 1);
}

// ---- odd data

namespace {

// A left axis with automatic ends over one series with these Y values, its range computed.
std::unique_ptr<TQVChartAxis> AutoAxisOver(TTestSeries& Series, std::initializer_list<double> Ys) {
  auto axis = std::make_unique<TQVChartAxis>(nullptr);
  axis->SetLocation(calLeft);
  Series.SetVerticalAxis(axis.get());
  Series.AddY(Ys);
  axis->UpdateAxisValues();
  // The series belongs to the caller and may outlive the returned axis, so the binding ends here.
  // The range computed before stays in the axis.
  Series.SetVerticalAxis(nullptr);
  return axis;
}

}  // namespace

// Non-finite values stay out of automatic ranges. A range of no width (equal values, or Minimum = Maximum set
// by hand) is kept as it is but shown opened by a tenth of the value on either side (1 around 0): the value
// is drawn in the middle and labelled.
TEST(ChartAxisOddData, RangesOfOddValues) {
  struct Case {
    const char* Name;
    std::initializer_list<double> Ys;
    double Min, Max, ShownMin, ShownMax;
  };
  const double top = std::numeric_limits<double>::max();
  // Min and Max are the stored range, ShownMin and ShownMax the display window. For -20 a tenth is
  // 2, giving -22..-18. For 1.7e308 the upper side would reach 1.87e308, more than a double holds,
  // and is cut at the largest one.
  const Case cases[] = {
      {"one +Inf", {1, Inf, 3}, 1, 3, 1, 3},
      {"one -Inf and a NaN", {-Inf, 2, NaNValue, 4}, 2, 4, 2, 4},
      {"equal values", {5, 5, 5}, 5, 5, 4.5, 5.5},
      {"one value at 0", {0}, 0, 0, -1, 1},
      {"a negative constant", {-20, -20}, -20, -20, -22, -18},
      {"the largest doubles", {1.7e308, 1.7e308}, 1.7e308, 1.7e308, 1.53e308, top},
      {"set by hand", {}, 7, 7, 6.3, 7.7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestSeries series;
    // An empty list of values selects the axis set by hand, whose range has no width either.
    auto axis = c.Ys.size() > 0 ? AutoAxisOver(series, c.Ys) : MakeAxis(calLeft, 7, 7);
    EXPECT_DOUBLE_EQ(axis->GetMinimum(), c.Min);
    EXPECT_DOUBLE_EQ(axis->GetMaximum(), c.Max);
    EXPECT_DOUBLE_EQ(axis->GetZoomMinimum(), c.Min);
    EXPECT_DOUBLE_EQ(axis->GetZoomMaximum(), c.Max);
    double lo = 0, hi = 0;
    axis->GetDisplayWindow(lo, hi);
    EXPECT_DOUBLE_EQ(lo, c.ShownMin);
    EXPECT_DOUBLE_EQ(hi, c.ShownMax);
    TRecordingCanvas canvas(400, 400);
    EXPECT_GE(axis->GetTickValues(canvas, {0, 0, 400, 400}).size(), 2u);
    if (c.Min == c.Max && c.ShownMax != top) {  // in the middle unless cut at the largest double
      EXPECT_FLOAT_EQ(axis->AxisToPixel(c.Min, {0, 0, 400, 400}), 200);
    }
  }
}

// Ticks over odd windows: spans near the ends of the double range give ticks, steps never go below the
// spacing of the doubles (no repeated tick values), labels too long for a double's digits turn to exponent
// form, and the tick count is bounded by the pixels, never by overriding an increment that fits.
TEST(ChartAxisOddData, TicksOverOddWindows) {
  struct Case {
    const char* Name;
    double Min, Max, Increment;
    size_t MinTicks, MaxTicks;
  };
  // The limits follow from the numbers. Doubles near 1e16 are 2 apart, so 1e16..1e16 + 4 holds
  // only three. Daily lines over 0..730 are 731 with both ends, which fit 800 pixels. The finest
  // increment may give one tick per pixel and one more, 801.
  const Case cases[] = {
      {"+-1E308", -1e308, 1e308, 0, 3, 20},
      {"the whole double range", -1.7e308, 1.7e308, 0, 3, 20},
      {"1E16 to 1E16 + 4", 1e16, 1e16 + 4, 0, 2, 3},
      {"731 days, a line per day", 0, 730, 1, 731, 731},
      {"an increment finer than the pixels", 0, 1e6, 0.001, 2, 801},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto axis = MakeAxis(calBottom, c.Min, c.Max);
    if (c.Increment != 0) axis->SetLabelIncrement(c.Increment);
    TRecordingCanvas canvas(800, 100);
    const std::vector<double> ticks = axis->GetTickValues(canvas, {0, 0, 800, 50});
    EXPECT_GE(ticks.size(), c.MinTicks);
    EXPECT_LE(ticks.size(), c.MaxTicks);
    // Strictly falling values rule out repeated ticks, which appear when a step is smaller than
    // the spacing of the doubles.
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_LT(ticks[i], ticks[i - 1]) << i;
    // Equal limits mark the case whose increment fits the pixels and must therefore be kept
    // unchanged.
    if (c.Increment != 0 && c.MinTicks == c.MaxTicks) {
      EXPECT_EQ(axis->GetGrid()->GetMajorGridInterval(), c.Increment);
    }
    std::vector<std::string> labels;
    for (double t : ticks) labels.push_back(axis->FormatValue(t));
    for (size_t i = 1; i < labels.size(); ++i) EXPECT_NE(labels[i], labels[i - 1]);
  }
  // The grid draws one line per tick of an explicit daily increment.
  auto days = MakeAxis(calBottom, 0, 730);
  days->SetLabelIncrement(1);
  days->SetOptions(days->GetOptions() - aoLabels);
  // The interval is already 1 before drawing, so the check below asks that Draw does not widen it.
  days->GetGrid()->SetMajorGridInterval(1);
  TRecordingCanvas canvas(800, 100);
  days->Draw(canvas, {0, 0, 800, 50});
  EXPECT_EQ(days->GetGrid()->GetMajorGridInterval(), 1);
}

TEST(ChartAxisOddData, LongLabelsTurnToExponentForm) {
  struct Case {
    double Value;
    const char* Text;
  };
  // Fifteen digits are still written in full with grouping. The neighbour of 1e16 keeps all 17
  // digits in exponent form; shortened, it would read the same as 1e16.
  const Case cases[] = {
      {123456789012345, "123,456,789,012,345"},
      {1e16, "1E16"},
      {1e16 + 2, "1.0000000000000002E16"},
      {-2.5e20, "-2.5E20"},
      {1e308, "1E308"},
  };
  auto axis = MakeAxis(calBottom, 0, 1);
  for (const Case& c : cases) EXPECT_EQ(axis->FormatValue(c.Value), c.Text) << c.Value;
}

// Mapping over a window wider than the doubles' own range keeps its proportions.
TEST(ChartAxisOddData, MappingAWindowWiderThanTheDoubles) {
  // Maximum - Minimum is 3.4e308 here and overflows to infinity, so a mapping that divides by the
  // plain difference would fail. The value -0.85e308 lies a quarter of the way along, at pixel 25.
  auto axis = MakeAxis(calBottom, -1.7e308, 1.7e308);
  const TRectF r{0, 0, 100, 50};
  EXPECT_FLOAT_EQ(axis->AxisToPixel(0, r), 50);
  EXPECT_FLOAT_EQ(axis->AxisToPixel(1.7e308, r), 100);
  EXPECT_FLOAT_EQ(axis->AxisToPixel(-0.85e308, r), 25);
  EXPECT_NEAR(axis->PixelToAxis(75, r, false), 0.85e308, 1e294);
}

// A zoom window stays inside the range and in order, whichever end is set beyond it.
TEST(ChartAxisOddData, TheZoomWindowStaysInsideTheRange) {
  struct Case {
    const char* Name;
    // A plain function pointer is enough, since the lambdas capture nothing; each one gets the
    // axis with range 0..10.
    void (*Set)(TQVChartAxis&);
    double Lo, Hi;
  };
  const Case cases[] = {
      {"minimum above the range", [](TQVChartAxis& A) { A.SetZoomMinimum(20); }, 10, 10},
      {"maximum below the range", [](TQVChartAxis& A) { A.SetZoomMaximum(-5); }, 0, 0},
      {"minimum below the range", [](TQVChartAxis& A) { A.SetZoomMinimum(-5); }, 0, 10},
      {"a window inside",
       [](TQVChartAxis& A) {
         A.SetZoomMaximum(8);
         A.SetZoomMinimum(2);
       },
       2, 8},
      {"maximum then minimum above it",
       [](TQVChartAxis& A) {
         // The end set last wins again: a zoom minimum of 6 takes the maximum of 4 up with it,
         // while 20 in the first case is first cut to 10.
         A.SetZoomMaximum(4);
         A.SetZoomMinimum(6);
       },
       6, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto axis = MakeAxis(calBottom, 0, 10);
    c.Set(*axis);
    EXPECT_EQ(axis->GetZoomMinimum(), c.Lo);
    EXPECT_EQ(axis->GetZoomMaximum(), c.Hi);
    EXPECT_LE(axis->GetZoomMinimum(), axis->GetZoomMaximum());
  }
}

TEST(Axis, PrintfAndStrftimePatternsAreRefused) {
  TQVChartAxis axis(nullptr);
  EXPECT_THROW(axis.SetDateTimeFormat("%Y-%m-%d"), EConvertError);
  EXPECT_THROW(axis.SetFormat("%.1f"), EConvertError);
  // The pattern has to be tested before it is stored, so that after the exception the old one is
  // still in place.
  EXPECT_EQ(axis.GetDateTimeFormat(), "") << "a refused pattern changes nothing";
  EXPECT_EQ(axis.GetFormat(), "#,##0.###");
  axis.SetDateTimeFormat("yyyy-mm-dd");
  // A percent sign as such is allowed: this one ends a number pattern and does not begin a printf
  // conversion.
  axis.SetFormat("0.0%");
  EXPECT_EQ(axis.GetFormat(), "0.0%");
}

// The host program's locale (a toolkit sets the user's) does not move ticks: the step is the same where the
// decimal separator is a comma.
TEST(ChartAxisTicks, TheLocaleDoesNotChangeTheTicks) {
  TRecordingCanvas canvas(600, 100);
  const auto ticksOf = [&canvas](double Min, double Max) {
    return MakeAxis(calLeft, Min, Max)->GetTickValues(canvas, {0, 0, 50, 400});
  };
  // These reference ticks have to be computed before the locale is touched.
  const std::vector<double> inC = ticksOf(0, 1.303), tinyInC = ticksOf(0, 1E-5);
  // Copied into a string because later setlocale calls may overwrite the buffer behind the
  // returned pointer.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  bool comma = false;
  // Locale names differ between systems, so several spellings are tried. A name that is accepted
  // counts only if its decimal point really is a comma.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"})
    if (std::setlocale(LC_NUMERIC, name) != nullptr && std::localeconv()->decimal_point[0] == ',') {
      comma = true;
      break;
    }
  if (!comma) {
    // Needed even when nothing suitable was found, as one of the attempts may have set a locale
    // without a decimal comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  const std::vector<double> inComma = ticksOf(0, 1.303), tinyInComma = ticksOf(0, 1E-5);
  // The locale belongs to the whole process, so it is put back before the comparisons and before
  // other tests run.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(inComma, inC);
  EXPECT_EQ(tinyInComma, tinyInC);
}
