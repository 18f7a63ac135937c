// FormatSettings: the separators, date and time patterns, names and currency
// layout that number and date text follow (core/values/format.h).
//
// There is one process default, built from the process locale the first time it
// is asked for (LC_ALL, else LC_NUMERIC / LC_TIME / LC_MONETARY from the
// environment, read through newlocale + nl_langinfo_l + localeconv). Under the C
// or POSIX locale, or when the locale cannot be loaded, the default is
// Invariant(). The default can be replaced with SetDefaultFormatSettings; do that
// at start-up (or in a test) while no other thread formats: the default is a plain
// shared value, not a per-thread one.
//
// Files and protocols never use the default: they pass Invariant() or their own
// settings. Tests always pass settings they build themselves.
//
// Patterns use the FormatDateTime letters (d, m, y, h, n, s, z, t, am/pm ...);
// '/' in a date pattern stands for DateSeparator and ':' for TimeSeparator.
// Month names are indexed 0 = January, day names 0 = Sunday.
#pragma once

#include <array>
#include <cstdint>

#include "core/base/string.h"

namespace ht {

struct FormatSettings {
  // Currency: CurrencyFormat 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"; NegCurrFormat 0..15
  // as in FloatToStrF(ffCurrency): 0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-", 4 "(1$)",
  // 5 "-1$", 6 "1-$", 7 "1$-", 8 "-1 $", 9 "-$ 1", 10 "1 $-", 11 "$ 1-", 12 "$ -1",
  // 13 "1- $", 14 "($ 1)", 15 "(1 $)".
  String CurrencyString = u"\u00A4";
  uint8_t CurrencyFormat = 0;
  uint8_t NegCurrFormat = 0;
  uint8_t CurrencyDecimals = 2;
  Char DecimalSeparator = u'.';
  Char ThousandSeparator = u',';
  Char DateSeparator = u'/';
  Char TimeSeparator = u':';
  Char ListSeparator = u',';
  String ShortDateFormat = u"MM/dd/yyyy";
  String LongDateFormat = u"dddd, dd MMMMM yyyy";
  String ShortTimeFormat = u"HH:mm";
  String LongTimeFormat = u"HH:mm:ss";
  String TimeAMString = u"AM";
  String TimePMString = u"PM";
  std::array<String, 12> ShortMonthNames{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                         u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  std::array<String, 12> LongMonthNames{u"January",   u"February", u"March",    u"April",
                                        u"May",       u"June",     u"July",     u"August",
                                        u"September", u"October",  u"November", u"December"};
  std::array<String, 7> ShortDayNames{u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
  std::array<String, 7> LongDayNames{u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                     u"Thursday", u"Friday", u"Saturday"};
  // Two-digit years read by StrToDate: 0 puts them in the current century; n > 0
  // puts them within the 100 years starting n years before the current year.
  uint16_t TwoDigitYearCenturyWindow = 50;

  // The invariant settings: "." decimal, "," thousands, "/" date, ":" time
  // separators, "MM/dd/yyyy", "HH:mm:ss", English names, currency sign U+00A4.
  static const FormatSettings& Invariant();
  // Settings of a named locale ("" = from the environment, as setlocale does);
  // Invariant() for "C", "POSIX" or a locale that cannot be loaded.
  static FormatSettings FromLocale(const char* localeName);
};

// The process default (see the header comment).
const FormatSettings& DefaultFormatSettings();
void SetDefaultFormatSettings(const FormatSettings& settings);

}  // namespace ht
