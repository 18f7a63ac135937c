// Decodes arbitrary bytes as PNG with the image converter's codec and encodes what
// decoded again as PNG and JPEG.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "canvas/image_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A smaller cap than the library's keeps runs within memory; the check is the same.
  ht::THtBitmapData::MaxPixels = 1 << 22;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<ht::THtBitmapData> b;
  ht::TBytes out;
  if (ht::DecodePNGBytes(bytes, b)) {
    ht::EncodePNGBytes(*b, out);
    ht::EncodeJPEGBytes(*b, out);
  }
  return 0;
}
