#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/ui.h"

using namespace qv;

namespace {

// A panel that counts how often its layer is drawn.
class TCountingPanel : public TQVChartPanel {
 public:
  using TQVChartPanel::TQVChartPanel;
  int LayerDraws = 0;
  int OverlayPaints = 0;

 protected:
  void InternalDraw(TCanvas& Canvas, const TRectF& ARect) override {
    ++LayerDraws;
    TQVChartPanel::InternalDraw(Canvas, ARect);
  }
  void PaintOverlay(TCanvas& Canvas, const TRectF& ARect) override {
    ++OverlayPaints;
    TQVChartPanel::PaintOverlay(Canvas, ARect);
  }
};

// A 400 x 300 panel with a line through 200 values and a header, shown by an offscreen host; the cross-hair
// follows the mouse.
struct LayerCacheFixture : testing::Test {
  TComponent Form{nullptr};
  TCountingPanel* Panel = new TCountingPanel(&Form);
  TQVLineChart* Line = new TQVLineChart(&Form);
  TOffscreenHost Host{Panel};

  LayerCacheFixture() {
    Panel->SetBounds(0, 0, 400, 300);
    Panel->SetUserActions({uaZoom, uaPan, uaTrack});
    for (int i = 0; i < 200; ++i) Line->GetValues()->Add(i, 50 + 40 * std::sin(i / 9.0));
    Line->SetPanel(Panel);
    Frame();
  }

  // Paints the frame the host owes, and answers a copy of it.
  std::unique_ptr<TBitmap> Frame() {
    Host.ProcessFrame();
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(Host.Frame());
    return copy;
  }
  // The same picture drawn without the cache.
  std::unique_ptr<TBitmap> FullRedraw() {
    Panel->SetLayerCaching(false);
    Host.Repaint();
    std::unique_ptr<TBitmap> full = Frame();
    Panel->SetLayerCaching(true);
    return full;
  }
  void Hover(float X, float Y) { Host.MouseMove(X, Y); }
};

}  // namespace

TEST_F(LayerCacheFixture, CrossHairFramesCopyTheLayerAndMatchAFullRedraw) {
  const int before = Panel->LayerDraws;
  // The first overlay frame fills the cache, the later ones only copy it.
  for (int i = 0; i < 6; ++i) {
    Hover(120.0f + 20 * i, 100.0f + 10 * i);
    ASSERT_TRUE(Panel->GetMouseVertLine()->GetVisible());
    const auto cached = Frame();
    EXPECT_EQ(Panel->LayerDraws, before + 1) << "frame " << i;
    EXPECT_TRUE(cached->SameImage(*FullRedraw())) << "frame " << i;
    // FullRedraw itself drew the layer once more, and switching the cache back on asks for a new one.
    Panel->LayerDraws = before;
  }
}

TEST_F(LayerCacheFixture, ChangesBelowTheOverlayDrawTheLayerAgain) {
  struct TCase {
    const char* Name;
    std::function<void()> Change;
  };
  const TCase cases[] = {
      {"a value's number", [&] { Line->GetValues()->GetItem(50)->SetValue(1, 500); }},
      {"a new value", [&] { Line->GetValues()->Add(200, -30); }},
      {"the series hidden", [&] { Line->SetVisible(false); }},
      {"the series' colour", [&] { Line->SetColor(0xFF00A000); }},
      {"the header text", [&] { Panel->GetHeader()->SetText("Another title"); }},
      {"an axis zoomed", [&] { Panel->GetBottomAxis()->Zoom(TRectF(20, 0, 80, 100)); }},
      {"the panel resized", [&] { Panel->SetBounds(0, 0, 380, 290); }},
  };
  for (const TCase& c : cases) {
    Hover(150, 120);
    Frame();
    Hover(160, 130);
    Frame();  // served from the cache
    const int draws = Panel->LayerDraws;
    c.Change();
    Hover(170, 140);
    const auto after = Frame();
    EXPECT_EQ(Panel->LayerDraws, draws + 1) << c.Name;
    EXPECT_TRUE(after->SameImage(*FullRedraw())) << c.Name;
  }
}

TEST_F(LayerCacheFixture, OverlayRequestsKeepTheLayer) {
  Hover(150, 120);
  Frame();
  const int draws = Panel->LayerDraws, overlays = Panel->OverlayPaints;
  int drawn = 0;
  Panel->SetOnDrawOverlay([&](TObject*, TCanvas& Canvas, const TRectF&) {
    ++drawn;
    Canvas.Fill()->SetColor(0xFFFF0000);
    Canvas.FillRect(TRectF(10, 10, 20, 20));
  });
  Panel->InvalidateOverlay();
  EXPECT_TRUE(Host.IsDirty());
  const auto frame = Frame();
  EXPECT_EQ(Panel->LayerDraws, draws);
  EXPECT_EQ(Panel->OverlayPaints, overlays + 1);
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(frame->Pixel(15, 15), 0xFFFF0000u);
  // Overlays are not part of renders into images.
  const auto image = Host.RenderToBitmap();
  EXPECT_NE(image->Pixel(15, 15), 0xFFFF0000u);
}

TEST_F(LayerCacheFixture, DrawEventsAndScaledCanvasesDrawEveryFrame) {
  Panel->SetOnDraw([](TObject*, TCanvas&, const TRectF&) {});
  Hover(150, 120);
  Frame();
  const int draws = Panel->LayerDraws;
  Hover(160, 130);
  Frame();
  EXPECT_EQ(Panel->LayerDraws, draws + 1);
  Panel->SetOnDraw(nullptr);

  // A scale of 1.5 keeps the whole-pixel rule; the cached frame matches a full redraw there too.
  Host.SetScale(1.5f);
  Host.Repaint();
  Frame();
  Hover(170, 140);
  Frame();
  Hover(180, 150);
  const auto cached = Frame();
  EXPECT_TRUE(cached->SameImage(*FullRedraw()));
}
