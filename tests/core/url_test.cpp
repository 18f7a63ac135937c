/*
 * Tests form-style URL escapes in both directions. HtEncodeUrl and URLDecode are first checked
 * against tables of literal results, then against each other on seeded random strings. Text passes
 * through UTF-8 on the way, so one character can take several escapes.
 */
#include "core/encoding/url.h"

#include <gtest/gtest.h>

#include <random>

namespace ht {
namespace {

TEST(HtEncodeUrl, EscapesLikeFormEncoding) {
  struct Case {
    String in;
    const char16_t* out;
  } cases[] = {
      {u" ", u"+"},
      {u"/", u"%2f"},
      {u"\u00E9", u"%c3%a9"},
      {u"Az09-_.!*~\\()", u"Az09-_.!*~\\()"},
      {u"a=b&c?d#e%", u"a%3db%26c%3fd%23e%25"},
      {u"\u20AC", u"%e2%82%ac"},
      {u"\U0001F600", u"%f0%9f%98%80"},
      {String(1, Char(0xD83D)) + u"x", u"%ef%bf%bdx"},  // lone surrogate as U+FFFD
      {String(1, u'\0'), u"%00"},
      {u"\u007F\u0080\u07FF\u0800\uFFFF", u"%7f%c2%80%df%bf%e0%a0%80%ef%bf%bf"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtEncodeUrl(c.in), c.out) << StringToUtf8(c.out);
}

TEST(URLDecode, ReversesEscapes) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"a+b%20c%%", u"a b c%"},
      {u"%C3%A9", u"\u00E9"},
      {u"%c3%a9", u"\u00E9"},
      {u"abc%", u"abc"},   // "%" at the end stops
      {u"abc%4", u"abc"},  // "%" and one digit at the end stop
      {u"%zz", u"%zz"},    // not an escape: kept
      {u"%4z", u"%4z"},
      {u"%%41", u"%41"},
      {u"\u00E9\u0416+x", u"\u00E9\u0416 x"},  // unescaped text keeps its characters
      {u"%ff%41", u"\uFFFDA"},                 // ill-formed UTF-8 becomes U+FFFD
      {u"%F0%9F%98%80", u"\U0001F600"},
      {u"", u""},
  };
  // A doubled percent sign gives one, and what follows it stays as it is: "%%41" becomes "%41",
  // not "%A".
  for (const auto& c : cases) EXPECT_EQ(URLDecode(c.in), c.out) << StringToUtf8(c.in);
}

TEST(Url, DecodeUndoesEncodeOnRandomText) {
  std::mt19937 rng(3);
  // Plus and percent have a meaning to the decoder, so they survive only if the encoder escapes
  // them. Lone surrogates are left out because they would come back as U+FFFD.
  const Char pool[] = {u'a', u' ', u'+', u'%', u'/', u'\u00E9', u'\u0416', u'\u20AC', u'~'};
  for (int k = 0; k < 2000; ++k) {
    String s(rng() % 30, u'\0');
    for (auto& c : s) c = pool[rng() % std::size(pool)];
    // Appended whole, as picking single units could split the pair.
    if (k % 3 == 0) s += u"\U0001F600";
    ASSERT_EQ(URLDecode(HtEncodeUrl(s)), s);
  }
}

}  // namespace
}  // namespace ht
