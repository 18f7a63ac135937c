// The adapter base: how a schema reads a server's catalog and writes its DDL.
// Each server has a subclass; the schema owns its adapter.
#pragma once

#include <functional>
#include <memory>

#include "core/base/enum_set.h"
#include "core/base/string.h"
#include "sql/dm_schema.h"

namespace ht {

enum class TDMProviderType : uint8_t;

class TDMAdapter {
 public:
  enum TDMTableObject : uint8_t { Fields, PrimaryKey, ForeignKeys, Indexes };
  using TDMTableObjects = EnumSet<TDMTableObject, 8>;

  TDMAdapter() = default;
  virtual ~TDMAdapter() = default;
  TDMAdapter(const TDMAdapter&) = delete;
  TDMAdapter& operator=(const TDMAdapter&) = delete;

  TDMSchema* Schema() const { return FSchema; }
  void SetSchema(TDMSchema* s) { FSchema = s; }
  String STDelimiter = u";";

  // --- catalog readers ---------------------------------------------------------
  virtual void GetTableList() = 0;
  virtual void GetTableFields(TDMTable* T, TDMFieldList& FL) = 0;
  // Every table's fields through GetTableFields, in list order.
  virtual void GetAllFields();
  virtual void GetAllForeignKeys() = 0;
  virtual void GetAllPrimaryKeys() = 0;
  virtual void GetAllIndexes() = 0;
  virtual void GetAllSequences() = 0;

  // --- SQL texts -------------------------------------------------------------------
  // Texts built later raise EDMException "<operation> is not implemented yet".
  virtual String CreateUpdateScript(TDMSchema* DestSchema);
  virtual String FieldSQL(const TDMField* F);
  virtual String TableSQL(TDMTable* T, TDMTableObjects TableObjects, bool Descriptions);
  virtual String TableDescriptionSQL(const TDMTable*) { return {}; }
  virtual String FieldDescriptionSQL(const TDMField*) { return {}; }
  virtual String ForeignKeySQL(TDMTable* T, TDMForeignKey* FK);
  virtual String IndexSQL(TDMTable* T, TDMIndex* DI);
  virtual String SequenceSQL(const TDMSequence*) { return {}; }
  virtual String AutoIncrementTriggerSQL(TDMTable*, TDMSequence*) { return {}; }
  virtual String TableDiffSQL(TDMTable* TDest, TDMTableObjects TableObjects);
  virtual String FieldTypetoStr(const TDMField* F);
  // s in double quotes with every inner double quote doubled.
  virtual String Quote(StringView s) const;
  virtual String TableDataDiffSQL(TDMTable* ASource, TDMTable* ADest);
  virtual void SetFieldDescription(const String&, const String&, const String&) {}
  virtual void SetTableDescription(const String&, const String&) {}

 protected:
  TDMSchema* FSchema = nullptr;
};

// The adapter class of a provider type: built-in server adapters, or one
// registered for the type (a host's own adapter, or a test's).
using CDMAdapter = std::function<std::unique_ptr<TDMAdapter>()>;
void RegisterDMAdapterClass(TDMProviderType AType, CDMAdapter AClass);
// nullptr when the type has no adapter.
std::unique_ptr<TDMAdapter> CreateDMAdapter(TDMProviderType AType);

}  // namespace ht
