// THtMemoryBitmap: an off-screen bitmap held as plain 32-bit pixels (rows top
// first, byte 0 blue ... byte 3 alpha), for outputs without a native bitmap.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas/drawing_objects.h"

namespace ht {

class THtMemoryBitmap : public THtBitmap {
 public:
  THtMemoryBitmap(int32_t AWidth, int32_t AHeight, bool DIB);

  int32_t Height() const override { return FHeight; }
  int32_t Width() const override { return FWidth; }
  // The bitmap itself: canvases drawing into it reach the pixels through Pixels().
  void* Canvas() const override { return const_cast<THtMemoryBitmap*>(this); }
  void FillRect(const TRect& R, uint32_t Color) override;
  void DrawOnCanvas(void*, const TRectF&, uint8_t, bool) override {}
  void SetSize(int32_t NewWidth, int32_t NewHeight) override;

  uint32_t* Pixels() { return FPixels.data(); }
  uint32_t Pixel(int32_t X, int32_t Y) const {
    return FPixels[size_t(Y) * size_t(FWidth) + size_t(X)];
  }
  int32_t Pitch() const { return FWidth * 4; }

 private:
  int32_t FWidth = 0, FHeight = 0;
  std::vector<uint32_t> FPixels;
};

}  // namespace ht
