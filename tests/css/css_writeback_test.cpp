// Style-sheet text written back reads back as the same sheet: the same selectors,
// the same declarations token by token, the same media sets.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "css/css_engine.h"
#include "css/css_parser.h"
#include "css/css_selector.h"
#include "css/style_sheet.h"

using namespace ht;
using enum TCSSTokenType;

namespace {

// The rules of a text: selectors as written back, and each declaration's name,
// importance and tokens (type and Name).
std::vector<std::string> Rules(StringView Text) {
  InitCssEngine();
  std::vector<std::string> r;
  TCSSParser p(Text, true);
  while (p.ParseRule()) {
    const TCSSSection& s = *p.Section;
    std::string line;
    for (const auto& sel : s.Selectors) line += StringToUtf8(sel->AsString()) + " | ";
    if (s.MediaSet) line += "media " + std::to_string(s.MediaSet->Types.toBits()) + " ";
    for (const TCSSValue& v : s.Values) {
      line += "{" + StringToUtf8(v.NameToken.Name) + (v.Important ? " !" : "");
      for (const TCSSToken& t : v.Tokens)
        line += " " + std::to_string(int(t.CType)) + "[" + StringToUtf8(t.Name) + "]";
      line += "}";
    }
    r.push_back(line);
  }
  return r;
}

String Written(StringView Text) {
  InitCssEngine();
  TCSSStyleSheet sheet;
  sheet.Parse(Text);
  return sheet.AsString();
}

}  // namespace

TEST(CSSWriteBack, DeclarationsReadBackTokenByToken) {
  struct Row {
    const char16_t* css;
    const char16_t* decl;  // the declaration as written back
  };
  const Row rows[] = {
      // Strings keep their quotes, even empty ones; escaped quotes stay in them.
      {u"a{content: ''}", u"content:'';"},
      {u"a{content: \"x\\\"y\"}", u"content:'x\"y';"},
      {u"a{content: \"it's\"}", u"content:\"it's\";"},
      {u"a{content: 'both \\' and \"'}", u"content:'both \\' and \"';"},
      {u"a{content: 'a\\\\b'}", u"content:'a\\\\b';"},
      // A family list stays a list; a font value stays its parts.
      {u"a{font-family: \"DejaVu Sans\", sans-serif}", u"font-family:'DejaVu Sans', sans-serif;"},
      {u"a{font: bold 12px \"DejaVu Sans\"}", u"font:bold 12px 'DejaVu Sans';"},
      // A url after another token stays apart from it.
      {u"a{background: red url(x.png)}", u"background:red url('x.png');"},
      {u"a{background: url(\"it's.png\")}", u"background:url(\"it's.png\");"},
      // Identifiers escaped where they would end or turn into numbers.
      {u"a{x: a\\ b}", u"x:a\\ b;"},
      {u"a{x: b a\\ }", u"x:b a\\ ;"},
      {u"a{x: \\31 0}", u"x:\\31 0;"},
      // An identifier before "(" does not become a function.
      {u"a{x: b (c)}", u"x:b ( c);"},
      // Tokens kept after "!" are written after one again.
      {u"a{x: y !; z:w}", u"x:y !; z: w;"},
      {u"a{x: y !!}", u"x:y !!;"},
      // What the text always was stays as it was.
      {u"a{color: #fff !important}", u"color: #fff!important;"},
      {u"a{margin: 1px 2em}", u"margin:1px 2em;"},
      {u"a{color: rgb(1,2,3)}", u"color:rgb( 1, 2, 3);"},
      {u"a{content: 'a b'}", u"content:'a b';"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(StringToUtf8(r.css));
    InitCssEngine();
    TCSSParser p(r.css, true);
    ASSERT_TRUE(p.ParseRule());
    ASSERT_FALSE(p.Section->Values.empty());
    const String decl = p.Section->Values.front().AsString();
    EXPECT_EQ(StringToUtf8(decl), StringToUtf8(r.decl));
    EXPECT_EQ(Rules(u"a{" + decl + u"}"), Rules(r.css));
  }
}

TEST(CSSWriteBack, SheetTextIsAFixedPoint) {
  for (StringView css : {
           u"p{content:''}q{content:\"x\\\"y\"}",
           u"@media screen{p{color:red}}@media  only screen and (max-width: 600px){q{top:0}}",
           u"e:not(x){color:red}f:not(.a):hover{color:blue}",
           u"p{font-family:\"DejaVu Sans\",sans-serif;font:12px \"DejaVu Sans\"}",
           u"[{l:v}[{l:v",  // a "[" taking nothing is no selector, never "*"
           u"a./4e{x:b}",   // class "4e": written "a.4e" it read back as "a" and the number ".4e"
       }) {
    SCOPED_TRACE(StringToUtf8(css));
    const String first = Written(css);
    EXPECT_EQ(StringToUtf8(Written(first)), StringToUtf8(first));
    EXPECT_EQ(Rules(first), Rules(css));
  }
  // A selector made of broken text (an at-keyword holding an escaped quote) that
  // would read back as another one is left out of the written sheet, with its
  // rule; the next rule stays.
  for (StringView css : {
           u"a @tne\\\"{top:1px}\nb{top:2px}",
           u"e:not(e:not:nth-child(odd)::bbefore@nt@tne\\\":{content:\"x\"}\nb{top:2px}",
       }) {
    SCOPED_TRACE(StringToUtf8(css));
    const String first = Written(css);
    EXPECT_EQ(StringToUtf8(Written(first)), StringToUtf8(first));
    EXPECT_EQ(StringToUtf8(first), "b\r\n{  top:2px;\r\n}\r\n");
  }
  // A media block whose only rule is left out is not written either.
  EXPECT_EQ(StringToUtf8(Written(u"@media print{a @tne\\\"{top:1px}}\nb{top:2px}")),
            "b\r\n{  top:2px;\r\n}\r\n");
  // No space is added after "@media" at each round.
  EXPECT_EQ(Written(u"@media screen{p{top:0}}"), u"@media screen{\r\np\r\n{  top:0;\r\n}\r\n}\r\n");
}

TEST(CSSWriteBack, EmptyNotCompoundStaysANot) {
  InitCssEngine();
  TCSSParser p(u"e:not(x){color:red}", true);
  ASSERT_TRUE(p.ParseRule());
  const String text = p.Section->Selectors.at(0)->AsString();
  EXPECT_EQ(text, u"e:not(*)");
  TCSSParser again(text + u"{color:red}", true);
  ASSERT_TRUE(again.ParseRule());
  const TCSSSelector& s = *again.Section->Selectors.at(0);
  EXPECT_EQ(s.Nots.size(), 1u);
  EXPECT_FALSE(s.Pseudo.contains(TCSSPseudoClass::pcUnknown));
  EXPECT_EQ(s.Weight(), p.Section->Selectors.at(0)->Weight());
  // Followed by more of its compound, the written "*" reads back inside the :not()
  // (it ended the :not() compound early, and the rest became a descendant).
  for (const char16_t* css : {u"e:not(*):not(.x)", u"e.y:not(*)", u"e#i:not(*)"}) {
    SCOPED_TRACE(StringToUtf8(css));
    TCSSParser q(String(css) + u"{color:red}", true);
    ASSERT_TRUE(q.ParseRule());
    const TCSSSelector& c = *q.Section->Selectors.at(0);
    EXPECT_EQ(c.Left, nullptr);
    EXPECT_EQ(c.AsString(), css);
  }
}

TEST(CSSWriteBack, HtcliWritesImportMediaAndReadsBack) {
  const std::filesystem::path dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "csswb-XXXXXX").string();
    if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp");
    return std::filesystem::path(t);
  }();
  const auto run = [&](const std::string& css) {
    std::ofstream(dir / "in.css", std::ios::binary) << css;
    const std::string cmd = std::string(HT_HTCLI) + " css '" + (dir / "in.css").string() + "' > '" +
                            (dir / "out.css").string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dir / "out.css", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  const std::string first =
      run("@import url(x.css) screen print;@import 'y.css';@media screen{p{content:''}}");
  EXPECT_NE(first.find("@import url('x.css') screen print;"), std::string::npos) << first;
  EXPECT_NE(first.find("@import url('y.css');"), std::string::npos) << first;
  EXPECT_NE(first.find("@media screen{"), std::string::npos) << first;
  EXPECT_NE(first.find("content:'';"), std::string::npos) << first;
  EXPECT_EQ(run(first), first);
  std::filesystem::remove_all(dir);
}

// Rules of one bare "*" are folded into one; a "* *" before them is another rule.
TEST(CSSWriteBack, OnlyBareUniversalRulesFold) {
  EXPECT_EQ(StringToUtf8(Written(u"*{a:1}\n*{b:2}")), "*\r\n{  a:1;\r\n  b:2;\r\n}\r\n");
  EXPECT_EQ(StringToUtf8(Written(u"* *{a:1}\n*{b:2}")),
            "* *\r\n{  a:1;\r\n}\r\n*\r\n{  b:2;\r\n}\r\n");
  EXPECT_EQ(StringToUtf8(Written(u"*, p{a:1}\n*{b:2}")),
            "*, p\r\n{  a:1;\r\n}\r\n*\r\n{  b:2;\r\n}\r\n");
}
