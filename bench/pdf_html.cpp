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

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "process_timing.h"
#include "tex_files.h"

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

// The article: a title, an abstract and eight sections of five paragraphs, each with
// bold, typewriter and inline formulas and a displayed equation after it.
std::string ArticleSource(bool XeLaTeX) {
  htbench::TeXWords words;
  std::string tex = std::string("\\documentclass{article}\n\\usepackage{amsmath,amssymb}") +
                    (XeLaTeX ? "\\usepackage{unicode-math}" : "") +
                    "\n\\begin{document}\n\\title{Stock and supply}\\author{The "
                    "office}\\maketitle\n\\begin{abstract}";
  for (int w = 0; w < 35; ++w) tex += words.Next(w);
  tex += "\\end{abstract}\n";
  for (int s = 0; s < 8; ++s) {
    tex += "\\section{Section " + std::to_string(s + 1) + "}\n";
    for (int p = 0; p < 5; ++p) {
      for (int w = 0; w < 90; ++w) {
        if (w % 41 == 40)
          tex += "\\textbf{bold} ";
        else if (w % 29 == 28)
          tex += "\\texttt{mono} ";
        else if (w % 31 == 30)
          tex += "$x_{" + std::to_string(w) + "}^2+\\alpha\\beta \\leq \\sum_i \\sqrt{y_i}$ ";
        else
          tex += words.Next(w);
      }
      tex += "\n\\begin{equation} \\int_0^\\infty e^{-\\lambda t}\\,dt = "
             "\\frac{1}{\\lambda} \\quad \\prod_{k=1}^{n} \\left(1+\\frac{a_k}{b_k}\\right) "
             "\\end{equation}\n\n";
    }
  }
  return tex + "\\end{document}\n";
}

const std::string& TeXArticle(bool XeLaTeX) {
  static const std::string type1 = htbench::RunTeX("pdflatex", "type1", ArticleSource(false));
  static const std::string cff = htbench::RunTeX("xelatex", "cff", ArticleSource(true));
  return XeLaTeX ? cff : type1;
}

std::string MutoolHtml(const std::string& File) {
  return "mutool draw -q -F html -o '" + htbench::RunFolder() + "/mu.html' '" + File + "'";
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.empty() ? 0 : V.size() % 2 ? V[V.size() / 2] : (V[V.size() / 2 - 1] + V[V.size() / 2]) / 2;
}

// One round of a side: the file less the blank page, run back to back; negative on failure.
htbench::TRunTimes NetTimes(std::string (*Command)(const std::string&), const std::string& File) {
  const htbench::TRunTimes blank = htbench::RunTimes(Command(BlankFile()));
  const htbench::TRunTimes run = htbench::RunTimes(Command(File));
  if (blank.Wall < 0 || run.Wall < 0) return {};
  return {std::max(0.0, run.Wall - blank.Wall), std::max(0.0, run.Cpu - blank.Cpu)};
}

void BM_PdfTeXHtmlProcess(benchmark::State& state) {
  const std::string& file = TeXArticle(state.range(0) != 0);
  if (file.empty() || htbench::RunSeconds("command -v mutool") < 0) {
    state.SkipWithError("pdflatex, xelatex or mutool is missing");
    return;
  }
  state.SetLabel(state.range(0) ? "xelatex, CFF" : "pdflatex, Type 1");
  // One warm-up run a side: the file cache and TeX's font files.
  htbench::RunSeconds(Ours(file));
  htbench::RunSeconds(MutoolHtml(file));
  std::vector<double> ours, theirs, oursCpu, theirsCpu;
  for (auto _ : state) {
    const bool oursFirst = ours.size() % 2 == 0;
    const htbench::TRunTimes a = oursFirst ? NetTimes(Ours, file) : htbench::TRunTimes{};
    const htbench::TRunTimes b = NetTimes(MutoolHtml, file);
    const htbench::TRunTimes o = oursFirst ? a : NetTimes(Ours, file);
    if (o.Wall < 0 || b.Wall < 0) {
      state.SkipWithError("htcli pdf-html or mutool failed");
      return;
    }
    state.SetIterationTime(o.Wall);
    ours.push_back(o.Wall);
    theirs.push_back(b.Wall);
    oursCpu.push_back(o.Cpu);
    theirsCpu.push_back(b.Cpu);
  }
  const double mu = Median(theirs), best = *std::min_element(theirs.begin(), theirs.end());
  if (mu > 0) state.counters["vs_mutool"] = Median(ours) / mu;
  if (best > 0)
    state.counters["vs_mutool_best"] = *std::min_element(ours.begin(), ours.end()) / best;
  state.counters["ours_ms"] = Median(ours) * 1000;
  state.counters["mutool_ms"] = mu * 1000;
  // CPU time (user and system, of every thread), as wall time hides work spread on threads.
  const double muCpu = Median(theirsCpu);
  if (muCpu > 0) state.counters["vs_mutool_cpu"] = Median(oursCpu) / muCpu;
  state.counters["ours_cpu_ms"] = Median(oursCpu) * 1000;
  state.counters["mutool_cpu_ms"] = muCpu * 1000;
}
BENCHMARK(BM_PdfTeXHtmlProcess)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

}  // namespace
