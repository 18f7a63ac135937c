// Widths the Qt canvas measures against the font's own advance widths, read by
// python3-fonttools.
#include <gtest/gtest.h>

#include <sstream>

#include "test_util.h"

namespace {

// Reads whitespace-separated numbers and stops at the first token that is not one, so error text
// among the output gives a short or empty vector. The size checks in the test catch that.
std::vector<double> Numbers(const std::string& text) {
  std::vector<double> v;
  std::istringstream in(text);
  double d;
  while (in >> d) v.push_back(d);
  return v;
}

TEST(QtFontsOracle, LiberationSansWidthsMatchTheFontTables) {
  const std::string text = "Hamburg, Wildberries 0123456789 iWmq.-";
  const char* font = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  const std::vector<double> ours =
      Numbers(httest::RunCommand(httest::Htcli("qt-measure 'Liberation Sans' 100 '" + text + "'")));
  const std::vector<double> theirs =
      Numbers(httest::RunCommand(std::string(httest::Python()) + " " + HT_TEST_DATA +
                                 "/advance_widths.py " + font + " 100 '" + text + "'"));
  // Both sizes are asserted before the loop indexes the two vectors with the same i. For these 38
  // ASCII characters the script gives 38 widths and the canvas 39 numbers, of which the last is
  // not compared with the font's.
  ASSERT_EQ(theirs.size(), text.size());
  ASSERT_EQ(ours.size(), text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i)
    EXPECT_NEAR(ours[i], theirs[i], 0.5) << "'" << text[i] << "'";
  // Arial is drawn with the same metrics.
  const std::vector<double> arial =
      Numbers(httest::RunCommand(httest::Htcli("qt-measure Arial 100 '" + text + "'")));
  // No tolerance here: both lists come from the same command, so they must agree in each number,
  // the extra last one included.
  EXPECT_EQ(arial, ours);
}

}  // namespace
