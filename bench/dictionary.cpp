// Hash dictionaries against std::unordered_map: 1M integer and string inserts, finds
// and removes per iteration.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/containers/dictionary.h"

namespace {

// Both the size of the key sets and the factor in the items-per-second figures, so the two stay in
// step when it changes.
constexpr int kN = 1000000;

// The string benchmarks store pointers to these objects, and the standard map also stores views of
// name, so an object must neither move nor be renamed while a container refers to it.
struct Named {
  ht::String name;
  int32_t value;
};
using ByName = ht::THtMemberKey<Named, &Named::name>;

// Distinct random keys, built on the first call and then shared by the integer benchmarks. The
// fixed seed gives both containers the same keys in the same order on every run. Casting the
// 32-bit output to int32_t makes about half of them negative.
const std::vector<int32_t>& IntKeys() {
  static const std::vector<int32_t> keys = [] {
    std::mt19937 rng(1);
    std::unordered_map<int32_t, bool> seen;
    std::vector<int32_t> k;
    while (int(k.size()) < kN) {
      const int32_t v = int32_t(rng());
      // Drops repeated values: a million draws from 2^32 values give roughly a hundred. Without
      // this the containers would hold fewer than kN entries and the removals would include
      // misses.
      if (seen.emplace(v, true).second) k.push_back(v);
    }
    return k;
  }();
  return keys;
}

// Distinct names in the style of element, attribute and CSS identifiers.
std::vector<Named>& Names() {
  // Built once and returned by mutable reference because the dictionaries take a plain Named*. The
  // vector must not grow after that, since the addresses of its elements are used as values.
  static std::vector<Named> names = [] {
    std::vector<Named> n;
    n.reserve(kN);
    static const char* stems[] = {"div", "span", "data-id", "margin-left", "font", "td", "x"};
    // The running number makes each name distinct although the seven stems repeat: i = 1 gives
    // "span-1" and i = 8 gives "span-8".
    for (int i = 0; i < kN; ++i)
      n.push_back({ht::AsciiToString(std::string(stems[i % 7]) + "-" + std::to_string(i)), i});
    return n;
  }();
  return names;
}

// ---- integers -------------------------------------------------------------

void BM_IdDictionary_Insert(benchmark::State& state) {
  const auto& keys = IntKeys();
  // One local int stands in for every value, so no allocation of values is measured. This relies
  // on the dictionary not owning what it points to.
  int x = 0;
  for (auto _ : state) {
    // Starts empty with no size hint, so growing the table is part of the timing, and so is its
    // destruction at the end of the loop body.
    ht::THtIdObjectDictionary<int> d;
    for (int32_t k : keys) d.AddID(k, &x);
    benchmark::DoNotOptimize(d.Count());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kN);
}
BENCHMARK(BM_IdDictionary_Insert)->Unit(benchmark::kMillisecond);

void BM_StdMapInt_Insert(benchmark::State& state) {
  const auto& keys = IntKeys();
  int x = 0;
  for (auto _ : state) {
    // Not reserved either, to keep the growth cost comparable with the dictionary above.
    std::unordered_map<int32_t, int*> d;
    for (int32_t k : keys) d.emplace(k, &x);
    benchmark::DoNotOptimize(d.size());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kN);
}
BENCHMARK(BM_StdMapInt_Insert)->Unit(benchmark::kMillisecond);

void BM_IdDictionary_Find(benchmark::State& state) {
  const auto& keys = IntKeys();
  int x = 0;
  // Filled before the loop, so only lookups are timed.
  ht::THtIdObjectDictionary<int> d;
  for (int32_t k : keys) d.AddID(k, &x);
  for (auto _ : state) {
    int* v = nullptr;
    size_t hits = 0;
    for (int32_t k : keys) hits += d.TryGetValue(k, v);
    // XOR with a nonzero constant maps distinct keys to distinct other keys, so a hit needs the
    // result to be another member of the set. About 230 of the million probes can be expected to
    // do that.
    for (int32_t k : keys) hits += d.TryGetValue(k ^ 0x5A5A5A5A, v);  // mostly misses
    benchmark::DoNotOptimize(hits);
  }
  // Doubled because each iteration makes one pass of hits and one of probes with altered keys.
  state.SetItemsProcessed(int64_t(state.iterations()) * kN * 2);
}
BENCHMARK(BM_IdDictionary_Find)->Unit(benchmark::kMillisecond);

void BM_StdMapInt_Find(benchmark::State& state) {
  const auto& keys = IntKeys();
  int x = 0;
  std::unordered_map<int32_t, int*> d;
  for (int32_t k : keys) d.emplace(k, &x);
  for (auto _ : state) {
    size_t hits = 0;
    // count() returns 0 or 1, so the sum is the number of hits, as on the dictionary side, but no
    // stored pointer is handed out.
    for (int32_t k : keys) hits += d.count(k);
    for (int32_t k : keys) hits += d.count(k ^ 0x5A5A5A5A);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kN * 2);
}
BENCHMARK(BM_StdMapInt_Find)->Unit(benchmark::kMillisecond);

void BM_IdDictionary_Remove(benchmark::State& state) {
  const auto& keys = IntKeys();
  int x = 0;
  for (auto _ : state) {
    // Removal empties the container, so each iteration needs a full one. Filling it is kept off
    // the clock; destroying the emptied container still falls inside the timed part.
    state.PauseTiming();
    ht::THtIdObjectDictionary<int> d;
    for (int32_t k : keys) d.AddID(k, &x);
    state.ResumeTiming();
    // Keys leave in the order in which they were inserted, the same order as in the standard map's
    // benchmark.
    for (int32_t k : keys) d.RemoveID(k);
    benchmark::DoNotOptimize(d.Count());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kN);
}
BENCHMARK(BM_IdDictionary_Remove)->Unit(benchmark::kMillisecond);

void BM_StdMapInt_Remove(benchmark::State& state) {
  const auto& keys = IntKeys();
  int x = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unordered_map<int32_t, int*> d;
    for (int32_t k : keys) d.emplace(k, &x);
    state.ResumeTiming();
    for (int32_t k : keys) d.erase(k);
    benchmark::DoNotOptimize(d.size());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kN);
}
BENCHMARK(BM_StdMapInt_Remove)->Unit(benchmark::kMillisecond);

// ---- strings --------------------------------------------------------------

void BM_ObjectDictionary_Insert(benchmark::State& state) {
  // Fetched before the loop so that building the million names on the first call is not timed.
  auto& names = Names();
  for (auto _ : state) {
    ht::THtObjectDictionary<Named, ByName> d;
    // Only the pointer is passed; the key is read from the object's name member through ByName.
    for (Named& n : names) d.Add(&n);
    benchmark::DoNotOptimize(d.Count());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kN);
}
BENCHMARK(BM_ObjectDictionary_Insert)->Unit(benchmark::kMillisecond);

void BM_StdMapString_Insert(benchmark::State& state) {
  auto& names = Names();
  for (auto _ : state) {
    // Views as keys avoid copying a million strings, which would otherwise burden only this side.
    // They point into the names, which live until the program ends.
    std::unordered_map<ht::StringView, Named*> d;
    for (Named& n : names) d.emplace(n.name, &n);
    benchmark::DoNotOptimize(d.size());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kN);
}
BENCHMARK(BM_StdMapString_Insert)->Unit(benchmark::kMillisecond);

void BM_ObjectDictionary_Find(benchmark::State& state) {
  auto& names = Names();
  ht::THtObjectDictionary<Named, ByName> d;
  for (Named& n : names) d.Add(&n);
  for (auto _ : state) {
    size_t hits = 0;
    Named* v = nullptr;
    // Looks up the very strings that were inserted, so every probe is a hit; unlike the integer
    // case there is no pass of misses.
    for (const Named& n : names) hits += d.TryGetValue(n.name, v);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kN);
}
BENCHMARK(BM_ObjectDictionary_Find)->Unit(benchmark::kMillisecond);

void BM_StdMapString_Find(benchmark::State& state) {
  auto& names = Names();
  std::unordered_map<ht::StringView, Named*> d;
  for (Named& n : names) d.emplace(n.name, &n);
  for (auto _ : state) {
    size_t hits = 0;
    for (const Named& n : names) hits += d.count(n.name);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kN);
}
BENCHMARK(BM_StdMapString_Find)->Unit(benchmark::kMillisecond);

void BM_ObjectDictionary_Remove(benchmark::State& state) {
  auto& names = Names();
  for (auto _ : state) {
    state.PauseTiming();
    ht::THtObjectDictionary<Named, ByName> d;
    for (Named& n : names) d.Add(&n);
    state.ResumeTiming();
    // The objects belong to the static vector and are reused by the next iteration, so removal may
    // only drop the entry and not delete the object.
    for (const Named& n : names) d.Remove(n.name);
    benchmark::DoNotOptimize(d.Count());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kN);
}
BENCHMARK(BM_ObjectDictionary_Remove)->Unit(benchmark::kMillisecond);

void BM_StdMapString_Remove(benchmark::State& state) {
  auto& names = Names();
  for (auto _ : state) {
    state.PauseTiming();
    std::unordered_map<ht::StringView, Named*> d;
    for (Named& n : names) d.emplace(n.name, &n);
    state.ResumeTiming();
    // The name converts to a view for the lookup, so erasing builds no temporary string.
    for (const Named& n : names) d.erase(n.name);
    benchmark::DoNotOptimize(d.size());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kN);
}
BENCHMARK(BM_StdMapString_Remove)->Unit(benchmark::kMillisecond);

// Owning dictionary: the cost of holding objects through unique_ptr.
void BM_OwningStringList_Insert(benchmark::State& state) {
  auto& names = Names();
  for (auto _ : state) {
    ht::THtStringList<int, true> d;
    // Each insert allocates an int and hands it over to the list. The list frees them when it is
    // destroyed at the end of the loop body, so the timing covers a million allocations and their
    // release as well as the inserts.
    for (const Named& n : names) d.AddObject(n.name, std::make_unique<int>(n.value));
    benchmark::DoNotOptimize(d.Count());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kN);
}
BENCHMARK(BM_OwningStringList_Insert)->Unit(benchmark::kMillisecond);

}  // namespace
