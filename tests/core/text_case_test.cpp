#include "core/base/text_case.h"

#include <gtest/gtest.h>

#include <vector>

namespace ht {
namespace {

// Each pair as headless Chromium renders it under text-transform: capitalize.
TEST(CaseMapping, CapitalizeAsBrowsersDo) {
  struct Case {
    const char16_t* In;
    const char16_t* Out;
  } cases[] = {
      {u"hello world", u"Hello World"},
      {u"o'neil", u"O'neil"},
      {u"o\u2019neil", u"O\u2019neil"},
      {u"e-mail", u"E-Mail"},
      {u"\u0451\u043B\u043A\u0430 \u043F\u0430\u043B\u043A\u0430",
       u"\u0401\u043B\u043A\u0430 \u041F\u0430\u043B\u043A\u0430"},  // Cyrillic
      {u"x1y2", u"X1y2"},
      {u"mcDONALD", u"McDONALD"},  // the rest keeps its case
      {u"1st place", u"1st Place"},
      {u"3d-printer 42nd", u"3d-Printer 42nd"},
      {u"(hello) [world]", u"(Hello) [World]"},
      {u"'quoted' \u00ABx\u00BB", u"'Quoted' \u00ABX\u00BB"},
      {u"foo.bar baz_qux", u"Foo.Bar Baz_qux"},
      {u"e.g. 1.5x a..b", u"E.G. 1.5x A..B"},
      {u"hello,world a/b c:d a;b", u"Hello,World A/B C:D A;B"},
      {u"don't a''b a\u00B7b", u"Don't A''B A\u00B7b"},
      {u"tab\tx nbsp\u00A0y", u"Tab\tX Nbsp\u00A0Y"},
      {u"\u01C6emal \u01C9 \u00DFtra\u00DFe", u"\u01C5emal \u01C8 \u00DFtra\u00DFe"},  // one to one
      {u"\u00FCber \u00E9lan na\u00EFve-caf\u00E9", u"\u00DCber \u00C9lan Na\u00EFve-Caf\u00E9"},
      {u"\u03C9 \u03AC", u"\u03A9 \u0386"},
      {u"\u65E5\u672C\u8A9E text", u"\u65E5\u672C\u8A9E Text"},
      {u"\U00010428x", u"\U00010400x"},  // a letter outside the BMP
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(UnicodeCapitalize(c.In), c.Out) << StringToUtf8(c.In);
  // The text before decides whether the first word goes on ("hel<b>lo</b>").
  struct After {
    char32_t Before;
    const char16_t* In;
    const char16_t* Out;
  } after[] = {{U'l', u"lo world", u"lo World"},
               {U' ', u"lo", u"Lo"},
               {0, u"lo", u"Lo"},
               {U'n', u"'t stop", u"'t Stop"},
               {U'a', u".b", u".B"},
               {U'-', u"mail", u"Mail"},
               {U'x', u" y", u" Y"},
               {0x10428, u"x", u"x"}};
  for (const After& c : after)
    EXPECT_EQ(UnicodeCapitalize(c.In, c.Before), c.Out) << StringToUtf8(c.In);
}

// Upper and lower case with the origin of every character: a letter that maps
// to several gives each of them its own index.
TEST(CaseMapping, MappingsKeepTheOriginOfEveryCharacter) {
  struct Case {
    bool Upper;
    const char16_t* In;
    const char16_t* Out;
    std::vector<int32_t> Source;
  } cases[] = {
      {true, u"stra\u00DFe", u"STRASSE", {0, 1, 2, 3, 4, 4, 5, 6}},
      {true, u"\uFB01x", u"FIX", {0, 0, 1, 2}},
      {true, u"a\u0149b", u"A\u02BCNB", {0, 1, 1, 2, 3}},
      {true, u"ab", u"AB", {0, 1, 2}},
      {true, u"a\U00010428", u"A\U00010400", {0, 1, 2, 3}},
      {false, u"\u0130x", u"i\u0307x", {0, 0, 1, 2}},
      {false, u"", u"", {0}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> source;
    const String out = c.Upper ? UnicodeUpper(c.In, source) : UnicodeLower(c.In, source);
    EXPECT_EQ(out, c.Out);
    EXPECT_EQ(out, c.Upper ? UnicodeUpper(c.In) : UnicodeLower(c.In));
    EXPECT_EQ(source, c.Source) << StringToUtf8(c.In);
  }
}

}  // namespace
}  // namespace ht
