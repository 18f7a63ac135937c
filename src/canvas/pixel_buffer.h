// Raw pixel buffers and the pixel limits every reader of outside images obeys.
#pragma once

#include <cstdint>

namespace ht {

// The largest image, in pixels, that any reader of outside data allocates: an
// image (a GIF frame or screen, a bitmap) of more pixels raises "Invalid image size"
// before anything is allocated.
constexpr int64_t kMaxImagePixels = int64_t(1) << 28;

// Width x height lies within 0..kMaxImagePixels (negative sizes are never allowed).
inline bool ImageSizeAllowed(int64_t AWidth, int64_t AHeight, int64_t ALimit = kMaxImagePixels) {
  return AWidth >= 0 && AHeight >= 0 && (AWidth == 0 || AHeight <= ALimit / AWidth);
}

}  // namespace ht
