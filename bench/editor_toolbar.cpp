// Typing with the docked context toolbar on and off: key events ("a")
// through the key handler at the end of the middle paragraph of a
// 100-paragraph document (the test canvas). With the toolbar every caret move
// renders the toolbar, compares the text with the shown one and refreshes the
// items' state; the goal is at most 1.1 times the time without it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <memory>
#include <string>

#include "canvas/test_canvas.h"
#include "editor/state/html_editor.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "layout/document/text_element.h"
#include "platform/qt/qt_layout_binding.h"
#include "qt_widgets_bench_app.h"

namespace {

using namespace ht;

void BM_TypingKeys(benchmark::State& State) {
  htbench::StartQtWidgetsApp();
  THtEngineConfig config{std::make_unique<THtQtBinding>()};
  InstallQtLayoutBinding(config);
  config.Start();
  THtmlEditor ed(nullptr, &config);
  ed.CanvasClass = &TestCanvasClass();
  ed.resize(1200, 600);
  if (State.range(0)) {
    THtEditorOptions o = ed.Options();
    o.include(THtEditorOption::eoContextToolbar);
    ed.SetOptions(o);
  }
  String html;
  for (int i = 0; i < 100; ++i)
    html += u"<p>paragraph " + Utf8ToString(std::to_string(i)) + u" of the document</p>";
  ed.SetHTML(html);
  ed.CaretStart();
  TElement* middle = nullptr;
  int n = 0;
  for (TElement* e = ed.Doc(); e; e = e->NextElement())
    if (e->IsText() && n++ == 50) middle = e;
  ed.CarettoElement(middle, int32_t(middle->Content().size()) + 1, true, false);
  if (State.range(0) && !ed.ContextToolbar) State.SkipWithError("no toolbar");
  for (auto _ : State) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&ed, &e);
  }
}
BENCHMARK(BM_TypingKeys)
    ->ArgName("toolbar")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
