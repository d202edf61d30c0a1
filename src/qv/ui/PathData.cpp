/*
 * Keeps a path as a flat list of points tagged as move, line, curve or close, and derives text,
 * bounds, polygons and hit tests from it. TPathParser reduces the mark-up to these four kinds:
 * relative coordinates become absolute, and arcs and quadratic curves become cubics. A cubic takes
 * three ppCurveTo entries in a row, and GetPathString, GetBounds and Flatten each group them
 * again. A close entry carries the start point of its figure, from which a following segment goes
 * on. Methods that edit the path finish with Changed, once the points are complete.
 */
#include "qv/ui/PathData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string_view>

#include "qv/ui/Properties.h"

namespace qv {

// The path is published as its mark-up text, so setting the property runs the parser and bad text
// raises EPathError.
static void PublishPathData(TPropertyList& L) {
  L.Add("Data", &TPathData::GetPathString, &TPathData::SetPathString).Default("");
}

QV_DEFINE_CLASS(TPathData, TPersistent, &MakeInstanceNoOwner<TPathData>, &PublishPathData, 0)

namespace {

constexpr double Pi = std::numbers::pi;
// Control-point distance of a cubic quarter circle of radius 1.
constexpr double Kappa = 0.5522847498307936;

// Double precision for the arithmetic; points are narrowed to float when stored, so a long run of
// relative commands does not add up float rounding.
struct TPt {
  double X = 0, Y = 0;
};
TPt operator+(TPt A, TPt B) { return {A.X + B.X, A.Y + B.Y}; }
TPt operator-(TPt A, TPt B) { return {A.X - B.X, A.Y - B.Y}; }
TPt operator*(TPt A, double F) { return {A.X * F, A.Y * F}; }
TPointF ToF(TPt P) { return {static_cast<float>(P.X), static_cast<float>(P.Y)}; }
TPt ToD(TPointF P) { return {P.X, P.Y}; }

// Appends the cubic pieces of an elliptic arc around C with radii RX, RY and x-axis rotation Phi, from angle
// T0 sweeping DT (radians), to Out as ppCurveTo triples.
void ArcToCubics(std::vector<TPathPoint>& Out, TPt C, double RX, double RY, double Phi, double T0, double DT) {
  // One piece per started quarter turn: 90 degrees gives 1, 100 degrees 2, a full turn 4. The
  // small subtraction keeps rounding from splitting an exact quarter into two.
  const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(DT) / (Pi / 2) - 1e-9)), 1, 4);
  const double step = DT / n;
  // Control distance for a piece of this angle; for a quarter turn it is 4/3 * tan(22.5 degrees) =
  // 0.5523, the same as Kappa. It takes the sign of the step, so negative sweeps get their control
  // points on the right side.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  const double cp = std::cos(Phi), sp = std::sin(Phi);
  auto at = [&](double T, double DX, double DY) {
    // Point on the unrotated ellipse plus an offset along the tangent, then rotated by Phi.
    const double x = RX * (std::cos(T) + DX), y = RY * (std::sin(T) + DY);
    return TPt{C.X + x * cp - y * sp, C.Y + x * sp + y * cp};
  };
  for (int i = 0; i < n; ++i) {
    const double a = T0 + step * i, b = a + step;
    // The first control point lies ahead of the start along the tangent, the second behind the
    // end, so neighbouring pieces join smoothly.
    Out.push_back({ppCurveTo, ToF(at(a, -k * std::sin(a), k * std::cos(a)))});
    Out.push_back({ppCurveTo, ToF(at(b, k * std::sin(b), -k * std::cos(b)))});
    Out.push_back({ppCurveTo, ToF(at(b, 0, 0))});
  }
}

// ---- mark-up reader

class TPathParser {
 public:
  // Keeps references to both arguments, which must outlive the parser.
  TPathParser(const std::string& Text, std::vector<TPathPoint>& Out) : FText(Text), FOut(Out) {}

  // Each pass takes one command letter with all its argument sets. Blank text yields an empty
  // path; any other character in place of a command raises EPathError.
  void Run() {
    SkipSeparators();
    while (FPos < FText.size()) {
      const char c = FText[FPos];
      if (!IsCommand(c)) Fail();
      // Remembered so that a range error can name the command's position and CheckRange looks at
      // the new points alone.
      const size_t at = FPos, from = FOut.size();
      ++FPos;
      RunCommand(c);
      CheckRange(at, from);
      SkipSeparators();
    }
  }

 private:
  static bool IsCommand(char C) {
    static constexpr std::string_view Commands = "MmLlHhVvCcSsQqTtAaZz";
    // The view leaves out the literal's terminating zero, so a zero byte in the text is not taken
    // for a command.
    return Commands.find(C) != std::string_view::npos;
  }
  static bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\f' || C == '\v'; }

  // The points a command made must lie in the range of numbers the mark-up holds, so that the path written
  // back reads again.
  void CheckRange(size_t At, size_t From) const {
    // Numbers within the limit can still add up beyond it: "m1e30,0 l1e30,0" reaches 2e30 and is
    // refused. The negated test also refuses NaN.
    for (size_t i = From; i < FOut.size(); ++i)
      if (!(std::fabs(FOut[i].Point.X) <= 1e30f && std::fabs(FOut[i].Point.Y) <= 1e30f))
        throw EPathError("bad path data at position " + std::to_string(At) + ": point out of range");
  }

  [[noreturn]] void Fail() const { Fail(FPos); }
  [[noreturn]] void Fail(size_t Pos) const {
    std::string what;
    if (Pos >= FText.size()) {
      what = "unexpected end";
    } else {
      // Unsigned, because a byte above 127 in a signed char would make a negative index into Hex
      // below. Byte 195, for example, is reported as 0xC3.
      const unsigned char c = static_cast<unsigned char>(FText[Pos]);
      if (c >= 32 && c < 127) {
        what = "'";
        what += static_cast<char>(c);
        what += "'";
      } else {
        static const char Hex[] = "0123456789ABCDEF";
        what = "byte 0x";
        what += Hex[c >> 4];
        what += Hex[c & 15];
      }
    }
    throw EPathError("bad path data at position " + std::to_string(Pos) + ": " + what);
  }

  void SkipBlanks() {
    while (FPos < FText.size() && IsBlank(FText[FPos])) ++FPos;
  }
  // Blanks and at most one comma.
  void SkipSeparators() {
    SkipBlanks();
    // Just one comma is taken, so in "L1,,2" the second one stays and makes Number fail.
    if (FPos < FText.size() && FText[FPos] == ',') {
      ++FPos;
      SkipBlanks();
    }
  }
  // Decides whether a command goes on with another argument set, so it accepts each character that
  // can start a number, including a sign or a bare dot.
  bool AtNumber() const {
    if (FPos >= FText.size()) return false;
    const char c = FText[FPos];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
  }

  // Finds the end of the number by hand before converting it, so numbers written without
  // separators come apart: "1-2" reads as 1 and -2, "1.5.5" as 1.5 and .5.
  double Number() {
    SkipSeparators();
    const size_t start = FPos;
    size_t i = FPos;
    auto digit = [this](size_t At) { return At < FText.size() && FText[At] >= '0' && FText[At] <= '9'; };
    if (i < FText.size() && (FText[i] == '-' || FText[i] == '+')) ++i;
    size_t digits = 0;
    while (digit(i)) ++i, ++digits;
    if (i < FText.size() && FText[i] == '.') {
      ++i;
      while (digit(i)) ++i, ++digits;
    }
    // A sign or dot alone is no number; the error names the place where a digit was expected.
    if (digits == 0) Fail(i);
    if (i < FText.size() && (FText[i] == 'e' || FText[i] == 'E')) {
      size_t j = i + 1;
      if (j < FText.size() && (FText[j] == '-' || FText[j] == '+')) ++j;
      if (!digit(j)) Fail(j);
      while (digit(j)) ++j;
      i = j;
    }
    const char* first = FText.data() + start;
    // from_chars accepts a leading minus but not a plus.
    if (*first == '+') ++first;
    double v = 0;
    auto res = std::from_chars(first, FText.data() + i, v);
    // from_chars itself reports values a double cannot hold, such as 1e999; the last test refuses
    // values such as 2e30, which a double holds but the path does not allow.
    if (res.ec != std::errc() || !std::isfinite(v) || std::fabs(v) > 1e30)
      throw EPathError("bad path data at position " + std::to_string(start) + ": number out of range");
    FPos = i;
    return v;
  }

  // Takes a single character, not a number, so flags may be run together with what follows: "015"
  // is the flags 0 and 1, then the coordinate 5.
  bool Flag() {
    SkipSeparators();
    if (FPos >= FText.size() || (FText[FPos] != '0' && FText[FPos] != '1')) Fail();
    return FText[FPos++] == '1';
  }

  TPt Point(bool Relative) {
    TPt p;
    p.X = Number();
    p.Y = Number();
    // FCur moves after a whole segment is read, so all points of a relative curve count from the
    // segment's start.
    return Relative ? p + FCur : p;
  }

  // A segment after a close (or at the very start) begins a figure at the current point.
  void OpenFigure() {
    // "M1,1 L9,1 Z L5,5" thus gets a move to 1,1 before its last line, and "L5,5" alone a move to
    // 0,0.
    if (FOut.empty() || FOut.back().Kind == ppClose) FOut.push_back({ppMoveTo, ToF(FCur)});
  }
  void Emit(TPathPointKind Kind, TPt P) {
    OpenFigure();
    FOut.push_back({Kind, ToF(P)});
  }

  void Cubic(TPt C1, TPt C2, TPt P) {
    // The first point goes through Emit, which may open a figure; the other two are appended
    // directly because the three entries must stay together.
    Emit(ppCurveTo, C1);
    FOut.push_back({ppCurveTo, ToF(C2)});
    FOut.push_back({ppCurveTo, ToF(P)});
    // Kept for a following S command, which mirrors it.
    FLastControl = C2;
    FCur = P;
  }

  // Converts the end-point form of an arc to centre and angles. For "M0,0 A5,5 0 0 1 10,0" the
  // centre is 5,0 and the start angle pi; the end angle 0 gives a difference of -pi, which the
  // sweep flag turns into +pi, drawn as two cubics.
  void Arc(TPt P, double RX, double RY, double AngleDeg, bool Large, bool Sweep) {
    const TPt p0 = FCur;
    // An arc that ends where it starts has no defined centre and draws nothing.
    if (std::fabs(p0.X - P.X) < 1e-12 && std::fabs(p0.Y - P.Y) < 1e-12) return;
    RX = std::fabs(RX);
    RY = std::fabs(RY);
    // A zero radius makes the arc a straight line and would divide by zero below.
    if (RX < 1e-12 || RY < 1e-12) {
      Emit(ppLineTo, P);
      FCur = P;
      return;
    }
    const double phi = AngleDeg * Pi / 180, cp = std::cos(phi), sp = std::sin(phi);
    const double dx = (p0.X - P.X) / 2, dy = (p0.Y - P.Y) / 2;
    // Half the chord, turned into the ellipse's own axes with the chord's midpoint as origin.
    const double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
    const double lambda = (x1 * x1) / (RX * RX) + (y1 * y1) / (RY * RY);
    // The radii are too small to span the chord and grow just enough: radius 1 over a chord of 10
    // gives lambda 25, so the radius becomes 5.
    if (lambda > 1) {
      RX *= std::sqrt(lambda);
      RY *= std::sqrt(lambda);
    }
    const double num = RX * RX * RY * RY - RX * RX * y1 * y1 - RY * RY * x1 * x1;
    const double den = RX * RX * y1 * y1 + RY * RY * x1 * x1;
    // After the radii have grown, rounding can leave num slightly below zero; the max keeps the
    // root from giving NaN.
    double co = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    // Two ellipses fit the end points, with centres on either side of the chord; the two flags
    // together choose one.
    if (Large == Sweep) co = -co;
    const double cx1 = co * RX * y1 / RY, cy1 = -co * RY * x1 / RX;
    const TPt c{cp * cx1 - sp * cy1 + (p0.X + P.X) / 2, sp * cx1 + cp * cy1 + (p0.Y + P.Y) / 2};
    const double t0 = std::atan2((y1 - cy1) / RY, (x1 - cx1) / RX);
    const double t1 = std::atan2((-y1 - cy1) / RY, (-x1 - cx1) / RX);
    double dt = t1 - t0;
    // The difference of two atan2 results can point the wrong way round; a full turn gives it the
    // direction the sweep flag asks for.
    if (Sweep && dt < 0) dt += 2 * Pi;
    if (!Sweep && dt > 0) dt -= 2 * Pi;
    // Needed here because ArcToCubics appends straight to the list without opening a figure.
    OpenFigure();
    ArcToCubics(FOut, c, RX, RY, phi, t0, dt);
    FOut.back().Point = ToF(P);  // land exactly on the end point
    FCur = P;
  }

  // Runs one command letter for as many argument sets as follow it. Lower case means relative
  // coordinates; the letter is folded to upper case for the switch and for FPrev.
  void RunCommand(char C) {
    const bool rel = C >= 'a' && C <= 'z';
    const char cmd = static_cast<char>(rel ? C - 32 : C);
    if (cmd == 'Z') {
      // A close at the very start or right after another close adds no entry.
      if (!FOut.empty() && FOut.back().Kind != ppClose) FOut.push_back({ppClose, ToF(FStart)});
      FCur = FStart;
      FPrev = 'Z';
      return;
    }
    bool first = true;
    for (;;) {
      // The first set is read without a test, so a command without its numbers fails in Number;
      // later sets are optional.
      if (!first) {
        SkipSeparators();
        if (!AtNumber()) break;
      }
      switch (cmd) {
        case 'M': {
          const TPt p = Point(rel);
          // Further pairs after a move are lines: "M0,0 10,0 10,5" is one move and two lines, and
          // the figure's start stays at 0,0.
          if (first) {
            FOut.push_back({ppMoveTo, ToF(p)});
            FStart = p;
          } else {
            Emit(ppLineTo, p);
          }
          FCur = p;
          break;
        }
        case 'L': {
          const TPt p = Point(rel);
          Emit(ppLineTo, p);
          FCur = p;
          break;
        }
        case 'H': {
          const double x = Number();
          const TPt p{rel ? FCur.X + x : x, FCur.Y};
          Emit(ppLineTo, p);
          FCur = p;
          break;
        }
        case 'V': {
          const double y = Number();
          const TPt p{FCur.X, rel ? FCur.Y + y : y};
          Emit(ppLineTo, p);
          FCur = p;
          break;
        }
        case 'C': {
          // Separate declarators are evaluated from left to right; as arguments of one call the
          // three reads would have no fixed order.
          const TPt c1 = Point(rel), c2 = Point(rel), p = Point(rel);
          Cubic(c1, c2, p);
          break;
        }
        case 'S': {
          // Mirrors the previous second control point in the current point: with 10,0 current and
          // 8,3 before, this gives 12,-3. After any other command the stored point is out of date,
          // so the current point is used.
          const TPt c1 = (FPrev == 'C' || FPrev == 'S') ? FCur * 2 - FLastControl : FCur;
          const TPt c2 = Point(rel), p = Point(rel);
          Cubic(c1, c2, p);
          break;
        }
        case 'Q':
        case 'T': {
          const TPt q = cmd == 'Q' ? Point(rel) : ((FPrev == 'Q' || FPrev == 'T') ? FCur * 2 - FLastQuad : FCur);
          const TPt p = Point(rel);
          const TPt p0 = FCur;
          // The same curve as a cubic: each control point lies two thirds of the way from an end
          // to q. From 0,0 over 3,3 to 6,0 gives the controls 2,2 and 4,2.
          Cubic(p0 + (q - p0) * (2.0 / 3.0), p + (q - p) * (2.0 / 3.0), p);
          // The quadratic control is kept apart from FLastControl, which now holds a cubic one; T
          // needs the former.
          FLastQuad = q;
          break;
        }
        case 'A': {
          const double rx = Number(), ry = Number(), angle = Number();
          const bool large = Flag(), sweep = Flag();
          const TPt p = Point(rel);
          Arc(p, rx, ry, angle, large, sweep);
          break;
        }
      }
      // Set after each argument set, so that repeated S or T sets mirror the set just before them.
      FPrev = cmd;
      first = false;
    }
  }

  const std::string& FText;
  std::vector<TPathPoint>& FOut;
  size_t FPos = 0;
  TPt FCur, FStart, FLastControl, FLastQuad;
  char FPrev = 0;
};

std::string Num(float V) {
  if (V == 0) V = 0;  // no "-0"
  char buf[32];
  // Without a precision, to_chars writes the shortest text that identifies the float, with a dot
  // whatever the locale: 0.1f gives "0.1".
  auto res = std::to_chars(buf, buf + sizeof buf, V);
  return std::string(buf, res.ptr);
}

std::string PointText(TPointF P) { return Num(P.X) + "," + Num(P.Y); }

// Extends B by the cubic's extrema along one axis (coordinates A0..A3).
void CubicExtrema(double A0, double A1, double A2, double A3, double& Min, double& Max) {
  // Derivative / 3: a t^2 + b t + c.
  const double a = -A0 + 3 * A1 - 3 * A2 + A3, b = 2 * (A0 - 2 * A1 + A2), c = A1 - A0;
  auto consider = [&](double T) {
    // Extremes outside the open interval do not lie on the piece; the caller adds the end points
    // itself. NaN is refused as well.
    if (!(T > 0 && T < 1)) return;
    const double u = 1 - T;
    const double v = u * u * u * A0 + 3 * u * u * T * A1 + 3 * u * T * T * A2 + T * T * T * A3;
    Min = std::min(Min, v);
    Max = std::max(Max, v);
  };
  // The derivative is linear here, or constant when b vanishes too. For the coordinates 0, 1, 1,
  // 0, a is 0, b is -2 and c is 1, so t is 0.5 and the extreme 0.75, not the control value 1.
  if (std::fabs(a) < 1e-12) {
    if (std::fabs(b) > 1e-12) consider(-c / b);
    return;
  }
  const double disc = b * b - 4 * a * c;
  // No real root: the curve runs one way along this axis, so its ends bound it.
  if (disc < 0) return;
  const double r = std::sqrt(disc);
  consider((-b + r) / (2 * a));
  consider((-b - r) / (2 * a));
}

// Appends the points after P0 up to and including P3; P0 must already be in Out. The points are
// passed by value because callers hand in an element of Out, which may move as it grows.
void FlattenCubic(TPointF P0, TPointF P1, TPointF P2, TPointF P3, float Tolerance, std::vector<TPointF>& Out) {
  const double ddx = std::max(std::fabs(double(P0.X) - 2.0 * P1.X + P2.X), std::fabs(double(P1.X) - 2.0 * P2.X + P3.X));
  const double ddy = std::max(std::fabs(double(P0.Y) - 2.0 * P1.Y + P2.Y), std::fabs(double(P1.Y) - 2.0 * P2.Y + P3.Y));
  const double dd = std::hypot(ddx, ddy);
  // A chord of a piece 1/n long strays at most 6 * dd / (8 n^2) from the curve.
  double nd = std::ceil(std::sqrt(0.75 * dd / Tolerance));
  // Straight, evenly spaced points give 0 and NaN coordinates give NaN; both end up as a single
  // chord. With dd = 12 and a tolerance of 0.25 the count is 6.
  if (!(nd >= 1)) nd = 1;
  // The cap also makes an infinite count fit the cast.
  const int n = static_cast<int>(std::min(nd, 10000.0));
  for (int i = 1; i <= n; ++i) {
    const double t = double(i) / n, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    Out.push_back({static_cast<float>(a * P0.X + b * P1.X + c * P2.X + d * P3.X),
                   static_cast<float>(a * P0.Y + b * P1.Y + c * P2.Y + d * P3.Y)});
  }
}

}  // namespace

// ---- TPathData

TPathData::TPathData(const std::string& Data) { SetPathString(Data); }

// Copies the points but not FOnChanged: each path keeps its own handler, which hears nothing when
// the points are equal.
TPathData& TPathData::operator=(const TPathData& Other) {
  if (this != &Other && FPoints != Other.FPoints) {
    FPoints = Other.FPoints;
    Changed();
  }
  return *this;
}

// When the points are equal nothing is moved and Other keeps its list.
TPathData& TPathData::operator=(TPathData&& Other) {
  if (this != &Other && FPoints != Other.FPoints) {
    FPoints = std::move(Other.FPoints);
    Changed();
  }
  return *this;
}

void TPathData::Changed() {
  if (FOnChanged) FOnChanged(this);
}

void TPathData::Clear() {
  if (FPoints.empty()) return;
  FPoints.clear();
  Changed();
}

void TPathData::SetPathString(const std::string& Value) {
  std::vector<TPathPoint> points;
  // Parsed into a local list, so an error leaves the present path untouched and unreported.
  TPathParser(Value, points).Run();
  if (points == FPoints) return;
  FPoints = std::move(points);
  Changed();
}

// Writes absolute coordinates with one letter per segment, so the text may differ from what was
// set: "m1,1 h4" comes back as "M1,1 L5,1", and arcs come back as cubics.
std::string TPathData::GetPathString() const {
  std::string s;
  for (size_t i = 0; i < FPoints.size(); ++i) {
    const TPathPoint& p = FPoints[i];
    if (!s.empty()) s += ' ';
    switch (p.Kind) {
      case ppMoveTo:
        s += "M" + PointText(p.Point);
        break;
      case ppLineTo:
        s += "L" + PointText(p.Point);
        break;
      case ppCurveTo:
        if (i + 2 < FPoints.size() && FPoints[i + 1].Kind == ppCurveTo && FPoints[i + 2].Kind == ppCurveTo) {
          s += "C" + PointText(p.Point) + " " + PointText(FPoints[i + 1].Point) + " " + PointText(FPoints[i + 2].Point);
          // Together with the loop's own step this passes the three entries of the cubic.
          i += 2;
        } else {
          s += "L" + PointText(p.Point);  // an incomplete cubic is read as a line
        }
        break;
      case ppClose:
        s += "Z";
        break;
    }
  }
  return s;
}

// Does for the drawing calls what OpenFigure does for the parser: a segment needs a move before
// it, at the origin for an empty path or at the start of the figure just closed.
void TPathData::EnsureFigure() {
  if (FPoints.empty())
    FPoints.push_back({ppMoveTo, {0, 0}});
  else if (FPoints.back().Kind == ppClose)
    FPoints.push_back({ppMoveTo, FPoints.back().Point});
}

// After a close this is the start of the closed figure.
TPointF TPathData::LastPoint() const noexcept { return FPoints.empty() ? TPointF{} : FPoints.back().Point; }

void TPathData::MoveTo(TPointF P) {
  FPoints.push_back({ppMoveTo, P});
  Changed();
}

void TPathData::LineTo(TPointF P) {
  EnsureFigure();
  FPoints.push_back({ppLineTo, P});
  Changed();
}

void TPathData::CurveTo(TPointF Control1, TPointF Control2, TPointF EndPoint) {
  EnsureFigure();
  FPoints.push_back({ppCurveTo, Control1});
  FPoints.push_back({ppCurveTo, Control2});
  FPoints.push_back({ppCurveTo, EndPoint});
  Changed();
}

void TPathData::ClosePath() {
  if (FPoints.empty() || FPoints.back().Kind == ppClose) return;
  // Fallback for a path without any move; otherwise the loop finds the latest one, where the open
  // figure began.
  TPointF start = FPoints.front().Point;
  for (size_t i = FPoints.size(); i-- > 0;)
    if (FPoints[i].Kind == ppMoveTo) {
      start = FPoints[i].Point;
      break;
    }
  FPoints.push_back({ppClose, start});
  Changed();
}

void TPathData::AddRectangle(const TRectF& R, float XRadius, float YRadius) {
  if (R.IsEmpty() || !R.IsFinite()) return;
  // A radius reaches at most half the side, so opposite corners cannot overlap: 8 on a width of 10
  // becomes 5. NaN has to be tested first because clamp would let it through.
  const double rx = std::isfinite(XRadius) ? std::clamp(double(XRadius), 0.0, R.Width() / 2.0) : 0.0;
  const double ry = std::isfinite(YRadius) ? std::clamp(double(YRadius), 0.0, R.Height() / 2.0) : 0.0;
  const double l = R.Left, t = R.Top, r = R.Right, b = R.Bottom;
  // An index rather than a reference, since the appends below may move the list.
  const size_t first = FPoints.size();
  if (rx <= 0 || ry <= 0) {
    FPoints.push_back({ppMoveTo, R.TopLeft()});
    FPoints.push_back({ppLineTo, {R.Right, R.Top}});
    FPoints.push_back({ppLineTo, R.BottomRight()});
    FPoints.push_back({ppLineTo, {R.Left, R.Bottom}});
  } else {
    const double kx = rx * Kappa, ky = ry * Kappa;
    auto pt = [](double X, double Y) { return TPointF{static_cast<float>(X), static_cast<float>(Y)}; };
    auto curve = [&](TPointF A, TPointF B, TPointF C) {
      FPoints.push_back({ppCurveTo, A});
      FPoints.push_back({ppCurveTo, B});
      FPoints.push_back({ppCurveTo, C});
    };
    // Starts after the top left corner and goes along the top edge first; the last curve ends at
    // this same point, so the close adds no edge.
    FPoints.push_back({ppMoveTo, pt(l + rx, t)});
    FPoints.push_back({ppLineTo, pt(r - rx, t)});
    curve(pt(r - rx + kx, t), pt(r, t + ry - ky), pt(r, t + ry));
    FPoints.push_back({ppLineTo, pt(r, b - ry)});
    curve(pt(r, b - ry + ky), pt(r - rx + kx, b), pt(r - rx, b));
    FPoints.push_back({ppLineTo, pt(l + rx, b)});
    curve(pt(l + rx - kx, b), pt(l, b - ry + ky), pt(l, b - ry));
    FPoints.push_back({ppLineTo, pt(l, t + ry)});
    curve(pt(l, t + ry - ky), pt(l + rx - kx, t), pt(l + rx, t));
  }
  FPoints.push_back({ppClose, FPoints[first].Point});
  Changed();
}

void TPathData::AddEllipse(const TRectF& R) {
  if (R.IsEmpty() || !R.IsFinite()) return;
  const TPointF c = R.CenterPoint();
  const double rx = R.Width() / 2.0, ry = R.Height() / 2.0;
  FPoints.push_back({ppMoveTo, {R.Right, c.Y}});
  ArcToCubics(FPoints, ToD(c), rx, ry, 0, 0, 2 * Pi);
  // The computed end of a full turn may differ from the start by rounding; the exact start point
  // leaves no tiny gap before the close.
  FPoints.back().Point = {R.Right, c.Y};
  FPoints.push_back({ppClose, {R.Right, c.Y}});
  Changed();
}

// Angles are in degrees from the positive x axis, and a positive sweep turns towards positive y.
// The sweep is limited to one turn, non-finite input is ignored and the figure is left open.
void TPathData::AddArc(TPointF Center, TPointF Radius, float StartAngle, float SweepAngle) {
  if (!Center.IsFinite() || !Radius.IsFinite() || !std::isfinite(StartAngle) || !std::isfinite(SweepAngle)) return;
  const double sweep = std::clamp(double(SweepAngle), -360.0, 360.0) * Pi / 180;
  const double t0 = double(StartAngle) * Pi / 180;
  const double rx = std::fabs(Radius.X), ry = std::fabs(Radius.Y);
  const TPointF first{static_cast<float>(Center.X + rx * std::cos(t0)),
                      static_cast<float>(Center.Y + ry * std::sin(t0))};
  // An open figure is joined to the arc by a line, left out when it already ends at the arc's
  // first point.
  if (FPoints.empty() || FPoints.back().Kind == ppClose)
    FPoints.push_back({ppMoveTo, first});
  else if (!(FPoints.back().Point == first))
    FPoints.push_back({ppLineTo, first});
  if (sweep != 0 && (rx > 0 || ry > 0)) ArcToCubics(FPoints, ToD(Center), rx, ry, 0, t0, sweep);
  Changed();
}

void TPathData::AddPath(const TPathData& Other) {
  if (Other.FPoints.empty()) return;
  const std::vector<TPathPoint> copy = Other.FPoints;  // Other may be this path
  FPoints.insert(FPoints.end(), copy.begin(), copy.end());
  Changed();
}

// The box fits the curves themselves: their control points do not count, just end points and
// extremes. A move without segments counts too.
TRectF TPathData::GetBounds() const {
  if (FPoints.empty()) return {};
  double minX = FPoints.front().Point.X, maxX = minX, minY = FPoints.front().Point.Y, maxY = minY;
  auto add = [&](TPointF P) {
    minX = std::min(minX, double(P.X));
    maxX = std::max(maxX, double(P.X));
    minY = std::min(minY, double(P.Y));
    maxY = std::max(maxY, double(P.Y));
  };
  TPointF cur = FPoints.front().Point;
  for (size_t i = 0; i < FPoints.size(); ++i) {
    const TPathPoint& p = FPoints[i];
    if (p.Kind == ppCurveTo && i + 2 < FPoints.size() && FPoints[i + 1].Kind == ppCurveTo &&
        FPoints[i + 2].Kind == ppCurveTo) {
      const TPointF c1 = p.Point, c2 = FPoints[i + 1].Point, e = FPoints[i + 2].Point;
      add(e);
      CubicExtrema(cur.X, c1.X, c2.X, e.X, minX, maxX);
      CubicExtrema(cur.Y, c1.Y, c2.Y, e.Y, minY, maxY);
      cur = e;
      i += 2;
      continue;
    }
    add(p.Point);
    // The next segment starts here; after a close this is the figure's start, which the close
    // entry holds.
    cur = p.Point;
  }
  return {static_cast<float>(minX), static_cast<float>(minY), static_cast<float>(maxX), static_cast<float>(maxY)};
}

void TPathData::Transform(const TMatrix& M) {
  if (FPoints.empty() || M.IsIdentity()) return;
  // Control points are mapped like any others; for an affine matrix this maps the curve exactly.
  for (TPathPoint& p : FPoints) p.Point = M.Transform(p.Point);
  Changed();
}

void TPathData::Translate(float DX, float DY) { Transform(TMatrix::CreateTranslation(DX, DY)); }

void TPathData::Scale(float SX, float SY) { Transform(TMatrix::CreateScaling(SX, SY)); }

void TPathData::FitToRect(const TRectF& R, bool KeepAspect) {
  if (FPoints.empty() || !R.IsFinite()) return;
  const TRectF b = GetBounds();
  if (!b.IsFinite()) return;
  const double bw = b.Width(), bh = b.Height();
  // A side without extent gets the factor 1 instead of a division by zero, so a horizontal line is
  // centred vertically but not stretched.
  double sx = bw > 0 ? R.Width() / bw : 1, sy = bh > 0 ? R.Height() / bh : 1;
  if (KeepAspect) {
    // The smaller factor fits both sides: bounds of 10 x 20 in a 100 x 100 rectangle give 10 and
    // 5, so 5 is used and the result is 50 x 100. A flat path takes the factor of the side that
    // has an extent.
    double s = bw > 0 && bh > 0 ? std::min(std::fabs(sx), std::fabs(sy)) : (bw > 0 ? std::fabs(sx) : std::fabs(sy));
    // The two factors become equal in size, but each keeps its own sign.
    sx = sx < 0 ? -s : s;
    sy = sy < 0 ? -s : s;
  }
  const TPointF bc = b.CenterPoint(), rc = R.CenterPoint();
  // (p - bc) * s + rc: stretches the bounds onto R, or centres the uniformly scaled path in it.
  TMatrix m = TMatrix::CreateTranslation(-bc.X, -bc.Y) * TMatrix::CreateScaling(sx, sy) *
              TMatrix::CreateTranslation(rc.X, rc.Y);
  Transform(m);
}

// Returns one polygon per figure, with curves replaced by chords. A closed figure is marked by its
// flag and does not repeat its start; a lone move gives a polygon of one point.
TPolygonsF TPathData::Flatten(float Tolerance) const {
  // The negated test also replaces NaN, and the lower limit keeps FlattenCubic from dividing by
  // zero.
  if (!(Tolerance >= 0.01f)) Tolerance = 0.01f;
  TPolygonsF out;
  TPolygonF* cur = nullptr;  // the figure being built; always out.back() when set
  for (size_t i = 0; i < FPoints.size(); ++i) {
    const TPathPoint& p = FPoints[i];
    if (p.Kind == ppMoveTo) {
      out.push_back({{p.Point}, false});
      cur = &out.back();
      continue;
    }
    if (cur == nullptr) {
      if (p.Kind == ppClose) continue;
      // A segment without a figure starts from the previous entry's point (or the origin).
      out.push_back({{i > 0 ? FPoints[i - 1].Point : TPointF{}}, false});
      cur = &out.back();
    }
    switch (p.Kind) {
      case ppMoveTo:
        break;
      case ppLineTo:
        cur->Points.push_back(p.Point);
        break;
      case ppCurveTo:
        if (i + 2 < FPoints.size() && FPoints[i + 1].Kind == ppCurveTo && FPoints[i + 2].Kind == ppCurveTo) {
          FlattenCubic(cur->Points.back(), p.Point, FPoints[i + 1].Point, FPoints[i + 2].Point, Tolerance, cur->Points);
          i += 2;
        } else {
          cur->Points.push_back(p.Point);
        }
        break;
      case ppClose:
        cur->Closed = true;
        // A closing point that repeats the start adds nothing.
        if (cur->Points.size() > 1 && cur->Points.back() == cur->Points.front()) cur->Points.pop_back();
        // A segment that follows without a move then starts a new polygon at the close entry's
        // point.
        cur = nullptr;
        break;
    }
  }
  return out;
}

// Counts how often the figures wind around P, and any count but zero is inside. A hole therefore
// has to run against its outer figure; two nested figures in the same direction count 2 and stay
// filled.
bool TPathData::PointInPath(TPointF P) const {
  if (!P.IsFinite() || FPoints.empty()) return false;
  const TRectF b = GetBounds();
  // Spares the flattening for points outside the bounds.
  if (P.X < b.Left || P.X > b.Right || P.Y < b.Top || P.Y > b.Bottom) return false;
  int winding = 0;
  for (const TPolygonF& poly : Flatten(0.05f)) {
    const size_t n = poly.Points.size();
    if (n < 3) continue;
    for (size_t i = 0; i < n; ++i) {
      // The modulo joins the last point to the first, so open figures are tested as if closed.
      const TPointF a = poly.Points[i], c = poly.Points[(i + 1) % n];
      const double cross = (double(c.X) - a.X) * (double(P.Y) - a.Y) - (double(P.X) - a.X) * (double(c.Y) - a.Y);
      // An edge includes its end with the smaller Y but not the other, so a vertex level with P is
      // not counted twice. For 5,5 in a square from 0,0 to 10,10 the edge from 10,0 to 10,10 gives
      // a cross of 50 and counts 1; the opposite edge also gives 50 and does not count.
      if (a.Y <= P.Y) {
        if (c.Y > P.Y && cross > 0) ++winding;
      } else if (c.Y <= P.Y && cross < 0) {
        --winding;
      }
    }
  }
  return winding != 0;
}

void TPathData::Assign(const TPersistent* Source) {
  // A null Source fails the cast like an object of another class, and both go to the inherited
  // Assign.
  if (const auto* p = dynamic_cast<const TPathData*>(Source)) {
    if (p != this) FPoints = p->FPoints;
    // Reported even when the points are the same, unlike in the assignment operators.
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

}  // namespace qv
