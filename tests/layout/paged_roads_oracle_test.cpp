// Every print road gives the same pages: the paged corpora in installed fonts, a label sheet
// and the long sales report of bench/make_report_table.py are printed by `htcli print-pdf`
// (the font engine's road), `print-pdf --canvas qt` (the Qt printer) and `html-to-pdf` (the
// Qt canvas's measures, the PDF writer), in both engine roles; pdftotext must read the same
// page count and the same words on every page from each, and the corpora's words once each,
// in order (paged_roads.py compares them).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_util.h"

namespace {

class PagedRoadsOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(PagedRoadsOracle, EveryRoadPrintsTheSamePages) {
  std::string dir = httest::TempDir() + "paged_roads_XXXXXX";
  ASSERT_TRUE(mkdtemp(dir.data()));
  const std::string report = dir + "/report.html";
  int status = 0;
  const std::string made =
      httest::RunCommand(std::string(httest::Python()) + " '" + HT_SOURCE_DIR +
                             "/bench/make_report_table.py' '" + report + "' 2>&1",
                         &status);
  ASSERT_EQ(status, 0) << made;
  const std::string sheet = httest::TempFile(
      "roads_sheet.html",
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>@page {size: 100mm 60mm; "
      "margin: 4mm} body {margin: 0; font: 9pt \"DejaVu Sans\"} table {border-collapse: "
      "collapse; width: 100%} td {border: 1px solid #000; padding: 2px}</style></head><body>"
      "<h3>Опись короба 17</h3><p>Поставка WB-2291, склад Коледино. AVATAR Wave Тут.</p>"
      "<table><tr><td>Футболка хлопковая</td><td>4600000000008</td><td>12</td></tr><tr><td>"
      "Кружка керамическая</td><td>4600000000015</td><td>7</td></tr><tr><td>Рюкзак городской"
      "</td><td>4600000000022</td><td>3</td></tr></table></body></html>");
  const std::string out = httest::RunCommand(
      std::string(httest::Python()) + " '" + httest::DataPath("paged_roads.py") + "' '" + dir +
          "' '" + HT_HTCLI + "' " + GetParam() + " '" + httest::DataPath("paged_corpus.txt") +
          "' '" + httest::DataPath("pages_corpus.txt") + "' -- '" + sheet + "' '" + report +
          "' 2>&1",
      &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find(" documents, 0 disagreements"), std::string::npos) << out;
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Roles, PagedRoadsOracle, ::testing::Values("main", "wx"),
                         [](const ::testing::TestParamInfo<const char*>& I) {
                           return std::string(I.param) == "wx" ? "Wx" : "Main";
                         });

}  // namespace
