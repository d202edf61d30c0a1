#pragma once
// Shared by the tests of the standard series: a series of its own over a 100 x 100 plot.
#include "qv/ChartPanel.h"
#include "qv/ui/Types.h"

namespace qvtest {

// Fixed axis ranges instead of automatic ones.
inline void SetAxisRange(qv::TQVChartAxis* Axis, double Min, double Max) {
  Axis->SetOptions(Axis->GetOptions() - qv::aoAutoMinimum - qv::aoAutoMaximum);
  Axis->SetMaximum(Max);
  Axis->SetMinimum(Min);
}

// A series without panel, 100 x 100, whose axes show X 0..10 and Y VMin..VMax: on the plot (0, 0, 100, 100)
// X maps to 10 X pixels and, for 0..10, Y to 100 - 10 Y.
template <class T>
T* MakeSeries(qv::TComponent& Form, double VMin = 0, double VMax = 10) {
  auto* chart = new T(&Form);
  chart->SetBounds(0, 0, 100, 100);
  SetAxisRange(chart->GetHorizontalAxis(), 0, 10);
  SetAxisRange(chart->GetVerticalAxis(), VMin, VMax);
  return chart;
}

inline const qv::TRectF SeriesPlot(0, 0, 100, 100);

}  // namespace qvtest
