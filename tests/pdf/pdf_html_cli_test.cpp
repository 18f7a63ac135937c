// htcli pdf-html, pdf-toc and pdf-page-sizes on a small file.
#include <gtest/gtest.h>
#include <zlib.h>

#include "pdf_html_test_util.h"
#include "test_util.h"

namespace {

// Object 9 is the outline root and 10 its only item, whose destination, object 4, is the second
// page. The doubled backslash leaves a PDF escape in the title, so the parsed title holds a real
// tab.
std::string File() {
  return httest::TempFile(
      "cli.pdf", pdftest::PagesFile(
                     {"/MediaBox [0 0 612 792]", "/MediaBox [0 0 612 792] /Rotate 90"},
                     {{9, "<</First 10 0 R>>"}, {10, "<</Title (Part\\tone) /Dest [4 0 R /Fit]>>"}},
                     "", "/Outlines 9 0 R"));
}

// Data compressed for a FlateDecode stream.
std::string Deflated(const std::string& s) {
  // compressBound gives the worst-case size, so the buffer has room for any input. n goes in as
  // the capacity and comes back as the length written, which is what the final resize keeps.
  uLongf n = compressBound(uLong(s.size()));
  std::string out(n, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(s.data()),
            uLong(s.size()), 9);
  out.resize(n);
  return out;
}

}  // namespace

// A page past its budget of operators keeps what it drew; the other pages convert; the
// command names the page and the limit on stderr after its output and exits with 3.
TEST(PDFHtmlCli, APagePastItsBudgetKeepsWhatItDrew) {
  std::string flood = "BT /F1 20 Tf 20 150 Td (Second page start) Tj ET\n";
  // 10000100 operators pass the limit of 10000000, while the text shown before them is still
  // within it. The stream is compressed, which keeps the file on disk small.
  for (int i = 0; i < 10000100; ++i) flood += "q ";
  const std::string f = httest::TempFile(
      "budget.pdf",
      pdftest::PagesFile({"/MediaBox [0 0 300 200] /Contents 10 0 R /Resources 12 0 R",
                          "/MediaBox [0 0 300 200] /Contents 11 0 R /Resources 12 0 R"},
                         {{10, pdftest::Stream("", "BT /F1 20 Tf 20 100 Td (First page) Tj ET")},
                          {11, pdftest::Stream("/Filter /FlateDecode", Deflated(flood))},
                          {12, "<< /Font << /F1 13 0 R >> >>"},
                          {13, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}}));
  for (const char* command : {"pdf-html", "pdf-text", "convert", "convert --text"}) {
    // Splits at the first space: "convert --text" gives the name "convert" and the options "
    // --text", space included, so they can follow the file name. Without a space, find returns
    // npos and the whole string is the name.
    std::string c = command;
    const std::string name = c.substr(0, c.find(' '));
    const std::string options = c.size() > name.size() ? c.substr(name.size()) : "";
    const std::string err = httest::TempFile("budget.err", "");
    int status = 0;
    const std::string out = httest::RunCommand(
        httest::Htcli(name + " '" + f + "'" + options + " 2>'" + err + "'"), &status);
    // status is a wait status, not an exit code: WEXITSTATUS means something only after WIFEXITED
    // holds.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << command << " " << status;
    EXPECT_NE(out.find("First page"), std::string::npos) << command;
    EXPECT_NE(out.find("Second page start"), std::string::npos) << command;
    EXPECT_EQ(httest::RunCommand("cat '" + err + "'"),
              "htcli " + name +
                  ": Too many operators on PDF page 2 (more than 10000000); the page keeps what "
                  "it drew before\n")
        << command;
  }
}

TEST(PDFHtmlCli, Commands) {
  const std::string f = File();
  int status = 0;
  const std::string html = httest::RunCommand(httest::Htcli("pdf-html '" + f + "'"), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(html.rfind("<style>@page {size:letter portrait; margin:0}\r\n", 0), 0u);
  const std::string page =
      httest::RunCommand(httest::Htcli("pdf-html '" + f + "' --page 1"), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(page.rfind("<doc-section size=\"1056px 816px landscape\"/>", 0), 0u) << page;
  // Pages count from 0, so in a file of two pages 2 is past the end and the command has to fail.
  httest::RunCommand(httest::Htcli("pdf-html '" + f + "' --page 2 2>/dev/null"), &status);
  EXPECT_NE(status, 0);
  // The tab in the title is written as a backslash and a t, so a real tab only ever separates the
  // three columns here.
  EXPECT_EQ(httest::RunCommand(httest::Htcli("pdf-toc '" + f + "'")), "1\tpdfpage1\tPart\\tone\n");
  EXPECT_EQ(httest::RunCommand(httest::Htcli("pdf-page-sizes '" + f + "'")),
            "0 816.0000 1056.0000 0\n1 1056.0000 816.0000 90\n");
}
