// A dated price line from a CSV file: the daily close of one share, 2004-2008.
#include <qv/QVChart.h>

int main(int argc, char** argv) {
  qv::TQVChartPanel Panel(nullptr);  // made without owner: ours to delete
  Panel.SetLook(qv::clClean);
  Panel.SetWidth(800);
  Panel.SetHeight(450);
  Panel.GetHeader()->SetText("Share price, daily close");
  Panel.GetLeftAxis()->GetTitle()->SetText("USD");
  auto* Close = new qv::TQVLineChart(&Panel);  // owned by the panel
  Close->SetCaption("Close");
  Close->SetPanel(&Panel);
  qv::LoadCsvValues(*Close, argc > 1 ? argv[1] : "goog_daily_ohlc.csv", {"Date", "Close"});
  qv::SaveChartToFile(Panel, argc > 2 ? argv[2] : "price_line.png");
}
