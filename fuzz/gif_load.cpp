// Loads arbitrary bytes as a GIF, composes every frame and saves the result again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "canvas/gif/gif_bitmap.h"
#include "canvas/gif/gif_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Smaller limits than the library's keep every run fast and within memory; the
  // checks are the same.
  ht::THtGifImage::MaxPixels = 1 << 20;
  ht::THtGifImage::MaxTotalPixels = 1 << 22;
  ht::THtGifImage img;
  try {
    img.LoadFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const ht::Exception&) {
  }
  try {
    for (int32_t i = 0; i < img.FrameCount() && i < 64; ++i) img.SetFrameIndex(i);
    if (!img.Empty()) img.SaveToBytes();
  } catch (const ht::Exception&) {
  }
  return 0;
}
