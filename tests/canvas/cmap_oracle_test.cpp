// A CID-to-Unicode table of poppler-data, loaded into a THtCMap, decodes two-byte codes
// the way pdftotext reads the same codes from a PDF.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace {

TEST(CMapOracle, DecodesLikePdftotext) {
  int status = 0;
  const std::string out =
      httest::RunCommand(std::string(httest::Python()) + " " + httest::DataPath("cmap_oracle.py") +
                             " " + HT_HTCLI + " " + httest::TempDir() + "cmap_oracle 2>&1",
                         &status);
  EXPECT_EQ(status, 0) << out;
}

}  // namespace
