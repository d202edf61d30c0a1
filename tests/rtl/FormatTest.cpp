/*
 * Pins down the exact text that the number formatters produce and the input that the parsers
 * accept. Most tests walk a table of inputs and expected results, with failures labelled by the
 * input. Separators come either from a TFormatSettings passed to the call or from the process-wide
 * FormatSettings(), which one test changes and puts back. Parsing is checked against formatting
 * too, by reading FloatToStr output back into the same double.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "qv/rtl.h"

using namespace qv;

namespace {

const double Nan = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Settings of a locale with a decimal comma, so that every separator in the output comes from the settings.
TFormatSettings CommaSettings() {
  TFormatSettings s;
  s.DecimalSeparator = ",";
  s.ThousandSeparator = ".";
  s.CurrencyString = "EUR";
  // With these two codes a positive amount reads "1.235 EUR" and a negative one "-1.234,50 EUR",
  // with the sign in front and a space before the currency.
  s.CurrencyFormat = 3;
  s.NegCurrFormat = 8;
  return s;
}

// Shared by the FormatFloat and FloatToStr tables; the latter leaves Format empty and does not
// read it.
struct FloatCase {
  const char* Format;
  double Value;
  const char* Expected;
};

}  // namespace

TEST(FormatFloat, Patterns) {
  // The double nearest 1.005 lies slightly below it, so rounding the binary value would give 1.00.
  // Rounding its 15-digit decimal form, 1.00500000000000, gives 1.01. The section is settled after
  // rounding as well: -0.001 becomes 0.00 and takes the third section, "zero". In scientific
  // patterns the integer placeholders set the mantissa width, so "00.0E+0" turns 1234.5 into
  // 12.3E+2, and 9.999 rounds up to 10.00 and is renormalised to 1.00E+01.
  const FloatCase cases[] = {
      // rounding on the 15-digit decimal form, half away from zero
      {"0.00", 1.005, "1.01"},
      {"#,##0.###", -1234567.8915, "-1,234,567.892"},
      {"0.00", 0.125, "0.13"},
      {"0.00", -0.125, "-0.13"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0.00", 0.995, "1.00"},
      {"#0.0#", 12.3456, "12.35"},
      // digit placeholders
      {"000.00", 3.14159, "003.14"},
      {"0.##", 1, "1"},
      {"0.##", 1.5, "1.5"},
      {"#.##", 0.5, ".5"},
      {"#", 0, ""},
      {"#,##0", 999, "999"},
      {"#,##0", 1000, "1,000"},
      {"#,##0", -1234567, "-1,234,567"},
      {"#,###.00", 1234567.5, "1,234,567.50"},
      {".00", 12.5, "12.50"},
      // a negative number that rounds to zero has no sign
      {"0.0", -0.01, "0.0"},
      {"0", -0.4, "0"},
      // sections
      {"0.00;(0.00)", -12.345, "(12.35)"},
      {"0.00;(0.00)", 12.345, "12.35"},
      {"0.00;(0.00);zero", 0, "zero"},
      {"0.00;(0.00);zero", -0.001, "zero"},
      {"0.00;;zero", -5, "-5.00"},
      {"0.00;;zero", 0, "zero"},
      {"0.0;-", 0, "0.0"},
      // scientific notation
      {"0.00E+00", 1234.5, "1.23E+03"},
      {"0.00E+00", 0.00012345, "1.23E-04"},
      {"0.00E-00", 1234.5, "1.23E03"},
      {"0.00E-00", 0.00012345, "1.23E-04"},
      {"0.00e+000", 12345, "1.23e+004"},
      {"0.###E+0", 1E100, "1E+100"},
      {"00.0E+0", 1234.5, "12.3E+2"},
      {"0.00E+00", 9.999, "1.00E+01"},
      {"0.00E+00", 0, "0.00E+00"},
      {"0.00E+00", -0.5, "-5.00E-01"},
      {"0E+", 5, "5E+"},
      // literals
      {"'Value: '0.0", 3.25, "Value: 3.3"},
      {"\"#\"0", 5, "#5"},
      {"$#,##0.00", -1234.5, "-$1,234.50"},
      {"0 %", 42, "42 %"},
      {"0.0 'kg;g'", 2, "2.0 kg;g"},
      // magnitudes beyond the pattern's digits
      {"#,##0", 1E20, "100,000,000,000,000,000,000"},
      {"0.00", 1E-300, "0.00"},
      // empty formats and sections give the general format
      {"", 1.5, "1.5"},
      {";", 2, "2"},
      {";0", 2, "2"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.Format, c.Value), c.Expected) << c.Format << " " << c.Value;
}

TEST(FormatFloat, SpecialValuesAndHugeNumbers) {
  EXPECT_EQ(FormatFloat("0.00", Nan), "NAN");
  EXPECT_EQ(FormatFloat("0.00", Inf), "INF");
  EXPECT_EQ(FormatFloat("0.00;(0.00)", -Inf), "-INF");
  // The 15 significant digits are padded with zeros, so the result is not the long exact expansion
  // of the binary value.
  EXPECT_EQ(FormatFloat("0", 1E300), "1" + std::string(300, '0'));
  // The largest double has 309 integer digits, and the minus sign makes 310.
  EXPECT_EQ(FormatFloat("0", -std::numeric_limits<double>::max()).size(), 310u);
  // The smallest double is 4.94065645841247E-324, so 323 zeros follow the point before its 15
  // digits. The '#' places left over from the 400 print nothing.
  EXPECT_EQ(FormatFloat("0." + std::string(400, '#'), std::numeric_limits<double>::denorm_min()),
            "0." + std::string(323, '0') + "494065645841247");
}

TEST(FormatFloat, SeparatorsComeFromTheSettings) {
  const TFormatSettings s = CommaSettings();
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, s), "1.234,50");
  EXPECT_EQ(FormatFloat("0.0E+0", 1234.5, s), "1,2E+3");
  TFormatSettings wide;
  wide.ThousandSeparator = "\u202F";  // a multi-byte separator
  EXPECT_EQ(FormatFloat("#,##0", 1234567, wide), "1\u202F234\u202F567");
}

TEST(FormatFloat, ProcessSettingsAreUsedAndRestorable) {
  // A copy, not a reference, because the next line changes the process-wide object itself.
  TFormatSettings saved = FormatSettings();
  FormatSettings().DecimalSeparator = ",";
  const std::string text = FormatFloat("0.0", 2.5);
  const std::string general = FloatToStr(0.5);
  // The settings are restored before the checks, so the last expectation sees the point again and
  // later tests are not affected.
  FormatSettings() = saved;
  EXPECT_EQ(text, "2,5");
  EXPECT_EQ(general, "0,5");
  EXPECT_EQ(FormatFloat("0.0", 2.5), "2.5");
}

TEST(FloatToStr, ShortestGeneralForm) {
  // Values are cut to 15 significant digits, which is why 0.1 + 0.2 prints as 0.3. Plain notation
  // holds up to 15 integer digits, so 123456789012345 stays as it is while 1E15, with 16, switches
  // to an exponent. On the small side 0.0001 is still plain and 0.00001 is not.
  const FloatCase cases[] = {
      {"", 0.1, "0.1"},
      {"", 1E20, "1E20"},
      {"", 1.5E-7, "1.5E-7"},
      {"", 0, "0"},
      {"", -0.0, "0"},
      {"", -2.5, "-2.5"},
      {"", 1.0 / 3, "0.333333333333333"},
      {"", 2.0 / 3, "0.666666666666667"},
      {"", 123456789012345, "123456789012345"},
      {"", 1E15, "1E15"},
      {"", 0.0001, "0.0001"},
      {"", 0.00001, "1E-5"},
      {"", 0.1 + 0.2, "0.3"},
      {"", 1.7976931348623157E308, "1.79769313486232E308"},
      {"", 4.9406564584124654E-324, "4.94065645841247E-324"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.Value), c.Expected) << c.Value;
  EXPECT_EQ(FloatToStr(Nan), "NAN");
  EXPECT_EQ(FloatToStr(-Inf), "-INF");
}

TEST(FloatToStrF, FormatsAndPrecision) {
  EXPECT_EQ(FloatToStrF(1234.5678, ffFixed, 15, 2), "1234.57");
  EXPECT_EQ(FloatToStrF(1234.5678, ffNumber, 15, 1), "1,234.6");
  // The two numbers change meaning with the format. For ffExponent, 4 is the count of significant
  // digits and 2 the least number of exponent digits; for ffFixed and ffNumber the last one counts
  // decimals.
  EXPECT_EQ(FloatToStrF(1234.5678, ffExponent, 4, 2), "1.235E+03");
  // Four integer digits do not fit a precision of 3, so the general form switches to an exponent.
  EXPECT_EQ(FloatToStrF(1234.5678, ffGeneral, 3, 0), "1.23E3");
  EXPECT_EQ(FloatToStrF(-0.004, ffFixed, 15, 2), "0.00");
  // More integer digits than the precision: fixed notation gives way to the exponent form.
  EXPECT_EQ(FloatToStrF(1E20, ffFixed, 15, 2), "1.00000000000000E+020");
  EXPECT_EQ(FloatToStrF(-1234.5, ffCurrency, 15, 2, CommaSettings()), "-1.234,50 EUR");
  EXPECT_EQ(FloatToStrF(1234.5, ffCurrency, 15, 0, CommaSettings()), "1.235 EUR");
}

// Args refers to a temporary array that lives as long as the brace-initialised table holding the
// case; a copied FormatCase does not extend that life. A null Expected means the exact text cannot
// be known beforehand.
struct FormatCase {
  const char* Fmt;
  std::initializer_list<TVarRec> Args;
  const char* Expected;
};

TEST(Format, Specifiers) {
  int x = 0;
  const FormatCase cases[] = {
      {"%d", {42}, "42"},
      {"%5d|%-5d|", {42, 42}, "   42|42   |"},
      {"%.5d", {-12}, "-00012"},
      {"%d", {int64_t{-9223372036854775807} - 1}, "-9223372036854775808"},
      {"%u", {-1}, "18446744073709551615"},
      {"%x %.4x %X", {255, 255, 3054}, "FF 00FF BEE"},
      {"%s and %s", {"a", std::string("b")}, "a and b"},
      {"%1:s %0:s %s", {"a", "b"}, "b a b"},
      {"%*d|%-*d|", {4, 7, 3, 7}, "   7|7  |"},
      {"%*d|", {-3, 7}, "7  |"},
      {"%.*f", {3, 3.14159}, "3.142"},
      {"%f", {2.0 / 3}, "0.67"},
      {"%.0f", {2.5}, "3"},
      {"%8.2f|", {-3.14159}, "   -3.14|"},
      {"%.4f", {1.23456789}, "1.2346"},
      {"%e", {1000.0}, "1.00000000000000E+003"},
      {"%.3e", {-0.0012345}, "-1.23E-003"},
      {"%g", {0.1}, "0.1"},
      {"%g", {1E20}, "1E20"},
      {"%.3g", {1234.5}, "1.23E3"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {-1234567.891}, "-1,234,568"},
      {"%m", {1234.5}, "$1,234.50"},
      {"%m", {-1234.5}, "-$1,234.50"},
      {"%.3s|%5s|%-5s|", {"abcdef", "ab", "ab"}, "abc|   ab|ab   |"},
      {"%3s|", {"\u00e9t\u00e9"}, "\u00e9t\u00e9|"},
      {"%.2s", {"\u00e9t\u00e9"}, "\u00e9t"},
      {"%s", {'x'}, "x"},
      {"%s", {static_cast<const char*>(nullptr)}, ""},
      {"100%%", {}, "100%"},
      {"%p", {nullptr}, "0000000000000000"},
      {"%p", {&x}, nullptr},  // checked below: 16 hexadecimal digits
      {"%f", {Nan}, "NAN"},
      {"%D %S", {1, "a"}, "1 a"},
      {"%d %d %d", {TFloatFormat::ffNumber, true, uint8_t{200}}, "3 1 200"},
  };
  for (const auto& c : cases) {
    const std::string s = Format(c.Fmt, c.Args);
    if (c.Expected != nullptr) {
      EXPECT_EQ(s, c.Expected) << c.Fmt;
    } else {
      // The address differs from run to run, so only its shape is checked: 16 uppercase
      // hexadecimal digits.
      EXPECT_EQ(s.size(), 16u);
      EXPECT_EQ(s.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    }
  }
  const TVarRec args[] = {1, 2.5, "x"};
  EXPECT_EQ(Format("%d %.1f %s", std::span<const TVarRec>(args)), "1 2.5 x");
  EXPECT_EQ(Format("%.2n", {1234.5}, CommaSettings()), "1.234,50");
}

TEST(Format, ErrorsNameTheFormat) {
  struct ErrorCase {
    const char* Fmt;
    std::initializer_list<TVarRec> Args;
  };
  // Argument types are not converted to suit the specifier: %d refuses 1.5 and %f refuses the
  // integer 1. The others are malformed, such as "%.d" with no digits after the point, "%5" with
  // no type letter, or a width that is far too large.
  const ErrorCase invalid[] = {
      {"%d", {1.5}}, {"%f", {1}},  {"%s", {5}}, {"%p", {5}},       {"%x", {"a"}},       {"%", {}},
      {"%q", {1}},   {"%.d", {1}}, {"%5", {1}}, {"%*d", {"a", 1}}, {"%99999999d", {1}}, {"%-:d", {1}},
  };
  for (const auto& c : invalid) {
    try {
      Format(c.Fmt, c.Args);
      // ADD_FAILURE records the failure and carries on, so the remaining formats are still tried.
      ADD_FAILURE() << "no error for " << c.Fmt;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Format '" + std::string(c.Fmt) + "' invalid or incompatible with argument");
    }
  }
  try {
    Format("%d %d", {1});
    ADD_FAILURE() << "no error for a missing argument";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "No argument for format '%d %d'");
  }
  // The index is valid syntax but points past the single argument.
  EXPECT_THROW(Format("%5:d", {1}), EConvertError);
}

TEST(StrToFloat, ParsesWithTheSettingsSeparator) {
  struct Case {
    const char* Text;
    double Value;
  };
  // A value too small for a double becomes 0, as with 1E-400, whereas one too large, such as 1e400
  // below, is an error. A zero mantissa stays zero whatever its exponent.
  const Case valid[] = {{"1.5", 1.5}, {" -2.5e3 ", -2500}, {"+.5", 0.5},
                        {"5.", 5},    {"1E-400", 0},       {"0.000e999", 0},
                        {"007", 7},   {"-1e-2", -0.01},    {"1.7976931348623157e308", 1.7976931348623157e308}};
  for (const auto& c : valid) EXPECT_EQ(StrToFloat(c.Text), c.Value) << c.Text;
  for (const char* bad : {"", " ", "abc", ".", "1e", "1.2.3", "1,5", "1e400", "--1", "1 2", "0x10"}) {
    // A failed parse must leave the output variable untouched, so it starts at a value that no
    // parse here would give.
    double v = 42;
    EXPECT_FALSE(TryStrToFloat(bad, v)) << bad;
    EXPECT_EQ(v, 42);
    EXPECT_EQ(StrToFloatDef(bad, -1), -1);
  }
  EXPECT_EQ(StrToFloat("1,5", CommaSettings()), 1.5);
  double v = 0;
  // With a decimal comma in the settings the point is not accepted as an alternative.
  EXPECT_FALSE(TryStrToFloat("1.5", v, CommaSettings()));
  EXPECT_TRUE(std::isnan(StrToFloat("nan")));
  EXPECT_EQ(StrToFloat("-INF"), -Inf);
  // The general form reads back.
  for (double x : {0.1, -2.5, 1E20, 1.5E-7, 123456.789, 5E-324}) EXPECT_EQ(StrToFloat(FloatToStr(x)), x) << x;
  // The largest double prints a little above itself and still reads back.
  EXPECT_EQ(StrToFloat(FloatToStr(-std::numeric_limits<double>::max())), -std::numeric_limits<double>::max());
  // FloatToStr prints the largest double as 1.79769313486232E308, which exceeds it through
  // rounding and is still accepted. One more unit in the last digit is out of range.
  EXPECT_FALSE(TryStrToFloat("1.79769313486233E308", v));
  try {
    StrToFloat("abc");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'abc' is not a valid floating point value");
  }
}

TEST(StrToInt, DecimalHexAndRange) {
  EXPECT_EQ(StrToInt("42"), 42);
  EXPECT_EQ(StrToInt(" -17 "), -17);
  EXPECT_EQ(StrToInt("$FF"), 255);
  EXPECT_EQ(StrToInt("0x10"), 16);
  // Hexadecimal input may fill all 32 bits and is read as a bit pattern, so $FFFFFFFF is -1.
  // Decimal input is held to the signed range, which is why 2147483648 is refused below.
  EXPECT_EQ(StrToInt("$FFFFFFFF"), -1);
  EXPECT_EQ(StrToInt("-2147483648"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(StrToInt64("9223372036854775807"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<int64_t>::min());
  for (const char* bad : {"", "abc", "2147483648", "1.5", "$", "$1FFFFFFFF", "12a", "- 1"}) {
    int32_t v = 0;
    EXPECT_FALSE(TryStrToInt(bad, v)) << bad;
  }
  int64_t v64 = 0;
  EXPECT_FALSE(TryStrToInt64("9223372036854775808", v64));
  EXPECT_EQ(StrToIntDef("x", 7), 7);
  EXPECT_THROW(StrToInt("abc"), EConvertError);
  EXPECT_EQ(IntToStr(-5), "-5");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  // The argument is widened to 64 bits, so a negative number shows 16 digits.
  EXPECT_EQ(IntToHex(-1), "FFFFFFFFFFFFFFFF");
}

TEST(StringHelpers, TrimCaseAndCompare) {
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(UpperCase("abc\u00e9"), "ABC\u00e9");
  EXPECT_EQ(LowerCase("ABC"), "abc");
  EXPECT_TRUE(SameText("Hello", "hELLO"));
  EXPECT_FALSE(SameText("Hello", "Hell"));
}

TEST(Strings, ControlCharactersAreEscapedForMessages) {
  // The explicit length of 11 keeps the embedded zero byte, which would otherwise end the string
  // after "a".
  EXPECT_EQ(EscapeControlChars(std::string("a\0b\x1b[31m\n\t\x7f", 11)), "a\\u0000b\\u001B[31m\\n\\t\\u007F");
  EXPECT_EQ(EscapeControlChars("Grüße \"x\""), "Grüße \"x\"");
  // Unlike EscapeControlChars, this also escapes quotes and backslashes, because it puts quotes
  // around the result.
  EXPECT_EQ(QuotedForMessage("say \"hi\"\\\r"), "\"say \\\"hi\\\"\\\\\\r\"");
  // Long strings are cut at a character boundary.
  EXPECT_EQ(QuotedForMessage("abcdeé", 6), "\"abcde...\"");
  // Text exactly as long as the limit is not cut. The limit counts bytes: in the case above, "é"
  // takes bytes six and seven, so a limit of 6 falls back to five characters.
  EXPECT_EQ(QuotedForMessage("abc", 3), "\"abc\"");
}
