// The axis' part of the mouse gestures: values under the mouse, pans that keep a value under the mouse and
// zooms about the mouse, all in double precision so that a date-time axis resolves seconds and a zoom deep
// into a long range stays where the mouse is.

#include <cmath>
#include <limits>

#include "qv/ChartPanel/ChartAxis.h"

namespace qv {

namespace {

// The search that puts a value under the mouse on a window divided into decades: doublings of the bracket
// and halvings of it at most.
constexpr int MaxBracketSteps = 64;
constexpr int MaxHalvings = 200;

}  // namespace

double TQVChartAxis::GestureValueIn(double Pixel, double Lo, double Hi) const {
  float s, e;
  GetPixelSpan(GetMappingRect(), s, e);
  if (!(e > s) || std::isnan(Pixel)) return Lo;
  double p = Pixel;
  if (IsVertical()) p = e - (p - s);
  if (FOptions.Contains(aoInverted)) p = e - (p - s);
  const double u = (p - s) / (double(e) - s);
  if (!FOptions.Contains(aoLogarithmic) || Lo == Hi) return Lo + u * (Hi - Lo);
  if (FLogarithmicType == ltNormal && !FLogCycles && !MapsByDecades())
    return Lo + (std::pow(11.0, u) - 1) / 10 * (Hi - Lo);
  return RawValue(static_cast<float>(p), Lo, Hi, s, e);
}

double TQVChartAxis::GestureValue(double Pixel) const { return GestureValueIn(Pixel, FZoomMinimum, FZoomMaximum); }

double TQVChartAxis::PanAmountFor(double Value, double Pixel) const {
  const double lo = FZoomMinimum, hi = FZoomMaximum, width = hi - lo;
  if (!(width > 0) || !std::isfinite(width) || !std::isfinite(Value)) return 0;
  // How far the value at Pixel misses Value with the window moved by Amount.
  const auto miss = [&](double Amount) { return GestureValueIn(Pixel, lo + Amount, hi + Amount) - Value; };
  const double tolerance = width * 1e-12;
  // Every mapping that depends only on the place of a value in its window is right after the first step.
  double amount = Value - GestureValueIn(Pixel, lo, hi);
  if (!std::isfinite(amount)) return 0;
  const double first = miss(amount);
  if (!(std::fabs(first) > tolerance)) return amount;
  // Logarithmic cycles: the decades stay where they are while the window moves; bracket the amount and
  // halve the bracket (the value at a pixel grows with the window).
  double below = amount, above = amount, step = width;
  for (int i = 0; i < MaxBracketSteps && miss(below) > 0; ++i, step *= 2) below -= step;
  step = width;
  for (int i = 0; i < MaxBracketSteps && miss(above) < 0; ++i, step *= 2) above += step;
  if (!(miss(below) <= 0 && miss(above) >= 0)) return amount;
  for (int i = 0; i < MaxHalvings && above - below > tolerance; ++i) {
    const double middle = below + (above - below) / 2;
    (miss(middle) < 0 ? below : above) = middle;
  }
  return below + (above - below) / 2;
}

// A window divided into decades zooms by decades: both ends move towards the value by the same factor of
// their distance in decades, and the window is then scaled as a whole until the value is back under the
// mouse (the decades stay where they are, so the place of a value in its decade shifts as the window
// moves). False when the value or the window is not positive, or no scale inside the range puts it back.
bool TQVChartAxis::ZoomByDecades(double Pixel, double Value, double Factor, double& Lo, double& Hi) const {
  if (!(Value > 0) || !(FZoomMinimum > 0) || !(FMinimum > 0)) return false;
  const double lv = std::log(Value), llo = std::log(FZoomMinimum), lhi = std::log(FZoomMaximum);
  const double lo = std::exp(lv - (lv - llo) / Factor), hi = std::exp(lv + (lhi - lv) / Factor);
  if (!(lo > 0) || !(hi > lo) || !std::isfinite(hi)) return false;
  if (std::log(hi) - std::log(lo) >= (std::log(FMaximum) - std::log(FMinimum)) * (1 - 1e-9)) {
    Lo = FMinimum;
    Hi = FMaximum;
    return true;
  }
  const auto miss = [&](double Scale) { return GestureValueIn(Pixel, lo * Scale, hi * Scale) - Value; };
  double below = std::max(FMinimum / lo, 0.0), above = FMaximum / hi;
  if (!(above >= below) || !std::isfinite(above)) return false;
  if (miss(below) > 0 || miss(above) < 0) return false;
  for (int i = 0; i < MaxHalvings && above - below > above * 1e-15; ++i) {
    const double middle = below + (above - below) / 2;
    (miss(middle) < 0 ? below : above) = middle;
  }
  const double scale = below + (above - below) / 2;
  Lo = lo * scale;
  Hi = hi * scale;
  return true;
}

void TQVChartAxis::ZoomAboutPixel(double Pixel, double Factor) {
  const double lo = FZoomMinimum, hi = FZoomMaximum, width = hi - lo, range = FMaximum - FMinimum;
  float s, e;
  GetPixelSpan(GetMappingRect(), s, e);
  if (!(Factor > 0) || !std::isfinite(Factor) || !(width > 0) || !std::isfinite(range) || !(e > s)) {
    Changed();
    return;
  }
  const double value = GestureValue(Pixel);
  // The value keeps its share of the window (exact for linear, logarithmic, reversed and split mappings).
  double newLo = value - (value - lo) / width * (width / Factor);
  double newHi = newLo + width / Factor;
  if (FOptions.Contains(aoLogarithmic) && (FLogCycles || FLogDecades))
    ZoomByDecades(Pixel, value, Factor, newLo, newHi);
  // A window within rounding of the range is the range: zooming out by the steps that zoomed in unzooms.
  if (newHi - newLo >= range * (1 - 1e-9)) {
    Unzoom();
    return;
  }
  // A window must hold many distinct doubles, or its ticks and pixels stop being distinct.
  const double magnitude = std::fabs(value) + std::fabs(lo);
  const double spacing = std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
  if (!(newHi - newLo > spacing * 1024)) {
    Changed();
    return;
  }
  if (newLo < FMinimum) {
    newHi += FMinimum - newLo;
    newLo = FMinimum;
  } else if (newHi > FMaximum) {
    newLo -= newHi - FMaximum;
    newHi = FMaximum;
  }
  FZoomMinimum = std::max(newLo, FMinimum);
  FZoomMaximum = std::min(newHi, FMaximum);
  UpdateZooming();
  Changed();
}

}  // namespace qv
