/*
 * Checks the expression parser and the tree it builds: its shape, the token where parsing stops,
 * the SQL written back from it, and the calls that search and edit it. ParseExpr runs a text
 * through a tokenizer of its own and returns both as a Parsed, and SExpr turns the tree into a
 * bracketed prefix form, so a whole shape is compared as one string. The last tests cover the
 * statement kind found from a query's text, and the comments, root and dialect of an SQL object.
 */
#include <gtest/gtest.h>

#include "sql/language/sql_expression.h"

namespace {

using namespace ht;

std::string U8(StringView s) {
  return StringToUtf8(s);
}

// Operators keep the spelling of the source, so "or" and "OR" give different strings. Kinds
// without a case of their own show just their name: the parameter :p prints as p, like a column.
std::string SExpr(const TSQLExpressionNode* n) {
  std::string r;
  // Appends to r by reference, so each case must set its opening text before calling it.
  auto kids = [&] {
    for (int32_t i = 0; i < n->ChildCount(); ++i) r += " " + SExpr(n->Child(i));
  };
  switch (n->Kind) {
    case nkField:
      if (!n->Schema.empty()) r += U8(n->Schema) + ".";
      if (!n->Table.empty()) r += U8(n->Table) + ".";
      return r + U8(n->Name);
    case nkString:
      return "'" + U8(n->Name) + "'";
    case nkOperation:
      r = "(" + U8(n->Name);
      kids();
      return r + ")";
    case nkFunction:
      // A prefix is left out here, so pkg.f(x) prints as (call f x).
      r = "(call " + U8(n->Name) + (n->Distinct ? " distinct" : "");
      kids();
      return r + ")";
    case nkArray:
      r = "(list";
      kids();
      return r + ")";
    case nkBracket:
      r = "(paren";
      kids();
      return r + ")";
    default:
      return U8(n->Name);
  }
}

// Parses text with its own tokenizer; the expression keeps the tree.
struct Parsed {
  std::unique_ptr<TSQLTokenizer> tokenizer;
  std::unique_ptr<TSQLExpression> e;
  std::string tree() const { return e->Node ? SExpr(e->Node) : "<none>"; }
};

Parsed ParseExpr(const String& text, TSQLDialectClass d = TSQLDialectAll::Class()) {
  Parsed p;
  p.tokenizer = std::make_unique<TSQLTokenizer>(text, d);
  p.tokenizer->NextNonSpace();
  p.e = std::make_unique<TSQLExpression>(nullptr);
  p.e->ParseWith(*p.tokenizer);
  return p;
}

// Operators of equal rank group to the left: a - b - c is (a - b) - c. NOT takes in a whole
// comparison but stops before AND. The first AND after BETWEEN belongs to its bounds and the next
// one joins conditions. Source brackets stay in the tree as paren nodes, which lets the text be
// written back with them.
TEST(SQLExpression, TreeShapes) {
  struct Case {
    const char16_t* text;
    const char* tree;
  } cases[] = {
      {u"a + b * c", "(+ a (* b c))"},
      {u"a - b - c", "(- (- a b) c)"},
      {u"-a + b", "(+ (- a) b)"},
      {u"a = -b", "(= a (- b))"},
      {u"a AND b OR c", "(OR (AND a b) c)"},
      {u"a OR b AND c", "(OR a (AND b c))"},
      {u"NOT a = b", "(NOT (= a b))"},
      {u"NOT a LIKE 'x%'", "(NOT (LIKE a 'x%'))"},
      {u"NOT a AND b", "(AND (NOT a) b)"},
      {u"NOT NOT a", "(NOT (NOT a))"},
      {u"a = NOT b", "(= a (NOT b))"},
      {u"x BETWEEN 1 AND 5 AND y = 2", "(AND (BETWEEN x 1 5) (= y 2))"},
      {u"x NOT BETWEEN 1 AND 5", "(NOT BETWEEN x 1 5)"},
      {u"x between a + 1 and b * 2", "(between x (+ a 1) (* b 2))"},
      {u"x NOT IN (1, 2, 3)", "(NOT IN x (list 1 2 3))"},
      {u"x in (1) or y not like 'a'", "(or (in x (list 1)) (not like y 'a'))"},
      {u"a is null or b is not null", "(or (is null a) (is not null b))"},
      {u"a is distinct from b and c", "(and (is distinct from a b) c)"},
      {u"a || b = 'ab'", "(= (|| a b) 'ab')"},
      {u"(a + b) * c", "(* (paren (+ a b)) c)"},
      {u"f(*)", "(call f *)"},
      {u"f(DISTINCT x, y + 1)", "(call f distinct x (+ y 1))"},
      {u"f() + g(h(1), 2)", "(+ (call f) (call g (call h 1) 2))"},
      {u"f\t(x)", "(call f x)"},
      {u"pkg.f(x)", "(call f x)"},
      {u"s.t.f", "s.t.f"},
      {u"t.*", "t.*"},
      {u"x starting with 'a'", "(starting with x 'a')"},
      {u"a containing 'b'", "(containing a 'b')"},
      {u"a >= 1 and b <> 2 and c != 3", "(and (and (>= a 1) (<> b 2)) (!= c 3))"},
      {u"1..5", "(.. 1 5)"},
      {u"exists x", "(exists x)"},
      {u"null", "(call null)"},
      {u":p + 1", "(+ p 1)"},
  };
  for (const auto& c : cases) {
    const Parsed p = ParseExpr(c.text);
    EXPECT_EQ(p.tree(), c.tree) << U8(c.text);
  }
}

TEST(SQLExpression, NodeDetails) {
  Parsed p = ParseExpr(u"x NOT IN (1, 2, 3)");
  const TSQLExpressionNode* in = p.e->Node;
  // NOT IN is one operation with its own code, not a NOT node above an IN node. The pointer taken
  // above belongs to the tree held in p and must not be used after p is assigned again.
  EXPECT_EQ(in->Operation, eoNotIn);
  EXPECT_EQ(in->Name, u"NOT IN");
  EXPECT_EQ(in->Child(1)->Kind, nkArray);
  EXPECT_EQ(in->Child(1)->ParamCount, 3);

  p = ParseExpr(u"s.t.f");
  EXPECT_EQ(p.e->Node->Schema, u"s");
  EXPECT_EQ(p.e->Node->Table, u"t");
  EXPECT_EQ(p.e->Node->Name, u"f");
  EXPECT_EQ(p.e->Kind(), seField);

  p = ParseExpr(u"x NOT BETWEEN 1 AND 5");
  EXPECT_EQ(p.e->Node->Operation, eoNotBetween);
  // Value, lower bound and upper bound are direct children; there is no AND node for the bounds.
  EXPECT_EQ(p.e->Node->ChildCount(), 3);

  p = ParseExpr(u"f()");
  EXPECT_EQ(p.e->Node->Kind, nkFunction);
  EXPECT_EQ(p.e->Node->ParamCount, 0);
  // A lone literal, parameter or column has a kind of its own; once an operator joins in, the kind
  // is seExpression.
  EXPECT_EQ(ParseExpr(u"'x'").e->Kind(), seString);
  EXPECT_EQ(ParseExpr(u"12").e->Kind(), seNumber);
  EXPECT_EQ(ParseExpr(u":p").e->Kind(), seParameter);
  EXPECT_EQ(ParseExpr(u"a + 1").e->Kind(), seExpression);
}

// The parser leaves the first token it cannot use as the current one, so the caller can go on from
// there. A comma inside brackets is consumed with the call or list, while one outside ends the
// expression.
TEST(SQLExpression, EndsWhereTheCallerTakesOver) {
  struct Case {
    const char16_t* text;
    const char* tree;
    const char16_t* next;  // the token the expression stops on
  } cases[] = {
      {u"a b", "a", u"b"},
      {u"a + 1 as x", "(+ a 1)", u"as"},
      {u"f(x), y", "(call f x)", u","},
      {u"x in (1, 2), y", "(in x (list 1 2))", u","},
      {u"a) from", "a", u")"},
      {u"a from t", "a", u"from"},
      {u"a; b", "a", u";"},
      {u"t.x y", "t.x", u"y"},
  };
  for (const auto& c : cases) {
    const Parsed p = ParseExpr(c.text);
    EXPECT_EQ(p.tree(), c.tree) << U8(c.text);
    // Shows that the stop came from a token and not from the end of the text.
    EXPECT_FALSE(p.tokenizer->Empty) << U8(c.text);
    EXPECT_EQ(p.tokenizer->Token.Name, c.next) << U8(c.text);
  }
}

// Trees are compared rather than texts, since spacing may change on the way. Brackets must
// survive: a - (b - c) written without them would read as (a - b) - c.
TEST(SQLExpression, WriteBackParsesToTheSameTree) {
  const char16_t* texts[] = {
      u"a + b * c",
      u"(a + b) * c",
      u"a - (b - c)",
      u"NOT a = b AND c <= -1",
      u"x BETWEEN 1 AND 5 AND y NOT BETWEEN 2 AND 3",
      u"x NOT IN (1, 2, 3) OR y IN ('a', 'b')",
      u"name = 'it''s' || 'x'",
      u"\"Order Id\" = t.\"Qty\"",
      u"s.t.f = t.*",
      u"f(DISTINCT x) + g() - h(*)",
      u"a IS NULL OR b IS NOT NULL OR c IS DISTINCT FROM d",
      u"x STARTING WITH 'a' AND y CONTAINING 'b'",
      u"- - a",
      u":p1 * 2.5e3 / 0x1F",
      u"x LIKE 'a%' AND NOT y LIKE 'b%'",
  };
  for (const char16_t* t : texts) {
    Parsed a = ParseExpr(t);
    ASSERT_TRUE(a.e->Node) << U8(t);
    const String sql = a.e->ToString();
    Parsed b = ParseExpr(sql);
    ASSERT_TRUE(b.e->Node) << U8(sql);
    // Keywords may come back in another case.
    EXPECT_EQ(U8(AsciiLower(Utf8ToString(b.tree()))), U8(AsciiLower(Utf8ToString(a.tree()))))
        << U8(t) << " -> " << U8(sql);
    // The trees could agree even if the written text had a tail the parser did not take, so the
    // end must be reached too.
    EXPECT_TRUE(b.tokenizer->Empty) << U8(sql);
  }
  EXPECT_EQ(ParseExpr(u"'it''s'").e->ToString(), u"'it''s'");
  EXPECT_EQ(ParseExpr(u"s.t.f").e->ToString(), u"s.t.f");
  EXPECT_EQ(ParseExpr(u"t.*").e->ToString(), u"t.*");
  EXPECT_EQ(ParseExpr(u"\"A\"\"B\"").e->ToString(), u"\"A\"B\"");  // names are not doubled
}

// Each setting reaches its own group of names: T becomes t as an alias, Price becomes PRICE as a
// column, Fn becomes FN, and :Qty becomes :qty.
TEST(SQLExpression, WriteBackUsesFormatterCase) {
  Parsed p = ParseExpr(u"T.Price + Fn(:Qty) between 1 and 2");
  TSQLFormatter f;
  f.CaseFields = fcUpper;
  f.CaseTableAliases = fcLower;
  f.CaseFunctions = fcUpper;
  f.CaseParams = fcLower;
  f.CaseReserved = fcUpper;
  p.e->AsString(f);
  // Output taken from the formatter begins with a space, which ToString does not show in the other
  // tests.
  EXPECT_EQ(f.AsString(), u" t.PRICE + FN(:qty) BETWEEN 1 AND 2");
}

// Messages are compared word for word. In "(a + b" the text runs out, and the message names b, the
// last token there was. The name upper is refused because no select surrounds this expression,
// whereas f passes as an ordinary call.
TEST(SQLExpression, Errors) {
  struct Case {
    const char16_t* text;
    const char16_t* message;
  } cases[] = {
      {u"= 5", u"Expression expected at line 1"},
      {u"a +", u"Expression expected at line 1"},
      {u"(a + b", u"')' expected but 'b' found at line 1"},
      {u"'a'.x", u"Table name expected but a found at line 1"},
      {u"f(a)(b)", u"Operation expected but ( found at line 1"},
      {u"a is b", u"'NULL | NOT NULL | DISTINCT' expected at line 1"},
      {u"a is not x", u"'NULL or DISTINCT' expected at line 1"},
      {u"a is not distinct", u"FROM expected at line 1"},
      {u"a starting b", u"'with' expected at line 1"},
      {u"x in (select 1)", u"Column expected but ) found at line 1"},  // FROM is required
      {u"case when a then 1", u"'END' expected at line 1"},
      {u"upper(x)", u"Cannot use function in non-select query"},
  };
  for (const auto& c : cases) {
    try {
      ParseExpr(c.text);
      // Reached when nothing was thrown; the failure is recorded and the loop goes on with the
      // next case.
      ADD_FAILURE() << U8(c.text);
    } catch (const ESQLException& e) {
      EXPECT_EQ(e.Message(), c.message) << U8(c.text);
    }
  }
  // A dialect without the operator names itself.
  try {
    ParseExpr(u"a containing 'b'", TSQLDialectPostgres::Class());
    ADD_FAILURE();
  } catch (const ESQLException& e) {
    EXPECT_EQ(e.Message(),
              u"SQL dialect TSQLDialectPostgres does not support containing at line 1");
  }
}

// A chain of + has no brackets, but grouping to the left makes its tree one level deeper with each
// operator, so 5000 of them are refused just like 5000 brackets. The error has to come before
// recursion uses up the stack. A chain of 500 must still parse.
TEST(SQLExpression, NestingLimit) {
  String deep(5000, u'(');
  deep += u"a";
  deep += String(5000, u')');
  EXPECT_THROW(ParseExpr(deep), ESQLException);
  String chain = u"a";
  for (int i = 0; i < 5000; ++i) chain += u" + a";
  EXPECT_THROW(ParseExpr(chain), ESQLException);
  String ok = u"a";
  for (int i = 0; i < 500; ++i) ok += u" or a";
  EXPECT_TRUE(ParseExpr(ok).e->Node);
}

TEST(SQLExpression, TolerantModeStopsBeforeClauses) {
  TSQLTokenizer t(u"a + b from t", TSQLDialectAll::Class());
  t.TolerantMode = true;
  t.NextNonSpace();
  TSQLExpression e(nullptr);
  e.ParseWith(t);
  ASSERT_TRUE(e.Node);
  EXPECT_EQ(SExpr(e.Node), "(+ a b)");
  // Position 6 is the space after b; the word from starts at 7.
  EXPECT_EQ(e.EndPos, 6);
  EXPECT_EQ(t.Token.ReservedType, srFrom);

  TSQLTokenizer half(u"t.", TSQLDialectAll::Class());
  half.TolerantMode = true;
  std::vector<String> errors;
  // With tolerant mode and a handler, the error is reported through the callback and ParseWith
  // returns normally.
  half.SetOnError([&](TSQLTokenizer*, const String& m, int32_t, int32_t) { errors.push_back(m); });
  half.NextNonSpace();
  TSQLExpression h(nullptr);
  h.ParseWith(half);
  // An unfinished "t." gives no tree, but the table name read so far is kept in Items.
  EXPECT_EQ(h.Node, nullptr);
  ASSERT_EQ(h.Items.size(), 1u);
  EXPECT_EQ(h.Items[0].Table, u"t");
  ASSERT_EQ(errors.size(), 1u);
}

TEST(SQLExpression, AssignCloneAndSimpleValue) {
  Parsed p = ParseExpr(u"a + f(b)");
  auto c = p.e->Clone();
  EXPECT_EQ(SExpr(c->Node), "(+ a (call f b))");
  EXPECT_EQ(c->ToString(), u"a + f(b)");
  TSQLExpression e(nullptr);
  e.SetSimpleValue(u"price");
  EXPECT_EQ(e.SimpleValue(), u"price");
  // An expression with more than one part has no simple value and answers with an empty string.
  EXPECT_EQ(ParseExpr(u"a + 1").e->SimpleValue(), u"");
}

TEST(SQLExpression, AddConditions) {
  Parsed p = ParseExpr(u"a = 1 or b = 2");
  p.e->AddAndCondition(u"c = 3");
  // The brackets are added because AND binds tighter than OR: without them c = 3 would apply to b
  // = 2 alone.
  EXPECT_EQ(p.e->ToString(), u"(a = 1 or b = 2) and c = 3");
  EXPECT_EQ(SExpr(p.e->Node), "(and (paren (or (= a 1) (= b 2))) (= c 3))");

  Parsed q = ParseExpr(u"a = 1 and b = 2");
  q.e->AddAndCondition(u"c = 3 or d = 4");
  EXPECT_EQ(SExpr(q.e->Node), "(and (and (= a 1) (= b 2)) (or (= c 3) (= d 4)))");
  q.e->AddOrCondition(u"e");
  EXPECT_EQ(q.e->ToString(), u"a = 1 and b = 2 and c = 3 or d = 4 or e");

  TSQLExpression empty(nullptr);
  // With nothing to join to, the condition becomes the whole expression, without a leading "or".
  empty.AddOrCondition(u"x > 1");
  EXPECT_EQ(empty.ToString(), u"x > 1");
}

TEST(SQLExpression, DeleteNode) {
  Parsed p = ParseExpr(u"a = 1 and b = 2 and c = 3");
  // Remove "b = 2": its AND gives way to "a = 1".
  TSQLExpressionNode* inner = p.e->Node->Child(0);
  // The tree is (and (and a b) c), so inner is the AND over the first two conditions. It is gone
  // from the tree afterwards, and the next deletion starts again from Node.
  p.e->DeleteNode(inner->Child(1));
  EXPECT_EQ(SExpr(p.e->Node), "(and (= a 1) (= c 3))");
  p.e->DeleteNode(p.e->Node->Child(1));
  EXPECT_EQ(SExpr(p.e->Node), "(= a 1)");

  Parsed f = ParseExpr(u"f(x, y, z)");
  // A call just loses the argument, while an operation left with one operand is replaced by that
  // operand.
  f.e->DeleteNode(f.e->Node->Child(1));
  EXPECT_EQ(SExpr(f.e->Node), "(call f x z)");
  EXPECT_EQ(f.e->ToString(), u"f(x, z)");
  // Deleting the root empties the expression.
  f.e->DeleteNode(f.e->Node);
  EXPECT_EQ(f.e->Node, nullptr);
}

TEST(SQLExpression, ParamsFieldsAndAliases) {
  Parsed p = ParseExpr(u"t.name like :n and price > :p and :a = :b and q = 'x' || :s");
  TSQLParams params;
  p.e->GetAllParams(params);
  // Parameters come in the order of the text: n, p, a, b, s. Their types follow from the
  // surroundings: LIKE and || make a string, and a comparison takes the type of its other side.
  ASSERT_EQ(params.Count(), 5);
  EXPECT_EQ(params[0].Name, u"n");
  EXPECT_EQ(params[0].DataType, ftString);
  EXPECT_EQ(params[1].DataType, ftUnknown);  // a field of no known table
  EXPECT_EQ(params[4].Name, u"s");
  EXPECT_EQ(params[4].DataType, ftString);
  EXPECT_TRUE(p.e->HasField(u"T", u"NAME"));
  EXPECT_TRUE(p.e->HasTableAlias(u"T"));
  EXPECT_FALSE(p.e->HasTableAlias(u"u"));
  Parsed num = ParseExpr(u"x = 5 and :v = 'a'");
  TSQLParams np;
  num.e->GetAllParams(np);
  ASSERT_EQ(np.Count(), 1);
  // The type comes from the literal 'a' even though the parameter stands on the left; the number 5
  // in the other condition has no effect on it.
  EXPECT_EQ(np[0].DataType, ftString);

  Parsed r = ParseExpr(u"t.a + u.a");
  // Table and column must both match, ignoring case, so u.a stays as it is. A pair that is not
  // found changes nothing.
  r.e->ReplaceField(u"t", u"A", u"v", u"b");
  EXPECT_EQ(r.e->ToString(), u"v.b + u.a");
  r.e->ReplaceField(u"zz", u"a", u"v", u"c");
  EXPECT_EQ(r.e->ToString(), u"v.b + u.a");
  EXPECT_TRUE(ParseExpr(u"F(x) + 1").e->HasFunction(u"f", false));
}

// Positions count from 1 and the end is inclusive: the text has 10 characters, the + is the fifth,
// and 2 falls inside abc. Position 0 lies before the text and 11 after it, so both find nothing.
TEST(SQLExpression, Positions) {
  Parsed p = ParseExpr(u"abc + f(x)");
  EXPECT_EQ(p.e->StartPos, 1);
  EXPECT_EQ(p.e->EndPos, 10);
  EXPECT_EQ(p.e->GetItemAt(2)->Name, u"abc");
  EXPECT_EQ(p.e->GetItemAt(5)->Name, u"+");
  EXPECT_EQ(p.e->GetItemAt(0), nullptr);
  TSQLSection s = ssWhere;
  EXPECT_EQ(p.e->GetSQLObjectAt(10, s), p.e.get());
  EXPECT_EQ(p.e->GetSQLObjectAt(11, s), nullptr);
  EXPECT_EQ(p.e->Source(), u"");  // the tokenizer was the caller's
}

// The kind comes from the start of the text rather than from a parse: "selection" counts as a
// select, and a leading comment hides the keyword. An INTO in a select turns it into an insert,
// even after a line break.
TEST(SQLStatement, GetQueryKind) {
  struct Case {
    const char16_t* sql;
    TSQLQueryKind kind;
  } cases[] = {
      {u"select a into :x from t", sqkInsert},
      {u"  SELECT a\r\ninto t2 from t", sqkInsert},
      {u"select a from t", sqkSelect},
      {u"with q as (select 1) select * from q", sqkSelect},
      {u"update t set a = 1", sqkUpdate},
      {u"insert into t values (1)", sqkInsert},
      {u"delete from t", sqkDelete},
      {u"merge into t using s on (1 = 1)", sqkMerge},
      {u"-- note\nselect 1", sqkUnknown},
      {u"selection", sqkSelect},
      {u"", sqkUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(TSQLStatement::GetQueryKind(c.sql), c.kind) << U8(c.sql);
}

TEST(SQLObject, CommentsAndRoots) {
  TSQLTokenizer t(u"/* c1 */ -- c2\na + 1", TSQLDialectAll::Class());
  t.NextNonSpace();
  TSQLExpression e(nullptr);
  e.ParseWith(t);
  ASSERT_TRUE(e.Comment());
  EXPECT_EQ(e.Comment()->FComments, (std::vector<String>{u"/* c1 */", u"-- c2"}));
  // Comments read before the first token are written back ahead of the expression. The \r after
  // "-- c2" keeps the expression from becoming part of that comment.
  EXPECT_EQ(e.ToString(), u"/* c1 */\r-- c2\ra + 1");
  EXPECT_EQ(e.Root(), &e);
  EXPECT_EQ(e.Statement(), nullptr);
  EXPECT_EQ(e.ParentStatement(), nullptr);
  EXPECT_EQ(e.Dialect(), TSQLDialectAll::Class());
  // Parsed from nothing, the child takes its root and its dialect from its parent.
  TSQLExpression child(&e);
  EXPECT_EQ(child.Root(), &e);
  EXPECT_EQ(child.Dialect(), TSQLDialectAll::Class());
}

}  // namespace
