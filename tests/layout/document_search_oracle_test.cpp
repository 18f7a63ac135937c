// Text search against Python: every match that doc-text --find reports, in
// both directions, with and without case, equals str.find / str.rfind on the
// texts lower-cased one character at a time.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "test_util.h"

namespace {

using httest::Htcli;
using httest::RunCommand;

std::string Matches(const std::string& Output) {
  std::string r;
  std::istringstream in(Output);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("match ", 0) == 0) r += line + "\n";
  return r;
}

TEST(DocumentSearchOracle, FindTextEqualsPythonFind) {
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
        std::string cmd = Htcli("doc-text '" + page + "' --find '" + p + "'");
        if (back) cmd += " --back";
        if (cased) cmd += " --case";
        int status = 0;
        const std::string ours = RunCommand(cmd, &status);
        ASSERT_EQ(status, 0) << cmd;
        const std::string out = httest::TempFile("search_out.txt", ours);
        const std::string theirs = RunCommand(
            std::string(httest::Python()) + " '" + httest::DataPath("find_oracle.py") + "' '" + p +
            "' " + std::to_string(back) + " " + std::to_string(cased) + " < '" + out + "'");
        EXPECT_EQ(Matches(ours), theirs) << cmd;
        if (!cased && !back) {
          EXPECT_FALSE(theirs.empty()) << p;
        }
      }
}

}  // namespace
