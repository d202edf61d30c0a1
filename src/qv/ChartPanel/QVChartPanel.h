#pragma once
// TQVChartPanel: the chart panel as it is placed on forms, with its parts published.
//
// Published, besides the control's own (Align, Visible, Enabled, Opacity, HitTest, Cursor, ClipChildren,
// Locked, Position, Width and Height, Name, Tag): ChartColorScheme (csDefault); the contents of ChartShadow,
// Background, ChartBackground, Foreground, BottomAxis, TopAxis, LeftAxis, RightAxis, Gradient, Footer, Header
// and Legend; Margins (written only when not 3, 4, 3, 4); SelectionColor (always written); UserActions
// ({uaZoom, uaPan, uaTrack}), UserZoom ({ssLeft}), UserPan ({ssAlt, ssLeft}), UserProportional ({ssShift}) and
// UserSelect ({ssCtrl, ssLeft}). The base font and the listeners are public only.
//
// Each of the twelve parts has an OnDrawingX / OnDrawX pair here (OnDrawingHeader, OnDrawHeader, ...). The
// pairs have no storage of their own: they are the part's own OnDrawing and OnDraw, so a handler fires from
// inside that part's drawing, and an OnDrawingX handler that sets DoDraw to false skips the part.

#include "qv/ChartPanel/ChartPanelCore.h"

namespace qv {

class TPropertyList;

class TQVChartPanel : public TQVCustomChartPanel {
  QV_CLASS(TQVChartPanel)
 public:
  explicit TQVChartPanel(TComponent* AOwner) : TQVCustomChartPanel(AOwner) {}

  // ---- the twelve part event pairs
  const TQVChartDrawingEvent& GetOnDrawingChartShadow() const;
  void SetOnDrawingChartShadow(TQVChartDrawingEvent Value);
  const TQVChartDrawEvent& GetOnDrawChartShadow() const;
  void SetOnDrawChartShadow(TQVChartDrawEvent Value);
  const TQVChartDrawingEvent& GetOnDrawingBackground() const;
  void SetOnDrawingBackground(TQVChartDrawingEvent Value);
  const TQVChartDrawEvent& GetOnDrawBackground() const;
  void SetOnDrawBackground(TQVChartDrawEvent Value);
  const TQVChartDrawingEvent& GetOnDrawingChartBackground() const;
  void SetOnDrawingChartBackground(TQVChartDrawingEvent Value);
  const TQVChartDrawEvent& GetOnDrawChartBackground() const;
  void SetOnDrawChartBackground(TQVChartDrawEvent Value);
  const TQVChartDrawingEvent& GetOnDrawingForeground() const;
  void SetOnDrawingForeground(TQVChartDrawingEvent Value);
  const TQVChartDrawEvent& GetOnDrawForeground() const;
  void SetOnDrawForeground(TQVChartDrawEvent Value);
  const TQVChartDrawingEvent& GetOnDrawingBottomAxis() const;
  void SetOnDrawingBottomAxis(TQVChartDrawingEvent Value);
  const TQVChartDrawEvent& GetOnDrawBottomAxis() const;
  void SetOnDrawBottomAxis(TQVChartDrawEvent Value);
  const TQVChartDrawingEvent& GetOnDrawingTopAxis() const;
  void SetOnDrawingTopAxis(TQVChartDrawingEvent Value);
  const TQVChartDrawEvent& GetOnDrawTopAxis() const;
  void SetOnDrawTopAxis(TQVChartDrawEvent Value);
  const TQVChartDrawingEvent& GetOnDrawingLeftAxis() const;
  void SetOnDrawingLeftAxis(TQVChartDrawingEvent Value);
  const TQVChartDrawEvent& GetOnDrawLeftAxis() const;
  void SetOnDrawLeftAxis(TQVChartDrawEvent Value);
  const TQVChartDrawingEvent& GetOnDrawingRightAxis() const;
  void SetOnDrawingRightAxis(TQVChartDrawingEvent Value);
  const TQVChartDrawEvent& GetOnDrawRightAxis() const;
  void SetOnDrawRightAxis(TQVChartDrawEvent Value);
  const TQVChartDrawingEvent& GetOnDrawingGradient() const;
  void SetOnDrawingGradient(TQVChartDrawingEvent Value);
  const TQVChartDrawEvent& GetOnDrawGradient() const;
  void SetOnDrawGradient(TQVChartDrawEvent Value);
  const TQVChartDrawingEvent& GetOnDrawingFooter() const;
  void SetOnDrawingFooter(TQVChartDrawingEvent Value);
  const TQVChartDrawEvent& GetOnDrawFooter() const;
  void SetOnDrawFooter(TQVChartDrawEvent Value);
  const TQVChartDrawingEvent& GetOnDrawingHeader() const;
  void SetOnDrawingHeader(TQVChartDrawingEvent Value);
  const TQVChartDrawEvent& GetOnDrawHeader() const;
  void SetOnDrawHeader(TQVChartDrawEvent Value);
  const TQVChartDrawingEvent& GetOnDrawingLegend() const;
  void SetOnDrawingLegend(TQVChartDrawingEvent Value);
  const TQVChartDrawEvent& GetOnDrawLegend() const;
  void SetOnDrawLegend(TQVChartDrawEvent Value);

  static void Published(TPropertyList& List);
};

}  // namespace qv
