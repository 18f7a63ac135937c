// Text search against Python: every match that doc-text --find reports, in
// both directions, with and without case, equals str.find / str.rfind on the
// texts lower-cased one character at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>
#include <string>

#include "css/css_engine.h"
#include "css/css_properties.h"
#include "layout/engine_roles.h"
#include "test_util.h"

namespace {

using httest::Htcli;
using httest::RunCommand;

// Searching backwards from position 0 can only match at the start, so this is a prefix test. Each
// kept line gets a line break, even a last one that had none, since the result is compared whole
// with the oracle's output.
std::string Matches(const std::string& Output) {
  std::string r;
  std::istringstream in(Output);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("match ", 0) == 0) r += line + "\n";
  return r;
}

TEST(DocumentSearchOracle, FindTextEqualsPythonFind) {
  // The texts mix letter cases in Cyrillic and Latin, repeat one letter so that matches can
  // overlap, and split a run of it across an inline element.
  const std::string page =
      httest::TempFile("search_corpus.html",
                       "<html><head><meta charset=utf-8></head><body>"
                       "<h2>Товары и услуги</h2><p>ТОВАР товары Товарный склад, tovar TOVAR.</p>"
                       "<p>aaa aaaa Aa <b>aA</b>a</p><div>Ёлка ёлки ЁЛКА; Straße STRASSE</div>"
                       "<table><tr><td>Склад №1</td><td>склад №2 СКЛАД</td></tr></table>"
                       "<pre>  abc\n  ABC  abc</pre><p>Wildberries wildberries OZON ozon Ozon</p>"
                       "</body></html>");
  const char* patterns[] = {"тов", "ТОВАР", "a",  "aa", "Aa", "ёлк",     "склад",
                            "abc", "ozon",  "ss", "№",  "z",  "товары и"};
  for (const char* p : patterns)
    for (int back = 0; back < 2; ++back)
      for (int cased = 0; cased < 2; ++cased) {
        // Single quotes keep a pattern with a space, such as the last one, a single argument; a
        // pattern must therefore hold no single quote itself.
        std::string cmd = Htcli("doc-text '" + page + "' --find '" + p + "'");
        if (back) cmd += " --back";
        if (cased) cmd += " --case";
        int status = 0;
        const std::string ours = RunCommand(cmd, &status);
        ASSERT_EQ(status, 0) << cmd;
        // The oracle reads the whole output, not only the match lines, from this file on its
        // standard input.
        const std::string out = httest::TempFile("search_out.txt", ours);
        const std::string theirs = RunCommand(
            std::string(httest::Python()) + " '" + httest::DataPath("find_oracle.py") + "' '" + p +
            "' " + std::to_string(back) + " " + std::to_string(cased) + " < '" + out + "'");
        EXPECT_EQ(Matches(ours), theirs) << cmd;
        // Two empty results would also be equal, so the search forwards without case must find
        // something for every pattern. With case an empty result is right for some: "ss" occurs
        // only as the capitals of STRASSE.
        if (!cased && !back) {
          EXPECT_FALSE(theirs.empty()) << p;
        }
      }
}

// Output without its line break.
std::string Line(std::string S) {
  while (!S.empty() && (S.back() == '\n' || S.back() == '\r')) S.pop_back();
  return S;
}

// The supported-properties table is well-formed XML (xmllint), has one row per
// property of the engine's table, and reads the same in both roles.
TEST(DocumentSearchOracle, SupportedCSSPropertiesIsXmlWithARowPerProperty) {
  int status = 0;
  const std::string table = ht::RunInBothRoles(Htcli("css-properties"), &status);
  ASSERT_EQ(status, 0);
  const std::string file = httest::TempFile("css_properties.xml", table);
  // Error output is joined to the result, so the check for an empty string below also catches a
  // message that leaves the exit status at 0.
  const std::string lint = RunCommand("xmllint --noout '" + file + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << lint;
  EXPECT_EQ(lint, "");
  const std::string rows = RunCommand("xmllint --xpath 'count(//tbody/tr)' '" + file + "'", &status);
  ASSERT_EQ(status, 0);
  // The table was printed by another process, so this one has to fill its own before counting. One
  // SVG property serves as the probe, so that the SVG set is not registered a second time.
  if (!ht::CssEngineStarted()) ht::InitCssEngine();
  if (!ht::FindCSSProp(u"stroke-dasharray")) ht::RegisterSVGCSSProperties();
  EXPECT_EQ(Line(rows), std::to_string(ht::CSSProps()->Count()));
  EXPECT_GE(ht::CSSProps()->Count(), ht::kCSSPropertyCount);
  // The rows in name order, "color" among them as an inherited colour.
  const std::string names =
      RunCommand("xmllint --xpath '//tbody/tr/@name' '" + file + "'", &status);
  ASSERT_EQ(status, 0);
  std::vector<std::string> list;  // xmllint writes name="N" for each
  for (size_t at = 0; (at = names.find("name=\"", at)) != std::string::npos;) {
    // Skips the six characters of name=" to reach the value. For name="color" at 0 the value runs
    // from 6 to 11, and the next search starts at its closing quote.
    at += 6;
    const size_t end = names.find('"', at);
    list.push_back(names.substr(at, end - at));
    at = end;
  }
  // The sort check below accepts an empty or shortened list, so the length is checked as well.
  EXPECT_EQ(list.size(), size_t(ht::CSSProps()->Count()));
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
  // The second and third cells of the row, joined by a space; each command's line break is removed
  // first.
  const std::string color =
      Line(RunCommand("xmllint --xpath 'string(//tbody/tr[@name=\"color\"]/td[2])' '" + file + "'")) +
      " " +
      Line(RunCommand("xmllint --xpath 'string(//tbody/tr[@name=\"color\"]/td[3])' '" + file + "'"));
  EXPECT_EQ(color, "color yes");
}

}  // namespace
