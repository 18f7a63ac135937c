// The server adapters: how each database server's catalog is read into the
// schema model, and where its DDL texts differ from the base adapter's.
//
// Catalog queries bind every outside value (an owner, a table name) as a
// positional parameter; nothing read from a catalog is pasted into SQL text.
#pragma once

#include <functional>
#include <memory>

#include "sql/schema/dm_adapter.h"

namespace ht {

class TDMOracleAdapter : public TDMAdapter {
 public:
  void GetTableList() override;
  void GetTableFields(TDMTable* T, TDMFieldList& FL) override;
  void GetAllFields() override;
  void GetAllForeignKeys() override;
  void GetAllPrimaryKeys() override;
  void GetAllIndexes() override;
  void GetAllSequences() override;
  String TableDescriptionSQL(const TDMTable* T) override;
  String FieldDescriptionSQL(const TDMField* F) override;
  String ForeignKeySQL(TDMTable* T, TDMForeignKey* FK) override;
  String SequenceSQL(const TDMSequence* SQ) override;
  String AutoIncrementTriggerSQL(TDMTable* T, TDMSequence* SQ) override;
  String FieldTypetoStr(const TDMField* F) override;
  void SetFieldDescription(const String& TableName, const String& FieldName,
                           const String& Value) override;
  void SetTableDescription(const String& TableName, const String& Value) override;

  static TFieldType OracleTypeToFieldType(StringView TypeName, int32_t Precision, int32_t Scale);

 private:
  void AddField(TDMQuery& Q, TDMTable* T, TDMFieldList& FL, bool AllFields);
  // The schema's quoted name and a point, or nothing for a schema without a name.
  String SchemaPrefix() const;
};

class TDMFirebirdAdapter : public TDMAdapter {
 public:
  String FieldTypetoStr(const TDMField* F) override;
  void GetTableList() override;
  void GetTableFields(TDMTable* T, TDMFieldList& FL) override;
  void GetAllFields() override;
  void GetAllForeignKeys() override;
  void GetAllPrimaryKeys() override;
  void GetAllIndexes() override;
  void GetAllSequences() override;
  String TableDescriptionSQL(const TDMTable* T) override;
  String FieldDescriptionSQL(const TDMField* F) override;
  String SequenceSQL(const TDMSequence* SQ) override;
  String AutoIncrementTriggerSQL(TDMTable* T, TDMSequence* SQ) override;
  void SetFieldDescription(const String& TableName, const String& FieldName,
                           const String& Value) override;
  void SetTableDescription(const String& TableName, const String& Value) override;

  static TFieldType FirebirdTypeToFieldType(int32_t FieldType, int32_t SubType);
  static String FirebirdTypeToSQL(int32_t FieldType, int32_t SubType, int32_t Length,
                                  int32_t Precision, int32_t Scale);

 private:
  void AddField(TDMQuery& Q, TDMTable* T, TDMFieldList& FL, bool TrimDescription);
};

class TDMMSSQLAdapter : public TDMAdapter {
 public:
  void GetTableList() override;
  void GetTableFields(TDMTable* T, TDMFieldList& FL) override;
  void GetAllForeignKeys() override;
  void GetAllPrimaryKeys() override;
  void GetAllIndexes() override;
  void GetAllSequences() override;
  // [s], every inner "]" doubled.
  String Quote(StringView s) const override;
  String QuoteName(StringView s) const override;

  static TFieldType MSSQLTypeToFieldType(StringView TypeName, int32_t Precision, int32_t Scale);
};

class TDMPostgresAdapter : public TDMAdapter {
 public:
  void GetTableList() override;
  void GetTableFields(TDMTable* T, TDMFieldList& FL) override;
  void GetAllForeignKeys() override;
  void GetAllPrimaryKeys() override;
  void GetAllIndexes() override;
  void GetAllSequences() override;
  // Each dot-separated part of a table name unchanged when it is a plain
  // lower-case name that is no reserved word, else in double quotes (inner ones
  // doubled).
  String Quote(StringView s) const override;
  // The same for the whole name as one identifier (a point is part of it).
  String QuoteName(StringView s) const override;
  String FieldTypetoStr(const TDMField* F) override;
  String FieldValuetoStr(DataSet& D, int32_t Index, const TDMField* DMField) override;

  // Field type, native text, size, precision and scale of a type OID and modifier.
  struct TypeInfo {
    TFieldType DataType = ftString;
    String Native;
    int32_t Size = 0, Precision = 0, Scale = 0;
  };
  static TypeInfo PostgresType(int32_t Oid, int32_t TypMod);
};

class TDMMySQLAdapter : public TDMAdapter {
 public:
  void GetTableList() override;
  void GetTableFields(TDMTable* T, TDMFieldList& FL) override;
  void GetAllForeignKeys() override;
  void GetAllPrimaryKeys() override;
  void GetAllIndexes() override;
  void GetAllSequences() override {}
  // `s`, every inner backtick doubled.
  String Quote(StringView s) const override;
  // MySQL reads a backslash in a literal as an escape: it is doubled too.
  String SQLString(StringView s) const override;

  static TFieldType MySQLTypeToFieldType(StringView TypeName, int32_t Precision, int32_t Scale);
};

class TDMSQLiteAdapter : public TDMAdapter {
 public:
  void GetTableList() override;
  void GetTableFields(TDMTable* T, TDMFieldList& FL) override;
  void GetAllForeignKeys() override;
  void GetAllPrimaryKeys() override;
  void GetAllIndexes() override;
  void GetAllSequences() override;
  // SQLite has no ADD CONSTRAINT: a new table carries its primary and foreign keys
  // inside its CREATE TABLE, and a key added to an existing table raises.
  String TableSQL(TDMTable* T, TDMTableObjects TableObjects, bool Descriptions) override;
  String TableDiffSQL(TDMTable* TDest, TDMTableObjects TableObjects) override;

  static TFieldType SQLiteTypeToFieldType(StringView TypeName);
};

// The adapter class of a provider type: built-in server adapters, or one
// registered for the type (a host's own adapter, or a test's).
using CDMAdapter = std::function<std::unique_ptr<TDMAdapter>()>;
void RegisterDMAdapterClass(TDMProviderType AType, CDMAdapter AClass);
// nullptr when the type has no adapter.
std::unique_ptr<TDMAdapter> CreateDMAdapter(TDMProviderType AType);

}  // namespace ht
