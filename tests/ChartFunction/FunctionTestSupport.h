#pragma once
// Shared by the chart function tests: a form with a one-dimensional and two XY series, and a custom function
// that records the periods it is called with.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "qv/ChartFunction.h"
#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/rtl.h"

namespace qvtest {

struct TRecordedPeriod {
  int32_t Low = 0;
  int32_t High = 0;
  double Stamp = 0;
  bool operator==(const TRecordedPeriod& O) const {
    return Low == O.Low && High == O.High && std::abs(Stamp - O.Stamp) < 1E-9;
  }
};

inline void PrintTo(const TRecordedPeriod& P, std::ostream* Out) {
  *Out << "{" << P.Low << ".." << P.High << " @ " << P.Stamp << "}";
}

using TPeriods = std::vector<TRecordedPeriod>;

struct FunctionFixture : testing::Test {
  qv::TComponent Form{nullptr};
  qv::TQVLineChart* Source = new qv::TQVLineChart(&Form);
  qv::TQVLineChart* Target = new qv::TQVLineChart(&Form);
  qv::TQVChart* Plain = new qv::TQVChart(&Form);  // one dimension, no time dimension
  qv::TQVFMXChartFunction* Function = new qv::TQVFMXChartFunction(&Form);
  TPeriods Recorded;

  // The target keeps its values in the order they are made (values of one period share a time stamp).
  FunctionFixture() { Target->GetValues()->SetSorted(false); }

  // Records every period as a custom function (nothing is appended).
  void Record() {
    Function->SetFunctionType(qv::cftCustom);
    Function->SetOnCustomFunction([this](qv::TQVCustomChart*, qv::TQVCustomChart*, int32_t Low, int32_t High,
                                         qv::TDateTime Stamp, int32_t, int32_t) {
      Recorded.push_back({Low, High, Stamp});
    });
  }
  TPeriods Run() {
    Recorded.clear();
    Function->PerformFunction();
    return Recorded;
  }
  void AddXY(std::initializer_list<std::pair<double, double>> Points, qv::TQVLineChart* Chart = nullptr) {
    for (auto [x, y] : Points) (Chart ? Chart : Source)->GetValues()->Add(x, y);
  }
  void AddPlain(std::initializer_list<double> Values) {
    for (double v : Values) Plain->GetValues()->Add(v);
  }
  // The target's Y values and X values.
  static std::vector<double> Ys(const qv::TQVCustomChart* Chart) {
    std::vector<double> out;
    for (qv::TQVChartValue* v : *Chart->GetValues()) out.push_back(v->GetValue(1));
    return out;
  }
  static std::vector<double> Xs(const qv::TQVCustomChart* Chart) {
    std::vector<double> out;
    for (qv::TQVChartValue* v : *Chart->GetValues()) out.push_back(v->GetValue(0));
    return out;
  }
};

}  // namespace qvtest
