// Glyph names to Unicode, the symbol-font maps and the Unicode script and joining tables.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "fonts/glyph_names.h"
#include "test_util.h"

namespace {

using ht::String;

TEST(GlyphNames, AdobeRules) {
  struct Case {
    const char16_t* Name;
    uint16_t Code;
    String Text;
    uint16_t ToCode;
  };
  // Everything from the first period on is dropped before the name is split at underscores, so
  // space.alt_x is just space, 32. Code is the first UTF-16 unit, and a name of one unit leaves
  // Text empty. For u1F600, 0xF600 remains after subtracting 0x10000 and splits into 0xD800 + 0x3D
  // and 0xDC00 + 0x200. An unknown component gives a zero unit, so foo_qux becomes two zeros.
  const Case cases[] = {
      {u"A", 65, u"", 65},
      {u"A.sc", 65, u"", 65},
      {u"f_f_i", 102, u"ffi", 102},
      {u"uni0041", 65, u"", 65},
      {u"uni00410042", 65, u"AB", 65},
      {u"u1F600", 0xD83D, String{char16_t(0xD83D), char16_t(0xDE00)}, 0xD83D},
      {u"uE000", 0, u"", 0},
      {u"Char41", 65, u"", 65},
      {u"foo_qux", 0, String(2, u'\0'), 0},
      // "bar" is a listed name (U+007C).
      {u"foo_bar", 0, String{char16_t(0), u'|'}, 0},
      {u"", 0, u"", 0},
      {u".notdef", 0, u"", 0},
      // A "uni" group that is no hexadecimal number: the whole name as text.
      {u"uni00G1", 0, u"uni00G1", 0},
      // Five components keep the first four units.
      {u"a_b_c_d_e", 97, u"abcd", 97},
      {u"uni0041004200430044004500460047", 65, u"ABCD", 65},
      // A pair that no longer fits is left out whole.
      {u"a_b_c_u1F600", 97, u"abc", 97},
      {u"space.alt_x", 32, u"", 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(httest::U8(c.Name));
    // No row expects either of these start values, so both outputs must be written, even for an
    // empty name.
    uint16_t code = 1;
    String text = u"junk";
    ht::GlyphNameToUnicode(c.Name, code, text);
    EXPECT_EQ(code, c.Code);
    EXPECT_EQ(httest::U8(text), httest::U8(c.Text));
    EXPECT_EQ(ht::GlyphNameToCode(c.Name), c.ToCode);
  }
}

TEST(GlyphNames, ListHoldsCharNames) {
  const ht::TAdobeGlyphList& list = ht::GlyphList();
  ht::TGlyphNameRec* rec = nullptr;
  ASSERT_TRUE(list.TryGetValue(u"CharFF", rec));
  EXPECT_EQ(rec->Code, 255);
  ASSERT_TRUE(list.TryGetValue(u"Euro", rec));
  EXPECT_EQ(rec->Code, 0x20AC);
  // Names of the Char form are entries of the list itself; Char1F, a control code, is not among
  // them.
  EXPECT_FALSE(list.TryGetValue(u"Char1F", rec));
  EXPECT_GT(list.Count(), 4000);
}

TEST(SymbolMaps, Values) {
  struct Case {
    const ht::THtCMap& Map;
    uint32_t Code, Value;
  };
  // 0x1F589 does not fit in 16 bits: the maps give whole code points, not UTF-16 units like the
  // glyph name functions above.
  const Case cases[] = {
      {ht::DingbatsMap(), 0x21, 0x2701},  {ht::PDFDocMap(), 0x18, 0x02D8},
      {ht::PDFDocMap(), 0x80, 0x2022},    {ht::PDFDocMap(), 0xA0, 0x20AC},
      {ht::PDFDocMap(), 0x41, 0x41},      {ht::WingdingsMap(), 0x6C, 0x25CF},
      {ht::WingdingsMap(), 0xA7, 0x25AA}, {ht::WingdingsMap(), 0x21, 0x1F589},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(c.Map.Decode(c.Code), c.Value);
  }
  EXPECT_EQ(ht::PDFDocMap().Find(0x7F), nullptr);
  for (const ht::THtCMap* m : {&ht::DingbatsMap(), &ht::PDFDocMap(), &ht::WingdingsMap()}) {
    const auto& l = m->List();
    ASSERT_FALSE(l.empty());
    // Strictly rising starts also exclude two records that begin at the same code.
    for (size_t i = 1; i < l.size(); ++i) EXPECT_LT(l[i - 1].CStart, l[i].CStart);
  }
}

TEST(UnicodeTables, ScriptsAndJoining) {
  struct Case {
    uint32_t Cp;
    const char* Script;
    bool Rtl;
    char Joining;
  };
  // Joining is the letter of the Unicode joining type, 0 for none. 0x0300 and 0x200D, which
  // Unicode lists as Inherited, count as Common here.
  const Case cases[] = {
      {0x0628, "Arabic", true, 'D'},  {0x0627, "Arabic", true, 'R'},
      {0x0041, "Latin", false, 0},    {0x0416, "Cyrillic", false, 0},
      {0x05D0, "Hebrew", true, 0},    {0x3042, "Hiragana", false, 0},
      {0x30A2, "Katakana", false, 0}, {0x4E00, "Han", false, 0},
      {0x0020, "Common", false, 0},   {0x200D, "Common", false, 'C'},
      {0x0300, "Common", false, 'T'}, {0xFFFF, "Common", false, 0},
      {0x1F600, "Common", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Cp);
    const ht::TScriptRec& s = ht::ScriptTable[size_t(ht::ScriptOf(c.Cp))];
    EXPECT_STREQ(s.Name, c.Script);
    EXPECT_EQ(s.RightToLeft, c.Rtl);
    EXPECT_EQ(ht::JoiningTypeOf(c.Cp), uint8_t(c.Joining));
  }
  // The table ends at 0xFFFE, so the rows 0xFFFF and 0x1F600 above lie past it, and JoiningTypeOf
  // must still answer 0 for them.
  EXPECT_EQ(ht::JoiningTypes().size(), 65535u);
  EXPECT_EQ(ht::ScriptOfChar()[0x0628], 6);
  // Tags: first character lowest.
  EXPECT_EQ(ht::ScriptTags()[1], uint32_t('l' | 'a' << 8 | 't' << 16 | 'n' << 24));
  // A three-letter tag is padded with a space at its end: this one is 0x206F616C, with the l in
  // the lowest byte.
  EXPECT_EQ(ht::ScriptTags()[20], uint32_t('l' | 'a' << 8 | 'o' << 16 | ' ' << 24));
}

TEST(UnicodeTables, BuiltOnceForAllThreads) {
  std::vector<std::thread> threads;
  std::vector<const ht::TAdobeGlyphList*> seen(8);
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] { seen[i] = &ht::GlyphList(); });
  for (auto& t : threads) t.join();
  // A second list built by a racing thread would show up as a different address.
  for (const auto* p : seen) EXPECT_EQ(p, seen[0]);
}

}  // namespace
