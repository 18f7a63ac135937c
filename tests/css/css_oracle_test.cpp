// The tokenizer's stream and the parser's rule/declaration split against tinycss2
// (python3-tinycss2) on a corpus of real-world style sheets.
//
// Where our reader departs from CSS Syntax by design, the oracle script maps
// tinycss2's answer (tests/css/data/tinycss2_oracle.py); the corpus avoids the
// departures that cannot be mapped. The departures:
//   - white space at the start of the text is skipped;
//   - "+" before a number is a delimiter; a lone "-" is an identifier;
//   - "~=", "|=", "^=", "$=", "*=" are two delimiters each;
//   - url("...") with a quoted address is one URL token;
//   - characters U+0080 to U+00FF end identifiers and are delimiters;
//   - there are no CDO/CDC tokens ("<!--" reads as delimiters and an identifier);
//   - a string ends at CR (not at LF); a backslash continues a line only before CR;
//   - only the units px, %, in, mm, pt, cm, em, ex, pc, ms, s, rem, vw, vh, deg
//     make dimensions; a number with another unit reads as an identifier;
//   - a "%" one character after a number still makes a percentage;
//   - "! important" with white space between is not important;
//   - a declaration written twice in a block keeps its last occurrence only, and a
//     declaration without a value is dropped;
//   - declarations whose value cannot be prepared (an unknown keyword, a colour
//     that is a bare number) are dropped;
//   - an unknown at-rule (@supports, @namespace, ...) is skipped up to the next "}".
#include <gtest/gtest.h>

#include <sstream>

#include "test_util.h"

namespace {

std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> r;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) r.push_back(l);
  return r;
}

std::string Oracle(const std::string& mode, const std::string& file) {
  int status = 0;
  const std::string out =
      httest::RunCommand(std::string(httest::Python()) + " " +
                             httest::DataPath("tinycss2_oracle.py") + " " + mode + " " + file,
                         &status);
  EXPECT_EQ(status, 0) << file;
  return out;
}

}  // namespace

TEST(CSSOracle, TokensAgreeWithTinycss2) {
  const auto files = httest::DataFiles("corpus", ".css");
  ASSERT_FALSE(files.empty());
  for (const std::string& f : files) {
    const auto theirs = Lines(Oracle("tokens", f));
    const auto ours = Lines(httest::RunCommand(httest::Htcli("css-tokens " + f)));
    ASSERT_EQ(ours.size(), theirs.size()) << f;
    for (size_t i = 0; i < ours.size(); ++i) {
      // A closing bracket has no position in tinycss2: compare the rest.
      if (theirs[i].starts_with("* "))
        EXPECT_EQ(ours[i].substr(ours[i].find(' ') + 1), theirs[i].substr(2))
            << f << " token " << i;
      else
        EXPECT_EQ(ours[i], theirs[i]) << f << " token " << i;
    }
  }
}

TEST(CSSOracle, RulesAndDeclarationsAgreeWithTinycss2) {
  for (const std::string& f : httest::DataFiles("corpus", ".css"))
    EXPECT_EQ(httest::RunCommand(httest::Htcli("css-rules " + f)), Oracle("rules", f)) << f;
}
