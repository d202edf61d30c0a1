#pragma once
// TOffscreenHost: hosts a control tree without a window: for programs that draw charts into files or images
// (SaveChartToFile in qv/ChartPanel/ChartSave.h is the one-call form for a chart panel), the command-line
// program and the tests.
//
// The host paints its root control (at the root's local coordinates, whatever the root's Position) into any
// canvas, into an image or into a PNG, SVG or PDF file. As every host (qv/ui/ControlHost.h) it is the root's
// repaint handler: a Repaint anywhere in the tree marks the host dirty, and ProcessFrame paints one frame into
// the host's own image (its "screen") when it is dirty. Mouse events are injected in root coordinates.

#include <cstdint>
#include <memory>
#include <string>

#include "qv/ui/ControlHost.h"

namespace qv {

class TBitmap;
class TCanvas;
class TCairoCanvas;

class TOffscreenHost : public TControlHost {
 public:
  TOffscreenHost();
  // Hosts ARoot without owning it.
  explicit TOffscreenHost(TControl* ARoot);
  // Hosts and owns ARoot.
  explicit TOffscreenHost(std::unique_ptr<TControl> ARoot);
  ~TOffscreenHost() override;

  // Output pixels per canvas pixel for ProcessFrame and the image renders without an explicit scale;
  // positive and finite, else EInvalidArgument. Default 1.
  float GetScale() const noexcept { return FScale; }
  void SetScale(float Value);

  // ---- frames
  // Runs the tasks posted to the user-interface thread (qv/ui/UiThread.h), then, when dirty and a root of at
  // least 1 x 1 pixel is hosted: paints the tree into the frame image and answers
  // true; otherwise false. The host is clean afterwards either way.
  bool ProcessFrame();
  // The last painted frame, or null before the first.
  const TBitmap* Frame() const noexcept { return FFrame.get(); }

  // ---- painting and rendering
  // Paints the tree into Canvas at its current matrix, as an image (controls see IsPaintingToBitmap).
  // Nothing without a root.
  void PaintTo(TCanvas& Canvas);
  // The tree in an image of the root's size at the host's scale, or of AWidth x AHeight canvas pixels at
  // AScale, for which the root is resized (and given its size back afterwards). Raises EInvalidArgument
  // without a root or for an empty image or one larger than a bitmap can be (before anything is painted).
  std::unique_ptr<TBitmap> RenderToBitmap();
  std::unique_ptr<TBitmap> RenderToBitmap(float AWidth, float AHeight, float AScale = 1);
  // The same into a file chosen by Path's extension (any case): ".png" (an image at the scale), ".svg" or
  // ".pdf" (documents of AWidth x AHeight points; the scale does not apply). An unknown extension, a missing
  // root, an empty size or a file that cannot be written raise an Exception; a failed render leaves no file
  // behind (nor touches an existing one).
  void RenderToFile(const std::string& Path);
  void RenderToFile(const std::string& Path, float AWidth, float AHeight, float AScale = 1);

 private:
  TControl* CheckedRoot() const;
  void RenderPng(const std::string& Path, float AWidth, float AHeight, float AScale);
  void RenderDocument(const std::string& Path, bool Pdf, float AWidth, float AHeight);

  std::unique_ptr<TCairoCanvas> FFrameCanvas;
  std::unique_ptr<TBitmap> FFrame;
  float FScale = 1;
};

}  // namespace qv
