// Colour reduction quality beside Pillow and ImageMagick, and frame optimisation beside
// gifsicle -O2 (the size ratio is printed; the optimised frames must look the same).
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace {

std::string RunQuality(const std::string& mode, int* status) {
  return httest::RunCommand(std::string(httest::Python()) + " " +
                                httest::DataPath("gif_quality.py") + " " + HT_HTCLI + " " +
                                httest::TempDir() + "gif_quality_" + mode + " " + mode + " 2>&1",
                            status);
}

TEST(GifQualityOracle, QuantisedPhotosBesidePillowAndImageMagick) {
  int status = 0;
  const std::string out = RunQuality("psnr", &status);
  std::printf("%s", out.c_str());
  EXPECT_EQ(status, 0) << out;
}

TEST(GifQualityOracle, OptimisedAnimationsBesideGifsicle) {
  int status = 0;
  const std::string out = RunQuality("optimize", &status);
  std::printf("%s", out.c_str());
  EXPECT_EQ(status, 0) << out;
}

}  // namespace
