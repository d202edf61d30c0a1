/*
 * Guards the constants that charts, form files and drawing code share. Enumerations are checked
 * through their type information, in both directions between name and ordinal, and default option
 * sets through the integer they pack into. Further tests cover the table for split logarithmic
 * axes, the glyph path of each chart type, the exception text and a few helpers evaluated at
 * compile time. Most checks are driven by tables, so a new constant usually means a new row or a
 * changed count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qv/ChartBasics.h"

using namespace qv;

namespace {

// One row of the table below. Ordinal is a plain int so that members of different enumerations fit
// the same column through their implicit conversion.
struct EnumCase {
  const TEnumTypeInfo& Info;
  size_t Count;
  int Ordinal;
  const char* Name;
};

}  // namespace

// Member counts of every enumeration, and a member of each at its ordinal: the names are what form files
// store, the ordinals what published defaults and ordinal arithmetic rely on.
TEST(ChartConsts, EnumerationOrdinalsAndNames) {
  // Count catches a member added or removed, while the ordinal and name catch one moved or
  // renamed. Some enumerations have several rows to pin members in the middle as well as near the
  // end. When a member is inserted, every row of that enumeration needs the new count.
  const EnumCase cases[] = {
      {EnumTypeInfo<TQVChartType>(), 20, ctCandleStick, "ctCandleStick"},
      {EnumTypeInfo<TQVChartType>(), 20, ctChartInChart, "ctChartInChart"},
      {EnumTypeInfo<TChartOption>(), 11, coSelectionPen, "coSelectionPen"},
      {EnumTypeInfo<TQVChartValueOption>(), 2, cvoSelected, "cvoSelected"},
      {EnumTypeInfo<TSortOrder>(), 2, soDescending, "soDescending"},
      {EnumTypeInfo<TValueMetaDatum>(), 4, vmdAbsSum, "vmdAbsSum"},
      {EnumTypeInfo<TQVChartSelectionAction>(), 3, csaToggle, "csaToggle"},
      {EnumTypeInfo<TQVChartState>(), 5, cstToggling, "cstToggling"},
      {EnumTypeInfo<TQVGroupStyle>(), 4, gsClustered, "gsClustered"},
      {EnumTypeInfo<THorizontalAxis>(), 3, haOther, "haOther"},
      {EnumTypeInfo<TVerticalAxis>(), 3, vaRight, "vaRight"},
      {EnumTypeInfo<TAxisHint>(), 2, ahReserved1, "ahReserved1"},
      {EnumTypeInfo<TXY>(), 2, xyY, "xyY"},
      {EnumTypeInfo<TXYZ>(), 3, xyzZ, "xyzZ"},
      {EnumTypeInfo<TQVLegendTextStyle>(), 7, ltsCaptionPercent, "ltsCaptionPercent"},
      {EnumTypeInfo<TQVChartAxisLocation>(), 4, calBottom, "calBottom"},
      {EnumTypeInfo<TAxisOption>(), 7, aoLogarithmic, "aoLogarithmic"},
      {EnumTypeInfo<TAxisLabelStyle>(), 4, alsDateTime, "alsDateTime"},
      {EnumTypeInfo<TQVLogarithmicType>(), 4, ltSplitB, "ltSplitB"},
      {EnumTypeInfo<TAxisDrawGridOption>(), 4, adgOrigin, "adgOrigin"},
      {EnumTypeInfo<TChartPanelArea>(), 12, cpaChartBackground, "cpaChartBackground"},
      {EnumTypeInfo<TChartUserAction>(), 4, uaTrack, "uaTrack"},
      {EnumTypeInfo<TChartUserActionExt>(), 4, uaxSelect, "uaxSelect"},
      {EnumTypeInfo<TQVLegendStyle>(), 4, lsChartsLastValue, "lsChartsLastValue"},
      {EnumTypeInfo<TQVLegendRectStyle>(), 3, lrRoundRect, "lrRoundRect"},
      {EnumTypeInfo<TQVLegendOption>(), 2, loChartGlyphs, "loChartGlyphs"},
      {EnumTypeInfo<TQVLegendAlignment>(), 4, laBottom, "laBottom"},
      {EnumTypeInfo<TQVShadowDirection>(), 4, sdTopLeft, "sdTopLeft"},
      {EnumTypeInfo<TImageMode>(), 9, imProportionalCenter, "imProportionalCenter"},
      {EnumTypeInfo<TImageOption>(), 5, ioReserved4, "ioReserved4"},
      {EnumTypeInfo<TLineChartStyle>(), 5, lcsBezier, "lcsBezier"},
      {EnumTypeInfo<TBasicChart>(), 2, bcArea, "bcArea"},
      {EnumTypeInfo<TPieSliceOption>(), 4, psSelection, "psSelection"},
      {EnumTypeInfo<TLineOrientation>(), 2, loVertical, "loVertical"},
      {EnumTypeInfo<TPathOption>(), 1, poPreserveAspectRatio, "poPreserveAspectRatio"},
      {EnumTypeInfo<TSizeOption>(), 2, szArea, "szArea"},
      {EnumTypeInfo<TBarOrientation>(), 2, boVertical, "boVertical"},
      {EnumTypeInfo<TBarChartStyle>(), 11, bcsRoundRect, "bcsRoundRect"},
      {EnumTypeInfo<TBarChartStyle>(), 11, bcsArrow, "bcsArrow"},
      {EnumTypeInfo<THighLowAverageStyle>(), 3, hlaCappedLine, "hlaCappedLine"},
      {EnumTypeInfo<TCandleStickStyle>(), 8, cssTicksAverage, "cssTicksAverage"},
      {EnumTypeInfo<TEQChartStyle>(), 3, eqsTopSegment, "eqsTopSegment"},
      {EnumTypeInfo<TEQOption>(), 3, eqoHighMark, "eqoHighMark"},
      {EnumTypeInfo<TGraphOption>(), 4, goOutgoingWidth, "goOutgoingWidth"},
      {EnumTypeInfo<TQVChartOrientation>(), 4, orRightToLeft, "orRightToLeft"},
      {EnumTypeInfo<TQVChartFunctionType>(), 15, cftGCD, "cftGCD"},
      {EnumTypeInfo<TQVChartFunctionType>(), 15, cftStdDev, "cftStdDev"},
      {EnumTypeInfo<TQVChartFunctionPeriod>(), 13, cfpYear, "cfpYear"},
      {EnumTypeInfo<TQVChartFunctionPeriod>(), 13, cfpAxisFraction, "cfpAxisFraction"},
      {EnumTypeInfo<TQVHiLoAvgChartFunctionType>(), 6, hlfHighLowAverageOpenClose, "hlfHighLowAverageOpenClose"},
      // drawing services
      {EnumTypeInfo<TQVColorScheme>(), 12, csAntique, "csAntique"},
      {EnumTypeInfo<T2DTextAlignment>(), 9, tdaBottomCenter, "tdaBottomCenter"},
      {EnumTypeInfo<TConnectionPoint>(), 8, cpBottom, "cpBottom"},
      {EnumTypeInfo<TConnectionPoint>(), 8, cpTopLeft, "cpTopLeft"},
      {EnumTypeInfo<TQVShapeStyle>(), 19, ssRoundRect, "ssRoundRect"},
      {EnumTypeInfo<TQVShapeStyle>(), 19, ssFramedDiamond, "ssFramedDiamond"},
      {EnumTypeInfo<TGradientDirection>(), 8, gdTopToBottom, "gdTopToBottom"},
      {EnumTypeInfo<TArrowOption>(), 5, arwCaption, "arwCaption"},
  };
  // The type's name is printed on failure, because a row number would say little in a table this
  // long.
  for (const auto& c : cases) {
    EXPECT_EQ(c.Info.Members.size(), c.Count) << c.Info.Name;
    // Looks the member up both ways, since writing a form needs the name for an ordinal and
    // reading one needs the ordinal for a name.
    EXPECT_EQ(c.Info.NameOf(c.Ordinal), c.Name) << c.Info.Name;
    EXPECT_EQ(c.Info.OrdinalOf(c.Name), c.Ordinal) << c.Info.Name;
  }
  // Ordinals the chart classes compute with.
  EXPECT_EQ(static_cast<int>(cstSelecting) + static_cast<int>(csaToggle), static_cast<int>(cstToggling));
  // These numbers are written out, not taken from the enumerators, so that reordering an
  // enumeration fails here even where its count is unchanged.
  EXPECT_EQ(ssRectangle, 0);
  EXPECT_EQ(ssRoundRect, 8);
  EXPECT_EQ(gdTopToBottom, 4);
  // Right and left are four apart among eight points, so adding 4 modulo 8 leads from one side to
  // the opposite one.
  EXPECT_EQ(cpRight, 2);
  EXPECT_EQ(cpLeft, 6);
  EXPECT_EQ(bcsGradient, 9);
  EXPECT_EQ(EnumName(csDefault), "csDefault");
  // The twenty chart types have ordinals 0 to 19, so 20 has no name and comes out as its number.
  EXPECT_EQ(EnumName(static_cast<TQVChartType>(20)), "20");
  // Checked while compiling: a wider underlying type stops the build and not just the test.
  static_assert(sizeof(TChartOption) == 1 && sizeof(TQVChartFunctionPeriod) == 1 && sizeof(TQVShapeStyle) == 1);
}

// A set packs into an integer in which the bit at position n stands for the member with ordinal n.
// The value 31 therefore holds the five members 0 to 4, and 4095, which is 2 to the power 12 less
// 1, holds all twelve panel areas.
TEST(ChartConsts, PublishedSetDefaults) {
  struct SetCase {
    uint64_t Bits, Expected;
    const char* Name;
  };
  const SetCase cases[] = {
      {DefaultChartOptions.ToInt(), 1815, "series"},
      {DefaultLineChartOptions.ToInt(), 1939, "line"},
      {DefaultGuideChartOptions.ToInt(), 1943, "guide"},
      {DefaultArrowChartOptions.ToInt(), 1975, "arrow"},
      {DefaultAxisOptions.ToInt(), 31, "axis"},
      {DefaultAxisDrawGridOptions.ToInt(), 13, "grid"},
      {DefaultChartUserActions.ToInt(), 11, "user actions"},
      {DefaultEQOptions.ToInt(), 5, "equalizer"},
      {DefaultGraphOptions.ToInt(), 9, "graph"},
      {DefaultArrowOptions.ToInt(), 6, "arrow options"},
      {DefaultImageOptions.ToInt(), 5, "image area"},
      {DefaultScatterLineChartElements.ToInt(), 2, "scatter elements"},
      {DefaultLineOrientations.ToInt(), 1, "guide lines"},
      {DefaultChartValueOptions.ToInt(), 1, "value"},
      {AllChartPanelAreas.ToInt(), 4095, "panel areas"},
  };
  // The name at the end of the row is what tells failures apart, as the table mixes sets of
  // different types.
  for (const auto& c : cases) EXPECT_EQ(c.Bits, c.Expected) << c.Name;
  // Spells out 1815 by name: 1024 + 512 + 256 + 16 + 4 + 2 + 1 has seven bits, matching the seven
  // options listed.
  EXPECT_EQ(DefaultChartOptions, (TChartOptions{coValueColors, coLegend, coReserved2, coValueLabels, coSelectable,
                                                coSelectionBrush, coSelectionPen}));
  EXPECT_TRUE(DefaultArrowChartOptions.Contains(coNoShadow));
  EXPECT_FALSE(DefaultLineChartOptions.Contains(coReserved2));
  // The packed value 6 has two bits set, so these two members are the entire default.
  EXPECT_TRUE(DefaultArrowOptions.Contains(arwEndHead) && DefaultArrowOptions.Contains(arwFilledHead));
}

// The table is indexed by the logarithmic type and then by the part, 0 for the lower and 1 for the
// upper. The plain types use themselves for both parts; a split type combines the two plain ones,
// and ltSplitB is ltSplitA with the parts exchanged.
TEST(ChartConsts, LogTypePartsSplitTheWindow) {
  struct Case {
    TQVLogarithmicType Type, Lower, Upper;
  };
  const Case cases[] = {
      {ltNormal, ltNormal, ltNormal},
      {ltReversed, ltReversed, ltReversed},
      {ltSplitA, ltReversed, ltNormal},
      {ltSplitB, ltNormal, ltReversed},
  };
  for (const auto& c : cases) {
    // The enumerator serves directly as the array index, so the rows of LogTypeParts must stay in
    // the order of the enumeration.
    EXPECT_EQ(LogTypeParts[c.Type][0], c.Lower) << EnumName(c.Type);
    EXPECT_EQ(LogTypeParts[c.Type][1], c.Upper) << EnumName(c.Type);
  }
}

// Paths are found by the ordinal of the chart type, so the list needs exactly one entry per type,
// in the same order. A type added without a path fails on the size.
TEST(ChartConsts, EveryChartTypeHasAGlyphPath) {
  // An assertion and not an expectation, because the loops below use each index for both the list
  // and the type names.
  ASSERT_EQ(DefaultChartGlyphPaths.size(), EnumTypeInfo<TQVChartType>().Members.size());
  for (size_t i = 0; i < DefaultChartGlyphPaths.size(); ++i) {
    const char* p = DefaultChartGlyphPaths[i];
    const std::string name = EnumTypeInfo<TQVChartType>().NameOf(static_cast<int>(i));
    // Has to stop the test on null before the string functions read the pointer.
    ASSERT_NE(p, nullptr) << name;
    EXPECT_GT(std::strlen(p), 10u) << name;
    // Path data has to begin with a move; an absolute one places the picture independently of any
    // earlier position.
    EXPECT_EQ(p[0], 'M') << name;
    // Permits the path command letters in both cases, digits, signs, points, commas and blanks.
    // Anything else, such as an exponent or a line break, is reported.
    EXPECT_EQ(std::string(p).find_first_not_of("MLHVCSQTAZmlhvcsqtaz0123456789.,- "), std::string::npos) << name;
  }
  // Each picture is its own.
  for (size_t i = 0; i < DefaultChartGlyphPaths.size(); ++i)
    for (size_t j = i + 1; j < DefaultChartGlyphPaths.size(); ++j)
      EXPECT_STRNE(DefaultChartGlyphPaths[i], DefaultChartGlyphPaths[j]) << i << " " << j;
}

// The exception is thrown as the chart type and caught as the general one, so the test also needs
// the first to derive from the second.
TEST(ChartConsts, ExceptionAndTypes) {
  try {
    throw EQVChartException(_SSourceTargetChartEqual);
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Source and target chart cannot be the same");
  }
  // The weight comes first and the value second in each pair, as the two checks below show for
  // {0.5, 100}.
  TLogCycles cycles{{1, 10}, {0.5, 100}};
  EXPECT_EQ(cycles[1].Value, 100);
  EXPECT_EQ(cycles[1].Weight, 0.5);
  TQVChartValueTypeArray dims(3, 0.0);
  EXPECT_EQ(dims.size(), 3u);
  // A framed style leads back to its plain shape, and a style that is already plain is returned
  // unchanged.
  static_assert(BaseShapeStyle(ssFramedTriangleUp) == ssTriangleUp);
  static_assert(BaseShapeStyle(ssStar) == ssStar);
  static_assert(IsFramedShapeStyle(ssFramedRectangle) && !IsFramedShapeStyle(ssCross));
}
