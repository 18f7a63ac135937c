// PDF pages to HTML against outside tools: page sizes and rotation against
// pdfinfo, the number of page blocks against qpdf, every page's svg through
// xmllint, the page boxes as headless Chromium lays them out, and the outline
// against pypdf.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pdf/pdf_converter.h"
#include "pdf/syntax/pdf_document.h"
#include "test_util.h"

using namespace ht;

namespace {

// The shell's "command -v" exits with 0 only when it finds the tool, and system returns that
// status.
bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The documentation manuals, the CUPS pages, an outline written by pypdf and
// rotated copies made by qpdf. Made once per test process.
const std::vector<std::string>& Corpus() {
  // The lambda runs on the first call only; later tests get the same list and the same files on
  // disk. What is not installed is left out, so the length depends on the machine and the tests
  // check it before they start.
  static const std::vector<std::string> files = [] {
    std::vector<std::string> c;
    const std::string dir = httest::TempDir();
    for (const char* f :
         {"/usr/share/doc/valgrind/valgrind_manual.pdf.gz", "/usr/share/doc/bzip2/manual.pdf.gz",
          "/usr/share/doc/fontconfig/fontconfig-user.pdf.gz"}) {
      if (!std::filesystem::exists(f)) continue;
      // stem drops only the last extension: manual.pdf.gz becomes manual.pdf.
      const std::string out = dir + std::filesystem::path(f).stem().string();
      int status = 0;
      httest::RunCommand(std::string("gzip -dc '") + f + "' > '" + out + "'", &status);
      // The shell creates the output file even when gzip fails, so the status decides here, not
      // whether the file exists.
      if (status == 0) c.push_back(out);
    }
    for (const char* f :
         {"/usr/share/cups/data/default-testpage.pdf", "/usr/share/cups/data/form_russian.pdf",
          "/usr/share/cups/data/classified.pdf"})
      if (std::filesystem::exists(f)) c.push_back(f);
    const std::string outline = dir + "pypdf-outline.pdf";
    httest::RunCommand(std::string(httest::Python()) + " " + httest::DataPath("pypdf_outline.py") +
                       " make " + outline + " 2>/dev/null");
    if (std::filesystem::exists(outline)) c.push_back(outline);
    if (Have("qpdf") && !c.empty()) {
      // Quarter turns both ways, a half turn, and 450 degrees written into the file.
      const std::string src = c.size() > 1 ? c[1] : c[0];
      // Three pages turned by 90, three by -90 and one by 180 make seven, the number that
      // PageSizesEqualPdfinfo asks for at its end.
      const std::string turned = dir + "turned.pdf";
      httest::RunCommand("qpdf '" + src + "' --rotate=+90:1-3 --rotate=-90:4-6 --rotate=180:7 " +
                         turned + " 2>/dev/null");
      if (std::filesystem::exists(turned)) c.push_back(turned);
    }
    return c;
  }();
  return files;
}

// Width and Height are in CSS px with the rotation applied; Rotate is in degrees as pdfinfo prints
// it.
struct PageBox {
  double Width = 0, Height = 0;
  int Rotate = 0;
};

// Each page's size in CSS px after rotation, from pdfinfo's MediaBox and rot lines.
std::vector<PageBox> PdfinfoPages(const std::string& File) {
  // With -f and -l pdfinfo prints its lines for each page of the range, and it cuts a last page
  // past the end down to the page count.
  const std::string info =
      httest::RunCommand("pdfinfo -box -f 1 -l 100000 '" + File + "' 2>/dev/null");
  std::vector<PageBox> pages;
  std::istringstream in(info);
  std::string line;
  while (std::getline(in, line)) {
    int n = 0;
    double x0, y0, x1, y1;
    int rot = 0;
    // A space in the pattern matches any run of blanks, so pdfinfo's column padding does not
    // matter. A "rot:" line stops after the page number and returns 1, which sends it on to the
    // second pattern.
    if (std::sscanf(line.c_str(), "Page %d MediaBox: %lf %lf %lf %lf", &n, &x0, &y0, &x1, &y1) ==
        5) {
      // A page's size and rotation come on separate lines. Whichever is read first makes room for
      // the page, and the other finds the entry already there. Page numbers start at 1, the vector
      // at 0.
      if (int(pages.size()) < n) pages.resize(size_t(n));
      // 96 px and 72 pt both make an inch: 612 pt become 816 px. abs accepts a box whose corners
      // are given in the opposite order.
      pages[size_t(n - 1)].Width = std::abs(x1 - x0) * 96 / 72;
      pages[size_t(n - 1)].Height = std::abs(y1 - y0) * 96 / 72;
    } else if (std::sscanf(line.c_str(), "Page %d rot: %d", &n, &rot) == 2) {
      if (int(pages.size()) < n) pages.resize(size_t(n));
      pages[size_t(n - 1)].Rotate = rot;
    }
  }
  // The swap waits until all lines are read, because a size alone does not tell whether its page
  // is turned. A half turn leaves width and height as they are.
  for (PageBox& p : pages)
    if (p.Rotate == 90 || p.Rotate == 270) std::swap(p.Width, p.Height);
  return pages;
}

}  // namespace

TEST(PDFHtmlOracle, PageSizesEqualPdfinfo) {
  if (!Have("pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed";
  if (Corpus().size() < 4) GTEST_SKIP() << "the documentation packages are not installed";
  int turned = 0;
  for (const std::string& f : Corpus()) {
    const std::vector<PageBox> expected = PdfinfoPages(f);
    TPDFDocument doc;
    doc.LoadFromBytes(httest::ReadFile(f));
    // This has to be an ASSERT: the loop below indexes expected by the document's page count.
    ASSERT_EQ(doc.PageCount(), int(expected.size())) << f;
    for (int i = 0; i < doc.PageCount(); ++i) {
      const TPDFPage& p = *doc.GetPage(i);
      EXPECT_NEAR(p.Width, expected[size_t(i)].Width, 0.01) << f << " page " << i;
      EXPECT_NEAR(p.Height, expected[size_t(i)].Height, 0.01) << f << " page " << i;
      EXPECT_EQ(p.Rotate, expected[size_t(i)].Rotate) << f << " page " << i;
      turned += p.Rotate != 0;
    }
  }
  // Fails if the corpus had too few turned pages for the comparison of rotations to mean anything.
  EXPECT_GE(turned, 7);
}

// ConvertFile gives one block per page; each page's svg is well-formed XML; in
// Chromium each block is as large as its page.
TEST(PDFHtmlOracle, ConvertedCorpusHasAWellFormedBlockPerPage) {
  if (!Have("qpdf") || !Have("xmllint")) GTEST_SKIP() << "qpdf or xmllint is not installed";
  if (Corpus().size() < 4) GTEST_SKIP() << "the documentation packages are not installed";
  // Chromium is optional: without it the counts and the XML are still checked, and only the layout
  // part is left out.
  const bool chromium = Have("chromium");
  TPDFConverterInt converter;
  int n = 0;
  for (const std::string& f : Corpus()) {
    const std::string html = StringToUtf8(converter.ConvertFile(Utf8ToString(f), {}));
    // atoi gives 0 for empty output, so a qpdf that fails shows up as a wrong count.
    const int pages =
        std::atoi(httest::RunCommand("qpdf --show-npages '" + f + "' 2>/dev/null").c_str());
    size_t blocks = 0;
    for (size_t at = html.find("<doc-section "); at != std::string::npos;
         at = html.find("<doc-section ", at + 1))
      ++blocks;
    EXPECT_EQ(int(blocks), pages) << f;
    // Every svg into a file of its own, one xmllint run for all of them.
    const std::string dir = httest::TempDir() + "svg" + std::to_string(n++) + "/";
    std::filesystem::create_directories(dir);
    std::string list;
    int count = 0;
    for (size_t at = html.find("<svg "); at != std::string::npos; at = html.find("<svg ", at + 1)) {
      // The slice ends at the first closing tag, so it is right only while no svg is nested in
      // another. The 6 added below is the length of that tag.
      const size_t end = html.find("</svg>", at);
      ASSERT_NE(end, std::string::npos) << f;
      const std::string name = dir + std::to_string(count++) + ".svg";
      // The stream is a temporary: it is closed at the end of this statement, so the file is
      // complete before xmllint reads it.
      std::ofstream(name, std::ios::binary) << html.substr(at, end + 6 - at);
      list += " '" + name + "'";
    }
    EXPECT_EQ(count, pages) << f;
    int status = 0;
    // With --noout xmllint prints only its complaints, and one malformed file is enough for a
    // nonzero status.
    const std::string lint = httest::RunCommand("xmllint --noout" + list + " 2>&1", &status);
    EXPECT_EQ(status, 0) << f << lint.substr(0, 2000);
    if (!chromium) continue;
    const std::string file = httest::TempFile("converted" + std::to_string(n) + ".html", html);
    const std::string boxes =
        httest::RunCommand(std::string(httest::Python()) + " " +
                           httest::DataPath("chromium_pdfpages.py") + " '" + file + "'");
    TPDFDocument doc;
    doc.LoadFromBytes(httest::ReadFile(f));
    std::istringstream in(boxes);
    std::string id;
    double w = 0, h = 0;
    int seen = 0;
    // The script's output is read as an id, a width and a height per block. Reading stops at the
    // first thing that does not fit, which the comparison of seen with pages then reports.
    while (in >> id >> w >> h) {
      // Guards the GetPage calls below against more blocks than the document has pages.
      ASSERT_LT(seen, doc.PageCount()) << f;
      EXPECT_EQ(id, "pdfpage" + std::to_string(seen)) << f;
      EXPECT_NEAR(w, doc.GetPage(seen)->Width, 1.0) << f << " " << id;
      EXPECT_NEAR(h, doc.GetPage(seen)->Height, 1.0) << f << " " << id;
      ++seen;
    }
    EXPECT_EQ(seen, pages) << f << boxes.substr(0, 500);
  }
}

namespace {

// html.unescape of our titles for the comparison, on the Python side.
const char kCompare[] = R"(
import html, subprocess, sys
ours = subprocess.run([sys.argv[1], 'pdf-toc', sys.argv[3]], capture_output=True, text=True).stdout.splitlines()
theirs = subprocess.run([sys.executable, sys.argv[2], 'list', sys.argv[3]], capture_output=True,
                        text=True).stdout.splitlines()
def ours_line(l):
    level, link, title = l.split('\t', 2)
    page = int(link[len('pdfpage'):]) if link.startswith('pdfpage') else -1
    return '%d\t%d\t%s' % (int(level) - 1, page, html.unescape(title))
mine = [ours_line(l) for l in ours]
if mine != theirs:
    for a, b in zip(mine + [''] * len(theirs), theirs + [''] * len(mine)):
        if a != b:
            print('ours: %r pypdf: %r' % (a, b))
            break
    print(len(mine), len(theirs))
)";

}  // namespace

TEST(PDFHtmlOracle, OutlineEqualsPypdf) {
  // Asks the same interpreter that runs the scripts below, as another Python might have other
  // modules.
  if (std::system((std::string(httest::Python()) + " -c 'import pypdf' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "python3-pypdf is not installed";
  const std::string script = httest::TempFile("compare_outline.py", kCompare);
  int withOutline = 0;
  for (const std::string& f : Corpus()) {
    // The script prints nothing when both outlines agree, and 2>&1 turns a Python traceback into a
    // difference too. It lowers our levels by one, since pypdf's list starts at 0, and takes a
    // link without the pdfpage prefix as page -1.
    const std::string diff =
        httest::RunCommand(std::string(httest::Python()) + " " + script + " " + HT_HTCLI + " " +
                           httest::DataPath("pypdf_outline.py") + " '" + f + "' 2>&1");
    EXPECT_EQ(diff, "") << f;
    TPDFDocument doc;
    doc.LoadFromBytes(httest::ReadFile(f));
    withOutline += !doc.TOC.empty();
  }
  // Two empty outlines compare as equal, so at least two files must really have one.
  EXPECT_GE(withOutline, 2);
}
