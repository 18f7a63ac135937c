// Shaping text with the font's layout tables.
//   BM_ShapeWords: 100,000 Latin and Cyrillic words in Nimbus Sans, each laid out and
//     shaped on its own (LayoutText, then ApplyFeatures: GSUB, advances, kern, GPOS).
//   BM_HarfBuzzWords: the same words (the same UTF-16 text) through hb_shape, in process,
//     on one font object; the goal is our time below HarfBuzz's.
#include <benchmark/benchmark.h>
#include <hb.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/string.h"
#include "fonts/otf_font.h"
#include "fonts/otf_layout.h"

namespace {

const char* kFont = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<std::string> Words() {
  static const char* const kBase[] = {"office", "AVATAR",   "Wave",    "affluent", "quick",
                                      "brown",  "jumps",    "Привет",  "мир",      "Узнать",
                                      "Тёплый", "губерний", "flow",    "Yellow",   "Tokyo",
                                      "VALUE",  "ВАЛЮТА",   "fifteen", "lazy",     "dog"};
  std::vector<std::string> w;
  for (size_t i = 0; i < 100000; ++i) w.push_back(kBase[i % std::size(kBase)]);
  return w;
}

void BM_ShapeWords(benchmark::State& state) {
  const std::string raw = Read(kFont);
  if (raw.empty()) {
    state.SkipWithError("Nimbus Sans is not installed");
    return;
  }
  ht::TOTFFont font;
  font.LoadFromBytes(ht::TBytes(raw.begin(), raw.end()));
  std::vector<ht::String> words;
  for (const std::string& w : Words()) words.push_back(ht::Utf8ToString(w));
  ht::THtLayout run;
  int64_t width = 0;
  for (auto _ : state) {
    for (const ht::String& w : words) {
      font.LayoutText(w, 12, run);
      font.ApplyFeatures(run);
      width += run.Glyphs.empty() ? 0 : run.Glyphs.back().XAdvance;
    }
  }
  benchmark::DoNotOptimize(width);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(words.size()));
}

void BM_HarfBuzzWords(benchmark::State& state) {
  const std::string raw = Read(kFont);
  if (raw.empty()) {
    state.SkipWithError("Nimbus Sans is not installed");
    return;
  }
  hb_blob_t* blob =
      hb_blob_create(raw.data(), unsigned(raw.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  // The same UTF-16 text our side is given, so neither side decodes UTF-8 in the loop.
  std::vector<ht::String> words;
  for (const std::string& w : Words()) words.push_back(ht::Utf8ToString(w));
  hb_buffer_t* buf = hb_buffer_create();
  int64_t width = 0;
  for (auto _ : state) {
    for (const ht::String& w : words) {
      hb_buffer_clear_contents(buf);
      hb_buffer_add_utf16(buf, reinterpret_cast<const uint16_t*>(w.data()), int(w.size()), 0,
                          int(w.size()));
      hb_buffer_guess_segment_properties(buf);
      hb_shape(font, buf, nullptr, 0);
      unsigned n = 0;
      hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
      width += n ? pos[n - 1].x_advance : 0;
    }
  }
  benchmark::DoNotOptimize(width);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(words.size()));
  hb_buffer_destroy(buf);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
}

BENCHMARK(BM_ShapeWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HarfBuzzWords)->Unit(benchmark::kMillisecond);

}  // namespace
