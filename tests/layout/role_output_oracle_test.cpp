// Paged output of the wxWidgets role judged by poppler against the main role's:
// the label templates and documents of several pages with @page sizes, margins,
// forced breaks and sections, printed by `htcli print-pdf --canvas qt` in the main
// role and by `htcli print-pdf --engine wx --canvas qt` (the class a wx-role host
// passes), and by the default print road in both roles, must give the same page
// sizes (pdfinfo, within half a point) and the same text (pdftotext). The print
// preview's HTML is well-formed for xmllint and the same bytes in both roles. A crop
// in the wx role is a PNG (python3-pil, and pngcheck where installed) of the kept
// rectangle's size.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "layout/engine_roles.h"
#include "test_util.h"

namespace {

using httest::Htcli;
using httest::RunCommand;

bool Has(const std::string& Tool) {
  return RunCommand("command -v " + Tool + " >/dev/null 2>&1 && echo yes") == "yes\n";
}

// Every page's size in points, from pdfinfo.
std::vector<std::pair<double, double>> PageSizes(const std::string& Pdf) {
  const std::string info = RunCommand("pdfinfo -f 1 -l 1000 '" + Pdf + "' 2>&1");
  std::vector<std::pair<double, double>> sizes;
  const std::regex size("Page\\s+\\d+ size:\\s*([0-9.]+) x ([0-9.]+) pts");
  for (auto it = std::sregex_iterator(info.begin(), info.end(), size); it != std::sregex_iterator();
       ++it)
    sizes.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  return sizes;
}

// Pdf printed from Html in the role ("" for main) with the canvas ("" for the default road).
void PrintInRole(const std::string& Html, const std::string& Pdf, const std::string& Role,
                 const std::string& Canvas) {
  int status = 0;
  const std::string options =
      (Role.empty() ? "" : " --engine " + Role) + (Canvas.empty() ? "" : " --canvas " + Canvas);
  const std::string out =
      RunCommand(Htcli("print-pdf '" + Html + "' '" + Pdf + "'" + options + " 2>&1"), &status);
  EXPECT_EQ(status, 0) << Html << " " << Role << ": " << out;
}

constexpr const char* kPagedDocuments[][2] = {
    {"margins_forced",
     "<html><head><style>@page {size: 300px 200px; margin: 20px 30px} p {margin: 0}</style></head>"
     "<body style='margin:0;font-size:20px'><p>alpha beta gamma delta epsilon zeta eta theta</p>"
     "<p style='page-break-before:always'>second page words</p>"
     "<p style='page-break-before:always'>third page words</p></body></html>"},
    {"landscape_section",
     "<html><head><style>@page {size: A5 landscape; margin: 10mm}</style></head><body>"
     "<p>first</p><p style='page-break-before:always'>second</p>"
     "<doc-section size='A4' margins='20px'></doc-section>"
     "<p style='page-break-before:always'>third on A4</p></body></html>"},
    {"long_article",
     "<html><head><style>@page {size: A6; margin: 8mm}</style></head><body>"
     "<h2>Heading</h2><p>one two three four five six seven eight nine ten eleven twelve thirteen "
     "fourteen fifteen sixteen seventeen eighteen nineteen twenty twentyone twentytwo "
     "twentythree twentyfour twentyfive twentysix twentyseven twentyeight twentynine thirty</p>"
     "<p>one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
     "fifteen sixteen seventeen eighteen nineteen twenty twentyone twentytwo twentythree "
     "twentyfour twentyfive twentysix twentyseven twentyeight twentynine thirty</p>"
     "<p>one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
     "fifteen sixteen seventeen eighteen nineteen twenty twentyone twentytwo twentythree "
     "twentyfour twentyfive twentysix twentyseven twentyeight twentynine thirty</p>"
     "</body></html>"},
};

TEST(RoleOutputOracle, WxRolePrintsTheMainRolesPagesAndText) {
  for (const char* tool : {"pdfinfo", "pdftotext"})
    if (!Has(tool)) GTEST_SKIP() << tool << " is not installed";
  std::vector<std::string> files;
  for (const std::string& f : httest::DataFiles("ordinary_pages", ".html"))
    if (f.find("/label_") != std::string::npos) files.push_back(f);
  ASSERT_GE(files.size(), 5u);
  for (const auto& d : kPagedDocuments)
    files.push_back(httest::TempFile(std::string(d[0]) + ".html", d[1]));
  for (const std::string& html : files)
    for (const char* canvas : {"qt", ""}) {
      SCOPED_TRACE(html + " " + canvas);
      const std::string main = httest::TempDir() + "main.pdf", wx = httest::TempDir() + "wx.pdf";
      PrintInRole(html, main, "", canvas);
      PrintInRole(html, wx, "wx", canvas);
      const auto a = PageSizes(main), b = PageSizes(wx);
      ASSERT_FALSE(a.empty());
      ASSERT_EQ(a.size(), b.size());
      for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].first, b[i].first, 0.5) << "page " << i + 1;
        EXPECT_NEAR(a[i].second, b[i].second, 0.5) << "page " << i + 1;
      }
      EXPECT_EQ(RunCommand("pdftotext -enc UTF-8 '" + main + "' -"),
                RunCommand("pdftotext -enc UTF-8 '" + wx + "' -"));
    }
}

TEST(RoleOutputOracle, PreviewTemplateIsWellFormedAndTheSameInBothRoles) {
  if (!Has("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  std::string body = "<p>p1</p>";
  for (int i = 2; i <= 7; ++i)
    body += "<p style='page-break-before:always'>p" + std::to_string(i) + "</p>";
  const std::string html = httest::TempFile(
      "seven.html", "<html><head><style>@page {size: 100px 80px; margin: 15px} p {margin: 0}"
                    "</style></head><body>" + body + "</body></html>");
  for (const char* sheet : {"1 1", "2 1", "1 2", "2 2", "3 2", "2 3"}) {
    SCOPED_TRACE(sheet);
    int status = 0;
    const std::string preview = ht::RunInBothRoles(
        Htcli("doc-preview '" + html + "' " + sheet + " 50"), &status);
    ASSERT_EQ(status, 0) << preview;
    ASSERT_NE(preview.find("pageimage6"), std::string::npos) << preview;
    const std::string file = httest::TempFile("preview.html", preview);
    const std::string lint = RunCommand("xmllint --html --noout '" + file + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << lint;
    EXPECT_EQ(lint, "") << preview;
  }
}

TEST(RoleOutputOracle, CropsInTheWxRoleArePngsOfTheKeptSize) {
  int status = 0;
  const std::string pil = std::string(httest::Python()) + " -c 'import PIL' 2>&1";
  if (RunCommand(pil, &status), status != 0) GTEST_SKIP() << "python3-pil is not installed";
  const std::string picture = httest::TempDir() + "wide.png";
  RunCommand(std::string(httest::Python()) + " -c \"from PIL import Image; "
             "Image.new('RGB', (40, 20), (255, 0, 0)).save('" + picture + "')\"");
  const std::string page = httest::TempFile(
      "crop.html", "<html><body><img id=i src='wide.png'></body></html>");
  struct Case {
    int W, H;
  } cases[] = {{10, 15}, {40, 7}, {1, 1}, {38, 20}};
  for (const Case& c : cases) {
    const std::string size = std::to_string(c.W) + " " + std::to_string(c.H);
    SCOPED_TRACE(size);
    const std::string out = httest::TempDir() + "crop.png";
    const std::string said = RunCommand(
        Htcli("doc-crop '" + page + "' i " + size + " '" + out + "' --engine wx"), &status);
    ASSERT_EQ(status, 0) << said;
    EXPECT_EQ(said, "src data:image/png;base64,\n");
    const std::string judged = RunCommand(
        std::string(httest::Python()) + " -c \"from PIL import Image; im = Image.open('" + out +
            "'); im.verify(); print(im.format, *im.size)\" 2>&1",
        &status);
    EXPECT_EQ(judged, "PNG " + size + "\n");
    if (Has("pngcheck")) {
      RunCommand("pngcheck -q '" + out + "' 2>&1", &status);
      EXPECT_EQ(status, 0);
    }
  }
}

}  // namespace
