#include <gtest/gtest.h>

#include "sql/language/sql_dialect.h"
#include "sql/language/sql_row_limit.h"

namespace {

using namespace ht;

// Parses a FIRST/TOP .. SKIP clause; Rest is where the clause stopped.
struct Top {
  std::unique_ptr<TSQLTokenizer> t;
  std::unique_ptr<TSQLTopRowLimit> limit = std::make_unique<TSQLTopRowLimit>(nullptr);
  explicit Top(const String& text, TSQLDialectClass d = TSQLDialectFireBird::Class()) {
    t = std::make_unique<TSQLTokenizer>(text, d);
    t->NextNonSpace();
    limit->ParseWith(*t);
  }
  String Written() {
    TSQLFormatter f;
    limit->AsString(f);
    return f.AsString();
  }
};

TEST(SqlRowLimit, TopFormsReadFetchAndSkip) {
  struct Case {
    const char16_t* text;
    int32_t fetch, skip;
    const char16_t* written;
  } cases[] = {
      {u"FIRST 10 SKIP 20 a", 10, 20, u"first 10 skip 20 "},
      {u"FIRST (5 + 5) a", -1, 0, u"first (5 + 5) "},
      {u"FIRST :n a", -1, 0, u"first :n "},
      {u"SKIP 3 a", 0, 3, u"skip 3 "},
      {u"a", 0, 0, u""},
  };
  for (const Case& c : cases) {
    Top top(c.text);
    EXPECT_EQ(top.limit->Fetch(), c.fetch) << StringToUtf8(c.text);
    EXPECT_EQ(top.limit->Skip(), c.skip) << StringToUtf8(c.text);
    EXPECT_EQ(top.t->Token.Name, u"a") << StringToUtf8(c.text);
    EXPECT_EQ(StringToUtf8(top.Written()), StringToUtf8(c.written));
  }
  EXPECT_EQ(Top(u"FIRST :n a").limit->FetchOrLast->Items[0].Kind, nkParam);
}

TEST(SqlRowLimit, StartLastForm) {
  TSQLTopRowLimit l(nullptr);
  l.IsStart = true;
  l.IsFetch = false;
  l.StartOrSkip = std::make_unique<TSQLExpression>(&l);
  l.StartOrSkip->ParseString(u"11");
  l.FetchOrLast = std::make_unique<TSQLExpression>(&l);
  l.FetchOrLast->ParseString(u"20");
  EXPECT_EQ(l.Fetch(), 10);
  EXPECT_EQ(l.Skip(), 10);
  l.SetFetch(5);
  EXPECT_EQ(l.FetchOrLast->ToString(), u"15");
  l.SetSkip(0);
  EXPECT_FALSE(l.StartOrSkip);
  EXPECT_EQ(l.Fetch(), 15);

  l.StartOrSkip = std::make_unique<TSQLExpression>(&l);
  l.StartOrSkip->ParseString(u"x");
  EXPECT_EQ(l.Fetch(), -1);
  try {
    l.SetFetch(3);
    FAIL();
  } catch (const ESQLException& e) {
    EXPECT_EQ(e.Message(), u"Cannot set fetch: offset value x is not simple number");
  }
}

TEST(SqlRowLimit, RowNumAndAssign) {
  EXPECT_EQ(Top(u"FIRST 10 a").limit->AsRowNum(), u"rownum <= 10");
  EXPECT_EQ(Top(u"a").limit->AsRowNum(), u"");
  EXPECT_THROW(Top(u"SKIP 5 a").limit->AsRowNum(), ESQLException);
  EXPECT_EQ(Top(u"FIRST 2 SKIP 0 a").limit->AsRowNum(), u"rownum <= 2");

  // From the START form into the count form.
  TSQLTopRowLimit start(nullptr);
  start.IsStart = true;
  start.IsFetch = false;
  start.StartOrSkip = std::make_unique<TSQLExpression>(&start);
  start.StartOrSkip->ParseString(u"11");
  start.FetchOrLast = std::make_unique<TSQLExpression>(&start);
  start.FetchOrLast->ParseString(u"20");
  Top top(u"FIRST 1 a");
  top.limit->Assign(start);
  EXPECT_EQ(top.limit->Fetch(), 10);
  EXPECT_EQ(top.limit->Skip(), 10);
  start.StartOrSkip->ParseString(u"y");
  EXPECT_THROW(top.limit->Assign(start), ESQLException);
}

TEST(SqlRowLimit, DialectWithoutFirstOrTop) {
  Top top(u"FIRST 10 a");
  top.limit->ParseString(u"FIRST 10");  // parsed again as a root in the default dialect
  TSQLFormatter f;
  EXPECT_NO_THROW(top.limit->AsString(f));
  TSQLTopRowLimit pg(nullptr);
  TSQLTokenizer t(u"FIRST 1", TSQLDialectPostgres::Class());
  t.NextNonSpace();
  pg.ParseWith(t);
  TSQLFormatter g;
  try {
    pg.AsString(g);
    FAIL() << StringToUtf8(g.AsString());
  } catch (const ESQLException& e) {
    EXPECT_NE(e.Message().find(u"does not support FIRST or TOP"), String::npos);
  }
}

}  // namespace
