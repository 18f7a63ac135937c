// File, Base64, URL, date and number commands.
#include <cstdio>
#include <string>

#include "command.h"
#include "core/base/date_parse.h"
#include "core/encoding/base64.h"
#include "core/encoding/url.h"
#include "core/io/files.h"
#include "core/values/number_text.h"

namespace {

using htcli::Args;

// Small converters from the command line to stdout: Base64, URL escaping, text loading, dates and
// number formatting. A handler checks its argument count first and returns 2 when it is wrong;
// otherwise it converts its UTF-8 argument or the file's bytes, calls one library function and
// returns 0. Utf8 turns String results back into UTF-8 for WriteStdout. The handlers share no
// state and are tied to their command names by the table at the end.
std::string Utf8(const ht::String& s) {
  return ht::StringToUtf8(s);
}

int Base64Encode(const Args& args) {
  if (args.size() != 1) return 2;
  htcli::WriteStdout(Utf8(ht::BytesToBase64NoWrap(htcli::ReadFileBytes(args[0]))));
  return 0;
}

int Base64Mime(const Args& args) {
  if (args.size() != 1) return 2;
  htcli::WriteStdout(Utf8(ht::BytesToBase64(htcli::ReadFileBytes(args[0]))));
  return 0;
}

int Base64Decode(const Args& args) {
  if (args.size() != 1) return 2;
  const ht::TBytes b = ht::Base64DecodeBytes(htcli::ReadFileBytes(args[0]));
  // The string is built from the iterator range, not from a C string, so zero bytes in the decoded
  // data are kept. No line break is added, which would change the output.
  htcli::WriteStdout(std::string(b.begin(), b.end()));
  return 0;
}

int UrlEncode(const Args& args) {
  if (args.size() != 1) return 2;
  htcli::WriteStdout(Utf8(ht::HtEncodeUrl(ht::Utf8ToString(args[0]))));
  return 0;
}

int UrlDecode(const Args& args) {
  if (args.size() != 1) return 2;
  htcli::WriteStdout(Utf8(ht::URLDecode(ht::Utf8ToString(args[0]))));
  return 0;
}

int LoadText(const Args& args) {
  if (args.size() != 1) return 2;
  htcli::WriteStdout(Utf8(ht::LoadFileToStr(ht::Utf8ToString(args[0]))));
  return 0;
}

int StrToDate(const Args& args) {
  if (args.empty() || args.size() > 2) return 2;
  const ht::String mask = args.size() == 2 ? ht::Utf8ToString(args[1]) : ht::String();
  // 17 significant digits are enough to tell any two doubles apart, so the printed value reads
  // back exactly; 0.5 still prints as 0.5.
  std::printf("%.17g\n", ht::StrToDateTimeMask(ht::Utf8ToString(args[0]), mask));
  return 0;
}

int FloatDigits(const Args& args) {
  if (args.size() != 2) return 2;
  // std::stod and std::stoi read the leading number and ignore what follows, so "2.5x" is taken as
  // 2.5. With no number at the start they throw, and nothing here catches it.
  htcli::WriteStdout(Utf8(ht::FloatToStrDigits(std::stod(args[0]), std::stoi(args[1]))) + "\n");
  return 0;
}

// Each entry holds the command name, its argument synopsis, the help text and the handler. A new
// handler needs an entry here to get a command name.
const htcli::Registrar kCommands[] = {
    htcli::Registrar(
        {"base64", "FILE", "FILE as one line of Base64 (like base64 -w0)", Base64Encode}),
    htcli::Registrar(
        {"base64-mime", "FILE", "FILE as Base64, CR LF after every 76 characters", Base64Mime}),
    htcli::Registrar(
        {"base64-decode", "FILE", "decode the Base64 text in FILE, print the bytes", Base64Decode}),
    htcli::Registrar({"urlencode", "TEXT", "form-style URL escaping of TEXT", UrlEncode}),
    htcli::Registrar({"urldecode", "TEXT", "undo URL escaping of TEXT", UrlDecode}),
    htcli::Registrar({"loadtext", "FILE",
                      "read FILE as text (byte-order mark honoured), print UTF-8", LoadText}),
    htcli::Registrar(
        {"strtodate", "TEXT [MASK]", "the date-time value of TEXT read with MASK", StrToDate}),
    htcli::Registrar(
        {"floatdigits", "VALUE DIGITS", "VALUE with at most DIGITS decimals", FloatDigits}),
};

}  // namespace
