// The HTML to DOCX writer: the main part it builds through the node builders, the
// package it writes (read back by our own reader), and where it takes pictures from.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "../test_util.h"
#include "core/base/string.h"
#include "office/ooxml/docx_parts.h"

namespace ht {
namespace {

using httest::U8;

// A PNG header of W by H pixels (enough for its size and type).
std::string PngOf(int W, int H) {
  std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (int v : {W, H})
    for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
  return s + std::string("\x08\x02\0\0\0", 5);
}

struct Built {
  TDOCXDocument Doc;
  std::string XML;
  explicit Built(const std::string& HTML, const std::string& Folder = {}) {
    Doc.BuildFromHTML(Utf8ToString(HTML), Utf8ToString(Folder));
    XML = U8(Doc.MainPart()->Code());
  }
  bool Has(const std::string& Part) const { return XML.find(Part) != std::string::npos; }
  size_t Count(const std::string& Part) const {
    size_t n = 0;
    for (size_t p = XML.find(Part); p != std::string::npos; p = XML.find(Part, p + 1)) ++n;
    return n;
  }
};

TEST(DOCXWriter, ParagraphsRunsAndHeadings) {
  Built b(
      "<html><head><style>.note{color:#c00000}</style></head><body><h1>Title</h1>"
      "<p>Plain <b>bold</b> and <span class=note>noted</span>  text.<br>Next line</p>"
      "<pre>a  b\nc</pre><p></p><script>lost()</script>"
      "<p>sub<span style='vertical-align:sub'>2</span> top<span style='vertical-align:top'>t</span></p>"
      "</body></html>");
  EXPECT_TRUE(b.Has("<w:pStyle w:val=\"Heading1\"/>")) << b.XML;
  EXPECT_TRUE(b.Has("<w:t>Title</w:t>"));
  // Runs carry what their element's style has (16 px text is 12 pt, h1's 2em 24 pt);
  // white space collapses and ends with the paragraph.
  EXPECT_TRUE(b.Has("<w:b w:val=\"1\"/><w:color w:val=\"000000\"/><w:sz w:val=\"48\"/>")) << b.XML;
  EXPECT_TRUE(b.Has("<w:t xml:space=\"preserve\">Plain </w:t>"));
  EXPECT_TRUE(b.Has("<w:color w:val=\"c00000\"/><w:sz w:val=\"24\"/></w:rPr><w:t>noted</w:t>"));
  EXPECT_TRUE(b.Has("<w:t xml:space=\"preserve\"> text.</w:t></w:r><w:r><w:rPr>"));
  EXPECT_TRUE(b.Has("<w:br/></w:r><w:r><w:rPr><w:rFonts w:ascii=\"Arial\"/><w:color w:val=\"000000\"/>"
                    "<w:sz w:val=\"24\"/></w:rPr><w:t>Next line</w:t></w:r></w:p>"))
      << b.XML;
  // A paragraph's 1em margins are 240 twips.
  EXPECT_TRUE(b.Has("<w:spacing w:after=\"240\" w:before=\"240\"/>"));
  // Preformatted text keeps its spaces and its lines.
  EXPECT_TRUE(b.Has("<w:t xml:space=\"preserve\">a  b</w:t></w:r><w:r>"));
  EXPECT_TRUE(b.Has("<w:br/></w:r><w:r><w:rPr><w:rFonts w:ascii=\"monospace\"/><w:color w:val=\"000000\"/>"
                    "<w:sz w:val=\"24\"/></w:rPr><w:t>c</w:t>"));
  EXPECT_FALSE(b.Has("lost"));
  // The empty p keeps its line.
  EXPECT_TRUE(b.Has("<w:jc w:val=\"left\"/></w:pPr></w:p>"));
  // Sub- and superscripts stay, a run alignment in the line (no run property) goes.
  EXPECT_TRUE(b.Has("<w:vertAlign w:val=\"subscript\"/>"));
  EXPECT_FALSE(b.Has("w:textAlignment"));
  EXPECT_TRUE(b.Has("</w:body></w:document>"));
  EXPECT_TRUE(b.Has("<w:sectPr><w:pgSz w:h=\"16838\" w:w=\"11906\"/>"));
}

TEST(DOCXWriter, ListsAndTables) {
  Built b(
      "<ul><li>one<ul><li>deep</li></ul></li><li>two</li></ul><ol start=3><li>three</li><li></li></ol>"
      "<table style='width:50%'><tr><td rowspan=2>R</td><td colspan=2 style='background:#ff0'>W</td></tr>"
      "<tr><td>x</td><td>y<table><tr><td>in</td></tr></table></td></tr></table>");
  EXPECT_TRUE(b.Has("<w:numPr><w:numId w:val=\"1\"/><w:ilvl w:val=\"0\"/></w:numPr>"));
  EXPECT_TRUE(b.Has("<w:numPr><w:numId w:val=\"2\"/><w:ilvl w:val=\"1\"/></w:numPr>"
                    "<w:spacing w:after=\"0\" w:before=\"0\"/><w:ind w:end=\"0\" w:start=\"1200\"/>"))
      << b.XML;
  // An empty item keeps its number.
  EXPECT_EQ(b.Count("<w:numId w:val=\"3\"/>"), 2u);
  // The grid of three columns shares half the text width; the row span continues
  // below in its column, the column span spans two.
  EXPECT_TRUE(b.Has("<w:tblW w:type=\"pct\" w:w=\"2500\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"1504\"/>"));
  EXPECT_TRUE(b.Has("<w:tcPr><w:vMerge w:val=\"restart\"/>"));
  EXPECT_TRUE(b.Has("<w:tr><w:tc><w:tcPr><w:vMerge/>")) << b.XML;
  EXPECT_TRUE(b.Has("<w:gridSpan w:val=\"2\"/><w:shd w:fill=\"ffff00\" w:val=\"clear\"/>")) << b.XML;
  // A cell ends with a paragraph, also after a table.
  EXPECT_TRUE(b.Has("</w:tbl><w:p/></w:tc>")) << b.XML;
  EXPECT_EQ(b.Count("<w:tbl>"), 2u);
}

TEST(DOCXWriter, PicturesWithFloatsAndWrapSides) {
  const std::string dir = httest::TempDir() + "writer/";
  std::filesystem::create_directories(dir + "img");
  httest::TempFile("writer/img/a.png", PngOf(200, 100));
  httest::TempFile("secret.png", PngOf(10, 10));
  std::filesystem::create_symlink(dir + "img/a.png", dir + "link.png");
  Built b(
      "<p><img src='img/a.png' alt='A' style='float:left;width:100px'>Beside</p>"
      "<p>in <img src='img/a.png' height=20> line <img src='img/a.png' style='float:right'></p>"
      "<p><img src='../secret.png'><img src='/etc/passwd'><img src='link.png'>"
      "<img src='http://example.org/x.png'><img src='data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAAD'></p>",
      dir);
  // The left float: anchored in the column, text on its right; its size kept in
  // proportion; its name the relationship's.
  EXPECT_TRUE(b.Has("<wp:anchor allowOverlap=\"1\" behindDoc=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" "
                    "distT=\"0\" layoutInCell=\"1\" locked=\"0\" relativeHeight=\"2\" simplePos=\"0\">"))
      << b.XML;
  EXPECT_TRUE(b.Has("<wp:positionH relativeFrom=\"column\"><wp:align>left</wp:align></wp:positionH>"));
  EXPECT_TRUE(b.Has("<wp:extent cx=\"952500\" cy=\"476250\"/>"));
  EXPECT_TRUE(b.Has("<wp:wrapSquare wrapText=\"right\"/><wp:docPr descr=\"A\" id=\"2\" name=\"imagerId2.png\"/>"))
      << b.XML;
  EXPECT_TRUE(b.Has("<wp:wrapSquare wrapText=\"left\"/>"));
  EXPECT_TRUE(b.Has("<wp:align>right</wp:align>"));
  // The inline one, 20 px high.
  EXPECT_TRUE(b.Has("<wp:inline distB=\"0\" distL=\"0\" distR=\"0\" distT=\"0\"><wp:extent cx=\"381000\" "
                    "cy=\"190500\"/>"))
      << b.XML;
  // Files outside the folder, through a link or far away are not read; a data URL
  // is.
  EXPECT_EQ(b.Count("<w:drawing>"), 4u) << b.XML;
  EXPECT_TRUE(b.Has("<wp:extent cx=\"19050\" cy=\"28575\"/>")) << b.XML;
  const TOORelations* rels = b.Doc.MainRelations();
  ASSERT_NE(rels, nullptr);
  EXPECT_EQ(U8(rels->Target(u"rId2")), "media/imagerId2.png");
  ASSERT_NE(b.Doc.AddedPackageFile(u"word/media/imagerId2.png"), nullptr);
  EXPECT_EQ(b.Doc.AddedPackageFile(u"word/media/imagerId2.png")->size(), PngOf(200, 100).size());
}

TEST(DOCXWriter, PackageReadsBackThroughTheReader) {
  Built b(
      "<h2>Head</h2><p>Text &amp; more</p><ol><li>first</li></ol>"
      "<table><tr><td rowspan=2>R</td><td>a</td></tr><tr><td>b</td></tr></table>"
      "<p><img src='data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAAD' style='float:right'>x</p>");
  const std::string zip = b.Doc.DOCXBytes();
  TDOCXDocument back;
  back.EmbedImages = true;
  back.LoadfromBytes(TBytes(zip.begin(), zip.end()));
  const std::string html = U8(back.AsHTML());
  EXPECT_NE(html.find(">Head</span></h2>"), std::string::npos) << html;
  EXPECT_NE(html.find("Text &amp; more"), std::string::npos);
  EXPECT_NE(html.find("<ol start=\"1\" class=\"lfm1_0\""), std::string::npos) << html;
  EXPECT_NE(html.find("<td rowspan=\"2\""), std::string::npos);
  EXPECT_NE(html.find("float:right;position:relative;"), std::string::npos) << html;
  EXPECT_NE(html.find("data:image/png;base64,iVBORw0KGgo"), std::string::npos);
  // The reader's style sheet styles the shape and bottom-anchor classes its drawings use.
  const std::string css = U8(back.CSS());
  EXPECT_NE(css.find(".shape {box-sizing:border-box}"), std::string::npos);
  EXPECT_NE(css.find(".bottomanchor {position:fixed!important;bottom:0px;}"), std::string::npos);
  EXPECT_THROW(TDOCXDocument().DOCXBytes(), EHtOfficeException);
}

}  // namespace
}  // namespace ht
