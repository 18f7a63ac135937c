/*
 * Checks how GIF frames and encoded pictures become Qt images. Assign converts a generic frame,
 * indexed or 32-bit, or copies another Qt surface, and the result is read through Image().
 * LoadfromStream decodes a picture, whose rows can be read only after ExtractData. The size
 * setters are checked on their own, with a limit on the total size.
 */
#include "platform/qt/qt_gif_bitmap.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "qt_test_app.h"

namespace ht {
namespace {

TGIFPalette TwoColours() {
  return std::make_shared<std::vector<TGIFColor>>(
      std::vector<TGIFColor>{{0x10, 0x20, 0x30}, {0xFF, 0xFF, 0xFF}});
}

TEST(FMXGIFBitmap, TransparentIndexOfAnIndexedFrame) {
  TGifBitmap frame;
  // Format and size come before the pixels, because the copy below writes into storage that must
  // already hold 3 x 2 bytes.
  frame.SetPixelFormat(THtGIFPixelFormat::gpf8bit);
  frame.SetWidth(3);
  frame.SetHeight(2);
  frame.SetPalette(TwoColours());
  const uint8_t idx[] = {0, 1, 0, 1, 1, 0};
  std::copy(std::begin(idx), std::end(idx), frame.Data().begin());
  frame.SetTransparent(true);
  frame.SetTransparentIndex(1);
  TFMXGIFBitmap b;
  b.Assign(frame);
  ASSERT_EQ(b.Width(), 3);
  ASSERT_EQ(b.Height(), 2);
  // Index i maps to column i % 3 and row i / 3, so i = 4 is pixel (1, 1). The transparent index
  // gives 0, with no colour left under the zero alpha.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(b.Image()->pixel(i % 3, i / 3), idx[i] == 1 ? 0u : 0xFF102030u) << i;
  // Without transparency index 1 is its palette colour.
  frame.SetTransparent(false);
  b.Assign(frame);
  EXPECT_EQ(b.Image()->pixel(1, 0), 0xFFFFFFFFu);
}

TEST(FMXGIFBitmap, CompositionSurfaceRedComesOutRed) {
  TGifBitmap surface;
  surface.SetPixelFormat(THtGIFPixelFormat::gpf32bit);
  surface.SetWidth(2);
  surface.SetHeight(1);
  surface.Fill(0xFF0000FF);  // red in the low byte
  TFMXGIFBitmap b;
  b.Assign(surface);
  // The surface's 0xFF0000FF has to become Qt's 0xFFFF0000: red and blue change places, alpha
  // stays.
  EXPECT_EQ(b.Image()->pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(QColor::fromRgba(b.Image()->pixel(1, 0)), QColor(Qt::red));
  // A Qt surface copies the other's image.
  TFMXGIFBitmap copy;
  copy.Assign(b);
  EXPECT_EQ(copy.Image()->pixel(1, 0), 0xFFFF0000u);
}

TEST(FMXGIFBitmap, RowsOnlyAfterExtractData) {
  httest::TestApp();
  QImage src(2, 2, QImage::Format_RGB32);
  src.fill(QColor(0x11, 0x22, 0x33));
  src.setPixel(1, 1, 0xFFAABBCC);
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  ASSERT_TRUE(src.save(&buf, "PNG"));
  TFMXGIFBitmap b;
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Width(), 0);
  ASSERT_TRUE(b.LoadfromStream(png.toStdString()));
  EXPECT_EQ(b.PixelFormat(), THtGIFPixelFormat::gpf24bit);
  EXPECT_TRUE(b.Transparent());
  EXPECT_EQ(b.GetScanLine(0), nullptr);
  b.ExtractData();
  ASSERT_NE(b.GetScanLine(1), nullptr);
  EXPECT_FALSE(b.Transparent());
  const uint8_t* row = b.GetScanLine(1);
  // Rows hold blue, green, red, so 0x112233 reads 33 22 11. Row 1 is used because its second pixel
  // differs.
  EXPECT_EQ(std::vector<uint8_t>(row, row + 6),
            (std::vector<uint8_t>{0x33, 0x22, 0x11, 0xCC, 0xBB, 0xAA}));
  EXPECT_FALSE(b.LoadfromStream("not a picture"));
}

TEST(FMXGIFBitmap, SizeSettersAndTheCap) {
  TFMXGIFBitmap b;
  b.SetWidth(4);
  b.SetHeight(3);
  EXPECT_EQ(b.Width(), 4);
  EXPECT_EQ(b.Height(), 3);
  EXPECT_FALSE(b.Empty());
  TFMXGIFBitmap big;
  big.SetWidth(1 << 15);
  // The width alone is accepted; the height then makes 32768 x 16384, or 536,870,912 pixels, and
  // the setter throws.
  EXPECT_THROW(big.SetHeight(1 << 14), EHtGIFException);
}

}  // namespace
}  // namespace ht
