#pragma once
// Looks: one switch that gives a panel a set of settings at once.
//
// clStandard is the panel as constructed. clClean is the look most charts are published with: a white
// background without gradient or frame, no "Chart" header text (a title set later shows as usual), no footer
// (it shows again with a text and SetVisible(true)), no chart or legend shadow, a light solid grid, a legend
// that lists the series, only the left and bottom axes (a series attached to the right or top axis shows that
// one), calendar ticks on date-time axes, padded automatic ranges on every axis and the modern gesture set
// (Interaction ciModern: wheel, axis bands, keys, a hint of the value under the mouse). Series attached to a clean
// panel while their Options are still their class defaults (a fresh series, or one a form gives no Options)
// take the colour of their position in the panel's colour list, so that the series of a panel get distinct
// colours in order whatever their value counts, and lose value colours, value labels (one colour per line
// series) and the pen that thickens with the zoom (coZoomPen).
//
// From C++: Panel->SetLook(clClean) right after creating the panel. In a form: "Look": "clClean" among the
// panel's properties. The look writes ordinary properties once, when it is chosen: every one of them can be
// changed afterwards and is saved as such, so a saved form reads back to the same picture. Properties a form
// gives after "Look" refine it (the form writer puts "Look" first); choosing clStandard again leaves the
// settings as they are.

#include <cstdint>

#include "qv/rtl/TypeInfo.h"

namespace qv {

class TQVCustomChart;
class TQVCustomChartPanel;

enum TQVChartLook : uint8_t { clStandard, clClean };
QV_ENUM_NAMES(TQVChartLook, "clStandard", "clClean")

// The grid colour of the clean look.
inline constexpr uint32_t CleanGridColor = 0xFFE3E3E3;

// The panel's parts in the clean look (the panel's SetLook calls this).
void ApplyCleanLook(TQVCustomChartPanel& Panel);
// Chart's settings in Panel's clean look: its colour by its position in the panel, no value colours, value
// labels or zoom pen; nothing when Chart's Options are not its class defaults or Chart is not in Panel.
void ApplyCleanSeriesLook(TQVCustomChartPanel& Panel, TQVCustomChart& Chart);

}  // namespace qv
