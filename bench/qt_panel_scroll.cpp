// One frame of a document panel after a 40-pixel scroll of a 5,000-item list,
// beside QTextBrowser painting the same HTML in a viewport of the same size:
// - BM_PanelScrollFrame: THtPanel scrolls by 40 px (down, and back to the top at
//   the end of the list) and paints its viewport into an image. The counter
//   "vs_qtextbrowser" is our time per frame over QTextBrowser's (below 1: we are
//   faster), QTextBrowser timed the same way in the same process.
// - BM_TextBrowserScrollFrame: the peer alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTextBrowser>
#include <chrono>
#include <memory>

#include "controls/panel/panel.h"
#include "layout/document/engine_config.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_layout_binding.h"
#include "qt_widgets_bench_app.h"

namespace {

using namespace ht;

constexpr int kWidth = 400, kHeight = 300, kItems = 5000, kStep = 40;

void StartApp() {
  htbench::StartQtWidgetsApp([] {
    InstallQtCanvas();
    InstallQtLayoutBinding(MainEngineConfig());
  });
}

QString ListHtml() {
  QString s = u"<html><body style=\"margin:0;font-family:Arial;font-size:14px\"><ul>"_qs;
  for (int i = 1; i <= kItems; ++i)
    s += u"<li>Item %1 <b>goods</b> card %2</li>"_qs.arg(i).arg(i * 7);
  s += u"</ul></body></html>"_qs;
  return s;
}

// A frame after scrolling by kStep (back to the top past the end).
struct TPanelView {
  std::unique_ptr<THtPanel> Panel;
  QImage Frame{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
  TPanelView() {
    Panel = std::make_unique<THtPanel>();
    Panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Panel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Panel->resize(kWidth, kHeight);
    Panel->show();
    Panel->SetHTML(ListHtml().toStdU16String());
    Panel->viewport()->render(&Frame);
  }
  void Step() {
    const float before = Panel->OffsetY;
    Panel->Scroll(0, kStep);
    if (Panel->OffsetY == before) Panel->Scroll(0, -Panel->OffsetY);
    Panel->viewport()->render(&Frame);
  }
};

struct TBrowserView {
  std::unique_ptr<QTextBrowser> Browser;
  QImage Frame{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
  TBrowserView() {
    Browser = std::make_unique<QTextBrowser>();
    Browser->setFrameShape(QFrame::NoFrame);
    Browser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Browser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Browser->resize(kWidth, kHeight);
    Browser->show();
    Browser->setHtml(ListHtml());
    Browser->viewport()->render(&Frame);
  }
  void Step() {
    QScrollBar* v = Browser->verticalScrollBar();
    v->setValue(v->value() + kStep >= v->maximum() ? 0 : v->value() + kStep);
    Browser->viewport()->render(&Frame);
  }
};

// Seconds per frame over N frames.
template <class V>
double SecondsPerFrame(V& View, int N) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < N; ++i) View.Step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / N;
}

void BM_PanelScrollFrame(benchmark::State& state) {
  StartApp();
  TPanelView ours;
  TBrowserView theirs;
  for (auto _ : state) ours.Step();
  const double a = SecondsPerFrame(ours, 200), b = SecondsPerFrame(theirs, 200);
  state.counters["vs_qtextbrowser"] = b > 0 ? a / b : 0;
}
BENCHMARK(BM_PanelScrollFrame)->Unit(benchmark::kMicrosecond);

void BM_TextBrowserScrollFrame(benchmark::State& state) {
  StartApp();
  TBrowserView theirs;
  for (auto _ : state) theirs.Step();
}
BENCHMARK(BM_TextBrowserScrollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
