#pragma once
// TPathData: a vector path of straight and cubic segments, read from and written to path mark-up.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qv/rtl/Classes.h"
#include "qv/rtl/Exceptions.h"
#include "qv/rtl/TypeInfo.h"
#include "qv/ui/Persistent.h"
#include "qv/ui/Types.h"

namespace qv {

// Raised for path mark-up that cannot be read; the message gives the 0-based position of the offending
// character, "bad path data at position 7: 'X'".
QV_EXCEPTION_CLASS(EPathError, Exception)

enum TPathPointKind : uint8_t { ppMoveTo, ppLineTo, ppCurveTo, ppClose };
QV_ENUM_NAMES(TPathPointKind, "ppMoveTo", "ppLineTo", "ppCurveTo", "ppClose")

// One entry of a path. A cubic segment is three consecutive ppCurveTo entries: two control points and the end
// point. A ppClose entry carries the point the figure returns to (its start).
struct TPathPoint {
  TPathPointKind Kind = ppMoveTo;
  TPointF Point;
  bool operator==(const TPathPoint&) const noexcept = default;
};

// A polyline of a flattened path; Closed when its figure was closed.
struct TPolygonF {
  std::vector<TPointF> Points;
  bool Closed = false;
};
using TPolygonsF = std::vector<TPolygonF>;

// Mark-up: the commands M L H V C S Q T A Z, upper case absolute and lower case relative, numbers separated by
// commas and/or blanks ("1e-3", ".5.5" is two numbers, "-1-2" too), repeated parameter groups repeating their
// command (after M they are lines). Quadratic curves and elliptic arcs are stored as cubics.
//
// Published: Data (the mark-up).
class TPathData : public TPersistent {
  QV_CLASS(TPathData)
 public:
  TPathData() = default;
  explicit TPathData(const std::string& Data);
  // A path is also a plain value: copies and moves take the points only (OnChanged stays with its object;
  // assigning fires it when the points differ).
  TPathData(const TPathData& Other) : TPersistent(), FPoints(Other.FPoints) {}
  TPathData(TPathData&& Other) noexcept : TPersistent(), FPoints(std::move(Other.FPoints)) {}
  TPathData& operator=(const TPathData& Other);
  TPathData& operator=(TPathData&& Other);

  const std::vector<TPathPoint>& Points() const noexcept { return FPoints; }
  int32_t Count() const noexcept { return static_cast<int32_t>(FPoints.size()); }
  bool IsEmpty() const noexcept { return FPoints.empty(); }
  void Clear();

  // Reads mark-up, replacing the path; raises EPathError (the path stays unchanged) on bad text.
  void SetPathString(const std::string& Value);
  // Writes the path as absolute mark-up (M, L, C, Z), numbers in the shortest form that reads back exactly.
  std::string GetPathString() const;

  // Builders. LineTo and CurveTo without a current point start the figure at (0, 0).
  void MoveTo(TPointF P);
  void LineTo(TPointF P);
  void CurveTo(TPointF Control1, TPointF Control2, TPointF EndPoint);
  // Closes the current figure (nothing when there is none or it is already closed).
  void ClosePath();
  // A closed figure; nothing for an empty rectangle. Corner radii are clamped to half the sides.
  void AddRectangle(const TRectF& R, float XRadius = 0, float YRadius = 0);
  void AddEllipse(const TRectF& R);
  // An elliptic arc around Center with radii Radius.X and Radius.Y, from StartAngle sweeping SweepAngle
  // (degrees; positive turns clockwise on screen, 0 is three o'clock; sweeps beyond a full turn are cut to
  // one). An open figure is joined to the arc's first point with a line; otherwise a figure starts there.
  void AddArc(TPointF Center, TPointF Radius, float StartAngle, float SweepAngle);
  // Appends every entry of Other.
  void AddPath(const TPathData& Other);

  // The current point (the last entry's), or (0, 0) for an empty path.
  TPointF LastPoint() const noexcept;

  // The tight bounds of the curves (not of their control points); {0, 0, 0, 0} for an empty path.
  TRectF GetBounds() const;
  void Transform(const TMatrix& M);
  void Translate(float DX, float DY);
  void Scale(float SX, float SY);
  // Maps the bounds onto R: stretched, or with KeepAspect scaled uniformly to fit and centred. A path whose
  // bounds have zero width or height keeps that extent and is centred on it.
  void FitToRect(const TRectF& R, bool KeepAspect = false);

  // The path as polylines; curves are cut until no point strays more than Tolerance from the curve
  // (Tolerance below 0.01 or NaN counts as 0.01).
  TPolygonsF Flatten(float Tolerance = 0.25f) const;
  // P is inside by the non-zero winding rule, open figures counted as closed.
  bool PointInPath(TPointF P) const;

  void Assign(const TPersistent* Source) override;
  bool operator==(const TPathData& Other) const noexcept { return FPoints == Other.FPoints; }

  const TNotifyEvent& GetOnChanged() const noexcept { return FOnChanged; }
  void SetOnChanged(TNotifyEvent Value) { FOnChanged = std::move(Value); }

 protected:
  void Changed();

 private:
  void EnsureFigure();
  std::vector<TPathPoint> FPoints;
  TNotifyEvent FOnChanged;
};

}  // namespace qv
