#pragma once
// Chart values from databases: the database source and the pyramid of pre-aggregated rows.
#include "qv/ChartData/ChartDatabase.h"
