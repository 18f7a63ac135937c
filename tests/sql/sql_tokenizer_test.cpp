/*
 * Pins down how the SQL tokenizer splits and classifies text, then checks the reserved word table,
 * the name helpers and the conversion of parameter values. Most tests call NextToken or
 * NextNonSpace until it returns false and then look at Token, at the Tokens history, which
 * includes spaces, or at Comments. Positions count from 1 and the end position is inclusive,
 * whereas Line counts from 0 and the messages print it plus one. By default an error raises
 * ESQLException; in tolerant mode it goes to the callback, if there is one, and reading continues.
 */
#include <gtest/gtest.h>

#include "sql/language/sql_dialect.h"
#include "sql/language/sql_tokenizer.h"

namespace {

using namespace ht;

std::vector<TSQLToken> Tokens(const String& s, TSQLDialectClass d = TSQLDialectAll::Class()) {
  TSQLTokenizer t(s, d);
  while (t.NextToken()) {
  }
  return t.Tokens;
}

// The non-space tokens as "type:text" words.
std::string Dump(const String& s, TSQLDialectClass d = TSQLDialectAll::Class()) {
  // Name is the text without its marks: 'it''s' appears as stStr:it's and :p1 as stParam:p1.
  std::string r;
  for (const auto& k : Tokens(s, d)) {
    if (k.TokenType == stSpace) continue;
    if (!r.empty()) r += ' ';
    r += StringToUtf8(EnumName(k.TokenType)) + ":" + StringToUtf8(k.Name);
  }
  return r;
}

TEST(SQLTokenizer, WordsAfterPointAndOneLetterWordsAreNames) {
  // The nine tokens include four... spaces count too: select, blank, T, point, price, blank, from,
  // blank, t. The last one therefore has index 8 and starts at position 21.
  const auto t = Tokens(u"select T.price from t");
  ASSERT_EQ(t.size(), 9u);
  EXPECT_EQ(t[0].TokenType, stReserved);
  EXPECT_EQ(t[0].ReservedType, srSelect);
  EXPECT_EQ(t[0].StartPos, 1);
  EXPECT_EQ(t[0].EndPos, 6);
  EXPECT_EQ(t[2].TokenType, stVar);
  EXPECT_EQ(t[3].TokenType, stDot);
  EXPECT_EQ(t[4].TokenType, stVar);
  EXPECT_EQ(t[4].Name, u"price");
  EXPECT_EQ(t[6].TokenType, stReserved);
  EXPECT_EQ(t[6].ReservedType, srFrom);
  EXPECT_EQ(t[8].TokenType, stVar);
  EXPECT_EQ(t[8].StartPos, 21);

  // A reserved word right after the point is a name, but a blank in between makes it reserved
  // again.
  EXPECT_EQ(Dump(u"t.from"), "stVar:t stDot:. stVar:from");
  EXPECT_EQ(Dump(u"t. from"), "stVar:t stDot:. stReserved:from");
}

TEST(SQLTokenizer, Kinds) {
  struct Case {
    const char* text;
    const char* dump;
  } cases[] = {
      {"a-1", "stVar:a stOperation:- stInt:1"},
      {"f(-1, x = -.5)",
       "stFunc:f stBracket:( stInt:-1 stComma:, stVar:x stBool:= stNum:-.5 stCloseBr:)"},
      {"1..5", "stInt:1 stRange:.. stInt:5"},
      {"1.5e3 .25", "stNum:1.5e3 stNum:.25"},
      {"0x1F", "stInt:0x1F"},
      {"a || b", "stVar:a stOperation:|| stVar:b"},
      {"a<=b<>c!=d>=e",
       "stVar:a stBool:<= stVar:b stBool:<> stVar:c stBool:!= stVar:d stBool:>= stVar:e"},
      {"x and not y or z", "stVar:x stBoolOp:and stBoolOp:not stVar:y stBoolOp:or stVar:z"},
      {"a between b", "stVar:a stOperation:between stVar:b"},
      {":p1 = :x", "stParam:p1 stBool:= stParam:x"},
      {"null, true, rownum", "stConst:null stComma:, stBoolValue:true stComma:, stConst:rownum"},
      {"varchar(10) cast (x)",
       "stFunc:varchar stBracket:( stInt:10 stCloseBr:) stReserved:cast stBracket:( stVar:x "
       "stCloseBr:)"},
      {"f\t(x)", "stVar:f stBracket:( stVar:x stCloseBr:)"},
      {"f \r\n(x)", "stFunc:f stBracket:( stVar:x stCloseBr:)"},
      {"\"q\" (x) \"q\"(x)",
       "stVar:q stBracket:( stVar:x stCloseBr:) stFunc:q stBracket:( stVar:x stCloseBr:)"},
      {"primary key, key", "stReserved:primary stReserved:key stComma:, stVar:key"},
      {"pad", "stFunc:pad"},
      {"{{ x }}", "stTemplate:{{ x }}"},
      {"a; -- note\r\nb /* c */",
       "stVar:a stDelimiter:; stComment:-- note stVar:b stComment:/* c */"},
      {"/*/ x", "stComment:/*/ stVar:x"},
      {"/* open", "stComment:/* open"},
      {"'it''s' 'a\\'b' 'c\\d'", "stStr:it's stStr:a'b stStr:c\\d"},
      {"[x]", "stSquare:[ stVar:x stCloseSquare:]"},
      {"x#1 @v $a", ""},
  };
  for (const auto& c : cases) {
    if (!*c.dump) continue;
    EXPECT_EQ(Dump(Utf8ToString(c.text)), c.dump) << c.text;
  }
}

TEST(SQLTokenizer, Numbers) {
  TSQLTokenizer t(u"2147483648 0x1F 1.5", TSQLDialectAll::Class());
  t.NextNonSpace();
  EXPECT_EQ(t.Token.TokenType, stInt);
  // 2147483648 is one more than a 32-bit integer can hold, hence the check through AsInt64.
  EXPECT_EQ(t.Token.AsInt64, 2147483648LL);
  t.NextNonSpace();
  EXPECT_EQ(t.Token.AsInt64, 31);
  // Name keeps the source spelling although the value is 1 * 16 + 15 = 31.
  EXPECT_EQ(t.Token.Name, u"0x1F");
  t.NextNonSpace();
  EXPECT_EQ(t.Token.TokenType, stNum);
  EXPECT_DOUBLE_EQ(t.Token.AsNumber, 1.5);
}

TEST(SQLTokenizer, ByteOrderMarkIsSkippedButCounted) {
  const auto t = Tokens(u"\uFEFFselect x");
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t[0].ReservedType, srSelect);
  // The mark takes position 1, so the six letters of select lie at 2 to 7.
  EXPECT_EQ(t[0].StartPos, 2);
  EXPECT_EQ(t[0].EndPos, 7);
}

TEST(SQLTokenizer, LinesAndComments) {
  TSQLTokenizer t(u"-- one\r\n/* two\n */ x\ry", TSQLDialectAll::Class());
  ASSERT_TRUE(t.NextNonSpace());
  EXPECT_EQ(t.Token.Name, u"x");
  EXPECT_EQ(t.Token.Line, 2);
  ASSERT_EQ(t.Comments.size(), 2u);
  EXPECT_EQ(t.Comments[0], u"-- one");
  EXPECT_EQ(t.Tokens[1].Name, u"\r\n");  // the line break stays out of the comment
  ASSERT_TRUE(t.NextNonSpace());
  EXPECT_EQ(t.Token.Line, 3);
  EXPECT_FALSE(t.NextNonSpace());
  EXPECT_TRUE(t.Empty);
  // Once the end is reached, further calls keep returning false.
  EXPECT_FALSE(t.NextToken());
}

TEST(SQLTokenizer, Errors) {
  struct Case {
    const char16_t* text;
    const char16_t* message;
    int32_t pos, line;
  } cases[] = {
      {u"a ? b", u"Unexpected symbol ? at line 1", 3, 0},
      {u"a\n\nx = 'abc", u"Unterminated string at line 3", 12, 2},
      {u"\"abc", u"Unterminated string at line 1", 5, 0},
      {u"x {{ y", u"Unterminated template at line 1", 7, 0},
      {u"a | b", u"'|' expected at line 1", 3, 0},
      {u"a { b", u"Unexpected symbol { at line 1", 3, 0},
      {u"$5", u"Unexpected symbol $ at line 1", 1, 0},
      {u"\u00A35", u"Unexpected symbol \u00A3 at line 1", 1, 0},
  };
  for (const auto& c : cases) {
    TSQLTokenizer t(c.text, TSQLDialectAll::Class());
    try {
      while (t.NextToken()) {
      }
      // Reached only when no error was raised; ADD_FAILURE lets the remaining cases run.
      ADD_FAILURE() << StringToUtf8(c.text);
    } catch (const ESQLException& e) {
      EXPECT_EQ(e.Message(), c.message);
      EXPECT_EQ(e.SourcePos, c.pos) << StringToUtf8(c.text);
      EXPECT_EQ(e.Line, c.line) << StringToUtf8(c.text);
    }
  }
}

TEST(SQLTokenizer, TolerantModeReportsAndGoesOn) {
  TSQLTokenizer t(u"a ? b 'x", TSQLDialectAll::Class());
  t.TolerantMode = true;
  std::vector<std::tuple<String, int32_t, int32_t>> errors;
  t.SetOnError([&](TSQLTokenizer* sender, const String& msg, int32_t pos, int32_t line) {
    EXPECT_EQ(sender, &t);
    errors.emplace_back(msg, pos, line);
  });
  std::vector<String> names;
  while (t.NextNonSpace()) names.push_back(t.Token.Name);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], std::make_tuple(String(u"Unexpected symbol ?"), 3, 0));
  EXPECT_EQ(std::get<0>(errors[1]), u"Unterminated string");
  // The stray symbol yields no token, whereas the unterminated string still yields its text x.
  EXPECT_EQ(names, (std::vector<String>{u"a", u"b", u"x"}));

  // Without a callback tolerant errors are dropped.
  TSQLTokenizer quiet(u"? | ?", TSQLDialectAll::Class());
  quiet.TolerantMode = true;
  while (quiet.NextToken()) {
  }
  EXPECT_TRUE(quiet.Empty);
}

TEST(SQLTokenizer, ParameterAtEndAndZeroCharacter) {
  // A colon at the very end gives a parameter with an empty name, not an error.
  EXPECT_EQ(Dump(u"x = :"), "stVar:x stBool:= stParam:");
  // A zero character ends the text, so b is not read. The explicit length 3 is needed because a
  // plain literal would be cut at the zero.
  EXPECT_EQ(Dump(String(u"a\0b", 3)), "stVar:a");
}

TEST(SQLTokenizer, HistoryLookups) {
  TSQLTokenizer t(u"select  a, b", TSQLDialectAll::Class());
  while (t.NextToken()) {
  }
  EXPECT_EQ(t.GetTokenIndexAt(1), 0);
  EXPECT_EQ(t.GetTokenIndexAt(8), 1);  // inside the blanks
  // Position 8 lies in the blanks at 7 and 8, which are token 1, so the lookup falls back to the
  // token before them.
  EXPECT_EQ(t.GetNonSpaceTokenIndexAt(8), 0);
  // A position past the end gives the last token; with no tokens at all the answer is -1.
  EXPECT_EQ(t.GetTokenIndexAt(100), int32_t(t.Tokens.size()) - 1);
  TSQLTokenizer empty(u"", TSQLDialectAll::Class());
  EXPECT_EQ(empty.GetTokenIndexAt(1), -1);
}

TEST(SQLTokenizer, AppendNextSQL) {
  TSQLTokenizer t(u"select a", TSQLDialectAll::Class());
  t.NextNonSpace();
  t.AppendNextSQL(u"bc from t");
  // The new text is joined on without a separator, so a and bc become one word. What remains is "
  // abc from t", 11 characters with the leading blank.
  EXPECT_EQ(t.Rest(), 11);
  std::vector<String> names;
  while (t.NextNonSpace()) names.push_back(t.Token.Name);
  EXPECT_EQ(names, (std::vector<String>{u"abc", u"from", u"t"}));
  EXPECT_EQ(t.SourceString, u"select a");
}

TEST(SQLTokenizer, ReservedWordTable) {
  const auto words = SQLReservedWords();
  EXPECT_EQ(words.size(), 128u);
  for (const auto& r : words) {
    // The lookup must return the very entry of the table, so a word listed twice would fail here.
    EXPECT_EQ(FindSQLReservedWord(r.Name), &r);
    TSQLTokenizer t(String(r.Name) + u" ", TSQLDialect::Base());
    t.NextToken();
    // key stands alone here, without primary before it, and is therefore read as not reserved.
    EXPECT_EQ(t.Token.ReservedType, r.RT == srKey ? srNone : r.RT) << StringToUtf8(r.Name);
  }
  EXPECT_EQ(FindSQLReservedWord(u"selec"), nullptr);
  // In ASCII "{" comes directly after "z", which makes it the edge case for a lookup by first
  // letter.
  EXPECT_EQ(FindSQLReservedWord(u"{a"), nullptr);
}

TEST(SQLNames, SameAndQuote) {
  EXPECT_TRUE(SameSQLName(u"Price", u"PRICE"));
  EXPECT_TRUE(SameSQLName(u"Цена", u"ЦЕНА"));
  EXPECT_FALSE(SameSQLName(u"a", u"b"));
  EXPECT_EQ(QuoteSQLName(u"a\"b", sqtDouble), u"\"a\"b\"");
  EXPECT_EQ(QuoteSQLName(u"a", sqtBrackets), u"[a]");
  EXPECT_EQ(QuoteSQLName(u"a", sqtNone), u"a");
}

TEST(SQLParam, ValuefromString) {
  TSQLParam p;
  EXPECT_TRUE(p.ValuefromString(u"").IsNull());
  EXPECT_EQ(p.ValuefromString(u"x").AsString(), u"x");
  p.DataType = ftSmallint;
  EXPECT_EQ(p.ValuefromString(u"true").AsInteger(), 1);
  // ftSmallint turns unreadable text into 0, while ftInteger below raises EConvertError.
  EXPECT_EQ(p.ValuefromString(u"zz").AsInteger(), 0);
  p.DataType = ftInteger;
  EXPECT_EQ(p.ValuefromString(u"42").AsInteger(), 42);
  EXPECT_THROW(p.ValuefromString(u"4x"), EConvertError);
  p.DataType = ftBoolean;
  EXPECT_TRUE(p.ValuefromString(u"yes").AsBoolean());
  // The words for true are matched with their case.
  EXPECT_FALSE(p.ValuefromString(u"Yes").AsBoolean());
  p.DataType = ftFloat;
  EXPECT_DOUBLE_EQ(p.ValuefromString(u"2.5").AsDouble(), 2.5);
  p.DataType = ftLargeint;
  // 8589934592 is 2 to the power 33, too large for 32 bits.
  EXPECT_EQ(p.ValuefromString(u"8589934592").AsInt64(), 8589934592LL);
  p.DataType = ftDate;
  // A date is a count of days from 1899-12-30, so 2024-03-05 is 45356.
  EXPECT_DOUBLE_EQ(p.ValuefromString(u"2024-03-05").AsDouble(), 45356.0);
}

}  // namespace
