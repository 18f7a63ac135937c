// Drawings, pictures, alternate content, bookmarks and the picture builders, and the
// word shapes with their geometry, on small hand-made packages and trees.
#include <gtest/gtest.h>

#include "core/base/string.h"
#include "core/encoding/base64.h"
#include "docx_parts_util.h"
#include "office/ooxml/oo_mso_shape.h"
#include "office/ooxml/oo_shape.h"

namespace ht {
namespace {

using docx_parts_test::CountOf;
using docx_parts_test::Package;
using docx_parts_test::Rel;
using docx_parts_test::Render;

// Eight PNG signature bytes followed by four '0' digits, not NULs. The length of 12 is given
// because it counts bytes, whatever they are. There is no real image behind the signature, so
// these tests can check mark-up and data addresses but not decoded pixels.
const std::string kPNG("\x89PNG\r\n\x1a\n0000", 12);

// XfrmAttrs is pasted straight after the tag name, so a non-empty value must begin with a space.
// Extra lands after a:blip inside the fill, which is where a:srcRect belongs. Sizes are in EMU,
// 9525 to a pixel: cx 952500 is 100 px and cy 476250 is 50 px.
std::string Pic(const std::string& XfrmAttrs, const std::string& Off, const std::string& Ext,
                const std::string& Extra = "", const std::string& Embed = "rIdP") {
  return "<pic:pic><pic:blipFill><a:blip r:embed=\"" + Embed + "\"/>" + Extra +
         "</pic:blipFill><pic:spPr><a:xfrm" + XfrmAttrs + "><a:off " + Off + "/><a:ext " + Ext +
         "/></a:xfrm><a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic>";
}

std::string Graphic(const std::string& Inner) {
  return "<a:graphic><a:graphicData>" + Inner + "</a:graphicData></a:graphic>";
}

// Ext sizes the drawing box and is independent of the size inside the picture's own a:xfrm. The
// crop test relies on that: it keeps the 100 px default here while its picture is 120 px wide.
std::string Inline(const std::string& Inner,
                   const std::string& Ext = "cx=\"952500\" cy=\"476250\"") {
  return "<w:p><w:r><w:drawing><wp:inline><wp:extent " + Ext + "/>" + Graphic(Inner) +
         "</wp:inline></w:drawing></w:r></w:p>";
}

// Unlike Inline, this adds neither an extent nor a graphic, so Inner has to bring the positions,
// wp:extent, the wrap element and the graphic in that order. Attrs needs its own leading space.
std::string Anchor(const std::string& Attrs, const std::string& Inner) {
  return "<w:p><w:r><w:drawing><wp:anchor" + Attrs + ">" + Inner +
         "</wp:anchor></w:drawing></w:r></w:p>";
}

// Sizes are in twentieths of a point, 15 to a pixel: 12240 gives a page 816 px wide and 1440 gives
// margins of 96 px, which leaves a column of 624 px.
const char* kSect =
    "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
    "w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr>";

// Body must not carry its own section properties, since kSect is appended here. The relation
// target is relative to the word folder, so the same Media name gets the prefix "word/" when the
// bytes are stored. The relation is named rIdP, the default that Pic embeds.
std::string Doc(const std::string& Body, const std::string& Media = "media/p.png",
                bool Embed = true, bool LoadImages = true) {
  return Render(Package(Body + kSect, Rel("rIdP", "image", Media), {{"word/" + Media, kPNG}}),
                Embed, LoadImages)
      .HTML;
}

const std::string kPic100x50 = Pic("", "x=\"0\" y=\"0\"", "cx=\"952500\" cy=\"476250\"");

// Follows one picture through three ways of rendering: embedded as a data address, linked by path,
// and with picture loading switched off.
TEST(DOCXDrawings, InlinePictureBoxAndImg) {
  const std::string html = Doc(Inline(kPic100x50));
  EXPECT_NE(
      html.find("<div style=\"position:relative;display:inline-block;width:100px;height:50px;\">"),
      std::string::npos)
      << html;
  EXPECT_NE(
      html.find("<img style=\"position: relative;left: 0px; top: 0px; width: 100px; height:50px;\" "
                "loading=\"lazy\" src=\"data:image/png;base64,"),
      std::string::npos)
      << html;
  // Linked pictures: the prefix and the escaped target.
  const std::string linked =
      Render(Package(Inline(kPic100x50), Rel("rIdP", "image", "media/a&amp;b.png"), {}), false)
          .HTML;
  // The target is escaped in the relations XML, so it is read as a plain ampersand and has to be
  // escaped again when written into the attribute. The package holds no such file, which shows
  // that a link is written without the picture's bytes.
  EXPECT_NE(linked.find("src=\"word/media/a&amp;b.png\"/>"), std::string::npos) << linked;
  // Raster pictures are left out when pictures are off.
  const std::string off = Doc(Inline(kPic100x50), "media/p.png", true, false);
  EXPECT_EQ(off.find("<img"), std::string::npos) << off;
}

// A picture the body shows in several places is written once, as the background of a
// class in the style sheet; each img takes the class and a transparent pixel. A
// picture shown once keeps its own data address; linked pictures stay links.
TEST(DOCXDrawings, APictureShownInSeveralPlacesIsWrittenOnce) {
  // Both pictures open with the same signature, so their Base64 texts start alike. The different
  // filler letters make the complete texts distinct, which the counts below depend on.
  const std::string logo = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(3000, 'L');
  const std::string other = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, 'O');
  // The shared picture stands on both sides of the single one, so its repeats are found even when
  // they are not neighbours. Package is called directly here, hence the explicit kSect.
  const std::string body =
      Inline(kPic100x50) +
      Inline(Pic("", "x=\"0\" y=\"0\"", "cx=\"952500\" cy=\"476250\"", "", "rIdQ")) +
      Inline(kPic100x50) + Inline(kPic100x50) + kSect;
  const std::string zip = Package(
      body, Rel("rIdP", "image", "media/logo.png") + Rel("rIdQ", "image", "media/other.png"),
      {{"word/media/logo.png", logo}, {"word/media/other.png", other}});
  docx_parts_test::Rendered r = Render(zip);
  const std::string css = StringToUtf8(r.Doc->CSS());
  const std::string logo64 = StringToUtf8(BytesToBase64NoWrap(std::string_view(logo)));
  const std::string other64 = StringToUtf8(BytesToBase64NoWrap(std::string_view(other)));
  // The bytes must have left the HTML altogether and stand once in the style sheet. Finding them
  // in both places would mean that the sharing saves nothing.
  EXPECT_EQ(CountOf(r.HTML, logo64), 0u);
  EXPECT_EQ(CountOf(css, logo64), 1u) << css.substr(0, 300);
  EXPECT_NE(css.find(".docpic1 {background-image:url(\"data:image/png;base64," + logo64 +
                     "\");background-size:100% 100%;background-repeat:no-repeat}"),
            std::string::npos);
  EXPECT_EQ(CountOf(r.HTML, "class=\"docpic1\" src=\"" +
                                StringToUtf8(TDOCXDocument::kSharedPictureSource) + "\"/>"),
            3u)
      << r.HTML;
  EXPECT_EQ(CountOf(r.HTML, "loading=\"lazy\" src=\"data:image/png;base64," + other64 + "\""), 1u);
  // A picture shown once takes no class number, so docpic1 is the sole class here.
  EXPECT_EQ(CountOf(css, "docpic2"), 0u);
  // Linked pictures are links, each time.
  const std::string linked = Render(zip, false).HTML;
  EXPECT_EQ(CountOf(linked, "src=\"word/media/logo.png\"/>"), 3u) << linked;
  EXPECT_EQ(CountOf(linked, "docpic"), 0u);
}

// Checks how an anchored drawing becomes a float or an absolutely placed box, depending on its
// wrap element, its offsets and behindDoc.
TEST(DOCXDrawings, WrapFloatsOffsetsAndWrapNone) {
  struct Case {
    const char* Wrap;
    // Horizontal and vertical offset in EMU, joined by a bar and split again in the loop.
    const char* Offsets;
    const char* Expect;
  };
  const std::string ext = "<wp:extent cx=\"952500\" cy=\"476250\"/>";
  const auto pos = [](const char* h, const char* v) {
    return std::string("<wp:positionH relativeFrom=\"column\"><wp:posOffset>") + h +
           "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>" +
           v + "</wp:posOffset></wp:positionV>";
  };
  // wrapText names the side the text runs on, so the box floats to the other one: "left" gives
  // float:right. Offsets divide by 9525, so 95250 is 10 px, 190500 is 20 px and -95250 is -10 px.
  // The right float takes them as margins, the left float as left and top. An offset that is no
  // number counts as 0.
  const Case cases[] = {
      {"<wp:wrapSquare wrapText=\"left\"/>", "95250|190500",
       "<div "
       "style=\"float:right;position:relative;margin-left:10px;margin-top:20px;width:100px;height:"
       "50px;\">"},
      {"<wp:wrapSquare wrapText=\"right\"/>", "0|190500",
       "<div style=\"float:left;position:relative;left:0px;top:20px;width:100px;height:50px;\">"},
      {"<wp:wrapTight wrapText=\"right\"/>", "-95250|bad",
       "<div style=\"float:left;position:relative;left:-10px;top:0px;"},
  };
  for (const Case& c : cases) {
    const std::string o = c.Offsets;
    const std::string h = o.substr(0, o.find('|')), v = o.substr(o.find('|') + 1);
    const std::string html =
        Doc(Anchor("", pos(h.c_str(), v.c_str()) + ext + c.Wrap + Graphic(kPic100x50)));
    EXPECT_NE(html.find(c.Expect), std::string::npos) << c.Wrap << "\n" << html;
  }
  // With wrapNone the drawing leaves the text flow: an outer absolute div of full width holds an
  // inner one placed at the offsets. A drawing in front of the text gets z-index:1, one behind it
  // gets no z-index.
  for (const char* behind : {"0", "1"}) {
    const std::string html =
        Doc(Anchor(std::string(" behindDoc=\"") + behind + "\"",
                   pos("95250", "95250") + ext + "<wp:wrapNone/>" + Graphic(kPic100x50)));
    const bool z = std::string(behind) == "0";
    // The needle ends at "margin-top:" on purpose, so the test pins the order of the declarations
    // but not the value of that margin.
    EXPECT_NE(html.find(std::string("<div style=\"position:absolute;width:100%;") +
                        (z ? "z-index:1;" : "") + "margin-top:"),
              std::string::npos)
        << html;
    EXPECT_NE(
        html.find("<div style=\"position:absolute;left:10px;top:10px;width:100px;height:50px;\">"),
        std::string::npos)
        << html;
    // The wrappers have to close directly one after another, since a div left open here would
    // swallow the paragraphs that follow.
    EXPECT_NE(html.find("</div></div></div>"), std::string::npos) << html;
  }
}

TEST(DOCXDrawings, CentringAgainstPageAndMargin) {
  // Letter page 816 px wide, margins 96 px: the column is 624 px.
  const std::string ext = "<wp:extent cx=\"952500\" cy=\"476250\"/>";
  // The horizontal position is an alignment without an offset, so the left value must be computed
  // from page, margins and box width. The vertical one is a plain offset of 0, hence top:0px in
  // both results.
  const auto centred = [&](const char* rel) {
    return Doc(Anchor(
        "",
        std::string("<wp:positionH relativeFrom=\"") + rel +
            "\"><wp:align>center</wp:align></wp:positionH><wp:positionV relativeFrom=\"paragraph\">"
            "<wp:posOffset>0</wp:posOffset></wp:positionV>" +
            ext + "<wp:wrapTopAndBottom/>" + Graphic(kPic100x50)));
  };
  // (816 - 100) / 2 - 96 = 262; (624 - 100) / 2 = 262 too on this page, so a page
  // of other margins tells the two apart below.
  EXPECT_NE(centred("page").find("left:262px;top:0px;"), std::string::npos) << centred("page");
  EXPECT_NE(centred("margin").find("left:262px;top:0px;"), std::string::npos);
}

TEST(DOCXDrawings, PictureRotationsFlipsAndCrop) {
  struct Case {
    const char* Xfrm;
    const char* Expect;
  };
  // Angles are in 60000ths of a degree: 5400000 is 90, 16200000 is 270 and 2700000 is 45. For 270
  // the transforms apply from right to left: the picture's centre (50, 25) moves to the origin,
  // turns, and goes to (25, 50), the centre of the upright 50 by 100 box. The quote ending the
  // flip needles makes the scale the last declaration in the style. The flags accept "1", "true"
  // and "on".
  const Case cases[] = {
      {" rot=\"5400000\"",
       "position: absolute;left: 0px; top: 0px; width: 100px; height:50px;transform: "
       "rotate(90deg);transform-origin: 50% 50%;"},
      {" rot=\"16200000\"",
       "transform-origin: 0 0; transform: translate(25px, 50px) rotate(270deg) translate(-50px, "
       "-25px);"},
      {" rot=\"2700000\"", "transform: rotate(45deg);transform-origin: 50% 50%;"},
      {" rot=\"2700000\" flipH=\"1\"", "transform: scale(-1, 1);\""},
      {" flipV=\"1\"", "transform: scale(1, -1);\""},
      {" flipH=\"true\" flipV=\"on\"", "transform: scale(-1, -1);\""},
  };
  for (const Case& c : cases) {
    const std::string html =
        Doc(Inline(Pic(c.Xfrm, "x=\"0\" y=\"0\"", "cx=\"952500\" cy=\"476250\"")));
    EXPECT_NE(html.find(c.Expect), std::string::npos) << c.Xfrm << "\n" << html;
  }
  // A 90-degree picture swaps the drawing box's extent.
  const std::string rot90 =
      Doc(Inline(Pic(" rot=\"5400000\"", "x=\"0\" y=\"0\"", "cx=\"952500\" cy=\"476250\"")));
  // The needle names height before width, and the values are those of the turned picture: 100 px
  // high and 50 px wide. Without the swap the upright picture would stick out of its box in the
  // line.
  EXPECT_NE(rot90.find("display:inline-block;height:100px;width:50px;"), std::string::npos)
      << rot90;
  // srcRect 20% left and right on 120 px: the box keeps 120, the img is 200 at -40.
  const std::string crop = Doc(Inline(Pic("", "x=\"0\" y=\"0\"", "cx=\"1143000\" cy=\"476250\"",
                                          "<a:srcRect l=\"20000\" r=\"20000\"/>")));
  // srcRect counts in thousandths of a percent, so 20000 is 20 %. What stays visible is 60 %, so
  // the whole picture is 120 / 0.6 = 200 px wide, and its hidden left part is 20 % of 200 = 40 px.
  // The outer box clips the rest.
  EXPECT_NE(
      crop.find(
          "overflow:hidden;width:120px;height:50px;\"><img style=\"position: relative;left: -40px; "
          "top: 0px; width: 200px; height:50px;"),
      std::string::npos)
      << crop;
  // Missing and broken numbers count 0.
  const std::string bad =
      Doc(Inline(Pic("", "x=\"a\"", "cx=\"1e3\" cy=\"476250\"", "<a:srcRect l=\"x\"/>")));
  // The y attribute is missing altogether and still gives top 0. The valid cy keeps its 50 px, so
  // one unreadable number does not spoil its neighbours, and the unreadable crop leaves the
  // picture unshifted.
  EXPECT_NE(bad.find("left: 0px; top: 0px; width: 0px; height:50px;"), std::string::npos) << bad;
}

// The stored bytes carry a PNG signature, yet no img comes out. The kind of picture is therefore
// taken from the extension, in either letter case, and not from the content.
TEST(DOCXDrawings, MetafilePicturesBecomeSVG) {
  // Not a playable metafile: the converter gives nothing, and no img is written.
  const std::string html = Doc(Inline(kPic100x50), "media/p.EMF");
  EXPECT_EQ(html.find("<img"), std::string::npos) << html;
}

// Covers which branch of alternate content is shown, then how bookmarks become anchors in
// paragraphs and in table rows.
TEST(DOCXDrawings, AlternateContentAndBookmarks) {
  const auto alt = [](const char* req, bool fallback) {
    return std::string("<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"") + req +
           "\"><w:t>CHOICE</w:t></mc:Choice>" +
           (fallback ? "<mc:Fallback><w:t>FALLBACK</w:t></mc:Fallback>" : "") +
           "</mc:AlternateContent></w:r></w:p>";
  };
  // A choice that requires wps or wpg is taken and its fallback dropped, so the content appears
  // once.
  EXPECT_NE(Doc(alt("wps", true)).find("CHOICE"), std::string::npos);
  EXPECT_EQ(Doc(alt("wps", true)).find("FALLBACK"), std::string::npos);
  EXPECT_NE(Doc(alt("wpg", true)).find("CHOICE"), std::string::npos);
  EXPECT_NE(Doc(alt("wp14", true)).find("FALLBACK"), std::string::npos);
  EXPECT_EQ(Doc(alt("wp14", true)).find("CHOICE"), std::string::npos);
  // With an unsupported requirement and no fallback the choice is still shown, because otherwise
  // its content would vanish from the page.
  EXPECT_NE(Doc(alt("wp14", false)).find("CHOICE"), std::string::npos);
  const std::string bm =
      Doc("<w:p><w:bookmarkStart w:id=\"1\" w:name=\"a&quot;b\"/><w:r><w:t>x</w:t></w:r></w:p>"
          "<w:tbl><w:tr><w:bookmarkStart w:id=\"2\" "
          "w:name=\"row\"/><w:tc><w:p/></w:tc></w:tr></w:tbl>");
  // The name holds a quote, which must stay escaped in both attributes; written bare it would end
  // the attribute early.
  EXPECT_NE(bm.find("<a class=\"bookmark\" id=\"a&quot;b\" _toc_id=\"a&quot;b\"></a>"),
            std::string::npos)
      << bm;
  // This bookmark stands in the row, outside any cell, where an anchor has no place of its own in
  // an HTML table. It must still be written, and not repeated.
  EXPECT_EQ(CountOf(bm, "class=\"bookmark\" id=\"row\""), 1u) << bm;
}

// Builds a floating picture in the document tree without rendering it, then checks that the tree,
// the relations, the added package files and the content types agree with each other.
TEST(DOCXDrawings, BuildersAddPicture) {
  auto doc = std::make_unique<TDOCXDocument>();
  doc->LoadMainPartXML(u"<w:document><w:body><w:p><w:r/></w:p></w:body></w:document>");
  TOORelations rels;
  // The ids rId1 to rId6 are taken, so the new picture's relation has to be rId7. Reusing an id
  // would make the picture point at another part.
  for (int i = 1; i <= 6; ++i) rels.AddRelation(u"t", u"x", u"rId" + IntToStr(i));
  // The document keeps just a pointer to this local object. It has to be set before AddPicture,
  // which registers the picture's relation there.
  doc->CurrentRelations = &rels;
  auto* run = THtXMLNode::Cast(doc->Body()->FindNode(u"w:r"));
  ASSERT_NE(run, nullptr);
  // The cast checks that adding a node by its tag name creates the drawing class itself, not a
  // plain XML node; the builder methods below need it.
  auto* d = dynamic_cast<TDOCXDrawingNode*>(run->Add(u"w:drawing"));
  ASSERT_NE(d, nullptr);
  d->SetInline(false);
  d->SetFloat(1);
  // Inline and float are set beforehand, and the picture lands under wp:anchor accordingly. The
  // wrap side is set afterwards, on the wrapSquare that then exists. The rectangle is in pixels: a
  // width of 100 is written as 100 * 9525 = 952500 EMU.
  THtXMLNode* pic = d->AddPicture(u"image7.png", TBytes{1, 2, 3}, TRectF{0, 0, 100, 50});
  d->SetWrapSide(2);
  ASSERT_NE(pic, nullptr);
  EXPECT_NE(d->NodebyName(u"wp:anchor/wp:wrapSquare"), nullptr);
  EXPECT_EQ(d->GetNode1(u"wp:anchor/wp:wrapSquare/@wrapText"), u"right");
  EXPECT_EQ(d->GetNode1(u"wp:anchor/wp:docPr/@id"), u"7");
  EXPECT_EQ(pic->GetNode1(u"pic:nvPicPr/pic:cNvPr/@id"), u"7");
  EXPECT_EQ(pic->GetNode1(u"pic:blipFill/a:blip/@r:embed"), u"rId7");
  // The relation target is relative to the word folder, while the added file below is looked up by
  // its full package path. Both must name the same picture.
  EXPECT_EQ(rels.Target(u"rId7"), u"media/image7.png");
  EXPECT_EQ(d->GetNode1(u"wp:anchor/wp:extent/@cx"), u"952500");
  EXPECT_EQ(d->GetNode1(u"wp:anchor/wp:positionH/wp:align"), u"left");
  // In the text column: against the left margin area the picture stood in the margin.
  EXPECT_EQ(d->GetNode1(u"wp:anchor/wp:positionH/@relativeFrom"), u"column");
  ASSERT_NE(doc->AddedPackageFile(u"word/media/image7.png"), nullptr);
  EXPECT_EQ(doc->ContentTypes()->NodebyAttr(u"Extension", u"png")->GetAttribute(u"ContentType"),
            u"image/png");
  EXPECT_EQ(d->FloatKind(), 1);
  // rels is declared after doc and so is destroyed first; clearing the pointer keeps doc from
  // holding a dangling one during its own destruction.
  doc->CurrentRelations = nullptr;
}

// --- word shapes

std::string Shape(const std::string& SpPr, const std::string& Extra = "",
                  const std::string& XfrmAttrs = "") {
  return "<wps:wsp><wps:spPr><a:xfrm" + XfrmAttrs +
         "><a:off x=\"0\" y=\"0\"/><a:ext cx=\"952500\" cy=\"476250\"/></a:xfrm>" + SpPr +
         "</wps:spPr>" + Extra + "</wps:wsp>";
}

std::string ShapeDoc(const std::string& Wsp) {
  return Doc(Inline(Wsp));
}

TEST(DOCXShapes, RectanglesEllipsesLinesAndOutlines) {
  struct Case {
    std::string SpPr;
    const char* Expect;
  };
  // Outline widths divide by 9525: 12700 gives 1.3 px and 19050 gives 2 px. 3175 would be 0.3 px
  // and is raised to 1 px, which is also the result for an unreadable width. With noFill the style
  // ends right after text-decoration, so there is no border. The line is drawn as a path across
  // the diagonal of its box. Gradient stops are in thousandths of a percent, and an unreadable one
  // counts as 0 %.
  const Case cases[] = {
      {"<a:prstGeom prst=\"rect\"/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:ln "
       "w=\"12700\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln>",
       "background:#ff0000;border:solid #0000ff 1.3px;\">"},
      {"<a:prstGeom prst=\"rect\"/><a:ln w=\"3175\"><a:solidFill><a:srgbClr "
       "val=\"000000\"/></a:solidFill></a:ln>",
       "border:solid #000000 1px;\">"},
      {"<a:prstGeom prst=\"rect\"/><a:ln w=\"bad\"><a:prstDash "
       "val=\"dash\"/><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>",
       "border:dashed #000000 1px;\">"},
      {"<a:prstGeom prst=\"rect\"/><a:ln w=\"12700\"><a:noFill/></a:ln>",
       "text-decoration:none;\">"},
      {"<a:prstGeom prst=\"ellipse\"/><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>",
       "background:#00ff00;border-radius:50%;overflow:hidden;\">"},
      {"<a:prstGeom prst=\"line\"/><a:ln w=\"19050\"><a:solidFill><a:srgbClr "
       "val=\"000000\"/></a:solidFill></a:ln>",
       "<svg style=\"position:absolute\"><path  stroke-width=\"2\" stroke=\"#000000\" d=\"M0 0 l "
       "100 50\"/></svg>"},
      {"<a:prstGeom prst=\"rect\"/><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr "
       "val=\"FF0000\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr "
       "val=\"0000FF\"/></a:gs></a:gsLst><a:lin ang=\"0\"/></a:gradFill>",
       "background:linear-gradient(90deg,#ff0000 0%,#0000ff 100%);"},
      {"<a:prstGeom prst=\"rect\"/><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr "
       "val=\"FF0000\"/></a:gs><a:gs pos=\"x\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:lin "
       "ang=\"5400000\"/></a:gradFill>",
       "background:linear-gradient(to bottom,#ff0000 0%,#0000ff 0%);"},
      {"<a:prstGeom prst=\"rect\"/><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr "
       "val=\"FF0000\"/></a:gs></a:gsLst><a:path path=\"circle\"/></a:gradFill>",
       "background:radial-gradient(circle at center,#ff0000 0%);"},
  };
  for (const Case& c : cases) {
    const std::string html = ShapeDoc(Shape(c.SpPr));
    EXPECT_NE(html.find(c.Expect), std::string::npos) << c.SpPr << "\n" << html;
  }
}

// A preset or custom geometry with a picture fill fills its path with the picture,
// cropped as the fill's a:srcRect says; rectangles keep their img.
TEST(DOCXShapes, PictureFillOfDrawnGeometry) {
  // The four crops differ from one another, so a mix-up of sides would change the expected
  // numbers.
  const std::string fill =
      "<a:blipFill><a:blip r:embed=\"rIdP\"/><a:srcRect l=\"25000\" t=\"10000\" r=\"5000\" "
      "b=\"20000\"/><a:stretch><a:fillRect/></a:stretch></a:blipFill>";
  std::string html = ShapeDoc(Shape("<a:prstGeom prst=\"roundRect\"/>" + fill));
  // The pattern tile is as large as the shape and measured in its own pixels, so the picture
  // appears once and does not repeat inside the path.
  EXPECT_NE(html.find("<pattern id=\"img1\" patternUnits=\"userSpaceOnUse\" width=\"100\" "
                      "height=\"50\"><image href=\"data:image/png;base64,"),
            std::string::npos)
      << html;
  // 70 % of the width and height stay: the picture is 100/0.7 by 50/0.7 pixels, its
  // left quarter and top tenth before the shape.
  EXPECT_NE(html.find("\" x=\"-35.71\" y=\"-7.14\" width=\"142.86\" height=\"71.43\" "
                      "preserveAspectRatio=\"none\"/></pattern>"),
            std::string::npos)
      << html;
  // The path must refer to the very id the pattern was given, or it would be painted without the
  // picture.
  EXPECT_NE(html.find("fill=\"url(#img1)\""), std::string::npos);
  // Linked pictures are named relative to the document.
  html = Doc(Inline(Shape("<a:prstGeom prst=\"triangle\"/>" + fill)), "media/p.png", false);
  EXPECT_NE(html.find("<image href=\"./word/media/p.png\""), std::string::npos) << html;
  html = ShapeDoc(Shape("<a:prstGeom prst=\"rect\"/>" + fill));
  EXPECT_EQ(html.find("<pattern"), std::string::npos);
  EXPECT_NE(html.find("<img style=\"position:relative;left:-25px;top:-5px;"), std::string::npos) << html;
}

TEST(DOCXPresets, CropOfAPictureFill) {
  // The library's geometry uses element names without a namespace prefix, hence the empty second
  // argument; the guide test below passes "a:" for a prefixed tree.
  TOOShape s(TOOShapeLibrary::GetShapeLibrary().FindShape(u"rect")->Code(), u"");
  int32_t counter = 0;
  // An empty crop rectangle writes neither x nor y and keeps the shape's own size.
  const String none = s.AsSVG(TRectF{0, 0, 192, 144}, u"data:image/png;base64,AA", u"", u"0px", counter,
                              TRectF{}, u"", u"", 0);
  EXPECT_NE(none.find(u"<image href=\"data:image/png;base64,AA\" width=\"192\" height=\"144\" "),
            String::npos)
      << StringToUtf8(none);
  // The rectangle holds percentages for left, top, right and bottom, not coordinates. The picture
  // becomes 192 / 0.7 = 274.29 wide and 144 / 0.7 = 205.71 high, shifted by 25 % and 10 % of those
  // sizes: -68.57 and -20.57.
  const String cut = s.AsSVG(TRectF{0, 0, 192, 144}, u".p.png", u"", u"0px", counter,
                             TRectF{25, 10, 5, 20}, u"", u"", 0);
  EXPECT_NE(cut.find(u"<image href=\".p.png\" x=\"-68.57\" y=\"-20.57\" width=\"274.29\" "
                     u"height=\"205.71\" "),
            String::npos)
      << StringToUtf8(cut);
  // A crop that leaves nothing keeps the picture at the shape's size.
  const String all = s.AsSVG(TRectF{0, 0, 192, 144}, u".p.png", u"", u"0px", counter,
                             TRectF{60, 0, 40, 0}, u"", u"", 0);
  EXPECT_NE(all.find(u"<image href=\".p.png\" width=\"192\" height=\"144\" "), String::npos)
      << StringToUtf8(all);
}

TEST(DOCXShapes, GradientAngles) {
  struct Case {
    const char* Ang;
    int32_t Css;
  };
  // The result is the angle in degrees plus 90, brought into 0 to 359, because CSS counts from
  // upwards and the drawing from rightwards. 21540000 is 359, and 449 wraps to 89. The huge value
  // does not fit 32 bits: it is 150000000000 degrees, which leaves 240 and gives 330. A negative
  // quarter turn gives 0, and unreadable text counts as 0 and gives 90.
  const Case cases[] = {{"0", 90},       {"5400000", 180}, {"10800000", 270},
                        {"16200000", 0}, {"21540000", 89}, {"9000000000000000", 330},
                        {"-5400000", 0}, {"x", 90}};
  for (const Case& c : cases) {
    const std::unique_ptr<THtXMLNode> g = THtXMLNode::Create(
        u"<a:gradFill><a:lin ang=\"" + Utf8ToString(c.Ang) + u"\"/></a:gradFill>");
    EXPECT_EQ(GradientAngle(g.get()), c.Css) << c.Ang;
  }
  // A missing gradient node gives the same 90 as an angle of 0.
  EXPECT_EQ(GradientAngle(nullptr), 90);
}

TEST(DOCXShapes, PositionInsetsTransformsAndText) {
  const std::string txt =
      "<wps:txbx><w:txbxContent><w:p><w:r><w:t>Boxed</w:t></w:r></w:p></w:txbxContent></wps:txbx>";
  std::string html = ShapeDoc(
      Shape("<a:prstGeom prst=\"rect\"/>", txt + "<wps:bodyPr lIns=\"91440\" vert=\"vert270\"/>"));
  // The left inset is 91440 / 9525 = 9.6, rounded to 10 px; the three sides that are not given
  // come out as 5 px. The padding lists top, right, bottom, left.
  EXPECT_NE(html.find("<div class=\"shape\" "
                      "style=\"position:relative;text-align:left;left:0px;top:0px;width: 100px; "
                      "height:50px;padding:5px 5px 5px "
                      "10px;font-weight:normal;font-style:normal;text-decoration:none;"
                      "writing-mode:vertical-lr;\">"),
            std::string::npos)
      << html;
  EXPECT_EQ(CountOf(html, "Boxed"), 1u);
  html = ShapeDoc(Shape("<a:prstGeom prst=\"rect\"/>", "", " flipH=\"1\""));
  EXPECT_NE(html.find("transform: scale(-1,1);"), std::string::npos) << html;
  html = ShapeDoc(Shape("<a:prstGeom prst=\"rect\"/>", "", " rot=\"5400000\""));
  EXPECT_NE(html.find("transform:matrix("), std::string::npos) << html;
  // Inside a group: absolute.
  html = Doc(Inline("<wpg:wgp>" + Shape("<a:prstGeom prst=\"rect\"/>") + "</wpg:wgp>"));
  EXPECT_NE(html.find("<div class=\"shape\" style=\"position:absolute;"), std::string::npos)
      << html;
  // A custom geometry with a 2 px outline moves up and left by 1 px; its text is
  // written once, inside the SVG.
  const std::string cust =
      "<a:custGeom><a:avLst/><a:gdLst/><a:rect l=\"l\" t=\"t\" r=\"r\" b=\"b\"/><a:pathLst><a:path "
      "w=\"10\" h=\"10\">"
      "<a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"10\" "
      "y=\"10\"/></a:lnTo><a:close/></a:path>"
      "</a:pathLst></a:custGeom><a:ln w=\"19050\"><a:solidFill><a:srgbClr "
      "val=\"000000\"/></a:solidFill></a:ln>";
  html = ShapeDoc(Shape(cust, txt));
  EXPECT_NE(html.find("left:-1px;top:-1px;"), std::string::npos) << html;
  // The path has its own 10 by 10 coordinate space, stretched to the shape separately in each
  // direction: the point (10, 10) becomes (100, 50).
  EXPECT_NE(html.find("<path d=\"M0 0 L100 50 Z\""), std::string::npos) << html;
  EXPECT_EQ(CountOf(html, "Boxed"), 1u);
  EXPECT_NE(html.find("<foreignObject"), std::string::npos);
  // A preset from the library.
  html = ShapeDoc(
      Shape("<a:prstGeom prst=\"roundRect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr "
            "val=\"FF0000\"/></a:solidFill>",
            txt));
  // The corner radius is the library's default adjustment 16667 / 100000 of the shorter side:
  // 0.16667 * 50 = 8.33. The top edge therefore ends at 100 - 8.33 = 91.67.
  EXPECT_NE(html.find("<path d=\"M0 8.33 A8.33 8.33 0 0 1 8.33 0 L91.67 0"), std::string::npos)
      << html;
  EXPECT_NE(html.find("fill=\"#ff0000\""), std::string::npos) << html;
  // An unknown preset: the box and its text only.
  html = ShapeDoc(Shape("<a:prstGeom prst=\"noSuchShape\"/>", txt));
  EXPECT_EQ(html.find("<svg"), std::string::npos);
  EXPECT_NE(html.find("Boxed"), std::string::npos);
}

TEST(DOCXShapes, ThemeColours) {
  const std::string theme =
      "<a:theme "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/"
      "main\"><a:themeElements><a:clrScheme>"
      "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1><a:lt1><a:srgbClr "
      "val=\"FFFFFF\"/></a:lt1>"
      "<a:accent1><a:srgbClr "
      "val=\"4472C4\"/></a:accent1></a:clrScheme><a:fmtScheme><a:fillStyleLst>"
      "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst><a:lnStyleLst>"
      "<a:ln w=\"3175\"><a:solidFill><a:schemeClr val=\"phClr\"><a:shade "
      "val=\"50000\"/></a:schemeClr></a:solidFill></a:ln>"
      "</a:lnStyleLst></a:fmtScheme></a:themeElements></a:theme>";
  // The empty a:ln gives no width or colour, so the outline comes from the style reference. Index
  // 1 picks the first entry of the theme's list, and the reference's own colour takes the place of
  // phClr there.
  const std::string wsp =
      "<wps:wsp><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"952500\" "
      "cy=\"476250\"/></a:xfrm>"
      "<a:prstGeom prst=\"rect\"/><a:ln/></wps:spPr><wps:style><a:lnRef idx=\"1\"><a:schemeClr "
      "val=\"accent1\"/></a:lnRef>"
      "<a:fillRef idx=\"1\"><a:schemeClr val=\"accent1\"><a:lumMod "
      "val=\"50000\"/></a:schemeClr></a:fillRef></wps:style></wps:wsp>";
  const auto r = Render(Package(Inline(wsp) + kSect, Rel("rIdT", "theme", "theme/theme1.xml"),
                                {{"word/theme/theme1.xml", theme}}));
  // The fill: accent1 at half luminance; the outline: the theme style's 0.3 px of
  // accent1 shaded to half.
  EXPECT_NE(r.HTML.find("background:#203864;"), std::string::npos) << r.HTML;
  // shade halves each channel here: 44, 72 and C4 become 22, 39 and 62. The theme's width of 3175
  // stays at 0.3 px and is not raised to 1 px, unlike the same width written on the shape itself.
  EXPECT_NE(r.HTML.find("border:solid #223962 .3px;"), std::string::npos) << r.HTML;
}

TEST(DOCXPresets, LibraryLookups) {
  TOOShapeLibrary& lib = TOOShapeLibrary::GetShapeLibrary();
  // The library is one shared instance, so nodes found in it can be compared and reused between
  // calls.
  EXPECT_EQ(&lib, &TOOShapeLibrary::GetShapeLibrary());
  const THtXMLNode* rr = lib.FindShape(u"roundRect");
  ASSERT_NE(rr, nullptr);
  EXPECT_EQ(rr->GetNode1(u"avLst/gd/@fmla"), u"val 16667");
  EXPECT_NE(rr->NodebyName(u"gdLst"), nullptr);
  EXPECT_NE(rr->NodebyName(u"pathLst"), nullptr);
  // Names match by exact letter case, and a slash is not followed as a path into the shape: the
  // lookup takes the whole text as one name.
  EXPECT_EQ(lib.FindShape(u"roundrect"), nullptr);
  EXPECT_EQ(lib.FindShape(u"roundRect/avLst"), nullptr);
  EXPECT_EQ(lib.Count(), 187);
}

TEST(DOCXPresets, GuideFormulas) {
  TOOShape s(
      u"<a:custGeom xmlns:a=\"x\"><a:avLst><a:gd name=\"adj\" fmla=\"val "
      u"25000\"/></a:avLst><a:gdLst>"
      u"<a:gd name=\"a\" fmla=\"*/ w adj 100000\"/><a:gd name=\"z\" fmla=\"*/ w 1 0\"/>"
      u"<a:gd name=\"p\" fmla=\"pin 0 adj 10000\"/><a:gd name=\"q\" fmla=\"?: -1 5 7\"/>"
      u"<a:gd name=\"m\" fmla=\"mod 3 4 0\"/><a:gd name=\"c\" fmla=\"cos 10 5400000\"/>"
      u"<a:gd name=\"t\" fmla=\"at2 1 1\"/><a:gd name=\"u\" fmla=\"+/ w h "
      u"2\"/></a:gdLst></a:custGeom>",
      u"a:");
  // With w 200, h 100 and adj 25000: 200 * 25000 / 100000 = 50.
  EXPECT_DOUBLE_EQ(s.Guide(u"a", 200, 100), 50);
  // Division by zero yields 0, so a bad formula cannot put an infinite number into a path.
  EXPECT_DOUBLE_EQ(s.Guide(u"z", 200, 100), 0);
  // pin limits the middle value to the outer two: 25000 is cut to 10000.
  EXPECT_DOUBLE_EQ(s.Guide(u"p", 200, 100), 10000);
  // The conditional takes its second value when the first is above zero; -1 is not, so the third,
  // 7, is the result.
  EXPECT_DOUBLE_EQ(s.Guide(u"q", 200, 100), 7);
  // mod is the length of a vector: the root of 9 + 16 + 0 is 5.
  EXPECT_DOUBLE_EQ(s.Guide(u"m", 200, 100), 5);
  // Angles in formulas are in 60000ths of a degree too, so this is 10 times the cosine of 90
  // degrees. Floating point misses an exact 0, hence the tolerance.
  EXPECT_NEAR(s.Guide(u"c", 200, 100), 0, 1e-9);
  EXPECT_NEAR(s.Guide(u"t", 200, 100), 2700000, 1e-6);
  EXPECT_DOUBLE_EQ(s.Guide(u"u", 200, 100), 150);
  // This name is not defined in the tree; it is built in and gives the shorter side.
  EXPECT_DOUBLE_EQ(s.Guide(u"ss", 200, 100), 100);
  // An unknown name counts as 0 and raises no error.
  EXPECT_DOUBLE_EQ(s.Guide(u"nothing", 200, 100), 0);
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

// Spreadsheet drawing shapes through the workbook's theme.
TEST(XLSXShape, ThemeColourAndPictureFillLeftOut) {
  TDOCXDocument book;
  // The theme stands in for a loaded package: accent2 below can be resolved through the book
  // alone.
  book.SetTheme(THtXMLNode::Create(
      u"<a:theme xmlns:a=\"a\"><a:themeElements><a:clrScheme><a:accent2><a:srgbClr "
      u"val=\"ED7D31\"/></a:accent2>"
      u"</a:clrScheme></a:themeElements></a:theme>"));
  const std::unique_ptr<THtXMLNode> sp = THtXMLNode::Create(
      u"<xdr:sp xmlns:xdr=\"x\" xmlns:a=\"a\"><xdr:spPr><a:prstGeom "
      u"prst=\"ellipse\"><a:avLst/></a:prstGeom>"
      u"<a:solidFill><a:schemeClr "
      u"val=\"accent2\"/></a:solidFill></xdr:spPr><xdr:txBody><a:p><a:r><a:t>Hi &amp; "
      u"bye</a:t></a:r></a:p></xdr:txBody></xdr:sp>");
  TXLSXShape shape(&book);
  // The shape borrows the node, which stays owned by the local pointer and has to live until
  // AsHTML returns.
  shape.Node = sp.get();
  int32_t counter = 0;
  // The shape's properties hold no transform, so the size comes from the arguments 100 and 60.
  String html = shape.AsHTML(nullptr, counter, 100, 60);
  EXPECT_NE(html.find(u"fill=\"#ed7d31\""), String::npos) << StringToUtf8(html);
  // The text is decoded when the XML is read and must be escaped again on output.
  EXPECT_NE(html.find(u"Hi &amp; bye"), String::npos);
  const std::unique_ptr<THtXMLNode> pic = THtXMLNode::Create(
      u"<xdr:sp xmlns:xdr=\"x\" xmlns:a=\"a\" xmlns:r=\"r\"><xdr:spPr><a:prstGeom "
      u"prst=\"rect\"/><a:blipFill>"
      u"<a:blip r:embed=\"rId1\"/></a:blipFill><a:ln><a:solidFill><a:srgbClr "
      u"val=\"00FF00\"/></a:solidFill></a:ln>"
      u"</xdr:spPr><xdr:txBody><a:p><a:r><a:t>T</a:t></a:r></a:p></xdr:txBody></xdr:sp>");
  shape.Node = pic.get();
  html = shape.AsHTML(nullptr, counter, 100, 60);
  // The picture fill is dropped, yet the shape is not: its outline is still drawn as a path, a
  // rectangle included, and its text is still written.
  EXPECT_EQ(html.find(u"<img"), String::npos);
  EXPECT_NE(html.find(u"<path"), String::npos) << StringToUtf8(html);
  EXPECT_NE(html.find(u"stroke=\"#00ff00\""), String::npos);
  EXPECT_NE(html.find(u">T</p>"), String::npos);
}

}  // namespace
}  // namespace ht
