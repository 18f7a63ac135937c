/*
 * Builds, reads and converts the buffers that hold decoded pixels. Outside rows enter through
 * SetData, and a bitmap header with its palette through LoadfromDIB, which passes unpaletted
 * pixels on to SetData and expands indexed ones itself. Work that changes the layout fills a fresh
 * vector and installs it with Take, while SetPixel, BGRtoRGB, InterComponents-style byte edits and
 * 32-bit colour conversion touch the current array, so its other holders see them. Width, height,
 * depth, stride and array must agree at all times, because GetScanLine computes addresses from
 * them without a bounds check.
 */
#include "canvas/pixel_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ht {

namespace {

[[noreturn]] void BitmapError(const char* Message) {
  throw EHtBitmapError(Message);
}

// Tests against THtBitmapData::MaxPixels rather than the constant, so a lowered limit applies to
// each caller here. It must run before any size arithmetic that feeds an allocation.
void CheckSize(int64_t W, int64_t H) {
  if (!ImageSizeAllowed(W, H, THtBitmapData::MaxPixels)) BitmapError("Invalid image size");
}

// Assembles the value byte by byte, so p needs no alignment and the result does not depend on the
// byte order of the machine.
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void Put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// Red, green and blue of the sixteen CMYK corners, index C*8 + M*4 + Y*2 + K.
const double kCorners[16][3] = {{1, 1, 1},
                                {0.1373, 0.1216, 0.1255},
                                {1, 0.949, 0},
                                {0.1098, 0.102, 0},
                                {0.9255, 0, 0.549},
                                {0.1412, 0, 0},
                                {0.9294, 0.1098, 0.1412},
                                {0.1333, 0, 0},
                                {0, 0.6784, 0.9373},
                                {0, 0.0588, 0.1412},
                                {0, 0.651, 0.3137},
                                {0, 0.0745, 0},
                                {0.1804, 0.1922, 0.5725},
                                {0, 0, 0.0078},
                                {0.2118, 0.2119, 0.2235},
                                {0, 0, 0}};

}  // namespace

// Each component is scaled and rounded to the nearest byte, so 0.5 gives 128 and 1.0 gives 255.
// The inputs must lie in 0..1: a larger one would run into the bits of the next component. The
// first argument lands in byte 0, the third in byte 2; the fourth is ignored.
uint32_t THtColorSpace::ConvertFloat(double a, double b, double c, double) const {
  return 0xFF000000u | uint32_t(std::trunc(a * 255 + 0.5)) |
         uint32_t(std::trunc(b * 255 + 0.5)) << 8 | uint32_t(std::trunc(c * 255 + 0.5)) << 16;
}

// Each corner of the table is weighted by the product of the ink shares that lead to it. For Value
// 0 only corner 0 has weight, which gives 0xFFFFFFFF. For 0x000000FF (full cyan) only corner 8
// counts: 0, 0.6784 and 0.9373 times 255 truncate to 0, 172 and 239, hence 0xFF00ACEF.
uint32_t CMYKtoRGBColor(uint32_t Value) {
  const double f[4] = {(Value & 255) / 255.0, ((Value >> 8) & 255) / 255.0,
                       ((Value >> 16) & 255) / 255.0, ((Value >> 24) & 255) / 255.0};
  double rgb[3] = {0, 0, 0};
  for (int corner = 0; corner < 16; ++corner) {
    double w = 1;
    for (int k = 0; k < 4; ++k) {
      // Bit 8 of the corner stands for f[0] and bit 1 for f[3], matching the index order of
      // kCorners. Reordering either one alone would mix up the inks.
      const bool one = corner & (8 >> k);
      w *= one ? f[k] : 1 - f[k];
    }
    for (int c = 0; c < 3; ++c) rgb[c] += w * kCorners[corner][c];
  }
  uint32_t v[3];
  // The weights add up to 1 only within rounding, so the sum is capped before it becomes a byte.
  for (int c = 0; c < 3; ++c) v[c] = uint32_t(std::trunc(std::min(rgb[c], 1.0) * 255));
  return 0xFF000000u | v[0] << 16 | v[1] << 8 | v[2];
}

// ---- construction ----

int32_t THtBitmapData::CalcStride(int32_t AWidth, int32_t ABits) {
  // Five pixels of 24 bits need 15 bytes and get a stride of 16; 33 pixels of 1 bit need 5 bytes
  // and get 8. A negative width counts as zero. The product is formed in 64 bits.
  if (ABits < 1 || ABits > 48) BitmapError("Invalid pixel bits");
  const int64_t row = (int64_t(std::max(AWidth, 0)) * ABits + 7) / 8;
  return int32_t((row + 3) / 4 * 4);
}

// The size is checked before the stride and the array are derived from it. All bytes start at
// zero, which in a 32-bit buffer means transparent black.
THtBitmapData::THtBitmapData(int32_t AWidth, int32_t AHeight, int32_t ABits) {
  CheckSize(AWidth, AHeight);
  FWidth = AWidth;
  FHeight = AHeight;
  FBits = ABits;
  FStride = CalcStride(AWidth, ABits);
  FData = std::make_shared<std::vector<uint8_t>>(size_t(FStride) * size_t(FHeight), 0);
}

// Replaces the pointer instead of the contents, so other holders of the old array keep their
// pixels. Width and height are not touched: a caller that changes them must set them itself.
void THtBitmapData::Take(std::vector<uint8_t> AData, int32_t ABits, int32_t AStride) {
  FData = std::make_shared<std::vector<uint8_t>>(std::move(AData));
  FBits = ABits;
  FStride = AStride;
}

// The array is cut or zero-filled at its end, not row by row, so old pixels keep their row and
// column only while the stride stays the same. At 8 bits, going from width 5 to 6 leaves the
// stride at 8 and the array as it is, still shared.
void THtBitmapData::SetWidth(int32_t Value) {
  CheckSize(Value, FHeight);
  const int32_t stride = CalcStride(Value, std::min(FBits, 32));
  const size_t size = size_t(stride) * size_t(FHeight);
  if (FData->size() != size) {
    std::vector<uint8_t> d(*FData);
    d.resize(size, 0);
    FData = std::make_shared<std::vector<uint8_t>>(std::move(d));
  }
  FWidth = Value;
  FStride = stride;
}

// Rows are stored top first, so cutting or extending the end of the array drops bottom rows or
// adds zero ones. A resized array is a copy; the previous one stays unchanged for its other
// holders.
void THtBitmapData::SetHeight(int32_t Value) {
  CheckSize(FWidth, Value);
  const size_t size = size_t(FStride) * size_t(Value);
  if (FData->size() != size) {
    std::vector<uint8_t> d(*FData);
    d.resize(size, 0);
    FData = std::make_shared<std::vector<uint8_t>>(std::move(d));
  }
  FHeight = Value;
}

void THtBitmapData::SetData(THtPixelArray AData, int32_t AWidth, int32_t AHeight, int32_t ABits) {
  CheckSize(AWidth, AHeight);
  if (ABits <= 0 || ABits > 48 || AHeight <= 0 || !AData) BitmapError("Invalid bitmap data");
  const size_t len = AData->size();
  // The row length of the source is inferred from the array, which accepts both padded and tight
  // rows. With width 5, height 2 and 24 bits, 32 bytes mean rows of 16 and the array is adopted;
  // 30 bytes mean rows of 15, which are copied to a stride of 16.
  size_t srcRow = len / size_t(AHeight);
  // A row longer than four bytes per pixel cannot be plain padding of a 32-bit layout, so the
  // tight row length for the depth is used. Ten pixels of 48 bits have rows of 60 bytes, above 40,
  // and (480 + 7) / 8 gives 60 again.
  if (srcRow > 4 * size_t(AWidth)) srcRow = (size_t(AWidth) * size_t(ABits) + 7) / 8;
  const int32_t stored = std::min(ABits, 32);
  const int32_t stride = CalcStride(AWidth, stored);
  // A zero width ends here too, since its row length comes out as 0. After this test each source
  // row lies inside the array, which the copies below rely on.
  if (srcRow == 0 || len < size_t(AHeight) * srcRow) BitmapError("Invalid bitmap data");
  const size_t size = size_t(stride) * size_t(AHeight);
  THtPixelArray result;
  if (srcRow == size_t(stride)) {
    // The caller's array itself; an array with trailing bytes becomes a copy of the rows.
    result = AData->size() == size ? std::move(AData)
                                   : std::make_shared<std::vector<uint8_t>>(
                                         AData->begin(), AData->begin() + ptrdiff_t(size));
  } else {
    auto d = std::make_shared<std::vector<uint8_t>>(size, 0);
    for (int32_t y = 0; y < AHeight; ++y) {
      const uint8_t* src = AData->data() + size_t(y) * srcRow;
      uint8_t* dst = d->data() + size_t(y) * size_t(stride);
      if (ABits <= 32) {
        std::memcpy(dst, src, std::min(srcRow, size_t(stride)));
      } else {
        // 48 bits: three 16-bit components; their high bytes become one 32-bit pixel.
        for (int32_t x = 0; x < AWidth && size_t(x) * 6 + 5 < srcRow; ++x)
          Put32(dst + 4 * x, uint32_t(src[6 * x + 1]) | uint32_t(src[6 * x + 3]) << 8 |
                                 uint32_t(src[6 * x + 5]) << 16);
      }
    }
    result = std::move(d);
  }
  // The fields change together and only after the last check, so an exception above leaves the old
  // picture intact.
  FWidth = AWidth;
  FHeight = AHeight;
  FStride = stride;
  FBits = stored;
  FData = std::move(result);
}

void THtBitmapData::LoadfromDIB(TGIFInput& ST, const std::vector<uint8_t>& AData, int32_t ABits,
                                bool AFlip) {
  // The fixed 40-byte read can run past a 12-byte header, so the start is kept and the palette is
  // located from it and the header's own size.
  const size_t pos = ST.Position();
  uint8_t h[40] = {};
  ST.Read(h, 40);
  const uint32_t headerSize = U32(h);
  int64_t width, height;
  int32_t bits;
  uint32_t imageSize = 0, colorsUsed = 0;
  // The 12-byte header has 16-bit sizes and three-byte palette entries; the longer ones have
  // 32-bit sizes and four-byte entries. Image size and colour count exist only in the longer form
  // and stay 0 otherwise.
  if (headerSize == 12) {
    width = uint16_t(h[4] | h[5] << 8);
    height = int16_t(h[6] | h[7] << 8);
    bits = uint16_t(h[10] | h[11] << 8);
  } else {
    width = int32_t(U32(h + 4));
    height = int32_t(U32(h + 8));
    bits = uint16_t(h[14] | h[15] << 8);
    imageSize = U32(h + 20);
    colorsUsed = U32(h + 32);
  }
  // Taken in 64 bits, so that even the smallest 32-bit value, -2147483648, has a positive
  // counterpart for CheckSize to reject.
  width = std::llabs(width);
  // A negative height does not influence the row order; AFlip alone decides it.
  const bool topDownIgnored = height < 0;
  (void)topDownIgnored;
  height = std::llabs(height);
  CheckSize(width, height);
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32 &&
      bits != 48)
    BitmapError("Invalid pixel bits");
  if (width == 0 || height == 0) BitmapError("Invalid image size");

  // The palette of indexed bitmaps, at most 2^bits entries.
  std::vector<uint8_t> palette;  // three bytes per entry
  if (bits <= 8) {
    ST.Seek(pos + headerSize);
    size_t entries = size_t(1) << bits;
    // The declared colour count can only shorten the palette: a 4-bit bitmap that declares 1000
    // colours still reads 16 entries.
    if (colorsUsed != 0) entries = std::min<size_t>(colorsUsed, entries);
    const size_t quad = headerSize == 12 ? 3 : 4;
    palette.assign(entries * 3, 0);
    for (size_t i = 0; i < entries; ++i) {
      uint8_t q[4] = {};
      ST.Read(q, quad);
      if (quad == 3) {
        palette[3 * i] = q[0];
        palette[3 * i + 1] = q[1];
        palette[3 * i + 2] = q[2];
      } else {
        palette[3 * i] = q[2];
        palette[3 * i + 1] = q[1];
        palette[3 * i + 2] = q[0];
      }
    }
  }

  // The pixels; rows the data does not hold read as zero, within the budget of pixels
  // made up beyond the data (a few bytes must not declare a picture of gigabytes).
  const int32_t srcStride = CalcStride(int32_t(width), bits);
  const size_t needed = size_t(srcStride) * size_t(height);
  std::vector<uint8_t> pixels;
  // The pixels come from one of three sources: the stream when the header names a size, capped by
  // what remains; else AData; else the stream, if it holds the whole picture. When none applies,
  // pixels stays empty and all rows count as missing below.
  if (imageSize != 0) {
    pixels.resize(std::min<size_t>(imageSize, ST.Remaining()));
    ST.Read(pixels.data(), pixels.size());
  } else if (!AData.empty()) {
    pixels.assign(AData.begin(), AData.begin() + ptrdiff_t(std::min(AData.size(), needed)));
  } else if (ST.Remaining() >= needed) {
    pixels.resize(needed);
    ST.Read(pixels.data(), needed);
  }
  if (pixels.size() < needed) {
    // A partly missing row counts as a whole one: with a stride of 400 and 450 bytes lacking, (450
    // + 399) / 400 gives 2 rows. The budget is tested before the resize that would allocate them.
    const size_t missingRows = (needed - pixels.size() + size_t(srcStride) - 1) / size_t(srcStride);
    if (int64_t(missingRows) * width > kMaxUnbackedPixels) BitmapError("Invalid bitmap data");
  }
  // Also cuts surplus bytes when the header named a larger size than the rows need.
  pixels.resize(needed, 0);
  // The fourth byte of each stored pixel is overwritten, so these bitmaps come out fully opaque.
  if (bits == 32)
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;

  if (palette.empty()) {
    // SetData must come before FlipVertical, which works on the stored height, stride and array.
    SetData(std::move(pixels), int32_t(width), int32_t(height), bits);
    if (AFlip) FlipVertical();
    return;
  }
  // Any requested depth other than 24 yields 8 bits.
  const int32_t outBits = ABits == 24 ? 24 : 8;
  const int32_t stride = CalcStride(int32_t(width), outBits);
  std::vector<uint8_t> out(size_t(stride) * size_t(height), 0);
  const size_t count = palette.size() / 3;
  for (int64_t y = 0; y < height; ++y) {
    // Flipping is done while reading: with height 3, output row 0 comes from source row 2.
    const uint8_t* src = pixels.data() + size_t(AFlip ? height - 1 - y : y) * size_t(srcStride);
    uint8_t* dst = out.data() + size_t(y) * size_t(stride);
    for (int64_t x = 0; x < width; ++x) {
      size_t index;
      switch (bits) {
        case 1:
          // The leftmost pixel sits in the highest bits. Pixel 10 of a 1-bit row is in byte 1,
          // shifted right by 5; pixel 5 of a 2-bit row is in byte 1, shifted right by 4.
          index = (src[x / 8] >> (7 - x % 8)) & 1;
          break;
        case 2:
          index = (src[x / 4] >> (6 - 2 * (x % 4))) & 3;
          break;
        case 4:
          index = x % 2 == 0 ? src[x / 2] >> 4 : src[x / 2] & 15;
          break;
        default:
          index = src[x];
          break;
      }
      if (index >= count) index = 0;  // indices beyond the palette take entry 0
      if (outBits == 24) {
        std::memcpy(dst + 3 * x, palette.data() + 3 * index, 3);
      } else {
        // Only the first byte of the entry is kept, which for a grey entry equals the other two.
        dst[x] = palette[3 * index];
      }
    }
  }
  FWidth = int32_t(width);
  FHeight = int32_t(height);
  Take(std::move(out), outBits, stride);
}

// ---- pixels ----

uint32_t THtBitmapData::GetPixel(int32_t X, int32_t Y) const {
  // Outside positions read as 0, as do depths without a case below, so 0 does not prove that a
  // black pixel is there. The 24-bit result has no alpha bits.
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return 0;
  const uint8_t* row = GetScanLine(Y);
  switch (FBits) {
    case 1:
      return (row[X / 8] >> (7 - X % 8)) & 1;
    case 8:
      return row[X];
    case 24:
      return uint32_t(row[3 * X]) | uint32_t(row[3 * X + 1]) << 8 | uint32_t(row[3 * X + 2]) << 16;
    case 32:
      return U32(row + 4 * X);
    default:
      return 0;
  }
}

// Positions outside the buffer and depths without a case are ignored silently. The write goes into
// the current array, shared or not.
void THtBitmapData::SetPixel(int32_t X, int32_t Y, uint32_t Value) {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
  uint8_t* row = GetScanLine(Y);
  switch (FBits) {
    case 1:
      if (Value & 1)
        row[X / 8] |= uint8_t(0x80 >> (X % 8));
      else
        row[X / 8] &= uint8_t(~(0x80 >> (X % 8)));
      break;
    case 8:
      row[X] = uint8_t(Value);
      break;
    case 24:
      row[3 * X] = uint8_t(Value);
      row[3 * X + 1] = uint8_t(Value >> 8);
      row[3 * X + 2] = uint8_t(Value >> 16);
      break;
    case 32:
      Put32(row + 4 * X, Value);
      break;
    default:
      break;
  }
}

// ---- conversions ----

void THtBitmapData::Convertto32(const THtColorSpace* AColorSpace) {
  const bool identity = !AColorSpace || AColorSpace->IsIdentity();
  const int32_t w = FWidth, h = FHeight;
  if (FBits == 32) {
    if (identity) return;
    // One remembered pair lets a run of equal pixels be converted once. It is seeded with the
    // result for 0, so that the first pixel needs no special case.
    uint32_t lastIn = 0, lastOut = AColorSpace->ConvertColor(0);
    for (int32_t y = 0; y < h; ++y) {
      uint8_t* p = GetScanLine(y);
      for (int32_t x = 0; x < w; ++x, p += 4) {
        const uint32_t v = U32(p);
        if (v != lastIn) {
          lastIn = v;
          lastOut = AColorSpace->ConvertColor(v);
        }
        Put32(p, lastOut);
      }
    }
    return;
  }
  if (FBits != 1 && FBits != 4 && FBits != 8 && FBits != 16 && FBits != 24) return;
  const int32_t stride = w * 4;
  std::vector<uint8_t> out(size_t(stride) * size_t(h));
  auto dstRow = [&](int32_t y) { return out.data() + size_t(y) * size_t(stride); };
  if (FBits == 1) {
    // A colour space receives the raw sample, 0 or 1, not a level spread over 0..255.
    const uint32_t c0 = identity ? 0xFF000000u : AColorSpace->ConvertColor(0);
    const uint32_t c1 = identity ? 0xFFFFFFFFu : AColorSpace->ConvertColor(1);
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* s = GetScanLine(y);
      uint8_t* d = dstRow(y);
      for (int32_t x = 0; x < w; ++x) Put32(d + 4 * x, (s[x / 8] >> (7 - x % 8)) & 1 ? c1 : c0);
    }
  } else if (FBits == 4) {
    // The first pixel of a byte is its high nibble; gray levels 0..15 spread over 0..255.
    uint32_t table[16];
    // Multiplying by 17 repeats the nibble: level 5 becomes 85, and the pixel 0xFF555555.
    for (uint32_t n = 0; n < 16; ++n)
      table[n] = identity ? 0xFF000000u | n * 17 * 0x010101u : AColorSpace->ConvertColor(n);
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* s = GetScanLine(y);
      uint8_t* d = dstRow(y);
      for (int32_t x = 0; x < w; ++x)
        Put32(d + 4 * x, table[x % 2 == 0 ? s[x / 2] >> 4 : s[x / 2] & 15]);
    }
  } else if (FBits == 8) {
    bool done = false;
    if (!identity) {
      std::vector<uint32_t> tmp(size_t(w) * size_t(h));
      // The destination has no row padding, and neither has out with its stride of w * 4, so one
      // running index serves both. A false result falls back to the table.
      done = AColorSpace->Convert8to32(FData->data(), tmp.data(), w, h, FStride);
      if (done)
        for (size_t i = 0; i < tmp.size(); ++i) Put32(out.data() + 4 * i, tmp[i]);
    }
    if (!done) {
      uint32_t table[256];
      // The sample is repeated in all four bytes, so 0x80 is passed as 0x80808080 and a space
      // finds it in whichever component it reads.
      for (uint32_t i = 0; i < 256; ++i)
        table[i] = identity ? 0xFF000000u | i * 0x010101u
                            : AColorSpace->ConvertColor(i | i << 8 | i << 16 | i << 24);
      for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = GetScanLine(y);
        uint8_t* d = dstRow(y);
        for (int32_t x = 0; x < w; ++x) Put32(d + 4 * x, table[s[x]]);
      }
    }
  } else if (FBits == 16) {
    const bool four = !identity && AColorSpace->InComponentCount() == 4;
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* s = GetScanLine(y);
      uint8_t* d = dstRow(y);
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t b0 = s[2 * x], b1 = s[2 * x + 1];
        uint32_t v;
        if (four) {
          // Four 4-bit components, the first in the high nibble of the second byte. Bytes 0x12,
          // 0x34 give 0x02010403; the components stay in 0..15.
          v = AColorSpace->ConvertColor((b0 & 15) << 24 | (b0 >> 4) << 16 | (b1 & 15) << 8 |
                                        (b1 >> 4));
        } else {
          // Spreads five bits over eight in integer arithmetic: 0 gives 0, 16 gives 132 and 31
          // gives 255.
          auto expand = [](uint32_t c) { return ((c * 527 + 23) >> 6) & 255; };
          // Green straddles the two bytes: its low three bits are the top of b0, its high two the
          // bottom of b1.
          const uint32_t blue = b0 & 31, green = (b1 & 3) << 3 | b0 >> 5, red = b1 >> 2;
          v = 0xFF000000u | expand(red) << 16 | expand(green) << 8 | expand(blue);
          if (!identity) v = AColorSpace->ConvertColor(v);
        }
        Put32(d + 4 * x, v);
      }
    }
  } else {  // 24
    uint32_t lastIn = 0, lastOut = identity ? 0 : AColorSpace->ConvertColor(0);
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* s = GetScanLine(y);
      uint8_t* d = dstRow(y);
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t v =
            uint32_t(s[3 * x]) | uint32_t(s[3 * x + 1]) << 8 | uint32_t(s[3 * x + 2]) << 16;
        if (identity) {
          Put32(d + 4 * x, 0xFF000000u | v);
        } else {
          if (v != lastIn) {
            lastIn = v;
            lastOut = AColorSpace->ConvertColor(v);
          }
          Put32(d + 4 * x, lastOut);
        }
      }
    }
  }
  // Installed only when all rows are done, because GetScanLine reads the old array until then.
  Take(std::move(out), 32, stride);
}

// Works in place on 32-bit pixels, with the same one-entry memory as Convertto32 to spare the
// sixteen-corner sum on flat areas. Running it twice would treat the RGB result as inks again.
void THtBitmapData::CMYKtoRGBA() {
  if (FBits != 32) return;
  uint32_t lastIn = 0, lastOut = CMYKtoRGBColor(0);
  for (int32_t y = 0; y < FHeight; ++y) {
    uint8_t* p = GetScanLine(y);
    for (int32_t x = 0; x < FWidth; ++x, p += 4) {
      const uint32_t v = U32(p);
      if (v != lastIn) {
        lastIn = v;
        lastOut = CMYKtoRGBColor(v);
      }
      Put32(p, lastOut);
    }
  }
}

// Swaps the outer components of each pixel in place and leaves alpha alone; a second call restores
// the first state.
void THtBitmapData::BGRtoRGB() {
  if (FBits != 24 && FBits != 32) return;
  const int32_t step = FBits / 8;
  for (int32_t y = 0; y < FHeight; ++y) {
    uint8_t* p = GetScanLine(y);
    for (int32_t x = 0; x < FWidth; ++x, p += step) std::swap(p[0], p[2]);
  }
}

// Runs over the whole array, so alpha bytes and row padding are inverted as well.
void THtBitmapData::InvertComponents() {
  for (uint8_t& b : *FData) b = uint8_t(~b);
}

// Rows go to a new array, so no row is overwritten before it has been copied, and sharers of the
// old array do not see the flip.
void THtBitmapData::FlipVertical() {
  if (FHeight <= 0 || FStride <= 0) return;
  std::vector<uint8_t> out(FData->size());
  for (int32_t y = 0; y < FHeight; ++y)
    std::memcpy(out.data() + size_t(FHeight - 1 - y) * size_t(FStride), GetScanLine(y),
                size_t(FStride));
  Take(std::move(out), FBits, FStride);
}

void THtBitmapData::Clear(uint32_t AColor) {
  switch (FBits) {
    case 1:
      // Any nonzero colour sets all bits, padding included; the 8-bit case uses just the low byte.
      // Depths without a case keep their pixels.
      std::fill(FData->begin(), FData->end(), AColor ? 0xFF : 0);
      break;
    case 8:
      std::fill(FData->begin(), FData->end(), uint8_t(AColor));
      break;
    case 32:
      for (int32_t y = 0; y < FHeight; ++y)
        for (int32_t x = 0; x < FWidth; ++x) Put32(GetScanLine(y) + 4 * x, AColor);
      break;
    default:
      break;
  }
}

}  // namespace ht
