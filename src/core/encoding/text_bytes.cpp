#include "core/encoding/text_bytes.h"

#include <algorithm>
#include <cstring>

namespace ht {

namespace {

// Per UTF-16 code unit: its UTF-8 bytes packed into a word (first byte lowest)
// and their count. Surrogate code units get their 3-byte forms here; strings
// holding any are converted by StringToUtf8 instead.
struct Utf8Table {
  uint32_t bytes[65536];
  uint8_t length[65536];
};

constexpr Utf8Table MakeUtf8Table() {
  Utf8Table t{};
  for (uint32_t c = 0; c < 65536; ++c) {
    if (c < 0x80) {
      t.bytes[c] = c;
      t.length[c] = 1;
    } else if (c < 0x800) {
      t.bytes[c] = (0xC0 | (c >> 6)) | ((0x80 | (c & 0x3F)) << 8);
      t.length[c] = 2;
    } else {
      t.bytes[c] =
          (0xE0 | (c >> 12)) | ((0x80 | ((c >> 6) & 0x3F)) << 8) | ((0x80 | (c & 0x3F)) << 16);
      t.length[c] = 3;
    }
  }
  return t;
}

// Made by the compiler: read-only data the process pages in where a conversion
// touches it, rather than 320 KB filled at every start.
constexpr Utf8Table kUtf8Table = MakeUtf8Table();

const Utf8Table& Table() {
  return kUtf8Table;
}

}  // namespace

TBytes StrToUTF8Bytes(StringView s) {
  TBytes out;
  const size_t n = s.size();
  if (n == 0) return out;
  out.resize(3 * n + 4);  // room for one whole 32-bit store past the last character
  uint8_t* dst = out.data();
  size_t i = 0;
  // Leading ASCII, two code units at a time (an odd first one alone).
  if ((n & 1) && s[0] < 0x80) {
    *dst++ = uint8_t(s[0]);
    i = 1;
  }
  while (i + 1 < n && (s[i] | s[i + 1]) < 0x80) {
    dst[0] = uint8_t(s[i]);
    dst[1] = uint8_t(s[i + 1]);
    dst += 2;
    i += 2;
  }
  // The rest through the table, without a branch per byte.
  const Utf8Table& t = Table();
  unsigned high = 0;
  for (; i < n; ++i) {
    const Char c = s[i];
    const uint32_t w = t.bytes[c];
    std::memcpy(dst, &w, 4);
    dst += t.length[c];
    high |= unsigned(c >> 8);
  }
  // Every surrogate has the bits of 0xD8 in its high byte; a string that may hold
  // one is converted by the general encoder (pairs to four bytes, lone ones to U+FFFD).
  if ((high & 0xD8) == 0xD8) {
    const bool hasSurrogate =
        std::any_of(s.begin(), s.end(), [](Char c) { return IsSurrogate(c); });
    if (hasSurrogate) {
      const std::string u = StringToUtf8(s);
      return TBytes(u.begin(), u.end());
    }
  }
  out.resize(size_t(dst - out.data()));
  return out;
}

TBytes StrToRawBytes(StringView s) {
  TBytes out(s.size());
  for (size_t i = 0; i < s.size(); ++i) out[i] = uint8_t(s[i]);
  return out;
}

void SetStrFromRawBytes(const TBytes& Data, String& S, int64_t Start, int64_t Count) {
  const int64_t size = int64_t(Data.size());
  if (Start < 0) Start = 0;
  if (Start > size) Start = size;
  if (Count < 0 || Count > size - Start) Count = size - Start;
  S.resize(size_t(Count));
  const uint8_t* src = Data.data() + Start;
  for (int64_t i = 0; i < Count; ++i) S[size_t(i)] = Char(src[i]);
}

String RawBytesToStr(const TBytes& Data, int64_t Start, int64_t Count) {
  String s;
  SetStrFromRawBytes(Data, s, Start, Count);
  return s;
}

}  // namespace ht
