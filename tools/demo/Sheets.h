#pragma once
// Demonstration sheets: control trees that show what the drawing layer and the charts can do. `make demo`
// renders them; the tests render them too, so the sheets stay working.

#include <memory>
#include <string>

namespace qv {
class TCanvas;
class TControl;
class TQVChartAxis;
struct TRectF;
}  // namespace qv

namespace qvdemo {

// A sheet of every shape style, pie and donut slices, arrows with every option, smooth curves, gradients,
// rotated and wrapped text and a bitmap. The root is 1200 x 820 pixels.
std::unique_ptr<qv::TControl> MakeDrawingSheet();

// Renders a sheet into Path (.png, .svg or .pdf by extension).
void RenderSheet(qv::TControl& Sheet, const std::string& Path);

// A stand-alone pair of axes (bottom and left) with grid, ticks, titles and labels, in three variants.
enum TAxesSample { asLinear, asLogarithmic, asDateTime };
constexpr int AxesSampleWidth = 420;
constexpr int AxesSampleHeight = 320;

// Sets up the bottom and left axis of a sample.
void SetUpSampleAxes(qv::TQVChartAxis& Bottom, qv::TQVChartAxis& Left, TAxesSample Sample);
// Lays out and draws the two axes in R the way a series without panel draws its own axes; returns the plot
// rectangle.
qv::TRectF DrawSampleAxes(qv::TCanvas& Canvas, const qv::TRectF& R, qv::TQVChartAxis& Bottom, qv::TQVChartAxis& Left);
// The three samples side by side, written to Path as PNG.
void RenderAxesSheet(const std::string& Path);

// A SQLite table of Rows rows (ticks: t, value; a simulated series) in Folder/ticks.sqlite and two forms that draw
// it through a database source: Folder/ticks.json (the whole table) and Folder/ticks_zoomed.json (a
// thousandth of it).
void WriteDatabaseDemo(const std::string& Folder, long long Rows);

}  // namespace qvdemo
