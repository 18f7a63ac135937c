// The symbol picker's grid against fontconfig's own tool: `htcli charmap FAMILY`
// (the code points read back from the grid's HTML) equals
// `fc-query --format='%{charset}'` of the font file fontconfig selects for the
// family, cut to the grid's range (above 32 up to U+FFFF). A family no font
// answers to at all would give an empty grid; every installed family gives
// fontconfig's best match, as the picker does.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace httest {
namespace {

// fc-query's charset: hexadecimal codes and ranges "a-b", separated by spaces.
std::vector<unsigned> ExpandCharset(const std::string& Text) {
  std::vector<unsigned> codes;
  std::istringstream in(Text);
  std::string item;
  while (in >> item) {
    const size_t dash = item.find('-');
    const unsigned first = unsigned(std::stoul(item.substr(0, dash), nullptr, 16));
    const unsigned last = dash == std::string::npos
                              ? first
                              : unsigned(std::stoul(item.substr(dash + 1), nullptr, 16));
    for (unsigned c = first; c <= last; ++c)
      if (c > 32 && c <= 0xFFFF) codes.push_back(c);
  }
  return codes;
}

std::vector<unsigned> Lines(const std::string& Text) {
  std::vector<unsigned> codes;
  std::istringstream in(Text);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) codes.push_back(unsigned(std::stoul(line, nullptr, 16)));
  return codes;
}

TEST(CharMapOracle, TheGridIsTheFontsCharsetCutToTheRange) {
  if (!OnPath("fc-query") || !OnPath("fc-match")) GTEST_SKIP() << "no fontconfig tools";
  for (const char* family : {"DejaVu Sans", "Liberation Sans"}) {
    const std::string file =
        RunCommand("fc-match -f '%{file}' " + ShellQuote(std::string(family) + ":style=Regular"));
    ASSERT_FALSE(file.empty()) << family;
    const std::string fam = RunCommand("fc-query --format='%{family[0]}' " + ShellQuote(file));
    ASSERT_EQ(fam, family) << file;
    const std::vector<unsigned> want =
        ExpandCharset(RunCommand("fc-query --format='%{charset}' " + ShellQuote(file)));
    int status = 0;
    const std::vector<unsigned> got =
        Lines(RunCommand(Htcli("charmap " + ShellQuote(family)), &status));
    EXPECT_EQ(status, 0);
    ASSERT_GT(want.size(), 1000u) << family;
    EXPECT_EQ(got, want) << family << ": " << got.size() << " cells, " << want.size()
                         << " in fc-query";
  }
}

}  // namespace
}  // namespace httest
