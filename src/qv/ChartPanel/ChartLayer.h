#pragma once
// Chart layers: a filled rectangle with an optional bitmap placed by one of nine image modes. A panel owns
// three: the whole-panel background, the foreground drawn over everything, and the plot-area background.
//
// The plot-area layer is drawn with the panel's vertical and horizontal axes. While one of them is zoomed the
// bitmap follows the data: its unzoomed placement is converted to axis values and mapped back through the
// zoom window, so it scrolls and scales with the zoom instead of staying fixed on the screen.

#include <memory>

#include "qv/ChartBasics/ChartConsts.h"
#include "qv/ChartPanel/ChartGraphics.h"

namespace qv {

class TBitmap;
class TBrush;
class TCanvas;
class TPropertyList;
class TQVChartAxis;
class TStrokeBrush;

// Published: Brush (solid white), Image, ImageMode (imCenter, always written), Pen (solid black), Transparent
// (false), Zoomable (true), Opacity, Visible.
class TQVChartLayer : public TQVChartGraphic {
  QV_CLASS(TQVChartLayer)
 public:
  TQVChartLayer();
  ~TQVChartLayer() override;

  // Owned by the layer; the setters copy Source's contents (null does nothing).
  TBrush* GetBrush() const noexcept { return FBrush.get(); }
  void SetBrush(const TBrush* Source);
  // Kept, copied and written to forms; the layer's drawing does not outline with it.
  TStrokeBrush* GetPen() const noexcept { return FPen.get(); }
  void SetPen(const TStrokeBrush* Source);
  TBitmap* GetImage() const noexcept { return FImage.get(); }
  void SetImage(const TBitmap* Source);

  // Ordinals above imProportionalCenter are kept but draw no bitmap.
  TImageMode GetImageMode() const noexcept { return FImageMode; }
  void SetImageMode(TImageMode Value);
  // True paints no fill.
  bool GetTransparent() const noexcept { return FTransparent; }
  void SetTransparent(bool Value);
  // True lets the bitmap follow the zoom of the axes handed to Draw.
  bool GetZoomable() const noexcept { return FZoomable; }
  void SetZoomable(bool Value);

  // The axes of the Draw with axes that is running; null outside it. Not owned.
  TQVChartAxis* GetVerticalAxis() const noexcept { return FVerticalAxis; }
  TQVChartAxis* GetHorizontalAxis() const noexcept { return FHorizontalAxis; }

  // Where imStretch, imProportional and imProportionalCenter put the bitmap in R: R itself for imStretch, an
  // empty bitmap or any other mode; otherwise the bitmap scaled up or down to fit with its aspect ratio, at
  // R's top-left corner (imProportional) or centred (imProportionalCenter).
  TRectF FitImageRect(const TRectF& R) const;

  // Brush contents, image mode, pen contents, bitmap, Transparent and Zoomable, then the element's settings.
  void Assign(const TPersistent* Source) override;

  using TQVChartGraphic::Draw;
  // Draws with the axes of the plot area (vertical first), which the layer holds only for this call: they are
  // put back as they were (cleared, after an outermost call) also when drawing raises.
  void Draw(TCanvas& Canvas, const TRectF& ARect, TQVChartAxis* VerticalAxis, TQVChartAxis* HorizontalAxis) override;

  static void Published(TPropertyList& List);

 protected:
  // The fill (unless Transparent), then the bitmap clipped to ARect, placed by ImageMode.
  void InternalDraw(TCanvas& Canvas, const TRectF& ARect) override;

 private:
  // The bitmap at its own place in R (no zoom).
  void DrawImagePlain(TCanvas& Canvas, const TRectF& R, float PX, float PY) const;
  // The bitmap pinned to the data under the axes' zoom windows.
  void DrawImageZoomed(TCanvas& Canvas, const TRectF& R, float PX, float PY) const;
  bool FollowsZoom() const noexcept;

  std::unique_ptr<TBrush> FBrush;
  TImageMode FImageMode = imCenter;
  std::unique_ptr<TStrokeBrush> FPen;
  std::unique_ptr<TBitmap> FImage;
  bool FTransparent = false;
  TQVChartAxis* FVerticalAxis = nullptr;
  TQVChartAxis* FHorizontalAxis = nullptr;
  bool FZoomable = true;
};

}  // namespace qv
