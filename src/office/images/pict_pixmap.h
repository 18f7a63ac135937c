// Bit and pixel maps of PICT pictures: a big-endian reader over the picture's
// bytes, the PackBits row unpackers and ReadPixMap, which turns a bits record into a
// 32-bit bitmap.
//
// Every read is checked against the bytes left: a short read gives zeros for what
// is missing and leaves the reader at the end of the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "canvas/pixel_buffer.h"
#include "core/base/geometry.h"

namespace ht {

class TPictStream {
 public:
  explicit TPictStream(std::string_view AData) : FData(AData) {}

  size_t Position() const { return FPos; }
  size_t Size() const { return FData.size(); }
  size_t Left() const { return FData.size() - FPos; }
  const uint8_t* Here() const { return reinterpret_cast<const uint8_t*>(FData.data()) + FPos; }
  void Seek(size_t APos) { FPos = APos < FData.size() ? APos : FData.size(); }
  void Skip(size_t Count) { FPos += Count < Left() ? Count : Left(); }

  uint8_t U8();
  uint16_t U16();
  int16_t I16() { return int16_t(U16()); }
  uint32_t U32();
  // Count bytes, the missing ones as zeros.
  void Read(uint8_t* Dest, size_t Count);
  // A rectangle (top, left, bottom, right) as a TRect.
  TRect ReadRect();

 private:
  std::string_view FData;
  size_t FPos = 0;
};

// A colour of three 16-bit channels to opaque ARGB: alpha 255, then the high byte
// of each channel.
inline uint32_t RGBToARGB(uint16_t R, uint16_t G, uint16_t B) {
  return 0xFF000000u | (uint32_t(R >> 8) << 16) | (uint32_t(G >> 8) << 8) | uint32_t(B >> 8);
}
// A big-endian 5-5-5 pixel to opaque ARGB, each channel c widened as c x 8 + c div 4.
inline uint32_t RGB555ToARGB(uint16_t V) {
  auto w = [](uint32_t c) { return c * 8 + c / 4; };
  return 0xFF000000u | (w((V >> 10) & 31) << 16) | (w((V >> 5) & 31) << 8) | w(V & 31);
}

// Unpacks one PackBits row of Count bytes at Src into Row (RowSize bytes) in units
// of UnitSize bytes: a flag f below 128 is followed by f + 1 literal units, 128 is
// skipped, one above 128 by a unit repeated 257 - f times. Nothing is written past
// the row; a run reaching past the source takes zeros for the missing bytes.
void UnpackBitsRow(const uint8_t* Src, size_t Count, uint8_t* Row, size_t RowSize, size_t UnitSize);

// Row unpackers: each reads Height packed rows (a byte count of 2 bytes when
// RowBytes exceeds 250, else 1, and the packed bytes) from the stream into the
// 32-bit bitmap's rows, and leaves the stream after them, rounded up to an even
// number of bytes from where they began.
// 16-bit 5-5-5 pixels.
void UnpackRGB555(TPictStream& S, int32_t RowBytes, THtBitmapData& Bitmap);
// Planar colour: per row the red, green and blue bytes of the row; with Planes 4 an
// alpha plane comes first and is skipped.
void UnpackPlanarRGB(TPictStream& S, int32_t RowBytes, int32_t Planes, THtBitmapData& Bitmap);
// Colour indexes of PixelSize bits (1, 2, 4 or 8) through a 256-entry palette.
void UnpackIndexed(TPictStream& S, int32_t RowBytes, int32_t PixelSize, const uint32_t* Palette,
                   THtBitmapData& Bitmap);

// What ReadPixMap found.
struct TPictPixMap {
  std::unique_ptr<THtBitmapData> Bitmap;  // null for an empty bounds rectangle
  TRect Bounds;
  TRect SrcRect;
  TRect DstRect;
  int32_t PixelSize = 1;
  int32_t PackType = 0;
};

// Reads a bits record at the stream's position (see the PICT reader for which parts
// each opcode has). Raises EHtBitmapError "Invalid image size" for a bitmap over
// THtBitmapData::MaxPixels, or "Invalid bitmap data" for one far larger than the
// data left can back.
TPictPixMap ReadPixMap(TPictStream& S, bool HasColorTable, bool HasRects, bool HasRegion,
                       bool IsDirect);

}  // namespace ht
