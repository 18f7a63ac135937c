// The row-source contract: every table a SELECT reads, whatever holds its data,
// is read through IDMDatasource, a forward cursor over rows with numbered
// columns, repositioning by row number, variant values and independent clones.
//
// Conventions every implementation keeps:
// - Columns are numbered from 0 in the order the source came to know them;
//   FindField may append a column for a name the source can interpret, so
//   FieldCount can grow; AddAllFields appends every column the source can list.
// - A missing value (no current row, a column the row lacks) is Null.
// - Rows are numbered from 0. Sources that keep their rows accept a number Row
//   gave earlier in SetRow; SetRow(-1) makes no row current (every column Null).
// - First positions on row 0; Next moves on and reports whether a row is
//   current; Eof is true past the last row (at once for an empty source).
// - Clone gives an independent cursor at the start, sharing the data (a clone
//   holds a share of what it reads, so it stays valid while it lives).
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "core/base/string.h"
#include "core/values/variant.h"
#include "sql/language/field_type.h"

namespace ht {

class IDMDatasource;
class THtSQLData;
using IDMDatasourcePtr = std::shared_ptr<IDMDatasource>;

class IDMDatasource {
 public:
  virtual ~IDMDatasource() = default;

  // Column index of Name, negative when the source has no such column.
  virtual int32_t FindField(const String& Name) = 0;
  virtual bool Eof() = 0;
  virtual void First() = 0;
  virtual bool Next() = 0;
  virtual int32_t FieldCount() = 0;
  virtual String FieldName(int32_t Index) = 0;
  virtual TFieldType FieldType(int32_t Index) = 0;
  // Size in characters, 0 when not fixed.
  virtual int32_t FieldSize(int32_t Index) = 0;
  virtual void GetFieldValue(int32_t Index, Variant& Res) = 0;
  // The value GetFieldValue would give, read in place: valid until the cursor
  // moves or the source changes. nullptr when the source does not keep its
  // values (the caller then asks GetFieldValue).
  virtual const Variant* FieldRef(int32_t Index) {
    (void)Index;
    return nullptr;
  }
  // A source whose rows are a rowset and whose current row is an index into it
  // answers both, fixed for its life, so that a reader can find a field in
  // place without a call per read; {nullptr, nullptr} otherwise.
  struct TRowsetInPlace {
    const THtSQLData* Rows = nullptr;
    const int32_t* Row = nullptr;
  };
  virtual TRowsetInPlace RowsetInPlace() { return {}; }
  // A column that takes arguments; plain sources answer with the column value.
  virtual void GetFunctionValue(int32_t Index, std::span<const Variant> Args, Variant& Res) = 0;
  virtual int32_t RecordCount() = 0;
  virtual IDMDatasourcePtr GetNestedDatasource(const String& Name) = 0;
  virtual bool IsNested() = 0;
  virtual IDMDatasourcePtr Clone(std::span<const Variant> AParams, bool Unidirect) = 0;
  virtual int32_t Row() = 0;
  virtual void SetRow(int32_t ARow) = 0;
  virtual void AddAllFields() = 0;
};

// Column names of sources without a header: 0 "A", 25 "Z", 26 "AA", 701 "ZZ",
// 702 "AAA"; a negative index gives "".
String ColumnIndexToLetters(int32_t Index);
// The inverse for upper-case names; -1 for "", lower case, digits or any other
// character.
int32_t LettersToColumnIndex(StringView Letters);

}  // namespace ht
