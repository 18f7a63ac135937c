/*
 * Checks how style sheet text is split into rules, numbered, merged, written back and matched
 * against elements. Parse appends rules to Sections and files their selectors in maps by the kind
 * of their rightmost part; GetElementSelectors then gathers the declarations that match a node
 * into a TCSSWeightList, whose sort order decides the winner. Most tests use sheets of their own.
 * BuiltInSheet instead shuts down and restarts the engine behind the shared built-in sheets, so a
 * pointer fetched before that restart is not used after it.
 */
#include "css/style_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "css/css_engine.h"
#include "css/css_parser.h"
#include "css/styled_node.h"

using namespace ht;
using PC = TCSSPseudoClass;

namespace {

// Lists the keys in the map's own order, so the comparisons below also fix that order.
std::vector<String> Keys(const TCSSStyleMap& m) {
  std::vector<String> r;
  for (int32_t i = 0; i < m.Count(); ++i) r.push_back(m.Lists(i)->Key);
  return r;
}

}  // namespace

TEST(CSSStyleSheet, FilingByRightmostCompound) {
  TCSSStyleSheet s;
  s.Parse(
      u"p.a{color:red} div.b{color:red} .a{color:red} .b{color:red} #x{color:red} [HREF]{color:red}"
      u":hover{color:red} a:before{color:red} ::before{color:red} li::marker{color:red} "
      u"p:after{x:y}");
  // Each rule is filed once, and a tag goes before a class: p.a is under p, so the key a in
  // ClassMap comes from the plain .a rule. li is absent here because its rule belongs to the
  // marker map.
  EXPECT_EQ(Keys(*s.Main.TagMap), (std::vector<String>{u"p", u"div"}));
  EXPECT_EQ(Keys(*s.Main.ClassMap), (std::vector<String>{u"a", u"b"}));
  EXPECT_EQ(Keys(*s.Main.IdMap), (std::vector<String>{u"x"}));
  // Attribute names are filed in lower case.
  EXPECT_EQ(Keys(*s.Main.AttrMap), (std::vector<String>{u"href"}));
  ASSERT_EQ(s.Main.PseudoMap->Count(), 1);
  EXPECT_EQ(s.Main.PseudoMap->PseudoOf(0), PC::pcHover);
  ASSERT_NE(s.Before, nullptr);
  EXPECT_EQ(Keys(*s.Before->TagMap), (std::vector<String>{u"a"}));  // a lone ::before is not filed
  ASSERT_NE(s.Marker, nullptr);
  ASSERT_NE(s.After, nullptr);
  // One section for each rule in the text, including the lone ::before that no map holds and the
  // p:after rule whose property is unknown.
  EXPECT_EQ(s.Sections().size(), 11u);
  // Empty rules add nothing; unknown properties are kept but not compiled.
  TCSSStyleSheet e;
  e.Parse(u"p{} q{foo:1}");
  ASSERT_EQ(e.Sections().size(), 1u);
  EXPECT_TRUE(e.Sections()[0]->CompiledValues.empty());
  e.Parse(u"   ");
  EXPECT_EQ(e.Sections().size(), 1u);
}

TEST(CSSStyleSheet, OrdersAndWeights) {
  TCSSStyleSheet s;
  s.Parse(u"a{color:red} b, c{color:red}");
  // Numbers go to selectors, not rules: the rule "b, c" uses up 10002 and 10003.
  EXPECT_EQ(s.Sections()[0]->Selectors[0]->Order, 10001);
  EXPECT_EQ(s.Sections()[1]->Selectors[0]->Order, 10002);
  EXPECT_EQ(s.Sections()[1]->Selectors[1]->Order, 10003);
  TCSSStyleSheet w;
  // The second argument replaces the specificity that would be worked out from the selector. The
  // same rule parsed without it, as the next section of this sheet, gets the computed value.
  w.Parse(u"#a .b{color:red}", 7);
  EXPECT_EQ(w.Sections()[0]->Selectors[0]->Specificity, 7);
  w.Parse(u"#a .b{color:red}");
  EXPECT_EQ(w.Sections()[1]->Selectors[0]->Specificity, 272);
}

TEST(CSSStyleSheet, StyleAttributesMergeIntoOneUniversalRule) {
  TCSSStyleSheet s;
  s.ParseValues(u"color:red;margin:0", int32_t(0xFF000000u));
  // The weight equals that of the first call, so this joins the existing rule: color is replaced
  // in its place and margin survives.
  s.ParseValues(u"color:blue", int32_t(0xFF000000u));
  ASSERT_EQ(s.Sections().size(), 1u);
  EXPECT_EQ(s.Sections()[0]->AsInlineString(), u"color:blue;margin:0;");
  TCSSWeightList wl;
  s.GetAllSelectors(wl);
  EXPECT_EQ(wl.Count(), 5);  // color and the four margins
  EXPECT_EQ(wl[0].FID, 0xFF000000u);
  // In one author sheet, * {color: red} then * {color: blue !important}: one rule.
  TCSSStyleSheet a;
  a.Parse(u"* {color: red} * {color: blue !important}");
  ASSERT_EQ(a.Sections().size(), 1u);
  EXPECT_EQ(a.Sections()[0]->AsInlineString(), u"color:blue!important;");
  // A rule with the selectors *, p does not merge.
  a.Parse(u"*, p {top:0}");
  EXPECT_EQ(a.Sections().size(), 2u);
}

TEST(CSSStyleSheet, ImportsFontsVariablesKeyframes) {
  TCSSStyleSheet s;
  // Base for relative imports: print.css gets the folder of this URL, while the absolute import
  // stays as written. The sheet named plain has no URL and keeps the bare file name.
  s.URL = u"http://host/css/site.css";
  s.Parse(
      u"@import url(print.css) print; @import 'http://other/x.css';"
      u"@font-face{font-family:\"My Font\";src:url(a.woff) format(\"woff\"), url(a.ttf) "
      u"format(\"truetype\")}"
      u":root{--Brand:#f00} @keyframes k{from{top:0}50%{top:5px}to{top:9px}}");
  EXPECT_EQ(s.Imports(),
            (std::vector<String>{u"http://host/css/print.css", u"http://other/x.css"}));
  ASSERT_EQ(s.CustomFonts.count(u"my font"), 1u);
  // The family key is in lower case. The truetype source is chosen although woff is listed first;
  // a woff source is used when it is the only one, as in the last check. The font's URL is not
  // joined to the sheet's.
  EXPECT_EQ(s.CustomFonts.at(u"my font").URL, u"a.ttf");
  // The key drops the leading dashes and is in lower case.
  ASSERT_EQ(s.Variables.count(u"brand"), 1u);
  TCSSAnimationSteps steps;
  s.GetAnimationSteps(u"k", steps);
  // The keywords from and to are stored as 0 and 100.
  EXPECT_EQ(steps, (TCSSAnimationSteps{0, 50, 100}));
  TCSSWeightList wl;
  // The number is a position in the list of steps, not a percentage: 1 is the 50% step. With three
  // steps the last valid position is 2, so 3 throws.
  s.GetAnimationSelectors(u"k", 1, wl);
  ASSERT_EQ(wl.Count(), 1);
  EXPECT_EQ(wl[0].FID, 0xFF000000u);
  EXPECT_THROW(s.GetAnimationSelectors(u"k", 3, wl), EListError);
  TCSSStyleSheet plain;
  plain.Parse(u"@import url(print.css);@font-face{font-family:x;src:url(a.woff) format(\"woff\")}");
  EXPECT_EQ(plain.Imports(), (std::vector<String>{u"print.css"}));
  EXPECT_EQ(plain.CustomFonts.at(u"x").URL, u"a.woff");
}

TEST(CSSStyleSheet, TextAndAssign) {
  auto src = std::make_unique<TCSSStyleSheet>();
  // The middle rule belongs to a media query and its neighbours do not, so the writer has to open
  // the block before q and close it again before r.
  src->Parse(u"p{color:red}@media print{q{top:0}}r{left:0}");
  EXPECT_EQ(src->AsString(),
            u"p\r\n{  color:red;\r\n}\r\n@media print{\r\nq\r\n{  top:0;\r\n}\r\n}\r\nr\r\n{  "
            u"left:0;\r\n}\r\n");
  EXPECT_TRUE(src->HasMediaQueries);
  TCSSStyleSheet dst;
  dst.Assign(*src);
  EXPECT_EQ(dst.AsString(), u"");  // taken-over rules are not written
  EXPECT_TRUE(dst.HasMediaQueries);
  EXPECT_EQ(dst.MediaSets.size(), 1u);
  // The source may go first: the rules are shared.
  src.reset();
  TStyledHTMLNode root;
  root.Parse(u"<p class=x></p>");
  TCSSWeightList wl;
  dst.GetElementSelectors(static_cast<TStyledHTMLNode*>(root.GetNode(0)), wl, dst.Main, {});
  EXPECT_EQ(wl.Count(), 1);
  // Editing.
  TCSSStyleSheet e;
  e.Parse(u"p{color:red;top:0} div{Color:blue}");
  // Case is ignored on both sides: this removes color from p and Color from div, leaving just top
  // in the inline text.
  e.RemoveProperty(u"COLOR");
  EXPECT_EQ(e.AsInlineString(), u"top:0;");
  e.ClearSection(u"p");
  EXPECT_EQ(e.Sections().size(), 1u);
  std::vector<String> classes, ids;
  TCSSStyleSheet c;
  // The class inside :not() is not collected, while names from every compound of the first
  // selector are, not just from its rightmost one.
  c.Parse(u"a.x .y#i{top:0} b:not(.z)::before{top:0} #j{top:0}");
  c.GetAllClasses(classes);
  c.GetAllIds(ids);
  // Only the classes are sorted before comparing; the ids are expected in the order of the text.
  std::sort(classes.begin(), classes.end());
  EXPECT_EQ(classes, (std::vector<String>{u"x", u"y"}));
  EXPECT_EQ(ids, (std::vector<String>{u"i", u"j"}));
}

TEST(CSSStyleSheet, BuiltInSheet) {
  int rules = 0;
  TCSSParser p(DefaultStyleSheetText(), true);
  while (p.ParseRule()) ++rules;
  EXPECT_EQ(rules, 94);
  const TCSSStyleSheet* ua = GetDefaultStyleSheet();
  ASSERT_NE(ua, nullptr);
  // "col" and "colgroup" lose their only declaration (table-column and
  // table-column-group are no display keywords), and a rule without declarations
  // is not kept.
  EXPECT_EQ(ua->Sections().size(), 92u);
  // Built-in selectors are numbered from 1 without gaps, so the dropped rules use up no number.
  // Specificity is 0 for every one of them.
  int32_t expected = 1;
  for (const auto& sec : ua->Sections())
    for (const auto& s : sec->Selectors) {
      EXPECT_EQ(s->Specificity, 0);
      EXPECT_EQ(s->Order, expected++);
    }
  EXPECT_EQ(GetDefaultStyleSheet(), ua);
  // Made once when asked from several threads at once.
  DoneCssEngine();
  // After the restart the threads compete to make the first request, which is the case under test.
  InitCssEngine();
  std::vector<std::thread> threads;
  // Sized before the threads start and never resized, so each thread writes to its own element
  // without a lock. The index is captured by copy because the loop goes on changing it.
  std::vector<TCSSStyleSheet*> got(8);
  for (size_t i = 0; i < got.size(); ++i)
    threads.emplace_back([&, i] { got[i] = GetDefaultStyleSheet(); });
  for (auto& t : threads) t.join();
  for (TCSSStyleSheet* g : got) EXPECT_EQ(g, got[0]);
  ASSERT_NE(QuirksStyleSheet(), nullptr);
  EXPECT_EQ(QuirksStyleSheet()->Sections().front()->Selectors.front()->Order, 101);
}

TEST(CSSWeightList, KeysThenOrder) {
  TCSSStyleSheet s;
  s.Parse(u"p{color:red} p{color:green} #x{color:blue} p{color:black!important}");
  TStyledHTMLNode root;
  root.Parse(u"<p id=x></p>");
  TCSSWeightList wl;
  s.GetElementSelectors(static_cast<TStyledHTMLNode*>(root.GetNode(0)), wl, s.Main, {});
  ASSERT_EQ(wl.Count(), 4);
  // The list runs from weakest to strongest: red and green have equal weight and keep source
  // order, and the id rule beats both. Winner therefore returns the black of the last entry.
  EXPECT_EQ(wl[0].FObject->Tokens[0].Name, u"red");
  EXPECT_EQ(wl[1].FObject->Tokens[0].Name, u"green");
  EXPECT_EQ(wl[2].FObject->Tokens[0].Name, u"blue");
  EXPECT_EQ(wl[3].FID, 0xFF000001u);  // unsigned: important sorts last
  EXPECT_EQ(wl.Winner(TCSSProperty::cspColor)->Tokens[0].Name, u"black");
  // The same declaration twice under one key is kept once.
  wl.AddValue(wl[0].FID, wl[0].FTag, wl[0].FObject);
  EXPECT_EQ(wl.Count(), 4);
}
