// CFF outlines to TrueType, and subsetting a CFF font to a web font.
//   BM_Convert: ours: an OpenType-CFF font loaded from bytes in memory (the CFF program
//     parsed, every glyph program run and turned quadratic, the TrueType tables built).
//   BM_Cu2Qu: fontTools as a process: the font opened and every glyph drawn through
//     Cu2QuPen (tolerance 1 unit) into a TTGlyphPen, less the same process that opens
//     the font and draws nothing. Goal: ours 20 times faster.
//   BM_SubsetWOFF: SubsetFontToWOFF of Noto Sans CJK cut to 100 characters.
//   BM_HarfBuzzSubsetCJK/0: hb_subset in process on the same face and code points;
//   /1: the same packed as WOFF (each table deflated, as sfnt2woff does): the same work
//   as ours, whose output is WOFF.
//   BM_PyftSubsetCJK: pyftsubset --flavor=woff as a process less its start-up.
// Goal for the subset: ours below both peers.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "canvas/cmap.h"
#include "core/base/string.h"
#include "font_peers.h"
#include "fonts/otf_cmap.h"
#include "fonts/otf_font.h"
#include "fonts/otf_glyf.h"
#include "process_timing.h"

namespace {

const char* kFonts[] = {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
                        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"};
const char* kCJKText =
    "的一是不了人我在有他这中大来上国个到说们为子和你地出道也时年得就那要下以生会自着去之过家学对"
    "可她里后小么心多天而能好都然没日于起还发成事只作当想看文无开ABCDEFGHIJKLMabcdefghij ";

// Face 0 of a collection as a font file of its own (the font itself otherwise).
ht::TBytes Face0(const std::string& raw) {
  ht::TBytes b(raw.begin(), raw.end());
  if (raw.compare(0, 4, "ttcf") != 0) return b;
  ht::TOTFReader r(b);
  r.Seek(12);
  r.Seek(r.ReadUInt32());
  const uint32_t version = r.ReadUInt32();
  const uint16_t n = r.ReadUInt16();
  r.Skip(6);
  ht::TOTFWriter w;
  w.WriteUInt32BE(version);
  w.WriteUInt16BE(n);
  w.WriteZeros(6);
  std::vector<uint32_t> recs;
  for (uint16_t i = 0; i < n; ++i)
    for (int k = 0; k < 4; ++k) recs.push_back(r.ReadUInt32());
  const size_t dir = w.Position();
  w.WriteZeros(16 * size_t(n));
  for (uint16_t i = 0; i < n; ++i) {
    w.PadTo4(0);
    const uint32_t at = uint32_t(w.Position());
    ht::TOTFReader t = r.Window(recs[4 * i + 2], recs[4 * i + 3]);
    w.Write(t.ReadAvailable(recs[4 * i + 3]));
    recs[4 * i + 2] = at;
  }
  ht::TOTFWriter d;
  for (uint32_t v : recs) d.WriteUInt32BE(v);
  w.WriteAt(d.Bytes().data(), d.Size(), dir);
  return w.Bytes();
}

void BM_Convert(benchmark::State& state) {
  const std::string raw = htbench::ReadFontFile(kFonts[state.range(0)]);
  if (raw.empty()) return state.SkipWithError("the font is not installed");
  const ht::TBytes bytes = Face0(raw);
  for (auto _ : state) {
    ht::TOTFFont font;
    font.LoadFromBytes(bytes);
    benchmark::DoNotOptimize(font.glyf);
  }
  state.SetLabel(kFonts[state.range(0)]);
}

void BM_Cu2Qu(benchmark::State& state) {
  const char* path = kFonts[state.range(0)];
  if (htbench::ReadFontFile(path).empty()) return state.SkipWithError("the font is not installed");
  const auto script = [&](bool draw) {
    return std::string(
               "/usr/bin/python3 -c 'from fontTools.ttLib import TTFont\n"
               "from fontTools.pens.cu2quPen import Cu2QuPen\n"
               "from fontTools.pens.ttGlyphPen import TTGlyphPen\n"
               "f = TTFont(\"") +
           path + "\", fontNumber=0, lazy=False); gs = f.getGlyphSet()\n" +
           (draw ? "for n in f.getGlyphOrder():\n"
                   "  p = TTGlyphPen(None); gs[n].draw(Cu2QuPen(p, 1.0, reverse_direction=True)); "
                   "p.glyph()\n"
                 : "f[\"CFF \"].cff[0].CharStrings\n") +
           "'";
  };
  const std::string peer = script(true), noop = script(false);
  htbench::TimePeerLessStartup(state, peer, noop, "fontTools (python3-fonttools) did not run");
  state.SetLabel(path);
}

struct Description : ht::THtBaseFont {
  ht::THtCMap* ToUnicode() override { return &Map; }
  ht::THtCMap Map;
};

void BM_SubsetWOFF(benchmark::State& state) {
  const std::string raw = htbench::ReadFontFile(kFonts[1]);
  if (raw.empty()) return state.SkipWithError("the font is not installed");
  const ht::TBytes bytes = Face0(raw);
  Description d;
  d.FontName = u"Subset";
  {
    ht::TOTFFont probe;
    probe.LoadFromBytes(bytes);
    for (uint32_t c : htbench::CodePoints(ht::Utf8ToString(kCJKText)))
      if (const uint32_t g = probe.cmap->GlyphIndex(c)) d.Map.AddRec(c, c, int32_t(g), u"", u"");
    d.Map.Sort();
  }
  ht::TBytes woff;
  for (auto _ : state) {
    woff = ht::SubsetFontToWOFF(bytes, d);
    benchmark::DoNotOptimize(woff.data());
  }
  state.counters["bytes"] = double(woff.size());
  // The outlines kept: the map's glyphs and what substitutions reach from them.
  ht::TOTFFont back;
  back.LoadWOFF(woff);
  size_t outlines = 0;
  for (const ht::TOTFGlyph& g : back.glyf->Glyphs) outlines += g.Empty ? 0 : 1;
  state.counters["outlines"] = double(outlines);
}

void BM_HarfBuzzSubsetCJK(benchmark::State& state) {
  const std::string raw = htbench::ReadFontFile(kFonts[1]);
  if (raw.empty()) return state.SkipWithError("the font is not installed");
  const std::vector<uint32_t> codes = htbench::CodePoints(ht::Utf8ToString(kCJKText));
  size_t size = 0;
  for (auto _ : state) {
    size = htbench::HarfBuzzSubsetSize(raw, codes, state.range(0) != 0);
    if (size == 0) {
      state.SkipWithError("hb_subset failed");
      break;
    }
    benchmark::DoNotOptimize(size);
  }
  state.counters["bytes"] = double(size);
}

void BM_PyftSubsetCJK(benchmark::State& state) {
  if (htbench::ReadFontFile(kFonts[1]).empty())
    return state.SkipWithError("the font is not installed");
  const std::string& dir = htbench::RunFolder();
  if (dir.empty()) return state.SkipWithError("no folder for the run");
  const std::string textFile = dir + "/cjk.txt", outFile = dir + "/cjk.woff";
  std::ofstream(textFile, std::ios::binary) << kCJKText;
  const std::string peer = std::string("/usr/bin/python3 -m fontTools.subset '") + kFonts[1] +
                           "' --font-number=0 --text-file='" + textFile +
                           "' --retain-gids --flavor=woff --output-file='" + outFile + "'";
  const std::string noop = "/usr/bin/python3 -c 'import fontTools.subset'";
  htbench::TimePeerLessStartup(state, peer, noop, "pyftsubset (python3-fonttools) did not run");
}

}  // namespace

BENCHMARK(BM_Convert)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cu2Qu)->DenseRange(0, 1)->UseManualTime()->Iterations(2)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_SubsetWOFF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HarfBuzzSubsetCJK)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PyftSubsetCJK)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
