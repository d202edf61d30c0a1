#pragma once
// The bar family: bar, sparse bar, high-low-average, candlestick and equalizer series.
#include "qv/BarCharts/BarChart.h"
#include "qv/BarCharts/BarGeometry.h"
#include "qv/BarCharts/EQChart.h"
#include "qv/BarCharts/HighLowAverageChart.h"
#include "qv/BarCharts/SparseBarChart.h"
