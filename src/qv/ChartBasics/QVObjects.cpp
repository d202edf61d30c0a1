/*
 * Gives a path, a rectangle and a font a form that the property system can publish. The rectangle
 * object sends each accepted change of its edges through one notification, and ignores non-finite
 * or unchanged values. The font keeps its look as offsets from a reference, which is a base font
 * or the default font. Its setters read the current offsets, alter one and apply the set again, so
 * edits made through the plain font properties survive as offsets. A changed base takes effect
 * here at Refresh.
 */
#include "qv/ChartBasics/QVObjects.h"

#include <cmath>

#include "qv/rtl/Exceptions.h"
#include "qv/rtl/Restore.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/Properties.h"

namespace qv {

// ---- TQVPathData

QV_DEFINE_CLASS(TQVPathData, TPathData, &MakeInstanceNoOwner<TQVPathData>, nullptr, 0)

void TQVPathData::FillPath(TCanvas& Canvas, float Opacity) const { Canvas.FillPath(*this, Opacity); }

void TQVPathData::DrawPath(TCanvas& Canvas, float Opacity) const { Canvas.DrawPath(*this, Opacity); }

// ---- TQVObjectQVRect

static void PublishObjectQVRect(TPropertyList& L) {
  L.Add("Left", &TQVObjectQVRect::GetLeft, &TQVObjectQVRect::SetLeft);
  L.Add("Top", &TQVObjectQVRect::GetTop, &TQVObjectQVRect::SetTop);
  L.Add("Right", &TQVObjectQVRect::GetRight, &TQVObjectQVRect::SetRight);
  L.Add("Bottom", &TQVObjectQVRect::GetBottom, &TQVObjectQVRect::SetBottom);
}

QV_DEFINE_CLASS(TQVObjectQVRect, TPersistent, &MakeInstanceNoOwner<TQVObjectQVRect>, &PublishObjectQVRect, 0)

namespace {
// The default case stands for index 3 and would also accept any bad index, so callers run
// CheckEdgeIndex first.
float& Edge(TRectF& R, int32_t Index) {
  switch (Index) {
    case 0:
      return R.Left;
    case 1:
      return R.Top;
    case 2:
      return R.Right;
    default:
      return R.Bottom;
  }
}

void CheckEdgeIndex(int32_t Index) {
  if (Index < 0 || Index > 3)
    throw EListError("Rectangle value index out of bounds (" + std::to_string(Index) +
                     "); expected 0 (left) to 3 (bottom)");
}
}  // namespace

void TQVObjectQVRect::Changed() {
  if (FOnChange) FOnChange(this);
}

float TQVObjectQVRect::GetValue(int32_t Index) const {
  CheckEdgeIndex(Index);
  // Edge needs a mutable rectangle, so this const getter works on a copy.
  TRectF r = FRect;
  return Edge(r, Index);
}

void TQVObjectQVRect::SetValue(int32_t Index, float Value) {
  // A bad index raises even when the value would be ignored.
  CheckEdgeIndex(Index);
  float& e = Edge(FRect, Index);
  if (!std::isfinite(Value) || e == Value) return;
  e = Value;
  Changed();
}

void TQVObjectQVRect::SetRect(const TRectF& Value) {
  if (!Value.IsFinite() || Value == FRect) return;
  FRect = Value;
  Changed();
}

// Going through SetRect gives one notification for all four edges, and none when the rectangles
// are equal.
void TQVObjectQVRect::Assign(const TPersistent* Source) {
  if (const auto* s = dynamic_cast<const TQVObjectQVRect*>(Source)) {
    SetRect(s->FRect);
    return;
  }
  TPersistent::Assign(Source);
}

// ---- TQVDeltaFont

static void PublishDeltaFont(TPropertyList& L) {
  L.Add("Family", &TFont::GetFamily, &TFont::SetFamily).Stored(&TQVDeltaFont::IsFamilyStored);
  // Size and Style are not stored because they follow from the reference and the stored offsets.
  L.Add("Size", &TFont::GetSize, &TFont::SetSize).Stored(false);
  L.Add("Style", &TFont::GetStyle, &TFont::SetStyle).Stored(false);
  L.Add("SizeDelta", &TQVDeltaFont::GetSizeDelta, &TQVDeltaFont::SetSizeDelta).Default(0.0);
  L.Add("StyleAdded", &TQVDeltaFont::GetStyleAdded, &TQVDeltaFont::SetStyleAdded).Default(TFontStyles{});
  L.Add("StyleRemoved", &TQVDeltaFont::GetStyleRemoved, &TQVDeltaFont::SetStyleRemoved).Default(TFontStyles{});
}

QV_DEFINE_CLASS(TQVDeltaFont, TFont, &MakeInstanceNoOwner<TQVDeltaFont>, &PublishDeltaFont, 0)

namespace {}  // namespace

TQVDeltaFont::TQVDeltaFont() {
  TakeReference();
  RecordApplied();
}

TQVDeltaFont::TQVDeltaFont(const TFont* ABase) : TQVDeltaFont() { SetBaseFont(ABase); }

void TQVDeltaFont::TakeReference() {
  if (FBase != nullptr) {
    FRefFamily = FBase->GetFamily();
    FRefSize = FBase->GetSize();
    FRefStyle = FBase->GetStyle();
  } else {
    const TFont defaults;
    FRefFamily = defaults.GetFamily();
    FRefSize = defaults.GetSize();
    FRefStyle = defaults.GetStyle();
  }
}

void TQVDeltaFont::RecordApplied() {
  FAppliedFamily = GetFamily();
  FAppliedSize = GetSize();
  FAppliedStyle = GetStyle();
}

// A property that still equals its last applied value keeps its stored offset; one edited directly
// is measured against the reference. With reference 10 and delta 2 the applied size is 12; setting
// Size to 15 makes the delta 5. Recomputing untouched values would lose information, such as an
// added bold that the reference already has.
TQVDeltaFont::TOffsets TQVDeltaFont::CurrentOffsets() const {
  TOffsets o;
  if (GetFamily() == FAppliedFamily)
    o.Family = FOffsets.Family;
  else
    o.Family = GetFamily() == FRefFamily ? std::string() : GetFamily();
  o.Size = GetSize() == FAppliedSize ? FOffsets.Size : GetSize() - FRefSize;
  if (GetStyle() == FAppliedStyle) {
    o.Added = FOffsets.Added;
    o.Removed = FOffsets.Removed;
  } else {
    o.Added = GetStyle() - FRefStyle;
    o.Removed = FRefStyle - GetStyle();
  }
  return o;
}

void TQVDeltaFont::Apply(const TOffsets& Offsets, bool Notify, bool Always) {
  TFont target;
  target.SetFamily(Offsets.Family.empty() ? FRefFamily : Offsets.Family);
  target.SetSize(FRefSize + Offsets.Size);
  // Removal comes first, so a style in both sets ends up on.
  target.SetStyle((FRefStyle - Offsets.Removed) + Offsets.Added);
  FOffsets = Offsets;
  if (!(target == *this)) {
    if (Notify) {
      TFont::Assign(&target);
    } else {
      // The handler is saved before it is cleared, and put back when the scope ends.
      const TRestore silent([this, saved = GetOnChanged()]() mutable { SetOnChanged(std::move(saved)); });
      SetOnChanged({});
      TFont::Assign(&target);
    }
  } else if (Always && Notify) {
    TFont::Assign(&target);
  }
  RecordApplied();
}

// The look stays as it is and the offsets are recomputed: a font of size 14 given a base of 12
// gets delta 2.
void TQVDeltaFont::SetBaseFont(const TFont* ABase) {
  if (ABase == this) ABase = nullptr;
  FBase = ABase;
  TakeReference();
  FOffsets.Family = GetFamily() == FRefFamily ? std::string() : GetFamily();
  FOffsets.Size = GetSize() - FRefSize;
  FOffsets.Added = GetStyle() - FRefStyle;
  FOffsets.Removed = FRefStyle - GetStyle();
  RecordApplied();
}

void TQVDeltaFont::Refresh(bool Notify) {
  // Must precede TakeReference, because direct edits are measured against the old reference. If
  // Size was set to 13 over 10 and the base is now 12, the delta is 3 and the result 15; the other
  // order would give 1 and 13.
  const TOffsets o = CurrentOffsets();
  TakeReference();
  Apply(o, Notify, false);
}

std::string TQVDeltaFont::GetFamilyOverride() const { return CurrentOffsets().Family; }

void TQVDeltaFont::SetFamilyOverride(const std::string& Value) {
  TOffsets o = CurrentOffsets();
  // An empty name follows the reference; a name equal to the reference's is still kept as an
  // override.
  o.Family = Value;
  Apply(o, true, false);
}

float TQVDeltaFont::GetSizeDelta() const { return CurrentOffsets().Size; }

void TQVDeltaFont::SetSizeDelta(float Value) {
  if (!std::isfinite(Value)) return;
  TOffsets o = CurrentOffsets();
  o.Size = Value;
  Apply(o, true, false);
}

TFontStyles TQVDeltaFont::GetStyleAdded() const { return CurrentOffsets().Added; }

void TQVDeltaFont::SetStyleAdded(TFontStyles Value) {
  TOffsets o = CurrentOffsets();
  o.Added = Value;
  // Keeps the two sets disjoint; the latest setting wins.
  o.Removed -= Value;
  Apply(o, true, false);
}

TFontStyles TQVDeltaFont::GetStyleRemoved() const { return CurrentOffsets().Removed; }

void TQVDeltaFont::SetStyleRemoved(TFontStyles Value) {
  TOffsets o = CurrentOffsets();
  o.Removed = Value;
  o.Added -= Value;
  Apply(o, true, false);
}

void TQVDeltaFont::Assign(const TPersistent* Source) {
  if (Source == this) return;
  if (const auto* d = dynamic_cast<const TQVDeltaFont*>(Source)) {
    // Copies offsets but not the base: delta 2 assigned to a font with reference 20 gives 22.
    Apply(d->CurrentOffsets(), true, true);
    return;
  }
  TFont::Assign(Source);
}

}  // namespace qv
