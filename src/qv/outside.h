#pragma once
// Drawing and geometry services, collection bases and the chart constants.
#include "qv/outside/CanvasHelper.h"
#include "qv/outside/ChartConsts.h"
#include "qv/outside/ColorLists.h"
#include "qv/outside/DrawingTypes.h"
#include "qv/outside/HintWindow.h"
#include "qv/outside/Painters.h"
#include "qv/outside/QVObjects.h"
#include "qv/outside/Structures.h"
#include "qv/ui.h"
