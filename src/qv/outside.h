#pragma once
// Drawing and geometry services, collection bases and the chart constants.
#include "qv/ui.h"
