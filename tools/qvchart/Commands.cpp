/*
 * Runs one command of the program per call. Run takes the command from the first argument,
 * ParseOptions turns the remaining arguments into an Options, and the command's own function loads
 * the form, picks and sizes a panel where it draws one, and writes the result. Failures leave as
 * exceptions, UsageError for a wrong command line and mostly qv::Exception for the rest, so a
 * function that returns has succeeded, apart from Run's status 1 for an empty command line. The
 * panels are raw pointers into the loaded form, so the form has to outlive the drawing.
 */
#include "Commands.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>

#include "FormView.h"
#include "Gallery.h"
#include "Props.h"
#include "qv/QVChart.h"

namespace qvchart {
namespace {

// The largest panel side drawn: the largest size a form may give.
const float MaxSide = static_cast<float>(qv::TFormLimits{}.PixelSize);

// The options listed here are spelled out a second time in the conditions of ParseOptions; a
// change to one needs the same change in the other.
const char* const UsageText =
    "usage: qvchart render FORM -o OUT.png|OUT.svg|OUT.pdf [--panel NAME] [--width W] [--height H] [--preview]\n"
    "                     [--form] [--scale S]\n"
    "       qvchart ops FORM [-o OUT.json] [--panel NAME] [--width W] [--height H] [--preview]\n"
    "       qvchart save FORM -o OUT.json\n"
    "       qvchart gallery -o DIR\n"
    "       qvchart pyramid FORM [--source NAME]\n"
    "       qvchart view FORM [--panel NAME] [--width W] [--height H] [--trace]\n"
    "       qvchart classes\n"
    "       qvchart props CLASS\n"
    "       qvchart --version\n";

// The largest --scale: a picture of at most MaxSide x MaxScale pixels a side.
constexpr float MaxScale = 8;

// Accepts the text only if strtod consumes all of it: "2" passes, while "2x" stops at the x and is
// refused. The finite test is needed for "nan", which would slip through both range comparisons
// because they are false for it. The limits in the message are literal text and have to follow
// MaxScale.
float ParseScale(const std::string& Text) {
  char* End = nullptr;
  // strtod sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would make a good number look bad.
  errno = 0;
  const double V = std::strtod(Text.c_str(), &End);
  if (Text.empty() || End == nullptr || *End != '\0' || errno != 0 || !std::isfinite(V) || V < 0.1 || V > MaxScale)
    throw UsageError("--scale needs a number from 0.1 to 8, not '" + Text + "'");
  return static_cast<float>(V);
}

const char* const ViewHelpText =
    "usage: qvchart view FORM [--panel NAME] [--width W] [--height H] [--trace]\n"
    "\n"
    "Shows the form's panel in a window. Gestures of a panel with the standard interaction\n"
    "(the default):\n"
    "  drag right and down        zoom into the band (Shift keeps the plot's aspect ratio)\n"
    "  drag leftwards             zoom out fully\n"
    "  Alt+drag                   pan a zoomed chart\n"
    "  Ctrl+drag                  toggle the selection of the values in the band (with uaSelect)\n"
    "  wheel                      zoom about the pointer\n"
    "Gestures of a panel with the modern interaction (\"Interaction\": \"ciModern\", or \"Look\": \"clClean\"):\n"
    "  drag                       zoom into the band; a narrow band zooms one direction only\n"
    "  drag over an axis          zoom that axis alone\n"
    "  drag leftwards             zoom out fully\n"
    "  middle drag, Alt+drag      pan (over an axis: that axis alone)\n"
    "  wheel                      zoom about the pointer (over an axis: that axis alone)\n"
    "  Shift+wheel, sideways wheel  pan\n"
    "  pinch                      zoom about the fingers\n"
    "  double click, Escape       zoom out fully\n"
    "  Backspace                  back one zoom step\n"
    "  arrow keys, + and -        pan and zoom\n"
    "  the hint                   shows the value nearest the pointer\n"
    "Both:\n"
    "  Ctrl+S                     save the current view as PNG next to the form and print its name\n"
    "  --trace                    print one line per zoom, unzoom, pan, wheel, selection change and resize\n";

// A decimal number of pixels, nothing around it (no hexadecimal, no spaces, no infinity).
float ParseSide(const std::string& Option, const std::string& Text) {
  double V = 0;
  const char* const End = Text.data() + Text.size();
  // from_chars ignores the locale and takes no leading space or plus sign. "640px" stops at the p
  // and "0x10" at the x, so the comparison of Ptr with End refuses both. "inf" and "nan" do parse,
  // which is why the finite test follows.
  const auto [Ptr, Error] = std::from_chars(Text.data(), End, V, std::chars_format::general);
  if (Text.empty() || Error != std::errc() || Ptr != End || !std::isfinite(V))
    throw UsageError(Option + " needs a number of pixels, not '" + Text + "'");
  // The range is checked on the double, before the conversion to float can round it.
  if (V < 1 || V > MaxSide)
    throw UsageError(Option + " " + Text + " is out of range (1 to " + std::to_string(static_cast<int>(MaxSide)) +
                     " pixels)");
  return static_cast<float>(V);
}

std::string Lower(std::string S) {
  // The cast to unsigned char matters for bytes above 127: where char is signed they are negative,
  // and std::tolower is undefined for such values.
  for (char& C : S) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return S;
}

// Only the last extension counts, in lower case: "a.b.PNG" gives ".png". A name without one gives
// an empty string, which Render refuses.
std::string ExtensionOf(const std::string& Path) { return Lower(std::filesystem::path(Path).extension().string()); }

// A number of pixels as short as it reads back: "640", "0.5".
std::string Pixels(float V) {
  char Buf[32];
  const auto R = std::to_chars(Buf, Buf + sizeof Buf, V);
  // to_chars writes no terminating zero, so the string is built from the range up to R.ptr.
  return std::string(Buf, R.ptr);
}

// Streams the output to Path (through a temporary file, so that a failure leaves no partial file), or to
// standard output when Path is empty.
void WriteOutput(const std::string& Path, const std::function<void(std::ostream&)>& Write) {
  if (Path.empty()) {
    Write(std::cout);
    // Flushing first makes a failure that is still hidden in the buffer, such as a full disk, show
    // up in the stream state tested next.
    std::cout.flush();
    if (!std::cout) throw qv::Exception("cannot write to standard output");
    return;
  }
  qv::TAtomicFileWriter File(Path);
  try {
    Write(File.Stream());
  } catch (const qv::Exception&) {
    // When the stream itself has failed, this raises the more useful error in place of the one
    // caught; otherwise the original exception goes on.
    File.CheckStream();  // a failed file says which and why
    throw;
  }
  // Reached only when Write returned normally; on an exception the writer is destroyed without a
  // commit.
  File.Commit();
}

int Render(const Options& O) {
  // The output name is checked before the form is loaded, so a wrong command line is reported
  // without reading any file.
  if (O.Output.empty()) throw UsageError("render needs -o OUT.png, OUT.svg or OUT.pdf");
  const std::string Ext = ExtensionOf(O.Output);
  if (Ext != ".png" && Ext != ".svg" && Ext != ".pdf")
    throw UsageError("cannot tell the format of '" + O.Output + "': use .png, .svg or .pdf");
  auto Form = LoadForm(O);
  qv::TQVCustomChartPanel* Panel = nullptr;
  // With --form the panel's neighbours (legend boxes and list boxes) are drawn where the form puts them.
  std::unique_ptr<TFormView> View = O.WholeForm ? ViewForm(*Form, O, Panel) : nullptr;
  // Both ways size the panel through --width and --height. With --form the root is the view around
  // all controls, so its size, not the panel's, sets the size of the picture below.
  qv::TControl* Root = View != nullptr ? static_cast<qv::TControl*>(View.get()) : FindPanel(*Form, O);
  qv::TOffscreenHost Host(Root);
  // The longer side decides: a root of 1200 x 800 at --scale 2 counts as 2400. A single panel at
  // scale 1 always passes, since FindPanel has already held it to MaxSide.
  const float Scaled = std::max(Root->GetWidth(), Root->GetHeight()) * O.Scale;
  if (Scaled > MaxSide * 2)
    throw UsageError("--scale " + Pixels(O.Scale) + " makes a picture of " + Pixels(Scaled) +
                     " pixels a side (at most " + Pixels(MaxSide * 2) + ")");
  Host.RenderToFile(O.Output, Root->GetWidth(), Root->GetHeight(), O.Scale);
  // The root is taken off the host while both still exist; the host is destroyed first, then the
  // view, then the form that owns the panel.
  Host.SetRoot(static_cast<qv::TControl*>(nullptr));
  return 0;
}

int Ops(const Options& O) {
  auto Form = LoadForm(O);
  qv::TQVCustomChartPanel* Panel = FindPanel(*Form, O);
  // FindPanel has to come first, because it gives the panel the size that the canvas copies here.
  qv::TRecordingCanvas Canvas(Panel->GetWidth(), Panel->GetHeight());
  // The log is written while the panel paints, so that it is never held whole.
  WriteOutput(O.Output, [&](std::ostream& Out) {
    // The JSON has to be open before painting starts, since the operations go to Out as they are
    // recorded, and EndJson may only follow the last of them.
    Canvas.BeginJson(Out);
    qv::TOffscreenHost Host(Panel);
    Host.PaintTo(Canvas);
    Host.SetRoot(static_cast<qv::TControl*>(nullptr));
    Canvas.EndJson();
  });
  return 0;
}

// Builds the pyramid of every database source of the form (or of the one named by --source) in its database.
int Pyramid(const Options& O) {
  auto Form = LoadForm(O);
  int Built = 0;
  for (int32_t i = 0; i < Form->ComponentCount(); ++i) {
    qv::TComponent* C = Form->GetComponent(i);
    // The class test makes the cast below valid. It also means that --source naming a component of
    // another class matches nothing and ends in the error after the loop.
    if (!C->Is<qv::TQVChartDatabaseSource>() || (!O.Source.empty() && C->GetName() != O.Source)) continue;
    auto* Source = static_cast<qv::TQVChartDatabaseSource*>(C);
    const auto Start = std::chrono::steady_clock::now();
    const int32_t Levels = Source->BuildPyramid(Form->GetFolder());
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    // Printed as each source is finished, so when a later one raises, the lines for those already
    // built have appeared.
    std::printf("%s: %d levels over %.0f rows of %s in %.1f s\n", C->GetName().c_str(), Levels, Source->GetRowCount(),
                Source->GetTable().c_str(), Seconds);
    ++Built;
  }
  if (Built == 0)
    throw qv::Exception(O.Source.empty() ? "the form '" + O.Form + "' holds no database source"
                                         : "the form has no database source named '" + O.Source + "'");
  return 0;
}

int Save(const Options& O) {
  if (O.Output.empty()) throw UsageError("save needs -o OUT.json");
  auto Form = LoadForm(O);
  // Saved into a file, the form lives in the file's folder: the files it names are named from there.
  std::error_code Ec;
  // With an error code, status reports a missing file as not_found instead of raising, and a new
  // output file is the ordinary case.
  const auto Kind = std::filesystem::status(O.Output, Ec).type();
  // The kind alone is not enough: /dev/stdout redirected into a file reports a regular file, yet
  // its path says nothing about the folder the form will live in.
  const bool Descriptor = O.Output.rfind("/dev/", 0) == 0 || O.Output.rfind("/proc/", 0) == 0;
  // The folder has to be set before WriteForm runs. Pipes, devices and descriptors leave the
  // form's folder as it was loaded.
  if (!Descriptor && (Kind == std::filesystem::file_type::regular || Kind == std::filesystem::file_type::not_found))
    Form->SetFolder(qv::FormFolderOfFile(O.Output));
  WriteOutput(O.Output, [&](std::ostream& Out) { qv::WriteForm(*Form, Out); });
  return 0;
}

}  // namespace

std::unique_ptr<qv::TForm> LoadForm(const Options& O) {
  std::error_code Ec;
  // These two tests only give clearer messages than a failed read would. A path that cannot be
  // examined also counts as missing, because the error code is not looked at.
  if (!std::filesystem::exists(O.Form, Ec)) throw qv::Exception("cannot open '" + O.Form + "': no such file");
  if (std::filesystem::is_directory(O.Form, Ec)) throw qv::Exception("cannot open '" + O.Form + "': is a directory");
  qv::TFormReadOptions Read;
  Read.Designing = O.Preview;
  return qv::ReadFormFile(O.Form, Read);
}

// The panel to draw: the one named by --panel, else the form's first panel; sized by --width/--height.
qv::TQVCustomChartPanel* FindPanel(qv::TForm& Form, const Options& O) {
  qv::TQVCustomChartPanel* Panel = nullptr;
  if (!O.Panel.empty()) {
    // A name that is given must fit: an unknown component or one of another class raises, with no
    // fallback to the first panel.
    qv::TComponent* C = Form.FindComponent(O.Panel);
    if (C == nullptr) throw qv::Exception("the form has no component named '" + O.Panel + "'");
    if (!C->Is<qv::TQVCustomChartPanel>())
      throw qv::Exception("'" + O.Panel + "' is a " + C->ClassName() + ", not a chart panel");
    Panel = static_cast<qv::TQVCustomChartPanel*>(C);
  } else {
    for (int32_t i = 0; i < Form.ComponentCount() && Panel == nullptr; ++i)
      if (Form.GetComponent(i)->Is<qv::TQVCustomChartPanel>())
        Panel = static_cast<qv::TQVCustomChartPanel*>(Form.GetComponent(i));
    if (Panel == nullptr) throw qv::Exception("the form '" + O.Form + "' holds no chart panel");
  }
  // Each side is chosen on its own, so --width alone keeps the form's height.
  const float W = O.HasWidth ? O.Width : Panel->GetWidth();
  const float H = O.HasHeight ? O.Height : Panel->GetHeight();
  // Written as a negated "all in range" so that a NaN side, for which every comparison is false,
  // is refused too. The options were checked while parsing; this also covers sizes that come from
  // the form.
  if (!(W >= 1 && H >= 1 && W <= MaxSide && H <= MaxSide))
    throw qv::Exception("the panel's size " + Pixels(W) + " x " + Pixels(H) + " cannot be drawn (each side 1 to " +
                        Pixels(MaxSide) + " pixels); give --width and --height");
  // Moves the panel to the origin as well as sizing it. A caller that needs its place in the form
  // has to read the bounds before calling FindPanel.
  Panel->SetBounds(0, 0, W, H);
  return Panel;
}

// Each option is tested together with the commands that take it. One that belongs to another
// command falls through to the dash test and is reported as unknown, as with "save f.json --panel
// P". A repeated option keeps its last value.
Options ParseOptions(const std::string& Command, const std::vector<std::string>& Args, bool TakesForm) {
  Options O;
  const bool Viewing = Command == "view";
  const bool Drawing = Command == "render" || Command == "ops" || Viewing;
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& A = Args[i];
    // Steps i past the value, so the loop does not see it as an argument of its own. Whatever
    // follows is taken, even text that starts with a dash. A still refers to the option
    // afterwards.
    const auto Value = [&]() -> const std::string& {
      if (i + 1 >= Args.size()) throw UsageError(A + " needs a value");
      return Args[++i];
    };
    if (A == "-o" || A == "--output") {
      O.Output = Value();
    } else if (Drawing && A == "--panel") {
      O.Panel = Value();
    } else if (Drawing && A == "--width") {
      O.Width = ParseSide(A, Value());
      O.HasWidth = true;
    } else if (Drawing && A == "--height") {
      O.Height = ParseSide(A, Value());
      O.HasHeight = true;
    } else if (Drawing && !Viewing && A == "--preview") {
      O.Preview = true;
    } else if (Command == "render" && A == "--scale") {
      O.Scale = ParseScale(Value());
    } else if (Command == "render" && A == "--form") {
      O.WholeForm = true;
    } else if (Command == "pyramid" && A == "--source") {
      O.Source = Value();
    } else if (Viewing && A == "--trace") {
      O.Trace = true;
    } else if (!A.empty() && A[0] == '-') {
      // Has to stay after all known options and before the form name; a file whose name starts
      // with a dash can be given as "./-name".
      throw UsageError("unknown option '" + A + "' for " + Command);
    } else if (TakesForm && O.Form.empty()) {
      // The first bare argument is the form; a second one finds O.Form filled and is refused
      // below.
      O.Form = A;
    } else {
      throw UsageError("unexpected argument '" + A + "' for " + Command);
    }
  }
  if (TakesForm && O.Form.empty()) throw UsageError(Command + " needs a form file");
  return O;
}

int Run(const std::vector<std::string>& Args) {
  if (Args.empty()) {
    std::fputs(UsageText, stderr);
    return 1;
  }
  const std::string& Command = Args[0];
  const std::vector<std::string> Rest(Args.begin() + 1, Args.end());
  if (Command == "--help" || Command == "-h" || Command == "help") {
    std::fputs(UsageText, stdout);
    return 0;
  }
  if (Command == "--version") {
    std::printf("qvchart %s\n", QV_VERSION);
    return 0;
  }
  if (Command == "classes" || Command == "props") {
    if (Command == "classes" && !Rest.empty()) throw UsageError("classes takes no arguments");
    if (Command == "props" && Rest.size() != 1) throw UsageError("props needs one class name (see qvchart classes)");
    const std::string Text = Command == "classes" ? ListClasses() : DescribeClass(Rest[0]);
    std::fputs(Text.c_str(), stdout);
    return 0;
  }
  if (Command == "render") return Render(ParseOptions(Command, Rest, true));
  if (Command == "ops") return Ops(ParseOptions(Command, Rest, true));
  if (Command == "save") return Save(ParseOptions(Command, Rest, true));
  if (Command == "pyramid") return Pyramid(ParseOptions(Command, Rest, true));
  if (Command == "view") {
    // Looked for before parsing, because ParseOptions would refuse --help as unknown and insist on
    // a form file.
    for (const std::string& A : Rest)
      if (A == "--help" || A == "-h") {
        std::fputs(ViewHelpText, stdout);
        return 0;
      }
    return View(ParseOptions(Command, Rest, true));
  }
  if (Command == "gallery") {
    // With TakesForm false, a bare argument is an error, so the folder can only be given with -o.
    const Options O = ParseOptions(Command, Rest, false);
    if (O.Output.empty()) throw UsageError("gallery needs -o DIR");
    for (const std::string& Path : WriteGallery(O.Output)) std::printf("%s\n", Path.c_str());
    return 0;
  }
  throw UsageError("unknown command '" + Command + "' (try qvchart --help)");
}

}  // namespace qvchart
