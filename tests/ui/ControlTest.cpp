/*
 * Tests visual controls: how a tree of them paints, finds the control under a point, aligns, asks
 * for repaints and receives the mouse. Painting goes to a canvas that records operations instead
 * of drawing, so rectangles, colours, opacities and clips are compared as values. Ownership and
 * parenthood are separate links throughout: the owner deletes a control, while the parent places
 * and paints it. The mouse tests send points in root coordinates to a router, and probe controls
 * record what reaches them in local ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "qv/ui.h"

using namespace qv;

namespace {

// A rectangle of one colour, placed in a parent.
TRectangle* Box(TComponent* Owner, TControl* Parent, TAlphaColor Color, TRectF Bounds) {
  // The owner deletes the rectangle and the parent places it. Bounds are given as edges, not as a
  // width and height.
  auto* r = new TRectangle(Owner);
  r->GetFill()->SetColor(Color);
  // Without a stroke each box paints only its fill, so one FillRect stands for one box.
  r->GetStroke()->SetKind(bkNone);
  r->SetBoundsRect(Bounds);
  r->SetParent(Parent);
  return r;
}

std::vector<const TRecordedOp*> Fills(const TRecordingCanvas& C) { return C.OpsNamed("FillRect"); }

// Records what the mouse does to it, in local coordinates.
class TMouseProbe : public TRectangle {
  QV_CLASS(TMouseProbe)
 public:
  using TRectangle::TRectangle;
  void MouseDown(TMouseButton, TShiftState Shift, float X, float Y) override { Log("down", Shift, X, Y); }
  void MouseMove(TShiftState Shift, float X, float Y) override { Log("move", Shift, X, Y); }
  void MouseUp(TMouseButton, TShiftState Shift, float X, float Y) override { Log("up", Shift, X, Y); }
  void DoMouseEnter() override { Events.push_back("enter"); }
  void DoMouseLeave() override { Events.push_back("leave"); }

  std::vector<std::string> Events;
  TShiftState LastShift;
  TPointF LastPoint;

 private:
  void Log(const char* What, TShiftState Shift, float X, float Y) {
    Events.push_back(What);
    LastShift = Shift;
    LastPoint = {X, Y};
  }
};
QV_DEFINE_CLASS(TMouseProbe, TRectangle, nullptr, nullptr, 0)

class ControlTree : public ::testing::Test {
 protected:
  // Root 200 x 100 with A (10, 10, 60 x 40) and B (50, 20, 100 x 60); C (-10, 30, 40 x 40) inside B.
  void SetUp() override {
    Root.SetBounds(0, 0, 200, 100);
    A = Box(&Owner, &Root, 0xFF0000AA, {10, 10, 70, 50});
    B = Box(&Owner, &Root, 0xFF0000BB, {50, 20, 150, 80});
    C = Box(&Owner, B, 0xFF0000CC, {-10, 30, 30, 70});
  }
  // Declared before Root, so it is destroyed after it: the root unlinks its children first, then
  // the owner deletes them.
  TComponent Owner{nullptr};
  TLayout Root{nullptr};
  TRectangle* A = nullptr;
  TRectangle* B = nullptr;
  TRectangle* C = nullptr;
};

TEST_F(ControlTree, PaintsParentsBeforeChildrenInOrderAndClipsWhenAsked) {
  B->SetClipChildren(true);
  B->SetOpacity(0.5f);
  C->SetOpacity(0.5f);
  TRecordingCanvas canvas(200, 100);
  Root.PaintTree(canvas);
  auto ops = Fills(canvas);
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0]->Color, 0xFF0000AAu);
  EXPECT_EQ(ops[1]->Color, 0xFF0000BBu);
  EXPECT_EQ(ops[2]->Color, 0xFF0000CCu);
  // B at (50, 20) plus C at (-10, 30) gives (40, 50), and C's size of 40 x 40 gives the far corner
  // (80, 90).
  EXPECT_EQ(ops[2]->Rect, (TRectF{40, 50, 80, 90}));  // offsets add up
  EXPECT_FLOAT_EQ(ops[1]->Opacity, 0.5f);
  EXPECT_FLOAT_EQ(ops[2]->Opacity, 0.25f);  // opacities multiply
  // Clipping applies to B's children and not to B itself.
  EXPECT_FALSE(ops[1]->HasClip);
  ASSERT_TRUE(ops[2]->HasClip);
  EXPECT_EQ(ops[2]->Clip, (TRectF{50, 20, 150, 80}));  // the parent's rectangle
  // Each state saved during painting has been restored, so nothing leaks into the next paint.
  EXPECT_EQ(canvas.StateDepth(), 0);

  // Invisible controls are skipped with their children; order follows BringToFront and SendToBack.
  canvas.Clear();
  B->SetVisible(false);
  A->BringToFront();
  Root.PaintTree(canvas);
  // Hiding B takes C with it, so only A's fill is left.
  ASSERT_EQ(Fills(canvas).size(), 1u);
  // The last child is painted last and lies on top, so index 1 of two is the front and index 0 the
  // back.
  EXPECT_EQ(Root.GetChild(1), A);
  A->SendToBack();
  EXPECT_EQ(Root.GetChild(0), A);
  EXPECT_EQ(Root.IndexOfChild(B), 1);
  EXPECT_THROW(Root.GetChild(2), EListError);
}

TEST_F(ControlTree, AbsoluteCoordinatesAddTheOffsetsBelowTheRoot) {
  Root.SetPosition(TPointF{1000, 1000});  // the root's own position does not move it
  EXPECT_EQ(C->GetBoundsRect(), (TRectF{-10, 30, 30, 70}));
  EXPECT_EQ(C->LocalRect(), (TRectF{0, 0, 40, 40}));
  EXPECT_EQ(C->AbsoluteRect(), (TRectF{40, 50, 80, 90}));
  EXPECT_EQ(C->LocalToAbsolute({1, 2}), (TPointF{41, 52}));
  EXPECT_EQ(C->AbsoluteToLocal({41, 52}), (TPointF{1, 2}));
  // The control's own origin lands on its absolute position, so the matrix agrees with
  // LocalToAbsolute.
  EXPECT_EQ(C->AbsoluteMatrix().Transform({0, 0}), (TPointF{40, 50}));
  EXPECT_TRUE(Root.AbsoluteMatrix().IsIdentity());
  EXPECT_EQ(C->Root(), &Root);
}

TEST_F(ControlTree, HitTestingFindsTheTopMostTarget) {
  B->SetClipChildren(true);
  // Covers the whole root and lies above A and B, so it would win their points if visibility were
  // not checked.
  auto* hidden = Box(&Owner, &Root, 0, {0, 0, 200, 100});
  hidden->SetVisible(false);
  auto* glass = Box(&Owner, &Root, 0, {100, 0, 200, 100});  // on top, but lets the mouse through
  glass->SetHitTest(false);
  // Offsets add up here too: 100 + 90 puts its left edge at 190, and it reaches from (190, 80) to
  // (200, 90), which contains the point (195, 85).
  auto* inGlass = Box(&Owner, glass, 0, {90, 80, 100, 90});  // children of a non-target still count
  // C spans (40, 50) to (80, 90) but only the part inside B, (50, 20) to (150, 80), can be hit. So
  // (60, 60) finds C, while (45, 55) is too far left and (60, 85) too low. A point that is not a
  // number finds nothing.
  struct {
    TPointF P;
    TControl* Expected;
  } cases[] = {
      {{15, 15}, A},        {{60, 25}, B},        // B was added after A: on top where they overlap
      {{60, 60}, C},        {{45, 55}, nullptr},  // C outside B is clipped away, and the root...
      {{60, 85}, nullptr},  {{5, 5}, nullptr},
      {{140, 30}, B},       {{195, 85}, inGlass},  // through the glass to what lies below or inside it
      {{200, 50}, nullptr}, {{std::nanf(""), 1}, nullptr},
  };
  Root.SetHitTest(false);  // ...takes no mouse events itself
  for (const auto& c : cases) EXPECT_EQ(Root.ObjectAtPoint(c.P), c.Expected) << c.P.X << ", " << c.P.Y;
  B->SetEnabled(false);
  // A disabled control is passed over and the one beneath it is found, as A also covers this
  // point.
  EXPECT_EQ(Root.ObjectAtPoint({60, 25}), A);
}

TEST(Control, ClientAlignedChildrenFollowTheirParent) {
  TPanel parent(nullptr);
  parent.SetBounds(0, 0, 100, 50);
  TLayout child(nullptr);
  int resized = 0;
  child.SetOnResize([&](TObject*) { ++resized; });
  child.SetBounds(5, 5, 10, 10);
  // Drops the resize caused by the bounds just set, so that only those caused by alignment are
  // counted.
  resized = 0;
  child.SetAlign(alClient);
  child.SetParent(&parent);  // aligned on arrival
  EXPECT_EQ(child.GetBoundsRect(), (TRectF{0, 0, 100, 50}));
  parent.SetBounds(0, 0, 200, 80);
  EXPECT_EQ(child.GetBoundsRect(), (TRectF{0, 0, 200, 80}));
  // One resize on joining the parent, to 100 x 50, and one when the parent grew to 200 x 80.
  EXPECT_EQ(resized, 2);
  child.SetBounds(7, 7, 3, 3);  // an aligned control stays where its parent puts it
  child.GetPosition()->SetX(9);
  EXPECT_EQ(child.GetBoundsRect(), (TRectF{0, 0, 200, 80}));
  parent.SetHeight(80);  // no change, no resize
  EXPECT_EQ(resized, 2);
  child.SetAlign(alNone);
  child.SetBounds(1, 2, 3, 4);
  // SetBounds takes a position and a size while TRectF holds edges, so 1, 2, 3, 4 becomes right 1
  // + 3 = 4 and bottom 2 + 4 = 6.
  EXPECT_EQ(child.GetBoundsRect(), (TRectF{1, 2, 4, 6}));
  child.SetParent(nullptr);
}

TEST(Control, OddBoundsAndOpacityAreIgnoredOrClamped) {
  TControl c(nullptr);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  c.SetBounds(1, 2, 30, 40);
  c.SetBounds(nan, inf, -5, nan);
  // Each value is judged by itself. The position and the height are not finite and stay at 1, 2
  // and 40, while the width of -5 becomes 0, so right is 1 and bottom 42.
  EXPECT_EQ(c.GetBoundsRect(), (TRectF{1, 2, 1, 42}));
  c.SetOpacity(nan);
  // A value that is not a number is ignored, whereas those outside 0 to 1 go to the nearer end.
  EXPECT_EQ(c.GetOpacity(), 1.0f);
  c.SetOpacity(7);
  EXPECT_EQ(c.GetOpacity(), 1.0f);
  c.SetOpacity(-1);
  EXPECT_EQ(c.GetOpacity(), 0.0f);
  TRecordingCanvas canvas;
  c.PaintTo(canvas, {0, 0, 10, 10});  // an empty control paints nothing
  EXPECT_TRUE(canvas.Ops().empty());
}

TEST(Control, ParentsCannotFormACycle) {
  TLayout a(nullptr), b(nullptr);
  b.SetParent(&a);
  // b already has a as its parent, so the reverse link would make a loop. The refusal leaves a
  // without a parent.
  EXPECT_THROW(a.SetParent(&b), EInvalidArgument);
  EXPECT_THROW(a.SetParent(&a), EInvalidArgument);
  EXPECT_EQ(a.GetParent(), nullptr);
  b.SetParent(nullptr);
  EXPECT_EQ(a.ChildrenCount(), 0);
}

// Deleting either side of a parent-child pair, with and without ownership between them.
TEST(Control, DeletingAParentOrAChildOnlyUnlinksThem) {
  // Order 0 deletes the child first and order 1 the parent, each with the child owned by the form
  // and by the parent.
  for (int order = 0; order < 2; ++order)
    for (bool owned : {false, true}) {
      SCOPED_TRACE(std::to_string(order) + (owned ? " owned" : " free"));
      auto form = std::make_unique<TComponent>(nullptr);
      auto* parent = new TPanel(form.get());
      auto* child = new TLayout(owned ? static_cast<TComponent*>(parent) : form.get());
      auto* grandchild = new TLayout(form.get());
      child->SetParent(parent);
      grandchild->SetParent(child);
      if (order == 0) {
        delete child;
        EXPECT_EQ(parent->ChildrenCount(), 0);
        EXPECT_EQ(grandchild->GetParent(), nullptr);
      } else {
        // When the parent owns the child this deletes both, so the child may be looked at only in
        // the other case. The grandchild belongs to the form and survives either way.
        delete parent;
        if (!owned) {
          EXPECT_EQ(child->GetParent(), nullptr);
          EXPECT_EQ(grandchild->GetParent(), child);
        } else {
          EXPECT_EQ(grandchild->GetParent(), nullptr);  // the child went with its owner
        }
      }
    }
  // Controls destroyed without `delete` unlink too.
  TPanel parent(nullptr);
  {
    TLayout child(nullptr);
    child.SetParent(&parent);
  }
  EXPECT_EQ(parent.ChildrenCount(), 0);
}

TEST(Control, RepaintRequestsReachTheHandlerOutsideUpdateBrackets) {
  TPanel root(nullptr);
  TRectangle child(nullptr);
  child.SetParent(&root);
  int requests = 0;
  root.SetRepaintHandler([&](TObject*) { ++requests; });
  // The change passes from the brush through the child up to the root, where the handler sits.
  child.GetFill()->SetColor(TAlphaColors::Red);
  EXPECT_EQ(requests, 1);
  child.GetFill()->SetColor(TAlphaColors::Red);  // no change, no request
  EXPECT_EQ(requests, 1);
  root.BeginUpdate();
  root.BeginUpdate();
  // The child has no bracket of its own; it counts as updating because its parent is.
  EXPECT_TRUE(child.IsUpdating());
  child.SetWidth(50);
  child.SetHeight(60);
  root.EndUpdate();
  // Closing the inner of two brackets sends nothing. The outer one sends a single request for both
  // size changes.
  EXPECT_EQ(requests, 1);
  root.EndUpdate();
  EXPECT_EQ(requests, 2);
  root.EndUpdate();  // unbalanced: nothing
  EXPECT_EQ(requests, 2);
  child.SetParent(nullptr);
  EXPECT_EQ(requests, 3);  // the parent lost a child
}

TEST(Control, PaintToMapsTheControlOntoARectangle) {
  TPanel owner(nullptr);
  owner.SetOpacity(0.5f);
  TRectangle r(nullptr);
  r.GetStroke()->SetKind(bkNone);
  r.SetBounds(30, 30, 20, 10);
  bool toBitmap = false;
  TPaintBox box(nullptr);
  box.SetParent(&r);
  box.SetAlign(alClient);
  box.SetOnPaint([&](TObject* Sender, TCanvas& Canvas, const TRectF& R) {
    // Read inside the handler, because the state it asks for is that of the paint in progress.
    toBitmap = static_cast<TControl*>(Sender)->IsPaintingToBitmap();
    Canvas.Fill()->SetColor(TAlphaColors::Blue);
    Canvas.FillRect(R);
  });
  TRecordingCanvas canvas;
  canvas.SetMatrix(TMatrix::CreateTranslation(100, 0));
  // The 20 x 10 control fills 40 x 40, and its own position of (30, 30) plays no part. The last
  // argument supplies the opacity of 0.5 although r is not a child of that panel.
  r.PaintTo(canvas, {0, 0, 40, 40}, &owner);
  auto ops = Fills(canvas);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0]->Rect, (TRectF{100, 0, 140, 40}));  // scaled 2 x 4, under the canvas matrix
  EXPECT_FLOAT_EQ(ops[0]->Opacity, 0.5f);
  EXPECT_EQ(ops[1]->Rect, (TRectF{100, 0, 140, 40}));
  EXPECT_TRUE(toBitmap);
  EXPECT_EQ(r.Canvas(), nullptr);  // only during the paint
  box.SetParent(nullptr);
}

TEST(Control, ShapesPaintTheirGeometry) {
  TRecordingCanvas canvas;
  struct {
    // A line on an edge moves in by half its thickness, 3 / 2 = 1.5, so that the stroke stays
    // inside the control. The diagonal runs from corner to corner without such a shift.
    TLineType Type;
    TPointF P1, P2;
  } lines[] = {{ltDiagonal, {0, 0}, {40, 20}}, {ltTop, {0, 1.5f}, {40, 1.5f}}, {ltLeft, {1.5f, 0}, {1.5f, 20}}};
  for (const auto& l : lines) {
    TLine line(nullptr);
    line.SetBounds(0, 0, 40, 20);
    line.GetStroke()->SetThickness(3);
    line.SetLineType(l.Type);
    // One canvas serves all cases, so the operations of the one before must go first.
    canvas.Clear();
    line.PaintTree(canvas);
    auto ops = canvas.OpsNamed("DrawLine");
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0]->Points[0], l.P1);
    EXPECT_EQ(ops[0]->Points[1], l.P2);
    EXPECT_EQ(canvas.CountOf("FillRect"), 0);
  }

  TRectangle rect(nullptr);
  rect.SetBounds(0, 0, 40, 20);
  rect.GetStroke()->SetThickness(2);
  rect.SetXRadius(4);
  rect.SetYRadius(-3);  // counts as 0
  canvas.Clear();
  rect.PaintTree(canvas);
  ASSERT_EQ(canvas.CountOf("DrawRect"), 1);
  // Half the thickness of 2 is taken off each side: 0 + 1 = 1, 40 - 1 = 39 and 20 - 1 = 19.
  EXPECT_EQ(canvas.OpsNamed("DrawRect")[0]->Rect, (TRectF{1, 1, 39, 19}));  // the stroke stays inside
  EXPECT_EQ(canvas.OpsNamed("FillRect")[0]->XRadius, 4);
  EXPECT_EQ(canvas.OpsNamed("FillRect")[0]->YRadius, 0);

  TPath path(nullptr);
  path.SetBounds(10, 10, 100, 50);
  path.GetStroke()->SetKind(bkNone);
  path.GetData()->SetPathString("M 0 0 L 10 0 L 10 10 Z");
  canvas.Clear();
  path.PaintTree(canvas);  // the root's position does not count
  ASSERT_EQ(canvas.CountOf("FillPath"), 1);
  // By default the 10 x 10 figure is stretched to the control's full 100 x 50, giving up its
  // proportions.
  EXPECT_EQ(canvas.OpsNamed("FillPath")[0]->Rect, (TRectF{0, 0, 100, 50}));
  path.SetWrapMode(pwFit);
  // Fitting keeps the proportions: the smaller of 100 / 10 and 50 / 10 is 5, so the figure becomes
  // 50 x 50 and is centred with (100 - 50) / 2 = 25 on the left.
  EXPECT_EQ(path.PaintedPath()->GetBounds(), (TRectF{25, 0, 75, 50}));

  TText text(nullptr);
  text.SetBounds(0, 0, 100, 20);
  text.SetText("Hello");
  text.SetColor(TAlphaColors::Navy);
  canvas.Clear();
  text.PaintTree(canvas);
  ASSERT_EQ(canvas.CountOf("FillText"), 1);
  EXPECT_EQ(canvas.OpsNamed("FillText")[0]->Text, "Hello");
  EXPECT_EQ(canvas.OpsNamed("FillText")[0]->Color, TAlphaColors::Navy);
}

TEST(Control, PublishedPropertiesRoundTrip) {
  TRectangle source(nullptr);
  source.SetBounds(12, 34, 56, 78);
  source.SetAlign(alClient);
  source.SetOpacity(0.25f);
  source.SetCursor(crHandPoint);
  source.SetClipChildren(true);
  source.SetXRadius(3);
  source.GetFill()->SetColor(TAlphaColors::Red);
  const std::string json = WriteProperties(source);
  EXPECT_NE(json.find("\"Position\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"alClient\""), std::string::npos) << json;
  // Properties at their default are left out of the text, so a reader must start from an object
  // that has the defaults, as the new copy does.
  EXPECT_EQ(json.find("\"Visible\""), std::string::npos) << json;  // at its default

  TRectangle copy(nullptr);
  ReadProperties(copy, json);
  EXPECT_EQ(copy.GetBoundsRect(), source.GetBoundsRect());
  EXPECT_EQ(copy.GetAlign(), alClient);
  EXPECT_EQ(copy.GetOpacity(), 0.25f);
  EXPECT_EQ(copy.GetCursor(), crHandPoint);
  EXPECT_TRUE(copy.GetClipChildren());
  EXPECT_EQ(copy.GetXRadius(), 3);
  EXPECT_EQ(copy.GetFill()->GetColor(), TAlphaColors::Red);
  EXPECT_EQ(FindClass("TRectangle"), TRectangle::StaticClass());
}

class MouseRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    Root.SetBounds(0, 0, 200, 100);
    // The root takes no events itself, so a point finds one of the two probes, which fill its left
    // and right halves.
    Root.SetHitTest(false);
    Left = new TMouseProbe(&Owner);
    Left->SetBounds(0, 0, 100, 100);
    Left->SetParent(&Root);
    Right = new TMouseProbe(&Owner);
    Right->SetBounds(100, 0, 100, 100);
    Right->SetParent(&Root);
    Router.SetRoot(&Root);
  }
  TComponent Owner{nullptr};
  TLayout Root{nullptr};
  TMouseProbe* Left = nullptr;
  TMouseProbe* Right = nullptr;
  // Declared last and so destroyed first, while the controls it may still refer to exist.
  TMouseRouter Router;
};

TEST_F(MouseRouting, ThePressedControlKeepsTheMouseUntilRelease) {
  Router.MouseMove({10, 10}, {});
  Router.MouseDown({10, 10}, mbLeft, {ssShift});
  // The caller passes only ssShift; the router adds the button that is going down.
  EXPECT_EQ(Left->LastShift, (TShiftState{ssShift, ssLeft}));
  Router.MouseMove({150, 20}, {});  // outside, still captured
  EXPECT_EQ(Left->LastPoint, (TPointF{150, 20}));
  // The held button is added to moves as well, even though the caller passes no shift state.
  EXPECT_EQ(Left->LastShift, TShiftState{ssLeft});
  EXPECT_TRUE(Right->Events.empty());
  EXPECT_EQ(Router.Captured(), Left);
  Router.MouseUp({150, 20}, mbLeft, {});
  // By the time of the release the button no longer counts as held.
  EXPECT_EQ(Left->LastShift, TShiftState{});
  EXPECT_EQ(Router.Captured(), nullptr);
  // The leave waits until after the release although the pointer left the control earlier, because
  // the press captured the mouse.
  EXPECT_EQ(Left->Events, (std::vector<std::string>{"enter", "move", "down", "move", "up", "leave"}));
  EXPECT_EQ(Right->Events, (std::vector<std::string>{"enter"}));  // hovered after the release
  Router.MouseMove({160, 30}, {});
  EXPECT_EQ(Right->LastPoint, (TPointF{60, 30}));  // local coordinates
  Router.MouseLeave();
  EXPECT_EQ(Right->Events.back(), "leave");
  EXPECT_EQ(Router.Hovered(), nullptr);
}

TEST_F(MouseRouting, DestroyedOrDetachedTargetsAreForgotten) {
  // No move comes first, so the press itself has to make Left both hovered and captured.
  Router.MouseDown({10, 10}, mbLeft, {});
  delete Left;  // while hovered and captured
  EXPECT_EQ(Router.Captured(), nullptr);
  EXPECT_EQ(Router.Hovered(), nullptr);
  Router.MouseMove({150, 10}, {});
  EXPECT_EQ(Router.Hovered(), Right);
  // Ends the press whose control is gone, so that the next one starts afresh.
  Router.MouseUp({150, 10}, mbLeft, {});
  Router.MouseDown({150, 10}, mbLeft, {});
  Right->SetParent(nullptr);  // a captured control that left the tree gets no more events, only a leave
  // Cleared after the detachment, so the leave checked below must have come with the next move.
  Right->Events.clear();
  Router.MouseMove({160, 10}, {});
  EXPECT_EQ(Right->Events, (std::vector<std::string>{"leave"}));
  EXPECT_EQ(Router.Captured(), nullptr);
}

TEST_F(MouseRouting, TheRouterSetsTheTargetsCursor) {
  TOffscreenCursorService cursors;
  // Makes this service the current one until the end of the test, when the former one comes back.
  TCursorServiceScope scope(&cursors);
  Root.SetCursor(crCross);
  Right->SetCursor(crHandPoint);
  Router.MouseMove({150, 10}, {});
  EXPECT_EQ(cursors.GetCursor(), crHandPoint);
  Router.MouseMove({50, 10}, {});
  // Left has no cursor of its own, so the root's is used.
  EXPECT_EQ(cursors.GetCursor(), crCross);  // inherited from the parent
  TCursorServiceScope none(nullptr);
  Router.MouseMove({150, 10}, {});  // no service: nothing to set
  EXPECT_EQ(cursors.GetCursor(), crCross);
}

TEST(CursorService, TheOffscreenServiceIsCurrentAndRecordsTheLastCursor) {
  EXPECT_EQ(CursorService(), &OffscreenCursorService());
  // The service is shared by the whole program, so its count has to start from zero here.
  OffscreenCursorService().Reset();
  CursorService()->SetCursor(crHandPoint);
  CursorService()->SetCursor(crIBeam);
  EXPECT_EQ(OffscreenCursorService().GetCursor(), crIBeam);
  EXPECT_EQ(OffscreenCursorService().SetCount(), 2);
  {
    TCursorServiceScope scope(nullptr);
    EXPECT_EQ(CursorService(), nullptr);
  }
  // Leaving the scope brings back the service that was current before it.
  EXPECT_EQ(CursorService(), &OffscreenCursorService());
}

}  // namespace
