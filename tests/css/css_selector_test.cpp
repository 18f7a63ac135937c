#include "css/css_selector.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/base/string.h"
#include "css/css_parser.h"
#include "css/style_sheet.h"
#include "css/styled_node.h"
#include "test_util.h"

using namespace ht;
using PC = TCSSPseudoClass;

namespace {

// The first selector of "TEXT{color:red}".
std::unique_ptr<TCSSSection> Rule(StringView text) {
  TCSSParser p(String(text) + u"{color:red}", true);
  EXPECT_TRUE(p.ParseRule());
  return std::move(p.Section);
}

int32_t Weight(StringView text) {
  return Rule(text)->Selectors.at(0)->Weight();
}

// A fixture tree of styled nodes.
class Tree {
 public:
  explicit Tree(StringView html) {
    root.Parse(String(html));
    for (THtNode* n = root.NextNode(); n; n = n->NextNode())
      if (!n->Tag().empty() && n->Tag() != u"!") all.push_back(static_cast<TStyledHTMLNode*>(n));
  }
  // Tags (with id or first class) of the elements the selector matches, in order.
  std::string Matches(StringView selector, TCSSPseudo pseudo = {}) {
    auto r = Rule(selector);
    std::string out;
    for (TStyledHTMLNode* e : all)
      if (TestElement(e, r->Selectors.at(0).get(), pseudo))
        out += (out.empty() ? "" : " ") + Name(e);
    return out;
  }
  TStyledHTMLNode* Find(StringView id) {
    for (TStyledHTMLNode* e : all)
      if (e->GetAttribute(u"id") == id) return e;
    return nullptr;
  }
  TStyledHTMLNode root;
  std::vector<TStyledHTMLNode*> all;

 private:
  static std::string Name(const TStyledHTMLNode* e) {
    std::string s = StringToUtf8(e->Tag());
    if (const String id = e->GetAttribute(u"id"); !id.empty()) s += "#" + StringToUtf8(id);
    return s;
  }
};

}  // namespace

TEST(CSSSelector, Specificity) {
  struct Row {
    const char16_t* sel;
    int32_t weight;
  };
  for (Row r : {Row{u"ul li.item a", 19}, Row{u"#main", 256}, Row{u"div::before", 17},
                Row{u"a[x][y]", 17}, Row{u":not(.x)", 0}, Row{u"a:not(.x)", 1}, Row{u"*", 0},
                Row{u"li:hover:hover", 17}, Row{u"div#a.b.c > p:first-child", 306}})
    EXPECT_EQ(Weight(r.sel), r.weight) << StringToUtf8(r.sel);
}

TEST(CSSSelector, TextReadsBackToAnEqualSelector) {
  for (StringView s : {u"ul li.item a", u"#main>h1+p~span", u"div::before", u"a[href^=http][x]",
                       u"li:not(.x):FirstChild", u"* > p", u".A.b", u"tr:nth-child(odd)"}) {
    const String text = Rule(s)->Selectors[0]->AsString();
    const String again = Rule(text)->Selectors[0]->AsString();
    EXPECT_EQ(again, text) << StringToUtf8(s);
    EXPECT_EQ(Weight(text), Weight(s)) << StringToUtf8(s);
  }
  EXPECT_EQ(Rule(u"div > P.Item:hover")->Selectors[0]->AsString(), u"div>p.item:Hover");
  EXPECT_EQ(Rule(u"a::before")->Selectors[0]->AsString(), u"a:Before");
}

TEST(CSSSelector, ParsedParts) {
  auto r = Rule(u"a.x.Y#id[lang|=en][b]:hover:nth-child(even)");
  const TCSSSelector& s = *r->Selectors[0];
  EXPECT_EQ(s.Tag, u"a");
  EXPECT_EQ(s.Id, u"id");
  ASSERT_EQ(s.Classes.size(), 2u);
  EXPECT_EQ(s.Classes[1].s, u"y");
  EXPECT_EQ(s.AttrText, String(u"lang|=en") + kAttrSeparator + u"b");
  ASSERT_EQ(s.Conditions.size(), 2u);
  EXPECT_EQ(s.Conditions[0].Op, 5);
  EXPECT_EQ(s.Conditions[0].Name, u"lang");
  EXPECT_EQ(s.NthA, 2);
  EXPECT_EQ(s.NthB, 0);
  EXPECT_EQ(s.FirstPseudo, PC::pcHover);
  EXPECT_EQ(s.PseudoCount, 2);
  EXPECT_EQ(Rule(u"p:bogus")->Selectors[0]->Pseudo, TCSSPseudo{PC::pcUnknown});
}

TEST(CSSSelector, Matching) {
  Tree t(
      u"<div id=top><h1 id=h></h1>text<p id=p1 class='a b'></p><p id=p2 class=a></p>"
      u"<a id=a1></a><b id=b1></b><h1 id=h2><p id=inner></p></h1>"
      u"<x id=x><y id=y><z id=z1></z></y><q><y><z id=z2></z></y></q></x>"
      u"<table><tr id=r1></tr><tr id=r2></tr><tr id=r3></tr></table>"
      u"<i id=l1 lang=en></i><i id=l2 lang=en-GB></i><i id=l3 lang=english></i>"
      u"<i id=n1 a=x></i><i id=n2 a=y></i></div>");
  EXPECT_EQ(t.Matches(u"h1 + p"), "p#p1");  // text in between does not count
  EXPECT_EQ(t.Matches(u"a ~ b"), "b#b1");
  EXPECT_EQ(t.Matches(u"x > y > z"), "z#z1");
  EXPECT_EQ(t.Matches(u"tr:nth-child(odd)"), "tr#r1 tr#r3");
  EXPECT_EQ(t.Matches(u"tr:nth-child(2)"), "tr#r2");
  EXPECT_EQ(t.Matches(u"tr:nth-child(2n+1)"), "tr#r1 tr#r3");
  EXPECT_EQ(t.Matches(u".a.b"), "p#p1");
  EXPECT_EQ(t.Matches(u"[lang|=en]"), "i#l1 i#l2");
  EXPECT_EQ(t.Matches(u"i[a!=x]"), "i#l1 i#l2 i#l3 i#n2");
  EXPECT_EQ(t.Matches(u"p:not(.b)"), "p#p2 p#inner");
  EXPECT_EQ(t.Matches(u"p:not(p)"), "");  // an empty not-compound matches everything
  EXPECT_EQ(t.Matches(u"* > p"), "p#p1 p#p2 p#inner");
  EXPECT_EQ(t.Matches(u"h1 > p"), "p#inner");
  // Pseudo-elements only when asked for; "::" and ":" are the same.
  EXPECT_EQ(t.Matches(u"b::before"), "");
  EXPECT_EQ(t.Matches(u"b::before", {PC::pcBefore}), "b#b1");
  EXPECT_EQ(t.Matches(u"b:before", {PC::pcBefore}), "b#b1");
  EXPECT_EQ(t.Matches(u"b", {PC::pcBefore}), "");
  // State pseudo-classes come from the element's style.
  EXPECT_EQ(t.Matches(u"p:hover"), "");
  TStyledHTMLNode* p2 = t.Find(u"p2");
  p2->CreateStyle();
  p2->BaseStyle()->CurrentPC += PC::pcHover;
  EXPECT_EQ(t.Matches(u"p:hover"), "p#p2");
  EXPECT_EQ(t.Matches(u"div p.a:hover"), "p#p2");
}

// The argument of nth-child and nth-of-type is An+B, as page authors write it
// for grids and striped rows (:nth-child(3n) ends each row of three cards);
// what is no An+B matches nothing.
TEST(CSSSelector, NthChildTakesAnPlusB) {
  Tree t(
      u"<ul><li id=i1></li><li id=i2></li><li id=i3></li><li id=i4></li><li id=i5></li>"
      u"<li id=i6></li><li id=i7></li></ul>");
  const struct {
    const char16_t* Selector;
    const char* Matched;
  } cases[] = {
      {u"li:nth-child(3n)", "li#i3 li#i6"},
      {u"li:nth-child(3n+1)", "li#i1 li#i4 li#i7"},
      {u"li:nth-child(2n + 1)", "li#i1 li#i3 li#i5 li#i7"},
      {u"li:nth-child(2N)", "li#i2 li#i4 li#i6"},
      {u"li:nth-child(n+5)", "li#i5 li#i6 li#i7"},
      {u"li:nth-child(-n+2)", "li#i1 li#i2"},
      {u"li:nth-child(+4n-1)", "li#i3 li#i7"},
      {u"li:nth-child(0n+4)", "li#i4"},
      {u"li:nth-child(n)", "li#i1 li#i2 li#i3 li#i4 li#i5 li#i6 li#i7"},
      {u"li:nth-child(even)", "li#i2 li#i4 li#i6"},
      {u"li:nth-child(5)", "li#i5"},
      {u"li:nth-of-type(4n+2)", "li#i2 li#i6"},
      {u"li:nth-child(3n)+li", "li#i4 li#i7"},
      {u"li:not(:nth-child(3n))", "li#i1 li#i2 li#i4 li#i5 li#i7"},
      {u"li:nth-child(2n1)", ""},
      {u"li:nth-child(x)", ""},
      {u"li:nth-child(n+)", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(t.Matches(c.Selector), c.Matched) << StringToUtf8(String(c.Selector));
}

// Type selectors are kept in lower case; a tag kept with its case (a document
// declared as XHTML) meets them ignoring ASCII case, in every kind of compound.
TEST(CSSSelector, TypeSelectorsMeetTagsIgnoringCase) {
  Tree t(u"<svg><f id=fo class=c><div id=d></div></f></svg>");
  t.Find(u"fo")->SetTag(u"foreignObject");
  for (StringView s : {u"foreignobject", u"foreignObject", u"FOREIGNOBJECT", u"foreignobject.c",
                       u"svg > foreignobject#fo", u"foreignobject:not(.x)"})
    EXPECT_EQ(t.Matches(s), "foreignObject#fo") << StringToUtf8(s);
  EXPECT_EQ(t.Matches(u"foreignobject div"), "div#d");
  EXPECT_EQ(t.Matches(u"foreign"), "");
}

// Inside a TSiblingPositionScope the structural pseudo-classes read positions from
// a cache; every answer must equal the walk outside the scope, also after the tree
// changed under the open scope.
TEST(CSSSelector, SiblingPositionsMatchTheWalk) {
  Tree t(
      u"<ul id=u>text<li id=i1></li><!-- c --><b id=b1></b><li id=i2></li>x<LI id=i3></LI>"
      u"<b id=b2></b><li id=i4></li><li id=i5></li></ul><p id=solo></p>");
  const StringView selectors[] = {
      u"li:nth-child(odd)",     u"li:nth-child(even)",
      u"li:nth-child(3)",       u"b:nth-child(2)",
      u"li:nth-of-type(odd)",   u"li:nth-of-type(2)",
      u"b:nth-of-type(even)",   u":nth-child(1)",
      u"li:nth-child(odd) + b", u"ul:nth-of-type(1) > li:nth-child(even)"};
  auto expectSame = [&](const char* when) {
    for (StringView sel : selectors) {
      const std::string walked = t.Matches(sel);
      TSiblingPositionScope positions;
      TSiblingPositionScope nested;
      EXPECT_EQ(t.Matches(sel), walked) << when << ": " << StringToUtf8(String(sel));
    }
    TSiblingPositionScope positions;
    for (THtNode* n = t.root.NextNode(); n; n = n->NextNode()) {
      EXPECT_EQ(SiblingChildIndex(n), n->ChildIndex()) << when;
      EXPECT_EQ(SiblingTagIndex(n), n->TagIndex()) << when;
    }
  };
  expectSame("parsed");
  EXPECT_EQ(t.Matches(u"li:nth-child(odd)"), "li#i1 li#i3 li#i4");  // the comment counts

  // Changes while one scope stays open: a swap, an append, a removal.
  TSiblingPositionScope open;
  TStyledHTMLNode* ul = t.Find(u"u");
  TStyledHTMLNode* i1 = t.Find(u"i1");
  TStyledHTMLNode* i4 = t.Find(u"i4");
  auto check = [&](const char* when) {
    for (THtNode* n = ul->ChildNodeList()->Items().front(); n; n = n->NextSibling()) {
      EXPECT_EQ(SiblingChildIndex(n), n->ChildIndex()) << when;
      EXPECT_EQ(SiblingTagIndex(n), n->TagIndex()) << when;
    }
  };
  check("before changes");
  ul->Exchange(i1, i4);
  check("swapped");
  TStyledHTMLNode other;
  other.Parse(String(u"<li id=new></li>"));
  ul->AddNode(other.ChildNodeList()->Items().front());
  check("appended");
  TStyledHTMLNode* b1 = t.Find(u"b1");
  t.all.erase(std::find(t.all.begin(), t.all.end(), b1));
  ul->DeleteChild(b1);
  check("removed");
}

TEST(CSSSelector, DeepChainsAreRefused) {
  String s;
  for (int i = 0; i < kMaxCompounds + 1; ++i) s += u"a ";
  EXPECT_TRUE(Rule(s)->Selectors.empty());
  String ok;
  for (int i = 0; i < kMaxCompounds; ++i) ok += u"a>";
  ok += u"b";
  EXPECT_TRUE(Rule(ok)->Selectors.empty());
}

// A dot without a class name is no selector at all: before, ". " and ".{x" came out
// as an empty compound that matched every element like "*".
TEST(CSSSelector, ADotWithoutAClassIsRefused) {
  for (const char16_t* bad : {u".", u"p .", u". p", u"a."})
    EXPECT_TRUE(Rule(bad)->Selectors.empty()) << StringToUtf8(bad);
  EXPECT_EQ(Rule(u"a, .")->Selectors.size(), 1u);
  EXPECT_EQ(Rule(u"p.note")->Selectors.size(), 1u);
}

// A compound that takes tokens and keeps nothing of them would match every element.
TEST(CSSSelector, ACompoundHoldingNothingIsRefused) {
  for (const char16_t* bad : {u"[", u"[]", u"a [", u"[ ]", u"()", u")", u"p > ]"}) {
    TCSSParser p(String(bad) + u"{color:red}", true);
    p.ParseRule();  // "[" takes the block in; the rule may fail as a whole
    EXPECT_TRUE(!p.Section || p.Section->Selectors.empty()) << StringToUtf8(bad);
  }
  for (const char16_t* good : {u"[x]", u"a[href]", u"50%", u"p > a", u"*", u"a:hover", u"a "})
    EXPECT_EQ(Rule(good)->Selectors.size(), 1u) << StringToUtf8(good);
}
