#pragma once
// Value-to-pixel mappings taken once per draw: TAxisMapping for one axis, TAxesMapping for the pair a series
// draws on, TPolarMapping for kinds laid out around a centre (pie, donut). All in double precision.
//
// A snapshot copies what the axis needs to map (window, pixel span, direction, logarithmic settings) over
// one plot rectangle, so a series maps thousands of values without asking the axis again. ToPixel gives
// exactly the pixel TQVChartAxis::AxisToPixel gives (pixels are whole, as the axis rounds them), so drawing
// through a snapshot changes no picture; ToExactPixel is the same position before rounding, for hit tests;
// ToValue is the inverse of ToExactPixel, limited to the axis window as PixelToAxis is.
//
// Linear axes (also inverted and vertical ones) are mapped inline. Logarithmic axes (normal, reversed, split,
// with or without log cycles) go through the axis' own routine, so every mapping the axis knows is covered
// by one code path; the axis must then outlive the snapshot (it does for the length of one draw or one hit
// test).
#include <cstdint>

#include "qv/ui/Graphics.h"

namespace qv {

class TQVChartAxis;

// A point in pixels or axis units, in double precision.
struct TPointD {
  double X = 0, Y = 0;
  bool IsFinite() const noexcept;
  friend bool operator==(const TPointD&, const TPointD&) = default;
};

// A rectangle in pixels or axis units, in double precision. Normalised() orders the edges.
struct TRectD {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  TRectD Normalised() const noexcept;
  // Scaled about its centre by Scale: width and height times Scale, their direction kept (an inverted
  // rectangle stays inverted). The one scale rule of a value's Scale for rectangles (ScalePoints, about the
  // points' bounds, is the one for points); Scale 1 leaves it as it is.
  TRectD Scaled(double Scale) const noexcept;
  // Edges included; a NaN coordinate is never inside.
  bool Contains(TPointD P) const noexcept;
  bool Intersects(const TRectD& R) const noexcept;
  static TRectD From(const TRectF& R) noexcept { return {R.Left, R.Top, R.Right, R.Bottom}; }
  TRectF ToRectF() const noexcept {
    return {static_cast<float>(Left), static_cast<float>(Top), static_cast<float>(Right), static_cast<float>(Bottom)};
  }
  friend bool operator==(const TRectD&, const TRectD&) = default;
};

// R scaled about its centre by Scale (TRectD::Scaled).
TRectF ScaledRect(const TRectF& R, double Scale) noexcept;

class TAxisMapping {
 public:
  // An identity mapping (pixel = value): what a series without that axis uses.
  TAxisMapping() = default;
  // Axis over ChartRect (its zoom window when zoomed).
  TAxisMapping(const TQVChartAxis& Axis, const TRectF& ChartRect);

  // The pixel TQVChartAxis::AxisToPixel(Value, ChartRect) gives; NaN for NaN. Linear mappings are computed
  // inline (a dense series maps millions of values per draw), with the axis' own formula and rounding.
  double ToPixel(double Value) const noexcept {
    if (!FLinear) return ToExactPixel(Value);
    // Rounded before mirroring, in the axis' order, so that the pixel is the axis' own to the last bit.
    const double p = RoundHalfAway(FStart + (Value - FLo) / FRange * (FEnd - FStart));
    return FMirror ? FEnd - (p - FStart) : p;
  }
  // The same position before rounding to whole pixels.
  double ToExactPixel(double Value) const noexcept;
  // The axis value at Pixel, within the window; the inverse of ToExactPixel.
  double ToValue(double Pixel) const noexcept;
  // The whole value range moves linearly with the pixels (no logarithmic scale).
  bool IsLinear() const noexcept { return FAxis == nullptr; }
  // The pixel ends of the window along the axis (Start <= End before mirroring).
  double SpanStart() const noexcept { return FStart; }
  double SpanEnd() const noexcept { return FEnd; }

 private:
  const TQVChartAxis* FAxis = nullptr;  // set for the mappings computed by the axis itself
  TRectF FChartRect;
  double FLo = 0, FHi = 1, FStart = 0, FEnd = 1;
  double FRange = 1;     // FHi - FLo, or 1 for an empty window (the value then maps to the start)
  bool FMirror = false;  // pixels run from End to Start (vertical xor inverted)
  bool FIdentity = true;
  bool FLinear = false;  // mapped inline: neither identity nor logarithmic

  // std::round (halves away from zero) without a library call for the magnitudes pixels have.
  static double RoundHalfAway(double X) noexcept {
    if (!(X > -4.0e15 && X < 4.0e15)) return RoundLarge(X);  // also NaN
    const double t = static_cast<double>(static_cast<int64_t>(X));
    const double f = X - t;  // exact
    return f >= 0.5 ? t + 1 : f <= -0.5 ? t - 1 : t;
  }
  static double RoundLarge(double X) noexcept;
};

// The two mappings of a Cartesian series: X on the horizontal axis, Y on the vertical one.
struct TAxesMapping {
  TAxisMapping X, Y;
  TAxesMapping() = default;
  // Either axis may be null (identity on that side).
  TAxesMapping(const TQVChartAxis* Horizontal, const TQVChartAxis* Vertical, const TRectF& ChartRect);
  TPointD ToPixel(double AX, double AY) const noexcept { return {X.ToPixel(AX), Y.ToPixel(AY)}; }
  TPointD ToExactPixel(double AX, double AY) const noexcept { return {X.ToExactPixel(AX), Y.ToExactPixel(AY)}; }
  // A pixel rectangle in axis units, edges ordered (Left <= Right, Top <= Bottom in value order).
  TRectD ToAxesRect(const TRectD& PixelRect) const noexcept;
};

// Polar layout for kinds drawn around a centre: angles in degrees, counter-clockwise from 3 o'clock (screen
// Y grows downwards, so the point of angle A is Centre + R (cos A, -Aspect sin A)). Radii are horizontal
// pixels; Aspect (vertical over horizontal radius) is 1 for a circle and stretches it into an ellipse.
struct TPolarMapping {
  TPointD Centre;
  double Radius = 0;
  double Aspect = 1;
  // The largest circle centred in ChartRect, shrunk by Margin pixels.
  static TPolarMapping Fit(const TRectF& ChartRect, double Margin = 0) noexcept;
  // The ellipse inscribed in R: Radius half its width, Aspect its height over its width (1 for an R without
  // width). Its angles are those of the pie's drawing services: the point of angle A and radius fraction f
  // is (cx + f w/2 cos A, cy - f h/2 sin A).
  static TPolarMapping Inscribed(const TRectF& R) noexcept;
  TPointD ToPixel(double AngleDegrees, double R) const noexcept;
  // The angle (0 <= A < 360) and the distance from the centre of a pixel.
  void ToPolar(TPointD Pixel, double& AngleDegrees, double& R) const noexcept;
};

}  // namespace qv
