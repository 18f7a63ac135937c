// Streaming XML reader throughput and memory on a large generated file, side by side
// with expat reading the same file in blocks of the same size.
//
// The file (300 MB by default; HT_BENCH_XML_MB sets another size) is a spreadsheet-like
// sheet of rows with numbers, Cyrillic text and references, written to /tmp by the
// benchmark itself and removed at exit. Counters: MB/s, events, peak_rss_MB (the
// process's peak resident memory after our pass, which runs first), held_KB (the
// reader's buffer plus the largest strings it held for one event) and vs_expat
// (expat's time divided by ours: above 1 we are faster). Expat's handlers only count
// events, while our reader decodes every name, value and text to UTF-16.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/string.h"
#include "core/xml_json/xml_stream.h"

namespace {

int64_t TargetBytes() {
  const char* mb = std::getenv("HT_BENCH_XML_MB");
  const int64_t n = mb ? std::atoll(mb) : 300;
  return (n > 0 ? n : 300) << 20;
}

struct TBenchFile {
  // Named after the process: two runs side by side keep their own file.
  std::string path = "/tmp/ht_bench_xml_stream_" + std::to_string(getpid()) + ".xml";
  int64_t size = 0;
  TBenchFile() {
    const int64_t target = TargetBytes();
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    std::string chunk =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheetData>\n";
    for (int64_t row = 1; size + int64_t(chunk.size()) < target; ++row) {
      const std::string n = std::to_string(row);
      chunk += "<row r=\"" + n + "\" spans=\"1:4\"><c r=\"A" + n + "\" t=\"s\"><v>" +
               std::to_string(row % 5000) + "</v></c><c r=\"B" + n + "\" s=\"2\"><v>" +
               std::to_string(row * 37 % 100000) + ".25</v></c><c r=\"C" + n +
               "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Футболка «Лето» &amp; шорты №" +
               n + " &#8212; 48&lt;50</t></is></c><c r=\"D" + n + "\"><f>SUM(B1:B" + n +
               ")</f><v>" + n + "</v></c></row>\n";
      if (chunk.size() > (1 << 20)) {
        f << chunk;
        size += int64_t(chunk.size());
        chunk.clear();
      }
    }
    chunk += "</sheetData></worksheet>\n";
    f << chunk;
    size += int64_t(chunk.size());
  }
  ~TBenchFile() { std::remove(path.c_str()); }
};

const TBenchFile& File() {
  static const TBenchFile file;
  return file;
}

double PeakRssMB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024;
}

struct TOurResult {
  int64_t events = 0;
  size_t held = 0;
};

TOurResult ParseOurs(const std::string& path) {
  auto p =
      ht::THtSAXXMLParser::CreateFromFile(ht::Utf8ToString(path), ht::THtmlEncoding::heDefault);
  TOurResult r;
  size_t maxStrings = 0;
  while (p->Next()) {
    ++r.events;
    size_t s = (p->Text().capacity() + p->Tag().capacity() + p->TagNS().capacity()) * 2;
    for (const ht::THtAttribute& a : p->Attributes().List())
      s += a.Value.Capacity() * 2;  // names are interned
    if (s > maxStrings) maxStrings = s;
  }
  r.held = size_t(p->BufferSize()) + maxStrings;
  return r;
}

int64_t ParseExpat(const std::string& path) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  int64_t events = 0;
  XML_SetUserData(parser, &events);
  XML_SetElementHandler(
      parser, [](void* d, const XML_Char*, const XML_Char**) { ++*static_cast<int64_t*>(d); },
      [](void* d, const XML_Char*) { ++*static_cast<int64_t*>(d); });
  XML_SetCharacterDataHandler(parser,
                              [](void* d, const XML_Char*, int) { ++*static_cast<int64_t*>(d); });
  FILE* f = std::fopen(path.c_str(), "rb");
  for (;;) {
    void* buf = XML_GetBuffer(parser, ht::THtSAXXMLParser::kDefaultBufferSize);
    const size_t n = std::fread(buf, 1, ht::THtSAXXMLParser::kDefaultBufferSize, f);
    if (XML_ParseBuffer(parser, int(n), n == 0) == XML_STATUS_ERROR) {
      std::fprintf(stderr, "expat: %s\n", XML_ErrorString(XML_GetErrorCode(parser)));
      break;
    }
    if (n == 0) break;
  }
  std::fclose(f);
  XML_ParserFree(parser);
  return events;
}

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Ours(benchmark::State& state) {
  const TBenchFile& file = File();
  TOurResult r;
  double ours = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    r = ParseOurs(file.path);
    ours = Seconds(start);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * file.size);
  state.counters["MB"] = double(file.size) / (1 << 20);
  state.counters["events"] = double(r.events);
  state.counters["peak_rss_MB"] = PeakRssMB();
  state.counters["held_KB"] = double(r.held) / 1024;
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(ParseExpat(file.path));
  state.counters["vs_expat"] = Seconds(start) / ours;
}

void BM_Expat(benchmark::State& state) {
  const TBenchFile& file = File();
  int64_t events = 0;
  for (auto _ : state) events = ParseExpat(file.path);
  state.SetBytesProcessed(int64_t(state.iterations()) * file.size);
  state.counters["events"] = double(events);
}

BENCHMARK(BM_Ours)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Expat)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
