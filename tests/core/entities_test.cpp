// The entity table and its two dictionaries.
#include "core/html/entities.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using ht::EntityDictionary;
using ht::EntityReverseDictionary;

TEST(Entities, FindEntityIsCaseSensitive) {
  const auto& d = EntityDictionary();
  EXPECT_EQ(d.FindEntity(u"amp"), 38u);
  EXPECT_EQ(d.FindEntity(u"AMP"), 38u);
  EXPECT_EQ(d.FindEntity(u"Amp"), 0u);
  EXPECT_EQ(d.FindEntity(u"acE"), 0x223Eu);  // two code points: the first is kept
  EXPECT_EQ(d.FindEntity(u"Ascr"), 0x1D49Cu);
  EXPECT_EQ(d.FindEntity(u"nbsp"), 0xA0u);
  EXPECT_EQ(d.FindEntity(u"amp;"), 0u);
  EXPECT_EQ(d.FindEntity(u""), 0u);
  // A name inside a longer text, given as a character range.
  const ht::String text = u"a &lt;b&gt;";
  EXPECT_EQ(d.FindEntity(text.data() + 3, 2), u'<');
  EXPECT_EQ(d.FindEntity(text.data() + 3, 3), 0u);
  EXPECT_EQ(d.FindEntity(nullptr, 0), 0u);
  EXPECT_EQ(d.FindEntity(text.data(), -1), 0u);
}

TEST(Entities, TableOrderAndDictionaryAgree) {
  EXPECT_EQ(EntityDictionary().Count(), 2125);
  EXPECT_TRUE(EntityDictionary().Slots().Validate());
  EXPECT_TRUE(EntityReverseDictionary().Slots().Validate());
  // Alphabetical ignoring case; upper-case forms before their lower-case twins.
  EXPECT_TRUE(std::is_sorted(std::begin(ht::kHtEntities), std::end(ht::kHtEntities),
                             [](const ht::THtEntity& a, const ht::THtEntity& b) {
                               const int c = ht::CompareTextAscii(a.Name, b.Name);
                               return c != 0 ? c < 0 : a.Name < b.Name;
                             }));
  for (const auto& e : ht::kHtEntities)
    EXPECT_EQ(EntityDictionary().FindEntity(e.Name), e.Code) << ht::StringToUtf8(e.Name);
}

TEST(Entities, ReverseDictionary) {
  const auto& r = EntityReverseDictionary();
  EXPECT_EQ(r.FindEntity(0xE9), nullptr);    // Latin-1: written as itself
  EXPECT_EQ(r.FindEntity(0x0410), nullptr);  // Cyrillic
  EXPECT_EQ(r.FindEntity(0x2014), nullptr);  // general punctuation
  EXPECT_EQ(r.FindEntity(0x26), nullptr);
  ASSERT_NE(r.FindEntity(0x20AC), nullptr);  // just past the excluded punctuation block
  EXPECT_EQ(r.FindEntity(0x20AC)->Name, u"euro");
  ASSERT_NE(r.FindEntity(0x2192), nullptr);
  EXPECT_EQ(r.FindEntity(0x2192)->Name, u"rarr");  // before RightArrow, rightarrow, srarr...
  ASSERT_NE(r.FindEntity(0x2135), nullptr);
  EXPECT_EQ(r.FindEntity(0x2135)->Name, u"alefsym");
  ASSERT_NE(r.FindEntity(0x1D49C), nullptr);
  EXPECT_EQ(r.FindEntity(0x1D49C)->Name, u"Ascr");
  EXPECT_EQ(r.FindEntity(0x10FFFF), nullptr);

  // A name for two code points is never written for the first alone: U+219D is
  // "rarrw", not "nrarrw" (U+219D U+0338).
  ASSERT_NE(r.FindEntity(0x219D), nullptr);
  EXPECT_EQ(r.FindEntity(0x219D)->Name, u"rarrw");

  // Every code point with a name: the first name in table order that stands for it
  // alone, unless excluded.
  int32_t expected = 0;
  for (const auto& e : ht::kHtEntities) {
    const auto it =
        std::find_if(std::begin(ht::kHtEntities), std::end(ht::kHtEntities),
                     [&](const ht::THtEntity& x) { return x.Code == e.Code && x.Second == 0; });
    const auto* first = it == std::end(ht::kHtEntities) ? nullptr : &*it;
    const bool excluded = e.Code <= 0xFF || (e.Code >= 0x100 && e.Code <= 0x24F) ||
                          (e.Code >= 0x370 && e.Code <= 0x4FF) ||
                          (e.Code >= 0x530 && e.Code <= 0x74F) ||
                          (e.Code >= 0x2000 && e.Code <= 0x209F);
    EXPECT_EQ(r.FindEntity(e.Code), excluded ? nullptr : first) << ht::StringToUtf8(e.Name);
    if (!excluded && first == &e) ++expected;
  }
  EXPECT_EQ(r.Count(), expected);
}

TEST(Entities, InitIsRepeatable) {
  ht::InitEntityDictionaries();
  ht::InitEntityDictionaries();
  EXPECT_EQ(&EntityDictionary(), &EntityDictionary());
  EXPECT_EQ(EntityDictionary().FindEntity(u"hellip"), 0x2026u);
}

}  // namespace
