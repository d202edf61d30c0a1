#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "Sheets.h"
#include "qv/QVChart.h"

namespace {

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

}  // namespace
