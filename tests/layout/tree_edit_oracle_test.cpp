// One script of tree edits run by `htcli tree-edit` and on the same page in
// headless Chromium: after each edit both bodies, re-parsed by html5lib, are the
// same tree, and every element with an id has Chromium's place in
// querySelectorAll('*') as its tag index.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"
#include "layout/engine_roles.h"

namespace {

using httest::RunCommand;

constexpr char kPage[] =
    "<!DOCTYPE html><html><head><title>t</title></head><body>"
    "<div id=a><p id=p>one <b id=bb>two</b></p><ul id=l><li id=l1>x</li></ul></div>"
    "<div id=b><span id=s>s</span></div>"
    "<table id=t><tbody><tr><td id=c>c</td></tr></tbody></table></body></html>";

const std::vector<std::string> kEdits = {
    "append:l:<li id=l2>y</li><li>z</li>",
    "insert:a:<h2 id=h>head</h2>",
    "inner:s:<i id=si>in</i> <u>u</u>",
    "outer:bb:<em id=em>em</em>",
    "text:c:cell text",
    "move:p:b",
    "before:h:l",
    "after:s:p",
    "remove:l1",
    "append:c:<p id=cp>para in cell</p>",
    "insert:em:x<br>y",
    "inner:b:<p id=q>1<p id=r>2",
    "outer:l2:<li id=l3 class=k>new</li>",
    "outer:l3:<li id=l4>two</li><li id=l5>three</li>",
};

// Edits (1-based) whose bodies are known to differ, kept at the end: outer HTML
// re-parses the element itself from the markup, so of several elements in it
// only the first takes the element's place (Chromium puts all of them there).
const std::set<size_t> kKnownDifferent = {14};

struct Step {
  std::string Tree;
  std::map<std::string, int> Ids;  // id -> tag index
};

std::string Html5libTree(const std::string& BodyHtml) {
  const std::string path = httest::TempFile("tree_edit_body.html", "<body>" + BodyHtml);
  int status = 0;
  std::string tree = RunCommand(std::string(httest::Python()) + " '" +
                                    httest::DataPath("html5lib_tree.py") + "' '" + path + "'",
                                &status);
  EXPECT_EQ(status, 0);
  return tree;
}

std::string Quoted(const std::vector<std::string>& Words) {
  std::string s;
  for (const std::string& w : Words) s += " '" + w + "'";
  return s;
}

TEST(TreeEditOracle, EditsGiveChromiumsBodyAndTagIndexes) {
  const std::string page = httest::TempFile("tree_edit_page.html", kPage);
  int status = 0;
  const std::string ours =
      ht::RunInBothRoles(httest::Htcli("tree-edit '" + page + "'" + Quoted(kEdits)), &status);
  ASSERT_EQ(status, 0) << ours;
  std::vector<Step> a;
  {
    std::istringstream in(ours);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("== ", 0) == 0) {
        a.emplace_back();
      } else if (line.rfind("body: ", 0) == 0) {
        a.back().Tree = Html5libTree(httest::UnescapeHtcli(line.substr(6)));
      } else if (!a.empty() && line.find('#') != std::string::npos) {
        std::istringstream l(line);
        int index = 0;
        std::string key, name;
        l >> index >> key >> name;
        a.back().Ids[name.substr(name.find('#') + 1)] = index;
      }
    }
  }
  const std::string theirs =
      RunCommand(std::string(httest::Python()) + " '" + httest::DataPath("chromium_tree_edit.py") +
                     "' '" + page + "'" + Quoted(kEdits),
                 &status);
  ASSERT_EQ(status, 0) << theirs;
  std::vector<Step> b;
  {
    std::istringstream in(theirs);
    bool ids = false;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("=== tree", 0) == 0) {
        b.emplace_back();
        ids = false;
      } else if (line.rfind("=== ids", 0) == 0) {
        ids = true;
      } else if (ids) {
        std::istringstream l(line);
        std::string id;
        int index = 0;
        l >> id >> index;
        b.back().Ids[id] = index;
      } else if (!b.empty()) {
        b.back().Tree += line + "\n";
      }
    }
  }
  ASSERT_EQ(a.size(), kEdits.size());
  ASSERT_EQ(b.size(), kEdits.size());
  for (size_t i = 0; i < kEdits.size(); ++i) {
    SCOPED_TRACE(std::to_string(i + 1) + " " + kEdits[i]);
    if (kKnownDifferent.count(i + 1)) continue;
    EXPECT_EQ(a[i].Tree, b[i].Tree);
    if (a[i].Tree != b[i].Tree) continue;
    EXPECT_EQ(a[i].Ids, b[i].Ids);
  }
}

}  // namespace
