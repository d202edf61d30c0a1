#pragma once
// The chart function unit: components that derive a target series from a source series period by period.
#include "qv/ChartFunction/ChartFunction.h"
#include "qv/ChartFunction/FunctionPeriods.h"
