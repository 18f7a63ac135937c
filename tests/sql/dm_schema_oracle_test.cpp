// Column letters against python3-openpyxl, both ways, over openpyxl's whole range
// (A to ZZZ: the indexes 0..18277).
#include <gtest/gtest.h>

#include "test_util.h"

namespace {

TEST(ColumnLettersOracle, AgreeWithOpenpyxl) {
  std::string numbers;
  for (int i = 0; i < 18278; ++i) numbers += std::to_string(i) + "\n";
  const std::string nf = httest::TempFile("columns_numbers.txt", numbers);
  int status = 0;
  const std::string first = httest::RunCommand(httest::Htcli("column-letters " + nf), &status);
  ASSERT_EQ(status, 0);
  // The letters openpyxl writes, read back by the engine.
  const std::string lf = httest::TempFile(
      "columns_letters.txt",
      httest::RunCommand(std::string(httest::Python()) + " " +
                         httest::DataPath("openpyxl_columns.py") + " letters 18278"));
  const std::string second = httest::RunCommand(httest::Htcli("column-letters " + lf), &status);
  ASSERT_EQ(status, 0);
  const std::string both = httest::TempFile("columns_both.txt", first + second);
  const std::string r = httest::RunCommand(
      std::string(httest::Python()) + " " + httest::DataPath("openpyxl_columns.py") + " < " + both,
      &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(r.find("rows 36556 bad 0"), std::string::npos) << r;
}

}  // namespace
