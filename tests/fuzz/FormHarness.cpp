// Form files: read; when the form loads, write it, read the writing back and write that again (the two
// writings must be the same, and so must the whole published state of both forms), and draw every panel of both forms
// on the recording canvas (the two logs must be the same: a save loses nothing that shows).
#include <memory>
#include <string>

#include "Harness.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/OffscreenHost.h"
#include "qv/ui/RecordingCanvas.h"

namespace qvfuzz {
namespace {

// Limits far below the reader's defaults, so that one input cannot spend the fuzzer's memory or time on sheer
// size; the limit checks themselves are the same code.
qv::TFormReadOptions Options(bool Designing) {
  qv::TFormReadOptions o;
  o.Designing = Designing;
  o.Limits.FileSize = 1 << 20;
  o.Limits.TextLength = 4096;
  o.Limits.DataLength = 1 << 16;
  o.Limits.CollectionItems = 2000;
  o.Limits.PixelSize = 2000;
  return o;
}

std::string DrawPanels(qv::TForm& Form) {
  std::string log;
  for (int32_t i = 0; i < Form.ComponentCount(); ++i) {
    qv::TComponent* c = Form.GetComponent(i);
    if (!c->Is<qv::TQVCustomChartPanel>()) continue;
    auto* panel = static_cast<qv::TQVCustomChartPanel*>(c);
    qv::TRecordingCanvas canvas(panel->GetWidth(), panel->GetHeight());
    qv::TOffscreenHost host(panel);
    host.PaintTo(canvas);
    host.SetRoot(static_cast<qv::TControl*>(nullptr));
    log += canvas.ToJson();
  }
  return log;
}

// The first line where two texts differ, with its number, from both.
std::string FirstDifference(const std::string& A, const std::string& B) {
  size_t line = 1, start = 0, i = 0;
  for (; i < A.size() && i < B.size() && A[i] == B[i]; ++i)
    if (A[i] == '\n') ++line, start = i + 1;
  auto rest = [&](const std::string& S) { return S.substr(start, S.find('\n', i) - start); };
  return "line " + std::to_string(line) + ": " + rest(A) + "\n  read back: " + rest(B);
}

}  // namespace

int FuzzForm(const uint8_t* Data, size_t Size) {
  // The last byte's low bit chooses design time (preview values), so that both ways are reached.
  const bool designing = Size > 0 && (Data[Size - 1] & 1) != 0;
  const std::string text(reinterpret_cast<const char*>(Data), Size);
  std::unique_ptr<qv::TForm> form;
  try {
    form = qv::ReadForm(text, Options(designing));
  } catch (const qv::EReadError&) {
    return 0;
  }
  const std::string saved = qv::WriteForm(*form);
  std::unique_ptr<qv::TForm> again;
  try {
    again = qv::ReadForm(saved, Options(designing));
  } catch (const qv::Exception& e) {
    Fail("a saved form does not read back", std::string(e.what()) + "\n" + saved);
  }
  const std::string resaved = qv::WriteForm(*again);
  if (resaved != saved) Fail("a saved form reads back different", FirstDifference(saved, resaved));
  // Everything a form can set, written or left at its default, comes back as it was.
  const std::string state = qv::WritePublishedState(*form), restored = qv::WritePublishedState(*again);
  if (restored != state) Fail("a saved form reads back with other settings", FirstDifference(state, restored));
  // Drawing may refuse what it cannot draw with the library's own error; never with anything else.
  std::string first, second;
  try {
    first = DrawPanels(*form);
  } catch (const qv::Exception&) {
    return 0;
  }
  try {
    second = DrawPanels(*again);
  } catch (const qv::Exception& e) {
    Fail("a saved form does not draw, though the original did", e.what());
  }
  Check(first == second, "a saved form draws differently", saved);
  return 0;
}

}  // namespace qvfuzz
