// Token boundaries of the SQL tokenizer against python3-sqlparse's lexer, on text
// both read the same way (no dialect quoting, currency, templates or "a-1").
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "test_util.h"

namespace {

using httest::Htcli;
using httest::RunCommand;

// "START END" per non-space token from `htcli sql-tokens`.
std::string OurBoundaries(const std::string& path) {
  // Only the first three words of each output line are used: type, start and end.
  int status = 0;
  const std::string out = RunCommand(Htcli("sql-tokens " + path), &status);
  EXPECT_EQ(status, 0) << out;
  std::istringstream in(out);
  std::string line, r;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string type, start, end;
    w >> type >> start >> end;
    // Spaces are dropped here, so the script's lines must cover non-space tokens only for the
    // texts to be equal.
    if (type == "stSpace") continue;
    r += start + " " + end + "\n";
  }
  return r;
}

// The sqlparse answer per file, keyed by path.
std::map<std::string, std::string> SqlparseBoundaries(const std::vector<std::string>& paths) {
  // All files go into one command, so Python starts once. The paths are joined by blanks without
  // quotes and must not contain blanks themselves.
  std::string cmd = std::string(httest::Python()) + " " + httest::DataPath("sqlparse_tokens.py");
  for (const auto& p : paths) cmd += " " + p;
  int status = 0;
  const std::string out = RunCommand(cmd, &status);
  EXPECT_EQ(status, 0);
  std::map<std::string, std::string> r;
  std::istringstream in(out);
  std::string line, current;
  while (std::getline(in, line)) {
    // A line such as "== dir/a.sql" opens the section of that file; rfind with position 0 tests
    // only the start of the line.
    if (line.rfind("== ", 0) == 0)
      current = line.substr(3);
    else
      r[current] += line + "\n";
  }
  return r;
}

// A random statement from pieces both lexers agree on.
std::string RandomSql(std::mt19937& rng) {
  // Each piece must keep its meaning beside any other. The "-- note" piece brings its own line
  // break, or the comment would swallow what follows. The signed numbers come with "=" or "(" in
  // front, where the minus belongs to the number, while "- 1" keeps it apart.
  static const char* pieces[] = {
      "select", "from",     "where",   "and",      "or",        "not",
      "in",     "like",     "between", "group by", "order by",  "desc",
      "having", "as",       "join",    "on",       "left",      "union",
      "null",   "is",       "a",       "t.price",  "x1",        "\"Quoted Name\"",
      "'text'", "'it''s'",  "''",      "42",       "3.25",      "1.5e3",
      "0x1F",   ".5",       "(",       ")",        ",",         "*",
      "/",      "+",        "- 1",     "=",        "<>",        "<=",
      ">=",     "!=",       "<",       ">",        "||",        ":param",
      "f(x)",   "count(*)", "t.*",     ";",        "-- note\n", "/* c */",
      "\n",     "  ",       "= -7",    "( -2.5",   "upper",     "coalesce(a, b)",
      "case",   "when",     "then",    "else",     "end"};
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> len(3, 40);
  std::string s;
  for (int i = len(rng); i > 0; --i) {
    if (!s.empty()) s += ' ';
    s += pieces[pick(rng)];
  }
  return s;
}

TEST(SQLTokenizerOracle, BoundariesAgreeWithSqlparse) {
  std::vector<std::string> paths = httest::DataFiles("tokens", ".sql");
  // The fixed seed makes a failing statement come up again on the next run.
  std::mt19937 rng(20261217);
  for (int i = 0; i < 60; ++i)
    paths.push_back(httest::TempFile("sql_random_" + std::to_string(i) + ".sql", RandomSql(rng)));
  const auto expected = SqlparseBoundaries(paths);
  for (const auto& p : paths) {
    auto it = expected.find(p);
    // An entry is created by the first token line, not by the "== " header, so a file without
    // tokens would fail here.
    ASSERT_NE(it, expected.end()) << p;
    EXPECT_EQ(OurBoundaries(p), it->second) << p << "\n" << httest::ReadFile(p);
  }
}

}  // namespace
