#pragma once
// Forms of every series kind (with sample values), and forms with owned and borrowed sub-charts, graph
// links and chart functions, as form file text.
#include <string>
#include <vector>

namespace qvfuzz {

struct TKindForm {
  std::string Name;
  std::string Text;
};

std::vector<TKindForm> KindForms();

}  // namespace qvfuzz
