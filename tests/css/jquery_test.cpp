/*
 * Checks selector queries run from a node over its descendants. Results are compared as strings of
 * ids, so both the matches and their order count.
 */
#include <gtest/gtest.h>

#include "core/nodes/node_list.h"
#include "css/cascade.h"
#include "css/jquery.h"
#include "css_test_util.h"

using namespace ht;

namespace {

using TTree = csstest::TStyledTree;

// Joins the ids, each followed by a space. A null or foreign list gives "?", which keeps it apart
// from an empty result.
std::string Ids(const std::shared_ptr<IHtNodeList>& L) {
  std::string s;
  auto* list = dynamic_cast<THtNodeList*>(L.get());
  if (!list) return "?";
  for (THtNode* n : list->Items()) s += StringToUtf8(n->GetAttribute(u"id")) + " ";
  return s;
}

}  // namespace

TEST(JQuery, Queries) {
  TTree t(
      u"<ul id=u class=a><li id=1 class=a>x</li><li id=2 class=b>y</li><li id=3 "
      u"class=a>z</li></ul>");
  TStyledHTMLNode* ul = t.E(u"u");
  EXPECT_EQ(Ids(ul->JQuery(u"li.a")), "1 3 ");
  EXPECT_EQ(Ids(ul->JQuery(u"li.a", true)), "1 ");
  EXPECT_EQ(Ids(ul->JQuery(u"li.a, li.b")), "1 2 3 ");
  EXPECT_EQ(Ids(ul->JQuery(u".a")), "1 3 ");  // never the queried node itself
  EXPECT_EQ(Ids(ul->JQuery(u"")), "");
  EXPECT_EQ(Ids(ul->JQuery(u"}}}")), "");
  EXPECT_EQ(Ids(ul->GetJQueryList(u"li.b", false)), "2 ");
  int calls = 0;
  // Clearing go ends the walk: the first call leaves it true, the second sets it false, and the
  // third li is not visited.
  ul->JQuery(u"li", [&](THtNode*, bool& go) { go = ++calls < 2; });
  EXPECT_EQ(calls, 2);
}

TEST(JQuery, FirstOnlyKeepsTheFirstChildsSubtree) {
  TTree t(
      u"<div id=r><div id=a><p id=p1 class=m>x</p><p id=p2 class=m>y</p></div><p id=b "
      u"class=m>z</p><p id=c class=m>w</p></div>");
  // Both p1 and p2 come from the subtree of a; b is the first direct child of r to match, and c
  // after it is left out.
  EXPECT_EQ(Ids(t.E(u"r")->JQuery(u".m", true)), "p1 p2 b ");
  EXPECT_EQ(Ids(t.E(u"r")->JQuery(u"div .m", false)), "p1 p2 b c ");
}
