#pragma once
// Shared by the series, chart list and panel tests: small concrete series and a listener that records what
// it hears.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "qv/ChartPanel.h"
#include "qv/ui/Graphics.h"

namespace qv {
// Readable failure messages for geometry.
inline void PrintTo(const TRectF& R, std::ostream* Out) {
  *Out << "(" << R.Left << ", " << R.Top << ", " << R.Right << ", " << R.Bottom << ")";
}
inline void PrintTo(const TPointF& P, std::ostream* Out) { *Out << "(" << P.X << ", " << P.Y << ")"; }
}  // namespace qv

namespace qvtest {

// A series with three preview values that remembers its drawing and selecting states. Defined in
// SeriesTest.cpp.
class TTestChart : public qv::TQVCustomChart {
  QV_CLASS(TTestChart)
 public:
  explicit TTestChart(qv::TComponent* AOwner);

  int Draws = 0;
  qv::TQVChartState StateInDraw = qv::cstIdle;
  qv::TQVChartState StateInSelect = qv::cstIdle;
  int SelectionColorChanges = 0;
  bool ThrowInDraw = false;

  void SelectionColorChanged() override { ++SelectionColorChanges; }

 protected:
  void CreatePreviewValues() override;
  void InternalDraw(qv::TCanvas& Canvas, const qv::TRectF& ARect) override;
  void InternalSelect(const qv::TRectF& SelRect, qv::TQVChartSelectionAction Action) override;
};

// Values of two dimensions: 0 is X (the default dimension, the sort dimension), 1 is Y.
class TTestXYValues : public qv::TQVChartValues {
 public:
  explicit TTestXYValues(qv::TPersistent* AOwner);
};

// A series of XY values that draws, for each value of its index window, a 4 x 4 square centred on the value's
// pixel (its axes mapped over the drawing rectangle) with the value's canvas resources. Defined in
// SeriesDrawTest.cpp.
class TMarkerChart : public qv::TQVCustomChart {
  QV_CLASS(TMarkerChart)
 public:
  explicit TMarkerChart(qv::TComponent* AOwner);

  // Adds a value at (X, Y).
  qv::TQVChartValue* AddXY(double X, double Y, const std::string& Caption = {});

  bool ThrowInDraw = false;
  // The indexes drawn by the last InternalDraw, and the stroke left on the canvas after the last paint.
  std::vector<int32_t> DrawnIndexes;
  float ThicknessAfterPaint = -1;
  qv::TStrokeDash DashAfterPaint = qv::sdaCustom;

 protected:
  std::unique_ptr<qv::TQVChartValues> CreateChartValues() override;
  void InternalDraw(qv::TCanvas& Canvas, const qv::TRectF& ARect) override;
  void AfterPaint() override;
};

// Records every notification as "Name(arg)" with the component name of a series or "value" for a value.
class TRecordingListener : public qv::IChartPanelListener {
 public:
  std::vector<std::string> Log;
  std::string Prefix;
  std::vector<std::string>* Shared = nullptr;  // when set, entries go there instead of Log

  explicit TRecordingListener(std::string APrefix = {}, std::vector<std::string>* AShared = nullptr)
      : Prefix(std::move(APrefix)), Shared(AShared) {}

  static std::string NameOf(const qv::TObject* O) {
    if (O == nullptr) return "none";
    if (O->InheritsFrom(qv::TComponent::StaticClass())) return static_cast<const qv::TComponent*>(O)->GetName();
    return "value";
  }
  void Put(const std::string& S) { (Shared != nullptr ? *Shared : Log).push_back(Prefix + S); }

  void PanelChange() override { Put("PanelChange"); }
  void ChartAdded(qv::TQVCustomChart* Chart) override { Put("ChartAdded(" + NameOf(Chart) + ")"); }
  void ChartDeleted(qv::TQVCustomChart* Chart) override { Put("ChartDeleted(" + NameOf(Chart) + ")"); }
  void ChartChanged(qv::TQVCustomChart* Chart) override { Put("ChartChanged(" + NameOf(Chart) + ")"); }
  void ValueChanged(qv::TQVCustomChart* Chart, qv::TQVChartValue* Value) override {
    Put("ValueChanged(" + NameOf(Chart) + "," + NameOf(Value) + ")");
  }
  void SelectionChanged(qv::TObject* Sender) override { Put("SelectionChanged(" + NameOf(Sender) + ")"); }
  void VisibleChanged(qv::TObject* Sender) override { Put("VisibleChanged(" + NameOf(Sender) + ")"); }
};

}  // namespace qvtest
