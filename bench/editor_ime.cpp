// Input-method composition in a large document: 200 characters composed into
// the middle paragraph of a 20,000-paragraph document, each as two
// QInputMethodEvents (a preedit, then its commit), timed per event. Beside it
// QTextEdit under the same events in the same HTML, and the ratio of the two
// (our time over QTextEdit's; both measure with the installed fonts).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <chrono>
#include <memory>
#include <string>

#include "editor/state/html_editor.h"
#include "layout/document/document.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_layout_binding.h"
#include "qt_widgets_bench_app.h"

namespace {

using namespace ht;

constexpr int kParagraphs = 20000;
constexpr int kCharacters = 200;

QString Html() {
  std::u16string html;
  for (int i = 0; i < kParagraphs; ++i)
    html += u"<p>Paragraph " + Utf8ToString(std::to_string(i)) + u" with <b>some</b> text.</p>";
  return QString::fromStdU16String(html);
}

// The events of one composed character: its reading as a preedit, then the
// character committed.
void Compose(QWidget& W, int I) {
  static const char16_t kReadings[] = u"かなにほん";
  static const char16_t kCommits[] = u"仮名日本語";
  const QList<QInputMethodEvent::Attribute> attrs{
      QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 1, 1)};
  QInputMethodEvent pre(QString(QChar(kReadings[I % 5])), attrs);
  QApplication::sendEvent(&W, &pre);
  QInputMethodEvent commit;
  commit.setCommitString(QString(QChar(kCommits[I % 5])));
  QApplication::sendEvent(&W, &commit);
}

struct OurEditor {
  std::unique_ptr<THtEngineConfig> Config;
  std::unique_ptr<THtmlEditor> Ed;
  OurEditor() {
    htbench::StartQtWidgetsApp();
    Config = std::make_unique<THtEngineConfig>(std::make_unique<THtQtBinding>());
    InstallQtLayoutBinding(*Config);
    Config->Start();
    Ed = std::make_unique<THtmlEditor>(nullptr, Config.get());
    Ed->CanvasClass = &CanvasFMXClass();
    Ed->resize(800, 600);
    Ed->SetHTML(Html().toStdU16String());
    int p = 0;
    for (TElement* e = Ed->Doc()->NextElement(); e; e = e->NextElement())
      if (e->Tag() == u"p" && p++ == kParagraphs / 2) {
        auto* t = static_cast<TElement*>(e->Last());
        Ed->CarettoElement(t, t->LastChar() + 1, true, false);
        break;
      }
  }
};

struct TheirEditor {
  QTextEdit Edit;
  TheirEditor() {
    htbench::StartQtWidgetsApp();
    Edit.resize(800, 600);
    Edit.setHtml(Html());
    QTextCursor c(Edit.document()->findBlockByNumber(kParagraphs / 2));
    c.movePosition(QTextCursor::EndOfBlock);
    Edit.setTextCursor(c);
  }
};

// Seconds per event over the 200 characters.
template <typename W>
double PerEvent(W& Widget) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kCharacters; ++i) Compose(Widget, i);
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count() / (2.0 * kCharacters);
}

void BM_ImeComposeEvent(benchmark::State& State) {
  OurEditor e;
  int i = 0;
  for (auto _ : State) {
    Compose(*e.Ed, i++);
    if (i % kCharacters == 0) e.Ed->History->Clear();
  }
  State.SetItemsProcessed(int64_t(State.iterations()) * 2);
}
BENCHMARK(BM_ImeComposeEvent)->Iterations(kCharacters)->Unit(benchmark::kMicrosecond);

void BM_QTextEditImeComposeEvent(benchmark::State& State) {
  TheirEditor e;
  int i = 0;
  for (auto _ : State) Compose(e.Edit, i++);
  State.SetItemsProcessed(int64_t(State.iterations()) * 2);
}
BENCHMARK(BM_QTextEditImeComposeEvent)->Iterations(kCharacters)->Unit(benchmark::kMicrosecond);

// Both under the same 200 characters: the time per event of each, and ours
// over theirs.
void BM_ImeComposeRatio(benchmark::State& State) {
  OurEditor ours;
  TheirEditor theirs;
  double a = 0, b = 0;
  for (auto _ : State) {
    a = PerEvent(*ours.Ed);
    b = PerEvent(theirs.Edit);
    State.SetIterationTime(a + b);
  }
  State.counters["ours_us"] = a * 1e6;
  State.counters["qtextedit_us"] = b * 1e6;
  State.counters["ratio"] = b > 0 ? a / b : 0;
}
BENCHMARK(BM_ImeComposeRatio)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
