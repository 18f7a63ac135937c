// Path data written back by the SVG writer renders like the data it was parsed
// from (librsvg), and what the writer produces is well-formed XML (xmllint).
#include <gtest/gtest.h>

#include <filesystem>

#include "test_util.h"

namespace {

TEST(SVGWriterOracle, WrittenPathsRasteriseLikeTheirSource) {
  const std::string work = httest::TempDir() + "svg_paths";
  std::filesystem::create_directories(work);
  int status = 0;
  const std::string out = httest::RunCommand(
      std::string(httest::Python()) + " " + httest::DataPath("path_raster_check.py") + " " +
          HT_HTCLI + " " + httest::DataPath("paths.txt") + " " + work + " 2>&1",
      &status);
  EXPECT_EQ(status, 0) << out;
}

TEST(SVGWriterOracle, ElementsAreWellFormed) {
  for (const char* text : {"a<b & c > \\\"d\\\"", "plain", "\xD0\xAF \xE4\xB8\x80"}) {
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\">" +
        httest::RunCommand(httest::Htcli(std::string("svg-text \"") + text + "\"")) + "</svg>";
    const std::string file = httest::TempFile("elements.svg", svg);
    int status = 0;
    const std::string out = httest::RunCommand("xmllint --noout " + file + " 2>&1", &status);
    EXPECT_EQ(status, 0) << svg << out;
  }
}

}  // namespace
