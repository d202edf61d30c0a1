/*
 * Drives the qvchart command line inside the test process: argument lists go to qvchart::Run, and
 * the tests judge the return value, the exception's message, the printed text or the files on
 * disk. Commands meant to succeed go through RunCli and must return 0; commands meant to fail go
 * through Failure, which turns the exception into a string to search. The tests share one output
 * directory and reuse names in it, such as simple.json and never.png, so a check on a shared
 * target is only meaningful after the old file has been removed.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../ui/FileSizeLimit.h"
#include "Commands.h"
#include "qv/QVChart.h"

namespace fs = std::filesystem;

namespace {

const std::string Out = std::string(QV_TEST_OUTPUT_DIR) + "/qvchart";

// Creates the output directory on demand and replaces a file of the same name, so several tests
// can write simple.json and each starts from the same text. The returned path can go straight into
// an argument list.
std::string WriteFile(const std::string& Name, const std::string& Text) {
  fs::create_directories(Out);
  const std::string Path = Out + "/" + Name;
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before a command opens it.
  std::ofstream(Path) << Text;
  return Path;
}

// A file that cannot be opened reads as an empty string, so two missing files would compare equal.
// The round-trip comparisons therefore depend on the ASSERT_EQ on the commands before them.
std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// Other tests rely on details here: the 400 x 300 size gives the expected pixels in
// RenderScalesThePicture, and Line1 is a component that exists but is not a panel, as the --panel
// failure cases need.
const char* const SimpleForm = R"({
  "qvchart": 1,
  "components": [
    { "class": "TQVChartPanel", "name": "Panel1", "properties": { "Width": 400, "Height": 300 } },
    { "class": "TQVLineChart", "name": "Line1",
      "properties": { "Panel": "Panel1", "Caption": "A",
                      "Values": { "items": [ { "X": 1, "Y": 3 }, { "X": 2, "Y": 5 }, { "X": 3, "Y": 4 } ] } } }
  ]
})";

// Exceptions pass through, so an unexpected error ends the calling test as a failure.
int RunCli(std::vector<std::string> Args) { return qvchart::Run(Args); }

// Runs a command that must fail, and returns its message.
std::string Failure(std::vector<std::string> Args) {
  try {
    // The return value is dropped: a command that reports trouble only by a non-zero result counts
    // as "(no failure)" here.
    qvchart::Run(Args);
  } catch (const std::exception& E) {
    return E.what();
  }
  return "(no failure)";
}

TEST(Qvchart, RendersEachFormatAndOps) {
  const std::string Form = WriteFile("simple.json", SimpleForm);
  for (const char* Ext : {".png", ".svg", ".pdf"}) {
    const std::string Target = Out + "/simple" + Ext;
    // Without this, a picture left by an earlier run could satisfy the size check below.
    fs::remove(Target);
    EXPECT_EQ(RunCli({"render", Form, "-o", Target}), 0);
    EXPECT_GT(fs::file_size(Target), 100u) << Ext;
  }
  const std::string Ops = Out + "/simple-ops.json";
  EXPECT_EQ(RunCli({"ops", Form, "-o", Ops, "--width", "300", "--height", "200"}), 0);
  const std::string Log = ReadFile(Ops);
  EXPECT_NE(Log.find("\"op\""), std::string::npos);
  EXPECT_NE(Log.find("DrawPolyline"), std::string::npos);
}

TEST(Qvchart, SaveRoundTripIsStable) {
  const std::string Form = WriteFile("simple.json", SimpleForm);
  const std::string First = Out + "/saved1.json", Second = Out + "/saved2.json";
  ASSERT_EQ(RunCli({"save", Form, "-o", First}), 0);
  ASSERT_EQ(RunCli({"save", First, "-o", Second}), 0);
  // The two saved files are compared, not the first with the hand-written form: the first save may
  // change layout and spacing, and only from then on must the text stay the same.
  EXPECT_EQ(ReadFile(First), ReadFile(Second));
}

TEST(Qvchart, BadInputFailsWithOneClearMessageAndNoOutput) {
  const std::string Form = WriteFile("simple.json", SimpleForm);
  // The text ends inside an open array, so parsing fails; the matching case below expects the
  // message to speak of a line.
  const std::string Broken = WriteFile("broken.json", "{ \"components\": [ ");
  const std::string NoPanel = WriteFile("nopanel.json", R"({"qvchart": 1, "components": []})");
  const std::string Target = Out + "/never.png";
  struct Case {
    std::vector<std::string> Args;
    std::string Fragment;
  };
  // Each case pairs an argument list with text its message must contain. "0x10", " 12" and
  // "infinity" are all forms that strtod accepts, so these cases hold the option parser to
  // something stricter. 20001 lies just above the largest side, 20000.
  const std::vector<Case> Cases = {
      {{"bogus"}, "unknown command 'bogus'"},
      {{"render", Form, "-o", Target, "--shiny"}, "unknown option '--shiny'"},
      {{"render", Form}, "render needs -o"},
      {{"render", Out + "/missing.json", "-o", Target}, "no such file"},
      {{"render", Broken, "-o", Target}, "line"},
      {{"render", NoPanel, "-o", Target}, "holds no chart panel"},
      {{"render", Form, "-o", Target, "--panel", "Nope"}, "no component named 'Nope'"},
      {{"render", Form, "-o", Target, "--panel", "Line1"}, "not a chart panel"},
      {{"render", Form, "-o", Out + "/chart.bmp"}, "use .png, .svg or .pdf"},
      {{"render", Form, "-o", Out + "/no/such/dir/chart.png"}, ""},
      {{"render", Form, "-o", Target, "--width", "0"}, "out of range"},
      {{"render", Form, "-o", Target, "--width", "-5"}, "out of range"},
      {{"render", Form, "-o", Target, "--height", "20001"}, "out of range"},
      {{"render", Form, "-o", Target, "--width", "abc"}, "needs a number"},
      {{"render", Form, "-o", Target, "--width", "0x10"}, "needs a number"},
      {{"render", Form, "-o", Target, "--height", " 12"}, "needs a number"},
      {{"render", Form, "-o", Target, "--height", "infinity"}, "needs a number"},
      {{"ops", Form, "--width"}, "needs a value"},
      {{"save", Form}, "save needs -o"},
      {{"gallery"}, "gallery needs -o"},
      {{"render", Form, "-o", Target, "--trace"}, "unknown option '--trace'"},
      {{"view"}, "view needs a form file"},
      {{"view", Form, "--preview"}, "unknown option '--preview'"},
      {{"view", Out + "/missing.json"}, "no such file"},
      {{"view", Form, "--panel", "Line1"}, "not a chart panel"},
  };
  for (const Case& C : Cases) {
    fs::remove(Target);
    const std::string Message = Failure(C.Args);
    // For the case with an empty fragment this is the check that counts, since searching for an
    // empty string succeeds in any message, even the "(no failure)" one.
    EXPECT_NE(Message, "(no failure)") << C.Args[0];
    EXPECT_NE(Message.find(C.Fragment), std::string::npos) << Message;
    EXPECT_FALSE(fs::exists(Target)) << Message;
  }
  EXPECT_FALSE(fs::exists(Out + "/no/such/dir/chart.png"));
}

TEST(Qvchart, AnOutputThatFailsMidwayNamesTheFileAndTheCause) {
  // A form of more than the writer's buffer, so that the failure comes while writing.
  std::string Items;
  // The items alone come to about 549,000 bytes, more than eight times the limit of 65,536 set
  // below. The form is written before that limit exists, or writing the input would fail as well.
  for (int I = 0; I < 40000; ++I) Items += std::string(I ? ", " : "") + R"({"X": )" + std::to_string(I) + "}";
  const std::string Form =
      WriteFile("large.json", R"({"qvchart": 1, "components": [{"class": "TQVChartPanel", "name": "Panel1"},)"
                              R"( {"class": "TQVPointChart", "name": "Points", "properties": {"Panel": "Panel1",)"
                              R"( "Values": {"items": [)" +
                                  Items + "]}}}]}");
  for (const char* Command : {"save", "ops"}) {
    const std::string Target = Out + "/large-" + Command + ".json";
    fs::remove(Target);
    std::string Message;
    {
      // The inner block ends the life of Limit before the assertions run, which is why Message is
      // declared outside it.
      qvtest::TFileSizeLimit Limit(1 << 16);
      Message = Failure({Command, Form, "-o", Target});
    }
    // The whole message is compared, not a fragment. EFBIG is the error for a write beyond the
    // file size limit, and strerror supplies the platform's own wording for it.
    EXPECT_EQ(Message, "cannot write '" + Target + "': " + std::strerror(EFBIG)) << Command;
    EXPECT_FALSE(fs::exists(Target));
  }
}

// Clearing both display variables gives the same result on a desktop as on a headless machine.
// They stay cleared for the rest of the process.
TEST(Qvchart, ViewWithoutADisplaySaysSoInOneLine) {
  const std::string Form = WriteFile("simple.json", SimpleForm);
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  const std::string Message = Failure({"view", Form, "--trace"});
  // Either message is right, depending on whether the program was built with GTK 4. An error about
  // --trace would match neither, so this also shows that view accepts the option that render
  // refuses.
  EXPECT_TRUE(Message.find("no display") != std::string::npos ||
              Message.find("built without GTK 4") != std::string::npos)
      << Message;
  EXPECT_EQ(Message.find('\n'), std::string::npos);
}

TEST(Qvchart, ViewHelpListsTheGesturesOfBothSets) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunCli({"view", "--help"}), 0);
  const std::string Help = testing::internal::GetCapturedStdout();
  for (const char* Gesture : {"Alt+drag", "middle drag", "Shift+wheel", "double click, Escape", "Backspace",
                              "drag over an axis", "Ctrl+S", "ciModern"})
    EXPECT_NE(Help.find(Gesture), std::string::npos) << Gesture;
}

TEST(Qvchart, GalleryWritesOnePicturePerKind) {
  const std::string Dir = Out + "/gallery";
  // Removes pictures of earlier runs, and leaves the command to create the directory itself.
  fs::remove_all(Dir);
  EXPECT_EQ(RunCli({"gallery", "-o", Dir}), 0);
  EXPECT_TRUE(fs::exists(Dir + "/LineChart.png"));
  EXPECT_TRUE(fs::exists(Dir + "/AreaChart.png"));
}

}  // namespace

namespace {

// Every example form: saving is stable on the second pass, and the saved form draws exactly what the
// hand-written one draws (nothing published is lost on the way).
TEST(Qvchart, ExampleFormsRoundTripWithoutLoss) {
  const fs::path Forms = fs::path(QV_SOURCE_DIR) / "examples" / "forms";
  // The saved copies name the same CSV files as the originals, relative to their own folder.
  fs::copy(Forms / "data", fs::path(Out) / "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // Counted so that an empty or wrong folder cannot pass by running the loop zero times.
  int Count = 0;
  for (const auto& Entry : fs::directory_iterator(Forms)) {
    if (Entry.path().extension() != ".json") continue;
    ++Count;
    const std::string Name = Entry.path().stem().string();
    const std::string First = Out + "/" + Name + ".saved1.json", Second = Out + "/" + Name + ".saved2.json";
    ASSERT_EQ(RunCli({"save", Entry.path().string(), "-o", First}), 0) << Name;
    ASSERT_EQ(RunCli({"save", First, "-o", Second}), 0) << Name;
    EXPECT_EQ(ReadFile(First), ReadFile(Second)) << Name;

    const std::string OpsOriginal = Out + "/" + Name + ".ops1.json", OpsSaved = Out + "/" + Name + ".ops2.json";
    // Catches what the comparison of the two saves cannot: a property dropped by the first save is
    // missing from the second too, so those files would still agree, while the drawing operations
    // would differ.
    ASSERT_EQ(RunCli({"ops", Entry.path().string(), "-o", OpsOriginal}), 0) << Name;
    ASSERT_EQ(RunCli({"ops", First, "-o", OpsSaved}), 0) << Name;
    EXPECT_EQ(ReadFile(OpsOriginal), ReadFile(OpsSaved)) << Name;
  }
  EXPECT_GE(Count, 3);
}

}  // namespace

namespace {

// Bad sizes and hostile names: one printable line naming what is wrong, with the numbers given.
TEST(Qvchart, FormErrorsAreOnePrintableLine) {
  const auto Panel = [](const std::string& Properties) {
    return std::string(R"({"qvchart": 1, "components": [{"class": "TQVChartPanel", "name": "Panel1", "properties": )") +
           Properties + "}]}";
  };
  const std::string Target = Out + "/never.png";
  struct Case {
    std::string Form, Fragment;
  };
  const std::vector<Case> Cases = {
      {Panel(R"({"Width": "NaN", "Height": 300})"), "Panel1.Width: \"NaN\" is not a size"},
      {Panel(R"({"Width": 640, "Height": 1e400})"), "Panel1.Height: the number 1e400 is out of range (line 1, column"},
      {Panel(R"({"Width": 25000, "Height": 300})"), "Panel1.Width: a size of 25000 pixels is larger than the limit"},
      {Panel(R"({"Width": -5, "Height": 300})"), "the panel's size 0 x 300 cannot be drawn (each side 1 to 20000"},
      {Panel(R"({"Hieght": 300})"), "Panel1.Hieght: unknown property of TQVChartPanel; did you mean Height?"},
      {R"({"qvchart": 1, "components": [{"class": "TQVLineChrt", "name": "L"}]})", "did you mean TQVLineChart?"},
      {R"({"qvchart": 1, "components": [{"class": "TQVChartPanel", "name": "P\u001b[2J"}]})", "P\\u001B[2J"},
      {Panel(R"({"Width": 640, "Width": 300})"), "Panel1.Width: duplicate key \"Width\""},
  };
  for (const Case& C : Cases) {
    const std::string Form = WriteFile("hostile.json", C.Form);
    fs::remove(Target);
    const std::string Message = Failure({"render", Form, "-o", Target});
    EXPECT_NE(Message.find(C.Fragment), std::string::npos) << Message;
    // The raw escape byte must not reach the message, where a terminal would act on it.
    EXPECT_EQ(Message.find('\x1b'), std::string::npos) << Message;
    EXPECT_FALSE(fs::exists(Target)) << Message;
  }
}

// save and ops write through a temporary file: a failed write leaves neither the target nor a stray file.
TEST(Qvchart, FailedSaveLeavesNothing) {
  const std::string Form = WriteFile("simple.json", SimpleForm);
  const std::string Dir = Out + "/readonly";
  fs::create_directories(Dir);
  // Read and execute without write: the directory can still be listed, as is_empty needs, but no
  // file can be created in it.
  fs::permissions(Dir, fs::perms::owner_read | fs::perms::owner_exec);
  // Tries the permissions instead of asking for the user. If the probe can be written, the
  // directory is not really read-only and the failure checks are skipped.
  const bool Writable = std::ofstream(Dir + "/probe").good();  // root may write anyway
  if (!Writable) {
    EXPECT_NE(Failure({"save", Form, "-o", Dir + "/saved.json"}), "(no failure)");
    EXPECT_TRUE(fs::is_empty(Dir));
  }
  // Write permission has to come back first, or remove_all could not delete entries inside the
  // directory.
  fs::permissions(Dir, fs::perms::owner_all);
  fs::remove_all(Dir);
  const std::string Saved = Out + "/saved-stream.json";
  ASSERT_EQ(RunCli({"save", Form, "-o", Saved}), 0);
  auto Read = qv::ReadFormFile(Saved);  // the saved colours come back as saved
  // Reading the saved file and writing it again in memory must give the same text byte for byte.
  EXPECT_EQ(ReadFile(Saved), qv::WriteForm(*Read));
}

}  // namespace

TEST(Qvchart, ListsClassesAndTheirPublishedProperties) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunCli({"classes"}), 0);
  const std::string Classes = testing::internal::GetCapturedStdout();
  EXPECT_NE(Classes.find("TQVCandleStickChart (TQVHighLowAverageChart)\n"), std::string::npos) << Classes;
  EXPECT_NE(Classes.find("TQVChartCsvSource (TComponent)\n"), std::string::npos);
  // Every registered class describes itself.
  std::istringstream Lines(Classes);
  // Takes the class name up to the first blank, so "TQVChartCsvSource (TComponent)" asks for the
  // properties of TQVChartCsvSource. GoogleTest allows one capture of stdout at a time, so each
  // must be fetched before the next begins.
  for (std::string Line; std::getline(Lines, Line);) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunCli({"props", Line.substr(0, Line.find(' '))}), 0) << Line;
    EXPECT_FALSE(testing::internal::GetCapturedStdout().empty()) << Line;
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunCli({"props", "TQVChartAxis"}), 0);
  const std::string Axis = testing::internal::GetCapturedStdout();
  EXPECT_NE(Axis.find("TQVChartAxis < TQVChartGraphicArea"), std::string::npos) << Axis;
  // The blanks between the columns are part of the expected text here and below, so a change of
  // column width breaks these checks.
  EXPECT_NE(Axis.find("  Format            string"), std::string::npos) << Axis;
  EXPECT_NE(Axis.find("\"#,##0.###\""), std::string::npos) << Axis;
  EXPECT_NE(Axis.find("LogarithmicType   TQVLogarithmicType"), std::string::npos) << Axis;
  EXPECT_NE(Axis.find("members: ltNormal, ltReversed"), std::string::npos) << Axis;
  EXPECT_NE(Axis.find("Options           set of TAxisOption            (always written)  members: aoAutoMinimum"),
            std::string::npos)
      << Axis;
  EXPECT_NE(Axis.find("Title             object TQVChartLabel"), std::string::npos) << Axis;
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunCli({"props", "TQVCandleStickChartValue"}), 0) << "the classes of values are found too";
  EXPECT_NE(testing::internal::GetCapturedStdout().find("  Open "), std::string::npos);
  EXPECT_NE(Failure({"props", "TQVLineCart"}).find("TQVLineCart not found"), std::string::npos);
  EXPECT_NE(Failure({"props"}).find("props needs one class name"), std::string::npos);
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunCli({"--version"}), 0);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // output begins with this text.
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("qvchart 0.", 0), 0u);
}

TEST(Qvchart, RenderScalesThePicture) {
  const std::string Form = WriteFile("scaled.json", SimpleForm);
  const std::string Target = Out + "/scaled.png";
  EXPECT_EQ(RunCli({"render", Form, "-o", Target, "--scale", "2"}), 0);
  qv::TBitmap Picture;
  Picture.LoadFromFile(Target);
  // The form's 400 x 300 at scale 2 gives 800 x 600 pixels.
  EXPECT_EQ(Picture.Width(), 800);
  EXPECT_EQ(Picture.Height(), 600);
  EXPECT_NE(Failure({"render", Form, "-o", Target, "--scale", "0"}).find("--scale needs a number from 0.1 to 8"),
            std::string::npos);
}
