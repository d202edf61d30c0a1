// The chart panel's modern gesture set (ciModern): drags that start past the drag threshold, zoom and pan
// of single axes over their bands, the wheel, pinches and keys, zoom steps to go back to, and a hint that
// follows every paint. The panel's own set is in ChartPanelInteraction.cpp; both share the pan that keeps the
// grabbed values under the mouse and the zoom and pan arithmetic of the axes.

#include <algorithm>
#include <cmath>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/HintWindow.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/ui/Platform.h"

namespace qv {

namespace {

// Taken off the held keys before a middle-button press is tested, so Ctrl plus the middle button
// still pans.
constexpr TShiftState ModifierKeys{ssShift, ssAlt, ssCtrl};
// The zoom of one wheel notch, one +/- key and the pan of one arrow key (share of the plot's length).
constexpr double WheelZoomFactor = 1.25;
// The sideways wheel uses this share too: on a plot 400 pixels wide, one notch or arrow key moves
// the view 40 pixels.
constexpr double KeyPanShare = 0.1;
// The zoom steps Backspace can go back through.
constexpr size_t MaxZoomSteps = 100;

bool PlotHasArea(const TRectF& R) noexcept { return QVRectWidth(R) > 0 && QVRectHeight(R) > 0; }

float Middle(float A, float B) noexcept { return A + (B - A) / 2; }

}  // namespace

// A gesture in progress is cancelled while the set it started under is still active, and the zoom
// steps are dropped with the switch.
void TQVCustomChartPanel::SetInteraction(TQVChartInteraction Value) {
  if (Value == FInteraction) return;
  if (FUserAction != uaxNone) CancelGesture();
  FInteraction = Value;
  FZoomSteps.clear();
}

// The left or bottom axis is in the result even without series; the opposite one joins only when
// series are attached to it, so an unused right axis keeps its window during a vertical zoom.
std::vector<TQVChartAxis*> TQVCustomChartPanel::GestureAxes(bool Vertical) const {
  TQVChartAxis* first = Vertical ? GetLeftAxis() : GetBottomAxis();
  TQVChartAxis* second = Vertical ? GetRightAxis() : GetTopAxis();
  std::vector<TQVChartAxis*> axes{first};
  if (second->GetCharts()->Count() > 0) axes.push_back(second);
  return axes;
}

// Relies on FChartRect being the plot rectangle left by the last draw. A band has no outer limit,
// but the corners belong to no axis: with a plot from (50, 20) to (450, 280), the point (30, 100)
// hits the left axis and (30, 290) gives null, as does a hidden axis.
TQVChartAxis* TQVCustomChartPanel::AxisBandAt(TPointF P) const {
  const TRectF& r = FChartRect;
  if (!PlotHasArea(r) || !P.IsFinite()) return nullptr;
  const bool alongX = P.X >= r.Left && P.X <= r.Right;
  const bool alongY = P.Y >= r.Top && P.Y <= r.Bottom;
  TQVChartAxis* axis = nullptr;
  if (alongY && P.X < r.Left)
    axis = GetLeftAxis();
  else if (alongY && P.X > r.Right)
    axis = GetRightAxis();
  else if (alongX && P.Y > r.Bottom)
    axis = GetBottomAxis();
  else if (alongX && P.Y < r.Top)
    axis = GetTopAxis();
  return axis != nullptr && axis->GetVisible() ? axis : nullptr;
}

// ---- operations

void TQVCustomChartPanel::PushZoomStep() {
  // Must run before the axes change. All four windows are stored even if only one axis is about to
  // zoom, so that ZoomBack can restore the view as a whole.
  std::vector<TAxisWindow> step;
  for (TQVChartAxis* axis : {GetBottomAxis(), GetTopAxis(), GetLeftAxis(), GetRightAxis()})
    step.push_back({axis, axis->GetZoomMinimum(), axis->GetZoomMaximum()});
  // A zoom that moved nothing would otherwise leave two equal steps, and one Backspace would seem
  // to do nothing. The comparison by position works because each step lists the axes in the same
  // order.
  if (!FZoomSteps.empty()) {
    const std::vector<TAxisWindow>& last = FZoomSteps.back();
    if (std::equal(last.begin(), last.end(), step.begin(), [](const TAxisWindow& A, const TAxisWindow& B) {
          return A.Minimum == B.Minimum && A.Maximum == B.Maximum;
        }))
      return;
  }
  // The oldest step makes room for the new one, so the list stays at 100 entries or fewer.
  if (FZoomSteps.size() >= MaxZoomSteps) FZoomSteps.erase(FZoomSteps.begin());
  FZoomSteps.push_back(std::move(step));
}

void TQVCustomChartPanel::ZoomAbout(TPointF P, double Factor, bool Horizontal, bool Vertical, TQVChartAxis* Axis) {
  // Written as !(Factor > 0) so that NaN is rejected along with zero and negative factors.
  if (!PlotHasArea(FChartRect) || !P.IsFinite() || !(Factor > 0) || !std::isfinite(Factor)) return;
  PushZoomStep();
  std::vector<TQVChartAxis*> axes;
  // A given axis overrides Horizontal and Vertical: over an axis band only that axis zooms, even
  // though MouseScroll passes true for both.
  if (Axis != nullptr) {
    axes.push_back(Axis);
  } else {
    if (Horizontal) axes = GestureAxes(false);
    if (Vertical)
      for (TQVChartAxis* a : GestureAxes(true)) axes.push_back(a);
  }
  for (TQVChartAxis* a : axes) a->ZoomAboutPixel(a->IsVertical() ? P.Y : P.X, Factor);
  if (FOnZoom) FOnZoom(this);
}

// Positive DX moves the view right and positive DY moves it up. Pixel Y grows downwards, hence the
// opposite signs below: DX = 40 takes the middle value 40 pixels left, DY = 40 takes it 40 pixels
// down. No zoom step is pushed for a pan.
void TQVCustomChartPanel::PanView(double DX, double DY, TQVChartAxis* Axis) {
  if (!PlotHasArea(FChartRect) || !std::isfinite(DX) || !std::isfinite(DY)) return;
  // The value at the middle of the plot moves by the distance the other way.
  const TPointF centre(Middle(FChartRect.Left, FChartRect.Right), Middle(FChartRect.Top, FChartRect.Bottom));
  std::vector<TQVChartAxis*> axes;
  if (Axis != nullptr) {
    axes.push_back(Axis);
  } else {
    if (DX != 0) axes = GestureAxes(false);
    if (DY != 0)
      for (TQVChartAxis* a : GestureAxes(true)) axes.push_back(a);
  }
  // A pan drag in progress keeps its own grabs.
  std::vector<TPanGrab> dragGrabs;
  // The swap also leaves FPanGrabs empty, so the temporary grabs at the centre do not mix with
  // those of the drag.
  dragGrabs.swap(FPanGrabs);
  GrabForPan(centre, axes);
  PanToGrabs(centre.X - DX, centre.Y + DY);
  FPanGrabs.swap(dragGrabs);
}

// Clearing the steps makes this final: Backspace cannot return to a zoom from before it.
void TQVCustomChartPanel::UnzoomAll() {
  for (TQVChartAxis* axis : {GetBottomAxis(), GetTopAxis(), GetLeftAxis(), GetRightAxis()}) axis->Unzoom();
  FZoomSteps.clear();
  if (FOnUnzoom) FOnUnzoom(this);
}

bool TQVCustomChartPanel::ZoomBack() {
  if (FZoomSteps.empty()) return false;
  const std::vector<TAxisWindow> step = std::move(FZoomSteps.back());
  FZoomSteps.pop_back();
  for (const TAxisWindow& w : step) {
    // Ends set in the order that keeps the window valid against the current one.
    if (w.Minimum > w.Axis->GetZoomMaximum()) {
      // With a current window of 0 to 10 and a step of 20 to 30, setting the minimum first would
      // give 20 to 10. For a step of -30 to -20 the other branch is the right one, as the minimum
      // then moves out of the way first.
      w.Axis->SetZoomMaximum(w.Maximum);
      w.Axis->SetZoomMinimum(w.Minimum);
    } else {
      w.Axis->SetZoomMinimum(w.Minimum);
      w.Axis->SetZoomMaximum(w.Maximum);
    }
    w.Axis->Changed();
  }
  if (FOnZoom) FOnZoom(this);
  return true;
}

// ---- mouse

TRectF TQVCustomChartPanel::ModernBand() const {
  // The tests here must agree with those in ModernBandAxes, or the band on screen would differ
  // from the axes that zoom. With a threshold of 5, a drag of 100 by 3 pixels takes the full plot
  // height and zooms the horizontal axes only.
  const TRectF& r = FChartRect;
  TRectF band = FSelectionBox;
  const float threshold = DragThreshold();
  if (FGestureAxis != nullptr) {
    // Across the plot at the axis' side: the band runs along the axis only.
    if (FGestureAxis->IsVertical()) {
      band.Left = r.Left;
      band.Right = r.Right;
    } else {
      band.Top = r.Top;
      band.Bottom = r.Bottom;
    }
  } else if (std::fabs(band.Right - band.Left) <= threshold) {
    band.Left = r.Left;
    band.Right = r.Right;
  } else if (std::fabs(band.Bottom - band.Top) <= threshold) {
    band.Top = r.Top;
    band.Bottom = r.Bottom;
  }
  return band;
}

std::vector<TQVChartAxis*> TQVCustomChartPanel::ModernBandAxes() const {
  if (FGestureAxis != nullptr) return {FGestureAxis};
  const float threshold = DragThreshold();
  const bool narrowX = std::fabs(FSelectionBox.Right - FSelectionBox.Left) <= threshold;
  const bool narrowY = std::fabs(FSelectionBox.Bottom - FSelectionBox.Top) <= threshold;
  std::vector<TQVChartAxis*> axes;
  if (!narrowX) axes = GestureAxes(false);
  // A box narrow both ways counts as a vertical drag, just as ModernBand tests the width first;
  // the list is therefore not empty.
  if (!narrowY || narrowX)
    for (TQVChartAxis* a : GestureAxes(true)) axes.push_back(a);
  return axes;
}

void TQVCustomChartPanel::ModernMouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
  // Pressing a second button during a gesture ends the first one before a new one can start.
  if (FUserAction != uaxNone) CancelGesture();
  FDragging = false;
  FGestureAxis = nullptr;
  const TPointF p(X, Y);
  // Before the first paint there is no plot to map the mouse through.
  if (!PlotHasArea(FChartRect)) return;
  TQVChartAxis* band = AxisBandAt(p);
  if (band == nullptr && !PtInQVRect(p, FChartRect)) return;
  // The proportional key and the double-click flag may accompany a gesture without changing which
  // one is chosen. The button flags stay in, so the configured sets have to match button and
  // modifiers exactly.
  const TShiftState keys = Shift - FUserProportional - TShiftState{ssDouble};
  if (Shift.Contains(ssDouble) && Button == mbLeft && keys == FUserZoom && FUserActions.Contains(uaZoom)) {
    UnzoomAll();
    return;
  }
  const bool middlePan = Button == mbMiddle && (keys - ModifierKeys) == TShiftState{ssMiddle};
  // Left and Top keep the press point for the whole gesture while Right and Bottom follow the
  // mouse, so the box can be inverted; ModernMouseUp reads the drag direction from that.
  FSelectionBox = TRectF(X, Y, X, Y);
  // Pan is tested before zoom, so it wins if both are configured with the same keys.
  if (FUserActions.Contains(uaPan) && (middlePan || keys == FUserPan)) {
    FCursorBeforePan = GetCursor();
    SetPanelCursor(crHandPoint);
    FGestureAxis = band;
    std::vector<TQVChartAxis*> axes;
    if (band != nullptr) {
      axes.push_back(band);
    } else {
      axes = GestureAxes(false);
      for (TQVChartAxis* a : GestureAxes(true)) axes.push_back(a);
    }
    GrabForPan(p, axes);
    FUserAction = uaxPan;
  } else if (keys == FUserZoom && FUserActions.Contains(uaZoom)) {
    FGestureAxis = band;
    FUserAction = uaxZoom;
  } else if (band == nullptr && keys == FUserSelect && FUserActions.Contains(uaSelect)) {
    FUserAction = uaxSelect;
  }
}

void TQVCustomChartPanel::ModernMouseMove(TShiftState Shift, float X, float Y) {
  switch (FUserAction) {
    case uaxZoom:
    case uaxSelect: {
      // Once set, FDragging stays set until the next press, so a drag that returns to its start is
      // still a drag and not a click. The raw mouse position is measured, before DragPoint adjusts
      // it.
      if (!FDragging) {
        const float threshold = DragThreshold();
        FDragging = std::fabs(X - FSelectionBox.Left) > threshold || std::fabs(Y - FSelectionBox.Top) > threshold;
      }
      if (!FDragging) break;
      const TPointF p = DragPoint(Shift, X, Y);
      FSelectionBox.Right = p.X;
      FSelectionBox.Bottom = p.Y;
      DrawSelectionBox(FUserAction == uaxSelect ? FixRect(FSelectionBox) : ModernBand());
      break;
    }
    case uaxPan:
      PanToGrabs(X, Y);
      break;
    case uaxNone:
      HoverSeries(Shift, X, Y);
      break;
  }
  TrackMouse(TPointF(X, Y));
}

void TQVCustomChartPanel::ModernMouseUp(TMouseButton, TShiftState Shift, float X, float Y) {
  const TChartUserActionExt action = FUserAction;
  // Reset before the zoom events fire, so a handler or a repaint sees no gesture in progress.
  FUserAction = uaxNone;
  if (action == uaxPan) {
    SetPanelCursor(FCursorBeforePan);
    FPanGrabs.clear();
    return;
  }
  if (action != uaxZoom && action != uaxSelect) return;
  if (FGUISelectionRect != nullptr) FGUISelectionRect->SetVisible(false);
  if (!FDragging) return;  // a click
  const TPointF p = DragPoint(Shift, X, Y);
  FSelectionBox.Right = p.X;
  FSelectionBox.Bottom = p.Y;
  if (action == uaxSelect) {
    // The selection keys are checked again with the state at release; letting go of them early
    // drops the selection.
    if (FUserActions.Contains(uaSelect) && SelectKeysHeld(Shift)) Select(FixRect(FSelectionBox), csaToggle);
    return;
  }
  const float threshold = DragThreshold();
  const bool vertical = FGestureAxis != nullptr ? FGestureAxis->IsVertical()
                                                : std::fabs(FSelectionBox.Right - FSelectionBox.Left) <= threshold;
  // Up or left means unzoom. With a threshold of 5, a horizontal drag from 200 to 150 qualifies
  // since 150 < 195, while one ending at 197 does not.
  const bool backwards = vertical ? FSelectionBox.Bottom < FSelectionBox.Top - threshold
                                  : FSelectionBox.Right < FSelectionBox.Left - threshold;
  const std::vector<TQVChartAxis*> axes = ModernBandAxes();
  if (backwards) {
    // Only the axes of this drag are reset, and unlike UnzoomAll the zoom steps remain available
    // to Backspace.
    for (TQVChartAxis* axis : axes) axis->Unzoom();
    if (FOnUnzoom) FOnUnzoom(this);
    return;
  }
  PushZoomStep();
  // Only one direction decides about unzooming, so a drag to the right and upwards arrives here
  // with Bottom above Top and needs its corners put in order.
  const TRectF band = FixRect(ModernBand());
  for (TQVChartAxis* axis : axes) axis->ZoomPixelArea(band);
  if (FOnZoom) FOnZoom(this);
}

void TQVCustomChartPanel::MouseScroll(const TMouseScroll& Scroll, bool& Handled) {
  if (FInteraction != ciModern) {
    TPanel::MouseScroll(Scroll, Handled);
    return;
  }
  const TPointF p(Scroll.X, Scroll.Y);
  FPointer = p;
  TQVChartAxis* band = AxisBandAt(p);
  if (!PlotHasArea(FChartRect) || (band == nullptr && !PtInQVRect(p, FChartRect))) {
    TPanel::MouseScroll(Scroll, Handled);
    return;
  }
  // Set before the permitted actions are looked at: over the plot or a band the wheel is consumed
  // even if zooming and panning are disabled.
  Handled = true;
  if (Scroll.Pinch != 1) {
    if (FUserActions.Contains(uaZoom)) ZoomAbout(p, Scroll.Pinch, true, true, band);
  } else if (Scroll.DeltaX != 0 || Scroll.Shift.Contains(ssShift)) {
    // Sideways: the view moves a tenth of the plot per notch; Shift turns the wheel sideways.
    const double notches = (Scroll.DeltaX != 0 ? Scroll.DeltaX : -Scroll.DeltaY) / 120.0;
    // Shift with DeltaY = 120 gives -1 notch: the view moves left by a tenth of the width, or up
    // by a tenth of the height over a vertical axis band.
    if (FUserActions.Contains(uaPan)) {
      if (band != nullptr && band->IsVertical())
        PanView(0, -notches * KeyPanShare * QVRectHeight(FChartRect), band);
      else
        PanView(notches * KeyPanShare * QVRectWidth(FChartRect), 0, band);
    }
  } else if (Scroll.DeltaY != 0 && FUserActions.Contains(uaZoom)) {
    // The power makes partial notches add up and opposite ones cancel: 120 gives 1.25, -120 gives
    // 0.8, and two steps of 60 equal one of 120.
    ZoomAbout(p, std::pow(WheelZoomFactor, Scroll.DeltaY / 120.0), true, true, band);
  }
  TrackMouse(p);
}

void TQVCustomChartPanel::KeyDown(TKeyCode& Key, char32_t& KeyChar, TShiftState Shift) {
  TPanel::KeyDown(Key, KeyChar, Shift);
  // A key that the base class has consumed arrives here as zero and is left alone.
  if (FInteraction != ciModern || (Key == 0 && KeyChar == 0)) return;
  const auto handled = [&] {
    Key = 0;
    KeyChar = 0;
  };
  const double width = QVRectWidth(FChartRect), height = QVRectHeight(FChartRect);
  const TPointF centre(Middle(FChartRect.Left, FChartRect.Right), Middle(FChartRect.Top, FChartRect.Bottom));
  const bool zoom = FUserActions.Contains(uaZoom), pan = FUserActions.Contains(uaPan);
  switch (Key) {
    case vkEscape:
      // Escape during a drag only cancels it; a second press is needed to unzoom.
      if (FUserAction != uaxNone)
        CancelGesture();
      else if (zoom)
        UnzoomAll();
      return handled();
    case vkBack:
      if (zoom) ZoomBack();
      return handled();
    case vkLeft:
    case vkRight:
    case vkUp:
    case vkDown:
      if (pan) {
        const double dx = Key == vkLeft ? -width : Key == vkRight ? width : 0;
        const double dy = Key == vkDown ? -height : Key == vkUp ? height : 0;
        PanView(dx * KeyPanShare, dy * KeyPanShare);
      }
      return handled();
    default:
      break;
  }
  if (KeyChar == U'+' || KeyChar == U'=' || KeyChar == U'-') {
    if (zoom) ZoomAbout(centre, KeyChar == U'-' ? 1 / WheelZoomFactor : WheelZoomFactor);
    handled();
  }
}

// ---- data hint

std::string TQVCustomChartPanel::DataHintText(TPointF P) const {
  if (!PtInQVRect(P, FChartRect)) return {};
  const TQVCustomChart* nearest = nullptr;
  int32_t index = -1;
  double distance = 0;
  // The top-most series wins a tie.
  for (int32_t i = FCharts->Count() - 1; i >= 0; --i) {
    const TQVCustomChart* chart = FCharts->GetItem(i);
    if (!chart->IsVisible()) continue;
    double d = 0;
    const int32_t found = chart->NearestValue(P, HintDistance, d);
    // Series are drawn in index order, so the loop meets the top-most first, and the strict
    // comparison keeps it when a lower one is equally near.
    if (found >= 0 && (nearest == nullptr || d < distance)) {
      nearest = chart;
      index = found;
      distance = d;
    }
  }
  if (nearest != nullptr) return nearest->GetHintText(index);
  const TQVChartAxis* bottom = GetBottomAxis();
  const TQVChartAxis* left = GetLeftAxis();
  return PointerValueText(bottom, P.X) + ", " + PointerValueText(left, P.Y);
}

// The value of an axis under a pixel as the hint writes it. On a date-time axis it is rounded to what one
// pixel can point at (a day where a pixel spans an hour or more, else a minute or a second), so that a daily
// chart shows no time of day under the mouse.
std::string TQVCustomChartPanel::PointerValueText(const TQVChartAxis* Axis, double Pixel) {
  double value = Axis->GestureValue(Pixel);
  if (Axis->IsDateTime() && Axis->GetDateTimeFormat().empty() && std::isfinite(value)) {
    const double perPixel = std::fabs(Axis->GestureValue(Pixel + 1) - value);
    // Units are fractions of a day. Across 500 pixels, 30 days give 0.06 per pixel and round to
    // days, 2 days give 0.004 and round to minutes, and 4 hours give about 0.00033 and round to
    // seconds.
    const double unit = perPixel >= 1.0 / 24 ? 1 : perPixel >= 1.0 / 1440 ? 1.0 / 1440 : 1.0 / 86400;
    if (std::isfinite(perPixel)) value = std::round(value / unit) * unit;
  }
  return TQVCustomChart::HintValueText(Axis, value);
}

// Draw calls this after InternalDraw has switched tracking off, so the cross-hair and hint return
// at the last pointer position without a mouse move. A zoom or selection drag is left out; a pan
// is not.
void TQVCustomChartPanel::RefreshTracking() {
  if (FInteraction != ciModern || !IsMouseOver() || FUserAction == uaxZoom || FUserAction == uaxSelect) return;
  TrackMouse(FPointer);
}

}  // namespace qv
