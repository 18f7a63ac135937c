/*
 * Keeps one QImage that Assign fills from another surface or a load fills through QImageReader,
 * with the size cached in FWidth and FHeight. EnsureImage builds blank images, while TakeImage
 * installs decoded ones. FData holds separate 24-bit rows, which exist only after ExtractData
 * copies the image into them.
 */
#include "platform/qt/qt_gif_bitmap.h"

#include <QBuffer>
#include <QImageReader>
#include <cstring>

namespace ht {

namespace {

constexpr int64_t kMaxPixels = int64_t(1) << 28;

// The product is taken in 64 bits: 65536 by 65536 gives 2^32, which 32 bits could not hold, and is
// refused.
bool SizeAllowed(int64_t W, int64_t H) {
  return W >= 0 && H >= 0 && W * H <= kMaxPixels;
}

}  // namespace

void TFMXGIFBitmap::EnsureImage(int32_t W, int32_t H) {
  if (!SizeAllowed(W, H)) throw EHtGIFException(u"Invalid image size");
  if (B && B->width() == W && B->height() == H) return;
  B = std::make_unique<QImage>(W, H, QImage::Format_ARGB32);
  if (W > 0 && H > 0) B->fill(0);
  FWidth = W;
  FHeight = H;
}

void TFMXGIFBitmap::SetHeight(int32_t Value) {
  Value = std::abs(Value);
  EnsureImage(Width(), Value);
  // EnsureImage may return early without storing the size. With width 5 and height 0 the image is
  // null and reports 0 by 0, so a later SetWidth(0) matches it.
  FHeight = Value;
}

void TFMXGIFBitmap::SetWidth(int32_t Value) {
  Value = std::abs(Value);
  EnsureImage(Value, Height());
  FWidth = Value;
}

uint8_t* TFMXGIFBitmap::GetScanLine(int32_t Row) {
  if (!FData || FData->empty()) return nullptr;
  return TGifBitmap::GetScanLine(Row);
}

void TFMXGIFBitmap::Assign(const TGifBitmap& Source) {
  if (&Source == this) return;
  if (const auto* fmx = dynamic_cast<const TFMXGIFBitmap*>(&Source)) {
    B = fmx->B ? std::make_unique<QImage>(*fmx->B) : nullptr;
    FWidth = fmx->FWidth;
    FHeight = fmx->FHeight;
    return;
  }
  const int32_t w = Source.Width(), h = Source.Height();
  const THtGIFPixelFormat pf = Source.PixelFormat();
  if (pf != THtGIFPixelFormat::gpf8bit && pf != THtGIFPixelFormat::gpf32bit) return;
  EnsureImage(w, h);
  FWidth = w;
  FHeight = h;
  if (w == 0 || h == 0 || !B || B->isNull()) return;
  GifPixelsToArgb32(Source, B->bits(), size_t(B->bytesPerLine()));
}

bool TFMXGIFBitmap::TakeImage(QImage Img) {
  if (Img.isNull()) return false;
  // Asked before the conversion, because an ARGB32 image always reports an alpha channel.
  const bool alpha = Img.hasAlphaChannel();
  B = std::make_unique<QImage>(Img.convertToFormat(QImage::Format_ARGB32));
  FPixelFormat = alpha ? THtGIFPixelFormat::gpf32bit : THtGIFPixelFormat::gpf24bit;
  FTransparent = true;
  FWidth = B->width();
  FHeight = B->height();
  // Rows extracted from the previous picture would no longer match.
  FData.reset();
  return true;
}

bool TFMXGIFBitmap::LoadfromStream(const std::string& Source) {
  // The bytes are not copied, so Source must outlive the reader.
  QByteArray data = QByteArray::fromRawData(Source.data(), qsizetype(Source.size()));
  QBuffer buf(&data);
  buf.open(QIODevice::ReadOnly);
  QImageReader reader(&buf);
  // The size is checked before decoding, so an oversized picture is refused without reading its
  // pixels.
  const QSize sz = reader.size();
  if (!sz.isValid() || !SizeAllowed(sz.width(), sz.height())) return false;
  return TakeImage(reader.read());
}

bool TFMXGIFBitmap::LoadfromFile(StringView FileName) {
  QImageReader reader(QString::fromUtf16(FileName.data(), qsizetype(FileName.size())));
  const QSize sz = reader.size();
  if (!sz.isValid() || !SizeAllowed(sz.width(), sz.height())) return false;
  return TakeImage(reader.read());
}

void TFMXGIFBitmap::ExtractData() {
  if (!B || B->isNull()) return;
  const int32_t w = B->width(), h = B->height();
  FPixelFormat = THtGIFPixelFormat::gpf24bit;
  FData = std::make_shared<std::vector<uint8_t>>(size_t(w) * size_t(h) * 3);
  for (int32_t y = 0; y < h; ++y) {
    const uchar* src = B->constScanLine(y);
    // Rows are packed without padding: at width 5, row 2 starts at byte 30.
    uint8_t* dst = FData->data() + size_t(y) * size_t(w) * 3;
    for (int32_t x = 0; x < w; ++x) std::memcpy(dst + 3 * x, src + 4 * x, 3);
  }
  FTransparent = false;
}

}  // namespace ht
