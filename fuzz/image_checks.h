// What the image decoder targets do with arbitrary bytes: decode them with one of
// the image converter's codecs under a small pixel cap and encode what decoded
// again as PNG and JPEG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "canvas/image_codecs.h"

namespace fuzz {

using TDecoder = bool (*)(std::string_view, std::unique_ptr<ht::THtBitmapData>&);

inline void DecodeAndEncode(TDecoder Decode, const uint8_t* Data, size_t Size) {
  // A smaller cap than the library's keeps runs within memory; the check is the same.
  ht::THtBitmapData::MaxPixels = 1 << 22;
  std::unique_ptr<ht::THtBitmapData> b;
  if (!Decode(std::string_view(reinterpret_cast<const char*>(Data), Size), b)) return;
  ht::TBytes out;
  ht::EncodePNGBytes(*b, out);
  ht::EncodeJPEGBytes(*b, out);
}

}  // namespace fuzz
