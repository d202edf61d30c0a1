// A stock chart: daily candles over a logarithmic price axis with 20- and 50-day moving averages, and the
// traded volume in a band below, from a CSV file of daily prices (Date, Open, High, Low, Close, Volume).
#include <qv/QVChart.h>

int main(int argc, char** argv) {
  const std::string File = argc > 1 ? argv[1] : "goog_daily_ohlc.csv";
  qv::TQVChartPanel Panel(nullptr);  // made without owner: ours, and deleted after the series it owns
  Panel.SetLook(qv::clClean);        // the clean look maps logarithmic axes by decades
  Panel.SetWidth(1000);
  Panel.SetHeight(600);
  Panel.GetHeader()->SetText("One listed share in 2008: daily candles, 20- and 50-day averages and traded volume");
  Panel.GetLegend()->SetAlign(qv::laTop);

  // Prices in the upper 74 % of the plot (positions count from the top), on a logarithmic scale.
  qv::TQVChartAxis* Price = Panel.GetLeftAxis();
  Price->GetTitle()->SetText("Price (USD, logarithmic)");
  Price->SetOptions(Price->GetOptions() + qv::aoLogarithmic);
  Price->SetEndPosition(74);
  Price->SetMinimum(280);
  Price->SetMaximum(760);
  // Volume in the bottom 22 %, labelled in millions.
  qv::TQVChartAxis* Volume = Panel.GetRightAxis();
  Volume->SetVisible(true);
  // Fixed ends, no grid of its own. (SetMinimum(0) on an axis whose minimum is already 0 changes nothing,
  // so the automatic ends are switched off here.)
  Volume->SetOptions({qv::aoLabels, qv::aoTitle});
  Volume->GetTitle()->SetText("Volume");
  Volume->SetStartPosition(78);
  Volume->SetMinimum(0);
  Volume->SetMaximum(30e6);
  Volume->SetLabelScale(1e6);
  Volume->SetLabelSuffix(" M");
  // The days of 2008 (the averages at its start are computed from the days before); no title below them.
  qv::TQVChartAxis* Days = Panel.GetBottomAxis();
  Days->SetOptions(Days->GetOptions() - qv::aoTitle);
  Days->SetMinimum(qv::EncodeDate(2007, 12, 28));
  Days->SetMaximum(qv::EncodeDate(2008, 10, 17));

  auto* Candles = new qv::TQVCandleStickChart(&Panel);
  Candles->SetCaption("Daily open, high, low and close");
  Candles->SetBarSizePct(70);
  Candles->SetPanel(&Panel);
  Candles->GetUpShape()->GetBrush()->SetColor(0xFF2CA02C);
  Candles->GetUpShape()->GetPen()->SetColor(0xFF1E6E1E);
  Candles->GetDownShape()->GetBrush()->SetColor(0xFFD62728);
  Candles->GetDownShape()->GetPen()->SetColor(0xFF8C1A1A);
  // Columns by the dimension they fill: candles hold X, Average, High, Low, Close, Open in that order.
  qv::LoadCsvValues(*Candles, File,
                    {{"X", "Date"}, {"Open", "Open"}, {"High", "High"}, {"Low", "Low"}, {"Close", "Close"}});

  // The closes feed the moving averages; they are not drawn themselves.
  auto* Close = new qv::TQVLineChart(&Panel);
  Close->SetPanel(&Panel);
  Close->SetVisible(false);
  qv::LoadCsvValues(*Close, File, {"Date", "Close"});
  const struct {
    const char* Caption;
    int Days;
    qv::TAlphaColor Color;
  } Averages[] = {{"20-day average", 20, 0xFFFF7F0E}, {"50-day average", 50, 0xFF1F77B4}};
  for (const auto& A : Averages) {
    auto* Line = new qv::TQVLineChart(&Panel);
    Line->SetCaption(A.Caption);
    Line->SetPanel(&Panel);
    Line->SetColor(A.Color);
    Line->GetPen()->SetThickness(1.5f);
    auto* Average = new qv::TQVFMXChartFunction(&Panel);
    Average->SetFunctionType(qv::cftAverage);
    Average->SetPeriod(qv::cfpValueCount);
    Average->SetPeriodValue(A.Days);
    Average->SetRolling(true);  // each value averages the last A.Days closes up to its day
    Average->SetTargetChart(Line);
    Average->SetSourceChart(Close);
  }

  auto* Bars = new qv::TQVSparseBarChart(&Panel);
  Bars->SetCaption("Volume");
  Bars->SetVertAxis(qv::vaRight);
  Bars->SetBarSizePct(70);
  Bars->SetPanel(&Panel);
  Bars->GetBrush()->SetColor(0xFF9DB4D3);
  Bars->GetPen()->SetKind(qv::bkNone);
  Bars->SetOptions({qv::coLegend, qv::coSelectable, qv::coSelectionBrush, qv::coSelectionPen});
  qv::LoadCsvValues(*Bars, File, {"Date", "Volume"});

  qv::SaveChartToFile(Panel, argc > 2 ? argv[2] : "stock_chart.png");
}
