// The CSS colour-name table judged by Python's webcolors (CSS3 names less the grey spellings
// darkgrey, darkslategrey, dimgrey, lightslategrey and slategrey).
#include <string>

#include "test_util.h"

namespace {

TEST(HtmlColorsOracle, NamedColoursAgreeWithWebcolors) {
  const std::string ours = httest::RunCommand(httest::Htcli("colors") + " | sort");
  const std::string theirs = httest::RunCommand(
      std::string(httest::Python()) +
      " -c \"import webcolors as w\n"
      "skip={'darkgrey','darkslategrey','dimgrey','lightslategrey','slategrey'}\n"
      "for k,v in sorted(w.CSS3_NAMES_TO_HEX.items()):\n"
      "  k in skip or print(k, v.lower())\" | sort");
  ASSERT_FALSE(theirs.empty()) << "python3-webcolors missing";
  EXPECT_EQ(ours, theirs);
}

}  // namespace
