/*
 * Paints the basic visible controls and hooks them into the class registry and property lists. A
 * control owns its brushes, font or path, and a change in one of these reaches Repaint through a
 * callback set in the constructor; setters of plain values call Repaint themselves, and only when
 * the value differs. Painting later reads that state, loads it into the canvas and draws with
 * PaintOpacity. The Paint methods dereference Canvas(), so they need a canvas in place when they
 * run.
 */
#include "qv/ui/StdControls.h"

#include <algorithm>
#include <cmath>

#include "qv/ui/ClassRegistry.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/PathData.h"
#include "qv/ui/Properties.h"

namespace qv {

namespace {

constexpr TAlphaColor PanelFrameColor = 0xFFB4B4B4;
constexpr TAlphaColor ShapeFillColor = 0xFFE0E0E0;

// Infinity and NaN give Fallback, and finite negatives give 0: -3 becomes 0, 4.5 stays 4.5. The
// finite test comes first because max alone would let positive infinity through.
float NonNegative(float Value, float Fallback) noexcept {
  if (!std::isfinite(Value)) return Fallback;
  return std::max(0.0f, Value);
}

// Connects a resource's change notification to a repaint of its control.
template <class T>
void RepaintOnChange(T& Resource, TControl* Control) {
  // The callback holds a bare pointer, so Control has to outlive Resource or replace the callback.
  // That holds here because the control owns the resource through a unique_ptr.
  Resource.SetOnChanged([Control](TObject*) { Control->Repaint(); });
}

}  // namespace

// ---- TPanel

QV_DEFINE_CLASS(TPanel, TControl, (MakeInstance<TPanel, TComponent>), nullptr, 0)

TPanel::TPanel(TComponent* AOwner)
    : TControl(AOwner),
      FFill(std::make_unique<TBrush>(bkSolid, TAlphaColors::White)),
      FStroke(std::make_unique<TStrokeBrush>(bkSolid, PanelFrameColor)) {
  RepaintOnChange(*FFill, this);
  RepaintOnChange(*FStroke, this);
}

// Defined here because the header only forward-declares the brush classes, and unique_ptr needs
// the complete type to delete them.
TPanel::~TPanel() = default;

// Copies into the existing brush instead of replacing it, so pointers obtained from GetFill and
// the repaint callback stay attached.
void TPanel::SetFill(const TBrush* Source) { FFill->Assign(Source); }
void TPanel::SetStroke(const TStrokeBrush* Source) { FStroke->Assign(Source); }

void TPanel::Paint() { PaintPanel(*Canvas()); }

void TPanel::PaintPanel(TCanvas& c) {
  const float opacity = PaintOpacity();
  c.SetFill(FFill.get());
  c.FillRect(LocalRect(), opacity);
  c.SetStroke(FStroke.get());
  TRectF frame = LocalRect();
  // The stroke is centred on the rectangle's edge, so moving the edge in by half the thickness
  // keeps the outline within the bounds. With thickness 2 on a 100 x 40 panel the frame is (1, 1,
  // 99, 39), while the fill still covers the full rectangle.
  const float half = FStroke->GetThickness() / 2;
  frame.Inflate(-half, -half);
  c.DrawRect(frame, opacity);
}

// ---- TPaintBox

QV_DEFINE_CLASS(TLayout, TControl, (MakeInstance<TLayout, TComponent>), nullptr, 0)
QV_DEFINE_CLASS(TPaintBox, TControl, (MakeInstance<TPaintBox, TComponent>), nullptr, 0)

void TPaintBox::Paint() {
  // Calling an empty std::function would throw, hence the test. The handler isn't given
  // PaintOpacity, so its drawing doesn't take the control's opacity into account by itself.
  if (FOnPaint) FOnPaint(this, *Canvas(), LocalRect());
}

// ---- TShape

QV_DEFINE_CLASS(TShape, TControl, nullptr, &TShape::Published, 0)

void TShape::Published(TPropertyList& L) {
  L.AddObject("Fill", &TShape::GetFill);
  L.AddObject("Stroke", &TShape::GetStroke);
}

TShape::TShape(TComponent* AOwner)
    : TControl(AOwner),
      FFill(std::make_unique<TBrush>(bkSolid, ShapeFillColor)),
      FStroke(std::make_unique<TStrokeBrush>(bkSolid, TAlphaColors::Black)) {
  RepaintOnChange(*FFill, this);
  RepaintOnChange(*FStroke, this);
}

TShape::~TShape() = default;

void TShape::SetFill(const TBrush* Source) { FFill->Assign(Source); }
void TShape::SetStroke(const TStrokeBrush* Source) { FStroke->Assign(Source); }

float TShape::HalfStroke() const noexcept {
  // A stroke of kind bkNone keeps its thickness value, so the kind is tested too; otherwise an
  // invisible outline would still shrink the shape.
  const bool paints = FStroke->GetKind() != bkNone && FStroke->GetThickness() > 0;
  return paints ? FStroke->GetThickness() / 2 : 0;
}

TRectF TShape::GetShapeRect() const {
  TRectF r = LocalRect();
  const float half = HalfStroke();
  // A 40 x 20 shape with a stroke of 4 gives (2, 2, 38, 18). When the stroke is thicker than the
  // control, the edges cross and the rectangle is inverted.
  r.Inflate(-half, -half);
  return r;
}

void TShape::ApplyFill(TCanvas& ACanvas) const { ACanvas.SetFill(FFill.get()); }
void TShape::ApplyStroke(TCanvas& ACanvas) const { ACanvas.SetStroke(FStroke.get()); }

// ---- TRectangle

QV_DEFINE_CLASS(TRectangle, TShape, (MakeInstance<TRectangle, TComponent>), &TRectangle::Published, 0)

void TRectangle::Published(TPropertyList& L) {
  // The defaults here repeat the initial values of the fields in the class, so the two have to be
  // changed together.
  L.Add("XRadius", &TRectangle::GetXRadius, &TRectangle::SetXRadius).Default(0.0);
  L.Add("YRadius", &TRectangle::GetYRadius, &TRectangle::SetYRadius).Default(0.0);
}

void TRectangle::SetXRadius(float Value) {
  // Clamping precedes the comparison, so setting -5 on a radius of 0 counts as no change and
  // causes no repaint.
  Value = NonNegative(Value, 0);
  if (Value == FXRadius) return;
  FXRadius = Value;
  Repaint();
}

void TRectangle::SetYRadius(float Value) {
  Value = NonNegative(Value, 0);
  if (Value == FYRadius) return;
  FYRadius = Value;
  Repaint();
}

void TRectangle::Paint() {
  TCanvas& c = *Canvas();
  const float opacity = PaintOpacity();
  const TRectF r = GetShapeRect();
  ApplyFill(c);
  c.FillRect(r, FXRadius, FYRadius, opacity);
  // The outline goes on after the fill, so its inner half stays visible on top of it.
  ApplyStroke(c);
  c.DrawRect(r, FXRadius, FYRadius, opacity);
}

// ---- TLine

QV_DEFINE_CLASS(TLine, TShape, (MakeInstance<TLine, TComponent>), &TLine::Published, 0)

void TLine::Published(TPropertyList& L) {
  L.Add("LineType", &TLine::GetLineType, &TLine::SetLineType).Default(ltDiagonal);
}

void TLine::SetLineType(TLineType Value) {
  if (Value == FLineType) return;
  FLineType = Value;
  Repaint();
}

void TLine::Paint() {
  TCanvas& c = *Canvas();
  // With a stroke of 4, ltTop draws at y = 2 and the line covers 0 to 4, flush with the top edge.
  const float half = HalfStroke();
  ApplyStroke(c);
  switch (FLineType) {
    case ltTop:
      c.DrawLine({0, half}, {GetWidth(), half}, PaintOpacity());
      break;
    case ltLeft:
      c.DrawLine({half, 0}, {half, GetHeight()}, PaintOpacity());
      break;
    // Takes ltDiagonal and any value outside the enum. The ends are the exact corners, with no
    // inset for the stroke.
    default:
      c.DrawLine({0, 0}, {GetWidth(), GetHeight()}, PaintOpacity());
      break;
  }
}

// ---- TPath

QV_DEFINE_CLASS(TPath, TShape, (MakeInstance<TPath, TComponent>), &TPath::Published, 0)

void TPath::Published(TPropertyList& L) {
  L.AddObject("Data", &TPath::GetData);
  L.Add("WrapMode", &TPath::GetWrapMode, &TPath::SetWrapMode).Default(pwStretch);
}

TPath::TPath(TComponent* AOwner) : TShape(AOwner), FData(std::make_unique<TPathData>()) {
  RepaintOnChange(*FData, this);
}

TPath::~TPath() = default;

void TPath::SetData(const TPathData* Source) { FData->Assign(Source); }

void TPath::SetWrapMode(TPathWrapMode Value) {
  if (Value == FWrapMode) return;
  FWrapMode = Value;
  Repaint();
}

// Fits a fresh copy, so FData keeps its own coordinates and repeated paints or resizes don't
// accumulate scaling. The second argument of FitToRect is true only for pwFit, which keeps
// proportions; pwOriginal skips the fitting and with it the stroke inset.
std::unique_ptr<TPathData> TPath::PaintedPath() const {
  auto path = std::make_unique<TPathData>();
  path->Assign(FData.get());
  if (FWrapMode != pwOriginal) path->FitToRect(GetShapeRect(), FWrapMode == pwFit);
  return path;
}

void TPath::Paint() {
  if (FData->IsEmpty()) return;
  TCanvas& c = *Canvas();
  const float opacity = PaintOpacity();
  // Built once and used for both calls, so fill and outline share the same geometry.
  const std::unique_ptr<TPathData> path = PaintedPath();
  ApplyFill(c);
  c.FillPath(*path, opacity);
  ApplyStroke(c);
  c.DrawPath(*path, opacity);
}

// ---- TText

QV_DEFINE_CLASS(TText, TControl, (MakeInstance<TText, TComponent>), &TText::Published, 0)

void TText::Published(TPropertyList& L) {
  L.Add("Text", &TText::GetText, &TText::SetText).Default("");
  L.AddObject("Font", &TText::GetFont);
  L.AddColor("Color", &TText::GetColor, &TText::SetColor).Default(TAlphaColors::Black);
  L.Add("HorzTextAlign", &TText::GetHorzTextAlign, &TText::SetHorzTextAlign).Default(txCenter);
  L.Add("VertTextAlign", &TText::GetVertTextAlign, &TText::SetVertTextAlign).Default(txCenter);
  L.Add("WordWrap", &TText::GetWordWrap, &TText::SetWordWrap).Default(false);
}

TText::TText(TComponent* AOwner) : TControl(AOwner), FFont(std::make_unique<TFont>()) { RepaintOnChange(*FFont, this); }

TText::~TText() = default;

void TText::SetText(const std::string& Value) {
  if (Value == FText) return;
  FText = Value;
  Repaint();
}

void TText::SetFont(const TFont* Source) { FFont->Assign(Source); }

void TText::SetColor(TAlphaColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Repaint();
}

void TText::SetHorzTextAlign(TTextAlign Value) {
  if (Value == FHorzTextAlign) return;
  FHorzTextAlign = Value;
  Repaint();
}

void TText::SetVertTextAlign(TTextAlign Value) {
  if (Value == FVertTextAlign) return;
  FVertTextAlign = Value;
  Repaint();
}

void TText::SetWordWrap(bool Value) {
  if (Value == FWordWrap) return;
  FWordWrap = Value;
  Repaint();
}

void TText::Paint() {
  if (FText.empty()) return;
  TCanvas& c = *Canvas();
  c.SetFont(FFont.get());
  // Text is painted with the canvas fill, so the kind is set along with the colour; a kind left by
  // earlier painting could otherwise remain in force.
  c.Fill()->SetKind(bkSolid);
  c.Fill()->SetColor(FColor);
  c.FillText(LocalRect(), FText, FWordWrap, PaintOpacity(), {}, FHorzTextAlign, FVertTextAlign);
}

// Nothing reads this array; its elements are constructed for their effect during static
// initialisation. TShape is left out, being a base class defined without an instance factory, so a
// new concrete control needs its own entry.
static const TClassRegistration StdControlsRegistration[] = {
    TClassRegistration(TPanel::StaticClass()),    TClassRegistration(TLayout::StaticClass()),
    TClassRegistration(TPaintBox::StaticClass()), TClassRegistration(TRectangle::StaticClass()),
    TClassRegistration(TLine::StaticClass()),     TClassRegistration(TPath::StaticClass()),
    TClassRegistration(TText::StaticClass())};

}  // namespace qv
