// Line breaking and word positions against headless Chromium. A corpus of
// inline layouts (white-space modes, alignment, padded spans, inline-blocks,
// floats, line-height, vertical-align, right-to-left text, break-all) is laid
// out by Chromium with a web font of the test canvas's metrics and by
// `htcli doc-lines` with the test canvas: the line count, the words of each
// line and each word's left edge (within 1 px) must agree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "chromium_corpus.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace {

struct Word {
  int Line = 0;
  double X = 0;
  std::string Text;
};

struct Layout {
  std::vector<Word> Words;
  int Lines = 0;
};

Layout Parse(const std::string& Text) {
  Layout r;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("lines ", 0) == 0) {
      r.Lines = std::atoi(line.c_str() + 6);
      continue;
    }
    std::istringstream l(line);
    Word w;
    l >> w.Line >> w.X;
    l.get();
    std::getline(l, w.Text);
    r.Words.push_back(w);
  }
  return r;
}

// Cases where this engine's line building deliberately differs from CSS.
const std::map<std::string, std::string> kDifferences = {};

TEST(InlineLayoutOracle, LinesAndWordsAgreeWithChromium) {
  const httest::ChromiumCorpus corpus =
      httest::RunChromiumCorpus("chromium_lines.py", "inline_corpus.txt");
  ASSERT_EQ(corpus.Status, 0) << corpus.Output;
  const std::string& dir = corpus.Dir;
  const auto& cases = corpus.Cases;
  int status = 0;
  ASSERT_GE(cases.size(), 20u);
  int compared = 0;
  for (const auto& [head, text] : cases) {
    const std::string name = head.substr(0, head.find(' '));
    const std::string width = head.substr(head.find(' ') + 1);
    const std::string ours = ht::RunInBothRoles(
        httest::Htcli("doc-lines '" + dir + "/" + name + ".html' " + width), &status);
    ASSERT_EQ(status, 0) << name;
    if (kDifferences.count(name)) continue;
    const Layout a = Parse(ours), b = Parse(text);
    EXPECT_EQ(a.Lines, b.Lines) << name << "\n" << ours << "---\n" << text;
    ASSERT_EQ(a.Words.size(), b.Words.size()) << name << "\n" << ours << "---\n" << text;
    for (size_t i = 0; i < a.Words.size(); ++i) {
      EXPECT_EQ(a.Words[i].Text, b.Words[i].Text) << name << " word " << i;
      EXPECT_EQ(a.Words[i].Line, b.Words[i].Line) << name << " " << a.Words[i].Text;
      EXPECT_LE(std::fabs(a.Words[i].X - b.Words[i].X), 1.0) << name << " " << a.Words[i].Text;
    }
    ++compared;
  }
  EXPECT_EQ(compared + int(kDifferences.size()), int(cases.size()));
  std::filesystem::remove_all(dir);
}

// Line boxes against Chromium's boxes: every line box starts with its
// container's font and line height (a paragraph of small print, of a picture
// or of a line break is as high as a line of the paragraph's text, and a
// picture alone on a line, in a cell or a link, has the font's descent below
// it; a middle-aligned logo and caption sit on that line as in Chromium), each
// inline box shares out its own leading, and sub and super move a baseline by
// a fifth and a third of the parent's font size (and a pixel), so lines with
// them grow as they do in the browser; list items with their markers inside
// give their first line's first 20 pixels to the marker (as wide as
// Chromium's discs and numbers of these 16 px; its markers are as wide as
// their text, ours 20 px whatever the font).
TEST(LineBoxOracle, BoxesAgreeWithChromium) {
  httest::ExpectBoxesAgreeWithChromium("line_box_corpus.txt", 12);
}

}  // namespace
