// Decodes arbitrary bytes as TIFF with the image converter's codec: every page
// becomes PNG bytes, which the PNG decoder must read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "canvas/image_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A smaller cap than the library's keeps runs within memory; the check is the same.
  ht::THtBitmapData::MaxPixels = 1 << 22;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ht::TBytesArray pages;
  if (!ht::DecodeTiffBytes(bytes, pages)) return 0;
  for (const ht::TBytes& png : pages) {
    std::unique_ptr<ht::THtBitmapData> b;
    const std::string_view p(reinterpret_cast<const char*>(png.data()), png.size());
    if (!ht::DecodePNGBytes(p, b)) std::abort();  // our own PNG must read back
  }
  return 0;
}
