// The cheap text keys against ICU's own root-collator keys over a large random
// corpus of ASCII text: every pair must order the same way.
#include <gtest/gtest.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <memory>
#include <random>

#include "sql/execution/sql_collation.h"

namespace {

using namespace ht;

struct Icu {
  UCollator* c = nullptr;
  Icu() {
    UErrorCode status = U_ZERO_ERROR;
    c = ucol_open("", &status);
  }
  ~Icu() { ucol_close(c); }
  std::string Key(const String& s) const {
    std::string key(s.size() * 8 + 32, '\0');
    const int32_t n =
        ucol_getSortKey(c, reinterpret_cast<const UChar*>(s.data()), int32_t(s.size()),
                        reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    key.resize(size_t(n));
    return key;
  }
};

int Sign(int v) {
  return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Texts of every ASCII character, weighted towards letters, digits, blanks and
// punctuation, with a few controls (ignorable ones among them).
std::vector<String> Corpus(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  const std::string common =
      "aAbBzZyY09 _-.,;:!?'\"()[]{}@*/\\&#%`^+<=>|~$\t\r\n";
  std::vector<String> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    String s;
    const size_t len = rng() % 9;
    for (size_t k = 0; k < len; ++k) {
      const uint32_t pick = rng() % 10;
      if (pick < 5)
        s.push_back(Char(common[rng() % common.size()]));
      else if (pick < 9)
        s.push_back(Char(0x20 + rng() % 95));
      else
        s.push_back(Char(rng() % 128));
    }
    out.push_back(s);
  }
  return out;
}

TEST(SqlCollation, CheapKeysOrderAsIcuKeys) {
  Icu icu;
  ASSERT_NE(icu.c, nullptr);
  const std::vector<String> texts = Corpus(200000, 11);
  std::vector<std::string> icuKeys, cheap;
  for (const String& s : texts) {
    icuKeys.push_back(icu.Key(s));
    std::string k;
    ASSERT_TRUE(AsciiCollationKey(s, k)) << "not covered";
    cheap.push_back(k);
  }
  // Random pairs, and neighbours in ICU's order (where near ties live).
  std::mt19937 rng(3);
  int bad = 0;
  auto check = [&](size_t a, size_t b) {
    const int want = Sign(icuKeys[a].compare(icuKeys[b]));
    const int got = Sign(cheap[a].compare(cheap[b]));
    const int direct = CollateTexts(texts[a], texts[b]);
    if ((want != got || want != direct) && ++bad < 10)
      ADD_FAILURE() << "texts " << a << " and " << b << ": ICU " << want << ", cheap key " << got
                    << ", compare " << direct;
  };
  for (int i = 0; i < 400000; ++i) check(rng() % texts.size(), rng() % texts.size());
  std::vector<size_t> order(texts.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return icuKeys[a] < icuKeys[b]; });
  for (size_t i = 1; i < order.size(); ++i) check(order[i - 1], order[i]);
  EXPECT_EQ(bad, 0);
}

TEST(SqlCollation, TextOutsideTheTableTakesTheCollator) {
  std::string k;
  EXPECT_FALSE(AsciiCollationKey(u"caf\u00e9", k));
  EXPECT_FALSE(HasAsciiCollationKey(u"\u0416"));
  // Collator order beside the cheap path: e sorts before e-acute before f.
  EXPECT_LT(CollateTexts(u"e", u"\u00e9"), 0);
  EXPECT_LT(CollateTexts(u"\u00e9", u"f"), 0);
  EXPECT_LT(CollateTexts(u"a", u"B"), 0);
  EXPECT_LT(CollateTexts(u"a", u"A"), 0);
  EXPECT_EQ(CollateTexts(u"a\u0001", u"a"), 0);
}

}  // namespace
