// qt-charts: a Qt 6 window with two chart panels, one above the other.
//
//   - a live panel: its line gets a new value every 100 ms and keeps the last 150 (its values' Limit), so the
//     chart scrolls like a monitor;
//   - a panel read from a form file (the monthly airline passengers by default, or the file named on the
//     command line; its first panel is shown).
// Both keep all their mouse interaction: drag to zoom, drag leftwards to unzoom, Alt-drag to pan, and the
// cross-hair with the value hint.
//
//   qt-charts [FORM.json]
#include <qv/QVChart.h>
#include <qv/qt/QtHost.h>

#include <QApplication>
#include <QMessageBox>
#include <QSplitter>
#include <QTimer>
#include <memory>
#include <random>
#include <string>

// The CMake build names the example form in the source tree; other builds look in the current folder.
#ifndef QV_EXAMPLE_FORM
#define QV_EXAMPLE_FORM "airline_passengers_monthly.json"
#endif

namespace {

// A panel with one line that follows a random walk, one value per Step.
struct TLivePanel {
  qv::TComponent Owner{nullptr};
  qv::TQVChartPanel* Panel = new qv::TQVChartPanel(&Owner);
  qv::TQVLineChart* Line = new qv::TQVLineChart(&Owner);
  std::mt19937 Random{7};
  double Walk = 50;
  int Tick = 0;

  TLivePanel() {
    Panel->GetHeader()->SetText("Live: the last 150 samples");
    Panel->GetFooter()->SetVisible(false);
    Panel->GetLegend()->SetVisible(false);
    Panel->GetGradient()->SetVisible(false);
    Panel->GetChartShadow()->SetVisible(false);
    Panel->GetHeader()->GetFontFill()->SetColor(0xFF202020);
    for (qv::TQVChartAxis* axis : {Panel->GetBottomAxis(), Panel->GetLeftAxis()}) {
      axis->GetGrid()->GetGridPen()->SetColor(0xFFDDDDDD);
      axis->GetGrid()->GetGridPen()->SetDash(qv::sdaSolid);
    }
    Panel->GetBottomAxis()->GetTitle()->SetText("Sample");
    Panel->GetLeftAxis()->GetTitle()->SetText("Level");
    Line->SetCaption("Level");
    // One colour for the whole line rather than one per value.
    Line->SetOptions({qv::coZoomPen, qv::coSelectable});
    Line->GetPen()->SetColor(0xFFD62728);
    Line->GetPen()->SetThickness(2);
    Line->GetValues()->SetLimit(150);
    Line->SetPanel(Panel);
    for (int i = 0; i < 60; ++i) Step();
  }

  void Step() {
    Walk += std::normal_distribution<double>(0, 1.5)(Random);
    Line->GetValues()->Add(double(Tick++), Walk);
  }
};

// The first chart panel of a form.
qv::TQVCustomChartPanel* FirstPanel(qv::TForm& Form) {
  for (int32_t i = 0; i < Form.ComponentCount(); ++i)
    if (Form.GetComponent(i)->Is<qv::TQVCustomChartPanel>())
      return static_cast<qv::TQVCustomChartPanel*>(Form.GetComponent(i));
  throw qv::Exception("the form has no chart panel");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::string path = argc > 1 ? argv[1] : QV_EXAMPLE_FORM;

  TLivePanel live;
  std::unique_ptr<qv::TForm> form;
  try {
    form = qv::ReadFormFile(path);
    FirstPanel(*form);
  } catch (const std::exception& E) {
    QMessageBox::critical(nullptr, "qt-charts", QString::fromStdString("Cannot show " + path + ": " + E.what()));
    return 1;
  }

  // The splitter owns the two widgets; the panels stay their owners' (the hosts only show them).
  QSplitter window(Qt::Vertical);
  window.setWindowTitle("QVChart in Qt");
  window.addWidget(new qv::TQtHost(live.Panel));
  window.addWidget(new qv::TQtHost(FirstPanel(*form)));
  window.resize(820, 760);

  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&live] { live.Step(); });
  timer.start(100);

  window.show();
  return app.exec();
}
