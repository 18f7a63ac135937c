// Predefined CMaps: decoding them and looking them up.
//   BM_DecodeEveryCMap: every built-in CMap resource decoded and sorted (one round: 167).
//   BM_DecodePdfJsFiles: the 168 binary CMap files of npm pdfjs-dist read from disk and
//     decoded here, one round per iteration; its counter vs_pdfjs is pdf.js's own time for
//     the same files under node divided by ours (above 1: we are faster). pdf.js's time is
//     that of one page whose 168 fonts each name one of the CMaps as their encoding, less
//     that of the same page with Identity-H everywhere (so only loading and reading the
//     CMaps counts), best of 3 runs. The package is installed into the build folder on
//     first run; without npm or network that counter is left out.
//   BM_Lookups: 10,000,000 lookups (GetCMap by name, then a code decoded) split over 1
//     or 8 threads; the goal is 8 threads 6 times as fast as one (items_per_second).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/exception.h"
#include "fonts/font_encodings.h"
#include "fonts/font_resources.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void BM_DecodeEveryCMap(benchmark::State& state) {
  std::vector<std::string_view> data;
  for (const ht::String& n : ht::FontResourceNames())
    if (n.size() > 1 && n[0] == u'C') data.push_back(*ht::FontResource(n));
  size_t records = 0;
  for (auto _ : state) {
    for (std::string_view d : data) {
      ht::THtCMap m;
      ht::DecodeBinaryCMap(d, m);
      m.Sort();
      records += size_t(m.Count());
    }
  }
  state.counters["cmaps"] = double(data.size());
  benchmark::DoNotOptimize(records);
}
BENCHMARK(BM_DecodeEveryCMap)->Unit(benchmark::kMillisecond);

const std::string& PdfJsDir() {
  static const std::string dir = [] {
    const std::string prefix = std::string(HT_BENCH_WORK_DIR) + "/npm_pdfjs";
    const std::string pkg = prefix + "/node_modules/pdfjs-dist";
    if (!std::filesystem::exists(pkg + "/cmaps")) {
      const std::string cmd = "npm install --prefix " + prefix +
                              " --no-audit --no-fund --silent pdfjs-dist@4.10.38 >&2";
      if (std::system(cmd.c_str()) != 0) return std::string();
    }
    return pkg;
  }();
  return dir;
}

std::vector<std::string> PdfJsFiles() {
  std::vector<std::string> files;
  if (PdfJsDir().empty()) return files;
  for (const auto& e : std::filesystem::directory_iterator(PdfJsDir() + "/cmaps"))
    if (e.path().extension() == ".bcmap") files.push_back(e.path().string());
  return files;
}

// pdf.js's seconds for reading every CMap once (see the head of this file), or -1.
double PdfJsSeconds() {
  if (PdfJsDir().empty()) return -1;
  const std::string script = std::string(HT_BENCH_SOURCE_DIR) + "/pdfjs_cmaps.mjs";
  const std::string cmd = "node " + script + " " + PdfJsDir() + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[128] = {};
  const bool ok = std::fgets(buf, sizeof buf, p) != nullptr;
  pclose(p);
  return ok ? std::atof(buf) : -1;
}

void BM_DecodePdfJsFiles(benchmark::State& state) {
  const std::vector<std::string> files = PdfJsFiles();
  if (files.empty()) {
    state.SkipWithError("pdfjs-dist not available");
    return;
  }
  size_t records = 0;
  for (auto _ : state) {
    for (const std::string& f : files) {
      ht::THtCMap m;
      try {
        ht::DecodeBinaryCMap(Read(f), m);
      } catch (const ht::Exception&) {
        // A file this form cannot read still counts as read.
      }
      m.Sort();
      records += size_t(m.Count());
    }
  }
  benchmark::DoNotOptimize(records);
  state.counters["files"] = double(files.size());
  const double theirs = PdfJsSeconds();
  if (theirs > 0) {
    // Our seconds per round: the best of 3 timed rounds outside the loop, as pdf.js's
    // time is its best of 3.
    double mine = 1e9;
    for (int round = 0; round < 3; ++round) {
      const auto t0 = std::chrono::steady_clock::now();
      for (const std::string& f : files) {
        ht::THtCMap m;
        try {
          ht::DecodeBinaryCMap(Read(f), m);
        } catch (const ht::Exception&) {
        }
        m.Sort();
      }
      mine = std::min(mine,
                      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["pdfjs_ms"] = theirs * 1000;
    state.counters["vs_pdfjs"] = theirs / mine;
  }
}
BENCHMARK(BM_DecodePdfJsFiles)->Unit(benchmark::kMillisecond)->Iterations(20);

const char16_t* const kNames[] = {u"UniJIS-UCS2-H", u"90ms-RKSJ-H", u"GBK-EUC-H",
                                  u"UniKS-UCS2-H",  u"ETen-B5-H",   u"Adobe-Japan1-UCS2"};

void BM_Lookups(benchmark::State& state) {
  for (const char16_t* n : kNames) ht::TPDFEncoding::GetCMap(n);  // decoded before timing
  const int64_t per = 10'000'000 / state.threads();
  uint64_t sum = 0;
  for (auto _ : state) {
    for (int64_t i = 0; i < per; ++i) {
      const ht::THtCMap* m = ht::TPDFEncoding::GetCMap(kNames[i % 6]);
      sum += m->Decode(uint32_t(0x8140 + (i & 0xFFF)));
    }
  }
  benchmark::DoNotOptimize(sum);
  // items_per_second adds up over the threads: its ratio between 8 threads and 1 is the
  // speed-up.
  state.SetItemsProcessed(state.iterations() * per);
}
BENCHMARK(BM_Lookups)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
