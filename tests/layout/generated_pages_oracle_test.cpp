// Generated pages against headless Chromium (tests/layout/data/pagegen): pages
// made from seeds the way ordinary pages are written (blocks, inline runs,
// floats, flex rows, tables, positioned boxes, pictures, lists and generated
// content) are laid out by one long-lived Chromium and by htcli in both engine
// roles, every element's border box compared within 3 px. A fixed set of seeds
// must keep its figures above the floor they reached; the first page that still
// differs is reduced and shown, to say where to look next. The reduced pages of
// the causes found so far make a corpus of their own, every box within 1 px.
#include <gtest/gtest.h>

#include <filesystem>

#include "chromium_corpus.h"

namespace {

std::string Check(const std::string& Args, int* Status) {
  return httest::RunCommand(std::string(httest::Python()) + " '" +
                                httest::DataPath("pagegen/check.py") + "' " + Args + " --htcli '" +
                                HT_HTCLI + "' 2>&1",
                            Status);
}

// Seeds 100000 to 100299 were never looked at while the causes were fixed.
TEST(GeneratedPagesOracle, FixedSeedsAgreeWithChromiumAboveTheFloor) {
  int status = 0;
  const std::string out =
      Check("run --seeds 100000-100299 --min-boxes 72.5 --min-pages 51 --reduce", &status);
  std::cout << out;
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("300 pages"), std::string::npos) << out;
}

TEST(GeneratedPagesOracle, ReducedPagesAgreeWithChromium) {
  const httest::ChromiumCorpus corpus =
      httest::RunChromiumCorpus("chromium_generated_boxes.py", "generated_corpus.txt");
  ASSERT_EQ(corpus.Status, 0) << corpus.Output;
  ASSERT_GE(corpus.Cases.size(), 1u);
  int status = 0;
  for (const auto& [head, text] : corpus.Cases) {
    const std::string name = head.substr(0, head.find(' '));
    const std::string width = head.substr(head.find(' ') + 1);
    const std::string ours = ht::RunInBothRoles(
        httest::Htcli("doc-boxes '" + corpus.Dir + "/" + name + ".html' " + width), &status);
    ASSERT_EQ(status, 0) << name;
    httest::ExpectBoxesAgree(name, ours, httest::ParseBoxes(text), text);
  }
  std::filesystem::remove_all(corpus.Dir);
}

}  // namespace
