#include "sql/execution/sql_result.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "core/base/str_utils.h"
#include "core/values/format.h"
#include "sql/execution/sql_select.h"
#include "sql/schema/dm_schema.h"

namespace ht {

namespace {

// How far ahead of the cursor Next fetches a row's values into the cache.
constexpr int32_t kRowsAhead = 8;

struct TProcessorEntry {
  std::type_index Class;
  THtSQLResultProcessor Processor;
};

std::mutex& ProcessorLock() {
  static std::mutex m;
  return m;
}

std::vector<TProcessorEntry>& Processors() {
  static std::vector<TProcessorEntry> v;
  return v;
}

bool EndsWithText(const String& S, StringView Tail) {
  return S.size() >= Tail.size() &&
         SameTextAscii(StringView(S).substr(S.size() - Tail.size()), Tail);
}

// Puts rows in the order of their blocks' addresses (rows without one first):
// a radix sort of the addresses, 12 bits a pass, the lowest first.
void SortByAddress(TVar2DynArray& Rows) {
  const auto made = [](const THtSQLRow& a, const THtSQLRow& b) {
    return std::less<>()(a.get(), b.get());
  };
  if (std::is_sorted(Rows.begin(), Rows.end(), made)) return;
  uintptr_t lo = UINTPTR_MAX, hi = 0;
  for (const THtSQLRow& r : Rows)
    if (r) {
      const uintptr_t a = reinterpret_cast<uintptr_t>(r.get());
      lo = std::min(lo, a);
      hi = std::max(hi, a);
    }
  if (lo > hi) return;  // no row has a block
  // Blocks are 16-byte aligned; a missing block sorts first.
  const uintptr_t span = ((hi - lo) >> 4) + 1;
  auto key = [&](const THtSQLRow& r) -> uintptr_t {
    return r ? ((reinterpret_cast<uintptr_t>(r.get()) - lo) >> 4) + 1 : 0;
  };
  constexpr int kBits = 12;
  TVar2DynArray spare(Rows.size());
  TVar2DynArray* from = &Rows;
  TVar2DynArray* to = &spare;
  for (int shift = 0; (span >> shift) != 0; shift += kBits) {
    std::vector<size_t> at(size_t(1) << kBits, 0);
    const uintptr_t mask = (uintptr_t(1) << kBits) - 1;
    for (const THtSQLRow& r : *from) ++at[(key(r) >> shift) & mask];
    size_t sum = 0;
    for (size_t& a : at) sum += std::exchange(a, sum);
    for (THtSQLRow& r : *from) (*to)[at[(key(r) >> shift) & mask]++] = std::move(r);
    std::swap(from, to);
  }
  if (from != &Rows) Rows.swap(spare);
}

// Releases the rows in turn, fetching the blocks and texts of rows ahead into
// the cache (releasing a row reads its block and the counts of its texts).
void ReleaseRows(TVar2DynArray& Rows) {
  const size_t n = Rows.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + 2 * kRowsAhead < n) PrefetchRowBlock(Rows[i + 2 * kRowsAhead].get());
    if (i + kRowsAhead < n) PrefetchRowTexts(Rows[i + kRowsAhead].get());
    Rows[i].reset();
  }
}

}  // namespace

THtSQLResult::THtSQLResult() : FData(std::make_shared<THtSQLData>()) {}

THtSQLResult::THtSQLResult(std::shared_ptr<THtSQLData> AData)
    : FData(AData ? std::move(AData) : std::make_shared<THtSQLData>()) {}

THtSQLResult::~THtSQLResult() {
  // The rowset first, then the query, then the schema it ran on. The rows of a
  // large sorted rowset of its own go in the order they were made (by address)
  // rather than the order the sort left them in: freeing them then reads memory
  // in turn, and fetches ahead what it reads.
  if (FData && FData.use_count() == 1 && FData->Data.size() > 4096) {
    if (!FData->SortColumns.empty()) SortByAddress(FData->Data);
    ReleaseRows(FData->Data);
  }
  FData.reset();
  Query.reset();
  Schema.reset();
}

int32_t THtSQLResult::FindField(const String& Name) {
  return FData->FindField(Name);
}

String THtSQLResult::FieldName(int32_t Index) {
  return FData->Fields.at(size_t(Index)).Name;
}

TFieldType THtSQLResult::FieldType(int32_t Index) {
  return FData->Fields.at(size_t(Index)).DataType;
}

int32_t THtSQLResult::FieldSize(int32_t Index) {
  return FData->Fields.at(size_t(Index)).Size;
}

bool THtSQLResult::Eof() {
  return FRow < 0 || FRow >= FData->RowCount();
}

bool THtSQLResult::Accepted() {
  return !Filter || Filter(*this);
}

void THtSQLResult::First() {
  FRow = 0;
  if (FRow < FData->RowCount() && !Accepted()) Next();
}

bool THtSQLResult::Next() {
  for (;;) {
    bool moved;
    if (FRow < FData->RowCount() - 1) {
      ++FRow;
      moved = true;
      // Each row is a block of its own: its values are asked for soon after
      // the cursor reaches it, so they are fetched a few rows ahead, and its
      // texts half as far (a sorted rowset reads them in no order of memory).
      const int32_t count = FData->RowCount();
      if (FRow + kRowsAhead < count) PrefetchRowBlock(FData->Data[size_t(FRow + kRowsAhead)].get());
      if (FRow + kRowsAhead / 2 < count)
        PrefetchRowTexts(FData->Data[size_t(FRow + kRowsAhead / 2)].get());
    } else if (const int32_t before = FData->RowCount(); Query && Query->Next()) {
      // A streaming query overwrote the row we stand on; one that appends
      // (after FetchAll) added the next row.
      if (FData->RowCount() > before) ++FRow;
      moved = FRow < FData->RowCount();
      if (!moved) FRow = FData->RowCount();
    } else {
      FRow = FData->RowCount();
      moved = false;
    }
    if (!moved || Accepted()) return moved;
  }
}

void THtSQLResult::GetFieldValue(int32_t Index, Variant& Res) {
  Res = *FieldRef(Index);
}

std::span<const Variant> THtSQLResult::CurrentRow() {
  if (Eof()) return {};
  const THtSQLRow& r = FData->Data[size_t(FRow)];
  if (!r) return {};
  return std::span<const Variant>(r->data(), r->size());
}

void THtSQLResult::ForEach(const THtSQLResultProc& AProcessor) {
  First();
  while (!Eof()) {
    if (!AProcessor(CurrentRow())) return;
    Next();
  }
}

Variant THtSQLResult::GetSelected(int32_t FieldIndex) {
  return Controller ? Controller->GetSelected(FieldIndex) : Variant::Null();
}

IDMDatasourcePtr THtSQLResult::Clone(std::span<const Variant> AParams, bool AUnidirect) {
  if (OnClone) return OnClone(*this, AParams, AUnidirect);
  auto c = std::make_shared<THtSQLResult>(FData);
  c->Query = Query;
  c->Schema = Schema;
  c->FOwnsData = false;
  c->FOwnsQuery = false;
  c->Unidirect = AUnidirect;
  return c;
}

std::vector<uint8_t> THtSQLResult::SavePosition() const {
  const uint32_t r = uint32_t(FRow);
  return {uint8_t(r), uint8_t(r >> 8), uint8_t(r >> 16), uint8_t(r >> 24)};
}

void THtSQLResult::RestorePosition(std::span<const uint8_t> Value) {
  if (Value.size() < 4) throw ESQLException(u"Position must hold 4 bytes");
  FRow = int32_t(uint32_t(Value[0]) | uint32_t(Value[1]) << 8 | uint32_t(Value[2]) << 16 |
                 uint32_t(Value[3]) << 24);
}

void THtSQLResult::BuildColumns() {
  Columns.assign(size_t(FData->FieldCount()), THtSQLResultColumn());
  FFieldMap = std::make_unique<std::vector<std::pair<String, int32_t>>>();
  RowStyleField = ColStyleField = GroupField = GroupStyleField = -1;
  size_t count = 0;
  for (int32_t i = 0; i < FData->FieldCount(); ++i) {
    String n = FData->Fields[size_t(i)].Name;
    if (!n.empty() && n[0] == u'_') continue;
    if (EndsWithText(n, u"_template")) continue;
    if (SameTextAscii(n, u"row_style")) {
      RowStyleField = i;
      continue;
    }
    if (SameTextAscii(n, u"col_style")) {
      ColStyleField = i;
      continue;
    }
    if (SameTextAscii(n, u"group_field")) {
      GroupField = i;
      continue;
    }
    if (SameTextAscii(n, u"group_style")) {
      GroupStyleField = i;
      continue;
    }
    THtSQLResultColumn& c = Columns[count];
    c.FieldIndex = i;
    c.Size = FData->Fields[size_t(i)].Size;
    c.DataType = FData->Fields[size_t(i)].DataType;
    if (!n.empty() && n.back() == u')') {
      int32_t depth = 0;
      ptrdiff_t open = -1;
      for (ptrdiff_t k = ptrdiff_t(n.size()) - 2; k >= 0; --k) {
        if (n[size_t(k)] == u')') ++depth;
        if (n[size_t(k)] == u'(') {
          if (depth == 0) {
            open = k;
            break;
          }
          --depth;
        }
      }
      if (open >= 0) {
        c.Format = n.substr(size_t(open) + 1, n.size() - size_t(open) - 2);
        if (c.Format == u"*") c.Format.clear();
        n = n.substr(0, size_t(open));
      } else {
        n.clear();
      }
    }
    if (n.size() >= 2 && n.front() == u'<' && n.back() == u'>') {
      c.Name = n.substr(1, n.size() - 2);
      c.isHTML = true;
    } else {
      c.Name = n;
    }
    if (!c.Name.empty() && c.Name.back() == u'+') {
      c.Name.pop_back();
      c.IsMultiline = true;
    }
    c.TemplateIndex = FData->FindField(c.Name + u"_template");
    FFieldMap->push_back({UnicodeLower(c.Name), int32_t(count) + 1});
    ++count;
  }
  Columns.resize(count);
}

int32_t THtSQLResult::ColumnIndex(const String& Name) const {
  if (!FFieldMap) throw ESQLException(u"Display columns are not built");
  const String key = UnicodeLower(Name);
  for (const auto& [n, pos] : *FFieldMap)
    if (n == key) return pos - 1;
  return -1;
}

void THtSQLResult::RegisterProcessor(std::type_index AClass, THtSQLResultProcessor AProcessor) {
  std::lock_guard<std::mutex> lock(ProcessorLock());
  Processors().push_back({AClass, std::move(AProcessor)});
}

void THtSQLResult::ToObject(void* AObject, std::type_index AClass,
                            std::span<const std::type_index> Bases) {
  BuildColumns();
  THtSQLResultProcessor found;
  {
    std::lock_guard<std::mutex> lock(ProcessorLock());
    if (Processors().empty()) throw ESQLException(u"No SQL result processors registered");
    auto match = [&](std::type_index c) {
      for (auto it = Processors().rbegin(); it != Processors().rend(); ++it)
        if (it->Class == c) return it->Processor;
      return THtSQLResultProcessor();
    };
    found = match(AClass);
    for (size_t k = 0; !found && k < Bases.size(); ++k) found = match(Bases[k]);
  }
  if (!found)
    throw ESQLException(
        Format(u"No SQL result processors foud for class %s", {Utf8ToString(AClass.name())}));
  found(*this, AObject);
}

bool THtSQLResultEnumerator::MoveNext() {
  if (!FNotFirst) {
    FNotFirst = true;
    return !FResult->Eof();
  }
  return FResult->Next();
}

void BindSQLParams(TSQLParams& Params, std::span<const Variant> Values) {
  if (int64_t(Values.size()) != Params.Count()) throw ESQLException(u"Parameter count mismatch");
  for (int32_t i = 0; i < Params.Count(); ++i) Params[i].Value = Values[size_t(i)];
}

IHtSQLResult ExecuteSQLResult(std::shared_ptr<TSQLSelectQuery> Query,
                              std::shared_ptr<TDMSchema> Schema, bool AStreaming) {
  auto r = std::make_shared<THtSQLResult>();
  r->Schema = std::move(Schema);
  r->Query = std::move(Query);
  if (!r->Query) throw ESQLException(u"No query to execute");
  if (AStreaming)
    r->Query->Open(r->SQLData());
  else
    r->Query->Execute(r->SQLData(), false);
  return r;
}

}  // namespace ht
