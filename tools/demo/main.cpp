// Writes the demonstration sheets into the folder given on the command line, and the database demonstration
// (a SQLite table of a million rows and two forms over it) into its database folder.
#include <cstdio>
#include <exception>
#include <string>

#include "Sheets.h"
#include "qv/ui/Controls.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: qv_demo OUTDIR\n", stderr);
    return 1;
  }
  const std::string Dir = argv[1];
  try {
    auto Sheet = qvdemo::MakeDrawingSheet();
    qvdemo::RenderSheet(*Sheet, Dir + "/drawing.png");
    qvdemo::RenderAxesSheet(Dir + "/axes.png");
    qvdemo::WriteDatabaseDemo(Dir + "/database", 1000000);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "qv_demo: %s\n", E.what());
    return 1;
  }
  return 0;
}
