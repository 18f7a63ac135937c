// Every object of a 100 MB PDF in QDF form (qpdf --qdf --object-streams=disable,
// made in the benchmark's own temporary folder) read from its file, beside
// libqpdf opening the file and resolving the same objects. Goal: 1.0x.
#include <benchmark/benchmark.h>

// The shared_ptr interface of qpdf 11, without its transition warning.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_tokenizer.h"
#include "pdf/syntax/pdf_writer.h"

namespace {

// The folder and the QDF file, made once; the folder goes when the program ends.
struct BenchFile {
  // Both stay empty until QdfFile fills them. An empty dir tells the destructor there is nothing
  // to remove, and an empty path tells the benchmarks there is no file to read.
  std::string dir, path;
  ~BenchFile() {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
};

// A file of pages, each with a content stream, a resource dictionary and five
// link annotations, written by our writer and rewritten by qpdf in QDF form.
const std::string& QdfFile() {
  static BenchFile file;
  // A set dir means a build was already tried, so the second benchmark gets the same path, or the
  // same empty path if qpdf failed, without a second build.
  if (!file.dir.empty()) return file.path;
  file.dir = std::filesystem::temp_directory_path().string() + "/ht_bench_pdf_XXXXXX";
  // mkdtemp writes the real folder name over the X's in dir's own buffer. On failure dir is
  // cleared, so the destructor does not remove a folder that was never made.
  if (!mkdtemp(file.dir.data())) {
    file.dir.clear();
    return file.path;
  }
  constexpr int kPages = 22000, kAnnots = 5;
  std::string out;
  ht::THtPDFWriter w(out);
  w.WriteHeader();
  // Must run right before the object's own bytes are written: the size of out at that moment is
  // the object's offset in the file.
  auto begin = [&](int n) {
    w.AddXRef(n, 0, int64_t(out.size()));
    w.Int(n).Int(0).Name("obj\n");
  };
  auto end = [&] { w.Name("\nendobj\n"); };
  // Numbers are fixed ahead so that objects can refer to later ones. Each page takes a block of
  // seven: page 0 is object 4, its content 5, its links 6 to 10, and page 1 starts at 11. In all 3
  // + 22,000 * 7 = 154,003 objects.
  const int pagesId = 2, fontId = 3, firstPage = 4, perPage = 2 + kAnnots;
  begin(1);
  w.Name("<</Type /Catalog /Pages ").Int(pagesId).Int(0).Name("R >>");
  end();
  begin(pagesId);
  w.Name("<</Type /Pages /Count ").Int(kPages).Name("/Kids [");
  for (int p = 0; p < kPages; ++p) w.Int(firstPage + p * perPage).Int(0).Name("R ");
  w.Name("]>>");
  end();
  begin(fontId);
  w.Name("<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  end();
  for (int p = 0; p < kPages; ++p) {
    const int page = firstPage + p * perPage;
    begin(page);
    w.Name("<</Type /Page /Parent ").Int(pagesId).Int(0).Name("R /MediaBox [0 0 595.28 841.89 ]/Contents ");
    w.Int(page + 1).Int(0).Name("R /Resources <</Font <</F1 ").Int(fontId).Int(0).Name("R >>/ProcSet [/PDF /Text ]>>/Annots [");
    for (int a = 0; a < kAnnots; ++a) w.Int(page + 2 + a).Int(0).Name("R ");
    w.Name("]>>");
    end();
    // The content goes to a string of its own first, because /Length stands before the stream and
    // needs its final size.
    std::string ops;
    ht::THtPDFWriter c(ops);
    for (int line = 0; line < 40; ++line) {
      // Each line has its own BT and ET, so Td counts from the page origin and not from the line
      // before. The baselines run from 800 down to 800 - 39 * 18.5 = 78.5.
      c.Name("BT /F1 10 Tf ").Float(56.7).Float(800 - line * 18.5).Name("Td ");
      c.LiteralString(std::string_view(std::string("Order ") + std::to_string(p * 40 + line) + " (shipped), 12.50 RUB")).Name("Tj ET\n");
    }
    begin(page + 1);
    w.Name("<</Length ").Int(int64_t(ops.size())).Name(">>\nstream\n").Name(ops).Name("\nendstream");
    end();
    for (int a = 0; a < kAnnots; ++a) {
      begin(page + 2 + a);
      w.Name("<</Type /Annot /Subtype /Link /Rect [").Float(50 + a).Float(100.25 + a * 20).Float(300).Float(115.5);
      w.Name("]/Border [0 0 0 ]/A <</S /URI /URI ");
      w.LiteralString(std::string_view(std::string("https://example.com/orders/") + std::to_string(p) + "/" + std::to_string(a)));
      w.Name(">>/NM <4f72646572").Int(p).Name(">/F 4 >>");
      end();
    }
  }
  // Comes last, once begin has recorded the offset of every object; 1 is the catalog's number.
  w.WriteTrailer(1);
  const std::string source = file.dir + "/source.pdf";
  // The unnamed stream is closed at the end of this statement, so the source is complete on disk
  // before qpdf opens it.
  std::ofstream(source, std::ios::binary).write(out.data(), std::streamsize(out.size()));
  file.path = file.dir + "/file.pdf";
  const std::string cmd = "qpdf --qdf --object-streams=disable '" + source + "' '" + file.path + "'";
  // Any exit code but 0 counts as failure, also the one qpdf gives for mere warnings.
  if (std::system(cmd.c_str()) != 0) file.path.clear();
  return file.path;
}

// A file that cannot be opened gives an empty string, for which TableOffsets returns no offsets.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The offsets of the cross-reference table's used entries ("n"), from the
// startxref at the file's end; an empty list when the table is not there.
std::vector<size_t> TableOffsets(const std::string& data) {
  std::vector<size_t> offsets;
  // Searched from the back, since the last startxref is the one in force.
  const size_t sx = data.rfind("startxref");
  if (sx == std::string::npos) return offsets;
  size_t p = size_t(std::strtoull(data.c_str() + sx + 9, nullptr, 10));
  if (data.compare(p, 4, "xref") != 0) return offsets;
  p += 4;
  // One round per subsection: a line with the first object number and the count, then that many
  // entries. The word "trailer" is no digit and ends the loop.
  for (;;) {
    while (p < data.size() && (data[p] == '\r' || data[p] == '\n' || data[p] == ' ')) ++p;
    if (p >= data.size() || data[p] < '0' || data[p] > '9') break;
    char* e = nullptr;
    // Called only to move e past the first object number; the offsets alone are enough here.
    std::strtoull(data.c_str() + p, &e, 10);
    const size_t count = size_t(std::strtoull(e, &e, 10));
    p = size_t(e - data.c_str());
    while (p < data.size() && (data[p] == '\r' || data[p] == '\n' || data[p] == ' ')) ++p;
    // Entries are exactly 20 bytes: ten digits of offset, a space, five of generation, a space,
    // the type letter, two bytes of line end. In "0000000015 00000 n" the letter is at index 17
    // and the offset is 15. Free entries, such as object 0, are left out.
    for (size_t i = 0; i < count && p + 20 <= data.size(); ++i, p += 20) {
      if (data[p + 17] == 'n') offsets.push_back(size_t(std::strtoull(data.c_str() + p, nullptr, 10)));
    }
  }
  return offsets;
}

void BM_ReadEveryObject(benchmark::State& state) {
  const std::string& path = QdfFile();
  if (path.empty()) return state.SkipWithError("qpdf could not make the file");
  size_t objects = 0;
  for (auto _ : state) {
    // Read inside the timed loop because libqpdf also opens the file in each iteration.
    auto data = std::make_shared<const std::string>(ReadAll(path));
    ht::TPDFDocument doc;
    ht::TPDFTokenizer t(data);
    const auto offsets = TableOffsets(*data);
    for (size_t off : offsets) {
      // One tokenizer serves all objects: it is moved to each offset, and its first token is read
      // before ReadObject takes over.
      t.Position = off;
      t.TokenCount = 0;
      if (!t.Next()) continue;
      if (auto o = ht::TPDFObject::ReadObject(t, &doc)) doc.AddObject(std::move(o));
    }
    objects = doc.Objects.size();
    benchmark::DoNotOptimize(objects);
  }
  state.counters["objects"] = double(objects);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadEveryObject)->Unit(benchmark::kMillisecond);

void BM_QpdfEveryObject(benchmark::State& state) {
  const std::string& path = QdfFile();
  if (path.empty()) return state.SkipWithError("qpdf could not make the file");
  size_t objects = 0;
  for (auto _ : state) {
    // A new QPDF each time, since it keeps the objects it has resolved and a second pass would
    // only time lookups.
    QPDF pdf;
    pdf.processFile(path.c_str());
    objects = 0;
    for (const auto& entry : pdf.getXRefTable()) {
      // Type 1 is an object at a file offset, the same choice as the "n" entries in TableOffsets.
      if (entry.second.getType() != 1) continue;
      // The handle is resolved lazily; asking for its type is what makes libqpdf parse the object.
      benchmark::DoNotOptimize(pdf.getObjectByObjGen(entry.first).getTypeCode());
      ++objects;
    }
  }
  state.counters["objects"] = double(objects);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_QpdfEveryObject)->Unit(benchmark::kMillisecond);

}  // namespace
