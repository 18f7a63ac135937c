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

TEST(BlockLayoutOracle, BoxesAgreeWithChromium) {
  const httest::ChromiumCorpus corpus =
      httest::RunChromiumCorpus("chromium_boxes.py", "block_corpus.txt");
  ASSERT_EQ(corpus.Status, 0) << corpus.Output;
  const std::string& dir = corpus.Dir;
  const auto& cases = corpus.Cases;
  int status = 0;
  ASSERT_GE(cases.size(), 8u);
  for (const auto& [head, text] : cases) {
    const std::string name = head.substr(0, head.find(' '));
    const std::string width = head.substr(head.find(' ') + 1);
    const std::string ours = httest::RunCommand(
        httest::Htcli("doc-boxes '" + dir + "/" + name + ".html' " + width), &status);
    ASSERT_EQ(status, 0) << name;
    httest::ExpectBoxesAgree(name, ours, httest::ParseBoxes(text), text);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
