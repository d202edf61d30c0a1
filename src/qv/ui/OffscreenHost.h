#pragma once
// TOffscreenHost: hosts a control tree without a window: for programs that draw charts into files or images
// (SaveChartToFile in qv/ChartPanel/ChartSave.h is the one-call form for a chart panel), the command-line
// program and the tests.
//
// The host paints its root control (at the root's local coordinates, whatever the root's Position) into any
// canvas, into an image or into a PNG, SVG or PDF file. It installs itself as the root's repaint handler: a
// Repaint anywhere in the tree marks the host dirty, and ProcessFrame paints one frame into the host's own
// image (its "screen") when it is dirty. Mouse events injected in root coordinates go through a TMouseRouter.
//
// The root is either owned (given as a unique_ptr) or watched: a root destroyed elsewhere leaves the host
// without a root.

#include <cstdint>
#include <memory>
#include <string>

#include "qv/ui/Controls.h"

namespace qv {

class TBitmap;
class TCanvas;
class TCairoCanvas;

class TOffscreenHost {
 public:
  TOffscreenHost();
  // Hosts ARoot without owning it.
  explicit TOffscreenHost(TControl* ARoot);
  // Hosts and owns ARoot.
  explicit TOffscreenHost(std::unique_ptr<TControl> ARoot);
  ~TOffscreenHost();
  TOffscreenHost(const TOffscreenHost&) = delete;
  TOffscreenHost& operator=(const TOffscreenHost&) = delete;

  TControl* Root() const noexcept;
  // Hosts Value without owning it (an owned former root is deleted); null leaves the host empty.
  void SetRoot(TControl* Value);
  void SetRoot(std::unique_ptr<TControl> Value);

  // Output pixels per canvas pixel for ProcessFrame and the image renders without an explicit scale;
  // positive and finite, else EInvalidArgument. Default 1.
  float GetScale() const noexcept { return FScale; }
  void SetScale(float Value);

  // ---- frames
  // Marks the host dirty.
  void Repaint() noexcept { FDirty = true; }
  bool IsDirty() const noexcept { return FDirty; }
  // When dirty and a root of at least 1 x 1 pixel is hosted: paints the tree into the frame image and answers
  // true; otherwise false. The host is clean afterwards either way.
  bool ProcessFrame();
  // The last painted frame, or null before the first.
  const TBitmap* Frame() const noexcept { return FFrame.get(); }
  int32_t FrameCount() const noexcept { return FFrameCount; }

  // ---- painting and rendering
  // Paints the tree into Canvas at its current matrix, as an image (controls see IsPaintingToBitmap).
  // Nothing without a root.
  void PaintTo(TCanvas& Canvas);
  // The tree in an image of the root's size at the host's scale, or of AWidth x AHeight canvas pixels at
  // AScale, for which the root is resized (and given its size back afterwards). Raises EInvalidArgument
  // without a root or for an empty or oversized image.
  std::unique_ptr<TBitmap> RenderToBitmap();
  std::unique_ptr<TBitmap> RenderToBitmap(float AWidth, float AHeight, float AScale = 1);
  // The same into a file chosen by Path's extension (any case): ".png" (an image at the scale), ".svg" or
  // ".pdf" (documents of AWidth x AHeight points; the scale does not apply). An unknown extension, a missing
  // root, an empty size or a file that cannot be written raise an Exception; a failed render leaves no file
  // behind (nor touches an existing one).
  void RenderToFile(const std::string& Path);
  void RenderToFile(const std::string& Path, float AWidth, float AHeight, float AScale = 1);

  // ---- mouse, in root coordinates
  void MouseDown(float X, float Y, TMouseButton Button = mbLeft, TShiftState Shift = {});
  void MouseMove(float X, float Y, TShiftState Shift = {});
  void MouseUp(float X, float Y, TMouseButton Button = mbLeft, TShiftState Shift = {});
  // A left press and release at one point.
  void Click(float X, float Y, TShiftState Shift = {});
  bool MouseWheel(float X, float Y, int32_t WheelDelta, TShiftState Shift = {});
  void MouseLeave();
  TControl* Hovered() const noexcept;
  TControl* Captured() const noexcept;

 private:
  void Attach(TControl* Value);
  void Detach();
  TControl* CheckedRoot() const;
  void RenderPng(const std::string& Path, float AWidth, float AHeight, float AScale);
  void RenderDocument(const std::string& Path, bool Pdf, float AWidth, float AHeight);

  TMouseRouter FRouter;                  // watches the root
  std::unique_ptr<TControl> FOwnedRoot;  // when owned
  std::unique_ptr<TCairoCanvas> FFrameCanvas;
  std::unique_ptr<TBitmap> FFrame;
  float FScale = 1;
  bool FDirty = true;
  int32_t FFrameCount = 0;
};

}  // namespace qv
