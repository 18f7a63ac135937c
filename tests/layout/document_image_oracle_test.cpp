// Data URLs decoded by a document against Python's reader of RFC 2397.
#include <gtest/gtest.h>

#include <string>

#include "layout/engine_roles.h"
#include "test_util.h"

namespace {

// Each URL goes through the doc-image command and through data_url.py, each writing its result to
// a file of its own, and the two files must hold the same bytes. The script therefore defines the
// expected result, and a new URL needs no expected bytes written here.
TEST(DocumentImageOracle, DataUrlsDecodeLikePython) {
  const char* urls[] = {
      "data:image/png;base64,"
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
      "M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==",
      "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7",
      "data:image/svg+xml;utf8,%3Csvg%20xmlns=%22http://www.w3.org/2000/svg%22%20width=%222%22/%3E",
      "data:image/svg+xml;utf8,<svg xmlns='http://www.w3.org/2000/svg'><rect width='1'/></svg>",
      "data:;base64,AAECAwQFBgcICQ==",
      // Percent-encoded data without a charset parameter, as style sheets write icons;
      // a "+" is itself, not a space.
      "data:image/svg+xml,%3Csvg%20xmlns=%27http://www.w3.org/2000/svg%27%20width=%274%27/%3E",
      "data:image/svg+xml;charset=utf-8,%3Csvg xmlns='http://www.w3.org/2000/svg'%3E%3C/svg%3E",
      "data:text/plain,a+b%20c%2Bd",
      "data:image/"
      "svg+xml;base64,"
      "PHN2ZyB4bWxucz0naHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmcnIHdpZHRoPSc0JyBoZWlnaHQ9JzInLz4=",
  };
  int i = 0;
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    const std::string ours = httest::TempDir() + "data_url_ours_" + std::to_string(i);
    // The index moves on only here, after the line above has used it, so both files of one URL
    // carry the same number.
    const std::string theirs = httest::TempDir() + "data_url_theirs_" + std::to_string(i++);
    int status = 0;
    // The URL stands in double quotes because several cases contain spaces, angle brackets and
    // single quotes. A case with a double quote in it would end the argument early.
    ht::RunInBothRoles(httest::Htcli("doc-image \"" + std::string(url) + "\" --out " + ours),
                       &status);
    ASSERT_EQ(status, 0);
    httest::RunCommand(std::string(httest::Python()) + " '" + HT_TEST_DATA + "/data_url.py' \"" +
                           url + "\" " + theirs,
                       &status);
    ASSERT_EQ(status, 0);
    // Compared as hex so that a mismatch in binary data prints legibly.
    EXPECT_EQ(httest::Hex(httest::ReadFile(ours)), httest::Hex(httest::ReadFile(theirs)));
  }
}

// An SVG picture is recorded with the document's own canvas: on the Cairo road,
// where the process has no default canvas class, it failed the whole layout.
TEST(DocumentImageOracle, SvgPicturesLayOutWithoutADefaultCanvas) {
  // The img has no size of its own, so 40 by 20 can come only from the SVG's width and height, and
  // the zero margin puts the box at 0 0.
  const std::string page = httest::TempFile(
      "svg_picture.html",
      "<!DOCTYPE html><html><body style=\"margin:0\"><img id=a src=\"data:image/svg+xml,"
      "%3Csvg xmlns=%27http://www.w3.org/2000/svg%27 width=%2740%27 height=%2720%27/%3E\">"
      "</body></html>");
  int status = 0;
  const std::string boxes =
      ht::RunInBothRoles(httest::Htcli("doc-boxes --canvas cairo '" + page + "' 600"), &status);
  ASSERT_EQ(status, 0) << boxes;
  EXPECT_EQ(boxes, "a 0 0 40 20\n");
}

// The file named .png holds the text of data_url.py, not a picture: the command has to hand over
// the bytes as they are. The relative name is looked up in the directory of the --base page, which
// this test itself never writes.
TEST(DocumentImageOracle, FilesNextToTheDocument) {
  const std::string png = httest::TempFile(
      "doc_image_local.png", httest::ReadFile(std::string(HT_TEST_DATA) + "/data_url.py"));
  const std::string out = httest::TempDir() + "doc_image_local.out";
  int status = 0;
  const std::string report =
      ht::RunInBothRoles(httest::Htcli("doc-image doc_image_local.png --base " + httest::TempDir() +
                                       "page.html --out " + out),
                         &status);
  ASSERT_EQ(status, 0) << report;
  EXPECT_EQ(httest::ReadFile(out), httest::ReadFile(png));
  ht::RunInBothRoles(
      httest::Htcli("doc-image missing.png --base " + httest::TempDir() + "page.html"), &status);
  EXPECT_NE(status, 0);
}

}  // namespace
