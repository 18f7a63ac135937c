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
#include <memory>
#include <string>

#include "canvas/meta_canvas.h"
#include "canvas/test_canvas.h"
#include "core/base/string.h"
#include "headless_config.h"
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
  const std::string dir = std::string(HT_BENCH_WORK_DIR) + "/npm_mathjax";
  const std::string install = "[ -d '" + dir +
                              "/node_modules/mathjax-full' ] || npm install --prefix '" + dir +
                              "' --no-audit --no-fund --silent mathjax-full@3 >&2";
  if (std::system(install.c_str()) != 0) return r;
  for (int i = 0; i < 3; ++i) std::ofstream(dir + "/" + kNames[i] + ".mml") << Input(i);
  const std::string script = dir + "/convert.js";
  std::ofstream(script)
      << "const dir = process.argv[2];\n"
         "const m = dir + '/node_modules/mathjax-full/js/';\n"
         "const {mathjax} = require(m + 'mathjax.js');\n"
         "const {MathML} = require(m + 'input/mathml.js');\n"
         "const {SVG} = require(m + 'output/svg.js');\n"
         "const {liteAdaptor} = require(m + 'adaptors/liteAdaptor.js');\n"
         "const {RegisterHTMLHandler} = require(m + 'handlers/html.js');\n"
         "const fs = require('fs');\n"
         "const adaptor = liteAdaptor(); RegisterHTMLHandler(adaptor);\n"
         "const doc = mathjax.document('', {InputJax: new MathML(), OutputJax: new SVG({fontCache: "
         "'none'})});\n"
         "for (const name of ['table30x30', 'sum200', 'nested20']) {\n"
         "  const mml = fs.readFileSync(dir + '/' + name + '.mml', 'utf8');\n"
         "  adaptor.outerHTML(doc.convert(mml));\n"
         "  let best = 1e9;\n"
         "  for (let i = 0; i < 20; i++) { const t = process.hrtime.bigint();\n"
         "    adaptor.outerHTML(doc.convert(mml));\n"
         "    const d = Number(process.hrtime.bigint() - t) / 1e9; if (d < best) best = d; }\n"
         "  console.log(name + ' ' + best);\n"
         "}\n";
  FILE* p = popen(("node '" + script + "' '" + dir + "'").c_str(), "r");
  if (!p) return r;
  char name[64], buf[160];
  double s = 0;
  while (fgets(buf, sizeof buf, p))
    if (std::sscanf(buf, "%63s %lf", name, &s) == 2) r[name] = s;
  if (pclose(p) != 0) r.clear();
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
