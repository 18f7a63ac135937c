// The GIF reader, writer and frame composition against giflib (gifbuild, giftext),
// Pillow and ImageMagick, on animations made by ImageMagick and gifsicle.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

class GifOracle : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One folder per process: ctest runs the tests of this suite side by side.
    Dir() = httest::TempDir() + "gif_oracle_fixtures_" + std::to_string(getpid());
    int status = 0;
    const std::string out = httest::RunCommand(Script("make-fixtures " + Dir()) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
  }
  static std::string& Dir() {
    static std::string d;
    return d;
  }
  static std::string Script(const std::string& args) {
    return std::string(httest::Python()) + " " + httest::DataPath("gif_oracle.py") + " " +
           HT_HTCLI + " " + args;
  }
  static void CheckAll(const std::string& mode) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(Dir()))
      if (e.path().extension() == ".gif") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 8u);
    for (const std::string& f : files) {
      int status = 0;
      const std::string out = httest::RunCommand(Script(mode + " " + f) + " 2>&1", &status);
      EXPECT_EQ(status, 0) << f << ": " << out;
    }
  }
};

// Every frame, table, transparent index, delay, disposal and pixel index as giflib reads them.
TEST_F(GifOracle, LoadsLikeGiflib) {
  CheckAll("dump");
}
// Frames, first palette, first indices, transparency and loop count as Pillow reads them.
TEST_F(GifOracle, LoadsLikePillow) {
  CheckAll("pillow");
}
// The GIFs we write read back alike in giftext, gifbuild and Pillow.
TEST_F(GifOracle, WrittenFilesReadByGiflibAndPillow) {
  CheckAll("copy");
}
// Composed animation frames equal ImageMagick -coalesce and Pillow's frames.
TEST_F(GifOracle, ComposedFramesLikeImageMagickAndPillow) {
  CheckAll("compose");
}
// The Qt canvas's image shows the same frames, drawn from our codec.
TEST_F(GifOracle, QtImageShowsTheComposedFrames) {
  CheckAll("compose-qt");
}

}  // namespace
