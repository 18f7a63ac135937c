// Recordings written by the SVG canvas and rasterised by librsvg look like the Qt
// canvas playing the same recordings (ImageMagick counts the pixels that differ by
// more than 10%), and every page is well-formed XML; so are the pages HTMLtoSVG
// makes of an HTML file, which librsvg draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "test_util.h"

namespace {

// Drives the command-line tool and external programs through shell commands, and judges them by
// exit status, printed text and the files they leave. The first test draws each page twice, once
// through SVG and once through Qt, and compares the two images. The second cuts the tool's output
// into single SVG documents and samples pixels of each. Every step reads what the one before it
// wrote, so a failed step ends the test with a fatal assertion.
struct Scene {
  const char* file;
  int width, height, pages;
};

TEST(SVGCanvasOracle, RasterisedPagesMatchTheQtCanvas) {
  const Scene scenes[] = {
      {"shapes.txt", 794, 1123, 1}, {"transforms.txt", 794, 1123, 1}, {"pages.txt", 378, 302, 2}};
  const std::string work = httest::TempDir() + "svg_canvas";
  std::filesystem::create_directories(work);
  for (const Scene& s : scenes) {
    for (int page = 1; page <= s.pages; ++page) {
      SCOPED_TRACE(std::string(s.file) + " page " + std::to_string(page));
      const std::string script = httest::DataPath(std::string("svg_scenes/") + s.file);
      // Page 2 of pages.txt gives pages.txt2.svg, pages.txt2_svg.png and so on, so no page
      // overwrites another's files.
      const std::string base = work + "/" + s.file + std::to_string(page);
      int status = 0;
      httest::RunCommand(httest::Htcli("svg-canvas " + script + " " + std::to_string(page) + " > " +
                                       base + ".svg 2>/dev/null"),
                         &status);
      ASSERT_EQ(status, 0);
      std::string out = httest::RunCommand("xmllint --noout " + base + ".svg 2>&1", &status);
      ASSERT_EQ(status, 0) << out;
      out = httest::RunCommand(
          "rsvg-convert -b white " + base + ".svg -o " + base + "_svg.png 2>&1", &status);
      ASSERT_EQ(status, 0) << out;
      httest::RunCommand(httest::Htcli("render-png " + script + " " + base + "_qt.png " +
                                       std::to_string(s.width) + " " + std::to_string(s.height) +
                                       " " + std::to_string(page) + " 2>/dev/null"),
                         &status);
      ASSERT_EQ(status, 0);
      // compare prints its count on standard error, hence the redirection. It also exits with 1
      // when images merely differ, so the status is not asserted; output that does not start with
      // a number makes stod throw.
      out = httest::RunCommand("compare -metric AE -fuzz 10% " + base + "_svg.png " + base +
                                   "_qt.png " + base + "_diff.png 2>&1",
                               &status);
      const double differing = std::stod(out);
      // Two percent of the page may differ: 794 x 1123 is 891662 pixels, so up to 17833 pass.
      EXPECT_LE(differing, 0.02 * s.width * s.height) << base;
      // Two blank images would match as well, so a nearly empty SVG is rejected by its size.
      EXPECT_GT(std::filesystem::file_size(base + ".svg"), 200u);
    }
  }
}

TEST(SVGCanvasOracle, HTMLtoSVGPagesAreWellFormedAndDraw) {
  const std::string work = httest::TempDir() + "html_to_svg";
  std::filesystem::create_directories(work);
  int status = 0;
  const std::string text = httest::RunCommand(
      httest::Htcli("html-to-svg " + httest::DataPath("html_to_svg.html") + " 2>/dev/null"),
      &status);
  ASSERT_EQ(status, 0);
  std::vector<std::string> pages;
  for (size_t at = text.find("<svg "); at != std::string::npos; at = text.find("<svg ", at)) {
    const size_t end = text.find("</svg>", at);
    ASSERT_NE(end, std::string::npos);
    // The 6 is the length of the closing tag, which stays in the page.
    pages.push_back(text.substr(at, end + 6 - at));
    at = end;
  }
  ASSERT_EQ(pages.size(), 2u);
  // Page 1 holds black text in its top left; page 2 the red box at the margin.
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const std::string base = work + "/page" + std::to_string(i + 1);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // xmllint reads it.
    std::ofstream(base + ".svg") << pages[i];
    std::string out = httest::RunCommand("xmllint --noout " + base + ".svg 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    out = httest::RunCommand("rsvg-convert -b white " + base + ".svg -o " + base + ".png 2>&1",
                             &status);
    ASSERT_EQ(status, 0) << out;
    out = httest::RunCommand("convert " + base + ".png -format '%w %h %[pixel:p{29,29}]' info:",
                             &status);
    ASSERT_EQ(status, 0) << out;
    // The size prefix is exactly 8 characters; the pixel's colour follows from index 8.
    EXPECT_EQ(out.substr(0, 8), "227 151 ");
    if (i == 1) {
      EXPECT_EQ(out.substr(8), "srgb(255,0,0)");
    } else {
      // Some of the first line's glyphs are dark.
      out =
          httest::RunCommand("convert " + base +
                                 ".png -crop 100x15+19+19 -threshold 50% -format '%[fx:minima.r]' "
                                 "info:",
                             &status);
      // After the threshold each channel is 0 or 1, so a minimum of 0 needs just one dark pixel,
      // while a blank white crop gives 1.
      EXPECT_EQ(out, "0");
    }
  }
}

}  // namespace
