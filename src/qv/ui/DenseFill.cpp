#include "qv/ui/DenseFill.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qv {

namespace {

constexpr int32_t Samples = 4;  // per pixel, each way

// The first sample index at or after Position (in pixels from the area's edge): samples sit at the centres
// of the Samples x Samples grid cells.
double FirstSample(double Position) { return std::ceil(Position * Samples - 0.5); }

}  // namespace

TDenseFill::TDenseFill(int32_t Left, int32_t Top, int32_t Width, int32_t Height)
    : FLeft(Left), FTop(Top), FWidth(std::max(Width, 0)), FHeight(std::max(Height, 0)) {}

void TDenseFill::AddEdge(double X0, double Y0, double X1, double Y1) {
  if (!(std::isfinite(X0) && std::isfinite(Y0) && std::isfinite(X1) && std::isfinite(Y1)) || Y0 == Y1) return;
  const int32_t direction = Y0 < Y1 ? 1 : -1;
  if (Y0 > Y1) {
    std::swap(X0, X1);
    std::swap(Y0, Y1);
  }
  // Sample rows r with Y0 <= centre(r) < Y1, within the area.
  const double rows = double(FHeight) * Samples;
  const double first = std::max(FirstSample(Y0 - FTop), 0.0);
  const double end = std::min(FirstSample(Y1 - FTop), rows);
  if (first >= end) return;
  const double slope = (X1 - X0) / (Y1 - Y0);  // pixels of x per pixel of y
  const double y = FTop + (first + 0.5) / Samples;
  const double x = (X0 + (y - Y0) * slope - FLeft) * Samples;
  FEdges.push_back({x, slope, static_cast<int32_t>(first), static_cast<int32_t>(end) - 1, direction});
}

void TDenseFill::Render(uint8_t* Coverage, int32_t Stride) {
  if (FWidth == 0 || FHeight == 0) return;
  const int32_t rows = FHeight * Samples, columns = FWidth * Samples;
  // The edges by their first sample row (a counting sort), then one pass down the rows.
  std::vector<int32_t> starts(static_cast<size_t>(rows) + 1, 0);
  for (const TEdge& e : FEdges) ++starts[static_cast<size_t>(e.First) + 1];
  for (int32_t r = 0; r < rows; ++r) starts[static_cast<size_t>(r) + 1] += starts[static_cast<size_t>(r)];
  std::vector<TEdge> sorted(FEdges.size());
  {
    std::vector<int32_t> next(starts.begin(), starts.end() - 1);
    for (const TEdge& e : FEdges) sorted[static_cast<size_t>(next[static_cast<size_t>(e.First)]++)] = e;
  }
  FEdges.clear();
  FEdges.shrink_to_fit();

  std::vector<TEdge> active;
  std::vector<int32_t> winding(static_cast<size_t>(columns) + 1);
  std::vector<uint8_t> hits(static_cast<size_t>(FWidth));
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t i = starts[static_cast<size_t>(r)]; i < starts[static_cast<size_t>(r) + 1]; ++i)
      active.push_back(sorted[static_cast<size_t>(i)]);
    std::fill(winding.begin(), winding.end(), 0);
    for (size_t i = 0; i < active.size();) {
      TEdge& e = active[i];
      // Crossings left of the area count for all of it, those right of it for none of it.
      const double column = std::clamp(std::ceil(e.X - 0.5), 0.0, double(columns));
      winding[static_cast<size_t>(column)] += e.Direction;
      if (e.Last == r) {
        e = active.back();
        active.pop_back();
      } else {
        e.X += e.Step;
        ++i;
      }
    }
    int32_t w = 0;
    for (int32_t c = 0; c < columns; ++c) {
      w += winding[static_cast<size_t>(c)];
      if (w != 0) ++hits[static_cast<size_t>(c / Samples)];
    }
    if (r % Samples == Samples - 1) {
      uint8_t* row = Coverage + static_cast<std::ptrdiff_t>(r / Samples) * Stride;
      constexpr int32_t Full = Samples * Samples;
      for (int32_t x = 0; x < FWidth; ++x) {
        row[x] = static_cast<uint8_t>((hits[static_cast<size_t>(x)] * 255 + Full / 2) / Full);
        hits[static_cast<size_t>(x)] = 0;
      }
    }
  }
}

}  // namespace qv
