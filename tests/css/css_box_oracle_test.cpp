// Paddings, border widths and styles and start/end text alignment against headless
// Chromium's getComputedStyle, on a generated corpus of standard-CSS box cases
// (box shorthands and longhands in every order, both directions).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "test_util.h"

TEST(CSSBoxOracle, PaddingsBordersAndAlignmentAgreeWithChromium) {
  const std::string dir = httest::TempDir() + "css_box_cases";
  std::filesystem::remove_all(dir);
  int status = 0;
  httest::RunCommand(
      std::string(httest::Python()) + " " + httest::DataPath("box_cases.py") + " " + dir + " 30",
      &status);
  ASSERT_EQ(status, 0);
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 30u);
  for (const std::string& f : files) {
    const std::string theirs = httest::RunCommand(
        std::string(httest::Python()) + " " + httest::DataPath("chromium_box.py") + " " + f,
        &status);
    ASSERT_EQ(status, 0) << f;
    ASSERT_FALSE(theirs.empty()) << f;
    EXPECT_EQ(httest::RunCommand(httest::Htcli("css-box " + f)), theirs) << f;
  }
}
