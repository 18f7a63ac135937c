// Paths, painting, clipping, line style and colour of the content-stream
// interpreter: the heads of painted paths, colours through the shortcuts and the
// colour spaces, dashes, widths and what paints nothing.
#include <gtest/gtest.h>

#include "pdf/content/pdf_interpreter.h"
#include "pdf/content/pdf_output.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_page.h"
#include "pdf_html_test_util.h"

using namespace ht;
using pdftest::U8;

namespace {

struct PaintFixture : ::testing::Test {
  void Load(const std::string& Resources = "") {
    doc = std::make_unique<TPDFDocument>();
    doc->LoadFromBytes(
        pdftest::PagesFile({"/MediaBox [0 0 612 792] /Resources <<" + Resources + ">>"}));
    out = std::make_unique<TPDFOutput>(doc.get(), doc->GetPage(0));
  }
  TPDFProcessor& Exec(const std::string& Content, const std::string& Resources = "") {
    Load(Resources);
    proc = std::make_unique<TPDFProcessor>(Content, doc->GetPage(0), doc->GetPage(0)->Resources(),
                                           out.get());
    proc->Run(THtMatrixData::Identity());
    return *proc;
  }
  // The heads of the path elements the output holds, joined by "|".
  std::string Heads(const std::string& Content, const std::string& Resources = "") {
    Exec(Content, Resources);
    std::string s;
    for (const TPDFOutputElement& e : out->Elements)
      if (e.Kind == oePath) s += (s.empty() ? "" : "|") + U8(e.Head);
    return s;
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

const char kStroke[] = "stroke=\"#000000\" stroke-width=\".75\"";

}  // namespace

TEST_F(PaintFixture, FillHeads) {
  struct Case {
    const char* Content;
    std::string Heads;
  } cases[] = {
      {"1 0 0 rg 0 0 m 10 0 l 5 5 l h f", " <path  fill=\"#ff0000\" d=\""},
      {"1 0 0 rg 0 0 m 10 0 l 5 5 l h F", " <path  fill=\"#ff0000\" d=\""},
      {"0 0 10 10 re f*", " <path fill-rule=\"evenodd\"  fill=\"#000000\" d=\""},
      {"/GS1 gs 1 0 0 rg 0 0 m 10 0 l 5 5 l h f",
       " <path  style=\"mix-blend-mode:multiply\" fill=\"#ff0000\" d=\""},
      // White under Multiply changes nothing; the path is gone for the next one.
      {"/GS1 gs 1 g 0 0 10 10 re f 0 g 20 20 5 5 re f",
       " <path  style=\"mix-blend-mode:multiply\" fill=\"#000000\" d=\""},
      // A soft mask paints nothing.
      {"/GS2 gs 0 0 10 10 re f", ""},
      // A path wholly outside the clip rectangle is dropped.
      {"0 0 10 10 re W n 100 100 10 10 re f", ""},
      {"0 0 10 10 re W n 2 2 3 3 re f", " <path  fill=\"#000000\" d=\""},
      // Black overprint in DeviceCMYK paints nothing; in RGB it paints.
      {"/GS3 gs 1 1 1 1 k 0 0 10 10 re f", ""},
      {"/GS3 gs 0 0 0 1 k 0 0 10 10 re f", " <path  fill=\"#231f20\" d=\""},
      {"/GS3 gs 0 0 0 rg 0 0 10 10 re f", " <path  fill=\"#000000\" d=\""},
      {"0 0 10 10 re B", std::string(" <path  class=\"ce\"  fill=\"#000000\"  ") + kStroke +
                             " d=\""},
      {"0 0 10 10 re B*", std::string(" <path  class=\"ce\"  fill=\"#000000\" fill-rule=\"evenodd\"  ") +
                              kStroke + " d=\""},
      // Same stroke and fill colour without dashes: the stroke would not show.
      {"0 0 10 10 re b", "<path class=\"ce\" fill=\"#000000\" d=\""},
      {"1 0 0 RG 0 0 10 10 re b*",
       "<path class=\"ce\" fill=\"#000000\" fill-rule=\"evenodd\" stroke=\"#ff0000\" "
       "stroke-width=\".75\" d=\""},
      {"0 0 m 5 5 10 5 10 0 c f", " <path  fill=\"#000000\" d=\""},
      {"0 0 m 5 5 10 5 10 0 c b", "<path fill=\"#000000\" d=\""},
  };
  const std::string res =
      "/ExtGState << /GS1 << /BM /Multiply >> /GS2 << /SMask << /S /Luminosity >> >> "
      "/GS3 << /op true /OPM 1 >> >>";
  for (const Case& c : cases) EXPECT_EQ(Heads(c.Content, res), c.Heads) << c.Content;
}

TEST_F(PaintFixture, StrokeClassesAndWidths) {
  Exec("0 0 10 10 re S");
  ASSERT_EQ(out->Elements.size(), 1u);
  const std::string head = U8(out->Elements[0].Head);
  EXPECT_EQ(head.rfind(" <path class=\"", 0), 0u) << head;
  EXPECT_NE(head.find(" ce\" d=\""), std::string::npos) << head;
  EXPECT_NE(U8(doc->StyleIndexer.AsString()).find("stroke:#000000; stroke-width:.75;"),
            std::string::npos)
      << U8(doc->StyleIndexer.AsString());
  // After a dash the straight class is gone; a curve drops it too.
  for (const char* content : {"[2] 0 d 0 0 10 10 re S", "0 0 m 5 5 10 5 10 0 c S"}) {
    Exec(content);
    ASSERT_EQ(out->Elements.size(), 1u) << content;
    EXPECT_EQ(U8(out->Elements[0].Head).find(" ce\""), std::string::npos) << content;
  }
  // The width follows the CTM's first row: w x Hypot(m11, m12) / 1.3333.
  TPDFProcessor& p = Exec("3 4 -4 3 0 0 cm 2 w");
  EXPECT_EQ(U8(p.StrokeAttributes()), "stroke=\"#000000\" stroke-width=\"7.5\"");
  EXPECT_EQ(Exec("0 w").State->LineWidth, 0.1);
  EXPECT_EQ(Exec("-5 w").State->LineWidth, 0.1);
  // s closes the figure before stroking.
  const std::string svg = Page("0 0 m 10 0 l 10 10 l s");
  EXPECT_NE(svg.find("z\"/>"), std::string::npos) << svg;
}

TEST_F(PaintFixture, Dashes) {
  struct Case {
    const char* Content;
    int Kind;
    std::vector<float> Array;
  } cases[] = {
      {"[3 3] 0 d", 1, {3, 3}},  {"[6 2] 0 d", 3, {6, 2}},   {"[] 0 d", 0, {}},
      {"[4] 1 d", 1, {4}},       {"[1 2 3] 0 d", 3, {1, 2, 3}},
      // No array at all: solid.
      {"0 d", 0, {}},            {"d", 0, {}},               {"[3 3] 0 d 5 d", 0, {}},
  };
  for (const Case& c : cases) {
    TPDFProcessor& p = Exec(c.Content);
    EXPECT_EQ(p.State->DashKind, c.Kind) << c.Content;
    ASSERT_TRUE(p.State->DashArray) << c.Content;
    EXPECT_EQ(*p.State->DashArray, c.Array) << c.Content;
  }
  EXPECT_EQ(U8(Exec("[3 3] 0 d").StrokeAttributes()),
            "stroke=\"#000000\" stroke-width=\".75\" stroke-dasharray=\"3,3\"");
  // Dash lengths are user-space lengths: they scale with the CTM as the path does.
  EXPECT_EQ(U8(Exec("2 0 0 2 0 0 cm [3 1.5] 0 d").StrokeAttributes()),
            "stroke=\"#000000\" stroke-width=\"1.5\" stroke-dasharray=\"6,3\"");
  EXPECT_EQ(U8(Exec(".1 0 0 .1 0 0 cm [80 40] 0 d").StrokeStyleCSS()),
            "stroke:#000000; stroke-width:.08; stroke-dasharray:8,4;");
  // A saved state keeps its dashes.
  TPDFProcessor& p = Exec("[3 3] 0 d q [6 2] 0 d Q");
  EXPECT_EQ(p.State->DashKind, 1);
}

TEST_F(PaintFixture, Colours) {
  struct Case {
    const char* Content;
    uint32_t Fill;
    uint32_t Stroke;
  } cases[] = {
      {".5 0 0 RG .5 0 0 rg", 0xFF800000, 0xFF7F0000},
      {".5 G .5 g", 0xFF808080, 0xFF7F7F7F},
      // Components beyond 0..1 are held to it.
      {"1.2 0 0 rg 1.2 -1 0 RG", 0xFFFF0000, 0xFFFF0000},
      {"/DeviceGray cs .5 sc /DeviceGray CS .5 SC", 0xFF808080, 0xFF808080},
      {"/DeviceRGB cs 0 1 0 sc /DeviceRGB CS 0 0 1 SCN", 0xFF00FF00, 0xFF0000FF},
      {"1 1 1 1 k 0 0 0 0 K", 0xFF000000, 0xFFFFFFFF},
      {"0 0 0 1 k", 0xFF231F20, 0xFF000000},
      // Without a space the operand count picks one.
      {"0 0 1 sc .5 SC", 0xFF0000FF, 0xFF808080},
      {"/CS1 cs 1 0 0 sc", 0xFFFF0000, 0xFF000000},
      {"/CS2 cs .5 sc", 0xFF808080, 0xFF000000},
      // A pattern the resources do not hold fills white.
      {"/Pattern cs /P9 scn", 0xFFFFFFFF, 0xFF000000},
      {"nan 0 0 rg", 0xFF000000, 0xFF000000},
  };
  const std::string res =
      "/ColorSpace << /CS1 [/ICCBased << /N 3 >>] /CS2 /DeviceGray >>";
  for (const Case& c : cases) {
    TPDFProcessor& p = Exec(c.Content, res);
    EXPECT_EQ(p.State->FillColor, c.Fill) << c.Content;
    EXPECT_EQ(p.State->StrokeColor, c.Stroke) << c.Content;
  }
  TPDFProcessor& p = Exec("/CS1 cs /CS2 CS /Pattern cs", res);
  EXPECT_EQ(p.State->FillSpaceKind, 4);
  EXPECT_EQ(p.State->StrokeSpaceKind, 2);  // the resource names DeviceGray
  EXPECT_NE(p.State->StrokeSpace, nullptr);
  EXPECT_EQ(Exec("1 0 0 rg").State->FillSpaceKind, 1);
  EXPECT_TRUE(Exec("1 0 0 rg").StyleChanged);
  EXPECT_FALSE(Exec("0 0 0 rg").StyleChanged);
}

TEST_F(PaintFixture, PathConstruction) {
  // m with one operand leaves the path as it was.
  TPDFProcessor& p = Exec("0 0 m 5 m 10 10 l");
  EXPECT_EQ(U8(p.Path.AsString()), "M0 0l10 10 ") << U8(p.Path.AsString());
  EXPECT_NEAR(Exec("0 0 m").Path.Tolerance, 0.04, 1e-6);
  // n drops the path; a clip waits for it and keeps it untransformed.
  const std::string svg = Page("10 10 20 20 re W f 12 12 5 5 re f");
  EXPECT_NE(svg.find("<clipPath id=\"cl0\"><path d=\"M13.33 1042.67h26.6667 v-26.6666 h-26.6667 z\"/>"),
            std::string::npos)
      << svg;
}
