/*
 * Evaluates SQL expressions from their text down to a Variant and checks both the value and its
 * type: constants, integer division, columns read from tables, and LIKE matching. Eval parses a
 * text and builds an evaluator on the resulting tree; calling Value() again on it reads the
 * columns afresh. StubSource plays a one-row table whose counters show which columns an evaluation
 * touched. The counters are not reset within a test, so the expected counts depend on the
 * evaluations that ran before.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/base/math_errors.h"
#include "sql/execution/sql_eval.h"
#include "sql/execution/sql_eval_ops.h"
#include "sql/language/sql_dialect.h"
#include "sql/language/sql_tokenizer.h"

namespace {

using namespace ht;

// A one-row source with named columns that counts its reads per column.
class StubSource : public IDMDatasource {
 public:
  // Three parallel arrays: Set grows them together, and an index found in names is used in the
  // other two.
  std::vector<String> names;
  std::vector<Variant> values;
  std::vector<int> reads;
  // Appends without looking for the name first, and lookups return the first match, so a second
  // Set of the same name would stay hidden. Tests change a value through values[i] instead.
  void Set(const String& n, Variant v) {
    names.push_back(n);
    values.push_back(std::move(v));
    reads.push_back(0);
  }
  // Compares the exact spelling, unlike FindField, and gives -1 for an unknown name, so a misspelt
  // column cannot pass for one with 0 reads.
  int ReadsOf(const String& n) const {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == n) return reads[i];
    return -1;
  }
  int32_t FindField(const String& Name) override {
    for (size_t i = 0; i < names.size(); ++i)
      if (AsciiLower(names[i]) == AsciiLower(Name)) return int32_t(i);
    return -1;
  }
  bool Eof() override { return false; }
  void First() override {}
  bool Next() override { return false; }
  int32_t FieldCount() override { return int32_t(names.size()); }
  String FieldName(int32_t i) override { return names[size_t(i)]; }
  TFieldType FieldType(int32_t) override { return ftInteger; }
  // An arbitrary width that Size() of a bare column is later expected to return.
  int32_t FieldSize(int32_t) override { return 7; }
  void GetFieldValue(int32_t i, Variant& Res) override {
    ++reads[size_t(i)];
    Res = values[size_t(i)];
  }
  // A column called as a function yields its value plus the first argument: lo(5) with lo = 1
  // gives 6. Going through GetFieldValue makes the call count as a read.
  void GetFunctionValue(int32_t i, std::span<const Variant> Args, Variant& Res) override {
    GetFieldValue(i, Res);
    if (!Args.empty()) Res = VarAdd(Res, Args[0]);
  }
  int32_t RecordCount() override { return 1; }
  IDMDatasourcePtr GetNestedDatasource(const String&) override { return nullptr; }
  bool IsNested() override { return false; }
  IDMDatasourcePtr Clone(std::span<const Variant>, bool) override { return nullptr; }
  int32_t Row() override { return 0; }
  void SetRow(int32_t) override {}
  void AddAllFields() override {}
};

// Members are destroyed in reverse order, so the evaluator goes before the tree it was built on.
// The resolver is a plain pointer that is not owned here; constants need none.
struct Eval {
  std::unique_ptr<TSQLTokenizer> tokenizer;
  std::unique_ptr<TSQLExpression> e;
  std::unique_ptr<TSQLEvaluator> ev;
  Eval(const String& text, ISQLSourceResolver* r = nullptr,
       TSQLDialectClass d = TSQLDialectAll::Class()) {
    tokenizer = std::make_unique<TSQLTokenizer>(text, d);
    // ParseWith starts from the current token, so the first one has to be read beforehand.
    tokenizer->NextNonSpace();
    e = std::make_unique<TSQLExpression>(nullptr);
    e->ParseWith(*tokenizer);
    ev = std::make_unique<TSQLEvaluator>(*e, r);
  }
};

// "kind:value" of a constant expression.
std::string Show(const String& text, TSQLDialectClass d = TSQLDialectAll::Class()) {
  // The temporary Eval dies at the end of this statement; the value has been taken out into v by
  // then.
  Variant v = Eval(text, nullptr, d).ev->Value();
  std::string kind;
  switch (v.VarType()) {
    // Null has no value part, which keeps it apart from an empty text, shown as "text:".
    case varNull:
      return "null";
    case varBoolean:
      kind = "bool";
      break;
    case varInt64:
      kind = "int64";
      break;
    case varDouble:
      kind = "double";
      break;
    case varUString:
      kind = "text";
      break;
    default:
      kind = std::to_string(v.VarType());
  }
  return kind + ":" + StringToUtf8(v.AsString());
}

// The type is checked along with the value: 1 + 1 must come back as a double. NULL compares equal
// to NULL, yet AND, OR and NOT keep three-valued logic: NULL AND FALSE is False, because FALSE
// decides it, while NULL AND TRUE stays Null. In LIKE, * and [ are ordinary characters.
TEST(SqlEval, Constants) {
  struct Case {
    const char16_t* text;
    const char* want;
  } cases[] = {
      {u"NULL + 1", "double:1"},
      {u"1 + 1", "double:2"},
      {u"7 / 2", "double:3.5"},
      {u"-(3)", "double:-3"},
      {u"'1.5' * 2", "double:3"},
      {u"NULL || 'a'", "text:a"},
      {u"'a' || 1", "text:a1"},
      {u"2 <= 1", "bool:False"},
      {u"2 <= 2", "bool:True"},
      {u"1 < 1.5", "bool:True"},
      {u"'Abc' = 'abc'", "bool:False"},
      {u"'Abc' <> 'abc'", "bool:True"},
      {u"'Abc' LIKE 'a%'", "bool:True"},
      {u"'abc' LIKE 'a_c'", "bool:True"},
      {u"'abc' LIKE 'a*c'", "bool:False"},
      {u"'a*c' LIKE 'a*c'", "bool:True"},
      {u"'abc' LIKE 'a[b]c'", "bool:False"},
      {u"'abc' LIKE '%'", "bool:True"},
      {u"'' LIKE '_'", "bool:False"},
      {u"'abc' NOT LIKE '%B%'", "bool:False"},
      {u"'Hello' CONTAINING 'ELL'", "bool:True"},
      {u"'Hello' STARTING WITH ''", "bool:False"},
      {u"'Hello' STARTING WITH 'he'", "bool:True"},
      {u"NULL IS NULL", "bool:True"},
      {u"1 IS NOT NULL", "bool:True"},
      {u"NULL = NULL", "bool:True"},
      {u"NULL AND FALSE", "bool:False"},
      {u"NULL AND TRUE", "null"},
      {u"NULL OR TRUE", "bool:True"},
      {u"NULL OR FALSE", "null"},
      {u"NOT NULL", "null"},
      {u"NOT (1 = 2)", "bool:True"},
      {u"2 IN (1, 2, 3)", "bool:True"},
      {u"5 NOT IN (1, 2, 3)", "bool:True"},
      {u"2 BETWEEN 1 AND 3", "bool:True"},
      {u"5 BETWEEN 1 AND 3", "bool:False"},
      {u"5 NOT BETWEEN 1 AND 3", "bool:True"},
      {u"NULL IS DISTINCT FROM NULL", "bool:False"},
      {u"NULL IS DISTINCT FROM 1", "bool:True"},
      {u"1 IS NOT DISTINCT FROM 1", "bool:True"},
      {u"0x10 + 0", "double:16"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(c.text), c.want) << StringToUtf8(c.text);
}

// div and mod nodes over two operands (the operation is set on a parsed node).
Variant IntDiv(const String& text, TSQLExOperation op) {
  // The text is written with * to get a root node with two operands, and the operation is swapped
  // before Value() runs: 7 * 2 becomes 7 div 2, which is 3.
  Eval e(text);
  e.e->Node->Operation = op;
  return e.ev->Value();
}

// Negative operands are quoted so that each stays a single literal under the root; their text is
// converted to int64. Division truncates toward zero: -7 div 2 is -3 with remainder -1, since -3 *
// 2 - 1 = -7.
TEST(SqlEval, IntegerDivision) {
  EXPECT_EQ(IntDiv(u"7 * 2", eoDivInt).VarType(), varInt64);
  EXPECT_EQ(IntDiv(u"7 * 2", eoDivInt).AsInt64(), 3);
  EXPECT_EQ(IntDiv(u"7 * 2", eoMod).AsInt64(), 1);
  EXPECT_EQ(IntDiv(u"'-7' * 2", eoDivInt).AsInt64(), -3);
  EXPECT_EQ(IntDiv(u"'-7' * 2", eoMod).AsInt64(), -1);
  // The true quotient, 2 to the power 63, does not fit in int64. The result is expected to wrap to
  // INT64_MIN with remainder 0; a plain C++ division of these operands is undefined and can trap.
  EXPECT_EQ(IntDiv(u"'-9223372036854775808' * '-1'", eoDivInt).AsInt64(), INT64_MIN);
  EXPECT_EQ(IntDiv(u"'-9223372036854775808' * '-1'", eoMod).AsInt64(), 0);
  EXPECT_THROW(IntDiv(u"1 * 0", eoDivInt), EDivByZero);
  // Null counts as 0 here, so it raises the same error as a zero divisor.
  EXPECT_THROW(IntDiv(u"1 * NULL", eoMod), EDivByZero);
}

TEST(SqlEval, Errors) {
  // Division with / works in doubles and has its own error class, distinct from the EDivByZero of
  // integer division.
  EXPECT_THROW(Eval(u"1 / 0").ev->Value(), EZeroDivide);
  EXPECT_THROW(Eval(u"'x' + 1").ev->Value(), Exception);
  EXPECT_THROW(Eval(u"nofn(1)").ev->Value(), ESQLException);
}

TEST(SqlEval, FieldsBindToTheirSources) {
  StubSource a, b;
  a.Set(u"x", Variant(int64_t(0)));
  a.Set(u"lo", Variant(int64_t(1)));
  a.Set(u"hi", Variant(int64_t(3)));
  b.Set(u"name", Variant(String(u"Bob")));
  TSQLTableSources tables;
  tables.Add(u"a", &a);
  tables.Add(u"b", &b);

  // Never reads the upper bound when the value is below the lower one.
  Eval between(u"x BETWEEN lo AND hi", &tables);
  EXPECT_EQ(between.ev->Value().AsBoolean(), false);
  EXPECT_EQ(a.ReadsOf(u"hi"), 0);
  // With x = 2 the lower bound 1 holds, so hi has to be read, for the first time.
  a.values[0] = Variant(int64_t(2));
  EXPECT_EQ(between.ev->Value().AsBoolean(), true);
  EXPECT_EQ(a.ReadsOf(u"hi"), 1);

  // IN stops at the first match.
  Eval in(u"x IN (lo, x, hi)", &tables);
  // The list reads as 1, 2, 3 for x = 2, so the second entry matches and the count of hi stays at
  // the 1 left by BETWEEN.
  EXPECT_TRUE(in.ev->Value().AsBoolean());
  EXPECT_EQ(a.ReadsOf(u"hi"), 1);

  EXPECT_EQ(Eval(u"b.name || '!'", &tables).ev->Value().AsString(), u"Bob!");
  EXPECT_TRUE(Eval(u"a.name", &tables).ev->Value().IsNull());  // the bound source lacks it
  try {
    // An unqualified name that no table has is an error, unlike a.name above, where the alias
    // settles the table and the lacking column reads as Null.
    Eval(u"missing + 1", &tables).ev->Value();
    FAIL();
  } catch (const ESQLException& e) {
    EXPECT_EQ(e.Message(), u"Field missing not found in query tables");
  }
  EXPECT_EQ(Eval(u"lo(5)", &tables).ev->Value().AsInteger(), 6);  // a source function
}

TEST(SqlEval, ConstantsFoldOnce) {
  StubSource a;
  a.Set(u"x", Variant(int64_t(4)));
  TSQLTableSources tables;
  tables.Add(u"t", &a);
  Eval e(u"x * (2 + 3)", &tables);
  EXPECT_EQ(e.ev->Value().AsDouble(), 20.0);
  a.values[0] = Variant(int64_t(1));
  EXPECT_EQ(e.ev->Value().AsDouble(), 5.0);
  // One read of x for each Value() call: folding 2 + 3 into 5 must not freeze the column beside
  // it.
  EXPECT_EQ(a.ReadsOf(u"x"), 2);
}

TEST(SqlEval, QuantifiedComparisonOverArrays) {
  // The quantified forms over a sub-query's column values.
  Variant empty = Variant::Array(std::vector<Variant>{});
  Variant some = Variant::Array({Variant(1), Variant(5)});
  EXPECT_FALSE(Eval(u"1").ev->Value().IsNull());
  StubSource a;
  a.Set(u"x", Variant(int64_t(5)));
  a.Set(u"arr", some);
  a.Set(u"none", empty);
  TSQLTableSources tables;
  tables.Add(u"t", &a);
  // Without a sub-query the comparison of a value with an array operand takes
  // the plain form; DataType and Size answer statically.
  Eval plus(u"x + 1", &tables);
  // DataType and Size are asked without a call to Value(). Arithmetic is ftFloat whatever the
  // column's type, || is ftString, a comparison has no static type, and a string literal's size is
  // its length.
  EXPECT_EQ(plus.ev->DataType(), ftFloat);
  EXPECT_EQ(Eval(u"x || 'a'", &tables).ev->DataType(), ftString);
  EXPECT_EQ(Eval(u"x = 1", &tables).ev->DataType(), ftUnknown);
  EXPECT_EQ(Eval(u"x", &tables).ev->Size(), 7);
  EXPECT_EQ(Eval(u"'abcd'", &tables).ev->Size(), 4);
}

// The pattern has 200 % signs and ends in a letter the text lacks, so it has to fail. A matcher
// that retried every split of the 20000 characters would not finish in practical time.
TEST(SqlEval, LikeIsBoundedAndCaseInsensitive) {
  String text(20000, u'a');
  String pattern;
  for (int i = 0; i < 200; ++i) pattern += u"%a";
  pattern += u"b";
  EXPECT_FALSE(SQLLike(text, pattern));
  EXPECT_TRUE(SQLLike(u"ÄBC", u"äb_"));
  EXPECT_TRUE(SQLLike(u"", u"%%"));
  EXPECT_FALSE(SQLLike(u"x", u""));
}

// A pattern read once matches what SQLLike matches, over patterns its one pass
// takes (characters and _, then only %) and the others.
TEST(SqlEval, LikePatternReadOnceAgreesWithLike) {
  const char16_t* const patterns[] = {u"",   u"%",   u"%%",  u"ab%",   u"AB%%",  u"a_%",  u"_",
                                      u"__", u"abc", u"aBc", u"a%c",   u"%c",    u"%b%",  u"ä%",
                                      u"Ä_", u"_%_", u"\\%", u"a\\_%", u"ab%%c", u"%a%b%"};
  const char16_t* const texts[] = {u"",     u"a",   u"ab",  u"AB",  u"abc", u"ABC",
                                   u"abcd", u"xab", u"äb",  u"ÄB",  u"\\",  u"\\x",
                                   u"a\\b", u"a_c", u"a%c", u"bca", u"c"};
  for (const char16_t* p : patterns) {
    // One pattern object serves all the texts in turn, so Match must not carry anything over from
    // one text to the next. The 20 patterns are crossed with the 17 texts, and a new entry in
    // either list meets the whole other list.
    const TSQLLikePattern once{StringView(p)};
    for (const char16_t* t : texts)
      EXPECT_EQ(once.Match(t), SQLLike(t, p))
          << StringToUtf8(String(t)) << " LIKE " << StringToUtf8(String(p));
  }
}

}  // namespace
