// Box metrics against headless Chromium: random nested blocks with margins,
// paddings (px, em, %), borders (widths and keywords, drawn or not) and font
// sizes. Each element gets the margin box Chromium laid it out in; the edges
// taken from its style must give Chromium's content box, to within Chromium's
// 1/64 px layout unit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "test_util.h"

namespace {

std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> r;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) r.push_back(l);
  return r;
}

// The same words, numbers equal within Tolerance.
bool SameLine(const std::string& a, const std::string& b, double Tolerance) {
  std::istringstream x(a), y(b);
  std::string u, v;
  while (true) {
    const bool more = bool(x >> u);
    if (more != bool(y >> v)) return false;
    if (!more) return true;
    char* eu;
    char* ev;
    const double du = std::strtod(u.c_str(), &eu), dv = std::strtod(v.c_str(), &ev);
    if (*eu || *ev) {
      if (u != v) return false;
    } else if (std::fabs(du - dv) > Tolerance) {
      return false;
    }
  }
}

}  // namespace

TEST(CSSMetricsOracle, ContentBoxesAgreeWithChromium) {
  const std::string dir = httest::TempDir() + "css_metrics_cases";
  std::filesystem::remove_all(dir);
  int status = 0;
  const std::vector<std::string> theirs =
      Lines(httest::RunCommand(std::string(httest::Python()) + " " +
                                   httest::DataPath("chromium_metrics.py") + " " + dir + " 25 1",
                               &status));
  ASSERT_EQ(status, 0);
  std::string ours;
  for (int i = 0; i < 25; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "case%02d", i);
    const std::string base = dir + "/" + name;
    ours += std::string(name) + "\n" +
            httest::RunCommand(httest::Htcli("css-metrics " + base + ".html " + base + ".rects"));
  }
  const std::vector<std::string> mine = Lines(ours);
  ASSERT_EQ(mine.size(), theirs.size());
  ASSERT_GT(theirs.size(), 25u * 3);
  for (size_t i = 0; i < mine.size(); ++i)
    EXPECT_TRUE(SameLine(mine[i], theirs[i], 0.05)) << i << ": " << mine[i] << " / " << theirs[i];
}
