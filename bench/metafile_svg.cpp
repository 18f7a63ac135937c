// A 5 MB EMF (pens, brushes, polygons, 16-bit polylines, rectangles, ellipses and
// Unicode text, as drawing programs write them) to SVG: THtEMFImage beside
// libemf2svg's emf2svg on the same bytes, each producing its whole SVG text.
#include <benchmark/benchmark.h>
#include <emf2svg.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/base/geometry.h"
#include "office/images/emf_image.h"

namespace {

// Appends the low 16 bits, low byte first, because EMF fields are little-endian. Shifting gives
// the same bytes on any host: 0x1234 becomes 34 12.
void Put16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// Collects the records that go between the header and the end record. The count is kept beside the
// bytes because the header, written last, needs both totals.
struct TBuilder {
  std::string recs;
  uint32_t count = 0;
  void Rec(uint32_t type, const std::string& p) {
    Put32(recs, type);
    // The size covers the type and size fields too, so a 4-byte payload gives 12. EMF records are
    // 4-byte aligned, so a payload must be a multiple of 4 bytes.
    Put32(recs, uint32_t(p.size() + 8));
    recs += p;
    ++count;
  }
  static std::string I(std::initializer_list<int32_t> v) {
    std::string s;
    for (int32_t x : v) Put32(s, uint32_t(x));
    return s;
  }
};

// Writes the mapping records, then groups of 11 drawing records until Target is reached, and
// builds the header last, when its totals are known. The size is checked before each group, so the
// records overrun Target by less than one group, which is 408 bytes.
std::string MakeEMF(size_t Target) {
  TBuilder b;
  b.Rec(17, TBuilder::I({8}));                 // anisotropic
  b.Rec(9, TBuilder::I({20000, 20000}));       // window extent
  b.Rec(11, TBuilder::I({1000, 1000}));        // viewport extent
  for (uint32_t i = 0; b.recs.size() < Target; ++i) {
    // Both stay below 19000, so the largest offset, x + 300, is still inside the 20000 window and
    // fits the signed 16-bit points of record 87.
    const int32_t x = int32_t(i * 37 % 19000), y = int32_t(i * 53 % 19000);
    b.Rec(38, TBuilder::I({1, int32_t(i % 3), 20, 0, int32_t(i * 0x10203)}));
    b.Rec(39, TBuilder::I({2, 0, int32_t(i * 0x30201), 0}));
    b.Rec(37, TBuilder::I({1}));
    b.Rec(37, TBuilder::I({2}));
    std::string poly = TBuilder::I({0, 0, 0, 0, 8});
    for (int k = 0; k < 8; ++k) poly += TBuilder::I({x + k * 40, y + (k % 2) * 70});
    b.Rec(3, poly);
    std::string line = TBuilder::I({0, 0, 0, 0, 10});
    for (int k = 0; k < 10; ++k) {
      Put16(line, uint32_t(x + k * 30));
      Put16(line, uint32_t(y + k * 25));
    }
    b.Rec(87, line);
    b.Rec(43, TBuilder::I({x, y, x + 300, y + 200}));
    b.Rec(42, TBuilder::I({x + 50, y + 50, x + 250, y + 150}));
    std::string text = TBuilder::I({0, 0, 0, 0, 1});
    const float one = 1;
    uint32_t u;
    std::memcpy(&u, &one, 4);
    Put32(text, u);
    Put32(text, u);
    // 12 is the character count and 76 the text's offset from the record start: 8 header bytes, 20
    // and 8 written above, 40 here. A longer label changes the count, and an odd one needs
    // padding.
    text += TBuilder::I({x, y, 12, 76, 0, 0, 0, 0, 0, 0});
    for (char c : std::string("Label 123456")) Put16(text, uint8_t(c));
    b.Rec(84, text);
    // Frees slots 1 and 2 so the next group can create its pen and brush there again.
    b.Rec(40, TBuilder::I({1}));
    b.Rec(40, TBuilder::I({2}));
  }
  std::string eof = TBuilder::I({14, 20, 0, 0, 20});
  std::string h;
  Put32(h, 1);
  Put32(h, 108);
  for (int32_t v : {0, 0, 1000, 1000, 0, 0, 26458, 26458}) Put32(h, uint32_t(v));
  Put32(h, 0x464D4520);
  Put32(h, 0x10000);
  Put32(h, uint32_t(108 + b.recs.size() + eof.size()));
  // The header and the end record did not go through Rec, hence + 2. The 3 handles below are the
  // pen, the brush and the reserved slot 0.
  Put32(h, b.count + 2);
  Put16(h, 3);
  Put16(h, 0);
  for (int32_t v : {0, 0, 0, 1024, 768, 320, 240, 0, 0, 0, 320000, 240000}) Put32(h, uint32_t(v));
  return h + b.recs + eof;
}

const std::string& Input() {
  static const std::string data = MakeEMF(5 << 20);
  return data;
}

void BM_Ours_EMFtoSVG(benchmark::State& state) {
  const std::string& data = Input();
  for (auto _ : state) {
    ht::String svg = ht::THtEMFImage::EMFtoSVG(data, ht::TRect{}, u"", false);
    // A failed conversion would look very fast; output under a quarter of the input's size is
    // reported as an error instead.
    if (svg.size() < data.size() / 4) state.SkipWithError("no SVG");
    benchmark::DoNotOptimize(svg.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_Ours_EMFtoSVG)->Unit(benchmark::kMillisecond);

void BM_Peer_libemf2svg(benchmark::State& state) {
  std::string data = Input();
  generatorOptions options{};
  options.nameSpace = const_cast<char*>("");
  options.emfplus = true;
  options.svgDelimiter = true;
  options.imgWidth = 1000;
  options.imgHeight = 1000;
  for (auto _ : state) {
    char* out = nullptr;
    size_t length = 0;
    emf2svg(data.data(), data.size(), &out, &length, &options);
    if (length < data.size() / 4) state.SkipWithError("no SVG");
    benchmark::DoNotOptimize(out);
    std::free(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_Peer_libemf2svg)->Unit(benchmark::kMillisecond);

}  // namespace
