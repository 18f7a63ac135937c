// The image converter against Pillow on fixtures made by ImageMagick: decoded PNG,
// TIFF and GIF pixels equal Pillow's, JPEG within 1 a channel, and the PNGs and
// JPEGs we encode read back in Pillow (tests/platform_qt/data/image_oracle.py).
#include <gtest/gtest.h>

#include <unistd.h>

#include "test_util.h"

namespace {

TEST(ImageConverterOracle, DecodersAndEncodersAgreeWithPillow) {
  const std::string dir = httest::TempDir() + "image_oracle_" + std::to_string(getpid());
  int status = 0;
  const std::string out =
      httest::RunCommand(std::string(httest::Python()) + " " + httest::DataPath("image_oracle.py") +
                             " " + HT_HTCLI + " " + dir + " 2>&1",
                         &status);
  EXPECT_EQ(status, 0) << out;
}

}  // namespace
