// The MathML that the DOCX reader writes for Word formulas (htcli omml-mathml)
// lays out and draws: a recording of each formula is not empty.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "canvas/meta_canvas.h"
#include "canvas/test_canvas.h"
#include "math/math_element.h"
#include "test_util.h"

namespace ht {
namespace {

// Turns Word formulas into MathML with one run of the command line tool, then lays out, paints and
// records each result. MR wraps text in a Word math run and inserts it as it is, so the text must
// be valid XML already. The tool's output is read as one formula per line, and the final count
// ties the lines to the list of inputs.
std::string MR(const std::string& T) {
  return "<m:r><m:t>" + T + "</m:t></m:r>";
}

TEST(OMMLFormulas, LayOutAndDraw) {
  RegisterMathElements();
  UseTestCanvasClass();
  const std::string formulas[] = {
      "<m:sSup><m:e>" + MR("x") + "</m:e><m:sup>" + MR("2") + "</m:sup></m:sSup>",
      "<m:sSub><m:e>" + MR("a") + "</m:e><m:sub>" + MR("i") + "</m:sub></m:sSub>",
      "<m:sSubSup><m:e>" + MR("x") + "</m:e><m:sub>" + MR("1") + "</m:sub><m:sup>" + MR("2") +
          "</m:sup></m:sSubSup>",
      "<m:f><m:num>" + MR("1") + "</m:num><m:den>" + MR("y") + "</m:den></m:f>",
      "<m:rad><m:deg>" + MR("3") + "</m:deg><m:e>" + MR("z") + "</m:e></m:rad>",
      "<m:rad><m:radPr><m:degHide m:val=\"1\"/></m:radPr><m:deg/><m:e>" + MR("z") +
          "</m:e></m:rad>",
      "<m:nary><m:naryPr><m:chr m:val=\"\xE2\x88\x91\"/></m:naryPr><m:sub>" + MR("k") +
          "</m:sub><m:sup>" + MR("n") + "</m:sup><m:e>" + MR("k") + "</m:e></m:nary>",
      "<m:d><m:e>" + MR("a") + MR("+") + MR("b") + "</m:e></m:d>",
      "<m:m><m:mr><m:e>" + MR("1") + "</m:e><m:e>" + MR("0") + "</m:e></m:mr><m:mr><m:e>" +
          MR("0") + "</m:e><m:e>" + MR("1") + "</m:e></m:mr></m:m>",
      "<m:acc><m:e>" + MR("v") + "</m:e></m:acc>",
      "<m:bar><m:e>" + MR("x") + "</m:e></m:bar>",
      "<m:f><m:num><m:sSub><m:e>" + MR("p") + "</m:e><m:sub>" + MR("k") +
          "</m:sub></m:sSub></m:num><m:den>" + MR("q") + "</m:den></m:f>",
  };
  std::string xml;
  // The formulas simply follow one another, each in its own m:oMath, without a root element around
  // them.
  for (const std::string& f : formulas) xml += "<m:oMath>" + f + "</m:oMath>";
  const std::string file = httest::TempFile("omml.xml", xml);
  int status = 0;
  const std::string out =
      httest::RunCommand("'" + std::string(HT_HTCLI) + "' omml-mathml '" + file + "'", &status);
  ASSERT_EQ(status, 0) << out;
  std::istringstream lines(out);
  int n = 0;
  for (std::string line; std::getline(lines, line);) {
    // Counted for each line, blank ones too, so a formula that is dropped or split over two lines
    // shows in the comparison at the end.
    ++n;
    TMathDocument d(Utf8ToString(line));
    d.Color = 0xFF000000;
    // Sizes and places come from this call, so it precedes both the width check and Paint.
    d.Calc(&TestCanvasClass());
    EXPECT_GT(d.OuterWidth(), 0) << line;
    THtMetaCanvas canvas;
    THtCanvasScene scene;
    scene.Init({0, 0, 400, 200}, nullptr);
    // Recording starts with the scene; its area is the same 400 by 200 rectangle the formula is
    // painted into.
    canvas.BeginScene(scene);
    d.Paint(&canvas, TRectF{0, 0, 400, 200});
    // Asserted first because the next line dereferences the recording.
    ASSERT_TRUE(canvas.Meta());
    EXPECT_GT(canvas.Meta()->Count(), 0) << line;
  }
  // Without this, empty output from the tool would skip the loop and pass.
  EXPECT_EQ(n, int(std::size(formulas)));
}

}  // namespace
}  // namespace ht
