// Tiny image files that declare huge pictures: a decode may make up only a bounded
// number of pixels beyond what the file's data holds, so such files are refused with a
// clear error instead of filling gigabytes; what is accepted holds bounded memory.
#include <malloc.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "canvas/gif/gif_bitmap.h"
#include "canvas/gif/gif_image.h"
#include "canvas/gif/gif_lzw.h"
#include "canvas/pixel_buffer.h"

namespace ht {
namespace {

std::string Le16(uint32_t v) {
  return {char(v), char(v >> 8)};
}
std::string Le32(uint32_t v) {
  return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// The bytes the heap hands out at the moment (small blocks and mapped ones).
int64_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return int64_t(m.uordblks + m.hblkhd);
}

// A GIF with a 2-colour global table on a W x H screen.
std::string GifHead(int w, int h) {
  return "GIF89a" + Le16(uint32_t(w)) + Le16(uint32_t(h)) + std::string("\x80\0\0", 3) +
         std::string("\0\0\0\xFF\xFF\xFF", 6);
}

// An image descriptor of W x H at (L, T) with two bytes of LZW data (a few pixels).
std::string GifFrame(int l, int t, int w, int h) {
  return "\x2C" + Le16(uint32_t(l)) + Le16(uint32_t(t)) + Le16(uint32_t(w)) + Le16(uint32_t(h)) +
         std::string("\0\x02\x02\x44\x01\0", 6);
}

std::string GifError(const std::string& bytes, bool compose) {
  THtGifImage img;
  try {
    img.LoadFromBytes(bytes);
    if (compose) img.SetFrameIndex(img.FrameCount() - 1);
  } catch (const EHtGIFException& e) {
    return e.what();
  }
  return "";
}

// The 70-byte bitmap of 16384 x 16384 pixels: file header, information header,
// palette (for 1 bit) and a few bytes of rows.
std::string TinyBmp(int bits) {
  std::string dib = Le32(40) + Le32(16384) + Le32(16384) + Le16(1) + Le16(uint32_t(bits)) +
                    Le32(0) + Le32(0) + Le32(2835) + Le32(2835) + Le32(0) + Le32(0);
  if (bits == 1) dib += std::string("\0\0\0\0\xFF\xFF\xFF\0", 8);
  dib += std::string(bits == 1 ? 8 : 16, '\x55');
  return "BM" + Le32(uint32_t(14 + dib.size())) + Le32(0) +
         Le32(uint32_t(14 + dib.size() - (bits == 1 ? 8 : 16))) + dib;
}

TEST(ImageMemory, TinyGifsDeclaringHugePicturesAreRefused) {
  // 35 bytes: a 16384 x 16384 frame whose LZW data reaches a few pixels.
  const std::string tiny = GifHead(16384, 16384) + GifFrame(0, 0, 16384, 16384) + ";";
  ASSERT_EQ(tiny.size(), 35u);
  const struct {
    const char* what;
    std::string bytes;
    bool compose;
  } cases[] = {
      {"huge frame", tiny, false},
      // Frames of 4096 x 4096 each may be short of data, but not all of them together.
      {"many short frames",
       GifHead(4096, 4096) + GifFrame(0, 0, 4096, 4096) + GifFrame(0, 0, 4096, 4096) + ";", false},
      // A huge screen with two pixels of frames: no screen-sized surface is made.
      {"huge screen", GifHead(16384, 16384) + GifFrame(0, 0, 1, 1) + GifFrame(9, 9, 1, 1) + ";",
       true},
  };
  for (const auto& c : cases) {
    const int64_t before = HeapInUse();
    EXPECT_EQ(GifError(c.bytes, c.compose), "Invalid image size") << c.what;
    EXPECT_LT(HeapInUse() - before, int64_t(1) << 20) << c.what;
  }
}

TEST(ImageMemory, GifsBackedByTheirDataStillLoad) {
  // A frame within the budget of made-up pixels loads (missing pixels keep the fill
  // value) and so does a huge screen's single frame, shown as it is.
  const std::string shortData =
      GifHead(2048, 2048) + GifFrame(0, 0, 2048, 2048) + GifFrame(0, 0, 2048, 2048) + ";";
  const int64_t before = HeapInUse();
  {
    THtGifImage img;
    img.LoadFromBytes(shortData);
    ASSERT_EQ(img.FrameCount(), 2);
    img.SetFrameIndex(1);
    ASSERT_NE(img.Bitmap(), nullptr);
    EXPECT_EQ(img.Bitmap()->Width(), 2048);
    // Two frames, their surfaces and the 32-bit composition: about 32 MB.
    EXPECT_LT(HeapInUse() - before, int64_t(40) << 20);
  }
  THtGifImage single;
  single.LoadFromBytes(GifHead(16384, 16384) + GifFrame(0, 0, 1, 1) + ";");
  single.SetFrameIndex(0);
  ASSERT_NE(single.Bitmap(), nullptr);
  EXPECT_EQ(single.Bitmap()->Width(), 1);
  EXPECT_LT(HeapInUse() - before, int64_t(1) << 20);
  // A solid picture far beyond the budget is a little LZW data that fills it: it loads.
  const int64_t budget = THtGifImage::MaxUnbackedPixels;
  THtGifImage::MaxUnbackedPixels = 1 << 12;
  THtGifImage solid;
  THtGIFFrame* f = solid.AddFrame();
  f->ColorTable().Add(0u);
  f->ColorTable().Add(0xFFFFFFu);
  f->SetBounds(0, 0, 600, 600);
  const std::string bytes = solid.SaveToBytes();
  EXPECT_LT(bytes.size(), 2000u);
  THtGifImage back;
  EXPECT_NO_THROW(back.LoadFromBytes(bytes));
  EXPECT_EQ(back.Frame(0).Width(), 600);
  // Cut short, the same data cannot fill the frame.
  EXPECT_EQ(GifError(bytes.substr(0, 40) + ";", false), "Invalid image size");
  THtGifImage::MaxUnbackedPixels = budget;
}

TEST(ImageMemory, TinyBitmapsDeclaringHugePicturesAreRefused) {
  for (const int bits : {1, 24}) {
    const std::string bmp = TinyBmp(bits);
    ASSERT_EQ(bmp.size(), 70u);
    const std::string_view dib = std::string_view(bmp).substr(14);
    const int64_t before = HeapInUse();
    for (const int outBits : {24, 8}) {
      TGIFInput in(dib);
      THtBitmapData b;
      try {
        b.LoadfromDIB(in, {}, outBits, true);
        ADD_FAILURE() << bits << " bits loaded";
      } catch (const EHtBitmapError& e) {
        EXPECT_STREQ(e.what(), "Invalid bitmap data");
      }
    }
    // The rows passed beside the header, as metafile records deliver them.
    TGIFInput in(dib.substr(0, 40));
    THtBitmapData b;
    EXPECT_THROW(b.LoadfromDIB(in, std::vector<uint8_t>(16, 1), 24, false), EHtBitmapError);
    TGIFInput gifIn(dib);
    std::vector<uint8_t> data;
    try {
      THtGifImage::ConvertDIB(gifIn, data, true, false);
      ADD_FAILURE() << bits << " bits converted";
    } catch (const EHtGIFException& e) {
      EXPECT_STREQ(e.what(), "Invalid image size");
    }
    EXPECT_LT(HeapInUse() - before, int64_t(1) << 20);
  }
}

TEST(ImageMemory, ShortBitmapsWithinTheBudgetStillLoad) {
  // 300 x 300 pixels, 24 bits, one row of data: the missing rows read as zero.
  std::string dib = Le32(40) + Le32(300) + Le32(300) + Le16(1) + Le16(24) + Le32(0) + Le32(0) +
                    Le32(0) + Le32(0) + Le32(0) + Le32(0) + std::string(900, '\x7F');
  TGIFInput in(dib);
  THtBitmapData b;
  b.LoadfromDIB(in, std::vector<uint8_t>(900, 0x7F), 24, false);
  EXPECT_EQ(b.Height(), 300);
  EXPECT_EQ(b.GetPixel(0, 0), 0x7F7F7Fu);
  EXPECT_EQ(b.GetPixel(0, 299), 0u);
  TGIFInput gifIn(dib);
  std::vector<uint8_t> data(900, 0x7F);
  THtGifImage::ConvertDIB(gifIn, data, false, false);
  THtGifImage img;
  img.LoadFromBytes(std::string(data.begin(), data.end()));
  EXPECT_EQ(img.Frame(0).Height(), 300);
}

}  // namespace
}  // namespace ht
