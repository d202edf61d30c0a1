// qvchart view in a build without GTK 4.

#include "Commands.h"
#include "qv/rtl/Exceptions.h"

namespace qvchart {

int View(const Options&) {
  throw qv::Exception("this qvchart was built without GTK 4, so it cannot open a window (install libgtk-4-dev and rebuild)");
}

}  // namespace qvchart
