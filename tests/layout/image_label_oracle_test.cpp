// A seller's label with a logo picture printed by `htcli print-pdf` (its default
// road and the Qt printer's): pdftoppm draws the page and the logo's two halves
// must show in their colours at the size CSS gives the picture, for each picture
// format a label may carry.
#include <gtest/gtest.h>

#include <string>

#include "ppm_image.h"
#include "test_util.h"

namespace {

using httest::Htcli;
using httest::RunCommand;
using httest::TPpm;

// 40 x 20 pixels: the left half #1e1ec8 (blue), the right half #c81e1e (red).
const char kPng[] =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAACgAAAAUAQMAAADFiO34AAAABlBMVEUeHsjIHh5BYPBqAA"
    "AAEUlEQVQI12NgYOD//5+B7iQAYispBUh5Hj8AAAAASUVORK5CYII=";
const char kGif[] =
    "data:image/gif;base64,R0lGODlhKAAUAPAAAB4eyMgeHiH5BAAAAAAALAAAAAAoABQAAAI5hI+Zwe3/lJSw1omP3S"
    "1nznkYuIkTaZkUCqkK27oIHMka3dkGnus8o9v9goBfgGhEDoNJ5tL3tBkLADs=";
const char kJpeg[] =
    "data:image/jpeg;base64,/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAIBAQEBAQIBAQECAgICAgQDAgICAgUEBAMEBgU"
    "GBgYFBgYGBwkIBgcJBwYGCAsICQoKCgoKBggLDAsKDAkKCgr/2wBDAQICAgICAgUDAwUKBwYHCgoKCgoKCgoKCgoKCgo"
    "KCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgr/wAARCAAUACgDAREAAhEBAxEB/8QAFwABAQEBAAAAAAA"
    "AAAAAAAAAAAcICf/EABgQAQADAQAAAAAAAAAAAAAAAAAHRYPD/8QAFwEBAQEBAAAAAAAAAAAAAAAAAAgJBv/EABkRAQA"
    "DAQEAAAAAAAAAAAAAAAAIRYTDxP/aAAwDAQACEQMRAD8A5htVHDgKBBdph0Q3M+i1edY0TLnP3UBDaxgGf25DHMBQILt"
    "MOiG5n0WrzrGiZc5+6gIbWMAz+3IY5gKBBdph0Q3M+i1edY0TLnP3UBDaxgH/2Q==";
const char kSvg[] =
    "data:image/svg+xml;base64,"
    // <svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="20"
    // height="20" fill="#1e1ec8"/><rect x="20" width="20" height="20" fill="#c81e1e"/></svg>
    "PHN2ZyB4bWxucz0iaHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmciIHdpZHRoPSI0MCIgaGVpZ2h0PSIyMCI+PHJlY3Qgd2"
    "lkdGg9IjIwIiBoZWlnaHQ9IjIwIiBmaWxsPSIjMWUxZWM4Ii8+PHJlY3QgeD0iMjAiIHdpZHRoPSIyMCIgaGVpZ2h0PSIy"
    "MCIgZmlsbD0iI2M4MWUxZSIvPjwvc3ZnPg==";

bool Has(const std::string& Tool) {
  return RunCommand("command -v " + Tool + " >/dev/null 2>&1 && echo yes") == "yes\n";
}

TEST(ImageLabelOracle, LogoPictureOfEveryFormatPrintsOnTheLabel) {
  for (const char* tool : {"pdftoppm"})
    if (!Has(tool)) GTEST_SKIP() << tool << " is not installed";
  const struct {
    const char* Name;
    const char* Url;
  } cases[] = {{"png", kPng}, {"jpeg", kJpeg}, {"gif", kGif}, {"svg", kSvg}};
  for (const auto& c : cases)
    for (const std::string road : {"", " --canvas qt"}) {
      SCOPED_TRACE(c.Name + road);
      // The logo at twice its size (CSS width, height from the ratio) at the
      // top left of a 58 x 40 mm label, the text 10 px below it (so that nothing
      // but the logo stands where the probes look).
      const std::string html =
          std::string(
              "<html><head><style>@page {size: 58mm 40mm; margin: 0} body {margin: 0; "
              "font-family: Arial; font-size: 12px}</style></head><body><img src=\"") +
          c.Url +
          "\" style=\"width:80px\"><div style=\"margin-top:10px\">Футболка 1299 "
          "руб.</div></body></html>";
      const std::string file = httest::TempFile(std::string("label_") + c.Name + ".html", html);
      const std::string pdf = httest::TempDir() + "label_" + c.Name + ".pdf";
      int status = 0;
      const std::string out =
          RunCommand(Htcli("print-pdf '" + file + "' '" + pdf + "'" + road + " 2>&1"), &status);
      ASSERT_EQ(status, 0) << out;
      const std::string ppm = httest::TempDir() + "label_" + c.Name;
      RunCommand("pdftoppm -r 96 -singlefile '" + pdf + "' '" + ppm + "'");
      TPpm page;
      ASSERT_TRUE(page.Read(httest::ReadFile(ppm + ".ppm"))) << out;
      // 96 dpi: one pixel a CSS pixel; the logo covers (0,0)-(80,40).
      EXPECT_TRUE(page.Near(20, 20, 0x1e, 0x1e, 0xc8)) << page.At(20, 20);
      EXPECT_TRUE(page.Near(60, 20, 0xc8, 0x1e, 0x1e)) << page.At(60, 20);
      EXPECT_TRUE(page.Near(5, 36, 0x1e, 0x1e, 0xc8)) << page.At(5, 36);
      EXPECT_TRUE(page.Near(76, 36, 0xc8, 0x1e, 0x1e)) << page.At(76, 36);
      // Nothing right of the logo's box or below it.
      EXPECT_TRUE(page.Near(85, 20, 255, 255, 255, 8)) << page.At(85, 20);
      EXPECT_TRUE(page.Near(40, 45, 255, 255, 255, 8)) << page.At(40, 45);
    }
}

}  // namespace
