// PDF files to HTML with inline SVG beside poppler's SVG output, whole processes:
// - BM_PdfHtmlProcess: `htcli pdf-html FILE` (AsStyledHTML: loading, every page
//   interpreted into its SVG, the style sheet) over the corpus (the valgrind,
//   bzip2 and fontconfig manuals and the CUPS test pages), each file its own
//   process, timed from outside; "vs_pdftocairo" is our time over `pdftocairo -svg
//   FILE OUT.svg`'s on the same files, each side's start-up (the same command on
//   a blank one-page file) taken off every run. Below 1: we are faster. Our pages
//   hold paths, clips and text; images, shadings and patterns are not drawn yet,
//   while pdftocairo draws everything.
// - BM_PdfTextProcess: `htcli pdf-text FILE` (text mode: every page's text in
//   reading order) over the same corpus beside `pdftotext -raw FILE OUT.txt`, in
//   the same way ("vs_pdftotext").
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "process_timing.h"

namespace {

const std::vector<std::string>& Corpus() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> c;
    for (const char* f :
         {"/usr/share/doc/valgrind/valgrind_manual.pdf.gz", "/usr/share/doc/bzip2/manual.pdf.gz",
          "/usr/share/doc/fontconfig/fontconfig-user.pdf.gz"}) {
      if (!std::filesystem::exists(f) || htbench::RunFolder().empty()) continue;
      const std::string out = htbench::RunFolder() + "/" + std::filesystem::path(f).stem().string();
      if (std::system(("gzip -dc '" + std::string(f) + "' > '" + out + "'").c_str()) == 0)
        c.push_back(out);
    }
    for (const char* f :
         {"/usr/share/cups/data/default-testpage.pdf", "/usr/share/cups/data/form_russian.pdf"})
      if (std::filesystem::exists(f)) c.push_back(f);
    return c;
  }();
  return files;
}

// A blank page for the start-up runs.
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

std::string OursText(const std::string& File) {
  return "'" + std::string(HT_BENCH_HTCLI) + "' pdf-text '" + File + "' > '" +
         htbench::RunFolder() + "/ours.txt'";
}

std::string TheirsText(const std::string& File) {
  return "pdftotext -raw '" + File + "' '" + htbench::RunFolder() + "/theirs.txt'";
}

// The best of three runs of a command: the least disturbed by other work.
double Best(const std::string& Command) {
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    const double s = htbench::RunSeconds(Command);
    if (s < 0) return -1;
    if (best < 0 || s < best) best = s;
  }
  return best;
}

// Seconds of the corpus by one side, start-up taken off each file; negative on failure.
double CorpusSeconds(std::string (*Command)(const std::string&)) {
  const double startup = Best(Command(BlankFile()));
  if (startup < 0) return -1;
  double sum = 0;
  for (const std::string& f : Corpus()) {
    const double s = htbench::RunSeconds(Command(f));
    if (s < 0) return -1;
    sum += std::max(0.0, s - startup);
  }
  return sum;
}

// Our corpus time per iteration beside the peer's mean of three, as Counter.
void CompareCorpus(benchmark::State& state, std::string (*Ours)(const std::string&),
                   std::string (*Theirs)(const std::string&), const char* Counter,
                   const char* Failure) {
  if (Corpus().empty()) {
    state.SkipWithError("no PDF files installed");
    return;
  }
  double ours = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const double s = CorpusSeconds(Ours);
    if (s < 0) {
      state.SkipWithError(Failure);
      break;
    }
    state.SetIterationTime(s);
    ours += s;
    ++runs;
  }
  double theirs = 0;
  for (int i = 0; i < 3; ++i) {
    const double s = CorpusSeconds(Theirs);
    if (s < 0) return;
    theirs += s;
  }
  if (runs > 0 && theirs > 0) state.counters[Counter] = ours / double(runs) / (theirs / 3);
}

void BM_PdfHtmlProcess(benchmark::State& state) {
  CompareCorpus(state, Ours, Theirs, "vs_pdftocairo", "htcli pdf-html failed");
}
BENCHMARK(BM_PdfHtmlProcess)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PdfTextProcess(benchmark::State& state) {
  CompareCorpus(state, OursText, TheirsText, "vs_pdftotext", "htcli pdf-text failed");
}
BENCHMARK(BM_PdfTextProcess)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
