// Format(fmt, args): the "%d %s %.2f" pattern language with the classic run-time
// library semantics, taking a list of borrowed arguments (TVarRec), Variants among
// them. This header also brings the number and date text routines
// (core/values/float_format.h, core/values/date_format.h) that Format's
// conversions share.
//
// Errors: EConvertError "Format '%s' invalid or incompatible with argument" and
// "No argument for format '%s'".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>

#include "core/base/currency.h"
#include "core/base/string.h"
#include "core/values/date_format.h"
#include "core/values/float_format.h"
#include "core/values/format_settings.h"

namespace ht {

class Variant;

// One argument of Format. It borrows strings: build the list in the call
// (Format(u"%s=%d", {name, 5})) and do not keep it beyond the strings it views.
struct TVarRec {
  enum Kind : uint8_t {
    vtInteger,   // int32_t
    vtBoolean,   // bool
    vtChar,      // one UTF-16 unit
    vtExtended,  // double
    vtString,    // UTF-16 text (borrowed)
    vtPointer,   // address, for %p
    vtCurrency,  // Currency
    vtInt64,     // int64_t
    vtUInt64,    // uint64_t
    vtVariant,   // a Variant (borrowed), converted as the specifier needs
  };
  Kind VType = vtInteger;
  union {
    int32_t VInteger = 0;
    bool VBoolean;
    Char VChar;
    double VExtended;
    const void* VPointer;
    const Variant* VVariant;
    int64_t VCurrency;  // raw scaled value
    int64_t VInt64;
    uint64_t VUInt64;
  };
  StringView VString;

  TVarRec(bool v) : VType(vtBoolean) { VBoolean = v; }
  TVarRec(Char v) : VType(vtChar) { VChar = v; }
  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, Char> &&
           !std::is_same_v<T, char>) TVarRec(T v) {
    if constexpr (std::is_signed_v<T> && sizeof(T) <= 4) {
      VType = vtInteger;
      VInteger = int32_t(v);
    } else if constexpr (!std::is_signed_v<T> && sizeof(T) < 4) {
      VType = vtInteger;
      VInteger = int32_t(v);
    } else if constexpr (std::is_signed_v<T> || sizeof(T) <= 4) {
      VType = vtInt64;
      VInt64 = int64_t(v);
    } else {
      VType = vtUInt64;
      VUInt64 = uint64_t(v);
    }
  }
  TVarRec(double v) : VType(vtExtended) { VExtended = v; }
  TVarRec(float v) : VType(vtExtended) { VExtended = v; }
  TVarRec(Currency v) : VType(vtCurrency) { VCurrency = v.Raw(); }
  TVarRec(StringView v) : VType(vtString), VString(v) {}
  TVarRec(const String& v) : VType(vtString), VString(v) {}
  TVarRec(const Char* v) : VType(vtString), VString(v ? StringView(v) : StringView()) {}
  TVarRec(const void* v) : VType(vtPointer) { VPointer = v; }
  TVarRec(const Variant& v) : VType(vtVariant) { VVariant = &v; }
  TVarRec(std::nullptr_t) : VType(vtPointer) { VPointer = nullptr; }
  TVarRec(const char*) = delete;  // UTF-8 bytes: convert to String first
};

// Format(fmt, args): "%" [index ":"] ["-"] [width] ["." precision] type, where
// index, width and precision may be "*" (taken from the next Integer argument),
// and type is one of (any case):
//   d  Integer / Int64 / UInt64 in decimal; precision = minimum digits
//   u  the same read as unsigned (Integer as 32 bits)
//   x  hexadecimal, upper case (Integer as 32 bits); precision = minimum digits
//   e  scientific, precision = significant digits (default 15), exponent of 3+ digits
//   f  fixed, precision = decimals (default 2)
//   g  general (shortest of fixed and scientific), precision = significant digits (15)
//   n  like f with thousands separators
//   m  money (CurrencyString, CurrencyFormat / NegCurrFormat), precision default CurrencyDecimals
//   s  string or character; precision = maximum length
//   p  pointer as 16 hexadecimal digits
// "%%" is a percent sign. Width pads with blanks on the left, or on the right with
// "-". An index sets the argument of this and the following specifiers.
// e, f, g, n, m take Extended and Currency arguments only; d, u, x integers only.
// A Variant argument is converted for the specifier: AsInt64 (AsUInt64 for a
// UInt64) for d, u, x; Currency stays Currency and anything else AsDouble for
// e, f, g, n, m; VarToStr for s (Null gives ""); p takes no Variant. Conversion
// failures raise the Variant's errors.
String Format(StringView fmt, std::span<const TVarRec> args,
              const FormatSettings& fs = DefaultFormatSettings());
String Format(StringView fmt, std::initializer_list<TVarRec> args,
              const FormatSettings& fs = DefaultFormatSettings());

}  // namespace ht
