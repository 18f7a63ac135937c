// BMP files read through the device-independent-bitmap rows of the GIF surface
// and written again as 24-bit BMP.
#pragma once

#include <string>
#include <string_view>

namespace ht {

// Bytes of a BMP file (file header, then a core, info, V4 or V5 header; 1, 4 or
// 8 bits with a palette, or 16, 24 or 32 bits, uncompressed or with the standard
// bit fields; rows bottom-up or top-down) as a 24-bit BMP of the same size and
// pixels: file header, 40-byte info header, bottom-up rows padded to four bytes.
// Empty for anything else: another format, a compressed or truncated file, a size
// past the canvas library's pixel limit.
std::string BmpTo24Bit(std::string_view Bytes);

}  // namespace ht
