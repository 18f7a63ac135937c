// Header and footer references, comment ranges and the package changes of Delete,
// on small hand-made packages.
#include <gtest/gtest.h>

#include "canvas/canvas.h"
#include "canvas/test_canvas.h"
#include "docx_parts_util.h"

namespace ht {
namespace {

using docx_parts_test::CountOf;
using docx_parts_test::Member;
using docx_parts_test::Package;
using docx_parts_test::Rel;
using docx_parts_test::Rels;
using docx_parts_test::Render;

// Inner is pasted in as raw XML, and kDrawNS goes on the root element, so a fragment passed here
// needs no namespace declarations of its own.
std::string HeaderPart(const std::string& Inner, bool Footer = false) {
  const std::string tag = Footer ? "w:ftr" : "w:hdr";
  return "<" + tag + " " + docx_parts_test::kDrawNS + ">" + Inner + "</" + tag + ">";
}

std::string Para(const std::string& Text) {
  return "<w:p><w:r><w:t>" + Text + "</w:t></w:r></w:p>";
}

// Page size and margins in twentieths of a point, so 15 units make one CSS pixel. The expected
// styles below follow from that: 1440 / 15 = 96px at the sides, 708 / 15 = 47.2, written as 47px,
// for the header, and 600 / 15 = 40px for the footer. A change here means changing those strings
// as well.
const char* kMargins =
    "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
    "w:bottom=\"1440\" "
    "w:left=\"1440\" w:header=\"708\" w:footer=\"600\"/>";

// SectInner lands between the reference and the page size, which is where the titlePg variants go.
// Type is written even when empty, giving an empty w:type attribute and not a missing one.
std::string OneHeaderPackage(const std::string& SectInner, const std::string& Type = "default") {
  return Package(Para("Body") + "<w:sectPr><w:headerReference w:type=\"" + Type +
                     "\" r:id=\"rIdH\"/>" + SectInner + kMargins + "</w:sectPr>",
                 Rel("rIdH", "header", "header1.xml"),
                 {{"word/header1.xml", HeaderPart(Para("Head text"))}});
}

// A header of type first is written only when the section turns titlePg on. A missing element
// counts as off, a bare one as on, and the values 0 and false as off, so the element's presence
// alone must not decide it. The count for an active header is 2 because the section's blocks are
// rendered twice.
TEST(DOCXHeaders, FirstPageNeedsTitlePage) {
  struct Case {
    const char* SectInner;
    size_t Blocks;
  };
  const Case cases[] = {
      {"", 0},
      {"<w:titlePg/>", 2},
      {"<w:titlePg w:val=\"1\"/>", 2},
      {"<w:titlePg w:val=\"0\"/>", 0},
      {"<w:titlePg w:val=\"false\"/>", 0},
  };
  for (const Case& c : cases) {
    const auto r = Render(OneHeaderPackage(c.SectInner, "first"));
    EXPECT_EQ(CountOf(r.HTML, "class=\"pageheader\""), c.Blocks) << c.SectInner << "\n" << r.HTML;
    if (c.Blocks) {
      EXPECT_NE(r.HTML.find("style=\"page:1;"), std::string::npos) << r.HTML;
    } else {
      EXPECT_EQ(r.HTML.find("Head text"), std::string::npos) << r.HTML;
    }
  }
}

// Each reference type maps to a page value in the block's style, and an empty type is treated like
// default: both give page:0. The search string runs from the div into the style, so id and page
// value are checked on the same block.
TEST(DOCXHeaders, PageTypesMarginsAndDistances) {
  struct Case {
    const char* Type;
    const char* Page;
  };
  const Case cases[] = {
      {"default", "page:0;"}, {"even", "page:even;"}, {"odd", "page:odd;"}, {"", "page:0;"}};
  for (const Case& c : cases) {
    const auto r = Render(OneHeaderPackage("", c.Type));
    EXPECT_NE(r.HTML.find(std::string("<div class=\"pageheader\" id=\"rIdH\" style=\"") + c.Page),
              std::string::npos)
        << r.HTML;
    // The second render of the section's blocks comes after its margins are known.
    EXPECT_NE(
        r.HTML.find(
            "padding-left:96px;padding-right:96px;box-sizing:border-box;padding-top:47px;\">"),
        std::string::npos)
        << r.HTML;
    EXPECT_NE(r.HTML.find("Head text"), std::string::npos);
  }
}

// The sectPr inside a paragraph's properties closes the first section, and the one at the end of
// the body describes the second. The footer belongs to the first and the header to the second, so
// each block must carry the page value of its own section, 0 for the first and a different one for
// the second.
TEST(DOCXHeaders, FooterAndSecondSection) {
  const std::string body =
      "<w:p><w:pPr><w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdF\"/>" +
      std::string(kMargins) + "</w:sectPr></w:pPr><w:r><w:t>One</w:t></w:r></w:p>" + Para("Two") +
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/>" + kMargins + "</w:sectPr>";
  const auto r = Render(
      Package(body, Rel("rIdF", "footer", "footer1.xml") + Rel("rIdH", "header", "header1.xml"),
              {{"word/footer1.xml", HeaderPart(Para("Foot"), true)},
               {"word/header1.xml", HeaderPart(Para("Second head"))}}));
  EXPECT_NE(r.HTML.find("<div class=\"pagefooter\" id=\"rIdF\" style=\"page:0;"), std::string::npos)
      << r.HTML;
  EXPECT_NE(r.HTML.find("padding-bottom:40px;\">"), std::string::npos) << r.HTML;
  EXPECT_NE(r.HTML.find("<div class=\"pageheader\" id=\"rIdH\" style=\"page:9922;"),
            std::string::npos)
      << r.HTML;
}

TEST(DOCXHeaders, OwnRelationsOneParseEscapedIdAndLists) {
  // The header's hyperlink-free picture target resolves in its own relationships;
  // here a header part names a relationship id that only its own part holds, and a
  // list opened in it closes at its end.
  const std::string numbering =
      "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt "
      "w:val=\"bullet\"/></w:lvl>"
      "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>";
  // The list item is the header's only paragraph, so no later paragraph can close the list; it has
  // to be closed when the block ends.
  const std::string header = HeaderPart(
      "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>"
      "<w:r><w:t>Item</w:t></w:r></w:p>");
  const std::string body = Para("Body") +
                           "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"a&quot;b\"/>" +
                           kMargins + "</w:sectPr>";
  // The id is escaped in both the reference and the relationship, so after parsing both hold a
  // plain double quote and match. rIdP exists only in the header's own relationship file, not in
  // the main part's.
  std::string zip = Package(
      body, Rel("a&quot;b", "header", "header1.xml") + Rel("rIdN", "numbering", "numbering.xml"),
      {{"word/header1.xml", header},
       {"word/_rels/header1.xml.rels", Rels(Rel("rIdP", "image", "media/p.png"))},
       {"word/numbering.xml", docx_test::NumberingXML(numbering)}});
  auto r = Render(zip);
  EXPECT_NE(r.HTML.find("id=\"a&quot;b\""), std::string::npos) << r.HTML;
  EXPECT_EQ(r.HTML.find("id=\"a\"b\""), std::string::npos);
  // Each rendered block closes its own list.
  EXPECT_EQ(CountOf(r.HTML, "<ul"), CountOf(r.HTML, "</ul>")) << r.HTML;
  // One list end directly before the end of the block for each of the two renders. Equal totals
  // alone would also hold if a list were closed after its block.
  EXPECT_EQ(CountOf(r.HTML, "</ul></div>"), 2u) << r.HTML;

  // One parse for both renders; the relations are the header's own.
  std::vector<TDOCXHeaderFooterNode*> refs;
  ForEachDescendant(r.Doc->MainPart(), u"w:headerReference",
                    [&](THtNode* n) { refs.push_back(dynamic_cast<TDOCXHeaderFooterNode*>(n)); });
  ASSERT_EQ(refs.size(), 1u);
  ASSERT_NE(refs[0], nullptr);
  const THtXMLNode* content = refs[0]->Content();
  ASSERT_NE(content, nullptr);
  ASSERT_NE(refs[0]->Relations(), nullptr);
  EXPECT_EQ(refs[0]->Relations()->GetFileName(u"rIdP"), u"word/media/p.png");
  (void)r.Doc->AsHTML();
  // Another render must leave the same content node in place; a fresh parse would build a new tree
  // with another address.
  EXPECT_EQ(refs[0]->Content(), content);
  EXPECT_EQ(refs[0]->FileName(), u"word/header1.xml");
  EXPECT_EQ(refs[0]->RelsFileName(), u"word/_rels/header1.xml.rels");
}

// Body and header use identical picture markup, both asking for rIdP, so only the relationship
// files tell them apart. With two header renders and one body render the counts must be 2 for
// head.png and 1 for body.png; a header resolving against the main part would give 0 and 3.
TEST(DOCXHeaders, HeaderPictureResolvesInTheHeadersRelations) {
  const std::string pic =
      "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"95250\" "
      "cy=\"95250\"/><a:graphic><a:graphicData><pic:pic>"
      "<pic:blipFill><a:blip r:embed=\"rIdP\"/></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" "
      "y=\"0\"/>"
      "<a:ext cx=\"95250\" "
      "cy=\"95250\"/></a:xfrm></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline>"
      "</w:drawing></w:r></w:p>";
  // The main part's rIdP names another picture: the header must not use it.
  const auto r =
      Render(Package(pic + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/>" +
                         kMargins + "</w:sectPr>",
                     Rel("rIdH", "header", "header1.xml") + Rel("rIdP", "image", "media/body.png"),
                     {{"word/header1.xml", HeaderPart(pic)},
                      {"word/_rels/header1.xml.rels", Rels(Rel("rIdP", "image", "media/head.png"))},
                      {"word/media/head.png", "HEAD"},
                      {"word/media/body.png", "BODY"}}),
             false);
  const size_t header = r.HTML.find("class=\"pageheader\"");
  ASSERT_NE(header, std::string::npos);
  EXPECT_NE(r.HTML.find("src=\"word/media/head.png\"", header), std::string::npos) << r.HTML;
  EXPECT_EQ(CountOf(r.HTML, "src=\"word/media/head.png\""), 2u) << r.HTML;
  EXPECT_EQ(CountOf(r.HTML, "src=\"word/media/body.png\""), 1u) << r.HTML;
}

// The header part refers to itself through its own relationship file, so following that reference
// while rendering would never end. Loop must appear twice, once for each render of the outer
// reference; a higher count would mean the inner one was followed too.
TEST(DOCXHeaders, AHeaderNamingItselfDoesNotRecurse) {
  const std::string self = HeaderPart(
      Para("Loop") + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>");
  const auto r = Render(
      Package(Para("B") + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/>" +
                  kMargins + "</w:sectPr>",
              Rel("rIdH", "header", "header1.xml"),
              {{"word/header1.xml", self},
               {"word/_rels/header1.xml.rels", Rels(Rel("rIdH", "header", "header1.xml"))}}));
  EXPECT_EQ(CountOf(r.HTML, "Loop"), 2u) << r.HTML;
}

TEST(DOCXHeaders, MissingRelationshipRendersEmpty) {
  const auto r =
      Render(Package(Para("B") + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdX\"/>" +
                         kMargins + "</w:sectPr>",
                     "", {}));
  EXPECT_NE(r.HTML.find("<div class=\"pageheader\" id=\"rIdX\""), std::string::npos) << r.HTML;
}

// Deleting the reference has to reach past the XML tree: the header part and its relationship file
// are marked as deleted, and the relationship itself is dropped. The unrelated rIdK is there to
// show that other relationships stay.
TEST(DOCXHeaders, DeleteRemovesPartsAndRelationship) {
  auto r = Render(Package(
      Para("B") + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/>" + kMargins +
          "</w:sectPr>",
      Rel("rIdH", "header", "header1.xml") + Rel("rIdK", "styles", "styles.xml"),
      {{"word/header1.xml", HeaderPart(Para("H"))}, {"word/_rels/header1.xml.rels", Rels("")}}));
  TDOCXHeaderFooterNode* ref = nullptr;
  ForEachDescendant(r.Doc->MainPart(), u"w:headerReference",
                    [&](THtNode* n) { ref = dynamic_cast<TDOCXHeaderFooterNode*>(n); });
  ASSERT_NE(ref, nullptr);
  THtNode* sect = ref->Parent();
  const int32_t before = sect->Count();
  ref->Delete();
  EXPECT_EQ(sect->Count(), before - 1);
  EXPECT_TRUE(r.Doc->IsPackageFileDeleted(u"word/header1.xml"));
  EXPECT_TRUE(r.Doc->IsPackageFileDeleted(u"word/_rels/header1.xml.rels"));
  EXPECT_EQ(r.Doc->CurrentRelations->Target(u"rIdH"), u"");
  EXPECT_EQ(r.Doc->CurrentRelations->Target(u"rIdK"), u"styles.xml");
}

// Comment 0 covers only the word inside, so the abbr element must open at the range start and
// close at its end. Range 7 has no matching comment and must leave its text unwrapped, which is
// why the total is 1.
TEST(DOCXComments, TitleInsideTheRangeOnly) {
  const std::string comments =
      std::string("<w:comments ") + docx_parts_test::kDrawNS +
      "><w:comment w:id=\"0\"><w:p><w:r><w:t>Check &amp; \"fix\"</w:t></w:r></w:p>"
      "</w:comment></w:comments>";
  const std::string body =
      "<w:p><w:r><w:t>before</w:t></w:r><w:commentRangeStart "
      "w:id=\"0\"/><w:r><w:t>inside</w:t></w:r>"
      "<w:commentRangeEnd w:id=\"0\"/><w:r><w:t>after</w:t></w:r>"
      "<w:commentRangeStart w:id=\"7\"/><w:r><w:t>orphan</w:t></w:r><w:commentRangeEnd "
      "w:id=\"7\"/></w:p>";
  const auto r = Render(
      Package(body, Rel("rIdC", "comments", "comments.xml"), {{"word/comments.xml", comments}}));
  EXPECT_NE(r.HTML.find("<abbr title=\"Check &amp; &quot;fix&quot;\">inside</abbr>"),
            std::string::npos)
      << r.HTML;
  EXPECT_EQ(CountOf(r.HTML, "<abbr"), 1u) << r.HTML;
  EXPECT_EQ(r.HTML.find("<abbr title=\"Check &amp; &quot;fix&quot;\">after"), std::string::npos);
}

// An empty Title leaves the title element out altogether. PlotInner and Title are inserted as they
// are, so special characters must arrive already escaped.
std::string ChartPart(const std::string& PlotInner, const std::string& Title) {
  return "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart>" +
         (Title.empty() ? std::string()
                        : "<c:title><c:tx><c:rich><a:p><a:r><a:t>" + Title +
                              "</a:t></a:r></a:p></c:rich></c:tx></c:title>") +
         "<c:plotArea>" + PlotInner + "</c:plotArea></c:chart></c:chartSpace>";
}

// Builds one series with cached points. The point idx counts from 0 in both lists, so Cats[1] and
// Vals[1] belong together. The series idx is 0 in every call, so two series in one plot share it
// and differ only in name, data and position.
std::string Ser(const std::string& Name, const std::vector<std::string>& Cats,
                const std::vector<std::string>& Vals) {
  std::string s = "<c:ser><c:idx val=\"0\"/><c:tx><c:strRef><c:strCache><c:pt idx=\"0\"><c:v>" +
                  Name +
                  "</c:v></c:pt></c:strCache></c:strRef></c:tx><c:cat><c:strRef><c:strCache>";
  for (size_t i = 0; i < Cats.size(); ++i)
    s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + Cats[i] + "</c:v></c:pt>";
  s += "</c:strCache></c:strRef></c:cat><c:val><c:numRef><c:numCache>";
  for (size_t i = 0; i < Vals.size(); ++i)
    s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + Vals[i] + "</c:v></c:pt>";
  return s + "</c:numCache></c:numRef></c:val></c:ser>";
}

std::string ChartBody(const std::string& RelId) {
  return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"5486400\" "
         "cy=\"3200400\"/><a:graphic><a:graphicData>"
         "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"" +
         RelId + "\"/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

// The chart engine measures its labels on the default canvas.
class DOCXCharts : public ::testing::Test {
 protected:
  // DefaultCanvasClass is global, so its previous value is saved before the switch and put back in
  // TearDown; otherwise tests that run later in the same program would keep the test canvas.
  void SetUp() override {
    saved_ = DefaultCanvasClass;
    UseTestCanvasClass();
  }
  void TearDown() override { DefaultCanvasClass = saved_; }
  const THtCanvasClass* saved_ = nullptr;
};

TEST_F(DOCXCharts, MissingRelationshipWritesNothing) {
  const auto r = Render(Package(ChartBody("rIdZ"), "", {}));
  EXPECT_EQ(r.HTML.find("<svg"), std::string::npos) << r.HTML;
}

// Title and series name are passed in escaped form since they are pasted into XML, and the title
// must come out escaped again. Values surface as title attributes, with 7.5 keeping its fraction.
TEST_F(DOCXCharts, BarChartHasTitleNamesAndValues) {
  const std::string plot = "<c:barChart><c:barDir val=\"col\"/>" +
                           Ser("Sales &amp; more", {"Jan", "Feb", "Mar"}, {"12", "30", "7.5"}) +
                           "</c:barChart>";
  const auto r =
      Render(Package(ChartBody("rIdC"), Rel("rIdC", "chart", "charts/chart1.xml"),
                     {{"word/charts/chart1.xml", ChartPart(plot, "Quarter &lt;1&gt;")}}));
  EXPECT_NE(r.HTML.find("<svg"), std::string::npos) << r.HTML;
  EXPECT_NE(r.HTML.find("Quarter &lt;1&gt;"), std::string::npos) << r.HTML;
  EXPECT_NE(r.HTML.find("Feb"), std::string::npos) << r.HTML;
  EXPECT_NE(r.HTML.find("title=\"30\""), std::string::npos) << r.HTML;
  EXPECT_NE(r.HTML.find("title=\"7.5\""), std::string::npos) << r.HTML;
  EXPECT_NE(r.HTML.find("width=\"640\""), std::string::npos) << r.HTML;
}

// Series names reach the legend whether a reference's cache or a literal value
// (c:tx/c:v) gives them; a column plot draws columns, a bar plot bars.
TEST_F(DOCXCharts, SeriesNamesAndBarDirections) {
  // Turns the cached name into a literal one. The text from the opening tag up to, but not
  // including, the closing tag is replaced, so the old closing tag stays and completes the new
  // element.
  std::string literal = Ser("unused", {"Jan", "Feb"}, {"3", "4"});
  literal.replace(literal.find("<c:tx>"), literal.find("</c:tx>") - literal.find("<c:tx>"),
                  "<c:tx><c:v>Pears &amp; co</c:v>");
  for (const char* dir : {"col", "bar"}) {
    const std::string plot = std::string("<c:barChart><c:barDir val=\"") + dir + "\"/>" +
                             Ser("Apples", {"Jan", "Feb"}, {"1", "2"}) + literal + "</c:barChart>";
    const auto r = Render(Package(ChartBody("rIdC"), Rel("rIdC", "chart", "charts/chart1.xml"),
                                  {{"word/charts/chart1.xml", ChartPart(plot, "")}}));
    EXPECT_NE(r.HTML.find("<g class=\"chart-legend-item\" value=\"Apples\">"), std::string::npos) << r.HTML;
    EXPECT_NE(r.HTML.find("<g class=\"chart-legend-item\" value=\"Pears &amp; co\">"), std::string::npos)
        << r.HTML;
    EXPECT_EQ(r.HTML.find("Series 2"), std::string::npos);
    // The opening quote is part of the pattern, so the search for bar cannot be met by vbar. The
    // std::string makes the comparison with dir one of text; two character pointers would compare
    // addresses.
    EXPECT_NE(r.HTML.find(std::string("class=\"") + (dir == std::string("col") ? "vbar" : "bar") + "\""),
              std::string::npos)
        << dir;
  }
}

// A radar plot is not drawn, and not even an element of class chart may remain. Line, pie and area
// plots with the same kind of series do give an svg.
TEST_F(DOCXCharts, OtherPlotsAndEmptyPlots) {
  const std::string other = "<c:radarChart>" + Ser("R", {"a"}, {"1"}) + "</c:radarChart>";
  auto r = Render(Package(ChartBody("rIdC"), Rel("rIdC", "chart", "charts/chart1.xml"),
                          {{"word/charts/chart1.xml", ChartPart(other, "")}}));
  EXPECT_EQ(r.HTML.find("<svg"), std::string::npos) << r.HTML;
  EXPECT_EQ(r.HTML.find("class=\"chart\""), std::string::npos) << r.HTML;
  for (const char* kind : {"c:lineChart", "c:pieChart", "c:areaChart"}) {
    const std::string plot =
        std::string("<") + kind + ">" + Ser("S", {"a", "b"}, {"1", "2"}) + "</" + kind + ">";
    r = Render(Package(ChartBody("rIdC"), Rel("rIdC", "chart", "charts/chart1.xml"),
                       {{"word/charts/chart1.xml", ChartPart(plot, "")}}));
    EXPECT_NE(r.HTML.find("<svg"), std::string::npos) << kind;
  }
}

}  // namespace
}  // namespace ht
