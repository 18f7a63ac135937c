// SELECT over JSON beside SQLite's json_each and json_extract on the same UTF-8
// bytes: WHERE, GROUP BY, ORDER BY (a number, and a text) over a 100,000-card goods page. Both
// sides start each iteration from the bytes in memory: ours reads the rows straight from them
// (FromJSONBytes, what htcli sql-json does; OursTree the tree road beside it: the bytes read into a
// tree as the stream and file loaders do, then FromXML), SQLite parses them in json_each; both read
// every value of every row. Without a peer: the marketplace's twelve-column card select per
// 100-card page; 10,000 box totals through FromXML.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <random>
#include <string>

#include "core/xml_json/xml_node.h"
#include "sql/sources/result_export.h"
#include "sql/sources/sql_facade.h"

namespace {

using namespace ht;

std::string Goods(int32_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s = "{\"cards\":[";
  for (int32_t i = 0; i < n; ++i) {
    if (i) s += ',';
    const std::string id = std::to_string(100000 + i);
    s += "{\"nmID\":" + id + ",\"imtID\":" + std::to_string(rng() % 100000) +
         ",\"vendorCode\":\"v" + std::to_string(rng() % 5000) + "\",\"title\":\"Goods " + id +
         "\",\"price\":" + std::to_string(rng() % 100000) + "." + std::to_string(rng() % 100) +
         ",\"dimensions\":{\"length\":" + std::to_string(rng() % 200) +
         ",\"width\":" + std::to_string(rng() % 50) + ",\"height\":" + std::to_string(rng() % 30) +
         "},\"characteristics\":[{\"id\":88952,\"value\":\"" + std::to_string(rng() % 900) +
         "\"},{\"id\":14177449,\"value\":[\"red\"]}],\"sizes\":[{\"techSize\":\"0\",\"skus\":[\"" +
         std::to_string(rng()) + "\"]}],\"photos\":[{\"tm\":\"p" + id + ".jpg\"}]}";
  }
  return s + "],\"cursor\":{\"total\":" + std::to_string(n) + "}}";
}

const std::string& Page() {
  static const std::string page = Goods(100000, 7);
  return page;
}

struct Query {
  const char16_t* Ours;
  const char* Sqlite;
};

const Query kWhere = {
    u"select \"nmID\", \"vendorCode\", \"price\" from data "
    u"where cast(\"dimensions/@length\" as integer) < 20 and \"vendorCode\" like 'v1%'",
    "select json_extract(c.value, '$.nmID'), json_extract(c.value, '$.vendorCode'), "
    "json_extract(c.value, '$.price') from json_each(?1, '$.cards') c "
    "where json_extract(c.value, '$.dimensions.length') < 20 "
    "and json_extract(c.value, '$.vendorCode') like 'v1%'"};
const Query kGroupBy = {
    u"select \"dimensions/@length\", count(*), sum(cast(\"price\" as float)) from data "
    u"group by \"dimensions/@length\"",
    "select json_extract(c.value, '$.dimensions.length'), count(*), "
    "sum(json_extract(c.value, '$.price')) from json_each(?1, '$.cards') c group by 1"};
const Query kOrderBy = {
    u"select \"nmID\", cast(\"price\" as float) p from data order by p desc, \"nmID\"",
    "select json_extract(c.value, '$.nmID'), json_extract(c.value, '$.price') "
    "from json_each(?1, '$.cards') c order by 2 desc, 1"};
// A text key: the vendor codes repeat (5,000 of them), the card id breaks ties.
const Query kOrderByText = {
    u"select \"vendorCode\", \"nmID\", \"title\" from data order by \"vendorCode\", \"nmID\"",
    "select json_extract(c.value, '$.vendorCode'), json_extract(c.value, '$.nmID'), "
    "json_extract(c.value, '$.title') from json_each(?1, '$.cards') c order by 1, 2"};

void Ours(benchmark::State& state, const Query& q) {
  const std::string& page = Page();
  int64_t rows = 0;
  for (auto _ : state) {
    // The rows read straight from the bytes (a copy of them, which the source keeps).
    IHtSQLResult r = THtSQL::FromJSONBytes(page, q.Ours, {}, u"//cards/object");
    rows = 0;
    r->ForEach([&](std::span<const Variant> row) {
      // Read the values as text, as SQLite's are read.
      for (const Variant& v : row) benchmark::DoNotOptimize(v.AsString());
      ++rows;
      return true;
    });
  }
  state.counters["rows"] = double(rows);
  state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}

// The same over the tree of the bytes (the road before rows were read from them).
void OursTree(benchmark::State& state, const Query& q) {
  const std::string& page = Page();
  int64_t rows = 0;
  for (auto _ : state) {
    const std::unique_ptr<THtXMLNode> tree = THtXMLNode::CreatefromJSONBytes(page);
    IHtSQLResult r = THtSQL::FromXML(*tree, q.Ours, {}, u"//cards/object");
    rows = 0;
    r->ForEach([&](std::span<const Variant> row) {
      // Read the values as text, as SQLite's are read.
      for (const Variant& v : row) benchmark::DoNotOptimize(v.AsString());
      ++rows;
      return true;
    });
  }
  state.counters["rows"] = double(rows);
  state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}

void Sqlite(benchmark::State& state, const Query& q) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, q.Sqlite, -1, &st, nullptr) != SQLITE_OK) {
    state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_close(db);
    return;
  }
  const std::string& page = Page();
  int64_t rows = 0;
  for (auto _ : state) {
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, page.data(), int(page.size()), SQLITE_STATIC);
    rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      // Fetch the values as text, as the engine holds them.
      for (int c = 0; c < sqlite3_column_count(st); ++c)
        benchmark::DoNotOptimize(sqlite3_column_text(st, c));
      ++rows;
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  state.counters["rows"] = double(rows);
  state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}

BENCHMARK_CAPTURE(Ours, Where, kWhere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursTree, Where, kWhere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sqlite, Where, kWhere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, GroupBy, kGroupBy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sqlite, GroupBy, kGroupBy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, OrderBy, kOrderBy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sqlite, OrderBy, kOrderBy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, OrderByText, kOrderByText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sqlite, OrderByText, kOrderByText)->Unit(benchmark::kMillisecond);

// The marketplace's row of a goods card, per downloaded page of 100 cards.
const char16_t* const kCardSelect =
    u"select \"nmID\", \"imtID\", \"vendorCode\", \"title\", \"dimensions/@length\", "
    u"\"dimensions/@width\", \"dimensions/@height\", "
    u"\"characteristics/object[@id='88952']/@value\", \"sizes/object/skus/value\", "
    u"\"photos/object/@tm\", \"characteristics/object[@id='14177449']/value/value\", "
    u"\"/sizes\" from data";

void BM_CardSelectPerPage(benchmark::State& state) {
  const String page = Utf8ToString(Goods(100, 3));
  for (auto _ : state) {
    IHtSQLResult r = THtSQL::FromJSON(page, kCardSelect, {}, u"//cards/object");
    int64_t n = 0;
    r->ForEach([&](std::span<const Variant> row) {
      n += int64_t(row.size());
      return true;
    });
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 100);
}
BENCHMARK(BM_CardSelectPerPage)->Unit(benchmark::kMicrosecond);

// The same select over the page's tree (the road before rows were read from the
// text).
void BM_CardSelectPerPageTree(benchmark::State& state) {
  const String page = Utf8ToString(Goods(100, 3));
  for (auto _ : state) {
    const std::unique_ptr<THtXMLNode> tree = THtXMLNode::CreatefromJSON(page);
    IHtSQLResult r = THtSQL::FromXML(*tree, kCardSelect, {}, u"//cards/object");
    int64_t n = 0;
    r->ForEach([&](std::span<const Variant> row) {
      n += int64_t(row.size());
      return true;
    });
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 100);
}
BENCHMARK(BM_CardSelectPerPageTree)->Unit(benchmark::kMicrosecond);

// The total of a closed box, 10,000 calls.
void BM_BoxTotals(benchmark::State& state) {
  auto box = THtXMLNode::Create(
      u"<box><i weight=\"1.5\" count=\"2\"/><i weight=\"2\" count=\"3\"/>"
      u"<i weight=\"0.25\" count=\"1\"/></box>");
  for (auto _ : state) {
    double total = 0;
    for (int call = 0; call < 10000; ++call) {
      IHtSQLResult r = THtSQL::FromXML(*box, u"select sum(weight), sum(count) from data");
      total += AsDouble(*r);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_BoxTotals)->Unit(benchmark::kMillisecond);

}  // namespace
