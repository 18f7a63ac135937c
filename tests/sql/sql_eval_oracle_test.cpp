// Constant expressions against SQLite: a corpus of arithmetic, comparisons, LIKE,
// BETWEEN, IN, IS NULL, logic and || is evaluated by `htcli sql-eval` and by
// SQLite, and the values must agree.
//
// Intended differences, kept out of the corpus: the engine computes + - * / as
// doubles (7 / 2 is 3.5, SQLite gives 3); Null counts as 0 in arithmetic and as
// "" in || (NULL + 1 is 1.0, SQLite gives NULL); NULL = NULL is True and an
// ordering comparison with Null is False (SQLite gives NULL); LIKE folds case
// beyond ASCII.
#include <gtest/gtest.h>

#include "test_util.h"

namespace {

using httest::Htcli;
using httest::RunCommand;

TEST(SQLEvalOracle, ConstantsAgreeWithSqlite) {
  const std::string corpus = httest::DataPath("eval_corpus.sql");
  int status = 0;
  const std::string out = RunCommand(Htcli("sql-eval " + corpus), &status);
  ASSERT_EQ(status, 0) << out;
  const std::string of = httest::TempFile("sql_eval_out.txt", out);
  const std::string r = RunCommand(std::string(httest::Python()) + " " +
                                       httest::DataPath("sqlite_eval.py") + " " + corpus + " " + of,
                                   &status);
  EXPECT_EQ(status, 0) << r;
  EXPECT_NE(r.find("bad 0"), std::string::npos) << r;
}

}  // namespace
