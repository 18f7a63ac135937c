#include "core/encoding/text_input.h"

namespace ht {

namespace {

inline uint32_t Utf16UnitAt(const uint8_t* p, bool bigEndian) {
  return bigEndian ? (uint32_t(p[0]) << 8) | p[1] : (uint32_t(p[1]) << 8) | p[0];
}

}  // namespace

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

String DecodeUtf16(std::string_view bytes, bool bigEndian) {
  String out(bytes.size() / 2, u'\0');
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t i = 0; i < out.size(); ++i) out[i] = Char(Utf16UnitAt(p + 2 * i, bigEndian));
  return out;
}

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
          u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
          i += 4;
        } else {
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
  Consumed = AtEnd ? Count : i;
  return out;
}

bool LooksLikeUTF8(const uint8_t* Bytes, int32_t Count) {
  if (!Bytes || Count <= 0) return false;
  return SniffUtf8([Bytes](size_t i) { return Bytes[i]; }, size_t(Count));
}

String DecodeTextBytes(std::string_view bytes, const TTextDecodeRules& Rules) {
  using R = TTextDecodeRules;
  size_t bom = 0;
  const TBomKind kind = DetectBom(bytes, bom);
  if (Rules.Assume == R::tiUtf8)
    return Utf8ToString(kind == TBomKind::bomUtf8 ? bytes.substr(bom) : bytes);
  switch (kind) {
    case TBomKind::bomUtf8:
      return Utf8ToString(bytes.substr(bom));
    case TBomKind::bomUtf16LE:
      return DecodeUtf16(bytes.substr(bom), false);
    case TBomKind::bomUtf16BE:
      return DecodeUtf16(bytes.substr(bom), true);
    case TBomKind::bomNone:
      break;
  }
  if (Rules.Assume == R::tiUtf16LE) return DecodeUtf16(bytes, false);
  if (Rules.Utf16LEWhenSecondByteZero && bytes.size() >= 2 && bytes[1] == 0)
    return DecodeUtf16(bytes, false);
  if (Rules.Utf16BEWhenFirstByteZero && !bytes.empty() && bytes[0] == 0)
    return DecodeUtf16(bytes, true);
  if (!Rules.Utf8NeedsHighByte || HasHighByte(bytes)) {
    // Validated while decoding: one pass over the bytes.
    String text;
    if (Utf8ToStringChecked(bytes, text)) return text;
  }
  return DecodeCodePage(bytes, Rules.FallbackCodePage);
}

}  // namespace ht
