// Shape and arrow series: shape rectangles, the default shape, Radius, ranges; arrow ends, heads under zoom,
// colours and captions; hit tests and form round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ChartsTestSupport.h"
#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/ui.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;
using qvtest::MakeSeries;
using qvtest::SeriesPlot;

// ---- shapes

TEST(TQVShapeChart, ShapeRectanglesAreUprightInAxisUnits) {
  // Each rectangle carries x, y, width and height in its four fields, while Want is in pixels. Ten
  // units span 100 pixels and y grows upwards, so x 1 with width 3 gives 10 to 40, and y 2 with
  // height 4 gives 80 up to 40. Scale 2 keeps the centre (25, 60) and doubles 30 x 40 pixels to 60
  // x 80, which puts the left edge at -5.
  struct TCase {
    double X, Y, W, H;
    float Scale;
    TRectF Want;
  } cases[] = {
      {1, 2, 3, 4, 1, {10, 40, 40, 80}},
      {1, 6, 3, -4, 1, {10, 40, 40, 80}},  // a negative height is drawn upright
      {1, 2, 3, 4, 2, {-5, 20, 55, 100}},  // scaled about its centre
  };
  for (const TCase& c : cases) {
    TComponent form(nullptr);
    auto* chart = MakeSeries<TQVShapeChart>(form);
    chart->SetOptions(chart->GetOptions() - coValueLabels);
    TQVShapeChartValue* v =
        chart->GetValues()->Add(TRectF(float(c.X), float(c.Y), float(c.W), float(c.H)), ssRectangle);
    v->SetScale(c.Scale);
    TRecordingCanvas canvas(100, 100);
    chart->Draw(canvas, SeriesPlot);
    ASSERT_EQ(canvas.CountOf("FillRect"), 1);
    EXPECT_EQ(canvas.OpsNamed("FillRect")[0]->Rect, c.Want) << c.Y << " " << c.H << " " << c.Scale;
    // Hit inside the drawn rectangle, missed just beside it.
    const TRectF w = c.Want;
    // A click is a rectangle of no size. Probing one pixel either side of the right edge ties the
    // hit area to the scaled, upright rectangle and not to the raw numbers of the value.
    EXPECT_TRUE(chart->IsSelectable(TRectF(w.Right - 1, w.Top + 1, w.Right - 1, w.Top + 1)));
    EXPECT_FALSE(chart->IsSelectable(TRectF(w.Right + 1, w.Top + 1, w.Right + 1, w.Top + 1)));
  }
}

TEST(TQVShapeChart, NewValuesTakeTheDefaultShape) {
  TComponent form(nullptr);
  auto* chart = MakeSeries<TQVShapeChart>(form);
  TQVCustomDefaultShape* shape = chart->GetDefaultShape();
  EXPECT_EQ(shape->GetWidth(), 25);
  shape->SetStyle(ssStar);
  shape->SetAlignment(tdaBottomRight);
  shape->GetPen()->SetColor(0xFF112233);
  shape->GetFont()->SetSize(17);
  // This overload is given no size or style, so the 25 x 25, the star, the alignment, the pen
  // colour and the font size must all come from the default shape.
  TQVShapeChartValue* v = chart->GetValues()->Add(1, 2, "one");
  EXPECT_EQ(v->GetWidth(), 25);
  EXPECT_EQ(v->GetHeight(), 25);
  EXPECT_EQ(v->GetStyle(), ssStar);
  EXPECT_EQ(v->GetAlignment(), tdaBottomRight);
  EXPECT_EQ(v->GetPen()->GetColor(), 0xFF112233u);
  EXPECT_EQ(v->GetFont()->GetSize(), 17);
  // A rectangle says its own size.
  TQVShapeChartValue* r = chart->GetValues()->Add(TRectF(1, 2, 30, 40), ssEllipse);
  // The last two numbers are a size, not a corner: (1, 2, 30, 40) is 30 wide, where left and right
  // edges would make it 29.
  EXPECT_EQ(r->GetX(), 1);
  EXPECT_EQ(r->GetY(), 2);
  EXPECT_EQ(r->GetWidth(), 30);
  EXPECT_EQ(r->GetHeight(), 40);
  EXPECT_EQ(r->GetStyle(), ssEllipse);
  // A shape value assigned to the default shape gives it its look.
  r->SetWidth(12.4);
  // Assign works in the other direction from Add, from a value to the default shape. The
  // fractional width 12.4 arrives as 12.
  shape->Assign(r);
  EXPECT_EQ(shape->GetWidth(), 12);
  EXPECT_EQ(shape->GetStyle(), ssEllipse);
}

TEST(TQVShapeChart, RadiusAndRanges) {
  TComponent form(nullptr);
  auto* chart = MakeSeries<TQVShapeChart>(form);
  TQVShapeChartValue* v = chart->GetValues()->Add(TRectF(0, 10, 3, 4), ssRectangle);
  // The radius is the full diagonal, sqrt(3 x 3 + 4 x 4) = 5. Setting it to 10 scales both sides
  // by 10 / 5, so 3 x 4 becomes 6 x 8 and keeps its proportions.
  EXPECT_DOUBLE_EQ(v->GetRadius(), 5);
  v->SetRadius(10);
  EXPECT_DOUBLE_EQ(v->GetWidth(), 6);
  EXPECT_DOUBLE_EQ(v->GetHeight(), 8);
  TQVShapeChartValue* none = chart->GetValues()->Add(TRectF(0, 0, 0, 0), ssRectangle);
  // With no width and no height there is no proportion to scale by, since the current radius is 0.
  // The setter has to leave the size at 0 here; dividing 10 by that radius would spoil it.
  none->SetRadius(10);
  EXPECT_EQ(none->GetWidth(), 0);
  // The range covers whole shapes, without the markers' margin.
  TComponent form2(nullptr);
  auto* one = new TQVShapeChart(&form2);
  one->GetValues()->Add(TRectF(2, 10, 1, 5), ssRectangle);
  // Dimension 0 is x and 1 is y. The shape starts at (2, 10) and measures 1 x 5, so y ends at 15
  // and x at 3; a range built from the positions alone would stop at 10 and 2.
  EXPECT_EQ(one->GetValues()->GetMinValue(1), 10);
  EXPECT_EQ(one->GetValues()->GetMaxValue(1), 15);
  EXPECT_EQ(one->GetValues()->GetMaxValue(0), 3);
}

TEST(TQVShapeChart, LabelsSitAtTheValuesAlignmentInTheirFont) {
  TComponent form(nullptr);
  auto* chart = MakeSeries<TQVShapeChart>(form);
  TQVShapeChartValue* v = chart->GetValues()->Add(TRectF(1, 2, 6, 4), ssRectangle, "label");
  v->SetAlignment(tdaTopLeft);
  v->GetFont()->SetSize(10);
  TRecordingCanvas canvas(100, 100);
  chart->Draw(canvas, SeriesPlot);
  ASSERT_EQ(canvas.CountOf("FillText"), 1);
  const TRecordedOp* text = canvas.OpsNamed("FillText")[0];
  EXPECT_EQ(text->Text, "label");
  EXPECT_EQ(text->FontSize, 10);
  EXPECT_EQ(text->HAlign, txLeading);
  EXPECT_EQ(text->VAlign, txLeading);
  // The text starts at the shape's top left corner: x 1 is pixel 10, and the top edge at y 2 + 4 =
  // 6 is pixel 100 - 60 = 40.
  EXPECT_EQ(text->Rect.Left, 10);
  EXPECT_EQ(text->Rect.Top, 40);
}

TEST(TQVShapeChart, FormsRoundTrip) {
  TForm form;
  auto* chart = new TQVShapeChart(&form);
  chart->SetName("Shapes1");
  chart->GetDefaultShape()->SetStyle(ssHexagon);
  TQVShapeChartValue* v = chart->GetValues()->Add(TRectF(1, 2, 3, 4), ssDiamond, "d");
  v->SetAlignment(tdaBottomCenter);
  v->GetBrush()->SetColor(0xFF00FF00);
  const std::string text = WriteForm(form);
  const std::unique_ptr<TForm> back = ReadForm(text);
  // Equal text shows that the second writing agrees with the first, but a property left out of
  // both would go unnoticed. The checks on single properties below cover that.
  EXPECT_EQ(WriteForm(*back), text);
  auto* read = dynamic_cast<TQVShapeChart*>(back->FindComponent("Shapes1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetDefaultShape()->GetStyle(), ssHexagon);
  ASSERT_EQ(read->GetValues()->Count(), 1);
  const TQVShapeChartValue* r = read->GetValues()->GetItem(0);
  EXPECT_EQ(r->GetStyle(), ssDiamond);
  EXPECT_EQ(r->GetAlignment(), tdaBottomCenter);
  EXPECT_EQ(r->GetHeight(), 4);
  EXPECT_EQ(r->GetBrush()->GetColor(), 0xFF00FF00u);
}

// ---- arrows

TEST(TQVArrowChart, ArrowsRunBetweenTheirPointsAndTheRangeHoldsThem) {
  TComponent form(nullptr);
  auto* chart = MakeSeries<TQVArrowChart>(form);
  // The arguments are the start point followed by the end point. This arrow runs right and down,
  // so the y minimum comes from its end and the maximum from its start; both points have to count
  // towards the range.
  chart->GetValues()->Add(0, 10, 5, -3);
  EXPECT_EQ(chart->GetValues()->GetMinValue(0), 0);
  EXPECT_EQ(chart->GetValues()->GetMaxValue(0), 5);
  EXPECT_EQ(chart->GetValues()->GetMinValue(1), -3);
  EXPECT_EQ(chart->GetValues()->GetMaxValue(1), 10);
  chart->GetValues()->Clear();
  // Without coValueColors the arrow is drawn in the series colour, which the checks on shaft and
  // head compare against.
  chart->SetOptions(chart->GetOptions() - coValueColors);
  chart->SetColor(0xFF0000FF);
  chart->GetPen()->SetThickness(1);
  chart->GetValues()->Add(1, 1, 9, 1, "flow");
  TRecordingCanvas canvas(100, 100);
  chart->Draw(canvas, SeriesPlot);
  // The shaft in the series colour from (10, 90) towards (90, 90); a filled head in the same colour.
  ASSERT_GE(canvas.CountOf("DrawLine") + canvas.CountOf("DrawPolyline"), 1);
  // Either line operation may carry the shaft, so the loop accepts both and picks those that begin
  // at the arrow's start. The flag makes the test fail if none does.
  bool shaft = false;
  for (const TRecordedOp& op : canvas.Ops())
    if ((op.Op == "DrawLine" || op.Op == "DrawPolyline") && op.Points.front() == TPointF(10, 90)) {
      shaft = true;
      EXPECT_EQ(op.Color, 0xFF0000FFu);
    }
  EXPECT_TRUE(shaft);
  ASSERT_GE(canvas.CountOf("FillPolygon"), 1);
  const TRecordedOp* head = canvas.OpsNamed("FillPolygon")[0];
  EXPECT_EQ(head->Color, 0xFF0000FFu);
  // The tip lies on the end point, x 9 or pixel 90. The head reaches back from there, so its left
  // edge is near 85.
  EXPECT_NEAR(head->Rect.Right, 90, 0.6);
  EXPECT_NEAR(head->Rect.Right - head->Rect.Left, 5, 0.6);  // ArrowHeadSize 5 along the shaft
  // The caption follows coValueLabels.
  ASSERT_EQ(canvas.CountOf("FillText"), 1);
  EXPECT_EQ(canvas.OpsNamed("FillText")[0]->Text, "flow");
  chart->SetOptions(chart->GetOptions() - coValueLabels);
  // The series option and the arrow option stay in step both ways: removing coValueLabels drops
  // arwCaption, and adding arwCaption further down brings coValueLabels back.
  EXPECT_FALSE(chart->GetArrowOptions().Contains(arwCaption));
  canvas.Clear();
  chart->Draw(canvas, SeriesPlot);
  EXPECT_EQ(canvas.CountOf("FillText"), 0);
  chart->SetArrowOptions(chart->GetArrowOptions() + arwCaption);
  EXPECT_TRUE(chart->GetOptions().Contains(coValueLabels));
}

TEST(TQVArrowChart, HeadsFollowTheZoomAndSelectedArrowsTakeTheSelectionColour) {
  TComponent form(nullptr);
  auto* chart = MakeSeries<TQVArrowChart>(form);
  EXPECT_EQ(chart->GetDrawnHeadSize(), 5);
  // Each axis now shows 5 of its 10 units, a zoom of 2. The squares of both zooms add up to the 8
  // under the root, and 2.83 x 5 = 14.14 rounds to 14.
  chart->GetHorizontalAxis()->SetZoomMinimum(2.5);
  chart->GetHorizontalAxis()->SetZoomMaximum(7.5);
  chart->GetVerticalAxis()->SetZoomMinimum(2.5);
  chart->GetVerticalAxis()->SetZoomMaximum(7.5);
  EXPECT_EQ(chart->GetDrawnHeadSize(), 14);  // round(sqrt(8) x 5)
  chart->GetHorizontalAxis()->Unzoom();
  chart->GetVerticalAxis()->Unzoom();
  TQVArrowChartValue* v = chart->GetValues()->Add(1, 5, 9, 5);
  v->SetSelected(true);
  chart->SetSelectionColor(0xFFAA0000);
  TRecordingCanvas canvas(100, 100);
  chart->Draw(canvas, SeriesPlot);
  for (const TRecordedOp& op : canvas.Ops())
    if (op.Op != "FillText") {
      EXPECT_EQ(op.Color, 0xFFAA0000u) << op.Op;
    }
}

TEST(TQVArrowChart, ArrowsAreHitNearTheirShaft) {
  TComponent form(nullptr);
  auto* chart = MakeSeries<TQVArrowChart>(form);
  chart->GetValues()->Add(1, 5, 9, 5);  // (10, 50) to (90, 50)
  // Two pixels off the shaft still counts as a hit and six does not. The third point is level with
  // the shaft but 5 pixels past its end, so the line must not be taken as endless.
  EXPECT_TRUE(chart->IsSelectable(TRectF(50, 52, 50, 52)));
  EXPECT_FALSE(chart->IsSelectable(TRectF(50, 56, 50, 56)));
  EXPECT_FALSE(chart->IsSelectable(TRectF(95, 50, 95, 50)));
  // The dragged rectangle holds neither end of the arrow; crossing the middle of the shaft is
  // enough to select it.
  chart->Select(TRectF(40, 45, 60, 55), csaSelect);
  EXPECT_TRUE(chart->GetValues()->GetItem(0)->GetSelected());
}

TEST(TQVArrowChart, FormsRoundTrip) {
  TForm form;
  auto* chart = new TQVArrowChart(&form);
  chart->SetName("Arrows1");
  chart->SetArrowHeadSize(9);
  // Leaving arwCaption out also switches coValueLabels off, and that state has to survive the
  // round trip too.
  chart->SetArrowOptions({arwStartHead, arwEndHead});
  chart->GetValues()->Add(1, 2, 3, 4, "a");
  const std::string text = WriteForm(form);
  const std::unique_ptr<TForm> back = ReadForm(text);
  EXPECT_EQ(WriteForm(*back), text);
  auto* read = dynamic_cast<TQVArrowChart*>(back->FindComponent("Arrows1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetArrowHeadSize(), 9);
  // The extra parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(read->GetArrowOptions(), (TArrowOptions{arwStartHead, arwEndHead}));
  EXPECT_FALSE(read->GetOptions().Contains(coValueLabels));
  EXPECT_EQ(read->GetValues()->GetItem(0)->GetEndY(), 4);
}
