// Fills in Indexed, Separation and DeviceN spaces with RGB tint transforms of
// types 0, 2 and 4, drawn by pdftoppm at 72 dpi: every square's pixel equals our
// conversion of the same space and tints within 2 levels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "pdf/content/pdf_colorspace.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf_test_file.h"
#include "test_util.h"

using namespace ht;

namespace {

// The fill's index i ties its parts together: resource name CS i, function object 10 + i, and the
// square that starts at x = 20 * i.
struct Fill {
  std::string space;  // the colour-space array; "F" stands for object 10 + the fill's index
  std::string function;
  // One value for each component, 0 to 1, or the palette index for an Indexed space.
  std::vector<double> tints;
};

TEST(PDFColorSpaceOracle, FillsEqualPdftoppm) {
  if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is not installed";
  // Two RGB samples, white at tint 0 and 004080 at tint 1; tint 0.5 tests the interpolation
  // between them.
  const std::string sampled1 = pdftest::Stream("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [2] /BitsPerSample 8",
                                               std::string("\xff\xff\xff\x00\x40\x80", 6));
  // In the sample table the first input varies fastest: red at (0, 0), green at (1, 0), blue at
  // (0, 1), f0e0d0 at (1, 1). The tints 1, 0 thus give green, and swapped inputs would show as
  // blue.
  const std::string sampled2 = pdftest::Stream(
      "/FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [2 2] /BitsPerSample 8",
      std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xf0\xe0\xd0", 12));
  const std::vector<Fill> fills = {
      {"[/Indexed /DeviceRGB 3 <102030 c08040 20e0a0 ffffff>]", "", {2}},
      {"[/Indexed /DeviceRGB 1 <ff8000 0080ff>]", "", {1}},
      {"[/Separation /S /DeviceRGB F]", "<</FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [0.2 0.4 0.8] /N 1>>", {1}},
      {"[/Separation /S /DeviceRGB F]",
       pdftest::Stream("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]", "{dup 0.3 mul exch 0.9 mul 0.5}"), {0.6}},
      {"[/Separation /S /DeviceRGB F]", sampled1, {0.5}},
      {"[/Separation /S /DeviceRGB F]", sampled1, {1}},
      {"[/DeviceN [/A /B] /DeviceRGB F]",
       pdftest::Stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{add 2 div dup 0.5}"), {0.2, 0.6}},
      {"[/DeviceN [/A /B] /DeviceRGB F]", sampled2, {0.25, 0.75}},
      {"[/DeviceN [/A /B] /DeviceRGB F]", sampled2, {1, 0}},
  };
  std::map<int, std::string> objects = {{1, "<</Type /Catalog /Pages 2 0 R>>"},
                                        {2, "<</Type /Pages /Kids [3 0 R] /Count 1>>"}};
  std::string resources, ops;
  for (size_t i = 0; i < fills.size(); ++i) {
    std::string space = fills[i].space;
    if (const size_t f = space.find(" F]"); f != std::string::npos) {
      // f is the blank before the F, so the letter at f + 1 is replaced; fill 2 gets "12 0 R".
      // Numbers from 10 up keep clear of the page objects 1 to 4.
      space.replace(f + 1, 1, std::to_string(10 + i) + " 0 R");
      objects[int(10 + i)] = fills[i].function;
    }
    resources += "/CS" + std::to_string(i) + " " + space + " ";
    ops += "/CS" + std::to_string(i) + " cs ";
    for (double t : fills[i].tints) ops += std::to_string(t) + " ";
    ops += "scn " + std::to_string(20 * i) + " 0 20 20 re f\n";
  }
  objects[3] = "<</Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(20 * fills.size()) +
               " 20] /Contents 4 0 R /Resources <</ColorSpace <<" + resources + ">>>>>>";
  objects[4] = pdftest::Stream("", ops);
  const std::string pdf = httest::TempFile("fills.pdf", pdftest::Build(objects).Bytes);
  const std::string base = httest::TempDir() + "fills";
  int status = 0;
  // At 72 dpi a point is a pixel, so the 20-point squares are 20 pixels wide. -singlefile leaves
  // the page number out of the output name.
  httest::RunCommand("pdftoppm -r 72 -singlefile " + pdf + " " + base, &status);
  ASSERT_EQ(status, 0);
  const std::string ppm = httest::ReadFile(base + ".ppm");
  // "P6\nW H\n255\n" then RGB rows
  int w = 0, h = 0, headerEnd = 0;
  // %n stores the characters read so far and is not counted in the result, hence 2. For a header
  // of 180 by 20 it gives 13, and the line end after 255 puts the pixels at 14.
  ASSERT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d 255%n", &w, &h, &headerEnd), 2);
  const size_t data = size_t(headerEnd) + 1;
  ASSERT_EQ(w, int(20 * fills.size()));

  TPDFDocument doc;
  doc.LoadFromFile(pdf);
  ASSERT_EQ(doc.PageCount(), 1);
  auto* res = dynamic_cast<TPDFDictionary*>(doc.GetPage(0)->Dictionary->GetValue("Resources"));
  ASSERT_NE(res, nullptr);
  auto* spaces = dynamic_cast<TPDFDictionary*>(res->GetValue("ColorSpace"));
  ASSERT_NE(spaces, nullptr);
  for (size_t i = 0; i < fills.size(); ++i) {
    auto space = doc.CreateColorSpace(spaces->GetValue("CS" + std::to_string(i)), 1);
    std::array<double, 4> v{};
    // ColorFromFloats is given components on a scale of 0 to 255, so a tint of 0.6 goes in as 153.
    for (size_t k = 0; k < fills[i].tints.size(); ++k) v[k] = fills[i].tints[k] * 255;
    // An indexed space takes the index itself.
    if (fills[i].space.find("Indexed") != std::string::npos) v[0] = fills[i].tints[0];
    const uint32_t ours = space->ColorFromFloats(v);
    // Samples the centre of the square, away from its edges. For fill 2 in a picture 180 wide that
    // is row 10, column 50: (10 * 180 + 50) * 3 = 5550 bytes into the pixels.
    const size_t at = data + (size_t(h / 2) * size_t(w) + 20 * i + 10) * 3;
    for (int c = 0; c < 3; ++c) {
      const int theirs = uint8_t(ppm[at + size_t(c)]);
      // Our colour is packed as RRGGBB, so channel 0, red, is shifted down by 16 and blue by 0,
      // matching the byte order of the PPM.
      const int mine = int(ours >> (16 - 8 * c) & 0xFF);
      EXPECT_NEAR(mine, theirs, 2) << fills[i].space << " " << fills[i].function << " channel " << c;
    }
  }
}

}  // namespace
