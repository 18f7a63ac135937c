// Bitmaps of 1, 4, 8, 16, 24 and 32 bits made by ImageMagick decode through our pixel
// buffer to the pixels Pillow reads.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "canvas/pixel_buffer.h"
#include "test_util.h"

namespace {

TEST(PixelBufferOracle, BitmapsOfEveryDepthDecodeLikePillow) {
  int status = 0;
  const std::string out =
      httest::RunCommand(std::string(httest::Python()) + " " + httest::DataPath("bmp_oracle.py") +
                             " " + HT_HTCLI + " " + httest::TempDir() + "bmp_oracle 2>&1",
                         &status);
  EXPECT_EQ(status, 0) << out;
}

}  // namespace

namespace {

TEST(PixelBufferOracle, NearestResizeBesidePillow) {
  int status = 0;
  const std::string out = httest::RunCommand(
      std::string(httest::Python()) + " " + httest::DataPath("resize_oracle.py") + " " + HT_HTCLI +
          " " + httest::TempDir() + "resize_oracle 2>&1",
      &status);
  EXPECT_EQ(status, 0) << out;
}

}  // namespace

namespace {

// Packed 2- and 4-bit masks unpack to the levels Pillow's raw "L;2" and "L;4"
// decoders read from the same bytes (Pillow spreads them over 0..255; the mask's
// levels become the picture's alpha as they are).
TEST(PixelBufferOracle, PackedMasksUnpackLikePillow) {
  std::mt19937 rng(5);
  for (const int bits : {2, 4}) {
    SCOPED_TRACE(bits);
    const int w = 13, h = 3, stride = (w * bits + 7) / 8;
    std::string raw(size_t(stride * h), '\0');
    for (char& c : raw) c = char(rng() & 0xFF);
    ht::THtBitmapData mask(w, h, bits);
    for (int y = 0; y < h; ++y)
      std::copy_n(raw.data() + y * stride, stride, mask.GetScanLine(y));
    // A mask given to a picture unpacks into its alpha.
    ht::THtBitmapData picture(w, h, 24);
    picture.ApplyMask(mask);
    ASSERT_EQ(mask.PixelBits(), 8);
    const std::string file = httest::TempFile("packed_mask.raw", raw);
    int status = 0;
    const std::string out = httest::RunCommand(
        std::string(httest::Python()) +
            " -c 'import sys; from PIL import Image; im = Image.frombytes(\"L\", (" +
            std::to_string(w) + ", " + std::to_string(h) + "), open(sys.argv[1], \"rb\").read(), " +
            "\"raw\", \"L;" + std::to_string(bits) + "\"); print(\" \".join(str(v) for v in " +
            "im.getdata()))' " + file,
        &status);
    ASSERT_EQ(status, 0) << out;
    std::istringstream in(out);
    const int scale = bits == 2 ? 85 : 17;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int level = -1;
        in >> level;
        EXPECT_EQ(int(picture.GetPixel(x, y) >> 24) * scale, level) << x << "," << y;
      }
  }
}

}  // namespace
