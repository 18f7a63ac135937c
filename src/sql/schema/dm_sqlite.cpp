// The SQLite adapter: sqlite_master and the table-valued pragma functions.
#include "core/base/str_utils.h"
#include "sql/schema/dm_provider.h"
#include "sql/schema/dm_server_adapters.h"
#include "core/values/format.h"
#include "sql/schema/dm_adapter.h"

namespace ht {

TFieldType TDMSQLiteAdapter::SQLiteTypeToFieldType(StringView TypeName) {
  const String t = UnicodeUpper(TypeName);
  if (t == u"SMALLINT") return ftSmallint;
  if (t == u"BOOLEAN") return ftBoolean;
  if (t == u"INTEGER" || t == u"INT") return ftInteger;
  if (t == u"BIGINT") return ftLargeint;
  if (t == u"BLOB") return ftBlob;
  if (t == u"TEXT") return ftWideMemo;
  if (t == u"REAL" || t == u"DOUBLE PRECISION" || t == u"FLOAT" || t == u"DOUBLE") return ftFloat;
  // The prefixes are matched as written: numeric(10,2) in lower case stays text.
  if (StrStartsWith(TypeName, u"NUMERIC") || StrStartsWith(TypeName, u"DECIMAL")) return ftFloat;
  if (t == u"DATE") return ftDate;
  if (t == u"DATETIME") return ftDateTime;
  return ftString;
}

void TDMSQLiteAdapter::GetTableList() {
  ReadCatalog(u"SELECT name, type FROM sqlite_master WHERE type='table'", {},
              [&](TDMQuery& q) { TDMTable::Create(Trim(Text(q, 0)), u"", FSchema, tkTable); });
  ReadCatalog(u"SELECT name, type FROM sqlite_master WHERE type='view'", {},
              [&](TDMQuery& q) { TDMTable::Create(Trim(Text(q, 0)), u"", FSchema, tkView); });
}

void TDMSQLiteAdapter::GetTableFields(TDMTable* T, TDMFieldList& FL) {
  // The table name is bound, never written into the text.
  const Variant p[] = {T->Name()};
  ReadCatalog(u"SELECT name, \"type\", \"notnull\", dflt_value FROM pragma_table_info(:1)", p,
              [&](TDMQuery& q) {
                const String type = Text(q, 1);
                auto* f = new TDMField(T, Text(q, 0), SQLiteTypeToFieldType(type), 0, 0, 0,
                                       Int(q, 2) == 1, u"", Text(q, 3));
                f->SetNativeSQLType(type);
                FL.Add(f);
              });
}

void TDMSQLiteAdapter::GetAllPrimaryKeys() {
  for (TDMTable* t : FSchema->Tables().Items()) {
    // Every column of the key, in key order (pk counts 1, 2, ...).
    const Variant p[] = {t->Name()};
    ReadCatalog(u"SELECT name FROM pragma_table_info(:1) where pk>0 order by pk", p,
                [&](TDMQuery& q) {
                  if (!t->PrimaryKey()) t->SetPrimaryKey(std::make_unique<TDMIndex>(t, u""));
                  t->PrimaryKey()->Fields().Add(t->FieldbyName(Trim(Text(q, 0))));
                });
  }
}

void TDMSQLiteAdapter::GetAllIndexes() {
  // Rows in key order within each index (by the column's seqno).
  try {
    ReadIndexes(
        u"SELECT m.tbl_name, il.name as index_name, ii.name as column_name, il.origin, "
        u"il.\"unique\" as is_unique, il.partial, il.seq as sequence_in_index "
        u"FROM sqlite_master AS m, pragma_index_list(m.name) AS il, pragma_index_info(il.name) "
        u"AS ii WHERE m.type = 'table' GROUP BY m.tbl_name, il.name, ii.name, il.origin, "
        u"il.partial, il.seq, ii.seqno ORDER BY 1, 2, ii.seqno",
        {}, [](TDMQuery& q) { return Text(q, 0); }, [](TDMQuery& q) { return Text(q, 1); },
        [](TDMQuery& q) { return Text(q, 2); },
        [](TDMQuery& q, TDMTable*, const String&) {
          TDMIndex::TFlags f;
          if (Text(q, 3) == u"pk")
            f.include(TDMIndex::Primary);
          else if (Int(q, 4) == 1)
            f.include(TDMIndex::Unique);
          return f;
        });
  } catch (const std::exception&) {
    // A catalog the pragmas cannot read ends the list; what was read stays.
  }
}

void TDMSQLiteAdapter::GetAllForeignKeys() {
  // One key per constraint (p.id), its column pairs in order; references of a
  // table to itself are left out. SQLite does not name its keys.
  try {
    String lastTable;
    int32_t lastId = -1;
    TDMForeignKey* fk = nullptr;
    ReadCatalog(
        u"SELECT m.name, p.\"table\", p.\"from\", p.\"to\", p.on_update, p.on_delete, p.id "
        u"FROM sqlite_master m JOIN pragma_foreign_key_list(m.name) p ON m.name != p.\"table\" "
        u"WHERE m.type = 'table' ORDER BY m.name, p.id, p.seq",
        {}, [&](TDMQuery& q) {
          TDMTable* t = FSchema->TablebyName(Text(q, 0));
          if (!fk || Text(q, 0) != lastTable || Int(q, 6) != lastId) {
            lastTable = Text(q, 0);
            lastId = Int(q, 6);
            fk = TDMForeignKey::Create(t, u"", RuleToAction(Text(q, 5)), RuleToAction(Text(q, 4)));
            fk->SetFKTable(FSchema->TablebyName(Text(q, 1)));
          }
          fk->Fields().Add(t->FieldbyName(Text(q, 2)));
          fk->FKFields().Add(fk->FKTable()->FieldbyName(Text(q, 3)));
        });
  } catch (const std::exception&) {
    // A reference without a named target column ends the list; what was read stays.
  }
}

void TDMSQLiteAdapter::GetAllSequences() {
  // SQLite makes sqlite_sequence with the first AUTOINCREMENT table: a database
  // without one has no sequences, not a broken catalog.
  bool present = false;
  ReadCatalog(u"select 1 from sqlite_master where type = 'table' and name = 'sqlite_sequence'",
              {}, [&](TDMQuery&) { present = true; });
  if (!present) return;
  ReadCatalog(u"select name, seq from sqlite_sequence", {},
              [&](TDMQuery& q) { TDMSequence::Create(FSchema, Text(q, 0), Text(q, 1)); });
}

namespace {

constexpr const Char* CRLF = u"\r\n";

bool SameName(StringView a, StringView b) {
  return UnicodeUpper(a) == UnicodeUpper(b);
}

}  // namespace

String TDMSQLiteAdapter::TableSQL(TDMTable* T, TDMTableObjects TableObjects, bool Descriptions) {
  if (!TableObjects.contains(Fields)) {
    // Keys exist only inside a CREATE TABLE: nothing to write on their own.
    TableObjects.exclude(PrimaryKey);
    TableObjects.exclude(ForeignKeys);
    return TDMAdapter::TableSQL(T, TableObjects, Descriptions);
  }
  String r = Format(u"CREATE TABLE %s (", {Quote(T->Name())});
  for (TDMField* f : T->Fields().Items()) r += String(CRLF) + u"  " + FieldSQL(f) + u",";
  const auto named = [&](const String& name) {
    return name.empty() ? String(u"  ") : u"  CONSTRAINT " + QuoteName(name) + u" ";
  };
  if (TableObjects.contains(PrimaryKey) && T->PrimaryKey())
    r += String(CRLF) + named(T->PrimaryKey()->Name()) + u"PRIMARY KEY (" +
         QuotedList(T->PrimaryKey()->Fields(), u",") + u"),";
  // Written with the table whether asked for or not: SQLite cannot add them later.
  for (const auto& fk : T->ForeignKeys()) {
    if (!fk->FKTable())
      throw EDMException(Format(u"Foreign key %s has no referenced table", {fk->Name()}));
    r += String(CRLF) + named(fk->Name()) + u"FOREIGN KEY (" + QuotedList(fk->Fields(), u",") +
         u") REFERENCES " + Quote(fk->FKTable()->Name()) + u" (" +
         QuotedList(fk->FKFields(), u",") + u")" + FKActionClause(u"UPDATE", fk->OnUpdate()) +
         FKActionClause(u"DELETE", fk->OnDelete()) + u",";
  }
  if (r.back() == u',') r.pop_back();
  r += String(CRLF) + u")" + STDelimiter + CRLF + CRLF;
  TableObjects.exclude(Fields);
  TableObjects.exclude(PrimaryKey);
  TableObjects.exclude(ForeignKeys);
  return r + TDMAdapter::TableSQL(T, TableObjects, Descriptions);
}

String TDMSQLiteAdapter::TableDiffSQL(TDMTable* TDest, TDMTableObjects TableObjects) {
  if (!FSchema) throw EDMException(u"DB schema has no adapter");
  TDMTable* Cur = FSchema->TablebyName(TDest->Name());
  if (TableObjects.contains(PrimaryKey) && TDest->PrimaryKey() && !Cur->PrimaryKey())
    throw EDMException(Format(u"SQLite cannot add a primary key to the existing table %s",
                              {TDest->Name()}));
  if (TableObjects.contains(ForeignKeys))
    for (const auto& want : TDest->ForeignKeys()) {
      // SQLite does not name its keys: a key with the same columns and target is
      // the same key.
      bool present = false;
      for (const auto& have : Cur->ForeignKeys())
        present = present ||
                  (!want->Name().empty() && SameName(have->Name(), want->Name())) ||
                  (have->FKTable() && want->FKTable() &&
                   SameName(have->FKTable()->Name(), want->FKTable()->Name()) &&
                   SameName(have->Fields().AsString(u","), want->Fields().AsString(u",")) &&
                   SameName(have->FKFields().AsString(u","), want->FKFields().AsString(u",")));
      if (!present)
        throw EDMException(Format(u"SQLite cannot add a foreign key to the existing table %s",
                                  {TDest->Name()}));
    }
  TableObjects.exclude(PrimaryKey);
  TableObjects.exclude(ForeignKeys);
  return TDMAdapter::TableDiffSQL(TDest, TableObjects);
}

}  // namespace ht
