// Line breaking of 10,000 justified paragraphs measured with the Qt canvas
// descriptor, beside QTextLayout breaking the same texts in the same font and
// width: the engine's box building (measuring the runs) and line building
// together, line building alone, and QTextLayout's layout of each paragraph.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QTextLayout>
#include <random>

#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/flow/flow.h"
#include "platform/qt/qt_canvas.h"
#include "qt_bench_app.h"

namespace {

using namespace ht;

// Times the breaking of the same generated paragraphs by the engine and by QTextLayout. The texts
// are built once and shared; the engine's benchmarks put them into an HTML document and lay out
// its paragraph elements one by one, while the Qt benchmark makes a text layout for each. Font,
// width and alignment are set separately on the two sides and must stay equal for the times to be
// comparable. The line counters let the results be checked against each other.
constexpr int kParagraphs = 10000;
constexpr float kWidth = 400;

void App() {
  htbench::StartQtApp();
}

// Paragraphs of 40 to 80 words of a label printer's vocabulary.
const std::vector<String>& Paragraphs() {
  static const std::vector<String> all = [] {
    const char16_t* words[] = {u"Wildberries", u"Ozon",   u"label",   u"4607001234567", u"box",
                               u"pallet",      u"Moscow", u"SKU",     u"quantity",      u"pcs",
                               u"warehouse",   u"order",  u"barcode", u"shipment",      u"a",
                               u"delivery",    u"of",     u"seller",  u"price",         u"to"};
    // A fixed seed and plain remainders give the same texts on every run and platform, as the
    // standard fixes this generator's output.
    std::mt19937 rnd(7);
    std::vector<String> r;
    for (int p = 0; p < kParagraphs; ++p) {
      String s;
      // The remainder runs from 0 to 40, so n runs from 40 to 80.
      const int n = 40 + int(rnd() % 41);
      for (int i = 0; i < n; ++i) {
        if (i) s += u' ';
        s += words[rnd() % 20];
      }
      r.push_back(std::move(s));
    }
    return r;
  }();
  return all;
}

// Holds the styled document and pointers to its paragraphs. Doc is declared after Config and so is
// destroyed before the configuration it was given; the pointers in Paras do not own their
// elements.
struct TDoc {
  THtEngineConfig Config{std::make_unique<THtHeadlessBinding>()};
  std::unique_ptr<THtDocument> Doc;
  std::vector<TElement*> Paras;
  TDoc() {
    Config.Start();
    Doc = std::make_unique<THtDocument>(&CanvasFMXClass(), false, &Config);
    // The 14px Arial and the justify match the QFont and QTextOption in BM_QTextLayout; change
    // them together. The words hold no markup characters, so they go in unescaped.
    String html = u"<html><body style=\"margin:0;font:14px Arial;text-align:justify\">";
    for (const String& p : Paragraphs()) html += u"<p>" + p + u"</p>";
    html += u"</body></html>";
    Doc->Parse(html);
    Doc->CalcStyle();
    for (int32_t i = 0; i < Doc->Body()->Count(); ++i)
      if (Doc->Body()->Element(i)->Tag() == u"p") Paras.push_back(Doc->Body()->Element(i));
    // Each paragraph fills the body's width.
    Doc->Body()->InnerWidth = kWidth;
    for (TElement* p : Paras) p->InnerWidth = kWidth;
  }
};

void BM_EngineBoxesAndLines(benchmark::State& state) {
  App();
  TDoc d;
  int64_t lines = 0;
  for (auto _ : state) {
    // Reset each round, so the counter reports the lines of one pass and not a sum over all
    // rounds.
    lines = 0;
    for (TElement* p : d.Paras) {
      p->CalcBoxes(nullptr);
      p->CalcLayout();
      lines += p->SelfFlow->LineCount();
    }
  }
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_EngineBoxesAndLines)->Unit(benchmark::kMillisecond);

void BM_EngineLinesOnly(benchmark::State& state) {
  App();
  TDoc d;
  // Boxes are built once, untimed, and each round lays out the same ones again. The gap to
  // BM_EngineBoxesAndLines is thus roughly the cost of building boxes.
  for (TElement* p : d.Paras) p->CalcBoxes(nullptr);
  int64_t lines = 0;
  for (auto _ : state) {
    lines = 0;
    for (TElement* p : d.Paras) {
      p->CalcLayout();
      lines += p->SelfFlow->LineCount();
    }
  }
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_EngineLinesOnly)->Unit(benchmark::kMillisecond);

void BM_QTextLayout(benchmark::State& state) {
  App();
  QFont font(QStringLiteral("Arial"));
  // Pixels, not points, to match the 14px of the HTML.
  font.setPixelSize(14);
  std::vector<QString> texts;
  for (const String& p : Paragraphs())
    texts.push_back(QString::fromUtf16(p.data(), qsizetype(p.size())));
  QTextOption option;
  option.setAlignment(Qt::AlignJustify);
  option.setWrapMode(QTextOption::WordWrap);
  int64_t lines = 0;
  for (auto _ : state) {
    lines = 0;
    for (const QString& t : texts) {
      // A new layout has no shaped text to reuse, so every round includes shaping; the closer
      // engine figure is the one that also builds boxes.
      QTextLayout layout(t, font);
      layout.setTextOption(option);
      layout.beginLayout();
      qreal y = 0;
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it must be set before the height is
        // read and the next line created. createLine returns an invalid line once the text is used
        // up, which ends the loop.
        line.setLineWidth(kWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++lines;
      }
      layout.endLayout();
      benchmark::DoNotOptimize(y);
    }
  }
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_QTextLayout)->Unit(benchmark::kMillisecond);

}  // namespace
