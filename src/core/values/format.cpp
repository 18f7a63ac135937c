/*
 * Turns a pattern and a list of borrowed arguments into text in one left-to-right pass. Literal
 * runs are copied as they stand; each specifier is parsed into index, width and precision, then
 * its argument is fetched, turned into a piece of text and padded into the result. One running
 * argument index is shared by "*" values and converted values, so the order of fetching matters.
 * Variants are first turned into a plain argument, so one set of type checks serves both. A
 * failure throws, and no partial text is returned.
 */
#include "core/values/format.h"

#include "core/values/variant.h"

namespace ht {

using detail::kFloatDigits;

namespace {

// ---------------------------------------------------------------------------
// Format

[[noreturn]] void InvalidFormat(StringView fmt) {
  // Since this never returns, a branch of Format that ends here may leave locals such as m
  // unassigned.
  String msg = u"Format '";
  msg += fmt;
  msg += u"' invalid or incompatible with argument";
  throw EConvertError(msg);
}

[[noreturn]] void ArgumentMissing(StringView fmt) {
  String msg = u"No argument for format '";
  msg += fmt;
  msg += u"'";
  throw EConvertError(msg);
}

// Fills buf from its end, lowest digit first; 16 places hold any 64-bit value. The do loop runs
// once even for zero, which gives "0". Zeros are added up to minDigits: 0x2F with 4 gives "002F".
void AppendHex(String& out, uint64_t v, int minDigits) {
  char buf[16];
  int p = 16;
  do {
    buf[--p] = "0123456789ABCDEF"[v & 15];
    v >>= 4;
  } while (v);
  for (int n = 16 - p; n < minDigits; ++n) out += u'0';
  for (; p < 16; ++p) out += Char(buf[p]);
}

// Expects type already in upper case. For "s" the result only views text, so the caller must keep
// that string alive while it uses the argument.
TVarRec VariantArgument(const Variant& v, Char type, const FormatSettings& fs, String& text) {
  switch (type) {
    case u'D':
    case u'U':
    case u'X':
      // Kept unsigned so that values above the Int64 maximum survive.
      if (v.VarType() == varUInt64) return TVarRec(v.AsUInt64(fs));
      return TVarRec(v.AsInt64(fs));
    case u'E':
    case u'F':
    case u'G':
    case u'N':
    case u'M':
      if (v.VarType() == varCurrency) return TVarRec(v.AsCurrency(fs));
      return TVarRec(v.AsDouble(fs));
    case u'S':
      text = VarToStr(v, fs);
      return TVarRec(text);
    default:
      return TVarRec(true);  // no Variant reading: the specifier rejects it
  }
}


}  // namespace

String Format(StringView fmt, std::span<const TVarRec> args, const FormatSettings& fs) {
  String out;
  out.reserve(fmt.size() + 16 * args.size());
  size_t argIndex = 0;
  const size_t n = fmt.size();
  size_t i = 0;
  while (i < n) {
    const size_t pct = fmt.find(u'%', i);
    if (pct == StringView::npos) {
      out.append(fmt.substr(i));
      break;
    }
    out.append(fmt.substr(i, pct - i));
    i = pct + 1;
    if (i >= n) InvalidFormat(fmt);
    if (fmt[i] == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    // Index overrides are checked here too, when the argument is fetched, not when the index is
    // read.
    auto nextArg = [&]() -> const TVarRec& {
      if (argIndex >= args.size()) ArgumentMissing(fmt);
      return args[argIndex++];
    };
    // A number or "*"; -1 when neither is there.
    auto parseNum = [&]() -> int64_t {
      if (i < n && fmt[i] == u'*') {
        ++i;
        const TVarRec& a = nextArg();
        // Widths beyond a million characters are refused rather than allocated.
        if (a.VType != TVarRec::vtInteger || a.VInteger > 1000000 || a.VInteger < -1000000)
          InvalidFormat(fmt);
        return a.VInteger;
      }
      if (i >= n || fmt[i] < u'0' || fmt[i] > u'9') return -1;
      int64_t v = 0;
      while (i < n && fmt[i] >= u'0' && fmt[i] <= u'9') {
        v = v * 10 + (fmt[i] - u'0');
        // Tested after each digit, so v stays far below overflow however long the digit run is.
        if (v > 1000000) InvalidFormat(fmt);
        ++i;
      }
      return v;
    };
    // The first number is an index or a width, and only a following ":" tells which. In "%1:8.2f"
    // the 1 selects the second argument, as indexes count from zero, and 8 is then read as the
    // width.
    int64_t num = parseNum();
    if (i < n && fmt[i] == u':') {
      ++i;
      if (num < 0) InvalidFormat(fmt);
      argIndex = size_t(num);
      num = parseNum();
    }
    bool left = false;
    if (i < n && fmt[i] == u'-') {
      // The "-" must come before the width, so "%8-d" is refused.
      if (num >= 0) InvalidFormat(fmt);
      left = true;
      ++i;
      num = parseNum();
    }
    int64_t width = num;
    if (width < -1) {  // a negative "*" width justifies left
      left = true;
      width = -width;
    }
    int64_t prec = -1;
    if (i < n && fmt[i] == u'.') {
      ++i;
      prec = parseNum();
      // A dot without a number, or with a negative "*", means precision 0; -1 is left to mean that
      // no dot was given.
      if (prec < 0) prec = 0;
    }
    if (i >= n) InvalidFormat(fmt);
    const Char type = AsciiUpperChar(fmt[i++]);
    // Fetched after any "*" values, so "%*.*f" takes width, precision and value in that order.
    const TVarRec& given = nextArg();
    // A Variant becomes the argument kind the specifier takes.
    String variantText;
    // Both locals live until the end of this pass, because a may refer to converted, which may in
    // turn view variantText.
    TVarRec converted(0);
    const TVarRec& a = given.VType == TVarRec::vtVariant
                           ? (converted = VariantArgument(*given.VVariant, type, fs, variantText))
                           : given;
    String piece;
    switch (type) {
      case u'D':
      case u'U': {
        bool neg = false;
        uint64_t m;
        if (a.VType == TVarRec::vtInteger) {
          if (type == u'U') {
            m = uint32_t(a.VInteger);
          } else {
            neg = a.VInteger < 0;
            // Negating in unsigned arithmetic avoids signed overflow for the lowest value:
            // -2147483648 gives 2147483648.
            m = neg ? 0 - uint64_t(int64_t(a.VInteger)) : uint64_t(a.VInteger);
          }
        } else if (a.VType == TVarRec::vtInt64) {
          if (type == u'U') {
            m = uint64_t(a.VInt64);
          } else {
            neg = a.VInt64 < 0;
            m = neg ? 0 - uint64_t(a.VInt64) : uint64_t(a.VInt64);
          }
        } else if (a.VType == TVarRec::vtUInt64) {
          m = a.VUInt64;
        } else {
          InvalidFormat(fmt);
        }
        if (neg) piece += u'-';
        // The sign is already written and does not count as a digit: "%.5d" of -42 gives "-00042".
        detail::AppendUInt(piece, m, int(prec < 0 ? 1 : prec > 64 ? 64 : prec));
        break;
      }
      case u'X': {
        uint64_t m;
        if (a.VType == TVarRec::vtInteger)
          m = uint32_t(a.VInteger);
        else if (a.VType == TVarRec::vtInt64)
          m = uint64_t(a.VInt64);
        else if (a.VType == TVarRec::vtUInt64)
          m = a.VUInt64;
        else
          InvalidFormat(fmt);
        AppendHex(piece, m, int(prec < 0 ? 1 : prec > 64 ? 64 : prec));
        break;
      }
      case u'P':
        if (a.VType != TVarRec::vtPointer) InvalidFormat(fmt);
        AppendHex(piece, uint64_t(reinterpret_cast<uintptr_t>(a.VPointer)), 16);
        break;
      case u'S':
        if (a.VType == TVarRec::vtString)
          piece.assign(a.VString);
        else if (a.VType == TVarRec::vtChar)
          piece += a.VChar;
        else
          InvalidFormat(fmt);
        // Counts UTF-16 units; shorter text is left as it is.
        if (prec >= 0 && size_t(prec) < piece.size()) piece.resize(size_t(prec));
        break;
      case u'E':
      case u'F':
      case u'G':
      case u'N':
      case u'M': {
        if (a.VType != TVarRec::vtExtended && a.VType != TVarRec::vtCurrency) InvalidFormat(fmt);
        TFloatFormat ff;
        int precision, digits;
        switch (type) {
          case u'E':
            ff = ffExponent;
            // A precision above 18 falls back to 15 here and for "g", whereas the decimals of "f",
            // "n" and "m" are capped at 18.
            precision = prec < 0 || prec > 18 ? kFloatDigits : int(prec);
            digits = 3;
            break;
          case u'G':
            ff = ffGeneral;
            precision = prec < 0 || prec > 18 ? kFloatDigits : int(prec);
            digits = 3;
            break;
          case u'F':
            ff = ffFixed;
            precision = kFloatDigits;
            digits = prec < 0 ? 2 : int(prec > 18 ? 18 : prec);
            break;
          case u'N':
            ff = ffNumber;
            precision = kFloatDigits;
            digits = prec < 0 ? 2 : int(prec > 18 ? 18 : prec);
            break;
          default:
            ff = ffCurrency;
            precision = kFloatDigits;
            digits = prec < 0 ? fs.CurrencyDecimals : int(prec > 18 ? 18 : prec);
            break;
        }
        // Reached by "%.0e" and "%.0g", which ask for zero significant digits.
        if (precision < 1) precision = 1;
        // The fixed forms pass 19 because a raw Int64 has at most 19 digits, so the precision
        // covers all of them.
        if (a.VType == TVarRec::vtCurrency) {
          detail::CurrToText(piece, Currency::FromRaw(a.VCurrency), ff,
                         ff == ffExponent || ff == ffGeneral ? precision : 19, digits, fs);
        } else {
          detail::FloatToText(piece, a.VExtended, ff, precision, digits, fs);
        }
        break;
      }
      default:
        InvalidFormat(fmt);
    }
    // Width only pads and never cuts: "%6s" of "abc" adds three blanks, while "%2s" leaves it
    // whole.
    if (width > 0 && size_t(width) > piece.size()) {
      const size_t pad = size_t(width) - piece.size();
      if (left) {
        out += piece;
        out.append(pad, u' ');
      } else {
        out.append(pad, u' ');
        out += piece;
      }
    } else {
      out += piece;
    }
  }
  return out;
}

String Format(StringView fmt, std::initializer_list<TVarRec> args, const FormatSettings& fs) {
  return Format(fmt, std::span<const TVarRec>(args.begin(), args.size()), fs);
}

}  // namespace ht
