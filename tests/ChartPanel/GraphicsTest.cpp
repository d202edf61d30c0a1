/*
 * Checks the chart's graphic elements (gradient, label, header, shadow and image area) one at a
 * time, without a chart panel around them. The setter tests hook a counter to an element's change
 * handler, then compare both the stored value and the number of notifications. The drawing tests
 * paint into a recording canvas and read back the operations by name, so they assert rectangles,
 * colours and alignment instead of pixels. The last group copies elements by assignment, by
 * cloning and through their JSON form, and checks that the result has its own sub-objects and the
 * same settings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "qv/ChartBasics/QVObjects.h"
#include "qv/ChartPanel/ChartGraphics.h"
#include "qv/ui/Bitmap.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;

namespace {

// Counts the change notifications an element sends its owner.
struct TChangeCounter {
  int Count = 0;
  // The handler captures this counter's address, so the counter must stay where it is while the
  // element can still send changes.
  void Watch(TQVChartGraphic& Element) {
    Element.SetOnChange([this](TObject*) { ++Count; });
  }
};

std::vector<const TRecordedOp*> Named(const TRecordingCanvas& C, const char* Op) { return C.OpsNamed(Op); }

}  // namespace

// ---- setters and the notification chain

TEST(ChartGraphicSetters, OpacityClampsAfterComparing) {
  // Start is stored first, Set is the value under test, and Stored and Changes are the opacity and
  // the number of notifications expected after it.
  struct Case {
    float Start, Set, Stored;
    int Changes;
  };
  const Case cases[] = {
      {1.0f, 1.5f, 1.0f, 1},  // differs from the stored 1 before clamping
      {1.0f, -0.2f, 0.0f, 1},
      {0.5f, 0.5f, 0.5f, 0},  // unchanged: nothing
      {0.5f, std::numeric_limits<float>::quiet_NaN(), 0.5f, 0},
  };
  // The counter is attached after the starting opacity is set, so only the second call counts.
  // With a stored 1, setting 1.5 differs and notifies once although the clamped result is 1 again.
  // NaN leaves 0.5 in place and sends nothing.
  for (const Case& c : cases) {
    TQVChartGradient g;
    g.SetOpacity(c.Start);
    TChangeCounter counter;
    counter.Watch(g);
    g.SetOpacity(c.Set);
    EXPECT_FLOAT_EQ(g.GetOpacity(), c.Stored) << c.Set;
    EXPECT_EQ(counter.Count, c.Changes) << c.Set;
  }
}

TEST(ChartGraphicSetters, AngleHeightCoarsenessAndStyleRules) {
  struct AngleCase {
    int32_t Set, Stored;
  };
  // Angles are reduced to the remainder of a division by 360 that keeps its sign: 370 gives 10,
  // -370 gives -10 and not 350, and a full 720 gives 0. Label and header must follow the same
  // rule.
  for (const AngleCase& c : {AngleCase{370, 10}, AngleCase{-370, -10}, AngleCase{359, 359}, AngleCase{720, 0}}) {
    TQVChartLabel label;
    TQVChartHeader header(nullptr, true);
    label.SetAngle(c.Set);
    header.SetAngle(c.Set);
    EXPECT_EQ(label.GetAngle(), c.Stored) << c.Set;
    EXPECT_EQ(header.GetAngle(), c.Stored) << c.Set;
  }

  TQVChartHeader header(nullptr, true);
  EXPECT_FLOAT_EQ(header.GetHeight(), 36);  // three times the default 12-pixel font
  header.SetHeight(5);
  EXPECT_FLOAT_EQ(header.GetHeight(), 12);  // raised to the font size
  header.SetHeight(50);
  EXPECT_FLOAT_EQ(header.GetHeight(), 50);

  TQVChartGradient gradient;
  // The smallest coarseness is 1, so -4 is raised to it while 6 is stored as it stands.
  gradient.SetCoarseness(-4);
  EXPECT_EQ(gradient.GetCoarseness(), 1);
  gradient.SetCoarseness(6);
  EXPECT_EQ(gradient.GetCoarseness(), 6);

  TQVChartShadow shadow;
  // A triangle is not taken as a shadow style, and the shadow still reports the rectangle
  // afterwards. The ellipse is stored as given.
  shadow.SetStyle(ssTriangleUp);
  EXPECT_EQ(shadow.GetStyle(), ssRectangle);
  shadow.SetStyle(ssEllipse);
  EXPECT_EQ(shadow.GetStyle(), ssEllipse);
}

TEST(ChartGraphicSetters, ImageOptionsExcludeEachOther) {
  // Start gives the options already in place and Set the whole new set. The outcome depends on the
  // difference between the two, because the option that was just added wins over the ones it
  // conflicts with.
  struct Case {
    TImageOptions Start, Set, Expected;
  };
  // Adding ioTile to centre and proportional drops only ioCenter, while adding ioStretch drops
  // both. Adding ioCenter or ioProportional to a stretched image removes ioStretch, and ioCenter
  // also removes ioTile. ioReserved4 conflicts with nothing here and is kept.
  const Case cases[] = {
      {{ioCenter, ioProportional}, {ioCenter, ioProportional, ioTile}, {ioProportional, ioTile}},
      {{ioCenter, ioProportional}, {ioCenter, ioProportional, ioStretch}, {ioStretch}},
      {{ioStretch}, {ioStretch, ioCenter}, {ioCenter}},
      {{ioStretch}, {ioStretch, ioProportional}, {ioProportional}},
      {{ioTile}, {ioTile, ioCenter}, {ioCenter}},
      {{ioCenter}, {ioCenter, ioReserved4}, {ioCenter, ioReserved4}},
  };
  for (const Case& c : cases) {
    // Each case needs a new area, since options left from the case before would change which ones
    // count as added.
    TQVChartImageArea area;
    area.SetImageOptions(c.Start);
    area.SetImageOptions(c.Set);
    EXPECT_EQ(area.GetImageOptions().ToInt(), c.Expected.ToInt()) << c.Set.ToInt();
  }
  TQVChartImageArea area;
  // The starting options differ by class: an image area centres and keeps proportions, whereas a
  // header or footer stretches its image over the band.
  EXPECT_EQ(area.GetImageOptions(), (TImageOptions{ioCenter, ioProportional}));
  TQVChartHeader header(nullptr, false);
  EXPECT_EQ(header.GetImageOptions(), TImageOptions{ioStretch});
}

TEST(ChartGraphicSetters, SubObjectsAndVisibilityReachTheOwner) {
  TQVChartHeader header(nullptr, true);
  TChangeCounter counter;
  counter.Watch(header);
  // The change is made on the font, not on the header, yet the header's own handler must fire. The
  // same holds for the font fill, the brush and the pen below, which bring the count from 1 to 4.
  header.GetFont()->SetSize(20);
  EXPECT_EQ(counter.Count, 1);
  header.GetFontFill()->SetColor(TAlphaColors::Green);
  header.GetBrush()->SetColor(TAlphaColors::White);
  header.GetPen()->SetThickness(3);
  EXPECT_EQ(counter.Count, 4);
  TBitmap bmp(2, 2);
  header.SetImage(&bmp);
  EXPECT_EQ(counter.Count, 5);
  header.SetVisible(false);
  EXPECT_EQ(counter.Count, 6);
  // The header is already hidden, its text is still empty and centred is its initial alignment, so
  // none of these three calls changes anything.
  header.SetVisible(false);
  header.SetText("");
  header.SetAlignment(taCenter);
  EXPECT_EQ(counter.Count, 6);  // unchanged values send nothing
  header.SetText("Sales");
  EXPECT_EQ(counter.Count, 7);
}

TEST(ChartGraphicSetters, InitialValues) {
  // The second constructor argument chooses between header and footer. It decides the initial text
  // colour, blue for a header and red for a footer.
  TQVChartHeader header(nullptr, true), footer(nullptr, false);
  EXPECT_EQ(header.GetFontFill()->GetColor(), TAlphaColors::Blue);
  EXPECT_EQ(footer.GetFontFill()->GetColor(), TAlphaColors::Red);
  EXPECT_EQ(header.GetBrush()->GetKind(), bkSolid);
  EXPECT_EQ(header.GetBrush()->GetColor(), 0x0000000Fu);
  EXPECT_EQ(header.GetAlignment(), taCenter);
  TQVChartShadow shadow;
  EXPECT_EQ(shadow.GetSize(), 3);
  EXPECT_EQ(shadow.GetBrush()->GetColor(), TAlphaColors::Black);
  TQVChartGradient gradient;
  EXPECT_EQ(gradient.GetStartColor(), 0xFFFFFF00u);
  EXPECT_EQ(gradient.GetEndColor(), 0xFFFFFFFFu);
  EXPECT_EQ(gradient.GetDirection(), gdTopToBottom);
  TQVChartLabel label;
  EXPECT_EQ(label.GetFontFill()->GetColor(), TAlphaColors::Black);
  EXPECT_TRUE(label.GetVisible());
  EXPECT_FLOAT_EQ(label.GetOpacity(), 1);
}

// ---- drawing

TEST(ChartGraphicDrawing, HeaderAndFooterBands) {
  // Band is the part of the drawing rectangle the element should take, and HAlign is the canvas
  // alignment that Alignment should turn into.
  struct Case {
    bool IsHeader;
    TAlignment Alignment;
    TRectF Band;
    TAlphaColor Color;
    TTextAlign HAlign;
  };
  // The default height is 36, so in a rectangle from 20 to 300 a header covers 20 to 56 and a
  // footer 264 to 300. Both take the full width.
  const Case cases[] = {
      {true, taCenter, {10, 20, 410, 56}, TAlphaColors::Blue, txCenter},
      {true, taLeftJustify, {10, 20, 410, 56}, TAlphaColors::Blue, txLeading},
      {false, taRightJustify, {10, 264, 410, 300}, TAlphaColors::Red, txTrailing},
  };
  for (const Case& c : cases) {
    TQVChartHeader h(nullptr, c.IsHeader);
    h.SetText("Monthly sales");
    h.SetAlignment(c.Alignment);
    TRecordingCanvas canvas(500, 400);
    h.Draw(canvas, {10, 20, 410, 300});
    auto texts = Named(canvas, "FillText");
    // This has to be an ASSERT, because the lines below index the first element.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Rect, c.Band);
    EXPECT_EQ(texts[0]->Text, "Monthly sales");
    EXPECT_EQ(texts[0]->Color, c.Color);
    EXPECT_TRUE(texts[0]->WordWrap);
    EXPECT_EQ(texts[0]->HAlign, c.HAlign);
    EXPECT_EQ(texts[0]->VAlign, txCenter);
  }
}

TEST(ChartGraphicDrawing, HeaderStretchesItsImageIntoTheBand) {
  TQVChartHeader h(nullptr, true);
  TBitmap bmp(4, 2);
  // The options are left at the header's initial ioStretch, so a 4 x 2 bitmap is expected to fill
  // the whole 400 x 36 band without keeping its proportions.
  h.SetImage(&bmp);
  TRecordingCanvas canvas(500, 400);
  h.Draw(canvas, {0, 0, 400, 300});
  auto bitmaps = Named(canvas, "DrawBitmap");
  ASSERT_EQ(bitmaps.size(), 1u);
  EXPECT_EQ(bitmaps[0]->Rect, TRectF(0, 0, 400, 36));
}

TEST(ChartGraphicDrawing, LabelTextOnOneLine) {
  TQVChartLabel label;
  label.SetText("Units");
  label.SetAngle(90);
  label.SetAlignment(taRightJustify);
  TRecordingCanvas canvas(200, 200);
  label.Draw(canvas, {0, 0, 40, 100});
  auto texts = Named(canvas, "FillText");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->Text, "Units");
  // Unlike a header, a label does not wrap its text. The angle is passed on to the canvas together
  // with the text.
  EXPECT_FALSE(texts[0]->WordWrap);
  EXPECT_FLOAT_EQ(texts[0]->Angle, 90);
  EXPECT_EQ(texts[0]->HAlign, txTrailing);
  EXPECT_EQ(texts[0]->Color, TAlphaColors::Black);

  // No text, an invisible label or opacity 0: nothing.
  TQVChartLabel empty;
  TQVChartLabel hidden;
  hidden.SetText("x");
  hidden.SetVisible(false);
  TQVChartLabel clear;
  clear.SetText("x");
  clear.SetOpacity(0);
  TRecordingCanvas quiet(200, 200);
  // All three labels draw on one canvas, so a single count of zero covers them.
  for (TQVChartLabel* l : {&empty, &hidden, &clear}) l->Draw(quiet, {0, 0, 40, 100});
  EXPECT_EQ(quiet.CountOf("FillText"), 0);
}

TEST(ChartGraphicDrawing, ShadowRectangles) {
  const TRectF r{10, 20, 110, 70};
  // Constrained is the shadow kept inside the given rectangle, Moved is the full-size shadow
  // shifted out of it, and Object is what remains for the object when the shadow stays inside.
  struct Case {
    TQVShadowDirection Direction;
    TRectF Constrained, Moved, Object;
  };
  // The default size is 3. For sdBottomRight the constrained shadow loses 3 pixels at its left and
  // top and the object loses 3 at its right and bottom. The two are therefore equal in size and 3
  // pixels apart, and the other directions mirror this.
  const Case cases[] = {
      {sdBottomRight, {13, 23, 110, 70}, {13, 23, 113, 73}, {10, 20, 107, 67}},
      {sdBottomLeft, {10, 23, 107, 70}, {7, 23, 107, 73}, {13, 20, 110, 67}},
      {sdTopRight, {13, 20, 110, 67}, {13, 17, 113, 67}, {10, 23, 107, 70}},
      {sdTopLeft, {10, 20, 107, 67}, {7, 17, 107, 67}, {13, 23, 110, 70}},
  };
  for (const Case& c : cases) {
    TQVChartShadow s;
    s.SetDirection(c.Direction);
    EXPECT_EQ(s.ShadowRect(r, true), c.Constrained) << int(c.Direction);
    EXPECT_EQ(s.ShadowRect(r, false), c.Moved) << int(c.Direction);
    EXPECT_EQ(s.NonShadowRect(r, true), c.Object) << int(c.Direction);
    // When the shadow may leave the rectangle, the object keeps all of it.
    EXPECT_EQ(s.NonShadowRect(r, false), r);
  }
  // With a canvas the offset grows with the pen: CanvasRound(2 + 3 - 1) = 4.
  TQVChartShadow s;
  TRecordingCanvas canvas(200, 200);
  canvas.Stroke()->SetThickness(2);
  EXPECT_EQ(s.ShadowRect(r, true, &canvas), TRectF(14, 24, 110, 70));
  // The object ends at 106 and 66, 4 pixels short of the rectangle, and with this pen it starts
  // one pixel outside it, at 9 and 19.
  EXPECT_EQ(s.NonShadowRect(r, true, &canvas), TRectF(9, 19, 106, 66));
}

TEST(ChartGraphicDrawing, ShadowDrawsItsShapeAndRestoresSubstitutes) {
  TQVChartShadow s;
  s.SetOpacity(0.8f);
  TRecordingCanvas canvas(200, 200);
  // The style and opacity passed here apply to this one drawing. The fill must show 0.5 while the
  // shadow's own 0.8 is unchanged afterwards.
  s.Draw(canvas, {10, 20, 110, 70}, ssRectangle, 0.5f);
  auto fills = Named(canvas, "FillRect");
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(fills[0]->Rect, TRectF(13, 23, 110, 70));
  EXPECT_EQ(fills[0]->Color, TAlphaColors::Black);
  EXPECT_FLOAT_EQ(fills[0]->Opacity, 0.5f);
  EXPECT_FLOAT_EQ(s.GetOpacity(), 0.8f);
  EXPECT_EQ(s.GetStyle(), ssRectangle);

  // Restored when a handler raises.
  s.SetOnDrawing([](TObject*, TCanvas&, const TRectF&, bool&) { throw Exception("boom"); });
  // The ellipse differs from the shadow's own rectangle, so a substitute left behind by the
  // exception would show in the style as well as in the opacity.
  EXPECT_THROW(s.Draw(canvas, {0, 0, 50, 50}, ssEllipse, 0.1f), Exception);
  EXPECT_FLOAT_EQ(s.GetOpacity(), 0.8f);
  EXPECT_EQ(s.GetStyle(), ssRectangle);
}

TEST(ChartGraphicDrawing, ImagePlacement) {
  const TRectF r{0, 0, 200, 100};
  struct Case {
    int32_t W, H;
    TImageOptions Options;
    TRectF Expected;
  };
  // A small image keeps its size: 40 x 20 centred in 200 x 100 starts at (200 - 40) / 2 = 80 and
  // (100 - 20) / 2 = 40. A larger one shrinks by the tighter side: 100 x 400 is scaled by 100 /
  // 400 to 25 x 100 and then starts at 87.5. Without options the image lies at the top left in its
  // natural size.
  const Case cases[] = {
      {40, 20, {ioCenter, ioProportional}, {80, 40, 120, 60}},          // small: natural size, centred
      {40, 20, {ioProportional}, {0, 0, 40, 20}},                       // small: never enlarged
      {400, 100, {ioProportional}, {0, 0, 200, 50}},                    // wide: fits the width
      {100, 400, {ioCenter, ioProportional}, {87.5f, 0, 112.5f, 100}},  // tall: fits the height, centred
      {40, 20, {ioStretch}, {0, 0, 200, 100}},
      {40, 20, {}, {0, 0, 40, 20}},
  };
  for (const Case& c : cases) {
    TQVChartImageArea area;
    TBitmap bmp(c.W, c.H);
    area.SetImage(&bmp);
    area.SetImageOptions(c.Options);
    EXPECT_EQ(area.ImageRect(r), c.Expected) << c.W << "x" << c.H << " " << c.Options.ToInt();
    TRecordingCanvas canvas(300, 300);
    area.Draw(canvas, r);
    auto bitmaps = Named(canvas, "DrawBitmap");
    ASSERT_EQ(bitmaps.size(), 1u);
    // The rectangle ImageRect reports must also be the one Draw uses.
    EXPECT_EQ(bitmaps[0]->Rect, c.Expected);
  }
}

TEST(ChartGraphicDrawing, TilesCoverTheRectangleAndDegenerateTilesDrawNothing) {
  TQVChartImageArea area;
  TBitmap bmp(30, 40);
  area.SetImage(&bmp);
  area.SetImageOptions({ioTile});
  TRecordingCanvas canvas(300, 300);
  area.Draw(canvas, {0, 0, 100, 100});
  auto tiles = Named(canvas, "DrawBitmap");
  ASSERT_EQ(tiles.size(), 12u);  // 4 columns x 3 rows, outer loop over x
  EXPECT_EQ(tiles[0]->Rect, TRectF(0, 0, 30, 40));
  EXPECT_EQ(tiles[1]->Rect, TRectF(0, 40, 30, 80));
  // With three rows to a column, index 3 is the top of the second column.
  EXPECT_EQ(tiles[3]->Rect, TRectF(30, 0, 60, 40));

  TRecordingCanvas natural(300, 300);
  // Without a tile size the bitmap's own 30 x 40 is used, and 10, 10 is the start point. The next
  // row would begin at 50, which is already the bottom edge, so only one row is drawn.
  area.TiledDraw(natural, {0, 0, 50, 50}, &bmp, 10, 10);
  EXPECT_EQ(natural.CountOf("DrawBitmap"), 2);  // x 10, 40; y 10

  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TRecordingCanvas degenerate(300, 300);
  // A step of 0, a negative one or NaN would never bring a loop to the far edge, so such a width
  // or height must draw nothing. An infinite size is refused as well.
  for (float size : {0.0f, -5.0f, nan, inf}) {
    area.TiledDraw(degenerate, {0, 0, 100, 100}, &bmp, size, 10, 0, 0);
    area.TiledDraw(degenerate, {0, 0, 100, 100}, &bmp, 10, size, 0, 0);
  }
  area.TiledDraw(degenerate, {0, 0, inf, 100}, &bmp, 0, 0);
  area.TiledDraw(degenerate, {0, 0, 1e9f, 1e9f}, &bmp, 1, 1, 0, 0);  // too many tiles
  TBitmap empty;
  area.TiledDraw(degenerate, {0, 0, 100, 100}, &empty, 0, 0);
  // Every call above shares this canvas, so one tile from any of them would fail the check.
  EXPECT_EQ(degenerate.CountOf("DrawBitmap"), 0);
}

TEST(ChartGraphicDrawing, GradientFillsWithItsTwoColours) {
  TQVChartGradient g;
  g.SetOpacity(0.5f);
  TRecordingCanvas canvas(200, 200);
  g.Draw(canvas, {0, 0, 100, 50});
  auto fills = Named(canvas, "FillRect");
  // A single fill with a gradient brush covers the whole rectangle, and the element's opacity goes
  // with it.
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0]->Rect, TRectF(0, 0, 100, 50));
  EXPECT_EQ(fills[0]->Kind, bkGradient);
  EXPECT_FLOAT_EQ(fills[0]->Opacity, 0.5f);
}

TEST(ChartGraphicDrawing, DrawingEventsVetoAndForce) {
  TQVChartLabel label;
  label.SetText("x");
  int drawn = 0;
  TRectF drawnRect;
  label.SetOnDraw([&](TObject* Sender, TCanvas&, const TRectF& R) {
    EXPECT_EQ(Sender, &label);
    drawnRect = R;
    ++drawn;
  });
  TRecordingCanvas canvas(100, 100);
  label.Draw(canvas, {0, 0, 50, 20});
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(drawnRect, TRectF(0, 0, 50, 20));
  EXPECT_EQ(canvas.CountOf("FillText"), 1);

  // A handler that clears DoDraw suppresses both the text and the OnDraw call, which is why drawn
  // stays at 1.
  label.SetOnDrawing([](TObject*, TCanvas&, const TRectF&, bool& DoDraw) { DoDraw = false; });
  canvas.Clear();
  label.Draw(canvas, {0, 0, 50, 20});
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(canvas.CountOf("FillText"), 0);

  // An empty rectangle draws nothing, unless the handler insists.
  bool seen = true;
  label.SetOnDrawing([&](TObject*, TCanvas&, const TRectF&, bool& DoDraw) { seen = DoDraw; });
  label.Draw(canvas, {0, 0, 0, 20});
  EXPECT_FALSE(seen);
  EXPECT_EQ(drawn, 1);
  label.SetOnDrawing([](TObject*, TCanvas&, const TRectF&, bool& DoDraw) { DoDraw = true; });
  // The rectangle still has no width. DoDraw alone decides, so OnDraw fires a second time.
  label.Draw(canvas, {0, 0, 0, 20});
  EXPECT_EQ(drawn, 2);
}

// ---- assignment, cloning and form files

TEST(ChartGraphicAssign, CopiesContentsNotReferences) {
  // Both labels live on the heap so that the source can be freed while the copy is still in use.
  auto a = std::make_unique<TQVChartLabel>();
  auto b = std::make_unique<TQVChartLabel>();
  a->SetText("Title");
  a->SetAngle(45);
  a->SetAlignment(taLeftJustify);
  a->GetFontFill()->SetColor(TAlphaColors::Green);
  a->GetFont()->SetSize(20);
  a->SetOpacity(0.25f);
  a->SetVisible(false);
  b->Assign(a.get());
  EXPECT_EQ(b->GetText(), "Title");
  EXPECT_EQ(b->GetAngle(), 45);
  EXPECT_EQ(b->GetAlignment(), taLeftJustify);
  EXPECT_FLOAT_EQ(b->GetFont()->GetSize(), 20);
  EXPECT_FLOAT_EQ(b->GetOpacity(), 0.25f);
  EXPECT_FALSE(b->GetVisible());
  // The copy must keep its own fill object. With a shared one, the colour change below would reach
  // the source, and freeing the source would leave the copy with a dangling fill.
  EXPECT_NE(b->GetFontFill(), a->GetFontFill());
  EXPECT_EQ(b->GetFontFill()->GetColor(), TAlphaColors::Green);
  b->GetFontFill()->SetColor(TAlphaColors::Red);
  EXPECT_EQ(a->GetFontFill()->GetColor(), TAlphaColors::Green);
  a.reset();  // freeing either is safe
  b->GetFontFill()->SetColor(TAlphaColors::Blue);
  b.reset();

  // Between element classes only what both have is copied; an unrelated class is refused.
  TQVChartHeader header(nullptr, true);
  header.SetText("kept");
  TQVChartShadow shadow;
  shadow.SetOpacity(0.3f);
  // Header and shadow have the opacity in common, so it is copied, while the header's text has no
  // counterpart and stays.
  header.Assign(&shadow);
  EXPECT_EQ(header.GetText(), "kept");
  EXPECT_FLOAT_EQ(header.GetOpacity(), 0.3f);
  TFont font;
  EXPECT_THROW(header.Assign(&font), EConvertError);
}

TEST(ChartGraphicAssign, CloneKeepsClassAndSettings) {
  TQVChartHeader footer(nullptr, false);
  footer.SetText("Page");
  footer.SetHeight(40);
  footer.GetBrush()->SetColor(TAlphaColors::Yellow);
  std::unique_ptr<TQVChartGraphic> copy = footer.Clone();
  // Clone returns the base type, so the class is checked before the static casts below rely on it.
  ASSERT_TRUE(copy->Is<TQVChartHeader>());
  auto* h = static_cast<TQVChartHeader*>(copy.get());
  EXPECT_EQ(h->GetText(), "Page");
  EXPECT_FLOAT_EQ(h->GetHeight(), 40);
  EXPECT_EQ(h->GetBrush()->GetColor(), TAlphaColors::Yellow);
  // Nothing in this test sets the font fill; red is the footer's initial colour, which the copy
  // must show too.
  EXPECT_EQ(h->GetFontFill()->GetColor(), TAlphaColors::Red);

  TQVChartGradient g;
  g.SetCoarseness(5);
  g.SetDirection(gdLeftToRight);
  auto g2 = g.Clone();
  EXPECT_EQ(static_cast<TQVChartGradient*>(g2.get())->GetCoarseness(), 5);
  EXPECT_EQ(static_cast<TQVChartGradient*>(g2.get())->GetDirection(), gdLeftToRight);
}

TEST(ChartGraphicForms, DefaultsLeftOutAndRoundTrip) {
  TQVChartGradient g;
  // A new gradient shows which properties are written at their initial values: visibility and
  // opacity are, coarseness and start colour are not.
  const std::string fresh = WriteProperties(g);
  EXPECT_NE(fresh.find("\"Visible\""), std::string::npos);  // always written
  EXPECT_NE(fresh.find("\"Opacity\""), std::string::npos);  // written when not 0
  EXPECT_EQ(fresh.find("Coarseness"), std::string::npos);
  EXPECT_EQ(fresh.find("StartColor"), std::string::npos);

  TQVChartHeader h(nullptr, true);
  h.SetText("Chart");
  h.SetAngle(30);
  h.SetAlignment(taRightJustify);
  h.SetImageOptions({ioCenter});
  h.GetFontFill()->SetColor(TAlphaColors::Green);
  h.SetOpacity(0.5f);
  const std::string json = WriteProperties(h);
  EXPECT_NE(json.find("ImageOptions"), std::string::npos);
  // The reader is created as a header too, because properties left out of the text keep the values
  // the constructor gave them.
  TQVChartHeader back(nullptr, true);
  ReadProperties(back, json);
  EXPECT_EQ(back.GetText(), "Chart");
  EXPECT_EQ(back.GetAngle(), 30);
  EXPECT_EQ(back.GetAlignment(), taRightJustify);
  EXPECT_EQ(back.GetImageOptions(), TImageOptions{ioCenter});
  EXPECT_EQ(back.GetFontFill()->GetColor(), TAlphaColors::Green);
  EXPECT_FLOAT_EQ(back.GetOpacity(), 0.5f);
  // Writing the reloaded header must give the identical text, which also covers properties not
  // compared one by one above.
  EXPECT_EQ(WriteProperties(back), json);
}
