/*
 * Checks what a series puts on a recording canvas and which values a pixel rectangle selects.
 * TMarkerChart draws a 4 by 4 square per value, centred on the pixel its axes give, so the
 * recorded FillRect operations show both the index window and the mapping. The tests set axis
 * ranges, zoom, pen and options, then paint, draw or select, and compare pixels worked out by hand
 * for bounds of 100 by 75 or for an explicit rectangle. Ranges must be up to date before pixels
 * are mapped: painting sees to that itself, while the selection tests update the axes in their
 * fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ChartTestSupport.h"
#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartPanel.h"
#include "qv/rtl.h"
#include "qv/ui.h"
#include "qv/ui/PathData.h"
#include "qv/ui/Platform.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;
using qvtest::TMarkerChart;
using qvtest::TRecordingListener;
using qvtest::TTestChart;

namespace qvtest {

// Two dimensions: index 0 is mapped through the horizontal axis and index 1 through the vertical
// one in TMarkerChart::InternalDraw.
TTestXYValues::TTestXYValues(TPersistent* AOwner) : TQVChartValues(AOwner, TQVChartValue::StaticClass()) {
  SetDimensionCount(2);
}

QV_DEFINE_CLASS(TMarkerChart, TQVCustomChart, (MakeInstance<TMarkerChart, TComponent>),
                &TQVCustomChart::PublishChartProperties, ctPoint)

TMarkerChart::TMarkerChart(TComponent* AOwner) : TQVCustomChart(AOwner) { RecreateChartValues(); }

// The value stays with the collection; the returned pointer is there for further settings.
TQVChartValue* TMarkerChart::AddXY(double X, double Y, const std::string& Caption) {
  return GetValues()->Add({X, Y}, Caption);
}

// A base class constructor cannot reach this override, which is why the TMarkerChart constructor
// calls RecreateChartValues itself.
std::unique_ptr<TQVChartValues> TMarkerChart::CreateChartValues() {
  auto values = std::make_unique<TTestXYValues>(this);
  values->SetSorted(true);
  return values;
}

// Draws the values of the index window, both ends included, and notes their indexes. The list is
// emptied first, so it describes the latest drawing even when that one fails half way.
void TMarkerChart::InternalDraw(TCanvas& Canvas, const TRectF& ARect) {
  TQVCustomChart::InternalDraw(Canvas, ARect);
  DrawnIndexes.clear();
  for (int32_t i = GetFirstIndex(); i <= GetLastIndex(); ++i) {
    const TQVChartValue* value = GetValues()->GetItem(i);
    SetCanvasResources(Canvas, value, true, true);
    const float x = GetHorizontalAxis()->AxisToPixel(value->GetValue(0), ARect);
    const float y = GetVerticalAxis()->AxisToPixel(value->GetValue(1), ARect);
    Canvas.FillRect(TRectF(x - 2, y - 2, x + 2, y + 2));
    // Noted before the throw, so a failing drawing leaves exactly the first index of the window in
    // the list.
    DrawnIndexes.push_back(i);
    if (ThrowInDraw) throw Exception("drawing failed");
  }
}

void TMarkerChart::AfterPaint() {
  TQVCustomChart::AfterPaint();
  // Read after the inherited call, so these fields hold what the canvas stroke looks like once the
  // series has finished with it.
  ThicknessAfterPaint = Canvas()->Stroke()->GetThickness();
  DashAfterPaint = Canvas()->Stroke()->GetDash();
}

}  // namespace qvtest

namespace {

// A mark reaches 2 pixels to every side of its value, so its centre is the pixel the axes gave.
TPointF CentreOf(const TRecordedOp* Op) { return CanvasCenterPoint(Op->Rect); }

// Both ends are included, and From greater than To gives an empty list.
std::vector<int32_t> Indexes(int32_t From, int32_t To) {
  std::vector<int32_t> result;
  for (int32_t i = From; i <= To; ++i) result.push_back(i);
  return result;
}

std::set<int32_t> SelectedOf(const TQVCustomChart& Chart) {
  std::set<int32_t> result;
  for (int32_t i = 0; i < Chart.GetValues()->Count(); ++i)
    if (Chart.GetValues()->GetItem(i)->GetSelected()) result.insert(i);
  return result;
}

// A stand-alone series of ten values X = Y = 0..9 whose own axes have their ranges (0..9 both).
struct TenValues : testing::Test {
  TMarkerChart Chart{nullptr};
  TenValues() {
    for (int i = 0; i < 10; ++i) Chart.AddXY(i, i);
    // Nothing is painted in these tests, so the automatic ranges have to be brought to 0..9 here;
    // selecting maps pixels through them.
    Chart.GetHorizontalAxis()->UpdateAxisValues();
    Chart.GetVerticalAxis()->UpdateAxisValues();
  }
};

}  // namespace

// ---- painting and drawing

TEST(SeriesDrawing, AStandAloneSeriesPaintsItsWindowIntoItsBoundsThroughItsOwnAxes) {
  TMarkerChart chart(nullptr);
  for (int i = 0; i < 10; ++i) chart.AddXY(i, 2 * i);
  chart.GetPen()->SetThickness(4);
  chart.GetPen()->SetDash(sdaDash);
  // The ranges must be stale at this point, or the check after painting would prove nothing.
  ASSERT_TRUE(chart.GetVerticalAxis()->GetNeedAxisUpdate());
  TRectF drawn;
  chart.SetOnDraw([&](TObject*, TCanvas&, const TRectF& R) { drawn = R; });
  TRecordingCanvas canvas(200, 200);
  chart.PaintTree(canvas);

  // The stale ranges were brought up to date, the rectangle is the bounds less half the pen.
  EXPECT_FALSE(chart.GetVerticalAxis()->GetNeedAxisUpdate());
  EXPECT_EQ(chart.GetVerticalAxis()->GetMaximum(), 18);
  // The bounds are 100 by 75 and the pen is 4 thick, so 2 pixels go off every side.
  EXPECT_EQ(drawn, TRectF(2, 2, 98, 73));
  std::vector<const TRecordedOp*> marks = canvas.OpsNamed("FillRect");
  // Fatal, because front(), back() and marks[3] below need the ten entries.
  ASSERT_EQ(marks.size(), 10u);
  // The smallest value, (0, 0), lands in the bottom left corner since pixels grow downwards while
  // values grow upwards. The largest, (9, 18), lands in the top right one.
  EXPECT_EQ(CentreOf(marks.front()), TPointF(2, 73));
  EXPECT_EQ(CentreOf(marks.back()), TPointF(98, 2));
  EXPECT_EQ(marks[3]->Color, chart.GetValues()->GetItem(3)->GetColor());  // coValueColors
  // The pen was 4 thick and dashed, yet the canvas is back at a solid stroke of 1 by the end of
  // AfterPaint.
  EXPECT_EQ(chart.ThicknessAfterPaint, 1);
  EXPECT_EQ(chart.DashAfterPaint, sdaSolid);

  // Zoomed to 2.5..4.5: one value before the window and the first one after it.
  chart.GetHorizontalAxis()->Zoom(3.5, 4.5);
  canvas.Clear();
  chart.PaintTree(canvas);
  // The first value from 2.5 up is 3, less one gives index 2; the first value above 4.5 is 5.
  EXPECT_EQ(chart.DrawnIndexes, Indexes(2, 5));
  EXPECT_EQ(canvas.CountOf("FillRect"), 4);

  // Without a pen the whole bounds; invisible, nothing.
  chart.GetPen()->SetKind(bkNone);
  chart.PaintTree(canvas);
  EXPECT_EQ(drawn, TRectF(0, 0, 100, 75));
  chart.SetVisible(false);
  canvas.Clear();
  chart.PaintTree(canvas);
  EXPECT_EQ(canvas.CountOf("FillRect"), 0);
}

TEST(SeriesDrawing, ASeriesWithoutBothAxesIsNotPainted) {
  TComponent form(nullptr);
  auto* panel = new TQVCustomChartPanel(&form);
  auto* chart = new TMarkerChart(&form);
  chart->AddXY(1, 1);
  chart->SetPanel(panel);
  chart->SetAlign(alNone);  // sized here rather than by the panel's layout
  chart->SetBounds(0, 0, 100, 75);
  // No axis has been given for haOther, so the series has no horizontal axis until haBottom brings
  // back the one of the panel.
  chart->SetHorizAxis(haOther);
  TRecordingCanvas canvas(200, 200);
  int draws = 0;
  chart->SetOnDraw([&](TObject*, TCanvas&, const TRectF&) { ++draws; });
  chart->PaintTree(canvas);
  EXPECT_EQ(draws, 0);
  chart->SetHorizAxis(haBottom);
  chart->PaintTree(canvas);
  EXPECT_EQ(draws, 1);
}

// Borrows two axes for a single drawing, once with success and once with an exception, and expects
// the same state afterwards in both rounds. The restoring therefore has to happen on the way out
// of a throw as well.
TEST(SeriesDrawing, DrawingThroughOtherAxesMapsThroughThemAndPutsEverythingBack) {
  TMarkerChart chart(nullptr);
  for (int i = 0; i < 10; ++i) chart.AddXY(i, i);
  TQVChartAxis vertical(nullptr), horizontal(nullptr);
  vertical.SetLocation(calLeft);
  horizontal.SetLocation(calBottom);
  vertical.SetVisible(false);
  horizontal.SetVisible(false);
  horizontal.SetMinimum(0);
  horizontal.SetMaximum(100);
  horizontal.SetZoomMaximum(4);  // a fixed range zoomed to 0..4
  int changes = 0;
  chart.SetOnChange([&](TObject*) { ++changes; });
  TRecordingCanvas canvas(200, 200);

  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "drawing raises" : "drawing succeeds");
    chart.ThrowInDraw = fail;
    canvas.Clear();
    // Marked stale in each round, so that each drawing has to work out the range again.
    vertical.SetNeedAxisUpdate(true);
    if (fail)
      EXPECT_THROW(chart.Draw(canvas, TRectF(0, 0, 100, 100), &vertical, &horizontal, true, true), Exception);
    else
      chart.Draw(canvas, TRectF(0, 0, 100, 100), &vertical, &horizontal, true, true);
    // Drawn through the given axes: the automatic one took the series' range, the zoomed one gave the window.
    EXPECT_EQ(vertical.GetMaximum(), 9);
    // The window 0..4 starts at index 0, as there is none before it, and ends with 5, the first
    // value above 4. The failing round stops after index 0.
    EXPECT_EQ(chart.DrawnIndexes, fail ? Indexes(0, 0) : Indexes(0, 5));
    if (!fail) {
      // Value 1 in a window of 0..4 over 100 pixels lies at a quarter of the width.
      EXPECT_EQ(CentreOf(canvas.OpsNamed("FillRect")[1]).X, 25);
    }
    // Everything is back: the own axes, their window, the given axes' series lists and visibility, the state.
    EXPECT_EQ(chart.GetVerticalAxis(), chart.GetLocalVerticalAxis());
    EXPECT_EQ(chart.GetHorizontalAxis(), chart.GetLocalHorizontalAxis());
    EXPECT_EQ(chart.GetFirstIndex(), 0);
    EXPECT_EQ(chart.GetLastIndex(), 9);
    EXPECT_EQ(vertical.GetCharts()->Count(), 0);
    EXPECT_EQ(horizontal.GetCharts()->Count(), 0);
    EXPECT_FALSE(vertical.GetVisible());
    EXPECT_FALSE(horizontal.GetVisible());
    EXPECT_EQ(chart.GetState(), cstIdle);
  }
  // Swapping the axes back and forth stays silent in both rounds; the caption change then shows
  // that OnChange is connected again.
  EXPECT_EQ(changes, 0);
  chart.SetCaption("after");
  EXPECT_EQ(changes, 1);

  // Null axes leave the own ones in place.
  chart.ThrowInDraw = false;
  chart.Draw(canvas, TRectF(0, 0, 100, 100), nullptr, nullptr, false, false);
  EXPECT_EQ(chart.DrawnIndexes, Indexes(0, 9));
  EXPECT_EQ(chart.GetHorizontalAxis(), chart.GetLocalHorizontalAxis());
}

namespace {

// One axis arrangement for the DrawAxes test. An inward position other than 0 moves the vertical
// axis into the plot, where it no longer takes room at the edge.
struct TAxesCase {
  const char* Name;
  TQVChartAxisLocation VertLocation, HorizLocation;
  bool VertVisible, HorizVisible;
  int32_t VertInward;
};

}  // namespace

// The expected plot is the area less a margin on each side: the measured room where a visible axis
// stands at that edge, and 10 pixels elsewhere.
TEST(SeriesDrawing, DrawAxesCutsTheRoomTheVisibleAxesMeasuredAndDrawsThemBesideThePlot) {
  const TAxesCase cases[] = {
      {"left and bottom", calLeft, calBottom, true, true, 0},
      {"right and top", calRight, calTop, true, true, 0},
      {"vertical axis moved inwards", calLeft, calBottom, true, true, 50},
      {"vertical axis invisible", calLeft, calBottom, false, true, 0},
      {"both invisible", calLeft, calBottom, false, false, 0},
  };
  const TRectF area(20, 30, 420, 330);
  for (const TAxesCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestChart chart(nullptr);
    TQVChartAxis vertical(nullptr), horizontal(nullptr);
    vertical.SetLocation(c.VertLocation);
    horizontal.SetLocation(c.HorizLocation);
    for (TQVChartAxis* axis : {&vertical, &horizontal}) {
      axis->SetMinimum(0);
      axis->SetMaximum(100);
      axis->GetTitle()->SetText("Units");
    }
    vertical.SetVisible(c.VertVisible);
    horizontal.SetVisible(c.HorizVisible);
    vertical.SetInwardPosition(c.VertInward);
    TRecordingCanvas canvas(500, 400);
    // The room each axis needs, as its measuring pass gives it for the area.
    vertical.CalculateBounds(canvas, area);
    horizontal.CalculateBounds(canvas, area);
    const float vRoom = vertical.GetWidth(), hRoom = horizontal.GetHeight();
    // A room of 10 or less could not be told from the plain margin, and the cases would prove
    // nothing.
    ASSERT_GT(vRoom, 10);
    ASSERT_GT(hRoom, 10);
    TRectF vDrawn, hDrawn;
    int vDraws = 0, hDraws = 0;
    vertical.SetOnDraw([&](TObject*, TCanvas&, const TRectF& R) { vDrawn = R, ++vDraws; });
    horizontal.SetOnDraw([&](TObject*, TCanvas&, const TRectF& R) { hDrawn = R, ++hDraws; });

    const TRectF plot = chart.DrawAxes(canvas, area, &vertical, &horizontal);
    // Visible but moved inwards, the axis is still drawn, though the left and right margins stay
    // at 10. With the area at 20..420 the plot then runs from 30 to 410.
    const bool vCuts = c.VertVisible && c.VertInward == 0;
    const float left = vCuts && c.VertLocation == calLeft ? vRoom : 10;
    const float right = vCuts && c.VertLocation == calRight ? vRoom : 10;
    const float top = c.HorizVisible && c.HorizLocation == calTop ? hRoom : 10;
    const float bottom = c.HorizVisible && c.HorizLocation == calBottom ? hRoom : 10;
    EXPECT_EQ(plot, TRectF(area.Left + left, area.Top + top, area.Right - right, area.Bottom - bottom));
    EXPECT_EQ(vDraws, c.VertVisible ? 1 : 0);
    EXPECT_EQ(hDraws, c.HorizVisible ? 1 : 0);
    if (c.HorizVisible) {
      // The horizontal axis gets the width of the plot and reaches down to the edge of the area,
      // where its labels have room. The vertical one below reaches out to the left edge in the
      // same way.
      EXPECT_EQ(hDrawn, TRectF(plot.Left, plot.Top, plot.Right, area.Bottom));
    }
    if (c.VertVisible) {
      EXPECT_EQ(vDrawn, TRectF(area.Left, plot.Top, plot.Right, plot.Bottom));
    }
  }
}

// ---- canvas resources

namespace {

// One row of settings with the stroke thickness, font size and fill that must result. The starting
// points are a pen of 1 and a font of 12.
struct TResourcesCase {
  const char* Name;
  double HorizZoom, VertZoom;  // zoom amounts, 1 = not zoomed
  TChartOptions Options;
  bool FontFlag, PenFlag, Selected;
  float Thickness, FontSize;
  enum { SeriesColor, ValueColor, SelectionColor } Fill;
};

}  // namespace

TEST(SeriesDrawing, CanvasResourcesFollowZoomSelectionAndValueColours) {
  // The options under test are taken out first, so each row switches on just what it is about.
  const TChartOptions plain = DefaultChartOptions - coValueColors - coSelectionBrush - coSelectionPen;
  const TChartOptions zooming = plain + coZoomPen + coZoomFont;
  // The zoom factor is the root of the summed squares: amounts 3 and 4 give 5, hence pen 5 and
  // font 60. Amounts 3 and 1 give 3.1623, and the font of 37.9 comes out as 38. Unzoomed stays at
  // 1 rather than the root of 2. The selection pen adds 1 after zooming, so zoomed and selected
  // gives 6, not 10. The selection colour wins over the value colour, and the pen flag has no say
  // in the fill.
  const TResourcesCase cases[] = {
      {"not zoomed", 1, 1, zooming, true, true, false, 1, 12, TResourcesCase::SeriesColor},
      {"zoom amounts 3 and 4", 3, 4, zooming, true, true, false, 5, 60, TResourcesCase::SeriesColor},
      {"only one axis zoomed", 3, 1, zooming, true, true, false, 3.1622777f, 38, TResourcesCase::SeriesColor},
      {"zoomed without the zoom options", 3, 4, plain, true, true, false, 1, 12, TResourcesCase::SeriesColor},
      {"zoomed without the flags", 3, 4, zooming, false, false, false, 1, 12, TResourcesCase::SeriesColor},
      {"value colours", 1, 1, plain + coValueColors, true, true, false, 1, 12, TResourcesCase::ValueColor},
      {"selected, selection pen and brush", 1, 1, DefaultChartOptions, true, true, true, 2, 12,
       TResourcesCase::SelectionColor},
      {"selected, pen flag off", 1, 1, DefaultChartOptions, true, false, true, 1, 12, TResourcesCase::SelectionColor},
      {"selected without selection options", 1, 1, plain, true, true, true, 1, 12, TResourcesCase::SeriesColor},
      {"zoomed and selected", 3, 4, zooming + coSelectionPen, true, true, true, 6, 60, TResourcesCase::SeriesColor},
  };
  for (const TResourcesCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestChart chart(nullptr);
    chart.SetColor(0xFF112233);
    chart.SetSelectionColor(0xFFAABBCC);
    chart.SetOptions(c.Options);
    chart.GetPen()->SetDash(sdaDot);
    chart.GetPen()->SetCap(scRound);
    // The colour is given outright, so it differs from the series colour and does not depend on
    // the colour rotation.
    TQVChartValue* value = chart.GetValues()->Add(6, "", 0xFF445566);
    value->SetSelected(c.Selected);
    for (TQVChartAxis* axis : {chart.GetHorizontalAxis(), chart.GetVerticalAxis()}) {
      axis->SetMinimum(0);
      axis->SetMaximum(12);
    }
    // The range 0..12 is zoomed around its middle, where the value lies. An amount of 1 keeps the
    // whole range.
    chart.GetHorizontalAxis()->Zoom(6, c.HorizZoom);
    chart.GetVerticalAxis()->Zoom(6, c.VertZoom);
    TRecordingCanvas canvas;
    chart.SetCanvasResources(canvas, value, c.FontFlag, c.PenFlag);
    EXPECT_FLOAT_EQ(canvas.Stroke()->GetThickness(), c.Thickness);
    EXPECT_EQ(canvas.Stroke()->GetDash(), sdaDot);
    EXPECT_EQ(canvas.Stroke()->GetCap(), scRound);
    EXPECT_EQ(canvas.Font()->GetSize(), c.FontSize);
    const TAlphaColor fill = c.Fill == TResourcesCase::SeriesColor  ? 0xFF112233u
                             : c.Fill == TResourcesCase::ValueColor ? 0xFF445566u
                                                                    : 0xFFAABBCCu;
    EXPECT_EQ(canvas.Fill()->GetColor(), fill);
  }
}

TEST(SeriesDrawing, CanvasResourcesWithoutValueAreTheSeriesOwn) {
  TTestChart chart(nullptr);
  chart.SetColor(0xFF00AA00);
  chart.GetFont()->SetSize(17);
  chart.GetPen()->SetThickness(3);
  chart.GetPen()->SetColor(0xFF0000AA);
  TRecordingCanvas canvas;
  chart.SetCanvasResources(canvas, nullptr, true, true);
  EXPECT_EQ(canvas.Fill()->GetColor(), 0xFF00AA00u);
  EXPECT_EQ(canvas.Stroke()->GetColor(), 0xFF0000AAu);
  EXPECT_EQ(canvas.Stroke()->GetThickness(), 3);
  EXPECT_EQ(canvas.Font()->GetSize(), 17);
  // An axis zoomed into a window of no width gives no factor beyond 1.
  chart.SetOptions(chart.GetOptions() + coZoomPen);
  TQVChartAxis* axis = chart.GetHorizontalAxis();
  axis->SetMinimum(0);
  // NaN spreads through arithmetic, so a zoom factor worked out from this range would reach the
  // stroke. The check asks for a finite thickness and for no particular one.
  axis->SetMaximum(NaN);
  chart.SetCanvasResources(canvas, nullptr, true, true);
  EXPECT_TRUE(std::isfinite(canvas.Stroke()->GetThickness()));
}

// ---- glyphs

TEST(SeriesDrawing, TheGlyphIsTheChartTypesPathStretchedOverTheRectangleInTheSeriesColour) {
  TTestChart line(nullptr);     // ctLine
  TMarkerChart point(nullptr);  // ctPoint
  line.SetColor(0xFF102030);
  line.SetOpacity(0.5f);
  TRecordingCanvas canvas;
  // Unusual settings, so that the checks at the end can tell restored resources from default ones.
  canvas.Fill()->SetColor(0xFF999999);
  canvas.Stroke()->SetThickness(7);
  canvas.Font()->SetSize(30);
  const TRectF box(10, 20, 40, 30);
  line.DrawGlyph(canvas, box);
  point.DrawGlyph(canvas, box);
  std::vector<const TRecordedOp*> glyphs = canvas.OpsNamed("FillPath");
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_TRUE(EqualsRect(glyphs[0]->Rect, box)) << testing::PrintToString(glyphs[0]->Rect);
  EXPECT_TRUE(EqualsRect(glyphs[1]->Rect, box)) << testing::PrintToString(glyphs[1]->Rect);
  EXPECT_EQ(glyphs[0]->Color, 0xFF102030u);
  EXPECT_EQ(glyphs[0]->Opacity, 0.5f);
  // Each is its own type's path.
  for (TQVChartType type : {ctLine, ctPoint}) {
    // The expected outline takes the same steps independently: parse the path of the type, stretch
    // it to the box, flatten it. Comparing points rather than bounds tells the two types apart, as
    // both fill the same box.
    TPathData expected(DefaultChartGlyphPaths[type]);
    expected.FitToRect(box);
    std::vector<TPointF> points;
    for (const TPolygonF& figure : expected.Flatten())
      points.insert(points.end(), figure.Points.begin(), figure.Points.end());
    // The glyphs were recorded in drawing order, the line first.
    EXPECT_EQ(glyphs[type == ctLine ? 0 : 1]->Points, points) << EnumName(type);
  }
  // The canvas resources are back.
  EXPECT_EQ(canvas.Fill()->GetColor(), 0xFF999999u);
  EXPECT_EQ(canvas.Stroke()->GetThickness(), 7);
  EXPECT_EQ(canvas.Font()->GetSize(), 30);
}

TEST(SeriesDrawing, AValueGlyphIsARectangleInTheValueColour) {
  TTestChart chart(nullptr);
  chart.SetColor(0xFF102030);
  TQVChartValue* value = chart.GetValues()->Add(1, "", 0xFF405060);
  TRecordingCanvas canvas;
  canvas.Fill()->SetColor(0xFF999999);
  const TRectF box(0, 0, 10, 10);
  chart.DrawGlyph(canvas, value, box);
  // Without coValueColors the second glyph falls back to the series colour, although the value
  // still has its own.
  chart.SetOptions(chart.GetOptions() - coValueColors);
  chart.DrawGlyph(canvas, value, box);
  std::vector<const TRecordedOp*> fills = canvas.OpsNamed("FillRect");
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0]->Rect, box);
  EXPECT_EQ(fills[0]->Color, 0xFF405060u);
  EXPECT_EQ(fills[1]->Color, 0xFF102030u);
  EXPECT_EQ(canvas.CountOf("DrawRect"), 2);
  EXPECT_EQ(canvas.Fill()->GetColor(), 0xFF999999u);
}

// ---- selection

TEST(SeriesSelection, RectToAxesRectMapsTheBottomLeftCornerToTheSmallerValues) {
  TQVChartAxis horizontal(nullptr), vertical(nullptr);  // mapped over (0, 0, 100, 100)
  horizontal.SetLocation(calBottom);
  vertical.SetLocation(calLeft);
  for (TQVChartAxis* axis : {&horizontal, &vertical}) {
    axis->SetMinimum(0);
    axis->SetMaximum(10);
  }
  // Ten pixels make one unit. Left 10 and right 50 give 1 and 5; the bottom at 80 is 20 pixels
  // above the lower edge and gives 2, and the top at 20 gives 8.
  EXPECT_EQ(RectToAxesRect(TRectF(10, 20, 50, 80), &horizontal, &vertical), (TRectD{1, 2, 5, 8}));
  // Without axes the pixels come back unmapped, but still in the order left, bottom, right, top.
  EXPECT_EQ(RectToAxesRect(TRectF(10, 20, 50, 80), nullptr, nullptr), (TRectD{10, 80, 50, 20}));
}

namespace {

// One selection with the indexes selected before and after it. Hidden names a value made invisible
// for that row.
struct TSelectCase {
  const char* Name;
  TQVChartSelectionAction Action;
  std::set<int32_t> Before;
  int32_t Hidden;  // -1 for none
  std::set<int32_t> After;
};

}  // namespace

// Toggling shows the rule best: from {0, 3}, value 3 goes off, 2, 4 and 5 go on, and 0 is cleared
// because it lies outside. Vertically the pixels 10..70 of 75 cover about 0.6..7.8, so the X range
// alone decides.
TEST_F(TenValues, SelectingGivesTheValuesOfTheWindowTheStateTheRectangleCallsFor) {
  // Pixels 20..60 of the 100-pixel bounds are X 1.8..5.4: values 2 to 5.
  const TRectF pixels(20, 10, 60, 70);
  const TSelectCase cases[] = {
      {"select", csaSelect, {0, 3}, -1, {2, 3, 4, 5}},
      // Values outside the rectangle answer unselected whatever the action.
      {"deselect", csaDeselect, {0, 3, 4}, -1, {}},
      {"toggle", csaToggle, {0, 3}, -1, {2, 4, 5}},
      {"an invisible value keeps its state", csaSelect, {0, 4}, 0, {0, 2, 3, 4, 5}},
      {"an invisible value inside keeps its state", csaSelect, {}, 3, {2, 4, 5}},
  };
  TRecordingListener listener;
  Chart.GetListeners()->Add(&listener);
  for (const TSelectCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every row starts from its own state, since the rows share one series and the previous one
    // left values hidden or selected.
    for (TQVChartValue* v : *Chart.GetValues()) {
      v->SetVisible(true);
      v->SetSelected(c.Before.count(v->GetIndex()) > 0);
    }
    if (c.Hidden >= 0) Chart.GetValues()->GetItem(c.Hidden)->SetVisible(false);
    // Setting up the row has notified the listener already; what counts is the log of Select
    // alone.
    listener.Log.clear();
    Chart.Select(pixels, c.Action);
    EXPECT_EQ(SelectedOf(Chart), c.After);
    EXPECT_EQ(listener.Log, std::vector<std::string>{"PanelChange"});  // one batch
  }
  Chart.GetListeners()->Remove(&listener);

  // Not selectable: nothing changes.
  Chart.GetValues()->SelectNone();
  Chart.SetOptions(Chart.GetOptions() - coSelectable);
  Chart.Select(pixels, csaSelect);
  EXPECT_TRUE(SelectedOf(Chart).empty());
}

TEST_F(TenValues, ValuesOutsideTheIndexWindowKeepTheirState) {
  Chart.GetValues()->GetItem(1)->SetSelected(true);
  // The first value from 4.5 up is 5 and the window starts one before it.
  Chart.GetHorizontalAxis()->SetZoomMinimum(4.5);  // window 4.5..9: indexes 4..9
  ASSERT_EQ(Chart.GetFirstIndex(), 4);
  Chart.Select(TRectF(0, 0, 100, 75), csaSelect);
  // Value 1 lies before the window and is left alone. Value 4 is in the window but left of the
  // rectangle, which begins at 4.5, so it is not selected.
  EXPECT_EQ(SelectedOf(Chart), (std::set<int32_t>{1, 5, 6, 7, 8, 9}));
}

TEST_F(TenValues, HoveringOverASelectableValueShowsTheSeriesCursor) {
  TOffscreenCursorService cursor;
  TCursorServiceScope scope(&cursor);
  // At 9 units per 100 pixels, 32..35 covers 2.88..3.15 and holds value 3, while 13..20 covers
  // 1.17..1.8 and holds none.
  const TRectF overValue3(32, 0, 35, 75), overNothing(13, 0, 20, 75);
  EXPECT_TRUE(Chart.IsSelectable(overValue3));
  EXPECT_FALSE(Chart.IsSelectable(overNothing));
  Chart.MouseHover(overNothing);
  EXPECT_EQ(cursor.SetCount(), 0);
  Chart.SetCursor(crCross);
  Chart.MouseHover(overValue3);
  EXPECT_EQ(cursor.GetCursor(), crCross);
  EXPECT_EQ(cursor.SetCount(), 1);

  Chart.GetValues()->GetItem(3)->SetVisible(false);
  EXPECT_FALSE(Chart.IsSelectable(overValue3));
  Chart.GetValues()->GetItem(3)->SetVisible(true);
  Chart.SetOptions(Chart.GetOptions() - coSelectable);
  EXPECT_FALSE(Chart.IsSelectable(overValue3));

  // A platform without cursor service.
  Chart.SetOptions(Chart.GetOptions() + coSelectable);
  // The inner scope hides the cursor service until the end of the test. Hovering must cope with
  // that, and the count of the outer service stays at 1.
  TCursorServiceScope none(nullptr);
  Chart.MouseHover(overValue3);
  EXPECT_EQ(cursor.SetCount(), 1);
}
