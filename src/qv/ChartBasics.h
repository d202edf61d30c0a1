#pragma once
// The basics every chart folder builds on: drawing and geometry services, colour lists, collection bases and
// the chart constants.
#include "qv/ChartBasics/CanvasHelper.h"
#include "qv/ChartBasics/ChartConsts.h"
#include "qv/ChartBasics/ColorLists.h"
#include "qv/ChartBasics/DrawingTypes.h"
#include "qv/ChartBasics/HintWindow.h"
#include "qv/ChartBasics/Painters.h"
#include "qv/ChartBasics/QVObjects.h"
#include "qv/ChartBasics/Structures.h"
#include "qv/ui.h"
