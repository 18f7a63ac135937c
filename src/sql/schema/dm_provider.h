// Database providers and queries: the schema layer's connection to a database
// (TDMProvider), the statements run through it (TDMQuery), and the pool that lends
// providers of one connection string to threads (TDMProviderPool).
//
// Provider and query classes are abstract: a concrete pair is supplied from
// outside. Values always reach a provider as positional parameters bound to the
// markers of the SQL text (":id", ":1"), never pasted into the text.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "core/base/datetime.h"
#include "core/base/enum_names.h"
#include "core/base/exception.h"
#include "core/base/string.h"
#include "core/values/variant.h"
#include "sql/language/field_type.h"
#include "sql/language/sql_types.h"
#include "sql/schema/row_source.h"

namespace ht {

HT_DECLARE_EXCEPTION(EDMException, Exception);

class THtXMLNode;
class TDMSchema;
class TDMProvider;
class TDMProviderPool;

enum TDMTransactionMode : uint8_t { dtmReadCommited, dtmSnapshot, dtmDirtyRead };

// The cursor a query reads its result through: fields by 0-based position,
// 1-based record numbers.
class DataSet {
 public:
  virtual ~DataSet() = default;
  virtual int32_t FieldCount() const = 0;
  virtual String FieldName(int32_t Index) const = 0;
  virtual String FieldDisplayName(int32_t Index) const { return FieldName(Index); }
  virtual TFieldType FieldType(int32_t Index) const = 0;
  virtual int32_t FieldSize(int32_t Index) const { return (void)Index, 0; }
  virtual bool Active() const = 0;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual void Prior() = 0;
  virtual bool Eof() const = 0;
  virtual bool Bof() const = 0;
  // 1-based number of the current record, 0 when there is none.
  virtual int32_t RecNo() const = 0;
  // The value of a field of the current record (Null when there is none).
  virtual Variant Value(int32_t Index) const = 0;

  // Number of records; -1 when the set does not know it without reading on.
  virtual int32_t RecordCount() const { return -1; }
  // Moves to record n (1-based); a number outside the records changes nothing.
  // The default walks from the first record.
  virtual void SetRecNo(int32_t n);
  // The position as bytes: the 0-based record index, 4 bytes little-endian.
  virtual std::vector<uint8_t> Bookmark() const;
  // Back to a position Bookmark gave; "Bookmark not found" for any other bytes.
  virtual void GotoBookmark(std::span<const uint8_t> ABookmark);

  // Appending: Append starts an empty record, SetValue fills its fields and
  // Post stores it after the last record, which becomes current; Cancel drops
  // it. A set that cannot append raises "Data set is read-only".
  virtual void Append();
  virtual void SetValue(int32_t Index, const Variant& AValue);
  virtual void Post();
  virtual void Cancel() {}

  // The position of the field named Name (any case), -1 when none.
  int32_t FindField(StringView Name) const;
};

class TDMQuery {
 public:
  virtual ~TDMQuery() = default;

  // The data set holding the current result (nullptr before a SELECT).
  virtual DataSet* Dataset() = 0;
  virtual String SQL() const = 0;
  virtual void SetSQL(const String& s) = 0;
  // Runs ASQL (the stored SQL when empty) without a result.
  virtual TDMQuery& ExecWP(std::span<const Variant> Params, const String& ASQL = {}) = 0;
  // Runs ASQL (the stored SQL when empty) as a result-returning statement.
  virtual TDMQuery& SelectWP(std::span<const Variant> Params, const String& ASQL = {}) = 0;
  virtual void Commit() {}
  virtual void Rollback() {}

  // The markers of the SQL text get the attribute of that name (case-sensitive)
  // of Params as text, or Null; then ExecWP.
  TDMQuery& ExecWX(const THtXMLNode* Params, const String& ASQL = {});
  TDMQuery& Select(const String& ASQL) { return SelectWP({}, ASQL); }

  bool Eof();
  // Moves one row on; true when the move ran past the last row.
  bool Next();
  int32_t FieldCount();
  bool IsNull(int32_t Index);
  double AsFloat(int32_t Index);
  TDateTime AsDateTime(int32_t Index);
  // A Boolean field gives 1 or 0.
  int32_t AsInteger(int32_t Index);
  // A GUID field loses its braces.
  String AsString(int32_t Index);

  TDMProvider* Provider() const { return FProvider; }

  // for (TDMQuery& row : query): the current row first, then each next one.
  class Iterator {
   public:
    Iterator(TDMQuery* q) : FQuery(q) {}
    TDMQuery& operator*() const { return *FQuery; }
    Iterator& operator++() {
      if (FQuery->Next()) FQuery = nullptr;
      return *this;
    }
    bool operator!=(const Iterator& o) const { return FQuery != o.FQuery; }

   private:
    TDMQuery* FQuery;
  };
  Iterator begin() { return Iterator(Eof() ? nullptr : this); }
  Iterator end() { return Iterator(nullptr); }

 protected:
  explicit TDMQuery(TDMProvider* AProvider) : FProvider(AProvider) {}
  // The field, raising EDMException when there is no open result or no such field.
  Variant FieldValue(int32_t Index);
  TDMProvider* FProvider;
};

// The parameter markers of an SQL text, in order (":id" gives "id").
std::vector<String> ExtractSQLParamNames(const String& SQL);

class TDMProvider {
 public:
  TDMProvider(String AConnection, TDMProviderType AProviderType, String AConnectionOptions = {},
              TDMTransactionMode AReadTransactionMode = dtmReadCommited);
  virtual ~TDMProvider();
  TDMProvider(const TDMProvider&) = delete;
  TDMProvider& operator=(const TDMProvider&) = delete;

  virtual void* Connection() { return nullptr; }
  virtual void Connect() = 0;
  virtual std::unique_ptr<TDMQuery> CreateQuery(bool AForUpdate, bool AUnidirectional) = 0;
  virtual IDMDatasourcePtr GetDatasource(const String& ATableName) {
    return (void)ATableName, nullptr;
  }
  virtual void ExecuteScript(const String& AScript) = 0;
  virtual void CreateDatabase(const String& AName) = 0;
  virtual bool CheckConnected() { return true; }

  static TDMProviderType StringtoProviderType(StringView s);

  TDMProviderType ProviderType() const { return FProviderType; }
  const String& ConnectionString() const { return FConnectionString; }
  std::vector<String>& ScriptErrors() { return FScriptErrors; }
  TDateTime LastUsed() const { return FLastUsed; }
  void SetLastUsed(TDateTime t) { FLastUsed = t; }
  // The read query (forward-only) and the update query, created on first use.
  TDMQuery& Q();
  TDMQuery& QUpdate();
  bool HasUpdateQuery() const { return FQU != nullptr; }
  // Frees Q and QUpdate (the next user gets fresh ones).
  void FreeQueries();
  TDMSchema* Schema() const { return FSchema; }
  void SetSchema(TDMSchema* s) { FSchema = s; }

 protected:
  TDMProviderType FProviderType;
  std::vector<String> FScriptErrors;
  String FConnectionString;
  TDateTime FLastUsed = 0;
  std::unique_ptr<TDMQuery> FQ, FQU;
  TDMSchema* FSchema = nullptr;
};

// A provider class: creates providers of one concrete class.
using CDMProvider = std::function<std::unique_ptr<TDMProvider>(
    const String& AConnection, TDMProviderType AProviderType, const String& AConnectionOptions,
    TDMTransactionMode AReadTransactionMode)>;

// A pooled provider as its user holds it; releasing the last reference hands the
// provider back to its pool.
class IDMProvider {
 public:
  virtual ~IDMProvider() = default;
  virtual TDMQuery& GetQuery() = 0;
  virtual TDMQuery& GetUpdateQuery() = 0;
  virtual TDMProvider& GetProvider() = 0;
  virtual std::unique_ptr<TDMQuery> CreateQuery(bool AForUpdate, bool AUnidirectional) = 0;
  virtual TDMProviderType ProviderType() = 0;
};
using IDMProviderPtr = std::shared_ptr<IDMProvider>;

class TDMProviderPool {
 public:
  TDMProviderPool(CDMProvider AProviderClass, String AConnection, TDMProviderType AProviderType,
                  String AConnectionOptions = {});
  ~TDMProviderPool();
  TDMProviderPool(const TDMProviderPool&) = delete;
  TDMProviderPool& operator=(const TDMProviderPool&) = delete;

  // A lent provider; it returns to the pool when the last reference goes.
  IDMProviderPtr GetIProvider();
  // Lends a provider: the most recently released idle one that is still
  // connected, else a new one. Errors get "GetProvider: " in front.
  std::unique_ptr<TDMProvider> GetProvider();
  // Takes a provider back (an open write transaction is rolled back) and, at most
  // once per five minutes, frees providers idle for more than ten minutes.
  void ReleaseProvider(std::unique_ptr<TDMProvider> P);
  void ClearExpired();
  // Idle providers.
  int32_t Count() const;
  // The pool's schema, created and loaded on first use over a provider of its own.
  TDMSchema& Schema();

  TDMTransactionMode ReadTransactionMode = dtmReadCommited;
  TDMProviderType ProviderType() const { return FProviderType; }
  const String& ConnectionString() const { return FConnectionString; }
  std::atomic<int32_t> Created{0};
  int32_t MinSize = 2;
  // The clock the pool reads; tests replace it.
  std::function<TDateTime()> Clock = [] { return Now(); };

 private:
  mutable std::mutex FSection;
  std::vector<std::unique_ptr<TDMProvider>> FList;
  TDMProviderType FProviderType;
  String FConnectionString, FConnectionOptions;
  CDMProvider FProviderClass;
  std::unique_ptr<TDMSchema> FSchema;
  std::atomic<TDateTime> FLastExpiredCheck;
};

}  // namespace ht
