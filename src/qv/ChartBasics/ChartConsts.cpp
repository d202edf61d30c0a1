#include "qv/ChartBasics/ChartConsts.h"

namespace qv {

// Drawn with M L H V C S A Z and their relative forms; circles are two half arcs.
const std::array<const char*, ChartTypeCount> DefaultChartGlyphPaths = {
    // ctCustom
    "M5,5 h8 v82 h82 v8 H5 z M25,80 v-30 h14 v30 z M47,80 v-55 h14 v55 z M69,80 v-40 h14 v40 z",
    // ctArea
    "M0,100 L0,60 L25,30 L50,55 L75,15 L100,40 L100,100 Z",
    // ctArrow
    "M10,80 L60,30 L50,20 L90,10 L80,50 L70,40 L20,90 Z",
    // ctBar
    "M8,100 v-40 h20 v40 z m32,0 v-80 h20 v80 z m32,0 v-55 h20 v55 z",
    // ctSparseBar
    "M5,100 V50 H15 V100 Z M30,100 V20 H40 V100 Z M70,100 V65 H80 V100 Z M85,100 V35 H95 V100 Z",
    // ctLine
    "M0,74 L30,34 L60,59 L100,9 L100,21 L60,71 L30,46 L0,86 Z",
    // ctPie
    "M50,50 L50,5 A45,45 0 1,0 95,50 Z M55,45 v-45 a45,45 0 0,1 45,45 z",
    // ctPoint
    "M12,75 a8,8 0 1,0 16,0 a8,8 0 1,0 -16,0 z M37,35 a8,8 0 1,0 16,0 a8,8 0 1,0 -16,0 z M62,60 a8,8 "
    "0 1,0 16,0 a8,8 0 1,0 -16,0 z M80,20 a8,8 0 1,0 16,0 a8,8 0 1,0 -16,0 z",
    // ctShape
    "M8,56 H44 V92 H8 Z M30,8 L50,44 H10 Z M54,70 a20,20 0 1,0 40,0 a20,20 0 1,0 -40,0 z M76,8 "
    "l16,18 l-16,18 l-16,-18 z",
    // ctGraph
    "M40,5 h20 v20 h-20 z M5,75 h20 v20 h-20 z M75,75 h20 v20 h-20 z M44,25 L13,75 L17,75 L48,25 Z "
    "M52,25 L83,75 L87,75 L56,25 Z",
    // ctEQ
    "M8,96 v-10 h16 v10 z M8,82 v-10 h16 v10 z M8,68 v-10 h16 v10 z M31,96 v-10 h16 v10 z M31,82 "
    "v-10 h16 v10 z M31,68 v-10 h16 v10 z M31,54 v-10 h16 v10 z M31,40 v-10 h16 v10 z M31,26 v-10 "
    "h16 v10 z M54,96 v-10 h16 v10 z M54,82 v-10 h16 v10 z M77,96 v-10 h16 v10 z M77,82 v-10 h16 v10 "
    "z M77,68 v-10 h16 v10 z M77,54 v-10 h16 v10 z",
    // ctGuide
    "M0,38 H100 V44 H0 Z M58,0 H64 V38 H58 Z M58,44 H64 V100 H58 Z",
    // ctChartInChart
    "M5,5 H95 V95 H5 Z M12,12 V88 H88 V12 Z M22,80 V50 H36 V80 Z M43,80 V30 H57 V80 Z M64,80 V60 H78 "
    "V80 Z",
    // ctPath
    "M50,88 C15,65 5,45 12,28 S42,10 50,28 C58,10 80,10 88,28 S85,65 50,88 Z",
    // ctScatter
    "M6,82 a6,6 0 1,0 12,0 a6,6 0 1,0 -12,0 z M22,58 a6,6 0 1,0 12,0 a6,6 0 1,0 -12,0 z M36,74 a6,6 "
    "0 1,0 12,0 a6,6 0 1,0 -12,0 z M49,38 a6,6 0 1,0 12,0 a6,6 0 1,0 -12,0 z M68,50 a6,6 0 1,0 12,0 "
    "a6,6 0 1,0 -12,0 z M82,16 a6,6 0 1,0 12,0 a6,6 0 1,0 -12,0 z M60,80 a6,6 0 1,0 12,0 a6,6 0 1,0 "
    "-12,0 z",
    // ctDonut
    "M5,50 A45,45 0 1,1 95,50 A45,45 0 1,1 5,50 Z M28,50 A22,22 0 1,0 72,50 A22,22 0 1,0 28,50 Z",
    // ctDonutEx
    "M50,5 A45,45 0 1,0 95,50 L75,50 A25,25 0 1,1 50,25 Z M53,2 A45,45 0 0,1 98,47 L83,47 A30,30 0 "
    "0,0 53,17 Z",
    // ctBubble
    "M5,65 a25,25 0 1,0 50,0 a25,25 0 1,0 -50,0 z M54,35 a18,18 0 1,0 36,0 a18,18 0 1,0 -36,0 z "
    "M68,80 a10,10 0 1,0 20,0 a10,10 0 1,0 -20,0 z",
    // ctHighLowAverage
    "M14,20 h6 V80 h-6 z M6,47 h8 v6 h-8 z M20,47 h8 v6 h-8 z M48,10 h6 V60 h-6 z M40,27 h8 v6 h-8 z "
    "M54,27 h8 v6 h-8 z M82,35 h6 V90 h-6 z M74,67 h8 v6 h-8 z M88,67 h8 v6 h-8 z",
    // ctCandleStick
    "M14,10 h6 V25 h-6 z M4,25 h26 V60 h-26 z M14,60 h6 V80 h-6 z M47,30 h6 V40 h-6 z M37,40 h26 V70 "
    "h-26 z M47,70 h6 V95 h-6 z M80,5 h6 V15 h-6 z M70,15 h26 V45 h-26 z M80,45 h6 V60 h-6 z",
};

}  // namespace qv
