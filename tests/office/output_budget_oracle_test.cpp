// Output budgets on files made the way ordinary producers make them: a DOCX written by
// python-docx that shows one 3 MB picture 300 times, an EPUB of 1,000 chapters, and an
// EPUB whose spine lists one chapter 6,000 times. htcli convert runs under
// /usr/bin/time: the first two convert in well under 1 GB, the third is refused with
// an error that names the limit, also in well under 1 GB.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_util.h"

namespace {

// Python run by the test with the output directory as its only argument. The picture is 1000 x
// 1000 pixels of random bytes from a fixed seed, so deflate cannot shrink its 3,001,000 raw bytes
// and each run makes the same image. In repeated.epub one chapter of 2,000 paragraphs holds about
// 130 KB of markup; its 6,000 spine entries would come to roughly 780 MB of output from a small
// archive.
const char* kMakeFiles = R"PY(
import random, struct, sys, zipfile, zlib
from docx import Document
from docx.shared import Inches
out = sys.argv[1]
def png(w, h):
    rnd = random.Random(7)
    raw = b''.join(b'\x00' + rnd.randbytes(w * 3) for _ in range(h))
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 1)) + chunk(b'IEND', b''))
open(out + '/big.png', 'wb').write(png(1000, 1000))
d = Document()
for i in range(300):
    d.add_paragraph('Picture %d' % i)
    d.add_picture(out + '/big.png', width=Inches(1))
d.save(out + '/pictures.docx')
def epub(name, chapters, spine):
    z = zipfile.ZipFile(name, 'w')
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/epub+zip')
    z.writestr('META-INF/container.xml', '<?xml version="1.0"?><container version="1.0" '
               'xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles><rootfile '
               'full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/>'
               '</rootfiles></container>', zipfile.ZIP_DEFLATED)
    items = ''.join('<item id="c%d" href="c%d.xhtml" media-type="application/xhtml+xml"/>' % (i, i)
                    for i in range(len(chapters)))
    refs = ''.join('<itemref idref="c%d"/>' % i for i in spine)
    z.writestr('OEBPS/content.opf', '<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" '
               'version="2.0"><metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>T'
               '</dc:title></metadata><manifest>' + items + '</manifest><spine>' + refs +
               '</spine></package>', zipfile.ZIP_DEFLATED)
    for i, c in enumerate(chapters):
        z.writestr('OEBPS/c%d.xhtml' % i, c, zipfile.ZIP_DEFLATED)
    z.close()
def chapter(i, paragraphs):
    return ('<?xml version="1.0"?><html xmlns="http://www.w3.org/1999/xhtml"><head><title>C%d</title>'
            '</head><body><h1>Chapter %d</h1>' % (i, i) +
            ''.join('<p>Paragraph %d of chapter %d: words to read here and there.</p>' % (j, i)
                    for j in range(paragraphs)) + '</body></html>')
epub(out + '/chapters.epub', [chapter(i, 30) for i in range(1000)], range(1000))
epub(out + '/repeated.epub', [chapter(0, 2000)], [0] * 6000)
)PY";

// What one run of htcli convert left behind: its status, its memory and time's %M unit, which is
// kilobytes, the size of its output and the text of its error stream.
struct TConversion {
  int Status = 0;
  long PeakKB = 0;
  size_t Bytes = 0;
  std::string Error;
};

// Runs the converter through a shell and collects the results from files. The -o option keeps
// time's own report out of err.txt, so Error holds what the converter itself printed.
TConversion Convert(const std::string& File) {
  const std::string dir = httest::TempDir();
  int status = 0;
  httest::RunCommand("/usr/bin/time -f '%M' -o '" + dir + "peak.txt' " +
                         httest::Htcli("convert '" + File + "'") + " >'" + dir + "out.html' 2>'" +
                         dir + "err.txt'",
                     &status);
  TConversion r;
  // The shell creates out.html before the converter starts, so there is a file to measure even
  // when the conversion is refused; file_size would throw on a missing one.
  r.Bytes = size_t(std::filesystem::file_size(dir + "out.html"));
  r.PeakKB = std::strtol(httest::ReadFile(dir + "peak.txt").c_str(), nullptr, 10);
  r.Error = httest::ReadFile(dir + "err.txt");
  r.Status = status;
  return r;
}

TEST(OutputBudgetOracle, OrdinaryFilesStaySmallAndRepeatsAreRefused) {
  if (!httest::OnPath("/usr/bin/time")) GTEST_SKIP() << "/usr/bin/time missing";
  const std::string dir = httest::TempDir();
  int status = 0;
  httest::RunCommand(
      "/usr/bin/python3 -c " + httest::ShellQuote(kMakeFiles) + " '" + dir + "' 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "python3-docx missing";
  // In kilobytes like PeakKB, so 400 MB.
  constexpr long kWellUnder1GB = 400 * 1024;
  // The picture once in the style sheet, not 300 times in the body.
  const TConversion pictures = Convert(dir + "pictures.docx");
  EXPECT_EQ(pictures.Status, 0) << pictures.Error;
  EXPECT_LT(pictures.PeakKB, kWellUnder1GB);
  // As base64 the picture takes a little over 4,000,000 characters. The upper bound of 8,388,608
  // bytes rules out three copies, let alone the 1.2 GB that 300 would need.
  EXPECT_LT(pictures.Bytes, size_t(8) << 20);
  // The lower bound shows that the picture is there in full, and that the small output does not
  // come from dropping it.
  EXPECT_GT(pictures.Bytes, size_t(4000000));
  const TConversion chapters = Convert(dir + "chapters.epub");
  EXPECT_EQ(chapters.Status, 0) << chapters.Error;
  EXPECT_LT(chapters.PeakKB, kWellUnder1GB);
  // 30,000 paragraphs of about 65 bytes make close to 2 MB, so losing a quarter of the chapters
  // would fail here.
  EXPECT_GT(chapters.Bytes, size_t(1500000));
  const TConversion repeated = Convert(dir + "repeated.epub");
  EXPECT_NE(repeated.Status, 0);
  // The message has to name the limit, so that a crash or an unrelated error does not pass for the
  // refusal.
  EXPECT_NE(repeated.Error.find("passes the output limit of "), std::string::npos)
      << repeated.Error;
  EXPECT_LT(repeated.PeakKB, kWellUnder1GB);
  // The refusal has to come before the bulk of the text is written: less than 1 MiB may reach the
  // output, against some 780 MB for the whole book.
  EXPECT_LT(repeated.Bytes, size_t(1) << 20);
}

}  // namespace
