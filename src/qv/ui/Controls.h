#pragma once
// TControl: the visual tree the library's controls are built on, and the mouse router hosts use.
//
// Tree. A control has at most one parent and an ordered list of children. Children are painted after their
// parent, in list order, so the last child is on top; hit testing goes the other way. Parenthood is not
// ownership: a control is deleted by its component owner (or its creator), and deleting either side of a
// parent-child pair only takes the child out of the list. Both sides hear of it while they are still whole.
//
// Coordinates. A control's local coordinates have (0, 0) at its top-left corner; LocalRect() is (0, 0, Width,
// Height). Position is the top-left corner in the parent's coordinates, so GetBoundsRect() is (X, Y, X + Width,
// Y + Height). "Absolute" coordinates are the local coordinates of the root (the top-most ancestor): the root's
// own Position does not move it, it is where a host would place the root, and hosts ignore it.
//
// Painting. A host (or PaintTo) paints a tree top-down: for each visible control with an effective opacity
// above 0 it saves the canvas state, sets the canvas matrix so that the control's local coordinates map to
// the device, calls Paint() with Canvas() set to the canvas, paints the children (clipped to the control's
// local rectangle when ClipChildren is set), calls AfterPaint() and restores the canvas state. The effective
// opacity (PaintOpacity()) is the product of the opacities down the tree; controls pass it to every canvas
// operation. Before painting, the host calls PrepareForPaint(Canvas) once on the tree, so that controls can
// apply styles and measure text without requesting another frame.
//
// Repainting. Repaint() asks the host of the tree for a new frame through the handler the host installed on
// the root (SetRepaintHandler); inside an update bracket (BeginUpdate/EndUpdate, on this control or an
// ancestor) the request is held back until the outermost EndUpdate of the control that holds it.
//
// Mouse. Hosts turn their events into TMouseRouter calls; the router finds the target with ObjectAtPoint,
// captures the mouse for the target of a button press until every button is released, sends enter and leave
// notices, sets the cursor service's cursor to the target's cursor and calls the target's MouseDown, MouseMove,
// MouseUp and MouseScroll (MouseWheel) with local coordinates; keys go to the captured or hovered control.
//
// Published: Align, Visible, Enabled, Opacity, HitTest, Cursor, ClipChildren, Locked, Position (an object with
// X and Y), Width and Height (always written), besides TComponent's Name and Tag. The parent is not published:
// the controls of the library place their children themselves.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "qv/rtl/Classes.h"
#include "qv/rtl/Set.h"
#include "qv/rtl/TypeInfo.h"
#include "qv/ui/Component.h"
#include "qv/ui/Platform.h"
#include "qv/ui/Types.h"

namespace qv {

class TCanvas;
class TPropertyList;

enum TAlignLayout : uint8_t { alNone, alClient };
QV_ENUM_NAMES(TAlignLayout, "alNone", "alClient")

enum TShiftStateItem : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
QV_ENUM_NAMES(TShiftStateItem, "ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble")
using TShiftState = TSet<TShiftStateItem>;

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
QV_ENUM_NAMES(TMouseButton, "mbLeft", "mbRight", "mbMiddle")

// The shift-state member that stands for a held mouse button.
constexpr TShiftStateItem ShiftOfButton(TMouseButton Button) noexcept {
  return Button == mbRight ? ssRight : Button == mbMiddle ? ssMiddle : ssLeft;
}

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, float X, float Y)>;
using TMouseWheelEvent = std::function<void(TObject* Sender, TShiftState Shift, int32_t WheelDelta, bool& Handled)>;

// A scroll of the mouse wheel or the touchpad, or a pinch, at a point in the receiving control's coordinates.
// Deltas are 120 per notch: DeltaY positive away from the user, DeltaX positive to the right. Pinch is the
// factor by which the fingers spread since the last report (1 when there is no pinch).
struct TMouseScroll {
  TShiftState Shift;
  float X = 0, Y = 0;
  int32_t DeltaX = 0, DeltaY = 0;
  double Pinch = 1;
};

// Keys as virtual key codes; what a key types comes as KeyChar (0 for keys that type nothing).
using TKeyCode = uint16_t;
constexpr TKeyCode vkBack = 8, vkTab = 9, vkReturn = 13, vkEscape = 27, vkLeft = 37, vkUp = 38, vkRight = 39,
                   vkDown = 40, vkDelete = 46;
using TKeyEvent = std::function<void(TObject* Sender, TKeyCode& Key, char32_t& KeyChar, TShiftState Shift)>;
// Called by a host on the root's behalf: some control of the tree asked for a repaint.
using TRepaintHandler = std::function<void(TObject* Sender)>;

// A control's top-left corner in its parent's coordinates. Published: X, Y.
class TPosition : public TPersistent {
  QV_CLASS(TPosition)
 public:
  TPosition() = default;
  // A point that starts at ADefault, which is also the value a form leaves out.
  explicit TPosition(TPointF ADefault) : FPoint(ADefault), FDefault(ADefault) {}
  bool IsXStored() const noexcept { return FPoint.X != FDefault.X; }
  bool IsYStored() const noexcept { return FPoint.Y != FDefault.Y; }
  float GetX() const noexcept { return FPoint.X; }
  void SetX(float Value) { SetPoint({Value, FPoint.Y}); }
  float GetY() const noexcept { return FPoint.Y; }
  void SetY(float Value) { SetPoint({FPoint.X, Value}); }
  TPointF GetPoint() const noexcept { return FPoint; }
  // Non-finite coordinates are ignored. Fires OnChange on a real change.
  void SetPoint(TPointF Value);
  void Assign(const TPersistent* Source) override;

  const TNotifyEvent& GetOnChange() const noexcept { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

 private:
  friend class TControl;
  TPointF FPoint;
  TPointF FDefault;
  TNotifyEvent FOnChange;
};

// Four distances around a rectangle (left, top, right, bottom), all 0 at first: a control's Margins (room
// kept free around it inside its parent) and Padding (room kept free inside it for its children).
class TBounds : public TPersistent {
  QV_CLASS(TBounds)
 public:
  TBounds() = default;
  float GetLeft() const noexcept { return FRect.Left; }
  void SetLeft(float Value) { SetRect({Value, FRect.Top, FRect.Right, FRect.Bottom}); }
  float GetTop() const noexcept { return FRect.Top; }
  void SetTop(float Value) { SetRect({FRect.Left, Value, FRect.Right, FRect.Bottom}); }
  float GetRight() const noexcept { return FRect.Right; }
  void SetRight(float Value) { SetRect({FRect.Left, FRect.Top, Value, FRect.Bottom}); }
  float GetBottom() const noexcept { return FRect.Bottom; }
  void SetBottom(float Value) { SetRect({FRect.Left, FRect.Top, FRect.Right, Value}); }
  const TRectF& GetRect() const noexcept { return FRect; }
  // Non-finite distances are ignored.
  void SetRect(const TRectF& Value);
  void Assign(const TPersistent* Source) override;

  const TNotifyEvent& GetOnChange() const noexcept { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

 private:
  TRectF FRect;
  TNotifyEvent FOnChange;
};

enum TInteractiveGesture : uint8_t { igZoom, igPan, igRotate, igTwoFingerTap, igPressAndTap, igLongTap, igDoubleTap };
QV_ENUM_NAMES(TInteractiveGesture, "igZoom", "igPan", "igRotate", "igTwoFingerTap", "igPressAndTap", "igLongTap",
              "igDoubleTap")
using TInteractiveGestures = TSet<TInteractiveGesture>;

// The touch gestures a control takes part in. Kept for forms; the hosts deliver no gestures.
class TTouchManager : public TPersistent {
  QV_CLASS(TTouchManager)
 public:
  TTouchManager() = default;
  TInteractiveGestures GetInteractiveGestures() const noexcept { return FInteractiveGestures; }
  void SetInteractiveGestures(TInteractiveGestures Value) noexcept { FInteractiveGestures = Value; }
  void Assign(const TPersistent* Source) override;

 private:
  TInteractiveGestures FInteractiveGestures;
};

class TControl : public TComponent {
  QV_CLASS(TControl)
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // ---- tree
  TControl* GetParent() const noexcept { return FParent; }
  // Moves the control to the end of Value's children; null takes it out of its parent. Raises EInvalidArgument
  // when Value is the control itself or one of its descendants.
  void SetParent(TControl* Value);
  int32_t ChildrenCount() const noexcept { return static_cast<int32_t>(FChildren.size()); }
  // EListError outside 0..ChildrenCount()-1.
  TControl* GetChild(int32_t Index) const;
  int32_t IndexOfChild(const TControl* AChild) const noexcept;
  // AObject->SetParent(this) / AObject->SetParent(nullptr) when it is a child of this control.
  void AddObject(TControl* AObject);
  void RemoveObject(TControl* AObject);
  // The top-most ancestor (the control itself without a parent).
  TControl* Root() noexcept;
  const TControl* Root() const noexcept;
  // Makes the control the last (top-most) or the first child of its parent.
  void BringToFront();
  void SendToBack();

  // ---- bounds
  TPosition* GetPosition() const noexcept { return FPosition.get(); }
  void SetPosition(const TPosition* Source);
  void SetPosition(TPointF Value);
  float GetWidth() const noexcept { return FWidth; }
  void SetWidth(float Value);
  float GetHeight() const noexcept { return FHeight; }
  void SetHeight(float Value);
  // Sets position and size at once. Non-finite numbers keep the current value; negative sizes count as 0. A
  // client-aligned control with a parent always gets the parent's local rectangle instead. A change of size
  // realigns the children, then calls Resize().
  void SetBounds(float X, float Y, float AWidth, float AHeight);
  // In the parent's coordinates.
  TRectF GetBoundsRect() const noexcept;
  void SetBoundsRect(const TRectF& Value);
  TRectF LocalRect() const noexcept { return {0, 0, FWidth, FHeight}; }
  // Local coordinates to the parent's, and to the root's (absolute) coordinates. During a paint, use the
  // canvas matrix instead: a control painted through PaintTo is not where its absolute matrix says.
  TMatrix LocalMatrix() const noexcept;
  TMatrix AbsoluteMatrix() const noexcept;
  TRectF AbsoluteRect() const noexcept;
  TPointF LocalToAbsolute(TPointF P) const noexcept;
  TPointF AbsoluteToLocal(TPointF P) const noexcept;
  // alClient: fill the parent's local rectangle, also after the parent resizes.
  TAlignLayout GetAlign() const noexcept { return FAlign; }
  void SetAlign(TAlignLayout Value);
  // Owned. A client-aligned child keeps its Margins free inside its parent's Padding.
  TBounds* GetMargins() const noexcept { return FMargins.get(); }
  void SetMargins(const TBounds* Source);
  TBounds* GetPadding() const noexcept { return FPadding.get(); }
  void SetPadding(const TBounds* Source);

  // Kept for forms and for callers; painting and hit testing do not rotate or scale controls (yet).
  float GetRotationAngle() const noexcept { return FRotationAngle; }
  void SetRotationAngle(float Value);
  // Owned; RotationCenter is relative to the size ((0.5, 0.5) the middle), Scale starts at (1, 1).
  TPosition* GetRotationCenter() const noexcept { return FRotationCenter.get(); }
  void SetRotationCenter(const TPosition* Source);
  TPosition* GetScale() const noexcept { return FScale.get(); }
  void SetScale(const TPosition* Source);
  // Owned; kept for forms.
  TTouchManager* GetTouch() const noexcept { return FTouch.get(); }
  void SetTouch(const TTouchManager* Source);
  // Kept for forms: whether the control clips its parent, and whether it shows a hint.
  bool GetClipParent() const noexcept { return FClipParent; }
  void SetClipParent(bool Value) noexcept { FClipParent = Value; }
  bool GetShowHint() const noexcept { return FShowHint; }
  void SetShowHint(bool Value) noexcept { FShowHint = Value; }
  // The menu component offered on a right click, not owned (cleared when it is destroyed); kept for forms.
  TComponent* GetPopupMenu() const noexcept { return FPopupMenu; }
  void SetPopupMenu(TComponent* Value);

  // ---- appearance and behaviour
  bool GetVisible() const noexcept { return FVisible; }
  virtual void SetVisible(bool Value);
  bool GetEnabled() const noexcept { return FEnabled; }
  void SetEnabled(bool Value);
  // 0..1 (clamped; NaN is ignored); multiplies down the tree.
  float GetOpacity() const noexcept { return FOpacity; }
  void SetOpacity(float Value);
  // The product of the opacities of the control and its ancestors.
  float AbsoluteOpacity() const noexcept;
  // Whether the control itself takes mouse events (its children decide for themselves).
  bool GetHitTest() const noexcept { return FHitTest; }
  void SetHitTest(bool Value) { FHitTest = Value; }
  TCursor GetCursor() const noexcept { return FCursor; }
  void SetCursor(TCursor Value) { FCursor = Value; }
  // The first cursor other than crDefault on the way up from this control, or crDefault.
  TCursor EffectiveCursor() const noexcept;
  bool GetClipChildren() const noexcept { return FClipChildren; }
  void SetClipChildren(bool Value);
  // A locked control is not meant to be moved or edited by a designer; the flag is kept for those.
  bool GetLocked() const noexcept { return FLocked; }
  void SetLocked(bool Value) { FLocked = Value; }
  // Whether the control belongs in a written form; controls that others create for themselves clear it.
  bool GetStored() const noexcept { return FStored; }
  void SetStored(bool Value) { FStored = Value; }
  // Any object the application associates with the control; not owned.
  TObject* GetTagObject() const noexcept { return FTagObject; }
  void SetTagObject(TObject* Value) noexcept { FTagObject = Value; }

  // ---- painting
  // The canvas of the paint in progress, or null outside a paint.
  TCanvas* Canvas() const noexcept { return FCanvas; }
  // The effective opacity of the paint in progress (AbsoluteOpacity() outside a paint).
  float PaintOpacity() const noexcept;
  // True while the control is painted into another canvas by PaintTo, or into an image or document by a host.
  bool IsPaintingToBitmap() const noexcept { return FPaintingToBitmap; }
  // Paints the control and its visible descendants into Canvas with the local rectangle mapped onto ARect
  // (given under Canvas's current matrix). The effective opacity starts from AParent's, when given. Nothing
  // for an invisible control, an empty ARect or an empty control.
  void PaintTo(TCanvas& Canvas, const TRectF& ARect, TControl* AParent = nullptr);
  // Paints the tree rooted here at Canvas's current matrix, as a host paints its root; ToBitmap says whether
  // the target is an image or a document rather than a screen. Calls PrepareForPaint first.
  void PaintTree(TCanvas& Canvas, bool ToBitmap = false);
  // Calls DoPrepareForPaint on the control and its visible descendants, parents first.
  void PrepareForPaint(TCanvas& Canvas);

  // Asks the tree's host for a new frame (held back inside update brackets).
  void Repaint();
  // Virtual so that controls can do their own work first; the base calls Repaint.
  virtual void Invalidate();
  // Installed by a host on its root; empty removes it.
  void SetRepaintHandler(TRepaintHandler Value) { FRepaintHandler = std::move(Value); }
  const TRepaintHandler& GetRepaintHandler() const noexcept { return FRepaintHandler; }

  // ---- updates
  void BeginUpdate() noexcept { ++FUpdateCount; }
  // The outermost call sends a held-back repaint request; without a BeginUpdate it does nothing.
  virtual void EndUpdate();
  // This control or one of its ancestors is inside an update bracket.
  bool IsUpdating() const noexcept;

  // ---- hit testing
  // The top-most control under a point given in absolute coordinates: children before their parent, later
  // children before earlier ones; invisible and disabled controls and their children are skipped, as are
  // children outside a parent that clips them; a control with HitTest off is not a target itself. Null when
  // nothing is hit.
  TControl* ObjectAtPoint(TPointF AbsolutePoint);
  // Whether a point in local coordinates lies on the control: 0 <= X < Width and 0 <= Y < Height.
  virtual bool IsPointInside(TPointF LocalPoint) const;

  // ---- mouse (coordinates are local). The bases fire the events.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y);
  virtual void MouseMove(TShiftState Shift, float X, float Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y);
  // WheelDelta is 120 per notch, positive away from the user. The router passes an unhandled wheel on to the
  // parent.
  virtual void MouseWheel(TShiftState Shift, int32_t WheelDelta, bool& Handled);
  // Every scroll and pinch; the base passes a vertical scroll without pinch to MouseWheel.
  virtual void MouseScroll(const TMouseScroll& Scroll, bool& Handled);
  // A key pressed while the host has the keyboard focus; the base fires OnKeyDown. A control that handles
  // the key sets Key and KeyChar to 0, and the router passes it no further.
  virtual void KeyDown(TKeyCode& Key, char32_t& KeyChar, TShiftState Shift);
  virtual void DoMouseEnter();
  virtual void DoMouseLeave();
  // The mouse is over the control (between DoMouseEnter and DoMouseLeave).
  bool IsMouseOver() const noexcept { return FMouseOver; }

  const TMouseEvent& GetOnMouseDown() const noexcept { return FOnMouseDown; }
  void SetOnMouseDown(TMouseEvent Value) { FOnMouseDown = std::move(Value); }
  const TMouseMoveEvent& GetOnMouseMove() const noexcept { return FOnMouseMove; }
  void SetOnMouseMove(TMouseMoveEvent Value) { FOnMouseMove = std::move(Value); }
  const TMouseEvent& GetOnMouseUp() const noexcept { return FOnMouseUp; }
  void SetOnMouseUp(TMouseEvent Value) { FOnMouseUp = std::move(Value); }
  const TMouseWheelEvent& GetOnMouseWheel() const noexcept { return FOnMouseWheel; }
  void SetOnMouseWheel(TMouseWheelEvent Value) { FOnMouseWheel = std::move(Value); }
  const TKeyEvent& GetOnKeyDown() const noexcept { return FOnKeyDown; }
  void SetOnKeyDown(TKeyEvent Value) { FOnKeyDown = std::move(Value); }
  const TNotifyEvent& GetOnMouseEnter() const noexcept { return FOnMouseEnter; }
  void SetOnMouseEnter(TNotifyEvent Value) { FOnMouseEnter = std::move(Value); }
  const TNotifyEvent& GetOnMouseLeave() const noexcept { return FOnMouseLeave; }
  void SetOnMouseLeave(TNotifyEvent Value) { FOnMouseLeave = std::move(Value); }
  const TNotifyEvent& GetOnResize() const noexcept { return FOnResize; }
  void SetOnResize(TNotifyEvent Value) { FOnResize = std::move(Value); }

  // Overrides must call the inherited one: it takes dying parents and children out of the tree.
  void Notification(TComponent* AComponent, TOperation Operation) override;

  static void Published(TPropertyList& List);

 protected:
  // Draws the control onto Canvas() in local coordinates; the base draws nothing.
  virtual void Paint();
  // After the children were painted; the base does nothing.
  virtual void AfterPaint();
  // Before a paint, with the canvas that will be painted on (its state is restored afterwards); the base does
  // nothing. Changes made here do not ask for another frame.
  virtual void DoPrepareForPaint(TCanvas& ACanvas);
  // Whether the tree paint paints Child (a child of this control) after this control; true in the base. A
  // control that paints some children itself (through PaintTo) answers false for them.
  virtual bool PaintsChild(const TControl& Child) const;
  // The size changed (after the children were realigned); the base fires OnResize.
  virtual void Resize();
  // After AObject became a child (at the end of the list), and after it left the list. The bases do nothing;
  // overrides call the inherited one.
  virtual void DoAddObject(TControl* AObject);
  virtual void DoRemoveObject(TControl* AObject);
  // After the parent changed; the base does nothing.
  virtual void ParentChanged();
  // A repaint request that reaches the host: called on the control that asked and on each of its ancestors
  // up to the root, Requester being the control whose change it is (a child that was shown or hidden asks
  // through its parent, but is the requester). Requests held back by an update bracket arrive later from the
  // control that held them. The base does nothing; a control that caches its picture uses it to tell its
  // own changes from those of the children painted over it.
  virtual void RepaintRequested(const TControl& Requester);
  // The control under LocalPoint among the children (top-most first), or null; a control that handles the
  // mouse for its whole area answers null.
  virtual TControl* ChildAtPoint(TPointF LocalPoint);
  // Gives client-aligned children the local rectangle.
  void Realign();

 private:
  friend class TMouseRouter;  // keeps IsMouseOver true to the notices it sends

  void DetachFromParent(bool NotifyOld);
  void ApplyPositionChange();
  TControl* HitAt(TPointF LocalPoint);
  void PaintNode(TCanvas& Canvas, const TMatrix& M, float Opacity, bool ToBitmap);
  // Repaint, on behalf of Requester (this control or a child of it).
  void RepaintFor(const TControl& Requester);
  void PrepareNode(TCanvas& Canvas);
  bool ParentIsDestroying() const noexcept;

  TControl* FParent = nullptr;
  std::vector<TControl*> FChildren;
  std::unique_ptr<TPosition> FPosition;
  std::unique_ptr<TBounds> FMargins;
  std::unique_ptr<TBounds> FPadding;
  std::unique_ptr<TPosition> FRotationCenter;
  std::unique_ptr<TPosition> FScale;
  std::unique_ptr<TTouchManager> FTouch;
  float FRotationAngle = 0;
  bool FClipParent = false;
  bool FShowHint = false;
  TComponent* FPopupMenu = nullptr;
  float FWidth = 0;
  float FHeight = 0;
  float FOpacity = 1;
  TAlignLayout FAlign = alNone;
  TCursor FCursor = crDefault;
  bool FVisible = true;
  bool FEnabled = true;
  bool FHitTest = true;
  bool FClipChildren = false;
  bool FLocked = false;
  bool FStored = true;
  bool FMouseOver = false;
  bool FRepaintPending = false;
  bool FPaintingToBitmap = false;
  int32_t FUpdateCount = 0;
  TObject* FTagObject = nullptr;
  TCanvas* FCanvas = nullptr;
  float FPaintOpacity = 1;
  TRepaintHandler FRepaintHandler;
  TMouseEvent FOnMouseDown;
  TMouseMoveEvent FOnMouseMove;
  TMouseEvent FOnMouseUp;
  TMouseWheelEvent FOnMouseWheel;
  TKeyEvent FOnKeyDown;
  TNotifyEvent FOnMouseEnter;
  TNotifyEvent FOnMouseLeave;
  TNotifyEvent FOnResize;
};

// Routes a host's mouse events into a control tree (see the top of this file). Points are in the root's
// coordinates. The shift state given to controls is the host's keys plus the buttons held after the event
// (so a press includes its own button and a release does not). The router watches the root, the hovered and
// the captured control and forgets each of them when it is destroyed or, for the last two, leaves the tree.
class TMouseRouter : public TComponent {
  QV_CLASS(TMouseRouter)
 public:
  TMouseRouter() : TComponent(nullptr) {}
  ~TMouseRouter() override;

  TControl* GetRoot() const noexcept { return FRoot; }
  // Forgets the hovered and captured controls of the former root.
  void SetRoot(TControl* Value);
  TControl* Hovered() const noexcept { return FHovered; }
  TControl* Captured() const noexcept { return FCaptured; }
  // The buttons held now.
  TShiftState Buttons() const noexcept { return FButtons; }

  void MouseDown(TPointF P, TMouseButton Button, TShiftState Shift);
  void MouseMove(TPointF P, TShiftState Shift);
  void MouseUp(TPointF P, TMouseButton Button, TShiftState Shift);
  // To the control under P, then up its parents until one handles it; answers whether one did.
  bool MouseWheel(TPointF P, TShiftState Shift, int32_t WheelDelta);
  // The same for every scroll and pinch (Scroll's point is ignored: each control gets P in its coordinates).
  bool MouseScroll(TPointF P, const TMouseScroll& Scroll);
  // To the captured control, else the hovered one, else the root, then up its parents until one handles it
  // (sets Key and KeyChar to 0); answers whether one did.
  bool KeyDown(TKeyCode Key, char32_t KeyChar, TShiftState Shift);
  // The pointer left the host: the hovered control gets DoMouseLeave.
  void MouseLeave();

  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // The captured control while it is still in the root's tree.
  TControl* LiveCaptured();
  TControl* Hit(TPointF P);
  void SetHovered(TControl* Value);
  void SetCaptured(TControl* Value);
  void Watch(TControl* Old, TControl* New);

  TControl* FRoot = nullptr;
  TControl* FHovered = nullptr;
  TControl* FCaptured = nullptr;
  TShiftState FButtons;
};

}  // namespace qv
