// The box blur against Pillow's BoxBlur (two cycles), within 1 per channel.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_util.h"

namespace {

TEST(BoxBlurOracle, AgreesWithPillow) {
  const std::string work = httest::TempDir() + "blur";
  std::filesystem::create_directories(work);
  int status = 0;
  const std::string out =
      httest::RunCommand(std::string(httest::Python()) + " " + httest::DataPath("blur_check.py") +
                             " " + HT_HTCLI + " " + work + " 2>&1",
                         &status);
  EXPECT_EQ(status, 0) << out;
}

}  // namespace
