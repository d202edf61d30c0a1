#pragma once
// Demonstration sheets: control trees that show what the drawing layer and the charts can do. `make demo`
// renders them; the tests render them too, so the sheets stay working.

#include <memory>
#include <string>

namespace qv {
class TControl;
}

namespace qvdemo {

// A sheet of every shape style, pie and donut slices, arrows with every option, smooth curves, gradients,
// rotated and wrapped text and a bitmap. The root is 1200 x 820 pixels.
std::unique_ptr<qv::TControl> MakeDrawingSheet();

// Renders a sheet into Path (.png, .svg or .pdf by extension).
void RenderSheet(qv::TControl& Sheet, const std::string& Path);

}  // namespace qvdemo
