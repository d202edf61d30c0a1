#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ChartTestSupport.h"
#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/QVObjects.h"
#include "qv/ChartPanel.h"
#include "qv/rtl.h"
#include "qv/ui/Bitmap.h"
#include "qv/ui/CairoCanvas.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;
using qvtest::TMarkerChart;

namespace {

// The recording canvas measures text of the default 12-pixel font as 7.2 pixels per character, 14.4 high.
constexpr float Char = 7.2f;
constexpr float Line = 14.4f;
constexpr float Eps = 1e-3f;

constexpr TAlphaColor AxisColor = 0xFF000001;
constexpr TAlphaColor GridColor = 0xFF000002;
constexpr TAlphaColor TicksColor = 0xFF000003;
constexpr TAlphaColor MinorGridColor = 0xFF000004;
constexpr TAlphaColor OriginColor = 0xFF000005;

// An axis over a fixed range, with pens told apart by colour.
std::unique_ptr<TQVChartAxis> MakeAxis(TQVChartAxisLocation Location, double Min, double Max) {
  auto axis = std::make_unique<TQVChartAxis>(nullptr);
  axis->SetLocation(Location);
  axis->SetMaximum(Max);
  axis->SetMinimum(Min);
  axis->GetPen()->SetColor(AxisColor);
  TQVAxisGrid* grid = axis->GetGrid();
  grid->GetGridPen()->SetColor(GridColor);
  grid->GetTicksPen()->SetColor(TicksColor);
  grid->GetMinorGridPen()->SetColor(MinorGridColor);
  grid->GetOriginPen()->SetColor(OriginColor);
  return axis;
}

// The measuring pass, then the drawing pass over the same rectangle (the way the panel calls them).
void MeasureAndDraw(TQVChartAxis& Axis, TRecordingCanvas& Canvas, const TRectF& R) {
  Axis.CalculateBounds(Canvas, R);
  Canvas.Clear();
  Axis.Draw(Canvas, R);
}

struct TDrawnText {
  std::string Text;
  TRectF Rect;
};

std::vector<TDrawnText> Texts(const TRecordingCanvas& Canvas) {
  std::vector<TDrawnText> texts;
  for (const TRecordedOp* op : Canvas.OpsNamed("FillText")) texts.push_back({op->Text, op->Rect});
  return texts;
}

std::vector<std::string> TextsOnly(const TRecordingCanvas& Canvas) {
  std::vector<std::string> texts;
  for (const TDrawnText& t : Texts(Canvas)) texts.push_back(t.Text);
  return texts;
}

struct TLineOp {
  TPointF P1, P2;
  bool operator==(const TLineOp&) const = default;
};

std::vector<TLineOp> Lines(const TRecordingCanvas& Canvas, TAlphaColor Color) {
  std::vector<TLineOp> lines;
  for (const TRecordedOp* op : Canvas.OpsNamed("DrawLine"))
    if (op->Color == Color) lines.push_back({op->Points[0], op->Points[1]});
  return lines;
}

float Length(const TLineOp& L) { return std::hypot(L.P2.X - L.P1.X, L.P2.Y - L.P1.Y); }

// The major ticks (TickLength 4) among the tick lines.
std::vector<TLineOp> MajorTicks(const TRecordingCanvas& Canvas) {
  std::vector<TLineOp> ticks = Lines(Canvas, TicksColor);
  std::erase_if(ticks, [](const TLineOp& L) { return std::fabs(Length(L) - 4) > Eps; });
  return ticks;
}

}  // namespace

// ---- measuring

TEST(AxisDrawBounds, TheBandHoldsTitleLabelsAndAxisLine) {
  struct Case {
    const char* Name;
    TQVChartAxisLocation Location;
    std::string Title;
    int32_t Angle;
    TAxisDrawGridOptions DrawOptions;
    TAxisOptions Without;
    float Band;
  };
  const TAxisDrawGridOptions ticks = DefaultAxisDrawGridOptions;
  // Range 0..100 over 400 x 300: labels 100, 75, 50, 25, 0, the widest "100"; the axis line 4 pixels in.
  const Case cases[] = {
      {"left, empty title keeps its margin", calLeft, "", 0, ticks, {}, 3 + 3 * Char + 4},
      {"left, turned title", calLeft, "Units", 90, ticks, {}, Line + 3 + 3 * Char + 4},
      {"left, level title", calLeft, "Units", 0, ticks, {}, 5 * Char + 3 + 3 * Char + 4},
      {"left, no ticks", calLeft, "", 0, {adgMajorGrid}, {}, 3 + 3 * Char},
      {"right", calRight, "Units", 270, ticks, {}, Line + 3 + 3 * Char + 1 + 4},
      {"bottom: title and two margins", calBottom, "Time", 0, ticks, {}, Line + 6 + Line + 4},
      {"top: title and one margin", calTop, "Time", 0, ticks, {}, Line + 3 + Line + 4},
      {"bottom without labels", calBottom, "", 0, ticks, {aoLabels}, 6 + 4},
      {"bottom without title and labels", calBottom, "", 0, ticks, {aoLabels, aoTitle}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto axis = MakeAxis(c.Location, 0, 100);
    axis->GetTitle()->SetText(c.Title);
    axis->GetTitle()->SetAngle(c.Angle);
    axis->GetGrid()->SetDrawOptions(c.DrawOptions);
    axis->SetOptions(axis->GetOptions() - c.Without);
    TRecordingCanvas canvas;
    axis->CalculateBounds(canvas, {0, 0, 400, 300});
    EXPECT_EQ(canvas.Ops().size(), 0u) << "the measuring pass draws nothing";
    EXPECT_FALSE(axis->GetIsDrawing());
    const bool vertical = c.Location == calLeft || c.Location == calRight;
    EXPECT_NEAR(vertical ? axis->GetWidth() : axis->GetHeight(), c.Band, Eps);
    EXPECT_NEAR(vertical ? axis->GetHeight() : axis->GetWidth(), 0, Eps);
    if (!c.Without.Contains(aoLabels)) {
      EXPECT_NEAR(axis->GetMaxLabelWidth(), 3 * Char, Eps);
    }
  }
}

TEST(AxisDrawBounds, TheMeasuringPassLeavesTheCanvasAsItWas) {
  auto axis = MakeAxis(calBottom, 0, 100);
  axis->GetTitle()->SetText("Time");
  axis->GetTitle()->GetFont()->SetSize(20);
  TRecordingCanvas canvas;
  canvas.Font()->SetSize(33);
  canvas.Fill()->SetColor(0xFF123456);
  axis->CalculateBounds(canvas, {0, 0, 400, 300});
  EXPECT_EQ(canvas.Font()->GetSize(), 33);
  EXPECT_EQ(canvas.Fill()->GetColor(), 0xFF123456u);
  EXPECT_EQ(canvas.StateDepth(), 0);
}

TEST(AxisDrawBounds, InwardPositionMovesTheBandIntoThePlot) {
  // A left axis over 100..500 moved in by half: title margin, labels and axis line are laid out from x = 300.
  auto axis = MakeAxis(calLeft, 0, 100);
  axis->SetInwardPosition(50);
  TRecordingCanvas canvas;
  const TRectF r{100, 0, 500, 300};
  MeasureAndDraw(*axis, canvas, r);
  const std::vector<TDrawnText> texts = Texts(canvas);
  ASSERT_FALSE(texts.empty());
  EXPECT_NEAR(texts[0].Rect.Left, 303, Eps);
  const std::vector<TLineOp> axisLine = Lines(canvas, AxisColor);
  ASSERT_EQ(axisLine.size(), 1u);
  EXPECT_NEAR(axisLine[0].P1.X, 303 + 3 * Char + 4, Eps);

  // A bottom axis moved up by a quarter of 300 pixels.
  auto bottom = MakeAxis(calBottom, 0, 100);
  bottom->SetInwardPosition(25);
  TRecordingCanvas canvas2;
  MeasureAndDraw(*bottom, canvas2, {0, 0, 400, 300});
  const std::vector<TLineOp> line2 = Lines(canvas2, AxisColor);
  ASSERT_EQ(line2.size(), 1u);
  EXPECT_NEAR(line2[0].P1.Y, 300 - 75 - 6 - Line - 4, Eps);
}

// ---- labels

TEST(AxisDrawLabels, EachLocationPlacesItsLabelsFromTheTopOfTheWindowDown) {
  struct Case {
    TQVChartAxisLocation Location;
    struct Label {
      std::string Text;
      TPointF TopLeft;
    };
    std::vector<Label> Expected;
  };
  // Range 0..100 over 400 x 300 with an empty title (its margin only): labels every 25.
  const float bottomY = CanvasRound(300 - 6 - Line);     // 280: the anchor is rounded
  const float rightX = CanvasRound(400 - 3 - 3 * Char);  // 375: widest label of the measuring pass
  const Case cases[] = {
      {calLeft,
       {{"100", {3, -Line / 2}},
        {"75", {3, 75 - Line / 2}},
        {"50", {3, 150 - Line / 2}},
        {"25", {3, 225 - Line / 2}},
        {"0", {3, 300 - Line / 2}}}},
      {calRight,
       {{"100", {rightX, -Line / 2}},
        {"75", {rightX, 75 - Line / 2}},
        {"50", {rightX, 150 - Line / 2}},
        {"25", {rightX, 225 - Line / 2}},
        {"0", {rightX, 300 - Line / 2}}}},
      {calBottom,
       {{"100", {400 - 1.5f * Char, bottomY}},
        {"75", {300 - Char, bottomY}},
        {"50", {200 - Char, bottomY}},
        {"25", {100 - Char, bottomY}},
        {"0", {-Char / 2, bottomY}}}},
      {calTop,
       {{"100", {400 - 1.5f * Char, 3}},
        {"75", {300 - Char, 3}},
        {"50", {200 - Char, 3}},
        {"25", {100 - Char, 3}},
        {"0", {-Char / 2, 3}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Location));
    auto axis = MakeAxis(c.Location, 0, 100);
    TRecordingCanvas canvas;
    MeasureAndDraw(*axis, canvas, {0, 0, 400, 300});
    const std::vector<TDrawnText> texts = Texts(canvas);
    ASSERT_EQ(texts.size(), c.Expected.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].Text, c.Expected[i].Text);
      EXPECT_NEAR(texts[i].Rect.Left, c.Expected[i].TopLeft.X, Eps) << texts[i].Text;
      EXPECT_NEAR(texts[i].Rect.Top, c.Expected[i].TopLeft.Y, Eps) << texts[i].Text;
    }
  }
}

TEST(AxisDrawLabels, AlignmentPutsTheLabelBeforeOrAfterItsTick) {
  struct Case {
    TQVChartAxisLocation Location;
    TAlignment Alignment;
    TPointF TopLeft;  // of the "100" label
  };
  // "100" is 21.6 x 14.4; on the left axis its tick is at (3, 0), on the bottom axis at (400, 280).
  const Case cases[] = {
      {calLeft, taLeftJustify, {3, -Line}},
      {calLeft, taRightJustify, {3, 0}},
      {calBottom, taLeftJustify, {400 - 3 * Char, 280}},
      {calBottom, taRightJustify, {400, 280}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Location) * 10 + c.Alignment);
    auto axis = MakeAxis(c.Location, 0, 100);
    axis->GetLabels()->SetAlignment(c.Alignment);
    TRecordingCanvas canvas;
    MeasureAndDraw(*axis, canvas, {0, 0, 400, 300});
    const std::vector<TDrawnText> texts = Texts(canvas);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].Text, "100");
    EXPECT_NEAR(texts[0].Rect.Left, c.TopLeft.X, Eps);
    EXPECT_NEAR(texts[0].Rect.Top, c.TopLeft.Y, Eps);
  }
}

TEST(AxisDrawLabels, ALabelThatWouldOverlapTheLastOneDrawnIsSkipped) {
  struct Case {
    TQVChartAxisLocation Location;
    TRectF Rect;
    std::vector<std::string> Drawn;
  };
  // Ticks every 5 over 0..100: 10 pixels apart along 200 pixels, 5 pixels apart along 100 pixels.
  const Case cases[] = {
      {calBottom, {0, 0, 200, 100}, {"100", "90", "80", "70", "60", "50", "40", "30", "20", "10", "0"}},
      {calLeft, {0, 0, 200, 100}, {"100", "85", "70", "55", "40", "25", "10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Location));
    auto axis = MakeAxis(c.Location, 0, 100);
    axis->SetLabelIncrement(5);
    TRecordingCanvas canvas;
    MeasureAndDraw(*axis, canvas, c.Rect);
    EXPECT_EQ(TextsOnly(canvas), c.Drawn);
    // The band is as wide as the widest label, skipped ones included.
    EXPECT_NEAR(axis->GetMaxLabelWidth(), 3 * Char, Eps);
    // Every tick is still there.
    EXPECT_EQ(MajorTicks(canvas).size(), 21u);
  }
}

TEST(AxisDrawLabels, AZoomedWindowLabelsItsOwnValues) {
  auto axis = MakeAxis(calLeft, 0, 100);
  axis->SetZoomMaximum(60);
  axis->SetZoomMinimum(20);
  TRecordingCanvas canvas;
  MeasureAndDraw(*axis, canvas, {0, 0, 400, 300});
  const std::vector<std::string> expected{"60", "55", "50", "45", "40", "35", "30", "25", "20"};
  EXPECT_EQ(TextsOnly(canvas), expected);
  // The grid ticks the same values (the top one at the top edge).
  const std::vector<TLineOp> ticks = MajorTicks(canvas);
  ASSERT_EQ(ticks.size(), expected.size());
  EXPECT_NEAR(ticks.front().P1.Y, 0, Eps);
  EXPECT_NEAR(ticks.back().P1.Y, 300, Eps);
}

TEST(AxisDrawLabels, DateTimeAxesFormatTheirTicksAsDates) {
  auto axis = MakeAxis(calBottom, EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 11));
  axis->SetLabelStyle(alsDateTime);
  axis->SetDateTimeFormat("yyyy-mm-dd");
  TRecordingCanvas canvas;
  MeasureAndDraw(*axis, canvas, {0, 0, 400, 100});
  const std::vector<std::string> expected{"2024-01-11", "2024-01-09", "2024-01-07",
                                          "2024-01-05", "2024-01-03", "2024-01-01"};
  EXPECT_EQ(TextsOnly(canvas), expected);
}

TEST(AxisDrawLabels, CaptionsComeFromTheActiveSeries) {
  TMarkerChart chart(nullptr);
  chart.AddXY(0, 5, "A");
  chart.AddXY(1, 6, "B");
  chart.AddXY(2, 7, "C");
  auto axis = MakeAxis(calBottom, 0, 2);
  axis->GetCharts()->Add(&chart);
  axis->SetLabelStyle(alsCaptions);
  TRecordingCanvas canvas;
  MeasureAndDraw(*axis, canvas, {0, 0, 400, 100});
  // Ticks 2, 1.5, 1, 0.5, 0 show the caption of the nearest value at or below them.
  const std::vector<TDrawnText> texts = Texts(canvas);
  const std::vector<std::string> expected{"C", "B", "B", "A", "A"};
  EXPECT_EQ(TextsOnly(canvas), expected);
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_NEAR(texts[1].Rect.Left, 300 - Char / 2, Eps);
  axis->GetCharts()->Clear();
}

// ---- title

TEST(AxisDrawTitle, TheTitleSitsAtTheOuterEdgeAndFollowsItsAlignment) {
  struct Case {
    const char* Name;
    TQVChartAxisLocation Location;
    int32_t Angle;
    TAlignment Alignment;
    TRectF Rect;  // the rectangle the title is drawn into
  };
  // "Units" is 36 x 14.4 (14.4 x 36 turned); the band is 400 x 300; rotated titles get 100 pixels either side.
  const Case cases[] = {
      {"bottom", calBottom, 0, taCenter, {0, 300 - Line - 3, 400, 300}},
      {"top", calTop, 0, taLeftJustify, {0, 0, 400, Line}},
      {"left, centred", calLeft, 90, taCenter, {-100, 0, Line + 100, 300}},
      {"left, start at the bottom", calLeft, 90, taLeftJustify, {-100, 300 - 36, Line + 100, 300}},
      {"left, end at the top", calLeft, 90, taRightJustify, {-100, 0, Line + 100, 36}},
      {"right, start at the top", calRight, 270, taLeftJustify, {400 - Line - 100, 0, 500, 36}},
      {"right, end at the bottom", calRight, 270, taRightJustify, {400 - Line - 100, 264, 500, 300}},
      {"left, level", calLeft, 0, taCenter, {0, 0, 36, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto axis = MakeAxis(c.Location, 0, 100);
    axis->SetOptions(axis->GetOptions() - aoLabels);
    axis->GetTitle()->SetText("Units");
    axis->GetTitle()->SetAngle(c.Angle);
    axis->GetTitle()->SetAlignment(c.Alignment);
    TRecordingCanvas canvas;
    MeasureAndDraw(*axis, canvas, {0, 0, 400, 300});
    const std::vector<TDrawnText> texts = Texts(canvas);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Text, "Units");
    EXPECT_TRUE(EqualsRect(texts[0].Rect, c.Rect, Eps)) << texts[0].Rect.Left << ", " << texts[0].Rect.Top << ", "
                                                        << texts[0].Rect.Right << ", " << texts[0].Rect.Bottom;
  }
}

// ---- axis line, ticks and grid

TEST(AxisDrawGrid, TicksAndGridLinesStartOnTheAxisLine) {
  // Bottom axis 0..100 over 400 x 300: title margins 6 and labels 14.4 leave the band bottom at 279.6; the
  // axis line lies TickLength above it.
  auto axis = MakeAxis(calBottom, 0, 100);
  TRecordingCanvas canvas;
  MeasureAndDraw(*axis, canvas, {0, 0, 400, 300});
  const float axisY = 300 - 6 - Line - 4;
  const std::vector<TLineOp> axisLine = Lines(canvas, AxisColor);
  ASSERT_EQ(axisLine.size(), 1u);
  EXPECT_TRUE(PointsEqual(axisLine[0].P1, {0, axisY}) && PointsEqual(axisLine[0].P2, {400, axisY}));

  // Ends of ticks and grid lines are rounded: the axis line's 275.6 becomes 276.
  std::vector<TLineOp> grid, majors;
  for (float x : {400.0f, 300.0f, 200.0f, 100.0f, 0.0f}) {
    grid.push_back({{x, 276}, {x, 0}});
    majors.push_back({{x, 280}, {x, 276}});
  }
  EXPECT_EQ(Lines(canvas, GridColor), grid);
  EXPECT_EQ(MajorTicks(canvas), majors);
  // Three minor ticks of length 2 in each of the four intervals, none outside the axis.
  std::vector<TLineOp> minors = Lines(canvas, TicksColor);
  std::erase_if(minors, [](const TLineOp& L) { return std::fabs(Length(L) - 2) > Eps; });
  ASSERT_EQ(minors.size(), 12u);
  EXPECT_EQ(minors[0], (TLineOp{{375, 276}, {375, 278}}));
  EXPECT_EQ(minors[11], (TLineOp{{25, 276}, {25, 278}}));

  // Without ticks the axis line lies on the band's bottom, and with nothing to tick no grid is drawn.
  axis->GetGrid()->SetDrawOptions({adgMajorGrid});
  MeasureAndDraw(*axis, canvas, {0, 0, 400, 300});
  const std::vector<TLineOp> plain = Lines(canvas, AxisColor);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_NEAR(plain[0].P1.Y, axisY + 4, Eps);
  EXPECT_TRUE(Lines(canvas, GridColor).empty());
  EXPECT_TRUE(Lines(canvas, TicksColor).empty());
}

TEST(AxisDrawGrid, EachLocationTicksOutwardsAndGridsAcross) {
  struct Case {
    TQVChartAxisLocation Location;
    TLineOp Major;  // the first major tick (value 100), outer end first
    TLineOp Grid;   // its grid line, from the axis line across
  };
  // Range 0..100 over 400 x 300, InnerLength 2: the axis line of the left axis at 3 + 21.6 + 4 = 28.6 (29
  // rounded), of the right axis at 400 - 3 - 22.6 - 4 = 370.4 (370), of the top axis at 3 + 14.4 + 4 = 21.4.
  const Case cases[] = {
      {calLeft, {{25, 0}, {31, 0}}, {{29, 0}, {400, 0}}},
      {calRight, {{374, 0}, {368, 0}}, {{370, 0}, {0, 0}}},
      {calBottom, {{400, 280}, {400, 274}}, {{400, 276}, {400, 0}}},
      {calTop, {{400, 17}, {400, 23}}, {{400, 21}, {400, 300}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Location));
    auto axis = MakeAxis(c.Location, 0, 100);
    axis->GetGrid()->SetInnerLength(2);
    TRecordingCanvas canvas;
    MeasureAndDraw(*axis, canvas, {0, 0, 400, 300});
    std::vector<TLineOp> majors = Lines(canvas, TicksColor);
    std::erase_if(majors, [](const TLineOp& L) { return std::fabs(Length(L) - 6) > Eps; });
    ASSERT_EQ(majors.size(), 5u);
    EXPECT_EQ(majors[0], c.Major);
    const std::vector<TLineOp> grid = Lines(canvas, GridColor);
    ASSERT_EQ(grid.size(), 5u);
    EXPECT_EQ(grid[0], c.Grid);
  }
}

TEST(AxisDrawGrid, MinorTicksAndMinorGridDivideEachInterval) {
  // Interval 10 and three minor ticks: 7.5, 5 and 2.5 below the major value 10.
  auto axis = MakeAxis(calBottom, 0, 10);
  axis->SetLabelIncrement(10);
  axis->SetOptions(axis->GetOptions() - aoTitle - aoLabels);
  TQVAxisGrid* grid = axis->GetGrid();
  grid->SetDrawOptions(grid->GetDrawOptions() + adgMinorGrid);
  TRecordingCanvas canvas;
  MeasureAndDraw(*axis, canvas, {0, 0, 100, 50});
  EXPECT_DOUBLE_EQ(grid->GetMajorGridInterval(), 10);
  std::vector<float> minorX;
  for (const TLineOp& l : Lines(canvas, MinorGridColor)) {
    minorX.push_back(l.P1.X);
    EXPECT_EQ(l.P1.Y, 46);
    EXPECT_EQ(l.P2.Y, 0);
  }
  EXPECT_EQ(minorX, (std::vector<float>{75, 50, 25}));
  std::vector<TLineOp> minorTicks = Lines(canvas, TicksColor);
  std::erase_if(minorTicks, [](const TLineOp& L) { return std::fabs(Length(L) - 2) > Eps; });
  EXPECT_EQ(minorTicks.size(), 3u);

  // The initial minor grid pen is fully transparent: switched on, it draws nothing visible.
  TQVAxisGrid fresh(nullptr);
  EXPECT_EQ(fresh.GetMinorGridPen()->GetColor() >> 24, 0u);
}

TEST(AxisDrawGrid, TheOriginLineNeedsTheOriginStrictlyInsideTheWindow) {
  struct Case {
    double Min, Max;
    std::vector<TLineOp> Origin;
  };
  // A left axis over 200 x 200: labels up to "-10" put the axis line at 3 + 21.6 + 4 = 28.6, rounded 29.
  const Case cases[] = {
      {-10, 10, {{{29, 100}, {200, 100}}}},
      {0, 10, {}},
      {-10, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Min);
    auto axis = MakeAxis(calLeft, c.Min, c.Max);
    TRecordingCanvas canvas;
    MeasureAndDraw(*axis, canvas, {0, 0, 200, 200});
    EXPECT_EQ(Lines(canvas, OriginColor), c.Origin);
  }
}

TEST(AxisDrawGrid, LogCyclesGetTheirOwnStepAndShareTheAxisLine) {
  // 10..1000 in decades over 400 pixels: each decade takes half of the axis and is ticked with its own step
  // (10 in the first, 100 in the second).
  auto axis = MakeAxis(calBottom, 10, 1000);
  axis->SetOptions(axis->GetOptions() + aoLogarithmic);
  axis->SetLogCycles(true);
  TRecordingCanvas canvas;
  const TRectF r{0, 0, 400, 300};
  MeasureAndDraw(*axis, canvas, r);
  EXPECT_EQ(axis->AxisToPixel(100, r), 200);

  const std::vector<TLineOp> majors = MajorTicks(canvas);
  std::vector<float> got, expected;
  for (const TLineOp& l : majors) {
    got.push_back(l.P1.X);
    EXPECT_EQ(l.P1.Y, 280) << "every cycle ticks from the axis line";
    EXPECT_EQ(l.P2.Y, 276);
  }
  const TRectF g{0, 0, 400, 300 - 6 - Line};
  for (int v = 1000; v >= 100; v -= 100) expected.push_back(axis->AxisToPixel(v, g));
  for (int v = 100; v >= 10; v -= 10) expected.push_back(axis->AxisToPixel(v, g));
  EXPECT_EQ(got, expected);
  // 50, a step of the first decade only, is ticked too.
  EXPECT_NE(std::find(got.begin(), got.end(), axis->AxisToPixel(50, g)), got.end());
}

// ---- odd data and errors

// The axis band is a graphic area: with a brush kind it is filled with the brush and outlined with the pen,
// before anything else of the axis; an axis starts without a brush kind and draws no band.
TEST(AxisDrawBand, TheBrushFillsAndThePenOutlinesTheBand) {
  for (bool filled : {false, true}) {
    auto axis = MakeAxis(calBottom, 0, 100);
    if (filled) {
      axis->GetBrush()->SetKind(bkSolid);
      axis->GetBrush()->SetColor(0xFFEEEEEE);
    }
    TRecordingCanvas canvas(400, 300);
    MeasureAndDraw(*axis, canvas, {10, 200, 390, 260});
    const std::vector<const TRecordedOp*> fills = canvas.OpsNamed("FillRect");
    const std::vector<const TRecordedOp*> frames = canvas.OpsNamed("DrawRect");
    if (!filled) {
      EXPECT_TRUE(fills.empty());
      EXPECT_TRUE(frames.empty());
      continue;
    }
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->Color, 0xFFEEEEEEu);
    EXPECT_EQ(fills[0]->Rect, TRectF(10, 200, 390, 260));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->Color, AxisColor);
    EXPECT_EQ(frames[0]->Rect, TRectF(10, 200, 390, 260));
    EXPECT_EQ(&canvas.Ops().front(), fills[0]);  // under the labels, line and ticks
  }
}

TEST(AxisDrawRobustness, OddRangesAndSettingsNeverHangOrCrash) {
  constexpr double Inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* Name;
    TQVChartAxisLocation Location;
    double Min, Max;
    TRectF Rect;
    void (*Setup)(TQVChartAxis&);
  };
  const auto none = [](TQVChartAxis&) {};
  const Case cases[] = {
      {"empty window", calLeft, 5, 5, {0, 0, 400, 300}, none},
      {"infinite maximum", calBottom, 0, Inf, {0, 0, 400, 300}, none},
      {"huge range", calLeft, -1e300, 1e300, {0, 0, 400, 300}, none},
      {"narrow window at a large value", calBottom, 1e15, 1e15 + 1, {0, 0, 400, 300}, none},
      {"tiny fixed step", calBottom, 0, 100, {0, 0, 400, 300}, [](TQVChartAxis& A) { A.SetLabelIncrement(1e-12); }},
      {"huge minor count",
       calLeft,
       0,
       100,
       {0, 0, 400, 300},
       [](TQVChartAxis& A) { A.GetGrid()->SetMinorTickCount(1000000); }},
      {"labels that never fit",
       calBottom,
       0,
       1e6,
       {0, 0, 400, 300},
       [](TQVChartAxis& A) { A.GetLabels()->GetFont()->SetSize(500); }},
      {"empty rectangle", calLeft, 0, 100, {0, 0, 0, 0}, none},
      {"inverted rectangle", calBottom, 0, 100, {400, 300, 0, 0}, none},
      {"no snapping, zoomed",
       calLeft,
       0,
       100,
       {0, 0, 400, 300},
       [](TQVChartAxis& A) {
         A.SetSnapGrid(false);
         A.SetZoomMaximum(43);
         A.SetZoomMinimum(7);
       }},
      {"log cycles over a range through 0",
       calBottom,
       -5,
       5,
       {0, 0, 400, 300},
       [](TQVChartAxis& A) {
         A.SetOptions(A.GetOptions() + aoLogarithmic);
         A.SetLogCycles(true);
       }},
      {"log cycles over many decades",
       calLeft,
       1e-300,
       1e300,
       {0, 0, 400, 300},
       [](TQVChartAxis& A) {
         A.SetOptions(A.GetOptions() + aoLogarithmic);
         A.SetLogCycles(true);
       }},
      {"no labels: the grid finds its own step",
       calBottom,
       0,
       1e9,
       {0, 0, 400, 300},
       [](TQVChartAxis& A) { A.SetOptions(A.GetOptions() - aoLabels); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto axis = MakeAxis(c.Location, c.Min, c.Max);
    c.Setup(*axis);
    TRecordingCanvas canvas;
    EXPECT_NO_THROW(MeasureAndDraw(*axis, canvas, c.Rect));
    EXPECT_LT(canvas.Ops().size(), 20000u);
    EXPECT_FALSE(axis->GetIsDrawing());
    EXPECT_FALSE(std::isnan(axis->GetWidth()) || std::isnan(axis->GetHeight()));
  }
}

TEST(AxisDrawRobustness, AnErrorWhileDrawingRestoresTheDrawingFlagAndTheCanvas) {
  auto axis = MakeAxis(calBottom, 0, 100);
  axis->GetTitle()->SetText("Time");
  bool drawingSeen = false;
  axis->GetTitle()->SetOnDraw([&](TObject*, TCanvas&, const TRectF&) {
    drawingSeen = axis->GetIsDrawing();
    throw Exception("title failed");
  });
  TRecordingCanvas canvas;
  EXPECT_THROW(axis->Draw(canvas, {0, 0, 400, 300}), Exception);
  EXPECT_TRUE(drawingSeen);
  EXPECT_FALSE(axis->GetIsDrawing());
  EXPECT_EQ(canvas.StateDepth(), 0);
}
