// Office Math to MathML on small documents.
#include <gtest/gtest.h>

#include "docx_parts_util.h"

namespace ht {
namespace {

using docx_parts_test::Package;
using docx_parts_test::Render;

// RPr goes in front of the text, where a run keeps its properties; T must already be escaped.
std::string MR(const std::string& T, const std::string& RPr = "") {
  return "<m:r>" + RPr + "<m:t>" + T + "</m:t></m:r>";
}

// Renders Inner as one formula and cuts out the first math element, closing tag included: the 7 is
// the length of that tag. If no formula was written, the whole HTML is returned, so the failed
// comparison shows what came out instead.
std::string Math(const std::string& Inner) {
  const auto r = Render(Package("<w:p><m:oMath>" + Inner + "</m:oMath></w:p>", "", {}));
  const size_t a = r.HTML.find("<math>"), b = r.HTML.find("</math>");
  if (a == std::string::npos || b == std::string::npos) return r.HTML;
  return r.HTML.substr(a, b + 7 - a);
}

TEST(DOCXMath, Structures) {
  struct Case {
    std::string OMML;
    const char* MathML;
  };
  // The comparison is on exact text, so spacing and each mrow count. The first two rows differ in
  // the exponent: one run stands bare after the base, while two runs get an mrow, since msup takes
  // exactly two children.
  const Case cases[] = {
      {"<m:sSup><m:sSupPr><m:ctrlPr/></m:sSupPr><m:e>" + MR("x") + "</m:e><m:sup>" + MR("2") +
           "</m:sup></m:sSup>",
       "<math><msup><mrow><mi>x</mi></mrow><mi>2</mi></msup></math>"},
      {"<m:sSup><m:e>" + MR("x") + "</m:e><m:sup>" + MR("2") + MR("n") + "</m:sup></m:sSup>",
       "<math><msup><mrow><mi>x</mi></mrow><mrow><mi>2</mi><mi>n</mi></mrow></msup></math>"},
      {"<m:sSub><m:e>" + MR("a") + "</m:e><m:sub>" + MR("i") + "</m:sub></m:sSub>",
       "<math><msub><mrow><mi>a</mi></mrow><mrow><mi>i</mi></mrow></msub></math>"},
      {"<m:f><m:fPr/><m:num>" + MR("1") + "</m:num><m:den>" + MR("y") + "</m:den></m:f>",
       "<math><mfrac><mrow><mi>1</mi></mrow><mrow><mi>y</mi></mrow></mfrac></math>"},
      {"<m:rad><m:radPr><m:degHide m:val=\"1\"/></m:radPr><m:deg/><m:e>" + MR("z") +
           "</m:e></m:rad>",
       "<math><mrow><mi>z</mi></mrow></math>"},
      {"<m:nary><m:naryPr><m:chr m:val=\"∑\"/></m:naryPr><m:sub>" + MR("k") + "</m:sub><m:sup>" +
           MR("n") + "</m:sup><m:e>" + MR("k") + "</m:e></m:nary>",
       "<math><mrow><mi>k</mi></mrow><mi>n</mi><mrow><mi>k</mi></mrow></math>"},
      {MR("a&lt;b &amp; c"), "<math><mi>a&lt;b &amp; c</mi></math>"},
      {MR("x", "<w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/></w:rPr>"),
       "<math><mi  style=\"font-family:Cambria;\">x</mi></math>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Math(c.OMML), c.MathML) << c.OMML;
}

// Math() would cut at the first closing tag, so the whole HTML is searched here for the two math
// elements side by side.
TEST(DOCXMath, DisplayFormulaOneMathPerZone) {
  const auto r = Render(Package("<w:p><m:oMathPara><m:oMath>" + MR("a") + "</m:oMath><m:oMath>" +
                                    MR("b") + "</m:oMath></m:oMathPara></w:p>",
                                "", {}));
  EXPECT_NE(r.HTML.find("<math><mi>a</mi></math><math><mi>b</mi></math>"), std::string::npos)
      << r.HTML;
}

}  // namespace
}  // namespace ht
