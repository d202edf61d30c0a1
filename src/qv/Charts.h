#pragma once
// The standard series unit: the published series base, the two- and three-dimensional values, and the line,
// area, point, scatter, shape, arrow, guide, path, pie and chart-in-chart series.
#include "qv/Charts/ArrowCharts.h"
#include "qv/Charts/ChartBase.h"
#include "qv/Charts/ChartInChart.h"
#include "qv/Charts/GuideCharts.h"
#include "qv/Charts/LineCharts.h"
#include "qv/Charts/PathCharts.h"
#include "qv/Charts/PieCharts.h"
#include "qv/Charts/PointCharts.h"
#include "qv/Charts/ShapeCharts.h"
