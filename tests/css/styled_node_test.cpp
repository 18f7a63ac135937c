/*
 * Checks styled nodes after real parsing and styling: classes, attributes turned into CSS, inner
 * text, counters, flags and layout-related queries. TDoc does the whole preparation in its
 * constructor, so nodes returned by Find already have computed styles. Several tests depend on the
 * difference between the style attribute and the virtual declarations, which are stored apart and
 * read through VirtualSelfStyle. Nodes are reached by tag name and position in document order, so
 * changing the markup of a test can change which element a later line means.
 */
#include "css/styled_node.h"

#include <gtest/gtest.h>

#include "css/cascade.h"
#include "css_test_util.h"

using namespace ht;

namespace {

// Parses HTML into a styled tree and styles it with the built-in sheet.
struct TDoc {
  // The tree and the author rules both have to be there before CalcTreeStyles runs. With the
  // default css the author sheet stays without rules.
  explicit TDoc(StringView html, StringView css = u"") {
    root.Parse(String(html));
    sheet.Parse(css);
    CalcTreeStyles(&root, &sheet);
  }
  // Walks the tree in document order, starting after the root. The index is counted down only when
  // the tag matches, so Find(u"li", 1) skips one li and returns the second. The result is null
  // when there are too few; many callers use it unchecked and rely on their markup.
  TStyledHTMLNode* Find(StringView tag, int index = 0) {
    for (THtNode* n = root.NextNode(); n; n = n->NextNode())
      if (n->Tag() == tag && index-- == 0) return static_cast<TStyledHTMLNode*>(n);
    return nullptr;
  }
  TStyledHTMLNode root;
  TCSSStyleSheet sheet;
};

// Reads the list kept beside the class attribute, so that a test can check that the two agree.
std::vector<String> ClassNames(const TStyledHTMLNode& n) {
  std::vector<String> r;
  for (const TCSSClassRec& c : n.ClassHashes()) r.push_back(c.s);
  return r;
}

}  // namespace

TEST(StyledNode, Classes) {
  TStyledHTMLNode n;
  n.SetTag(u"p");
  n.SetStyleClass(u"a");
  n.AddClass(u"b");
  EXPECT_EQ(n.GetAttribute(u"class"), u"a b");
  EXPECT_TRUE(n.Flags.contains(TElementFlag::efMultiClass));
  EXPECT_EQ(ClassNames(n), (std::vector<String>{u"a", u"b"}));
  // A class already present is not added again.
  n.AddClass(u"a");
  EXPECT_EQ(n.GetAttribute(u"class"), u"a b");
  // HasClass respects case, whereas RemoveClass below ignores it: "A" takes away a.
  EXPECT_FALSE(n.HasClass(u"B"));
  EXPECT_TRUE(n.HasClass(u"b"));
  n.RemoveClass(u"A");
  EXPECT_EQ(n.GetAttribute(u"class"), u"b");
  EXPECT_EQ(ClassNames(n), (std::vector<String>{u"b"}));
  TStyledHTMLNode e;
  e.AddClass(u"b");
  // Adding to a missing attribute leaves a leading space in its text, but the list holds no empty
  // name for it.
  EXPECT_EQ(e.GetAttribute(u"class"), u" b");
  EXPECT_EQ(ClassNames(e), (std::vector<String>{u"b"}));
  TDoc d(u"<p class='One  Two'></p>");
  // Class names read from markup are put in lower case, and a run of spaces separates them just
  // once.
  EXPECT_EQ(ClassNames(*d.Find(u"p")), (std::vector<String>{u"one", u"two"}));
}

TEST(StyledNode, PresentationalAttributes) {
  // The markup, the tag of the element to look at, and the exact virtual CSS expected for it.
  struct Row {
    const char16_t* html;
    const char16_t* tag;
    const char16_t* css;
  };
  // The same attribute can depend on the tag: align gives a declaration on td and p but none on
  // table, and leftmargin counts on body, not on div. Font sizes: 3 becomes 16px, +1 gives 18px,
  // -1 gives 10px, 12pt keeps its number as 12px, and an unreadable size gives 10px. A plain width
  // stays without a unit. Output does not follow markup order: face comes before color in the last
  // row but is printed after it.
  for (Row r :
       {Row{u"<table><tr><td align=center>", u"td", u"text-align:xcenter;"},
        Row{u"<table align=center>", u"table", u""},
        Row{u"<p align=left>", u"p", u"text-align:left;"},
        Row{u"<font size=3>", u"font", u"font-size:16px;"},
        Row{u"<font size=+1>", u"font", u"font-size:18px;"},
        Row{u"<font size=-1>", u"font", u"font-size:10px;"},
        Row{u"<font size=12pt>", u"font", u"font-size:12px;"},
        Row{u"<font size=x>", u"font", u"font-size:10px;"},
        Row{u"<font size=9>", u"font", u"font-size:9px;"},
        Row{u"<body leftmargin=10>", u"body", u"margin-left:10px;"},
        Row{u"<div leftmargin=10>", u"div", u""},
        Row{u"<table><tr><td valign=middle>", u"td", u"vertical-align:middle;"},
        Row{u"<table><tr><td valign=nowhere>", u"td", u""},
        Row{u"<p bgcolor=red width=100 nowrap>", u"p",
            u"background-color:red;white-space:nowrap;width:100;"},
        Row{u"<font face=Arial color=#f00>", u"font", u"color:#f00;font-family:'Arial';"}}) {
    TDoc d(r.html);
    TStyledHTMLNode* n = d.Find(r.tag);
    ASSERT_NE(n, nullptr) << StringToUtf8(r.html);
    EXPECT_EQ(n->VirtualSelfStyle(), r.css) << StringToUtf8(r.html);
  }
  // Setting an attribute to the value it holds does nothing.
  TDoc d(u"<p width=10>");
  TStyledHTMLNode* p = d.Find(u"p");
  // Set by hand so that the calls below show whether SetAttribute clears it.
  p->Flags.include(TElementFlag::efStyleCalculated);
  EXPECT_FALSE(p->SetAttribute(u"width", u"10"));
  EXPECT_TRUE(p->Flags.contains(TElementFlag::efStyleCalculated));
  // A new value replaces the old declaration instead of adding a second one, and clears the flag
  // because the computed style no longer fits.
  EXPECT_TRUE(p->SetAttribute(u"width", u"20"));
  EXPECT_EQ(p->VirtualSelfStyle(), u"width:20;");
  EXPECT_FALSE(p->Flags.contains(TElementFlag::efStyleCalculated));
}

TEST(StyledNode, VirtualCSS) {
  TStyledHTMLNode n;
  n.AddVirtualCSS(u"color:red;top:1px");
  // A repeated property loses its old entry and is added at the end, so color now follows top.
  n.AddVirtualCSS(u"color:blue");
  EXPECT_EQ(n.VirtualSelfStyle(), u"top:1px;color:blue;");
  n.AddVirtualCSS(u"");
  // Empty text and a blank value both add nothing.
  n.AddVirtualCSS2(u"left", u" ");
  EXPECT_EQ(n.VirtualSelfStyle(), u"top:1px;color:blue;");
  // Presentational declarations rank below author rules: written into the
  // style attribute they would outrank every rule once the page is read again.
  n.AddCSS(u"left:2px", true, 0);
  EXPECT_EQ(n.GetAttribute(u"style"), u"left:2px;");
  EXPECT_EQ(n.VirtualSelfStyle(), u"top:1px;color:blue;");
  // Removes the property from the style attribute, leaving the attribute empty; the virtual
  // declarations are not involved.
  n.ClearCSS(u"left", true);
  EXPECT_EQ(n.GetAttribute(u"style"), u"");
}

TEST(StyledNode, ParseTimeRenames) {
  TDoc d(
      u"<body><div><body><p>x</p></body></div><svg><foreignobject><body></body></foreignobject></"
      u"svg>"
      u"<c:red>warn</c:red></body>");
  // A body element nested inside the page gets another tag name, so a search for body does not
  // find it.
  EXPECT_NE(d.Find(u"xbody"), nullptr);
  EXPECT_NE(d.Find(u"span"), nullptr);
  // The element c:red becomes a span, and the part after the colon becomes its color. The next
  // line checks that this virtual declaration reaches the computed style as opaque red.
  EXPECT_EQ(d.Find(u"span")->VirtualSelfStyle(), u"color:red;");
  EXPECT_EQ(d.Find(u"span")->BaseStyle()->Color(), 0xFFFF0000u);
}

TEST(StyledNode, InnerTextOfListsAndHiddenElements) {
  TDoc ol(u"<ol start=5><li>a</li><li>b</li></ol>");
  // The text of an item begins with a line break and its marker. The number is the start value
  // plus the item's position: 5 for the first, 6 for the second.
  EXPECT_EQ(ol.Find(u"li", 0)->GetInnerText(), u"\r\n5. a");
  EXPECT_EQ(ol.Find(u"li", 1)->GetInnerText(), u"\r\n6. b");
  TDoc roman(u"<ol start=5 style='list-style-type:lower-roman'><li>a</li></ol>");
  // The list type is set on the ol but shapes the marker of its item: 5 becomes v.
  EXPECT_EQ(roman.Find(u"li")->GetInnerText(), u"\r\nv. a");
  TDoc ul(u"<ul><li>a</li><li>b</li></ul>");
  EXPECT_EQ(ul.Find(u"li", 1)->GetInnerText(), u"\r\n* b");
  TDoc hidden(u"<div><p>shown</p><p style='display:none'>hidden</p></div>");
  // A hidden element has no inner text of its own, and the next line checks that its parent's text
  // leaves it out too.
  EXPECT_EQ(hidden.Find(u"p", 1)->GetInnerText(), u"");
  EXPECT_EQ(hidden.Find(u"div")->GetInnerText().find(u"hidden"), String::npos);
}

TEST(StyledNode, CountersFlagsLang) {
  // 1994 is 1000 + 900 + 90 + 4, written M, CM, XC, IV. Zero has no Roman form and gives empty
  // text.
  EXPECT_EQ(TStyledHTMLNode::IntToRoman(1994), u"MCMXCIV");
  EXPECT_EQ(TStyledHTMLNode::IntToRoman(0), u"");
  EXPECT_EQ(TStyledHTMLNode::CounterToText(TListStyleType::lstUpperAlpha, 1), u"A");
  EXPECT_EQ(TStyledHTMLNode::CounterToText(TListStyleType::lstDecimal, 12), u"12");
  TDoc d(u"<div lang=''><section><p>a</p></section><section><p><b>x</b></p></section></div>");
  TStyledHTMLNode* s1 = d.Find(u"section", 0);
  // The search from b goes up through p to the second section and finds the counter on the section
  // before it. The existing counter goes from 3 to 4.
  s1->SetCounter(u"c", 3);
  EXPECT_TRUE(s1->Flags.contains(TElementFlag::efHasCounters));
  d.Find(u"b")->IncrementCounter(u"c");  // found on the parent's earlier sibling
  EXPECT_EQ(s1->Counters()[0].Value, 4);
  EXPECT_EQ(d.Find(u"b")->Lang(), u"en");
  TStyledHTMLNode* div = d.Find(u"div");
  // The fourth argument carries the flag down to descendants, which is how b becomes visible.
  div->SetFlag(TElementFlag::efVisible, true, false, true, nullptr);
  EXPECT_TRUE(d.Find(u"b")->Visible());
  // The third argument carries the change upwards instead: clearing the flag on b also clears it
  // on div.
  d.Find(u"b")->SetFlag(TElementFlag::efVisible, false, true, false, nullptr);
  EXPECT_FALSE(div->Visible());
  // With div itself as the last argument, the flag does not reach p, although passing it down is
  // asked for.
  div->SetFlag(TElementFlag::efDrawn, true, false, true, div);
  EXPECT_FALSE(d.Find(u"p")->Flags.contains(TElementFlag::efDrawn));
}

TEST(StyledNode, FlowAndStructure) {
  TDoc d(
      u"<body><div id=rel style='position:relative'><p><span><b id=t>x</b></span></p>"
      u"<div style='float:left;background-color:#0f0'><i>y</i></div>"
      u"<section style='position:fixed'><em>z</em></section><ul "
      u"style='overflow:hidden'><li>1</li></ul></div></body>");
  TStyledHTMLNode* b = d.Find(u"b");
  // The inline span between them is skipped. OffsetParent goes further, past the unpositioned p,
  // to the div with position:relative.
  EXPECT_EQ(b->NearestBlockParent(), d.Find(u"p"));
  EXPECT_EQ(b->OffsetParent(), d.Find(u"div"));
  EXPECT_EQ(b->Container, d.Find(u"p"));
  EXPECT_TRUE(d.Find(u"p")->IsBlock());
  EXPECT_FALSE(d.Find(u"span")->IsBlockOrInlineBlock());
  // Index 1 is the floated div, since the outer one comes first in document order.
  EXPECT_TRUE(d.Find(u"div", 1)->OutofFlow());
  EXPECT_FALSE(d.Find(u"p")->OutofFlow());
  // The float and the overflow:hidden list are block containers; being a block is not enough, as p
  // shows two lines below.
  EXPECT_TRUE(d.Find(u"div", 1)->IsBlockContainer());
  EXPECT_TRUE(d.Find(u"ul")->IsBlockContainer());
  EXPECT_FALSE(d.Find(u"p")->IsBlockContainer());
  EXPECT_TRUE(d.Find(u"div")->IsAbsoluteContainer());
  // em has no position of its own; the fixed section around it puts it in both a fixed and an
  // absolute context.
  EXPECT_TRUE(d.Find(u"em")->InFixedContext());
  EXPECT_TRUE(d.Find(u"em")->InAbsoluteContext());
  EXPECT_FALSE(b->InFixedContext());
  EXPECT_EQ(d.Find(u"i")->BackgroundColor(), 0xFF00FF00u);  // inline: the enclosing div's
  EXPECT_EQ(b->BackgroundColor(), 0u);                      // the block p has none: transparent
  EXPECT_EQ(d.Find(u"div", 1)->BackgroundColor(), 0xFF00FF00u);
  EXPECT_EQ(d.Find(u"div")->FirstNonEmptyChild(), d.Find(u"p"));
  EXPECT_EQ(d.Find(u"div")->LastNonEmptyChild(), d.Find(u"ul"));
}

TEST(StyledNode, DebugPrintAndStyleHeight) {
  TDoc d(u"<div class=c id=i style='height:1in'><b>x</b></div>");
  TStyledHTMLNode* div = d.Find(u"div");
  EXPECT_EQ(div->StyleHeight(), 96);
  // The fractions show that printing rounds: 1.4 becomes 1 and 30.6 becomes 31, where cutting off
  // would give 30.
  div->OuterRect = {1.4f, 2, 30.6f, 40};
  std::vector<String> lines;
  // Adds one line each for the div, the b and its text. The single space passed in is written as
  // one &nbsp;, and the child level gets two more.
  div->DebugPrint(u" ", lines);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            u"&nbsp;<b>div</b>.c#i<span color=\"green\"></span> [0, 0] (1, 2, 31, 40)<br>");
  EXPECT_TRUE(lines[1].starts_with(u"&nbsp;&nbsp;&nbsp;<b>b</b>"));
  EXPECT_TRUE(lines[2].find(u"<span color=\"green\">x</span>") != String::npos);
}
