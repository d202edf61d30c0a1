/*
 * Follows a hint box through showing, placing and hiding inside a small parent panel. ActivateHint
 * takes a point and a text, sizes the box from the text, puts it beside the point and raises it
 * above its siblings. The tests read its bounds and visibility, and in one case the painted
 * operations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "qv/ChartBasics.h"

using namespace qv;

namespace {

class HintWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    Parent.SetBounds(0, 0, 300, 200);
    // Gives the hint something to be raised above.
    Sibling = new TRectangle(&Parent);
    Sibling->SetParent(&Parent);
    Hint = new TQVHintWindow(&Parent);
    Hint->SetParent(&Parent);
  }
  TPanel Parent{nullptr};
  TRectangle* Sibling = nullptr;
  TQVHintWindow* Hint = nullptr;
};

TEST_F(HintWindow, ShowsTheTextBelowRightOfThePointSizedToIt) {
  EXPECT_FALSE(Hint->GetVisible());
  Hint->BringToFront();
  // Puts the hint behind its sibling on purpose, so it can only end up in front if ActivateHint
  // raises it.
  Sibling->BringToFront();
  // The box starts 12 pixels right of and below the point. Its size is rounded up: 67.6 x 20.4
  // becomes 68 x 21, so it ends at (180, 83).
  Hint->ActivateHint({100, 50}, "12.5, 40");
  EXPECT_TRUE(Hint->GetVisible());
  EXPECT_EQ(Parent.GetChild(Parent.ChildrenCount() - 1), Hint);  // in front
  // 8 characters of 12 pixels: 57.6 x 14.4, plus padding 5 and 3 on each side.
  EXPECT_EQ(Hint->GetBoundsRect(), (TRectF{112, 62, 180, 83}));
  // The box must not take mouse input away from what lies under it.
  EXPECT_FALSE(Hint->GetHitTest());

  TRecordingCanvas canvas(300, 200);
  Parent.PaintTree(canvas);  // the recording canvas measures what was estimated
  EXPECT_EQ(Hint->GetBoundsRect(), (TRectF{112, 62, 180, 83}));
  const TRecordedOp* box = canvas.OpsNamed("FillRect").back();
  // Inset by half a pixel on each side so that the outline of thickness 1 falls on whole pixels.
  EXPECT_EQ(box->Rect, (TRectF{112.5f, 62.5f, 179.5f, 82.5f}));
  EXPECT_EQ(box->Color, 0xFFFFFFE1u);
  EXPECT_GT(box->XRadius, 0);
  ASSERT_EQ(canvas.CountOf("FillText"), 1);
  EXPECT_EQ(canvas.OpsNamed("FillText")[0]->Text, "12.5, 40");
  EXPECT_EQ(canvas.OpsNamed("DrawRect").back()->Thickness, 1);

  Hint->HideHint();
  EXPECT_FALSE(Hint->GetVisible());
}

TEST_F(HintWindow, StaysInsideItsParent) {
  // The box of "x" is 18 x 21 pixels.
  struct {
    TPointF Point;
    TQVHintCorner Corner;
    TPointF TopLeft;
  } cases[] = {
      {{100, 50}, hcBottomRight, {112, 62}},
      {{100, 50}, hcTopLeft, {70, 17}},
      {{295, 50}, hcBottomRight, {265, 62}},    // flipped to the left of the point
      {{100, 195}, hcBottomRight, {112, 162}},  // flipped above
      {{5, 5}, hcTopLeft, {17, 17}},
      {{-50, -50}, hcBottomRight, {0, 0}},  // kept inside
      {{1e9f, 1e9f}, hcBottomRight, {282, 179}},
  };
  // For the top left corner the box ends 12 pixels before the point: 100 - 12 - 18 = 70. At X =
  // 295 it would reach 325, beyond the width of 300, so it flips to 295 - 30 = 265. A far point is
  // held at 300 - 18 = 282 and 200 - 21 = 179.
  for (const auto& c : cases) {
    Hint->SetCorner(c.Corner);
    Hint->ActivateHint(c.Point, "x");
    EXPECT_EQ(Hint->GetBoundsRect().TopLeft(), c.TopLeft) << c.Point.X << ", " << c.Point.Y;
  }
  Parent.SetBounds(0, 0, 10, 10);  // smaller than the box: at the top-left corner
  Hint->ActivateHint({5, 5}, "x");
  EXPECT_EQ(Hint->GetBoundsRect().TopLeft(), (TPointF{0, 0}));
}

TEST_F(HintWindow, EmptyTextOrAnOddPointHidesIt) {
  Hint->ActivateHint({10, 10}, "two\nlines");
  EXPECT_TRUE(Hint->GetVisible());
  // Two lines need 34.8 pixels, rounded up to 35.
  EXPECT_FLOAT_EQ(Hint->GetHeight(), std::ceil(2 * 14.4f + 6));
  Hint->ActivateHint({10, 10}, "");
  EXPECT_FALSE(Hint->GetVisible());
  // Shows the box again, so that the NaN point has something to hide.
  Hint->ActivateHint({10, 10}, "back");
  Hint->ActivateHint({std::nanf(""), 10}, "x");
  EXPECT_FALSE(Hint->GetVisible());
  Hint->SetInterval(-5);
  EXPECT_EQ(Hint->GetInterval(), 0);
}

}  // namespace
