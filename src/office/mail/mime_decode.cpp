/*
 * Turns the raw bytes and header values of mail messages into text, parameters and local times.
 * Decoding runs in two stages: the transfer encoding (base64, quoted-printable or the encoded
 * words of headers) is undone to bytes first, and only then are the bytes read in their charset,
 * because one character may span several encoded pieces. DecodeCharset is the common second stage
 * of DecodeHeader, DecodeText and HeaderBytesToStr, while extended parameters use
 * ExtendedParamText. The functions keep no state between calls.
 */
#include "office/mail/mime_decode.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "core/base/date_parse.h"
#include "core/base/exception.h"
#include "core/base/string.h"
#include "core/encoding/base64.h"
#include "core/encoding/codepage.h"
#include "core/html/html_parser.h"

namespace ht {

namespace {

int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Maps each byte to the code point of the same number (0xE9 to U+00E9), so no input can make it
// fail; DecodeCharset falls back on this when a code page cannot be decoded.
String Widen(std::string_view b) {
  String s(b.size(), u'\0');
  for (size_t i = 0; i < b.size(); ++i) s[i] = char16_t(uint8_t(b[i]));
  return s;
}

}  // namespace

String DecodeCharset(std::string_view AText, StringView ACharset) {
  const String lower = AsciiLower(ACharset);
  int32_t cp = int32_t(THtmlParser::CharsettoCodepage(lower));
  if (cp == 0) cp = AnsiCodePage();
  if (cp == CP_UTF8) {
    if (AText.size() > 3 && uint8_t(AText[0]) == 0xEF && uint8_t(AText[1]) == 0xBB &&
        uint8_t(AText[2]) == 0xBF)
      AText.remove_prefix(3);
    String s = DecodeCodePage(AText, CP_UTF8);
    size_t p = s.find(u"=\"UTF-8\"");
    if (p == String::npos) p = s.find(u"=\"utf-8\"");
    if (p != String::npos) s.erase(p + 1, 5);
    return s;
  }
  String s;
  try {
    s = DecodeCodePage(AText, cp);
  } catch (const Exception&) {
    return Widen(AText);
  }
  // Markup may still name the charset it was stored in, which no longer holds once the text is
  // decoded, so the first mention is cut: "<meta charset=koi8-r>" becomes "<meta charset=>". The
  // exact spelling is sought in the whole text, other letter cases only in the first 1000
  // characters. Lowering ASCII letters keeps the length, so q is a valid index into s.
  if (s.find(u'<') != String::npos && !ACharset.empty()) {
    const size_t p = s.find(ACharset);
    if (p != String::npos) {
      s.erase(p, ACharset.size());
    } else {
      const String head = AsciiLower(StringView(s).substr(0, 1000));
      const size_t q = head.find(lower);
      if (q != String::npos) s.erase(q, lower.size());
    }
  }
  return s;
}

// Gives bytes, not text, so that DecodeHeader can join several words before reading the charset.
// "a_b=21" becomes "a b!", and a "=" that starts neither a hex pair nor a line break stays as it
// is.
std::string QDecodeWord(StringView AText) {
  std::string out;
  out.reserve(AText.size());
  const size_t n = AText.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = AText[i];
    if (c == u'_') {
      out += ' ';
    } else if (c == u'=' && i + 2 < n && AText[i + 1] < 128 && AText[i + 2] < 128 &&
               HexValue(AText[i + 1]) >= 0 && HexValue(AText[i + 2]) >= 0) {
      out += char(HexValue(AText[i + 1]) * 16 + HexValue(AText[i + 2]));
      i += 2;
    } else if (c == u'=' && i + 1 < n &&
               (AText[i + 1] == u'\r' || AText[i + 1] == u'\n' || AText[i + 1] == u' ')) {
      ++i;
      if (i + 1 < n && AText[i + 1] == u'\n') ++i;
    } else {
      out += char(uint8_t(c));
    }
  }
  return out;
}

// Bytes of neighbouring words in the same charset gather in pending and are decoded together, so a
// character split between words survives. In "=?utf-8?B?0A==?= =?utf-8?B?nw==?=" the words give
// the bytes D0 and 9F, which only together make one Cyrillic letter. Whatever else is added to
// result must be preceded by flush, or the text would come out of order.
String DecodeHeader(StringView AHeader) {
  const StringView h = AHeader;
  const size_t len = h.size();
  String result;
  std::string pending;
  String charset;
  auto flush = [&] {
    if (pending.empty()) return;
    result += DecodeCharset(pending, charset);
    pending.clear();
  };
  size_t pos = 0;
  while (true) {
    const size_t start = h.find(u"=?", pos);
    // An encoded word needs at least "=?c?B?" and "?=" after its start.
    if (start == StringView::npos || start + 5 >= len) break;
    if (start > pos) {
      flush();
      result.append(h.substr(pos, start - pos));
      pos = start;
    }
    const size_t q = h.find(u'?', start + 2);
    // pos equals start at this point, so leaving the loop copies the broken word and all that
    // follows it unchanged.
    if (q == StringView::npos || q + 3 >= len) break;
    const String cs(h.substr(start + 2, q - start - 2));
    // The pending bytes belong to the old charset and must be decoded before the name is replaced.
    if (cs != charset) {
      flush();
      charset = cs;
    }
    const char16_t letter = h[q + 1];
    const bool known =
        letter == u'B' || letter == u'b' || letter == u'Q' || letter == u'q' || letter == u'8';
    if (known && h[q + 2] == u'?') {
      const size_t textStart = q + 3;
      // The search starts after the third "?", because a Q text may begin with "=", and "?=" would
      // then match at that separator.
      const size_t end = h.find(u"?=", textStart);
      if (end == StringView::npos) {
        // A word without an end loses its prefix and keeps its text undecoded: "=?utf-8?Q?abc"
        // gives "abc".
        pos = textStart;
        break;
      }
      const StringView text = h.substr(textStart, end - textStart);
      if (letter == u'B' || letter == u'b') {
        const TBytes b = Base64DecodetoBytes(text);
        pending.append(b.begin(), b.end());
      } else if (letter == u'Q' || letter == u'q') {
        pending += QDecodeWord(text);
      } else {
        for (char16_t c : text) pending += char(uint8_t(c));
      }
      pos = end + 2;
      // Skipping the one separator puts pos right at the next word, so no literal text comes
      // between them to force a flush.
      if (pos < len && h[pos] < 33) ++pos;
    } else {
      flush();
      // An unknown letter leaves the word as literal text; moving pos past the letter guarantees
      // that the loop advances.
      result.append(h.substr(start, q + 2 - start));
      pos = q + 2;
    }
  }
  flush();
  if (pos < len) result.append(h.substr(pos));
  return result;
}

namespace {

// The plain form name=value; APos receives where it was found (npos: absent).
String PlainHeaderParam(StringView AValue, StringView AName, size_t& APos) {
  const String lower = AsciiLower(AValue);
  const String name = AsciiLower(AName);
  size_t p = lower.find(name + u"=");
  size_t after;
  if (p != String::npos) {
    after = p + name.size() + 1;
  } else {
    p = lower.find(name + u" =");
    APos = p;
    if (p == String::npos) return {};
    after = p + name.size() + 2;
  }
  // The position found in the lowered copy also holds for AValue, since lowering ASCII letters
  // keeps the length.
  APos = p;
  String v = Trim(AValue.substr(after));
  if (!v.empty() && v[0] == u'"') {
    const size_t close = v.find(u'"', 1);
    // Inside quotes semicolons and spaces belong to the value; a missing closing quote gives an
    // empty result, though APos is already set.
    if (close == String::npos) return {};
    return v.substr(1, close - 1);
  }
  const size_t semi = v.find(u';');
  if (semi != String::npos) return Trim(StringView(v).substr(0, semi));
  // A space ends an unquoted value only if another "=" follows: "a.txt size=5" gives "a.txt", but
  // "my file.txt" is kept whole.
  const size_t space = v.find(u' ');
  if (space != String::npos && v.find(u'=') != String::npos) return v.substr(0, space);
  return v;
}

// Bytes of an extended parameter in its charset: an empty, unknown or ASCII charset
// reads them as UTF-8, as mail programs mean when they name none.
String ExtendedParamText(std::string_view ABytes, StringView ACharset) {
  int32_t cp = int32_t(THtmlParser::CharsettoCodepage(AsciiLower(Trim(ACharset))));
  if (cp == 0 || cp == 20127) cp = CP_UTF8;
  try {
    return DecodeCodePage(ABytes, cp);
  } catch (const Exception&) {
    return DecodeCodePage(ABytes, CP_UTF8);
  }
}

// One piece of an extended parameter. Number is 0 for the form without a number too, and Pos is
// the offset in the header value where its segment starts, which GetHeaderParam compares with the
// plain form.
struct TParamSection {
  int32_t Number;
  bool Encoded;
  String Text;
  size_t Pos;
};

// A parameter in its extended forms: name*=charset'language'%XX... and the sections
// name*0, name*1*, ... (a "*" after the number marks percent-encoded text; the
// charset and language stand at the start of section 0 when it is encoded). The
// sections join in number order up to the first one missing; a number given twice
// keeps its first section. Percent-encoded bytes of adjacent encoded sections are
// decoded together, so a character may be split between them. False when there is
// no section 0; APos receives where it was found.
bool ExtendedHeaderParam(StringView AValue, StringView AName, String& AOut, size_t& APos) {
  constexpr int32_t MaxSections = 1000;
  const String name = AsciiLower(AName);
  std::vector<TParamSection> sections;
  const size_t n = AValue.size();
  size_t i = 0;
  while (i < n) {
    // One "name=value" (or a bare word) up to a ";" outside quotes.
    const size_t start = i;
    while (i < n && AValue[i] != u';' && AValue[i] != u'=') ++i;
    if (i >= n || AValue[i] == u';') {
      ++i;
      continue;
    }
    const String key = AsciiLower(Trim(AValue.substr(start, i - start)));
    ++i;
    while (i < n && (AValue[i] == u' ' || AValue[i] == u'\t')) ++i;
    String text;
    if (i < n && AValue[i] == u'"') {
      // A quoted value is read to its closing quote with backslash escapes resolved, so a ";"
      // inside it does not end the parameter.
      for (++i; i < n && AValue[i] != u'"'; ++i) {
        if (AValue[i] == u'\\' && i + 1 < n) ++i;
        text += AValue[i];
      }
      while (i < n && AValue[i] != u';') ++i;
    } else {
      const size_t b = i;
      while (i < n && AValue[i] != u';') ++i;
      text = Trim(AValue.substr(b, i - b));
    }
    ++i;
    if (key.size() <= name.size() || key.compare(0, name.size(), name) != 0 ||
        key[name.size()] != u'*')
      continue;
    const StringView rest = StringView(key).substr(name.size() + 1);
    TParamSection s{0, true, std::move(text), start};
    if (!rest.empty()) {
      size_t d = 0;
      int32_t number = 0;
      // The bound is checked before each digit, so number stays below 10000 and cannot overflow
      // however many digits follow.
      while (d < rest.size() && rest[d] >= u'0' && rest[d] <= u'9' && number < MaxSections)
        number = number * 10 + (rest[d++] - u'0');
      if (d == 0 || number >= MaxSections) continue;
      // After the digits only one final "*" is accepted: "0*" is an encoded section 0, while "0x"
      // and "0*x" are ignored.
      if (d < rest.size() && !(d + 1 == rest.size() && rest[d] == u'*')) continue;
      s.Number = number;
      s.Encoded = d < rest.size();
    }
    bool seen = false;
    for (const TParamSection& o : sections) seen = seen || o.Number == s.Number;
    if (!seen) sections.push_back(std::move(s));
  }
  std::sort(sections.begin(), sections.end(),
            [](const TParamSection& a, const TParamSection& b) { return a.Number < b.Number; });
  if (sections.empty() || sections[0].Number != 0) return false;
  APos = sections[0].Pos;
  String charset;
  StringView first = sections[0].Text;
  if (sections[0].Encoded) {
    const size_t tick = first.find(u'\'');
    const size_t tick2 = tick == StringView::npos ? tick : first.find(u'\'', tick + 1);
    // Both quote marks are needed to split off the charset: "utf-8'en'%D0%9F" leaves "%D0%9F".
    // Otherwise the whole text is the value and charset stays empty. first is a view into
    // sections[0].Text, so sections must not change from here on.
    if (tick2 != StringView::npos) {
      charset = String(first.substr(0, tick));
      first = first.substr(tick2 + 1);
    }
  }
  AOut.clear();
  std::string bytes;
  auto flush = [&] {
    if (bytes.empty()) return;
    AOut += ExtendedParamText(bytes, charset);
    bytes.clear();
  };
  // Numbers are sorted and unique, so comparing each with its index stops at the first gap: of 0,
  // 1 and 3 only 0 and 1 are joined.
  for (size_t k = 0; k < sections.size() && sections[k].Number == int32_t(k); ++k) {
    const StringView t = k == 0 ? first : StringView(sections[k].Text);
    if (!sections[k].Encoded) {
      flush();
      AOut.append(t);
      continue;
    }
    for (size_t j = 0; j < t.size(); ++j) {
      const char16_t c = t[j];
      if (c == u'%' && j + 2 < t.size() && t[j + 1] < 128 && t[j + 2] < 128 &&
          HexValue(t[j + 1]) >= 0 && HexValue(t[j + 2]) >= 0) {
        bytes += char(HexValue(t[j + 1]) * 16 + HexValue(t[j + 2]));
        j += 2;
      } else if (c < 128) {
        bytes += char(c);
      } else {
        // A character outside ASCII is already text and not a byte, so the bytes before it are
        // decoded first to keep the order.
        flush();
        AOut += c;
      }
    }
  }
  flush();
  return true;
}

}  // namespace

// When both forms are present, the one that stands first wins: "filename=a; filename*=utf-8''b"
// gives "a", and the reverse order gives "b". Without a "*" there can be no extended form, and the
// second scan is skipped.
String GetHeaderParam(StringView AValue, StringView AName) {
  size_t plainPos = String::npos, extendedPos = String::npos;
  String plain = PlainHeaderParam(AValue, AName, plainPos);
  if (AValue.find(u'*') == StringView::npos) return plain;
  String extended;
  if (ExtendedHeaderParam(AValue, AName, extended, extendedPos) &&
      (plainPos == String::npos || extendedPos < plainPos))
    return extended;
  return plain;
}

std::string QuotedPrintableDecode(std::string_view AData) {
  std::string out;
  out.reserve(AData.size());
  const size_t n = AData.size();
  size_t i = 0;
  while (i < n) {
    const char c = AData[i];
    if (c != '=') {
      // Copy the run up to the next "=" at once.
      size_t j = AData.find('=', i);
      if (j == std::string_view::npos) j = n;
      out.append(AData.substr(i, j - i));
      i = j;
      continue;
    }
    if (i + 1 >= n) break;  // a final "=" is dropped
    const char d = AData[i + 1];
    if (d == '\r' || d == '\n') {
      i += 2;
      if (i < n && AData[i] == '\n') ++i;
      continue;
    }
    const int hi = HexValue(uint8_t(d));
    // Only the "=" is written and passed here; the character after it is read again as ordinary
    // data, so "=zz" stays "=zz".
    if (hi < 0) {
      out += '=';
      ++i;
      continue;
    }
    const int lo = i + 2 < n ? HexValue(uint8_t(AData[i + 2])) : -1;
    if (lo >= 0) {
      out += char(hi * 16 + lo);
      i += 3;
    } else {
      out += char(hi * 16);
      i += i + 2 < n ? 3 : 2;
    }
  }
  return out;
}

// Encoding names match in any letter case, and a name not listed here means the bytes go to the
// charset stage as they are.
String DecodeText(std::string_view AData, StringView AEncoding, StringView ACharset) {
  if (SameTextAscii(AEncoding, u"7bit"))
    return ACharset.empty() ? Widen(AData) : DecodeCharset(AData, ACharset);
  if (SameTextAscii(AEncoding, u"base64")) {
    const TBytes b = Base64DecodeBytes(AData);
    return DecodeCharset(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()),
                         ACharset);
  }
  if (SameTextAscii(AEncoding, u"quoted-printable"))
    return DecodeCharset(QuotedPrintableDecode(AData), ACharset);
  return DecodeCharset(AData, ACharset);
}

// Returns bytes for the caller to interpret. Unlike in DecodeText, the names are compared exactly,
// so they must be in lower case, and an unlisted one gives an empty result.
std::string DecodeBody(std::string_view AData, StringView AEncoding) {
  if (AEncoding.empty() || AEncoding == u"7bit" || AEncoding == u"8bit") return std::string(AData);
  if (AEncoding == u"base64") {
    const TBytes b = Base64DecodeBytes(AData);
    return std::string(b.begin(), b.end());
  }
  if (AEncoding == u"quoted-printable") return QuotedPrintableDecode(AData);
  return {};
}

// Accepts a bare date or a header value whose date follows its last ";", and drops a weekday up to
// the comma. "Mon, 5 Feb 2024 10:20:30 +0300" is read as 10:20:30, becomes 07:20:30 in universal
// time, and is then moved to the local zone.
TDateTime ParseMailDate(StringView AValue) {
  String s = Trim(AValue);
  const size_t semi = s.rfind(u';');
  if (semi != String::npos) s.erase(0, semi + 1);
  const size_t comma = s.find(u',');
  if (comma != String::npos) s.erase(0, comma + 1);
  s = Trim(s);
  String zone;
  // Position 17 lies beyond the space between date and time and within or after the time, so the
  // next space is the one before the zone.
  const size_t space = s.size() > 17 ? s.find(u' ', 17) : String::npos;
  if (space != String::npos) {
    zone = Trim(StringView(s).substr(space + 1));
    s.erase(space);
    const size_t paren = zone.find(u'(');
    if (paren != String::npos) zone = Trim(StringView(zone).substr(0, paren));
  }
  TDateTime t = StrToDateTimeMask(
      s, s.size() > 4 && s[4] == u'-' ? u"yyyy-mm-dd hh:nn:ss" : u"d mmm yyyy hh:nn:ss");
  if (SameTextAscii(zone, u"GMT") || SameTextAscii(zone, u"UTC") || SameTextAscii(zone, u"UT") ||
      SameTextAscii(zone, u"Z")) {
  } else if (SameTextAscii(zone, u"BST")) {
    t -= 1.0 / 24;
  } else if (SameTextAscii(zone, u"PDT")) {
    t += 7.0 / 24;
  } else {
    int sign = 1;
    if (!zone.empty() && zone[0] == u'-') {
      sign = -1;
      zone.erase(0, 1);
    } else if (!zone.empty() && zone[0] == u'+') {
      zone.erase(0, 1);
    }
    // A missing or shorter zone leaves t unshifted. A longer one must start with hours and
    // minutes, otherwise EConvertError goes to the caller. The sign is reversed because the offset
    // is taken away: "-0500" adds 300 minutes.
    if (zone.size() > 3) {
      int32_t hh = 0, mm = 0;
      if (!TryStrToInt(StringView(zone).substr(0, 2), hh) ||
          !TryStrToInt(StringView(zone).substr(2, 2), mm))
        throw EConvertError(u"'" + zone + u"' is not a valid integer value");
      t -= sign * (hh * 60 + mm) / 1440.0;
    }
  }
  // Universal time to local time by the zone rules in force at that instant.
  const std::time_t when = std::time_t(DateTimeToUnix(t));
  std::tm local{};
  // The offset is in seconds east of UTC, so 10800 adds 0.125 of a day. If localtime_r fails, the
  // result stays in universal time.
  if (localtime_r(&when, &local)) t += double(local.tm_gmtoff) / SecsPerDay;
  return t;
}

String HeaderBytesToStr(std::string_view AData, StringView ACharset) {
  // ACharset is consulted only if some byte is 129 or above, so for plain ASCII headers a wrong
  // charset name does no harm and DecodeCharset cannot cut that name out of the text.
  bool low = true;
  for (char c : AData)
    if (uint8_t(c) >= 129) {
      low = false;
      break;
    }
  if (low) return DecodeCodePage(AData, 0);
  return DecodeCharset(AData, ACharset);
}

}  // namespace ht
