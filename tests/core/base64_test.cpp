/*
 * Checks Base64 encoding without line breaks, the MIME form with them, and the lenient decoder.
 * Fixed vectors pin the alphabet and the padding; random input then compares the public encoder
 * with base64_detail::EncodeScalar and sends bytes through encoder and decoder and back. Text goes
 * through UTF-8 on both ways, so the string calls are checked with Cyrillic letters.
 */
#include "core/encoding/base64.h"

#include <gtest/gtest.h>

#include <random>

namespace ht {
namespace {

std::string AsString(const TBytes& b) {
  return std::string(b.begin(), b.end());
}

// The prefixes of "foobar" end in groups of one, two and three bytes. "f" is 01100110, which
// splits into 011001 (25, "Z") and 100000 (32, "g"), and two "=" fill the group.
TEST(Base64, KnownVectors) {
  struct Case {
    const char* in;
    const char16_t* out;
  } cases[] = {{"", u""},
               {"f", u"Zg=="},
               {"fo", u"Zm8="},
               {"foo", u"Zm9v"},
               {"foob", u"Zm9vYg=="},
               {"fooba", u"Zm9vYmE="},
               {"foobar", u"Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(BytesToBase64NoWrap(std::string_view(c.in)), c.out);
    EXPECT_EQ(AsString(Base64DecodetoBytes(c.out)), c.in);
  }
  // These bytes split into the values 62, 63, 62, 63, the last two characters of the alphabet.
  EXPECT_EQ(BytesToBase64NoWrap(std::string("\xFB\xFF\xBF", 3)), u"+/+/");
}

TEST(Base64, OutputLengths) {
  // Each started group of three bytes gives four characters: 13 bytes make five groups, so 20.
  const size_t lengths[][2] = {{0, 0}, {1, 4}, {2, 4}, {3, 4}, {13, 20}};
  for (auto [n, chars] : lengths) {
    const String s = BytesToBase64NoWrap(std::string(n, '\x5A'));
    EXPECT_EQ(s.size(), chars) << n;
    EXPECT_EQ(s.find(u'\n'), String::npos);
  }
  EXPECT_EQ(BytesToBase64NoWrap(std::string(1, 'x')).substr(2), u"==");
  EXPECT_EQ(BytesToBase64NoWrap(std::string(2, 'x')).substr(3), u"=");
}

TEST(Base64, VectorPathEqualsThePlainEncoder) {
  std::mt19937 rng(11);
  // Running through every length covers each possible remainder after the blocks a vector path
  // handles at once.
  for (size_t n = 0; n < 300; ++n) {
    std::string b(n, '\0');
    for (auto& c : b) c = char(rng());
    ASSERT_EQ(BytesToBase64NoWrap(b), base64_detail::EncodeScalar(b)) << n;
    ASSERT_LE(Base64DecodeBytes(b).size(), n * 3 / 4 + 2);  // any bytes decode without harm
    // From 58 bytes on the encoded text holds line breaks, so the round trip also needs the
    // decoder to skip them.
    ASSERT_EQ(AsString(Base64DecodetoBytes(BytesToBase64(b))), b) << n;
  }
}

TEST(Base64, MimeFormBreaksEvery76Characters) {
  EXPECT_EQ(BytesToBase64(std::string(57, 'a')).size(), 76u);  // exactly one line: no break
  const String two = BytesToBase64(std::string(58, 'a'));
  EXPECT_EQ(two.size(), 76u + 2 + 4);
  EXPECT_EQ(two.substr(76, 2), u"\r\n");
  const String many = BytesToBase64(std::string(1000, 'q'));
  String joined;
  size_t lines = 0;
  // The break leaves before the increment, so the last line is not counted: 1000 bytes give 1336
  // characters, which are 17 full lines and one of 44.
  for (size_t i = 0;; ++lines) {
    const size_t end = many.find(u"\r\n", i);
    const String line = many.substr(i, end == String::npos ? String::npos : end - i);
    joined += line;
    if (end == String::npos) {
      EXPECT_GT(line.size(), 0u);
      EXPECT_LE(line.size(), 76u);
      break;
    }
    EXPECT_EQ(line.size(), 76u);
    i = end + 2;
  }
  EXPECT_EQ(lines, (1336u - 1) / 76);
  EXPECT_EQ(joined, BytesToBase64NoWrap(std::string(1000, 'q')));
  EXPECT_EQ(StrToBase64(u"\u041F\u0440\u0438\u0432\u0435\u0442"), u"0J/RgNC40LLQtdGC");
  EXPECT_EQ(Base64DecodetoStr(u"0J/RgNC40LLQtdGC"), u"\u041F\u0440\u0438\u0432\u0435\u0442");
}

TEST(Base64, DecoderSkipsNoiseAndStopsAtPadding) {
  struct Case {
    const char16_t* in;
    std::string out;
  } cases[] = {
      {u"Zm9v\r\nYmFy", "foobar"},
      {u" Z m 9 v ", "foo"},
      {u"Zm9v*YmE", "fooba"},  // junk skipped, final group of 3 gives 2 bytes
      {u"Zm9vY", "foo"},       // a single leftover character gives nothing
      {u"Zg==Zm9v", "f"},      // the first "=" ends the data
      {u"====", ""},
      {u"\u0416\uFFFFZg", "f"},  // characters above U+00FF are not Base64
      {u"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AsString(Base64DecodetoBytes(c.in)), c.out) << StringToUtf8(c.in);
  // The byte overload follows the same rules: 0xFF is skipped as noise.
  EXPECT_EQ(AsString(Base64DecodeBytes(TBytes{'Z', 'g', 0xFF, '=', '='})), "f");
  EXPECT_EQ(Base64DecodetoStr(u"/w=="), u"\uFFFD");  // a lone 0xFF byte is not UTF-8
}

}  // namespace
}  // namespace ht
