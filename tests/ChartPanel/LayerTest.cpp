/*
 * Exercises a chart layer that paints a brush fill and, above it, an optional bitmap placed by an
 * image mode. Tests set the image, the mode and the axis ranges, call Draw, and read the
 * operations back from a recording canvas instead of comparing pixels. The axes reach the layer as
 * arguments of Draw; a zoom takes effect only if both are given and the layer is zoomable.
 * Expected rectangles are those before clipping, so they may extend past the plot. Recorded
 * operations pile up, so a test that draws repeatedly and reads them clears the canvas in between.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartLayer.h"
#include "qv/ui/Bitmap.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/Properties.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;

namespace {

// Comparing rectangles as text gives readable failures and forgives tiny float errors, since a
// stream writes six significant digits by default: 33.000001 becomes "33". A negative zero would
// be written "-0" and not match "0".
std::string Str(const TRectF& R) {
  std::ostringstream s;
  s << "(" << R.Left << ", " << R.Top << ", " << R.Right << ", " << R.Bottom << ")";
  return s.str();
}

// Copies the rectangles, so the result stays valid after the canvas is cleared. The order is that
// of the recorded operations, which the tiling tests depend on.
std::vector<TRectF> BitmapRects(const TRecordingCanvas& C) {
  std::vector<TRectF> rects;
  for (const TRecordedOp* op : C.OpsNamed("DrawBitmap")) rects.push_back(op->Rect);
  return rects;
}

// An axis over a range, zoomed to a window when Lo/Hi differ from the range.
void SetRange(TQVChartAxis& Axis, double Min, double Max, double ZoomLo, double ZoomHi) {
  // Each call sets all four numbers, so no zoom from an earlier case in a loop survives.
  Axis.SetMinimum(Min);
  Axis.SetMaximum(Max);
  Axis.SetZoomMinimum(ZoomLo);
  Axis.SetZoomMaximum(ZoomHi);
}

// GoogleTest builds a new fixture for each test, so layer, axes and canvas start out unshared.
// Layer does not own the two axes; it sees them only while it draws.
class LayerTest : public ::testing::Test {
 protected:
  LayerTest() {
    // Both axes are constructed alike, and the location is what makes this one run horizontally.
    Horizontal.SetLocation(calBottom);
    SetRange(Vertical, 0, 100, 0, 100);
    SetRange(Horizontal, 0, 100, 0, 100);
    // A colour other than the default white, so that a recorded fill can be traced to this brush.
    Layer.GetBrush()->SetColor(0xFF336699);
  }
  // Only the size matters to these tests, so the pixels are never set. The local bitmap is gone on
  // return, which means the layer has to keep a copy of its own.
  void SetImage(int32_t W, int32_t H) {
    TBitmap b;
    b.SetSize(W, H);
    Layer.SetImage(&b);
  }
  TRecordingCanvas C{300, 300};
  TQVChartLayer Layer;
  TQVChartAxis Vertical{nullptr};
  TQVChartAxis Horizontal{nullptr};
};

}  // namespace

TEST_F(LayerTest, DefaultsAndPublishedProperties) {
  // A separate layer is needed here because the fixture's constructor has already changed the
  // brush of its own.
  TQVChartLayer l;
  EXPECT_EQ(bkSolid, l.GetBrush()->GetKind());
  EXPECT_EQ(TAlphaColors::White, l.GetBrush()->GetColor());
  EXPECT_EQ(bkSolid, l.GetPen()->GetKind());
  EXPECT_EQ(TAlphaColors::Black, l.GetPen()->GetColor());
  EXPECT_TRUE(l.GetImage()->IsEmpty());
  EXPECT_EQ(imCenter, l.GetImageMode());
  EXPECT_FALSE(l.GetTransparent());
  EXPECT_TRUE(l.GetZoomable());
  EXPECT_EQ(nullptr, l.GetVerticalAxis());
  EXPECT_EQ(nullptr, l.GetHorizontalAxis());

  const TPropertyList& props = PublishedProperties(TQVChartLayer::StaticClass());
  for (const char* name : {"Brush", "Image", "ImageMode", "Pen", "Transparent", "Zoomable", "Opacity", "Visible"})
    EXPECT_NE(nullptr, props.Find(name)) << name;
  // ImageMode is written even at its default; the flags only when they differ from theirs.
  EXPECT_TRUE(props.Find("ImageMode")->IsStored(l));
  EXPECT_FALSE(props.Find("Transparent")->IsStored(l));
  EXPECT_FALSE(props.Find("Zoomable")->IsStored(l));
  l.SetZoomable(false);
  EXPECT_TRUE(props.Find("Zoomable")->IsStored(l));
}

TEST_F(LayerTest, SettersReportRealChangesOnly) {
  int changes = 0;
  Layer.SetOnChange([&changes](TObject*) { ++changes; });
  // Each value differs from the layer's default, as otherwise the first call would be no change
  // and the count would stay 0.
  const std::vector<std::function<void()>> setters = {
      [this] { Layer.SetImageMode(imTile); },
      [this] { Layer.SetTransparent(true); },
      [this] { Layer.SetZoomable(false); },
  };
  for (size_t i = 0; i < setters.size(); ++i) {
    changes = 0;
    setters[i]();
    EXPECT_EQ(1, changes) << "setter " << i;
    // Repeating the call with the value already set must leave the count at 1.
    setters[i]();
    EXPECT_EQ(1, changes) << "setter " << i << " with the same value";
  }
  // Owned objects report through the layer.
  const std::vector<std::function<void()>> edits = {
      [this] { Layer.GetBrush()->SetColor(TAlphaColors::Red); },
      [this] { Layer.GetPen()->SetThickness(3); },
      [this] { SetImage(4, 4); },
  };
  // One edit has to arrive as a single notification, also when a whole bitmap is replaced.
  for (size_t i = 0; i < edits.size(); ++i) {
    changes = 0;
    edits[i]();
    EXPECT_EQ(1, changes) << "edit " << i;
  }
}

TEST_F(LayerTest, AssignCopiesEverySettingIntoOwnObjects) {
  TQVChartLayer source;
  // The settings below differ from those of the target layer, so one forgotten in Assign would
  // show up.
  source.GetBrush()->SetColor(TAlphaColors::Red);
  source.GetPen()->SetColor(TAlphaColors::Green);
  TBitmap b;
  b.SetSize(3, 2);
  source.SetImage(&b);
  source.SetImageMode(imProportionalCenter);
  source.SetTransparent(true);
  source.SetZoomable(false);
  source.SetOpacity(0.25f);
  source.SetVisible(false);

  Layer.Assign(&source);
  EXPECT_EQ(TAlphaColors::Red, Layer.GetBrush()->GetColor());
  EXPECT_EQ(TAlphaColors::Green, Layer.GetPen()->GetColor());
  EXPECT_EQ(3, Layer.GetImage()->Width());
  EXPECT_EQ(2, Layer.GetImage()->Height());
  // The contents are copied but the image objects stay separate, so the source may change or go
  // away without touching the layer.
  EXPECT_NE(source.GetImage(), Layer.GetImage());
  EXPECT_EQ(imProportionalCenter, Layer.GetImageMode());
  EXPECT_TRUE(Layer.GetTransparent());
  EXPECT_FALSE(Layer.GetZoomable());
  EXPECT_EQ(0.25f, Layer.GetOpacity());
  EXPECT_FALSE(Layer.GetVisible());

  TQVChartGradient gradient;
  gradient.SetOpacity(0.5f);
  Layer.Assign(&gradient);  // another element: only the element's own settings
  // A gradient shares the opacity with a layer but has no image mode to give, so the mode copied
  // before must survive.
  EXPECT_EQ(0.5f, Layer.GetOpacity());
  EXPECT_EQ(imProportionalCenter, Layer.GetImageMode());

  // A brush is not a chart element at all, and Assign raises instead of ignoring it silently.
  TBrush brush;
  EXPECT_THROW(Layer.Assign(&brush), EConvertError);
}

TEST_F(LayerTest, FillWithoutBitmap) {
  Layer.SetOpacity(0.5f);
  Layer.Draw(C, TRectF(10, 20, 110, 70));
  // A single operation also means that the pen draws no outline and that no clip is set when there
  // is no bitmap. The opacity is passed beside the colour, whose alpha stays FF.
  ASSERT_EQ(1u, C.Ops().size());
  const TRecordedOp& fill = C.Ops()[0];
  EXPECT_EQ("FillRect", fill.Op);
  EXPECT_EQ(TRectF(10, 20, 110, 70), fill.Rect);
  EXPECT_EQ(0xFF336699u, fill.Color);
  EXPECT_EQ(0.5f, fill.Opacity);
}

TEST_F(LayerTest, TransparentLayerWithoutBitmapDrawsNothing) {
  Layer.SetTransparent(true);
  Layer.Draw(C, TRectF(0, 0, 100, 100));
  // With the fill switched off and the image empty, not even a clip may be recorded.
  EXPECT_TRUE(C.Ops().empty());
}

TEST_F(LayerTest, BitmapIsClippedToTheRectangleAndTheStateRestored) {
  SetImage(20, 10);
  Layer.SetOpacity(0.75f);
  Layer.Draw(C, TRectF(0, 0, 100, 100));
  // The fill comes before the clip, and the clip before the bitmap. Centring gives (100 - 20) / 2
  // = 40 and (100 - 10) / 2 = 45 for the upper left corner.
  ASSERT_EQ(3u, C.Ops().size());
  EXPECT_EQ("FillRect", C.Ops()[0].Op);
  EXPECT_FALSE(C.Ops()[0].HasClip);
  EXPECT_EQ("IntersectClipRect", C.Ops()[1].Op);
  const TRecordedOp& bitmap = C.Ops()[2];
  EXPECT_EQ("DrawBitmap", bitmap.Op);
  EXPECT_EQ(TRectF(40, 45, 60, 55), bitmap.Rect);
  EXPECT_TRUE(bitmap.HasClip);
  EXPECT_EQ(TRectF(0, 0, 100, 100), bitmap.Clip);
  EXPECT_EQ(0.75f, bitmap.Opacity);
  // The clip belongs to a saved state; if that were not restored, later drawing on the same canvas
  // would be cut as well.
  EXPECT_EQ(0, C.StateDepth());
  EXPECT_FALSE(C.HasClip());
}

TEST_F(LayerTest, PlainPlacementOfEveryImageMode) {
  struct TCase {
    TImageMode Mode;
    int32_t W, H;
    TRectF R;
    TRectF Expected;
  };
  const TRectF wide(10, 20, 210, 120);  // 200 x 100, centre (110, 70)
  const TRectF square(0, 0, 100, 100);
  // Proportional modes use the smaller of the two scales. For 10 x 20 in 200 x 100 these are 20
  // and 5, so the result is 50 x 100, at the left edge or centred from 110 - 25 = 85. For 300 x
  // 100 in a square of 100 the scale is 1/3, and the height of 33.3 is rounded to 33.
  const TCase cases[] = {
      {imCenter, 20, 10, square, {40, 45, 60, 55}},
      {imCenter, 20, 10, wide, {100, 65, 120, 75}},
      {imLeft, 20, 10, wide, {10, 65, 30, 75}},
      {imRight, 20, 10, wide, {190, 65, 210, 75}},
      {imTop, 20, 10, wide, {100, 20, 120, 30}},
      {imBottom, 20, 10, wide, {100, 110, 120, 120}},
      {imStretch, 20, 10, wide, wide},
      // Proportional modes enlarge as well as shrink.
      {imProportional, 10, 20, square, {0, 0, 50, 100}},
      {imProportionalCenter, 10, 20, square, {25, 0, 75, 100}},
      {imProportional, 10, 20, wide, {10, 20, 60, 120}},
      {imProportionalCenter, 10, 20, wide, {85, 20, 135, 120}},
      {imProportional, 20, 10, square, {0, 0, 100, 50}},
      {imProportionalCenter, 20, 10, square, {0, 25, 100, 75}},
      // Wider than the rectangle allows: limited by the height.
      {imProportional, 40, 10, TRectF(0, 0, 100, 20), {0, 0, 80, 20}},
      {imProportional, 300, 100, square, {0, 0, 100, 33}},
      // A bitmap larger than the rectangle is cut by the clip, not moved.
      {imCenter, 300, 100, square, {-100, 0, 200, 100}},
  };
  for (const TCase& c : cases) {
    SetImage(c.W, c.H);
    Layer.SetImageMode(c.Mode);
    C.Clear();
    Layer.Draw(C, c.R);
    const std::vector<TRectF> rects = BitmapRects(C);
    const std::string what =
        std::string(EnumName(c.Mode)) + " " + std::to_string(c.W) + "x" + std::to_string(c.H) + " in " + Str(c.R);
    ASSERT_EQ(1u, rects.size()) << what;
    EXPECT_EQ(Str(c.Expected), Str(rects[0])) << what;
    // This relies on the order of the enum: the modes that resize the bitmap to fit stand from
    // imStretch on. For them FitImageRect must answer the very rectangle that Draw uses.
    if (c.Mode >= imStretch) {
      EXPECT_EQ(Str(c.Expected), Str(Layer.FitImageRect(c.R))) << what;
    }
  }
}

TEST_F(LayerTest, PlainTilingCoversTheRectangleFromItsCorner) {
  SetImage(20, 10);
  Layer.SetImageMode(imTile);
  Layer.Draw(C, TRectF(5, 5, 55, 30));  // 50 x 25: three columns of three tiles
  const std::vector<TRectF> rects = BitmapRects(C);
  // The part tiles count in full: 50 / 20 and 25 / 10 are both 2.5 and round up to 3. The tile in
  // column c and row r has index 3c + r, so index 3 starts the second column.
  ASSERT_EQ(9u, rects.size());
  EXPECT_EQ(Str(TRectF(5, 5, 25, 15)), Str(rects[0]));
  EXPECT_EQ(Str(TRectF(5, 15, 25, 25)), Str(rects[1]));  // down the column first
  EXPECT_EQ(Str(TRectF(25, 5, 45, 15)), Str(rects[3]));
  // The last tile passes the right edge 55 and the bottom edge 30; it keeps its full size and the
  // clip cuts it.
  EXPECT_EQ(Str(TRectF(45, 25, 65, 35)), Str(rects[8]));
}

TEST_F(LayerTest, ImageModeBeyondTheLastDrawsTheFillOnly) {
  SetImage(20, 10);
  Layer.SetImageMode(static_cast<TImageMode>(imProportionalCenter + 1));
  Layer.Draw(C, TRectF(0, 0, 100, 100));
  EXPECT_EQ(1, C.CountOf("FillRect"));
  EXPECT_EQ(0, C.CountOf("DrawBitmap"));
  C.Clear();
  // Zooming one axis leads the second draw through the zoomed placement, which must ignore the
  // unknown mode too.
  SetRange(Horizontal, 0, 100, 0, 50);
  Layer.Draw(C, TRectF(0, 0, 100, 100), &Vertical, &Horizontal);
  EXPECT_EQ(0, C.CountOf("DrawBitmap"));
}

TEST_F(LayerTest, AxesAreHeldOnlyDuringTheDrawAlsoWhenItRaises) {
  // Starting from null makes the test fail if the event is never called.
  TQVChartAxis* seenVertical = nullptr;
  TQVChartAxis* seenHorizontal = nullptr;
  Layer.SetOnDraw([&](TObject*, TCanvas&, const TRectF&) {
    seenVertical = Layer.GetVerticalAxis();
    seenHorizontal = Layer.GetHorizontalAxis();
  });
  Layer.Draw(C, TRectF(0, 0, 100, 100), &Vertical, &Horizontal);
  EXPECT_EQ(&Vertical, seenVertical);
  EXPECT_EQ(&Horizontal, seenHorizontal);
  EXPECT_EQ(nullptr, Layer.GetVerticalAxis());
  EXPECT_EQ(nullptr, Layer.GetHorizontalAxis());

  Layer.SetOnDraw(nullptr);
  // The exception leaves Draw while the axes are held. They must be released during unwinding, or
  // the layer would keep pointers to objects it does not own.
  Layer.SetOnDrawing([](TObject*, TCanvas&, const TRectF&, bool&) { throw std::runtime_error("drawing failed"); });
  EXPECT_THROW(Layer.Draw(C, TRectF(0, 0, 100, 100), &Vertical, &Horizontal), std::runtime_error);
  EXPECT_EQ(nullptr, Layer.GetVerticalAxis());
  EXPECT_EQ(nullptr, Layer.GetHorizontalAxis());
}

TEST_F(LayerTest, ZoomedStretchFollowsTheData) {
  SetImage(10, 10);
  Layer.SetImageMode(imStretch);
  // Half the bottom axis' range: the bitmap becomes twice as wide as the plot, shifted so that the middle of
  // the data (50) stays under the middle of the image.
  SetRange(Horizontal, 0, 100, 25, 75);
  Layer.Draw(C, TRectF(10, 20, 210, 120), &Vertical, &Horizontal);
  std::vector<TRectF> rects = BitmapRects(C);
  ASSERT_EQ(1u, rects.size());
  // The window covers half the range, so the width doubles from 200 to 400. A quarter of the data
  // lies left of the window, which moves the left edge by 100, from 10 to -90.
  EXPECT_EQ(Str(TRectF(-90, 20, 310, 120)), Str(rects[0]));
  EXPECT_EQ(TRectF(10, 20, 210, 120), C.OpsNamed("DrawBitmap")[0]->Clip);

  // The same through the vertical axis: its lower half shows the lower half of the image.
  SetRange(Horizontal, 0, 100, 0, 100);
  SetRange(Vertical, 0, 100, 0, 50);
  C.Clear();
  Layer.Draw(C, TRectF(0, 0, 100, 100), &Vertical, &Horizontal);
  rects = BitmapRects(C);
  ASSERT_EQ(1u, rects.size());
  // Values grow upwards while pixels grow downwards, so the window 0 to 50 keeps the bottom edge
  // at 100 and pushes the top up to -100.
  EXPECT_EQ(Str(TRectF(0, -100, 100, 100)), Str(rects[0]));
}

TEST_F(LayerTest, ZoomedPlacementOfTheOtherModes) {
  struct TCase {
    TImageMode Mode;
    int32_t W, H;
    double HLo, HHi, VLo, VHi;  // zoom windows over the ranges 0..100
    TRectF Expected;
  };
  // Each expected rectangle is the plain one mapped through the zoom. For imCenter and the window
  // 25 to 75, x runs from (40 - 25) x 2 = 30 to (60 - 25) x 2 = 70. Each direction scales by its
  // own axis, so a proportional image loses its proportions when one axis alone is zoomed: 50 x
  // 100 becomes 100 x 100.
  const TCase cases[] = {
      {imCenter, 20, 10, 25, 75, 0, 100, {30, 45, 70, 55}},
      {imCenter, 20, 10, 25, 75, 25, 75, {30, 40, 70, 60}},
      {imLeft, 20, 10, 0, 50, 0, 100, {0, 45, 40, 55}},
      {imRight, 20, 10, 50, 100, 0, 100, {60, 45, 100, 55}},
      {imTop, 20, 10, 0, 100, 50, 100, {40, 0, 60, 20}},
      {imBottom, 20, 10, 0, 100, 0, 50, {40, 80, 60, 100}},
      {imProportional, 10, 20, 0, 50, 0, 100, {0, 0, 100, 100}},
      {imProportionalCenter, 10, 20, 0, 50, 0, 100, {50, 0, 150, 100}},
  };
  for (const TCase& c : cases) {
    SetImage(c.W, c.H);
    Layer.SetImageMode(c.Mode);
    // Both axes are set in every round, because a window left from the case before would distort
    // this one.
    SetRange(Horizontal, 0, 100, c.HLo, c.HHi);
    SetRange(Vertical, 0, 100, c.VLo, c.VHi);
    C.Clear();
    Layer.Draw(C, TRectF(0, 0, 100, 100), &Vertical, &Horizontal);
    const std::vector<TRectF> rects = BitmapRects(C);
    ASSERT_EQ(1u, rects.size()) << EnumName(c.Mode);
    EXPECT_EQ(Str(c.Expected), Str(rects[0])) << EnumName(c.Mode);
  }
}

TEST_F(LayerTest, ZoomedTilesGrowAndStartWhereTheRangeStarts) {
  SetImage(20, 10);
  Layer.SetImageMode(imTile);
  SetRange(Horizontal, 0, 100, 25, 75);
  SetRange(Vertical, 0, 100, 25, 75);
  Layer.Draw(C, TRectF(0, 0, 100, 100), &Vertical, &Horizontal);
  // Tiles of 40 x 20 from (-50, -50); those wholly outside the plot are not drawn.
  const std::vector<TRectF> rects = BitmapRects(C);
  // Columns start at -50, -10, 30 and 70, and the first ends at -10, outside the plot. Rows start
  // every 20 pixels from -50, and the first two end at -30 and -10. That leaves 3 columns of 6
  // tiles.
  ASSERT_EQ(18u, rects.size());
  EXPECT_EQ(Str(TRectF(-10, -10, 30, 10)), Str(rects[0]));
  EXPECT_EQ(Str(TRectF(70, 90, 110, 110)), Str(rects.back()));
  // Moving each tile to the origin compares its size alone, so a single tile of uneven size would
  // be noticed.
  for (const TRectF& r : rects) EXPECT_EQ(Str(TRectF(0, 0, 40, 20)), Str(TRectF(0, 0, r.Width(), r.Height())));
}

TEST_F(LayerTest, ZoomIsIgnoredWithoutAxesOrWhenNotZoomable) {
  SetImage(20, 10);
  // Were this zoom applied, the bitmap would span 30 to 70 instead of the plain 40 to 60 expected
  // below.
  SetRange(Horizontal, 0, 100, 25, 75);
  const TRectF r(0, 0, 100, 100);
  const std::vector<std::function<void()>> draws = {
      [&] { Layer.Draw(C, r); },
      [&] { Layer.Draw(C, r, nullptr, &Horizontal); },
      [&] { Layer.Draw(C, r, &Vertical, nullptr); },
      [&] {
        Layer.SetZoomable(false);
        Layer.Draw(C, r, &Vertical, &Horizontal);
        Layer.SetZoomable(true);
      },
  };
  for (size_t i = 0; i < draws.size(); ++i) {
    C.Clear();
    draws[i]();
    const std::vector<TRectF> rects = BitmapRects(C);
    ASSERT_EQ(1u, rects.size()) << i;
    EXPECT_EQ(Str(TRectF(40, 45, 60, 55)), Str(rects[0])) << i;
  }
}

TEST_F(LayerTest, ZoomSpanOfZeroDrawsTheFillButNoBitmap) {
  SetImage(20, 10);
  for (TImageMode mode : {imCenter, imStretch, imTile}) {
    Layer.SetImageMode(mode);
    for (bool vertical : {false, true}) {
      SetRange(Horizontal, 0, 100, 0, 100);
      SetRange(Vertical, 0, 100, 0, 100);
      // An empty window has no finite magnification, since the range would be divided by 0. Each
      // axis is tried in turn while the other stays unzoomed.
      SetRange(vertical ? Vertical : Horizontal, 0, 100, 50, 50);
      // These two checks make sure that the axis really counts as zoomed with a span of 0;
      // otherwise the draw would take the plain path and prove nothing.
      ASSERT_TRUE((vertical ? Vertical : Horizontal).GetZooming());
      ASSERT_EQ(0, (vertical ? Vertical : Horizontal).GetSizeZoomed());
      C.Clear();
      Layer.Draw(C, TRectF(0, 0, 100, 100), &Vertical, &Horizontal);
      EXPECT_EQ(1, C.CountOf("FillRect")) << EnumName(mode) << " " << vertical;
      EXPECT_EQ(0, C.CountOf("DrawBitmap")) << EnumName(mode) << " " << vertical;
      // Giving up on the bitmap must not leave a saved state behind.
      EXPECT_EQ(0, C.StateDepth());
    }
  }
}

TEST_F(LayerTest, DegenerateTilesNeverLoop) {
  SetImage(20, 10);
  // Tiles that round to no pixels, or to sizes beyond any number, are skipped.
  const float inf = std::numeric_limits<float>::infinity();
  // A tile size of zero or less would never carry a loop across the rectangle. 0.4 is in the list
  // because it rounds to 0, although it is positive.
  const float sizes[][2] = {{0, 10}, {10, 0}, {-4, 10}, {0.4f, 0.4f}, {inf, 10}};
  for (const auto& s : sizes) {
    C.Clear();
    Layer.TiledDraw(C, TRectF(0, 0, 100, 100), Layer.GetImage(), CanvasRound(s[0]), CanvasRound(s[1]), 0, 0);
    EXPECT_EQ(0, C.CountOf("DrawBitmap")) << s[0] << " x " << s[1];
  }
  // A zoom over a range of astronomic size makes tiles too large for a float: nothing drawn, no hang.
  Layer.SetImageMode(imTile);
  // A range of 2e300 over a window of 1 magnifies by 2e300, far beyond the largest float of about
  // 3.4e38.
  SetRange(Horizontal, -1e300, 1e300, 0, 1);
  C.Clear();
  Layer.Draw(C, TRectF(0, 0, 100, 100), &Vertical, &Horizontal);
  // Only the bitmap is given up; the fill does not depend on the zoom and is still drawn once.
  EXPECT_EQ(1, C.CountOf("FillRect"));
  EXPECT_EQ(0, C.CountOf("DrawBitmap"));
}
