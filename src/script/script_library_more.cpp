// The library's text, conversion, date and HTML helpers beyond the core set of
// script_library.cpp.
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "core/base/date_parse.h"
#include "core/base/datetime.h"
#include "core/base/str_utils.h"
#include "core/encoding/base64.h"
#include "core/encoding/codepage.h"
#include "core/encoding/url.h"
#include "core/html/html_colors.h"
#include "core/html/html_encode.h"
#include "core/io/files.h"
#include "core/values/date_format.h"
#include "core/values/float_format.h"
#include "script/script_host.h"
#include "script/script_library.h"
#include "script/script_parser.h"

namespace ht {

namespace {

// The exception Abort() raises. It derives straight from Exception, so ScriptErrorObject, which
// has no case for it, would label it with the general class "Exception".
HT_DECLARE_EXCEPTION(EAbort, Exception);

// Milliseconds before the next day: the last moment of a day as Delphi's End* functions give it.
constexpr double kLastMoment = (86400000.0 - 1.0) / 86400000.0;

// Picks one field of a decoded date by index: 0 year, 1 month, 2 day, 3 hour, 4 minute, 5 second,
// 6 millisecond. The index is used unchecked, so callers must pass 0 to 6.
int32_t DatePart(TDateTime d, int which) {
  int32_t y, m, day, h, mi, s, ms;
  DecodeDateTime(d, y, m, day, h, mi, s, ms);
  const int32_t parts[] = {y, m, day, h, mi, s, ms};
  return parts[which];
}

// Monday 1 .. Sunday 7.
int32_t DayOfTheWeek(TDateTime d) {
  // DayOfWeek counts from Sunday as 1, and the shift moves the start to Monday: Sunday gives (1 +
  // 5) % 7 + 1 = 7, Monday gives (2 + 5) % 7 + 1 = 1.
  return (DayOfWeek(d) + 5) % 7 + 1;
}

// The ISO 8601 week of the year (weeks start on Monday; week 1 holds the first Thursday).
int32_t IsoWeek(TDateTime d) {
  // The Thursday of the date's week decides which year the week belongs to. For Friday 1 January
  // 2021 that is 31 December 2020, 365 days after 1 January 2020; 365 / 7 truncates to 52, so the
  // result is week 53 and not week 1.
  const double day = std::floor(d);
  const double thursday = day - DayOfTheWeek(day) + 4;
  const int32_t year = DatePart(thursday, 0);
  return int32_t((thursday - EncodeDate(year, 1, 1)) / 7) + 1;
}

// Gives scripts a byte buffer as an array with one Variant per byte; an empty buffer gives an
// array without items.
Variant ByteArray(const TBytes& bytes) {
  std::vector<Variant> items;
  items.reserve(bytes.size());
  for (uint8_t b : bytes) items.emplace_back(b);
  return Variant::Array(std::move(items), 0);
}

}  // namespace

void RegisterMoreFunctions(THtScriptGlobal* g) {
  g->fConstList.AddConst(u"MaxCurrency", Variant(Currency::FromRaw(INT64_MAX)));
  static const char16_t* shiftStates[] = {u"ssShift", u"ssAlt",    u"ssCtrl",   u"ssLeft",
                                          u"ssRight", u"ssMiddle", u"ssDouble", u"ssTouch",
                                          u"ssPen",   u"ssCommand"};
  // A constant's value is its position in the array, from ssShift = 0 to ssCommand = 9, so
  // reordering the names changes what scripts get.
  for (int8_t i = 0; i < 10; ++i) g->fConstList.AddConst(shiftStates[i], Variant(i));

  // System.
  RegisterFunc(*g, u"Tangent(X: Extended): Extended", [](double x) { return std::tan(x); });
  // Scripts see a program without arguments: the count is 0 and ParamStr gives an empty string for
  // whatever index is asked.
  RegisterFunc(*g, u"ParamCount(): integer", [] { return int32_t(0); });
  RegisterFunc(*g, u"ParamStr(Index: integer): string", [](int32_t) { return String(); });
  // The UTF-8 bytes are reread as text of the ANSI code page, so the result is still a string,
  // with a non-ASCII character spread over several. UTF8Decode makes the same two steps backwards.
  RegisterFunc(*g, u"UTF8Encode(s: string): ansistring",
               [](String s) { return AnsiToString(StringToUtf8(s)); });
  RegisterFunc(*g, u"UTF8Decode(s: string): string",
               [](String s) { return Utf8ToString(StringToAnsi(s)); });
  // create_directory returns false without an error code when the directory already exists, so
  // that case raises too. Just the last part of the path is created; a missing parent is an error.
  RegisterFunc(*g, u"MkDir(s: string)", [](String d) {
    std::error_code ec;
    if (!std::filesystem::create_directory(FileNameToPath(d), ec) || ec)
      throw EInOutError(u"I/O error: cannot create directory " + d);
  })->NeedsTrust = true;
  // The directory test comes first because filesystem::remove would also delete a plain file. A
  // directory that still has entries is not emptied: remove reports an error and the script gets
  // EInOutError.
  RegisterFunc(*g, u"RmDir(s: string)", [](String d) {
    std::error_code ec;
    if (!std::filesystem::is_directory(FileNameToPath(d), ec) ||
        !std::filesystem::remove(FileNameToPath(d), ec) || ec)
      throw EInOutError(u"I/O error: cannot remove directory " + d);
  })->NeedsTrust = true;

  // SysUtils.
  RegisterFunc(*g, u"Abort()", [] { throw EAbort(u"Operation aborted"); });
  RegisterFunc(*g, u"AnsiSameStr(s1, s2: string): boolean",
               [](String a, String b) { return a == b; });
  RegisterFunc(*g, u"AnsiSameText(s1, s2: string): boolean",
               [](String a, String b) { return UnicodeLower(a) == UnicodeLower(b); });
  // Quotes inside the text are doubled before the outer pair is added: a"b becomes "a""b".
  RegisterFunc(*g, u"AnsiQuotedStr(s: string): string",
               [](String s) { return u"\"" + ReplaceStr(s, u"\"", u"\"\"") + u"\""; });
  RegisterFunc(*g, u"CurrentYear: integer", [] { return DatePart(Now(), 0); });
  RegisterFunc(*g,
               u"FloatToStrF(Value: Extended; Format: integer; Precision, Digits: Integer): "
               u"string",
               [](double v, int32_t format, int32_t precision, int32_t digits) {
                 // The number comes from the script and is cast to the enumeration below, so it is
                 // checked first. Precision and digits are not errors when out of range; they are
                 // pulled into 1..18 and 0..18.
                 if (format < ffGeneral || format > ffCurrency)
                   throw EConvertError(u"Invalid float format " + IntToStr(format));
                 return FloatToStrF(v, TFloatFormat(format), std::clamp(precision, 1, 18),
                                    std::clamp(digits, 0, 18));
               });
  static const char16_t* floatFormats[] = {u"ffGeneral", u"ffExponent", u"ffFixed", u"ffNumber",
                                           u"ffCurrency"};
  // The array must keep the order of TFloatFormat, since FloatToStrF casts the script's number
  // directly to that type.
  for (int32_t i = 0; i < 5; ++i) g->fConstList.AddConst(floatFormats[i], Variant(i));
  // Accepts the two words in any case, then any number: "0" is false and "2.5" is true.
  // Surrounding spaces are ignored, but the error message quotes the text as it was given.
  RegisterFunc(*g, u"StrToBool(s: string): boolean", [](String s) {
    const String t = Trim(s);
    if (SameTextAscii(t, u"true")) return true;
    if (SameTextAscii(t, u"false")) return false;
    double d = 0;
    if (TryStrToFloat(t, d)) return d != 0;
    throw EConvertError(u"'" + s + u"' is not a valid boolean value");
  });
  RegisterFunc(*g, u"StrToTime(s: string): TDateTime", [](String s) { return StrToTime(s); });
  // The current directory belongs to the whole process, so a change also affects other programs'
  // relative paths and the file system DiskFree measures.
  RegisterFunc(*g, u"SetCurrentDir(Dir: string): Boolean", [](String d) {
    std::error_code ec;
    std::filesystem::current_path(FileNameToPath(d), ec);
    return !ec;
  })->NeedsTrust = true;
  // The drive argument is ignored; the file system of the current directory is measured. 1000
  // available blocks of 4096 bytes give 4096000, and a failed query gives -1.
  RegisterFunc(*g, u"DiskFree(Drive: Byte): Int64", [](int32_t) {
    struct statvfs st {};
    if (statvfs(".", &st) != 0) return int64_t(-1);
    return int64_t(st.f_bavail) * int64_t(st.f_frsize);
  })->NeedsTrust = true;
  RegisterFunc(
      *g, u"FileOpen(FileName: string; Mode: integer): integer",
      [](String f, int32_t mode) {
        // The low two bits choose the access: 1 writes, 2 reads and writes, 0 and 3 read; higher
        // bits have no effect. Without O_CREAT a missing file is not made, and the script receives
        // -1.
        const int access = (mode & 3) == 1 ? O_WRONLY : (mode & 3) == 2 ? O_RDWR : O_RDONLY;
        return int32_t(open(StringToUtf8(f).c_str(), access | O_CLOEXEC));
      })
      ->NeedsTrust = true;
  RegisterFunc(*g, u"FileClose(Handle: integer)", [](int32_t fd) {
    // Skips the standard streams 0 to 2, and also the -1 a failed FileOpen returned.
    if (fd > 2) close(fd);
  })->NeedsTrust = true;
  RegisterFunc(*g, u"SplitString(const S, Delimiters: string): array of string",
               [](String s, String delims) {
                 std::vector<Variant> parts;
                 size_t start = 0;
                 // The loop runs one position past the end so that the last part is closed like
                 // the others. Empty parts are kept: "a,,b" gives "a", "", "b", and an empty
                 // string gives one empty part.
                 for (size_t i = 0; i <= s.size(); ++i)
                   if (i == s.size() || delims.find(s[i]) != String::npos) {
                     parts.emplace_back(s.substr(start, i - start));
                     start = i + 1;
                   }
                 return Variant::Array(std::move(parts));
               });

  // DateUtils.
  RegisterFunc(*g, u"WeekOf(AValue: TDateTime): Word", [](double d) { return IsoWeek(d); });
  RegisterFunc(*g, u"MillisecondOf(AValue: TDateTime): Word",
               [](double d) { return DatePart(d, 6); });
  RegisterFunc(*g, u"StartOfTheYear(const AValue: TDateTime): TDateTime",
               [](double d) { return EncodeDate(DatePart(d, 0), 1, 1); });
  RegisterFunc(*g, u"EndOfTheYear(const AValue: TDateTime): TDateTime",
               [](double d) { return EncodeDate(DatePart(d, 0), 12, 31) + kLastMoment; });
  RegisterFunc(*g, u"StartOfTheMonth(const AValue: TDateTime): TDateTime",
               [](double d) { return EncodeDate(DatePart(d, 0), DatePart(d, 1), 1); });
  // The day count depends on the year as well, so February 2024 ends on the 29th, one millisecond
  // before midnight.
  RegisterFunc(*g, u"EndOfTheMonth(const AValue: TDateTime): TDateTime", [](double d) {
    const int32_t y = DatePart(d, 0), m = DatePart(d, 1);
    return EncodeDate(y, m, DaysInAMonth(y, m)) + kLastMoment;
  });
  // For a Wednesday (day 3) this goes back 3 - 1 = 2 days to Monday; EndOfTheWeek goes 7 - 3 = 4
  // days on to Sunday.
  RegisterFunc(*g, u"StartOfTheWeek(const AValue: TDateTime): TDateTime",
               [](double d) { return std::floor(d) - DayOfTheWeek(d) + 1; });
  RegisterFunc(*g, u"EndOfTheWeek(const AValue: TDateTime): TDateTime",
               [](double d) { return std::floor(d) - DayOfTheWeek(d) + 7 + kLastMoment; });
  RegisterFunc(*g, u"DaysInYear(AValue: TDateTime): Word",
               [](double d) { return IsLeapYear(DatePart(d, 0)) ? 366 : 365; });
  // Counts average months of 365.25 / 12 = 30.4375 days, not calendar months: 31 days apart gives
  // 1, while 1 February to 1 March, 28 or 29 days, gives 0. The order of the two dates does not
  // matter.
  RegisterFunc(*g, u"MonthsBetween(const ANow, AThen: TDateTime): Integer",
               [](double a, double b) { return int32_t(std::trunc(std::fabs(a - b) / 30.4375)); });

  // HTML and text helpers.
  RegisterFunc(*g, u"AnsiStartsWith(s, start: string): boolean",
               [](String s, String p) { return !p.empty() && s.starts_with(p); });
  RegisterFunc(*g, u"AnsiEndsWith(s, start: string): boolean",
               [](String s, String p) { return s.ends_with(p); });
  // Only the first character of c is searched for. An empty c gives 0, and a start below 1 is
  // raised to 1.
  RegisterFunc(*g, u"FindChar(c: char; s: string; Start: integer = 1): integer",
               [](String c, String s, int32_t start) {
                 return c.empty() ? int32_t(0) : FindChar(c[0], s, std::max(start, 1));
               });
  RegisterFunc(*g, u"BlankString(s: hstring): boolean", [](String s) { return BlankString(s); });
  RegisterFunc(*g, u"HtEncodeUrl(s: hstring): hstring", [](String s) { return HtEncodeUrl(s); });
  RegisterFunc(*g, u"HTMLEncode(s: hstring; NewLength : integer = -1): string",
               [](String s, int32_t n) { return HTMLEncode(s, n); });
  RegisterFunc(*g, u"HTMLEncodeAttr(s: hstring; NewLength : integer = -1): string",
               [](String s, int32_t n) { return HTMLEncodeAttr(s, n); });
  RegisterFunc(*g, u"HTMLColortoHex(Color: cardinal): string",
               [](uint32_t c) { return HTMLColortoHex(c); });
  RegisterFunc(*g, u"HTMLColortoStr(Color: cardinal): string",
               [](uint32_t c) { return HTMLColortoStr(c); });
  RegisterFunc(*g, u"StrToDateFmt(s: string; format : string ='dd.mm.yyyy hh:nn:ss'): TDateTime",
               [](String s, String mask) { return StrToDateTimeMask(s, mask); });
  // Keeps the low eight bits of each character, one byte per character: U+0041 gives 0x41, but
  // U+0416 gives 0x16, so text beyond U+00FF does not survive.
  RegisterFunc(*g, u"StringtoBytes(const s: string): TBytes", [](String s) {
    TBytes bytes;
    bytes.reserve(s.size());
    for (Char c : s) bytes.push_back(uint8_t(c & 0xFF));
    return ByteArray(bytes);
  });
  RegisterFunc(*g, u"Base64DecodetoBytes(const s: string): TBytes",
               [](String s) { return ByteArray(Base64DecodetoBytes(s)); });
}

}  // namespace ht
