// Number and date-time patterns: FormatFloat, Format, FormatDateTime and StrToFloat, each with settings taken
// from the input as well (separators, names, currency conventions).
#include <string>
#include <vector>

#include "Harness.h"
#include "qv/rtl/DateUtils.h"
#include "qv/rtl/Exceptions.h"
#include "qv/rtl/FormatPatterns.h"
#include "qv/rtl/SysUtils.h"

namespace qvfuzz {
namespace {

// The first byte is a mask: each set bit draws one group of fields, and a clear bit leaves that
// group at its defaults and takes nothing from the input. A mask of 5 draws the decimal separator,
// then the date and time separators. Reordering the draws changes what every kept input means.
qv::TFormatSettings Settings(TInput& In) {
  qv::TFormatSettings s;
  const uint8_t which = In.Byte();
  if (which & 1) s.DecimalSeparator = In.String(4);
  if (which & 2) s.ThousandSeparator = In.String(4);
  if (which & 4) {
    s.DateSeparator = In.String(4);
    s.TimeSeparator = In.String(4);
  }
  if (which & 8) {
    s.ShortDateFormat = In.String();
    s.LongDateFormat = In.String();
    s.ShortTimeFormat = In.String();
    s.LongTimeFormat = In.String();
  }
  if (which & 16) {
    s.TimeAMString = In.String(8);
    s.TimePMString = In.String(8);
    // The right side of an assignment is evaluated first, so the name's bytes are taken before the
    // byte that picks its slot; the modulo keeps that index within the twelve months.
    s.ShortMonthNames[In.Byte() % 12] = In.String(8);
    s.LongDayNames[In.Byte() % 7] = In.String(8);
  }
  if (which & 32) {
    s.CurrencyString = In.String(8);
    s.CurrencyFormat = In.Byte();
    s.NegCurrFormat = In.Byte();
    s.CurrencyDecimals = In.Byte();
  }
  return s;
}

double Number(TInput& In) {
  // Mostly ordinary magnitudes, sometimes any bit pattern (NaN, infinities, subnormals).
  const uint8_t kind = In.Byte();
  // Kind 8 divides by 1001, so a drawn 3003 gives 3; the dividend stays within two billion either
  // way.
  if (kind < 192) return double(In.Int64() % 2000000001) / double(1 + (kind % 7) * 1000);
  return In.Double();
}

}  // namespace

int FuzzFormat(const uint8_t* Data, size_t Size) {
  TInput in(Data, Size);
  const qv::TFormatSettings settings = Settings(in);
  const uint8_t what = in.Byte() % 4;
  // Drawn for every choice, even those that ignore it, so the bytes after it keep their place.
  const double value = Number(in);
  std::vector<qv::TVarRec> args;
  if (what == 1) {
    for (int i = in.Byte() % 5; i > 0; --i) {
      switch (in.Byte() % 3) {
        case 0:
          // A shift of 0 to 63 is always defined and varies the magnitude: 56 leaves -128 to 127.
          args.emplace_back(in.Int64() >> (in.Byte() % 64));
          break;
        case 1:
          args.emplace_back(Number(in));
          break;
        default:
          args.emplace_back(std::string(in.String()));
          break;
      }
    }
  }
  // Must follow every other draw, since it takes all that remains.
  const std::string text(in.Rest());
  try {
    switch (what) {
      case 0:
        (void)qv::FormatFloat(text, value, settings);
        break;
      case 1:
        (void)qv::Format(text, std::span<const qv::TVarRec>(args), settings);
        break;
      case 2: {
        // The pattern read back: whatever it formats, reading by it never fails badly.
        const std::string written = qv::FormatDateTime(text, value, settings);
        double read = 0;
        (void)qv::TryScanDateTime(text, written, read, qv::DefaultTwoDigitYearStart, settings);
        (void)qv::DateTimePatternForStrftime(text);
        (void)qv::NumberPatternForPrintf(text);
        break;
      }
      default: {
        double parsed = 0;
        const bool ok = qv::TryStrToFloat(text, parsed, settings);
        bool raised = false;
        try {
          (void)qv::StrToFloat(text, settings);
        } catch (const qv::EConvertError&) {
          // Caught here because the outer handler would swallow the refusal before the two results
          // are compared.
          raised = true;
        }
        Check(ok != raised, "StrToFloat and TryStrToFloat disagree", text);
        break;
      }
    }
  } catch (const qv::EConvertError&) {
  }
  return 0;
}

}  // namespace qvfuzz
