// The editor's RTF import (ht::editrtf::RTFtoHTML) on generated RTF of 1 and 10 MB:
// formatted text as word processors write it (font, colour and style tables, bold and
// coloured runs, \'hh escapes in the Cyrillic code page, \uN with a fallback, tabs and
// paragraph marks), one run of spaces of 1 and 2 MB, which must take linear time,
// 10 MB of tables, nested lists and pictures (bordered and shaded rows with merged
// cells, PNG pictures in shapes and alone), and tables of 500 and 5,000 rows whose
// cell edges all differ, whose time per row must stay flat.
//
// The same files as whole processes: `htcli rtf-import FILE` against `unrtf --html
// FILE` and `pandoc -f rtf -t html FILE`, each writing its HTML to a file; every
// side's start-up (the same command on a one-word RTF file) is taken off its time,
// and the counters give our time over the peer's.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "office/rtf/editrtf_parser.h"
#include "process_timing.h"

namespace {

std::string Formatted(size_t Size) {
  std::string s =
      "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl{\\f0\\froman\\fcharset204 Times New "
      "Roman;}{\\f1\\fswiss\\fcharset0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0"
      "\\blue0;}{\\stylesheet{\\s0\\ql\\f0\\fs24 Normal;}{\\s1\\sb240\\sa60\\b\\fs32 heading "
      "1;}}\n";
  for (int i = 0; s.size() < Size; ++i) {
    s += "\\pard\\plain\\s0\\ql\\li" + std::to_string(i % 5 * 360) + "\\f0\\fs24 ";
    s += "Paragraph " + std::to_string(i) + " of plain text with some words, ";
    s += "{\\b\\cf2 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 \\'ec\\'e8\\'f0} and ";
    s += "{\\i \\u1087\\'3f\\u1088\\'3f\\u1080\\'3f\\u1084\\'3f\\u1077\\'3f\\u1088\\'3f} ";
    s += "{\\f1\\fs20 more text in another font}\\tab end\\par\n";
  }
  return s + "}";
}

std::string Objects(size_t Size) {
  std::string png = "89504e470d0a1a0a0000000d49484452";
  while (png.size() < 8000) png += "0123456789abcdef";
  std::string s =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Calibri;}}{\\colortbl;\\red0"
      "\\green0\\blue0;\\red200\\green230\\blue255;}{\\*\\listtable{\\list\\listtemplateid1"
      "{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}}{\\listlevel"
      "\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}\\listid1}}{\\*"
      "\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\n";
  for (int i = 0; s.size() < Size; ++i) {
    const std::string n = std::to_string(i);
    s += "\\pard\\plain\\f0\\fs22 Section " + n + " with {\\b bold} words.\\par\n";
    s += "\\pard\\ls1\\ilvl0\\li720\\fi-360{\\listtext\\'95\\tab}Item " + n + "\\par\n";
    s += "\\pard\\ls1\\ilvl1\\li1440\\fi-360{\\listtext 1.\\tab}Inner item\\par\n";
    for (int r = 0; r < 4; ++r) {
      s += std::string("\\trowd\\trqc\\clbrdrt\\brdrs\\clbrdrb\\brdrs\\clcbpat2") +
           (r % 2 ? "\\clvmrg" : "\\clvmgf") +
           "\\cellx2000\\clbrdrt\\brdrs\\cellx4500\\cellx7000\\pard\\intbl Cell " + n + "." +
           std::to_string(r) + "\\cell value\\cell {\\b 42}\\cell\\row\n";
    }
    s += "\\pard {\\*\\shppict{\\pict\\pngblip\\picw96\\pich48\\picwgoal1440\\pichgoal720 " +
         png + "}}{\\nonshppict{\\pict\\wmetafile8 0100}}\\par\n";
    s += "{\\shp{\\*\\shpinst\\shpleft1440\\shptop720\\shpright2880\\shpbottom1440{\\sp{\\sn "
         "pib}{\\sv {\\pict\\pngblip " +
         png + "}}}}}\\par\n";
  }
  return s + "}";
}

void Run(benchmark::State& state, const std::string& rtf) {
  for (auto _ : state) benchmark::DoNotOptimize(ht::editrtf::RTFtoHTML(std::string_view(rtf)));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rtf.size()));
}

void BM_RTFImportFormatted(benchmark::State& state) {
  static const std::string one = Formatted(1u << 20), ten = Formatted(10u << 20);
  Run(state, state.range(0) == 1 ? one : ten);
}
BENCHMARK(BM_RTFImportFormatted)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_RTFImportSpaceRun(benchmark::State& state) {
  const std::string rtf = "{\\rtf1 a" + std::string(size_t(state.range(0)) << 20, ' ') + "b\\par}";
  Run(state, rtf);
}
BENCHMARK(BM_RTFImportSpaceRun)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_RTFImportObjects(benchmark::State& state) {
  static const std::string ten = Objects(10u << 20);
  Run(state, ten);
}
BENCHMARK(BM_RTFImportObjects)->Unit(benchmark::kMillisecond);

// A table whose rows each put a cell edge where no other row does (as a page of
// pasted rows of different layouts does): N rows, N + 2 columns in the grid. The
// time per row must stay flat as N grows.
std::string StaggeredTable(int Rows) {
  std::string s = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n";
  for (int r = 0; r < Rows; ++r)
    s += "\\trowd\\cellx" + std::to_string(300 + 60 * r) + "\\cellx" +
         std::to_string(300 + 60 * Rows + 600) + "\\pard\\intbl a\\cell b\\cell\\row\n";
  return s + "\\pard\\par}";
}

void BM_RTFImportStaggeredTable(benchmark::State& state) {
  const std::string rtf = StaggeredTable(int(state.range(0)));
  Run(state, rtf);
  state.counters["rows"] = double(state.range(0));
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RTFImportStaggeredTable)->Arg(500)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The input files of the process comparison, written once: 0 the 1 MB and 1 the 10 MB
// formatted text, 2 the 1 MB space run, 3 the 10 MB of tables and pictures; 4 a
// one-word file for the start-up.
const std::string& File(int64_t Which) {
  static std::string paths[5];
  std::string& path = paths[Which];
  if (path.empty() && !htbench::RunFolder().empty()) {
    path = htbench::RunFolder() + "/in" + std::to_string(Which) + ".rtf";
    std::ofstream out(path, std::ios::binary);
    switch (Which) {
      case 0:
        out << Formatted(1u << 20);
        break;
      case 1:
        out << Formatted(10u << 20);
        break;
      case 2:
        out << "{\\rtf1 a" + std::string(1u << 20, ' ') + "b\\par}";
        break;
      case 3:
        out << Objects(10u << 20);
        break;
      default:
        out << "{\\rtf1 a\\par}";
    }
  }
  return path;
}

// A command over an input file, its HTML written beside it.
using TCommand = std::string (*)(const std::string& In);

std::string Ours(const std::string& In) {
  return std::string(HT_BENCH_HTCLI) + " rtf-import " + In + " > " + In + ".ours.html";
}
std::string Unrtf(const std::string& In) {
  return "unrtf --html " + In + " > " + In + ".unrtf.html";
}
std::string Pandoc(const std::string& In) {
  return "pandoc -f rtf -t html " + In + " -o " + In + ".pandoc.html";
}

// Our time less our start-up as the iterations, then the peer's less its start-up
// over three runs; the counter is our time over the peer's.
void CompareWithPeer(benchmark::State& state, TCommand Peer, const char* Counter) {
  const std::string& in = File(state.range(0));
  const double oursStart = htbench::MeanRunSeconds(Ours(File(4)), 3);
  if (in.empty() || oursStart <= 0) {
    state.SkipWithError("htcli rtf-import failed");
    return;
  }
  double ours = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const double s = htbench::RunSeconds(Ours(in));
    if (s < 0) {
      state.SkipWithError("htcli rtf-import failed");
      return;
    }
    state.SetIterationTime(std::max(s - oursStart, 1e-6));
    ours += s - oursStart;
    ++runs;
  }
  const double theirsStart = htbench::MeanRunSeconds(Peer(File(4)), 3);
  const double theirs = htbench::MeanRunSeconds(Peer(in), 3) - theirsStart;
  if (runs > 0 && theirsStart > 0 && theirs > 0)
    state.counters[Counter] = ours / double(runs) / theirs;
}

void BM_RTFImportProcessVsUnrtf(benchmark::State& state) {
  CompareWithPeer(state, Unrtf, "ours_over_unrtf");
}
BENCHMARK(BM_RTFImportProcessVsUnrtf)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_RTFImportProcessVsPandoc(benchmark::State& state) {
  CompareWithPeer(state, Pandoc, "ours_over_pandoc");
}
BENCHMARK(BM_RTFImportProcessVsPandoc)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
