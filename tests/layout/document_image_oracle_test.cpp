// Data URLs decoded by a document against Python's reader of RFC 2397.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"
#include "layout/engine_roles.h"

namespace {

TEST(DocumentImageOracle, DataUrlsDecodeLikePython) {
  const char* urls[] = {
      "data:image/png;base64,"
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
      "M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==",
      "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7",
      "data:image/svg+xml;utf8,%3Csvg%20xmlns=%22http://www.w3.org/2000/svg%22%20width=%222%22/%3E",
      "data:image/svg+xml;utf8,<svg xmlns='http://www.w3.org/2000/svg'><rect width='1'/></svg>",
      "data:;base64,AAECAwQFBgcICQ==",
  };
  int i = 0;
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    const std::string ours = httest::TempDir() + "data_url_ours_" + std::to_string(i);
    const std::string theirs = httest::TempDir() + "data_url_theirs_" + std::to_string(i++);
    int status = 0;
    ht::RunInBothRoles(httest::Htcli("doc-image \"" + std::string(url) + "\" --out " + ours),
                       &status);
    ASSERT_EQ(status, 0);
    httest::RunCommand(std::string(httest::Python()) + " '" + HT_TEST_DATA + "/data_url.py' \"" +
                           url + "\" " + theirs,
                       &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(httest::Hex(httest::ReadFile(ours)), httest::Hex(httest::ReadFile(theirs)));
  }
}

TEST(DocumentImageOracle, FilesNextToTheDocument) {
  const std::string png = httest::TempFile(
      "doc_image_local.png", httest::ReadFile(std::string(HT_TEST_DATA) + "/data_url.py"));
  const std::string out = httest::TempDir() + "doc_image_local.out";
  int status = 0;
  const std::string report =
      ht::RunInBothRoles(httest::Htcli("doc-image doc_image_local.png --base " +
                                       httest::TempDir() + "page.html --out " + out),
                         &status);
  ASSERT_EQ(status, 0) << report;
  EXPECT_EQ(httest::ReadFile(out), httest::ReadFile(png));
  ht::RunInBothRoles(
      httest::Htcli("doc-image missing.png --base " + httest::TempDir() + "page.html"), &status);
  EXPECT_NE(status, 0);
}

}  // namespace
