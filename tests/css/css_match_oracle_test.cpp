// Selector matching against python3-cssselect over lxml on a fixture tree, for the
// standard subset of selectors both understand (no state pseudo-classes, which
// the layout engine sets). A compound made only of :not() is never filed in a
// style sheet's indexes and so never matches; the corpus writes *:not(...).
#include <gtest/gtest.h>

#include "test_util.h"

TEST(CSSMatchOracle, MatchSetsAgreeWithCssselect) {
  const std::string html = httest::DataPath("match.html");
  const std::string sels = httest::DataPath("match_selectors.txt");
  int status = 0;
  const std::string theirs =
      httest::RunCommand(std::string(httest::Python()) + " " +
                             httest::DataPath("cssselect_oracle.py") + " " + html + " " + sels,
                         &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(httest::RunCommand(httest::Htcli("css-match " + html + " " + sels)), theirs);
}
