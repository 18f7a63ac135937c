// The RTF document on a 20 MB file with tables and pictures: the whole conversion to
// HTML in process (pictures embedded as data URIs, and linked), and as whole processes
// on the same file: `htcli convert` against `unrtf --html` and against LibreOffice's
// headless HTML export (each peer's counter is our mean time over the peer's).
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include "canvas/document_converter.h"
#include "office/office_converters.h"
#include "office/rtf/rtf_document.h"
#include "process_timing.h"

namespace {

// The text is built by a lambda that initialises a function-local static, so it happens on the
// first call only. Later calls return a reference to the same string, which is why Convert can
// take begin() and end() from two separate calls.
const std::string& RtfText() {
  static const std::string text = [] {
    std::string s =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Calibri;}{\\f1\\froman Times "
        "New Roman;}}{\\colortbl;\\red0\\green0\\blue0;\\red200\\green230\\blue255;}"
        "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23}{\\listlevel\\levelnfc0}"
        "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
        "{\\info{\\title Bench}}\\margl1440\\margr1440\n";
    // The 16 starting digits grow by 16 a pass and stop at exactly 4,000, which is 2,000 picture
    // bytes. The same picture is repeated in each section and makes up most of the file.
    std::string png = "89504e470d0a1a0a";
    while (png.size() < 4000) png += "0123456789abcdef";
    // The size is tested before a section is added, so the text ends past 20,000,000 bytes by less
    // than one section, plus the closing brace. At nearly 5 KB a section that is a little over
    // 4,000 of them.
    for (int i = 0; s.size() < 20u * 1000u * 1000u; ++i) {
      const std::string n = std::to_string(i);
      s += "\\pard\\plain\\f0\\fs22 Section " + n + " opens with {\\b bold} and {\\i italic} words, "
           "a price of 1,234.56 and more text to fill the line.\\par\n";
      // \pard drops the previous paragraph's list and indents, so each item has to name its list
      // and level again, and the bare \pard after them ends the list.
      s += "\\pard\\ls1\\ilvl0\\li720\\fi-360 First item " + n + "\\par\n";
      s += "\\pard\\ls1\\ilvl1\\li1440\\fi-360 Inner item\\par\n\\pard\\par\n";
      for (int r = 0; r < 3; ++r) {
        // \clcbpat2 counts from the empty entry that opens the colour table: 0 is automatic, 1 is
        // black, 2 is 200,230,255. Only the first cell is shaded, and the third has no borders, so
        // the cells of a row differ in style.
        s += "\\trowd\\trqc\\clbrdrt\\brdrs\\clbrdrb\\brdrs\\clcbpat2\\cellx2000\\clbrdrt\\brdrs"
             "\\cellx4500\\cellx7000\\pard\\intbl Cell " +
             n + "." + std::to_string(r) + "\\cell value\\cell {\\b 42}\\cell\\row\n";
      }
      s += "\\pard {\\pict\\pngblip\\picwgoal1440\\pichgoal720 " + png + "}\\par\n";
    }
    s += "}";
    return s;
  }();
  return text;
}

// The file is written on the first call. The temporary stream is destroyed at the end of its
// statement, which flushes and closes the file before a child process can be given its path.
const std::string& RtfFile() {
  static const std::string path = [] {
    const std::string p = htbench::RunFolder() + "/bench.rtf";
    std::ofstream(p, std::ios::binary) << RtfText();
    return p;
  }();
  return path;
}

// Registration and the copy of the input stay outside the timed loop, and the teardown mirrors the
// setup in reverse order, so each benchmark that runs through here leaves nothing registered for
// the next one.
void Convert(benchmark::State& state, bool Embed) {
  ht::InitOfficeConverters();
  ht::THtDocumentConverter::RegisterImageConverter(std::make_shared<ht::IHtImageConverter>());
  const ht::TBytes bytes(RtfText().begin(), RtfText().end());
  size_t size = 0;
  for (auto _ : state) {
    // A new document each pass keeps state from carrying over, so its construction and destruction
    // are part of the measured time. The embed flag is set before loading, so it is in place for
    // both the load and the HTML output.
    ht::TRTFDocument doc;
    doc.EmbedImages = Embed;
    doc.LoadfromBytes(bytes);
    size = size_t(doc.FullHTML().size());
    benchmark::DoNotOptimize(size);
  }
  state.counters["html_chars"] = double(size);
  // The rate is counted over the RTF input, not the HTML, so the embedded and linked runs can be
  // compared although their output sizes differ.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  ht::THtDocumentConverter::UnRegisterImageConverter();
  ht::FinalizeOfficeConverters();
}

void BM_RTFDocumentHTML(benchmark::State& state) {
  Convert(state, true);
}
BENCHMARK(BM_RTFDocumentHTML)->Unit(benchmark::kMillisecond);

void BM_RTFDocumentHTMLLinked(benchmark::State& state) {
  Convert(state, false);
}
BENCHMARK(BM_RTFDocumentHTMLLinked)->Unit(benchmark::kMillisecond);

// Building this command calls RtfFile, so the input exists on disk before either process of a
// comparison starts.
std::string Ours() {
  return std::string(HT_BENCH_HTCLI) + " convert " + RtfFile() + " > " + htbench::RunFolder() +
         "/ours.html";
}

void BM_RTFDocumentProcessVsUnrtf(benchmark::State& state) {
  htbench::CompareProcesses(state, Ours(),
                            "unrtf --html " + RtfFile() + " > " + htbench::RunFolder() + "/unrtf.html",
                            2, "ours_over_unrtf", "htcli convert failed");
}
BENCHMARK(BM_RTFDocumentProcessVsUnrtf)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_RTFDocumentProcessVsLibreOffice(benchmark::State& state) {
  const std::string dir = htbench::RunFolder();
  // HOME and the profile directory both point into the run folder, which keeps the export away
  // from the user's own LibreOffice profile and from an instance already open on it. The inner
  // quotes stop the shell from interpreting the parentheses in the filter name.
  htbench::CompareProcesses(
      state, Ours(),
      "HOME=" + dir + " soffice --headless --norestore -env:UserInstallation=file://" + dir +
          "/profile --convert-to 'html:HTML (StarWriter)' --outdir " + dir + "/lo " + RtfFile(),
      1, "ours_over_libreoffice", "htcli convert failed");
}
BENCHMARK(BM_RTFDocumentProcessVsLibreOffice)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
