#include "core/values/format_settings.h"

#include <langinfo.h>
#include <locale.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace ht {

namespace detail {

// strftime pattern -> FormatDateTime pattern. Letters that are not conversions
// are quoted; conversions without an equivalent (%Z, %j ...) are dropped.
String StrftimePatternToDelphi(std::string_view f) {
  String out;
  String quoted;
  auto flushQuoted = [&] {
    if (quoted.empty()) return;
    out += u'"';
    out += quoted;
    out += u'"';
    quoted.clear();
  };
  auto put = [&](const char16_t* s) {
    flushQuoted();
    out += s;
  };
  for (size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    if (c != '%') {
      const unsigned char u = static_cast<unsigned char>(c);
      if (u >= 0x80) {
        // Copy a UTF-8 sequence as text (quoted, so that no letter acts as a code).
        size_t j = i + 1;
        while (j < f.size() && (static_cast<unsigned char>(f[j]) & 0xC0) == 0x80) ++j;
        quoted += Utf8ToString(f.substr(i, j - i));
        i = j - 1;
      } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '"' || c == '\'') {
        if (c == '"' || c == '\'') {
          flushQuoted();
          out += c == '"' ? u"'\"'" : u"\"'\"";
        } else {
          quoted += Char(c);
        }
      } else {
        flushQuoted();
        out += Char(c);
      }
      continue;
    }
    if (++i >= f.size()) break;
    char k = f[i];
    // Flags, widths and the E / O modifiers carry nothing we can keep.
    while ((k == '_' || k == '-' || k == '0' || k == '^' || k == '#' || k == 'E' || k == 'O' ||
            (k >= '1' && k <= '9')) &&
           i + 1 < f.size())
      k = f[++i];
    switch (k) {
      case 'd':
        put(u"dd");
        break;
      case 'e':
        put(u"d");
        break;
      case 'm':
        put(u"MM");
        break;
      case 'y':
        put(u"yy");
        break;
      case 'Y':
      case 'G':
        put(u"yyyy");
        break;
      case 'b':
      case 'h':
        put(u"MMM");
        break;
      case 'B':
        put(u"MMMM");
        break;
      case 'a':
        put(u"ddd");
        break;
      case 'A':
        put(u"dddd");
        break;
      case 'H':
        put(u"HH");
        break;
      case 'k':
        put(u"H");
        break;
      case 'I':
        put(u"hh");
        break;
      case 'l':
        put(u"h");
        break;
      case 'M':
        put(u"nn");
        break;
      case 'S':
        put(u"ss");
        break;
      case 'p':
      case 'P':
        put(u"AMPM");
        break;
      case 'D':
        put(u"MM/dd/yy");
        break;
      case 'F':
        put(u"yyyy-MM-dd");
        break;
      case 'T':
        put(u"HH:nn:ss");
        break;
      case 'R':
        put(u"HH:nn");
        break;
      case 'r':
        put(u"hh:nn:ss AMPM");
        break;
      case 'n':
      case 't':
        put(u" ");
        break;
      case '%':
        put(u"%");
        break;
      default:
        break;
    }
  }
  flushQuoted();
  // Conversions dropped at the end may leave separators behind ("%T %Z").
  while (!out.empty() && out.back() == u' ') out.pop_back();
  return out;
}

// The first separator of a strftime pattern (a character between conversions).
Char StrftimeSeparator(std::string_view f, Char fallback) {
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '%') {
      ++i;
      continue;
    }
    const unsigned char u = static_cast<unsigned char>(f[i]);
    if (u < 0x80 && u > ' ' && !((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))) return Char(u);
  }
  return fallback;
}

// Spells out the composite conversions (%T, %r, %R, %D, %F).
std::string ExpandStrftime(std::string_view f) {
  std::string out;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%' || i + 1 >= f.size()) {
      out += f[i];
      continue;
    }
    switch (f[++i]) {
      case 'T':
        out += "%H:%M:%S";
        break;
      case 'r':
        out += "%I:%M:%S %p";
        break;
      case 'R':
        out += "%H:%M";
        break;
      case 'D':
        out += "%m/%d/%y";
        break;
      case 'F':
        out += "%Y-%m-%d";
        break;
      default:
        out += '%';
        out += f[i];
        break;
    }
  }
  return out;
}

std::string StrftimeWithoutSeconds(std::string_view f) {
  std::string s = ExpandStrftime(f);
  size_t at = std::string::npos;
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != '%') continue;
    if (s[i + 1] == 'S') {
      at = i;
      break;
    }
    ++i;
  }
  if (at == std::string::npos) return s;
  // The literal text before %S back to the previous conversion.
  size_t start = at;
  while (start > 0 && !(start >= 2 && s[start - 2] == '%')) {
    if (s[start - 1] == '%') break;
    --start;
  }
  bool punctuation = start < at;
  for (size_t i = start; i < at; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) punctuation = false;
  }
  if (punctuation) return s.erase(start, at + 2 - start);
  size_t end = at + 2;
  while (end < s.size() && s[end] != '%' && s[end] != ' ') ++end;
  return s.erase(at, end - at);
}

}  // namespace detail

namespace {

FormatSettings MakeInvariant() {
  return FormatSettings{};
}

struct LocaleDeleter {
  void operator()(locale_t l) const { freelocale(l); }
};

// A locale text as UTF-16; empty when the locale's bytes are not UTF-8.
String LocaleText(locale_t loc, nl_item item) {
  const char* s = nl_langinfo_l(item, loc);
  if (!s) return {};
  std::string_view v(s);
  if (!IsValidUtf8(v)) return {};
  return Trim(Utf8ToString(v));
}

// The first UTF-16 unit of a locale text, or fallback when it is empty.
Char LocaleChar(locale_t loc, nl_item item, Char fallback) {
  const String s = LocaleText(loc, item);
  return s.empty() ? fallback : s[0];
}

int LocaleByte(locale_t loc, nl_item item) {
  const char* s = nl_langinfo_l(item, loc);
  if (!s) return CHAR_MAX;
  return static_cast<unsigned char>(s[0]) == static_cast<unsigned char>(CHAR_MAX)
             ? CHAR_MAX
             : static_cast<signed char>(s[0]);
}

// Currency layout from the POSIX monetary fields.
uint8_t PositiveCurrencyFormat(int csPrecedes, int sepBySpace) {
  const bool space = sepBySpace == 1 || sepBySpace == 2;
  if (csPrecedes == 1) return space ? 2 : 0;
  return space ? 3 : 1;
}

uint8_t NegativeCurrencyFormat(int csPrecedes, int sepBySpace, int signPosn) {
  const bool before = csPrecedes == 1;
  const bool space = sepBySpace == 1 || sepBySpace == 2;
  switch (signPosn) {
    case 0:  // parentheses
      if (before) return space ? 14 : 0;
      return space ? 15 : 4;
    case 2:  // sign after the quantity and symbol
      if (before) return space ? 11 : 3;
      return space ? 10 : 7;
    case 3:  // sign right before the symbol
      if (before) return space ? 9 : 1;
      return space ? 13 : 6;
    case 4:  // sign right after the symbol
      if (before) return space ? 12 : 2;
      return space ? 10 : 7;
    default:  // 1 and unspecified: sign before the quantity and symbol
      if (before) return space ? 9 : 1;
      return space ? 8 : 5;
  }
}

FormatSettings SettingsFromLocale(locale_t loc) {
  FormatSettings fs;
  fs.DecimalSeparator = LocaleChar(loc, RADIXCHAR, u'.');
  // Locales without grouping (C) keep the invariant ",".
  fs.ThousandSeparator = LocaleChar(loc, THOUSEP, u',');
  if (fs.ThousandSeparator == fs.DecimalSeparator)
    fs.ThousandSeparator = fs.DecimalSeparator == u',' ? u'.' : u',';
  fs.ListSeparator = fs.DecimalSeparator == u',' ? u';' : u',';

  const char* dfmt = nl_langinfo_l(D_FMT, loc);
  const char* tfmt = nl_langinfo_l(T_FMT, loc);
  if (dfmt && *dfmt && IsValidUtf8(dfmt)) {
    fs.ShortDateFormat = detail::StrftimePatternToDelphi(dfmt);
    fs.DateSeparator = detail::StrftimeSeparator(dfmt, u'/');
  }
  if (tfmt && *tfmt && IsValidUtf8(tfmt)) {
    fs.LongTimeFormat = detail::StrftimePatternToDelphi(tfmt);
    fs.TimeSeparator = detail::StrftimeSeparator(tfmt, u':');
    // The short form drops the seconds with the separator before them (":%S"),
    // or, when that separator is a word (Japanese "%M分%S秒"), with the word after.
    fs.ShortTimeFormat = detail::StrftimePatternToDelphi(detail::StrftimeWithoutSeconds(tfmt));
  }
  // There is no long date in POSIX locales: day name, day, month name and year in
  // the order of the short date.
  const size_t dPos = fs.ShortDateFormat.find(u'd');
  const size_t mPos = fs.ShortDateFormat.find(u'M');
  const size_t yPos = fs.ShortDateFormat.find(u'y');
  if (yPos != String::npos && yPos < dPos && yPos < mPos)
    fs.LongDateFormat = u"yyyy MMMM d, dddd";
  else if (mPos != String::npos && mPos < dPos)
    fs.LongDateFormat = u"dddd, MMMM d, yyyy";
  else
    fs.LongDateFormat = u"dddd, d MMMM yyyy";

  const String am = LocaleText(loc, AM_STR), pm = LocaleText(loc, PM_STR);
  fs.TimeAMString = am;
  fs.TimePMString = pm;
  for (int i = 0; i < 12; ++i) {
    String s = LocaleText(loc, nl_item(ABMON_1 + i));
    if (!s.empty()) fs.ShortMonthNames[size_t(i)] = s;
    // The stand-alone (nominative) month names where the locale has them.
    s = LocaleText(loc, nl_item(__ALTMON_1 + i));
    if (s.empty()) s = LocaleText(loc, nl_item(MON_1 + i));
    if (!s.empty()) fs.LongMonthNames[size_t(i)] = s;
  }
  for (int i = 0; i < 7; ++i) {
    String s = LocaleText(loc, nl_item(ABDAY_1 + i));
    if (!s.empty()) fs.ShortDayNames[size_t(i)] = s;
    s = LocaleText(loc, nl_item(DAY_1 + i));
    if (!s.empty()) fs.LongDayNames[size_t(i)] = s;
  }

  String cs = LocaleText(loc, __CURRENCY_SYMBOL);
  if (!cs.empty()) fs.CurrencyString = cs;
  const int frac = LocaleByte(loc, __FRAC_DIGITS);
  if (frac != CHAR_MAX && frac >= 0 && frac <= 18) fs.CurrencyDecimals = uint8_t(frac);
  const int pcs = LocaleByte(loc, __P_CS_PRECEDES), psep = LocaleByte(loc, __P_SEP_BY_SPACE);
  const int ncs = LocaleByte(loc, __N_CS_PRECEDES), nsep = LocaleByte(loc, __N_SEP_BY_SPACE);
  const int nsign = LocaleByte(loc, __N_SIGN_POSN);
  if (pcs != CHAR_MAX) fs.CurrencyFormat = PositiveCurrencyFormat(pcs, psep);
  if (ncs != CHAR_MAX) fs.NegCurrFormat = NegativeCurrencyFormat(ncs, nsep, nsign);
  return fs;
}

bool IsCLocaleName(const char* name) {
  if (!name) return true;
  std::string_view n(name);
  return n.empty() || n == "C" || n == "POSIX" || n.substr(0, 2) == "C.";
}

FormatSettings& DefaultStorage() {
  static FormatSettings fs = FormatSettings::FromLocale("");
  return fs;
}

}  // namespace

const FormatSettings& FormatSettings::Invariant() {
  static const FormatSettings fs = MakeInvariant();
  return fs;
}

FormatSettings FormatSettings::FromLocale(const char* localeName) {
  const char* name = localeName ? localeName : "";
  std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleDeleter> loc(
      newlocale(LC_ALL_MASK, name, locale_t(0)));
  if (!loc) {
    // LC_ALL may name a locale that is not installed while the parts are fine.
    loc.reset(newlocale(LC_NUMERIC_MASK | LC_TIME_MASK | LC_MONETARY_MASK, name, locale_t(0)));
  }
  if (!loc) return Invariant();
  // Under a C locale for numbers and dates the invariant values are the better
  // start (C dates have two-digit years and no grouping).
  if (IsCLocaleName(nl_langinfo_l(_NL_LOCALE_NAME(LC_NUMERIC), loc.get())) &&
      IsCLocaleName(nl_langinfo_l(_NL_LOCALE_NAME(LC_TIME), loc.get())))
    return Invariant();
  return SettingsFromLocale(loc.get());
}

const FormatSettings& DefaultFormatSettings() {
  return DefaultStorage();
}

void SetDefaultFormatSettings(const FormatSettings& settings) {
  DefaultStorage() = settings;
}

}  // namespace ht
