// Shadings and patterns of the PDF reader: the two-stop gradients of sh and of
// shading patterns, their stop colours by function kind, their direction, the
// ids across pages and tiling patterns drawn once.
#include <gtest/gtest.h>

#include "pdf_images_test_util.h"

using namespace ht;
using namespace pdftest;

namespace {

// Each test builds a small PDF in memory from a content stream and resource entries, converts it
// and searches the resulting SVG for exact text. The gradient tests expect a shading to become a
// linearGradient with two stops, referenced by the fill of a path, whether it comes from sh or
// from a shading pattern. Because the checks are substring matches, spacing, attribute order and
// number formatting of the SVG writer are all part of what is pinned.
struct ShadingTest : CodecFixture {};

// Only the entries of a function dictionary: the caller writes the << before it and the >> after
// it.
const char kRedToBlue[] = "/FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1";

}  // namespace

TEST_F(ShadingTest, AxialRedToBlueUnderARectangularClip) {
  Load("q 0 0 100 100 re W n /Sh1 sh Q",
       std::string("/Shading <</Sh1 <</ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
                   "/Function <<") +
           kRedToBlue + ">>>>>>");
  const std::string svg = Svg();
  // The axis is 100 units long but x2 is 1: SVG gradient coordinates are by default fractions of
  // the filled shape's box, so just the direction survives. An axis of [0 0 1 0] gives the same
  // line.
  EXPECT_NE(svg.find("<linearGradient id=\"grad0\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\"> <stop "
                     "offset=\"0%\" stop-color=\"#ff0000\"/><stop offset=\"100%\" "
                     "stop-color=\"#0000ff\"/></linearGradient>\r\n"),
            std::string::npos)
      << svg;
  // The clip rectangle becomes the painted path. Its corner at y 0 lies at the page bottom, since
  // PDF counts y upwards: 792 pt * 96 / 72 = 1056 px.
  EXPECT_NE(svg.find("<path  fill=\"url(#grad0)\" d=\"M0 1056"), std::string::npos) << svg;
}

TEST_F(ShadingTest, DirectionsAndFunctionKinds) {
  struct Case {
    const char* Name;
    std::string Shading;
    // Further PDF objects by number, for shadings that refer to one, such as 20 0 R.
    std::map<int, std::string> Extra;
    std::string Expect;
  };
  // The stitching case has green and yellow at its inner joins, yet the expected stops are the
  // first function's C0 and the last one's C1. The sampled case likewise keeps just its first and
  // last samples; its data needs the explicit length 9 (3 samples of 3 one-byte components)
  // because a zero byte would end the string early.
  const std::vector<Case> cases = {
      {"reversed coords", std::string("/ColorSpace /DeviceRGB /Coords [100 0 0 0] /Function <<") +
                              kRedToBlue + ">>",
       {},
       "x2=\"0\" y2=\"0\""},
      {"downwards", std::string("/ColorSpace /DeviceRGB /Coords [0 0 0 100] /Function <<") +
                        kRedToBlue + ">>",
       {},
       "x2=\"0\" y2=\"1\""},
      {"short coords read 0", std::string("/ColorSpace /DeviceRGB /Coords [0 0 5] /Function <<") +
                                  kRedToBlue + ">>",
       {},
       "x2=\"1\" y2=\"0\""},
      {"stitching",
       "/ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function <</FunctionType 3 /Functions ["
       "<</FunctionType 2 /C0 [1 0 0] /C1 [0 1 0]>> <</FunctionType 2 /C0 [0 1 0] /C1 [1 1 0]>> "
       "<</FunctionType 2 /C0 [1 1 0] /C1 [0 0 1]>>]>>",
       {},
       "stop-color=\"#ff0000\"/><stop offset=\"100%\" stop-color=\"#0000ff\""},
      {"sampled", "/ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function 20 0 R",
       {{20, Stream("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [3] "
                    "/BitsPerSample 8",
                    std::string("\xff\x00\x00\x80\x80\x80\x00\x00\xff", 9))}},
       "stop-color=\"#ff0000\"/><stop offset=\"100%\" stop-color=\"#0000ff\""},
      {"gray", "/ColorSpace /DeviceGray /Coords [0 0 1 0] /Function <</FunctionType 2 /C0 [0] /C1 [1]>>",
       {},
       "stop-color=\"#000000\"/><stop offset=\"100%\" stop-color=\"#ffffff\""},
      {"no C0 or C1", "/ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function <</FunctionType 2>>",
       {},
       "stop-color=\"#00000000\""},
  };
  for (const Case& c : cases) {
    Load("q 0 0 100 100 re W n /Sh1 sh Q", "/Shading <</Sh1 <<" + c.Shading + ">>>>", c.Extra);
    const std::string svg = Svg();
    EXPECT_NE(svg.find(c.Expect), std::string::npos) << c.Name << "\n" << svg;
  }
}

TEST_F(ShadingTest, MissingFunctionDrawsNothing) {
  // Two failures in one stream: Sh1 lacks a Function, and None is not in the resources.
  Load("q 0 0 100 100 re W n /Sh1 sh /None sh Q",
       "/Shading <</Sh1 <</ColorSpace /DeviceRGB /Coords [0 0 1 0]>>>>");
  EXPECT_EQ(Svg().find("linearGradient"), std::string::npos);
}

TEST_F(ShadingTest, ShadingPatternFillsThePath) {
  Load("/Pattern cs /P1 scn 10 10 50 50 re f",
       std::string("/Pattern <</P1 <</PatternType 2 /Shading <</ColorSpace /DeviceRGB /Coords [0 "
                   "0 1 0] /Function <<") +
           kRedToBlue + ">>>>>>>>");
  const std::string svg = Svg();
  // No clip is set here, so the path is the rectangle itself: 10 pt * 96 / 72 = 13.33 px.
  EXPECT_NE(svg.find("fill=\"url(#grad0)\" d=\"M13.33 "), std::string::npos) << svg;
}

TEST_F(ShadingTest, TilingPatternCellIsDrawnOnceUnclipped) {
  Load("/Pattern cs /P1 scn 0 0 500 500 re f", "/Pattern <</P1 10 0 R>>",
       {{10, Stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
                    "/YStep 10 /Matrix [1 0 0 1 20 0] /Resources <<>>",
                    "0 1 0 rg 0 0 5 5 re f")}});
  const std::string svg = Svg();
  // The cell's own rectangle starts at x 0 and the pattern Matrix moves it by 20: 20 pt * 96 / 72
  // = 26.67 px.
  EXPECT_NE(svg.find("fill=\"#00ff00\" d=\"M26.67 "), std::string::npos) << svg;
  // The filled 500 by 500 rectangle starts at x 0, so a path beginning with M0 would mean it was
  // drawn or used as a clip.
  EXPECT_EQ(svg.find("M0 "), std::string::npos) << svg;
}

TEST_F(ShadingTest, GradientIdsCountOnAcrossPages) {
  const std::string sh = std::string("/Shading <</Sh1 <</ColorSpace /DeviceRGB /Coords [0 0 1 0] "
                                     "/Function <<") +
                         kRedToBlue + ">>>>>>";
  doc = std::make_unique<TPDFDocument>();
  doc->LoadFromBytes(PagesFile({"/MediaBox [0 0 100 100] /Contents 9 0 R /Resources <<" + sh + ">>",
                                "/MediaBox [0 0 100 100] /Contents 9 0 R /Resources <<" + sh + ">>"},
                               {{9, Stream("", "q 0 0 10 10 re W n /Sh1 sh Q")}}));
  // Both pages use the same shading and content, yet the second must get a new id: in a joint HTML
  // document url(#grad0) would otherwise be ambiguous.
  EXPECT_NE(Svg(0).find("id=\"grad0\""), std::string::npos);
  EXPECT_NE(Svg(1).find("id=\"grad1\""), std::string::npos);
}
