// The equation toolbar's templates judged from outside: `htcli math-templates`
// clicks every entry of every drop-down into an empty formula; each formula is
// well-formed for xmllint, and headless Chromium lays each out wider than zero
// (as the formula editor shows it: empty slots as squares).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "test_util.h"

namespace {

using httest::OnPath;
using httest::RunCommand;

// Each output line is used three times: for the count per drop-down, as a file for xmllint, and as
// a keyed line for the width script.
TEST(MathTemplatesOracle, EveryTemplateIsWellFormedAndDrawsWiderThanZero) {
  int status = 0;
  const std::string out =
      RunCommand(std::string(HT_HTCLI) + " math-templates 2>/dev/null", &status);
  ASSERT_EQ(status, 0) << out;
  std::map<std::string, int> counts;
  std::istringstream lines(out);
  std::string line, keyed, files;
  const std::string dir = httest::TempDir() + "templates/";
  std::filesystem::create_directories(dir);
  int n = 0;
  while (std::getline(lines, line)) {
    // A line is an id, a number and the formula, split at the first two spaces: "mfrac 3
    // <math>..." gives the id "mfrac" and the key "mfrac_3". With no space at all, a + 1 wraps to
    // 0 and b is npos too, so one assertion covers both cases.
    const size_t a = line.find(' '), b = line.find(' ', a + 1);
    ASSERT_NE(b, std::string::npos) << line;
    const std::string id = line.substr(0, a), xml = line.substr(b + 1);
    ++counts[id];
    EXPECT_EQ(xml.rfind("<math", 0), 0u) << line;
    keyed += id + "_" + line.substr(a + 1, b - a - 1) + " " + xml + "\n";
    const std::string f = dir + std::to_string(n++) + ".xml";
    // The temporary stream closes at the end of the statement, so the file is complete before
    // xmllint reads it.
    std::ofstream(f, std::ios::binary) << xml << "\n";
    files += " '" + f + "'";
  }
  const std::map<std::string, int> want = {{"char", 68},    {"mfrac", 6},      {"mindex", 8},
                                           {"mroot", 6},    {"mintegral", 21}, {"msum", 39},
                                           {"mfenced", 12}, {"mfunc", 21},     {"diacritic", 32},
                                           {"lim", 8},      {"matrix", 22},    {"equation", 5}};
  // Comparing whole maps also catches an unexpected id, not only a wrong count.
  EXPECT_EQ(counts, want);
  const std::string lint = RunCommand("xmllint --noout" + files + " 2>&1", &status);
  EXPECT_EQ(status, 0) << lint;

  // The skip comes after the counts and xmllint, so those are checked even without Chromium.
  if (!OnPath("chromium")) GTEST_SKIP() << "chromium is missing: run tools/setup.sh";
  const std::string input = httest::TempFile("templates.txt", keyed);
  const std::string widths = RunCommand(std::string(httest::Python()) + " " +
                                            httest::DataPath("../../oracle_py/mathml_peers.py") +
                                            " widths < '" + input + "' 2>&1",
                                        &status);
  ASSERT_EQ(status, 0) << widths;
  std::istringstream w(widths);
  int measured = 0;
  while (std::getline(w, line)) {
    std::istringstream f(line);
    std::string key;
    double width = 0;
    ASSERT_TRUE(f >> key >> width) << line;
    EXPECT_GT(width, 0) << key;
    ++measured;
  }
  // Every formula needs a width: a template missing from the script's output would otherwise go
  // unnoticed.
  EXPECT_EQ(measured, n);
}

}  // namespace
