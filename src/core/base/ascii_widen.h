// ASCII bytes widened to UTF-16 units many at a time: the readers of UTF-8 text
// (XML, JSON) find while they scan that a run holds no byte from 80 hex up, and
// then need no decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/base/string.h"

namespace ht {

// Writes the N bytes at S, none from 80 hex up, as the N units at D.
inline void WidenAscii(const uint8_t* S, size_t N, Char* D) noexcept {
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  // Eight bytes a step; the last step overlaps the one before it rather than ending
  // byte by byte (runs are mostly short).
  const auto widen8 = [&](size_t i) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(S + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(D + i), _mm_unpacklo_epi8(v, zero));
  };
  const auto widen4 = [&](size_t i) {
    int32_t w;
    std::memcpy(&w, S + i, 4);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(D + i),
                     _mm_unpacklo_epi8(_mm_cvtsi32_si128(w), zero));
  };
  if (N >= 8) {
    size_t i = 0;
    for (; i + 8 <= N; i += 8) widen8(i);
    if (i < N) widen8(N - 8);
    return;
  }
  if (N >= 4) {
    widen4(0);
    widen4(N - 4);
    return;
  }
#endif
  for (size_t i = 0; i < N; ++i) D[i] = Char(S[i]);
}

}  // namespace ht
