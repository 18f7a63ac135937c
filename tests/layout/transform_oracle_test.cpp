// Transform matrices against headless Chromium: with transform-origin 0 0 the
// matrix a transform list builds (`htcli doc-transforms`, the same in both
// roles) equals getComputedStyle's transform within 1e-4, except where this
// engine's rules differ (listed by id).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "layout/engine_roles.h"
#include "test_util.h"

namespace {

std::vector<std::vector<std::string>> Rows(const std::string& Text) {
  std::vector<std::vector<std::string>> r;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string w; words >> w;) row.push_back(w);
    if (!row.empty()) r.push_back(row);
  }
  return r;
}

TEST(TransformOracle, MatricesMatchChromium) {
  const std::string page = httest::DataPath("transforms.html");
  int status = 0;
  const std::string ours =
      ht::RunInBothRoles(httest::Htcli("doc-transforms '" + page + "'"), &status);
  ASSERT_EQ(status, 0);
  const std::string theirs =
      httest::RunCommand(std::string(httest::Python()) + " '" +
                             httest::DataPath("chromium_transforms.py") + "' '" + page + "'",
                         &status);
  ASSERT_EQ(status, 0);
  // Where this engine differs (ours, Chromium's): skew() builds nothing,
  // rotateX is flattened into a 2D matrix that shrinks the height, and angles
  // are read in degrees only (a turn builds nothing).
  const std::map<std::string, std::pair<std::string, std::string>> differences = {
      {"rot-turn", {"1.0000 0.0000 0.0000 1.0000 0.0000 0.0000", "0.0000 1.0000 -1.0000 0.0000 0.0000 0.0000"}},
      {"skew", {"1.0000 0.0000 0.0000 1.0000 0.0000 0.0000", "1.0000 0.0000 0.1763 1.0000 0.0000 0.0000"}},
      {"rotx", {"1.0000 0.0000 0.0000 0.5000 0.0000 0.0000", "3d"}},
  };
  const auto a = Rows(ours), b = Rows(theirs);
  ASSERT_EQ(a.size(), b.size()) << ours << "---\n" << theirs;
  int compared = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i][0], b[i][0]);
    const std::string id = a[i][0];
    auto joined = [](const std::vector<std::string>& r) {
      std::string s;
      for (size_t k = 1; k < r.size(); ++k) s += (k > 1 ? " " : "") + r[k];
      return s;
    };
    if (auto it = differences.find(id); it != differences.end()) {
      EXPECT_EQ(joined(a[i]), it->second.first) << id;
      EXPECT_EQ(joined(b[i]), it->second.second) << id;
      continue;
    }
    if (joined(a[i]) == joined(b[i])) {
      ++compared;
      continue;
    }
    ASSERT_EQ(a[i].size(), 7u) << id << ": " << joined(a[i]) << " / " << joined(b[i]);
    ASSERT_EQ(a[i].size(), b[i].size()) << id << ": " << joined(a[i]) << " / " << joined(b[i]);
    for (size_t k = 1; k < a[i].size(); ++k)
      EXPECT_NEAR(std::stod(a[i][k]), std::stod(b[i][k]), 1e-4) << id << " entry " << k;
    ++compared;
  }
  EXPECT_GE(compared, 14);
}

}  // namespace
