#pragma once
// The commands of the qvchart program.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv {
class TForm;
class TQVCustomChartPanel;
}  // namespace qv

namespace qvchart {

// A mistake on the command line; main prints it like any other failure.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The options every command may take; which ones a command accepts is checked by the command.
struct Options {
  std::string Form;        // the form file
  std::string Output;      // -o
  std::string Panel;       // --panel
  std::string Source;      // --source (pyramid)
  float Width = 0;         // --width, 0 = the panel's own
  float Height = 0;        // --height
  bool Preview = false;    // --preview
  bool Trace = false;      // --trace (view)
  bool WholeForm = false;  // --form (render): every top-level control of the form, not just the panel
  float Scale = 1;         // --scale (render): pixels per unit, 2 for a picture twice as large
  bool HasWidth = false, HasHeight = false;
};

// Parses the arguments after the command name. Raises UsageError for unknown options, missing values and
// absurd sizes.
Options ParseOptions(const std::string& Command, const std::vector<std::string>& Args, bool TakesForm);

// The form file O.Form (read as at design time with --preview). Raises for a missing file or a bad form.
std::unique_ptr<qv::TForm> LoadForm(const Options& O);
// The panel to draw: the one named by --panel, else the form's first panel; sized by --width/--height.
qv::TQVCustomChartPanel* FindPanel(qv::TForm& Form, const Options& O);

// qvchart view: the panel in a window until the window is closed (View.cpp with GTK 4, else a one-line
// failure saying the program was built without it).
int View(const Options& O);

// Runs the command named by Args[0]; returns the exit status. Raises on failure.
int Run(const std::vector<std::string>& Args);

}  // namespace qvchart
