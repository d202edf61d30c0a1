/*
 * Implements the visual tree: parent links, bounds, painting, hit testing and the routing of mouse
 * and key input. FChildren runs from back to front, so painting walks it forwards and hit testing
 * backwards. A repaint request climbs to the root's handler unless an update block or a
 * preparation pass stops it; a paint first prepares the tree, then draws it, multiplying matrices
 * and opacities on the way down. TMouseRouter turns input in root coordinates into calls on the
 * captured, hovered or hit control, and relies on free notifications to drop its pointers when
 * those controls are destroyed.
 */
#include "qv/ui/Controls.h"

#include <algorithm>
#include <cmath>

#include "qv/rtl/Exceptions.h"
#include "qv/ui/Canvas.h"
#include "qv/ui/ClassRegistry.h"
#include "qv/ui/Properties.h"

namespace qv {

namespace {

// Repaint requests are dropped while a tree is prepared for painting: what a control changes there is part
// of the frame being painted.
int GPreparing = 0;

// A count rather than a flag, because a control may paint another through PaintTo while it is
// being prepared. The destructor lowers it on an exception too; a count left above zero would
// silence every later repaint request.
class TPreparingGuard {
 public:
  TPreparingGuard() noexcept { ++GPreparing; }
  ~TPreparingGuard() { --GPreparing; }
  TPreparingGuard(const TPreparingGuard&) = delete;
  TPreparingGuard& operator=(const TPreparingGuard&) = delete;
};

float Finite(float Value, float Fallback) noexcept { return std::isfinite(Value) ? Value : Fallback; }

// Takes C out of List, searching from the end, where removals usually happen.
void EraseChild(std::vector<TControl*>& List, const TControl* C) {
  auto it = std::find(List.rbegin(), List.rend(), C);
  if (it != List.rend()) List.erase(std::next(it).base());
}

void PublishPosition(TPropertyList& L) {
  L.Add("X", &TPosition::GetX, &TPosition::SetX).Stored(&TPosition::IsXStored);
  L.Add("Y", &TPosition::GetY, &TPosition::SetY).Stored(&TPosition::IsYStored);
}

void PublishBounds(TPropertyList& L) {
  L.Add("Left", &TBounds::GetLeft, &TBounds::SetLeft).Default(0.0);
  L.Add("Top", &TBounds::GetTop, &TBounds::SetTop).Default(0.0);
  L.Add("Right", &TBounds::GetRight, &TBounds::SetRight).Default(0.0);
  L.Add("Bottom", &TBounds::GetBottom, &TBounds::SetBottom).Default(0.0);
}

void PublishTouch(TPropertyList& L) {
  L.Add("InteractiveGestures", &TTouchManager::GetInteractiveGestures, &TTouchManager::SetInteractiveGestures)
      .Default(TInteractiveGestures{});
}

}  // namespace

// ---- TPosition

QV_DEFINE_CLASS(TPosition, TPersistent, &MakeInstanceNoOwner<TPosition>, &PublishPosition, 0)

void TPosition::SetPoint(TPointF Value) {
  // An equal point returns before FOnChange, so writing a value back causes no repaint.
  if (!Value.IsFinite() || Value == FPoint) return;
  FPoint = Value;
  if (FOnChange) FOnChange(this);
}

void TPosition::Assign(const TPersistent* Source) {
  // A null Source also fails the cast and goes to the inherited Assign, like a source of a foreign
  // class.
  if (const auto* p = dynamic_cast<const TPosition*>(Source)) {
    SetPoint(p->FPoint);
    return;
  }
  TPersistent::Assign(Source);
}

// ---- TBounds, TTouchManager

QV_DEFINE_CLASS(TBounds, TPersistent, &MakeInstanceNoOwner<TBounds>, &PublishBounds, 0)
QV_DEFINE_CLASS(TTouchManager, TPersistent, &MakeInstanceNoOwner<TTouchManager>, &PublishTouch, 0)

void TBounds::SetRect(const TRectF& Value) {
  // One non-finite side refuses the whole rectangle, so the four sides change together or not at
  // all.
  if (!std::isfinite(Value.Left) || !std::isfinite(Value.Top) || !std::isfinite(Value.Right) ||
      !std::isfinite(Value.Bottom) || Value == FRect)
    return;
  FRect = Value;
  if (FOnChange) FOnChange(this);
}

void TBounds::Assign(const TPersistent* Source) {
  if (const auto* b = dynamic_cast<const TBounds*>(Source)) {
    SetRect(b->FRect);
    return;
  }
  TPersistent::Assign(Source);
}

void TTouchManager::Assign(const TPersistent* Source) {
  if (const auto* t = dynamic_cast<const TTouchManager*>(Source)) {
    FInteractiveGestures = t->FInteractiveGestures;
    return;
  }
  TPersistent::Assign(Source);
}

// ---- TControl

QV_DEFINE_CLASS(TControl, TComponent, (MakeInstance<TControl, TComponent>), &TControl::Published, 0)

static const TClassRegistration ControlRegistration(TControl::StaticClass());

void TControl::Published(TPropertyList& L) {
  L.Add("Align", &TControl::GetAlign, &TControl::SetAlign).Default(alNone);
  L.Add("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
  L.Add("Enabled", &TControl::GetEnabled, &TControl::SetEnabled).Default(true);
  L.Add("Opacity", &TControl::GetOpacity, &TControl::SetOpacity).Default(1.0);
  L.Add("HitTest", &TControl::GetHitTest, &TControl::SetHitTest).Default(true);
  L.Add("Cursor", &TControl::GetCursor, &TControl::SetCursor).Default(crDefault);
  L.Add("ClipChildren", &TControl::GetClipChildren, &TControl::SetClipChildren).Default(false);
  L.Add("Locked", &TControl::GetLocked, &TControl::SetLocked).Default(false);
  L.AddObject("Position", &TControl::GetPosition);
  L.Add("Width", &TControl::GetWidth, &TControl::SetWidth).Size();
  L.Add("Height", &TControl::GetHeight, &TControl::SetHeight).Size();
  L.Add("ClipParent", &TControl::GetClipParent, &TControl::SetClipParent).Default(false);
  L.AddObject("Margins", &TControl::GetMargins);
  L.AddObject("Padding", &TControl::GetPadding);
  L.Add("RotationAngle", &TControl::GetRotationAngle, &TControl::SetRotationAngle).Default(0.0);
  L.AddObject("RotationCenter", &TControl::GetRotationCenter);
  L.AddObject("Scale", &TControl::GetScale);
  L.AddObject("Touch", &TControl::GetTouch);
  L.Add("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint).Default(false);
  L.AddReference("PopupMenu", &TControl::GetPopupMenu, &TControl::SetPopupMenu);
}

// The base constructor runs first and already announces the control to its owner, when FPosition
// and the other parts do not exist yet. The owner does not become the parent; that takes
// SetParent.
TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner),
      FPosition(std::make_unique<TPosition>()),
      FMargins(std::make_unique<TBounds>()),
      FPadding(std::make_unique<TBounds>()),
      FRotationCenter(std::make_unique<TPosition>(TPointF{0.5f, 0.5f})),
      FScale(std::make_unique<TPosition>(TPointF{1, 1})),
      FTouch(std::make_unique<TTouchManager>()) {
  // Capturing this is sound because the control owns the position object, which therefore does not
  // outlive it.
  FPosition->SetOnChange([this](TObject*) { ApplyPositionChange(); });
  // Margins place this control in its parent; padding places this control's children.
  FMargins->SetOnChange([this](TObject*) {
    if (FParent != nullptr) FParent->Realign();
  });
  FPadding->SetOnChange([this](TObject*) { Realign(); });
}

void TControl::SetMargins(const TBounds* Source) {
  if (Source != nullptr) FMargins->Assign(Source);
}

void TControl::SetPadding(const TBounds* Source) {
  if (Source != nullptr) FPadding->Assign(Source);
}

void TControl::SetRotationAngle(float Value) {
  if (std::isfinite(Value)) FRotationAngle = Value;
}

void TControl::SetRotationCenter(const TPosition* Source) {
  if (Source != nullptr) FRotationCenter->Assign(Source);
}

void TControl::SetScale(const TPosition* Source) {
  if (Source != nullptr) FScale->Assign(Source);
}

void TControl::SetTouch(const TTouchManager* Source) {
  if (Source != nullptr) FTouch->Assign(Source);
}

void TControl::SetPopupMenu(TComponent* Value) {
  if (Value == FPopupMenu) return;
  if (FPopupMenu != nullptr) FPopupMenu->RemoveFreeNotification(this);
  // The link made below brings the menu's destruction to Notification, which clears this pointer;
  // the link to the former menu is dropped first.
  FPopupMenu = Value;
  if (Value != nullptr) Value->FreeNotification(this);
}

TControl::~TControl() {
  // Normally both sides of every parent-child pair were told while whole (see Notification); this covers
  // controls destroyed without `delete`. No hook runs on this control any more, its own parts are gone.
  FRepaintHandler = nullptr;
  // Children are orphaned, not deleted, since lifetime follows ownership and not the parent. Each
  // is taken off the list before its hook runs, so the hook finds both sides already separated.
  while (!FChildren.empty()) {
    TControl* child = FChildren.back();
    FChildren.pop_back();
    child->FParent = nullptr;
    child->ParentChanged();
  }
  DetachFromParent(true);
}

// ---- tree

void TControl::SetParent(TControl* Value) {
  if (Value == FParent) return;
  // Climbs from the new parent to its root before anything changes, so a refused move leaves the
  // old parent in place. A cycle would keep Root and the other upward loops from ending.
  for (const TControl* c = Value; c != nullptr; c = c->FParent)
    if (c == this)
      throw EInvalidArgument("A control cannot be placed inside itself or one of its children (" + GetNamePath() + ")");
  TControl* old = FParent;
  if (old != nullptr) {
    // List and pointer are both updated before DoRemoveObject, so the hook sees the finished
    // state. The old parent repaints the area left behind, unless it is being destroyed itself.
    EraseChild(old->FChildren, this);
    FParent = nullptr;
    old->DoRemoveObject(this);
    if (!old->ComponentState().Contains(csDestroying)) old->Repaint();
  }
  if (Value != nullptr) {
    FParent = Value;
    Value->FChildren.push_back(this);
    // Both sides hear of the other's destruction while it is still whole: through the ownership when the
    // parent owns the child, else through a free-notification link.
    if (GetOwner() != Value) Value->FreeNotification(this);
    // Done before DoAddObject, so the hook finds a client-aligned child already placed.
    if (FAlign == alClient) Value->Realign();
    Value->DoAddObject(this);
  }
  ParentChanged();
  Repaint();
}

// Used when either side of the pair is being destroyed. Unlike SetParent(nullptr), it asks for no
// repaint of this control, which may be the one going away.
void TControl::DetachFromParent(bool NotifyOld) {
  TControl* old = FParent;
  if (old == nullptr) return;
  EraseChild(old->FChildren, this);
  FParent = nullptr;
  if (NotifyOld) old->DoRemoveObject(this);
  if (!old->ComponentState().Contains(csDestroying)) old->Repaint();
  ParentChanged();
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  // opRemove also comes from RemoveComponent, which changes only the owner; csDestroying tells the
  // two apart, so a control that merely loses its owner keeps its place in the tree. The tests on
  // FParent matter as well, because a free-notification link outlasts a later change of parent.
  if (Operation == opRemove && AComponent != nullptr && AComponent != this &&
      AComponent->ComponentState().Contains(csDestroying) && AComponent->InheritsFrom(TControl::StaticClass())) {
    auto* control = static_cast<TControl*>(AComponent);
    if (control == FParent)
      DetachFromParent(true);
    else if (control->FParent == this)
      control->DetachFromParent(true);
  }
  // Needs no csDestroying: the menu is also let go when its owner only gives it up and this
  // control hears of it.
  if (Operation == opRemove && AComponent != nullptr && AComponent == FPopupMenu) FPopupMenu = nullptr;
  TComponent::Notification(AComponent, Operation);
}

TControl* TControl::GetChild(int32_t Index) const {
  if (Index < 0 || Index >= ChildrenCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FChildren[static_cast<size_t>(Index)];
}

int32_t TControl::IndexOfChild(const TControl* AChild) const noexcept {
  auto it = std::find(FChildren.begin(), FChildren.end(), AChild);
  return it == FChildren.end() ? -1 : static_cast<int32_t>(it - FChildren.begin());
}

void TControl::AddObject(TControl* AObject) {
  if (AObject != nullptr) AObject->SetParent(this);
}

void TControl::RemoveObject(TControl* AObject) {
  // A control that sits in another parent is left there.
  if (AObject != nullptr && AObject->FParent == this) AObject->SetParent(nullptr);
}

TControl* TControl::Root() noexcept {
  TControl* c = this;
  while (c->FParent != nullptr) c = c->FParent;
  return c;
}

const TControl* TControl::Root() const noexcept {
  const TControl* c = this;
  while (c->FParent != nullptr) c = c->FParent;
  return c;
}

void TControl::BringToFront() {
  if (FParent == nullptr) return;
  auto& list = FParent->FChildren;
  // The list holds at least this control, so back() is valid. The last child paints on top and is
  // the first to be hit.
  if (list.back() == this) return;
  EraseChild(list, this);
  list.push_back(this);
  Repaint();
}

void TControl::SendToBack() {
  if (FParent == nullptr) return;
  auto& list = FParent->FChildren;
  if (list.front() == this) return;
  EraseChild(list, this);
  list.insert(list.begin(), this);
  Repaint();
}

bool TControl::ParentIsDestroying() const noexcept {
  return FParent != nullptr && FParent->ComponentState().Contains(csDestroying);
}

void TControl::DoAddObject(TControl*) {}
void TControl::DoRemoveObject(TControl*) {}
void TControl::ParentChanged() {}

// ---- bounds

void TControl::SetPosition(const TPosition* Source) {
  if (Source != nullptr) SetPosition(Source->GetPoint());
}

void TControl::SetPosition(TPointF Value) { SetBounds(Value.X, Value.Y, FWidth, FHeight); }

void TControl::SetWidth(float Value) { SetBounds(FPosition->FPoint.X, FPosition->FPoint.Y, Value, FHeight); }

void TControl::SetHeight(float Value) { SetBounds(FPosition->FPoint.X, FPosition->FPoint.Y, FWidth, Value); }

// Size and position setters end here. A non-finite argument keeps the present value and a negative
// size becomes 0: SetBounds(NaN, 5, -3, 20) keeps X, moves to Y 5 and gives width 0 and height 20.
void TControl::SetBounds(float X, float Y, float AWidth, float AHeight) {
  const TPointF old = FPosition->FPoint;
  X = Finite(X, old.X);
  Y = Finite(Y, old.Y);
  AWidth = std::max(0.0f, Finite(AWidth, FWidth));
  AHeight = std::max(0.0f, Finite(AHeight, FHeight));
  if (FAlign == alClient && FParent != nullptr) {
    X = Y = 0;
    AWidth = FParent->FWidth;
    AHeight = FParent->FHeight;
  }
  const bool moved = X != old.X || Y != old.Y;
  const bool sized = AWidth != FWidth || AHeight != FHeight;
  // Besides saving a repaint, this ends the recursion when a resize handler sets the same bounds
  // again.
  if (!moved && !sized) return;
  // Written straight into the position object, because SetPoint would call ApplyPositionChange and
  // ask for a second repaint.
  FPosition->FPoint = {X, Y};
  FWidth = AWidth;
  FHeight = AHeight;
  // A mere move needs no realignment, as children are placed relative to this control. Children
  // are realigned before Resize, so the handler sees their new bounds.
  if (sized) {
    Realign();
    Resize();
  }
  Repaint();
}

void TControl::ApplyPositionChange() {
  // The position object was changed directly; a client-aligned control stays where its parent puts it.
  if (FAlign == alClient && FParent != nullptr) FPosition->FPoint = {0, 0};
  Repaint();
}

TRectF TControl::GetBoundsRect() const noexcept { return TRectF::FromSize(FPosition->FPoint, FWidth, FHeight); }

void TControl::SetBoundsRect(const TRectF& Value) { SetBounds(Value.Left, Value.Top, Value.Width(), Value.Height()); }

// ChildAtPoint depends on this being a pure translation: it subtracts the child's position instead
// of inverting a matrix. Anything added here, such as a scale, would have to be added there too.
TMatrix TControl::LocalMatrix() const noexcept {
  return TMatrix::CreateTranslation(FPosition->FPoint.X, FPosition->FPoint.Y);
}

// Multiplies from this control outwards and stops before the root, whose own position does not
// count. A control at (10, 5) in a panel at (20, 30) of the root maps its origin to (30, 35),
// wherever the root itself lies.
TMatrix TControl::AbsoluteMatrix() const noexcept {
  TMatrix m;
  for (const TControl* c = this; c->FParent != nullptr; c = c->FParent) m = m * c->LocalMatrix();
  return m;
}

TRectF TControl::AbsoluteRect() const noexcept { return AbsoluteMatrix().TransformBounds(LocalRect()); }

TPointF TControl::LocalToAbsolute(TPointF P) const noexcept { return AbsoluteMatrix().Transform(P); }

TPointF TControl::AbsoluteToLocal(TPointF P) const noexcept { return AbsoluteMatrix().Inverse().Transform(P); }

void TControl::SetAlign(TAlignLayout Value) {
  if (Value == FAlign) return;
  FAlign = Value;
  // Only entering alClient moves the control; on leaving it the last bounds stay.
  if (FAlign == alClient && FParent != nullptr) FParent->Realign();
}

void TControl::Realign() {
  const TRectF& p = FPadding->GetRect();
  // By index with the size read each time, since SetBounds can run a resize handler that changes
  // the child list.
  for (size_t i = 0; i < FChildren.size(); ++i) {
    TControl* child = FChildren[i];
    if (child->FAlign != alClient) continue;
    const TRectF& m = child->FMargins->GetRect();
    const float left = p.Left + m.Left;
    const float top = p.Top + m.Top;
    child->SetBounds(left, top, std::max(0.0f, FWidth - p.Right - m.Right - left),
                     std::max(0.0f, FHeight - p.Bottom - m.Bottom - top));
  }
}

void TControl::Resize() {
  if (FOnResize) FOnResize(this);
}

// ---- appearance

void TControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  // An invisible control asks its host anyway: the area it covered changes.
  if (FParent != nullptr)
    FParent->RepaintFor(*this);
  else
    Repaint();
}

void TControl::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  Repaint();
}

void TControl::SetOpacity(float Value) {
  // NaN has to go first: std::clamp would return it unchanged, and as it equals nothing, the
  // comparison below would never stop it. Infinities are clamped to 0 or 1.
  if (std::isnan(Value)) return;
  Value = std::clamp(Value, 0.0f, 1.0f);
  if (Value == FOpacity) return;
  FOpacity = Value;
  Repaint();
}

float TControl::AbsoluteOpacity() const noexcept {
  float o = 1;
  // The factors multiply: 0.5 inside a parent of 0.5 gives 0.25.
  for (const TControl* c = this; c != nullptr; c = c->FParent) o *= c->FOpacity;
  return o;
}

TCursor TControl::EffectiveCursor() const noexcept {
  // The nearest control with a cursor of its own wins, starting with this one.
  for (const TControl* c = this; c != nullptr; c = c->FParent)
    if (c->FCursor != crDefault) return c->FCursor;
  return crDefault;
}

void TControl::SetClipChildren(bool Value) {
  if (Value == FClipChildren) return;
  FClipChildren = Value;
  Repaint();
}

// ---- painting

float TControl::PaintOpacity() const noexcept { return FCanvas != nullptr ? FPaintOpacity : AbsoluteOpacity(); }

void TControl::Paint() {}
void TControl::AfterPaint() {}
void TControl::DoPrepareForPaint(TCanvas&) {}
bool TControl::PaintsChild(const TControl&) const { return true; }

void TControl::PaintNode(TCanvas& ACanvas, const TMatrix& M, float Opacity, bool ToBitmap) {
  if (!FVisible) return;
  const float effective = Opacity * FOpacity;
  // Written as a negation so that NaN is refused too. Returning here skips the children as well,
  // whose opacity would be a product with zero.
  if (!(effective > 0)) return;

  // The paint state of this control, restored when the paint ends (also through an exception): a control
  // painted through PaintTo in the middle of its own paint gets its state back.
  struct TPaintState {
    TControl& Control;
    TCanvas* Canvas;
    float Opacity;
    bool ToBitmap;
    ~TPaintState() {
      Control.FCanvas = Canvas;
      Control.FPaintOpacity = Opacity;
      Control.FPaintingToBitmap = ToBitmap;
    }
  } saved{*this, FCanvas, FPaintOpacity, FPaintingToBitmap};
  FCanvas = &ACanvas;
  FPaintOpacity = effective;
  FPaintingToBitmap = ToBitmap;

  TCanvasStateGuard state(ACanvas);
  // M replaces the matrix of the canvas rather than adding to it, as it already contains every
  // step from the device down to this control.
  ACanvas.SetMatrix(M);
  {
    // Undoes what Paint changes on the canvas, so that children start from the state set above.
    TCanvasStateGuard own(ACanvas);
    Paint();
  }
  {
    TCanvasStateGuard children(ACanvas);
    // Applies to the children alone: Paint has run before it, and the guard's end lifts it again
    // before AfterPaint.
    if (FClipChildren) ACanvas.IntersectClipRect(LocalRect());
    // By index: a paint handler may change the list.
    for (size_t i = 0; i < FChildren.size(); ++i) {
      TControl* child = FChildren[i];
      if (PaintsChild(*child)) child->PaintNode(ACanvas, child->LocalMatrix() * M, effective, ToBitmap);
    }
  }
  AfterPaint();
}

// A parent is prepared before its children, so a layout it makes here is in place when they are
// visited. Opacity and PaintsChild are not asked, so a fully transparent control is still prepared
// although PaintNode skips it.
void TControl::PrepareNode(TCanvas& ACanvas) {
  if (!FVisible) return;
  {
    TCanvasStateGuard state(ACanvas);
    DoPrepareForPaint(ACanvas);
  }
  for (size_t i = 0; i < FChildren.size(); ++i) FChildren[i]->PrepareNode(ACanvas);
}

void TControl::PrepareForPaint(TCanvas& ACanvas) {
  TPreparingGuard guard;
  PrepareNode(ACanvas);
}

void TControl::PaintTree(TCanvas& ACanvas, bool ToBitmap) {
  PrepareForPaint(ACanvas);
  // The root takes the canvas matrix as it is, without its own position, which matches
  // AbsoluteMatrix.
  PaintNode(ACanvas, ACanvas.GetMatrix(), 1, ToBitmap);
}

void TControl::PaintTo(TCanvas& ACanvas, const TRectF& ARect, TControl* AParent) {
  // The size test also guards the divisions below.
  if (!FVisible || !ARect.IsFinite() || ARect.IsEmpty() || FWidth <= 0 || FHeight <= 0) return;
  // During its own paint a parent answers with the opacity of that paint, which can differ from
  // the product over its ancestors when it is itself drawn through PaintTo.
  const float base = AParent != nullptr ? AParent->PaintOpacity() : 1.0f;
  // Scales first, then moves. A control of 200 by 100 painted into the rectangle from (10, 20) to
  // (110, 70) is scaled by 0.5, and its corner (200, 100) lands on (110, 70).
  const TMatrix m = TMatrix::CreateScaling(ARect.Width() / FWidth, ARect.Height() / FHeight) *
                    TMatrix::CreateTranslation(ARect.Left, ARect.Top) * ACanvas.GetMatrix();
  PrepareForPaint(ACanvas);
  PaintNode(ACanvas, m, base, true);
}

void TControl::Repaint() { RepaintFor(*this); }

void TControl::RepaintFor(const TControl& Requester) {
  if (GPreparing > 0) return;
  // The whole chain is searched before anyone is told, so a held-back request reaches no
  // RepaintRequested. The innermost updating control remembers it; when its block ends, its own
  // Repaint climbs again and may be held by an outer one.
  for (TControl* c = this; c != nullptr; c = c->FParent)
    if (c->FUpdateCount > 0) {
      c->FRepaintPending = true;
      return;
    }
  // Every control up to the root may react to the request, but only the root's handler is called,
  // with this control as the sender.
  for (TControl* c = this; c != nullptr; c = c->FParent) c->RepaintRequested(Requester);
  TControl* root = Root();
  if (root->FRepaintHandler) root->FRepaintHandler(this);
}

void TControl::RepaintRequested(const TControl& /*Requester*/) {}

void TControl::Invalidate() { Repaint(); }

void TControl::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && FRepaintPending) {
    // Cleared before the call, so that a request held back during that Repaint is remembered and
    // not wiped out. However many requests came during the block, one follows.
    FRepaintPending = false;
    Repaint();
  }
}

bool TControl::IsUpdating() const noexcept {
  for (const TControl* c = this; c != nullptr; c = c->FParent)
    if (c->FUpdateCount > 0) return true;
  return false;
}

// ---- hit testing

bool TControl::IsPointInside(TPointF LocalPoint) const {
  // Right and bottom edges are excluded, so a point on the border of two adjoining controls
  // belongs to one of them: at width 50, X 49.9 is inside and 50 is not. A control without area
  // contains no point.
  return LocalPoint.X >= 0 && LocalPoint.X < FWidth && LocalPoint.Y >= 0 && LocalPoint.Y < FHeight;
}

TControl* TControl::ObjectAtPoint(TPointF AbsolutePoint) {
  if (!AbsolutePoint.IsFinite()) return nullptr;
  return HitAt(AbsoluteToLocal(AbsolutePoint));
}

TControl* TControl::HitAt(TPointF LocalPoint) {
  // A hidden or disabled control takes its whole subtree out of hit testing.
  if (!FVisible || !FEnabled) return nullptr;
  const bool inside = IsPointInside(LocalPoint);
  // Children may reach beyond this control and can be hit there, unless they are clipped to it.
  if (inside || !FClipChildren)
    if (TControl* hit = ChildAtPoint(LocalPoint)) return hit;
  // With FHitTest off only the control itself lets the point through; its children have already
  // had their turn.
  return FHitTest && inside ? this : nullptr;
}

TControl* TControl::ChildAtPoint(TPointF LocalPoint) {
  for (size_t i = FChildren.size(); i-- > 0;) {
    TControl* child = FChildren[i];
    // The point is carried into the child's coordinates: (35, 40) becomes (5, 10) for a child at
    // (30, 30).
    if (TControl* hit = child->HitAt(LocalPoint - child->FPosition->FPoint)) return hit;
  }
  return nullptr;
}

// ---- mouse

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
  if (FOnMouseDown) FOnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, float X, float Y) {
  if (FOnMouseMove) FOnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) {
  if (FOnMouseUp) FOnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseWheel(TShiftState Shift, int32_t WheelDelta, bool& Handled) {
  if (FOnMouseWheel) FOnMouseWheel(this, Shift, WheelDelta, Handled);
}

void TControl::MouseScroll(const TMouseScroll& Scroll, bool& Handled) {
  // Only a purely vertical scroll becomes a wheel message. Horizontal scrolls and pinches leave
  // Handled as it was, so the router offers them to the parent.
  if (Scroll.DeltaY != 0 && Scroll.DeltaX == 0 && Scroll.Pinch == 1) MouseWheel(Scroll.Shift, Scroll.DeltaY, Handled);
}

void TControl::KeyDown(TKeyCode& Key, char32_t& KeyChar, TShiftState Shift) {
  if (FOnKeyDown) FOnKeyDown(this, Key, KeyChar, Shift);
}

void TControl::DoMouseEnter() {
  FMouseOver = true;
  if (FOnMouseEnter) FOnMouseEnter(this);
}

void TControl::DoMouseLeave() {
  FMouseOver = false;
  if (FOnMouseLeave) FOnMouseLeave(this);
}

// ---- TMouseRouter

QV_DEFINE_CLASS(TMouseRouter, TComponent, nullptr, nullptr, 0)

TMouseRouter::~TMouseRouter() = default;

// Expects the caller to have assigned the new field value already. Old keeps its link while
// another of the three fields still points to it, as when the captured control is also the hovered
// one and only the capture ends.
void TMouseRouter::Watch(TControl* Old, TControl* New) {
  if (New != nullptr) FreeNotification(New);
  if (Old != nullptr && Old != New && Old != FRoot && Old != FHovered && Old != FCaptured) RemoveFreeNotification(Old);
}

void TMouseRouter::SetRoot(TControl* Value) {
  if (Value == FRoot) return;
  SetCaptured(nullptr);
  FButtons = {};
  SetHovered(nullptr);
  // Read only now, because the leave notice above may delete the old root, and Notification then
  // sets FRoot to null.
  TControl* old = FRoot;
  FRoot = Value;
  Watch(old, Value);
}

void TMouseRouter::SetHovered(TControl* Value) {
  if (Value == FHovered) return;
  TControl* old = FHovered;
  FHovered = Value;
  Watch(old, Value);
  // Either notice may delete controls; the free notifications keep FHovered honest.
  if (old != nullptr) {
    old->FMouseOver = false;
    old->DoMouseLeave();
  }
  // The leave handler may have deleted Value or moved the hover elsewhere, so the field is
  // compared once more before Value is touched.
  if (Value != nullptr && FHovered == Value) {
    Value->FMouseOver = true;
    Value->DoMouseEnter();
  }
}

void TMouseRouter::SetCaptured(TControl* Value) {
  if (Value == FCaptured) return;
  TControl* old = FCaptured;
  FCaptured = Value;
  Watch(old, Value);
}

TControl* TMouseRouter::LiveCaptured() {
  // A captured control that was moved out of the tree is still alive and sends no destruction
  // notice, so its root is checked at each use.
  if (FCaptured != nullptr && FCaptured->Root() != FRoot) SetCaptured(nullptr);
  return FCaptured;
}

TControl* TMouseRouter::Hit(TPointF P) { return FRoot != nullptr ? FRoot->ObjectAtPoint(P) : nullptr; }

static void ApplyCursor(const TControl& Target) {
  if (ICursorService* service = CursorService()) service->SetCursor(Target.EffectiveCursor());
}

void TMouseRouter::MouseDown(TPointF P, TMouseButton Button, TShiftState Shift) {
  if (FRoot == nullptr || !P.IsFinite()) return;
  // Included before delivery, so the control sees the pressed button in Shift; MouseUp excludes it
  // first, so a release arrives without it.
  FButtons.Include(ShiftOfButton(Button));
  TControl* target = LiveCaptured();
  if (target == nullptr) {
    SetHovered(Hit(P));
    // Read back from the field and not taken from Hit, because the enter and leave handlers may
    // have deleted the control that was hit.
    target = FHovered;
    if (target == nullptr) return;
    SetCaptured(target);
  }
  // Comes before the handler, which may then set another cursor, or delete the target.
  ApplyCursor(*target);
  const TPointF local = target->AbsoluteToLocal(P);
  target->MouseDown(Button, Shift + FButtons, local.X, local.Y);
}

void TMouseRouter::MouseMove(TPointF P, TShiftState Shift) {
  if (FRoot == nullptr || !P.IsFinite()) return;
  // While a control is captured it gets every move, even outside its bounds, and the hovered
  // control does not change.
  TControl* target = LiveCaptured();
  if (target == nullptr) {
    SetHovered(Hit(P));
    target = FHovered;
    if (target == nullptr) return;
  }
  ApplyCursor(*target);
  const TPointF local = target->AbsoluteToLocal(P);
  target->MouseMove(Shift + FButtons, local.X, local.Y);
}

void TMouseRouter::MouseUp(TPointF P, TMouseButton Button, TShiftState Shift) {
  if (FRoot == nullptr || !P.IsFinite()) return;
  FButtons.Exclude(ShiftOfButton(Button));
  TControl* target = LiveCaptured();
  if (target == nullptr) target = Hit(P);
  // Released before the handler runs, but after the target was taken from it. With left and right
  // held, letting go of the left leaves ssRight in FButtons and the capture in place.
  if (FButtons.Empty()) SetCaptured(nullptr);
  if (target != nullptr) {
    const TPointF local = target->AbsoluteToLocal(P);
    target->MouseUp(Button, Shift + FButtons, local.X, local.Y);  // may delete target
  }
  // The hover stood still during the capture, so it is brought up to date here, unless another
  // button is held or the handler led to the root's removal.
  if (FCaptured == nullptr && FRoot != nullptr) SetHovered(Hit(P));
}

bool TMouseRouter::MouseWheel(TPointF P, TShiftState Shift, int32_t WheelDelta) {
  TMouseScroll scroll;
  scroll.Shift = Shift;
  scroll.DeltaY = WheelDelta;
  return MouseScroll(P, scroll);
}

bool TMouseRouter::MouseScroll(TPointF P, const TMouseScroll& Scroll) {
  if (FRoot == nullptr || !P.IsFinite() || !std::isfinite(Scroll.Pinch) || !(Scroll.Pinch > 0)) return false;
  TControl* target = LiveCaptured();
  if (target == nullptr) target = Hit(P);
  for (TControl* c = target; c != nullptr;) {
    // Fetched before the call, since the handler may delete c. Each level gets the point in its
    // own coordinates, and the climb ends at the first control that sets Handled.
    TControl* parent = c->GetParent();
    TMouseScroll local = Scroll;
    local.Shift = Scroll.Shift + FButtons;
    const TPointF at = c->AbsoluteToLocal(P);
    local.X = at.X;
    local.Y = at.Y;
    bool handled = false;
    c->MouseScroll(local, handled);
    if (handled) return true;
    c = parent;
  }
  return false;
}

bool TMouseRouter::KeyDown(TKeyCode Key, char32_t KeyChar, TShiftState Shift) {
  if (FRoot == nullptr) return false;
  TControl* target = LiveCaptured();
  // The hovered control counts only while it is still in this tree; otherwise the key starts at
  // the root.
  if (target == nullptr) target = FHovered != nullptr && FHovered->Root() == FRoot ? FHovered : FRoot;
  for (TControl* c = target; c != nullptr;) {
    TControl* parent = c->GetParent();
    c->KeyDown(Key, KeyChar, Shift + FButtons);
    // Key and KeyChar are passed by reference, so a handler consumes the key by setting both to 0.
    // Any other change it makes is what the parents then receive.
    if (Key == 0 && KeyChar == 0) return true;
    c = parent;
  }
  return false;
}

// Leaves the capture alone, so a drag goes on.
void TMouseRouter::MouseLeave() { SetHovered(nullptr); }

void TMouseRouter::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent != nullptr) {
    if (AComponent == FRoot) {
      // Cleared first and without SetRoot, which would send the hovered control a leave notice.
      FRoot = nullptr;
      SetCaptured(nullptr);
      FButtons = {};
      // The hovered control goes with its tree; it hears nothing more from this router.
      TControl* hovered = FHovered;
      FHovered = nullptr;
      Watch(hovered, nullptr);
    }
    // A destroyed control has undone its links before this notice arrives, so clearing the field
    // is enough.
    if (AComponent == FHovered) FHovered = nullptr;
    if (AComponent == FCaptured) {
      FCaptured = nullptr;
      // The press ended with its control; otherwise later moves would still report the buttons as
      // held.
      FButtons = {};
    }
  }
  TComponent::Notification(AComponent, Operation);
}

}  // namespace qv
