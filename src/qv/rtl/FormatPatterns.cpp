/*
 * Reads text into a date-time by walking a pattern and the text in step, and rewrites strftime and
 * printf notation as the library's own patterns. TryScanDateTime lets TScan match one pattern
 * field at a time at the cursor and collects the parts in local variables; once the whole text is
 * consumed, TryEncodeDateTime checks and combines them. The two converters return an empty string
 * when they translated nothing, and the Check routines raise EConvertError on anything else.
 */
#include "qv/rtl/FormatPatterns.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

#include "qv/rtl/Exceptions.h"
#include "qv/rtl/SysUtils.h"

namespace qv {

namespace {

char Lower(char C) { return static_cast<char>(std::tolower(static_cast<unsigned char>(C))); }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// How many times the letter at Pattern[I] repeats from I (case-insensitive).
size_t RunOf(std::string_view Pattern, size_t I) {
  size_t n = 1;
  while (I + n < Pattern.size() && Lower(Pattern[I + n]) == Lower(Pattern[I])) ++n;
  return n;
}

bool StartsWithNoCase(std::string_view Text, std::string_view Prefix) {
  if (Prefix.empty() || Text.size() < Prefix.size()) return false;
  for (size_t i = 0; i < Prefix.size(); ++i)
    if (Lower(Text[i]) != Lower(Prefix[i])) return false;
  return true;
}

// The cursor over the text being read.
struct TScan {
  std::string_view Text;
  // Moves only past characters that matched, so it never exceeds Text.size() and Text.substr(Pos)
  // cannot throw.
  size_t Pos = 0;

  // MinDigits..MaxDigits decimal digits.
  bool Number(size_t MinDigits, size_t MaxDigits, int& Out) {
    // Reads greedily but stops at MaxDigits, so adjacent fields split by width: with yyyymmdd,
    // 20240315 gives 2024, 03 and 15. Too few digits leave Pos and Out as they were. Callers ask
    // for at most four digits, so v cannot overflow.
    size_t n = 0;
    int v = 0;
    while (n < MaxDigits && Pos + n < Text.size() && IsDigit(Text[Pos + n])) v = v * 10 + (Text[Pos + n++] - '0');
    if (n < MinDigits) return false;
    Pos += n;
    Out = v;
    return true;
  }
  bool Literal(std::string_view S) {
    if (Text.substr(Pos, S.size()) != S) return false;
    Pos += S.size();
    return true;
  }
  // The longest name of Names at the cursor, in any letter case; its index in Out.
  template <class Names>
  bool Name(const Names& List, int& Out) {
    // Only a strictly longer match replaces best, so a name that begins with another one wins over
    // it whatever their order. Empty names never match, and Out is untouched when nothing does.
    size_t best = 0;
    for (size_t i = 0; i < List.size(); ++i)
      if (List[i].size() > best && StartsWithNoCase(Text.substr(Pos), List[i])) {
        best = List[i].size();
        Out = static_cast<int>(i);
      }
    Pos += best;
    return best > 0;
  }
};

}  // namespace

bool TryScanDateTime(std::string_view Pattern, std::string_view Text, TDateTime& Value, int TwoDigitYearStart) {
  return TryScanDateTime(Pattern, Text, Value, TwoDigitYearStart, FormatSettings());
}

bool TryScanDateTime(std::string_view Pattern, std::string_view Text, TDateTime& Value, int TwoDigitYearStart,
                     const TFormatSettings& Settings) {
  while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t')) Text.remove_prefix(1);
  while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t')) Text.remove_suffix(1);
  TScan scan{Text};
  // A year of -1 shows that none was read; the other fields default to the first of January at
  // midnight, so yyyy alone gives the start of that year.
  int year = -1, month = 1, day = 1, hour = 0, minute = 0, second = 0, msec = 0;
  int half = -1;  // 0 am, 1 pm
  bool afterHour = false;
  for (size_t i = 0; i < Pattern.size();) {
    const char c = Lower(Pattern[i]);
    if (Pattern[i] == '\'' || Pattern[i] == '"') {
      // A quote without a partner runs to the end of the pattern. The text between quotes must
      // match exactly, including letter case.
      const size_t close = Pattern.find(Pattern[i], i + 1);
      const size_t end = close == std::string_view::npos ? Pattern.size() : close;
      if (!scan.Literal(Pattern.substr(i + 1, end - i - 1))) return false;
      i = end == Pattern.size() ? end : end + 1;
      continue;
    }
    if (c == 'a') {
      // am/pm, a/p and ampm, as FormatDateTime knows them.
      const std::string_view rest = Pattern.substr(i);
      int h = 0;
      if (StartsWithNoCase(rest, "am/pm") || StartsWithNoCase(rest, "a/p")) {
        const bool longForm = StartsWithNoCase(rest, "am/pm");
        const std::string_view am = longForm ? "am" : "a", pm = longForm ? "pm" : "p";
        if (StartsWithNoCase(Text.substr(scan.Pos), am)) {
          h = 0;
          scan.Pos += am.size();
        } else if (StartsWithNoCase(Text.substr(scan.Pos), pm)) {
          h = 1;
          scan.Pos += pm.size();
        } else {
          return false;
        }
        half = h;
        i += longForm ? 5 : 3;
        continue;
      }
      if (StartsWithNoCase(rest, "ampm")) {
        const std::array<std::string, 2> names{Settings.TimeAMString, Settings.TimePMString};
        if (!scan.Name(names, half)) return false;
        i += 4;
        continue;
      }
    }
    // Only letters form runs; any other character is taken singly, so // needs the date separator
    // twice. An a that began none of the markers above also arrives here and is matched as literal
    // text.
    const size_t run = std::isalpha(static_cast<unsigned char>(Pattern[i])) ? RunOf(Pattern, i) : 1;
    bool ok = true;
    switch (c) {
      case 'd':
        if (run <= 2) {
          ok = scan.Number(1, 2, day);
        } else {
          int ignored = 0;
          ok = run == 3 ? scan.Name(Settings.ShortDayNames, ignored) : scan.Name(Settings.LongDayNames, ignored);
        }
        break;
      case 'm':
        if (run <= 2 && afterHour) {
          ok = scan.Number(1, 2, minute);
        } else if (run <= 2) {
          ok = scan.Number(1, 2, month);
        } else {
          ok = run == 3 ? scan.Name(Settings.ShortMonthNames, month) : scan.Name(Settings.LongMonthNames, month);
          // Name gives an index from 0, but months count from 1.
          ++month;
        }
        break;
      case 'y':
        if (run <= 2) {
          int yy = 0;
          ok = scan.Number(2, 2, yy);
          const int start = TwoDigitYearStart;
          // With start 1950 the century is 1900: 50 gives 1950, while 49 gives 1949, which lies
          // before start and moves to 2049. Adding 100 before the second remainder keeps it
          // non-negative for a negative start.
          year = start - ((start % 100) + 100) % 100 + yy;  // the century of start
          if (year < start) year += 100;
        } else {
          ok = scan.Number(4, 4, year);
        }
        break;
      case 'h':
        ok = scan.Number(1, 2, hour);
        break;
      case 'n':
        ok = scan.Number(1, 2, minute);
        break;
      case 's':
        ok = scan.Number(1, 2, second);
        break;
      case 'z':
        ok = scan.Number(run >= 3 ? 3 : 1, 3, msec);
        break;
      case '/':
        ok = scan.Literal(Settings.DateSeparator);
        break;
      case ':':
        ok = scan.Literal(Settings.TimeSeparator);
        break;
      default:
        ok = scan.Literal(Pattern.substr(i, run));  // a run of a letter that means nothing stands for itself
        break;
    }
    if (!ok) return false;
    // Makes a later m or mm mean minutes, as in hh:mm. Separators and literals leave the flag
    // alone; a day, a year or a month name clears it, so m is the month again.
    if (c == 'h') afterHour = true;
    if (c == 'd' || c == 'y' || (c == 'm' && run > 2)) afterHour = false;
    i += run;
  }
  // Text left over fails, and so does a pattern without a year, so a time alone cannot be read
  // here.
  if (scan.Pos != Text.size() || year < 0) return false;
  // Applied after the loop because the marker may come before or after the hour. 12 am becomes 12
  // % 12 = 0 and 12 pm becomes 0 + 12 = 12; hour 0 or 13 with a marker is refused.
  if (half >= 0) {
    if (hour < 1 || hour > 12) return false;
    hour = hour % 12 + (half == 1 ? 12 : 0);
  }
  return TryEncodeDateTime(year, month, day, hour, minute, second, msec, Value);
}

std::string DateTimePatternForStrftime(std::string_view Pattern) {
  std::string out;
  bool found = false;
  for (size_t i = 0; i < Pattern.size(); ++i) {
    if (Pattern[i] != '%' || i + 1 >= Pattern.size()) {
      out += Pattern[i];
      continue;
    }
    size_t j = i + 1;
    while (j < Pattern.size() && (Pattern[j] == '-' || Pattern[j] == '_' || Pattern[j] == '0' || Pattern[j] == '^'))
      ++j;
    if (j >= Pattern.size()) {
      out += Pattern[i];
      continue;
    }
    const char* text = nullptr;
    switch (Pattern[j]) {
      case 'Y':
        text = "yyyy";
        break;
      case 'y':
        text = "yy";
        break;
      case 'm':
        text = "mm";
        break;
      case 'd':
        text = "dd";
        break;
      case 'e':
        text = "d";
        break;
      case 'b':
      case 'h':
        text = "mmm";
        break;
      case 'B':
        text = "mmmm";
        break;
      case 'a':
        text = "ddd";
        break;
      case 'A':
        text = "dddd";
        break;
      case 'H':
        text = "hh";
        break;
      case 'I':
        text = "hh";
        break;
      case 'M':
        // Not mm, which means minutes only after an hour and would otherwise be read as the month.
        text = "nn";
        break;
      case 'S':
        text = "ss";
        break;
      case 'p':
        text = "ampm";
        break;
      case 'F':
        text = "yyyy-mm-dd";
        break;
      case 'T':
        text = "hh:nn:ss";
        break;
      case 'R':
        text = "hh:nn";
        break;
      case 'D':
        text = "mm/dd/yy";
        break;
      case 'c':
        text = "c";
        break;
      case 'x':
        text = "ddddd";
        break;
      case 'X':
        text = "tt";
        break;
      case '%':
        text = "%";
        break;
      default:
        break;
    }
    if (text == nullptr) {
      out += Pattern[i];
      continue;
    }
    // %% becomes a plain percent sign but does not count as strftime notation, so a pattern with
    // no other directive still returns an empty string.
    found = found || Pattern[j] != '%';
    const std::string_view flags = Pattern.substr(i + 1, j - i - 1);
    const std::string_view padded(text);
    // "%-d" has no leading zero: "d".
    if (flags.find('-') != std::string_view::npos && padded.size() == 2 && padded[0] == padded[1])
      out += padded[0];
    else
      out += text;
    i = j;
  }
  return found ? out : std::string();
}

std::string NumberPatternForPrintf(std::string_view Pattern) {
  std::string out;
  bool found = false;
  for (size_t i = 0; i < Pattern.size(); ++i) {
    if (Pattern[i] != '%') {
      out += Pattern[i];
      continue;
    }
    size_t j = i + 1;
    bool grouping = false;
    for (; j < Pattern.size() && std::string_view("-+ #0'").find(Pattern[j]) != std::string_view::npos; ++j)
      if (Pattern[j] == '\'') grouping = true;
    while (j < Pattern.size() && IsDigit(Pattern[j])) ++j;
    // -1 stands for no precision given, as opposed to 0 for %.0f. The cap of 18 keeps the int from
    // overflowing on a long digit string and bounds the decimals added below.
    int precision = -1;
    if (j < Pattern.size() && Pattern[j] == '.') {
      precision = 0;
      while (++j < Pattern.size() && IsDigit(Pattern[j])) precision = std::min(precision * 10 + (Pattern[j] - '0'), 18);
    }
    while (j < Pattern.size() && (Pattern[j] == 'l' || Pattern[j] == 'h')) ++j;
    if (j >= Pattern.size() || std::string_view("diufFeEgGs").find(Pattern[j]) == std::string_view::npos) {
      out += Pattern[i];
      continue;
    }
    const char conversion = Lower(Pattern[j]);
    std::string number = grouping ? "#,##0" : "0";
    // Fixed and exponent forms get compulsory decimals, six when no precision is given: %.2f gives
    // 0.00, %.0f gives 0, %.3e gives 0.000E+00. The g and s forms get optional ones, so %g gives
    // 0.######. Integer conversions keep the bare 0 or #,##0.
    if (conversion == 'f' || conversion == 'e')
      number += precision == 0 ? std::string() : "." + std::string(precision < 0 ? 6 : precision, '0');
    else if (conversion == 'g' || conversion == 's')
      number += "." + std::string(precision <= 0 ? 6 : precision, '#');
    if (conversion == 'e') number += "E+00";
    out += number;
    found = true;
    i = j;
  }
  return found ? out : std::string();
}

void CheckDateTimePattern(std::string_view Property, std::string_view Pattern) {
  const std::string ours = DateTimePatternForStrftime(Pattern);
  if (!ours.empty())
    throw EConvertError(std::string(Property) + " " + QuotedForMessage(Pattern) +
                        " uses strftime directives; this library's pattern for it is " + QuotedForMessage(ours));
}

void CheckNumberPattern(std::string_view Property, std::string_view Pattern) {
  const std::string ours = NumberPatternForPrintf(Pattern);
  if (!ours.empty())
    throw EConvertError(std::string(Property) + " " + QuotedForMessage(Pattern) +
                        " uses printf conversions; this library's pattern for it is " + QuotedForMessage(ours));
}

}  // namespace qv
