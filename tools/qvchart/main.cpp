// qvchart: renders, inspects and normalises chart form files.
//
//   qvchart render FORM -o OUT.png|OUT.svg|OUT.pdf [--panel NAME] [--width W] [--height H] [--preview] [--scale S]
//   qvchart ops FORM [-o OUT.json] [--panel NAME] [--width W] [--height H] [--preview]
//   qvchart save FORM -o OUT.json
//   qvchart gallery -o DIR
//   qvchart pyramid FORM [--source NAME]
//   qvchart view FORM [--panel NAME] [--width W] [--height H] [--trace]
//   qvchart classes | props CLASS | --version
//
// Every failure is one line on standard error and exit status 1; no partial output file is left behind.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "Commands.h"
#include "qv/rtl/SysUtils.h"
#include "qv/ui/OutputFile.h"

int main(int argc, char** argv) {
  // Ctrl-C or a kill during a long save ends the program at once and leaves no temporary file behind.
  qv::RemoveTemporaryFilesOnSignals();
  std::vector<std::string> Args(argv + 1, argv + argc);
  try {
    return qvchart::Run(Args);
  } catch (const std::exception& E) {
    // One line of printable text, whatever the input held (control characters are written as escapes).
    const std::string Message = qv::EscapeControlChars(E.what());
    std::fprintf(stderr, "qvchart: %s\n", Message.c_str());
    return 1;
  }
}
