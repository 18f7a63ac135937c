// Image-heavy PDF files to HTML beside poppler's SVG output, whole processes:
// - BM_PdfAlbumProcess: an img2pdf album of 50 photos (JPEG pages, passed through
//   as stored) and BM_PdfGroup4Process: 200 CCITT Group 4 pages (decoded and
//   written as pictures), each `htcli pdf-html FILE` timed from outside beside
//   `pdftocairo -svg FILE OUT.svg` on the same file; "vs_pdftocairo" is our time
//   over theirs, each side's start-up (the same command on a blank one-page file)
//   taken off. Below 1: we are faster. The fixtures are made once per run with
//   ImageMagick (the pictures) and img2pdf (the files).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "process_timing.h"

namespace {

bool Make(const std::string& Command) {
  return std::system(Command.c_str()) == 0;
}

// The album: 50 different 800 x 600 photos-like JPEGs.
const std::string& Album() {
  static const std::string path = [] {
    const std::string dir = htbench::RunFolder();
    if (dir.empty()) return std::string();
    std::string list;
    for (int i = 0; i < 50; ++i) {
      const std::string jpg = dir + "/photo" + std::to_string(i) + ".jpg";
      if (!Make("convert -size 800x600 gradient:'#" + std::to_string(100000 + i * 7919).substr(0, 6) +
                "-#3060a0' -swirl " + std::to_string(i * 7) + " -quality 85 '" + jpg +
                "' 2>/dev/null"))
        return std::string();
      list += " '" + jpg + "'";
    }
    const std::string pdf = dir + "/album.pdf";
    return Make("img2pdf" + list + " -o '" + pdf + "' 2>/dev/null") ? pdf : std::string();
  }();
  return path;
}

// 200 pages of one Group 4 scan (1700 x 2200, text-like strokes).
const std::string& Group4() {
  static const std::string path = [] {
    const std::string dir = htbench::RunFolder();
    if (dir.empty()) return std::string();
    const std::string tif = dir + "/scan.tif";
    if (!Make("convert -size 1700x2200 xc:white -fill black -draw 'rectangle 100,100 1600,140' "
              "-draw 'rectangle 100,300 900,320' -draw 'circle 850,1100 850,1500' -monochrome "
              "-compress Group4 '" + tif + "' 2>/dev/null"))
      return std::string();
    std::string list;
    for (int i = 0; i < 200; ++i) list += " '" + tif + "'";
    const std::string pdf = dir + "/group4.pdf";
    return Make("img2pdf" + list + " -o '" + pdf + "' 2>/dev/null") ? pdf : std::string();
  }();
  return path;
}

const std::string& BlankFile() {
  static const std::string path = [] {
    const std::string objects[] = {"<</Type /Catalog /Pages 2 0 R>>",
                                   "<</Type /Pages /Kids [3 0 R] /Count 1>>",
                                   "<</Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]>>"};
    std::string file = "%PDF-1.4\n", xref = "xref\n0 4\n0000000000 65535 f \n";
    for (int i = 0; i < 3; ++i) {
      char entry[32];
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", file.size());
      xref += entry;
      file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t at = file.size();
    file +=
        xref + "trailer\n<</Size 4 /Root 1 0 R>>\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
    const std::string p = htbench::RunFolder() + "/blank.pdf";
    std::ofstream(p, std::ios::binary) << file;
    return p;
  }();
  return path;
}

std::string Ours(const std::string& File) {
  return "'" + std::string(HT_BENCH_HTCLI) + "' pdf-html '" + File + "' > '" +
         htbench::RunFolder() + "/ours.html'";
}

std::string Theirs(const std::string& File) {
  return "pdftocairo -svg '" + File + "' '" + htbench::RunFolder() + "/theirs.svg'";
}

double Best(const std::string& Command) {
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    const double s = htbench::RunSeconds(Command);
    if (s < 0) return -1;
    if (best < 0 || s < best) best = s;
  }
  return best;
}

// One file by one side, start-up taken off; negative on failure.
double FileSeconds(std::string (*Command)(const std::string&), const std::string& File) {
  const double startup = Best(Command(BlankFile()));
  const double s = htbench::RunSeconds(Command(File));
  if (startup < 0 || s < 0) return -1;
  return std::max(0.0, s - startup);
}

void Compare(benchmark::State& state, const std::string& File) {
  if (File.empty()) {
    state.SkipWithError("ImageMagick or img2pdf could not make the file");
    return;
  }
  double ours = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const double s = FileSeconds(Ours, File);
    if (s < 0) {
      state.SkipWithError("htcli pdf-html failed");
      break;
    }
    state.SetIterationTime(s);
    ours += s;
    ++runs;
  }
  double theirs = 0;
  for (int i = 0; i < 3; ++i) {
    const double s = FileSeconds(Theirs, File);
    if (s < 0) return;
    theirs += s;
  }
  if (runs > 0 && theirs > 0) state.counters["vs_pdftocairo"] = ours / double(runs) / (theirs / 3);
}

void BM_PdfAlbumProcess(benchmark::State& state) {
  Compare(state, Album());
}
BENCHMARK(BM_PdfAlbumProcess)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PdfGroup4Process(benchmark::State& state) {
  Compare(state, Group4());
}
BENCHMARK(BM_PdfGroup4Process)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
