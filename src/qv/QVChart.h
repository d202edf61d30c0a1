#pragma once
// Everything QVChart offers.
#include "qv/BarCharts.h"
#include "qv/BubbleCharts.h"
#include "qv/ChartBasics.h"
#include "qv/ChartData.h"
#include "qv/ChartFunction.h"
#include "qv/ChartLegends.h"
#include "qv/ChartPanel.h"
#include "qv/Charts.h"
#include "qv/DonutCharts.h"
#include "qv/GraphCharts.h"
#include "qv/SeriesPass.h"
