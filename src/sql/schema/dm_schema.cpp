/*
 * Keeps a database's structure in memory as a TDMSchema with its tables, fields, keys, indexes and
 * sequences, and changes the real database through SQL scripts. The first call of Tables() loads
 * the catalog through the schema adapter, tables before fields and fields before keys, unless
 * SetAsXML has already filled the model from a text. Changing methods such as AddField build their
 * SQL with the adapter, run it through the provider and then bring the model into line. A reload
 * or refresh destroys the old objects, so pointers to fields, keys and indexes do not outlive it.
 * Schemas with a connection string can also be found in a process-wide pool, and one schema can be
 * installed as the default.
 */
#include "sql/schema/dm_schema.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "core/templates/template.h"
#include "core/values/format.h"
#include "core/xml_json/xml_node.h"
#include "sql/language/dm_reserved_words.h"
#include "sql/language/sql_dialect.h"
#include "sql/schema/dm_provider.h"

namespace ht {

namespace {
// Constant-initialized, so that they are ready before any start-up code runs.
TDMAdapterFactory gAdapterFactory = nullptr;
TDMVirtualDBFactories gVirtualDB;
// Links the adapters' installation into every program that uses the schema.
[[gnu::used]] const bool* const kLinkAdapters = &kDMAdaptersInstalled;
}  // namespace

// Takes no lock and has to run before a TDMSchema is built from a provider without an adapter:
// that constructor throws when the factory is null.
void SetDMAdapterFactory(TDMAdapterFactory Factory) {
  gAdapterFactory = Factory;
}

// Keeps a copy of the factories. TDMProviderPool::Schema tests the Schema entry before calling it,
// so an unset entry gives an EDMException there.
void SetVirtualDBFactories(const TDMVirtualDBFactories& AFactories) {
  gVirtualDB = AFactories;
}

const TDMVirtualDBFactories& VirtualDBFactories() {
  return gVirtualDB;
}

namespace {

// Compares without regard to case by lowering both sides, so "Orders" and "ORDERS" are one name.
bool SameName(StringView a, StringView b) {
  return UnicodeLower(a) == UnicodeLower(b);
}

// ASCII on purpose: a name starting with a letter of another alphabet counts as not starting with
// a letter, so Lettered puts "t" before it and NeedQuote asks for quotes.
bool IsAsciiLetter(Char c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// x when empty or starting with a letter, else "t" + x.
String Lettered(StringView x) {
  // "2024_sales" becomes "t2024_sales", and "_log" becomes "t_log", because an underscore is no
  // letter here.
  if (x.empty() || IsAsciiLetter(x[0])) return String(x);
  return u"t" + String(x);
}

// Deletes s up to and including its first c; false when s has no c.
bool DeleteThrough(String& s, Char c) {
  // With "_" as c, "a_b_c" becomes "b_c"; a string without c stays as it was.
  const size_t i = s.find(c);
  if (i == String::npos) return false;
  s.erase(0, i + 1);
  return true;
}

}  // namespace

// True only when the whole text is one quoted name: the outer quotes are there and inner quotes
// come in pairs. The two characters "" pass as a quoted empty name.
bool DMIsQuotedName(StringView s) {
  if (s.size() < 2 || s.front() != u'"' || s.back() != u'"') return false;
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] != u'"') continue;
    // The test i + 2 < size keeps the closing quote from serving as the second half of a pair: in
    // "a"" the quote at index 2 has only the closing one after it, so the text is refused.
    if (i + 2 < s.size() && s[i + 1] == u'"')
      ++i;
    else
      return false;
  }
  return true;
}

// Does not look whether s is quoted already; a second call would wrap and double the quotes again.
// SafeFieldName tests with DMIsQuotedName first for that reason. a"b becomes "a""b".
String DMQuoteDouble(StringView s) {
  String r = u"\"";
  for (Char c : s) {
    if (c == u'"') r += u'"';
    r += c;
  }
  return r + u"\"";
}

// --- TDMFieldList ------------------------------------------------------------------

TDMFieldList::~TDMFieldList() {
  Clear();
}

// The sign is tested before the cast to size_t, which would turn a negative index into a huge one.
TDMField* TDMFieldList::operator[](int32_t i) const {
  if (i < 0 || i >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {i}));
  return FItems[size_t(i)];
}

// In an owning list this also deletes the field, so keys and indexes that list it must let go of
// it first, as TDMTable::DeleteField arranges. A field that is not in the list is left alone.
void TDMFieldList::Remove(TDMField* F) {
  auto it = std::find(FItems.begin(), FItems.end(), F);
  if (it == FItems.end()) return;
  FItems.erase(it);
  if (FOwns) delete F;
}

// Deletes the fields only in an owning list; the temporary list in AddIndex is built with false
// and merely borrows its fields.
void TDMFieldList::Clear() {
  if (FOwns)
    for (TDMField* f : FItems) delete f;
  FItems.clear();
}

// Linear search ignoring case; the first match wins, and null means no such field.
TDMField* TDMFieldList::FindField(StringView FieldName) const {
  for (TDMField* f : FItems)
    if (SameName(f->Name(), FieldName)) return f;
  return nullptr;
}

String TDMFieldList::AsString(StringView ADelimiter) const {
  String r;
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (i) r += ADelimiter;
    r += FItems[i]->Name();
  }
  return r;
}

// A list without a schema falls back to plain double quotes; with one, the schema's adapter
// decides on the quoting.
String TDMFieldList::AsQuotedString(StringView ADelimiter) const {
  String r;
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (i) r += ADelimiter;
    r += FSchema ? FSchema->Quote(FItems[i]->Name()) : DMQuoteDouble(FItems[i]->Name());
  }
  return r;
}

// --- TDMField ------------------------------------------------------------------------

TDMField::TDMField(TDMTable* AOwner, String AName, TFieldType ADataType, int32_t ASize,
                   int32_t APrecision, int32_t AScale, bool ANotNull, String ADescription,
                   String ADefaultValue, String ACalculated, String ACharSet)
    : FName(std::move(AName)),
      FDescription(std::move(ADescription)),
      FCalculated(std::move(ACalculated)),
      FDefaultValue(std::move(ADefaultValue)),
      FCharset(std::move(ACharSet)),
      FDataType(ADataType),
      FSize(ASize),
      FPrecision(APrecision),
      FScale(AScale),
      FNotNull(ANotNull),
      FTable(AOwner) {}

// The model takes the text first; the database hears of it only if the field belongs to a table
// whose schema has an adapter.
void TDMField::SetDescription(const String& Value) {
  FDescription = Value;
  if (FTable && FTable->Schema() && FTable->Schema()->SchemaAdapter())
    FTable->Schema()->SchemaAdapter()->SetFieldDescription(FTable->Name(), FName, Value);
}

String TDMField::TableName() const {
  return FTable ? FTable->Name() : String();
}

String TDMField::FullName() const {
  return TableName() + u"." + FName;
}

// Tests for reserved words and blanks alone; TDMSchema::SafeFieldName applies the wider test of
// NeedQuote.
String TDMField::SafeName() const {
  if (TDMSchema::IsSQLReservedWord(FName) || FName.find(u' ') != String::npos)
    return DMQuoteDouble(FName);
  return FName;
}

String TDMField::QuotedName() const {
  return FTable && FTable->Schema() ? FTable->Schema()->QuoteName(FName) : DMQuoteDouble(FName);
}

// Counts single-field keys only: a field that is one part of a composite foreign key gives null.
// Names are compared with exact case here, unlike in FindField.
TDMForeignKey* TDMField::ForeignKey() const {
  if (!FTable) throw EDMException(u"Field has no table");
  for (const auto& fk : FTable->ForeignKeys())
    if (fk->Fields().Count() == 1 && fk->Fields()[0]->Name() == FName) return fk.get();
  return nullptr;
}

// Returns the key also when the field is just one part of it, and compares by pointer, so the
// field must be the very object the key lists. IsPrimaryKey asks the narrower question.
TDMIndex* TDMField::PrimaryKey() const {
  if (!FTable) throw EDMException(u"Field has no table");
  TDMIndex* pk = FTable->PrimaryKey();
  if (!pk) return nullptr;
  const auto items = pk->Fields().Items();
  return std::find(items.begin(), items.end(), this) != items.end() ? pk : nullptr;
}

// True only for the sole field of the key; with a primary key on (order_id, line_no) both fields
// give false here, while PrimaryKey() returns the key for each.
bool TDMField::IsPrimaryKey() const {
  if (!FTable) throw EDMException(u"Field has no table");
  const TDMIndex* pk = FTable->PrimaryKey();
  return pk && pk->Fields().Count() == 1 && pk->Fields()[0]->Name() == FName;
}

bool TDMField::IsIndexed() const {
  return FTable && FTable->HasIndexOn(this);
}

bool TDMField::IsNumeric() const {
  switch (FDataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd:
    case ftLongWord:
    case ftShortint:
    case ftByte:
    case ftExtended:
    case ftSingle:
      return true;
    default:
      return false;
  }
}

// The two BCD types hold whole numbers when their scale is 0, so number(10,0) is not a float and
// number(10,2) is. IsNumeric accepts both.
bool TDMField::IsFloat() const {
  switch (FDataType) {
    case ftFloat:
    case ftCurrency:
    case ftExtended:
    case ftSingle:
      return true;
    case ftBCD:
    case ftFMTBcd:
      return FScale != 0;
    default:
      return false;
  }
}

bool TDMField::IsDateTime() const {
  switch (FDataType) {
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
    case ftOraInterval:
      return true;
    default:
      return false;
  }
}

bool TDMField::IsText() const {
  switch (FDataType) {
    case ftString:
    case ftMemo:
    case ftFixedChar:
    case ftWideString:
    case ftOraClob:
    case ftFixedWideChar:
    case ftWideMemo:
      return true;
    default:
      return false;
  }
}

// Text types use their declared size and the decimal types add precision and scale, so
// number(10,2) gives 12. Types not listed, dates among them, get the default of 10.
int32_t TDMField::VisualLength() const {
  switch (FDataType) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
      return FSize;
    case ftSmallint:
    case ftShortint:
    case ftByte:
    case ftWord:
      return 5;
    case ftInteger:
    case ftLongWord:
    case ftAutoInc:
    case ftLargeint:
      return 9;
    case ftBoolean:
      return 2;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
      return FPrecision + FScale;
    case ftTime:
      return 8;
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
    case ftGuid:
      return 18;
    default:
      return 10;
  }
}

// Gives a generic type name for the model, not the server's own one; AddField takes the native
// type from its caller instead. A type that is not listed gives an empty string.
String TDMField::SQLType() const {
  const String number = Format(u"number(%d,%d)", {FPrecision, FScale});
  switch (FDataType) {
    case ftString:
    case ftWideString:
      return Format(u"varchar(%d)", {FSize});
    case ftFixedChar:
    case ftFixedWideChar:
      return u"char";
    case ftSmallint:
    case ftShortint:
    case ftByte:
      return u"smallint";
    case ftWord:
    case ftInteger:
    case ftLongWord:
      return u"integer";
    case ftAutoInc:
      return u"autoinc";
    case ftLargeint:
      return u"int64";
    case ftBoolean:
      return u"boolean";
    case ftFloat:
      return u"float";
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
      return number;
    case ftDate:
      return u"date";
    case ftTime:
      return u"time";
    case ftDateTime:
      return u"datetime";
    case ftTimeStamp:
    case ftOraTimeStamp:
    case ftOraInterval:
      return u"timestamp";
    case ftGuid:
      return u"GUID";
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob:
      return u"BLOB";
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
    case ftWideMemo:
      return u"memo";
    case ftArray:
      return u"array";
    default:
      return String();
  }
}

// Two fields are related when one refers to the other, or when both refer to the same table:
// orders.customer_id and invoices.customer_id match through customers. Both fields need a table,
// since ForeignKey() throws without one, and composite keys do not count.
bool TDMField::HasRelationWith(const TDMField* F) const {
  auto refers = [](const TDMForeignKey* fk, const TDMField* to) {
    return fk && fk->FKTable() == to->Table() && fk->FKFields().FindField(to->Name());
  };
  const TDMForeignKey* mine = ForeignKey();
  const TDMForeignKey* theirs = F->ForeignKey();
  if (refers(mine, F) || refers(theirs, this)) return true;
  return mine && theirs && mine->FKTable() == theirs->FKTable();
}

// --- TDMIndex, TDMForeignKey ---------------------------------------------------------------

TDMIndex::TDMIndex(TDMTable* ATable, String AName, String AExpression)
    : FTable(ATable), FName(std::move(AName)), FExpression(std::move(AExpression)) {}

TDMForeignKey::TDMForeignKey(TDMTable* ATable, String AName, TFKAction AOnDelete,
                             TFKAction AOnUpdate)
    : FName(std::move(AName)), FTable(ATable), FOnUpdate(AOnUpdate), FOnDelete(AOnDelete) {}

// The table's list owns the new key; the returned pointer is good until that list is cleared,
// which RefreshKeys does. No SQL is run: TDMTable::AddForeignKey does that.
TDMForeignKey* TDMForeignKey::Create(TDMTable* ATable, String AName, TFKAction AOnDelete,
                                     TFKAction AOnUpdate) {
  auto fk = std::make_unique<TDMForeignKey>(ATable, std::move(AName), AOnDelete, AOnUpdate);
  TDMForeignKey* r = fk.get();
  ATable->ForeignKeys().push_back(std::move(fk));
  return r;
}

// Matches exact upper-case texts; anything else, an empty string included, throws.
TDMForeignKey::TFKAction TDMForeignKey::StringtoAction(StringView s) {
  if (s == u"NO ACTION") return faNoAction;
  if (s == u"CASCADE") return faCascade;
  if (s == u"SET NULL") return faSetNull;
  if (s == u"SET DEFAULT") return faSetDefault;
  throw EDMException(Format(u"Unknown action %s", {String(s)}));
}

// --- TDMTable ----------------------------------------------------------------------------

TDMTable::TDMTable(String AName, String ADescription, TDMSchema* ASchema, TDMTableKind AKind)
    : FName(std::move(AName)),
      FDescription(std::move(ADescription)),
      FSchema(ASchema),
      FFields(true, ASchema),
      FKind(AKind) {}

TDMTable::~TDMTable() = default;

// Enters a table in the model without touching the database; TDMSchema::CreateTable is what runs
// the SQL.
TDMTable* TDMTable::Create(String AName, String ADescription, TDMSchema* ASchema,
                           TDMTableKind AKind) {
  if (ASchema->TableExists(AName)) throw EDMException(Format(u"Table %s already exists", {AName}));
  // The unique_ptr frees the table if Addtable throws; ownership is let go only after the schema
  // has accepted it.
  std::unique_ptr<TDMTable> t(
      new TDMTable(std::move(AName), std::move(ADescription), ASchema, AKind));
  ASchema->Addtable(t.get());
  return t.release();
}

// Changes the model only and runs no SQL. The table's field list was built as an owning one, so it
// frees the new field.
TDMField* TDMTable::AddFieldObject(String AName, TFieldType ADataType, int32_t ASize,
                                   int32_t APrecision, int32_t AScale, bool ANotNull) {
  auto* f = new TDMField(this, std::move(AName), ADataType, ASize, APrecision, AScale, ANotNull);
  FFields.Add(f);
  return f;
}

// Looks in the model first and then asks the table's data source. A column found there is added to
// the model, so the next search for it ends at the first line. This can therefore grow the field
// list, which FieldbyName does not do.
TDMField* TDMTable::FindField(StringView FieldName) {
  if (TDMField* f = FFields.FindField(FieldName)) return f;
  // Without a provider, Datasource() would throw; returning here keeps the answer a plain "not
  // found". A data source fetched earlier is still used.
  if (!FDatasourceFetched && (!FSchema || !FSchema->HasProvider())) return nullptr;
  IDMDatasourcePtr d = Datasource();
  if (!d) return nullptr;
  const int32_t i = d->FindField(String(FieldName));
  if (i < 0) return nullptr;
  return AddFieldObject(d->FieldName(i), d->FieldType(i), 1);
}

TDMField* TDMTable::FieldbyName(StringView FieldName) const {
  if (TDMField* f = FFields.FindField(FieldName)) return f;
  throw EDMException(Format(u"Field %s not found in table %s", {String(FieldName), FName}));
}

String TDMTable::FullName() const {
  const String q = FSchema ? FSchema->Quote(FName) : DMQuoteDouble(FName);
  // The schema's name is quoted too: it reaches the data-difference scripts.
  return FSchema && !FSchema->Name.empty() ? FSchema->Quote(FSchema->Name) + u"." + q : q;
}

// Only the part after the first dot is quoted: dbo.Orders becomes dbo."Orders".
String TDMTable::QuotedName() const {
  const size_t dot = FName.find(u'.');
  if (dot != String::npos) return FName.substr(0, dot + 1) + u"\"" + FName.substr(dot + 1) + u"\"";
  return u"\"" + FName + u"\"";
}

namespace {

// 'text' with every inner quote doubled and nothing after the closing quote.
bool IsStringLiteral(StringView s) {
  // Works like DMIsQuotedName, with single quotes: 'it''s' passes, 'a'b' does not.
  if (s.size() < 2 || s.front() != u'\'' || s.back() != u'\'') return false;
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] != u'\'') continue;
    if (i + 2 < s.size() && s[i + 1] == u'\'')
      ++i;
    else
      return false;
  }
  return true;
}

// The default text of a new column: a literal the server reads back as written
// (the adapter's own quoting of its content) stays; any other text becomes one.
String DefaultLiteral(const TDMSchemaAdapter* A, StringView s) {
  // Without an adapter a well-formed literal is kept and other text is quoted the standard way.
  if (!A) return IsStringLiteral(s) ? String(s) : SQLStringLiteral(s);
  if (IsStringLiteral(s)) {
    // Takes the literal apart and lets the adapter quote the content afresh. Only if the result
    // equals the input does the server's quoting agree with it: 'it''s' has the content it's, and
    // an adapter that doubles quotes gives back the same text.
    String content;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
      content += s[i];
      // Steps over the second quote of a pair, so the pair adds one quote to the content.
      if (s[i] == u'\'') ++i;
    }
    if (A->SQLString(content) == s) return String(s);
  }
  // The whole text becomes the content of a string: 0 is written as '0', and the name of a
  // function would become a string as well, not a call.
  return A->SQLString(s);
}

}  // namespace

// Adds to the list as it stands, so callers that reload clear it first. Without an adapter nothing
// is loaded.
void TDMTable::LoadFields() {
  if (FSchema && FSchema->SchemaAdapter()) FSchema->SchemaAdapter()->GetTableFields(this, FFields);
}

// Adds the column in the database and then reads all fields back, so the returned field carries
// what the server made of the definition. ANativeType goes into the statement as given and must be
// a type the server knows.
TDMField* TDMTable::AddField(const String& AName, const String& ANativeType, bool ANotNull,
                             const String& ADefault) {
  if (FKind != tkTable) throw EDMException(u"Field can be added to table only");
  TDMProvider& provider = FSchema->Provider();
  String sql = Format(u"ALTER TABLE %s ADD %s %s",
                      {FSchema->Quote(FName), FSchema->QuoteName(AName), ANativeType});
  if (!ADefault.empty()) sql += u" DEFAULT " + DefaultLiteral(FSchema->SchemaAdapter(), ADefault);
  if (ANotNull) sql += u" NOT NULL";
  sql += FSchema->SchemaAdapter() ? FSchema->SchemaAdapter()->STDelimiter : String(u";");
  provider.ExecuteScript(sql);
  // Frees all TDMField objects of this table, so pointers taken earlier are dead. Keys and indexes
  // still list the old objects until RefreshKeys has rebuilt them; do not read them in between.
  FFields.Clear();
  LoadFields();
  TDMField* f = FieldbyName(AName);
  FSchema->RefreshKeys();
  return f;
}

void TDMTable::DeleteField(const String& AName) {
  // Fetched before anything else so that a schema without a provider throws while model and
  // database are still unchanged.
  TDMProvider& provider = FSchema->Provider();
  TDMField* f = FFields.FindField(AName);
  if (!f) throw EDMException(Format(u"Field %s not found in table %s", {AName, FName}));
  // The database goes first: if the script throws, the model still has the field and its keys.
  provider.ExecuteScript(
      Format(u"ALTER TABLE %s DROP COLUMN %s", {FSchema->Quote(FName), f->QuotedName()}) +
      (FSchema->SchemaAdapter() ? FSchema->SchemaAdapter()->STDelimiter : String(u";")));
  // Keys and indexes may list the field: they go first, then come back without it.
  for (TDMTable* t : FSchema->Tables().Items()) {
    // All tables are emptied, not just this one, because foreign keys of other tables may list the
    // field among the fields they refer to.
    t->SetPrimaryKey(nullptr);
    t->Indexes().clear();
    t->ForeignKeys().clear();
  }
  // Deletes the TDMField itself. RefreshKeys has to follow, since the keys and indexes of the
  // whole schema were thrown away above.
  FFields.Remove(f);
  FSchema->RefreshKeys();
}

// The index joins FIndexes only after the script has succeeded; on an exception the unique_ptr
// frees it and the model is unchanged.
TDMIndex* TDMTable::AddIndex(std::span<TDMField* const> AIndexFields, const String& IndexName) {
  if (FKind != tkTable) throw EDMException(u"Index can be added to table only");
  TDMSchemaAdapter* adapter = FSchema->SchemaAdapter();
  if (!adapter) throw EDMException(u"DB schema has no adapter");
  TDMProvider& provider = FSchema->Provider();
  String name = IndexName;
  if (name.empty()) {
    // A list that does not own its fields, needed just to build the name: fields customer_id and
    // day of orders give orders_customer_id_day. With no name and no fields, CreateIndexName
    // throws on the missing first field.
    TDMFieldList fields(false, FSchema);
    for (TDMField* f : AIndexFields) fields.Add(f);
    name = FSchema->CreateIndexName(fields, {});
  }
  auto index = std::make_unique<TDMIndex>(this, name);
  for (TDMField* f : AIndexFields) index->Fields().Add(f);
  provider.ExecuteScript(adapter->IndexSQL(this, index.get()) + adapter->STDelimiter);
  FIndexes.push_back(std::move(index));
  return FIndexes.back().get();
}

// Field names separated by commas, with blanks around them trimmed. All names are resolved before
// any SQL runs.
TDMIndex* TDMTable::AddIndex(const String& AIndexFields, const String& IndexName) {
  std::vector<TDMField*> fields;
  size_t start = 0;
  // The "<=" lets the loop see the empty piece after a final comma, and an empty list as one empty
  // name; FieldbyName then rejects these unless a field has an empty name.
  while (start <= AIndexFields.size()) {
    size_t end = AIndexFields.find(u',', start);
    if (end == String::npos) end = AIndexFields.size();
    fields.push_back(FieldbyName(Trim(StringView(AIndexFields).substr(start, end - start))));
    start = end + 1;
  }
  return AddIndex(fields, IndexName);
}

// Unlike AddIndex, this puts the key into the table's list before the script runs, because
// TDMForeignKey::Create attaches it, and takes it out again on failure.
TDMForeignKey* TDMTable::AddForeignKey(std::span<TDMField* const> FKFields, TDMTable* FKTable,
                                       const String& FKName, TDMForeignKey::TFKAction ADeleteAction,
                                       TDMForeignKey::TFKAction AUpdateAction) {
  if (FKind != tkTable) throw EDMException(u"Foreign key can be added to table only");
  TDMSchemaAdapter* adapter = FSchema->SchemaAdapter();
  if (!adapter) throw EDMException(u"DB schema has no adapter");
  TDMProvider& provider = FSchema->Provider();
  const String name =
      FKName.empty() ? FSchema->CreateFKName(FName, FKTable->Name(), FKFields) : FKName;
  TDMForeignKey* fk = TDMForeignKey::Create(this, name, ADeleteAction, AUpdateAction);
  for (TDMField* f : FKFields) fk->Fields().Add(f);
  fk->SetFKTable(FKTable);
  // The key refers to the primary key of the other table, field by field in that key's order, so
  // FKFields has to be passed in the same order. Without a primary key there the list of target
  // fields stays empty.
  if (TDMIndex* pk = FKTable->PrimaryKey())
    for (TDMField* f : pk->Fields().Items()) fk->FKFields().Add(f);
  try {
    provider.ExecuteScript(adapter->ForeignKeySQL(this, fk) + adapter->STDelimiter);
  } catch (...) {
    // Searched by pointer, so another key with the same name is not removed by mistake. Erasing
    // frees fk, and the caller gets the original exception.
    auto it = std::find_if(FForeignKeys.begin(), FForeignKeys.end(),
                           [&](const auto& p) { return p.get() == fk; });
    if (it != FForeignKeys.end()) FForeignKeys.erase(it);
    throw;
  }
  return fk;
}

void TDMTable::AddAutoincrementTrigger(TDMSequence* SQ) {
  TDMSchemaAdapter* adapter = FSchema->SchemaAdapter();
  if (!adapter) throw EDMException(u"DB schema has no adapter");
  TDMProvider& provider = FSchema->Provider();
  provider.ExecuteScript(adapter->AutoIncrementTriggerSQL(this, SQ) + adapter->STDelimiter);
}

void TDMTable::SetDescription(const String& Value) {
  FDescription = Value;
  if (FSchema && FSchema->SchemaAdapter())
    FSchema->SchemaAdapter()->SetTableDescription(FName, Value);
}

// Neighbours in both directions: first the tables this one refers to, then those that refer to it,
// each name once. A table that refers to itself is in its own list. The result is built on the
// first call and kept.
const std::vector<TDMTable*>& TDMTable::RelatedTables() {
  if (!FRelatedTables) {
    auto list = std::make_unique<std::vector<TDMTable*>>();
    auto add = [&](TDMTable* t) {
      for (TDMTable* x : *list)
        if (x->Name() == t->Name()) return;
      list->push_back(t);
    };
    for (const auto& fk : FForeignKeys)
      if (fk->FKTable()) add(fk->FKTable());
    for (TDMTable* t : FSchema->Tables().Items())
      if (t->HasForeignKeyto(this)) add(t);
    FRelatedTables = std::move(list);
  }
  return *FRelatedTables;
}

// The incoming direction alone, built once and kept like RelatedTables. HasForeignKeyto stops at
// the first match, so a table with two keys to this one still appears once.
const std::vector<TDMTable*>& TDMTable::ReferencedTables() {
  if (!FReferencedTables) {
    auto list = std::make_unique<std::vector<TDMTable*>>();
    for (TDMTable* t : FSchema->Tables().Items())
      if (t->HasForeignKeyto(this)) list->push_back(t);
    FReferencedTables = std::move(list);
  }
  return *FReferencedTables;
}

// The separate flag remembers a null answer too, so a table without a data source is not asked for
// again. It is set after the call, so a request that throws is repeated next time.
IDMDatasourcePtr TDMTable::Datasource() {
  if (!FDatasourceFetched) {
    FDatasource = FSchema->Provider().GetDatasource(FName);
    FDatasourceFetched = true;
  }
  return FDatasource;
}

bool TDMTable::HasForeignKeyto(const TDMTable* T) const {
  for (const auto& fk : FForeignKeys)
    if (fk->FKTable() == T) return true;
  return false;
}

// Picks the column that best names a row for people, in passes from strict to loose; the first
// field that fits a pass wins. The last resort is the first field, and a table without fields
// throws.
TDMField* TDMTable::LikelyNameField() {
  const auto& fields = FFields.Items();
  if (fields.empty()) throw EDMException(Format(u"Table %s has no fields", {FName}));
  auto text = [](const TDMField* f) {
    return f->DataType() == ftString || f->DataType() == ftWideString;
  };
  for (TDMField* f : fields) {
    if (f->ForeignKey() || f->IsInPrimaryKey() || !text(f)) continue;
    // A varchar(100) fits; a varchar(400) fits only if its longest value has 1 to 199 characters;
    // a varchar(10) is left for the next pass, as is any field in a primary or single-field
    // foreign key.
    const int32_t n = f->Size();
    if (n == 0 || (n >= 20 && n <= 250) ||
        (n > 250 && f->MaxDataLength() >= 1 && f->MaxDataLength() <= 199))
      return f;
  }
  // Drops the rules on size and foreign keys and lets wide memos in; the pass after it accepts
  // text fields of the primary key as well.
  for (TDMField* f : fields)
    if (!f->IsInPrimaryKey() && (text(f) || f->DataType() == ftWideMemo)) return f;
  for (TDMField* f : fields)
    if (text(f)) return f;
  return fields.front();
}

// Only the leading field counts: an index on (a, b) helps a search for a but not one for b alone.
bool TDMTable::HasIndexOn(const TDMField* F) const {
  for (const auto& i : FIndexes)
    if (i->Fields().Count() > 0 && i->Fields()[0] == F) return true;
  return false;
}

TDMIndex* TDMTable::FindIndex(StringView IndexName) const {
  for (const auto& i : FIndexes)
    if (SameName(i->Name(), IndexName)) return i.get();
  return nullptr;
}

TDMForeignKey* TDMTable::FindFK(StringView FKName) const {
  for (const auto& fk : FForeignKeys)
    if (SameName(fk->Name(), FKName)) return fk.get();
  return nullptr;
}

// --- TDMTableList, TDMSequence ------------------------------------------------------------

TDMTableList::~TDMTableList() {
  FDictionary.clear();
  if (FOwns)
    for (TDMTable* t : FItems) delete t;
}

// The upper-cased name is the key, so "Orders" and "ORDERS" cannot both be in the list. The test
// comes before either container changes.
void TDMTableList::Add(TDMTable* T) {
  const String key = UnicodeUpper(T->Name());
  if (FDictionary.count(key)) throw EListError(u"Duplicates not allowed");
  FDictionary.emplace(key, T);
  FItems.push_back(T);
}

// The items are moved out before they are deleted, so the list is already empty while the tables
// are being destroyed.
void TDMTableList::Clear() {
  FDictionary.clear();
  std::vector<TDMTable*> items;
  items.swap(FItems);
  if (FOwns)
    for (TDMTable* t : items) delete t;
}

// Takes the table out and hands its ownership to the caller; ignoring the result deletes the
// table. A table that is not in the list gives null and is not touched.
std::unique_ptr<TDMTable> TDMTableList::Extract(TDMTable* T) {
  auto it = std::find(FItems.begin(), FItems.end(), T);
  if (it == FItems.end()) return nullptr;
  FItems.erase(it);
  // Looked up by pointer, so it does not depend on the table's name still matching its key.
  for (auto d = FDictionary.begin(); d != FDictionary.end(); ++d)
    if (d->second == T) {
      FDictionary.erase(d);
      break;
    }
  return std::unique_ptr<TDMTable>(T);
}

TDMTable* TDMTableList::Find(StringView TableName) const {
  auto it = FDictionary.find(UnicodeUpper(TableName));
  return it == FDictionary.end() ? nullptr : it->second;
}

TDMTable* TDMTableList::operator[](int32_t i) const {
  if (i < 0 || i >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {i}));
  return FItems[size_t(i)];
}

// Adds to the model only; TDMSchema::CreateSequence runs the SQL. Calling Sequences() first loads
// the existing ones if that has not happened yet.
TDMSequence* TDMSequence::Create(TDMSchema* ASchema, String AName, String ADescription) {
  ASchema->Sequences().push_back(
      std::make_unique<TDMSequence>(ASchema, std::move(AName), std::move(ADescription)));
  return ASchema->Sequences().back().get();
}

String TDMSequence::FullName() const {
  return FSchema && !FSchema->Name.empty() ? FSchema->Name + u"." + Name : Name;
}

// --- the schema pool and statistics ------------------------------------------------------

namespace {

// Guards the pool map, which maps a connection string to a schema it does not own.
std::mutex gPoolLock;
std::map<String, TDMSchema*>& SchemaPool() {
  static std::map<String, TDMSchema*> m;
  return m;
}

}  // namespace

// The lock covers the search, not the use of the result: the caller has to know that the schema
// stays alive.
TDMSchema* DMSchemaPoolFind(const String& AConnection) {
  std::lock_guard lock(gPoolLock);
  auto it = SchemaPool().find(AConnection);
  return it == SchemaPool().end() ? nullptr : it->second;
}

// Failed runs count in ExecCount and the times as well. Runs of 30, 10 and 20 give a sum of 60, a
// minimum of 10 and a maximum of 30.
void TDMSQLStats::AddEvent(const String& SQL, uint32_t ExecTime, const String& AError) {
  std::lock_guard lock(Section);
  auto [it, added] = FRecords.try_emplace(SQL);
  TDMSQLStatRec& r = it->second;
  if (added) r.SQL = SQL;
  ++r.ExecCount;
  r.ExecTimeSum += ExecTime;
  // The first run sets the minimum outright, since a starting value of 0 would otherwise stay the
  // minimum.
  r.ExecTimeMin = r.ExecCount == 1 ? ExecTime : std::min(r.ExecTimeMin, ExecTime);
  r.ExecTimeMax = std::max(r.ExecTimeMax, ExecTime);
  if (!AError.empty()) {
    // Keeps the text of the latest error; a later success does not clear it.
    r.Error = AError;
    ++r.ErrorCount;
  }
}

// Copies the record under the lock, so the caller reads stable numbers while other threads add
// events. Rec is unchanged when the result is false.
bool TDMSQLStats::Find(const String& SQL, TDMSQLStatRec& Rec) const {
  std::lock_guard lock(Section);
  auto it = FRecords.find(SQL);
  if (it == FRecords.end()) return false;
  Rec = it->second;
  return true;
}

int32_t TDMSQLStats::Count() const {
  std::lock_guard lock(Section);
  return int32_t(FRecords.size());
}

// --- TDMSchema ---------------------------------------------------------------------------

TDMSchema::TDMSchema(String ASchemaName, std::unique_ptr<TDMProvider> AProvider,
                     std::unique_ptr<TDMSchemaAdapter> AAdapter)
    : Name(std::move(ASchemaName)), FAdapter(std::move(AAdapter)), FProvider(std::move(AProvider)) {
  // An adapter passed in wins; otherwise the factory makes one for the provider's type. A schema
  // with a provider therefore has an adapter or is not built at all.
  if (!FAdapter && FProvider) {
    FAdapter = gAdapterFactory ? gAdapterFactory(FProvider->ProviderType()) : nullptr;
    if (!FAdapter) throw EDMException(u"Cannot create DB schema without SQL schema adapter");
  }
  if (FAdapter) FAdapter->SetSchema(this);
  if (FProvider) {
    FProvider->SetSchema(this);
    // Both families of exceptions become an EDMException with the same opening words, so callers
    // need to catch just one type.
    try {
      FProvider->Connect();
    } catch (const Exception& e) {
      throw EDMException(u"Error connecting to database: " + e.Message());
    } catch (const std::exception& e) {
      throw EDMException(u"Error connecting to database: " + Utf8ToString(e.what()));
    }
    // Entering the pool is the last step: if connecting throws, the destructor does not run and
    // could not take the entry out again. With try_emplace the first schema of a connection keeps
    // its place.
    if (!FProvider->ConnectionString().empty()) {
      std::lock_guard lock(gPoolLock);
      SchemaPool().try_emplace(FProvider->ConnectionString(), this);
    }
  }
}

TDMSchema::TDMSchema(String ASchemaName) : Name(std::move(ASchemaName)) {}

TDMSchema::~TDMSchema() {
  // The reload thread works on this object, so it must end before any member goes.
  JoinReloadThread();
  if (FProvider && !FProvider->ConnectionString().empty()) {
    std::lock_guard lock(gPoolLock);
    auto it = SchemaPool().find(FProvider->ConnectionString());
    // Another schema may hold the entry for the same connection string; only the schema's own
    // entry is removed.
    if (it != SchemaPool().end() && it->second == this) SchemaPool().erase(it);
  }
  // Clears the tables while the adapter and the provider still exist.
  FTables.Clear();
}

// Loads on first use. During a load Reload returns at once, so a call made by the adapter gets the
// tables read so far.
TDMTableList& TDMSchema::Tables() {
  if (!FLoaded) Reload();
  return FTables;
}

TDMSchemaTablesDictionary& TDMSchema::TablesDictionary() {
  if (!FTablesDictionary) FTablesDictionary = std::make_unique<TDMSchemaTablesDictionary>(this);
  return *FTablesDictionary;
}

// Throws instead of returning null, so methods that call it first fail before they change
// anything.
TDMProvider& TDMSchema::Provider() const {
  if (!FProvider) throw EDMException(u"DB schema has no provider");
  return *FProvider;
}

// A live provider decides; without one the type named in the XML counts, and VirtualDB is the
// answer if neither is there.
TDMProviderType TDMSchema::ProviderType() const {
  if (FProvider) return FProvider->ProviderType();
  return FXMLProviderType.value_or(TDMProviderType::VirtualDB);
}

// Replaces the whole model by the one in the text. Pointers to the former tables and sequences are
// dead afterwards.
void TDMSchema::SetAsXML(const String& AXML) {
  std::lock_guard lock(FSection);
  FTables.Clear();
  FLoaded = true;  // the text stands for the catalog: nothing is loaded over it
  // Leaves an empty list rather than none, because a missing list would make Sequences() ask the
  // adapter for the database's sequences.
  if (FSequences)
    FSequences->clear();
  else
    FSequences = std::make_unique<std::vector<std::unique_ptr<TDMSequence>>>();
  const std::unique_ptr<THtXMLNode> root = THtXMLNode::Create(AXML);
  const THtXMLNode* top = root.get();
  // The parsed text sits under a document node: the first element is the root.
  if (top->Tag().empty())
    for (int32_t i = 0; i < root->Count(); ++i)
      if (const THtXMLNode* n = root->GetNode(i); n && !n->Tag().empty()) {
        top = n;
        break;
      }
  if (!FProvider) {
    const String type = top->GetAttribute(u"type");
    int32_t v = -1;
    if (!type.empty() && StrToEnumValue<TDMProviderType>(u"", type, v))
      FXMLProviderType = TDMProviderType(v);
  }
  // Comes after the type has been read, since the adapter depends on it. If the factory gives
  // none, Quote and QuoteName fall back to double quotes.
  if (!FAdapter && gAdapterFactory && ProviderType() != TDMProviderType::VirtualDB) {
    FAdapter = gAdapterFactory(ProviderType());
    if (FAdapter) FAdapter->SetSchema(this);
  }
  Database = top->GetAttribute(u"database");
  ReadXML(*top);
}

// Reads the catalog anew; the old tables and fields are destroyed on the way. The sequences are
// not part of it.
void TDMSchema::Reload() {
  // Tested before the lock so that a call coming back from the adapter during a load returns
  // straight away. A call from another thread returns early too, so use WaitAsyncReload before
  // reading tables that AsyncReload is loading.
  if (FLoading) return;
  std::lock_guard lock(FSection);
  if (FLoading.exchange(true)) return;
  // Resets the flag even when the adapter throws. Declared after the lock, it is destroyed first,
  // so the flag is down before the next thread gets in.
  struct Done {
    std::atomic<bool>& f;
    ~Done() { f = false; }
  } done{FLoading};
  LoadTables();
  if (FAdapter) {
    // Keys and indexes refer to table and field objects, so they are read once LoadTables has made
    // these.
    FAdapter->GetAllForeignKeys();
    FAdapter->GetAllPrimaryKeys();
    FAdapter->GetAllIndexes();
  }
}

void TDMSchema::LoadTables() {
  FTables.Clear();
  // Set before the adapter is asked, so that a call of Tables() while the list is being filled
  // does not start another load.
  FLoaded = true;
  if (FAdapter) FAdapter->GetTableList();
  // Aliases are emptied in a pass of their own: CreateTableAlias compares with the aliases of all
  // tables, and leftovers would count as taken. In the second pass earlier tables get first
  // choice, so the result depends on their order.
  for (TDMTable* t : FTables.Items()) t->SetAlias(String());
  for (TDMTable* t : FTables.Items()) t->SetAlias(CreateTableAlias(t));
  if (FAdapter) FAdapter->GetAllFields();
}

void TDMSchema::AsyncReload() {
  // Assigning to a std::thread that is still joinable ends the program, so an earlier run is
  // waited for.
  JoinReloadThread();
  FReloadThread = std::thread([this] {
    try {
      Reload();
    } catch (const Exception& e) {
      std::lock_guard lock(FReloadMutex);
      FAsyncError = e.Message();
    } catch (const std::exception& e) {
      std::lock_guard lock(FReloadMutex);
      FAsyncError = Utf8ToString(e.what());
    }
  });
}

void TDMSchema::JoinReloadThread() {
  // join() throws on a thread that was not started or has been joined already, hence the test.
  if (FReloadThread.joinable()) FReloadThread.join();
}

void TDMSchema::WaitAsyncReload() {
  JoinReloadThread();
}

String TDMSchema::AsyncError() const {
  std::lock_guard lock(FReloadMutex);
  return FAsyncError;
}

// With a schema name the qualified name goes first: table orders in sales is looked up as
// sales.orders, then as plain orders.
TDMTable* TDMSchema::FindTable(StringView TableName, StringView SchemaName) {
  TDMTableList& list = Tables();
  if (!SchemaName.empty())
    if (TDMTable* t = list.Find(String(SchemaName) + u"." + String(TableName))) return t;
  return list.Find(TableName);
}

TDMTable* TDMSchema::TablebyName(StringView TableName) {
  if (TDMTable* t = FindTable(TableName)) return t;
  throw EDMException(Format(u"Table %s not found in schema", {String(TableName)}));
}

// Reads FTables directly, without loading, because LoadTables itself gets here through
// CreateTableAlias.
TDMTable* TDMSchema::FindTablebyAlias(StringView Alias) const {
  for (TDMTable* t : FTables.Items())
    if (SameName(t->Alias(), Alias)) return t;
  return nullptr;
}

// Fills gaps only: a table that has an alias keeps it.
void TDMSchema::AssignAliases() {
  for (TDMTable* t : FTables.Items())
    if (t->Alias().empty()) t->SetAlias(CreateTableAlias(t));
}

std::vector<std::unique_ptr<TDMSequence>>& TDMSchema::Sequences() {
  if (!FSequences) {
    // The list exists before the adapter fills it, so a nested call of Sequences(), such as the
    // one in TDMSequence::Create, finds it and does not load again.
    FSequences = std::make_unique<std::vector<std::unique_ptr<TDMSequence>>>();
    if (FAdapter) FAdapter->GetAllSequences();
  }
  return *FSequences;
}

TDMSequence* TDMSchema::FindSequence(StringView SequenceName) {
  for (const auto& s : Sequences())
    if (SameName(s->Name, SequenceName)) return s.get();
  return nullptr;
}

TDMSequence* TDMSchema::SequencebyName(StringView SequenceName) {
  if (TDMSequence* s = FindSequence(SequenceName)) return s;
  throw EDMException(Format(u"Sequence %s not found", {String(SequenceName)}));
}

// Rebuilds the keys and indexes of all tables, and so invalidates the TDMIndex and TDMForeignKey
// pointers handed out before. Without an adapter they are just removed.
void TDMSchema::RefreshKeys() {
  for (TDMTable* t : FTables.Items()) {
    t->SetPrimaryKey(nullptr);
    t->Indexes().clear();
    t->ForeignKeys().clear();
  }
  if (FAdapter) {
    FAdapter->GetAllForeignKeys();
    FAdapter->GetAllPrimaryKeys();
    FAdapter->GetAllIndexes();
  }
}

// Creates the table in the database from the model's T. It does not enter T in the table list;
// TDMTable::Create does that.
void TDMSchema::CreateTable(TDMTable* T) {
  if (!FAdapter) throw EDMException(u"DB schema has no adapter");
  TDMProvider& provider = Provider();
  const String sql = FAdapter->TableSQL(T,
                                        {TDMSchemaAdapter::Fields, TDMSchemaAdapter::PrimaryKey,
                                         TDMSchemaAdapter::ForeignKeys, TDMSchemaAdapter::Indexes},
                                        true);
  try {
    provider.ExecuteScript(sql);
  } catch (const Exception& e) {
    String msg = e.Message();
    // The provider's collected script errors are added line by line, so the one exception tells
    // all that failed.
    for (const String& line : provider.ScriptErrors()) msg += u"\r\n" + line;
    throw EDMException(msg);
  }
  // The fields are read back from the server, which replaces the TDMField objects T was described
  // with; RefreshKeys then rebuilds the keys on the new ones.
  T->Fields().Clear();
  T->LoadFields();
  RefreshKeys();
}

void TDMSchema::CreateSequence(TDMSequence* SQ) {
  if (!FAdapter) throw EDMException(u"DB schema has no adapter");
  Provider().ExecuteScript(FAdapter->SequenceSQL(SQ) + FAdapter->STDelimiter);
}

// Uses the word list of the provider's own SQL dialect, unlike IsSQLReservedWord with its common
// list. Without a known dialect the name comes back unchanged; without a provider this throws.
String TDMSchema::QuoteReserved(const String& s) const {
  TSQLDialectClass d = TSQLDialect::DialectFromProviderType(Provider().ProviderType());
  return d && d->IsReservedWord(s) ? d->Quote(s, sqtDouble) : s;
}

void TDMSchema::DropTable(TDMTable* T) {
  // The name is quoted, so a name with blanks or quotes drops that table only.
  Provider().ExecuteScript(u"drop table " + Quote(T->Name()));
  // The returned unique_ptr is discarded, which deletes T; the caller must not use it afterwards.
  // If the script throws, T stays in the list.
  FTables.Extract(T);
}

// --- TDMSchema: naming -------------------------------------------------------------------

String TDMSchema::CreatePKName(const TDMTable* T) const {
  return u"PK_" + T->Name();
}

// Names longer than 25 characters are shortened to at most 8 + 1 + 8 + 1 + 5 = 23: orders,
// customers and customer_id make 28 characters, which become orders_customer_custo. Only the first
// field takes part in the name.
String TDMSchema::CreateFKName(StringView TableName, StringView FKTableName,
                               std::span<TDMField* const> IndexFields) const {
  const String first = IndexFields.empty() ? String() : IndexFields[0]->Name();
  String r = String(TableName) + u"_" + String(FKTableName) + u"_" + first;
  if (r.size() > 25)
    r = String(TableName.substr(0, 8)) + u"_" + String(FKTableName.substr(0, 8)) + u"_" +
        first.substr(0, 5);
  return r;
}

// Needs at least one field, as the table name is taken from the first; an empty list throws.
// Primary wins over Foreign if both flags are set: orders with id gives PK_orders_id.
String TDMSchema::CreateIndexName(const TDMFieldList& IndexFields, TDMIndex::TFlags Flags) const {
  const String table = IndexFields[0]->TableName();
  String r = Flags.contains(TDMIndex::Primary)   ? u"PK_" + table
             : Flags.contains(TDMIndex::Foreign) ? u"FK_" + table
                                                 : table;
  for (TDMField* f : IndexFields.Items()) r += u"_" + f->Name();
  return r;
}

String TDMSchema::CreateSequenceName(const TDMField* Field) const {
  return u"GEN_" + Field->TableName() + u"_" + Field->Name();
}

String TDMSchema::CreateTriggerName(const TDMTable* T, TDMTriggerPosition Position) const {
  // Indexed by the enum value, so the order of the suffixes must follow that of
  // TDMTriggerPosition.
  static const Char* const suffix[] = {u"BI", u"AI", u"BU", u"AU", u"BD", u"AD"};
  return T->Name() + u"_" + suffix[Position];
}

bool TDMSchema::IsUniqueAlias(StringView Alias) const {
  return FindTablebyAlias(Alias) == nullptr;
}

// Tries ever less pretty aliases until one is neither taken nor a reserved word: initials of the
// parts, pieces of the parts, a growing start of the name, and finally a number. The alias is not
// stored here; the callers set it before asking for the next one.
String TDMSchema::CreateTableAlias(const TDMTable* T) const {
  const String& N = T->Name();
  auto acceptable = [&](const String& r) { return IsUniqueAlias(r) && !IsSQLReservedWord(r); };

  String W = Lettered(N);
  // Drops a qualifier, so dbo.order_items is shortened from order_items.
  DeleteThrough(W, u'.');
  if (W.find(u'_') != String::npos) {
    String R;
    while (!W.empty()) {
      R += W[0];
      if (DeleteThrough(W, u'_')) continue;
      // Reached for the last part only. order_items gives "oi"; if that is taken, letters of the
      // last part follow one at a time: "oit", "oite" and so on.
      for (size_t k = 2; k <= W.size(); ++k) {
        if (acceptable(R)) break;
        R += W[k - 1];
      }
      W.clear();
    }
    R = UnicodeLower(R);
    if (acceptable(R)) return R;

    // Second form: the first letter, "_" and up to three letters of each further part, so
    // sales_order_items gives "s_ordite".
    W = Lettered(N);
    R = String(1, W[0]) + u"_";
    DeleteThrough(W, u'_');
    while (!W.empty()) {
      R += W.substr(0, 3);
      if (!DeleteThrough(W, u'_')) W.clear();
    }
    R = UnicodeLower(R);
    if (acceptable(R)) return R;
  }

  const size_t dot = N.find(u'.');
  const size_t P = dot == String::npos ? 0 : dot + 1;  // 1-based position of the point
  // Grows the start of the unqualified name from three characters: customers tries "cus", "cust",
  // "custo". The upper bound lets a two-letter name through whole, while a one-letter name skips
  // the loop.
  for (size_t i = 3; i + P <= N.size() + 1; ++i) {
    const String R = Lettered(UnicodeLower(N.substr(P, i)));
    if (acceptable(R)) return R;
  }

  // A one-letter table "a" ends up as "a1", or "a2" if that is taken. The loop ends because the
  // tables hold a limited number of aliases.
  const String B = Lettered(UnicodeLower(N.substr(0, 3)));
  for (int64_t c = 1;; ++c) {
    const String R = B + IntToStr(c);
    if (acceptable(R)) return R;
  }
}

// --- TDMSchema: quoting --------------------------------------------------------------------

String TDMSchema::Quote(StringView s) const {
  return FAdapter ? FAdapter->Quote(s) : DMQuoteDouble(s);
}

String TDMSchema::QuoteName(StringView s) const {
  return FAdapter ? FAdapter->QuoteName(s) : DMQuoteDouble(s);
}

// Plain means ASCII letters, digits and "_", not starting with a digit, and no reserved word:
// "order date" and "2nd" need quotes, as does a name with letters of another alphabet. An empty
// name gives false.
bool TDMSchema::NeedQuote(StringView s) {
  if (s.empty()) return false;
  auto letter = [](Char c) { return IsAsciiLetter(c) || c == u'_'; };
  if (!letter(s[0])) return true;
  for (size_t i = 1; i < s.size(); ++i)
    if (!letter(s[i]) && !(s[i] >= u'0' && s[i] <= u'9')) return true;
  return IsSQLReservedWord(s);
}

// A name quoted already is passed through, so calling this twice does no harm.
String TDMSchema::SafeFieldName(StringView FieldName) {
  if (DMIsQuotedName(FieldName) || !NeedQuote(FieldName)) return String(FieldName);
  return DMQuoteDouble(FieldName);
}

// Ignores case by raising s to upper case, which relies on the word text being in upper case.
bool TDMSchema::IsSQLReservedWord(StringView s) {
  if (s.empty()) return false;
  static const StringView text(DMReservedWordText);
  // One word: a hashed lookup of the text's words (aliases try many names).
  static const std::unordered_set<String> words = [] {
    std::unordered_set<String> w;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(u' ', start);
      if (end == StringView::npos) end = text.size();
      // Skips the empty pieces that several blanks in a row would give.
      if (end > start) w.emplace(text.substr(start, end - start));
      start = end + 1;
    }
    return w;
  }();
  const String upper = UnicodeUpper(s);
  if (upper.find(u' ') == String::npos) return words.count(upper) != 0;
  // Several words match where they stand side by side in the text.
  return text.find(u" " + upper + u" ") != StringView::npos;
}

// --- the default schema ---------------------------------------------------------------------

namespace {
std::mutex gDefaultSchemaLock;
// Atomic so that DefaultDMSchema can read it without the lock; the lock only orders the writers.
std::atomic<TDMSchema*> gDefaultSchema{nullptr};
// Owns the default schema; at exit it is unpublished before it is freed.
struct DefaultSchemaOwner {
  std::unique_ptr<TDMSchema> Schema;
  ~DefaultSchemaOwner() {
    gDefaultSchema.store(nullptr, std::memory_order_release);
    Schema.reset();
  }
};
DefaultSchemaOwner& DefaultSchemaSlot() {
  // The pool the schema leaves when freed at exit is made first, so it is freed after.
  SchemaPool();
  static DefaultSchemaOwner s;
  return s;
}
}  // namespace

// The caller does not own the result, and SetDefaultDMSchema frees it when it installs another
// schema.
TDMSchema* DefaultDMSchema() {
  return gDefaultSchema.load(std::memory_order_acquire);
}

void SetDefaultDMSchema(std::unique_ptr<TDMSchema> ASchema) {
  // Declared outside the locked block, so the former schema is freed after the lock is released;
  // its destructor may wait for a reload thread and takes the pool's lock.
  std::unique_ptr<TDMSchema> old;
  {
    std::lock_guard lock(gDefaultSchemaLock);
    // The new pointer is published before the former schema is freed. A null argument leaves the
    // program without a default schema.
    gDefaultSchema.store(ASchema.get(), std::memory_order_release);
    old = std::exchange(DefaultSchemaSlot().Schema, std::move(ASchema));
  }
}

// --- the schema of a provider pool ---------------------------------------------------------
// (the pool owns the schema its providers share, so what builds and frees it lives here)

TDMProviderPool::TDMProviderPool(CDMProvider AProviderClass, String AConnection,
                                 TDMProviderType AProviderType, String AConnectionOptions)
    : FProviderType(AProviderType),
      FConnectionString(std::move(AConnection)),
      FConnectionOptions(std::move(AConnectionOptions)),
      FProviderClass(std::move(AProviderClass)),
      FLastExpiredCheck(Now()) {}

TDMProviderPool::~TDMProviderPool() = default;

TDMSchema& TDMProviderPool::Schema() {
  // Held during the whole load: threads that ask at the same time wait and then share the one
  // schema.
  std::lock_guard lock(FSection);
  if (!FSchema) {
    std::unique_ptr<TDMSchema> schema;
    if (FProviderType == TDMProviderType::VirtualDB) {
      if (!VirtualDBFactories().Schema)
        throw EDMException(u"The virtual database is not available");
      schema = VirtualDBFactories().Schema();
    } else
      schema = std::make_unique<TDMSchema>(
          u"",
          FProviderClass(FConnectionString, FProviderType, FConnectionOptions, dtmReadCommited),
          nullptr);
    // Loaded before it is stored, so callers get a filled schema, and after a failure FSchema is
    // still null and the next call tries again.
    schema->Reload();
    FSchema = std::move(schema);
  }
  return *FSchema;
}

// --- the dictionary of a schema's tables -----------------------------------------------------

String TDMSchemaTablesDictionary::GetList(const std::vector<String>&, const String&, int32_t,
                                          const String& Template, const String& Selected,
                                          const String& SelectedTemplate) {
  THtTemplate plain(Template);
  // Without a template of their own, selected tables look like the others.
  THtTemplate selected(SelectedTemplate.empty() ? Template : SelectedTemplate);
  // Commas at both ends let whole names be compared: with "orders,items" selected, ",order," is
  // not found in ",orders,items,". Names must match in case and stand without blanks around the
  // commas.
  const String chosen = u"," + Selected + u",";
  String r;
  for (TDMTable* t : FOwner->Tables().Items()) {
    auto vars = [t](THtTemplate*, THtTemplateContext*, StringView name, String& res) {
      if (name == u"id") {
        res = t->Name();
      } else if (name == u"name") {
        res = t->Name() + u" " + t->Description();
      } else if (name == u"icon") {
        res = u"table";
      } else {
        // False tells the template that this name is not one of the variables supplied here.
        return false;
      }
      return true;
    };
    const bool isSelected =
        !Selected.empty() && chosen.find(u"," + t->Name() + u",") != String::npos;
    r += (isSelected ? selected : plain).ThreadSafeRender(nullptr, nullptr, vars);
  }
  return r;
}

}  // namespace ht
