#pragma once
// The commands of the qvchart program.

#include <stdexcept>
#include <string>
#include <vector>

namespace qvchart {

// A mistake on the command line; main prints it like any other failure.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The options every command may take; which ones a command accepts is checked by the command.
struct Options {
  std::string Form;     // the form file
  std::string Output;   // -o
  std::string Panel;    // --panel
  float Width = 0;      // --width, 0 = the panel's own
  float Height = 0;     // --height
  bool Preview = false; // --preview
  bool HasWidth = false, HasHeight = false;
};

// Parses the arguments after the command name. Raises UsageError for unknown options, missing values and
// absurd sizes.
Options ParseOptions(const std::string& Command, const std::vector<std::string>& Args, bool TakesForm);

// Runs the command named by Args[0]; returns the exit status. Raises on failure.
int Run(const std::vector<std::string>& Args);

}  // namespace qvchart
