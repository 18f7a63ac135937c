// Positioned elements and scroll boxes against headless Chromium. A corpus of
// absolute boxes (containing blocks through static blocks, the view, shrink to
// fit, both offsets, percentages, margins, static positions, nesting),
// relative offsets, fixed boxes and scroll boxes is laid out by Chromium with
// the test canvas's font in a view as wide as the case and 600 pixels high,
// and by `htcli doc-boxes --host` (scroll bars of 15 pixels, as Chromium's):
// every element with an id must have the same border box within 1 px.
//
// Where the engine places boxes otherwise on purpose, the case is left out of
// the corpus (and held by the unit tests):
// - an absolute box with a percentage width in a container whose width is not
//   known while it is sized (a float, an inline-block) shrinks to its widest
//   line; Chromium takes the percentage of the containing block;
// - a block-level absolute box with auto offsets after text on the same line
//   keeps its run's place on that line; Chromium moves it to the next line's
//   start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chromium_corpus.h"
#include "test_util.h"
#include "layout/engine_roles.h"

namespace {

TEST(PositionedLayoutOracle, BoxesAgreeWithChromium) {
  const httest::ChromiumCorpus corpus =
      httest::RunChromiumCorpus("chromium_boxes.py", "positioned_corpus.txt", "--view");
  ASSERT_EQ(corpus.Status, 0) << corpus.Output;
  const std::string& dir = corpus.Dir;
  int status = 0;
  ASSERT_GE(corpus.Cases.size(), 15u);
  for (const auto& [head, text] : corpus.Cases) {
    const std::string name = head.substr(0, head.find(' '));
    const std::string width = head.substr(head.find(' ') + 1);
    std::vector<httest::CorpusBox> theirs = httest::ParseBoxes(text);
    // Chromium's view must be the one htcli lays out in.
    ASSERT_FALSE(theirs.empty()) << name;
    EXPECT_EQ(theirs[0].Id, "view") << name;
    EXPECT_EQ(theirs[0].Left, std::stod(width)) << name;
    EXPECT_EQ(theirs[0].Top, 600) << name;
    theirs.erase(theirs.begin());
    const std::string ours = ht::RunInBothRoles(
        httest::Htcli("doc-boxes --host '" + dir + "/" + name + ".html' " + width), &status);
    ASSERT_EQ(status, 0) << name;
    httest::ExpectBoxesAgree(name, ours, theirs, text);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
