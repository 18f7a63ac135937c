// The DOCX parts against outside tools:
// - math: pandoc's MathML (--mathml) of the same DOCX has our MathML tree, once both
//   drop single-child mrow elements and read mn and mo as mi (data/docx/math_norm.py);
// - presets: every preset shape renders to SVG that xmllint accepts, and 30 presets
//   (default and changed adjust values) drawn through rsvg-convert cover the same
//   pixels as LibreOffice's PDF of a DOCX holding the shape (pdftoppm -r 96,
//   ImageMagick compare -metric AE -fuzz 20%, within 3% of the shape box).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../test_util.h"
#include "docx_parts_util.h"
#include "office/ooxml/oo_shape.h"

namespace {

using docx_parts_test::Package;
using docx_parts_test::Render;

// The two Default entries cover parts by file extension; the Override gives the main document its
// specific type, which plain application/xml would not tell a reader.
const char* kTypes =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";

// A package pandoc and LibreOffice read: the test package with real content types.
std::string FullPackage(const std::string& Body) {
  std::string zip = Package(Body, "", {});
  // Package() writes an empty Types element first; rebuild with the real one.
  std::vector<std::pair<std::string, std::string>> m;
  m.push_back({"[Content_Types].xml", kTypes});
  m.push_back({"_rels/.rels", docx_parts_test::Rels(docx_parts_test::Rel("rId1", "officeDocument",
                                                                         "word/document.xml"))});
  // The wps and mc prefixes are declared on top of the drawing ones because the shapes from
  // PresetDocx are wps elements.
  m.push_back(
      {"word/document.xml",
       std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document ") +
           docx_parts_test::kDrawNS +
           " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
           " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><w:body>" +
           Body + "</w:body></w:document>"});
  // The document gets no relationships, so Body must not refer to pictures or other parts by id.
  m.push_back({"word/_rels/document.xml.rels", docx_parts_test::Rels("")});
  return docx_test::StoredZip(m);
}

std::string MR(const std::string& T) {
  return "<m:r><m:t>" + T + "</m:t></m:r>";
}

// Five formulas, each in a paragraph of its own. The same zip bytes go to our renderer and, as a
// file, to pandoc, and both results pass through the same script before they are compared.
TEST(DOCXPartsOracle, MathTreesEqualPandocs) {
  const std::string formulas[] = {
      "<m:sSup><m:e>" + MR("x") + "</m:e><m:sup>" + MR("2") + "</m:sup></m:sSup>",
      "<m:sSub><m:e>" + MR("a") + "</m:e><m:sub>" + MR("i") + "</m:sub></m:sSub>",
      "<m:f><m:num>" + MR("1") + "</m:num><m:den>" + MR("y") + "</m:den></m:f>",
      MR("z") + "<m:sSup><m:e>" + MR("b") + "</m:e><m:sup>" + MR("3") + "</m:sup></m:sSup>",
      "<m:f><m:num><m:sSub><m:e>" + MR("p") + "</m:e><m:sub>" + MR("k") +
          "</m:sub></m:sSub></m:num><m:den>" + MR("q") + "</m:den></m:f>",
  };
  std::string body;
  for (const std::string& f : formulas) body += "<w:p><m:oMath>" + f + "</m:oMath></w:p>";
  const std::string zip = FullPackage(body);
  const std::string docx = httest::TempFile("math.docx", zip);
  const std::string ours = httest::TempFile("math_ours.html", Render(zip).HTML);
  const std::string pandoc = httest::TempDir() + "math_pandoc.html";
  httest::RunCommand("pandoc -f docx -t html --mathml -o " + pandoc + " " + docx + " 2>&1");
  const std::string norm =
      std::string(httest::Python()) + " " + httest::DataPath("docx/math_norm.py") + " ";
  const std::string a = httest::RunCommand(norm + ours), b = httest::RunCommand(norm + pandoc);
  // Two empty outputs would compare equal, so ours is first required to hold text and five line
  // ends, one for each formula.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 5);
  EXPECT_EQ(a, b) << httest::ReadFile(pandoc);
}

TEST(DOCXPartsOracle, EveryPresetIsWellFormedSVG) {
  ht::TOOShapeLibrary& lib = ht::TOOShapeLibrary::GetShapeLibrary();
  // An XML document needs a single root, so the shapes are gathered inside one element and checked
  // in one xmllint run.
  std::string all = "<all xmlns:x=\"http://www.w3.org/1999/xhtml\">";
  int32_t counter = 0;
  for (const ht::String& name : lib.Names()) {
    ht::TOOShape s(lib.FindShape(name)->Code(), u"");
    all += ht::StringToUtf8(s.AsSVG(ht::TRectF{0, 0, 120, 80}, u"#4472c4", u"#000000", u"1px",
                                    counter, ht::TRectF{}, u"", u"", 0));
  }
  all += "</all>";
  const std::string f = httest::TempFile("presets.xml", all);
  int status = 0;
  const std::string out = httest::RunCommand("xmllint --noout " + f + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out.substr(0, 2000);
  // A preset missing from the library would only make the file shorter and still pass xmllint; the
  // fixed count catches that.
  EXPECT_EQ(lib.Names().size(), 187u);
}

// One DOCX page of 192 x 144 px, without margins, holding one preset shape over the
// whole page: blue fill, no outline.
std::string PresetDocx(const std::string& Name, const std::string& Adjust) {
  // Shape and page use different units for the same size: 1828800 / 9525 = 192 and 1371600 / 9525
  // = 144 for the shape, 2880 / 15 = 192 and 2160 / 15 = 144 for the page. The string serves both
  // the anchor's extent and the shape's transform, which must agree.
  const std::string ext = "cx=\"1828800\" cy=\"1371600\"";
  const std::string body =
      "<w:p><w:r><w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" "
      "simplePos=\"0\" "
      "relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" "
      "allowOverlap=\"1\"><wp:simplePos x=\"0\" "
      "y=\"0\"/><wp:positionH "
      "relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset></wp:positionH><wp:positionV "
      "relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent " +
      ext +
      "/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapNone/><wp:docPr id=\"1\" "
      "name=\"S\"/><a:graphic>"
      "<a:graphicData "
      "uri=\"http://schemas.microsoft.com/office/word/2010/"
      "wordprocessingShape\"><wps:wsp><wps:cNvSpPr/>"
      "<wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext " +
      ext + "/></a:xfrm><a:prstGeom prst=\"" + Name + "\"><a:avLst>" + Adjust +
      "</a:avLst></a:prstGeom><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill><a:ln>"
      "<a:noFill/></a:ln></wps:spPr><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></"
      "wp:anchor></w:drawing></w:r></w:p>"
      "<w:sectPr><w:pgSz w:w=\"2880\" w:h=\"2160\"/><w:pgMar w:top=\"0\" w:right=\"0\" "
      "w:bottom=\"0\" w:left=\"0\" "
      "w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr>";
  return FullPackage(body);
}

TEST(DOCXPartsOracle, PresetsCoverLibreOfficesPixels) {
  struct Case {
    const char* Name;
    const char* Adjust;  // gd elements
  };
  // A row's position is the number in its file names, and the controls after the loop rely on it:
  // p0 and p1 are the two roundRect rows, p3 the default triangle and p15 star8. New rows belong
  // at the end, or those numbers must change as well.
  const Case cases[] = {
      {"roundRect", ""},
      {"roundRect", "<a:gd name=\"adj\" fmla=\"val 40000\"/>"},
      {"ellipse", ""},
      {"triangle", ""},
      {"triangle", "<a:gd name=\"adj\" fmla=\"val 20000\"/>"},
      {"rtTriangle", ""},
      {"parallelogram", ""},
      {"trapezoid", ""},
      {"trapezoid", "<a:gd name=\"adj\" fmla=\"val 50000\"/>"},
      {"diamond", ""},
      {"pentagon", ""},
      {"hexagon", ""},
      {"octagon", ""},
      {"octagon", "<a:gd name=\"adj\" fmla=\"val 15000\"/>"},
      {"star5", ""},
      {"star8", ""},
      {"rightArrow", ""},
      {"rightArrow",
       "<a:gd name=\"adj1\" fmla=\"val 70000\"/><a:gd name=\"adj2\" fmla=\"val 30000\"/>"},
      {"leftArrow", ""},
      {"upArrow", ""},
      {"downArrow", ""},
      {"leftRightArrow", ""},
      {"chevron", ""},
      {"chevron", "<a:gd name=\"adj\" fmla=\"val 25000\"/>"},
      {"homePlate", ""},
      {"plus", ""},
      {"heart", ""},
      {"wedgeRectCallout", ""},
      {"flowChartDecision", ""},
      {"lightningBolt", ""},
  };
  const std::string dir = httest::TempDir() + "presets/";
  std::filesystem::create_directories(dir);
  std::string files;
  int i = 0;
  for (const Case& c : cases) {
    const std::string f = dir + "p" + std::to_string(i++) + ".docx";
    // i has already moved on, so i - 1 names the same file as f: for the first row both are
    // p0.docx.
    httest::TempFile("presets/p" + std::to_string(i - 1) + ".docx", PresetDocx(c.Name, c.Adjust));
    files += " " + f;
  }
  // One run converts all the files. The separate UserInstallation keeps it apart from a user's own
  // profile and an instance that is already open. Its output is discarded; a failed conversion
  // shows up below as a missing PDF.
  httest::RunCommand("cd " + dir + " && soffice -env:UserInstallation=file://" + dir +
                     "lo --headless --convert-to pdf --outdir " + dir + files + " >/dev/null 2>&1");
  i = 0;
  for (const Case& c : cases) {
    const std::string base = dir + "p" + std::to_string(i++);
    ASSERT_TRUE(std::filesystem::exists(base + ".pdf")) << c.Name;
    // With -singlefile the output name gets no page number, so the picture is exactly base plus
    // _lo.png, the name that compare reads.
    httest::RunCommand("pdftoppm -r 96 -png -singlefile " + base + ".pdf " + base + "_lo");
    ht::TOOShape shape(
        ht::TOOShapeLibrary::GetShapeLibrary().FindShape(ht::Utf8ToString(c.Name))->Code(), u"");
    // av owns the parsed list while the shape gets only a raw pointer, so av has to stay alive
    // until AsSVG has returned. An empty Adjust gives a list without entries, which leaves the
    // preset's default values in force.
    const std::unique_ptr<ht::THtXMLNode> av =
        ht::THtXMLNode::Create(ht::Utf8ToString(std::string("<avLst>") + c.Adjust + "</avLst>"));
    shape.AdjustValues = av.get();
    int32_t counter = 0;
    httest::TempFile("presets/" + base.substr(dir.size()) + ".svg",
                     ht::StringToUtf8(shape.AsSVG(ht::TRectF{0, 0, 192, 144}, u"#0000ff", u"",
                                                  u"0px", counter, ht::TRectF{}, u"", u"", 0)));
    // The white background matches the PDF page; transparent areas could otherwise count as
    // differences.
    httest::RunCommand("rsvg-convert -b white -w 192 -h 144 " + base + ".svg -o " + base +
                       "_ours.png");
    // compare reports the metric on stderr, hence the redirection into the captured text.
    const std::string ae = httest::RunCommand("compare -metric AE -fuzz 20% " + base + "_lo.png " +
                                              base + "_ours.png " + base + "_diff.png 2>&1");
    const double differing = std::atof(ae.c_str());
    // The limit is 0.03 * 27648 = 829.44, so 829 differing pixels pass and 830 do not. atof turns
    // an empty string into 0, which would pass too, so emptiness is checked separately.
    EXPECT_LE(differing, 0.03 * 192 * 144) << c.Name << " " << c.Adjust << ": " << ae;
    EXPECT_FALSE(ae.empty());
  }
  // The measure tells shapes apart: LibreOffice's triangle against our star.
  const std::string ae = httest::RunCommand("compare -metric AE -fuzz 20% " + dir + "p3_lo.png " +
                                            dir + "p15_ours.png " + dir + "control.png 2>&1");
  // A control for the method: if the pictures were all blank or the fuzz hid real differences, the
  // loop above could pass without meaning, and this check would fail.
  EXPECT_GT(std::atof(ae.c_str()), 0.03 * 192 * 144) << ae;
  // The default and the changed adjust value of one preset differ too.
  const std::string adj =
      httest::RunCommand("compare -metric AE -fuzz 20% " + dir + "p0_ours.png " + dir +
                         "p1_ours.png " + dir + "control2.png 2>&1");
  // Shows that AdjustValues takes effect; if it were ignored, p0 and p1 would be identical.
  EXPECT_GT(std::atof(adj.c_str()), 100) << adj;
}

}  // namespace
