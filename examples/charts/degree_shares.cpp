// Several series with a legend: the share of bachelor's degrees earned by women in five fields, 1970-2011.
#include <qv/QVChart.h>

int main(int argc, char** argv) {
  qv::TQVChartPanel Panel(nullptr);  // made without owner: ours to delete
  Panel.SetLook(qv::clClean);
  Panel.SetWidth(800);
  Panel.SetHeight(450);
  Panel.GetHeader()->SetText("Bachelor's degrees earned by women, USA");
  Panel.GetLeftAxis()->GetTitle()->SetText("Share of degrees (%)");
  Panel.GetBottomAxis()->SetFormat("0");  // years, without a thousands separator
  const qv::TCsvTable Table = qv::ReadCsvFile(argc > 1 ? argv[1] : "percent_bachelors_degrees_women_usa.csv");
  for (const char* Field : {"Biology", "Psychology", "Math and Statistics", "Computer Science", "Engineering"}) {
    auto* Line = new qv::TQVLineChart(&Panel);  // owned by the panel
    Line->SetCaption(Field);
    Line->SetPanel(&Panel);
    qv::LoadCsvValues(*Line, Table, {"Year", Field});
  }
  qv::SaveChartToFile(Panel, argc > 2 ? argv[2] : "degree_shares.png");
}
