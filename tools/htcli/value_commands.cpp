// Value formatting commands: date serials, FormatFloat and FormatDateTime, so that
// oracle tests can compare with Python's datetime and decimal modules.
//
// All commands use the invariant settings; numbers on the command line use ".".
// Each command takes one or more values and prints one line per value.
#include <cstdio>
#include <string>

#include "command.h"
#include "core/format.h"

namespace {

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
  const ht::String pattern =
      args.size() == 2 ? ht::Utf8ToString(args[1]) : ht::String(u"yyyy-mm-dd hh:nn:ss.zzz");
  PrintLine(ht::FormatDateTime(pattern, ParseArg(args[0]), ht::FormatSettings::Invariant()));
  return 0;
}

HTCLI_COMMAND(formatfloat, "PATTERN VALUE...", "print FormatFloat(PATTERN, VALUE) for each value") {
  if (args.size() < 2) return 2;
  const ht::String pattern = ht::Utf8ToString(args[0]);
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
