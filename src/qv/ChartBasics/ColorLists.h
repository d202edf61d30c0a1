#pragma once
// The named ten-colour lists that series and panels take their colours from.

#include <array>

#include "qv/ChartBasics/DrawingTypes.h"
#include "qv/ui/Types.h"

namespace qv {

using TColorList = std::array<TAlphaColor, 10>;

// All opaque and chosen to read well on a white background; neighbouring entries differ clearly.
extern const TColorList DefaultColorList;    // ten well-separated hues for categories
extern const TColorList PastelsColorList;    // light, soft tints
extern const TColorList BWColorList;         // black and neutral greys for monochrome output
extern const TColorList GraysColorList;      // neutral and slate greys, mid to light
extern const TColorList SouthwestColorList;  // terracotta, turquoise, sand and sage
extern const TColorList RedsColorList;
extern const TColorList GreensColorList;
extern const TColorList BluesColorList;
extern const TColorList VioletsColorList;
extern const TColorList DystopiaColorList;  // smog, rust, toxic yellow and acid teal
extern const TColorList AntiqueColorList;   // faded, muted vintage tones

// The list a colour scheme names: csDefault .. csAntique select the lists above in that order. csCustom (a
// list set by hand) and values outside the enumeration give DefaultColorList.
const TColorList& ColorListOfScheme(TQVColorScheme Scheme) noexcept;

}  // namespace qv
