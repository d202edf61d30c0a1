// Point and scatter series: marker rectangles in both size modes (also on a logarithmic axis) as drawn and
// as hit, labels, the custom drawing event, repeats left out, the scatter outline, settings and forms.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ChartsTestSupport.h"
#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/ui.h"
#include "qv/ui/CairoCanvas.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;
using qvtest::MakeSeries;
using qvtest::SeriesPlot;

namespace {

// The rectangles of the filled marker shapes, in drawing order.
std::vector<TRectF> FilledRects(const TRecordingCanvas& Canvas) {
  // Texts, lines and outlines are left out, so for styles made of one fill the size of the result
  // is the number of markers drawn. A style may fill more than one shape, in which case the first
  // entry is the outer one.
  std::vector<TRectF> out;
  for (const TRecordedOp& op : Canvas.Ops())
    if (op.Op == "FillPath" || op.Op == "FillEllipse" || op.Op == "FillRect" || op.Op == "FillPolygon")
      out.push_back(op.Rect);
  return out;
}

void ExpectRect(const TRectF& Got, const TRectF& Want, const std::string& What) {
  // A hundredth of a pixel allows for float rounding in the axis mapping, but not for an edge that
  // is rounded to whole pixels.
  EXPECT_NEAR(Got.Left, Want.Left, 0.01) << What;
  EXPECT_NEAR(Got.Top, Want.Top, 0.01) << What;
  EXPECT_NEAR(Got.Right, Want.Right, 0.01) << What;
  EXPECT_NEAR(Got.Bottom, Want.Bottom, 0.01) << What;
}

}  // namespace

TEST(TQVPointChart, MarkerRectanglesInBothSizeModesAreDrawnAndHit) {
  struct TCase {
    const char* Name;
    // Fixed decides whether W and H are pixels or axis units. In units, 2 by 4 around (5, 5)
    // covers 4..6 and 3..7, which is 20 by 40 pixels where ten units span 100. On the logarithmic
    // axis 40 units around 50 reach from 30 to 70: the ratio 70 / 50 is smaller than 50 / 30, so
    // the marker extends less above its centre than below it.
    bool Fixed, Log;
    float W, H;
    double X, Y;
  } cases[] = {
      {"axis units", false, false, 2, 4, 5, 5},
      {"pixels", true, false, 6, 4, 5, 5},
      {"axis units, log", false, true, 2, 40, 5, 50},
      {"pixels, log", true, true, 6, 4, 5, 50},
  };
  for (const TCase& c : cases) {
    TComponent form(nullptr);
    // The logarithmic cases need a range that starts above zero, hence 1..1000 in place of 0..10.
    auto* chart = MakeSeries<TQVPointChart>(form, c.Log ? 1 : 0, c.Log ? 1000 : 10);
    TQVChartAxis* v = chart->GetVerticalAxis();
    if (c.Log) v->SetOptions(v->GetOptions() + aoLogarithmic);
    chart->SetFixedSizePoints(c.Fixed);
    chart->GetPointsInfo()->SetStyle(ssEllipse);
    chart->GetPointsInfo()->SetWidth(c.W);
    chart->GetPointsInfo()->SetHeight(c.H);
    chart->GetValues()->Add(c.X, c.Y);
    const TRectF plot(0, 0, 100, 100);
    // The expected edges come from the axes' own mapping, so the test checks the marker's size and
    // position and not the mapping itself.
    const float cx = chart->GetHorizontalAxis()->AxisToPixel(c.X, plot), cy = v->AxisToPixel(c.Y, plot);
    // Pixels: centre +- half the size; axis units: the size around the value, mapped.
    const TRectF want =
        c.Fixed
            ? TRectF(cx - c.W / 2, cy - c.H / 2, cx + c.W / 2, cy + c.H / 2)
            : TRectF(chart->GetHorizontalAxis()->AxisToPixel(c.X - c.W / 2, plot), v->AxisToPixel(c.Y + c.H / 2, plot),
                     chart->GetHorizontalAxis()->AxisToPixel(c.X + c.W / 2, plot), v->AxisToPixel(c.Y - c.H / 2, plot));
    TRecordingCanvas canvas(100, 100);
    chart->Draw(canvas, plot);
    const std::vector<TRectF> drawn = FilledRects(canvas);
    ASSERT_EQ(drawn.size(), 1u) << c.Name;
    ExpectRect(drawn[0], want, c.Name);
    // Hit where drawn: a point just inside each edge hits, just outside misses.
    EXPECT_TRUE(chart->IsSelectable(TRectF(want.Right - 0.5f, cy, want.Right - 0.5f, cy))) << c.Name;
    // The probes lie on the marker's centre lines, where an ellipse touches its bounds. Half a
    // pixel either way from the edge then separates a hit from a miss for the ellipse as for its
    // rectangle.
    EXPECT_FALSE(chart->IsSelectable(TRectF(want.Right + 0.5f, cy, want.Right + 0.5f, cy))) << c.Name;
    EXPECT_TRUE(chart->IsSelectable(TRectF(cx, want.Top + 0.5f, cx, want.Top + 0.5f))) << c.Name;
    EXPECT_FALSE(chart->IsSelectable(TRectF(cx, want.Top - 0.5f, cx, want.Top - 0.5f))) << c.Name;
  }
}

TEST(TQVPointChart, EveryShapeStyleIsDrawnInTheMarkerRectangle) {
  // Relies on the style constants being consecutive from ssRectangle to ssFramedDiamond. A style
  // added after the last one is not covered until this bound moves.
  for (int style = ssRectangle; style <= ssFramedDiamond; ++style) {
    TComponent form(nullptr);
    auto* chart = MakeSeries<TQVPointChart>(form);
    chart->SetFixedSizePoints(true);
    chart->GetPointsInfo()->SetStyle(static_cast<TQVShapeStyle>(style));
    // 20 by 10 pixels around the centre (50, 50) give the rectangle 40..60 by 45..55 expected
    // below. Unequal sides reveal a swap of width and height.
    chart->GetPointsInfo()->SetWidth(20);
    chart->GetPointsInfo()->SetHeight(10);
    chart->GetValues()->Add(5, 5);
    TRecordingCanvas canvas(100, 100);
    chart->Draw(canvas, TRectF(0, 0, 100, 100));
    const std::vector<TRectF> drawn = FilledRects(canvas);
    // Not a count of one, because a style may be made of several fills.
    ASSERT_FALSE(drawn.empty()) << style;
    // The outer shape fills the marker rectangle (its bounds: a triangle or a star touches every side).
    ExpectRect(drawn[0], TRectF(40, 45, 60, 55), "style " + std::to_string(style));
  }
}

TEST(TQVPointChart, OneValueDrawsItsMarkerAndLabelsComeFromTheMarkers) {
  TComponent form(nullptr);
  auto* chart = MakeSeries<TQVPointChart>(form);
  chart->GetValues()->Add(5, 5, "five");
  TRecordingCanvas canvas(100, 100);
  chart->Draw(canvas, TRectF(0, 0, 100, 100));
  EXPECT_EQ(FilledRects(canvas).size(), 1u);
  ASSERT_EQ(canvas.CountOf("FillText"), 1);
  // One text line above the marker's centre.
  const TRectF label = canvas.OpsNamed("FillText")[0]->Rect;
  EXPECT_NEAR(label.CenterPoint().X, 50, 0.01);
  // The line height is taken as 1.2 times the font size, and the label's centre lies one such
  // height above the marker's.
  EXPECT_NEAR(label.CenterPoint().Y, 50 - canvas.Font()->GetSize() * 1.2f, 0.01);

  // With a line and hidden markers the line's walk labels; with visible markers only the markers do.
  chart->GetValues()->Add(8, 2, "two");
  chart->SetLineChartElements({bcLine});
  // The canvas keeps adding to its operations, so without clearing it the texts of the earlier
  // drawing would be counted again.
  canvas.Clear();
  chart->Draw(canvas, TRectF(0, 0, 100, 100));
  // Two values, two texts: four would mean that the line and the markers had both written the
  // labels.
  EXPECT_EQ(canvas.CountOf("FillText"), 2);
  // With the markers hidden the labels must not disappear with them; the count stays at two
  // although no marker is filled.
  chart->GetPointsInfo()->SetVisible(false);
  canvas.Clear();
  chart->Draw(canvas, TRectF(0, 0, 100, 100));
  EXPECT_EQ(canvas.CountOf("FillText"), 2);
  EXPECT_TRUE(FilledRects(canvas).empty());
}

TEST(TQVPointChart, ACustomDrawingHandlerSeesTheMarkerAndCanLeaveItOut) {
  TComponent form(nullptr);
  auto* chart = MakeSeries<TQVPointChart>(form);
  chart->SetFixedSizePoints(true);
  chart->GetValues()->Add(2, 2, "a");
  chart->GetValues()->Add(6, 6, "b");
  std::vector<TRectF> seen;
  // Called with the marker's rectangle before it is drawn. Setting DefaultDraw to false drops the
  // marker and its label together, while the handler is still called for that value.
  chart->SetOnCustomDrawValue([&](TObject*, TCanvas&, const TRectF& R, TQVChartValue* V, bool& DefaultDraw) {
    seen.push_back(R);
    DefaultDraw = V->GetCaption() != "a";
  });
  TRecordingCanvas canvas(100, 100);
  chart->Draw(canvas, TRectF(0, 0, 100, 100));
  ASSERT_EQ(seen.size(), 2u);
  // The value (2, 2) maps to pixel (20, 80), and the default size of 10 reaches 5 pixels to each
  // side.
  ExpectRect(seen[0], TRectF(15, 75, 25, 85), "handler rectangle");
  EXPECT_EQ(FilledRects(canvas).size(), 1u);
  ASSERT_EQ(canvas.CountOf("FillText"), 1);
  EXPECT_EQ(canvas.OpsNamed("FillText")[0]->Text, "b");
}

TEST(TQVPointChart, RepeatsAtOnePixelAreLeftOutOnlyWhereNoPixelChanges) {
  struct TCase {
    const char* Name;
    float Opacity;
    bool Captions;
    // Opaque repeats at one pixel change nothing, so 400 values at two places leave 2 markers.
    // Translucent markers build up with each repeat and labelled ones bring their own text, so in
    // both cases the 400 are drawn.
    int Expected;
  } cases[] = {{"plain", 1, false, 2}, {"translucent", 0.5f, false, 400}, {"labelled", 1, true, 400}};
  for (const TCase& c : cases) {
    TComponent form(nullptr);
    auto* chart = MakeSeries<TQVPointChart>(form);
    chart->SetFixedSizePoints(true);
    // With one colour per value a repeat could change the pixels, so value colours are off to make
    // the markers truly alike.
    chart->SetOptions(chart->GetOptions() - coValueColors);
    chart->SetOpacity(c.Opacity);
    chart->GetPointsInfo()->SetStyle(ssEllipse);
    // 200 values at one place, then 200 at another.
    for (int i = 0; i < 400; ++i) chart->GetValues()->Add(i < 200 ? 3 : 7, 5, c.Captions ? "x" : "");
    TRecordingCanvas canvas(100, 100);
    chart->Draw(canvas, TRectF(0, 0, 100, 100));
    EXPECT_EQ(static_cast<int>(FilledRects(canvas).size()), c.Expected) << c.Name;
  }
  // A marker drawn over the first one in between: the repeat after it is drawn again, on top.
  TComponent form(nullptr);
  auto* chart = MakeSeries<TQVPointChart>(form);
  chart->SetFixedSizePoints(true);
  chart->SetOptions(chart->GetOptions() - coValueColors);
  // Value 150 lies at pixel 53 and covers 48..58, which overlaps the 45..55 of the others. The
  // marker after it is needed to restore the order of painting: first, odd one, repeat, so 3 in
  // all.
  for (int i = 0; i < 300; ++i) chart->GetValues()->Add(i == 150 ? 5.3 : 5, 5);
  TRecordingCanvas canvas(100, 100);
  chart->Draw(canvas, TRectF(0, 0, 100, 100));
  EXPECT_EQ(FilledRects(canvas).size(), 3u);
}

TEST(TQVPointChart, StampedMarkersPaintWhatDrawnShapesPaint) {
  // The raster canvas copies one rasterised marker; the picture is that of markers drawn one by one (to a
  // few levels of rounding).
  auto render = [](bool Stamped) {
    TComponent form(nullptr);
    auto* chart = MakeSeries<TQVPointChart>(form);
    chart->SetFixedSizePoints(true);
    chart->SetOptions(chart->GetOptions() - coValueColors);
    chart->SetColor(0xFF2060C0);
    chart->GetPointsInfo()->SetStyle(ssEllipse);
    chart->GetPointsInfo()->SetWidth(7);
    chart->GetPointsInfo()->SetHeight(7);
    // Steps of 2.7 pixels across and 11 down put the centres at varying fractions of a pixel
    // across, so a stamp copied only to whole pixels would show up as a difference.
    for (int i = 0; i < 30; ++i) chart->GetValues()->Add(1 + i * 0.27, 2 + (i % 7) * 1.1);
    if (!Stamped)
      chart->SetOnCustomDrawValue([](TObject*, TCanvas& C, const TRectF& R, TQVChartValue*, bool& D) {
        // The handler paints the same ellipse itself and turns the default drawing off, so these
        // markers do not go through the stamped path.
        DrawShape(C, R, nullptr, ssEllipse);
        D = false;
      });
    auto canvas = TCairoCanvas::CreateImage(100, 100);
    // Both pictures need the same opaque ground, or the channels compared below would not be
    // comparable.
    canvas->Clear(TAlphaColors::White);
    chart->Draw(*canvas, TRectF(0, 0, 100, 100));
    return canvas->ToBitmap();
  };
  const std::unique_ptr<TBitmap> a = render(true), b = render(false);
  int worst = 0;
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 100; ++x) {
      const TAlphaColor p = a->Pixel(x, y), q = b->Pixel(x, y);
      int d = 0;
      // The four 8-bit channels are compared one at a time. They are converted to int before
      // subtracting, since an unsigned difference would wrap round when the second is larger.
      for (int s = 0; s < 32; s += 8) d = std::max(d, std::abs(int((p >> s) & 255) - int((q >> s) & 255)));
      worst = std::max(worst, d);
    }
  EXPECT_LE(worst, 6);  // rounding of the composited levels only
}

// Fixed-size markers at the ends of automatic ranges keep their whole size inside the plot: the axes leave
// half a marker (and its outline) in pixels at each automatic end; fixed ends and zoomed windows stay as set.
TEST(TQVPointChart, FixedSizeMarkersAtThePlotEdgesAreDrawnWhole) {
  TComponent form(nullptr);
  auto* panel = new TQVChartPanel(&form);
  panel->SetBounds(0, 0, 400, 300);
  auto* chart = new TQVPointChart(&form);
  chart->SetPanel(panel);
  chart->SetFixedSizePoints(true);
  chart->GetPointsInfo()->SetWidth(12);
  chart->GetPointsInfo()->SetHeight(8);
  chart->GetValues()->Add(0, 0);
  chart->GetValues()->Add(10, 5);
  TOffscreenHost host(panel);
  TRecordingCanvas canvas(400, 300);
  host.PaintTo(canvas);
  const TRectF plot = panel->GetChartRect();
  TQVChartAxis* bottom = panel->GetBottomAxis();
  TQVChartAxis* left = panel->GetLeftAxis();
  EXPECT_GE(bottom->AxisToPixel(0), plot.Left + 6);
  EXPECT_LE(bottom->AxisToPixel(10), plot.Right - 6);
  EXPECT_LE(left->AxisToPixel(0), plot.Bottom - 4);
  EXPECT_GE(left->AxisToPixel(5), plot.Top + 4);
  // Not far inside either: a few pixels, not a tenth of the plot.
  EXPECT_LE(bottom->AxisToPixel(0), plot.Left + 9);
  // Clicks find the marker where it is drawn.
  EXPECT_TRUE(chart->IsSelectable(TRectF(bottom->AxisToPixel(0) - 1, left->AxisToPixel(0) - 1,
                                         bottom->AxisToPixel(0) + 1, left->AxisToPixel(0) + 1)));
  // A fixed range end gets no margin.
  bottom->SetOptions(bottom->GetOptions() - aoAutoMinimum);
  bottom->SetMinimum(0);
  host.PaintTo(canvas);
  EXPECT_NEAR(bottom->AxisToPixel(0), panel->GetChartRect().Left, 1);
  host.SetRoot(static_cast<TControl*>(nullptr));
}

TEST(TQVPointChart, SettingsDefaultsAndAssignment) {
  TComponent form(nullptr);
  auto* chart = new TQVPointChart(&form);
  // Pins the whole set of default options as one number, so a change to any default shows here.
  // The line and area series below are held to their own numbers.
  EXPECT_EQ(chart->GetOptions().ToInt(), 1815);
  EXPECT_TRUE(chart->GetLineChartElements().Empty());
  EXPECT_FALSE(chart->GetValues()->GetSorted());
  // A new series and its marker brush start from the same colour.
  EXPECT_EQ(chart->GetColor(), chart->GetPointsInfo()->GetBrush()->GetColor());
  TQVCustomChartPointInfo* info = chart->GetPointsInfo();
  EXPECT_EQ(info->GetWidth(), 10);
  // A negative width becomes 0. The width stays at 0 from here on, and the copy at the end must
  // take it over.
  info->SetWidth(-3);
  EXPECT_EQ(info->GetWidth(), 0);
  // Not every style is accepted as a default: ssTriangleUp leaves the default at ssRectangle,
  // while ssStar is taken.
  info->SetDefaultStyle(ssTriangleUp);
  EXPECT_EQ(info->GetDefaultStyle(), ssRectangle);
  info->SetDefaultStyle(ssStar);
  EXPECT_EQ(info->GetDefaultStyle(), ssStar);
  auto* line = new TQVLineChart(&form);
  EXPECT_EQ(line->GetOptions().ToInt(), 1939);
  auto* area = new TQVAreaChart(&form);
  EXPECT_EQ(area->GetOptions().ToInt(), 1811);

  auto* copy = new TQVPointChart(&form);
  chart->SetFixedSizePoints(true);
  info->SetStyle(ssHexagon);
  // Assign has to reach into the marker settings as well, so the style and width set on them are
  // checked next to the series' own property.
  copy->Assign(chart);
  EXPECT_TRUE(copy->GetFixedSizePoints());
  EXPECT_EQ(copy->GetPointsInfo()->GetStyle(), ssHexagon);
  EXPECT_EQ(copy->GetPointsInfo()->GetWidth(), 0);
}

TEST(TQVScatterChart, FillsOneClosedOutlineUnderItsMarkersAndDrawsStepsStraight) {
  TComponent form(nullptr);
  auto* chart = MakeSeries<TQVScatterChart>(form);
  chart->SetOptions(chart->GetOptions() - coValueColors);  // one run for the outline
  EXPECT_EQ(chart->GetLineStyle(), lcsSmooth);
  EXPECT_EQ(chart->GetLineChartElements(), TBasicCharts{bcArea});
  chart->GetValues()->Add(2, 2);
  chart->GetValues()->Add(8, 2);
  chart->GetValues()->Add(5, 8);
  // Straight segments keep the outline to the values' own points; the default smooth style would
  // not give a polygon of four points.
  chart->SetLineStyle(lcsStraight);
  TRecordingCanvas canvas(100, 100);
  chart->Draw(canvas, TRectF(0, 0, 100, 100));
  // One polygon through the points in their order, closed, then the three markers.
  ASSERT_GE(canvas.CountOf("FillPolygon"), 1);
  // The area lies under the markers and is therefore the first polygon recorded, whatever the
  // markers add after it.
  const TRecordedOp* area = canvas.OpsNamed("FillPolygon")[0];
  ASSERT_EQ(area->Points.size(), 4u);
  EXPECT_EQ(area->Points[0], TPointF(20, 80));
  // Three values give four points, because the first one, (2, 2) at pixel (20, 80), is repeated to
  // close the outline.
  EXPECT_EQ(area->Points[3], TPointF(20, 80));
  // The outline alone, with a step style, is the closed straight line.
  chart->SetLineChartElements({bcLine});
  // The outline does not follow the steps, but the property keeps the style it was given, as the
  // last check confirms.
  chart->SetLineStyle(lcsStepHorizontal);
  canvas.Clear();
  chart->Draw(canvas, TRectF(0, 0, 100, 100));
  ASSERT_EQ(canvas.CountOf("DrawPolyline"), 1);
  const std::vector<TPointF> outline = canvas.OpsNamed("DrawPolyline")[0]->Points;
  EXPECT_EQ(outline, (std::vector<TPointF>{{20, 80}, {80, 80}, {50, 20}, {20, 80}}));
  EXPECT_EQ(chart->GetLineStyle(), lcsStepHorizontal);
}

TEST(TQVPointChart, FormsRoundTrip) {
  TForm form;
  auto* chart = new TQVPointChart(&form);
  chart->SetName("Points1");
  chart->SetFixedSizePoints(true);
  chart->GetPointsInfo()->SetStyle(ssDiamond);
  chart->GetPointsInfo()->SetWidth(7);
  chart->SetLineChartElements({bcLine});
  chart->GetValues()->Add(1, 2, "a");
  chart->GetValues()->Add(3, 4, "b");
  auto* scatter = new TQVScatterChart(&form);
  // Only the name and one value are set, so reading must give back the scatter's own defaults,
  // smooth and bcArea, and not those of the point series.
  scatter->SetName("Scatter1");
  scatter->GetValues()->Add(5, 6);
  const std::string text = WriteForm(form);
  const std::unique_ptr<TForm> back = ReadForm(text);
  // Equal text after reading and writing again shows that nothing saved was lost or altered on the
  // way.
  EXPECT_EQ(WriteForm(*back), text);
  // The cast gives null when the name is not found or the component was read back as another
  // class, and the check below stops the test in both cases.
  auto* read = dynamic_cast<TQVPointChart*>(back->FindComponent("Points1"));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->GetFixedSizePoints());
  EXPECT_EQ(read->GetPointsInfo()->GetStyle(), ssDiamond);
  EXPECT_EQ(read->GetPointsInfo()->GetWidth(), 7);
  EXPECT_EQ(read->GetValues()->Count(), 2);
  auto* readScatter = dynamic_cast<TQVScatterChart*>(back->FindComponent("Scatter1"));
  ASSERT_NE(readScatter, nullptr);
  EXPECT_EQ(readScatter->GetLineStyle(), lcsSmooth);
  EXPECT_EQ(readScatter->GetLineChartElements(), TBasicCharts{bcArea});
}
