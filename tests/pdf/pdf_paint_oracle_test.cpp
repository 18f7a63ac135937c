// PDF painting against outside renderers: text-free vector pages made by our Qt
// printer, our PDF writer, LibreOffice and Ghostscript, converted by us and shown in headless
// Chromium, against pdftoppm's picture of the same page at 96 dpi: under 1 % of the
// pixels may differ by more than 32 levels.
#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/syntax/pdf_document.h"
#include "test_util.h"

using namespace ht;

namespace {

bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Our page as an HTML file, and the share of pixels off in Chromium.
double PixelsOff(const std::string& Pdf, const std::string& Name) {
  TPDFDocument doc;
  doc.LoadFromBytes(httest::ReadFile(Pdf));
  const std::string html = httest::TempFile(Name + ".html", httest::U8(doc.AsStyledHTML()));
  const std::string dir = httest::TempDir() + Name + "-px";
  std::filesystem::create_directories(dir);
  const std::string out = httest::RunCommand("/usr/bin/python3 " HT_TEST_DATA "/pdf_vector_pixels.py '" +
                                             html + "' '" + Pdf + "' '" + dir + "' 2>&1");
  try {
    return std::stod(out);
  } catch (const std::exception&) {
    ADD_FAILURE() << out;
    return 1;
  }
}

}  // namespace

TEST(PDFPaintOracle, VectorPagesInChromiumMatchPdftoppm) {
  if (!Have("chromium") || !Have("pdftoppm") ||
      std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
    GTEST_SKIP() << "chromium, pdftoppm or python3-pil missing";
  const std::string dir = httest::TempDir();
  std::vector<std::pair<std::string, std::string>> files;  // maker, PDF
  int status = 0;
  // Our Qt printer, and our PDF writer after the font engine's layout (print-pdf's default).
  httest::RunCommand("QT_QPA_PLATFORM=offscreen '" HT_HTCLI "' print-pdf " HT_TEST_DATA
                     "/vector_shapes.html '" +
                         dir + "qt.pdf' --canvas qt >/dev/null 2>&1",
                     &status);
  if (status == 0) files.emplace_back("qt", dir + "qt.pdf");
  httest::RunCommand("'" HT_HTCLI "' print-pdf " HT_TEST_DATA "/vector_shapes.html '" + dir +
                         "writer.pdf' >/dev/null 2>&1",
                     &status);
  if (status == 0) files.emplace_back("writer", dir + "writer.pdf");
  if (Have("ps2pdf")) {
    httest::RunCommand("ps2pdf " HT_TEST_DATA "/vector_shapes.ps '" + dir + "gs.pdf' 2>&1", &status);
    if (status == 0) files.emplace_back("ghostscript", dir + "gs.pdf");
  }
  if (Have("soffice")) {
    const std::string home = dir + "lo-home";
    httest::RunCommand("HOME='" + home + "' timeout 180 soffice --headless --convert-to "
                       "pdf:draw_pdf_Export --outdir '" + dir + "lo' " HT_TEST_DATA
                       "/vector_shapes.svg >/dev/null 2>&1",
                       &status);
    if (std::filesystem::exists(dir + "lo/vector_shapes.pdf"))
      files.emplace_back("libreoffice", dir + "lo/vector_shapes.pdf");
  }
  EXPECT_EQ(files.size(), 4u) << "a maker is missing";
  for (const auto& [maker, pdf] : files) {
    SCOPED_TRACE(maker);
    // Text-free: no font on the page.
    if (Have("pdffonts")) {
      EXPECT_EQ(httest::RunCommand("pdffonts '" + pdf + "' | tail -n +3"), "");
    }
    EXPECT_LT(PixelsOff(pdf, maker), 0.01);
  }
}
