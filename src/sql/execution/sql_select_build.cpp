// Building and changing a SELECT statement from code: tables from the schema
// model joined through their foreign keys, columns by table and field, joins,
// conditions and FROM lists from text, columns removed, field references
// renamed.
#include <algorithm>

#include "core/base/str_utils.h"
#include "core/values/format.h"
#include "sql/execution/sql_select.h"
#include "sql/schema/dm_schema.h"

namespace ht {

namespace {

// "l.f1 = r.g1 and l.f2 = r.g2" over the key's field pairs.
String JoinCondition(const String& LAlias, const TDMFieldList& LFields, const String& RAlias,
                     const TDMFieldList& RFields) {
  String r;
  for (int32_t i = 0; i < LFields.Count() && i < RFields.Count(); ++i) {
    if (i) r += u" and ";
    r += LAlias + u"." + TDMSchema::SafeFieldName(LFields[i]->Name()) + u" = " + RAlias + u"." +
         TDMSchema::SafeFieldName(RFields[i]->Name());
  }
  return r;
}

bool AnyNullable(const TDMFieldList& L) {
  for (TDMField* f : L.Items())
    if (!f->IsNotNull()) return true;
  return false;
}

// A column other than Self whose result name is Name.
TSQLColumn* OtherColumnNamed(const TSQLColumns& Columns, const TSQLColumn* Self,
                             const String& Name) {
  for (const auto& c : Columns)
    if (c.get() != Self &&
        (!c->Alias.empty() ? SameSQLName(c->Alias, Name) : SameSQLName(c->ColumnName(), Name)))
      return c.get();
  return nullptr;
}

}  // namespace

String TSQLSelectStatement::UniqueAlias(const String& Alias) {
  if (!TableByAlias(Alias)) return Alias;
  for (int32_t n = 1;; ++n) {
    const String a = Alias + IntToStr(n);
    if (!TableByAlias(a)) return a;
  }
}

TSQLTable* TSQLSelectStatement::AddTable(TDMTable* T) {
  auto t = std::make_unique<TSQLTable>(this);
  t->Kind = stkTable;
  t->SetFullName(T->Name());
  TDMSchema* s = T->Schema();
  const String generated = !T->Alias().empty() ? T->Alias() : s ? s->CreateTableAlias(T) : T->Name();
  t->Alias = UniqueAlias(UnicodeLower(generated));
  return &Tables.Add(std::move(t));
}

TSQLTable* TSQLSelectStatement::AddJoinedTable(TSQLTable* Q, TDMForeignKey* FK) {
  TSQLTable* a = AddTable(FK->FKTable());
  a->JoinKind = Q->JoinKind == sjLeft ? sjLeft : sjInner;
  if (AnyNullable(FK->Fields())) a->JoinKind = sjLeft;
  a->ParseJoin(JoinCondition(Q->Qualifier(), FK->Fields(), a->Alias, FK->FKFields()));
  return a;
}

TSQLTable* TSQLSelectStatement::AddJoinedTable(const String& TableName) {
  TDMSchema* s = DMSchema();
  if (!s) throw ESQLException(u"DB schema not assigned to query");
  TDMTable* T = s->FindTable(TableName, u"");
  if (!T) throw ESQLException(Format(u"Table %s not found in schema", {TableName}));
  if (Tables.Count() == 0) return AddTable(T);
  for (int32_t b = 0; b < Tables.Count(); ++b) {
    TSQLTable& B = Tables[b];
    TDMTable* C = B.DMTable();
    if (!C || !C->HasRelationWith(T)) continue;
    TSQLTable* E = AddTable(T);
    E->JoinKind = B.JoinKind == sjLeft ? sjLeft : sjInner;
    for (auto& fk : T->ForeignKeys())
      if (fk->FKTable() == C) {
        if (AnyNullable(fk->Fields())) E->JoinKind = sjRight;
        E->ParseJoin(JoinCondition(E->Alias, fk->Fields(), B.Qualifier(), fk->FKFields()));
        return E;
      }
    for (auto& fk : C->ForeignKeys())
      if (fk->FKTable() == T) {
        if (AnyNullable(fk->Fields())) E->JoinKind = sjLeft;
        E->ParseJoin(JoinCondition(B.Qualifier(), fk->Fields(), E->Alias, fk->FKFields()));
        return E;
      }
  }
  return nullptr;
}

String TSQLSelectStatement::GetJoinExpression(const TDMForeignKey* FK, const TSQLTable* Table) {
  const bool own = SameSQLName(Table->Name, FK->Table()->Name());
  TDMTable* other = own ? FK->FKTable() : FK->Table();
  TDMSchema* s = other->Schema();
  const String alias =
      UniqueAlias(!other->Alias().empty() ? other->Alias() : s ? s->CreateTableAlias(other) : other->Name());
  const String cond = own ? JoinCondition(alias, FK->FKFields(), Table->Qualifier(), FK->Fields())
                          : JoinCondition(alias, FK->Fields(), Table->Qualifier(), FK->FKFields());
  return other->Name() + u" " + alias + u" on " + cond;
}

TSQLColumn* TSQLSelectStatement::AddColumn(TSQLTable* QT, const String& FieldName,
                                           const String& RefField) {
  TSQLColumn& c = Columns.Add(std::make_unique<TSQLColumn>(this));
  c.ParseString(QT->Qualifier() + u"." + TDMSchema::SafeFieldName(FieldName) + u",");
  if (!RefField.empty() && OtherColumnNamed(Columns, &c, c.ColumnName()))
    c.Alias = RefField + u"_" + FieldName;
  if (OtherColumnNamed(Columns, &c, c.ColumnName())) c.Alias = QT->Name + u"_" + FieldName;
  return &c;
}

TSQLColumn* TSQLSelectStatement::AddColumn(const String& TableName, const String& FieldName) {
  TSQLTable* QT = Tables.HasTable(TableName) ? TableByName(TableName) : AddJoinedTable(TableName);
  if (!QT)
    throw ESQLException(
        Format(u"Cannot find relation between %s and statement tables", {TableName}));
  return AddColumn(QT, FieldName, u"");
}

TSQLColumn* TSQLSelectStatement::AddExpressionColumn(const String& AExpression) {
  TSQLColumn& c = Columns.Add(std::make_unique<TSQLColumn>(this));
  c.ParseString(AExpression);
  return &c;
}

TSQLTable* TSQLSelectStatement::AddJoin(const String& AJoin, bool FloatUp) {
  // The new tables keep the tokenizer over the join text, so it lives as long
  // as the statement.
  FEditTokenizers.push_back(std::make_unique<TSQLTokenizer>(AJoin, Dialect()));
  TSQLTokenizer& T = *FEditTokenizers.back();
  TSQLTable* last = nullptr;
  struct Restore {
    TSQLTokenizer*& slot;
    TSQLTokenizer* saved;
    ~Restore() { slot = saved; }
  } restore{FTokenizer, FTokenizer};
  FTokenizer = &T;
  T.NextNonSpace();
  while (!T.Empty) {
    const int32_t before = T.Token.StartPos;
    if (T.Token.TokenType != stReserved ||
        !(T.Token.ReservedType == srJoin || T.Token.ReservedType == srLeft ||
          T.Token.ReservedType == srRight || T.Token.ReservedType == srFull ||
          T.Token.ReservedType == srInner || T.Token.ReservedType == srCross))
      T.ErrorWithToken(u"JOIN expected but %s found");
    const int32_t count = Tables.Count();
    ParseJoinedTable();
    if (Tables.Count() == count) break;
    last = &Tables[Tables.Count() - 1];
    if (FloatUp) {
      int32_t p = Tables.Count() - 1;
      while (p > 0 && !(last->Join && last->Join->HasTableAlias(Tables[p - 1].Qualifier()))) {
        Tables.Swap(p, p - 1);
        --p;
      }
    }
    if (!T.Empty && T.Token.StartPos == before) break;
  }
  return last;
}

void TSQLSelectStatement::ReplaceFrom(const String& ATables) {
  Tables.Clear();
  FEditTokenizers.push_back(std::make_unique<TSQLTokenizer>(ATables, Dialect()));
  TSQLTokenizer& T = *FEditTokenizers.back();
  struct Restore {
    TSQLTokenizer*& slot;
    TSQLTokenizer* saved;
    ~Restore() { slot = saved; }
  } restore{FTokenizer, FTokenizer};
  FTokenizer = &T;
  T.NextNonSpace();
  Tables.StartPos = T.Token.StartPos;
  ParseFromList();
  if (!T.Empty) T.ErrorWithToken(u"Unexpected symbol %s");
}

void TSQLSelectStatement::RemoveColumn(const String& TableName, const String& FieldName) {
  if (TSQLColumn* c = FindColumn(TableName, FieldName, false))
    for (int32_t i = 0; i < Columns.Count(); ++i)
      if (&Columns[i] == c) return Columns.Delete(i);
}

void TSQLSelectStatement::ReplaceField(const String& SourceTableName, const String& SourceFieldName,
                                       const String& DestTableName, const String& DestFieldName) {
  // Field references name tables by alias (or by name when they have none).
  const String source = TableAliasByName(SourceTableName);
  if (source.empty()) return;
  String dest = TableAliasByName(DestTableName);
  if (dest.empty()) dest = DestTableName;
  for (auto& c : Columns)
    if (c->Expression) c->Expression->ReplaceField(source, SourceFieldName, dest, DestFieldName);
  for (auto& t : Tables) t->ReplaceField(source, SourceFieldName, dest, DestFieldName);
}

bool TSQLSelectStatement::HasJoinforFK(const TSQLTable* ST, const TDMForeignKey* FK) {
  if (FK->Fields().Count() == 0 || FK->FKFields().Count() == 0) return false;
  for (auto& t : Tables)
    if (t->Join && t->Join->HasTableAlias(ST->Qualifier()) &&
        t->Join->HasField(FK->Table()->Name(), FK->Fields()[0]->Name()) &&
        t->Join->HasField(FK->FKTable()->Name(), FK->FKFields()[0]->Name()))
      return true;
  return false;
}

TSQLColumn* TSQLSelectStatement::FindColumn(const String& TableName, const String& FieldName,
                                            bool SimpleOnly) {
  for (auto& c : Columns) {
    if (SimpleOnly && (!c->Expression || c->Expression->Kind() != seField)) continue;
    const String full = c->FullFieldName();
    const size_t dot = full.find(u'.');
    if (dot == String::npos) continue;
    String table = full.substr(0, dot);
    if (TSQLTable* t = TableByAlias(table)) table = t->Name;
    if (SameSQLName(table, TableName) && SameSQLName(full.substr(dot + 1), FieldName))
      return c.get();
  }
  return nullptr;
}

TFieldType TSQLSelectStatement::ColumnType(const String& AColumnName) {
  TSQLColumn* c = ColumnbyName(AColumnName);
  if (!c) return ftString;
  if (c->Kind == ckAsterisk || c->IsAsterisk()) {
    for (auto& t : Tables)
      if (TDMTable* dm = t->DMTable())
        if (TDMField* f = dm->FindField(AColumnName)) return f->DataType();
    return ftString;
  }
  const TFieldType t = c->DataType();
  return t == ftUnknown ? ftString : t;
}

}  // namespace ht
