// The series pass as line and area use it: decimation that keeps the picture, drawing without allocations
// per value, and hit tests in pixels through the drawing's mapping.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/ui.h"
#include "qv/ui/CairoCanvas.h"
#include "qv/ui/RecordingCanvas.h"

// ---- a counting allocator for this test program

// The replacement operators pair malloc with free; GCC sees only the inlined new-expressions.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<bool> Counting{false};
std::atomic<int64_t> Allocations{0};
}  // namespace

void* operator new(std::size_t Size) {
  if (Counting.load(std::memory_order_relaxed)) Allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(Size == 0 ? 1 : Size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
// The library's temporary buffers (std::stable_sort) come from the nothrow form: it must pair with the same
// free, also when a sanitizer provides the other forms.
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  if (Counting.load(std::memory_order_relaxed)) Allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(Size == 0 ? 1 : Size);
}
void operator delete(void* P, const std::nothrow_t&) noexcept { std::free(P); }

using namespace qv;

namespace {

// A line whose decimation can be switched off, to compare with the full drawing.
class TTestLine : public TQVLineChart {
 public:
  explicit TTestLine(TComponent* AOwner) : TQVLineChart(AOwner) {}
  void SetDecimation(bool Value) { Decimation = Value; }
};

class TTestArea : public TQVAreaChart {
 public:
  explicit TTestArea(TComponent* AOwner) : TQVAreaChart(AOwner) {}
  void SetDecimation(bool Value) { Decimation = Value; }
};

void SetRange(TQVChartAxis* Axis, double Min, double Max) {
  Axis->SetOptions(Axis->GetOptions() - aoAutoMinimum - aoAutoMaximum);
  Axis->SetMaximum(Max);
  Axis->SetMinimum(Min);
}

// A random walk in 0..100 with a spike of +/-40 every 997th value; the spikes' indexes go to Spikes.
template <class T>
void FillSpiky(T* Chart, int32_t Count, std::vector<int32_t>* Spikes = nullptr) {
  TQV2DChartValues* values = Chart->GetValues();
  TCollectionUpdate bracket(*values);
  uint32_t seed = 12345;
  double y = 50;
  for (int32_t i = 0; i < Count; ++i) {
    seed = seed * 1664525u + 1013904223u;
    y = std::clamp(y + (double(seed >> 8) / double(1u << 24) - 0.5) * 2, 20.0, 80.0);
    double v = y;
    if (i % 997 == 500) {
      v = y + ((i / 997) % 2 == 0 ? 19.5 : -19.5);
      if (Spikes != nullptr) Spikes->push_back(i);
    }
    values->Add(i, v);
  }
}

std::unique_ptr<TBitmap> Render(TQVCustomChart* Chart, int W, int H) {
  auto canvas = TCairoCanvas::CreateImage(W, H);
  canvas->Clear(TAlphaColors::White);
  Chart->Draw(*canvas, TRectF(0, 0, float(W), float(H)));
  return canvas->ToBitmap();
}

int Channel(TAlphaColor C, int Shift) { return int((C >> Shift) & 0xFF); }

int Difference(TAlphaColor A, TAlphaColor B) {
  int d = 0;
  for (int s : {0, 8, 16}) d = std::max(d, std::abs(Channel(A, s) - Channel(B, s)));
  return d;
}

// Some pixel within one pixel of (X, Y) carries ink.
bool InkNear(const TBitmap& B, int X, int Y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int x = X + dx, y = Y + dy;
      if (x >= 0 && y >= 0 && x < B.Width() && y < B.Height() && Difference(B.Pixel(x, y), 0xFFFFFFFF) > 100)
        return true;
    }
  return false;
}

struct TPixelComparison {
  int64_t Differing = 0;  // pixels whose channels differ by more than the tolerance
  int MaxDifference = 0;
};

TPixelComparison Compare(const TBitmap& A, const TBitmap& B, int Tolerance) {
  TPixelComparison c;
  for (int y = 0; y < A.Height(); ++y)
    for (int x = 0; x < A.Width(); ++x) {
      const int d = Difference(A.Pixel(x, y), B.Pixel(x, y));
      c.MaxDifference = std::max(c.MaxDifference, d);
      if (d > Tolerance) ++c.Differing;
    }
  return c;
}

}  // namespace

// 40,000 values over 400 pixel columns: the decimated drawing (about 4 values per column) and the full one
// agree pixel for pixel up to anti-aliasing noise of the joins, and every spike reaches its pixel.
TEST(SeriesPassDecimation, ADenseSpikySeriesLooksTheSameDecimated) {
  TComponent form(nullptr);
  for (bool area : {false, true}) {
    TQVCustomLineChart* chart;
    if (area)
      chart = new TTestArea(&form);
    else
      chart = new TTestLine(&form);
    chart->SetOptions(chart->GetOptions() - coValueColors);
    std::vector<int32_t> spikes;
    FillSpiky(chart, 40000, &spikes);
    SetRange(chart->GetHorizontalAxis(), 0, 40000);
    SetRange(chart->GetVerticalAxis(), 0, 100);
    auto setDecimation = [&](bool On) {
      if (area)
        static_cast<TTestArea*>(chart)->SetDecimation(On);
      else
        static_cast<TTestLine*>(chart)->SetDecimation(On);
    };
    setDecimation(true);
    const auto decimated = Render(chart, 400, 200);
    setDecimation(false);
    const auto full = Render(chart, 400, 200);
    const std::string name = area ? "decimated-area" : "decimated-line";
    decimated->SaveToFile(std::string(QV_TEST_OUTPUT_DIR) + "/" + name + ".png");
    full->SaveToFile(std::string(QV_TEST_OUTPUT_DIR) + "/" + name + "-full.png");

    // Tolerance: a channel may differ by up to 48 of 255 (anti-aliasing where the path's joins fall
    // differently); beyond that at most 20 of the 80,000 pixels.
    const TPixelComparison c = Compare(*decimated, *full, 48);
    EXPECT_LE(c.Differing, 20) << name << ", largest difference " << c.MaxDifference;

    const TRectF plot(0, 0, 400, 200);
    for (int32_t i : spikes) {
      const TQVChartValue* v = chart->GetValues()->GetItem(i);
      const int x = int(chart->GetHorizontalAxis()->AxisToPixel(v->GetValue(0), plot));
      const int y = int(chart->GetVerticalAxis()->AxisToPixel(v->GetValue(1), plot));
      EXPECT_TRUE(InkNear(*decimated, x, y)) << name << ": spike " << i << " at " << x << ", " << y;
    }
  }
}

// A repaint of stored values reads the blocks whose values are drawn alike from the collection's block
// extremes; it draws what the full drawing draws, and a value changed between two draws (a gap, a spike)
// shows in the next one.
TEST(SeriesPassDecimation, RepaintsReadingBlocksLookTheSameAsTheFullDrawing) {
  TComponent form(nullptr);
  auto* line = new TTestLine(&form);
  line->SetOptions(line->GetOptions() - coValueColors);
  std::vector<int32_t> spikes;
  FillSpiky(line, 40000, &spikes);
  SetRange(line->GetHorizontalAxis(), 0, 40000);
  SetRange(line->GetVerticalAxis(), 0, 100);
  auto agrees = [&](const std::string& Name) {
    const auto learning = Render(line, 400, 200);  // value by value, learning the blocks
    auto repaint = Render(line, 400, 200);         // blocks
    line->SetDecimation(false);
    const auto full = Render(line, 400, 200);
    line->SetDecimation(true);
    repaint->SaveToFile(std::string(QV_TEST_OUTPUT_DIR) + "/repaint-" + Name + ".png");
    for (const TBitmap* image : {learning.get(), repaint.get()}) {
      const TPixelComparison c = Compare(*image, *full, 48);
      EXPECT_LE(c.Differing, 20) << Name << ", largest difference " << c.MaxDifference;
    }
    // Values of equal pixels may swap places in the kept order, which moves a join's anti-aliasing at most.
    EXPECT_LE(Compare(*learning, *repaint, 48).Differing, 20) << Name;
    return repaint;
  };
  agrees("as-filled");
  // A new spike, a gap (a value made transparent) and a hidden value, all inside blocks read whole before.
  TQV2DChartValues* values = line->GetValues();
  values->GetItem(20010)->SetValue(1, 99);
  values->GetItem(30020)->SetOpacity(0);
  values->GetItem(30021)->SetOpacity(0);
  values->GetItem(10030)->SetVisible(false);
  const auto changed = agrees("changed");
  const TRectF plot(0, 0, 400, 200);
  const int x = int(line->GetHorizontalAxis()->AxisToPixel(20010, plot));
  EXPECT_TRUE(InkNear(*changed, x, int(line->GetVerticalAxis()->AxisToPixel(99, plot))));
}

// The drawing allocates per draw (the pass' buffers, the canvas' operations), never per value: ten times
// the values cost at most one allocation per hundred values more (the polyline chunks of the recording).
TEST(SeriesPassAllocations, DrawingAllocatesNothingPerValue) {
  TComponent form(nullptr);
  for (bool decimated : {false, true}) {
    auto allocationsFor = [&](int32_t Count) {
      auto* line = new TTestLine(&form);
      line->SetOptions(line->GetOptions() - coValueColors);
      line->SetDecimation(decimated);
      FillSpiky(line, Count);
      SetRange(line->GetHorizontalAxis(), 0, Count);
      SetRange(line->GetVerticalAxis(), 0, 100);
      TRecordingCanvas canvas(200, 100);
      line->Draw(canvas, TRectF(0, 0, 200, 100));  // warm: fonts, caches
      canvas.Clear();
      Allocations = 0;
      Counting = true;
      line->Draw(canvas, TRectF(0, 0, 200, 100));
      Counting = false;
      delete line;
      return Allocations.load();
    };
    const int64_t small = allocationsFor(2000), large = allocationsFor(20000);
    EXPECT_LE(large - small, 18000 / 100) << (decimated ? "decimated" : "full") << ": " << small << " / " << large;
  }
}

// ---- hit tests in pixels

namespace {

// Markers of 10 x 10 pixels.
TQVPointChart* MakeMarkers(TComponent& Form) {
  auto* chart = new TQVPointChart(&Form);
  chart->SetOptions(chart->GetOptions() + coSelectable);
  chart->SetFixedSizePoints(true);
  chart->GetPointsInfo()->SetWidth(10);
  chart->GetPointsInfo()->SetHeight(10);
  return chart;
}

std::vector<bool> SelectedStates(const TQVCustomChart* Chart) {
  std::vector<bool> out;
  for (int32_t i = 0; i < Chart->GetValues()->Count(); ++i)
    out.push_back(Chart->GetValues()->GetItem(i)->GetSelected());
  return out;
}

}  // namespace

// A fixed-size marker on a logarithmic axis is hit exactly where its pixel square is, at any height.
TEST(SeriesPassHitTests, MarkersOnALogarithmicAxisAreHitWhereTheyAreDrawn) {
  TComponent form(nullptr);
  TQVPointChart* chart = MakeMarkers(form);
  chart->SetBounds(0, 0, 100, 400);
  SetRange(chart->GetHorizontalAxis(), 0, 10);
  TQVChartAxis* vertical = chart->GetVerticalAxis();
  SetRange(vertical, 1, 10000);
  vertical->SetOptions(vertical->GetOptions() + aoLogarithmic);
  chart->GetValues()->Add(5, 200);   // low, where a decade takes many pixels
  chart->GetValues()->Add(6, 5000);  // near the top, where it takes few
  const TRectF plot = chart->GetHorizontalAxis()->GetMappingRect();
  for (int32_t i = 0; i < 2; ++i) {
    const TQVChartValue* v = chart->GetValues()->GetItem(i);
    const float x = chart->GetHorizontalAxis()->AxisToPixel(v->GetValue(0), plot);
    const float y = vertical->AxisToPixel(v->GetValue(1), plot);
    // Just inside the marker's lower edge (5 pixels below its centre) and just outside it.
    EXPECT_TRUE(chart->IsSelectable(TRectF(x - 1, y + 4, x + 1, y + 4.5f))) << "value " << i;
    EXPECT_FALSE(chart->IsSelectable(TRectF(x - 1, y + 5.5f, x + 1, y + 6))) << "value " << i;
    EXPECT_TRUE(chart->IsSelectable(TRectF(x + 4, y - 1, x + 4.5f, y + 1))) << "value " << i;
    EXPECT_FALSE(chart->IsSelectable(TRectF(x + 5.5f, y - 1, x + 6, y + 1))) << "value " << i;
    // The value's own test in axis units agrees: the marker's extent is taken at the value.
    auto axesRect = [&](const TRectF& R) {
      const TRectD r = RectToAxesRect(R, chart->GetHorizontalAxis(), vertical).Normalised();
      return TRectF(float(r.Left), float(r.Top), float(r.Right), float(r.Bottom));
    };
    EXPECT_TRUE(v->Selectable(axesRect(TRectF(x - 1, y + 4, x + 1, y + 4.5f)), csaSelect)) << "value " << i;
    EXPECT_FALSE(v->Selectable(axesRect(TRectF(x - 1, y + 5.5f, x + 1, y + 6)), csaSelect)) << "value " << i;
  }
}

// Values one second apart near 45,000 days (a date in 2023) are told apart: each pixel rectangle selects
// exactly the value under it.
TEST(SeriesPassHitTests, ADateTimeAxisResolvesSeconds) {
  TComponent form(nullptr);
  auto* line = new TQVLineChart(&form);
  line->SetOptions(line->GetOptions() + coSelectable);
  line->SetBounds(0, 0, 1000, 100);
  const double day0 = 45000, second = 1.0 / 86400;
  for (int k = 0; k <= 10; ++k) line->GetValues()->Add(day0 + k * second, 50);
  SetRange(line->GetHorizontalAxis(), day0, day0 + 10 * second);  // 100 pixels per second
  SetRange(line->GetVerticalAxis(), 0, 100);
  for (int k : {0, 3, 7, 10}) {
    const double x = 100.0 * k;
    line->Select(TRectF(float(x - 20), 40, float(x + 20), 60), csaSelect);
    std::vector<bool> expected(11, false);
    expected[size_t(k)] = true;
    EXPECT_EQ(SelectedStates(line), expected) << "second " << k;
  }
  // Between two values (half a second from each) nothing is hit.
  EXPECT_FALSE(line->IsSelectable(TRectF(440, 40, 460, 60)));
}

// On a linear axis the pixel hit test answers what the value test in axis units answers.
TEST(SeriesPassHitTests, OnLinearAxesTheResultsStayThoseOfTheValueTest) {
  TComponent form(nullptr);
  auto* line = new TQVLineChart(&form);
  line->SetOptions(line->GetOptions() + coSelectable);
  line->SetBounds(0, 0, 100, 100);
  SetRange(line->GetHorizontalAxis(), 0, 10);
  SetRange(line->GetVerticalAxis(), 0, 10);
  for (int k = 0; k <= 10; ++k) line->GetValues()->Add(k, k);
  const TRectF rects[] = {{0, 0, 100, 100}, {15, 15, 45, 85}, {20, 20, 40, 80}, {21, 0, 29, 100}, {-5, -5, 0, 0}};
  for (const TRectF& r : rects) {
    const TRectD axes = RectToAxesRect(r, line->GetHorizontalAxis(), line->GetVerticalAxis()).Normalised();
    line->Select(r, csaSelect);
    for (int32_t i = 0; i < line->GetValues()->Count(); ++i) {
      const TQVChartValue* v = line->GetValues()->GetItem(i);
      EXPECT_EQ(v->GetSelected(), axes.Contains({v->GetValue(0), v->GetValue(1)}))
          << "value " << i << " in " << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom;
    }
  }
}

// ---- labels

// Each anchor places the label where its kind needs it; a value without text draws nothing.
TEST(SeriesPassLabels, AnchorsPlaceTheLabelAndValuesWithoutTextDrawNone) {
  TComponent form(nullptr);
  auto* line = new TQVLineChart(&form);
  SetRange(line->GetHorizontalAxis(), 0, 10);
  SetRange(line->GetVerticalAxis(), 0, 10);
  line->GetValues()->Add(2, 5, "abcd");
  line->GetValues()->Add(4, 5);  // no caption
  TRecordingCanvas canvas(100, 100);
  TSeriesPass pass(*line, canvas, TRectF(0, 0, 100, 100));
  pass.DrawLayers([](const TSeriesLayer&) {});  // sets the series' font
  const float size = line->GetFont()->GetSize();
  const float lift = TRecordingCanvas::MeasureFixed("W", size).Height;
  const TPointD p = pass.Main().Pixel(0);
  EXPECT_EQ(p, (TPointD{20, 50}));

  struct TCase {
    const char* Name;
    TLabelAnchor Anchor;
    TPointF Centre;
  } cases[] = {
      {"above", TLabelAnchor::Above, {20, 50 - lift}},
      {"centre", TLabelAnchor::Centre, {20, 50}},
  };
  for (const TCase& c : cases) {
    canvas.Clear();
    pass.DrawLabel(0, c.Anchor, p);
    const auto texts = canvas.OpsNamed("FillText");
    ASSERT_EQ(texts.size(), 1u) << c.Name;
    EXPECT_NEAR(texts[0]->Rect.CenterPoint().X, c.Centre.X, 1e-3) << c.Name;
    EXPECT_NEAR(texts[0]->Rect.CenterPoint().Y, c.Centre.Y, 1e-3) << c.Name;
    canvas.Clear();
    pass.DrawLabel(1, c.Anchor, pass.Main().Pixel(1));
    EXPECT_EQ(canvas.Ops().size(), 0u) << c.Name;
  }
}
