#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "qv/ui/PathData.h"

using namespace qv;

namespace {
void ExpectRectNear(const TRectF& Expected, const TRectF& Actual, float Tolerance, const std::string& What) {
  EXPECT_NEAR(Expected.Left, Actual.Left, Tolerance) << What;
  EXPECT_NEAR(Expected.Top, Actual.Top, Tolerance) << What;
  EXPECT_NEAR(Expected.Right, Actual.Right, Tolerance) << What;
  EXPECT_NEAR(Expected.Bottom, Actual.Bottom, Tolerance) << What;
}
}  // namespace

TEST(PathData, ParsesGoodMarkUp) {
  struct Case {
    const char* Data;
    TRectF Bounds;
    int Count;
  } cases[] = {
      {"M0 0 L10 20", {0, 0, 10, 20}, 2},
      {"M 1,2 L 3,4 5,6", {1, 2, 5, 6}, 3},  // implicit repeated L
      {"M1 2 3 4 5 6", {1, 2, 5, 6}, 3},     // pairs after M are lines
      {"m1 1 2 2 l1 0", {1, 1, 4, 3}, 3},    // relative forms
      {"M0 0 H10 V5 h-4 v-1 Z", {0, 0, 10, 5}, 6},
      {"M0,0,L10,0", {0, 0, 10, 0}, 2},          // commas around commands
      {"M.5.5 L-1-2", {-1, -2, 0.5f, 0.5f}, 2},  // ".5.5" and "-1-2" are two numbers each
      {"M1e1 2E-1 L1e+1,10", {10, 0.2f, 10, 10}, 2},
      {"M0 0 C0 -10 10 -10 10 0", {0, -7.5f, 10, 0}, 4},  // tight bounds: the curve, not its controls
      {"M0 0 C0 10 10 10 10 0 S20 -10 20 0", {0, -7.5f, 20, 7.5f}, 7},
      {"M0 0 Q5 10 10 0", {0, 0, 10, 5}, 4},
      {"M0 0 Q5 10 10 0 T20 0", {0, -5, 20, 5}, 7},
      {"M0 10 A10 10 0 0 1 20 10", {0, 0, 20, 10}, 7},  // upper half circle (clockwise on screen)
      {"M0 10 a10 10 0 1 0 20 0", {0, 10, 20, 20}, 7},  // lower half circle
      {"M0 0 A5 5 0 0011 0", {0, 0, 11, 5.5f}, 7},      // radius too small is scaled up; flags without blanks
      {"M0 0 A0 5 0 0 1 10 10", {0, 0, 10, 10}, 2},     // a zero radius makes a line
      {"M0 0 L10 0 Z L0 10", {0, 0, 10, 10}, 5},        // a segment after Z starts at the figure's start
      {"  ", {}, 0},
  };
  for (const Case& c : cases) {
    TPathData p;
    p.SetPathString(c.Data);
    EXPECT_EQ(c.Count, p.Count()) << c.Data;
    ExpectRectNear(c.Bounds, p.GetBounds(), 0.05f, c.Data);
    // Writing the path back and reading it gives the same points.
    TPathData q(p.GetPathString());
    EXPECT_TRUE(q == p) << c.Data << " -> " << p.GetPathString();
  }
}

TEST(PathData, RejectsBadMarkUpWithPosition) {
  struct Case {
    const char* Data;
    const char* Message;
  } cases[] = {
      {"M0 0 L1 X", "bad path data at position 8: 'X'"},
      {"10 10", "bad path data at position 0: '1'"},
      {"M0 0 L", "bad path data at position 6: unexpected end"},
      {"M0", "bad path data at position 2: unexpected end"},
      {"M0 0 Z 5", "bad path data at position 7: '5'"},
      {"M0 0 L1e 2", "bad path data at position 8: ' '"},
      {"M0 0 A1 1 0 2 0 5 5", "bad path data at position 12: '2'"},
      {"M 1e999 0", "bad path data at position 2: number out of range"},
      // Points beyond the range of numbers, reached by relative moves or arcs, could not be written back.
      {"M0 1e30 v1e30", "bad path data at position 8: point out of range"},
      {"M50 10 A5 1e30 130 0 0 -6 5", "bad path data at position 7: point out of range"},
      {"M0 0 L1 -", "bad path data at position 9: unexpected end"},
      {"M0 0\x01", "bad path data at position 4: byte 0x01"},
  };
  for (const Case& c : cases) {
    TPathData p("M5 5 L6 6");
    try {
      p.SetPathString(c.Data);
      ADD_FAILURE() << "no error for " << c.Data;
    } catch (const EPathError& e) {
      EXPECT_EQ(c.Message, std::string(e.what())) << c.Data;
    }
    EXPECT_EQ("M5,5 L6,6", p.GetPathString()) << "a failed read must leave the path unchanged";
  }
}

TEST(PathData, RandomMarkUpNeverCrashes) {
  std::mt19937 rng(20240611);
  const std::string alphabet = "MLHVCSQTAZmlhvcsqtaz0123456789.,-+eE  \t";
  for (int i = 0; i < 3000; ++i) {
    std::string s(std::uniform_int_distribution<int>(0, 40)(rng), ' ');
    for (char& ch : s) ch = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
    if (i % 10 == 0 && !s.empty()) s[rng() % s.size()] = '\xC3';  // a stray non-ASCII byte
    TPathData p;
    try {
      p.SetPathString(s);
    } catch (const EPathError&) {
      continue;
    }
    // What reads writes back faithfully, and every query copes with it.
    TPathData q(p.GetPathString());
    EXPECT_TRUE(q == p) << s;
    (void)p.GetBounds();
    (void)p.Flatten();
    (void)p.PointInPath({1, 1});
  }
}

TEST(PathData, PointInPathUsesNonZeroWinding) {
  // Two squares, one inside the other. Drawn the same way round, the inner area winds twice (inside); drawn
  // the other way round it winds zero times (a hole).
  TPathData same("M0 0 H10 V10 H0 Z M3 3 H7 V7 H3 Z");
  TPathData opposite("M0 0 H10 V10 H0 Z M3 3 V7 H7 V3 Z");
  struct Case {
    TPointF P;
    bool InSame, InOpposite;
  } cases[] = {
      {{5, 5}, true, false},   {{1, 1}, true, true},     {{9, 5}, true, true},
      {{11, 5}, false, false}, {{-1, -1}, false, false}, {{5, 20}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.InSame, same.PointInPath(c.P)) << c.P.X << "," << c.P.Y;
    EXPECT_EQ(c.InOpposite, opposite.PointInPath(c.P)) << c.P.X << "," << c.P.Y;
  }
  // An open figure counts as closed; a circle tests by its curve.
  EXPECT_TRUE(TPathData("M0 0 L10 0 L10 10").PointInPath({8, 2}));
  TPathData circle;
  circle.AddEllipse({0, 0, 10, 10});
  EXPECT_TRUE(circle.PointInPath({5, 5}));
  EXPECT_FALSE(circle.PointInPath({0.5f, 0.5f}));  // inside the bounds, outside the curve
  EXPECT_FALSE(circle.PointInPath({std::nanf(""), 5}));
}

TEST(PathData, BuildersAndNotifications) {
  TPathData p;
  int changes = 0;
  p.SetOnChanged([&](TObject*) { ++changes; });
  p.LineTo({5, 0});  // without a current point the figure starts at the origin
  EXPECT_EQ(ppMoveTo, p.Points()[0].Kind);
  p.CurveTo({5, 5}, {0, 5}, {0, 0});
  p.ClosePath();
  p.ClosePath();  // already closed: nothing
  EXPECT_EQ(3, changes);
  EXPECT_EQ(6, p.Count());
  p.SetPathString(p.GetPathString());  // same points: no change
  EXPECT_EQ(3, changes);
  TPathData copy = p;  // a value copy takes the points, not the handler
  copy.LineTo({9, 9});
  EXPECT_EQ(3, changes);
  p = copy;
  EXPECT_EQ(4, changes);
  EXPECT_TRUE(p == copy);
  p = copy;  // same points: no change
  EXPECT_EQ(4, changes);
  p.Clear();
  p.Clear();
  EXPECT_EQ(5, changes);
  EXPECT_TRUE(p.IsEmpty());

  p.AddRectangle({0, 0, 10, 10});
  EXPECT_EQ(TRectF(0, 0, 10, 10), p.GetBounds());
  p.AddRectangle({5, 5, 5, 9});  // empty: nothing
  EXPECT_EQ(5, p.Count());

  TPathData rounded;
  rounded.AddRectangle({0, 0, 20, 10}, 4, 40);  // radii clamped to half the sides
  ExpectRectNear({0, 0, 20, 10}, rounded.GetBounds(), 1e-4f, "rounded");
  EXPECT_FALSE(rounded.PointInPath({0.3f, 0.3f}));
  EXPECT_TRUE(rounded.PointInPath({10, 0.3f}));

  // A pie slice: centre, then a quarter arc from three to six o'clock, closed.
  TPathData pie;
  pie.MoveTo({0, 0});
  pie.AddArc({0, 0}, {10, 10}, 0, 90);
  pie.ClosePath();
  ExpectRectNear({0, 0, 10, 10}, pie.GetBounds(), 1e-3f, "pie");
  EXPECT_TRUE(pie.PointInPath({4, 4}));
  EXPECT_FALSE(pie.PointInPath({-4, 4}));
  EXPECT_FALSE(pie.PointInPath({8, 8}));
}

TEST(PathData, FlattenStaysWithinTolerance) {
  TPathData circle;
  circle.AddEllipse({-50, -50, 50, 50});
  for (float tolerance : {1.0f, 0.25f, 0.05f}) {
    const TPolygonsF polys = circle.Flatten(tolerance);
    ASSERT_EQ(1u, polys.size());
    EXPECT_TRUE(polys[0].Closed);
    for (size_t i = 0; i < polys[0].Points.size(); ++i) {
      const TPointF a = polys[0].Points[i], b = polys[0].Points[(i + 1) % polys[0].Points.size()];
      EXPECT_NEAR(50, a.Length(), 0.02);  // on the circle (cubic approximation error)
      EXPECT_GE(50 - (a + b).Length() / 2, -0.02f);
      EXPECT_LE(50 - (a + b).Length() / 2, tolerance + 0.02f);  // chord midpoints within the tolerance
    }
  }
  EXPECT_FALSE(TPathData("M0 0 L1 1").Flatten()[0].Closed);
}

TEST(PathData, TransformAndFitToRect) {
  TPathData p("M0 0 L20 10");
  p.Transform(TMatrix::CreateScaling(2, 3) * TMatrix::CreateTranslation(1, 1));
  EXPECT_EQ(TRectF(1, 1, 41, 31), p.GetBounds());

  struct Case {
    bool KeepAspect;
    TRectF Target, Expected;
  } cases[] = {
      {false, {0, 0, 100, 100}, {0, 0, 100, 100}},
      {true, {0, 0, 100, 100}, {0, 25, 100, 75}},  // 2:1 path centred in a square
      {true, {0, 0, 10, 100}, {0, 47.5f, 10, 52.5f}},
  };
  for (const Case& c : cases) {
    TPathData q("M0 0 L20 10");
    q.FitToRect(c.Target, c.KeepAspect);
    ExpectRectNear(c.Expected, q.GetBounds(), 1e-3f, c.KeepAspect ? "keep aspect" : "stretch");
  }
  TPathData line("M0 5 L10 5");  // no height: keeps it, centred
  line.FitToRect({0, 0, 100, 40});
  ExpectRectNear({0, 20, 100, 20}, line.GetBounds(), 1e-3f, "flat");
}
