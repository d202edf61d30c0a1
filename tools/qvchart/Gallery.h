#pragma once
// The gallery: one picture per series kind, each showing the preview values the kind makes for itself.

#include <string>
#include <vector>

namespace qvchart {

// Writes DIR/<kind>.png for every registered series kind; returns the paths written. Creates DIR.
std::vector<std::string> WriteGallery(const std::string& Dir);

}  // namespace qvchart
