// The series kind CONTRIBUTING.md shows under "Writing a series kind", compiled and held to what it promises:
// it draws through the series pass, hit-tests through its hit shape and follows the style rule. The block
// between the markers below is the one CONTRIBUTING.md quotes; a test keeps the two the same.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/SeriesPass.h"
#include "qv/ui/RecordingCanvas.h"

using namespace qv;

namespace {

// example begin
// Squares of 6 pixels at the values' points.
class TSquareChart : public TQVChart {
 public:
  explicit TSquareChart(TComponent* AOwner) : TQVChart(AOwner) { RecreateChartValues(); }

 protected:
  std::unique_ptr<TQVChartValues> CreateChartValues() override { return std::make_unique<TQV2DChartValues>(this); }

  void InternalDraw(TCanvas& Canvas, const TRectF& ChartRect) override {
    TSeriesPass pass(*this, Canvas, ChartRect);  // the window of GetWindowRule, the axes' mapping
    if (pass.Empty()) return;
    pass.DrawLayers([&](const TSeriesLayer& Layer) {  // the shadow layer first (if any), then the series
      for (int32_t i = pass.First(); i <= pass.Last(); ++i) {
        const TValueStyle style = pass.Style(i, TStyleRole::Fill, true);
        if (!style.Drawn) continue;                              // hidden or transparent: a gap
        if (!Layer.Shadow) Canvas.Fill()->SetColor(style.Fill);  // the shadow keeps the shadow's brush
        Canvas.FillRect(Square(Layer, i).ToRectF(), style.Opacity);
      }
    });
    for (int32_t i = pass.First(); i <= pass.Last(); ++i)  // labels after all the shapes
      pass.DrawLabel(i, TLabelAnchor::Above, pass.Main().Pixel(i));
  }

  // Select, IsSelectable and MouseHover test this shape, on the same window and mapping as the drawing.
  bool HitShape(const TSeriesLayer& Layer, int32_t Index, THitShape& Shape) const override {
    Shape = THitShape::Rect(Square(Layer, Index));
    return true;
  }

 private:
  // Value Index's square on Layer, scaled by the value's Scale.
  TRectD Square(const TSeriesLayer& Layer, int32_t Index) const {
    const TPointD p = Layer.Pixel(Index);
    return TRectD{p.X - 3, p.Y - 3, p.X + 3, p.Y + 3}.Scaled(GetValues()->GetItem(Index)->GetScale());
  }
};
// example end

struct ExampleKind : testing::Test {
  TComponent Form{nullptr};
  TSquareChart* Chart = new TSquareChart(&Form);
  TRecordingCanvas Canvas{100, 100};

  ExampleKind() {
    Chart->SetBounds(0, 0, 100, 100);
    for (TQVChartAxis* axis : {Chart->GetHorizontalAxis(), Chart->GetVerticalAxis()}) {
      axis->SetOptions(axis->GetOptions() - aoAutoMinimum - aoAutoMaximum);
      axis->SetMaximum(10);
      axis->SetMinimum(0);
    }
    Chart->SetOptions(Chart->GetOptions() + coSelectable + coSelectionBrush - coValueColors);
    static_cast<TQV2DChartValues*>(Chart->GetValues())->Add(2, 5);
    static_cast<TQV2DChartValues*>(Chart->GetValues())->Add(6, 8);
  }
  std::vector<const TRecordedOp*> Squares() {
    Canvas.Clear();
    Chart->Draw(Canvas, TRectF(0, 0, 100, 100));
    return Canvas.OpsNamed("FillRect");
  }
};

}  // namespace

TEST_F(ExampleKind, DrawsASquareAtEveryValueInItsStyle) {
  const auto squares = Squares();
  ASSERT_EQ(squares.size(), 2u);
  EXPECT_EQ(squares[0]->Rect, TRectF(17, 47, 23, 53));
  EXPECT_EQ(squares[1]->Rect, TRectF(57, 17, 63, 23));
  EXPECT_EQ(squares[0]->Color, Chart->GetColor());
  Chart->GetValues()->GetItem(1)->SetSelected(true);
  Chart->GetValues()->GetItem(0)->SetScale(2);
  const auto restyled = Squares();
  EXPECT_EQ(restyled[0]->Rect, TRectF(14, 44, 26, 56));
  EXPECT_EQ(restyled[1]->Color, Chart->GetSelectionColor());
  Chart->GetValues()->GetItem(0)->SetVisible(false);
  EXPECT_EQ(Squares().size(), 1u);
}

TEST_F(ExampleKind, IsHitWhereItIsDrawn) {
  Squares();
  EXPECT_TRUE(Chart->IsSelectable(TRectF(22, 52, 22, 52)));
  EXPECT_FALSE(Chart->IsSelectable(TRectF(25, 52, 25, 52)));
  Chart->Select(TRectF(55, 15, 65, 25), csaSelect);
  EXPECT_FALSE(Chart->GetValues()->GetItem(0)->GetSelected());
  EXPECT_TRUE(Chart->GetValues()->GetItem(1)->GetSelected());
}

// CONTRIBUTING.md quotes the example as it is here.
TEST(ExampleKindDocument, ContributingQuotesTheCompiledExample) {
  auto read = [](const std::string& Path) {
    std::ifstream in(Path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const std::string source = read(std::string(QV_SOURCE_DIR) + "/tests/SeriesPass/ExampleKindTest.cpp");
  const std::string document = read(std::string(QV_SOURCE_DIR) + "/CONTRIBUTING.md");
  const size_t begin = source.find("// example begin\n"), end = source.find("// example end\n");
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  const size_t from = begin + std::string("// example begin\n").size();
  const std::string example = source.substr(from, end - from);
  EXPECT_NE(document.find("```cpp\n" + example + "```\n"), std::string::npos)
      << "CONTRIBUTING.md's example differs from tests/SeriesPass/ExampleKindTest.cpp";
}
