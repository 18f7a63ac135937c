// Painting against headless Chromium: a corpus of painted boxes (borders,
// backgrounds, gradients, outlines, shadows, list markers, the text of table
// cells in their vertical alignment, the backgrounds of inline boxes broken
// over lines, which end with the last word of a line and span the text's
// ascent and descent, background shorthands that reset the colour and the
// picture of earlier rules, text drawn with and without the font's kerning) is
// screenshot by Chromium and drawn by `htcli doc-png`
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
#include "layout/engine_roles.h"
#include "test_util.h"

namespace {

// Pixels a selected page may differ by from Chromium's beyond what the same page
// without a selection differs by (the text's anti-aliasing): the blended
// selection's outline (1 px around the selected lines, some 1,400 pixels here),
// which Chromium does not draw, and the ends of the lines, where Chromium
// highlights the line break too.
constexpr long kSelectionBudget = 3500;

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

// A selection from the first paragraph to the third, drawn by doc-png --select as
// the blended selection, against Chromium's picture of the same page with the
// same range selected and ::selection painting the role's fill colour under the
// text: the two pictures differ in no more pixels (by more than 15 %) than the
// text's anti-aliasing and the blended selection's outline, which Chromium does
// not draw, account for. The main role fills in $40536DA5, the wx role in its
// highlight ($3399FF in the headless binding) at the same alpha; without the
// selection the picture is another.
TEST(PaintOracle, SelectionAgreesWithChromium) {
  std::string dir = httest::TempDir() + "doc_png_select_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string page = httest::DataPath("selection_page.html");
  int status = 0;
  const std::string plain = dir + "/plain.png", theirPlain = dir + "/their_plain.png";
  httest::RunCommand(httest::Htcli("doc-png '" + page + "' 400 '" + plain + "' 240"), &status);
  ASSERT_EQ(status, 0);
  const auto chromium = [&](const std::string& Out, const char* Fill) {
    int s = 0;
    const std::string log = httest::RunCommand(
        std::string(httest::Python()) + " '" + httest::DataPath("chromium_selection.py") + "' '" +
            page + "' '" + Out + "' 400 240 a c '" + Fill + "' 2>&1",
        &s);
    EXPECT_EQ(s, 0) << log;
    return s == 0;
  };
  const auto differing = [&](const std::string& A, const std::string& B) {
    int s = 0;
    const std::string ae =
        httest::RunCommand("compare -metric AE -fuzz 15% '" + A + "' '" + B + "' null: 2>&1", &s);
    EXPECT_NE(s, 2) << ae;
    return std::strtol(ae.c_str(), nullptr, 10);
  };
  ASSERT_TRUE(chromium(theirPlain, "transparent"));
  const long text = differing(theirPlain, plain);
  struct Role {
    const char* Engine;
    const char* Fill;
  } roles[] = {{"", "rgba(83,109,165,0.25)"}, {" --engine wx", "rgba(51,153,255,0.25)"}};
  for (const Role& r : roles) {
    const std::string theirs = dir + "/theirs.png", ours = dir + "/ours.png";
    ASSERT_TRUE(chromium(theirs, r.Fill));
    const std::string ourLog =
        httest::RunCommand(httest::Htcli(std::string("doc-png") + r.Engine + " '" + page +
                                         "' 400 '" + ours + "' 240 --select a c") +
                               " 2>&1",
                           &status);
    ASSERT_EQ(status, 0) << ourLog;
    // The selection shows: thousands of pixels of both pictures are tinted.
    EXPECT_GT(differing(plain, ours), 5000) << r.Engine;
    EXPECT_GT(differing(plain, theirs), 5000) << r.Engine;
    EXPECT_LE(differing(theirs, ours), text + kSelectionBudget) << r.Engine << " text " << text;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
