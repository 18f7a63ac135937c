// Transform matrices and scroll ranges against headless Chromium: with
// transform-origin 0 0 the matrix a transform list builds (`htcli
// doc-transforms`, the same in both roles) equals getComputedStyle's transform
// within 1e-4, and scroll boxes' vertical ranges in the wx role equal
// Chromium's scroll and client heights, except where this engine's rules
// differ (listed by id).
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
  // Where this engine differs (ours, Chromium's): rotateX is flattened into a
  // 2D matrix that shrinks the height.
  const std::map<std::string, std::pair<std::string, std::string>> differences = {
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

namespace {

// The vertical ranges of scroll boxes over fixed-size block content (no
// padding, no horizontal bar, so the bar's width does not matter): in the wx
// role `htcli doc-scroll`'s maximum and page size are Chromium's scrollHeight
// and clientHeight where the content overflows. Where it fits, the page and
// the maximum are the box's outer height, and half pixels round to even.
TEST(ScrollRangeOracle, VerticalRangesMatchChromium) {
  const std::string page = httest::DataPath("scroll_boxes.html");
  int status = 0;
  const std::string ours =
      httest::RunCommand(httest::Htcli("doc-scroll --engine wx '" + page + "' 400"), &status);
  ASSERT_EQ(status, 0);
  const std::string theirs =
      httest::RunCommand(std::string(httest::Python()) + " '" +
                             httest::DataPath("chromium_scroll.py") + "' '" + page + "'",
                         &status);
  ASSERT_EQ(status, 0);
  // id: (our maximum and page, Chromium's scrollHeight and clientHeight).
  const std::map<std::string, std::pair<std::string, std::string>> differences = {
      {"fits", {"124 124", "120 120"}},  // (the box with its 4-px margin)
      {"scroll-fits", {"94 94", "90 90"}},
      {"odd", {"333 100", "333 101"}},
  };
  std::map<std::string, std::string> v;
  for (const auto& r : Rows(ours))
    if (r.size() == 6 && r[1] == "v") v[r[0].substr(r[0].find('#') + 1)] = r[5] + " " + r[3];
  const auto b = Rows(theirs);
  ASSERT_EQ(v.size(), b.size()) << ours << "---\n" << theirs;
  for (const auto& r : b) {
    ASSERT_EQ(r.size(), 3u);
    const std::string chromium = r[1] + " " + r[2];
    if (auto it = differences.find(r[0]); it != differences.end()) {
      EXPECT_EQ(v[r[0]], it->second.first) << r[0];
      EXPECT_EQ(chromium, it->second.second) << r[0];
    } else {
      EXPECT_EQ(v[r[0]], chromium) << r[0];
    }
  }
}

}  // namespace
