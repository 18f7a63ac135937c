// The picture codecs of PDF beside their peers, in process, on the same bytes:
// a 300-dpi A4 Group 4 page (2481 x 3508) decoded by our CCITT decoder and by
// libtiff's fax decoder (a memory TIFF around the same strip), and JBIG2 pages (a
// generic region of the whole page, and a text region over a symbol dictionary in
// the globals) decoded by ours and by libjbig2dec. Inputs are made once up front.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../tests/pdf/jbig2_test_encoder.h"
#include "pdf/syntax/pdf_ccitt.h"
#include "pdf/syntax/pdf_jbig2.h"

// libjbig2dec last: its header defines inline away.
extern "C" {
#include <jbig2.h>
}

namespace {

// Every codec input is synthetic and built once in a function-local static: a page drawn by Ink,
// or a grid of generated glyphs, is encoded and kept as bytes. libtiff works on memory through a
// set of client callbacks, first to write the Group 4 page, then to extract its raw strip and
// later to decode it. The JBIG2 pages come from the test encoder as separate globals and page
// data, and one shared loop per decoder runs over either page.
constexpr int kW = 2481, kH = 3508;

// Text-like page: lines of word blocks made of strokes.
bool Ink(int X, int Y) {
  // Text lines repeat every 48 rows and words every 90 columns, 70 of them inked. At Y = 214 the
  // line value is 22, a solid stroke: X = 180 is ink, X = 250 falls in the gap between words. One
  // row lower, X = 180 gives 1905 % 11 = 2 and is ink, while X = 182 gives 5 and is blank.
  const int line = Y % 48, word = X % 90;
  return Y > 150 && Y < kH - 150 && X > 150 && X < kW - 150 && line > 10 && line < 34 && word < 70 &&
         ((X * 7 + Y * 3) % 11 < 4 || line == 22);
}

// A memory TIFF that libtiff reads and writes.
struct TMemTiff {
  std::string Data;
  toff_t Pos = 0;
};
tsize_t MemRead(thandle_t H, tdata_t B, tsize_t N) {
  auto* m = static_cast<TMemTiff*>(H);
  // The subtraction is done in a signed type, so a position beyond the end gives a negative count
  // that is clamped to 0. With 100 bytes stored and Pos at 90, a request for 20 returns 10.
  const tsize_t n = std::max<tsize_t>(0, std::min<tsize_t>(N, tsize_t(m->Data.size()) - tsize_t(m->Pos)));
  std::memcpy(B, m->Data.data() + m->Pos, size_t(n));
  m->Pos += toff_t(n);
  return n;
}
tsize_t MemWrite(thandle_t H, tdata_t B, tsize_t N) {
  auto* m = static_cast<TMemTiff*>(H);
  // The buffer grows only when a write passes its end; rewriting earlier bytes, as libtiff does to
  // patch offsets, keeps the size.
  if (m->Data.size() < m->Pos + size_t(N)) m->Data.resize(m->Pos + size_t(N));
  std::memcpy(m->Data.data() + m->Pos, B, size_t(N));
  m->Pos += toff_t(N);
  return N;
}
toff_t MemSeek(thandle_t H, toff_t O, int W) {
  auto* m = static_cast<TMemTiff*>(H);
  // Any mode other than SEEK_SET and SEEK_CUR counts from the end.
  m->Pos = W == SEEK_SET ? O : W == SEEK_CUR ? m->Pos + O : m->Data.size() + O;
  return m->Pos;
}
// Nothing to release: the bytes belong to the TMemTiff and outlive the handle, which lets the same
// object be written, closed and opened again.
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t H) { return static_cast<TMemTiff*>(H)->Data.size(); }
// Returning 0 says that mapping is not available, so libtiff falls back to MemRead.
int MemMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void MemUnmap(thandle_t, tdata_t, toff_t) {}
// The handle keeps the address of M, so M must neither move nor die before TIFFClose. Rewinding
// lets a second open start at the header.
TIFF* Open(TMemTiff& M, const char* Mode) {
  M.Pos = 0;
  return TIFFClientOpen("mem", Mode, &M, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap);
}

// The G4 TIFF (one strip, min-is-white) and its raw strip.
struct TG4 {
  TMemTiff Tiff;
  std::string Strip;
};
const TG4& G4Page() {
  static const TG4 page = [] {
    TG4 p;
    TIFF* t = Open(p.Tiff, "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kW);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, kH);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    // All rows go into one strip, so strip 0 is the complete page and can be given to our decoder
    // as it is.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kH);
    // One bit per pixel, rounded up to whole bytes: (2481 + 7) / 8 = 311.
    std::vector<uint8_t> row((kW + 7) / 8);
    for (int y = 0; y < kH; ++y) {
      std::fill(row.begin(), row.end(), 0);
      // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. A set bit is black
      // under min-is-white.
      for (int x = 0; x < kW; ++x)
        if (Ink(x, y)) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
      TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
    }
    // Closing writes out the pending strip and the directory; the file can't be read back before
    // that.
    TIFFClose(t);
    t = Open(p.Tiff, "r");
    p.Strip.resize(size_t(TIFFRawStripSize(t, 0)));
    // Copies the compressed bytes without decoding them.
    TIFFReadRawStrip(t, 0, p.Strip.data(), tmsize_t(p.Strip.size()));
    TIFFClose(t);
    return p;
  }();
  return page;
}

void BM_CCITTG4_Ours(benchmark::State& S) {
  const TG4& p = G4Page();
  for (auto _ : S) {
    // Decode replaces the string it is given, so every iteration needs a new copy of the strip;
    // that copy is part of the measured time.
    std::string data = p.Strip;
    ht::TPDFCCITTFaxDecoder d(-1, kW, kH, true, false);
    d.Decode(data);
    benchmark::DoNotOptimize(data.data());
  }
  S.SetBytesProcessed(int64_t(S.iterations()) * int64_t(p.Strip.size()));
}
BENCHMARK(BM_CCITTG4_Ours)->Unit(benchmark::kMillisecond);

void BM_CCITTG4_Libtiff(benchmark::State& S) {
  // A private copy, because reading moves Pos and the shared page is const.
  TG4 p = G4Page();
  TIFF* t = Open(p.Tiff, "r");
  std::vector<uint8_t> out(size_t(TIFFStripSize(t)));
  for (auto _ : S) {
    TIFFReadEncodedStrip(t, 0, out.data(), tmsize_t(out.size()));  // reads the same raw strip, then decodes
    benchmark::DoNotOptimize(out.data());
  }
  TIFFClose(t);
  // Both sides count compressed bytes, not the decoded bitmap, so their rates can be compared
  // directly.
  S.SetBytesProcessed(int64_t(S.iterations()) * int64_t(p.Strip.size()));
}
BENCHMARK(BM_CCITTG4_Libtiff)->Unit(benchmark::kMillisecond);

// JBIG2 inputs.
struct TJb2 {
  std::string Globals, Page;
};
const TJb2& GenericPage() {
  static const TJb2 p = [] {
    jbig2test::TPic pic(kW, kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) pic.Set(x, y, Ink(x, y));
    const int8_t at[8] = {3, -1, -3, -1, 2, -2, -2, -2};
    // The globals stay empty, since a generic region needs no symbols. Segment type 49 ends the
    // page.
    return TJb2{"", jbig2test::PageInfo(0, kW, kH) + jbig2test::GenericRegion(1, pic, 0, 0, 0, at, false) +
                        jbig2test::Segment(2, 49, {}, "")};
  }();
  return p;
}
const TJb2& TextPage() {
  static const TJb2 p = [] {
    // 40 glyphs of 20 x 28, placed on a grid of lines.
    std::vector<jbig2test::TPic> glyphs;
    // The fixed seed gives the same glyphs on every run.
    std::mt19937 r(3);
    for (int g = 0; g < 40; ++g) {
      jbig2test::TPic pic(20, 28);
      for (int y = 2; y < 26; ++y)
        for (int x = 2; x < 18; ++x) pic.Set(x, y, (x + g) % 5 < 2 || (y + g) % 7 == 0 || r() % 9 == 0);
      glyphs.push_back(pic);
    }
    std::vector<jbig2test::TNewSymbol> news;
    std::vector<const jbig2test::TPic*> syms;
    // syms points into glyphs, so glyphs must be complete by now: another push_back could
    // reallocate it and leave the pointers dangling.
    for (const auto& g : glyphs) news.push_back({g}), syms.push_back(&g);
    const int8_t at[8] = {3, -1, -3, -1, 2, -2, -2, -2};
    jbig2test::TTextRegionSpec s;
    s.W = kW, s.H = kH;
    // (3508 - 300) / 48 gives 66 lines, the last one starting at row 3270.
    for (int line = 0; line < (kH - 300) / 48; ++line) {
      std::vector<jbig2test::TInstance> strip;
      for (int x = 150; x + 20 < kW - 150; x += 23) strip.push_back({uint32_t((x + line) % 40), x, 150 + line * 48});
      s.Strips.push_back(strip);
    }
    // The dictionary is segment 1, the number the text region refers to with {1}; the page's own
    // segments continue from 2.
    return TJb2{jbig2test::SymbolDictionary(1, {}, {}, news, 0, at, false),
                jbig2test::PageInfo(2, kW, kH) + jbig2test::TextRegion(3, 6, {1}, syms, s) +
                    jbig2test::Segment(4, 49, {}, "")};
  }();
  return p;
}

void Ours(benchmark::State& S, const TJb2& P) {
  for (auto _ : S) {
    std::string out = ht::TJBIG2Image::Decode(P.Page, P.Globals);
    benchmark::DoNotOptimize(out.data());
  }
}

void Jbig2dec(benchmark::State& S, const TJb2& P) {
  for (auto _ : S) {
    // The globals are parsed again in every iteration, matching our side, which receives them with
    // each Decode call.
    Jbig2GlobalCtx* g = nullptr;
    if (!P.Globals.empty()) {
      Jbig2Ctx* gc = jbig2_ctx_new(nullptr, JBIG2_OPTIONS_EMBEDDED, nullptr, nullptr, nullptr);
      jbig2_data_in(gc, reinterpret_cast<const unsigned char*>(P.Globals.data()), P.Globals.size());
      // The context becomes the global one, so gc is not freed on its own.
      g = jbig2_make_global_ctx(gc);
    }
    Jbig2Ctx* c = jbig2_ctx_new(nullptr, JBIG2_OPTIONS_EMBEDDED, g, nullptr, nullptr);
    jbig2_data_in(c, reinterpret_cast<const unsigned char*>(P.Page.data()), P.Page.size());
    jbig2_complete_page(c);
    Jbig2Image* img = jbig2_page_out(c);
    benchmark::DoNotOptimize(img);
    // The image goes back to its context before that context is freed; it is null when no page
    // came out.
    if (img) jbig2_release_page(c, img);
    jbig2_ctx_free(c);
    // Freed last, because the page context refers to it.
    if (g) jbig2_global_ctx_free(g);
  }
}

void BM_JBIG2Generic_Ours(benchmark::State& S) { Ours(S, GenericPage()); }
void BM_JBIG2Generic_Jbig2dec(benchmark::State& S) { Jbig2dec(S, GenericPage()); }
void BM_JBIG2Text_Ours(benchmark::State& S) { Ours(S, TextPage()); }
void BM_JBIG2Text_Jbig2dec(benchmark::State& S) { Jbig2dec(S, TextPage()); }
BENCHMARK(BM_JBIG2Generic_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JBIG2Generic_Jbig2dec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JBIG2Text_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JBIG2Text_Jbig2dec)->Unit(benchmark::kMillisecond);

}  // namespace
