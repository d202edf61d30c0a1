#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "qv/rtl/Exceptions.h"
#include "qv/ui/Bitmap.h"
#include "qv/ui/CairoCanvas.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/PathData.h"

using namespace qv;

namespace {

std::string OutputPath(const std::string& Name) { return std::string(QV_TEST_OUTPUT_DIR) + "/" + Name; }

// Returns at most Count bytes, fewer when the file is shorter and none when it cannot be opened.
// Binary mode keeps the line ends inside the PNG signature unchanged.
std::string FileStart(const std::string& Path, size_t Count) {
  std::ifstream in(Path, std::ios::binary);
  std::string s(Count, '\0');
  in.read(s.data(), static_cast<std::streamsize>(Count));
  s.resize(static_cast<size_t>(in.gcount()));
  return s;
}

// A white image canvas with a black, 1 pixel stroke.
std::unique_ptr<TCairoCanvas> WhiteImage(int32_t W, int32_t H, float Scale = 1) {
  // W and H are in drawing units and Scale multiplies them into pixels: at scale 2, a line at y =
  // 5 is looked for around pixel row 10.
  auto c = TCairoCanvas::CreateImage(W, H, Scale);
  c->Clear(TAlphaColors::White);
  c->Fill()->SetColor(TAlphaColors::Black);
  c->Stroke()->SetColor(TAlphaColors::Black);
  return c;
}

// The bounding box of the pixels darker than mid-grey within a region, or an empty rectangle.
TRectF InkBounds(const TBitmap& B, int Left, int Top, int Right, int Bottom) {
  // The box starts inside out, so the first dark pixel sets all four sides; r stays -1 when there
  // is none. Green alone can stand for brightness because the text is black on white.
  int l = Right, t = Bottom, r = -1, b = -1;
  for (int y = Top; y < Bottom; ++y)
    for (int x = Left; x < Right; ++x)
      if (GreenOf(B.Pixel(x, y)) < 128) {
        l = std::min(l, x);
        t = std::min(t, y);
        r = std::max(r, x);
        b = std::max(b, y);
      }
  // The added 1 makes the right and bottom sides exclusive: one dark pixel at (3, 4) gives the box
  // 3, 4, 4, 5, which is 1 wide and 1 high.
  return r < 0 ? TRectF{} : TRectF(float(l), float(t), float(r + 1), float(b + 1));
}

// Draws a small chart-like scene: a framed plot, grid, a filled area, a dashed line, markers and labels.
void DrawScene(TCanvas& C) {
  // Brush, stroke and font settings stay in force until they are changed, so the order of the
  // calls matters throughout the scene.
  C.Clear(TAlphaColors::White);
  C.Fill()->SetKind(bkGradient);
  C.Fill()->GetGradient()->SetPoints({{0xFFE8F0FF, 0}, {0xFFFFFFFF, 1}});
  C.FillRect({40, 30, 300, 170}, 0, 0, 1);
  C.Fill()->SetKind(bkSolid);
  C.Stroke()->SetColor(0xFFCCCCCC);
  // The plot is 140 high, so the grid lines fall at y = 65, 100 and 135.
  for (int i = 1; i < 4; ++i) C.DrawLine({40, 30.0f + 35 * i}, {300, 30.0f + 35 * i});
  C.Stroke()->SetColor(TAlphaColors::Black);
  C.DrawRect({40, 30, 300, 170});
  const TPointF pts[] = {{40, 150}, {90, 110}, {140, 125}, {190, 70}, {240, 90}, {300, 50}};
  std::vector<TPointF> area(std::begin(pts), std::end(pts));
  // Two corners on the baseline at y = 170 close the curve into an area. They go into the copy
  // only, so the polyline below still ends at the last data point.
  area.push_back({300, 170});
  area.push_back({40, 170});
  C.Fill()->SetColor(0xFF1F77B4);
  C.FillPolygon(area, 0.35f);
  C.Stroke()->SetColor(0xFF1F77B4);
  C.Stroke()->SetThickness(2.5f);
  C.Stroke()->SetJoin(sjRound);
  C.DrawPolyline(pts);
  C.Stroke()->SetColor(0xFFD62728);
  C.Stroke()->SetThickness(1.5f);
  C.Stroke()->SetDash(sdaDash);
  C.DrawLine({40, 100}, {300, 100});
  // Back to solid, because the dash would otherwise apply to later strokes.
  C.Stroke()->SetDash(sdaSolid);
  C.Fill()->SetColor(0xFFFF7F0E);
  for (TPointF p : pts) C.FillEllipse({p.X - 4, p.Y - 4, p.X + 4, p.Y + 4});
  TPathData star("M170 8 L174 18 L185 18 L176 24 L180 34 L170 28 L160 34 L164 24 L155 18 L166 18 Z");
  // Moves the star from x 155..185 to 265..295, near the right edge of the plot.
  star.Translate(110, 0);
  C.Fill()->SetColor(0xFF2CA02C);
  C.FillPath(star);
  C.Fill()->SetColor(TAlphaColors::Black);
  C.Font()->SetSize(13);
  C.Font()->SetStyle({fsBold});
  C.FillText({40, 0, 300, 30}, "Monthly sales", false, 1, {}, txCenter, txCenter);
  C.Font()->SetStyle({});
  C.Font()->SetSize(10);
  // After the quarter turn the label runs along the 140 high side of its box, not the 36 wide one.
  C.FillText({0, 30, 36, 170}, "Units", false, 1, {}, txCenter, txCenter, -90);
  C.FillText({40, 172, 300, 198}, "January to June, a line that wraps in the footer band", true, 1, {}, txCenter,
             txLeading);
}

}  // namespace

TEST(CairoCanvas, HairlinesCoverWholePixelRowsAndColumns) {
  // A 1-pixel line on whole coordinates covers one output row (column); at scale 2 it is two rows wide and
  // already on the grid.
  struct Case {
    float Scale;
    // At scale 1 a stroke centred on y = 5 would cover 4.5 to 5.5 and leave two grey rows, so it
    // is moved onto row 5. At scale 2 the centre is 10 and the stroke is 2 pixels wide, so it
    // covers 9 to 11, which is rows 9 and 10. The columns work the same way: 10, or 19 and 20.
    int FirstRow, FirstColumn;
  } cases[] = {{1, 5, 10}, {2, 9, 19}};
  for (const Case& k : cases) {
    auto c = WhiteImage(20, 20, k.Scale);
    c->DrawLine({2, 5}, {18, 5});
    c->DrawLine({10, 8}, {10, 18});
    const auto b = c->ToBitmap();
    const int s = static_cast<int>(k.Scale);
    // The rows just before and after the line must be pure white, which rules out smoothing across
    // the pixel edges.
    for (int x = 2 * s; x < 18 * s; ++x) {
      EXPECT_EQ(TAlphaColors::White, b->Pixel(x, k.FirstRow - 1)) << "scale " << k.Scale << " x " << x;
      for (int r = 0; r < s; ++r) EXPECT_EQ(TAlphaColors::Black, b->Pixel(x, k.FirstRow + r)) << "x " << x;
      EXPECT_EQ(TAlphaColors::White, b->Pixel(x, k.FirstRow + s)) << "scale " << k.Scale << " x " << x;
    }
    for (int y = 8 * s; y < 18 * s; ++y) {
      EXPECT_EQ(TAlphaColors::White, b->Pixel(k.FirstColumn - 1, y));
      for (int col = 0; col < s; ++col) EXPECT_EQ(TAlphaColors::Black, b->Pixel(k.FirstColumn + col, y));
      EXPECT_EQ(TAlphaColors::White, b->Pixel(k.FirstColumn + s, y));
    }
  }
  // The outline of a rectangle on whole coordinates is crisp too; a 2-pixel line needs no shift.
  auto c = WhiteImage(20, 20);
  // The far edges are drawn on column 12 and row 8, so the outline is 11 pixels wide, and the loop
  // below includes 12.
  c->DrawRect({2, 2, 12, 8});
  c->Stroke()->SetThickness(2);
  // A stroke 2 wide centred on y = 15 covers 14 to 16 exactly, so rows 14 and 15 are black.
  c->DrawLine({0, 15}, {20, 15});
  const auto b = c->ToBitmap();
  for (int x = 2; x <= 12; ++x) {
    EXPECT_EQ(TAlphaColors::Black, b->Pixel(x, 2)) << x;
    EXPECT_EQ(TAlphaColors::Black, b->Pixel(x, 8)) << x;
    EXPECT_EQ(TAlphaColors::White, b->Pixel(x, 1)) << x;
  }
  EXPECT_EQ(TAlphaColors::White, b->Pixel(6, 5));
  for (int x = 0; x < 20; ++x) {
    EXPECT_EQ(TAlphaColors::Black, b->Pixel(x, 14));
    EXPECT_EQ(TAlphaColors::Black, b->Pixel(x, 15));
    EXPECT_EQ(TAlphaColors::White, b->Pixel(x, 16));
  }
}

TEST(CairoCanvas, FillsMatrixClipAndState) {
  auto c = WhiteImage(40, 20);
  c->Fill()->SetColor(TAlphaColors::Red);
  c->FillRect({0, 0, 10, 10});
  c->FillRect({10, 0, 20, 10}, 0.5f);  // half over white
  {
    // The guard saves the state here and restores fill colour, matrix and clip at the end of the
    // block; the red fill after it depends on that.
    TCanvasStateGuard guard(*c);
    c->Fill()->SetColor(TAlphaColors::Blue);
    // The matrix is set before the clip, so the clip rectangle is in moved coordinates: x 0..5
    // becomes 20..25. The fill would reach 30 but is cut at 25, which makes pixel 22 blue and
    // leaves pixel 27 white.
    c->SetMatrix(TMatrix::CreateTranslation(20, 10));
    c->IntersectClipRect({0, 0, 5, 10});
    c->FillRect({0, 0, 10, 10});  // only x 20..25 of it shows
  }
  c->FillRect({0, 10, 10, 20});  // red again, at the origin, unclipped
  const auto b = c->ToBitmap();
  EXPECT_EQ(TAlphaColors::Red, b->Pixel(5, 5));
  const TAlphaColor half = b->Pixel(15, 5);
  EXPECT_EQ(255, RedOf(half));
  // Half red over white keeps red at 255 and brings green to 255 * 0.5 = 127.5; the tolerance of 1
  // allows either rounding.
  EXPECT_NEAR(128, GreenOf(half), 1);
  EXPECT_EQ(TAlphaColors::Blue, b->Pixel(22, 15));
  EXPECT_EQ(TAlphaColors::White, b->Pixel(27, 15));
  EXPECT_EQ(TAlphaColors::Red, b->Pixel(5, 15));
  // The guard has taken its saved state off the stack again.
  EXPECT_EQ(0, c->StateDepth());
}

TEST(CairoCanvas, GradientsBitmapsAndDashes) {
  auto c = WhiteImage(40, 40);
  c->Fill()->SetKind(bkGradient);  // black at the top to white at the bottom
  c->FillRect({0, 0, 10, 40});
  TBitmap quad(2, 2);
  quad.SetPixel(0, 0, TAlphaColors::Red);
  quad.SetPixel(1, 0, TAlphaColors::Lime);
  quad.SetPixel(0, 1, TAlphaColors::Blue);
  quad.SetPixel(1, 1, TAlphaColors::Black);
  // Each of the four source pixels grows to a block of 10 by 10, and the checks below read the
  // middle of each block.
  c->DrawBitmap(quad, {20, 0, 40, 20}, 1, true);
  c->Fill()->SetKind(bkBitmap);
  c->Fill()->SetBitmap(&quad);
  // With the tile starting at (20, 20), pixel (22, 21) is 2 right and 1 down, which wraps to
  // source pixel (0, 1), the blue one.
  c->FillRect({20, 20, 30, 30});  // tiled from the rectangle's corner
  c->Stroke()->SetDash(sdaDash);
  c->Stroke()->SetThickness(2);
  // The stroke is 2 wide around x = 12, so it covers columns 11 and 12. Along it the pattern is on
  // for 0..6, off for 6..8 and on again from 8, which is why rows 3, 7 and 9 are read.
  c->DrawLine({12, 0}, {12, 40});
  const auto b = c->ToBitmap();
  // The gradient is read slightly inside both ends, where it is close to black and white but need
  // not reach them.
  EXPECT_LT(GreenOf(b->Pixel(5, 1)), 20);
  EXPECT_GT(GreenOf(b->Pixel(5, 38)), 235);
  EXPECT_EQ(TAlphaColors::Red, b->Pixel(25, 5));
  EXPECT_EQ(TAlphaColors::Lime, b->Pixel(35, 5));
  EXPECT_EQ(TAlphaColors::Blue, b->Pixel(25, 15));
  EXPECT_EQ(TAlphaColors::Black, b->Pixel(35, 15));
  EXPECT_EQ(TAlphaColors::Red, b->Pixel(20, 20));
  EXPECT_EQ(TAlphaColors::Lime, b->Pixel(21, 20));
  EXPECT_EQ(TAlphaColors::Blue, b->Pixel(22, 21));
  // Dashes of 6 on, 2 off along the line.
  EXPECT_EQ(TAlphaColors::Black, b->Pixel(12, 3));
  EXPECT_EQ(TAlphaColors::White, b->Pixel(12, 7));
  EXPECT_EQ(TAlphaColors::Black, b->Pixel(12, 9));
}

TEST(CairoCanvas, TextIsMeasuredAlignedWrappedAndRotated) {
  auto c = WhiteImage(200, 200);
  c->Font()->SetSize(20);
  // The limits are wide because the exact metrics depend on the font that is found.
  const float w = c->TextWidth("Hello"), h = c->TextHeight("Hello");
  EXPECT_GT(w, 30);
  EXPECT_LT(w, 80);
  EXPECT_GT(h, 18);
  EXPECT_LT(h, 30);
  EXPECT_NEAR(2 * w, c->TextWidth("HelloHello"), 2);
  EXPECT_NEAR(2 * h, c->TextHeight("Hello\nHello"), 3);
  // Wrapping breaks between words; the block is centred in the rectangle.
  const TRectF box{0, 0, 100, 200};
  // At this size the six words need at least three lines in a width of 100, hence the height above
  // 2.5 lines.
  const TRectF wrapped = c->MeasureText(box, "one two three four five six", true, txCenter, txCenter);
  EXPECT_LE(wrapped.Width(), 100);
  EXPECT_GT(wrapped.Height(), 2.5f * h);
  // For a centred block the two edges add up to twice the centre, so 200 here means a centre of y
  // = 100.
  EXPECT_NEAR(200, wrapped.Top + wrapped.Bottom, 1);
  EXPECT_NEAR(100, wrapped.Left + wrapped.Right, 1);
  const TRectF trailing = c->MeasureText(box, "Hello", false, txTrailing, txTrailing);
  EXPECT_NEAR(100, trailing.Right, 0.01);
  EXPECT_NEAR(200, trailing.Bottom, 0.01);

  c->FillText({0, 0, 200, 50}, "Wide text", false, 1, {}, txLeading, txLeading);
  c->FillText({50, 50, 150, 200}, "Turned", false, 1, {}, txCenter, txCenter, 90);
  const auto b = c->ToBitmap();
  // The texts are drawn above and below y = 50, so splitting the picture there measures each one
  // alone.
  const TRectF ink = InkBounds(*b, 0, 0, 200, 50), turnedInk = InkBounds(*b, 0, 50, 200, 200);
  EXPECT_FALSE(ink.IsEmpty());
  EXPECT_LT(ink.Left, 5);  // leading alignment
  EXPECT_GT(ink.Width(), 2 * ink.Height());
  EXPECT_GT(turnedInk.Height(), 2 * turnedInk.Width());   // a quarter turn stands the text up
  // The rectangle's centre is (100, 125), so opposite edges should add up to 200 and 250. The
  // tolerance is needed because the ink is not centred exactly within the line box.
  EXPECT_NEAR(200, turnedInk.Left + turnedInk.Right, 6);  // about the rectangle's centre
  EXPECT_NEAR(250, turnedInk.Top + turnedInk.Bottom, 6);
}

TEST(CairoCanvas, HostContextIsLeftAsHandedIn) {
  auto image = WhiteImage(20, 20);
  {
    // This canvas draws through the context of image, so its output lands in the same picture. It
    // is destroyed first, at the end of the block, while that context still exists.
    TCairoCanvas host(image->Context(), 20, 20);
    host.Fill()->SetColor(TAlphaColors::Blue);
    host.SetMatrix(TMatrix::CreateTranslation(10, 10));
    // The destructor has to undo this open level along with the matrix and the clip.
    host.SaveState();  // left unbalanced on purpose
    host.IntersectClipRect({0, 0, 5, 5});
    host.FillRect({0, 0, 10, 10});
  }
  // If the host's matrix remained, this would land at (10, 10), cover the blue square and leave
  // (2, 2) white. If its clip remained, nothing would be drawn.
  image->FillRect({0, 0, 5, 5});  // the image's own matrix and clip are untouched
  const auto b = image->ToBitmap();
  EXPECT_EQ(TAlphaColors::Blue, b->Pixel(12, 12));
  EXPECT_EQ(TAlphaColors::White, b->Pixel(17, 17));
  EXPECT_EQ(TAlphaColors::Black, b->Pixel(2, 2));
}

TEST(CairoCanvas, WritesPngSvgAndPdf) {
  auto image = TCairoCanvas::CreateImage(320, 200);
  DrawScene(*image);
  const std::string png = OutputPath("canvas-scene.png");
  image->SaveToPng(png);
  EXPECT_EQ("\x89PNG\r\n\x1a\n", FileStart(png, 8));
  TBitmap back;
  back.LoadFromFile(png);
  EXPECT_EQ(320, back.Width());
  EXPECT_EQ(200, back.Height());

  const std::string svg = OutputPath("canvas-scene.svg"), pdf = OutputPath("canvas-scene.pdf");
  // Old files are removed so that the header checks see only what this run wrote.
  std::filesystem::remove(svg);
  std::filesystem::remove(pdf);
  {
    auto doc = TCairoCanvas::CreateSvg(svg, 320, 200);
    DrawScene(*doc);
    // SVG is finished by an explicit call and PDF by its destructor, so both ways are covered. The
    // files are read only after both canvases are gone.
    doc->Finish();
  }
  {
    auto doc = TCairoCanvas::CreatePdf(pdf, 320, 200);
    DrawScene(*doc);
  }  // the destructor finishes the document
  EXPECT_EQ("<?xml", FileStart(svg, 5));
  EXPECT_EQ("%PDF-", FileStart(pdf, 5));
  // Reads up to 1 MiB, as the font entry can stand far behind the header.
  const std::string pdfText = FileStart(pdf, 1 << 20);
  EXPECT_NE(std::string::npos, pdfText.find("/FontFile"));  // text stays text, with its font embedded
}

TEST(CairoCanvas, BadTargetsRaise) {
  const std::string missing = OutputPath("no-such-dir/out");
  EXPECT_THROW(TCairoCanvas::CreateSvg(missing + ".svg", 100, 100), EInvalidArgument);
  EXPECT_THROW(TCairoCanvas::CreatePdf(missing + ".pdf", 100, 100), EInvalidArgument);
  EXPECT_FALSE(std::filesystem::exists(missing + ".svg"));
  EXPECT_THROW(TCairoCanvas::CreateSvg(OutputPath("x.svg"), 0, 100), EInvalidArgument);
  EXPECT_THROW(TCairoCanvas::CreateImage(0, 10), EInvalidArgument);
  EXPECT_THROW(TCairoCanvas::CreateImage(10, 10, std::nanf("")), EInvalidArgument);
  // 20000 units at scale 2 would be 40000 pixels wide, so the limit applies to the scaled size.
  EXPECT_THROW(TCairoCanvas::CreateImage(20000, 10, 2), EInvalidArgument);
  auto image = TCairoCanvas::CreateImage(4, 4);
  EXPECT_THROW(image->SaveToPng(missing + ".png"), Exception);
  EXPECT_FALSE(std::filesystem::exists(missing + ".png"));
  auto doc = TCairoCanvas::CreateSvg(OutputPath("not-an-image.svg"), 10, 10);
  // A vector document has no pixels to copy.
  EXPECT_THROW(doc->ToBitmap(), EInvalidArgument);

  // The directory goes away before the document is finished: the error comes from Finish, and no file.
  const std::string gone = OutputPath("gone");
  std::filesystem::create_directories(gone);
  // Creation succeeds because the folder still exists at this point; it is removed only after
  // something has been drawn.
  auto late = TCairoCanvas::CreatePdf(gone + "/late.pdf", 10, 10);
  late->FillRect({0, 0, 5, 5});
  std::filesystem::remove_all(gone);
  EXPECT_THROW(late->Finish(), Exception);
  EXPECT_FALSE(std::filesystem::exists(gone + "/late.pdf"));
}

namespace {

// A star polygon of Points vertices joined every Step-th (it crosses itself everywhere, winding up to Step
// around its centre), each edge cut into Pieces collinear parts: the same shape with Pieces times the edges.
std::vector<TPointF> Star(int Points, int Step, int Pieces) {
  std::vector<TPointF> out;
  auto vertex = [&](int I) {
    const double a = 2 * M_PI * (I % Points) / Points;
    return TPointF(float(150 + 120 * std::cos(a)), float(110 + 100 * std::sin(a)));
  };
  for (int i = 0; i < Points; ++i) {
    const TPointF a = vertex(i * Step), b = vertex((i + 1) * Step);
    for (int k = 0; k < Pieces; ++k) {
      const float f = float(k) / float(Pieces);
      out.push_back({a.X + (b.X - a.X) * f, a.Y + (b.Y - a.Y) * f});
    }
  }
  return out;
}

}  // namespace

TEST(CairoCanvas, AFillOfManyCrossingEdgesCoversWhatTheFewEdgesOfItsShapeCover) {
  // 997 vertices joined every 400th: about half a million crossings. Drawn as 997 edges (cairo's own scan
  // converter) and as the same shape of 19,940 edges (the dense fill), also moved and scaled by the canvas.
  for (const TMatrix& m :
       {TMatrix::Identity(), TMatrix::CreateScaling(0.8f, 1.1f) * TMatrix::CreateTranslation(24.4f, 7.3f)}) {
    std::unique_ptr<TBitmap> shots[2];
    for (int dense = 0; dense < 2; ++dense) {
      auto c = WhiteImage(300, 260);
      c->IntersectClipRect({10.5f, 5.5f, 290.5f, 250.5f});
      c->SetMatrix(m);
      const std::vector<TPointF> star = Star(997, 400, dense ? 20 : 1);
      TPathData path;
      path.MoveTo(star[0]);
      for (size_t i = 1; i < star.size(); ++i) path.LineTo(star[i]);
      path.ClosePath();
      c->FillPath(path, 1);
      shots[dense] = c->ToBitmap();
    }
    int64_t sum = 0, worst = 0, inked = 0;
    for (int y = 0; y < 260; ++y)
      for (int x = 0; x < 300; ++x) {
        const int a = GreenOf(shots[0]->Pixel(x, y)), b = GreenOf(shots[1]->Pixel(x, y));
        sum += std::abs(a - b);
        worst = std::max<int64_t>(worst, std::abs(a - b));
        inked += a < 128;
      }
    EXPECT_GT(inked, 20000);                                // the star is drawn
    EXPECT_LT(double(sum) / (300 * 260), 0.5);              // grey levels apart on average, over the whole image
    EXPECT_LE(worst, 96);                                   // and only at the antialiased edges
    EXPECT_EQ(shots[1]->Pixel(5, 5), TAlphaColors::White);  // outside the clip
  }
}
