// Cutting a font to 100 characters for embedding, glyph ids kept, from bytes in memory to
// the written font's bytes: DejaVu Sans (Latin, Cyrillic, Greek) and Droid Sans Fallback
// (Han and Latin).
//   BM_Subset: ours: load (as SubsetFontToWOFF does: layout tables kept as bytes, the glyph
//     table a view of the bytes), SubsetFontToText (cmap, glyph selection with ligatures,
//     substitutes and components, tables completed), SaveToBytes.
//   BM_HarfBuzzSubset: hb_subset in process on the same bytes: face, input of the same
//     code points with HB_SUBSET_FLAGS_RETAIN_GIDS, subset, the result face's bytes.
//   BM_PyftSubset: pyftsubset (fontTools) with --retain-gids as a process on the font
//     file, its start-up taken off: each iteration also times python3 importing
//     fontTools.subset and doing nothing, and reports the difference.
// The goal is our time below both peers'.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/string.h"
#include "font_peers.h"
#include "fonts/otf_font.h"
#include "process_timing.h"

namespace {

struct Font {
  const char* path;
  const char* text;  // 100 characters
};

const Font kFonts[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
     "АБВГДЕЖЗИЙабвгдежзийΑΒΓΔΕαβγδεéàçñ .,!"},
    {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
     "的一是不了人我在有他这中大来上国个到说们为子和你地出道也时年得就那要下以生会自着去之过家学对"
     "可她里后小么心多天而能好都然没日于起还发成事只作当想看文无开ABCDEFGHIJKLMabcdefghij "},
};

void BM_Subset(benchmark::State& state) {
  const Font& f = kFonts[state.range(0)];
  const std::string raw = htbench::ReadFontFile(f.path);
  if (raw.empty()) return state.SkipWithError("the font is not installed");
  const ht::TBytes bytes(raw.begin(), raw.end());
  const ht::String text = ht::Utf8ToString(f.text);
  size_t size = 0;
  for (auto _ : state) {
    ht::TOTFFont font;
    // As SubsetFontToWOFF loads: the layout tables kept as their bytes (the ligatures
    // the kept glyphs form found by a walk over them), the glyphs left in the bytes,
    // which outlive the font.
    font.KeepLayoutRaw = true;
    font.LazyGlyphs = true;
    font.LoadFromBytes(bytes);
    ht::SubsetFontToText(font, text, u"Subset");
    size = font.SaveToBytes().size();
    benchmark::DoNotOptimize(size);
  }
  state.counters["bytes"] = double(size);
  state.SetLabel(f.path);
}

void BM_HarfBuzzSubset(benchmark::State& state) {
  const Font& f = kFonts[state.range(0)];
  const std::string raw = htbench::ReadFontFile(f.path);
  if (raw.empty()) return state.SkipWithError("the font is not installed");
  const std::vector<uint32_t> codes = htbench::CodePoints(ht::Utf8ToString(f.text));
  size_t size = 0;
  for (auto _ : state) {
    size = htbench::HarfBuzzSubsetSize(raw, codes);
    if (size == 0) {
      state.SkipWithError("hb_subset failed");
      break;
    }
    benchmark::DoNotOptimize(size);
  }
  state.counters["bytes"] = double(size);
  state.SetLabel(f.path);
}

void BM_PyftSubset(benchmark::State& state) {
  const Font& f = kFonts[state.range(0)];
  if (htbench::ReadFontFile(f.path).empty())
    return state.SkipWithError("the font is not installed");
  const std::string& dir = htbench::RunFolder();
  if (dir.empty()) return state.SkipWithError("no folder for the run");
  const std::string textFile = dir + "/text" + std::to_string(state.range(0)) + ".txt";
  const std::string outFile = dir + "/out" + std::to_string(state.range(0)) + ".ttf";
  std::ofstream(textFile, std::ios::binary) << f.text;
  const std::string peer = std::string("/usr/bin/python3 -m fontTools.subset '") + f.path +
                           "' --text-file='" + textFile + "' --retain-gids --output-file='" +
                           outFile + "'";
  const std::string noop = "/usr/bin/python3 -c 'import fontTools.subset'";
  htbench::TimePeerLessStartup(state, peer, noop, "pyftsubset (python3-fonttools) did not run");
  state.SetLabel(f.path);
}

}  // namespace

BENCHMARK(BM_Subset)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HarfBuzzSubset)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PyftSubset)
    ->DenseRange(0, 1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
