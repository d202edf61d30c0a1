#pragma once
// TQVHintWindow: a small box of text shown next to a point of its parent, such as the mouse position.
//
// ActivateHint places the box at the chosen corner of the point (below and to the right by default), a few
// pixels away, flips it to the other side of the point on an axis where it would leave the parent and then
// keeps it inside the parent; it is sized to the text plus padding. The size is estimated when the hint is
// activated and measured with the painting canvas before each paint. The box is a light yellow rounded
// rectangle with a thin grey border; it takes no mouse events.

#include <cstdint>
#include <memory>
#include <string>

#include "qv/rtl/TypeInfo.h"
#include "qv/ui/Controls.h"

namespace qv {

class TFont;

// The corner of the point at which the hint appears.
enum TQVHintCorner : uint8_t { hcTopLeft, hcTopRight, hcBottomRight, hcBottomLeft };
QV_ENUM_NAMES(TQVHintCorner, "hcTopLeft", "hcTopRight", "hcBottomRight", "hcBottomLeft")

// Published: Corner (hcBottomRight), Interval (0), Font.
class TQVHintWindow : public TControl {
  QV_CLASS(TQVHintWindow)
 public:
  explicit TQVHintWindow(TComponent* AOwner);
  ~TQVHintWindow() override;

  // Shows Text at Point (in the parent's coordinates), visible and in front of its siblings. Empty text or a
  // non-finite point hides the hint instead.
  void ActivateHint(TPointF Point, const std::string& Text);
  void HideHint();

  const std::string& GetText() const noexcept { return FText; }
  TPointF GetHintPoint() const noexcept { return FHintPoint; }
  TQVHintCorner GetCorner() const noexcept { return FCorner; }
  void SetCorner(TQVHintCorner Value);
  // Milliseconds after which a host with a clock hides the hint; 0 keeps it until HideHint. Offscreen hosts
  // have no clock and only keep the setting. Negative values count as 0.
  int32_t GetInterval() const noexcept { return FInterval; }
  void SetInterval(int32_t Value) noexcept { FInterval = Value < 0 ? 0 : Value; }
  TFont* GetFont() const noexcept { return FFont.get(); }
  void SetFont(const TFont* Source);

  // The box size for a text of the given size (padding included).
  TSizeF BoxSize(TSizeF TextSize) const noexcept;

  static void Published(TPropertyList& List);

 protected:
  void Paint() override;
  void DoPrepareForPaint(TCanvas& ACanvas) override;

 private:
  // Sizes the box for TextSize and places it by the hint point inside the parent.
  void Place(TSizeF TextSize);

  std::string FText;
  TPointF FHintPoint;
  TQVHintCorner FCorner = hcBottomRight;
  int32_t FInterval = 0;
  std::unique_ptr<TFont> FFont;
};

}  // namespace qv
