// The OOXML converters on files outside producers make at test time
// (data/ooxml/producers_oracle.py holds the checks):
// - a LibreOffice DOCX chart of two named series names both in its legend;
// - a LibreOffice XLSX sheet drawing's shapes stand in their anchor cells, a
//   three-stop gradient keeps every stop;
// - an HTML page pandoc writes, written as DOCX by html-docx, reads back in
//   python-docx, pandoc and LibreOffice with its text, pictures and tables in order;
// - a cropped picture fill drawn by TOOShape (rsvg-convert) covers the pixels of
//   LibreOffice's PDF of the same crop (pdftoppm, ImageMagick compare -fuzz 20%)
//   within 3 %, and a LibreOffice DOCX's picture-filled rounded rectangle, converted
//   by us, those of LibreOffice's PDF of that DOCX.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../test_util.h"
#include "core/encoding/base64.h"
#include "docx_test_util.h"
#include "office/ooxml/oo_shape.h"

namespace {

// Runs one case of the script, giving it the command-line converter and a path prefix for its
// files that contains the case name, so cases do not overwrite each other. Error output is merged
// in, so a traceback or a warning also makes the result differ from "OK" and shows up in the
// failed comparison.
std::string Oracle(const std::string& Case) {
  return httest::RunCommand(std::string(httest::Python()) + " " +
                            httest::DataPath("ooxml/producers_oracle.py") + " " + Case + " " + HT_HTCLI +
                            " " + httest::TempDir() + Case + " 2>&1");
}

TEST(OOXMLProducers, LibreOfficeChartNamesBothSeriesInItsLegend) {
  // The comparison is with the whole output, line end included. The script must therefore print
  // nothing else when a case passes.
  EXPECT_EQ(Oracle("chart"), "OK\n");
}

TEST(OOXMLProducers, LibreOfficeSheetShapesStandInTheirAnchorCells) {
  EXPECT_EQ(Oracle("sheet"), "OK\n");
}

TEST(OOXMLProducers, HTMLWrittenAsDOCXReadsBackInPythonDocxPandocAndLibreOffice) {
  EXPECT_EQ(Oracle("writer"), "OK\n");
}

// Differing pixels of two PNG files (ImageMagick, 20 % fuzz).
double Differing(const std::string& A, const std::string& B) {
  // The AE metric counts the pixels whose colours differ by more than the fuzz, which absorbs the
  // smoothing along edges. ImageMagick prints the count to the error stream, hence the
  // redirection. atof reads the number at the start, also in a form such as 1.2e+04, and ignores
  // what follows.
  return std::atof(
      httest::RunCommand("compare -metric AE -fuzz 20% " + A + " " + B + " " + A + ".diff.png 2>&1").c_str());
}

// A DOCX page of 192 x 144 px without margins holding one picture over the whole page,
// its a:srcRect given by SrcRect.
std::string CroppedPictureDocx(const std::string& Png, const std::string& SrcRect) {
  // Sizes are in EMU, 914400 to the inch and so 9525 to a pixel at 96 dpi: 192 x 9525 is 1828800
  // and 144 x 9525 is 1371600. The same text serves the anchor's extent and the shape's own, which
  // must agree. The page size further down is in twips, 15 to a pixel: 2880 x 2160.
  const std::string ext = "cx=\"1828800\" cy=\"1371600\"";
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body><w:p><w:r>"
      "<w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" "
      "relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
      "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset>"
      "</wp:positionH><wp:positionV relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
      "<wp:extent " + ext + "/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapNone/>"
      "<wp:docPr id=\"1\" name=\"P\"/><a:graphic><a:graphicData "
      "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr>"
      "<pic:cNvPr id=\"1\" name=\"P\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip "
      "r:embed=\"rId5\"/><a:srcRect " + SrcRect + "/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
      "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext " + ext + "/></a:xfrm><a:prstGeom prst=\"rect\">"
      "<a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:anchor></w:drawing>"
      "</w:r></w:p><w:sectPr><w:pgSz w:w=\"2880\" w:h=\"2160\"/><w:pgMar w:top=\"0\" w:right=\"0\" "
      "w:bottom=\"0\" w:left=\"0\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr></w:body>"
      "</w:document>";
  // The common start of both relationship types, completed below with "officeDocument" and
  // "image".
  const char* rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  // The parts find each other by name: the root relationships lead to word/document.xml, whose own
  // relationships resolve the rId5 of the blip to media/quad.png, relative to the word folder.
  // Renaming a part or an id in one place only breaks the chain and leaves the page without its
  // picture.
  return docx_test::StoredZip(
      {{"[Content_Types].xml",
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
        "Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"png\" "
        "ContentType=\"image/png\"/><Override PartName=\"/word/document.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
       {"_rels/.rels",
        std::string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rId1\" Type=\"") +
            rel + "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
       {"word/_rels/document.xml.rels",
        std::string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rId5\" Type=\"") +
            rel + "image\" Target=\"media/quad.png\"/></Relationships>"},
       {"word/document.xml", doc},
       {"word/media/quad.png", Png}});
}

TEST(OOXMLProducers, CroppedPictureFillCoversLibreOfficesPixels) {
  const std::string dir = httest::TempDir() + "crop/";
  // The folder must exist before Python saves the picture into it. File names given to TempFile
  // start at the temporary directory, so "crop/x" there and dir + "x" in the commands are the same
  // file.
  std::filesystem::create_directories(dir);
  // A picture of four coloured quarters, so that a crop moves every edge between them.
  httest::RunCommand(std::string(httest::Python()) +
                     " -c \"from PIL import Image; im = Image.new('RGB', (200, 100)); "
                     "[im.putpixel((x, y), ((255, 0, 0) if x < 100 else (0, 0, 255)) if y < 50 else "
                     "((0, 160, 0) if x < 100 else (255, 200, 0))) for x in range(200) for y in range(100)]; "
                     "im.save('" + dir + "quad.png')\"");
  const std::string png = httest::ReadFile(dir + "quad.png");
  // Both documents and the SVG fill embed this picture, so the test stops here if Python could not
  // produce it.
  ASSERT_FALSE(png.empty());
  // The crop is in thousandths of a percent. Of 200 x 100 pixels, x from 50 to 190 and y from 10
  // to 80 remain and are stretched to 192 x 144. The border between the colours moves to x = (100
  // - 50) / 140 x 192, about 69, and y = (50 - 10) / 70 x 144, about 82; without the crop it would
  // be at 96 and 72.
  httest::TempFile("crop/cut.docx", CroppedPictureDocx(png, "l=\"25000\" t=\"10000\" r=\"5000\" b=\"20000\""));
  // LibreOffice's own picture fill of a rounded rectangle, in a DOCX it writes.
  const std::string b64 = ht::StringToUtf8(ht::BytesToBase64NoWrap(std::string_view(png)));
  // The page and the shape are 5.08 x 3.81 cm, that is 2 x 1.5 inches or 192 x 144 pixels at 96
  // dpi, the same as the cropped page. The shape has no outline, so only the picture fill and the
  // rounded corners are compared.
  httest::TempFile(
      "crop/round.fodt",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
      "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
      "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.3\" "
      "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:styles><draw:fill-image "
      "draw:name=\"Q\"><office:binary-data>" + b64 +
      "</office:binary-data></draw:fill-image></office:styles><office:automatic-styles>"
      "<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"5.08cm\" "
      "fo:page-height=\"3.81cm\" fo:margin-top=\"0cm\" fo:margin-bottom=\"0cm\" fo:margin-left=\"0cm\" "
      "fo:margin-right=\"0cm\"/></style:page-layout><style:style style:name=\"gr1\" style:family=\"graphic\">"
      "<style:graphic-properties draw:fill=\"bitmap\" draw:fill-image-name=\"Q\" style:repeat=\"stretch\" "
      "draw:stroke=\"none\" style:wrap=\"run-through\" style:horizontal-pos=\"from-left\" "
      "style:horizontal-rel=\"page\" style:vertical-pos=\"from-top\" style:vertical-rel=\"page\"/>"
      "</style:style></office:automatic-styles><office:master-styles><style:master-page "
      "style:name=\"Standard\" style:page-layout-name=\"pm1\"/></office:master-styles><office:body>"
      "<office:text><text:p><draw:custom-shape draw:style-name=\"gr1\" text:anchor-type=\"page\" "
      "text:anchor-page-number=\"1\" svg:x=\"0cm\" svg:y=\"0cm\" svg:width=\"5.08cm\" svg:height=\"3.81cm\">"
      "<draw:enhanced-geometry svg:viewBox=\"0 0 21600 21600\" draw:type=\"round-rectangle\" "
      "draw:modifiers=\"3600\" draw:enhanced-path=\"M ?f7 0 X 0 ?f8 L 0 ?f9 Y ?f7 21600 L ?f10 21600 X "
      "21600 ?f9 L 21600 ?f8 Y ?f10 0 Z N\"><draw:equation draw:name=\"f0\" draw:formula=\"45\"/>"
      "<draw:equation draw:name=\"f1\" draw:formula=\"$0 -0\"/><draw:equation draw:name=\"f2\" "
      "draw:formula=\"?f1 *sin(?f0 *(pi/180))\"/><draw:equation draw:name=\"f3\" draw:formula=\"?f2 "
      "*3163/7636\"/><draw:equation draw:name=\"f4\" draw:formula=\"left+?f3 \"/><draw:equation "
      "draw:name=\"f5\" draw:formula=\"top+?f3 \"/><draw:equation draw:name=\"f6\" draw:formula=\"right-?f3 "
      "\"/><draw:equation draw:name=\"f7\" draw:formula=\"bottom-?f3 \"/><draw:equation draw:name=\"f8\" "
      "draw:formula=\"left+$0 \"/><draw:equation draw:name=\"f9\" draw:formula=\"top+$0 \"/>"
      "<draw:equation draw:name=\"f10\" draw:formula=\"right-$0 \"/></draw:enhanced-geometry>"
      "</draw:custom-shape></text:p></office:text></office:body></office:document>");
  // LibreOffice gets a home and a profile inside the test folder. With the user's own profile, an
  // instance already running could take over the command, and personal settings could alter the
  // result.
  const std::string lo = "cd " + dir + " && HOME=" + dir + " soffice -env:UserInstallation=file://" + dir +
                         "lo --headless --norestore ";
  // The DOCX has to be written first, because both the PDF conversion below and our own reader
  // start from it. They then draw the same file, and differences come from the drawing alone.
  httest::RunCommand(lo + "--convert-to docx round.fodt >/dev/null 2>&1");
  ASSERT_TRUE(std::filesystem::exists(dir + "round.docx"));
  httest::RunCommand(lo + "--convert-to pdf cut.docx round.docx >/dev/null 2>&1");
  for (const char* f : {"cut", "round"}) {
    ASSERT_TRUE(std::filesystem::exists(dir + f + ".pdf")) << f;
    // At 96 dpi the 2 x 1.5 inch page becomes 192 x 144 pixels, the size of our own drawings. With
    // -singlefile no page number is added, so the result is named cut_lo.png or round_lo.png.
    httest::RunCommand("pdftoppm -r 96 -png -singlefile " + dir + f + ".pdf " + dir + f + "_lo");
  }
  // Three percent of the 27648 pixels: up to 829 may differ.
  const double limit = 0.03 * 192 * 144;

  // TOOShape's picture fill with the crop, and without it (the measure tells them apart).
  ht::TOOShape rect(ht::TOOShapeLibrary::GetShapeLibrary().FindShape(u"rect")->Code(), u"");
  const ht::String fill = u"data:image/png;base64," + ht::BytesToBase64NoWrap(std::string_view(png));
  int32_t counter = 0;
  // Draws the shape with the given crop, saves it as SVG and renders it at the size of the PDF
  // pages. The white background matters because the PDF page is white too; transparent places
  // would otherwise count as different. Returns the path of the PNG.
  const auto draw = [&](const std::string& Name, const ht::TRectF& Crop) {
    httest::TempFile("crop/" + Name + ".svg",
                     ht::StringToUtf8(rect.AsSVG(ht::TRectF{0, 0, 192, 144}, fill, u"", u"0px", counter, Crop,
                                                 u"", u"", 0)));
    httest::RunCommand("rsvg-convert -b white -w 192 -h 144 " + dir + Name + ".svg -o " + dir + Name + ".png");
    return dir + Name + ".png";
  };
  // The crop is left, top, right and bottom in percent, so these numbers are the srcRect values of
  // cut.docx divided by 1000.
  const std::string cut = draw("ours_cut", ht::TRectF{25, 10, 5, 20});
  const std::string whole = draw("ours_whole", ht::TRectF{});
  EXPECT_LE(Differing(dir + "cut_lo.png", cut), limit);
  // The counter-check. Without the crop the vertical border is about 27 pixels off over a height
  // of 144, some 3900 pixels and far above the limit, so a drawing that ignored the crop could not
  // pass the line before.
  EXPECT_GT(Differing(dir + "cut_lo.png", whole), limit);

  // The rounded rectangle as our DOCX reader draws it.
  const std::string html = httest::RunCommand(httest::Htcli("docx-html " + dir + "round.docx 2>/dev/null"));
  // If there is no opening tag, from is npos, and a search starting there finds nothing either.
  // The single check of to therefore covers a missing start as well as a missing end.
  const size_t from = html.find("<svg"), to = html.find("</svg>", from);
  ASSERT_NE(to, std::string::npos) << html.substr(0, 2000);
  EXPECT_NE(html.find("<pattern", from), std::string::npos);
  // The 6 is the length of the closing tag, which has to be included for the cut-out piece to be a
  // complete SVG file.
  httest::TempFile("crop/round.svg", html.substr(from, to + 6 - from));
  httest::RunCommand("rsvg-convert -b white -w 192 -h 144 " + dir + "round.svg -o " + dir + "round_ours.png");
  // The areas outside the rounded corners are white in both images, so a shape drawn with square
  // corners would add to the difference.
  EXPECT_LE(Differing(dir + "round_lo.png", dir + "round_ours.png"), limit);
}

}  // namespace
