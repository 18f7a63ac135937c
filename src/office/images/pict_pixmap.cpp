/*
 * Reads big-endian picture data and decodes bit and pixel maps into 32-bit bitmaps. ReadPixMap
 * takes the header fields in their stored order, works out whether rows are packed and how pixels
 * are laid out, and hands the rows to one of the unpackers. These share ForEachRow, which fetches
 * or unpacks one row at a time and moves the stream past exactly what that row occupies, so the
 * caller can read its next opcode there. Missing data turns into zeros, but a large image without
 * enough data behind it raises an error before its bitmap is allocated.
 */
#include "office/images/pict_pixmap.h"

#include <algorithm>
#include <cstring>

namespace ht {

// --- TPictStream ---------------------------------------------------------------------

uint8_t TPictStream::U8() {
  if (FPos >= FData.size()) return 0;
  return uint8_t(FData[FPos++]);
}

uint16_t TPictStream::U16() {
  uint8_t b[2];
  Read(b, 2);
  return uint16_t(b[0] << 8 | b[1]);
}

uint32_t TPictStream::U32() {
  uint8_t b[4];
  Read(b, 4);
  // The bytes are widened before shifting. As a plain int, a first byte of 0x80 or more would be
  // shifted into the sign bit.
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

void TPictStream::Read(uint8_t* Dest, size_t Count) {
  const size_t n = std::min(Count, Left());
  if (n > 0) std::memcpy(Dest, Here(), n);
  // The whole destination is defined even on a short read, and the position advances only by what
  // was there, so it stops at the end of the data.
  if (n < Count) std::memset(Dest + n, 0, Count - n);
  FPos += n;
}

TRect TPictStream::ReadRect() {
  TRect r;
  // The stored order is top, left, bottom, right.
  r.Top = I16();
  r.Left = I16();
  r.Bottom = I16();
  r.Right = I16();
  return r;
}

// --- PackBits ------------------------------------------------------------------------

void UnpackBitsRow(const uint8_t* Src, size_t Count, uint8_t* Row, size_t RowSize,
                   size_t UnitSize) {
  // Each flag byte starts a literal or a run. FE AA 02 80 00 2A with one-byte units unpacks to AA
  // AA AA 80 00 2A: 0xFE is 254, so 257 - 254 = 3 copies, and 02 announces three literal bytes. A
  // flag of 128 does nothing. UnitSize must be 1 or 2, as the run buffer has two bytes.
  size_t i = 0, o = 0;
  while (i < Count && o < RowSize) {
    const uint8_t f = Src[i++];
    if (f < 128) {
      const size_t n = (size_t(f) + 1) * UnitSize;
      // Three limits apart: n is what the flag announces, w what still fits in the row, c what the
      // source can supply. The gap between c and w is zeroed.
      const size_t w = std::min(n, RowSize - o);
      const size_t c = std::min(w, Count - i);
      std::memcpy(Row + o, Src + i, c);
      if (c < w) std::memset(Row + o + c, 0, w - c);
      o += w;
      i += std::min(n, Count - i);
    } else if (f > 128) {
      const size_t reps = 257 - size_t(f);
      uint8_t unit[2] = {0, 0};
      for (size_t k = 0; k < UnitSize && i < Count; ++k) unit[k] = Src[i++];
      if (UnitSize == 1) {
        const size_t w = std::min(reps, RowSize - o);
        std::memset(Row + o, unit[0], w);
        o += w;
      } else {
        for (size_t r = 0; r < reps && o < RowSize; ++r)
          for (size_t k = 0; k < UnitSize && o < RowSize; ++k) Row[o++] = unit[k];
      }
    }
  }
  // The row buffer is reused, so without this a short row would show the end of the row before.
  if (o < RowSize) std::memset(Row + o, 0, RowSize - o);
}

namespace {

// Calls Emit(row, y) for each of Height rows of RowSize bytes: packed rows (a byte
// count, then PackBits data) or rows of RowBytes bytes stored as they are.
template <class F>
void ForEachRow(TPictStream& S, int32_t RowBytes, int32_t Height, size_t RowSize, size_t Unit,
                bool Packed, F&& Emit) {
  // At least one byte, so that data() is a real pointer even for the zero-length rows of an empty
  // image.
  std::vector<uint8_t> row(std::max<size_t>(RowSize, 1));
  for (int32_t y = 0; y < Height; ++y) {
    if (Packed) {
      // The packed length takes two bytes when the row bytes exceed 250, otherwise one. A wrong
      // choice here would shift every later row.
      const size_t count = RowBytes > 250 ? S.U16() : S.U8();
      const size_t avail = std::min(count, S.Left());
      UnpackBitsRow(S.Here(), avail, row.data(), RowSize, Unit);
      // Moves by the stored count, however much of it the decoder used, so a damaged row cannot
      // displace the next.
      S.Skip(count);
    } else {
      const size_t stored = size_t(RowBytes);
      const size_t c = std::min(stored, RowSize);
      S.Read(row.data(), c);
      if (c < RowSize) std::memset(row.data() + c, 0, RowSize - c);
      // Stored rows may be padded: with 10 row bytes and 9 bytes of pixels, one byte is passed
      // over.
      S.Skip(stored - c);
    }
    Emit(row.data(), y);
  }
}

inline void Put32(uint8_t* P, uint32_t V) {
  // Writes blue, green, red, alpha in memory on any machine, the same layout UnpackPlanes sets
  // byte by byte.
  P[0] = uint8_t(V);
  P[1] = uint8_t(V >> 8);
  P[2] = uint8_t(V >> 16);
  P[3] = uint8_t(V >> 24);
}

void Unpack555(TPictStream& S, int32_t RowBytes, bool Packed, THtBitmapData& B) {
  const int32_t w = B.Width();
  // The unit is two bytes, so a run repeats a whole pixel and not half of one.
  ForEachRow(S, RowBytes, B.Height(), size_t(w) * 2, 2, Packed,
             [&B, w](const uint8_t* r, int32_t y) {
               uint8_t* d = B.GetScanLine(y);
               for (int32_t x = 0; x < w; ++x)
                 Put32(d + 4 * x, RGB555ToARGB(uint16_t(r[2 * x] << 8 | r[2 * x + 1])));
             });
}

void UnpackPlanes(TPictStream& S, int32_t RowBytes, int32_t Planes, bool Packed, THtBitmapData& B) {
  const size_t w = size_t(B.Width());
  // A row holds all its red bytes, then green, then blue. With four planes an extra one comes
  // first and is ignored: at width 100, red starts at 100, green at 200 and blue at 300. Alpha is
  // set to opaque.
  const size_t off = Planes == 4 ? w : 0;
  ForEachRow(S, RowBytes, B.Height(), w * size_t(Planes), 1, Packed,
             [&B, w, off](const uint8_t* r, int32_t y) {
               uint8_t* d = B.GetScanLine(y);
               const uint8_t *R = r + off, *G = R + w, *Bl = G + w;
               for (size_t x = 0; x < w; ++x) {
                 d[4 * x] = Bl[x];
                 d[4 * x + 1] = G[x];
                 d[4 * x + 2] = R[x];
                 d[4 * x + 3] = 255;
               }
             });
}

void UnpackIndexes(TPictStream& S, int32_t RowBytes, int32_t PixelSize, const uint32_t* Palette,
                   bool Packed, THtBitmapData& B) {
  const int32_t w = B.Width();
  // Rounded up to whole bytes: 10 pixels of 1 bit need 2 bytes.
  const size_t rowSize = (size_t(w) * size_t(PixelSize) + 7) / 8;
  ForEachRow(S, RowBytes, B.Height(), rowSize, 1, Packed,
             [&B, w, PixelSize, Palette](const uint8_t* r, int32_t y) {
               uint32_t* d = reinterpret_cast<uint32_t*>(B.GetScanLine(y));
               switch (PixelSize) {
                 case 8:
                   for (int32_t x = 0; x < w; ++x) {
                     // Any byte value can occur here, so the palette must have all 256 entries.
                     const uint32_t c = Palette[r[x]];
                     std::memcpy(d + x, &c, 4);
                   }
                   break;
                 default: {
                   const int32_t perByte = 8 / PixelSize, mask = (1 << PixelSize) - 1;
                   for (int32_t x = 0; x < w; ++x) {
                     // The leftmost pixel sits in the highest bits. At 4 bits, pixel 0 is shifted
                     // by 4 and pixel 1 by 0, each then masked with 15.
                     const int32_t shift = 8 - PixelSize * (x % perByte + 1);
                     const uint32_t c = Palette[(r[x / perByte] >> shift) & mask];
                     std::memcpy(d + x, &c, 4);
                   }
                 }
               }
             });
}

// Chunky direct pixels of Bytes bytes each (3: red, green, blue; 4: a pad or alpha
// byte, then red, green, blue) or grey levels (1).
void UnpackChunky(TPictStream& S, int32_t RowBytes, int32_t Bytes, bool Packed, THtBitmapData& B) {
  const int32_t w = B.Width();
  ForEachRow(S, RowBytes, B.Height(), size_t(w) * size_t(Bytes), 1, Packed,
             [&B, w, Bytes](const uint8_t* r, int32_t y) {
               uint8_t* d = B.GetScanLine(y);
               for (int32_t x = 0; x < w; ++x) {
                 const uint8_t* p = r + x * Bytes;
                 if (Bytes == 1) {
                   d[4 * x] = d[4 * x + 1] = d[4 * x + 2] = p[0];
                 } else {
                   // Skips the leading byte of four-byte pixels; it is 0 for three-byte ones.
                   const int32_t o = Bytes - 3;
                   d[4 * x] = p[o + 2];
                   d[4 * x + 1] = p[o + 1];
                   d[4 * x + 2] = p[o];
                 }
                 d[4 * x + 3] = 255;
               }
             });
}

}  // namespace

void UnpackRGB555(TPictStream& S, int32_t RowBytes, THtBitmapData& Bitmap) {
  Unpack555(S, RowBytes, true, Bitmap);
}

void UnpackPlanarRGB(TPictStream& S, int32_t RowBytes, int32_t Planes, THtBitmapData& Bitmap) {
  // Any plane count other than 4 is read as 3.
  UnpackPlanes(S, RowBytes, Planes == 4 ? 4 : 3, true, Bitmap);
}

void UnpackIndexed(TPictStream& S, int32_t RowBytes, int32_t PixelSize, const uint32_t* Palette,
                   THtBitmapData& Bitmap) {
  UnpackIndexes(S, RowBytes, PixelSize, Palette, true, Bitmap);
}

// --- ReadPixMap ----------------------------------------------------------------------

TPictPixMap ReadPixMap(TPictStream& S, bool HasColorTable, bool HasRects, bool HasRegion,
                       bool IsDirect) {
  TPictPixMap m;
  if (IsDirect) S.Skip(4);  // base address
  const uint16_t rb = S.U16();
  // The top bits are flags: 0x8050 means a pixel map with 80 bytes a row.
  const int32_t rowBytes = rb & 0x3FFF;
  m.Bounds = S.ReadRect();
  const bool isPixMap = (rb & 0x8000) != 0;
  int32_t cmpCount = 1;
  // A plain bitmap: one bit a pixel, white for 0 and black for 1.
  uint32_t palette[256] = {0xFFFFFFFFu, 0xFF000000u};
  bool hasTable = !isPixMap;
  if (isPixMap) {
    S.Skip(2);  // version
    m.PackType = S.U16();
    S.Skip(4 + 4 + 4 + 2);  // pack size, resolutions, pixel type
    m.PixelSize = S.U16();
    cmpCount = S.U16();
    S.Skip(2 + 4 + 4 + 4);  // component size, plane bytes, table handle, reserved
    if (HasColorTable) {
      // Indexes without a table entry come out as zero, fully transparent, and not as the bitmap's
      // white and black.
      std::fill(std::begin(palette), std::end(palette), 0u);
      S.Skip(4 + 2);  // seed, flags
      // The table stores its count less one. Widening before the addition lets 0xFFFF mean 65536
      // and not wrap to 0.
      const size_t n = size_t(S.U16()) + 1;
      for (size_t k = 0; k < n && S.Left() > 0; ++k) {
        S.Skip(2);  // value
        const uint16_t r = S.U16(), g = S.U16(), b = S.U16();
        // Entries are placed by position. Those past 256 are still read, to keep the stream in
        // step, but not kept.
        if (k < 256) palette[k] = RGBToARGB(r, g, b);
      }
      hasTable = true;
    }
  }
  if (HasRects) {
    m.SrcRect = S.ReadRect();
    m.DstRect = S.ReadRect();
    S.Skip(2);  // mode
  }
  if (HasRegion) {
    const uint16_t size = S.U16();
    // The mask region is passed over and not applied. Its size includes its own two bytes.
    if (size > 2) S.Skip(size - 2u);
  }

  const int32_t width = m.Bounds.Right - m.Bounds.Left;
  const int32_t height = m.Bounds.Bottom - m.Bounds.Top;
  int32_t pixelSize = m.PixelSize;
  int32_t packType = m.PackType;
  // Type 0 means the default for the depth: packed 16-bit pixels for 16, packed planes for 32.
  if (isPixMap && packType == 0) packType = pixelSize == 16 ? 3 : pixelSize == 32 ? 4 : 0;
  // Rows under 8 bytes are stored unpacked whatever the pack type says.
  const bool packed = rowBytes >= 8 && packType != 1 && packType != 2;
  // Rows the data holds; an empty image still has its data read past.
  if (width <= 0 || height <= 0) {
    // Returns with no bitmap, which TPictImage::ReadPixMap checks before drawing.
    ForEachRow(S, rowBytes, std::max(height, 0), 0, 1, packed, [](const uint8_t*, int32_t) {});
    return m;
  }
  if (!ImageSizeAllowed(width, height, THtBitmapData::MaxPixels))
    throw EHtBitmapError(u"Invalid image size");
  // A large image must be backed by data: every packed row takes at least one byte
  // for each 128 units, every stored row its row bytes.
  const int64_t pixels = int64_t(width) * height;
  if (pixels > kMaxUnbackedPixels) {
    // A packed image of 4096 by 4096 needs at least 4096 * 32 = 131072 bytes. The sums are done in
    // 64 bits so that they cannot overflow.
    const int64_t need =
        packed ? int64_t(height) * std::max<int64_t>(1, width / 128) : int64_t(height) * rowBytes;
    if (int64_t(S.Left()) < need) throw EHtBitmapError(u"Invalid bitmap data");
  }
  m.Bitmap = std::make_unique<THtBitmapData>(width, height, 32);
  THtBitmapData& b = *m.Bitmap;
  // The pack type is tested before the depth, because it decides the row layout; the depth only
  // settles what is left.
  if (packType == 3 || (pixelSize == 16 && !hasTable)) {
    Unpack555(S, rowBytes, packed, b);
  } else if (packType == 4) {
    UnpackPlanes(S, rowBytes, cmpCount == 4 ? 4 : 3, packed, b);
  } else if (packType == 2) {
    // 24-bit pixels without the pad byte: three quarters of the row bytes a row.
    UnpackChunky(S, rowBytes * 3 / 4, 3, false, b);
  } else if (hasTable && (pixelSize == 1 || pixelSize == 2 || pixelSize == 4 || pixelSize == 8)) {
    UnpackIndexes(S, rowBytes, pixelSize, palette, packed, b);
  } else if (pixelSize == 32 || pixelSize == 24) {
    UnpackChunky(S, rowBytes, pixelSize / 8, packed, b);
  } else {
    UnpackChunky(S, rowBytes, 1, packed, b);
  }
  return m;
}

}  // namespace ht
