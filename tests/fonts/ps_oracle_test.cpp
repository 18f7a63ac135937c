// The PostScript interpreter and calculator functions against Ghostscript: programs
// of the supported operators leave the stack Ghostscript leaves (numbers compared by
// value, booleans as the names our interpreter uses for them).
//
// Where this interpreter departs from PostScript the programs avoid the difference:
// cvi rounds (halves to even) where PostScript truncates, so it gets whole numbers;
// for rounds its operands to integers; the operators are not entries of systemdict.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using httest::RunCommand;

bool HaveGs() {
  int status = 0;
  RunCommand("command -v gs >/dev/null 2>&1", &status);
  return status == 0;
}

#define REQUIRE_GS() \
  if (!HaveGs()) GTEST_SKIP() << "ghostscript is not installed (see tools/packages.txt)"

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) out.push_back(line);
  return out;
}

// Ghostscript's stack after the program, top first.
std::vector<std::string> GsStack(const std::string& program) {
  std::vector<std::string> out = Lines(
      RunCommand("gs -q -dNODISPLAY -dBATCH -dNOPAUSE -c '" + program + " pstack quit' 2>&1"));
  for (std::string& s : out)
    if (s == "true" || s == "false") s = "/" + s;
  return out;
}

// Two stack words agree: numbers by value, anything else as text.
void ExpectSame(const std::vector<std::string>& ours, const std::vector<std::string>& gs,
                const std::string& what) {
  ASSERT_EQ(ours.size(), gs.size()) << what;
  for (size_t i = 0; i < ours.size(); ++i) {
    char* end1 = nullptr;
    char* end2 = nullptr;
    const double a = std::strtod(ours[i].c_str(), &end1);
    const double b = std::strtod(gs[i].c_str(), &end2);
    if (*end1 == 0 && *end2 == 0 && !ours[i].empty() && !gs[i].empty())
      EXPECT_NEAR(a, b, 1e-6 * std::max(1.0, std::fabs(b))) << what << " item " << i;
    else
      EXPECT_EQ(ours[i], gs[i]) << what << " item " << i;
  }
}

const char* kPrograms[] = {
    "1 2 add 10 3 sub 2.5 4 mul",
    "3 2 1 3 1 roll",
    "3 2 1 3 -1 roll",
    "1 2 3 4 5 5 2 roll 3 7 roll",
    "1 2 2 copy 3 copy",
    "5 dup 1 add",
    "1 2 3 2 index 0 index",
    "1 2 exch pop",
    "/x 5 def",
    "true {1} if false {2} if",
    "false {1} {2} ifelse true {3} {4} ifelse",
    "0 1 3 {} for",
    "10 -3 0 {} for",
    "0 2 7 {} for",
    "0 1 4 {dup mul} for",
    "(12.25) cvr (7) cvi 4.0 cvi",
    "true not false not 5 not -1 not",
    "3 array dup 1 7 put 1 get",
    "[1 2 3] 2 get (AB) 1 get",
    "2 dict dup /k 9 put dup /k get exch /k known",
    "1 mark 2 3 cleartomark 4",
    "3 dict begin /a 11 def currentdict /a get end",
    "{1 2 add} exec 3 mul",
    "1 0.1 mul 3 mul 7 3 sub",
    "systemdict /nothing known",
    "-5 -3 sub 0.001 1000 mul",
};

TEST(PSOracle, ProgramsLeaveTheStackGhostscriptLeaves) {
  REQUIRE_GS();
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    const std::vector<std::string> ours =
        Lines(RunCommand(httest::Htcli("ps-run -e '" + std::string(program) + "'") + " 2>&1"));
    ExpectSame(ours, GsStack(program), program);
  }
}

TEST(PSOracle, CalculatorFunctionsAgreeWithGhostscript) {
  REQUIRE_GS();
  const struct {
    const char* function;
    std::vector<std::string> inputs;
  } cases[] = {
      {"{ 1 exch sub }", {"0.25"}},
      {"{ dup mul 0.5 mul }", {"0.6"}},
      {"{ dup 0.5 mul exch dup 0.25 mul exch 1 exch sub }", {"0.8"}},   // 3 results
      {"{ 0 exch dup 0.9 mul exch dup 0.3 mul 1 exch sub }", {"0.4"}},  // 4 results
      {"{ 3 1 roll exch 2 index add }", {"0.1", "0.2", "0.3"}},         // 3 in, 4 out
      {"{ pop pop 0.5 }", {"0.1", "0.2"}},
      {"{ 2 copy mul 3 1 roll add }", {"0.3", "0.7"}},
  };
  for (const auto& c : cases) {
    std::string args, stack;
    for (const std::string& x : c.inputs) {
      args += " " + x;
      stack += x + " ";
    }
    SCOPED_TRACE(c.function + args);
    // Ours prints bottom first on one line; Ghostscript's pstack top first.
    std::vector<std::string> ours;
    std::istringstream in(RunCommand(
        httest::Htcli(std::string("ps-function '") + c.function + "'" + args) + " 2>&1"));
    for (std::string w; in >> w;) ours.insert(ours.begin(), w);
    ExpectSame(ours, GsStack(stack + c.function + " exec"), c.function);
  }
}

}  // namespace
