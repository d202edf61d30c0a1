#pragma once
// Drawing resources: fill brushes with linear gradients and bitmaps, stroke brushes and fonts.
//
// Each resource fires OnChanged once per real change (setters given the current value do nothing) and once
// per Assign. Owned sub-objects (a brush's gradient and bitmap) report their changes through their owner.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qv/rtl/Classes.h"
#include "qv/rtl/Set.h"
#include "qv/rtl/TypeInfo.h"
#include "qv/ui/Persistent.h"
#include "qv/ui/Types.h"

namespace qv {

class TBitmap;

enum TBrushKind : uint8_t { bkNone, bkSolid, bkGradient, bkBitmap };
QV_ENUM_NAMES(TBrushKind, "bkNone", "bkSolid", "bkGradient", "bkBitmap")

// How a bitmap brush covers the filled shape: repeated at its own size from the shape's top-left corner, or
// stretched once over the shape's bounds.
enum TWrapMode : uint8_t { wmTile, wmStretch };
QV_ENUM_NAMES(TWrapMode, "wmTile", "wmStretch")

enum TStrokeCap : uint8_t { scFlat, scRound, scSquare };
QV_ENUM_NAMES(TStrokeCap, "scFlat", "scRound", "scSquare")

enum TStrokeDash : uint8_t { sdaSolid, sdaDash, sdaDot, sdaDashDot, sdaDashDotDot, sdaCustom };
QV_ENUM_NAMES(TStrokeDash, "sdaSolid", "sdaDash", "sdaDot", "sdaDashDot", "sdaDashDotDot", "sdaCustom")

enum TStrokeJoin : uint8_t { sjMiter, sjRound, sjBevel };
QV_ENUM_NAMES(TStrokeJoin, "sjMiter", "sjRound", "sjBevel")

enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
QV_ENUM_NAMES(TFontStyle, "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut")
using TFontStyles = TSet<TFontStyle>;

// ---- TGradient

struct TGradientPoint {
  TAlphaColor Color = TAlphaColors::Black;
  float Offset = 0;  // 0..1 along the gradient line
  bool operator==(const TGradientPoint&) const noexcept = default;
};

// A linear gradient. Its line runs from StartPosition to StopPosition, both in unit coordinates of the filled
// shape's bounding rectangle ((0, 0) its top-left, (1, 1) its bottom-right). The default runs top to bottom
// from black to white.
//
// Published: Color and Color1 (the first and last stop), StartX, StartY, StopX, StopY, and Points (all stops as
// text "#AARRGGBB offset;...", written only when the stops are not just Color at 0 and Color1 at 1).
class TGradient : public TPersistent {
  QV_CLASS(TGradient)
 public:
  TGradient();

  // The stops, sorted by offset. Offsets are clamped to 0..1; NaN offsets count as 0.
  const std::vector<TGradientPoint>& GetPoints() const noexcept { return FPoints; }
  void SetPoints(std::vector<TGradientPoint> Value);
  void AddPoint(TAlphaColor Color, float Offset);
  // The colour at Offset along the line: the stops interpolated, the ends held beyond the first and last stop;
  // Null when there are no stops.
  TAlphaColor ColorAt(float Offset) const noexcept;

  // The first and the last stop's colour (a gradient without stops gets one at 0 or 1).
  TAlphaColor GetColor() const noexcept;
  void SetColor(TAlphaColor Value);
  TAlphaColor GetColor1() const noexcept;
  void SetColor1(TAlphaColor Value);

  TPointF GetStartPosition() const noexcept { return FStart; }
  void SetStartPosition(TPointF Value);
  TPointF GetStopPosition() const noexcept { return FStop; }
  void SetStopPosition(TPointF Value);
  float GetStartX() const noexcept { return FStart.X; }
  void SetStartX(float Value) { SetStartPosition({Value, FStart.Y}); }
  float GetStartY() const noexcept { return FStart.Y; }
  void SetStartY(float Value) { SetStartPosition({FStart.X, Value}); }
  float GetStopX() const noexcept { return FStop.X; }
  void SetStopX(float Value) { SetStopPosition({Value, FStop.Y}); }
  float GetStopY() const noexcept { return FStop.Y; }
  void SetStopY(float Value) { SetStopPosition({FStop.X, Value}); }

  // The stops as text, "#FF000000 0;#FFFFFFFF 1"; setting raises EConvertError on bad text.
  std::string GetPointsString() const;
  void SetPointsString(const std::string& Value);
  bool IsPointsStored() const noexcept;

  void Assign(const TPersistent* Source) override;
  bool operator==(const TGradient& Other) const noexcept;

  const TNotifyEvent& GetOnChanged() const noexcept { return FOnChanged; }
  void SetOnChanged(TNotifyEvent Value) { FOnChanged = std::move(Value); }

 protected:
  void Changed();

 private:
  std::vector<TGradientPoint> FPoints;
  TPointF FStart{0, 0};
  TPointF FStop{0, 1};
  TNotifyEvent FOnChanged;
};

// ---- TBrush

// A fill: nothing, a solid colour, a linear gradient or a bitmap. The default kind and colour are given at
// construction; Kind and Color are written to forms only when they differ from them.
class TBrush : public TPersistent {
  QV_CLASS(TBrush)
 public:
  explicit TBrush(TBrushKind ADefaultKind = bkSolid, TAlphaColor ADefaultColor = TAlphaColors::Black);
  ~TBrush() override;

  TBrushKind GetKind() const noexcept { return FKind; }
  void SetKind(TBrushKind Value);
  TAlphaColor GetColor() const noexcept { return FColor; }
  void SetColor(TAlphaColor Value);
  // The gradient and the bitmap are owned by the brush; the setters copy Source's contents.
  TGradient* GetGradient() const noexcept { return FGradient.get(); }
  void SetGradient(const TGradient* Source);
  TBitmap* GetBitmap() const noexcept { return FBitmap.get(); }
  void SetBitmap(const TBitmap* Source);
  TWrapMode GetWrapMode() const noexcept { return FWrapMode; }
  void SetWrapMode(TWrapMode Value);

  TBrushKind GetDefaultKind() const noexcept { return FDefaultKind; }
  TAlphaColor GetDefaultColor() const noexcept { return FDefaultColor; }
  bool IsKindStored() const noexcept { return FKind != FDefaultKind; }
  bool IsColorStored() const noexcept { return FColor != FDefaultColor; }
  bool IsBitmapStored() const noexcept;

  // Copies kind, colour, gradient, bitmap and wrap mode from another TBrush (a TStrokeBrush included); fires
  // OnChanged once.
  void Assign(const TPersistent* Source) override;

  const TNotifyEvent& GetOnChanged() const noexcept { return FOnChanged; }
  void SetOnChanged(TNotifyEvent Value) { FOnChanged = std::move(Value); }

 protected:
  // Fires OnChanged unless an Assign is in progress.
  void Changed();
  // Copies the fill part of Source without notifying.
  void CopyFill(const TBrush& Source);
  // Counts nested Assigns; while above 0 Changed stays silent.
  int FAssigning = 0;

 private:
  TBrushKind FKind;
  TAlphaColor FColor;
  TBrushKind FDefaultKind;
  TAlphaColor FDefaultColor;
  TWrapMode FWrapMode = wmTile;
  std::unique_ptr<TGradient> FGradient;
  std::unique_ptr<TBitmap> FBitmap;
  TNotifyEvent FOnChanged;
};

// ---- TStrokeBrush

// A brush for outlines: the fill of the stroke plus its thickness, caps, dashes and joins.
// Dash patterns are in multiples of the thickness: dash 3 on 1 off, dot 1 on 1 off, dash-dot 3 1 1 1,
// dash-dot-dot 3 1 1 1 1 1, or a custom array with its own offset.
class TStrokeBrush : public TBrush {
  QV_CLASS(TStrokeBrush)
 public:
  explicit TStrokeBrush(TBrushKind ADefaultKind = bkSolid, TAlphaColor ADefaultColor = TAlphaColors::Black);

  // Canvas pixels, default 1. Negative values count as 0; NaN and infinities are ignored.
  float GetThickness() const noexcept { return FThickness; }
  void SetThickness(float Value);
  TStrokeCap GetCap() const noexcept { return FCap; }
  void SetCap(TStrokeCap Value);
  TStrokeDash GetDash() const noexcept { return FDash; }
  void SetDash(TStrokeDash Value);
  TStrokeJoin GetJoin() const noexcept { return FJoin; }
  void SetJoin(TStrokeJoin Value);

  // The custom pattern, alternately on and off lengths in multiples of the thickness, and its start offset.
  // SetCustomDash also selects sdaCustom. Negative or non-finite lengths raise EInvalidArgument.
  const std::vector<float>& GetDashArray() const noexcept { return FDashArray; }
  float GetDashOffset() const noexcept { return FDashOffset; }
  void SetCustomDash(std::vector<float> DashArray, float Offset = 0);
  // The custom pattern as text "3 1 1 1", for forms; setting raises EConvertError on bad text.
  std::string GetDashArrayString() const;
  void SetDashArrayString(const std::string& Value);
  void SetDashOffset(float Value);

  // The current pattern in multiples of the thickness (empty for a solid stroke or an all-zero custom array).
  std::vector<float> DashPattern() const;

  // Copies everything from another TStrokeBrush, or the fill part from a plain TBrush; fires OnChanged once.
  void Assign(const TPersistent* Source) override;

 private:
  float FThickness = 1;
  TStrokeCap FCap = scFlat;
  TStrokeDash FDash = sdaSolid;
  TStrokeJoin FJoin = sjMiter;
  std::vector<float> FDashArray;
  float FDashOffset = 0;
};

// ---- TFont

class TFont : public TPersistent {
  QV_CLASS(TFont)
 public:
  TFont() = default;

  // Default "DejaVu Sans".
  const std::string& GetFamily() const noexcept { return FFamily; }
  void SetFamily(const std::string& Value);
  // In canvas pixels, default 12. Values below 0 count as 0; NaN and infinities are ignored.
  float GetSize() const noexcept { return FSize; }
  void SetSize(float Value);
  TFontStyles GetStyle() const noexcept { return FStyle; }
  void SetStyle(TFontStyles Value);

  void Assign(const TPersistent* Source) override;
  bool operator==(const TFont& Other) const noexcept;

  const TNotifyEvent& GetOnChanged() const noexcept { return FOnChanged; }
  void SetOnChanged(TNotifyEvent Value) { FOnChanged = std::move(Value); }

 protected:
  void Changed();

 private:
  std::string FFamily = "DejaVu Sans";
  float FSize = 12;
  TFontStyles FStyle;
  TNotifyEvent FOnChanged;
};

}  // namespace qv
