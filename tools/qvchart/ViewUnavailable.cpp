// qvchart view in a build without GTK 4: the input is checked as with a window, then the command fails.

#include "Commands.h"
#include "qv/QVChart.h"

namespace qvchart {

int View(const Options& O) {
  std::unique_ptr<qv::TForm> form = LoadForm(O);
  FindPanel(*form, O);
  throw qv::Exception(
      "this qvchart was built without GTK 4, so it cannot open a window (install libgtk-4-dev and rebuild)");
}

}  // namespace qvchart
