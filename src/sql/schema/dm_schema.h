// sql/schema is the layer of SQL above the language (ht_sql_schema): the
// row-source contract, the schema model, dictionaries, providers and their
// queries, adapters and the six server adapters. It sees the language and not the
// execution or the sources; the virtual database above reaches it through the
// factories it installs at start-up (dm_adapter.h).
//
// The schema model: tables with their fields, keys and indexes, sequences, and
// the schema that owns them, with its naming and quoting rules.
//
// Ownership: a schema owns its tables and sequences; a table owns its fields,
// indexes, foreign keys and primary-key index. Index and key field lists never
// own their fields. Objects are created through their Create functions, which
// attach them to their owner and return an observing pointer.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "core/base/enum_set.h"
#include "core/base/exception.h"
#include "core/base/string.h"
#include "sql/language/field_type.h"
#include "sql/language/sql_types.h"
#include "sql/schema/dm_dictionary.h"
#include "sql/schema/dm_provider.h"
#include "sql/schema/row_source.h"

namespace ht {

// The exception of the schema layer (fixed English messages).

class THtXMLNode;
class TDMSchema;
class TDMTable;
class TDMField;
class TDMIndex;
class TDMForeignKey;
class TDMSequence;

enum TDMTableKind : uint8_t { tkTable, tkView, tkProc };
enum TDMTriggerPosition : uint8_t {
  tpBeforeInsert,
  tpAfterInsert,
  tpBeforeUpdate,
  tpAfterUpdate,
  tpBeforeDelete,
  tpAfterDelete,
};

// A list of fields, owning or not (chosen at creation).
class TDMFieldList {
 public:
  TDMFieldList(bool AOwnsObjects, TDMSchema* ASchema) : FOwns(AOwnsObjects), FSchema(ASchema) {}
  ~TDMFieldList();
  TDMFieldList(const TDMFieldList&) = delete;
  TDMFieldList& operator=(const TDMFieldList&) = delete;

  void Add(TDMField* F) { FItems.push_back(F); }
  int32_t Count() const { return int32_t(FItems.size()); }
  // Raises EListError for an index outside the list.
  TDMField* operator[](int32_t i) const;
  // Removes F (freeing it when the list owns its fields).
  void Remove(TDMField* F);
  // Empties the list (freeing the fields when owning).
  void Clear();
  // The first field named FieldName, any case; nullptr when none.
  TDMField* FindField(StringView FieldName) const;
  // The names joined by ADelimiter.
  String AsString(StringView ADelimiter) const;
  // The same with each name quoted by the schema (or in double quotes, inner
  // double quotes doubled, without a schema).
  String AsQuotedString(StringView ADelimiter) const;
  std::span<TDMField* const> Items() const { return FItems; }

 private:
  bool FOwns;
  TDMSchema* FSchema;
  std::vector<TDMField*> FItems;
};

class TDMField {
 public:
  TDMField(TDMTable* AOwner, String AName, TFieldType ADataType, int32_t ASize = 0,
           int32_t APrecision = 0, int32_t AScale = 0, bool ANotNull = false,
           String ADescription = {}, String ADefaultValue = {}, String ACalculated = {},
           String ACharSet = {});

  const String& Name() const { return FName; }
  TFieldType DataType() const { return FDataType; }
  int32_t Size() const { return FSize; }
  int32_t Precision() const { return FPrecision; }
  int32_t Scale() const { return FScale; }
  const String& Description() const { return FDescription; }
  // Stores the text and writes it to the database through the adapter.
  void SetDescription(const String& Value);
  const String& DefaultValue() const { return FDefaultValue; }
  const String& Calculated() const { return FCalculated; }
  const String& Charset() const { return FCharset; }
  const String& NativeSQLType() const { return FNativeSQLType; }
  void SetNativeSQLType(String s) { FNativeSQLType = std::move(s); }
  bool IsNotNull() const { return FNotNull; }
  TDMTable* Table() const { return FTable; }
  String TableName() const;
  String FullName() const;
  // The name in double quotes (inner ones doubled) when it is reserved or holds a
  // blank, else the name.
  String SafeName() const;
  // The name quoted by the schema.
  String QuotedName() const;

  TDMForeignKey* ForeignKey() const;
  TDMIndex* PrimaryKey() const;
  bool IsPrimaryKey() const;
  bool IsInPrimaryKey() const { return PrimaryKey() != nullptr; }
  bool IsForeignKey() const { return ForeignKey() != nullptr; }
  bool IsIndexed() const;
  bool IsReadonly() const { return !FCalculated.empty(); }
  bool IsNumeric() const;
  bool IsFloat() const;
  bool IsDateTime() const;
  bool IsText() const;
  int32_t VisualLength() const;
  String SQLType() const;
  bool HasRelationWith(const TDMField* F) const;
  // The longest text seen in the field's content (0 when not measured).
  int32_t MaxDataLength() const { return FMaxDataLength; }
  void SetMaxDataLength(int32_t n) { FMaxDataLength = n; }
  // What profiling found in the content: its kind ("html", a picture's media type,
  // ...), the number of distinct values (0 until profiled, -1 when not counted),
  // their share of the rows in percent and the values themselves.
  const String& ContentType() const { return FContentType; }
  void SetContentType(String s) { FContentType = std::move(s); }
  int32_t UniqueValuesCount() const { return FUniqueValuesCount; }
  void SetUniqueValuesCount(int32_t n) { FUniqueValuesCount = n; }
  float UniqueValuesPercent() const { return FUniqueValuesPercent; }
  void SetUniqueValuesPercent(float p) { FUniqueValuesPercent = p; }
  const String& UniqueValues() const { return FUniqueValues; }
  void SetUniqueValues(String s) { FUniqueValues = std::move(s); }

 private:
  int32_t FMaxDataLength = 0;
  String FContentType, FUniqueValues;
  int32_t FUniqueValuesCount = 0;
  float FUniqueValuesPercent = 0;
  String FName, FDescription, FCalculated, FDefaultValue, FNativeSQLType, FCharset;
  TFieldType FDataType;
  int32_t FSize, FPrecision, FScale;
  bool FNotNull;
  TDMTable* FTable;
};

class TDMIndex {
 public:
  enum TFlag : uint8_t { Primary, Foreign, Unique, Descending };
  using TFlags = EnumSet<TFlag, 8>;

  TDMIndex(TDMTable* ATable, String AName, String AExpression = {});
  TDMTable* Table() const { return FTable; }
  TDMFieldList& Fields() { return FFields; }
  const TDMFieldList& Fields() const { return FFields; }
  const String& Name() const { return FName; }
  TFlags Flags() const { return FFlags; }
  void SetFlags(TFlags f) { FFlags = f; }
  bool Active() const { return FActive; }
  void SetActive(bool a) { FActive = a; }
  const String& Expression() const { return FExpression; }
  // The element of the schema's XML form, named AElementName (PRIMARY_KEY or INDEX).
  std::unique_ptr<THtXMLNode> AsXMLNode(StringView AElementName) const;

 private:
  TDMTable* FTable;
  TFlags FFlags;
  String FName;
  TDMFieldList FFields{false, nullptr};
  bool FActive = true;
  String FExpression;
};

class TDMForeignKey {
 public:
  enum TFKAction : uint8_t { faNoAction, faCascade, faSetNull, faSetDefault };

  // Creates the key and appends it to ATable's foreign keys.
  static TDMForeignKey* Create(TDMTable* ATable, String AName, TFKAction AOnDelete = faNoAction,
                               TFKAction AOnUpdate = faNoAction);
  // "NO ACTION", "CASCADE", "SET NULL", "SET DEFAULT"; else "Unknown action %s".
  static TFKAction StringtoAction(StringView s);

  const String& Name() const { return FName; }
  TDMTable* Table() const { return FTable; }
  TDMTable* FKTable() const { return FFKTable; }
  void SetFKTable(TDMTable* T) { FFKTable = T; }
  TDMFieldList& Fields() { return FFields; }
  TDMFieldList& FKFields() { return FFKFields; }
  const TDMFieldList& Fields() const { return FFields; }
  const TDMFieldList& FKFields() const { return FFKFields; }
  TFKAction OnUpdate() const { return FOnUpdate; }
  TFKAction OnDelete() const { return FOnDelete; }
  // The FK element of the schema's XML form.
  std::unique_ptr<THtXMLNode> AsXMLNode() const;

  TDMForeignKey(TDMTable* ATable, String AName, TFKAction AOnDelete, TFKAction AOnUpdate);

 private:
  String FName;
  TDMTable* FTable;
  TDMTable* FFKTable = nullptr;
  TDMFieldList FFields{false, nullptr};
  TDMFieldList FFKFields{false, nullptr};
  TFKAction FOnUpdate, FOnDelete;
};

class TDMTable {
 public:
  // Creates the table and adds it to the schema; "Table %s already exists" when
  // the schema has a table of that name (any case).
  static TDMTable* Create(String AName, String ADescription, TDMSchema* ASchema,
                          TDMTableKind AKind = tkTable);
  ~TDMTable();

  const String& Name() const { return FName; }
  void SetName(String n) { FName = std::move(n); }
  const String& Description() const { return FDescription; }
  const String& Alias() const { return FAlias; }
  void SetAlias(String a) { FAlias = std::move(a); }
  const String& TableType() const { return FTableType; }
  void SetTableType(String t) { FTableType = std::move(t); }
  TDMTableKind Kind() const { return FKind; }
  TDMSchema* Schema() const { return FSchema; }
  TDMFieldList& Fields() { return FFields; }
  const TDMFieldList& Fields() const { return FFields; }
  std::vector<std::unique_ptr<TDMIndex>>& Indexes() { return FIndexes; }
  const std::vector<std::unique_ptr<TDMIndex>>& Indexes() const { return FIndexes; }
  std::vector<std::unique_ptr<TDMForeignKey>>& ForeignKeys() { return FForeignKeys; }
  const std::vector<std::unique_ptr<TDMForeignKey>>& ForeignKeys() const { return FForeignKeys; }
  TDMIndex* PrimaryKey() const { return FPrimaryKeyIndex.get(); }
  void SetPrimaryKey(std::unique_ptr<TDMIndex> I) { FPrimaryKeyIndex = std::move(I); }
  int32_t RecordCount() const { return FRecordCount; }
  void SetRecordCount(int32_t n) { FRecordCount = n; }
  // The row source of the table: asked of the schema's provider on first use.
  IDMDatasourcePtr Datasource();
  void SetDatasource(IDMDatasourcePtr d) {
    FDatasource = std::move(d);
    FDatasourceFetched = true;
  }

  // Appends a field created here (the table owns it).
  TDMField* AddFieldObject(String AName, TFieldType ADataType, int32_t ASize = 0,
                           int32_t APrecision = 0, int32_t AScale = 0, bool ANotNull = false);
  // The field of that name (any case); else, from the row source, a field of
  // size 1 for a column it knows; else nullptr.
  TDMField* FindField(StringView FieldName);
  // The field from the field list only; "Field %s not found in table %s".
  TDMField* FieldbyName(StringView FieldName) const;
  bool HasField(StringView FieldName) { return FindField(FieldName) != nullptr; }
  String FullName() const;
  // Independent of the schema: main.orders -> main."orders", orders -> "orders".
  String QuotedName() const;
  // ALTER TABLE ... ADD through the provider; the fields and every table's keys
  // are reloaded. The default goes in unchanged only when it is one well-formed
  // single-quoted literal; any other text becomes one (inner quotes doubled).
  TDMField* AddField(const String& AName, const String& ANativeType, bool ANotNull,
                     const String& ADefault);
  // ALTER TABLE ... DROP COLUMN; "Field %s not found in table %s" for a name
  // the table lacks. Keys and indexes are reloaded, so none lists the field.
  void DeleteField(const String& AName);
  void LoadFields();
  // CREATE INDEX through the adapter's text; the index joins the list on success.
  // An empty name is generated. The text form names the fields comma-separated.
  TDMIndex* AddIndex(std::span<TDMField* const> AIndexFields, const String& IndexName = {});
  TDMIndex* AddIndex(const String& AIndexFields, const String& IndexName = {});
  // A foreign key to FKTable's primary key through the adapter's text; on
  // failure the key is removed again.
  TDMForeignKey* AddForeignKey(std::span<TDMField* const> FKFields, TDMTable* FKTable,
                               const String& FKName = {},
                               TDMForeignKey::TFKAction ADeleteAction = TDMForeignKey::faNoAction,
                               TDMForeignKey::TFKAction AUpdateAction = TDMForeignKey::faNoAction);
  void AddAutoincrementTrigger(TDMSequence* SQ);
  // Stores the text and writes it to the database through the adapter.
  void SetDescription(const String& Value);
  // The tables this one refers to, then those referring to it (each once).
  const std::vector<TDMTable*>& RelatedTables();
  // The tables referring to this one (each once).
  const std::vector<TDMTable*>& ReferencedTables();
  bool HasRelationWith(TDMTable* T) {
    const auto& r = RelatedTables();
    return std::find(r.begin(), r.end(), T) != r.end();
  }
  bool HasForeignKeyto(const TDMTable* T) const;
  // The field most likely to name a row: the first text field outside the keys
  // of size 0, 20 to 250, or over 250 with content shorter than 200; else the
  // first text or wide memo outside the primary key; else the first text field;
  // else the first field. "Table %s has no fields" without fields.
  TDMField* LikelyNameField();
  // Looks at what the table holds through the provider's read query: its row
  // count, and per field (from a sample of 500 rows) the kind of content, the
  // longest text and, for fields that look like a short pick list, their distinct
  // values. "DB schema has no provider" without one.
  void FillContentType();
  bool HasIndexOn(const TDMField* F) const;
  TDMIndex* FindIndex(StringView IndexName) const;
  TDMForeignKey* FindFK(StringView FKName) const;
  // The TABLE element of the schema's XML form (fields, keys and indexes), and the
  // same as compact text.
  std::unique_ptr<THtXMLNode> AsXMLNode() const;
  String AsXML() const;

 private:
  TDMTable(String AName, String ADescription, TDMSchema* ASchema, TDMTableKind AKind);
  friend class TDMSchema;

  String FName, FDescription, FAlias, FTableType;
  TDMSchema* FSchema;
  TDMFieldList FFields;
  std::vector<std::unique_ptr<TDMIndex>> FIndexes;
  std::vector<std::unique_ptr<TDMForeignKey>> FForeignKeys;
  std::unique_ptr<TDMIndex> FPrimaryKeyIndex;
  TDMTableKind FKind;
  IDMDatasourcePtr FDatasource;
  bool FDatasourceFetched = false;
  int32_t FRecordCount = 0;
  std::unique_ptr<std::vector<TDMTable*>> FRelatedTables, FReferencedTables;
};

// Tables in order, with a map from the upper-cased name (taken when a table is
// added) kept in step.
class TDMTableList {
 public:
  explicit TDMTableList(bool AOwnsObjects) : FOwns(AOwnsObjects) {}
  ~TDMTableList();
  TDMTableList(const TDMTableList&) = delete;
  TDMTableList& operator=(const TDMTableList&) = delete;

  // Raises EListError "Duplicates not allowed" for a name already present.
  void Add(TDMTable* T);
  // Empties the list (freeing the tables when owning).
  void Clear();
  // Removes T without freeing it; the caller takes it over.
  std::unique_ptr<TDMTable> Extract(TDMTable* T);
  TDMTable* Find(StringView TableName) const;
  int32_t Count() const { return int32_t(FItems.size()); }
  TDMTable* operator[](int32_t i) const;
  std::span<TDMTable* const> Items() const { return FItems; }
  // The tables with their fields (no keys or indexes) under a root ATagName, as
  // compact XML text.
  String AsXML(StringView ATagName) const;

 private:
  bool FOwns;
  std::vector<TDMTable*> FItems;
  std::map<String, TDMTable*> FDictionary;
};

class TDMSequence {
 public:
  // Creates the sequence and appends it to the schema's sequence list.
  static TDMSequence* Create(TDMSchema* ASchema, String AName, String ADescription = {});
  String FullName() const;
  int64_t CurrentValue() const { return 0; }
  int64_t GenerateValue() const { return 0; }
  // The SEQUENCE element of the schema's XML form.
  std::unique_ptr<THtXMLNode> AsXMLNode() const;

  TDMSchema* FSchema;
  String Name;
  String Description;

  TDMSequence(TDMSchema* ASchema, String AName, String ADescription)
      : FSchema(ASchema), Name(std::move(AName)), Description(std::move(ADescription)) {}
};

class TDMAdapter;
class TDMProvider;

// What the schema asks of the adapter of its server: reading the catalog into the
// schema's objects, the DDL of its tables and sequences, descriptions and quoting.
// TDMAdapter (dm_adapter.h, above the model) implements it; the schema sees its
// adapter only through this.
class TDMSchemaAdapter {
 public:
  enum TDMTableObject : uint8_t { Fields, PrimaryKey, ForeignKeys, Indexes };
  using TDMTableObjects = EnumSet<TDMTableObject, 8>;

  TDMSchemaAdapter() = default;
  virtual ~TDMSchemaAdapter() = default;
  TDMSchemaAdapter(const TDMSchemaAdapter&) = delete;
  TDMSchemaAdapter& operator=(const TDMSchemaAdapter&) = delete;

  TDMSchema* Schema() const { return FSchema; }
  void SetSchema(TDMSchema* s) { FSchema = s; }
  String STDelimiter = u";";

  virtual void GetTableList() = 0;
  virtual void GetTableFields(TDMTable* T, TDMFieldList& FL) = 0;
  virtual void GetAllFields() = 0;
  virtual void GetAllForeignKeys() = 0;
  virtual void GetAllPrimaryKeys() = 0;
  virtual void GetAllIndexes() = 0;
  virtual void GetAllSequences() = 0;
  virtual String TableSQL(TDMTable* T, TDMTableObjects TableObjects, bool Descriptions) = 0;
  virtual String ForeignKeySQL(TDMTable* T, TDMForeignKey* FK) = 0;
  virtual String IndexSQL(TDMTable* T, TDMIndex* DI) = 0;
  virtual String SequenceSQL(const TDMSequence* SQ) = 0;
  virtual String AutoIncrementTriggerSQL(TDMTable* T, TDMSequence* SQ) = 0;
  virtual String Quote(StringView s) const = 0;
  virtual String QuoteName(StringView s) const = 0;
  virtual String SQLString(StringView s) const = 0;
  virtual void SetFieldDescription(const String& Table, const String& Field,
                                   const String& Description) = 0;
  virtual void SetTableDescription(const String& Table, const String& Description) = 0;

 protected:
  TDMSchema* FSchema = nullptr;
};

// The adapter of a provider type (nullptr when it has none). The adapters above
// the model install the factory at start-up (dm_server_adapters.cpp); the schema
// refers to kDMAdaptersInstalled so that every program using it links them.
using TDMAdapterFactory = std::unique_ptr<TDMSchemaAdapter> (*)(TDMProviderType AType);
void SetDMAdapterFactory(TDMAdapterFactory Factory);
extern const bool& kDMAdaptersInstalled;

// The virtual database (provider type VirtualDB) is built in the layer above the
// schema, sql/sources, over its row sources and the facade: that layer installs its
// adapter and schema factories here at start-up (before main), and they are only read
// afterwards. Until then the type has no adapter and its pool no schema.
struct TDMVirtualDBFactories {
  std::unique_ptr<TDMAdapter> (*Adapter)() = nullptr;
  std::unique_ptr<TDMSchema> (*Schema)() = nullptr;
};
void SetVirtualDBFactories(const TDMVirtualDBFactories& AFactories);
const TDMVirtualDBFactories& VirtualDBFactories();

// Statistics of SQL texts run by a provider that times its statements.
struct TDMSQLStatRec {
  String SQL;
  String Error;
  int32_t ExecCount = 0;
  int32_t ErrorCount = 0;
  uint32_t ExecTimeSum = 0;
  uint32_t ExecTimeMin = 0;
  uint32_t ExecTimeMax = 0;
};

class TDMSQLStats {
 public:
  void AddEvent(const String& SQL, uint32_t ExecTime, const String& AError = {});
  // A copy of the record of an SQL text (nullopt when none).
  bool Find(const String& SQL, TDMSQLStatRec& Rec) const;
  int32_t Count() const;
  // ROWDATA with an R element per SQL text, as compact XML text.
  String AsXML() const;

 private:
  mutable std::mutex Section;
  std::map<String, TDMSQLStatRec> FRecords;
};

// The schema: its tables and sequences, the provider it reads through and the
// adapter that reads the server's catalog, and how it names and quotes things.
class TDMSchema {
 public:
  // Takes over the provider and the adapter. Without an adapter but with a
  // provider, the adapter of the provider's type is created; the provider is
  // connected ("Error connecting to database: ..." when that fails).
  TDMSchema(String ASchemaName, std::unique_ptr<TDMProvider> AProvider,
            std::unique_ptr<TDMSchemaAdapter> AAdapter);
  // A schema without provider and adapter (tables are added by the caller).
  explicit TDMSchema(String ASchemaName = {});
  virtual ~TDMSchema();
  TDMSchema(const TDMSchema&) = delete;
  TDMSchema& operator=(const TDMSchema&) = delete;

  String Name;
  String Database;
  // The tables, loaded on first use.
  TDMTableList& Tables();
  const TDMTableList& Tables() const { return FTables; }
  std::vector<std::unique_ptr<TDMSequence>>& Sequences();
  // The adapter as its full class (defined with the adapter, above the model).
  TDMAdapter* Adapter() const;
  // The adapter as the schema sees it.
  TDMSchemaAdapter* SchemaAdapter() const { return FAdapter.get(); }
  // The provider; "DB schema has no provider" without one.
  TDMProvider& Provider() const;
  bool HasProvider() const { return FProvider != nullptr; }
  TDMProviderType ProviderType() const;
  TDMSQLStats& Stats() { return FStats; }
  // The dictionary over the schema's tables.
  TDMSchemaTablesDictionary& TablesDictionary();
  bool Loading() const { return FLoading; }
  bool Loaded() const { return FLoaded; }

  // The schema as indented XML text: tables (when loaded; writing never loads
  // them) with fields, keys and indexes, then sequences (which are loaded).
  String AsXML();
  // Replaces the tables and sequences from such a text without asking the
  // database. Foreign keys may name tables that come later. The reader stops at
  // the first error; what it read until then stays.
  void SetAsXML(const String& AXML);

  // Reloads every table from the database; a call while a load runs (nested or
  // from another thread) returns at once.
  void Reload();
  // Runs Reload on a thread of its own; the schema waits for it when destroyed.
  // The error it ended with, if any, is kept in AsyncError.
  void AsyncReload();
  // Waits for a running AsyncReload.
  void WaitAsyncReload();
  String AsyncError() const;
  void Aquire() { FSection.lock(); }
  void Release() { FSection.unlock(); }

  void Addtable(TDMTable* T) { FTables.Add(T); }
  virtual TDMTable* FindTable(StringView TableName, StringView SchemaName = {});
  bool TableExists(StringView TableName, StringView SchemaName = {}) {
    return FindTable(TableName, SchemaName) != nullptr;
  }
  // "Table %s not found in schema".
  TDMTable* TablebyName(StringView TableName);
  // The table whose alias is Alias (any case); nullptr when none.
  TDMTable* FindTablebyAlias(StringView Alias) const;
  // Gives every table without an alias one, in list order.
  void AssignAliases();
  TDMSequence* FindSequence(StringView SequenceName);
  // "Sequence %s not found".
  TDMSequence* SequencebyName(StringView SequenceName);
  // Rebuilds every table's keys and indexes through the adapter.
  void RefreshKeys();
  // "drop table" and the quoted name, then the table leaves the list.
  void DropTable(TDMTable* T);
  // The table's script (fields, keys, indexes, descriptions) through the
  // provider; its fields and every table's keys are read back.
  void CreateTable(TDMTable* T);
  void CreateSequence(TDMSequence* SQ);
  // The dialect's double-quoted form when the provider's dialect reserves s.
  String QuoteReserved(const String& s) const;

  // --- naming ---------------------------------------------------------------
  virtual String CreatePKName(const TDMTable* T) const;
  virtual String CreateFKName(StringView TableName, StringView FKTableName,
                              std::span<TDMField* const> IndexFields) const;
  virtual String CreateIndexName(const TDMFieldList& IndexFields, TDMIndex::TFlags Flags) const;
  virtual String CreateSequenceName(const TDMField* Field) const;
  virtual String CreateTriggerName(const TDMTable* T, TDMTriggerPosition Position) const;
  virtual String CreateTableAlias(const TDMTable* T) const;
  bool IsUniqueAlias(StringView Alias) const;

  // --- quoting ----------------------------------------------------------------
  // The adapter's quoting (double quotes, inner ones doubled, without adapter).
  virtual String Quote(StringView s) const;
  // A column, index or constraint name quoted by the adapter (never qualified).
  String QuoteName(StringView s) const;
  static bool NeedQuote(StringView s);
  // The name unchanged when it is one well-formed quoted name or needs no
  // quotes; else in double quotes with inner double quotes doubled.
  static String SafeFieldName(StringView FieldName);
  static bool IsSQLReservedWord(StringView s);

 private:
  void LoadTables();
  void JoinReloadThread();
  void ReadXML(const THtXMLNode& ARoot);

  TDMTableList FTables{true};
  bool FLoaded = false;
  std::unique_ptr<TDMSchemaAdapter> FAdapter;
  std::unique_ptr<TDMProvider> FProvider;
  std::recursive_mutex FSection;
  std::unique_ptr<std::vector<std::unique_ptr<TDMSequence>>> FSequences;
  TDMSQLStats FStats;
  std::atomic<bool> FLoading{false};
  std::thread FReloadThread;
  mutable std::mutex FReloadMutex;
  String FAsyncError;
  std::unique_ptr<TDMSchemaTablesDictionary> FTablesDictionary;
  // The provider type a schema without provider took from its XML form.
  std::optional<TDMProviderType> FXMLProviderType;
};

// The process-wide schema pool: schemas by connection string (the first schema
// for a string wins). Locked, so schemas may come and go on any thread.
TDMSchema* DMSchemaPoolFind(const String& AConnection);

// s in double quotes with every inner double quote doubled.
String DMQuoteDouble(StringView s);
// A well-formed quoted name: "..." with every inner double quote doubled.
bool DMIsQuotedName(StringView s);

// The process-wide default schema that new root queries take (nullptr unless
// the application sets one). Setting it frees the previous one; the last one
// is freed at exit.
TDMSchema* DefaultDMSchema();
void SetDefaultDMSchema(std::unique_ptr<TDMSchema> ASchema);

}  // namespace ht

HT_ENUM_NAMES(ht::TDMTableKind, u"tkTable", u"tkView", u"tkProc");
HT_ENUM_NAMES(ht::TDMForeignKey::TFKAction, u"faNoAction", u"faCascade", u"faSetNull",
              u"faSetDefault");
