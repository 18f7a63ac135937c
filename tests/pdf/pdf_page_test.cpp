// Page sizes, rotation and inheritance, the page block and the style sheet.
#include <gtest/gtest.h>

#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_page.h"
#include "pdf_html_test_util.h"

using namespace ht;
using pdftest::PagesFile;
using pdftest::U8;

namespace {

// Page holds entries for the page's own dictionary and Tree those for the Pages node above it.
// Width and Height are expected in CSS pixels, after rotation.
struct SizeCase {
  std::string Page, Tree;
  float Width, Height;
  int Rotate;
};

}  // namespace

// Points become pixels by 96/72, so 612 by 792 gives 816 by 1056. A quarter turn swaps the sides,
// and Rotate is brought into 0 to 359: 450 gives 90 and -90 gives 270. A box with its corners in
// the other order has the same size. A missing or unreadable box gives the default of 793.7 by
// 1122.5, close to A4.
TEST(PDFPage, SizesAndRotation) {
  const SizeCase cases[] = {
      {"/MediaBox [0 0 612 792]", "", 816, 1056, 0},
      {"/MediaBox [0 0 612 792] /Rotate 90", "", 1056, 816, 90},
      {"/MediaBox [0 0 612 792] /Rotate 450", "", 1056, 816, 90},
      {"/MediaBox [0 0 612 792] /Rotate -90", "", 1056, 816, 270},
      {"/MediaBox [0 0 612 792] /Rotate 180", "", 816, 1056, 180},
      {"/MediaBox [0 0 612 792] /Rotate -270", "", 1056, 816, 90},
      {"/MediaBox [0 0 595 842]", "", 793.3333f, 1122.6666f, 0},
      {"/MediaBox [0 792 612 0]", "", 816, 1056, 0},
      {"", "/MediaBox [0 0 200 100] /Rotate 90", 133.3333f, 266.6666f, 90},
      {"", "", 793.7f, 1122.5f, 0},
      {"/MediaBox [0 0 a]", "", 793.7f, 1122.5f, 0},
  };
  for (const SizeCase& c : cases) {
    TPDFDocument doc;
    // The middle argument, for extra objects, stays empty; the third puts c.Tree into the Pages
    // node, where the page has to inherit it from.
    doc.LoadFromBytes(PagesFile({c.Page}, {}, c.Tree));
    ASSERT_EQ(doc.PageCount(), 1) << c.Page;
    const TPDFPage& p = *doc.GetPage(0);
    EXPECT_NEAR(p.Width, c.Width, 0.01) << c.Page << c.Tree;
    EXPECT_NEAR(p.Height, c.Height, 0.01) << c.Page << c.Tree;
    EXPECT_EQ(p.Rotate, c.Rotate) << c.Page;
  }
}

// PDF counts y upwards from the bottom, the page block downwards from the top. In the shifted box
// the point 100, 200 is the lower left corner, so it lands at 0, 1056. After a turn of 90 the
// bottom edge is the left edge: 612, 0 goes to 0, 816.
TEST(PDFPage, MatrixMapsTheBoxToThePage) {
  struct Case {
    std::string Page;
    TPointF In, Out;
  } cases[] = {
      {"/MediaBox [0 0 612 792]", {0, 0}, {0, 1056}},
      {"/MediaBox [0 0 612 792]", {612, 792}, {816, 0}},
      {"/MediaBox [100 200 712 992]", {100, 200}, {0, 1056}},
      {"/MediaBox [0 792 612 0]", {0, 792}, {0, 0}},
      // Turned clockwise: the bottom-left corner goes to the top-left.
      {"/MediaBox [0 0 612 792] /Rotate 90", {0, 0}, {0, 0}},
      {"/MediaBox [0 0 612 792] /Rotate 90", {612, 0}, {0, 816}},
      {"/MediaBox [0 0 612 792] /Rotate 180", {0, 0}, {816, 0}},
      {"/MediaBox [0 0 612 792] /Rotate 270", {0, 0}, {1056, 816}},
  };
  for (const Case& c : cases) {
    TPDFDocument doc;
    doc.LoadFromBytes(PagesFile({c.Page}));
    // The matrix includes the scale to pixels, the box's offset and the rotation, so a point in
    // page space needs no further step.
    const TPointF p = doc.GetPage(0)->Matrix.TransformPoint(c.In);
    EXPECT_NEAR(p.X, c.Out.X, 0.01) << c.Page << " " << c.In.X << "," << c.In.Y;
    EXPECT_NEAR(p.Y, c.Out.Y, 0.01) << c.Page << " " << c.In.X << "," << c.In.Y;
  }
}

// MediaBox, Resources and Rotate come from the nearest node of the whole Parent chain.
TEST(PDFPage, InheritsAlongTheParentChain) {
  // The page's direct parent, object 5, has none of the three entries, so a search that stopped
  // one level up would find nothing.
  std::map<int, std::string> objects = {
      {1, "<</Type /Catalog /Pages 2 0 R>>"},
      {2,
       "<</Type /Pages /Kids [5 0 R] /Count 1 /MediaBox [0 0 300 150] /Rotate 90 /Resources <</X "
       "1>>>>"},
      {5, "<</Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1>>"},
      {3, "<</Type /Page /Parent 5 0 R>>"},
  };
  TPDFDocument doc;
  doc.LoadFromBytes(pdftest::Build(objects).Bytes);
  ASSERT_EQ(doc.PageCount(), 1);
  const TPDFPage& p = *doc.GetPage(0);
  // The 300 by 150 points make 400 by 200 pixels, and the inherited quarter turn swaps them.
  EXPECT_NEAR(p.Width, 200, 0.01);
  EXPECT_NEAR(p.Height, 400, 0.01);
  EXPECT_EQ(p.Rotate, 90);
  ASSERT_NE(p.Resources(), nullptr);
  EXPECT_TRUE(p.Resources()->HasKey("X"));
}

// A Parent loop ends: the page keeps the default size.
TEST(PDFPage, ParentLoopEnds) {
  // Nodes 2 and 5 name each other as parent and neither has a MediaBox, so a search up the chain
  // without an end condition would go round forever.
  std::map<int, std::string> objects = {
      {1, "<</Type /Catalog /Pages 2 0 R>>"},
      {2, "<</Type /Pages /Kids [3 0 R] /Count 1 /Parent 5 0 R>>"},
      {5, "<</Type /Pages /Parent 2 0 R>>"},
      {3, "<</Type /Page /Parent 2 0 R>>"},
  };
  TPDFDocument doc;
  doc.LoadFromBytes(pdftest::Build(objects).Bytes);
  ASSERT_EQ(doc.PageCount(), 1);
  EXPECT_NEAR(doc.GetPage(0)->Width, 793.7, 0.01);
}

// Orientation and size are those of the turned page. The section keeps two decimals while the div
// is rounded to whole pixels: 842 points are 1122.67 in one and 1123 in the other. Pages are
// numbered from 0 in the ids and in index.
TEST(PDFPage, BlockStartsWithSectionAndDiv) {
  TPDFDocument doc;
  doc.LoadFromBytes(PagesFile({"/MediaBox [0 0 612 792]", "/MediaBox [0 0 595 842] /Rotate 90"}));
  const std::string html = U8(doc.AsHTML());
  // Searching backwards from position 0 can match only at the start, so this tests that the output
  // begins with the text.
  EXPECT_EQ(html.rfind("<doc-section size=\"816px 1056px portrait\"/><div class=\"part pdfpage\" "
                       "orientation=\"portrait\" _toc_id=\"pdfpage0\" index=\"0\" id=\"pdfpage0\" "
                       "style=\"width:816px;height:1056px;\">\r\n<svg ",
                       0),
            0u)
      << html.substr(0, 300);
  EXPECT_NE(
      html.find("<doc-section size=\"1122.67px 793.33px landscape\"/><div class=\"part pdfpage\" "
                "orientation=\"landscape\" _toc_id=\"pdfpage1\" index=\"1\" id=\"pdfpage1\" "
                "style=\"width:1123px;height:793px;\">\r\n"),
      std::string::npos)
      << html;
  // A page without drawing: the style element alone inside its svg.
  EXPECT_NE(
      html.find(
          "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
          "width=\"100%\" height=\"100%\"><style>image {position:absolute;left:0px;top:0px;"
          "width:1px;height:1px;transform-origin:0 0}</style></svg>\r\n</div></doc-section>"),
      std::string::npos);
  // The same size unturned, in a document of its own so that its section comes first in the
  // output.
  TPDFDocument a4;
  a4.LoadFromBytes(PagesFile({"/MediaBox [0 0 595 842]"}));
  EXPECT_EQ(U8(a4.AsHTML()).rfind("<doc-section size=\"793.33px 1122.67px portrait\"/>", 0), 0u);
}

// A space goes before each part that has data, and the empty stream adds none. Without it "0 0 m"
// and "10 0 l S" would run together as "m10", and the path would be lost.
TEST(PDFPage, ContentArrayIsJoinedBySpaces) {
  TPDFDocument doc;
  doc.LoadFromBytes(
      PagesFile({"/Contents [5 0 R 6 0 R 7 0 R]"}, {{5, pdftest::Stream("", "0 0 m")},
                                                    {6, pdftest::Stream("", "")},
                                                    {7, pdftest::Stream("", "10 0 l S")}}));
  TPDFPage& p = *doc.GetPage(0);
  // ContentData is filled by this call, so it has to come before the comparison.
  p.LoadContents();
  EXPECT_EQ(p.ContentData, " 0 0 m 10 0 l S");
  // Joined, the two parts make one path.
  const std::string svg = U8(p.AsHTML());
  // Ten points are 13.3333 pixels. The page has no MediaBox, so y = 0 lies at the bottom of the
  // default page, at 1122.5. The line needs the start point from object 5 and the end point from
  // object 7.
  EXPECT_NE(svg.find(" ce\" d=\"M0 1122.5h13.3333 \"/>"),
            std::string::npos)
      << svg;
}

// The sheet comes once, before the first section. A known paper size is written by name with its
// orientation, any other in whole pixels.
TEST(PDFPage, StyleSheet) {
  TPDFDocument two;
  two.LoadFromBytes(PagesFile({"/MediaBox [0 0 612 792]", "/MediaBox [0 0 612 792]"}));
  const std::string html = U8(two.AsStyledHTML());
  EXPECT_EQ(
      html.rfind(
          "<style>@page {size:letter portrait; margin:0}\r\n@media screen {.pdfpage{margin:10px;}}",
          0),
      0u)
      << html.substr(0, 200);
  EXPECT_NE(html.find("clipPath path {clip-rule: evenodd}</style><doc-section"), std::string::npos);
  EXPECT_NE(html.find("id=\"pdfpage0\""), std::string::npos);
  EXPECT_NE(html.find("id=\"pdfpage1\""), std::string::npos);
  // Page 0 turned a quarter: the rule takes the turned size of its block.
  TPDFDocument turned;
  turned.LoadFromBytes(PagesFile({"/MediaBox [0 0 612 792] /Rotate 90"}));
  EXPECT_EQ(
      U8(turned.AsStyledHTML()).rfind("<style>@page {size:letter landscape; margin:0}\r\n", 0), 0u);
  // 300 by 200 points match no named paper here, so the rule gets 400px and 266.67 rounded to
  // 267px, without an orientation word.
  TPDFDocument odd;
  odd.LoadFromBytes(PagesFile({"/MediaBox [0 0 300 200]"}));
  EXPECT_EQ(U8(odd.AsStyledHTML()).rfind("<style>@page {size:400px 267px; margin:0}\r\n", 0), 0u);
  // No pages: no @page rule, the fixed rules alone.
  TPDFDocument none;
  // An empty Kids array makes a document that loads but has no page to take a size from. The whole
  // sheet is compared here, so a change to any fixed rule has to be made in this string too.
  none.LoadFromBytes(
      pdftest::Build({{1, "<</Type /Catalog /Pages 2 0 R>>"}, {2, "<</Type /Pages /Kids []>>"}})
          .Bytes);
  EXPECT_EQ(
      U8(none.AsStyledHTML()),
      "<style>@media screen {.pdfpage{margin:10px;}}.pdfpage{position:relative;background:white;"
      "overflow:hidden;transform-origin:50% 50%;} .pdfpage p {position:absolute;white-space:pre;"
      "transform-origin:0 0;margin:0 0;}\r\n.pdfpage .ce {shape-rendering: crispEdges;} .pdfpage "
      ".ann p "
      "{margin:0} .pdfpage a {color:inherit; text-decoration:inherit;} .pdfpage .pdfformfield "
      "{white-space: pre-wrap}.pdfpage image "
      "{position:absolute;left:0px;top:0px;width:1px;height:1px;"
      "transform-origin:0 0} .pdfpage svg {position:absolute;stroke:none;fill:none;white-space:pre}"
      " .pdfpage svg text {white-space:pre} .pdfpage svg text {font-variant-ligatures:none} "
      ".pdfpage svg tspan.lg {font-variant-ligatures:common-ligatures}clipPath path {clip-rule: "
      "evenodd}</style>");
}

// The name is "page", the page's index from 0 and ".txt", and the answer is the page's
// ResourceText as UTF-8. A name without the ending, without a number or with an index past the
// last page gives an empty result, not an exception.
TEST(PDFPage, EmbeddedPageText) {
  TPDFDocument doc;
  doc.LoadFromBytes(PagesFile({"", ""}));
  doc.GetPage(1)->ResourceText = u"Текст";
  EXPECT_EQ(doc.GetEmbeddedData(u"page1.txt"), "Текст");
  EXPECT_EQ(doc.GetEmbeddedData(u"page1"), "");
  EXPECT_EQ(doc.GetEmbeddedData(u"pagex.txt"), "");
  EXPECT_EQ(doc.GetEmbeddedData(u"page9.txt"), "");
  // The HTML is ignored; the call matters for what it does to the pages. Text set by hand doesn't
  // outlast a conversion, and this page, which draws no text, ends up with none.
  doc.AsHTML();
  EXPECT_EQ(doc.GetEmbeddedData(u"page1.txt"), "");
}
