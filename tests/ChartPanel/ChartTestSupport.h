#pragma once
// Shared by the series, chart list and panel tests: a small concrete series and a listener that records
// what it hears.

#include <string>
#include <vector>

#include "qv/ChartPanel.h"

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
