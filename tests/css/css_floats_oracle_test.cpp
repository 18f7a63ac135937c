// Float placement against headless Chromium: random cases of left and right
// floats (some cleared, some wider than their container) in a container that
// starts a formatting context. For each float the float map must find the place
// Chromium gives it, with the earlier floats where Chromium put them.
#include <gtest/gtest.h>

#include "test_util.h"

TEST(CSSFloatsOracle, PlacesAgreeWithChromium) {
  for (const char* seed : {"1", "2"}) {
    const std::string cases = httest::TempDir() + "float_cases_" + seed + ".txt";
    int status = 0;
    const std::string theirs = httest::RunCommand(std::string(httest::Python()) + " " +
                                                      httest::DataPath("chromium_floats.py") + " " +
                                                      cases + " 150 " + seed,
                                                  &status);
    ASSERT_EQ(status, 0) << seed;
    ASSERT_GT(theirs.size(), 150u * 2 * 8) << seed;
    EXPECT_EQ(httest::RunCommand(httest::Htcli("css-floats " + cases)), theirs) << seed;
  }
}
