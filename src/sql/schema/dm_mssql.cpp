// The SQL Server adapter: INFORMATION_SCHEMA and sys catalog views; tables are
// known by schema.table.
#include "core/base/str_utils.h"
#include "sql/schema/dm_provider.h"
#include "sql/schema/dm_server_adapters.h"

namespace ht {

// T must be in lower case, as the comparisons are exact; GetTableFields converts it first. A type
// that is not listed, such as uniqueidentifier, is treated as a string.
TFieldType TDMMSSQLAdapter::MSSQLTypeToFieldType(StringView T, int32_t Precision, int32_t Scale) {
  if (T == u"char" || T == u"varchar" || T == u"nvarchar") return ftString;
  if (T == u"decimal" || T == u"numeric") {
    if (Scale != 0) return ftBCD;
    // Without decimals the precision picks an integer type: decimal(2,0) reaches at most 99 and
    // becomes ftSmallint, decimal(9,0) reaches 999999999 and still fits 32 bits as ftInteger, and
    // decimal(10,0) becomes ftLargeint.
    return Precision < 3 ? ftSmallint : Precision < 10 ? ftInteger : ftLargeint;
  }
  if (T == u"float" || T == u"real" || T == u"double precision" || T == u"money") return ftFloat;
  if (T == u"tinyint" || T == u"smallint") return ftSmallint;
  if (T == u"int" || T == u"integer") return ftInteger;
  if (T == u"bigint") return ftLargeint;
  if (T == u"date") return ftDate;
  if (T == u"datetime" || T == u"datetime2") return ftDateTime;
  if (T == u"timestamp" || T == u"datetimeoffset") return ftTimeStamp;
  if (T == u"bit") return ftBoolean;
  if (T == u"text" || T == u"ntext") return ftMemo;
  if (T == u"binary" || T == u"varbinary") return ftBlob;
  return ftString;
}

String TDMMSSQLAdapter::Quote(StringView s) const {
  // A table name may be qualified by its schema: dbo.orders is [dbo].[orders]
  // ([dbo.orders] would name a table called "dbo.orders").
  String r = u"[";
  // A point closes one bracketed part and opens the next, and a closing bracket is doubled so that
  // it does not end the name early: dbo.a]b becomes [dbo].[a]]b]. An opening bracket needs no
  // escape.
  for (Char c : s) {
    if (c == u'.') {
      r += u"].[";
      continue;
    }
    if (c == u']') r += u']';
    r += c;
  }
  return r + u"]";
}

String TDMMSSQLAdapter::QuoteName(StringView s) const {
  // Columns, indexes and constraints are never qualified: a point is part of the name.
  String r = u"[";
  // Only the closing bracket is special here: unit.price becomes [unit.price], where Quote would
  // split it in two.
  for (Char c : s) {
    if (c == u']') r += u']';
    r += c;
  }
  return r + u"]";
}

// Registers base tables first, then views, each as schema.table. The key and index readers build
// their table names in the same form, which is how their rows find these tables. Descriptions are
// left empty.
void TDMMSSQLAdapter::GetTableList() {
  ReadCatalog(
      u"SELECT TABLE_SCHEMA + '.' + TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE "
      u"TABLE_TYPE='BASE TABLE' order by 1",
      {}, [&](TDMQuery& q) { TDMTable::Create(Trim(Text(q, 0)), u"", FSchema, tkTable); });
  ReadCatalog(u"SELECT TABLE_SCHEMA + '.' + TABLE_NAME FROM INFORMATION_SCHEMA.VIEWS order by 1",
              {}, [&](TDMQuery& q) { TDMTable::Create(Trim(Text(q, 0)), u"", FSchema, tkView); });
}

void TDMMSSQLAdapter::GetTableFields(TDMTable* T, TDMFieldList& FL) {
  // A name without a point is a table of the default schema dbo.
  const size_t dot = T->Name().find(u'.');
  // Splits at the first point, since the catalog keeps schema and table in separate columns:
  // sales.orders is looked up as sales and orders, and plain orders as dbo and orders.
  const Variant p[] = {dot == String::npos ? String(u"dbo") : T->Name().substr(0, dot),
                       dot == String::npos ? T->Name() : T->Name().substr(dot + 1)};
  ReadCatalog(
      u"SELECT column_name, data_type, character_maximum_length, ordinal_position, "
      u"column_default, is_nullable, numeric_precision, numeric_scale, character_set_name FROM "
      u"INFORMATION_SCHEMA.COLUMNS WHERE table_schema=:1 AND table_name=:2 ORDER BY "
      u"ordinal_position",
      p, [&](TDMQuery& q) {
        // Lower case is needed by both MSSQLTypeToFieldType and the type lists below.
        const String type = UnicodeLower(Trim(Text(q, 1)));
        const int32_t size = Int(q, 2), prec = Int(q, 6), scale = Int(q, 7);
        auto* f =
            new TDMField(T, Trim(Text(q, 0)), MSSQLTypeToFieldType(type, prec, scale), size, prec,
                         scale, !Flag(q, 5), u"", Trim(Text(q, 4)), u"", Trim(Text(q, 8)));
        // The native text starts as the bare type name, which is all that int or bigint needs.
        // Other types get their size appended: varchar with size 50 becomes varchar(50), decimal
        // with 10 and 2 becomes decimal(10,2).
        String native = type;
        if (StrInArray(type, {u"varchar", u"nvarchar", u"char", u"binary", u"varbinary",
                              u"datetime2", u"datetimeoffset"}))
          native += size == 0 ? String(u"(MAX)") : u"(" + IntToStr(size) + u")";
        else if (type == u"decimal" || type == u"numeric")
          native += u"(" + IntToStr(prec) + u"," + IntToStr(scale) + u")";
        f->SetNativeSQLType(native);
        FL.Add(f);
      });
}

// The join compares schema and table as well as the constraint name, because a constraint name is
// unique only within its schema. The ordinal position in column 2 is there for sorting, so that
// composite keys keep their column order; the field name is therefore column 3.
void TDMMSSQLAdapter::GetAllPrimaryKeys() {
  ReadPrimaryKeys(
      u"SELECT k.table_schema + '.' + k.table_name, t.constraint_name, k.ordinal_position, "
      u"k.column_name FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS t JOIN "
      u"INFORMATION_SCHEMA.KEY_COLUMN_USAGE k ON k.constraint_name = t.constraint_name AND "
      u"k.table_schema = t.table_schema AND k.table_name = t.table_name WHERE "
      u"t.constraint_type='PRIMARY KEY' ORDER BY 1,2,3",
      {}, [](TDMQuery& q) { return Text(q, 0); }, [](TDMQuery& q) { return Text(q, 1); },
      [](TDMQuery& q) { return Text(q, 3); });
}

// Returns one row per index column. A table without a clustered index has a nameless heap entry in
// sys.indexes, which the inner join to sys.index_columns removes because a heap has no index
// columns. Indexes that back a UNIQUE constraint and tables shipped with the server are filtered
// out. The sort keeps the rows of each index together, as ReadIndexes starts a new index whenever
// the name changes.
void TDMMSSQLAdapter::GetAllIndexes() {
  ReadIndexes(
      u"SELECT s.name + '.' + t.name, ind.name, ic.index_column_id, col.name, "
      u"ind.is_primary_key, ind.is_unique FROM sys.indexes ind JOIN sys.index_columns ic ON "
      u"ind.object_id = ic.object_id AND ind.index_id = ic.index_id JOIN sys.columns col ON "
      u"ic.object_id = col.object_id AND ic.column_id = col.column_id JOIN sys.tables t ON "
      u"ind.object_id = t.object_id JOIN sys.schemas s ON t.schema_id = s.schema_id WHERE "
      u"ind.is_unique_constraint = 0 AND t.is_ms_shipped = 0 ORDER BY s.name, t.name, ind.name, "
      u"ic.index_column_id",
      {}, [](TDMQuery& q) { return Text(q, 0); }, [](TDMQuery& q) { return Text(q, 1); },
      [](TDMQuery& q) { return Text(q, 3); },
      [](TDMQuery& q, TDMTable*, const String&) {
        // Primary and Unique are independent tests, so a primary key index, which SQL Server
        // always marks unique, carries both flags.
        TDMIndex::TFlags f;
        if (Flag(q, 5)) f.include(TDMIndex::Unique);
        if (Flag(q, 4)) f.include(TDMIndex::Primary);
        return f;
      });
}

// Reads the table and column views twice, once for the referencing constraint and once for the
// unique constraint it points to. Equal ordinal positions pair the columns, so a two-column key
// gives two rows and not four.
void TDMMSSQLAdapter::GetAllForeignKeys() {
  ReadForeignKeys(
      u"SELECT lt.table_schema + '.' + lt.table_name, t.constraint_name, k.ordinal_position, "
      u"k.column_name, r.column_name, rt.table_schema + '.' + rt.table_name, t.update_rule, "
      u"t.delete_rule FROM INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS t JOIN "
      u"INFORMATION_SCHEMA.CONSTRAINT_TABLE_USAGE lt ON lt.constraint_schema = "
      u"t.constraint_schema AND lt.constraint_name = t.constraint_name JOIN "
      u"INFORMATION_SCHEMA.CONSTRAINT_TABLE_USAGE rt ON rt.constraint_schema = "
      u"t.unique_constraint_schema AND rt.constraint_name = t.unique_constraint_name JOIN "
      u"INFORMATION_SCHEMA.KEY_COLUMN_USAGE k ON k.constraint_schema = t.constraint_schema AND "
      u"k.constraint_name = t.constraint_name JOIN INFORMATION_SCHEMA.KEY_COLUMN_USAGE r ON "
      u"r.constraint_schema = t.unique_constraint_schema AND r.constraint_name = "
      u"t.unique_constraint_name AND r.ordinal_position = k.ordinal_position ORDER BY 1,2,3",
      {}, [](TDMQuery& q) {
        FKRow r;
        r.Table = Text(q, 0);
        r.Key = Text(q, 1);
        r.Field = Text(q, 3);
        r.RefField = Text(q, 4);
        // The referenced table is column 5, after both column names, and has the schema.table form
        // used by GetTableList.
        r.RefTable = Text(q, 5);
        r.OnUpdate = RuleToAction(Text(q, 6));
        r.OnDelete = RuleToAction(Text(q, 7));
        return r;
      });
}

void TDMMSSQLAdapter::GetAllSequences() {
  // Unlike tables, sequences are registered under their bare name, without schema or description.
  ReadCatalog(u"SELECT sequence_name from INFORMATION_SCHEMA.SEQUENCES", {},
              [&](TDMQuery& q) { TDMSequence::Create(FSchema, Text(q, 0)); });
}

}  // namespace ht
