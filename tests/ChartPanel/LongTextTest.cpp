// Text far longer than any canvas shows: the layout gets a bounded part of it, so that drawing and measuring
// a caption of tens of megabytes take time and memory in proportion to what can be seen.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "qv/ChartPanel.h"
#include "qv/ui/Bitmap.h"
#include "qv/ui/CairoCanvas.h"
#include "qv/ui/OffscreenHost.h"

using namespace qv;

namespace {

// The peak resident memory of the process in MiB since the last ResetPeakMemory (since start-up where the
// system cannot reset it, which only makes the measure larger).
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
long PeakMemoryMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
  return 0;
}
long ResidentMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) / 1024;
  return 0;
}

std::string Lines(size_t Count, const std::string& Line) {
  std::string s;
  for (size_t i = 0; i < Count; ++i) s += (i > 0 ? "\n" : "") + Line;
  return s;
}

}  // namespace

TEST(LongText, TheLayoutSeesTheStatedPartOnly) {
  auto canvas = TCairoCanvas::CreateImage(400, 300);
  const TRectF r{0, 0, 400, 300};
  auto measure = [&](const std::string& Text) { return canvas->MeasureText(r, Text, false); };
  // Lines past the first MaxLayoutLines are left out; code points past MaxLayoutLineLength of a line too.
  EXPECT_EQ(measure(Lines(MaxLayoutLines + 500, "x")).Height(), measure(Lines(MaxLayoutLines, "x")).Height());
  EXPECT_GT(measure(Lines(MaxLayoutLines, "x")).Height(), measure(Lines(MaxLayoutLines - 1, "x")).Height());
  const std::string line(MaxLayoutLineLength, 'x');
  EXPECT_EQ(measure(line + "xxxx").Width(), measure(line).Width());
  EXPECT_GT(measure(line).Width(), measure(line.substr(1)).Width());
  // Multi-byte code points count as one; a cut never splits one.
  std::string wide;
  for (size_t i = 0; i < MaxLayoutLineLength; ++i) wide += "\xC3\xA9";
  EXPECT_EQ(measure(wide + "\xC3\xA9\xC3\xA9").Width(), measure(wide).Width());
  // Every line keeps its own first code points until MaxLayoutCodePoints are used.
  const size_t full = MaxLayoutCodePoints / MaxLayoutLineLength;
  EXPECT_EQ(measure(Lines(full + 5, line) + "\nend").Height(), measure(Lines(full, line)).Height());
}

TEST(LongText, AHugeHeaderCaptionDrawsWithBoundedMemory) {
  // 40 MB in one line and 40 MB in many short lines, wrapped, as the header caption of a panel drawn into an
  // image and into an SVG document.
  std::string one(40u << 20, 'w');
  std::string many;
  many.reserve(40u << 20);
  while (many.size() < (40u << 20)) many += "A caption word or two\n";
  for (const std::string* caption : {&one, &many}) {
    TQVChartPanel panel(nullptr);
    panel.SetBounds(0, 0, 640, 400);
    panel.GetHeader()->SetText(*caption);
    TOffscreenHost host(&panel);
    ResetPeakMemory();
    const long before = ResidentMiB();
    auto bitmap = host.RenderToBitmap();
    ASSERT_NE(bitmap, nullptr);
    host.RenderToFile(std::string(QV_TEST_OUTPUT_DIR) + "/long-caption.svg");
    // Unbounded, the layout takes about 95 bytes per byte of text (close to 4 GB here).
    EXPECT_LT(PeakMemoryMiB() - before, 400) << "peak " << PeakMemoryMiB() << " MiB, from " << before << " MiB";
    host.SetRoot(static_cast<TControl*>(nullptr));
  }
}
