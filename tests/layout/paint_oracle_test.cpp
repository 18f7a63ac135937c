// Painting against headless Chromium: a corpus of painted boxes (borders,
// backgrounds, gradients, outlines, shadows, list markers) is screenshot by
// Chromium and drawn by `htcli doc-png` with the Qt canvas; ImageMagick's
// compare counts the pixels that differ by more than 15 %, and each case has
// its budget of such pixels (anti-aliasing of corners, arcs and blurs differ).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "chromium_corpus.h"
#include "test_util.h"

namespace {

TEST(PaintOracle, PicturesAgreeWithChromium) {
  const httest::ChromiumCorpus corpus =
      httest::RunChromiumCorpus("chromium_paint.py", "paint_corpus.txt");
  ASSERT_EQ(corpus.Status, 0) << corpus.Output;
  ASSERT_GE(corpus.Cases.size(), 8u);
  int status = 0;
  for (const auto& [head, text] : corpus.Cases) {
    std::istringstream in(head);
    std::string name, width, height;
    long budget = 0;
    in >> name >> width >> height >> budget;
    const std::string page = corpus.Dir + "/" + name + ".html";
    const std::string theirs = corpus.Dir + "/" + name + ".png";
    const std::string ours = corpus.Dir + "/" + name + ".ours.png";
    const std::string log = httest::RunCommand(
        httest::Htcli("doc-png '" + page + "' " + width + " '" + ours + "' " + height) + " 2>&1",
        &status);
    ASSERT_EQ(status, 0) << name << "\n" << log;
    // compare prints the count on stderr and exits 1 when the pictures differ.
    const std::string ae = httest::RunCommand(
        "compare -metric AE -fuzz 15% '" + theirs + "' '" + ours + "' null: 2>&1", &status);
    ASSERT_NE(status, 2) << name << "\n" << ae;
    const long differing = std::strtol(ae.c_str(), nullptr, 10);
    EXPECT_LE(differing, budget) << name << ": " << ae;
  }
  std::filesystem::remove_all(corpus.Dir);
}

}  // namespace
