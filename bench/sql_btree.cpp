// The join index B-tree beside std::multimap on the same keys: building from
// 100,000 rows (about 20,000 distinct join values) and looking every row's key up,
// once in row order (runs of equal keys, where the remembered last hit pays) and
// once shuffled.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>

#include "sql/execution/sql_btree.h"

namespace {

using namespace ht;

// Join keys as the index builds them: a type-tagged 32-bit integer.
std::vector<TBytes> MakeKeys(bool runs) {
  std::mt19937 rng(5);
  std::vector<TBytes> keys;
  keys.reserve(100000);
  uint32_t v = 0;
  for (int i = 0; i < 100000; ++i) {
    if (!runs || i % 5 == 0) v = rng() % 20000;
    keys.push_back({3, 0, 0, 0, uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
  }
  return keys;
}

struct BytesLess {
  bool operator()(const TBytes& a, const TBytes& b) const { return SQLCompareBytes(a, b) < 0; }
};

void BM_BTreeBuild(benchmark::State& state) {
  const auto keys = MakeKeys(false);
  for (auto _ : state) {
    TSQLBTree t;
    for (size_t i = 0; i < keys.size(); ++i) t.AddValue(keys[i], int32_t(i));
    benchmark::DoNotOptimize(t.Root);
  }
  state.SetItemsProcessed(int64_t(state.iterations() * keys.size()));
}
BENCHMARK(BM_BTreeBuild)->Unit(benchmark::kMillisecond);

void BM_MultimapBuild(benchmark::State& state) {
  const auto keys = MakeKeys(false);
  for (auto _ : state) {
    std::multimap<TBytes, int32_t, BytesLess> m;
    for (size_t i = 0; i < keys.size(); ++i) m.emplace(keys[i], int32_t(i));
    benchmark::DoNotOptimize(m.size());
  }
  state.SetItemsProcessed(int64_t(state.iterations() * keys.size()));
}
BENCHMARK(BM_MultimapBuild)->Unit(benchmark::kMillisecond);

void BM_BTreeLookup(benchmark::State& state) {
  const auto build = MakeKeys(false);
  const auto probe = MakeKeys(state.range(0) != 0);
  TSQLBTree t;
  for (size_t i = 0; i < build.size(); ++i) t.AddValue(build[i], int32_t(i));
  for (auto _ : state) {
    size_t hits = 0;
    for (const auto& k : probe)
      if (PSQLBTreeKey e = t.Find(k)) hits += e->Values.size();
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(int64_t(state.iterations() * probe.size()));
}
BENCHMARK(BM_BTreeLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MultimapLookup(benchmark::State& state) {
  const auto build = MakeKeys(false);
  const auto probe = MakeKeys(state.range(0) != 0);
  std::multimap<TBytes, int32_t, BytesLess> m;
  for (size_t i = 0; i < build.size(); ++i) m.emplace(build[i], int32_t(i));
  for (auto _ : state) {
    size_t hits = 0;
    for (const auto& k : probe) {
      auto r = m.equal_range(k);
      hits += size_t(std::distance(r.first, r.second));
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(int64_t(state.iterations() * probe.size()));
}
BENCHMARK(BM_MultimapLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
