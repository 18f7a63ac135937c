// The Firebird adapter: the RDB$ system tables (relations, procedures and their
// output parameters, indexes, constraints, generators).
#include "core/base/str_utils.h"
#include "core/values/format.h"
#include "sql/language/sql_dialect.h"
#include "sql/schema/dm_provider.h"
#include "sql/schema/dm_server_adapters.h"

namespace ht {

namespace {

constexpr const Char* CRLF = u"\r\n";

// Takes the outer quotes off a default: 'new' becomes new, while 0 or CURRENT_DATE comes back
// unchanged. The size test leaves a lone quote alone, since its size minus 2 would wrap around as
// an unsigned length.
String UnquoteString(const String& s) {
  return StrStartsWith(s, u"'") && s.size() >= 2 ? s.substr(1, s.size() - 2) : s;
}

// Select list shared by the field queries, placed straight after the name column, so these nine
// columns are indexes 1 to 9 in AddField; reordering them means changing the indexes there.
// Firebird stores the scale as a negative number, hence the minus: -2 is read as 2.
const char16_t* kFieldColumns =
    u"ff.rdb$field_type, ff.rdb$character_length, ff.rdb$field_precision, "
    u"-ff.rdb$field_scale, f.rdb$null_flag, f.rdb$default_source, ff.rdb$field_sub_type, "
    u"f.rdb$description, ff.rdb$computed_source";

}  // namespace

TFieldType TDMFirebirdAdapter::FirebirdTypeToFieldType(int32_t T, int32_t SubType) {
  switch (T) {
    case 7:
      return ftSmallint;
    case 8:
      return ftInteger;
    case 9:
      return ftLargeint;
    case 10:
    case 27:
      return ftFloat;
    case 12:
      return ftDate;
    case 13:
      return ftTime;
    case 14:
    case 37:
    case 40:
      return ftString;
    // Code 16 counts as an exact numeric here and in FirebirdTypeToSQL; AddField replaces both
    // results when the column is a plain BIGINT.
    case 16:
      return ftBCD;
    case 35:
      return ftTimeStamp;
    case 45:
      return ftBlob;
    // The sub-type separates binary from text: 0 gives ftBlob, 1 gives ftMemo. FirebirdTypeToSQL
    // makes the same test, so the field type and the native text agree.
    case 261:
      return SubType != 0 ? ftMemo : ftBlob;
    default:
      return ftString;
  }
}

String TDMFirebirdAdapter::FirebirdTypeToSQL(int32_t T, int32_t SubType, int32_t Length,
                                             int32_t Precision, int32_t Scale) {
  switch (T) {
    case 7:
      return u"SMALLINT";
    case 8:
      return u"INTEGER";
    case 9:
      return u"QUAD";
    case 10:
      return u"FLOAT";
    case 12:
      return u"DATE";
    case 13:
      return u"TIME";
    case 14:
      return u"CHAR(" + IntToStr(Length) + u")";
    case 16:
      return u"NUMERIC(" + IntToStr(Precision) + u"," + IntToStr(Scale) + u")";
    case 27:
      return u"DOUBLE PRECISION";
    case 35:
      return u"TIMESTAMP";
    case 37:
      return u"VARCHAR(" + IntToStr(Length) + u")";
    case 40:
      return u"CSTRING";
    case 45:
      return u"BLOBID";
    case 261:
      return SubType != 0 ? u"BLOB SUB_TYPE 1" : u"BLOB SUB_TYPE 0";
    case 32764:
      return u"BOOLEAN";
    default:
      return {};
  }
}

// A memo without native type is a text blob: a bare BLOB is binary (sub-type 0)
// and would read back as a blob.
String TDMFirebirdAdapter::FieldTypetoStr(const TDMField* F) {
  if (F->NativeSQLType().empty() && (F->DataType() == ftMemo || F->DataType() == ftWideMemo))
    return u"BLOB SUB_TYPE 1";
  return TDMAdapter::FieldTypetoStr(F);
}

void TDMFirebirdAdapter::GetTableList() {
  ReadCatalog(
      u"select rdb$relation_name, rdb$description, iif(rdb$view_blr is null, 0, 1) from "
      u"rdb$relations where (rdb$system_flag is null or rdb$system_flag = 0) and "
      u"rdb$external_file is null order by 1",
      {}, [&](TDMQuery& q) {
        // The trimmed name is what FindTable is later asked for, so every reader has to trim its
        // table names in the same way. A relation with a stored view definition becomes a view.
        TDMTable::Create(Trim(Text(q, 0)), Trim(Text(q, 1)), FSchema,
                         Int(q, 2) == 1 ? tkView : tkTable);
      });
  // Procedures join the same table list with kind tkProc, after all relations. Their fields are
  // the output parameters, read by the second query of GetAllFields.
  ReadCatalog(
      u"select rdb$procedure_name, rdb$description from rdb$procedures ", {},
      [&](TDMQuery& q) { TDMTable::Create(Trim(Text(q, 0)), Trim(Text(q, 1)), FSchema, tkProc); });
}

// Turns one catalog row into a field of T and appends it to FL. The row must hold the field name
// at index 0 and kFieldColumns from 1 to 9. BothEnds affects the description alone: true trims
// both ends, false keeps leading blanks.
void TDMFirebirdAdapter::AddField(TDMQuery& q, TDMTable* T, TDMFieldList& FL, bool BothEnds) {
  String deflt = Trim(Text(q, 6));
  // The upper-case copy serves the test only, so the default keeps its own case: "default 'Abc'"
  // loses its first 8 characters and then its quotes, leaving Abc.
  if (StrStartsWith(UnicodeUpper(deflt), u"DEFAULT ")) deflt = deflt.substr(8);
  deflt = UnquoteString(deflt);
  int32_t type = Int(q, 1);
  const int32_t len = Int(q, 2), prec = Int(q, 3), scale = Int(q, 4), sub = Int(q, 7);
  // Firebird stores NUMERIC and DECIMAL on its integer types (SMALLINT, INTEGER,
  // BIGINT = 16) with sub-type 1 or 2 and a scale; a plain 16 is a BIGINT.
  const bool exact = (type == 7 || type == 8 || type == 16) && (sub == 1 || sub == 2 || scale != 0);
  // A NUMERIC(10,2) column arrives as type 16, sub-type 1, scale 2, so exact holds and the field
  // is ftBCD. Passing 16 instead of the stored type makes the native text NUMERIC(10,2) for a
  // SMALLINT or INTEGER base as well, where the raw code would lose precision and scale.
  TFieldType ft = exact ? ftBCD : FirebirdTypeToFieldType(type, sub);
  String native = exact ? FirebirdTypeToSQL(16, sub, len, prec, scale)
                        : FirebirdTypeToSQL(type, sub, len, prec, scale);
  if (type == 16 && !exact) {
    ft = ftLargeint;
    native = u"BIGINT";
  }
  const String descr = BothEnds ? Trim(Text(q, 8)) : TrimRight(Text(q, 8));
  auto* f = new TDMField(T, Trim(Text(q, 0)), ft, len, prec, scale, Int(q, 5) == 1, descr, deflt,
                         Trim(Text(q, 9)));
  f->SetNativeSQLType(native);
  FL.Add(f);
}

// Fills the field lists of all tables with two queries, one for relations and one for procedures,
// instead of one query per table. GetTableList has to run first, because rows are attached to
// tables already in the schema.
void TDMFirebirdAdapter::GetAllFields() {
  auto read = [&](const String& sql) {
    String last;
    bool first = true;
    TDMTable* t = nullptr;
    ReadCatalog(sql, {}, [&](TDMQuery& q) {
      const String name = Trim(Text(q, 10));
      // Rows come ordered by table, so the lookup runs once per group of equal names. The first
      // flag forces it on the opening row even if that name is empty and thus equal to the initial
      // last.
      if (first || name != last) {
        first = false;
        last = name;
        t = FSchema->FindTable(name);
      }
      // t is null for relations that GetTableList left out, such as system tables; their rows are
      // skipped.
      if (t) AddField(q, t, t->Fields(), false);
    });
  };
  read(String(u"select f.rdb$field_name, ") + kFieldColumns +
       u", f.rdb$relation_name from rdb$relation_fields f left join rdb$fields ff on "
       u"ff.rdb$field_name = f.rdb$field_source order by f.rdb$relation_name, "
       u"f.rdb$field_position");
  // Parameter type 1 selects output parameters. The procedure name again stands at index 10, so
  // the same row handler serves both queries.
  read(String(u"select f.rdb$parameter_name, ") + kFieldColumns +
       u", f.rdb$procedure_name from rdb$procedure_parameters f left join rdb$fields ff on "
       u"ff.rdb$field_name = f.rdb$field_source where f.rdb$parameter_type=1 order by "
       u"f.rdb$procedure_name, f.rdb$parameter_number");
}

// Reads the fields of one relation into FL, which need not be T's own list. The trimmed name still
// finds the blank-padded column, as SQL comparison of CHAR values ignores trailing blanks.
void TDMFirebirdAdapter::GetTableFields(TDMTable* T, TDMFieldList& FL) {
  const Variant p[] = {T->Name()};
  ReadCatalog(String(u"select f.rdb$field_name, ") + kFieldColumns +
                  u" from rdb$relation_fields f left join rdb$fields ff on ff.rdb$field_name = "
                  u"f.rdb$field_source where f.rdb$relation_name=:1 order by f.rdb$field_position",
              p, [&](TDMQuery& q) { AddField(q, T, FL, true); });
}

// The constraint row only names its index; the key's columns are that index's segments. Ordering
// by segment position keeps a composite key (A, B) from being read as (B, A).
void TDMFirebirdAdapter::GetAllPrimaryKeys() {
  ReadPrimaryKeys(
      u"select RC.RDB$RELATION_NAME, RC.RDB$CONSTRAINT_NAME, ISGMT.RDB$FIELD_NAME from "
      u"RDB$RELATION_CONSTRAINTS RC join RDB$INDEX_SEGMENTS ISGMT on RC.RDB$INDEX_NAME = "
      u"ISGMT.RDB$INDEX_NAME where RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' order by "
      u"RC.RDB$RELATION_NAME, RC.RDB$CONSTRAINT_NAME, ISGMT.RDB$FIELD_POSITION",
      {}, [](TDMQuery& q) { return Trim(Text(q, 0)); },
      [](TDMQuery& q) { return Trim(Text(q, 1)); }, [](TDMQuery& q) { return Trim(Text(q, 2)); });
}

// Both left joins matter. An index that backs no constraint has no constraint row, and an
// expression index has no segments; inner joins would drop them. An expression index yields one
// row with an empty field name, so no field is appended and its text comes from column 3.
void TDMFirebirdAdapter::GetAllIndexes() {
  ReadIndexes(
      u"select ind.rdb$relation_name, ind.rdb$index_name, ise.rdb$field_name, "
      u"ind.RDB$EXPRESSION_SOURCE, ind.RDB$INDEX_TYPE, ind.RDB$UNIQUE_FLAG, "
      u"rc.rdb$constraint_type from rdb$indices ind left join rdb$relation_constraints rc on "
      u"rc.rdb$index_name = ind.rdb$index_name left join rdb$index_segments ise on "
      u"ise.rdb$index_name = ind.rdb$index_name where ind.rdb$system_flag=0 order by "
      u"ind.rdb$relation_name, ind.rdb$index_name, ise.rdb$field_position",
      {}, [](TDMQuery& q) { return Trim(Text(q, 0)); },
      [](TDMQuery& q) { return Trim(Text(q, 1)); }, [](TDMQuery& q) { return Trim(Text(q, 2)); },
      [](TDMQuery& q, TDMTable*, const String&) {
        // An index without a constraint reads "" here and gets neither Primary nor Foreign.
        // Uniqueness comes from the index's own flag, so it can be combined with Primary.
        TDMIndex::TFlags f;
        const String c = Trim(Text(q, 6));
        if (c == u"PRIMARY KEY") f.include(TDMIndex::Primary);
        if (c == u"FOREIGN KEY") f.include(TDMIndex::Foreign);
        if (Int(q, 4) == 1) f.include(TDMIndex::Descending);
        if (Int(q, 5) == 1) f.include(TDMIndex::Unique);
        return f;
      },
      [](TDMQuery& q) { return Trim(Text(q, 3)); });
}

// Finds the columns of both sides through the indexes behind the two constraints and pairs them by
// segment position: a key (A, B) referencing (X, Y) gives the rows A-X and B-Y. Without the
// position condition the join would return all four combinations.
void TDMFirebirdAdapter::GetAllForeignKeys() {
  ReadForeignKeys(
      u"select FK.RDB$RELATION_NAME, FK.RDB$CONSTRAINT_NAME, ISF.RDB$FIELD_NAME, "
      u"PK.RDB$RELATION_NAME, ISP.RDB$FIELD_NAME, RC.RDB$UPDATE_RULE, RC.RDB$DELETE_RULE from "
      u"RDB$REF_CONSTRAINTS RC join RDB$RELATION_CONSTRAINTS PK on PK.RDB$CONSTRAINT_NAME = "
      u"RC.RDB$CONST_NAME_UQ join RDB$RELATION_CONSTRAINTS FK on FK.RDB$CONSTRAINT_NAME = "
      u"RC.RDB$CONSTRAINT_NAME join RDB$INDEX_SEGMENTS ISP on ISP.RDB$INDEX_NAME = "
      u"PK.RDB$INDEX_NAME join RDB$INDEX_SEGMENTS ISF on ISF.RDB$INDEX_NAME = FK.RDB$INDEX_NAME "
      u"and ISF.RDB$FIELD_POSITION = ISP.RDB$FIELD_POSITION order by FK.RDB$RELATION_NAME, "
      u"FK.RDB$CONSTRAINT_NAME, ISP.RDB$FIELD_POSITION",
      {}, [](TDMQuery& q) {
        FKRow r;
        r.Table = Trim(Text(q, 0));
        r.Key = Trim(Text(q, 1));
        r.Field = Trim(Text(q, 2));
        r.RefTable = Trim(Text(q, 3));
        r.RefField = Trim(Text(q, 4));
        r.OnUpdate = RuleToAction(Trim(Text(q, 5)));
        r.OnDelete = RuleToAction(Trim(Text(q, 6)));
        return r;
      });
}

void TDMFirebirdAdapter::GetAllSequences() {
  ReadCatalog(
      u"select RDB$GENERATOR_NAME, RDB$DESCRIPTION from RDB$GENERATORS where "
      u"RDB$SYSTEM_FLAG=0 order by 1",
      {}, [&](TDMQuery& q) {
        // The names arrive blank-padded (CHAR columns) like every other catalog name.
        TDMSequence::Create(FSchema, Trim(Text(q, 0)), Trim(Text(q, 1)));
      });
}

String TDMFirebirdAdapter::SequenceSQL(const TDMSequence* SQ) {
  return u"CREATE SEQUENCE " + Quote(SQ->Name);
}

// Builds a trigger that fills the key from the sequence. The IS NULL test keeps a key value
// supplied by the INSERT; otherwise gen_id advances the sequence by 1 and returns the new value.
// Only the first primary key field is filled, and a table without one raises EDMException.
String TDMFirebirdAdapter::AutoIncrementTriggerSQL(TDMTable* T, TDMSequence* SQ) {
  TDMIndex* pk = T->PrimaryKey();
  if (!pk || pk->Fields().Count() == 0)
    throw EDMException(Format(u"Table %s has no primary key", {T->Name()}));
  const String K = QuoteName(pk->Fields()[0]->Name());
  return u"CREATE OR ALTER trigger " + Quote(FSchema->CreateTriggerName(T, tpBeforeInsert)) +
         u" FOR " + Quote(T->Name()) + CRLF + u" ACTIVE BEFORE INSERT POSITION  0" + CRLF + u"AS" +
         CRLF + u"BEGIN" + CRLF + u" IF (NEW." + K + u" IS NULL) THEN NEW." + K + u"=gen_id(" +
         Quote(SQ->Name) + u", 1);" + CRLF + u"end";
}

String TDMFirebirdAdapter::TableDescriptionSQL(const TDMTable* T) {
  return u"update rdb$relations set rdb$description=" + SQLStringLiteral(T->Description()) +
         u"where rdb$relation_name=" + SQLStringLiteral(T->Name()) +
         u" and (rdb$system_flag is null or rdb$system_flag = 0)";
}

// Table and field names are values to compare with catalog columns here, so they are written as
// string literals and not through QuoteName.
String TDMFirebirdAdapter::FieldDescriptionSQL(const TDMField* F) {
  return u"update rdb$relation_fields set rdb$description=" + SQLStringLiteral(F->Description()) +
         u" where rdb$relation_name=" + SQLStringLiteral(F->Table()->Name()) + u" and rdb$field_name=" +
         SQLStringLiteral(F->Name());
}

// Runs the update at once, whereas TableDescriptionSQL only returns a text. The order of p must
// follow :1 and :2. As parameters, the values need no quoting. A name that matches no row changes
// nothing and the commit still follows.
void TDMFirebirdAdapter::SetTableDescription(const String& TableName, const String& Value) {
  std::unique_ptr<TDMQuery> q = FSchema->Provider().CreateQuery(false, true);
  const Variant p[] = {Value, TableName};
  q->ExecWP(p,
            u"update rdb$relations set rdb$description=:1 where rdb$relation_name=:2 and "
            u"(rdb$system_flag is null or rdb$system_flag = 0)");
  q->Commit();
}

// Three positional values: the new text, then the table and the field that select the row. The
// schema's own TDMField object is not touched.
void TDMFirebirdAdapter::SetFieldDescription(const String& TableName, const String& FieldName,
                                             const String& Value) {
  std::unique_ptr<TDMQuery> q = FSchema->Provider().CreateQuery(false, true);
  const Variant p[] = {Value, TableName, FieldName};
  q->ExecWP(p,
            u"update rdb$relation_fields set rdb$description=:1 where rdb$relation_name=:2 "
            u"and rdb$field_name=:3");
  q->Commit();
}

}  // namespace ht
