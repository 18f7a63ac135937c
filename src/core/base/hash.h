// String and integer hashes of the library, and the sizing rule of its hash tables.
//
// All arithmetic is modulo 2^32. The string hashes run over UTF-16 code units
// (a character outside the BMP contributes its two surrogates), so a name hashes
// the same whether it is held in a String or looked up from a parser's buffer.
//
//   CalcStrHash   default hash of the string-keyed tables (THtObjectDictionary,
//                 THtStringList, THtPointerDictionary).
//   CalcRSHash    hash of tag names in node trees and of class names in the CSS engine.
//   CalcBytesHash CalcStrHash's formula over bytes.
//
// Both string hashes give 0 for the empty string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/base/string.h"

namespace ht {

// h = 0; for each code unit c: h = h * 0x3E0F83E1 + c + 0x59D65D2F; result h * 0x90C03487.
uint32_t CalcStrHash(const Char* p, size_t len) noexcept;
inline uint32_t CalcStrHash(StringView s) noexcept {
  return CalcStrHash(s.data(), s.size());
}

// CalcStrHash's formula over bytes.
uint32_t CalcBytesHash(const uint8_t* p, size_t len) noexcept;
inline uint32_t CalcBytesHash(std::string_view s) noexcept {
  return CalcBytesHash(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// Robert Sedgewick's hash: h = 0, a = 63689; for each code unit c: h = h * a + c,
// then a = a * 378551; result h.
uint32_t CalcRSHash(const Char* p, size_t len) noexcept;
inline uint32_t CalcRSHash(StringView s) noexcept {
  return CalcRSHash(s.data(), s.size());
}

// The integer mixing of TShaIntegerBox: x *= 0x560CED27; x ^= x >> 16; x ^= x >> 8;
// x *= 0x90C03487. A bijection, so mixed values collide exactly when the inputs do.
uint32_t ScrambleInteger(uint32_t x) noexcept;

// Function objects over the string hashes, for the key extractors of the tables.
struct TStrHash {
  uint32_t operator()(StringView s) const noexcept { return CalcStrHash(s); }
};
struct TRSHash {
  uint32_t operator()(StringView s) const noexcept { return CalcRSHash(s); }
};

// Largest slot array of a hash table (2^30 slots).
inline constexpr int32_t kMaxHashCapacity = int32_t(1) << 30;

// Slot count for Wanted entries while Count entries are stored: the smallest power of
// two n >= 4 whose load limit (n - n/4, or n - n/8 above 100,000 stored entries) exceeds
// max(Wanted, Count), capped at 2^30. Wanted above 2^30 throws std::bad_alloc.
int32_t CalcHashCapacity(int32_t wanted, int32_t count);

// Entries a table of n slots may hold while Count entries are stored: n - n/4 while
// Count <= 100,000, n - n/8 above that, and n - 1 for the largest table.
int32_t HashLoadLimit(int32_t n, int32_t count) noexcept;

}  // namespace ht
