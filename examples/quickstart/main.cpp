// A line chart of dated values with a title and axis titles, saved as PNG and SVG.
#include <qv/QVChart.h>

int main() {
  qv::TQVChartPanel Panel(nullptr);  // made without owner: ours, and deleted after the series
  Panel.SetLook(qv::clClean);        // white, no shadows, light grid, calendar ticks, padded ranges
  Panel.GetHeader()->SetText("Airline passengers, 1949");
  Panel.GetBottomAxis()->GetTitle()->SetText("Month");
  Panel.GetLeftAxis()->GetTitle()->SetText("Passengers (thousands)");
  qv::TQVLineChart Line(nullptr);
  Line.SetPanel(&Panel);
  Line.SetCaption("Passengers");
  Line.GetValues()->SetDateTimeAxes({qv::xyX});  // X holds dates: days since 1899-12-30
  const double Passengers[] = {112, 118, 132, 129, 121, 135, 148, 148, 136, 119, 104, 118};
  for (int Month = 1; Month <= 12; ++Month)
    Line.GetValues()->Add(qv::EncodeDate(1949, Month, 1), Passengers[Month - 1]);
  qv::SaveChartToFile(Panel, "quickstart.png", 640, 400);
  qv::SaveChartToFile(Panel, "quickstart.svg", 640, 400);
}
