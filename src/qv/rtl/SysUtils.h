#pragma once
// Number formatting and parsing, printf-style formatting and small string helpers.
//
// Every routine that depends on separators, names or currency has two forms: one that reads the process-wide
// FormatSettings() and one that takes the settings explicitly. Floating-point text is always produced from the
// number's 15-significant-digit decimal form, so 1.005 formats as "1.01" with two decimals and values print the
// same on every platform.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace qv {

// Separators, names and currency conventions used by formatting and parsing.
struct TFormatSettings {
  // Separators are UTF-8 strings, so that multi-byte marks (a narrow no-break space, say) work.
  std::string DecimalSeparator = ".";
  std::string ThousandSeparator = ",";
  std::string DateSeparator = "/";
  std::string TimeSeparator = ":";
  std::string ShortDateFormat = "m/d/yyyy";
  std::string LongDateFormat = "dddd, mmmm d, yyyy";
  std::string ShortTimeFormat = "h:nn AMPM";
  std::string LongTimeFormat = "h:nn:ss AMPM";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
  // Day names start with Sunday, as DayOfWeek counts.
  std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  std::string CurrencyString = "$";
  // Placement of the currency string for positive amounts: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
  uint8_t CurrencyFormat = 0;
  // Negative amounts: 0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-", 4 "(1$)", 5 "-1$", 6 "1-$", 7 "1$-", 8 "-1 $",
  // 9 "-$ 1", 10 "1 $-", 11 "$ 1-", 12 "$ -1", 13 "1- $", 14 "($ 1)", 15 "(1 $)".
  uint8_t NegCurrFormat = 1;
  uint8_t CurrencyDecimals = 2;
};

// The process-wide settings; the application may change them. Not synchronised: change them at start-up.
TFormatSettings& FormatSettings();

// ---- Floating-point formatting

enum TFloatFormat : uint8_t { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Formats Value with a pattern of up to three sections "positive;negative;zero":
//   0  a digit, or a zero where the number has none        #  a digit, or nothing
//   .  the decimal point (the first one)                    ,  thousands separators (anywhere before the point)
//   E+ E- e+ e-  scientific notation; the 0s that follow give the minimum exponent digits (at most 4);
//                E+ always writes the exponent's sign, E- only a minus
//   '...' "..."  literal text; any other character is copied.
// The number is rounded half away from zero. A negative section writes no minus sign of its own; when the
// first section formats a negative number, a minus sign leads. A number that rounds to zero uses the zero
// section if there is one, and never gets a minus sign. An empty format or section gives FloatToStr.
// NaN gives "NAN", infinities "INF" and "-INF".
std::string FormatFloat(std::string_view Format, double Value);
std::string FormatFloat(std::string_view Format, double Value, const TFormatSettings& Settings);

// Precision is the number of significant digits (at most 15 are meaningful); Digits means, by format:
// ffGeneral and ffExponent the minimum exponent digits (0..4), ffFixed, ffNumber and ffCurrency the decimals.
// ffGeneral is the shortest form: fixed notation unless the number has more integer digits than Precision or
// is below 0.0001, then "1.5E-7" (exponent sign only when negative). ffExponent is "1.5000E+003". ffFixed
// falls back to ffExponent for numbers with more than Precision integer digits.
std::string FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits);
std::string FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits, const TFormatSettings& Settings);

// The general format with 15 significant digits: 0.1 -> "0.1", 1E20 -> "1E20", 1.5E-7 -> "1.5E-7".
std::string FloatToStr(double Value);
std::string FloatToStr(double Value, const TFormatSettings& Settings);

// Parses a decimal number with the settings' decimal separator, optional sign and exponent and surrounding
// blanks; also "NAN", "INF" and "-INF". No thousands separators. StrToFloat raises EConvertError
// "'abc' is not a valid floating point value".
double StrToFloat(std::string_view S);
double StrToFloat(std::string_view S, const TFormatSettings& Settings);
bool TryStrToFloat(std::string_view S, double& Value);
bool TryStrToFloat(std::string_view S, double& Value, const TFormatSettings& Settings);
double StrToFloatDef(std::string_view S, double Default);
double StrToFloatDef(std::string_view S, double Default, const TFormatSettings& Settings);

// ---- Integers

std::string IntToStr(int64_t Value);
// Upper-case hexadecimal with at least Digits digits; negative values as their 64-bit two's complement.
std::string IntToHex(int64_t Value, int Digits = 1);
// Decimal with optional sign, or hexadecimal with a "$" or "0x" prefix; blanks around are allowed.
// StrToInt raises EConvertError "'abc' is not a valid integer value", also when the number does not fit.
int32_t StrToInt(std::string_view S);
int64_t StrToInt64(std::string_view S);
bool TryStrToInt(std::string_view S, int32_t& Value);
bool TryStrToInt64(std::string_view S, int64_t& Value);
int32_t StrToIntDef(std::string_view S, int32_t Default);

// ---- Strings (ASCII case rules; other bytes are left as they are)

std::string Trim(std::string_view S);  // drops blanks and control characters at both ends
std::string TrimLeft(std::string_view S);
std::string TrimRight(std::string_view S);
std::string UpperCase(std::string_view S);
std::string LowerCase(std::string_view S);
bool SameText(std::string_view A, std::string_view B);
// S with every control character (below 0x20, and 0x7F) written as an escape (\n, \t, \r, \u001B, ...), so
// that a message built from outside input reaches a terminal or log as one line of printable text.
std::string EscapeControlChars(std::string_view S);
// S in double quotes for a message, with quotes, backslashes and control characters escaped as in JSON; a
// string longer than MaxBytes is cut (at a character boundary) and ends with "...".
std::string QuotedForMessage(std::string_view S, size_t MaxBytes = 80);

// ---- Format

// One argument of Format: an integer (enumerations count as their ordinal), a floating-point number, a string,
// a C string or a pointer.
class TVarRec {
 public:
  enum TKind : uint8_t { vkInt64, vkDouble, vkString, vkPChar, vkPointer };

  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, char>) TVarRec(T V)
  noexcept : FValue(static_cast<int64_t>(V)) {}
  template <class T>
  requires std::is_enum_v<T> TVarRec(T V)
  noexcept : FValue(static_cast<int64_t>(V)) {}
  template <class T>
  requires std::is_floating_point_v<T> TVarRec(T V)
  noexcept : FValue(static_cast<double>(V)) {}
  TVarRec(char C) : FValue(std::string(1, C)) {}
  TVarRec(std::string S) noexcept : FValue(std::move(S)) {}
  TVarRec(std::string_view S) : FValue(std::string(S)) {}
  TVarRec(const char* S) noexcept : FValue(S) {}
  template <class T>
  requires(!std::is_same_v<std::remove_cv_t<T>, char>) TVarRec(T* P)
  noexcept : FValue(static_cast<const void*>(P)) {}
  TVarRec(std::nullptr_t) noexcept : FValue(static_cast<const void*>(nullptr)) {}

  TKind Kind() const noexcept { return static_cast<TKind>(FValue.index()); }
  int64_t AsInt64() const { return std::get<vkInt64>(FValue); }
  double AsDouble() const { return std::get<vkDouble>(FValue); }
  // The text of a string or C string argument (a null C string is empty).
  std::string_view AsString() const;
  const void* AsPointer() const { return std::get<vkPointer>(FValue); }

 private:
  std::variant<int64_t, double, std::string, const char*, const void*> FValue;
};

// printf-style formatting. A specifier is "%" [index ":"] ["-"] [width] ["." precision] type, where index,
// width and precision may be "*" to take them from the next (integer) argument, and type is one of
//   d  decimal integer (precision: minimum digits)        u  unsigned decimal integer
//   x  upper-case hexadecimal (precision: minimum digits) p  pointer, as hexadecimal
//   e  scientific, precision significant digits (default 15), exponent with sign and 3 digits
//   f  fixed, precision decimals (default 2)               n  like f with thousands separators
//   g  shortest general form with precision significant digits (default 15)
//   m  money: the currency string placed by CurrencyFormat/NegCurrFormat, CurrencyDecimals by default
//   s  string (precision: maximum characters)             %% a percent sign
// Width pads with blanks on the left, or on the right with "-". An index sets the argument the specifier
// takes; the next specifiers continue after it. A malformed specifier or an argument of the wrong kind raises
// EConvertError "Format '...' invalid or incompatible with argument"; a missing argument "No argument for
// format '...'".
std::string Format(std::string_view Fmt, std::initializer_list<TVarRec> Args);
std::string Format(std::string_view Fmt, std::span<const TVarRec> Args);
std::string Format(std::string_view Fmt, std::initializer_list<TVarRec> Args, const TFormatSettings& Settings);
std::string Format(std::string_view Fmt, std::span<const TVarRec> Args, const TFormatSettings& Settings);

}  // namespace qv
