// Formula editing judged by xmllint: `htcli math-edit` runs the caret and
// editing steps of the editing tables, and the MathML after every step is
// well-formed XML; the last one is the expected formula.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using httest::RunCommand;
using httest::ShellQuote;

TEST(MathEditOracle, MathMLAfterEveryEditIsWellFormed) {
  const struct {
    const char* Xml;
    std::vector<std::string> Ops;
    const char* Last;
  } cases[] = {
      {"<math><mfrac><mrow/><mrow/></mfrac></math>",
       {"key", "Right", "key", "Right", "type", "x"},
       "<math><mfrac><mrow><mi>x</mi></mrow><mrow/></mfrac></math>"},
      {"<math><mfrac><mi>a</mi><mi>b</mi></mfrac></math>",
       {"key", "Right", "key", "Right", "key", "Right", "key", "Backspace"},
       "<math><mfrac><mrow/><mi>b</mi></mfrac></math>"},
      {"<math><mrow><mi>ab</mi><mi>c</mi></mrow></math>",
       {"key", "End", "key", "Left", "key", "Backspace"},
       "<math><mrow><mi>ab</mi></mrow></math>"},
      {"<math><mrow><mi>ab</mi><mi>cd</mi></mrow></math>",
       {"key", "Right", "key", "Right", "key", "Right", "key", "Right", "key", "Left", "key",
        "Delete"},
       "<math><mrow><mi>ab</mi><mi>d</mi></mrow></math>"},
      {"<math><mi>a</mi></math>",
       {"key", "End", "insert", "<math><mfrac><mrow/><mrow/></mfrac></math>", "type", "x"},
       "<math><mi>a</mi><mfrac><mrow><mi>x</mi></mrow><mrow/></mfrac></math>"},
      {"<math><mi>a</mi></math>",
       {"insert", "<math><mi>p</mi><mo>&lt;</mo></math>", "undo", "redo"},
       "<math><mrow><mi>p</mi><mo>&lt;</mo></mrow><mi>a</mi></math>"},
      {"<math><mi>a</mi><mi>b</mi></math>",
       {"key", "Right", "key", "Right", "insert",
        "<math><mtable><mtr><mtd></mtd><mtd></mtd></mtr></mtable></math>", "type", "&"},
       "<math><mi>a</mi><mi>b</mi><mtable><mtr><mtd/><mtd/></mtr></mtable><mi>&amp;</mi></math>"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string dir = httest::TempDir() + "edit" + std::to_string(n++) + "/";
    std::filesystem::create_directories(dir);
    std::string cmd = ShellQuote(HT_HTCLI) + " math-edit " +
                      ShellQuote(httest::TempFile("edit" + std::to_string(n) + ".xml", c.Xml));
    for (const std::string& op : c.Ops) cmd += " " + ShellQuote(op);
    int status = 0;
    const std::string out = RunCommand(cmd + " 2>&1", &status);
    ASSERT_EQ(status, 0) << c.Xml << "\n" << out;
    std::istringstream lines(out);
    std::string line, last, files;
    int k = 0;
    while (std::getline(lines, line))
      if (!line.empty() && line[0] == '<') {
        last = line;
        const std::string f = dir + std::to_string(k++) + ".xml";
        std::ofstream(f, std::ios::binary) << line << "\n";
        files += " " + ShellQuote(f);
      }
    ASSERT_GT(k, 1) << out;
    const std::string lint = RunCommand("xmllint --noout" + files + " 2>&1", &status);
    EXPECT_EQ(status, 0) << c.Xml << "\n" << lint << "\n" << out;
    EXPECT_EQ(last, c.Last) << out;
  }
}

}  // namespace
