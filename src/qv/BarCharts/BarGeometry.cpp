/*
 * Turns chart numbers into the extents, pixel rectangles, lines and colours that bars, sparse
 * bars, equalizer bars, high-low-average marks and candles are drawn from. The functions keep no
 * state and paint nothing. A plain bar takes two steps: BarExtent or EQBarExtent places it in axis
 * units, and BarPixelRect orders the four edges once the caller has mapped them to pixels. The
 * mark, candle and top-segment functions start from such a pixel rectangle and place their parts
 * inside or around it. Styles beyond the range a function handles give an empty result, or false,
 * instead of an error.
 */
#include "qv/BarCharts/BarGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qv/ChartBasics/CanvasHelper.h"

namespace qv {

// ---- bars in axis units

TBarExtent BarExtent(double Category, double HalfWidth, double V, double Origin, double Offset, TQVGroupStyle Style,
                     TBarOrientation Orientation, const TBarGroupContext& Group) {
  TBarExtent e;
  e.CategoryLow = Category - HalfWidth;
  e.CategoryHigh = Category + HalfWidth;
  const double c = Group.Cumulative;
  switch (Style) {
    // The first bar of a stack has c = 0 and so starts at Origin; later ones start at the running
    // sum. With c = 20, V = 30 and no origin or offset the bar spans 20 to 50.
    case gsStacked:
      e.ValueEnd = V + Offset + c;
      e.ValueBase = std::max(c, Origin) + Offset;
      break;
    case gsStacked100: {
      const double total = Group.Total;
      const double span = Group.AxisMaximum - Group.AxisMinimum;
      // A group without a total at this index has nothing to share out: a bar of no length at the bottom.
      const bool shares = total != 0 && std::isfinite(total);
      // Base and end are shares of the total stretched over the axis range; Origin and Offset play
      // no part. With c = 50, V = 100, Total = 200 and an axis of 0..100 the bar spans 25 to 75.
      e.ValueBase = Group.AxisMinimum + (shares ? c / total : 0.0) * span;
      e.ValueEnd = Group.AxisMinimum + (shares ? (V + c) / total : 0.0) * span;
      break;
    }
    case gsClustered: {
      // Both clamps keep the bar inside its slot and the division away from zero, even for an
      // unset count or index. Category 3, HalfWidth 0.35 and two bars give parts of 0.35, so index
      // 1 spans 3.0 to 3.35.
      const int32_t n = std::max(Group.ClusterCount, 1);
      const int32_t k = std::clamp(Group.ClusterIndex, 0, n - 1);
      const double part = 2 * HalfWidth / n;
      e.CategoryLow = Category - HalfWidth + k * part;
      e.CategoryHigh = e.CategoryLow + part;
      e.ValueEnd = V + Offset;
      e.ValueBase = Origin + Offset;
      break;
    }
    default:
      // Horizontal bars ignore Origin and shift both ends by the cumulative value, so their length
      // stays V.
      if (Orientation == boHorizontal) {
        e.ValueEnd = V + Offset + c;
        e.ValueBase = Offset + c;
      } else {
        e.ValueEnd = V + Offset;
        e.ValueBase = Origin + Offset;
      }
      break;
  }
  return e;
}

TRectF BarPixelRect(double CategoryLowPx, double CategoryHighPx, double ValueBasePx, double ValueEndPx,
                    TBarOrientation Orientation) noexcept {
  if (Orientation == boHorizontal) return FixRect(CanvasRect(ValueBasePx, CategoryLowPx, ValueEndPx, CategoryHighPx));
  // Pixel rows grow downwards, so the value end is passed as the top. A bar that runs below its
  // base arrives upside down, and FixRect puts its edges in order.
  return FixRect(CanvasRect(CategoryLowPx, ValueEndPx, CategoryHighPx, ValueBasePx));
}

int32_t ClampBarSizePct(int32_t Value) noexcept { return std::clamp(Value, 1, 100); }

// Dividing by 200 combines percent and halving: 70 gives 0.35 category units to each side of the
// centre.
double BarHalfWidth(int32_t BarSizePct) noexcept { return BarSizePct / 200.0; }

float BarSizePixels(int32_t BarSizePct, double SlotPixels) noexcept {
  return CanvasRound(BarSizePct / 100.0 * SlotPixels);
}

void BarIndexWindow(bool Zooming, bool Sorted, double ZoomMinimum, double ZoomMaximum, int32_t Count, int32_t& First,
                    int32_t& Last) noexcept {
  // The whole range is the default. Indexes can stand for positions only while the values are
  // sorted, so an unsorted series is never narrowed. No values give First 0 and Last -1, an empty
  // window.
  First = 0;
  Last = Count - 1;
  if (!Zooming || !Sorted || !std::isfinite(ZoomMinimum) || !std::isfinite(ZoomMaximum)) return;
  // Clamped in doubles first: a zoom window far beyond the values must not overflow the index type.
  const double limit = static_cast<double>(std::numeric_limits<int32_t>::max());
  // First is not capped at Count, so a zoom past the last value leaves First above Last, which
  // callers must take as empty. A zoom of 2.7 to 5.2 over ten values gives 2 to 6, which keeps
  // bars cut by the window's edges.
  First = static_cast<int32_t>(std::clamp(std::trunc(ZoomMinimum), 0.0, limit));
  const double last = std::trunc(ZoomMaximum + 1);
  Last = last < 0 ? -1 : static_cast<int32_t>(std::min(last, static_cast<double>(Count - 1)));
}

// ---- sparse bars

double SmallestGap(const double* Numbers, int32_t Count, int32_t Stride) noexcept {
  // Only neighbours are compared, so the numbers must be in order for the result to be the
  // smallest gap overall. Stride counts doubles from one number to the next. 1, 3, 3, 4.5 gives
  // 1.5, as equal neighbours are skipped. Fewer than two numbers give 0; if no usable distance is
  // found the result is infinity, which the functions below handle.
  if (Numbers == nullptr || Count < 2) return 0;
  double gap = std::numeric_limits<double>::infinity();
  for (int32_t i = 0; i + 1 < Count; ++i) {
    const double d = std::fabs(Numbers[static_cast<size_t>(i + 1) * static_cast<size_t>(Stride)] -
                               Numbers[static_cast<size_t>(i) * static_cast<size_t>(Stride)]);
    if (d != 0 && d < gap) gap = d;  // a NaN distance compares false and is passed over
  }
  return gap;
}

double SparseHalfWidth(double Gap, int32_t BarSizePct) noexcept {
  // Zero, infinite and NaN gaps fall back to a slot of one unit, so a lone bar still has a width.
  // A gap of 2 at 70 percent gives 0.7.
  const bool usable = Gap != 0 && std::isfinite(Gap);
  return (usable ? Gap : 1.0) * BarSizePct / 200.0;
}

double SparseMargin(double Gap, int32_t BarSizePct) noexcept {
  // Infinity, meaning no two numbers differ, counts as a slot of one unit. A gap of 0 gives no
  // margin, unlike in SparseHalfWidth.
  if (std::isinf(Gap)) return BarSizePct / 100.0;
  return std::isnan(Gap) ? 0.0 : Gap * BarSizePct / 100.0;
}

double SparseSlot(double Gap) noexcept { return std::isfinite(Gap) ? Gap : 1.0; }

// ---- equalizer bars

TBarExtent EQBarExtent(double Category, double HalfWidth, double V, double Origin, double Offset, TQVGroupStyle Style,
                       TBarOrientation Orientation) noexcept {
  TBarExtent e;
  e.CategoryLow = Category - HalfWidth;
  e.CategoryHigh = Category + HalfWidth;
  // In a group the origin is added to the end as well, so the bar keeps the length V: V = 30 with
  // Origin 10 spans 10 to 40, but 10 to 30 outside a group.
  if (Style != gsNone) {
    e.ValueBase = Origin + Offset;
    e.ValueEnd = V + Offset + Origin;
  } else {
    e.ValueBase = Orientation == boHorizontal ? Offset : Origin + Offset;
    e.ValueEnd = V + Offset;
  }
  return e;
}

TRectF EQTopSegmentRect(const TRectF& R, double PlotLength, int32_t Subdivisions, bool Partial,
                        TBarOrientation Orientation) noexcept {
  const double s = std::trunc(PlotLength / std::max(Subdivisions, 1));
  // Written as a negation so that NaN is caught too. Segments under one pixel return the whole
  // bar, which also keeps fmod from dividing by zero.
  if (!(s >= 1)) return R;
  TRectF r = R;
  if (Orientation == boHorizontal) {
    const double length = std::trunc(R.Width());
    r.Left = static_cast<float>(r.Right - std::fmod(length, s));
    if (!Partial) r.Right = static_cast<float>(r.Left + s);
  } else {
    const double length = std::trunc(R.Height());
    // The remainder of the length is the part of the top segment that the bar fills. A plot of 200
    // pixels in 10 subdivisions has segments of 20, so a bar 130 high fills 10 of its last one.
    // Without Partial the segment is drawn at its full 20 and reaches past the bar's end.
    r.Bottom = static_cast<float>(r.Top + std::fmod(length, s));
    if (!Partial) r.Top = static_cast<float>(r.Bottom - s);
  }
  return FixRect(r);
}

// ---- bar styles

TBarArrow BarArrowGeometry(const TRectF& Rect, TBarOrientation Orientation, int32_t BarSizePct) noexcept {
  TBarArrow a;
  if (Orientation == boHorizontal) {
    const float y = Rect.Top + CanvasDiv(Rect.Bottom - Rect.Top, 2);
    a.Start = TPointF(Rect.Left, y);
    a.End = TPointF(Rect.Right, y);
    a.Width = CanvasRound((Rect.Bottom - Rect.Top) * BarSizePct / 100.0);
  } else {
    const float x = Rect.Left + CanvasDiv(Rect.Right - Rect.Left, 2);
    a.Start = TPointF(x, Rect.Bottom);
    a.End = TPointF(x, Rect.Top);
    // BarSizePct is applied to the rectangle's own width here: 40 pixels at 70 percent give an
    // arrow 28 wide.
    a.Width = CanvasRound((Rect.Right - Rect.Left) * BarSizePct / 100.0);
  }
  return a;
}

bool BarShapeStyle(TBarChartStyle Style, TQVShapeStyle& Shape) noexcept {
  if (Style > bcsRoundRect) return false;
  // The cast relies on both enumerations having the same order up to bcsRoundRect; bcsTriangleUp
  // is the exception and takes a rectangle. Shape is left untouched when the result is false.
  Shape = Style == bcsTriangleUp ? ssRectangle : static_cast<TQVShapeStyle>(Style);
  return true;
}

// ---- high-low-average

namespace {

// Where a number between High (at the far end) and Low lies along a length, from the High end, in whole
// pixels; 0 for a range of no height.
float FromHigh(double Length, double High, double Number, double Low) noexcept {
  // Equal ends would divide by zero. Otherwise Length 100, High 50, Low 10 and Number 20 give 75.
  // Numbers outside the range are not clamped and land outside the length.
  if (High == Low) return 0;
  return CanvasRound(Length * (High - Number) / (High - Low));
}

}  // namespace

TBarLines AverageMarkLines(const TRectF& R, double Average, double High, double Low, THighLowAverageStyle Style,
                           TBarOrientation Orientation, int32_t AverageLinePct, int32_t BarSizePct) {
  TBarLines lines;
  if (Style > hlaCappedLine) return lines;
  const bool vertical = Orientation != boHorizontal;
  const double thickness = vertical ? R.Width() : R.Height();
  // Recovers the full slot from the bar's thickness, because AverageLinePct is a share of the
  // slot: 35 pixels at 70 percent mean a slot of 50, and 20 percent of that gives 5 to each side.
  // The mark never gets shorter than 2 pixels a side.
  const double slot = thickness / (std::max(BarSizePct, 1) / 100.0);
  const float e = static_cast<float>(std::max(AverageLinePct / 100.0 * slot / 2, 2.0));
  if (vertical) {
    const float ay = R.Top + FromHigh(R.Height(), High, Average, Low);
    // On a filled bar the marks stay outside the body, one on each side.
    if (Style == hlaBar) {
      lines.Add({R.Left - e, ay}, {R.Left, ay});
      lines.Add({R.Right, ay}, {R.Right + e, ay});
    } else {
      const float mx = R.Left + CanvasDiv(R.Right - R.Left, 2);
      lines.Add({R.Left - e, ay}, {mx, ay});
      lines.Add({mx, ay}, {R.Right + e, ay});
    }
  } else {
    // High lies at the right end of a horizontal bar, so the distance is taken back from R.Right.
    const float ax = R.Right - FromHigh(R.Width(), High, Average, Low);
    if (Style == hlaBar) {
      lines.Add({ax, R.Top - e}, {ax, R.Top});
      lines.Add({ax, R.Bottom}, {ax, R.Bottom + e});
    } else {
      const float my = R.Top + CanvasDiv(R.Bottom - R.Top, 2);
      lines.Add({ax, my - e}, {ax, my + e});
    }
  }
  return lines;
}

TBarLines HighLowLines(const TRectF& R, THighLowAverageStyle Style, TBarOrientation Orientation) {
  TBarLines lines;
  if (Style > hlaCappedLine) return lines;
  // A range of no length becomes one line across the bar in every style. This must come before the
  // hlaBar return, or a flat bar of that style would get no line at all.
  if (Orientation != boHorizontal ? R.Top == R.Bottom : R.Left == R.Right) {
    lines.Add({R.Left, R.Top}, Orientation != boHorizontal ? TPointF(R.Right, R.Top) : TPointF(R.Left, R.Bottom));
    return lines;
  }
  if (Style == hlaBar) return lines;
  const bool capped = Style == hlaCappedLine;
  if (Orientation != boHorizontal) {
    const float mx = R.Left + CanvasDiv(R.Right - R.Left, 2);
    if (capped) lines.Add({R.Left, R.Top}, {R.Right, R.Top});
    lines.Add({mx, R.Top}, {mx, R.Bottom});
    if (capped) lines.Add({R.Left, R.Bottom}, {R.Right, R.Bottom});
  } else {
    const float my = R.Top + CanvasDiv(R.Bottom - R.Top, 2);
    if (capped) lines.Add({R.Right, R.Top}, {R.Right, R.Bottom});
    lines.Add({R.Left, my}, {R.Right, my});
    if (capped) lines.Add({R.Left, R.Top}, {R.Left, R.Bottom});
  }
  return lines;
}

// ---- candles

TCandleGeometry CandleGeometry(const TRectF& R, double Open, double Close, double High, double Low,
                               TCandleStickStyle Style, TBarOrientation Orientation) {
  TCandleGeometry g;
  if (Style > cssTicksAverage) return g;
  // The styles repeat the same four shapes in blocks of four, so the order of the enumeration
  // matters: a style inserted in between would shift the shapes of those after it.
  const int32_t kind = Style % 4;  // 0 body, 1 candle, 2 capped candle, 3 ticks
  const bool up = IsCandleUp(Open, Close);
  const double upper = std::max(Open, Close), lower = std::min(Open, Close);
  if (Orientation != boHorizontal) {
    // y1 belongs to the larger of Open and Close and is never below y2 on screen. For High 50, Low
    // 10, Open 20, Close 40 and a height of 100 they lie 25 and 75 pixels under the top.
    const float y1 = R.Top + FromHigh(R.Height(), High, upper, Low);
    const float y2 = R.Top + FromHigh(R.Height(), High, lower, Low);
    const float mx = R.Left + CanvasDiv(R.Right - R.Left, 2);
    if (kind == 3) {
      g.Lines.Add({mx, R.Top}, {mx, R.Bottom});
      g.Lines.Add({R.Left, y1}, {mx, y1});
      g.Lines.Add({mx, y2}, {R.Right, y2});
      return g;
    }
    // A body of no height (a doji, Open = Close) is a line across the slot, after the wicks.
    g.HasBody = y1 != y2;
    // A falling candle gets its top and bottom swapped, so Body is not an ordered rectangle and
    // its height is negative then.
    g.Body = up ? TRectF(R.Left, y1, R.Right, y2) : TRectF(R.Left, y2, R.Right, y1);
    if (kind != 0) {
      const bool capped = kind == 2;
      if (capped) g.Lines.Add({R.Left, R.Top}, {R.Right, R.Top});
      // Each wick stops at the near edge of the body, so no line crosses it.
      g.Lines.Add({mx, R.Top}, {mx, y1});
      if (capped) g.Lines.Add({R.Left, R.Bottom}, {R.Right, R.Bottom});
      g.Lines.Add({mx, R.Bottom}, {mx, y2});
    }
    if (!g.HasBody) g.Lines.Add({R.Left, y1}, {R.Right, y1});
  } else {
    const float x1 = R.Right - FromHigh(R.Width(), High, upper, Low);
    const float x2 = R.Right - FromHigh(R.Width(), High, lower, Low);
    const float my = R.Top + CanvasDiv(R.Bottom - R.Top, 2);
    if (kind == 3) {
      g.Lines.Add({R.Left, my}, {R.Right, my});
      g.Lines.Add({x1, R.Top}, {x1, my});
      g.Lines.Add({x2, my}, {x2, R.Bottom});
      return g;
    }
    g.HasBody = x1 != x2;
    // As in the vertical case, a falling candle has its edges reversed, here left and right.
    g.Body = up ? TRectF(x2, R.Top, x1, R.Bottom) : TRectF(x1, R.Top, x2, R.Bottom);
    if (kind != 0) {
      const bool capped = kind == 2;
      if (capped) g.Lines.Add({R.Right, R.Top}, {R.Right, R.Bottom});
      g.Lines.Add({R.Right, my}, {x1, my});
      if (capped) g.Lines.Add({R.Left, R.Top}, {R.Left, R.Bottom});
      g.Lines.Add({R.Left, my}, {x2, my});
    }
    if (!g.HasBody) g.Lines.Add({x1, R.Top}, {x1, R.Bottom});
  }
  return g;
}

// ---- equalizer

std::vector<TEQSegment> EQSegments(double Value, double Min, double Max, int32_t Subdivisions, int32_t Spacing,
                                   TEQChartStyle Style, bool Partial) {
  std::vector<TEQSegment> segments;
  if (Style != eqsSegments && Style != eqsTopSegment) return segments;
  const int32_t n = std::max(Subdivisions, 1);
  // The negated comparison also rejects NaN limits. A spacing of 100 percent or more would leave
  // nothing of a segment to fill.
  if (Spacing >= 100 || !(Max > Min) || std::isnan(Value) || !std::isfinite(Max - Min)) return segments;
  const double length = (Max - Min) / n;
  // Spacing is the unfilled share of each segment. A range of 0..100 in 5 parts with spacing 25
  // has segments of 20, filled for 15.
  const double filled = (100 - std::max(Spacing, 0)) / 100.0 * length;
  double s = Min;
  for (int32_t k = 0; k < n; ++k) {
    double e = s + filled;
    // Value 50 in that example gives 0..15, 20..35 and 40..50, or 40..55 without Partial. The max
    // keeps a Value below Min from producing a negative length.
    if (Partial && Value < e) e = std::max(Value, s);
    if (Style == eqsSegments || s + length > Value) segments.push_back({s, e, k});
    s += length;
    // Tested after the step, so the first segment is considered even when Value lies below Min.
    if (s > Value) break;
  }
  return segments;
}

TAlphaColor EQSegmentColor(TAlphaColor MinColor, TAlphaColor Top, int32_t Subdivisions, int32_t Step) noexcept {
  const int32_t n = std::max(Subdivisions, 1);
  TAlphaColor result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int32_t from = static_cast<int32_t>((MinColor >> shift) & 0xFF);
    const int32_t to = static_cast<int32_t>((Top >> shift) & 0xFF);
    // Whole-number division drops the remainder, so the last step can stop short of Top: from 0 to
    // 255 in 10 parts the step is -25, and Step 9 gives 225. The alpha byte is blended like the
    // colours.
    const int32_t step = (from - to) / n;
    // The remainder of a negative number is negative in C++, so 256 is added to bring the channel
    // back to 0..255 before it is shifted into place.
    const int32_t channel = ((from - Step * step) % 256 + 256) % 256;
    result |= static_cast<TAlphaColor>(channel) << shift;
  }
  return result;
}

}  // namespace qv
