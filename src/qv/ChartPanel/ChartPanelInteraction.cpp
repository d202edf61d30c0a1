// The chart panel's mouse gestures, its zoom, pan and select operations and the axis/pixel mappings.

#include <cmath>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/HintWindow.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/ui/Platform.h"

namespace qv {

namespace {

// A press compares the held keys with the configured sets and starts a zoom, pan, select or no
// gesture; moves stretch FSelectionBox or shift the grabbed axes, and the release applies the
// result. FUserAction carries the gesture between these events and FSelectionBox holds its start
// and current corner, so both rely on the press having come first. With ciModern the three
// handlers note FPointer and pass the event to their Modern counterparts instead. The programmatic
// operations each address one horizontal and one vertical axis, and the release ends in them too.
constexpr TShiftState ModifierKeys{ssShift, ssAlt, ssCtrl};

TQVChartAxis* Horizontal(const TQVCustomChartPanel& Panel, bool UseBottomAxis) {
  return UseBottomAxis ? Panel.GetBottomAxis() : Panel.GetTopAxis();
}

TQVChartAxis* Vertical(const TQVCustomChartPanel& Panel, bool UseLeftAxis) {
  return UseLeftAxis ? Panel.GetLeftAxis() : Panel.GetRightAxis();
}

void SetPlatformCursor(TCursor ACursor) {
  if (ICursorService* service = CursorService()) service->SetCursor(ACursor);
}

}  // namespace

// ---- programmatic operations

void TQVCustomChartPanel::Zoom(TPointF Pt, float ZoomX, float ZoomY, bool UseBottomAxis, bool UseLeftAxis) {
  Horizontal(*this, UseBottomAxis)->Zoom(Pt.X, ZoomX);
  Vertical(*this, UseLeftAxis)->Zoom(Pt.Y, ZoomY);
}

void TQVCustomChartPanel::Zoom(const TRectF& ARect, bool UseBottomAxis, bool UseLeftAxis) {
  Horizontal(*this, UseBottomAxis)->Zoom(ARect);
  Vertical(*this, UseLeftAxis)->Zoom(ARect);
  // Raised after both axes have been set, so the handler sees the finished zoom and not one axis
  // of it.
  if (FOnZoom) FOnZoom(this);
}

void TQVCustomChartPanel::ZoomPixelArea(const TRectF& ARect, bool UseBottomAxis, bool UseLeftAxis) {
  Horizontal(*this, UseBottomAxis)->ZoomPixelArea(ARect);
  Vertical(*this, UseLeftAxis)->ZoomPixelArea(ARect);
  if (FOnZoom) FOnZoom(this);
}

void TQVCustomChartPanel::Unzoom(bool UseBottomAxis, bool UseLeftAxis) {
  Horizontal(*this, UseBottomAxis)->Unzoom();
  Vertical(*this, UseLeftAxis)->Unzoom();
  if (FOnUnzoom) FOnUnzoom(this);
}

void TQVCustomChartPanel::Pan(int32_t MoveX, int32_t MoveY, bool UseBottomAxis, bool UseLeftAxis) {
  Horizontal(*this, UseBottomAxis)->Pan(MoveX);
  Vertical(*this, UseLeftAxis)->Pan(MoveY);
  if (FOnPan) FOnPan(this);
}

// The argument type alone picks the overload here and on the axis: Pan(5, 5) and Pan(5.0, 5.0) are
// different calls.
void TQVCustomChartPanel::Pan(double MoveX, double MoveY, bool UseBottomAxis, bool UseLeftAxis) {
  Horizontal(*this, UseBottomAxis)->Pan(MoveX);
  Vertical(*this, UseLeftAxis)->Pan(MoveY);
  if (FOnPan) FOnPan(this);
}

void TQVCustomChartPanel::Select(const TRectF& SelectionRect, TQVChartSelectionAction Action) {
  // The bracket spans the whole loop and closes on every way out, including an exception thrown by
  // a series.
  TChartPanelListenersUpdate batch(*FListeners);
  // The count is read again each time: a selection handler may change the list.
  for (int32_t i = 0; i < FCharts->Count(); ++i) {
    TQVCustomChart* chart = FCharts->GetItem(i);
    if (chart->IsVisible()) chart->Select(SelectionRect, Action);
  }
}

void TQVCustomChartPanel::DrawSelectionBox(const TRectF& ARect) {
  if (FGUISelectionRect == nullptr) return;
  // A drag up or to the left arrives with Right below Left or Bottom below Top; with the corners
  // in order the width and height below do not go negative.
  const TRectF r = FixRect(ARect);
  FGUISelectionRect->SetVisible(true);
  FGUISelectionRect->BringToFront();
  FGUISelectionRect->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

void TQVCustomChartPanel::DrawMouseTracking(TPointF Pt) {
  if (FGUIMouseHorizLine == nullptr || FGUIMouseVertLine == nullptr) return;
  FGUIMouseHorizLine->SetVisible(true);
  FGUIMouseHorizLine->BringToFront();
  FGUIMouseVertLine->SetVisible(true);
  FGUIMouseVertLine->BringToFront();
  FGUIMouseHorizLine->SetBounds(FChartRect.Left, Pt.Y, QVRectWidth(FChartRect), 3);
  FGUIMouseVertLine->SetBounds(Pt.X, FChartRect.Top, 3, QVRectHeight(FChartRect));
}

TPointF TQVCustomChartPanel::ScreenToChart(TPointF Pt) const noexcept { return AbsoluteToLocal(Pt); }

// ---- mapping

TPointF TQVCustomChartPanel::AxesPointToPoint(TPointF Pt, const TQVChartAxis* XAxis, const TQVChartAxis* YAxis) {
  // A null axis means that the coordinate is a pixel already and passes through unchanged, so one
  // direction can be mapped alone.
  return CanvasPoint(XAxis != nullptr ? XAxis->AxisToPixel(Pt.X) : Pt.X,
                     YAxis != nullptr ? YAxis->AxisToPixel(Pt.Y) : Pt.Y);
}

TPointF TQVCustomChartPanel::PointToAxesPoint(TPointF Pt, const TQVChartAxis* XAxis, const TQVChartAxis* YAxis) {
  return QVPoint(XAxis != nullptr ? XAxis->PixelToAxis(Pt.X, false) : Pt.X,
                 YAxis != nullptr ? YAxis->PixelToAxis(Pt.Y, false) : Pt.Y);
}

TRectF TQVCustomChartPanel::AxesRectToRect(const TRectF& ARect, const TQVChartAxis* XAxis, const TQVChartAxis* YAxis) {
  // The corners are mapped one by one and not sorted: on an axis that runs against the pixels the
  // result can have Left above Right or Top above Bottom.
  const TPointF topLeft = AxesPointToPoint({ARect.Left, ARect.Top}, XAxis, YAxis);
  const TPointF bottomRight = AxesPointToPoint({ARect.Right, ARect.Bottom}, XAxis, YAxis);
  return TRectF(topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y);
}

TRectD TQVCustomChartPanel::RectToAxesRect(const TRectF& ARect, const TQVChartAxis* XAxis, const TQVChartAxis* YAxis) {
  // The qualifier is needed: the member hides the free function of the same name, and an
  // unqualified call would call itself for ever.
  return qv::RectToAxesRect(ARect, XAxis, YAxis);
}

// ---- the gesture state machine

TPointF TQVCustomChartPanel::DragPoint(TShiftState Shift, float X, float Y) const {
  // An empty key set must be ruled out first, because the subset test that follows would hold for
  // it and constrain every drag.
  if (FUserProportional.Empty() || (Shift * FUserProportional) != FUserProportional) return {X, Y};
  const double width = QVRectWidth(FChartRect);
  const double ratio = width != 0 ? std::fabs(QVRectHeight(FChartRect) / width) : 0;
  // Y is ignored and follows from X, so that the box keeps the shape of the chart area. With an
  // area of 400 x 200 the ratio is 0.5; a drag from (100, 50) to X 180 gives Y 50 + 0.5 * 80 = 90,
  // and one to X 60 gives 30. An area of no width gives a flat box.
  return {X, FSelectionBox.Top + CanvasRound(ratio * (double(X) - FSelectionBox.Left))};
}

void TQVCustomChartPanel::SetPanelCursor(TCursor ACursor) {
  SetCursor(ACursor);
  SetPlatformCursor(ACursor);
}

void TQVCustomChartPanel::CancelGesture() {
  if (FGUISelectionRect != nullptr) FGUISelectionRect->SetVisible(false);
  // FCursorBeforePan is filled by a pan press only, so the action is tested before it is cleared
  // in the next line.
  if (FUserAction == uaxPan) SetPanelCursor(FCursorBeforePan);
  FUserAction = uaxNone;
}

void TQVCustomChartPanel::HideMouseTracking() {
  FMouseTrackingOn = false;
  if (FGUIMouseHorizLine != nullptr) FGUIMouseHorizLine->SetVisible(false);
  if (FGUIMouseVertLine != nullptr) FGUIMouseVertLine->SetVisible(false);
}

void TQVCustomChartPanel::GrabForPan(TPointF P, const std::vector<TQVChartAxis*>& Axes) {
  // Grabs of an earlier drag have to go, or PanToGrabs would move those axes as well.
  FPanGrabs.clear();
  for (TQVChartAxis* axis : Axes) FPanGrabs.push_back({axis, axis->GestureValue(axis->IsVertical() ? P.Y : P.X)});
}

// Each move places the grabbed values under the mouse again, so that the data follows the mouse exactly on
// every kind of axis, however many moves the drag is cut into.
void TQVCustomChartPanel::PanToGrabs(double X, double Y) {
  for (const TPanGrab& grab : FPanGrabs)
    grab.Axis->Pan(grab.Axis->PanAmountFor(grab.Value, grab.Axis->IsVertical() ? Y : X));
  if (FOnPan) FOnPan(this);
}

void TQVCustomChartPanel::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
  TPanel::MouseDown(Button, Shift, X, Y);
  FPointer = TPointF(X, Y);
  if (FInteraction == ciModern) {
    ModernMouseDown(Button, Shift, X, Y);
    return;
  }
  // A second button during a drag ends the first gesture, so that its band does not stay behind.
  if (FUserAction != uaxNone) CancelGesture();
  // The second press of a double click is a press like the first.
  const TShiftState keys = Shift - FUserProportional - TShiftState{ssDouble};
  // The remaining keys must match exactly, so one key too many starts nothing. The order settles
  // equal key sets: zoom wins over pan and pan over select, but a pan with neither axis zoomed
  // falls through, so the same keys can then select.
  if (keys == FUserZoom && FUserActions.Contains(uaZoom)) {
    FUserAction = uaxZoom;
  } else if (keys == FUserPan && FUserActions.Contains(uaPan) &&
             (GetBottomAxis()->GetZooming() || GetLeftAxis()->GetZooming())) {
    // Saved before the hand replaces it; the other way round the hand would be restored at the end
    // of the drag.
    FCursorBeforePan = GetCursor();
    SetPanelCursor(crHandPoint);
    // An axis that is not zoomed is not grabbed and stays where it is during the drag.
    std::vector<TQVChartAxis*> zoomed;
    for (TQVChartAxis* axis : {GetBottomAxis(), GetLeftAxis()})
      if (axis->GetZooming()) zoomed.push_back(axis);
    GrabForPan(TPointF(X, Y), zoomed);
    FUserAction = uaxPan;
  } else if (keys == FUserSelect && FUserActions.Contains(uaSelect)) {
    FUserAction = uaxSelect;
  } else {
    FUserAction = uaxNone;
  }
  // Left and Top are the anchor of the gesture; the moves of a zoom or selection change Right and
  // Bottom only.
  FSelectionBox = TRectF(X, Y, X, Y);
  if (FUserAction == uaxZoom || FUserAction == uaxSelect) DrawSelectionBox(FSelectionBox);
}

void TQVCustomChartPanel::MouseMove(TShiftState Shift, float X, float Y) {
  TPanel::MouseMove(Shift, X, Y);
  FPointer = TPointF(X, Y);
  if (FInteraction == ciModern) {
    ModernMouseMove(Shift, X, Y);
    return;
  }
  switch (FUserAction) {
    case uaxZoom:
    case uaxSelect: {
      const TPointF p = DragPoint(Shift, X, Y);
      FSelectionBox.Right = p.X;
      FSelectionBox.Bottom = p.Y;
      // The field itself stays unsorted during the drag, because the release reads Left above
      // Right as a request to unzoom.
      DrawSelectionBox(FUserAction == uaxSelect ? FixRect(FSelectionBox) : FSelectionBox);
      break;
    }
    case uaxPan: {
      FSelectionBox.Right = X;
      FSelectionBox.Bottom = Y;
      // The zoomed bottom and left axes (inverted ones too) move so that the data follows the mouse.
      PanToGrabs(X, Y);
      // The start moves along with the mouse, so the box spans no more than the latest step of the
      // pan.
      FSelectionBox.Left = X;
      FSelectionBox.Top = Y;
      break;
    }
    case uaxNone:
      HoverSeries(Shift, X, Y);
      break;
  }
  TrackMouse(TPointF(X, Y));
}

void TQVCustomChartPanel::HoverSeries(TShiftState Shift, float X, float Y) {
  // The panel's own cursor (the default one unless the application set another); a series under the mouse
  // may replace it below.
  SetPlatformCursor(EffectiveCursor());
  const TRectF point(X, Y, X, Y);
  // Both sides are cut down to the modifier keys because no button is held while hovering: with
  // FUserSelect {ssShift, ssLeft} a plain Shift is enough for the hover.
  if (!FUserActions.Contains(uaSelect) || (Shift * ModifierKeys) != (FUserSelect * ModifierKeys) ||
      !QVIntersectRect(point, FChartRect))
    return;
  // Searched from the end, so that of two overlapping series the later one in the list gets the
  // hover, and only that one.
  for (int32_t i = FCharts->Count() - 1; i >= 0; --i) {
    TQVCustomChart* chart = FCharts->GetItem(i);
    if (chart->IsVisible() && chart->IsSelectable(point)) {
      chart->MouseHover(point);
      return;
    }
  }
}

void TQVCustomChartPanel::TrackMouse(TPointF P) {
  if (!FUserActions.Contains(uaTrack)) return;
  if (FMouseTrackingOn) DrawMouseTracking(FMouseTrackingPoint);
  FMouseTrackingPoint = P;
  FMouseTrackingOn = PtInQVRect(FMouseTrackingPoint, FChartRect);
  if (FMouseTrackingOn) {
    DrawMouseTracking(FMouseTrackingPoint);
    if (FHintWindow == nullptr) return;
    if (FInteraction == ciModern)
      FHintWindow->ActivateHint(P, DataHintText(P));
    else
      FHintWindow->ActivateHint(P, GetBottomAxis()->FormatValue(GetBottomAxis()->PixelToAxis(P.X)) + ", " +
                                       GetLeftAxis()->FormatValue(GetLeftAxis()->PixelToAxis(P.Y)));
  } else {
    HideMouseTracking();
    if (FHintWindow != nullptr) FHintWindow->HideHint();
  }
}

bool TQVCustomChartPanel::SelectKeysHeld(TShiftState Shift) const {
  const TShiftState UserSelect = FUserSelect, UserProportional = FUserProportional;
  // The proportional keys are taken out of both sides, so holding them or not makes no difference,
  // and the mask drops the buttons. With FUserSelect {ssCtrl, ssLeft} and FUserProportional
  // {ssShift}, a release with Ctrl and Shift held compares {ssCtrl} with {ssCtrl} and passes.
  return ((Shift - UserProportional) * ModifierKeys) == ((UserSelect - UserProportional) * ModifierKeys);
}

void TQVCustomChartPanel::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) {
  TPanel::MouseUp(Button, Shift, X, Y);
  FPointer = TPointF(X, Y);
  if (FInteraction == ciModern) {
    ModernMouseUp(Button, Shift, X, Y);
    return;
  }
  const TChartUserActionExt action = FUserAction;
  // Cleared before the result is applied, so that event handlers find no gesture running and an
  // exception from one leaves none behind.
  FUserAction = uaxNone;
  if (action == uaxZoom || action == uaxSelect) {
    if (FGUISelectionRect != nullptr) FGUISelectionRect->SetVisible(false);
    const TPointF p = DragPoint(Shift, X, Y);
    FSelectionBox.Right = p.X;
    FSelectionBox.Bottom = p.Y;
    if (action == uaxZoom) {
      // A drag from right to left, such as from X 300 to 120, unzooms whatever its height. A drag
      // to the right must span at least one pixel both ways, so a mere click does not zoom.
      if (FSelectionBox.Left > FSelectionBox.Right)
        Unzoom(true, true);
      else if (std::fabs(FSelectionBox.Right - FSelectionBox.Left) >= 1 &&
               std::fabs(FSelectionBox.Bottom - FSelectionBox.Top) >= 1)
        ZoomPixelArea(FSelectionBox, true, true);
    } else if (FUserActions.Contains(uaSelect) && SelectKeysHeld(Shift)) {
      // The keys are tested again here: letting go of the modifier before the button drops the
      // selection. A click without a drag still selects, with a rectangle of no size.
      Select(FixRect(FSelectionBox), csaToggle);
    }
  } else if (action == uaxPan) {
    SetPanelCursor(FCursorBeforePan);
  }
}

void TQVCustomChartPanel::DoMouseLeave() {
  TPanel::DoMouseLeave();
  // Only the tracking lines and the hint go; FUserAction is kept, so a drag that leaves the panel
  // can go on.
  HideMouseTracking();
  if (FUserActions.Contains(uaTrack) && FHintWindow != nullptr) FHintWindow->HideHint();
}

}  // namespace qv
