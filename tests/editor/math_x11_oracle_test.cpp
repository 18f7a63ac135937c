// The formula editor's paste under an X server: xclip offers
// "application/mathml+xml" on the clipboard (with namespace prefixes), `htcli
// math-editor` presses Ctrl+V in the control on the xcb platform, and the
// formula becomes the offered one without its prefixes; one Ctrl+Z brings the
// old formula back.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace {

using httest::OnPath;
using httest::RunCommand;

TEST(MathX11Oracle, PasteOfMathMLSetWithXclip) {
  for (const char* tool : {"xvfb-run", "Xvfb", "xclip", "flock", "timeout"})
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is missing: run tools/setup.sh";
  const std::string formula = httest::TempFile("x11_formula.xml", "<math><mi>a</mi></math>");
  const std::string offered = httest::TempFile(
      "x11_offered.xml",
      "<m:math xmlns:m=\"http://www.w3.org/1998/Math/MathML\"><m:msqrt><m:mi>q</m:mi>"
      "</m:msqrt></m:math>");
  const std::string script =
      httest::TempFile("x11_paste.sh",
                       "set -eu\n"
                       "xclip -selection clipboard -t application/mathml+xml -i \"$3\"\n"
                       "QT_QPA_PLATFORM=xcb \"$1\" math-editor \"$2\" paste undo\n");
  int status = 0;
  const std::string out = RunCommand(
      "flock /tmp/ht-xvfb-start.lock timeout 120 xvfb-run -a -s '-screen 0 1024x768x24 "
      "-nolisten tcp' bash '" +
          script + "' '" + std::string(HT_HTCLI) + "' '" + formula + "' '" + offered + "' 2>&1",
      &status);
  ASSERT_EQ(status, 0) << out;
  const std::string want =
      "<math><mi>a</mi></math>\n"
      "> paste\n"
      "<m:math xmlns:m=\"http://www.w3.org/1998/Math/MathML\"><msqrt><mi>q</mi></msqrt></m:math>\n"
      "> undo\n"
      "<math><mi>a</mi></math>\n";
  EXPECT_NE(out.find(want), std::string::npos) << out;
}

}  // namespace
