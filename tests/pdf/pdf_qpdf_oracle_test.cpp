// The reader against qpdf and pikepdf: system PDFs and printed ones rewritten by qpdf in QDF form
// are read object by object at qpdf's offsets and compared with pikepdf, streams
// included; a file made with the writer passes qpdf --check; LZW strips of tiffcp
// decode to the pixels they were made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cups_pdf_queue.h"
#include "pdf/syntax/pdf_document.h"
#include "pdf/syntax/pdf_filters.h"
#include "pdf/syntax/pdf_objects.h"
#include "pdf/syntax/pdf_writer.h"
#include "test_util.h"

using namespace ht;

namespace {

bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A small goods label: text in two sizes and colours, a framed box.
const char kLabel[] =
    "<html><head><style>@page {size: 58mm 40mm; margin: 2mm} body {margin: 0; font-family: "
    "Arial}</style></head><body><div style=\"font-size:12px\">Футболка хлопковая</div><div "
    "style=\"font-size:18px; color:#c00\"><b>1299 руб.</b></div><div style=\"border:1px solid "
    "#333; background:#eef; height:20px; width:120px\"></div></body></html>";

struct TCorpus {
  std::vector<std::string> Files;
  // What went wrong making the printed files with tools that are installed.
  std::string Problems;
};

// The label printed by our Qt printer (vector and picture) and by our PDF writer
// (print-pdf's default), and the Qt printer's vector print sent through a private
// CUPS-PDF queue, whose back end writes a PDF of its own.
void AddPrinted(TCorpus& corpus) {
  const std::string html = httest::TempFile("label.html", kLabel);
  const std::string vectorPdf = httest::TempDir() + "qt-vector.pdf";
  const struct {
    const char* File;
    const char* Options;
  } prints[] = {
      {"qt-vector.pdf", " --canvas qt"}, {"qt-bitmap.pdf", " --bitmap"}, {"writer.pdf", ""}};
  for (const auto& p : prints) {
    const std::string pdf = httest::TempDir() + p.File;
    int status = 0;
    const std::string out = httest::RunCommand(
        httest::Htcli("print-pdf '" + html + "' '" + pdf + "'" + p.Options + " 2>&1"), &status);
    if (status == 0 && std::filesystem::exists(pdf))
      corpus.Files.push_back(pdf);
    else
      corpus.Problems += "print-pdf" + std::string(p.Options) + ": " + out + "\n";
  }
  if (!std::filesystem::exists(vectorPdf) || !Have("lp") || !Have("pdfinfo")) return;
  for (const char* f : {"/usr/sbin/cupsd", "/usr/lib/cups/backend/cups-pdf",
                        "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"})
    if (!std::filesystem::exists(f)) return;
  httest::CupsPdfQueue queue;
  if (!queue.Ready()) {
    corpus.Problems += "CUPS-PDF queue: " + queue.Log() + "\n";
    return;
  }
  int status = 0;
  const std::string out = httest::RunCommand(
      "lp -h '" + queue.Socket() + "' -d '" + queue.Queue() + "' '" + vectorPdf + "' 2>&1",
      &status);
  const auto pdfs = status == 0 ? queue.WaitForPdfs(1, 120) : std::vector<std::string>();
  if (pdfs.empty()) {
    corpus.Problems += "CUPS-PDF print: " + out + queue.Log() + "\n";
    return;
  }
  const std::string copy = httest::TempDir() + "cups-pdf.pdf";
  std::filesystem::copy_file(pdfs.front(), copy, std::filesystem::copy_options::overwrite_existing);
  corpus.Files.push_back(copy);
}

// A short letter with a table, written by LibreOffice from HTML in a profile of
// its own in the test folder (LibreOffice embeds font subsets and writes its own
// cross-reference layout).
void AddOfficePrinted(TCorpus& corpus) {
  if (!Have("soffice")) return;
  const std::string html = httest::TempFile(
      "letter.html",
      "<html><body><h1>Накладная № 17</h1><p>Поставка на склад <b>Коледино</b>, "
      "<i>коробов: 12</i>.</p><table border=1><tr><th>Артикул</th><th>Кол-во</th></tr>"
      "<tr><td>FB-100</td><td>40</td></tr><tr><td>FB-200</td><td>25</td></tr></table>"
      "<p style=\"font-family:monospace\">EAN 4607001234567</p></body></html>");
  const std::string dir = httest::TempDir();
  int status = 0;
  const std::string out = httest::RunCommand(
      "HOME='" + dir + "' soffice --headless --norestore -env:UserInstallation=file://" + dir +
          "lo-profile --convert-to pdf:writer_web_pdf_Export --outdir '" + dir + "' '" + html +
          "' 2>&1",
      &status);
  const std::string pdf = dir + "letter.pdf";
  if (status == 0 && std::filesystem::exists(pdf))
    corpus.Files.push_back(pdf);
  else
    corpus.Problems += "soffice: " + out + "\n";
}

// The corpus: the manuals that Debian documentation packages install (gzipped
// ones unpacked into the test folder), the CUPS banner and test pages, the
// printed label and LibreOffice's letter. Made once per test process.
const TCorpus& Corpus() {
  static const TCorpus corpus = [] {
    TCorpus c;
    for (const char* f :
         {"/usr/share/doc/valgrind/valgrind_manual.pdf.gz", "/usr/share/doc/bzip2/manual.pdf.gz",
          "/usr/share/doc/fontconfig/fontconfig-user.pdf.gz"}) {
      if (!std::filesystem::exists(f)) continue;
      const std::string out = httest::TempDir() + std::filesystem::path(f).stem().string();
      int status = 0;
      httest::RunCommand(std::string("gzip -dc '") + f + "' > '" + out + "'", &status);
      if (status == 0) c.Files.push_back(out);
    }
    for (const char* f :
         {"/usr/share/cups/data/default-testpage.pdf", "/usr/share/cups/data/form_russian.pdf",
          "/usr/share/cups/data/classified.pdf"}) {
      if (std::filesystem::exists(f)) c.Files.push_back(f);
    }
    AddPrinted(c);
    AddOfficePrinted(c);
    return c;
  }();
  return corpus;
}

// The file rewritten by qpdf with the given options into the test folder; empty
// when qpdf cannot read it.
std::string Qdf(const std::string& f, const std::string& options) {
  static int n = 0;
  const std::string out = httest::TempDir() + "qdf" + std::to_string(n++) + ".pdf";
  int status = 0;
  httest::RunCommand(
      "qpdf --qdf --object-streams=disable " + options + " '" + f + "' " + out + " 2>/dev/null",
      &status);
  return std::filesystem::exists(out) ? out : std::string();
}

// The file rewritten by qpdf with object streams taken apart and the streams kept
// compressed; empty when qpdf cannot read it.
std::string Rewritten(const std::string& f) {
  static int n = 0;
  const std::string out = httest::TempDir() + "plain" + std::to_string(n++) + ".pdf";
  httest::RunCommand("qpdf --object-streams=disable '" + f + "' " + out + " 2>/dev/null");
  return std::filesystem::exists(out) ? out : std::string();
}

// Every object at its qpdf --show-xref offset equals qpdf --json's, also after
// writing and reading it back; all of them copied into a new file pass qpdf --check.
TEST(PDFQpdfOracle, CorpusObjectsEqualQpdfJson) {
  if (!Have("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const auto& files = Corpus().Files;
  EXPECT_EQ(Corpus().Problems, "");
  if (files.size() < 4) GTEST_SKIP() << "the documentation packages are not installed";
  for (const auto& f : files) {
    const std::string qdf = Qdf(f, "");
    ASSERT_NE(qdf, "") << f;
    int status = 0;
    const std::string diff = httest::RunCommand(
        std::string(httest::Python()) + " " + httest::DataPath("qpdf_compare.py") + " " + HT_HTCLI +
            " " + qdf + " " + httest::TempDir() + " 2>/dev/null",
        &status);
    EXPECT_EQ(status, 0) << f;
    EXPECT_EQ(diff, "") << f;
  }
}

// Objects against pikepdf, and the decoded data of the compressed streams against
// pikepdf's read_bytes. QDF form leaves little compressed, so the streams are read
// from the file rewritten with its streams kept compressed as well; one process per
// stream makes a file over 1 MB check every third of them.
TEST(PDFQpdfOracle, ObjectsAndStreamsEqualPikepdf) {
  if (!Have("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const auto& files = Corpus().Files;
  if (files.empty()) GTEST_SKIP() << "no PDF files installed";
  for (const auto& f : files) {
    const std::string every = std::filesystem::file_size(f) > 1000000 ? "3" : "1";
    for (const std::string& options : {std::string("--compress-streams=y"), std::string()}) {
      const std::string rewritten = options.empty() ? Rewritten(f) : Qdf(f, options);
      ASSERT_NE(rewritten, "") << f;
      const std::string diff = httest::RunCommand(
          std::string(httest::Python()) + " " + httest::DataPath("pikepdf_compare.py") + " " +
          HT_HTCLI + " " + rewritten + " " + every + " 2>/dev/null");
      EXPECT_EQ(diff, "") << f << (options.empty() ? " (streams kept compressed)" : " (QDF)");
    }
  }
}

// A stream longer than 128 bytes is written compressed, and zlib-flate restores
// it; one of 128 bytes is written as it is.
TEST(PDFQpdfOracle, LongStreamsAreWrittenCompressed) {
  if (!Have("zlib-flate")) GTEST_SKIP() << "zlib-flate is not installed";
  for (size_t size : {size_t(128), size_t(129)}) {
    std::string data;
    for (size_t i = 0; i < size; ++i) data += char('a' + i * 7 % 26);
    TPDFStreamObject s(nullptr);
    s.Data = data;
    std::string out;
    THtPDFWriter w(out);
    s.WriteTo(w);
    const size_t begin = out.find("stream\r\n") + 8, end = out.rfind("\r\nendstream\r");
    ASSERT_LT(begin, end);
    const std::string written = out.substr(begin, end - begin);
    EXPECT_EQ(s.Dictionary->GetInt("Length", -1), int32_t(written.size()));
    if (size == 128) {
      EXPECT_FALSE(s.Dictionary->HasKey("Filter"));
      EXPECT_EQ(written, data);
    } else {
      EXPECT_EQ(s.Dictionary->GetString("Filter"), "FlateDecode");
      const std::string z = httest::TempFile("s129.z", written);
      EXPECT_EQ(httest::RunCommand("zlib-flate -uncompress < " + z), data);
    }
  }
}

TEST(PDFQpdfOracle, WrittenFilePassesQpdfCheck) {
  if (!Have("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  TPDFDocument doc;
  std::string out;
  THtPDFWriter w(out);
  w.WriteHeader();
  auto object = [&](int number, TPDFObject& value) {
    w.AddXRef(number, 0, int64_t(out.size()));
    w.Int(number).Int(0).Name("obj\r\n");
    value.WriteTo(w);
    w.Name("\r\nendobj\r\n");
  };
  TPDFDictionary catalog(&doc), pages(&doc), page(&doc);
  TPDFObjectRef pagesRef(&doc, 2, 0), pageRef(&doc, 3, 0), contentRef(&doc, 4, 0);
  catalog.SetName("Type", "Catalog");
  catalog.SetRef("Pages", pagesRef);
  pages.SetName("Type", "Pages");
  auto kids = std::make_unique<TPDFArray>(&doc);
  kids->AddRef(pageRef);
  pages.Add("Kids", std::move(kids));
  pages.SetInt("Count", 1);
  page.SetName("Type", "Page");
  page.SetRef("Parent", pagesRef);
  page.AddArray("MediaBox", {int32_t(0), int32_t(0), 612.0, int64_t(792)});
  page.SetRef("Contents", contentRef);
  TPDFStreamObject content(&doc);
  std::string ops;
  THtPDFWriter c(ops);
  for (int i = 0; i < 20; ++i) c.Moveto(i * 10.5, 100).Lineto(i * 10.5 + 0.3, 700).Name("S ");
  content.Data = ops;
  object(1, catalog);
  object(2, pages);
  object(3, page);
  object(4, content);
  w.WriteTrailer(1);
  const std::string path = httest::TempFile("written.pdf", out);
  int status = 0;
  const std::string check = httest::RunCommand("qpdf --check " + path + " 2>&1", &status);
  EXPECT_EQ(status, 0) << check;
  EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  // The content stream was compressed and decodes back.
  EXPECT_EQ(content.Dictionary->GetString("Filter"), "FlateDecode");
  const std::string decoded =
      httest::RunCommand("qpdf --show-object=4 --filtered-stream-data " + path);
  EXPECT_EQ(decoded, ops);
}

// Writes an 8-bit RGB TIFF, compresses it with tiffcp and prints the first strip.
const char* kTiffScript = R"PY(
import random, struct, subprocess, sys
w, h = 97, 40
random.seed(3)
pix = bytes(random.choice([10, 20, 30, random.randrange(256)]) for _ in range(w * h * 3))
def ifd(entries, data_off):
    out = struct.pack('<H', len(entries))
    for tag, typ, cnt, val in entries:
        out += struct.pack('<HHII', tag, typ, cnt, val)
    return out + struct.pack('<I', 0)
entries = [(256, 4, 1, w), (257, 4, 1, h), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 2),
           (273, 4, 1, 0), (277, 3, 1, 3), (278, 4, 1, h), (279, 4, 1, len(pix))]
head = 8
ifd_len = 2 + 12 * len(entries) + 4
entries[5] = (273, 4, 1, head + ifd_len)
# the bits-per-sample entry holds one value for the three samples, as tiffcp accepts
data = b'II*\x00' + struct.pack('<I', head) + ifd(entries, 0) + pix
open(sys.argv[1] + '.raw.tif', 'wb').write(data)
open(sys.argv[1] + '.pixels', 'wb').write(pix)
subprocess.run(['tiffcp', '-s', '-r', str(h), '-c', sys.argv[2], sys.argv[1] + '.raw.tif', sys.argv[1] + '.lzw.tif'], check=True)
t = open(sys.argv[1] + '.lzw.tif', 'rb').read()
off = struct.unpack('<I', t[4:8])[0]
n = struct.unpack('<H', t[off:off + 2])[0]
tags = {}
for i in range(n):
    tag, typ, cnt, val = struct.unpack('<HHII', t[off + 2 + 12 * i: off + 14 + 12 * i])
    tags[tag] = val
open(sys.argv[1] + '.strip', 'wb').write(t[tags[273]:tags[273] + tags[279]])
)PY";

TEST(PDFQpdfOracle, LzwStripsOfTiffcp) {
  if (!Have("tiffcp")) GTEST_SKIP() << "tiffcp is not installed";
  const std::string script = httest::TempFile("tiff.py", kTiffScript);
  for (const char* mode : {"lzw", "lzw:2"}) {
    const std::string base = httest::TempDir() + (std::string(mode) == "lzw" ? "plain" : "pred");
    int status = 0;
    httest::RunCommand(std::string(httest::Python()) + " " + script + " " + base + " " + mode,
                       &status);
    ASSERT_EQ(status, 0) << mode;
    std::string decoded = PDFDecodeLZW(httest::ReadFile(base + ".strip"), int64_t(1) << 30);
    if (std::string(mode) == "lzw:2")
      decoded = PDFPredictorDecode(decoded, 2, 3, 97, 8, int64_t(1) << 30);
    EXPECT_EQ(httest::Hex(decoded), httest::Hex(httest::ReadFile(base + ".pixels"))) << mode;
  }
}

}  // namespace
