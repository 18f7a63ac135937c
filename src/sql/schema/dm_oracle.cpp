// The Oracle adapter: the data dictionary views (ALL_ views of the schema's
// owner, or the connected user's USER_ views), sequences, triggers, comments.
#include "core/base/str_utils.h"
#include "core/values/format.h"
#include "sql/language/sql_dialect.h"
#include "sql/schema/dm_provider.h"
#include "sql/schema/dm_server_adapters.h"

namespace ht {

namespace {

constexpr const Char* CRLF = u"\r\n";

// The dictionary view: all_x when the schema names an owner, else user_x.
String View(const TDMSchema* S, const char16_t* name) {
  // The String around name makes this a string concatenation, as two character pointers cannot be
  // added. With an owner, "tables" gives all_tables; without one, user_tables.
  return (S->Name.empty() ? u"user_" : u"all_") + String(name);
}

// AddField reads these eleven columns by position, 0 to 10, so their order is fixed. A query that
// needs more must append them after the list, as GetAllFields does with table_name at 11. The text
// also expects the aliases tc and cc in the FROM clause.
const char16_t* kFieldColumns =
    u"tc.column_name, tc.data_type, tc.data_length, tc.data_precision, tc.data_scale, "
    u"tc.nullable, tc.data_default, tc.character_set_name, tc.virtual_column, tc.column_id, "
    u"cc.comments";

}  // namespace

// Type names are compared in upper case, as the dictionary stores them. CHAR is not listed and
// reaches ftString through the last return.
TFieldType TDMOracleAdapter::OracleTypeToFieldType(StringView T, int32_t Precision, int32_t Scale) {
  if (T == u"VARCHAR2" || T == u"VARCHAR" || T == u"NCHAR" || T == u"NVARCHAR2") return ftString;
  if (T == u"NUMBER" || T == u"NUMERIC" || T == u"DEC" || T == u"DECIMAL") {
    // Precision and scale both 0 stand for a NUMBER declared without them, which can hold
    // fractions. This test must precede the digit rule, which would turn it into ftSmallint.
    if (T == u"NUMBER" && Precision == 0 && Scale == 0) return ftBCD;
    if (Scale != 0) return ftBCD;
    // With scale 0 the digit count decides: NUMBER(2) gives ftSmallint, NUMBER(5) ftInteger and
    // NUMBER(10) ftLargeint.
    return Precision < 3 ? ftSmallint : Precision < 10 ? ftInteger : ftLargeint;
  }
  if (T == u"FLOAT") return ftFloat;
  // An Oracle DATE also stores the time of day, hence ftDateTime and not ftDate.
  if (T == u"DATE") return ftDateTime;
  // The dictionary name carries precision and zone, as in TIMESTAMP(6) WITH TIME ZONE, so the
  // prefix is compared.
  if (StrStartsWith(T, u"TIMESTAMP")) return ftTimeStamp;
  if (T == u"CLOB") return ftMemo;
  if (T == u"BLOB" || T == u"LONG") return ftBlob;
  return ftString;
}

void TDMOracleAdapter::GetTableList() {
  // The owner is bound as a parameter, never written into the text.
  const bool owner = !FSchema->Name.empty();
  const Variant p[] = {FSchema->Name};
  // Without an owner the text has no :1, so the parameter list must be empty too; both depend on
  // the same owner flag.
  const std::span<const Variant> params =
      owner ? std::span<const Variant>(p) : std::span<const Variant>();
  ReadCatalog(u"SELECT u.table_name, a.comments FROM " + View(FSchema, u"tables") +
                  u" u LEFT JOIN " + View(FSchema, u"tab_comments") +
                  u" a ON a.table_name=u.table_name" + (owner ? u" WHERE u.owner=:1" : u""),
              params, [&](TDMQuery& q) {
                // The comments are joined by table name, so one table can return several rows when
                // the ALL_ views show that name under several owners. The first row creates the
                // table and later ones are skipped.
                if (!FSchema->Tables().Find(Text(q, 0)))
                  TDMTable::Create(Text(q, 0), Text(q, 1), FSchema, tkTable);
              });
  ReadCatalog(u"SELECT u.view_name, a.comments FROM " + View(FSchema, u"views") + u" u LEFT JOIN " +
                  View(FSchema, u"tab_comments") + u" a ON a.table_name=u.view_name" +
                  (owner ? u" WHERE u.owner=:1" : u""),
              params, [&](TDMQuery& q) {
                if (!FSchema->Tables().Find(Text(q, 0)))
                  TDMTable::Create(Text(q, 0), Text(q, 1), FSchema, tkView);
              });
  // DUAL belongs to SYS and is normally missing from the user's own tables, so it is added by
  // hand, in lower case.
  TDMTable::Create(u"dual", u"", FSchema, tkTable);
}

// Shared by both field readers: GetAllFields passes AllFields as true, GetTableFields as false.
// The flag decides whether the type name is trimmed before mapping and how a NUMBER without
// precision is spelled in the native type.
void TDMOracleAdapter::AddField(TDMQuery& q, TDMTable* T, TDMFieldList& FL, bool AllFields) {
  // For a virtual column this argument gets the marker YES, not the expression; the expression
  // arrives with data_default, column 6.
  const String calculated = Text(q, 8) == u"YES" ? String(u"YES") : String();
  String type = Text(q, 1);
  if (AllFields) type = Trim(type);
  const int32_t size = Int(q, 2), prec = Int(q, 3), scale = Int(q, 4);
  auto* f = new TDMField(T, Text(q, 0), OracleTypeToFieldType(type, prec, scale), size, prec, scale,
                         Text(q, 5) == u"N", Text(q, 10), Text(q, 6), calculated, Text(q, 7));
  String native = Text(q, 1);
  // This case has to come before the numeric branch below, which would write NUMBER(0). The native
  // type stays NUMBER when all fields are read and becomes INTEGER when a single table is read.
  if (native == u"NUMBER" && prec == 0 && scale == 0) {
    if (!AllFields) native = u"INTEGER";
  } else if (StrInArray(native, {u"VARCHAR2", u"VARCHAR", u"CHAR", u"NCHAR", u"NVARCHAR2"})) {
    native += u"(" + IntToStr(size) + u")";
  } else if (StrInArray(native, {u"NUMBER", u"NUMERIC", u"DEC", u"DECIMAL"})) {
    // Precision 10 with scale 2 gives NUMBER(10, 2); precision 5 with scale 0 gives NUMBER(5).
    native = scale != 0 ? Format(u"%s(%d, %d)", {native, prec, scale})
                        : Format(u"%s(%d)", {native, prec});
  }
  f->SetNativeSQLType(native);
  FL.Add(f);
}

// Loads the columns of the whole schema with one query. It attaches them to tables already in the
// schema, so the table list has to be read first.
void TDMOracleAdapter::GetAllFields() {
  const bool owner = !FSchema->Name.empty();
  const Variant p[] = {FSchema->Name};
  String last;
  bool first = true;
  TDMTable* t = nullptr;
  ReadCatalog(String(u"SELECT ") + kFieldColumns + u", tc.table_name FROM " +
                  View(FSchema, u"tab_cols") + u" tc LEFT JOIN " + View(FSchema, u"col_comments") +
                  u" cc ON tc.table_name=cc.table_name AND tc.column_name=cc.column_name "
                  u"WHERE tc.hidden_column='NO'" +
                  (owner ? u" AND tc.owner=:1" : u"") + u" ORDER BY tc.table_name, tc.column_id",
              owner ? std::span<const Variant>(p) : std::span<const Variant>(), [&](TDMQuery& q) {
                const String name = Text(q, 11);
                // Rows are sorted by table name, so the table is looked up once per run of equal
                // names and t is kept between rows. The first flag forces the lookup on the
                // opening row, whatever its name.
                if (first || name != last) {
                  first = false;
                  last = name;
                  t = FSchema->FindTable(name);
                }
                // Rows of a table the schema does not hold leave t null and are passed over.
                if (t) AddField(q, t, t->Fields(), true);
              });
}

// Fills the list it is given, which need not be the table's own; hidden columns are left out by
// the query.
void TDMOracleAdapter::GetTableFields(TDMTable* T, TDMFieldList& FL) {
  const Variant p[] = {T->Name()};
  ReadCatalog(String(u"SELECT ") + kFieldColumns + u" FROM " + View(FSchema, u"tab_cols") +
                  u" tc LEFT JOIN " + View(FSchema, u"col_comments") +
                  u" cc ON tc.table_name=cc.table_name AND tc.column_name=cc.column_name "
                  u"WHERE tc.table_name=:1 AND tc.hidden_column='NO' ORDER BY tc.column_id",
              p, [&](TDMQuery& q) { AddField(q, T, FL, false); });
}

void TDMOracleAdapter::GetAllPrimaryKeys() {
  const bool owner = !FSchema->Name.empty();
  const Variant p[] = {FSchema->Name};
  // COLS.POSITION is used for sorting without being selected, so the columns of a multi-column key
  // arrive in key order. The three readers below return table, key and column name.
  ReadPrimaryKeys(
      u"SELECT CONS.TABLE_NAME, CONS.CONSTRAINT_NAME, COLS.COLUMN_NAME FROM " +
          View(FSchema, u"constraints") + u" CONS JOIN " + View(FSchema, u"cons_columns") +
          u" COLS ON COLS.CONSTRAINT_NAME = CONS.CONSTRAINT_NAME WHERE CONS.CONSTRAINT_TYPE = 'P'" +
          (owner ? u" AND CONS.OWNER=:1" : u"") +
          u" ORDER BY CONS.TABLE_NAME, CONS.CONSTRAINT_NAME, COLS.POSITION",
      owner ? std::span<const Variant>(p) : std::span<const Variant>(),
      [](TDMQuery& q) { return Text(q, 0); }, [](TDMQuery& q) { return Text(q, 1); },
      [](TDMQuery& q) { return Text(q, 2); });
}

// Builds the indexes itself from sorted rows, one row per indexed column. A change of table or
// index name starts a new object, and further rows add fields to it.
void TDMOracleAdapter::GetAllIndexes() {
  String last, lastIndex;
  bool first = true, firstIndex = true;
  TDMTable* t = nullptr;
  TDMIndex* ix = nullptr;
  ReadCatalog(
      u"SELECT udx.table_name, udx.index_name, udc.column_name, udc.descend from user_indexes udx "
      u"join user_ind_columns udc on udc.index_name=udx.index_name  order by 1, 2, "
      u"udc.column_position",
      {}, [&](TDMQuery& q) {
        const String name = Text(q, 0);
        if (first || name != last) {
          first = false;
          last = name;
          t = FSchema->TablebyName(name);
          // Forces a new index at each table change; otherwise an equal index name on the next
          // table would keep adding to the previous table's index.
          firstIndex = true;
        }
        const String iname = Text(q, 1);
        if (firstIndex || iname != lastIndex) {
          firstIndex = false;
          lastIndex = iname;
          auto made = std::make_unique<TDMIndex>(t, iname);
          // Oracle's index rows do not say which one serves the primary key, so it is recognised
          // by having the key's name. The primary keys must therefore be loaded before this runs
          // for the flag to be set.
          if (t->PrimaryKey() && t->PrimaryKey()->Name() == iname)
            made->SetFlags({TDMIndex::Primary});
          // The raw pointer is taken before the move, because made is empty afterwards. It stays
          // valid as the vector grows, since the vector moves the owning pointers and not the
          // index.
          ix = made.get();
          t->Indexes().push_back(std::move(made));
        }
        // Expression columns name no field and are left out.
        if (TDMField* f = t->Fields().FindField(Text(q, 2))) ix->Fields().Add(f);
      });
}

void TDMOracleAdapter::GetAllForeignKeys() {
  const bool owner = !FSchema->Name.empty();
  const Variant p[] = {FSchema->Name};
  // A foreign key row names the referenced constraint, so the views are joined a second time to
  // reach its table and columns. Matching POSITION pairs the columns; without it a two-column key
  // would give four rows instead of two.
  ReadForeignKeys(
      u"SELECT CONS.TABLE_NAME, CONS.CONSTRAINT_NAME, COLS.COLUMN_NAME, CONS_R.TABLE_NAME "
      u"R_TABLE_NAME, COLS_R.COLUMN_NAME R_COLUMN_NAME, CONS.DELETE_RULE FROM " +
          View(FSchema, u"constraints") + u" CONS JOIN " + View(FSchema, u"cons_columns") +
          u" COLS ON COLS.CONSTRAINT_NAME = CONS.CONSTRAINT_NAME JOIN " +
          View(FSchema, u"constraints") +
          u" CONS_R ON CONS_R.CONSTRAINT_NAME = CONS.R_CONSTRAINT_NAME JOIN " +
          View(FSchema, u"cons_columns") +
          u" COLS_R ON COLS_R.CONSTRAINT_NAME = CONS.R_CONSTRAINT_NAME AND COLS_R.POSITION = "
          u"COLS.POSITION WHERE CONS.CONSTRAINT_TYPE = 'R'" +
          (owner ? u" AND CONS.OWNER=:1" : u"") + u" ORDER BY 1, 2, COLS.POSITION",
      owner ? std::span<const Variant>(p) : std::span<const Variant>(), [](TDMQuery& q) {
        FKRow r;
        r.Table = Text(q, 0);
        r.Key = Text(q, 1);
        r.Field = Text(q, 2);
        r.RefTable = Text(q, 3);
        r.RefField = Text(q, 4);
        // Oracle foreign keys have no update rule, so OnUpdate keeps the value FKRow gives it.
        r.OnDelete =
            Text(q, 5) == u"CASCADE" ? TDMForeignKey::faCascade : TDMForeignKey::faNoAction;
        return r;
      });
}

void TDMOracleAdapter::GetAllSequences() {
  ReadCatalog(u"select SEQUENCE_NAME from user_sequences order by sequence_name", {},
              [&](TDMQuery& q) { TDMSequence::Create(FSchema, Text(q, 0)); });
}

// Overrides two types and leaves the rest to the base class; a string field of size 40 gives
// varchar2(40).
String TDMOracleAdapter::FieldTypetoStr(const TDMField* F) {
  if (F->DataType() == ftString) return u"varchar2(" + IntToStr(F->Size()) + u")";
  if (F->DataType() == ftDateTime) return u"date";
  return TDMAdapter::FieldTypetoStr(F);
}

String TDMOracleAdapter::ForeignKeySQL(TDMTable* T, TDMForeignKey* FK) {
  // Checked before any text is built, because the REFERENCES clause dereferences the table.
  if (!FK->FKTable())
    throw EDMException(Format(u"Foreign key %s has no referenced table", {FK->Name()}));
  String r = Format(u"ALTER TABLE %s ADD CONSTRAINT %s", {Quote(T->Name()), QuoteName(FK->Name())});
  r += CRLF;
  r += Format(u"  FOREIGN KEY  (%s)", {QuotedList(FK->Fields(), u",")});
  r += CRLF;
  r += Format(u"  REFERENCES %s (%s)",
              {Quote(FK->FKTable()->Name()), QuotedList(FK->FKFields(), u",")});
  // Other delete actions write no clause, which leaves Oracle's default of refusing to delete a
  // referenced row.
  if (FK->OnDelete() == TDMForeignKey::faCascade) r += String(CRLF) + u"  ON DELETE CASCADE ";
  if (FK->OnDelete() == TDMForeignKey::faSetNull) r += String(CRLF) + u"  ON DELETE SET NULL ";
  return r;
}

// Returns the owner with its trailing point, ready to be put before a name, or nothing when there
// is no schema object or no owner.
String TDMOracleAdapter::SchemaPrefix() const {
  return FSchema && !FSchema->Name.empty() ? Quote(FSchema->Name) + u"." : String();
}

String TDMOracleAdapter::SequenceSQL(const TDMSequence* SQ) {
  return u"CREATE SEQUENCE " + SchemaPrefix() + Quote(SQ->Name) + u" START WITH 1 INCREMENT BY 1";
}

String TDMOracleAdapter::AutoIncrementTriggerSQL(TDMTable* T, TDMSequence* SQ) {
  TDMIndex* pk = T->PrimaryKey();
  // Also guards the access to the first key field below.
  if (!pk || pk->Fields().Count() == 0)
    throw EDMException(Format(u"Table %s has no primary key", {T->Name()}));
  const String name = SchemaPrefix() + Quote(FSchema->CreateTriggerName(T, tpBeforeInsert));
  // The trigger fills the first field of the key; further fields of a multi-column key are left to
  // the INSERT.
  const String K = QuoteName(pk->Fields()[0]->Name());
  // The IS NULL test lets an INSERT supply its own key value. For a key ID and a sequence S the
  // body, quoting aside, is IF (:new.ID IS NULL) THEN :new.ID:=S.nextval; END IF;
  return u"CREATE OR REPLACE TRIGGER " + name + u" BEFORE INSERT " + CRLF + u"ON " +
         SchemaPrefix() + Quote(T->Name()) + CRLF + u" FOR EACH ROW" + CRLF + u"BEGIN" + CRLF +
         u" IF (:new." + K + u" IS NULL) THEN :new." + K + u":=" + Quote(SQ->Name) +
         u".nextval; END IF; " + CRLF + u"END";
}

String TDMOracleAdapter::TableDescriptionSQL(const TDMTable* T) {
  return u"COMMENT ON TABLE " + Quote(T->Name()) + u" IS " + SQLStringLiteral(T->Description());
}

String TDMOracleAdapter::FieldDescriptionSQL(const TDMField* F) {
  return u"COMMENT ON COLUMN " + Quote(F->Table()->Name()) + u"." + QuoteName(F->Name()) + u" IS " +
         SQLStringLiteral(F->Description());
}

// Changes the comment on the server; the table object in memory is not updated here.
void TDMOracleAdapter::SetTableDescription(const String& TableName, const String& Value) {
  std::unique_ptr<TDMQuery> q = FSchema->Provider().CreateQuery(false, true);
  // COMMENT is a DDL statement and takes no bind variables, so the value goes in as a quoted
  // literal.
  q->ExecWP({}, u"COMMENT ON TABLE " + Quote(TableName) + u" IS " + SQLStringLiteral(Value));
  q->Commit();
}

void TDMOracleAdapter::SetFieldDescription(const String& TableName, const String& FieldName,
                                           const String& Value) {
  std::unique_ptr<TDMQuery> q = FSchema->Provider().CreateQuery(false, true);
  // Table and column are quoted separately, so the point between them stays a separator.
  q->ExecWP({}, u"COMMENT ON COLUMN " + Quote(TableName) + u"." + Quote(FieldName) + u" IS " +
                    SQLStringLiteral(Value));
  q->Commit();
}

}  // namespace ht
