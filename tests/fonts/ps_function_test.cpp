// Calculator functions: the program's procedure run once per evaluation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/ps_function.h"

namespace {

// Runs small calculator programs through ht::TPSFunction and compares the numbers they leave,
// bottom of the stack first. One function object is evaluated several times in a row, so values or
// spent budget carried over from an earlier call would show up.
ht::TBytes B(const std::string& s) {
  return ht::TBytes(s.begin(), s.end());
}

TEST(PSFunction, Evaluates) {
  const struct {
    const char* program;
    std::vector<double> in, out;
  } cases[] = {
      {"{ 1 exch sub }", {0.25}, {0.75}},
      {"{ dup dup }", {0.5}, {0.5, 0.5, 0.5}},
      {"{ 0 exch dup 0.5 mul exch dup 1 exch sub }", {0.4}, {0, 0.2, 0.4, 0.6}},
      {"{ 2 copy mul 3 1 roll add }", {0.5, 0.25}, {0.125, 0.75}},
      {"{ pop }", {1}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    ht::TPSFunction f(B(c.program));
    for (int round = 0; round < 3; ++round) EXPECT_EQ(f.Evaluate(c.in), c.out);
  }
  ht::TPSFunction f(B("{ 1 exch sub 2 }"));
  double in = 0.25, out[1] = {0};
  // Two results, 0.75 and 2, meet room for one: the return value counts both, while out gets the
  // bottom one.
  EXPECT_EQ(f.Evaluate(&in, 1, out, 1), 2);
  EXPECT_EQ(out[0], 0.75);
}

TEST(PSFunction, Failures) {
  for (const char* op : {"sin", "abs", "le", "roll2"}) {
    // Built outside the try, so an unknown operator has to surface in Evaluate and not in the
    // constructor.
    ht::TPSFunction f(B(std::string("{ ") + op + " }"));
    try {
      f.Evaluate({0.5});
      FAIL() << op;
    } catch (const ht::EPSException& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Unknown command ") + op);
    }
  }
  EXPECT_THROW(ht::TPSFunction(B("")), ht::EHtFontException);
  // Each evaluation gets the whole budget again.
  ht::TPSFunction f(B("{ 0 1 20000 { pop } for }"));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(f.Evaluate({}).empty());
  // 200001 passes exhaust the budget within one call, where 20001 fit.
  ht::TPSFunction g(B("{ 0 1 200000 { pop } for }"));
  EXPECT_THROW(g.Evaluate({}), ht::EPSException);
  EXPECT_TRUE(ht::TPSFunction(B("{ 0 1 20000 { pop } for }")).Evaluate({}).empty());
}

}  // namespace
