#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "qv/ChartBasics.h"
#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/ui.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;

namespace {

// Takes both ends off automatic so that the data cannot move the range; the pixel positions the
// tests expect depend on that.
void SetRange(TQVChartAxis* Axis, double Min, double Max) {
  Axis->SetOptions(Axis->GetOptions() - aoAutoMinimum - aoAutoMaximum);
  Axis->SetMaximum(Max);
  Axis->SetMinimum(Min);
}

// A series on axes 0..400 over a 400 x 400 plot (one axis unit, one pixel) with one value of the given size
// framing a line of two values; plain rectangles, so the sub-chart gets the whole shape.
struct ChartInChartFixture : testing::Test {
  TComponent Form{nullptr};
  TRecordingCanvas Canvas{400, 400};
  const TRectF Plot{0, 0, 400, 400};
  TQVChartInChart* Chart = nullptr;
  TQVLineChart* Sub = nullptr;
  TQVChartInChartValue* Value = nullptr;

  void SetUp() override {
    Chart = new TQVChartInChart(&Form);
    Chart->SetBounds(0, 0, 400, 400);
    SetRange(Chart->GetHorizontalAxis(), 0, 400);
    SetRange(Chart->GetVerticalAxis(), 0, 400);
    Sub = new TQVLineChart(&Form);
    Sub->GetValues()->Add(0, 1);
    Sub->GetValues()->Add(1, 2);
    // The rectangle is in axis units with Y counted upwards, so Y 10..170 becomes pixels 400 - 170
    // = 230 to 400 - 10 = 390.
    Value = Chart->GetValues()->Add(Sub, TRectF(10, 10, 160, 160), ssRectangle, "inner");
    Chart->GetSubChartHorizontalAxis()->SetVisible(true);
    Chart->GetSubChartVerticalAxis()->SetVisible(true);
  }
  void Draw() {
    // Drops the calls of an earlier draw, since tests draw in loops and take the last recorded
    // call as belonging to the current one.
    Canvas.Clear();
    Chart->Draw(Canvas, Plot);
  }
};

// One short side is not enough to drop anything: 90 x 90 loses labels and axes, while 90 x 200
// keeps both and 120 x 90 loses just the axes.
TEST_F(ChartInChartFixture, SmallShapesDropLabelsAndAxesByTheirThresholds) {
  struct Case {
    float Width, Height;
    bool Labels, Axes;
  } cases[] = {{90, 90, false, false}, {120, 90, true, false}, {160, 160, true, true}, {90, 200, true, true}};
  for (const Case& c : cases) {
    Value->SetWidth(c.Width);
    Value->SetHeight(c.Height);
    bool seenLabels = false, seenAxes = false, seenValueLabels = false;
    // The switched options are put back when the draw ends, so the flags are taken from inside it.
    // The handler is set anew in each round because it refers to that round's variables.
    Chart->SetOnUpdateAxis([&](TObject*, TQVChartAxis* Axis, bool& Handled) {
      seenLabels = Axis->GetOptions().Contains(aoLabels);
      seenAxes = Axis->GetVisible();
      seenValueLabels = Sub->GetOptions().Contains(coValueLabels);
      Handled = false;
    });
    Draw();
    EXPECT_EQ(seenLabels, c.Labels) << c.Width << " x " << c.Height;
    EXPECT_EQ(seenValueLabels, c.Labels) << c.Width << " x " << c.Height;
    EXPECT_EQ(seenAxes, c.Axes) << c.Width << " x " << c.Height;
  }
}

TEST_F(ChartInChartFixture, TheSubChartDrawsInsideItsShapeThroughTheLentAxes) {
  Chart->GetSubChartHorizontalAxis()->SetVisible(false);
  Chart->GetSubChartVerticalAxis()->SetVisible(false);
  Draw();
  // The shape covers pixels 10..170 x 230..390; without visible axes the line spans all of it, its two
  // values at the corners of the axes' data range.
  const auto lines = Canvas.OpsNamed("DrawPolyline");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back()->Points.front(), TPointF(10, 390));
  EXPECT_EQ(lines.back()->Points.back(), TPointF(170, 230));
  // The lent axes went back: the line is on its own axes again.
  EXPECT_EQ(Sub->GetHorizontalAxis(), Sub->GetLocalHorizontalAxis());
}

TEST_F(ChartInChartFixture, EverythingLentIsPutBackAlsoWhenDrawingRaises) {
  Value->SetWidth(90);
  Value->SetHeight(90);  // below both thresholds: options and visibility are switched
  TQVChartAxis* h = Chart->GetSubChartHorizontalAxis();
  TQVChartAxis* v = Chart->GetSubChartVerticalAxis();
  int subChanges = 0;
  Sub->SetOnChange([&](TObject*) { ++subChanges; });
  const TChartOptions subOptions = Sub->GetOptions();
  const TAxisOptions hOptions = h->GetOptions(), vOptions = v->GetOptions();
  // Half opacity gives the draw something to pass on to Sub, so finding 1 there afterwards means
  // it was put back.
  Value->SetOpacity(0.5f);
  for (bool raise : {false, true}) {
    // Raises from within the sub-chart's own drawing, so the restoring must also happen while the
    // exception passes through the outer chart.
    Sub->SetOnDrawing([raise](TObject*, TCanvas&, const TRectF&, bool&) {
      if (raise) throw std::runtime_error("drawing failed");
    });
    if (raise)
      EXPECT_THROW(Draw(), std::runtime_error);
    else
      Draw();
    EXPECT_EQ(Sub->GetOptions(), subOptions) << raise;
    EXPECT_EQ(h->GetOptions(), hOptions) << raise;
    EXPECT_EQ(v->GetOptions(), vOptions) << raise;
    EXPECT_TRUE(h->GetVisible() && v->GetVisible()) << raise;
    EXPECT_FLOAT_EQ(Sub->GetOpacity(), 1) << raise;
    EXPECT_EQ(Sub->GetHorizontalAxis(), Sub->GetLocalHorizontalAxis()) << raise;
    // Both change handlers must still be attached: if the draw left one detached, later edits
    // would go unreported.
    EXPECT_TRUE(static_cast<bool>(h->GetOnChange())) << raise;
    EXPECT_TRUE(static_cast<bool>(Sub->GetOnChange())) << raise;
  }
  EXPECT_EQ(subChanges, 0);  // nothing the draw switched was reported
}

TEST_F(ChartInChartFixture, AnUpdateHandlerSetsTheSharedRanges) {
  Chart->GetSubChartHorizontalAxis()->SetVisible(false);
  Chart->GetSubChartVerticalAxis()->SetVisible(false);
  // Both axes 0..4: the line's (0, 1) .. (1, 2) sits in the lower left of the 160-pixel shape.
  Chart->SetOnUpdateAxis([](TObject*, TQVChartAxis* Axis, bool& Handled) {
    SetRange(Axis, 0, 4);
    Handled = true;
  });
  Draw();
  const auto lines = Canvas.OpsNamed("DrawPolyline");
  ASSERT_FALSE(lines.empty());
  // The shape gives 160 / 4 = 40 pixels per unit: (0, 1) lies at X 10 and Y 390 - 40 = 350, (1, 2)
  // at X 50 and Y 390 - 80 = 310.
  EXPECT_EQ(lines.back()->Points.front(), TPointF(10, 350));
  EXPECT_EQ(lines.back()->Points.back(), TPointF(50, 310));
}

TEST_F(ChartInChartFixture, TheLabelBoxSitsBesideTheShape) {
  Chart->GetSubChartHorizontalAxis()->SetVisible(false);
  Chart->GetSubChartVerticalAxis()->SetVisible(false);
  struct Case {
    T2DTextAlignment Box;
    float DX, DY;  // the label box's offset from the shape, in shape sizes
  } cases[] = {{tdaBottomCenter, 0, 1}, {tdaMiddleCenter, 0, 0}, {tdaTopLeft, -1, -1}, {tdaMiddleRight, 1, 0}};
  for (const Case& c : cases) {
    Value->SetTextBoxAlignment(c.Box);
    Draw();
    const auto texts = Canvas.OpsNamed("FillText");
    ASSERT_FALSE(texts.empty());
    const TPointF centre = texts.back()->Rect.CenterPoint();
    // The shape's centre is (10 + 80, 390 - 80) = (90, 310). tdaTopLeft moves the box one shape
    // left and up, to (-70, 150), which is recorded although it lies off the canvas.
    EXPECT_NEAR(centre.X, 90 + c.DX * 160, 1) << c.Box;
    EXPECT_NEAR(centre.Y, 310 + c.DY * 160, 1) << c.Box;
  }
}

// A sub-chart made from a type belongs to its value and has no owner component. One set from
// outside stays with its owner, and the value keeps a reference that is cleared when that chart is
// deleted.
TEST(TQVChartInChart, SubChartsByTypeAreOwnedAndBorrowedOnesOnlyReferred) {
  TComponent form(nullptr);
  auto* chart = new TQVChartInChart(&form);
  TQVChartInChartValue* value = chart->GetValues()->Add();
  value->SetSubChartType(ctLine);
  ASSERT_NE(value->GetSubChart(), nullptr);
  EXPECT_EQ(value->GetSubChart()->GetOwner(), nullptr);
  EXPECT_TRUE(value->GetSubChart()->InheritsFrom(TQVLineChart::StaticClass()));
  value->SetSubChartType(ctCustom);  // the owned line is freed (the sanitizer build sees a leak otherwise)
  EXPECT_EQ(value->GetSubChart(), nullptr);

  auto* borrowed = new TQVAreaChart(&form);
  TQVChartInChartValue* other = chart->GetValues()->Add();
  value->SetSubChart(borrowed);
  other->SetSubChart(borrowed);
  EXPECT_EQ(value->GetSubChartType(), ctArea);
  delete borrowed;
  EXPECT_EQ(value->GetSubChart(), nullptr);
  EXPECT_EQ(other->GetSubChart(), nullptr);
  EXPECT_THROW(value->SetSubChartType(static_cast<TQVChartType>(200)), EConvertError);  // no such kind
}

// Assign gives b a chart of its own with the same values, so the two can be changed or freed
// separately; assigning a value without a sub-chart takes b's away again.
TEST(TQVChartInChart, AssigningAValueCopiesItsSubChart) {
  TComponent form(nullptr);
  auto* chart = new TQVChartInChart(&form);
  TQVChartInChartValue* a = chart->GetValues()->Add();
  a->SetSubChartType(ctLine);
  a->GetSubChart()->GetValues()->Add({1.0, 2.0});
  TQVChartInChartValue* b = chart->GetValues()->Add();
  b->Assign(a);
  ASSERT_NE(b->GetSubChart(), nullptr);
  EXPECT_NE(b->GetSubChart(), a->GetSubChart());
  EXPECT_EQ(b->GetSubChart()->GetValues()->Count(), 1);
  TQVChartInChartValue* empty = chart->GetValues()->Add();
  b->Assign(empty);
  EXPECT_EQ(b->GetSubChart(), nullptr);
}

TEST(TQVChartInChart, AFormKeepsBorrowedSubChartsByNameAndReadsBackTheSame) {
  TForm form;
  auto* chart = new TQVChartInChart(&form);
  chart->SetName("Frames");
  auto* sub = new TQVAreaChart(&form);
  sub->SetName("Inner");
  sub->GetValues()->Add(1, 2);
  chart->GetValues()->Add(sub, TRectF(0, 0, 50, 50), ssFramedRectangle, "borrowed");
  chart->GetValues()->Add(TQVLineChart::StaticClass(), TRectF(60, 0, 50, 50), ssRectangle, "owned");
  chart->SetAxisThreshold(40);
  const std::string first = WriteForm(form);
  std::unique_ptr<TForm> again = ReadForm(first);
  EXPECT_EQ(WriteForm(*again), first);
  auto* read = static_cast<TQVChartInChart*>(again->FindComponent("Frames"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetAxisThreshold(), 40);
  // This is the very object found by name in the form that was read, so the reader linked the
  // value to it instead of making a copy.
  EXPECT_EQ(read->GetValues()->GetItem(0)->GetSubChart(), again->FindComponent("Inner"));
  ASSERT_NE(read->GetValues()->GetItem(1)->GetSubChart(), nullptr);
  EXPECT_EQ(read->GetValues()->GetItem(1)->GetSubChartType(), ctLine);
}

}  // namespace

namespace {

// A form of chart-in-chart series C and D on a panel; each frame is (series, sub-chart, X, Height).
struct TFrame {
  std::string Series, Sub, X = "10.0", Height = "50.0";
};
std::string CycleForm(const std::vector<TFrame>& Frames) {
  std::string components = R"({"class": "TQVChartPanel", "name": "Panel1", "properties": {"Width": 400.0}})";
  for (const std::string name : {"C", "D"}) {
    std::string items;
    for (const TFrame& f : Frames)
      if (f.Series == name)
        items += std::string(items.empty() ? "" : ", ") + R"({"Y": 10.0, "Width": 50.0, "X": )" + f.X +
                 R"(, "Height": )" + f.Height + R"(, "SubChart": ")" + f.Sub + R"("})";
    components += R"(, {"class": "TQVChartInChart", "name": ")" + name + R"(", "properties": {"Panel": "Panel1",)" +
                  R"( "Values": {"items": [)" + items + "]}}}";
  }
  return R"({"qvchart": 1, "components": [)" + components + "]}";
}

TEST(TQVChartInChart, ASeriesNeverFramesItselfThroughItsSubCharts) {
  TComponent form(nullptr);
  auto* c = new TQVChartInChart(&form);
  auto* d = new TQVChartInChart(&form);
  auto* e = new TQVChartInChart(&form);
  TQVChartInChartValue* value = c->GetValues()->Add();
  EXPECT_THROW(value->SetSubChart(c), EInvalidArgument);
  EXPECT_EQ(value->GetSubChart(), nullptr);
  d->GetValues()->Add()->SetSubChart(c);  // d frames c
  e->GetValues()->Add()->SetSubChart(d);  // e frames d frames c
  EXPECT_THROW(value->SetSubChart(d), EInvalidArgument);
  EXPECT_THROW(value->SetSubChart(e), EInvalidArgument);
  EXPECT_EQ(value->GetSubChart(), nullptr);
  // A series framed twice side by side is no cycle.
  value->SetSubChart(new TQVLineChart(&form));
  c->GetValues()->Add()->SetSubChart(value->GetSubChart());

  // Forms that frame a series in itself, directly or through another, are refused with the reason.
  // (Drawing them recursed without end; four frames, one at X +Inf, one of Height -Inf, never finished.)
  for (const std::string& json :
       {CycleForm({{"C", "C"}}), CycleForm({{"C", "D"}, {"D", "C"}}),
        CycleForm({{"C", "C"}, {"C", "C", "\"+Inf\""}, {"C", "C", "30.0", "\"-Inf\""}, {"C", "C", "40.0"}})}) {
    try {
      ReadForm(json);
      ADD_FAILURE() << "read: " << json;
    } catch (const Exception& E) {
      EXPECT_NE(std::string(E.what()).find("inside itself"), std::string::npos) << E.what();
    }
  }
}

TEST(TQVChartInChart, AnOwnerlessSeriesBelongsToOneValueOnly) {
  TComponent form(nullptr);
  auto* chart = new TQVChartInChart(&form);
  TQVChartInChartValue* a = chart->GetValues()->Add();
  TQVChartInChartValue* b = chart->GetValues()->Add();
  auto* line = new TQVLineChart(nullptr);
  a->SetSubChart(line);
  EXPECT_THROW(b->SetSubChart(line), EInvalidArgument);
  EXPECT_EQ(b->GetSubChart(), nullptr);
  auto* other = new TQVChartInChart(&form);
  EXPECT_THROW(other->GetValues()->Add()->SetSubChart(line), EInvalidArgument);
  // Once its value lets it go (and frees it), a new ownerless series is taken as before.
  a->SetSubChart(nullptr);
  b->SetSubChart(new TQVLineChart(nullptr));
  EXPECT_NE(b->GetSubChart(), nullptr);
}

}  // namespace

// A sub-chart a value owns is saved inside the value, settings and values, and reads back the same.
TEST(TQVChartInChart, AFormKeepsOwnedSubChartsWithTheirValues) {
  TForm form;
  auto* panel = new TQVChartPanel(&form);
  panel->SetName("Panel1");
  auto* frames = new TQVChartInChart(&form);
  frames->SetName("Frames");
  frames->SetPanel(panel);
  for (int i = 0; i < 2; ++i) {
    TQVChartInChartValue* value =
        frames->GetValues()->Add(TQVLineChart::StaticClass(), TRectF(10 + 100 * i, 10, 90, 60), ssRectangle);
    TQVCustomChart* sub = value->GetSubChart();
    sub->SetCaption("sub " + std::to_string(i));
    sub->SetOpacity(0);
    for (int k = 0; k < 3; ++k) sub->GetValues()->Add({double(k), double(k * k + i)});
  }
  const std::string saved = WriteForm(form);
  std::unique_ptr<TForm> again = ReadForm(saved);
  const auto* read = static_cast<TQVChartInChart*>(again->FindComponent("Frames"));
  ASSERT_EQ(read->GetValues()->Count(), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TQVCustomChart* sub = read->GetValues()->GetItem(i)->GetSubChart();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetCaption(), "sub " + std::to_string(i));
    EXPECT_EQ(sub->GetOpacity(), 0);
    ASSERT_EQ(sub->GetValues()->Count(), 3);
    EXPECT_EQ(sub->GetValues()->GetItem(2)->GetValue(1), 4 + i);
  }
  EXPECT_EQ(WriteForm(*again), saved);
  EXPECT_EQ(WritePublishedState(*again), WritePublishedState(form));
}
