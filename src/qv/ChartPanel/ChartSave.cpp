/*
 * Renders the panel through a temporary offscreen host and then gives it back its repaint handler.
 */
#include "qv/ChartPanel/ChartSave.h"

#include <utility>

#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/rtl/Restore.h"
#include "qv/ui/OffscreenHost.h"

namespace qv {

void SaveChartToFile(TQVCustomChartPanel& Panel, const std::string& Path, float Width, float Height, float Scale) {
  // Declared before the host, so it runs after the host is gone, also when rendering throws.
  const TRestore restore(
      [&Panel, saved = Panel.GetRepaintHandler()]() mutable { Panel.SetRepaintHandler(std::move(saved)); });
  TOffscreenHost host(&Panel);
  host.RenderToFile(Path, Width > 0 ? Width : Panel.GetWidth(), Height > 0 ? Height : Panel.GetHeight(), Scale);
}

}  // namespace qv
