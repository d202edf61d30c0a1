/*
 * Drives a chart panel with simulated mouse input through an offscreen host and checks what its
 * gestures do to the axes, the selection, the cursor and the overlays. A fixture builds a painted
 * panel with one series and counts the panel's events. Tests name points as fractions of the plot
 * rectangle, which the fixture reads again after each of its paints, so a test that zooms first
 * has to paint before it aims the mouse. Later tests call zoom, pan, select and the coordinate
 * conversions directly, and the last one reads the paint order from a recording canvas.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ChartTestSupport.h"
#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/HintWindow.h"
#include "qv/ChartPanel.h"
#include "qv/ui.h"

using namespace qv;
using qvtest::TMarkerChart;
using qvtest::TRecordingListener;

namespace {

// A painted 400 x 300 panel with one series of eleven values (X 0..10, Y 0..100) behind an offscreen host,
// with the panel's events counted.
struct InteractionFixture : testing::Test {
  // The order of these members matters: the panel and the chart take the form's address, and the
  // host takes the panel. Destruction runs in reverse, so the host goes before the form.
  TComponent Form{nullptr};
  TQVCustomChartPanel* Panel = new TQVCustomChartPanel(&Form);
  TMarkerChart* Chart = new TMarkerChart(&Form);
  TOffscreenHost Host{Panel};
  int Zooms = 0, Unzooms = 0, Pans = 0, SelectionChanges = 0;
  TRectF Plot;

  InteractionFixture() {
    // The cursor service is reached through a function and not owned by the fixture, so a cursor
    // left by an earlier test has to be cleared here.
    OffscreenCursorService().Reset();
    for (int i = 0; i <= 10; ++i) Chart->AddXY(i, 10 * i);
    Chart->SetPanel(Panel);
    Panel->SetOnZoom([this](TObject*) { ++Zooms; });
    Panel->SetOnUnzoom([this](TObject*) { ++Unzooms; });
    Panel->SetOnPan([this](TObject*) { ++Pans; });
    Panel->SetOnChartValueSelectionChange([this](TObject*, TQVCustomChart*, TQVChartValue*) { ++SelectionChanges; });
    // The first paint gives Plot its value, without which At() would have no rectangle to measure.
    Paint();
  }

  void Paint() {
    Host.Repaint();
    Host.ProcessFrame();
    // Read after the frame has been processed, so that At() works with the layout now on the
    // screen.
    Plot = Panel->GetChartRect();
  }
  TQVChartAxis* Bottom() const { return Panel->GetBottomAxis(); }
  TQVChartAxis* Left() const { return Panel->GetLeftAxis(); }
  // A point at fractions of the plot rectangle.
  TPointF At(double FX, double FY) const {
    // FY runs down the screen as pixels do. On a normal left axis a small fraction therefore
    // stands for a large value.
    return {float(Plot.Left + FX * (Plot.Right - Plot.Left)), float(Plot.Top + FY * (Plot.Bottom - Plot.Top))};
  }
  // Press at From, move in Steps to To, release there; Keys are held throughout unless ReleaseKeys says
  // which keys are let go before the button.
  void Drag(TPointF From, TPointF To, TShiftState Keys, TMouseButton Button = mbLeft, int Steps = 4,
            TShiftState ReleaseKeys = {}) {
    // The moves divide the way evenly and the last one lands exactly on To, so the release adds no
    // further distance. With the default of 4 steps a pan reports four moves.
    Host.MouseDown(From.X, From.Y, Button, Keys);
    for (int i = 1; i <= Steps; ++i)
      Host.MouseMove(From.X + (To.X - From.X) * i / Steps, From.Y + (To.Y - From.Y) * i / Steps, Keys);
    Host.MouseUp(To.X, To.Y, Button, Keys - ReleaseKeys);
  }
  int SelectedCount() const {
    int n = 0;
    // Adds the flag as 0 or 1.
    for (int32_t i = 0; i < Chart->GetValues()->Count(); ++i) n += Chart->GetValues()->GetItem(i)->GetSelected();
    return n;
  }
  bool BandVisible() const { return Panel->GetSelectionRectangle()->GetVisible(); }
  bool CrossHairVisible() const {
    // True only when both lines show. A false result can still mean that one of them is visible,
    // so tests that need both hidden look at each line.
    return Panel->GetMouseHorizLine()->GetVisible() && Panel->GetMouseVertLine()->GetVisible();
  }
};

}  // namespace

// ---- the gesture table

TEST_F(InteractionFixture, GestureRules) {
  enum TStart { Unzoomed, Zoomed };
  // One gesture and its expected course: During is the action right after the button goes down,
  // BandDuring the band's visibility after the moves, and the remaining fields are the state after
  // the release.
  struct Case {
    const char* Name;
    TChartUserActions Actions;
    TStart Start;
    TShiftState Keys;
    TMouseButton Button;
    TPointF From, To;  // fractions of the plot rectangle
    TShiftState ReleaseKeys;
    TChartUserActionExt During;
    bool BandDuring;
    int Zooms, Unzooms, Pans;
    bool ZoomedAfter;
    int Selected;
  };
  const TChartUserActions all{uaZoom, uaPan, uaSelect, uaTrack};
  // The default actions do not include selecting, so the cases that use the ctrl key to select
  // have to pass the full set.
  const TChartUserActions byDefault = DefaultChartUserActions;
  // clang-format off
  const Case cases[] = {
      {"left drag zooms", byDefault, Unzoomed, {}, mbLeft, {.2f, .2f}, {.6f, .7f}, {}, uaxZoom, true, 1, 0, 0, true, 0},
      {"left drag leftwards unzooms", byDefault, Zoomed, {}, mbLeft, {.6f, .2f}, {.2f, .7f}, {}, uaxZoom, true, 0, 1, 0, false, 0},
      {"leftwards on an unzoomed chart still unzooms", byDefault, Unzoomed, {}, mbLeft, {.6f, .2f}, {.2f, .2f}, {}, uaxZoom, true, 0, 1, 0, false, 0},
      {"click does nothing", byDefault, Zoomed, {}, mbLeft, {.4f, .4f}, {.4f, .4f}, {}, uaxZoom, true, 0, 0, 0, true, 0},
      {"flat band does nothing", byDefault, Unzoomed, {}, mbLeft, {.2f, .4f}, {.6f, .4f}, {}, uaxZoom, true, 0, 0, 0, false, 0},
      {"shift is stripped: zoom", byDefault, Unzoomed, {ssShift}, mbLeft, {.2f, .2f}, {.6f, .3f}, {}, uaxZoom, true, 1, 0, 0, true, 0},
      {"alt drag on an unzoomed chart: nothing", byDefault, Unzoomed, {ssAlt}, mbLeft, {.6f, .2f}, {.2f, .6f}, {}, uaxNone, false, 0, 0, 0, false, 0},
      {"alt drag on a zoomed chart pans", byDefault, Zoomed, {ssAlt}, mbLeft, {.6f, .5f}, {.4f, .5f}, {}, uaxPan, false, 0, 0, 4, true, 0},
      {"ctrl drag without uaSelect: nothing", byDefault, Unzoomed, {ssCtrl}, mbLeft, {.1f, .1f}, {.9f, .9f}, {}, uaxNone, false, 0, 0, 0, false, 0},
      {"ctrl drag selects", all, Unzoomed, {ssCtrl}, mbLeft, {.15f, .01f}, {.55f, .99f}, {}, uaxSelect, true, 0, 0, 0, false, 4},
      {"ctrl let go first: no selection", all, Unzoomed, {ssCtrl}, mbLeft, {.15f, .01f}, {.55f, .99f}, {ssCtrl}, uaxSelect, true, 0, 0, 0, false, 0},
      {"extra keys match nothing", all, Unzoomed, {ssCtrl, ssAlt}, mbLeft, {.2f, .2f}, {.6f, .6f}, {}, uaxNone, false, 0, 0, 0, false, 0},
      {"uaZoom off: no zoom", TChartUserActions{uaPan, uaTrack}, Unzoomed, {}, mbLeft, {.2f, .2f}, {.6f, .6f}, {}, uaxNone, false, 0, 0, 0, false, 0},
      {"uaPan off: no pan", TChartUserActions{uaZoom, uaTrack}, Zoomed, {ssAlt}, mbLeft, {.6f, .5f}, {.4f, .5f}, {}, uaxNone, false, 0, 0, 0, true, 0},
      {"right button matches nothing", all, Unzoomed, {}, mbRight, {.2f, .2f}, {.6f, .6f}, {}, uaxNone, false, 0, 0, 0, false, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cases share one panel, so zoom, selection and actions are put back before each of them.
    Panel->Unzoom();
    for (int32_t i = 0; i < Chart->GetValues()->Count(); ++i) Chart->GetValues()->GetItem(i)->SetSelected(false);
    Panel->SetUserActions(c.Actions);
    // The rectangle is in axis values with the larger Y as its top: X from 2 to 6 and Y from 20 to
    // 80.
    if (c.Start == Zoomed) Panel->Zoom(TRectF(2, 80, 6, 20));
    Paint();
    // Unzooming and zooming in the setup raise the same events as the gestures, so the counters
    // are cleared only now.
    Zooms = Unzooms = Pans = SelectionChanges = 0;
    // Worked out after the paint, because the fractions refer to the current plot rectangle.
    const TPointF from = At(c.From.X, c.From.Y), to = At(c.To.X, c.To.Y);
    Host.MouseDown(from.X, from.Y, c.Button, c.Keys);
    EXPECT_EQ(Panel->GetUserAction(), c.During);
    for (int i = 1; i <= 4; ++i)
      Host.MouseMove(from.X + (to.X - from.X) * i / 4, from.Y + (to.Y - from.Y) * i / 4, c.Keys);
    EXPECT_EQ(BandVisible(), c.BandDuring);
    // The keys held at the release count too. A ctrl drag whose key is let go first selects
    // nothing, although the band was shown until then.
    Host.MouseUp(to.X, to.Y, c.Button, c.Keys - c.ReleaseKeys);
    EXPECT_EQ(Panel->GetUserAction(), uaxNone);
    EXPECT_FALSE(BandVisible());
    EXPECT_EQ(Zooms, c.Zooms);
    EXPECT_EQ(Unzooms, c.Unzooms);
    EXPECT_EQ(Pans, c.Pans);
    EXPECT_EQ(Bottom()->GetZooming(), c.ZoomedAfter);
    // The selecting case spans .15 to .55 of an axis from 0 to 10, so it encloses the values at 2,
    // 3, 4 and 5 and expects 4.
    EXPECT_EQ(SelectedCount(), c.Selected);
  }
}

TEST_F(InteractionFixture, AZoomDragZoomsBothAxesToTheBand) {
  const TPointF from = At(.25, .2), to = At(.75, .6);
  // The values under the corners are read before the drag, since the zoom changes the mapping.
  const double x0 = Bottom()->PixelToAxis(from.X), x1 = Bottom()->PixelToAxis(to.X);
  // Pixels grow downwards, so the lower corner of the band gives the smaller Y value.
  const double y0 = Left()->PixelToAxis(to.Y), y1 = Left()->PixelToAxis(from.Y);
  Host.MouseDown(from.X, from.Y);
  Host.MouseMove(to.X, to.Y);
  // The band follows the mouse, ordered, in front of the panel's other children.
  const TRectF band = Panel->GetSelectionRectangle()->GetBoundsRect();
  EXPECT_TRUE(EqualsRect(band, TRectF(from.X, from.Y, to.X, to.Y)));
  // A higher child index lies further in front.
  EXPECT_GT(Panel->IndexOfChild(Panel->GetSelectionRectangle()), Panel->IndexOfChild(Panel->GetChartLayout()));
  Host.MouseUp(to.X, to.Y);
  EXPECT_NEAR(Bottom()->GetZoomMinimum(), x0, 1e-4);
  EXPECT_NEAR(Bottom()->GetZoomMaximum(), x1, 1e-4);
  EXPECT_NEAR(Left()->GetZoomMinimum(), y0, 1e-3);
  EXPECT_NEAR(Left()->GetZoomMaximum(), y1, 1e-3);
}

TEST_F(InteractionFixture, TheProportionalBandKeepsThePlotsAspectRatio) {
  const TPointF from = At(.1, .1);
  // Height over width of the plot. In a plot 300 wide and 240 high this is 0.8, and a band 100
  // pixels wide would become 80 high whatever the mouse's own Y.
  const float ratio = std::fabs((Plot.Bottom - Plot.Top) / (Plot.Right - Plot.Left));
  Host.MouseDown(from.X, from.Y, mbLeft, {ssShift});
  Host.MouseMove(from.X + 100, from.Y + 7, {ssShift});
  TRectF box = Panel->GetSelectionBox();
  EXPECT_FLOAT_EQ(box.Right, from.X + 100);
  EXPECT_FLOAT_EQ(box.Bottom, from.Y + CanvasRound(ratio * 100));
  // Without the key the band follows the mouse again.
  Host.MouseMove(from.X + 100, from.Y + 7, {});
  box = Panel->GetSelectionBox();
  EXPECT_FLOAT_EQ(box.Bottom, from.Y + 7);
  // The release applies the proportional rule again from its own keys. The last move was made
  // without shift, yet the final box is proportional, and it can still be read after the band is
  // hidden.
  Host.MouseUp(from.X + 100, from.Y + 7, mbLeft, {ssShift});
  box = Panel->GetSelectionBox();
  EXPECT_FLOAT_EQ(box.Bottom, from.Y + CanvasRound(ratio * 100));
  EXPECT_EQ(Zooms, 1);
}

TEST_F(InteractionFixture, ASecondButtonDuringADragEndsIt) {
  Host.MouseDown(At(.2, .2).X, At(.2, .2).Y);
  Host.MouseMove(At(.5, .5).X, At(.5, .5).Y);
  ASSERT_TRUE(BandVisible());
  // The right button goes down while the left is still held. That cancels the drag, and neither of
  // the two releases that follow may turn it into a zoom.
  Host.MouseDown(At(.5, .5).X, At(.5, .5).Y, mbRight);
  EXPECT_FALSE(BandVisible());
  EXPECT_EQ(Panel->GetUserAction(), uaxNone);
  Host.MouseUp(At(.5, .5).X, At(.5, .5).Y, mbRight);
  Host.MouseUp(At(.5, .5).X, At(.5, .5).Y);
  EXPECT_EQ(Zooms, 0);
}

// ---- pan

TEST_F(InteractionFixture, PanFollowsTheMouseOnNormalAndInvertedAxes) {
  struct Case {
    bool BottomInverted, LeftInverted;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "inverted bottom " << c.BottomInverted << ", left " << c.LeftInverted);
    Panel->Unzoom();
    for (TQVChartAxis* axis : {Bottom(), Left()}) {
      // The options are changed in a local set and written back whole, so the axis keeps its other
      // options.
      TAxisOptions o = axis->GetOptions();
      if ((axis == Bottom() ? c.BottomInverted : c.LeftInverted))
        o.Include(aoInverted);
      else
        o.Exclude(aoInverted);
      axis->SetOptions(o);
    }
    // The window has to be smaller than the full range, since an unzoomed chart does not pan.
    Panel->Zoom(TRectF(3, 70, 7, 30));
    Paint();
    // The value under the press point is under the release point afterwards.
    const TPointF from = At(.5, .5), to = At(.4, .6);
    const double vx = Bottom()->PixelToAxis(from.X), vy = Left()->PixelToAxis(from.Y);
    Drag(from, to, {ssAlt}, mbLeft, 8);
    EXPECT_NEAR(Bottom()->PixelToAxis(to.X), vx, 0.02);
    EXPECT_NEAR(Left()->PixelToAxis(to.Y), vy, 0.3);
    // A leftward drag shows larger values on a normal axis, smaller ones on an inverted axis.
    const double shift = Bottom()->GetZoomMinimum() - 3;
    EXPECT_EQ(shift > 0, !c.BottomInverted) << shift;
  }
}

TEST_F(InteractionFixture, PanWithOnlyTheBottomAxisZoomedMovesOnlyHorizontally) {
  // Zooms the axis itself and not the panel, so the left axis keeps its full range.
  Bottom()->Zoom(TRectF(3, 0, 7, 0));
  Paint();
  ASSERT_TRUE(Bottom()->GetZooming());
  ASSERT_FALSE(Left()->GetZooming());
  const double left0 = Left()->GetZoomMinimum(), left1 = Left()->GetZoomMaximum();
  // The drag also goes far down the plot, so a left axis that followed it would show clearly
  // different ends.
  Drag(At(.5, .5), At(.3, .9), {ssAlt});
  EXPECT_GT(Bottom()->GetZoomMinimum(), 3);
  // Compared exactly, because an axis that is not zoomed must not be touched at all.
  EXPECT_EQ(Left()->GetZoomMinimum(), left0);
  EXPECT_EQ(Left()->GetZoomMaximum(), left1);
}

TEST_F(InteractionFixture, ASlowDragOfSubPixelMovesPansByItsWholeDistance) {
  Panel->Zoom(TRectF(3, 70, 7, 30));
  Paint();
  const TPointF from = At(.5, .5);
  const double v = Bottom()->PixelToAxis(from.X);
  Host.MouseDown(from.X, from.Y, mbLeft, {ssAlt});
  // 100 moves of 0.3 pixels: 30 pixels in all.
  for (int i = 1; i <= 100; ++i) Host.MouseMove(from.X - 0.3f * i, from.Y, {ssAlt});
  Host.MouseUp(from.X - 30, from.Y, mbLeft, {ssAlt});
  // The grabbed value stays under the mouse to the last sub-pixel; every move pans.
  EXPECT_NEAR(Bottom()->PixelToAxis(from.X - 30), v, 1e-9);
  EXPECT_EQ(Pans, 100);
}

TEST_F(InteractionFixture, PanShowsTheHandPointWhileDragging) {
  Panel->Zoom(TRectF(3, 70, 7, 30));
  Paint();
  Host.MouseDown(At(.5, .5).X, At(.5, .5).Y, mbLeft, {ssAlt});
  // Both are checked: the panel's cursor property and the cursor the service actually shows.
  EXPECT_EQ(Panel->GetCursor(), crHandPoint);
  EXPECT_EQ(OffscreenCursorService().GetCursor(), crHandPoint);
  Host.MouseMove(At(.4, .5).X, At(.4, .5).Y, {ssAlt});
  EXPECT_EQ(OffscreenCursorService().GetCursor(), crHandPoint);
  Host.MouseUp(At(.4, .5).X, At(.4, .5).Y, mbLeft, {ssAlt});
  EXPECT_EQ(Panel->GetCursor(), crDefault);
  EXPECT_EQ(OffscreenCursorService().GetCursor(), crDefault);
  // A cursor the application gave the panel comes back after a pan, and shows when the mouse moves on.
  Panel->SetCursor(crCross);
  Drag(At(.5, .5), At(.45, .5), {ssAlt});
  // The pan replaces the panel's cursor for its duration and must put back this one, not the
  // default.
  EXPECT_EQ(Panel->GetCursor(), crCross);
  // A plain move without keys or buttons is what brings the restored cursor to the screen.
  Host.MouseMove(At(.3, .3).X, At(.3, .3).Y);
  EXPECT_EQ(OffscreenCursorService().GetCursor(), crCross);
}

// ---- cross-hair, hint and hover

TEST_F(InteractionFixture, CrossHairAndHintFollowTheMouseInsideThePlot) {
  TQVHintWindow* hint = Panel->GetHintWindow();
  const TPointF inside = At(.5, .5);
  Host.MouseMove(inside.X, inside.Y);
  EXPECT_TRUE(CrossHairVisible());
  EXPECT_TRUE(hint->GetVisible());
  // The hint shows the X value and then the Y value under the mouse, each formatted by its own
  // axis.
  EXPECT_EQ(hint->GetText(), Bottom()->FormatValue(Bottom()->PixelToAxis(inside.X)) + ", " +
                                 Left()->FormatValue(Left()->PixelToAxis(inside.Y)));
  // Each line is a strip 3 pixels thick that starts at the mouse position and spans the whole plot
  // in its own direction.
  EXPECT_TRUE(
      EqualsRect(Panel->GetMouseHorizLine()->GetBoundsRect(), TRectF(Plot.Left, inside.Y, Plot.Right, inside.Y + 3)));
  EXPECT_TRUE(
      EqualsRect(Panel->GetMouseVertLine()->GetBoundsRect(), TRectF(inside.X, Plot.Top, inside.X + 3, Plot.Bottom)));
  // The hint is in front of the cross-hair.
  EXPECT_GT(Panel->IndexOfChild(hint), Panel->IndexOfChild(Panel->GetMouseVertLine()));

  // Out of the plot (over the axis band): both hide; back in: they show again.
  Host.MouseMove(Plot.Left - 5, inside.Y);
  EXPECT_FALSE(Panel->GetMouseHorizLine()->GetVisible());
  EXPECT_FALSE(Panel->GetMouseVertLine()->GetVisible());
  EXPECT_FALSE(hint->GetVisible());
  // Leaving the plot switches the tracking state off as well as hiding the overlays.
  EXPECT_FALSE(Panel->GetMouseTrackingOn());
  Host.MouseMove(inside.X + 10, inside.Y);
  EXPECT_TRUE(CrossHairVisible());
  EXPECT_TRUE(hint->GetVisible());
  EXPECT_NE(hint->GetText().find(", "), std::string::npos);

  // Leaving the panel hides them.
  Host.MouseLeave();
  EXPECT_FALSE(CrossHairVisible());
  EXPECT_FALSE(hint->GetVisible());
}

TEST_F(InteractionFixture, WithoutTrackingNoCrossHairShows) {
  // Zooming and panning stay enabled, so the missing uaTrack alone accounts for the hidden
  // overlays.
  Panel->SetUserActions({uaZoom, uaPan});
  Host.MouseMove(At(.5, .5).X, At(.5, .5).Y);
  EXPECT_FALSE(Panel->GetMouseHorizLine()->GetVisible());
  EXPECT_FALSE(Panel->GetHintWindow()->GetVisible());
}

TEST_F(InteractionFixture, APaintSwitchesTrackingOffUntilTheNextMove) {
  Host.MouseMove(At(.5, .5).X, At(.5, .5).Y);
  EXPECT_TRUE(Panel->GetMouseTrackingOn());
  Paint();
  // The mouse has not moved since, so it is the paint that clears the state. The next move sets it
  // again.
  EXPECT_FALSE(Panel->GetMouseTrackingOn());
  Host.MouseMove(At(.6, .5).X, At(.6, .5).Y);
  EXPECT_TRUE(Panel->GetMouseTrackingOn());
}

namespace {

// A series whose hit test answers as told and counts what the panel asks.
class THoverChart : public TMarkerChart {
 public:
  explicit THoverChart(TComponent* AOwner) : TMarkerChart(AOwner) {}
  bool Answer = false;
  int Asked = 0;
  std::vector<TRectF> Hovered;
  // Answers without looking at the rectangle, so each test decides which series counts as hit.
  bool IsSelectable(const TRectF&) override {
    ++Asked;
    return Answer;
  }
  void MouseHover(const TRectF& Rect) override {
    Hovered.push_back(Rect);
    // The inherited handling still runs, so the recording does not replace what the series
    // normally does on hover.
    TMarkerChart::MouseHover(Rect);
  }
};

}  // namespace

TEST_F(InteractionFixture, HoverAsksTheSeriesFromTheTopAndStopsAtTheFirstSelectable) {
  // Takes the fixture's own series off the panel so that the four test series are the only ones to
  // be asked.
  Chart->SetPanel(nullptr);
  auto* below = new THoverChart(&Form);
  auto* middle = new THoverChart(&Form);
  auto* top = new THoverChart(&Form);
  auto* hidden = new THoverChart(&Form);  // on top of all, but not shown
  // The order of adding is the order of stacking, with the last one on top.
  for (THoverChart* c : {below, middle, top, hidden}) c->SetPanel(Panel);
  // It would accept the hover if it were asked, so a panel that forgot to skip hidden series would
  // stop at it.
  hidden->Answer = true;
  hidden->SetVisible(false);
  // Two series accept, and their cursors differ. The cross shows that the upper of the two was
  // chosen, and the one below must not even be asked.
  below->Answer = middle->Answer = true;
  below->SetCursor(crHelp);
  middle->SetCursor(crCross);
  Paint();
  const TPointF p = At(.5, .5);
  // Asked tells whether the panel should question the series at all, and Expected is the cursor
  // shown after the move.
  struct Case {
    const char* Name;
    TChartUserActions Actions;
    TShiftState Keys;
    TPointF Point;
    bool Asked;
    TCursor Expected;
  };
  // The keys must match exactly: ctrl alone triggers the question, ctrl with shift does not. The
  // last case also shows that the cursor set by the one before it is given up outside the plot.
  const Case cases[] = {
      {"without uaSelect", DefaultChartUserActions, {ssCtrl}, p, false, crDefault},
      {"without the select keys", {uaSelect}, {}, p, false, crDefault},
      {"with other keys", {uaSelect}, {ssCtrl, ssShift}, p, false, crDefault},
      {"over the plot", {uaSelect}, {ssCtrl}, p, true, crCross},
      {"outside the plot", {uaSelect}, {ssCtrl}, {Plot.Left - 5, p.Y}, false, crDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (THoverChart* h : {below, middle, top}) {
      h->Asked = 0;
      h->Hovered.clear();
    }
    Panel->SetUserActions(c.Actions);
    Host.MouseMove(c.Point.X, c.Point.Y, c.Keys);
    EXPECT_EQ(OffscreenCursorService().GetCursor(), c.Expected);
    EXPECT_EQ(top->Asked > 0, c.Asked);
    EXPECT_EQ(below->Asked, 0);
    // The top series is asked but declines, so it gets no hover call.
    EXPECT_TRUE(top->Hovered.empty());
    EXPECT_TRUE(below->Hovered.empty());
    EXPECT_EQ(hidden->Asked, 0);
    ASSERT_EQ(middle->Hovered.size(), c.Asked ? 1u : 0u);
    if (c.Asked) {
      // The hover position is passed as an empty rectangle, with both corners at the mouse point.
      EXPECT_TRUE(EqualsRect(middle->Hovered[0], TRectF(p.X, p.Y, p.X, p.Y)));
    }
  }
}

// ---- programmatic operations

TEST_F(InteractionFixture, ZoomAboutAPointFiresNoEventTheRectangleFormsDo) {
  // The factors divide the visible size around the point. A width of 10 divided by 2 leaves 5,
  // centred on 5, which gives 2.5 to 7.5.
  Panel->Zoom(TPointF(5, 50), 2, 4);
  EXPECT_EQ(Zooms, 0);
  EXPECT_NEAR(Bottom()->GetZoomMinimum(), 2.5, 1e-5);
  EXPECT_NEAR(Bottom()->GetZoomMaximum(), 7.5, 1e-5);
  EXPECT_NEAR(Left()->GetZoomMaximum() - Left()->GetZoomMinimum(), Left()->GetSizeUnzoomed() / 4, 1e-4);
  Panel->Zoom(TRectF(1, 90, 4, 10));
  EXPECT_EQ(Zooms, 1);
  EXPECT_DOUBLE_EQ(Bottom()->GetZoomMinimum(), 1);
  EXPECT_DOUBLE_EQ(Left()->GetZoomMaximum(), 90);
  Panel->ZoomPixelArea(TRectF(At(.25, .25).X, At(.25, .25).Y, At(.75, .75).X, At(.75, .75).Y));
  EXPECT_EQ(Zooms, 2);
  // The bottom axis showed 1 to 4 before, so a quarter of the way in is 1 + 0.25 * 3 = 1.75.
  EXPECT_NEAR(Bottom()->GetZoomMinimum(), 1.75, 1e-3);
  Panel->Unzoom();
  EXPECT_EQ(Unzooms, 1);
  EXPECT_FALSE(Bottom()->GetZooming());
}

TEST_F(InteractionFixture, ZoomAndPanChooseTheAxes) {
  // The two flags choose the bottom and the left axis. With both false the top axis takes the X
  // range and the bottom one is left alone.
  Panel->Zoom(TRectF(2, 80, 4, 20), false, false);
  EXPECT_FALSE(Bottom()->GetZooming());
  EXPECT_DOUBLE_EQ(Panel->GetTopAxis()->GetZoomMinimum(), 2);
  Panel->GetTopAxis()->SetMaximum(10);
  Panel->Zoom(TRectF(2, 80, 4, 20), true, true);
  // With doubles the distances are in axis units: X moves from 2 to 3 and Y from 20 to 30.
  Panel->Pan(1.0, 10.0);
  EXPECT_DOUBLE_EQ(Bottom()->GetZoomMinimum(), 3);
  EXPECT_DOUBLE_EQ(Left()->GetZoomMinimum(), 30);
  EXPECT_EQ(Pans, 1);
  const double perPixel = Bottom()->UnboundPixelToAxis(1, Plot);
  // The integer overload takes pixels, hence the explicit types. Ten pixels to the negative side
  // lower the minimum by ten times the value of one pixel.
  Panel->Pan(int32_t(-10), int32_t(0));
  EXPECT_NEAR(Bottom()->GetZoomMinimum(), 3 - 10 * perPixel, 1e-4);
  EXPECT_EQ(Pans, 2);
}

TEST_F(InteractionFixture, SelectBracketsTheListenersOnce) {
  TRecordingListener listener;
  Panel->GetListeners()->Add(&listener);
  auto* hidden = new TMarkerChart(&Form);
  // Holds the same points as the visible series, so the band covers four of them as well. They
  // must stay unselected because the series is hidden.
  for (int i = 0; i <= 10; ++i) hidden->AddXY(i, 10 * i);
  hidden->SetPanel(Panel);
  hidden->SetVisible(false);
  Paint();
  // Setting up and painting may also have logged entries, so the log starts empty just before the
  // selection.
  listener.Log.clear();
  const TRectF band(At(.15, 0).X, Plot.Top, At(.55, 0).X, Plot.Bottom);
  Panel->Select(band, csaSelect);
  EXPECT_EQ(SelectedCount(), 4);
  int panelChanges = 0;
  for (const std::string& entry : listener.Log) panelChanges += entry == "PanelChange";
  // Four values change in one call, but the panel reports a single change for all of them.
  EXPECT_EQ(panelChanges, 1);
  for (int32_t i = 0; i < hidden->GetValues()->Count(); ++i)
    EXPECT_FALSE(hidden->GetValues()->GetItem(i)->GetSelected());
  // Toggling over the same band deselects exactly the four values selected before.
  Panel->Select(band, csaToggle);
  EXPECT_EQ(SelectedCount(), 0);
  // The listener is a local object and the panel outlives it, so it has to be taken off the list
  // before the test returns.
  Panel->GetListeners()->Remove(&listener);
}

TEST_F(InteractionFixture, AxisRectanglesAndPixelRectanglesMirrorVertically) {
  const TRectF pixels(At(.2, .3).X, At(.2, .3).Y, At(.7, .8).X, At(.7, .8).Y);
  const TRectD axes = TQVCustomChartPanel::RectToAxesRect(pixels, Bottom(), Left());
  // In axis values Top holds the smaller number, the value at the lower edge of the pixels.
  // Mapping back therefore gives a rectangle whose top and bottom are exchanged against the
  // original.
  EXPECT_LT(axes.Left, axes.Right);
  EXPECT_LT(axes.Top, axes.Bottom);
  const TRectF back = TQVCustomChartPanel::AxesRectToRect(
      TRectF(float(axes.Left), float(axes.Top), float(axes.Right), float(axes.Bottom)), Bottom(), Left());
  // Axis-to-pixel mapping lands on whole pixels.
  EXPECT_TRUE(EqualsRect(back, TRectF(pixels.Left, pixels.Bottom, pixels.Right, pixels.Top), 1));
  const TPointF p = TQVCustomChartPanel::AxesPointToPoint({5, 50}, Bottom(), Left());
  EXPECT_FLOAT_EQ(p.X, Bottom()->AxisToPixel(5));
  EXPECT_FLOAT_EQ(p.Y, Left()->AxisToPixel(50));
  const TPointF q = TQVCustomChartPanel::PointToAxesPoint(p, Bottom(), Left());
  // The pixel was rounded to a whole one on the way there, so the way back may be off by as much
  // as one pixel's worth of the axis.
  EXPECT_NEAR(q.X, 5, Bottom()->UnboundPixelToAxis(1, Plot));
  EXPECT_NEAR(q.Y, 50, Left()->UnboundPixelToAxis(1, Plot));
  // A missing axis leaves its coordinate alone.
  EXPECT_FLOAT_EQ(TQVCustomChartPanel::AxesPointToPoint({5, 50}, nullptr, nullptr).Y, 50);
  EXPECT_EQ(Panel->ScreenToChart({12, 34}).X, 12);
}

TEST(TQVCustomChartPanelInteraction, AtDesignTimeGesturesShowNoOverlays) {
  TComponent designer(nullptr);
  // Set before the panel is created, so that the panel has a designing owner from its construction
  // on.
  designer.SetDesigning(true);
  auto* panel = new TQVCustomChartPanel(&designer);
  TOffscreenHost host(panel);
  host.ProcessFrame();
  // At design time the selection rectangle does not exist. The gesture, the direct tracking call
  // and the leave below must all cope without it.
  EXPECT_EQ(panel->GetSelectionRectangle(), nullptr);
  const TRectF plot = panel->GetChartRect();
  const float x = (plot.Left + plot.Right) / 2, y = (plot.Top + plot.Bottom) / 2;
  host.MouseDown(x, y);
  host.MouseMove(x + 20, y + 20);
  panel->DrawMouseTracking({x, y});
  host.MouseUp(x + 20, y + 20);
  host.MouseLeave();
  EXPECT_EQ(panel->GetUserAction(), uaxNone);
}

TEST_F(InteractionFixture, TheBandTheCrossHairAndTheHintPaintOverTheChart) {
  const TPointF from = At(.2, .25), to = At(.6, .7);
  // The button stays down until the end of the test, because the release would hide the band that
  // the paint has to show.
  Host.MouseDown(from.X, from.Y);
  Host.MouseMove(to.X, to.Y);
  TRecordingCanvas canvas(Panel->GetWidth(), Panel->GetHeight());
  Host.PaintTo(canvas);
  // After the series' markers: the dotted band, the two cross-hair lines through the mouse, then the hint's
  // text with both coordinates.
  int lastMarker = -1, band = -1, hintText = -1, crossLines = 0;
  const std::vector<TRecordedOp>& ops = canvas.Ops();
  for (int i = 0; i < int(ops.size()); ++i) {
    const TRecordedOp& op = ops[size_t(i)];
    // The series' markers are recognised by their width of 4 pixels.
    if (op.Op == "FillRect" && op.Rect.Right - op.Rect.Left == 4) lastMarker = i;
    if (op.Op == "DrawRect" && op.Dash == sdaDot && EqualsRect(op.Rect, TRectF(from.X, from.Y, to.X, to.Y), 1))
      band = i;
    // Only dotted lines painted after the band count, so this checks the order as well as the
    // number.
    if (op.Op == "DrawLine" && op.Dash == sdaDot && i > band && band >= 0) ++crossLines;
    if (op.Op == "FillText" && op.Text == Panel->GetHintWindow()->GetText()) hintText = i;
  }
  EXPECT_GT(band, lastMarker);
  EXPECT_EQ(crossLines, 2);
  EXPECT_GT(hintText, band);
  // The recording went to a separate canvas, so the host paints a frame of its own here to be
  // saved as a picture. Nothing compares that picture.
  Host.Repaint();
  Host.ProcessFrame();
  Host.Frame()->SaveToFile(std::string(QV_TEST_OUTPUT_DIR) + "/interaction_zoom_drag.png");
  Host.MouseUp(to.X, to.Y);
}
