// ISO 8601 dates: a text that reads gives a finite date, and the date written back with milliseconds reads
// back to within a millisecond.
#include <cmath>
#include <string>

#include "Harness.h"
#include "qv/rtl/DateISO.h"
#include "qv/rtl/DateUtils.h"
#include "qv/rtl/SysUtils.h"

namespace qvfuzz {

int FuzzDateISO(const uint8_t* Data, size_t Size) {
  const std::string_view text(reinterpret_cast<const char*>(Data), Size);
  qv::TDateTime value = 0;
  if (!qv::TryISO8601ToDateTime(text, value)) return 0;
  Check(std::isfinite(value), "a date read as a non-finite number", text);
  const std::string written = qv::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss.zzz", value, qv::TFormatSettings{});
  qv::TDateTime again = 0;
  Check(qv::TryISO8601ToDateTime(written, again), "a written date does not read back",
        std::string(text) + " -> " + written);
  Check(std::fabs(again - value) <= 1.5 / 86400000.0, "a written date reads back different",
        std::string(text) + " -> " + written);
  return 0;
}

}  // namespace qvfuzz
