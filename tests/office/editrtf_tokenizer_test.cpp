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

// The converter's rules stay as they were: \uN is its character, parameters are not
// cut and "\_" is a hyphen.
TEST(EditRTFTokenizer, ConverterRulesUnchanged) {
  const std::string rtf = "\\u1078?\\fs123456789012 a\\_b";
  TRTFTokenizer t(TBytes(rtf.begin(), rtf.end()));
  t.UnicodeSymbolTail = 1;
  EXPECT_EQ(Tokens(t), "3:U+0436|4:fs=123456789012|2:a-b");
}

}  // namespace
