// Library classes at script speed: a string list filled, sorted and searched, a
// TList walked with for-in, and a ZIP archive written and read back in memory.
#include <benchmark/benchmark.h>

#include <string>

#include "script/script_files.h"
#include "script/script_parser.h"

namespace {

using namespace ht;

void BM_StringListScript(benchmark::State& state) {
  const String text =
      u"L := TStringList.Create; for i := 1 to 2000 do L.Add(IntToStr(i * 7919 mod 2003));\n"
      u"L.Sort; n := 0; for s in L do if L.IndexOf(s) >= 0 then Inc(n);\n"
      u"T := TList.Create; for i := 0 to 1999 do T.Add(i); k := 0; for v in T do k := k + v;";
  for (auto _ : state) {
    THtScriptParser p(text);
    p.Run();
    benchmark::DoNotOptimize(p.GetVar(u"k"));
  }
}
BENCHMARK(BM_StringListScript)->Unit(benchmark::kMillisecond);

void BM_ZipRoundTrip(benchmark::State& state) {
  std::string line = "label;barcode;4607001234567;price 129.90;\n";
  String text;
  for (int i = 0; i < 2000; ++i) text += Utf8ToString(line);
  for (auto _ : state) {
    TScriptZipFile z;
    z.OpenBytes([&] {
      TScriptZipFile w;
      w.Open(u"", TScriptZipFile::zmWrite);  // in memory: never closed to disk
      for (int i = 0; i < 8; ++i) w.AddText(u"file" + IntToStr(i) + u".csv", text);
      return w.ArchiveBytes();
    }());
    benchmark::DoNotOptimize(z.ReadText(u"file7.csv"));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 8 * int64_t(text.size()));
}
BENCHMARK(BM_ZipRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
