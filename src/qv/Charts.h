#pragma once
// The standard series unit: the published series base, the two- and three-dimensional values, the line
// and area series and the pie series.
#include "qv/Charts/ChartBase.h"
#include "qv/Charts/LineCharts.h"
#include "qv/Charts/PieCharts.h"
