#pragma once
// The coverage of a filled outline of very many edges, computed without sorting edges.
//
// A scan converter that keeps its edges in x order pays for every crossing of two edges; an outline through
// many points in no particular order (a scatter's closed area) crosses itself about n^2 times, and its fill
// takes seconds to minutes. This one samples 4 x 4 points per pixel: for each row of samples every edge that
// spans it adds its direction at the sample column where it crosses, and a running sum along the row is the
// winding number of each sample (the nonzero rule). Its cost is the number of edge-row crossings plus the
// samples of the area, whatever the edges do.

#include <cstdint>
#include <vector>

namespace qv {

class TDenseFill {
 public:
  // Coverage for the pixels Left .. Left + Width - 1, Top .. Top + Height - 1 of device space.
  TDenseFill(int32_t Left, int32_t Top, int32_t Width, int32_t Height);

  // One edge of a closed outline, in device pixels (horizontal edges add nothing).
  void AddEdge(double X0, double Y0, double X1, double Y1);
  // The coverage, 0 to 255 per pixel, Stride bytes a row (at least Width).
  void Render(uint8_t* Coverage, int32_t Stride);

 private:
  struct TEdge {
    double X;       // the crossing at the current sample row, in sample columns from the left
    double Step;    // its change per sample row
    int32_t First;  // the first and the last sample row the edge spans
    int32_t Last;
    int32_t Direction;
  };
  int32_t FLeft, FTop, FWidth, FHeight;
  std::vector<TEdge> FEdges;
};

}  // namespace qv
