// SQL tokenizer throughput on a generated script of SELECT statements (about 1 MB),
// with and without the token history, in the default dialect.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "sql/language/sql_dialect.h"
#include "sql/language/sql_tokenizer.h"

namespace {

using namespace ht;

// Adds whole statements until the text has at least 1,000,000 UTF-16 units, so it ends after a
// complete statement; the fixed seed repeats the same script in every run.
String MakeScript() {
  std::mt19937 rng(7);
  String s;
  const char16_t* cols[] = {u"t.price", u"t.qty", u"\"Order Id\"", u"g.name", u"coalesce(a, b)"};
  while (s.size() < 1'000'000) {
    s += u"select ";
    for (int i = 0; i < 5; ++i) {
      if (i) s += u", ";
      s += cols[rng() % 5];
    }
    s += u"\nfrom goods g join orders t on t.goods_id = g.id -- join\nwhere t.price >= ";
    // The digits join the ".5" that follows, so a draw of 417 reads as the single number 417.5.
    s += IntToStr(rng() % 1000);
    s += u".5 and g.name like 'A%''s' and t.qty between -1 and :maxqty\norder by 1 desc;\n";
  }
  return s;
}

void BM_Tokenize(benchmark::State& state) {
  static const String text = MakeScript();
  const bool history = state.range(0) != 0;
  for (auto _ : state) {
    TSQLTokenizer t(text, TSQLDialectAll::Class());
    // Set before the first NextToken, so the setting covers the whole script.
    t.TokenHistory = history;
    size_t n = 0;
    while (t.NextToken()) ++n;
    benchmark::DoNotOptimize(n);
  }
  // Each UTF-16 unit counts as two bytes, so the rate is in bytes of UTF-16.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
}
BENCHMARK(BM_Tokenize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
