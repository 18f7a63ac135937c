// The adapter base: how a schema reads a server's catalog and writes its DDL.
// Each server has a subclass; the schema owns its adapter.
#pragma once

#include <functional>
#include <memory>
#include <span>

#include "core/base/enum_set.h"
#include "core/base/string.h"
#include "core/values/variant.h"
#include "sql/schema/dm_schema.h"

namespace ht {

class DataSet;
class TDMQuery;

class TDMAdapter : public TDMSchemaAdapter {
 public:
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
  // Every name goes through Quote; statements end with STDelimiter and CR LF.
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
  // A table name (possibly schema.table): s in double quotes with every inner
  // double quote doubled.
  virtual String Quote(StringView s) const;
  // The name of a column, index or constraint (never qualified, so a point is
  // part of the name): Quote unless the server's tables are qualified.
  virtual String QuoteName(StringView s) const { return Quote(s); }
  // s as an SQL string literal: in single quotes, inner ones doubled.
  virtual String SQLString(StringView s) const;
  // The SQL literal of field Index of D's current record, typed as DMField:
  // NULL, a number as written, or text in single quotes (inner ones doubled).
  virtual String FieldValuetoStr(DataSet& D, int32_t Index, const TDMField* DMField);
  // The DELETE and INSERT statements that make ADest's rows equal, by primary
  // key, to ASource's; "Table %s has no primary key" when either lacks one.
  virtual String TableDataDiffSQL(TDMTable* ASource, TDMTable* ADest);
  virtual void SetFieldDescription(const String&, const String&, const String&) {}
  virtual void SetTableDescription(const String&, const String&) {}

 protected:
  // Runs SQL with positional Params on a fresh read query of the schema's
  // provider and calls Row for every row; the query is freed on every exit.
  void ReadCatalog(const String& SQL, std::span<const Variant> Params,
                   const std::function<void(TDMQuery&)>& Row);
  // Column values of a catalog row: Null reads "" and 0.
  static String Text(TDMQuery& Q, int32_t Index);
  static int32_t Int(TDMQuery& Q, int32_t Index);
  static bool Flag(TDMQuery& Q, int32_t Index);

  // Grouped readers over rows ordered by table, then object. The table of a
  // row comes from TableOf; ObjectOf names the key or index.
  using RowText = std::function<String(TDMQuery&)>;
  // Tables the schema lacks are skipped; the key's fields through FieldbyName.
  void ReadPrimaryKeys(const String& SQL, std::span<const Variant> Params, const RowText& TableOf,
                       const RowText& KeyOf, const RowText& FieldOf);
  // TablebyName; a new index whenever ObjectOf changes, flagged by FlagsOf; a
  // row's field is appended when FieldOf gives a name (through FieldbyName).
  void ReadIndexes(
      const String& SQL, std::span<const Variant> Params, const RowText& TableOf,
      const RowText& IndexOf, const RowText& FieldOf,
      const std::function<TDMIndex::TFlags(TDMQuery&, TDMTable*, const String&)>& FlagsOf,
      const RowText& ExpressionOf = {});
  // TablebyName; a new key whenever KeyOf changes, with its actions and
  // referenced table; every row appends one field pair.
  struct FKRow {
    String Table, Key, Field, RefTable, RefField;
    TDMForeignKey::TFKAction OnUpdate = TDMForeignKey::faNoAction;
    TDMForeignKey::TFKAction OnDelete = TDMForeignKey::faNoAction;
  };
  void ReadForeignKeys(const String& SQL, std::span<const Variant> Params,
                       const std::function<FKRow(TDMQuery&)>& RowOf);
  // "CASCADE" cascade, "SET NULL" set null, anything else no action.
  static TDMForeignKey::TFKAction RuleToAction(StringView Rule);

  // The names of L through Quote, joined by ADelimiter.
  String QuotedList(const TDMFieldList& L, StringView ADelimiter) const;
};

// The ON UPDATE / ON DELETE clause of a foreign-key action, on a line of its own
// (empty for no action).
String FKActionClause(const char16_t* what, TDMForeignKey::TFKAction a);

}  // namespace ht
