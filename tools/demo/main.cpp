// Writes the demonstration sheets into the folder given on the command line.
#include <cstdio>
#include <string>

#include "qv/QVChart.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: qv_demo OUTDIR\n", stderr);
    return 1;
  }
  std::printf("qv_demo: nothing to render yet into %s\n", argv[1]);
  return 0;
}
