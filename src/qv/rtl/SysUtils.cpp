/*
 * Turns numbers into text and back, expands format strings with typed arguments, and trims, folds
 * and escapes strings. A finite double is first reduced to decimal digits by ToDecimal, and all
 * later rounding works on those digits, not on the binary value. FormatFloat splits its pattern
 * into sections, analyses one, prepares the digits and renders them; Format walks its string once
 * with a TFormatter, which sends floating-point arguments through FloatToStrF. Overloads without a
 * settings parameter read the one shared FormatSettings object. On bad text the Try functions
 * return false, the plain ones raise EConvertError and the Def ones return the default.
 */
#include "qv/rtl/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "qv/rtl/Exceptions.h"

namespace qv {

// The object is built on first use and handed out by reference, so a change made through it
// affects all later calls that pass no settings of their own.
TFormatSettings& FormatSettings() {
  static TFormatSettings Settings;
  return Settings;
}

// Any kind other than vkString must be vkPChar here, because std::get throws for another
// alternative; Convert checks the kind before it calls this. A null pointer reads as empty text.
std::string_view TVarRec::AsString() const {
  if (const auto* s = std::get_if<vkString>(&FValue)) return *s;
  const char* p = std::get<vkPChar>(FValue);
  return p != nullptr ? std::string_view(p) : std::string_view();
}

namespace {

// ---- Decimal digits of a double

constexpr int MaxSignificantDigits = 15;

// A finite number as decimal digits: value = 0.Digits x 10^Exponent. Digits has no leading and no trailing
// zeros; it is empty for zero.
struct TDecimal {
  // Set for -0.0 too, so code that writes a sign has to look at IsZero as well.
  bool Negative = false;
  std::string Digits;
  // Counts from a point placed before the first digit: 123.45 is Digits "12345" with Exponent 3,
  // and 0.00123 is "123" with Exponent -2.
  int Exponent = 0;

  bool IsZero() const noexcept { return Digits.empty(); }
};

// Dropping zeros on the right leaves the value alone because the digits stand after the point.
// Digits that are all zeros become empty, which is the form of zero.
void StripTrailingZeros(TDecimal& D) {
  size_t n = D.Digits.find_last_not_of('0');
  D.Digits.resize(n == std::string::npos ? 0 : n + 1);
}

// Keeps the first Keep significant digits, rounding half away from zero. Keep may be zero or negative (the
// number then rounds to zero, or to one unit of the first dropped place).
void RoundDigits(TDecimal& D, int Keep) {
  if (D.Digits.empty()) return;
  if (Keep >= static_cast<int>(D.Digits.size())) {
    StripTrailingZeros(D);
    return;
  }
  // The first kept place lies at least two places above the leading digit, so the number is below
  // half a unit. 0.04 with no decimals has Exponent -1, hence Keep -1, and becomes zero.
  if (Keep < 0) {
    D.Digits.clear();
    return;
  }
  // Read before the resize cuts this digit off. With Keep 0 it is the leading digit: 0.7 rounds up
  // to "1" with Exponent 1, which is 1.
  bool up = D.Digits[Keep] >= '5';
  D.Digits.resize(Keep);
  if (up) {
    // The carry turns trailing nines into zeros until a digit can take it.
    int i = Keep - 1;
    while (i >= 0 && D.Digits[i] == '9') D.Digits[i--] = '0';
    if (i >= 0) {
      ++D.Digits[i];
    } else {
      // All kept digits were nines, or none were kept, so the number gains a place: 9.96 with Keep
      // 2 goes from "99" to "00", then to "100" with Exponent 2, which is 10.
      D.Digits.insert(D.Digits.begin(), '1');
      ++D.Exponent;
    }
  }
  StripTrailingZeros(D);
}

// The 15-significant-digit decimal form of a finite number. The binary value is printed with 25 digits and
// then rounded half away from zero, so that a number written as 1.005 (stored slightly below) counts as 1.005.
TDecimal ToDecimal(double V) {
  TDecimal D;
  // signbit also sees the sign of -0.0, which a comparison with 0 would miss.
  D.Negative = std::signbit(V);
  if (V == 0) return D;
  char buf[64];
  // One digit before the point and 24 after it. For 1.005 the digits begin 1.00499999999999989,
  // and the cut to 15 digits below turns them into "1005".
  std::snprintf(buf, sizeof buf, "%.24e", std::fabs(V));
  const char* p = buf;
  // Takes the digits and skips whatever decimal point the C locale prints.
  for (; *p != '\0' && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') D.Digits += *p;
  // printf puts one digit before the point while TDecimal puts none, hence the 1 added.
  D.Exponent = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
  RoundDigits(D, MaxSignificantDigits);
  return D;
}

// Integer digits of D in fixed notation ("" when |D| < 1).
std::string IntegerDigits(const TDecimal& D) {
  if (D.Exponent <= 0 || D.IsZero()) return {};
  const size_t e = static_cast<size_t>(D.Exponent);
  if (D.Digits.size() >= e) return D.Digits.substr(0, e);
  // The stripped zeros come back here: "12" with Exponent 5 gives "12000".
  return D.Digits + std::string(e - D.Digits.size(), '0');
}

// Fraction digits of D in fixed notation, without trailing zeros.
std::string FractionDigits(const TDecimal& D) {
  if (D.IsZero()) return {};
  if (D.Exponent >= 0) {
    const size_t e = static_cast<size_t>(D.Exponent);
    return D.Digits.size() > e ? D.Digits.substr(e) : std::string();
  }
  // A negative Exponent counts the zeros between the point and the first digit: "5" with Exponent
  // -2 gives "005", the fraction of 0.005.
  return std::string(static_cast<size_t>(-D.Exponent), '0') + D.Digits;
}

// MinDigits is a minimum; a longer number is not cut.
std::string ZeroPadded(uint64_t N, int MinDigits) {
  std::string s = std::to_string(N);
  if (static_cast<int>(s.size()) < MinDigits) s.insert(0, static_cast<size_t>(MinDigits) - s.size(), '0');
  return s;
}

// Inserts Sep between groups of three integer digits.
std::string Grouped(const std::string& Digits, const std::string& Sep) {
  if (Sep.empty() || Digits.size() <= 3) return Digits;
  std::string out;
  out.reserve(Digits.size() + Digits.size() / 3 * Sep.size());
  for (size_t i = 0; i < Digits.size(); ++i) {
    // A separator goes in wherever the digits still to come are a multiple of three: "1234567"
    // gets one before the 2 and one before the 5.
    if (i > 0 && (Digits.size() - i) % 3 == 0) out += Sep;
    out += Digits[i];
  }
  return out;
}

// NaN and the infinities have no decimal digits, so the formatting functions return this text
// before calling ToDecimal, whatever pattern or style was asked for.
std::string SpecialText(double V) {
  if (std::isnan(V)) return "NAN";
  return V > 0 ? "INF" : "-INF";
}

int Clamp(int V, int Lo, int Hi) { return V < Lo ? Lo : (V > Hi ? Hi : V); }

// ---- FloatToStrF

std::string GeneralText(TDecimal D, int Precision, int ExpDigits, const TFormatSettings& S) {
  RoundDigits(D, Precision);
  // Tested before the sign is written, so -0.0 gives "0".
  if (D.IsZero()) return "0";
  std::string out = D.Negative ? "-" : "";
  // Fixed notation serves numbers from 0.0001 (Exponent -3) up to Precision integer digits. With
  // Precision 15, 1E14 is written out in full, while 1E15 has Exponent 16 and becomes "1E15".
  if (D.Exponent > Precision || D.Exponent < -3) {
    out += D.Digits[0];
    if (D.Digits.size() > 1) out += S.DecimalSeparator + D.Digits.substr(1);
    // One digit stands before the point here, so the printed exponent is one less than D.Exponent.
    const int e = D.Exponent - 1;
    out += e < 0 ? "E-" : "E";
    out += ZeroPadded(static_cast<uint64_t>(std::abs(e)), ExpDigits);
    return out;
  }
  std::string ip = IntegerDigits(D);
  out += ip.empty() ? "0" : ip;
  std::string fp = FractionDigits(D);
  if (!fp.empty()) out += S.DecimalSeparator + fp;
  return out;
}

std::string ExponentText(TDecimal D, int Precision, int ExpDigits, const TFormatSettings& S) {
  RoundDigits(D, Precision);
  std::string m = D.Digits;
  // Rounding left at most Precision digits, so this only pads. For zero it supplies all the
  // digits.
  m.resize(static_cast<size_t>(Precision), '0');
  std::string out = D.IsZero() || !D.Negative ? "" : "-";
  out += m[0];
  if (Precision > 1) out += S.DecimalSeparator + m.substr(1);
  const int e = D.IsZero() ? 0 : D.Exponent - 1;
  out += e < 0 ? "E-" : "E+";
  out += ZeroPadded(static_cast<uint64_t>(std::abs(e)), ExpDigits);
  return out;
}

// Fixed notation with exactly Decimals decimals; Grouping inserts thousands separators. Negative is left to
// the caller (the sign is not written); Zero tells whether the rounded number is zero.
std::string FixedDigits(TDecimal D, int Decimals, bool Grouping, const TFormatSettings& S, bool& Zero) {
  // Exponent counts the integer digits, so adding Decimals gives the significant digits to keep.
  // 12.345 with 2 decimals keeps 2 + 2 = 4 digits and becomes 12.35.
  RoundDigits(D, D.Exponent + Decimals);
  Zero = D.IsZero();
  std::string ip = IntegerDigits(D);
  if (ip.empty()) ip = "0";
  std::string out = Grouping ? Grouped(ip, S.ThousandSeparator) : ip;
  if (Decimals > 0) {
    std::string fp = FractionDigits(D);
    // The fraction has at most Decimals digits after the rounding, so this adds the stripped zeros
    // and cuts nothing.
    fp.resize(static_cast<size_t>(Decimals), '0');
    out += S.DecimalSeparator + fp;
  }
  return out;
}

std::string CurrencyText(const TDecimal& D, int Decimals, const TFormatSettings& S) {
  bool zero = false;
  const std::string n = FixedDigits(D, Decimals, true, S, zero);
  const std::string& c = S.CurrencyString;
  // The sign is judged after rounding: -0.001 with 2 decimals takes the positive layout.
  if (zero || !D.Negative) {
    switch (S.CurrencyFormat) {
      case 1:
        return n + c;
      case 2:
        return c + " " + n;
      case 3:
        return n + " " + c;
      default:
        return c + n;
    }
  }
  // n carries no sign, so each layout places its own minus or parentheses. Values outside the
  // listed ones fall to the default, a minus before currency and number.
  switch (S.NegCurrFormat) {
    case 0:
      return "(" + c + n + ")";
    case 2:
      return c + "-" + n;
    case 3:
      return c + n + "-";
    case 4:
      return "(" + n + c + ")";
    case 5:
      return "-" + n + c;
    case 6:
      return n + "-" + c;
    case 7:
      return n + c + "-";
    case 8:
      return "-" + n + " " + c;
    case 9:
      return "-" + c + " " + n;
    case 10:
      return n + " " + c + "-";
    case 11:
      return c + " " + n + "-";
    case 12:
      return c + " -" + n;
    case 13:
      return n + "- " + c;
    case 14:
      return "(" + c + " " + n + ")";
    case 15:
      return "(" + n + " " + c + ")";
    default:
      return "-" + c + n;
  }
}

// ---- FormatFloat patterns

// Splits a pattern into at most three sections at ';' outside quotes.
std::vector<std::string_view> SplitSections(std::string_view F) {
  // The sections are views into F and last no longer than its text. There is at least one section,
  // possibly empty.
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i < F.size(); ++i) {
    const char c = F[i];
    if (c == '"' || c == '\'') {
      const size_t j = F.find(c, i + 1);
      // Jumps to the closing quote; an unclosed quote runs to the end of the pattern. Analyse
      // skips quoted text by the same rule.
      i = j == std::string_view::npos ? F.size() : j;
    } else if (c == ';' && out.size() < 2) {
      // After two splits a further ';' stays in the third section and is printed as it stands.
      out.push_back(F.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(F.substr(start));
  return out;
}

// What one section asks for.
struct TPattern {
  int IntPlaces = 0;      // digit placeholders before the decimal point
  int MinIntDigits = 0;   // placeholders from the first '0' before the point up to the point
  int FracPlaces = 0;     // digit placeholders after the point
  int MinFracDigits = 0;  // placeholders after the point up to the last '0'
  bool Thousands = false;
  bool HasPlaceholders = false;
  bool Scientific = false;
  size_t ExpPos = 0;  // the exponent specifier "E+00" in the section text
  size_t ExpLen = 0;
  int ExpDigits = 0;
  bool ExpPlus = false;
};

// "#,##0.00" gives IntPlaces 4, MinIntDigits 1, FracPlaces 2, MinFracDigits 2 and Thousands. The
// scan ends at an exponent specifier, so placeholders after it are not counted; RenderSection
// prints them literally.
TPattern Analyse(std::string_view S) {
  TPattern P;
  bool afterPoint = false;
  int firstZero = -1;
  for (size_t i = 0; i < S.size() && !P.Scientific; ++i) {
    const char c = S[i];
    switch (c) {
      case '"':
      case '\'': {
        const size_t j = S.find(c, i + 1);
        i = j == std::string_view::npos ? S.size() : j;
        break;
      }
      case '0':
      case '#':
        P.HasPlaceholders = true;
        if (!afterPoint) {
          if (c == '0' && firstZero < 0) firstZero = P.IntPlaces;
          ++P.IntPlaces;
        } else {
          ++P.FracPlaces;
          // Overwritten by each later '0', so a '#' standing before a '0' is mandatory as well:
          // "0.0#0" asks for at least 3 decimals.
          if (c == '0') P.MinFracDigits = P.FracPlaces;
        }
        break;
      case '.':
        afterPoint = true;
        break;
      case ',':
        if (!afterPoint) P.Thousands = true;
        break;
      case 'E':
      case 'e':
        // An 'E' counts as a specifier only with a sign and at least one '0' after it; otherwise
        // it remains literal text.
        if (i + 1 < S.size() && (S[i + 1] == '+' || S[i + 1] == '-')) {
          size_t j = i + 2;
          int n = 0;
          while (j < S.size() && S[j] == '0' && n < 4) {
            ++j;
            ++n;
          }
          if (n > 0) {
            P.Scientific = true;
            P.ExpPos = i;
            P.ExpLen = j - i;
            P.ExpDigits = n;
            P.ExpPlus = S[i + 1] == '+';
          }
        }
        break;
      default:
        break;
    }
  }
  // Everything from the first '0' rightwards is mandatory: "#0##" has IntPlaces 4 and firstZero 1,
  // so at least 3 digits are printed.
  P.MinIntDigits = firstZero < 0 ? 0 : P.IntPlaces - firstZero;
  return P;
}

// The digits a section prints for a number, after rounding to the section's places.
struct TRendered {
  std::string Int;   // integer digits, padded to the minimum
  std::string Frac;  // fraction digits to print
  int Exponent = 0;  // scientific notation only
  // Judged after rounding. FormatFloat uses it to switch to the zero section and to leave out the
  // minus.
  bool Zero = true;
};

TRendered Prepare(const TPattern& P, TDecimal D) {
  TRendered R;
  if (P.Scientific) {
    // Without any placeholder one digit is kept, so that the number is not rounded away.
    const int ip = (P.IntPlaces == 0 && P.FracPlaces == 0) ? 1 : P.IntPlaces;
    RoundDigits(D, ip + P.FracPlaces);
    R.Zero = D.IsZero();
    std::string m = D.Digits;
    // Restores stripped zeros so that the split below always finds ip digits.
    m.resize(static_cast<size_t>(ip + P.FracPlaces), '0');
    R.Int = m.substr(0, static_cast<size_t>(ip));
    R.Frac = m.substr(static_cast<size_t>(ip));
    if (R.Zero) {
      // The padding made zeros here; the minimum width below puts back as many as the section asks
      // for.
      R.Int.clear();
    } else {
      // ip digits move in front of the point, so the exponent falls by as many. 12345 has Exponent
      // 5: "0.00E+00" gives 1.23E+04, and "00.0E+0" gives 12.3E+3.
      R.Exponent = D.Exponent - ip;
    }
  } else {
    RoundDigits(D, D.Exponent + P.FracPlaces);
    R.Zero = D.IsZero();
    R.Int = IntegerDigits(D);
    R.Frac = FractionDigits(D);
  }
  // Scientific digits were padded above, so zeros that only '#' places would show are removed
  // before the mandatory ones are added.
  size_t keep = R.Frac.find_last_not_of('0');
  R.Frac.resize(keep == std::string::npos ? 0 : keep + 1);
  if (static_cast<int>(R.Frac.size()) < P.MinFracDigits) R.Frac.resize(static_cast<size_t>(P.MinFracDigits), '0');
  // Scientific notation shows at least one integer digit. In fixed notation the minimum may be 0,
  // so "#.##" prints 0.5 as ".5".
  const int minInt = P.Scientific ? std::max(P.MinIntDigits, 1) : P.MinIntDigits;
  if (static_cast<int>(R.Int.size()) < minInt) R.Int.insert(0, static_cast<size_t>(minInt) - R.Int.size(), '0');
  return R;
}

// Walks the section again and fills in the digits from Prepare. P must come from Analyse on the
// same text, because ExpPos and IntPlaces refer to it.
std::string RenderSection(std::string_view S, const TPattern& P, const TRendered& R, bool Minus,
                          const TFormatSettings& FS) {
  std::string out = Minus ? "-" : "";
  const int intLen = static_cast<int>(R.Int.size());
  const bool grouping = P.Thousands && !P.Scientific;
  auto emitDigit = [&](int Pos) {  // Pos: 1-based from the right of the integer digits
    out += R.Int[static_cast<size_t>(intLen - Pos)];
    // The separator follows a digit that has a multiple of three digits to its right, the fourth
    // or seventh from the right for example.
    if (grouping && Pos > 1 && (Pos - 1) % 3 == 0) out += FS.ThousandSeparator;
  };
  int intSeen = 0, fracSeen = 0;
  bool afterPoint = false;
  for (size_t i = 0; i < S.size(); ++i) {
    const char c = S[i];
    if (P.Scientific && i == P.ExpPos) {
      // The letter keeps the case used in the pattern. A minus is written for "E-" and "E+" alike,
      // a plus just for "E+".
      out += S[i];
      if (R.Exponent < 0) {
        out += '-';
      } else if (P.ExpPlus) {
        out += '+';
      }
      out += ZeroPadded(static_cast<uint64_t>(std::abs(R.Exponent)), P.ExpDigits);
      // Stops on the last character of the specifier; the loop's own step then leaves it.
      i += P.ExpLen - 1;
      continue;
    }
    // Past the exponent, digits, points and commas are ordinary text.
    const bool literalZone = P.Scientific && i > P.ExpPos;
    if (c == '"' || c == '\'') {
      const size_t j = S.find(c, i + 1);
      const size_t end = j == std::string_view::npos ? S.size() : j;
      out.append(S.substr(i + 1, end - i - 1));
      i = end;
    } else if (literalZone) {
      out += c;
    } else if (c == '0' || c == '#') {
      if (!afterPoint) {
        // Place of this placeholder counted from the right, matching emitDigit. Literals can thus
        // stand between digits: 1234 with "00-00" gives "12-34".
        const int pos = P.IntPlaces - intSeen;
        // The first placeholder also takes the digits that have no placeholder: "0" prints all of
        // 1234.
        if (intSeen == 0)
          for (int q = intLen; q > pos; --q) emitDigit(q);
        // A place to the left of the number prints nothing. Mandatory places do have a digit,
        // since Prepare padded Int.
        if (pos <= intLen) emitDigit(pos);
        ++intSeen;
      } else {
        if (fracSeen < static_cast<int>(R.Frac.size())) out += R.Frac[static_cast<size_t>(fracSeen)];
        ++fracSeen;
      }
    } else if (c == '.') {
      if (!afterPoint) {
        afterPoint = true;
        // A section such as ".00" has no integer placeholder to carry the integer digits, so they
        // go out before the point: 12.5 gives "12.50".
        if (P.IntPlaces == 0 && P.HasPlaceholders)
          for (int q = intLen; q > 0; --q) emitDigit(q);
        // The separator disappears with the fraction: 5 with "0.##" gives "5".
        if (!R.Frac.empty()) out += FS.DecimalSeparator;
      }
    } else if (c != ',') {
      out += c;
    }
  }
  return out;
}

// ---- Number parsing helpers

std::string_view TrimView(std::string_view S) {
  // Blanks and control characters up to ' ' are cut at both ends. The cast to unsigned keeps bytes
  // from 0x80 up, which a signed char would make negative and thus trim.
  size_t b = 0, e = S.size();
  while (b < e && static_cast<unsigned char>(S[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(S[e - 1]) <= ' ') --e;
  return S.substr(b, e - b);
}

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// Parses an optionally signed decimal or "$"/"0x" hexadecimal integer. Decimal numbers must lie in
// [Lo, Hi]; hexadecimal ones may have up to HexDigits digits and are read as two's complement of that width.
bool ParseInteger(std::string_view S, int64_t Lo, int64_t Hi, int HexDigits, int64_t& Value) {
  // Value is written on success alone.
  std::string_view t = TrimView(S);
  bool neg = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    neg = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return false;
  if (t[0] == '$' || (t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))) {
    t.remove_prefix(t[0] == '$' ? 1 : 2);
    // The digit limit also keeps the shifts below from pushing bits out of u.
    if (t.empty() || static_cast<int>(t.size()) > HexDigits) return false;
    uint64_t u = 0;
    for (char c : t) {
      const int h = HexValue(c);
      if (h < 0) return false;
      u = u << 4 | static_cast<uint64_t>(h);
    }
    // Sign extension for the narrower width: with 8 digits "$FFFFFFFF" has bit 31 set, so the
    // upper 32 bits are filled and the result is -1. A width of 16 needs none, and a shift by 64
    // bits would be undefined.
    if (HexDigits < 16 && (u >> (HexDigits * 4 - 1)) != 0) u |= ~uint64_t{0} << (HexDigits * 4);
    int64_t v = static_cast<int64_t>(u);
    if (neg) v = static_cast<int64_t>(uint64_t{0} - u);
    Value = v;
    return true;
  }
  uint64_t u = 0;
  // The largest magnitude allowed. Negating Lo as unsigned also works for the smallest int64,
  // whose positive counterpart does not fit in int64.
  const uint64_t limit = neg ? uint64_t{0} - static_cast<uint64_t>(Lo) : static_cast<uint64_t>(Hi);
  for (char c : t) {
    if (!IsDigit(c)) return false;
    const uint64_t d = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, so u cannot wrap. With limit 2147483647 and u 214748364, a 7 gives
    // (limit - 7) / 10 = 214748364 and passes; an 8 gives 214748363 and fails.
    if (u > (limit - d) / 10) return false;
    u = u * 10 + d;
  }
  Value = neg ? static_cast<int64_t>(uint64_t{0} - u) : static_cast<int64_t>(u);
  return true;
}

// ---- Format helpers

size_t CodePoints(std::string_view S) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), one for each character
  // start.
  size_t n = 0;
  for (char c : S)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// The first MaxPoints code points of S.
std::string_view LeadingCodePoints(std::string_view S, size_t MaxPoints) {
  size_t n = 0;
  for (size_t i = 0; i < S.size(); ++i) {
    if ((static_cast<unsigned char>(S[i]) & 0xC0) != 0x80) {
      // Cuts just before the start of the next character, so the last one kept has all its bytes.
      if (n == MaxPoints) return S.substr(0, i);
      ++n;
    }
  }
  return S;
}

std::string Hex(uint64_t U, int MinDigits) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string s;
  // The body runs at least once, so 0 gives "0".
  do {
    s.insert(s.begin(), Digits[U & 15]);
    U >>= 4;
  } while (U != 0);
  if (static_cast<int>(s.size()) < MinDigits) s.insert(0, static_cast<size_t>(MinDigits) - s.size(), '0');
  return s;
}

// Width and precision beyond this are taken for a mistake rather than a request for megabytes of blanks.
constexpr int MaxFormatNumber = 65536;

// Expands one format string whose specifiers read %[index:][-][width][.precision]type. It keeps
// views and a reference rather than copies, so string, arguments and settings must outlive it, and
// Run is meant for one pass because FPos stays at the end.
class TFormatter {
 public:
  TFormatter(std::string_view Fmt, std::span<const TVarRec> Args, const TFormatSettings& Settings)
      : FFmt(Fmt), FArgs(Args), FSettings(Settings) {}

  std::string Run() {
    std::string out;
    while (FPos < FFmt.size()) {
      const char c = FFmt[FPos++];
      if (c != '%') {
        out += c;
      } else if (FPos < FFmt.size() && FFmt[FPos] == '%') {
        out += '%';
        ++FPos;
      } else {
        out += Specifier();
      }
    }
    return out;
  }

 private:
  [[noreturn]] void Invalid() const {
    throw EConvertError("Format '" + std::string(FFmt) + "' invalid or incompatible with argument");
  }

  // Both values and '*' numbers are taken through here, so a '*' uses up an argument ahead of the
  // value it applies to.
  const TVarRec& NextArg() {
    if (FArgIndex >= FArgs.size()) throw EConvertError("No argument for format '" + std::string(FFmt) + "'");
    return FArgs[FArgIndex++];
  }

  // Reads digits or '*' (an integer argument); false when neither is there.
  bool Number(int& Value) {
    if (FPos < FFmt.size() && FFmt[FPos] == '*') {
      ++FPos;
      const TVarRec& a = NextArg();
      if (a.Kind() != TVarRec::vkInt64) Invalid();
      const int64_t v = a.AsInt64();
      // Checked while still 64 bits wide, before the cast could lose the upper part.
      if (v > MaxFormatNumber || v < -MaxFormatNumber) Invalid();
      Value = static_cast<int>(v);
      return true;
    }
    if (FPos >= FFmt.size() || !IsDigit(FFmt[FPos])) return false;
    int v = 0;
    while (FPos < FFmt.size() && IsDigit(FFmt[FPos])) {
      v = v * 10 + (FFmt[FPos++] - '0');
      // Checked after each digit, which stops a long row of digits before v can overflow.
      if (v > MaxFormatNumber) Invalid();
    }
    Value = v;
    return true;
  }

  std::string Specifier() {
    int width = 0, prec = -1, num = 0;
    bool left = false;
    // A leading number may be an argument index or a width, and the ':' after it decides. In
    // "%1:8.2f" the 1 is the index, then width 8 and precision 2 are read.
    bool haveNum = Number(num);
    if (haveNum && FPos < FFmt.size() && FFmt[FPos] == ':') {
      if (num < 0) Invalid();
      // Later specifiers go on from this argument. An index past the end is noticed when NextArg
      // is called.
      FArgIndex = static_cast<size_t>(num);
      ++FPos;
      haveNum = false;
    }
    if (haveNum) {
      width = num;
    } else {
      if (FPos < FFmt.size() && FFmt[FPos] == '-') {
        left = true;
        ++FPos;
      }
      // The width is optional: when there is no number it stays 0 and no padding is done.
      Number(width);
    }
    if (width < 0) {  // a negative width from an argument left-justifies
      left = true;
      width = -width;
    }
    if (FPos < FFmt.size() && FFmt[FPos] == '.') {
      ++FPos;
      // A point needs a number after it. A negative one from '*' counts as no precision, since
      // Convert tests for values below 0.
      if (!Number(prec)) Invalid();
    }
    if (FPos >= FFmt.size()) Invalid();
    // Setting this bit turns an ASCII capital into its small letter, so %D and %d are the same.
    const char type = static_cast<char>(FFmt[FPos++] | 0x20);
    std::string text = Convert(type, prec);
    // Width is counted in characters rather than bytes, so an accented letter in UTF-8 takes one
    // column.
    const size_t len = CodePoints(text);
    if (width > 0 && len < static_cast<size_t>(width)) {
      const std::string pad(static_cast<size_t>(width) - len, ' ');
      text = left ? text + pad : pad + text;
    }
    return text;
  }

  // The argument's kind must match the type letter exactly: an integer passed for %f raises, as
  // does a double passed for %d.
  std::string Convert(char Type, int Prec) {
    switch (Type) {
      case 'd':
      case 'u':
      case 'x': {
        const TVarRec& a = NextArg();
        if (a.Kind() != TVarRec::vkInt64) Invalid();
        const int64_t v = a.AsInt64();
        const int minDigits = Prec < 0 ? 0 : Prec;
        // x and u show a negative number as its 64-bit two's complement; -1 gives sixteen F digits
        // with x.
        if (Type == 'x') return Hex(static_cast<uint64_t>(v), minDigits);
        if (Type == 'u') return ZeroPadded(static_cast<uint64_t>(v), minDigits);
        // The magnitude is formed in unsigned arithmetic because the smallest int64 cannot be
        // negated as a signed number.
        const uint64_t mag = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        return (v < 0 ? "-" : "") + ZeroPadded(mag, minDigits);
      }
      case 'e':
      case 'f':
      case 'g':
      case 'n':
      case 'm': {
        const TVarRec& a = NextArg();
        if (a.Kind() != TVarRec::vkDouble) Invalid();
        const double v = a.AsDouble();
        switch (Type) {
          case 'e':
            // For e and g the precision means significant digits; for f, n and m it means
            // decimals.
            return FloatToStrF(v, ffExponent, Prec < 0 ? 15 : Prec, 3, FSettings);
          case 'f':
            return FloatToStrF(v, ffFixed, 15, Prec < 0 ? 2 : Prec, FSettings);
          case 'g':
            return FloatToStrF(v, ffGeneral, Prec < 0 ? 15 : Prec, 0, FSettings);
          case 'n':
            return FloatToStrF(v, ffNumber, 15, Prec < 0 ? 2 : Prec, FSettings);
          default:
            return FloatToStrF(v, ffCurrency, 15, Prec < 0 ? FSettings.CurrencyDecimals : Prec, FSettings);
        }
      }
      case 's': {
        const TVarRec& a = NextArg();
        if (a.Kind() != TVarRec::vkString && a.Kind() != TVarRec::vkPChar) Invalid();
        const std::string_view s = a.AsString();
        // For strings the precision is the largest number of characters to take.
        return std::string(Prec < 0 ? s : LeadingCodePoints(s, static_cast<size_t>(Prec)));
      }
      case 'p': {
        const TVarRec& a = NextArg();
        if (a.Kind() != TVarRec::vkPointer) Invalid();
        // Padded to the full width of a pointer, two hex digits for each byte.
        return Hex(reinterpret_cast<uintptr_t>(a.AsPointer()), static_cast<int>(2 * sizeof(void*)));
      }
      default:
        Invalid();
    }
  }

  std::string_view FFmt;
  std::span<const TVarRec> FArgs;
  const TFormatSettings& FSettings;
  // Next unread byte of FFmt.
  size_t FPos = 0;
  // Next argument to take; an explicit index resets it.
  size_t FArgIndex = 0;
};

}  // namespace

// ---- Floating-point formatting

std::string FormatFloat(std::string_view Format, double Value) { return FormatFloat(Format, Value, FormatSettings()); }

std::string FormatFloat(std::string_view Format, double Value, const TFormatSettings& Settings) {
  if (!std::isfinite(Value)) return SpecialText(Value);
  const std::vector<std::string_view> sections = SplitSections(Format);
  // An empty section counts as absent, so "0.00;;0" has a zero section but no negative one.
  auto usable = [&](size_t I) { return I < sections.size() && !sections[I].empty(); };
  const TDecimal d = ToDecimal(Value);
  size_t index = 0;
  bool minus = false;
  if (d.IsZero()) {
    if (usable(2)) index = 2;
  } else if (d.Negative) {
    if (usable(1)) {
      // A negative section gets no automatic minus and has to show the sign itself: "0;(0)" prints
      // -5 as "(5)".
      index = 1;
    } else {
      minus = true;
    }
  }
  // Reached when the first section is needed but empty, as with an empty pattern.
  if (!usable(index)) return FloatToStr(Value, Settings);
  TPattern p = Analyse(sections[index]);
  TRendered r = Prepare(p, d);
  // A small number can vanish in the rounding. It then moves to the zero section: 0.001 with
  // "0.00;;none" prints what the third section says.
  if (r.Zero && !d.IsZero() && usable(2)) {
    index = 2;
    p = Analyse(sections[index]);
    r = Prepare(p, TDecimal{});
  }
  // The minus is dropped when nothing is left of the number: -0.001 with "0.00" gives "0.00".
  return RenderSection(sections[index], p, r, minus && !r.Zero, Settings);
}

std::string FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits) {
  return FloatToStrF(Value, Format, Precision, Digits, FormatSettings());
}

std::string FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits, const TFormatSettings& Settings) {
  if (!std::isfinite(Value)) return SpecialText(Value);
  const TDecimal d = ToDecimal(Value);
  const int prec = Clamp(Precision, 1, MaxSignificantDigits);
  // Digits means decimals for the fixed, number and currency styles, and exponent digits for the
  // general and exponent styles, where it is limited to 4.
  const int decimals = Clamp(Digits, 0, MaxFormatNumber);
  switch (Format) {
    case ffGeneral:
      return GeneralText(d, prec, Clamp(Digits, 0, 4), Settings);
    case ffExponent:
      return ExponentText(d, prec, Clamp(Digits, 0, 4), Settings);
    case ffCurrency:
      return CurrencyText(d, decimals, Settings);
    case ffFixed:
    case ffNumber: {
      // More integer digits than the precision covers would be filled with zeros, so exponent
      // notation is used instead: 1E15 with precision 15 gives 1.00000000000000E+015. The currency
      // style has no such switch.
      if (d.Exponent > prec) return ExponentText(d, prec, 3, Settings);
      bool zero = false;
      std::string s = FixedDigits(d, decimals, Format == ffNumber, Settings, zero);
      return d.Negative && !zero ? "-" + s : s;
    }
  }
  // For a Format value outside the cases above.
  return GeneralText(d, prec, 0, Settings);
}

std::string FloatToStr(double Value) { return FloatToStr(Value, FormatSettings()); }

std::string FloatToStr(double Value, const TFormatSettings& Settings) {
  return FloatToStrF(Value, ffGeneral, MaxSignificantDigits, 0, Settings);
}

// ---- Parsing

bool TryStrToFloat(std::string_view S, double& Value) { return TryStrToFloat(S, Value, FormatSettings()); }

// Reads the text by hand with the separator from Settings, then lets std::from_chars do the
// conversion. Value is written when true is returned and left alone otherwise.
bool TryStrToFloat(std::string_view S, double& Value, const TFormatSettings& Settings) {
  std::string_view t = TrimView(S);
  bool neg = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    neg = t[0] == '-';
    t.remove_prefix(1);
  }
  // A sign before NAN is accepted and has no effect.
  if (SameText(t, "NAN")) {
    Value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (SameText(t, "INF") || SameText(t, "INFINITY")) {
    Value = neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  // Rewrite into the plain form std::from_chars reads, checking the grammar on the way:
  // digits [separator digits] [(e|E) [sign] digits], with at least one mantissa digit.
  std::string buf;
  buf.reserve(t.size());
  size_t i = 0;
  int mantissaDigits = 0, leadingIntDigits = 0, fracZerosBeforeFirst = 0;
  bool seenNonZero = false;
  while (i < t.size() && IsDigit(t[i])) {
    if (t[i] != '0') seenNonZero = true;
    // Leading zeros do not count, so "000123" has 3 integer digits. The count serves the range
    // decision further down.
    if (seenNonZero) ++leadingIntDigits;
    buf += t[i++];
    ++mantissaDigits;
  }
  const std::string& sep = Settings.DecimalSeparator;
  // The separator may be longer than one byte; from_chars needs a plain point, so that is what
  // goes into buf.
  if (!sep.empty() && t.substr(i, sep.size()) == sep) {
    i += sep.size();
    buf += '.';
    while (i < t.size() && IsDigit(t[i])) {
      if (t[i] != '0') seenNonZero = true;
      if (!seenNonZero) ++fracZerosBeforeFirst;
      buf += t[i++];
      ++mantissaDigits;
    }
  }
  // ".5" and "5." are both accepted with a '.' separator, but a separator alone is not.
  if (mantissaDigits == 0) return false;
  long exp = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool expNeg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) expNeg = t[i++] == '-';
    if (i >= t.size() || !IsDigit(t[i])) return false;
    while (i < t.size() && IsDigit(t[i])) {
      // The exponent stops growing once it reaches 100000, which avoids overflow and is still far
      // outside the range of a double. The remaining digits are consumed all the same.
      if (exp < 100000) exp = exp * 10 + (t[i] - '0');
      ++i;
    }
    if (expNeg) exp = -exp;
  }
  // Anything left over makes the text invalid, such as a unit or a thousands separator.
  if (i != t.size()) return false;
  auto parse = [&buf](long Exp, double& Out) {
    const std::string s = buf + "e" + std::to_string(Exp);
    const auto res = std::from_chars(s.data(), s.data() + s.size(), Out);
    return res.ptr == s.data() + s.size() ? res.ec : std::errc::invalid_argument;
  };
  double v = 0;
  const std::errc ec = parse(exp, v);
  if (ec == std::errc::result_out_of_range) {
    // from_chars gives the same error for too large and too small. The decimal exponent in the
    // 0.Digits form tells them apart: "1E400" gives 1 + 400 = 401, and "0.001E-400" gives -2 - 400
    // = -402.
    const long magnitude = (leadingIntDigits > 0 ? leadingIntDigits : -fracZerosBeforeFirst) + exp;
    // Receives the number one power of ten lower, where it is finite and can be compared with the
    // printed form of the largest double.
    double tenth = 0;
    if (!seenNonZero || magnitude < 0) {
      v = 0;  // too small: zero
    } else if (magnitude == 309 && parse(exp - 1, tenth) == std::errc() && tenth <= 1.79769313486232E307) {
      // The largest double prints as 1.79769313486232E308, a little above itself; that text reads back.
      v = std::numeric_limits<double>::max();
    } else {
      return false;
    }
  } else if (ec != std::errc()) {
    return false;
  }
  // The sign goes on last, so "-0" gives -0.0.
  Value = neg ? -v : v;
  return true;
}

double StrToFloat(std::string_view S) { return StrToFloat(S, FormatSettings()); }

double StrToFloat(std::string_view S, const TFormatSettings& Settings) {
  double v = 0;
  if (!TryStrToFloat(S, v, Settings))
    throw EConvertError("'" + std::string(S) + "' is not a valid floating point value");
  return v;
}

double StrToFloatDef(std::string_view S, double Default) { return StrToFloatDef(S, Default, FormatSettings()); }

double StrToFloatDef(std::string_view S, double Default, const TFormatSettings& Settings) {
  double v = 0;
  return TryStrToFloat(S, v, Settings) ? v : Default;
}

// ---- Integers

std::string IntToStr(int64_t Value) { return std::to_string(Value); }

// Digits is a minimum, capped at the 16 digits of 64 bits. A negative Value prints all 16.
std::string IntToHex(int64_t Value, int Digits) { return Hex(static_cast<uint64_t>(Value), Clamp(Digits, 0, 16)); }

bool TryStrToInt64(std::string_view S, int64_t& Value) {
  return ParseInteger(S, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), 16, Value);
}

// Parses with 32-bit limits for decimals and 8 hex digits, so "$FFFFFFFF" is -1 while decimal
// 4294967295 is refused.
bool TryStrToInt(std::string_view S, int32_t& Value) {
  int64_t v = 0;
  if (!ParseInteger(S, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 8, v)) return false;
  Value = static_cast<int32_t>(v);
  return true;
}

int64_t StrToInt64(std::string_view S) {
  int64_t v = 0;
  if (!TryStrToInt64(S, v)) throw EConvertError("'" + std::string(S) + "' is not a valid integer value");
  return v;
}

int32_t StrToInt(std::string_view S) {
  int32_t v = 0;
  if (!TryStrToInt(S, v)) throw EConvertError("'" + std::string(S) + "' is not a valid integer value");
  return v;
}

// The default covers malformed text and numbers out of range alike.
int32_t StrToIntDef(std::string_view S, int32_t Default) {
  int32_t v = 0;
  return TryStrToInt(S, v) ? v : Default;
}

// ---- Strings

std::string Trim(std::string_view S) { return std::string(TrimView(S)); }

namespace {
void AppendEscape(std::string& Out, unsigned char C) {
  switch (C) {
    case '\n':
      Out += "\\n";
      return;
    case '\r':
      Out += "\\r";
      return;
    case '\t':
      Out += "\\t";
      return;
    default: {
      static const char Hex[] = "0123456789ABCDEF";
      Out += "\\u00";
      Out += Hex[C >> 4];
      Out += Hex[C & 15];
    }
  }
}
// Bytes from 0x80 up are not control characters here, so UTF-8 text passes through unchanged.
bool IsControl(unsigned char C) { return C < 0x20 || C == 0x7F; }
}  // namespace

// Quotes and backslashes stay as they are; QuotedForMessage escapes those as well.
std::string EscapeControlChars(std::string_view S) {
  std::string out;
  out.reserve(S.size());
  for (char c : S) {
    const auto u = static_cast<unsigned char>(c);
    if (IsControl(u))
      AppendEscape(out, u);
    else
      out += c;
  }
  return out;
}

// MaxBytes limits the bytes taken from S. The quotes, escapes and dots come on top, so the result
// can be longer.
std::string QuotedForMessage(std::string_view S, size_t MaxBytes) {
  bool cut = S.size() > MaxBytes;
  if (cut) {
    // S[n] is the first byte dropped. If it continues a character, n moves back to that
    // character's start: the bytes 61 C3 A9 with MaxBytes 2 are cut to the single 61.
    size_t n = MaxBytes;
    while (n > 0 && (static_cast<unsigned char>(S[n]) & 0xC0) == 0x80) --n;  // not inside a character
    S = S.substr(0, n);
  }
  std::string out = "\"";
  for (char c : S) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (IsControl(u)) {
      AppendEscape(out, u);
    } else {
      out += c;
    }
  }
  out += cut ? "...\"" : "\"";
  return out;
}

std::string TrimLeft(std::string_view S) {
  size_t b = 0;
  while (b < S.size() && static_cast<unsigned char>(S[b]) <= ' ') ++b;
  return std::string(S.substr(b));
}

std::string TrimRight(std::string_view S) {
  size_t e = S.size();
  while (e > 0 && static_cast<unsigned char>(S[e - 1]) <= ' ') --e;
  return std::string(S.substr(0, e));
}

// Changes ASCII letters alone, whatever the locale; the bytes of multi-byte UTF-8 characters lie
// outside the range and are kept.
std::string UpperCase(std::string_view S) {
  std::string r(S);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string LowerCase(std::string_view S) {
  std::string r(S);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// Ignores the case of ASCII letters and compares other bytes exactly. It works in place, without
// building folded copies.
bool SameText(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    char a = A[i], b = B[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// ---- Format

std::string Format(std::string_view Fmt, std::initializer_list<TVarRec> Args) {
  // The span points into the initializer list, which lives until the call is over; the returned
  // string owns its text.
  return TFormatter(Fmt, std::span<const TVarRec>(Args.begin(), Args.size()), FormatSettings()).Run();
}

std::string Format(std::string_view Fmt, std::span<const TVarRec> Args) {
  return TFormatter(Fmt, Args, FormatSettings()).Run();
}

std::string Format(std::string_view Fmt, std::initializer_list<TVarRec> Args, const TFormatSettings& Settings) {
  return TFormatter(Fmt, std::span<const TVarRec>(Args.begin(), Args.size()), Settings).Run();
}

std::string Format(std::string_view Fmt, std::span<const TVarRec> Args, const TFormatSettings& Settings) {
  return TFormatter(Fmt, Args, Settings).Run();
}

}  // namespace qv
