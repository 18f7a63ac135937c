// Value formatting commands: date serials, FormatFloat and FormatDateTime, so that
// oracle tests can compare with Python's datetime and decimal modules.
//
// All commands use the invariant settings; numbers on the command line use ".".
// Each command takes one or more values and prints one line per value.
#include <cstdio>
#include <string>

#include "command.h"
#include "core/values/format.h"

namespace {

// Turns command-line serials and numbers into formatted text lines, and lists a set of format
// settings as name=value lines. The formatting commands read each value with ParseArg, format it
// and hand the result to PrintLine, all with the invariant settings, so the user's locale changes
// neither input nor output. format-settings is the exception: it works on the default settings or
// those of a named locale. A wrong argument count returns 2 before anything is printed.
double ParseArg(const std::string& s) {
  return ht::StrToFloat(ht::Utf8ToString(s), ht::FormatSettings::Invariant());
}

void PrintLine(const ht::String& s) {
  htcli::WriteStdout(ht::StringToUtf8(s) + "\n");
}

}  // namespace

HTCLI_COMMAND(date, "SERIAL [FORMAT]",
              "print the date-time serial (days since 1899-12-30) as yyyy-mm-dd hh:nn:ss.zzz, or "
              "with FORMAT (a FormatDateTime pattern)") {
  if (args.empty() || args.size() > 2) return 2;
  // The pattern comes last here because it is optional; format-datetime takes it first so that any
  // number of serials can follow.
  const ht::String pattern =
      args.size() == 2 ? ht::Utf8ToString(args[1]) : ht::String(u"yyyy-mm-dd hh:nn:ss.zzz");
  PrintLine(ht::FormatDateTime(pattern, ParseArg(args[0]), ht::FormatSettings::Invariant()));
  return 0;
}

HTCLI_COMMAND(formatfloat, "PATTERN VALUE...", "print FormatFloat(PATTERN, VALUE) for each value") {
  if (args.size() < 2) return 2;
  const ht::String pattern = ht::Utf8ToString(args[0]);
  // Index 0 is the pattern, so the values start at 1: PATTERN 1.5 2 runs the body twice and prints
  // two lines.
  for (size_t i = 1; i < args.size(); ++i)
    PrintLine(ht::FormatFloat(pattern, ParseArg(args[i]), ht::FormatSettings::Invariant()));
  return 0;
}

HTCLI_COMMAND(floattostr, "VALUE...", "print FloatToStr(VALUE) for each value") {
  if (args.empty()) return 2;
  for (const auto& a : args)
    PrintLine(ht::FloatToStr(ParseArg(a), ht::FormatSettings::Invariant()));
  return 0;
}

// Registered by hand: the name has a hyphen.
static int FormatDateTimeCommand(const htcli::Args& args) {
  if (args.size() < 2) return 2;
  const ht::String pattern = ht::Utf8ToString(args[0]);
  for (size_t i = 1; i < args.size(); ++i)
    PrintLine(ht::FormatDateTime(pattern, ParseArg(args[i]), ht::FormatSettings::Invariant()));
  return 0;
}
static const htcli::Registrar kFormatDateTimeCommand(
    {"format-datetime", "PATTERN SERIAL...",
     "print FormatDateTime(PATTERN, SERIAL) for each serial", FormatDateTimeCommand});

// Registered by hand: the name has a hyphen.
static int FormatSettingsCommand(const htcli::Args& args) {
  if (args.size() > 1) return 2;
  // An argument of "" is not the same as no argument: it makes args non-empty and so goes to
  // FromLocale, while the bare command takes the defaults.
  const ht::FormatSettings fs =
      args.empty() ? ht::DefaultFormatSettings() : ht::FormatSettings::FromLocale(args[0].c_str());
  auto ch = [](ht::Char c) { return ht::String(1, c); };
  std::string out;
  // Appends to out instead of printing, so the whole report goes out in one write at the end.
  auto line = [&](const char* name, const ht::String& v) {
    out += name;
    out += "=";
    out += ht::StringToUtf8(v);
    out += "\n";
  };
  line("DecimalSeparator", ch(fs.DecimalSeparator));
  line("ThousandSeparator", ch(fs.ThousandSeparator));
  line("DateSeparator", ch(fs.DateSeparator));
  line("TimeSeparator", ch(fs.TimeSeparator));
  line("ListSeparator", ch(fs.ListSeparator));
  line("ShortDateFormat", fs.ShortDateFormat);
  line("LongDateFormat", fs.LongDateFormat);
  line("ShortTimeFormat", fs.ShortTimeFormat);
  line("LongTimeFormat", fs.LongTimeFormat);
  line("TimeAMString", fs.TimeAMString);
  line("TimePMString", fs.TimePMString);
  line("CurrencyString", fs.CurrencyString);
  line("CurrencyFormat", ht::IntToStr(fs.CurrencyFormat));
  line("NegCurrFormat", ht::IntToStr(fs.NegCurrFormat));
  line("CurrencyDecimals", ht::IntToStr(fs.CurrencyDecimals));
  line("ShortMonthNames[0]", fs.ShortMonthNames[0]);
  line("LongMonthNames[0]", fs.LongMonthNames[0]);
  line("ShortDayNames[0]", fs.ShortDayNames[0]);
  line("LongDayNames[0]", fs.LongDayNames[0]);
  // 5 March 2024, 14:07:09. The one-digit month, day, minute and second show whether a format pads
  // with zeros, and hour 14 tells a 12-hour clock from a 24-hour one.
  const ht::TDateTime sample = ht::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
  line("DateTimeToStr", ht::DateTimeToStr(sample, fs));
  line("FormatDateTime(dddddd)", ht::FormatDateTime(u"dddddd", sample, fs));
  // Negative and over a thousand, so one value shows the negative currency layout, the grouping
  // and the decimals.
  line("FloatToStrF(ffCurrency)", ht::FloatToStrF(-1234.5, ht::ffCurrency, 15, 2, fs));
  htcli::WriteStdout(out);
  return 0;
}
static const htcli::Registrar kFormatSettingsCommand(
    {"format-settings", "[LOCALE]",
     "print the default format settings, or those of LOCALE (\"\" = from the environment)",
     FormatSettingsCommand});
