// The RTF tokenizer: token kinds, texts and parameters, the decoding of 8-bit text
// through the document, font and process code pages, \uN with its fallback, the
// text escapes and the HTML-only stretches.
#include <gtest/gtest.h>

#include <string>

#include "../test_util.h"
#include "core/encoding/codepage.h"
#include "office/rtf/rtf_tokenizer.h"
#include "rtf_test_util.h"

using namespace ht;

namespace {

using rtftest::Tokens;


TBytes Bytes(const std::string& s) {
  return TBytes(s.begin(), s.end());
}

std::string Tokens(const std::string& rtf, int32_t codePage = 0, int32_t tail = 0,
                   const TRTFFont* font = nullptr) {
  TRTFTokenizer t(Bytes(rtf));
  t.CodePage = codePage;
  t.UnicodeSymbolTail = tail;
  t.Font = font;
  return Tokens(t);
}

class RTFTokenizer : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = AnsiCodePage();
    SetAnsiCodePage(1251);
  }
  void TearDown() override { SetAnsiCodePage(saved_); }
  int32_t saved_ = 0;
};

struct TokenCase {
  const char* Rtf;
  int32_t CodePage;
  int32_t Tail;
  const char* Want;
};

TEST_F(RTFTokenizer, TokensOfTable) {
  const TokenCase cases[] = {
      // Both digit cases decode alike, two escapes in one character token.
      {"{\\rtf1\\ansi\\ansicpg1251 \\'e0\\'E0}", 0, 0,
       "0:{|4:rtf=1|4:ansi=-1|4:ansicpg=1251|3:U+0430U+0430|1:}"},
      {"\\u1072?", 0, 0, "3:U+0430|2:?"},
      {"\\u1072?", 0, 1, "3:U+0430"},
      {"\\u-4064?", 0, 0, "3:U+F020|2:?"},
      {"\\u65504 x", 0, 0, "3:U+FFE0|2:x"},
      // At the very end of the data \\u stays a word.
      {"\\u1072", 0, 0, "4:u=1072"},
      {"\\u x", 0, 0, "3:U+FFFF|2:x"},
      // With one fallback unit, an escape goes whole, a word loses its backslash.
      {"\\u1072\\'e0z", 0, 1, "3:U+0430|2:z"},
      {"\\u1072\\par", 0, 1, "3:U+0430|2:par"},
      {"\\u1072ab", 0, 3, "3:U+0430"},
      {"\\uc2\\u1072\\'3f\\'3fz", 0, 2, "4:uc=2|3:U+0430|2:z"},
      {"a\\{b\\}\\\\c", 0, 0, "2:a{b}\\c"},
      {"a\\~b", 0, 0, "2:aU+00A0b"},
      {"a\\-b", 0, 0, "2:a-b"},
      {"a\\_b", 0, 0, "2:a-b"},
      {"a\\*b\\:c\\|d", 0, 0, "2:a*b:c|d"},
      // At the start of a token these are control symbols.
      {"\\~\\-\\*\\_", 0, 0, "5:~|5:-|5:*|5:_"},
      {"\\\\x", 0, 0, "2:\\x"},
      {"ab\r\ncd\n\ne\rf", 0, 0, "2:abcdef"},
      {"{\r\n\r\nx}", 0, 0, "0:{|2:x|1:}"},
      {"abc;def", 0, 0, "2:abc;def"},
      {";abc", 0, 0, "7:;|2:abc"},
      {"a\\htmlrtf {\\b x}\\par\\htmlrtf0 b", 0, 0, "2:a|4:htmlrtf=0|2:b"},
      {"\\htmlrtf1 gone\\htmlrtf0\\b", 0, 0, "4:htmlrtf=0|4:b=-1"},
      {"\\htmlrtf gone to the end", 0, 0, ""},
      {"\\b-1 \\b \\b0\\fs24x", 0, 0, "4:b=-1|4:b=-1|4:b=0|4:fs=24|2:x"},
      {"\\b-x", 0, 0, "4:b=0|2:x"},
      {"\\fs99999999999999999999999 x", 0, 0, "4:fs=9223372036854775807|2:x"},
      {"\\fs-99999999999999999999999", 0, 0, "4:fs=-9223372036854775807"},
      {"\\par\r\nNext", 0, 0, "4:par=-1|2:Next"},
      {"\\'4", 0, 0, "3:4"},
      {"\\'zzq", 0, 0, "3:zzq"},
      {"\\'e0 \\'e1 x", 0, 0, "3:U+0430 U+0431 x"},
      {"\\", 0, 0, "5:"},
      {"a\\", 0, 0, "2:a|5:"},
      {"\\'", 0, 0, "3:"},
      // Plain bytes widen without a code page, escapes use the ANSI page (1251).
      {"\xE9\\'e9", 0, 0, "3:U+00E9U+0439"},
      {"\xE9\\'e9", 1252, 0, "3:U+00E9U+00E9"},
      {"\xE0\\'e0", 1251, 0, "3:U+0430U+0430"},
      // A double-byte character split over two escapes.
      {"\\'82\\'a0", 932, 0, "3:U+3042"},
      // A page the platform lacks widens one character per byte.
      {"\xE9\\'e9", 445, 0, "3:U+00E9U+00E9"},
      // Symbol charset: every byte through the Symbol map.
      {"a\\'61", 2, 0, "3:U+03B1U+03B1"},
  };
  for (const TokenCase& c : cases) {
    EXPECT_EQ(Tokens(c.Rtf, c.CodePage, c.Tail), c.Want) << c.Rtf;
  }
}

TEST_F(RTFTokenizer, NulEndsARun) {
  EXPECT_EQ(Tokens(std::string("ab\0cd", 5)), "2:ab|2:cd");
}

TEST_F(RTFTokenizer, FontCodePageComesFirst) {
  TRTFFont greek{u"Greek", 1253};
  EXPECT_EQ(Tokens("\xE1\\'e1", 1251, 0, &greek), "3:U+03B1U+03B1");
  TRTFFont plain{u"Arial", 0};
  EXPECT_EQ(Tokens("\xE9\\'e9", 0, 0, &plain), "3:U+00E9U+0439");
  TRTFFont wingdings{u"Wingdings", 2};
  EXPECT_EQ(Tokens("\\u-3999?", 0, 0, &wingdings), "3:U+03B1|2:?");
  EXPECT_EQ(Tokens("\\u-3999?", 0, 0, &plain), "3:U+F061|2:?");
}

TEST_F(RTFTokenizer, EndOfData) {
  TRTFTokenizer t(Bytes("{x}"));
  EXPECT_FALSE(t.Empty);
  EXPECT_TRUE(t.NextToken());
  EXPECT_TRUE(t.NextToken());
  EXPECT_TRUE(t.NextToken());
  EXPECT_EQ(t.Kind, TRTFTokenKind::GroupEnd);
  EXPECT_FALSE(t.NextToken());
  EXPECT_TRUE(t.Empty);
  EXPECT_EQ(t.Kind, TRTFTokenKind::Text);
  EXPECT_TRUE(t.Text.empty());
  EXPECT_FALSE(t.NextToken());
  TRTFTokenizer none(TBytes{});
  EXPECT_FALSE(none.NextToken());
  EXPECT_TRUE(none.Empty);
}

TEST(RTFCodePages, CharsetsAndLanguages) {
  const std::pair<int64_t, int32_t> charsets[] = {
      {0, 1252},   {1, 0},      {2, 2},     {77, 10000}, {128, 932}, {136, 950}, {161, 1253},
      {204, 1251}, {238, 1250}, {255, 850}, {3, 0},      {-1, 0},    {300, 0},
  };
  for (auto [charset, cp] : charsets) EXPECT_EQ(CharsetToCodePage(charset), cp) << charset;
  const std::pair<int64_t, int32_t> languages[] = {
      {1049, 1251}, {1033, 1252}, {1032, 1253}, {1041, 932}, {2052, 20936},
      {1093, 445},  {1077, 435},  {1078, 1252}, {0, 0},      {99999, 0},
  };
  for (auto [lang, cp] : languages) EXPECT_EQ(LanguageToCodePage(lang), cp) << lang;
}

}  // namespace
