// The result a query hands back (THtSQLResult): its rowset, usually the parsed
// query and, for in-memory data, the temporary schema the query ran on.
//
// A result is both the caller's view of the rows (navigation, ForEach, display
// columns) and a row source (IDMDatasource), so it can be read like a table:
// a sub-select in FROM runs into a result that the outer statement reads.
//
// Ownership: results are held by std::shared_ptr; the rowset, the query and
// the schema are held the same way, so a clone shares them and everything
// lives until the last result that holds it is released. The schema outlives
// the query, the query outlives the rowset's producer state.
//
// Streaming: when the query streams (a plain single statement), row 0 holds
// the current row; moving past it fetches the next row into row 0, so a walk
// keeps Row 0 and RecordCount 1 and a streaming result can be walked once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <typeindex>
#include <vector>

#include "sql/execution/sql_data.h"
#include "sql/schema/row_source.h"

namespace ht {

class TSQLParams;
class TSQLSelectQuery;
class TDMSchema;
class THtSQLResult;

using IHtSQLResult = std::shared_ptr<THtSQLResult>;

// The per-row callback of ForEach: the stored row (select-list order, possibly
// followed by the row's relevance score); false stops the walk.
using THtSQLResultProc = std::function<bool(std::span<const Variant> Row)>;
// A row filter: true accepts the result's current row.
using THtSQLFilterFunc = std::function<bool(THtSQLResult& Sender)>;
// A replacement for Clone.
using THtSQLResultCloneEvent = std::function<IDMDatasourcePtr(
    THtSQLResult& Sender, std::span<const Variant> Params, bool Unidirect)>;
// Fills an object of some class from a result.
using THtSQLResultProcessor = std::function<void(THtSQLResult& AResult, void* AObject)>;

struct THtSQLResultColumn {
  int32_t FieldIndex = 0;
  // The field named after the column plus "_template", -1 when none.
  int32_t TemplateIndex = -1;
  String Name;
  String Format;
  TFieldType DataType = ftUnknown;
  int32_t Size = 0;
  bool isHTML = false;
  bool IsMultiline = false;
};

// What a list view attached to a result answers for it.
class THtSQLResultController {
 public:
  virtual ~THtSQLResultController() = default;
  // The value of a field in the view's current row.
  virtual Variant GetSelected(int32_t FieldIndex) = 0;
};

class THtSQLResult : public IDMDatasource {
 public:
  // An empty rowset of its own.
  THtSQLResult();
  explicit THtSQLResult(std::shared_ptr<THtSQLData> AData);
  ~THtSQLResult() override;

  THtSQLData& SQLData() { return *FData; }
  const std::shared_ptr<THtSQLData>& SharedData() const { return FData; }

  // --- the caller's view -----------------------------------------------------
  // Calls AProcessor for every row the filter accepts, from the first, until it
  // returns false. Exceptions of the callback end the walk and propagate.
  void ForEach(const THtSQLResultProc& AProcessor);
  // The current row's stored values (empty past the end).
  std::span<const Variant> CurrentRow();
  // The value of field Index in the current row of the attached list view;
  // Null without one.
  Variant GetSelected(int32_t FieldIndex);
  // Runs the processor registered for the object's class (or the nearest
  // registered base given by Bases, most derived first).
  void ToObject(void* AObject, std::type_index AClass, std::span<const std::type_index> Bases = {});
  static void RegisterProcessor(std::type_index AClass, THtSQLResultProcessor AProcessor);

  // Display columns: fields except "_..." and "..._template"; "name(fmt)" gives
  // a format, "<name>" an HTML column, "name+" a multi-line one; the special
  // fields row_style, col_style, group_field and group_style set their indexes.
  void BuildColumns();
  // The display column called Name, -1 when none; raises before BuildColumns.
  int32_t ColumnIndex(const String& Name) const;

  // The current row as 4 little-endian bytes, and back.
  std::vector<uint8_t> SavePosition() const;
  void RestorePosition(std::span<const uint8_t> Value);

  // --- IDMDatasource ---------------------------------------------------------
  int32_t FindField(const String& Name) override;
  bool Eof() override;
  void First() override;
  bool Next() override;
  int32_t FieldCount() override { return FData->FieldCount(); }
  String FieldName(int32_t Index) override;
  TFieldType FieldType(int32_t Index) override;
  int32_t FieldSize(int32_t Index) override;
  void GetFieldValue(int32_t Index, Variant& Res) final;
  const Variant* FieldRef(int32_t Index) final { return FData->FieldRef(FRow, Index); }
  TRowsetInPlace RowsetInPlace() final { return {FData.get(), &FRow}; }
  void GetFunctionValue(int32_t Index, std::span<const Variant>, Variant& Res) override {
    GetFieldValue(Index, Res);
  }
  int32_t RecordCount() override { return FData->RowCount(); }
  IDMDatasourcePtr GetNestedDatasource(const String&) override { return nullptr; }
  bool IsNested() override { return false; }
  IDMDatasourcePtr Clone(std::span<const Variant> AParams, bool AUnidirect) override;
  int32_t Row() override { return FRow; }
  void SetRow(int32_t ARow) override { FRow = ARow; }
  void AddAllFields() override {}

  // Declared before the rowset so that they are released after it: the schema
  // last, the query before it.
  std::shared_ptr<TDMSchema> Schema;
  std::shared_ptr<TSQLSelectQuery> Query;
  // An attached list view (released with the result).
  std::shared_ptr<THtSQLResultController> Controller;

 private:
  std::shared_ptr<THtSQLData> FData;  // the same rowset for the result's life

 public:
  bool FOwnsData = true;
  bool FOwnsQuery = true;
  bool Unidirect = false;
  THtSQLResultCloneEvent OnClone;
  THtSQLFilterFunc Filter;
  int32_t RowStyleField = -1, ColStyleField = -1, GroupField = -1, GroupStyleField = -1;
  std::vector<THtSQLResultColumn> Columns;

 private:
  bool Accepted();
  int32_t FRow = 0;
  // Display-column name (lower case) to position + 1; built with the columns.
  std::unique_ptr<std::vector<std::pair<String, int32_t>>> FFieldMap;
};

// Walks a result: the first MoveNext stays on the current row (true unless at
// the end), every later one moves on. Holds the result alive.
class THtSQLResultEnumerator {
 public:
  explicit THtSQLResultEnumerator(IHtSQLResult AResult) : FResult(std::move(AResult)) {}
  bool MoveNext();
  std::span<const Variant> Current() { return FResult->CurrentRow(); }

 private:
  IHtSQLResult FResult;
  bool FNotFirst = false;
};

// Gives the i-th parameter of a query (first appearance first) the i-th value;
// "Parameter count mismatch" unless there are as many values as parameters.
void BindSQLParams(TSQLParams& Params, std::span<const Variant> Values);

// Parses nothing: runs a parsed query into a new result that holds the query
// and the schema (either may be null). A plain single-statement query streams.
IHtSQLResult ExecuteSQLResult(std::shared_ptr<TSQLSelectQuery> Query,
                              std::shared_ptr<TDMSchema> Schema = nullptr, bool AStreaming = true);

}  // namespace ht
