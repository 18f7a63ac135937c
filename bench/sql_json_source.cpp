// A 100,000-card goods page read through the JSON row source beside SQLite's
// json_each and json_extract on the same UTF-8 bytes: both sides start each
// iteration from the bytes in memory (ours reads them into the source's tree as
// the stream and file loaders do, SQLite parses them in json_each) and read four
// columns of every row (an attribute, a number, an attribute path and a joined
// path). Without a peer: the reading alone over a built source, and the per-call
// cost of a box total before its SELECT (10,000 calls). The SELECT over the rows
// comes on top of these.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <random>
#include <string>

#include "core/xml_json/xml_node.h"
#include "sql/sources/dm_virtual.h"
#include "sql/sources/xml_datasource.h"

namespace {

using namespace ht;

const std::string& Page() {
  static const std::string page = [] {
    std::mt19937 rng(7);
    std::string s = "{\"cards\":[";
    for (int i = 0; i < 100000; ++i) {
      if (i) s += ',';
      s += "{\"nmID\":" + std::to_string(100000 + i) + ",\"vendorCode\":\"v" +
           std::to_string(rng() % 5000) + "\",\"price\":" + std::to_string(rng() % 100000) + "." +
           std::to_string(rng() % 100) +
           ",\"dimensions\":{\"length\":" + std::to_string(rng() % 200) +
           ",\"width\":" + std::to_string(rng() % 50) + "},\"sizes\":[{\"skus\":[\"" +
           std::to_string(rng()) + "\"]}],\"photos\":[{\"tm\":\"p" + std::to_string(i) +
           ".jpg\"}]}";
    }
    return s + "]}";
  }();
  return page;
}

double ReadColumns(THtXMLDatasource& src) {
  const int32_t id = src.FindField(u"nmID"), price = src.FindField(u"price"),
                len = src.FindField(u"dimensions/@length"),
                sku = src.FindField(u"sizes/object/skus/value");
  double total = 0;
  Variant v;
  for (src.First(); !src.Eof(); src.Next()) {
    src.GetFieldValue(id, v);
    total += double(v.AsString().size());
    src.GetFieldValue(price, v);
    total += v.AsDouble();
    src.GetFieldValue(len, v);
    total += double(v.AsString().size());
    src.GetFieldValue(sku, v);
    total += double(v.AsString().size());
  }
  return total;
}

void BM_JSONSourceParseAndRead(benchmark::State& state) {
  const std::string& page = Page();
  for (auto _ : state) {
    auto src = std::make_shared<THtJSONDatasource>(
        std::shared_ptr<THtXMLNode>(THtXMLNode::CreatefromJSONBytes(page)), u"//cards/object");
    benchmark::DoNotOptimize(ReadColumns(*src));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}
BENCHMARK(BM_JSONSourceParseAndRead)->Unit(benchmark::kMillisecond);

void BM_JSONSourceReadOnly(benchmark::State& state) {
  auto src = THtJSONDatasource::CreatefromJSON(Utf8ToString(Page()), u"//cards/object");
  for (auto _ : state) benchmark::DoNotOptimize(ReadColumns(*src));
  state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}
BENCHMARK(BM_JSONSourceReadOnly)->Unit(benchmark::kMillisecond);

void BM_SqliteJsonEach(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "select json_extract(c.value, '$.nmID'), json_extract(c.value, '$.price'), "
                     "json_extract(c.value, '$.dimensions.length'), (select group_concat(k.value, "
                     "', ') from json_each(c.value, '$.sizes') s, json_each(s.value, '$.skus') k) "
                     "from json_each(?1, '$.cards') c",
                     -1, &st, nullptr);
  const std::string& page = Page();
  for (auto _ : state) {
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, page.data(), int(page.size()), SQLITE_STATIC);
    double total = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      total += double(sqlite3_column_bytes(st, 0));
      total += sqlite3_column_double(st, 1);
      total += double(sqlite3_column_bytes(st, 2));
      total += double(sqlite3_column_bytes(st, 3));
    }
    benchmark::DoNotOptimize(total);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}
BENCHMARK(BM_SqliteJsonEach)->Unit(benchmark::kMillisecond);

// What a box-total call costs before its SELECT: a row source over the caller's
// tree, the in-memory schema with the table "data", and one pass over the items.
void BM_BoxSourceAndSchemaPerCall(benchmark::State& state) {
  auto box = THtXMLNode::Create(
      u"<box><i weight=\"1.5\" count=\"2\"/><i weight=\"2\" count=\"3\"/>"
      u"<i weight=\"0.25\" count=\"1\"/></box>");
  for (auto _ : state) {
    for (int call = 0; call < 10000; ++call) {
      auto src = std::make_shared<THtXMLDatasource>(THtXMLDatasource::UnownedTree(box.get()));
      std::shared_ptr<TDMVirtualSchema> schema = SingleSourceSchema(src, true);
      IDMDatasourcePtr rows = schema->FindTable(u"data")->Datasource()->Clone({}, false);
      const int32_t w = rows->FindField(u"weight");
      double total = 0;
      Variant v;
      for (; !rows->Eof(); rows->Next()) {
        rows->GetFieldValue(w, v);
        total += v.AsDouble();
      }
      benchmark::DoNotOptimize(total);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_BoxSourceAndSchemaPerCall)->Unit(benchmark::kMillisecond);

}  // namespace
