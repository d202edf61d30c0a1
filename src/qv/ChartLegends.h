#pragma once
// The legend controls: a panel's or a series' legend outside the panel, as a paint box or as a checkable list.
#include "qv/ChartLegends/ChartLegendBox.h"
#include "qv/ChartLegends/LegendBinding.h"
#include "qv/ChartLegends/LegendListBox.h"
