// The built-in functions SQLite also has, against the sqlite3 command line: a
// corpus of calls (upper, lower, substr, length, trim, replace, instr, char,
// coalesce, nullif, iif, abs, round, ceil, floor, sign, mod, power, sqrt, exp,
// the logarithms and trigonometry, trunc, greatest/least as max/min, soundex) is
// evaluated by `htcli sql-eval` and by sqlite3, and the values must agree.
//
// Intended differences, kept out of the corpus: ROUND rounds halves to even
// (ROUND(2.5) is 2, SQLite gives 3.0); LTRIM and RTRIM trim both ends; UPPER and
// LOWER map all of Unicode (SQLite only ASCII); SOUNDEX lets H and W join equal
// codes (Ashcraft is A261, SQLite gives A226); the functions read Null as 0 where
// they read numbers (ABS(NULL) is 0, SQLite gives NULL) and raise the conversion
// error where they read text; LN(0), SQRT(-1) and the like raise the
// floating-point errors where SQLite gives NULL; MOD gives integers.
#include <gtest/gtest.h>

#include <sstream>

#include "test_util.h"

namespace {

using httest::Htcli;
using httest::RunCommand;

TEST(SQLBuiltinOracle, FunctionsAgreeWithSqlite) {
  const std::string corpus = httest::DataPath("builtin_corpus.sql");
  // The engine's side of each line ("OURS ||| SQLITE").
  std::istringstream in(httest::ReadFile(corpus));
  std::string ours, line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    ours += line.substr(0, line.find(" ||| ")) + "\n";
  }
  int status = 0;
  const std::string out =
      RunCommand(Htcli("sql-eval " + httest::TempFile("builtin_ours.sql", ours)), &status);
  ASSERT_EQ(status, 0) << out;
  const std::string of = httest::TempFile("builtin_out.txt", out);
  const std::string r =
      RunCommand(std::string(httest::Python()) + " " + httest::DataPath("sqlite_builtin.py") + " " +
                     corpus + " " + of + " 2>&1",
                 &status);
  EXPECT_EQ(status, 0) << r;
  EXPECT_NE(r.find("bad 0"), std::string::npos) << r;
}

}  // namespace
