#include "canvas/box_blur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace ht {

namespace {

// One box pass over a line of n pixels read from src and written to dst (step
// bytes between pixels in both).
void BlurLine(const uint8_t* src, uint8_t* dst, int32_t n, std::ptrdiff_t step, int32_t r,
              float k) {
  for (int ch = 0; ch < 4; ++ch) {
    auto P = [&](int32_t i) { return int32_t(src[i * step + ch]); };
    int32_t s = (r + 1) * P(0);
    for (int32_t i = 0; i < r; ++i) s += P(std::min(i, n - 1));
    for (int32_t x = 0; x < n; ++x) {
      s += P(std::min(x + r, n - 1)) - P(std::max(x - r - 1, 0));
      const float v = std::nearbyint(float(s) * k);
      dst[x * step + ch] = uint8_t(std::clamp(v, 0.0f, 255.0f));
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
  // The scratch image holds the rectangle's rows, 4 bytes a pixel.
  std::vector<uint8_t> scratch(size_t(w) * size_t(h) * 4);
  const std::ptrdiff_t spitch = std::ptrdiff_t(w) * 4;
  uint8_t* origin = Bits + std::ptrdiff_t(top) * Pitch + std::ptrdiff_t(left) * 4;
  for (int cycle = 0; cycle < 2; ++cycle) {
    for (int32_t y = 0; y < h; ++y)
      BlurLine(origin + std::ptrdiff_t(y) * Pitch, scratch.data() + y * spitch, w, 4, r, k);
    for (int32_t x = 0; x < w; ++x) {
      // Column x of the scratch image into column x of the bitmap.
      const uint8_t* src = scratch.data() + std::ptrdiff_t(x) * 4;
      uint8_t* dst = origin + std::ptrdiff_t(x) * 4;
      for (int ch = 0; ch < 4; ++ch) {
        auto P = [&](int32_t i) { return int32_t(src[i * spitch + ch]); };
        int32_t s = (r + 1) * P(0);
        for (int32_t i = 0; i < r; ++i) s += P(std::min(i, h - 1));
        for (int32_t y = 0; y < h; ++y) {
          s += P(std::min(y + r, h - 1)) - P(std::max(y - r - 1, 0));
          const float v = std::nearbyint(float(s) * k);
          dst[std::ptrdiff_t(y) * Pitch + ch] = uint8_t(std::clamp(v, 0.0f, 255.0f));
        }
      }
    }
  }
}

}  // namespace ht
