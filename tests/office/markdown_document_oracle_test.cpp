// The Markdown reader against cmark-gfm (with its table extension) on constructs
// both dialects read alike: headings, paragraphs, lists, code, links, emphasis and
// tables. Both outputs go through tidy, then through one small normalisation for
// the differences this reader's dialect has by design:
// - white space next to a tag and runs of white space are one space or none (this
//   reader keeps the blank after "#" or a list marker and joins wrapped lines with
//   a space; cmark-gfm drops the blank and keeps the line break);
// - an ordered list that starts at 1 says so (start="1") here, cmark-gfm leaves it
//   out;
// - tables have no thead/tbody here, and the head row has no alignment (this
//   reader learns the alignments from the line under the head).
// The converted document's HTML must also parse cleanly with python3-html5lib.
#include <gtest/gtest.h>

#include <regex>

#include "../test_util.h"

namespace {

std::string Tidy(const std::string& html) {
  const std::string in = httest::TempFile("tidy_in.html", html);
  return httest::RunCommand(
      "tidy -q -utf8 --show-body-only yes --wrap 0 --indent no "
      "--tidy-mark no --show-warnings no --drop-empty-paras yes " +
      in + " 2>/dev/null");
}

std::string Normalise(std::string h) {
  h = Tidy(h);
  h = std::regex_replace(h, std::regex(" start=\"1\""), "");
  h = std::regex_replace(h, std::regex("</?t(head|body)>"), "");
  h = std::regex_replace(h, std::regex("<th align=\"[a-z]+\">"), "<th>");
  h = std::regex_replace(h, std::regex("\\s+"), " ");
  h = std::regex_replace(h, std::regex(" ?(<[^>]+>) ?"), "$1");
  return h;
}

}  // namespace

TEST(MarkdownOracle, SharedConstructsEqualCmarkGfm) {
  const char* corpus[] = {
      "# Heading one\n\n## Heading two\n\n###### Six\n",
      "Title\n=====\n\nSub title\n---------\n\ntext\n",
      "A paragraph with *emphasis*, **strong** and `code <b>`\nwrapped onto a second line.\n\n"
      "Another paragraph.\n",
      "* one\n* two with **bold**\n* three\n",
      "1. first\n2. second\n3. third\n",
      "* outer\n    * inner a\n    * inner b\n* outer again\n",
      "Intro.\n\n    code line 1\n    code <line> 2\n\nAfter code.\n",
      "```\nfenced <code>\n  indented inside\n```\n\nafter\n",
      "A [link](http://example.com/a) and [another](http://example.com/b \"Title\").\n",
      "Reference [text][ref] here.\n\n[ref]: http://example.com/r\n",
      "| name | count | price |\n|------|:-----:|------:|\n| apple | 3 | 1.50 |\n"
      "| pear | 10 | 0.25 |\n",
      "Text with &amp; entity and a_b_c word.\n\n---\n\nEnd *of* it.\n",
      "Line one  \nline two\n",
      "Привет, **мир**! Ünïcödé *text*.\n",
  };
  int i = 0;
  for (const char* md : corpus) {
    const std::string path = httest::TempFile("c" + std::to_string(i++) + ".md", md);
    int status = 0;
    const std::string ours = httest::RunCommand(httest::Htcli("md-render " + path), &status);
    ASSERT_EQ(status, 0);
    const std::string theirs = httest::RunCommand("cmark-gfm -e table " + path, &status);
    ASSERT_EQ(status, 0) << "cmark-gfm missing";
    EXPECT_EQ(Normalise(ours), Normalise(theirs)) << md << "\nours:\n"
                                                  << ours << "\ntheirs:\n"
                                                  << theirs;
  }
}

TEST(MarkdownOracle, DocumentParsesCleanly) {
  const std::string script = httest::TempFile("parse.py", R"(import html5lib, sys
p = html5lib.HTMLParser(strict=False)
p.parse(open(sys.argv[1], 'rb').read().decode('utf-8'))
bad = [e for e in p.errors if e[1] not in ('expected-doctype-but-got-start-tag',
                                         'expected-doctype-but-got-chars')]
print('errors', len(bad), bad[:3])
)");
  const std::string md = httest::TempFile("doc.md",
                                          "# T\n\ntext *em* **b**\n\n* a\n    * b\n\n| x | y "
                                          "|\n|---|---|\n| 1 | 2 |\n\n```\nc<\n```\n\n"
                                          "> q\n\nend [l](u.html) `x<y`\n");
  int status = 0;
  const std::string html = httest::RunCommand(httest::Htcli("convert " + md), &status);
  ASSERT_EQ(status, 0);
  ASSERT_NE(html.find("<div class=\"part docbody\">"), std::string::npos);
  const std::string out = httest::TempFile("md.html", html);
  EXPECT_EQ(httest::RunCommand(std::string(httest::Python()) + " " + script + " " + out),
            "errors 0 []\n");
}
