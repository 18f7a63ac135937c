// The content-stream interpreter: the operator table, save and restore with clip
// groups, cm, gs, and what it does with bad streams.
#include <gtest/gtest.h>

#include "pdf/content/pdf_interpreter.h"
#include "pdf/content/pdf_output.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_page.h"
#include "pdf/syntax/pdf_tokenizer.h"
#include "pdf_html_test_util.h"

using namespace ht;
using pdftest::U8;

namespace {

struct InterpreterFixture : ::testing::Test {
  void Load(const std::string& Resources = "") {
    doc = std::make_unique<TPDFDocument>();
    doc->LoadFromBytes(
        pdftest::PagesFile({"/MediaBox [0 0 612 792] /Resources <<" + Resources + ">>"}));
    out = std::make_unique<TPDFOutput>(doc.get(), doc->GetPage(0));
  }
  // Runs Content with the identity matrix and keeps the processor for inspection.
  TPDFProcessor& Exec(const std::string& Content) {
    if (!doc) Load();
    proc = std::make_unique<TPDFProcessor>(Content, doc->GetPage(0), doc->GetPage(0)->Resources(),
                                           out.get());
    proc->Run(THtMatrixData::Identity());
    return *proc;
  }
  std::string Page(const std::string& Content, const std::string& Resources = "") {
    doc = std::make_unique<TPDFDocument>();
    doc->LoadFromBytes(pdftest::PagesFile(
        {"/MediaBox [0 0 612 792] /Contents 9 0 R /Resources <<" + Resources + ">>"},
        {{9, pdftest::Stream("", Content)}}));
    TFastString b;
    doc->GetPage(0)->WriteSVG(b);
    return U8(b.AsString());
  }
  std::unique_ptr<TPDFDocument> doc;
  std::unique_ptr<TPDFOutput> out;
  std::unique_ptr<TPDFProcessor> proc;
};

const char kEmptySVG[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "width=\"100%\" "
    "height=\"100%\"><style>image "
    "{position:absolute;left:0px;top:0px;width:1px;height:1px;transform-origin:0 "
    "0}</style></svg>";

}  // namespace

TEST(PDFInterpreter, OperatorTable) {
  EXPECT_EQ(TPDFProcessor::OperatorCount(), 73);
  for (const char* name :
       {"q",  "Q",    "re",         "f*", "W*", "cm",  "Tm",  "T*", "Tf", "SCN", "scn", "BI",
        "gs", "Lang", "ActualText", "'",  "\"", "BDC", "EMC", "ri", "Ts", "d0",  "d1"}) {
    const TCommandRec* rec = TPDFProcessor::FindOperator(PDFWordCode(name));
    ASSERT_NE(rec, nullptr) << name;
    EXPECT_EQ(rec->Name, name);
  }
  // Longer words match on their first four characters.
  EXPECT_EQ(TPDFProcessor::FindOperator(PDFWordCode("ActualTextX"))->Name, "ActualText");
  EXPECT_EQ(TPDFProcessor::FindOperator(PDFWordCode("Tjx")), nullptr);
  EXPECT_EQ(TPDFProcessor::FindOperator(PDFWordCode("PS")), nullptr);
}

TEST_F(InterpreterFixture, EmptyStreamGivesTheStyleElementAlone) {
  EXPECT_EQ(Page(""), kEmptySVG);
  EXPECT_EQ(Page("q Q BT ET % a comment\n"), kEmptySVG);
}

TEST_F(InterpreterFixture, SaveRestoresTheCTM) {
  TPDFProcessor& p = Exec("1 0 0 1 0 0 cm q 2 0 0 2 10 10 cm");
  EXPECT_EQ(p.State->CTM.m11(), 2);
  EXPECT_EQ(p.State->CTM.dx(), 10);
  TPDFProcessor& r = Exec("q 2 0 0 2 10 10 cm Q");
  EXPECT_EQ(r.State->CTM.Flags, THtMatrixFlag::mfIdentity);
  EXPECT_EQ(r.State->CTM.m11(), 1);
  EXPECT_EQ(r.State->CTM.dx(), 0);
  // cm applies before the CTM: scaled by two, then moved by (10, 10) user units.
  const std::string svg = Page("2 0 0 2 10 10 cm 0 0 5 5 re f");
  EXPECT_NE(svg.find(" <path  fill=\"#000000\" d=\"M13.33 1042.67h13.3333 v-13.3334 h-13.3333 z\"/>"),
            std::string::npos)
      << svg;
}

// Tw, Tz and the line matrix survive q like the rest of the state; Q brings back the saved values.
TEST_F(InterpreterFixture, SaveKeepsEveryField) {
  TPDFProcessor& p = Exec("q");
  p.State->WordSpacing = 3;
  p.State->HorizScaling = 0.5;
  p.State->LineMatrix.Init(1, 0, 0, 1, 7, 8);
  p.State->CharSpacing = 2;
  p.PushState();
  EXPECT_EQ(p.State->WordSpacing, 3);
  EXPECT_EQ(p.State->HorizScaling, 0.5);
  EXPECT_EQ(p.State->LineMatrix.dx(), 7);
  EXPECT_EQ(p.State->CharSpacing, 2);
  p.State->WordSpacing = 9;
  p.PopState();
  EXPECT_EQ(p.State->WordSpacing, 3);
}

TEST_F(InterpreterFixture, UnbalancedRestoreChangesNothing) {
  TPDFProcessor& p = Exec("2 0 0 2 0 0 cm 1 0 0 rg Q Q");
  EXPECT_EQ(p.State->CTM.m11(), 2);
  EXPECT_EQ(p.State->FillColor, 0xFFFF0000u);
}

TEST_F(InterpreterFixture, RestoreClosesClipGroups) {
  const std::string svg = Page("q 0 0 100 100 re W n 10 10 20 20 re f 50 50 5 5 re S Q");
  EXPECT_NE(svg.find("<g clip-path=\"url(#cl0)\">\r"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("</g>"), svg.rfind("</g>")) << svg;
  EXPECT_NE(svg.find("</g>\r</svg>"), std::string::npos) << svg;
  // One path under the clip: written with the clip as its attribute.
  const std::string one = Page("q 0 0 100 100 re W n 10 10 20 20 re f Q");
  EXPECT_NE(one.find("z\" clip-path=\"url(#cl0)\"/>\r"), std::string::npos) << one;
  EXPECT_EQ(one.find("<g "), std::string::npos);
  // A clip set and dropped before drawing leaves nothing.
  EXPECT_EQ(Page("q 0 0 100 100 re W n Q"), kEmptySVG);
  // Nested saves close only the groups opened since their own q.
  const std::string nested =
      Page("q 0 0 100 100 re W n q 0 0 50 50 re W n 1 1 2 2 re f Q 3 3 4 4 re f Q");
  EXPECT_EQ(nested.find("<g clip-path=\"url(#cl0)\">"), nested.find("<g "));
  EXPECT_EQ(nested.find("<g "), nested.rfind("<g "));
  EXPECT_NE(nested.find("z\" clip-path=\"url(#cl2)\"/>\r <path"), std::string::npos) << nested;
}

// A clip by an empty path (W with no path) hides what follows and keeps the groups balanced.
TEST_F(InterpreterFixture, EmptyClipKeepsGroupsBalanced) {
  for (const std::string content :
       {"q 0 0 10 10 re W* n q W n 1 1 1 re f Q 2 2 2 2 re B* Q 3 3 3 3 re f",
        "W n 0 0 5 5 re f Q Q q W n q W n Q 1 1 1 1 re f", "Q Q Q 1 1 1 1 re f"}) {
    const std::string svg = Page(content);
    size_t open = 0, close = 0;
    for (size_t at = svg.find("<g "); at != std::string::npos; at = svg.find("<g ", at + 1)) ++open;
    for (size_t at = svg.find("</g>"); at != std::string::npos; at = svg.find("</g>", at + 1))
      ++close;
    EXPECT_EQ(open, close) << content << "\n" << svg;
  }
  EXPECT_NE(Page("W n 0 0 5 5 re f").find("<clipPath id=\"cl0\"><path d=\"M0 0\"/></clipPath>"),
            std::string::npos);
}

TEST_F(InterpreterFixture, ExtGState) {
  Load(
      "/ExtGState <</G1 <</BM /Multiply /ca 0.5 /SMask /None /op true /OPM /X>> "
      "/G2 <</SMask 5 /OPM 1>> /G3 7>>");
  TPDFProcessor& p = Exec("/G1 gs");
  EXPECT_EQ(p.State->BlendMode, "Multiply");
  EXPECT_EQ(p.State->FillAlpha, 0.5);
  EXPECT_EQ(p.State->SoftMask, nullptr);
  EXPECT_TRUE(p.State->Overprint);
  EXPECT_EQ(p.State->OverprintMode, 0);
  TPDFProcessor& q = Exec("/G2 gs /Missing gs /G3 gs gs");
  EXPECT_NE(q.State->SoftMask, nullptr);
  EXPECT_EQ(q.State->OverprintMode, 1);
  EXPECT_EQ(q.State->BlendMode, "");
}

// Unknown operators are dropped with their operands, operators short of operands are
// skipped and operands that are no numbers read 0: the page stays.
TEST_F(InterpreterFixture, BadOperatorsKeepThePage) {
  const std::string svg =
      Page("1 2 Tjx PS 0 0 m 5 re /N n 10 (a) 10 10 re f 5 cm Langfoo ActualTextX");
  EXPECT_NE(svg.find(" <path  fill=\"#000000\" d=\"M13.33 1056h13.3333 v-13.3334 h-13.3333 z\"/>"),
            std::string::npos)
      << svg;
  TPDFProcessor& p = Exec("1 2 3 4 5 cm");
  EXPECT_EQ(p.State->CTM.Flags, THtMatrixFlag::mfIdentity);
}

// Operands wait for an operator at most 65,536 deep.
TEST_F(InterpreterFixture, OperandLimit) {
  std::string content;
  for (int i = 0; i < 70000; ++i) content += "1 ";
  content += "2 0 0 2 0 0 cm";
  TPDFProcessor& p = Exec(content);
  EXPECT_EQ(p.State->CTM.m11(), 2);
  EXPECT_LE(int(p.Tokenizer.Tokens.size()), TPDFProcessor::MaxOperands + 2);
}

// Inline image data is passed over, even when it holds operator-like bytes; the
// data ends at an EI after a line break (" EI" inside it is data).
TEST_F(InterpreterFixture, InlineImageIsSkipped) {
  TPDFProcessor& p =
      Exec("BI /W 2 /H 2 /BPC 8 /CS /G ID \x01Q 9 9 cm(\xff EI 2 0 0 2 0 0 cm\nEI 3 0 0 3 0 0 cm");
  EXPECT_EQ(p.State->CTM.m11(), 3);
}

TEST_F(InterpreterFixture, LoadImagesOffDrawsNoGraphics) {
  doc = std::make_unique<TPDFDocument>();
  doc->LoadImages = false;
  doc->LoadFromBytes(
      pdftest::PagesFile({"/MediaBox [0 0 612 792] /Contents 9 0 R"},
                         {{9, pdftest::Stream("", "0 0 10 10 re f 0 0 m 5 5 l S")}}));
  TFastString b;
  doc->GetPage(0)->WriteSVG(b);
  EXPECT_EQ(U8(b.AsString()), kEmptySVG);
}
