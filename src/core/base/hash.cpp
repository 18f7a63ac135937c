#include "core/base/hash.h"

#include <algorithm>
#include <new>

namespace ht {

uint32_t CalcStrHash(const Char* p, size_t len) noexcept {
  uint32_t h = 0;
  for (size_t i = 0; i < len; ++i) h = h * 0x3E0F83E1u + uint32_t(p[i]) + 0x59D65D2Fu;
  return h * 0x90C03487u;
}

uint32_t CalcBytesHash(const uint8_t* p, size_t len) noexcept {
  uint32_t h = 0;
  for (size_t i = 0; i < len; ++i) h = h * 0x3E0F83E1u + uint32_t(p[i]) + 0x59D65D2Fu;
  return h * 0x90C03487u;
}

uint32_t CalcRSHash(const Char* p, size_t len) noexcept {
  uint32_t h = 0;
  uint32_t a = 63689;
  for (size_t i = 0; i < len; ++i) {
    h = h * a + uint32_t(p[i]);
    a *= 378551u;
  }
  return h;
}

uint32_t ScrambleInteger(uint32_t x) noexcept {
  x *= 0x560CED27u;
  x ^= x >> 16;
  x ^= x >> 8;
  return x * 0x90C03487u;
}

namespace {
constexpr int32_t kDenseLimit = 100000;  // above this many entries tables run 7/8 full
}

int32_t CalcHashCapacity(int32_t wanted, int32_t count) {
  if (wanted > kMaxHashCapacity) throw std::bad_alloc();
  const int shift = count <= kDenseLimit ? 2 : 3;
  const int64_t need = std::max(wanted, count);
  int64_t n = 4;
  while (n - (n >> shift) <= need && n < kMaxHashCapacity) n *= 2;
  return int32_t(n);
}

int32_t HashLoadLimit(int32_t n, int32_t count) noexcept {
  if (n >= kMaxHashCapacity) return n - 1;
  return count <= kDenseLimit ? n - n / 4 : n - n / 8;
}

}  // namespace ht
