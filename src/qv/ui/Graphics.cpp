/*
 * Implements the drawing resources as values that report their own changes: gradients, fill
 * brushes, stroke brushes and fonts. A setter first normalises or rejects its input, then compares
 * it with the stored value, and only on a difference stores it and calls Changed, which runs the
 * OnChanged handler. A brush hooks the handlers of its own gradient and bitmap, so an edit made
 * through either pointer surfaces as a change of the brush. Assign copies the fields directly,
 * with the brushes muted by a counter, and then notifies by itself.
 */
#include "qv/ui/Graphics.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "qv/rtl/Exceptions.h"
#include "qv/ui/Bitmap.h"
#include "qv/ui/Properties.h"

namespace qv {

namespace {

// Holds a brush's change notification back while an Assign copies several parts.
class TAssignGuard {
 public:
  // A counter and not a flag, because guards nest: TStrokeBrush::Assign holds one while CopyFill
  // takes another, so the count goes 0, 1, 2, 1, 0 and the brush stays silent when the inner one
  // ends. The destructor also restores the count when a copy throws.
  explicit TAssignGuard(int& Counter) : FCounter(Counter) { ++FCounter; }
  ~TAssignGuard() { --FCounter; }
  TAssignGuard(const TAssignGuard&) = delete;
  TAssignGuard& operator=(const TAssignGuard&) = delete;

 private:
  int& FCounter;
};

// Without a precision argument to_chars writes the shortest text that reads back as the same
// float, whatever the locale, so 0.1f becomes "0.1". That text always fits in 32 characters, which
// is why the error code is not looked at.
std::string FloatText(float V) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, V);
  return std::string(buf, res.ptr);
}

// Returns a view into the caller's characters, so the result must not outlive them.
std::string_view Trim(std::string_view S) {
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t' || S.front() == '\n' || S.front() == '\r'))
    S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t' || S.back() == '\n' || S.back() == '\r'))
    S.remove_suffix(1);
  return S;
}

// Reads a whole blank-free number; false when Text is not one.
bool ReadFloat(std::string_view Text, float& Value) {
  if (Text.empty()) return false;
  // from_chars does not accept a leading plus sign, so it is dropped here.
  if (Text.front() == '+') Text.remove_prefix(1);
  auto res = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  // The end pointer check turns down trailing characters: "1.5x" parses as 1.5 but stops early.
  // The isfinite check is needed because from_chars also reads "inf" and "nan". Value may already
  // be overwritten when this returns false.
  return res.ec == std::errc() && res.ptr == Text.data() + Text.size() && std::isfinite(Value);
}

// NaN needs its own case: std::clamp would hand it back, and a NaN offset would break the ordering
// that SetPoints sorts by.
float Clamp01(float V) { return std::isnan(V) ? 0.0f : std::clamp(V, 0.0f, 1.0f); }

}  // namespace

// ---- TGradient

static void PublishGradient(TPropertyList& L) {
  // These defaults have to agree with the constructor's two stops and the initial line from (0, 0)
  // to (0, 1), or a property left at its default would not match a newly made gradient.
  L.AddColor("Color", &TGradient::GetColor, &TGradient::SetColor).Default(TAlphaColors::Black);
  L.AddColor("Color1", &TGradient::GetColor1, &TGradient::SetColor1).Default(TAlphaColors::White);
  L.Add("StartX", &TGradient::GetStartX, &TGradient::SetStartX).Default(0.0);
  L.Add("StartY", &TGradient::GetStartY, &TGradient::SetStartY).Default(0.0);
  L.Add("StopX", &TGradient::GetStopX, &TGradient::SetStopX).Default(0.0);
  L.Add("StopY", &TGradient::GetStopY, &TGradient::SetStopY).Default(1.0);
  L.Add("Points", &TGradient::GetPointsString, &TGradient::SetPointsString).Stored(&TGradient::IsPointsStored);
}

QV_DEFINE_CLASS(TGradient, TPersistent, &MakeInstanceNoOwner<TGradient>, &PublishGradient, 0)

TGradient::TGradient() : FPoints{{TAlphaColors::Black, 0}, {TAlphaColors::White, 1}} {}

void TGradient::Changed() {
  if (FOnChanged) FOnChanged(this);
}

// The other stop setters build a list and finish here, so FPoints stays clamped and sorted, which
// ColorAt relies on. Offsets 1.5 and 0.2 are stored as 0.2 and 1.
void TGradient::SetPoints(std::vector<TGradientPoint> Value) {
  for (TGradientPoint& p : Value) p.Offset = Clamp01(p.Offset);
  // The stable sort keeps stops with equal offsets in the order given, and that order decides
  // which colour lies on each side of a hard edge.
  std::stable_sort(Value.begin(), Value.end(),
                   [](const TGradientPoint& A, const TGradientPoint& B) { return A.Offset < B.Offset; });
  // Compared after clamping and sorting, so the same stops given in another order count as no
  // change.
  if (Value == FPoints) return;
  FPoints = std::move(Value);
  Changed();
}

void TGradient::AddPoint(TAlphaColor Color, float Offset) {
  std::vector<TGradientPoint> p = FPoints;
  p.push_back({Color, Offset});
  SetPoints(std::move(p));
}

TAlphaColor TGradient::ColorAt(float Offset) const noexcept {
  if (FPoints.empty()) return TAlphaColors::Null;
  const float t = Clamp01(Offset);
  if (t <= FPoints.front().Offset) return FPoints.front().Color;
  for (size_t i = 1; i < FPoints.size(); ++i) {
    const TGradientPoint& a = FPoints[i - 1];
    const TGradientPoint& b = FPoints[i];
    // The first stop at or beyond t closes the segment that holds t. With stops at 0, 0.5 and 1, t
    // = 0.75 passes over the first pair and blends the last two at (0.75 - 0.5) / 0.5 = 0.5.
    if (t <= b.Offset) {
      const float span = b.Offset - a.Offset;
      return span <= 0 ? b.Color : InterpolateColor(a.Color, b.Color, (t - a.Offset) / span);
    }
  }
  return FPoints.back().Color;
}

TAlphaColor TGradient::GetColor() const noexcept {
  return FPoints.empty() ? TAlphaColors::Null : FPoints.front().Color;
}

void TGradient::SetColor(TAlphaColor Value) {
  // Works on a copy: had FPoints been edited in place, SetPoints would find no difference and fire
  // nothing. The first stop keeps its offset and only changes colour.
  std::vector<TGradientPoint> p = FPoints;
  if (p.empty())
    p.push_back({Value, 0});
  else
    p.front().Color = Value;
  SetPoints(std::move(p));
}

TAlphaColor TGradient::GetColor1() const noexcept {
  return FPoints.empty() ? TAlphaColors::Null : FPoints.back().Color;
}

void TGradient::SetColor1(TAlphaColor Value) {
  std::vector<TGradientPoint> p = FPoints;
  // A single stop is already the first one, so a second is appended at 1 instead of recolouring
  // it.
  if (p.size() < 2)
    p.push_back({Value, 1});
  else
    p.back().Color = Value;
  SetPoints(std::move(p));
}

void TGradient::SetStartPosition(TPointF Value) {
  // Besides keeping bad coordinates out, the finite check stops NaN, which never equals itself,
  // from counting as a change on every call.
  if (!Value.IsFinite() || Value == FStart) return;
  FStart = Value;
  Changed();
}

void TGradient::SetStopPosition(TPointF Value) {
  if (!Value.IsFinite() || Value == FStop) return;
  FStop = Value;
  Changed();
}

std::string TGradient::GetPointsString() const {
  std::string s;
  for (const TGradientPoint& p : FPoints) {
    if (!s.empty()) s += ';';
    s += ColorToString(p.Color) + ' ' + FloatText(p.Offset);
  }
  return s;
}

void TGradient::SetPointsString(const std::string& Value) {
  // Stops are collected in a local list, so bad text raises before the gradient is touched.
  std::vector<TGradientPoint> points;
  std::string_view rest = Value;
  // The loop ends once only blanks are left, so a trailing ';' is accepted, while an empty item
  // between two semicolons raises. Empty text gives a gradient without stops.
  while (!Trim(rest).empty()) {
    const size_t semi = rest.find(';');
    std::string_view item = Trim(rest.substr(0, semi));
    // The npos case must be split off: npos + 1 wraps to 0 and the loop would start again from the
    // beginning.
    rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
    const size_t blank = item.find(' ');
    TGradientPoint p;
    if (blank == std::string_view::npos || !ReadFloat(Trim(item.substr(blank + 1)), p.Offset))
      throw EConvertError("'" + std::string(item) + "' is not a gradient stop (expected \"#AARRGGBB offset\")");
    p.Color = StringToColor(item.substr(0, blank));
    points.push_back(p);
  }
  SetPoints(std::move(points));
}

bool TGradient::IsPointsStored() const noexcept {
  // Looks at offsets only, since Color and Color1 carry the colours of two stops at 0 and 1. Stops
  // at 0, 0.5 and 1, or just one stop, need the text.
  return !(FPoints.size() == 2 && FPoints[0].Offset == 0 && FPoints[1].Offset == 1);
}

bool TGradient::operator==(const TGradient& Other) const noexcept {
  return FPoints == Other.FPoints && FStart == Other.FStart && FStop == Other.FStop;
}

void TGradient::Assign(const TPersistent* Source) {
  if (const auto* g = dynamic_cast<const TGradient*>(Source)) {
    // The source's stops are already clamped and sorted, so they are copied as they are.
    // FOnChanged is left alone, which keeps a brush's gradient reporting to its own brush.
    FPoints = g->FPoints;
    FStart = g->FStart;
    FStop = g->FStop;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

// ---- TBrush

static void PublishBrush(TPropertyList& L) {
  // Kind and Color have no fixed default here because each brush compares them with the values it
  // was constructed with.
  L.Add("Kind", &TBrush::GetKind, &TBrush::SetKind).StoredOrChanged(&TBrush::IsKindStored);
  L.AddColor("Color", &TBrush::GetColor, &TBrush::SetColor).StoredOrChanged(&TBrush::IsColorStored);
  L.AddObject("Gradient", &TBrush::GetGradient);
  L.AddObject("Bitmap", &TBrush::GetBitmap).Stored(&TBrush::IsBitmapStored);
  L.Add("WrapMode", &TBrush::GetWrapMode, &TBrush::SetWrapMode).Default(wmTile);
}

QV_DEFINE_CLASS(TBrush, TPersistent, &MakeInstanceNoOwner<TBrush>, &PublishBrush, 0)

TBrush::TBrush(TBrushKind ADefaultKind, TAlphaColor ADefaultColor)
    : FKind(ADefaultKind),
      FColor(ADefaultColor),
      FDefaultKind(ADefaultKind),
      FDefaultColor(ADefaultColor),
      FGradient(std::make_unique<TGradient>()),
      FBitmap(std::make_unique<TBitmap>()) {
  // Both handlers hold a raw pointer to this brush, so the destructor has to unhook them.
  FGradient->SetOnChanged([this](TObject*) { Changed(); });
  FBitmap->SetOnChanged([this](TObject*) { Changed(); });
}

TBrush::~TBrush() {
  // FOnChanged is declared last and so destroyed before the bitmap and the gradient. Clearing all
  // three handlers first means neither sub-object can call back into a half-destroyed brush.
  FOnChanged = nullptr;
  FGradient->SetOnChanged(nullptr);
  FBitmap->SetOnChanged(nullptr);
}

void TBrush::Changed() {
  if (FAssigning == 0 && FOnChanged) FOnChanged(this);
}

void TBrush::SetKind(TBrushKind Value) {
  if (Value == FKind) return;
  FKind = Value;
  Changed();
}

void TBrush::SetColor(TAlphaColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TBrush::SetGradient(const TGradient* Source) {
  if (Source == nullptr || *Source == *FGradient) return;
  // No Changed call here: the gradient's own notification reaches it through the handler set in
  // the constructor, and a second call would notify twice.
  FGradient->Assign(Source);
}

void TBrush::SetBitmap(const TBitmap* Source) {
  if (Source == nullptr || Source->SameImage(*FBitmap)) return;
  FBitmap->Assign(Source);
}

void TBrush::SetWrapMode(TWrapMode Value) {
  if (Value == FWrapMode) return;
  FWrapMode = Value;
  Changed();
}

bool TBrush::IsBitmapStored() const noexcept { return !FBitmap->IsEmpty(); }

void TBrush::CopyFill(const TBrush& Source) {
  // The sub-object Assigns below call back into Changed, which the guard mutes. FDefaultKind and
  // FDefaultColor are not copied, so this brush goes on judging what to store by its own defaults.
  TAssignGuard guard(FAssigning);
  FKind = Source.FKind;
  FColor = Source.FColor;
  FWrapMode = Source.FWrapMode;
  if (!(*FGradient == *Source.FGradient)) FGradient->Assign(Source.FGradient.get());
  if (!FBitmap->SameImage(*Source.FBitmap)) FBitmap->Assign(Source.FBitmap.get());
}

void TBrush::Assign(const TPersistent* Source) {
  if (const auto* b = dynamic_cast<const TBrush*>(Source)) {
    if (b != this) CopyFill(*b);
    // Runs after CopyFill's guard has gone, and also when a brush is assigned to itself.
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

// ---- TStrokeBrush

static void PublishStrokeBrush(TPropertyList& L) {
  L.Add("Thickness", &TStrokeBrush::GetThickness, &TStrokeBrush::SetThickness).Default(1.0);
  L.Add("Cap", &TStrokeBrush::GetCap, &TStrokeBrush::SetCap).Default(scFlat);
  L.Add("Dash", &TStrokeBrush::GetDash, &TStrokeBrush::SetDash).Default(sdaSolid);
  L.Add("Join", &TStrokeBrush::GetJoin, &TStrokeBrush::SetJoin).Default(sjMiter);
  // Independent of Dash: loading an array does not select sdaCustom, so both properties are needed
  // to restore a custom pattern.
  L.Add("DashArray", &TStrokeBrush::GetDashArrayString, &TStrokeBrush::SetDashArrayString).Default("");
  L.Add("DashOffset", &TStrokeBrush::GetDashOffset, &TStrokeBrush::SetDashOffset).Default(0.0);
}

QV_DEFINE_CLASS(TStrokeBrush, TBrush, &MakeInstanceNoOwner<TStrokeBrush>, &PublishStrokeBrush, 0)

TStrokeBrush::TStrokeBrush(TBrushKind ADefaultKind, TAlphaColor ADefaultColor) : TBrush(ADefaultKind, ADefaultColor) {}

void TStrokeBrush::SetThickness(float Value) {
  if (!std::isfinite(Value)) return;
  // Clamped before the comparison, so setting -2 on a thickness of 0 fires nothing.
  Value = std::max(Value, 0.0f);
  if (Value == FThickness) return;
  FThickness = Value;
  Changed();
}

void TStrokeBrush::SetCap(TStrokeCap Value) {
  if (Value == FCap) return;
  FCap = Value;
  Changed();
}

void TStrokeBrush::SetDash(TStrokeDash Value) {
  if (Value == FDash) return;
  FDash = Value;
  Changed();
}

void TStrokeBrush::SetJoin(TStrokeJoin Value) {
  if (Value == FJoin) return;
  FJoin = Value;
  Changed();
}

void TStrokeBrush::SetCustomDash(std::vector<float> DashArray, float Offset) {
  // All input is checked before a field changes, so a throw leaves the stroke as it was.
  for (float d : DashArray)
    if (!std::isfinite(d) || d < 0)
      throw EInvalidArgument("dash lengths must be finite and not negative, got " + FloatText(d));
  if (!std::isfinite(Offset)) throw EInvalidArgument("the dash offset must be finite");
  // FDash is part of the test because giving a solid stroke the array it already holds still
  // changes how it is drawn.
  if (FDash == sdaCustom && DashArray == FDashArray && Offset == FDashOffset) return;
  FDash = sdaCustom;
  FDashArray = std::move(DashArray);
  FDashOffset = Offset;
  Changed();
}

std::string TStrokeBrush::GetDashArrayString() const {
  std::string s;
  for (float d : FDashArray) {
    if (!s.empty()) s += ' ';
    s += FloatText(d);
  }
  return s;
}

void TStrokeBrush::SetDashArrayString(const std::string& Value) {
  std::vector<float> dashes;
  std::string_view rest = Value;
  for (;;) {
    rest = Trim(rest);
    if (rest.empty()) break;
    // One separator is consumed per number and blanks are trimmed on the next round, so "3 1",
    // "3,1" and "3, 1" all read as 3 and 1. In "3 , 1" the comma yields an empty item and raises.
    size_t end = rest.find_first_of(" ,\t");
    std::string_view item = rest.substr(0, end);
    float d = 0;
    if (!ReadFloat(item, d) || d < 0)
      throw EConvertError("'" + Value + "' is not a dash array (expected non-negative numbers)");
    dashes.push_back(d);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  if (dashes == FDashArray) return;
  FDashArray = std::move(dashes);
  Changed();
}

void TStrokeBrush::SetDashOffset(float Value) {
  if (!std::isfinite(Value) || Value == FDashOffset) return;
  FDashOffset = Value;
  Changed();
}

std::vector<float> TStrokeBrush::DashPattern() const {
  switch (FDash) {
    case sdaSolid:
      return {};
    case sdaDash:
      return {3, 1};
    case sdaDot:
      return {1, 1};
    case sdaDashDot:
      return {3, 1, 1, 1};
    case sdaDashDotDot:
      return {3, 1, 1, 1, 1, 1};
    case sdaCustom:
      // An empty custom array also ends up as a solid stroke, as any_of is false for it. A mix
      // such as 0 and 2 is passed on unchanged.
      if (std::any_of(FDashArray.begin(), FDashArray.end(), [](float d) { return d > 0; })) return FDashArray;
      return {};
  }
  return {};
}

void TStrokeBrush::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TStrokeBrush*>(Source);
  // A plain TBrush source has only a fill to copy, and self-assignment has nothing to copy but
  // still notifies; TBrush::Assign handles both.
  if (s == nullptr || s == this) {
    TBrush::Assign(Source);
    return;
  }
  {
    TAssignGuard guard(FAssigning);
    CopyFill(*s);
    FThickness = s->FThickness;
    FCap = s->FCap;
    FDash = s->FDash;
    FJoin = s->FJoin;
    FDashArray = s->FDashArray;
    FDashOffset = s->FDashOffset;
  }
  // Has to stand outside the block, since Changed is mute while the guard lives.
  Changed();
}

// ---- TFont

static void PublishFont(TPropertyList& L) {
  L.Add("Family", &TFont::GetFamily, &TFont::SetFamily).Default("DejaVu Sans");
  L.Add("Size", &TFont::GetSize, &TFont::SetSize).Default(12.0);
  L.Add("Style", &TFont::GetStyle, &TFont::SetStyle).Default(TFontStyles{});
}

QV_DEFINE_CLASS(TFont, TPersistent, &MakeInstanceNoOwner<TFont>, &PublishFont, 0)

void TFont::Changed() {
  if (FOnChanged) FOnChanged(this);
}

void TFont::SetFamily(const std::string& Value) {
  if (Value == FFamily) return;
  FFamily = Value;
  Changed();
}

void TFont::SetSize(float Value) {
  if (!std::isfinite(Value)) return;
  // Clamped before the comparison, as for the stroke thickness, so repeated negative sizes notify
  // at most once.
  Value = std::max(Value, 0.0f);
  if (Value == FSize) return;
  FSize = Value;
  Changed();
}

void TFont::SetStyle(TFontStyles Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

bool TFont::operator==(const TFont& Other) const noexcept {
  // The handler takes no part in the comparison.
  return FFamily == Other.FFamily && FSize == Other.FSize && FStyle == Other.FStyle;
}

void TFont::Assign(const TPersistent* Source) {
  if (const auto* f = dynamic_cast<const TFont*>(Source)) {
    FFamily = f->FFamily;
    FSize = f->FSize;
    FStyle = f->FStyle;
    // Fires even when the source equals this font, unlike the setters.
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

}  // namespace qv
