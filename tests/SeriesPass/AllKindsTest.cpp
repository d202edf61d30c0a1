// Every registered series kind held to the rules of the series pass, one row per kind: the shadow is the
// series' geometry offset, a hidden value leaves its gap, the selection colour follows the options, a hit at
// the centre of every drawn shape finds a value (zoomed and not) while a point just outside finds none, labels
// are one per value, an empty series draws nothing, and NaN or infinite numbers give finite geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "qv/QVChart.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;

namespace {

// How a kind is held to the rules.
struct TKindRow {
  TClass Class;
  // The operations that draw its values' shapes (the others are labels, links, wicks).
  std::vector<std::string> Shapes;
  // Whether a selected value takes the selection colour only while coSelectionBrush is set.
  bool SelectionUnderBrush;
  // Whether a value is hit at its point (the line family: the corners of its line or area), not over its
  // whole shape.
  bool AtPoints = false;
  // Labels printed per value with labels on and every value labelled.
  int LabelsPerValue = 1;
  // Whether the kind draws the panel's chart shadow (with coNoShadow clear).
  bool CastsShadow = true;
  // Makes a value's colour show unblended, for the selection test (an equalizer grades its segments).
  std::function<void(TQVCustomChart&)> PlainColours = nullptr;
  // Fixed values in place of preview values that are drawn at random (the equalizer's).
  std::function<void(TQVCustomChart&)> FixedValues = nullptr;
  // How far beyond its drawn line a value answers a click (the grab margin of thin lines), in pixels.
  float Reach = 0;
};

// One row per kind; a new kind joins with one row.
const std::vector<TKindRow>& Rows() {
  static const std::vector<TKindRow> rows = {
      {TQVLineChart::StaticClass(), {"DrawPolyline"}, false, true},
      {TQVAreaChart::StaticClass(), {"FillPolygon"}, false, true},
      {TQVPointChart::StaticClass(), {"FillPath"}, true},
      {TQVScatterChart::StaticClass(), {"FillPath"}, true},
      {TQVShapeChart::StaticClass(), {"FillPolygon", "FillEllipse"}, true},
      {TQVPathChart::StaticClass(), {"FillPath"}, true},
      {TQVChartInChart::StaticClass(), {"FillRect"}, true},
      {TQVGuideChart::StaticClass(), {"DrawLine"}, true, false, 1, false, nullptr, nullptr, 6},
      {TQVArrowChart::StaticClass(), {"FillPolygon"}, true, false, 1, true, nullptr, nullptr, 6},
      {TQVPieChart::StaticClass(), {"FillPath"}, false},
      {TQVDonutChart::StaticClass(), {"FillPath"}, false},
      {TQVDonutChartEx::StaticClass(), {"FillPath"}, false},
      {TQVBubbleChart::StaticClass(), {"FillEllipse"}, true},
      {TQVGraphChart::StaticClass(), {"FillRect"}, true},
      {TQVBarChart::StaticClass(), {"FillPath"}, true},
      {TQVSparseBarChart::StaticClass(), {"FillPath"}, true},
      {TQVHighLowAverageChart::StaticClass(), {"FillRect"}, true},
      {TQVCandleStickChart::StaticClass(), {"FillPath", "DrawPath"}, true},
      {TQVEQChart::StaticClass(),
       {"FillRect"},
       true,
       false,
       1,
       true,
       [](TQVCustomChart& C) { static_cast<TQVEQChart&>(C).SetEQOptions({eqoHighMark}); },
       [](TQVCustomChart& C) {
         TQVEQChartValues* values = static_cast<TQVEQChart&>(C).GetValues();
         values->Clear();
         for (double level : {10, 35, 60, 85, 50, 25, 95}) values->Add(level, std::string(), 0);
       }},
  };
  return rows;
}

std::string Name(const TKindRow& Row) { return Row.Class->Name; }

// A kind in a 400 x 300 panel (no legend, no shadow) with its preview values.
struct TKindPanel {
  TForm Form;
  TQVChartPanel* Panel;
  TQVCustomChart* Chart;
  TRecordingCanvas Canvas{400, 300};

  explicit TKindPanel(const TKindRow& Row) {
    Panel = new TQVChartPanel(&Form);
    Panel->SetBounds(0, 0, 400, 300);
    Panel->GetLegend()->SetVisible(false);
    Panel->GetChartShadow()->SetVisible(false);
    Chart = dynamic_cast<TQVCustomChart*>(Row.Class->Factory(&Form));
    Chart->SetPanel(Panel);
    Chart->SetPreview(true);
    if (Row.FixedValues) Row.FixedValues(*Chart);
    Chart->SetOptions(Chart->GetOptions() + coSelectable - coValueLabels);
    Layout();
  }
  void Layout() {
    TRecordingCanvas layout(400, 300);
    Panel->Draw(layout, Panel->LocalRect());
  }
  // Zooms both axes to the middle of their ranges, the values sorted along X first (so that the window of the
  // zoom applies). An axis without range of its own (kinds that ignore axes) gets the values' range.
  void Zoom() {
    Chart->GetValues()->Sort();
    for (TQVChartAxis* axis : {Chart->GetHorizontalAxis(), Chart->GetVerticalAxis()}) {
      double lo = axis->GetMinimum(), hi = axis->GetMaximum();
      if (!(hi > lo)) {
        lo = 0, hi = 0;
        for (int32_t i = 0; i < Chart->GetValues()->Count(); ++i)
          hi = std::max(hi, Chart->GetValues()->GetItem(i)->GetValue(axis->GetDimension()));
        axis->SetOptions(axis->GetOptions() - aoAutoMinimum - aoAutoMaximum);
        axis->SetMaximum(hi);
        axis->SetMinimum(lo);
      }
      axis->SetZoomMaximum(lo + (hi - lo) * 0.6);
      axis->SetZoomMinimum(lo + (hi - lo) * 0.3);
    }
    Layout();
  }
  // The operations of one drawing of the series into the plot rectangle.
  const std::vector<TRecordedOp>& Draw() {
    Canvas.Clear();
    Chart->Draw(Canvas, Panel->GetChartRect());
    return Canvas.Ops();
  }
  // A click: the pixel and a pixel and a half around it.
  bool Hits(TPointF P) const { return Chart->IsSelectable(TRectF(P.X - 1.5f, P.Y - 1.5f, P.X + 1.5f, P.Y + 1.5f)); }
};

bool IsShape(const TKindRow& Row, const TRecordedOp& Op) {
  if (Row.Class == TQVScatterChart::StaticClass() && Op.Rect.Width() > 50) return false;  // the area around the points
  return std::find(Row.Shapes.begin(), Row.Shapes.end(), Op.Op) != Row.Shapes.end();
}

TRectF Bounds(const std::vector<TPointF>& Points, size_t From, size_t To) {
  TRectF r(Points[From].X, Points[From].Y, Points[From].X, Points[From].Y);
  for (size_t i = From; i < To; ++i) {
    r.Left = std::min(r.Left, Points[i].X), r.Right = std::max(r.Right, Points[i].X);
    r.Top = std::min(r.Top, Points[i].Y), r.Bottom = std::max(r.Bottom, Points[i].Y);
  }
  return r;
}

// A drawn shape: its points (figures one after the other), where the figures start, and whether it is an
// outline (a line) rather than an area.
struct TDrawnShape {
  std::vector<TPointF> Points;
  std::vector<size_t> Starts;
  bool Line = false;
  TRectF Rect;
};

// The shapes of the drawn operations: each figure of a path on its own where the figures lie apart (bars of
// one run), else the path as a whole (a ring and its hole).
std::vector<TDrawnShape> Shapes(const TKindRow& Row, const std::vector<TRecordedOp>& Ops) {
  std::vector<TDrawnShape> out;
  for (const TRecordedOp& op : Ops) {
    if (!IsShape(Row, op) || op.Points.empty()) continue;
    const bool line = op.Op == "DrawPolyline" || op.Op == "DrawLine";
    std::vector<size_t> starts(op.Figures.begin(), op.Figures.end());
    if (starts.empty()) starts.push_back(0);
    std::vector<TRectF> rects;
    for (size_t f = 0; f < starts.size(); ++f)
      rects.push_back(Bounds(op.Points, starts[f], f + 1 < starts.size() ? starts[f + 1] : op.Points.size()));
    bool apart = true;
    for (size_t a = 0; a < rects.size() && apart; ++a)
      for (size_t b = a + 1; b < rects.size() && apart; ++b)
        if (rects[a].IntersectsWith(rects[b])) apart = false;
    if (apart && starts.size() > 1) {
      for (size_t f = 0; f < starts.size(); ++f) {
        const size_t to = f + 1 < starts.size() ? starts[f + 1] : op.Points.size();
        TDrawnShape s{{op.Points.begin() + starts[f], op.Points.begin() + to}, {0}, line, rects[f]};
        out.push_back(std::move(s));
      }
    } else {
      out.push_back({op.Points, starts, line, Bounds(op.Points, 0, op.Points.size())});
    }
  }
  return out;
}

// A point inside a shape: the middle of a line's middle segment, or for an area the middle of the widest span
// (even-odd over its figures) on the scan line through the middle of its height.
bool Centre(const TDrawnShape& S, TPointF& P) {
  if (S.Line) {
    if (S.Points.size() < 2) return false;
    const size_t m = (S.Points.size() - 1) / 2;
    P = TPointF((S.Points[m].X + S.Points[m + 1].X) / 2, (S.Points[m].Y + S.Points[m + 1].Y) / 2);
    return true;
  }
  const float y = (S.Rect.Top + S.Rect.Bottom) / 2 + 0.25f;
  std::vector<float> xs;
  for (size_t f = 0; f < S.Starts.size(); ++f) {
    const size_t from = S.Starts[f], to = f + 1 < S.Starts.size() ? S.Starts[f + 1] : S.Points.size();
    for (size_t i = from; i < to; ++i) {
      const TPointF a = S.Points[i], b = S.Points[i + 1 < to ? i + 1 : from];
      if ((a.Y > y) != (b.Y > y)) xs.push_back(a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y));
    }
  }
  std::sort(xs.begin(), xs.end());
  float best = 0;
  for (size_t i = 0; i + 1 < xs.size(); i += 2)
    if (xs[i + 1] - xs[i] > best) best = xs[i + 1] - xs[i], P = TPointF((xs[i] + xs[i + 1]) / 2, y);
  return best > 0;
}

// A point 5 pixels (and the kind's reach) outside the middle of a side of the shape's bounds, at least as far
// from every other shape.
bool JustOutside(const TDrawnShape& S, const std::vector<TDrawnShape>& All, const TRectF& Plot, float Reach,
                 TPointF& P) {
  const TRectF r = S.Rect;
  const float cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2, d = 5 + Reach;
  for (TPointF c :
       {TPointF(cx, r.Top - d), TPointF(cx, r.Bottom + d), TPointF(r.Left - d, cy), TPointF(r.Right + d, cy)}) {
    if (!Plot.Contains(c)) continue;
    bool clear = true;
    for (const TDrawnShape& o : All) {
      TRectF g = o.Rect;
      g.Inflate(d - 0.5f, d - 0.5f);
      if (g.Contains(c)) clear = false;
    }
    if (clear) {
      P = c;
      return true;
    }
  }
  return false;
}

// The points of the shapes drawn, to a tenth of a pixel.
std::set<std::pair<int, int>> ShapePoints(const TKindRow& Row, const std::vector<TRecordedOp>& Ops) {
  // (the offsets of shadows are whole pixels)
  std::set<std::pair<int, int>> out;
  for (const TRecordedOp& op : Ops)
    if (IsShape(Row, op))
      for (TPointF p : op.Points) out.insert({int(std::lround(p.X * 10)), int(std::lround(p.Y * 10))});
  return out;
}

// How much is drawn: the segments of lines and the figures of areas.
int Extent(const TKindRow& Row, const std::vector<TRecordedOp>& Ops) {
  int n = 0;
  for (const TRecordedOp& op : Ops) {
    if (!IsShape(Row, op) || op.Points.empty()) continue;
    if (op.Op == "DrawPolyline" || op.Op == "DrawLine")
      n += static_cast<int>(op.Points.size()) - 1;
    else
      n += std::max<int>(1, static_cast<int>(op.Figures.size()));
  }
  return n;
}

// Whether some value shape is drawn in Color.
bool UsesColor(const TKindRow& Row, const std::vector<TRecordedOp>& Ops, TAlphaColor Color) {
  return std::any_of(Ops.begin(), Ops.end(),
                     [&](const TRecordedOp& op) { return IsShape(Row, op) && op.Color == Color; });
}

class AllKinds : public testing::TestWithParam<TKindRow> {};

}  // namespace

// Every registered kind has its row.
TEST(AllKindsTable, ListsEveryRegisteredKind) {
  for (TClass cls : GetRegisteredCharts()) {
    if (cls == TQVChart::StaticClass()) continue;  // the published base draws nothing of its own
    EXPECT_TRUE(std::any_of(Rows().begin(), Rows().end(), [&](const TKindRow& R) { return R.Class == cls; }))
        << cls->Name << " has no row";
  }
  EXPECT_EQ(Rows().size(), 19u);
}

TEST_P(AllKinds, EveryDrawnShapeIsHitAtItsCentreAndMissedJustOutside) {
  const TKindRow& row = GetParam();
  int misses = 0;
  for (bool zoomed : {false, true}) {
    TKindPanel k(row);
    if (zoomed) k.Zoom();
    const std::vector<TDrawnShape> shapes = Shapes(row, k.Draw());
    ASSERT_FALSE(shapes.empty()) << (zoomed ? "zoomed" : "unzoomed");
    for (const TDrawnShape& s : shapes) {
      if (row.AtPoints) {
        // The corners that are values: every one but those of an area's base line.
        for (TPointF p : s.Points) {
          if (!k.Panel->GetChartRect().Contains(p) || (!s.Line && p.Y >= s.Rect.Bottom - 1)) continue;
          EXPECT_TRUE(k.Hits(p)) << (zoomed ? "zoomed" : "unzoomed") << ": the point (" << p.X << ", " << p.Y << ")";
        }
        continue;
      }
      TPointF c;
      if (!Centre(s, c)) continue;
      EXPECT_TRUE(k.Hits(c)) << (zoomed ? "zoomed" : "unzoomed") << ": the shape at (" << s.Rect.Left << ", "
                             << s.Rect.Top << ", " << s.Rect.Right << ", " << s.Rect.Bottom << ") at (" << c.X << ", "
                             << c.Y << ")";
      TPointF o;
      if (JustOutside(s, shapes, k.Panel->GetChartRect(), row.Reach, o)) {
        ++misses;
        EXPECT_FALSE(k.Hits(o)) << (zoomed ? "zoomed" : "unzoomed") << ": just outside at (" << o.X << ", " << o.Y
                                << ")";
      }
    }
  }
  if (!row.AtPoints) {
    EXPECT_GT(misses, 0) << "no point just outside was tried";
  }
}

// The shadow layer draws the series' shapes again, moved by the shadow's offset, in the shadow's colour: every
// corner of a shadow shape, moved back, lies on a shape of the series (the shadow may join runs that the
// series draws apart, having no colours of its own, and draws a shape's outline without its inner parts).
TEST_P(AllKinds, TheShadowIsTheSeriesShapesOffset) {
  const TKindRow& row = GetParam();
  TKindPanel k(row);
  const TAlphaColor shadowColor = 0xFF123456;
  TQVChartShadow* shadow = k.Panel->GetChartShadow();
  shadow->SetVisible(true);
  shadow->GetBrush()->SetColor(shadowColor);
  shadow->GetPen()->SetColor(shadowColor);
  k.Chart->SetOptions(k.Chart->GetOptions() - coNoShadow);
  k.Layout();
  std::vector<TRecordedOp> shadows, shapes;
  for (const TRecordedOp& op : k.Draw())
    if (IsShape(row, op)) (op.Color == shadowColor ? shadows : shapes).push_back(op);
  if (!row.CastsShadow) {
    EXPECT_TRUE(shadows.empty()) << Name(row) << " casts no shadow";
    return;
  }
  ASSERT_FALSE(shadows.empty());
  ASSERT_FALSE(shapes.empty());
  auto unite = [](const std::vector<TRecordedOp>& Ops) {
    TRectF r = Ops[0].Rect;
    for (const TRecordedOp& op : Ops) r = TRectF::Union(r, op.Rect);
    return r;
  };
  const TRectF shadowBounds = unite(shadows), seriesBounds = unite(shapes);
  const float dx = shadowBounds.Left - seriesBounds.Left, dy = shadowBounds.Top - seriesBounds.Top;
  EXPECT_GT(std::fabs(dx) + std::fabs(dy), 0.5f) << "the shadow lies apart";
  for (const TRecordedOp& op : shadows)
    for (TPointF p : op.Points) {
      const TPointF back(p.X - dx, p.Y - dy);
      EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(),
                              [&](const TRecordedOp& S) {
                                TRectF r = S.Rect;
                                r.Inflate(1, 1);
                                return r.Contains(back);
                              }))
          << op.Op << " corner (" << p.X << ", " << p.Y << ") has no shape of the series under it";
    }
}

// A hidden value leaves its gap: the other values' shapes stay where they were.
TEST_P(AllKinds, AHiddenValueLeavesItsGap) {
  const TKindRow& row = GetParam();
  TKindPanel k(row);
  const auto shown = ShapePoints(row, k.Draw());
  const int shownExtent = Extent(row, k.Canvas.Ops());
  TQVChartValue* middle = k.Chart->GetValues()->GetItem(k.Chart->GetValues()->Count() / 2);
  middle->SetVisible(false);
  k.Layout();
  const auto hidden = ShapePoints(row, k.Draw());
  EXPECT_LT(Extent(row, k.Canvas.Ops()), shownExtent);
  for (auto p : hidden) EXPECT_TRUE(shown.count(p)) << "(" << p.first / 10.0 << ", " << p.second / 10.0 << ") moved";
}

// A selected value takes the selection colour, under coSelectionBrush for the kinds that fill by that rule.
TEST_P(AllKinds, TheSelectionColourFollowsTheOptions) {
  const TKindRow& row = GetParam();
  const TAlphaColor selection = 0xFF01FE02;
  for (bool brush : {false, true}) {
    TKindPanel k(row);
    if (row.PlainColours) row.PlainColours(*k.Chart);
    k.Chart->SetParentSelectionColor(false);
    k.Chart->SetSelectionColor(selection);
    k.Chart->SetOptions(brush ? k.Chart->GetOptions() + coSelectionBrush : k.Chart->GetOptions() - coSelectionBrush);
    EXPECT_FALSE(UsesColor(row, k.Draw(), selection)) << "nothing selected";
    k.Chart->GetValues()->GetItem(k.Chart->GetValues()->Count() / 2)->SetSelected(true);
    EXPECT_EQ(UsesColor(row, k.Draw(), selection), brush || !row.SelectionUnderBrush)
        << (brush ? "with" : "without") << " coSelectionBrush";
  }
}

// With labels on and every value labelled, one label per value.
TEST_P(AllKinds, OneLabelPerValue) {
  const TKindRow& row = GetParam();
  TKindPanel k(row);
  k.Chart->SetValueLabelStyle(ltsValue);
  k.Chart->SetOptions(k.Chart->GetOptions() + coValueLabels);
  k.Layout();
  k.Draw();
  EXPECT_EQ(k.Canvas.CountOf("FillText"), row.LabelsPerValue * k.Chart->GetValues()->Count());
}

TEST_P(AllKinds, AnEmptySeriesDrawsNothing) {
  TKindPanel k(GetParam());
  k.Chart->GetValues()->Clear();
  k.Layout();
  EXPECT_EQ(k.Draw().size(), 0u);
}

// NaN and infinite numbers in any dimension of a value: nothing drawn is off the number line, and hit tests
// answer.
TEST_P(AllKinds, OddNumbersGiveFiniteGeometry) {
  const TKindRow& row = GetParam();
  for (double odd : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    TKindPanel k(row);
    TQVChartValues* values = k.Chart->GetValues();
    for (int32_t d = 0; d < values->GetDimensionCount(); ++d) {
      // The middle value, found again: a sorted collection moves a value whose number changes.
      values->GetItem(values->Count() / 2)->SetValue(d, odd);
      k.Layout();
      for (const TRecordedOp& op : k.Draw()) {
        EXPECT_TRUE(op.Rect.IsFinite()) << op.Op << " dimension " << d << " = " << odd;
        for (TPointF p : op.Points) EXPECT_TRUE(p.IsFinite()) << op.Op << " dimension " << d << " = " << odd;
      }
      k.Hits(TPointF(200, 150));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SeriesPass, AllKinds, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<TKindRow>& I) { return Name(I.param); });
