// The PDF document: opening a 100,000-object file and a file of 20 incremental
// updates, listing the pages and resolving every object, beside libpoppler-cpp
// opening the same file and listing its pages (goal 1.0x); and an AES-256 file
// (qpdf --encrypt) opened with every stream and string decrypted, beside libqpdf
// doing the same in this process: every object resolved, every stream decrypted and
// decoded, every string of a dictionary decrypted (goal 1.0x). The files are made in
// the benchmark's own temporary folder.
#include <benchmark/benchmark.h>

#include <poppler-document.h>
#include <poppler-page.h>
// The shared_ptr interface of qpdf 11, without its transition warning.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_writer.h"

namespace {

struct Folder {
  std::string dir;
  Folder() {
    dir = std::filesystem::temp_directory_path().string() + "/ht_bench_pdfdoc_XXXXXX";
    if (!mkdtemp(dir.data())) dir.clear();
  }
  ~Folder() {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
};

Folder& Temp() {
  static Folder f;
  return f;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Pages of eight objects each (page, content stream, font, five annotations),
// numbered from 3; objects 1 and 2 are the catalog and the page tree.
std::string PagesFile(int Pages, std::vector<size_t>* Offsets, std::string* Body) {
  std::string out;
  ht::THtPDFWriter w(out);
  w.WriteHeader();
  auto begin = [&](int n) {
    w.AddXRef(n, 0, int64_t(out.size()));
    if (Offsets) {
      if (Offsets->size() <= size_t(n)) Offsets->resize(size_t(n) + 1);
      (*Offsets)[size_t(n)] = out.size();
    }
    w.Int(n).Int(0).Name("obj\n");
  };
  auto end = [&] { w.Name("\nendobj\n"); };
  const int per = 8, first = 3;
  begin(1);
  w.Name("<</Type /Catalog /Pages 2 0 R >>");
  end();
  begin(2);
  w.Name("<</Type /Pages /Count ").Int(Pages).Name("/Kids [");
  for (int p = 0; p < Pages; ++p) w.Int(first + p * per).Int(0).Name("R ");
  w.Name("]>>");
  end();
  for (int p = 0; p < Pages; ++p) {
    const int page = first + p * per;
    begin(page);
    w.Name("<</Type /Page /Parent 2 0 R /MediaBox [0 0 595 842 ]/Contents ").Int(page + 1).Int(0).Name("R ");
    w.Name("/Resources <</Font <</F1 ").Int(page + 2).Int(0).Name("R >>>>/Annots [");
    for (int a = 0; a < 5; ++a) w.Int(page + 3 + a).Int(0).Name("R ");
    w.Name("]>>");
    end();
    const std::string ops = "BT /F1 12 Tf 72 770 Td (Page " + std::to_string(p) + ") Tj ET";
    begin(page + 1);
    w.Name("<</Length ").Int(int64_t(ops.size())).Name(">>\nstream\n").Name(ops).Name("\nendstream");
    end();
    begin(page + 2);
    w.Name("<</Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    end();
    for (int a = 0; a < 5; ++a) {
      begin(page + 3 + a);
      w.Name("<</Type /Annot /Subtype /Link /Rect [10 ").Int(20 * a).Name("100 ").Int(20 * a + 15);
      w.Name("]/A <</S /URI /URI (https://example.com/").Int(p).Name(")>>>>");
      end();
    }
  }
  if (Body) *Body = out;
  w.WriteTrailer(1);
  return out;
}

// The 100,000-object file, and the same file with 20 updates appended, each
// redefining the annotations of 200 pages.
const std::string& BigFile() {
  static std::string path;
  if (path.empty() && !Temp().dir.empty()) {
    path = Temp().dir + "/big.pdf";
    WriteFile(path, PagesFile(12500, nullptr, nullptr));
  }
  return path;
}

const std::string& UpdatedFile() {
  static std::string path;
  if (path.empty() && !Temp().dir.empty()) {
    std::string bytes = PagesFile(12500, nullptr, nullptr);
    size_t prev = bytes.rfind("\nxref") + 1;
    for (int u = 0; u < 20; ++u) {
      std::string section;
      std::vector<std::pair<int, size_t>> entries;
      for (int p = u * 200; p < u * 200 + 200; ++p) {
        const int annot = 3 + p * 8 + 3;
        entries.emplace_back(annot, bytes.size());
        bytes += std::to_string(annot) + " 0 obj\n<</Type /Annot /Subtype /Link /Rect [0 0 9 9] /U " +
                 std::to_string(u) + ">>\nendobj\n";
      }
      const size_t xref = bytes.size();
      bytes += "xref\n";
      for (auto& [n, off] : entries) {
        char line[64];
        std::snprintf(line, sizeof line, "%d 1\n%010zu 00000 n\r\n", n, off);
        bytes += line;
      }
      bytes += "trailer\n<</Size 100003 /Root 1 0 R /Prev " + std::to_string(prev) + ">>\nstartxref\n" +
               std::to_string(xref) + "\n%%EOF\n";
      prev = xref;
    }
    path = Temp().dir + "/updated.pdf";
    WriteFile(path, bytes);
  }
  return path;
}

// Opens the file, lists the pages and resolves every object its cross-reference data lists.
size_t OpenEverything(const std::string& path, bool decode) {
  ht::TPDFDocument doc;
  doc.LoadFromFile(path);
  size_t n = size_t(doc.PageCount());
  std::vector<int32_t> numbers;
  numbers.reserve(doc.XRefOffsets.size());
  for (auto& [number, offset] : doc.XRefOffsets) numbers.push_back(number);
  for (int32_t number : numbers) {
    ht::TPDFObject* o = ht::ResolvePDFObject(doc.GetObject(number));
    if (decode) {
      if (auto* s = dynamic_cast<ht::TPDFStreamObject*>(o)) n += s->GetData().size();
      if (auto* d = dynamic_cast<ht::TPDFDictionary*>(o)) {
        for (auto& e : d->Entries) {
          if (auto* str = dynamic_cast<ht::TPDFStringObject*>(e.Value.get())) n += str->ReadBytes().size();
        }
      }
    }
    n += o != nullptr;
  }
  return n;
}

size_t PopplerPages(const std::string& path) {
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
  if (!doc) return 0;
  size_t n = 0;
  for (int i = 0; i < doc->pages(); ++i) {
    std::unique_ptr<poppler::page> p(doc->create_page(i));
    n += p != nullptr;
  }
  return n;
}

void BM_OpenAllObjects(benchmark::State& state) {
  const std::string& path = state.range(0) == 0 ? BigFile() : UpdatedFile();
  if (path.empty()) return state.SkipWithError("no temporary folder");
  for (auto _ : state) benchmark::DoNotOptimize(OpenEverything(path, false));
}
BENCHMARK(BM_OpenAllObjects)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same work as the peer's: open and list the pages (each page's dictionary loaded).
void BM_OpenAndListPages(benchmark::State& state) {
  const std::string& path = state.range(0) == 0 ? BigFile() : UpdatedFile();
  if (path.empty()) return state.SkipWithError("no temporary folder");
  for (auto _ : state) {
    ht::TPDFDocument doc;
    doc.LoadFromFile(path);
    benchmark::DoNotOptimize(doc.PageCount());
  }
}
BENCHMARK(BM_OpenAndListPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PopplerOpenAndListPages(benchmark::State& state) {
  const std::string& path = state.range(0) == 0 ? BigFile() : UpdatedFile();
  if (path.empty()) return state.SkipWithError("no temporary folder");
  for (auto _ : state) benchmark::DoNotOptimize(PopplerPages(path));
}
BENCHMARK(BM_PopplerOpenAndListPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The big file encrypted with AES-256 by qpdf; empty when qpdf is missing.
const std::string& EncryptedFile() {
  static std::string path;
  if (path.empty() && !BigFile().empty()) {
    const std::string out = Temp().dir + "/aes256.pdf";
    const std::string cmd = "qpdf --encrypt '' owner 256 -- '" + BigFile() + "' '" + out + "' 2>/dev/null";
    if (std::system(cmd.c_str()) == 0) path = out;
  }
  return path;
}

void BM_DecryptAES256(benchmark::State& state) {
  const std::string& path = EncryptedFile();
  if (path.empty()) return state.SkipWithError("qpdf could not encrypt the file");
  for (auto _ : state) benchmark::DoNotOptimize(OpenEverything(path, true));
}
BENCHMARK(BM_DecryptAES256)->Unit(benchmark::kMillisecond);

// libqpdf on the same file: the work of OpenEverything(path, true).
size_t QpdfEverything(const std::string& path) {
  QPDF pdf;
  pdf.processFile(path.c_str(), "");
  size_t n = size_t(pdf.getAllPages().size());
  for (QPDFObjectHandle& o : pdf.getAllObjects()) {
    if (o.isStream()) {
      try {
        n += o.getStreamData(qpdf_dl_generalized)->getSize();
      } catch (const std::exception&) {
        // A filter qpdf does not decode at this level: the object still counts.
      }
    }
    if (o.isDictionary() || o.isStream()) {
      QPDFObjectHandle d = o.isStream() ? o.getDict() : o;
      for (const std::string& key : d.getKeys())
        if (QPDFObjectHandle v = d.getKey(key); v.isString()) n += v.getStringValue().size();
    }
    ++n;
  }
  return n;
}

void BM_QpdfDecryptAES256(benchmark::State& state) {
  const std::string& path = EncryptedFile();
  if (path.empty()) return state.SkipWithError("qpdf could not encrypt the file");
  for (auto _ : state) benchmark::DoNotOptimize(QpdfEverything(path));
}
BENCHMARK(BM_QpdfDecryptAES256)->Unit(benchmark::kMillisecond);

}  // namespace
