#pragma once
// The bar family: bar, sparse bar, high-low-average, candlestick and equalizer series, and the chart function
// that summarises periods of a series into high-low-average or candlestick values.
#include "qv/BarCharts/BarChart.h"
#include "qv/BarCharts/BarGeometry.h"
#include "qv/BarCharts/EQChart.h"
#include "qv/BarCharts/HighLowAverageChart.h"
#include "qv/BarCharts/HighLowAverageFunction.h"
#include "qv/BarCharts/SparseBarChart.h"
