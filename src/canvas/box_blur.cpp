#include "canvas/box_blur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace ht {

namespace {

// Round(S x k) to nearest, halves to even, in single precision. S x k is an
// average of bytes (0 .. 255), where adding and taking away 2^23 rounds exactly as
// the default rounding mode does, without a library call.
inline uint8_t Scaled(int32_t s, float k) {
  constexpr float big = 8388608.0f;  // not folded: no fast-math
  const float v = float(s) * k;
  const float r = (v + big) - big;
  return uint8_t(r < 0 ? 0 : (r > 255 ? 255 : r));
}

// One horizontal box pass over a row of n pixels, all four channels together.
// Window positions before the start repeat the first pixel, after the end the last.
void BlurRow(const uint8_t* src, uint8_t* dst, int32_t n, int32_t r, float k) {
  int32_t s[4];
  for (int ch = 0; ch < 4; ++ch) {
    s[ch] = (r + 1) * src[ch];
    for (int32_t i = 0; i < r; ++i) s[ch] += src[std::min(i, n - 1) * 4 + ch];
  }
  for (int32_t x = 0; x < n; ++x) {
    const uint8_t* in = src + std::min(x + r, n - 1) * 4;
    const uint8_t* out = src + std::max(x - r - 1, 0) * 4;
    uint8_t* d = dst + x * 4;
    for (int ch = 0; ch < 4; ++ch) {
      s[ch] += in[ch] - out[ch];
      d[ch] = Scaled(s[ch], k);
    }
  }
}

}  // namespace

void BoxBlur(uint8_t* Bits, int32_t Width, int32_t Height, int32_t Pitch, const TRect& R,
             int32_t Radius) {
  if (!Bits) return;
  const int32_t left = std::max(R.Left, 0), top = std::max(R.Top, 0);
  const int32_t right = std::min(R.Right, Width), bottom = std::min(R.Bottom, Height);
  const int32_t w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0) return;
  const int32_t r = std::min({Radius, w / 2 - 1, h / 2 - 1});
  if (r <= 0) return;
  const float k = float(1.0 / (2.0 * r + 1.0));
  // The horizontal pass writes into a scratch image of the rectangle's rows; the
  // vertical pass reads it and writes back, keeping one running sum per column and
  // channel so that both passes walk the memory row by row.
  const std::ptrdiff_t spitch = std::ptrdiff_t(w) * 4;
  std::vector<uint8_t> scratch(size_t(spitch) * size_t(h));
  std::vector<int32_t> sums(static_cast<size_t>(spitch));
  uint8_t* origin = Bits + std::ptrdiff_t(top) * Pitch + std::ptrdiff_t(left) * 4;
  auto srow = [&](int32_t y) { return scratch.data() + std::ptrdiff_t(y) * spitch; };
  for (int cycle = 0; cycle < 2; ++cycle) {
    for (int32_t y = 0; y < h; ++y) BlurRow(origin + std::ptrdiff_t(y) * Pitch, srow(y), w, r, k);
    const uint8_t* first = srow(0);
    for (std::ptrdiff_t i = 0; i < spitch; ++i) sums[size_t(i)] = (r + 1) * first[i];
    for (int32_t j = 0; j < r; ++j) {
      const uint8_t* row = srow(std::min(j, h - 1));
      for (std::ptrdiff_t i = 0; i < spitch; ++i) sums[size_t(i)] += row[i];
    }
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* in = srow(std::min(y + r, h - 1));
      const uint8_t* out = srow(std::max(y - r - 1, 0));
      uint8_t* d = origin + std::ptrdiff_t(y) * Pitch;
      for (std::ptrdiff_t i = 0; i < spitch; ++i) {
        int32_t& s = sums[size_t(i)];
        s += in[i] - out[i];
        d[i] = Scaled(s, k);
      }
    }
  }
}

}  // namespace ht
