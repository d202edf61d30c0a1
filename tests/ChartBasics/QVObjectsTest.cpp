/*
 * Tests three ChartBasics objects through their public calls: a four-number rectangle, a font that
 * holds offsets from a base font, and a drawable path. The two fixtures count change callbacks in
 * a shared counter, so a test can check how often a callback fired as well as the resulting
 * values. The font tests change the base first and then call Refresh, because the derived font
 * recomputes only on request. The form tests write properties to JSON and read them into fresh
 * objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "qv/ChartBasics.h"
#include "qv/ui/FormFile.h"

using namespace qv;

namespace {

// ---- TQVObjectQVRect

class ObjectQVRectTest : public ::testing::Test {
 protected:
  ObjectQVRectTest() : Margins(TRectF(3, 4, 3, 4)) {
    Margins.SetOnChange([this](TObject* Sender) {
      EXPECT_EQ(Sender, &Margins);
      ++Changes;
    });
  }
  TQVObjectQVRect Margins;
  int Changes = 0;
};

TEST_F(ObjectQVRectTest, ValuesByIndexAndByName) {
  EXPECT_EQ(Margins.GetValue(0), 3.0f);
  EXPECT_EQ(Margins[1], 4.0f);
  Margins.SetValue(2, 7);
  Margins.SetBottom(-1);
  EXPECT_EQ(Margins.GetRight(), 7.0f);
  EXPECT_EQ(Margins.GetRect(), TRectF(3, 4, 7, -1));  // four numbers, never reordered
  EXPECT_EQ(Changes, 2);
  EXPECT_THROW(Margins.GetValue(4), EListError);
  EXPECT_THROW(Margins.SetValue(-1, 0), EListError);
}

TEST_F(ObjectQVRectTest, NotifiesOnlyRealChanges) {
  Margins.SetLeft(3);
  // A rectangle equal to the current one is no change, and the NaN below is dropped without a
  // callback.
  Margins.SetRect(TRectF(3, 4, 3, 4));
  Margins.SetTop(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(Changes, 0);
  // Left and top both change here, yet setting the whole rectangle fires a single callback.
  Margins.SetRect(TRectF(1, 2, 3, 4));
  EXPECT_EQ(Changes, 1);
  TQVObjectQVRect other(TRectF(9, 9, 9, 9));
  Margins.Assign(&other);
  EXPECT_EQ(Margins.GetRect(), TRectF(9, 9, 9, 9));
  EXPECT_EQ(Changes, 2);
  Margins.Assign(&other);
  EXPECT_EQ(Changes, 2);
  TFont font;
  EXPECT_THROW(Margins.Assign(&font), EConvertError);
}

TEST_F(ObjectQVRectTest, FormPropertiesRoundTrip) {
  // The zero left edge matters: the copy starts with 3 there, so leaving zero out of the JSON as a
  // default would make the comparison fail.
  Margins.SetRect(TRectF(0, 4, 3.5f, 4));
  const std::string json = WriteProperties(Margins);
  TQVObjectQVRect copy(TRectF(3, 4, 3, 4));
  ReadProperties(copy, json);
  EXPECT_EQ(copy.GetRect(), TRectF(0, 4, 3.5f, 4));
}

// ---- TQVDeltaFont

class DeltaFontTest : public ::testing::Test {
 protected:
  DeltaFontTest() {
    Font.SetBaseFont(&Base);
    Font.SetOnChanged([this](TObject*) { ++Changes; });
  }
  // Declared before Font so that it is destroyed after the font linked to it.
  TFont Base;
  TQVDeltaFont Font;
  int Changes = 0;
};

TEST_F(DeltaFontTest, FollowsTheBaseWithItsOffsets) {
  // The base starts at 12, so asking for 16 is kept as an offset of +4; with the base at 20,
  // Refresh then gives 24.
  Font.SetSize(16);
  Font.SetStyle({fsBold});
  EXPECT_EQ(Font.GetSizeDelta(), 4.0f);
  EXPECT_EQ(Font.GetStyleAdded(), TFontStyles({fsBold}));
  Base.SetSize(20);
  Base.SetStyle({fsItalic});
  Base.SetFamily("DejaVu Serif");
  EXPECT_EQ(Font.GetSize(), 16.0f);  // nothing happens before the owner asks
  Changes = 0;
  Font.Refresh();
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Font.GetSize(), 24.0f);
  EXPECT_EQ(Font.GetStyle(), TFontStyles({fsBold, fsItalic}));
  EXPECT_EQ(Font.GetFamily(), "DejaVu Serif");
  Font.Refresh();
  EXPECT_EQ(Changes, 1);  // unchanged base: no notification
}

TEST_F(DeltaFontTest, OffsetsSetDirectly) {
  Base.SetStyle({fsBold, fsUnderline});
  Font.Refresh();
  // Removed and added styles apply on top of the base: bold and underline, less underline, plus
  // italic, leaves bold and italic. Once the base has no styles, only the added italic remains.
  Font.SetStyleRemoved({fsUnderline});
  Font.SetStyleAdded({fsItalic});
  Font.SetSizeDelta(-4);
  Font.SetFamilyOverride("DejaVu Sans Mono");
  EXPECT_EQ(Font.GetStyle(), TFontStyles({fsBold, fsItalic}));
  EXPECT_EQ(Font.GetSize(), 8.0f);
  Base.SetSize(30);
  Base.SetFamily("DejaVu Serif");
  Base.SetStyle({});
  Font.Refresh(false);
  EXPECT_EQ(Font.GetSize(), 26.0f);
  EXPECT_EQ(Font.GetFamily(), "DejaVu Sans Mono");
  EXPECT_EQ(Font.GetStyle(), TFontStyles({fsItalic}));
  Font.SetFamilyOverride("");
  EXPECT_EQ(Font.GetFamily(), "DejaVu Serif");
}

TEST_F(DeltaFontTest, SilentRefreshAndClampedSizeKeepTheOffset) {
  Font.SetSizeDelta(-10);
  // 4 - 10 would be negative, so the effective size stops at 0 while the offset stays -10. That is
  // why a base of 30 later gives 20; storing the clamped result as the offset would lose this.
  Base.SetSize(4);
  Changes = 0;
  Font.Refresh(false);
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(Font.GetSize(), 0.0f);
  EXPECT_EQ(Font.GetSizeDelta(), -10.0f);
  Base.SetSize(30);
  Font.Refresh();
  EXPECT_EQ(Font.GetSize(), 20.0f);
}

TEST_F(DeltaFontTest, LinkingKeepsTheLookAndAssignCopiesOffsets) {
  TFont owner;
  owner.SetSize(18);
  TQVDeltaFont header;
  header.Assign(&owner);  // the element copies the owner's font, then links to it
  // Linking recomputes the offsets against the new base so the look stays the same: 18 against 18
  // is an offset of 0.
  header.SetBaseFont(&owner);
  EXPECT_EQ(header.GetSize(), 18.0f);
  EXPECT_EQ(header.GetSizeDelta(), 0.0f);
  owner.SetSize(10);
  header.Refresh();
  EXPECT_EQ(header.GetSize(), 10.0f);

  Font.SetSizeDelta(2);
  Font.SetStyleAdded({fsBold});
  // Reset after Font's own edits, since both fonts' callbacks add to this counter.
  Changes = 0;
  header.SetOnChanged([this](TObject*) { ++Changes; });
  // Copying from another delta font takes its offsets, not its effective size: header becomes 10 +
  // 2 = 12, whereas Font itself is 12 + 2 = 14.
  header.Assign(&Font);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(header.GetSize(), 12.0f);  // its own base plus the copied offset
  EXPECT_EQ(header.GetStyle(), TFontStyles({fsBold}));
  header.SetBaseFont(nullptr);
  EXPECT_EQ(header.GetSize(), 12.0f);
  EXPECT_EQ(header.GetSizeDelta(), 0.0f);  // from a default font of 12
}

TEST_F(DeltaFontTest, FormStoresOffsetsWhateverTheReadingOrder) {
  Font.SetSize(15);
  Font.SetStyle({fsItalic});
  const std::string json = WriteProperties(Font);
  EXPECT_NE(json.find("SizeDelta"), std::string::npos);
  EXPECT_NE(json.find("fsItalic"), std::string::npos);
  // The quotes in the search text keep it from matching inside SizeDelta.
  EXPECT_EQ(json.find("\"Size\""), std::string::npos);
  EXPECT_EQ(json.find("Family"), std::string::npos);

  // The base may be read before or after the font that follows it.
  TFont base1, base2;
  // Size 15 over a base of 12 was stored as +3, so both orders end at 20 + 3 = 23; a stored
  // absolute size would have given 15.
  TQVDeltaFont early(&base1), late(&base2);
  ReadProperties(early, json);
  base1.SetSize(20);
  early.Refresh();
  base2.SetSize(20);
  late.Refresh();
  ReadProperties(late, json);
  EXPECT_EQ(early.GetSize(), 23.0f);
  EXPECT_EQ(late.GetSize(), 23.0f);
  EXPECT_EQ(early.GetStyle(), TFontStyles({fsItalic}));

  // A family that differs from the base's becomes an override, and only then is it written.
  Font.SetFamily("DejaVu Serif");
  EXPECT_NE(WriteProperties(Font).find("\"Family\": \"DejaVu Serif\""), std::string::npos);
}

// ---- TQVPathData

TEST(QVPathData, FillsOutlinesAndHitTests) {
  TQVPathData path("M0,0 L100,0 L100,50 Z");
  TRecordingCanvas canvas(200, 200);
  path.FillPath(canvas, 0.5f);
  path.DrawPath(canvas);
  ASSERT_EQ(canvas.Ops().size(), 2u);
  EXPECT_EQ(canvas.Ops()[0].Op, "FillPath");
  EXPECT_EQ(canvas.Ops()[0].Opacity, 0.5f);
  EXPECT_EQ(canvas.Ops()[1].Op, "DrawPath");
  // The triangle's slanted edge runs along y = x / 2: at x = 90 it lies at 45, so y = 10 is
  // inside; at x = 10 it lies at 5, so y = 40 is outside.
  EXPECT_TRUE(path.PointInPath({90, 10}));
  EXPECT_FALSE(path.PointInPath({10, 40}));
  path.SetPathString("M0,0 L10,10");
  EXPECT_EQ(path.Count(), 2);
  // A string that fails to parse must leave the previous two-point path in place.
  EXPECT_THROW(path.SetPathString("M0,0 X"), EPathError);
  EXPECT_EQ(path.Count(), 2);
}

}  // namespace
