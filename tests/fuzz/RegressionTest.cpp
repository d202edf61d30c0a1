// Replays every kept fuzz input (regressions/<target>/, inputs that once failed, and corpus/<target>/, the
// seeds) through the harness the fuzzer runs. A finding aborts the program with the harness' message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Harness.h"
#include "KindForms.h"

namespace {

// Ties a harness to the name that serves both as its folder and as its test's suffix.
struct TTarget {
  const char* Name;
  qvfuzz::THarness Harness;
};

const TTarget Targets[] = {{"form", qvfuzz::FuzzForm},
                           {"path", qvfuzz::FuzzPath},
                           {"format", qvfuzz::FuzzFormat},
                           {"dateiso", qvfuzz::FuzzDateISO},
                           {"csv", qvfuzz::FuzzCsv}};

// Each target becomes a test of its own, so one target can be replayed alone with a filter.
class FuzzReplay : public testing::TestWithParam<TTarget> {};

TEST_P(FuzzReplay, KeptInputsPass) {
  const std::filesystem::path root = QV_FUZZ_DIR;
  int replayed = 0;
  for (const char* folder : {"regressions", "corpus"}) {
    const std::filesystem::path dir = root / folder / GetParam().Name;
    // A target may have only one of the two folders; the count at the end catches having neither.
    if (!std::filesystem::is_directory(dir)) continue;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.is_regular_file()) files.push_back(entry.path());
    // Directory order is unspecified, so sorting makes the replay order the same on every run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      SCOPED_TRACE(file.string());
      std::ifstream in(file, std::ios::binary);
      // The extra parentheses keep this from being read as a function declaration.
      const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      GetParam().Harness(reinterpret_cast<const uint8_t*>(data.data()), data.size());
      ++replayed;
    }
  }
  // Without this, a wrong path or an empty folder would pass without running anything.
  EXPECT_GT(replayed, 0) << "no seeds for " << GetParam().Name;
}

// Forms of every kind, with sub-charts, links and chart functions, through the form harness: each saves to a
// fixed point, loses no setting and draws alike read back. With QV_WRITE_KIND_FORMS=DIR they are also written
// there (to refresh the seeds in corpus/form).
TEST(FuzzReplay, FormsOfEveryKindPass) {
  const char* dir = std::getenv("QV_WRITE_KIND_FORMS");
  const std::vector<qvfuzz::TKindForm> forms = qvfuzz::KindForms();
  EXPECT_GE(forms.size(), 22u);
  for (const qvfuzz::TKindForm& f : forms) {
    SCOPED_TRACE(f.Name);
    qvfuzz::FuzzForm(reinterpret_cast<const uint8_t*>(f.Text.data()), f.Text.size());
    if (dir != nullptr) std::ofstream(std::filesystem::path(dir) / (f.Name + ".json")) << f.Text;
  }
}

// Test names may hold only letters, digits and underscores and must be unique, which binds the
// names in Targets too.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(Targets),
                         [](const testing::TestParamInfo<TTarget>& Info) { return std::string(Info.param.Name); });

}  // namespace
