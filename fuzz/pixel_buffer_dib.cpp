// Reads arbitrary bytes as a device-independent bitmap (with and without a file
// header), then converts it and applies masks made from the same bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "canvas/gif/gif_image.h"
#include "canvas/pixel_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ht::THtBitmapData::MaxPixels = 1 << 20;  // the same checks, shorter runs
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.size() >= 14 && bytes[0] == 'B' && bytes[1] == 'M') bytes.remove_prefix(14);
  const std::vector<uint8_t> extra(data, data + std::min<size_t>(size, 4096));
  for (int bits : {24, 8}) {
    ht::TGIFInput in(bytes);
    ht::THtBitmapData b;
    try {
      b.LoadfromDIB(in, size % 2 ? extra : std::vector<uint8_t>(), bits, size % 3 == 0);
      ht::THtBitmapData mask = b;
      b.Convertto32(nullptr);
      mask.Resize(b.Width() / 2 + 1, b.Height() / 2 + 1);
      b.ApplyMask(mask);
      b.Crop({-3, 1, b.Width() / 2, b.Height() + 5});
      b.ApplyColorRangeMask(0, 128, 0, 128, 0, 128);
      b.ConverttoMask();
      b.Resize(7, 5);
    } catch (const ht::Exception&) {
    }
  }
  // The same bytes as a GIF-bound bitmap.
  try {
    ht::TGIFInput in(bytes);
    std::vector<uint8_t> out;
    ht::THtGifImage::MaxPixels = 1 << 18;
    ht::THtGifImage::ConvertDIB(in, out, size % 2 == 0, size % 5 == 0);
  } catch (const ht::Exception&) {
  }
  return 0;
}
