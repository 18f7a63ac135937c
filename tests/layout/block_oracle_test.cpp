// Block layout against headless Chromium. A corpus of block layouts (margins
// collapsing between siblings, through first and last children and the body,
// auto widths, percentages, centring, box-sizing, percentage heights, text
// heights) is laid out by Chromium with a web font of the test canvas's
// metrics and by `htcli doc-boxes` with the test canvas: every element with an
// id must have the same border box within 1 px.
#include <gtest/gtest.h>

#include "chromium_corpus.h"

namespace {

TEST(BlockLayoutOracle, BoxesAgreeWithChromium) {
  httest::ExpectBoxesAgreeWithChromium("block_corpus.txt", 8);
}

}  // namespace
