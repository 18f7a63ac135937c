// Painting against headless Chromium: a corpus of painted boxes (borders,
// backgrounds, gradients, outlines, shadows, list markers, the text of table
// cells in their vertical alignment, the backgrounds of inline boxes broken
// over lines, which end with the last word of a line and span the text's
// ascent and descent) is screenshot by Chromium and drawn by `htcli doc-png`
// with the Qt canvas; ImageMagick's
// compare counts the pixels that differ by more than 15 %, and each case has
// its budget of such pixels (anti-aliasing of corners, arcs and blurs differ).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "chromium_corpus.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace {

TEST(PaintOracle, PicturesAgreeWithChromium) {
  const httest::ChromiumCorpus corpus =
      httest::RunChromiumCorpus("chromium_paint.py", "paint_corpus.txt");
  ASSERT_EQ(corpus.Status, 0) << corpus.Output;
  ASSERT_GE(corpus.Cases.size(), 8u);
  int status = 0;
  for (const auto& [head, text] : corpus.Cases) {
    std::istringstream in(head);
    std::string name, width, height;
    long budget = 0;
    in >> name >> width >> height >> budget;
    const std::string page = corpus.Dir + "/" + name + ".html";
    const std::string theirs = corpus.Dir + "/" + name + ".png";
    const std::string ours = corpus.Dir + "/" + name + ".ours.png";
    const std::string log = ht::RunInBothRoles(
        httest::Htcli("doc-png '" + page + "' " + width + " '" + ours + "' " + height) + " 2>&1",
        &status);
    ASSERT_EQ(status, 0) << name << "\n" << log;
    // compare prints the count on stderr and exits 1 when the pictures differ.
    const std::string ae = httest::RunCommand(
        "compare -metric AE -fuzz 15% '" + theirs + "' '" + ours + "' null: 2>&1", &status);
    ASSERT_NE(status, 2) << name << "\n" << ae;
    const long differing = std::strtol(ae.c_str(), nullptr, 10);
    EXPECT_LE(differing, budget) << name << ": " << ae;
  }
  std::filesystem::remove_all(corpus.Dir);
}

// doc-png as a browser shows a page: where the page paints no ground the
// picture is white, and an image named relative to the page is read beside it
// (ImageMagick reads the pixels back).
TEST(PaintOracle, DocPngPaintsOnWhiteWithImagesBesideThePage) {
  std::string dir = httest::TempDir() + "doc_png_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  int status = 0;
  httest::RunCommand("convert -size 8x8 xc:'#ff0000' '" + dir + "/red.png'", &status);
  ASSERT_EQ(status, 0);
  std::ofstream(dir + "/page.html")
      << "<body style=\"margin:0\"><div style=\"width:20px;height:20px;"
         "background-image:url(red.png)\"></div></body>";
  const std::string log = ht::RunInBothRoles(
      "cd '" + dir + "' && " + httest::Htcli("doc-png page.html 40 out.png 40") + " 2>&1", &status);
  ASSERT_EQ(status, 0) << log;
  const std::string pixels = httest::RunCommand(
      "convert '" + dir + "/out.png' -format '%[pixel:p{5,5}] %[pixel:p{30,30}]' info:", &status);
  ASSERT_EQ(status, 0) << pixels;
  EXPECT_EQ(pixels, "srgba(255,0,0,1) srgba(255,255,255,1)");
  std::filesystem::remove_all(dir);
}

}  // namespace
