// CSV text: a text that parses gives records whose line numbers rise from after the header, and every column
// name is found again by IndexOf.
#include <string>

#include "Harness.h"
#include "qv/ui/CsvFile.h"

namespace qvfuzz {

int FuzzCsv(const uint8_t* Data, size_t Size) {
  const std::string text(reinterpret_cast<const char*>(Data), Size);
  qv::TCsvTable table;
  try {
    table = qv::ParseCsv(text);
  } catch (const qv::ECsvError&) {
    return 0;
  }
  Check(table.Rows.size() == table.Lines.size(), "records and their lines differ in number");
  int64_t last = 1;
  for (int64_t line : table.Lines) {
    Check(line > last, "record lines do not rise", text);
    last = line;
  }
  for (const std::string& name : table.Columns) Check(table.IndexOf(name) >= 0, "a column is not found", name);
  return 0;
}

}  // namespace qvfuzz
