#pragma once
// TQVPanelLayerCache: the picture of a panel below its overlays, kept between frames.
//
// A chart panel paints its background, axes, grid, series, legend and layers (its "layer") and then, on top,
// its overlays: the cross-hair, the rubber band, the value hint and whatever PaintOverlay draws. Frames in
// which only an overlay changed (a mouse move) need not draw the layer again: the panel copies it from this
// cache and draws the overlays over the copy.
//
// The cache holds one image at the output resolution of the canvas it was made for. It serves only canvases
// where copying the image gives the same pixels as drawing: cairo canvases whose matrix moves the panel by
// whole output pixels (no scaling, no rotation). Nothing here decides when the picture is out of date: the
// panel clears the cache whenever something below the overlays changes.

#include <functional>
#include <memory>

#include "qv/ui/Bitmap.h"

namespace qv {

class TCanvas;
class TCairoCanvas;

class TQVPanelLayerCache {
 public:
  TQVPanelLayerCache();
  ~TQVPanelLayerCache();
  TQVPanelLayerCache(const TQVPanelLayerCache&) = delete;
  TQVPanelLayerCache& operator=(const TQVPanelLayerCache&) = delete;

  // Whether Target can be served a picture of AWidth x AHeight canvas pixels (see the top of this file).
  static bool Serves(const TCanvas& Target, float AWidth, float AHeight) noexcept;
  // A picture is held for that size at Target's output scale.
  bool Holds(const TCanvas& Target, float AWidth, float AHeight) const noexcept;
  // Draws a new picture with Paint, which draws in the panel's local coordinates onto the canvas it is given.
  // The picture is dropped when Paint raises.
  void Render(const TCanvas& Target, float AWidth, float AHeight, const std::function<void(TCanvas&)>& Paint);
  // Copies the picture into Target at its local origin.
  void DrawTo(TCanvas& Target) const;
  // Drops the picture (its memory is kept for the next one).
  void Clear() noexcept { FValid = false; }
  bool IsEmpty() const noexcept { return !FValid; }

 private:
  std::unique_ptr<TCairoCanvas> FImage;  // kept for the next picture of the same size
  TBitmap FBitmap;
  float FWidth = 0, FHeight = 0, FScale = 0;
  bool FValid = false;
};

}  // namespace qv
