// Formulas measured (Calc) and drawn on the recording canvas (Paint), on the
// test canvas's metrics: a 30 x 30 mtable, a sum of 200 fractions, fractions
// nested 20 deep, and an HTML document of 500 inline formulas laid out. For
// scale, npm mathjax-full (installed into the build folder once) converts the
// same MathML to SVG in node, best of 20 after a warm-up; it measures with its
// own font data and writes SVG text, so the ratio is a scale, not a race.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <string>

#include "canvas/meta_canvas.h"
#include "canvas/test_canvas.h"
#include "core/base/string.h"
#include "headless_config.h"
#include "mathjax_peer.h"
#include "layout/document/document.h"
#include "math/math_element.h"
#include "math/math_html_element.h"

namespace {

using namespace ht;

std::string Table() {
  std::string s = "<math><mtable>";
  for (int r = 0; r < 30; ++r) {
    s += "<mtr>";
    for (int c = 0; c < 30; ++c)
      s += "<mtd><msub><mi>a</mi><mn>" + std::to_string(r * 30 + c) + "</mn></msub></mtd>";
    s += "</mtr>";
  }
  return s + "</mtable></math>";
}

std::string Sum() {
  std::string s = "<math>";
  for (int i = 0; i < 200; ++i) {
    if (i) s += "<mo>+</mo>";
    s += "<mfrac><mn>1</mn><mrow><mi>x</mi><mo>+</mo><mn>" + std::to_string(i) +
         "</mn></mrow></mfrac>";
  }
  return s + "</math>";
}

std::string Nested() {
  std::string s = "<math>";
  for (int i = 0; i < 20; ++i) s += "<mfrac><mn>1</mn><mrow><mn>1</mn><mo>+</mo>";
  s += "<mi>x</mi>";
  for (int i = 0; i < 20; ++i) s += "</mrow></mfrac>";
  return s + "</math>";
}

const std::string& Input(int64_t Which) {
  static const std::string inputs[] = {Table(), Sum(), Nested()};
  return inputs[Which];
}
const char* const kNames[] = {"table30x30", "sum200", "nested20"};

void Setup() {
  static bool once = [] {
    UseTestCanvasClass();
    InitMathElements();
    return true;
  }();
  (void)once;
}

void BM_MathCalc(benchmark::State& state) {
  Setup();
  TMathDocument d(Utf8ToString(Input(state.range(0))));
  for (auto _ : state) {
    d.Calc(&TestCanvasClass());
    benchmark::DoNotOptimize(d.InnerWidth);
  }
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_MathCalc)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_MathPaint(benchmark::State& state) {
  Setup();
  TMathDocument d(Utf8ToString(Input(state.range(0))));
  d.Color = 0xFF000000;
  d.Calc(&TestCanvasClass());
  for (auto _ : state) {
    THtMetaCanvas canvas;
    THtCanvasScene scene;
    scene.Init({0, 0, 4000, 4000}, nullptr);
    canvas.BeginScene(scene);
    d.Paint(&canvas, TRectF{0, 0, 4000, 4000});
    benchmark::DoNotOptimize(canvas.Meta());
  }
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_MathPaint)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// 500 inline formulas in paragraphs, parsed and laid out as a document.
void BM_MathDocument(benchmark::State& state) {
  Setup();
  std::string html = "<html><body>";
  for (int i = 0; i < 500; ++i)
    html += "<p>Item " + std::to_string(i) +
            ": <math><msup><mi>x</mi><mn>2</mn></msup><mo>+</mo>"
            "<mfrac><mi>a</mi><mi>b</mi></mfrac></math> holds.</p>";
  html += "</body></html>";
  const String text = Utf8ToString(html);
  for (auto _ : state) {
    THtDocument doc(&TestCanvasClass(), false, &htbench::HeadlessConfig());
    doc.Parse(text);
    doc.CalcSize(800, 600);
    benchmark::DoNotOptimize(doc.DocumentHeight);
  }
}
BENCHMARK(BM_MathDocument)->Unit(benchmark::kMillisecond);

// mathjax-full's seconds per conversion of each input, best of 20; empty when
// npm or node is missing.
std::map<std::string, double> MathJaxSeconds() {
  std::map<std::string, double> r;
  const std::string dir = htbench::MathJaxDir();
  if (dir.empty()) return r;
  for (int i = 0; i < 3; ++i) std::ofstream(dir + "/" + kNames[i] + ".mml") << Input(i);
  const std::string out = htbench::RunMathJax(
      dir, "convert.js",
      "for (const name of ['table30x30', 'sum200', 'nested20']) {\n"
      "  const mml = fs.readFileSync(dir + '/' + name + '.mml', 'utf8');\n"
      "  adaptor.outerHTML(doc.convert(mml));\n"
      "  let best = 1e9;\n"
      "  for (let i = 0; i < 20; i++) { const t = process.hrtime.bigint();\n"
      "    adaptor.outerHTML(doc.convert(mml));\n"
      "    const d = Number(process.hrtime.bigint() - t) / 1e9; if (d < best) best = d; }\n"
      "  console.log(name + ' ' + best);\n"
      "}\n");
  std::istringstream lines(out);
  std::string name;
  double s = 0;
  while (lines >> name >> s) r[name] = s;
  return r;
}

void BM_MathJaxForScale(benchmark::State& state) {
  static const std::map<std::string, double> peer = MathJaxSeconds();
  const auto it = peer.find(kNames[state.range(0)]);
  if (it == peer.end()) {
    state.SkipWithError("mathjax-full is not available (npm or node missing, or no network)");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(it->second);
  state.counters["peer_us"] = it->second * 1e6;
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_MathJaxForScale)->DenseRange(0, 2)->Iterations(1);

}  // namespace
