/*
 * Runs SELECT text over registered row sources: the provider keeps the sources in a list, the
 * adapter turns each into a table with fields, and the query executes over the schema and copies
 * its result into a data set. RegisterSQL feeds the same list from another database by wrapping an
 * open result as a source. Cursors over one data set share its single position, so each remembers
 * its own row number and moves the set back before it reads. A source must reach the provider
 * before its table is loaded or its fields are read, because the adapter looks it up there by
 * name.
 */
#include "sql/sources/dm_virtual.h"

#include "core/values/format.h"
#include "sql/execution/sql_select.h"
#include "sql/sources/result_export.h"

namespace ht {

// --- TDMDatasetSource ------------------------------------------------------------------------

TDMDatasetSource::TDMDatasetSource(std::shared_ptr<DataSet> ADataset)
    : FDataset(std::move(ADataset)) {
  if (!FDataset) throw EDMException(u"Data set source without a data set");
  if (!FDataset->Active()) FDataset->Open();
  First();
}

// Record numbers start at 1 and FRow at 0. With no current row (-1) the data set is left where it
// stands, and a set already on the right record is not moved.
void TDMDatasetSource::Reposition() {
  if (FRow >= 0 && FDataset->RecNo() != FRow + 1) FDataset->SetRecNo(FRow + 1);
}

int32_t TDMDatasetSource::FindField(const String& Name) {
  return FDataset->FindField(Name);
}

bool TDMDatasetSource::Eof() {
  return FEof;
}

void TDMDatasetSource::First() {
  FDataset->First();
  FEof = FDataset->Eof();
  FRow = FEof ? -1 : FDataset->RecNo() - 1;
}

bool TDMDatasetSource::Next() {
  if (FEof) return false;
  // A clone may have moved the shared set. With this cursor on row 2 and the set on record 8, it
  // goes back to record 3, so the step lands on record 4 and FRow becomes 3.
  Reposition();
  FDataset->Next();
  if (FDataset->Eof()) {
    FEof = true;
    FRow = -1;
    return false;
  }
  FRow = FDataset->RecNo() - 1;
  return true;
}

void TDMDatasetSource::GetFieldValue(int32_t Index, Variant& Res) {
  if (FRow < 0 || Index < 0 || Index >= FDataset->FieldCount()) {
    Res = Variant::Null();
    return;
  }
  Reposition();
  Res = FDataset->Value(Index);
  switch (FDataset->FieldType(Index)) {
    case ftString:
    case ftMemo:
    case ftWideString:
    case ftWideMemo:
      // Text columns hand out strings even when the data set stores another kind of value; null
      // and empty values pass unchanged, so they are not turned into text.
      if (!Res.IsEmptyOrNull() && !Res.IsString()) Res = Variant(Res.AsString());
      break;
    default:
      break;
  }
}

IDMDatasourcePtr TDMDatasetSource::Clone(std::span<const Variant>, bool) {
  // The constructor calls First, which moves the shared data set; this cursor finds its row again
  // through Reposition.
  return std::make_shared<TDMDatasetSource>(FDataset);
}

void TDMDatasetSource::SetRow(int32_t ARow) {
  const int32_t count = FDataset->RecordCount();
  // A negative count means the number of rows is not known. The move is then tried and RecNo tells
  // below whether the row exists.
  if (ARow < 0 || (count >= 0 && ARow >= count)) {
    FRow = -1;
    // SetRow(-1) leaves no current row without being at the end, while a number past the last row
    // counts as the end.
    FEof = ARow >= 0;
    return;
  }
  FDataset->SetRecNo(ARow + 1);
  if (FDataset->RecNo() == ARow + 1) {
    FRow = ARow;
    FEof = false;
  } else {
    FRow = -1;
    FEof = true;
  }
}

std::vector<uint8_t> TDMDatasetSource::SavePosition() {
  // Without this the bookmark could mark the row a clone moved the set to.
  Reposition();
  return FDataset->Bookmark();
}

void TDMDatasetSource::RestorePosition(std::span<const uint8_t> Value) {
  FDataset->GotoBookmark(Value);
  FRow = FDataset->RecNo() - 1;
  FEof = false;
}

// --- TDMVirtualDBProvider --------------------------------------------------------------------

TDMVirtualDBProvider::TDMVirtualDBProvider() : TDMProvider(u"", TDMProviderType::VirtualDB) {}

std::unique_ptr<TDMQuery> TDMVirtualDBProvider::CreateQuery(bool, bool) {
  auto* s = dynamic_cast<TDMVirtualSchema*>(FSchema);
  if (!s) throw EDMException(u"Invalid class typecast");
  return std::make_unique<TDMVirtualQuery>(s);
}

IDMDatasourcePtr TDMVirtualDBProvider::GetDatasource(const String& ATableName) {
  const String upper = UnicodeUpper(ATableName);
  for (const Entry& e : FDatasources)
    if (e.Name == upper) return e.Datasource;
  throw EDMException(Format(u"Table %s not found", {ATableName}));
}

void TDMVirtualDBProvider::ExecuteScript(const String&) {
  throw EDMException(u"ExecuteScript is not supported for Virtual databse");
}

void TDMVirtualDBProvider::RegisterDatasource(const String& AName, IDMDatasourcePtr ADatasource) {
  const String upper = UnicodeUpper(AName);
  for (Entry& e : FDatasources)
    if (e.Name == upper) {
      // The entry keeps its place in the list, and so its place in the table order. Readers that
      // already hold the old source keep it alive through their own pointer.
      e.Datasource = std::move(ADatasource);
      return;
    }
  FDatasources.push_back({upper, std::move(ADatasource)});
}

// --- TDMVirtualDBAdapter ---------------------------------------------------------------------

namespace {

TDMVirtualDBProvider& VirtualProviderOf(TDMSchema* S) {
  auto* p = S ? dynamic_cast<TDMVirtualDBProvider*>(&S->Provider()) : nullptr;
  if (!p) throw EDMException(u"Invalid class typecast");
  return *p;
}

}  // namespace

void TDMVirtualDBAdapter::GetTableList() {
  for (const auto& e : VirtualProviderOf(FSchema).Datasources())
    TDMTable::Create(e.Name, u"", FSchema, tkTable);
}

void TDMVirtualDBAdapter::GetTableFields(TDMTable* T, TDMFieldList& FL) {
  IDMDatasourcePtr ds = VirtualProviderOf(FSchema).GetDatasource(T->Name());
  // An unknown name has already raised in GetDatasource; this catches an entry registered on the
  // provider with a null source.
  if (!ds) throw EDMException(Format(u"Table %s not found", {T->Name()}));
  // Fields are made for the columns the source knows at this moment; it is not asked to add the
  // others it could list.
  const int32_t n = ds->FieldCount();
  for (int32_t i = 0; i < n; ++i) FL.Add(new TDMField(T, ds->FieldName(i), ds->FieldType(i)));
}

std::unique_ptr<TDMAdapter> CreateVirtualDBAdapter() {
  return std::make_unique<TDMVirtualDBAdapter>();
}

namespace {
// Installs the virtual database in the schema layer below at start-up.
const bool kVirtualDBInstalled = [] {
  // Runs during static initialization. A schema made by this factory has no master provider, so
  // RegisterSQL raises on it.
  SetVirtualDBFactories({&CreateVirtualDBAdapter, []() -> std::unique_ptr<TDMSchema> {
                           return std::make_unique<TDMVirtualSchema>();
                         }});
  return true;
}();
}  // namespace

// --- TDMVirtualQuery -------------------------------------------------------------------------

TDMVirtualQuery::TDMVirtualQuery(TDMVirtualSchema* ASchema)
    : TDMQuery(&ASchema->Provider()), FSchema(ASchema) {}

DataSet* TDMVirtualQuery::Dataset() {
  if (!FDataset) throw EDMException(u"Query not executed");
  return FDataset.get();
}

TDMQuery& TDMVirtualQuery::SelectWP(std::span<const Variant> Params, const String& ASQL) {
  if (!ASQL.empty()) FSQL = ASQL;
  // The earlier data set is destroyed here, before the new text is parsed, so a pointer taken from
  // Dataset() before this call is no longer valid even when the query fails.
  FDataset = std::make_unique<THtVirtualMemDataset>();
  FDataset->Open();
  // Run as the facade runs a query over a schema (the facade stands above).
  auto q = std::make_shared<TSQLSelectQuery>(nullptr);
  q->SetDMSchema(FSchema);
  q->ParseSQL(FSQL, TSQLDialectAll::Class(), false);
  BindSQLParams(q->Params(), Params);
  IHtSQLResult r = ExecuteSQLResult(std::move(q));
  ToDataset(*r, *FDataset);
  return *this;
}

// --- TDMVirtualSchema ------------------------------------------------------------------------

TDMVirtualSchema::TDMVirtualSchema(IDMProviderPtr AProvider)
    : TDMSchema(u"", std::make_unique<TDMVirtualDBProvider>(),
                std::make_unique<TDMVirtualDBAdapter>()),
      FMasterProvider(std::move(AProvider)) {}

TDMVirtualSchema::~TDMVirtualSchema() = default;

TDMVirtualDBProvider& TDMVirtualSchema::VirtualProvider() {
  return VirtualProviderOf(this);
}

TDMTable* TDMVirtualSchema::RegisterDatasource(const String& AName, IDMDatasourcePtr ADatasource) {
  if (!ADatasource) throw EDMException(Format(u"Table %s has no row source", {AName}));
  // Must be read before Tables(), which may load the schema and change the answer.
  const bool wasLoaded = Loaded();
  // Comes before any table work: both a first load and GetTableFields fetch the source from the
  // provider's list.
  VirtualProvider().RegisterDatasource(AName, ADatasource);
  TDMTableList& tables = Tables();  // a first load already makes the table
  if (TDMTable* t = tables.Find(AName)) {
    if (wasLoaded) {
      // The table stood for an earlier source: it takes the new one and its fields.
      t->Fields().Clear();
      t->SetDatasource(ADatasource);
      Adapter()->GetTableFields(t, t->Fields());
    }
    return t;
  }
  TDMTable* t = TDMTable::Create(AName, u"", this, tkTable);
  t->SetDatasource(ADatasource);
  t->SetAlias(CreateTableAlias(t));
  Adapter()->GetTableFields(t, t->Fields());
  return t;
}

TDMTable* TDMVirtualSchema::RegisterSQL(const String& Name, const String& SQL,
                                        std::span<const Variant> Params) {
  if (!FMasterProvider) throw EDMException(u"No DMProvider available");
  // The open result stays with the sources that read it, and the master
  // provider with the query.
  struct Holder {
    // Members are destroyed in reverse order, so the query goes before the provider that created
    // it.
    IDMProviderPtr Master;
    std::unique_ptr<TDMQuery> Query;
  };
  auto h = std::make_shared<Holder>();
  h->Master = FMasterProvider;
  // Not unidirectional, because TDMDatasetSource goes back to rows by number.
  h->Query = FMasterProvider->CreateQuery(false, false);
  h->Query->SelectWP(Params, SQL);
  DataSet* d = h->Query->Dataset();
  if (!d) throw EDMException(u"Query not executed");
  // The inner pointer refers to the data set but shares ownership of the holder, so the query and
  // its provider live until the last source or clone over the result is released.
  return RegisterDatasource(Name,
                            std::make_shared<TDMDatasetSource>(std::shared_ptr<DataSet>(h, d)));
}

void TDMVirtualSchema::RegisterQuery(const String& SQL, const String& TableName,
                                     const String& TableDescription) {
  TSQLSelectQuery q(nullptr);
  q.SetDMSchema(this);
  q.ParseSQL(SQL, TSQLDialectAll::Class());
  // Text without a statement declares nothing and raises nothing here.
  if (q.Statements.empty()) return;
  // The fields are worked out before the table exists, so a failure leaves no
  // half-declared table behind.
  struct Decl {
    String Name, Description;
    TFieldType DataType;
  };
  std::vector<Decl> decls;
  for (int32_t i = 0; i < q.Statements[0]->Columns.Count(); ++i) {
    TSQLColumn& c = q.Statements[0]->Columns[i];
    decls.push_back({c.ColumnName(), c.Description(), c.DataType()});
  }
  TDMTable* t = TDMTable::Create(TableName, TableDescription, this, tkTable);
  for (const Decl& d : decls)
    t->Fields().Add(new TDMField(t, d.Name, d.DataType, 0, 0, 0, false, d.Description));
}

// For data.items the full name is tried first, then the nested source "items" of table data. A
// nested source that is found is registered under the full name, so the next lookup ends at the
// first step.
TDMTable* TDMVirtualSchema::FindTable(StringView TableName, StringView SchemaName) {
  TDMTableList& list = Tables();
  if (!SchemaName.empty()) {
    const String full = String(SchemaName) + u"." + String(TableName);
    if (TDMTable* t = list.Find(full)) return t;
    if (TDMTable* owner = list.Find(SchemaName))
      if (IDMDatasourcePtr ds = owner->Datasource())
        if (IDMDatasourcePtr nested = ds->GetNestedDatasource(String(TableName)))
          return RegisterDatasource(full, nested);
  }
  // Also reached when the qualifier led nowhere: x.items without a table x finds a plain table
  // items, if there is one.
  return list.Find(TableName);
}

std::shared_ptr<TDMVirtualSchema> SingleSourceSchema(IDMDatasourcePtr ASource, bool AReload) {
  auto s = std::make_shared<TDMVirtualSchema>();
  s->RegisterDatasource(u"data", std::move(ASource));
  if (AReload) s->Reload();
  return s;
}

}  // namespace ht
