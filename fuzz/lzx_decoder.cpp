// Decodes arbitrary bytes as LZX frames: the first byte picks the window bits, then
// frames of 32 KiB are decoded from slices of the rest, with a reset every second
// frame as the CHM reader does. Bad data must raise ELZXException or return 2.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "office/base/lzx_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t bits = 15 + data[0] % 7;
  ht::TLZXDecoder lzx(bits);
  std::vector<uint8_t> out(32768);
  const uint8_t* p = data + 1;
  size_t left = size - 1;
  // Up to four frames, each over a quarter of the input.
  const size_t slice = left / 4 + 1;
  try {
    for (int k = 0; k < 4 && left > 0; ++k) {
      const size_t n = k == 3 ? left : std::min(slice, left);
      const int32_t outLen = (data[0] & 0x80) ? 32768 : int32_t(1 + (p[0] * 131) % 32768);
      if (lzx.Decompress(p, out.data(), int32_t(n), outLen) != 0) break;
      p += n;
      left -= n;
      if (k & 1) lzx.Reset();
    }
  } catch (const ht::ELZXException&) {
  }
  return 0;
}
