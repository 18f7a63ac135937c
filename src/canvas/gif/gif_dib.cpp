// Device-independent bitmaps (as embedded in office documents and metafiles) to GIF.
#include <algorithm>
#include <cstdlib>

#include "canvas/gif/gif_bitmap.h"
#include "canvas/gif/gif_extensions.h"
#include "canvas/gif/gif_image.h"
#include "canvas/pixel_buffer.h"

namespace ht {

namespace {
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
}  // namespace

void THtGifImage::ConvertDIB(TGIFInput& ST, std::vector<uint8_t>& Data, bool Flip,
                             bool Transparent) {
  const size_t start = ST.Position();
  uint8_t h[40] = {};  // fields a short stream does not deliver stay 0
  ST.Read(h, 40);
  const uint32_t headerSize = U32(h);
  const bool core = headerSize == 12;
  int32_t width, height;
  uint32_t bitCount, compression = 0, imageSize = 0, colorsUsed = 0;
  if (core) {
    width = int32_t(GetWord(h + 4));
    height = int16_t(GetWord(h + 6));
    bitCount = GetWord(h + 10);
  } else {
    width = int32_t(U32(h + 4));
    height = int32_t(U32(h + 8));
    bitCount = GetWord(h + 14);
    compression = U32(h + 16);
    imageSize = U32(h + 20);
    colorsUsed = U32(h + 32);
  }
  if (bitCount == 15) bitCount = 16;  // 15-bit rows are stored as 16-bit 5-5-5 pixels
  const int64_t w = std::abs(int64_t(width)), hh = std::abs(int64_t(height));
  // A GIF holds at most 65535 pixels a side.
  if (w > 65535 || hh > 65535 || !ImageSizeAllowed(w, hh, MaxPixels))
    GIFError("Invalid image size");

  THtGifImage image;
  image.SetWidth(int32_t(w));
  image.SetHeight(int32_t(hh));
  TGifBitmap bitmap;
  THtGIFPixelFormat format = THtGIFPixelFormat::gpf24bit;
  switch (bitCount) {
    case 1:
      format = THtGIFPixelFormat::gpf1bit;
      break;
    case 4:
      format = THtGIFPixelFormat::gpf4bit;
      break;
    case 8:
      format = THtGIFPixelFormat::gpf8bit;
      break;
    case 16:
      format = THtGIFPixelFormat::gpf16bit;
      break;
    case 32:
      format = THtGIFPixelFormat::gpf32bit;
      break;
    default:
      break;
  }

  if (bitCount <= 8) {
    ST.Seek(start + headerSize);
    size_t entries = bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0;
    if (colorsUsed != 0) entries = std::min<size_t>(colorsUsed, 256);  // at most one GIF table
    const size_t quad = core ? 3 : 4;
    auto palette = std::make_shared<std::vector<TGIFColor>>(entries);
    for (size_t i = 0; i < entries; ++i) {
      uint8_t q[4] = {};
      ST.Read(q, quad);
      (*palette)[i] = {q[2], q[1], q[0]};
    }
    if (entries) bitmap.SetPalette(palette);
  }
  if (compression == 3 && imageSize != 0) imageSize += 12;
  if (imageSize != 0) {
    // Only what the stream holds is read; missing rows stay 0.
    Data.assign(std::min<size_t>(imageSize, ST.Remaining()), 0);
    ST.Read(Data.data(), Data.size());
  }
  // Rows the data lacks stay 0, within the budget of pixels made up beyond the data:
  // a few bytes must not declare a picture of gigabytes.
  const size_t stride = ((size_t(w) * bitCount + 31) & ~size_t(31)) / 8;
  const size_t needed = stride * size_t(hh);
  int64_t unbacked = w * hh;  // a bit count of 0 reads nothing
  if (stride > 0)
    unbacked =
        Data.size() >= needed ? 0 : int64_t((needed - Data.size() + stride - 1) / stride) * w;
  if (unbacked > MaxUnbackedPixels) GIFError("Invalid image size");
  // The surface is made once, in the format the rows are unpacked to (16 and 32 bits
  // become 24, 1 and 4 bits become 8), rather than first as 24 bits.
  if (!Data.empty()) {
    if (bitCount == 16 || bitCount == 32) format = THtGIFPixelFormat::gpf24bit;
    if (bitCount == 1 || bitCount == 4) format = THtGIFPixelFormat::gpf8bit;
  }
  bitmap.SetPixelFormat(format);
  bitmap.SetWidth(int32_t(w));
  bitmap.SetHeight(int32_t(hh));
  if (!Data.empty()) bitmap.SetBits(Data.data(), Data.size(), int32_t(bitCount), Flip);
  bitmap.SetTransparent(Transparent);
  image.Add(bitmap);
  if (Transparent && image.FrameCount() > 0) {
    THtGIFFrame& frame = image.Frame(0);
    if (TGifBitmap* fb = frame.Bitmap()) {
      // One graphic control extension, for the top-left pixel's index.
      const uint8_t index = uint8_t(fb->GetPixel(0, 0));
      if (TGIFGraphicControlExtension* g = frame.GraphicControlExtension()) {
        g->SetTransparentColorIndexRaw(index);
        g->SetTransparent(true);
      } else {
        frame.MakeTransparent(index);
      }
    }
  }
  const std::string bytes = image.SaveToBytes();
  Data.assign(bytes.begin(), bytes.end());
}

}  // namespace ht
