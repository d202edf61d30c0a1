#pragma once
// The donut series unit: the donut with common radii and the per-value ring variant.
#include "qv/DonutCharts/DonutCharts.h"
