// Pasting 2 MB: a LibreOffice HTML export (the body of the paste fixture made
// by LibreOffice, repeated) and a web page (the web fragment, repeated), each
// cleaned as a paste first; the cleaned fragment is inserted at the end of the
// first of two paragraphs and the document laid out again (the test canvas).
// Chromium's in-page time for inserting the same cleaned bytes the same way
// with execCommand("insertHTML") (and laying out) is reported beside, when
// Chromium is there; the ratios are BM_Insert* over BM_PeerChromiumInsert* of
// the same input. BM_Clean* is the cleaning alone.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "qt_editor_bench.h"

namespace {

using namespace ht;

std::string ReadAll(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// About 2 MB of the input's body, repeated.
String Input(bool LibreOffice) {
  const std::string dir = std::string(HT_BENCH_SOURCE_DIR) + "/../tests/editor/data/paste/";
  std::string text = ReadAll(dir + (LibreOffice ? "lo_doc.html" : "web_page.html"));
  std::string head, body = text, tail;
  if (LibreOffice) {
    const size_t b = text.find("<body");
    const size_t open = text.find('>', b) + 1;
    const size_t close = text.rfind("</body>");
    head = text.substr(0, open);
    body = text.substr(open, close - open);
    tail = text.substr(close);
  }
  std::string all = head;
  while (all.size() < (size_t(2) << 20)) all += body;
  return Utf8ToString(all + tail);
}

struct Editor : htbench::TQtBenchEditor {
  void Reset() {
    Ed->SetHTML(u"<p>before</p><p>after</p>");
    Ed->CaretStart();
    Ed->CaretLineEnd();
    Ed->History->Clear();
  }
};

const String& Cleaned(bool LibreOffice) {
  static String cleaned[2];
  String& c = cleaned[LibreOffice];
  if (c.empty()) {
    Editor e;
    e.Reset();
    c = Input(LibreOffice);
    e.Ed->PrepareClipboardHTML(c);
  }
  return c;
}

void Clean(benchmark::State& State, bool LibreOffice) {
  Editor e;
  e.Reset();
  const String input = Input(LibreOffice);
  for (auto _ : State) {
    String h = input;
    e.Ed->PrepareClipboardHTML(h);
    benchmark::DoNotOptimize(h.data());
  }
}

void Insert(benchmark::State& State, bool LibreOffice) {
  Editor e;
  const String& html = Cleaned(LibreOffice);
  for (auto _ : State) {
    State.PauseTiming();
    e.Reset();
    State.ResumeTiming();
    e.Ed->AddHTMLAtCursor(html);
  }
}

void Peer(benchmark::State& State, bool LibreOffice) {
  const std::string markup = StringToUtf8(Cleaned(LibreOffice));
  const std::string file = "/tmp/ht_bench_paste_" + std::to_string(::getpid()) + ".html";
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(markup.data(), 1, markup.size(), f);
    std::fclose(f);
  }
  std::string out;
  const std::string cmd = std::string("python3 '") + HT_BENCH_SOURCE_DIR +
                          "/chromium_editor_table.py' '" + file + "' 2>/dev/null";
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  std::remove(file.c_str());
  const double ms = std::atof(out.c_str());
  for (auto _ : State) State.SetIterationTime(ms / 1000);
  if (ms <= 0) State.SkipWithError("no answer from Chromium");
}

void BM_CleanLibreOffice2MB(benchmark::State& S) {
  Clean(S, true);
}
void BM_CleanWebPage2MB(benchmark::State& S) {
  Clean(S, false);
}
void BM_InsertLibreOffice2MB(benchmark::State& S) {
  Insert(S, true);
}
void BM_InsertWebPage2MB(benchmark::State& S) {
  Insert(S, false);
}
void BM_PeerChromiumInsertLibreOffice2MB(benchmark::State& S) {
  Peer(S, true);
}
void BM_PeerChromiumInsertWebPage2MB(benchmark::State& S) {
  Peer(S, false);
}

BENCHMARK(BM_CleanLibreOffice2MB)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanWebPage2MB)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertLibreOffice2MB)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertWebPage2MB)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerChromiumInsertLibreOffice2MB)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerChromiumInsertWebPage2MB)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
