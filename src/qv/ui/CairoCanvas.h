#pragma once
// TCairoCanvas: the canvas backend that draws geometry with cairo and text with Pango.
//
// Targets: an image in memory (saved as PNG), an SVG or a PDF file (text stays text), or a drawing context a
// host hands in. Drawing is anti-aliased; a stroke of odd integer device width along a horizontal or vertical
// line whose coordinates fall on whole device pixels is moved half a pixel so it covers whole pixel rows or
// columns instead of blurring over two.
//
// In an SVG document text is written as <text> elements (one per laid-out line, at Pango's baseline and
// anchor, with font family, size, weight, style, decorations, colour, opacity, rotation and the clip the text
// had), so that it can be selected, searched and read; the elements come after the page's drawing, so text
// lies over the shapes drawn after it, where the PNG would draw those shapes over it. Paths, fills,
// gradients, clips and images are cairo's.
//
// Text is laid out (drawn and measured) from its first MaxLayoutLines lines only, each cut after
// MaxLayoutLineLength code points, and from at most MaxLayoutCodePoints code points in all: far more than a
// canvas of 32,767 pixels a side shows at a legible size, and a caption of hundreds of megabytes then costs
// the layout no more time and memory than that.

#include <cstdint>
#include <memory>
#include <string>

#include "qv/ui/Canvas.h"

struct _cairo;

namespace qv {

class TBitmap;

inline constexpr size_t MaxLayoutLines = 1000;
inline constexpr size_t MaxLayoutLineLength = 5000;
inline constexpr size_t MaxLayoutCodePoints = 100000;

class TCairoCanvas : public TCanvas {
  QV_CLASS(TCairoCanvas)
 public:
  // Draws into Context, which stays the caller's (not owned, not finished). AWidth/AHeight give the drawing
  // area in canvas pixels and AScale the device pixels per canvas pixel the context is already set up for.
  explicit TCairoCanvas(_cairo* Context, float AWidth = 0, float AHeight = 0, float AScale = 1);
  ~TCairoCanvas() override;

  // A transparent image of AWidth x AHeight canvas pixels, AWidth*AScale x AHeight*AScale pixels in memory.
  // Sizes below 1 or above 32767 output pixels, or a non-finite scale, raise EInvalidArgument.
  static std::unique_ptr<TCairoCanvas> CreateImage(int32_t AWidth, int32_t AHeight, float AScale = 1);
  // Vector documents of AWidth x AHeight points (canvas pixels). The file is written by Finish (or by the
  // destructor, which swallows errors); Path's directory must exist and be writable, or EInvalidArgument.
  static std::unique_ptr<TCairoCanvas> CreateSvg(const std::string& Path, float AWidth, float AHeight);
  static std::unique_ptr<TCairoCanvas> CreatePdf(const std::string& Path, float AWidth, float AHeight);

  // Image targets: the pixels so far, and a PNG file of them (written through TBitmap). Other targets raise
  // EInvalidArgument.
  std::unique_ptr<TBitmap> ToBitmap() const;
  void CopyToBitmap(TBitmap& Dest) const;
  void SaveToPng(const std::string& Path) const;

  // Vector targets: ends the document and writes the file; raises Exception when it cannot be written (no
  // partial file is left). Further drawing does nothing. For other targets it flushes.
  void Finish();
  // Vector targets: drops the document, so that neither Finish nor the destructor writes a file (for a paint
  // that failed). Further drawing does nothing.
  void Discard();

  bool IsImage() const noexcept;
  // The cairo context drawn into (owned by the canvas unless handed in).
  _cairo* Context() const noexcept;

 protected:
  void DoFillPath(const TPathData& Path, const TRectF& Bounds, float Opacity) override;
  void DoDrawPath(const TPathData& Path, float Opacity) override;
  void DoFillText(const TRectF& R, const std::string& Text, bool WordWrap, float Opacity, TFillTextFlags Flags,
                  TTextAlign HAlign, TTextAlign VAlign, float AngleDegrees) override;
  TRectF DoMeasureText(const TRectF& R, const std::string& Text, bool WordWrap, TFillTextFlags Flags, TTextAlign HAlign,
                       TTextAlign VAlign) override;
  void DoDrawBitmap(const TBitmap& Bitmap, const TRectF& SrcRect, const TRectF& DstRect, float Opacity,
                    bool HighSpeed) override;
  void DoClear(TAlphaColor Color) override;
  void DoSaveState() override;
  void DoRestoreState() noexcept override;
  void DoSetMatrix(const TMatrix& M) override;
  void DoIntersectClipRect(const TRectF& R) override;

  void DoFillRect(const TRectF& R, float XRadius, float YRadius, float Opacity) override;
  void DoFillEllipse(const TRectF& R, float Opacity) override;
  void DoStampPath(const TPathData& Shape, const TRectF& Bounds, std::span<const TPointF> Offsets, bool AFill,
                   bool AOutline, float Opacity) override;
  void DoDrawRect(const TRectF& R, float XRadius, float YRadius, float Opacity) override;
  void DoDrawLine(TPointF P1, TPointF P2, float Opacity) override;
  void DoDrawPolygon(std::span<const TPointF> Points, bool Closed, float Opacity) override;

 private:
  struct TImpl;
  TCairoCanvas(std::unique_ptr<TImpl> AImpl, float AWidth, float AHeight, float AScale);
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace qv
