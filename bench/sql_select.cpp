// SELECT execution beside SQLite on the same rows (SQLite in memory, its tables
// filled once): WHERE, GROUP BY and ORDER BY over 100,000 rows, ORDER BY ...
// LIMIT 10 over 1,000,000 rows, and a 100,000 x 10,000 equality join. Each
// iteration parses and runs the query and reads the first column of every row.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <random>
#include <string>

#include "sql/execution/sql_result.h"
#include "sql/execution/sql_select.h"
#include "sql/sources/dm_virtual.h"

namespace {

using namespace ht;

// Holds the same random rows twice, in an in-memory SQLite database and in the tables of a schema,
// so one query text gives both engines the same work. A changed column has to be changed in the
// create statement, the Table call, the SetValue calls and the binds together.
struct Fixture {
  std::shared_ptr<TDMVirtualSchema> schema = std::make_shared<TDMVirtualSchema>();
  sqlite3* db = nullptr;

  Fixture() {
    sqlite3_open(":memory:", &db);
    Exec("create table t (k integer, g integer, v real, s text)");
    Exec("create table big (k integer, v real)");
    Exec("create table a (k integer, j integer)");
    Exec("create table b (k integer, w real)");
    // The fixed seed and order of draws give the same rows in every run; an added or moved draw
    // changes the values that follow it.
    std::mt19937 rng(5);
    // Multiples of 0.000001 from 0 to 0.999999: a draw of 2500000 leaves 500000 and gives 0.5,
    // which the filter v > 0.5 leaves out.
    auto real = [&] { return double(rng() % 1000000) / 1000000.0; };
    auto text = [&] {
      std::string s;
      for (int i = 0; i < 8; ++i) s += char('a' + rng() % 26);
      return s;
    };
    {
      auto d = Table(u"t",
                     {{u"k", ftInteger}, {u"g", ftInteger}, {u"v", ftFloat}, {u"s", ftWideString}});
      sqlite3_stmt* ins = Prepare("insert into t values (?, ?, ?, ?)");
      for (int i = 0; i < 100000; ++i) {
        const int g = int(rng() % 100);
        // Drawn once into a local, since a second call of real() for the SQLite side would give
        // another number.
        const double v = real();
        const std::string s = text();
        d->PRow(i, 4);
        d->SetValue(i, 0, int32_t(i));
        d->SetValue(i, 1, int32_t(g));
        d->SetValue(i, 2, v);
        d->SetValue(i, 3, Utf8ToString(s));
        sqlite3_bind_int(ins, 1, i);
        sqlite3_bind_int(ins, 2, g);
        sqlite3_bind_double(ins, 3, v);
        // SQLite copies the text here, because s ends with this pass of the loop while the binding
        // stays on the statement.
        sqlite3_bind_text(ins, 4, s.c_str(), int(s.size()), SQLITE_TRANSIENT);
        Step(ins);
      }
      sqlite3_finalize(ins);
    }
    {
      auto d = Table(u"big", {{u"k", ftInteger}, {u"v", ftFloat}});
      sqlite3_stmt* ins = Prepare("insert into big values (?, ?)");
      for (int i = 0; i < 1000000; ++i) {
        const double v = real();
        d->PRow(i, 2);
        d->SetValue(i, 0, int32_t(i));
        d->SetValue(i, 1, v);
        sqlite3_bind_int(ins, 1, i);
        sqlite3_bind_double(ins, 2, v);
        Step(ins);
      }
      sqlite3_finalize(ins);
    }
    {
      auto da = Table(u"a", {{u"k", ftInteger}, {u"j", ftInteger}});
      auto db2 = Table(u"b", {{u"k", ftInteger}, {u"w", ftFloat}});
      sqlite3_stmt* ia = Prepare("insert into a values (?, ?)");
      for (int i = 0; i < 100000; ++i) {
        // j stays within 0 to 9999, the keys that b holds once each, so every row of a finds
        // exactly one partner and the join gives 100,000 rows.
        const int j = int(rng() % 10000);
        da->PRow(i, 2);
        da->SetValue(i, 0, int32_t(i));
        da->SetValue(i, 1, int32_t(j));
        sqlite3_bind_int(ia, 1, i);
        sqlite3_bind_int(ia, 2, j);
        Step(ia);
      }
      sqlite3_finalize(ia);
      sqlite3_stmt* ib = Prepare("insert into b values (?, ?)");
      for (int i = 0; i < 10000; ++i) {
        const double w = real();
        db2->PRow(i, 2);
        db2->SetValue(i, 0, int32_t(i));
        db2->SetValue(i, 1, w);
        sqlite3_bind_int(ib, 1, i);
        sqlite3_bind_double(ib, 2, w);
        Step(ib);
      }
      sqlite3_finalize(ib);
    }
  }

  // Registers a result over the still empty table, then returns that table for the constructor to
  // fill.
  std::shared_ptr<THtSQLData> Table(const String& name,
                                    std::vector<std::pair<String, TFieldType>> fields) {
    auto d = std::make_shared<THtSQLData>();
    for (auto& [n, t] : fields) d->AddField(n, t, 0);
    schema->RegisterDatasource(name, std::make_shared<THtSQLResult>(d));
    return d;
  }
  void Exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    return st;
  }
  // The reset readies the statement for its next row but keeps the bound values, so the insert
  // loops bind every parameter again.
  static void Step(sqlite3_stmt* st) {
    sqlite3_step(st);
    sqlite3_reset(st);
  }
};

// Built on the first call and shared by all the benchmarks here; both runners call it before their
// timed loop, which keeps the filling out of the measurement.
Fixture& F() {
  static Fixture f;
  return f;
}

void Ours(benchmark::State& state, const char16_t* sql) {
  Fixture& f = F();
  int64_t rows = 0;
  for (auto _ : state) {
    auto q = std::make_shared<TSQLSelectQuery>(nullptr);
    // The query gets a bare pointer; the static fixture owns the schema and outlives the query.
    q->SetDMSchema(f.schema.get());
    q->ParseSQL(sql);
    IHtSQLResult r = ExecuteSQLResult(q);
    double sum = 0;
    rows = 0;
    r->ForEach([&](std::span<const Variant> row) {
      sum += row[0].AsDouble();
      ++rows;
      return true;
    });
    benchmark::DoNotOptimize(sum);
  }
  state.counters["rows"] = double(rows);
}

void Sqlite(benchmark::State& state, const char* sql) {
  Fixture& f = F();
  int64_t rows = 0;
  for (auto _ : state) {
    // Prepared anew in each iteration, so that SQLite's time includes parsing just as the other
    // side's does.
    sqlite3_stmt* st = f.Prepare(sql);
    double sum = 0;
    rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      sum += sqlite3_column_double(st, 0);
      ++rows;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["rows"] = double(rows);
}

// SQL must be a plain string literal: joined to the empty u"" it becomes UTF-16 for Ours, while
// Sqlite takes it unchanged.
#define HT_SQL_BENCH(NAME, SQL)                               \
  void BM_##NAME##_Ours(benchmark::State& s) {                \
    Ours(s, u"" SQL);                                         \
  }                                                           \
  void BM_##NAME##_Sqlite(benchmark::State& s) {              \
    Sqlite(s, SQL);                                           \
  }                                                           \
  BENCHMARK(BM_##NAME##_Ours)->Unit(benchmark::kMillisecond); \
  BENCHMARK(BM_##NAME##_Sqlite)->Unit(benchmark::kMillisecond);

HT_SQL_BENCH(Where100k, "select k, v from t where v > 0.5 and g < 50")
HT_SQL_BENCH(GroupBy100k, "select g, count(*), sum(v), max(v) from t group by g")
HT_SQL_BENCH(OrderBy100k, "select k, v from t order by v")
HT_SQL_BENCH(OrderByText100k, "select k, s from t order by s")
HT_SQL_BENCH(OrderByLimit10Of1M, "select k, v from big order by v desc limit 10")
HT_SQL_BENCH(Join100kx10k, "select a.k, b.w from a join b on b.k = a.j")

}  // namespace
