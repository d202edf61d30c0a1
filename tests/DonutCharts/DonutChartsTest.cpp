/*
 * Checks two ring-shaped series through a recording canvas: one shares a turn out by the size of
 * its values around a common hole, the other gives each value its own start angle, sweep and
 * radii. The drawing tests fill a series, let Slices draw it and compare outlines and labels with
 * pixels worked out by hand, while the hit test asks which indexes a point selects. The form tests
 * write series as JSON and read them back, where the order of the radii matters because one limits
 * the other. Angles start at three o'clock and run counterclockwise.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "../Charts/SliceTestSupport.h"
#include "qv/ChartBasics.h"
#include "qv/ChartPanel.h"
#include "qv/DonutCharts.h"
#include "qv/ui.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;

namespace {

struct DonutFixture : qvtest::SliceFixture {
  template <class T>
  T* Make() {
    return MakeSeries<T>();
  }
};

using qvtest::ExpectRectNear;

}  // namespace

// ---- the donut

TEST_F(DonutFixture, ADonutIsAPieWithAHole) {
  auto* donut = Make<TQVDonutChart>();
  EXPECT_FLOAT_EQ(donut->GetInnerRadius(), 0.6f);
  EXPECT_EQ(donut->GetChartType(), ctDonut);
  // The sum is 4, so the value 1 gets a quarter of the turn, 90 degrees, and the value 3 gets the
  // other 270.
  donut->GetValues()->Add(1, "a");
  donut->GetValues()->Add(3, "b");
  const auto slices = Slices(donut);
  ASSERT_EQ(slices.size(), 2u);
  ExpectRectNear(slices[0]->Rect, {100, 0, 200, 100}, 0.3f, "0..90");
  // The ring segment's outline runs along both radii: its inner arc reaches 60 pixels from the centre.
  float nearest = 1000;
  for (TPointF p : slices[0]->Points) nearest = std::min(nearest, std::hypot(p.X - 100, p.Y - 100));
  EXPECT_NEAR(nearest, 60, 0.5);
  // The label halfway between the radii (0.8) on the middle angle.
  const auto texts = Canvas.OpsNamed("FillText");
  ASSERT_EQ(texts.size(), 2u);
  // 80 x cos 45 degrees is 56.57, rounded to 57, so the label's middle lies at x = 157.
  EXPECT_NEAR((texts[0]->Rect.Left + texts[0]->Rect.Right) / 2, 100 + std::round(80 * std::cos(std::numbers::pi / 4)),
              1e-3);
  // With both values at 0 a share would be 0 / 0. Slices records afresh, so the label count below
  // is for this drawing alone, without the two labels from before.
  donut->GetValues()->GetItem(0)->SetValue(0, 0);
  donut->GetValues()->GetItem(1)->SetValue(0, 0);
  EXPECT_TRUE(Slices(donut).empty()) << "a sum of 0 draws nothing";
  EXPECT_EQ(Canvas.CountOf("FillText"), 0);
}

// ---- the per-value ring variant

TEST_F(DonutFixture, RingValueSettersClamp) {
  // Runs each setter through a member pointer and reads back what was stored. The sweep is held to
  // 0..360 and the radii to 0 <= inner <= outer <= 1, each bad number moving to the nearest limit:
  // an outer 0.5 against an inner 0.8 becomes 0.8.
  auto* ex = Make<TQVDonutChartEx>();
  TQVDonutChartExValue* v = ex->GetValues()->Add(0, 10, 0.8, 1);
  struct Case {
    const char* Name;
    void (TQVDonutChartExValue::*Set)(double);
    double (TQVDonutChartExValue::*Get)() const;
    double Given, Stored;
  } cases[] = {
      {"sweep above a turn", &TQVDonutChartExValue::SetSweepAngle, &TQVDonutChartExValue::GetSweepAngle, 400, 360},
      {"negative sweep", &TQVDonutChartExValue::SetSweepAngle, &TQVDonutChartExValue::GetSweepAngle, -5, 0},
      {"inner above outer", &TQVDonutChartExValue::SetInnerRadius, &TQVDonutChartExValue::GetInnerRadius, 1.2, 1},
      {"negative inner", &TQVDonutChartExValue::SetInnerRadius, &TQVDonutChartExValue::GetInnerRadius, -1, 0},
      {"outer below inner", &TQVDonutChartExValue::SetOuterRadius, &TQVDonutChartExValue::GetOuterRadius, 0.5, 0.8},
      {"outer above 1", &TQVDonutChartExValue::SetOuterRadius, &TQVDonutChartExValue::GetOuterRadius, 1.5, 1},
      {"start unchecked", &TQVDonutChartExValue::SetStartAngle, &TQVDonutChartExValue::GetStartAngle, -720, -720},
  };
  for (const Case& c : cases) {
    // Each radius is the other's limit and the case before may have moved one, so both go back
    // first. An inner radius left at 0, for instance, would let the outer 0.5 through.
    v->SetInnerRadius(0.8);
    v->SetOuterRadius(1);
    (v->*c.Set)(c.Given);
    EXPECT_DOUBLE_EQ((v->*c.Get)(), c.Stored) << c.Name;
  }
  // A value without a collection still has its four numbers and starts with the radii of the
  // outermost ring.
  TQVDonutChartExValue alone(nullptr);
  EXPECT_EQ(alone.GetValueCount(), 4);
  EXPECT_DOUBLE_EQ(alone.GetInnerRadius(), 0.8);
  EXPECT_DOUBLE_EQ(alone.GetOuterRadius(), 1);
}

// A new value starts where the last one ended, or at 0 on the next ring inwards if its sweep no
// longer fits. Here a and b reach 300 degrees and c would reach 400, so c opens the ring 0.6..0.8;
// d then ends at 300 and e moves on to 0.4..0.6.
TEST_F(DonutFixture, AddOpensANewRingWhenTheTurnIsFull) {
  auto* ex = Make<TQVDonutChartEx>();
  TQVDonutChartExValues* values = ex->GetValues();
  values->Add(200, "a");
  values->Add(100, "b");
  values->Add(100, "c");
  values->Add(200, "d");
  values->Add(300, "e");
  struct Expected {
    double Start, Sweep, Inner, Outer;
  } expected[] = {{0, 200, 0.8, 1}, {200, 100, 0.8, 1}, {0, 100, 0.6, 0.8}, {100, 200, 0.6, 0.8}, {0, 300, 0.4, 0.6}};
  ASSERT_EQ(values->Count(), 5);
  for (int i = 0; i < 5; ++i) {
    const TQVDonutChartExValue* v = values->GetItem(i);
    EXPECT_DOUBLE_EQ(v->GetStartAngle(), expected[i].Start) << i;
    EXPECT_DOUBLE_EQ(v->GetSweepAngle(), expected[i].Sweep) << i;
    // The radii step inwards by 0.2, which a double cannot hold exactly, hence the tolerance.
    EXPECT_NEAR(v->GetInnerRadius(), expected[i].Inner, 1e-12) << i;
    EXPECT_NEAR(v->GetOuterRadius(), expected[i].Outer, 1e-12) << i;
    EXPECT_DOUBLE_EQ(v->GetEndDegrees(), expected[i].Start + expected[i].Sweep) << i;
  }
}

// Turns that end exactly at 360 degrees are full: the next segment opens the next ring.
TEST_F(DonutFixture, AFullTurnEndingAt360OpensTheNextRing) {
  auto* ex = Make<TQVDonutChartEx>();
  TQVDonutChartExValues* values = ex->GetValues();
  // 200 + 160 is exactly 360 and still fits, so b stays on the first ring, as d does on the second
  // with 50 + 310.
  values->Add(200, "a");
  values->Add(160, "b");
  values->Add(50, "c");
  values->Add(310, "d");
  values->Add(10, "e");
  struct Expected {
    double Start, Inner;
  } expected[] = {{0, 0.8}, {200, 0.8}, {0, 0.6}, {50, 0.6}, {0, 0.4}};
  ASSERT_EQ(values->Count(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(values->GetItem(i)->GetStartAngle(), expected[i].Start) << i;
    EXPECT_NEAR(values->GetItem(i)->GetInnerRadius(), expected[i].Inner, 1e-12) << i;
  }
}

TEST_F(DonutFixture, RingSegmentsDrawTheirOwnAnglesAndRadii) {
  auto* ex = Make<TQVDonutChartEx>();
  TQVDonutChartExValues* values = ex->GetValues();
  values->Add(0, 90, 0.5, 1, "outer");     // upper right quarter of the ring 50..100
  values->Add(180, 90, 0, 0.5, "wedge");   // lower left quarter of the disc 0..50
  values->Add(90, 0.3, 0.5, 1, "narrow");  // both ends round to the same degree: not drawn
  auto slices = Slices(ex);
  ASSERT_EQ(slices.size(), 2u) << "a sum of start angles of 0 still draws";
  ExpectRectNear(slices[0]->Rect, {100, 0, 200, 100}, 0.3f, "outer");
  ExpectRectNear(slices[1]->Rect, {50, 100, 100, 150}, 0.3f, "wedge");
  const auto texts = Canvas.OpsNamed("FillText");
  // The narrow segment gets no label either, so texts[1] is the wedge's. It sits 25 pixels out on
  // the middle angle of 225 degrees: 25 x cos 45 degrees rounds to 18, giving x = 82.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NEAR((texts[1]->Rect.Left + texts[1]->Rect.Right) / 2, 100 - std::round(25 * std::cos(std::numbers::pi / 4)),
              1e-3);
  // The series' radius multiplies the values' own, so the ring shrinks from 50..100 pixels to
  // 25..50 and the wedge from 0..50 to 0..25.
  ex->SetOuterRadius(0.5f);
  slices = Slices(ex);
  ExpectRectNear(slices[0]->Rect, {100, 50, 150, 100}, 0.3f, "the series' outer radius halves every ring");
  ExpectRectNear(slices[1]->Rect, {75, 100, 100, 125}, 0.3f, "halved wedge");
}

TEST_F(DonutFixture, HitsFollowEachRingSegment) {
  auto* ex = Make<TQVDonutChartEx>();
  TQVDonutChartExValues* values = ex->GetValues();
  values->Add(0, 360, 0.8, 1, "ring");     // a whole ring
  values->Add(0, 180, 0.4, 0.6, "inner");  // the upper half of an inner ring
  // A full sweep starts and ends on the same ray, so points on that ray and just beside it show
  // that the ring has no seam. (100, 150) is within the inner segment's 40..60 pixels but at 270
  // degrees, past its sweep; (130, 100) is only 30 pixels out.
  struct Case {
    const char* Name;
    double X, Y;
    std::vector<int> Hit;
  } cases[] = {
      {"centre", 100, 100, {}},
      {"on the whole ring", 100, 10, {0}},
      {"on the whole ring where it starts", 190, 100, {0}},
      {"just beside its start", 190, 101, {0}},
      {"between the rings", 130, 100, {}},
      {"on the inner half ring", 100, 50, {1}},
      {"where the inner ring has no segment", 100, 150, {}},
      {"outside", 2, 2, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Selected(ex, At(c.X, c.Y)), c.Hit) << c.Name;
}

// GetRadius accepts a pointer to a plain pie value, which has no radii of its own, and must throw
// rather than hand back made-up numbers.
TEST_F(DonutFixture, RadiiOfAValueOfAnotherClassAreAnError) {
  auto* ex = Make<TQVDonutChartEx>();
  TQVPieChartValue plain(nullptr);
  double inner = 0, outer = 0;
  EXPECT_THROW(ex->GetRadius(&plain, inner, outer), EInvalidCast);
}

TEST(DonutForms, PreviewValuesAndRoundTrips) {
  TForm form;
  auto* ex = new TQVDonutChartEx(&form);
  ex->SetName("Rings");
  ex->SetPreview(true);
  ASSERT_EQ(ex->GetValues()->Count(), 7);
  EXPECT_EQ(ex->GetValues()->GetItem(4)->GetCaption(), "consectetur");
  EXPECT_DOUBLE_EQ(ex->GetValues()->GetItem(4)->GetInnerRadius(), 0.1);
  EXPECT_DOUBLE_EQ(ex->GetValues()->GetItem(0)->GetValue(ex->GetValues()->GetDefaultDimension()), 100)
      << "a segment's Value is its sweep";
  // The seven preview values go first, so that indexes 0 and 1 below mean the two values added
  // here.
  ex->GetValues()->Clear();
  // Radii given unclamped and in an order that setters alone would reorder.
  ex->GetValues()->Add(10, 80, 0, 0.6, "a");
  ex->GetValues()->Add(100, 30, 0.9, 0.95, "b")->SetExplode(4);
  auto* donut = new TQVDonutChart(&form);
  donut->SetName("Donut");
  // A reader that held the outer radius to the inner 0.6 of a new donut would bring back 0.6
  // instead of 0.5.
  donut->SetInnerRadius(0.3f);
  donut->SetOuterRadius(0.5f);  // written before InnerRadius, read while the inner radius is still 0.6
  const std::string json = WriteForm(form);
  auto read = ReadForm(json);
  auto* rings = dynamic_cast<TQVDonutChartEx*>(read->FindComponent("Rings"));
  auto* back = dynamic_cast<TQVDonutChart*>(read->FindComponent("Donut"));
  // The casts give null for a component that is absent or of another class; the test stops here
  // before using it.
  ASSERT_NE(rings, nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_FLOAT_EQ(back->GetOuterRadius(), 0.5f);
  EXPECT_FLOAT_EQ(back->GetInnerRadius(), 0.3f);
  ASSERT_EQ(rings->GetValues()->Count(), 2);
  EXPECT_DOUBLE_EQ(rings->GetValues()->GetItem(0)->GetOuterRadius(), 0.6);
  EXPECT_DOUBLE_EQ(rings->GetValues()->GetItem(1)->GetInnerRadius(), 0.9);
  EXPECT_FLOAT_EQ(rings->GetValues()->GetItem(1)->GetExplode(), 4);
  EXPECT_EQ(WriteForm(*read), json);
}

// Radii a form gives the wrong way round or beyond 0..1 are put in order once the form is read, so that
// the ring drawn, the one saved and the one read back are the same.
TEST(DonutForms, RingRadiiFromAFormAreOrdered) {
  // The first row cuts 1.2 down to 1 and leaves a ring without width. The next two give the same
  // radii in either key order and are swapped to 0.5..0.8, whereas the setters alone would turn
  // 0.8 followed by 0.5 into 0.8..0.8.
  const struct {
    const char* Radii;
    double Inner, Outer;
  } cases[] = {{R"("InnerRadius": 1.2, "OuterRadius": 1)", 1, 1},
               {R"("InnerRadius": 0.8, "OuterRadius": 0.5)", 0.5, 0.8},
               {R"("OuterRadius": 0.5, "InnerRadius": 0.8)", 0.5, 0.8},
               {R"("InnerRadius": 0.2, "OuterRadius": 0.7)", 0.2, 0.7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Radii);
    // The row's text becomes the last properties of a single value; the closing string then ends
    // the item, its list, Values, the properties, the component, the component list and the root.
    const std::string json = std::string(R"({"qvchart": 1, "components": [
      {"class": "TQVDonutChartEx", "name": "Rings", "properties": {"Values": {"items": [
        {"StartAngle": 0, "SweepAngle": 90, )") +
                             c.Radii + "}]}}}]}";
    auto form = ReadForm(json);
    const auto* value = static_cast<TQVDonutChartEx*>(form->FindComponent("Rings"))->GetValues()->GetItem(0);
    EXPECT_DOUBLE_EQ(value->GetInnerRadius(), c.Inner);
    EXPECT_DOUBLE_EQ(value->GetOuterRadius(), c.Outer);
    const std::string saved = WriteForm(*form);
    // The form read back is a temporary that lives until this comparison is done. Equal text shows
    // that the ordered radii do not change again on a second pass.
    EXPECT_EQ(WriteForm(*ReadForm(saved)), saved);
  }
}

TEST(DonutRegistry, ChartTypes) {
  EXPECT_EQ(GetChartClass(ctDonut), TQVDonutChart::StaticClass());
  EXPECT_EQ(GetChartClass(ctDonutEx), TQVDonutChartEx::StaticClass());
}
