// The editor's caret and undo over documents of 100 to 10,000 paragraphs: the
// absolute caret position at the end of the document, keeping and restoring
// the caret there, and undoing a recording of the whole body (a snapshot and a
// re-parse of its HTML). All three grow linearly with the document.
//
// Typing: one keystroke (AddChar: the run changed, the document laid out again,
// the caret placed behind the character) at the end of the middle paragraph,
// 10,000 of them into a 100-paragraph document (the median of the repetitions
// is the figure), and the curve over 10 to 10,000 paragraphs. Beside it
// QTextEdit typing the same keys into the same HTML (insertText at the same
// place, then the edited block's layout asked for). For typing our editor
// measures with the Qt canvas, as QTextEdit does with the installed fonts (the
// caret and undo benchmarks use the test canvas).
//
// Keys: the same typing sent as key events (a QKeyEvent through the key
// handler), and Backspace, Delete and Enter per key over the same curve:
// Backspace and Delete take away characters typed before the timing (the
// caret at their end, or before them), Enter opens a new paragraph at the end
// of the middle one; QTextEdit gets the same keys at the same place.
//
// Joins: Enter splits the middle paragraph in two, then Backspace at the start
// of the second half joins them again (Enter, Left and Delete at the end of
// the first half for Delete), so that every round starts from the same
// document; the figure is the pair (the triple).
//
// Both editors are shown (off screen) with a viewport of 800 x 600 pixels and
// their documents laid out to the end before the timing, as a user has them:
// a QTextEdit never shown has no page size and lays out nothing, so its keys
// would cost only the change of its text model. Neither side paints (the
// repaints the keys ask for wait for an event loop that does not run).
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <memory>
#include <string>

#include "canvas/test_canvas.h"
#include "editor/state/html_editor.h"
#include "layout/document/element.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_layout_binding.h"
#include "qt_widgets_bench_app.h"

namespace {

using namespace ht;

constexpr int kViewWidth = 800, kViewHeight = 600;

struct Editor {
  std::unique_ptr<THtEngineConfig> Config;
  std::unique_ptr<THtmlEditor> Ed;
  static String Html(int64_t Paragraphs) {
    String html;
    for (int64_t i = 0; i < Paragraphs; ++i)
      html += u"<p>Paragraph " + Utf8ToString(std::to_string(i)) +
              u" with <b>some</b> text and a<br>line break.</p>";
    return html;
  }
  // RealFonts: measured with the Qt canvas (the installed fonts), else the test canvas.
  explicit Editor(int64_t Paragraphs, bool RealFonts = false) {
    htbench::StartQtWidgetsApp();
    Config = std::make_unique<THtEngineConfig>(std::make_unique<THtQtBinding>());
    InstallQtLayoutBinding(*Config);
    Config->Start();
    Ed = std::make_unique<THtmlEditor>(nullptr, Config.get());
    Ed->CanvasClass =
        RealFonts ? static_cast<const THtCanvasClass*>(&CanvasFMXClass()) : &TestCanvasClass();
    const int frame = 2 * Ed->frameWidth();
    Ed->resize(kViewWidth + frame, kViewHeight + frame);
    Ed->show();
    Ed->SetHTML(Html(Paragraphs));
    QApplication::processEvents();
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
BENCHMARK(BM_AbsoluteCaretPosition)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Complexity(benchmark::oN);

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
BENCHMARK(BM_WholeBodyUndo)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// The keys typed: words of five letters and a space.
char16_t Key(int64_t I) {
  return I % 6 == 5 ? u' ' : char16_t(u'a' + I % 5);
}

// The caret at the end of the middle paragraph's last text.
void CaretToMiddle(THtmlEditor& Ed, int64_t Paragraphs) {
  int64_t p = 0;
  TElement* target = nullptr;
  for (TElement* e = Ed.Doc()->NextElement(); e; e = e->NextElement())
    if (e->Tag() == u"p" && p++ == Paragraphs / 2) {
      target = static_cast<TElement*>(e->Last());
      break;
    }
  Ed.CarettoElement(target, target->LastChar() + 1, true, false);
}

void BM_TypeKeystroke(benchmark::State& State) {
  Editor e(State.range(0), true);
  CaretToMiddle(*e.Ed, State.range(0));
  int64_t i = 0;
  for (auto _ : State) e.Ed->AddChar(Key(i++));
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_TypeKeystroke)
    ->Arg(100)
    ->Iterations(10000)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeKeystroke)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Iterations(200)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

void SendKey(THtmlEditor& Ed, int Key, const QString& Text) {
  QKeyEvent e(QEvent::KeyPress, Key, Qt::NoModifier, Text);
  QApplication::sendEvent(&Ed, &e);
}

void BM_TypeKeyEvent(benchmark::State& State) {
  Editor e(State.range(0), true);
  CaretToMiddle(*e.Ed, State.range(0));
  int64_t i = 0;
  for (auto _ : State) {
    const char16_t k = Key(i++);
    SendKey(*e.Ed, k == u' ' ? Qt::Key_Space : Qt::Key_A + (k - u'a'), QString(QChar(k)));
  }
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_TypeKeyEvent)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Iterations(200)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// The caret in the middle paragraph behind 200 typed letters (Before: in
// front of them).
void TypedRun(THtmlEditor& Ed, int64_t Paragraphs, bool Before) {
  CaretToMiddle(Ed, Paragraphs);
  for (int i = 0; i < 200; ++i) Ed.AddChar(Key(i));
  if (Before) Ed.CarettoElement(Ed.Current(), Ed.Caret.CurrentChar - 200, true, false);
}

void BM_BackspaceKey(benchmark::State& State) {
  Editor e(State.range(0), true);
  TypedRun(*e.Ed, State.range(0), false);
  for (auto _ : State) SendKey(*e.Ed, Qt::Key_Backspace, QString());
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_BackspaceKey)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Iterations(200)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

void BM_DeleteKey(benchmark::State& State) {
  Editor e(State.range(0), true);
  TypedRun(*e.Ed, State.range(0), true);
  for (auto _ : State) SendKey(*e.Ed, Qt::Key_Delete, QString());
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_DeleteKey)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Iterations(200)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

void BM_EnterKey(benchmark::State& State) {
  Editor e(State.range(0), true);
  CaretToMiddle(*e.Ed, State.range(0));
  for (auto _ : State) SendKey(*e.Ed, Qt::Key_Return, QString());
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_EnterKey)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Iterations(200)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// The caret inside the middle paragraph's last text, before its last word.
void CaretIntoMiddle(THtmlEditor& Ed, int64_t Paragraphs) {
  CaretToMiddle(Ed, Paragraphs);
  Ed.CarettoElement(Ed.Current(), Ed.Caret.CurrentChar - 6, true, false);
}

void BM_EnterBackspaceJoin(benchmark::State& State) {
  Editor e(State.range(0), true);
  CaretIntoMiddle(*e.Ed, State.range(0));
  for (auto _ : State) {
    SendKey(*e.Ed, Qt::Key_Return, QString());
    SendKey(*e.Ed, Qt::Key_Backspace, QString());
  }
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_EnterBackspaceJoin)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Iterations(200)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

void BM_EnterDeleteJoin(benchmark::State& State) {
  Editor e(State.range(0), true);
  CaretIntoMiddle(*e.Ed, State.range(0));
  for (auto _ : State) {
    SendKey(*e.Ed, Qt::Key_Return, QString());
    SendKey(*e.Ed, Qt::Key_Left, QString());
    SendKey(*e.Ed, Qt::Key_Delete, QString());
  }
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_EnterDeleteJoin)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Iterations(200)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// QTextEdit as a user has it: shown, its viewport the size of ours, the
// document laid out to its end, the caret at the end of the middle block.
struct QtEdit {
  // The application before the widget: a run that times only QTextEdit has
  // no editor of ours to start it.
  struct App {
    App() { htbench::StartQtWidgetsApp(); }
  } Started;
  QTextEdit Edit;
  QAbstractTextDocumentLayout* Layout = nullptr;
  explicit QtEdit(int64_t Paragraphs) {
    const int frame = 2 * Edit.frameWidth();
    Edit.resize(kViewWidth + frame, kViewHeight + frame);
    Edit.show();
    Edit.setHtml(QString::fromStdU16String(Editor::Html(Paragraphs)));
    QApplication::processEvents();
    Layout = Edit.document()->documentLayout();
    benchmark::DoNotOptimize(Layout->blockBoundingRect(Edit.document()->lastBlock()));
    QTextCursor c(Edit.document()->findBlockByNumber(int(Paragraphs / 2)));
    c.movePosition(QTextCursor::EndOfBlock);
    Edit.setTextCursor(c);
  }
  // The caret's block laid out (QTextEdit lays out in its key handler; asking
  // for the block's frame makes sure of it).
  void Settle() { benchmark::DoNotOptimize(Layout->blockBoundingRect(Edit.textCursor().block())); }
};

void BM_QTextEditKeystroke(benchmark::State& State) {
  QtEdit q(State.range(0));
  int64_t i = 0;
  for (auto _ : State) {
    QTextCursor t = q.Edit.textCursor();
    t.insertText(QString(QChar(Key(i++))));
    q.Edit.setTextCursor(t);
    q.Settle();
  }
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_QTextEditKeystroke)
    ->Arg(100)
    ->Iterations(10000)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QTextEditKeystroke)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Iterations(200)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// QTextEdit's side of Backspace, Delete and Enter: the same document, the
// caret at the same place behind (Delete: before) 200 typed letters, the key
// sent through its key handler, then the caret's block laid out.
void QTextEditKey(benchmark::State& State, int KeyCode, bool Typed, bool Before) {
  QtEdit q(State.range(0));
  if (Typed) {
    QTextCursor c = q.Edit.textCursor();
    QString letters;
    for (int i = 0; i < 200; ++i) letters += QChar(Key(i));
    c.insertText(letters);
    if (Before) c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::MoveAnchor, 200);
    q.Edit.setTextCursor(c);
    q.Settle();
  }
  for (auto _ : State) {
    QKeyEvent e(QEvent::KeyPress, KeyCode, Qt::NoModifier, KeyCode == Qt::Key_Return ? "\r" : "");
    QApplication::sendEvent(&q.Edit, &e);
    q.Settle();
  }
  State.SetComplexityN(State.range(0));
}

// QTextEdit's side of BM_TypeKeyEvent: the same letters and spaces through its
// key handler.
void BM_QTextEditTypeKeyEvent(benchmark::State& State) {
  QtEdit q(State.range(0));
  int64_t i = 0;
  for (auto _ : State) {
    const char16_t k = Key(i++);
    QKeyEvent e(QEvent::KeyPress, k == u' ' ? Qt::Key_Space : Qt::Key_A + (k - u'a'),
                Qt::NoModifier, QString(QChar(k)));
    QApplication::sendEvent(&q.Edit, &e);
    q.Settle();
  }
  State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_QTextEditTypeKeyEvent)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Iterations(200)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

void BM_QTextEditBackspaceKey(benchmark::State& State) {
  QTextEditKey(State, Qt::Key_Backspace, true, false);
}
void BM_QTextEditDeleteKey(benchmark::State& State) {
  QTextEditKey(State, Qt::Key_Delete, true, true);
}
void BM_QTextEditEnterKey(benchmark::State& State) {
  QTextEditKey(State, Qt::Key_Return, false, false);
}
BENCHMARK(BM_QTextEditBackspaceKey)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Iterations(200)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QTextEditDeleteKey)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Iterations(200)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
// QTextEdit's side of the joins: the same keys at the same place.
void QTextEditJoin(benchmark::State& State, bool WithDelete) {
  QtEdit q(State.range(0));
  QTextCursor c = q.Edit.textCursor();
  c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::MoveAnchor, 6);
  q.Edit.setTextCursor(c);
  const auto key = [&](int Code, const char* Text) {
    QKeyEvent e(QEvent::KeyPress, Code, Qt::NoModifier, Text);
    QApplication::sendEvent(&q.Edit, &e);
    q.Settle();
  };
  for (auto _ : State) {
    key(Qt::Key_Return, "\r");
    if (WithDelete) {
      key(Qt::Key_Left, "");
      key(Qt::Key_Delete, "");
    } else {
      key(Qt::Key_Backspace, "");
    }
  }
  State.SetComplexityN(State.range(0));
}
void BM_QTextEditEnterBackspaceJoin(benchmark::State& State) {
  QTextEditJoin(State, false);
}
void BM_QTextEditEnterDeleteJoin(benchmark::State& State) {
  QTextEditJoin(State, true);
}
BENCHMARK(BM_QTextEditEnterBackspaceJoin)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Iterations(200)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QTextEditEnterDeleteJoin)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Iterations(200)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QTextEditEnterKey)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Iterations(200)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
