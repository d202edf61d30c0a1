#pragma once
// The chart panel unit: values, series base, registry, axes, graphic elements, layers, chart list and panel.
#include "qv/ChartPanel/AxisMapping.h"
#include "qv/ChartPanel/ChartGraphics.h"
#include "qv/ChartPanel/ChartAxis.h"
#include "qv/ChartPanel/ChartValues.h"
#include "qv/ChartPanel/ChartSeries.h"
#include "qv/ChartPanel/SeriesPass.h"
#include "qv/ChartPanel/ChartRegistry.h"
#include "qv/ChartPanel/ChartLayer.h"
#include "qv/ChartPanel/ChartLegend.h"
#include "qv/ChartPanel/ChartList.h"
#include "qv/ChartPanel/ChartPanelCore.h"
#include "qv/ChartPanel/QVChartPanel.h"
