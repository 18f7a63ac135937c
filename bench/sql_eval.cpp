// SQL expression evaluation and sorting beside SQLite on the same rows: a WHERE of
// arithmetic, comparison and LIKE over 1,000,000 rows (BM_Where*: our evaluator over
// a plain row list against SQLite's prepared "select count(*) ... where", which also
// reads its table's records, so this pair favours us; BM_WhereQuery*: the whole
// query on both sides, parsed, run and its count read, the fair comparison), and
// the whole query
// "select a, name from t order by a, name" over those rows (both sides parse the
// query, run it, and read both columns of every row in order; our table is an
// in-memory rowset, SQLite's an in-memory table).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <random>
#include <vector>

#include "sql/execution/sql_data.h"
#include "sql/execution/sql_eval.h"
#include "sql/execution/sql_result.h"
#include "sql/execution/sql_select.h"
#include "sql/language/sql_dialect.h"
#include "sql/sources/dm_virtual.h"

namespace {

using namespace ht;

constexpr int kRows = 1000000;
// The condition is written twice because our parser takes UTF-16 and SQLite takes char. The two
// must change together, or the hits counters stop agreeing. For example, a = 30, b = 50.5 and name
// "abcdaa" give 110.5 > 100 and a matching prefix, so the row counts.
constexpr const char16_t* kWhere = u"a * 2 + b > 100 and name like 'ab%'";
constexpr const char* kWhereSqlite = "a * 2 + b > 100 and name like 'ab%'";

struct BenchRow {
  int32_t a;
  double b;
  String name;
};

// The fixed seed gives the same rows on each run and to both engines. a is 0 to 99, b is 0.0 to
// 99.9 in tenths, and names are six letters from a to d, so about 1 in 16 starts with "ab". With
// some 10,000 rows for each a, the sort has to compare names as well, and as there are only
// 409,600 possible pairs, full duplicates occur.
const std::vector<BenchRow>& Rows() {
  static const std::vector<BenchRow> rows = [] {
    std::mt19937 rng(1);
    std::vector<BenchRow> r(kRows);
    for (auto& x : r) {
      x.a = int32_t(rng() % 100);
      x.b = double(rng() % 1000) / 10;
      String s;
      for (int k = 0; k < 6; ++k) s += Char(u'a' + rng() % 4);
      x.name = s;
    }
    return r;
  }();
  return rows;
}

// The rows as a row source: columns a, b, name.
class RowsSource : public IDMDatasource {
 public:
  // Only a reference is kept, so the vector must outlive the source; the static one from Rows()
  // does.
  explicit RowsSource(const std::vector<BenchRow>& r) : rows(r) {}
  const std::vector<BenchRow>& rows;
  int32_t cur = 0;
  // Names are matched exactly, case included, and -1 means no such column. The indexes must agree
  // with FieldName, FieldType and GetFieldValue.
  int32_t FindField(const String& n) override {
    if (n == u"a") return 0;
    if (n == u"b") return 1;
    if (n == u"name") return 2;
    return -1;
  }
  bool Eof() override { return cur >= int32_t(rows.size()); }
  void First() override { cur = 0; }
  // The return value says whether the new position still holds a row. After the last row cur
  // equals rows.size(), which is the state Eof reports.
  bool Next() override { return ++cur < int32_t(rows.size()); }
  int32_t FieldCount() override { return 3; }
  String FieldName(int32_t i) override { return i == 0 ? u"a" : i == 1 ? u"b" : u"name"; }
  TFieldType FieldType(int32_t i) override {
    return i == 0 ? ftInteger : i == 1 ? ftFloat : ftString;
  }
  int32_t FieldSize(int32_t) override { return 0; }
  // The value comes from the row at cur with no bounds check, so callers must test Eof first.
  void GetFieldValue(int32_t i, Variant& Res) override {
    const BenchRow& r = rows[size_t(cur)];
    if (i == 0)
      Res = r.a;
    else if (i == 1)
      Res = r.b;
    else
      Res = r.name;
  }
  // Arguments are ignored: a column used as a function gives its plain value.
  void GetFunctionValue(int32_t i, std::span<const Variant>, Variant& Res) override {
    GetFieldValue(i, Res);
  }
  int32_t RecordCount() override { return int32_t(rows.size()); }
  IDMDatasourcePtr GetNestedDatasource(const String&) override { return nullptr; }
  bool IsNested() override { return false; }
  IDMDatasourcePtr Clone(std::span<const Variant>, bool) override { return nullptr; }
  int32_t Row() override { return cur; }
  void SetRow(int32_t r) override { cur = r; }
  void AddAllFields() override {}
};

// The table is filled once and the connection stays open for the whole process. The inserts share
// one transaction, as otherwise each would be committed on its own.
sqlite3* Db() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    sqlite3_open(":memory:", &d);
    sqlite3_exec(d, "create table t(a integer, b real, name text)", nullptr, nullptr, nullptr);
    sqlite3_exec(d, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(d, "insert into t values (?, ?, ?)", -1, &ins, nullptr);
    for (const BenchRow& r : Rows()) {
      sqlite3_bind_int(ins, 1, r.a);
      sqlite3_bind_double(ins, 2, r.b);
      // The length is in bytes, so a six-letter name passes 12. SQLITE_TRANSIENT makes SQLite take
      // its own copy of the text.
      sqlite3_bind_text16(ins, 3, r.name.data(), int(r.name.size() * 2), SQLITE_TRANSIENT);
      sqlite3_step(ins);
      // A statement must be reset after a step before new values can be bound for the next row.
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(d, "commit", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

void BM_WhereEngine(benchmark::State& state) {
  RowsSource src(Rows());
  TSQLTableSources tables;
  tables.Add(u"t", &src);
  TSQLExpression e(nullptr);
  e.ParseString(kWhere);
  // The expression is parsed and tied to the table list once, outside the timing. Calc then reads
  // whichever row src stands on, so moving src is all it takes to evaluate the next one.
  TSQLEvaluator ev(e, &tables);
  int64_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    Variant v;
    for (src.First(); !src.Eof(); src.Next()) {
      ev.Calc(v);
      // Only a boolean true is a hit; a result of another type counts as no match.
      if (v.IsBoolean() && v.AsBoolean()) ++hits;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = double(hits);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_WhereEngine)->Unit(benchmark::kMillisecond);

void BM_WhereSqlite(benchmark::State& state) {
  sqlite3* db = Db();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, (std::string("select count(*) from t where ") + kWhereSqlite).c_str(), -1,
                     &st, nullptr);
  int64_t hits = 0;
  for (auto _ : state) {
    sqlite3_step(st);
    // The count has to be read before the reset, which ends the current row and readies the
    // prepared statement for the next pass.
    hits = sqlite3_column_int64(st, 0);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  state.counters["hits"] = double(hits);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_WhereSqlite)->Unit(benchmark::kMillisecond);

// The rows as our in-memory tables: "t" (a, name) for the sort, "w" (a, b, name) for
// the whole WHERE query.
TDMVirtualSchema& Schema() {
  // The schema is allocated once and never deleted, so the reference handed out stays valid until
  // the process ends.
  static TDMVirtualSchema* schema = [] {
    auto t = std::make_shared<THtSQLData>();
    t->AddField(u"a", ftInteger, 0);
    t->AddField(u"name", ftString, 0);
    auto w = std::make_shared<THtSQLData>();
    w->AddField(u"a", ftInteger, 0);
    w->AddField(u"b", ftFloat, 0);
    w->AddField(u"name", ftString, 0);
    int32_t i = 0;
    for (const BenchRow& r : Rows()) {
      Variant* p = t->PRow(i, 2);
      p[0] = r.a;
      p[1] = r.name;
      // i advances only here, after both tables have used it, so row i of "t" and row i of "w"
      // come from the same BenchRow.
      p = w->PRow(i++, 3);
      p[0] = r.a;
      p[1] = r.b;
      p[2] = r.name;
    }
    auto* s = new TDMVirtualSchema();
    s->RegisterDatasource(u"t", std::make_shared<THtSQLResult>(t));
    s->RegisterDatasource(u"w", std::make_shared<THtSQLResult>(w));
    return s;
  }();
  return *schema;
}

// The whole WHERE query on both sides: parse, run, read the count.
void BM_WhereQueryEngine(benchmark::State& state) {
  TDMVirtualSchema& schema = Schema();
  const String sql = u"select count(*) from w where " + String(kWhere);
  int64_t hits = 0;
  for (auto _ : state) {
    // The query object is made and parsed again in each pass, so parsing is timed here as it is on
    // the SQLite side.
    auto q = std::make_shared<TSQLSelectQuery>(nullptr);
    q->SetDMSchema(&schema);
    q->ParseSQL(sql);
    IHtSQLResult r = ExecuteSQLResult(q);
    r->ForEach([&](std::span<const Variant> row) {
      hits = row[0].AsInteger();
      return true;
    });
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = double(hits);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_WhereQueryEngine)->Unit(benchmark::kMillisecond);

void BM_WhereQuerySqlite(benchmark::State& state) {
  sqlite3* db = Db();
  const std::string sql = std::string("select count(*) from t where ") + kWhereSqlite;
  int64_t hits = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    // Unlike BM_WhereSqlite, preparing and finalizing happen inside the loop, which puts SQLite's
    // parsing and planning into the time.
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) hits = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = double(hits);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_WhereQuerySqlite)->Unit(benchmark::kMillisecond);

// One literal serves both sides: SQLite takes it as it is, and BM_SortEngine converts it to a
// String.
constexpr const char* kSort = "select a, name from t order by a, name";

void BM_SortEngine(benchmark::State& state) {
  TDMVirtualSchema& schema = Schema();
  const String sql = Utf8ToString(kSort);
  for (auto _ : state) {
    auto q = std::make_shared<TSQLSelectQuery>(nullptr);
    q->SetDMSchema(&schema);
    q->ParseSQL(sql);
    IHtSQLResult r = ExecuteSQLResult(q);
    // Summing a and the name lengths forces both columns of each row to be read, so neither side
    // can get away with sorting alone.
    int64_t n = 0, chars = 0;
    r->ForEach([&](std::span<const Variant> row) {
      n += row[0].AsInteger();
      chars += int64_t(row[1].AsString().size());
      return true;
    });
    benchmark::DoNotOptimize(n + chars);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortEngine)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortSqlite(benchmark::State& state) {
  sqlite3* db = Db();
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kSort, -1, &st, nullptr);
    int64_t n = 0, chars = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      n += sqlite3_column_int(st, 0);
      // SQLite returns the length in UTF-16 bytes, so halving it gives characters: 12 bytes become
      // 6, the unit the engine's loop adds up.
      chars += sqlite3_column_bytes16(st, 1) / 2;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(n + chars);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
