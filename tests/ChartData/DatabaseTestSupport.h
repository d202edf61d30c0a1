#pragma once
// Tables and forms for the database source tests: SQLite files in the test output folder, a form that
// draws one of them, and pixel comparison of two renders.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "qv/ChartData.h"
#include "qv/ChartPanel.h"
#include "qv/ui/Bitmap.h"
#include "qv/ui/FormFile.h"

namespace qv {
class TDbConnection;
}

namespace qvtest {

// A fresh folder under the test output folder.
std::filesystem::path DatabaseFolder(const std::string& Name);

// The SQL that fills ticks(t INTEGER PRIMARY KEY, value REAL) with Rows rows: t = 0 .. Rows-1, a value of
// 0 to 100 with a slow wave and spikes, the same on every engine.
std::string TicksTableSql(int64_t Rows);

// Writes a SQLite file with the ticks table of Rows rows.
void MakeSqliteTicks(const std::filesystem::path& File, int64_t Rows);

// A form with a 600 x 300 panel (no legend, header or footer), a series of Kind and a database source over
// Properties (the JSON members of its properties, without braces, e.g. "\"Table\": \"ticks\", ..."), written
// to Folder/Name.json and read back.
std::unique_ptr<qv::TForm> DatabaseForm(const std::filesystem::path& Folder, const std::string& Properties,
                                        const std::string& Kind = "TQVLineChart", const std::string& Name = "chart");

// Reading DatabaseForm(Folder, Properties, Kind) fails with an error whose message holds Message.
void ExpectFormFails(const std::filesystem::path& Folder, const std::string& Properties, const std::string& Message,
                     const std::string& Kind = "TQVLineChart");

qv::TQVCustomChartPanel& PanelOf(qv::TForm& Form);
qv::TQVChartDatabaseSource& SourceOf(qv::TForm& Form);

// Renders the panel into an image of its size.
std::unique_ptr<qv::TBitmap> RenderPanel(qv::TQVCustomChartPanel& Panel);

// Zooms the bottom axis to Low .. High (either end first: a window is kept inside the range, its ends in order).
void Zoom(qv::TQVCustomChartPanel& Panel, double Low, double High);

// The same panel (DatabaseForm's, in Folder) filled with every row of the connection's ticks table, without a
// source, zoomed to ZoomLow .. ZoomHigh unless they are equal.
std::unique_ptr<qv::TBitmap> RenderAllRows(const std::filesystem::path& Folder, qv::TDbConnection& Connection,
                                           double ZoomLow, double ZoomHigh);

// Pixels whose colour channels differ by more than Tolerance.
int64_t DifferingPixels(const qv::TBitmap& A, const qv::TBitmap& B, int Tolerance);

}  // namespace qvtest
