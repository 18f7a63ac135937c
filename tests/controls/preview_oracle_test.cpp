// The print preview against poppler: the pages printed into a PDF file through
// the Qt printer; the pages our search finds a word on are those pdftotext finds
// it on, and our page thumbnails match pdftoppm's pictures of those pages
// (ImageMagick's compare counts the pixels that differ by more than 15 %).
#include <gtest/gtest.h>

#include <QImage>
#include <regex>

#include "preview_test_util.h"

namespace ht {
namespace {

using httest::RunCommand;

struct PreviewOracle : PreviewTest {
  void SetUp() override {
    PreviewTest::SetUp();
    for (const char* tool : {"pdfinfo", "pdftotext", "pdftoppm", "compare"})
      if (!Has(tool)) GTEST_SKIP() << tool << " is not installed";
  }
};

TEST_F(PreviewOracle, SearchAndThumbnailsAgreeWithPoppler) {
  // Four A4 pages; every word is drawn as one run.
  const std::vector<std::string> pages = {
      "<h1>Apple report</h1><p>cherry orchard and more</p><p>figs</p>",
      "<h2>Banana</h2><p>cherry stone</p><div style=\"height:200px;background:#8ad\"></div>",
      "<p style=\"font-size:40px\">apple</p><p>plain words here</p>",
      "<table border=1><tr><td>cherry</td><td>walnut</td></tr></table>"};
  String html =
      u"<html><head><style>@page {size: A4; margin: 15mm} body {margin: 0; font-family: "
      u"Arial; font-size: 18px}</style></head><body>";
  for (size_t i = 0; i < pages.size(); ++i)
    html += (i ? String(u"<div style=\"page-break-before: always\">") : String(u"<div>")) +
            Utf8ToString(pages[i]) + u"</div>";
  Show(html + u"</body></html>");
  ASSERT_EQ(Ctl->PrintDoc()->Surface().PageCount(), 4);

  const std::string dir = Dir();
  const std::string pdf = dir + "printed.pdf";
  Printer().SetOutputFile(Utf8ToString(pdf));
  Printer().SetPageSizeMM(210, 297);
  Ctl->Print();
  ASSERT_TRUE(Ctl->PrintPages(nullptr));
  const std::string info = RunCommand("pdfinfo '" + pdf + "' 2>&1");
  ASSERT_EQ(httest::PdfInfoPages(info), 4) << info;

  // pdftotext's text of each page.
  std::vector<std::string> text;
  for (int i = 1; i <= 4; ++i) {
    const std::string p = std::to_string(i);
    std::string t = RunCommand("pdftotext -f " + p + " -l " + p + " '" + pdf + "' - 2>&1");
    for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
    text.push_back(t);
  }
  for (const char* word : {"apple", "banana", "cherry", "walnut", "figs", "durian"}) {
    SCOPED_TRACE(word);
    Ctl->SetSearchText(Utf8ToString(word));
    std::string ours, theirs;
    for (size_t i = 0; i < 4; ++i) {
      ours += Ctl->SearchPagesBlend()[i] ? '-' : char('1' + i);
      theirs += text[i].find(word) == std::string::npos ? '-' : char('1' + i);
    }
    EXPECT_EQ(ours, theirs);
  }

  // Thumbnails without search marks, beside pdftoppm's.
  Ctl->SetSearchText(u"");
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const std::string p = std::to_string(i + 1);
    const std::string mine = dir + "ours-" + p + ".png", base = dir + "poppler-" + p;
    ASSERT_TRUE(PageThumbnailImage(*Ctl, i, 150).save(QString::fromStdString(mine), "PNG"));
    RunCommand("pdftoppm -scale-to 150 -png -singlefile -f " + p + " -l " + p + " '" + pdf + "' '" +
               base + "'");
    const QImage theirs(QString::fromStdString(base + ".png"));
    ASSERT_FALSE(theirs.isNull());
    const QImage ours(QString::fromStdString(mine));
    ASSERT_EQ(ours.size(), theirs.size());
    const std::string ae =
        RunCommand("compare -metric AE -fuzz 15% '" + mine + "' '" + base + ".png' null: 2>&1");
    const double differ = std::atof(ae.c_str());
    EXPECT_LE(differ, 0.03 * ours.width() * ours.height()) << ae;
  }
}

}  // namespace
}  // namespace ht
