/*
 * Checks the headers of a BMP file, unpacks its rows into a TGifBitmap and writes the pixels out
 * again as an uncompressed 24-bit BMP. BmpTo24Bit works from top to bottom: header fields, palette
 * and pixel rows are measured against the input before they are read, and a failed test returns an
 * empty string. The surface does the unpacking, so that 1-, 4- and 8-bit rows end as one palette
 * index a byte and deeper rows as three colour bytes. The small helpers read and append
 * little-endian numbers.
 */
#include "canvas/gif/bmp_file.h"

#include <cstdint>
#include <cstdlib>

#include "canvas/gif/gif_bitmap.h"
#include "canvas/pixel_buffer.h"

namespace ht {

namespace {

// No bounds check: At + 1 must lie inside B. The uint8_t casts keep a byte of 0x80 or more from
// being sign-extended; the bytes 34 12 give 0x1234.
uint16_t U16(std::string_view B, size_t At) {
  return uint16_t(uint8_t(B[At]) | uint8_t(B[At + 1]) << 8);
}

uint32_t U32(std::string_view B, size_t At) {
  return uint32_t(uint8_t(B[At])) | uint32_t(uint8_t(B[At + 1])) << 8 |
         uint32_t(uint8_t(B[At + 2])) << 16 | uint32_t(uint8_t(B[At + 3])) << 24;
}

void Put16(std::string& Out, uint32_t V) {
  Out.push_back(char(V & 0xFF));
  Out.push_back(char((V >> 8) & 0xFF));
}

void Put32(std::string& Out, uint32_t V) {
  Put16(Out, V & 0xFFFF);
  Put16(Out, V >> 16);
}

constexpr size_t kFileHeader = 14;

}  // namespace

std::string BmpTo24Bit(std::string_view Bytes) {
  if (Bytes.size() < kFileHeader + 12 || Bytes[0] != 'B' || Bytes[1] != 'M') return {};
  const uint32_t offBits = U32(Bytes, 10);
  const uint32_t headerSize = U32(Bytes, kFileHeader);
  const bool core = headerSize == 12;
  // A header of at least 40 bytes that fits in the file covers the field reads below, the last of
  // which ends at offset 50.
  if (!core && (headerSize < 40 || headerSize > Bytes.size() - kFileHeader)) return {};
  int64_t width, height;
  uint32_t bitCount, compression = 0, colorsUsed = 0;
  if (core) {
    width = U16(Bytes, kFileHeader + 4);
    height = int16_t(U16(Bytes, kFileHeader + 6));
    bitCount = U16(Bytes, kFileHeader + 10);
  } else {
    width = int32_t(U32(Bytes, kFileHeader + 4));
    height = int32_t(U32(Bytes, kFileHeader + 8));
    bitCount = U16(Bytes, kFileHeader + 14);
    compression = U32(Bytes, kFileHeader + 16);
    colorsUsed = U32(Bytes, kFileHeader + 32);
  }
  // The sign has to be read before abs drops it. In 64 bits even a height of -2147483648 can be
  // negated.
  const bool bottomUp = height > 0;
  height = std::abs(height);
  if (width <= 0 || height <= 0 || !ImageSizeAllowed(width, height)) return {};
  switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
      if (compression != 0) return {};
      break;
    case 16:
    case 32: {
      if (compression == 0) break;
      // Bit fields: only the masks of the uncompressed layout (5-5-5, 8-8-8) read
      // as the rows unpack; they follow the info header, or sit inside a V4 or V5
      // header at the same place.
      const size_t masks = kFileHeader + 40;
      if (compression != 3 || core || Bytes.size() < masks + 12) return {};
      const uint32_t r = U32(Bytes, masks), g = U32(Bytes, masks + 4), b = U32(Bytes, masks + 8);
      const bool plain = bitCount == 16 ? r == 0x7C00 && g == 0x3E0 && b == 0x1F
                                        : r == 0xFF0000 && g == 0xFF00 && b == 0xFF;
      if (!plain) return {};
      break;
    }
    default:
      return {};
  }

  TGifBitmap bitmap;
  if (bitCount <= 8) {
    // A colour count of 0, or one above what the depth can index, means the full table: at 4 bits,
    // 0 and 300 both give 16 entries, while 10 gives 10.
    size_t entries = size_t(1) << bitCount;
    if (colorsUsed != 0 && colorsUsed < entries) entries = colorsUsed;
    // Core palettes store blue, green and red; the other headers add a fourth byte, which is
    // skipped.
    const size_t quad = core ? 3 : 4;
    const size_t at = kFileHeader + headerSize;
    if (at + entries * quad > Bytes.size()) return {};
    auto palette = std::make_shared<std::vector<TGIFColor>>(entries);
    for (size_t i = 0; i < entries; ++i) {
      const size_t p = at + i * quad;
      (*palette)[i] = {uint8_t(Bytes[p + 2]), uint8_t(Bytes[p + 1]), uint8_t(Bytes[p])};
    }
    bitmap.SetPalette(palette);
  }
  // Every row must be there: a truncated file is no picture.
  const size_t stride = ((size_t(width) * bitCount + 31) & ~size_t(31)) / 8;
  const size_t imageBytes = stride * size_t(height);
  // Testing offBits first keeps the subtraction from wrapping below zero.
  if (offBits > Bytes.size() || Bytes.size() - offBits < imageBytes) return {};

  {
    TDIBReader reader(bitmap, bitCount <= 8 ? THtGIFPixelFormat::gpf8bit
                                            : THtGIFPixelFormat::gpf24bit);
    bitmap.SetWidth(int32_t(width));
    bitmap.SetHeight(int32_t(height));
    // SetBits takes the row length and count from the surface, so width and height must be set
    // before it. The surface ends up top-down whichever way the file ran.
    bitmap.SetBits(reinterpret_cast<const uint8_t*>(Bytes.data()) + offBits, imageBytes,
                   int32_t(bitCount), bottomUp);
  }

  const size_t outStride = (size_t(width) * 3 + 3) & ~size_t(3);
  const size_t outImage = outStride * size_t(height);
  const size_t outHeaders = kFileHeader + 40;
  // The size fields written below have 32 bits, and the 24-bit copy can be much larger than a
  // 1-bit source.
  if (outHeaders + outImage > UINT32_MAX) return {};
  std::string out;
  out.reserve(outHeaders + outImage);
  out += "BM";
  Put32(out, uint32_t(outHeaders + outImage));
  Put32(out, 0);
  Put32(out, uint32_t(outHeaders));
  Put32(out, 40);
  Put32(out, uint32_t(width));
  // A positive height declares bottom-up rows, matching the loop below that starts at the last
  // surface row.
  Put32(out, uint32_t(height));
  Put16(out, 1);   // planes
  Put16(out, 24);  // bits per pixel
  Put32(out, 0);   // uncompressed
  Put32(out, uint32_t(outImage));
  Put32(out, 2835);  // 72 dots per inch
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  const std::vector<TGIFColor>* palette = bitmap.Palette().get();
  const size_t paletteSize = palette ? palette->size() : 0;
  for (int64_t y = height - 1; y >= 0; --y) {
    const uint8_t* row = bitmap.GetScanLine(int32_t(y));
    const size_t rowStart = out.size();
    for (int64_t x = 0; x < width; ++x) {
      if (bitCount <= 8) {
        const uint8_t index = row[x];
        // An index past the palette is black.
        const TGIFColor c = index < paletteSize ? (*palette)[index] : TGIFColor{};
        out.push_back(char(c.Blue));
        out.push_back(char(c.Green));
        out.push_back(char(c.Red));
      } else {
        // The surface row already holds blue, green, red, the order BMP uses.
        out.append(reinterpret_cast<const char*>(row + 3 * x), 3);
      }
    }
    // Five pixels make 15 bytes and get one zero byte to reach the stride of 16.
    out.append(outStride - (out.size() - rowStart), '\0');
  }
  return out;
}

}  // namespace ht
