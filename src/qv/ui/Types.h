#pragma once
// Drawing value types: points, sizes, rectangles (float canvas pixels), affine matrices and ARGB colours.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

struct TPointF {
  float X = 0;
  float Y = 0;

  constexpr TPointF() noexcept = default;
  constexpr TPointF(float AX, float AY) noexcept : X(AX), Y(AY) {}

  constexpr TPointF operator+(TPointF P) const noexcept { return {X + P.X, Y + P.Y}; }
  constexpr TPointF operator-(TPointF P) const noexcept { return {X - P.X, Y - P.Y}; }
  constexpr TPointF operator-() const noexcept { return {-X, -Y}; }
  constexpr TPointF operator*(float F) const noexcept { return {X * F, Y * F}; }
  constexpr TPointF& operator+=(TPointF P) noexcept {
    X += P.X;
    Y += P.Y;
    return *this;
  }
  constexpr TPointF& operator-=(TPointF P) noexcept {
    X -= P.X;
    Y -= P.Y;
    return *this;
  }
  constexpr bool operator==(const TPointF&) const noexcept = default;

  float Distance(TPointF P) const noexcept;
  float Length() const noexcept;
  // Both coordinates are neither NaN nor infinite.
  bool IsFinite() const noexcept;
};

constexpr TPointF operator*(float F, TPointF P) noexcept { return P * F; }

struct TSizeF {
  float Width = 0;
  float Height = 0;

  constexpr TSizeF() noexcept = default;
  constexpr TSizeF(float AWidth, float AHeight) noexcept : Width(AWidth), Height(AHeight) {}
  constexpr bool operator==(const TSizeF&) const noexcept = default;
};

// An axis-aligned rectangle. Nothing normalises it implicitly: Left may exceed Right (an inverted rectangle),
// which IsEmpty reports; Normalize gives the ordered copy.
struct TRectF {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;

  constexpr TRectF() noexcept = default;
  constexpr TRectF(float ALeft, float ATop, float ARight, float ABottom) noexcept
      : Left(ALeft), Top(ATop), Right(ARight), Bottom(ABottom) {}
  constexpr TRectF(TPointF ATopLeft, TPointF ABottomRight) noexcept
      : Left(ATopLeft.X), Top(ATopLeft.Y), Right(ABottomRight.X), Bottom(ABottomRight.Y) {}
  // A rectangle of the given size at a top-left corner.
  static constexpr TRectF FromSize(TPointF ATopLeft, float AWidth, float AHeight) noexcept {
    return {ATopLeft.X, ATopLeft.Y, ATopLeft.X + AWidth, ATopLeft.Y + AHeight};
  }

  constexpr float Width() const noexcept { return Right - Left; }
  constexpr float Height() const noexcept { return Bottom - Top; }
  constexpr TSizeF Size() const noexcept { return {Width(), Height()}; }
  void SetWidth(float Value) noexcept { Right = Left + Value; }
  void SetHeight(float Value) noexcept { Bottom = Top + Value; }
  constexpr TPointF TopLeft() const noexcept { return {Left, Top}; }
  constexpr TPointF BottomRight() const noexcept { return {Right, Bottom}; }
  constexpr TPointF CenterPoint() const noexcept { return {(Left + Right) / 2, (Top + Bottom) / 2}; }

  // Left <= Right and Top <= Bottom.
  TRectF Normalize() const noexcept;
  // Width <= 0 or Height <= 0 (also true when a coordinate is NaN).
  bool IsEmpty() const noexcept;
  bool IsFinite() const noexcept;
  // Edges included: Left <= X <= Right and Top <= Y <= Bottom. An empty rectangle contains nothing.
  bool Contains(TPointF P) const noexcept;
  bool Contains(const TRectF& R) const noexcept;
  // The interiors overlap (rectangles that only touch do not intersect).
  bool IntersectsWith(const TRectF& R) const noexcept;
  // The common part of A and B, or the empty rectangle {0, 0, 0, 0} when they do not intersect.
  static TRectF Intersect(const TRectF& A, const TRectF& B) noexcept;
  // The smallest rectangle holding both; an empty operand is ignored (two empty ones give {0, 0, 0, 0}).
  static TRectF Union(const TRectF& A, const TRectF& B) noexcept;

  void Offset(float DX, float DY) noexcept;
  // Grows each side by DX horizontally and DY vertically (negative values shrink).
  void Inflate(float DX, float DY) noexcept;

  constexpr bool operator==(const TRectF&) const noexcept = default;
};

inline TRectF IntersectRect(const TRectF& A, const TRectF& B) noexcept { return TRectF::Intersect(A, B); }
inline TRectF UnionRect(const TRectF& A, const TRectF& B) noexcept { return TRectF::Union(A, B); }

// A 2-D affine transformation in row-vector convention: a point is the row [X Y 1], transformed as
// [X Y 1] * M, so X' = X*m11 + Y*m21 + m31 and Y' = X*m12 + Y*m22 + m32. Composition A * B applies A first,
// then B. Kept in double for accuracy; the third column is always (0, 0, 1).
struct TMatrix {
  double m11 = 1, m12 = 0;
  double m21 = 0, m22 = 1;
  double m31 = 0, m32 = 0;

  static constexpr TMatrix Identity() noexcept { return {}; }
  static TMatrix CreateTranslation(double DX, double DY) noexcept;
  static TMatrix CreateScaling(double SX, double SY) noexcept;
  // Rotation by Angle radians; with the y axis pointing down, a positive angle turns clockwise on screen.
  static TMatrix CreateRotation(double Angle) noexcept;
  // The same rotation from the angle's sine and cosine (for callers that compute them exactly).
  static TMatrix CreateRotation(double Sin, double Cos) noexcept;

  TMatrix operator*(const TMatrix& B) const noexcept;
  double Determinant() const noexcept;
  // The inverse; a singular (or non-finite) matrix gives the identity.
  TMatrix Inverse() const noexcept;
  TPointF Transform(TPointF P) const noexcept;
  // The bounding box of the transformed corners of R.
  TRectF TransformBounds(const TRectF& R) const noexcept;
  // The factor by which lengths grow on average (square root of |determinant|): turns a stroke width into
  // device pixels.
  double ScaleFactor() const noexcept;
  // No rotation or shear: axis-aligned rectangles stay axis-aligned.
  bool IsAxisAligned() const noexcept;
  bool IsIdentity() const noexcept;
  bool operator==(const TMatrix&) const noexcept = default;
};

// ---- colours

// 32-bit colour, alpha in the top byte: 0xAARRGGBB, straight (not premultiplied) alpha.
using TAlphaColor = uint32_t;

namespace TAlphaColors {
constexpr TAlphaColor Null = 0x00000000;
constexpr TAlphaColor Black = 0xFF000000;
constexpr TAlphaColor White = 0xFFFFFFFF;
constexpr TAlphaColor Red = 0xFFFF0000;
constexpr TAlphaColor Green = 0xFF008000;
constexpr TAlphaColor Lime = 0xFF00FF00;
constexpr TAlphaColor Blue = 0xFF0000FF;
constexpr TAlphaColor Yellow = 0xFFFFFF00;
constexpr TAlphaColor Aqua = 0xFF00FFFF;
constexpr TAlphaColor Fuchsia = 0xFFFF00FF;
constexpr TAlphaColor Maroon = 0xFF800000;
constexpr TAlphaColor Navy = 0xFF000080;
constexpr TAlphaColor Olive = 0xFF808000;
constexpr TAlphaColor Purple = 0xFF800080;
constexpr TAlphaColor Teal = 0xFF008080;
constexpr TAlphaColor Gray = 0xFF808080;
constexpr TAlphaColor Silver = 0xFFC0C0C0;
constexpr TAlphaColor LightGray = 0xFFD3D3D3;
constexpr TAlphaColor DarkGray = 0xFFA9A9A9;
constexpr TAlphaColor Orange = 0xFFFFA500;
}  // namespace TAlphaColors

constexpr uint8_t AlphaOf(TAlphaColor C) noexcept { return static_cast<uint8_t>(C >> 24); }
constexpr uint8_t RedOf(TAlphaColor C) noexcept { return static_cast<uint8_t>(C >> 16); }
constexpr uint8_t GreenOf(TAlphaColor C) noexcept { return static_cast<uint8_t>(C >> 8); }
constexpr uint8_t BlueOf(TAlphaColor C) noexcept { return static_cast<uint8_t>(C); }
constexpr TAlphaColor MakeColor(uint8_t R, uint8_t G, uint8_t B, uint8_t A = 255) noexcept {
  return (TAlphaColor(A) << 24) | (TAlphaColor(R) << 16) | (TAlphaColor(G) << 8) | TAlphaColor(B);
}
// The colour with its alpha multiplied by Opacity (clamped to 0..1; NaN counts as 0).
TAlphaColor ColorWithOpacity(TAlphaColor C, float Opacity) noexcept;
// Per channel (alpha included) Start + (Stop - Start) * Fraction, rounded; Fraction clamped to 0..1.
TAlphaColor InterpolateColor(TAlphaColor Start, TAlphaColor Stop, float Fraction) noexcept;
// "#AARRGGBB" in upper-case hexadecimal.
std::string ColorToString(TAlphaColor C);
// Reads "#AARRGGBB" or "#RRGGBB" (opaque); hexadecimal digits of either case. Raises EConvertError otherwise.
TAlphaColor StringToColor(std::string_view S);

}  // namespace qv
