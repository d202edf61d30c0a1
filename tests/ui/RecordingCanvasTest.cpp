/*
 * Draws on a canvas that records operations instead of painting them, then checks what was
 * recorded: device-space points and rectangles, brush and font values, the clip and the JSON log.
 * Tests read operations back by index, so the order of the drawing calls matters. An
 * IntersectClipRect call takes an index of its own, while a drawing call with no visible result
 * takes none. Tests that need a fresh or differently sized canvas build their own instead of using
 * the fixture's.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>

#include "qv/ui/Bitmap.h"
#include "qv/ui/PathData.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Turning by pi / 2 leaves tiny remainders, because pi and its cosine are not exact in floating
// point. Points that went through a rotation are therefore compared with a tolerance.
void ExpectPointNear(TPointF Expected, TPointF Actual, float Tolerance = 1e-3f) {
  EXPECT_NEAR(Expected.X, Actual.X, Tolerance);
  EXPECT_NEAR(Expected.Y, Actual.Y, Tolerance);
}

// GoogleTest builds a new fixture for each TEST_F, so brush, matrix and clip changes do not leak
// between tests. The two different colours show which brush an operation took its colour from.
class RecordingCanvasTest : public ::testing::Test {
 protected:
  RecordingCanvasTest() : C(200, 100) {
    C.Fill()->SetColor(TAlphaColors::Red);
    C.Stroke()->SetColor(TAlphaColors::Blue);
  }
  TRecordingCanvas C;
};

}  // namespace

TEST_F(RecordingCanvasTest, RecordsDeviceGeometryUnderMatrixAndClip) {
  // The left operand applies first, so x becomes 2x + 10 and y becomes 2y + 20.
  C.SetMatrix(TMatrix::CreateScaling(2, 2) * TMatrix::CreateTranslation(10, 20));
  // The clip is given in local units: (50, 30) maps to (110, 80) on the device. As a recorded
  // operation it takes index 0 and moves the drawing calls to 1 and 2.
  C.IntersectClipRect({0, 0, 50, 30});
  C.FillRect({1, 2, 3, 4}, 0.5f);
  C.Stroke()->SetThickness(1.5f);
  C.Stroke()->SetDash(sdaDot);
  C.Stroke()->SetCap(scRound);
  C.DrawLine({0, 0}, {5, 5});

  ASSERT_EQ(3u, C.Ops().size());
  const TRecordedOp& clip = C.Ops()[0];
  EXPECT_EQ("IntersectClipRect", clip.Op);
  EXPECT_EQ(TRectF(10, 20, 110, 80), clip.Rect);
  EXPECT_EQ(TRectF(10, 20, 110, 80), clip.Clip);

  const TRecordedOp& fill = C.Ops()[1];
  EXPECT_EQ("FillRect", fill.Op);
  EXPECT_EQ(TRectF(12, 24, 16, 28), fill.Rect);
  ASSERT_EQ(4u, fill.Points.size());
  // Corners run from top-left to top-right first, so index 1 is local (3, 2), which maps to (16,
  // 24).
  EXPECT_EQ(TPointF(16, 24), fill.Points[1]);
  EXPECT_EQ(TAlphaColors::Red, fill.Color);
  EXPECT_EQ(0.5f, fill.Opacity);
  EXPECT_TRUE(fill.HasClip);
  EXPECT_EQ(TRectF(10, 20, 110, 80), fill.Clip);
  EXPECT_EQ(10, fill.Matrix.m31);

  const TRecordedOp& line = C.Ops()[2];
  EXPECT_EQ("DrawLine", line.Op);
  ASSERT_EQ(2u, line.Points.size());
  EXPECT_EQ(TPointF(10, 20), line.Points[0]);
  EXPECT_EQ(TPointF(20, 30), line.Points[1]);
  EXPECT_EQ(TAlphaColors::Blue, line.Color);
  // The thickness 1.5 is multiplied by the matrix scale of 2.
  EXPECT_EQ(3.0f, line.Thickness);  // device pixels
  EXPECT_EQ(sdaDot, line.Dash);
  EXPECT_EQ(scRound, line.Cap);
  // The dash pattern stays {1, 1}, unlike the thickness, which is recorded already scaled.
  EXPECT_EQ((std::vector<float>{1, 1}), line.DashPattern);
}

TEST_F(RecordingCanvasTest, RotatedMatrixKeepsTrueCorners) {
  // A quarter turn maps (x, y) to (-y, x), so the corner (10, 5) lands on (-5, 10).
  C.SetMatrix(TMatrix::CreateRotation(std::numbers::pi / 2));
  C.DrawRect({0, 0, 10, 5});
  const TRecordedOp& r = C.Ops().at(0);
  ExpectPointNear({0, 0}, r.Points[0]);
  ExpectPointNear({0, 10}, r.Points[1]);
  ExpectPointNear({-5, 10}, r.Points[2]);
  // Points hold the turned corners, while Rect is the box around them: x from -5 to 0 and y from 0
  // to 10.
  EXPECT_NEAR(-5, r.Rect.Left, 1e-4);
  EXPECT_NEAR(10, r.Rect.Bottom, 1e-4);
  // MultiplyMatrix applies its argument first: scale, then the quarter turn.
  C.MultiplyMatrix(TMatrix::CreateScaling(2, 1));
  // (1, 0) is scaled to (2, 0) and then turned to (0, 2). The opposite order would give (0, 1).
  C.DrawLine({0, 0}, {1, 0});
  ExpectPointNear({0, 2}, C.Ops().at(1).Points[1]);
}

TEST_F(RecordingCanvasTest, NothingToDrawRecordsNothing) {
  const TPointF one[] = {{1, 1}};
  const TPointF two[] = {{1, 1}, {2, 2}};
  const TPointF withNaN[] = {{1, 1}, {NaN, 2}, {3, 3}};
  // The lambdas below capture these locals by reference, so they have to live until the loop over
  // the cases has run.
  TBitmap bitmap(2, 2);
  TBitmap empty;
  struct Case {
    const char* What;
    std::function<void(TCanvas&)> Draw;
  } cases[] = {
      {"empty rect",
       [](TCanvas& c) {
         c.FillRect({5, 5, 5, 10});
       }},
      {"inverted rect",
       [](TCanvas& c) {
         c.DrawRect({10, 10, 5, 5});
       }},
      {"NaN rect",
       [](TCanvas& c) {
         c.FillEllipse({0, 0, NaN, 10});
       }},
      {"infinite rect",
       [](TCanvas& c) {
         c.DrawEllipse({0, 0, Inf, 10});
       }},
      {"zero opacity",
       [](TCanvas& c) {
         c.FillRect({0, 0, 10, 10}, 0);
       }},
      {"NaN opacity",
       [](TCanvas& c) {
         // NaN fails every ordered comparison, so a plain "<= 0" test would not catch it; it needs
         // its own case.
         c.FillRect({0, 0, 10, 10}, NaN);
       }},
      {"negative opacity",
       [](TCanvas& c) {
         c.DrawLine({0, 0}, {5, 5}, -1);
       }},
      {"1-point polyline", [&](TCanvas& c) { c.DrawPolyline(one); }},
      {"2-point fill", [&](TCanvas& c) { c.FillPolygon(two); }},
      {"NaN point", [&](TCanvas& c) { c.DrawPolygon(withNaN); }},
      {"NaN line end",
       [](TCanvas& c) {
         c.DrawLine({0, 0}, {NaN, 1});
       }},
      {"zero-length flat line",
       [](TCanvas& c) {
         // A flat cap adds nothing beyond the end points, so no pixels remain. The same line with
         // a round cap is recorded, as OpacityIsClampedAndOddInputKept checks.
         c.DrawLine({3, 3}, {3, 3});
       }},
      {"empty path", [](TCanvas& c) { c.FillPath(TPathData()); }},
      {"no fill",
       [](TCanvas& c) {
         c.Fill()->SetKind(bkNone);
         c.FillRect({0, 0, 10, 10});
       }},
      {"transparent fill",
       [](TCanvas& c) {
         c.Fill()->SetColor(TAlphaColors::Null);
         c.FillRect({0, 0, 10, 10});
       }},
      {"zero thickness",
       [](TCanvas& c) {
         c.Stroke()->SetThickness(0);
         c.DrawRect({0, 0, 10, 10});
       }},
      {"empty text",
       [](TCanvas& c) {
         c.FillText({0, 0, 10, 10}, "", false);
       }},
      {"inverted text rect",
       [](TCanvas& c) {
         c.FillText({10, 0, 0, 10}, "a", false);
       }},
      {"empty bitmap",
       [&](TCanvas& c) {
         c.DrawBitmap(empty, {0, 0, 10, 10});
       }},
      {"source outside bitmap",
       [&](TCanvas& c) {
         // The source lies wholly beyond the 2 x 2 bitmap, so nothing is left after cutting it to
         // the bitmap.
         c.DrawBitmap(bitmap, {5, 5, 9, 9}, {0, 0, 10, 10});
       }},
      {"outside the clip",
       [](TCanvas& c) {
         c.IntersectClipRect({0, 0, 10, 10});
         c.FillRect({20, 20, 30, 30});
         c.DrawLine({20, 20}, {30, 20});
       }},
      {"clipped to nothing",
       [](TCanvas& c) {
         c.IntersectClipRect({0, 0, 10, 10});
         // The two clips do not overlap, which leaves an empty clip. That must not be confused
         // with having no clip: it suppresses shapes, text and even Clear.
         c.IntersectClipRect({20, 20, 30, 30});
         c.FillRect({0, 0, 100, 100});
         c.FillText({0, 0, 100, 100}, "a", false);
         c.Clear(TAlphaColors::White);
       }},
  };
  for (const Case& k : cases) {
    // Each case gets a fresh canvas, because several of them change the brushes or the clip.
    TRecordingCanvas c(100, 100);
    k.Draw(c);
    int drawn = 0;
    // Clip calls are recorded even when nothing is drawn, so they are left out of the count.
    for (const TRecordedOp& o : c.Ops()) drawn += o.Op != "IntersectClipRect";
    EXPECT_EQ(0, drawn) << k.What;
  }
}

TEST_F(RecordingCanvasTest, OpacityIsClampedAndOddInputKept) {
  C.FillRect({0, 0, 10, 10}, 3);
  // In this longer form the second and third arguments are the corner radii and the last is the
  // opacity; in the two-argument form above, the second is the opacity.
  C.FillRect({0, 0, 10, 10}, -5, NaN, 0.25f);  // bad radii count as square corners
  C.Stroke()->SetCap(scRound);
  C.DrawLine({4, 4}, {4, 4});  // a round dot
  ASSERT_EQ(3u, C.Ops().size());
  EXPECT_EQ(1, C.Ops()[0].Opacity);
  EXPECT_EQ(0, C.Ops()[1].XRadius);
  EXPECT_EQ(0, C.Ops()[1].YRadius);
  EXPECT_EQ(0.25f, C.Ops()[1].Opacity);
  EXPECT_EQ("DrawLine", C.Ops()[2].Op);
}

TEST_F(RecordingCanvasTest, FixedTextMetrics) {
  C.Font()->SetSize(10);
  EXPECT_FLOAT_EQ(18, C.TextWidth("abc"));           // 0.6 x 10 x 3
  EXPECT_FLOAT_EQ(12, C.TextHeight("abc"));          // 1.2 x 10 x 1
  // The accented letter takes two bytes in UTF-8 but counts once: 5 code points x 6 = 30, not 36.
  EXPECT_FLOAT_EQ(30, C.TextWidth("h\xC3\xA9llo"));  // code points, not bytes
  EXPECT_FLOAT_EQ(30, C.TextWidth("ab\nabcde\nx"));  // the longest line
  EXPECT_FLOAT_EQ(36, C.TextHeight("ab\nabcde\nx"));
  EXPECT_FLOAT_EQ(0, C.TextWidth(""));

  struct Case {
    TTextAlign H, V;
    TRectF Expected;
  } cases[] = {
      {txLeading, txLeading, {0, 0, 18, 12}},
      {txCenter, txCenter, {41, 19, 59, 31}},
      {txTrailing, txTrailing, {82, 38, 100, 50}},
  };
  // Centring leaves (100 - 18) / 2 = 41 on the left and (50 - 12) / 2 = 19 above; trailing starts
  // at 100 - 18 = 82 and 50 - 12 = 38.
  for (const Case& k : cases) EXPECT_EQ(k.Expected, C.MeasureText({0, 0, 100, 50}, "abc", false, k.H, k.V));
  // Right-to-left flips only the horizontal meaning of leading: the text moves to the right edge
  // but stays at the top.
  EXPECT_EQ(TRectF(82, 0, 100, 12),
            C.MeasureText({0, 0, 100, 50}, "abc", false, txLeading, txLeading, {tfRightToLeft}));
}

TEST_F(RecordingCanvasTest, WordWrapBreaksAtBlanks) {
  C.Font()->SetSize(10);  // 6 pixels a code point: 5 fit into 30 pixels
  C.FillText({0, 0, 30, 100}, "aa bb ccc dddddddd e", true, 1, {}, txLeading, txLeading);
  const TRecordedOp& t = C.Ops().at(0);
  // "aa bb" fills the 30 pixels exactly and still fits. The word of eight letters has no blank to
  // break at, so it stays whole and overflows. Blanks at the breaks are dropped.
  EXPECT_EQ((std::vector<std::string>{"aa bb", "ccc", "dddddddd", "e"}), t.Lines);
  // The block is as wide as its longest line, 8 x 6 = 48, even though the rectangle is only 30
  // wide; four lines of 12 make the height.
  EXPECT_EQ(TRectF(0, 0, 48, 48), t.TextRect);
  C.FillText({0, 0, 30, 100}, "aa bb ccc", false, 1, {}, txLeading, txLeading);
  EXPECT_EQ((std::vector<std::string>{"aa bb ccc"}), C.Ops().at(1).Lines);
  // The empty line between the two line feeds counts too, so the height is 3 x 12 = 36.
  EXPECT_EQ(TRectF(0, 0, 30, 36), C.MeasureText({0, 0, 30, 100}, "aa bb\n\nc", true));
}

TEST_F(RecordingCanvasTest, RotatedTextTurnsAboutTheRectangleCentre) {
  C.Font()->SetSize(10);
  C.Font()->SetStyle({fsBold});
  C.FillText({0, 0, 40, 40}, "abcde", false, 0.5f, {}, txCenter, txCenter, 90);
  const TRecordedOp& t = C.Ops().at(0);
  EXPECT_EQ("FillText", t.Op);
  EXPECT_EQ("abcde", t.Text);
  EXPECT_EQ(90, t.Angle);
  EXPECT_EQ(10, t.FontSize);
  EXPECT_EQ("DejaVu Sans", t.FontFamily);
  EXPECT_TRUE(t.FontStyle.Contains(fsBold));
  EXPECT_EQ(TAlphaColors::Red, t.Color);  // text is filled with the fill brush
  // TextRect is the block before turning; the turned corners are in Points.
  EXPECT_EQ(TRectF(5, 14, 35, 26), t.TextRect);
  // 30 x 12 block turned a quarter counter-clockwise about (20, 20): the top-left corner goes to the
  // bottom-left, so the text reads bottom to top.
  ExpectPointNear({14, 35}, t.Points[0]);
  ExpectPointNear({26, 5}, t.Points[2]);
}

TEST_F(RecordingCanvasTest, PathsAndBitmaps) {
  TPathData p;
  p.AddEllipse({0, 0, 20, 10});
  p.MoveTo({30, 0});
  p.LineTo({40, 0});
  C.SetMatrix(TMatrix::CreateTranslation(100, 0));
  C.DrawPath(p);
  const TRecordedOp& path = C.Ops().at(0);
  EXPECT_EQ("DrawPath", path.Op);
  // Figures holds the index in Points where each figure starts. The second figure has two points,
  // so it starts two before the end.
  EXPECT_EQ((std::vector<int32_t>{0, int32_t(path.Points.size()) - 2}), path.Figures);
  EXPECT_GT(path.Points.size(), 12u);  // the ellipse is flattened
  EXPECT_NEAR(100, path.Rect.Left, 1e-3);
  EXPECT_NEAR(140, path.Rect.Right, 1e-3);
  EXPECT_NEAR(10, path.Rect.Bottom, 1e-3);

  TBitmap b(4, 2);
  C.DrawBitmap(b, {-2, 0, 2, 2}, {0, 0, 40, 20}, 1, true);  // source partly outside the bitmap
  const TRecordedOp& bmp = C.Ops().at(1);
  // Half of the 4-pixel-wide source lies left of the bitmap. The remaining 0 to 2 matches 20 to 40
  // in the destination at 10 units a pixel, which the translation moves to 120 to 140.
  EXPECT_EQ(TRectF(0, 0, 2, 2), bmp.SrcRect);
  EXPECT_EQ(TRectF(120, 0, 140, 20), bmp.Rect);  // the matching part of the destination
  EXPECT_EQ(4, bmp.BitmapWidth);
  EXPECT_TRUE(bmp.HighSpeed);
}

TEST_F(RecordingCanvasTest, StateSaveAndRestore) {
  C.SaveState();
  C.Fill()->SetColor(TAlphaColors::Lime);
  C.Stroke()->SetThickness(4);
  C.Font()->SetSize(30);
  C.SetMatrix(TMatrix::CreateTranslation(5, 5));
  C.IntersectClipRect({0, 0, 10, 10});
  EXPECT_EQ(1, C.StateDepth());
  C.RestoreState();
  // RestoreState with nothing saved must leave the state as it is.
  C.RestoreState();  // unbalanced: nothing
  EXPECT_EQ(TAlphaColors::Red, C.Fill()->GetColor());
  EXPECT_EQ(1, C.Stroke()->GetThickness());
  EXPECT_EQ(12, C.Font()->GetSize());
  EXPECT_TRUE(C.GetMatrix().IsIdentity());
  EXPECT_FALSE(C.HasClip());

  TBrush* fill = C.Fill();
  try {
    // The guard's destructor restores the state while the exception unwinds the block. The handler
    // is needed, since C++ does not promise unwinding for an uncaught exception.
    TCanvasStateGuard guard(C);
    C.Fill()->SetColor(TAlphaColors::Lime);
    throw std::runtime_error("boom");
  } catch (const std::runtime_error&) {
  }
  // Restoring writes back into the existing brush, so a pointer taken before SaveState still
  // refers to the canvas's brush.
  EXPECT_EQ(fill, C.Fill());  // the same object, its contents restored
  EXPECT_EQ(TAlphaColors::Red, C.Fill()->GetColor());
  EXPECT_EQ(0, C.StateDepth());
}

TEST_F(RecordingCanvasTest, JsonLog) {
  C.IntersectClipRect({0, 0, 100, 50});
  C.FillRect({1, 2, 3, 4}, 0.5f);
  C.Stroke()->SetDash(sdaDash);
  const TPointF pts[] = {{0, 0}, {10.25f, 5}};
  C.DrawPolyline(pts);
  C.FillText({0, 0, 100, 20}, "Caf\xC3\xA9", false);
  C.Clear(TAlphaColors::White);
  const nlohmann::json log = nlohmann::json::parse(C.ToJson());
  // The five entries are the clip, the rectangle, the polyline, the text and the clear, so the
  // first drawing is log[1].
  ASSERT_EQ(5u, log.size());
  EXPECT_EQ("FillRect", log[1]["op"]);
  EXPECT_EQ(nlohmann::json::parse("[1, 2, 3, 4]"), log[1]["rect"]);
  // The colour is logged with its own alpha; the opacity is a separate field and is not multiplied
  // in.
  EXPECT_EQ("#FFFF0000", log[1]["color"]);
  EXPECT_EQ(0.5, log[1]["opacity"]);
  EXPECT_EQ(nlohmann::json::parse("[0, 0, 100, 50]"), log[1]["clip"]);
  EXPECT_EQ("DrawPolyline", log[2]["op"]);
  EXPECT_EQ(nlohmann::json::parse("[[0, 0], [10.25, 5]]"), log[2]["points"]);
  EXPECT_EQ("sdaDash", log[2]["dash"]);
  EXPECT_EQ(1, log[2]["thickness"]);
  EXPECT_EQ("Caf\xC3\xA9", log[3]["text"]);
  EXPECT_EQ(12, log[3]["font"]["size"]);
  EXPECT_EQ("Clear", log[4]["op"]);
  EXPECT_EQ("#FFFFFFFF", log[4]["color"]);
  // An identity matrix is left out of the entry.
  EXPECT_FALSE(log[1].contains("matrix"));
  EXPECT_EQ(2, C.CountOf("FillRect") + C.CountOf("Clear"));
  // Without a colour, Clear empties the log; with one, as above, it is a recorded drawing
  // operation.
  C.Clear();
  EXPECT_TRUE(C.Ops().empty());
  EXPECT_EQ("[]", C.ToJson());
}

// The log streamed while drawing is the text of the whole log, and the canvas holds at most one operation.
TEST(RecordingCanvasJson, StreamedLogIsTheWholeLog) {
  const auto Draw = [](TRecordingCanvas& C) {
    C.FillRect({1, 2, 3, 4}, 0.5f);
    C.DrawLine({0, 0}, {5, 5}, 1);
    C.FillText({0, 0, 50, 20}, "a\tb", false, 1, {}, txLeading, txCenter);
  };
  TRecordingCanvas whole(100, 100);
  Draw(whole);
  TRecordingCanvas streamed(100, 100);
  std::ostringstream out;
  // Streaming has to begin before the first drawing call, and the stream has to live until
  // EndJson.
  streamed.BeginJson(out);
  Draw(streamed);
  // The first two operations have gone to the stream already; the last one stays on the canvas
  // until EndJson.
  EXPECT_EQ(streamed.Ops().size(), 1u);
  streamed.EndJson();
  EXPECT_EQ(out.str(), whole.ToJson());
  EXPECT_TRUE(streamed.Ops().empty());

  std::ostringstream empty;
  // A canvas can stream again after EndJson. With nothing drawn, the result must match the log of
  // an unused canvas.
  streamed.BeginJson(empty);
  streamed.EndJson();
  EXPECT_EQ(empty.str(), TRecordingCanvas().ToJson());
}
