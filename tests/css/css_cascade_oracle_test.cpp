// The winning text colour of every element against headless Chromium's
// getComputedStyle, on a generated corpus of standard-CSS cascade cases
// (specificity, importance, source order, inline styles, inheritance, media
// conditions), at two viewport widths.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_util.h"

TEST(CSSCascadeOracle, WinningColoursAgreeWithChromium) {
  const std::string dir = httest::TempDir() + "css_cascade_cases";
  std::filesystem::remove_all(dir);
  int status = 0;
  httest::RunCommand(std::string(httest::Python()) + " " + httest::DataPath("cascade_cases.py") +
                         " " + dir + " 36",
                     &status);
  ASSERT_EQ(status, 0);
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 36u);
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string width = i % 3 == 2 ? "1300" : "800";
    const std::string theirs = httest::RunCommand(std::string(httest::Python()) + " " +
                                                      httest::DataPath("chromium_colors.py") + " " +
                                                      files[i] + " " + width,
                                                  &status);
    ASSERT_EQ(status, 0) << files[i];
    EXPECT_EQ(httest::RunCommand(httest::Htcli("css-cascade " + files[i] + " " + width)), theirs)
        << files[i] << " at " << width;
  }
}
