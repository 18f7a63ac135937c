// VML shapes on small documents: defaults, fill and stroke attributes, coordinate
// spaces of groups, centring, rounded corners, lines, text paths and pictures.
#include <gtest/gtest.h>

#include "docx_parts_util.h"

namespace ht {
namespace {

using docx_parts_test::CountOf;
using docx_parts_test::Package;
using docx_parts_test::Rel;
using docx_parts_test::Render;

// Checks the HTML that VML shapes turn into, by searching it for fragments of inline style and
// markup. Pict puts a shape into a one-paragraph document, packs it with a picture member, renders
// it and returns the HTML; each test compares that text with values worked out by hand. The
// fragments depend on the order in which style properties are written, alphabetical in these
// expectations, so a change of that order breaks tests even when the layout stays the same.
const char* kSect =
    "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
    "w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr>";

// The relationship rIdI is present for every shape, so a v:imagedata can name it without further
// setup. Its target is relative to word/, which is why the member is stored as word/media/i.png.
// Render's defaults apply, so pictures are embedded.
std::string Pict(const std::string& Inner) {
  return Render(Package(kSect + std::string("<w:p><w:r><w:pict>") + Inner + "</w:pict></w:r></w:p>",
                        Rel("rIdI", "image", "media/i.png"), {{"word/media/i.png", "PNGDATA"}}))
      .HTML;
}

TEST(DOCXVML, FillAndStrokeAttributes) {
  // Expect is a substring of the whole page, so a case says nothing about properties outside its
  // fragment.
  struct Case {
    const char* Element;
    const char* Expect;
  };
  // A bare rect is filled white with a 1px black border. A bracketed suffix after a colour is
  // dropped but its space stays, while a value that is only brackets passes through. 1pt is 1.333
  // px and comes out as 1.3px; a percentage weight gives the default 1px. With filled="f" the
  // border width ends the style, so the opacity of v:fill is not written.
  const Case cases[] = {
      {"<v:rect style=\"width:10px;height:10px\"/>",
       "<div style=\"position: "
       "absolute;background-color:white;border-color:black;border-width:1px;height:10px;width:10px;"
       "\">"},
      {"<v:rect filled=\"f\" stroked=\"f\" style=\"width:10px\"/>",
       "<div style=\"position: absolute;width:10px;\">"},
      {"<v:rect fillcolor=\"#ff0000 [3204]\" stroked=\"f\"/>", "background-color:#ff0000 ;"},
      {"<v:rect fillcolor=\"[3204]\" stroked=\"f\"/>", "background-color:[3204];"},
      {"<v:rect strokeweight=\"1pt\" filled=\"f\"/>", "border-width:1.3px;"},
      {"<v:rect strokeweight=\"50%\" filled=\"f\"/>", "border-width:1px;"},
      {"<v:rect strokecolor=\"blue\" filled=\"f\"><v:fill opacity=\".5\"/></v:rect>",
       "border-color:blue;border-width:1px;\">"},
      {"<v:rect fillcolor=\"red\"><v:fill opacity=\".5\"/></v:rect>", "opacity:.5;"},
      {"<v:rect style=\"rotation:30\" filled=\"f\" stroked=\"f\"/>",
       "transform:translate(50%, 50%) rotate(30deg) translate(-50%, -50%);"},
      {"<v:rect style=\"width:1px&quot;&gt;&lt;b\" filled=\"f\" stroked=\"f\"/>",
       "&quot;&gt;&lt;b"},
  };
  for (const Case& c : cases) {
    const std::string html = Pict(c.Element);
    EXPECT_NE(html.find(c.Expect), std::string::npos) << c.Element << "\n" << html;
  }
  // The last case above shows the escaped form is present; this one shows that the raw quote,
  // which would end the style attribute early, is absent.
  EXPECT_EQ(Pict("<v:rect style=\"width:1px&quot;&gt;&lt;b\"/>").find("\"><b"), std::string::npos);
}

TEST(DOCXVML, GroupCoordinatesAndOrigins) {
  // coordsize 1000,1000 on a 200 px group: a child 500 wide is 100 px.
  std::string html = Pict(
      "<v:group style=\"width:200px;height:200px\" coordsize=\"1000,1000\"><v:rect "
      "style=\"left:100px;top:50px;"
      "width:500px;height:250px\" filled=\"f\" stroked=\"f\"/></v:group>");
  // The scale is 200 / 1000 = 0.2, so left 100 becomes 20, top 50 becomes 10 and height 250
  // becomes 50.
  EXPECT_NE(html.find("height:50px;left:20px;top:10px;width:100px;"), std::string::npos) << html;
  // An origin without an x part moves only vertically.
  html = Pict(
      "<v:group style=\"width:200px;height:200px\" coordsize=\"1000,1000\" "
      "coordorigin=\",100\"><v:rect "
      "style=\"left:100px;top:100px;width:10px;height:10px\" filled=\"f\" "
      "stroked=\"f\"/></v:group>");
  // The missing x counts as 0: left is (100 - 0) * 0.2 = 20 and top is (100 - 100) * 0.2 = 0.
  EXPECT_NE(html.find("left:20px;top:0px;"), std::string::npos) << html;
  html = Pict(
      "<v:group style=\"width:200px;height:200px\" coordsize=\"1000,1000\" "
      "coordorigin=\"500,500\"><v:rect "
      "style=\"left:500px;top:600px;width:10px;height:10px\" filled=\"f\" "
      "stroked=\"f\"/></v:group>");
  // The origin is subtracted before scaling: (500 - 500) * 0.2 = 0 and (600 - 500) * 0.2 = 20.
  EXPECT_NE(html.find("left:0px;top:20px;"), std::string::npos) << html;
  // Broken coordinate spaces are ignored: the child keeps its own numbers.
  for (const char* bad : {"coordsize=\"abc\"", "coordsize=\"1000\"", "coordsize=\"1000,x\"",
                          "coordsize=\"1000,1000\" coordorigin=\"a,b\""}) {
    // The last value has a valid coordsize, so it shows that a bad origin alone also turns the
    // scaling off.
    html = Pict(std::string("<v:group style=\"width:200px;height:200px\" ") + bad +
                "><v:rect style=\"left:100px;width:500px\" filled=\"f\" stroked=\"f\"/></v:group>");
    EXPECT_NE(html.find("left:100px;width:500px;"), std::string::npos) << bad << "\n" << html;
  }
}

TEST(DOCXVML, CentringRoundRectsLinesAndTextPaths) {
  // Letter: 816 px wide, margins 96 px; (816 - 192 - 100) / 2 = 262.
  std::string html = Pict(
      "<v:rect style=\"width:100px;height:20px;mso-position-horizontal:center\" filled=\"f\" "
      "stroked=\"f\">"
      "<w10:wrap anchorx=\"margin\"/></v:rect>");
  EXPECT_NE(html.find("left:262px;"), std::string::npos) << html;
  html = Pict(
      "<v:roundrect arcsize=\"10923f\" style=\"width:60px;height:30px\" filled=\"f\" "
      "stroked=\"f\"/>");
  // The suffix f means 65536ths: 10923 / 65536 is about 1/6, taken of the shorter side, 30 px,
  // which gives 5px. The width would give 10px.
  EXPECT_NE(html.find("border-radius:5px;"), std::string::npos) << html;
  html = Pict(
      "<v:roundrect arcsize=\"nope\" style=\"width:60px;height:30px\" filled=\"f\" "
      "stroked=\"f\"/>");
  // An arcsize that is no number leaves the corners square instead of writing a zero or broken
  // radius.
  EXPECT_EQ(html.find("border-radius"), std::string::npos) << html;
  html = Pict("<v:line from=\"10pt,20\" to=\"40pt,20\" stroked=\"t\" filled=\"f\"/>");
  // A horizontal line becomes a box with just its top border drawn. 10pt is 13.33px and 40pt is
  // 53.33px, so the width is 40px; the y value has no unit and is read as pixels.
  EXPECT_NE(
      html.find(
          "<div style=\"position: absolute;border-style: solid none none none;border-color:black;"
          "border-width:1px;left:13.33px;top:20px;width:40px;\">"),
      std::string::npos)
      << html;
  html = Pict("<v:shape fillcolor=\"red\" stroked=\"f\"><v:textpath string=\"ABC\"/></v:shape>");
  // For a text path the fill colour becomes the text colour, not a background. Without a font size
  // the viewBox is 13 high.
  EXPECT_NE(html.find("<div style=\"color:red;\"><svg style=\"width:100%;\" viewBox=\"0 0 22.94 "
                      "13\"><text x=\"0\" "
                      "y=\"0\">ABC</text></svg></div>"),
            std::string::npos)
      << html;
  html = Pict(
      "<v:shape><v:textpath style=\"font-family:&quot;Arial&quot;;font-size:20px\" "
      "string=\"a&lt;b\"/></v:shape>");
  // The viewBox height follows the font size of 20px. Double quotes around the font name turn into
  // single ones, since the style attribute itself is double-quoted.
  EXPECT_NE(html.find("<svg style=\"width:100%;font-family:'Arial';font-size:20px\" viewBox=\"0 0 "
                      "35.29 20\"><text x=\"0\" "
                      "y=\"0\">a&lt;b</text></svg>"),
            std::string::npos)
      << html;
  EXPECT_EQ(Pict("<v:shape><v:textpath string=\"\"/></v:shape>").find("<svg"), std::string::npos);
}

TEST(DOCXVML, ImageData) {
  std::string html =
      Pict("<v:shape style=\"width:20px;height:10px\"><v:imagedata r:id=\"rIdI\"/></v:shape>");
  // The member's bytes are plain text without a PNG signature, so image/png is not recognised from
  // the content.
  EXPECT_NE(html.find("<img style=\"width:100%;height:100%;\" src=\"data:image/png;base64,"),
            std::string::npos)
      << html;
  EXPECT_EQ(Pict("<v:shape><v:imagedata r:id=\"\"/></v:shape>").find("<img"), std::string::npos);
  // A w:object's preview picture.
  html =
      Render(Package(kSect + std::string(
                                 "<w:p><w:r><w:object><v:shape style=\"width:20px;height:10px\">"
                                 "<v:imagedata r:id=\"rIdI\"/></v:shape></w:object></w:r></w:p>"),
                     Rel("rIdI", "image", "media/i.png"), {{"word/media/i.png", "PNGDATA"}}),
             false)
          .HTML;
  // The count guards against the preview being written twice, once for the object and once for its
  // shape.
  EXPECT_EQ(CountOf(html, "<img"), 1u) << html;
  // With EmbedImages off, src is the member's path in the package, with the word/ folder added to
  // the relationship's target.
  EXPECT_NE(html.find("src=\"word/media/i.png\">"), std::string::npos) << html;
}

}  // namespace
}  // namespace ht
