// A long table printed by `htcli print-pdf`, read back by poppler's pdftotext
// page by page: its header rows stand at the top of every page, its caption
// only on the first, and every body row comes once, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"
#include "layout/engine_roles.h"

namespace {

using httest::Htcli;
using httest::RunCommand;

bool Has(const std::string& Tool) {
  return RunCommand("command -v " + Tool + " >/dev/null 2>&1 && echo yes") == "yes\n";
}

// The words pdftotext reads from page P (from 1).
std::vector<std::string> PageWords(const std::string& Pdf, int P) {
  const std::string n = std::to_string(P);
  std::istringstream in(
      RunCommand("pdftotext -f " + n + " -l " + n + " '" + Pdf + "' - 2>/dev/null"));
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

TEST(TablePrintOracle, LongTableRepeatsItsHeaderOnEveryA4Page) {
  for (const char* tool : {"pdfinfo", "pdftotext"})
    if (!Has(tool)) GTEST_SKIP() << tool << " is not installed";
  std::string rows;
  for (int i = 0; i < 120; ++i)
    rows += "<tr><td>a" + std::to_string(i) + "</td><td>b" + std::to_string(i) + "</td></tr>";
  const std::string html = httest::TempFile(
      "long_table.html",
      "<html><head><style>@page {size: A4}</style></head><body><p>before</p>"
      "<table border=1><caption>Cap</caption><thead><tr><th>HeadA</th><th>HeadB</th></tr>"
      "</thead><tbody>" +
          rows + "</tbody></table><p>after</p></body></html>");
  const std::string pdf = httest::TempDir() + "long_table.pdf";
  int status = 0;
  const std::string out =
      ht::RunInBothRoles(Htcli("print-pdf '" + html + "' '" + pdf + "' 2>/dev/null"), &status);
  ASSERT_EQ(status, 0) << out;
  const int pages = httest::PdfInfoPages(RunCommand("pdfinfo '" + pdf + "' 2>&1"));
  ASSERT_GE(pages, 3) << out;
  EXPECT_NE(out.find("pages " + std::to_string(pages) + "\n"), std::string::npos) << out;
  int next = 0;
  for (int p = 1; p <= pages; ++p) {
    SCOPED_TRACE("page " + std::to_string(p));
    const std::vector<std::string> words = PageWords(pdf, p);
    ASSERT_FALSE(words.empty());
    std::ostringstream all;
    for (const std::string& w : words) all << w << ' ';
    auto count = [&](const std::string& W) { return std::count(words.begin(), words.end(), W); };
    EXPECT_EQ(count("Cap"), p == 1 ? 1 : 0) << all.str();
    EXPECT_EQ(count("HeadA"), 1) << all.str();
    EXPECT_EQ(count("HeadB"), 1) << all.str();
    // The header comes before the page's first row.
    bool header = false;
    for (const std::string& w : words) {
      if (w == "HeadB") header = true;
      if (w.size() > 1 && w[0] == 'a' && std::isdigit(static_cast<unsigned char>(w[1]))) {
        EXPECT_TRUE(header) << w << "\n" << all.str();
        EXPECT_EQ(w, "a" + std::to_string(next)) << all.str();
        ++next;
      }
    }
    if (p == 1) {
      EXPECT_EQ(words.front(), "before") << all.str();
    }
    if (p == pages) {
      EXPECT_EQ(words.back(), "after") << all.str();
    }
  }
  EXPECT_EQ(next, 120);
}

// A footer group written before the body (as the old rules wanted it) is printed
// after the body rows, the header group first.
TEST(TablePrintOracle, FooterWrittenBeforeTheBodyPrintsAfterIt) {
  for (const char* tool : {"pdfinfo", "pdftotext"})
    if (!Has(tool)) GTEST_SKIP() << tool << " is not installed";
  const std::string html = httest::TempFile(
      "footer_first.html",
      "<html><head><style>@page {size: A6}</style></head><body><p>before</p>"
      "<table border=1><tfoot><tr><td>Total</td><td>7</td></tr></tfoot>"
      "<thead><tr><th>Item</th><th>Qty</th></tr></thead><tbody><tr><td>Mug</td><td>2</td></tr>"
      "<tr><td>Tray</td><td>5</td></tr></tbody></table><p>after</p></body></html>");
  const std::string pdf = httest::TempDir() + "footer_first.pdf";
  int status = 0;
  const std::string out =
      ht::RunInBothRoles(Htcli("print-pdf '" + html + "' '" + pdf + "' 2>/dev/null"), &status);
  ASSERT_EQ(status, 0) << out;
  std::string text;
  for (const std::string& w : PageWords(pdf, 1)) text += w + " ";
  EXPECT_EQ(text, "before Item Qty Mug 2 Tray 5 Total 7 after ") << out;
}

}  // namespace
