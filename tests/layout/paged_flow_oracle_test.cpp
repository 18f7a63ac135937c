// Columns, vertical writing and pages against outside layouts. Headless
// Chromium lays out a corpus of multi-column and vertical-rl/lr boxes with a
// web font of the test canvas's metrics: `htcli doc-boxes` must give every
// element with an id the same border box within 1 px. WeasyPrint pages a
// corpus of paged layouts (forced breaks, page-break-inside: avoid, a line
// taller than a page, nested blocks; orphans and widows 1) into a PDF whose
// text pdftotext reads: `htcli doc-pages` must make as many pages, each
// beginning with the same block. Chromium prints a corpus of root boxes of
// declared height (smaller and larger than the page, in millimetres, a
// percentage of the page, border-box, min-height and max-height, content taller
// than the root) with percentage heights inside, and of boxes of declared height
// across the page's end (a stack of them, empty, bordered, nested, taller than a
// page, one that avoids breaks inside, one holding a positioned signature line)
// and of margins at breaks (left out at a break that was not forced):
// `htcli doc-page-boxes` must make as many pages, each showing the same boxes
// (the part the page holds) within 1 px.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "chromium_corpus.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace {

TEST(PagedFlowOracle, ColumnsAndVerticalWritingAgreeWithChromium) {
  httest::ExpectBoxesAgreeWithChromium("flow_corpus.txt", 6);
}

// The pages of a doc-page-boxes or chromium_print_boxes.py listing, each the
// text of its boxes.
std::vector<std::string> PageSections(const std::string& Text) {
  std::vector<std::string> pages;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("page ", 0) == 0)
      pages.emplace_back();
    else if (!pages.empty())
      pages.back() += line + "\n";
  }
  return pages;
}

TEST(PagedFlowOracle, RootHeightPagesAgreeWithChromiumsPrint) {
  const httest::ChromiumCorpus corpus =
      httest::RunChromiumCorpus("chromium_print_boxes.py", "print_root_corpus.txt");
  ASSERT_EQ(corpus.Status, 0) << corpus.Output;
  ASSERT_GE(corpus.Cases.size(), 28u);
  int status = 0;
  for (const auto& [head, text] : corpus.Cases) {
    std::istringstream h(head);
    std::string name, width, height;
    h >> name >> width >> height;
    const std::string ours = ht::RunInBothRoles(
        httest::Htcli("doc-page-boxes '" + corpus.Dir + "/" + name + ".html' " + width + " " +
                      height),
        &status);
    ASSERT_EQ(status, 0) << name;
    const std::vector<std::string> a = PageSections(ours), b = PageSections(text);
    ASSERT_EQ(a.size(), b.size()) << name << "\n" << ours << "---\n" << text;
    for (size_t i = 0; i < a.size(); ++i)
      httest::ExpectBoxesAgree(name + " page " + std::to_string(i + 1), a[i],
                               httest::ParseBoxes(b[i]), text);
  }
  std::filesystem::remove_all(corpus.Dir);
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
  const std::vector<std::pair<std::string, std::string>> cases = httest::CorpusSections(out);
  ASSERT_GE(cases.size(), 5u);
  for (const auto& [head, theirs] : cases) {
    std::istringstream h(head);
    std::string name, width, height;
    h >> name >> width >> height;
    const std::string ours = ht::RunInBothRoles(
        httest::Htcli("doc-pages '" + dir + "/" + name + ".html' " + width + " " + height),
        &status);
    ASSERT_EQ(status, 0) << name;
    EXPECT_EQ(ours, theirs) << name;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
