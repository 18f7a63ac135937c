// Annotations (links, free text, form fields), the outline and the converter.
#include <gtest/gtest.h>

#include <sstream>

#include "canvas/document_converter.h"
#include "pdf/content/pdf_output.h"
#include "pdf/pdf_converter.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_page.h"
#include "pdf_html_test_util.h"

using namespace ht;
using pdftest::PagesFile;
using pdftest::U8;

namespace {

// A page with one text element "Go here" at (80, 120) px... drawn through the
// output after the content ran: links only touch text elements.
std::string PageWithAnnots(const std::string& Annots, bool FormInputs = false,
                           const std::string& Catalog = "", std::map<int, std::string> Extra = {}) {
  // Runs the whole path from bytes to HTML. Extra is taken by value because object 9, the empty
  // content stream of the first page, is added to it; a caller's own object 9 would be replaced.
  // The second page has no entries of its own.
  TPDFDocument doc;
  doc.FormInputs = FormInputs;
  Extra[9] = pdftest::Stream("", "");
  doc.LoadFromBytes(
      PagesFile({"/MediaBox [0 0 612 792] /Contents 9 0 R /Annots [" + Annots + "]", ""}, Extra, "",
                Catalog));
  return U8(doc.AsHTML());
}

}  // namespace

TEST(PDFAnnotations, LinksWrapOverlappingText) {
  TPDFDocument doc;
  doc.LoadFromBytes(PagesFile(
      {"/MediaBox [0 0 612 792] /Annots [<</Subtype /Link /Rect [0 0 612 792] /A <</S /URI /URI "
       "(https://example.com/?a=1&b=\"2\")>>>> <</Subtype /Link /Rect [0 0 612 792] /A <</URI "
       "(javascript:alert(1))>>>>]",
       ""}));
  TPDFPage& page = *doc.GetPage(0);
  // AsHTML is not used here, so the test does the page's work by hand: it sets the matrix, fills
  // Run, turns each run into an element with FlushText and calls Finish, after which the text is
  // read.
  doc.PageMatrix = page.Matrix;
  TPDFOutput out(&doc, &page);
  // Both runs go from x 50 to x 90 and lie inside the link's rectangle, which covers the page.
  for (const float y : {100.0f, 300.0f}) {
    out.Run.ClassName = u"f1";
    out.Run.Matrix = THtMatrixData::Make(1, 0, 0, 1, 50, y);
    out.Run.FontHeight = 12;
    for (Char c : String(u"word")) out.Run.AddChar(c);
    out.Run.EndPoint = {90, y};
    out.FlushText();
  }
  out.Finish(&page);
  const std::string text = U8(out.Text.AsString());
  // Each text element gets an anchor of its own instead of one around both. The ampersand and the
  // quotes of the address are escaped for the attribute, and the javascript link leaves no trace.
  EXPECT_EQ(text,
            "<a href=\"https://example.com/?a=1&amp;b=&quot;2&quot;\"><text class=\"f1\" y=\"100\" "
            "x=\"50\">word"
            "</text>\r</a><a href=\"https://example.com/?a=1&amp;b=&quot;2&quot;\"><text "
            "class=\"f1\" y=\"300\" "
            "x=\"50\">word</text>\r</a>");
}

TEST(PDFAnnotations, LinkTargets) {
  struct Case {
    // An empty Expected means that the annotation gives no link: a name that is not found, a page
    // given by number instead of by reference, or an address whose scheme is not accepted.
    std::string Annot, Expected;
  } cases[] = {
      {"/Dest [4 0 R /XYZ 0 0 0]", "#pdfpage1"},
      {"/A <</S /GoTo /D [4 0 R /Fit]>>", "#pdfpage1"},
      {"/Dest (named)", "#pdfpage1"},
      {"/Dest /named", "#pdfpage1"},
      {"/Dest [0 /Fit]", ""},
      {"/Dest (unknown)", ""},
      {"/A <</S /URI /URI (mailto:x@y.z)>>", "mailto:x@y.z"},
      {"/A <</S /URI /URI (file:///etc/passwd)>>", ""},
      {"/A <</S /URI /URI <FEFF006A006100760061007300630072006900700074003A0078>>>", ""},
  };
  for (const Case& c : cases) {
    TPDFDocument doc;
    // Object 4 is the second page, hence pdfpage1. Object 7 is the catalog's Dests dictionary,
    // where the string (named) and the name /named find the same entry.
    doc.LoadFromBytes(PagesFile(
        {"/MediaBox [0 0 612 792] /Annots [<</Subtype /Link /Rect [0 0 612 792] " + c.Annot + ">>]",
         ""},
        {{7, "<</named [4 0 R /Fit]>>"}}, "", "/Dests 7 0 R"));
    TPDFPage& page = *doc.GetPage(0);
    doc.PageMatrix = page.Matrix;
    TPDFOutput out(&doc, &page);
    out.Run.Matrix = THtMatrixData::Make(1, 0, 0, 1, 50, 100);
    out.Run.FontHeight = 12;
    out.Run.AddChar(u'x');
    out.Run.EndPoint = {60, 100};
    out.FlushText();
    out.Finish(&page);
    // One run was flushed, so it is the first element. Href holds the address before it is written
    // as HTML.
    EXPECT_EQ(U8(out.Elements[0].Href), c.Expected) << c.Annot;
  }
}

TEST(PDFAnnotations, FreeTextIsSanitized) {
  // The inner parentheses are escaped for the PDF string, not for HTML. In the result the style of
  // the body moves to the positioned div, p and b stay, the onclick attribute goes, and the script
  // goes together with its content.
  const std::string html = PageWithAnnots(
      "<</Subtype /FreeText /Rect [72 692 272 712] /RC (<body style=\"color:#00f\"><p "
      "onclick=\"steal\\(\\)\">Note "
      "<b>here</b></p><script>alert\\(1\\)</script></body>)>>");
  EXPECT_NE(
      html.find(
          "<div class=\" ann xfreetext\" style=\"position:absolute;left:96px;top:99px;color:#00f\">"
          "<p>Note <b>here</b></p></div>\r"),
      std::string::npos)
      << html;
  EXPECT_EQ(html.find("script"), std::string::npos);
  EXPECT_EQ(html.find("onclick"), std::string::npos);
}

TEST(PDFAnnotations, FormFields) {
  // Four kinds of field: a button with its caption in MK, a text field with a value, a field with
  // neither type nor value, and a choice field. The first name and some values hold characters
  // that HTML must escape.
  const std::string fields =
      "<</Subtype /Widget /FT /Btn /T (ok\"<) /Rect [72 692 172 712] /DA (/Helv 12 Tf 1 0 0 rg) "
      "/MK <</CA (Send <now>)>>>>"
      "<</Subtype /Widget /FT /Tx /T (name) /Rect [72 600 272 620] /V (Ivan & Co)>>"
      "<</Subtype /Widget /T (empty) /Rect [72 500 272 520]>>"
      "<</Subtype /Widget /FT /Ch /T (choice) /Rect [72 400 272 420] /V (x)>>";
  const std::string off = PageWithAnnots(fields);
  // The top comes from the upper edge, measured down the page: (792 - 712) * 96 / 72 = 106.67 px.
  // The width of 100 pt is rounded to 133 px, the 12 pt of DA become 16 px, and its 1 0 0 rg
  // becomes #ff0000.
  EXPECT_NE(
      off.find(
          "<button class=\"pdfformfield\" name=\"ok&quot;&lt;\" style=\"margin:0;position:absolute;"
          "left:96px;top:106.67px;width:133px;font-size:16px;color:#ff0000;\">Send "
          "&lt;now&gt;</button>"),
      std::string::npos)
      << off;
  // Without FormInputs a text field is a paragraph that shows its value, and one with nothing to
  // show is left out.
  EXPECT_NE(
      off.find(
          "<p class=\"pdfformfield\" name=\"name\" style=\"margin:0;position:absolute;left:96px;"
          "top:229.33px;width:267px;\">Ivan &amp; Co</p>"),
      std::string::npos)
      << off;
  EXPECT_EQ(off.find("name=\"empty\""), std::string::npos);
  EXPECT_EQ(off.find("choice"), std::string::npos);
  // With FormInputs the value moves into an input element, and the empty field appears as well,
  // since there is now something to fill in. The choice field is written in neither mode.
  const std::string on = PageWithAnnots(fields, true);
  EXPECT_NE(on.find("<input type=\"text\" class=\"pdfformfield\" name=\"name\" "
                    "style=\"margin:0;position:absolute;"
                    "left:96px;top:229.33px;width:267px;\" value=\"Ivan &amp; Co\"/>"),
            std::string::npos)
      << on;
  EXPECT_NE(on.find("name=\"empty\""), std::string::npos);
  EXPECT_EQ(on.find("choice"), std::string::npos);
}

TEST(PDFAnnotations, FormFieldCallback) {
  TPDFDocument doc;
  // Returning true puts HTML in place of the field; returning false leaves the field to the usual
  // output, as the second widget shows. R arrives in px: a left edge of 72 pt is seen as 96.
  doc.OnFormField = [](TPDFDocument*, TPDFDictionary& A, const TRectF& R, const THtMatrixData&,
                       String& HTML) {
    if (A.GetString("T") != "mine") return false;
    HTML = u"<i>" + IntToStr(RoundToInt(R.Left)) + u"</i>";
    return true;
  };
  doc.LoadFromBytes(PagesFile(
      {"/MediaBox [0 0 612 792] /Annots [<</Subtype /Widget /FT /Tx /T (mine) /Rect [72 0 "
       "80 10]>> <</Subtype /Widget /FT /Tx /T (other) /V (v) /Rect [0 0 1 1]>>]"}));
  const std::string html = U8(doc.AsHTML());
  EXPECT_NE(html.find("<i>96</i>\r"), std::string::npos) << html;
  EXPECT_NE(html.find("name=\"other\""), std::string::npos);
}

namespace {

// Outline items 10.. with the given bodies, the root 9 with First and Last.
std::vector<std::string> Toc(const std::map<int, std::string>& Items, const std::string& Catalog,
                             std::map<int, std::string> Extra = {}) {
  // Items and Extra end up in one map of objects, and for the same number the item wins. Loading
  // alone fills TOC, so no page is converted. Each entry becomes "title|level|link".
  for (const auto& [n, body] : Items) Extra[n] = body;
  TPDFDocument doc;
  doc.LoadFromBytes(PagesFile({"", "", ""}, Extra, "", "/Outlines 9 0 R " + Catalog));
  std::vector<std::string> out;
  for (const THtTOCRec& r : doc.TOC)
    out.push_back(U8(r.Title) + "|" + std::to_string(r.Level) + "|" + U8(r.Link));
  return out;
}

}  // namespace

TEST(PDFOutline, LevelsAndDestinations) {
  // The expected order follows the First and Next links, not the object numbers: an item, then its
  // children, then its next sibling. So 14, the child of 11, comes before 12, and 13 comes last.
  // Objects 3, 4 and 5 are pages 0, 1 and 2.
  const std::map<int, std::string> items = {
      {9, "<</Type /Outlines /First 10 0 R /Last 13 0 R>>"},
      {10, "<</Title (One & two) /Parent 9 0 R /Next 13 0 R /First 11 0 R /Dest [4 0 R /Fit]>>"},
      {11, "<</Title (Catalog) /Parent 10 0 R /Next 12 0 R /First 14 0 R /Dest (cat)>>"},
      {14, "<</Title <FEFF04220435043A04410442> /Parent 11 0 R /A <</S /GoTo /D (leaf)>>>>"},
      {12, "<</Title (Kids) /Parent 10 0 R /Next 15 0 R /Dest (deep)>>"},
      {15, "<</Title (Name object) /Parent 10 0 R /Next 16 0 R /Dest /cat>>"},
      {16, "<</Title (Unknown) /Parent 10 0 R /Next 17 0 R /Dest (nowhere)>>"},
      {17, "<</Title (Number) /Parent 10 0 R /Next 18 0 R /Dest [1 /Fit]>>"},
      {18, "<</Title (URI) /Parent 10 0 R /A <</S /URI /URI (http://x)>>>>"},
      {13, "<</Title (Last) /Parent 9 0 R /Dest [5 0 R /Fit]>>"},
  };
  // The catalog's Dests dictionary.
  EXPECT_EQ(
      Toc(items, "/Dests 20 0 R",
          {{20, "<</cat [5 0 R /Fit] /leaf [3 0 R /Fit] /deep [4 0 R /Fit]>>"}}),
      (std::vector<std::string>{"One &amp; two|1|pdfpage1", "Catalog|2|pdfpage2",
                                "Текст|3|pdfpage0", "Kids|2|pdfpage1", "Name object|2|pdfpage2",
                                "Unknown|2|", "Number|2|pdfpage-1", "URI|2|", "Last|1|pdfpage2"}));
  // The Names tree: a leaf, and kids two levels down.
  const auto tree = Toc(items, "/Names <</Dests 20 0 R>>",
                        {{20, "<</Names [(cat) [5 0 R /Fit]] /Kids [21 0 R]>>"},
                         {21, "<</Kids [22 0 R 23 0 R]>>"},
                         {22, "<</Names [(leaf) <</D [3 0 R /Fit]>>]>>"},
                         {23, "<</Names [(deep) [4 0 R /Fit] (odd)]>>"}});
  // Index 0 is the item with a direct destination; the next three need the tree. They cover a name
  // in the root node itself, one whose value is a dictionary with the destination under D, and one
  // in a node whose last name has no value.
  EXPECT_EQ(tree[1], "Catalog|2|pdfpage2");
  EXPECT_EQ(tree[2], "Текст|3|pdfpage0");
  EXPECT_EQ(tree[3], "Kids|2|pdfpage1");
}

TEST(PDFOutline, LoopsEnd) {
  // Item 10 is its own first child, 11 leads back to 10 as its next, and the first child of 11 is
  // the root. Each item must be listed once, at the level where it was first reached.
  const auto toc = Toc({{9, "<</First 10 0 R>>"},
                        {10, "<</Title (A) /Next 11 0 R /First 10 0 R>>"},
                        {11, "<</Title (B) /Next 10 0 R /First 9 0 R>>"}},
                       "");
  EXPECT_EQ(toc, (std::vector<std::string>{"A|1|", "B|1|"}));
}

TEST(PDFConverter, RegisteredForPDF) {
  // Registers the converter, so it has to run before GetConverter can find one for "pdf".
  InitPDFConverters();
  auto c = THtDocumentConverter::GetConverter(u"pdf");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->DocumentClass(), "TPDFDocument");
  std::istringstream in(PagesFile({"/MediaBox [0 0 612 792]", "/MediaBox [0 0 612 792]"}));
  const std::string html = U8(c->ConvertStream(in, {}));
  EXPECT_EQ(html.rfind("<style>@page {size:letter portrait; margin:0}", 0), 0u);
  EXPECT_NE(html.find("id=\"pdfpage1\""), std::string::npos);
  std::istringstream again(PagesFile({"", ""}));
  int calls = 0;
  // The callback returns false on its first call, since 1 < 1 does not hold. That must stop the
  // conversion, so calls stays at 1 although the file has two pages.
  c->ConvertStreamtoText(again, {}, [&](void*, StringView) { return ++calls < 1; });
  EXPECT_EQ(calls, 1);
  FinalizePDFConverters();
}

// Rectangles and sizes no page can hold are written clamped instead of ending the page.
TEST(PDFAnnotations, HugeRectanglesKeepThePage) {
  TPDFDocument doc;
  doc.FormInputs = true;
  // 1e39 is more than a float can hold, as is the font size 1e300, and the widget's left edge lies
  // far to the right of its right edge. Each annotation tries another path: a form field, a link
  // and a free text.
  doc.LoadFromBytes(PagesFile(
      {"/MediaBox [0 0 612 792] /Annots [<</Subtype /Widget /FT /Tx /T (a) /Rect [1e30 0 "
       "-1e30 1e38] /DA (/F 1e300 Tf)>> <</Subtype /Link /Rect [0 0 1e39 1] /Dest [3 0 R]>> "
       "<</Subtype /FreeText /Rect [0 0 1e39 1] /RC (<body>x</body>)>>]"}));
  const std::string html = U8(doc.AsHTML());
  EXPECT_NE(html.find("<input type=\"text\" class=\"pdfformfield\" name=\"a\""), std::string::npos)
      << html;
  // The free text comes last in the list, so finding it shows that the annotations before it did
  // not end the page.
  EXPECT_NE(html.find("ann xfreetext"), std::string::npos);
}
