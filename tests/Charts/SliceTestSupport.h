#pragma once
// Shared by the pie and donut tests: a series alone in a 200 x 200 box (centre (100, 100), radius 100),
// drawn into a recording canvas and hit-tested in the same box.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qv/ChartPanel.h"
#include "qv/ui/RecordingCanvas.h"

namespace qvtest {

inline void ExpectRectNear(const qv::TRectF& A, const qv::TRectF& B, float Tolerance, const std::string& What) {
  EXPECT_NEAR(A.Left, B.Left, Tolerance) << What;
  EXPECT_NEAR(A.Top, B.Top, Tolerance) << What;
  EXPECT_NEAR(A.Right, B.Right, Tolerance) << What;
  EXPECT_NEAR(A.Bottom, B.Bottom, Tolerance) << What;
}

struct SliceFixture : testing::Test {
  qv::TComponent Form{nullptr};
  qv::TRecordingCanvas Canvas{200, 200};
  const qv::TRectF Box{0, 0, 200, 200};

  template <class T>
  T* MakeSeries() {
    auto* chart = new T(&Form);
    chart->SetBounds(0, 0, 200, 200);
    return chart;
  }
  // The filled slices of one drawing, in order.
  std::vector<const qv::TRecordedOp*> Slices(qv::TQVCustomChart* Chart) {
    Canvas.Clear();
    Chart->Draw(Canvas, Box);
    return Canvas.OpsNamed("FillPath");
  }
  // The indexes of the selected values after a click (or a drag) at R.
  static std::vector<int> Selected(qv::TQVCustomChart* Chart, const qv::TRectF& R) {
    Chart->GetValues()->SelectNone();
    Chart->Select(R, qv::csaSelect);
    std::vector<int> out;
    for (int i = 0; i < Chart->GetValues()->Count(); ++i)
      if (Chart->GetValues()->GetItem(i)->GetSelected()) out.push_back(i);
    return out;
  }
  static qv::TRectF At(double X, double Y) { return qv::TRectF(float(X), float(Y), float(X), float(Y)); }
};

}  // namespace qvtest
