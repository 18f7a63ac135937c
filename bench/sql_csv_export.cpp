// A result of 1,000,000 rows of 8 columns (3 integers, 2 floats, 3 texts) written
// as a CSV file, beside the sqlite3 command line writing the same table with
// ".mode csv" (its start-up on an empty query subtracted). Both write the rows to a
// file on the same disk, with "," between fields and quotes where a text needs
// them; sqlite3 reads its table from a database file in the page cache, ours from
// the result's rowset in memory. Goal: at most 1.0x of sqlite3.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "process_timing.h"
#include "sql/execution/sql_result.h"
#include "sql/sources/result_file_export.h"

namespace {

using namespace ht;

constexpr int32_t kRows = 1'000'000;

// The same rows on both sides: sqlite3 makes its table from these formulas, ours
// computes them in C++.
const char* kCreate =
    "create table t as with recursive c(i) as (select 0 union all select i + 1 from c where i "
    "< 999999) select i as id, (i * 7919) % 1000 as qty, (i * 104729) % 100000 - 50000 as "
    "stock, ((i * 31337) % 1000000) / 100.0 as price, ((i * 2654435761) % 100000) / 1000.0 as "
    "weight, 'Goods item ' || (i % 5000) as name, 'WB-' || (1000000 + i) as sku, case when i % "
    "10 = 0 then 'box, \"large\"' else 'plain' end as note from c";

struct Fixture {
  std::string dir, db;
  IHtSQLResult result;
  Fixture() {
    dir = std::filesystem::temp_directory_path() / ("ht_bench_csv_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    db = dir + "/t.db";
    sqlite3* s = nullptr;
    sqlite3_open(db.c_str(), &s);
    sqlite3_exec(s, kCreate, nullptr, nullptr, nullptr);
    sqlite3_close(s);
    auto d = std::make_shared<THtSQLData>();
    d->AddField(u"id", ftInteger, 0);
    d->AddField(u"qty", ftInteger, 0);
    d->AddField(u"stock", ftInteger, 0);
    d->AddField(u"price", ftFloat, 0);
    d->AddField(u"weight", ftFloat, 0);
    d->AddField(u"name", ftWideString, 20);
    d->AddField(u"sku", ftWideString, 20);
    d->AddField(u"note", ftWideString, 20);
    for (int64_t i = 0; i < kRows; ++i) {
      Variant* v = d->PRow(int32_t(i), 8);
      v[0] = Variant(int32_t(i));
      v[1] = Variant(int32_t((i * 7919) % 1000));
      v[2] = Variant(int32_t((i * 104729) % 100000 - 50000));
      v[3] = Variant(double((i * 31337) % 1000000) / 100.0);
      v[4] = Variant(double((i * 2654435761) % 100000) / 1000.0);
      v[5] = Variant(u"Goods item " + IntToStr(i % 5000));
      v[6] = Variant(u"WB-" + IntToStr(1000000 + i));
      v[7] = Variant(i % 10 == 0 ? String(u"box, \"large\"") : String(u"plain"));
    }
    result = std::make_shared<THtSQLResult>(d);
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
};

Fixture& F() {
  static Fixture f;
  return f;
}

void BM_CSVExport_Ours(benchmark::State& state) {
  Fixture& f = F();
  const String file = Utf8ToString(f.dir + "/ours.csv");
  for (auto _ : state) ToCSVFile(*f.result, file, false, u',');
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

void BM_CSVExport_Sqlite3Cli(benchmark::State& state) {
  Fixture& f = F();
  const std::string run = "sqlite3 -csv " + f.db + " 'select * from t' > " + f.dir + "/peer.csv";
  const std::string start = "sqlite3 -csv " + f.db + " 'select 1' > /dev/null";
  htbench::TimePeerLessStartup(state, run, start, "the sqlite3 command line did not run");
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

BENCHMARK(BM_CSVExport_Ours)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CSVExport_Sqlite3Cli)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
