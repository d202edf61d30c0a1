/*
 * Puts a form's parentless controls under one temporary parent so that they are drawn together,
 * with one of them, the stretch control, taking up changes of size. ViewForm must note the bounds
 * before FindPanel moves the panel; the constructor then adopts and places the controls, and each
 * Resize places them again. The destructor only detaches them, so the form has to outlive the
 * view.
 */
#include "FormView.h"

#include <algorithm>

#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/Graphics.h"

namespace qvchart {

std::vector<qv::TControl*> TopLevelControls(const qv::TForm& Form) {
  std::vector<qv::TControl*> out;
  for (int32_t i = 0; i < Form.ComponentCount(); ++i) {
    qv::TComponent* c = Form.GetComponent(i);
    if (c->Is<qv::TControl>() && static_cast<qv::TControl*>(c)->GetParent() == nullptr)
      out.push_back(static_cast<qv::TControl*>(c));
  }
  return out;
}

TFormView::TFormView(const std::vector<qv::TControl*>& Controls, const std::vector<qv::TRectF>& Bounds,
                     qv::TControl* Stretch)
    : qv::TControl(nullptr), FStretch(Stretch) {
  qv::TSizeF grown;
  for (size_t i = 0; i < Controls.size() && i < Bounds.size(); ++i) {
    qv::TControl* control = Controls[i];
    const qv::TRectF& r = Bounds[i];
    FPlaced.push_back({control, r});
    FSize.Width = std::max(FSize.Width, r.Right);
    FSize.Height = std::max(FSize.Height, r.Bottom);
    if (control == Stretch) {
      FStretchBounds = r;
      // FindPanel may already have resized the panel: 400 wide in the form and 500 by --width
      // gives 100, which widens the whole view.
      grown = {control->GetWidth() - r.Width(), control->GetHeight() - r.Height()};
    }
  }
  for (const TPlaced& p : FPlaced) p.Control->SetParent(this);
  SetBounds(0, 0, std::max(1.0f, FSize.Width + grown.Width), std::max(1.0f, FSize.Height + grown.Height));
  Layout();
}

TFormView::~TFormView() {
  for (const TPlaced& p : FPlaced)
    if (p.Control->GetParent() == this) p.Control->SetParent(nullptr);
}

void TFormView::Layout() {
  const float dx = GetWidth() - FSize.Width, dy = GetHeight() - FSize.Height;
  const qv::TRectF& s = FStretchBounds;
  for (const TPlaced& p : FPlaced) {
    // Starts from the recorded bounds, so repeated resizes do not add up. With a panel from 0 to
    // 400 and a legend from 410 to 500, dx = 100 puts the legend at 510 to 600.
    qv::TRectF r = p.Bounds;
    if (p.Control == FStretch) {
      r.Right += dx;
      r.Bottom += dy;
    } else {
      const bool beside = r.Left >= s.Right || r.Right <= s.Left;
      const bool besideVertically = r.Top >= s.Bottom || r.Bottom <= s.Top;
      if (r.Left >= s.Right) r.Offset(dx, 0);
      if (r.Top >= s.Bottom) r.Offset(0, dy);
      // A neighbour whose bottom edge lined up with the panel's in the form grows to stay aligned.
      if (beside && p.Bounds.Bottom == s.Bottom) r.Bottom += dy;
      if (besideVertically && p.Bounds.Right == s.Right) r.Right += dx;
    }
    p.Control->SetBounds(r.Left, r.Top, std::max(1.0f, r.Width()), std::max(1.0f, r.Height()));
  }
}

void TFormView::Resize() {
  qv::TControl::Resize();
  Layout();
}

void TFormView::Paint() {
  qv::TCanvas& c = *Canvas();
  c.Fill()->SetKind(qv::bkSolid);
  c.Fill()->SetColor(qv::TAlphaColors::White);
  c.FillRect(LocalRect(), PaintOpacity());
}

std::unique_ptr<TFormView> ViewForm(qv::TForm& Form, const Options& O, qv::TQVCustomChartPanel*& Panel) {
  const std::vector<qv::TControl*> controls = TopLevelControls(Form);
  std::vector<qv::TRectF> bounds;
  for (const qv::TControl* control : controls) bounds.push_back(control->GetBoundsRect());
  Panel = FindPanel(Form, O);
  return std::make_unique<TFormView>(controls, bounds, Panel);
}

}  // namespace qvchart
