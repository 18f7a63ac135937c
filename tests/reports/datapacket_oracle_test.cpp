// Data packet tables against sqlite3 and html5lib: seeded sales rows rendered by
// htcli, parsed with html5lib, their group and grand totals, pivot cells and row
// order compared with GROUP BY, conditional sums and ORDER BY (datapacket_oracle.py).
#include <gtest/gtest.h>

#include "core/base/string.h"
#include "test_util.h"

namespace {

std::string RunOracle(int Seed, const std::string& Decimal) {
  const std::string cmd = std::string(httest::Python()) + " " +
                          httest::DataPath("datapacket_oracle.py") + " " + HT_HTCLI + " " +
                          httest::TempDir() + " " + std::to_string(Seed) + " " + Decimal;
  int status = 0;
  const std::string out = httest::RunCommand(cmd + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  return ht::StringToUtf8(ht::Trim(ht::Utf8ToString(out)));
}

}  // namespace

TEST(DatapacketOracle, TotalsPivotAndOrderMatchSqlite) {
  for (int seed : {1, 2, 3}) EXPECT_EQ(RunOracle(seed, "."), "ok") << "seed " << seed;
}

TEST(DatapacketOracle, DecimalComma) {
  EXPECT_EQ(RunOracle(4, ","), "ok");
}
