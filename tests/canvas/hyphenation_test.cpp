// Hyphenation dictionaries and the Russian syllable rules.
#include <gtest/gtest.h>

#include <string>

#include "canvas/hyphenation.h"
#include "core/encoding/codepage.h"

namespace ht {
namespace {

class Hyphenation : public testing::Test {
 protected:
  // GetLanguage hands out one shared object per name, so words loaded here would still be there
  // for the next test. References taken before this call must not be used after it.
  void TearDown() override { THtLanguage::FreeLanguages(); }
};

TEST_F(Hyphenation, RussianRules) {
  THtLanguage& ru = THtLanguage::GetLanguage(u"ru");
  // A position is the 1-based number of the letter that starts the next part: МА-МА gives 3,
  // ЗАЙ-КА gives 4, and the one-vowel ДОМ gives none.
  struct Case {
    const char16_t* word;
    TCardinalArray positions;
  };
  for (const Case& c : {Case{u"МАМА", {3}},
                        {u"КОШКА", {3}},
                        {u"АРКА", {3}},
                        {u"ОЗЕРО", {4}},
                        {u"ЗАЙКА", {4}},
                        {u"мама", {3}},
                        {u"ДОМ", {}},
                        {u"КРАСНЫЙ", {4}}})
    EXPECT_EQ(ru.GetHyphenationPositions(c.word), c.positions) << StringToUtf8(c.word);
  // Names are matched with case: "RU" is another language object, without the Russian rules.
  EXPECT_TRUE(THtLanguage::GetLanguage(u"RU").GetHyphenationPositions(u"МАМА").empty());
  EXPECT_NE(&THtLanguage::GetLanguage(u"ru"), &THtLanguage::GetLanguage(u"RU"));
  EXPECT_EQ(&THtLanguage::GetLanguage(u"ru"), &ru);
}

TEST_F(Hyphenation, DictionaryLines) {
  THtLanguage& en = THtLanguage::GetLanguage(u"xx");
  en.LoadHyphenationfromStream(
      StringToUtf8(u"слово сло-во\r\nсессия сес-си-я\nкот ко-т\nсессия се-ссия\nbad ba-d-----\n"));
  EXPECT_EQ(en.GetHyphenationPositions(u"слово"), (TCardinalArray{4}));
  EXPECT_EQ(en.GetHyphenationPositions(u"СЕССИЯ"), (TCardinalArray{3}));  // the later line wins
  EXPECT_TRUE(en.GetHyphenationPositions(u"кот").empty());                // three letters
  // Hyphens that point past the word are dropped.
  en.LoadHyphenationfromStream("word wo-r-d-------\n");
  // The hyphens after "d" would give position 5, but the word has four letters.
  EXPECT_EQ(en.GetHyphenationPositions(u"WORD"), (TCardinalArray{3, 4}));
  THtLanguage& two = THtLanguage::GetLanguage(u"yy");
  two.LoadHyphenationfromStream(StringToUtf8(u"сессия сес-си-я"));
  // The last line counts without a line end, and "yy" keeps its own сес-си-я although "xx" has
  // се-ссия.
  EXPECT_EQ(two.GetHyphenationPositions(u"сессия"), (TCardinalArray{4, 6}));
}

TEST_F(Hyphenation, EncodingsOfDictionaries) {
  const String line = u"слово сло-во\r\n";
  std::string utf16 = "\xFF\xFE";
  for (Char c : line) utf16 += std::string{char(c & 0xFF), char(c >> 8)};
  const std::string ansi = EncodeCodePage(line, 1251);
  for (const std::string& bytes : {"\xEF\xBB\xBF" + StringToUtf8(line), utf16, ansi}) {
    THtLanguage& l = THtLanguage::GetLanguage(u"enc");
    l.LoadHyphenationfromStream(bytes);
    EXPECT_EQ(l.GetHyphenationPositions(u"СЛОВО"), (TCardinalArray{4}));
    // Without this, the word loaded in the first encoding would also satisfy the checks for the
    // next two.
    THtLanguage::FreeLanguages();
  }
}

}  // namespace
}  // namespace ht
