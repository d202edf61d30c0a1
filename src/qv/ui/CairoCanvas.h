#pragma once
// TCairoCanvas: the canvas backend that draws geometry with cairo and text with Pango.
//
// Targets: an image in memory (saved as PNG), an SVG or a PDF file (text stays text), or a drawing context a
// host hands in. Drawing is anti-aliased; a stroke of odd integer device width along a horizontal or vertical
// line whose coordinates fall on whole device pixels is moved half a pixel so it covers whole pixel rows or
// columns instead of blurring over two.

#include <cstdint>
#include <memory>
#include <string>

#include "qv/ui/Canvas.h"

struct _cairo;

namespace qv {

class TBitmap;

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
