#pragma once
// Small persistent objects of the drawing services: a path that draws itself, an observable rectangle of
// four numbers (margins) and a font kept as offsets from a base font.

#include <cstdint>
#include <string>

#include "qv/rtl/Classes.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/PathData.h"
#include "qv/ui/Persistent.h"
#include "qv/ui/Types.h"

namespace qv {

class TCanvas;

// ---- TQVPathData

// A path (see TPathData for the mark-up and the geometry) that fills and outlines itself on a canvas.
// Published: Data.
class TQVPathData : public TPathData {
  QV_CLASS(TQVPathData)
 public:
  TQVPathData() = default;
  // Reads Data; raises EPathError on bad mark-up.
  explicit TQVPathData(const std::string& Data) : TPathData(Data) {}

  // Fills with the canvas fill / outlines with the canvas stroke.
  void FillPath(TCanvas& Canvas, float Opacity = 1) const;
  void DrawPath(TCanvas& Canvas, float Opacity = 1) const;
};

// ---- TQVObjectQVRect

// Four numbers, left, top, right and bottom (indexes 0 to 3), used for margins and similar offsets; they are
// not a geometric rectangle and are never reordered. OnChange fires once per real change.
//
// Published: Left, Top, Right, Bottom (always written, so a form restores all four whatever the owner's
// initial values).
class TQVObjectQVRect : public TPersistent {
  QV_CLASS(TQVObjectQVRect)
 public:
  TQVObjectQVRect() = default;
  explicit TQVObjectQVRect(const TRectF& ARect) : FRect(ARect) {}

  // Index 0 left, 1 top, 2 right, 3 bottom; other indexes raise EListError. NaN and infinities are ignored.
  float GetValue(int32_t Index) const;
  void SetValue(int32_t Index, float Value);
  float operator[](int32_t Index) const { return GetValue(Index); }

  float GetLeft() const noexcept { return FRect.Left; }
  void SetLeft(float Value) { SetValue(0, Value); }
  float GetTop() const noexcept { return FRect.Top; }
  void SetTop(float Value) { SetValue(1, Value); }
  float GetRight() const noexcept { return FRect.Right; }
  void SetRight(float Value) { SetValue(2, Value); }
  float GetBottom() const noexcept { return FRect.Bottom; }
  void SetBottom(float Value) { SetValue(3, Value); }

  const TRectF& GetRect() const noexcept { return FRect; }
  // All four at once, one notification; a rectangle with a non-finite value is ignored.
  void SetRect(const TRectF& Value);

  // Copies the four values from another TQVObjectQVRect (other classes: EConvertError).
  void Assign(const TPersistent* Source) override;

  const TNotifyEvent& GetOnChange() const noexcept { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

 private:
  void Changed();
  TRectF FRect;
  TNotifyEvent FOnChange;
};

// ---- TQVDeltaFont

// A font that follows a base font: it keeps its family, size and style as offsets from the base (a family
// of its own or none, a size difference, styles added and styles removed) and re-applies them when the owner
// calls Refresh after the base changed. The font itself always holds the resulting values, so it can be set on
// a canvas like any TFont; setting Family, Size or Style directly changes the offsets accordingly.
//
// Without a base font the offsets count from a default TFont ("DejaVu Sans", 12, no style).
//
// Published: Family (written only when it overrides the base's), SizeDelta, StyleAdded, StyleRemoved; Size
// and Style are readable from a form (taken relative to the base at that moment) but never written.
class TQVDeltaFont : public TFont {
  QV_CLASS(TQVDeltaFont)
 public:
  TQVDeltaFont();
  // Linked to ABase from the start (see SetBaseFont).
  explicit TQVDeltaFont(const TFont* ABase);

  // The base font is not owned and must outlive the link; SetBaseFont(nullptr) unlinks. Linking keeps the
  // font's current look and records its offsets from the new base.
  const TFont* GetBaseFont() const noexcept { return FBase; }
  void SetBaseFont(const TFont* ABase);
  // Re-applies the offsets to the base font's current values. With Notify, OnChanged fires once when the
  // result differs from the font's current values; without, the font changes silently.
  void Refresh(bool Notify = true);

  // The family of its own, or "" when the base's family is used.
  std::string GetFamilyOverride() const;
  void SetFamilyOverride(const std::string& Value);
  float GetSizeDelta() const;
  void SetSizeDelta(float Value);
  TFontStyles GetStyleAdded() const;
  void SetStyleAdded(TFontStyles Value);
  TFontStyles GetStyleRemoved() const;
  void SetStyleRemoved(TFontStyles Value);
  bool IsFamilyStored() const { return !GetFamilyOverride().empty(); }

  // From another TQVDeltaFont: its offsets, applied to this font's base. From a plain TFont: its values (the
  // offsets follow). Fires OnChanged once.
  void Assign(const TPersistent* Source) override;

 private:
  struct TOffsets {
    std::string Family;
    float Size = 0;
    TFontStyles Added;
    TFontStyles Removed;
  };
  TOffsets CurrentOffsets() const;
  void Apply(const TOffsets& Offsets, bool Notify, bool Always);
  void TakeReference();
  void RecordApplied();

  const TFont* FBase = nullptr;
  // The base's values the offsets count from (a default font without a base).
  std::string FRefFamily;
  float FRefSize = 0;
  TFontStyles FRefStyle;
  // The offsets last applied and the values they produced: values that still equal them mean the offsets
  // stand; values changed since through the TFont setters give new offsets.
  TOffsets FOffsets;
  std::string FAppliedFamily;
  float FAppliedSize = 0;
  TFontStyles FAppliedStyle;
};

}  // namespace qv
