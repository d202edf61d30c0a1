/*
 * Paints a panel's picture into an off-screen cairo image, copies that to a bitmap and draws the
 * bitmap until it is cleared. Render and DrawTo do not test the target, so Serves must have
 * accepted it first; Holds then tells whether Render can be skipped.
 */
#include "qv/ChartPanel/PanelLayerCache.h"

#include <cmath>

#include "qv/ui/CairoCanvas.h"

namespace qv {

namespace {

// The tolerance absorbs float noise: an offset of 3.0000004 passes, 3.01 does not.
bool IsWhole(double V) noexcept { return std::fabs(V - std::round(V)) < 1e-6; }

// The image side, in canvas pixels, for a panel side.
int32_t ImageSide(float Side) noexcept { return static_cast<int32_t>(std::ceil(double(Side) - 1e-6)); }

}  // namespace

TQVPanelLayerCache::TQVPanelLayerCache() = default;
TQVPanelLayerCache::~TQVPanelLayerCache() = default;

bool TQVPanelLayerCache::Serves(const TCanvas& Target, float AWidth, float AHeight) noexcept {
  if (!Target.InheritsFrom(TCairoCanvas::StaticClass())) return false;
  // Written as negated comparisons so that NaN is refused too.
  if (!(AWidth >= 1) || !(AHeight >= 1)) return false;
  const float scale = Target.Scale();
  if (!std::isfinite(scale) || scale <= 0 || double(AWidth) * scale > 32767 || double(AHeight) * scale > 32767)
    return false;
  const TMatrix& m = Target.GetMatrix();
  return m.m11 == 1 && m.m22 == 1 && m.m12 == 0 && m.m21 == 0 && IsWhole(m.m31 * scale) && IsWhole(m.m32 * scale);
}

bool TQVPanelLayerCache::Holds(const TCanvas& Target, float AWidth, float AHeight) const noexcept {
  return FValid && FWidth == AWidth && FHeight == AHeight && FScale == Target.Scale();
}

void TQVPanelLayerCache::Render(const TCanvas& Target, float AWidth, float AHeight,
                                const std::function<void(TCanvas&)>& Paint) {
  // The old picture is invalid from here, so an exception from Paint leaves the cache empty.
  Clear();
  const int32_t w = ImageSide(AWidth), h = ImageSide(AHeight);
  const float scale = Target.Scale();
  if (FImage == nullptr || FImage->GetWidth() != float(w) || FImage->GetHeight() != float(h) ||
      FImage->Scale() != scale)
    FImage = TCairoCanvas::CreateImage(w, h, scale);
  FImage->Clear(TAlphaColors::Null);
  Paint(*FImage);
  FImage->CopyToBitmap(FBitmap);
  FWidth = AWidth;
  FHeight = AHeight;
  FScale = scale;
  FValid = true;
}

void TQVPanelLayerCache::DrawTo(TCanvas& Target) const {
  if (!FValid) return;
  const TRectF source(0, 0, float(FBitmap.Width()), float(FBitmap.Height()));
  // Dividing by the scale returns to canvas units: 202 bitmap pixels at scale 2 cover 101.
  Target.DrawBitmap(FBitmap, source, TRectF(0, 0, source.Right / FScale, source.Bottom / FScale), 1, true);
}

}  // namespace qv
