// The PostScript tokenizer: one table of inputs and the tokens they give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/ps_tokenizer.h"
#include "test_util.h"

namespace {

using ht::TPSTokenKind;
using K = TPSTokenKind;

// Runs ht::TPSTokenizer over short inputs and compares every token with a table row. Tokens
// collects them until NextToken returns false, copying each into a Tok, and the table test then
// checks kind, text and number one by one. The second test calls the tokenizer itself, to cover
// line ends skipped on request, the rounded integer value and the token count.
struct Tok {
  K kind;
  std::string text;  // Text, or for strings their Data
  double number = 0;
};

std::vector<Tok> Tokens(const std::string& src) {
  const ht::TBytes b(src.begin(), src.end());
  ht::TPSTokenizer t(b);
  std::vector<Tok> out;
  // With false, line ends come back as tokens of their own, which the table relies on.
  while (t.NextToken(false)) {
    const ht::TPSToken& k = t.Token;
    Tok r{k.Kind, "", k.Number};
    if (k.Kind == K::ptString || k.Kind == K::ptHexString)
      r.text.assign(k.Data.begin(), k.Data.end());
    else
      r.text = httest::U8(k.Text);
    out.push_back(r);
  }
  // Makes sure that the loop stopped at the end of the input and not at a token in the middle.
  EXPECT_TRUE(t.EndOfInput);
  return out;
}

struct Case {
  std::string src;
  std::vector<Tok> tokens;
};

TEST(PSTokenizer, Table) {
  // Numbers follow their own limits: 1e40 drops the exponent and gives 1, decimals after the
  // seventh are cut and not rounded, and an eleventh digit starts a new number. An odd count of
  // hex digits is filled up with a zero, so <414> gives the bytes 41 and 40. A comment takes its
  // line end with it, so no ptEndOfLine follows " note".
  const Case cases[] = {
      {"1e+5", {{K::ptNumber, "1e+5", 100000}}},
      {"1e40", {{K::ptNumber, "1e40", 1}}},
      {"1e-2", {{K::ptNumber, "1e-2", 0.01}}},
      {"0.123456789", {{K::ptNumber, "0.123456789", 0.1234567}}},
      {"12345678901", {{K::ptNumber, "1234567890", 1234567890}, {K::ptNumber, "1", 1}}},
      {"+5", {{K::ptComment, ""}, {K::ptNumber, "5", 5}}},
      {"-", {{K::ptNumber, "-", 0}}},
      {"-2.5 .5", {{K::ptNumber, "-2.5", -2.5}, {K::ptNumber, ".5", 0.5}}},
      {"(a(b)c)", {{K::ptString, "a(b)c"}}},
      {"(\\101)", {{K::ptString, "A"}}},
      {"(\\q)", {{K::ptString, "q"}}},
      {"(a\\\r\nb\\n\\)\\\\)", {{K::ptString, "ab\n)\\"}}},
      {"(open", {{K::ptString, "open"}}},
      {"<414>", {{K::ptHexString, "\x41\x40"}}},
      {"<4 1 6a>", {{K::ptHexString, "Aj"}}},
      {"/A#42", {{K::ptName, "AB"}}},
      {"/a/b", {{K::ptName, "a"}, {K::ptName, "b"}}},
      {">", {{K::ptString, ""}}},
      {"<< >>", {{K::ptDictBegin, "<<"}, {K::ptDictEnd, ">>"}}},
      {"\t", {{K::ptTab, "\t"}}},
      {"a\r\nb\n",
       {{K::ptOperator, "a"}, {K::ptEndOfLine, ""}, {K::ptOperator, "b"}, {K::ptEndOfLine, ""}}},
      {"R obj endobj null stream endstream true false",
       {{K::ptRef, "R"},
        {K::ptObj, "obj"},
        {K::ptEndObj, "endobj"},
        {K::ptNull, "null"},
        {K::ptStream, "stream"},
        {K::ptEndStream, "endstream"},
        {K::ptTrue, "true"},
        {K::ptFalse, "false"}}},
      {"def{x}[y]",
       {{K::ptOperator, "def"},
        {K::ptProcBegin, "{"},
        {K::ptOperator, "x"},
        {K::ptProcEnd, "}"},
        {K::ptArrayBegin, "["},
        {K::ptOperator, "y"},
        {K::ptArrayEnd, "]"}}},
      {"-| |- | \" '",
       {{K::ptOperator, "-|"},
        {K::ptOperator, "|-"},
        {K::ptOperator, "|"},
        {K::ptOperator, "\""},
        {K::ptOperator, "'"}}},
      {"% note\n5", {{K::ptComment, " note"}, {K::ptNumber, "5", 5}}},
      {"5 % at the end", {{K::ptNumber, "5", 5}, {K::ptComment, " at the end"}}},
      {"@", {{K::ptComment, ""}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    const std::vector<Tok> got = Tokens(c.src);
    // Stops the row on a different count, so the loop below can't index past the shorter list.
    ASSERT_EQ(got.size(), c.tokens.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(int(got[i].kind), int(c.tokens[i].kind)) << i;
      EXPECT_EQ(got[i].text, c.tokens[i].text) << i;
      // Checked for every kind: the comment after "5" expects 0, so a number must not linger from
      // the token before.
      EXPECT_EQ(got[i].number, c.tokens[i].number) << i;
    }
  }
}

TEST(PSTokenizer, SkipsLineEndsOnRequestAndRoundsTheLastNumber) {
  const std::string src = "\r\n 2.5\n 3.5";
  const ht::TBytes b(src.begin(), src.end());
  ht::TPSTokenizer t(b);
  ASSERT_TRUE(t.NextToken(true));
  EXPECT_EQ(t.Token.Number, 2.5);
  // 2.5 tells the rounding rules apart, as rounding halves up would give 3; 3.5 gives 4 either
  // way.
  EXPECT_EQ(t.IntValue, 2);  // halves to even
  ASSERT_TRUE(t.NextToken(true));
  EXPECT_EQ(t.IntValue, 4);
  EXPECT_FALSE(t.NextToken(true));
  EXPECT_TRUE(t.EndOfInput);
  // Neither the skipped line ends nor the last call, which found nothing, are counted.
  EXPECT_EQ(t.TokenCount, 2);
}

}  // namespace
