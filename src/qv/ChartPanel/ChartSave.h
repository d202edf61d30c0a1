#pragma once
// Saving a chart panel as a picture, for applications as much as for the qvchart program.

#include <string>

namespace qv {

class TQVCustomChartPanel;

// Saves Panel as a picture at Path:
//
//   qv::TQVChartPanel Panel(nullptr);          // or a panel of a form, or one shown in a window
//   ...                                         // series attached, values added
//   qv::SaveChartToFile(Panel, "chart.png");                   // at the panel's own size
//   qv::SaveChartToFile(Panel, "chart@2x.png", 800, 500, 2);  // 800 x 500 canvas pixels, 1600 x 1000 pixels
//   qv::SaveChartToFile(Panel, "chart.pdf", 800, 500);         // a vector document of 800 x 500 points
//
// The file type follows the extension (any case): ".png" (an image; Scale output pixels per canvas pixel),
// ".svg" or ".pdf" (vector documents of Width x Height points; Scale does not apply). A Width or Height of 0
// takes the panel's own. The panel is resized for the render and given its size back, keeps its owner,
// parent and series, and a window showing it keeps getting its repaints. Errors (unknown extension, empty or
// oversized picture, a file that cannot be written) raise an Exception naming the path; a failed save leaves
// no partial file and does not touch an existing one.
void SaveChartToFile(TQVCustomChartPanel& Panel, const std::string& Path, float Width = 0, float Height = 0,
                     float Scale = 1);

}  // namespace qv
