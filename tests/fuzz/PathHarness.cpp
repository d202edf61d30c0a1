// Path mark-up: parse; when it reads, write it back and parse that (the same points), flatten it and test
// points against it.
#include <cmath>
#include <string>

#include "Harness.h"
#include "qv/ui/PathData.h"

namespace qvfuzz {

int FuzzPath(const uint8_t* Data, size_t Size) {
  TInput in(Data, Size);
  // The first byte steers flattening and fitting; everything after it is the path text.
  const uint8_t tolerance = in.Byte();
  const std::string text(in.Rest());
  qv::TPathData path;
  try {
    path.SetPathString(text);
  } catch (const qv::EPathError&) {
    // A failed parse must not leave the part read before the error.
    Check(path.IsEmpty(), "a refused path left points behind", text);
    return 0;
  }
  const std::string written = path.GetPathString();
  qv::TPathData again;
  try {
    again.SetPathString(written);
  } catch (const qv::EPathError& e) {
    Fail("a written path does not read back", std::string(e.what()) + "\n" + written);
  }
  // Compares the texts, so writing must be stable after one round.
  Check(again.GetPathString() == written, "a written path reads back different", text + "\n" + written);

  const qv::TRectF bounds = path.GetBounds();
  // Ranges from 0.01 to 31.885, so the tolerance is never zero.
  const qv::TPolygonsF polygons = path.Flatten(0.01f + tolerance / 8.0f);
  size_t points = 0;
  for (const qv::TPolygonF& p : polygons) points += p.Points.size();
  (void)points;
  // The centre and a corner of the bounds, the origin, and a point far outside try both near and
  // extreme coordinates.
  const qv::TPointF probes[] = {bounds.CenterPoint(), {bounds.Left, bounds.Top}, {0, 0}, {-1e30f, 1e30f}};
  for (const qv::TPointF& p : probes) (void)path.PointInPath(p);
  // Fits a copy, so the parsed path keeps its own points.
  qv::TPathData fitted(path);
  fitted.FitToRect({0, 0, 100, 50}, (tolerance & 1) != 0);
  (void)fitted.Flatten();
  return 0;
}

}  // namespace qvfuzz
