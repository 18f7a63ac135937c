// Record streams saved from recorded scenes: a reader written with Python's struct
// from the format's tables reads the same records as ours, and the records read
// back replay to the same Qt pixels as the recording itself (ImageMagick).
#include <gtest/gtest.h>

#include <filesystem>

#include "test_util.h"

namespace {

TEST(RecordStreamOracle, OutsideReaderAndReplayAgree) {
  const std::string work = httest::TempDir() + "record_stream";
  std::filesystem::create_directories(work);
  for (const char* scene : {"shapes.txt", "transforms.txt", "pages.txt"}) {
    SCOPED_TRACE(scene);
    const std::string script = httest::DataPath(std::string("svg_scenes/") + scene);
    const std::string base = work + "/" + scene;
    int status = 0;
    httest::RunCommand(httest::Htcli("record-stream save " + script + " " + base + ".hms"),
                       &status);
    ASSERT_EQ(status, 0);
    const std::string ours = httest::RunCommand(
        httest::Htcli("record-stream load " + base + ".hms 2>/dev/null"), &status);
    ASSERT_EQ(status, 0);
    const std::string theirs =
        httest::RunCommand(std::string(httest::Python()) + " " +
                               httest::DataPath("record_stream_reader.py") + " " + base + ".hms",
                           &status);
    ASSERT_EQ(status, 0) << theirs;
    EXPECT_EQ(theirs, ours);
    EXPECT_GT(ours.size(), 50u);

    httest::RunCommand(httest::Htcli("record-stream load " + base + ".hms " + base +
                                     "_loaded.png 500 400 2>/dev/null"),
                       &status);
    ASSERT_EQ(status, 0);
    httest::RunCommand(
        httest::Htcli("render-png " + script + " " + base + "_recorded.png 500 400 2>/dev/null"),
        &status);
    ASSERT_EQ(status, 0);
    const std::string diff =
        httest::RunCommand("compare -metric AE " + base + "_loaded.png " + base + "_recorded.png " +
                               base + "_diff.png 2>&1",
                           &status);
    EXPECT_EQ(diff, "0") << base;
  }
}

}  // namespace
