// Measuring and drawing of an axis: title, tick labels, axis line, and the grid (grid lines, ticks, origin
// line).
//
// One routine, DrawAxis, serves both passes. The band R runs from the outer edge of the axis' side to the far
// edge of the plot area; title, labels and axis line each take their strip from the outer edge inwards and
// hand on what is left. The measuring pass (CalculateBounds) only adds up the strips; the drawing pass
// (Draw) draws into them and then draws the grid over the band after the labels.
//
// Every walk over tick values is bounded: the label pass and the grid use steps limited to one tick per
// pixel along the axis, and values are computed by index, so that a step too small to change a large
// value cannot stall a loop.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/QVObjects.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartList.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/ChartPanel/ChartValues.h"
#include "qv/rtl/Restore.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Graphics.h"

namespace qv {

namespace {

// Minor ticks per major interval beyond which none are drawn: they could not be told apart, and the grid's
// line count stays bounded.
constexpr int32_t MaxMinorTickCount = 100;

// The rectangle of a label of W x H at anchor A for an alignment: before the anchor (left of or above it),
// after it, or centred on it.
TRectF LabelRect(TPointF A, float W, float H, TAlignment Alignment) {
  switch (Alignment) {
    case taLeftJustify:
      return CanvasRect(A.X - W, A.Y - H, A.X, A.Y);
    case taRightJustify:
      return CanvasRect(A.X, A.Y, A.X + W, A.Y + H);
    case taCenter:
      break;
  }
  const float w2 = CanvasDiv(W, 2), h2 = CanvasDiv(H, 2);
  return CanvasRect(A.X - w2, A.Y - h2, A.X + w2, A.Y + h2);
}

// Tick geometry of one location over a stretch rectangle S: the point on the axis line at a position along
// the axis, the direction pointing away from the plot, and the point on S's far edge.
struct TTickFrame {
  TQVChartAxisLocation Location;
  TRectF S;
  float AxisLine;

  TPointF Base(float Pos) const noexcept {
    switch (Location) {
      case calLeft:
        return {S.Left + AxisLine, Pos};
      case calRight:
        return {S.Right - AxisLine, Pos};
      case calBottom:
        return {Pos, S.Bottom - AxisLine};
      case calTop:
        return {Pos, S.Top + AxisLine};
    }
    return {Pos, Pos};
  }
  TPointF Outwards() const noexcept {
    switch (Location) {
      case calLeft:
        return {-1, 0};
      case calRight:
        return {1, 0};
      case calBottom:
        return {0, 1};
      case calTop:
        return {0, -1};
    }
    return {0, 0};
  }
  TPointF Across(float Pos) const noexcept {
    switch (Location) {
      case calLeft:
        return {S.Right, Pos};
      case calRight:
        return {S.Left, Pos};
      case calBottom:
        return {Pos, S.Top};
      case calTop:
        return {Pos, S.Bottom};
    }
    return {Pos, Pos};
  }
};

TPointF Moved(TPointF P, TPointF Direction, float Distance) noexcept {
  return {P.X + Direction.X * Distance, P.Y + Direction.Y * Distance};
}

// A line with the pen's colour, thickness, cap, dash and join, its ends rounded to whole pixels.
void PenLine(TCanvas& Canvas, const TStrokeBrush* Pen, TPointF P1, TPointF P2, float Opacity) {
  TFMXCanvasHelper(Canvas).SetPen(Pen);
  Canvas.DrawLine({CanvasRound(P1.X), CanvasRound(P1.Y)}, {CanvasRound(P2.X), CanvasRound(P2.Y)}, Opacity);
}

// Start lowered by whole steps to at most one step above Hi (the walk then skips nothing it would draw).
double LowerToWindow(double Start, double Step, double Hi) {
  if (!(Start > Hi + Step)) return Start;
  const double steps = std::floor((Start - Hi) / Step) - 1;
  return steps > 0 ? Start - steps * Step : Start;
}

}  // namespace

// ---- TQVChartAxis: the two passes

void TQVChartAxis::CalculateBounds(TCanvas& Canvas, const TRectF& ARect) {
  FIsDrawing = false;
  TCanvasStateGuard state(Canvas);
  DrawAxis(Canvas, ARect);
}

void TQVChartAxis::InternalDraw(TCanvas& Canvas, const TRectF& ARect) {
  const TRestore measuring([this] { FIsDrawing = false; });
  FIsDrawing = true;
  TCanvasStateGuard state(Canvas);
  // Drawing gave the canvas the axis brush and pen. The band is filled with the brush and outlined with the
  // pen once the brush has a kind: an axis starts without one, so a plain axis draws no frame.
  TQVChartGraphicArea::InternalDraw(Canvas, ARect);
  if (FBrush->GetKind() != bkNone) TFMXCanvasHelper(Canvas).Rectangle(ARect, FOpacity);
  DrawAxis(Canvas, ARect);
}

void TQVChartAxis::DrawAxis(TCanvas& Canvas, const TRectF& ARect) {
  if (FNeedAxisUpdate) UpdateAxisValues();
  FHeight = QVRectHeight(ARect);
  FWidth = QVRectWidth(ARect);

  TRectF r = ARect;
  if (FInwardPosition != 0) {
    const double p = FInwardPosition / 100.0;
    switch (FLocation) {
      case calLeft:
        r.Left += CanvasTrunc(QVRectWidth(r) * p);
        break;
      case calRight:
        r.Right -= CanvasTrunc(QVRectWidth(r) * p);
        break;
      case calBottom:
        r.Bottom -= CanvasTrunc(QVRectHeight(r) * p);
        break;
      case calTop:
        r.Top += CanvasTrunc(QVRectHeight(r) * p);
        break;
    }
  }

  if (FOptions.Contains(aoTitle)) r = DrawTitle(Canvas, r);
  if (FOptions.Contains(aoLabels)) {
    r = DrawLabels(Canvas, r);
  } else if (FIsDrawing && FGrid->GetVisible()) {
    // Without labels the grid still needs a current step for this window and band.
    GetTickValues(Canvas, r);
  }
  const TRectF g = r;
  r = DrawAxisLine(Canvas, r);
  if (FGrid->GetVisible()) DrawGrid(Canvas, g);

  if (!FIsDrawing) {
    FHeight -= QVRectHeight(r);
    FWidth -= QVRectWidth(r);
  }
}

// ---- title

TRectF TQVChartAxis::DrawTitle(TCanvas& Canvas, const TRectF& ARect) {
  Canvas.SetFont(FTitle->GetFont());
  const TSizeF e = GetRotatedTextExtent(Canvas, FTitle->GetText(), FTitle->GetAngle());
  const float w = e.Width, h = e.Height;
  const float m = static_cast<float>(FTitleMargin);

  TRectF result = ARect;
  TRectF title = ARect;
  switch (FLocation) {
    case calLeft:
      result.Left = ARect.Left + w + m;
      title.Right = result.Left - m;
      break;
    case calRight:
      result.Right = ARect.Right - w - m;
      title.Left = result.Right + m;
      break;
    case calBottom:
      result.Bottom = ARect.Bottom - h - 2 * m;
      title.Top = result.Bottom + m;
      break;
    case calTop:
      result.Top = ARect.Top + h + m;
      title.Bottom = result.Top - m;
      break;
  }

  // An axis that spans part of the plot (StartPosition..EndPosition) has its title along that part only, so
  // that it stands beside its own values (a volume pane below prices).
  if (FStartPosition != 0 || FEndPosition != 100) {
    float spanStart, spanEnd;
    GetPixelSpan(ARect, spanStart, spanEnd);
    if (IsVertical()) {
      title.Top = spanStart;
      title.Bottom = spanEnd;
    } else {
      title.Left = spanStart;
      title.Right = spanEnd;
    }
  }

  // Along a vertical axis the alignment picks the end: the left axis' text starts at the bottom, the right
  // axis' at the top.
  const TAlignment alignment = FTitle->GetAlignment();
  if (alignment != taCenter && IsVertical()) {
    const bool atBottom = (FLocation == calLeft) == (alignment == taLeftJustify);
    if (atBottom)
      title.Top = title.Bottom - h;
    else
      title.Bottom = title.Top + h;
  }

  if (FIsDrawing) {
    // Rotated text is laid out in a wider rectangle about the same centre, so that its unrotated line never
    // runs short of room.
    if (FTitle->GetAngle() != 0) {
      title.Left -= 100;
      title.Right += 100;
    }
    FTitle->Draw(Canvas, title);
  }
  return result;
}

// ---- labels

TRectF TQVChartAxis::DrawLabels(TCanvas& Canvas, const TRectF& ARect) {
  TRectF r = ARect;
  // An unbounded window has no labels and takes no band.
  if (!std::isfinite(FZoomMinimum) || !std::isfinite(FZoomMaximum)) return r;

  const TFMXCanvasHelper helper(Canvas);
  Canvas.SetFont(FLabels->GetFont());
  helper.SetBrush(FLabels->GetFontFill());
  // The axis brush back into the canvas fill when the label pass ends, however it ends.
  const TRestore restoreFill([&Canvas, this] { TFMXCanvasHelper(Canvas).SetBrush(FBrush.get()); });

  const TAxisLabelStyle style = GetAxisLabelStyle();
  const std::vector<double> ticks = GetTickValues(Canvas, r);
  if (FGrid->GetMajorGridInterval() == 0) return r;

  TQVCustomChart* active = FCharts->GetActiveChart();
  const bool captions = style == alsCaptions && active != nullptr;
  int32_t captionIndex = active != nullptr ? active->GetValues()->Count() - 1 : -1;
  const bool vertical = IsVertical();
  const float lineHeight = helper.TextHeight("A");
  const TAlignment alignment = FLabels->GetAlignment();

  float widest = 0;
  bool anyDrawn = false;
  TRectF lastDrawn;
  for (const double v : ticks) {
    const std::string text = captions ? active->GetAxisCaption(this, captionIndex, v) : TickLabel(v);
    const TSizeF e = helper.TextExtent(text);
    widest = std::max(widest, e.Width);
    // An empty text (a tick without caption) draws nothing and keeps no room from the next label.
    if (!FIsDrawing || text.empty()) continue;

    const float pixel = AxisToPixel(v, r);
    TPointF a;
    switch (FLocation) {
      case calLeft:
        a = {r.Left, pixel};
        break;
      case calRight:
        a = {r.Right - FMaxLabelWidth, pixel};
        break;
      case calBottom:
        a = {pixel, r.Bottom - lineHeight};
        break;
      case calTop:
        a = {pixel, r.Top};
        break;
    }
    a = {CanvasRound(a.X), CanvasRound(a.Y)};
    // The first and last labels move inwards rather than be cut by the panel's edge.
    const TPointF shift = LabelShiftInside(LabelRect(a, e.Width, e.Height, alignment));
    a = {a.X + shift.X, a.Y + shift.Y};
    const TRectF box = LabelRect(a, e.Width, e.Height, alignment);
    if (anyDrawn && QVIntersectRect(box, lastDrawn)) continue;
    // The text's corner: its rectangle with no extent across the axis, so that it starts at the anchor's
    // edge of the band.
    const TRectF at = LabelRect(a, vertical ? 0.0f : e.Width, vertical ? e.Height : 0.0f, alignment);
    helper.TextOut(at.Left, at.Top, text, FOpacity);
    lastDrawn = box;
    anyDrawn = true;
  }

  FMaxLabelWidth = widest;
  switch (FLocation) {
    case calLeft:
      r.Left += widest;
      break;
    case calRight:
      r.Right -= widest + 1;
      break;
    case calBottom:
      r.Bottom -= lineHeight;
      break;
    case calTop:
      r.Top += lineHeight;
      break;
  }
  return r;
}

// ---- axis line and grid

TRectF TQVChartAxis::DrawAxisLine(TCanvas& Canvas, const TRectF& ARect) {
  TFMXCanvasHelper(Canvas).SetPen(FPen.get());
  const int32_t offset = FGrid->ShouldDrawMajorTicks() ? FGrid->GetTickLength() : 0;
  FGrid->SetAxisLine(offset);

  TRectF r = ARect;
  TPointF p1, p2;
  switch (FLocation) {
    case calLeft:
      r.Left += offset;
      p1 = {r.Left, r.Top};
      p2 = {r.Left, r.Bottom};
      break;
    case calRight:
      r.Right -= offset;
      p1 = {r.Right, r.Top};
      p2 = {r.Right, r.Bottom};
      break;
    case calBottom:
      r.Bottom -= offset;
      p1 = {r.Left, r.Bottom};
      p2 = {r.Right, r.Bottom};
      break;
    case calTop:
      r.Top += offset;
      p1 = {r.Left, r.Top};
      p2 = {r.Right, r.Top};
      break;
  }
  if (FIsDrawing) Canvas.DrawLine(p1, p2, FOpacity);
  return r;
}

void TQVChartAxis::DrawGrid(TCanvas& Canvas, const TRectF& G) {
  if (FIsDrawing) FGrid->Draw(Canvas, G);
}

// ---- TQVAxisGrid drawing

void TQVAxisGrid::InternalDraw(TCanvas& Canvas, const TRectF& G) {
  if (FAxis == nullptr) return;
  double lo, hi;
  FAxis->GetDisplayWindow(lo, hi, G);
  if (lo == hi || !std::isfinite(lo) || !std::isfinite(hi)) return;
  if (!(FMajorGridInterval > 0) || !std::isfinite(FMajorGridInterval) || FDrawOptions.Empty()) return;
  if (!ShouldDrawMajorTicks() && !ShouldDrawMinorTicks()) return;

  const double maximum = FAxis->GetMaximum();
  const bool snap = FAxis->GetSnapGrid();
  const float axisLine = static_cast<float>(FAxisLine);

  TLogCycles cycles;
  if (FAxis->UsesCalendarTicks()) {
    DrawCalendarGrid(Canvas, G);
  } else if (FAxis->MapsByDecades() && !FAxis->GetDecadeTickValues().empty()) {
    DrawDecadeGrid(Canvas, G);
  } else if (FAxis->GetOptions().Contains(aoLogarithmic) && FAxis->GetLogCycles() &&
             FAxis->TryGetLogCycles(lo, hi, cycles)) {
    // One stretch per cycle, from the last to the first, each over its own part of the axis (where the
    // mapping puts the cycle's ends) with a step measured for that part.
    const bool vertical = FAxis->IsVertical();
    const size_t n = cycles.size() - 1;
    for (size_t k = n; k >= 1; --k) {
      TQVAxisGridSegment segment;
      segment.Minimum = k == 1 ? lo : cycles[k - 1].Value;
      segment.Maximum = k == n ? hi : cycles[k].Value;
      const float a = FAxis->AxisToPixel(segment.Minimum, G);
      const float b = FAxis->AxisToPixel(segment.Maximum, G);
      segment.Rect = G;
      if (vertical) {
        segment.Rect.Top = std::min(a, b);
        segment.Rect.Bottom = std::max(a, b);
      } else {
        segment.Rect.Left = std::min(a, b);
        segment.Rect.Right = std::max(a, b);
      }
      double step;
      {
        TCanvasStateGuard state(Canvas);
        Canvas.SetFont(FAxis->GetLabels()->GetFont());
        step = FAxis->GetLabelSpacing(Canvas, segment.Rect, segment.Minimum, segment.Maximum);
      }
      segment.MaxValues = FAxis->MaxTicksAlong(segment.Rect) + 4;
      segment.Interval = TQVChartAxis::LimitTickStep(step, segment.Minimum, segment.Maximum, segment.MaxValues - 4);
      if (segment.Interval > 0 && segment.Minimum < segment.Maximum) {
        // Each cycle's values are multiples of its own step (or, without snapping, steps down from its top).
        segment.Start = snap ? (std::trunc(segment.Maximum / segment.Interval) + 1) * segment.Interval
                             : segment.Maximum + segment.Interval;
        segment.AxisLine = axisLine;
        DrawSegment(Canvas, G, segment);
      }
    }
  } else {
    TQVAxisGridSegment segment;
    segment.Rect = G;
    segment.Minimum = lo;
    segment.Maximum = hi;
    segment.MaxValues = FAxis->MaxTicksAlong(G) + 4;
    segment.Interval = TQVChartAxis::LimitTickStep(FMajorGridInterval, lo, hi, segment.MaxValues - 4);
    segment.AxisLine = axisLine;
    if (segment.Interval > 0) {
      double start;
      if (snap) {
        start = FMajorGridStart + segment.Interval;
      } else {
        start = TQVChartAxis::LowerBySteps(maximum, segment.Interval, hi);
      }
      // Zoomed in below the top of the range: one more step above, as long as it stays inside the range and
      // on the values' lattice.
      if (hi < maximum && start + segment.Interval <= maximum) start += segment.Interval;
      segment.Start = LowerToWindow(start, segment.Interval, hi);
      DrawSegment(Canvas, G, segment);
    }
  }

  if (IsOriginVisible()) {
    const TTickFrame frame{FAxis->GetLocation(), G, axisLine};
    const float pos = FAxis->AxisToPixel(FOrigin, G);
    PenLine(Canvas, FOriginPen.get(), frame.Base(pos), frame.Across(pos), FOpacity);
  }
}

void TQVAxisGrid::DrawDecadeGrid(TCanvas& Canvas, const TRectF& G) {
  const TTickFrame frame{FAxis->GetLocation(), G, static_cast<float>(FAxisLine)};
  const TPointF out = frame.Outwards();
  const TRectF inside = FixRect(G);
  if (ShouldDrawMajorTicks() || FDrawOptions.Contains(adgMajorGrid))
    for (double v : FAxis->GetDecadeTickValues()) {
      const float pos = FAxis->AxisToPixel(v, G);
      const TPointF base = frame.Base(pos);
      if (FDrawOptions.Contains(adgMajorGrid)) PenLine(Canvas, FGridPen.get(), base, frame.Across(pos), FOpacity);
      if (ShouldDrawMajorTicks())
        PenLine(Canvas, FTicksPen.get(), Moved(base, out, static_cast<float>(FTickLength)),
                Moved(base, out, -static_cast<float>(FInnerLength)), FOpacity);
    }
  // Minor values at 2..9 times the powers, drawn as minor ticks and (with adgMinorGrid) minor grid lines.
  const bool minorTicks = FMinorTickLength > 0 && FDrawOptions.Contains(adgTicks) && GetVisible();
  if (!minorTicks && !FDrawOptions.Contains(adgMinorGrid)) return;
  for (double v : FAxis->GetDecadeMinorValues()) {
    const float pos = FAxis->AxisToPixel(v, G);
    const TPointF base = frame.Base(pos);
    if (!PtInQVRect(base, inside)) continue;
    if (FDrawOptions.Contains(adgMinorGrid)) PenLine(Canvas, FMinorGridPen.get(), base, frame.Across(pos), FOpacity);
    if (minorTicks)
      PenLine(Canvas, FTicksPen.get(), base, Moved(base, out, static_cast<float>(FMinorTickLength)), FOpacity);
  }
}

void TQVAxisGrid::DrawSegment(TCanvas& Canvas, const TRectF& G, const TQVAxisGridSegment& Segment) {
  if (FAxis == nullptr || !(Segment.Interval > 0) || !std::isfinite(Segment.Start)) return;
  const TTickFrame frame{FAxis->GetLocation(), Segment.Rect, Segment.AxisLine};
  const TPointF out = frame.Outwards();
  const bool majorTicks = ShouldDrawMajorTicks();
  const bool minorTicks = ShouldDrawMinorTicks();
  const bool majorGrid = FDrawOptions.Contains(adgMajorGrid);
  const bool minorGrid = FDrawOptions.Contains(adgMinorGrid);
  const bool minors = (minorTicks || minorGrid) && FMinorTickCount > 0 && FMinorTickCount <= MaxMinorTickCount;
  const double minorStep = Segment.Interval / (FMinorTickCount + 1);
  const TRectF inside = FixRect(Segment.Rect);
  const auto tickLength = static_cast<float>(FTickLength);
  const auto innerLength = static_cast<float>(FInnerLength);
  const auto minorLength = static_cast<float>(FMinorTickLength);

  // A stretch that names no bound walks as many values as its rectangle holds ticks.
  const int32_t maxValues = Segment.MaxValues > 0 ? Segment.MaxValues : FAxis->MaxTicksAlong(Segment.Rect) + 4;
  for (int32_t i = 0; i < maxValues; ++i) {
    const double u = Segment.Start - i * Segment.Interval;
    if (u < Segment.Minimum) break;
    if (u <= Segment.Maximum) {
      const float pos = FAxis->AxisToPixel(u, G);
      const TPointF base = frame.Base(pos);
      if (majorGrid) PenLine(Canvas, FGridPen.get(), base, frame.Across(pos), FOpacity);
      if (majorTicks)
        PenLine(Canvas, FTicksPen.get(), Moved(base, out, tickLength), Moved(base, out, -innerLength), FOpacity);
    }
    if (!minors) continue;
    for (int32_t k = 1; k <= FMinorTickCount; ++k) {
      const float pos = FAxis->AxisToPixel(u - k * minorStep, G);
      const TPointF base = frame.Base(pos);
      if (!PtInQVRect(base, inside)) continue;
      if (minorGrid) PenLine(Canvas, FMinorGridPen.get(), base, frame.Across(pos), FOpacity);
      if (minorTicks) PenLine(Canvas, FTicksPen.get(), base, Moved(base, out, minorLength), FOpacity);
    }
  }
}

}  // namespace qv
