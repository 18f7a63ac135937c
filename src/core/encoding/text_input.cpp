/*
 * Finds out how a block of text bytes is encoded and converts it to UTF-16, or UTF-16 bytes to
 * UTF-8 piece by piece. Detection weighs the byte order mark, a declared code page, zero-byte
 * patterns, UTF-8 validity and a charset named in the text, as the caller's rules allow, and
 * yields an encoding with the offset where the text starts. DecodeTextAs then applies that result.
 * The charset functions turn names from markup or headers into code-page numbers, with 0 meaning
 * that none was found.
 */
#include "core/encoding/text_input.h"

#include <algorithm>
#include <cstring>

#include "core/base/str_utils.h"

namespace ht {

namespace {

// Reads single bytes, so p needs no alignment: 04 10 is 0x0410 in big-endian order and 0x1004 in
// little-endian.
inline uint32_t Utf16UnitAt(const uint8_t* p, bool bigEndian) {
  return bigEndian ? (uint32_t(p[0]) << 8) | p[1] : (uint32_t(p[1]) << 8) | p[0];
}

}  // namespace

// Writes one to four bytes without a terminator and returns their number; d must have room for
// them. U+20AC, for example, becomes E2 82 AC. Surrogates are not filtered here, so Utf16ToUtf8
// replaces unpaired ones before calling.
int32_t PutUtf8(uint8_t* d, uint32_t cp) {
  if (cp < 0x80) {
    d[0] = uint8_t(cp);
    return 1;
  }
  if (cp < 0x800) {
    d[0] = uint8_t(0xC0 | (cp >> 6));
    d[1] = uint8_t(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    d[0] = uint8_t(0xE0 | (cp >> 12));
    d[1] = uint8_t(0x80 | ((cp >> 6) & 0x3F));
    d[2] = uint8_t(0x80 | (cp & 0x3F));
    return 3;
  }
  d[0] = uint8_t(0xF0 | (cp >> 18));
  d[1] = uint8_t(0x80 | ((cp >> 12) & 0x3F));
  d[2] = uint8_t(0x80 | ((cp >> 6) & 0x3F));
  d[3] = uint8_t(0x80 | (cp & 0x3F));
  return 4;
}

namespace {

bool HasHighByte(std::string_view b) {
  for (const char c : b)
    if (uint8_t(c) >= 0x80) return true;
  return false;
}

}  // namespace

TBomKind DetectBom(std::string_view b, size_t& bomLength) {
  if (b.size() >= 3 && uint8_t(b[0]) == 0xEF && uint8_t(b[1]) == 0xBB && uint8_t(b[2]) == 0xBF) {
    bomLength = 3;
    return TBomKind::bomUtf8;
  }
  if (b.size() >= 2 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xFE) {
    bomLength = 2;
    return TBomKind::bomUtf16LE;
  }
  if (b.size() >= 2 && uint8_t(b[0]) == 0xFE && uint8_t(b[1]) == 0xFF) {
    bomLength = 2;
    return TBomKind::bomUtf16BE;
  }
  bomLength = 0;
  return TBomKind::bomNone;
}

// An odd last byte is dropped, and surrogates are copied as they stand, paired or not.
String DecodeUtf16(std::string_view bytes, bool bigEndian) {
  String out(bytes.size() / 2, u'\0');
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t i = 0; i < out.size(); ++i) out[i] = Char(Utf16UnitAt(p + 2 * i, bigEndian));
  return out;
}

// Dst needs up to 3 bytes for every 2 of Src; a surrogate pair takes only 4 for its 4. Unless
// AtEnd is set, the caller must pass the bytes from Consumed onwards again, in front of the next
// piece.
int32_t Utf16ToUtf8(const uint8_t* Src, int32_t Count, bool BigEndian, bool AtEnd, uint8_t* Dst,
                    int32_t& Consumed) {
  int32_t out = 0;
  int32_t i = 0;
  while (i + 1 < Count) {
    uint32_t u = Utf16UnitAt(Src + i, BigEndian);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 3 >= Count) {
        if (!AtEnd) break;  // the low half comes with the next bytes
        u = 0xFFFD;
        i += 2;
      } else {
        const uint32_t lo = Utf16UnitAt(Src + i + 2, BigEndian);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
          u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
          i += 4;
        } else {
          // Only the high half is consumed, so the unit after it is still converted in its own
          // right.
          u = 0xFFFD;
          i += 2;
        }
      }
    } else {
      if (u >= 0xDC00 && u <= 0xDFFF) u = 0xFFFD;
      i += 2;
    }
    out += PutUtf8(Dst + out, u);
  }
  // At the end an odd last byte counts as consumed though it produced no output; otherwise it
  // stays for the next call.
  Consumed = AtEnd ? Count : i;
  return out;
}

bool LooksLikeUTF8(const uint8_t* Bytes, int32_t Count) {
  if (!Bytes || Count <= 0) return false;
  return SniffUtf8([Bytes](size_t i) { return Bytes[i]; }, size_t(Count));
}

namespace {

// A declared code page as the encoding E (UTF-8 for CP_UTF8); false, leaving E,
// when it is none or the system cannot decode it.
bool DeclaredEncoding(int32_t Cp, TTextEncoding& E) {
  if (Cp == CP_UTF8) {
    E = {TTextEncoding::tkUtf8, 0, 0, true};
    return true;
  }
  if (Cp <= 0 || !IsCodePageSupported(Cp)) return false;
  E = {TTextEncoding::tkCodePage, 0, Cp, true};
  return true;
}

// Matches the bytes 00 3C, as in UTF-16LE text where "<" follows a character below U+0100: "a<" is
// 61 00 3C 00.
bool ZeroBeforeLt(std::string_view b) {
  b = b.substr(0, 4096);
  for (size_t i = 1; i < b.size(); ++i)
    if (b[i] == '<' && b[i - 1] == 0) return true;
  return false;
}

// DetectTextEncoding; when Decoded is given and the bytes are validated as UTF-8
// whole, they are decoded into it in the same pass (else it is left empty).
TTextEncoding DetectEncoding(std::string_view bytes, const TTextDecodeRules& Rules,
                             String* Decoded) {
  using R = TTextDecodeRules;
  using E = TTextEncoding;
  // The order of the tests is the precedence: an accepted mark beats a declared page, which beats
  // the guesses, and the fallback page comes last.
  size_t bom = 0;
  TBomKind kind = DetectBom(bytes, bom);
  // With the mark disallowed, its length is cleared as well, so that its two bytes count as text.
  if (kind == TBomKind::bomUtf16BE && !Rules.Utf16BEMark) kind = TBomKind::bomNone, bom = 0;
  // Only a UTF-8 mark is skipped here; the bytes of a UTF-16 mark would remain part of the text.
  if (Rules.Assume == R::tiUtf8) return {E::tkUtf8, kind == TBomKind::bomUtf8 ? bom : 0};
  switch (kind) {
    case TBomKind::bomUtf8:
      return {E::tkUtf8, bom};
    case TBomKind::bomUtf16LE:
      return {E::tkUtf16LE, bom};
    case TBomKind::bomUtf16BE:
      return {E::tkUtf16BE, bom};
    case TBomKind::bomNone:
      break;
  }
  TTextEncoding declared;
  // A declared page that cannot be decoded is ignored, and detection goes on with the guesses.
  if (Rules.DeclaredCodePage != 0 && DeclaredEncoding(Rules.DeclaredCodePage, declared))
    return declared;
  if (Rules.Assume == R::tiUtf16LE) return {E::tkUtf16LE};
  if (Rules.Utf16LEWhenSecondByteZero && bytes.size() >= 2 && bytes[1] == 0) return {E::tkUtf16LE};
  if (Rules.Utf16LEWhenZeroBeforeLt && ZeroBeforeLt(bytes)) return {E::tkUtf16LE};
  if (Rules.Utf16BEWhenFirstByteZero && !bytes.empty() && bytes[0] == 0) return {E::tkUtf16BE};
  // A non-zero length replaces the full validation below with a look at the head alone; Decoded
  // then stays empty.
  if (Rules.Utf8SniffLength != 0) {
    const std::string_view head = bytes.substr(0, Rules.Utf8SniffLength);
    if (LooksLikeUTF8(reinterpret_cast<const uint8_t*>(head.data()), int32_t(head.size())))
      return {E::tkUtf8};
  } else if (!Rules.Utf8NeedsHighByte || HasHighByte(bytes)) {
    if (!Decoded) {
      if (IsValidUtf8(bytes)) return {E::tkUtf8};
    } else if (Utf8ToStringChecked(bytes, *Decoded)) {
      return {E::tkUtf8};
    } else {
      // Emptiness tells DecodeTextBytes that nothing was decoded, so no partial result may remain.
      Decoded->clear();
    }
  }
  if (Rules.FindDeclaredCharset && DeclaredEncoding(Rules.FindDeclaredCharset(bytes), declared))
    return declared;
  return {E::tkCodePage, 0, Rules.FallbackCodePage};
}

}  // namespace

TTextEncoding DetectTextEncoding(std::string_view bytes, const TTextDecodeRules& Rules) {
  return DetectEncoding(bytes, Rules, nullptr);
}

String DecodeTextAs(std::string_view bytes, const TTextEncoding& Encoding) {
  // substr throws when the start lies past the end, hence the clamp for a Start larger than this
  // input.
  const std::string_view text = bytes.substr(std::min(Encoding.Start, bytes.size()));
  switch (Encoding.Kind) {
    case TTextEncoding::tkUtf8:
      return Utf8ToString(text);
    case TTextEncoding::tkUtf16LE:
      return DecodeUtf16(text, false);
    case TTextEncoding::tkUtf16BE:
      return DecodeUtf16(text, true);
    case TTextEncoding::tkCodePage:
      break;
  }
  return DecodeCodePage(text, Encoding.CodePage);
}

String DecodeTextBytes(std::string_view bytes, const TTextDecodeRules& Rules) {
  String decoded;
  // An accepted mark returns before validation, so text decoded here always starts at byte 0 and
  // has no mark to strip.
  const TTextEncoding encoding = DetectEncoding(bytes, Rules, &decoded);
  // Validated as UTF-8 while decoding: one pass over the bytes.
  if (!decoded.empty()) return decoded;
  return DecodeTextAs(bytes, encoding);
}

// =================================================================================
// Declared charsets

int32_t CodePageOfCharset(StringView Charset, std::span<const TCharsetName> Names) {
  // The first matching entry wins, so table order matters. The comparison is case-sensitive; the
  // two HTML scanners lower the name before calling.
  for (const TCharsetName& n : Names) {
    const StringView name(n.Name);
    switch (n.Match) {
      case TCharsetName::cmWhole:
        if (Charset == name) return n.CodePage;
        break;
      case TCharsetName::cmInside:
        if (Charset.find(name) != StringView::npos) return n.CodePage;
        break;
      case TCharsetName::cmNumberAfter: {
        const size_t at = Charset.find(name);
        if (at == StringView::npos) break;
        int32_t cp;
        // At most four characters after the name are read, so "windows-1251" gives 1251. A bad
        // number ends the search with 0, and later entries are not tried.
        if (!TryStrToInt(Charset.substr(at + name.size(), 4), cp) || cp < 0) return 0;
        return cp;
      }
      case TCharsetName::cmNameNumber: {
        if (Charset.size() <= name.size() || !Charset.starts_with(name)) break;
        int64_t v = 0;
        size_t i = name.size();
        for (; i < Charset.size() && Charset[i] >= u'0' && Charset[i] <= u'9'; ++i) {
          v = v * 10 + (Charset[i] - u'0');
          // Leaves the digit loop only; the range test below then rejects the entry. It also keeps
          // v from overflowing on a long run of digits.
          if (v > n.MaxNumber) break;
        }
        // The digits must reach the end of the name. With base 28590 and maximum 9, "iso-8859-5"
        // gives 28595, while "iso-8859-13" needs an entry of its own.
        if (i == Charset.size() && v >= 1 && v <= n.MaxNumber) return n.CodePage + int32_t(v);
        break;
      }
    }
  }
  return 0;
}

std::span<const TCharsetName> HtmlCharsetNames() {
  using N = TCharsetName;
  static constexpr TCharsetName kNames[] = {
      {u"iso-8859-1", 1252, N::cmInside},  {u"iso-8859-2", 28592, N::cmInside},
      {u"iso-8859-5", 28595, N::cmInside}, {u"iso-8859-9", 1254, N::cmInside},
      {u"iso-8859-8", 1255, N::cmInside},  {u"koi8", 20866, N::cmInside},
      {u"windows-", 0, N::cmNumberAfter},  {u"gb2312", 936, N::cmInside},
      {u"utf-8", CP_UTF8, N::cmInside},    {u"big5", 950, N::cmInside},
  };
  return kNames;
}

std::span<const TCharsetName> HttpCharsetNames() {
  using N = TCharsetName;
  // A base of 0 makes the number itself the page, so "windows-1251" and "cp1251" both give 1251.
  static constexpr TCharsetName kNames[] = {
      {u"utf-8", CP_UTF8},
      {u"utf8", CP_UTF8},
      {u"utf-16", CP_UTF16LE},
      {u"utf-16le", CP_UTF16LE},
      {u"utf-16be", CP_UTF16BE},
      {u"us-ascii", 20127},
      {u"ascii", 20127},
      {u"koi8-r", 20866},
      {u"koi8-u", 21866},
      {u"ibm866", 866},
      {u"cp866", 866},
      {u"latin1", 28591},
      {u"shift_jis", 932},
      {u"windows-31j", 932},
      {u"gbk", 936},
      {u"gb2312", 936},
      {u"gb18030", 54936},
      {u"big5", 950},
      {u"euc-kr", 949},
      {u"euc-jp", 51932},
      {u"iso-8859-13", 28603},
      {u"iso-8859-15", 28605},
      {u"windows-", 0, N::cmNameNumber, 1000009},
      {u"cp", 0, N::cmNameNumber, 1000009},
      {u"iso-8859-", 28590, N::cmNameNumber, 9},
  };
  return kNames;
}

// Takes the first "charset" in the first 4096 bytes, in any letter case and whether or not it
// stands in a tag. For charset="UTF-8" the name collected is "utf-8", giving 65001.
int32_t HtmlDeclaredCharset(std::string_view Bytes) {
  const std::string_view b = Bytes.substr(0, 4096);
  auto lower = [&b](size_t i) {
    const char c = b[i];
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
  };
  static constexpr std::string_view kCharset = "charset";
  size_t i = 0;
  for (;; ++i) {
    if (i + kCharset.size() > b.size()) return 0;
    size_t k = 0;
    while (k < kCharset.size() && lower(i + k) == kCharset[k]) ++k;
    if (k == kCharset.size()) break;
  }
  i = b.find('=', i);
  if (i == std::string_view::npos) return 0;
  ++i;
  while (i < b.size() && (b[i] == ' ' || b[i] == '"')) ++i;
  String name;
  for (; i < b.size() && b[i] != 0 && b[i] != '"' && b[i] != '>'; ++i)
    name.push_back(Char(uint8_t(lower(i))));
  return CodePageOfCharset(name, HtmlCharsetNames());
}

int32_t DetectMetaCharset(const uint8_t* Bytes, int32_t Count) {
  if (!Bytes || Count < 20) return 0;
  // Stopping 20 bytes before the end keeps the reads of Bytes[i + 1] to Bytes[i + 3] inside the
  // data.
  const int32_t last = std::min(Count - 20, 1000);
  for (int32_t i = 0; i <= last; ++i) {
    if (Bytes[i] != '<' || !((Bytes[i + 1] == 'm' && Bytes[i + 2] == 'e' && Bytes[i + 3] == 't') ||
                             (Bytes[i + 1] == 'M' && Bytes[i + 2] == 'E' && Bytes[i + 3] == 'T')))
      continue;
    int32_t j = i + 5;
    bool found = false;
    for (; j < Count && Bytes[j] != '>'; ++j)
      if (j + 4 <= Count && std::memcmp(Bytes + j, "char", 4) == 0) {
        found = true;
        break;
      }
    if (!found) {
      i = j;  // go on after the tag's ">"
      continue;
    }
    // Steps over the seven letters of "charset", of which only "char" was compared. This may pass
    // Count, so every later read tests j first.
    j += 7;
    while (j < Count && Bytes[j] != '=') ++j;
    if (j >= Count) return 0;
    ++j;
    while (j < Count && Bytes[j] == ' ') ++j;
    if (j < Count && (Bytes[j] == '"' || Bytes[j] == '\'')) ++j;
    String name;
    for (; j < Count; ++j) {
      const uint8_t b = Bytes[j];
      if (b == ' ' || b == '"' || b == '\'' || b == '>') break;
      name.push_back(AsciiLowerChar(Char(b)));
    }
    // The first tag with a charset decides, even when its name is unknown and the result is 0.
    return CodePageOfCharset(name, HtmlCharsetNames());
  }
  return 0;
}

}  // namespace ht
