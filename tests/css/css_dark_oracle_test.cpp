// The light-to-dark colour rules against python's colorsys HLS conversion.
#include <gtest/gtest.h>

#include "test_util.h"

TEST(CSSDarkOracle, ColoursAgreeWithColorsys) {
  int status = 0;
  const std::string out =
      httest::RunCommand(std::string(httest::Python()) + " " + httest::DataPath("dark_oracle.py") +
                             " " + httest::Htcli("") + " " + httest::TempDir() + "css_dark",
                         &status);
  EXPECT_EQ(status, 0) << out;
  // The leading space matters: without it "10 mismatches" would match too. Checking the text as
  // well as the exit status makes a run without a summary fail.
  EXPECT_NE(out.find(" 0 mismatches"), std::string::npos) << out;
}
