// The HTML tree builder judged by html5lib on well-formed pages, and character
// references judged by Python's html.unescape (tests/core/data/html5lib_tree.py).
#include <sstream>
#include <string>

#include "test_util.h"

namespace {

using httest::RunCommand;

std::string Oracle(const std::string& args) {
  return RunCommand(std::string(httest::Python()) + " " + httest::DataPath("html5lib_tree.py") +
                    " " + args);
}

// Both trees without their whitespace-only text lines: html5lib places blank text
// around head and body where this builder keeps it as written.
std::string WithoutBlankText(const std::string& dump) {
  std::istringstream in(dump);
  std::string out, line;
  while (std::getline(in, line)) {
    const size_t a = line.find_first_not_of(' ');
    bool blank =
        a != std::string::npos && line[a] == '"' && line.back() == '"' && line.size() - a >= 2;
    for (size_t i = a + 1; blank && i + 1 < line.size(); ++i) {
      if (line[i] == ' ') continue;
      if (line[i] == '\\' && i + 2 < line.size() &&
          (line[i + 1] == 'n' || line[i + 1] == 't' || line[i + 1] == 'r')) {
        ++i;
        continue;
      }
      blank = false;
    }
    if (!blank) out += line + "\n";
  }
  return out;
}

TEST(HtmlParserOracle, WellFormedPagesGiveHtml5libsTree) {
  for (const char* page : {"goods_cards.html", "table_report.html", "text_article.html"}) {
    const std::string path = httest::DataPath(std::string("html/") + page);
    const std::string theirs = WithoutBlankText(Oracle(path));
    ASSERT_GT(theirs.size(), 100u) << "html5lib gave no tree for " << page;
    EXPECT_EQ(WithoutBlankText(RunCommand(httest::Htcli("html-tree " + path))), theirs) << page;
  }
}

TEST(HtmlParserOracle, CharacterReferencesDecodeAsPythonDoes) {
  const std::string path = httest::TempDir() + "html_entities.html";
  const std::string theirs = Oracle("--entities " + path);
  ASSERT_GT(theirs.size(), 5000u);
  EXPECT_EQ(RunCommand(httest::Htcli("html-tree " + path)), theirs);
}

}  // namespace
