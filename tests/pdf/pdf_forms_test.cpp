// Form XObjects of the PDF reader: nested drawing, matrices, resources, blend
// modes and the nesting limit.
#include <gtest/gtest.h>

#include "pdf_images_test_util.h"

using namespace ht;
using namespace pdftest;

namespace {

struct FormsTest : CodecFixture {};

size_t Count(const std::string& S, const std::string& What) {
  size_t n = 0;
  for (size_t p = S.find(What); p != std::string::npos; p = S.find(What, p + 1)) ++n;
  return n;
}

}  // namespace

TEST_F(FormsTest, AFormDrawnTwiceDrawsTwice) {
  Load("q 1 0 0 1 0 0 cm /F1 Do Q q 1 0 0 1 100 0 cm /F1 Do Q", "/XObject <</F1 10 0 R>>",
       {{10, Stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "1 0 0 rg 0 0 10 10 re f")}});
  const std::string svg = Svg();
  // Both rectangles, the second 100 pt (133.33 px) to the right.
  EXPECT_NE(svg.find("M0 "), std::string::npos) << svg;
  EXPECT_NE(svg.find("M133.33 "), std::string::npos) << svg;
}

TEST_F(FormsTest, MatrixAndResources) {
  struct Case {
    const char* Name;
    std::string Form;
    std::string Expect;
  };
  const std::vector<Case> cases = {
      {"matrix moves", Stream("/Subtype /Form /Matrix [1 0 0 1 30 0]", "0 0 10 10 re f"),
       "M40 "},
      {"short matrix is the identity", Stream("/Subtype /Form /Matrix [1 0 0]", "0 0 10 10 re f"),
       "M0 "},
      // The page's resources serve a form without its own.
      {"page resources", Stream("/Subtype /Form", "/Im1 Do"), "<image"},
  };
  for (const Case& c : cases) {
    Load("/F1 Do", "/XObject <</F1 10 0 R /Im1 11 0 R>>",
         {{10, c.Form},
          {11, Stream("/Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                      "/BitsPerComponent 8",
                      "\x80")}});
    const std::string svg = Svg();
    EXPECT_NE(svg.find(c.Expect), std::string::npos) << c.Name << svg;
  }
}

TEST_F(FormsTest, DarkenBlendModeDrawsNoFormButImages) {
  Load("/GS1 gs /F1 Do q 10 0 0 10 0 0 cm /Im1 Do Q",
       "/ExtGState <</GS1 <</BM /Darken>>>> /XObject <</F1 10 0 R /Im1 11 0 R>>",
       {{10, Stream("/Subtype /Form", "0 0 10 10 re f")},
        {11, Stream("/Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                    "/BitsPerComponent 8",
                    "\x80")}});
  const std::string svg = Svg();
  EXPECT_EQ(svg.find("<path"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<image"), std::string::npos) << svg;
}

TEST_F(FormsTest, ASelfDrawingFormStopsAtTheNestingLimit) {
  // Each level draws a rectangle and then itself.
  Load("/F1 Do", "/XObject <</F1 10 0 R>>",
       {{10, Stream("/Subtype /Form /Resources <</XObject <</F1 10 0 R>>>>",
                    "0 0 1 1 re f 1 0 0 1 2 0 cm /F1 Do")}});
  const std::string svg = Svg();
  // Levels 1 to 31 below the page.
  EXPECT_EQ(Count(svg, "M"), 31u) << svg;
}

TEST_F(FormsTest, MissingOrWrongXObjectsAreIgnored) {
  Load("/Nope Do /Dict Do 0 0 1 1 re f", "/XObject <</Dict <</Subtype /Form>>>>");
  const std::string svg = Svg();
  EXPECT_NE(svg.find("<path"), std::string::npos) << svg;
}
