/*
 * Checks the basic value types (rectangles, points, matrices and colours) and then the drawing
 * resources built on them: brushes, gradients and fonts. The value tests are mostly small tables
 * that include inverted, empty, singular and NaN input. The resource tests count change
 * notifications, which should come once for each real change, and check that Assign copies
 * contents instead of sharing them. The last tests cover published properties, first by name and
 * then through a full write and read as JSON.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "qv/rtl/Exceptions.h"
#include "qv/ui/Bitmap.h"
#include "qv/ui/FormFile.h"
#include "qv/ui/Graphics.h"
#include "qv/ui/Properties.h"
#include "qv/ui/Types.h"

using namespace qv;

namespace {
// NaN is unequal to everything, itself included, so a result that may hold one cannot be checked
// with EXPECT_EQ.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

void ExpectPointNear(TPointF Expected, TPointF Actual, float Tolerance = 1e-4f) {
  EXPECT_NEAR(Expected.X, Actual.X, Tolerance);
  EXPECT_NEAR(Expected.Y, Actual.Y, Tolerance);
}
}  // namespace

// ---- rectangles

TEST(RectF, Predicates) {
  struct Case {
    TRectF R;
    bool Empty;
    TRectF Normalized;
  } cases[] = {
      {{0, 0, 10, 5}, false, {0, 0, 10, 5}},    {{10, 5, 0, 0}, true, {0, 0, 10, 5}},  // inverted
      {{0, 0, 0, 5}, true, {0, 0, 0, 5}},                                              // no width
      {{0, 0, 10, 0}, true, {0, 0, 10, 0}},                                            // no height
      {{0, NaN, 10, 5}, true, {0, NaN, 10, 5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.Empty, c.R.IsEmpty()) << c.R.Left << "," << c.R.Top << "," << c.R.Right << "," << c.R.Bottom;
    // The row with a NaN edge is skipped here, because comparing it would fail even if Normalize
    // returned it unchanged.
    if (c.R.IsFinite()) {
      EXPECT_EQ(c.Normalized, c.R.Normalize());
    }
  }
  const TRectF r{0, 0, 10, 5};
  EXPECT_EQ(10, r.Width());
  EXPECT_EQ(5, r.Height());
  EXPECT_EQ(TPointF(5, 2.5f), r.CenterPoint());
  EXPECT_TRUE(r.Contains(TPointF{10, 5}));  // edges included
  EXPECT_FALSE(r.Contains(TPointF{10.01f, 5}));
  // An inverted rectangle contains no point, not even one between its swapped edges: 2 is not at
  // or beyond Left, which is 5.
  EXPECT_FALSE(TRectF(5, 5, 0, 0).Contains(TPointF{2, 2}));
  EXPECT_TRUE(r.Contains(TRectF{1, 1, 9, 4}));
}

TEST(RectF, IntersectAndUnion) {
  struct Case {
    TRectF A, B;
    bool Intersects;
    // A default rectangle is the expected result both when nothing overlaps and when the union has
    // only empty operands.
    TRectF Intersection, Union;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 15, 15}, true, {5, 5, 10, 10}, {0, 0, 15, 15}},
      {{0, 0, 10, 10}, {2, 2, 4, 4}, true, {2, 2, 4, 4}, {0, 0, 10, 10}},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {}, {0, 0, 20, 10}},  // touching only
      {{0, 0, 10, 10}, {20, 20, 30, 30}, false, {}, {0, 0, 30, 30}},
      {{0, 0, 10, 10}, {5, 5, 5, 5}, false, {}, {0, 0, 10, 10}},  // empty operand ignored by Union
      {{3, 3, 3, 3}, {1, 1, 1, 1}, false, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.Intersects, c.A.IntersectsWith(c.B));
    EXPECT_EQ(c.Intersects, c.B.IntersectsWith(c.A));
    EXPECT_EQ(c.Intersection, TRectF::Intersect(c.A, c.B));
    // The free functions get the operands swapped, so these checks cover their agreement with the
    // static methods and their independence of order.
    EXPECT_EQ(c.Intersection, IntersectRect(c.B, c.A));
    EXPECT_EQ(c.Union, TRectF::Union(c.A, c.B));
    EXPECT_EQ(c.Union, UnionRect(c.B, c.A));
  }
}

TEST(RectF, OffsetInflateAndSize) {
  TRectF r{1, 2, 3, 4};
  r.Offset(10, 20);
  EXPECT_EQ(TRectF(11, 22, 13, 24), r);
  // Each edge moves outwards by the given amount, so the width grows by twice that: from 2 to 4.
  r.Inflate(1, 2);
  EXPECT_EQ(TRectF(10, 20, 14, 26), r);
  // Left goes to 13 and Right to 11, a width of 4 - 6 = -2.
  r.Inflate(-3, 0);  // shrinking past zero inverts the rectangle
  EXPECT_TRUE(r.IsEmpty());
  // SetWidth and SetHeight keep the top-left corner and move the opposite one, which also repairs
  // the inverted width: 13 + 5 = 18 and 20 + 7 = 27.
  r.SetWidth(5);
  r.SetHeight(7);
  EXPECT_EQ(TSizeF(5, 7), r.Size());
  EXPECT_EQ(TPointF(13, 20), r.TopLeft());
  EXPECT_EQ(TPointF(18, 27), r.BottomRight());
}

TEST(PointF, Arithmetic) {
  const TPointF a{3, 4}, b{1, 1};
  EXPECT_EQ(TPointF(4, 5), a + b);
  EXPECT_EQ(TPointF(2, 3), a - b);
  EXPECT_EQ(TPointF(6, 8), a * 2);
  EXPECT_FLOAT_EQ(5, a.Length());
  // The difference is (2, 3), so the distance is the root of 4 + 9.
  EXPECT_FLOAT_EQ(std::sqrt(13.0f), a.Distance(b));
  EXPECT_FALSE(TPointF(NaN, 0).IsFinite());
}

// ---- matrices

TEST(Matrix, CompositionAppliesLeftOperandFirst) {
  const TMatrix t = TMatrix::CreateTranslation(10, 0);
  const TMatrix s = TMatrix::CreateScaling(2, 3);
  // Translate then scale: (1, 1) -> (11, 1) -> (22, 3).
  ExpectPointNear({22, 3}, (t * s).Transform({1, 1}));
  // Scale then translate: (1, 1) -> (2, 3) -> (12, 3).
  ExpectPointNear({12, 3}, (s * t).Transform({1, 1}));
  // A quarter turn takes the x axis onto the (downward) y axis.
  ExpectPointNear({0, 1}, TMatrix::CreateRotation(std::numbers::pi / 2).Transform({1, 0}));
}

TEST(Matrix, InverseAndIdentity) {
  // The last matrix mirrors as well, with determinant -2, so a negative determinant must not be
  // taken for a singular one.
  const TMatrix cases[] = {
      TMatrix::CreateTranslation(5, -7),
      TMatrix::CreateScaling(2, 0.5),
      TMatrix::CreateRotation(0.7) * TMatrix::CreateTranslation(3, 4) * TMatrix::CreateScaling(-1, 2),
  };
  for (const TMatrix& m : cases) {
    const TPointF p{3.5f, -2.25f};
    ExpectPointNear(p, m.Inverse().Transform(m.Transform(p)));
    // The product is checked through a point with a tolerance, since rounding may keep it from
    // being exactly the identity.
    ExpectPointNear({1, 1}, (m * m.Inverse()).Transform({1, 1}));
    EXPECT_FALSE(m.IsIdentity());
  }
  EXPECT_TRUE(TMatrix::Identity().IsIdentity());
  // With a determinant of 0 there is no inverse, and the identity is returned instead of dividing
  // by zero. The infinite scale below gets the same answer.
  EXPECT_TRUE(TMatrix::CreateScaling(0, 1).Inverse().IsIdentity());  // singular
  EXPECT_TRUE(TMatrix::CreateScaling(std::numeric_limits<double>::infinity(), 1).Inverse().IsIdentity());
  EXPECT_DOUBLE_EQ(6, TMatrix::CreateScaling(2, 3).Determinant());
  // The factor is 2, the square root of the area scale 4 x 1, and not the mean of the two axes,
  // which would be 2.5.
  EXPECT_DOUBLE_EQ(2, TMatrix::CreateScaling(4, 1).ScaleFactor());
}

TEST(Matrix, TransformBoundsOfRotatedRect) {
  const TMatrix m = TMatrix::CreateRotation(std::numbers::pi / 4);
  // Each corner of the square is sqrt(2) from the origin. An eighth of a turn puts the corners on
  // the axes, so the box reaches about 1.414 each way.
  const TRectF b = m.TransformBounds({-1, -1, 1, 1});
  const float h = std::sqrt(2.0f);
  EXPECT_NEAR(-h, b.Left, 1e-5);
  EXPECT_NEAR(h, b.Right, 1e-5);
  EXPECT_NEAR(-h, b.Top, 1e-5);
  EXPECT_NEAR(h, b.Bottom, 1e-5);
  EXPECT_FALSE(m.IsAxisAligned());
}

// ---- colours

TEST(AlphaColor, ChannelsAndInterpolation) {
  // The arguments come as red, green, blue, alpha, but alpha is stored in the top byte, so 0x78
  // moves to the front.
  const TAlphaColor c = MakeColor(0x12, 0x34, 0x56, 0x78);
  EXPECT_EQ(0x78123456u, c);
  EXPECT_EQ(0x78, AlphaOf(c));
  EXPECT_EQ(0x12, RedOf(c));
  EXPECT_EQ(0x34, GreenOf(c));
  EXPECT_EQ(0x56, BlueOf(c));
  // Without a fourth argument the colour is opaque.
  EXPECT_EQ(0xFF000000u, MakeColor(0, 0, 0));

  struct Case {
    float Fraction;
    TAlphaColor Expected;
  } cases[] = {{0, 0x00000000}, {1, 0xFFFF8040}, {0.5f, 0x80804020}, {-3, 0x00000000}, {7, 0xFFFF8040}, {NaN, 0}};
  // Alpha is interpolated like the other channels, and halves round up: 255 x 0.5 = 127.5 gives
  // 0x80. Fractions outside 0 to 1 are clamped, and NaN counts as 0.
  for (const Case& k : cases) EXPECT_EQ(k.Expected, InterpolateColor(0x00000000, 0xFFFF8040, k.Fraction)) << k.Fraction;

  EXPECT_EQ(0x80FF0000u, ColorWithOpacity(TAlphaColors::Red, 0.5f));
  // A NaN opacity counts as 0. Only the alpha byte changes; the red channel is kept.
  EXPECT_EQ(0x00FF0000u, ColorWithOpacity(TAlphaColors::Red, NaN));
  EXPECT_EQ(TAlphaColors::Red, ColorWithOpacity(TAlphaColors::Red, 3));
}

TEST(AlphaColor, TextRoundTripAndErrors) {
  EXPECT_EQ("#FF1F77B4", ColorToString(0xFF1F77B4));
  EXPECT_EQ("#00000000", ColorToString(TAlphaColors::Null));
  EXPECT_EQ(0xFF1F77B4u, StringToColor("#ff1f77b4"));
  // Six digits carry no alpha and mean an opaque colour.
  EXPECT_EQ(0xFF1F77B4u, StringToColor("#1F77B4"));
  // The parser is strict: a missing "#", seven digits, a trailing blank and a colour name all
  // fail.
  for (const char* bad : {"", "#", "FF1F77B4", "#FF1F77B", "#GG000000", "#FF1F77B4 ", "red"}) {
    EXPECT_THROW(StringToColor(bad), EConvertError) << bad;
  }
  // The exception is caught by hand because the message matters here: it has to quote the rejected
  // text.
  try {
    StringToColor("#xyz");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("#xyz"), std::string::npos);
  }
}

// ---- resources

namespace {
// Counts OnChanged calls of a resource.
template <class T>
struct TChangeCounter {
  // The handler captures the counter's address, so the counter must not be copied or moved while
  // the resource can still call it.
  explicit TChangeCounter(T& Resource) {
    Resource.SetOnChanged([this](TObject*) { ++Count; });
  }
  int Count = 0;
};
}  // namespace

TEST(Brush, ChangesFireOnlyOnRealChange) {
  TBrush b(bkSolid, TAlphaColors::White);
  TChangeCounter<TBrush> changes(b);
  b.SetColor(TAlphaColors::White);
  b.SetKind(bkSolid);
  EXPECT_EQ(0, changes.Count);
  b.SetColor(TAlphaColors::Red);
  b.SetKind(bkGradient);
  EXPECT_EQ(2, changes.Count);
  b.GetGradient()->SetColor1(TAlphaColors::Blue);  // owned parts report through the brush
  EXPECT_EQ(3, changes.Count);
  b.GetBitmap()->SetSize(2, 2);
  EXPECT_EQ(4, changes.Count);
  // A property counts as stored once it differs from its default; here the colour, the kind and
  // the bitmap all do.
  EXPECT_TRUE(b.IsColorStored());
  EXPECT_TRUE(b.IsKindStored());
  EXPECT_TRUE(b.IsBitmapStored());
}

TEST(Brush, AssignCopiesEverythingAndFiresOnce) {
  TBrush source(bkSolid, TAlphaColors::Black);
  // Kind, colour, wrap mode, gradient and bitmap are all moved away from the defaults, so a part
  // that Assign forgot would show up below.
  source.SetKind(bkBitmap);
  source.SetColor(0x80112233);
  source.SetWrapMode(wmStretch);
  source.GetGradient()->SetPoints({{TAlphaColors::Red, 0}, {TAlphaColors::Lime, 0.5f}, {TAlphaColors::Blue, 1}});
  source.GetBitmap()->SetSize(3, 2);
  source.GetBitmap()->SetPixel(1, 1, TAlphaColors::Red);

  TBrush dest;
  TChangeCounter<TBrush> changes(dest);
  dest.Assign(&source);
  // Several parts change in one Assign, yet listeners hear of it once.
  EXPECT_EQ(1, changes.Count);
  EXPECT_EQ(bkBitmap, dest.GetKind());
  EXPECT_EQ(0x80112233u, dest.GetColor());
  EXPECT_EQ(wmStretch, dest.GetWrapMode());
  EXPECT_TRUE(*dest.GetGradient() == *source.GetGradient());
  EXPECT_TRUE(dest.GetBitmap()->SameImage(*source.GetBitmap()));
  EXPECT_NE(dest.GetBitmap(), source.GetBitmap());  // copied, not shared

  TFont font;
  // A font is not a brush, so there is nothing to copy; a null source raises the same exception.
  EXPECT_THROW(dest.Assign(&font), EConvertError);
  EXPECT_THROW(dest.Assign(nullptr), EConvertError);
}

TEST(StrokeBrush, DefaultsDashesAndAssign) {
  TStrokeBrush s;
  EXPECT_EQ(1, s.GetThickness());
  EXPECT_EQ(scFlat, s.GetCap());
  EXPECT_EQ(sdaSolid, s.GetDash());
  EXPECT_EQ(sjMiter, s.GetJoin());
  EXPECT_TRUE(s.DashPattern().empty());

  struct Case {
    TStrokeDash Dash;
    // Patterns alternate dash and gap lengths: {3, 1, 1, 1} is a dash of 3, a gap of 1, a dot of 1
    // and a gap of 1.
    std::vector<float> Pattern;
  } cases[] = {{sdaDash, {3, 1}}, {sdaDot, {1, 1}}, {sdaDashDot, {3, 1, 1, 1}}, {sdaDashDotDot, {3, 1, 1, 1, 1, 1}}};
  for (const Case& c : cases) {
    s.SetDash(c.Dash);
    EXPECT_EQ(c.Pattern, s.DashPattern()) << EnumName(c.Dash);
  }
  // Setting a custom pattern also switches the dash style to sdaCustom.
  s.SetCustomDash({4, 2, 1, 2}, 1.5f);
  EXPECT_EQ(sdaCustom, s.GetDash());
  EXPECT_EQ((std::vector<float>{4, 2, 1, 2}), s.DashPattern());
  EXPECT_EQ("4 2 1 2", s.GetDashArrayString());
  EXPECT_THROW(s.SetCustomDash({1, -1}), EInvalidArgument);
  EXPECT_THROW(s.SetDashArrayString("1 x"), EConvertError);
  s.SetCustomDash({0, 0});
  EXPECT_TRUE(s.DashPattern().empty());  // all-zero custom pattern strokes solid

  // Counting starts only here, so the dash changes above are not included.
  TChangeCounter<TStrokeBrush> changes(s);
  // A NaN thickness is ignored and 1 is already the current value, so neither call reports a
  // change.
  s.SetThickness(NaN);
  s.SetThickness(1);
  EXPECT_EQ(0, changes.Count);
  // Negative input is clamped to 0, which differs from the current 1 and so counts as a change.
  s.SetThickness(-2);
  EXPECT_EQ(0, s.GetThickness());
  EXPECT_EQ(1, changes.Count);

  TStrokeBrush t;
  t.SetThickness(3);
  t.SetCap(scRound);
  t.SetJoin(sjBevel);
  t.SetColor(TAlphaColors::Red);
  t.SetCustomDash({2, 1}, 0.5f);
  s.Assign(&t);
  // The whole Assign adds one to the count, although thickness, cap, join, colour and dashes all
  // differ.
  EXPECT_EQ(2, changes.Count);
  EXPECT_EQ(3, s.GetThickness());
  EXPECT_EQ(scRound, s.GetCap());
  EXPECT_EQ(sjBevel, s.GetJoin());
  EXPECT_EQ(TAlphaColors::Red, s.GetColor());
  EXPECT_EQ(0.5f, s.GetDashOffset());
  EXPECT_EQ(t.DashPattern(), s.DashPattern());

  TBrush fill(bkSolid, TAlphaColors::Blue);
  s.Assign(&fill);  // a plain brush gives only the fill part
  EXPECT_EQ(TAlphaColors::Blue, s.GetColor());
  EXPECT_EQ(3, s.GetThickness());
}

TEST(Gradient, StopsAndText) {
  TGradient g;
  EXPECT_EQ(TAlphaColors::Black, g.GetColor());
  EXPECT_EQ(TAlphaColors::White, g.GetColor1());
  EXPECT_FALSE(g.IsPointsStored());
  // Halfway between black and white each channel is 127.5, rounded up to 0x80.
  EXPECT_EQ(0xFF808080u, g.ColorAt(0.5f));
  g.AddPoint(TAlphaColors::Red, 0.5f);
  EXPECT_TRUE(g.IsPointsStored());
  EXPECT_EQ(TAlphaColors::Red, g.ColorAt(0.5f));
  // Beyond the last stop, its colour continues.
  EXPECT_EQ(TAlphaColors::White, g.ColorAt(2));
  const std::string text = g.GetPointsString();
  // The new stop was added last but is written between the other two, in order of offset.
  EXPECT_EQ("#FF000000 0;#FFFF0000 0.5;#FFFFFFFF 1", text);
  TGradient h;
  h.SetPointsString(text);
  EXPECT_TRUE(g == h);
  // The first text lacks an offset and the second has only seven colour digits. Both must fail
  // before anything in the gradient changes.
  EXPECT_THROW(h.SetPointsString("#FF000000"), EConvertError);
  EXPECT_THROW(h.SetPointsString("#FF00000 0.5"), EConvertError);
  EXPECT_TRUE(g == h);  // unchanged by failed reads
}

TEST(Font, DefaultsChangesAndAssign) {
  TFont f;
  EXPECT_EQ("DejaVu Sans", f.GetFamily());
  EXPECT_EQ(12, f.GetSize());
  EXPECT_TRUE(f.GetStyle().Empty());
  TChangeCounter<TFont> changes(f);
  f.SetSize(12);
  f.SetFamily("DejaVu Sans");
  EXPECT_EQ(0, changes.Count);
  f.SetStyle({fsBold, fsItalic});
  // A negative size is stored as 0. With the style change above, that makes two notifications.
  f.SetSize(-1);
  EXPECT_EQ(0, f.GetSize());
  EXPECT_EQ(2, changes.Count);
  TFont g;
  g.Assign(&f);
  EXPECT_TRUE(g == f);
}

TEST(Resources, PublishedProperties) {
  struct Case {
    TClass Class;
    // Properties are looked up by these exact names, so renaming one in the code breaks its
    // lookup.
    std::vector<const char*> Names;
  } cases[] = {
      {TBrush::StaticClass(), {"Kind", "Color", "Gradient", "Bitmap", "WrapMode"}},
      {TStrokeBrush::StaticClass(), {"Kind", "Color", "Thickness", "Cap", "Dash", "Join", "DashArray", "DashOffset"}},
      {TFont::StaticClass(), {"Family", "Size", "Style"}},
      {TGradient::StaticClass(), {"Color", "Color1", "StartX", "StartY", "StopX", "StopY", "Points"}},
  };
  for (const Case& c : cases)
    for (const char* name : c.Names)
      EXPECT_NE(nullptr, PublishedProperties(c.Class).Find(name)) << c.Class->Name << "." << name;

  // A brush made with other defaults stores its kind and colour only when they differ from those.
  TBrush b(bkNone, TAlphaColors::White);
  const TPropInfo* kind = PublishedProperties(TBrush::StaticClass()).Find("Kind");
  // This brush was constructed with bkNone, which makes bkNone its own default, so only the later
  // change to bkSolid needs storing.
  EXPECT_FALSE(kind->IsStored(b));
  b.SetKind(bkSolid);
  EXPECT_TRUE(kind->IsStored(b));
  EXPECT_EQ("sdaDashDot", EnumName(sdaDashDot));
  EXPECT_EQ("fsStrikeOut", EnumName(fsStrikeOut));
}

TEST(Resources, FormRoundTrip) {
  TStrokeBrush s(bkSolid, TAlphaColors::Black);
  // The properties set here differ from the defaults of the brush that reads them back, so one
  // that was not written or not read would fail the comparison.
  s.SetKind(bkGradient);
  s.SetColor(0xFF1F77B4);
  s.SetThickness(2.5f);
  s.SetCap(scRound);
  s.SetCustomDash({4, 1.5f}, 0.5f);
  s.GetGradient()->SetPoints({{TAlphaColors::Red, 0}, {TAlphaColors::Lime, 0.25f}, {TAlphaColors::Blue, 1}});
  s.GetGradient()->SetStopPosition({1, 0});
  s.GetBitmap()->SetSize(2, 1);
  // A half-transparent pixel shows that alpha survives the trip through PNG.
  s.GetBitmap()->SetPixel(1, 0, 0x80FF0000);
  const std::string json = WriteProperties(s);
  // The bitmap is embedded in the JSON text as a base64 PNG, and enum values are written as quoted
  // names.
  EXPECT_NE(std::string::npos, json.find("data:image/png;base64,")) << json;
  EXPECT_NE(std::string::npos, json.find("\"sdaCustom\"")) << json;

  TStrokeBrush t;
  ReadProperties(t, json);
  EXPECT_EQ(bkGradient, t.GetKind());
  EXPECT_EQ(0xFF1F77B4u, t.GetColor());
  EXPECT_EQ(2.5f, t.GetThickness());
  EXPECT_EQ(scRound, t.GetCap());
  EXPECT_EQ(sdaCustom, t.GetDash());
  EXPECT_EQ(s.GetDashArray(), t.GetDashArray());
  EXPECT_EQ(0.5f, t.GetDashOffset());
  EXPECT_TRUE(*t.GetGradient() == *s.GetGradient());
  EXPECT_TRUE(t.GetBitmap()->SameImage(*s.GetBitmap()));

  // Defaults are left out: a default font writes no property at all.
  EXPECT_EQ(std::string::npos, WriteProperties(TFont()).find('"'));
}
