// Decodes arbitrary bytes as JPEG, PNG and TIFF with the image converter's codecs
// and encodes what decoded again.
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
  if (ht::DecodeJPEGBytes(bytes, b)) ht::EncodePNGBytes(*b, out);
  if (ht::DecodePNGBytes(bytes, b)) ht::EncodeJPEGBytes(*b, out);
  ht::TBytesArray pages;
  ht::DecodeTiffBytes(bytes, pages);
  return 0;
}
