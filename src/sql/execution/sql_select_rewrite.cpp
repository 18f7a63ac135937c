// The text side of a SELECT query: row limits and ORDER BY changed in SQL text,
// parameter names, editing of a parsed query, a browsing query built for a
// schema table, and the positions an SQL editor asks for.
#include <algorithm>

#include "core/base/str_utils.h"
#include "core/values/format.h"
#include "sql/execution/sql_select.h"
#include "sql/language/sql_dialect.h"
#include "sql/schema/dm_schema.h"

namespace ht {

namespace {

// The function never returns, so the last branch of ChangeRowLimit may leave its limit pointer
// null and the code after it can use the pointer unchecked.
[[noreturn]] void NoRowLimits(TSQLDialectClass d) {
  throw ESQLException(
      Format(u"SQL dialect %s does not support %s", {String(d->ClassName()), String(u"row limits")}));
}

// The text is upper-cased as a whole, cut at commas and trimmed, and empty pieces are dropped:
// "id, Name desc," gives "ID" and "NAME DESC". Callers must compare the result with upper-cased
// names.
std::vector<String> SplitUpper(const String& S) {
  std::vector<String> r;
  const String u = UnicodeUpper(S);
  size_t start = 0;
  // A missing comma counts as one at the end of the text, so start ends at size + 1 and the loop
  // stops after the last piece.
  while (start <= u.size()) {
    size_t comma = u.find(u',', start);
    if (comma == String::npos) comma = u.size();
    const String t = Trim(u.substr(start, comma - start));
    if (!t.empty()) r.push_back(t);
    start = comma + 1;
  }
  return r;
}

// The comparison is exact; S has to be upper-cased first when L comes from SplitUpper.
bool Contains(const std::vector<String>& L, const String& S) {
  return std::find(L.begin(), L.end(), S) != L.end();
}

// A name that reads as one parameter marker after ":".
String ParamName(const String& FieldName) {
  // Characters other than ASCII letters and digits turn into "_", and a leading digit gets a
  // prefix: "Order No" gives "Order_No", "2nd" gives "p_2nd". Different fields can end up with one
  // name, which addParam in CreateQueryforTable sorts out.
  String r;
  for (Char c : FieldName)
    r += (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ? c
                                                                                         : u'_';
  if (r.empty() || (r[0] >= u'0' && r[0] <= u'9')) r = u"p_" + r;
  return r;
}

}  // namespace

// Parses the query, picks or creates one limit object, sets both numbers on it and returns the
// text of the changed query. The order of the branches matters: a limit already present is reused
// before a new one is made, and a dialect with neither form ends in an exception.
String TSQLSelectQuery::ChangeRowLimit(const String& SQL, int32_t Skip, int32_t Fetch,
                                       TSQLDialectClass Dialect) {
  TSQLSelectQuery q(nullptr);
  q.ParseSQL(SQL, Dialect, false);
  TSQLDialectClass d = q.Dialect();
  TSQLRowLimit* limit = nullptr;
  if (q.BottomRowLimit) {
    limit = q.BottomRowLimit.get();
  } else if (q.Statements.size() == 1 && q.Statements[0]->TopRowLimit &&
             (Skip <= 0 || d->SupportsReserved(srSkip) || !d->BottomRowLimitClass())) {
    // An existing TOP is kept if there is nothing to skip, if the dialect has the skip word, or if
    // it has no form after the query to switch to. This applies to a single statement only, since
    // a TOP limits its own statement and not a whole union.
    limit = q.Statements[0]->TopRowLimit.get();
  } else if (CSQLRowLimit cls = d->BottomRowLimitClass()) {
    // A TOP that cannot skip rows gives way to the form after the query.
    if (q.Statements.size() == 1) q.Statements[0]->TopRowLimit.reset();
    q.BottomRowLimit = CreateSQLObjectAs<TSQLRowLimit>(*cls, &q, u"Row limit");
    limit = q.BottomRowLimit.get();
  } else if (CSQLRowLimit top = d->TopRowLimitClass(); top && q.Statements.size() == 1) {
    // Reached only when the dialect has no form after the query. A union falls through to the
    // exception here.
    q.Statements[0]->TopRowLimit =
        CreateSQLObjectAs<TSQLRowLimit>(*top, q.Statements[0].get(), u"Row limit");
    limit = q.Statements[0]->TopRowLimit.get();
  } else {
    NoRowLimits(d);
  }
  // Both numbers are set in each case, so nothing of a limit found in the text survives.
  limit->SetSkip(Skip);
  limit->SetFetch(Fetch);
  return q.SQLText();
}

// Unlike ChangeRowLimit, this cuts the original string at parsed positions, so the rest of the
// text keeps its layout and comments.
String TSQLSelectQuery::ChangeOrderBy(const String& SQL, const String& NewOrderBy,
                                      TSQLDialectClass Dialect) {
  TSQLSelectQuery q(nullptr);
  q.ParseSQL(SQL, Dialect, false);
  if (!q.FOrder) return Trim(SQL) + u" order by " + NewOrderBy;
  // Positions count from 1 and string offsets from 0: in "select a from t order by a" the keyword
  // stands at 17, so the first 16 characters are kept. The clamps keep the offsets from going
  // negative and the end within the text, and what follows the old list is carried over.
  const size_t start = size_t(std::max(q.FOrderKeywordPos - 1, 0));
  const size_t end = std::min(size_t(std::max(q.FOrder->EndPos, 0)), SQL.size());
  return Trim(SQL.substr(0, start)) + u" order by " + NewOrderBy + SQL.substr(end);
}

// Names are added to what L already holds; one that SameSQLName finds there is not added again, so
// a list can be gathered over several queries.
void TSQLSelectQuery::ExtractSQLParams(const String& ASQL, std::vector<String>& L,
                                       TSQLDialectClass ADialect) {
  TSQLParams params;
  ExtractSQLParams(ASQL, params, ADialect);
  for (int32_t i = 0; i < params.Count(); ++i)
    if (std::none_of(L.begin(), L.end(),
                     [&](const String& n) { return SameSQLName(n, params[i].Name); }))
      L.push_back(params[i].Name);
}

// A parameter that L already has keeps its own type and value. The fields of new ones are copied
// one by one because q, which owns the parsed parameters, ends with this call.
void TSQLSelectQuery::ExtractSQLParams(const String& ASQL, TSQLParams& L,
                                       TSQLDialectClass ADialect) {
  TSQLSelectQuery q(nullptr);
  q.ParseSQL(ASQL, ADialect, true);
  for (int32_t i = 0; i < q.Params().Count(); ++i) {
    const TSQLParam& p = q.Params()[i];
    if (L.Find(p.Name)) continue;
    TSQLParam& n = L.Add(p.Name);
    n.DataType = p.DataType;
    n.NativeSQLType = p.NativeSQLType;
    n.Value = p.Value;
  }
}

// --- editing ------------------------------------------------------------------------------

void TSQLSelectQuery::AddColumn(const String& TableName, const String& FieldName) {
  // Works on the first statement and does nothing on an empty query, whereas AddJoin and
  // ReplaceFrom throw in that case.
  if (!Statements.empty()) Statements[0]->AddColumn(TableName, FieldName);
}

// Removes the column from the first statement, then mends the ORDER BY entries that are column
// positions. Removing column 2 under "order by 3, 2, 1" leaves "order by 2, 1": 3 moves down, 2
// goes and 1 stays.
void TSQLSelectQuery::RemoveColumn(const String& TableName, const String& FieldName) {
  if (Statements.empty()) return;
  TSQLSelectStatement& s = *Statements[0];
  TSQLColumn* c = s.FindColumn(TableName, FieldName, false);
  if (!c) return;
  // The index is found by address, which relies on FindColumn returning an element of s.Columns;
  // the loop has no other end.
  int32_t index = 0;
  while (&s.Columns[index] != c) ++index;
  s.Columns.Delete(index);
  if (!FOrder) return;
  // Runs backwards so that a deletion does not shift entries still to be visited.
  for (int32_t i = FOrder->Count() - 1; i >= 0; --i) {
    TSQLOrderBy& o = (*FOrder)[i];
    int64_t n;
    // Only an entry made of a single number is a position. Entries that are names or longer
    // expressions are left as they are.
    if (o.Items.size() != 1 || o.Items[0].Kind != nkNumber || !TryStrToInt64(o.Items[0].Name, n))
      continue;
    if (n == index + 1)
      FOrder->Delete(i);
    else if (n > index + 1)
      o.SetSimpleValue(IntToStr(int32_t(n - 1)));
  }
}

// A query without statements of its own can still hold a WITH part, so the first CTE item is the
// second choice before the call fails.
TSQLTable* TSQLSelectQuery::AddJoin(const String& AJoin, bool FloatUp) {
  if (!Statements.empty()) return Statements[0]->AddJoin(AJoin, FloatUp);
  if (CTE && !CTE->Items.empty()) return CTE->Items[0]->AddJoin(AJoin, FloatUp);
  throw ESQLException(u"No statements in query");
}

// The blank check comes first, so the old FROM section is still whole when the exception is
// thrown.
void TSQLSelectQuery::ReplaceFrom(const String& ATables) {
  if (Trim(ATables).empty())
    throw ESQLException(u"Cannot replace from section with empty string");
  if (!Statements.empty()) return Statements[0]->ReplaceFrom(ATables);
  if (CTE && !CTE->Items.empty()) return CTE->Items[0]->ReplaceFrom(ATables);
  throw ESQLException(u"No statements in query");
}

// Goes through all statements and the ORDER BY list, since a field replaced in one place only
// would leave the query referring to both.
void TSQLSelectQuery::ReplaceField(const String& SourceTableName, const String& SourceFieldName,
                                   const String& DestTableName, const String& DestFieldName) {
  for (auto& s : Statements)
    s->ReplaceField(SourceTableName, SourceFieldName, DestTableName, DestFieldName);
  if (FOrder)
    for (auto& o : *FOrder)
      o->ReplaceField(SourceTableName, SourceFieldName, DestTableName, DestFieldName);
}

// Sorts by column position in the first statement. For the third column the entry is "3"; a second
// call for that column changes its direction instead of adding another entry. Entries for other
// columns stay.
void TSQLSelectQuery::OrderByColumn(const String& TableName, const String& FieldName, bool Desc) {
  if (Statements.empty()) return;
  TSQLSelectStatement& s = *Statements[0];
  TSQLColumn* c = s.FindColumn(TableName, FieldName, false);
  if (!c) return;
  int32_t index = 0;
  while (&s.Columns[index] != c) ++index;
  // The list is created only after the column is found, so an unknown name does not leave an empty
  // ORDER BY behind.
  if (!FOrder) FOrder = std::make_unique<TSQLOrderByList>();
  const String pos = IntToStr(index + 1);
  for (auto& o : *FOrder)
    if (o->Items.size() == 1 && o->Items[0].Kind == nkNumber && o->Items[0].Name == pos) {
      o->Desc = Desc;
      return;
    }
  FOrder->AddExpression(this, pos).Desc = Desc;
}

void TSQLSelectQuery::ExpandAsterisk() {
  for (auto& s : Statements) s->ExpandAsterisk();
}

void TSQLSelectQuery::ConvertWheretoJoins() {
  for (auto& s : Statements) s->ConvertWheretoJoins();
}

TFieldType TSQLSelectQuery::ColumnType(const String& AColumnName) {
  if (Statements.empty()) throw ESQLException(u"No statements in query");
  return Statements[0]->ColumnType(AColumnName);
}

// --- a browsing query for a schema table ------------------------------------------------

void TSQLSelectQuery::CreateQueryforTable(TDMTable* Main, TDMTable* Master, int32_t JoinDepth,
                                          const String& SkipFields,
                                          const String& DefaultOrderFields,
                                          const std::vector<std::pair<String, Variant>>& FieldDefs,
                                          const TSQLAddFKTableEvent& AddFK, bool HideMemo) {
  // Rebuilds the query from the schema: statements, ORDER BY, row limit and CTE are thrown away,
  // while a dialect already chosen is kept. The dialect is settled before any table is added.
  TDMSchema* schema = Main->Schema();
  SetDMSchema(schema);
  // The base dialect counts as none chosen. The schema's dialect is then taken, or TSQLDialectAll
  // if the schema gives none.
  if (!FDialectClass || FDialectClass == TSQLDialect::Base()) {
    TSQLDialectClass d = SchemaDialectClass(schema);
    FDialectClass = d ? d : TSQLDialectAll::Class();
  }
  TSQLDialectClass dialect = Dialect();
  Statements.clear();
  FOrder.reset();
  BottomRowLimit.reset();
  CTE.reset();
  Statements.push_back(std::make_unique<TSQLSelectStatement>(this));
  TSQLSelectStatement& st = *Statements[0];
  TSQLTable* T = st.AddTable(Main);
  const std::vector<String> skip = SplitUpper(SkipFields);
  std::vector<std::pair<String, String>> order;  // field, direction
  for (const String& o : SplitUpper(DefaultOrderFields)) {
    // The text is already upper case, so "name Desc" matches too and becomes NAME with " desc".
    // The size check keeps the offset valid and leaves at least one character before the suffix.
    if (o.size() > 5 && o.compare(o.size() - 5, 5, u" DESC") == 0)
      order.push_back({Trim(o.substr(0, o.size() - 5)), u" desc"});
    else
      order.push_back({o, u""});
  }
  auto valueOf = [&](const TDMField* F) -> const Variant* {
    for (auto& [name, value] : FieldDefs)
      if (SameSQLName(name, F->Name())) return &value;
    return nullptr;
  };
  std::vector<std::pair<String, Variant>> values;  // parameter, value
  // Picks a free parameter name and keeps the value aside until the query is complete. For the
  // fields "a b" and "a_b" the names are "a_b" and "a_b1".
  auto addParam = [&](const String& Field, const Variant& V) {
    String name = ParamName(Field);
    auto taken = [&](const String& n) {
      return std::any_of(values.begin(), values.end(),
                         [&](auto& p) { return SameSQLName(p.first, n); }) ||
             Params().Find(n);
    };
    if (taken(name)) {
      int32_t k = 1;
      while (taken(name + IntToStr(k))) ++k;
      name += IntToStr(k);
    }
    values.push_back({name, V});
    return name;
  };

  // Joins the table FK refers to from Q and shows its name field.
  std::function<void(TSQLTable*, TDMForeignKey*, int32_t)> join = [&](TSQLTable* Q,
                                                                      TDMForeignKey* FK,
                                                                      int32_t Depth) {
    // Depth counts the levels still allowed: 1 joins the tables Main refers to, 2 also those they
    // refer to, and 0 joins nothing.
    if (Depth <= 0) return;
    // A handler that returns true has taken over this key: neither the join nor the levels below
    // it are made here.
    if (AddFK && AddFK(st, FK, Depth, skip)) return;
    TSQLTable* J = st.AddJoinedTable(Q, FK);
    TDMTable* ref = FK->FKTable();
    TDMField* show = nullptr;
    // A table for which no name field can be found is still joined and its own keys are still
    // followed; it just shows no column.
    try {
      show = ref->LikelyNameField();
    } catch (const EDMException&) {
    }
    if (show && FK->Fields().Count() > 0) {
      TSQLColumn* c = st.AddColumn(J, show->Name(), u"");
      // The name column appears under the name of the key field it stands for. If another column
      // has that name, the table alias is put in front: alias "c" and field NAME give "C_NAME".
      const String alias = FK->Fields()[0]->Name();
      bool taken = false;
      for (auto& o : st.Columns)
        if (o.get() != c && SameSQLName(o->ColumnName(), alias)) taken = true;
      c->Alias = taken ? UnicodeUpper(J->Alias) + u"_" + show->Name() : alias;
      if (Contains(skip, UnicodeUpper(show->Name()))) c->SetHidden(true);
    }
    // Direct self references are skipped. Longer rings, such as A to B to A, end because Depth
    // falls by one at each level.
    for (auto& fk : ref->ForeignKeys())
      if (fk->FKTable() != ref) join(J, fk.get(), Depth - 1);
  };

  for (TDMField* F : Main->Fields().Items()) {
    // A hidden memo field is passed over completely, so it gets no condition or ordering either.
    if (HideMemo && (F->DataType() == ftMemo || F->DataType() == ftWideMemo)) continue;
    const String upper = UnicodeUpper(F->Name());
    TDMForeignKey* fk = F->ForeignKey();
    const Variant* value = valueOf(F);
    // A foreign key is shown through the joined table's name field, so its own column is left out,
    // as are skipped fields. Primary key fields are still selected, but hidden, so that rows can
    // be told apart.
    if (Contains(skip, upper) || fk) {
      if (F->IsInPrimaryKey()) st.AddColumn(T, F->Name(), u"")->SetHidden(true);
      // No join is made for a field fixed to one value, nor for a reference to Master or back to
      // Main.
      if (fk && !value && fk->FKTable() != Master && fk->FKTable() != Main) join(T, fk, JoinDepth);
    } else {
      TSQLColumn* c = st.AddColumn(T, F->Name(), u"");
      if (F->IsInPrimaryKey()) c->SetHidden(true);
    }
    // Ties the query to the master row through a parameter named after the referenced field.
    // Clearing Master afterwards makes this happen once; it must follow the join test above, which
    // compares with Master.
    if (Master && fk && fk->FKTable() == Master && fk->FKFields().Count() > 0) {
      const String ref = TDMSchema::SafeFieldName(fk->FKFields()[0]->Name());
      const String field = T->Alias + u"." + TDMSchema::SafeFieldName(F->Name());
      // PostgreSQL has no "=" between uuid and text, so a parameter passed as text has to be
      // converted.
      if (F->DataType() == ftGuid && dialect == TSQLDialectPostgres::Class())
        st.AddWhereCondition(field + u"=UUID(:" + ref + u")", true);
      else
        st.AddWhereCondition(field + u"=:" + ref, true);
      Master = nullptr;
    }
    // At most one entry is made, for the first field in table order that the default order names.
    if (!FOrder)
      for (auto& [name, dir] : order)
        if (name == upper) {
          FOrder = std::make_unique<TSQLOrderByList>();
          FOrder->AddExpression(this, T->Alias + u"." + TDMSchema::SafeFieldName(F->Name()) + dir);
          break;
        }
    // The value is a parameter of the query, never text of it.
    if (value)
      st.AddWhereCondition(T->Alias + u"." + TDMSchema::SafeFieldName(F->Name()) + u"=:" +
                               addParam(F->Name(), *value),
                           true);
  }
  // Parameters can be collected only now that all conditions exist; the values kept aside are then
  // assigned by name.
  GetAllParams(FParams);
  for (auto& [name, v] : values)
    if (TSQLParam* p = FParams.Find(name)) p->Value = v;
}

// --- positions ------------------------------------------------------------------------------

TSQLSelectStatement* TSQLSelectQuery::GetSelectStatementAt(int32_t SourcePos) {
  // Climbs from the object at the position to the nearest enclosing select, so a place inside a
  // subquery gives the subquery and not the outer statement.
  TSQLSection section = ssSelect;
  for (TSQLObject* o = GetSQLObjectAt(SourcePos, section); o; o = o->Parent())
    if (auto* s = dynamic_cast<TSQLSelectStatement*>(o)) return s;
  return nullptr;
}

// The caret is kept as an object and an offset, so it follows the object when its StartPos
// changes: offset 5 in an object moved from 15 to 18 gives 23 instead of 20. Without an object the
// answer is 1, the start of the text.
int32_t TSQLSelectQuery::CaretPosition() const {
  return FCaretObject ? FCaretObject->StartPos + FCaretOffset : 1;
}

void TSQLSelectQuery::SetCaretPosition(int32_t Value) {
  TSQLSection section = ssSelect;
  FCaretObject = GetSQLObjectAt(Value, section);
  FCaretOffset = FCaretObject ? Value - FCaretObject->StartPos : 0;
}

// Keeps FCaretObject from pointing to a destroyed object. An object at 15 with offset 5 under a
// parent at 8 leaves the parent with offset 12. While the whole query is being destroyed this is
// skipped, as the parents are going too.
void TSQLSelectQuery::ObjectDestroyed(TSQLObject* Obj) {
  if (!FDestroying && Obj == FCaretObject) {
    // The caret moves to the parent, at the same place.
    const int32_t at = Obj->StartPos + FCaretOffset;
    FCaretObject = Obj->Parent();
    FCaretOffset = FCaretObject ? at - FCaretObject->StartPos : 0;
  }
  TSQLQuery::ObjectDestroyed(Obj);
}

}  // namespace ht
