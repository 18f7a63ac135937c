// Track changes and template variables judged by html5lib, headless Chromium
// and xmllint (data/review_oracle.py): reports parse cleanly with one entry per
// mark, accepting keeps the text a reader sees without the deletions, and
// variable paths find the nodes XPath finds.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace {

TEST(EditReviewOracle, ReportsAcceptanceAndVariables) {
  int status = 0;
  const std::string out = httest::RunCommand(
      std::string(httest::Python()) + " '" + HT_SOURCE_DIR +
          "/tests/editor/data/review_oracle.py' '" + HT_HTCLI + "' '" + httest::TempDir() + "'",
      &status);
  EXPECT_EQ(status, 0) << out;
}

}  // namespace
