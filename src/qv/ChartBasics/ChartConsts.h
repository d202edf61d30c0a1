#pragma once
// The chart constants: every enumeration and option set the chart classes share, their published defaults,
// the value and log-cycle types, the chart exception and the constant tables (legend glyph paths, split
// logarithmic mappings).
//
// Enumerations are one byte with the ordinals in the order declared; a set's bit n is the member of ordinal n.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "qv/rtl/Exceptions.h"
#include "qv/rtl/Set.h"
#include "qv/rtl/TypeInfo.h"

namespace qv {

class TObject;
class TStrings;

// ---- Series and values

// The kind of a series; indexes DefaultChartGlyphPaths.
enum TQVChartType : uint8_t {
  ctCustom,
  ctArea,
  ctArrow,
  ctBar,
  ctSparseBar,
  ctLine,
  ctPie,
  ctPoint,
  ctShape,
  ctGraph,
  ctEQ,
  ctGuide,
  ctChartInChart,
  ctPath,
  ctScatter,
  ctDonut,
  ctDonutEx,
  ctBubble,
  ctHighLowAverage,
  ctCandleStick,
};
QV_ENUM_NAMES(TQVChartType, "ctCustom", "ctArea", "ctArrow", "ctBar", "ctSparseBar", "ctLine", "ctPie", "ctPoint",
              "ctShape", "ctGraph", "ctEQ", "ctGuide", "ctChartInChart", "ctPath", "ctScatter", "ctDonut", "ctDonutEx",
              "ctBubble", "ctHighLowAverage", "ctCandleStick")

// The Options of every series.
enum TChartOption : uint8_t {
  coValueColors,
  coLegend,
  coReserved2,
  coOffsetVertical,
  coValueLabels,
  coNoShadow,
  coZoomFont,
  coZoomPen,
  coSelectable,
  coSelectionBrush,
  coSelectionPen,
};
QV_ENUM_NAMES(TChartOption, "coValueColors", "coLegend", "coReserved2", "coOffsetVertical", "coValueLabels",
              "coNoShadow", "coZoomFont", "coZoomPen", "coSelectable", "coSelectionBrush", "coSelectionPen")
using TChartOptions = TSet<TChartOption>;

// Flags of one value.
enum TQVChartValueOption : uint8_t { cvoVisible, cvoSelected };
QV_ENUM_NAMES(TQVChartValueOption, "cvoVisible", "cvoSelected")
using TQVChartValueOptions = TSet<TQVChartValueOption>;

// Order kept by a sorted value collection.
enum TSortOrder : uint8_t { soAscending, soDescending };
QV_ENUM_NAMES(TSortOrder, "soAscending", "soDescending")

// Kinds of per-dimension metadata.
enum TValueMetaDatum : uint8_t { vmdMinimum, vmdMaximum, vmdSum, vmdAbsSum };
QV_ENUM_NAMES(TValueMetaDatum, "vmdMinimum", "vmdMaximum", "vmdSum", "vmdAbsSum")
using TValueMetaData = TSet<TValueMetaDatum>;

// What a selection rectangle does to the values.
enum TQVChartSelectionAction : uint8_t { csaSelect, csaDeselect, csaToggle };
QV_ENUM_NAMES(TQVChartSelectionAction, "csaSelect", "csaDeselect", "csaToggle")

// What a series is doing; selecting states are cstSelecting + the selection action.
enum TQVChartState : uint8_t { cstIdle, cstDrawing, cstSelecting, cstDeselecting, cstToggling };
QV_ENUM_NAMES(TQVChartState, "cstIdle", "cstDrawing", "cstSelecting", "cstDeselecting", "cstToggling")

// How series of one group combine: each on its own (gsNone), stacked, stacked to 100 %, or (bar series)
// side by side within each category slot (gsClustered).
enum TQVGroupStyle : uint8_t { gsNone, gsStacked, gsStacked100, gsClustered };
QV_ENUM_NAMES(TQVGroupStyle, "gsNone", "gsStacked", "gsStacked100", "gsClustered")

// The panel axis a series uses horizontally.
enum THorizontalAxis : uint8_t { haBottom, haTop, haOther };
QV_ENUM_NAMES(THorizontalAxis, "haBottom", "haTop", "haOther")

// The panel axis a series uses vertically.
enum TVerticalAxis : uint8_t { vaLeft, vaRight, vaOther };
QV_ENUM_NAMES(TVerticalAxis, "vaLeft", "vaRight", "vaOther")

// Protected series settings about axes.
enum TAxisHint : uint8_t { ahIgnoreAxes, ahReserved1 };
QV_ENUM_NAMES(TAxisHint, "ahIgnoreAxes", "ahReserved1")
using TAxisHints = TSet<TAxisHint>;

// Date-time dimensions of X/Y values.
enum TXY : uint8_t { xyX, xyY };
QV_ENUM_NAMES(TXY, "xyX", "xyY")
using TXYSet = TSet<TXY>;

// Date-time dimensions of X/Y/Z values.
enum TXYZ : uint8_t { xyzX, xyzY, xyzZ };
QV_ENUM_NAMES(TXYZ, "xyzX", "xyzY", "xyzZ")
using TXYZSet = TSet<TXYZ>;

// What the text of a value shows in labels and legends.
enum TQVLegendTextStyle : uint8_t {
  ltsCaption,
  ltsValue,
  ltsValueCaption,
  ltsCaptionValue,
  ltsPercent,
  ltsPercentCaption,
  ltsCaptionPercent,
};
QV_ENUM_NAMES(TQVLegendTextStyle, "ltsCaption", "ltsValue", "ltsValueCaption", "ltsCaptionValue", "ltsPercent",
              "ltsPercentCaption", "ltsCaptionPercent")

// ---- Axes

// Side of the plot area; left and right are vertical axes.
enum TQVChartAxisLocation : uint8_t { calLeft, calRight, calBottom, calTop };
QV_ENUM_NAMES(TQVChartAxisLocation, "calLeft", "calRight", "calBottom", "calTop")

// An axis' Options.
enum TAxisOption : uint8_t { aoAutoMinimum, aoAutoMaximum, aoLabels, aoGrid, aoTitle, aoInverted, aoLogarithmic };
QV_ENUM_NAMES(TAxisOption, "aoAutoMinimum", "aoAutoMaximum", "aoLabels", "aoGrid", "aoTitle", "aoInverted",
              "aoLogarithmic")
using TAxisOptions = TSet<TAxisOption>;

// What tick labels show.
enum TAxisLabelStyle : uint8_t { alsAuto, alsValues, alsCaptions, alsDateTime };
QV_ENUM_NAMES(TAxisLabelStyle, "alsAuto", "alsValues", "alsCaptions", "alsDateTime")

// Shape of the logarithmic mapping; the split types map each half of the window with LogTypeParts.
enum TQVLogarithmicType : uint8_t { ltNormal, ltReversed, ltSplitA, ltSplitB };
QV_ENUM_NAMES(TQVLogarithmicType, "ltNormal", "ltReversed", "ltSplitA", "ltSplitB")

// The grid's DrawOptions.
enum TAxisDrawGridOption : uint8_t { adgMajorGrid, adgMinorGrid, adgTicks, adgOrigin };
QV_ENUM_NAMES(TAxisDrawGridOption, "adgMajorGrid", "adgMinorGrid", "adgTicks", "adgOrigin")
using TAxisDrawGridOptions = TSet<TAxisDrawGridOption>;

// ---- Panel, legend and graphic elements

// The parts a panel draws.
enum TChartPanelArea : uint8_t {
  cpaBackground,
  cpaForeground,
  cpaGradient,
  cpaCharts,
  cpaHeader,
  cpaFooter,
  cpaLegend,
  cpaChartBackground,
  cpaLeftAxis,
  cpaRightAxis,
  cpaTopAxis,
  cpaBottomAxis,
};
QV_ENUM_NAMES(TChartPanelArea, "cpaBackground", "cpaForeground", "cpaGradient", "cpaCharts", "cpaHeader", "cpaFooter",
              "cpaLegend", "cpaChartBackground", "cpaLeftAxis", "cpaRightAxis", "cpaTopAxis", "cpaBottomAxis")
using TChartPanelAreas = TSet<TChartPanelArea>;

// The mouse actions a panel allows.
enum TChartUserAction : uint8_t { uaZoom, uaPan, uaSelect, uaTrack };
QV_ENUM_NAMES(TChartUserAction, "uaZoom", "uaPan", "uaSelect", "uaTrack")
using TChartUserActions = TSet<TChartUserAction>;

// The mouse action in progress.
enum TChartUserActionExt : uint8_t { uaxNone, uaxZoom, uaxPan, uaxSelect };
QV_ENUM_NAMES(TChartUserActionExt, "uaxNone", "uaxZoom", "uaxPan", "uaxSelect")

// What the legend lists.
enum TQVLegendStyle : uint8_t { lsAutomatic, lsCharts, lsValues, lsChartsLastValue };
QV_ENUM_NAMES(TQVLegendStyle, "lsAutomatic", "lsCharts", "lsValues", "lsChartsLastValue")

// Frame of the legend.
enum TQVLegendRectStyle : uint8_t { lrNone, lrRectangle, lrRoundRect };
QV_ENUM_NAMES(TQVLegendRectStyle, "lrNone", "lrRectangle", "lrRoundRect")

// Legend glyph options.
enum TQVLegendOption : uint8_t { loSquareGlyphs, loChartGlyphs };
QV_ENUM_NAMES(TQVLegendOption, "loSquareGlyphs", "loChartGlyphs")
using TQVLegendOptions = TSet<TQVLegendOption>;

// Side of the legend.
enum TQVLegendAlignment : uint8_t { laLeft, laRight, laBottom, laTop };
QV_ENUM_NAMES(TQVLegendAlignment, "laLeft", "laRight", "laBottom", "laTop")

// Where a shadow falls.
enum TQVShadowDirection : uint8_t { sdBottomRight, sdBottomLeft, sdTopRight, sdTopLeft };
QV_ENUM_NAMES(TQVShadowDirection, "sdBottomRight", "sdBottomLeft", "sdTopRight", "sdTopLeft")

// Placement of a layer's image.
enum TImageMode : uint8_t {
  imCenter,
  imLeft,
  imRight,
  imTop,
  imBottom,
  imStretch,
  imTile,
  imProportional,
  imProportionalCenter,
};
QV_ENUM_NAMES(TImageMode, "imCenter", "imLeft", "imRight", "imTop", "imBottom", "imStretch", "imTile", "imProportional",
              "imProportionalCenter")

// Placement of an image area's image.
enum TImageOption : uint8_t { ioCenter, ioStretch, ioProportional, ioTile, ioReserved4 };
QV_ENUM_NAMES(TImageOption, "ioCenter", "ioStretch", "ioProportional", "ioTile", "ioReserved4")
using TImageOptions = TSet<TImageOption>;

// ---- Series kinds

// How consecutive points are joined.
enum TLineChartStyle : uint8_t { lcsStraight, lcsStepHorizontal, lcsStepVertical, lcsSmooth, lcsBezier };
QV_ENUM_NAMES(TLineChartStyle, "lcsStraight", "lcsStepHorizontal", "lcsStepVertical", "lcsSmooth", "lcsBezier")

// The LineChartElements of line-type series.
enum TBasicChart : uint8_t { bcLine, bcArea };
QV_ENUM_NAMES(TBasicChart, "bcLine", "bcArea")
using TBasicCharts = TSet<TBasicChart>;

// Steps of drawing one pie slice.
enum TPieSliceOption : uint8_t { psValueColors, psDraw, psLabels, psSelection };
QV_ENUM_NAMES(TPieSliceOption, "psValueColors", "psDraw", "psLabels", "psSelection")
using TPieSliceOptions = TSet<TPieSliceOption>;

// The lines of a guide value.
enum TLineOrientation : uint8_t { loHorizontal, loVertical };
QV_ENUM_NAMES(TLineOrientation, "loHorizontal", "loVertical")
using TLineOrientations = TSet<TLineOrientation>;

// Path series options.
enum TPathOption : uint8_t { poPreserveAspectRatio };
QV_ENUM_NAMES(TPathOption, "poPreserveAspectRatio")
using TPathOptions = TSet<TPathOption>;

// How a bubble's size value scales it.
enum TSizeOption : uint8_t { szDiameter, szArea };
QV_ENUM_NAMES(TSizeOption, "szDiameter", "szArea")

// Direction of bars.
enum TBarOrientation : uint8_t { boHorizontal, boVertical };
QV_ENUM_NAMES(TBarOrientation, "boHorizontal", "boVertical")

// How one bar is painted: 0 to 8 are the shapes of TQVShapeStyle with the same ordinal (2 is painted as
// the rectangle), then a gradient along the bar and an arrow along its centre line.
enum TBarChartStyle : uint8_t {
  bcsRectangle,
  bcsEllipse,
  bcsTriangleUp,
  bcsTriangleDown,
  bcsTriangleLeft,
  bcsTriangleRight,
  bcsDiamond,
  bcsPentagon,
  bcsRoundRect,
  bcsGradient,
  bcsArrow,
};
QV_ENUM_NAMES(TBarChartStyle, "bcsRectangle", "bcsEllipse", "bcsTriangleUp", "bcsTriangleDown", "bcsTriangleLeft",
              "bcsTriangleRight", "bcsDiamond", "bcsPentagon", "bcsRoundRect", "bcsGradient", "bcsArrow")

// High-low-average bars.
enum THighLowAverageStyle : uint8_t { hlaBar, hlaLine, hlaCappedLine };
QV_ENUM_NAMES(THighLowAverageStyle, "hlaBar", "hlaLine", "hlaCappedLine")

// Candle sticks; 4 to 7 are 0 to 3 with the average line.
enum TCandleStickStyle : uint8_t {
  cssBody,
  cssCandle,
  cssCappedCandle,
  cssTicks,
  cssBodyAverage,
  cssCandleAverage,
  cssCappedCandleAverage,
  cssTicksAverage,
};
QV_ENUM_NAMES(TCandleStickStyle, "cssBody", "cssCandle", "cssCappedCandle", "cssTicks", "cssBodyAverage",
              "cssCandleAverage", "cssCappedCandleAverage", "cssTicksAverage")

// Equalizer bars.
enum TEQChartStyle : uint8_t { eqsSegments, eqsSolid, eqsTopSegment };
QV_ENUM_NAMES(TEQChartStyle, "eqsSegments", "eqsSolid", "eqsTopSegment")

// Equalizer options.
enum TEQOption : uint8_t { eqoGradient, eqoPartialSegment, eqoHighMark };
QV_ENUM_NAMES(TEQOption, "eqoGradient", "eqoPartialSegment", "eqoHighMark")
using TEQOptions = TSet<TEQOption>;

// Link drawing of graph series.
enum TGraphOption : uint8_t { goOutgoingColor, goIncomingColor, goIncomingWidth, goOutgoingWidth };
QV_ENUM_NAMES(TGraphOption, "goOutgoingColor", "goIncomingColor", "goIncomingWidth", "goOutgoingWidth")
using TGraphOptions = TSet<TGraphOption>;

// Direction of graph levels.
enum TQVChartOrientation : uint8_t { orTopToBottom, orBottomToTop, orLeftToRight, orRightToLeft };
QV_ENUM_NAMES(TQVChartOrientation, "orTopToBottom", "orBottomToTop", "orLeftToRight", "orRightToLeft")

// ---- Chart functions

// What a chart function computes per period.
enum TQVChartFunctionType : uint8_t {
  cftCustom,
  cftCopy,
  cftSum,
  cftMedian,
  cftAverage,
  cftMinimum,
  cftMaximum,
  cftStdDev,
  cftPopnStdDev,
  cftVariance,
  cftPopnVariance,
  cftTotalVariance,
  cftSumOfSquares,
  cftNorm,
  cftGCD,
};
QV_ENUM_NAMES(TQVChartFunctionType, "cftCustom", "cftCopy", "cftSum", "cftMedian", "cftAverage", "cftMinimum",
              "cftMaximum", "cftStdDev", "cftPopnStdDev", "cftVariance", "cftPopnVariance", "cftTotalVariance",
              "cftSumOfSquares", "cftNorm", "cftGCD")

// How source values are divided into periods.
enum TQVChartFunctionPeriod : uint8_t {
  cfpEachValue,
  cfpValueCount,
  cfpXInterval,
  cfpValueFraction,
  cfpAxisFraction,
  cfpAllValues,
  cfpSecond,
  cfpMinute,
  cfpHour,
  cfpDay,
  cfpWeek,
  cfpMonth,
  cfpYear,
};
QV_ENUM_NAMES(TQVChartFunctionPeriod, "cfpEachValue", "cfpValueCount", "cfpXInterval", "cfpValueFraction",
              "cfpAxisFraction", "cfpAllValues", "cfpSecond", "cfpMinute", "cfpHour", "cfpDay", "cfpWeek", "cfpMonth",
              "cfpYear")

// What the high-low-average chart function computes per period.
enum TQVHiLoAvgChartFunctionType : uint8_t {
  hlfCustom,
  hlfHighLow,
  hlfHighLowAverage,
  hlfHighLowMedian,
  hlfMeanStdDev,
  hlfHighLowAverageOpenClose,
};
QV_ENUM_NAMES(TQVHiLoAvgChartFunctionType, "hlfCustom", "hlfHighLow", "hlfHighLowAverage", "hlfHighLowMedian",
              "hlfMeanStdDev", "hlfHighLowAverageOpenClose")

// ---- Published defaults

// Options of the series classes: the plain series (and point, pie, path and candlestick series), line,
// guide and arrow series.
inline constexpr TChartOptions DefaultChartOptions{coValueColors, coLegend,         coReserved2,   coValueLabels,
                                                   coSelectable,  coSelectionBrush, coSelectionPen};
inline constexpr TChartOptions DefaultLineChartOptions{coValueColors, coLegend,         coValueLabels, coZoomPen,
                                                       coSelectable,  coSelectionBrush, coSelectionPen};
inline constexpr TChartOptions DefaultGuideChartOptions{coValueColors, coLegend,     coReserved2,      coValueLabels,
                                                        coZoomPen,     coSelectable, coSelectionBrush, coSelectionPen};
inline constexpr TChartOptions DefaultArrowChartOptions{coValueColors, coLegend,         coReserved2,
                                                        coValueLabels, coNoShadow,       coZoomPen,
                                                        coSelectable,  coSelectionBrush, coSelectionPen};
// A new value is visible and not selected.
inline constexpr TQVChartValueOptions DefaultChartValueOptions{cvoVisible};
// A new axis.
inline constexpr TAxisOptions DefaultAxisOptions{aoAutoMinimum, aoAutoMaximum, aoLabels, aoGrid, aoTitle};
inline constexpr TAxisDrawGridOptions DefaultAxisDrawGridOptions{adgMajorGrid, adgTicks, adgOrigin};
// All twelve parts: what a new panel draws.
inline constexpr TChartPanelAreas AllChartPanelAreas = TChartPanelAreas::FromInt(0xFFF);
inline constexpr TChartUserActions DefaultChartUserActions{uaZoom, uaPan, uaTrack};
// A new image area.
inline constexpr TImageOptions DefaultImageOptions{ioCenter, ioProportional};
// LineChartElements of scatter series.
inline constexpr TBasicCharts DefaultScatterLineChartElements{bcArea};
inline constexpr TLineOrientations DefaultLineOrientations{loHorizontal};
inline constexpr TEQOptions DefaultEQOptions{eqoGradient, eqoHighMark};
inline constexpr TGraphOptions DefaultGraphOptions{goOutgoingColor, goOutgoingWidth};

// ---- Types

// The numbers of one value (one per dimension), and per-dimension metadata.
using TQVChartValueTypeArray = std::vector<double>;

// One cycle of a logarithmic axis with cycles: its share of the axis length and its upper boundary.
struct TLogCycle {
  double Weight = 0;
  double Value = 0;
};
using TLogCycles = std::vector<TLogCycle>;

// Lets the application edit the lines of a legend.
using TGetStringsEvent = std::function<void(TObject* Sender, TStrings* Strings)>;

QV_EXCEPTION_CLASS(EQVChartException, Exception)

// Raised by a chart function whose source and target series are one object.
inline constexpr const char* _SSourceTargetChartEqual = "Source and target chart cannot be the same";

// ---- Tables

// For each logarithmic type, the types that map the lower and the upper half of a split window. The split
// types spend most of the length near the middle (ltSplitA) or near both ends (ltSplitB); the plain types map
// both halves like the whole.
inline constexpr TQVLogarithmicType LogTypeParts[4][2] = {
    {ltNormal, ltNormal},      // ltNormal
    {ltReversed, ltReversed},  // ltReversed
    {ltReversed, ltNormal},    // ltSplitA
    {ltNormal, ltReversed},    // ltSplitB
};

inline constexpr size_t ChartTypeCount = static_cast<size_t>(ctCandleStick) + 1;

// A legend glyph for each chart type: path mark-up in a 0..100 box (y downwards), filled with the series
// colour after being fitted to the glyph rectangle. Every shape fills the same under the non-zero and the
// even-odd rule (holes wind the other way and parts do not overlap).
extern const std::array<const char*, ChartTypeCount> DefaultChartGlyphPaths;

}  // namespace qv
