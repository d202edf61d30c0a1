// live-chart: a GTK 4 window with a chart panel whose line gets a new value every 100 ms.
//
// The line keeps the last 150 values (its values' Limit), so the chart scrolls like a monitor. The values
// come from a CSV file's "Close" column when one is given (for example a daily stock price file), else from
// a random walk. The panel keeps all its mouse interaction: drag to zoom, drag leftwards to unzoom, Alt-drag
// to pan, and the cross-hair with the value hint.
//
//   live-chart [PRICES.csv]
#include <gtk/gtk.h>
#include <qv/QVChart.h>
#include <qv/gtk/GtkHost.h>

#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The "Close" column of a CSV file with a header line; empty when there is none.
std::vector<double> ReadCloses(const std::string& Path) {
  std::ifstream in(Path);
  std::string line;
  std::vector<double> closes;
  if (!std::getline(in, line)) return closes;
  int column = -1, i = 0;
  for (std::stringstream header(line); std::getline(header, line, ','); ++i)
    if (line == "Close") column = i;
  if (column < 0) return closes;
  while (std::getline(in, line)) {
    std::stringstream row(line);
    std::string cell;
    for (int c = 0; c <= column && std::getline(row, cell, ','); ++c) {
    }
    try {
      closes.push_back(std::stod(cell));
    } catch (const std::exception&) {
    }
  }
  return closes;
}

struct TLiveChart {
  qv::TComponent Owner{nullptr};
  qv::TQVChartPanel* Panel = new qv::TQVChartPanel(&Owner);
  qv::TQVLineChart* Line = new qv::TQVLineChart(&Owner);
  std::unique_ptr<qv::TGtkHost> Host;
  std::vector<double> Source;
  size_t Next = 0;
  double Walk = 100;
  std::mt19937 Random{42};
  int Tick = 0;

  explicit TLiveChart(std::vector<double> Values) : Source(std::move(Values)) {
    Panel->GetHeader()->SetText(Source.empty() ? "Random walk, last 150 values" : "Daily close, last 150 days");
    Panel->GetFooter()->SetVisible(false);
    Panel->GetLegend()->SetVisible(false);
    Panel->GetGradient()->SetVisible(false);
    Panel->GetHeader()->GetFontFill()->SetColor(0xFF202020);
    Panel->GetChartShadow()->SetVisible(false);
    for (qv::TQVChartAxis* axis : {Panel->GetBottomAxis(), Panel->GetLeftAxis()}) {
      axis->GetGrid()->GetGridPen()->SetColor(0xFFDDDDDD);
      axis->GetGrid()->GetGridPen()->SetDash(qv::sdaSolid);
    }
    Panel->GetBottomAxis()->GetTitle()->SetText("Sample");
    Panel->GetLeftAxis()->GetTitle()->SetText(Source.empty() ? "Value" : "Close (USD)");
    Line->SetCaption("Live");
    // One colour for the whole line rather than one per value.
    Line->SetOptions({qv::coZoomPen, qv::coSelectable, qv::coSelectionBrush, qv::coSelectionPen});
    Line->GetPen()->SetColor(0xFF1F77B4);
    Line->GetPen()->SetThickness(2);
    Line->GetValues()->SetLimit(150);
    Line->SetPanel(Panel);
    Host = std::make_unique<qv::TGtkHost>(Panel);
  }

  // One new value; the oldest goes once there are 150.
  void Step() {
    double v;
    if (!Source.empty()) {
      v = Source[Next];
      Next = (Next + 1) % Source.size();
    } else {
      Walk += std::normal_distribution<double>(0, 1)(Random);
      v = Walk;
    }
    Line->GetValues()->Add(double(Tick++), v);
  }
};

gboolean OnTick(gpointer Data) {
  static_cast<TLiveChart*>(Data)->Step();
  return G_SOURCE_CONTINUE;
}

void OnActivate(GtkApplication* App, gpointer Data) {
  auto* chart = static_cast<TLiveChart*>(Data);
  GtkWidget* window = gtk_application_window_new(App);
  gtk_window_set_title(GTK_WINDOW(window), "Live chart");
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 450);
  gtk_window_set_child(GTK_WINDOW(window), chart->Host->Widget());
  g_timeout_add(100, &OnTick, chart);
  gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main(int argc, char** argv) {
  // GTK must be up before the host makes its widget; the application activates it.
  gtk_init();
  TLiveChart chart(argc > 1 ? ReadCloses(argv[1]) : std::vector<double>{});
  for (int i = 0; i < 50; ++i) chart.Step();
  GtkApplication* app = gtk_application_new("org.qvchart.LiveChart", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(&OnActivate), &chart);
  // The file name is ours, not the application's.
  const int status = g_application_run(G_APPLICATION(app), 1, argv);
  g_object_unref(app);
  return status;
}
