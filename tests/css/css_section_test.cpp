#include "css/css_section.h"

#include <gtest/gtest.h>

#include "css/css_parser.h"

using namespace ht;

namespace {

std::unique_ptr<TCSSSection> Rule(StringView decls) {
  TCSSParser p(u"p{" + String(decls) + u"}", true);
  EXPECT_TRUE(p.ParseRule());
  return std::move(p.Section);
}

// The compiled declarations as "name=token token" lines.
std::vector<std::string> Compiled(StringView decls) {
  std::vector<std::string> r;
  const auto rule = Rule(decls);
  for (const TCSSValue& v : rule->CompiledValues) {
    std::string s = StringToUtf8(v.Name) + "=";
    for (size_t i = 0; i < v.Tokens.size(); ++i)
      s += (i ? " " : "") + StringToUtf8(v.Tokens[i].Name);
    r.push_back(s);
  }
  return r;
}

using V = std::vector<std::string>;

}  // namespace

TEST(CSSSection, BoxShorthands) {
  EXPECT_EQ(Compiled(u"margin:1px 2px 3px"),
            (V{"margin-top=1px", "margin-right=2px", "margin-bottom=3px", "margin-left=2px"}));
  EXPECT_EQ(Compiled(u"margin:1px 2px 3px 4px 5px"),
            (V{"margin-top=1px", "margin-right=2px", "margin-bottom=3px", "margin-left=4px"}));
  EXPECT_EQ(Compiled(u"border-color:red blue"),
            (V{"border-top-color=red", "border-right-color=blue", "border-bottom-color=red",
               "border-left-color=blue"}));
  EXPECT_EQ(Compiled(u"overflow:hidden"), (V{"overflow-x=hidden", "overflow-y=hidden"}));
  EXPECT_EQ(Compiled(u"border-style:solid bogus"),
            (V{"border-top-style=solid", "border-bottom-style=solid"}));
  EXPECT_EQ(Compiled(u"padding:1px + 2px"), (V{"padding=1px + 2px"}));
}

TEST(CSSSection, FontBorderBackgroundTextDecoration) {
  // The family list after the size is one font-family, commas and all.
  EXPECT_EQ(Compiled(u"font: bold italic 12px/1.5 Arial, sans-serif"),
            (V{"font-weight=bold", "font-style=italic", "font-size=12px", "line-height=1.5",
               "font-family=Arial , sans-serif"}));
  // The parts the shorthand leaves out get their initial values, a line height too.
  EXPECT_EQ(Compiled(u"font: 12px Arial"),
            (V{"font-size=12px", "font-family=Arial", "font-style=normal", "font-weight=normal",
               "line-height=normal"}));
  EXPECT_EQ(Compiled(u"font: 9pt \"DejaVu Sans\", sans-serif"),
            (V{"font-size=9pt", "font-family=DejaVu Sans , sans-serif", "font-style=normal",
               "font-weight=normal", "line-height=normal"}));
  EXPECT_EQ(Compiled(u"font: 9pt DejaVu Sans"),
            (V{"font-size=9pt", "font-family=DejaVu Sans", "font-style=normal",
               "font-weight=normal", "line-height=normal"}));
  // Words before the size that are no style or weight stay families of their own.
  EXPECT_EQ(Compiled(u"font: small-caps 12px Arial"),
            (V{"font-family=small-caps", "font-size=12px", "font-family=Arial", "font-style=normal",
               "font-weight=normal", "line-height=normal"}));
  EXPECT_EQ(Compiled(u"border:1px solid red"),
            (V{"border-width=1px", "border-top-style=solid", "border-right-style=solid",
               "border-bottom-style=solid", "border-left-style=solid", "border-color=red"}));
  EXPECT_EQ(Compiled(u"border:none"), (V{"border-top-style=none", "border-right-style=none",
                                         "border-bottom-style=none", "border-left-style=none"}));
  // A shorthand without a colour makes the colour transparent, as one without a
  // picture makes the picture none.
  EXPECT_EQ(Compiled(u"background:url(x.png) no-repeat center top"),
            (V{"background-image=x.png", "background-repeat=no-repeat",
               "background-position-x=center", "background-position-y=top",
               "background-color=transparent"}));
  EXPECT_EQ(Compiled(u"background:red"), (V{"background-color=red", "background-image=none"}));
  EXPECT_EQ(Compiled(u"text-decoration:underline dotted #f00"),
            (V{"text-decoration-line=underline", "text-decoration-style=dotted",
               "text-decoration-color=f00"}));
  EXPECT_EQ(Compiled(u"text-decoration:underline red"), (V{"text-decoration-line=underline"}));
  EXPECT_EQ(Compiled(u"outline:2px solid red"), (V{"outline=2px solid red"}));
  // Every form of flex sets all three longhands: a number alone or two numbers
  // leave the basis 0%, a basis alone grows by 1.
  EXPECT_EQ(Compiled(u"flex:1 1 auto"), (V{"flex-grow=1", "flex-shrink=1", "flex-basis=auto"}));
  EXPECT_EQ(Compiled(u"flex:2"), (V{"flex-grow=2", "flex-shrink=1", "flex-basis=0%"}));
  EXPECT_EQ(Compiled(u"flex:100px"), (V{"flex-grow=1", "flex-shrink=1", "flex-basis=100px"}));
  EXPECT_EQ(Compiled(u"flex:1 1 0"), (V{"flex-grow=1", "flex-shrink=1", "flex-basis=0"}));
  EXPECT_EQ(Compiled(u"flex:none"), (V{"flex-grow=0", "flex-shrink=0", "flex-basis=auto"}));
  EXPECT_EQ(Compiled(u"flex:red"), V{});
  EXPECT_TRUE(Compiled(u"-webkit-x:1;-moz-y:2").empty());
  // A border colour given by rgb() is read once and kept in its token.
  auto r = Rule(u"border:1px solid rgb(255,0,0)");
  EXPECT_EQ(r->CompiledValues.back().Name, u"border-color");
  EXPECT_EQ(r->CompiledValues.back().Tokens[0].Color, 0xFFFF0000u);
}

TEST(CSSSection, TextAndMinify) {
  auto r = Rule(
      u"border-top:1px solid;border-right:1px solid;border-bottom:1px solid;"
      u"border-left:1px solid;padding-top:1px;padding-left:2px");
  r->Minify();
  EXPECT_EQ(r->AsInlineString(), u"border:1px solid;padding-top:1px;padding-left:2px;");
  EXPECT_EQ(r->AsString(),
            u"p\r\n{  border:1px solid;\r\n  padding-top:1px;\r\n  padding-left:2px;\r\n}");
  ASSERT_NE(r->ItembyName(u"BORDER"), nullptr);
  EXPECT_EQ(r->ValuebyName(u"padding-left").at(0).Name, u"2px");
  r->DeleteValue(0);
  EXPECT_EQ(r->Values.size(), 2u);
}
