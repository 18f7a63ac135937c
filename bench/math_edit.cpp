// Typing into a formula as the formula editor does it, per key: an undo
// snapshot of the MathML, the character inserted, the formula laid out again
// and drawn on the recording canvas (test canvas metrics). The formula is a sum
// of 200 fractions in editor mode, the caret at its end; 200 characters are
// typed. Beside it npm mathjax-full (installed into the build folder once)
// converts the same MathML, the formula after each of the 200 keys, to SVG in
// node: what re-rendering per key costs a page that shows MathML with it. The
// row BM_MathTypingMathJax gives its time per key and the ratio to ours (how
// many times longer MathJax takes a key); it measures with its own font data
// and writes SVG text, so the ratio is a scale, not a race.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "canvas/meta_canvas.h"
#include "canvas/test_canvas.h"
#include "core/base/string.h"
#include "math/math_edit_session.h"
#include "math/math_element.h"
#include "math/math_html_element.h"
#include "mathjax_peer.h"

namespace {

using namespace ht;

constexpr int kKeys = 200;

String Sum() {
  std::string s = "<math>";
  for (int i = 0; i < 200; ++i) {
    if (i) s += "<mo>+</mo>";
    s += "<mfrac><mn>1</mn><mrow><mi>x</mi><mo>+</mo><mn>" + std::to_string(i) +
         "</mn></mrow></mfrac>";
  }
  return Utf8ToString(s + "</math>");
}

Char KeyChar(int I) {
  return Char(u'a' + I % 26);
}

void Setup() {
  static bool once = [] {
    UseTestCanvasClass();
    InitMathElements();
    return true;
  }();
  (void)once;
}

void PaintFormula(TMathDocument& D) {
  THtMetaCanvas canvas;
  THtCanvasScene scene;
  scene.Init({0, 0, 8000, 400}, nullptr);
  canvas.BeginScene(scene);
  D.Paint(&canvas, TRectF{0, 0, 8000, 400});
  canvas.EndScene();
  D.FCanvas = nullptr;
  benchmark::DoNotOptimize(canvas.Meta());
}

double gOursPerKey = 0;

void BM_MathTyping(benchmark::State& state) {
  Setup();
  const String sum = Sum();
  double best = 1e30;
  for (auto _ : state) {
    state.PauseTiming();
    TMathEditSession session(&TestCanvasClass(), sum);
    session.Key(u"End");
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kKeys; ++i) {
      const Char c = KeyChar(i);
      session.Type(StringView(&c, 1));
      PaintFormula(session.Doc());
    }
    best = std::min(best,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  gOursPerKey = best / kKeys;
  state.counters["us_per_key"] = gOursPerKey * 1e6;
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_MathTyping)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// MathJax's seconds per key (best of 3 rounds over the 200 formulas); 0 when
// npm or node is missing.
double MathJaxPerKey() {
  const std::string dir = htbench::MathJaxDir();
  if (dir.empty()) return 0;
  {
    TMathEditSession session(&TestCanvasClass(), Sum());
    session.Key(u"End");
    std::ofstream keys(dir + "/typing.mml", std::ios::binary);
    for (int i = 0; i < kKeys; ++i) {
      const Char c = KeyChar(i);
      session.Type(StringView(&c, 1));
      keys << StringToUtf8(session.Doc().MathML()) << "\n";
    }
  }
  const std::string out = htbench::RunMathJax(
      dir, "typing.js",
      "const keys = fs.readFileSync(dir + '/typing.mml', 'utf8').split('\\n').filter(Boolean);\n"
      "adaptor.outerHTML(doc.convert(keys[0]));\n"
      "let best = 1e9;\n"
      "for (let r = 0; r < 3; r++) { const t = process.hrtime.bigint();\n"
      "  for (const k of keys) adaptor.outerHTML(doc.convert(k));\n"
      "  const d = Number(process.hrtime.bigint() - t) / 1e9; if (d < best) best = d; }\n"
      "console.log('perkey ' + best / keys.length);\n");
  double s = 0;
  return std::sscanf(out.c_str(), "perkey %lf", &s) == 1 ? s : 0;
}

void BM_MathTypingMathJax(benchmark::State& state) {
  Setup();
  static const double peer = MathJaxPerKey();
  if (peer <= 0) {
    state.SkipWithError("mathjax-full is not available (npm or node missing, or no network)");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(peer);
  state.counters["peer_us_per_key"] = peer * 1e6;
  if (gOursPerKey > 0) state.counters["ratio"] = peer / gOursPerKey;
}
BENCHMARK(BM_MathTypingMathJax)->Iterations(1);

}  // namespace
