/*
 * Shows a text box beside a point of the parent control. ActivateHint stores the text and point
 * and places the box from an estimated text size, as it has no canvas to measure with.
 * DoPrepareForPaint then places it again from the measured size, and Paint draws into the bounds
 * that result. Both placements go through Place, so the corner, flipping and parent limits follow
 * the same rules.
 */
#include "qv/ChartBasics/HintWindow.h"

#include <algorithm>
#include <cmath>

#include "qv/ui/Canvas.h"
#include "qv/ui/ClassRegistry.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/Properties.h"

namespace qv {

namespace {

constexpr float PaddingX = 5;
constexpr float PaddingY = 3;
constexpr float Offset = 12;  // from the point to the box
constexpr float Radius = 3;
constexpr TAlphaColor BoxColor = 0xFFFFFFE1;
constexpr TAlphaColor BorderColor = 0xFF767676;
constexpr TAlphaColor TextColor = TAlphaColors::Black;

// A first guess of the text size before a canvas measures it: 0.6 x the font size per character of the
// longest line, 1.2 x the font size per line.
TSizeF EstimateText(const std::string& Text, float FontSize) {
  // Starts at one because text without a line break still fills a line.
  size_t lines = 1, longest = 0, current = 0;
  for (char c : Text) {
    if (c == '\n') {
      ++lines;
      current = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so an accented
      // letter of two bytes counts once.
      longest = std::max(longest, ++current);
    }
  }
  return {0.6f * FontSize * static_cast<float>(longest), 1.2f * FontSize * static_cast<float>(lines)};
}

// The start of a box of Size on one axis: after or before P (by Offset), flipped when it would leave
// 0..Limit on that side and fits on the other, then kept inside 0..Limit. Without a limit it stays put.
float PlaceAlong(float P, float Size, bool After, float Limit, bool HasLimit) {
  const float after = P + Offset, before = P - Offset - Size;
  float v = After ? after : before;
  if (!HasLimit) return v;
  // With P = 95, Size = 30 and Limit = 100, after is 107 and would end at 137, while before is 53,
  // so the box flips to 53.
  if (After && after + Size > Limit && before >= 0) v = before;
  if (!After && before < 0 && after + Size <= Limit) v = after;
  // The inner max keeps the upper bound from dropping below zero, which std::clamp does not allow.
  // A box larger than the parent therefore starts at 0.
  return std::clamp(v, 0.0f, std::max(0.0f, Limit - Size));
}

void PublishHint(TPropertyList& L) {
  L.Add("Corner", &TQVHintWindow::GetCorner, &TQVHintWindow::SetCorner).Default(hcBottomRight);
  L.Add("Interval", &TQVHintWindow::GetInterval, &TQVHintWindow::SetInterval).Default(0);
  L.AddObject("Font", &TQVHintWindow::GetFont);
}

}  // namespace

QV_DEFINE_CLASS(TQVHintWindow, TControl, (MakeInstance<TQVHintWindow, TComponent>), &PublishHint, 0)

static const TClassRegistration HintWindowRegistration(TQVHintWindow::StaticClass());

void TQVHintWindow::Published(TPropertyList& List) { PublishHint(List); }

TQVHintWindow::TQVHintWindow(TComponent* AOwner) : TControl(AOwner), FFont(std::make_unique<TFont>()) {
  SetHitTest(false);
  SetVisible(false);
  // A repaint is enough here because DoPrepareForPaint measures the text with the new font and
  // resizes the box.
  FFont->SetOnChanged([this](TObject*) { Repaint(); });
}

TQVHintWindow::~TQVHintWindow() = default;

void TQVHintWindow::SetCorner(TQVHintCorner Value) {
  if (Value == FCorner) return;
  FCorner = Value;
  // A hidden hint needs no move now, since ActivateHint places it with the current corner.
  if (GetVisible()) Place(EstimateText(FText, FFont->GetSize()));
}

void TQVHintWindow::SetFont(const TFont* Source) { FFont->Assign(Source); }

TSizeF TQVHintWindow::BoxSize(TSizeF TextSize) const noexcept {
  // Rounds up so the text is not cut: a text of 18.2 x 11 gives a box of 29 x 17.
  return {std::ceil(TextSize.Width + 2 * PaddingX), std::ceil(TextSize.Height + 2 * PaddingY)};
}

void TQVHintWindow::Place(TSizeF TextSize) {
  const TSizeF box = BoxSize(TextSize);
  const TControl* parent = GetParent();
  const bool right = FCorner == hcTopRight || FCorner == hcBottomRight;
  const bool below = FCorner == hcBottomRight || FCorner == hcBottomLeft;
  const float x = PlaceAlong(FHintPoint.X, box.Width, right, parent ? parent->GetWidth() : 0, parent != nullptr);
  const float y = PlaceAlong(FHintPoint.Y, box.Height, below, parent ? parent->GetHeight() : 0, parent != nullptr);
  SetBounds(std::round(x), std::round(y), box.Width, box.Height);
}

void TQVHintWindow::ActivateHint(TPointF Point, const std::string& Text) {
  if (Text.empty() || !Point.IsFinite()) {
    HideHint();
    return;
  }
  // Compared before the fields are overwritten; afterwards the old text and point are gone.
  const bool changed = Text != FText || Point != FHintPoint;
  FText = Text;
  FHintPoint = Point;
  // Placed before it is made visible, so it does not appear at its previous position.
  Place(EstimateText(FText, FFont->GetSize()));
  SetVisible(true);
  BringToFront();
  if (changed) Repaint();
}

void TQVHintWindow::HideHint() { SetVisible(false); }

void TQVHintWindow::DoPrepareForPaint(TCanvas& ACanvas) {
  if (FText.empty()) return;
  ACanvas.SetFont(FFont.get());
  Place({ACanvas.TextWidth(FText), ACanvas.TextHeight(FText)});
}

void TQVHintWindow::Paint() {
  TCanvas& c = *Canvas();
  const float opacity = PaintOpacity();
  TRectF box = LocalRect();
  // Half a unit inward keeps the whole border of thickness 1 inside the control's bounds.
  box.Inflate(-0.5f, -0.5f);
  c.Fill()->SetKind(bkSolid);
  c.Fill()->SetColor(BoxColor);
  c.FillRect(box, Radius, Radius, opacity);
  c.Stroke()->SetKind(bkSolid);
  c.Stroke()->SetColor(BorderColor);
  c.Stroke()->SetThickness(1);
  c.Stroke()->SetDash(sdaSolid);
  c.DrawRect(box, Radius, Radius, opacity);
  if (FText.empty()) return;
  c.SetFont(FFont.get());
  c.Fill()->SetColor(TextColor);
  TRectF text = LocalRect();
  // Takes off the same padding that BoxSize added, which leaves the text its measured size.
  text.Inflate(-PaddingX, -PaddingY);
  c.FillText(text, FText, false, opacity, {}, txLeading, txCenter);
}

}  // namespace qv
