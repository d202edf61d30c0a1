// SVG documents hold their text as <text> elements: every label of every example form is found as text in
// its SVG, and a rasteriser (rsvg-convert) draws the SVG close to the PNG of the same form.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "qv/QVChart.h"

namespace fs = std::filesystem;

namespace {

const std::string Out = std::string(QV_TEST_OUTPUT_DIR) + "/svgtext";

std::string ReadText(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// The contents of the document's <text> elements, unescaped.
std::vector<std::string> TextElements(const std::string& Svg) {
  std::vector<std::string> texts;
  for (size_t at = Svg.find("<text"); at != std::string::npos; at = Svg.find("<text", at + 1)) {
    const size_t open = Svg.find('>', at), close = Svg.find("</text>", at);
    if (open == std::string::npos || close == std::string::npos) break;
    std::string t = Svg.substr(open + 1, close - open - 1);
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
      for (size_t p = t.find(from); p != std::string::npos; p = t.find(from, p + 1)) t.replace(p, from.size(), to);
    texts.push_back(t);
  }
  return texts;
}

// The lines of every text the panel draws, from its operation log.
std::vector<std::string> DrawnLines(const std::string& Form) {
  qv::TRecordingCanvas canvas(100, 100);
  auto form = qv::ReadFormFile(Form);
  qvchart::Options o;
  o.Form = Form;
  qv::TQVCustomChartPanel* panel = qvchart::FindPanel(*form, o);
  qv::TOffscreenHost host(panel);
  host.PaintTo(canvas);
  host.SetRoot(static_cast<qv::TControl*>(nullptr));
  std::vector<std::string> lines;
  for (const qv::TRecordedOp* op : canvas.OpsNamed("FillText")) {
    std::istringstream text(op->Text);
    for (std::string line; std::getline(text, line);)
      if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Text with every run of blanks as one space, none at the ends.
std::string Words(const std::string& Text) {
  std::istringstream in(Text);
  std::string out;
  for (std::string w; in >> w;) out += (out.empty() ? "" : " ") + w;
  return out;
}

bool HaveRasteriser() { return std::system("rsvg-convert --version >/dev/null 2>&1") == 0; }

}  // namespace

TEST(SvgText, EveryLabelOfEveryExampleFormIsText) {
  fs::create_directories(Out);
  const fs::path forms = fs::path(QV_SOURCE_DIR) / "examples" / "forms";
  int count = 0;
  for (const auto& entry : fs::directory_iterator(forms)) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().stem().string();
    const std::string svg = Out + "/" + name + ".svg";
    ASSERT_EQ(qvchart::Run({"render", entry.path().string(), "-o", svg}), 0) << name;
    const std::vector<std::string> texts = TextElements(ReadText(svg));
    // A wrapped text is several lines in the SVG: the labels are looked for in all the text of the document,
    // blanks between words counted as one.
    std::string all;
    for (const std::string& t : texts) all += Words(t) + " ";
    const std::vector<std::string> lines = DrawnLines(entry.path().string());
    for (const std::string& line : lines)
      EXPECT_NE(all.find(Words(line)), std::string::npos) << name << ": \"" << line << "\"";
    EXPECT_GE(texts.size(), lines.size()) << name << ": one element per line at least";
    EXPECT_GT(texts.size(), 3u) << name;
    ++count;
  }
  EXPECT_GE(count, 10);
}

TEST(SvgText, TheRasterisedSvgMatchesThePng) {
  if (!HaveRasteriser()) {
    if (std::getenv("CI") != nullptr) FAIL() << "rsvg-convert (librsvg2-bin) is missing";
    GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is missing";
  }
  fs::create_directories(Out);
  const fs::path forms = fs::path(QV_SOURCE_DIR) / "examples" / "forms";
  for (const char* name : {"goog_stock_chart", "women_degree_shares", "degrees_fields_pie_2011", "goog_close_price"}) {
    const std::string form = (forms / (std::string(name) + ".json")).string();
    const std::string png = Out + "/" + name + ".png", svg = Out + "/" + name + ".svg";
    const std::string raster = Out + "/" + name + ".svg.png";
    ASSERT_EQ(qvchart::Run({"render", form, "-o", png}), 0);
    ASSERT_EQ(qvchart::Run({"render", form, "-o", svg}), 0);
    ASSERT_EQ(std::system(("rsvg-convert -b white '" + svg + "' -o '" + raster + "'").c_str()), 0) << name;
    qv::TBitmap a, b;
    a.LoadFromFile(png);
    b.LoadFromFile(raster);
    ASSERT_EQ(a.Width(), b.Width()) << name;
    ASSERT_EQ(a.Height(), b.Height()) << name;
    // The stated tolerance: a mean difference below 2 % of the full scale per channel, and fewer than 3 % of
    // the pixels off by more than a quarter of it. Text is drawn by another renderer with the same fonts and
    // layout, whose glyph hinting differs: a small picture with much text (the pie) differs most, about 1.3 %
    // and 2.1 %; the stock chart 0.6 % and 1 %.
    double sum = 0;
    int64_t far = 0;
    const int64_t pixels = int64_t(a.Width()) * a.Height();
    for (int32_t y = 0; y < a.Height(); ++y)
      for (int32_t x = 0; x < a.Width(); ++x) {
        const qv::TAlphaColor p = a.Pixel(x, y), q = b.Pixel(x, y);
        int worst = 0;
        for (int shift : {0, 8, 16}) {
          const int d = std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
          sum += d;
          worst = std::max(worst, d);
        }
        if (worst > 64) ++far;
      }
    const double mean = sum / (3.0 * double(pixels)) / 255;
    const double farShare = double(far) / double(pixels);
    EXPECT_LT(mean, 0.02) << name;
    EXPECT_LT(farShare, 0.03) << name;
    RecordProperty(std::string(name) + "_mean", std::to_string(mean));
    std::printf("%s: mean difference %.4f, pixels far off %.4f\n", name, mean, farShare);
  }
}
