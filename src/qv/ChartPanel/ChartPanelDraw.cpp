// The chart panel's layout pass and drawing: Draw, InternalDraw, DrawCharts and the paint hooks.

#include <cstdint>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/HintWindow.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartGraphics.h"
#include "qv/ChartPanel/ChartLayer.h"
#include "qv/ChartPanel/ChartLegend.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/ChartPanel/PanelLayerCache.h"
#include "qv/rtl/Classes.h"
#include "qv/rtl/FlagScope.h"
#include "qv/rtl/Restore.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Graphics.h"

namespace qv {

namespace {

bool HasArea(const TRectF& R) noexcept { return QVRectWidth(R) > 0 && QVRectHeight(R) > 0; }

}  // namespace

void TQVCustomChartPanel::Draw(TCanvas& Canvas, const TRectF& ARect) {
  if (!Drawing(Canvas, ARect)) return;
  {
    // The parts leave fill, stroke, font and clip as they need them; the caller gets its canvas back.
    TCanvasStateGuard guard(Canvas);
    InternalDraw(Canvas, ARect);
  }
  RefreshTracking();
  Drawn(Canvas, ARect);
}

void TQVCustomChartPanel::Draw(TCanvas& Canvas, const TRectF& ARect, TChartPanelAreas Areas) {
  const TRestore areas([this, saved = GetDrawAreas()] { SetDrawAreas(saved); });
  SetDrawAreas(Areas);
  Draw(Canvas, ARect);
}

bool TQVCustomChartPanel::Drawing(TCanvas& Canvas, const TRectF& ARect) {
  bool doDraw = HasArea(ARect);
  if (FOnDrawing) FOnDrawing(this, Canvas, ARect, doDraw);
  return doDraw;
}

void TQVCustomChartPanel::Drawn(TCanvas& Canvas, const TRectF& ARect) {
  if (FOnDraw) FOnDraw(this, Canvas, ARect);
}

void TQVCustomChartPanel::InternalDraw(TCanvas& Canvas, const TRectF& ARect) {
  // The cross-hair is gone with the old picture; the next mouse move shows it again.
  FMouseTrackingOn = false;

  const TRectF outer = ModifyRectByMargins(ARect, FMargins.get(), true);
  FChartRect = outer;
  if (!HasArea(outer)) return;

  const auto draws = [this](const TQVChartGraphic* Element, TChartPanelArea Area) {
    return Element->GetVisible() && FDrawAreas.Contains(Area);
  };

  if (draws(FBackground.get(), cpaBackground)) FBackground->Draw(Canvas, outer);
  if (draws(FGradient.get(), cpaGradient)) FGradient->Draw(Canvas, outer);

  // Header and footer bands: their room is taken whether or not their area is drawn.
  if (FHeader->GetVisible()) {
    FChartRect.Top += FHeader->GetHeight();
    if (FDrawAreas.Contains(cpaHeader))
      FHeader->Draw(Canvas, TRectF(outer.Left, outer.Top, outer.Right, FChartRect.Top));
  }
  if (FFooter->GetVisible()) {
    FChartRect.Bottom -= FFooter->GetHeight();
    if (FDrawAreas.Contains(cpaFooter))
      FFooter->Draw(Canvas, TRectF(outer.Left, FChartRect.Bottom, outer.Right, outer.Bottom));
  }

  // The legend places itself in the area left after header and footer; unless it is an overlay, the plot
  // gives up the legend's side.
  const TRectF legendArea = FChartRect;
  if (FLegend->GetVisible() && FLegend->GetLines()->Count() > 0 && !FLegend->GetOverlay()) {
    float longest = 0;
    const TRectF b = FLegend->BoundsRect(Canvas, FChartRect, longest);
    switch (FLegend->GetAlign()) {
      case laLeft:
        FChartRect = TRectF(b.Right, b.Top, FChartRect.Right, FChartRect.Bottom);
        break;
      case laRight:
        FChartRect = TRectF(FChartRect.Left, b.Top, b.Left, FChartRect.Bottom);
        break;
      case laBottom:
        FChartRect = TRectF(FChartRect.Left, FChartRect.Top, FChartRect.Right, b.Top);
        break;
      case laTop:
        FChartRect = TRectF(FChartRect.Left, b.Bottom, FChartRect.Right, FChartRect.Bottom);
        break;
    }
  }

  // Axis bands: every axis measures itself (a hidden one too, so that its range stays current); a visible
  // axis at the plot's edge takes the room it needs, any other side keeps 10 pixels.
  float bandLeft = 10, bandTop = 10, bandRight = 10, bandBottom = 10;
  const auto measure = [&](TQVChartAxis* Axis, float& Band) {
    Axis->CalculateBounds(Canvas, FChartRect);
    if (Axis->GetVisible() && Axis->GetInwardPosition() == 0)
      Band = Axis->IsVertical() ? Axis->GetWidth() : Axis->GetHeight();
  };
  measure(FLeftAxis.get(), bandLeft);
  measure(FTopAxis.get(), bandTop);
  measure(FRightAxis.get(), bandRight);
  measure(FBottomAxis.get(), bandBottom);
  const TRectF plot(FChartRect.Left + bandLeft, FChartRect.Top + bandTop, FChartRect.Right - bandRight,
                    FChartRect.Bottom - bandBottom);

  // The plot-area layer gets the axes so that its image can follow the zoom.
  if (draws(FChartBackground.get(), cpaChartBackground))
    FChartBackground->Draw(Canvas, plot, FLeftAxis.get(), FBottomAxis.get());

  // Each axis draws into the plot rectangle extended to the outer edge of its own side.
  if (draws(FBottomAxis.get(), cpaBottomAxis))
    FBottomAxis->Draw(Canvas, TRectF(plot.Left, plot.Top, plot.Right, FChartRect.Bottom));
  if (draws(FTopAxis.get(), cpaTopAxis))
    FTopAxis->Draw(Canvas, TRectF(plot.Left, FChartRect.Top, plot.Right, plot.Bottom));
  if (draws(FLeftAxis.get(), cpaLeftAxis))
    FLeftAxis->Draw(Canvas, TRectF(FChartRect.Left, plot.Top, plot.Right, plot.Bottom));
  if (draws(FRightAxis.get(), cpaRightAxis))
    FRightAxis->Draw(Canvas, TRectF(plot.Left, plot.Top, FChartRect.Right, plot.Bottom));

  // From here on the plot rectangle is what series, zooming and the coordinate mapping use.
  FChartRect = plot;

  if (FDrawAreas.Contains(cpaCharts)) DrawCharts(Canvas, plot);
  if (FDrawAreas.Contains(cpaLegend) && FLegend->GetVisible() && FLegend->GetLines()->Count() > 0)
    FLegend->Draw(Canvas, legendArea);
  if (draws(FForeground.get(), cpaForeground)) FForeground->Draw(Canvas, outer);
}

void TQVCustomChartPanel::DrawCharts(TCanvas& Canvas, const TRectF& ARect) {
  bool doDraw = true;
  if (FOnDrawingCharts) FOnDrawingCharts(this, Canvas, ARect, doDraw);
  if (!doDraw) return;

  // The chart layout takes the plot rectangle, and with it every series hosted there (they fill it). A series
  // that is a child of the panel itself (in the form designer) is given the rectangle directly.
  FGUIChartLayout->SetBoundsRect(ARect);
  {
    TCanvasStateGuard guard(Canvas);
    Canvas.IntersectClipRect(ARect);
    for (int32_t i = 0; i < FCharts->Count(); ++i) {
      TQVCustomChart* chart = FCharts->GetItem(i);
      if (!chart->IsVisible()) continue;
      if (chart->GetParent() == this) chart->SetBoundsRect(ARect);
      // The series' local rectangle is mapped onto the plot rectangle of this canvas.
      chart->PaintTo(Canvas, ARect, this);
    }
  }
  if (FOnDrawCharts) FOnDrawCharts(this, Canvas, ARect);
}

void TQVCustomChartPanel::Paint() {
  TCanvas* canvas = Canvas();
  if (canvas == nullptr) return;
  if (!UsesLayerCache(*canvas)) {
    FLayerCache->Clear();
    FLayerChanged = false;
    PaintLayer(*canvas);
  } else if (FLayerChanged || !FLayerCache->Holds(*canvas, GetWidth(), GetHeight())) {
    // A frame after a change draws straight onto the screen, as without the cache; the cache is filled by the
    // first frame that can use it, so that frames of a zoom or a pan draw once.
    const bool changed = FLayerChanged;
    FLayerCache->Clear();
    FLayerChanged = false;
    if (changed) {
      PaintLayer(*canvas);
    } else {
      FLayerCache->Render(*canvas, GetWidth(), GetHeight(), [this](TCanvas& Layer) { PaintLayer(Layer); });
      FLayerCache->DrawTo(*canvas);
    }
  } else {
    FLayerCache->DrawTo(*canvas);
  }
  if (!IsPaintingToBitmap()) PaintOverlay(*canvas, LocalRect());
}

void TQVCustomChartPanel::PaintLayer(TCanvas& Canvas) {
  // Repaint requests made while the layer is drawn (the series are laid out) do not change what it shows.
  TFlagScope painting(FPaintingLayer);
  PaintPanel(Canvas);
  Draw(Canvas, LocalRect());
}

bool TQVCustomChartPanel::UsesLayerCache(const TCanvas& Canvas) const {
  return FLayerCaching && !IsPaintingToBitmap() && !FOnDrawing && !FOnDraw && !FOnDrawingCharts && !FOnDrawCharts &&
         PaintOpacity() == 1 && TQVPanelLayerCache::Serves(Canvas, GetWidth(), GetHeight());
}

void TQVCustomChartPanel::RepaintRequested(const TControl& Requester) {
  TPanel::RepaintRequested(Requester);
  if (FPaintingLayer || FOverlayRequest) return;
  for (const TControl* c = &Requester; c != nullptr && c != this; c = c->GetParent())
    if (c == FHintWindow || c == FGUISelectionRect || c == FGUIMouseHorizLine || c == FGUIMouseVertLine) return;
  FLayerChanged = true;
}

void TQVCustomChartPanel::SetLayerCaching(bool Value) {
  if (Value == FLayerCaching) return;
  FLayerCaching = Value;
  FLayerCache->Clear();
  FLayerChanged = true;
}

void TQVCustomChartPanel::InvalidateOverlay() {
  if (IsDestroying()) return;
  TFlagScope overlay(FOverlayRequest);
  Repaint();
}

void TQVCustomChartPanel::InvalidateLayer() noexcept { FLayerChanged = true; }

void TQVCustomChartPanel::PaintOverlay(TCanvas& Canvas, const TRectF& ARect) {
  if (FOnDrawOverlay) {
    TCanvasStateGuard guard(Canvas);
    FOnDrawOverlay(this, Canvas, ARect);
  }
}

void TQVCustomChartPanel::AfterPaint() {
  TPanel::AfterPaint();
  if (TCanvas* canvas = Canvas()) {
    canvas->Stroke()->SetDash(sdaSolid);
    canvas->Stroke()->SetThickness(1);
  }
}

}  // namespace qv
