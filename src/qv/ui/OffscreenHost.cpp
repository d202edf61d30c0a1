#include "qv/ui/OffscreenHost.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "qv/rtl/Exceptions.h"
#include "qv/rtl/SysUtils.h"
#include "qv/ui/Bitmap.h"
#include "qv/ui/CairoCanvas.h"
#include "qv/ui/UiThread.h"

namespace qv {

namespace {

// Folds ASCII letters alone, so the locale has no influence: "Plot.PNG" gives ".png", with its
// dot.
std::string LowerExtension(const std::string& Path) {
  std::string ext = std::filesystem::path(Path).extension().string();
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

// Gives the root the size of a render for a scope, and its own size back at the end.
class TRootSizeScope {
 public:
  TRootSizeScope(TControl& ARoot, float AWidth, float AHeight)
      : FRoot(ARoot), FWidth(ARoot.GetWidth()), FHeight(ARoot.GetHeight()) {
    // The position is passed back unchanged, so this changes nothing but the size.
    FRoot.SetBounds(FRoot.GetPosition()->GetX(), FRoot.GetPosition()->GetY(), AWidth, AHeight);
  }
  ~TRootSizeScope() { FRoot.SetBounds(FRoot.GetPosition()->GetX(), FRoot.GetPosition()->GetY(), FWidth, FHeight); }
  TRootSizeScope(const TRootSizeScope&) = delete;
  TRootSizeScope& operator=(const TRootSizeScope&) = delete;

 private:
  TControl& FRoot;
  float FWidth;
  float FHeight;
};

void CheckRenderSize(float AWidth, float AHeight) {
  if (!(AWidth >= 1) || !(AHeight >= 1) || !std::isfinite(AWidth) || !std::isfinite(AHeight))
    throw EInvalidArgument("Cannot render an empty area (" + std::to_string(AWidth) + " x " + std::to_string(AHeight) +
                           " pixels)");
}

// Rounds up so that a fractional edge keeps its pixels: 100.2 gives 101. The cap keeps the cast
// within int32_t.
int32_t ImageSide(float Size) { return static_cast<int32_t>(std::min(std::ceil(Size), 1e9f)); }

// Refuses, before anything is allocated or painted, an image of AWidth x AHeight at AScale that no bitmap can
// hold. What names the render in the message.
void CheckImageSize(float AWidth, float AHeight, float AScale, const std::string& What) {
  if (!std::isfinite(AScale) || AScale <= 0) return;  // the image canvas explains that
  const double w = std::ceil(double(ImageSide(AWidth)) * AScale - 1e-6);
  const double h = std::ceil(double(ImageSide(AHeight)) * AScale - 1e-6);
  if (w <= TBitmap::MaxSide && h <= TBitmap::MaxSide && TBitmap::SizeAllowed(int64_t(w), int64_t(h))) return;
  // The sides written as decimal numbers: a huge scale takes them beyond the 64-bit integers.
  throw EInvalidArgument("Cannot render " + What + ": an image of " + FloatToStr(w) + " x " + FloatToStr(h) +
                         " pixels is larger than a bitmap can be (" + std::to_string(TBitmap::MaxSide) +
                         " pixels a side, " + std::to_string(TBitmap::MaxPixels) + " in all)");
}

}  // namespace

TOffscreenHost::TOffscreenHost() = default;

TOffscreenHost::TOffscreenHost(TControl* ARoot) { SetRoot(ARoot); }

TOffscreenHost::TOffscreenHost(std::unique_ptr<TControl> ARoot) { SetRoot(std::move(ARoot)); }

TOffscreenHost::~TOffscreenHost() = default;

void TOffscreenHost::SetScale(float Value) {
  if (!std::isfinite(Value) || Value <= 0) throw EInvalidArgument("The scale must be a positive number");
  if (Value == FScale) return;
  FScale = Value;
  // The next ProcessFrame then finds the canvas at the old scale and makes a new one.
  Repaint();
}

TControl* TOffscreenHost::CheckedRoot() const {
  TControl* root = Root();
  if (root == nullptr) throw EInvalidArgument("Nothing to render: the host has no root control");
  return root;
}

// ---- frames

bool TOffscreenHost::ProcessFrame() {
  // Work handed back by other threads (a query's result, say) lands before the frame is painted.
  RunPostedTasks();
  if (!IsDirty()) return false;
  TControl* root = Root();
  if (root == nullptr || !(root->GetWidth() >= 1) || !(root->GetHeight() >= 1)) {
    MarkClean();
    return false;
  }
  const int32_t w = ImageSide(root->GetWidth()), h = ImageSide(root->GetHeight());
  if (FFrameCanvas == nullptr || FFrameCanvas->GetWidth() != float(w) || FFrameCanvas->GetHeight() != float(h) ||
      FFrameCanvas->Scale() != FScale)
    FFrameCanvas = TCairoCanvas::CreateImage(w, h, FScale);
  FFrameCanvas->Clear(TAlphaColors::Null);
  PaintFrame(*FFrameCanvas);
  if (FFrame == nullptr) FFrame = std::make_unique<TBitmap>();
  FFrameCanvas->CopyToBitmap(*FFrame);
  return true;
}

// ---- painting and rendering

void TOffscreenHost::PaintTo(TCanvas& Canvas) {
  if (TControl* root = Root()) root->PaintTree(Canvas, true);
}

std::unique_ptr<TBitmap> TOffscreenHost::RenderToBitmap() {
  TControl* root = CheckedRoot();
  return RenderToBitmap(root->GetWidth(), root->GetHeight(), FScale);
}

std::unique_ptr<TBitmap> TOffscreenHost::RenderToBitmap(float AWidth, float AHeight, float AScale) {
  TControl* root = CheckedRoot();
  CheckRenderSize(AWidth, AHeight);
  CheckImageSize(AWidth, AHeight, AScale, "an image");
  TRootSizeScope size(*root, AWidth, AHeight);
  auto canvas = TCairoCanvas::CreateImage(ImageSide(AWidth), ImageSide(AHeight), AScale);
  root->PaintTree(*canvas, true);
  return canvas->ToBitmap();
}

void TOffscreenHost::RenderToFile(const std::string& Path) {
  TControl* root = CheckedRoot();
  RenderToFile(Path, root->GetWidth(), root->GetHeight(), FScale);
}

void TOffscreenHost::RenderToFile(const std::string& Path, float AWidth, float AHeight, float AScale) {
  const std::string ext = LowerExtension(Path);
  if (ext != ".png" && ext != ".svg" && ext != ".pdf")
    throw Exception("Cannot render to '" + Path + "': unknown file type '" + ext + "' (use .png, .svg or .pdf)");
  CheckedRoot();
  CheckRenderSize(AWidth, AHeight);
  if (ext == ".png") CheckImageSize(AWidth, AHeight, AScale, "'" + Path + "'");
  if (ext == ".png")
    RenderPng(Path, AWidth, AHeight, AScale);
  else
    RenderDocument(Path, ext == ".pdf", AWidth, AHeight);
}

void TOffscreenHost::RenderPng(const std::string& Path, float AWidth, float AHeight, float AScale) {
  // The bitmap writes through a temporary file, so a failure leaves no partial file.
  RenderToBitmap(AWidth, AHeight, AScale)->SaveToFile(Path);
}

void TOffscreenHost::RenderDocument(const std::string& Path, bool Pdf, float AWidth, float AHeight) {
  // A document canvas writes its file only when it is finished, through a temporary file beside Path; a
  // failed paint discards the document, so that neither a partial file nor a changed old one is left.
  TControl* root = Root();
  TRootSizeScope size(*root, AWidth, AHeight);
  auto canvas = Pdf ? TCairoCanvas::CreatePdf(Path, AWidth, AHeight) : TCairoCanvas::CreateSvg(Path, AWidth, AHeight);
  try {
    root->PaintTree(*canvas, true);
  } catch (...) {
    canvas->Discard();
    throw;
  }
  canvas->Finish();
}

}  // namespace qv
