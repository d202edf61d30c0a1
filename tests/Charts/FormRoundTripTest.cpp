#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/ui.h"
#include "qv/ui/FormFile.h"

using namespace qv;

namespace {

std::vector<std::filesystem::path> FormsIn(const std::filesystem::path& Folder) {
  std::vector<std::filesystem::path> forms;
  for (const auto& entry : std::filesystem::directory_iterator(Folder))
    if (entry.path().extension() == ".json") forms.push_back(entry.path());
  std::sort(forms.begin(), forms.end());
  return forms;
}

const TQVChartPanel* PanelOf(const TForm& Form) {
  for (int32_t i = 0; i < Form.ComponentCount(); ++i)
    if (Form.GetComponent(i)->InheritsFrom(TQVChartPanel::StaticClass()))
      return static_cast<const TQVChartPanel*>(Form.GetComponent(i));
  return nullptr;
}

}  // namespace

// Saving is a fixed point: any form read and saved gives a text that reads back and saves to the same text,
// over the example forms and over odd hand-written ones (properties in unusual orders, settings that depend
// on each other).
TEST(FormRoundTrip, SavingAReadFormAgainGivesTheSameText) {
  std::vector<std::filesystem::path> forms = FormsIn(std::filesystem::path(QV_SOURCE_DIR) / "examples" / "forms");
  const std::vector<std::filesystem::path> odd = FormsIn(std::filesystem::path(QV_TEST_DATA_DIR) / "odd-forms");
  forms.insert(forms.end(), odd.begin(), odd.end());
  ASSERT_GE(odd.size(), 3u);
  // Forms name their data files relative to their folder: the second read goes through a scratch folder of
  // this test's own that holds a copy of the data beside the saved text (never the source tree).
  const std::filesystem::path scratch =
      std::filesystem::path(QV_TEST_OUTPUT_DIR) / ("form-round-trip-" + std::to_string(::getpid()));
  struct TRemoveAll {
    std::filesystem::path Path;
    ~TRemoveAll() { std::filesystem::remove_all(Path); }
  } cleanup{scratch};
  std::filesystem::create_directories(scratch);
  std::filesystem::copy(std::filesystem::path(QV_SOURCE_DIR) / "examples" / "forms" / "data", scratch / "data",
                        std::filesystem::copy_options::recursive);
  for (const std::filesystem::path& path : forms) {
    SCOPED_TRACE(path.filename().string());
    const std::unique_ptr<TForm> first = ReadFormFile(path.string());
    const std::string once = WriteForm(*first);
    const std::filesystem::path copy = scratch / path.filename();
    std::ofstream(copy) << once;
    const std::unique_ptr<TForm> second = ReadFormFile(copy.string());
    const std::string twice = WriteForm(*second);
    EXPECT_EQ(twice, once);
    // Nothing the form sets is lost, whether written or left at its default.
    EXPECT_EQ(WritePublishedState(*second), WritePublishedState(*first));
  }
}

// Range and zoom window read back as written whatever their order in the file; a window read before the
// automatic range is known survives until the paint computes that range, and stays inside it.
TEST(FormRoundTrip, AZoomWindowReadsBackAsWrittenInAnyOrder) {
  const char* orders[] = {
      R"("Minimum": 0, "Maximum": 20, "ZoomMinimum": 4.5, "ZoomMaximum": 12.5)",
      R"("ZoomMaximum": 12.5, "ZoomMinimum": 4.5, "Maximum": 20, "Minimum": 0)",
      R"("ZoomMinimum": 4.5, "Minimum": 0, "ZoomMaximum": 12.5, "Maximum": 20)",
      R"("ZoomMinimum": 4.5, "ZoomMaximum": 12.5)",
      R"("ZoomMaximum": 12.5, "ZoomMinimum": 4.5)",
  };
  for (const char* order : orders) {
    SCOPED_TRACE(order);
    const std::string json = std::string(R"({"qvchart": 1, "components": [
      {"class": "TQVChartPanel", "name": "Panel1", "properties": {"BottomAxis": {)") +
                             order + R"(}}},
      {"class": "TQVLineChart", "name": "Line1", "properties": {"Panel": "Panel1",
        "Values": {"items": [{"X": 1, "Y": 2}, {"X": 15, "Y": 5}]}}}]})";
    for (int pass = 0; pass < 2; ++pass) {
      std::unique_ptr<TForm> form = ReadForm(json);
      std::unique_ptr<TForm> again = ReadForm(WriteForm(*form));
      const TQVChartAxis* axis = PanelOf(pass == 0 ? *form : *again)->GetBottomAxis();
      EXPECT_EQ(axis->GetZoomMinimum(), 4.5);
      EXPECT_EQ(axis->GetZoomMaximum(), 12.5);
      EXPECT_TRUE(axis->GetZooming());
    }
  }
}

// A header height below its font size, read in either order, is the height written.
TEST(FormRoundTrip, AHeaderHeightReadsBackWhateverTheFontOrder) {
  for (const char* header : {R"("Height": 36, "Font": {"Size": 88})", R"("Font": {"Size": 88}, "Height": 36)"}) {
    SCOPED_TRACE(header);
    const std::string json = std::string(R"({"qvchart": 1, "components": [
      {"class": "TQVChartPanel", "name": "Panel1", "properties": {"Header": {)") +
                             header + "}}}]}";
    std::unique_ptr<TForm> form = ReadForm(json);
    EXPECT_EQ(PanelOf(*form)->GetHeader()->GetHeight(), 36);
    EXPECT_EQ(PanelOf(*ReadForm(WriteForm(*form)))->GetHeader()->GetHeight(), 36);
  }
}

// A stacking set on any series of a group, the second one included, is the group's after reading.
TEST(FormRoundTrip, AStackingSetOnTheSecondSeriesOfAGroupIsKept) {
  const std::string json = R"({"qvchart": 1, "components": [
    {"class": "TQVChartPanel", "name": "Panel1", "properties": {}},
    {"class": "TQVLineChart", "name": "A", "properties": {"Panel": "Panel1",
      "Values": {"items": [{"X": 1, "Y": 2}, {"X": 2, "Y": 3}]}}},
    {"class": "TQVLineChart", "name": "B", "properties": {"Panel": "Panel1", "GroupStyle": "gsStacked",
      "Values": {"items": [{"X": 1, "Y": 5}, {"X": 2, "Y": 1}]}}}]})";
  std::unique_ptr<TForm> form = ReadForm(json);
  const std::string saved = WriteForm(*form);
  std::unique_ptr<TForm> again = ReadForm(saved);
  for (TForm* f : {form.get(), again.get()})
    for (const char* name : {"A", "B"}) {
      SCOPED_TRACE(name);
      const auto* chart = static_cast<const TQVCustomChart*>(f->FindComponent(name));
      EXPECT_EQ(chart->GetGroupStyle(), gsStacked);
      EXPECT_TRUE(chart->GetOptions().Contains(coOffsetVertical));
    }
  EXPECT_EQ(WriteForm(*again), saved);
}

// A series drawn on its panel is laid out by the panel: its place and size are not written, so a form saved
// after a paint reads back and saves the same as one saved before.
TEST(FormRoundTrip, ASeriesLaidOutByItsPanelWritesNoSizeOfItsOwn) {
  const std::string json = R"({"qvchart": 1, "components": [
    {"class": "TQVChartPanel", "name": "Panel1", "properties": {"Width": 400, "Height": 300}},
    {"class": "TQVLineChart", "name": "Line1", "properties": {"Panel": "Panel1",
      "Values": {"items": [{"X": 1, "Y": 2}, {"X": 2, "Y": 3}]}}}]})";
  std::unique_ptr<TForm> form = ReadForm(json);
  auto* panel = const_cast<TQVChartPanel*>(PanelOf(*form));
  TRecordingCanvas canvas(400, 300);
  TOffscreenHost host(panel);
  host.PaintTo(canvas);
  host.SetRoot(static_cast<TControl*>(nullptr));
  const auto* line = static_cast<const TControl*>(form->FindComponent("Line1"));
  EXPECT_GT(line->GetWidth(), 0);  // laid out by the paint
  const std::string after = WriteForm(*form);
  const std::string line1 = after.substr(after.find("\"Line1\""));
  EXPECT_EQ(line1.find("\"Width\""), std::string::npos) << line1;
  EXPECT_EQ(line1.find("\"Height\""), std::string::npos) << line1;
  EXPECT_EQ(WriteForm(*ReadForm(after)), after);
}
