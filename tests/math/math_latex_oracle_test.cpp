// Formula editing judged by a MathML to LaTeX converter (npm "mathml-to-latex",
// installed into the build folder): `htcli math-edit` runs the editing steps,
// every step's MathML converts, and the last one reads as the expected LaTeX.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using httest::RunCommand;
using httest::ShellQuote;

// Runs each case through the command line tool, collects the MathML lines it prints and hands all
// of them to the converter in a single later run. The per-case line counts in last are what splits
// the converter's output into cases again, so both texts must stay in step line by line. Each step
// has to convert without an error, and the final one of a case must equal its LaTeX.
TEST(MathLatexOracle, EditsReadAsTheExpectedLatex) {
  int status = 0;
  RunCommand("command -v npm >/dev/null && command -v node >/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "npm or node is missing: run tools/setup.sh";
  const char* empty = "<math><mrow/></math>";
  const struct {
    const char* Xml;
    std::vector<std::string> Ops;
    const char* Latex;
  } cases[] = {
      {"<math><mfrac><mrow/><mrow/></mfrac></math>",
       {"key", "Right", "key", "Right", "type", "x"},
       "\\frac{x}{}"},
      {empty, {"insert", "<math><mfrac><mrow/><mrow/></mfrac></math>", "type", "x"}, "\\frac{x}{}"},
      {empty,
       {"insert", "<math><mfrac><mrow/><mrow/></mfrac></math>", "type", "x", "key", "Down", "type",
        "y"},
       "\\frac{x}{y}"},
      {empty, {"insert", "<math><msqrt><mrow/></msqrt></math>", "type", "2"}, "\\sqrt{2}"},
      {empty,
       {"insert", "<math><msup><mrow/><mrow/></msup></math>", "type", "e", "key", "Right", "type",
        "x"},
       "e^{x}"},
      {empty,
       {"insert", "<math><msubsup><mrow/><mrow/><mrow/></msubsup></math>", "type", "x", "key",
        "Right", "type", "i"},
       "x_{i}^{}"},
      {"<math><mfrac><mi>a</mi><mi>b</mi></mfrac></math>",
       {"key", "Right", "key", "Right", "key", "Right", "key", "Backspace"},
       "\\frac{}{b}"},
      {empty, {"type", "a+b", "undo", "redo"}, "a+b"},
  };
  std::string all;
  std::vector<size_t> last;
  int n = 0;
  for (const auto& c : cases) {
    std::string cmd = ShellQuote(HT_HTCLI) + " math-edit " +
                      ShellQuote(httest::TempFile("latex" + std::to_string(n++) + ".xml", c.Xml));
    // Each operation and each operand is quoted as its own argument, so MathML with spaces and
    // angle brackets reaches the tool whole.
    for (const std::string& op : c.Ops) cmd += " " + ShellQuote(op);
    const std::string out = RunCommand(cmd + " 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    std::istringstream lines(out);
    std::string line;
    size_t count = 0;
    // Error output is merged into the same text, so lines that don't start with a tag are passed
    // over here and appear just in failure messages.
    while (std::getline(lines, line))
      if (!line.empty() && line[0] == '<') {
        all += line + "\n";
        ++count;
      }
    // A count of zero would also make the loop below skip the case without comparing anything.
    ASSERT_GT(count, 1u) << out;
    last.push_back(count);
  }
  const std::string input = httest::TempFile("steps.txt", all);
  const std::string latex = RunCommand(std::string(httest::Python()) + " " +
                                           httest::DataPath("../../oracle_py/mathml_peers.py") +
                                           " latex npm_peers < " + ShellQuote(input) + " 2>&1",
                                       &status);
  ASSERT_EQ(status, 0) << latex;
  std::istringstream got(latex), steps(all);
  std::string l, step;
  for (size_t i = 0; i < std::size(cases); ++i)
    for (size_t k = 0; k < last[i]; ++k) {
      ASSERT_TRUE(std::getline(got, l)) << latex;
      // Read in parallel so that a failure can name the MathML it came from.
      std::getline(steps, step);
      EXPECT_EQ(l.rfind("ERROR", 0), std::string::npos) << step << "\n" << l;
      if (k + 1 == last[i]) {
        EXPECT_EQ(l, cases[i].Latex) << step;
      }
    }
}

}  // namespace
