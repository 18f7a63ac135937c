// A page footer written through the editor prints on every page: the body
// `htcli edit footer:HTML` gives goes through our paged output (html-to-pdf)
// and through WeasyPrint (the margin box's element(footer)); pdftotext finds
// the footer's text on each page of both files.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "test_util.h"

namespace {

using httest::RunCommand;

// The pages of a PDF file and how many of them hold Text.
std::pair<int, int> PagesWith(const std::string& Pdf, const std::string& Text) {
  int status = 0;
  const std::string info = RunCommand("pdfinfo '" + Pdf + "'", &status);
  EXPECT_EQ(status, 0) << info;
  int pages = 0;
  std::istringstream in(info);
  for (std::string l; std::getline(in, l);)
    if (l.rfind("Pages:", 0) == 0) pages = std::stoi(l.substr(6));
  int with = 0;
  for (int p = 1; p <= pages; ++p) {
    const std::string n = std::to_string(p);
    const std::string text =
        RunCommand("pdftotext -f " + n + " -l " + n + " '" + Pdf + "' -", &status);
    with += text.find(Text) != std::string::npos;
  }
  return {pages, with};
}

TEST(EditOracle, FooterOnEveryPrintedPage) {
  const std::string head =
      "<html><head><meta charset=\"utf-8\"><style>@page { size: A5; margin: 20mm; "
      "@bottom-center { content: element(footer) } }</style></head><body>";
  std::string body;
  for (int i = 0; i < 120; ++i) body += "<p>Paragraph " + std::to_string(i) + " text.</p>";
  const std::string in = httest::TempFile("footer_in.html", head + body);
  int status = 0;
  const std::string out =
      RunCommand(httest::Htcli("edit '" + in + "' 'footer:Running foot XYZ'"), &status);
  ASSERT_EQ(status, 0) << out;
  std::string edited;
  std::istringstream lines(out);
  for (std::string l; std::getline(lines, l);)
    if (l.rfind("body: ", 0) == 0) edited = httest::UnescapeHtcli(l.substr(6));
  ASSERT_NE(edited.find("running(footer)"), std::string::npos) << edited;
  const std::string page = httest::TempFile("footer_page.html", head + edited);
  const std::string ours = httest::TempFile("footer_ours.pdf", "");
  const std::string theirs = httest::TempFile("footer_weasy.pdf", "");
  const std::string r1 =
      RunCommand(httest::Htcli("html-to-pdf '" + page + "' '" + ours + "'"), &status);
  ASSERT_EQ(status, 0) << r1;
  const std::string r2 = RunCommand("weasyprint '" + page + "' '" + theirs + "' 2>&1", &status);
  ASSERT_EQ(status, 0) << r2;
  const auto [ourPages, ourWith] = PagesWith(ours, "Running foot XYZ");
  const auto [theirPages, theirWith] = PagesWith(theirs, "Running foot XYZ");
  EXPECT_GT(ourPages, 1);
  EXPECT_EQ(ourWith, ourPages);
  EXPECT_GT(theirPages, 1);
  EXPECT_EQ(theirWith, theirPages);
}

}  // namespace
