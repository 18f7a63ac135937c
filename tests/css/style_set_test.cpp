/*
 * Pins down the exact results of the declaration set, the indexer that turns style text into class
 * names, the extension registry, the page size table and the quirks sheet. Sets are filled by
 * SetValue, AddDeclaration or Parse and mostly compared through AsString, so the expected text
 * also shows ordering and left-out empty entries. The indexer tests send a sequence of calls to
 * one object, and the generated numbers depend on the earlier calls, so their lines can't be
 * reordered freely. The extension test adds to a registry that outlives it and therefore checks
 * growth, not an absolute size.
 */
#include <gtest/gtest.h>

#include "core/base/fast_string.h"
#include "css/cascade.h"
#include "css/css_engine.h"
#include "css/css_extension.h"
#include "css/style_set.h"
#include "css/style_sheet.h"
#include "css_test_util.h"

using namespace ht;

namespace {

TCSSStyleSet SetOf(StringView Css) {
  TCSSStyleSet s;
  s.Parse(Css);
  return s;
}

std::string Str(const String& S) {
  return StringToUtf8(S);
}

}  // namespace

TEST(StyleSet, SetValueAndPrint) {
  TCSSStyleSet s;
  s.SetValue(u"color", u"");
  EXPECT_EQ(s.Count(), 0);  // an absent name with an empty value adds nothing
  s.SetValue(u"color", u"red");
  s.SetValue(u"Zorder", u"1");
  s.SetValue(u"background", u"blue");
  // Ordinal order: upper-case Z before lower-case names.
  EXPECT_EQ(Str(s.AsString()), "Zorder:1;background:blue;color:red;");
  s.SetValue(u"color", u"");
  EXPECT_EQ(s.Count(), 3);  // kept with an empty value, no longer printed
  EXPECT_EQ(Str(s.AsString()), "Zorder:1;background:blue;");
  // A value of spaces is treated like an empty one when printing, yet the entry stays: the count
  // below is still 3.
  s.SetValue(u"background", u"  ");
  EXPECT_EQ(Str(s.AsString()), "Zorder:1;");
  int32_t i = -1;
  // On a miss, Find still sets the index, to the place where the name would be inserted. Entries
  // with blank values take part: Zorder is 0, background 1, color 2, so border belongs at 2.
  EXPECT_FALSE(s.Find(u"border", i));
  EXPECT_EQ(i, 2);  // between background and color
  // Indexes outside the set are ignored, on both sides of the range.
  s.Delete(7);
  s.Delete(-1);
  EXPECT_EQ(s.Count(), 3);
  s.Delete(0);
  EXPECT_EQ(s.GetValue(u"Zorder"), u"");
}

TEST(StyleSet, DeclarationsAndAttributes) {
  TCSSStyleSet s;
  EXPECT_EQ(s.AsStyleAttribute(), u"");
  s.AddDeclaration(u"color: red;");
  EXPECT_EQ(s.GetValue(u"color"), u" red");  // not trimmed
  EXPECT_TRUE(s.HasValue(u"color", u" red"));
  EXPECT_FALSE(s.HasValue(u"color", u"red"));
  // Text without a colon is kept whole as a value under the empty name.
  s.AddDeclaration(u"no colon");
  EXPECT_EQ(s.GetValue(u""), u"no colon");
  TCSSStyleSet r;
  r.SetValue(u"color", u"red");
  EXPECT_EQ(Str(r.AsStyleAttribute()), " style=\"color:red;\"");
}

TEST(StyleSet, ParseReadsTheDeclarations) {
  const TCSSStyleSet s = SetOf(u"color: red; width: 10px; bogus-thing: 1; margin: 0");
  // Unlike AddDeclaration, Parse drops the blank after the colon.
  EXPECT_EQ(s.GetValue(u"color"), u"red");
  EXPECT_EQ(s.GetValue(u"width"), u"10px");
  EXPECT_EQ(s.GetValue(u"margin"), u"0");
  EXPECT_EQ(SetOf(u"}}{{").Count(), 0);
  EXPECT_EQ(SetOf(u"").Count(), 0);
}

TEST(StyleSet, SetOperations) {
  TCSSStyleSet a, b;
  a.SetValue(u"color", u"red");
  a.SetValue(u"width", u"1px");
  b.SetValue(u"color", u"blue");
  b.SetValue(u"height", u"2px");
  TCSSStyleSet m;
  m.Assign(a);
  m.Merge(b);
  EXPECT_EQ(Str(m.AsString()), "color:blue;height:2px;width:1px;");
  // Assign brings back a's red, so the two merges start from the same color: Merge lets b win,
  // MergeMissing adds just height.
  m.Assign(a);
  m.MergeMissing(b);
  EXPECT_EQ(Str(m.AsString()), "color:red;height:2px;width:1px;");
  // A name found in both sets goes when the values are equal (height). color stays because red
  // differs from blue, and width stays because b lacks it.
  m.Subtract(b);
  EXPECT_EQ(Str(m.AsString()), "color:red;width:1px;");
  // An entry with an empty value goes when the other set lacks the name.
  m.SetValue(u"color", u"");
  m.Subtract(TCSSStyleSet());
  EXPECT_EQ(m.Count(), 1);
  // The argument is the set being changed, so Subtract has to cope with entries vanishing from
  // both sides at once.
  m.Subtract(m);
  EXPECT_EQ(m.Count(), 0);
}

TEST(StyleSet, GetPx) {
  struct Case {
    const char16_t* value;
    float px;
  };
  // An inch is 96 CSS pixels. Percentages and units relative to a font or the viewport give 0. In
  // the last row SetValue adds nothing, so it covers a missing name.
  const Case cases[] = {{u"50%", 0}, {u"1in", 96}, {u"12px", 12}, {u"2em", 0}, {u"3ex", 0},
                        {u"4ch", 0}, {u"5vw", 0},  {u"5vh", 0},   {u"", 0}};
  for (const Case& c : cases) {
    TCSSStyleSet s;
    s.SetValue(u"width", c.value);
    EXPECT_FLOAT_EQ(s.GetPx(u"width"), c.px) << Str(c.value);
  }
}

TEST(StyleIndexer, IndexStyleNamesAndAliases) {
  TStyleIndexer x;
  EXPECT_EQ(x.IndexStyle(u"color:red;"), u"f0");
  // Known text returns its existing name and uses up no number.
  EXPECT_EQ(x.IndexStyle(u"color:red;"), u"f0");
  EXPECT_EQ(x.IndexStyle(u"color:blue;", u"warn"), u"warn");
  EXPECT_EQ(x.IndexStyle(u"color:green;"), u"f2");  // the requested name counted too
  // The text is already filed as f0, so the requested name becomes an alias of f0 instead of a
  // second rule.
  EXPECT_EQ(x.IndexStyle(u"color:red;", u"warn2"), u"f0");
  EXPECT_EQ(x.ResolveClassName(u"warn2"), u"f0");
  EXPECT_EQ(x.IndexStyle(u"color:green;", u"warn2"), u"f2");  // a later alias replaces
  EXPECT_EQ(x.ResolveClassName(u"warn2"), u"f2");
  // A name that is no alias resolves to itself.
  EXPECT_EQ(x.ResolveClassName(u"warn"), u"warn");
  EXPECT_EQ(x.ResolveClassName(u""), u"");
  // Rules are written in the order they were first indexed; the alias warn2 gets no rule.
  EXPECT_EQ(Str(x.AsString()), ".f0{color:red;}\r\n.warn{color:blue;}\r\n.f2{color:green;}\r\n");
  TFastString b;
  b.Add(u"/*x*/");
  x.WriteCSS(b);
  EXPECT_EQ(b.AsString(), u"/*x*/" + x.AsString());
}

TEST(StyleIndexer, TextStyles) {
  TStyleIndexer x;
  // Takes f0, so the text styles below start at f1. The text is not checked: it is written back as
  // it stands.
  x.IndexStyle(u"a");
  TCSSStyleSet s;
  s.SetValue(u"width", u"1px");
  // Without a text property there is no class name, and the set is left as it was.
  EXPECT_EQ(x.IndexTextStyle(s), u"");
  EXPECT_EQ(s.Count(), 1);
  s.SetValue(u"color", u"red");
  EXPECT_EQ(x.IndexTextStyle(s), u"f1");
  EXPECT_EQ(Str(s.AsString()), "width:1px;");  // the text properties moved out
  TCSSStyleSet f;
  f.SetValue(u"font-family", u"Arial");
  f.SetValue(u"line-height", u"2");
  EXPECT_EQ(x.IndexTextStyle(f), u"f2");
  TCSSStyleSet g;
  g.SetValue(u"fill", u"red");
  g.SetValue(u"font-weight", u"bold");
  EXPECT_EQ(x.IndexSVGTextStyle(g), u"f3");
  TCSSStyleSet again;
  // The same text properties in a new set find the earlier rule, so f1 comes back and no f4 is
  // made.
  again.SetValue(u"color", u"red");
  EXPECT_EQ(x.IndexTextStyle(again), u"f1");
  EXPECT_EQ(Str(x.AsString()),
            ".f0{a}\r\n.f1{color:red;}\r\n.f2{font-family: Arial;line-height:2;}\r\n"
            ".f3{fill:red;font-weight:bold;}\r\n");
}

TEST(CSSExtension, MergedOnceWhenAKeyClassIsUsed) {
  const size_t before = TCSSExtension::Extensions().size();
  TCSSExtension::RegisterExtension({u"chart", u"chart-legend"}, u".chart{color:red}");
  TCSSExtension::RegisterExtension({u"other"}, u".other{color:blue}");
  ASSERT_EQ(TCSSExtension::Extensions().size(), before + 2);
  TCSSStyleSheet sheet;
  // Two of the names belong to the chart extension and x to neither. No name of the second
  // extension is passed, so element b must not turn blue.
  TCSSExtension::AddExtensions({u"x", u"chart-legend", u"chart"}, sheet);
  csstest::TStyledTree t(u"<div id=a class=chart></div><div id=b class=other></div>");
  sheet.TestMediaSets(TCSSMedia::cmScreen, 800, 0);
  CalcTreeStyles(&t.Root, &sheet);
  EXPECT_EQ(t.S(u"a").TextColor(), 0xFFFF0000u);
  EXPECT_NE(t.S(u"b").TextColor(), 0xFF0000FFu);
  // A double merge would give the same color, so the number of matching declarations is checked as
  // well.
  TCSSWeightList wl;
  sheet.GetElementSelectors(t.E(u"a"), wl, sheet.Main, {});
  EXPECT_EQ(wl.Count(), 1);  // merged once
}

TEST(CSSPageSizes, TableAndNames) {
  ASSERT_EQ(CSSPageSizes().size(), 13u);
  EXPECT_EQ(CSSPageSizes()[1].Name, u"A4");
  EXPECT_EQ(CSSPageSizes()[12].Name, u"executive");
  // Width comes first, in millimetres. 279 by 216 is wider than high, hence landscape; a size not
  // in the table gives an empty name.
  EXPECT_EQ(CSSPageSizeName(210, 297), u"A4 portrait");
  EXPECT_EQ(CSSPageSizeName(279, 216), u"letter landscape");
  EXPECT_EQ(CSSPageSizeName(1, 2), u"");
}

// Quirks selectors are numbered from above 100, well below the 10001 at which an ordinary parsed
// sheet starts.
TEST(CssEngine, QuirksSheetStartsAfterSelector100) {
  ASSERT_NE(QuirksStyleSheet(), nullptr);
  EXPECT_EQ(QuirksStyleSheet()->Sections().size(), 4u);
  EXPECT_GT(QuirksStyleSheet()->SelectorCounter, 100);
}
