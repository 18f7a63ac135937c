// JSON tokenizer, member-head reader and document walk.
#include "core/xml_json/json_tokenizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core/encoding/json_escape.h"
#include "test_util.h"

namespace {

using namespace ht;
using enum THtJSONTokenType;

using httest::U8;

// Every token of S (blanks included) as "Kind:Value" words.
std::string Tokens(const String& S) {
  THtJSONTokenizer t(S);
  std::string r;
  while (t.NextToken()) {
    if (!r.empty()) r += ' ';
    // Drops the "jt" prefix, so jtString prints as "String".
    r += U8(String(EnumName(t.TokenType)).substr(2));
    // Other kinds print without text because Value may still hold that of an earlier token: after
    // "a", a single blank leaves it at "a".
    if (t.TokenType == jtString || t.TokenType == jtIdent || t.TokenType == jtValue ||
        t.TokenType == jtNumber || t.TokenType == jtUnknown)
      r += ":" + U8(t.Value);
  }
  return r;
}

// Runs Fn and returns the message of the exception of type E it raises.
template <typename E>
std::string MessageOf(const std::function<void()>& Fn) {
  // The handler for E comes first, and any other standard exception becomes a message of its own.
  // A wrong class thus shows up as a text mismatch in the caller's comparison.
  try {
    Fn();
  } catch (const E& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("wrong exception class: ") + e.what();
  }
  return "no exception";
}

// Reads tokens until one raises, so the faulty one need not come first. Text that reads to its end
// gives "no exception".
std::string TokenizeError(const String& S) {
  return MessageOf<EHtJSONParserException>([&] {
    THtJSONTokenizer t(S);
    while (t.NextToken()) {
    }
  });
}

TEST(JSONTokenizer, TokenKindsTextAndOffsets) {
  THtJSONTokenizer t(u" [1, {'a' :true}]");
  struct Want {
    THtJSONTokenType type;
    // Offsets count from 0 and end is one past the token. They include the quotes, so 'a' spans 6
    // to 9 although its text is one character.
    int32_t start, end;
  } want[] = {{jtArrayStart, 1, 2},  {jtNumber, 2, 3},      {jtComma, 3, 4},     {jtSpace, 4, 5},
              {jtObjectStart, 5, 6}, {jtString, 6, 9},      {jtSpace, 9, 10},    {jtColon, 10, 11},
              {jtValue, 11, 15},     {jtObjectEnd, 15, 16}, {jtArrayEnd, 16, 17}};
  for (const auto& w : want) {
    ASSERT_TRUE(t.NextToken());
    EXPECT_EQ(t.TokenType, w.type);
    EXPECT_EQ(t.StartPos, w.start);
    EXPECT_EQ(t.EndPos, w.end);
  }
  // Reading the last token does not set Eof; the call that finds nothing more does.
  EXPECT_FALSE(t.Eof);
  EXPECT_FALSE(t.NextToken());
  EXPECT_TRUE(t.Eof);
  EXPECT_EQ(t.TokenType, jtArrayEnd);  // the end keeps the last token
}

// A doubled quote ends one string and starts another. A literal has to match the whole word in
// lower case: "nulls" is an identifier and "True" is unknown. An exponent without digits is not
// part of the number, so "1e" gives the number 1 and then the identifier e.
TEST(JSONTokenizer, Table) {
  struct Case {
    const char16_t* in;
    const char* tokens;
  } cases[] = {
      {u" [", "ArrayStart"},
      {u"'it''s'", "String:it String:s"},
      {u"'say \"hi\"'", "String:say \"hi\""},
      {u"\"a'b\"", "String:a'b"},
      {u"\"\\x41\\u00e9\\u00C9\"", "String:A\u00e9\u00c9"},
      {u"'\\\"\\/\\\\\\b\\f\\n\\r\\t'", "String:\"/\\\b\f\n\r\t"},
      {u"\"\\ud83d\\ude00\"", "String:\U0001F600"},
      {u"\"\\x4g\"", "String:\uFFFD"},  // not two hex digits: the replacement character
      {u"true false null", "Value:true Space Value:false Space Value:null"},
      {u"True", "Unknown:True"},
      {u"abc-1 _x9 a\u0416b", "Ident:abc-1 Space Ident:_x9 Space Ident:a\u0416b"},
      {u"\u0416x", "Unknown:\u0416x"},
      {u"+1 /x", "Unknown:+1 Space Unknown:/x"},
      {u"-0.5 12 1e3 2.5E-2 0",
       "Number:-0.5 Space Number:12 Space Number:1e3 Space Number:2.5E-2 Space Number:0"},
      {u"1e", "Number:1 Ident:e"},
      {u"nulls", "Ident:nulls"},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.in), c.tokens) << U8(c.in);
}

TEST(JSONTokenizer, NumberValues) {
  struct Case {
    const char16_t* in;
    double value;
  } cases[] = {
      {u"-0.5", -0.5},
      {u"12", 12},
      {u"1e3", 1000},
      {u"2.5E-2", 0.025},
      {u"0.123456789012", 0.123456789012},  // more than seven fraction digits, exactly
      {u"12345678901234567890", 12345678901234567890.0},
      {u"-0", -0.0},
      {u"1E+2", 100},
      {u"5e-324", 5e-324},
  };
  for (const auto& c : cases) {
    THtJSONTokenizer t(c.in);
    ASSERT_TRUE(t.NextToken()) << U8(c.in);
    EXPECT_EQ(t.TokenType, jtNumber);
    EXPECT_EQ(t.Value, c.in);
    // Compared without tolerance, so the conversion must give the very double the compiler gives
    // for the same literal, down to 5e-324.
    EXPECT_EQ(t.NumValue, c.value) << U8(c.in);
    // -0.0 == 0.0 holds, so the comparison above cannot see a lost minus sign.
    EXPECT_EQ(std::signbit(t.NumValue), std::signbit(c.value));
  }
}

TEST(JSONTokenizer, NumbersStrict) {
  for (const char16_t* bad :
       {u"01", u"1.", u".5", u"-", u"-a", u"-.5", u"1.e5", u"00", u"abc.5", u"[1.]"}) {
    // Bad numbers raise EConvertError, not the parser's own exception, so code that catches only
    // EHtJSONParserException misses them.
    const std::string m = MessageOf<EConvertError>([&] {
      THtJSONTokenizer t(bad);
      // The loop is needed where the bad number is not the first token: "abc.5" gives the
      // identifier abc before ".5" raises.
      while (t.NextToken()) {
      }
    });
    EXPECT_EQ(m, "Incorrect number") << U8(bad);
  }
}

TEST(JSONTokenizer, StringErrors) {
  EXPECT_EQ(TokenizeError(u"\"ab\ncd\""), "Unescaped control symbol #10 in ab");
  EXPECT_EQ(TokenizeError(u"\"x\\ty\u0001\""),
            "Unescaped control symbol #1 in y");  // text since the escape
  EXPECT_EQ(TokenizeError(u"\"\t\""), "Unescaped control symbol #9 in ");
  EXPECT_EQ(TokenizeError(u"'abc"), "Unterminated string");
  EXPECT_EQ(TokenizeError(u"'abc\\"), "Unterminated string");
  EXPECT_EQ(TokenizeError(u"'\\x4"), "Unterminated string");
  EXPECT_EQ(TokenizeError(u"'"), "Unterminated string");
  EXPECT_EQ(TokenizeError(u"\"\\u12\""), "Incorrect unicode escape at line 0");
  EXPECT_EQ(TokenizeError(u"\"\\u12"), "Incorrect unicode escape at line 0");
  EXPECT_EQ(TokenizeError(u"[\n\n\"\\q\"]"), "Incorrect unicode escape at line 2");
  EXPECT_EQ(TokenizeError(u"\"\\\n\""), "Incorrect unicode escape at line 0");
  EXPECT_EQ(TokenizeError(u"'it\\'s'"), "Incorrect unicode escape at line 0");  // no \' escape
}

TEST(JSONTokenizer, BlanksAndTheEnd) {
  THtJSONTokenizer t(u"  \t\n x");
  EXPECT_EQ(t.StartPos, 0);
  ASSERT_TRUE(t.NextToken());  // the leading blanks were skipped
  EXPECT_EQ(t.Value, u"x");

  THtJSONTokenizer u(u"a b  c   ");
  ASSERT_TRUE(u.NextToken());
  ASSERT_TRUE(u.NextToken());
  EXPECT_EQ(u.TokenType, jtSpace);
  EXPECT_EQ(u.Value, u"a");  // one blank leaves the value
  ASSERT_TRUE(u.NextToken());
  ASSERT_TRUE(u.NextToken());
  EXPECT_EQ(u.Value, u"  ");  // a longer run becomes the value
  ASSERT_TRUE(u.NextToken());
  // Trailing blanks fill in the token fields but return false, so a loop on NextToken does not see
  // them as a token. Eof still waits for the next call.
  EXPECT_FALSE(u.NextToken());  // blanks up to the end
  EXPECT_EQ(u.TokenType, jtSpace);
  EXPECT_FALSE(u.Eof);
  EXPECT_EQ(u.EndPos, 9);
  EXPECT_FALSE(u.NextToken());
  EXPECT_TRUE(u.Eof);

  THtJSONTokenizer e(u"");
  EXPECT_FALSE(e.NextNSToken());
  EXPECT_TRUE(e.Eof);
  // The length is given because a String made from the bare literal would stop at the NUL.
  THtJSONTokenizer n(String(u"[\0]", 3));  // an embedded NUL is an unknown token, not the end
  EXPECT_TRUE(n.NextToken());
  EXPECT_TRUE(n.NextToken());
  EXPECT_EQ(n.TokenType, jtUnknown);
  EXPECT_EQ(n.Value, String(1, u'\0'));
  EXPECT_TRUE(n.NextToken());
  EXPECT_EQ(n.TokenType, jtArrayEnd);
}

TEST(JSONTokenizer, Comment) {
  THtJSONTokenizer t(u"// note\r\nx");
  // The caller starts the comment reading while the tokenizer stands at the slashes; NextToken
  // alone reads "/x" as an unknown token. Value leaves out the slashes and the line break, and no
  // blank token follows for that break.
  t.ReadComment();
  EXPECT_EQ(t.TokenType, jtComment);
  EXPECT_EQ(t.Value, u" note");
  ASSERT_TRUE(t.NextToken());
  EXPECT_EQ(t.Value, u"x");
  // A single slash at the end of the text gives an empty comment and leaves nothing to read.
  THtJSONTokenizer u(u"/");
  u.ReadComment();
  EXPECT_EQ(u.Value, u"");
  EXPECT_FALSE(u.NextToken());
}

// Writes the walk as words: containers as "{" ... "}" and "[" ... "]", scalars as a
// kind letter (s string, n number, v true/false/null, i identifier) and the text;
// member names before "=" (scalars) or ":" (containers); "LIST" for a top-level list.
class TRecorder : public THtJSONHandler {
 public:
  std::string out;
  // depth must be back at 0 after a complete walk. maxDepth counts the outermost container as 1,
  // which the nesting tests rely on.
  int depth = 0, maxDepth = 0;
  void Word(const std::string& w) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  void OpenContainer(bool IsArray, const String* MemberName) override {
    // A null MemberName means the container has no name, as in an array or at the top level. An
    // empty name is not null and still prints its colon, so {'':{}} gives "{ :{ } }".
    Word((MemberName ? U8(*MemberName) + ":" : "") + (IsArray ? "[" : "{"));
    maxDepth = std::max(maxDepth, ++depth);
  }
  void CloseContainer(bool IsArray) override {
    --depth;
    Word(IsArray ? "]" : "}");
  }
  void Scalar(THtJSONTokenType Kind, const String& Text, const String* MemberName) override {
    const char k = Kind == jtString ? 's' : Kind == jtNumber ? 'n' : Kind == jtValue ? 'v' : 'i';
    Word((MemberName ? U8(*MemberName) + "=" : "") + k + U8(Text));
  }
  // Called after the first value has been closed, since only the comma behind it shows that a list
  // follows: "{ a=n1 } LIST { b=n2 }".
  void TopLevelList() override { Word("LIST"); }
};

// Catches the common base class, so number errors and parser errors both become "error: ..." text.
// Words recorded before the error are dropped.
std::string Walk(const String& S) {
  TRecorder r;
  try {
    THtJSONParser p(S);
    p.ReadDocument(r);
    EXPECT_EQ(p.Level, 0) << U8(S);
    EXPECT_EQ(r.depth, 0) << U8(S);
  } catch (const Exception& e) {
    return std::string("error: ") + e.what();
  }
  return r.out;
}

TEST(JSONParser, NextNameValue) {
  struct Case {
    const char16_t* in;
    const char* result;  // kind name or the error
  } cases[] = {
      {u"'a': [1]", "jtArrayStart"}, {u"a:{", "jtObjectStart"},    {u"\"a\" : -1.5", "jtNumber"},
      {u"a:'x'", "jtIdent"},         {u"a:null", "jtIdent"},       {u"a:b", "jtIdent"},
      {u"a:}", "Value expected"},    {u"a:,", "Value expected"},   {u"a:", "Value expected"},
      {u"a:  ", "Value expected"},   {u"'a', 1", "Name expected"}, {u"a", "Name expected"},
      {u"1:2", "Name expected"},     {u"A:2", "Name expected"},
  };
  for (const auto& c : cases) {
    std::string got;
    try {
      THtJSONParser p(c.in);
      // NextNameValue expects the tokenizer to stand on the name already; it does not move to it
      // by itself.
      p.Tokenizer->NextNSToken();
      // Strings, true/false/null and identifiers all come back as jtIdent. Only numbers and
      // containers have a kind of their own, so the exact kind of a scalar has to be read from the
      // tokenizer.
      const THtJSONTokenType r = p.NextNameValue();
      got = U8(String(EnumName(r)));
      EXPECT_EQ(p.Name, u"a") << U8(c.in);
    } catch (const EHtJSONParserException& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.result) << U8(c.in);
  }
  THtJSONParser none(u"");
  // Empty text leaves no tokenizer at all, so a caller must not use it unchecked. The parser's own
  // methods still answer with an exception.
  EXPECT_EQ(none.Tokenizer, nullptr);
  EXPECT_EQ(MessageOf<EHtJSONParserException>([&] { none.NextNameValue(); }), "Name expected");
  TRecorder r;
  EXPECT_EQ(MessageOf<EHtJSONParserException>([&] { none.ReadValue(r, nullptr); }),
            "JSON is empty");
  THtJSONParser value(u"k : 'v w'");
  value.Tokenizer->NextNSToken();
  value.NextNameValue();
  EXPECT_EQ(value.Tokenizer->Value, u"v w");  // the tokenizer stays on the value
}

// A comma after the first value opens a top-level list. Later members must be objects and may then
// follow without a comma, though the first value may be an array. An identifier is accepted as a
// member value but not as an array element, and an empty name only before a container.
TEST(JSONParser, DocumentWalk) {
  struct Case {
    const char16_t* in;
    const char* walk;
  } cases[] = {
      {u"{}", "{ }"},
      {u" [ ] ", "[ ]"},
      {u"{'a':1,'b':{'c':'x'},'d':[1,'y',null,{'e':true}]}",
       "{ a=n1 b:{ c=sx } d:[ n1 sy vnull { e=vtrue } ] }"},
      {u"{'a':1},{'b':2}", "{ a=n1 } LIST { b=n2 }"},
      {u"{'a':1},{'b':2}{'c':3}", "{ a=n1 } LIST { b=n2 } { c=n3 }"},
      {u"[1],{'b':2}", "[ n1 ] LIST { b=n2 }"},
      {u"42", "n42"},
      {u"'x'", "sx"},
      {u"{'k':abc}", "{ k=iabc }"},
      {u"{k:1.50, m:-2e3, n:null}", "{ k=n1.50 m=n-2e3 n=vnull }"},
      {u"{'a':1,'a':2}", "{ a=n1 a=n2 }"},
      {u"{'p/q':{}}",
       "{ p/q:{ }"
       " }"},
      {u"{'':{}}", "{ :{ } }"},
      {u"{'q':'say \\\"hi\\\"'}", "{ q=ssay \"hi\" }"},
      {u"[[],{},[[]]]", "[ [ ] { } [ [ ] ] ]"},
      {u"abc 'x':1}", "{ x=n1 }"},  // a top-level value not opened by "[" is read as an object
      // errors
      {u"", "error: JSON is empty"},
      {u" \r\n\t ", "error: JSON is empty"},
      {u"{'a':1}{'b':2}", "error: JSON is not terminated properly"},
      {u"{'a':1} x", "error: JSON is not terminated properly"},
      {u"{'a':1},", "error: JSON is not terminated properly"},
      {u"{'a':1},{'b':2}, ", "error: JSON is not terminated properly"},
      {u"1 2", "error: JSON is not terminated properly"},
      {u"{'a':1},[1]", "error: Incorrect JSON, token expected."},
      {u"{'a':1},,{}", "error: Incorrect JSON, token expected."},
      {u"[1,]", "error: Incorrect JSON, token expected."},
      {u"[1 2]", "error: Incorrect JSON, token expected."},
      {u"[,1]", "error: Incorrect JSON, token expected."},
      {u"[abc]", "error: Incorrect JSON, token expected."},
      {u"[1", "error: Incorrect JSON, token expected."},
      {u"[1,", "error: Incorrect JSON, token expected."},
      {u"[", "error: Incorrect JSON, token expected."},
      {u"{", "error: Incorrect JSON, token expected."},
      {u"}", "error: Incorrect JSON, token expected."},
      {u"{'a':1", "error: Incorrect JSON, token expected."},
      {u"{'a':1 'b':2}", "error: Incorrect JSON, token expected."},
      {u"{Name:1}", "error: Incorrect JSON, token expected."},
      {u"{'':1}", "error: Incorrect JSON, token expected."},
      {u"{1:1}", "error: Incorrect JSON, token expected."},
      {u"{'a':1,}", "error: Name/Value expected after comma"},
      {u"{'a':1,", "error: Name/Value expected after comma"},
      {u"{'a' 1}", "error: Name expected"},
      {u"{'a':}", "error: Value expected"},
      {u"[01]", "error: Incorrect number"},
      {u"{'a':1.}", "error: Incorrect number"},
      {u"[.5]", "error: Incorrect number"},
      {u"['a\nb']", "error: Unescaped control symbol #10 in a"},
  };
  for (const auto& c : cases) EXPECT_EQ(Walk(c.in), c.walk) << U8(c.in);
}

TEST(JSONParser, NestingLimit) {
  auto arrays = [](int n) { return String(size_t(n), u'[') + String(size_t(n), u']'); };
  {
    TRecorder r;
    // The limit lets one more container be open than JSONMaxLevel says: 1025 nested arrays pass
    // and 1026 fail.
    THtJSONParser ok(arrays(JSONMaxLevel + 1));
    ok.ReadDocument(r);
    EXPECT_EQ(r.maxDepth, 1025);
  }
  EXPECT_EQ(Walk(arrays(1026)), "error: JSON contains too many nested nodes");
  // Depth far beyond the limit must end in the same error.
  EXPECT_EQ(Walk(arrays(100000)), "error: JSON contains too many nested nodes");
  // Objects: {"a":{"a":...}}
  auto objects = [](int n) {
    String s;
    for (int i = 0; i < n; ++i) s += u"{\"a\":";
    // The innermost value is a scalar and opens nothing, so n objects give a depth of exactly n.
    s += u"1";
    s += String(size_t(n), u'}');
    return s;
  };
  TRecorder r;
  THtJSONParser ok(objects(1025));
  ok.ReadDocument(r);
  EXPECT_EQ(r.maxDepth, 1025);
  EXPECT_EQ(Walk(objects(1026)), "error: JSON contains too many nested nodes");
  // Mixed, with the limit reached inside a top-level list.
  EXPECT_EQ(Walk(u"{},{\"a\":" + arrays(1025) + u"}"),
            "error: JSON contains too many nested nodes");
}

TEST(JSONParser, EscapedTextReadsBack) {
  String all;
  // Covers the control characters with NUL, both quotes, the backslash and characters above 127.
  for (Char c = 0; c < 200; ++c) all.push_back(c);
  all += u"\u0416\U0001F600\\\"'/";
  // JSONEscape returns only the inside of the string, so the quotes are added here. Double quotes
  // are needed, as an apostrophe is left unescaped and would end a single-quoted string.
  THtJSONTokenizer t(u"\"" + JSONEscape(all) + u"\"");
  ASSERT_TRUE(t.NextToken());
  EXPECT_EQ(t.TokenType, jtString);
  EXPECT_EQ(t.Value, all);
  // Nothing may be left over: a quote that was not escaped would have ended the string early.
  EXPECT_FALSE(t.NextToken());
}

}  // namespace
