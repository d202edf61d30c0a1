#pragma once
// The series pass: what a series kind draws, labels and hit-tests through (the visible window, the axis
// mapping snapshot, value styles, shadows, labels and hit shapes), and the shape runs it strokes and fills.
#include "qv/SeriesPass/AxisMapping.h"
#include "qv/SeriesPass/SeriesPass.h"
#include "qv/SeriesPass/ShapeRuns.h"
