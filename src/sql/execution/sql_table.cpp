/*
 * Handles one table of a FROM clause, from its tokens to the rows it gives to a join. Parsing
 * fills names, quotes, alias, hint and join condition, and AsString writes that state back and
 * renews the positions. To run a join, CollectJoinFields turns equalities of the ON condition into
 * key fields, BuildJoinIndex hashes the datasource rows by them, and ApplyJoin looks up the
 * current key; First, Eof and Next then walk the rows found. Without a lookup those three walk the
 * datasource itself. The resolver binds column names to tables, inner scope first.
 */
#include "sql/execution/sql_table.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "core/base/str_utils.h"
#include "core/values/format.h"
#include "sql/language/sql_dialect.h"
#include "sql/language/sql_values.h"
#include "sql/schema/dm_schema.h"

namespace ht {

namespace {

bool IsAsciiLetter(Char c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Writes the low byte first whatever the machine, so 0x01020304 becomes 04 03 02 01.
void PutU32(TBytes& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
}

void PutU64(TBytes& b, uint64_t v) {
  for (int k = 0; k < 8; ++k) b.push_back(uint8_t(v >> (8 * k)));
}

// The zero form a Null value writes in place of its field.
void AppendNullValue(TBytes& Key, TFieldType DataType) {
  // The zero has the width of a real value, or is a text length of 0, so the fields after it stay
  // in place. BuildKey adds a bitmap that tells such a Null from a real zero.
  switch (JoinKeyKindOf(DataType)) {
    case TJoinKeyKind::Text:
    case TJoinKeyKind::Int32:
      PutU32(Key, 0);
      break;
    case TJoinKeyKind::Float:
    case TJoinKeyKind::Int64:
      PutU64(Key, 0);
      break;
    case TJoinKeyKind::None:
      break;
  }
}

// A name part in the table's write-back: quoted as written; an unquoted part
// that holds a blank or does not begin with a letter in double quotes.
String WritePart(TSQLDialectClass d, const String& Part, TSQLQuoteType Q) {
  // The empty test stands before Part[0] is read. Names such as "2020 sales" or "_tmp" come out in
  // double quotes even if they were set without any.
  if (Q == sqtNone && (Part.find(u' ') != String::npos || Part.empty() || !IsAsciiLetter(Part[0])))
    return d->Quote(Part, sqtDouble);
  return d->Quote(Part, Q);
}

}  // namespace

// Groups field types by how their values are written into a join key. Dates and times go with the
// floats because AppendKeyValue turns them into a double; types that fall under None add no bytes.
TJoinKeyKind JoinKeyKindOf(TFieldType t) {
  switch (t) {
    case ftString:
    case ftWideString:
      return TJoinKeyKind::Text;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftByte:
      return TJoinKeyKind::Int32;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
      return TJoinKeyKind::Float;
    case ftLargeint:
      return TJoinKeyKind::Int64;
    default:
      return TJoinKeyKind::None;
  }
}

// --- TSQLTokenList ---------------------------------------------------------------

void TSQLTokenList::Parse() {
  // Collects the tokens as they stand, blanks included, since NextToken is used here and not
  // NextNonSpace. Brackets are counted so that an inner closing bracket does not end the list.
  TSQLTokenizer& T = *FTokenizer;
  StartPos = T.Token.StartPos;
  Line = T.Token.Line;
  int32_t depth = 0;
  while (!T.Empty) {
    fValue += T.Token.Name;
    if (T.Token.TokenType == stBracket) {
      ++depth;
    } else if (T.Token.TokenType == stCloseBr) {
      if (depth <= 1) {
        // Returns with the tokenizer still on the closing bracket; the caller has to step over it.
        EndPos = T.Token.StartPos;
        return;
      }
      --depth;
    }
    if (!T.NextToken()) break;
  }
  EndPos = T.Token.EndPos;
}

void TSQLTokenList::AsString(TSQLFormatter& Formatter) {
  CommentAsString(Formatter);
  Formatter.Add(fValue);
}

// --- TSQLTable ---------------------------------------------------------------------

TSQLTable::TSQLTable(TSQLObject* AParent) : TSQLObject(AParent) {}

// The children are released while this is still a whole TSQLTable, so one that reaches for its
// parent on the way out finds a live object.
TSQLTable::~TSQLTable() {
  Statement.reset();
  Expression.reset();
  Join.reset();
  OptimizerHint.reset();
  FJoinIndex.reset();
}

// Reads up to three name parts, an alias and a hint, and leaves the tokenizer on the first token
// it does not use. Text that ends after the name is no error.
void TSQLTable::Parse() {
  TSQLTokenizer& T = *FTokenizer;
  AttachComments();
  Kind = stkTable;
  Name = T.Token.Name;
  NameQuote = T.Token.QuoteType;
  StartPos = FNamePos = T.Token.StartPos;
  EndPos = T.Token.EndPos;
  Line = T.Token.Line;
  if (!T.NextNonSpace()) return;
  // Each dot moves the parts one place to the left. For "db.dbo.orders" the first pass gives
  // Schema db and Name dbo, the second Database db, Schema dbo and Name orders.
  for (int part = 0; part < 2 && !T.Empty && T.Token.TokenType == stDot; ++part) {
    if (!T.NextNonSpaceEx(u"Table name expected")) return;
    // The old schema has to be saved before the next lines overwrite it.
    if (part == 1) {
      Database = Schema;
      DatabaseQuote = SchemaQuote;
    }
    Schema = Name;
    SchemaQuote = NameQuote;
    // After a dot a function token is a table function, if the caller allows one. Schema is
    // already set, and ParseProc reads the name and the alias itself.
    if (T.Token.TokenType == stFunc && AllowProc) {
      ParseProc();
      return;
    }
    Name = T.Token.Name;
    NameQuote = T.Token.QuoteType;
    EndPos = T.Token.EndPos;
    if (!T.NextNonSpace()) return;
  }
  ParseAlias();
  if (!T.Empty && T.Token.TokenType == stReserved &&
      Dialect()->IsOptimizerTableHint(T.Token.ReservedType)) {
    OptimizerHint = std::make_unique<TSQLTokenList>(this);
    OptimizerHint->Parse();
    EndPos = OptimizerHint->EndPos;
    // The hint's Parse stopped on its closing bracket, so this steps to what follows the table.
    T.NextNonSpace();
  }
}

// After "as" an alias is required. Without it, any token that is not a plain name is left for the
// caller, which is how a following "where" or "join" gets through.
void TSQLTable::ParseAlias() {
  TSQLTokenizer& T = *FTokenizer;
  if (T.Empty) return;
  if (T.Token.TokenType == stReserved && T.Token.ReservedType == srAs) {
    if (!T.NextNonSpaceEx(u"Table alias expected")) return;
    if (T.Token.TokenType != stVar) {
      T.ErrorFmt(u"Table alias expected but %s found", {T.Token.Name});
      return;
    }
  }
  if (T.Token.TokenType == stVar) {
    Alias = T.Token.Name;
    AliasQuote = T.Token.QuoteType;
    EndPos = T.Token.EndPos;
    T.NextNonSpace();
  }
}

void TSQLTable::ParseProc() {
  TSQLTokenizer& T = *FTokenizer;
  Name = T.Token.Name;
  NameQuote = T.Token.QuoteType;
  // A start already set by Parse is kept, so that the range of "dbo.f(1)" begins at dbo and not at
  // the function name.
  if (StartPos == 0) StartPos = FNamePos = T.Token.StartPos;
  Expression = std::make_unique<TSQLExpression>(this);
  Expression->ParseWith(T);
  Kind = stkProc;
  EndPos = Expression->EndPos;
  ParseAlias();
}

// Uses a tokenizer of its own over Text, so the one that reads the query is not moved.
void TSQLTable::ParseJoin(const String& Text) {
  Join = std::make_unique<TSQLExpression>(this);
  TSQLTokenizer t(Text, Dialect());
  t.NextNonSpace();
  Join->ParseWith(t);
}

// Expects the tokenizer on the word before the bracket and leaves it after the closing one.
// UsingColumns and UsingQuotes grow together, so one index serves both; columns read before an
// error remain.
void TSQLTable::ParseUsing() {
  TSQLTokenizer& T = *FTokenizer;
  UsingColumns.clear();
  UsingQuotes.clear();
  if (!T.NextNonSpace() || T.Token.TokenType != stBracket) return T.ExpectedButFound(u"(");
  for (;;) {
    // A column is demanded at the start of each round, so "()" and "(a,)" are both errors.
    if (!T.NextNonSpaceEx(u"Column expected")) return;
    if (T.Token.TokenType != stVar && T.Token.TokenType != stStr)
      return T.ErrorWithToken(u"Column expected but %s found");
    UsingColumns.push_back(T.Token.Name);
    UsingQuotes.push_back(T.Token.QuoteType);
    EndPos = T.Token.EndPos;
    if (!T.NextNonSpace()) return T.ExpectedButFound(u")");
    if (T.Token.TokenType == stComma) continue;
    if (T.Token.TokenType != stCloseBr) return T.ExpectedButFound(u")");
    EndPos = T.Token.EndPos;
    T.NextNonSpace();
    return;
  }
}

// Passes the change on to the subquery, the function call and the join condition. The table's own
// name and the USING columns are not touched.
void TSQLTable::ReplaceField(const String& SourceTableName, const String& SourceFieldName,
                             const String& DestTableName, const String& DestFieldName) {
  if (Statement) Statement->ReplaceField(SourceTableName, SourceFieldName, DestTableName,
                                         DestFieldName);
  if (Expression)
    Expression->ReplaceField(SourceTableName, SourceFieldName, DestTableName, DestFieldName);
  if (Join) Join->ReplaceField(SourceTableName, SourceFieldName, DestTableName, DestFieldName);
}

// Quotes each part in its own style, and CTE uses the result as its search key. FullRawName gives
// the same parts bare, for lookups in the schema.
String TSQLTable::FullName() const {
  TSQLDialectClass d = Dialect();
  String r;
  if (!Database.empty()) r += d->Quote(Database, DatabaseQuote) + u".";
  if (!Schema.empty()) r += d->Quote(Schema, SchemaQuote) + u".";
  return r + d->Quote(Name, NameQuote);
}

String TSQLTable::FullRawName() const {
  String r;
  if (!Database.empty()) r += Database + u".";
  if (!Schema.empty()) r += Schema + u".";
  return r + Name;
}

// Splits at each dot and fills the parts from the right: "a.b.c" gives Database a, Schema b and
// Name c. With fewer parts the missing ones keep their old values, and the quote types are not
// changed.
void TSQLTable::SetFullRawName(const String& Value) {
  std::vector<String> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = Value.find(u'.', start);
    parts.push_back(Value.substr(start, dot == String::npos ? String::npos : dot - start));
    if (dot == String::npos) break;
    start = dot + 1;
  }
  const size_t n = parts.size();
  Name = parts[n - 1];
  if (n >= 2) Schema = parts[n - 2];
  if (n >= 3) Database = parts[n - 3];
}

void TSQLTable::SetFullName(const String& Value) {
  SetFullRawName(Value);
}

// Null while there is no schema or it is not loaded, so callers have to test the result.
TDMTable* TSQLTable::DMTable() const {
  TDMSchema* s = DMSchema();
  if (!s || !s->Loaded()) return nullptr;
  return s->FindTable(Name, Schema);
}

// Climbs from the inner scope outwards, so the nearest CTE of that name wins. Unlike DMTable it
// throws when nothing is found.
TSQLStatement* TSQLTable::CTE() const {
  for (TSQLObject* o = Parent(); o; o = o->Parent())
    if (TSQLStatement* c = o->FindCTE(FullName())) return c;
  throw ESQLException(Format(u"CTE %s not found", {FullName()}));
}

// Writes the table after its join keyword and sets StartPos and EndPos to the place in the new
// text, so earlier positions no longer hold afterwards.
void TSQLTable::AsString(TSQLFormatter& F) {
  CommentAsString(F);
  StartPos = F.Position();
  switch (JoinKind) {
    case sjInner:
      F.AddReserved(u"join", F.LineFeedJoin);
      break;
    case sjLeft:
      F.AddReserved(u"left join", F.LineFeedJoin);
      break;
    case sjRight:
      F.AddReserved(u"right join", F.LineFeedJoin);
      break;
    case sjFull:
      F.AddReserved(u"full join", F.LineFeedJoin);
      break;
    case sjCross:
      F.AddReserved(u"cross join", F.LineFeedJoin);
      break;
    case sjNone:
      break;
  }
  TSQLDialectClass d = Dialect();
  if (Kind == stkSubquery && Statement) {
    F.Add(u"(");
    F.FCurrentIndent += F.BlockIndent;
    Statement->AsString(F);
    F.AddLineBreak();
    F.Add(u")");
    F.FCurrentIndent -= F.BlockIndent;
  } else if (Expression) {
    // A table function keeps its qualification.
    if (!Database.empty()) F.Add(WritePart(d, Database, DatabaseQuote) + u".");
    if (!Schema.empty()) F.Add(WritePart(d, Schema, SchemaQuote) + u".");
    Expression->AsString(F);
  } else {
    String r;
    if (!Database.empty()) r += WritePart(d, Database, DatabaseQuote) + u".";
    if (!Schema.empty()) r += WritePart(d, Schema, SchemaQuote) + u".";
    F.Add(r +
          WritePart(d,
                    TSQLFormatter::SetCase(Name, NameQuote == sqtNone ? F.CaseTables : fcUnchanged),
                    NameQuote));
  }
  if (!Alias.empty()) {
    F.Add(u" ");
    // Letter case is changed only for an unquoted alias, as quoting can make case significant; the
    // table name above follows the same rule.
    F.Add(
        d->Quote(AliasQuote == sqtNone ? TSQLFormatter::SetCase(Alias, F.CaseTableAliases) : Alias,
                 AliasQuote));
  }
  if (OptimizerHint) {
    F.Add(u" ");
    OptimizerHint->AsString(F);
  }
  // USING and ON exclude each other in SQL; if both are set, the USING list is written.
  if (JoinKind != sjNone && !UsingColumns.empty()) {
    F.AddReserved(u"using");
    String list = u"(";
    for (size_t i = 0; i < UsingColumns.size(); ++i) {
      // A column without a matching entry in UsingQuotes is written unquoted.
      if (i) list += u", ";
      list += d->Quote(UsingColumns[i], i < UsingQuotes.size() ? UsingQuotes[i] : sqtNone);
    }
    F.Add(list + u")");
  } else if (JoinKind != sjNone && Join) {
    F.AddReserved(u"on");
    Join->AsString(F);
  }
  EndPos = F.Position();
}

// The children are asked first, so the innermost object at the position is returned, and the table
// itself answers last.
TSQLObject* TSQLTable::GetSQLObjectAt(int32_t SourcePos, TSQLSection& Section) {
  if (Statement)
    if (TSQLObject* o = Statement->GetSQLObjectAt(SourcePos, Section)) return o;
  if (Expression)
    if (TSQLObject* o = Expression->GetSQLObjectAt(SourcePos, Section)) return o;
  if (Join)
    if (TSQLObject* o = Join->GetSQLObjectAt(SourcePos, Section)) return o;
  return TSQLObject::GetSQLObjectAt(SourcePos, Section);
}

bool TSQLTable::HasFunction(StringView FunctionName, bool Recursive) const {
  return (Expression && Expression->HasFunction(FunctionName, Recursive)) ||
         (Join && Join->HasFunction(FunctionName, Recursive)) ||
         (Statement && Statement->HasFunction(FunctionName, Recursive));
}

void TSQLTable::AddAllExpressions(TSQLExpressionArray& List) {
  if (Statement) Statement->AddAllExpressions(List);
  AddAllExpressionsOf(List, Expression.get());
  AddAllExpressionsOf(List, Join.get());
}

// Follows the fields of each ON condition to the tables they belong to, using a work list. The
// table asked is part of the search, so it answers true if it is itself left, right or full
// joined.
bool TSQLTable::HasOuterJoinInChain() const {
  // Join conditions may refer to each other in a ring (b on c, c on b): each
  // table is followed once.
  std::vector<const TSQLTable*> seen;
  std::vector<const TSQLTable*> todo{this};
  while (!todo.empty()) {
    const TSQLTable* t = todo.back();
    todo.pop_back();
    if (std::find(seen.begin(), seen.end(), t) != seen.end()) continue;
    seen.push_back(t);
    if (t->JoinKind == sjLeft || t->JoinKind == sjRight || t->JoinKind == sjFull) return true;
    if (!t->Join) continue;
    for (const TSQLExpressionNode& n : t->Join->Items)
      if (n.Kind == nkField)
        if (const TSQLTable* o = t->Join->QueryTable(n)) todo.push_back(o);
  }
  return false;
}

// One primary key field of this table anywhere in the ON condition is enough; fields of other
// tables are passed over.
bool TSQLTable::JoinedUsingPK() const {
  if (!Join) return false;
  for (const TSQLExpressionNode& n : Join->Items) {
    if (n.Kind != nkField || Join->QueryTable(n) != this) continue;
    TDMField* f = Join->DMField(n);
    if (f && f->IsPrimaryKey()) return true;
  }
  return false;
}

void TSQLTable::GetWarnings() {
  if ((Kind == stkTable || Kind == stkProc) && !Expression) {
    TDMSchema* s = DMSchema();
    // Tables are checked only against a loaded schema; otherwise each name would be reported as
    // missing.
    if (s && s->Loaded() && !s->FindTable(FullRawName(), u""))
      AddWarning(Format(u"Table %s not exists", {FullRawName()}), Line, FNamePos, EndPos,
                 swtWarning);
  }
  if (Statement) Statement->GetWarnings();
  if (Expression) Expression->GetWarnings();
  if (Join) Join->GetWarnings();
  // The checks below read the parsed condition, so they end here for a table without a join or
  // without an ON expression.
  if (JoinKind == sjNone || !Join || !Join->Node) return;
  // An alias hides the table name: for "orders o" the condition has to use o. Name is tested only
  // if there is no alias.
  if (!Alias.empty()) {
    if (!Join->HasTableAlias(Alias))
      AddWarning(Format(u"Joined table %s(%s) is not used in join expression", {Alias, Name}), Line,
                 FNamePos, EndPos, swtWarning);
  } else if (!Name.empty() && !Join->HasTableAlias(Name)) {
    AddWarning(Format(u"Joined table %s(%s) is not used in join expression", {Name, String()}),
               Line, FNamePos, EndPos, swtWarning);
  }
  const TSQLExpressionNode& root = *Join->Node;
  const int32_t condStart = root.ScriptPos.X;
  // Three items are two fields and the operator, so this covers exactly "a.x = b.y". A condition
  // with "and" has more items and gets none of the key hints.
  if (Join->Items.size() == 3 && root.Kind == nkOperation && root.Operation == eoEq &&
      Join->Items[0].Kind == nkField && Join->Items[1].Kind == nkField) {
    TDMField* a = Join->DMField(Join->Items[0]);
    TDMField* b = Join->DMField(Join->Items[1]);
    if (a && b) {
      // One side being a primary key is enough to stay silent, as in the usual foreign key to
      // primary key join.
      if (!a->IsPrimaryKey() && !b->IsPrimaryKey())
        AddWarning(u"Primary key fields not used in JOIN expression", Join->Line, Join->StartPos,
                   Join->EndPos, swtHint);
      if (JoinKind == sjInner && (!a->IsNotNull() || !b->IsNotNull()))
        AddWarning(Format(u"Inner join is used with nullable fields %s / %s",
                          {a->FullName(), b->FullName()}),
                   Join->Line, condStart, condStart - 1, swtHint);
    }
  }
  // This table is inner joined here, so a true answer means that some other table in the chain has
  // the outer join.
  if (JoinKind == sjInner && HasOuterJoinInChain())
    AddWarning(u"Inner join is used after outer join", Join->Line, condStart, condStart - 1,
               swtHint);
}

// --- join index ----------------------------------------------------------------------

void TSQLTable::CollectJoinFields(const TSQLExpressionNode* Node) {
  // Walks down through "and" and brackets and takes each equality that has a field of this table
  // on one side. Anything else clears FJoinIndexHasAllConditions, meaning that the key alone does
  // not decide a match: "t.id = o.id and t.x > 5" gives one key field and a cleared flag.
  if (!Node || !Join) return;
  if (Node->Kind == nkOperation && Node->Operation == eoEq && Node->ChildCount() == 2) {
    const TSQLExpressionNode* a = Node->Child(0);
    const TSQLExpressionNode* b = Node->Child(1);
    const TSQLExpressionNode* key = nullptr;
    const TSQLExpressionNode* value = nullptr;
    if (a->Kind == nkField && Join->QueryTable(*a) == this) {
      key = a;
      value = b;
    } else if (b->Kind == nkField && Join->QueryTable(*b) == this) {
      key = b;
      value = a;
    }
    if (!key) {
      FJoinIndexHasAllConditions = false;
      return;
    }
    // The table's side is kept as a column index, read when the index is built; the other side
    // stays an expression, evaluated for each lookup.
    TSQLJoinField f;
    f.Exp = value;
    // A missing datasource gives -1 too and ends in the same exception, so Datasource can be used
    // without a test below.
    f.FieldIndex = Datasource ? Datasource->FindField(key->Name) : -1;
    if (f.FieldIndex < 0)
      throw ESQLException(Format(u"Field %s not found in table %s", {key->Name, Name}));
    // The type of the table's field decides the encoding of both sides; otherwise equal values of
    // different types would give different bytes.
    f.DataType = Datasource->FieldType(f.FieldIndex);
    FJoinFields.push_back(f);
    return;
  }
  if ((Node->Kind == nkOperation && Node->Operation == eoAnd) || Node->Kind == nkBracket) {
    for (int32_t c = 0; c < Node->ChildCount(); ++c) CollectJoinFields(Node->Child(c));
    return;
  }
  FJoinIndexHasAllConditions = false;
}

void TSQLTable::AppendKeyValue(TBytes& Key, TFieldType DataType, const Variant& V) {
  switch (JoinKeyKindOf(DataType)) {
    case TJoinKeyKind::Text: {
      const String s = V.IsString() ? V.StringRef() : V.AsString();
      // The length in front keeps neighbouring texts apart: without it "ab","c" and "a","bc" would
      // give the same key.
      PutU32(Key, uint32_t(s.size()));
      for (Char c : s) {
        Key.push_back(uint8_t(c));
        Key.push_back(uint8_t(c >> 8));
      }
      break;
    }
    case TJoinKeyKind::Int32:
      PutU32(Key, uint32_t(V.AsInteger()));
      break;
    case TJoinKeyKind::Float: {
      double d = SQLVarToFloat(V);
      if (d == 0) d = 0;  // -0 meets 0, as "=" says
      uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      PutU64(Key, bits);
      break;
    }
    case TJoinKeyKind::Int64:
      PutU64(Key, uint64_t(V.AsInt64()));
      break;
    case TJoinKeyKind::None:
      break;
  }
}

// Builds a key either from the expressions of the other side (Probe) or from the datasource's
// current row. Both ways must give the same bytes for equal values, so they share the append
// functions.
void TSQLTable::BuildKey(TBytes& Key, bool Probe) {
  Key.clear();
  // The null bitmap is written after the values, only when a value is Null.
  bool anyNull = false;
  for (size_t k = 0; k < FJoinFields.size(); ++k) {
    const TSQLJoinField& f = FJoinFields[k];
    if (Probe)
      Join->Evaluator().CalcNode(*f.Exp, FTemp);
    else
      Datasource->GetFieldValue(f.FieldIndex, FTemp);
    if (FTemp.IsEmptyOrNull()) {
      AppendNullValue(Key, f.DataType);
      // The bitmap is cleared at the first Null of a key, since FNullFields still holds the bits
      // of an earlier one. With three fields and the second Null it is one byte of value 2. The
      // extra bytes make the key differ from one with a real 0 in that place.
      if (!anyNull) FNullFields.assign((FJoinFields.size() + 7) / 8, 0);
      FNullFields[k / 8] |= uint8_t(1u << (k % 8));
      anyNull = true;
    } else {
      AppendKeyValue(Key, f.DataType, FTemp);
    }
  }
  if (anyNull) Key.insert(Key.end(), FNullFields.begin(), FNullFields.end());
}

void TSQLTable::BuildJoinKey(TBytes& Key) {
  BuildKey(Key, true);
}

void TSQLTable::BuildJoinIndex() {
  // Without key fields no index is made, and First and Next go through the whole datasource.
  if (FJoinFields.empty()) return;
  FJoinIndex = std::make_unique<TSQLJoinHash>();
  TBytes key;
  // Moves the datasource through all its rows and leaves it at the end; ApplyJoin positions it
  // again.
  Datasource->First();
  while (!Datasource->Eof()) {
    BuildKey(key, false);
    FJoinIndex->Add(key, Datasource->Row());
    Datasource->Next();
  }
  FJoinIndex->Seal();
  // The last lookup belongs to the former index. If it were kept, an unchanged key would go on
  // using the old rows.
  FLastJoinKey.clear();
  FJoinRows = {};
  FLookedUp = false;
}

// To be called when the values on the other side have changed. The same key twice in a row keeps
// the rows already found.
void TSQLTable::ApplyJoin() {
  if (!FJoinFields.empty() && FJoinIndex) {
    BuildJoinKey(FNewJoinKey);
    // A key of no bytes still counts as looked up.
    if (FNewJoinKey != FLastJoinKey || !FLookedUp) {
      // Swapping instead of copying lets both buffers keep their memory for the next key.
      std::swap(FNewJoinKey, FLastJoinKey);
      FJoinRows = FJoinIndex->Find(FLastJoinKey);
      FLookedUp = true;
    }
  }
  // Needed even when the key is unchanged, because the rows have to be walked again from the
  // start.
  First();
}

// Goes to the first row found, or to the first of the datasource if nothing was looked up.
void TSQLTable::First() {
  FIsOuterJoinRecord = false;
  if (!FLookedUp) {
    Datasource->First();
    return;
  }
  FJoinRow = 0;
  if (!FJoinRows.empty()) {
    Datasource->SetRow(FJoinRows[0]);
  } else {
    // A left join without a match gives one record with row -1. Eof is false for it, Next clears
    // the flag and returns false, and Eof is then true because 0 rows were found.
    FIsOuterJoinRecord = JoinKind == sjLeft;
    Datasource->SetRow(-1);
  }
}

bool TSQLTable::Eof() {
  if (FIsOuterJoinRecord) return false;
  if (!FLookedUp) return Datasource->Eof();
  return FJoinRow >= int32_t(FJoinRows.size());
}

bool TSQLTable::Next() {
  // The record without a match is the only one, so the walk ends here.
  if (FIsOuterJoinRecord) {
    FIsOuterJoinRecord = false;
    return false;
  }
  if (!FLookedUp) return Datasource->Next();
  if (FJoinRow < int32_t(FJoinRows.size())) {
    ++FJoinRow;
    // SetRow is called only while a found row remains; past the end the datasource stays on the
    // last one.
    if (!Eof()) Datasource->SetRow(FJoinRows[size_t(FJoinRow)]);
  }
  return !Eof();
}

// --- TSQLTables --------------------------------------------------------------------------

TSQLTable& TSQLTables::Add(std::unique_ptr<TSQLTable> T) {
  // The list owns the table. The reference stays valid as the list grows, because the vector moves
  // the pointers and not the tables.
  FItems.push_back(std::move(T));
  return *FItems.back();
}

// Compares real names only and ignores aliases, unlike ByAlias.
bool TSQLTables::HasTable(const String& TableName) const {
  for (const auto& t : FItems)
    if (SameSQLName(t->Name, TableName)) return true;
  return false;
}

// A table with an alias answers to the alias alone: "orders o" is found as "o" and not as
// "orders". The first match in list order wins.
TSQLTable* TSQLTables::ByAlias(const String& TableAlias) const {
  for (const auto& t : FItems)
    if (t->Alias.empty() ? SameSQLName(t->Name, TableAlias) : SameSQLName(t->Alias, TableAlias))
      return t.get();
  return nullptr;
}

void TSQLTables::GetWarnings() {
  std::set<String> aliases;
  for (const auto& t : FItems) {
    t->GetWarnings();
    if (t->Alias.empty()) continue;
    // Upper case makes "a" and "A" count as the same alias. The warning goes to the second and
    // later tables, not to the first.
    const String key = UnicodeUpper(t->Alias);
    if (aliases.count(key))
      t->AddWarning(Format(u"Duplicate table alias %s", {t->Alias}), t->Line, t->StartPos,
                    t->EndPos, swtWarning);
    aliases.insert(key);
  }
}

void TSQLTables::AddAllExpressions(TSQLExpressionArray& List) {
  for (const auto& t : FItems) t->AddAllExpressions(List);
}

// --- TSQLTableResolver --------------------------------------------------------------------

TSQLTable* TSQLTableResolver::FindTable(const TSQLExpressionNode& Node) const {
  // A qualified name is looked up by its qualifier alone, without testing the column. An
  // unqualified one goes to the first table whose datasource has the field, and the schema is
  // asked only if no datasource has it.
  if (!Tables) return nullptr;
  if (!Node.Table.empty()) return Tables->ByAlias(Node.Table);
  for (const auto& t : *Tables)
    if (t->Datasource && t->Datasource->FindField(Node.Name) >= 0) return t.get();
  for (const auto& t : *Tables)
    if (TDMTable* dm = t->DMTable(); dm && dm->HasField(Node.Name)) return t.get();
  return nullptr;
}

// Names not bound here are passed to the enclosing scope, which lets a subquery use columns of the
// outer query. A table found without a datasource is passed on as well; at the outermost scope the
// result is an empty binding.
TSQLSourceBinding TSQLTableResolver::Resolve(const TSQLExpressionNode& Node) {
  if (TSQLTable* t = FindTable(Node); t && t->Datasource) return {t->Datasource.get(), t};
  return Outer ? Outer->Resolve(Node) : TSQLSourceBinding{};
}

}  // namespace ht
