/*
 * Paints a panel layer in two steps, a brush fill and then a clipped bitmap, and keeps the
 * settings that steer them. Setters and the hooks on the brush, pen and bitmap all end in Changed,
 * which notifies the owner. Drawing with axes parks both in fields and runs the ordinary drawing
 * protocol, so InternalDraw can read them and choose between the plain and the zoomed placement.
 * Both placements share the centred position computed there and the aspect-ratio fit of
 * FitImageRect.
 */
#include "qv/ChartPanel/ChartLayer.h"

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/rtl/Restore.h"
#include "qv/ui/Bitmap.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/Properties.h"

namespace qv {

QV_DEFINE_CLASS(TQVChartLayer, TQVChartGraphic, &MakeInstanceNoOwner<TQVChartLayer>, &TQVChartLayer::Published, 0)

void TQVChartLayer::Published(TPropertyList& L) {
  L.AddObject("Brush", &TQVChartLayer::GetBrush);
  L.AddObject("Image", &TQVChartLayer::GetImage);
  L.Add("ImageMode", &TQVChartLayer::GetImageMode, &TQVChartLayer::SetImageMode).NoDefault();
  L.AddObject("Pen", &TQVChartLayer::GetPen);
  L.Add("Transparent", &TQVChartLayer::GetTransparent, &TQVChartLayer::SetTransparent).Default(false);
  // The defaults stated for Transparent and Zoomable match the field initialisers in the header.
  // Change both places together, because a value equal to its default is left out of the form.
  L.Add("Zoomable", &TQVChartLayer::GetZoomable, &TQVChartLayer::SetZoomable).Default(true);
}

TQVChartLayer::TQVChartLayer() {
  FBrush = std::make_unique<TBrush>(bkSolid, TAlphaColors::White);
  FPen = std::make_unique<TStrokeBrush>(bkSolid, TAlphaColors::Black);
  FImage = std::make_unique<TBitmap>();
  // The three callbacks capture the raw this pointer, so they must not outlive the layer; the
  // destructor detaches them.
  FBrush->SetOnChanged([this](TObject* S) { SenderChanged(S); });
  FPen->SetOnChanged([this](TObject* S) { SenderChanged(S); });
  FImage->SetOnChanged([this](TObject* S) { SenderChanged(S); });
}

TQVChartLayer::~TQVChartLayer() {
  FOnChange = nullptr;
  FBrush->SetOnChanged(nullptr);
  FPen->SetOnChanged(nullptr);
  FImage->SetOnChanged(nullptr);
}

void TQVChartLayer::SetBrush(const TBrush* Source) {
  // There is no call to Changed here: the owner hears of new contents through the brush's
  // OnChanged hook. The pen and bitmap setters work the same way.
  if (Source != nullptr) FBrush->Assign(Source);
}

void TQVChartLayer::SetPen(const TStrokeBrush* Source) {
  if (Source != nullptr) FPen->Assign(Source);
}

void TQVChartLayer::SetImage(const TBitmap* Source) {
  if (Source != nullptr) FImage->Assign(Source);
}

void TQVChartLayer::SetImageMode(TImageMode Value) {
  if (Value == FImageMode) return;
  FImageMode = Value;
  Changed();
}

void TQVChartLayer::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Changed();
}

void TQVChartLayer::SetZoomable(bool Value) {
  if (Value == FZoomable) return;
  FZoomable = Value;
  Changed();
}

void TQVChartLayer::Assign(const TPersistent* Source) {
  if (Source != nullptr && Source->InheritsFrom(TQVChartLayer::StaticClass())) {
    const auto* s = static_cast<const TQVChartLayer*>(Source);
    FBrush->Assign(s->FBrush.get());
    // Plain fields are written directly rather than through their setters, so they raise no
    // Changed of their own.
    FImageMode = s->FImageMode;
    FPen->Assign(s->FPen.get());
    FImage->Assign(s->FImage.get());
    FTransparent = s->FTransparent;
    FZoomable = s->FZoomable;
  }
  // Runs for every source, so a class the layer does not know is left to the base, which rejects
  // it with EConvertError before anything was copied here.
  TQVChartGraphic::Assign(Source);
}

void TQVChartLayer::Draw(TCanvas& Canvas, const TRectF& ARect, TQVChartAxis* VerticalAxis,
                         TQVChartAxis* HorizontalAxis) {
  // The plot axes in the layer's fields for the time of one drawing, the previous ones back at the end.
  const auto vertical = Substitute(FVerticalAxis, VerticalAxis);
  // Both results must stay named locals: a discarded one would put the old axis back before the
  // drawing starts.
  const auto horizontal = Substitute(FHorizontalAxis, HorizontalAxis);
  Draw(Canvas, ARect);
}

TRectF TQVChartLayer::FitImageRect(const TRectF& R) const {
  const double W = QVRectWidth(R);
  const double H = QVRectHeight(R);
  const double w = FImage->Width();
  const double h = FImage->Height();
  // The size test also keeps the division below from meeting a zero height.
  if ((FImageMode != imProportional && FImageMode != imProportionalCenter) || w <= 0 || h <= 0) return R;
  const double ratio = w / h;
  double fw, fh;
  // A landscape bitmap tries the full width first and falls back to the full height. 200x100 in a
  // 300x300 rectangle gives 300x150; in 300x100 the height of 150 is too much, so it becomes
  // 200x100. Portrait and square bitmaps go the other way round: 100x200 in 300x300 gives 150x300.
  if (w > h) {
    fh = CanvasTrunc(W / ratio);
    if (fh > H) {
      fw = CanvasTrunc(H * ratio);
      fh = H;
    } else {
      fw = W;
    }
  } else {
    fw = CanvasTrunc(H * ratio);
    if (fw > W) {
      fh = CanvasTrunc(W / ratio);
      fw = W;
    } else {
      fh = H;
    }
  }
  TRectF f = CanvasRect(R.Left, R.Top, R.Left + fw, R.Top + fh);
  // Half of the leftover space goes before the bitmap: 300x150 in 300x300 moves down by 75.
  if (FImageMode == imProportionalCenter) f = OffsetQVRect(f, CanvasDiv(W - fw, 2), CanvasDiv(H - fh, 2));
  return f;
}

bool TQVChartLayer::FollowsZoom() const noexcept {
  // One zoomed axis is enough, but both must be present because DrawImageZoomed dereferences both
  // without a test.
  return FZoomable && FVerticalAxis != nullptr && FHorizontalAxis != nullptr &&
         (FVerticalAxis->GetZooming() || FHorizontalAxis->GetZooming());
}

void TQVChartLayer::InternalDraw(TCanvas& Canvas, const TRectF& ARect) {
  const TFMXCanvasHelper helper(Canvas);
  helper.SetBrush(FBrush.get());
  if (!FTransparent) helper.FillRect(ARect, FOpacity);
  // The fill is already painted by now, so a layer without a bitmap still shows its brush.
  if (FImage->IsEmpty()) return;

  const TCanvasStateGuard state(Canvas);
  // A bitmap may be larger than the rectangle: 500 pixels centred in 0..300 start at -100. The
  // guard above undoes the clip on leaving, so it does not affect parts drawn later.
  Canvas.IntersectClipRect(ARect);
  const TPointF c = CanvasCenterPoint(ARect);
  const float px = c.X - CanvasDiv(FImage->Width(), 2);
  const float py = c.Y - CanvasDiv(FImage->Height(), 2);
  if (FollowsZoom())
    DrawImageZoomed(Canvas, ARect, px, py);
  else
    DrawImagePlain(Canvas, ARect, px, py);
}

void TQVChartLayer::DrawImagePlain(TCanvas& Canvas, const TRectF& R, float PX, float PY) const {
  const TFMXCanvasHelper helper(Canvas);
  const TBitmap* image = FImage.get();
  const float w = float(image->Width());
  const float h = float(image->Height());
  switch (FImageMode) {
    case imCenter:
      helper.Draw(PX, PY, image, FOpacity);
      break;
    case imLeft:
      helper.Draw(R.Left, PY, image, FOpacity);
      break;
    case imRight:
      helper.Draw(R.Right - w, PY, image, FOpacity);
      break;
    case imTop:
      helper.Draw(PX, R.Top, image, FOpacity);
      break;
    case imBottom:
      helper.Draw(PX, R.Bottom - h, image, FOpacity);
      break;
    case imStretch:
    case imProportional:
    case imProportionalCenter:
      helper.StretchDraw(FitImageRect(R), image, FOpacity);
      break;
    case imTile:
      // No opacity is passed because TiledDraw applies the element's own.
      TiledDraw(Canvas, R, image, R.Left, R.Top);
      break;
    default:
      break;
  }
}

void TQVChartLayer::DrawImageZoomed(TCanvas& Canvas, const TRectF& R, float PX, float PY) const {
  const TQVChartAxis& vert = *FVerticalAxis;
  const TQVChartAxis& horz = *FHorizontalAxis;
  // The zoomed sizes are divisors for the tile size below; with a zero size only the fill remains.
  if (vert.GetSizeZoomed() == 0 || horz.GetSizeZoomed() == 0) return;
  const TBitmap* image = FImage.get();
  const double w = image->Width();
  const double h = image->Height();
  // Pixel positions of the unzoomed plot as axis values.
  auto toX = [&](double Pixel) { return horz.PixelToAxis(float(Pixel), R, true); };
  auto toY = [&](double Pixel) { return vert.PixelToAxis(float(Pixel), R, true); };

  if (FImageMode == imTile) {
    // Tiles grow by the zoom factor; the first one starts where the range's start lies under the zoom.
    const double x1 = toX(R.Left + w);
    const double tileW = horz.GetSizeUnzoomed() / horz.GetSizeZoomed() * w;
    // Example: axis 0..100 over 400 pixels from R.Left 0, zoomed to 25..75, bitmap 40 wide. With
    // an unzoomed size of 100 and a zoomed size of 50, tileW is 80; x1 is 10, so startX is 0 - 25
    // * 80 / 10 = -200, which is where axis value 0 lies under the zoom.
    const double startX = R.Left - (horz.GetZoomMinimum() - horz.GetMinimum()) * tileW / (x1 - horz.GetMinimum());
    const double y1 = toY(R.Top + h);
    const double tileH = vert.GetSizeUnzoomed() / vert.GetSizeZoomed() * h;
    // Vertically the offset is measured from the maximum, because axis values grow upwards while
    // pixels grow downwards.
    const double startY = R.Top - (vert.GetMaximum() - vert.GetZoomMaximum()) * tileH / (vert.GetMaximum() - y1);
    TiledDraw(Canvas, R, image, CanvasRound(tileW), CanvasRound(tileH), CanvasRound(startX), CanvasRound(startY));
    return;
  }

  // These hold axis values, not pixels, so top is normally the greater of top and bottom.
  double left = 0, top = 0, right = 0, bottom = 0;
  switch (FImageMode) {
    case imCenter:
      left = toX(PX);
      top = toY(PY);
      right = toX(PX + w);
      bottom = toY(PY + h);
      break;
    case imLeft:
      // An edge that touches the plot border takes the axis limit itself instead of a converted
      // pixel. With axis 0..100 over 400 pixels and a bitmap 40 wide, the placement is 0..10;
      // zoomed to 25..75 it maps to pixels -200..-120, so the bitmap has scrolled out of view and
      // is clipped away.
      left = horz.GetMinimum();
      top = toY(PY);
      right = toX(R.Left + w);
      bottom = toY(PY + h);
      break;
    case imRight:
      left = toX(R.Right - w);
      top = toY(PY);
      right = horz.GetMaximum();
      bottom = toY(PY + h);
      break;
    case imTop:
      left = toX(PX);
      top = vert.GetMaximum();
      right = toX(PX + w);
      bottom = toY(R.Top + h);
      break;
    case imBottom:
      left = toX(PX);
      top = toY(R.Bottom - h);
      right = toX(PX + w);
      bottom = vert.GetMinimum();
      break;
    case imStretch:
    case imProportional:
    case imProportionalCenter: {
      // The fit is computed in the unzoomed rectangle and only then converted, so the aspect ratio
      // on screen changes when the two axes are zoomed by different factors.
      const TRectF f = FitImageRect(R);
      left = toX(f.Left);
      top = toY(f.Top);
      right = toX(f.Right);
      bottom = toY(f.Bottom);
      break;
    }
    default:
      return;
  }
  // The placement in axis values, in single precision, mapped back through the zoom windows.
  const TRectF a = QVRect(left, top, right, bottom);
  const TRectF dest = CanvasRect(horz.AxisToPixel(a.Left, R), vert.AxisToPixel(a.Top, R), horz.AxisToPixel(a.Right, R),
                                 vert.AxisToPixel(a.Bottom, R));
  TFMXCanvasHelper(Canvas).StretchDraw(dest, image, FOpacity);
}

}  // namespace qv
