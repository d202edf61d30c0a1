// A program outside the source tree that uses an installed QVChart.
#include <qv/QVChart.h>

#include <cstdio>

int main() {
  qv::TStringList Lines;
  Lines.Add("QVChart");
  Lines.Add("installed");
  std::printf("%s", Lines.Text().c_str());
  return Lines.Count() == 2 ? 0 : 1;
}
