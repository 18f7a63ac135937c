// Block layout against headless Chromium. A corpus of block layouts (margins
// collapsing between siblings, through first and last children and the body,
// auto widths, percentages, centring, box-sizing, percentage heights, text
// heights) is laid out by Chromium with a web font of the test canvas's
// metrics and by `htcli doc-boxes` with the test canvas: every element with an
// id must have the same border box within 1 px.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "chromium_corpus.h"
#include "test_util.h"

namespace {

// Lays out every case of Corpus in Chromium and with htcli doc-boxes (given
// Options); the boxes must agree within 1 px.
void ExpectCorpusAgrees(const std::string& Corpus, size_t MinCases, const std::string& Options = "") {
  const httest::ChromiumCorpus corpus = httest::RunChromiumCorpus("chromium_boxes.py", Corpus);
  ASSERT_EQ(corpus.Status, 0) << corpus.Output;
  const std::string& dir = corpus.Dir;
  const auto& cases = corpus.Cases;
  int status = 0;
  ASSERT_GE(cases.size(), MinCases);
  for (const auto& [head, text] : cases) {
    const std::string name = head.substr(0, head.find(' '));
    const std::string width = head.substr(head.find(' ') + 1);
    const std::string ours = httest::RunCommand(
        httest::Htcli("doc-boxes " + Options + "'" + dir + "/" + name + ".html' " + width), &status);
    ASSERT_EQ(status, 0) << name;
    httest::ExpectBoxesAgree(name, ours, httest::ParseBoxes(text), text);
  }
  std::filesystem::remove_all(dir);
}

TEST(BlockLayoutOracle, BoxesAgreeWithChromium) { ExpectCorpusAgrees("block_corpus.txt", 8); }

// Flex containers (rows, wrapping, justify-content, growing and shrinking,
// the reverse directions, alignment across, columns, lines sharing a definite
// height, margins and paddings, text items, nesting). Left out where our flex
// layout departs from Chromium's on purpose: space-around gives the same room
// before, between and after the items; shrinking divides the overflow by the
// plain shrink factors (Chromium weights them by the items' sizes); a declared
// width inside a container of fixed width does not flex; a column aligns its
// items inside its widest item, not the container's width; text directly in a
// flex container is not an item.
TEST(FlexLayoutOracle, BoxesAgreeWithChromium) { ExpectCorpusAgrees("flex_corpus.txt", 12); }

// doc-boxes --qt measures with the Qt canvas and the installed fonts, which
// Chromium uses too for these pages (DejaVu Sans, Liberation Serif). The pages
// set their line height: for line-height normal Blink rounds a font's ascent
// and descent to whole pixels, Qt's metrics keep their fractions.
TEST(QtLayoutOracle, BoxesAgreeWithChromium) {
  ExpectCorpusAgrees("qt_boxes_corpus.txt", 2, "--qt ");
}

}  // namespace
