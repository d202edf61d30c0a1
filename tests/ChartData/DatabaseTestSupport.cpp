#include "DatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "qv/ChartData/DbConnection.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartValues.h"
#include "qv/ui/Collection.h"
#include "qv/ui/OffscreenHost.h"

namespace fs = std::filesystem;
using namespace qv;

namespace qvtest {

fs::path DatabaseFolder(const std::string& Name) {
  const fs::path p = fs::path(QV_TEST_OUTPUT_DIR) / "database" / Name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

std::string TicksTableSql(int64_t Rows) {
  return "CREATE TABLE ticks (t INTEGER PRIMARY KEY, value DOUBLE PRECISION NOT NULL); "
         "INSERT INTO ticks (t, value) WITH RECURSIVE c(i) AS (SELECT CAST(0 AS BIGINT) UNION ALL SELECT i + 1 FROM c "
         "WHERE i < " +
         std::to_string(Rows - 1) +
         ") SELECT i, 20 + (i % 5000) * 0.01 + ((i * 7919) % 101) * 0.1 + CASE WHEN i % 9973 = 0 THEN 30 ELSE 0 END "
         "FROM c";
}

void MakeSqliteTicks(const fs::path& File, int64_t Rows) {
  fs::remove(File);
  auto conn = OpenSqliteConnection(File.string(), true);
  conn->Execute("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN; " + TicksTableSql(Rows) + "; COMMIT");
}

std::unique_ptr<TForm> DatabaseForm(const fs::path& Folder, const std::string& Properties, const std::string& Kind,
                                    const std::string& Name) {
  const std::string json = R"({"qvchart": 1, "components": [
    {"class": "TQVChartPanel", "name": "Panel1", "properties": {"Width": 600, "Height": 300,
      "Legend": {"Visible": false}, "Gradient": {"Visible": false}, "ChartShadow": {"Visible": false},
      "Header": {"Visible": false}, "Footer": {"Visible": false}}},
    {"class": ")" + Kind + R"(", "name": "Series1", "properties": {"Panel": "Panel1",
      "Options": ["coLegend", "coSelectable"], "Color": "#FF1F77B4"}},
    {"class": "TQVBarChart", "name": "Bars1", "properties": {}},
    {"class": "TQVChartDatabaseSource", "name": "Source1", "properties": {"Chart": "Series1", )" +
                           Properties + "}}]}";
  const fs::path file = Folder / (Name + ".json");
  std::ofstream(file, std::ios::binary) << json;
  return ReadFormFile(file.string());
}

void ExpectFormFails(const fs::path& Folder, const std::string& Properties, const std::string& Message,
                     const std::string& Kind) {
  try {
    DatabaseForm(Folder, Properties, Kind);
    ADD_FAILURE() << "no error for " << Properties;
  } catch (const Exception& E) {
    EXPECT_NE(std::string(E.what()).find(Message), std::string::npos) << E.what();
  }
}

TQVCustomChartPanel& PanelOf(TForm& Form) { return *static_cast<TQVCustomChartPanel*>(Form.FindComponent("Panel1")); }

TQVChartDatabaseSource& SourceOf(TForm& Form) {
  return *static_cast<TQVChartDatabaseSource*>(Form.FindComponent("Source1"));
}

std::unique_ptr<TBitmap> RenderPanel(TQVCustomChartPanel& Panel) {
  TOffscreenHost host(&Panel);
  auto image = host.RenderToBitmap();
  host.SetRoot(static_cast<TControl*>(nullptr));
  return image;
}

void Zoom(TQVCustomChartPanel& Panel, double Low, double High) {
  Panel.GetBottomAxis()->SetZoomMinimum(Low);
  Panel.GetBottomAxis()->SetZoomMaximum(High);
  Panel.GetBottomAxis()->SetZoomMinimum(Low);
}

std::unique_ptr<TBitmap> RenderAllRows(const fs::path& Folder, TDbConnection& Connection, double ZoomLow,
                                       double ZoomHigh) {
  auto form = DatabaseForm(Folder, R"("Table": "")", "TQVLineChart", "allrows");
  TQVCustomChart* series = static_cast<TQVCustomChart*>(form->FindComponent("Series1"));
  const TDbRows rows = Connection.Query("SELECT t, value FROM ticks ORDER BY t");
  TQVChartValues* values = series->GetValues();
  {
    TCollectionUpdate bracket(*values);
    for (int32_t i = 0; i < rows.Count(); ++i) values->Add({rows.At(i, 0), rows.At(i, 1)});
  }
  if (ZoomLow < ZoomHigh) {
    RenderPanel(PanelOf(*form));  // the range from the values, then the zoom window in it
    Zoom(PanelOf(*form), ZoomLow, ZoomHigh);
  }
  return RenderPanel(PanelOf(*form));
}

int64_t DifferingPixels(const TBitmap& A, const TBitmap& B, int Tolerance) {
  int64_t n = 0;
  for (int y = 0; y < A.Height(); ++y)
    for (int x = 0; x < A.Width(); ++x) {
      const TAlphaColor a = A.Pixel(x, y), b = B.Pixel(x, y);
      int d = 0;
      for (int s : {0, 8, 16}) d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
      if (d > Tolerance) ++n;
    }
  return n;
}

}  // namespace qvtest
