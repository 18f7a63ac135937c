// Recordings written by the SVG canvas and rasterised by librsvg look like the Qt
// canvas playing the same recordings (ImageMagick counts the pixels that differ by
// more than 10%), and every page is well-formed XML.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_util.h"

namespace {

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
      out = httest::RunCommand("compare -metric AE -fuzz 10% " + base + "_svg.png " + base +
                                   "_qt.png " + base + "_diff.png 2>&1",
                               &status);
      const double differing = std::stod(out);
      EXPECT_LE(differing, 0.02 * s.width * s.height) << base;
      EXPECT_GT(std::filesystem::file_size(base + ".svg"), 200u);
    }
  }
}

}  // namespace
