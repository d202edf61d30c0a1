/*
 * Checks that a hit search narrowed by the sort order returns the same index as one that looks at
 * the whole window. Two lines with identical values share a panel, one of them with FullScan set,
 * and a grid of small and large rectangles is tried on both from either end. The cases vary sort
 * direction, NaN X values, an inverted axis and a zoom.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/ui.h"

using namespace qv;

namespace {

// A line whose hit searches are open to the test; with FullScan the search looks at the whole window.
class TProbeLine : public TQVLineChart {
 public:
  using TQVLineChart::FindHit;
  using TQVLineChart::TQVLineChart;
  bool FullScan = false;

 protected:
  // A false result makes the search fall back to the whole window; with FullScan set, the base is
  // not asked and Pixels is left untouched.
  bool HitReach(const TSeriesLayer& Layer, double& Pixels) const override {
    return !FullScan && TQVLineChart::HitReach(Layer, Pixels);
  }
};

}  // namespace

TEST(HitSearch, TheSortedSearchFindsWhatTheWholeWindowScanFinds) {
  struct TCase {
    const char* Name;
    TSortOrder Order;
    bool NaNs, Inverted, Zoomed;
  };
  const TCase cases[] = {
      {"ascending", soAscending, false, false, false},
      {"descending", soDescending, false, false, false},
      {"NaN X at one end", soAscending, true, false, false},
      {"descending with NaN X", soDescending, true, false, false},
      {"inverted axis", soAscending, false, true, false},
      {"zoomed", soAscending, true, false, true},
  };
  for (const TCase& c : cases) {
    TComponent form(nullptr);
    auto* panel = new TQVChartPanel(&form);
    panel->SetBounds(0, 0, 400, 300);
    TProbeLine* lines[2] = {new TProbeLine(&form), new TProbeLine(&form)};
    lines[1]->FullScan = true;
    for (TProbeLine* line : lines) {
      TQV2DChartValues* values = line->GetValues();
      values->Clear();
      values->SetSortOrder(c.Order);
      values->SetSorted(true);
      uint64_t seed = 7;
      for (int i = 0; i < 800; ++i) {
        // Both lines start from the same seed, so they hold the same 800 values; the unsigned
        // product simply wraps. X has 500 possible values, so repeats are certain.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // Runs of equal X, like a step function.
        const double x = c.NaNs && i % 97 == 0 ? NAN : double((seed >> 33) % 500) / 5;
        values->Add(x, double((seed >> 20) % 1000) / 10);
      }
      line->SetPanel(panel);
    }
    if (c.Inverted) panel->GetBottomAxis()->SetOptions(panel->GetBottomAxis()->GetOptions() + aoInverted);
    if (c.Zoomed) panel->GetBottomAxis()->Zoom(TRectF(30, 0, 60, 100));
    TOffscreenHost host(panel);
    host.ProcessFrame();
    const TRectF plot = panel->GetChartRect();
    int hits = 0;
    for (float x = plot.Left - 4; x < plot.Right + 4; x += 7.3f)
      for (float y = plot.Top; y < plot.Bottom; y += 23.1f)
        for (const float size : {3.0f, 40.0f}) {
          const TRectF rect(x, y, x + size, y + size);
          for (const bool fromLast : {false, true}) {
            const int32_t sorted = lines[0]->FindHit(rect, fromLast), scanned = lines[1]->FindHit(rect, fromLast);
            EXPECT_EQ(sorted, scanned) << c.Name << " at " << x << ", " << y << " size " << size;
            hits += scanned >= 0;
          }
        }
    // Two searches that both found nothing would agree as well, so a minimum number of real hits
    // is required.
    EXPECT_GT(hits, 40) << c.Name;
    host.SetRoot(static_cast<TControl*>(nullptr));
  }
}
