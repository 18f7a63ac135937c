// The DOCX reader on small hand-made packages: property elements to CSS, the root
// parse and its limits, paragraphs and lists, runs and leaves, tables, sections,
// fields, content controls and relationships.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/base/string.h"
#include "core/io/zip_reader.h"
#include "core/values/date_format.h"
#include "css/cascade.h"
#include "css/css_engine.h"
#include "css/element_style.h"
#include "css/styled_node.h"
#include "docx_test_util.h"
#include "office/ooxml/docx_document.h"

namespace ht {
namespace {

using docx_test::Package;

std::string U8(StringView s) {
  return StringToUtf8(s);
}

// Keeps the document beside its HTML, so that a test can still ask the tree, the TOC, the sections
// or the style indexer after rendering.
struct Rendered {
  std::unique_ptr<TDOCXDocument> Doc;
  std::string HTML;
};

// Runs the whole path from package bytes to HTML. Body, Styles and Numbering are XML fragments
// that Package wraps into a DOCX file, and the default limits are too high to be reached by these
// tests.
Rendered Render(const std::string& Body, const std::string& Styles = {},
                const std::string& Numbering = {}, int32_t MaxItems = INT32_MAX,
                int32_t MaxPages = INT32_MAX) {
  Rendered r;
  r.Doc = std::make_unique<TDOCXDocument>();
  // The limits have to be set before LoadfromBytes, since the parse that they bound runs there.
  // Setting them afterwards would leave the full tree in place.
  r.Doc->MaxItems = MaxItems;
  r.Doc->MaxParts = MaxPages;
  // A fixed day number stands in for the clock, so a DATE field renders the same on any day; the
  // date test compares with DateToStr(46000).
  r.Doc->FixedNow = 46000;
  const std::string zip = Package(Body, Styles, Numbering);
  r.Doc->LoadfromBytes(TBytes(zip.begin(), zip.end()));
  r.HTML = U8(r.Doc->AsHTML());
  return r;
}

// Parses one property element on its own, without a document, and returns the collected CSS. The
// declarations come out in order of property name, not of the XML: w:jc followed by w:keepLines
// gives page-break-inside before text-align.
std::string Style(const std::string& XML, bool IsPara = false) {
  THtXMLNode x;
  x.LoadFromString(Utf8ToString(XML));
  TCSSStyleSet s;
  TDOCXNode::ParseStyle(&x, s, nullptr, IsPara);
  return U8(s.AsString());
}

bool Has(const std::string& Text, const std::string& Part) {
  return Text.find(Part) != std::string::npos;
}

// The rows pin the unit of each measure. Indents are twentieths of a point (570 gives 28.5pt),
// font sizes are half points (21 gives 10.5pt), border sizes are eighths of a point (12 gives
// 1.5pt) and pct widths are fiftieths of a percent (5000 gives 100%). Line spacing counts 240 as
// one line of 1.2, so 360 with the auto rule gives 1.8, while the exact rule makes 300 a fixed
// 15pt.
TEST(DOCXStyle, PropertyElementsToCSS) {
  struct Case {
    const char* XML;
    // Tells ParseStyle that the properties belong to a paragraph; in the table a highlight is
    // dropped when this is set.
    bool IsPara;
    const char* CSS;
  };
  // Several rows show which value wins. A strike after an underline replaces it, as both write
  // text-decoration. A left indent of -360 beside a start of 720 ends at 0pt, neither 36pt nor
  // -18pt. A white fill is left out on its own but written after a green one, which it has to
  // cover. A size that isn't a number becomes 0pt, and a font name loses the quote, semicolon,
  // brace and angle bracket that would break the declaration.
  const Case cases[] = {
      {"<w:rPr><w:b w:val=\"off\"/></w:rPr>", false, "font-weight:normal;"},
      {"<w:rPr><w:b/></w:rPr>", false, "font-weight:bold;"},
      {"<w:rPr><w:u w:val=\"double\"/></w:rPr>", false, "text-decoration:underline;"},
      {"<w:rPr><w:u w:val=\"none\"/></w:rPr>", false, "text-decoration:none;"},
      {"<w:rPr><w:u/><w:strike/></w:rPr>", false, "text-decoration:line-through;"},
      {"<w:pPr><w:ind w:start=\"720\" w:left=\"-360\"/></w:pPr>", false, "margin-left:0pt;"},
      {"<w:pPr><w:ind w:hanging=\"360\"/></w:pPr>", false, "text-indent:-18pt;"},
      {"<w:pPr><w:ind w:right=\"570\"/></w:pPr>", false, "padding-right:28.5pt;"},
      {"<w:pPr><w:spacing w:line=\"240\"/></w:pPr>", false, "line-height:1.2;"},
      {"<w:pPr><w:spacing w:line=\"360\" w:lineRule=\"atLeast\"/></w:pPr>", false,
       "line-height:1.7;"},
      {"<w:pPr><w:spacing w:line=\"300\" w:lineRule=\"exact\"/></w:pPr>", false,
       "line-height:15pt;"},
      {"<w:pPr><w:spacing w:line=\"360\" w:lineRule=\"auto\"/></w:pPr>", false, "line-height:1.8;"},
      {"<w:rPr><w:spacing w:line=\"300\" w:lineRule=\"exact\"/></w:rPr>", false, ""},
      {"<w:pPr><w:shd w:fill=\"FFFFFF\"/></w:pPr>", false, ""},
      {"<w:pPr><w:shd w:fill=\"00FF00\"/><w:shd w:fill=\"FFFFFF\"/></w:pPr>", false,
       "background-color:#ffffff;"},
      {"<w:rPr><w:highlight w:val=\"yellow\"/></w:rPr>", false, "background-color:#ffff00;"},
      {"<w:pPr><w:highlight w:val=\"yellow\"/></w:pPr>", true, ""},
      {"<w:pPr><w:pBdr><w:top w:val=\"single\" w:color=\"FF0000\" w:sz=\"12\"/><w:left "
       "w:val=\"single\" w:color=\"FF0000\" w:sz=\"12\"/><w:bottom w:val=\"single\" "
       "w:color=\"FF0000\" w:sz=\"12\"/><w:right w:val=\"single\" w:color=\"FF0000\" "
       "w:sz=\"12\"/></w:pBdr></w:pPr>",
       false, "border:solid #ff0000 1.5pt;"},
      {"<w:pPr><w:pBdr><w:top w:val=\"single\" w:sz=\"8\"/><w:left w:val=\"single\" "
       "w:sz=\"8\"/><w:bottom w:val=\"double\" w:sz=\"8\"/><w:right w:val=\"single\" "
       "w:sz=\"8\"/></w:pBdr></w:pPr>",
       false,
       "border-bottom:double #000000 1pt;border-left:solid #000000 1pt;border-right:solid #000000 "
       "1pt;border-top:solid #000000 1pt;"},
      {"<w:rPr><w:sz w:val=\"21\"/><w:color w:val=\"auto\"/></w:rPr>", false,
       "color:black;font-size:10.5pt;"},
      {"<w:rPr><w:sz w:val=\"x\"/></w:rPr>", false, "font-size:0pt;"},
      {"<w:rPr><w:rFonts w:ascii=\"Evil'; }&lt;x\"/></w:rPr>", false, "font-family:'Evil x';"},
      {"<w:pPr><w:jc w:val=\"both\"/><w:keepLines/></w:pPr>", false,
       "page-break-inside:avoid;text-align:justify;"},
      {"<w:tcPr><w:tcW w:w=\"5000\" w:type=\"pct\"/><w:vAlign w:val=\"center\"/></w:tcPr>", false,
       "vertical-align:middle;width:100%;"},
      {"<w:rPr><w:vertAlign w:val=\"superscript\"/><w:vanish w:val=\"0\"/></w:rPr>", false,
       "vertical-align:super;"},
  };
  for (const Case& c : cases) EXPECT_EQ(Style(c.XML, c.IsPara), c.CSS) << c.XML;
}

TEST(DOCXTree, ElementClassesIgnoreCase) {
  // The lookups below depend on the registered classes, so the registration comes first. Names
  // such as w:pPr, which need no behaviour of their own, get the plain TDOCXNode class.
  RegisterDOCXElementClasses();
  TDOCXNode n;
  EXPECT_EQ(n.GetElementClass(u"W:P", nullptr), &TDOCXPNode::StaticClass());
  EXPECT_EQ(n.GetElementClass(u"w:instrText", nullptr), &TDOCXInstrNode::StaticClass());
  EXPECT_EQ(n.GetElementClass(u"m:oMathPara", nullptr), &TDOCXNode::StaticClass());
  EXPECT_EQ(n.GetElementClass(u"w:pPr", nullptr), &TDOCXNode::StaticClass());
}

// Makes n paragraphs with the texts p0, p1 and so on. With sectInFirst the first one carries
// section properties, which in WordprocessingML end a section at that paragraph.
std::string Paras(int n, bool sectInFirst = false) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += "<w:p>";
    if (i == 0 && sectInFirst) s += "<w:pPr><w:sectPr/></w:pPr>";
    s += "<w:r><w:t>p" + std::to_string(i) + "</w:t></w:r></w:p>";
  }
  return s;
}

// MaxItems counts body children, so 3 keeps three of ten paragraphs. MaxParts counts sections, so
// 1 stops after the first paragraph, which closes a section. The third case has the same break
// without a limit and keeps all ten, which shows that the break alone cuts nothing.
TEST(DOCXTree, RootParseLimits) {
  Rendered a = Render(Paras(10), {}, {}, 3);
  EXPECT_EQ(a.Doc->Body()->Count(), 3);
  Rendered b = Render(Paras(10, true), {}, {}, INT32_MAX, 1);
  EXPECT_EQ(b.Doc->Body()->Count(), 1);
  Rendered c = Render(Paras(10, true));
  EXPECT_EQ(c.Doc->Body()->Count(), 10);
}

TEST(DOCXTree, MismatchedTagIsAnError) {
  // The closing w:r meets an open w:p. The reader has to throw here instead of repairing the tree.
  TDOCXDocument doc;
  EXPECT_THROW(doc.LoadMainPartXML(u"<w:document><w:body><w:p></w:r></w:body></w:document>"),
               EHtXML);
}

// The style names and ids differ on purpose: the style with the id Other is named "heading 3", and
// the rendered level must follow the name.
const char* kHeadingStyles =
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
    "<w:rPr><w:b/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Other\"><w:name w:val=\"heading 3\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"TOC2\"><w:name w:val=\"toc 2\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"TOCHeading\"><w:name w:val=\"TOC "
    "Heading\"/></w:style>";

TEST(DOCXParagraph, HeadingsAndTOC) {
  Rendered r = Render(
      "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>T</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:pStyle w:val=\"Other\"/></w:pPr><w:r><w:t>U</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:pStyle w:val=\"TOC2\"/></w:pPr><w:r><w:t>Entry &amp; more</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:pStyle w:val=\"TOCHeading\"/></w:pPr><w:r><w:t>Contents</w:t></w:r></w:p>",
      kHeadingStyles);
  // The class is asked from the indexer because a style with properties may be written under
  // another class name than its s_ name. Other has no properties and appears as s_Other.
  const std::string cls = U8(r.Doc->StyleIndexer.ResolveClassName(u"s_Heading1"));
  EXPECT_TRUE(Has(r.HTML, "<h1 class=\"" + cls + "\">")) << r.HTML;
  EXPECT_TRUE(Has(r.HTML, "<h3 class=\"s_Other\">")) << r.HTML;
  // The style "toc 2" makes an entry of level 2, while "TOC Heading" makes none, so one entry is
  // left of the two paragraphs. The title is held as escaped HTML, ready to be written out.
  ASSERT_EQ(r.Doc->TOC.size(), 1u);
  EXPECT_EQ(r.Doc->TOC[0].Level, 2);
  EXPECT_EQ(U8(r.Doc->TOC[0].Title), "Entry &amp; more");
}

// One numbering with two levels: decimal with the marker "1." and letters with the marker "a)".
// Items refer to it through numId 3, which points to the abstract numbering 0.
const char* kDecimal =
    "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
    "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl>"
    "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerLetter\"/>"
    "<w:lvlText w:val=\"%2)\"/></w:lvl></w:abstractNum>"
    "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"0\"/></w:num>";

// One list paragraph; level is zero-based, as in w:ilvl, and numId must exist in the numbering
// part passed to Render for a list to appear.
std::string Item(int level, const char* text, int numId = 3) {
  return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(level) + "\"/><w:numId w:val=\"" +
         std::to_string(numId) + "\"/></w:numPr></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

TEST(DOCXParagraph, ListsNestAndClose) {
  Rendered r = Render(Item(0, "a") + Item(1, "b") + Item(1, "c") + Item(0, "d"), {}, kDecimal);
  const std::string ol0 =
      "<ol start=\"1\" class=\"lfm3_0\" style=\"list-style-position:inside;marker-offset:1em;"
      "list-style-type:decimal;\">";
  const std::string ol1 =
      "<ol start=\"1\" class=\"lfm3_1\" style=\"list-style-position:inside;marker-offset:1em;"
      "list-style-type:lower-alpha;\">";
  // The whole output is compared, because the order of the tags is the point. The inner list
  // stands directly in the outer one after the closed item "a", and "d" closes the inner list and
  // goes on in the outer one without a new ol.
  EXPECT_EQ(r.HTML,
            "<div class=\"docbody\">" + ol0 + "<li class=\"\">a</li>" + ol1 +
                "<li class=\"\">b</li><li class=\"\">c</li></ol><li class=\"\">d</li></ol></div>")
      << r.HTML;
}

// The plain paragraph closes the list. The next item is the second of its numbering but no longer
// stands in an open list, so its marker is written as text, "2. b". The last paragraph has numId
// 0, which means no numbering, and as an empty paragraph it gets a non-breaking space to keep its
// height.
TEST(DOCXParagraph, InterruptedListCarriesItsMarker) {
  Rendered r = Render(Item(0, "a") + "<w:p><w:r><w:t>plain</w:t></w:r></w:p>" + Item(0, "b") +
                          "<w:p><w:pPr><w:numPr><w:numId w:val=\"0\"/></w:numPr></w:pPr></w:p>",
                      {}, kDecimal);
  EXPECT_TRUE(Has(r.HTML, "</li></ol><div class=\"docpara \">plain</div>")) << r.HTML;
  EXPECT_TRUE(Has(r.HTML, "<div class=\"docpara \">2. b</div>")) << r.HTML;
  EXPECT_TRUE(Has(r.HTML, "<div class=\"docpara \">&nbsp;</div>")) << r.HTML;
}

// No later paragraph is there to close the lists, so the end of the body must close both levels
// before its own div.
TEST(DOCXParagraph, ListOpenAtTheEndIsClosed) {
  Rendered r = Render(Item(0, "a") + Item(1, "b"), {}, kDecimal);
  EXPECT_TRUE(Has(r.HTML, "</li></ol></ol></div>")) << r.HTML;
}

// numId 1 leads to the decimal numbering, and numIds 2 and 3 share the bullet one. That lets a
// test put items of different lists at the same or at neighbouring levels.
const char* kTwoLists =
    "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/>"
    "<w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
    "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"bullet\"/></w:lvl>"
    "<w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/></w:lvl></w:abstractNum>"
    "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
    "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>"
    "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"1\"/></w:num>";

TEST(DOCXParagraph, ListsOfOtherNumberingsNestOrReplace) {
  // A bullet list one level below a numbered item nests in it; the numbered list
  // goes on after it. Another list at the same level replaces the open one.
  Rendered r =
      Render(Item(0, "a", 1) + Item(1, "b", 2) + Item(0, "c", 1) + Item(0, "d", 3), {}, kTwoLists);
  const std::string ol =
      "<ol start=\"1\" class=\"lfm1_0\" style=\"list-style-position:inside;"
      "marker-offset:1em;list-style-type:decimal;\">";
  EXPECT_EQ(r.HTML, "<div class=\"docbody\">" + ol +
                        "<li class=\"\">a</li><ul style=\"list-style-type: "
                        "disk\"><li class=\"\">b</li></ul><li class=\"\">c</li></ol><ul style=\""
                        "list-style-type: disk\"><li class=\"\">d</li></ul></div>")
      << r.HTML;
}

// The cell's list has numId 1 but shares abstract numbering 0 with the outer list, so its count
// goes on and it starts at 2. It must be closed before the cell ends, while the outer list stays
// open across the table and takes "b" as its next item.
TEST(DOCXParagraph, ListsOpenedInACellCloseThere) {
  Rendered r = Render(
      Item(0, "a") + "<w:tbl><w:tr><w:tc>" + Item(0, "in", 1) + "</w:tc></w:tr></w:tbl>" +
          Item(0, "b"),
      {}, std::string(kDecimal) + "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
  EXPECT_TRUE(Has(r.HTML, "<td><ol start=\"2\" class=\"lfm1_0\"")) << r.HTML;
  EXPECT_TRUE(Has(r.HTML, "in</li></ol></td></tr></table><li class=\"\">b</li></ol></div>"))
      << r.HTML;
}

// Neighbouring paragraphs with equal borders are drawn as one box: a wrapping div takes the border
// and the paragraphs inside get border:none. Without this, two boxes would stand on top of each
// other. A single paragraph keeps its border and needs no wrapper.
TEST(DOCXParagraph, BorderAndFrameGroups) {
  const std::string bdr =
      "<w:pBdr><w:top w:val=\"single\" w:sz=\"8\"/><w:left w:val=\"single\" w:sz=\"8\"/>"
      "<w:bottom w:val=\"single\" w:sz=\"8\"/><w:right w:val=\"single\" w:sz=\"8\"/></w:pBdr>";
  const std::string p = "<w:p><w:pPr>" + bdr + "</w:pPr><w:r><w:t>x</w:t></w:r></w:p>";
  Rendered two = Render(p + p);
  EXPECT_TRUE(Has(two.HTML,
                  "<div style=\"border:solid #000000 1pt;\"><div class=\"docpara \" "
                  "style=\"border:none;\">x</div><div class=\"docpara \" "
                  "style=\"border:none;\">x</div></div>"))
      << two.HTML;
  Rendered one = Render(p);
  EXPECT_TRUE(Has(one.HTML, "<div class=\"docpara \" style=\"border:solid #000000 1pt;\">x</div>"))
      << one.HTML;
  // The frame values are twentieths of a point, so a width of 2000 is 100pt and an x of 100 is
  // 5pt. Three equal frames share one div, and the fourth, whose properties differ, starts its
  // own, even though it is alone.
  const std::string f1 =
      "<w:p><w:pPr><w:framePr w:w=\"2000\" w:x=\"100\"/></w:pPr><w:r><w:t>f</w:t></w:r></w:p>";
  const std::string f2 =
      "<w:p><w:pPr><w:framePr w:w=\"3000\"/></w:pPr><w:r><w:t>g</w:t></w:r></w:p>";
  Rendered fr = Render(f1 + f1 + f1 + f2);
  EXPECT_TRUE(Has(fr.HTML,
                  "<div style=\"left:5pt;width:100pt;\"><div class=\"docpara \">f</div>"
                  "<div class=\"docpara \">f</div><div class=\"docpara \">f</div></div>"
                  "<div style=\"width:150pt;\"><div class=\"docpara \">g</div></div>"))
      << fr.HTML;
}

TEST(DOCXParagraph, TabOffset) {
  TDOCXDocument doc;
  doc.LoadMainPartXML(Utf8ToString(docx_test::DocumentXML(
      "<w:p/><w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"1440\"/></w:tabs>"
      "<w:ind w:left=\"720\"/></w:pPr></w:p>")));
  auto* p0 = dynamic_cast<TDOCXPNode*>(doc.Body()->GetNode(0));
  auto* p1 = dynamic_cast<TDOCXPNode*>(doc.Body()->GetNode(1));
  ASSERT_TRUE(p0 && p1);
  // Both results are 48 pixels but arise in different ways. The first paragraph has no tab stops
  // and gets the half-inch step. The second has a stop at 1440 (96 pixels) and an indent of 720
  // (48 pixels), and the offset counts from the indent: 96 - 48.
  EXPECT_EQ(p0->TabOffset(0), 48);
  EXPECT_EQ(p1->TabOffset(0), 48);
}

// One paragraph holds the leaf elements together, so the checks also see how neighbouring runs
// join. In the PAGE field, the runs between "separate" and "end" are the stored result, which the
// page number span replaces.
TEST(DOCXRun, LeavesAndFields) {
  Rendered r = Render(
      "<w:p><w:r><w:sym w:font=\"Wingdings\" w:char=\"F0E0\"/></w:r>"
      "<w:r><w:checkBox><w:checked/></w:checkBox></w:r>"
      "<w:r><w:checkBox><w:checked w:val=\"0\"/></w:checkBox></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>7</w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
      "<w:r><w:br w:type=\"page\"/><w:br w:type=\"column\"/><w:cr/><w:tab/></w:r>"
      "<w:r><w:rPr/><w:t>&lt;plain&gt;</w:t></w:r></w:p>");
  // The character F0E0 lies in the private range used for symbol fonts. The output keeps its low
  // byte, 0xE0 or 224, and leaves the font to give the glyph.
  EXPECT_TRUE(Has(r.HTML, "<span style=\"font-family: 'Wingdings'\">&#224;</span>")) << r.HTML;
  EXPECT_TRUE(Has(r.HTML, "&#9745;&#9744;")) << r.HTML;
  EXPECT_TRUE(Has(r.HTML, "<span class=\"pagenum\"/>")) << r.HTML;
  // The 7 is the page number stored in the file; it must not appear beside the live one.
  EXPECT_FALSE(Has(r.HTML, ">7<")) << r.HTML;
  EXPECT_TRUE(Has(r.HTML, "<div style=\"page-break-before: always;\"></div><br/><br/>&#9;"))
      << r.HTML;
  // The text is followed directly by the end of the paragraph, so a run whose w:rPr is empty
  // leaves no span to close.
  EXPECT_TRUE(Has(r.HTML, "&lt;plain&gt;</div>")) << r.HTML;
}

TEST(DOCXRun, SetTextSplitsAtLineBreaks) {
  TDOCXDocument doc;
  doc.LoadMainPartXML(Utf8ToString(docx_test::DocumentXML("<w:p/>")));
  auto* p = dynamic_cast<TDOCXPNode*>(doc.Body()->GetNode(0));
  TDOCXRNode* r = p->AddSpan();
  r->SetText(u"a\r\nb");
  // The pair \r\n counts as one break, not two, and the break stands in a w:t of its own between
  // the texts.
  EXPECT_EQ(U8(r->Code()), "<w:r><w:rPr/><w:t>a</w:t><w:t><w:br/></w:t><w:t>b</w:t></w:r>");
  r->SetText(u" lead");
  // A second SetText replaces the first text and its breaks instead of adding to them. The leading
  // space needs xml:space="preserve", since readers may drop it otherwise.
  EXPECT_EQ(U8(r->Code()), "<w:r><w:rPr/><w:t xml:space=\"preserve\"> lead</w:t></w:r>");
  r->SetVerticalAlign(TVAlign::vaSub);
  // This alignment has no counterpart among the run's properties, so the call leaves the subscript
  // set before as it is and adds no second element; the count of one below checks that.
  r->SetVerticalAlign(TVAlign::vaTextTop);
  EXPECT_EQ(U8(r->GetNode1(u"w:rPr/w:vertAlign/@w:val")), "subscript");
  EXPECT_EQ(r->Props()->Count(), 1);
}

std::string Cell(const std::string& pr, const std::string& text) {
  return "<w:tc><w:tcPr>" + pr + "</w:tcPr><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:tc>";
}

// The grid has three columns, and the rows reach them by different ways: a cell merged down over
// three rows, spans of two, a span that isn't a number and a row that skips two columns.
// Continuation cells of a vertical merge are left out, and their number goes into the rowspan of
// the starting cell.
TEST(DOCXTable, WidthsMarginsSpansAndGrid) {
  const std::string tbl =
      "<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/><w:tblCellMar>"
      "<w:top w:w=\"108\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/>"
      "<w:bottom w:w=\"108\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar>"
      "</w:tblPr><w:tblGrid><w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"x\"/><w:gridCol/></w:tblGrid>"
      "<w:tr>" +
      Cell("<w:vMerge w:val=\"restart\"/>", "A") + Cell("<w:gridSpan w:val=\"2\"/>", "B") +
      "</w:tr>"
      "<w:tr>" +
      Cell("<w:vMerge/>", "hidden") + Cell("", "C") + Cell("<w:gridSpan w:val=\"x\"/>", "D") +
      "</w:tr>"
      "<w:tr>" +
      Cell("<w:vMerge/>", "hidden") + Cell("<w:gridSpan w:val=\"2\"/>", "E") +
      "</w:tr>"
      "<w:tr><w:trPr><w:gridBefore w:val=\"2\"/><w:trHeight w:val=\"300\"/></w:trPr>" +
      Cell("", "F") +
      "</w:tr>"
      "</w:tbl>";
  Rendered r = Render(tbl);
  EXPECT_TRUE(Has(r.HTML, "<table id=\"_t1\" style=\"border-collapse: collapse;width:100%;;\">"))
      << r.HTML;
  // A margin of 108 twentieths of a point is 5.4pt or 7.2 pixels. Four equal sides fold into one
  // padding value.
  EXPECT_TRUE(Has(r.HTML, "<td rowspan=\"3\" style=\"padding:7.2px;\">")) << r.HTML;
  EXPECT_TRUE(Has(r.HTML, "<td colspan=\"2\" style=\"padding:7.2px;\">")) << r.HTML;
  EXPECT_FALSE(Has(r.HTML, "hidden")) << r.HTML;
  // gridBefore 2 becomes two empty cells, which push "F" into the third column. The height of 300
  // is 15pt, so 20 pixels.
  EXPECT_TRUE(
      Has(r.HTML, "<tr style=\"height:20px\"><td></td><td></td><td style=\"padding:7.2px;\">"))
      << r.HTML;
  EXPECT_TRUE(Has(r.HTML, "D</div></td></tr>")) << r.HTML;
  // 1440 is one inch, so 96 pixels. A width that isn't a number gives 0, while a missing one
  // leaves the attribute out.
  EXPECT_TRUE(Has(r.HTML, "<col width=\"96\"/><col width=\"0\"/><col/></table>")) << r.HTML;
  // The same margins on two sides have to stay separate paddings, since top and bottom are not
  // set. The width in dxa is 4320 / 20 = 216pt.
  const std::string mar =
      "<w:tbl><w:tblPr><w:tblW w:w=\"4320\" w:type=\"dxa\"/><w:tblCellMar><w:left w:w=\"108\" "
      "w:type=\"dxa\"/>"
      "<w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tr>" +
      Cell("", "x") + "</w:tr></w:tbl>";
  Rendered m = Render(mar);
  EXPECT_TRUE(Has(m.HTML, "width:216pt;;")) << m.HTML;
  EXPECT_TRUE(Has(m.HTML, "<td style=\"padding-left:7.2px;padding-right:7.2px;\">")) << m.HTML;
}

TEST(DOCXTable, BandingAndSharedCellClass) {
  const std::string styles =
      "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:tblPr><w:tblBorders>"
      "<w:top w:val=\"single\" w:sz=\"4\"/><w:left w:val=\"single\" w:sz=\"4\"/>"
      "<w:bottom w:val=\"single\" w:sz=\"4\"/><w:right w:val=\"single\" "
      "w:sz=\"4\"/></w:tblBorders></w:tblPr>"
      "<w:tblStylePr w:type=\"band1Horz\"><w:tcPr><w:shd "
      "w:fill=\"EEEEEE\"/></w:tcPr></w:tblStylePr>"
      "<w:tblStylePr w:type=\"band2Horz\"><w:tcPr><w:shd "
      "w:fill=\"DDDDDD\"/></w:tcPr></w:tblStylePr>"
      "</w:style>";
  // Builds a table with the given number of rows. The table also has w:tblPr and w:tblGrid as
  // children, so its child count is the number of rows plus two.
  const auto table = [&](int rows) {
    std::string t =
        "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/><w:tblLook "
        "w:noVBand=\"1\"/></w:tblPr><w:tblGrid/>";
    for (int i = 0; i < rows; ++i) t += "<w:tr>" + Cell("", "c" + std::to_string(i)) + "</w:tr>";
    return t + "</w:tbl>";
  };
  // With 19 children the border is repeated in the style of each cell. One more row brings the
  // table to 20, where the cells' common border moves into a shared class and just the band colour
  // stays inline.
  Rendered small = Render(table(17), styles);  // 19 children
  EXPECT_TRUE(Has(small.HTML, "<td style=\"border:solid #000000 .5pt;background-color:#dddddd;\">"))
      << small.HTML;
  EXPECT_TRUE(Has(small.HTML, "<td style=\"border:solid #000000 .5pt;background-color:#eeeeee;\">"))
      << small.HTML;
  Rendered large = Render(table(18), styles);  // 20 children
  // Indexing a style text that is already known must return the class given to it during
  // rendering, which is how the test learns the name.
  const std::string cls = U8(large.Doc->StyleIndexer.IndexStyle(u"border:solid #000000 .5pt;"));
  EXPECT_TRUE(Has(large.HTML, "<td class=\"" + cls + "\" style=\"background-color:#dddddd;\">"))
      << large.HTML;
}

TEST(DOCXTable, RowIndexDuringAndAfterRendering) {
  // The rows' indexes are numbered while the table renders (the banding of 2,000 rows
  // asks 6,000 times); asked afterwards, after the rows changed, they count again.
  std::string t = "<w:tbl><w:tblPr/><w:bookmarkStart w:id=\"1\" w:name=\"b\"/>";
  for (int i = 0; i < 3; ++i) t += "<w:tr>" + Cell("", "c" + std::to_string(i)) + "</w:tr>";
  Rendered r = Render(t + "</w:tbl>");
  auto* table = dynamic_cast<TDOCXTableNode*>(r.Doc->Body()->GetNode(0));
  ASSERT_NE(table, nullptr);
  // The children are w:tblPr, the bookmark and then three rows, so the last row is child 4 but row
  // 2, and child 2 is row 0. Row() has to count rows and pass over other children.
  auto* last = dynamic_cast<TDOCXTableRowNode*>(table->GetNode(table->Count() - 1));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Row(), 2);
  auto* first = dynamic_cast<TDOCXTableRowNode*>(table->GetNode(2));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Row(), 0);
  TDOCXTableRowNode* added = table->AddRow();
  // The new row was last, with index 3, and now changes places with the first. Indexes kept from
  // rendering would be stale here, so both rows must be counted anew.
  table->Exchange(added, first);
  EXPECT_EQ(added->Row(), 0);
  EXPECT_EQ(first->Row(), 3);
}

// The setters work on a table without a document and create the missing property elements on the
// way. Repeated calls for the width rewrite the same w:tblW, including its type.
TEST(DOCXTable, Builders) {
  TDOCXTableNode t;
  t.SetTableWidth(u"50%");
  // Percent is stored in fiftieths, so 50% becomes 2500. Below, points count 20 units (12pt gives
  // 240) and pixels 15 (96px gives 1440), both under the type dxa.
  EXPECT_EQ(U8(t.GetNode1(u"w:tblPr/w:tblW/@w:w")), "2500");
  EXPECT_EQ(U8(t.GetNode1(u"w:tblPr/w:tblW/@w:type")), "pct");
  t.SetTableWidth(u"12pt");
  EXPECT_EQ(U8(t.GetNode1(u"w:tblPr/w:tblW/@w:w")), "240");
  t.SetTableWidth(u"96px");
  EXPECT_EQ(U8(t.GetNode1(u"w:tblPr/w:tblW/@w:w")), "1440");
  EXPECT_EQ(U8(t.GetNode1(u"w:tblPr/w:tblW/@w:type")), "dxa");
  t.AddColumn(96);
  t.AddColumn(0);
  // A column of width 0 still takes its place in the grid, so both columns are counted.
  EXPECT_EQ(t.GridColumnCount(), 2);
  EXPECT_EQ(U8(t.GridColumn(0)->GetAttribute(u"w:w")), "1440");
  TDOCXTableCellNode* c = t.AddRow()->AddCell();
  c->SetGridSpan(3);
  c->StartVMerge();
  EXPECT_EQ(c->GridSpan(), 3);
  EXPECT_TRUE(c->MergeStart());
}

// Refers to a first-page header as well but has no w:titlePg, so the first-page one stays out of
// the output and rId8 alone is used.
const char* kSect1 =
    "<w:sectPr><w:headerReference w:type=\"first\" r:id=\"rId9\"/>"
    "<w:headerReference w:type=\"default\" r:id=\"rId8\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
    "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr>";

// One section ends in the first paragraph and the other is described by the w:sectPr at the end of
// the body. Both doc-section elements are written before the first paragraph, so the page setup is
// known before any text.
TEST(DOCXSection, TwoSections) {
  Rendered r = Render(std::string("<w:p><w:pPr>") + kSect1 +
                      "</w:pPr><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p>"
                      "<w:sectPr><w:type w:val=\"continuous\"/><w:titlePg/>"
                      "<w:footerReference w:type=\"first\" r:id=\"rId5\"/>"
                      "<w:pgSz w:w=\"16838\" w:h=\"11906\"/><w:pgMar w:top=\"720pt\"/></w:sectPr>");
  // The page size is given in twentieths of a point; at 15 to the pixel, 11906 and 16838 round to
  // 794 and 1123.
  const std::string a4 = U8(TOfficeObject::PageSizetoCSS(794, 1123));
  // The header references write their running blocks before each doc-section.
  EXPECT_TRUE(Has(r.HTML, "<div class=\"docbody\"><div class=\"pageheader\" id=\"rId8\""));
  EXPECT_TRUE(
      Has(r.HTML,
          "</div><doc-section size=\"" + a4 +
              "\" margins=\"96px 96px 96px 96px\"><header ref=\"rId8\"></header></doc-section>"))
      << r.HTML;
  // A margin may carry its own unit: 720pt is 960 pixels, where a bare 720 would be 48. Sides that
  // are not given become 0px. This section has w:titlePg, so its first-page footer is used and
  // marked page:first.
  EXPECT_TRUE(
      Has(r.HTML,
          "margins=\"960px 0px 0px 0px\"><footer ref=\"rId5\" style=\"page:first\"></footer>"
          "</doc-section><div class=\"docpara \">one</div>"))
      << r.HTML;
  EXPECT_EQ(r.Doc->Sections.size(), 2u);
}

TEST(DOCXField, HyperlinksControlsAndAnchors) {
  // Wraps an instruction in the run sequence of a complex field: begin, instruction, separate, the
  // result "L", end. The text goes into the XML as it is, so a caller has to escape an ampersand
  // itself.
  const auto field = [](const std::string& instr) {
    return "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText "
           "xml:space=\"preserve\">" +
           instr +
           "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
           "<w:r><w:t>L</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
  };
  Rendered r = Render(
      field(" HYPERLINK \"http://x.org/?a=1&amp;b\" \\o \"Tip\" ") +
      field(" HYPERLINK \\l \"_Toc1\" ") + field(" HYPERLINK \"javascript:alert(1)\" ") +
      "<w:p><w:hyperlink w:anchor=\"_Toc1\"><w:r><w:t>t</w:t></w:r></w:hyperlink>"
      "<w:hyperlink r:id=\"rId4\"><w:r><w:t>u</w:t></w:r></w:hyperlink></w:p>"
      "<w:sdt><w:sdtPr><w:id w:val=\"12\"/></w:sdtPr><w:sdtContent><w:p/></w:sdtContent></w:sdt>"
      "<w:p><w:hyperlink w:anchor=\"a&quot;b\"><w:r><w:t>v</w:t></w:r></w:hyperlink></w:p>");
  EXPECT_TRUE(Has(r.HTML, "<a href=\"http://x.org/?a=1&amp;b\" title=\" &quot;Tip&quot;\">L</a>"))
      << r.HTML;
  EXPECT_TRUE(Has(r.HTML, "<a href=\"\\l &quot;_Toc1&quot;\" title=\"\">L</a>")) << r.HTML;
  // For an address with the javascript scheme the href is left out, while the element and its text
  // stay.
  EXPECT_TRUE(Has(r.HTML, "<a title=\"\">L</a>")) << r.HTML;
  // An anchor inside the document becomes a fragment link. The text of the second hyperlink is
  // still written, but without a link around it.
  EXPECT_TRUE(Has(r.HTML, "<a href=\"#_Toc1\">t</a>u</div>")) << r.HTML;
  EXPECT_TRUE(
      Has(r.HTML, "<div class=\"sdt\" sd-id=\"12\"><div class=\"docpara \">&nbsp;</div></div>"))
      << r.HTML;
  // The quote in the anchor name must be escaped again on output, or it would end the href
  // attribute early.
  EXPECT_TRUE(Has(r.HTML, "<a href=\"#a&quot;b\">")) << r.HTML;
}

// In both fields the stored result gives way to another source: the date comes from FixedNow, and
// the text input takes the default value from its w:ffData, escaped for HTML.
TEST(DOCXField, DateAndTextInputAndBookmarkAnchor) {
  Rendered r = Render(
      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>DATE \\@ "
      "x</w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1.1.1999</w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:textInput><w:default "
      "w:val=\"a&lt;b\"/>"
      "</w:textInput></w:ffData></w:fldChar></w:r><w:r><w:instrText>FORMTEXT</w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>hidden</w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
      "<w:tbl><w:tr><w:bookmarkStart w:id=\"0\" "
      "w:name=\"m&quot;k\"/><w:tc><w:p/></w:tc></w:tr></w:tbl>");
  EXPECT_TRUE(Has(r.HTML, U8(DateToStr(46000)))) << r.HTML;
  EXPECT_FALSE(Has(r.HTML, "1.1.1999")) << r.HTML;
  EXPECT_TRUE(Has(r.HTML, "a&lt;b")) << r.HTML;
  EXPECT_FALSE(Has(r.HTML, "hidden")) << r.HTML;
  // The bookmark lies between the row and its cell, where HTML allows no inline content, and must
  // still leave an anchor, so links to it keep working.
  EXPECT_TRUE(Has(r.HTML, "<a class=\"bookmark\" id=\"m&quot;k\" _toc_id=\"m&quot;k\"></a>"))
      << r.HTML;
}

// The computed style of the element with id "s" in an HTML fragment.
struct TStyled {
  // Owns the nodes that E points into, so the result of S() may be used just as long as this
  // object lives.
  TStyledHTMLNode Root;
  TStyledHTMLNode* E = nullptr;
  explicit TStyled(StringView HTML) {
    // The order matters: the engine is set up first, then the HTML is parsed, and the styles are
    // computed on the finished tree before any node is asked for one.
    InitCssEngine();
    Root.Parse(String(HTML));
    CalcTreeStyles(&Root, nullptr);
    for (THtNode* n = Root.NextNode(); n; n = n->NextNode())
      if (n->GetAttribute(u"id") == u"s") E = static_cast<TStyledHTMLNode*>(n);
  }
  // Dereferences E without a check, so the fragment must contain an element with the id "s".
  TBaseElementStyle& S() { return *E->BaseStyle(); }
};

TEST(DOCXBuilders, HTMLStylesToProperties) {
  TDOCXDocument doc;
  doc.LoadMainPartXML(Utf8ToString(docx_test::DocumentXML("<w:p/>")));
  auto* p = dynamic_cast<TDOCXPNode*>(doc.Body()->GetNode(0));
  TDOCXRNode* sub = p->AddSpan();
  TStyled a(u"<div><span id=s style='vertical-align:sub'>x</span></div>");
  sub->ApplyHTMLSpanStyle(a.S());
  EXPECT_EQ(U8(sub->GetNode1(u"w:rPr/w:vertAlign/@w:val")), "subscript") << U8(sub->Code());
  TDOCXRNode* top = p->AddSpan();
  TStyled b(u"<div><span id=s style='vertical-align:text-top'>x</span></div>");
  top->ApplyHTMLSpanStyle(b.S());
  // text-top has no matching run property, so neither a vertAlign nor a textAlignment element may
  // be left behind.
  EXPECT_EQ(top->NodebyName(u"w:rPr/w:vertAlign"), nullptr);
  EXPECT_EQ(top->NodebyName(u"w:rPr/w:textAlignment"), nullptr);

  TDOCXTableCellNode cell;
  TStyled c(u"<table><tr><td id=s style='border-top:1px solid black'>x</td></tr></table>");
  cell.ApplyHTMLCellStyle(c.S());
  const THtXMLNode* t = cell.NodebyName(u"w:tcPr/w:tcBorders/w:top");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(U8(t->GetAttribute(u"w:val")), "single");
  EXPECT_EQ(U8(t->GetAttribute(u"w:color")), "000000");
  // Border widths are stored in eighths of a point: 1px is 0.75pt, which makes 6.
  EXPECT_EQ(U8(t->GetAttribute(u"w:sz")), "6");
  // Sides without a border are written as "none" rather than left out, so a border from a table
  // style can't show through.
  EXPECT_EQ(U8(cell.GetNode1(u"w:tcPr/w:tcBorders/w:start/@w:val")), "none");

  TStyled d(
      u"<div style='margin-left:20px'><p id=s style='margin:0 0 0 10px;padding-left:5px;"
      u"text-align:center'>x</p></div>");
  p->ApplyHTMLParagraphStyle(d.S());
  // The indent adds up what HTML nests: 20px from the outer div, 10px of margin and 5px of padding
  // give 35px, and at 15 units to the pixel that is 525.
  EXPECT_EQ(U8(p->GetNode1(u"w:pPr/w:ind/@w:start")), "525");
  EXPECT_EQ(U8(p->GetNode1(u"w:pPr/w:jc/@w:val")), "center");
  EXPECT_EQ(U8(BorderStyleToDOCX(TLineStyle::lsRidge)), "threeDEngrave");
}

TEST(DOCXRelations, IdsAndPaths) {
  TOORelations r;
  r.AddRelation(u"t", u"a", u"rId1");
  r.AddRelation(u"t", u"../media/a.png", u"rId2");
  r.AddRelation(u"t", u"b", u"rId4");
  // The ids 1, 2 and 4 are taken, so the lowest free number is used instead of one past the
  // highest. An empty list starts at rId1.
  EXPECT_EQ(U8(r.GenRelID()), "rId3");
  EXPECT_EQ(U8(TOORelations().GenRelID()), "rId1");
  r.BaseFolder = u"word/";
  // The target is resolved against BaseFolder, so "../" climbs out of word/. An unknown id gives
  // an empty name and no exception.
  EXPECT_EQ(U8(r.GetFileName(u"rId2")), "media/a.png");
  EXPECT_EQ(U8(r.GetFileName(u"rId7")), "");
  struct Case {
    const char16_t *Base, *Rel, *Abs;
  };
  // A leading slash starts at the package root and ignores the base. Steps up beyond the root stop
  // there, so three of them from "word" still give x.xml, and a base without a trailing slash
  // counts as a folder too.
  const Case cases[] = {
      {u"xl/drawings/", u"../media/image1.png", u"xl/media/image1.png"},
      {u"xl/drawings/", u"/xl/media/image1.png", u"xl/media/image1.png"},
      {u"xl/drawings/", u"chart1.xml", u"xl/drawings/chart1.xml"},
      {u"", u"media/x.png", u"media/x.png"},
      {u"word", u"../../../x.xml", u"x.xml"},
  };
  for (const Case& c : cases) {
    TOORelations x;
    x.BaseFolder = c.Base;
    EXPECT_EQ(U8(x.RelativetoAbsolute(c.Rel)), U8(c.Abs));
  }
  TOORelations w;
  w.BaseFolder = u"word/";
  EXPECT_EQ(U8(w.AbsolutetoRelative(u"word/media/image2.png")), "media/image2.png");
  EXPECT_EQ(U8(w.AbsolutetoRelative(u"customXml/item1.xml")), "../customXml/item1.xml");
  // Going to a relative path and back must give the same part name, for parts inside the base
  // folder, in a sibling folder and at the root.
  for (const char16_t* p : {u"word/media/image2.png", u"customXml/item1.xml", u"a.xml"})
    EXPECT_EQ(U8(w.RelativetoAbsolute(w.AbsolutetoRelative(p))), U8(p));
}

TEST(DOCXPackage, BadPackagesGiveClearErrors) {
  TDOCXDocument notZip;
  const std::string junk = "not a zip archive at all";
  EXPECT_THROW(notZip.LoadfromBytes(TBytes(junk.begin(), junk.end())), EZipReadError);
  TDOCXDocument noMain;
  const std::string empty = docx_test::StoredZip({{"a.txt", "x"}});
  // A readable archive without a main document part is a different error from a broken archive, so
  // callers can tell them apart by type.
  EXPECT_THROW(noMain.LoadfromBytes(TBytes(empty.begin(), empty.end())), EHtOfficeException);
  // A relationship naming a part the package lacks gives an empty tree.
  TDOCXDocument missing;
  const std::string pkg = docx_test::StoredZip(
      {{"word/document.xml", docx_test::DocumentXML("<w:p><w:r><w:t>ok</w:t></w:r></w:p>")},
       {"word/_rels/document.xml.rels",
        "<Relationships><Relationship Id=\"rId1\" Type=\"x/styles\" Target=\"../../nowhere.xml\"/>"
        "</Relationships>"}});
  missing.LoadfromBytes(TBytes(pkg.begin(), pkg.end()));
  EXPECT_TRUE(Has(U8(missing.AsHTML()), ">ok</div>"));
  // Nesting past the reader's limit is refused.
  std::string deep;
  for (int i = 0; i < 1100; ++i) deep += "<w:sdt>";
  TDOCXDocument nested;
  const std::string d = Package(deep);
  EXPECT_THROW(nested.LoadfromBytes(TBytes(d.begin(), d.end())), Exception);
}

// The styles A and B are based on each other, so following the chain has to stop at a style
// already seen. A still collects its own italic and the bold of B.
TEST(DOCXDocument, StyleChainsAndText) {
  const std::string styles =
      "<w:docDefaults><w:rPrDefault><w:rPr><w:sz "
      "w:val=\"22\"/></w:rPr></w:rPrDefault></w:docDefaults>"
      "<w:style w:type=\"paragraph\" w:styleId=\"A\"><w:basedOn "
      "w:val=\"B\"/><w:rPr><w:i/></w:rPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"B\"><w:basedOn "
      "w:val=\"A\"/><w:rPr><w:b/></w:rPr></w:style>";
  Rendered r = Render(
      "<w:p><w:pPr><w:pStyle w:val=\"A\"/></w:pPr><w:r><w:t>x</w:t></w:r>"
      "<w:r><w:instrText>I</w:instrText></w:r></w:p><w:p><w:r><w:t>y</w:t></w:r></w:p>",
      styles);
  const std::string css = U8(r.Doc->CSS());
  // The document defaults go into the class that paragraphs share; 22 half points are 11pt.
  EXPECT_TRUE(Has(css, ".docpara {font-size:11pt;}")) << css;
  EXPECT_TRUE(Has(css, "{font-style:italic;font-weight:bold;}")) << css;
  // The plain text includes the field instruction "I" and ends each paragraph, the last one too,
  // with \r\n.
  EXPECT_EQ(U8(r.Doc->BodyText()), "xI\r\ny\r\n");
}

}  // namespace
}  // namespace ht
