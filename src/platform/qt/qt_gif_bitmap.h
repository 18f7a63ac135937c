// TFMXGIFBitmap: the GIF group's pixel surface kept in an ARGB32 QImage, so that
// GIF frames composed by our codec can be drawn by Qt. It can also load a picture
// through Qt's readers and hand it over as 24-bit rows (ExtractData).
//
// The image's pixels are 32-bit values 0xAARRGGBB in memory order blue, green,
// red, alpha. Assigning an 8-bit surface maps indexes through its palette (the
// transparent index, when the surface is transparent, becomes 0); a 32-bit
// composition surface (red in the low byte) has red and blue exchanged.
#pragma once

#include <QImage>

#include "canvas/gif/gif_bitmap.h"
#include "core/base/string.h"

namespace ht {

class TFMXGIFBitmap : public TGifBitmap {
 public:
  void Assign(const TGifBitmap& Source) override;
  // The 24-bit rows made by ExtractData; null before it.
  uint8_t* GetScanLine(int32_t Row) override;
  using TGifBitmap::GetScanLine;
  // The image's size (kept also while one side is 0 and the image is null).
  int32_t Height() const override { return FHeight; }
  int32_t Width() const override { return FWidth; }
  void SetHeight(int32_t Value) override;
  void SetWidth(int32_t Value) override;
  bool Transparent() const override { return FTransparent; }
  bool Empty() const override { return !B || B->isNull(); }

  // Replace the image by a picture Qt reads (false when it cannot, or when it is
  // over 2^28 pixels): 32-bit when it has alpha, else 24-bit; transparent.
  bool LoadfromFile(StringView FileName);
  bool LoadfromStream(const std::string& Source);
  // Copies the pixels into 24-bit rows (blue, green, red) of the surface.
  void ExtractData();

  // The image; null until a size, a picture or a source was given.
  const QImage* Image() const { return B.get(); }

 private:
  void EnsureImage(int32_t W, int32_t H);
  bool TakeImage(QImage Img);

  std::unique_ptr<QImage> B;
};

}  // namespace ht
