#pragma once
// The graph series unit: nodes with levels and links, laid out by level.
#include "qv/GraphCharts/GraphCharts.h"
