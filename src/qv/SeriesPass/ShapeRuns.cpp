#include "qv/SeriesPass/ShapeRuns.h"

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Graphics.h"

namespace qv {

TRectRunPainter::TRun& TRectRunPainter::RunOf(const TRectRunStyle& Style) {
  for (TRun& run : FRuns)
    if (run.Style == Style) return run;
  // A handful of looks per draw is usual (a series colour, up and down, selected values); more than that
  // are drawn before a new one starts, so the pending paths stay few.
  if (FRuns.size() >= (FOrdered ? 1u : 8u)) Flush();
  FRuns.emplace_back();
  FRuns.back().Style = Style;
  return FRuns.back();
}

void TRectRunPainter::AddRect(const TRectF& R, const TRectRunStyle& Style, bool Outline) {
  if (!R.IsFinite()) return;
  const TRectF r = FixRect(R);
  // A rectangle without area paints nothing, as a shape drawn on its own does.
  if (!(r.Width() > 0 && r.Height() > 0)) return;
  TRun& run = RunOf(Style);
  run.Fills.AddRectangle(r);
  run.HasFill = true;
  if (!Outline) return;
  run.Strokes.AddRectangle(r);
  run.HasStroke = true;
}

void TRectRunPainter::AddLine(TPointF A, TPointF B, const TRectRunStyle& Style) {
  if (!A.IsFinite() || !B.IsFinite()) return;
  TRun& run = RunOf(Style);
  run.Strokes.MoveTo(A);
  run.Strokes.LineTo(B);
  run.HasStroke = true;
}

void TRectRunPainter::Flush() {
  const TFMXCanvasHelper helper(FCanvas);
  for (TRun& run : FRuns) {
    const TRectRunStyle& s = run.Style;
    if (run.HasFill) {
      if (s.Brush != nullptr) helper.SetBrush(s.Brush);
      FCanvas.Fill()->SetColor(s.Fill);
      FCanvas.FillPath(run.Fills, s.Opacity);
    }
    if (run.HasStroke) {
      if (s.Pen != nullptr) helper.SetPen(s.Pen);
      FCanvas.Stroke()->SetColor(s.Stroke);
      FCanvas.Stroke()->SetThickness(s.Thickness);
      FCanvas.DrawPath(run.Strokes, s.Opacity);
    }
  }
  FRuns.clear();
}

}  // namespace qv
