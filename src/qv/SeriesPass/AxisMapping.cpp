/*
 * Turns axis values into pixels and back for one plot rectangle, with the rectangle and polar
 * geometry that goes with it. A TAxisMapping copies the window and pixel span from its axis on
 * construction; when it also keeps the axis pointer, both directions are handed to the axis
 * instead of being computed from the copies. TAxesMapping pairs two of them, and a null axis
 * leaves its side as the identity. TPolarMapping needs no axis: it is built from a rectangle and
 * converts between pixels and angle and radius.
 */
#include "qv/SeriesPass/AxisMapping.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "qv/ChartPanel/ChartAxis.h"

namespace qv {

bool TPointD::IsFinite() const noexcept { return std::isfinite(X) && std::isfinite(Y); }

TRectD TRectD::Normalised() const noexcept {
  return {std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right), std::max(Top, Bottom)};
}

TRectD TRectD::Scaled(double Scale) const noexcept {
  // Returned untouched, since going through centre and half size could shift an edge by a rounding
  // error. Otherwise the halves keep their sign: Left 10 and Right 30 at Scale 2 give centre 20,
  // half 20, so 0 to 40.
  if (Scale == 1) return *this;
  const double cx = (Left + Right) / 2, cy = (Top + Bottom) / 2;
  const double hw = (Right - Left) / 2 * Scale, hh = (Bottom - Top) / 2 * Scale;
  return {cx - hw, cy - hh, cx + hw, cy + hh};
}

TRectF ScaledRect(const TRectF& R, double Scale) noexcept {
  return Scale == 1 ? R : TRectD::From(R).Scaled(Scale).ToRectF();
}

bool TRectD::Contains(TPointD P) const noexcept {
  const TRectD r = Normalised();
  return P.X >= r.Left && P.X <= r.Right && P.Y >= r.Top && P.Y <= r.Bottom;
}

bool TRectD::Intersects(const TRectD& R) const noexcept {
  const TRectD a = Normalised(), b = R.Normalised();
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// ---- TAxisMapping

TAxisMapping::TAxisMapping(const TQVChartAxis& Axis, const TRectF& ChartRect)
    : FChartRect(ChartRect), FIdentity(false) {
  float s, e;
  Axis.GetPixelSpan(ChartRect, s, e);
  FStart = s;
  FEnd = e;
  // The window the axis itself maps through (an empty window opened around its value).
  Axis.GetDisplayWindow(FLo, FHi, ChartRect);
  FMirror = Axis.IsVertical() != Axis.GetOptions().Contains(aoInverted);
  // Logarithmic axes, and windows wider than a double can span, are mapped by the axis' own routine.
  if ((Axis.GetOptions().Contains(aoLogarithmic) && FLo != FHi) || !std::isfinite(FHi - FLo)) FAxis = &Axis;
  FRange = FHi != FLo ? FHi - FLo : 1;
  FLinear = FAxis == nullptr;
}

double TAxisMapping::RoundLarge(double X) noexcept { return std::round(X); }

double TAxisMapping::ToExactPixel(double Value) const noexcept {
  if (FIdentity) return Value;
  double p;
  if (FAxis != nullptr) {
    // The axis rounds inside its logarithmic pieces; the exact position is the rounded one there.
    p = FAxis->AxisToPixel(Value, FChartRect);
    return p;
  }
  // Worked for a span of 10 to 110 and a window of 0 to 50: value 20 gives d 0.4 and pixel 50, or
  // 110 - (50 - 10) = 70 when mirrored.
  double d = Value - FLo;
  if (FHi != FLo) d /= (FHi - FLo);
  p = FStart + d * (FEnd - FStart);
  return FMirror ? FEnd - (p - FStart) : p;
}

double TAxisMapping::ToValue(double Pixel) const noexcept {
  if (FIdentity) return Pixel;
  if (FAxis != nullptr) return FAxis->PixelToAxis(static_cast<float>(Pixel), FChartRect, false);
  if (std::isnan(Pixel)) return Pixel;
  if (FMirror) Pixel = FEnd - (Pixel - FStart);
  // These two returns also cover a span without length, so the division below never sees FStart
  // equal to FEnd.
  if (Pixel <= FStart) return FLo;
  if (Pixel >= FEnd) return FHi;
  return FLo + (Pixel - FStart) / (FEnd - FStart) * (FHi - FLo);
}

// ---- TAxesMapping

TAxesMapping::TAxesMapping(const TQVChartAxis* Horizontal, const TQVChartAxis* Vertical, const TRectF& ChartRect) {
  if (Horizontal != nullptr) X = TAxisMapping(*Horizontal, ChartRect);
  if (Vertical != nullptr) Y = TAxisMapping(*Vertical, ChartRect);
}

TRectD TAxesMapping::ToAxesRect(const TRectD& PixelRect) const noexcept {
  // Bottom is read before Top because pixel Y grows downwards while an upright vertical axis grows
  // upwards; Normalised then orders the edges for inverted axes.
  return TRectD{X.ToValue(PixelRect.Left), Y.ToValue(PixelRect.Bottom), X.ToValue(PixelRect.Right),
                Y.ToValue(PixelRect.Top)}
      .Normalised();
}

// ---- TPolarMapping

TPolarMapping TPolarMapping::Fit(const TRectF& ChartRect, double Margin) noexcept {
  TPolarMapping m;
  m.Centre = {(double(ChartRect.Left) + ChartRect.Right) / 2, (double(ChartRect.Top) + ChartRect.Bottom) / 2};
  // A 200 by 100 plot with Margin 10 gives 50 - 10 = 40; a margin beyond half the shorter side
  // gives 0, not a negative radius.
  m.Radius = std::max(
      0.0, std::min(double(ChartRect.Right) - ChartRect.Left, double(ChartRect.Bottom) - ChartRect.Top) / 2 - Margin);
  return m;
}

TPolarMapping TPolarMapping::Inscribed(const TRectF& R) noexcept {
  TPolarMapping m;
  const double w = double(R.Right) - R.Left, h = double(R.Bottom) - R.Top;
  m.Centre = {R.Left + w / 2, R.Top + h / 2};
  m.Radius = w / 2;
  m.Aspect = w != 0 ? h / w : 1;
  return m;
}

TPointD TPolarMapping::ToPixel(double AngleDegrees, double R) const noexcept {
  const double a = AngleDegrees * std::numbers::pi / 180;
  return {Centre.X + R * std::cos(a), Centre.Y - R * Aspect * std::sin(a)};
}

void TPolarMapping::ToPolar(TPointD Pixel, double& AngleDegrees, double& R) const noexcept {
  const double dx = Pixel.X - Centre.X, dy = (Centre.Y - Pixel.Y) / (Aspect != 0 ? Aspect : 1);
  R = std::hypot(dx, dy);
  AngleDegrees = std::atan2(dy, dx) * 180 / std::numbers::pi;
  if (AngleDegrees < 0) AngleDegrees += 360;
}

}  // namespace qv
