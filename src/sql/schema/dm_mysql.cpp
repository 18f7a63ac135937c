// The MySQL adapter: information_schema of the database the schema names.
#include "sql/schema/dm_provider.h"
#include "sql/schema/dm_server_adapters.h"

namespace ht {

// Matching is exact and case-sensitive, and a name not listed here ends as ftString.
TFieldType TDMMySQLAdapter::MySQLTypeToFieldType(StringView T, int32_t Precision, int32_t Scale) {
  if (T == u"char" || T == u"varchar" || T == u"enum" || T == u"set") return ftString;
  if (T == u"decimal" || T == u"dec") {
    // A scale other than 0 means a fraction, so decimal(10,2) becomes ftBCD. With scale 0 the
    // digit count picks the integer width: decimal(2,0) gives ftSmallint, decimal(9,0) ftInteger
    // and decimal(10,0) ftLargeint, since 32 bits cannot hold all ten-digit numbers.
    if (Scale != 0) return ftBCD;
    return Precision < 3 ? ftSmallint : Precision < 10 ? ftInteger : ftLargeint;
  }
  if (T == u"float" || T == u"double" || T == u"double precision") return ftFloat;
  if (T == u"tinyint" || T == u"smallint") return ftSmallint;
  if (T == u"mediumint" || T == u"int" || T == u"integer") return ftInteger;
  if (T == u"bigint") return ftLargeint;
  if (T == u"date") return ftDate;
  if (T == u"datetime") return ftDateTime;
  if (T == u"timestamp") return ftTimeStamp;
  if (T == u"CLOB") return ftMemo;
  if (T == u"BLOB" || T == u"LONG") return ftBlob;
  return ftString;
}

String TDMMySQLAdapter::Quote(StringView s) const {
  String r = u"`";
  for (Char c : s) {
    // A backtick inside the name is doubled so that it does not end the quoted name: a`b becomes
    // `a``b`.
    if (c == u'`') r += u'`';
    r += c;
  }
  return r + u"`";
}

String TDMMySQLAdapter::SQLString(StringView s) const {
  String r = u"'";
  for (Char c : s) {
    // MySQL by default reads a backslash in a literal as an escape, so it is doubled like the
    // quote: it's becomes 'it''s'.
    if (c == u'\'' || c == u'\\') r += c;
    r += c;
  }
  return r + u"'";
}

void TDMMySQLAdapter::GetTableList() {
  const Variant p[] = {FSchema->Name};
  // information_schema.tables lists views as well, so the table_type filter keeps them out of this
  // pass; the second query then adds them as tkView.
  ReadCatalog(
      u"SELECT table_name FROM information_schema.tables WHERE table_schema=:1 AND "
      u"table_type='BASE TABLE' ORDER BY table_name",
      p, [&](TDMQuery& q) { TDMTable::Create(Text(q, 0), u"", FSchema, tkTable); });
  ReadCatalog(
      u"SELECT table_name FROM information_schema.views where table_schema=:1 order by table_name",
      p, [&](TDMQuery& q) { TDMTable::Create(Text(q, 0), u"", FSchema, tkView); });
}

void TDMMySQLAdapter::GetTableFields(TDMTable* T, TDMFieldList& FL) {
  const Variant p[] = {FSchema->Name, T->Name()};
  ReadCatalog(
      u"SELECT column_name, data_type, character_maximum_length, ordinal_position, "
      u"column_default, is_nullable, numeric_precision, numeric_scale, column_type, "
      u"column_comment, generation_expression, character_set_name FROM "
      u"information_schema.columns WHERE table_schema=:1 AND table_name=:2 ORDER BY "
      u"ordinal_position",
      p, [&](TDMQuery& q) {
        // Columns are read by their position in the SELECT, so a change to its list must be
        // carried into these indexes.
        const int32_t prec = Int(q, 6), scale = Int(q, 7);
        auto* f = new TDMField(T, Text(q, 0), MySQLTypeToFieldType(Text(q, 1), prec, scale),
                               Int(q, 2), prec, scale, !Flag(q, 5), Text(q, 9), Text(q, 4),
                               Text(q, 10), Text(q, 11));
        // column_type holds the full declaration, such as varchar(40), where data_type has just
        // varchar.
        f->SetNativeSQLType(Text(q, 8));
        FL.Add(f);
      });
}

void TDMMySQLAdapter::GetAllPrimaryKeys() {
  const Variant p[] = {FSchema->Name};
  // MySQL names each table's primary key PRIMARY, so the join needs table_name too; on the
  // constraint name alone it would mix the columns of different tables.
  ReadPrimaryKeys(
      u"SELECT k.table_name, t.constraint_name, k.ordinal_position, k.column_name FROM "
      u"information_schema.table_constraints t JOIN information_schema.key_column_usage k "
      u"USING(constraint_name,table_schema,table_name) WHERE t.constraint_type='PRIMARY KEY' AND "
      u"t.table_schema=:1 ORDER BY 1,2,3",
      p, [](TDMQuery& q) { return Text(q, 0); }, [](TDMQuery& q) { return Text(q, 1); },
      [](TDMQuery& q) { return Text(q, 3); });
}

void TDMMySQLAdapter::GetAllIndexes() {
  const Variant p[] = {FSchema->Name};
  ReadIndexes(
      u"SELECT table_name, index_name, seq_in_index, column_name, non_unique FROM "
      u"INFORMATION_SCHEMA.STATISTICS WHERE TABLE_SCHEMA=:1 order by 1,2,3",
      p, [](TDMQuery& q) { return Text(q, 0); }, [](TDMQuery& q) { return Text(q, 1); },
      [](TDMQuery& q) { return Text(q, 3); },
      [](TDMQuery& q, TDMTable*, const String& name) {
        TDMIndex::TFlags f;
        // The catalog column is the negative, non_unique, so 0 marks a unique index.
        if (Int(q, 4) == 0) f.include(TDMIndex::Unique);
        // PRIMARY is the name MySQL reserves for the primary key's index, which therefore carries
        // both flags.
        if (name == u"PRIMARY") f.include(TDMIndex::Primary);
        return f;
      });
}

void TDMMySQLAdapter::GetAllForeignKeys() {
  const Variant p[] = {FSchema->Name};
  // The local and the referenced column come from the same key_column_usage row, so the pairs of a
  // multi-column key stay matched; ordinal_position keeps them in key order.
  ReadForeignKeys(
      u"SELECT t.table_name, t.constraint_name, k.ordinal_position, k.column_name, "
      u"k.referenced_column_name, t.referenced_table_name, t.update_rule, t.delete_rule FROM "
      u"information_schema.referential_constraints t JOIN information_schema.key_column_usage k "
      u"USING(constraint_name,constraint_schema,table_name) WHERE t.constraint_schema=:1 ORDER "
      u"BY 1,2,3",
      p, [](TDMQuery& q) {
        FKRow r;
        r.Table = Text(q, 0);
        r.Key = Text(q, 1);
        r.Field = Text(q, 3);
        r.RefField = Text(q, 4);
        r.RefTable = Text(q, 5);
        r.OnUpdate = RuleToAction(Text(q, 6));
        r.OnDelete = RuleToAction(Text(q, 7));
        return r;
      });
}

}  // namespace ht
