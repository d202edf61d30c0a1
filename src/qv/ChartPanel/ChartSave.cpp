#include "qv/ChartPanel/ChartSave.h"

#include <utility>

#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/ui/OffscreenHost.h"

namespace qv {

namespace {

// An offscreen host takes over the panel's repaint handler while it renders; this gives the previous one
// (a window's, say) back afterwards, also when the render fails.
class TRepaintHandlerRestore {
 public:
  explicit TRepaintHandlerRestore(TControl& AControl) : FControl(AControl), FSaved(AControl.GetRepaintHandler()) {}
  ~TRepaintHandlerRestore() { FControl.SetRepaintHandler(std::move(FSaved)); }
  TRepaintHandlerRestore(const TRepaintHandlerRestore&) = delete;
  TRepaintHandlerRestore& operator=(const TRepaintHandlerRestore&) = delete;

 private:
  TControl& FControl;
  TRepaintHandler FSaved;
};

}  // namespace

void SaveChartToFile(TQVCustomChartPanel& Panel, const std::string& Path, float Width, float Height, float Scale) {
  const TRepaintHandlerRestore restore(Panel);
  TOffscreenHost host(&Panel);
  host.RenderToFile(Path, Width > 0 ? Width : Panel.GetWidth(), Height > 0 ? Height : Panel.GetHeight(), Scale);
}

}  // namespace qv
