/*
 * Does the arithmetic behind the drawing value types: point lengths, rectangle tests and
 * combinations, affine matrices, and colour blending and text conversion. No state is shared
 * between calls, so they need no particular order. The rectangle tests and combinations all build
 * on IsEmpty, and TransformBounds builds on Transform. Geometry that has no answer gives a neutral
 * value, such as the identity for a singular matrix, while a malformed colour string raises an
 * exception.
 */
#include "qv/ui/Types.h"

#include <algorithm>
#include <cmath>

#include "qv/rtl/Exceptions.h"

namespace qv {

// ---- TPointF

float TPointF::Distance(TPointF P) const noexcept { return (*this - P).Length(); }
float TPointF::Length() const noexcept { return static_cast<float>(std::hypot(double(X), double(Y))); }
bool TPointF::IsFinite() const noexcept { return std::isfinite(X) && std::isfinite(Y); }

// ---- TRectF

TRectF TRectF::Normalize() const noexcept {
  return {std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right), std::max(Top, Bottom)};
}

// Written as negations so that NaN coordinates count as empty.
bool TRectF::IsEmpty() const noexcept { return !(Right > Left) || !(Bottom > Top); }

bool TRectF::IsFinite() const noexcept {
  return std::isfinite(Left) && std::isfinite(Top) && std::isfinite(Right) && std::isfinite(Bottom);
}

bool TRectF::Contains(TPointF P) const noexcept {
  // The edges are inclusive, so without the IsEmpty test a zero-width rectangle would still
  // contain the points on its line.
  return !IsEmpty() && P.X >= Left && P.X <= Right && P.Y >= Top && P.Y <= Bottom;
}

bool TRectF::Contains(const TRectF& R) const noexcept {
  return !IsEmpty() && !R.IsEmpty() && R.Left >= Left && R.Right <= Right && R.Top >= Top && R.Bottom <= Bottom;
}

bool TRectF::IntersectsWith(const TRectF& R) const noexcept {
  // Strict comparisons keep neighbours apart: 0..10 and 10..20 fail on 10 < 10. Intersect relies
  // on this for a non-empty result.
  return !IsEmpty() && !R.IsEmpty() && Left < R.Right && R.Left < Right && Top < R.Bottom && R.Top < Bottom;
}

TRectF TRectF::Intersect(const TRectF& A, const TRectF& B) noexcept {
  if (!A.IntersectsWith(B)) return {};
  return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
}

TRectF TRectF::Union(const TRectF& A, const TRectF& B) noexcept {
  // Skipping empty operands lets a union be accumulated from a default TRectF without stretching
  // it to the origin.
  if (A.IsEmpty()) return B.IsEmpty() ? TRectF{} : B;
  if (B.IsEmpty()) return A;
  return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
}

void TRectF::Offset(float DX, float DY) noexcept {
  Left += DX;
  Right += DX;
  Top += DY;
  Bottom += DY;
}

// Width changes by twice DX. Shrinking 0..10 by 6 gives 6..4, an inverted rectangle that IsEmpty
// reports.
void TRectF::Inflate(float DX, float DY) noexcept {
  Left -= DX;
  Right += DX;
  Top -= DY;
  Bottom += DY;
}

// ---- TMatrix

TMatrix TMatrix::CreateTranslation(double DX, double DY) noexcept {
  TMatrix m;
  m.m31 = DX;
  m.m32 = DY;
  return m;
}

TMatrix TMatrix::CreateScaling(double SX, double SY) noexcept {
  TMatrix m;
  m.m11 = SX;
  m.m22 = SY;
  return m;
}

TMatrix TMatrix::CreateRotation(double Angle) noexcept { return CreateRotation(std::sin(Angle), std::cos(Angle)); }

// With s = 1 and c = 0, the point (1, 0) maps to (0, 1).
TMatrix TMatrix::CreateRotation(double s, double c) noexcept {
  TMatrix m;
  m.m11 = c;
  m.m12 = s;
  m.m21 = -s;
  m.m22 = c;
  return m;
}

TMatrix TMatrix::operator*(const TMatrix& B) const noexcept {
  TMatrix r;
  r.m11 = m11 * B.m11 + m12 * B.m21;
  r.m12 = m11 * B.m12 + m12 * B.m22;
  r.m21 = m21 * B.m11 + m22 * B.m21;
  r.m22 = m21 * B.m12 + m22 * B.m22;
  // A's translation passes through B's linear part: a shift by 10 followed by scaling by 2 moves 0
  // to 20, not 10.
  r.m31 = m31 * B.m11 + m32 * B.m21 + B.m31;
  r.m32 = m31 * B.m12 + m32 * B.m22 + B.m32;
  return r;
}

double TMatrix::Determinant() const noexcept { return m11 * m22 - m12 * m21; }

TMatrix TMatrix::Inverse() const noexcept {
  const double det = Determinant();
  // The determinant does not involve m31 and m32, so they need their own finiteness check.
  if (!std::isfinite(det) || std::fabs(det) < 1e-300 || !std::isfinite(m31) || !std::isfinite(m32)) return {};
  TMatrix r;
  r.m11 = m22 / det;
  r.m12 = -m12 / det;
  r.m21 = -m21 / det;
  r.m22 = m11 / det;
  // Undoes the translation in inverted units: scale 2 with shift 10 gives (0 - 2 * 10) / 4 = -5,
  // so 20 maps back to 5.
  r.m31 = (m21 * m32 - m22 * m31) / det;
  r.m32 = (m12 * m31 - m11 * m32) / det;
  return r;
}

TPointF TMatrix::Transform(TPointF P) const noexcept {
  return {static_cast<float>(P.X * m11 + P.Y * m21 + m31), static_cast<float>(P.X * m12 + P.Y * m22 + m32)};
}

TRectF TMatrix::TransformBounds(const TRectF& R) const noexcept {
  const TPointF c[4] = {Transform({R.Left, R.Top}), Transform({R.Right, R.Top}), Transform({R.Right, R.Bottom}),
                        Transform({R.Left, R.Bottom})};
  // Seeded from a real corner, because a zero rectangle would pull the origin into the box.
  TRectF b{c[0].X, c[0].Y, c[0].X, c[0].Y};
  for (const TPointF& p : c) {
    b.Left = std::min(b.Left, p.X);
    b.Top = std::min(b.Top, p.Y);
    b.Right = std::max(b.Right, p.X);
    b.Bottom = std::max(b.Bottom, p.Y);
  }
  return b;
}

double TMatrix::ScaleFactor() const noexcept { return std::sqrt(std::fabs(Determinant())); }

// The comparison is exact, so a half turn built from an angle can fail it through a tiny leftover
// sine.
bool TMatrix::IsAxisAligned() const noexcept { return m12 == 0 && m21 == 0; }

bool TMatrix::IsIdentity() const noexcept { return *this == TMatrix{}; }

// ---- colours

namespace {
// Halves round away from zero, so 127.5 becomes 128. Callers must filter NaN first.
uint8_t Channel(double V) noexcept { return static_cast<uint8_t>(std::clamp(std::lround(V), 0L, 255L)); }
}  // namespace

TAlphaColor ColorWithOpacity(TAlphaColor C, float Opacity) noexcept {
  // NaN is tested separately because std::clamp would pass it through.
  const double o = std::isnan(Opacity) ? 0.0 : std::clamp(double(Opacity), 0.0, 1.0);
  return (C & 0x00FFFFFF) | (TAlphaColor(Channel(AlphaOf(C) * o)) << 24);
}

TAlphaColor InterpolateColor(TAlphaColor Start, TAlphaColor Stop, float Fraction) noexcept {
  const double f = std::isnan(Fraction) ? 0.0 : std::clamp(double(Fraction), 0.0, 1.0);
  auto mix = [f](uint8_t A, uint8_t B) { return Channel(A + (double(B) - double(A)) * f); };
  return MakeColor(mix(RedOf(Start), RedOf(Stop)), mix(GreenOf(Start), GreenOf(Stop)), mix(BlueOf(Start), BlueOf(Stop)),
                   mix(AlphaOf(Start), AlphaOf(Stop)));
}

std::string ColorToString(TAlphaColor C) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string s = "#";
  for (int shift = 28; shift >= 0; shift -= 4) s += Digits[(C >> shift) & 0xF];
  return s;
}

TAlphaColor StringToColor(std::string_view S) {
  auto fail = [S]() -> TAlphaColor {
    throw EConvertError("'" + std::string(S) + "' is not a valid colour (expected #AARRGGBB or #RRGGBB)");
  };
  // The length is checked first, so S[0] is never read from an empty string.
  if (S.size() != 7 && S.size() != 9) return fail();
  if (S[0] != '#') return fail();
  TAlphaColor v = 0;
  for (char ch : S.substr(1)) {
    int d;
    if (ch >= '0' && ch <= '9')
      d = ch - '0';
    else if (ch >= 'a' && ch <= 'f')
      d = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F')
      d = ch - 'A' + 10;
    else
      return fail();
    v = (v << 4) | TAlphaColor(d);
  }
  // Six digits leave the alpha byte zero, so "#FF8000" becomes 0xFFFF8000.
  if (S.size() == 7) v |= 0xFF000000;
  return v;
}

}  // namespace qv
