/*
 * Parses ISO 8601 text strictly from left to right with one cursor, p, which the small readers
 * advance only on success. The date is required, the time is optional, and the whole text must be
 * used up. The numeric ranges are left to the encoding functions, which also fill Value, so a
 * failed parse leaves Value untouched.
 */
#include "qv/rtl/DateISO.h"

#include <cstdint>

namespace qv {

namespace {

// Reads exactly Count digits at Pos.
bool Digits(std::string_view S, size_t& Pos, size_t Count, int& Out) {
  if (Pos + Count > S.size()) return false;
  int v = 0;
  for (size_t i = 0; i < Count; ++i) {
    const char c = S[Pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  Pos += Count;
  Out = v;
  return true;
}

bool Expect(std::string_view S, size_t& Pos, char C) {
  if (Pos >= S.size() || S[Pos] != C) return false;
  ++Pos;
  return true;
}

}  // namespace

bool TryISO8601ToDateTime(std::string_view Text, TDateTime& Value) {
  size_t p = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  if (!Digits(Text, p, 4, year) || !Expect(Text, p, '-') || !Digits(Text, p, 2, month) || !Expect(Text, p, '-') ||
      !Digits(Text, p, 2, day))
    return false;
  if (p < Text.size() && (Text[p] == 'T' || Text[p] == ' ')) {
    ++p;
    // Minutes are required once a time has begun: "2004-08-19T14" is refused.
    if (!Digits(Text, p, 2, hour) || !Expect(Text, p, ':') || !Digits(Text, p, 2, minute)) return false;
    if (p < Text.size() && Text[p] == ':') {
      ++p;
      if (!Digits(Text, p, 2, second)) return false;
      if (p < Text.size() && (Text[p] == '.' || Text[p] == ',')) {
        ++p;
        // Fractions beyond milliseconds are read and rounded away.
        const size_t start = p;
        double fraction = 0, scale = 0.1;
        while (p < Text.size() && Text[p] >= '0' && Text[p] <= '9') {
          fraction += (Text[p] - '0') * scale;
          scale /= 10;
          ++p;
        }
        if (p == start) return false;
        // For ".25" the sum is 0.25 and gives 250.
        msec = static_cast<int>(fraction * 1000 + 0.5);
        // Rounding ".9996" gives 1000; it is held at 999 so that the second does not have to
        // carry.
        if (msec > 999) msec = 999;
      }
    }
    // The marker is accepted but shifts nothing: the value keeps the clock time as written.
    if (p < Text.size() && Text[p] == 'Z') ++p;
  }
  if (p != Text.size()) return false;
  // Any other time in hour 24, such as 24:01, falls through to the encoder, which refuses it.
  if (hour == 24 && minute == 0 && second == 0 && msec == 0) {
    // 24:00 is the end of the day: the next midnight.
    TDateTime d = 0;
    if (!TryEncodeDate(year, month, day, d)) return false;
    Value = d + 1;
    return true;
  }
  return TryEncodeDateTime(year, month, day, hour, minute, second, msec, Value);
}

}  // namespace qv
