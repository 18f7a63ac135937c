// The editor's caret and undo over documents of 100 to 10,000 paragraphs: the
// absolute caret position at the end of the document, keeping and restoring
// the caret there, and undoing a recording of the whole body (a snapshot and a
// re-parse of its HTML). All three grow linearly with the document.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "canvas/test_canvas.h"
#include "editor/html_editor.h"
#include "layout/element.h"
#include "layout/engine_config.h"
#include "platform/qt/qt_layout_binding.h"
#include "qt_widgets_bench_app.h"

namespace {

using namespace ht;

struct Editor {
  std::unique_ptr<THtEngineConfig> Config;
  std::unique_ptr<THtmlEditor> Ed;
  explicit Editor(int64_t Paragraphs) {
    htbench::StartQtWidgetsApp();
    Config = std::make_unique<THtEngineConfig>(std::make_unique<THtQtBinding>());
    InstallQtLayoutBinding(*Config);
    Config->Start();
    Ed = std::make_unique<THtmlEditor>(nullptr, Config.get());
    Ed->CanvasClass = &TestCanvasClass();
    Ed->resize(800, 600);
    String html;
    for (int64_t i = 0; i < Paragraphs; ++i)
      html += u"<p>Paragraph " + Utf8ToString(std::to_string(i)) +
              u" with <b>some</b> text and a<br>line break.</p>";
    Ed->SetHTML(html);
    // The caret on the last character of the document.
    TElement* last = nullptr;
    for (TElement* e = Ed->Doc()->NextLineElement(); e; e = e->NextLineElement()) last = e;
    Ed->CarettoElement(last, last->LastChar(), true, false);
  }
};

void BM_AbsoluteCaretPosition(benchmark::State& State) {
  Editor e(State.range(0));
  for (auto _ : State) benchmark::DoNotOptimize(e.Ed->AbsoluteCaretPosition());
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_AbsoluteCaretPosition)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

void BM_SaveRestoreCaret(benchmark::State& State) {
  Editor e(State.range(0));
  for (auto _ : State) {
    e.Ed->SaveCaret();
    e.Ed->RestoreCaret();
  }
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_SaveRestoreCaret)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

void BM_WholeBodyUndo(benchmark::State& State) {
  Editor e(State.range(0));
  for (auto _ : State) {
    e.Ed->DocChanged(e.Ed->Doc()->Body(), THtEditorOperation::eopOther, true);
    e.Ed->Undo();
  }
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_WholeBodyUndo)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
