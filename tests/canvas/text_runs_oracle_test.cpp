// Break opportunities of the text runs against a UAX #14 line breaker (npm
// "linebreak", installed into the build folder): every difference must be one the
// run splitting intends; the script lists them all.
#include <gtest/gtest.h>

#include "test_util.h"

namespace {

TEST(TextRunsOracle, BreakOpportunitiesDifferOnlyAsIntended) {
  int status = 0;
  const std::string out = httest::RunCommand(
      std::string(httest::Python()) + " " + httest::DataPath("linebreak_check.py") + " " +
          HT_HTCLI + " " + httest::DataPath("linebreak_corpus.txt") + " npm_peers 2>&1",
      &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("break before white space"), std::string::npos) << out;
}

}  // namespace
