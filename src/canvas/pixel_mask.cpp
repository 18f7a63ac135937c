// Pixel masks, colour keys, combination, cropping and nearest-neighbour resizing of
// pixel buffers.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "canvas/pixel_buffer.h"

namespace ht {

namespace {

[[noreturn]] void BitmapError(const std::string& Message) {
  throw EHtBitmapError(Message);
}

// Column 10 lies in byte 1 and is shifted right by 5, since the leftmost pixel has the highest
// bit.
inline uint32_t BitAt(const uint8_t* Row, int32_t X) {
  return (Row[X / 8] >> (7 - X % 8)) & 1;
}

// Only the lowest bit of V counts; the other seven pixels of the byte are kept.
inline void SetBit(uint8_t* Row, int32_t X, uint32_t V) {
  if (V & 1)
    Row[X / 8] |= uint8_t(0x80 >> (X % 8));
  else
    Row[X / 8] &= uint8_t(~(0x80 >> (X % 8)));
}

// Packed pixels of 1, 2 or 4 bits, the leftmost in the high bits.
inline uint32_t PackedAt(const uint8_t* Row, int32_t X, int32_t Bits) {
  // Bits must divide 8 evenly. For column 5 at 2 bits there are four pixels per byte, so byte 1 is
  // read and shifted by 8 - 2 * 2 = 4.
  const int32_t perByte = 8 / Bits;
  const int32_t shift = 8 - Bits * (X % perByte + 1);
  return (Row[X / perByte] >> shift) & ((1u << Bits) - 1);
}

inline void SetPacked(uint8_t* Row, int32_t X, int32_t Bits, uint32_t V) {
  const int32_t perByte = 8 / Bits;
  const int32_t shift = 8 - Bits * (X % perByte + 1);
  // The mask confines the write to one pixel: at 4 bits and column 0 it is 0xF0, so the right
  // neighbour survives and excess bits of V are dropped.
  const uint8_t mask = uint8_t(((1u << Bits) - 1) << shift);
  Row[X / perByte] = uint8_t((Row[X / perByte] & ~mask) | ((V << shift) & mask));
}

}  // namespace

// Gives each 2-bit or 4-bit sample a byte of its own with its raw value, 0..3 or 0..15. Other
// depths are left alone.
void THtBitmapData::UnpackMask() {
  if (FBits != 2 && FBits != 4) return;
  const int32_t bits = FBits;
  std::vector<uint8_t> out(size_t(FWidth) * size_t(FHeight));
  for (int32_t y = 0; y < FHeight; ++y) {
    const uint8_t* s = GetScanLine(y);
    // The leftmost pixel in the high bits, as every packed buffer here is read
    // (Convertto32) and as PDF and PNG pack their samples.
    for (int32_t x = 0; x < FWidth; ++x)
      out[size_t(y) * size_t(FWidth) + size_t(x)] = uint8_t(PackedAt(s, x, bits));
  }
  // These rows have no padding, so the stride equals the width and need not be a multiple of 4.
  // Code that walks the result must use FStride, not CalcStride.
  Take(std::move(out), 8, FWidth);
}

// Replaces the alpha of each pixel with the mask's value; the former alpha is not blended in. The
// mask itself is changed: it is scaled to this buffer's size and, at 2 or 4 bits, unpacked to 8.
void THtBitmapData::ApplyMask(THtBitmapData& AMask) {
  // Resize skips 2-bit masks, which is why the call is repeated after unpacking. A 4-bit mask is
  // already scaled here.
  AMask.Resize(FWidth, FHeight);
  if (FBits != 32) Convertto32(nullptr);
  // Convertto32 leaves some depths, such as 2 and 48 bits, as they were; writing four-byte pixels
  // into those rows would overrun them.
  if (FBits != 32) return;
  if (AMask.FBits == 2 || AMask.FBits == 4) {
    AMask.UnpackMask();
    // An unpacked mask of another size is scaled now that it has 8 bits.
    AMask.Resize(FWidth, FHeight);
  }
  // A mask whose depth Resize does not handle, 24 bits for one, can still have another size.
  // Reading it with this buffer's coordinates would leave its rows.
  if (AMask.FWidth != FWidth || AMask.FHeight != FHeight) return;
  const int32_t mb = AMask.FBits;
  if (mb != 1 && mb != 8 && mb != 32) return;
  for (int32_t y = 0; y < FHeight; ++y) {
    const uint8_t* m = AMask.GetScanLine(y);
    uint8_t* d = GetScanLine(y);
    for (int32_t x = 0; x < FWidth; ++x) {
      uint8_t alpha;
      // The polarity depends on the depth: a set bit in a 1-bit mask makes the pixel transparent,
      // while an 8-bit value is the alpha itself, 255 being opaque. A 32-bit mask supplies its
      // lowest byte.
      if (mb == 1)
        alpha = BitAt(m, x) ? 0 : 255;
      else if (mb == 8)
        alpha = m[x];
      else
        alpha = m[4 * x];
      d[4 * x + 3] = alpha;
    }
  }
}

// A 24-bit buffer gets its alpha in the same pass that widens it, sparing a separate conversion.
// Other depths go through ApplyMask, which also accepts masks that raise an error here.
void THtBitmapData::Convertto32Mask(THtBitmapData& AMask) {
  if (FBits != 24) {
    ApplyMask(AMask);
    return;
  }
  AMask.Resize(FWidth, FHeight);
  // Checked before this buffer changes, although the mask may already have been resized. A 4-bit
  // mask raises "Mask bits 4".
  if (AMask.FBits != 1 && AMask.FBits != 8) BitmapError("Mask bits " + std::to_string(AMask.FBits));
  if (AMask.FWidth != FWidth || AMask.FHeight != FHeight) return;
  const int32_t stride = FWidth * 4;
  std::vector<uint8_t> out(size_t(stride) * size_t(FHeight));
  for (int32_t y = 0; y < FHeight; ++y) {
    const uint8_t* s = GetScanLine(y);
    const uint8_t* m = AMask.GetScanLine(y);
    uint8_t* d = out.data() + size_t(y) * size_t(stride);
    for (int32_t x = 0; x < FWidth; ++x) {
      d[4 * x] = s[3 * x];
      d[4 * x + 1] = s[3 * x + 1];
      d[4 * x + 2] = s[3 * x + 2];
      d[4 * x + 3] = AMask.FBits == 1 ? (BitAt(m, x) ? 0 : 255) : m[x];
    }
  }
  Take(std::move(out), 32, stride);
}

// Turns this buffer, read as a mask, into a picture of one colour whose alpha comes from the mask.
// The colour goes into a separate buffer because ApplyMask reads the mask while it writes the
// target. The alpha in AColor survives only if ApplyMask declines the mask's depth.
void THtBitmapData::ApplyColorMask(uint32_t AColor) {
  THtBitmapData filled(FWidth, FHeight, 32);
  filled.Clear(AColor);
  filled.ApplyMask(*this);
  // All five layout fields are taken over together, since the depth and stride differ from those
  // of the mask. The array is shared with filled just until that local ends.
  FWidth = filled.FWidth;
  FHeight = filled.FHeight;
  FData = filled.FData;
  FBits = filled.FBits;
  FStride = filled.FStride;
}

// A pixel becomes transparent when all three components lie in their ranges, both ends included.
// Its colour bytes stay, and pixels outside the ranges keep their alpha. A range whose lower end
// exceeds its upper end matches nothing.
void THtBitmapData::ApplyColorRangeMask(uint8_t R1, uint8_t R2, uint8_t G1, uint8_t G2, uint8_t B1,
                                        uint8_t B2) {
  if (FData->empty()) return;
  if (FBits != 32) Convertto32(nullptr);
  if (FBits != 32) return;
  for (int32_t y = 0; y < FHeight; ++y) {
    uint8_t* p = GetScanLine(y);
    for (int32_t x = 0; x < FWidth; ++x, p += 4)
      if (p[0] >= B1 && p[0] <= B2 && p[1] >= G1 && p[1] <= G2 && p[2] >= R1 && p[2] <= R2)
        p[3] = 0;
  }
}

// Keeps the alpha byte of each pixel as an 8-bit mask and discards the colour. The result suits
// ApplyMask, where an 8-bit value is used directly as alpha.
void THtBitmapData::ConverttoMask() {
  if (FBits != 32) BitmapError("ConverttoMask needs a 32-bit buffer");
  std::vector<uint8_t> out(size_t(FWidth) * size_t(FHeight));
  for (int32_t y = 0; y < FHeight; ++y) {
    const uint8_t* p = GetScanLine(y);
    for (int32_t x = 0; x < FWidth; ++x) out[size_t(y) * size_t(FWidth) + size_t(x)] = p[4 * x + 3];
  }
  Take(std::move(out), 8, FWidth);
}

// The far edges are clamped to no less than the near ones, so a reversed or outside rectangle
// gives an empty buffer, not a negative size. With width 100, Left 90 and Right 120 leave 10
// columns; Left 30 and Right 10 leave none.
void THtBitmapData::Crop(const TRect& CropRect) {
  // The rectangle is clipped to the buffer.
  const int32_t l = std::clamp(CropRect.Left, 0, FWidth), r = std::clamp(CropRect.Right, l, FWidth);
  const int32_t t = std::clamp(CropRect.Top, 0, FHeight),
                b = std::clamp(CropRect.Bottom, t, FHeight);
  const int32_t w = r - l, h = b - t;
  const int32_t stride = CalcStride(w, FBits);
  std::vector<uint8_t> out(size_t(stride) * size_t(h), 0);
  for (int32_t y = 0; y < h && w > 0; ++y) {
    const uint8_t* s = GetScanLine(t + y);
    uint8_t* d = out.data() + size_t(y) * size_t(stride);
    // From 8 bits up a pixel fills whole bytes, so a row can be copied as a block starting at
    // column l.
    if (FBits >= 8) {
      std::memcpy(d, s + size_t(l) * size_t(PixelBytes()), size_t(w) * size_t(FBits / 8));
    } else {
      // Packed pixels move by bits, so that the crop starts at column Left.
      for (int32_t x = 0; x < w; ++x) SetPacked(d, x, FBits, PackedAt(s, l + x, FBits));
    }
  }
  // Take does not set the size, so it is stored here, after the loop that still reads the old
  // rows.
  FWidth = w;
  FHeight = h;
  Take(std::move(out), FBits, stride);
}

// Picks one source pixel for each target pixel, without blending, so mask values and indices stay
// valid. Depths other than 1, 4, 8 and 32 return with the old size and no error, so callers
// compare the sizes afterwards.
void THtBitmapData::Resize(int32_t NewWidth, int32_t NewHeight) {
  if (NewWidth == FWidth && NewHeight == FHeight) return;
  if (FBits != 1 && FBits != 4 && FBits != 8 && FBits != 32) return;
  if (!ImageSizeAllowed(NewWidth, NewHeight, MaxPixels)) BitmapError("Invalid image size");
  const int32_t stride = CalcStride(NewWidth, FBits);
  std::vector<uint8_t> out(size_t(stride) * size_t(NewHeight), 0);
  // An empty source has no pixel to pick, so the enlarged buffer stays zero.
  if (FWidth > 0 && FHeight > 0 && NewWidth > 0) {
    const float f = float(FWidth) / float(NewWidth);
    for (int32_t y = 0; y < NewHeight; ++y) {
      uint8_t* d = out.data() + size_t(y) * size_t(stride);
      if (FBits == 32) {
        // 32-bit pixels round to the nearest source position, which can reach one past the end.
        // Scaling 2 rows to 4, row 3 gives 1.5, rounded to 2 and capped to 1.
        const int32_t sy =
            std::min(int32_t(std::nearbyint(double(FHeight) * y / NewHeight)), FHeight - 1);
        const uint8_t* s = GetScanLine(sy);
        for (int32_t x = 0; x < NewWidth; ++x) {
          const int32_t sx = std::min(int32_t(std::nearbyint(x * f)), FWidth - 1);
          std::memcpy(d + 4 * x, s + 4 * sx, 4);
        }
        continue;
      }
      // The other depths round down, so the index stays below FHeight without a cap. The 64-bit
      // product keeps large sizes from overflowing.
      const int32_t sy = int32_t(int64_t(y) * FHeight / NewHeight);
      const uint8_t* s = GetScanLine(sy);
      // With the width unchanged, a 1-bit row can be copied whole. The shorter stride bounds the
      // copy, as the two may differ in padding.
      if (FBits == 1 && NewWidth == FWidth) {
        std::memcpy(d, s, size_t(std::min(stride, FStride)));
        continue;
      }
      for (int32_t x = 0; x < NewWidth; ++x) {
        const int32_t sx = int32_t(int64_t(x) * FWidth / NewWidth);
        if (FBits == 8)
          d[x] = s[sx];
        else
          SetPacked(d, x, FBits, PackedAt(s, sx, FBits));
      }
    }
  }
  FWidth = NewWidth;
  FHeight = NewHeight;
  Take(std::move(out), FBits, stride);
}

// Lays ASource over this buffer with its top left corner at (X, Y), which may be negative, and
// writes into the current array. Differing depths raise an error, while equal depths other than 1
// and 24 are ignored.
void THtBitmapData::Combine(const THtBitmapData& ASource, int32_t X, int32_t Y,
                            THtPixelOperation AOperation) {
  if (ASource.FBits != FBits) BitmapError("Combine needs buffers of one depth");
  if (FBits != 1 && FBits != 24) return;
  // Limits the work to the overlap, both ends included. With width 10, X = -3 and a source 8 wide,
  // columns 0..4 are written from source columns 3..7.
  const int32_t x0 = std::max(X, 0), x1 = std::min(FWidth - 1, X + ASource.FWidth - 1);
  const int32_t y0 = std::max(Y, 0), y1 = std::min(FHeight - 1, Y + ASource.FHeight - 1);
  if (x0 > x1 || y0 > y1) return;
  auto op = [AOperation](uint32_t d, uint32_t s, uint32_t mask) -> uint32_t {
    switch (AOperation) {
      case THtPixelOperation::poOr:
        return d | s;
      case THtPixelOperation::poAnd:
        return d & s;
      case THtPixelOperation::poXor:
        return d ^ s;
      case THtPixelOperation::poNXor:
        // The complement sets all upper bits too, so the mask trims it to the sample: two equal
        // 1-bit pixels give 1, two equal bytes 0xFF.
        return ~(d ^ s) & mask;
      default:
        return s;
    }
  };
  for (int32_t y = y0; y <= y1; ++y) {
    uint8_t* d = GetScanLine(y);
    const uint8_t* s = ASource.GetScanLine(y - Y);
    for (int32_t x = x0; x <= x1; ++x) {
      if (FBits == 1) {
        SetBit(d, x, op(BitAt(d, x), BitAt(s, x - X), 1));
      } else {
        // At 24 bits the operation applies to each byte separately, so the order of the components
        // does not matter as long as both buffers share it.
        for (int c = 0; c < 3; ++c)
          d[3 * x + c] = uint8_t(op(d[3 * x + c], s[3 * (x - X) + c], 0xFF));
      }
    }
  }
}

}  // namespace ht
