/*
 * Renders the demo sheets and checks them at two depths. File tests look only at the leading bytes
 * and the image size, while canvas tests replay the drawing on a recording canvas and inspect the
 * logged operations. The axes tests pass the same samples through SetUpSampleAxes and then
 * DrawSampleAxes, which returns the plot rectangle the lines are measured against.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "Sheets.h"
#include "qv/QVChart.h"

namespace {

// Gives an empty string when the file is missing or shorter than N, so a truncated file fails the
// comparison instead of matching in part.
std::string Magic(const std::string& Path, size_t N) {
  std::ifstream In(Path, std::ios::binary);
  std::string S(N, '\0');
  In.read(S.data(), static_cast<std::streamsize>(N));
  return In ? S : std::string();
}

TEST(DrawingSheet, RendersToPngSvgAndPdf) {
  auto Sheet = qvdemo::MakeDrawingSheet();
  const std::string Base = std::string(QV_TEST_OUTPUT_DIR) + "/drawing-sheet";
  qvdemo::RenderSheet(*Sheet, Base + ".png");
  qvdemo::RenderSheet(*Sheet, Base + ".svg");
  qvdemo::RenderSheet(*Sheet, Base + ".pdf");
  // The escape ends at P, which is no hex digit, so the literal is the four bytes that open a PNG
  // file.
  EXPECT_EQ(Magic(Base + ".png", 4), "\x89PNG");
  EXPECT_EQ(Magic(Base + ".svg", 5), "<?xml");
  EXPECT_EQ(Magic(Base + ".pdf", 5), "%PDF-");

  qv::TBitmap Image;
  Image.LoadFromFile(Base + ".png");
  EXPECT_EQ(Image.GetWidth(), 1200);
  EXPECT_EQ(Image.GetHeight(), 820);
}

TEST(DrawingSheet, EveryCellPaintsSomething) {
  auto Sheet = qvdemo::MakeDrawingSheet();
  qv::TRecordingCanvas Canvas(1200, 820);
  qv::TOffscreenHost Host(Sheet.get());
  Host.PaintTo(Canvas);
  // Nineteen shapes, the slices, arrows, curves, gradients, texts and three bitmaps all reach the canvas.
  EXPECT_EQ(Canvas.CountOf("DrawBitmap"), 3);
  EXPECT_GE(Canvas.CountOf("FillPath") + Canvas.CountOf("FillPolygon") + Canvas.CountOf("FillRect") +
                Canvas.CountOf("FillEllipse"),
            19);
  EXPECT_GE(Canvas.CountOf("FillText"), 19 + 7);
}

// ---- the axes sheet

using namespace qv;
using qvdemo::asDateTime;
using qvdemo::asLinear;
using qvdemo::asLogarithmic;
using qvdemo::DrawSampleAxes;
using qvdemo::SetUpSampleAxes;
using qvdemo::TAxesSample;

struct TLineOp {
  TPointF P1, P2;
};

float Length(const TLineOp& L) { return std::hypot(L.P2.X - L.P1.X, L.P2.Y - L.P1.Y); }

bool Near(const TLineOp& A, const TLineOp& B) {
  return PointsEqual(A.P1, B.P1, 0.01f) && PointsEqual(A.P2, B.P2, 0.01f);
}

// Runs every kind of axis through the same geometric checks; the trace tells which one failed.
TEST(AxisDrawSample, AxisLinesMeetThePlotEdgesAndNoLabelsOverlap) {
  for (TAxesSample sample : {asLinear, asLogarithmic, asDateTime}) {
    SCOPED_TRACE(static_cast<int>(sample));
    TQVChartAxis bottom(nullptr), left(nullptr);
    SetUpSampleAxes(bottom, left, sample);
    TRecordingCanvas canvas(420, 320);
    const TRectF plot = DrawSampleAxes(canvas, {0, 0, 420, 320}, bottom, left);

    std::vector<TLineOp> axisLines;
    std::vector<TRectF> texts;
    for (const TRecordedOp& op : canvas.Ops()) {
      // Colour and a length above 100 pixels pick the two axis lines out from ticks and other
      // short strokes. The order matters below: bottom axis first, then left.
      if (op.Op == "DrawLine" && op.Color == 0xFF404040 && Length({op.Points[0], op.Points[1]}) > 100)
        axisLines.push_back({op.Points[0], op.Points[1]});
      // Rotated text is left out, because the overlap check compares upright rectangles.
      if (op.Op == "FillText" && op.Angle == 0) texts.push_back(op.TextRect);
    }
    ASSERT_EQ(axisLines.size(), 2u);
    EXPECT_TRUE(Near(axisLines[0], {{plot.Left, plot.Bottom}, {plot.Right, plot.Bottom}}));
    EXPECT_TRUE(Near(axisLines[1], {{plot.Left, plot.Top}, {plot.Left, plot.Bottom}}));
    // Keeps the overlap check from passing merely because few or no labels were drawn.
    ASSERT_GE(texts.size(), 6u);
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_GE(texts[i].Left, 0);
      EXPECT_LE(texts[i].Bottom, 320);
      // Starting at i + 1 tests each pair once and never a label against itself.
      for (size_t j = i + 1; j < texts.size(); ++j)
        EXPECT_FALSE(texts[i].IntersectsWith(texts[j])) << i << " and " << j;
    }
  }
}

TEST(AxisDrawSample, RendersLinearLogarithmicAndDateTimeAxes) {
  qvdemo::RenderAxesSheet(std::string(QV_TEST_OUTPUT_DIR) + "/axis_samples.png");
  TBitmap Image;
  Image.LoadFromFile(std::string(QV_TEST_OUTPUT_DIR) + "/axis_samples.png");
  // The three samples stand side by side, hence three sample widths.
  EXPECT_EQ(Image.GetWidth(), 3 * qvdemo::AxesSampleWidth);
}

}  // namespace
