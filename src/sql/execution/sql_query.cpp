/*
 * Parses UPDATE, INSERT and PIVOT into a syntax tree and writes the tree back as text. The root
 * query holds dialect, schema, warnings and parameters, and nested objects reach them through
 * their parents. ParseSQL sets up the tokenizer, runs Parse, then gathers warnings and parameters
 * from the finished tree. A Parse starts with the tokenizer on its own first token and ends on the
 * first token it did not take, which is how clauses hand over to each other. A failed check
 * reports through the tokenizer and returns with the tree partly filled, so the other methods test
 * their members for null.
 */
#include "sql/execution/sql_query.h"

#include "core/base/str_utils.h"
#include "core/values/format.h"
#include "sql/language/sql_dialect.h"
#include "sql/schema/dm_provider.h"
#include "sql/schema/dm_schema.h"

namespace ht {

namespace {

bool IsReserved(const TSQLToken& t, TSQLReservedType r) {
  return t.TokenType == stReserved && t.ReservedType == r;
}

// Compares the text alone, ignoring ASCII case, so SET, VALUES and IN are recognised whatever
// token type the tokenizer gave them.
bool WordIs(const TSQLToken& t, StringView w) {
  return SameTextAscii(t.Name, w);
}

// Parses comma-separated expressions into L until a token that is no comma.
void ParseExpressionList(TSQLTokenizer& T, TSQLObject* Owner, TSQLExpressions& L) {
  L.StartPos = T.Token.StartPos;
  for (;;) {
    TSQLExpression& e = L.Add(std::make_unique<TSQLExpression>(Owner));
    e.Parse();
    // Moved along after each expression, so the list has a usable range even when a later one is
    // missing.
    L.EndPos = e.EndPos;
    if (T.Empty || T.Token.TokenType != stComma) return;
    if (!T.NextNonSpaceEx(u"Expression expected")) return;
  }
}

void WriteExpressionList(TSQLFormatter& F, TSQLExpressions& L) {
  for (int32_t i = 0; i < L.Count(); ++i) {
    if (i) F.AddComma();
    L[i].AsString(F);
  }
}

}  // namespace

// Null means no schema or a provider without a dialect here. The callers choose their own
// fallback: the constructor takes the base dialect, ParseSQL the one of TSQLDialectAll.
TSQLDialectClass SchemaDialectClass(const TDMSchema* Schema) {
  if (!Schema) return nullptr;
  switch (Schema->ProviderType()) {
    case TDMProviderType::Oracle:
      return TSQLDialectOracle::Class();
    case TDMProviderType::MySQL:
      return TSQLDialectMySQL::Class();
    case TDMProviderType::Postgres:
      return TSQLDialectPostgres::Class();
    case TDMProviderType::MSSQL:
      return TSQLDialectMSSQLServer::Class();
    case TDMProviderType::Firebird:
      return TSQLDialectFireBird::Class();
    case TDMProviderType::SQLite:
      return TSQLDialectSQLite::Class();
    default:
      return nullptr;
  }
}

// --- TSQLQuery ------------------------------------------------------------------------

TSQLQuery::TSQLQuery(TSQLObject* AParent) : TSQLStatement(AParent) {
  // Only a root picks a dialect now. A nested query keeps its own unset, so Dialect() asks the
  // parent and follows a later change at the root.
  if (!AParent) {
    TSQLDialectClass d = SchemaDialectClass(FDMSchema);
    FDialectClass = d ? d : TSQLDialect::Base();
  }
}

TSQLQuery::~TSQLQuery() = default;

TSQLDialectClass TSQLQuery::Dialect() const {
  if (FDialectClass) return FDialectClass;
  if (FParent) return FParent->Dialect();
  throw ESQLException(u"No dialect assigned to query");
}

// The parent's answer wins, so a schema is effective only at the top of the tree; SetDMSchema
// therefore stores it in the root query.
TDMSchema* TSQLQuery::DMSchema() const {
  if (FParent) return FParent->DMSchema();
  return FDMSchema;
}

void TSQLQuery::SetDMSchema(TDMSchema* Value) {
  if (auto* root = dynamic_cast<TSQLQuery*>(TSQLObject::Root()); root && root != this) {
    root->SetDMSchema(Value);
    return;
  }
  FDMSchema = Value;
}

// Parameter values live in the outermost statement: a nested query passes the request up and does
// not look at its own list. An unknown name gives Null, the same as a parameter set to Null.
Variant TSQLQuery::GetParamValue(const String& ParamName) {
  if (TSQLStatement* p = ParentStatement()) return p->GetParamValue(ParamName);
  if (TSQLParam* p = FParams.Find(ParamName)) return p->Value;
  return Variant::Null();
}

// Handed up parent by parent until the root, whose list is the one that collects them.
void TSQLQuery::AddWarning(const String& AMessage, int32_t ASourceLine, int32_t ASourcePos,
                           int32_t AEndPos, TSQLWarningType AType) {
  if (FParent) {
    FParent->AddWarning(AMessage, ASourceLine, ASourcePos, AEndPos, AType);
    return;
  }
  FWarnings.Add(AMessage, ASourceLine, ASourcePos, AEndPos, AType);
}

void TSQLQuery::ParseSQL(const String& SQL, TSQLDialectClass ADialect, bool ATolerantMode) {
  FValid = true;
  TSQLDialectClass d = ADialect ? ADialect : SchemaDialectClass(DMSchema());
  // Set before the tokenizer is built and before Parse runs, since both depend on the dialect.
  FDialectClass = d ? d : TSQLDialectAll::Class();
  FOwnedTokenizer = std::make_unique<TSQLTokenizer>(SQL, FDialectClass);
  FTolerantMode = ATolerantMode;
  FOwnedTokenizer->TolerantMode = ATolerantMode;
  if (auto* root = dynamic_cast<TSQLQuery*>(TSQLObject::Root())) {
    // Errors end up at the root: it is marked invalid, its OnError is called first, and the error
    // is then kept as a warning of type swtError that covers one position. The handler holds a
    // plain pointer, so the root must outlive the tokenizer's use.
    FOwnedTokenizer->SetOnError(
        [root](TSQLTokenizer* Sender, const String& Error, int32_t SourcePos, int32_t SourceLine) {
          root->FValid = false;
          if (root->OnError) root->OnError(Sender, Error, SourcePos, SourceLine);
          root->FWarnings.Add(Error, SourceLine, SourcePos, SourcePos + 1, swtError);
        });
  }
  FTokenizer = FOwnedTokenizer.get();
  // Cleared before the first token is read, so an error in that very token is still recorded.
  FWarnings.Clear();
  FOwnedTokenizer->NextNonSpace();
  StartPos = FOwnedTokenizer->Token.StartPos;
  Parse();
  // Every clause stops at a word it cannot use; outside tolerant mode a word that
  // no clause took must not be dropped from what runs.
  if (!ATolerantMode && !FOwnedTokenizer->Empty)
    FOwnedTokenizer->ErrorWithToken(u"Unexpected symbol %s");
  EndPos = FOwnedTokenizer->Token.EndPos;
  // The checks against the schema run only on a tree that parsed without errors; parameters are
  // collected either way.
  if (FValid) GetWarnings();
  GetAllParams(FParams);
}

// Collects into a temporary list, so the count reflects the tree as it is now and the values held
// in FParams stay untouched.
int32_t TSQLQuery::ParamCount() {
  TSQLParams p;
  GetAllParams(p);
  return p.Count();
}

String TSQLQuery::SQLText() {
  TSQLFormatter f;
  AsString(f);
  return f.AsString();
}

// --- columns of UPDATE and INSERT -----------------------------------------------------------

void TSQLUpdateColumn::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  AttachComments();
  StartPos = T.Token.StartPos;
  Line = T.Token.Line;
  Name = T.Token.Name;
  // Provisional end at the name; it moves to the end of the value once that has parsed, so a
  // column that fails at the = sign still has a range.
  EndPos = T.Token.EndPos;
  if (!T.NextNonSpace() || T.Token.TokenType != stBool || T.Token.Name != u"=")
    return T.Error(u"= expected");
  if (!T.NextNonSpaceEx(u"Expression expected")) return;
  Value = std::make_unique<TSQLExpression>(this);
  Value->Parse();
  EndPos = Value->EndPos;
}

void TSQLUpdateColumn::AsString(TSQLFormatter& F) {
  CommentAsString(F);
  // Writing replaces the source positions with positions in the formatted text. After SQLText()
  // they no longer point into the SQL that was parsed. A leading comment stays outside the range.
  StartPos = F.Position();
  F.Add(Name);
  if (Value) {
    F.Add(u"=");
    Value->AsString(F);
  }
  EndPos = F.Position();
}

void TSQLUpdateColumn::AddAllExpressions(TSQLExpressionArray& List) {
  AddAllExpressionsOf(List, Value.get());
}

TSQLObject* TSQLUpdateColumn::GetSQLObjectAt(int32_t SourcePos, TSQLSection& Section) {
  if (Value)
    if (TSQLObject* o = Value->GetSQLObjectAt(SourcePos, Section)) return o;
  return TSQLObject::GetSQLObjectAt(SourcePos, Section);
}

// Resolved on each call through the parent query's table, so the column must be a direct child of
// a TSQLModifyQuery. Null when there is no table, the schema does not know the table, or the table
// lacks the field.
TDMField* TSQLUpdateColumn::DMField() {
  auto* q = dynamic_cast<TSQLModifyQuery*>(Parent());
  if (!q || !q->Table) return nullptr;
  TDMTable* t = q->Table->DMTable();
  return t ? t->FindField(Name) : nullptr;
}

// --- UPDATE and INSERT --------------------------------------------------------------------------

void TSQLModifyQuery::GetWarnings() {
  if (Table) Table->GetWarnings();
  for (auto& c : Columns) {
    if (c->Value) c->Value->GetWarnings();
    // A table unknown to the schema also gives no field, so in that case each of its columns gets
    // this warning.
    if (!c->DMField())
      AddWarning(Format(u"Field %s not found in table", {c->Name}), c->Line, c->StartPos, c->EndPos,
                 swtWarning);
  }
}

void TSQLModifyQuery::GetAllParams(TSQLParams& L) {
  for (auto& c : Columns) {
    if (!c->Value) continue;
    // A value that is nothing but a parameter takes its type from the column it is assigned to, as
    // in SET price = :p. In SET price = :p + 1 there is more than one item, and the expression
    // collects its parameters itself.
    if (c->Value->Items.size() == 1 && c->Value->Items[0].Kind == nkParam) {
      const String& name = c->Value->Items[0].Name;
      // The first use decides: with SET a = :x, b = :x the parameter is typed from column a, and b
      // is skipped.
      if (L.Find(name)) continue;
      TSQLParam& p = L.Add(name);
      if (TDMField* f = c->DMField()) {
        p.DataType = f->DataType();
        p.NativeSQLType = f->NativeSQLType();
      }
      continue;
    }
    c->Value->GetAllParams(L);
  }
}

// An alias hides the name: for UPDATE orders o, "o" finds the table and "orders" does not.
// TableByName looks at the name alone.
TSQLTable* TSQLModifyQuery::TableByAlias(const String& TableAlias) {
  if (!Table) return nullptr;
  if (Table->Alias.empty() ? SameSQLName(Table->Name, TableAlias)
                           : SameSQLName(Table->Alias, TableAlias))
    return Table.get();
  return nullptr;
}

TSQLTable* TSQLModifyQuery::TableByName(const String& TableName) {
  return Table && SameSQLName(Table->Name, TableName) ? Table.get() : nullptr;
}

void TSQLModifyQuery::ParseQueryHint() {
  TSQLTokenizer& T = *FTokenizer;
  if (!T.Empty && T.Token.TokenType == stReserved &&
      Dialect()->IsOptimizerQueryHint(T.Token.ReservedType)) {
    FQueryHint = std::make_unique<TSQLTokenList>(this);
    FQueryHint->Parse();
    T.NextNonSpace();
  }
}

void TSQLModifyQuery::SetEnd() {
  TSQLTokenizer& T = *FTokenizer;
  // With input left, the statement reaches up to the position before the next token, spaces
  // included: a next token at 40 gives 39. ParseSQL later sets its own end for the query it was
  // called on.
  EndPos = T.Empty ? T.Token.EndPos : T.Token.StartPos - 1;
}

TSQLObject* TSQLModifyQuery::ColumnsObjectAt(int32_t SourcePos, TSQLSection& Section) {
  if (Table) {
    // Section is set before each search because the callee may refine it; after a miss it keeps
    // the last value, and the caller goes on from there.
    Section = ssFrom;
    if (TSQLObject* o = Table->GetSQLObjectAt(SourcePos, Section)) return o;
  }
  Section = ssUpdate;
  for (auto& c : Columns)
    if (TSQLObject* o = c->GetSQLObjectAt(SourcePos, Section)) return o;
  // Both ends count. A position inside the list but in no column, such as on a comma, yields the
  // query itself with section ssUpdate.
  if (Columns.StartPos <= SourcePos && SourcePos <= Columns.EndPos) return this;
  return nullptr;
}

void TSQLUpdateQuery::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  AttachComments();
  StartPos = T.Token.StartPos;
  Line = T.Token.Line;
  if (T.Empty || !IsReserved(T.Token, srUpdate)) return T.Error(u"UPDATE expected");
  if (!T.NextNonSpaceEx(u"Table name expected")) return;
  Table = std::make_unique<TSQLTable>(this);
  Table->Parse();
  if (T.Empty || !WordIs(T.Token, u"set")) return T.Error(u"SET expected");
  T.NextNonSpace();
  Columns.StartPos = T.Token.StartPos;
  while (!T.Empty) {
    TSQLUpdateColumn& c = Columns.Add(std::make_unique<TSQLUpdateColumn>(this));
    const int32_t before = T.Token.StartPos;
    c.Parse();
    Columns.EndPos = c.EndPos;
    if (T.Empty) break;
    if (T.Token.TokenType == stComma) {
      T.NextNonSpace();
      continue;
    }
    // After an assignment only a comma or WHERE may follow while there is input; the end of the
    // input closes the list without an error.
    if (!IsReserved(T.Token, srWhere)) {
      T.Error(u"WHERE expected");
      if (T.Token.StartPos == before) T.NextNonSpace();  // tolerant mode: never stand still
      break;
    }
    break;
  }
  if (!T.Empty && IsReserved(T.Token, srWhere)) {
    if (!T.NextNonSpaceEx(u"Expression expected")) return;
    Where = std::make_unique<TSQLExpression>(this);
    Where->Parse();
    // An expression stops at a token it cannot use, so an empty one means that WHERE was followed
    // by something else.
    if (Where->Empty()) return T.ErrorFmt(u"Expression expected but %s found", {T.Token.Name});
    Where->CheckConditionEnd();
  }
  ParseQueryHint();
  SetEnd();
}

void TSQLUpdateQuery::AsString(TSQLFormatter& F) {
  CommentAsString(F);
  F.AddReserved(u"update");
  if (Table) Table->AsString(F);
  F.AddReserved(u"set");
  for (int32_t i = 0; i < Columns.Count(); ++i) {
    if (i) F.AddComma();
    Columns[i].AsString(F);
  }
  // A WHERE whose expression has no node is left out, so that the text does not end in a bare
  // keyword.
  if (Where && Where->Node) {
    F.AddReserved(u"where");
    Where->AsString(F);
  }
}

void TSQLUpdateQuery::GetWarnings() {
  TSQLModifyQuery::GetWarnings();
  if (Where) Where->GetWarnings();
}

void TSQLUpdateQuery::AddAllExpressions(TSQLExpressionArray& List) {
  if (Table) Table->AddAllExpressions(List);
  Columns.AddAllExpressions(List);
  AddAllExpressionsOf(List, Where.get());
}

TSQLObject* TSQLUpdateQuery::GetSQLObjectAt(int32_t SourcePos, TSQLSection& Section) {
  if (TSQLObject* o = ColumnsObjectAt(SourcePos, Section)) return o;
  if (Where) {
    Section = ssWhere;
    if (TSQLObject* o = Where->GetSQLObjectAt(SourcePos, Section)) return o;
  }
  return TSQLObject::GetSQLObjectAt(SourcePos, Section);
}

void TSQLUpdateQuery::GetAllParams(TSQLParams& L) {
  // Assignments come before the condition, so a parameter used in both is first met in SET, where
  // the column can give it a type.
  TSQLModifyQuery::GetAllParams(L);
  if (Where) Where->GetAllParams(L);
}

// Parses with a temporary root query, in strict mode, and appends the names to L; what L already
// holds is kept.
void TSQLUpdateQuery::ExtractSQLParams(const String& SQL, std::vector<String>& L,
                                       TSQLDialectClass ADialect) {
  TSQLUpdateQuery q(nullptr);
  q.ParseSQL(SQL, ADialect, false);
  for (int32_t i = 0; i < q.Params().Count(); ++i) L.push_back(q.Params()[i].Name);
}

void TSQLInsertQuery::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  AttachComments();
  StartPos = T.Token.StartPos;
  Line = T.Token.Line;
  // A statement that starts with SELECT is handed over whole to SelectInto; Table, Columns and
  // Query stay empty, which is why the other methods check for them.
  if (!T.Empty && IsReserved(T.Token, srSelect)) {
    SelectInto = CreateSQLObjectAs<TSQLStatement>(sqlclass::TSQLSelectStatement, this, u"SELECT");
    SelectInto->Parse();
    return;
  }
  if (T.Empty || !IsReserved(T.Token, srInsert)) return T.Error(u"INSERT expected");
  if (!T.NextNonSpace() || !IsReserved(T.Token, srInto)) return T.Error(u"INTO expected");
  if (!T.NextNonSpaceEx(u"Table name expected")) return;
  Table = std::make_unique<TSQLTable>(this);
  // Set before Parse: the bracket after the table name opens the column list and must not be taken
  // as part of the table.
  Table->AllowProc = false;
  Table->Parse();
  // VALUES directly after the table is refused, because values are matched by position to a column
  // list. Only the SELECT form may omit the list.
  if (T.Empty || !(T.Token.TokenType == stBracket || IsReserved(T.Token, srSelect)))
    return T.Error(u"( or SELECT expected");
  if (T.Token.TokenType == stBracket) {
    T.NextNonSpace();
    Columns.StartPos = T.Token.StartPos;
    while (!T.Empty) {
      // Only the name is read here, so TSQLUpdateColumn::Parse, which demands an = sign, is not
      // used; the value is attached later from VALUES.
      TSQLUpdateColumn& c = Columns.Add(std::make_unique<TSQLUpdateColumn>(this));
      c.StartPos = T.Token.StartPos;
      c.Line = T.Token.Line;
      c.Name = T.Token.Name;
      c.EndPos = T.Token.EndPos;
      Columns.EndPos = c.EndPos;
      if (!T.NextNonSpace()) break;
      if (T.Token.TokenType == stComma) {
        T.NextNonSpace();
        continue;
      }
      if (T.Token.TokenType != stCloseBr) return T.Error(u") expected");
      break;
    }
    T.NextNonSpace();
  }
  if (T.Empty || !(WordIs(T.Token, u"values") || IsReserved(T.Token, srSelect)))
    return T.Error(u"VALUES or SELECT expected");
  if (IsReserved(T.Token, srSelect)) {
    Query = CreateSQLObjectAs<TSQLStatement>(sqlclass::TSQLSelectQuery, this, u"SELECT");
    Query->Parse();
    // Each SELECT of the query must deliver as many columns as the list names: with two names, a
    // second SELECT of one column is an error. Without a list there is nothing to compare.
    if (Columns.Count() > 0)
      for (int32_t i = 0; i < Query->SelectStatementCount(); ++i)
        if (Query->SelectColumnCount(i) != Columns.Count()) {
          T.Error(u"Number of SELECT columns doess not match number of INSERT columns");
          break;
        }
  } else {
    T.NextNonSpace();  // VALUES
    if (T.Empty || T.Token.TokenType != stBracket) return T.Expected(u"(");
    if (!T.NextNonSpaceEx(u"Expression expected")) return;
    int32_t n = 0;
    for (;;) {
      // A surplus value gets an unnamed column so that the index below stays valid: with two
      // columns and three values, n is 2 at the third value, the list grows to three, and parsing
      // can go on.
      if (n >= Columns.Count()) {
        T.Error(u"Number of columns is less than number of values");
        TSQLUpdateColumn& c = Columns.Add(std::make_unique<TSQLUpdateColumn>(this));
        c.StartPos = c.EndPos = T.Token.StartPos;
      }
      TSQLUpdateColumn& c = Columns[n++];
      c.Value = std::make_unique<TSQLExpression>(&c);
      const int32_t before = T.Token.StartPos;
      c.Value->Parse();
      if (T.Empty || T.Token.TokenType != stComma) {
        if (!T.Empty && T.Token.StartPos == before && T.Token.TokenType != stCloseBr)
          T.NextNonSpace();  // tolerant mode: never stand still
        break;
      }
      if (!T.NextNonSpaceEx(u"Expression expected")) return;
    }
    // Too few values show up here: two values for three columns leave n at 2.
    if (n < Columns.Count()) return T.Error(u"Number of values is less than number of columns");
    if (T.Empty || T.Token.TokenType != stCloseBr) return T.Expected(u")");
    T.NextNonSpace();
    if (!T.Empty && IsReserved(T.Token, srReturning)) {
      if (!Dialect()->SupportsReserved(srReturning))
        return T.ErrorFmt(u"SQL dialect %s does not support %s",
                          {String(Dialect()->ClassName()), String(u"RETURNING")});
      Returning = std::make_unique<TSQLExpressions>();
      ReturningParam = std::make_unique<TSQLExpressions>();
      if (!T.NextNonSpaceEx(u"Expression expected")) return;
      ParseExpressionList(T, this, *Returning);
      if (T.Empty || !IsReserved(T.Token, srInto)) return T.Error(u"INTO expected");
      if (!T.NextNonSpaceEx(u"Expression expected")) return;
      ParseExpressionList(T, this, *ReturningParam);
      // Returned columns and their targets pair up by position, so the two lists must be equally
      // long.
      if (Returning->Count() != ReturningParam->Count())
        return T.Error(u"Count of returning columns does not match count of variables");
    }
  }
  ParseQueryHint();
  SetEnd();
}

void TSQLInsertQuery::AsString(TSQLFormatter& F) {
  CommentAsString(F);
  if (SelectInto) {
    SelectInto->AsString(F);
    return;
  }
  // Parse fills one of three forms, and the branches follow it: SelectInto writes the whole
  // statement, Query replaces the VALUES part, and otherwise the values are written in column
  // order to match the names.
  F.AddReserved(u"insert into");
  if (Table) Table->AsString(F);
  if (Columns.Count() > 0) {
    F.Add(u" (");
    for (int32_t i = 0; i < Columns.Count(); ++i) {
      if (i) F.AddComma();
      F.Add(Columns[i].Name);
    }
    F.Add(u")");
  }
  if (Query) {
    F.AddLineBreak();
    Query->AsString(F);
    return;
  }
  F.AddReserved(u"values");
  F.Add(u"(");
  for (int32_t i = 0; i < Columns.Count(); ++i) {
    if (i) F.AddComma();
    if (Columns[i].Value) Columns[i].Value->AsString(F);
  }
  F.Add(u")");
  if (Returning && ReturningParam) {
    F.AddReserved(u"returning");
    WriteExpressionList(F, *Returning);
    F.AddReserved(u"into");
    WriteExpressionList(F, *ReturningParam);
  }
}

void TSQLInsertQuery::AddAllExpressions(TSQLExpressionArray& List) {
  if (Table) Table->AddAllExpressions(List);
  Columns.AddAllExpressions(List);
  if (Query) Query->AddAllExpressions(List);
  if (Returning)
    for (auto& e : *Returning) List.push_back(e.get());
  if (ReturningParam)
    for (auto& e : *ReturningParam) List.push_back(e.get());
  if (SelectInto) SelectInto->AddAllExpressions(List);
}

TSQLObject* TSQLInsertQuery::GetSQLObjectAt(int32_t SourcePos, TSQLSection& Section) {
  if (TSQLObject* o = ColumnsObjectAt(SourcePos, Section)) return o;
  return TSQLObject::GetSQLObjectAt(SourcePos, Section);
}

void TSQLInsertQuery::GetAllParams(TSQLParams& L) {
  TSQLModifyQuery::GetAllParams(L);
  if (Query) Query->GetAllParams(L);
  // The INTO targets of RETURNING count as parameters too, and come after those of the values and
  // the source query.
  if (ReturningParam)
    for (auto& e : *ReturningParam) e->GetAllParams(L);
}

// --- PIVOT ------------------------------------------------------------------------------------

void TSQLPivot::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  StartPos = T.Token.StartPos;
  Line = T.Token.Line;
  if (!T.NextNonSpace() || T.Token.TokenType != stBracket) return T.Expected(u"(");
  if (!T.NextNonSpaceEx(u"Column expected")) return;
  Aggregate.Parse(this);
  if (T.Empty || !IsReserved(T.Token, srFor)) return T.Expected(u"FOR");
  if (!T.NextNonSpaceEx(u"Column expected")) return;
  // The column name may arrive in several tokens, so their texts are joined until an operation
  // token: a, . and b become a.b, which is then parsed as an expression of its own.
  String column = T.Token.Name;
  for (;;) {
    if (!T.NextNonSpaceEx(u"IN expected")) return;
    if (T.Token.TokenType == stOperation) break;
    column += T.Token.Name;
  }
  PivotColumn = std::make_unique<TSQLExpression>(this);
  PivotColumn->ParseString(column);
  // Any operation token ends the loop above, so it still has to be checked that this one is IN.
  if (!WordIs(T.Token, u"in")) return T.Expected(u"IN");
  if (!T.NextNonSpace() || T.Token.TokenType != stBracket) return T.Expected(u"(");
  if (!T.NextNonSpaceEx(u"Column expected")) return;
  if (IsReserved(T.Token, srSelect) || IsReserved(T.Token, srWith)) {
    Subquery = CreateSQLObjectAs<TSQLStatement>(sqlclass::TSQLSelectQuery, this, u"Sub-query");
    Subquery->Parse();
    T.NextNonSpace();
  } else {
    Columns = std::make_unique<TSQLColumns>();
    Columns->StartPos = T.Token.StartPos;
    while (!T.Empty && T.Token.TokenType != stCloseBr) {
      TSQLColumn& c = Columns->Add(std::make_unique<TSQLColumn>(this));
      const int32_t before = T.Token.StartPos;
      c.Parse();
      Columns->EndPos = c.EndPos;
      if (T.Empty) break;
      if (T.Token.TokenType == stComma) {
        T.NextNonSpace();
        continue;
      }
      if (T.Token.TokenType != stCloseBr) {
        T.Expected(u") or , ");
        if (T.Token.StartPos == before) T.NextNonSpace();
        return;
      }
    }
    T.NextNonSpace();
  }
  // Both branches have stepped over the inner closing bracket, so this one must be the bracket
  // that closes the whole PIVOT.
  if (T.Empty || T.Token.TokenType != stCloseBr) return T.Expected(u")");
  EndPos = T.Token.StartPos;
  T.NextNonSpace();
}

void TSQLPivot::AsString(TSQLFormatter& F) {
  F.AddReserved(u"PIVOT", F.LineFeedUnion);
  F.Add(u"(");
  F.AddLineBreak();
  for (int32_t i = 0; i < Aggregate.Count(); ++i) {
    if (i) F.AddComma();
    Aggregate[i].AsString(F);
  }
  F.AddReserved(u"FOR");
  if (PivotColumn) PivotColumn->AsString(F);
  F.AddReserved(u"IN");
  F.Add(u"(");
  // Parse fills either Subquery or Columns, depending on whether the IN bracket starts with SELECT
  // or WITH.
  if (Subquery)
    Subquery->AsString(F);
  else if (Columns) {
    for (int32_t i = 0; i < Columns->Count(); ++i) {
      if (i) F.AddComma();
      (*Columns)[i].AsString(F);
    }
  }
  F.Add(u")");
  F.AddLineBreak();
  F.Add(u")");
}

void TSQLPivot::AddAllExpressions(TSQLExpressionArray& List) {
  Aggregate.AddAllExpressions(List);
  if (Columns) Columns->AddAllExpressions(List);
  if (Subquery) Subquery->AddAllExpressions(List);
}

}  // namespace ht
