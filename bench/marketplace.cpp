// The goods download: 10,000 Wildberries cards (100 pages of 100) from the fake
// marketplace into a sorted goods list (the client, the row callback, the sort),
// and one 100-card page's handling (the card select, the cursor, the row
// callback) beside sqlite3's json_each/json_extract giving the same twelve
// columns of the same page bytes as text.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/fake_marketplace.h"
#include "app/marketplace/marketplace_download.h"
#include "app/marketplace/marketplace_rest.h"
#include "app/marketplace/marketplace_wb.h"
#include "core/xml_json/xml_node.h"

namespace {

using namespace httest;

std::vector<std::string> PageCards(int Page) {
  std::vector<std::string> cards;
  for (int i = 0; i < 100; ++i) {
    const int n = Page * 100 + i;
    cards.push_back(WBCard(n, "Товар " + std::to_string((n * 7919) % 10007),
                           {{"M", std::to_string(4600000000000LL + 2 * n)},
                            {"L", std::to_string(4600000000001LL + 2 * n)}},
                           "https://basket-01.example/" + std::to_string(n) + ".jpg",
                           std::to_string(100 + n % 900)));
  }
  return cards;
}

std::string Page(int P, int Pages) {
  return WBPage(PageCards(P), P + 1 < Pages ? "100" : "99", std::to_string(P * 100 + 99),
                "2026-01-01T00:00:" + std::to_string(P));
}

void BM_Download10000Cards(benchmark::State& state) {
  std::vector<std::string> answers;
  for (int p = 0; p < 100; ++p) answers.push_back(JsonAnswer(Page(p, 100)));
  std::string route = Route("POST", kWBPath, answers);
  route.insert(1, "\"cycle\":true,");
  FakeMarketplace fake(Scenario({route}, 600));
  int64_t cards = 0;
  for (auto _ : state) {
    auto goods = ht::THtXMLNode::Create(u"<wb:goods/>");
    app::TGoodsIndex index(*goods);
    app::TWBAPI api(1, nullptr, u"bench-key");
    api.ContentURL = fake.UrlU();
    api.ProcessProducts(
        [&](std::span<const ht::Variant> Row) { return app::WBGoodsRow(*goods, Row, &index); });
    app::SortGoods(*goods, index);
    cards += 10000;
    if (goods->Count() != 20000) state.SkipWithError("wrong label count");
  }
  state.counters["cards/s"] = benchmark::Counter(double(cards), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Download10000Cards)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same pages through the client only (rows counted): the transfer and the page
// handling without the goods list.
void BM_Fetch10000Cards(benchmark::State& state) {
  std::vector<std::string> answers;
  for (int p = 0; p < 100; ++p) answers.push_back(JsonAnswer(Page(p, 100)));
  std::string route = Route("POST", kWBPath, answers);
  route.insert(1, "\"cycle\":true,");
  FakeMarketplace fake(Scenario({route}, 600));
  for (auto _ : state) {
    app::TWBAPI api(1, nullptr, u"bench-key");
    api.ContentURL = fake.UrlU();
    int rows = 0;
    api.ProcessProducts([&](std::span<const ht::Variant>) { return ++rows, true; });
    if (rows != 10000) state.SkipWithError("wrong row count");
  }
}
BENCHMARK(BM_Fetch10000Cards)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

const ht::String& OnePage() {
  static const ht::String p = ht::Utf8ToString(Page(0, 2));
  return p;
}

// Ours: the card select and cursor of one page, each row's values as text. It starts
// from the page's UTF-8 bytes, as sqlite3 below does and as the client reads an answer.
void BM_PageRows_Ours(benchmark::State& state) {
  const std::string bytes = ht::StringToUtf8(OnePage());
  size_t chars = 0;
  for (auto _ : state) {
    app::TWBAPI::HandlePage(std::string_view(bytes), [&](std::span<const ht::Variant> Row) {
      for (const ht::Variant& v : Row) chars += app::RowText(v).size();
      return true;
    });
  }
  benchmark::DoNotOptimize(chars);
}
BENCHMARK(BM_PageRows_Ours)->Unit(benchmark::kMillisecond);

// One long answer (20,000 cards, about 8 MB) read from its bytes: its rows go on
// a batch at a time while it is read (the memory stays a few times the answer's).
void BM_LongAnswerRows(benchmark::State& state) {
  std::vector<std::string> cards;
  for (int p = 0; p < 200; ++p) {
    std::vector<std::string> page = PageCards(p);
    cards.insert(cards.end(), page.begin(), page.end());
  }
  const std::string bytes = WBPage(cards, "99", "19999", "t");
  int64_t rows = 0;
  for (auto _ : state) {
    app::TWBAPI::HandlePage(std::string_view(bytes),
                            [&](std::span<const ht::Variant>) { return ++rows, true; });
  }
  if (rows != int64_t(state.iterations()) * 20000) state.SkipWithError("wrong row count");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_LongAnswerRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ours with the window's row callback into a goods list.
void BM_PageToLabels_Ours(benchmark::State& state) {
  const ht::String& page = OnePage();
  for (auto _ : state) {
    auto goods = ht::THtXMLNode::Create(u"<wb:goods/>");
    app::TWBAPI::HandlePage(page, [&](std::span<const ht::Variant> Row) { return app::WBGoodsRow(*goods, Row); });
    benchmark::DoNotOptimize(goods->Count());
  }
}
BENCHMARK(BM_PageToLabels_Ours)->Unit(benchmark::kMillisecond);

// sqlite3: the same twelve columns of the same bytes (the sizes as their JSON
// text), and the cursor, each value fetched as text.
void BM_PageRows_Sqlite(benchmark::State& state) {
  const std::string page = ht::StringToUtf8(OnePage());
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  const char* sql =
      "select json_extract(c.value,'$.nmID'), json_extract(c.value,'$.imtID'), "
      "json_extract(c.value,'$.vendorCode'), json_extract(c.value,'$.title'), "
      "json_extract(c.value,'$.dimensions.length'), json_extract(c.value,'$.dimensions.width'), "
      "json_extract(c.value,'$.dimensions.height'), "
      "(select json_extract(h.value,'$.value') from json_each(c.value,'$.characteristics') h "
      " where json_extract(h.value,'$.id')=88952), "
      "(select group_concat(b.value, ', ') from json_each(c.value,'$.sizes') s, "
      " json_each(s.value,'$.skus') b), "
      "json_extract(c.value,'$.photos[0].tm'), "
      "(select json_extract(h.value,'$.value[0]') from json_each(c.value,'$.characteristics') h "
      " where json_extract(h.value,'$.id')=14177449), "
      "json_extract(c.value,'$.sizes') "
      "from json_each(?1,'$.cards') c";
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  sqlite3_stmt* cur = nullptr;
  sqlite3_prepare_v2(db,
                     "select json_extract(?1,'$.cursor.total'), json_extract(?1,'$.cursor.updatedAt'), "
                     "json_extract(?1,'$.cursor.nmID')",
                     -1, &cur, nullptr);
  size_t chars = 0;
  int rows = 0;
  for (auto _ : state) {
    rows = 0;
    sqlite3_bind_text(st, 1, page.data(), int(page.size()), SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      for (int i = 0; i < 12; ++i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        chars += t ? std::strlen(reinterpret_cast<const char*>(t)) : 0;
      }
    }
    sqlite3_reset(st);
    sqlite3_bind_text(cur, 1, page.data(), int(page.size()), SQLITE_STATIC);
    while (sqlite3_step(cur) == SQLITE_ROW)
      for (int i = 0; i < 3; ++i) benchmark::DoNotOptimize(sqlite3_column_text(cur, i));
    sqlite3_reset(cur);
  }
  if (rows != 100) state.SkipWithError("sqlite3 did not give 100 rows");
  benchmark::DoNotOptimize(chars);
  sqlite3_finalize(st);
  sqlite3_finalize(cur);
  sqlite3_close(db);
}
BENCHMARK(BM_PageRows_Sqlite)->Unit(benchmark::kMillisecond);

}  // namespace
