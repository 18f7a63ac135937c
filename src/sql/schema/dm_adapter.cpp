/*
 * Fills a schema model from a database's catalog and writes the SQL that creates a schema's tables
 * or brings one database in line with another. Catalog rows flow through ReadCatalog into the key,
 * index and foreign-key readers, which start a new object whenever the table or object name
 * changes, so the queries must deliver their rows grouped. The script side builds single clauses,
 * joins them into statements per table and then into a whole update script. TableDataDiffSQL
 * stands apart: it compares the rows of two tables by primary key and returns the statements as
 * text, without running them.
 */
#include "sql/schema/dm_adapter.h"

#include "core/base/str_utils.h"
#include "core/values/format.h"
#include "sql/language/sql_dialect.h"
#include "sql/schema/dm_provider.h"

namespace ht {

// Without a schema this returns quietly, whereas the catalog readers and script builders throw in
// that case.
void TDMAdapter::GetAllFields() {
  if (!FSchema) return;
  for (TDMTable* t : FSchema->Tables().Items()) GetTableFields(t, t->Fields());
}

namespace {

constexpr const Char* CRLF = u"\r\n";

// A table name shown in a /* */ heading: "*/" would end the comment early and
// "/*" would open a nested one where comments nest (PostgreSQL, SQL Server), so
// either pair gets a blank between its two characters.
String CommentName(StringView s) {
  String r;
  for (Char c : s) {
    if (!r.empty() && ((r.back() == u'*' && c == u'/') || (r.back() == u'/' && c == u'*')))
      r += u' ';
    r += c;
  }
  return r;
}

// Indexes flagged as belonging to a primary or foreign key are left out of scripts, since those
// keys are written as constraints of their own.
bool IsWrittenIndex(const TDMIndex* I) {
  return !I->Flags().contains(TDMIndex::Primary) && !I->Flags().contains(TDMIndex::Foreign);
}

// Frees nothing itself: the query dies with its unique_ptr, also on failure.
std::unique_ptr<TDMQuery> TableQuery(TDMTable* T) {
  // The query comes from the table's own schema, so the two tables of a data comparison may belong
  // to different databases.
  TDMSchema* s = T->Schema();
  if (!s) throw EDMException(Format(u"Table %s has no schema", {T->Name()}));
  return s->Provider().CreateQuery(false, true);
}

// Returns the column's position in the result, or -1. The second comparison, on upper-cased text,
// catches names that differ in the case of non-ASCII letters.
int32_t DatasetFieldIndex(DataSet& D, StringView Name) {
  for (int32_t i = 0; i < D.FieldCount(); ++i)
    if (SameTextAscii(D.FieldName(i), Name) || UnicodeUpper(D.FieldName(i)) == UnicodeUpper(Name))
      return i;
  return -1;
}

}  // namespace

// The clause begins with its own line break so that it can be appended straight to the REFERENCES
// line: "DELETE" with faCascade gives a new line holding "  ON DELETE CASCADE ". Any other action
// gives an empty text, which leaves the database's default in force.
String FKActionClause(const char16_t* what, TDMForeignKey::TFKAction a) {
  switch (a) {
    case TDMForeignKey::faCascade:
      return String(CRLF) + u"  ON " + what + u" CASCADE ";
    case TDMForeignKey::faSetNull:
      return String(CRLF) + u"  ON " + what + u" SET NULL ";
    default:
      return {};
  }
}

// Row is called once per result row with the query standing on it. It must only read, because the
// loop does the advancing; a Next inside Row would skip rows.
void TDMAdapter::ReadCatalog(const String& SQL, std::span<const Variant> Params,
                             const std::function<void(TDMQuery&)>& Row) {
  if (!FSchema) throw EDMException(u"DB schema has no adapter");
  std::unique_ptr<TDMQuery> q = FSchema->Provider().CreateQuery(false, true);
  q->SelectWP(Params, SQL);
  while (!q->Eof()) {
    Row(*q);
    q->Next();
  }
}

// Null and empty text become the same here, so callers can't tell them apart.
String TDMAdapter::Text(TDMQuery& Q, int32_t Index) {
  return Q.IsNull(Index) ? String() : Q.AsString(Index);
}

// The text is tried first because a catalog may deliver a number as characters: " 12 " gives 12.
// Text that doesn't parse falls back to the query's own conversion, and Null gives 0.
int32_t TDMAdapter::Int(TDMQuery& Q, int32_t Index) {
  if (Q.IsNull(Index)) return 0;
  int32_t n = 0;
  return TryStrToInt(Trim(Q.AsString(Index)), n) ? n : Q.AsInteger(Index);
}

// Accepts the word forms in any case and with blanks around them, so " y " is true. Null and blank
// are false; anything else, such as "1", is read as a number and is true unless 0.
bool TDMAdapter::Flag(TDMQuery& Q, int32_t Index) {
  if (Q.IsNull(Index)) return false;
  const String s = UnicodeUpper(Trim(Q.AsString(Index)));
  if (s == u"T" || s == u"TRUE" || s == u"Y" || s == u"YES") return true;
  if (s == u"F" || s == u"FALSE" || s == u"N" || s == u"NO" || s.empty()) return false;
  return Q.AsInteger(Index) != 0;
}

// The rule is compared exactly as given, without trimming or case folding. RESTRICT, SET DEFAULT
// and unknown rules all end up as faNoAction.
TDMForeignKey::TFKAction TDMAdapter::RuleToAction(StringView Rule) {
  if (Rule == u"CASCADE") return TDMForeignKey::faCascade;
  if (Rule == u"SET NULL") return TDMForeignKey::faSetNull;
  return TDMForeignKey::faNoAction;
}

void TDMAdapter::ReadPrimaryKeys(const String& SQL, std::span<const Variant> Params,
                                 const RowText& TableOf, const RowText& KeyOf,
                                 const RowText& FieldOf) {
  // The separate flag is needed because lastTable starts empty: a first row with an empty table
  // name would otherwise look like a continuation.
  String lastTable;
  bool first = true;
  TDMTable* t = nullptr;
  ReadCatalog(SQL, Params, [&](TDMQuery& q) {
    const String name = TableOf(q);
    if (first || name != lastTable) {
      first = false;
      lastTable = name;
      // A table the schema doesn't hold leaves t null, and its rows are then passed over up to the
      // next table name.
      t = FSchema->FindTable(name);
      if (t) t->SetPrimaryKey(std::make_unique<TDMIndex>(t, KeyOf(q)));
    }
    // Columns are added in row order, so the query's sorting decides the column order of the key.
    if (t && t->PrimaryKey()) t->PrimaryKey()->Fields().Add(t->FieldbyName(FieldOf(q)));
  });
}

void TDMAdapter::ReadIndexes(
    const String& SQL, std::span<const Variant> Params, const RowText& TableOf,
    const RowText& IndexOf, const RowText& FieldOf,
    const std::function<TDMIndex::TFlags(TDMQuery&, TDMTable*, const String&)>& FlagsOf,
    const RowText& ExpressionOf) {
  String lastTable, lastIndex;
  bool first = true, firstIndex = true;
  TDMTable* t = nullptr;
  TDMIndex* ix = nullptr;
  ReadCatalog(SQL, Params, [&](TDMQuery& q) {
    const String name = TableOf(q);
    if (first || name != lastTable) {
      first = false;
      t = FSchema->TablebyName(name);
      lastTable = name;
      // Index names may repeat from one table to the next. Resetting the flag forces a new index
      // even when the first one of this table has the same name as the last one of the previous
      // table.
      firstIndex = true;
    }
    const String iname = IndexOf(q);
    if (firstIndex || iname != lastIndex) {
      firstIndex = false;
      lastIndex = iname;
      auto made = std::make_unique<TDMIndex>(t, iname, ExpressionOf ? ExpressionOf(q) : String());
      made->SetFlags(FlagsOf(q, t, iname));
      // The raw pointer is taken before ownership moves to the table; the following rows of the
      // same index add their columns through it.
      ix = made.get();
      t->Indexes().push_back(std::move(made));
    }
    const String f = FieldOf(q);
    // A row without a column name still creates its index but adds no column, as for an index on
    // an expression.
    if (!f.empty()) ix->Fields().Add(t->FieldbyName(f));
  });
}

void TDMAdapter::ReadForeignKeys(const String& SQL, std::span<const Variant> Params,
                                 const std::function<FKRow(TDMQuery&)>& RowOf) {
  String lastTable, lastKey;
  bool first = true, firstKey = true;
  TDMTable* t = nullptr;
  TDMForeignKey* fk = nullptr;
  ReadCatalog(SQL, Params, [&](TDMQuery& q) {
    const FKRow r = RowOf(q);
    if (first || r.Table != lastTable) {
      first = false;
      t = FSchema->TablebyName(r.Table);
      lastTable = r.Table;
      firstKey = true;
    }
    if (firstKey || r.Key != lastKey) {
      firstKey = false;
      lastKey = r.Key;
      fk = TDMForeignKey::Create(t, r.Key, r.OnDelete, r.OnUpdate);
      fk->SetFKTable(FSchema->TablebyName(r.RefTable));
    }
    // Both lists grow by one per row, so the column at position i refers to the referenced column
    // at position i. The rows of a composite key must therefore come in key order.
    fk->Fields().Add(t->FieldbyName(r.Field));
    fk->FKFields().Add(fk->FKTable()->FieldbyName(r.RefField));
  });
}

String TDMAdapter::QuotedList(const TDMFieldList& L, StringView ADelimiter) const {
  String r;
  for (int32_t i = 0; i < L.Count(); ++i) {
    if (i) r += ADelimiter;
    r += QuoteName(L[i]->Name());
  }
  return r;
}

// A native type read from the database wins and is used unchanged. The mapping below serves fields
// without one; for example ftFMTBcd with precision 10 and scale 2 gives "decimal(10, 2)". Types
// not listed give an empty text.
String TDMAdapter::FieldTypetoStr(const TDMField* F) {
  if (!F->NativeSQLType().empty()) return F->NativeSQLType();
  switch (F->DataType()) {
    case ftString:
    case ftWideString:
      return u"varchar(" + IntToStr(F->Size()) + u")";
    case ftSmallint:
      return u"smallint";
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftAutoInc:
      return u"integer";
    case ftFloat:
      return u"double precision";
    case ftCurrency:
      return u"numeric(18,2)";
    case ftBCD:
    case ftFMTBcd:
      return u"decimal(" + IntToStr(F->Precision()) + u", " + IntToStr(F->Scale()) + u")";
    case ftDate:
      return u"date";
    case ftTime:
      return u"time";
    case ftDateTime:
    case ftTimeStamp:
      return u"timestamp";
    case ftLargeint:
      return u"bigint";
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftOraBlob:
    case ftWideMemo:
      return u"blob";
    default:
      return {};
  }
}

// The default is inserted as it stands, so it must already be valid SQL, with quotes if it is a
// text.
String TDMAdapter::FieldSQL(const TDMField* F) {
  String r = QuoteName(F->Name()) + u" " + FieldTypetoStr(F);
  if (!F->DefaultValue().empty()) r += u" DEFAULT " + F->DefaultValue();
  if (F->IsNotNull()) r += u" NOT NULL";
  return r;
}

// Like the other statement builders, this returns the statement without a delimiter; callers
// append STDelimiter.
String TDMAdapter::IndexSQL(TDMTable* T, TDMIndex* DI) {
  return Format(u"CREATE INDEX %s ON %s (%s)",
                {QuoteName(DI->Name()), Quote(T->Name()), QuotedList(DI->Fields(), u",")});
}

String TDMAdapter::ForeignKeySQL(TDMTable* T, TDMForeignKey* FK) {
  // Checked before any text is built, because the REFERENCES line reads the name of that table.
  if (!FK->FKTable())
    throw EDMException(Format(u"Foreign key %s has no referenced table", {FK->Name()}));
  String r = Format(u"ALTER TABLE %s ADD CONSTRAINT %s", {Quote(T->Name()), QuoteName(FK->Name())});
  r += CRLF;
  r += Format(u"  FOREIGN KEY  (%s)", {QuotedList(FK->Fields(), u",")});
  r += CRLF;
  r += Format(u"  REFERENCES %s (%s)",
              {Quote(FK->FKTable()->Name()), QuotedList(FK->FKFields(), u",")});
  r += FKActionClause(u"UPDATE", FK->OnUpdate());
  r += FKActionClause(u"DELETE", FK->OnDelete());
  return r;
}

// Sections follow a fixed order whatever the set holds: the table first, then its constraints,
// indexes and descriptions, which all refer to it.
String TDMAdapter::TableSQL(TDMTable* T, TDMTableObjects TableObjects, bool Descriptions) {
  const String& D = STDelimiter;
  String r;
  if (TableObjects.contains(Fields)) {
    r += Format(u"CREATE TABLE %s (", {Quote(T->Name())});
    for (TDMField* f : T->Fields().Items()) r += String(CRLF) + u"  " + FieldSQL(f) + u",";
    // Each field line ends with a comma and the last one is removed here. With no fields the last
    // character is the opening parenthesis, which must stay.
    if (T->Fields().Count()) r.pop_back();
    r += String(CRLF) + u")" + D + CRLF + CRLF;
  }
  if (TableObjects.contains(PrimaryKey) && T->PrimaryKey()) {
    TDMIndex* pk = T->PrimaryKey();
    r += u"/* " + CommentName(T->Name()) + u" PRIMARY KEY */" + CRLF;
    r += Format(u"ALTER TABLE %s ADD CONSTRAINT %s PRIMARY KEY (%s)",
                {Quote(T->Name()), QuoteName(pk->Name()), QuotedList(pk->Fields(), u",")});
    r += D + CRLF + CRLF;
  }
  if (TableObjects.contains(ForeignKeys) && !T->ForeignKeys().empty()) {
    r += u"/* " + CommentName(T->Name()) + u" FOREIGN KEYS */" + CRLF;
    for (const auto& fk : T->ForeignKeys()) r += ForeignKeySQL(T, fk.get()) + D + CRLF + CRLF;
  }
  if (TableObjects.contains(Indexes)) {
    // The heading waits for the first index that is really written, so a table with only key
    // indexes gets none.
    bool first = true;
    for (const auto& ix : T->Indexes()) {
      if (!IsWrittenIndex(ix.get())) continue;
      if (first) r += u"/* " + CommentName(T->Name()) + u" INDEXES */" + CRLF;
      first = false;
      r += IndexSQL(T, ix.get()) + D + CRLF + CRLF;
    }
  }
  if (Descriptions) {
    if (!T->Description().empty()) r += TableDescriptionSQL(T) + D + CRLF;
    for (TDMField* f : T->Fields().Items())
      if (!f->Description().empty()) r += FieldDescriptionSQL(f) + D + CRLF;
  }
  return r;
}

// TDest is the wanted form and the table of the same name in this adapter's schema the present
// one. The script only adds: columns, foreign keys and indexes missing by name, and a primary key
// if there is none. Existing objects that differ are not altered, and nothing is dropped.
String TDMAdapter::TableDiffSQL(TDMTable* TDest, TDMTableObjects TableObjects) {
  if (!FSchema) throw EDMException(u"DB schema has no adapter");
  TDMTable* Cur = FSchema->TablebyName(TDest->Name());
  const String& D = STDelimiter;
  String r;
  if (TableObjects.contains(Fields))
    for (TDMField* f : TDest->Fields().Items())
      if (!Cur->Fields().FindField(f->Name()))
        r += String(CRLF) + Format(u"ALTER TABLE %s ADD %s", {Quote(TDest->Name()), FieldSQL(f)}) +
             D + CRLF;
  if (TableObjects.contains(PrimaryKey) && TDest->PrimaryKey() && !Cur->PrimaryKey()) {
    TDMIndex* pk = TDest->PrimaryKey();
    r += Format(u"ALTER TABLE %s ADD CONSTRAINT %s PRIMARY KEY (%s)",
                {Quote(TDest->Name()), QuoteName(pk->Name()), QuotedList(pk->Fields(), u",")}) +
         D + CRLF + CRLF;
  }
  if (TableObjects.contains(ForeignKeys))
    for (const auto& fk : TDest->ForeignKeys())
      if (!Cur->FindFK(fk->Name())) r += ForeignKeySQL(TDest, fk.get()) + D + CRLF + CRLF;
  if (TableObjects.contains(Indexes))
    for (const auto& ix : TDest->Indexes())
      if (IsWrittenIndex(ix.get()) && !Cur->FindIndex(ix->Name()))
        r += IndexSQL(TDest, ix.get()) + D + CRLF + CRLF;
  return r;
}

String TDMAdapter::CreateUpdateScript(TDMSchema* DestSchema) {
  if (!FSchema) throw EDMException(u"DB schema has no adapter");
  std::span<TDMTable* const> dest = DestSchema->Tables().Items();
  TDMTableList& own = FSchema->Tables();
  String r;
  // Two passes over the tables: columns, primary keys and indexes first, foreign keys second. A
  // foreign key may refer to a table that comes later in the list, which must exist by then.
  for (TDMTable* t : dest)
    r += own.Find(t->Name()) ? TableDiffSQL(t, {Fields, PrimaryKey, Indexes})
                             : TableSQL(t, {Fields, PrimaryKey, Indexes}, true);
  for (TDMTable* t : dest)
    r += own.Find(t->Name()) ? TableDiffSQL(t, {ForeignKeys}) : TableSQL(t, {ForeignKeys}, true);
  return r;
}

String TDMAdapter::SQLString(StringView s) const {
  return SQLStringLiteral(s);
}

// Turns column Index of the current row into a literal for a script. The model field, not the
// result column, decides the form, so both must describe the same column.
String TDMAdapter::FieldValuetoStr(DataSet& D, int32_t Index, const TDMField* DMField) {
  const Variant v = D.Value(Index);
  if (v.IsEmptyOrNull()) return u"NULL";
  const String text = v.AsString();
  switch (DMField->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftShortint:
    case ftByte:
      // A value that is no whole number must not reach the script as SQL text.
      if (v.IsOrdinal()) return text;
      {
        int64_t n = 0;
        // Writing the parsed number back normalizes the text: " 007 " becomes 7.
        if (TryStrToInt64(Trim(text), n)) return IntToStr(n);
      }
      return SQLString(text);
    case ftFloat:
    case ftCurrency:
    case ftBCD:
      // A decimal comma from the text conversion becomes a point, so "1,5" is written as the
      // quoted literal 1.5.
      return SQLString(ReplaceStr(text, u",", u"."));
    default:
      // Dates too: their text holds no quote, and doubling keeps any that does.
      return SQLString(text);
  }
}

// Builds the script that gives ADest the same set of keys as ASource: deletes for surplus rows,
// inserts for missing ones. Rows whose key exists on both sides are not compared further, so
// differing values in other columns go unreported.
String TDMAdapter::TableDataDiffSQL(TDMTable* ASource, TDMTable* ADest) {
  TDMIndex* spk = ASource->PrimaryKey();
  if (!spk) throw EDMException(Format(u"Table %s has no primary key", {ASource->Name()}));
  TDMIndex* dpk = ADest->PrimaryKey();
  if (!dpk) throw EDMException(Format(u"Table %s has no primary key", {ADest->Name()}));
  // Two queries are needed because one walks its table while the other runs a lookup for each row;
  // a lookup on the walking query would replace the result being read.
  std::unique_ptr<TDMQuery> qs = TableQuery(ASource);
  std::unique_ptr<TDMQuery> qd = TableQuery(ADest);
  const String& D = STDelimiter;

  // Parameters are named by position, so a key of A and B gives A=:0 and B=:1, with the names
  // quoted. The values must be passed in the same order.
  auto keyWhere = [this](const TDMFieldList& keys) {
    String w;
    for (int32_t i = 0; i < keys.Count(); ++i) {
      if (i) w += u" and ";
      w += QuoteName(keys[i]->Name()) + u"=:" + IntToStr(i);
    }
    return w;
  };
  auto needData = [](TDMQuery& q) -> DataSet& {
    DataSet* d = q.Dataset();
    if (!d) throw EDMException(u"Query not executed");
    return *d;
  };

  // Destination rows whose key the source lacks.
  String deletes;
  const String dsel =
      Format(u"select %s from %s", {QuotedList(dpk->Fields(), u","), ADest->FullName()});
  const String slook =
      Format(u"select %s from %s where ", {QuotedList(spk->Fields(), u","), ASource->FullName()}) +
      keyWhere(spk->Fields());
  qd->SelectWP({}, dsel);
  for (DataSet& dd = needData(*qd); !dd.Eof(); dd.Next()) {
    std::vector<Variant> params;
    // The result holds just the destination's key columns in key order, and they are handed to the
    // source's key by position. Both primary keys must therefore list matching columns in the same
    // order.
    for (int32_t i = 0; i < spk->Fields().Count(); ++i) params.push_back(dd.Value(i));
    qs->SelectWP(params, slook);
    if (!needData(*qs).Eof()) continue;
    String w;
    for (int32_t i = 0; i < dpk->Fields().Count(); ++i) {
      if (i) w += u" and ";
      w += QuoteName(dpk->Fields()[i]->Name()) + u"=" + FieldValuetoStr(dd, i, dpk->Fields()[i]);
    }
    deletes += u"DELETE FROM " + ADest->FullName() + u" WHERE " + w + D + CRLF;
  }

  // Source rows whose key the destination lacks.
  String inserts;
  const String ssel =
      Format(u"select %s from %s", {QuotedList(ASource->Fields(), u","), ASource->FullName()});
  const String dlook =
      Format(u"select %s from %s where ", {QuotedList(dpk->Fields(), u","), ADest->FullName()}) +
      keyWhere(dpk->Fields());
  // The roles swap here: qs now walks the source and qd does the lookups. sd belongs to qs, so qs
  // must not run another select until the loop has ended.
  qs->SelectWP({}, ssel);
  DataSet& sd = needData(*qs);
  // This select returns all fields in table order, where key columns can stand anywhere, so their
  // positions are looked up by name. A key on the third column alone gives {2}.
  std::vector<int32_t> keyCols;
  for (TDMField* f : spk->Fields().Items()) {
    const int32_t c = DatasetFieldIndex(sd, f->Name());
    if (c < 0)
      throw EDMException(Format(u"Field %s not found in table %s", {f->Name(), ASource->Name()}));
    keyCols.push_back(c);
  }
  for (; !sd.Eof(); sd.Next()) {
    std::vector<Variant> params;
    for (int32_t c : keyCols) params.push_back(sd.Value(c));
    qd->SelectWP(params, dlook);
    if (!needData(*qd).Eof()) continue;
    String values;
    for (int32_t i = 0; i < ASource->Fields().Count(); ++i) {
      if (i) values += u", ";
      // Values follow the order of ASource's fields, the same order as the select and the INSERT
      // column list; the three must stay in step.
      values += FieldValuetoStr(sd, i, ASource->Fields()[i]);
    }
    inserts += u"INSERT INTO " + ADest->FullName() + u"(" + QuotedList(ASource->Fields(), u",") +
               u") " + CRLF + u" VALUES (" + values + u")" + D + CRLF;
  }
  // Deletes come first, so a unique value held by a surplus row is free again before an inserted
  // row needs it.
  return deletes + inserts;
}

// Used for table names in the DDL above; column, index and constraint names go through QuoteName
// instead.
String TDMAdapter::Quote(StringView s) const {
  return DMQuoteDouble(s);
}

// The cast isn't checked at run time, so FAdapter must hold a TDMAdapter or nothing; an empty one
// gives nullptr.
TDMAdapter* TDMSchema::Adapter() const {
  return static_cast<TDMAdapter*>(FAdapter.get());
}

}  // namespace ht
