#include "sql/execution/sql_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/base/hash.h"
#include "core/base/str_utils.h"
#include "core/values/format.h"
#include "sql/execution/sql_collation.h"
#include "sql/language/sql_tokenizer.h"
#include "sql/language/sql_values.h"

namespace ht {

namespace {

const THtSQLRow kNoRow;
const Variant kNull = Variant::Null();

const Variant& ValueAt(const TSQLRowValues* Row, int32_t Col) {
  if (!Row || Col < 0 || size_t(Col) >= Row->size()) return kNull;
  return (*Row)[size_t(Col)];
}

bool IsIntegerField(TFieldType t) {
  switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord:
    case ftShortint:
    case ftByte:
      return true;
    default:
      return false;
  }
}

bool IsFloatField(TFieldType t) {
  switch (t) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftExtended:
    case ftSingle:
      return true;
    default:
      return false;
  }
}

template <class T>
int32_t Sign(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Doubles in a total order, as a sort needs one: NaN after every number (as
// PostgreSQL orders it), NaNs equal to each other. Plain comparisons make NaN
// equal to every number, which is no order, and a sort given that may read past
// the rows it sorts.
int32_t FloatSign(double a, double b) {
  const bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
  return Sign(a, b);
}

int32_t CompareText(const Variant& a, const Variant& b) {
  if (a.IsString() && b.IsString()) return CollateTexts(a.StringRef(), b.StringRef());
  return CollateTexts(a.IsString() ? a.StringRef() : SQLVarToStr(a),
                      b.IsString() ? b.StringRef() : SQLVarToStr(b));
}

// The class a value belongs to for set operators.
enum class ValueClass { Null, Number, Boolean, Text, Other };

ValueClass ClassOf(const Variant& v) {
  if (v.IsEmptyOrNull()) return ValueClass::Null;
  if (v.IsString()) return ValueClass::Text;
  if (v.IsBoolean()) return ValueClass::Boolean;
  if (v.IsArray() || v.IsObject()) return ValueClass::Other;
  return ValueClass::Number;
}

struct RowKey {
  const TSQLRowValues* Row;
};

struct RowKeyHash {
  int32_t Count;
  size_t operator()(const RowKey& k) const { return SQLRowHash(k.Row, Count); }
};

struct RowKeyEq {
  int32_t Count;
  bool operator()(const RowKey& a, const RowKey& b) const {
    return SQLRowsSame(a.Row, b.Row, Count);
  }
};

using RowCounter = std::unordered_map<RowKey, int32_t, RowKeyHash, RowKeyEq>;

// A row's sort keys packed for the sort: its first key's null rank and value
// mapped to 64 bits in the key's order, the same for its second key, and its
// index.
struct TPackedSortKey {
  uint64_t Major, Minor;
  uint16_t Rank, MinorRank;
  uint32_t Row;
};

// How far ahead of the row whose keys it takes the sort fetches rows and their
// texts into the cache.
constexpr size_t kKeyRowsAhead = 16;

// From this many rows on, exact packed keys are sorted by their bytes.
constexpr size_t kRadixSortRows = 2048;

// Byte D of a packed key's order, least significant first: Minor's eight
// bytes, MinorRank, Major's eight bytes, Rank (ranks are 0 to 2).
inline uint8_t PackedDigit(const TPackedSortKey& K, int D) {
  if (D < 8) return uint8_t(K.Minor >> (8 * D));
  if (D == 8) return uint8_t(K.MinorRank);
  if (D < 17) return uint8_t(K.Major >> (8 * (D - 9)));
  return uint8_t(K.Rank);
}

// Sorts the keys by (Rank, Major, MinorRank, Minor), keys equal in all four
// keeping their order: one counting pass and one stable scatter per byte,
// least significant first, skipping the bytes every key shares.
void RadixSortPacked(std::vector<TPackedSortKey>& Keys) {
  const size_t n = Keys.size();
  if (n < 2) return;
  uint64_t major = 0, minor = 0;
  uint16_t ranks = 0;
  const TPackedSortKey& first = Keys[0];
  for (const TPackedSortKey& k : Keys) {
    major |= k.Major ^ first.Major;
    minor |= k.Minor ^ first.Minor;
    ranks |= uint16_t((k.Rank ^ first.Rank) | ((k.MinorRank ^ first.MinorRank) << 8));
  }
  auto varies = [&](int d) {
    if (d < 8) return ((minor >> (8 * d)) & 0xFF) != 0;
    if (d == 8) return (ranks >> 8) != 0;
    if (d < 17) return ((major >> (8 * (d - 9))) & 0xFF) != 0;
    return (ranks & 0xFF) != 0;
  };
  std::vector<TPackedSortKey> spare(n);
  TPackedSortKey* from = Keys.data();
  TPackedSortKey* to = spare.data();
  for (int d = 0; d < 18; ++d) {
    if (!varies(d)) continue;
    size_t at[256] = {};
    for (size_t i = 0; i < n; ++i) ++at[PackedDigit(from[i], d)];
    size_t sum = 0;
    for (size_t& a : at) sum += std::exchange(a, sum);
    for (size_t i = 0; i < n; ++i) to[at[PackedDigit(from[i], d)]++] = from[i];
    std::swap(from, to);
  }
  if (from != Keys.data()) std::copy(from, from + n, Keys.data());
}

}  // namespace

uint32_t SQLValueHash(const Variant& V) {
  switch (ClassOf(V)) {
    case ValueClass::Null:
      return 0;
    case ValueClass::Boolean:
      return V.AsBoolean() ? 0x9e3779b9u : 0x7f4a7c15u;
    case ValueClass::Text: {
      const String& s = V.StringRef();
      return CalcBytesHash(reinterpret_cast<const uint8_t*>(s.data()), s.size() * sizeof(Char));
    }
    case ValueClass::Number: {
      double d =
          V.VarType() == varInt64 || V.VarType() == varUInt64 ? double(V.AsInt64()) : V.AsDouble();
      if (d == 0) d = 0;  // -0 meets 0
      uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      return CalcBytesHash(reinterpret_cast<const uint8_t*>(&bits), sizeof bits);
    }
    default:
      return 1;
  }
}

bool SQLValuesSame(const Variant& A, const Variant& B) {
  ValueClass ca = ClassOf(A), cb = ClassOf(B);
  if (ca != cb) return false;
  switch (ca) {
    case ValueClass::Null:
      return true;
    case ValueClass::Boolean:
      return A.AsBoolean() == B.AsBoolean();
    case ValueClass::Text:
      return A.StringRef() == B.StringRef();
    case ValueClass::Number:
      return VarCompareValue(A, B) == vrEqual;
    default:
      return A.IsObject() && B.IsObject() && VarEquals(A, B);
  }
}

uint32_t SQLRowHash(const TSQLRowValues* Row, int32_t Count) {
  uint32_t h = 0;
  for (int32_t i = 0; i < Count; ++i) h = h * 31u + SQLValueHash(ValueAt(Row, i));
  return h;
}

bool SQLRowsSame(const TSQLRowValues* A, const TSQLRowValues* B, int32_t Count) {
  for (int32_t i = 0; i < Count; ++i)
    if (!SQLValuesSame(ValueAt(A, i), ValueAt(B, i))) return false;
  return true;
}

THtSQLRow THtSQLRow::Make(size_t Count, size_t Room) {
  const size_t room = std::max<size_t>({Count, Room, 1});
  if (room > std::numeric_limits<uint32_t>::max())
    throw ESQLException(u"Too many values in one row");
  static_assert(sizeof(TSQLRowValues) % 16 == 0 &&
                alignof(TSQLRowValues) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  void* mem = ::operator new(sizeof(TSQLRowValues) + room * sizeof(Variant));
  TSQLRowValues* v = new (mem) TSQLRowValues();
  Variant* slots = reinterpret_cast<Variant*>(static_cast<char*>(mem) + sizeof(TSQLRowValues));
  std::uninitialized_value_construct_n(slots, room);
  v->FValues = std::launder(slots);
  v->FCapacity = uint32_t(room);
  v->FSize = uint32_t(Count);
  THtSQLRow r;
  r.P = v;
  return r;
}

THtSQLRow THtSQLRow::Make(TVarDynArray&& Cells) {
  THtSQLRow r = Make(Cells.size());
  std::move(Cells.begin(), Cells.end(), r->begin());
  Cells.clear();
  return r;
}

void THtSQLRow::Free(TSQLRowValues* P) noexcept {
  if (P->FOnHeap)
    delete[] P->FValues;
  else
    std::destroy_n(P->FValues, P->FCapacity);
  P->~TSQLRowValues();
  ::operator delete(static_cast<void*>(P));
}

void TSQLRowValues::Grow(size_t Count) {
  if (Count > std::numeric_limits<uint32_t>::max())
    throw ESQLException(u"Too many values in one row");
  const size_t room = std::max<size_t>(Count, size_t(FCapacity) * 2);
  Variant* values = new Variant[room];
  std::move(FValues, FValues + FSize, values);
  if (FOnHeap)
    delete[] FValues;
  else
    std::destroy_n(FValues, FCapacity);  // the slots behind the header stay unused
  FValues = values;
  FOnHeap = true;
  FCapacity = uint32_t(std::min<size_t>(room, std::numeric_limits<uint32_t>::max()));
}

void TSQLRowValues::resize(size_t Count) {
  if (Count <= FSize) {
    for (size_t i = Count; i < FSize; ++i) FValues[i] = Variant();
  } else if (Count > FCapacity) {
    Grow(Count);
  }
  FSize = uint32_t(Count);
}

void TSQLRowValues::Assign(TVarDynArray&& Cells) {
  resize(Cells.size());
  std::move(Cells.begin(), Cells.end(), FValues);
  Cells.clear();
}

void THtSQLData::AddField(const String& AName, TFieldType ADataType, int32_t ASize) {
  const int32_t n = FieldCount();
  String name = Trim(AName);
  if (name.empty()) name = u"Field" + IntToStr(n);
  // A repeated name takes the field's index; should that name be taken too (fields
  // a, a2, a), further suffixes follow until the name is new.
  if (FindField(name) >= 0) {
    const String base = name + IntToStr(n);
    name = base;
    for (int32_t k = 2; FindField(name) >= 0; ++k) name = base + u"_" + IntToStr(k);
  }
  Fields.push_back({std::move(name), ADataType, ASize});
}

void THtSQLData::Clear() {
  Data.clear();
  Fields.clear();
  FRowCount = 0;
}

int32_t THtSQLData::FindField(const String& FieldName) const {
  const String key = UnicodeLower(FieldName);
  for (size_t i = 0; i < Fields.size(); ++i)
    if (UnicodeLower(Fields[i].Name) == key) return int32_t(i);
  return -1;
}

void THtSQLData::CheckRow(int32_t Row) const {
  if (Row < 0 || Row >= FRowCount)
    throw ESQLException(Format(u"Row index %d out of range (%d rows)", {Row, FRowCount}));
}

void THtSQLData::Grow(int32_t Count) {
  if (Count > FRowCount) FRowCount = Count;
  const int32_t m = FRowCount;
  if (Capacity() < m) Data.resize(size_t(m / 4 >= 4 ? m + m / 4 : m + 4));
}

THtSQLRow& THtSQLData::EnsureRow(int32_t Row) {
  if (Row < 0)
    throw ESQLException(Format(u"Row index %d out of range (%d rows)", {Row, FRowCount}));
  if (Row >= FRowCount) Grow(Row + 1);
  THtSQLRow& r = Data[size_t(Row)];
  if (!r) r = THtSQLRow::Make(0, size_t(FieldCount()));
  return r;
}

const Variant& THtSQLData::NullValue() {
  return kNull;  // holds nothing counted: shared read-only
}

Variant THtSQLData::GetValue(int32_t Row, int32_t Col) const {
  CheckRow(Row);
  return ValueAt(Data[size_t(Row)].get(), Col);
}

Variant* THtSQLData::PValue(int32_t Row, int32_t Col) {
  if (Col < 0) throw ESQLException(Format(u"Column index %d out of range", {Col}));
  THtSQLRow& r = EnsureRow(Row);
  if (size_t(Col) >= r->size()) r->resize(size_t(std::max(FieldCount(), Col + 1)));
  return &(*r)[size_t(Col)];
}

Variant* THtSQLData::PRow(int32_t Row, int32_t ColCount) {
  THtSQLRow& r = EnsureRow(Row);
  if (r->size() < size_t(std::max(ColCount, 1))) r->resize(size_t(std::max(ColCount, 1)));
  return r->data();
}

const THtSQLRow& THtSQLData::RowData(int32_t Row) const {
  CheckRow(Row);
  return Data[size_t(Row)] ? Data[size_t(Row)] : kNoRow;
}

void THtSQLData::AppendRow(THtSQLRow Row) {
  Grow(FRowCount + 1);
  Data[size_t(FRowCount - 1)] = std::move(Row);
}

void THtSQLData::DeleteRow(int32_t Row) {
  CheckRow(Row);
  THtSQLRow removed = std::move(Data[size_t(Row)]);
  for (int32_t i = Row; i < FRowCount - 1; ++i) Data[size_t(i)] = std::move(Data[size_t(i + 1)]);
  Data[size_t(FRowCount - 1)].reset();
  --FRowCount;
}

void THtSQLData::Truncate(int32_t Count) {
  if (Count < 0 || Count > FRowCount)
    throw ESQLException(Format(u"Row index %d out of range (%d rows)", {Count, FRowCount}));
  for (int32_t i = Count; i < FRowCount; ++i) Data[size_t(i)].reset();
  FRowCount = Count;
}

void THtSQLData::MoveRow(int32_t From, int32_t To) {
  CheckRow(From);
  CheckRow(To);
  if (To > From) throw ESQLException(u"MoveRow moves rows only towards the start");
  THtSQLRow r = std::move(Data[size_t(From)]);
  for (int32_t i = From; i > To; --i) Data[size_t(i)] = std::move(Data[size_t(i - 1)]);
  Data[size_t(To)] = std::move(r);
}

void THtSQLData::ExchangeRows(int32_t Row1, int32_t Row2) {
  CheckRow(Row1);
  CheckRow(Row2);
  std::swap(Data[size_t(Row1)], Data[size_t(Row2)]);
}

TFieldType THtSQLData::KeyType(const THtSQLDataSortColumn& K) const {
  if (K.DataType != ftUnknown) return K.DataType;
  return K.Index >= 0 && K.Index < FieldCount() ? Fields[size_t(K.Index)].DataType : ftFloat;
}

int32_t THtSQLData::Compare(int32_t L, int32_t R) const {
  const TSQLRowValues* lr = Data[size_t(L)].get();
  const TSQLRowValues* rr = Data[size_t(R)].get();
  for (const THtSQLDataSortColumn& k : SortColumns) {
    const Variant& a = ValueAt(lr, k.Index);
    const Variant& b = ValueAt(rr, k.Index);
    int32_t c;
    if (a.IsEmptyOrNull()) {
      c = b.IsEmptyOrNull() ? 0 : k.Nulls;
    } else if (b.IsEmptyOrNull()) {
      c = -k.Nulls;
    } else {
      const TFieldType t = KeyType(k);
      if (IsIntegerField(t))
        c = Sign(a.AsInt64(), b.AsInt64());
      else if (IsFloatField(t))
        c = FloatSign(SQLVarToFloat(a), SQLVarToFloat(b));
      else
        c = CompareText(a, b);
      if (k.Desc) c = -c;
    }
    if (c != 0) return c;
  }
  return 0;
}

void THtSQLData::Sort(int32_t AColumn, bool ADesc) {
  SortColumns.assign(1, {AColumn, ADesc, 1});
  SortRows(0, FRowCount - 1);
}

void THtSQLData::SortRows(int32_t Lo, int32_t Hi) {
  // No sort column (an ORDER BY that names none): every row ties, so they keep their order.
  if (SortColumns.empty() || Lo < 0 || Hi >= FRowCount || Hi - Lo < 1) return;
  const size_t n = size_t(Hi - Lo + 1);
  // The keys of every row, computed once per sort column: a null flag, then an
  // integer, a double or the collation bytes of the text.
  enum class How { Int, Float, Text };
  struct Column {
    How how;
    const THtSQLDataSortColumn* sc;
    std::vector<uint8_t> null;
    std::vector<int64_t> i;
    std::vector<double> d;
    std::string keys;          // the text keys of all rows, one after another
    std::vector<size_t> at;    // row r's key: keys[at[r], at[r + 1])
    std::vector<uint64_t> prefix;  // the first 8 key bytes, big-endian
    // Every text key fits in its prefix and holds no zero byte, so that the
    // prefixes, padded with zeros, order exactly as the keys do.
    bool whole = true;
    std::string_view Key(uint32_t r) const {
      return std::string_view(keys.data() + at[r], at[r + 1] - at[r]);
    }
  };
  std::string key;
  std::vector<Column> cols;
  cols.reserve(SortColumns.size());
  for (const THtSQLDataSortColumn& sc : SortColumns) {
    const int32_t col = sc.Index;
    const TFieldType t = KeyType(sc);
    Column& c = cols.emplace_back();
    c.sc = &sc;
    c.how = IsIntegerField(t) ? How::Int : IsFloatField(t) ? How::Float : How::Text;
    c.null.assign(n, 1);
    if (c.how == How::Int) c.i.assign(n, 0);
    if (c.how == How::Float) c.d.assign(n, 0);
    if (c.how == How::Text) {
      c.at.assign(n + 1, 0);
      c.prefix.assign(n, 0);
      c.keys.reserve(n * 20);
    }
    // Text keys: the cheap form while every text of the column has one (the
    // two forms do not compare with each other); the first text without one
    // starts the column over with the collator's.
    bool ascii = c.how == How::Text;
    for (size_t r = 0; r < n; ++r) {
      if (c.how == How::Text) c.at[r] = c.keys.size();
      if (r + kKeyRowsAhead < n) PrefetchRowBlock(Data[size_t(Lo) + r + kKeyRowsAhead].get());
      if (c.how == How::Text && r + kKeyRowsAhead / 2 < n)
        PrefetchRowTexts(Data[size_t(Lo) + r + kKeyRowsAhead / 2].get());
      const Variant& v = ValueAt(Data[size_t(Lo) + r].get(), col);
      if (v.IsEmptyOrNull()) continue;
      c.null[r] = 0;
      if (c.how == How::Int)
        c.i[r] = v.AsInt64();
      else if (c.how == How::Float)
        c.d[r] = SQLVarToFloat(v);
      else {
        if (ascii) {
          if (!(v.IsString() ? AsciiCollationKey(v.StringRef(), key)
                             : AsciiCollationKey(SQLVarToStr(v), key))) {
            ascii = false;
            c.keys.clear();
            c.whole = true;
            std::fill(c.null.begin(), c.null.end(), uint8_t(1));
            r = size_t(-1);  // again from the first row
            continue;
          }
        } else {
          key = CollationKey(v.IsString() ? v.StringRef() : SQLVarToStr(v));
        }
        c.keys += key;
        if (key.size() > 8 || key.find('\0') != std::string::npos) c.whole = false;
        uint64_t p = 0;
        for (size_t b = 0; b < 8; ++b) p = (p << 8) | (b < key.size() ? uint8_t(key[b]) : 0);
        c.prefix[r] = p;
      }
    }
    if (c.how == How::Text) c.at[n] = c.keys.size();
  }
  auto cmp = [&](uint32_t x, uint32_t y) {
    for (const Column& c : cols) {
      int32_t r;
      if (c.null[x])
        r = c.null[y] ? 0 : c.sc->Nulls;
      else if (c.null[y])
        r = -c.sc->Nulls;
      else {
        if (c.how == How::Int)
          r = Sign(c.i[x], c.i[y]);
        else if (c.how == How::Float)
          r = FloatSign(c.d[x], c.d[y]);
        else if (c.prefix[x] != c.prefix[y])
          r = c.prefix[x] < c.prefix[y] ? -1 : 1;
        else
          r = c.Key(x).compare(c.Key(y));
        if (c.sc->Desc) r = r < 0 ? 1 : (r > 0 ? -1 : 0);
      }
      if (r != 0) return r;
    }
    return int32_t(0);
  };
  // Rows equal in every key keep their order, also under a row budget, so that
  // a LIMIT cuts the rows the whole sort would give.
  auto less = [&](uint32_t x, uint32_t y) {
    const int32_t r = cmp(x, y);
    return r != 0 ? r < 0 : x < y;
  };
  std::vector<uint32_t> order(n);
  const int64_t budget = int64_t(FRowLimit) - Lo;
  const bool partial = budget > 0 && budget < int64_t(n);
  // The first column's order as one unsigned number per row, kept beside the
  // row's index so that the sort compares neighbouring memory and consults the
  // full comparison only on a tie (rows equal in every key keep their order):
  // its null rank (nulls first 0, last 2), then its value mapped to 64 bits in
  // the same order (descending: inverted). Not for nulls equal to anything, nor
  // for NaN, which the full comparison orders.
  auto packable = [&](const Column& c) {
    if (c.sc->Nulls == 0) return false;
    if (c.how == How::Float)
      for (size_t r = 0; r < n; ++r)
        if (!c.null[r] && std::isnan(c.d[r])) return false;
    return true;
  };
  // A key's null rank and its value as 64 bits in the key's order.
  auto pack = [&](const Column& c, size_t r, uint64_t& m) -> uint16_t {
    m = 0;
    if (c.null[r]) return c.sc->Nulls < 0 ? 0 : 2;
    if (c.how == How::Int) {
      m = uint64_t(c.i[r]) ^ (uint64_t(1) << 63);
    } else if (c.how == How::Float) {
      const double d = c.d[r] == 0 ? 0.0 : c.d[r];  // -0 sorts with 0
      std::memcpy(&m, &d, sizeof m);
      m = (m >> 63) ? ~m : m | (uint64_t(1) << 63);
    } else {
      m = c.prefix[r];
    }
    if (c.sc->Desc) m = ~m;
    return 1;
  };
  const bool packed = !partial && packable(cols[0]);
  if (packed) {
    // An exact first key lets the second key's packed form decide next,
    // before the full comparison.
    // A key is exact in its packed form when it is a number, or a text whose
    // keys all fit in the prefix.
    auto whole = [](const Column& k) { return k.how != How::Text || k.whole; };
    const Column& c = cols[0];
    const bool minor = cols.size() >= 2 && whole(c) && packable(cols[1]);
    const bool exact =
        whole(c) && (cols.size() == 1 || (minor && cols.size() == 2 && whole(cols[1])));
    std::vector<TPackedSortKey> p(n);
    for (size_t r = 0; r < n; ++r) {
      TPackedSortKey& x = p[r];
      x.Rank = pack(c, r, x.Major);
      x.MinorRank = minor ? pack(cols[1], r, x.Minor) : 0;
      if (!minor) x.Minor = 0;
      x.Row = uint32_t(r);
    }
    auto samePacked = [](const TPackedSortKey& x, const TPackedSortKey& y) {
      return x.Rank == y.Rank && x.Major == y.Major && x.MinorRank == y.MinorRank &&
             x.Minor == y.Minor;
    };
    if (n >= kRadixSortRows) {
      // By the packed bytes, stably (equal rows keep their order); then, when
      // the packed keys are not the whole order, each run of rows equal in
      // them by the full comparison.
      RadixSortPacked(p);
      if (!exact)
        for (size_t lo = 0, hi; lo < n; lo = hi) {
          for (hi = lo + 1; hi < n && samePacked(p[lo], p[hi]);) ++hi;
          if (hi - lo > 1)
            std::sort(p.begin() + ptrdiff_t(lo), p.begin() + ptrdiff_t(hi),
                      [&](const TPackedSortKey& x, const TPackedSortKey& y) {
                        return less(x.Row, y.Row);
                      });
        }
    } else {
      std::sort(p.begin(), p.end(), [&](const TPackedSortKey& x, const TPackedSortKey& y) {
        if (x.Rank != y.Rank) return x.Rank < y.Rank;
        if (x.Major != y.Major) return x.Major < y.Major;
        if (x.MinorRank != y.MinorRank) return x.MinorRank < y.MinorRank;
        if (x.Minor != y.Minor) return x.Minor < y.Minor;
        const int32_t r = exact ? 0 : cmp(x.Row, y.Row);
        return r != 0 ? r < 0 : x.Row < y.Row;  // equal rows keep their order
      });
    }
    for (size_t r = 0; r < n; ++r) order[r] = p[r].Row;
  } else {
    std::iota(order.begin(), order.end(), 0u);
    if (partial)
      std::partial_sort(order.begin(), order.begin() + budget, order.end(), less);
    else
      std::sort(order.begin(), order.end(), less);
  }
  TVar2DynArray sorted(n);
  for (size_t r = 0; r < n; ++r) sorted[r] = std::move(Data[size_t(Lo) + order[r]]);
  for (size_t r = 0; r < n; ++r) Data[size_t(Lo) + r] = std::move(sorted[r]);
}

void THtSQLData::QuickSort(int32_t Lo, int32_t Hi, const TRowComparer& Comparer) {
  if (Lo < 0 || Hi >= FRowCount) return;
  while (Lo < Hi) {
    int32_t i = Lo, j = Hi, p = int32_t((uint32_t(Lo) + uint32_t(Hi)) >> 1);
    do {
      while (Comparer(i, p) < 0) ++i;
      while (Comparer(j, p) > 0) --j;
      if (i <= j) {
        if (i != j) {
          std::swap(Data[size_t(i)], Data[size_t(j)]);
          if (p == i)
            p = j;
          else if (p == j)
            p = i;
        }
        ++i;
        --j;
      }
    } while (i <= j);
    if (i >= FRowLimit) Hi = i;
    if (j - Lo > Hi - i) {
      if (i < Hi) QuickSort(i, Hi, Comparer);
      Hi = j;
    } else {
      if (Lo < j) QuickSort(Lo, j, Comparer);
      Lo = i;
    }
  }
}

int32_t THtSQLData::FindInsertPos(int32_t R, int32_t Lo, int32_t Hi) const {
  while (Hi >= Lo) {
    int32_t m = int32_t((uint32_t(Lo) + uint32_t(Hi)) >> 1);
    int32_t c = Compare(R, m);
    if (c == 0) {
      while (m <= Hi && Compare(m, R) == 0) ++m;
      return m;
    }
    if (c < 0)
      Hi = m - 1;
    else
      Lo = m + 1;
  }
  return Lo;
}

void THtSQLData::Union(const THtSQLData& ASource, TSQLUnion AUnion) {
  if (FieldCount() != ASource.FieldCount())
    throw ESQLException(u"Cannot union rowsets with different field number");
  const int32_t n = FieldCount();
  auto row = [](const THtSQLData& d, int32_t i) { return d.Data[size_t(i)].get(); };

  if (AUnion == suUnionAll) {
    Data.reserve(size_t(FRowCount + ASource.FRowCount));
    for (int32_t i = 0; i < ASource.FRowCount; ++i) AppendRow(ASource.Data[size_t(i)]);
    return;
  }

  // Multiplicities of the source rows.
  RowCounter source(size_t(ASource.FRowCount) + 1, RowKeyHash{n}, RowKeyEq{n});
  if (AUnion != suUnion)
    for (int32_t i = 0; i < ASource.FRowCount; ++i) ++source[RowKey{row(ASource, i)}];

  RowCounter seen(size_t(FRowCount) + 1, RowKeyHash{n}, RowKeyEq{n});
  TVar2DynArray kept;
  kept.reserve(size_t(FRowCount));
  for (int32_t i = 0; i < FRowCount; ++i) {
    const RowKey k{row(*this, i)};
    bool keep;
    switch (AUnion) {
      case suUnion:
        keep = seen.emplace(k, 1).second;
        break;
      case suIntersect:
        keep = source.count(k) > 0 && seen.emplace(k, 1).second;
        break;
      case suExcept:
        keep = source.count(k) == 0 && seen.emplace(k, 1).second;
        break;
      case suIntersectAll: {
        auto it = source.find(k);
        keep = it != source.end() && it->second > 0;
        if (keep) --it->second;
        break;
      }
      default: {  // suExceptAll
        auto it = source.find(k);
        keep = !(it != source.end() && it->second > 0);
        if (!keep) --it->second;
        break;
      }
    }
    if (keep) kept.push_back(Data[size_t(i)]);
  }
  if (AUnion == suUnion)
    for (int32_t i = 0; i < ASource.FRowCount; ++i)
      if (seen.emplace(RowKey{row(ASource, i)}, 1).second) kept.push_back(ASource.Data[size_t(i)]);

  FRowCount = int32_t(kept.size());
  Data = std::move(kept);
}

}  // namespace ht
