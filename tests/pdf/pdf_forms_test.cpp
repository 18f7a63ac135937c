// Form XObjects of the PDF reader: nested drawing, matrices, resources, blend
// modes, forms that draw themselves, the page's budgets and the bound of saved
// states; the text of forms in text mode.
#include <gtest/gtest.h>

#include "pdf/content/pdf_output.h"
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

// A form is not entered again while it is being drawn: one that draws itself, or
// two that draw each other, draw once each.
TEST_F(FormsTest, AFormBeingDrawnIsNotEnteredAgain) {
  Load("/F1 Do", "/XObject <</F1 10 0 R>>",
       {{10, Stream("/Subtype /Form /Resources <</XObject <</F1 10 0 R /F2 11 0 R>>>>",
                    "0 0 1 1 re f 1 0 0 1 2 0 cm /F1 Do /F1 Do /F2 Do")},
        {11, Stream("/Subtype /Form /Resources <</XObject <</F1 10 0 R>>>>",
                    "5 5 1 1 re f /F1 Do")}});
  const std::string svg = Svg();
  EXPECT_EQ(Count(svg, "M"), 2u) << svg;
  // A form drawn by two others that are not nested in each other draws in both.
  Load("/A Do /B Do", "/XObject <</A 10 0 R /B 11 0 R>>",
       {{10, Stream("/Subtype /Form /Resources <</XObject <</C 12 0 R>>>>", "/C Do")},
        {11, Stream("/Subtype /Form /Resources <</XObject <</C 12 0 R>>>>", "/C Do")},
        {12, Stream("/Subtype /Form", "0 0 1 1 re f")}});
  EXPECT_EQ(Count(Svg(), "M"), 2u);
}

// Twelve forms each drawing the next four times would run 4^12 forms: the page's
// operator budget ends the page with a message; dropped by OnObjectError, the page
// keeps what came before.
TEST_F(FormsTest, APageHasABudgetOfOperators) {
  std::map<int, std::string> forms;
  for (int i = 0; i < 12; ++i) {
    const std::string next = std::to_string(11 + i);
    forms[10 + i] = Stream("/Subtype /Form" + (i < 11 ? " /Resources <</XObject <</N " + next +
                                                        " 0 R>>>>"
                                                  : std::string()),
                           i < 11 ? "/N Do /N Do /N Do /N Do" : "0 0 1 1 re n");
  }
  Load("0 0 5 5 re f /N Do", "/XObject <</N 10 0 R>>", forms);
  try {
    Svg();
    ADD_FAILURE() << "no error";
  } catch (const EPDFPageBudget& e) {
    EXPECT_STREQ(e.what(), "Too many operators on PDF page 1 (more than 10000000)");
  }
  std::string message;
  doc->OnObjectError = [&](TPDFDocument*, const std::exception& E) {
    message = E.what();
    return true;
  };
  const std::string svg = Svg();
  EXPECT_EQ(message, "Too many operators on PDF page 1 (more than 10000000)");
  EXPECT_NE(svg.find(" d=\"M0 1056h6.6667 "), std::string::npos) << svg.substr(0, 400);
}

// Output is bounded as well: a form that fills a page with paths stops past the
// budget of characters.
TEST_F(FormsTest, APageHasABudgetOfOutput) {
  std::string cell;
  for (int i = 0; i < 200; ++i) cell += std::to_string(i) + ".123 " + std::to_string(i) + ".456 m 7.77 8.88 l ";
  cell += "S";
  std::string page;
  for (int i = 0; i < 40; ++i) page += "/F Do /F Do /F Do /F Do /F Do ";
  std::map<int, std::string> forms;
  forms[10] = Stream("/Subtype /Form /Resources <</XObject <</G 11 0 R>>>>",
                     "/G Do /G Do /G Do /G Do /G Do /G Do /G Do /G Do /G Do /G Do");
  forms[11] = Stream("/Subtype /Form /Resources <</XObject <</H 12 0 R>>>>",
                     "/H Do /H Do /H Do /H Do /H Do /H Do /H Do /H Do /H Do /H Do");
  forms[12] = Stream("/Subtype /Form", cell);
  Load(page, "/XObject <</F 10 0 R>>", forms);
  std::string message;
  doc->OnObjectError = [&](TPDFDocument*, const std::exception& E) {
    message = E.what();
    return true;
  };
  Svg();
  EXPECT_EQ(message, "Too much output from PDF page 1 (more than 32000000 characters)");
}

// q nests at most 256 deep: a q past that is ignored, and so is its Q, so the
// states saved before stay paired with theirs.
TEST_F(FormsTest, SavedStatesAreBounded) {
  std::string content = "1 0 0 rg q 0 0 1 rg ";
  for (int i = 0; i < 299; ++i) content += "q ";
  content += "0 1 0 rg ";
  for (int i = 0; i < 299; ++i) content += "Q ";
  content += "0 0 1 1 re f Q 2 2 1 1 re f";
  Load(content, "");
  const std::string svg = Svg();
  // Blue again after the 299 inner Q, red after the last.
  EXPECT_NE(svg.find("fill=\"#0000ff\" d=\"M0 1056"), std::string::npos) << svg;
  EXPECT_NE(svg.find("fill=\"#ff0000\" d=\"M2.67"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("#00ff00"), std::string::npos) << svg;
}

// Text mode runs form XObjects too: their text is the page's.
TEST_F(FormsTest, TextModeReadsTheTextOfForms) {
  Load("BT /F1 10 Tf 72 700 Td (before) Tj ET q 1 0 0 1 0 -100 cm /Fm Do Q BT /F1 10 Tf 72 500 Td "
       "(after) Tj ET",
       "/Font <</F1 20 0 R>> /XObject <</Fm 10 0 R>>",
       {{10, Stream("/Subtype /Form /Resources <</Font <</F1 20 0 R>> /XObject <</Fm 10 0 R>>>>",
                    "BT /F1 10 Tf 72 700 Td (in the) Tj 0 -12 Td (form) Tj ET /Fm Do")},
        {20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}});
  doc->SetTextMode(true);
  EXPECT_EQ(U8(doc->AsText()), "before\rin the\rform\rafter");
}

TEST_F(FormsTest, MissingOrWrongXObjectsAreIgnored) {
  Load("/Nope Do /Dict Do 0 0 1 1 re f", "/XObject <</Dict <</Subtype /Form>>>>");
  const std::string svg = Svg();
  EXPECT_NE(svg.find("<path"), std::string::npos) << svg;
}
