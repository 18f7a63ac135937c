// SELECT execution against SQLite: random queries (inner and left joins with
// any ON or with USING, "*" over joins, WITH entries used once, twice and in
// sub-selects, WHERE, GROUP BY, HAVING, DISTINCT, ORDER BY with NULLS FIRST or LAST,
// LIMIT, OFFSET, sub-selects, EXISTS, IN, set operators) over random small
// tables with NULLs, run by `htcli sql-select` and by SQLite. The generator and
// the intended differences it steers around are in data/select_oracle.py.
#include <gtest/gtest.h>

#include "test_util.h"

namespace {

// One seed a test, so that the seeds run side by side.
class SelectOracle : public ::testing::TestWithParam<int> {};

TEST_P(SelectOracle, RandomQueriesAgreeWithSqlite) {
  const int seed = GetParam();
  const std::string work = httest::TempDir() + "select_oracle_" + std::to_string(seed);
  int st = 0;
  const std::string out = httest::RunCommand(std::string(httest::Python()) + " " + HT_TEST_DATA +
                                                 "/select_oracle.py " + HT_HTCLI + " " + work +
                                                 " " + std::to_string(seed) + " 30 20 2>&1",
                                             &st);
  EXPECT_EQ(st, 0) << out;
  EXPECT_EQ(out.rfind("ok ", 0), 0u) << out;
}

INSTANTIATE_TEST_SUITE_P(Seeds, SelectOracle, ::testing::Values(1, 7, 23));

}  // namespace
