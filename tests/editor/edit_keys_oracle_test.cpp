// Enter, Shift+Enter, Backspace and Delete against headless Chromium: the body
// `htcli edit` gives after the key is the body of a contenteditable host after
// execCommand insertParagraph, insertLineBreak, delete or forwardDelete
// (tests/editor/data/chromium_edit.py), with the caret marked. A lone "br" of
// an empty Chromium block stands for our no-break space placeholder.
//
// Compared where both follow the same rule: splits, joins, leaving a top-level
// list, removing a line break, Delete at a cell's end. Known differences, not
// compared: Enter in a div, a cell or a pre (we break the line, Chromium opens a
// block), Enter at the start of the top-left cell (we open a paragraph before
// the table), Delete before a table (we remove the table) and Backspace at the
// first item of a list (we leave the item's text before the list).
//
// Every body the keys make re-parses in html5lib to the tree our parser builds
// (a text of one no-break space alone aside: the tree script drops it as blank).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using httest::RunCommand;

std::string Normal(std::string S) {
  auto replaceAll = [&S](const std::string& a, const std::string& b) {
    for (size_t p = S.find(a); p != std::string::npos; p = S.find(a, p + b.size()))
      S.replace(p, a.size(), b);
  };
  replaceAll("<br/>", "<br>");
  replaceAll("&nbsp;", "\xC2\xA0");
  for (const char* tag : {"p", "li", "h1", "td"}) {
    const std::string t(tag);
    replaceAll("<" + t + ">|<br></" + t + ">", "<" + t + ">|\xC2\xA0</" + t + ">");
    replaceAll("<" + t + "><br></" + t + ">", "<" + t + ">\xC2\xA0</" + t + ">");
  }
  return S;
}

std::string OurOp(const std::string& Action) {
  if (Action == "exec:insertParagraph") return "key:enter";
  if (Action == "exec:insertLineBreak") return "key:shift+enter";
  if (Action == "exec:delete") return "key:backspace";
  if (Action == "exec:forwardDelete") return "key:delete";
  ADD_FAILURE() << Action;
  return "";
}

struct KeyCase {
  std::string Html;  // "|" at the caret; an empty element holds only "|"
  std::string Action;
};

TEST(EditOracle, KeysAsChromium) {
  const std::vector<KeyCase> cases = {
      {"<p>ab|cd</p>", "exec:insertParagraph"},
      {"<p>ab|</p>", "exec:insertParagraph"},
      {"<p>x</p><p>ab|cd</p><p>y</p>", "exec:insertParagraph"},
      {"<h1>ab|cd</h1>", "exec:insertParagraph"},
      {"<ul><li>ab|cd</li></ul>", "exec:insertParagraph"},
      {"<ul><li>ab|</li></ul>", "exec:insertParagraph"},
      {"<ul><li>a</li><li>|</li></ul>", "exec:insertParagraph"},
      {"<p>ab|cd</p>", "exec:insertLineBreak"},
      {"<p>ab|</p><p>cd</p>", "exec:forwardDelete"},
      {"<p>ab</p><p>|cd</p>", "exec:delete"},
      {"<p>ab|<br>cd</p>", "exec:forwardDelete"},
      {"<p>ab<br>|cd</p>", "exec:delete"},
      {"<p>a|bc</p>", "exec:forwardDelete"},
      {"<p>ab|c</p>", "exec:delete"},
      {"<p>a|\xF0\x9F\x98\x80"
       "b</p>",
       "exec:forwardDelete"},
      {"<table><tbody><tr><td>ab|</td><td>cd</td></tr></tbody></table>", "exec:forwardDelete"},
  };
  std::string list;
  for (const KeyCase& c : cases) list += c.Html + "\t" + c.Action + "\n";
  const std::string file = httest::TempFile("chromium_key_cases.txt", list);
  int status = 0;
  const std::string theirs = RunCommand(std::string(httest::Python()) + " '" + HT_SOURCE_DIR +
                                            "/tests/editor/data/chromium_edit.py' '" + file + "'",
                                        &status);
  ASSERT_EQ(status, 0) << theirs;
  std::istringstream in(theirs);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), cases.size()) << theirs;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].Html + " " + cases[i].Action);
    std::string html = cases[i].Html;
    for (const char* t : {"p", "li"}) {
      const std::string empty = std::string("<") + t + ">|</" + t + ">";
      if (const size_t p = html.find(empty); p != std::string::npos)
        html.replace(p, empty.size(), std::string("<") + t + ">|&nbsp;</" + t + ">");
    }
    const std::string page =
        httest::TempFile("key_case_" + std::to_string(i) + ".html",
                         "<html><head><meta charset=\"utf-8\"></head><body>" + html);
    const std::string out = RunCommand(
        httest::Htcli("edit '" + page + "' --marked mark '" + OurOp(cases[i].Action) + "'"),
        &status);
    ASSERT_EQ(status, 0) << out;
    std::string ours, body;
    std::istringstream o(out);
    for (std::string l; std::getline(o, l);) {
      if (l.rfind("marked: ", 0) == 0) ours = httest::UnescapeHtcli(l.substr(8));
      if (l.rfind("body: ", 0) == 0) body = httest::UnescapeHtcli(l.substr(6));
    }
    EXPECT_EQ(Normal(ours), Normal(lines[i]));
    // The body re-parses to our tree.
    const std::string f = httest::TempFile("key_body_" + std::to_string(i) + ".html",
                                           "<html><head></head><body>" + body);
    const std::string ourTree = RunCommand(httest::Htcli("doc-parse --tree '" + f + "'"), &status);
    ASSERT_EQ(status, 0);
    const std::string theirTree =
        RunCommand(std::string(httest::Python()) + " '" + HT_SOURCE_DIR +
                       "/tests/layout/data/html5lib_tree.py' '" + f + "'",
                   &status);
    ASSERT_EQ(status, 0);
    // The tree script drops a text of no-break spaces alone as blank.
    std::string kept;
    std::istringstream t(ourTree);
    for (std::string l; std::getline(t, l);)
      if (l.find_first_not_of(' ') == std::string::npos ||
          l.substr(l.find_first_not_of(' ')) != "\"\xC2\xA0\"")
        kept += l + "\n";
    EXPECT_EQ(kept, theirTree);
  }
}

}  // namespace
