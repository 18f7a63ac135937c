// Operator precedence against SQLite: random expressions of the standard subset
// (arithmetic, comparisons, AND, OR, NOT) are read by the engine, written back with
// every operation in brackets, and SQLite evaluates both forms over random values.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "test_util.h"

namespace {

using httest::Htcli;
using httest::RunCommand;

// The fixed seed makes runs repeatable with one compiler; another may order the operand calls of +
// differently and so produce other expressions.
struct Gen {
  std::mt19937 rng{20261217};
  int pick(int n) { return int(rng() % unsigned(n)); }
  std::string var() { return std::string(1, char('a' + pick(6))); }
  std::string arith(int depth) {
    // Depth 0 forces a leaf, which bounds the recursion. A leaf is a variable a to f in three
    // cases of four, otherwise a number from 0 to 4.
    if (depth <= 0 || pick(3) == 0) return pick(4) ? var() : std::to_string(pick(5));
    switch (pick(6)) {
      case 0:
        // The space matters: two minus signs in a row without it would start a -- comment.
        return "- " + arith(depth - 1);
      case 1:
        return "(" + arith(depth - 1) + ")";
      default: {
        static const char* ops[] = {"+", "-", "*"};
        return arith(depth - 1) + " " + ops[pick(3)] + " " + arith(depth - 1);
      }
    }
  }
  std::string cond(int depth) {
    static const char* cmp[] = {"=", "<>", "<", ">", "<=", ">="};
    if (depth <= 0 || pick(3) == 0) return arith(2) + " " + cmp[pick(6)] + " " + arith(2);
    switch (pick(6)) {
      case 0:
        // No brackets around the operand, so that precedence decides how far NOT reaches.
        return "NOT " + cond(depth - 1);
      case 1:
        return "(" + cond(depth - 1) + ")";
      case 2:
      case 3:
        return cond(depth - 1) + " AND " + cond(depth - 1);
      default:
        return cond(depth - 1) + " OR " + cond(depth - 1);
    }
  }
};

TEST(SQLExpressionOracle, PrecedenceAgreesWithSqlite) {
  Gen g;
  std::string exprs;
  // Every fourth line is arithmetic compared with 0, giving 100 of those and 300 conditions, one
  // expression to a line.
  for (int i = 0; i < 400; ++i) exprs += (i % 4 == 0 ? g.arith(4) + " = 0" : g.cond(4)) + "\n";
  const std::string in = httest::TempFile("sql_precedence.txt", exprs);
  int status = 0;
  const std::string out = RunCommand(Htcli("sql-expr --file " + in), &status);
  ASSERT_EQ(status, 0) << out;
  // Pair each expression with its bracketed reading.
  std::istringstream lines(out), src(exprs);
  std::string line, expr, pairs;
  int n = 0;
  while (std::getline(lines, line)) {
    // Each "== " line moves on to the next source expression, so a reading is paired with the
    // expression last announced. The 7 cut off below is the length of "parens ".
    if (line.rfind("== ", 0) == 0) {
      std::getline(src, expr);
    } else if (line.rfind("parens ", 0) == 0) {
      pairs += expr + "\t" + line.substr(7) + "\n";
      ++n;
    }
  }
  // A missing reading would leave fewer pairs and let the comparison pass on a part of the list.
  ASSERT_EQ(n, 400);
  const std::string pf = httest::TempFile("sql_precedence_pairs.txt", pairs);
  const std::string r = RunCommand(
      std::string(httest::Python()) + " " + httest::DataPath("sqlite_precedence.py") + " " + pf,
      &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(r.find("checked 400 bad 0"), std::string::npos) << r;
}

}  // namespace
