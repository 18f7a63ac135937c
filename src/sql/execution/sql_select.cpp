/*
 * Reads SELECT queries into object trees, checks them, answers lookups on them and writes them
 * back as SQL. A query reads its WITH list, then the SELECTs with their set operators, ORDER BY
 * and row limits; each SELECT reads its own clauses and opens a nested query for a sub-select in
 * FROM. All of them advance one tokenizer: a parser stops on the first token it does not own, and
 * its caller decides whether that token is legal. Lookups of WITH entries, outer tables and
 * enclosing queries climb the parent links, so an object needs its parent before it parses.
 * Writing is not read-only: it resets positions and may turn row limits into another form.
 */
#include "sql/execution/sql_select.h"

#include <algorithm>

#include "core/base/str_utils.h"
#include "core/values/format.h"
#include "sql/execution/sql_eval.h"
#include "sql/language/sql_dialect.h"
#include "sql/schema/dm_schema.h"

namespace ht {

namespace {

// Links the installation of this layer into every program that uses this file.
[[gnu::used]] const bool* const kInstall = &kSQLExecutionInstalled;

bool IsReserved(const TSQLToken& t, TSQLReservedType r) {
  return t.TokenType == stReserved && t.ReservedType == r;
}

bool IsName(const TSQLToken& t) {
  return t.TokenType == stVar;
}

// Token kinds that begin a GROUP BY item.
bool BeginsGroupItem(const TSQLToken& t) {
  switch (t.TokenType) {
    case stParam:
    case stConst:
    case stVar:
    case stStr:
    case stNum:
    case stInt:
    case stBracket:
    case stFunc:
    case stBoolValue:
    case stTemplate:
      return true;
    // Only these reserved words begin an expression. ROLLUP and CUBE answer false because
    // ParseGroupBy handles them itself, and words such as HAVING answer false so that they end the
    // list.
    case stReserved:
      return t.ReservedType == srCase || t.ReservedType == srCast || t.ReservedType == srExists;
    default:
      return false;
  }
}

const Char* UnionWord(TSQLUnion u) {
  switch (u) {
    case suUnionAll:
      return u"UNION ALL";
    case suIntersect:
      return u"INTERSECT";
    case suIntersectAll:
      return u"INTERSECT ALL";
    case suExcept:
      return u"EXCEPT";
    case suExceptAll:
      return u"EXCEPT ALL";
    default:
      return u"UNION";
  }
}

// The WITH entry a FROM table reads; nullptr when the name leads to none.
const TSQLCTE* EntryOf(const TSQLTable& T) {
  // Looking up the entry can raise ESQLException. It counts as "no entry" here, so that a column
  // search can go on with the next table; other exceptions pass through.
  try {
    return dynamic_cast<const TSQLCTE*>(T.CTE());
  } catch (const ESQLException&) {
    return nullptr;
  }
}

TSQLColumn* EntryColumnOf(const TSQLTable& T, const String& N) {
  const TSQLCTE* e = EntryOf(T);
  return e ? e->EntryColumn(N) : nullptr;
}


}  // namespace

// --- TSQLSelectStatement --------------------------------------------------------------------

TSQLSelectStatement::TSQLSelectStatement(TSQLObject* AParent) : TSQLStatement(AParent) {}

// The members are released in this written order, not in the reverse order of their declaration.
// FAggContext is set back to the statement's own MainAggContext before the columns and clauses go,
// so while they are destroyed it refers to no other context.
TSQLSelectStatement::~TSQLSelectStatement() {
  Context.reset();
  FHiddenKeys.clear();
  FAggContext = &MainAggContext;
  Columns.Clear();
  Where.reset();
  Group.reset();
  TopRowLimit.reset();
  Into.reset();
  Pivot.reset();
  Having.reset();
}

TSQLSelectStatement* TSQLSelectStatement::SelectStatement() const {
  return const_cast<TSQLSelectStatement*>(this);
}

// Hands out the statement's own list, not a copy, and drops the const: a change made through the
// pointer changes the statement.
TSQLColumns* TSQLSelectStatement::SelectColumns() const {
  return const_cast<TSQLColumns*>(&Columns);
}

namespace {

// Binds names to the statement's FROM tables; a name only an enclosing
// statement's tables know marks the statement's query as correlated, so its
// value is computed again for every outer row.
class TSQLStatementResolver : public TSQLTableResolver {
 public:
  // Keeps the address of the statement's table list, so tables added later are seen too. The
  // resolver must not outlive its statement, which holds it in FResolver.
  TSQLStatementResolver(const TSQLSelectStatement* AStatement, ISQLSourceResolver* AOuter)
      : TSQLTableResolver(&AStatement->Tables, AOuter), Statement(AStatement) {}
  TSQLSourceBinding Resolve(const TSQLExpressionNode& Node) override {
    // The statement's own tables are asked first, so an inner table hides an outer one of the same
    // name. A match that is not bound yet ends the search with an empty binding; it does not fall
    // through to the outer statement.
    if (TSQLTable* t = FindTable(Node)) {
      // A table of this statement that is not bound yet delivers nothing.
      if (!t->Datasource) return {};
      return {t->Datasource.get(), t};
    }
    if (!Outer) return {};
    TSQLSourceBinding b = Outer->Resolve(Node);
    // In "select * from a where exists (select 1 from b where b.id = a.id)", b.id is found above,
    // while a.id comes from Outer and marks the inner query. If Outer is a resolver of this class
    // that must itself look further out, it marks its own query as well, so the levels in between
    // are flagged too.
    if (b.Source)
      if (TSQLSelectQuery* q = Statement->Query()) q->FParentCorrelated = true;
    return b;
  }
  const TSQLSelectStatement* Statement;
};

}  // namespace

// Built on first use and then kept. The parent's resolver is fetched at that moment, through the
// same call on each level up, so the statement must already hang in its final place in the tree.
ISQLSourceResolver* TSQLSelectStatement::SourceResolver() const {
  if (!FResolver)
    FResolver = std::make_unique<TSQLStatementResolver>(
        this, FParent ? FParent->SourceResolver() : nullptr);
  return FResolver.get();
}

TSQLSelectQuery* TSQLSelectStatement::Query() const {
  for (TSQLObject* o = FParent; o; o = o->Parent())
    if (auto* q = dynamic_cast<TSQLSelectQuery*>(o)) return q;
  return nullptr;
}

// For a sub-select in FROM the climb goes from the statement to its query, to the table that holds
// the query, and then to the SELECT around it. The statement itself is not a candidate; a
// top-level SELECT gives nullptr.
TSQLSelectStatement* TSQLSelectStatement::ParentSelect() const {
  for (TSQLObject* o = FParent; o; o = o->Parent())
    if (auto* s = dynamic_cast<TSQLSelectStatement*>(o)) return s;
  return nullptr;
}

// The clauses are tested in one fixed order. Each step leaves the tokenizer on the token after its
// clause, so an optional clause that is absent fails its test and the next one looks at the same
// token. A clause out of order is left unread for the query's parser to judge.
void TSQLSelectStatement::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  AttachComments();
  StartPos = T.Token.StartPos;
  Line = T.Line;
  TSQLDialectClass d = Dialect();
  if (T.Empty || !IsReserved(T.Token, srSelect)) return T.Expected(u"SELECT");
  T.NextNonSpace();
  if (!T.Empty && IsReserved(T.Token, srDistinct)) {
    Distinct = true;
    T.NextNonSpace();
  } else if (!T.Empty && IsReserved(T.Token, srUnique)) {
    // In tolerant mode UNIQUE is accepted in every dialect and then means the same as DISTINCT;
    // AsString writes "distinct" for both.
    if (!d->SupportsReserved(srUnique) && !T.TolerantMode)
      return T.Error(u"UNIQUE is not supported by current dialect, use DISTINCT");
    Distinct = true;
    T.NextNonSpace();
  } else if (!T.Empty && IsReserved(T.Token, srAll)) {
    Distinct = false;
    T.NextNonSpace();
  }
  // The dialect decides from the token alone whether a row limit stands before the columns. A
  // limit after the statement is read by TSQLSelectQuery::Parse through the same call and is kept
  // apart as BottomRowLimit.
  if (!T.Empty)
    if (CSQLRowLimit cls = d->GetRowLimitClass(T.Token)) {
      TopRowLimit = CreateSQLObjectAs<TSQLRowLimit>(*cls, this, u"Row limit");
      TopRowLimit->Parse();
    }
  if (T.Empty) return T.ErrorFmt(u"Column expected but %s found", {T.Token.Name});
  Columns.Parse(this);
  if (!T.Empty && IsReserved(T.Token, srInto)) {
    if (!T.NextNonSpaceEx(u"Table name expected")) return;
    Into = std::make_unique<TSQLTable>(this);
    Into->Parse();
  }
  // Where the dialect does not demand FROM, a statement such as "select 1" ends here with an empty
  // table list.
  if ((T.Empty || !IsReserved(T.Token, srFrom)) && d->FromRequired())
    return T.ExpectedButFound(u"from");
  if (!T.Empty && IsReserved(T.Token, srFrom)) {
    if (!T.NextNonSpaceEx(u"Table name expected")) return;
    Tables.StartPos = T.Token.StartPos;
    ParseFromList();
    // When the text runs out, the range reaches to the end of the source, so that a cursor behind
    // the last table still counts as inside FROM in GetSQLObjectAt.
    Tables.EndPos = T.Empty ? int32_t(T.SourceString.size()) : T.Token.StartPos;
  }
  if (!T.Empty && IsReserved(T.Token, srWhere)) {
    if (!T.NextNonSpaceEx(u"Expression expected")) return;
    Where = std::make_unique<TSQLExpression>(this);
    Where->Parse();
    if (Where->Empty()) return T.ErrorWithToken(u"Expression expected but %s found");
    Where->CheckConditionEnd();
  }
  // Without GROUP BY a column list must be all aggregates or have none: "select count(*) from t"
  // passes, "select a, count(*) from t" stops with GROUP BY expected.
  if (!T.Empty && IsReserved(T.Token, srGroup)) {
    ParseGroupBy();
  } else if (Columns.HasAggregateColumns() && Columns.HasNonAggregateColumns()) {
    return T.Expected(u"GROUP BY");
  }
  if (!T.Empty && IsReserved(T.Token, srHaving)) {
    // Group is set only by ParseGroupBy just above, so HAVING depends on that clause having been
    // read first.
    if (!Group) return T.Error(u"HAVING without GROUP BY");
    if (!T.NextNonSpaceEx(u"Expression expected")) return;
    Having = std::make_unique<TSQLExpression>(this);
    Having->Parse();
    Having->CheckConditionEnd();
  }
  if (!T.Empty && IsReserved(T.Token, srPivot))
    if (CSQLStatement cls = d->GetStatementClass(T.Token)) {
      Pivot = CreateSQLObjectAs<TSQLStatement>(*cls, this, u"PIVOT");
      Pivot->Parse();
    }
  // If a token follows, the statement ends where that token starts, so the blanks between them
  // still belong to the statement.
  EndPos = T.Empty ? T.Token.EndPos : T.Token.StartPos;
}

// Entered with the tokenizer on GROUP; two moves bring it to the first item. Commas, items and the
// ROLLUP or CUBE brackets are then taken by one loop, in which expectItem tells whether an item
// may come next.
void TSQLSelectStatement::ParseGroupBy() {
  TSQLTokenizer& T = *FTokenizer;
  if (!T.NextNonSpace()) return T.Expected(u"by");
  if (!T.NextNonSpaceEx(u"Column expected")) return;
  Group = std::make_unique<TSQLExpressions>();
  Group->StartPos = T.Token.StartPos;
  bool expectItem = true;
  while (!T.Empty) {
    const TSQLToken& tok = T.Token;
    if (BeginsGroupItem(tok)) {
      // Items are separated by commas: a word right after an item is not a new one.
      if (!expectItem && !T.TolerantMode) return T.ErrorWithToken(u"Comma expected but %s found");
      expectItem = false;
      TSQLExpression& e = Group->Add(std::make_unique<TSQLExpression>(this));
      e.Parse();
      if (e.Empty()) {
        T.ErrorWithToken(u"Expression expected but %s found");
        T.NextNonSpace();
      }
      // RollupMask grows in step with Group, so entry i describes item i. For "a, rollup(b, c)"
      // the mask becomes false, true, true, and WriteGroupBy uses it to place the brackets again.
      RollupMask.resize(size_t(Group->Count()), false);
      if (HasRollup || HasCube) RollupMask.back() = true;
      continue;
    }
    // Two moves skip the word and its opening bracket, so the items inside are read by the same
    // loop as plain ones; only the flag set here tells them apart.
    if (IsReserved(tok, srRollup) || IsReserved(tok, srCube)) {
      (IsReserved(tok, srRollup) ? HasRollup : HasCube) = true;
      if (!T.NextNonSpaceEx(u"( expected")) return;
      T.NextNonSpace();
      expectItem = true;
      continue;
    }
    if (tok.TokenType == stComma) {
      T.NextNonSpace();
      expectItem = true;
      continue;
    }
    // With no ROLLUP or CUBE read, a closing bracket belongs to whatever encloses this SELECT, so
    // it is left for that parser to check.
    if (tok.TokenType == stCloseBr) {
      if (HasRollup || HasCube) {
        T.NextNonSpace();
        continue;
      }
      break;
    }
    // CASE, CAST and EXISTS were taken as items above, so a reserved word that gets here, such as
    // HAVING, ORDER or UNION, ends the list.
    if (tok.TokenType == stReserved) break;
    // The token is skipped after the error, so the loop moves on when tolerant mode has only
    // recorded the problem.
    T.ErrorWithToken(u"Column expected but %s found");
    if (!T.NextNonSpace()) break;
  }
  Group->EndPos = T.Empty ? int32_t(T.SourceString.size()) : T.Token.StartPos;
}

// Each turn reads one table, one join or one comma. expectTable is true at the start and after a
// comma, and it is what rejects two tables without a comma as well as a list that ends in one. The
// method returns on the closing bracket or reserved word that follows the list.
void TSQLSelectStatement::ParseFromList() {
  TSQLTokenizer& T = *FTokenizer;
  bool expectTable = true;
  TSQLTokenType previous = stSpace;
  while (!T.Empty) {
    // A copy, because the parsers called below move T.Token on, while the kind and position of the
    // starting token are still needed at the end of the turn.
    const TSQLToken tok = T.Token;
    const int32_t before = tok.StartPos;
    if (tok.TokenType == stReserved &&
        (tok.ReservedType == srJoin || tok.ReservedType == srLeft || tok.ReservedType == srRight ||
         tok.ReservedType == srFull || tok.ReservedType == srInner ||
         tok.ReservedType == srCross)) {
      // A join needs a table on its left, so "from a, left join b" is refused at LEFT.
      if (previous == stComma) return T.Error(u"Table name expected");
      ParseJoinedTable();
      expectTable = false;
    } else if (tok.TokenType == stComma) {
      T.NextNonSpace();
      expectTable = true;
    } else if (IsName(tok) || tok.TokenType == stStr || tok.TokenType == stBracket ||
               tok.TokenType == stFunc) {
      if (!expectTable) return T.ErrorWithToken(u"Comma expected but %s found");
      if (tok.TokenType == stBracket)
        ParseSubSelectTable();
      else if (tok.TokenType == stFunc)
        ParseProcedureTable();
      else
        ParseTableReference();
      expectTable = false;
    } else if (tok.TokenType == stCloseBr || tok.TokenType == stReserved) {
      // Reached with expectTable still true when the list is empty or ends in a comma, as in "from
      // a, where x = 1".
      if (expectTable) T.ErrorWithToken(u"Table name expected but %s found");
      break;
    } else {
      T.ErrorWithToken(u"Table name expected but %s found");
      break;
    }
    previous = tok.TokenType;
    // Tolerant mode: never stand on the same token twice.
    if (!T.Empty && T.Token.StartPos == before && T.Token.TokenType == tok.TokenType &&
        tok.TokenType != stComma)
      T.NextNonSpace();
  }
  if (Tables.Count() == 0) T.ErrorWithToken(u"Table name expected but %s found");
}

TSQLTable* TSQLSelectStatement::ParseTableReference() {
  TSQLTable& t = Tables.Add(std::make_unique<TSQLTable>(this));
  t.Kind = stkTable;
  t.Parse();
  // The search climbs from the nearest query outwards and stops at the first match, so an inner
  // WITH entry hides an outer one of the same name. Only entries already in a list are found; a
  // name that matches none stays an ordinary table.
  if (t.Kind == stkTable)
    for (TSQLObject* o = FParent; o; o = o->Parent())
      if (auto* q = dynamic_cast<TSQLSelectQuery*>(o); q && q->FindCTE(t.FullName())) {
        t.Kind = stkCTE;
        break;
      }
  return &t;
}

// The table joins the list before its text is read and is returned on the error paths too, so the
// result is never null and ParseJoinedTable can set its join kind without a test.
TSQLTable* TSQLSelectStatement::ParseSubSelectTable() {
  TSQLTokenizer& T = *FTokenizer;
  TSQLTable& t = Tables.Add(std::make_unique<TSQLTable>(this));
  t.StartPos = T.Token.StartPos;
  t.EndPos = T.Token.EndPos;
  t.Line = T.Token.Line;
  t.Kind = stkSubquery;
  if (!T.NextNonSpaceEx(u"SELECT expected")) return &t;
  if (!IsReserved(T.Token, srSelect) && !IsReserved(T.Token, srWith)) {
    T.ExpectedButFound(u"select");
    return &t;
  }
  // The table, not this statement, becomes the query's parent. The climbs in Query, ParentSelect
  // and ParseTableReference pass through it to reach the outer statement and its WITH entries.
  auto q = std::make_unique<TSQLSelectQuery>(&t);
  TSQLSelectQuery& query = *q;
  t.Statement = std::move(q);
  query.Parse();
  // The nested query stops at a token it cannot use, which must be the bracket that closes the
  // sub-select.
  if (T.Empty || T.Token.TokenType != stCloseBr) {
    T.ExpectedButFound(u")");
    return &t;
  }
  t.EndPos = T.Token.EndPos;
  if (T.NextNonSpace()) t.ParseAlias();
  return &t;
}

TSQLTable* TSQLSelectStatement::ParseProcedureTable() {
  TSQLTokenizer& T = *FTokenizer;
  TSQLTable& t = Tables.Add(std::make_unique<TSQLTable>(this));
  t.StartPos = T.Token.StartPos;
  t.EndPos = T.Token.EndPos;
  t.Line = T.Token.Line;
  t.ParseProc();
  return &t;
}

// Accepts an optional LEFT, RIGHT, FULL, INNER or CROSS, then an optional OUTER, then JOIN. A bare
// JOIN and INNER JOIN both keep the initial kind, sjInner.
void TSQLSelectStatement::ParseJoinedTable() {
  TSQLTokenizer& T = *FTokenizer;
  const int32_t start = T.Token.StartPos;
  TSQLJoinKind kind = sjInner;
  switch (T.Token.ReservedType) {
    case srLeft:
      kind = sjLeft;
      break;
    case srRight:
      kind = sjRight;
      break;
    case srFull:
      kind = sjFull;
      break;
    case srCross:
      kind = sjCross;
      break;
    default:
      break;
  }
  if (!IsReserved(T.Token, srJoin)) {
    if (!T.NextNonSpace()) return T.ErrorFmt(u"'%s' expected", {String(u"join")});
    if (IsReserved(T.Token, srOuter) && !T.NextNonSpace())
      return T.ErrorFmt(u"'%s' expected", {String(u"join")});
    if (!IsReserved(T.Token, srJoin)) return T.ErrorWithToken(u"JOIN expected but %s found");
  }
  if (!T.NextNonSpaceEx(u"Table name expected")) return;
  TSQLTable* t = nullptr;
  if (IsName(T.Token) || T.Token.TokenType == stStr)
    t = ParseTableReference();
  else if (T.Token.TokenType == stBracket)
    t = ParseSubSelectTable();
  else if (T.Token.TokenType == stFunc)
    t = ParseProcedureTable();
  else
    return T.ErrorWithToken(u"Table name expected but %s found");
  // Set after the table has parsed itself, since that sets its start to its own name. The range
  // now begins at the join word, so a position on LEFT or JOIN belongs to the joined table.
  t->StartPos = start;
  t->JoinKind = kind;
  if (!T.Empty && IsReserved(T.Token, srOn)) {
    if (!T.NextNonSpaceEx(u"Join expression expected")) return;
    // The condition's parent is the statement, not the joined table, because it names columns from
    // both sides of the join.
    t->Join = std::make_unique<TSQLExpression>(this);
    t->Join->Parse();
    t->Join->CheckConditionEnd();
  } else if (!T.Empty && IsReserved(T.Token, srUsing)) {
    t->ParseUsing();
  } else {
    T.Expected(u"on");
  }
}

// Puts each run of marked items inside one pair of brackets. With the mask false, true, true for
// a, b, c it writes a, then a comma, opens "rollup(" before b, and closes it after c: "a,
// rollup(b, c)". The word is chosen once for the whole list.
void TSQLSelectStatement::WriteGroupBy(TSQLFormatter& F) {
  const Char* word = HasCube && !HasRollup ? u"cube(" : u"rollup(";
  bool open = false;
  for (int32_t i = 0; i < Group->Count(); ++i) {
    // The mask may be shorter than the list; items beyond its end count as plain ones.
    const bool rolled = size_t(i) < RollupMask.size() && RollupMask[size_t(i)];
    if (i) {
      // The bracket has to close before the comma is written, or the comma would end up inside it.
      if (open && !rolled) {
        F.Add(u")");
        open = false;
      }
      F.AddComma();
    }
    if (rolled && !open) {
      F.Add(word);
      open = true;
    }
    (*Group)[i].AsString(F);
  }
  if (open) F.Add(u")");
}

// StartPos and EndPos are overwritten with positions in the written text. After this call
// GetSQLObjectAt works on the formatter's output and no longer on the text that was parsed.
void TSQLSelectStatement::AsString(TSQLFormatter& F) {
  CommentAsString(F);
  StartPos = F.Position();
  TSQLDialectClass d = Dialect();
  String s = TSQLFormatter::SetCase(u"select", F.CaseReserved);
  if (Distinct) s += u" " + TSQLFormatter::SetCase(u"distinct", F.CaseReserved);
  // Only a list of several columns may begin on a new line; a single column stays on the line of
  // SELECT.
  if (Columns.Count() > 1)
    F.Add(F.AddLineFeed(s, F.LineFeedSelect));
  else
    F.Add(s + u" ");
  if (TopRowLimit) TopRowLimit->AsString(F);
  F.FCurrentIndent += F.BlockIndent;
  Columns.AsString(F);
  if (Into) {
    F.AddReserved(u"INTO", F.LineFeedFrom);
    Into->AsString(F);
  }
  F.FCurrentIndent -= F.BlockIndent;
  if (d->FromRequired() || Tables.Count() > 0) {
    F.AddReserved(u"from", F.LineFeedFrom);
    F.FCurrentIndent += F.BlockIndent;
    for (int32_t i = 0; i < Tables.Count(); ++i) {
      // A line break goes before the first table and before those that follow a comma. A joined
      // table gets a single space instead, unless the text already ends in one.
      if (F.LineFeedTable.contains(slfBefore) && (i == 0 || Tables[i].JoinKind == sjNone))
        F.AddLineBreak();
      else if (i > 0 && Tables[i].JoinKind != sjNone && F.LastChar() != u' ')
        F.Add(u" ");
      Tables[i].AsString(F);
      // The next table's join kind decides on the comma: for "a, b left join c" there is one after
      // a and none after b.
      if (i + 1 < Tables.Count() && Tables[i + 1].JoinKind == sjNone) F.AddComma();
      if (F.LineFeedTable.contains(slfAfter)) F.AddLineBreak();
    }
    F.FCurrentIndent -= F.BlockIndent;
  }
  // An expression object without a node has nothing to print, so its keyword is left out as well;
  // HAVING is treated the same way.
  if (Where && Where->Node) {
    F.AddReserved(u"where", F.LineFeedWhere);
    F.FCurrentIndent += F.BlockIndent;
    Where->AsString(F);
    F.FCurrentIndent -= F.BlockIndent;
  }
  if (Group && Group->Count() > 0) {
    F.AddReserved(u"group by", F.LineFeedGroup);
    F.FCurrentIndent += F.BlockIndent;
    WriteGroupBy(F);
    F.FCurrentIndent -= F.BlockIndent;
  }
  if (Having && Having->Node) {
    F.AddReserved(u"having", F.LineFeedHaving);
    F.FCurrentIndent += F.BlockIndent;
    Having->AsString(F);
    F.FCurrentIndent -= F.BlockIndent;
  }
  if (Pivot) Pivot->AsString(F);
  EndPos = F.Position();
}

// Section is set before a clause is searched, so that on a hit it already names the right clause,
// and the object found may refine it. Callers should read Section only when the result is not
// null.
TSQLObject* TSQLSelectStatement::GetSQLObjectAt(int32_t SourcePos, TSQLSection& Section) {
  Section = ssSelect;
  for (auto& c : Columns)
    if (TSQLObject* o = c->GetSQLObjectAt(SourcePos, Section)) return o;
  // A position inside the list but on none of its columns, such as a blank after a comma, yields
  // the statement itself with the section still ssSelect.
  if (Columns.StartPos <= SourcePos && SourcePos <= Columns.EndPos) return this;
  Section = ssFrom;
  for (auto& t : Tables)
    if (TSQLObject* o = t->GetSQLObjectAt(SourcePos, Section)) return o;
  if (Tables.StartPos <= SourcePos && SourcePos <= Tables.EndPos) return this;
  if (Where) {
    Section = ssWhere;
    if (TSQLObject* o = Where->GetSQLObjectAt(SourcePos, Section)) return o;
  }
  if (Group) {
    Section = ssGroupBy;
    for (auto& g : *Group)
      if (TSQLObject* o = g->GetSQLObjectAt(SourcePos, Section)) return o;
    if (Group->StartPos <= SourcePos && SourcePos <= Group->EndPos) return this;
  }
  if (Having) {
    Section = ssHaving;
    if (TSQLObject* o = Having->GetSQLObjectAt(SourcePos, Section)) return o;
  }
  return StartPos <= SourcePos && SourcePos <= EndPos ? this : nullptr;
}

void TSQLSelectStatement::GetWarnings() {
  if (TopRowLimit) TopRowLimit->GetWarnings();
  Columns.GetWarnings();
  Tables.GetWarnings();
  if (Where) Where->GetWarnings();
  if (Group) {
    Group->GetWarnings();
    int32_t n = 0;
    for (int32_t j = 0; j < Columns.Count(); ++j) {
      TSQLColumn& c = Columns[j];
      // n counts only the columns that have to be grouped; the others are left out of both checks
      // below.
      if (c.IsAggregate() || !c.IsCorrelated()) continue;
      ++n;
      TSQLTable* t = c.QueryTable();
      if (!t) continue;
      bool found = false;
      // A column is covered by a GROUP BY item that has its field, or by one that is its position:
      // "group by 2" covers the column with j = 1. The loop has no early exit, as a second match
      // changes nothing.
      for (auto& g : *Group)
        if (g->HasField(t->FullName(), c.FieldName()) ||
            (g->Kind() == seNumber && g->SimpleValue() == IntToStr(j + 1)))
          found = true;
      if (!found)
        AddWarning(
            u"Non-aggregate field " + c.FieldName() + u" should be present in GROUP BY section",
            c.Line, c.StartPos, c.EndPos, swtWarning);
    }
    // Only too few items are reported. "select a, b, count(*) from t group by a" has n = 2 and one
    // item and is reported; grouping by more columns than are selected is allowed.
    if (Group->Count() > 0 && Group->Count() < n)
      AddWarning(u"Number of GROUP BY columns does not match number of non-aggregate columns",
                 (*Group)[0].Line, Group->StartPos, Group->EndPos, swtWarning);
  }
  if (Having) Having->GetWarnings();
}

void TSQLSelectStatement::AddAllExpressions(TSQLExpressionArray& List) {
  if (TopRowLimit) TopRowLimit->AddAllExpressions(List);
  Columns.AddAllExpressions(List);
  Tables.AddAllExpressions(List);
  AddAllExpressionsOf(List, Where.get());
  if (Group)
    for (auto& g : *Group) List.push_back(g.get());
  AddAllExpressionsOf(List, Having.get());
  if (Into) Into->AddAllExpressions(List);
  if (Pivot) Pivot->AddAllExpressions(List);
}

bool TSQLSelectStatement::HasFunction(StringView FunctionName, bool Recursive) const {
  for (auto& c : Columns)
    if (c->HasFunction(FunctionName, Recursive)) return true;
  for (auto& t : Tables)
    if (t->HasFunction(FunctionName, Recursive)) return true;
  if (Where && Where->HasFunction(FunctionName, Recursive)) return true;
  if (Group)
    for (auto& g : *Group)
      if (g->HasFunction(FunctionName, Recursive)) return true;
  return false;
}

// Lists stored tables, each spelling once: names are compared exactly, so two spellings that
// differ in case both appear. A table that reads a WITH entry is skipped here, because the query's
// own GetAllUsedTables goes into the entries.
void TSQLSelectStatement::GetAllUsedTables(std::vector<String>& L) {
  for (auto& c : Columns) c->GetAllUsedTables(L);
  for (auto& t : Tables) {
    if (t->Kind == stkTable && !t->Expression) {
      const String n = t->FullName();
      if (std::find(L.begin(), L.end(), n) == L.end()) L.push_back(n);
    } else if (t->Kind == stkSubquery && t->Statement) {
      t->Statement->GetAllUsedTables(L);
    }
  }
}

void TSQLSelectStatement::GetAllUsedFields(std::vector<String>& L) {
  for (auto& c : Columns) c->GetAllUsedFields(L);
  for (auto& t : Tables) {
    if (t->Statement) t->Statement->GetAllUsedFields(L);
    if (t->Join) t->Join->GetAllUsedFields(L);
    if (t->Expression) t->Expression->GetAllUsedFields(L);
  }
  if (Where) Where->GetAllUsedFields(L);
  if (Group)
    for (auto& g : *Group) g->GetAllUsedFields(L);
  if (Having) Having->GetAllUsedFields(L);
}

// The walk follows the order of the text, and within a table the sub-select comes before its ON
// condition. BindSQLParams hands out values by position, so a change of this order would give
// parameters the wrong values.
void TSQLSelectStatement::GetAllParams(TSQLParams& L) {
  for (auto& c : Columns) c->GetAllParams(L);
  for (auto& t : Tables) {
    if (t->Statement) t->Statement->GetAllParams(L);
    if (t->Expression) t->Expression->GetAllParams(L);
    if (t->Join) t->Join->GetAllParams(L);
  }
  if (Where) Where->GetAllParams(L);
  if (Group)
    for (auto& g : *Group) g->GetAllParams(L);
  if (Having) Having->GetAllParams(L);
}

TSQLTable* TSQLSelectStatement::TableByAlias(const String& TableAlias) {
  if (TSQLTable* t = Tables.ByAlias(TableAlias)) return t;
  return TSQLStatement::TableByAlias(TableAlias);
}

TSQLTable* TSQLSelectStatement::TableByName(const String& TableName) {
  // The first match in FROM order wins: with "from emp a join emp b on ..." the name emp gives the
  // table aliased a. Use TableByAlias to tell the two apart.
  for (auto& t : Tables)
    if (SameSQLName(t->Name, TableName) || SameSQLName(t->FullName(), TableName)) return t.get();
  return TSQLStatement::TableByName(TableName);
}

// Gives the name by which the statement's columns must refer to the table: for "from Orders o" the
// name ORDERS gives o, without the alias it gives Orders. An unknown name gives an empty string.
String TSQLSelectStatement::TableAliasByName(const String& Name) const {
  for (auto& t : Tables)
    if (UnicodeLower(t->Name) == UnicodeLower(Name)) return t->Alias.empty() ? t->Name : t->Alias;
  return String();
}

TDMTable* TSQLSelectStatement::DMTableByAlias(const String& TableAlias) {
  TDMSchema* s = DMSchema();
  if (!s) return nullptr;
  TSQLTable* t = TableByAlias(TableAlias);
  return t ? s->FindTable(t->FullName(), u"") : nullptr;
}

// Columns written out are tried before any asterisk. One with an alias answers to the alias only,
// so in "select id as k" the first pass finds k but not id.
TSQLColumn* TSQLSelectStatement::ColumnbyName(const String& AColumnName) {
  for (auto& c : Columns)
    if ((!c->Alias.empty() && SameSQLName(c->Alias, AColumnName)) ||
        (c->Alias.empty() && c->Kind == ckSimple && SameSQLName(c->FieldName(), AColumnName)))
      return c.get();
  for (auto& c : Columns) {
    if (c->Kind != ckAsterisk && !c->IsAsterisk()) continue;
    // A bare asterisk searches all FROM tables in order, while one with a table in front searches
    // just that table.
    if (c->Kind == ckAsterisk) {
      for (auto& t : Tables) {
        // Under a bare asterisk the result depends on the source: a WITH entry or a sub-select
        // gives the column of the inner query, a schema table gives the asterisk column of this
        // statement. Callers must not assume that the column belongs to this statement.
        if (t->Kind == stkCTE) {
          if (TSQLColumn* e = EntryColumnOf(*t, AColumnName)) return e;
        } else if (t->Kind == stkSubquery && t->Statement) {
          auto* q = dynamic_cast<TSQLSelectQuery*>(t->Statement.get());
          if (q && q->FindColumn(AColumnName)) return q->FindColumn(AColumnName);
        } else if (TDMTable* dm = t->DMTable(); dm && dm->HasField(AColumnName)) {
          return c.get();
        }
      }
    } else if (TSQLTable* t = c->Expression && c->Expression->Node
                                  ? Tables.ByAlias(c->Expression->Node->Table)
                                  : nullptr;
               t && t->Kind == stkCTE) {
      if (EntryColumnOf(*t, AColumnName)) return c.get();
    } else if (TDMTable* dm = c->DMTable(); dm && dm->HasField(AColumnName)) {
      return c.get();
    }
  }
  return nullptr;
}

bool TSQLSelectStatement::HasJoins() const {
  for (auto& t : Tables)
    if (t->JoinKind != sjNone) return true;
  return false;
}

// With no limit of its own, a statement takes over that of its first sub-select in FROM. One
// joined by LEFT or FULL is passed over, since such a join can return more rows than the
// sub-select delivers.
bool TSQLSelectStatement::HasFetchLimit() {
  if (TopRowLimit && TopRowLimit->HasFetchLimit()) return true;
  for (auto& t : Tables)
    if (t->Kind == stkSubquery && t->JoinKind != sjLeft && t->JoinKind != sjFull)
      if (auto* q = dynamic_cast<TSQLSelectQuery*>(t->Statement.get())) return q->HasFetchLimit();
  return false;
}

// Follows the same path as HasFetchLimit. "select * from (select top 10 * from t) x" gives 10
// through the sub-select, and -1 means that no limit was found.
int32_t TSQLSelectStatement::FetchLimit() {
  if (TopRowLimit) return TopRowLimit->Fetch();
  for (auto& t : Tables)
    if (t->Kind == stkSubquery && t->JoinKind != sjLeft && t->JoinKind != sjFull)
      if (auto* q = dynamic_cast<TSQLSelectQuery*>(t->Statement.get())) return q->FetchLimit();
  return -1;
}

void TSQLSelectStatement::AddWhereCondition(const String& Condition, bool AndOperation) {
  // With no WHERE yet, the condition becomes the whole clause and AndOperation has no effect.
  if (!Where) {
    Where = std::make_unique<TSQLExpression>(this);
    Where->ParseString(Condition);
    return;
  }
  if (AndOperation)
    Where->AddAndCondition(Condition);
  else
    Where->AddOrCondition(Condition);
}

// --- TSQLSelectQuery -------------------------------------------------------------------------

TSQLSelectQuery::TSQLSelectQuery(TSQLObject* AParent) : TSQLQuery(AParent) {}

// FCaretObject is cleared before the tree goes, so that it does not refer to a released object.
// The statements go before the WITH list, because their FROM tables may read its entries.
TSQLSelectQuery::~TSQLSelectQuery() {
  FDestroying = true;
  FCaretObject = nullptr;
  Statements.clear();
  FOrder.reset();
  CTE.reset();
  BottomRowLimit.reset();
  FQueryHint.reset();
}

// After WITH, one loop takes a SELECT, a set operator, ORDER BY or a row limit on each turn. Empty
// text gives a query without statements, which is why the methods below test Statements before
// they use its first element.
void TSQLSelectQuery::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  AttachComments();
  StartPos = T.Token.StartPos;
  Line = T.Token.Line;
  TSQLDialectClass d = Dialect();
  if (!T.Empty && IsReserved(T.Token, srWith)) {
    // The list is stored in CTE before it parses. The entry bodies look up names through FindCTE
    // on this query, and that works only once the member is set.
    CTE = CreateSQLObjectAs<TSQLCTEStatements>(*d->CTEStatementsClass(), this, u"WITH");
    CTE->Parse();
  }
  if (!T.Empty && !IsReserved(T.Token, srSelect)) T.Error(u"SELECT expected");
  // A set operator is read before the SELECT it applies to, so it waits here and is stored with
  // that SELECT. The first statement keeps suUnion, which AsString does not write.
  TSQLUnion pending = suUnion;
  while (!T.Empty) {
    const int32_t before = T.Token.StartPos;
    if (IsReserved(T.Token, srSelect)) {
      auto st = std::make_unique<TSQLSelectStatement>(this);
      st->Union = pending;
      TSQLSelectStatement& s = *st;
      Statements.push_back(std::move(st));
      s.Parse();
    } else if (IsReserved(T.Token, srOrder)) {
      if (FOrder) {
        T.Error(u"Multiple ORDER BY not allowed");
        break;
      }
      FOrder = std::make_unique<TSQLOrderByList>();
      FOrder->StartPos = FOrderKeywordPos = T.Token.StartPos;
      if (!T.NextNonSpace()) {
        T.Error(u"'BY' expected");
        break;
      }
      if (!IsReserved(T.Token, srBy)) {
        T.ErrorWithToken(u"'BY' expected but %s found");
        break;
      }
      if (!T.NextNonSpaceEx(u"column expected")) break;
      FOrder->Parse(T, this);
    } else if (IsReserved(T.Token, srUnion) || IsReserved(T.Token, srIntersect) ||
               IsReserved(T.Token, srExcept)) {
      const TSQLReservedType r = T.Token.ReservedType;
      const Char* word = r == srUnion ? u"UNION" : r == srIntersect ? u"INTERSECT" : u"EXCEPT";
      if (FOrder) T.ErrorFmt(u"%s is not allowed after %s", {String(word), String(u"ORDER BY")});
      pending = r == srUnion ? suUnion : r == srIntersect ? suIntersect : suExcept;
      if (T.NextNonSpace() && IsReserved(T.Token, srAll)) {
        // Relies on each ALL form directly following its plain form in TSQLUnion. New values must
        // not be put between the two.
        pending = TSQLUnion(pending + 1);
        T.NextNonSpace();
      }
      continue;
    } else if (CSQLRowLimit cls = d->GetRowLimitClass(T.Token)) {
      if (BottomRowLimit) {
        T.Error(u"Multiple row limits not allowed");
        break;
      }
      BottomRowLimit = CreateSQLObjectAs<TSQLRowLimit>(*cls, this, u"Row limit");
      BottomRowLimit->Parse();
    } else {
      // A token of another kind, such as the closing bracket of a sub-select, ends the query
      // without an error here; the caller tests it.
      break;
    }
    // Tolerant mode: a clause that read nothing must not loop.
    if (!T.Empty && T.Token.StartPos == before) break;
  }
  // A reserved word left over is either the start of an optimizer hint or an error. Other tokens
  // are left to the caller.
  if (!T.Empty && T.Token.TokenType == stReserved) {
    if (d->IsOptimizerQueryHint(T.Token.ReservedType)) {
      FQueryHint = std::make_unique<TSQLTokenList>(this);
      FQueryHint->Parse();
      T.NextNonSpace();
    } else {
      T.ErrorWithToken(u"Unexpected symbol %s");
    }
  }
  // A query ends one position before the next token, whereas a SELECT statement's EndPos is the
  // start of that token.
  EndPos = T.Empty ? int32_t(T.SourceString.size()) : T.Token.StartPos - 1;
}

// Row limits are refitted to the dialect while writing: a limit may move behind the statements or
// become a WHERE condition, and the tree keeps the new form. Writing the same query later in
// another dialect therefore starts from the changed tree.
void TSQLSelectQuery::AsString(TSQLFormatter& F) {
  CommentAsString(F);
  StartPos = F.Position();
  TSQLDialectClass d = Dialect();
  if (CTE) CTE->AsString(F);
  // A limit after the query in a dialect that has none: a ROWNUM condition.
  if (BottomRowLimit && !d->BottomRowLimitClass()) {
    auto* bottom = dynamic_cast<TSQLBottomRowLimit*>(BottomRowLimit.get());
    // A ROWNUM condition goes into the WHERE of one SELECT, so it cannot limit the combined rows
    // of a union; that case is refused.
    if (!d->SupportsReserved(srRowNum) || !bottom || Statements.size() != 1)
      throw ESQLException(Format(u"SQL dialect %s does not support %s",
                                 {String(d->ClassName()), String(u"row limits")}));
    const String cond = bottom->RowNumCondition();
    if (!cond.empty()) Statements[0]->AddWhereCondition(cond, true);
    BottomRowLimit.reset();
  }
  for (size_t i = 0; i < Statements.size(); ++i) {
    TSQLSelectStatement& s = *Statements[i];
    if (i) F.AddReserved(UnionWord(s.Union), F.LineFeedUnion);
    // A limit inside the SELECT that the dialect writes only after the statement.
    if (s.TopRowLimit && !d->TopRowLimitClass()) {
      // The query has room for a single limit after its statements, so a second one cannot be
      // moved there. With a tokenizer the error goes through it, otherwise it is thrown.
      if (BottomRowLimit) {
        const String msg = Format(u"SQL dialect %s does not support %s",
                                  {String(d->ClassName()), String(u"multple row limits")});
        if (FTokenizer)
          FTokenizer->Error(msg);
        else
          throw ESQLException(msg);
      } else if (CSQLRowLimit cls = d->BottomRowLimitClass()) {
        // The limit is copied into the dialect's own class and removed from the SELECT. Both must
        // happen before s.AsString below, which would otherwise write the limit in front of the
        // columns too.
        BottomRowLimit = CreateSQLObjectAs<TSQLRowLimit>(*cls, this, u"Row limit");
        BottomRowLimit->Assign(*s.TopRowLimit);
        s.TopRowLimit.reset();
      } else if (d->SupportsReserved(srRowNum)) {
        // This also has to come before s.AsString, because the condition is added to the WHERE
        // that is about to be written.
        const String cond = s.TopRowLimit->AsRowNum();
        if (!cond.empty()) s.AddWhereCondition(cond, true);
        s.TopRowLimit.reset();
      } else {
        throw ESQLException(Format(u"SQL dialect %s does not support %s",
                                   {String(d->ClassName()), String(u"row limits")}));
      }
    }
    s.AsString(F);
  }
  // Tested only after the loop, which may just have created BottomRowLimit from a limit inside a
  // SELECT.
  if (FOrder && FOrder->Count() > 0) {
    F.AddReserved(u"order by", F.LineFeedOrder);
    FOrder->ItemsAsString(F);
  } else if (BottomRowLimit && d->InheritsFrom(TSQLDialectMSSQLServer::Class())) {
    // SQL Server's OFFSET ... FETCH stands only after an ORDER BY: one that
    // keeps the rows in the order the server gives them.
    F.AddReserved(u"order by", F.LineFeedOrder);
    F.Add(u"(select null)");
  }
  if (BottomRowLimit) BottomRowLimit->AsString(F);
  if (FQueryHint) {
    F.AddLineBreak();
    FQueryHint->AsString(F);
  }
  EndPos = F.Position();
}

void TSQLSelectQuery::GetWarnings() {
  if (CTE)
    for (auto& c : CTE->Items) c->GetWarnings();
  for (size_t i = 0; i < Statements.size(); ++i) {
    TSQLSelectStatement& s = *Statements[i];
    s.GetWarnings();
    // Each SELECT is compared with the one before it, so a single odd one between two equal ones
    // is reported twice: at itself and at its successor.
    if (i && s.Columns.Count() != Statements[i - 1]->Columns.Count())
      AddWarning(u"Column count does not match in select statements", Line, s.StartPos, s.EndPos,
                 swtError);
    if (s.TopRowLimit && !FOrder)
      AddWarning(u"Row limit is used in unordered query", Line, s.TopRowLimit->StartPos,
                 s.TopRowLimit->EndPos, swtHint);
  }
  if (FOrder) {
    for (auto& o : *FOrder) {
      o->GetWarnings();
      int64_t n;
      // Tests only an item that is one whole number: "select a, b from t order by 3" gives 3 > 2
      // and an error. With an asterisk in the list the real number of columns is not known here,
      // so the check is skipped.
      if (!Statements.empty() && o->Items.size() == 1 && o->Items[0].Kind == nkNumber &&
          TryStrToInt64(o->Items[0].Name, n) && n > Statements[0]->Columns.Count() &&
          !Statements[0]->Columns.HasAsteriskColumn())
        AddWarning(u"Column index in ORDER out of column range", Line, o->StartPos, o->EndPos,
                   swtError);
    }
  }
  if (BottomRowLimit) {
    BottomRowLimit->GetWarnings();
    if (!FOrder)
      AddWarning(u"Row limit is used in unordered query", Line, BottomRowLimit->StartPos,
                 BottomRowLimit->EndPos, swtHint);
  }
}

void TSQLSelectQuery::AddAllExpressions(TSQLExpressionArray& List) {
  if (CTE) CTE->AddAllExpressions(List);
  if (BottomRowLimit) BottomRowLimit->AddAllExpressions(List);
  for (auto& s : Statements) s->AddAllExpressions(List);
  if (FOrder) FOrder->AddAllExpressions(List);
}

TSQLObject* TSQLSelectQuery::GetSQLObjectAt(int32_t SourcePos, TSQLSection& Section) {
  Section = ssSelect;
  for (auto& s : Statements)
    if (TSQLObject* o = s->GetSQLObjectAt(SourcePos, Section)) return o;
  if (FOrder) {
    Section = ssOrderBy;
    for (auto& o : *FOrder)
      if (TSQLObject* r = o->GetSQLObjectAt(SourcePos, Section)) return r;
    if (FOrder->StartPos <= SourcePos && SourcePos <= FOrder->EndPos) return this;
  }
  if (CTE)
    for (auto& c : CTE->Items)
      if (TSQLObject* o = c->GetSQLObjectAt(SourcePos, Section)) return o;
  // The searches above left Section at the last clause they tried, so it is set back before the
  // query itself is returned.
  Section = ssSelect;
  return StartPos <= SourcePos && SourcePos <= EndPos ? this : nullptr;
}

bool TSQLSelectQuery::HasFunction(StringView FunctionName, bool Recursive) const {
  for (auto& s : Statements)
    if (s->HasFunction(FunctionName, Recursive)) return true;
  return false;
}

void TSQLSelectQuery::GetAllUsedTables(std::vector<String>& L) {
  if (CTE)
    for (auto& c : CTE->Items) c->GetAllUsedTables(L);
  for (auto& s : Statements) s->GetAllUsedTables(L);
}

void TSQLSelectQuery::GetAllUsedFields(std::vector<String>& L) {
  if (CTE)
    for (auto& c : CTE->Items) c->GetAllUsedFields(L);
  for (auto& s : Statements) s->GetAllUsedFields(L);
}

void TSQLSelectQuery::GetAllParams(TSQLParams& L) {
  // The WITH entries stand first in the text, so their parameters must come first as well for
  // values bound by position.
  if (CTE)
    for (auto& c : CTE->Items) c->GetAllParams(L);
  for (auto& s : Statements) s->GetAllParams(L);
}

// In a union only the first SELECT gets the condition; the others stay as they are. A query
// without statements passes it to its first WITH entry, and a blank condition is refused before
// anything changes.
void TSQLSelectQuery::AddWhereCondition(const String& Condition, bool AndOperation) {
  if (Trim(Condition).empty()) throw ESQLException(u"Cannot add empty condition to query");
  if (!Statements.empty())
    Statements[0]->AddWhereCondition(Condition, AndOperation);
  else if (CTE && !CTE->Items.empty())
    CTE->Items[0]->AddWhereCondition(Condition, AndOperation);
  else
    throw ESQLException(u"No statements in query");
}

// The type of the query when it is used as a single value: that of the first column of its first
// SELECT.
TFieldType TSQLSelectQuery::DataType() {
  if (Statements.empty() || Statements[0]->Columns.Count() == 0) return ftUnknown;
  return Statements[0]->Columns[0].DataType();
}

String UnquotedColumnName(const String& S) {
  // The length test keeps a lone quote character from counting as both the opening and the closing
  // one. Only the outer pair is removed.
  if (S.size() >= 2 && S.front() == u'"' && S.back() == u'"') return S.substr(1, S.size() - 2);
  return S;
}

// A recursive entry that selects an asterisk from itself leads back here through ColumnbyName.
// FResolving makes that inner call answer nullptr, which ends the recursion.
TSQLColumn* TSQLCTE::EntryColumn(const String& N) const {
  if (Statements.empty() || FResolving) return nullptr;
  TSQLColumns& cols = Statements[0]->Columns;
  if (ColumnAliases.empty()) {
    FResolving = true;
    TSQLColumn* c = nullptr;
    try {
      c = FindColumn(N);
    } catch (...) {
      // The flag must be cleared when the search throws too, or this entry would find no column
      // from then on.
      FResolving = false;
      throw;
    }
    FResolving = false;
    return c;
  }
  // An alias list renames the columns by position: for "c(x, y) as (select a, b from t)" the name
  // y is at index 1 and gives column b, while the name b is not found. An alias beyond the last
  // column gives nullptr.
  for (size_t i = 0; i < ColumnAliases.size(); ++i)
    if (SameSQLName(ColumnAliases[i], N))
      return int32_t(i) < cols.Count() ? &cols[int32_t(i)] : nullptr;
  return nullptr;
}

// Appends to Names. It returns false and adds nothing when an asterisk hides the names or there is
// no statement.
bool TSQLCTE::ColumnNames(std::vector<String>& Names) const {
  if (!ColumnAliases.empty()) {
    Names.insert(Names.end(), ColumnAliases.begin(), ColumnAliases.end());
    return true;
  }
  if (Statements.empty() || Statements[0]->Columns.HasAsteriskColumn()) return false;
  for (auto& c : Statements[0]->Columns) Names.push_back(UnquotedColumnName(c->ColumnName()));
  return true;
}


// Searches this query's own list only; a caller that also wants outer entries climbs the parents
// itself, as ParseTableReference does.
TSQLSelectQuery* TSQLSelectQuery::FindCTE(const String& CTEName) const {
  if (!CTE) return nullptr;
  for (auto& c : CTE->Items)
    if (SameSQLName(c->Alias, CTEName)) return c.get();
  return nullptr;
}

int32_t TSQLSelectQuery::ColumnCount() const {
  return Statements.empty() ? 0 : Statements[0]->Columns.Count();
}

TSQLColumn* TSQLSelectQuery::FindColumn(const String& AColumnName) const {
  return Statements.empty() ? nullptr : Statements[0]->ColumnbyName(AColumnName);
}

// A limit after the statements decides for the whole query. Without one, a limit inside a SELECT
// counts only if that SELECT is alone, since in a union it bounds just its own part.
bool TSQLSelectQuery::HasFetchLimit() {
  if (BottomRowLimit) return BottomRowLimit->HasFetchLimit();
  return Statements.size() == 1 && Statements[0]->HasFetchLimit();
}

int32_t TSQLSelectQuery::FetchLimit() {
  if (BottomRowLimit) return BottomRowLimit->Fetch();
  return Statements.size() == 1 ? Statements[0]->FetchLimit() : -1;
}

// --- WITH lists ------------------------------------------------------------------------------

bool TSQLCTEStatements::ParseColumns(TSQLCTE& C) {
  TSQLTokenizer& T = *FTokenizer;
  if (T.Empty || T.Token.TokenType != stBracket) return true;
  // Steps over every token, blanks and commas included, and keeps only the kinds that can be a
  // name. Reserved words and type names are among them, so a column may be called by one.
  while (T.NextToken()) {
    const TSQLToken& t = T.Token;
    if (t.TokenType == stCloseBr) break;
    if (t.TokenType == stReserved || t.TokenType == stDataType || t.TokenType == stVar ||
        t.TokenType == stStr || t.TokenType == stConst || t.TokenType == stFunc)
      C.ColumnAliases.push_back(t.Name);
  }
  T.NextNonSpace();
  return true;
}

bool TSQLCTEStatementsOracle::ParseColumns(TSQLCTE& C) {
  TSQLTokenizer& T = *FTokenizer;
  // The column list is optional (Oracle itself accepts WITH c AS (...)).
  if (T.Empty || T.Token.TokenType != stBracket) return true;
  if (!T.NextNonSpaceEx(u"Column expected")) return false;
  if (!Columns) Columns = std::make_unique<TSQLOrderByList>();
  // Columns collects the lists of all entries of this WITH clause, so only the items added by this
  // call belong to C. If the first entry named two columns, the second one starts at index 2.
  const int32_t first = Columns->Count();
  Columns->Parse(T, FParent);
  for (int32_t i = first; i < Columns->Count(); ++i) {
    TSQLOrderBy& o = (*Columns)[i];
    C.ColumnAliases.push_back(o.SimpleValue().empty() ? o.ToString() : o.SimpleValue());
  }
  if (T.Empty || T.Token.TokenType != stCloseBr) {
    T.ExpectedButFound(u")");
    return false;
  }
  T.NextNonSpace();
  return true;
}

bool TSQLCTEStatements::ParseEntry() {
  TSQLTokenizer& T = *FTokenizer;
  auto c = std::make_unique<TSQLCTE>(FParent);
  TSQLCTE& cte = *c;
  // The entry is in the list before its body parses, so a body that reads its own name finds it
  // and becomes a reference to the entry. Its parent is the query, not this list, which lets the
  // climb in ParseTableReference reach the entries.
  Items.push_back(std::move(c));
  cte.Alias = T.Token.Name;
  cte.AliasQuote = T.Token.QuoteType;
  cte.StartPos = T.Token.StartPos;
  cte.Line = T.Token.Line;
  if (!T.NextNonSpace()) {
    T.ErrorFmt(u"'as' expected but %s found", {T.Token.Name});
    return false;
  }
  if (!ParseColumns(cte)) return false;
  if (T.Empty || !IsReserved(T.Token, srAs)) {
    T.ErrorFmt(u"'as' expected but %s found", {T.Token.Name});
    return false;
  }
  T.NextNonSpace();  // AS
  if (T.Empty || T.Token.TokenType != stBracket) {
    T.ErrorFmt(u"'(' expected but %s found", {T.Token.Name});
    return false;
  }
  if (!T.NextNonSpaceEx(u"SELECT expected")) return false;
  // The body is read as a complete query and stops at the closing bracket, which is tested next.
  cte.Parse();
  if (T.Empty || T.Token.TokenType != stCloseBr) {
    T.ExpectedButFound(u")");
    return false;
  }
  T.NextNonSpace();
  return true;
}

void TSQLCTEStatements::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  StartPos = T.Token.StartPos;
  const bool oracle = dynamic_cast<TSQLCTEStatementsOracle*>(this) != nullptr;
  while (!T.Empty) {
    if (T.Token.TokenType == stReserved && !IsReserved(T.Token, srWith)) {
      T.ErrorFmt(u"'with' expected but %s found", {T.Token.Name});
      return;
    }
    // WITH is accepted again in front of later entries, so "with a as (...), with b as (...)" can
    // be read even though AsString writes the word only once.
    if (IsReserved(T.Token, srWith)) {
      if (!T.NextNonSpaceEx(u"Table name expected")) return;
      // RECURSIVE is a modifier only outside the Oracle list. There it is not consumed here and
      // goes to ParseEntry as the next token.
      if (!oracle && IsReserved(T.Token, srRecursive)) {
        Recursive = true;
        if (!T.NextNonSpaceEx(u"Table name expected")) return;
      }
    }
    if (!ParseEntry()) return;
    // Only a comma leads to another entry; any other token ends the list and is left for the
    // query, which expects SELECT.
    if (T.Empty || T.Token.TokenType != stComma) break;
    T.NextNonSpace();
  }
  EndPos = T.Empty ? int32_t(T.SourceString.size()) : T.Token.StartPos - 1;
}

// One "with" heads the list and its entries follow separated by commas, as every
// server reads it ("with a as (...), with b as (...)" is refused by all of them).
void TSQLCTEStatements::AsString(TSQLFormatter& F) {
  if (Items.empty()) return;
  F.AddReserved(Recursive ? u"with recursive" : u"with");
  for (size_t i = 0; i < Items.size(); ++i) {
    TSQLCTE& c = *Items[i];
    // The alias is quoted again in the current dialect with the quote kind it was read with, while
    // the column names below are written as they are stored.
    F.Add(Dialect()->Quote(c.Alias, c.AliasQuote));
    if (!c.ColumnAliases.empty()) {
      F.Add(u"(");
      for (size_t k = 0; k < c.ColumnAliases.size(); ++k) {
        if (k) F.Add(u", ");
        F.Add(c.ColumnAliases[k]);
      }
      F.Add(u")");
      F.AddLineBreak();
    }
    F.AddReserved(u"as");
    F.Add(u"(");
    F.AddLineBreak();
    c.AsString(F);
    F.Add(u")");
    if (i + 1 < Items.size()) F.Add(u",");
    F.AddLineBreak();
  }
}

void TSQLCTEStatements::AddAllExpressions(TSQLExpressionArray& List) {
  for (auto& c : Items) c->AddAllExpressions(List);
}

void TSQLCTEStatementsOracle::AddAllExpressions(TSQLExpressionArray& List) {
  TSQLCTEStatements::AddAllExpressions(List);
  // The Oracle column lists were parsed as ORDER BY items, so they can hold expressions of their
  // own that the entries do not report.
  if (Columns) Columns->AddAllExpressions(List);
}

}  // namespace ht
