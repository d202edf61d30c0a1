#pragma once
// The geometry of one value of the bar family, as pure functions: where a bar lies in axis units (slot,
// stacking, 100 % stacking, clustering, orientation), the shapes its bar styles draw, candle bodies and wicks,
// high-low-average ranges and their average marks, sparse-bar widths, and equalizer segments with their
// colours. The series map these through their axes and draw them; nothing here touches a series or a canvas.
//
// Conventions: "category" is the coordinate along which bars stand side by side (the value's index, or its X
// for sparse bars), "value" the coordinate along which a bar extends. For boVertical the category runs along
// the horizontal axis and the value along the vertical one; boHorizontal is the reverse. Pixel rectangles
// are canvas rectangles (y down).

#include <cstdint>
#include <vector>

#include "qv/ChartBasics/ChartConsts.h"
#include "qv/ChartBasics/DrawingTypes.h"
#include "qv/ui/Types.h"

namespace qv {

// ---- bars in axis units

// One bar in axis units: its category extent and the value at its base and at its end (the end may lie
// below the base for negative bars).
struct TBarExtent {
  double CategoryLow = 0, CategoryHigh = 0;
  double ValueBase = 0, ValueEnd = 0;
};

// What a bar needs to know of the other series of its group at its index.
struct TBarGroupContext {
  // The sum of the group predecessors' values at the index (0 without predecessor).
  double Cumulative = 0;
  // The sum over the whole group, this series included (gsStacked100 only).
  double Total = 1;
  // The value axis' current range (gsStacked100 maps fractions into it).
  double AxisMinimum = 0, AxisMaximum = 100;
  // gsClustered: this series' place among the group's visible bar series, and their number.
  int32_t ClusterIndex = 0, ClusterCount = 1;
};

// The bar of value V at category C with half width H (category units), origin O and offset D:
//   boVertical,   gsNone         C-H..C+H   V+D          O+D
//   boHorizontal, gsNone         C-H..C+H   V+D+c        D+c        (c = Cumulative; the origin is ignored)
//   either,       gsStacked      C-H..C+H   V+D+c        max(c, O)+D
//   either,       gsStacked100   C-H..C+H   f((V+c)/T)   f(c/T)     f(x) = Min + x (Max - Min)
//   either,       gsClustered    the slot C-H..C+H cut into ClusterCount equal parts, part ClusterIndex;
//                                V+D .. O+D
// A group total of 0 (or one that is no number) under gsStacked100 gives a bar of zero length at Min. A
// style outside the enumeration is drawn like gsNone.
TBarExtent BarExtent(double Category, double HalfWidth, double V, double Origin, double Offset, TQVGroupStyle Style,
                     TBarOrientation Orientation, const TBarGroupContext& Group);

// The pixel rectangle (ordered) of an extent mapped through the category and the value axis' pixel
// positions: CategoryLow/High and ValueBase/End already in pixels.
TRectF BarPixelRect(double CategoryLowPx, double CategoryHighPx, double ValueBasePx, double ValueEndPx,
                    TBarOrientation Orientation) noexcept;

// BarSizePct in 1..100 (values below 1 become 1, above 100 become 100).
int32_t ClampBarSizePct(int32_t Value) noexcept;
// The half width of a bar in category units for a slot of one category unit: BarSizePct / 200.
double BarHalfWidth(int32_t BarSizePct) noexcept;
// The pixel width of a bar: CanvasRound(BarSizePct / 100 x SlotPixels); SlotPixels may be negative.
float BarSizePixels(int32_t BarSizePct, double SlotPixels) noexcept;

// The index window of bars worth drawing for a zoomed category axis over sorted values: from
// max(0, trunc(ZoomMin)) to trunc(ZoomMax + 1) (at most Count - 1, -1 when negative). Without zoom, or for
// unsorted values, 0 .. Count - 1. Non-finite zoom ends count as no zoom.
void BarIndexWindow(bool Zooming, bool Sorted, double ZoomMinimum, double ZoomMaximum, int32_t Count, int32_t& First,
                    int32_t& Last) noexcept;

// ---- sparse bars

// The smallest non-zero distance between neighbours (in collection order) of a sequence: 0 for fewer than
// two numbers, +infinity when every neighbour shares the same number. NaNs are passed over.
double SmallestGap(const double* Numbers, int32_t Count, int32_t Stride) noexcept;
// The half width of a sparse bar: Gap x BarSizePct / 200 for a finite non-zero gap, else BarSizePct / 200
// (one value, or every value at the same X).
double SparseHalfWidth(double Gap, int32_t BarSizePct) noexcept;
// The margin added on each side of the X range: twice the half width, Gap x BarSizePct / 100, or
// BarSizePct / 100 when every value shares the same X (and for one value, whose gap is infinite); 0 without
// a gap.
double SparseMargin(double Gap, int32_t BarSizePct) noexcept;
// The slot of a sparse bar in X units: the gap, or 1 when every value shares the same X.
double SparseSlot(double Gap) noexcept;

// ---- equalizer bars

// The bar of an equalizer value in axis units (no stacking: a group only shifts it by the origin):
//   boVertical:   gsNone O+D .. V+D,  grouped O+D .. V+D+O
//   boHorizontal: gsNone D .. V+D,    grouped O+D .. V+D+O
TBarExtent EQBarExtent(double Category, double HalfWidth, double V, double Origin, double Offset, TQVGroupStyle Style,
                       TBarOrientation Orientation) noexcept;
// The hit rectangle of an eqsTopSegment bar: the segment at the end of the bar R (ordered), with
// SegmentPixels = trunc(the plot's length along the value axis / Subdivisions). A segment of less than a
// pixel leaves the whole bar.
TRectF EQTopSegmentRect(const TRectF& R, double PlotLength, int32_t Subdivisions, bool Partial,
                        TBarOrientation Orientation) noexcept;

// ---- bar styles

// The arrow a bcsArrow bar draws: from its base to its end along the middle of the bar, as wide as
// BarSizePct of the bar's thickness.
struct TBarArrow {
  TPointF Start, End;
  float Width = 0;
};
// Rect as given (not ordered): vertical bars run from Rect.Bottom to Rect.Top at the horizontal middle,
// horizontal ones from Rect.Left to Rect.Right at the vertical middle.
TBarArrow BarArrowGeometry(const TRectF& Rect, TBarOrientation Orientation, int32_t BarSizePct) noexcept;
// The shape a bar style 0..8 draws (2 is drawn as the rectangle); false for the gradient, the arrow and
// styles above 10.
bool BarShapeStyle(TBarChartStyle Style, TQVShapeStyle& Shape) noexcept;

// ---- lines of a value

// A set of line segments drawn in order with the canvas stroke.
struct TBarLines {
  static constexpr int32_t Capacity = 6;
  TPointF From[Capacity], To[Capacity];
  int32_t Count = 0;
  void Add(TPointF A, TPointF B) noexcept {
    if (Count < Capacity) {
      From[Count] = A;
      To[Count] = B;
      ++Count;
    }
  }
};

// ---- high-low-average

// The average mark of a range rectangle R (ordered). Lines in the order drawn.
//   hlaBar: a tick on each side, outside the range, e long;
//   hlaLine, hlaCappedLine: for boVertical a line across the slot in two pieces; for boHorizontal one short
//   line 2e long.
// e = max(AverageLinePct / 100 x S / 2, 2) with S the slot: the bar thickness / (BarSizePct / 100).
// The average sits at R.Top + round(H (High - Average) / (High - Low)) (R.Top for High = Low); mirrored for
// boHorizontal from R.Right. Other styles give no lines.
TBarLines AverageMarkLines(const TRectF& R, double Average, double High, double Low, THighLowAverageStyle Style,
                           TBarOrientation Orientation, int32_t AverageLinePct, int32_t BarSizePct);
// The range lines of hlaLine / hlaCappedLine (cap at High, the stick, cap at Low); none for hlaBar and other
// styles (hlaBar paints R as a bar). A range of no length (High = Low) is one line across the slot in each of
// the three styles, so that it shows.
TBarLines HighLowLines(const TRectF& R, THighLowAverageStyle Style, TBarOrientation Orientation);

// ---- candles

// A value is up when Close > Open; equal counts as down.
constexpr bool IsCandleUp(double Open, double Close) noexcept { return Close > Open; }

struct TCandleGeometry {
  // The body as drawn: for down values top and bottom (left and right for boHorizontal) are exchanged so
  // that direction-dependent bar styles point downward. Empty (HasBody false) for the tick styles.
  TRectF Body;
  bool HasBody = false;
  // Wicks, caps, the stick and the ticks, in drawing order after the body.
  TBarLines Lines;
};
// The candle of one value in its range rectangle R (ordered; High at R.Top for boVertical, at R.Right for
// boHorizontal). Styles above 7 give nothing; 4..7 are 0..3 (the average line is the caller's).
TCandleGeometry CandleGeometry(const TRectF& R, double Open, double Close, double High, double Low,
                               TCandleStickStyle Style, TBarOrientation Orientation);

// ---- equalizer

// One segment of an equalizer bar in axis units, with its place in the stack (for its colour).
struct TEQSegment {
  double Start = 0, End = 0;
  int32_t Step = 0;
};
// The segments a bar of Value paints on the scale Min..Max cut into Subdivisions (at least 1) segments of
// which Spacing percent stay empty: starting at Min, one per segment until the start passes Value, each
// (100 - Spacing) % of a segment long (ending at Value with Partial when Value falls inside). eqsTopSegment
// keeps only the segments whose end lies above Value; eqsSolid and other styles give none. A Spacing of
// 100 or more, an empty or inverted scale, or a Value that is no number gives none.
std::vector<TEQSegment> EQSegments(double Value, double Min, double Max, int32_t Subdivisions, int32_t Spacing,
                                   TEQChartStyle Style, bool Partial);
// The colour of segment Step: each channel of MinColor stepped towards Top by (channel of MinColor -
// channel of Top) div Subdivisions (truncated) per segment, modulo 256.
TAlphaColor EQSegmentColor(TAlphaColor MinColor, TAlphaColor Top, int32_t Subdivisions, int32_t Step) noexcept;

}  // namespace qv
