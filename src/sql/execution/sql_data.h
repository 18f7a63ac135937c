// Result rows: the rowset every SELECT produces.
//
// A rowset is a list of fields and a growable array of rows; each row is a shared,
// reference-counted array of variants in select-list order, in one heap block (one optional extra
// value at index FieldCount holds a relevance score; while a query runs, the
// ORDER BY keys it does not select follow it). Moving, exchanging,
// deleting and merging rows moves references only, never values.
//
// Rules:
// - Rows at index RowCount and above are spare capacity. A row may hold fewer
//   values than there are fields: missing values read as Null.
// - Row access outside 0..RowCount-1 raises ESQLException.
// - Sorting compares by the column's field type: integer columns as 64-bit
//   integers, floating-point, currency and date columns as doubles (NaN after
//   every number), anything else
//   as text under the ICU root collator (case-sensitive). Null and Empty go first
//   or last by the key's Nulls (-1 first, +1 last, 0 equal to anything), in both
//   directions.
// - A row budget (FRowLimit) lets the sort stop refining rows past the budget.
// - Set operators: UNION, INTERSECT and EXCEPT give distinct rows, UNION ALL
//   appends, INTERSECT ALL and EXCEPT ALL count multiplicities. Two rows are the
//   same when every value pair is: Null and Empty meet each other, numbers meet by
//   value (1 and 1.0), Booleans by truth, text by its exact characters; a number
//   never meets a text.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "core/base/string.h"
#include "core/values/variant.h"
#include "sql/language/field_type.h"

namespace ht {

using TVarDynArray = std::vector<Variant>;

// One row's values: a count of holders, the values' count and room, and the
// values themselves right behind, in one heap block (a row that outgrows its
// room moves its values to an array of their own and keeps its identity).
// Slots past size() hold Empty. The header takes 32 bytes so that the values
// keep the heap's 16-byte alignment: none of them straddles two cache lines.
class alignas(16) TSQLRowValues {
 public:
  size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  Variant* data() { return FValues; }
  const Variant* data() const { return FValues; }
  Variant* begin() { return FValues; }
  Variant* end() { return FValues + FSize; }
  const Variant* begin() const { return FValues; }
  const Variant* end() const { return FValues + FSize; }
  Variant& operator[](size_t i) { return FValues[i]; }
  const Variant& operator[](size_t i) const { return FValues[i]; }
  // As a vector's: new values are Empty, dropped ones are released.
  void resize(size_t Count);
  // Takes the values of Cells, leaving it empty.
  void Assign(TVarDynArray&& Cells);

 private:
  friend class THtSQLRow;
  TSQLRowValues() = default;
  void Grow(size_t Count);

  std::atomic<uint32_t> FRefs{1};
  uint32_t FSize = 0;
  uint32_t FCapacity = 0;
  bool FOnHeap = false;  // the values live in an array of their own
  Variant* FValues = nullptr;
};

// One row, shared by every rowset that holds it: a counted reference to its
// values (null for a row that never got a value).
class THtSQLRow {
 public:
  THtSQLRow() noexcept = default;
  THtSQLRow(std::nullptr_t) noexcept {}
  THtSQLRow(const THtSQLRow& o) noexcept : P(o.P) {
    if (P) P->FRefs.fetch_add(1, std::memory_order_relaxed);
  }
  THtSQLRow(THtSQLRow&& o) noexcept : P(o.P) { o.P = nullptr; }
  THtSQLRow& operator=(const THtSQLRow& o) noexcept {
    THtSQLRow(o).swap(*this);
    return *this;
  }
  THtSQLRow& operator=(THtSQLRow&& o) noexcept {
    THtSQLRow(std::move(o)).swap(*this);
    return *this;
  }
  ~THtSQLRow() { reset(); }

  // A new row of Count Empty values with room for at least Room.
  static THtSQLRow Make(size_t Count, size_t Room = 0);
  // A new row holding the values of Cells (moved).
  static THtSQLRow Make(TVarDynArray&& Cells);

  void reset() noexcept {
    if (P && P->FRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) Free(P);
    P = nullptr;
  }
  void swap(THtSQLRow& o) noexcept { std::swap(P, o.P); }
  TSQLRowValues* get() const { return P; }
  TSQLRowValues* operator->() const { return P; }
  TSQLRowValues& operator*() const { return *P; }
  explicit operator bool() const { return P != nullptr; }
  long use_count() const { return P ? long(P->FRefs.load(std::memory_order_relaxed)) : 0; }

 private:
  static void Free(TSQLRowValues* P) noexcept;
  TSQLRowValues* P = nullptr;
};

using TVar2DynArray = std::vector<THtSQLRow>;

// Cache hints for a walk over rows, each a block of its own and its texts
// elsewhere again: the first two lines of a row's block (its header and first
// values), some rows ahead of the one read; then, nearer, the texts its values
// hold (the block itself is in the cache by then).
inline void PrefetchRowBlock(const TSQLRowValues* Row) {
  if (!Row) return;
  __builtin_prefetch(Row);
  __builtin_prefetch(reinterpret_cast<const char*>(Row) + 64);
}
inline void PrefetchRowTexts(const TSQLRowValues* Row) {
  if (!Row) return;
  const size_t n = std::min<size_t>(Row->size(), 8);
  for (size_t i = 0; i < n; ++i)
    if ((*Row)[i].IsString()) __builtin_prefetch(&(*Row)[i].StringRef());
}

enum TSQLUnion : uint8_t {
  suUnion,
  suUnionAll,
  suIntersect,
  suIntersectAll,
  suExcept,
  suExceptAll,
};

struct TSQLField {
  String Name;
  TFieldType DataType = ftUnknown;
  int32_t Size = 0;
};

struct THtSQLDataSortColumn {
  int32_t Index = 0;
  bool Desc = false;
  int32_t Nulls = 1;
  // How a key past the fields compares (a hidden ORDER BY key); ftUnknown: by
  // its field's type, past the fields as a number.
  TFieldType DataType = ftUnknown;
};

class THtSQLData {
 public:
  using TRowComparer = std::function<int32_t(int32_t, int32_t)>;

  int32_t RowCount() const { return FRowCount; }
  int32_t FieldCount() const { return int32_t(Fields.size()); }
  int32_t Capacity() const { return int32_t(Data.size()); }

  // Appends a field: the name trimmed; "" becomes "Field<n>"; a name already used
  // (any case) gets <n> appended, n being the new field's index.
  void AddField(const String& AName, TFieldType ADataType, int32_t ASize);
  // Drops all rows and fields (sort keys stay).
  void Clear();
  // Index of the first field of that name (any case), -1 when none.
  int32_t FindField(const String& FieldName) const;

  Variant GetValue(int32_t Row, int32_t Col) const;
  // The value of a field read in place; a shared Null outside the rows, past
  // the row's values and for a row that never got one.
  const Variant* FieldRef(int32_t Row, int32_t Col) const {
    if (Row < 0 || Row >= FRowCount || Col < 0) return &NullValue();
    const TSQLRowValues* r = Data[size_t(Row)].get();
    if (!r || size_t(Col) >= r->size()) return &NullValue();
    return &(*r)[size_t(Col)];
  }
  static const Variant& NullValue();
  // The slot of a value, creating the row (and rows before it) and the slot.
  Variant* PValue(int32_t Row, int32_t Col);
  void SetValue(int32_t Row, int32_t Col, const Variant& Value) { *PValue(Row, Col) = Value; }
  // Makes the row exist with at least ColCount values; the address of its first.
  Variant* PRow(int32_t Row, int32_t ColCount);
  // The row's shared storage (nullptr for a row that never got a value).
  const THtSQLRow& RowData(int32_t Row) const;
  // Appends a row by reference.
  void AppendRow(THtSQLRow Row);
  void DeleteRow(int32_t Row);
  // Cuts the rowset to Count rows (Count at most RowCount).
  void Truncate(int32_t Count);
  // Takes row From out and reinserts it at To (To <= From).
  void MoveRow(int32_t From, int32_t To);
  void ExchangeRows(int32_t Row1, int32_t Row2);

  // Compares rows L and R by SortColumns: negative, 0 or positive.
  int32_t Compare(int32_t L, int32_t R) const;
  // Sorts all rows by one column, Nulls last.
  void Sort(int32_t AColumn, bool ADesc);
  // Sorts rows Lo..Hi by SortColumns with each key computed once; rows equal in
  // every key keep their order (unless Nulls is 0), under a row
  // budget too; rows past FRowLimit are left unordered.
  void SortRows(int32_t Lo, int32_t Hi);
  // Sorts rows Lo..Hi with any comparer (not stable); rows past FRowLimit are
  // only partitioned.
  void QuickSort(int32_t Lo, int32_t Hi, const TRowComparer& Comparer);
  // Where row R belongs among the sorted rows Lo..Hi: after all rows equal to it.
  int32_t FindInsertPos(int32_t R, int32_t Lo, int32_t Hi) const;

  // Merges ASource into this rowset under the set operator.
  void Union(const THtSQLData& ASource, TSQLUnion AUnion);

  int32_t FRowLimit = std::numeric_limits<int32_t>::max();
  bool FInplaceSort = false;
  TVar2DynArray Data;
  std::vector<TSQLField> Fields;
  std::vector<THtSQLDataSortColumn> SortColumns;

 private:
  // The type a sort key compares by.
  TFieldType KeyType(const THtSQLDataSortColumn& K) const;
  void CheckRow(int32_t Row) const;
  void Grow(int32_t Count);
  THtSQLRow& EnsureRow(int32_t Row);

  int32_t FRowCount = 0;
};

// Set-operator identity of a value and of a row.
uint32_t SQLValueHash(const Variant& V);
bool SQLValuesSame(const Variant& A, const Variant& B);
uint32_t SQLRowHash(const TSQLRowValues* Row, int32_t Count);
bool SQLRowsSame(const TSQLRowValues* A, const TSQLRowValues* B, int32_t Count);

}  // namespace ht

HT_ENUM_NAMES(ht::TSQLUnion, u"suUnion", u"suUnionAll", u"suIntersect", u"suIntersectAll",
              u"suExcept", u"suExceptAll");
