#pragma once
// The chart class registry: one process-wide list of series classes, in registration order and without
// duplicates, through which a series of a given chart type can be made (the chart-in-chart series makes its
// inner series this way). Registering a series class also registers it with the class registry, so that form
// files can name it.
//
// Each folder that defines series kinds registers its concrete classes when the library is loaded:
//   static const TChartRegistration Registration({TQVBarChart::StaticClass(), TQVEQChart::StaticClass()});
// The list is a function-local static, so the order of static initialisation does not matter. Registration and
// lookup may run on any thread: one mutex guards the list for the whole insertion or walk.
//
// A class' chart type is its class data, answered by TQVCustomChart::GetChartType(TClass).

#include <initializer_list>
#include <vector>

#include "qv/ChartBasics/ChartConsts.h"
#include "qv/rtl/Object.h"

namespace qv {

class TQVCustomChart;

// Adds ChartClass to the list when it is not yet there, and registers it with the class registry every time.
// Raises EInvalidArgument for no class or a class that is not a series class, and the class registry's
// Exception when another class already has its name; a failed call leaves both registries as they were.
void RegisterChart(TClass ChartClass);

// The first registered class whose chart type is ChartType, or null when none is.
TClass GetChartClass(TQVChartType ChartType);

// The chart type of Chart's class; ctCustom for no series.
TQVChartType GetChartType(const TQVCustomChart* Chart) noexcept;

// A copy of the registered classes, in registration order.
std::vector<TClass> GetRegisteredCharts();

// Registers series classes, in the order given, when constructed (a static object per folder).
struct TChartRegistration {
  explicit TChartRegistration(TClass ChartClass) { RegisterChart(ChartClass); }
  explicit TChartRegistration(std::initializer_list<TClass> ChartClasses) {
    for (TClass c : ChartClasses) RegisterChart(c);
  }
};

}  // namespace qv
