// Pixel buffers: strides, conversions, device-independent bitmaps, masks, combination
// and resampling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/pixel_buffer.h"
#include "test_util.h"

namespace ht {
namespace {

uint32_t Px(const THtBitmapData& b, int x, int y) {
  return b.GetPixel(x, y);
}

TEST(PixelBuffer, CalcStride) {
  struct Case {
    int w, bits, stride;
  };
  for (Case c : {Case{1, 1, 4}, {3, 24, 12}, {5, 24, 16}, {10, 1, 4}, {33, 1, 8}, {2, 48, 12}})
    EXPECT_EQ(THtBitmapData::CalcStride(c.w, c.bits), c.stride) << c.w << "x" << c.bits;
  EXPECT_THROW(THtBitmapData::CalcStride(1, 0), EHtBitmapError);
  EXPECT_THROW(THtBitmapData::CalcStride(1, 49), EHtBitmapError);
}

TEST(PixelBuffer, SizesAreCheckedBeforeAllocating) {
  try {
    THtBitmapData b(70000, 70000, 32);
    FAIL();
  } catch (const EHtBitmapError& e) {
    EXPECT_STREQ(e.what(), "Invalid image size");
  }
  THtBitmapData b(2, 2, 8);
  EXPECT_THROW(b.SetWidth(1 << 28), EHtBitmapError);
  EXPECT_EQ(b.Width(), 2);
}

TEST(PixelBuffer, ConversionsToThirtyTwoBits) {
  // Four bits: the high nibble is the first pixel, levels 0..15 scale by 17 to 0..255
  // (an odd width leaves the last byte's low nibble unused).
  THtBitmapData four(5, 2, 4);
  four.Bytes()[0] = 0x3A;
  four.Bytes()[1] = 0x0F;
  four.Bytes()[2] = 0x8C;
  four.Bytes()[size_t(four.Stride())] = 0xF0;
  four.Convertto32(nullptr);
  EXPECT_EQ(four.PixelBits(), 32);
  const uint32_t row0[] = {0xFF333333u, 0xFFAAAAAAu, 0xFF000000u, 0xFFFFFFFFu, 0xFF888888u};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(Px(four, x, 0), row0[x]) << x;
  EXPECT_EQ(Px(four, 0, 1), 0xFFFFFFFFu);
  EXPECT_EQ(Px(four, 1, 1), 0xFF000000u);

  THtBitmapData sixteen(2, 1, 16);
  sixteen.Bytes() = {0xFF, 0x7F, 0x1F, 0x00};
  sixteen.Convertto32(nullptr);
  EXPECT_EQ(Px(sixteen, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Px(sixteen, 1, 0), 0xFF0000FFu);

  THtBitmapData one(9, 1, 1);
  one.Bytes()[0] = 0x80;
  one.Bytes()[1] = 0x80;
  one.Convertto32(nullptr);
  EXPECT_EQ(Px(one, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Px(one, 1, 0), 0xFF000000u);
  EXPECT_EQ(Px(one, 8, 0), 0xFFFFFFFFu);

  THtBitmapData rgb(1, 1, 24);
  rgb.SetPixel(0, 0, 0x123456);
  rgb.Convertto32(nullptr);
  EXPECT_EQ(Px(rgb, 0, 0), 0xFF123456u);
}

struct InvertSpace : THtColorSpace {
  uint32_t ConvertColor(uint32_t c) const override { return 0xFF000000u | (~c & 0xFFFFFF); }
  bool IsIdentity() const override { return false; }
};

struct EchoSpace : THtColorSpace {
  uint32_t ConvertColor(uint32_t c) const override { return 0xFF000000u | c; }
  bool IsIdentity() const override { return false; }
};

TEST(PixelBuffer, ColorSpacesMapPixels) {
  // A colour space takes four-bit samples as they are (0..15, an index), high nibble first.
  EchoSpace echo;
  THtBitmapData indexed(2, 1, 4);
  indexed.Bytes()[0] = 0x3A;
  indexed.Convertto32(&echo);
  EXPECT_EQ(Px(indexed, 0, 0), 0xFF000003u);
  EXPECT_EQ(Px(indexed, 1, 0), 0xFF00000Au);

  InvertSpace cs;
  THtBitmapData grey(2, 1, 8);
  grey.Bytes()[0] = 0x10;
  grey.Convertto32(&cs);
  EXPECT_EQ(Px(grey, 0, 0), 0xFFEFEFEFu);
  EXPECT_EQ(Px(grey, 1, 0), 0xFFFFFFFFu);
}

TEST(PixelBuffer, CMYK) {
  EXPECT_EQ(CMYKtoRGBColor(0), 0xFFFFFFFFu);
  EXPECT_EQ(CMYKtoRGBColor(0xFF000000u), 0xFF231F20u);
  EXPECT_EQ(CMYKtoRGBColor(0x000000FFu), 0xFF00ACEFu);
  THtBitmapData b(3, 1, 32);
  b.SetPixel(2, 0, 0xFF000000u);
  b.CMYKtoRGBA();
  EXPECT_EQ(Px(b, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Px(b, 2, 0), 0xFF231F20u);
}

TEST(PixelBuffer, SetDataSharesOrCopies) {
  auto shared =
      std::make_shared<std::vector<uint8_t>>(8, 7);  // 2 rows of 4 bytes: the stride of 1 x 24 bits
  THtBitmapData b;
  b.SetData(shared, 1, 2, 24);
  EXPECT_EQ(b.Data(), shared);
  b.BGRtoRGB();  // in place: writes through
  b.SetPixel(0, 0, 0x010203);
  EXPECT_EQ((*shared)[0], 3);
  b.FlipVertical();  // a new array: the caller's stays
  EXPECT_NE(b.Data(), shared);
  EXPECT_EQ((*shared)[0], 3);
  EXPECT_EQ(Px(b, 0, 1), 0x010203u);

  // 48-bit rows: the high bytes of the three components become one 32-bit pixel.
  THtBitmapData deep;
  deep.SetData(std::vector<uint8_t>{0x00, 0x11, 0x00, 0x22, 0x00, 0x33}, 1, 1, 48);
  EXPECT_EQ(deep.PixelBits(), 32);
  EXPECT_EQ(Px(deep, 0, 0), 0x00332211u);
}

std::string Le32(uint32_t v) {
  return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
std::string Le16(uint16_t v) {
  return std::string{char(v), char(v >> 8)};
}

std::string InfoHeader(int32_t w, int32_t h, int bits, uint32_t imageSize, uint32_t used) {
  return Le32(40) + Le32(uint32_t(w)) + Le32(uint32_t(h)) + Le16(1) + Le16(uint16_t(bits)) +
         Le32(0) + Le32(imageSize) + Le32(0) + Le32(0) + Le32(used) + Le32(0);
}

TEST(PixelBuffer, TopDownBitmapWithoutImageSize) {
  // 2 x 2, 24 bits, rows of 8 bytes, top row first.
  std::string dib = InfoHeader(2, -2, 24, 0, 0);
  dib += std::string("\x01\x02\x03\x04\x05\x06\0\0", 8) +
         std::string("\x07\x08\x09\x0A\x0B\x0C\0\0", 8);
  TGIFInput in(dib);
  THtBitmapData b;
  b.LoadfromDIB(in, {}, 24, false);
  EXPECT_EQ(b.Height(), 2);
  EXPECT_EQ(Px(b, 0, 0), 0x030201u);
  EXPECT_EQ(Px(b, 1, 1), 0x0C0B0Au);
}

TEST(PixelBuffer, FourBitPalettedBitmap) {
  std::string dib = InfoHeader(3, 1, 4, 0, 0);
  for (int i = 0; i < 16; ++i)
    dib += std::string{char(i), char(i * 2), char(i * 3), 0};  // b, g, r, 0
  dib += std::string("\x12\xF0\0\0", 4);                       // indices 1, 2, 15
  TGIFInput in(dib);
  THtBitmapData b;
  b.LoadfromDIB(in, {}, 24, false);
  EXPECT_EQ(b.PixelBits(), 24);
  // Palette bytes in palette order: red, green, blue.
  EXPECT_EQ(Px(b, 0, 0), 0x010203u);
  EXPECT_EQ(Px(b, 1, 0), 0x020406u);
  EXPECT_EQ(Px(b, 2, 0), 0x0F1E2Du);
}

TEST(PixelBuffer, BadBitmapsAreSafe) {
  // Indices beyond a 2-entry palette take entry 0; missing rows read as zero.
  std::string dib = InfoHeader(2, 3, 8, 4, 2);  // the image size announces one row only
  dib += std::string("\x10\x20\x30\0\x40\x50\x60\0", 8);
  dib += std::string("\x01\x05\0\0", 4);  // only the first (bottom) row is there
  TGIFInput in(dib);
  THtBitmapData b;
  b.LoadfromDIB(in, {}, 24, true);
  // Bytes red, green, blue: entry 1 is 60 50 40, entry 0 is 30 20 10.
  EXPECT_EQ(Px(b, 0, 2), 0x405060u);
  EXPECT_EQ(Px(b, 1, 2), 0x102030u);  // index 5 takes entry 0
  EXPECT_EQ(Px(b, 0, 0), 0x102030u);  // missing rows are index 0
  std::string huge = InfoHeader(100000, 100000, 24, 0, 0);
  TGIFInput in2(huge);
  EXPECT_THROW(b.LoadfromDIB(in2, {}, 24, false), EHtBitmapError);
  std::string odd = InfoHeader(2, 2, 7, 0, 0);
  TGIFInput in3(odd);
  EXPECT_THROW(b.LoadfromDIB(in3, {}, 24, false), EHtBitmapError);
}

// ---- masks ----

TEST(PixelMask, ColorRangeMaskMakesThirtyTwoBits) {
  THtBitmapData b(2, 1, 24);
  b.SetPixel(0, 0, 0x00FF00);  // bytes: blue 0, green FF, red 0
  b.SetPixel(1, 0, 0x0000FF);
  b.ApplyColorRangeMask(0, 10, 200, 255, 0, 10);
  EXPECT_EQ(b.PixelBits(), 32);
  EXPECT_EQ(Px(b, 0, 0) >> 24, 0u);
  EXPECT_EQ(Px(b, 1, 0) >> 24, 255u);
}

TEST(PixelMask, OneBitMaskOfAnotherSizeIsScaled) {
  THtBitmapData b(4, 2, 24);
  THtBitmapData mask(2, 1, 1);
  mask.Bytes()[0] = 0x40;  // left pixel 0 (opaque), right pixel 1 (transparent)
  b.ApplyMask(mask);
  EXPECT_EQ(mask.Width(), 4);
  EXPECT_EQ(Px(b, 0, 0) >> 24, 255u);
  EXPECT_EQ(Px(b, 1, 1) >> 24, 255u);
  EXPECT_EQ(Px(b, 2, 0) >> 24, 0u);
  EXPECT_EQ(Px(b, 3, 1) >> 24, 0u);
}

TEST(PixelMask, EightBitMaskGivesAlpha) {
  THtBitmapData b(3, 1, 24);
  b.SetPixel(1, 0, 0x112233);
  THtBitmapData mask(3, 1, 8);
  mask.Bytes()[0] = 10;
  mask.Bytes()[1] = 20;
  mask.Bytes()[2] = 30;
  b.Convertto32Mask(mask);
  EXPECT_EQ(b.PixelBits(), 32);
  EXPECT_EQ(Px(b, 1, 0), 0x14112233u);
  EXPECT_EQ(Px(b, 2, 0) >> 24, 30u);
  THtBitmapData c(3, 1, 24);
  THtBitmapData four(3, 1, 4);
  try {
    c.Convertto32Mask(four);
    FAIL();
  } catch (const EHtBitmapError& e) {
    EXPECT_STREQ(e.what(), "Mask bits 4");
  }
  // Two-bit masks are unpacked, the leftmost pixel in the high bits.
  THtBitmapData d(3, 1, 24);
  THtBitmapData two(3, 1, 2);
  two.Bytes()[0] = 0b01'10'11'00;
  d.ApplyMask(two);
  EXPECT_EQ(two.PixelBits(), 8);
  EXPECT_EQ(Px(d, 0, 0) >> 24, 1u);
  EXPECT_EQ(Px(d, 1, 0) >> 24, 2u);
  EXPECT_EQ(Px(d, 2, 0) >> 24, 3u);
}

TEST(PixelMask, ConvertToMaskAndColorMask) {
  THtBitmapData b(3, 1, 32);
  b.SetPixel(0, 0, 0x80FFFFFFu);
  b.ConverttoMask();
  EXPECT_EQ(b.PixelBits(), 8);
  EXPECT_EQ(b.Stride(), 3);
  EXPECT_EQ(Px(b, 0, 0), 0x80u);
  b.ApplyColorMask(0xFF0000FFu);
  EXPECT_EQ(b.PixelBits(), 32);
  EXPECT_EQ(Px(b, 0, 0), 0x800000FFu);
  EXPECT_EQ(Px(b, 1, 0), 0x000000FFu);
}

TEST(PixelMask, CombineOneBit) {
  THtBitmapData d(16, 1, 1);
  d.Bytes()[0] = 0xFF;
  d.Bytes()[1] = 0xFF;
  THtBitmapData s(8, 1, 1);
  s.Bytes()[0] = 0x0F;
  d.Combine(s, 3, 0, THtPixelOperation::poCopy);
  // Pixels 0-2 keep their value; 3-10 take 00001111; 11-15 stay.
  EXPECT_EQ(d.Bytes()[0], 0b11100001);
  EXPECT_EQ(d.Bytes()[1], 0b11111111);
  THtBitmapData e(8, 1, 1);
  e.Bytes()[0] = 0xFF;
  THtBitmapData t(8, 1, 1);
  t.Bytes()[0] = 0b10101010;
  e.Combine(t, -2, 0, THtPixelOperation::poAnd);  // source from its column 2 on
  EXPECT_EQ(e.Bytes()[0], 0b10101011);
  EXPECT_THROW(e.Combine(THtBitmapData(1, 1, 24), 0, 0, THtPixelOperation::poOr), EHtBitmapError);
  THtBitmapData rgb(2, 1, 24);
  THtBitmapData src(1, 1, 24);
  src.SetPixel(0, 0, 0x0F0F0F);
  rgb.Clear(0);
  rgb.Combine(src, 1, 0, THtPixelOperation::poNXor);
  EXPECT_EQ(Px(rgb, 1, 0), 0xF0F0F0u);
  EXPECT_EQ(Px(rgb, 0, 0), 0u);
}

TEST(PixelMask, ResizeAndCrop) {
  THtBitmapData one(1, 1, 32);
  one.SetPixel(0, 0, 0xFF102030u);
  one.Resize(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Px(one, x, y), 0xFF102030u);
  THtBitmapData grey(4, 1, 8);
  grey.Bytes() = {1, 2, 3, 4};
  grey.Resize(2, 1);
  EXPECT_EQ(Px(grey, 0, 0), 1u);
  EXPECT_EQ(Px(grey, 1, 0), 3u);

  THtBitmapData c(4, 3, 24);
  c.SetPixel(2, 1, 0xABCDEF);
  c.Crop(TRect{1, 1, 3, 2});
  EXPECT_EQ(c.Width(), 2);
  EXPECT_EQ(c.Height(), 1);
  EXPECT_EQ(c.Stride(), 8);
  EXPECT_EQ(Px(c, 1, 0), 0xABCDEFu);
  // Out-of-range rectangles are clipped; packed pixels crop by bits.
  THtBitmapData bits(16, 1, 1);
  bits.Bytes()[0] = 0b00010000;
  bits.Crop(TRect{3, -5, 100, 9});
  EXPECT_EQ(bits.Width(), 13);
  EXPECT_EQ(Px(bits, 0, 0), 1u);
}

}  // namespace
}  // namespace ht
