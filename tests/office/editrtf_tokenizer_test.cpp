// The RTF tokenizer under the editor import's rules: the token kinds, texts and
// parameters the import reads, its parameter cut at 214748364, the word "u" and the
// skipping of its fallback characters.
#include <gtest/gtest.h>

#include <string>

#include "../test_util.h"
#include "core/encoding/codepage.h"
#include "office/rtf/rtf_tokenizer.h"
#include "rtf_test_util.h"

using namespace ht;

namespace {

using rtftest::Tokens;

std::string EditorTokens(const std::string& rtf, int32_t codePage = 0,
                         const TRTFFont* font = nullptr) {
  TRTFTokenizer t(TBytes(rtf.begin(), rtf.end()), TRTFTokenRules::Editor);
  t.CodePage = codePage;
  t.Font = font;
  return Tokens(t);
}

TEST(EditRTFTokenizer, Cases) {
  const TRTFFont symbol{u"Symbol", 2};
  const struct {
    const char* Rtf;
    int32_t CodePage;
    const TRTFFont* Font;
    const char* Want;
  } cases[] = {
      {"{\\rtf1 a}", 0, nullptr, "0:{|4:rtf=1|2:a|1:}"},
      {"\\par x", 0, nullptr, "4:par=-1|2:x"},
      {"\\b0\\i", 0, nullptr, "4:b=0|4:i=-1"},
      {"ab\\'e4\\'f6cd", 1252, nullptr, "3:abU+00E4U+00F6cd"},
      {"\\'41", 0, &symbol, "3:U+0391"},
      {"a\\{b\\}c\\\\d", 0, nullptr, "2:a{b}c\\d"},
      {"x\\~y", 0, nullptr, "2:xU+00A0y"},
      {"\\~ y", 0, nullptr, "5:~|2:y"},
      {"a\\_b\\-c", 0, nullptr, "2:a_b-c"},
      {"line one\r\nline two", 0, nullptr, "2:line oneline two"},
      {"\\htmlrtf {\\b x}\\htmlrtf0 y", 0, nullptr, "4:htmlrtf=0|2:y"},
      {"\\fs123456789012", 0, nullptr, "4:fs=1234567890|2:12"},
      {"\\fs999999999999", 0, nullptr, "4:fs=999999999|2:999"},
      {"\\u1078?", 0, nullptr, "4:u=1078|2:?"},
      {"\\u-3913 x", 0, nullptr, "4:u=-3913|2:x"},
      {"", 0, nullptr, ""},
      // Line ends before a token are passed over, after a word, "\\*" or "}" alike.
      {"\\par\r\nx", 0, nullptr, "4:par=-1|2:x"},
      {"{\\*\r\n\\themedata 50}", 0, nullptr, "0:{|5:*|4:themedata=-1|2:50|1:}"},
      {"}\r\n;\n\r\\b", 0, nullptr, "1:}|7:;|4:b=-1"},
      {"\\b\r\n", 0, nullptr, "4:b=-1"},
      // 0xF0 of the Symbol font is the euro in the import.
      {"\\'f0\\'66\\'6a\\'7e", 0, &symbol, "3:U+20ACU+03C6U+03D5U+223C"},
  };
  for (const auto& c : cases) EXPECT_EQ(EditorTokens(c.Rtf, c.CodePage, c.Font), c.Want) << c.Rtf;
}

// After the word "u" the import asks the tokenizer to skip the fallback: "uc" counts
// characters, a hexadecimal escape counting as one.
TEST(EditRTFTokenizer, UnicodeFallback) {
  const struct {
    const char* Rtf;
    int32_t Tail;
    const char* Rest;
  } cases[] = {
      {"\\u1078\\'e6z", 1, "2:z"}, {"\\u1078?z", 1, "2:z"}, {"\\u1078\\'e6\\'e6z", 2, "2:z"},
      {"\\u1078 x", 0, "2:x"},     {"\\u1078\\'e", 1, ""},
  };
  for (const auto& c : cases) {
    const std::string rtf = c.Rtf;
    TRTFTokenizer t(TBytes(rtf.begin(), rtf.end()), TRTFTokenRules::Editor);
    t.UnicodeSymbolTail = c.Tail;
    ASSERT_TRUE(t.NextToken());
    EXPECT_EQ(t.Text, u"u");
    t.SkipUnicodeFallback();
    EXPECT_EQ(Tokens(t), c.Rest) << c.Rtf;
  }
}

// The Symbol table of the import: the 8-bit codes and their private-use copies, with
// the differences between the two halves.
TEST(EditRTFTokenizer, SymbolTable) {
  const struct {
    uint32_t Code, Want;
  } cases[] = {
      {0x41, 0x0391},   {0x61, 0x03B1},   {0x4A, 0x03D1},   {0x22, 0x2200},   {0x24, 0x2203},
      {0x2D, 0x2212},   {0x40, 0x2245},   {0xA5, 0x221E},   {0xAE, 0x2192},   {0xB4, 0x00D7},
      {0xB7, 0x2022},   {0xD6, 0x221A},   {0xE5, 0x2211},   {0xA7, 0x2663},   {0xAA, 0x2660},
      {0xE6, 0x239B},   {0xFE, 0x23AD},   {0x66, 0x03C6},   {0x6A, 0x03D5},   {0x7E, 0x223C},
      {0xF0, 0x20AC},   {0xF020, 0x20},   {0xF022, u'"'},   {0xF02D, u'-'},   {0xF05B, u'['},
      {0xF041, 0x0391}, {0xF061, 0x03B1}, {0xF066, 0x03D5}, {0xF06A, 0x03C6}, {0xF07E, u'~'},
      {0xF0A0, 0x20AC}, {0xF0E5, 0x2211}, {0xF0F0, 0xF0F0}, {0xF07F, 0xF07F}, {0x7F, 0x7F},
      {0x100, 0x100},   {0xFF, 0xFF},     {0xF0FF, 0xF0FF}, {0x1F, 0x1F},
  };
  for (const auto& c : cases)
    EXPECT_EQ(editrtf::SymbolToUnicode(c.Code), c.Want) << std::hex << c.Code;
}

// The converter's rules stay as they were: \uN is its character, parameters are not
// cut and "\_" is a hyphen.
TEST(EditRTFTokenizer, ConverterRulesUnchanged) {
  const std::string rtf = "\\u1078?\\fs123456789012 a\\_b";
  TRTFTokenizer t(TBytes(rtf.begin(), rtf.end()));
  t.UnicodeSymbolTail = 1;
  EXPECT_EQ(Tokens(t), "3:U+0436|4:fs=123456789012|2:a-b");
  // A line end after a word comes to the converter as an empty text; after "{" it is
  // passed over.
  const std::string lines = "\\par\r\n\\b{\r\nx";
  TRTFTokenizer c(TBytes(lines.begin(), lines.end()));
  EXPECT_EQ(Tokens(c), "4:par=-1|2:|4:b=-1|0:{|2:x");
}

}  // namespace
