// The axis' part of the mouse gestures: values under the mouse, pans that keep a value under the mouse and
// zooms about the mouse, all in double precision so that a date-time axis resolves seconds and a zoom deep
// into a long range stays where the mouse is.

#include <cmath>
#include <limits>

#include "qv/ChartPanel/ChartAxis.h"

namespace qv {

namespace {

// Passes of the correction that puts a value under the mouse; linear and plain logarithmic mappings need one,
// logarithmic cycles (whose decades stay where they are while the window moves) a few.
constexpr int MaxPlacingPasses = 24;

}  // namespace

double TQVChartAxis::GestureValueIn(float Pixel, double Lo, double Hi) const {
  float s, e;
  GetPixelSpan(GetMappingRect(), s, e);
  if (!(e > s) || std::isnan(Pixel)) return Lo;
  const float p = MirrorPixel(Pixel, s, e);
  const double u = (double(p) - s) / (double(e) - s);
  if (!FOptions.Contains(aoLogarithmic) || Lo == Hi) return Lo + u * (Hi - Lo);
  if (FLogarithmicType == ltNormal && !FLogCycles) return Lo + (std::pow(11.0, u) - 1) / 10 * (Hi - Lo);
  return RawValue(p, Lo, Hi, s, e);
}

double TQVChartAxis::GestureValue(float Pixel) const { return GestureValueIn(Pixel, FZoomMinimum, FZoomMaximum); }

double TQVChartAxis::PanAmountFor(double Value, float Pixel) const {
  const double lo = FZoomMinimum, hi = FZoomMaximum, width = hi - lo;
  if (!(width > 0) || !std::isfinite(width) || !std::isfinite(Value)) return 0;
  double amount = Value - GestureValueIn(Pixel, lo, hi);
  // Every mapping that depends only on the place of a value in its window is right after the first pass.
  for (int pass = 0; pass < MaxPlacingPasses && std::isfinite(amount); ++pass) {
    const double error = Value - GestureValueIn(Pixel, lo + amount, hi + amount);
    if (!(std::fabs(error) > width * 1e-12)) break;
    amount += error;
  }
  return std::isfinite(amount) ? amount : 0;
}

void TQVChartAxis::ZoomAboutPixel(float Pixel, double Factor) {
  const double lo = FZoomMinimum, hi = FZoomMaximum, width = hi - lo, range = FMaximum - FMinimum;
  float s, e;
  GetPixelSpan(GetMappingRect(), s, e);
  if (!(Factor > 0) || !std::isfinite(Factor) || !(width > 0) || !std::isfinite(range) || !(e > s)) {
    Changed();
    return;
  }
  const double newWidth = width / Factor;
  if (newWidth >= range) {
    Unzoom();
    return;
  }
  const double value = GestureValue(Pixel);
  // A window must hold many distinct doubles, or its ticks and pixels stop being distinct.
  const double magnitude = std::fabs(value) + std::fabs(lo);
  const double spacing = std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
  if (!(newWidth > spacing * 1024)) {
    Changed();
    return;
  }
  // The value keeps its share of the window (exact for linear, logarithmic, reversed and split mappings);
  // a window divided into decades is then moved until the value is back under the mouse.
  double newLo = value - (value - lo) / width * newWidth;
  double newHi = newLo + newWidth;
  if (FOptions.Contains(aoLogarithmic) && FLogCycles) {
    const double keepLo = FZoomMinimum, keepHi = FZoomMaximum;
    FZoomMinimum = newLo;
    FZoomMaximum = newHi;
    const double amount = PanAmountFor(value, Pixel);
    FZoomMinimum = keepLo;
    FZoomMaximum = keepHi;
    newLo += amount;
    newHi += amount;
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
