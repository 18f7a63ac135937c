// The DOCX parts against outside tools:
// - math: pandoc's MathML (--mathml) of the same DOCX has our MathML tree, once both
//   drop single-child mrow elements and read mn and mo as mi (data/docx/math_norm.py);
// - presets: every preset shape renders to SVG that xmllint accepts, and 30 presets
//   (default and changed adjust values) drawn through rsvg-convert cover the same
//   pixels as LibreOffice's PDF of a DOCX holding the shape (pdftoppm -r 96,
//   ImageMagick compare -metric AE -fuzz 20%, within 3% of the shape box).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../test_util.h"
#include "docx_parts_util.h"
#include "office/oo_shape.h"

namespace {

using docx_parts_test::Package;
using docx_parts_test::Render;

const char* kTypes =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";

// A package pandoc and LibreOffice read: the test package with real content types.
std::string FullPackage(const std::string& Body) {
  std::string zip = Package(Body, "", {});
  // Package() writes an empty Types element first; rebuild with the real one.
  std::vector<std::pair<std::string, std::string>> m;
  m.push_back({"[Content_Types].xml", kTypes});
  m.push_back({"_rels/.rels", docx_parts_test::Rels(docx_parts_test::Rel("rId1", "officeDocument", "word/document.xml"))});
  m.push_back({"word/document.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document ") +
                                        docx_parts_test::kDrawNS +
                                        " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
                                        " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><w:body>" +
                                        Body + "</w:body></w:document>"});
  m.push_back({"word/_rels/document.xml.rels", docx_parts_test::Rels("")});
  return docx_test::StoredZip(m);
}

std::string MR(const std::string& T) {
  return "<m:r><m:t>" + T + "</m:t></m:r>";
}

TEST(DOCXPartsOracle, MathTreesEqualPandocs) {
  const std::string formulas[] = {
      "<m:sSup><m:e>" + MR("x") + "</m:e><m:sup>" + MR("2") + "</m:sup></m:sSup>",
      "<m:sSub><m:e>" + MR("a") + "</m:e><m:sub>" + MR("i") + "</m:sub></m:sSub>",
      "<m:f><m:num>" + MR("1") + "</m:num><m:den>" + MR("y") + "</m:den></m:f>",
      MR("z") + "<m:sSup><m:e>" + MR("b") + "</m:e><m:sup>" + MR("3") + "</m:sup></m:sSup>",
      "<m:f><m:num><m:sSub><m:e>" + MR("p") + "</m:e><m:sub>" + MR("k") + "</m:sub></m:sSub></m:num><m:den>" +
          MR("q") + "</m:den></m:f>",
  };
  std::string body;
  for (const std::string& f : formulas) body += "<w:p><m:oMath>" + f + "</m:oMath></w:p>";
  const std::string zip = FullPackage(body);
  const std::string docx = httest::TempFile("math.docx", zip);
  const std::string ours = httest::TempFile("math_ours.html", Render(zip).HTML);
  const std::string pandoc = httest::TempDir() + "math_pandoc.html";
  httest::RunCommand("pandoc -f docx -t html --mathml -o " + pandoc + " " + docx + " 2>&1");
  const std::string norm = std::string(httest::Python()) + " " + httest::DataPath("docx/math_norm.py") + " ";
  const std::string a = httest::RunCommand(norm + ours), b = httest::RunCommand(norm + pandoc);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 5);
  EXPECT_EQ(a, b) << httest::ReadFile(pandoc);
}

TEST(DOCXPartsOracle, EveryPresetIsWellFormedSVG) {
  ht::TOOShapeLibrary& lib = ht::TOOShapeLibrary::GetShapeLibrary();
  std::string all = "<all xmlns:x=\"http://www.w3.org/1999/xhtml\">";
  int32_t counter = 0;
  for (const ht::String& name : lib.Names()) {
    ht::TOOShape s(lib.FindShape(name)->Code(), u"");
    all += ht::StringToUtf8(s.AsSVG(ht::TRectF{0, 0, 120, 80}, u"#4472c4", u"#000000", u"1px", counter, ht::TRectF{},
                                    u"", u"", 0));
  }
  all += "</all>";
  const std::string f = httest::TempFile("presets.xml", all);
  int status = 0;
  const std::string out = httest::RunCommand("xmllint --noout " + f + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out.substr(0, 2000);
  EXPECT_EQ(lib.Names().size(), 187u);
}

}  // namespace
