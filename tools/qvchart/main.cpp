// qvchart: renders, inspects and normalises chart form files.
#include <cstdio>
#include <cstring>

#include "qv/QVChart.h"

namespace {

int Usage(FILE* To) {
  std::fputs(
      "usage: qvchart render FORM -o OUT.png|OUT.svg|OUT.pdf [--panel NAME] [--width W] [--height H] [--preview]\n"
      "       qvchart ops FORM [-o OUT.json] [--panel NAME] [--width W] [--height H] [--preview]\n"
      "       qvchart save FORM -o OUT.json\n"
      "       qvchart gallery -o DIR\n",
      To);
  return To == stdout ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(stderr);
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) return Usage(stdout);
  std::fprintf(stderr, "qvchart: unknown command '%s'\n", argv[1]);
  return 1;
}
