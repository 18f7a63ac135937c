// Bitmaps of 1, 4, 8, 16, 24 and 32 bits made by ImageMagick decode through our pixel
// buffer to the pixels Pillow reads.
#include <gtest/gtest.h>

#include <string>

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
