// The panel's two gesture sets through the offscreen host: the modern set (ciModern, switched on by the
// clean look) and the mends both sets share.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ChartsTestSupport.h"
#include "qv/ChartBasics/HintWindow.h"
#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/ui.h"

using namespace qv;
using qvtest::SetAxisRange;

namespace {

// A painted 600 x 400 panel with a sorted line of X 0..100, Y = X, fixed axes 0..100, behind an offscreen
// host, with the panel's events counted.
struct GestureFixture : testing::Test {
  TComponent Form{nullptr};
  TQVChartPanel* Panel = new TQVChartPanel(&Form);
  TQVLineChart* Line = new TQVLineChart(&Form);
  TOffscreenHost Host{Panel};
  int Zooms = 0, Unzooms = 0, Pans = 0;
  TRectF Plot;

  GestureFixture() {
    SetDragThreshold(DefaultDragThreshold);
    Panel->SetBounds(0, 0, 600, 400);
    Line->SetCaption("Walk");
    for (int i = 0; i <= 100; ++i) Line->GetValues()->Add(i, i);
    Line->SetPanel(Panel);
    SetAxisRange(Bottom(), 0, 100);
    SetAxisRange(Left(), 0, 100);
    Panel->SetOnZoom([this](TObject*) { ++Zooms; });
    Panel->SetOnUnzoom([this](TObject*) { ++Unzooms; });
    Panel->SetOnPan([this](TObject*) { ++Pans; });
    Modern();
  }
  ~GestureFixture() override { SetDragThreshold(DefaultDragThreshold); }

  void Modern() {
    Panel->SetInteraction(ciModern);
    Paint();
  }
  void Paint() {
    Host.Repaint();
    Host.ProcessFrame();
    Plot = Panel->GetChartRect();
  }
  TQVChartAxis* Bottom() const { return Panel->GetBottomAxis(); }
  TQVChartAxis* Left() const { return Panel->GetLeftAxis(); }
  TPointF At(double FX, double FY) const {
    return {float(Plot.Left + FX * (Plot.Right - Plot.Left)), float(Plot.Top + FY * (Plot.Bottom - Plot.Top))};
  }
  void Drag(TPointF From, TPointF To, TShiftState Keys = {}, TMouseButton Button = mbLeft, int Steps = 4) {
    Host.MouseMove(From.X, From.Y, Keys);
    Host.MouseDown(From.X, From.Y, Button, Keys);
    for (int i = 1; i <= Steps; ++i)
      Host.MouseMove(From.X + (To.X - From.X) * i / Steps, From.Y + (To.Y - From.Y) * i / Steps, Keys);
    Host.MouseUp(To.X, To.Y, Button, Keys);
    Paint();
  }
  bool Wheel(TPointF P, int32_t DY, int32_t DX = 0, TShiftState Keys = {}, double Pinch = 1) {
    Host.MouseMove(P.X, P.Y, Keys);
    const bool handled = Host.MouseScroll(P.X, P.Y, DX, DY, Keys, Pinch);
    Paint();
    return handled;
  }
  bool Key(TKeyCode Code, char32_t Char = 0, TShiftState Keys = {}) {
    const bool handled = Host.KeyDown(Code, Char, Keys);
    Paint();
    return handled;
  }
  std::string Hint() const {
    const TQVHintWindow* hint = Panel->GetHintWindow();
    return hint != nullptr && hint->GetVisible() ? hint->GetText() : std::string();
  }
};

// ---- the setting

TEST_F(GestureFixture, TheCleanLookSwitchesTheModernSetOnAndFormsKeepIt) {
  TQVChartPanel standard(nullptr);
  EXPECT_EQ(standard.GetInteraction(), ciStandard);
  standard.SetLook(clClean);
  EXPECT_EQ(standard.GetInteraction(), ciModern);
  // Written only when it differs from the standard set, and after Look, so that a form may ask for either.
  const TPropInfo* prop = PublishedProperties(TQVChartPanel::StaticClass()).Find("Interaction");
  ASSERT_NE(prop, nullptr);
  EXPECT_TRUE(prop->IsStored(standard));
  standard.SetInteraction(ciStandard);
  EXPECT_FALSE(prop->IsStored(standard));
}

TEST_F(GestureFixture, TheCleanLookLeavesTheZoomPenOutOfDefaultSeries) {
  TQVChartPanel clean(nullptr);
  clean.SetLook(clClean);
  TQVLineChart line(nullptr);
  EXPECT_TRUE(line.GetOptions().Contains(coZoomPen));
  line.SetPanel(&clean);
  EXPECT_FALSE(line.GetOptions().Contains(coZoomPen));
  line.SetPanel(nullptr);
}

TEST_F(GestureFixture, WithoutTheSettingThePanelKeepsItsOwnGestures) {
  Panel->SetInteraction(ciStandard);
  Paint();
  // No wheel handling, no keys; a one-pixel drag zooms; a double click's press starts a zoom drag as any.
  EXPECT_FALSE(Wheel(At(.5, .5), 120));
  EXPECT_FALSE(Key(vkEscape));
  EXPECT_FALSE(Bottom()->GetZooming());
  Drag(At(.5, .5), TPointF(At(.5, .5).X + 1, At(.5, .5).Y + 1), {}, mbLeft, 1);
  EXPECT_TRUE(Bottom()->GetZooming());
  EXPECT_EQ(Zooms, 1);
  Panel->Unzoom();
  Host.MouseDown(At(.2, .2).X, At(.2, .2).Y, mbLeft, {ssDouble});
  EXPECT_EQ(Panel->GetUserAction(), uaxZoom);
  Host.MouseUp(At(.2, .2).X, At(.2, .2).Y, mbLeft);
  // The middle button does nothing, the hint shows coordinates.
  Drag(At(.5, .5), At(.3, .5), {}, mbMiddle);
  EXPECT_EQ(Pans, 0);
  Host.MouseMove(At(.5, .5).X, At(.5, .5).Y);
  EXPECT_EQ(Hint().find("Walk"), std::string::npos);
  EXPECT_NE(Hint().find(", "), std::string::npos);
}

// ---- drags

TEST_F(GestureFixture, ADragShorterThanTheThresholdIsAClick) {
  struct Case {
    float Threshold, Distance;
    bool Zooms;
  };
  for (const Case c : {Case{4, 3, false}, Case{4, 6, true}, Case{10, 6, false}, Case{10, 12, true}}) {
    SCOPED_TRACE(std::to_string(c.Threshold) + " / " + std::to_string(c.Distance));
    Panel->UnzoomAll();
    Paint();
    SetDragThreshold(c.Threshold);
    const TPointF from = At(.4, .4);
    Drag(from, TPointF(from.X + c.Distance, from.Y + c.Distance));
    EXPECT_EQ(Bottom()->GetZooming(), c.Zooms);
    EXPECT_EQ(Left()->GetZooming(), c.Zooms);
  }
}

TEST_F(GestureFixture, ANarrowDragZoomsOneDirectionAndAnAxisBandItsAxis) {
  // Down the plot with 2 pixels of jitter: Y only, X keeps its range.
  Drag(At(.5, .2), TPointF(At(.5, .2).X + 2, At(.5, .6).Y));
  EXPECT_FALSE(Bottom()->GetZooming());
  EXPECT_TRUE(Left()->GetZooming());
  EXPECT_NEAR(Left()->GetZoomMaximum(), 80, 0.5);
  EXPECT_NEAR(Left()->GetZoomMinimum(), 40, 0.5);
  Panel->UnzoomAll();
  Paint();
  // Along the left axis' labels: the left axis alone.
  const float band = Plot.Left - 10;
  Drag(TPointF(band, At(0, .2).Y), TPointF(band + 30, At(0, .5).Y));
  EXPECT_FALSE(Bottom()->GetZooming());
  EXPECT_NEAR(Left()->GetZoomMaximum(), 80, 0.5);
  EXPECT_NEAR(Left()->GetZoomMinimum(), 50, 0.5);
  // Along the bottom axis: the bottom axis alone.
  const float below = Plot.Bottom + 10;
  Drag(TPointF(At(.1, 0).X, below), TPointF(At(.3, 0).X, below));
  EXPECT_NEAR(Bottom()->GetZoomMinimum(), 10, 0.5);
  EXPECT_NEAR(Bottom()->GetZoomMaximum(), 30, 0.5);
  EXPECT_NEAR(Left()->GetZoomMinimum(), 50, 0.5);
  // Leftwards unzooms.
  Drag(At(.6, .5), At(.2, .6));
  EXPECT_FALSE(Bottom()->GetZooming());
  EXPECT_FALSE(Left()->GetZooming());
}

TEST_F(GestureFixture, TheMiddleButtonAndAltPanSoThatTheValueStaysUnderTheMouse) {
  for (TShiftState keys : {TShiftState{}, TShiftState{ssAlt}}) {
    Panel->UnzoomAll();
    Bottom()->Zoom(TRectF(20, 0, 60, 0));
    Left()->Zoom(TRectF(0, 20, 0, 60));
    Paint();
    const TPointF from = At(.5, .5), to = At(.2, .7);
    const double x = Bottom()->GestureValue(from.X), y = Left()->GestureValue(from.Y);
    Drag(from, to, keys, keys.Empty() ? mbMiddle : mbLeft, 7);
    EXPECT_NEAR(Bottom()->GestureValue(to.X), x, 1e-9);
    EXPECT_NEAR(Left()->GestureValue(to.Y), y, 1e-9);
    EXPECT_NEAR(Bottom()->GetSizeZoomed(), 40, 1e-9);
  }
}

// ---- the wheel, pinches and keys

TEST_F(GestureFixture, TheWheelZoomsExactlyAboutThePointerOnEveryAxisKind) {
  struct Case {
    const char* Name;
    TAxisOptions Extra;
    bool Cycles;
    TQVLogarithmicType Type;
    double Min, Max;
  };
  const Case cases[] = {
      {"linear", {}, false, ltNormal, 0, 100},
      {"inverted", {aoInverted}, false, ltNormal, 0, 100},
      {"logarithmic", {aoLogarithmic}, false, ltNormal, 1, 100000},
      {"decades", {aoLogarithmic}, true, ltNormal, 1, 100000},
      {"reversed", {aoLogarithmic}, false, ltReversed, 1, 1000},
      {"dates", {}, false, ltNormal, 45000, 45002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Panel->UnzoomAll();
    Bottom()->SetOptions(Bottom()->GetOptions() - aoInverted - aoLogarithmic + c.Extra);
    Bottom()->SetLogCycles(c.Cycles);
    Bottom()->SetLogarithmicType(c.Type);
    SetAxisRange(Bottom(), c.Min, c.Max);
    Paint();
    const TPointF p = At(.3, .5);
    // Forty notches in: a window 7,500 times narrower (seconds, on the two days of dates). Each notch keeps
    // the value under the pointer over the plot it was turned on.
    for (int i = 0; i < 40; ++i) {
      const double value = Bottom()->GestureValue(p.X);
      Host.MouseMove(p.X, p.Y);
      ASSERT_TRUE(Host.MouseScroll(p.X, p.Y, 0, 120));
      // The axis lays decades out in whole pixels: there the value stays within a pixel.
      const double tolerance = c.Cycles ? std::fabs(Bottom()->GestureValue(p.X + 1) - Bottom()->GestureValue(p.X))
                                        : std::fabs(value) * 1e-14 + Bottom()->GetSizeZoomed() * 1e-9;
      ASSERT_NEAR(Bottom()->GestureValue(p.X), value, tolerance) << i;
      Paint();
    }
    // By decades on an axis divided into them, else by the window's size.
    const double amount =
        c.Cycles ? std::log(c.Max / c.Min) / std::log(Bottom()->GetZoomMaximum() / Bottom()->GetZoomMinimum())
                 : Bottom()->GetZoomAmount();
    EXPECT_NEAR(amount, std::pow(1.25, 40), std::pow(1.25, 40) * 1e-6);
    if (std::string(c.Name) == "dates") {
      EXPECT_LT(Bottom()->GetSizeZoomed() * 86400, 30);
    }
    // And back out by the same notches: the whole range again.
    for (int i = 0; i < 40; ++i) Wheel(p, -120);
    EXPECT_FALSE(Bottom()->GetZooming());
  }
}

TEST_F(GestureFixture, ShiftWheelSidewaysWheelAndPinch) {
  Bottom()->Zoom(TRectF(40, 0, 60, 0));
  Paint();
  Wheel(At(.5, .5), -120, 0, {ssShift});  // towards the user: the view moves right
  EXPECT_NEAR(Bottom()->GetZoomMinimum(), 42, 1e-9);
  Wheel(At(.5, .5), 0, -240);  // two notches left
  EXPECT_NEAR(Bottom()->GetZoomMinimum(), 38, 1e-9);
  EXPECT_GE(Pans, 2);
  const TPointF p = At(.25, .75);
  const double x = Bottom()->GestureValue(p.X), y = Left()->GestureValue(p.Y);
  Host.MouseScroll(p.X, p.Y, 0, 0, {}, 2);  // the fingers spread twice as far
  EXPECT_NEAR(Bottom()->GetSizeZoomed(), 10, 1e-9);
  EXPECT_NEAR(Left()->GetSizeZoomed(), 50, 1e-9);
  EXPECT_NEAR(Bottom()->GestureValue(p.X), x, 1e-9);
  EXPECT_NEAR(Left()->GestureValue(p.Y), y, 1e-9);
  Paint();
  // Over the left axis' band the wheel zooms that axis alone.
  const double bottomSize = Bottom()->GetSizeZoomed();
  Wheel(TPointF(Plot.Left - 10, At(0, .5).Y), 120);
  EXPECT_DOUBLE_EQ(Bottom()->GetSizeZoomed(), bottomSize);
  EXPECT_NEAR(Left()->GetSizeZoomed(), 40, 1e-9);
}

TEST_F(GestureFixture, DoubleClickEscapeBackspaceArrowsAndPlusMinus) {
  Drag(At(.2, .2), At(.6, .6));
  Drag(At(.2, .2), At(.6, .6));
  const double w1 = Bottom()->GetSizeZoomed();
  ASSERT_NEAR(w1, 16, 0.2);
  EXPECT_TRUE(Key(vkBack));  // one step back: the first zoom
  EXPECT_NEAR(Bottom()->GetSizeZoomed(), 40, 0.2);
  EXPECT_TRUE(Key(vkBack));
  EXPECT_FALSE(Bottom()->GetZooming());
  Key(0, U'+');
  EXPECT_NEAR(Bottom()->GetSizeZoomed(), 80, 1e-9);
  EXPECT_NEAR(Bottom()->GetZoomMinimum(), 10, 1e-6);  // about the middle
  Key(vkRight);
  EXPECT_NEAR(Bottom()->GetZoomMinimum(), 18, 0.02);  // a tenth of the plot
  Key(vkUp);
  EXPECT_NEAR(Left()->GetZoomMinimum(), 18, 0.02);
  Key(0, U'-');
  EXPECT_FALSE(Bottom()->GetZooming());
  Key(0, U'+');
  EXPECT_TRUE(Key(vkEscape));
  EXPECT_FALSE(Bottom()->GetZooming());
  EXPECT_FALSE(Left()->GetZooming());
  Key(0, U'+');
  Host.Click(At(.5, .5).X, At(.5, .5).Y);
  Host.MouseDown(At(.5, .5).X, At(.5, .5).Y, mbLeft, {ssDouble});
  Host.MouseUp(At(.5, .5).X, At(.5, .5).Y, mbLeft);
  EXPECT_FALSE(Bottom()->GetZooming());
  EXPECT_GE(Unzooms, 2);
}

TEST_F(GestureFixture, EveryAxisOfTheZoomedDirectionFollows) {
  TQVLineChart volume(nullptr);
  for (int i = 0; i <= 100; ++i) volume.GetValues()->Add(i, 1000 * i);
  volume.SetVertAxis(vaRight);
  volume.SetPanel(Panel);
  SetAxisRange(Panel->GetRightAxis(), 0, 100000);
  Paint();
  Wheel(At(.5, .5), 240);
  EXPECT_NEAR(Panel->GetRightAxis()->GetZoomAmount(), 1.5625, 1e-9);
  EXPECT_NEAR(Left()->GetZoomAmount(), 1.5625, 1e-9);
  volume.SetPanel(nullptr);
}

// ---- the data hint

TEST_F(GestureFixture, TheHintNamesTheNearestValueAndFollowsEveryZoom) {
  Line->GetValues()->SetDateTimeAxes({xyX});
  Line->GetValues()->Clear();
  for (int i = 0; i <= 100; ++i) Line->GetValues()->Add(EncodeDate(2004, 1, 1) + i, i);
  SetAxisRange(Bottom(), EncodeDate(2004, 1, 1), EncodeDate(2004, 1, 1) + 100);
  Paint();
  const TPointF onValue(Bottom()->AxisToPixel(EncodeDate(2004, 1, 1) + 50), Left()->AxisToPixel(50));
  Host.MouseMove(onValue.X + 1, onValue.Y + 2);
  EXPECT_EQ(Hint(), "Walk\n2004-02-20: 50");
  // Off every value: the coordinates as the axes write them.
  Host.MouseMove(At(.5, .1).X, At(.5, .1).Y);
  EXPECT_EQ(Hint().find("Walk"), std::string::npos);
  EXPECT_EQ(Hint().substr(0, 10), "2004-02-20");
  // A pixel spans hours here: the pointer's date shows no time of day it cannot point at.
  Host.MouseMove(At(.5, .1).X + 2, At(.5, .1).Y);
  EXPECT_EQ(Hint().find(':'), std::string::npos) << Hint();
  // The wheel zooms about the pointer and the next paint writes the new value under it.
  Host.MouseMove(onValue.X + 1, onValue.Y + 2);
  Host.MouseScroll(At(.9, .9).X, At(.9, .9).Y, 0, 600);
  Paint();
  EXPECT_NE(Hint(), "Walk\n2004-02-20: 50");
}

TEST_F(GestureFixture, TheHintFollowsAResizeWithoutAMouseMove) {
  const TPointF onValue(Bottom()->AxisToPixel(50), Left()->AxisToPixel(50));
  Host.MouseMove(onValue.X, onValue.Y);
  EXPECT_EQ(Hint(), "Walk\n50: 50");
  // Narrower: another value lies under the unmoved mouse, and the hint names it (or the coordinates).
  Panel->SetBounds(0, 0, 450, 400);
  Paint();
  ASSERT_FALSE(Hint().empty());
  EXPECT_NE(Hint(), "Walk\n50: 50");
  EXPECT_EQ(Hint(), Panel->DataHintText(onValue));
}

TEST_F(GestureFixture, TheHintNamesACategoryAndASlice) {
  TQVPieChart pie(nullptr);
  pie.GetValues()->Add(30)->SetCaption("Rent");
  pie.GetValues()->Add(10)->SetCaption("Food");
  Line->SetPanel(nullptr);
  pie.SetPanel(Panel);
  Paint();
  // The right half of the pie (angle 0 from 3 o'clock) is the first slice.
  const TPointF centre(Plot.Left + QVRectWidth(Plot) / 2, Plot.Top + QVRectHeight(Plot) / 2);
  Host.MouseMove(centre.X + 20, centre.Y - 10);
  EXPECT_NE(Hint().find("Rent: 30 (75 %)"), std::string::npos) << Hint();
  pie.SetPanel(nullptr);
}

// ---- the mends of both sets

TEST_F(GestureFixture, APanFollowsTheMouseWhateverTheAxisAndTheMoves) {
  struct Case {
    const char* Name;
    TAxisOptions Extra;
    bool Cycles;
  };
  for (TQVChartInteraction set : {ciStandard, ciModern}) {
    for (const Case& c : {Case{"linear", {}, false}, Case{"inverted", {aoInverted}, false},
                          Case{"logarithmic", {aoLogarithmic}, false}, Case{"decades", {aoLogarithmic}, true}}) {
      SCOPED_TRACE(std::string(c.Name) + (set == ciModern ? " modern" : " standard"));
      double after[2] = {0, 0};
      for (int moves : {1, 40}) {
        Panel->SetInteraction(set);
        Panel->UnzoomAll();
        Bottom()->SetOptions(Bottom()->GetOptions() - aoInverted - aoLogarithmic + c.Extra);
        Bottom()->SetLogCycles(c.Cycles);
        SetAxisRange(Bottom(), 1, 100000);
        Bottom()->Zoom(TRectF(1000, 0, 50000, 0));
        Paint();
        // Towards the larger values, which the window has room for.
        const TPointF from = At(.5, .5), to = At(c.Extra.Contains(aoInverted) ? .9 : .1, .5);
        const double grabbed = Bottom()->GestureValue(from.X);
        Drag(from, to, {ssAlt}, mbLeft, moves);
        EXPECT_NEAR(Bottom()->GestureValue(to.X), grabbed, grabbed * 1e-9) << moves;
        after[moves == 1 ? 0 : 1] = Bottom()->GetZoomMinimum();
      }
      EXPECT_NEAR(after[0], after[1], after[0] * 1e-9);
    }
  }
}

TEST_F(GestureFixture, AProportionalSelectionSelects) {
  for (TQVChartInteraction set : {ciStandard, ciModern}) {
    SCOPED_TRACE(set == ciModern ? "modern" : "standard");
    Panel->SetInteraction(set);
    Panel->SetUserActions(Panel->GetUserActions() + uaSelect);
    Line->GetValues()->SelectNone();
    Paint();
    Drag(At(.05, .05), At(.95, .95), {ssCtrl, ssShift});
    EXPECT_GT(Line->GetValues()->GetSelCount(), 0);
  }
}

TEST_F(GestureFixture, AZoomDragBeforeTheFirstPaintKeepsTheWindows) {
  for (TQVChartInteraction set : {ciStandard, ciModern}) {
    SCOPED_TRACE(set == ciModern ? "modern" : "standard");
    TQVChartPanel fresh(nullptr);
    fresh.SetBounds(0, 0, 600, 400);
    fresh.SetInteraction(set);
    SetAxisRange(fresh.GetBottomAxis(), 0, 100);
    SetAxisRange(fresh.GetLeftAxis(), 0, 100);
    TOffscreenHost host(&fresh);
    host.MouseDown(100, 100);
    host.MouseMove(200, 200);
    host.MouseUp(300, 300);
    EXPECT_EQ(fresh.GetBottomAxis()->GetZoomMinimum(), 0);
    EXPECT_EQ(fresh.GetBottomAxis()->GetZoomMaximum(), 100);
    EXPECT_EQ(fresh.GetLeftAxis()->GetZoomMaximum(), 100);
  }
}

}  // namespace
