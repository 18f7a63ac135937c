/*
 * Keeps the pixel buffer in step with the size: the constructor and SetSize both allocate it anew,
 * and FillRect writes into it row by row.
 */
#include "canvas/memory_bitmap.h"

#include <algorithm>
#include <cstddef>

#include "canvas/shadow.h"

namespace ht {

THtMemoryBitmap::THtMemoryBitmap(int32_t AWidth, int32_t AHeight, bool DIB)
    : THtBitmap(AWidth, AHeight, DIB) {
  SetSize(AWidth, AHeight);
}

void THtMemoryBitmap::SetSize(int32_t NewWidth, int32_t NewHeight) {
  // Sizes come from document CSS: keep them within the effect-bitmap limit.
  FWidth = std::clamp(NewWidth, 0, kMaxEffectBitmapSide);
  FHeight = std::clamp(NewHeight, 0, kMaxEffectBitmapSide);
  // Clears the picture even when the size stays the same; pointers from an earlier Pixels() may no
  // longer be valid.
  FPixels.assign(size_t(FWidth) * size_t(FHeight), 0);
}

void THtMemoryBitmap::FillRect(const TRect& R, uint32_t Color) {
  const int32_t l = std::max(R.Left, 0), t = std::max(R.Top, 0);
  const int32_t r = std::min(R.Right, FWidth), b = std::min(R.Bottom, FHeight);
  // Color replaces all four bytes, alpha included.
  for (int32_t y = t; y < b; ++y)
    std::fill(FPixels.begin() + std::ptrdiff_t(y) * FWidth + l,
              FPixels.begin() + std::ptrdiff_t(y) * FWidth + r, Color);
}

}  // namespace ht
