// htcli pdf-html, pdf-toc and pdf-page-sizes on a small file.
#include <gtest/gtest.h>

#include "pdf_html_test_util.h"
#include "test_util.h"

namespace {

std::string File() {
  return httest::TempFile(
      "cli.pdf", pdftest::PagesFile(
                     {"/MediaBox [0 0 612 792]", "/MediaBox [0 0 612 792] /Rotate 90"},
                     {{9, "<</First 10 0 R>>"}, {10, "<</Title (Part\\tone) /Dest [4 0 R /Fit]>>"}},
                     "", "/Outlines 9 0 R"));
}

}  // namespace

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
  httest::RunCommand(httest::Htcli("pdf-html '" + f + "' --page 2 2>/dev/null"), &status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(httest::RunCommand(httest::Htcli("pdf-toc '" + f + "'")), "1\tpdfpage1\tPart\\tone\n");
  EXPECT_EQ(httest::RunCommand(httest::Htcli("pdf-page-sizes '" + f + "'")),
            "0 816.0000 1056.0000 0\n1 1056.0000 816.0000 90\n");
}
