#pragma once
// The bubble series unit: values sized by a third number.
#include "qv/BubbleCharts/BubbleCharts.h"
