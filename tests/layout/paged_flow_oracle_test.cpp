// Columns, vertical writing and pages against outside layouts. Headless
// Chromium lays out a corpus of multi-column and vertical-rl/lr boxes with a
// web font of the test canvas's metrics: `htcli doc-boxes` must give every
// element with an id the same border box within 1 px. WeasyPrint pages a
// corpus of paged layouts (forced breaks, page-break-inside: avoid, a line
// taller than a page, nested blocks; orphans and widows 1) into a PDF whose
// text pdftotext reads: `htcli doc-pages` must make as many pages, each
// beginning with the same block.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "chromium_corpus.h"
#include "test_util.h"

namespace {

TEST(PagedFlowOracle, ColumnsAndVerticalWritingAgreeWithChromium) {
  httest::ExpectBoxesAgreeWithChromium("flow_corpus.txt", 6);
}

TEST(PagedFlowOracle, PagesAgreeWithWeasyPrint) {
  std::string dir = httest::TempDir() + "weasyprint_pages_XXXXXX";
  ASSERT_TRUE(mkdtemp(dir.data()));
  int status = 0;
  const std::string out = httest::RunCommand(
      std::string(httest::Python()) + " '" + httest::DataPath("weasyprint_pages.py") + "' '" +
          httest::DataPath("pages_corpus.txt") + "' '" + dir + "'",
      &status);
  ASSERT_EQ(status, 0) << out;
  std::vector<std::pair<std::string, std::string>> cases;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("=== ", 0) == 0)
      cases.push_back({line.substr(4), ""});
    else if (!cases.empty())
      cases.back().second += line + "\n";
  }
  ASSERT_GE(cases.size(), 5u);
  for (const auto& [head, theirs] : cases) {
    std::istringstream h(head);
    std::string name, width, height;
    h >> name >> width >> height;
    const std::string ours = httest::RunCommand(
        httest::Htcli("doc-pages '" + dir + "/" + name + ".html' " + width + " " + height),
        &status);
    ASSERT_EQ(status, 0) << name;
    EXPECT_EQ(ours, theirs) << name;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
