// Typing and caret steps against headless Chromium: the same body and caret
// after `htcli edit` as after execCommand("insertText") or Selection.modify in a
// contenteditable host (tests/editor/data/chromium_edit.py). A lone "br" of an
// empty Chromium paragraph stands for our no-break space placeholder.
//
// Known differences, not compared: a forward word step (Chromium on Linux stops
// at the end of the word, we stop before the next one), autoreplace (Chromium
// has none), combining marks other than the Arabic ones (Chromium steps over
// any grapheme cluster, we keep only surrogate pairs and Arabic marks whole), a
// backward word step from a word that follows punctuation (Chromium stops
// after the punctuation, we go on to the start of the word before it).
//
// Tagging and untagging keep the text of the body, and every body they make
// re-parses in html5lib to the tree our parser builds.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using httest::RunCommand;

// Entities of the two writers to characters: &nbsp;, &amp;, &lt;, &gt;, &quot;
// and numeric ones; a lone <br> paragraph as the placeholder.
std::string Normal(std::string S) {
  auto replaceAll = [&S](const std::string& a, const std::string& b) {
    for (size_t p = S.find(a); p != std::string::npos; p = S.find(a, p + b.size()))
      S.replace(p, a.size(), b);
  };
  replaceAll("<br/>", "<br>");
  replaceAll("<p>|<br></p>", "<p>|\xC2\xA0</p>");
  replaceAll("<p><br></p>", "<p>\xC2\xA0</p>");
  replaceAll("&nbsp;", "\xC2\xA0");
  for (size_t p = S.find("&#x"); p != std::string::npos; p = S.find("&#x", p + 1)) {
    const size_t e = S.find(';', p);
    if (e == std::string::npos) break;
    const uint32_t c = uint32_t(std::stoul(S.substr(p + 3, e - p - 3), nullptr, 16));
    std::string u;
    if (c < 0x80) {
      u += char(c);
    } else if (c < 0x800) {
      u += char(0xC0 | (c >> 6));
      u += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      u += char(0xE0 | (c >> 12));
      u += char(0x80 | ((c >> 6) & 0x3F));
      u += char(0x80 | (c & 0x3F));
    } else {
      u += char(0xF0 | (c >> 18));
      u += char(0x80 | ((c >> 12) & 0x3F));
      u += char(0x80 | ((c >> 6) & 0x3F));
      u += char(0x80 | (c & 0x3F));
    }
    S.replace(p, e - p + 1, u);
  }
  return S;
}

struct EditCase {
  std::string Html;    // with "|" at the caret; "<p>|</p>" is an empty paragraph
  std::string Action;  // type:TEXT or move:DIRECTION:GRANULARITY
};

// Our operation for a Chromium action.
std::string OurOp(const std::string& Action) {
  if (Action.rfind("type:", 0) == 0) return Action;
  if (Action == "move:forward:character") return "next";
  if (Action == "move:backward:character") return "prev";
  if (Action == "move:backward:word") return "prevword";
  ADD_FAILURE() << Action;
  return "";
}

TEST(EditOracle, TypingAndStepsAsChromium) {
  const std::vector<EditCase> cases = {
      {"<p>ab|cd</p>", "type:xy"},
      {"<p>ab|</p><p>x</p>", "type:q r"},
      {"<p><a href=\"x\">ab|</a></p>", "type:c"},
      {"<p><a href=\"x\">ab|</a> de</p>", "type:c"},
      {"<p>|</p>", "type:a"},
      {"<p>x</p><p>|</p>", "type:bc"},
      {"<p>a|</p>", "type:\xF0\x9F\x98\x80"},
      {"<p>a|b</p>", "type:\xF0\x9F\x98\x80z"},
      {"<p>a|\xF0\x9F\x98\x80"
       "b</p>",
       "move:forward:character"},
      {"<p>a\xF0\x9F\x98\x80|b</p>", "move:backward:character"},
      {"<p>a|\xD8\xA8\xD9\x8E"
       "c</p>",
       "move:forward:character"},
      {"<p>a\xD8\xA8\xD9\x8E|c</p>", "move:backward:character"},
      {"<p>ab|</p><p>cd</p>", "move:forward:character"},
      {"<p>ab</p><p>|cd</p>", "move:backward:character"},
      {"<p>foo, ba|r</p>", "move:backward:word"},
      {"<p>one two th|ree</p>", "move:backward:word"},
      {"<p>one two |three</p>", "move:backward:word"},
  };
  std::string list;
  for (const EditCase& c : cases) list += c.Html + "\t" + c.Action + "\n";
  const std::string file = httest::TempFile("chromium_edit_cases.txt", list);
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
    if (const size_t p = html.find("<p>|</p>"); p != std::string::npos)
      html.replace(p, 8, "<p>|&nbsp;</p>");
    const std::string page =
        httest::TempFile("edit_case_" + std::to_string(i) + ".html",
                         "<html><head><meta charset=\"utf-8\"></head><body>" + html);
    const std::string out = RunCommand(
        httest::Htcli("edit '" + page + "' --marked mark '" + OurOp(cases[i].Action) + "'"),
        &status);
    ASSERT_EQ(status, 0) << out;
    std::string ours;
    std::istringstream o(out);
    for (std::string l; std::getline(o, l);)
      if (l.rfind("marked: ", 0) == 0) ours = httest::UnescapeHtcli(l.substr(8));
    EXPECT_EQ(Normal(ours), Normal(lines[i]));
  }
}

// The text of HTML (tags dropped, entities as Normal reads them).
std::string TextOf(const std::string& Html) {
  std::string r;
  bool tag = false;
  for (char c : Normal(Html)) {
    if (c == '<') tag = true;
    if (!tag) r += c;
    if (c == '>') tag = false;
  }
  return r;
}

TEST(EditOracle, TaggingKeepsTheTextAndReparses) {
  const std::string page = httest::TempFile(
      "tag_page.html",
      "<p>Hello world and <i>more</i> text</p><p><b>bold here</b> plain <span>in span</span></p>"
      "<ul><li>item one</li><li>item <u>two</u></li></ul>");
  const std::vector<std::string> ops = {
      "select:2:9",  "tag:b",        "select:14:22", "tag:u",        "select:30:40",
      "untag:b",     "select:3:5",   "untag:b",      "select:44:50", "tag:span:style=\"color:red\"",
      "select:0:60", "tag:s",        "select:10:30", "untag:s",      "select:20:25",
      "tag:strong",  "select:19:26", "untag:b"};
  std::string cmd = httest::Htcli("edit '" + page + "'");
  for (const std::string& op : ops) cmd += " '" + op + "'";
  int status = 0;
  const std::string out = RunCommand(cmd, &status);
  ASSERT_EQ(status, 0) << out;
  std::istringstream in(out);
  std::string text;
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ASSERT_EQ(line.find("error:"), std::string::npos) << line;
    if (line.rfind("body: ", 0) != 0) continue;
    const std::string html = httest::UnescapeHtcli(line.substr(6));
    SCOPED_TRACE(html);
    if (text.empty()) text = TextOf(html);
    EXPECT_EQ(TextOf(html), text);
    const std::string file = httest::TempFile("tag_step_" + std::to_string(n++) + ".html",
                                              "<html><head></head><body>" + html);
    const std::string ourTree =
        RunCommand(httest::Htcli("doc-parse --tree '" + file + "'"), &status);
    ASSERT_EQ(status, 0);
    const std::string theirTree =
        RunCommand(std::string(httest::Python()) + " '" + HT_SOURCE_DIR +
                       "/tests/layout/data/html5lib_tree.py' '" + file + "'",
                   &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ourTree, theirTree);
  }
  EXPECT_EQ(n, int(ops.size()));
}

}  // namespace
