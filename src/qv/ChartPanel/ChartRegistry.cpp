#include "qv/ChartPanel/ChartRegistry.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "qv/ChartPanel/ChartSeries.h"
#include "qv/rtl/Exceptions.h"
#include "qv/ui/ClassRegistry.h"

namespace qv {

namespace {

struct TChartClassList {
  std::mutex Lock;
  std::vector<TClass> Classes;
};

TChartClassList& ChartClasses() {
  static TChartClassList List;
  return List;
}

}  // namespace

void RegisterChart(TClass ChartClass) {
  if (ChartClass == nullptr) throw EInvalidArgument("RegisterChart: no chart class given");
  if (!ChartClass->InheritsFrom(TQVCustomChart::StaticClass()))
    throw EInvalidArgument(std::string("RegisterChart: ") + ChartClass->Name + " is not a chart class");

  TChartClassList& list = ChartClasses();
  const std::lock_guard<std::mutex> guard(list.Lock);
  // The class registry is not thread-safe itself, so it is written under the same lock; it goes first because
  // it is the one that can refuse (a name taken by another class), and a refused class is then in neither.
  RegisterClass(ChartClass);
  if (std::find(list.Classes.begin(), list.Classes.end(), ChartClass) == list.Classes.end())
    list.Classes.push_back(ChartClass);
}

TClass GetChartClass(TQVChartType ChartType) {
  TChartClassList& list = ChartClasses();
  const std::lock_guard<std::mutex> guard(list.Lock);
  for (TClass c : list.Classes)
    if (TQVCustomChart::GetChartType(c) == ChartType) return c;
  return nullptr;
}

TQVChartType GetChartType(const TQVCustomChart* Chart) noexcept {
  return Chart == nullptr ? ctCustom : Chart->GetChartType();
}

std::vector<TClass> GetRegisteredCharts() {
  TChartClassList& list = ChartClasses();
  const std::lock_guard<std::mutex> guard(list.Lock);
  return list.Classes;
}

}  // namespace qv
