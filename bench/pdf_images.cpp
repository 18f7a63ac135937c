// PDF files to HTML beside poppler's and MuPDF's SVG output, whole processes:
// - BM_PdfAlbumProcess: an img2pdf album of 50 photos (JPEG pages, passed through
//   as stored), BM_PdfGroup4Process: 200 CCITT Group 4 pages (decoded and written
//   as pictures) and BM_PdfBookProcess: a 300-page XeLaTeX book (CID-keyed CFF
//   fonts rebuilt as web fonts, text pages), each `htcli pdf-html FILE` timed from
//   outside beside `pdftocairo -svg FILE OUT.svg` and `mutool draw -F svg -o
//   OUT%d.svg FILE` on the same file; "vs_pdftocairo" and "vs_mutool" are our time
//   over theirs, each side's start-up (the same command on a blank one-page file)
//   taken off. Below 1: we are faster. The fixtures are made once per run with
//   ImageMagick (the pictures), img2pdf (the files) and XeLaTeX (the book, from a
//   source this file writes).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "process_timing.h"
#include "tex_files.h"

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

// A 300-page book by XeLaTeX (Latin Modern, CID-keyed CFF): chapters of plain
// paragraphs of running text, sections, an emphasised word now and then.
const std::string& Book() {
  static const std::string path = [] {
    htbench::TeXWords words;
    std::string tex = "\\documentclass{book}\n\\usepackage{fontspec}\n\\begin{document}\n";
    // Twelve pages a chapter: 25 chapters of 6 sections give 300 pages.
    for (int c = 0; c < 25; ++c) {
      tex += "\\chapter{Chapter " + std::to_string(c + 1) + "}\n";
      for (int sct = 0; sct < 6; ++sct) {
        tex += "\\section{Section " + std::to_string(sct + 1) + "}\n";
        for (int para = 0; para < 9; ++para) {
          for (int w = 0; w < 110; ++w) tex += words.Next(w);
          tex += "\n\n";
        }
      }
    }
    tex += "\\end{document}\n";
    return htbench::RunTeX("xelatex", "book", tex);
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

std::string Mutool(const std::string& File) {
  return "mutool draw -q -F svg -o '" + htbench::RunFolder() + "/mu%d.svg' '" + File + "'";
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
  // The best of three runs on either side: one run of a few milliseconds is mostly
  // the machine's noise.
  const double s = Best(Command(File));
  if (startup < 0 || s < 0) return -1;
  return std::max(0.0, s - startup);
}

// The mean of three runs of a peer, start-up taken off; negative on failure.
double PeerSeconds(std::string (*Command)(const std::string&), const std::string& File) {
  double sum = 0;
  for (int i = 0; i < 3; ++i) {
    const double s = FileSeconds(Command, File);
    if (s < 0) return -1;
    sum += s;
  }
  return sum / 3;
}

void Compare(benchmark::State& state, const std::string& File) {
  if (File.empty()) {
    state.SkipWithError("ImageMagick, img2pdf or XeLaTeX could not make the file");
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
  if (runs == 0) return;
  const double mean = ours / double(runs);
  const double cairo = PeerSeconds(Theirs, File);
  if (cairo > 0) state.counters["vs_pdftocairo"] = mean / cairo;
  const double mu = PeerSeconds(Mutool, File);
  if (mu > 0) state.counters["vs_mutool"] = mean / mu;
}

void BM_PdfAlbumProcess(benchmark::State& state) {
  Compare(state, Album());
}
BENCHMARK(BM_PdfAlbumProcess)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PdfGroup4Process(benchmark::State& state) {
  Compare(state, Group4());
}
BENCHMARK(BM_PdfGroup4Process)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PdfBookProcess(benchmark::State& state) {
  Compare(state, Book());
}
BENCHMARK(BM_PdfBookProcess)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
