// A property over every page of the Chromium layout corpora (the case corpora,
// the real and ordinary pages) and the restyle corpus: laying a page out again,
// and changing a class of an element and back (a class no rule names, then the
// element's own first class), gives every element the box of the layout before
// (`htcli doc-restyle`), as a list row must look the same after it was
// selected and deselected. Pages that break it today are listed with the
// cause; every other page must hold, and listed pages that hold are named.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

struct TKnownBreak {
  const char* Page;
  const char* Cause;
};

// The causes: none at present (a page that breaks the property again is
// listed here with its cause).
const std::vector<TKnownBreak> kKnownBreaks = {};

TEST(RestyleCorpus, LayoutAfterAClassRoundTripKeepsEveryBox) {
  std::string dir = httest::TempDir() + "restyle_corpus_XXXXXX";
  ASSERT_TRUE(mkdtemp(dir.data()));
  int status = 0;
  const std::string listing =
      httest::RunCommand(std::string(httest::Python()) + " '" +
                             httest::DataPath("corpus_pages.py") + "' '" + dir + "'",
                         &status);
  ASSERT_EQ(status, 0) << listing;

  // One htcli for each set of options: "FILE WIDTH [options]" lines.
  std::map<std::string, std::string> byOptions;
  size_t pages = 0;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    std::string file, width, options, o;
    l >> file >> width;
    while (l >> o) options += o + " ";
    byOptions[options] += " '" + file + "' " + width;
    ++pages;
  }
  ASSERT_GE(pages, 250u);

  std::map<std::string, std::string> report;  // page -> its section of the output
  for (const auto& [options, args] : byOptions) {
    const std::string out = httest::RunCommand(
        "cd '" + dir + "' && " + httest::Htcli("doc-restyle " + options + args), &status);
    ASSERT_EQ(status, 0) << out;
    std::istringstream o(out);
    std::string page;
    for (std::string line; std::getline(o, line);) {
      if (line.rfind("== ", 0) == 0)
        page = line.substr(3);
      else if (!page.empty())
        report[page] += line + "\n";
    }
  }
  EXPECT_EQ(report.size(), pages);

  std::map<std::string, const char*> known;
  for (const TKnownBreak& k : kKnownBreaks) known[k.Page] = k.Cause;
  std::string holdingNow;
  for (const auto& [page, text] : report) {
    const bool holds = text.find(" 0 steps moved boxes") != std::string::npos;
    const auto k = known.find(page);
    if (k == known.end())
      EXPECT_TRUE(holds) << page << "\n" << text;
    else if (holds)
      holdingNow += "  " + page + " (" + k->second + ")\n";
  }
  for (const TKnownBreak& k : kKnownBreaks) EXPECT_TRUE(report.count(k.Page)) << k.Page;
  if (!holdingNow.empty())
    std::printf("listed pages that hold now (take them off the list):\n%s", holdingNow.c_str());
  std::filesystem::remove_all(dir);
}

}  // namespace
