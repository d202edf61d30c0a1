#include "Gallery.h"

#include <filesystem>
#include <memory>

#include "qv/QVChart.h"

namespace qvchart {

std::vector<std::string> WriteGallery(const std::string& Dir) {
  std::error_code Ec;
  std::filesystem::create_directories(Dir, Ec);
  if (!std::filesystem::is_directory(Dir, Ec)) throw qv::Exception("cannot create the folder '" + Dir + "'");

  std::vector<std::string> Written;
  for (qv::TClass Class : qv::GetRegisteredCharts()) {
    if (Class->Factory == nullptr) continue;
    // A panel as an application shows it, with one series of the kind filled with its preview values.
    qv::TForm Form;
    auto* Panel = new qv::TQVChartPanel(&Form);
    // Pies and donuts fill their plot rectangle: a narrower panel leaves it about square, so they are round.
    const int Width = Class->InheritsFrom(qv::TQVPieChart::StaticClass()) ? 310 : 480;
    Panel->SetBounds(0, 0, float(Width), 320);
    auto* Series = static_cast<qv::TQVCustomChart*>(Class->Factory(&Form));
    Series->SetPanel(Panel);
    Series->SetPreview(true);
    std::string Kind = Class->Name;
    if (Kind.rfind("TQV", 0) == 0) Kind = Kind.substr(3);
    Panel->GetHeader()->SetText(Kind);
    const std::string Path = (std::filesystem::path(Dir) / (Kind + ".png")).string();
    qv::TOffscreenHost Host(Panel);
    Host.RenderToFile(Path, Width, 320);
    Host.SetRoot(static_cast<qv::TControl*>(nullptr));
    Written.push_back(Path);
  }
  return Written;
}

}  // namespace qvchart
