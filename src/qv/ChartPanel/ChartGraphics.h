#pragma once
// Graphic elements: the small persistent parts a chart panel paints besides its series (header and footer,
// labels and titles, shadows, gradients, image areas), each holding its appearance, telling its owner about
// every change and drawing itself into a rectangle.
//
// Construction: each class' constructor first runs its own initialisation (creates its sub-objects, sets the
// initial values) and then hooks the change callbacks of what it created; constructors run base first, so a
// derived class always finds its base initialised. Destruction clears the element's own callbacks before its
// sub-objects go, so freeing them never calls back into a half-destroyed owner.
//
// Drawing protocol: Draw(Canvas, R) asks Drawing(Canvas, R), which prepares the canvas and fires OnDrawing
// (the handler may veto), then InternalDraw and Drawn (which fires OnDraw). Draw does not test Visible; owners
// test it before calling. A rectangle without area draws nothing unless an OnDrawing handler insists.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "qv/ChartBasics/ChartConsts.h"
#include "qv/ChartBasics/DrawingTypes.h"
#include "qv/rtl/Classes.h"
#include "qv/rtl/TypeInfo.h"
#include "qv/ui/Persistent.h"
#include "qv/ui/Types.h"

namespace qv {

class TBitmap;
class TBrush;
class TCanvas;
class TFont;
class TPropertyList;
class TQVChartAxis;
class TQVCustomChartPanel;
class TQVDeltaFont;
class TStrokeBrush;

// Horizontal placement of an element's text.
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
QV_ENUM_NAMES(TAlignment, "taLeftJustify", "taRightJustify", "taCenter")

// Before a part draws: the handler may set DoDraw to false to suppress the drawing (or to true to force it).
using TQVChartDrawingEvent = std::function<void(TObject* Sender, TCanvas& Canvas, const TRectF& ARect, bool& DoDraw)>;
// After a part drew.
using TQVChartDrawEvent = std::function<void(TObject* Sender, TCanvas& Canvas, const TRectF& ARect)>;

// ---- TQVChartGraphic

// Base of every drawable panel part. Published: Visible (always written), Opacity (written when not 0).
class TQVChartGraphic : public TInterfacedPersistent {
  QV_CLASS(TQVChartGraphic)
 public:
  TQVChartGraphic();
  ~TQVChartGraphic() override;

  bool GetVisible() const noexcept { return FVisible; }
  // Stores and calls VisibleChanged (nothing when unchanged).
  void SetVisible(bool Value);
  float GetOpacity() const noexcept { return FOpacity; }
  // Clamped to 0..1 after the comparison with the old value; NaN is ignored.
  void SetOpacity(float Value);

  // The owner's change handler; the element is the sender.
  const TNotifyEvent& GetOnChange() const noexcept { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TQVChartDrawEvent& GetOnDraw() const noexcept { return FOnDraw; }
  void SetOnDraw(TQVChartDrawEvent Value) { FOnDraw = std::move(Value); }
  const TQVChartDrawingEvent& GetOnDrawing() const noexcept { return FOnDrawing; }
  void SetOnDrawing(TQVChartDrawingEvent Value) { FOnDrawing = std::move(Value); }

  // Copies Visible and Opacity from another element (raw values, no Changed); other classes raise
  // EConvertError.
  void Assign(const TPersistent* Source) override;
  // Free notification of a watched component: nothing to clear in the base.
  virtual void FreeNotification(TObject* AObject);

  // The drawing protocol described at the top of this file.
  virtual void Draw(TCanvas& Canvas, const TRectF& ARect);
  // The same with the axes of the plot area, vertical first; the base ignores them (layers follow zooming).
  virtual void Draw(TCanvas& Canvas, const TRectF& ARect, TQVChartAxis* VerticalAxis, TQVChartAxis* HorizontalAxis);

  // A new element of the same class with this one's settings; the caller owns it.
  std::unique_ptr<TQVChartGraphic> Clone() const;

  // Tiles Image over ARect starting at (X, Y): outer loop over x while x < ARect.Right, inner over y while
  // y < ARect.Bottom, each tile at the bitmap's natural size with the element's opacity. An empty or missing
  // bitmap draws nothing.
  void TiledDraw(TCanvas& Canvas, const TRectF& ARect, const TBitmap* Image, float X, float Y) const;
  // The same with tiles stretched to TileWidth x TileHeight. A tile size of 0 or less (or not finite) draws
  // nothing.
  void TiledDraw(TCanvas& Canvas, const TRectF& ARect, const TBitmap* Image, float TileWidth, float TileHeight, float X,
                 float Y) const;
  // Tiles of ImageRect's size starting at its top-left corner.
  void TiledDraw(TCanvas& Canvas, const TRectF& ARect, const TRectF& ImageRect, const TBitmap* Image) const;

  // Fires OnChange with the element as sender.
  virtual void Changed();
  // The change callback given to owned sub-objects: calls Changed.
  virtual void SenderChanged(TObject* Sender);

  static void Published(TPropertyList& List);

 protected:
  virtual void InternalDraw(TCanvas& Canvas, const TRectF& ARect) = 0;
  virtual void VisibleChanged();
  // Prepares the canvas and answers whether to draw: true for a rectangle with area, then OnDrawing may change it.
  virtual bool Drawing(TCanvas& Canvas, const TRectF& ARect);
  virtual void Drawn(TCanvas& Canvas, const TRectF& ARect);

  bool FVisible = true;
  float FOpacity = 1;
  TNotifyEvent FOnChange;
  TQVChartDrawEvent FOnDraw;
  TQVChartDrawingEvent FOnDrawing;
};

// ---- TQVChartGraphicArea

// An element with a fill brush (solid, fully transparent $0000000F at first) and an outline pen (solid black).
// It publishes nothing itself; descendants publish Brush and Pen.
class TQVChartGraphicArea : public TQVChartGraphic {
  QV_CLASS(TQVChartGraphicArea)
 public:
  TQVChartGraphicArea();
  ~TQVChartGraphicArea() override;

  // Owned by the element; the setters copy Source's contents.
  TBrush* GetBrush() const noexcept { return FBrush.get(); }
  void SetBrush(const TBrush* Source);
  TStrokeBrush* GetPen() const noexcept { return FPen.get(); }
  void SetPen(const TStrokeBrush* Source);

  // Brush and pen contents from another area, then the element's settings.
  void Assign(const TPersistent* Source) override;

 protected:
  // Draws nothing: an area exists for the canvas preparation of Drawing.
  void InternalDraw(TCanvas& Canvas, const TRectF& ARect) override;
  // Canvas fill := Brush, canvas stroke := Pen (thickness, cap, dash and join included).
  bool Drawing(TCanvas& Canvas, const TRectF& ARect) override;

  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TStrokeBrush> FPen;
};

// ---- TQVChartShadow

// A drop shadow of the plot area and of the legend: a black shape offset by Size pixels in Direction.
// Published: Brush, Direction (sdBottomRight), Size (3), Opacity, Visible.
class TQVChartShadow : public TQVChartGraphicArea {
  QV_CLASS(TQVChartShadow)
 public:
  TQVChartShadow();

  int32_t GetSize() const noexcept { return FSize; }
  void SetSize(int32_t Value);
  TQVShadowDirection GetDirection() const noexcept { return FDirection; }
  void SetDirection(TQVShadowDirection Value);
  // The shape drawn; the triangle-up style (ordinal 2) is stored as the rectangle.
  TQVShapeStyle GetStyle() const noexcept { return FStyle; }
  void SetStyle(TQVShapeStyle Value);

  // The shadow's rectangle for an object in ARect, s = Size, or CanvasRound(pen width + Size - 1) with a
  // canvas. Constrained keeps it inside ARect; otherwise ARect moved by s in Direction.
  TRectF ShadowRect(const TRectF& ARect, bool Constrained, TCanvas* Canvas = nullptr) const;
  // Where the object goes so that object and shadow together fill ARect (Constrained), or ARect itself.
  TRectF NonShadowRect(const TRectF& ARect, bool Constrained, TCanvas* Canvas = nullptr) const;

  using TQVChartGraphicArea::Draw;
  // Draws with AStyle and AOpacity instead of the shadow's own, restoring both afterwards (also on error).
  void Draw(TCanvas& Canvas, const TRectF& ARect, TQVShapeStyle AStyle, float AOpacity);

  // Size and direction, then the area's settings.
  void Assign(const TPersistent* Source) override;

  static void Published(TPropertyList& List);

 protected:
  // The shape into the constrained shadow rectangle with the canvas fill.
  void InternalDraw(TCanvas& Canvas, const TRectF& ARect) override;

 private:
  int32_t FSize = 3;
  TQVShadowDirection FDirection = sdBottomRight;
  TQVShapeStyle FStyle = ssRectangle;
};

// ---- TQVChartImageArea

// An area that can show a bitmap, placed by ImageOptions ({ioCenter, ioProportional} at first). It does not
// fill its rectangle; that is the owner's business.
class TQVChartImageArea : public TQVChartGraphicArea {
  QV_CLASS(TQVChartImageArea)
 public:
  TQVChartImageArea();
  ~TQVChartImageArea() override;

  // Owned; the setter copies Source's pixels.
  TBitmap* GetImage() const noexcept { return FImage.get(); }
  void SetImage(const TBitmap* Source);
  TImageOptions GetImageOptions() const noexcept { return FImageOptions; }
  // Options added by Value exclude others, in this order: ioCenter removes ioStretch and ioTile; ioTile
  // removes ioCenter and ioStretch; ioStretch removes ioCenter, ioProportional and ioTile; ioProportional
  // removes ioStretch.
  void SetImageOptions(TImageOptions Value);

  // Where the image goes in ARect under the current options (the first tile's rectangle when tiling).
  TRectF ImageRect(const TRectF& ARect) const;

  // Options and bitmap, then the area's settings.
  void Assign(const TPersistent* Source) override;

 protected:
  // The image, stretched into ImageRect or tiled at its size; nothing for an empty bitmap.
  void InternalDraw(TCanvas& Canvas, const TRectF& ARect) override;
  void DrawImage(TCanvas& Canvas, const TRectF& ARect);

  std::unique_ptr<TBitmap> FImage;
  TImageOptions FImageOptions = DefaultImageOptions;
};

// ---- TQVChartHeader

// The panel's header (a band at the top) or footer (a band at the bottom): an image and a text.
// Published: Alignment (taCenter), Angle (0), Text, FontFill, Font, Height, Width, Brush, Pen, Image,
// ImageOptions (always written), Opacity, Visible.
class TQVChartHeader : public TQVChartImageArea {
  QV_CLASS(TQVChartHeader)
 public:
  // With an owner the font starts as the owner's font and follows it as its base; the font fill is blue for a
  // header and red for a footer.
  TQVChartHeader(TQVCustomChartPanel* AOwner, bool IsHeader);
  ~TQVChartHeader() override;

  int32_t GetAngle() const noexcept { return FAngle; }
  // Stored modulo 360 (the remainder keeps the sign: -370 gives -10).
  void SetAngle(int32_t Value);
  const std::string& GetText() const noexcept { return FText; }
  void SetText(const std::string& Value);
  TAlignment GetAlignment() const noexcept { return FAlignment; }
  void SetAlignment(TAlignment Value);
  // The band's height; a value below the font size is raised to it, except while the owner panel is read
  // from a form: then the height is the one written, whatever came first in the file, the font or it.
  float GetHeight() const noexcept { return FHeight; }
  void SetHeight(float Value);
  float GetWidth() const noexcept { return FWidth; }
  void SetWidth(float Value);
  bool GetIsHeader() const noexcept { return FIsHeader; }

  // Owned; the setters copy Source's contents.
  TQVDeltaFont* GetFont() const noexcept { return FFont.get(); }
  void SetFont(const TFont* Source);
  TBrush* GetFontFill() const noexcept { return FFontFill.get(); }
  void SetFontFill(const TBrush* Source);

  // The band of ARect the header (top) or footer (bottom) occupies.
  TRectF BandRect(const TRectF& ARect) const;

  // Angle, text, alignment, height, width, font and font fill, then the image area's settings.
  void Assign(const TPersistent* Source) override;

  static void Published(TPropertyList& List);

 protected:
  // The image into the band, then the text word-wrapped in the band, vertically centred.
  void InternalDraw(TCanvas& Canvas, const TRectF& ARect) override;
  // Canvas font and fill for the text, then the area preparation.
  bool Drawing(TCanvas& Canvas, const TRectF& ARect) override;

 private:
  TQVCustomChartPanel* FOwnerPanel = nullptr;
  int32_t FAngle = 0;
  std::string FText;
  TAlignment FAlignment = taCenter;
  float FHeight = 0;
  float FWidth = 0;
  bool FIsHeader = false;
  std::unique_ptr<TQVDeltaFont> FFont;
  std::unique_ptr<TBrush> FFontFill;
};

// ---- TQVCustomChartLabel

// Text settings: font, font fill (solid black), alignment, angle, and a text.
class TQVCustomChartLabel : public TQVChartGraphic {
  QV_CLASS(TQVCustomChartLabel)
 public:
  TQVCustomChartLabel();
  ~TQVCustomChartLabel() override;

  int32_t GetAngle() const noexcept { return FAngle; }
  // Stored modulo 360, the remainder keeping the sign.
  void SetAngle(int32_t Value);
  virtual std::string GetText() const;
  virtual void SetText(const std::string& Value);
  TAlignment GetAlignment() const noexcept { return FAlignment; }
  void SetAlignment(TAlignment Value);

  // Owned; the setters copy Source's contents.
  TQVDeltaFont* GetFont() const noexcept { return FFont.get(); }
  virtual void SetFont(const TFont* Source);
  TBrush* GetFontFill() const noexcept { return FFontFill.get(); }
  void SetFontFill(const TBrush* Source);

  // Alignment, angle, text and font-fill contents, then the font through SetFont, then the element's settings.
  void Assign(const TPersistent* Source) override;

 protected:
  // The text in ARect on one line, vertically centred; nothing when the text is empty, the label invisible
  // or its opacity 0.
  void InternalDraw(TCanvas& Canvas, const TRectF& ARect) override;
  // Canvas font := Font, canvas fill := FontFill.
  bool Drawing(TCanvas& Canvas, const TRectF& ARect) override;

  int32_t FAngle = 0;
  std::string FText;
  std::unique_ptr<TQVDeltaFont> FFont;
  TAlignment FAlignment = taCenter;
  std::unique_ptr<TBrush> FFontFill;
};

// Text settings without text (axis tick labels; the legend builds on it).
// Published: Alignment (taCenter), Font, FontFill, Angle (0), Opacity, Visible.
class TQVChartLabelMetaData : public TQVCustomChartLabel {
  QV_CLASS(TQVChartLabelMetaData)
 public:
  TQVChartLabelMetaData() = default;
  static void Published(TPropertyList& List);
};

// A text element (axis titles). Published: those of TQVChartLabelMetaData and Text.
class TQVChartLabel : public TQVChartLabelMetaData {
  QV_CLASS(TQVChartLabel)
 public:
  TQVChartLabel() = default;
  static void Published(TPropertyList& List);
};

// ---- TQVChartGradient

// A two-colour gradient backdrop. Published: Direction (gdTopToBottom), Coarseness (1), StartColor
// ($FFFFFF00), EndColor ($FFFFFFFF), Opacity, Visible.
class TQVChartGradient : public TQVChartGraphic {
  QV_CLASS(TQVChartGradient)
 public:
  TQVChartGradient() = default;

  // The width of the gradient's bands; 0 or less is stored as 1.
  int32_t GetCoarseness() const noexcept { return FCoarseness; }
  void SetCoarseness(int32_t Value);
  TAlphaColor GetEndColor() const noexcept { return FEndColor; }
  void SetEndColor(TAlphaColor Value);
  TAlphaColor GetStartColor() const noexcept { return FStartColor; }
  void SetStartColor(TAlphaColor Value);
  TGradientDirection GetDirection() const noexcept { return FDirection; }
  void SetDirection(TGradientDirection Value);

  // Coarseness, end colour, start colour and direction, then the element's settings.
  void Assign(const TPersistent* Source) override;

  static void Published(TPropertyList& List);

 protected:
  // The gradient from StartColor to EndColor over ARect.
  void InternalDraw(TCanvas& Canvas, const TRectF& ARect) override;

 private:
  int32_t FCoarseness = 1;
  TAlphaColor FEndColor = 0xFFFFFFFF;
  TAlphaColor FStartColor = 0xFFFFFF00;
  TGradientDirection FDirection = gdTopToBottom;
};

}  // namespace qv
