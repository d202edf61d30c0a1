/*
 * Checks the pie series from its bare angle and slice arithmetic up to painting, hit tests, a
 * panel's shadow and legend, form files and clones. PieShareAngles and PieSliceGeometry are tested
 * alone first, so a failure there helps to explain failures in the drawing tests. Fixture tests
 * build a pie with Make, adjust it and then call Slices or Selected; Slices paints into the shared
 * Canvas, so the Canvas is read only after that call. Angles are degrees that start at the right
 * and run counterclockwise while y grows downward, so 0..90 is the upper right quarter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "SliceTestSupport.h"
#include "qv/ChartBasics.h"
#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/ui.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;

namespace {

constexpr double QNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// A pie in the 200 x 200 box, its values captioned v0, v1, ...
struct PieFixture : qvtest::SliceFixture {
  // The caption takes its number from the count before the value goes in, so the first value is v0
  // and captions match indexes. An empty list gives a pie without values.
  TQVPieChart* Make(std::initializer_list<double> Values) {
    auto* pie = MakeSeries<TQVPieChart>();
    for (double v : Values) pie->GetValues()->Add(v, "v" + std::to_string(pie->GetValues()->Count()));
    return pie;
  }
};

using qvtest::ExpectRectNear;

}  // namespace

// ---- pure geometry

TEST(PieShareAngles, RunningSharesOfTheAbsoluteSum) {
  // Ends holds the running end angle after each number and has one entry per number even when
  // nothing is drawn. A unit is worth 360 divided by the sum of the finite absolute values: {1, 1,
  // 2} gives 90 per unit, so 90, 180, 360; {1, -1} gives 180 per unit, so 180 and back to 0.
  struct Case {
    const char* Name;
    std::vector<double> Numbers;
    bool Drawn;
    std::vector<double> Ends;
  } cases[] = {
      {"shares", {1, 1, 2}, true, {90, 180, 360}},
      {"a negative value turns back", {1, -1}, true, {180, 0}},
      {"NaN takes no angle", {1, QNaN, 1}, true, {180, 180, 360}},
      {"infinities take no angle", {Inf, 1, -Inf, 3}, true, {0, 90, 90, 360}},
      {"all zero", {0, 0}, false, {0, 0}},
      {"nothing but NaN", {QNaN}, false, {0}},
      {"empty", {}, false, {}},
  };
  for (const Case& c : cases) {
    std::vector<double> ends;
    EXPECT_EQ(PieShareAngles(c.Numbers, ends), c.Drawn) << c.Name;
    // Stops the test on a size mismatch, because the loop below indexes both vectors with the same
    // i.
    ASSERT_EQ(ends.size(), c.Ends.size()) << c.Name;
    for (size_t i = 0; i < ends.size(); ++i) EXPECT_NEAR(ends[i], c.Ends[i], 1e-9) << c.Name << " " << i;
  }
}

// The slice's middle angle is (Start + End) / 2 + Offset, and it sets both the direction of the
// explode and the place of the label. Explode and scale change only the rectangle; the origin, a
// fraction of the box's width and height, moves rectangle and label together.
TEST(PieSliceGeometry, OriginLabelExplodeAndScale) {
  const TRectF r(0, 0, 200, 100);
  // Start 0, End 60 and Offset 240 give the middle 270, straight down: the box drops by 10 and the
  // label sits at 50 + 25 = 75. Radii 0.6 and 1 put the label at 0.8 of the half width, 100 + 80 =
  // 180. At 45 degrees an explode of 10 is 7.07 each way and moves the box by 7, and the label
  // point (135.36, 32.32) lands on (135, 32).
  struct Case {
    const char* Name;
    double Start, End, Offset, Inner, Outer;
    TPointF Origin;
    double Explode, Scale;
    TRectF Rect;
    TPointF Label;
  } cases[] = {
      // Middle radius 0.5: half of the half width (50) and of the half height (25).
      {"plain, middle 0", -30, 30, 0, 0, 1, {0, 0}, 0, 1, {0, 0, 200, 100}, {150, 50}},
      {"middle 90 goes up", 60, 120, 0, 0, 1, {0, 0}, 0, 1, {0, 0, 200, 100}, {100, 25}},
      {"offset turns the middle", 0, 60, 60, 0, 1, {0, 0}, 0, 1, {0, 0, 200, 100}, {100, 25}},
      {"ring label between the radii", 0, 0, 0, 0.6, 1, {0, 0}, 0, 1, {0, 0, 200, 100}, {180, 50}},
      {"origin shifts box and label", -30, 30, 0, 0, 1, {0.1f, -0.2f}, 0, 1, {20, -20, 220, 80}, {170, 30}},
      {"explode 10 at 0 moves right", -30, 30, 0, 0, 1, {0, 0}, 10, 1, {10, 0, 210, 100}, {150, 50}},
      {"explode 10 at 90 moves up", 60, 120, 0, 0, 1, {0, 0}, 10, 1, {0, -10, 200, 90}, {100, 25}},
      {"explode follows the offset", 0, 60, 240, 0, 1, {0, 0}, 10, 1, {0, 10, 200, 110}, {100, 75}},
      {"explode at 45 truncates", 0, 90, 0, 0, 1, {0, 0}, 10, 1, {7, -7, 207, 93}, {135, 32}},
      {"scale 0.5 shrinks about the centre", -30, 30, 0, 0, 1, {0, 0}, 0, 0.5, {50, 25, 150, 75}, {150, 50}},
  };
  for (const Case& c : cases) {
    const TPieSliceGeometry g =
        PieSliceGeometry(r, c.Start, c.End, c.Offset, c.Inner, c.Outer, c.Origin, c.Explode, c.Scale);
    ExpectRectNear(g.Rect, c.Rect, 1e-4f, c.Name);
    EXPECT_NEAR(g.Label.X, c.Label.X, 1e-4) << c.Name;
    EXPECT_NEAR(g.Label.Y, c.Label.Y, 1e-4) << c.Name;
  }
}

// ---- properties

TEST_F(PieFixture, SettersClampAsTheSeriesDefinesThem) {
  TQVPieChart* pie = Make({});
  EXPECT_TRUE(pie->GetOptions().Contains(coValueLabels));
  EXPECT_FALSE(pie->GetOptions().Contains(coZoomFont));
  EXPECT_TRUE(pie->GetAxesHints().Contains(ahIgnoreAxes));
  EXPECT_EQ(pie->GetOuterRadius(), 1.0f);
  EXPECT_EQ(pie->GetInnerRadius(), 0.0f);
  // The set passed in lacks coValueColors, yet the pie still has it afterwards: slices stay
  // coloured by value.
  pie->SetOptions({coLegend});
  EXPECT_TRUE(pie->GetOptions().Contains(coValueColors));

  // The offset is reduced by whole turns and keeps its sign: 370 becomes 10, and -370 becomes -10
  // rather than 350.
  pie->SetOffset(370);
  EXPECT_EQ(pie->GetOffset(), 10);
  pie->SetOffset(-370);
  EXPECT_EQ(pie->GetOffset(), -10);
  pie->SetOuterRadius(1.5f);
  EXPECT_EQ(pie->GetOuterRadius(), 1.0f);
  // The order of these calls matters, since each radius is limited by the other's current value.
  // Outer 0.3 is raised to the inner 0.6, then inner 0.9 is lowered to the outer 0.6, and a
  // negative inner radius becomes 0.
  pie->SetInnerRadius(0.6f);
  pie->SetOuterRadius(0.3f);
  EXPECT_EQ(pie->GetOuterRadius(), 0.6f);
  pie->SetInnerRadius(0.9f);
  EXPECT_EQ(pie->GetInnerRadius(), 0.6f);
  pie->SetInnerRadius(-1);
  EXPECT_EQ(pie->GetInnerRadius(), 0.0f);

  // The handler is attached after the setup, so the count starts at zero with offset -10 and outer
  // radius 0.6 in place; the next two calls set exactly those values again.
  int changes = 0;
  pie->SetOnChange([&](TObject*) { ++changes; });
  pie->SetOffset(-10);
  pie->SetOuterRadius(0.6f);
  EXPECT_EQ(changes, 0) << "unchanged settings report nothing";
  pie->GetOrigin()->SetX(0.25f);
  EXPECT_EQ(changes, 1) << "the origin reports through the series";

  TQVPieChartValue* v = pie->GetValues()->Add(5);
  // A negative explode is held at 0, so a slice can't be pushed in past the centre; 12 is kept as
  // given.
  v->SetExplode(-3);
  EXPECT_EQ(v->GetExplode(), 0.0f);
  v->SetExplode(12);
  EXPECT_EQ(v->GetExplode(), 12.0f);
}

// The angles must follow each edit, move and removal without a paint in between. With 2, 1, 2 a
// unit is 360 / 5 = 72 degrees, so the second value starts at 144; after the move the third starts
// at 4 * 72 = 288.
TEST_F(PieFixture, DegreesAreRunningSharesAndFollowChanges) {
  TQVPieChart* pie = Make({1, 1, 2});
  TQVPieChartValues* values = pie->GetValues();
  EXPECT_DOUBLE_EQ(values->GetItem(1)->GetStartDegrees(), 90);
  EXPECT_DOUBLE_EQ(values->GetItem(1)->GetEndDegrees(), 180);
  values->GetItem(0)->SetValue(0, 2);  // 2, 1, 2
  EXPECT_DOUBLE_EQ(values->GetItem(1)->GetStartDegrees(), 144);
  values->GetItem(2)->SetIndex(0);  // 2, 2, 1
  EXPECT_DOUBLE_EQ(values->GetItem(2)->GetStartDegrees(), 288);
  values->Delete(0);  // 2, 1
  EXPECT_DOUBLE_EQ(values->GetItem(1)->GetEndDegrees(), 360);
  // The infinity stays out of the absolute sum, which remains 2 + 1 = 3; otherwise the finite
  // values would lose their shares.
  values->Add(Inf);
  EXPECT_DOUBLE_EQ(values->GetItem(1)->GetEndDegrees(), 360) << "an infinity leaves the others alone";
  EXPECT_DOUBLE_EQ(values->GetAbsSum(0), 3);
  // A value that belongs to no collection has no sum to take a share of, and reports 0 instead of
  // failing.
  TQVPieChartValue outside(nullptr);
  EXPECT_DOUBLE_EQ(outside.GetEndDegrees(), 0);
}

// ---- drawing

TEST_F(PieFixture, SlicesFollowTheSharesInValueColours) {
  TQVPieChart* pie = Make({1, 1, 2});
  pie->GetValues()->GetItem(1)->SetColor(0xFF112233);
  const auto slices = Slices(pie);
  ASSERT_EQ(slices.size(), 3u);
  ExpectRectNear(slices[0]->Rect, {100, 0, 200, 100}, 0.3f, "0..90");
  ExpectRectNear(slices[1]->Rect, {0, 0, 100, 100}, 0.3f, "90..180");
  ExpectRectNear(slices[2]->Rect, {0, 100, 200, 200}, 0.3f, "180..360");
  EXPECT_EQ(slices[1]->Color, 0xFF112233u);
  // Canvas still holds the paint that Slices made above, so the outlines can be counted without
  // drawing again.
  EXPECT_EQ(Canvas.CountOf("DrawPath"), 3) << "each slice is outlined";
}

TEST_F(PieFixture, OffsetRadiiExplodeScaleAndOpacityAsDrawn) {
  // The expected bounds come from the quarter's corner at the centre (100, 100). Explode 20 along
  // 45 degrees is 14.14 each way, drawn as 14 right and 14 up. The origin (0.1, 0.05) of a 200 box
  // moves it 20 right and 10 down. The ring keeps the plain bounds because its outer arc still
  // reaches both axes.
  struct Case {
    const char* Name;
    std::function<void(TQVPieChart*)> Setup;
    TRectF First;  // the bounds of the first slice (0..90 unless turned)
  } cases[] = {
      {"plain", [](TQVPieChart*) {}, {100, 0, 200, 100}},
      {"offset 90", [](TQVPieChart* P) { P->SetOffset(90); }, {0, 0, 100, 100}},
      {"outer radius 0.5", [](TQVPieChart* P) { P->SetOuterRadius(0.5f); }, {100, 50, 150, 100}},
      {"ring 0.5..1", [](TQVPieChart* P) { P->SetInnerRadius(0.5f); }, {100, 0, 200, 100}},
      {"explode 20", [](TQVPieChart* P) { P->GetValues()->GetItem(0)->SetExplode(20); }, {114, -14, 214, 86}},
      {"scale 0.5", [](TQVPieChart* P) { P->GetValues()->GetItem(0)->SetScale(0.5f); }, {100, 50, 150, 100}},
      {"origin",
       [](TQVPieChart* P) {
         P->GetOrigin()->SetPoint({0.1f, 0.05f});
       },
       {120, 10, 220, 110}},
  };
  for (const Case& c : cases) {
    // A new pie for each case keeps one case's settings out of the next.
    TQVPieChart* pie = Make({1, 1, 2});
    c.Setup(pie);
    const auto slices = Slices(pie);
    ASSERT_EQ(slices.size(), 3u) << c.Name;
    ExpectRectNear(slices[0]->Rect, c.First, 0.3f, c.Name);
  }
  TQVPieChart* pie = Make({1, 1, 2});
  // Series and value opacity multiply: 0.5 * 0.5 = 0.25 for the third slice, while the first has
  // only the series' 0.5.
  pie->SetOpacity(0.5f);
  pie->GetValues()->GetItem(2)->SetOpacity(0.5f);
  const auto slices = Slices(pie);
  EXPECT_FLOAT_EQ(slices[0]->Opacity, 0.5f);
  EXPECT_FLOAT_EQ(slices[2]->Opacity, 0.25f);
}

TEST_F(PieFixture, WhatIsNotDrawn) {
  struct Case {
    const char* Name;
    std::vector<double> Numbers;
    size_t Slices;
  } cases[] = {
      {"all zero: nothing, no label", {0, 0, 0}, 0},
      {"NaN and infinities take no angle", {1, QNaN, Inf, 1}, 2},
      {"a slice under a degree vanishes", {1000, 1}, 1},
      {"no values", {}, 0},
  };
  for (const Case& c : cases) {
    TQVPieChart* pie = Make({});
    for (double v : c.Numbers) pie->GetValues()->Add(v, "label");
    EXPECT_EQ(Slices(pie).size(), c.Slices) << c.Name;
    // A slice that isn't drawn gets no label either. The counts differ from case to case, so each
    // Slices call has to start from an empty recording.
    EXPECT_EQ(Canvas.CountOf("FillText"), int(c.Slices)) << c.Name;
  }
  TQVPieChart* pie = Make({1, 1, 2});
  pie->GetValues()->GetItem(0)->SetVisible(false);
  pie->GetValues()->GetItem(1)->SetOpacity(0);
  const auto slices = Slices(pie);
  ASSERT_EQ(slices.size(), 1u) << "hidden and transparent values still take their angle";
  ExpectRectNear(slices[0]->Rect, {0, 100, 200, 200}, 0.3f, "the third slice stays put");
}

// The absolute sum is 2, so the first slice runs 0..180 and the second from 180 back to 0. Both
// cover the upper half, which is why their bounds are equal.
TEST_F(PieFixture, NegativeValuesTurnBackwards) {
  TQVPieChart* pie = Make({1, -1});
  const auto slices = Slices(pie);
  ASSERT_EQ(slices.size(), 2u);
  ExpectRectNear(slices[0]->Rect, {0, 0, 200, 100}, 0.3f, "0..180");
  ExpectRectNear(slices[1]->Rect, {0, 0, 200, 100}, 0.3f, "180 back to 0");
}

TEST_F(PieFixture, LabelsSitOnTheMiddleAngleAfterEverySlice) {
  TQVPieChart* pie = Make({1, 1, 2});
  pie->GetValues()->GetItem(0)->SetExplode(20);
  // Called for its painting alone; the recorded operations are what this test reads.
  Slices(pie);
  const auto& ops = Canvas.Ops();
  // firstText starts past the last operation so that any text found lowers it; the check for three
  // texts further down makes sure that labels were there to compare.
  size_t lastSlice = 0, firstText = ops.size();
  for (size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].Op == "FillPath" || ops[i].Op == "DrawPath") lastSlice = i;
    if (ops[i].Op == "FillText" && i < firstText) firstText = i;
  }
  EXPECT_LT(lastSlice, firstText) << "no slice covers a label";
  const auto texts = Canvas.OpsNamed("FillText");
  ASSERT_EQ(texts.size(), 3u);
  // The middle of the radius on the middle angle; the explode does not move the label.
  const TPointF expected[] = {{135, 65}, {65, 65}, {100, 150}};
  // Half the radius is 50, and at 45 degrees that is 35.36 each way: (135.36, 64.64) becomes (135,
  // 65), and 135 degrees mirrors it to (65, 65). The third label, at 270, is straight below the
  // centre at (100, 150). The text rectangle is centred on this point.
  for (size_t i = 0; i < 3; ++i) {
    const TRectF& r = texts[i]->Rect;
    EXPECT_NEAR((r.Left + r.Right) / 2, expected[i].X, 1e-3) << i;
    EXPECT_NEAR((r.Top + r.Bottom) / 2, expected[i].Y, 1e-3) << i;
    EXPECT_EQ(texts[i]->Text, "v" + std::to_string(i));
  }
}

// All three slices are drawn, so slice and value indexes agree here.
TEST_F(PieFixture, SelectedSlicesTakeTheSelectionColour) {
  TQVPieChart* pie = Make({1, 1, 2});
  pie->SetSelectionColor(0xFF00FF00);
  pie->GetValues()->GetItem(2)->SetSelected(true);
  const auto slices = Slices(pie);
  EXPECT_EQ(slices[2]->Color, 0xFF00FF00u);
  EXPECT_NE(slices[1]->Color, 0xFF00FF00u);
}

// ---- hit tests

TEST_F(PieFixture, ClicksHitTheSliceAsDrawn) {
  // Hit lists the indexes of the values expected under the point. The ring point (156, 44) is 79
  // from the centre, between the radii 60 and 100. With explode 20 the first slice's tip moves to
  // (114, 86), so (181, 19), 115 from the pie's centre, is only 95 from the tip and hits, while
  // (102, 98) now lies behind the tip and misses.
  struct Case {
    const char* Name;
    float Inner, Explode;
    double X, Y;
    std::vector<int> Hit;
  } cases[] = {
      {"inside the first slice", 0, 0, 150, 50, {0}},
      {"the third slice below", 0, 0, 100, 180, {2}},
      {"just inside the edge", 0, 0, 199, 99.5, {0}},
      {"just outside the edge", 0, 0, 201, 100, {}},
      {"outside the circle in the corner", 0, 0, 190, 10, {}},
      {"in a donut's hole", 0.6f, 0, 110, 90, {}},
      {"on a donut's ring", 0.6f, 0, 156, 44, {0}},
      {"on the exploded slice beyond the old edge", 0, 20, 181, 19, {0}},
      {"where the exploded slice was", 0, 20, 102, 98, {}},
  };
  for (const Case& c : cases) {
    TQVPieChart* pie = Make({1, 1, 2});
    pie->SetInnerRadius(c.Inner);
    pie->GetValues()->GetItem(0)->SetExplode(c.Explode);
    // The same point goes through selection, hover and the value's own test, which must agree. The
    // last one asks value 0 only, so it expects true just when the hit is index 0; the empty check
    // comes first because Hit[0] needs an element.
    EXPECT_EQ(Selected(pie, At(c.X, c.Y)), c.Hit) << c.Name;
    EXPECT_EQ(pie->IsSelectable(At(c.X, c.Y)), !c.Hit.empty()) << c.Name << " (hover)";
    EXPECT_EQ(pie->GetValues()->GetItem(0)->Selectable(At(c.X, c.Y), csaSelect), !c.Hit.empty() && c.Hit[0] == 0)
        << c.Name << " (the value's own test)";
  }
}

// A rectangle hits when it meets the ring itself, not the slice's bounding box. The farthest
// corner of the first one is about 7 from the centre, well inside the hole's radius of 60, so
// nothing is hit.
TEST_F(PieFixture, DragRectanglesMeetTheSliceItself) {
  TQVPieChart* pie = Make({1, 1, 2});
  pie->SetInnerRadius(0.6f);
  EXPECT_EQ(Selected(pie, TRectF(95, 95, 105, 105)), std::vector<int>{}) << "inside the hole";
  EXPECT_EQ(Selected(pie, TRectF(150, 30, 170, 50)), std::vector<int>{0});
  EXPECT_EQ(Selected(pie, TRectF(90, 0, 110, 30)), (std::vector<int>{0, 1})) << "across a border";
  // The corner (30, 30) of the next rectangle is 99 from the centre, just inside the outer radius,
  // so it is the hidden state that keeps this value out.
  pie->GetValues()->GetItem(1)->SetVisible(false);
  EXPECT_EQ(Selected(pie, TRectF(20, 20, 30, 30)), std::vector<int>{}) << "a hidden value is not hit";
}

// ---- in a panel: shadow, legend, forms

TEST(PieInPanel, TheShadowSharesThePlotRectangle) {
  // Two equal values make an upper and a lower half. Pie and shadow have the same size, each
  // smaller than the plot by the shadow's size s, with the pie at the upper left and the shadow at
  // the lower right.
  TForm form;
  auto* panel = new TQVChartPanel(&form);
  panel->SetBounds(0, 0, 300, 300);
  panel->GetLegend()->SetVisible(false);
  panel->GetChartShadow()->SetVisible(true);
  panel->GetChartShadow()->GetBrush()->SetColor(0xFF404040);
  auto* pie = new TQVPieChart(&form);
  pie->SetPanel(panel);
  pie->GetValues()->Add(1);
  pie->GetValues()->Add(1);
  TRecordingCanvas canvas(300, 300);
  panel->Draw(canvas, panel->LocalRect());
  const TRectF plot = panel->GetChartRect();
  const int s = panel->GetChartShadow()->GetSize();
  const auto fills = canvas.OpsNamed("FillPath");
  // Two slices for the shadow and two for the pie; the indexes below rely on that count.
  ASSERT_EQ(fills.size(), 4u);
  // The shadow slices first, in the shadow's colour, in the lower right; the pie in the upper left.
  EXPECT_EQ(fills[0]->Color, 0xFF404040u);
  EXPECT_EQ(fills[1]->Color, 0xFF404040u);
  EXPECT_NE(fills[2]->Color, 0xFF404040u);
  EXPECT_NEAR(fills[0]->Rect.Right, plot.Right, 0.3f);
  EXPECT_NEAR(fills[1]->Rect.Bottom, plot.Bottom, 0.3f);
  EXPECT_NEAR(fills[2]->Rect.Right, plot.Right - s, 0.3f);
  EXPECT_NEAR(fills[3]->Rect.Left, plot.Left, 0.3f);
  // A click in the pie's own rectangle, at the shadow's size from the plot's lower right, misses.
  pie->SetOptions(pie->GetOptions() + coSelectable);
  // The middle of the pie's own rectangle, whose right edge is s short of the plot's. Both test
  // rectangles have no extent and act as points: one 2 above the pie's lowest edge, one in the
  // strip that only the shadow reaches.
  const float cx = (plot.Left + plot.Right - s) / 2;
  EXPECT_TRUE(pie->IsSelectable(TRectF(cx, plot.Bottom - s - 2, cx, plot.Bottom - s - 2)));
  EXPECT_FALSE(pie->IsSelectable(TRectF(cx, plot.Bottom - 1, cx, plot.Bottom - 1)));
}

TEST(PieInPanel, TheLegendListsTheValuesInTheirColours) {
  TForm form;
  auto* panel = new TQVChartPanel(&form);
  panel->SetBounds(0, 0, 400, 300);
  auto* pie = new TQVPieChart(&form);
  pie->SetPanel(panel);
  pie->SetPreview(true);
  TStrings* lines = panel->GetLegend()->GetLines();
  ASSERT_EQ(lines->Count(), 5);
  // Each legend line carries its value as the attached object, so a line can be traced back to its
  // slice.
  EXPECT_EQ(lines->GetObject(3), pie->GetValues()->GetItem(3));
  // The lines are fetched again after the style change. Development is 4000, so 40.00 % means that
  // the preview values add up to 10000.
  panel->GetLegend()->SetTextStyle(ltsCaptionPercent);
  EXPECT_EQ(panel->GetLegend()->GetLines()->GetString(3), "Development 40.00 %");
}

TEST(PieForms, PreviewValuesAndRoundTrip) {
  TForm form;
  auto* pie = new TQVPieChart(&form);
  // The name is what FindComponent looks for after the form is read back.
  pie->SetName("Pie1");
  pie->SetPreview(true);
  ASSERT_EQ(pie->GetValues()->Count(), 5);
  EXPECT_EQ(pie->GetValues()->GetItem(3)->GetCaption(), "Development");
  EXPECT_DOUBLE_EQ(pie->GetValues()->GetItem(3)->GetValue(0), 4000);
  EXPECT_TRUE(pie->GetPreview());

  // The preview values make way for a small set with settings that differ from the defaults, so a
  // property that isn't stored shows up as a difference.
  pie->GetValues()->Clear();
  pie->GetValues()->Add(3, "A")->SetExplode(8);
  pie->GetValues()->Add(1, "B");
  pie->SetOffset(45);
  pie->SetOuterRadius(0.8f);
  pie->GetOrigin()->SetPoint({0.1f, -0.05f});
  const std::string json = WriteForm(form);
  auto read = ReadForm(json);
  auto* back = dynamic_cast<TQVPieChart*>(read->FindComponent("Pie1"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetOffset(), 45);
  EXPECT_FLOAT_EQ(back->GetOuterRadius(), 0.8f);
  EXPECT_FLOAT_EQ(back->GetOrigin()->GetX(), 0.1f);
  EXPECT_FLOAT_EQ(back->GetOrigin()->GetY(), -0.05f);
  ASSERT_EQ(back->GetValues()->Count(), 2);
  EXPECT_FLOAT_EQ(back->GetValues()->GetItem(0)->GetExplode(), 8);
  // Writing the form that was read must give the same text, which also covers properties not
  // compared one by one above.
  EXPECT_EQ(WriteForm(*read), json);

  // Clone has to carry over the nested origin and the values with their explode as well as the
  // plain settings.
  auto* copy = dynamic_cast<TQVPieChart*>(pie->Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetOffset(), 45);
  EXPECT_FLOAT_EQ(copy->GetOuterRadius(), 0.8f);
  EXPECT_FLOAT_EQ(copy->GetOrigin()->GetY(), -0.05f);
  EXPECT_FLOAT_EQ(copy->GetValues()->GetItem(0)->GetExplode(), 8);
}

// The registration is checked in both directions: from the chart type to the class, and from an
// instance back to its type.
TEST(PieRegistry, ChartTypes) {
  EXPECT_EQ(GetChartClass(ctPie), TQVPieChart::StaticClass());
  TQVPieChart pie(nullptr);
  EXPECT_EQ(pie.GetChartType(), ctPie);
}

// In the clean look a pie stays round in a plot that is not square; otherwise it fills the plot.
TEST(PieRound, TheCleanLookKeepsThePieRound) {
  // Neither object has an owner. Locals are destroyed in reverse order, so the pie goes before the
  // panel it is set to.
  TQVChartPanel panel(nullptr);
  TQVPieChart pie(nullptr);
  pie.SetPanel(&panel);
  pie.GetValues()->Add(1);
  pie.GetValues()->Add(1);
  const TRectF plot(0, 0, 400, 200);
  // Joins the bounds of both half slices into those of the whole pie. It asks for the slice paths
  // anew at each call, so the same lambda measures the pie before and after the look changes.
  const auto extent = [&] {
    TRectF all = pie.GetSlicePath(plot, pie.GetValues()->GetItem(0)).GetBounds();
    const TRectF other = pie.GetSlicePath(plot, pie.GetValues()->GetItem(1)).GetBounds();
    all = TRectF(std::min(all.Left, other.Left), std::min(all.Top, other.Top), std::max(all.Right, other.Right),
                 std::max(all.Bottom, other.Bottom));
    return all;
  };
  const TRectF ellipse = extent();
  // The standard look gives about 400 x 200, a ratio of 2, clear of the 1.5 limit.
  EXPECT_GT(ellipse.Right - ellipse.Left, 1.5f * (ellipse.Bottom - ellipse.Top)) << "the standard look fills the plot";
  panel.SetLook(clClean);
  const TRectF round = extent();
  // In the clean look the height of 200 limits the circle, which leaves equal room on both sides
  // and its middle at x = 200.
  EXPECT_NEAR(round.Right - round.Left, round.Bottom - round.Top, 1);
  EXPECT_NEAR((round.Left + round.Right) / 2, 200, 1) << "centred";
}
