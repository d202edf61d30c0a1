/*
 * Turns drawing requests in canvas coordinates into backend calls, dropping those it can tell
 * would leave no mark. A public shape call clamps the opacity, tests the geometry, the current
 * brush and the clip, and then calls its Do* virtual. The default shape virtuals build a TPathData
 * and end in DoFillPath or DoDrawPath. The tests read the resources, matrix and clip as they are
 * at that moment, so these must be set before drawing. SaveState pushes copies of them and
 * RestoreState writes back the latest.
 */
#include "qv/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "qv/ui/Bitmap.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/PathData.h"

namespace qv {

QV_DEFINE_CLASS(TCanvas, TObject, nullptr, nullptr, 0)

struct TCanvas::TState {
  // The resources are copied into objects of their own, because the canvas changes its brushes and
  // font in place and a pointer to them would show the changed contents.
  std::unique_ptr<TBrush> Fill;
  std::unique_ptr<TStrokeBrush> Stroke;
  std::unique_ptr<TFont> Font;
  TMatrix Matrix;
  TRectF Clip;
  // Kept apart from Clip because an empty Clip means that nothing may be drawn, not that there is
  // no limit.
  bool HasClip = false;
};

namespace {

// Comparisons with NaN are false, so neither std::clamp nor the callers' o <= 0 test could be
// relied on to stop it. 1.5 becomes 1 and -0.2 becomes 0.
float ClampOpacity(float Opacity) noexcept { return std::isnan(Opacity) ? 0.0f : std::clamp(Opacity, 0.0f, 1.0f); }

bool AllFinite(std::span<const TPointF> Points) noexcept {
  return std::all_of(Points.begin(), Points.end(), [](TPointF P) { return P.IsFinite(); });
}

TRectF BoundsOf(std::span<const TPointF> Points) noexcept {
  TRectF b{Points[0], Points[0]};
  for (TPointF p : Points) {
    b.Left = std::min(b.Left, p.X);
    b.Top = std::min(b.Top, p.Y);
    b.Right = std::max(b.Right, p.X);
    b.Bottom = std::max(b.Bottom, p.Y);
  }
  return b;
}

bool MatrixFinite(const TMatrix& M) noexcept {
  return std::isfinite(M.m11) && std::isfinite(M.m12) && std::isfinite(M.m21) && std::isfinite(M.m22) &&
         std::isfinite(M.m31) && std::isfinite(M.m32);
}

bool BrushPaints(const TBrush& B) noexcept {
  switch (B.GetKind()) {
    case bkNone:
      return false;
    case bkSolid:
      return AlphaOf(B.GetColor()) != 0;
    case bkGradient: {
      const auto& pts = B.GetGradient()->GetPoints();
      return std::any_of(pts.begin(), pts.end(), [](const TGradientPoint& P) { return AlphaOf(P.Color) != 0; });
    }
    case bkBitmap:
      return !B.GetBitmap()->IsEmpty();
  }
  return false;
}

float SafeRadius(float R) noexcept { return std::isfinite(R) ? std::max(R, 0.0f) : 0.0f; }

}  // namespace

TCanvas::TCanvas(float AWidth, float AHeight, float AScale)
    : FFill(std::make_unique<TBrush>(bkSolid, TAlphaColors::Black)),
      FStroke(std::make_unique<TStrokeBrush>(bkSolid, TAlphaColors::Black)),
      FFont(std::make_unique<TFont>()),
      FScale(std::isfinite(AScale) && AScale > 0 ? AScale : 1) {
  SetSize(AWidth, AHeight);
}

TCanvas::~TCanvas() = default;

void TCanvas::SetSize(float AWidth, float AHeight) noexcept {
  FWidth = std::isfinite(AWidth) ? std::max(AWidth, 0.0f) : 0.0f;
  FHeight = std::isfinite(AHeight) ? std::max(AHeight, 0.0f) : 0.0f;
}

// Copies into the existing brush, so a pointer obtained from Fill() stays valid; a null Source
// leaves the brush as it is.
void TCanvas::SetFill(const TBrush* Source) {
  if (Source != nullptr) FFill->Assign(Source);
}
void TCanvas::SetStroke(const TStrokeBrush* Source) {
  if (Source != nullptr) FStroke->Assign(Source);
}
void TCanvas::SetFont(const TFont* Source) {
  if (Source != nullptr) FFont->Assign(Source);
}

// ---- state

void TCanvas::SaveState() {
  auto s = std::make_unique<TState>();
  s->Fill = std::make_unique<TBrush>();
  s->Fill->Assign(FFill.get());
  s->Stroke = std::make_unique<TStrokeBrush>();
  s->Stroke->Assign(FStroke.get());
  s->Font = std::make_unique<TFont>();
  s->Font->Assign(FFont.get());
  s->Matrix = FMatrix;
  s->Clip = FClip;
  s->HasClip = FHasClip;
  FStates.push_back(std::move(s));
  // The backend saves last. If it throws, the entry just pushed is removed, so the stack depth
  // still matches what the backend has saved.
  try {
    DoSaveState();
  } catch (...) {
    FStates.pop_back();
    throw;
  }
}

void TCanvas::RestoreState() noexcept {
  if (FStates.empty()) return;
  std::unique_ptr<TState> s = std::move(FStates.back());
  FStates.pop_back();
  // The resource objects stay the same (callers may hold pointers to them); only their contents return.
  try {
    FFill->Assign(s->Fill.get());
    FStroke->Assign(s->Stroke.get());
    FFont->Assign(s->Font.get());
  } catch (...) {
    // Copying a bitmap brush can only fail for want of memory; the rest of the state is still restored.
  }
  // These are written directly and DoSetMatrix is not called, so a backend that keeps its own
  // matrix or clip has to bring them back in DoRestoreState.
  FMatrix = s->Matrix;
  FClip = s->Clip;
  FHasClip = s->HasClip;
  DoRestoreState();
}

void TCanvas::IntersectClipRect(const TRectF& R) {
  if (!R.IsFinite()) return;
  const TRectF device = R.IsEmpty() ? TRectF{} : FMatrix.TransformBounds(R);
  // The first clip has nothing to intersect with and is taken whole; later ones can only shrink
  // it. With device clips of 0..100 and then 50..150 on one axis, 50..100 remains.
  FClip = FHasClip ? TRectF::Intersect(FClip, device) : (device.IsEmpty() ? TRectF{} : device);
  FHasClip = true;
  DoIntersectClipRect(R);
}

void TCanvas::SetMatrix(const TMatrix& M) {
  if (!MatrixFinite(M)) return;
  FMatrix = M;
  DoSetMatrix(M);
}

// Going through SetMatrix tests the product as well: two finite matrices whose product overflows
// leave the current one in place.
void TCanvas::MultiplyMatrix(const TMatrix& M) { SetMatrix(M * FMatrix); }

// ---- checks

bool TCanvas::CanFill() const noexcept { return BrushPaints(*FFill); }

bool TCanvas::CanStroke() const noexcept { return FStroke->GetThickness() > 0 && BrushPaints(*FStroke); }

bool TCanvas::MayBeVisible(const TRectF& R, float Margin) const noexcept {
  if (!FHasClip) return true;
  if (FClip.IsEmpty()) return false;
  TRectF d = FMatrix.TransformBounds(R);
  // The margin is scaled to device pixels, then one more is added; Margin 5 and a scale factor of
  // 2 give 11. The extra pixel also lends some area to the bounds of a horizontal or vertical
  // line, which have no height or width.
  const float m = static_cast<float>(Margin * FMatrix.ScaleFactor()) + 1;
  d.Inflate(m, m);
  return d.IntersectsWith(FClip);
}

namespace {
// How far a stroke can reach beyond its geometry: half its width, or more at sharp mitred corners.
float StrokeMargin(const TStrokeBrush& S) noexcept {
  // For thickness 4, a mitred join gives 20 and any other join 2; a square cap adds another 4.
  return S.GetThickness() * (S.GetJoin() == sjMiter ? 5.0f : 0.5f) + (S.GetCap() == scSquare ? S.GetThickness() : 0);
}
}  // namespace

// ---- shapes

void TCanvas::FillRect(const TRectF& R, float XRadius, float YRadius, float Opacity) {
  const float o = ClampOpacity(Opacity);
  if (o <= 0 || !R.IsFinite() || R.IsEmpty() || !CanFill() || !MayBeVisible(R, 0)) return;
  DoFillRect(R, SafeRadius(XRadius), SafeRadius(YRadius), o);
}

void TCanvas::DrawRect(const TRectF& R, float XRadius, float YRadius, float Opacity) {
  const float o = ClampOpacity(Opacity);
  if (o <= 0 || !R.IsFinite() || R.IsEmpty() || !CanStroke() || !MayBeVisible(R, StrokeMargin(*FStroke))) return;
  DoDrawRect(R, SafeRadius(XRadius), SafeRadius(YRadius), o);
}

void TCanvas::FillEllipse(const TRectF& R, float Opacity) {
  const float o = ClampOpacity(Opacity);
  if (o <= 0 || !R.IsFinite() || R.IsEmpty() || !CanFill() || !MayBeVisible(R, 0)) return;
  DoFillEllipse(R, o);
}

void TCanvas::DrawEllipse(const TRectF& R, float Opacity) {
  const float o = ClampOpacity(Opacity);
  if (o <= 0 || !R.IsFinite() || R.IsEmpty() || !CanStroke() || !MayBeVisible(R, StrokeMargin(*FStroke))) return;
  DoDrawEllipse(R, o);
}

void TCanvas::DrawLine(TPointF P1, TPointF P2, float Opacity) {
  const float o = ClampOpacity(Opacity);
  if (o <= 0 || !P1.IsFinite() || !P2.IsFinite() || !CanStroke()) return;
  // A zero-length line shows only through its caps.
  if (P1 == P2 && FStroke->GetCap() == scFlat) return;
  const TPointF pts[2] = {P1, P2};
  if (!MayBeVisible(BoundsOf(pts), StrokeMargin(*FStroke))) return;
  DoDrawLine(P1, P2, o);
}

void TCanvas::FillPolygon(std::span<const TPointF> Points, float Opacity) {
  const float o = ClampOpacity(Opacity);
  if (o <= 0 || Points.size() < 3 || !AllFinite(Points) || !CanFill()) return;
  const TRectF b = BoundsOf(Points);
  if (b.IsEmpty() || !MayBeVisible(b, 0)) return;
  DoFillPolygon(Points, o);
}

void TCanvas::DrawPolygon(std::span<const TPointF> Points, float Opacity) {
  const float o = ClampOpacity(Opacity);
  if (o <= 0 || Points.size() < 2 || !AllFinite(Points) || !CanStroke()) return;
  // Unlike FillPolygon, this does not test for empty bounds: points on one horizontal line enclose
  // nothing to fill, but their outline still shows.
  if (!MayBeVisible(BoundsOf(Points), StrokeMargin(*FStroke))) return;
  DoDrawPolygon(Points, true, o);
}

void TCanvas::DrawPolyline(std::span<const TPointF> Points, float Opacity) {
  const float o = ClampOpacity(Opacity);
  if (o <= 0 || Points.size() < 2 || !AllFinite(Points) || !CanStroke()) return;
  if (!MayBeVisible(BoundsOf(Points), StrokeMargin(*FStroke))) return;
  DoDrawPolygon(Points, false, o);
}

void TCanvas::FillPath(const TPathData& Path, float Opacity) {
  const float o = ClampOpacity(Opacity);
  if (o <= 0 || Path.Count() < 2 || !CanFill()) return;
  const TRectF b = Path.GetBounds();
  if (!b.IsFinite() || b.IsEmpty() || !MayBeVisible(b, 0)) return;
  DoFillPath(Path, b, o);
}

void TCanvas::StampPath(const TPathData& Shape, std::span<const TPointF> Offsets, bool AFill, bool AOutline,
                        float Opacity) {
  const float o = ClampOpacity(Opacity);
  // Each half is switched off on its own, so a fully transparent fill does not stop the outline.
  AFill = AFill && CanFill();
  AOutline = AOutline && CanStroke();
  if (o <= 0 || (!AFill && !AOutline) || Shape.Count() < 2 || Offsets.empty()) return;
  const TRectF b = Shape.GetBounds();
  if (!b.IsFinite()) return;
  // No clip test is made here because each copy lies elsewhere; an override of DoStampPath
  // receives the offsets unfiltered, including non-finite ones.
  DoStampPath(Shape, b, Offsets, AFill, AOutline, o);
}

void TCanvas::DoStampPath(const TPathData& Shape, const TRectF& Bounds, std::span<const TPointF> Offsets, bool AFill,
                          bool AOutline, float Opacity) {
  const float margin = AOutline ? StrokeMargin(*FStroke) : 0;
  TPathData moved;
  for (TPointF at : Offsets) {
    if (!at.IsFinite()) continue;
    TRectF r = Bounds;
    r.Offset(at.X, at.Y);
    if (!MayBeVisible(r, margin)) continue;
    // Every copy starts from Shape again, so offsets do not add up: 10 and then 25 place copies at
    // 10 and 25, not at 10 and 35.
    moved = Shape;
    moved.Translate(at.X, at.Y);
    if (AFill && !r.IsEmpty()) DoFillPath(moved, r, Opacity);
    if (AOutline) DoDrawPath(moved, Opacity);
  }
}

void TCanvas::DrawPath(const TPathData& Path, float Opacity) {
  const float o = ClampOpacity(Opacity);
  if (o <= 0 || Path.Count() < 2 || !CanStroke()) return;
  const TRectF b = Path.GetBounds();
  if (!b.IsFinite() || !MayBeVisible(b, StrokeMargin(*FStroke))) return;
  DoDrawPath(Path, o);
}

// ---- text

void TCanvas::FillText(const TRectF& R, const std::string& Text, bool WordWrap, float Opacity, TFillTextFlags Flags,
                       TTextAlign HAlign, TTextAlign VAlign, float AngleDegrees) {
  const float o = ClampOpacity(Opacity);
  // R cannot serve for a clip test, since text may run beyond it, so only a wholly empty clip
  // stops the call. Writing the size test as !(size > 0) also rejects NaN.
  if (o <= 0 || Text.empty() || !R.IsFinite() || R.Right < R.Left || R.Bottom < R.Top || !CanFill() ||
      !(FFont->GetSize() > 0) || ClippedAway())
    return;
  DoFillText(R, Text, WordWrap, o, Flags, HAlign, VAlign, std::isfinite(AngleDegrees) ? AngleDegrees : 0.0f);
}

float TCanvas::TextWidth(const std::string& Text) {
  if (Text.empty()) return 0;
  return DoMeasureText({}, Text, false, {}, txLeading, txLeading).Width();
}

float TCanvas::TextHeight(const std::string& Text) {
  if (Text.empty()) return 0;
  return DoMeasureText({}, Text, false, {}, txLeading, txLeading).Height();
}

TRectF TCanvas::MeasureText(const TRectF& R, const std::string& Text, bool WordWrap, TTextAlign HAlign,
                            TTextAlign VAlign, TFillTextFlags Flags) {
  // A non-finite R gives a default rectangle without asking the backend. The fill plays no part in
  // measuring, so text can be measured with a transparent brush.
  if (!R.IsFinite()) return {};
  if (Text.empty()) return {R.Left, R.Top, R.Left, R.Top};
  return DoMeasureText(R, Text, WordWrap, Flags, HAlign, VAlign);
}

// ---- bitmaps

void TCanvas::DrawBitmap(const TBitmap& Bitmap, const TRectF& SrcRect, const TRectF& DstRect, float Opacity,
                         bool HighSpeed) {
  const float o = ClampOpacity(Opacity);
  if (o <= 0 || Bitmap.IsEmpty() || !SrcRect.IsFinite() || !DstRect.IsFinite() || SrcRect.IsEmpty() ||
      DstRect.IsEmpty())
    return;
  const TRectF whole{0, 0, static_cast<float>(Bitmap.Width()), static_cast<float>(Bitmap.Height())};
  const TRectF src = TRectF::Intersect(SrcRect, whole);
  if (src.IsEmpty()) return;
  // The part of DstRect that the visible part of SrcRect maps to.
  const float sx = DstRect.Width() / SrcRect.Width(), sy = DstRect.Height() / SrcRect.Height();
  // Cutting the source must cut the target in proportion, or the picture would stretch. For a
  // bitmap 100 wide, a source of -50..50 drawn to 0..200 has sx 2; the source becomes 0..50 and
  // the target 100..200.
  const TRectF dst{DstRect.Left + (src.Left - SrcRect.Left) * sx, DstRect.Top + (src.Top - SrcRect.Top) * sy,
                   DstRect.Left + (src.Right - SrcRect.Left) * sx, DstRect.Top + (src.Bottom - SrcRect.Top) * sy};
  if (dst.IsEmpty() || !MayBeVisible(dst, 0)) return;
  DoDrawBitmap(Bitmap, src, dst, o, HighSpeed);
}

void TCanvas::DrawBitmap(const TBitmap& Bitmap, const TRectF& DstRect, float Opacity, bool HighSpeed) {
  DrawBitmap(Bitmap, TRectF{0, 0, static_cast<float>(Bitmap.Width()), static_cast<float>(Bitmap.Height())}, DstRect,
             Opacity, HighSpeed);
}

void TCanvas::Clear(TAlphaColor Color) {
  // The colour is not tested for transparency: clearing replaces pixels, so alpha 0 is a real
  // request to erase them.
  if (ClippedAway()) return;
  DoClear(Color);
}

// ---- default shape operations over paths

void TCanvas::DoFillRect(const TRectF& R, float XRadius, float YRadius, float Opacity) {
  TPathData p;
  p.AddRectangle(R, XRadius, YRadius);
  // The outline stays inside R even with rounded corners, so R serves as the bounds without
  // measuring the path.
  DoFillPath(p, R, Opacity);
}

void TCanvas::DoDrawRect(const TRectF& R, float XRadius, float YRadius, float Opacity) {
  TPathData p;
  p.AddRectangle(R, XRadius, YRadius);
  DoDrawPath(p, Opacity);
}

void TCanvas::DoFillEllipse(const TRectF& R, float Opacity) {
  TPathData p;
  p.AddEllipse(R);
  DoFillPath(p, R, Opacity);
}

void TCanvas::DoDrawEllipse(const TRectF& R, float Opacity) {
  TPathData p;
  p.AddEllipse(R);
  DoDrawPath(p, Opacity);
}

void TCanvas::DoDrawLine(TPointF P1, TPointF P2, float Opacity) {
  TPathData p;
  p.MoveTo(P1);
  p.LineTo(P2);
  DoDrawPath(p, Opacity);
}

void TCanvas::DoFillPolygon(std::span<const TPointF> Points, float Opacity) {
  TPathData p;
  p.MoveTo(Points[0]);
  for (size_t i = 1; i < Points.size(); ++i) p.LineTo(Points[i]);
  p.ClosePath();
  DoFillPath(p, BoundsOf(Points), Opacity);
}

void TCanvas::DoDrawPolygon(std::span<const TPointF> Points, bool Closed, float Opacity) {
  TPathData p;
  p.MoveTo(Points[0]);
  for (size_t i = 1; i < Points.size(); ++i) p.LineTo(Points[i]);
  // Closing adds the edge from the last point to the first: three points give three edges when
  // closed and two when open. It also puts a join there in place of two caps.
  if (Closed) p.ClosePath();
  DoDrawPath(p, Opacity);
}

}  // namespace qv
