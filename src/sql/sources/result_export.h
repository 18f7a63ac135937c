// Exports of a result walked as a DataSet cursor (from First to Eof): JSON lines,
// a data packet tree, a copy into an in-memory data set, and objects filled
// through run-time type information.
#pragma once

#include <functional>
#include <memory>

#include "core/values/reflect.h"
#include "sql/execution/sql_result.h"
#include "sql/schema/dm_provider.h"
#include "sql/schema/dm_query_export.h"  // DatapacketFieldType

namespace ht {

class THtXMLNode;
class THtVirtualMemDataset;

// A row source read as a DataSet cursor (a query result through its row-source
// side), so the exports below serve results as well: First, Next and Eof are
// the source's own (a filtering source skips its rows there too); record
// numbers are the source's rows + 1. Forward only: Prior raises.
class DatasourceDataSet : public DataSet {
 public:
  explicit DatasourceDataSet(IDMDatasource& ASource) : FSource(ASource) {}
  int32_t FieldCount() const override { return FSource.FieldCount(); }
  String FieldName(int32_t Index) const override { return FSource.FieldName(Index); }
  TFieldType FieldType(int32_t Index) const override { return FSource.FieldType(Index); }
  int32_t FieldSize(int32_t Index) const override { return FSource.FieldSize(Index); }
  bool Active() const override { return true; }
  void Open() override {}
  void Close() override {}
  void First() override { FSource.First(); }
  void Next() override { FSource.Next(); }
  void Prior() override;
  bool Eof() const override { return FSource.Eof(); }
  bool Bof() const override { return FSource.Row() <= 0; }
  int32_t RecNo() const override { return FSource.Eof() ? 0 : FSource.Row() + 1; }
  Variant Value(int32_t Index) const override;
  int32_t RecordCount() const override { return FSource.RecordCount(); }
  void SetRecNo(int32_t n) override;

 private:
  IDMDatasource& FSource;
};

// One JSON object per row, each after a carriage return; members with Null or
// Empty values are left out, the others joined by " ,". Integers keep 64 bits;
// floats have at most 8 decimals; dates are "yyyy-mm-dd", times "hh:nn:ss",
// date-times "yyyy-mm-ddThh:nn:ss" whatever the format settings; a
// non-finite float is null. Keys and other values are escaped JSON strings.
String DataSetAsJSON(DataSet& D);

// <DATAPACKET><METADATA><FIELDS><FIELD name type/>...</FIELDS></METADATA>
// <ROWDATA><R field="value" .../>...</ROWDATA></DATAPACKET>; Null values are
// left out, dates written "yyyy-mm-dd", date-times "yyyy-mm-ddThh:nn:ss".
std::unique_ptr<THtXMLNode> DataSetAsDatapacket(DataSet& D);

// Redefines ADest with D's fields (text fields become wide text with D's size)
// and copies D's rows from its current one to its end; ADest ends on its first
// record.
void DataSetToDataset(DataSet& D, THtVirtualMemDataset& ADest);

// One object per row, made by AConstructor and filled member by member (a
// property of the field's name, else a field of that name; Null values are
// skipped). "Class %s has no RTTI"; "Field/Proprty %s not found in class %s".
using THtUnserializeCreate = std::function<ReflectObject()>;
void DataSetUnserialize(DataSet& D, const THtUnserializeCreate& AConstructor);

// --- a query result's values and in-memory exports ------------------------------
// Single values read field 0 of row 0 whatever the current row and the filter
// (Null when there is no row): AsString gives "" for Null, AsInteger and
// AsDouble raise the variant conversion error. The walks (arrays, lines, JSON,
// packets, data sets, objects) go from First to the end through the result's
// filter and leave it at its end; on a streaming result they fetch as they go.

String AsString(THtSQLResult& R);
int32_t AsInteger(THtSQLResult& R);
double AsDouble(THtSQLResult& R);
// The first value of the first row as a run-time-typed value (a Variant-typed
// ReflectValue holding the value unchanged; Null without rows).
ReflectValue AsValue(THtSQLResult& R);
// Row 0 itself (shared, not copied); an empty row when there is none.
THtSQLRow AsRow(THtSQLResult& R);
// Every row (shared), after fetching what a streaming query still holds.
TVar2DynArray AsRowSet(THtSQLResult& R);
// Field 0 of every row: as text (Null gives "") or as a number (Null gives 0).
std::vector<String> AsStringArray(THtSQLResult& R);
std::vector<double> AsDoubleArray(THtSQLResult& R);
// One line per row: the values as text joined by ADelimiter, appended to AValue.
void ToStringList(THtSQLResult& R, std::vector<String>& AValue, const String& ADelimiter);
std::vector<String> AsStringList(THtSQLResult& R);
// As DataSetAsJSON, DataSetAsDatapacket, DataSetToDataset (from the current
// row on) and DataSetUnserialize over the result.
String AsJSON(THtSQLResult& R);
// ATemplate rendered once per row, the outputs joined: a template name is a
// display column (the value of its field) or a field name (any case); its value
// is the row's value as text. Other names stay unresolved.
String AsHTML(THtSQLResult& R, const String& ATemplate);
std::unique_ptr<THtXMLNode> AsDatapacket(THtSQLResult& R);
void ToDataset(THtSQLResult& R, THtVirtualMemDataset& ADataset);
std::unique_ptr<THtVirtualMemDataset> AsDataset(THtSQLResult& R);
void Unserialize(THtSQLResult& R, const THtUnserializeCreate& AConstructor);

}  // namespace ht
