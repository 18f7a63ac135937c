// htcli pack judged from outside (packing_oracle.py): placements inside the
// range, no overlaps, turns of the box, counts between the best pure grid and the
// volume bound, equal to a guillotine-cut brute force on the named cases; the
// ratio to the brute force over 500 seeded random cases is printed; sizes in
// tenths (as the calculators pass them) count as the same fill does in exact
// arithmetic.
#include <gtest/gtest.h>

#include "test_util.h"

namespace {

std::string Oracle(const std::string& What, int* Status) {
  return httest::RunCommand(std::string(httest::Python()) + " " + HT_SOURCE_DIR +
                                "/tests/app/packing_oracle.py " + HT_HTCLI + " " + What + " 2>&1",
                            Status);
}

class PackingOracle : public testing::TestWithParam<const char*> {};

TEST_P(PackingOracle, HoldsItsChecks) {
  int status = -1;
  const std::string out = Oracle(GetParam(), &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("failures: 0"), std::string::npos) << out;
  std::printf("%s", out.c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, PackingOracle, testing::Values("named", "random", "split", "tenths"));

}  // namespace
