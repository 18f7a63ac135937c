// Products and inverses of random matrices against numpy.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "test_util.h"

namespace {

TEST(MatrixOracle, ProductsAndInversesMatchNumpy) {
  // The fixed seed gives the same raw random sequence on each run, so a mismatch can be repeated.
  std::mt19937 rng(20261217);
  std::uniform_real_distribution<float> lin(-4, 4), off(-500, 500);
  std::ostringstream in;
  // A line carries two matrices of six numbers, the offsets last, and stands for one case.
  for (int i = 0; i < 400; ++i) {
    for (int m = 0; m < 2; ++m) {
      const int kind = int(rng() % 4);  // translation, scale, negative scale, general
      float a = 1, b = 0, c = 0, d = 1;
      // The added 0.1 keeps both factors away from zero, so a pure scale can be inverted.
      if (kind == 1) a = std::abs(lin(rng)) + 0.1f, d = std::abs(lin(rng)) + 0.1f;
      if (kind == 2) a = -std::abs(lin(rng)) - 0.1f, d = lin(rng);
      if (kind == 3) a = lin(rng), b = lin(rng), c = lin(rng), d = lin(rng);
      in << a << ' ' << b << ' ' << c << ' ' << d << ' ' << off(rng) << ' ' << off(rng) << ' ';
    }
    in << '\n';
  }
  in << "1 2 2 4 0 0 1 0 0 1 0 0\n";  // singular: inverts to the identity
  const std::string input = httest::TempFile("matrices.txt", in.str());
  const std::string output =
      httest::TempFile("matrices.out", httest::RunCommand(httest::Htcli("matrix-ops " + input)));
  int status = 0;
  // The script compares input and output; its exit status decides the test and its printed text
  // explains a failure.
  const std::string diff =
      httest::RunCommand(std::string(httest::Python()) + " " + httest::DataPath("matrix_check.py") +
                             " " + input + " " + output,
                         &status);
  EXPECT_EQ(status, 0) << diff;
}

}  // namespace
