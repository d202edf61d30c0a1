#pragma once
// The text of `qvchart classes` and `qvchart props CLASS`: what a form may name and set.

#include <string>

namespace qvchart {

// The registered classes a form may name, one per line, sorted: "TQVLineChart (TQVCustomLineChart)".
std::string ListClasses();
// The published properties of the class Name (a registered class, or the class of a sub-object or value of
// one: TQVChartAxis, TQVLineChartValue), one per line with type, default and, for
// enumerations and sets, their members; sub-objects and collections with their class. Raises for an unknown
// class (with the nearest name suggested).
std::string DescribeClass(const std::string& Name);

}  // namespace qvchart
