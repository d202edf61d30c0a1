#pragma once
// TCanvas: the renderer contract that every drawing part of the library paints through.
//
// The public operations are non-virtual. Each one first decides whether there is anything to draw (an empty
// or inverted rectangle, fewer than two points, a NaN or infinite coordinate, an opacity of 0, a brush of kind
// bkNone, a stroke of thickness 0, or geometry wholly outside the clip draw nothing) and then calls a protected
// virtual that the backend implements. Opacity is clamped to 0..1.
//
// Coordinates are canvas pixels. The current matrix maps them to device coordinates; the clip is kept in
// device coordinates. A backend with a Scale() other than 1 multiplies device coordinates by it on output
// (high-DPI images), which nothing above the backend sees.
//
// Fill() fills shapes and text, Stroke() outlines them, Font() sets text. SaveState/RestoreState save and
// restore all three, the matrix and the clip.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "qv/rtl/Object.h"
#include "qv/rtl/Set.h"
#include "qv/rtl/TypeInfo.h"
#include "qv/ui/Types.h"

namespace qv {

class TBitmap;
class TBrush;
class TFont;
class TPathData;
class TStrokeBrush;

// Alignment of text inside its rectangle: leading is left (or top), trailing right (or bottom).
enum TTextAlign : uint8_t { txLeading, txCenter, txTrailing };
QV_ENUM_NAMES(TTextAlign, "txLeading", "txCenter", "txTrailing")

// tfRightToLeft swaps leading and trailing horizontally.
enum TFillTextFlag : uint8_t { tfRightToLeft };
QV_ENUM_NAMES(TFillTextFlag, "tfRightToLeft")
using TFillTextFlags = TSet<TFillTextFlag>;

class TCanvas : public TObject {
  QV_CLASS(TCanvas)
 public:
  ~TCanvas() override;

  // The current resources, owned by the canvas. The setters copy Source's contents.
  TBrush* Fill() const noexcept { return FFill.get(); }
  TStrokeBrush* Stroke() const noexcept { return FStroke.get(); }
  TFont* Font() const noexcept { return FFont.get(); }
  void SetFill(const TBrush* Source);
  void SetStroke(const TStrokeBrush* Source);
  void SetFont(const TFont* Source);

  // Output pixels per canvas pixel (2 for a double-resolution image); 1 for the recording canvas.
  float Scale() const noexcept { return FScale; }
  // The drawing area in canvas pixels (0 when a host did not say).
  float GetWidth() const noexcept { return FWidth; }
  float GetHeight() const noexcept { return FHeight; }

  // ---- state
  void SaveState();
  // Restores the state of the matching SaveState; without one it does nothing.
  void RestoreState() noexcept;
  int32_t StateDepth() const noexcept { return static_cast<int32_t>(FStates.size()); }

  // Narrows the clip to R (canvas coordinates, under the current matrix; a rotated matrix clips to R's
  // transformed outline, kept here as its device bounding box). An empty R clips everything away.
  void IntersectClipRect(const TRectF& R);
  // The clip in device coordinates; HasClip is false before the first IntersectClipRect.
  bool HasClip() const noexcept { return FHasClip; }
  TRectF GetClipRect() const noexcept { return FClip; }

  // The matrix from canvas to device coordinates. SetMatrix replaces it; MultiplyMatrix applies M first and
  // then the current matrix (new = M * current). Non-finite matrices are ignored.
  const TMatrix& GetMatrix() const noexcept { return FMatrix; }
  void SetMatrix(const TMatrix& M);
  void MultiplyMatrix(const TMatrix& M);

  // ---- shapes. Fill* use Fill(), Draw* use Stroke(). Corner radii of 0 give square corners.
  void FillRect(const TRectF& R, float XRadius, float YRadius, float Opacity = 1);
  void FillRect(const TRectF& R, float Opacity = 1) { FillRect(R, 0, 0, Opacity); }
  void DrawRect(const TRectF& R, float XRadius, float YRadius, float Opacity = 1);
  void DrawRect(const TRectF& R, float Opacity = 1) { DrawRect(R, 0, 0, Opacity); }
  void FillEllipse(const TRectF& R, float Opacity = 1);
  void DrawEllipse(const TRectF& R, float Opacity = 1);
  void DrawLine(TPointF P1, TPointF P2, float Opacity = 1);
  // FillPolygon and DrawPolygon close the outline; DrawPolyline leaves it open.
  void FillPolygon(std::span<const TPointF> Points, float Opacity = 1);
  void DrawPolygon(std::span<const TPointF> Points, float Opacity = 1);
  void DrawPolyline(std::span<const TPointF> Points, float Opacity = 1);
  void FillPath(const TPathData& Path, float Opacity = 1);
  void DrawPath(const TPathData& Path, float Opacity = 1);
  // Shape moved by each of Offsets in turn, filled (AFill) and then outlined (AOutline): what FillPath and
  // DrawPath of every moved copy draw. For markers by the thousand: a raster backend may rasterise the shape
  // once and copy the pixels.
  void StampPath(const TPathData& Shape, std::span<const TPointF> Offsets, bool AFill, bool AOutline,
                 float Opacity = 1);

  // ---- text, with Font() and filled with Fill(). Lines break at "\n" and, with WordWrap, between words to fit
  // R's width. The text block is aligned in R horizontally and vertically and, for a non-zero angle (degrees,
  // positive counter-clockwise on screen, like every angle of the chart classes: 90 reads bottom to top),
  // rotated about R's centre. Text is not clipped to R, and R may have a zero
  // width or height (centred text then centres on that line); an inverted R draws nothing.
  void FillText(const TRectF& R, const std::string& Text, bool WordWrap, float Opacity = 1, TFillTextFlags Flags = {},
                TTextAlign HAlign = txCenter, TTextAlign VAlign = txCenter, float AngleDegrees = 0);
  // The width of the widest line and the height of all lines of Text, unwrapped.
  float TextWidth(const std::string& Text);
  float TextHeight(const std::string& Text);
  // The rectangle the text occupies when laid out in R (unrotated, canvas coordinates): R.Left/R.Top with a
  // zero size for empty text.
  TRectF MeasureText(const TRectF& R, const std::string& Text, bool WordWrap, TTextAlign HAlign = txLeading,
                     TTextAlign VAlign = txLeading, TFillTextFlags Flags = {});

  // ---- bitmaps. Draws the part SrcRect of Bitmap (bitmap pixels, clipped to the bitmap) into DstRect;
  // HighSpeed picks nearest-neighbour sampling, otherwise smooth.
  void DrawBitmap(const TBitmap& Bitmap, const TRectF& SrcRect, const TRectF& DstRect, float Opacity = 1,
                  bool HighSpeed = false);
  void DrawBitmap(const TBitmap& Bitmap, const TRectF& DstRect, float Opacity = 1, bool HighSpeed = false);

  // Sets every pixel inside the clip to Color (not blended), whatever the matrix.
  void Clear(TAlphaColor Color);

 protected:
  TCanvas(float AWidth, float AHeight, float AScale);
  void SetSize(float AWidth, float AHeight) noexcept;

  // ---- the core every backend implements. Geometry comes in canvas coordinates; backends apply the current
  // matrix. Opacity is in (0, 1]; the resources are the current ones and are drawable.
  // Fills Path with Fill(); Bounds is Path's bounding rectangle (for gradients and bitmap brushes).
  virtual void DoFillPath(const TPathData& Path, const TRectF& Bounds, float Opacity) = 0;
  virtual void DoDrawPath(const TPathData& Path, float Opacity) = 0;
  virtual void DoFillText(const TRectF& R, const std::string& Text, bool WordWrap, float Opacity, TFillTextFlags Flags,
                          TTextAlign HAlign, TTextAlign VAlign, float AngleDegrees) = 0;
  virtual TRectF DoMeasureText(const TRectF& R, const std::string& Text, bool WordWrap, TFillTextFlags Flags,
                               TTextAlign HAlign, TTextAlign VAlign) = 0;
  // SrcRect lies within the bitmap and is not empty.
  virtual void DoDrawBitmap(const TBitmap& Bitmap, const TRectF& SrcRect, const TRectF& DstRect, float Opacity,
                            bool HighSpeed) = 0;
  virtual void DoClear(TAlphaColor Color) = 0;

  // State notifications, called after the base has updated its own state. Defaults do nothing.
  virtual void DoSaveState() {}
  virtual void DoRestoreState() noexcept {}
  virtual void DoSetMatrix(const TMatrix& /*M*/) {}
  // R in canvas coordinates under the current matrix, finite; an empty R clips everything away.
  virtual void DoIntersectClipRect(const TRectF& /*R*/) {}

  // Shape operations a backend may override for speed or to keep their identity; the defaults build a path
  // and call DoFillPath or DoDrawPath. Closed tells a polygon from a polyline.
  virtual void DoFillRect(const TRectF& R, float XRadius, float YRadius, float Opacity);
  virtual void DoDrawRect(const TRectF& R, float XRadius, float YRadius, float Opacity);
  virtual void DoFillEllipse(const TRectF& R, float Opacity);
  virtual void DoDrawEllipse(const TRectF& R, float Opacity);
  virtual void DoDrawLine(TPointF P1, TPointF P2, float Opacity);
  virtual void DoFillPolygon(std::span<const TPointF> Points, float Opacity);
  virtual void DoDrawPolygon(std::span<const TPointF> Points, bool Closed, float Opacity);
  // Bounds is Shape's bounding rectangle; AFill and AOutline are drawable. The default draws moved copies.
  virtual void DoStampPath(const TPathData& Shape, const TRectF& Bounds, std::span<const TPointF> Offsets, bool AFill,
                           bool AOutline, float Opacity);

  // Whether the current fill or stroke would paint anything.
  bool CanFill() const noexcept;
  bool CanStroke() const noexcept;
  // Whether geometry with the canvas-coordinate bounds R, grown by Margin canvas pixels, can touch the clip.
  bool MayBeVisible(const TRectF& R, float Margin) const noexcept;

 private:
  struct TState;
  // The clip leaves nothing to draw into.
  bool ClippedAway() const noexcept { return FHasClip && FClip.IsEmpty(); }

  std::unique_ptr<TBrush> FFill;
  std::unique_ptr<TStrokeBrush> FStroke;
  std::unique_ptr<TFont> FFont;
  TMatrix FMatrix;
  TRectF FClip;
  bool FHasClip = false;
  float FScale = 1;
  float FWidth = 0;
  float FHeight = 0;
  std::vector<std::unique_ptr<TState>> FStates;
};

// Saves the canvas state for its lifetime.
class TCanvasStateGuard {
 public:
  explicit TCanvasStateGuard(TCanvas& ACanvas) : FCanvas(ACanvas) { FCanvas.SaveState(); }
  ~TCanvasStateGuard() { FCanvas.RestoreState(); }
  TCanvasStateGuard(const TCanvasStateGuard&) = delete;
  TCanvasStateGuard& operator=(const TCanvasStateGuard&) = delete;

 private:
  TCanvas& FCanvas;
};

}  // namespace qv
