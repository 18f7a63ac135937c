// The virtual database: an in-memory schema whose tables are row sources
// registered under a name. TDMVirtualSchema is a complete schema (provider type
// VirtualDB) whose provider keeps the sources and whose adapter turns them into
// tables and fields; TDMDatasetSource reads a DataSet as a row source. The schema
// layer below creates the VirtualDB adapter and schema through the factories this
// unit installs at start-up.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "sql/schema/dm_adapter.h"
#include "sql/schema/dm_provider.h"
#include "sql/schema/dm_schema.h"
#include "sql/schema/row_source.h"
#include "sql/sources/mem_dataset.h"

namespace ht {

class TDMVirtualSchema;

// A row source over a DataSet. Each source (and each clone) keeps its own row
// and moves the shared data set back to it before reading.
class TDMDatasetSource : public IDMDatasource {
 public:
  // The source shares the data set: it stays alive while any clone lives.
  explicit TDMDatasetSource(std::shared_ptr<DataSet> ADataset);

  int32_t FindField(const String& Name) override;
  bool Eof() override;
  void First() override;
  bool Next() override;
  int32_t FieldCount() override { return FDataset->FieldCount(); }
  String FieldName(int32_t Index) override { return FDataset->FieldName(Index); }
  TFieldType FieldType(int32_t Index) override { return FDataset->FieldType(Index); }
  int32_t FieldSize(int32_t Index) override { return FDataset->FieldSize(Index); }
  void GetFieldValue(int32_t Index, Variant& Res) override;
  void GetFunctionValue(int32_t Index, std::span<const Variant>, Variant& Res) override {
    GetFieldValue(Index, Res);
  }
  int32_t RecordCount() override { return FDataset->RecordCount(); }
  IDMDatasourcePtr GetNestedDatasource(const String&) override { return nullptr; }
  bool IsNested() override { return false; }
  IDMDatasourcePtr Clone(std::span<const Variant>, bool) override;
  // The data set's current row (which another clone may have moved).
  int32_t Row() override { return FDataset->RecNo() - 1; }
  void SetRow(int32_t ARow) override;
  void AddAllFields() override {}

  std::vector<uint8_t> SavePosition();
  void RestorePosition(std::span<const uint8_t> Value);

 private:
  void Reposition();
  std::shared_ptr<DataSet> FDataset;
  int32_t FRow = -1;
  bool FEof = true;
};

class TDMVirtualDBProvider : public TDMProvider {
 public:
  TDMVirtualDBProvider();
  void Connect() override {}
  // A TDMVirtualQuery over the owning virtual schema (flags ignored).
  std::unique_ptr<TDMQuery> CreateQuery(bool AForUpdate, bool AUnidirectional) override;
  // The source registered under the name (any case); "Table %s not found".
  IDMDatasourcePtr GetDatasource(const String& ATableName) override;
  // "ExecuteScript is not supported for Virtual databse".
  void ExecuteScript(const String& AScript) override;
  void CreateDatabase(const String&) override {}

  // Registers a source under AName; a source already registered under that
  // name (any case) is replaced.
  void RegisterDatasource(const String& AName, IDMDatasourcePtr ADatasource);
  struct Entry {
    String Name;  // upper-cased
    IDMDatasourcePtr Datasource;
  };
  const std::vector<Entry>& Datasources() const { return FDatasources; }

 private:
  std::vector<Entry> FDatasources;
};

class TDMVirtualDBAdapter : public TDMAdapter {
 public:
  // One table per registered source, named by the upper-cased name.
  void GetTableList() override;
  // One field per column of the table's source; "Table %s not found".
  void GetTableFields(TDMTable* T, TDMFieldList& FL) override;
  void GetAllForeignKeys() override {}
  void GetAllPrimaryKeys() override {}
  void GetAllIndexes() override {}
  void GetAllSequences() override {}
};

// The query of the virtual database: runs SELECT text over its schema into an
// in-memory data set. Statements without a result are ignored.
class TDMVirtualQuery : public TDMQuery {
 public:
  explicit TDMVirtualQuery(TDMVirtualSchema* ASchema);
  // "Query not executed" before the first SelectWP.
  DataSet* Dataset() override;
  String SQL() const override { return FSQL; }
  void SetSQL(const String& s) override { FSQL = s; }
  TDMQuery& ExecWP(std::span<const Variant>, const String&) override { return *this; }
  // An empty ASQL runs the previous text again, into a fresh data set.
  TDMQuery& SelectWP(std::span<const Variant> Params, const String& ASQL = {}) override;

 private:
  String FSQL;
  std::unique_ptr<THtVirtualMemDataset> FDataset;
  TDMVirtualSchema* FSchema;
};

class TDMVirtualSchema : public TDMSchema {
 public:
  // AProvider (may be null) is the database whose results RegisterSQL reads.
  explicit TDMVirtualSchema(IDMProviderPtr AProvider = nullptr);
  ~TDMVirtualSchema() override;

  TDMVirtualDBProvider& VirtualProvider();
  // Registers the source and returns its table. A new name gets a table named
  // as written (a later Reload upper-cases it); a name already registered gets
  // the new source, and its table the new source's fields.
  TDMTable* RegisterDatasource(const String& AName, IDMDatasourcePtr ADatasource);
  // Runs SQL on the master provider with positional Params and registers the
  // open result as table Name; "No DMProvider available" without a master.
  TDMTable* RegisterSQL(const String& Name, const String& SQL, std::span<const Variant> Params);
  // Declares a table whose fields are the select-list columns of the first
  // SELECT of SQL (no rows, so selecting from it fails). Parse errors and an
  // existing table of that name are raised; nothing is declared then.
  void RegisterQuery(const String& SQL, const String& TableName, const String& TableDescription);
  // Also opens nested sources: data.items is the source data's nested items.
  TDMTable* FindTable(StringView TableName, StringView SchemaName = {}) override;

 private:
  IDMProviderPtr FMasterProvider;
};

// The in-memory schema of a query over one row source: the source registered as
// table "data", then (with AReload) a reload, which names it DATA with alias dat.
// The schema holds the source; releasing the schema releases the source.
std::shared_ptr<TDMVirtualSchema> SingleSourceSchema(IDMDatasourcePtr ASource, bool AReload);

// The adapter of the VirtualDB provider type.
std::unique_ptr<TDMAdapter> CreateVirtualDBAdapter();

}  // namespace ht
