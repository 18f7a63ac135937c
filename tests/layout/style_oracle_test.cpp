// The style pass against outside renderers: generated content (counters,
// counters(), counter styles, attr()) against WeasyPrint's PDF text, and the
// display of floated, positioned and flex-item boxes against headless Chromium.
// Where this engine's rules differ from CSS, the difference is listed here.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"
#include "layout/engine_roles.h"

namespace {

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> r;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);) r.push_back(line);
  return r;
}

TEST(StyleOracle, GeneratedContentMatchesWeasyPrint) {
  const std::string page = httest::DataPath("generated_content.html");
  int status = 0;
  const std::string ours =
      ht::RunInBothRoles(httest::Htcli("generated-text '" + page + "'"), &status);
  ASSERT_EQ(status, 0);
  const std::string theirs =
      httest::RunCommand(std::string(httest::Python()) + " '" +
                             httest::DataPath("weasyprint_text.py") + "' '" + page + "'",
                         &status);
  ASSERT_EQ(status, 0);
  // A counter that no element resets: CSS makes one with 0, this engine's
  // content leaves it out.
  const std::map<std::string, std::string> differences = {{"xyz", "xy0z"}};
  const std::vector<std::string> a = Lines(ours), b = Lines(theirs);
  ASSERT_EQ(a.size(), b.size()) << ours << "---\n" << theirs;
  for (size_t i = 0; i < a.size(); ++i) {
    auto it = differences.find(a[i]);
    EXPECT_EQ(it != differences.end() ? it->second : a[i], b[i]) << "line " << i + 1;
  }
  EXPECT_GE(a.size(), 20u);
}

TEST(StyleOracle, BlockifiedDisplayMatchesChromium) {
  const std::string page = httest::DataPath("blockify.html");
  int status = 0;
  const std::string ours =
      ht::RunInBothRoles(httest::Htcli("style-display '" + page + "'"), &status);
  ASSERT_EQ(status, 0);
  const std::string theirs =
      httest::RunCommand(std::string(httest::Python()) + " '" +
                             httest::DataPath("chromium_display.py") + "' '" + page + "'",
                         &status);
  ASSERT_EQ(status, 0);
  // Where this engine's rules differ from CSS (by element id: ours, Chromium's).
  const std::map<std::string, std::pair<std::string, std::string>> differences = {
      // Floated and out-of-flow inline-blocks, inline-flex boxes and images stay
      // as they are; list items become plain blocks.
      {"float-ib", {"inline-block", "block"}},
      {"abs-flex", {"inline-flex", "flex"}},
      {"float-img", {"inline-block", "block"}},
      {"abs-list-item", {"block", "list-item"}},
      {"float-li", {"block", "list-item"}},
      // Inline flex items are laid out as inline-blocks.
      {"flex-span", {"inline-block", "block"}},
      {"iflex-em", {"inline-block", "block"}},
      // A table cell outside a table is an inline-block marked efTableCell.
      {"cell-div", {"inline-block", "table-cell"}},
  };
  const std::vector<std::string> a = Lines(ours), b = Lines(theirs);
  ASSERT_EQ(a.size(), b.size()) << ours << "---\n" << theirs;
  int same = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const std::string id = a[i].substr(0, a[i].find(' '));
    const std::string display = a[i].substr(a[i].find(' ') + 1);
    auto it = differences.find(id);
    if (it == differences.end()) {
      EXPECT_EQ(a[i], b[i]);
      ++same;
    } else {
      EXPECT_EQ(display, it->second.first) << id;
      EXPECT_EQ(b[i], id + " " + it->second.second) << id;
    }
  }
  EXPECT_GE(same, 10);
}

}  // namespace
