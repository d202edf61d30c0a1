/*
 * Draws the decorative parts of a chart: shadows, image areas, header and footer bands, text
 * labels and colour gradients. Draw runs in three steps: Drawing prepares the canvas and asks the
 * OnDrawing handler, InternalDraw paints, and Drawn tells the OnDraw handler. Setters compare
 * first, store the new value and call Changed, which passes the object to FOnChange; the owned
 * brushes, pens, fonts and images reach the same point through SenderChanged. Assign copies fields
 * level by level up the class chain, and destructors clear FOnChange before the owned parts go
 * away.
 */
#include "qv/ChartPanel/ChartGraphics.h"

#include <cmath>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/Painters.h"
#include "qv/ChartBasics/QVObjects.h"
#include "qv/ChartBasics/Structures.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/rtl/Restore.h"
#include "qv/ui/Bitmap.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/Properties.h"

namespace qv {

namespace {

// A tiled image of more tiles than this is not drawn: the loops stay short whatever the sizes.
constexpr double MaxTiles = 250000;

// Creates a header from its class alone. The constructor needs a panel and a role, so
// MakeInstanceNoOwner does not fit; the result has no panel and sits at the bottom of its
// rectangle, since IsHeader is false.
TObject* MakeHeader(TObject*) { return new TQVChartHeader(nullptr, false); }

// Left and right become leading and trailing; taCenter and anything else fall to txCenter.
TTextAlign TextAlignOf(TAlignment Value) noexcept {
  switch (Value) {
    case taLeftJustify:
      return txLeading;
    case taRightJustify:
      return txTrailing;
    default:
      return txCenter;
  }
}

}  // namespace

// ---- TQVChartGraphic

QV_DEFINE_CLASS(TQVChartGraphic, TInterfacedPersistent, nullptr, &TQVChartGraphic::Published, 0)

void TQVChartGraphic::Published(TPropertyList& L) {
  L.Add("Visible", &TQVChartGraphic::GetVisible, &TQVChartGraphic::SetVisible).NoDefault();
  L.Add("Opacity", &TQVChartGraphic::GetOpacity, &TQVChartGraphic::SetOpacity).Default(0.0);
}

TQVChartGraphic::TQVChartGraphic() = default;

// Clearing the handler first means nothing that still happens during destruction can call back
// with a half-destroyed object. Derived classes repeat this in their own destructors, because
// their members are gone by the time this one runs.
TQVChartGraphic::~TQVChartGraphic() { FOnChange = nullptr; }

// Goes through VisibleChanged rather than Changed, so a change of visibility has its own step;
// here that step simply calls Changed.
void TQVChartGraphic::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  VisibleChanged();
}

// NaN must be turned away first: it fails both range tests below and would be stored as it is.
// Other values are clamped to 0..1, so 1.5 is stored as 1 and -0.2 as 0.
void TQVChartGraphic::SetOpacity(float Value) {
  if (std::isnan(Value) || Value == FOpacity) return;
  if (Value < 0) Value = 0;
  if (Value > 1) Value = 1;
  FOpacity = Value;
  Changed();
}

// Writes the fields directly, so this level sends no change notice, and leaves the event handlers
// of both objects alone. A null source or one of a foreign class is handed to the base class.
void TQVChartGraphic::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source->InheritsFrom(TQVChartGraphic::StaticClass())) {
    const auto* s = static_cast<const TQVChartGraphic*>(Source);
    FVisible = s->FVisible;
    FOpacity = s->FOpacity;
    return;
  }
  TInterfacedPersistent::Assign(Source);
}

void TQVChartGraphic::FreeNotification(TObject* /*AObject*/) {}

// When Drawing returns false, neither InternalDraw nor Drawn runs. FVisible is not tested here: a
// caller that wants hidden graphics left out must check it, though TQVCustomChartLabel also does
// so while painting.
void TQVChartGraphic::Draw(TCanvas& Canvas, const TRectF& ARect) {
  if (!Drawing(Canvas, ARect)) return;
  InternalDraw(Canvas, ARect);
  Drawn(Canvas, ARect);
}

// The axes are ignored at this level; the overload lets callers that have axes draw any graphic in
// the same way.
void TQVChartGraphic::Draw(TCanvas& Canvas, const TRectF& ARect, TQVChartAxis* /*VerticalAxis*/,
                           TQVChartAxis* /*HorizontalAxis*/) {
  Draw(Canvas, ARect);
}

// The copy is made for ClassType(), this object's own class, which is why the downcast holds.
// Ownership moves from the TPersistent pointer to the returned one without a gap that could leak.
std::unique_ptr<TQVChartGraphic> TQVChartGraphic::Clone() const {
  std::unique_ptr<TPersistent> made = ClonePersistentClass(this, ClassType());
  return std::unique_ptr<TQVChartGraphic>(static_cast<TQVChartGraphic*>(made.release()));
}

// Fills from (X, Y) to the right and bottom edges of ARect with the image at its own size. Nothing
// is clipped here, so the last column and row may reach past the edges.
void TQVChartGraphic::TiledDraw(TCanvas& Canvas, const TRectF& ARect, const TBitmap* Image, float X, float Y) const {
  if (Image == nullptr || Image->IsEmpty()) return;
  const TFMXCanvasHelper helper(Canvas);
  const double w = Image->Width();
  const double h = Image->Height();
  // Rounding up covers a remainder with one more tile: from X = 0 to Right = 100 with a width of
  // 30, 3.33 becomes 4 columns, the last running from 90 to 120.
  const double cols = std::ceil((double(ARect.Right) - X) / w);
  const double rows = std::ceil((double(ARect.Bottom) - Y) / h);
  // The tests are written as !(x > 0) so that NaN is refused too. The limit also stops infinite
  // counts, and it must come before the casts to int64_t below, which are undefined for values out
  // of range.
  if (!(cols > 0) || !(rows > 0) || cols * rows > MaxTiles) return;
  for (int64_t i = 0; i < int64_t(cols); ++i)
    for (int64_t j = 0; j < int64_t(rows); ++j)
      helper.Draw(float(X + double(i) * w), float(Y + double(j) * h), Image, FOpacity);
}

// Same walk as the overload above, but each tile is stretched to TileWidth by TileHeight instead
// of keeping the image's size.
void TQVChartGraphic::TiledDraw(TCanvas& Canvas, const TRectF& ARect, const TBitmap* Image, float TileWidth,
                                float TileHeight, float X, float Y) const {
  if (Image == nullptr || Image->IsEmpty()) return;
  // The sizes come from the caller and are divided by below, so zero, negative, NaN and infinite
  // ones are refused. Very small ones pass here and are caught by MaxTiles: 1 by 1 tiles over 1000
  // by 1000 would be 1,000,000, and nothing is drawn.
  if (!(TileWidth > 0) || !(TileHeight > 0) || !std::isfinite(TileWidth) || !std::isfinite(TileHeight)) return;
  const TFMXCanvasHelper helper(Canvas);
  const double cols = std::ceil((double(ARect.Right) - X) / TileWidth);
  const double rows = std::ceil((double(ARect.Bottom) - Y) / TileHeight);
  if (!(cols > 0) || !(rows > 0) || cols * rows > MaxTiles) return;
  for (int64_t i = 0; i < int64_t(cols); ++i)
    for (int64_t j = 0; j < int64_t(rows); ++j) {
      // Each position is computed from the start in double instead of by adding to the last one,
      // so rounding errors do not build up across many tiles.
      const double x = X + double(i) * TileWidth;
      const double y = Y + double(j) * TileHeight;
      helper.StretchDraw(CanvasRect(x, y, x + TileWidth, y + TileHeight), Image, FOpacity);
    }
}

// ImageRect gives both the tile size, by its width and height, and the corner where tiling starts.
void TQVChartGraphic::TiledDraw(TCanvas& Canvas, const TRectF& ARect, const TRectF& ImageRect,
                                const TBitmap* Image) const {
  TiledDraw(Canvas, ARect, Image, QVRectWidth(ImageRect), QVRectHeight(ImageRect), ImageRect.Left, ImageRect.Top);
}

void TQVChartGraphic::Changed() {
  if (FOnChange) FOnChange(this);
}

// The owned brushes, pens, fonts and images report here, so editing one of them in place notifies
// the listener just like a setter.
void TQVChartGraphic::SenderChanged(TObject* /*Sender*/) { Changed(); }

void TQVChartGraphic::VisibleChanged() { Changed(); }

// An empty or inverted rectangle starts with doDraw false, but the handler is still called, with
// that value passed along; what doDraw holds afterwards decides whether Draw goes on.
bool TQVChartGraphic::Drawing(TCanvas& Canvas, const TRectF& ARect) {
  bool doDraw = QVRectWidth(ARect) > 0 && QVRectHeight(ARect) > 0;
  if (FOnDrawing) FOnDrawing(this, Canvas, ARect, doDraw);
  return doDraw;
}

void TQVChartGraphic::Drawn(TCanvas& Canvas, const TRectF& ARect) {
  if (FOnDraw) FOnDraw(this, Canvas, ARect);
}

// ---- TQVChartGraphicArea

QV_DEFINE_CLASS(TQVChartGraphicArea, TQVChartGraphic, &MakeInstanceNoOwner<TQVChartGraphicArea>, nullptr, 0)

TQVChartGraphicArea::TQVChartGraphicArea() {
  FBrush = std::make_unique<TBrush>(bkSolid, TAlphaColors::White);
  // The top byte of the colour is its alpha, here 0, so an area starts with a fully transparent
  // fill until a colour is set.
  FBrush->SetColor(0x0000000F);
  FPen = std::make_unique<TStrokeBrush>(bkSolid, TAlphaColors::Black);
  // The callbacks capture this, so they are attached after the starting colours are set, and the
  // brush and pen must not outlive the object. Both are owned here and destroyed with it.
  FBrush->SetOnChanged([this](TObject* S) { SenderChanged(S); });
  FPen->SetOnChanged([this](TObject* S) { SenderChanged(S); });
}

// Runs before FBrush and FPen are destroyed, so a late notice from either of them finds no handler
// to call.
TQVChartGraphicArea::~TQVChartGraphicArea() {
  FOnChange = nullptr;
  FOnDraw = nullptr;
  FOnDrawing = nullptr;
}

// Copies into the owned brush instead of replacing it, which keeps the change callback attached in
// the constructor. Null is ignored.
void TQVChartGraphicArea::SetBrush(const TBrush* Source) {
  if (Source != nullptr) FBrush->Assign(Source);
}

void TQVChartGraphicArea::SetPen(const TStrokeBrush* Source) {
  if (Source != nullptr) FPen->Assign(Source);
}

// The base call is made whatever the source is, so a source that is only a TQVChartGraphic still
// passes on its visibility and opacity. Derived classes follow the same pattern.
void TQVChartGraphicArea::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source->InheritsFrom(TQVChartGraphicArea::StaticClass())) {
    const auto* s = static_cast<const TQVChartGraphicArea*>(Source);
    FBrush->Assign(s->FBrush.get());
    FPen->Assign(s->FPen.get());
  }
  TQVChartGraphic::Assign(Source);
}

void TQVChartGraphicArea::InternalDraw(TCanvas& /*Canvas*/, const TRectF& /*ARect*/) {}

// Brush and pen are put on the canvas before the base class calls the OnDrawing handler, so the
// handler can paint with them or change them for the painting that follows.
bool TQVChartGraphicArea::Drawing(TCanvas& Canvas, const TRectF& ARect) {
  const TFMXCanvasHelper helper(Canvas);
  helper.SetBrush(FBrush.get());
  helper.SetPen(FPen.get());
  return TQVChartGraphic::Drawing(Canvas, ARect);
}

// ---- TQVChartShadow

QV_DEFINE_CLASS(TQVChartShadow, TQVChartGraphicArea, &MakeInstanceNoOwner<TQVChartShadow>, &TQVChartShadow::Published,
                0)

void TQVChartShadow::Published(TPropertyList& L) {
  L.AddObject("Brush", &TQVChartShadow::GetBrush);
  L.Add("Direction", &TQVChartShadow::GetDirection, &TQVChartShadow::SetDirection).Default(sdBottomRight);
  L.Add("Size", &TQVChartShadow::GetSize, &TQVChartShadow::SetSize).Default(3);
}

// Replaces the transparent fill set by the base constructor, which would leave the shadow unseen.
TQVChartShadow::TQVChartShadow() { FBrush->SetColor(TAlphaColors::Black); }

void TQVChartShadow::SetSize(int32_t Value) {
  if (Value == FSize) return;
  FSize = Value;
  Changed();
}

void TQVChartShadow::SetDirection(TQVShadowDirection Value) {
  if (Value == FDirection) return;
  FDirection = Value;
  Changed();
}

// ssTriangleUp is swapped for ssRectangle before the comparison, so asking for it on a rectangular
// shadow changes nothing and sends no notice.
void TQVChartShadow::SetStyle(TQVShapeStyle Value) {
  if (Value == ssTriangleUp) Value = ssRectangle;
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

// Constrained shrinks the shadow so that it stays inside ARect; otherwise it keeps its size and is
// moved out. With ARect (0, 0, 100, 50), size 3 and sdBottomRight, the first gives (3, 3, 100, 50)
// and the second (3, 3, 103, 53). The default cases handle the remaining direction, top left.
TRectF TQVChartShadow::ShadowRect(const TRectF& ARect, bool Constrained, TCanvas* Canvas) const {
  // With a canvas the shift grows with the pen: size 3 gives 3 for a pen width of 1 and 4 for a
  // width of 2. Without one it is the plain size.
  const float s =
      Canvas != nullptr ? CanvasRound(double(TFMXCanvasHelper(*Canvas).GetPenWidth()) + FSize - 1) : float(FSize);
  const float L = ARect.Left, T = ARect.Top, R = ARect.Right, B = ARect.Bottom;
  if (Constrained) {
    switch (FDirection) {
      case sdBottomRight:
        return CanvasRect(L + s, T + s, R, B);
      case sdBottomLeft:
        return CanvasRect(L, T + s, R - s, B);
      case sdTopRight:
        return CanvasRect(L + s, T, R, B - s);
      default:
        return CanvasRect(L, T, R - s, B - s);
    }
  }
  switch (FDirection) {
    case sdBottomRight:
      return OffsetQVRect(ARect, s, s);
    case sdBottomLeft:
      return OffsetQVRect(ARect, -s, s);
    case sdTopRight:
      return OffsetQVRect(ARect, s, -s);
    default:
      return OffsetQVRect(ARect, -s, -s);
  }
}

// Gives the room left for the shape that casts the shadow. Unconstrained, the shape keeps all of
// ARect. Constrained, it is the shadow's rectangle moved back against its direction: for (0, 0,
// 100, 50), size 3 and sdBottomRight without a canvas, (3, 3, 100, 50) becomes (0, 0, 97, 47).
TRectF TQVChartShadow::NonShadowRect(const TRectF& ARect, bool Constrained, TCanvas* Canvas) const {
  if (!Constrained) return ARect;
  const TRectF shadow = ShadowRect(ARect, true, nullptr);
  const float s =
      Canvas != nullptr ? CanvasRound(double(TFMXCanvasHelper(*Canvas).GetPenWidth()) + FSize - 1) : float(FSize);
  switch (FDirection) {
    case sdBottomRight:
      return OffsetQVRect(shadow, -s, -s);
    case sdBottomLeft:
      return OffsetQVRect(shadow, s, -s);
    case sdTopRight:
      return OffsetQVRect(shadow, -s, s);
    default:
      return OffsetQVRect(shadow, s, s);
  }
}

// Draws once with another style and opacity. The fields are written directly, not through the
// setters, so no change notice goes out, and the two guards put the old values back when the
// method ends. They must be declared before the writes, or they would keep the new values.
void TQVChartShadow::Draw(TCanvas& Canvas, const TRectF& ARect, TQVShapeStyle AStyle, float AOpacity) {
  const auto keepStyle = RestoreLater(FStyle);
  const auto keepOpacity = RestoreLater(FOpacity);
  FStyle = AStyle;
  FOpacity = std::isnan(AOpacity) ? 0.0f : std::fmin(std::fmax(AOpacity, 0.0f), 1.0f);
  Draw(Canvas, ARect);
}

void TQVChartShadow::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source->InheritsFrom(TQVChartShadow::StaticClass())) {
    const auto* s = static_cast<const TQVChartShadow*>(Source);
    FSize = s->FSize;
    FDirection = s->FDirection;
  }
  TQVChartGraphicArea::Assign(Source);
}

void TQVChartShadow::InternalDraw(TCanvas& Canvas, const TRectF& ARect) {
  // Constrained and without a canvas, so the shadow stays inside ARect and is offset by exactly
  // FSize, whatever the pen width.
  const TRectF r = ShadowRect(ARect, true, nullptr);
  TQVShapeStyle style = FStyle;
  // Values from 12 up are mapped to the style 12 below, so 14 is drawn as 2. Only the local copy
  // changes; FStyle keeps its value.
  if (style >= 12) style = static_cast<TQVShapeStyle>(style - 12);
  DrawShape(Canvas, r, nullptr, style, true, 0xFFD3D3D3, 0xFF000000, 3.0f, FOpacity);
}

// ---- TQVChartImageArea

QV_DEFINE_CLASS(TQVChartImageArea, TQVChartGraphicArea, &MakeInstanceNoOwner<TQVChartImageArea>, nullptr, 0)

TQVChartImageArea::TQVChartImageArea() {
  FImage = std::make_unique<TBitmap>();
  FImage->SetOnChanged([this](TObject* S) { SenderChanged(S); });
}

TQVChartImageArea::~TQVChartImageArea() { FOnChange = nullptr; }

void TQVChartImageArea::SetImage(const TBitmap* Source) {
  if (Source != nullptr) FImage->Assign(Source);
}

// Settles conflicts in favour of the option that is new compared with the current set: adding
// ioCenter to {ioStretch} leaves {ioCenter}. The order of the steps matters when several are new
// at once, because each step tests the set as already reduced: from an empty set, {ioCenter,
// ioStretch} becomes {ioCenter}, as ioStretch is gone before its own test.
void TQVChartImageArea::SetImageOptions(TImageOptions Value) {
  if (Value == FImageOptions) return;
  const TImageOptions old = FImageOptions;
  auto added = [&old](TImageOption O, const TImageOptions& V) { return V.Contains(O) && !old.Contains(O); };
  if (added(ioCenter, Value)) Value -= TImageOptions{ioStretch, ioTile};
  if (added(ioTile, Value)) Value -= TImageOptions{ioCenter, ioStretch};
  if (added(ioStretch, Value)) Value -= TImageOptions{ioCenter, ioProportional, ioTile};
  if (added(ioProportional, Value)) Value -= TImageOptions{ioStretch};
  FImageOptions = Value;
  Changed();
}

// Where the image goes inside ARect: its own size at the top left corner, unless the options scale
// or centre it.
TRectF TQVChartImageArea::ImageRect(const TRectF& ARect) const {
  const double W = QVRectWidth(ARect);
  const double H = QVRectHeight(ARect);
  const double w = FImage->Width();
  const double h = FImage->Height();
  const bool proportional = FImageOptions.Contains(ioProportional);
  double dw = w, dh = h;
  // With ioProportional alone an image is only ever scaled down; one that fits keeps its size.
  if (FImageOptions.Contains(ioStretch) || (proportional && (w > W || h > H))) {
    if (proportional && w > 0 && h > 0) {
      const double ratio = w / h;
      // The longer side is fitted first, and the other side takes over if the result does not fit.
      // A 200 by 100 image has ratio 2: in a 100 by 100 area it becomes 100 by 50; in a 100 by 20
      // area the height of 50 is too much, so the height is set to 20 and the width to 40.
      if (w > h) {
        dh = CanvasTrunc(W / ratio);
        if (H < dh) {
          dw = CanvasTrunc(H * ratio);
          dh = H;
        } else {
          dw = W;
        }
      } else {
        dw = CanvasTrunc(H * ratio);
        if (W < dw) {
          dh = CanvasTrunc(W / ratio);
          dw = W;
        } else {
          dh = H;
        }
      }
    } else {
      dw = W;
      dh = H;
    }
  }
  TRectF d = CanvasRect(ARect.Left, ARect.Top, ARect.Left + dw, ARect.Top + dh);
  // Half the free space goes before the image: 50 of height in a 100 high area moves it down by
  // 25. An image larger than the area gets a negative shift and overhangs on both sides.
  if (FImageOptions.Contains(ioCenter)) d = OffsetQVRect(d, CanvasDiv(W - dw, 2), CanvasDiv(H - dh, 2));
  return d;
}

void TQVChartImageArea::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source->InheritsFrom(TQVChartImageArea::StaticClass())) {
    const auto* s = static_cast<const TQVChartImageArea*>(Source);
    FImageOptions = s->FImageOptions;
    FImage->Assign(s->FImage.get());
  }
  TQVChartGraphicArea::Assign(Source);
}

void TQVChartImageArea::InternalDraw(TCanvas& Canvas, const TRectF& ARect) { DrawImage(Canvas, ARect); }

// Kept apart from InternalDraw so that TQVChartHeader can draw its image in its band instead of
// the whole rectangle.
void TQVChartImageArea::DrawImage(TCanvas& Canvas, const TRectF& ARect) {
  if (FImage->IsEmpty()) return;
  const TRectF d = ImageRect(ARect);
  // For tiles only the size of d is used; they start at ARect's corner.
  if (FImageOptions.Contains(ioTile))
    TiledDraw(Canvas, ARect, FImage.get(), QVRectWidth(d), QVRectHeight(d), ARect.Left, ARect.Top);
  else
    TFMXCanvasHelper(Canvas).StretchDraw(d, FImage.get(), FOpacity);
}

// ---- TQVChartHeader

QV_DEFINE_CLASS(TQVChartHeader, TQVChartImageArea, &MakeHeader, &TQVChartHeader::Published, 0)

void TQVChartHeader::Published(TPropertyList& L) {
  L.Add("Alignment", &TQVChartHeader::GetAlignment, &TQVChartHeader::SetAlignment).Default(taCenter);
  L.Add("Angle", &TQVChartHeader::GetAngle, &TQVChartHeader::SetAngle).Default(0);
  L.Add("Text", &TQVChartHeader::GetText, &TQVChartHeader::SetText).Default("");
  L.AddObject("FontFill", &TQVChartHeader::GetFontFill);
  L.AddObject("Font", &TQVChartHeader::GetFont);
  L.Add("Height", &TQVChartHeader::GetHeight, &TQVChartHeader::SetHeight).Default(0.0);
  L.Add("Width", &TQVChartHeader::GetWidth, &TQVChartHeader::SetWidth).Default(0.0);
  L.AddObject("Brush", &TQVChartHeader::GetBrush);
  L.AddObject("Pen", &TQVChartHeader::GetPen);
  L.AddObject("Image", &TQVChartHeader::GetImage);
  L.Add("ImageOptions", &TQVChartHeader::GetImageOptions, &TQVChartHeader::SetImageOptions).NoDefault();
}

// The role is fixed at construction: it chooses the edge the band lies on and the starting text
// colour, blue for a header and red for a footer. The panel is not owned and may be null.
TQVChartHeader::TQVChartHeader(TQVCustomChartPanel* AOwner, bool IsHeader) {
  FFont = std::make_unique<TQVDeltaFont>();
  // Three times the size of a newly made font, taken before the panel's font is copied below, so
  // the panel's font size does not affect the starting height.
  FHeight = CanvasRound(3.0 * FFont->GetSize());
  FFontFill = std::make_unique<TBrush>(bkSolid, TAlphaColors::Black);
  FBrush->SetKind(bkSolid);
  FImageOptions = TImageOptions{ioStretch};
  FFont->SetOnChanged([this](TObject* S) { SenderChanged(S); });
  FFontFill->SetOnChanged([this](TObject* S) { SenderChanged(S); });

  FIsHeader = IsHeader;
  FOwnerPanel = AOwner;
  if (AOwner != nullptr) FFont->Assign(AOwner->GetFont());
  FFontFill->SetColor(IsHeader ? TAlphaColors::Blue : TAlphaColors::Red);
  if (AOwner != nullptr) FFont->SetBaseFont(AOwner->GetFont());
}

TQVChartHeader::~TQVChartHeader() { FOnChange = nullptr; }

// The remainder keeps the sign: 450 becomes 90, 720 becomes 0 and -90 stays -90, so the stored
// angle lies between -359 and 359.
void TQVChartHeader::SetAngle(int32_t Value) {
  Value %= 360;
  if (Value == FAngle) return;
  FAngle = Value;
  Changed();
}

void TQVChartHeader::SetText(const std::string& Value) {
  if (Value == FText) return;
  FText = Value;
  Changed();
}

void TQVChartHeader::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Changed();
}

// The band is kept at least as high as the font size, so 5 with a font of size 12 is stored as 12.
// While the panel is loading the value is taken as read; a header without a panel never counts as
// loading.
void TQVChartHeader::SetHeight(float Value) {
  if (std::isnan(Value)) return;
  const bool loading = FOwnerPanel != nullptr && FOwnerPanel->ComponentState().Contains(csLoading);
  if (Value < FFont->GetSize() && !loading) Value = FFont->GetSize();
  if (Value == FHeight) return;
  FHeight = Value;
  Changed();
}

void TQVChartHeader::SetWidth(float Value) {
  if (std::isnan(Value) || Value == FWidth) return;
  FWidth = Value;
  Changed();
}

void TQVChartHeader::SetFont(const TFont* Source) {
  if (Source != nullptr) FFont->Assign(Source);
}

void TQVChartHeader::SetFontFill(const TBrush* Source) {
  if (Source != nullptr) FFontFill->Assign(Source);
}

// A header takes the top FHeight of ARect, a footer the bottom: with ARect from 0 to 200 and a
// height of 36, that is 0 to 36 or 164 to 200. The height is not limited to that of ARect.
TRectF TQVChartHeader::BandRect(const TRectF& ARect) const {
  TRectF band = ARect;
  if (FIsHeader)
    band.Bottom = ARect.Top + FHeight;
  else
    band.Top = ARect.Bottom - FHeight;
  return band;
}

// FIsHeader and FOwnerPanel are left alone, so a header that takes over a footer's settings
// remains a header of its own panel. FHeight is written directly, without the minimum SetHeight
// applies.
void TQVChartHeader::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source->InheritsFrom(TQVChartHeader::StaticClass())) {
    const auto* s = static_cast<const TQVChartHeader*>(Source);
    FAngle = s->FAngle;
    FText = s->FText;
    FAlignment = s->FAlignment;
    FHeight = s->FHeight;
    FWidth = s->FWidth;
    FFont->Assign(s->FFont.get());
    FFontFill->Assign(s->FFontFill.get());
  }
  TQVChartImageArea::Assign(Source);
}

// Font and fill are set before the OnDrawing handler runs, so the handler sees the canvas as the
// text will use it.
bool TQVChartHeader::Drawing(TCanvas& Canvas, const TRectF& ARect) {
  Canvas.SetFont(FFont.get());
  Canvas.SetFill(FFontFill.get());
  return TQVChartImageArea::Drawing(Canvas, ARect);
}

void TQVChartHeader::InternalDraw(TCanvas& Canvas, const TRectF& ARect) {
  const TRectF band = BandRect(ARect);
  DrawImage(Canvas, band);
  // Set again because the handler and the image drawing come between Drawing and this point and
  // may have left the canvas with another font or fill.
  Canvas.SetFont(FFont.get());
  Canvas.SetFill(FFontFill.get());
  // The text is laid over the image, aligned across the band by FAlignment and always centred in
  // its height.
  TFMXCanvasHelper(Canvas).FillText(band, FText, true, FOpacity, {}, float(FAngle), TextAlignOf(FAlignment), txCenter);
}

// ---- TQVCustomChartLabel

QV_DEFINE_CLASS(TQVCustomChartLabel, TQVChartGraphic, &MakeInstanceNoOwner<TQVCustomChartLabel>, nullptr, 0)

TQVCustomChartLabel::TQVCustomChartLabel() {
  FFont = std::make_unique<TQVDeltaFont>();
  FFontFill = std::make_unique<TBrush>(bkSolid, TAlphaColors::Black);
  FFont->SetOnChanged([this](TObject* S) { SenderChanged(S); });
  FFontFill->SetOnChanged([this](TObject* S) { SenderChanged(S); });
}

TQVCustomChartLabel::~TQVCustomChartLabel() { FOnChange = nullptr; }

void TQVCustomChartLabel::SetAngle(int32_t Value) {
  // As in the header, the sign survives: -450 is stored as -90.
  Value %= 360;
  if (Value == FAngle) return;
  FAngle = Value;
  Changed();
}

std::string TQVCustomChartLabel::GetText() const { return FText; }

void TQVCustomChartLabel::SetText(const std::string& Value) {
  if (Value == FText) return;
  FText = Value;
  Changed();
}

void TQVCustomChartLabel::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Changed();
}

void TQVCustomChartLabel::SetFont(const TFont* Source) {
  if (Source != nullptr) FFont->Assign(Source);
}

void TQVCustomChartLabel::SetFontFill(const TBrush* Source) {
  if (Source != nullptr) FFontFill->Assign(Source);
}

void TQVCustomChartLabel::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source->InheritsFrom(TQVCustomChartLabel::StaticClass())) {
    const auto* s = static_cast<const TQVCustomChartLabel*>(Source);
    FAlignment = s->FAlignment;
    FAngle = s->FAngle;
    FText = s->FText;
    FFontFill->Assign(s->FFontFill.get());
    SetFont(s->FFont.get());
  }
  TQVChartGraphic::Assign(Source);
}

// Unlike the header, the label sets font and fill only here, so what an OnDrawing handler changes
// on the canvas can carry over to the text.
bool TQVCustomChartLabel::Drawing(TCanvas& Canvas, const TRectF& ARect) {
  Canvas.SetFont(FFont.get());
  Canvas.SetFill(FFontFill.get());
  return TQVChartGraphic::Drawing(Canvas, ARect);
}

void TQVCustomChartLabel::InternalDraw(TCanvas& Canvas, const TRectF& ARect) {
  const std::string text = GetText();
  // Leaving early skips only the text: Draw still calls Drawn afterwards, so the OnDraw handler
  // runs for hidden and empty labels too.
  if (text.empty() || !FVisible || FOpacity == 0) return;
  TFMXCanvasHelper(Canvas).FillText(ARect, text, false, FOpacity, {}, float(FAngle), TextAlignOf(FAlignment), txCenter);
}

// ---- TQVChartLabelMetaData, TQVChartLabel

QV_DEFINE_CLASS(TQVChartLabelMetaData, TQVCustomChartLabel, &MakeInstanceNoOwner<TQVChartLabelMetaData>,
                &TQVChartLabelMetaData::Published, 0)
QV_DEFINE_CLASS(TQVChartLabel, TQVChartLabelMetaData, &MakeInstanceNoOwner<TQVChartLabel>, &TQVChartLabel::Published, 0)

void TQVChartLabelMetaData::Published(TPropertyList& L) {
  L.Add("Alignment", &TQVChartLabelMetaData::GetAlignment, &TQVChartLabelMetaData::SetAlignment).Default(taCenter);
  L.AddObject("Font", &TQVChartLabelMetaData::GetFont);
  L.AddObject("FontFill", &TQVChartLabelMetaData::GetFontFill);
  L.Add("Angle", &TQVChartLabelMetaData::GetAngle, &TQVChartLabelMetaData::SetAngle).Default(0);
}

// Text is listed only at this level; TQVChartLabelMetaData lists how a label looks, not what it
// says.
void TQVChartLabel::Published(TPropertyList& L) {
  L.Add("Text", &TQVChartLabel::GetText, &TQVChartLabel::SetText).Default("");
}

// ---- TQVChartGradient

QV_DEFINE_CLASS(TQVChartGradient, TQVChartGraphic, &MakeInstanceNoOwner<TQVChartGradient>, &TQVChartGradient::Published,
                0)

void TQVChartGradient::Published(TPropertyList& L) {
  L.Add("Direction", &TQVChartGradient::GetDirection, &TQVChartGradient::SetDirection).Default(gdTopToBottom);
  L.Add("Coarseness", &TQVChartGradient::GetCoarseness, &TQVChartGradient::SetCoarseness).Default(1);
  // Alpha comes first in these colours, so the defaults run from opaque yellow to opaque white.
  L.AddColor("StartColor", &TQVChartGradient::GetStartColor, &TQVChartGradient::SetStartColor).Default(0xFFFFFF00u);
  L.AddColor("EndColor", &TQVChartGradient::GetEndColor, &TQVChartGradient::SetEndColor).Default(0xFFFFFFFFu);
}

// Zero and negative values become 1 before the comparison, so the gradient is never drawn with a
// coarseness below 1.
void TQVChartGradient::SetCoarseness(int32_t Value) {
  if (Value <= 0) Value = 1;
  if (Value == FCoarseness) return;
  FCoarseness = Value;
  Changed();
}

void TQVChartGradient::SetEndColor(TAlphaColor Value) {
  if (Value == FEndColor) return;
  FEndColor = Value;
  Changed();
}

void TQVChartGradient::SetStartColor(TAlphaColor Value) {
  if (Value == FStartColor) return;
  FStartColor = Value;
  Changed();
}

void TQVChartGradient::SetDirection(TGradientDirection Value) {
  if (Value == FDirection) return;
  FDirection = Value;
  Changed();
}

void TQVChartGradient::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source->InheritsFrom(TQVChartGradient::StaticClass())) {
    const auto* s = static_cast<const TQVChartGradient*>(Source);
    FCoarseness = s->FCoarseness;
    FEndColor = s->FEndColor;
    FStartColor = s->FStartColor;
    FDirection = s->FDirection;
  }
  TQVChartGraphic::Assign(Source);
}

// The order of the two colours matters, start before end; FDirection then tells which way they run
// across ARect.
void TQVChartGradient::InternalDraw(TCanvas& Canvas, const TRectF& ARect) {
  DirectionGradient(Canvas, ARect, {FStartColor, FEndColor}, FDirection, FCoarseness, FOpacity);
}

}  // namespace qv
