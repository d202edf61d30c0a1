#pragma once
// A whole form on one root: the programs show or render a form's top-level controls (the controls the form
// owns that have no parent: its panels, legend boxes and list boxes) side by side, as the form places them.

#include <memory>
#include <vector>

#include "Commands.h"
#include "qv/ui/Controls.h"

namespace qvchart {

// The form's controls without a parent, in form order.
std::vector<qv::TControl*> TopLevelControls(const qv::TForm& Form);

// A white root that holds Controls at their bounds (as given in Bounds, one rectangle per control), sized to
// hold them all. Stretch (one of them, normally the chart panel) may already have another size than its
// bounds say: the root grows by the difference. Whenever the root is resized, Stretch takes up the change;
// controls to the right of it or below it move with its right or bottom edge, and those beside it whose far
// edge lines up with its edge grow with it. Destroying the root gives the controls back without a parent.
class TFormView : public qv::TControl {
 public:
  TFormView(const std::vector<qv::TControl*>& Controls, const std::vector<qv::TRectF>& Bounds, qv::TControl* Stretch);
  ~TFormView() override;

 protected:
  void Paint() override;
  void Resize() override;

 private:
  struct TPlaced {
    qv::TControl* Control;
    qv::TRectF Bounds;
  };
  void Layout();

  std::vector<TPlaced> FPlaced;
  qv::TControl* FStretch;
  qv::TRectF FStretchBounds;
  qv::TSizeF FSize;  // the size that holds every control at its bounds
};

// The form's top-level controls on one TFormView: the panel FindPanel chooses (and sizes by --width and
// --height) stretches, the others keep their bounds. Panel receives the panel.
std::unique_ptr<TFormView> ViewForm(qv::TForm& Form, const Options& O, qv::TQVCustomChartPanel*& Panel);

}  // namespace qvchart
