#pragma once
// Runs of shapes for the series pass: rectangles (and lines) of one look collected and drawn as one path,
// and rectangles narrower than a pixel merged into one per pixel column (bars, cells, candles).
//
// Shapes that never overlap (the bars of one series, each in its own slot) may be drawn look by look
// instead of value by value: the picture is the same. A value that a kind paints in some other way ends the
// runs first (Flush), so the order of everything that may overlap stays as drawn; a painter made Ordered
// keeps the order between looks too, for shapes that may overlap.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "qv/ChartBasics/ChartConsts.h"
#include "qv/ui/PathData.h"
#include "qv/ui/Types.h"

namespace qv {

class TBrush;
class TCanvas;
class TStrokeBrush;

// The look of a run: the brush and pen applied first (their kinds, dashes, gradients), then the colours,
// the stroke thickness and the opacity. Pointers are not owned and must outlive the painter's next Flush.
struct TRectRunStyle {
  const TBrush* Brush = nullptr;
  const TStrokeBrush* Pen = nullptr;
  TAlphaColor Fill = 0, Stroke = 0;
  float Thickness = 1, Opacity = 1;
  bool operator==(const TRectRunStyle&) const = default;
};

class TRectRunPainter {
 public:
  // Ordered keeps the drawing order between looks too (for shapes that may overlap, such as merged bars of
  // different looks in one pixel column): a new look draws what is pending first.
  explicit TRectRunPainter(TCanvas& ACanvas, bool AOrdered = false) noexcept : FCanvas(ACanvas), FOrdered(AOrdered) {}
  TRectRunPainter(const TRectRunPainter&) = delete;
  TRectRunPainter& operator=(const TRectRunPainter&) = delete;

  // A rectangle filled and (with Outline) outlined in Style (ordered first; one without area or with a
  // coordinate that is no number is left out).
  void AddRect(const TRectF& R, const TRectRunStyle& Style, bool Outline = true);
  // A line in Style's stroke.
  void AddLine(TPointF A, TPointF B, const TRectRunStyle& Style);
  // Draws what is pending, in the order each look was first used: per look its fills, then its outlines and
  // lines. The canvas keeps the last look's resources.
  void Flush();
  bool Pending() const noexcept { return !FRuns.empty(); }

 private:
  struct TRun {
    TRectRunStyle Style;
    TPathData Fills, Strokes;
    bool HasFill = false, HasStroke = false;
  };
  TRun& RunOf(const TRectRunStyle& Style);
  TCanvas& FCanvas;
  bool FOrdered;
  std::vector<TRun> FRuns;
};

// Merges rectangles narrower than a pixel (bars whose slot is below a pixel): of consecutive rectangles of
// one look whose middles fall into the same pixel column (row, for horizontal bars), one goes on that fills
// the whole column and spans all their extents along it, which paints what the thin ones together cover.
// Use it only where nothing is asked of each value (no drawing event, no label). The merged rectangles are
// filled only: an outline around a column a pixel wide would only thicken it.
class TColumnMerger {
 public:
  explicit TColumnMerger(TBarOrientation AOrientation) noexcept : FOrientation(AOrientation) {}

  template <class F>
  void Push(const TRectF& R, const TRectRunStyle& Style, F&& Emit) {
    const bool vertical = FOrientation != boHorizontal;
    const double middle = vertical ? (R.Left + R.Right) / 2.0 : (R.Top + R.Bottom) / 2.0;
    const double column = std::floor(middle);
    if (FCount > 0 && (column != FColumn || !(Style == FStyle))) Flush(Emit);
    if (FCount == 0) {
      FColumn = column;
      FStyle = Style;
      FLow = vertical ? R.Top : R.Left;
      FHigh = vertical ? R.Bottom : R.Right;
    } else {
      FLow = std::min(FLow, vertical ? R.Top : R.Left);
      FHigh = std::max(FHigh, vertical ? R.Bottom : R.Right);
    }
    ++FCount;
  }
  template <class F>
  void Flush(F&& Emit) {
    if (FCount == 0) return;
    const float c = static_cast<float>(FColumn);
    Emit(FOrientation != boHorizontal ? TRectF(c, FLow, c + 1, FHigh) : TRectF(FLow, c, FHigh, c + 1), FStyle);
    FCount = 0;
  }

 private:
  TBarOrientation FOrientation;
  int32_t FCount = 0;
  double FColumn = 0;
  float FLow = 0, FHigh = 0;
  TRectRunStyle FStyle;
};

}  // namespace qv
