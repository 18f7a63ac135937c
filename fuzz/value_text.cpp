// Patterns and texts from outside (report templates, scripts, data) through the
// value text routines: no crash, no hang, only the documented exceptions.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/base/math_errors.h"
#include "core/values/format.h"
#include "core/values/variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Eight bytes for the number and one for the selector; the text after them may be empty.
  if (size < 9) return 0;
  double number;
  // The bytes are copied as they are, so the number may also be NaN or infinite.
  std::memcpy(&number, data, 8);
  const uint8_t selector = data[8];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 9), size - 9);
  if (bytes.size() > 4096) return 0;
  const ht::String text = ht::Utf8ToString(bytes);
  ht::FormatSettings fs = ht::FormatSettings::Invariant();
  if (selector & 1) {
    fs.DecimalSeparator = u',';
    // Both starts lie within the text, even when it is empty, so substr does not throw.
    fs.ShortDateFormat = text.substr(0, 16);
    fs.LongTimeFormat = text.substr(text.size() / 2, 16);
  }
  try {
    // Bit 0 has already picked the settings, and the next two bits pick the case: selector 13
    // gives 13 % 8 / 2 = 2, Format with the comma settings.
    switch (selector % 8 / 2) {
      case 0:
        ht::FormatFloat(text, number, fs);
        {
          // Only a scaled value that an int64_t can hold becomes a currency.
          const double scaled = number * 1E4;
          // Converting a double outside the int64_t range is undefined, so such values, NaN and
          // infinities become 0; 1.5 gives 15000.
          const int64_t raw =
              std::isfinite(scaled) && std::fabs(scaled) < 9E18 ? int64_t(scaled) : 0;
          ht::FormatCurr(text, ht::Currency::FromRaw(raw), fs);
        }
        break;
      case 1:
        // The remainder keeps the sign and stays below 2000000 in size; an infinite number turns
        // into NaN and is still formatted.
        ht::FormatDateTime(text, std::fmod(number, 2000000.0), fs);
        break;
      case 2: {
        const ht::TVarRec args[] = {
            int32_t(selector), number, text, ht::Currency::FromRaw(selector), int64_t(-7), nullptr};
        ht::Format(text, args, fs);
        break;
      }
      default: {
        double d;
        ht::TDateTime t;
        ht::Currency c;
        ht::TryStrToFloat(text, d, fs);
        ht::TryStrToDateTime(text, t, fs);
        ht::TryStrToCurr(text, c, fs);
        const ht::Variant v(text);
        const ht::Variant n(number);
        // Caught separately, so a failed comparison does not skip the arithmetic below.
        try {
          ht::VarCompareValue(v, n, fs);
        } catch (const ht::EVariantError&) {
        }
        // The three operations share one try: the first that throws skips the rest.
        try {
          ht::VarAdd(v, n, fs);
          ht::VarMul(n, v, fs);
          ht::VarIntDiv(v, n, fs);
        } catch (const ht::EVariantError&) {
        } catch (const ht::EMathError&) {
        } catch (const ht::EIntError&) {
        }
        break;
      }
    }
  } catch (const ht::EConvertError&) {
  } catch (const ht::EMathError&) {
  }
  return 0;
}
